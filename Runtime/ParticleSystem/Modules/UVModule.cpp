#include "Runtime/ParticleSystem/Modules/UVModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"

namespace
{
const uint32_t kUVRandomOffset = 326370691u;
const uint32_t kUVRowRandomOffset = static_cast<uint32_t>(-1353703356);
const float kBelowOne = 0.99999994f;

// The fractional part of v in [0, 1); a NaN gives 0.
inline float SheetFraction(float v)
{
    const float f = v - std::floor(v);
    if (f < 1.0f)
        return f;
    return f >= 1.0f ? kBelowOne : 0.0f;
}
} // namespace

void UVModule::Update(const ParticleSystemParticles& particles, float* sheetPositions, size_t fromIndex, size_t toIndex) const
{
    toIndex = std::min(toIndex, particles.array_size());
    const int32_t rows = std::max(tilesY, 1);
    const int32_t columns = std::max(tilesX, 1);
    // The share of the sheet one row covers, from the tile counts in floating
    // point: their product may not fit 32 bits.
    const float rowFraction = (1.0f / (static_cast<float>(columns) * static_cast<float>(rows))) * static_cast<float>(columns);
    const float fixedRow = static_cast<float>(std::min(std::max(rowIndex, 0), rows - 1));
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const float t = NormalizedAge(particles.lifetime[i], particles.startLifetime[i]);
        const uint32_t seed = particles.randomSeed[i];
        const float r = RandomFromSeed(seed, kUVRandomOffset);
        const float f = SheetFraction(Evaluate(frameOverTime, t, r) * cycles);
        if (animationType == 0)
            sheetPositions[i] = f;
        else if (animationType == 1)
        {
            float row = fixedRow;
            if (randomRow)
                row =
                    std::min(std::floor(RandomFromSeed(seed, kUVRowRandomOffset) * static_cast<float>(rows)), static_cast<float>(rows - 1));
            sheetPositions[i] = (row * rowFraction + rowFraction) * f + row * rowFraction * (1.0f - f);
        }
    }
}
