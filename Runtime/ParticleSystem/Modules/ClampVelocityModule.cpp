/*
 * Limits the speed of a range of particles, by one magnitude or by axis. Update chooses the path
 * from separateAxis; for a single magnitude it picks the MagnitudeTpl instance for the curve's
 * mode once per call, not once per particle. Both paths limit the sum of velocity and
 * animatedVelocity and store the result less animatedVelocity, so a particle that is within its
 * limit keeps its velocity apart from rounding.
 */
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"

#include <cmath>

#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"

namespace
{
const uint32_t kClampVelocityRandomOffset = 322376503u;
// At or below this speed the direction counts as zero, which avoids dividing by a speed of zero or
// close to it.
const float kMinDirectionSpeed = 0.00001f;

// a moved the dampen share of the way down to m when it exceeds m.
inline float SoftLimit(float a, float m, float dampen)
{
    // With a = 10, m = 4 and dampen = 0.25 the result is 7.5 + 1 = 8.5. A dampen of 1 gives m
    // itself, and 0 leaves a as it is.
    return m < a ? (1.0f - dampen) * a + dampen * m : a;
}

// Limits the size of c and puts its sign back: with m = 4 and dampen = 0.25, -10 becomes -8.5.
inline float SoftLimitSigned(float c, float m, float dampen)
{
    const float a = SoftLimit(std::fabs(c), m, dampen);
    return c < 0.0f ? -a : a;
}

// The mode is a template argument, so the age and the random number are worked out only in the
// modes whose evaluation needs them; elsewhere t and r stay 0.
template <ParticleSystemCurveEvalMode kMode>
void MagnitudeTpl(const MinMaxCurve& magnitude, float dampen, ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex)
{
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
        const float s = Magnitude(v);
        float t = 0.0f;
        float r = 0.0f;
        if constexpr (kMode != kCurveEvalScalar)
            t = NormalizedAge(particles.lifetime[i], particles.startLifetime[i]);
        if constexpr (kMode == kCurveEvalOptimizedMinMax || kMode == kCurveEvalSlow)
            r = RandomFromSeed(particles.randomSeed[i], kClampVelocityRandomOffset);
        const float m = EvaluateCurveInMode<kMode>(magnitude, t, r);
        const float speed = SoftLimit(s, m, dampen);
        const Vector3f direction = s > kMinDirectionSpeed ? v / s : Vector3f::zero;
        particles.velocity[i] = direction * speed - particles.animatedVelocity[i];
    }
}
} // namespace

void ClampVelocityModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                                 ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const
{
    if (!separateAxis)
    {
        switch (GetCurveEvalMode(magnitude))
        {
        case kCurveEvalScalar:
            MagnitudeTpl<kCurveEvalScalar>(magnitude, dampen, particles, fromIndex, toIndex);
            break;
        case kCurveEvalOptimized:
            MagnitudeTpl<kCurveEvalOptimized>(magnitude, dampen, particles, fromIndex, toIndex);
            break;
        case kCurveEvalOptimizedMinMax:
            MagnitudeTpl<kCurveEvalOptimizedMinMax>(magnitude, dampen, particles, fromIndex, toIndex);
            break;
        default:
            MagnitudeTpl<kCurveEvalSlow>(magnitude, dampen, particles, fromIndex, toIndex);
            break;
        }
        return;
    }
    // Limits along the axes of their own space: the total velocity goes
    // there, is limited, comes back, and the animated velocity is taken off
    // last.
    Matrix4x4f toSystem;
    Matrix4x4f toLimits;
    const bool transform =
        GetTransformationMatrices(toSystem, toLimits, !readOnlyState.moveWithTransform, inWorldSpace, state.localToWorld);
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
        if (transform)
            v = toLimits.MultiplyVector3(v);
        // This path does not split by curve mode: age and three random numbers, one for each axis,
        // are computed for every particle.
        const float t = NormalizedAge(particles.lifetime[i], particles.startLifetime[i]);
        const Vector3f r = Random3FromSeed(particles.randomSeed[i], kClampVelocityRandomOffset);
        Vector3f limited(SoftLimitSigned(v.x, Evaluate(x, t, r.x), dampen), SoftLimitSigned(v.y, Evaluate(y, t, r.y), dampen),
                         SoftLimitSigned(v.z, Evaluate(z, t, r.z), dampen));
        if (transform)
            limited = toSystem.MultiplyVector3(limited);
        particles.velocity[i] = limited - particles.animatedVelocity[i];
    }
}
