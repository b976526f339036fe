// Limit velocity over lifetime: a speed limit (one magnitude or three axes)
// over the particle's normalized age, the excess damped away each step.
#pragma once

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule() : ParticleSystemModule(false), separateAxis(false), inWorldSpace(false), dampen(1.0f) {}

    // Takes the excess over the limit, its "dampen" share, off the total
    // velocity of particles [fromIndex, toIndex); the animated velocity stays.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, size_t toIndex) const;

    // "dampen" into [0, 1]; the four limits' scalars at least 0, their forms rebuilt.
    void CheckConsistency();

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(separateAxis, "separateAxis");
            transfer.Transfer(inWorldSpace, "inWorldSpace");
            transfer.Align();
            transfer.Transfer(dampen, "dampen");
        }
    }

    MinMaxCurve x, y, z;
    MinMaxCurve magnitude;
    bool separateAxis;
    bool inWorldSpace;
    float dampen;
};
