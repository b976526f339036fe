// The terrain's tree billboards: each quad arrives with its four corners at
// the tree; the second texture coordinate spreads them along the imposter
// camera's right and up axes, the first picks the tree's area of the atlas
// (its sign the bottom or top edge). Pixels the atlas left clear are cut.
Shader "Hidden/TerrainEngine/BillboardTree" {
Properties { _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {} }
SubShader {
  Tags { "Queue"="AlphaTest" "IgnoreProjector"="True" "RenderType"="TreeBillboard" }
Pass {
  Cull Off
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "color" Color
      Bind "texcoord" TexCoord0
      Bind "texcoord1" TexCoord1
      Vector 0 [_TreeBillboardCameraRight]
      Vector 1 [_TreeBillboardCameraUp]
      Vector 2 [_TreeBillboardCameraPos]
      Vector 3 [_TreeBillboardDistances]
      "!!GLSL
#ifdef VERTEX
uniform vec4 _TreeBillboardCameraRight;
uniform vec4 _TreeBillboardCameraUp;
uniform vec4 _TreeBillboardCameraPos;
uniform vec4 _TreeBillboardDistances;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_COLOR;
void main ()
{
  vec4 p = gl_Vertex;
  vec2 d = p.xz - _TreeBillboardCameraPos.xz;
  float shown = dot(d, d) > _TreeBillboardDistances.x ? 0.0 : 1.0;
  p.xyz += (_TreeBillboardCameraRight.xyz * gl_MultiTexCoord1.x + _TreeBillboardCameraUp.xyz * gl_MultiTexCoord1.y) * shown;
  gl_Position = gl_ModelViewProjectionMatrix * p;
  xlv_TEXCOORD0 = vec2(gl_MultiTexCoord0.x, gl_MultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
  xlv_COLOR = gl_Color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_COLOR;
void main ()
{
  vec4 c = texture2D(_MainTex, xlv_TEXCOORD0);
  if (c.a < 0.5)
    discard;
  gl_FragData[0] = vec4(c.rgb * xlv_COLOR.rgb, 1.0);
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
