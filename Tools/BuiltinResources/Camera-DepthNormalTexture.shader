// The camera's depth-and-normals texture, drawn as a replacement by the
// objects' "RenderType": each pixel keeps its view-space normal packed into
// two channels (stereographic projection) and its linear depth (distance over
// the far plane) split over the other two for 16 bits.
Shader "Hidden/Camera-DepthNormalTexture" {
SubShader {
  Tags { "RenderType"="Opaque" }
Pass {
  Fog { Mode Off }
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "normal" Normal
      Vector 0 [_ProjectionParams]
      "!!GLSL
#ifdef VERTEX
varying vec4 xlv_NormalDepth;
uniform vec4 _ProjectionParams;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_NormalDepth.xyz = normalize (gl_NormalMatrix * gl_Normal);
  xlv_NormalDepth.w = -(gl_ModelViewMatrix * gl_Vertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
varying vec4 xlv_NormalDepth;
void main ()
{
  vec3 n = normalize (xlv_NormalDepth.xyz);
  vec2 enc = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
  vec2 depth = fract (vec2 (1.0, 255.0) * clamp (xlv_NormalDepth.w, 0.0, 0.999));
  depth.x -= depth.y / 255.0;
  gl_FragData[0] = vec4 (enc, depth);
}
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
}
}
SubShader {
  Tags { "RenderType"="TransparentCutout" }
Pass {
  Fog { Mode Off }
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "normal" Normal
      Vector 0 [_ProjectionParams]
      "!!GLSL
#ifdef VERTEX
varying vec4 xlv_NormalDepth;
uniform vec4 _ProjectionParams;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_NormalDepth.xyz = normalize (gl_NormalMatrix * gl_Normal);
  xlv_NormalDepth.w = -(gl_ModelViewMatrix * gl_Vertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
varying vec4 xlv_NormalDepth;
void main ()
{
  vec3 n = normalize (xlv_NormalDepth.xyz);
  vec2 enc = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
  vec2 depth = fract (vec2 (1.0, 255.0) * clamp (xlv_NormalDepth.w, 0.0, 0.999));
  depth.x -= depth.y / 255.0;
  gl_FragData[0] = vec4 (enc, depth);
}
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
}
}
}
