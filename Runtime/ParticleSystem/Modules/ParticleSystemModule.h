// The common base of the particle modules, the stored system-wide settings
// (ParticleSystemReadOnlyState: duration, looping, start delay, playback
// speed, seed …) and the run-time state of one system (ParticleSystemState:
// time, emission accumulators, transforms, bounds, the per-frame sub-emitter
// buffers). The simulation reads the settings and advances the state; only
// loading and the component's setters write the settings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemEmissionData.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemSubEmitterData.h"
#include "Runtime/Utilities/dynamic_array.h"

// Every module derives from it. A module's CheckConsistency clamps its
// settings and rebuilds its curves' polynomial forms; its Transfer starts
// with this one.
class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabled) : m_Enabled(enabled) {}
    virtual ~ParticleSystemModule() {}

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    // "enabled", then aligned to four bytes.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_Enabled, "enabled");
            transfer.Align();
        }
    }

protected:
    bool m_Enabled;
};

struct ParticleSystemReadOnlyState
{
    ParticleSystemReadOnlyState();

    // "lengthInSec" into [0.1, 100000], "startDelay" and "speed" at least 0;
    // a NaN takes the lower end, and an infinite speed (which no step can
    // follow) 0.
    void CheckConsistency();

    // The eight fields in order, the four bools without alignment of their
    // own (in a system's data the alignment after the initial module's
    // "enabled" pads the five together).
    static const char* GetTypeString() { return "ParticleSystemReadOnlyState"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    }

    float lengthInSec;   // one cycle, seconds
    float startDelay;    // seconds after play before the first emission
    float speed;         // the simulation advances by frame time × speed
    uint32_t randomSeed; // 0: a fresh seed from the global counter at every reset
    bool looping;
    bool prewarm; // a looping system starts as if one cycle had run
    bool playOnAwake;
    bool moveWithTransform; // particles live in the system's local space
};

// One emission recorded for the procedural simulation.
struct ParticleSystemEmitReplay
{
    float t;              // the system time after the emitting step
    float aliveTime;      // seconds simulated since
    float emissionOffset; // the emission state's carried fraction after it
    float emissionGap;    // particle spacing × the step length
    int particlesToEmit;
    size_t numContinuous;
};

// A wind zone as the external-forces module caches it for one step.
struct ParticleSystemWindZone;

struct ParticleSystemState
{
    ParticleSystemState();
    ~ParticleSystemState();
    ParticleSystemState(const ParticleSystemState&) = delete;
    ParticleSystemState& operator=(const ParticleSystemState&) = delete;

    // Frees the three sub-emitter data arrays (each record's own curve keys
    // first) and the command array, all temporary memory, and zeroes their
    // pointers and counts.
    void ClearSubEmitterCommandBuffer();
    // Advances the cycle time by dt: recorded commands age with it; a looping
    // system wraps at most once, a non-looping one stops at the duration.
    void Tick(const ParticleSystemReadOnlyState& readOnlyState, float dt);
    // The same for a step that may exceed the duration: a looping system
    // wraps by fmod and counts every completed cycle.
    void TickWrapping(const ParticleSystemReadOnlyState& readOnlyState, float dt);

    // The run-time state is never stored.
    template <class TransferFunction> void Transfer(TransferFunction&) {}

    float accumulatedDt; // simulated time still to step
    float delayT;        // start delay still to wait
    bool playing;
    bool needRestart; // the next play starts over from time 0
    bool stopEmitting;
    uint64_t rayBudget; // world-collision rays left this frame
    uint64_t nextParticleToTrace;
    bool isSubEmitter;
    bool recordSubEmits; // sub-emitter births are recorded as commands (the job-parallel update)
    bool supportsProcedural;
    bool invalidateProcedural;
    bool culled;
    double cullTime;
    int numLoops;
    Matrix4x4f localToWorld; // the system transform without scale
    Matrix4x4f worldToLocal;
    Vector3f emitterVelocity;
    Vector3f gravity; // the physics gravity of this frame, taken on the main thread
    Vector3f emitterScale;
    MinMaxAABB minMaxAABB;
    float maxSize;
    float t; // time within the current cycle

    // Per-frame buffers in the temporary allocator.
    ParticleSystemSubEmitterData* birthSubEmitters;
    int numBirthSubEmitters;
    ParticleSystemSubEmitterData* collisionSubEmitters;
    int numCollisionSubEmitters;
    ParticleSystemSubEmitterData* deathSubEmitters;
    int numDeathSubEmitters;
    ParticleSystemWindZone* windZones;
    int numWindZones;
    Plane* collisionPlanes;
    int numCollisionPlanes;
    SubEmitterEmitCommand* subEmitterCommands;
    int numSubEmitterCommands;
    int maxSubEmitterCommands;

    dynamic_array<ParticleSystemEmitReplay> emitReplay;
    ParticleSystemEmissionState emissionState;
};
