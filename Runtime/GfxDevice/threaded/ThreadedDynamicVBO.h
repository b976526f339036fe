// The dynamic vertex buffer the device client hands out. Chunks are written
// into main-thread memory (kept from chunk to chunk); releasing a chunk
// copies its vertices and indices through the command stream (whole when
// they fit, else in pieces) into a chunk of the real device's own dynamic
// buffer, where the draw commands that follow draw it. When the client is
// not writing commands to a stream (no render thread, or the main thread
// holds the device), every operation goes straight to the real buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"

class GfxDevice;
class GfxDeviceClient;
class ThreadedStreamBuffer;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);
    ~ThreadedDynamicVBO() override;
    ThreadedDynamicVBO(const ThreadedDynamicVBO&) = delete;
    ThreadedDynamicVBO& operator=(const ThreadedDynamicVBO&) = delete;

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, void** outVertices,
                  void** outIndices) override;
    // Counts above what GetChunk asked for are clamped with an error.
    void ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) override;
    void DrawChunk(const ChannelAssigns& channels, VertexDeclaration* declaration) override;

    bool IsChunkValid() const { return m_ChunkValid; }

    // The worker's side: the chunk command fills and releases a chunk of the
    // real buffer; the draw command draws it.
    static void RunChunkCommand(GfxDevice& realDevice, ThreadedStreamBuffer& stream);
    static void RunDrawChunkCommand(GfxDevice& realDevice, ThreadedStreamBuffer& stream);

private:
    void FreeMemory();

    GfxDeviceClient& m_Client;
    uint8_t* m_VertexMemory = nullptr;
    uint16_t* m_IndexMemory = nullptr;
    size_t m_VertexCapacity = 0;
    size_t m_IndexCapacity = 0;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
    uint32_t m_Stride = 0;
    GfxPrimitiveType m_Topology = kPrimitiveTriangles;
    bool m_ChunkValid = false;
};
