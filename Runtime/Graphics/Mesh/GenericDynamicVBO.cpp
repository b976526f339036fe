/*
 * Lends the caller write pointers into one vertex and one 16-bit index buffer, then draws what was
 * written. A chunk goes through GetChunk, ReleaseChunk and DrawChunk in that order, with
 * m_ChunkOpen marking the time between the first two. ReleaseChunk stores the counts that
 * DrawChunk uses and then zeroes, so a released chunk is drawn at most once. Both buffers are
 * created on first need and kept until destruction.
 */
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, GfxBufferMode mode) : m_Device(device), m_Mode(mode) {}

GenericDynamicVBO::~GenericDynamicVBO()
{
    if (m_Vertices != nullptr)
        m_Device.DeleteVertexBuffer(m_Vertices);
    if (m_Indices != nullptr)
        m_Device.DeleteIndexBuffer(m_Indices);
}

bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, void** outVertices,
                                 void** outIndices)
{
    *outVertices = nullptr;
    if (outIndices != nullptr)
        *outIndices = nullptr;
    // The out pointers are already null here, so a refused call leaves no stale pointer with the
    // caller.
    if (m_ChunkOpen || stride == 0 || maxVertices == 0)
        return false;
    const size_t vertexBytes = static_cast<size_t>(stride) * maxVertices;
    if (m_Vertices == nullptr)
        m_Vertices = m_Device.CreateVertexBuffer();
    // The capacity only grows: after a 4,000-byte chunk, a 1,000-byte one reuses the storage and
    // is written from offset 0 again.
    if (vertexBytes > m_VertexCapacity)
    {
        m_Device.UpdateVertexBuffer(m_Vertices, m_Mode, kGfxBufferLabelInternal, vertexBytes, nullptr, 0);
        m_VertexCapacity = vertexBytes;
    }
    *outVertices = m_Device.BeginWriteVertices(m_Vertices, 0, vertexBytes);
    if (*outVertices == nullptr)
        return false;
    m_ChunkHasIndices = maxIndices > 0 && outIndices != nullptr;
    if (m_ChunkHasIndices)
    {
        const size_t indexBytes = static_cast<size_t>(maxIndices) * 2;
        if (m_Indices == nullptr)
            m_Indices = m_Device.CreateIndexBuffer();
        if (indexBytes > m_IndexCapacity)
        {
            m_Device.UpdateIndexBuffer(m_Indices, m_Mode, kGfxBufferLabelInternal, indexBytes, nullptr, 0);
            m_IndexCapacity = indexBytes;
        }
        *outIndices = m_Device.BeginWriteIndices(m_Indices, 0, indexBytes);
        if (*outIndices == nullptr)
        {
            // The vertex write has already begun, so it is ended with 0 bytes. m_ChunkOpen is
            // still false, which lets a later GetChunk try again.
            m_Device.EndWriteVertices(m_Vertices, 0);
            return false;
        }
    }
    m_Stride = stride;
    m_MaxVertices = maxVertices;
    m_MaxIndices = m_ChunkHasIndices ? maxIndices : 0;
    m_Topology = topology;
    m_ChunkOpen = true;
    return true;
}

void GenericDynamicVBO::ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten)
{
    if (!m_ChunkOpen)
        return;
    // More than the chunk holds would write past what the buffer mapped.
    if (verticesWritten > m_MaxVertices)
    {
        ErrorString(Format("Dynamic vertex buffer chunk released with %u vertices, but it holds %u", verticesWritten, m_MaxVertices));
        verticesWritten = m_MaxVertices;
    }
    if (indicesWritten > m_MaxIndices && m_ChunkHasIndices)
    {
        ErrorString(Format("Dynamic vertex buffer chunk released with %u indices, but it holds %u", indicesWritten, m_MaxIndices));
        indicesWritten = m_MaxIndices;
    }
    // Only the bytes really written are reported: 10 vertices of stride 24 end the write with 240,
    // however many were asked for.
    m_Device.EndWriteVertices(m_Vertices, static_cast<size_t>(verticesWritten) * m_Stride);
    if (m_ChunkHasIndices)
        m_Device.EndWriteIndices(m_Indices, static_cast<size_t>(indicesWritten) * 2);
    m_VertexCount = verticesWritten;
    // A chunk without indices ignores the caller's index count, so DrawChunk passes no index
    // buffer for it.
    m_IndexCount = m_ChunkHasIndices ? indicesWritten : 0;
    m_ChunkOpen = false;
}

void GenericDynamicVBO::DrawChunk(const ChannelAssigns& channels, VertexDeclaration* declaration)
{
    if (m_ChunkOpen || m_VertexCount == 0)
        return;
    VertexStreamSource stream;
    stream.buffer = m_Vertices;
    stream.stride = m_Stride;
    DrawBuffersRange range;
    range.topology = m_Topology;
    range.indexCount = m_IndexCount;
    range.vertexCount = m_VertexCount;
    m_Device.DrawBuffers(m_IndexCount > 0 ? m_Indices : nullptr, &stream, 1, &range, 1, declaration, channels);
    m_VertexCount = 0;
    m_IndexCount = 0;
}
