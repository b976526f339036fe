// Immediate-mode GUI textures drawn with a tint, clipped.
Shader "Hidden/Internal-GUITextureBlit" {
Properties {
    _MainTex ("Texture", 2D) = "white" {}
    _GUIClipTexture ("Clip Texture", 2D) = "white" {}
    _Color ("Tint", Color) = (1, 1, 1, 1)
}
SubShader {
    Tags { "ForceSupported" = "True" }
    Lighting Off Blend SrcAlpha OneMinusSrcAlpha Cull Off ZWrite Off Fog { Mode Off } ZTest Always
    Pass {
        Program "vp" {
            SubProgram "opengl " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Matrix 0 [_GUIClipTextureMatrix]
                Vector 4 [_MainTex_ST]
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_COLOR;
varying vec2 xlv_TEXCOORD0;
varying vec2 xlv_TEXCOORD1;
uniform mat4 _GUIClipTextureMatrix;
uniform vec4 _MainTex_ST;
void main ()
{
  vec4 eyePos = gl_ModelViewMatrix * gl_Vertex;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_COLOR = gl_Color;
  xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  xlv_TEXCOORD1 = (_GUIClipTextureMatrix * eyePos).xy;
}
#endif
#ifdef FRAGMENT
varying vec4 xlv_COLOR;
varying vec2 xlv_TEXCOORD0;
varying vec2 xlv_TEXCOORD1;
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
uniform vec4 _Color;
void main ()
{
  vec4 col = texture2D (_MainTex, xlv_TEXCOORD0) * _Color;
  col.a *= texture2D (_GUIClipTexture, xlv_TEXCOORD1).a;
  gl_FragData[0] = col;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "opengl " {
                Vector 0 [_Color]
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_GUIClipTexture] 2D 1
                "!!GLSL"
            }
        }
    }
}
Fallback Off
}
