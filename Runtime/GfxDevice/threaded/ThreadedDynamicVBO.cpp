#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const uint32_t kChunkStreamSize = 4096;

// The chunk command's header.
struct ChunkHeader
{
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t indexCount;
    int32_t topology;
};
static_assert(sizeof(ChunkHeader) == 16, "the chunk header is 16 bytes");

// The draw command's record: the channels, then the client's declaration at byte 40.
struct DrawChunkRecord
{
    ChannelAssigns channels;
    uint32_t unused;
    const ThreadedVertexDeclaration* declaration;
};
static_assert(sizeof(ChannelAssigns) == 36, "channel assignments are 36 bytes");
static_assert(sizeof(DrawChunkRecord) == 48, "the draw record is 48 bytes");

VertexDeclaration* RealDeclaration(const VertexDeclaration* declaration)
{
    return declaration != nullptr ? static_cast<const ThreadedVertexDeclaration*>(declaration)->internalDecl : nullptr;
}
} // namespace

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}

ThreadedDynamicVBO::~ThreadedDynamicVBO()
{
    FreeMemory();
}

void ThreadedDynamicVBO::FreeMemory()
{
    if (m_VertexMemory != nullptr)
        ORVIK_FREE(kMemTempAlloc, m_VertexMemory);
    if (m_IndexMemory != nullptr)
        ORVIK_FREE(kMemTempAlloc, m_IndexMemory);
    m_VertexMemory = nullptr;
    m_IndexMemory = nullptr;
    m_MaxVertices = 0;
    m_MaxIndices = 0;
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, void** outVertices,
                                  void** outIndices)
{
    if (!m_Client.IsSerializing())
        return GetRealGfxDevice().GetDynamicVBO().GetChunk(stride, maxVertices, maxIndices, topology, outVertices, outIndices);
    FreeMemory();
    m_Stride = stride;
    m_Topology = topology;
    m_MaxVertices = maxVertices;
    const size_t vertexBytes = static_cast<size_t>(stride) * maxVertices;
    m_VertexMemory = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, vertexBytes > 0 ? vertexBytes : 1, 32));
    *outVertices = m_VertexMemory;
    if (maxIndices > 0)
    {
        m_MaxIndices = maxIndices;
        m_IndexMemory = static_cast<uint16_t*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, static_cast<size_t>(maxIndices) * 2, 32));
        if (outIndices != nullptr)
            *outIndices = m_IndexMemory;
    }
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten)
{
    if (!m_Client.IsSerializing())
    {
        GetRealGfxDevice().GetDynamicVBO().ReleaseChunk(verticesWritten, indicesWritten);
        return;
    }
    // More than the chunk holds would read past its memory.
    if (verticesWritten > m_MaxVertices)
    {
        ErrorString(Format("Dynamic vertex buffer chunk released with %u vertices, but it holds %u", verticesWritten, m_MaxVertices));
        verticesWritten = m_MaxVertices;
    }
    if (indicesWritten > m_MaxIndices)
    {
        ErrorString(Format("Dynamic vertex buffer chunk released with %u indices, but it holds %u", indicesWritten, m_MaxIndices));
        indicesWritten = m_MaxIndices;
    }
    // A chunk that asked for indices and wrote none is not sent.
    m_ChunkValid = verticesWritten > 0 && (indicesWritten > 0 || m_MaxIndices == 0);
    if (m_ChunkValid)
    {
        ThreadedStreamBuffer& stream = m_Client.GetCurrentCommandQueue();
        gfxstream::Write<uint32_t>(stream, kGfxCmd_DynamicVBOReleaseChunk);
        const ChunkHeader header = {m_Stride, verticesWritten, indicesWritten, static_cast<int32_t>(m_Topology)};
        gfxstream::Write<ChunkHeader>(stream, header, 4);
        stream.WriteStreamingData(m_VertexMemory, verticesWritten * m_Stride, 4, kChunkStreamSize);
        if (indicesWritten > 0)
            stream.WriteStreamingData(m_IndexMemory, indicesWritten * 2, 4, kChunkStreamSize);
        stream.WriteSubmitData();
    }
    FreeMemory();
}

void ThreadedDynamicVBO::DrawChunk(const ChannelAssigns& channels, VertexDeclaration* declaration)
{
    if (!m_Client.IsSerializing())
    {
        GetRealGfxDevice().GetDynamicVBO().DrawChunk(channels, RealDeclaration(declaration));
        return;
    }
    if (!m_ChunkValid)
        return;
    m_Client.BeforeDrawCall();
    ThreadedStreamBuffer& stream = m_Client.GetCurrentCommandQueue();
    gfxstream::Write<uint32_t>(stream, kGfxCmd_DynamicVBODrawChunk);
    DrawChunkRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.channels = channels;
    record.declaration = static_cast<const ThreadedVertexDeclaration*>(declaration);
    gfxstream::Write<DrawChunkRecord>(stream, record, 8);
    stream.WriteSubmitData();
}

void ThreadedDynamicVBO::RunChunkCommand(GfxDevice& realDevice, ThreadedStreamBuffer& stream)
{
    DynamicVBO& vbo = realDevice.GetDynamicVBO();
    const ChunkHeader header = gfxstream::Read<ChunkHeader>(stream, 4);
    void* vertices = nullptr;
    void* indices = nullptr;
    const bool gotChunk = vbo.GetChunk(header.stride, header.vertexCount, header.indexCount, static_cast<GfxPrimitiveType>(header.topology),
                                       &vertices, header.indexCount > 0 ? &indices : nullptr);
    if (!gotChunk)
        vertices = indices = nullptr;
    // A null destination consumes the bytes without keeping them.
    stream.ReadStreamingData(vertices, header.vertexCount * header.stride, 4, kChunkStreamSize);
    if (header.indexCount > 0)
        stream.ReadStreamingData(indices, header.indexCount * 2, 4, kChunkStreamSize);
    if (gotChunk)
        vbo.ReleaseChunk(header.vertexCount, header.indexCount);
    stream.ReadReleaseData();
}

void ThreadedDynamicVBO::RunDrawChunkCommand(GfxDevice& realDevice, ThreadedStreamBuffer& stream)
{
    DynamicVBO& vbo = realDevice.GetDynamicVBO();
    const DrawChunkRecord record = gfxstream::Read<DrawChunkRecord>(stream, 8);
    vbo.DrawChunk(record.channels, RealDeclaration(record.declaration));
    stream.ReadReleaseData();
}
