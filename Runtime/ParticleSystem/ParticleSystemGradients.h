// The animatable colours of the particle modules: a MinMaxGradient is a
// colour, a gradient, a random colour between two colours or a random colour
// between two gradients; the random part is a byte from the particle's seed.
#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

enum MinMaxGradientState
{
    kGradientColor = 0,
    kGradientGradient = 1,
    kGradientRandomColors = 2,
    kGradientRandomGradients = 3,
};

// The precomputed gradients of the colour modules' bulk loops.
struct OptimizedMinMaxGradient
{
    OptimizedGradient max;
    OptimizedGradient min;
};

class MinMaxGradient
{
public:
    // White gradients and colours, state kGradientColor.
    MinMaxGradient();

    // The max gradient always; the min gradient in kGradientRandomGradients.
    void InitializeOptimized(OptimizedMinMaxGradient& out) const;

    // Stored as "maxGradient", "minGradient", "minColor", "maxColor",
    // "minMaxState", then aligned.
    static const char* GetTypeString() { return "MinMaxGradient"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState;
};

// a moved towards b by m / 256 per channel (m = 255 almost reaches b), two
// channels at a time on the packed colours in wrapping 32-bit arithmetic.
inline ColorRGBA32 BlendColors(ColorRGBA32 a, ColorRGBA32 b, uint32_t m)
{
    const uint32_t ua = a.AsUInt32();
    const uint32_t ub = b.AsUInt32();
    const uint32_t lo = ua & 0x00FF00FFu;
    const uint32_t hi = ua & 0xFF00FF00u;
    const uint32_t high = (hi + (((ub >> 8) & 0x00FF00FFu) - (hi >> 8)) * m) & 0xFF00FF00u;
    const uint32_t low = (lo + ((((ub & 0x00FF00FFu) - lo) * m) >> 8)) & 0x00FF00FFu;
    return ColorRGBA32(high | low);
}

// The colour at time t for the random byte m (0 … 255). A state that is none
// of the four gives maxColor, as kGradientColor does.
inline ColorRGBA32 Evaluate(const MinMaxGradient& gradient, float t, uint32_t m)
{
    switch (gradient.minMaxState)
    {
    case kGradientGradient:
        return gradient.maxGradient.Evaluate(t);
    case kGradientRandomColors:
        return BlendColors(gradient.minColor, gradient.maxColor, m);
    case kGradientRandomGradients:
        return BlendColors(gradient.minGradient.Evaluate(t), gradient.maxGradient.Evaluate(t), m);
    default:
        return gradient.maxColor;
    }
}

template <class TransferFunction> void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
    }
}
