// Force over lifetime: a force vector from three curves over the particle's
// normalized age, in local or world space, optionally drawn afresh per frame.
#pragma once

#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

class ForceModule : public ParticleSystemModule
{
public:
    ForceModule() : ParticleSystemModule(false), inWorldSpace(false), randomizePerFrame(false) {}

    static const char* GetTypeString() { return "ForceModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(inWorldSpace, "inWorldSpace");
            transfer.Transfer(randomizePerFrame, "randomizePerFrame");
            transfer.Align();
        }
    }

    MinMaxCurve x, y, z;
    bool inWorldSpace;
    bool randomizePerFrame;
    Rand random; // per-frame draws only; never reseeded
};
