// Detail meshes lit by the main light (rocks and the like): the texture times
// the vertex colour, lit by the turned prototype normal; cut at the alpha
// cut-off. They do not sway.
Shader "Hidden/TerrainEngine/Details/Vertexlit" {
Properties {
  _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
  _Cutoff ("Alpha cut-off", Float) = 0.5
  _WavingTint ("Waving tint", Color) = (0.7, 0.6, 0.5, 0)
  _WaveAndDistance ("Wave time, speed, amount and distance", Vector) = (0, 0.2, 3, 6400)
}
SubShader {
  Tags { "RenderType"="Opaque" }
Pass {
  Tags { "LightMode"="ForwardBase" }
  Program "vp" {
    SubProgram "opengl " {
      Keywords { "SHADOWS_OFF" "LIGHTMAP_OFF" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Bind "color" Color
      Bind "texcoord" TexCoord0
      Matrix 0 [_Object2World]
      Vector 4 [_WorldSpaceLightPos0]
      Vector 5 [_LightColor0]
      Float 6 [_Cutoff]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_COLOR;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
  xlv_TEXCOORD0 = gl_MultiTexCoord0.xy;
  xlv_COLOR = gl_Color;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_COLOR;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform float _Cutoff;
uniform sampler2D _MainTex;
void main ()
{
  vec4 c = texture2D (_MainTex, xlv_TEXCOORD0);
  if (c.a < _Cutoff)
    discard;
  vec3 n = normalize (xlv_Normal);
  vec3 light = _LightColor0.rgb * max (0.0, dot (n, _WorldSpaceLightPos0.xyz)) + vec3 (0.3);
  gl_FragData[0] = vec4 (c.rgb * xlv_COLOR.rgb * light, 1.0);
}
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { SetTexture 0 [_MainTex] 2D 0 "!!GLSL" } }
}
}
Fallback Off
}
