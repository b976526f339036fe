// The dynamic vertex buffer over any device: one vertex and one index buffer
// of the device, grown to the largest chunk asked for, written through the
// device's write calls and drawn with DrawBuffers. On the OpenGL device the
// buffers live in client memory, so a chunk is written in place.
#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

class GfxDevice;
class IndexBuffer;
class VertexBuffer;

class GenericDynamicVBO : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, GfxBufferMode mode);
    ~GenericDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, void** outVertices,
                  void** outIndices) override;
    // Counts above what GetChunk asked for are clamped with an error.
    void ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) override;
    void DrawChunk(const ChannelAssigns& channels, VertexDeclaration* declaration) override;

private:
    GfxDevice& m_Device;
    GfxBufferMode m_Mode;
    VertexBuffer* m_Vertices = nullptr;
    IndexBuffer* m_Indices = nullptr;
    size_t m_VertexCapacity = 0;
    size_t m_IndexCapacity = 0;
    uint32_t m_Stride = 0;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    GfxPrimitiveType m_Topology = kPrimitiveTriangles;
    bool m_ChunkOpen = false;
    bool m_ChunkHasIndices = false;
};
