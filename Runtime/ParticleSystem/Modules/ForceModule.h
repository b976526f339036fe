// Force over lifetime: a force vector from three curves over the particle's
// normalized age, in local or world space, optionally drawn afresh per frame.
#pragma once

#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

class Matrix4x4f;
class MinMaxAABB;
class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class ForceModule : public ParticleSystemModule
{
public:
    ForceModule() : ParticleSystemModule(false), inWorldSpace(false), randomizePerFrame(false), random(0) {}

    // Velocity of particles [fromIndex, toIndex) += force × dt. With
    // "randomizePerFrame" the module's own generator gives three draws a
    // particle, so it is written: one system's job at a time.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, size_t toIndex, float dt);
    // The closed form over every particle's whole age: L² × the double
    // integral into the position, L × the integral into the velocity (L the
    // start lifetime).
    void UpdateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                          ParticleSystemParticles& particles) const;
    // The box, in the system's local space, that the force's displacement
    // reaches within maxLifetime seconds.
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const;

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

// (1 - r) × min(t) + r × max(t) of a pair in its double-integrated state.
float EvaluateDoubleIntegrated(const MinMaxPolyCurves& curves, float t, float r);
