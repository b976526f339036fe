// A vertex-lit shader in two passes: the first lights the surface with the
// fixed-function material, the second adds the emission texture on top.
Shader "Legacy Shaders/VertexLit" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _SpecColor ("Spec Color", Color) = (1,1,1,1)
    _Emission ("Emissive Color", Color) = (0,0,0,0)
    [PowerSlider(5.0)] _Shininess ("Shininess", Range (0.01, 1)) = 0.7
    _MainTex ("Base (RGB)", 2D) = "white" { }
    _Illum ("Illumin (A)", 2D) = "black" { TexGen ObjectLinear }
}

SubShader {
    Tags { "RenderType"="Opaque" "Queue"="Geometry" }
    LOD 100

    // State written here reaches both passes.
    ZWrite On
    Cull Back

    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material {
            Diffuse [_Color]
            Ambient [_Color]
            Shininess [_Shininess]
            Specular [_SpecColor]
            Emission [_Emission]
        }
        Lighting On
        SeparateSpecular On
        SetTexture [_MainTex] {
            Combine texture * primary DOUBLE, texture * primary
        }
    }

    Pass {
        Name "ILLUM"
        Tags { "LightMode" = "Vertex" }
        Blend One One
        ZWrite Off
        Fog { Color (0,0,0,0) }
        SetTexture [_Illum] {
            ConstantColor [_Emission]
            Combine constant * texture alpha
        }
        SetTexture [_MainTex] {
            Combine previous * texture
        }
    }
}

Fallback "Legacy Shaders/Diffuse", 1
}
