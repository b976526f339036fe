/*
 * Lends out pieces of one vertex buffer and one index buffer for the CPU to fill, then draws them.
 * The order is GetChunk, which reserves and maps space, ReleaseChunk, which unmaps it and records
 * what was written, and DrawChunk, which draws the last released chunk. The write offsets say
 * where the next chunk goes, while the chunk fields describe the current one. In circular mode
 * chunks follow one another through the buffers; in the other modes each starts at offset 0. Where
 * the device has no native quads, they are turned into indexed triangles on release.
 */
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"

#include <bit>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Offsets into the buffers are 32-bit, and a chunk larger than this is
// refused rather than grown to 4 GB.
const uint64_t kMaxDynamicBufferBytes = uint64_t(1) << 31;
} // namespace

// Each buffer must exist before its Reserve call, which fails on null. The results are not checked
// here, because GetChunk reserves again for what it needs.
GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, GfxBufferMode mode, uint32_t vertexBufferSize, uint32_t indexBufferSize)
    : m_Device(device), m_BufferMode(mode), m_Vertices(nullptr), m_Indices(nullptr), m_VertexWriteOffset(0), m_ChunkVertexStart(0),
      m_IndexWriteOffset(0), m_ChunkIndexStart(0), m_ChunkStride(0), m_ChunkVertexCount(0), m_ChunkIndexCount(0),
      m_ChunkTopology(kPrimitiveTriangles), m_ChunkHasIndices(false), m_ChunkLocked(false), m_QuadIndices(kMemTempAlloc),
      m_ChunkMaxVertices(0), m_ChunkMaxIndices(0)
{
    m_Indices = m_Device.CreateIndexBuffer();
    ReserveIndexBuffer(indexBufferSize);
    m_Vertices = m_Device.CreateVertexBuffer();
    ReserveVertexBuffer(vertexBufferSize);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    if (m_Indices != nullptr)
        m_Device.DeleteIndexBuffer(m_Indices);
    if (m_Vertices != nullptr)
        m_Device.DeleteVertexBuffer(m_Vertices);
    m_QuadIndices.clear_dealloc();
}

// Returns the size to allocate, or 0 to keep the buffer. Dynamic and client memory follow the
// request exactly, also downwards; other modes just grow, to a power of two. For a 4096-byte
// buffer, a request of 3000 gives 3000 in the first case and 0 in the second, where 5000 gives
// 8192.
uint64_t GenericDynamicVBO::GetAllocateSize(const GfxBuffer* buffer, uint64_t wantedSize) const
{
    const uint64_t size = buffer != nullptr ? buffer->GetBufferSize() : 0;
    if (m_BufferMode == kGfxBufferModeDynamic || m_BufferMode == kGfxBufferModeClientMemory)
        return wantedSize != size ? wantedSize : 0;
    return size < wantedSize ? std::bit_ceil(wantedSize) : 0;
}

// A request of 0 bytes leaves the buffer alone in any mode. EmulateQuads depends on this when it
// reserves index space after the vertices have been written.
bool GenericDynamicVBO::ReserveVertexBuffer(uint64_t size)
{
    if (m_Vertices == nullptr || size > kMaxDynamicBufferBytes)
        return false;
    const uint64_t allocate = GetAllocateSize(m_Vertices, size);
    if (allocate != 0)
        m_Device.UpdateVertexBuffer(m_Vertices, m_BufferMode, kGfxBufferLabelInternal, allocate, nullptr, 0);
    // The size is read back from the buffer, so an update that did not provide the space is
    // reported as false.
    return m_Vertices->GetBufferSize() >= size;
}

bool GenericDynamicVBO::ReserveIndexBuffer(uint64_t size)
{
    if (m_Indices == nullptr || size > kMaxDynamicBufferBytes)
        return false;
    const uint64_t allocate = GetAllocateSize(m_Indices, size);
    if (allocate != 0)
        m_Device.UpdateIndexBuffer(m_Indices, m_BufferMode, kGfxBufferLabelInternal, allocate, nullptr, 0);
    return m_Indices->GetBufferSize() >= size;
}

