// The patch triangulations of every edge mask: their triangle and vertex
// counts, a coverage raster (every cell covered once with one winding), the
// even vertices of stitched edges, and the cached strips that give the same
// triangles back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
struct Point
{
    double x, y;
};

Point VertexPoint(uint32_t index)
{
    return Point{double(index / 17), double(index % 17)};
}

double Cross(const Point& a, const Point& b, const Point& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

std::vector<uint32_t> TriangleList(int mask)
{
    unsigned int count = 0;
    uint32_t* indices = TerrainIndexGenerator::GetIndexBuffer(mask, count);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(indices) % 16);
    std::vector<uint32_t> list(indices, indices + count);
    ORVIK_FREE(kMemVertexData, indices);
    return list;
}

// Each triangle rotated to start at its lowest index, so that two lists
// holding the same wound triangles compare equal as sets.
std::multiset<std::array<uint32_t, 3>> Triangles(const std::vector<uint32_t>& list)
{
    std::multiset<std::array<uint32_t, 3>> out;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
    {
        std::array<uint32_t, 3> t = {list[i], list[i + 1], list[i + 2]};
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.insert(t);
    }
    return out;
}

int StitchedEdges(int mask)
{
    return 4 - __builtin_popcount(unsigned(mask & 15));
}

// Sample points inside one cell that lie on no line of slope 0, ±1/2, ±1,
// ±2 or infinite through two vertices, so no triangle edge touches them.
constexpr Point kSamples[] = {{0.3, 0.45}, {0.7, 0.2}, {0.15, 0.8}, {0.6, 0.65}};

TEST(TerrainIndexGenerator, EveryMaskCoversEachCellOnceWithOneWinding)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        const std::vector<uint32_t> list = TriangleList(mask);
        ASSERT_EQ(size_t(3 * (512 - 8 * StitchedEdges(mask))), list.size());
        int covered[16][16][4] = {};
        double area = 0.0;
        for (size_t i = 0; i < list.size(); i += 3)
        {
            const Point a = VertexPoint(list[i]), b = VertexPoint(list[i + 1]), c = VertexPoint(list[i + 2]);
            const double signedArea = Cross(a, b, c);
            // Clockwise with x to the right and y upwards.
            ASSERT_LT(signedArea, 0.0) << "triangle " << i / 3;
            area -= signedArea / 2.0;
            // The cells of the triangle's bounding box.
            const int xMin = int(std::min({a.x, b.x, c.x})), xMax = int(std::max({a.x, b.x, c.x}));
            const int yMin = int(std::min({a.y, b.y, c.y})), yMax = int(std::max({a.y, b.y, c.y}));
            for (int x = xMin; x < xMax; ++x)
                for (int y = yMin; y < yMax; ++y)
                    for (int s = 0; s < 4; ++s)
                    {
                        const Point p{x + kSamples[s].x, y + kSamples[s].y};
                        if (Cross(a, b, p) < 0.0 && Cross(b, c, p) < 0.0 && Cross(c, a, p) < 0.0)
                            ++covered[x][y][s];
                    }
        }
        EXPECT_DOUBLE_EQ(256.0, area);
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int s = 0; s < 4; ++s)
                    ASSERT_EQ(1, covered[x][y][s]) << "cell " << x << ", " << y << " sample " << s;
    }
}

TEST(TerrainIndexGenerator, StitchedEdgesUseOnlyTheirEvenVertices)
{
    // Each edge's bit and its vertices V(x, y) by position along it.
    struct Edge
    {
        int bit;
        uint32_t (*vertex)(int i);
    } edges[] = {
        {1, [](int i) { return uint32_t(i); }},
        {2, [](int i) { return uint32_t(17 * 16 + i); }},
        {4, [](int i) { return uint32_t(17 * i + 16); }},
        {8, [](int i) { return uint32_t(17 * i); }},
    };
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        const std::vector<uint32_t> list = TriangleList(mask);
        const std::set<uint32_t> used(list.begin(), list.end());
        EXPECT_EQ(size_t(289 - 8 * StitchedEdges(mask)), used.size());
        for (const Edge& edge : edges)
        {
            for (int i = 0; i <= 16; ++i)
            {
                const bool expected = (mask & edge.bit) != 0 || i % 2 == 0;
                EXPECT_EQ(expected, used.count(edge.vertex(i)) == 1) << "edge bit " << edge.bit << " vertex " << i;
            }
        }
    }
}

TEST(TerrainIndexGenerator, CachedStripsHoldTheListsTrianglesAndIgnoreHighMaskBits)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        unsigned int count = 0;
        const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(mask, count);
        ASSERT_NE(nullptr, strip);
        std::vector<uint32_t> back;
        Destripify(strip, int(count), back);
        EXPECT_EQ(Triangles(TriangleList(mask)), Triangles(back));
        // Built once: the same strip again, and for any mask with the same low bits.
        for (int high : {mask, mask + 16, mask + 32 * 16})
        {
            unsigned int again = 0;
            EXPECT_EQ(strip, TerrainIndexGenerator::GetOptimizedIndexStrip(high, again)) << high;
            EXPECT_EQ(count, again);
        }
    }
}
} // namespace
