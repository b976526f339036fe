// Program blocks of every type and every sub-program item; sub-programs for
// other devices are parsed and dropped, unnamed ones always kept.
Shader "Test/Programs" {
SubShader {
    // A program outside a pass is dropped when the next pass starts.
    Program "vp" { SubProgram { "dropped" } }
    Pass {
        Program "vp" {
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" "SHADOWS_OFF" "LIGHTMAP_OFF" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "color" Color
                Bind "texcoord1" TexCoord1
                Bind "tangent" ATTR14
                Float 0 [_Cutoff]
                Vector 1 [_Tint]
                Vector 2 [_Pair] 2
                ScalarInt 3 [_Count]
                VectorInt 4 [_Counts] 3
                ScalarBool 5 [_Flag]
                VectorBool 6 [_Flags] 2
                ScalarHalf 7 [_HalfValue]
                VectorHalf 8 [_HalfVector] 4
                ScalarShort 9 [_ShortValue]
                VectorShort 10 [_ShortVector] 2
                Matrix 12 [_Object2World]
                Matrix 16 [_Rows3] 3
                MatrixHalf 20 [_HalfMatrix]
                MatrixHalf 24 [_HalfMatrix2] 2
                ConstBuffer "$Globals" 128
                Vector 0 [_InBuffer]
                Matrix 16 [_BufferMatrix]
                ConstBuffer "OrvikPerCamera" 64
                Float 4 [_Time]
                BindCB "$Globals" 0
                BindCB "OrvikPerCamera" 1
                SetBuffer 2 [_Particles]
                SetTexture 0 [_MainTex] 2D 3
                SetTexture 1 [_Volume] 3D
                SetTexture [_Cube] CUBE
                "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_Vertex; }
#endif
"
            }
            SubProgram "d3d11 " {
                Keywords { "IGNORED_KEYWORD" }
                Vector 0 [_Ignored]
                "vs_4_0"
            }
            SubProgram {
                "!!GLSL second"
            }
        }
        Program "fp" { SubProgram "opengl d3d9 " { "!!GLSL fragment" } }
        Program "gp" { }
        Program "hp" { SubProgram "gles " { "hull" } }
        Program "dp" { SubProgram "opengl" { "!!GLSL domain" } }
    }
}
}
