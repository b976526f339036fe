// A textured shader without lighting: one pass, one GLSL program pair for
// the OpenGL device and one for another device (dropped here).
Shader "Unlit/Texture" {
Properties {
    _MainTex ("Base (RGB)", 2D) = "white" {}
}

SubShader {
    Tags { "RenderType"="Opaque" }
    LOD 100

    Pass {
        Lighting Off
        Program "vp" {
            SubProgram "opengl " {
                Keywords { }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Vector 5 [_MainTex_ST]
                "!!GLSL
#ifdef VERTEX
varying vec2 xlv_TEXCOORD0;
uniform vec4 _MainTex_ST;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
varying vec2 xlv_TEXCOORD0;
uniform sampler2D _MainTex;
void main ()
{
  gl_FragData[0] = texture2D (_MainTex, xlv_TEXCOORD0);
}
#endif
"
            }
            SubProgram "d3d9 " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_ST]
                "vs_2_0
dcl_position0 v0
"
            }
        }
        Program "fp" {
            SubProgram "opengl " {
                "!!GLSL"
            }
            SubProgram "d3d9 " {
                SetTexture 0 [_MainTex] 2D 0
                "ps_2_0
dcl_2d s0
"
            }
        }
    }
}
}
