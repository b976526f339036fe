// Size over lifetime and size by speed: a curve multiplied into the drawn size.
#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

class ParticleSystemParticles;

class SizeModule : public ParticleSystemModule
{
public:
    SizeModule() : ParticleSystemModule(false) {}

    // sizes[i] of [fromIndex, toIndex) times the curve (never below 0) at the
    // particle's normalized age.
    void Update(const ParticleSystemParticles& particles, float* sizes, size_t fromIndex, size_t toIndex) const;

    static const char* GetTypeString() { return "SizeModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
    }

    MinMaxCurve curve;
};

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}

    // range.x at most range.y - 0.001 (NaN: the lower end).
    void CheckConsistency();
    // sizes[i] of [fromIndex, toIndex) times the curve (never below 0) at
    // the particle's speed mapped from "range" to 0..1.
    void Update(const ParticleSystemParticles& particles, float* sizes, size_t fromIndex, size_t toIndex) const;

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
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
