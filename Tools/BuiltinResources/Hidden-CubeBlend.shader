// Blends two cubemaps into one face and mip of a cube render texture: the
// vertex's texture coordinate is the direction to sample, _value the weight
// of the second cube.
Shader "Hidden/CubeBlend" {
Properties {
    _TexA ("Cubemap A", CUBE) = "" {}
    _TexB ("Cubemap B", CUBE) = "" {}
    _value ("Blend", Float) = 0
    _Level ("Level", Float) = 0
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
uniform samplerCube _TexA;
uniform samplerCube _TexB;
uniform float _value;
uniform float _Level;
void main () {
    vec4 a = textureCubeLod (_TexA, xlv_TEXCOORD0, _Level);
    vec4 b = textureCubeLod (_TexB, xlv_TEXCOORD0, _Level);
    gl_FragData[0] = mix (a, b, _value);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "opengl " {
                Float 0 [_value]
                Float 1 [_Level]
                SetTexture 0 [_TexA] CUBE 0
                SetTexture 1 [_TexB] CUBE 1
                "!!GLSL"
            }
        }
    }
}
Fallback Off
}
