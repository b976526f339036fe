Shader "Hidden/TerrainEngine/Splatmap/Specular-Base" {
Properties {
  _MainTex ("Base (RGB)", 2D) = "white" {}
  _Color ("Main Color", Color) = (1, 1, 1, 1)
  _SpecularMetallicTex ("Specular (RGB) Smoothness (A)", 2D) = "black" {}
  _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
  _Shininess ("Shininess", Range(0.03, 1)) = 0.078125
  _Smoothness ("Smoothness", Range(0, 1)) = 0.5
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
      Bind "texcoord" TexCoord0
      Matrix 0 [_Object2World]
      Vector 4 [_WorldSpaceLightPos0]
      Vector 5 [_LightColor0]
      Vector 6 [_Color]
      Vector 7 [_SpecColor]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
  xlv_UV = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec2 xlv_UV;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _SpecColor;
uniform sampler2D _SpecularMetallicTex;
vec3 Lit (vec3 n, vec3 albedo)
{
  return albedo * (_LightColor0.rgb * max (0.0, dot (n, _WorldSpaceLightPos0.xyz)) + vec3 (0.2));
}
void main ()
{
  vec3 albedo = texture2D (_MainTex, xlv_UV).rgb * _Color.rgb;
  albedo += texture2D (_SpecularMetallicTex, xlv_UV).rgb * _SpecColor.rgb * 0.1;
  gl_FragData[0] = vec4 (Lit (normalize (xlv_Normal), albedo), 1.0);
}
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { SetTexture 0 [_MainTex] 2D 0 SetTexture 1 [_SpecularMetallicTex] 2D 1 "!!GLSL" } }
}
}
}
