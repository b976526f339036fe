Shader "Hidden/TerrainEngine/Splatmap/Standard-AddPass" {
Properties {
  _Control ("Control (RGBA)", 2D) = "red" {}
  _Splat0 ("Layer 0", 2D) = "white" {}
  _Splat1 ("Layer 1", 2D) = "white" {}
  _Splat2 ("Layer 2", 2D) = "white" {}
  _Splat3 ("Layer 3", 2D) = "white" {}
  _Normal0 ("Normal 0", 2D) = "bump" {}
  _Normal1 ("Normal 1", 2D) = "bump" {}
  _Normal2 ("Normal 2", 2D) = "bump" {}
  _Normal3 ("Normal 3", 2D) = "bump" {}
  _Metallic0 ("Metallic 0", Range(0, 1)) = 0
  _Metallic1 ("Metallic 1", Range(0, 1)) = 0
  _Metallic2 ("Metallic 2", Range(0, 1)) = 0
  _Metallic3 ("Metallic 3", Range(0, 1)) = 0
  _MainTex ("BaseMap (RGB)", 2D) = "white" {}
  _Color ("Main Color", Color) = (1, 1, 1, 1)
  _Smoothness ("Smoothness", Range(0, 1)) = 0.5
}
SubShader {
  Tags { "SplatCount"="4" "Queue"="Geometry-99" "IgnoreProjector"="True" "RenderType"="Opaque" }
Pass {
  Tags { "LightMode"="ForwardBase" }
  Blend One One ZWrite Off
  Program "vp" {
    SubProgram "opengl " {
      Keywords { "SHADOWS_OFF" "LIGHTMAP_OFF" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Bind "texcoord" TexCoord0
      Matrix 0 [_Object2World]
      Vector 4 [_WorldSpaceLightPos0]
      Vector 5 [_LightColor0]
      Vector 6 [_Splat0_ST]
      Vector 7 [_Splat1_ST]
      Vector 8 [_Splat2_ST]
      Vector 9 [_Splat3_ST]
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
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform vec4 _Splat0_ST;
uniform sampler2D _Splat1;
uniform vec4 _Splat1_ST;
uniform sampler2D _Splat2;
uniform vec4 _Splat2_ST;
uniform sampler2D _Splat3;
uniform vec4 _Splat3_ST;
vec3 Lit (vec3 n, vec3 albedo)
{
  return albedo * (_LightColor0.rgb * max (0.0, dot (n, _WorldSpaceLightPos0.xyz)) + vec3 (0.2));
}
void main ()
{
  vec4 c = texture2D (_Control, xlv_UV);
  vec3 albedo = vec3 (0.0);
  vec3 bend = vec3 (0.0);
  vec2 uv0 = xlv_UV * _Splat0_ST.xy + _Splat0_ST.zw;
  albedo += c.x * texture2D (_Splat0, uv0).rgb;
  vec2 uv1 = xlv_UV * _Splat1_ST.xy + _Splat1_ST.zw;
  albedo += c.y * texture2D (_Splat1, uv1).rgb;
  vec2 uv2 = xlv_UV * _Splat2_ST.xy + _Splat2_ST.zw;
  albedo += c.z * texture2D (_Splat2, uv2).rgb;
  vec2 uv3 = xlv_UV * _Splat3_ST.xy + _Splat3_ST.zw;
  albedo += c.w * texture2D (_Splat3, uv3).rgb;
  vec3 n = normalize (normalize (xlv_Normal) + vec3 (bend.x, 0.0, bend.z));
  gl_FragData[0] = vec4 (Lit (n, albedo), 1.0);
}
#endif
"
    }
  }
  Program "fp" {
    SubProgram "opengl " { Keywords { "SHADOWS_OFF" "LIGHTMAP_OFF" } SetTexture 0 [_Control] 2D 0 SetTexture 1 [_Splat0] 2D 1 SetTexture 2 [_Splat1] 2D 2 SetTexture 3 [_Splat2] 2D 3 SetTexture 4 [_Splat3] 2D 4 "!!GLSL" }
  }
}
}
}
