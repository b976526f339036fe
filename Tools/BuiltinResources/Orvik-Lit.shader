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
      Bind "texcoord1" TexCoord1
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
      Vector 14 [orvik_LightmapST]
      Vector 15 [orvik_Lightmap_HDR]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec3 xlv_World;
varying vec2 xlv_LightmapUV;
uniform mat4 _Object2World;
uniform vec4 orvik_LightmapST;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_LightmapUV = gl_MultiTexCoord1.xy * orvik_LightmapST.xy + orvik_LightmapST.zw;
  xlv_World = (_Object2World * gl_Vertex).xyz;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec3 xlv_World;
varying vec2 xlv_LightmapUV;
uniform sampler2D orvik_Lightmap;
uniform vec4 orvik_Lightmap_HDR;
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
  // The lightmap holds the baked light; real-time lights reach a
  // lightmapped object in their own additive passes.
  vec3 light = texture2D (orvik_Lightmap, xlv_LightmapUV).rgb * orvik_Lightmap_HDR.x;
  gl_FragData[0] = vec4 (_Color.rgb * light, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_OFF" "LIGHTMAP_ON" "VERTEXLIGHT_ON" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Bind "texcoord1" TexCoord1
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
      Vector 22 [orvik_LightmapST]
      Vector 23 [orvik_Lightmap_HDR]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec3 xlv_World;
varying vec2 xlv_LightmapUV;
uniform mat4 _Object2World;
uniform vec4 orvik_LightmapST;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_LightmapUV = gl_MultiTexCoord1.xy * orvik_LightmapST.xy + orvik_LightmapST.zw;
  xlv_World = (_Object2World * gl_Vertex).xyz;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec3 xlv_World;
varying vec2 xlv_LightmapUV;
uniform sampler2D orvik_Lightmap;
uniform vec4 orvik_Lightmap_HDR;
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
  // The lightmap holds the baked light; real-time lights reach a
  // lightmapped object in their own additive passes.
  vec3 light = texture2D (orvik_Lightmap, xlv_LightmapUV).rgb * orvik_Lightmap_HDR.x;
  light += VertexLight (xlv_World, n, 0, orvik_LightColor0.rgb) + VertexLight (xlv_World, n, 1, orvik_LightColor1.rgb)
         + VertexLight (xlv_World, n, 2, orvik_LightColor2.rgb) + VertexLight (xlv_World, n, 3, orvik_LightColor3.rgb);
  gl_FragData[0] = vec4 (_Color.rgb * light, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_OFF" "LIGHTMAP_OFF" "DYNAMICLIGHTMAP_ON" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Bind "texcoord2" TexCoord2
      Matrix 0 [_Object2World]
      Vector 4 [_Color]
      Vector 5 [_WorldSpaceLightPos0]
      Vector 6 [_LightColor0]
      Vector 14 [orvik_DynamicLightmapST]
      Vector 15 [orvik_DynamicLightmap_HDR]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec3 xlv_World;
varying vec2 xlv_DynamicLightmapUV;
uniform mat4 _Object2World;
uniform vec4 orvik_DynamicLightmapST;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_DynamicLightmapUV = gl_MultiTexCoord2.xy * orvik_DynamicLightmapST.xy + orvik_DynamicLightmapST.zw;
  xlv_World = (_Object2World * gl_Vertex).xyz;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec3 xlv_World;
varying vec2 xlv_DynamicLightmapUV;
uniform sampler2D orvik_DynamicLightmap;
uniform vec4 orvik_DynamicLightmap_HDR;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
void main ()
{
  vec3 n = normalize (xlv_Normal);
  // The real-time lightmap holds the indirect light, RGBM-encoded: colour =
  // rgb x (range x alpha)^exponent, the exponent bringing the linear light
  // into gamma space when the player renders in it; it takes the place of
  // the ambient probe.
  vec4 gi = texture2D (orvik_DynamicLightmap, xlv_DynamicLightmapUV);
  vec3 light = _LightColor0.rgb * max (0.0, dot (n, _WorldSpaceLightPos0.xyz))
             + gi.rgb * pow (orvik_DynamicLightmap_HDR.x * gi.a, orvik_DynamicLightmap_HDR.y);
  gl_FragData[0] = vec4 (_Color.rgb * light, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_OFF" "LIGHTMAP_OFF" "DYNAMICLIGHTMAP_ON" "VERTEXLIGHT_ON" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Bind "texcoord2" TexCoord2
      Matrix 0 [_Object2World]
      Vector 4 [_Color]
      Vector 5 [_WorldSpaceLightPos0]
      Vector 6 [_LightColor0]
      Vector 14 [orvik_DynamicLightmapST]
      Vector 15 [orvik_DynamicLightmap_HDR]
      Vector 16 [orvik_4LightPosX0]
      Vector 17 [orvik_4LightPosY0]
      Vector 18 [orvik_4LightPosZ0]
      Vector 19 [orvik_4LightAtten0]
      Vector 20 [orvik_LightColor0]
      Vector 21 [orvik_LightColor1]
      Vector 22 [orvik_LightColor2]
      Vector 23 [orvik_LightColor3]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec3 xlv_World;
varying vec2 xlv_DynamicLightmapUV;
uniform mat4 _Object2World;
uniform vec4 orvik_DynamicLightmapST;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_DynamicLightmapUV = gl_MultiTexCoord2.xy * orvik_DynamicLightmapST.xy + orvik_DynamicLightmapST.zw;
  xlv_World = (_Object2World * gl_Vertex).xyz;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec3 xlv_World;
varying vec2 xlv_DynamicLightmapUV;
uniform sampler2D orvik_DynamicLightmap;
uniform vec4 orvik_DynamicLightmap_HDR;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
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
  // The real-time lightmap holds the indirect light, RGBM-encoded: colour =
  // rgb x (range x alpha)^exponent, the exponent bringing the linear light
  // into gamma space when the player renders in it; it takes the place of
  // the ambient probe.
  vec4 gi = texture2D (orvik_DynamicLightmap, xlv_DynamicLightmapUV);
  vec3 light = _LightColor0.rgb * max (0.0, dot (n, _WorldSpaceLightPos0.xyz))
             + gi.rgb * pow (orvik_DynamicLightmap_HDR.x * gi.a, orvik_DynamicLightmap_HDR.y);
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
    SubProgram "opengl " { Keywords { "SHADOWS_OFF" "LIGHTMAP_ON" } SetTexture 0 [orvik_Lightmap] 2D 0 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_OFF" "LIGHTMAP_ON" "VERTEXLIGHT_ON" } SetTexture 0 [orvik_Lightmap] 2D 0 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_OFF" "LIGHTMAP_OFF" "DYNAMICLIGHTMAP_ON" } SetTexture 0 [orvik_DynamicLightmap] 2D 0 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_OFF" "LIGHTMAP_OFF" "DYNAMICLIGHTMAP_ON" "VERTEXLIGHT_ON" } SetTexture 0 [orvik_DynamicLightmap] 2D 0 "!!GLSL" }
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
    SubProgram "opengl " {
      Keywords { "SPOT" "SHADOWS_DEPTH" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_Color]
      Vector 9 [_WorldSpaceLightPos0]
      Vector 10 [_LightColor0]
      Vector 11 [_LightShadowData]
      Matrix 12 [_World2Shadow]
      Vector 16 [_ShadowOffsets0]
      Vector 17 [_ShadowOffsets1]
      Vector 18 [_ShadowOffsets2]
      Vector 19 [_ShadowOffsets3]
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
uniform vec4 _LightShadowData;
uniform mat4 _World2Shadow;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec4 lp = _LightMatrix0 * vec4 (xlv_World, 1.0);
  vec3 l = normalize (_WorldSpaceLightPos0.xyz - xlv_World);
  float atten = clamp (1.0 - dot (lp.xyz, lp.xyz), 0.0, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w), 0.0, 1.0) : 0.0;
  vec4 sc = _World2Shadow * vec4 (xlv_World, 1.0);
  float s = ShadowTap (sc.xyz / sc.w);
  atten *= mix (_LightShadowData.x, 1.0, s);
  vec3 c = _Color.rgb * _LightColor0.rgb * max (0.0, dot (n, l)) * atten;
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_Color]
      Vector 9 [_WorldSpaceLightPos0]
      Vector 10 [_LightColor0]
      Vector 11 [_LightShadowData]
      Matrix 12 [_World2Shadow]
      Vector 16 [_ShadowOffsets0]
      Vector 17 [_ShadowOffsets1]
      Vector 18 [_ShadowOffsets2]
      Vector 19 [_ShadowOffsets3]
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
uniform vec4 _LightShadowData;
uniform mat4 _World2Shadow;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec4 lp = _LightMatrix0 * vec4 (xlv_World, 1.0);
  vec3 l = normalize (_WorldSpaceLightPos0.xyz - xlv_World);
  float atten = clamp (1.0 - dot (lp.xyz, lp.xyz), 0.0, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w), 0.0, 1.0) : 0.0;
  vec4 sc = _World2Shadow * vec4 (xlv_World, 1.0);
  float s = ShadowTap (sc.xyz / sc.w);
  atten *= mix (_LightShadowData.x, 1.0, s);
  vec3 c = _Color.rgb * _LightColor0.rgb * max (0.0, dot (n, l)) * atten;
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_Color]
      Vector 9 [_WorldSpaceLightPos0]
      Vector 10 [_LightColor0]
      Vector 11 [_LightShadowData]
      Matrix 12 [_World2Shadow]
      Vector 16 [_ShadowOffsets0]
      Vector 17 [_ShadowOffsets1]
      Vector 18 [_ShadowOffsets2]
      Vector 19 [_ShadowOffsets3]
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
uniform vec4 _LightShadowData;
uniform mat4 _World2Shadow;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec4 lp = _LightMatrix0 * vec4 (xlv_World, 1.0);
  vec3 l = normalize (_WorldSpaceLightPos0.xyz - xlv_World);
  float atten = clamp (1.0 - dot (lp.xyz, lp.xyz), 0.0, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w), 0.0, 1.0) : 0.0;
  vec4 sc = _World2Shadow * vec4 (xlv_World, 1.0);
  vec3 sp = sc.xyz / sc.w;
  float s = 0.25 * (ShadowTap (sp + _ShadowOffsets0.xyz) + ShadowTap (sp + _ShadowOffsets1.xyz) + ShadowTap (sp + _ShadowOffsets2.xyz) +
                    ShadowTap (sp + _ShadowOffsets3.xyz));
  atten *= mix (_LightShadowData.x, 1.0, s);
  vec3 c = _Color.rgb * _LightColor0.rgb * max (0.0, dot (n, l)) * atten;
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_Color]
      Vector 9 [_WorldSpaceLightPos0]
      Vector 10 [_LightColor0]
      Vector 11 [_LightShadowData]
      Matrix 12 [_World2Shadow]
      Vector 16 [_ShadowOffsets0]
      Vector 17 [_ShadowOffsets1]
      Vector 18 [_ShadowOffsets2]
      Vector 19 [_ShadowOffsets3]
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
uniform vec4 _LightShadowData;
uniform mat4 _World2Shadow;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec4 lp = _LightMatrix0 * vec4 (xlv_World, 1.0);
  vec3 l = normalize (_WorldSpaceLightPos0.xyz - xlv_World);
  float atten = clamp (1.0 - dot (lp.xyz, lp.xyz), 0.0, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w), 0.0, 1.0) : 0.0;
  vec4 sc = _World2Shadow * vec4 (xlv_World, 1.0);
  vec3 sp = sc.xyz / sc.w;
  float s = 0.25 * (ShadowTap (sp + _ShadowOffsets0.xyz) + ShadowTap (sp + _ShadowOffsets1.xyz) + ShadowTap (sp + _ShadowOffsets2.xyz) +
                    ShadowTap (sp + _ShadowOffsets3.xyz));
  atten *= mix (_LightShadowData.x, 1.0, s);
  vec3 c = _Color.rgb * _LightColor0.rgb * max (0.0, dot (n, l)) * atten;
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "POINT" "SHADOWS_CUBE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_Color]
      Vector 9 [_WorldSpaceLightPos0]
      Vector 10 [_LightColor0]
      Vector 11 [_LightShadowData]
      Vector 12 [_LightPositionRange]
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
uniform vec4 _LightShadowData;
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
// The map holds each direction's nearest caster distance over the range; the
// receiver looks from a point moved out along its normal (about a texel of a
// small map) and pulls its distance in a little, so that it does not shadow
// itself where the light grazes it.
float ShadowTap (vec3 v, float d) { return textureCube (_ShadowMapTexture, v).r < d ? 0.0 : 1.0; }
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec4 lp = _LightMatrix0 * vec4 (xlv_World, 1.0);
  vec3 l = normalize (_WorldSpaceLightPos0.xyz - xlv_World);
  float atten = clamp (1.0 - dot (lp.xyz, lp.xyz), 0.0, 1.0);
  vec3 v = xlv_World - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = ShadowTap (v, length (v) * _LightPositionRange.w * 0.97);
  atten *= mix (_LightShadowData.x, 1.0, s);
  vec3 c = _Color.rgb * _LightColor0.rgb * max (0.0, dot (n, l)) * atten;
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_Color]
      Vector 9 [_WorldSpaceLightPos0]
      Vector 10 [_LightColor0]
      Vector 11 [_LightShadowData]
      Vector 12 [_LightPositionRange]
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
uniform vec4 _LightShadowData;
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
// The map holds each direction's nearest caster distance over the range; the
// receiver looks from a point moved out along its normal (about a texel of a
// small map) and pulls its distance in a little, so that it does not shadow
// itself where the light grazes it.
float ShadowTap (vec3 v, float d) { return textureCube (_ShadowMapTexture, v).r < d ? 0.0 : 1.0; }
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec4 lp = _LightMatrix0 * vec4 (xlv_World, 1.0);
  vec3 l = normalize (_WorldSpaceLightPos0.xyz - xlv_World);
  float atten = clamp (1.0 - dot (lp.xyz, lp.xyz), 0.0, 1.0);
  vec3 v = xlv_World - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float d = length (v) * _LightPositionRange.w * 0.97;
  float o = 0.015 * length (v);
  float s = 0.25 * (ShadowTap (v + vec3 (o, o, o), d) + ShadowTap (v + vec3 (-o, -o, o), d) + ShadowTap (v + vec3 (-o, o, -o), d) +
                    ShadowTap (v + vec3 (o, -o, -o), d));
  atten *= mix (_LightShadowData.x, 1.0, s);
  vec3 c = _Color.rgb * _LightColor0.rgb * max (0.0, dot (n, l)) * atten;
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_Color]
      Vector 9 [_WorldSpaceLightPos0]
      Vector 10 [_LightColor0]
      Vector 11 [_LightShadowData]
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
uniform mat4 _LightMatrix0;
uniform vec4 _LightShadowData;
uniform sampler2D _ShadowMapTexture;
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec3 l = _WorldSpaceLightPos0.xyz;
  float atten = 1.0;
  float s = texture2DProj (_ShadowMapTexture, xlv_Screen).r;
  atten *= s;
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
    SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } SetTexture 0 [_ShadowMapTexture] 2D 0 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } SetTexture 0 [_ShadowMapTexture] 2D 0 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } SetTexture 0 [_ShadowMapTexture] 2D 0 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } SetTexture 0 [_ShadowMapTexture] 2D 0 "!!GLSL" }
    SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" } SetTexture 0 [_ShadowMapTexture] CUBE 0 "!!GLSL" }
    SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" } SetTexture 0 [_ShadowMapTexture] CUBE 0 "!!GLSL" }
    SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } SetTexture 0 [_ShadowMapTexture] 2D 0 "!!GLSL" }
  }
}
Pass {
  Name "SHADOWCASTER"
  Tags { "LightMode"="ShadowCaster" }
  ZWrite On ZTest LEqual Cull Off
  Program "vp" {
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Matrix 4 [_World2Object]
      Vector 8 [orvik_LightShadowBias]
      Vector 9 [_WorldSpaceLightPos0]
      "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 orvik_LightShadowBias;
uniform vec4 _WorldSpaceLightPos0;
void main ()
{
  // The normal bias moves the caster in along its normal, the more the
  // further its surface turns from the light, so that a filtered lookup
  // several texels wide does not find the receiver behind itself.
  vec4 wpos = _Object2World * gl_Vertex;
  vec3 n = (vec4 (gl_Normal, 0.0) * _World2Object).xyz;
  float n2 = dot (n, n);
  if (orvik_LightShadowBias.z != 0.0 && n2 > 1e-12)
  {
    n *= inversesqrt (n2);
    vec3 l = _WorldSpaceLightPos0.w == 0.0 ? normalize (_WorldSpaceLightPos0.xyz) : normalize (_WorldSpaceLightPos0.xyz - wpos.xyz);
    float c = dot (n, l);
    wpos.xyz -= n * (orvik_LightShadowBias.z * sqrt (max (1.0 - c * c, 0.0)));
  }
  gl_Position = gl_ModelViewProjectionMatrix * (_World2Object * wpos);
  // The depth bias is added before the divide: a constant depth offset
  // under an orthographic projection, one that shrinks with distance (as the
  // depth steps do) under a perspective one.
  gl_Position.z += orvik_LightShadowBias.x;
}
#endif
#ifdef FRAGMENT
void main () { gl_FragData[0] = vec4 (0.0); }
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_CUBE" }
      Bind "vertex" Vertex
      Matrix 0 [_Object2World]
      Vector 4 [_LightPositionRange]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Vec;
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_Vec = (_Object2World * gl_Vertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Vec;
uniform vec4 _LightPositionRange;
// A point light's cube map holds the distance to the light over its range.
void main () { gl_FragData[0] = vec4 (length (xlv_Vec) * _LightPositionRange.w); }
#endif
"
    }
  }
  Program "fp" {
    SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL" }
  }
}
// ---- The screen-space lighting paths' passes: the light pre-pass base pass
// writes the world normal, its final pass lights the colour with the light
// buffer (exp2-encoded without HDR) and the ambient; the deferred pass fills
// the G-buffer (albedo, nothing, normal, ambient light, exp2-encoded without
// HDR) that the deferred light shader adds the lights to.
Pass {
  Name "PREPASS"
  Tags { "LightMode"="PrePassBase" }
  Fog { Mode Off }
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Vector 4 [_Color]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
uniform vec4 _Color;
void main ()
{
  gl_FragData[0] = vec4 (normalize (xlv_Normal) * 0.5 + 0.5, 1.0);
}
#endif
"
    }
  }
  Program "fp" {
    SubProgram "opengl " { "!!GLSL" }
  }
}
Pass {
  Name "PREPASS"
  Tags { "LightMode"="PrePassFinal" }
  ZWrite Off
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Vector 4 [_Color]
      Vector 5 [orvik_SHAr]
      Vector 6 [orvik_SHAg]
      Vector 7 [orvik_SHAb]
      Vector 8 [orvik_SHBr]
      Vector 9 [orvik_SHBg]
      Vector 10 [orvik_SHBb]
      Vector 11 [orvik_SHC]
      Vector 12 [_ScreenParams]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
uniform vec4 _Color;
uniform vec4 _ScreenParams;
uniform sampler2D _LightBuffer;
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
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  vec3 light = -log2 (max (texture2D (_LightBuffer, uv).rgb, vec3 (0.00001))) + ShadeSH9 (n);
  gl_FragData[0] = vec4 (_Color.rgb * light, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "ORVIK_HDR_ON" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Vector 4 [_Color]
      Vector 5 [orvik_SHAr]
      Vector 6 [orvik_SHAg]
      Vector 7 [orvik_SHAb]
      Vector 8 [orvik_SHBr]
      Vector 9 [orvik_SHBg]
      Vector 10 [orvik_SHBb]
      Vector 11 [orvik_SHC]
      Vector 12 [_ScreenParams]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
uniform vec4 _Color;
uniform vec4 _ScreenParams;
uniform sampler2D _LightBuffer;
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
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  vec3 light = texture2D (_LightBuffer, uv).rgb + ShadeSH9 (n);
  gl_FragData[0] = vec4 (_Color.rgb * light, 1.0);
}
#endif
"
    }
  }
  Program "fp" {
    SubProgram "opengl " { SetTexture 0 [_LightBuffer] 2D 0 "!!GLSL" }
    SubProgram "opengl " { Keywords { "ORVIK_HDR_ON" } SetTexture 0 [_LightBuffer] 2D 0 "!!GLSL" }
  }
}
Pass {
  Name "DEFERRED"
  Tags { "LightMode"="Deferred" }
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Vector 4 [_Color]
      Vector 5 [orvik_SHAr]
      Vector 6 [orvik_SHAg]
      Vector 7 [orvik_SHAb]
      Vector 8 [orvik_SHBr]
      Vector 9 [orvik_SHBg]
      Vector 10 [orvik_SHBb]
      Vector 11 [orvik_SHC]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
uniform vec4 _Color;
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
  gl_FragData[0] = vec4 (_Color.rgb, 1.0);
  gl_FragData[1] = vec4 (0.0);
  gl_FragData[2] = vec4 (n * 0.5 + 0.5, 1.0);
  gl_FragData[3] = vec4 (exp2 (-(_Color.rgb * ShadeSH9 (n))), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "ORVIK_HDR_ON" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Vector 4 [_Color]
      Vector 5 [orvik_SHAr]
      Vector 6 [orvik_SHAg]
      Vector 7 [orvik_SHAb]
      Vector 8 [orvik_SHBr]
      Vector 9 [orvik_SHBg]
      Vector 10 [orvik_SHBb]
      Vector 11 [orvik_SHC]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
uniform vec4 _Color;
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
  gl_FragData[0] = vec4 (_Color.rgb, 1.0);
  gl_FragData[1] = vec4 (0.0);
  gl_FragData[2] = vec4 (n * 0.5 + 0.5, 1.0);
  gl_FragData[3] = vec4 (_Color.rgb * ShadeSH9 (n), 1.0);
}
#endif
"
    }
  }
  Program "fp" {
    SubProgram "opengl " { "!!GLSL" }
    SubProgram "opengl " { Keywords { "ORVIK_HDR_ON" } "!!GLSL" }
  }
}
// ---- The meta pass: the surface laid out in lightmap space for real-time
// GI, at the static (texcoord1) or real-time (texcoord2) lightmap UVs as
// "orvik_MetaVertexControl" picks, scaled and offset like the lightmaps;
// "orvik_MetaFragmentControl" picks the albedo (x) or the emission (y),
// which this shader does not have: black.
Pass {
  Name "META"
  Tags { "LightMode"="Meta" }
  Cull Off
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "texcoord1" TexCoord1
      Bind "texcoord2" TexCoord2
      Vector 4 [orvik_LightmapST]
      Vector 5 [orvik_DynamicLightmapST]
      Vector 6 [orvik_MetaVertexControl]
      Vector 7 [_Color]
      Vector 8 [orvik_MetaFragmentControl]
      Float 9 [orvik_OneOverOutputBoost]
      Float 10 [orvik_MaxOutputValue]
      Float 11 [orvik_UseLinearSpace]
      "!!GLSL
#ifdef VERTEX
uniform vec4 orvik_LightmapST;
uniform vec4 orvik_DynamicLightmapST;
uniform vec4 orvik_MetaVertexControl;
void main ()
{
  vec2 uv = orvik_MetaVertexControl.x > 0.0
    ? gl_MultiTexCoord1.xy * orvik_LightmapST.xy + orvik_LightmapST.zw
    : gl_MultiTexCoord2.xy * orvik_DynamicLightmapST.xy + orvik_DynamicLightmapST.zw;
  gl_Position = gl_ModelViewProjectionMatrix * vec4 (uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform vec4 orvik_MetaFragmentControl;
uniform float orvik_OneOverOutputBoost;
uniform float orvik_MaxOutputValue;
uniform float orvik_UseLinearSpace;
void main ()
{
  vec3 albedo = _Color.rgb;
  // Colours are authored in gamma space; a linear target gets them linear.
  if (orvik_UseLinearSpace > 0.5)
    albedo = pow (max (albedo, vec3 (0.0)), vec3 (2.2));
  albedo = clamp (pow (max (albedo, vec3 (0.0)), vec3 (orvik_OneOverOutputBoost)), 0.0, orvik_MaxOutputValue);
  vec3 colour = orvik_MetaFragmentControl.x > 0.0 ? albedo : vec3 (0.0);
  gl_FragData[0] = vec4 (colour, 1.0);
}
#endif
"
    }
  }
  Program "fp" {
    SubProgram "opengl " { "!!GLSL" }
  }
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
      Keywords { "SHADOWS_DEPTH" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Matrix 4 [_World2Object]
      Vector 8 [orvik_LightShadowBias]
      Vector 9 [_WorldSpaceLightPos0]
      "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 orvik_LightShadowBias;
uniform vec4 _WorldSpaceLightPos0;
void main ()
{
  // The normal bias moves the caster in along its normal, the more the
  // further its surface turns from the light, so that a filtered lookup
  // several texels wide does not find the receiver behind itself.
  vec4 wpos = _Object2World * gl_Vertex;
  vec3 n = (vec4 (gl_Normal, 0.0) * _World2Object).xyz;
  float n2 = dot (n, n);
  if (orvik_LightShadowBias.z != 0.0 && n2 > 1e-12)
  {
    n *= inversesqrt (n2);
    vec3 l = _WorldSpaceLightPos0.w == 0.0 ? normalize (_WorldSpaceLightPos0.xyz) : normalize (_WorldSpaceLightPos0.xyz - wpos.xyz);
    float c = dot (n, l);
    wpos.xyz -= n * (orvik_LightShadowBias.z * sqrt (max (1.0 - c * c, 0.0)));
  }
  gl_Position = gl_ModelViewProjectionMatrix * (_World2Object * wpos);
  // The depth bias is added before the divide: a constant depth offset
  // under an orthographic projection, one that shrinks with distance (as the
  // depth steps do) under a perspective one.
  gl_Position.z += orvik_LightShadowBias.x;
}
#endif
#ifdef FRAGMENT
void main () { gl_FragData[0] = vec4 (0.0); }
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_CUBE" }
      Bind "vertex" Vertex
      Matrix 0 [_Object2World]
      Vector 4 [_LightPositionRange]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Vec;
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_Vec = (_Object2World * gl_Vertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Vec;
uniform vec4 _LightPositionRange;
// A point light's cube map holds the distance to the light over its range.
void main () { gl_FragData[0] = vec4 (length (xlv_Vec) * _LightPositionRange.w); }
#endif
"
    }
  }
  Program "fp" {
    SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL" }
  }
}
}
}
