Shader "Hidden/GIDebug/TextureUV" {
Properties {
  _MainTex ("Texture", 2D) = "white" {}
  _StaticUV1 ("Static lightmap UVs", Float) = 0
  _Decode_HDR ("HDR decode", Vector) = (-1, 1, 0, 0)
  _ConvertToLinearSpace ("Gamma to linear", Float) = 0
}
SubShader {
Pass {
  ZTest Always ZWrite Off Cull Off
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "texcoord" TexCoord0
      Vector 0 [_Decode_HDR]
      Float 1 [_ConvertToLinearSpace]
      Float 2 [_StaticUV1]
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
uniform sampler2D _MainTex;
uniform vec4 _Decode_HDR;
uniform float _ConvertToLinearSpace;
// Either UV set lays the texture over the whole quad: the switch only names
// which set the texture belongs to.
uniform float _StaticUV1;
void main ()
{
  vec4 c = texture2D (_MainTex, xlv_UV);
  // A positive range decodes RGBM: rgb * range * alpha^exponent.
  if (_Decode_HDR.x > 0.0)
    c.rgb = c.rgb * (_Decode_HDR.x * pow (c.a, _Decode_HDR.y));
  if (_ConvertToLinearSpace > 0.5)
    c.rgb = pow (max (c.rgb, vec3 (0.0)), vec3 (2.2));
  gl_FragData[0] = vec4 (c.rgb, 1.0);
}
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { SetTexture 0 [_MainTex] 2D 0 "!!GLSL" } }
}
}
}
