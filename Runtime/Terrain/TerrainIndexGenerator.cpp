/*
 * Builds the triangle indices of one terrain patch, a grid of vertices with x and y from 0 to 16,
 * for a mask that says which edges keep all their vertices. GetIndexBuffer writes a triangle list
 * in three parts that meet without overlap: stitched edges, corners and interior.
 * GetOptimizedIndexStrip turns that list into a 16-bit strip once per mask and keeps it in a
 * shared table, which is set up at start or on first use and released by DestroyCachedStrip.
 */
#include "Runtime/Terrain/TerrainIndexGenerator.h"

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// A set bit keeps every vertex of that edge. A clear bit stitches it: the border uses only even
// vertices, so it fits a neighbour with half the resolution.
enum
{
    kLeft = 1,
    kRight = 2,
    kTop = 4,
    kBottom = 8,
};

// A null strip marks a mask that has not been built yet.
struct CachedStrip
{
    unsigned int count;
    uint16_t* strip;
};

CachedStrip* gCachedStrips = nullptr;

class IndexWriter
{
public:
    explicit IndexWriter(uint32_t* out) : m_Out(out), m_Count(0) {}

    // Checks no bound, so the buffer has to hold the largest list. That is the one with all four
    // bits set: 256 quads, 512 triangles, 1536 indices. All callers pass the corners in the same
    // winding, clockwise with x to the right and y up.
    void Triangle(int x0, int y0, int x1, int y1, int x2, int y2)
    {
        m_Out[m_Count++] = V(x0, y0);
        m_Out[m_Count++] = V(x1, y1);
        m_Out[m_Count++] = V(x2, y2);
    }
    unsigned int Count() const { return m_Count; }

private:
    // Vertices are numbered along y first. With a side of 17, (1, 2) becomes 19 and the last
    // vertex (16, 16) becomes 288.
    static uint32_t V(int x, int y) { return uint32_t(TerrainIndexGenerator::kPatchSide * x + y); }

    uint32_t* m_Out;
    unsigned int m_Count;
};

void WriteStitchedEdges(IndexWriter& w, int mask)
{
    if (!(mask & kLeft))
    {
        // The steps cover 2 to 14 along the edge and leave both ends to WriteCorners. For s = 2
        // the three triangles join border vertices (0, 2) and (0, 4) to (1, 2), (1, 3) and (1, 4);
        // (0, 3) is skipped, which is what closes the seam.
        for (int s = 2; s <= 12; s += 2)
        {
            w.Triangle(1, s, 0, s, 1, s + 1);
            w.Triangle(0, s, 0, s + 2, 1, s + 1);
            w.Triangle(0, s + 2, 1, s + 2, 1, s + 1);
        }
    }
    if (!(mask & kRight))
    {
        for (int s = 2; s <= 12; s += 2)
        {
            w.Triangle(15, s, 15, s + 1, 16, s);
            w.Triangle(16, s, 15, s + 1, 16, s + 2);
            w.Triangle(16, s + 2, 15, s + 1, 15, s + 2);
        }
    }
    if (!(mask & kTop))
    {
        for (int s = 2; s <= 12; s += 2)
        {
            w.Triangle(s, 16, s + 1, 15, s, 15);
            w.Triangle(s + 1, 15, s, 16, s + 2, 16);
            w.Triangle(s + 2, 16, s + 2, 15, s + 1, 15);
        }
    }
    if (!(mask & kBottom))
    {
        for (int s = 2; s <= 12; s += 2)
        {
            w.Triangle(s, 0, s, 1, s + 1, 1);
            w.Triangle(s + 1, 1, s + 2, 0, s, 0);
            w.Triangle(s + 2, 0, s + 1, 1, s + 2, 1);
        }
    }
}

// Fills the ends that the stitched edges leave open. Each corner has three forms, depending on
// which of its two edges are stitched; with neither stitched nothing is written, because the
// interior reaches into the corner.
void WriteCorners(IndexWriter& w, int mask)
{
    const bool left = (mask & kLeft) != 0, right = (mask & kRight) != 0;
    const bool top = (mask & kTop) != 0, bottom = (mask & kBottom) != 0;

    // Top-left: side edge left, end edge top.
    if (!left && !top)
    {
        // With both edges stitched, the border touches only (0, 14), (0, 16) and (2, 16); the odd
        // vertices (0, 15) and (1, 16) stay unused.
        w.Triangle(0, 14, 1, 15, 1, 14);
        w.Triangle(1, 15, 2, 16, 2, 15);
        w.Triangle(0, 16, 1, 15, 0, 14);
        w.Triangle(2, 16, 1, 15, 0, 16);
    }
    else if (!left)
    {
        // The top edge is complete here, so (1, 16) is used and only (0, 15) is skipped.
        w.Triangle(1, 15, 1, 14, 0, 14);
        w.Triangle(0, 16, 1, 15, 0, 14);
        w.Triangle(1, 15, 0, 16, 1, 16);
    }
    else if (!top)
    {
        w.Triangle(0, 16, 1, 15, 0, 15);
        w.Triangle(1, 15, 2, 16, 2, 15);
        w.Triangle(2, 16, 1, 15, 0, 16);
    }

    // Top-right: side edge right, end edge top.
    if (!right && !top)
    {
        w.Triangle(15, 15, 16, 14, 15, 14);
        w.Triangle(14, 16, 15, 15, 14, 15);
        w.Triangle(15, 15, 16, 16, 16, 14);
        w.Triangle(15, 15, 14, 16, 16, 16);
    }
    else if (!right)
    {
        w.Triangle(15, 14, 15, 15, 16, 14);
        w.Triangle(15, 15, 16, 16, 16, 14);
        w.Triangle(16, 16, 15, 15, 15, 16);
    }
    else if (!top)
    {
        w.Triangle(15, 15, 16, 16, 16, 15);
        w.Triangle(14, 16, 15, 15, 14, 15);
        w.Triangle(15, 15, 14, 16, 16, 16);
    }

    // Bottom-left: side edge left, end edge bottom.
    if (!left && !bottom)
    {
        w.Triangle(1, 1, 0, 2, 1, 2);
        w.Triangle(2, 0, 1, 1, 2, 1);
        w.Triangle(1, 1, 0, 0, 0, 2);
        w.Triangle(1, 1, 2, 0, 0, 0);
    }
    else if (!left)
    {
        w.Triangle(1, 2, 1, 1, 0, 2);
        w.Triangle(1, 1, 0, 0, 0, 2);
        w.Triangle(0, 0, 1, 1, 1, 0);
    }
    else if (!bottom)
    {
        w.Triangle(1, 1, 0, 0, 0, 1);
        w.Triangle(2, 0, 1, 1, 2, 1);
        w.Triangle(1, 1, 2, 0, 0, 0);
    }

    // Bottom-right: side edge right, end edge bottom.
    if (!right && !bottom)
    {
        w.Triangle(16, 2, 15, 1, 15, 2);
        w.Triangle(15, 1, 14, 0, 14, 1);
        w.Triangle(16, 0, 15, 1, 16, 2);
        w.Triangle(14, 0, 15, 1, 16, 0);
    }
    else if (!right)
    {
        w.Triangle(15, 1, 15, 2, 16, 2);
        w.Triangle(16, 0, 15, 1, 16, 2);
        w.Triangle(15, 1, 16, 0, 15, 0);
    }
    else if (!bottom)
    {
        w.Triangle(16, 0, 15, 1, 16, 1);
        w.Triangle(15, 1, 14, 0, 14, 1);
        w.Triangle(14, 0, 15, 1, 16, 0);
    }
}

