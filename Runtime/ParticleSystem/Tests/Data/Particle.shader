// The particle shader: "_MainTex" times the vertex colour, alpha blended.
// With ORVIK_PARTICLE_FRAME_BLEND the texel of the next sheet frame, whose
// uv and blend weight the particle vertex carries in its tangent channel
// (read here as the second texture coordinate), is blended in by that weight.
Shader "Orvik/Particle" {
Properties {
    _MainTex ("Particle texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        Cull Off Lighting Off ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "opengl " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                "!!GLSL
#ifdef VERTEX
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_COLOR;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_TEXCOORD0 = gl_MultiTexCoord0.xy;
  xlv_COLOR = gl_Color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_COLOR;
void main ()
{
  gl_FragData[0] = texture2D (_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "ORVIK_PARTICLE_FRAME_BLEND" }
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Bind "tangent" TexCoord1
                "!!GLSL
#ifdef VERTEX
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_TEXCOORD1;
varying vec4 xlv_COLOR;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_TEXCOORD0 = gl_MultiTexCoord0.xy;
  xlv_TEXCOORD1 = gl_MultiTexCoord1.xyz;
  xlv_COLOR = gl_Color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_TEXCOORD1;
varying vec4 xlv_COLOR;
void main ()
{
  vec4 frame = texture2D (_MainTex, xlv_TEXCOORD0);
  vec4 next = texture2D (_MainTex, xlv_TEXCOORD1.xy);
  gl_FragData[0] = mix (frame, next, xlv_TEXCOORD1.z) * xlv_COLOR;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "opengl " { SetTexture 0 [_MainTex] 2D 0 "!!GLSL" }
            SubProgram "opengl " { Keywords { "ORVIK_PARTICLE_FRAME_BLEND" } SetTexture 0 [_MainTex] 2D 0 "!!GLSL" }
        }
    }
}
Fallback Off
}
