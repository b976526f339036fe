// The default sprite shader: the sprite's texture times the vertex colour,
// alpha blended, both faces, no depth writes.
Shader "Sprites/Default" {
Properties { _MainTex ("Sprite Texture", 2D) = "white" {} }
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        Cull Off Lighting Off ZWrite Off Fog { Mode Off }
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "opengl " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_COLOR;
varying vec2 xlv_TEXCOORD0;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_COLOR = gl_Color;
  xlv_TEXCOORD0 = gl_MultiTexCoord0.xy;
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