void WriteInterior(IndexWriter& w, int mask)
{
    // The interior gives up one row or column of quads at each stitched edge and otherwise runs to
    // the border. Mask 0 leaves 14 by 14 quads, a full mask 16 by 16. These limits have to agree
    // with the strips and corners above, or gaps and overlaps appear.
    const int x0 = (mask & kLeft) ? 0 : 1;
    const int x1 = (mask & kRight) ? 16 : 15;
    const int y0 = (mask & kBottom) ? 0 : 1;
    const int y1 = (mask & kTop) ? 16 : 15;
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            w.Triangle(x, y, x, y + 1, x + 1, y + 1);
            w.Triangle(x, y, x + 1, y + 1, x + 1, y);
        }
    }
}

static RegisterRuntimeInitializeAndCleanup sCachedStripEntry(InitializeCachedStrip, DestroyCachedStrip);
} // namespace

// The caller owns the returned list and releases it under kMemVertexData, as
// GetOptimizedIndexStrip does.
uint32_t* TerrainIndexGenerator::GetIndexBuffer(int mask, unsigned int& count)
{
    mask &= kMaskCount - 1;
    uint32_t* indices = static_cast<uint32_t*>(ORVIK_MALLOC_ALIGNED(kMemVertexData, kMaxIndexCount * sizeof(uint32_t), 16));
    IndexWriter writer(indices);
    WriteStitchedEdges(writer, mask);
    WriteCorners(writer, mask);
    WriteInterior(writer, mask);
    count = writer.Count();
    return indices;
}

// The returned strip belongs to the cache: callers must not free it, and it is valid until
// DestroyCachedStrip runs.
const uint16_t* TerrainIndexGenerator::GetOptimizedIndexStrip(int mask, unsigned int& count)
{
    if (gCachedStrips == nullptr)
        InitializeCachedStrip();
    CachedStrip& cached = gCachedStrips[mask & (kMaskCount - 1)];
    if (cached.strip == nullptr)
    {
        unsigned int listCount = 0;
        uint32_t* list = GetIndexBuffer(mask, listCount);
        std::vector<uint32_t> strip;
        Stripify(list, int(listCount), strip);
        ORVIK_FREE(kMemVertexData, list);
        cached.strip = static_cast<uint16_t*>(ORVIK_MALLOC(kMemVertexData, (strip.size() + 1) * sizeof(uint16_t)));
        // Narrowing loses nothing, since vertex numbers of a patch with side 17 end at 288.
        for (size_t i = 0; i < strip.size(); ++i)
            cached.strip[i] = uint16_t(strip[i]);
        cached.count = unsigned(strip.size());
    }
    count = cached.count;
    return cached.strip;
}

// Does nothing when the table exists, so the registered start-up call and the call on first use
// can come in either order.
void InitializeCachedStrip()
{
    if (gCachedStrips != nullptr)
        return;
    gCachedStrips = static_cast<CachedStrip*>(ORVIK_MALLOC(kMemVertexData, sizeof(CachedStrip) * TerrainIndexGenerator::kMaskCount));
    // The allocation is raw memory; the null entries written here are what both the building and
    // the release of strips test for.
    for (int i = 0; i < TerrainIndexGenerator::kMaskCount; ++i)
        gCachedStrips[i] = CachedStrip{0, nullptr};
}

void DestroyCachedStrip()
{
    if (gCachedStrips == nullptr)
        return;
    for (int i = 0; i < TerrainIndexGenerator::kMaskCount; ++i)
    {
        if (gCachedStrips[i].strip != nullptr)
            ORVIK_FREE(kMemVertexData, gCachedStrips[i].strip);
    }
    ORVIK_FREE(kMemVertexData, gCachedStrips);
    // Clearing the pointer makes a second call harmless and lets a later request set up the table
    // anew.
    gCachedStrips = nullptr;
}
