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

// One sample as the description holds it: the height, then two material
// bytes; the first one's high bit is the tessellation flag.
struct PxHeightFieldSample
{
    int16_t height = 0;
    uint8_t materialIndex0 = 0;
    uint8_t materialIndex1 = 0;

    static const uint8_t kTessFlag = 0x80;
    bool tessFlag() const { return (materialIndex0 & kTessFlag) != 0; }
};

// A height field is shared by the shapes made from it: release gives up the
// caller's hold, and the field goes once no shape uses it either.
class PxHeightField
{
public:
    virtual void release() = 0;
    virtual uint32_t getNbRows() const = 0;
    virtual uint32_t getNbColumns() const = 0;
    // The 16-bit height of a sample (0 outside the grid).
    virtual int16_t getSampleHeight(uint32_t row, uint32_t column) const = 0;
    virtual float getThickness() const = 0;
    virtual float getConvexEdgeThreshold() const = 0;
    // Whether the cells are split from (row, column) to (row + 1, column + 1);
    // otherwise from (row + 1, column) to (row, column + 1).
    virtual bool getTessellationFlag() const = 0;

protected:
    virtual ~PxHeightField() {}
};
} // namespace physx
