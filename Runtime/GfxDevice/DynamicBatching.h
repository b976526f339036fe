// Dynamic batching: small meshes and sprites transformed to world space on
// the CPU and written into one chunk of the device's dynamic vertex buffer,
// drawn with one call. The batch in progress is process-wide: only the thread
// that owns the real device batches, and batches do not nest. The transforms
// here are what the device's batching operations use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// One sprite vertex as sprite render data keeps it (20 bytes).
struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;
};
static_assert(sizeof(SpriteVertex) == 20, "sprite vertices are 20 bytes");

// Limits of the batching decision.
enum
{
    kDynamicBatchingMaxVertices = 300,
    kDynamicBatchingMaxVertexChannelProduct = 900,
    kDynamicBatchingMaxBatchVertices = 65535,
    kDynamicBatchingMaxBatchIndices = 32000,
    // Indices a joined strip adds (degenerate triangles and the winding fix).
    kDynamicBatchingStripJoinIndices = 3,
};

// Copies `count` indices rebased onto the batch (vertices already written
// minus the range's first vertex); a strip batch that has vertices first
// joins with two degenerate triangles and keeps its winding with one more
// index after an odd count. `dest` must hold count + 3 indices. Returns the
// indices written.
uint32_t TransformIndices(uint16_t* dest, const void* source, uint32_t sourceByteOffset, uint32_t count, uint32_t firstVertex,
                          uint32_t verticesInBatch, bool isStrip);

// Writes vertices firstVertex.. of the data through the matrix in the
// batched layout: position, normal (channel in the mask), a white colour
// (flag), the requested colour and texture coordinates copied as one block,
// the tangent. Returns the vertices written (0 when the range lies outside
// the data or the layout cannot be transformed).
uint32_t TransformVertices(uint8_t* dest, const Matrix4x4f& matrix, const VertexBufferData& data, uint32_t firstVertex,
                           uint32_t vertexCount, uint32_t channelMask, uint32_t flags);

// Whether TransformVertices can write the channels of this data: a float
// position, float normal and tangent beside it when asked for, and the
// requested colour and texture coordinates laid out as one block.
bool CanTransformVertices(const VertexBufferData& data, uint32_t channelMask);

// Sprite vertices: positions through the matrix (null: as they are), the
// texture coordinate, a constant normal (0, 0, -1) and tangent (1, 0, 0, -1)
// when the mask asks, the colour for every vertex; indices rebased by the
// vertices already in the batch.
void TransformSprite(uint8_t* destVertices, uint16_t* destIndices, uint32_t channelMask, const Matrix4x4f* matrix,
                     const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, ColorRGBA32 color,
                     uint32_t verticesInBatch);

// Expands billboard instance records into the open batch (the billboard
// batcher installs it; the device layer does not know billboards). Writes
// 40-byte vertices and 16-bit indices rebased from `baseVertex` and returns
// the counts written through the last two arguments.
typedef void (*TransformBillboardsFunc)(uint8_t* vertices, uint16_t* indices, uint32_t baseVertex, const void* const* billboards,
                                        uint32_t billboardCount, const float* instanceData, uint32_t floatCount, uint32_t& vertexCount,
                                        uint32_t& indexCount);
void SetTransformBillboardsHook(TransformBillboardsFunc hook);

// The batch in progress (for tests and statistics).
struct DynamicBatchState
{
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    uint32_t maxVertices = 0;
    uint32_t maxIndices = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    uint32_t writtenVertices = 0;
    uint32_t writtenIndices = 0;
    uint32_t batchedObjects = 0;
    bool chunkHeld = false;
    int64_t startTime = 0;
};
const DynamicBatchState& GetDynamicBatchState();
