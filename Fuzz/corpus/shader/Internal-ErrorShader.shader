// Drawn in place of a shader that failed to load: plain magenta.
Shader "Hidden/InternalErrorShader" {
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        Program "vp" {
            SubProgram "opengl " {
                Bind "vertex" Vertex
                "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main () { gl_FragData[0] = vec4 (1.0, 0.0, 1.0, 1.0); }
#endif
"
            }
        }
        Program "fp" { SubProgram "opengl " { "!!GLSL" } }
    }
}
SubShader {
    Pass { Lighting Off Color (1, 0, 1, 1) }
}
Fallback Off
}
