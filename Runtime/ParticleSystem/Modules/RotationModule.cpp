/*
 * Computes how fast, or how far, particles turn, from a curve over age or over speed. The two
 * Update methods share AddRotationalSpeeds, which picks a loop for the curve's evaluation mode and
 * gets the curve time from a small functor. They add to the rotational-speed channel, so the
 * contributions of both modules sum up. UpdateProcedural instead integrates the curve and adds a
 * finished angle to the rotation channel in one step.
 */
#include "Runtime/ParticleSystem/Modules/RotationModule.h"

#include <algorithm>

#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"

namespace
{
// Added to each particle's own seed, so the two modules draw independent blend factors. Update and
// UpdateProcedural share the first offset, which gives a particle the same blend between the two
// curves in both.
const uint32_t kRotationRandomOffset = 1793934638u;
const uint32_t kRotationBySpeedRandomOffset = static_cast<uint32_t>(-557535583);

// The curve time of a particle: its normalized age, unclamped.
struct RotationAgeTime
{
    float operator()(const ParticleSystemParticles& particles, size_t i) const
    {
        return NormalizedAge(particles.lifetime[i], particles.startLifetime[i]);
    }
};

// The curve time by speed: the speed mapped by the range, in [0, 1].
struct RotationSpeedTime
{
    Vector2f scaleOffset;

    float operator()(const ParticleSystemParticles& particles, size_t i) const
    {
        return SpeedCurveTime(particles.velocity[i] + particles.animatedVelocity[i], scaleOffset);
    }
};

// The mode is a template argument so that the choice is made once, outside the loop. A random
// number is computed just for the modes that blend two curves.
template <ParticleSystemCurveEvalMode kMode, class Time>
void UpdateTpl(const MinMaxCurve& curve, ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, uint32_t randomOffset,
               const Time& time)
{
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const float t = time(particles, i);
        float r = 0.0f;
        if constexpr (kMode == kCurveEvalOptimizedMinMax || kMode == kCurveEvalSlow)
            r = RandomFromSeed(particles.randomSeed[i], randomOffset);
        // Negative speeds turn the other way: no lower limit.
        particles.rotationalSpeed[i] += EvaluateCurveInMode<kMode>(curve, t, r);
    }
}

template <class Time>
void AddRotationalSpeeds(const MinMaxCurve& curve, ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex,
                         uint32_t randomOffset, const Time& time)
{
    if (!particles.usesRotationalSpeed)
        return;
    // The end is cut to the particle count; a start beyond it makes the loops run zero times.
    toIndex = std::min(toIndex, particles.array_size());
    switch (GetCurveEvalMode(curve))
    {
    // A constant needs neither curve time nor random number.
    case kCurveEvalScalar:
        for (size_t i = fromIndex; i < toIndex; ++i)
            particles.rotationalSpeed[i] += curve.scalar;
        break;
    case kCurveEvalOptimized:
        UpdateTpl<kCurveEvalOptimized>(curve, particles, fromIndex, toIndex, randomOffset, time);
        break;
    case kCurveEvalOptimizedMinMax:
        UpdateTpl<kCurveEvalOptimizedMinMax>(curve, particles, fromIndex, toIndex, randomOffset, time);
        break;
    default:
        UpdateTpl<kCurveEvalSlow>(curve, particles, fromIndex, toIndex, randomOffset, time);
        break;
    }
}

// The loops of the closed form, for the optimized and the general pair.
template <class Curves> void UpdateProceduralTpl(const Curves& curves, ParticleSystemParticles& particles)
{
    const size_t count = particles.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const float lifetime = particles.startLifetime[i];
        const float t = NormalizedAge(particles.lifetime[i], lifetime);
        const float r = RandomFromSeed(particles.randomSeed[i], kRotationRandomOffset);
        // The integral runs over normalized age, and the factor lifetime turns it into seconds. At
        // a constant 2 radians per second, a lifetime of 4 and t = 0.5, the integral is 1 and the
        // particle has turned 4 radians, which is 2 seconds' worth.
        particles.rotation[i] += lifetime * ((1.0f - r) * curves.min.EvaluateIntegrated(t) + r * curves.max.EvaluateIntegrated(t));
    }
}
} // namespace

void RotationModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles& particles,
                            size_t fromIndex, size_t toIndex) const
{
    AddRotationalSpeeds(curve, particles, fromIndex, toIndex, kRotationRandomOffset, RotationAgeTime());
}

void RotationModule::UpdateProcedural(const ParticleSystemState&, ParticleSystemParticles& particles) const
{
    if (curve.isOptimizedCurve)
    {
        // Integrate rewrites the polynomials in place, so it works on a copy; Update still needs
        // the unintegrated ones.
        MinMaxOptimizedPolyCurves curves = curve.polyCurves;
        curves.Integrate();
        UpdateProceduralTpl(curves, particles);
        return;
    }
    MinMaxPolyCurves curves;
    // Curves that do not fit the optimized form are built into general polynomials, local to this
    // call.
    BuildCurves(curves, curve.editorCurves, curve.scalar, curve.minMaxState);
    curves.Integrate();
    UpdateProceduralTpl(curves, particles);
}

void RotationBySpeedModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles& particles,
                                   size_t fromIndex, size_t toIndex) const
{
    // The mapping is computed once per call: with a range of 2 to 6, a speed of 3 gives time 0.25.
    // CheckConsistency keeps the ends apart so that the division behind it has a nonzero width.
    AddRotationalSpeeds(curve, particles, fromIndex, toIndex, kRotationBySpeedRandomOffset,
                        RotationSpeedTime{CalculateInverseLerpOffsetScale(range)});
}
