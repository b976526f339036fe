// Copies _MainTex to the render target, in every pass.
Shader "Hidden/BlitCopy" {
Properties { _MainTex ("Texture", any) = "" {} }
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off Fog { Mode Off }
        Program "vp" {
            SubProgram "opengl " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Vector 0 [_MainTex_ST]
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_COLOR;
varying vec2 xlv_TEXCOORD0;
uniform vec4 _MainTex_ST;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_COLOR = gl_Color;
  xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
varying vec4 xlv_COLOR;
varying vec2 xlv_TEXCOORD0;
uniform sampler2D _MainTex;
void main () { gl_FragData[0] = texture2D (_MainTex, xlv_TEXCOORD0) * xlv_COLOR; }
#endif
"
            }
        }
        Program "fp" { SubProgram "opengl " { SetTexture 0 [_MainTex] 2D 0 "!!GLSL" } }
    }
}
Fallback Off
}
