// The legacy screen GUI's textured quads, tinted by the vertex colour.
Shader "Hidden/Internal-GUITexture" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
SubShader {
    Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
    Lighting Off Blend SrcAlpha OneMinusSrcAlpha Cull Off ZWrite Off Fog { Mode Off } ZTest Always
    BindChannels { Bind "vertex", vertex Bind "color", color Bind "TexCoord", texcoord }
    Pass {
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
SubShader {
    Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
    Lighting Off Blend SrcAlpha OneMinusSrcAlpha Cull Off ZWrite Off Fog { Mode Off } ZTest Always
    BindChannels { Bind "vertex", vertex Bind "color", color Bind "TexCoord", texcoord }
    Pass { SetTexture [_MainTex] { combine primary * texture } }
}
Fallback Off
}
