// Text of dynamic fonts: the Alpha 8 glyph texture's coverage times the
// vertex colour times "_Color", alpha blended.
Shader "Orvik/Font" {
Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1,1,1,1)
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Lighting Off Cull Off ZWrite Off Fog { Mode Off }
    Blend SrcAlpha OneMinusSrcAlpha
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
uniform vec4 _Color;
void main ()
{
  vec4 tint = xlv_COLOR * _Color;
  gl_FragData[0] = vec4 (tint.rgb, tint.a * texture2D (_MainTex, xlv_TEXCOORD0).a);
}
#endif
"
            }
        }
        Program "fp" { SubProgram "opengl " { Vector 0 [_Color] SetTexture 0 [_MainTex] 2D 0 "!!GLSL" } }
    }
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Lighting Off Cull Off ZWrite Off Fog { Mode Off }
    Blend SrcAlpha OneMinusSrcAlpha
    BindChannels { Bind "vertex", vertex Bind "color", color Bind "TexCoord", texcoord }
    Pass { SetTexture [_MainTex] { combine primary, texture * primary } }
}
Fallback Off
}
