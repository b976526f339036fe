// Light halos: additive quads faded by the halo texture.
Shader "Hidden/Internal-Halo" {
SubShader {
    Tags { "RenderType" = "Overlay" }
    ZWrite Off Cull Off Blend OneMinusDstColor One AlphaTest Greater 0 ColorMask RGB
    Fog { Color (0, 0, 0, 0) }
    Pass {
        BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord0 }
        SetTexture [_HaloFalloff] { combine primary * texture alpha }
    }
}
}
