// Velocity over lifetime: three curves over the particle's normalized age
// added into its animated velocity, in local or world space.
#pragma once

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

class Matrix4x4f;
class MinMaxAABB;
class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule() : ParticleSystemModule(false), inWorldSpace(false) {}

    // Adds the curves' velocity at each particle's normalized age to the
    // animated velocity of particles [fromIndex, toIndex).
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, size_t toIndex) const;
    // The closed form over every particle's whole age: the curves' integral
    // times the start lifetime into the position, their value into the
    // animated velocity.
    void UpdateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                          ParticleSystemParticles& particles) const;
    // The box, in the system's local space, of the travel due to the curves
    // within maxLifetime seconds.
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const;

    static const char* GetTypeString() { return "VelocityModule"; }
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
            transfer.Align();
        }
    }

    MinMaxCurve x, y, z;
    bool inWorldSpace;
};
