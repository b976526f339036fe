/*
 * Tints the drawn colours of a range of particles by a gradient, read at a particle's age or at
 * its speed. Both Update methods go through UpdateColors, which precomputes the gradient, asks
 * GetGradientEvalMode for the mode and runs the matching ColorUpdateTpl loop. The colours are
 * multiplied in place, so the array must hold valid colours beforehand, and the two modules' tints
 * stack when they are given the same array.
 */
#include "Runtime/ParticleSystem/Modules/ColorModule.h"

#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"

namespace
{
// The gradient time of a particle: its normalized age, unclamped.
struct ColorAgeTime
{
    float operator()(const ParticleSystemParticles& particles, size_t i) const
    {
        return NormalizedAge(particles.lifetime[i], particles.startLifetime[i]);
    }
};

// The gradient time by speed: the speed mapped by the range, in [0, 1].
struct ColorSpeedTime
{
    // Worked out once per Update from the range, not per particle. With a range of 2 to 6, a speed
    // of 4 reads the gradient at 0.5.
    Vector2f scaleOffset;

    float operator()(const ParticleSystemParticles& particles, size_t i) const
    {
        return SpeedCurveTime(particles.velocity[i] + particles.animatedVelocity[i], scaleOffset);
    }
};

// Passed with a particle's own seed to draw its blend byte. The two differ so that the pick by age
// is not tied to the pick by speed; changing one alters the look of effects with random gradients.
const uint32_t kColorRandomOffset = 0x591BC05Cu;
const uint32_t kColorBySpeedRandomOffset = 0x40EB95E4u;

// Each channel of a times (c + 1) / 256: white keeps a, black clears it.
inline ColorRGBA32 MultiplyColors(ColorRGBA32 a, ColorRGBA32 c)
{
    // The shift rounds down: 200 times 128 gives 200 * 129 = 25800, and >> 8 leaves 100. The
    // largest case, 255 * 256 >> 8, is 255 and still fits the byte.
    return ColorRGBA32(static_cast<uint8_t>((a.r * (c.r + 1u)) >> 8), static_cast<uint8_t>((a.g * (c.g + 1u)) >> 8),
                       static_cast<uint8_t>((a.b * (c.b + 1u)) >> 8), static_cast<uint8_t>((a.a * (c.a + 1u)) >> 8));
}

template <MinMaxGradientEvalMode kMode, class Time>
void ColorUpdateTpl(const MinMaxGradient& gradient, const OptimizedMinMaxGradient& optimized, const ParticleSystemParticles& particles,
                    ColorRGBA32* colors, size_t fromIndex, size_t toIndex, uint32_t randomOffset, const Time& time)
{
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const float t = time(particles, i);
        ColorRGBA32 c;
        // A single gradient is read from the max half alone. The mode is a template argument, so
        // the choice costs nothing per particle.
        if constexpr (kMode == kGradientEvalOptimized)
            c = EvaluateOptimizedGradient(optimized.max, t);
        else if constexpr (kMode == kGradientEvalOptimizedMinMax)
            c = EvaluateRandomGradient(optimized, t, RandomByteFromSeed(particles.randomSeed[i], randomOffset));
        else
            c = Evaluate(gradient, t, RandomByteFromSeed(particles.randomSeed[i], randomOffset));
        colors[i] = MultiplyColors(colors[i], c);
    }
}

template <class Time>
void UpdateColors(const MinMaxGradient& gradient, const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex,
                  size_t toIndex, uint32_t randomOffset, const Time& time)
{
    OptimizedMinMaxGradient optimized;
    gradient.InitializeOptimized(optimized);
    switch (GetGradientEvalMode(gradient))
    {
    case kGradientEvalOptimized:
        ColorUpdateTpl<kGradientEvalOptimized>(gradient, optimized, particles, colors, fromIndex, toIndex, randomOffset, time);
        break;
    case kGradientEvalOptimizedMinMax:
        ColorUpdateTpl<kGradientEvalOptimizedMinMax>(gradient, optimized, particles, colors, fromIndex, toIndex, randomOffset, time);
        break;
    default:
        ColorUpdateTpl<kGradientEvalSlow>(gradient, optimized, particles, colors, fromIndex, toIndex, randomOffset, time);
        break;
    }
}
} // namespace

MinMaxGradientEvalMode GetGradientEvalMode(const MinMaxGradient& gradient)
{
    if (gradient.minMaxState == kGradientRandomGradients)
        return kGradientEvalOptimizedMinMax;
    if (gradient.minMaxState == kGradientGradient)
        return kGradientEvalOptimized;
    // Any other state is evaluated from the gradient itself, without the precomputed form.
    return kGradientEvalSlow;
}

ColorRGBA32 EvaluateRandomGradient(const OptimizedMinMaxGradient& gradients, float t, uint32_t m)
{
    return BlendColors(EvaluateOptimizedGradient(gradients.min, t), EvaluateOptimizedGradient(gradients.max, t), m);
}

void ColorModule::Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const
{
    UpdateColors(gradient, particles, colors, fromIndex, toIndex, kColorRandomOffset, ColorAgeTime());
}

void ColorBySpeedModule::Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const
{
    UpdateColors(gradient, particles, colors, fromIndex, toIndex, kColorBySpeedRandomOffset,
                 ColorSpeedTime{CalculateInverseLerpOffsetScale(range)});
}
