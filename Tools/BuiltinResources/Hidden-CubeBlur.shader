// One blurred face and mip of a cube's mip chain, read from the mip before
// it (_Level): a 5 x 5 Gaussian of taps 0.25 _Radius source texels apart
// (_Texel, scaled by _Scale) in the plane of the face. Taps past the face's
// edge read the neighbouring face, as they are cube directions.
Shader "Hidden/CubeBlur" {
Properties {
    _MainTex ("Main", CUBE) = "" {}
    _Texel ("Texel", Float) = 0.0078125
    _Level ("Level", Float) = 0
    _Scale ("Scale", Float) = 1
    _Radius ("Radius", Float) = 3
}
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off
        Program "vp" {
            SubProgram "opengl " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                "!!GLSL
#ifdef VERTEX
varying vec3 xlv_TEXCOORD0;
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; xlv_TEXCOORD0 = gl_MultiTexCoord0.xyz; }
#endif
#ifdef FRAGMENT
#extension GL_ARB_shader_texture_lod : require
varying vec3 xlv_TEXCOORD0;
uniform samplerCube _MainTex;
uniform float _Texel;
uniform float _Level;
uniform float _Scale;
uniform float _Radius;
void main () {
    vec3 d = xlv_TEXCOORD0;
    vec3 m = abs (d);
    vec3 u;
    vec3 v;
    if (m.x >= m.y && m.x >= m.z) { u = vec3 (0.0, 0.0, 1.0); v = vec3 (0.0, 1.0, 0.0); d /= m.x; }
    else if (m.y >= m.z) { u = vec3 (1.0, 0.0, 0.0); v = vec3 (0.0, 0.0, 1.0); d /= m.y; }
    else { u = vec3 (1.0, 0.0, 0.0); v = vec3 (0.0, 1.0, 0.0); d /= m.z; }
    // The face spans 2 units: a texel of the destination mip is 2 _Texel
    // wide, one of the source mip _Texel.
    float stepSize = _Texel * _Scale * _Radius * 0.25;
    vec4 sum = vec4 (0.0);
    float total = 0.0;
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            float w = exp (-0.5 * float (i * i + j * j));
            sum += w * textureCubeLod (_MainTex, d + (float (i) * u + float (j) * v) * stepSize, _Level);
            total += w;
        }
    }
    gl_FragData[0] = sum / total;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "opengl " {
                Float 0 [_Texel]
                Float 1 [_Level]
                Float 2 [_Scale]
                Float 3 [_Radius]
                SetTexture 0 [_MainTex] CUBE 0
                "!!GLSL"
            }
        }
    }
}
Fallback Off
}
