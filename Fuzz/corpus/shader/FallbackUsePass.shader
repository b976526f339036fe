/* A transparent shader that borrows its shadow pass from another shader,
   inside a category whose state every subshader inherits. */
Shader "Legacy Shaders/Transparent/Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
}

Category {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    ZWrite Off
    Blend SrcAlpha OneMinusSrcAlpha

    SubShader {
        LOD 200
        Pass {
            Tags { "LightMode"="Always" }
            Lighting Off
            SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
        }
        UsePass "Legacy Shaders/VertexLit/SHADOWCASTER"
    }

    SubShader {
        LOD 100
        Pass { Color [_Color] SetTexture [_MainTex] { Combine texture * primary } }
    }
}

Dependency "BaseMapShader" = "Legacy Shaders/Transparent/VertexLit"
CustomEditor "TransparentDiffuseInspector"
Fallback "Legacy Shaders/Transparent/VertexLit"
}
