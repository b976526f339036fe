/*
 * Keeps one seed counter as shared state and otherwise works on what the caller passes in. The two
 * matrix routines compare the space flags and choose between localToWorld and its inverse, with no
 * inversion when the flags agree. Particle removal reports the death to the sub-emitters and then
 * fills the freed slot, in that order.
 */
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"

#include <cmath>

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

namespace
{
const uint32_t kGlobalRandomSeedStart = 4919;
uint32_t s_GlobalRandomSeed = kGlobalRandomSeedStart;

Matrix4x4f InverseAffine(const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    // An affine matrix that cannot be inverted leaves what the kernel wrote.
    InvertMatrix4x4_General3D(m.GetPtr(), inverse.GetPtr());
    return inverse;
}
} // namespace

uint32_t GetGlobalRandomSeed()
{
    return ++s_GlobalRandomSeed;
}

void ResetGlobalRandomSeed()
{
    s_GlobalRandomSeed = kGlobalRandomSeedStart;
}

Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range)
{
    // For range (2, 6) the width is 4, the scale 0.25 and the offset -0.5, so a value of 4 maps to
    // 0.5. A zero width makes the scale infinite and is refused by the test below.
    const float width = range.y - range.x;
    const float scale = 1.0f / width;
    // A width too small for its reciprocal counts as none.
    if (!(width > 0.0f) || !std::isfinite(width) || !std::isfinite(scale))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(scale, -range.x * scale);
}

bool GetTransformationMatrix(Matrix4x4f& out, bool systemInWorldSpace, bool curveInWorldSpace, const Matrix4x4f& localToWorld)
{
    if (systemInWorldSpace == curveInWorldSpace)
    {
        out.SetIdentity();
        return false;
    }
    out = systemInWorldSpace ? localToWorld : InverseAffine(localToWorld);
    return true;
}

bool GetTransformationMatrices(Matrix4x4f& toSystem, Matrix4x4f& toCurve, bool systemInWorldSpace, bool curveInWorldSpace,
                               const Matrix4x4f& localToWorld)
{
    if (systemInWorldSpace == curveInWorldSpace)
    {
        toSystem.SetIdentity();
        toCurve.SetIdentity();
        return false;
    }
    const Matrix4x4f inverse = InverseAffine(localToWorld);
    toSystem = systemInWorldSpace ? localToWorld : inverse;
    toCurve = systemInWorldSpace ? inverse : localToWorld;
    return true;
}

void CalculatePositionAndVelocity(Vector3f& position, Vector3f& velocity, const ParticleSystemReadOnlyState& readOnlyState,
                                  const ParticleSystemState& state, const ParticleSystemParticles& particles, size_t index)
{
    position = particles.position[index];
    velocity = particles.velocity[index] + particles.animatedVelocity[index];
    if (readOnlyState.moveWithTransform)
    {
        position = state.localToWorld.MultiplyPoint3(position);
        // A velocity is a direction, so it takes the vector form and not the point form.
        velocity = state.localToWorld.MultiplyVector3(velocity);
    }
}

void KillParticle(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
                  size_t index, size_t& count)
{
    if (count == 0 || index >= count)
        return;
    // The event is given the dying particle by index, so it must be recorded before the slot is
    // overwritten.
    RecordEmitAtEvent(state.deathSubEmitters, state.numDeathSubEmitters, readOnlyState, state, particles, kParticleSystemSubTypeDeath,
                      index);
    // With count 5 and index 1, particle 4 moves into slot 1 and count becomes 4.
    particles.element_assign(index, count - 1);
    --count;
}
