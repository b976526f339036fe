// The light pre-pass path's light shader: each light's diffuse light from
// the normals buffer and the camera's depth into the light buffer, drawn
// over the light's volume or screen rectangle. Pass 0 (LDR) keeps
// exp2(-light) in a buffer cleared to white and multiplies; pass 1 (HDR)
// adds into a buffer cleared to black. The objects' final passes decode it.
Shader "Hidden/Orvik-PrePassLighting" {
Properties {
  _LightTexture0 ("", any) = "" {}
  _LightTextureB0 ("", 2D) = "" {}
  _ShadowMapTexture ("", any) = "" {}
}
SubShader {
Pass {
  ZWrite Off Blend DstColor Zero Fog { Mode Off }
  Program "vp" {
    SubProgram "opengl " {
      Keywords { "POINT" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (exp2 (-c), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "POINT" "SHADOWS_CUBE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      Vector 15 [_LightShadowData]
      Matrix 16 [_World2Shadow]
      Vector 20 [_LightPositionRange]
      "!!GLSL
#define ORVIK_SHADOWS
#define ORVIK_SHADOWS_CUBE
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (exp2 (-c), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "POINT_COOKIE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (exp2 (-c), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "POINT_COOKIE" "SHADOWS_CUBE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      Vector 15 [_LightShadowData]
      Matrix 16 [_World2Shadow]
      Vector 20 [_LightPositionRange]
      "!!GLSL
#define ORVIK_SHADOWS
#define ORVIK_SHADOWS_CUBE
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (exp2 (-c), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SPOT" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      "!!GLSL
#define ORVIK_SPOT
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (exp2 (-c), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SPOT" "SHADOWS_DEPTH" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      Vector 15 [_LightShadowData]
      Matrix 16 [_World2Shadow]
      Vector 20 [_LightPositionRange]
      "!!GLSL
#define ORVIK_SHADOWS
#define ORVIK_SPOT
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (exp2 (-c), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      Vector 15 [_LightShadowData]
      Matrix 16 [_World2Shadow]
      Vector 20 [_LightPositionRange]
      "!!GLSL
#define ORVIK_SHADOWS
#define ORVIK_SHADOWS_NATIVE
#define ORVIK_SPOT
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (exp2 (-c), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      "!!GLSL
#define ORVIK_DIRECTIONAL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (exp2 (-c), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      Vector 15 [_LightShadowData]
      Matrix 16 [_World2Shadow]
      Vector 20 [_LightPositionRange]
      "!!GLSL
#define ORVIK_SHADOWS
#define ORVIK_SHADOWS_SCREEN
#define ORVIK_DIRECTIONAL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (exp2 (-c), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL_COOKIE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      "!!GLSL
#define ORVIK_DIRECTIONAL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (exp2 (-c), 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      Vector 15 [_LightShadowData]
      Matrix 16 [_World2Shadow]
      Vector 20 [_LightPositionRange]
      "!!GLSL
#define ORVIK_SHADOWS
#define ORVIK_SHADOWS_SCREEN
#define ORVIK_DIRECTIONAL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (exp2 (-c), 1.0);
}
#endif
"
    }
  }
  Program "fp" {
    SubProgram "opengl " { Keywords { "POINT" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 SetTexture 2 [_ShadowMapTexture] CUBE 2 "!!GLSL" }
    SubProgram "opengl " { Keywords { "POINT_COOKIE" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 SetTexture 2 [_ShadowMapTexture] CUBE 2 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SPOT" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 SetTexture 2 [_ShadowMapTexture] 2D 2 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 SetTexture 2 [_ShadowMapTexture] 2D 2 "!!GLSL" }
    SubProgram "opengl " { Keywords { "DIRECTIONAL" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 SetTexture 2 [_ShadowMapTexture] 2D 2 "!!GLSL" }
    SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 SetTexture 2 [_ShadowMapTexture] 2D 2 "!!GLSL" }
  }
}
Pass {
  ZWrite Off Blend One One Fog { Mode Off }
  Program "vp" {
    SubProgram "opengl " {
      Keywords { "POINT" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "POINT" "SHADOWS_CUBE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      Vector 15 [_LightShadowData]
      Matrix 16 [_World2Shadow]
      Vector 20 [_LightPositionRange]
      "!!GLSL
#define ORVIK_SHADOWS
#define ORVIK_SHADOWS_CUBE
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "POINT_COOKIE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "POINT_COOKIE" "SHADOWS_CUBE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      Vector 15 [_LightShadowData]
      Matrix 16 [_World2Shadow]
      Vector 20 [_LightPositionRange]
      "!!GLSL
#define ORVIK_SHADOWS
#define ORVIK_SHADOWS_CUBE
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SPOT" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      "!!GLSL
#define ORVIK_SPOT
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SPOT" "SHADOWS_DEPTH" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      Vector 15 [_LightShadowData]
      Matrix 16 [_World2Shadow]
      Vector 20 [_LightPositionRange]
      "!!GLSL
#define ORVIK_SHADOWS
#define ORVIK_SPOT
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      Vector 15 [_LightShadowData]
      Matrix 16 [_World2Shadow]
      Vector 20 [_LightPositionRange]
      "!!GLSL
#define ORVIK_SHADOWS
#define ORVIK_SHADOWS_NATIVE
#define ORVIK_SPOT
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      "!!GLSL
#define ORVIK_DIRECTIONAL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      Vector 15 [_LightShadowData]
      Matrix 16 [_World2Shadow]
      Vector 20 [_LightPositionRange]
      "!!GLSL
#define ORVIK_SHADOWS
#define ORVIK_SHADOWS_SCREEN
#define ORVIK_DIRECTIONAL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL_COOKIE" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      "!!GLSL
#define ORVIK_DIRECTIONAL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" }
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_CameraToWorld]
      Matrix 4 [_LightMatrix0]
      Vector 8 [_ZBufferParams]
      Vector 9 [_ProjectionParams]
      Vector 10 [_ScreenParams]
      Vector 11 [_LightPos]
      Vector 12 [_LightDir]
      Vector 13 [_LightColor]
      Float 14 [_LightAsQuad]
      Vector 15 [_LightShadowData]
      Matrix 16 [_World2Shadow]
      Vector 20 [_LightPositionRange]
      "!!GLSL
#define ORVIK_SHADOWS
#define ORVIK_SHADOWS_SCREEN
#define ORVIK_DIRECTIONAL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 xlv_Ray;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 ray = mix ((gl_ModelViewMatrix * gl_Vertex).xyz, gl_Normal, _LightAsQuad);
  xlv_Ray = ray * vec3 (1.0, 1.0, -1.0);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Ray;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
#ifdef ORVIK_SHADOWS
uniform vec4 _LightShadowData;
#if defined (ORVIK_SHADOWS_SCREEN)
// The directional light's shadow, collected in screen space.
uniform sampler2D _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv) { return texture2D (_ShadowMapTexture, uv).r; }
#elif defined (ORVIK_SHADOWS_CUBE)
// The point light's map holds each direction's nearest caster distance over
// the range; the pixel looks from a point moved out along its normal and
// pulls its distance in a little, so that it does not shadow itself.
uniform vec4 _LightPositionRange;
uniform samplerCube _ShadowMapTexture;
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec3 v = wpos - _LightPositionRange.xyz;
  v += n * (0.025 * length (v));
  float s = textureCube (_ShadowMapTexture, v).r < length (v) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
  return mix (_LightShadowData.x, 1.0, s);
}
#else
uniform mat4 _World2Shadow;
#ifdef ORVIK_SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
float ShadowTap (vec3 c) { return shadow2D (_ShadowMapTexture, c).r; }
#else
uniform sampler2D _ShadowMapTexture;
float ShadowTap (vec3 c) { return texture2D (_ShadowMapTexture, c.xy).r < c.z ? 0.0 : 1.0; }
#endif
float ShadowAt (vec3 wpos, vec3 n, vec2 uv)
{
  vec4 sc = _World2Shadow * vec4 (wpos, 1.0);
  return mix (_LightShadowData.x, 1.0, ShadowTap (sc.xyz / sc.w));
}
#endif
#endif
vec3 LightAt (vec3 wpos, vec3 n, vec2 uv)
{
#ifdef ORVIK_DIRECTIONAL
  vec3 l = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 tolight = _LightPos.xyz - wpos;
  vec3 l = normalize (tolight);
  float atten = clamp (1.0 - dot (tolight, tolight) * _LightPos.w, 0.0, 1.0);
#endif
#ifdef ORVIK_SPOT
  vec4 lp = _LightMatrix0 * vec4 (wpos, 1.0);
  atten *= lp.w > 0.0 ? clamp (1.0 - 2.0 * length (lp.xy / lp.w - vec2 (0.5)), 0.0, 1.0) : 0.0;
#endif
#ifdef ORVIK_SHADOWS
  atten *= ShadowAt (wpos, n, uv);
#endif
  return _LightColor.rgb * max (0.0, dot (n, l)) * atten;
}
void main ()
{
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float depth = texture2D (_CameraDepthTexture, uv).r;
  vec3 ray = xlv_Ray * (_ProjectionParams.z / xlv_Ray.z);
  vec3 vpos = ray * (1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y));
  vec3 wpos = (_CameraToWorld * vec4 (vpos, 1.0)).xyz;
  vec3 n = normalize (texture2D (_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 c = LightAt (wpos, n, uv);
  gl_FragData[0] = vec4 (c, 1.0);
}
#endif
"
    }
  }
  Program "fp" {
    SubProgram "opengl " { Keywords { "POINT" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 SetTexture 2 [_ShadowMapTexture] CUBE 2 "!!GLSL" }
    SubProgram "opengl " { Keywords { "POINT_COOKIE" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 SetTexture 2 [_ShadowMapTexture] CUBE 2 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SPOT" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 SetTexture 2 [_ShadowMapTexture] 2D 2 "!!GLSL" }
    SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 SetTexture 2 [_ShadowMapTexture] 2D 2 "!!GLSL" }
    SubProgram "opengl " { Keywords { "DIRECTIONAL" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 SetTexture 2 [_ShadowMapTexture] 2D 2 "!!GLSL" }
    SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 "!!GLSL" }
    SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 SetTexture 2 [_ShadowMapTexture] 2D 2 "!!GLSL" }
  }
}
}
}
