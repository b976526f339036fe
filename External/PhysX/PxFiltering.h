// The data a scene's filter shader decides a pair of shapes from.
#pragma once

#include <cstdint>

namespace physx
{
// Four words the engine writes on each shape.
struct PxFilterData
{
    PxFilterData() : word0(0), word1(0), word2(0), word3(0) {}
    PxFilterData(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) : word0(w0), word1(w1), word2(w2), word3(w3) {}

    uint32_t word0, word1, word2, word3;
};

// What the kit knows of a shape's actor when it filters.
typedef uint32_t PxFilterObjectAttributes;
struct PxFilterObjectAttribute
{
    enum Enum
    {
        // The shape is a trigger.
        eTRIGGER_SHAPE = 1 << 5
    };
};
// How the kit treats a pair that passes (contacts, reports), as bits.
typedef uint32_t PxPairFlags;
struct PxPairFlag
{
    enum Enum
    {
        // The solver keeps the shapes apart.
        eRESOLVE_CONTACTS = 1 << 0,
        // Reports: the pair started touching, still touches, stopped touching.
        eTOUCH_FOUND = 1 << 2,
        eTOUCH_PERSISTS = 1 << 3,
        eTOUCH_LOST = 1 << 4,
        // The reports carry the contact points.
        eCONTACT_POINTS = 1 << 9,
        // Contacts are made at the step's poses.
        eDISCRETE_CONTACT = 1 << 10,
        // Contacts are found along the step's motion as well.
        eLINEAR_CCD = 1 << 11
    };
};

struct PxFilterFlag
{
    enum Enum
    {
        // The pair is kept and handled as its pair flags say.
        eDEFAULT = 0,
        // The pair is kept without contacts or reports until it is filtered again.
        eSUPPRESS = 1 << 0,
        // The pair is dropped until one of its shapes changes.
        eKILL = 1 << 1
    };
};
typedef uint32_t PxFilterFlags;

// Called for each new pair of shapes, on any thread that runs the step.
typedef PxFilterFlags (*PxSimulationFilterShader)(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                                  PxFilterObjectAttributes attributes1, PxFilterData filterData1, PxPairFlags& pairFlags,
                                                  const void* constantBlock, uint32_t constantBlockSize);

// A filter consulted after the shader for the pairs it asks about; the
// engine passes none.
class PxSimulationFilterCallback;
} // namespace physx
