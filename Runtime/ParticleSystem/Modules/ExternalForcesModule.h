// The scene's wind zones pushing particles, scaled by "multiplier".
#pragma once

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule() : ParticleSystemModule(false), multiplier(1.0f) {}

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
            transfer.Transfer(multiplier, "multiplier");
    }

    float multiplier;
};
