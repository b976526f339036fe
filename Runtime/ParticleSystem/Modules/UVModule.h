// Texture-sheet animation: which tile of a tilesX × tilesY sheet each
// particle shows over its life.
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

class ParticleSystemParticles;

class UVModule : public ParticleSystemModule
{
public:
    UVModule() : ParticleSystemModule(false), tilesX(1), tilesY(1), animationType(0), rowIndex(0), cycles(1.0f), randomRow(true) {}

    // The two stored tile counts.
    void GetNumTiles(int& x, int& y) const
    {
        x = tilesX;
        y = tilesY;
    }

    // "animationType" 0 or 1, the tile counts at least 1, "cycles" a whole
    // number of at least 1, "rowIndex" within the rows, the curve's scalar
    // into [0, 1] (its forms rebuilt).
    void CheckConsistency();
    // sheetPositions[i] of [fromIndex, toIndex): where in the sheet each
    // particle is, in [0, 1), over the whole sheet or along one row.
    void Update(const ParticleSystemParticles& particles, float* sheetPositions, size_t fromIndex, size_t toIndex) const;

    static const char* GetTypeString() { return "UVModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(tilesX, "tilesX");
            transfer.Transfer(tilesY, "tilesY");
            transfer.Transfer(animationType, "animationType");
            transfer.Transfer(rowIndex, "rowIndex");
            transfer.Transfer(cycles, "cycles");
            transfer.Transfer(randomRow, "randomRow");
            transfer.Align();
        }
    }

    MinMaxCurve frameOverTime;
    int32_t tilesX;
    int32_t tilesY;
    int32_t animationType;
    int32_t rowIndex;
    float cycles;
    bool randomRow;
};
