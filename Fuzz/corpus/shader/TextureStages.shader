// The fixed-function texture stages: every combiner form, scales, one-minus
// sources, alpha sources, constant colours and the lightmap matrix.
Shader "Test/TextureStages" {
SubShader {
    Pass {
        SetTexture [_A]
        SetTexture [_B] { }
        SetTexture [_C] { combine texture }
        SetTexture [_D] { combine previous * primary double }
        SetTexture [_E] { combine texture + previous quad }
        SetTexture [_F] { combine one - texture - constant alpha }
        SetTexture [_G] { combine texture lerp (texture alpha) previous }
        SetTexture [_H] { combine texture * primary + previous double, texture }
        SetTexture [_I] { combine texture + - previous }
        SetTexture [_J] { combine previous dot3 texture }
        SetTexture [_K] { combine previous dot3rgba one - primary alpha }
        SetTexture [_L] { combine texture * constant + - previous }
        SetTexture [_M] { combine texture * constant - previous quad }
        SetTexture [_N] { constantcolor (1, 0.5, 0.25, 0) combine constant }
        SetTexture [_O] { constantColor [_Tint] matrix [orvik_LightmapMatrix] combine texture * previous }
        SetTexture [_P] { matrix [_Other] }
    }
}
}
