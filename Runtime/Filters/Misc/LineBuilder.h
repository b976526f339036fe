// The line builder shared by line and trail renderers: a polyline becomes a
// camera-facing triangle strip, two vertices per point, with width, colour
// and a texture coordinate running from the first point to the last. The
// strip is written straight into a chunk of the device's dynamic vertex
// buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class ChannelAssigns;
class DynamicVBO;
class VertexDeclaration;

// One strip vertex (24 bytes): position, colour, first texture coordinate.
struct LineVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(LineVertex) == 24, "line vertices are 24 bytes");

// The channels of the line and trail vertex format: position, colour, UV 0.
const uint32_t kLineVertexChannels = 13;

struct LineParameters
{
    // Room for 2 x point count vertices; set before each build.
    LineVertex* outVertices = nullptr;
    // Grown by every input point (untransformed).
    MinMaxAABB* outBounds = nullptr;
    // When set, colours come from these five entries instead of the two below.
    const ColorRGBA32* colorTable = nullptr;
    ColorRGBA32 m_StartColor;
    ColorRGBA32 m_EndColor;
    // Applied to the points; the strip is built in its output space.
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
};

// Needs count >= 2, outVertices with room for 2 x count and outBounds.
void Build3DLine(LineParameters& parameters, const Vector3f* points, int count);

// Scratch for the points of a line: on the stack for short lines (no heap
// allocation per frame up to 165 points), from the temporary allocator
// beyond. The size is computed in 64 bits.
class LinePointScratch
{
public:
    explicit LinePointScratch(size_t count);
    ~LinePointScratch();
    LinePointScratch(const LinePointScratch&) = delete;
    LinePointScratch& operator=(const LinePointScratch&) = delete;
    // Null when the scratch could not be had.
    Vector3f* Get() { return m_Points; }

private:
    alignas(16) unsigned char m_Stack[1999];
    Vector3f* m_Points;
    void* m_Heap;
};

// A chunk of 2 x pointCount line vertices (triangle strip, no indices) from
// the device's dynamic buffer, or null when it is refused. The sizes are
// computed in 64 bits: a strip whose bytes do not fit the buffer's 32-bit
// sizes gets no chunk (so no builder ever writes past a small one).
LineVertex* GetLineChunk(DynamicVBO& vbo, size_t pointCount);
// The largest chunk a line may ask for, in bytes.
const uint64_t kMaxLineChunkBytes = 0x7FFFFFFF;

// Releases the chunk of a strip of pointCount points (unless the caller
// already did) and draws it with the line vertex format's declaration for
// the pass's channels.
void DrawLineChunk(DynamicVBO& vbo, size_t pointCount, const ChannelAssigns& channels, bool release = true);
