// A probe-lit test shader: the object's colour is its spherical-harmonics
// lighting (ambient and light probes) at the surface normal, nothing else.
Shader "Test/ProbeLit" {
SubShader {
  Tags { "RenderType"="Opaque" }
Pass {
  Name "FORWARD"
  Tags { "LightMode"="ForwardBase" }
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "normal" Normal
      Matrix 0 [_Object2World]
      Vector 4 [orvik_SHAr]
      Vector 5 [orvik_SHAg]
      Vector 6 [orvik_SHAb]
      Vector 7 [orvik_SHBr]
      Vector 8 [orvik_SHBg]
      Vector 9 [orvik_SHBb]
      Vector 10 [orvik_SHC]
      "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
uniform vec4 orvik_SHAr;
uniform vec4 orvik_SHAg;
uniform vec4 orvik_SHAb;
uniform vec4 orvik_SHBr;
uniform vec4 orvik_SHBg;
uniform vec4 orvik_SHBb;
uniform vec4 orvik_SHC;
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec4 n1 = vec4 (n, 1.0);
  vec3 x1 = vec3 (dot (orvik_SHAr, n1), dot (orvik_SHAg, n1), dot (orvik_SHAb, n1));
  vec4 b = n.xyzz * n.yzzx;
  vec3 x2 = vec3 (dot (orvik_SHBr, b), dot (orvik_SHBg, b), dot (orvik_SHBb, b));
  gl_FragData[0] = vec4 (max (x1 + x2 + orvik_SHC.rgb * (n.x * n.x - n.y * n.y), vec3 (0.0)), 1.0);
}
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
}
}
}
