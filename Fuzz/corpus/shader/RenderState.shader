// Every render-state command in each of its forms, at the three levels.
Shader "Test/RenderState" {
Properties {
    _SrcBlend ("Source blend", Float) = 1
    _ZTest ("Depth test", Float) = 4
}
Category {
    ZWrite Off
    Cull Front
    Tags { Queue = Transparent }
    SubShader {
        Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
        LOD 300
        Offset -1, [_Units]
        Pass {
            Name "first pass"
            Tags { "Queue" = "Transparent" "LightMode" = "ForwardBase" }
            ZWrite On
            ZTest Greater
            AlphaTest GEqual 0.5
            Cull Off
            Blend [_SrcBlend] OneMinusSrcAlpha
            BlendOp RevSub
            ColorMask RGB
            Color (1, 0.5, [_Green], 1)
            Lighting On
            SeparateSpecular Off
            ColorMaterial AmbientAndDiffuse
            AlphaToMask On
            GpuProgramID 42
            Material { Diffuse (1, 0, 0) Ambient (0, 1, 0, 1) Specular [_Spec] Emission (0, 0, 0, 0) Shininess 0.25 }
            Fog { Mode Linear Color (0.1, 0.2, 0.3, 1) Density 0.5 Range 1, [_FogEnd] }
            Stencil {
                Ref 2 ReadMask 15 WriteMask [_WriteMask] Comp Equal Pass Replace Fail Keep ZFail IncrSat
                CompFront Less PassFront IncrWrap FailFront DecrSat ZFailFront Invert
                CompBack [_BackComp] PassBack DecrWrap FailBack Zero ZFailBack [_BackZFail]
            }
            BindChannels { Bind "vertex", vertex Bind "normal", normal Bind "color", color Bind "texcoord1", texcoord1 Bind "tangent", ATTR14 }
        }
        Pass {
            ZTest On
            ZWrite [_ZWrite]
            AlphaTest On [_Cutoff]
            Cull [_Cull]
            Blend SrcAlpha OneMinusSrcAlpha, One Zero
            BlendOp Add, Max
            ColorMask [_Mask]
            AlphaToMask Off
            Fog { Mode Off }
        }
        Pass {
            ZTest [_ZTest]
            AlphaTest Off
            Blend Off
            BlendOp [_Op]
            ColorMask 0
            Fog { Mode Global Color [_FogTint] }
            Lighting Off
            ColorMaterial Emission
        }
        Pass {
            ZTest Off
            ColorMask Off
            Blend DstColor Zero, ConstantColor OneMinusConstantAlpha
            Fog { Mode Exp2 }
        }
    }
}
}
