// The material fuzz_substance builds around a fuzzed package: the fixture's
// inputs ("$outputsize" 100, "$randomseed" 101, "tint" 102, "scale" 103,
// "picture" 104, an image) and one texture per output UID 1 to 3, in the
// format the input picks. Shared with make_seeds_substance, which writes
// packages whose graphs have those UIDs.
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"

// The first bytes of a package case: the target byte, then these.
struct FuzzSubstanceHeader
{
    uint8_t outputFormat; // ProceduralTexture Format (0 to 3)
    uint8_t log2Size;     // the material's "$outputsize", kept to 7 and below
    uint8_t flags;        // bit 0: frozen size and seed, bit 1: readable, bit 2: an image texture
    uint8_t imageFormat;  // unused padding for the seeds' layout
};

enum FuzzSubstanceTarget : uint8_t
{
    kFuzzSubstanceArchive = 0,
    kFuzzSubstanceMaterial = 1,
    kFuzzSubstanceTexture = 2,
    kFuzzSubstancePackage = 3,
};

inline void AddFuzzSubstanceInput(ProceduralMaterial& material, const char* name, int kitType, uint32_t uid, float value)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = kitType;
    input.internalIdentifier = uid;
    input.value.scalar[0] = input.value.scalar[1] = value;
    input.value.scalar[3] = 1.0f;
    input.alteredTexturesUID = {1, 2, 3};
    material.GetSubstanceInputs().push_back(input);
}
