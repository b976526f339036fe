// Collects a directional light's shadow map into a screen-sized texture:
// each pixel's view ray (the quad's normals) times the camera's linear depth
// gives its position, whose cascade (by view distance, or by the cascade
// spheres with SHADOWS_SPLIT_SPHERES) picks the shadow matrix; the result is
// the light's attenuation, faded out towards the shadow distance. The second
// sub-shader filters 5 x 5 map texels for soft shadows.
Shader "Hidden/Internal-PrePassCollectShadows" {
Properties { _ShadowMapTexture ("", any) = "" {} }
SubShader {
Pass {
  ZTest Always Cull Off ZWrite Off Fog { Mode Off }
  Program "vp" {
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Bind "texcoord" TexCoord0
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_World2Shadow]
      Matrix 8 [_World2Shadow1]
      Matrix 12 [_World2Shadow2]
      Matrix 16 [_World2Shadow3]
      Vector 20 [_ZBufferParams]
      Vector 21 [_LightSplitsNear]
      Vector 22 [_LightSplitsFar]
      Vector 23 [orvik_ShadowSplitSpheres0]
      Vector 24 [orvik_ShadowSplitSpheres1]
      Vector 25 [orvik_ShadowSplitSpheres2]
      Vector 26 [orvik_ShadowSplitSpheres3]
      Vector 27 [orvik_ShadowSplitSqRadii]
      Vector 28 [_LightShadowData]
      Vector 29 [_ShadowMapTexture_TexelSize]
      "!!GLSL
#ifdef VERTEX
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy;
  xlv_Ray = gl_Normal;
}
#endif
#ifdef FRAGMENT
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
uniform sampler2DShadow _ShadowMapTexture;
uniform sampler2D _CameraDepthTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _ZBufferParams;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 orvik_ShadowSplitSpheres0;
uniform vec4 orvik_ShadowSplitSpheres1;
uniform vec4 orvik_ShadowSplitSpheres2;
uniform vec4 orvik_ShadowSplitSpheres3;
uniform vec4 orvik_ShadowSplitSqRadii;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowMapTexture_TexelSize;
float Sample (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
void main ()
{
  float depth = texture2D (_CameraDepthTexture, xlv_UV).r;
  vec3 vpos = xlv_Ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec4 wpos = _CameraToWorld * vec4 (vpos, 1.0);
  vec4 z = vec4 (vpos.z);
  vec4 w = vec4 (greaterThanEqual (z, _LightSplitsNear)) * vec4 (lessThan (z, _LightSplitsFar));
  vec3 coord = ((_World2Shadow * wpos) * w.x + (_World2Shadow1 * wpos) * w.y + (_World2Shadow2 * wpos) * w.z + (_World2Shadow3 * wpos) * w.w).xyz;
  float s = Sample (coord);
  float fade = clamp (vpos.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragData[0] = vec4 (clamp (mix (_LightShadowData.x, 1.0, s) + fade, 0.0, 1.0));
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Bind "texcoord" TexCoord0
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_World2Shadow]
      Matrix 8 [_World2Shadow1]
      Matrix 12 [_World2Shadow2]
      Matrix 16 [_World2Shadow3]
      Vector 20 [_ZBufferParams]
      Vector 21 [_LightSplitsNear]
      Vector 22 [_LightSplitsFar]
      Vector 23 [orvik_ShadowSplitSpheres0]
      Vector 24 [orvik_ShadowSplitSpheres1]
      Vector 25 [orvik_ShadowSplitSpheres2]
      Vector 26 [orvik_ShadowSplitSpheres3]
      Vector 27 [orvik_ShadowSplitSqRadii]
      Vector 28 [_LightShadowData]
      Vector 29 [_ShadowMapTexture_TexelSize]
      "!!GLSL
#ifdef VERTEX
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy;
  xlv_Ray = gl_Normal;
}
#endif
#ifdef FRAGMENT
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
uniform sampler2DShadow _ShadowMapTexture;
uniform sampler2D _CameraDepthTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _ZBufferParams;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 orvik_ShadowSplitSpheres0;
uniform vec4 orvik_ShadowSplitSpheres1;
uniform vec4 orvik_ShadowSplitSpheres2;
uniform vec4 orvik_ShadowSplitSpheres3;
uniform vec4 orvik_ShadowSplitSqRadii;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowMapTexture_TexelSize;
float Sample (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
void main ()
{
  float depth = texture2D (_CameraDepthTexture, xlv_UV).r;
  vec3 vpos = xlv_Ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec4 wpos = _CameraToWorld * vec4 (vpos, 1.0);
  vec3 d0 = wpos.xyz - orvik_ShadowSplitSpheres0.xyz;
  vec3 d1 = wpos.xyz - orvik_ShadowSplitSpheres1.xyz;
  vec3 d2 = wpos.xyz - orvik_ShadowSplitSpheres2.xyz;
  vec3 d3 = wpos.xyz - orvik_ShadowSplitSpheres3.xyz;
  vec4 dist = vec4 (dot (d0, d0), dot (d1, d1), dot (d2, d2), dot (d3, d3));
  vec4 w = vec4 (lessThan (dist, orvik_ShadowSplitSqRadii));
  w.yzw = clamp (w.yzw - w.xyz, 0.0, 1.0);
  vec3 coord = ((_World2Shadow * wpos) * w.x + (_World2Shadow1 * wpos) * w.y + (_World2Shadow2 * wpos) * w.z + (_World2Shadow3 * wpos) * w.w).xyz;
  float s = Sample (coord);
  float fade = clamp (vpos.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragData[0] = vec4 (clamp (mix (_LightShadowData.x, 1.0, s) + fade, 0.0, 1.0));
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Bind "texcoord" TexCoord0
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_World2Shadow]
      Matrix 8 [_World2Shadow1]
      Matrix 12 [_World2Shadow2]
      Matrix 16 [_World2Shadow3]
      Vector 20 [_ZBufferParams]
      Vector 21 [_LightSplitsNear]
      Vector 22 [_LightSplitsFar]
      Vector 23 [orvik_ShadowSplitSpheres0]
      Vector 24 [orvik_ShadowSplitSpheres1]
      Vector 25 [orvik_ShadowSplitSpheres2]
      Vector 26 [orvik_ShadowSplitSpheres3]
      Vector 27 [orvik_ShadowSplitSqRadii]
      Vector 28 [_LightShadowData]
      Vector 29 [_ShadowMapTexture_TexelSize]
      "!!GLSL
#ifdef VERTEX
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy;
  xlv_Ray = gl_Normal;
}
#endif
#ifdef FRAGMENT
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
uniform sampler2D _ShadowMapTexture;
uniform sampler2D _CameraDepthTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _ZBufferParams;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 orvik_ShadowSplitSpheres0;
uniform vec4 orvik_ShadowSplitSpheres1;
uniform vec4 orvik_ShadowSplitSpheres2;
uniform vec4 orvik_ShadowSplitSpheres3;
uniform vec4 orvik_ShadowSplitSqRadii;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowMapTexture_TexelSize;
float Sample (vec3 c) { return (texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0); }
void main ()
{
  float depth = texture2D (_CameraDepthTexture, xlv_UV).r;
  vec3 vpos = xlv_Ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec4 wpos = _CameraToWorld * vec4 (vpos, 1.0);
  vec4 z = vec4 (vpos.z);
  vec4 w = vec4 (greaterThanEqual (z, _LightSplitsNear)) * vec4 (lessThan (z, _LightSplitsFar));
  vec3 coord = ((_World2Shadow * wpos) * w.x + (_World2Shadow1 * wpos) * w.y + (_World2Shadow2 * wpos) * w.z + (_World2Shadow3 * wpos) * w.w).xyz;
  float s = Sample (coord);
  float fade = clamp (vpos.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragData[0] = vec4 (clamp (mix (_LightShadowData.x, 1.0, s) + fade, 0.0, 1.0));
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" "SHADOWS_SPLIT_SPHERES" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Bind "texcoord" TexCoord0
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_World2Shadow]
      Matrix 8 [_World2Shadow1]
      Matrix 12 [_World2Shadow2]
      Matrix 16 [_World2Shadow3]
      Vector 20 [_ZBufferParams]
      Vector 21 [_LightSplitsNear]
      Vector 22 [_LightSplitsFar]
      Vector 23 [orvik_ShadowSplitSpheres0]
      Vector 24 [orvik_ShadowSplitSpheres1]
      Vector 25 [orvik_ShadowSplitSpheres2]
      Vector 26 [orvik_ShadowSplitSpheres3]
      Vector 27 [orvik_ShadowSplitSqRadii]
      Vector 28 [_LightShadowData]
      Vector 29 [_ShadowMapTexture_TexelSize]
      "!!GLSL
#ifdef VERTEX
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy;
  xlv_Ray = gl_Normal;
}
#endif
#ifdef FRAGMENT
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
uniform sampler2D _ShadowMapTexture;
uniform sampler2D _CameraDepthTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _ZBufferParams;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 orvik_ShadowSplitSpheres0;
uniform vec4 orvik_ShadowSplitSpheres1;
uniform vec4 orvik_ShadowSplitSpheres2;
uniform vec4 orvik_ShadowSplitSpheres3;
uniform vec4 orvik_ShadowSplitSqRadii;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowMapTexture_TexelSize;
float Sample (vec3 c) { return (texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0); }
void main ()
{
  float depth = texture2D (_CameraDepthTexture, xlv_UV).r;
  vec3 vpos = xlv_Ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec4 wpos = _CameraToWorld * vec4 (vpos, 1.0);
  vec3 d0 = wpos.xyz - orvik_ShadowSplitSpheres0.xyz;
  vec3 d1 = wpos.xyz - orvik_ShadowSplitSpheres1.xyz;
  vec3 d2 = wpos.xyz - orvik_ShadowSplitSpheres2.xyz;
  vec3 d3 = wpos.xyz - orvik_ShadowSplitSpheres3.xyz;
  vec4 dist = vec4 (dot (d0, d0), dot (d1, d1), dot (d2, d2), dot (d3, d3));
  vec4 w = vec4 (lessThan (dist, orvik_ShadowSplitSqRadii));
  w.yzw = clamp (w.yzw - w.xyz, 0.0, 1.0);
  vec3 coord = ((_World2Shadow * wpos) * w.x + (_World2Shadow1 * wpos) * w.y + (_World2Shadow2 * wpos) * w.z + (_World2Shadow3 * wpos) * w.w).xyz;
  float s = Sample (coord);
  float fade = clamp (vpos.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragData[0] = vec4 (clamp (mix (_LightShadowData.x, 1.0, s) + fade, 0.0, 1.0));
}
#endif
"
    }
  }
  Program "fp" {
    SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } SetTexture 0 [_ShadowMapTexture] 2D 0 SetTexture 1 [_CameraDepthTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } SetTexture 0 [_ShadowMapTexture] 2D 0 SetTexture 1 [_CameraDepthTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } SetTexture 0 [_ShadowMapTexture] 2D 0 SetTexture 1 [_CameraDepthTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_SPLIT_SPHERES" } SetTexture 0 [_ShadowMapTexture] 2D 0 SetTexture 1 [_CameraDepthTexture] 2D 1 "!!GLSL" }
  }
}
}
SubShader {
  Tags { "ShadowmapFilter"="PCF_5x5" }
Pass {
  ZTest Always Cull Off ZWrite Off Fog { Mode Off }
  Program "vp" {
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Bind "texcoord" TexCoord0
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_World2Shadow]
      Matrix 8 [_World2Shadow1]
      Matrix 12 [_World2Shadow2]
      Matrix 16 [_World2Shadow3]
      Vector 20 [_ZBufferParams]
      Vector 21 [_LightSplitsNear]
      Vector 22 [_LightSplitsFar]
      Vector 23 [orvik_ShadowSplitSpheres0]
      Vector 24 [orvik_ShadowSplitSpheres1]
      Vector 25 [orvik_ShadowSplitSpheres2]
      Vector 26 [orvik_ShadowSplitSpheres3]
      Vector 27 [orvik_ShadowSplitSqRadii]
      Vector 28 [_LightShadowData]
      Vector 29 [_ShadowMapTexture_TexelSize]
      "!!GLSL
#ifdef VERTEX
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy;
  xlv_Ray = gl_Normal;
}
#endif
#ifdef FRAGMENT
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
uniform sampler2DShadow _ShadowMapTexture;
uniform sampler2D _CameraDepthTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _ZBufferParams;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 orvik_ShadowSplitSpheres0;
uniform vec4 orvik_ShadowSplitSpheres1;
uniform vec4 orvik_ShadowSplitSpheres2;
uniform vec4 orvik_ShadowSplitSpheres3;
uniform vec4 orvik_ShadowSplitSqRadii;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowMapTexture_TexelSize;
float Sample (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
void main ()
{
  float depth = texture2D (_CameraDepthTexture, xlv_UV).r;
  vec3 vpos = xlv_Ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec4 wpos = _CameraToWorld * vec4 (vpos, 1.0);
  vec4 z = vec4 (vpos.z);
  vec4 w = vec4 (greaterThanEqual (z, _LightSplitsNear)) * vec4 (lessThan (z, _LightSplitsFar));
  vec3 coord = ((_World2Shadow * wpos) * w.x + (_World2Shadow1 * wpos) * w.y + (_World2Shadow2 * wpos) * w.z + (_World2Shadow3 * wpos) * w.w).xyz;
  float s = 0.0;
  for (int y = -2; y <= 2; ++y)
    for (int x = -2; x <= 2; ++x)
      s += Sample (coord + vec3 (vec2 (float (x), float (y)) * _ShadowMapTexture_TexelSize.xy, 0.0));
  s /= 25.0;
  float fade = clamp (vpos.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragData[0] = vec4 (clamp (mix (_LightShadowData.x, 1.0, s) + fade, 0.0, 1.0));
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Bind "texcoord" TexCoord0
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_World2Shadow]
      Matrix 8 [_World2Shadow1]
      Matrix 12 [_World2Shadow2]
      Matrix 16 [_World2Shadow3]
      Vector 20 [_ZBufferParams]
      Vector 21 [_LightSplitsNear]
      Vector 22 [_LightSplitsFar]
      Vector 23 [orvik_ShadowSplitSpheres0]
      Vector 24 [orvik_ShadowSplitSpheres1]
      Vector 25 [orvik_ShadowSplitSpheres2]
      Vector 26 [orvik_ShadowSplitSpheres3]
      Vector 27 [orvik_ShadowSplitSqRadii]
      Vector 28 [_LightShadowData]
      Vector 29 [_ShadowMapTexture_TexelSize]
      "!!GLSL
#ifdef VERTEX
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy;
  xlv_Ray = gl_Normal;
}
#endif
#ifdef FRAGMENT
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
uniform sampler2DShadow _ShadowMapTexture;
uniform sampler2D _CameraDepthTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _ZBufferParams;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 orvik_ShadowSplitSpheres0;
uniform vec4 orvik_ShadowSplitSpheres1;
uniform vec4 orvik_ShadowSplitSpheres2;
uniform vec4 orvik_ShadowSplitSpheres3;
uniform vec4 orvik_ShadowSplitSqRadii;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowMapTexture_TexelSize;
float Sample (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
void main ()
{
  float depth = texture2D (_CameraDepthTexture, xlv_UV).r;
  vec3 vpos = xlv_Ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec4 wpos = _CameraToWorld * vec4 (vpos, 1.0);
  vec3 d0 = wpos.xyz - orvik_ShadowSplitSpheres0.xyz;
  vec3 d1 = wpos.xyz - orvik_ShadowSplitSpheres1.xyz;
  vec3 d2 = wpos.xyz - orvik_ShadowSplitSpheres2.xyz;
  vec3 d3 = wpos.xyz - orvik_ShadowSplitSpheres3.xyz;
  vec4 dist = vec4 (dot (d0, d0), dot (d1, d1), dot (d2, d2), dot (d3, d3));
  vec4 w = vec4 (lessThan (dist, orvik_ShadowSplitSqRadii));
  w.yzw = clamp (w.yzw - w.xyz, 0.0, 1.0);
  vec3 coord = ((_World2Shadow * wpos) * w.x + (_World2Shadow1 * wpos) * w.y + (_World2Shadow2 * wpos) * w.z + (_World2Shadow3 * wpos) * w.w).xyz;
  float s = 0.0;
  for (int y = -2; y <= 2; ++y)
    for (int x = -2; x <= 2; ++x)
      s += Sample (coord + vec3 (vec2 (float (x), float (y)) * _ShadowMapTexture_TexelSize.xy, 0.0));
  s /= 25.0;
  float fade = clamp (vpos.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragData[0] = vec4 (clamp (mix (_LightShadowData.x, 1.0, s) + fade, 0.0, 1.0));
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Bind "texcoord" TexCoord0
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_World2Shadow]
      Matrix 8 [_World2Shadow1]
      Matrix 12 [_World2Shadow2]
      Matrix 16 [_World2Shadow3]
      Vector 20 [_ZBufferParams]
      Vector 21 [_LightSplitsNear]
      Vector 22 [_LightSplitsFar]
      Vector 23 [orvik_ShadowSplitSpheres0]
      Vector 24 [orvik_ShadowSplitSpheres1]
      Vector 25 [orvik_ShadowSplitSpheres2]
      Vector 26 [orvik_ShadowSplitSpheres3]
      Vector 27 [orvik_ShadowSplitSqRadii]
      Vector 28 [_LightShadowData]
      Vector 29 [_ShadowMapTexture_TexelSize]
      "!!GLSL
#ifdef VERTEX
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy;
  xlv_Ray = gl_Normal;
}
#endif
#ifdef FRAGMENT
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
uniform sampler2D _ShadowMapTexture;
uniform sampler2D _CameraDepthTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _ZBufferParams;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 orvik_ShadowSplitSpheres0;
uniform vec4 orvik_ShadowSplitSpheres1;
uniform vec4 orvik_ShadowSplitSpheres2;
uniform vec4 orvik_ShadowSplitSpheres3;
uniform vec4 orvik_ShadowSplitSqRadii;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowMapTexture_TexelSize;
float Sample (vec3 c) { return (texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0); }
void main ()
{
  float depth = texture2D (_CameraDepthTexture, xlv_UV).r;
  vec3 vpos = xlv_Ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec4 wpos = _CameraToWorld * vec4 (vpos, 1.0);
  vec4 z = vec4 (vpos.z);
  vec4 w = vec4 (greaterThanEqual (z, _LightSplitsNear)) * vec4 (lessThan (z, _LightSplitsFar));
  vec3 coord = ((_World2Shadow * wpos) * w.x + (_World2Shadow1 * wpos) * w.y + (_World2Shadow2 * wpos) * w.z + (_World2Shadow3 * wpos) * w.w).xyz;
  float s = 0.0;
  for (int y = -2; y <= 2; ++y)
    for (int x = -2; x <= 2; ++x)
      s += Sample (coord + vec3 (vec2 (float (x), float (y)) * _ShadowMapTexture_TexelSize.xy, 0.0));
  s /= 25.0;
  float fade = clamp (vpos.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragData[0] = vec4 (clamp (mix (_LightShadowData.x, 1.0, s) + fade, 0.0, 1.0));
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SHADOWS_DEPTH" "SHADOWS_SPLIT_SPHERES" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Bind "texcoord" TexCoord0
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_World2Shadow]
      Matrix 8 [_World2Shadow1]
      Matrix 12 [_World2Shadow2]
      Matrix 16 [_World2Shadow3]
      Vector 20 [_ZBufferParams]
      Vector 21 [_LightSplitsNear]
      Vector 22 [_LightSplitsFar]
      Vector 23 [orvik_ShadowSplitSpheres0]
      Vector 24 [orvik_ShadowSplitSpheres1]
      Vector 25 [orvik_ShadowSplitSpheres2]
      Vector 26 [orvik_ShadowSplitSpheres3]
      Vector 27 [orvik_ShadowSplitSqRadii]
      Vector 28 [_LightShadowData]
      Vector 29 [_ShadowMapTexture_TexelSize]
      "!!GLSL
#ifdef VERTEX
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy;
  xlv_Ray = gl_Normal;
}
#endif
#ifdef FRAGMENT
varying vec2 xlv_UV;
varying vec3 xlv_Ray;
uniform sampler2D _ShadowMapTexture;
uniform sampler2D _CameraDepthTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _ZBufferParams;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 orvik_ShadowSplitSpheres0;
uniform vec4 orvik_ShadowSplitSpheres1;
uniform vec4 orvik_ShadowSplitSpheres2;
uniform vec4 orvik_ShadowSplitSpheres3;
uniform vec4 orvik_ShadowSplitSqRadii;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowMapTexture_TexelSize;
float Sample (vec3 c) { return (texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0); }
void main ()
{
  float depth = texture2D (_CameraDepthTexture, xlv_UV).r;
  vec3 vpos = xlv_Ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec4 wpos = _CameraToWorld * vec4 (vpos, 1.0);
  vec3 d0 = wpos.xyz - orvik_ShadowSplitSpheres0.xyz;
  vec3 d1 = wpos.xyz - orvik_ShadowSplitSpheres1.xyz;
  vec3 d2 = wpos.xyz - orvik_ShadowSplitSpheres2.xyz;
  vec3 d3 = wpos.xyz - orvik_ShadowSplitSpheres3.xyz;
  vec4 dist = vec4 (dot (d0, d0), dot (d1, d1), dot (d2, d2), dot (d3, d3));
  vec4 w = vec4 (lessThan (dist, orvik_ShadowSplitSqRadii));
  w.yzw = clamp (w.yzw - w.xyz, 0.0, 1.0);
  vec3 coord = ((_World2Shadow * wpos) * w.x + (_World2Shadow1 * wpos) * w.y + (_World2Shadow2 * wpos) * w.z + (_World2Shadow3 * wpos) * w.w).xyz;
  float s = 0.0;
  for (int y = -2; y <= 2; ++y)
    for (int x = -2; x <= 2; ++x)
      s += Sample (coord + vec3 (vec2 (float (x), float (y)) * _ShadowMapTexture_TexelSize.xy, 0.0));
  s /= 25.0;
  float fade = clamp (vpos.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragData[0] = vec4 (clamp (mix (_LightShadowData.x, 1.0, s) + fade, 0.0, 1.0));
}
#endif
"
    }
  }
  Program "fp" {
    SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } SetTexture 0 [_ShadowMapTexture] 2D 0 SetTexture 1 [_CameraDepthTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } SetTexture 0 [_ShadowMapTexture] 2D 0 SetTexture 1 [_CameraDepthTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } SetTexture 0 [_ShadowMapTexture] 2D 0 SetTexture 1 [_CameraDepthTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_SPLIT_SPHERES" } SetTexture 0 [_ShadowMapTexture] 2D 0 SetTexture 1 [_CameraDepthTexture] 2D 1 "!!GLSL" }
  }
}
}
Fallback Off
}
