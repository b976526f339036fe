// The immediate-mode vertex collector a device owns: vertices given one by
// one between Begin and End are written into chunks of 768 and drawn a chunk
// at a time, through the device's dynamic vertex buffer or a vertex buffer
// of its own.
#pragma once

#include <cstdint>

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
    void Vertex(float x, float y, float z);
    void Normal(float x, float y, float z) { m_Current.normal = Vector3f(x, y, z); }
    void Color(float r, float g, float b, float a);
    void TexCoord(int unit, float s, float t, float r);
    void TexCoordAll(float s, float t, float r);
    void End();
    // Resets the current vertex (the device's state was invalidated).
    void Invalidate();

private:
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
