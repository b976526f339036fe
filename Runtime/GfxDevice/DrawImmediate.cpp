/*
 * Collects vertices one at a time into a mapped chunk and draws the chunk when it fills or when
 * End is called. Begin picks the channels and topology and opens a chunk; a non-null write pointer
 * is what marks a batch as open. FlushBuffer closes and draws the chunk and clears that pointer,
 * so a full chunk has to be reopened before more vertices are taken. Both storage paths, the
 * shared dynamic buffer and the private one, use the same vertex layout.
 */
#include "Runtime/GfxDevice/DrawImmediate.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexChannelsInfo.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{

// The 88-byte vertex as shader channels of one stream.
VertexChannelsInfo ImmediateLayout()
{
    VertexChannelsInfo info;
    info[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
    info[kShaderChannelNormal] = ChannelInfo{0, 12, kFormatFloat32, 3};
    info[kShaderChannelColor] = ChannelInfo{0, 24, kFormatFloat32, 4};
    // The sets start at bytes 40, 52, 64 and 76, and the last ends at 88, the size of the vertex.
    // These offsets must follow the field order of ImmediateVert.
    for (int set = 0; set < 4; ++set)
        info[kShaderChannelTexCoord0 + set] = ChannelInfo{0, static_cast<uint8_t>(40 + set * 12), kFormatFloat32, 3};
    return info;
}

const size_t kVertexBytes = sizeof(DrawImmediate::ImmediateVert);
} // namespace

DrawImmediate::DrawImmediate(GfxDevice* device) : m_Device(device)
{
    m_DefaultChannels.Bind(kShaderChannelVertex, kVertexCompVertex);
    m_DefaultChannels.Bind(kShaderChannelColor, kVertexCompColor);
    m_DefaultChannels.Bind(kShaderChannelNormal, kVertexCompNormal);
    for (int set = 0; set < 4; ++set)
        m_DefaultChannels.Bind(static_cast<ShaderChannel>(kShaderChannelTexCoord0 + set),
                               static_cast<VertexComponent>(kVertexCompTexCoord0 + set));
    m_UseDynamicVBO = gGraphicsCaps.hasImmediateThroughDynamicVBO;
    Invalidate();
}

DrawImmediate::~DrawImmediate()
{
    if (m_Device == nullptr)
        return;
    // Both buffers are created on first use, so either may still be null here.
    if (m_VertexBuffer != nullptr)
        m_Device->DeleteVertexBuffer(m_VertexBuffer);
    if (m_QuadIndexBuffer != nullptr)
        m_Device->DeleteIndexBuffer(m_QuadIndexBuffer);
}

