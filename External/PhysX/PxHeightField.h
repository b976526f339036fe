// The kit's height fields: the description a height field is made from, and
// the handle of one, released through its own release call. The physics
// module makes them (IPhysics::CreateNxHeightField); the terrain builds the
// description.
#pragma once

#include <cstdint>

namespace physx
{
struct PxHeightFieldFormat
{
    enum Enum
    {
        // A 16-bit height in the low half of each 32-bit sample, the two
        // material bytes above it.
        eS16_TM = 1
    };
};

// Samples that follow each other `stride` bytes apart.
struct PxStridedData
{
    const void* data = nullptr;
    uint32_t stride = 0;
};

class PxHeightFieldDesc
{
public:
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    PxHeightFieldFormat::Enum format = PxHeightFieldFormat::eS16_TM;
    PxStridedData samples;
    // Depth of the solid below the surface (negative: downward).
    float thickness = -1.0f;
    float convexEdgeThreshold = 0.0f;
    uint32_t flags = 0;
};

class PxHeightField
{
public:
    virtual void release() = 0;

protected:
    virtual ~PxHeightField() {}
};
} // namespace physx
