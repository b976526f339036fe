// A mirror-like surface lit only by reflection probes: reads the two probe
// cubes the render loop binds along the reflected view ray (box-projected when
// the probe asks for it) and blends them by the first probe's weight, which
// the render loop passes in orvik_SpecCube0_BoxMin.w.
Shader "Orvik/Reflective" {
SubShader {
  Tags { "RenderType"="Opaque" }
  Pass {
    Program "vp" {
      SubProgram "opengl " {
        Bind "vertex" Vertex
        Bind "normal" Normal
        Matrix 0 [_Object2World]
        Vector 4 [_WorldSpaceCameraPos]
        Vector 5 [orvik_SpecCube0_BoxMax]
        Vector 6 [orvik_SpecCube0_BoxMin]
        Vector 7 [orvik_SpecCube0_ProbePosition]
        Vector 8 [orvik_SpecCube0_HDR]
        Vector 9 [orvik_SpecCube1_BoxMax]
        Vector 10 [orvik_SpecCube1_BoxMin]
        Vector 11 [orvik_SpecCube1_ProbePosition]
        Vector 12 [orvik_SpecCube1_HDR]
        "!!GLSL
#ifdef VERTEX
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform mat4 _Object2World;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_World = (_Object2World * gl_Vertex).xyz;
  xlv_Normal = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_Normal;
varying vec3 xlv_World;
uniform vec3 _WorldSpaceCameraPos;
uniform vec4 orvik_SpecCube0_BoxMax;
uniform vec4 orvik_SpecCube0_BoxMin;
uniform vec4 orvik_SpecCube0_ProbePosition;
uniform vec4 orvik_SpecCube0_HDR;
uniform vec4 orvik_SpecCube1_BoxMax;
uniform vec4 orvik_SpecCube1_BoxMin;
uniform vec4 orvik_SpecCube1_ProbePosition;
uniform vec4 orvik_SpecCube1_HDR;
uniform samplerCube orvik_SpecCube0;
uniform samplerCube orvik_SpecCube1;
vec3 BoxProject (vec3 dir, vec3 pos, vec4 probe, vec4 boxMin, vec4 boxMax)
{
  if (probe.w <= 0.0)
    return dir;
  vec3 far = mix (boxMin.xyz, boxMax.xyz, step (vec3 (0.0), dir));
  vec3 t = (far - pos) / dir;
  float d = min (min (t.x, t.y), t.z);
  return pos + dir * d - probe.xyz;
}
void main ()
{
  vec3 n = normalize (xlv_Normal);
  vec3 r = reflect (normalize (xlv_World - _WorldSpaceCameraPos), n);
  vec3 r0 = BoxProject (r, xlv_World, orvik_SpecCube0_ProbePosition, orvik_SpecCube0_BoxMin, orvik_SpecCube0_BoxMax);
  vec3 r1 = BoxProject (r, xlv_World, orvik_SpecCube1_ProbePosition, orvik_SpecCube1_BoxMin, orvik_SpecCube1_BoxMax);
  vec3 c0 = textureCube (orvik_SpecCube0, r0).rgb * orvik_SpecCube0_HDR.x;
  vec3 c1 = textureCube (orvik_SpecCube1, r1).rgb * orvik_SpecCube1_HDR.x;
  gl_FragData[0] = vec4 (mix (c1, c0, orvik_SpecCube0_BoxMin.w), 1.0);
}
#endif
"
      }
    }
    Program "fp" { SubProgram "opengl " { SetTexture 0 [orvik_SpecCube0] CUBE 0 SetTexture 1 [orvik_SpecCube1] CUBE 1 "!!GLSL" } }
  }
}
}
