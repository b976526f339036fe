Shader "Hidden/GIDebug/UV1sAsPositions" {
Properties {
  _Color ("Color", Color) = (1, 1, 1, 1)
  _StaticUV1 ("Static lightmap UVs", Float) = 0
}
SubShader {
Pass {
  ZTest Always ZWrite Off Cull Off
  Blend SrcAlpha OneMinusSrcAlpha
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "texcoord1" TexCoord1
      Bind "texcoord2" TexCoord2
      Vector 0 [_Color]
      Float 1 [_StaticUV1]
      Vector 2 [orvik_LightmapST]
      Vector 3 [orvik_DynamicLightmapST]
      "!!GLSL
#ifdef VERTEX
uniform float _StaticUV1;
uniform vec4 orvik_LightmapST;
uniform vec4 orvik_DynamicLightmapST;
// Each vertex lands at its lightmap UV, so the mesh's UV layout lies over the
// texture drawn in the same viewport.
void main ()
{
  vec2 uv = _StaticUV1 > 0.5 ? gl_MultiTexCoord1.xy * orvik_LightmapST.xy + orvik_LightmapST.zw
                             : gl_MultiTexCoord2.xy * orvik_DynamicLightmapST.xy + orvik_DynamicLightmapST.zw;
  gl_Position = gl_ProjectionMatrix * vec4 (uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main () { gl_FragData[0] = _Color; }
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
}
}
}
