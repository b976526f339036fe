// The scene's wind zones pushing particles, scaled by "multiplier".
#pragma once

#include <cstddef>

#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystemParticles;

// One wind zone as the frame's snapshot holds it.
struct ParticleSystemWindZone
{
    Vector3f position;  // world position of the zone's transform
    Vector3f direction; // the transform's forward axis with its z scale, not normalized
    int32_t mode;       // 0 directional, 1 spherical, others nothing
    float radius;
    float strength; // the pulsing strength of this frame
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule() : ParticleSystemModule(false), multiplier(1.0f) {}

    // The snapshot of every listed wind zone at the current game time, into
    // the state (temporary memory). Main thread, before the update job.
    void AllocateAndCache(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state) const;
    // Gives the snapshot back; nothing when there is none.
    static void FreeCache(ParticleSystemState& state);
    // The snapshot's zones, one after another, on the velocities of
    // particles [fromIndex, toIndex); spherical zones only when they touch
    // the state's last bounds.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, size_t toIndex, float dt) const;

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

// The pull of a spherical zone (centre in simulation space) with strength s:
// towards the centre, 1 - (distance / radius)² of it, nothing at and beyond
// the radius. A zone whose radius is 0 or not a number pulls nothing.
void ApplyRadialForce(ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, const Vector3f& centre, float radius, float s,
                      float dt);
