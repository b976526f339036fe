Shader "Unlit/Color" {
Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) }
SubShader {
  Tags { "RenderType"="Opaque" }
Pass {
  ZTest Always ZWrite Off Cull Off
  Blend SrcAlpha OneMinusSrcAlpha
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Vector 0 [_Color]
      "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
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