void DrawImmediate::Invalidate()
{
    // The position, normal and texture coordinates start at zero; only the colour has another
    // default.
    m_Current = ImmediateVert();
    m_Current.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

void DrawImmediate::TexCoord(int unit, float s, float t, float r)
{
    // A unit outside 0 to 3 is ignored.
    if (unit >= 0 && unit < 4)
        m_Current.texCoords[unit] = Vector3f(s, t, r);
}

void DrawImmediate::TexCoordAll(float s, float t, float r)
{
    for (Vector3f& set : m_Current.texCoords)
        set = Vector3f(s, t, r);
}

// Maps room for a full chunk whatever the final count will be. On failure the write pointer is
// null, which makes Vertex and End do nothing until the next Begin.
bool DrawImmediate::OpenChunk()
{
    void* vertices = nullptr;
    if (m_UseDynamicVBO)
    {
        if (!m_Device->GetDynamicVBO().GetChunk(static_cast<uint32_t>(kVertexBytes), kChunkVertices, 0, m_Topology, &vertices, nullptr))
            vertices = nullptr;
    }
    else
        vertices = m_Device->BeginWriteVertices(m_VertexBuffer, 0, kVertexBytes * kChunkVertices);
    m_Write = static_cast<ImmediateVert*>(vertices);
    m_VertexCount = 0;
    return m_Write != nullptr;
}

void DrawImmediate::Begin(GfxPrimitiveType topology, const ChannelAssigns* channels)
{
    // A second Begin before End is ignored, and the open batch goes on with its own topology and
    // channels.
    if (m_Write != nullptr || m_Device == nullptr)
        return;
    // The private buffer holds exactly one chunk, 768 * 88 = 67584 bytes, and is reused for every
    // later one.
    if (!m_UseDynamicVBO && m_VertexBuffer == nullptr)
    {
        m_VertexBuffer = m_Device->CreateVertexBuffer();
        m_Device->UpdateVertexBuffer(m_VertexBuffer, kGfxBufferModeDynamic, kGfxBufferLabelInternal, kVertexBytes * kChunkVertices, nullptr,
                                     0);
    }
    // The assignment is copied, so the caller's object need not outlive this call.
    m_Channels = channels != nullptr ? *channels : m_DefaultChannels;
    m_Topology = topology;
    OpenChunk();
    // Attributes set before Begin are dropped; each batch starts from the defaults.
    Invalidate();
}

// Vertex calls this for the last two places of a chunk. 768 divides by 2, 3 and 4, so separate
// lines, triangles and quads never straddle two chunks. A triangle strip does, and its next
// triangle needs the last two vertices again. As 768 is even, the new chunk starts on the same
// winding as the strip had there.
void DrawImmediate::ChunkAlmostFull(int count, const ImmediateVert& written)
{
    if (count == kChunkVertices - 1 && m_Topology == kPrimitiveTriangleStrip)
        m_Carried = written;
    if (count == kChunkVertices)
    {
        // The flush must come first: it clears the write pointer and count that OpenChunk then
        // sets for the new chunk.
        FlushBuffer();
        if (!OpenChunk())
            return;
        if (m_Topology == kPrimitiveTriangleStrip)
        {
            *m_Write++ = m_Carried;
            *m_Write++ = m_Current;
            m_VertexCount = 2;
        }
    }
}

void DrawImmediate::End()
{
    if (m_Write != nullptr)
        FlushBuffer();
}

void DrawImmediate::FlushBuffer()
{
    const int primitives = GetPrimitiveCount(m_Topology, m_VertexCount);
    VertexDeclaration* declaration = m_Device->GetVertexDeclaration(ImmediateLayout());
    if (m_UseDynamicVBO)
    {
        DynamicVBO& vbo = m_Device->GetDynamicVBO();
        // The chunk is given back even when there is nothing to draw, with the count really
        // written instead of the 768 asked for.
        vbo.ReleaseChunk(static_cast<uint32_t>(m_VertexCount), 0);
        if (primitives > 0)
            vbo.DrawChunk(m_Channels, declaration);
    }
    else
    {
        m_Device->EndWriteVertices(m_VertexBuffer, m_VertexCount * kVertexBytes);
        if (primitives > 0)
        {
            VertexStreamSource stream;
            stream.buffer = m_VertexBuffer;
            stream.stride = static_cast<uint32_t>(kVertexBytes);
            DrawBuffersRange range;
            range.topology = m_Topology;
            range.vertexCount = static_cast<uint32_t>(m_VertexCount);
            IndexBuffer* indices = nullptr;
            // Quads are drawn as indexed triangles when the device lacks them. 1152 indices make
            // 192 quads, which are the 768 vertices of a full chunk, so one index buffer serves
            // every count.
            if (m_Topology == kPrimitiveQuads && !gGraphicsCaps.hasNativeQuad)
            {
                if (m_QuadIndexBuffer == nullptr)
                {
                    uint16_t quadIndices[kQuadIndexCount];
                    for (int quad = 0; quad < kQuadIndexCount / 6; ++quad)
                    {
                        // Quad 1 has c = 4 and gives 5, 6, 4 and 6, 7, 4: both triangles share the
                        // diagonal from the first corner to the third.
                        const uint16_t c = static_cast<uint16_t>(quad * 4);
                        const uint16_t six[6] = {static_cast<uint16_t>(c + 1), static_cast<uint16_t>(c + 2), c,
                                                 static_cast<uint16_t>(c + 2), static_cast<uint16_t>(c + 3), c};
                        std::memcpy(quadIndices + quad * 6, six, sizeof(six));
                    }
                    m_QuadIndexBuffer = m_Device->CreateIndexBuffer();
                    m_Device->UpdateIndexBuffer(m_QuadIndexBuffer, kGfxBufferModeImmutable, kGfxBufferLabelInternal, sizeof(quadIndices),
                                                quadIndices, 0);
                }
                indices = m_QuadIndexBuffer;
                range.topology = kPrimitiveTriangles;
                // Only whole quads count: 10 vertices give 10 / 4 * 6 = 12 indices, and the last
                // two vertices are not drawn.
                range.indexCount = static_cast<uint32_t>(m_VertexCount / 4 * 6);
            }
            m_Device->DrawBuffers(indices, &stream, 1, &range, 1, declaration, m_Channels);
        }
    }
    // Lets the next Begin through, and makes further Vertex calls do nothing until a chunk is
    // opened.
    m_Write = nullptr;
    m_VertexCount = 0;
}
