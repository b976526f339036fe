// Lens flares: additive, tinted by the vertex colour.
Shader "Hidden/Internal-Flare" {
SubShader {
    Tags { "RenderType" = "Overlay" }
    ZWrite Off ZTest Always Cull Off Blend One One ColorMask RGB Fog { Mode Off }
    Pass {
        BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord0 }
        SetTexture [_FlareTexture] { combine previous * texture }
    }
}
}
