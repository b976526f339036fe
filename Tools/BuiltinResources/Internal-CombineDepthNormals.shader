// Combines the camera's depth texture and the deferred paths' normals
// buffer into the depth-and-normals encoding: the view-space normal packed
// into two channels (stereographic projection) and the linear depth over the
// far plane split over the other two for 16 bits.
Shader "Hidden/Internal-CombineDepthNormals" {
SubShader {
Pass {
  ZTest Always Cull Off ZWrite Off Fog { Mode Off }
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "texcoord" TexCoord0
      Matrix 0 [_WorldToCamera]
      Vector 4 [_ZBufferParams]
      "!!GLSL
#ifdef VERTEX
varying vec2 xlv_UV;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_UV = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
varying vec2 xlv_UV;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _WorldToCamera;
uniform vec4 _ZBufferParams;
void main ()
{
  float depth = 1.0 / (_ZBufferParams.x * texture2D (_CameraDepthTexture, xlv_UV).r + _ZBufferParams.y);
  vec3 wn = texture2D (_CameraNormalsTexture, xlv_UV).xyz * 2.0 - 1.0;
  vec3 n = normalize ((_WorldToCamera * vec4 (wn, 0.0)).xyz * vec3 (1.0, 1.0, -1.0));
  vec2 enc = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
  vec2 d = fract (vec2 (1.0, 255.0) * clamp (depth, 0.0, 0.999));
  d.x -= d.y / 255.0;
  gl_FragData[0] = depth >= 0.999 ? vec4 (0.5, 0.5, 1.0, 1.0) : vec4 (enc, d);
}
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { SetTexture 0 [_CameraDepthTexture] 2D 0 SetTexture 1 [_CameraNormalsTexture] 2D 1 "!!GLSL" } }
}
}
}
