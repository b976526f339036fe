// Billboard grass: every vertex of a detail arrives at the detail's base
// point with its corner offset (across, up) in the tangent; the offset is
// spread along the camera's right and up vectors, so that the quad faces the
// camera, then the top sways with the wave.
Shader "Hidden/TerrainEngine/Details/BillboardWavingDoublePass" {
Properties {
  _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
  _Cutoff ("Alpha cut-off", Float) = 0.5
  _WavingTint ("Waving tint", Color) = (0.7, 0.6, 0.5, 0)
  _WaveAndDistance ("Wave time, speed, amount and distance", Vector) = (0, 0.2, 3, 6400)
}
SubShader {
  Tags { "Queue"="AlphaTest" "IgnoreProjector"="True" "RenderType"="GrassBillboard" }
Pass {
  Cull Off
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "color" Color
      Bind "texcoord" TexCoord0
      Bind "tangent" ATTR14
      Vector 0 [_CameraPosition]
      Vector 1 [_WaveAndDistance]
      Vector 2 [_WavingTint]
      Float 3 [_Cutoff]
      Vector 4 [_CameraRight]
      Vector 5 [_CameraUp]
      "!!GLSL
#ifdef VERTEX
uniform vec4 _CameraPosition;
uniform vec4 _WaveAndDistance;
uniform vec4 _WavingTint;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_COLOR;
// Sways the vertex along x and z by the wave, the more the higher its colour's
// alpha (the quads' feet stay put), tints it with the wave, and fades it out
// towards the view distance.
vec4 Wave (vec4 p, vec4 color)
{
  float top = color.a;
  float s = sin (_WaveAndDistance.x * _WaveAndDistance.y * 600.0 + p.x * 0.45 + p.z * 0.3);
  p.x += s * _WaveAndDistance.z * 0.05 * top;
  p.z += s * _WaveAndDistance.z * 0.035 * top;
  vec3 d = p.xyz - _CameraPosition.xyz;
  float fade = clamp ((1.0 - dot (d, d) * _CameraPosition.w) * 2.0, 0.0, 1.0);
  vec3 tinted = mix (color.rgb, color.rgb * _WavingTint.rgb * 1.5, (s * 0.5 + 0.5) * top * 0.5);
  xlv_COLOR = vec4 (tinted, fade);
  return p;
}
uniform vec4 _CameraRight;
uniform vec4 _CameraUp;
attribute vec4 TANGENT;
void main ()
{
  vec4 p = gl_Vertex;
  p.xyz += _CameraRight.xyz * TANGENT.x + _CameraUp.xyz * TANGENT.y;
  gl_Position = gl_ModelViewProjectionMatrix * Wave (p, gl_Color);
  xlv_TEXCOORD0 = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform float _Cutoff;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_COLOR;
void main ()
{
  vec4 c = texture2D (_MainTex, xlv_TEXCOORD0);
  if (c.a * xlv_COLOR.a < _Cutoff)
    discard;
  gl_FragData[0] = vec4 (c.rgb * xlv_COLOR.rgb * 1.25, 1.0);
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
