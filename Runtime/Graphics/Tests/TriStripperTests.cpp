// Triangle lists to strips and back: the documented cases, the round trip on
// random manifold patches (every triangle back with its winding), triangle
// counts, appending, and the array form's capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "External/Tristripper/Striper.h"
#include "Runtime/Graphics/TriStripper.h"

namespace
{
typedef std::vector<uint32_t> Indices;

Indices StripOf(const Indices& triangles, bool* ok = nullptr)
{
    // The 99 is a marker that must be gone afterwards: the refused and empty cases expect an empty
    // strip, so Stripify has to clear the vector even when it returns false.
    Indices strip = {99};
    const bool result = Stripify(triangles.data(), int(triangles.size()), strip);
    if (ok != nullptr)
        *ok = result;
    return strip;
}

TEST(TriStripperTest, StripifyCases)
{
    struct Case
    {
        Indices triangles;
        bool ok;
        Indices strip;
    };
    // Joining two separate triangles shows in {2, 0, 1, 1, 5, 5, 5, 3, 4}: the windows at
    // positions 1 to 5 each repeat an index and draw nothing, and 5, 3, 4 starts at position 6.
    // The third 5 keeps that position even; at an odd one the triangle would come back with its
    // winding reversed.
    const Case cases[] = {
        {{0, 1, 2}, true, {2, 0, 1}},
        {{0, 1, 2, 2, 1, 3}, true, {3, 2, 1, 0}},
        {{0, 1, 2, 3, 4, 5}, true, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
        // Three triangles on the edge 0-1.
        {{0, 1, 2, 1, 0, 3, 0, 1, 4}, false, {}},
        {{7}, true, {}},
        {{7, 8}, true, {}},
        {{}, false, {}},
    };
    for (const Case& c : cases)
    {
        // Starting from the opposite of the expected value makes the check fail if no result is
        // written.
        bool ok = !c.ok;
        const Indices strip = StripOf(c.triangles, &ok);
        EXPECT_EQ(c.ok, ok) << ::testing::PrintToString(c.triangles);
        EXPECT_EQ(c.strip, strip) << ::testing::PrintToString(c.triangles);
        // The strip must hold no spare capacity. For an empty result that means zero, so even the
        // one-element buffer of the marker has to be released.
        EXPECT_EQ(strip.size(), strip.capacity());
    }
}

TEST(TriStripperTest, DestripifyAndCountCases)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        int count;
        Indices triangles;
    };
    // In the second strip the windows 1, 2, 2 and 2, 2, 3 are degenerate and not counted. The
    // window 2, 3, 4 starts at the odd position 3, so its first two indices swap and it comes out
    // as 3, 2, 4.
    const Case cases[] = {
        {{0, 1, 2, 3}, 2, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 2, 3, 4}, 2, {0, 1, 2, 3, 2, 4}},
        {{0, 1}, 0, {}},
        {{}, 0, {}},
    };
    for (const Case& c : cases)
    {
        const int n = int(c.strip.size());
        EXPECT_EQ(c.count, CountTrianglesInStrip(c.strip.data(), n));
        const Indices strip32(c.strip.begin(), c.strip.end());
        EXPECT_EQ(c.count, CountTrianglesInStrip(strip32.data(), n));
        // Vector forms append after what the vector holds.
        std::vector<uint32_t> out = {42};
        Destripify(c.strip.data(), n, out);
        Indices expected = {42};
        expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
        EXPECT_EQ(expected, out);
        std::vector<uint16_t> out16 = {42};
        Destripify(c.strip.data(), n, out16);
        EXPECT_EQ(expected, Indices(out16.begin(), out16.end()));
        out = {42};
        Destripify(strip32.data(), n, out);
        EXPECT_EQ(expected, out);
        // Array forms write exactly the triangles.
        std::vector<uint32_t> array(c.triangles.size() + 3, 77);
        // The return value counts indices, not triangles. Here the array has three entries to
        // spare, while the 16-bit one below is exactly full, so a capacity equal to the need must
        // also work.
        EXPECT_EQ(int(c.triangles.size()), Destripify(c.strip.data(), n, array.data(), int(array.size())));
        EXPECT_EQ(c.triangles, Indices(array.begin(), array.begin() + c.triangles.size()));
        std::vector<uint16_t> array16(c.triangles.size(), 77);
        EXPECT_EQ(int(c.triangles.size()), Destripify(c.strip.data(), n, array16.data(), int(array16.size())));
        EXPECT_EQ(c.triangles, Indices(array16.begin(), array16.end()));
    }
}

TEST(TriStripperTest, ArrayDestripifyWritesNoMoreThanItsCapacity)
{
    const std::vector<uint16_t> strip = {0, 1, 2, 3, 4, 5};
    for (int capacity : {0, 2, 3, 5, 8})
    {
        std::vector<uint32_t> out(12, 77);
        const int written = Destripify(strip.data(), int(strip.size()), out.data(), capacity);
        // The strip holds 4 triangles, 12 indices in full. A capacity of 8 takes whole triangles
        // only: 8 / 3 * 3 = 6 indices; a capacity of 2 takes none.
        EXPECT_EQ(capacity / 3 * 3, written) << capacity;
        // From the capacity on, the fill value 77 must be untouched.
        for (size_t i = size_t(capacity); i < out.size(); ++i)
            EXPECT_EQ(77u, out[i]) << capacity;
    }
}

