// The immediate-mode vertex collector a device owns: vertices given one by
// one between Begin and End are written into chunks of 768 and drawn a chunk
// at a time, through the device's dynamic vertex buffer or a vertex buffer
// of its own.
#pragma once

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;
class IndexBuffer;
class VertexBuffer;

class DrawImmediate
{
public:
    struct ImmediateVert
    {
        Vector3f vertex;
        Vector3f normal;
        ColorRGBAf color;
        Vector3f texCoords[4];
    };
    static_assert(sizeof(ImmediateVert) == 88, "an immediate vertex takes 88 bytes");
    enum
    {
        kChunkVertices = 768,
        kQuadIndexCount = 1152
    };

    explicit DrawImmediate(GfxDevice* device = nullptr);
    ~DrawImmediate();
    DrawImmediate(const DrawImmediate&) = delete;
    DrawImmediate& operator=(const DrawImmediate&) = delete;

    void Begin(GfxPrimitiveType topology, const ChannelAssigns* channels);
    // Inline: a device's immediate calls forward here once per vertex.
    void Vertex(float x, float y, float z)
    {
        if (m_Write == nullptr)
            return;
        // Written straight into the chunk, field by field as the fields were
        // stored (see Color); the current vertex keeps its position too.
        ImmediateVert* out = m_Write++;
        out->vertex = Vector3f(x, y, z);
        out->normal = m_Current.normal;
#if defined(__SSE2__)
        _mm_storeu_ps(&out->color.r, _mm_loadu_ps(&m_Current.color.r));
#else
        out->color = m_Current.color;
#endif
        std::memcpy(out->texCoords, m_Current.texCoords, sizeof(out->texCoords));
        m_Current.vertex = Vector3f(x, y, z);
        // The count is tested in a register: a test of the count and the
        // topology as one wider read of the just-stored count would wait too.
        const int count = m_VertexCount + 1;
        m_VertexCount = count;
        if (count >= kChunkVertices - 1)
            ChunkAlmostFull(count, *out);
    }
    void Normal(float x, float y, float z)
    {
        m_Current.normal = Vector3f(x, y, z);
    }
    // The colour is stored and read back as one 16-byte block: a read that
    // spans several narrower stores waits until they reach the cache, and at
    // one vertex per call that wait dominates.
    void Color(float r, float g, float b, float a)
    {
#if defined(__SSE2__)
        _mm_storeu_ps(&m_Current.color.r, _mm_setr_ps(r, g, b, a));
#else
        m_Current.color = ColorRGBAf(r, g, b, a);
#endif
    }
    void TexCoord(int unit, float s, float t, float r);
    void TexCoordAll(float s, float t, float r);
    void End();
    // Resets the current vertex (the device's state was invalidated).
    void Invalidate();

private:
    // Vertex 767 of a strip is kept; vertex 768 flushes the chunk and opens
    // the next.
    void ChunkAlmostFull(int count, const ImmediateVert& written);
    bool OpenChunk();
    void FlushBuffer();

    GfxDevice* m_Device;
    ChannelAssigns m_Channels;
    ChannelAssigns m_DefaultChannels;
    VertexBuffer* m_VertexBuffer = nullptr;
    IndexBuffer* m_QuadIndexBuffer = nullptr;
    ImmediateVert* m_Write = nullptr;
    ImmediateVert m_Current;
    ImmediateVert m_Carried;
    GfxPrimitiveType m_Topology = kPrimitiveTriangles;
    int m_VertexCount = 0;
    bool m_UseDynamicVBO = false;
};
