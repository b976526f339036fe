// Colour over lifetime and colour by speed: a gradient multiplied into the
// drawn colour.
#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"

class ParticleSystemParticles;

// One loop per mode, chosen once per call from the gradient's state.
enum MinMaxGradientEvalMode
{
    kGradientEvalOptimized = 0,
    kGradientEvalOptimizedMinMax = 1,
    kGradientEvalSlow = 2,
};

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() : ParticleSystemModule(false) {}

    // colors[i] of [fromIndex, toIndex) times the gradient at the particle's
    // normalized age.
    void Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const;

    static const char* GetTypeString() { return "ColorModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
    }

    MinMaxGradient gradient;
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}

    // range.x at most range.y - 0.001 (NaN: the lower end).
    void CheckConsistency();
    // colors[i] of [fromIndex, toIndex) times the gradient at the particle's
    // speed mapped from "range" to 0..1.
    void Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const;

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
            transfer.Transfer(range, "range");
    }

    MinMaxGradient gradient;
    Vector2f range; // speeds mapped to 0 and 1
};

MinMaxGradientEvalMode GetGradientEvalMode(const MinMaxGradient& gradient);

// A precomputed gradient at t (clamped into its keys; NaN reads the first);
// opaque white below two keys. The key is found without branches: the
// loops meet particle ages in no order.
inline ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& gradient, float t)
{
    const uint32_t count = gradient.keyCount < 16u ? gradient.keyCount : 16u;
    if (count < 2)
        return ColorRGBA32(255, 255, 255, 255);
    const float scaled = t > 1.0f ? 65535.0f : (t > 0.0f ? t : 0.0f) * 65535.0f;
    uint32_t t16 = static_cast<uint32_t>(scaled + 0.5f);
    const uint32_t first = gradient.times[0];
    const uint32_t last = gradient.times[count - 1];
    t16 = t16 < first ? first : (t16 > last ? last : t16);
    // The first key from 1 on whose time is at least t16 (the times rise).
    uint32_t k = 1;
    for (uint32_t j = 1; j + 1 < count; ++j)
        k += gradient.times[j] < t16 ? 1u : 0u;
    const uint32_t w = ((t16 - gradient.times[k - 1]) * gradient.reciprocals[k]) >> 16;
    return BlendColors(gradient.colors[k - 1], gradient.colors[k], w);
}
// The pair's min and max forms at t, blended by the random byte m.
ColorRGBA32 EvaluateRandomGradient(const OptimizedMinMaxGradient& gradients, float t, uint32_t m);
