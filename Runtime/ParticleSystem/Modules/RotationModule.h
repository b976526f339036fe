// Rotation over lifetime and rotation by speed: angular speeds in radians per
// second added into the rotational-speed channel.
#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class RotationModule : public ParticleSystemModule
{
public:
    RotationModule() : ParticleSystemModule(false) {}

    // Adds the curve's angular speed at each particle's normalized age to
    // rotationalSpeed of [fromIndex, toIndex); nothing without that channel.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, size_t toIndex) const;
    // The closed form over every particle's whole age: start lifetime times
    // the curve's integral up to the normalized age, into rotation.
    void UpdateProcedural(const ParticleSystemState& state, ParticleSystemParticles& particles) const;

    static const char* GetTypeString() { return "RotationModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
    }

    MinMaxCurve curve;
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}

    // range.y at least range.x + 0.001 (NaN: the lower end).
    void CheckConsistency();
    // Adds the curve's angular speed at each particle's speed, mapped from
    // "range" to 0..1, to rotationalSpeed of [fromIndex, toIndex); nothing
    // without that channel.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, size_t toIndex) const;

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
            transfer.Transfer(range, "range");
    }

    MinMaxCurve curve;
    Vector2f range; // speeds mapped to 0 and 1
};
