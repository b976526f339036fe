// Every kind of property, attributes and flags, and the texture option block.
shader "Test/Properties" {
properties {
    _Tint ("Tint", Color) = (0.5, 0.25, 1)
    _Dir ("Direction", Vector) = (0, 1, 0, 0)
    _Packed ("Packed", Float) = (1, 2, 3, 4)
    _Count ("Count", Int) = 3
    _Scale ("Scale", Float) = -.5
    [HideInInspector] [Toggle] [hdr] _Glow ("Glow", Range(0, 2)) = 1
    [NoScaleOffset] [Normal] _BumpMap ("Normal map", 2D) = "bump" {}
    [perrendererdata] _Volume ("Volume", 3D) = "" {}
    _Cube ("Reflection", Cube) = "" { TexGen CubeReflect }
    _Rect ("Rectangle", Rect) = "gray" { Matrix [_RectMatrix] LightmapMode }
    _Either ("Either", Any) = "white" { 2D }
    _Last ("Last", Color) = (1, 1, 1, 1)
}
subshader { pass { } }
}
