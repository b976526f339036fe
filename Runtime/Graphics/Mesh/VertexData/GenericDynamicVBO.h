// The dynamic vertex buffer over any device: one vertex and one 16-bit index
// buffer of the device, into which geometry made every frame is written one
// chunk at a time and drawn. In the general modes the buffers only grow (to
// powers of two); in mode 2 chunks follow one another and wrap around, so a
// chunk does not overwrite the previous one still in use; in modes 1 and 4
// the buffers are sized to each chunk and every chunk starts at offset 0.
// Quads are turned into indexed triangles on devices without them.
#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxBuffer;
class GfxDevice;
class IndexBuffer;
class VertexBuffer;

class GenericDynamicVBO : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, GfxBufferMode mode, uint32_t vertexBufferSize, uint32_t indexBufferSize);
    ~GenericDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    // Draws the last closed chunk; again on every call until the next GetChunk.
    void DrawChunk(const ChannelAssigns& channels, VertexDeclaration* declaration) override;

    // Grow the buffer by the allocation rule; whether it now holds size bytes.
    bool ReserveVertexBuffer(uint64_t size);
    bool ReserveIndexBuffer(uint64_t size);
    // The allocation rule: the size to give a buffer for a wanted size, or 0
    // to leave it as it is.
    uint64_t GetAllocateSize(const GfxBuffer* buffer, uint64_t wantedSize) const;

    // For tests.
    VertexBuffer* GetVertexBuffer() const { return m_Vertices; }
    IndexBuffer* GetIndexBuffer() const { return m_Indices; }
    uint32_t GetChunkVertexStart() const { return m_ChunkVertexStart; }
    uint32_t GetChunkIndexStart() const { return m_ChunkIndexStart; }
    uint32_t GetVertexWriteOffset() const { return m_VertexWriteOffset; }

private:
    bool ReserveSpace(uint64_t vertexBytes, uint32_t stride, uint64_t indexBytes);
    void EmulateQuads();

    GfxDevice& m_Device;
    GfxBufferMode m_BufferMode;
    VertexBuffer* m_Vertices;
    IndexBuffer* m_Indices;
    uint32_t m_VertexWriteOffset;
    uint32_t m_ChunkVertexStart;
    uint32_t m_IndexWriteOffset;
    uint32_t m_ChunkIndexStart;
    uint32_t m_ChunkStride;
    uint32_t m_ChunkVertexCount;
    uint32_t m_ChunkIndexCount;
    GfxPrimitiveType m_ChunkTopology;
    bool m_ChunkHasIndices;
    bool m_ChunkLocked;
    // The caller's quad indices while quads are emulated.
    dynamic_array<uint16_t> m_QuadIndices;
    // What the open chunk may hold (its counts are checked on release).
    uint32_t m_ChunkMaxVertices;
    uint32_t m_ChunkMaxIndices;
};
