/*
 * Scales an array of sizes in place by a curve, read either at a particle's normalized age or at
 * its speed. Both Update methods hand UpdateSizes a small functor that yields the curve time, and
 * it picks the evaluation mode once, outside the particle loop. Results are multiplied in, so the
 * caller must fill the sizes first, and the two modules can run one after the other: size 2 with
 * factors 0.5 and 1.5 ends at 1.5.
 */
#include "Runtime/ParticleSystem/Modules/SizeModule.h"

#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"

namespace
{
// The curve time of a particle: its normalized age, unclamped.
struct SizeAgeTime
{
    float operator()(const ParticleSystemParticles& particles, size_t i) const
    {
        return NormalizedAge(particles.lifetime[i], particles.startLifetime[i]);
    }
};

// The curve time by speed: the speed mapped by the range, in [0, 1].
struct SizeSpeedTime
{
    // Computed once per Update from the module's range, so the loop does not derive it again for
    // every particle.
    Vector2f scaleOffset;

    float operator()(const ParticleSystemParticles& particles, size_t i) const
    {
        return SpeedCurveTime(particles.velocity[i] + particles.animatedVelocity[i], scaleOffset);
    }
};

// The two modules use different offsets on the same particle seed, which keeps their random picks
// between two curves apart.
const uint32_t kSizeRandomOffset = static_cast<uint32_t>(-1926462415);
const uint32_t kSizeBySpeedRandomOffset = static_cast<uint32_t>(-209354897);

// Never below 0 (nor NaN): a negative curve value hides the particle.
inline float SizeFactor(float v)
{
    // NaN fails the comparison and so also becomes 0; -0.5 gives 0, 1.5 stays 1.5.
    return v > 0.0f ? v : 0.0f;
}

template <ParticleSystemCurveEvalMode kMode, class Time>
void SizeUpdateTpl(const MinMaxCurve& curve, const ParticleSystemParticles& particles, float* sizes, size_t fromIndex, size_t toIndex,
                   uint32_t randomOffset, const Time& time)
{
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const float t = time(particles, i);
        // Stays 0 in kCurveEvalOptimized, the mode that skips the random draw.
        float r = 0.0f;
        if constexpr (kMode == kCurveEvalOptimizedMinMax || kMode == kCurveEvalSlow)
            r = RandomFromSeed(particles.randomSeed[i], randomOffset);
        sizes[i] *= SizeFactor(EvaluateCurveInMode<kMode>(curve, t, r));
    }
}

template <class Time>
void UpdateSizes(const MinMaxCurve& curve, const ParticleSystemParticles& particles, float* sizes, size_t fromIndex, size_t toIndex,
                 uint32_t randomOffset, const Time& time)
{
    switch (GetCurveEvalMode(curve))
    {
    case kCurveEvalScalar:
    {
        // A constant needs neither age, speed nor seed, so the time functor is not called here.
        const float factor = SizeFactor(curve.scalar);
        for (size_t i = fromIndex; i < toIndex; ++i)
            sizes[i] *= factor;
        break;
    }
    case kCurveEvalOptimized:
        SizeUpdateTpl<kCurveEvalOptimized>(curve, particles, sizes, fromIndex, toIndex, randomOffset, time);
        break;
    case kCurveEvalOptimizedMinMax:
        SizeUpdateTpl<kCurveEvalOptimizedMinMax>(curve, particles, sizes, fromIndex, toIndex, randomOffset, time);
        break;
    default:
        SizeUpdateTpl<kCurveEvalSlow>(curve, particles, sizes, fromIndex, toIndex, randomOffset, time);
        break;
    }
}
} // namespace

void SizeModule::Update(const ParticleSystemParticles& particles, float* sizes, size_t fromIndex, size_t toIndex) const
{
    UpdateSizes(curve, particles, sizes, fromIndex, toIndex, kSizeRandomOffset, SizeAgeTime());
}

void SizeBySpeedModule::Update(const ParticleSystemParticles& particles, float* sizes, size_t fromIndex, size_t toIndex) const
{
    UpdateSizes(curve, particles, sizes, fromIndex, toIndex, kSizeBySpeedRandomOffset,
                SizeSpeedTime{CalculateInverseLerpOffsetScale(range)});
}
