// The sub module: up to two child systems each for the births, collisions
// and deaths of this system's particles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemSubEmitterData.h"

class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class SubModule : public ParticleSystemModule
{
public:
    enum
    {
        kNumSubEmitters = 6,
    };

    SubModule() : ParticleSystemModule(false) {}

    // The references that resolve to particle systems, in field order
    // (birth, birth 1, collision, collision 1, death, death 1), absent ones
    // skipped; the rest of out is null. Their number.
    int GetSubEmitterPtrs(ParticleSystem* out[kNumSubEmitters]) const;
    // The references of one type that resolve, first then second, absent
    // ones skipped; the rest of out is null. Their number.
    int GetSubEmitterPtrsBirth(ParticleSystem* out[2]) const { return GetSubEmitterPtrsOfType(kParticleSystemSubTypeBirth, out); }
    int GetSubEmitterPtrsCollision(ParticleSystem* out[2]) const { return GetSubEmitterPtrsOfType(kParticleSystemSubTypeCollision, out); }
    int GetSubEmitterPtrsDeath(ParticleSystem* out[2]) const { return GetSubEmitterPtrsOfType(kParticleSystemSubTypeDeath, out); }
    int GetSubEmitterPtrsOfType(int type, ParticleSystem* out[2]) const;
    // How many of one type resolve; 0 for any other value.
    int GetSubEmitterTypeCount(int type) const;
    // Every entry that equals a later one becomes null (the last stays).
    static void RemoveDuplicatePtrs(ParticleSystem* list[kNumSubEmitters]);

    // The birth emission of parent particles [from, to) over a step of dt:
    // each birth child runs its own schedule along every parent particle's
    // life, from the particle's birth plus the child's start delay, carrying
    // its fraction in the particle's emit accumulator of the same index.
    static void Update(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
                       size_t from, size_t to, float dt);

    static const char* GetTypeString() { return "SubModule"; }
    static constexpr bool MightContainPPtr() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kNumSubEmitters] = {"subEmitterBirth",      "subEmitterBirth1", "subEmitterCollision",
                                                            "subEmitterCollision1", "subEmitterDeath",  "subEmitterDeath1"};
        ParticleSystemModule::Transfer(transfer);
        for (int i = 0; i < kNumSubEmitters; ++i)
            transfer.TransferWithTypeString(subEmitters[i], kNames[i], "PPtr<ParticleSystem>", kNoTransferFlags);
    }

    // Birth, birth 1, collision, collision 1, death, death 1.
    PPtr<Object> subEmitters[kNumSubEmitters];
};

inline bool IsUsingSubEmitter(const ParticleSystem* system)
{
    return system != nullptr;
}

// One child's emission for one parent particle over [t, min(length, t +
// dt)) of the child's schedule: nothing when it gives no particle; else a
// command, recorded into the state's buffer while recording is on (dropped
// when the buffer is full), or emitted at once into the child's staging
// buffer.
void RecordEmit(ParticleSystemEmissionState& emissionState, const ParticleSystemSubEmitterData& data,
                const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, const ParticleSystemParticles& particles,
                int subType, int subIndex, size_t particleIndex, float t, float dt, float length);

// The collision and death emission of one particle: every entry of that type
// over the first 1e-4 s of a one-second schedule (the child's bursts at 0).
void RecordEmitAtEvent(const ParticleSystemSubEmitterData* entries, int count, const ParticleSystemReadOnlyState& readOnlyState,
                       ParticleSystemState& state, const ParticleSystemParticles& particles, int subType, size_t particleIndex);

// The frame's empty command buffer: entries × the per-child estimate
// commands, at most 1024, in the temporary allocator.
void AllocateSubEmitterCommandBuffer(ParticleSystemState& state, int entries, uint64_t estimate);