// Makes room in both buffers and sets the write offsets for the next chunk; it maps nothing.
bool GenericDynamicVBO::ReserveSpace(uint64_t vertexBytes, uint32_t stride, uint64_t indexBytes)
{
    if (!ReserveVertexBuffer(vertexBytes) || !ReserveIndexBuffer(indexBytes))
        return false;
    if (m_BufferMode != kGfxBufferModeCircular)
    {
        m_VertexWriteOffset = 0;
        m_IndexWriteOffset = 0;
        return true;
    }
    // Circular use: chunks follow one another and wrap around.
    uint64_t vertexOffset = m_VertexWriteOffset;
    // Rounds up to a whole vertex, since DrawChunk divides the start by the stride: offset 100
    // with stride 24 becomes 120, vertex 5.
    if (stride > 0)
        vertexOffset = (vertexOffset + stride - 1) / stride * stride;
    // A chunk that would end exactly at the buffer's end wraps as well.
    if (vertexOffset + vertexBytes >= m_Vertices->GetBufferSize())
        vertexOffset = 0;
    m_VertexWriteOffset = static_cast<uint32_t>(vertexOffset);
    if (uint64_t(m_IndexWriteOffset) + indexBytes >= m_Indices->GetBufferSize())
        m_IndexWriteOffset = 0;
    return true;
}

// On failure the chunk stays unlocked with zero counts, so DrawChunk does nothing and GetChunk can
// be called again.
bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, void** outVertices,
                                 void** outIndices)
{
    // A chunk still open, or one whose indices have nowhere to go, is refused.
    if (maxVertices == 0 || stride == 0 || m_ChunkLocked || outVertices == nullptr || (maxIndices > 0 && outIndices == nullptr))
        return false;
    *outVertices = nullptr;
    // The last chunk is drawn no more.
    m_ChunkVertexCount = 0;
    m_ChunkIndexCount = 0;
    m_ChunkStride = stride;
    m_ChunkTopology = topology;
    m_ChunkHasIndices = maxIndices > 0;
    // Indices are 16-bit. The products are taken in 64 bits so that large counts reach the size
    // limit instead of wrapping.
    uint64_t indexBytes = uint64_t(maxIndices) * 2;
    const uint64_t vertexBytes = uint64_t(maxVertices) * stride;
    const bool emulateQuads = m_ChunkHasIndices && topology == kPrimitiveQuads && !gGraphicsCaps.hasNativeQuad;
    if (emulateQuads)
    {
        // The caller's quad indices go to CPU memory, as the triangles are built from them on
        // release. No index buffer space is mapped until then.
        m_QuadIndices.resize_uninitialized(maxIndices);
        *outIndices = m_QuadIndices.data();
        indexBytes = 0;
    }
    void* vertices = nullptr;
    if (ReserveSpace(vertexBytes, stride, indexBytes))
        vertices = m_Device.BeginWriteVertices(m_Vertices, m_VertexWriteOffset, vertexBytes);
    if (vertices == nullptr)
    {
        m_QuadIndices.clear_dealloc();
        return false;
    }
    if (indexBytes > 0)
    {
        void* indices = m_Device.BeginWriteIndices(m_Indices, m_IndexWriteOffset, indexBytes);
        if (indices == nullptr)
        {
            // The vertices are already mapped, so that write is closed with 0 bytes before giving
            // up.
            m_Device.EndWriteVertices(m_Vertices, 0);
            return false;
        }
        *outIndices = indices;
    }
    *outVertices = vertices;
    m_ChunkMaxVertices = maxVertices;
    m_ChunkMaxIndices = maxIndices;
    // Set last, after both mappings have succeeded.
    m_ChunkLocked = true;
    return true;
}

void GenericDynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    if (!m_ChunkLocked)
        return;
    // More than the chunk holds would read and draw past what was written.
    if (vertexCount > m_ChunkMaxVertices)
    {
        ErrorString(Format("Dynamic vertex buffer chunk released with %u vertices, but it holds %u", vertexCount, m_ChunkMaxVertices));
        vertexCount = m_ChunkMaxVertices;
    }
    if (indexCount > m_ChunkMaxIndices)
    {
        // Without indices the maximum is 0, and a count passed anyway is dropped silently.
        if (m_ChunkHasIndices)
            ErrorString(Format("Dynamic vertex buffer chunk released with %u indices, but it holds %u", indexCount, m_ChunkMaxIndices));
        indexCount = m_ChunkMaxIndices;
    }
    m_ChunkLocked = false;
    m_ChunkVertexCount = vertexCount;
    m_ChunkIndexCount = indexCount;

    // The clamped count keeps this within the reserved size, at most 2^31, so 32 bits are enough.
    const uint32_t vertexBytes = vertexCount * m_ChunkStride;
    m_Device.EndWriteVertices(m_Vertices, vertexBytes);
    // Recorded before EmulateQuads, whose ReserveSpace call may change the write offset.
    m_ChunkVertexStart = m_VertexWriteOffset;
    m_VertexWriteOffset += vertexBytes;

    if (m_ChunkTopology == kPrimitiveQuads && !gGraphicsCaps.hasNativeQuad)
    {
        EmulateQuads();
        m_QuadIndices.clear_dealloc();
    }
    else if (m_ChunkHasIndices)
    {
        m_Device.EndWriteIndices(m_Indices, size_t(indexCount) * 2);
        m_ChunkIndexStart = m_IndexWriteOffset;
        m_IndexWriteOffset += indexCount * 2;
    }
}

