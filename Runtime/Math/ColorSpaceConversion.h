// Gamma (sRGB) and linear colour components. Above 1 both directions use a pure
// 2.2 power so that high-dynamic-range values stay monotonic.
#pragma once

#include "Runtime/Math/Color.h"

float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

inline ColorRGBAf GammaToLinearSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

inline ColorRGBAf LinearToGammaSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
}