// Each triangle rotated so its smallest index comes first (winding kept).
std::vector<std::array<uint32_t, 3>> Canonical(const Indices& triangles)
{
    std::vector<std::array<uint32_t, 3>> out;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        std::array<uint32_t, 3> t = {triangles[i], triangles[i + 1], triangles[i + 2]};
        // Rotation keeps the cyclic order, so 2, 0, 1 becomes 0, 1, 2 while the reversed 1, 0, 2
        // becomes 0, 2, 1. A flipped triangle therefore still compares as different.
        while (t[0] != std::min({t[0], t[1], t[2]}))
            std::rotate(t.begin(), t.begin() + 1, t.end());
        out.push_back(t);
    }
    // Sorting removes the order of the triangles from the comparison but keeps duplicates, so a
    // triangle returned twice is noticed.
    std::sort(out.begin(), out.end());
    return out;
}

Indices RandomGrid(std::mt19937& random, int width, int height)
{
    Indices triangles;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The corners run around the cell: with a width of 2 the first cell has a = 0, b = 1,
            // c = 4, d = 3. Both ways of cutting it keep that direction, so neighbouring triangles
            // cross their shared edge in opposite directions.
            const uint32_t a = uint32_t(y * (width + 1) + x), b = a + 1, c = a + uint32_t(width) + 2, d = a + uint32_t(width) + 1;
            if (random() & 1)
                triangles.insert(triangles.end(), {a, b, c, a, c, d});
            else
                triangles.insert(triangles.end(), {a, b, d, b, c, d});
        }
    // Any order of the faces.
    std::vector<std::array<uint32_t, 3>> faces;
    for (size_t i = 0; i < triangles.size(); i += 3)
        faces.push_back({triangles[i], triangles[i + 1], triangles[i + 2]});
    // Whole faces are shuffled, not single indices, which would destroy the winding and the shared
    // edges.
    std::shuffle(faces.begin(), faces.end(), random);
    triangles.clear();
    for (const auto& f : faces)
        triangles.insert(triangles.end(), f.begin(), f.end());
    return triangles;
}

// A closed UV sphere: fans at the poles, quads split in two between.
Indices Sphere(int rings, int segments)
{
    Indices triangles;
    const uint32_t top = 0, bottom = 1;
    // Vertices 0 and 1 are the poles, and the rings 1 to rings - 1 follow. The modulo closes the
    // seam: with 3 segments, ring(1, 3) is vertex 2 again, the same as ring(1, 0).
    auto ring = [&](int r, int s) { return uint32_t(2 + (r - 1) * segments + (s % segments)); };
    for (int s = 0; s < segments; ++s)
    {
        triangles.insert(triangles.end(), {top, ring(1, s + 1), ring(1, s)});
        triangles.insert(triangles.end(), {bottom, ring(rings - 1, s), ring(rings - 1, s + 1)});
    }
    for (int r = 1; r < rings - 1; ++r)
        for (int s = 0; s < segments; ++s)
            triangles.insert(triangles.end(),
                             {ring(r, s), ring(r, s + 1), ring(r + 1, s + 1), ring(r, s), ring(r + 1, s + 1), ring(r + 1, s)});
    return triangles;
}

TEST(TriStripperTest, RoundTripKeepsEveryTriangleAndItsWinding)
{
    // The fixed seed makes the grid sizes and diagonals repeat from run to run.
    std::mt19937 random(62);
    std::vector<Indices> meshes = {Sphere(12, 20), Sphere(3, 3)};
    for (int i = 0; i < 12; ++i)
        meshes.push_back(RandomGrid(random, 1 + int(random() % 30), 1 + int(random() % 30)));
    for (const Indices& triangles : meshes)
    {
        Indices strip;
        ASSERT_TRUE(Stripify(triangles.data(), int(triangles.size()), strip));
        Indices back;
        Destripify(strip.data(), int(strip.size()), back);
        EXPECT_EQ(int(triangles.size() / 3), CountTrianglesInStrip(strip.data(), int(strip.size())));
        EXPECT_EQ(Canonical(triangles), Canonical(back)) << triangles.size();
    }
}

TEST(TriStripperTest, TheStriperResultIsOneJoinedStrip)
{
    const uint32_t faces[] = {0, 1, 2, 3, 4, 5};
    STRIPERCREATE create;
    create.NbFaces = 2;
    create.DFaces = faces;
    Striper striper;
    STRIPERRESULT result;
    // Compute must refuse to run before an Init has succeeded.
    EXPECT_FALSE(striper.Compute(result));
    ASSERT_TRUE(striper.Init(create));
    ASSERT_TRUE(striper.Compute(result));
    EXPECT_EQ(1u, result.NbStrips);
    // This has to stop the test on a mismatch, since the next check reads nine entries from
    // StripRuns.
    ASSERT_EQ(9u, result.StripLengths[0]);
    EXPECT_EQ((Indices{2, 0, 1, 1, 5, 5, 5, 3, 4}), Indices(result.StripRuns, result.StripRuns + 9));
    // More faces than the adjacency links can name.
    create.NbFaces = 1u << 30;
    // The face array still holds six indices, so Init has to refuse by the count before it reads
    // any faces.
    EXPECT_FALSE(striper.Init(create));
    // The failed Init must also drop the faces of the earlier good one, or Compute would succeed
    // with old data.
    EXPECT_FALSE(striper.Compute(result));
}
} // namespace
