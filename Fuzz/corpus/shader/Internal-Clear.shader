// Clears by drawing: pass n clears colour when bit 0 of n is set, depth
// when bit 1 is set and stencil when bit 2 is set.
Shader "Hidden/InternalClear" {
SubShader {
    ZTest Always Cull Off Lighting Off Fog { Mode Off }
    BindChannels { Bind "vertex", vertex Bind "color", color }
    Pass { ColorMask 0 ZWrite Off }
    Pass { ColorMask RGBA ZWrite Off }
    Pass { ColorMask 0 ZWrite On }
    Pass { ColorMask RGBA ZWrite On }
    Pass { ColorMask 0 ZWrite Off Stencil { Ref [_Stencil] Comp Always Pass Replace } }
    Pass { ColorMask RGBA ZWrite Off Stencil { Ref [_Stencil] Comp Always Pass Replace } }
    Pass { ColorMask 0 ZWrite On Stencil { Ref [_Stencil] Comp Always Pass Replace } }
    Pass { ColorMask RGBA ZWrite On Stencil { Ref [_Stencil] Comp Always Pass Replace } }
}
Fallback Off
}
