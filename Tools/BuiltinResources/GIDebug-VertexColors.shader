Shader "Hidden/GIDebug/VertexColors" {
SubShader {
Pass {
  ZTest Always ZWrite Off Cull Off
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "color" Color
      "!!GLSL
#ifdef VERTEX
varying vec4 xlv_Color;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_Color = gl_Color;
}
#endif
#ifdef FRAGMENT
varying vec4 xlv_Color;
void main () { gl_FragData[0] = xlv_Color; }
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
}
}
}
