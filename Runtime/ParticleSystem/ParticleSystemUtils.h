// Small routines the particle system shares: the global seed counter, the
// transform between a system's simulation space and a module's curve space,
// a particle's world position and velocity, and the removal of a particle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

// The counter behind fresh seeds of systems whose seed is 0: each call adds 1
// and answers the new value (4920 first). Main thread only.
uint32_t GetGlobalRandomSeed();
// Back to 4919.
void ResetGlobalRandomSeed();

// (scale, offset) so that value × scale + offset maps range.x..range.y to
// 0..1; (0, 0), every value to 0, for a width y - x that is not a finite
// value above 0 with a finite reciprocal (bounds so large or so odd that the
// consistency rule could not move them apart).
Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range);

// (start lifetime - remaining lifetime) / start lifetime, 0 for a particle
// without a start lifetime above 0 (which would give 0 / 0).
inline float NormalizedAge(float lifetime, float startLifetime)
{
    return startLifetime > 0.0f ? (startLifetime - lifetime) / startLifetime : 0.0f;
}

// The curve time of the by-speed modules: the speed mapped by a
// CalculateInverseLerpOffsetScale pair, in [0, 1] (NaN 0).
inline float SpeedCurveTime(const Vector3f& velocity, const Vector2f& scaleOffset)
{
    const float t = Magnitude(velocity) * scaleOffset.x + scaleOffset.y;
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

// The matrix from a module's curve space into the system's simulation space:
// localToWorld for a world-space system with local curves, its inverse the
// other way round; true. Identity and false when the spaces agree.
bool GetTransformationMatrix(Matrix4x4f& out, bool systemInWorldSpace, bool curveInWorldSpace, const Matrix4x4f& localToWorld);
// Both directions: (toSystem, toCurve); identity and false when they agree.
bool GetTransformationMatrices(Matrix4x4f& toSystem, Matrix4x4f& toCurve, bool systemInWorldSpace, bool curveInWorldSpace,
                               const Matrix4x4f& localToWorld);

// Particle index's world position and world velocity (velocity plus
// animated velocity), through the state's localToWorld for a local system.
void CalculatePositionAndVelocity(Vector3f& position, Vector3f& velocity, const ParticleSystemReadOnlyState& readOnlyState,
                                  const ParticleSystemState& state, const ParticleSystemParticles& particles, size_t index);

// Removes particle index of a running count: the last particle moves into
// its slot and count drops by one. The caller examines the slot again and
// resizes the buffer to count at the end.
void KillParticle(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
                  size_t index, size_t& count);
