Shader "Orvik/Lit" {
Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) }
SubShader {
  Tags { "RenderType"="Opaque" }
Pass {
  Name "FORWARD"
  Tags { "LightMode"="ForwardBase" }
  
  Program "vp" {
    SubProgram "opengl " {
      Keywords { "SHADOWS_OFF" "LIGHTMAP_OFF" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Vector 4 [_Color]
      Vector 5 [_WorldSpaceLightPos0]
      Vector 6 [_LightColor0]
      Vector 7 [orvik_SHAr]
      Vector 8 [orvik_SHAg]
      Vector 9 [orvik_SHAb]
      Vector 10 [orvik_SHBr]
      Vector 11 [orvik_SHBg]
      Vector 12 [orvik_SHBb]
      Vector 13 [orvik_SHC]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_World = (_Object2World * gl_Vertex).xyz;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 orvik_SHAr;
uniform vec4 orvik_SHAg;
uniform vec4 orvik_SHAb;
uniform vec4 orvik_SHBr;
uniform vec4 orvik_SHBg;
uniform vec4 orvik_SHBb;
uniform vec4 orvik_SHC;
vec3 ShadeSH9 (vec3 n)
{
  vec4 n1 = vec4 (n, 1.0);
  vec3 x1 = vec3 (dot (orvik_SHAr, n1), dot (orvik_SHAg, n1), dot (orvik_SHAb, n1));
  vec4 b = n.xyzz * n.yzzx;
  vec3 x2 = vec3 (dot (orvik_SHBr, b), dot (orvik_SHBg, b), dot (orvik_SHBb, b));
  return max (x1 + x2 + orvik_SHC.rgb * (n.x * n.x - n.y * n.y), vec3 (0.0));
}
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec3 light = _LightColor0.rgb * max (0.0, dot (n, _WorldSpaceLightPos0.xyz)) + ShadeSH9 (n);
  gl_FragData[0] = vec4 (_Color.rgb * light, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_SCREEN" "LIGHTMAP_OFF" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Vector 4 [_Color]
      Vector 5 [_WorldSpaceLightPos0]
      Vector 6 [_LightColor0]
      Vector 7 [orvik_SHAr]
      Vector 8 [orvik_SHAg]
      Vector 9 [orvik_SHAb]
      Vector 10 [orvik_SHBr]
      Vector 11 [orvik_SHBg]
      Vector 12 [orvik_SHBb]
      Vector 13 [orvik_SHC]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec3 xlv_World;
varying vec3 xlv_Screen;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_World = (_Object2World * gl_Vertex).xyz;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
  // The screen-space shadow texture covers the camera's own rectangle: its
  // coordinates come from the clip position, not from the window's pixels.
  xlv_Screen = vec3 ((gl_Position.xy + gl_Position.w) * 0.5, gl_Position.w);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec3 xlv_World;
varying vec3 xlv_Screen;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 orvik_SHAr;
uniform vec4 orvik_SHAg;
uniform vec4 orvik_SHAb;
uniform vec4 orvik_SHBr;
uniform vec4 orvik_SHBg;
uniform vec4 orvik_SHBb;
uniform vec4 orvik_SHC;
uniform sampler2D _ShadowMapTexture;
vec3 ShadeSH9 (vec3 n)
{
  vec4 n1 = vec4 (n, 1.0);
  vec3 x1 = vec3 (dot (orvik_SHAr, n1), dot (orvik_SHAg, n1), dot (orvik_SHAb, n1));
  vec4 b = n.xyzz * n.yzzx;
  vec3 x2 = vec3 (dot (orvik_SHBr, b), dot (orvik_SHBg, b), dot (orvik_SHBb, b));
  return max (x1 + x2 + orvik_SHC.rgb * (n.x * n.x - n.y * n.y), vec3 (0.0));
}
void main ()
{
  vec3 n = normalize (xlv_Normal);
  float atten = texture2DProj (_ShadowMapTexture, xlv_Screen).r;
  vec3 light = _LightColor0.rgb * max (0.0, dot (n, _WorldSpaceLightPos0.xyz)) * atten + ShadeSH9 (n);
  gl_FragData[0] = vec4 (_Color.rgb * light, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_OFF" "LIGHTMAP_OFF" "VERTEXLIGHT_ON" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Vector 4 [_Color]
      Vector 5 [_WorldSpaceLightPos0]
      Vector 6 [_LightColor0]
      Vector 7 [orvik_SHAr]
      Vector 8 [orvik_SHAg]
      Vector 9 [orvik_SHAb]
      Vector 10 [orvik_SHBr]
      Vector 11 [orvik_SHBg]
      Vector 12 [orvik_SHBb]
      Vector 13 [orvik_SHC]
      Vector 14 [orvik_4LightPosX0]
      Vector 15 [orvik_4LightPosY0]
      Vector 16 [orvik_4LightPosZ0]
      Vector 17 [orvik_4LightAtten0]
      Vector 18 [orvik_LightColor0]
      Vector 19 [orvik_LightColor1]
      Vector 20 [orvik_LightColor2]
      Vector 21 [orvik_LightColor3]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_World = (_Object2World * gl_Vertex).xyz;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 orvik_SHAr;
uniform vec4 orvik_SHAg;
uniform vec4 orvik_SHAb;
uniform vec4 orvik_SHBr;
uniform vec4 orvik_SHBg;
uniform vec4 orvik_SHBb;
uniform vec4 orvik_SHC;
vec3 ShadeSH9 (vec3 n)
{
  vec4 n1 = vec4 (n, 1.0);
  vec3 x1 = vec3 (dot (orvik_SHAr, n1), dot (orvik_SHAg, n1), dot (orvik_SHAb, n1));
  vec4 b = n.xyzz * n.yzzx;
  vec3 x2 = vec3 (dot (orvik_SHBr, b), dot (orvik_SHBg, b), dot (orvik_SHBb, b));
  return max (x1 + x2 + orvik_SHC.rgb * (n.x * n.x - n.y * n.y), vec3 (0.0));
}
uniform vec4 orvik_4LightPosX0;
uniform vec4 orvik_4LightPosY0;
uniform vec4 orvik_4LightPosZ0;
uniform vec4 orvik_4LightAtten0;
uniform vec4 orvik_LightColor0;
uniform vec4 orvik_LightColor1;
uniform vec4 orvik_LightColor2;
uniform vec4 orvik_LightColor3;
vec3 VertexLight (vec3 p, vec3 n, int i, vec3 colour)
{
  vec3 d = vec3 (orvik_4LightPosX0[i], orvik_4LightPosY0[i], orvik_4LightPosZ0[i]) - p;
  float d2 = max (dot (d, d), 0.000001);
  return colour * max (0.0, dot (n, d * inversesqrt (d2))) / (1.0 + d2 * orvik_4LightAtten0[i]);
}
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec3 light = _LightColor0.rgb * max (0.0, dot (n, _WorldSpaceLightPos0.xyz)) + ShadeSH9 (n);
  light += VertexLight (xlv_World, n, 0, orvik_LightColor0.rgb) + VertexLight (xlv_World, n, 1, orvik_LightColor1.rgb)
         + VertexLight (xlv_World, n, 2, orvik_LightColor2.rgb) + VertexLight (xlv_World, n, 3, orvik_LightColor3.rgb);
  gl_FragData[0] = vec4 (_Color.rgb * light, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_OFF" "LIGHTMAP_ON" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Vector 4 [_Color]
      Vector 5 [_WorldSpaceLightPos0]
      Vector 6 [_LightColor0]
      Vector 7 [orvik_SHAr]
      Vector 8 [orvik_SHAg]
      Vector 9 [orvik_SHAb]
      Vector 10 [orvik_SHBr]
      Vector 11 [orvik_SHBg]
      Vector 12 [orvik_SHBb]
      Vector 13 [orvik_SHC]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_World = (_Object2World * gl_Vertex).xyz;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 orvik_SHAr;
uniform vec4 orvik_SHAg;
uniform vec4 orvik_SHAb;
uniform vec4 orvik_SHBr;
uniform vec4 orvik_SHBg;
uniform vec4 orvik_SHBb;
uniform vec4 orvik_SHC;
vec3 ShadeSH9 (vec3 n)
{
  vec4 n1 = vec4 (n, 1.0);
  vec3 x1 = vec3 (dot (orvik_SHAr, n1), dot (orvik_SHAg, n1), dot (orvik_SHAb, n1));
  vec4 b = n.xyzz * n.yzzx;
  vec3 x2 = vec3 (dot (orvik_SHBr, b), dot (orvik_SHBg, b), dot (orvik_SHBb, b));
  return max (x1 + x2 + orvik_SHC.rgb * (n.x * n.x - n.y * n.y), vec3 (0.0));
}
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec3 light = _LightColor0.rgb * max (0.0, dot (n, _WorldSpaceLightPos0.xyz)) + ShadeSH9 (n);
  gl_FragData[0] = vec4 (_Color.rgb * light, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_OFF" "LIGHTMAP_ON" "VERTEXLIGHT_ON" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Vector 4 [_Color]
      Vector 5 [_WorldSpaceLightPos0]
      Vector 6 [_LightColor0]
      Vector 7 [orvik_SHAr]
      Vector 8 [orvik_SHAg]
      Vector 9 [orvik_SHAb]
      Vector 10 [orvik_SHBr]
      Vector 11 [orvik_SHBg]
      Vector 12 [orvik_SHBb]
      Vector 13 [orvik_SHC]
      Vector 14 [orvik_4LightPosX0]
      Vector 15 [orvik_4LightPosY0]
      Vector 16 [orvik_4LightPosZ0]
      Vector 17 [orvik_4LightAtten0]
      Vector 18 [orvik_LightColor0]
      Vector 19 [orvik_LightColor1]
      Vector 20 [orvik_LightColor2]
      Vector 21 [orvik_LightColor3]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_World = (_Object2World * gl_Vertex).xyz;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 orvik_SHAr;
uniform vec4 orvik_SHAg;
uniform vec4 orvik_SHAb;
uniform vec4 orvik_SHBr;
uniform vec4 orvik_SHBg;
uniform vec4 orvik_SHBb;
uniform vec4 orvik_SHC;
vec3 ShadeSH9 (vec3 n)
{
  vec4 n1 = vec4 (n, 1.0);
  vec3 x1 = vec3 (dot (orvik_SHAr, n1), dot (orvik_SHAg, n1), dot (orvik_SHAb, n1));
  vec4 b = n.xyzz * n.yzzx;
  vec3 x2 = vec3 (dot (orvik_SHBr, b), dot (orvik_SHBg, b), dot (orvik_SHBb, b));
  return max (x1 + x2 + orvik_SHC.rgb * (n.x * n.x - n.y * n.y), vec3 (0.0));
}
uniform vec4 orvik_4LightPosX0;
uniform vec4 orvik_4LightPosY0;
uniform vec4 orvik_4LightPosZ0;
uniform vec4 orvik_4LightAtten0;
uniform vec4 orvik_LightColor0;
uniform vec4 orvik_LightColor1;
uniform vec4 orvik_LightColor2;
uniform vec4 orvik_LightColor3;
vec3 VertexLight (vec3 p, vec3 n, int i, vec3 colour)
{
  vec3 d = vec3 (orvik_4LightPosX0[i], orvik_4LightPosY0[i], orvik_4LightPosZ0[i]) - p;
  float d2 = max (dot (d, d), 0.000001);
  return colour * max (0.0, dot (n, d * inversesqrt (d2))) / (1.0 + d2 * orvik_4LightAtten0[i]);
}
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec3 light = _LightColor0.rgb * max (0.0, dot (n, _WorldSpaceLightPos0.xyz)) + ShadeSH9 (n);
  light += VertexLight (xlv_World, n, 0, orvik_LightColor0.rgb) + VertexLight (xlv_World, n, 1, orvik_LightColor1.rgb)
         + VertexLight (xlv_World, n, 2, orvik_LightColor2.rgb) + VertexLight (xlv_World, n, 3, orvik_LightColor3.rgb);
  gl_FragData[0] = vec4 (_Color.rgb * light, 1.0);
}
#endif
"
    }
  }
  Program "fp" {
    SubProgram "opengl " { Keywords { "SHADOWS_OFF" "LIGHTMAP_OFF" } "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_SCREEN" "LIGHTMAP_OFF" } SetTexture 0 [_ShadowMapTexture] 2D 0 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_OFF" "LIGHTMAP_OFF" "VERTEXLIGHT_ON" } "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_OFF" "LIGHTMAP_ON" } "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_OFF" "LIGHTMAP_ON" "VERTEXLIGHT_ON" } "!!GLSL" }
  }
}
Pass {
  Name "FORWARDADD"
  Tags { "LightMode"="ForwardAdd" }
  Blend One One ZWrite Off Fog { Color (0,0,0,0) }
  Program "vp" {
    SubProgram "opengl " {
      Keywords { "POINT" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_Color]
      Vector 9 [_WorldSpaceLightPos0]
      Vector 10 [_LightColor0]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_World = (_Object2World * gl_Vertex).xyz;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform mat4 _LightMatrix0;
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec4 lp = _LightMatrix0 * vec4 (xlv_World, 1.0);
  vec3 l = normalize (_WorldSpaceLightPos0.xyz - xlv_World);
  float atten = clamp (1.0 - dot (lp.xyz, lp.xyz), 0.0, 1.0);
  vec3 c = _Color.rgb * _LightColor0.rgb * max (0.0, dot (n, l)) * atten;
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SPOT" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_Color]
      Vector 9 [_WorldSpaceLightPos0]
      Vector 10 [_LightColor0]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_World = (_Object2World * gl_Vertex).xyz;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform mat4 _LightMatrix0;
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec4 lp = _LightMatrix0 * vec4 (xlv_World, 1.0);
  vec3 l = normalize (_WorldSpaceLightPos0.xyz - xlv_World);
  float atten = clamp (1.0 - dot (lp.xyz, lp.xyz), 0.0, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w), 0.0, 1.0) : 0.0;
  vec3 c = _Color.rgb * _LightColor0.rgb * max (0.0, dot (n, l)) * atten;
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_Color]
      Vector 9 [_WorldSpaceLightPos0]
      Vector 10 [_LightColor0]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_World = (_Object2World * gl_Vertex).xyz;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec3 l = _WorldSpaceLightPos0.xyz;
  float atten = 1.0;
  vec3 c = _Color.rgb * _LightColor0.rgb * max (0.0, dot (n, l)) * atten;
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
  }
  Program "fp" {
    SubProgram "opengl " { Keywords { "POINT" } "!!GLSL" }
    SubProgram "opengl " { Keywords { "SPOT" } "!!GLSL" }
    SubProgram "opengl " { Keywords { "DIRECTIONAL" } "!!GLSL" }
  }
}
Pass {
  Name "SHADOWCASTER"
  Tags { "LightMode"="ShadowCaster" }
  ZWrite On ZTest LEqual Cull Off
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Vector 0 [orvik_LightShadowBias]
      "!!GLSL
#ifdef VERTEX
uniform vec4 orvik_LightShadowBias;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position.z += orvik_LightShadowBias.x * gl_Position.w;
}
#endif
#ifdef FRAGMENT
void main () { gl_FragData[0] = vec4 (0.0); }
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
}
}
SubShader {
  Tags { "RenderType"="Opaque" }
Pass {
  Tags { "LightMode"="Vertex" }
  Lighting On
  Material { Diffuse [_Color] Ambient [_Color] }
}
Pass {
  Tags { "LightMode"="VertexLM" }
  
  BindChannels { Bind "vertex", vertex Bind "texcoord1", texcoord0 }
  SetTexture [orvik_Lightmap] { ConstantColor [_Color] combine texture * constant DOUBLE }
}
Pass {
  Tags { "LightMode"="VertexLMRGBM" }
  
  BindChannels { Bind "vertex", vertex Bind "texcoord1", texcoord0 }
  SetTexture [orvik_Lightmap] { combine texture * texture alpha DOUBLE }
  SetTexture [orvik_Lightmap] { ConstantColor [_Color] combine previous * constant QUAD }
}
Pass {
  Name "SHADOWCASTER"
  Tags { "LightMode"="ShadowCaster" }
  ZWrite On ZTest LEqual Cull Off
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Vector 0 [orvik_LightShadowBias]
      "!!GLSL
#ifdef VERTEX
uniform vec4 orvik_LightShadowBias;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position.z += orvik_LightShadowBias.x * gl_Position.w;
}
#endif
#ifdef FRAGMENT
void main () { gl_FragData[0] = vec4 (0.0); }
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
}
}
}