// Writes six indices for each four, from the caller's indices or from the vertex order. 10
// vertices give 2 quads, 12 indices and 24 bytes.
void GenericDynamicVBO::EmulateQuads()
{
    const uint32_t n = m_ChunkHasIndices ? m_ChunkIndexCount : m_ChunkVertexCount;
    if (n == 0)
        return;
    // A trailing group of fewer than four is dropped.
    const uint32_t quads = n / 4;
    const uint64_t indexBytes = uint64_t(quads) * 12;
    uint16_t* out = nullptr;
    if (quads > 0 && ReserveSpace(0, m_ChunkStride, indexBytes))
        out = static_cast<uint16_t*>(m_Device.BeginWriteIndices(m_Indices, m_IndexWriteOffset, indexBytes));
    // Also reached with fewer than four entries. Zero counts make DrawChunk skip the chunk.
    if (out == nullptr)
    {
        m_ChunkVertexCount = 0;
        m_ChunkIndexCount = 0;
        return;
    }
    for (uint32_t k = 0; k < quads; ++k)
    {
        uint16_t a, b, c, d;
        if (m_ChunkHasIndices)
        {
            a = m_QuadIndices[4 * k];
            b = m_QuadIndices[4 * k + 1];
            c = m_QuadIndices[4 * k + 2];
            d = m_QuadIndices[4 * k + 3];
        }
        else
        {
            a = static_cast<uint16_t>(4 * k);
            b = static_cast<uint16_t>(4 * k + 1);
            c = static_cast<uint16_t>(4 * k + 2);
            d = static_cast<uint16_t>(4 * k + 3);
        }
        // Splits along the a-c diagonal and keeps the winding: 0, 1, 2, 3 becomes 0, 1, 2 and 0,
        // 2, 3.
        const uint16_t triangles[6] = {a, b, c, a, c, d};
        for (int i = 0; i < 6; ++i)
            out[6 * k + i] = triangles[i];
    }
    // Changed after the loop, which still reads m_ChunkHasIndices to choose its source.
    m_ChunkTopology = kPrimitiveTriangles;
    m_ChunkHasIndices = true;
    m_ChunkIndexCount = 6 * quads;
    m_Device.EndWriteIndices(m_Indices, indexBytes);
    m_ChunkIndexStart = m_IndexWriteOffset;
    m_IndexWriteOffset += static_cast<uint32_t>(indexBytes);
}

// Changes no chunk state, so a released chunk can be drawn repeatedly until the next GetChunk.
void GenericDynamicVBO::DrawChunk(const ChannelAssigns& channels, VertexDeclaration* declaration)
{
    if (m_ChunkLocked || m_ChunkVertexCount == 0 || (m_ChunkHasIndices && m_ChunkIndexCount == 0))
        return;
    VertexStreamSource stream;
    stream.buffer = m_Vertices;
    stream.stride = m_ChunkStride;
    DrawBuffersRange range;
    range.topology = m_ChunkTopology;
    range.vertexCount = m_ChunkVertexCount;
    if (m_ChunkHasIndices)
    {
        range.firstIndexByte = m_ChunkIndexStart;
        range.indexCount = m_ChunkIndexCount;
        // Added to each index by the draw, so callers number their vertices from 0 wherever the
        // chunk lies.
        range.baseVertex = m_ChunkVertexStart / m_ChunkStride;
    }
    else
        range.firstVertex = m_ChunkVertexStart / m_ChunkStride;
    m_Device.DrawBuffers(m_ChunkHasIndices ? m_Indices : nullptr, &stream, 1, &range, 1, declaration, channels);
}
