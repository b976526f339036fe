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
// Chunk memory up to this size is kept for the next chunk; a larger block is
// given back once its chunk is sent.
const size_t kKeptChunkBytes = 4u << 20;

// The chunk command's header. A chunk that fits the stream whole goes as one
// block of vertices and one of indices; a larger one streams in pieces.
struct ChunkHeader
{
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t indexCount;
    int32_t topology;
    uint32_t whole;
};
static_assert(sizeof(ChunkHeader) == 20, "the chunk header is 20 bytes");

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
    m_VertexCapacity = 0;
    m_IndexCapacity = 0;
    m_MaxVertices = 0;
    m_MaxIndices = 0;
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, void** outVertices,
                                  void** outIndices)
{
    if (!m_Client.IsSerializing())
        return GetRealGfxDevice().GetDynamicVBO().GetChunk(stride, maxVertices, maxIndices, topology, outVertices, outIndices);
    m_Stride = stride;
    m_Topology = topology;
    m_MaxVertices = maxVertices;
    m_MaxIndices = maxIndices;
    // The memory of earlier chunks is used again when it is large enough:
    // every byte sent is written by this chunk's caller first.
    const size_t vertexBytes = static_cast<size_t>(stride) * maxVertices;
    if (m_VertexMemory == nullptr || vertexBytes > m_VertexCapacity)
    {
        if (m_VertexMemory != nullptr)
            ORVIK_FREE(kMemTempAlloc, m_VertexMemory);
        m_VertexCapacity = vertexBytes > 0 ? vertexBytes : 1;
        m_VertexMemory = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, m_VertexCapacity, 32));
    }
    *outVertices = m_VertexMemory;
    if (maxIndices > 0)
    {
        const size_t indexBytes = static_cast<size_t>(maxIndices) * 2;
        if (m_IndexMemory == nullptr || indexBytes > m_IndexCapacity)
        {
            if (m_IndexMemory != nullptr)
                ORVIK_FREE(kMemTempAlloc, m_IndexMemory);
            m_IndexCapacity = indexBytes;
            m_IndexMemory = static_cast<uint16_t*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, m_IndexCapacity, 32));
        }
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
        const uint32_t vertexBytes = verticesWritten * m_Stride;
        const uint32_t indexBytes = indicesWritten * 2;
        // Whole blocks when the ring takes them as single items (a list
        // being recorded grows to hold anything): one copy and one hand-over
        // instead of a piece at a time.
        const bool whole =
            stream.GetMode() != ThreadedStreamBuffer::kModeThreaded || uint64_t(vertexBytes) + indexBytes <= stream.GetMaxNonStreamSize();
        gfxstream::Write<uint32_t>(stream, kGfxCmd_DynamicVBOReleaseChunk);
        const ChunkHeader header = {m_Stride, verticesWritten, indicesWritten, static_cast<int32_t>(m_Topology), whole ? 1u : 0u};
        gfxstream::Write<ChunkHeader>(stream, header, 4);
        if (whole)
        {
            std::memcpy(stream.GetWriteDataPointer(vertexBytes, 4), m_VertexMemory, vertexBytes);
            if (indexBytes > 0)
                std::memcpy(stream.GetWriteDataPointer(indexBytes, 4), m_IndexMemory, indexBytes);
        }
        else
        {
            stream.WriteStreamingData(m_VertexMemory, vertexBytes, 4, kChunkStreamSize);
            if (indexBytes > 0)
                stream.WriteStreamingData(m_IndexMemory, indexBytes, 4, kChunkStreamSize);
        }
        stream.WriteSubmitData();
    }
    // The chunk is closed: a second release sends nothing.
    m_MaxVertices = 0;
    m_MaxIndices = 0;
    if (m_VertexCapacity > kKeptChunkBytes || m_IndexCapacity > kKeptChunkBytes)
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
    const uint32_t vertexBytes = header.vertexCount * header.stride;
    const uint32_t indexBytes = header.indexCount * 2;
    bool complete = true;
    if (header.whole != 0)
    {
        const void* source = stream.GetReadDataPointer(vertexBytes, 4);
        complete = source != nullptr;
        if (source != nullptr && vertices != nullptr)
            std::memcpy(vertices, source, vertexBytes);
        if (indexBytes > 0)
        {
            source = stream.GetReadDataPointer(indexBytes, 4);
            complete = complete && source != nullptr;
            if (source != nullptr && indices != nullptr)
                std::memcpy(indices, source, indexBytes);
        }
    }
    else
    {
        // A null destination consumes the bytes without keeping them.
        stream.ReadStreamingData(vertices, vertexBytes, 4, kChunkStreamSize);
        if (indexBytes > 0)
            stream.ReadStreamingData(indices, indexBytes, 4, kChunkStreamSize);
    }
    // A block cut short (a list that ends early) is not drawn.
    if (gotChunk)
        vbo.ReleaseChunk(complete ? header.vertexCount : 0, complete ? header.indexCount : 0);
    stream.ReadReleaseData();
}

void ThreadedDynamicVBO::RunDrawChunkCommand(GfxDevice& realDevice, ThreadedStreamBuffer& stream)
{
    DynamicVBO& vbo = realDevice.GetDynamicVBO();
    const DrawChunkRecord record = gfxstream::Read<DrawChunkRecord>(stream, 8);
    vbo.DrawChunk(record.channels, RealDeclaration(record.declaration));
    stream.ReadReleaseData();
}
