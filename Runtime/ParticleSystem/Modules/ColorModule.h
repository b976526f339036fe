// Colour over lifetime and colour by speed: a gradient multiplied into the
// drawn colour.
#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "ColorModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
    }

    MinMaxGradient gradient;
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}

    // range.x at most range.y - 0.001 (NaN: the lower end).
    void CheckConsistency();

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
            transfer.Transfer(range, "range");
    }

    MinMaxGradient gradient;
    Vector2f range; // speeds mapped to 0 and 1
};
