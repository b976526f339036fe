// The patterns this stand-in evaluates, on their own: one RGBA8 image of a
// pattern at a size, time and seed. The handle's computation and the
// benchmarks' direct peer both call it.
#pragma once

#include <cstdint>

enum SubstancePattern
{
    kSubstancePatternSolid = 0,
    kSubstancePatternGradient = 1,
    kSubstancePatternChecker = 2,
    kSubstancePatternNoise = 3,
    kSubstancePatternImage = 4,
    kSubstancePatternCount = 5,
};

struct SubstancePatternParams
{
    uint32_t pattern = kSubstancePatternSolid;
    float colorA[4] = {0, 0, 0, 1};
    float colorB[4] = {1, 1, 1, 1};
    uint32_t cells = 2;
};

// A colour component (0..1, clamped) as a byte.
uint8_t SubstanceUnitToByte(float value);

// The pattern's value noise at lattice point (x, y) for a seed, in 0..1.
float SubstanceLatticeValue(uint32_t x, uint32_t y, uint32_t seed);

// Fills width x height RGBA8 pixels (rows top first) with the pattern; the
// image pattern is not drawn here (the handle samples its input).
void SubstanceRenderPattern(const SubstancePatternParams& params, int width, int height, float time, uint32_t seed, uint8_t* rgba);
