// The sub module: up to two child systems each for the births, collisions
// and deaths of this system's particles.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemSubEmitterData.h"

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
    // How many of one type resolve; 0 for any other value.
    int GetSubEmitterTypeCount(int type) const;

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
