/*
 * Turns a polyline into strip vertices in the output space of worldToCamera and handles the memory
 * around that. A caller fills a LinePointScratch, takes a chunk from GetLineChunk, passes both to
 * Build3DLine, then calls DrawLineChunk. Build3DLine checks no pointers, so a null from either
 * earlier step must stop the caller, and the vertices must be written before the chunk is
 * released.
 */
#include "Runtime/Filters/Misc/LineBuilder.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"

namespace
{
// Falling ramps round down too: from 255 to 0 with t = 1, -255 >> 8 is -1 and the result is 254.
uint8_t LineTableByte(int from, int to, int t)
{
    // Floor division by 256 (an arithmetic shift).
    return static_cast<uint8_t>(from + (((to - from) * t) >> 8));
}

ColorRGBA32 LineTableColorAt(const ColorRGBA32* table, float s)
{
    // Fixed point over four segments: s = 0.5 gives 131071, so index 1 and t 255. At s = 1 it is
    // 262143, index 3, so index + 1 stays inside the five entries.
    const int f = static_cast<int>(s * 262143.0f);
    const int index = std::clamp(f >> 16, 0, 3);
    const int t = (f >> 8) & 0xFF;
    const ColorRGBA32& a = table[index];
    const ColorRGBA32& b = table[index + 1];
    return ColorRGBA32(LineTableByte(a.r, b.r, t), LineTableByte(a.g, b.g, t), LineTableByte(a.b, b.b, t), LineTableByte(a.a, b.a, t));
}

// The start and end colours as fractions, once per line.
struct LineColorRamp
{
    explicit LineColorRamp(const LineParameters& p)
        : start{p.m_StartColor.r / 255.0f, p.m_StartColor.g / 255.0f, p.m_StartColor.b / 255.0f, p.m_StartColor.a / 255.0f},
          end{p.m_EndColor.r / 255.0f, p.m_EndColor.g / 255.0f, p.m_EndColor.b / 255.0f, p.m_EndColor.a / 255.0f}
    {
    }
    static uint8_t Byte(float v) { return NormalizedToByte(v); }
    ColorRGBA32 At(float s) const
    {
        const float t = 1.0f - s;
        return ColorRGBA32(Byte(start[0] * t + end[0] * s), Byte(start[1] * t + end[1] * s), Byte(start[2] * t + end[2] * s),
                           Byte(start[3] * t + end[3] * s));
    }
    float start[4];
    float end[4];
};
} // namespace

void Build3DLine(LineParameters& p, const Vector3f* points, int count)
{
    const Matrix4x4f& m = p.worldToCamera;
    const bool swizzle = gGraphicsCaps.needsVertexColorSwizzle;
    const float last = static_cast<float>(count - 1);
    const LineColorRamp ramp(p);
    const ColorRGBA32* table = p.colorTable;
    MinMaxAABB& bounds = *p.outBounds;
    LineVertex* out = p.outVertices;
    Vector3f direction = Vector3f::zero;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f q = m.MultiplyPoint3(points[i]);
        // The last point has no successor, so it keeps the previous segment's direction; this also
        // avoids reading past points.
        if (i < count - 1)
            direction = q - m.MultiplyPoint3(points[i + 1]);
        const float s = static_cast<float>(i) / last;
        // With the camera at the origin, q crossed with direction is perpendicular to both view
        // ray and segment. For q = (0, 0, -5) and next point (1, 0, -5), cx is 0 and cy is 5; a
        // width of 1 then puts the vertices at y -0.5 and 0.5.
        const float cx = q.y * direction.z - q.z * direction.y;
        const float cy = q.z * direction.x - q.x * direction.z;
        const float lengthSqr = cx * cx + cy * cy;
        // Coinciding points, or a segment aimed straight at the camera, give length zero; k = 0
        // then leaves both vertices on q.
        const float k = lengthSqr != 0.0f ? 1.0f / std::sqrt(lengthSqr) : 0.0f;
        const float half = ((1.0f - s) * p.startWidth + p.endWidth * s) * 0.5f;
        const float ox = cx * k * half;
        const float oy = cy * k * half;
        ColorRGBA32 color = table != nullptr ? LineTableColorAt(table, s) : ramp.At(s);
        if (swizzle)
            std::swap(color.r, color.b);
        out[2 * i] = LineVertex{Vector3f(q.x - ox, q.y - oy, q.z), color, Vector2f(s, 1.0f)};
        out[2 * i + 1] = LineVertex{Vector3f(q.x + ox, q.y + oy, q.z), color, Vector2f(s, 0.0f)};
        bounds.Encapsulate(points[i]);
    }
}

LinePointScratch::LinePointScratch(size_t count) : m_Points(nullptr), m_Heap(nullptr)
{
    // 165 points need 1995 bytes and fit m_Stack; 166 need 2007 and go to the heap.
    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(Vector3f) + 15;
    if (bytes <= sizeof(m_Stack))
        m_Points = reinterpret_cast<Vector3f*>(m_Stack);
    else if (bytes <= SIZE_MAX)
    {
        m_Heap = ORVIK_MALLOC_NULL(kMemTempAlloc, static_cast<size_t>(bytes));
        m_Points = static_cast<Vector3f*>(m_Heap);
    }
}

LinePointScratch::~LinePointScratch()
{
    if (m_Heap != nullptr)
        ORVIK_FREE(kMemTempAlloc, m_Heap);
}

LineVertex* GetLineChunk(DynamicVBO& vbo, size_t pointCount)
{
    const uint64_t vertexCount = static_cast<uint64_t>(pointCount) * 2;
    // At 48 bytes a point this admits 44739242 points, so the 32-bit casts of the vertex count
    // lose nothing.
    if (vertexCount * sizeof(LineVertex) > kMaxLineChunkBytes)
        return nullptr;
    void* vertices = nullptr;
    if (!vbo.GetChunk(sizeof(LineVertex), static_cast<uint32_t>(vertexCount), 0, kPrimitiveTriangleStrip, &vertices, nullptr))
        return nullptr;
    return static_cast<LineVertex*>(vertices);
}

void DrawLineChunk(DynamicVBO& vbo, size_t pointCount, const ChannelAssigns& channels, bool release)
{
    if (release)
        vbo.ReleaseChunk(static_cast<uint32_t>(pointCount * 2), 0);
    // Looked up once per format manager.
    static MeshVertexFormatManager* s_Formats = nullptr;
    static MeshVertexFormat* s_Format = nullptr;
    MeshVertexFormatManager& formats = GetMeshVertexFormatManager();
    // A different manager makes the cached format stale, so both statics are replaced together.
    if (s_Formats != &formats || s_Format == nullptr)
    {
        s_Formats = &formats;
        s_Format = formats.GetDefault(kLineVertexChannels);
    }
    vbo.DrawChunk(channels, s_Format->GetVertexDeclaration(channels.GetTargetMap(), nullptr));
}
