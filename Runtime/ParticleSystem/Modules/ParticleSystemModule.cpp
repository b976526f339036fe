/*
 * Holds the defaults and limits of the stored settings, the release of a system's temporary
 * buffers and its cycle clock. ParticleSystemState owns those buffers and gives them back in its
 * destructor, the sub-emitter ones also through ClearSubEmitterCommandBuffer. Tick and
 * TickWrapping advance the time within the cycle against lengthInSec, which CheckConsistency keeps
 * above zero.
 */
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ParticleSystem/ParticleSystemClamps.h"

namespace
{
// Must stay above zero: the cycle length is a divisor here and in the initial module.
const float kMinLengthInSec = 0.1f;
const float kMaxLengthInSec = 100000.0f;

// The block is raw temporary memory, so the destructors are run by hand before it is freed; count
// must match the records actually constructed. Both references are reset, which makes a second
// call do nothing.
void FreeSubEmitterData(ParticleSystemSubEmitterData*& data, int& count)
{
    if (data != nullptr)
    {
        for (int i = 0; i < count; ++i)
            data[i].~ParticleSystemSubEmitterData();
        ORVIK_FREE(kMemTempAlloc, data);
    }
    data = nullptr;
    count = 0;
}
} // namespace

ParticleSystemReadOnlyState::ParticleSystemReadOnlyState()
    : lengthInSec(5.0f), startDelay(0.0f), speed(1.0f), randomSeed(0), looping(true), prewarm(false), playOnAwake(true),
      moveWithTransform(true)
{
}

void ParticleSystemReadOnlyState::CheckConsistency()
{
    lengthInSec = ClampParticleSetting(lengthInSec, kMinLengthInSec, kMaxLengthInSec);
    startDelay = RaiseParticleSetting(startDelay, 0.0f);
    // Playback speed has no upper end, but an infinite one cannot be stepped.
    speed = std::isinf(speed) ? 0.0f : RaiseParticleSetting(speed, 0.0f);
}

ParticleSystemState::ParticleSystemState()
    : accumulatedDt(0.0f), delayT(0.0f), playing(false), needRestart(true), stopEmitting(false), rayBudget(0), nextParticleToTrace(0),
      isSubEmitter(false), recordSubEmits(false), supportsProcedural(true), invalidateProcedural(false), culled(false), cullTime(0.0),
      numLoops(0), localToWorld(Matrix4x4f::identity), worldToLocal(Matrix4x4f::identity), emitterVelocity(Vector3f::zero),
      gravity(Vector3f::zero), emitterScale(Vector3f::one), minMaxAABB(Vector3f::zero, Vector3f::zero), maxSize(0.0f), t(0.0f),
      birthSubEmitters(nullptr), numBirthSubEmitters(0), collisionSubEmitters(nullptr), numCollisionSubEmitters(0),
      deathSubEmitters(nullptr), numDeathSubEmitters(0), windZones(nullptr), numWindZones(0), collisionPlanes(nullptr),
      numCollisionPlanes(0), subEmitterCommands(nullptr), numSubEmitterCommands(0), maxSubEmitterCommands(0)
{
    ClearSubEmitterCommandBuffer();
}

ParticleSystemState::~ParticleSystemState()
{
    // A state destroyed within its frame still gives its buffers back.
    ClearSubEmitterCommandBuffer();
    // The call above does not cover these two arrays. They are freed without running destructors,
    // so their elements must not own anything.
    if (windZones != nullptr)
        ORVIK_FREE(kMemTempAlloc, windZones);
    if (collisionPlanes != nullptr)
        ORVIK_FREE(kMemTempAlloc, collisionPlanes);
}

void ParticleSystemState::ClearSubEmitterCommandBuffer()
{
    FreeSubEmitterData(birthSubEmitters, numBirthSubEmitters);
    FreeSubEmitterData(collisionSubEmitters, numCollisionSubEmitters);
    FreeSubEmitterData(deathSubEmitters, numDeathSubEmitters);
    if (subEmitterCommands != nullptr)
        ORVIK_FREE(kMemTempAlloc, subEmitterCommands);
    subEmitterCommands = nullptr;
    numSubEmitterCommands = 0;
    maxSubEmitterCommands = 0;
}

void ParticleSystemState::Tick(const ParticleSystemReadOnlyState& readOnlyState, float dt)
{
    t += dt;
    // Commands age by the full dt, whether or not the cycle time wraps below.
    for (int i = 0; i < numSubEmitterCommands; ++i)
        subEmitterCommands[i].timeAlive += dt;
    if (readOnlyState.looping)
    {
        if (t > readOnlyState.lengthInSec)
        {
            // With a duration of 5, t = 4.9 and dt = 0.2 wrap to 0.1. A dt of 12 from 0 would
            // leave 7, still past the end, so such steps belong to TickWrapping.
            t -= readOnlyState.lengthInSec;
            ++numLoops;
        }
    }
    else
        t = std::min(readOnlyState.lengthInSec, t);
}

void ParticleSystemState::TickWrapping(const ParticleSystemReadOnlyState& readOnlyState, float dt)
{
    t += dt;
    for (int i = 0; i < numSubEmitterCommands; ++i)
        subEmitterCommands[i].timeAlive += dt;
    if (readOnlyState.looping)
    {
        if (t > readOnlyState.lengthInSec)
        {
            // Counted before t is overwritten: with a duration of 5, t = 13 gives 2 cycles and
            // leaves 3.
            const double cycles = std::floor(static_cast<double>(t) / readOnlyState.lengthInSec);
            t = std::fmod(t, readOnlyState.lengthInSec);
            // Summed in double and capped at the largest int, since an overflowing int sum or
            // conversion is undefined.
            numLoops = static_cast<int>(std::min(static_cast<double>(numLoops) + cycles, 2147483647.0));
        }
    }
    else
        t = std::min(readOnlyState.lengthInSec, t);
}
