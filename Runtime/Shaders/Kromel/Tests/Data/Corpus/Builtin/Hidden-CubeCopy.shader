// Copies one cubemap face and mip level: the vertex's texture coordinate is
// the direction to sample.
Shader "Hidden/CubeCopy" {
Properties { _MainTex ("Main", CUBE) = "" {} _Level ("Level", Float) = 0 }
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
uniform float _Level;
void main () { gl_FragData[0] = textureCubeLod (_MainTex, xlv_TEXCOORD0, _Level); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "opengl " {
                Float 0 [_Level]
                SetTexture 0 [_MainTex] CUBE 0
                "!!GLSL"
            }
        }
    }
}
Fallback Off
}
