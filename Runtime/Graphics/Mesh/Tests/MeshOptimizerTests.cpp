// Vertex-cache order: the documented three-triangle cases, the fast form
// against a literal quadratic scan on random meshes, cache misses counted by
// meshoptimizer, and the renumbering of vertices with skin and blend shapes.
#include <gtest/gtest.h>

#include <meshoptimizer.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Runtime/Graphics/Mesh/MeshOptimizer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshEditingTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace meshbits;
typedef std::vector<uint32_t> Indices;

// Runs the optimizer with a cache of 16 entries. It expects the number of triangles, not of
// indices, and a destination as long as the source. A new optimizer for each call keeps results
// independent of earlier ones.
Indices Optimize(const Indices& source, uint32_t vertexCount)
{
    Indices dest(source.size());
    VertexCacheOptimizer<unsigned int, 16> optimizer;
    optimizer.OptimizeTriangles(dest.data(), vertexCount, source.data(), uint32_t(source.size() / 3));
    return dest;
}

Indices DeOptimize(const Indices& source, uint32_t vertexCount)
{
    Indices dest(source.size());
    VertexCacheDeOptimizer<unsigned int, 16> optimizer;
    optimizer.DeOptimizeTriangles(dest.data(), vertexCount, source.data(), uint32_t(source.size() / 3));
    return dest;
}

// The choice as written: scan every remaining triangle in order, score 1 +
// cached vertices, first of the highest, a 4 at once.
Indices LiteralOptimize(const Indices& source, uint32_t vertexCount)
{
    const size_t triangles = source.size() / 3;
    // The front is the oldest entry and 0xFFFFFFFF marks an empty place. The size stays at 16,
    // since each insertion removes the front first.
    std::vector<uint32_t> cache(16, 0xFFFFFFFFu);
    // Bytes and plain pointers rather than std::vector<bool> in the scan:
    // the scan is quadratic, and each bit access is several calls in an
    // unoptimised build.
    std::vector<uint8_t> emittedBytes(triangles, 0), cachedBytes(vertexCount, 0);
    uint8_t* const emitted = emittedBytes.data();
    uint8_t* const cached = cachedBytes.data();
    const uint32_t* const corners = source.data();
    Indices out;
    for (size_t step = 0; step < triangles; ++step)
    {
        size_t best = 0;
        int bestScore = 0;
        for (size_t t = 0; t < triangles; ++t)
        {
            if (emitted[t])
                continue;
            // Corners are counted one by one, so a repeated vertex counts each time: a triangle
            // (7, 7, 7) scores 4 when 7 is cached. The fast form must agree on this as well.
            const int score = 1 + cached[corners[t * 3]] + cached[corners[t * 3 + 1]] + cached[corners[t * 3 + 2]];
            // Strictly greater keeps the first triangle among equals. A waiting triangle scores at
            // least 1, so it beats the starting 0 and best cannot stay on one already emitted.
            if (score > bestScore)
            {
                bestScore = score;
                best = t;
                // No score can exceed 4, so stopping here picks the same triangle as a full scan.
                if (score == 4)
                    break;
            }
        }
        emitted[best] = 1;
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t v = source[best * 3 + k];
            out.push_back(v);
            // A hit does not move the vertex to the back, which makes this a first-in, first-out
            // cache and not a least-recently-used one.
            if (cached[v])
                continue;
            // The empty marker must not be used as an index into cached, which has vertexCount
            // entries.
            if (cache[0] != 0xFFFFFFFFu)
                cached[cache[0]] = 0;
            cache.erase(cache.begin());
            cache.push_back(v);
            cached[v] = 1;
        }
    }
    return out;
}

// A grid of quads, each split along a random diagonal.
Indices RandomGrid(std::mt19937& random, int width, int height)
{
    Indices out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Each row has width + 1 vertices, and a, b, c, d go round the quad. With width 4, the
            // quad at x = 1, y = 0 has a = 1, b = 2, c = 7 and d = 6. Both ways of splitting it
            // keep the same winding.
            const uint32_t a = uint32_t(y * (width + 1) + x), b = a + 1, c = a + uint32_t(width) + 2, d = a + uint32_t(width) + 1;
            if (random() & 1)
                out.insert(out.end(), {a, b, c, a, c, d});
            else
                out.insert(out.end(), {a, b, d, b, c, d});
        }
    return out;
}

Indices ShuffledTriangles(const Indices& source, std::mt19937& random)
{
    // Shuffles triangle numbers and copies whole triples, so the corners inside a triangle keep
    // their order and winding.
    std::vector<size_t> order(source.size() / 3);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    Indices out;
    for (size_t t : order)
        out.insert(out.end(), source.begin() + t * 3, source.begin() + t * 3 + 3);
    return out;
}

size_t Misses(const Indices& indices, size_t vertexCount)
{
    // Counts with the same cache size of 16 as the optimizer is given, or the comparison would
    // mean little. The two zeros switch off the warp and primitive group limits, leaving a plain
    // first-in, first-out cache.
    return meshopt_analyzeVertexCache(indices.data(), indices.size(), vertexCount, 16, 0, 0).vertices_transformed;
}

// Small cases whose order can be followed by hand, together with the damaged-index case and the
// hit and miss counters.
TEST(VertexCacheOptimizerTest, ThreeTriangleCases)
{
    const Indices strip = {0, 1, 2, 1, 2, 3, 2, 3, 4};
    // After (0, 1, 2), the triangle (1, 2, 3) has two cached corners and (2, 3, 4) has one, so the
    // given order is already the chosen one.
    EXPECT_EQ(strip, Optimize(strip, 5));
    const Indices apart = {3, 4, 5, 0, 1, 2};
    // Nothing is shared, so both triangles score alike and the first in the source goes first.
    EXPECT_EQ(apart, Optimize(apart, 6));
    // The reverse choice: after (0, 1, 2) the triangle with just one cached corner, (2, 3, 4), is
    // preferred to the one with two.
    EXPECT_EQ((Indices{0, 1, 2, 2, 3, 4, 1, 2, 3}), DeOptimize(strip, 5));
    // An index past the vertex count leaves the order alone.
    const Indices damaged = {3, 4, 9, 0, 1, 2};
    EXPECT_EQ(damaged, Optimize(damaged, 6));
    VertexCacheOptimizer<unsigned int, 16> counting;
    Indices dest(9);
    counting.OptimizeTriangles(dest.data(), 5, strip.data(), 3);
    // The strip has nine corners. Each of its five vertices misses once, and the other four
    // corners are hits.
    EXPECT_EQ(5u, counting.GetMisses());
    EXPECT_EQ(4u, counting.GetHits());
}

// The seed is fixed, so a failure can be repeated with the same standard library; how std::shuffle
// uses the generator is left to the library. Equality with the literal scan is the strict check,
// and the miss counts show that the chosen order also helps.
TEST(VertexCacheOptimizerTest, SameOrderAsTheLiteralScanAndFewerMissesThanShuffled)
{
    std::mt19937 random(62);
    size_t engineMisses = 0, shuffledMisses = 0, peerMisses = 0;
    for (int round = 0; round < 8; ++round)
    {
        const int width = 4 + int(random() % 40), height = 4 + int(random() % 40);
        const uint32_t vertexCount = uint32_t((width + 1) * (height + 1));
        const Indices shuffled = ShuffledTriangles(RandomGrid(random, width, height), random);
        const Indices ours = Optimize(shuffled, vertexCount);
        ASSERT_EQ(LiteralOptimize(shuffled, vertexCount), ours) << width << "x" << height;
        // Random triangles of a small vertex pool too (shared, repeated vertices).
        Indices soup(300 * 3);
        for (uint32_t& v : soup)
            v = random() % 50;
        ASSERT_EQ(LiteralOptimize(soup, 50), Optimize(soup, 50));

        const size_t mine = Misses(ours, vertexCount), before = Misses(shuffled, vertexCount);
        EXPECT_LT(mine, before);
        Indices peer(shuffled.size());
        // Serves for the printed comparison alone; no check depends on how the engine does against
        // it.
        meshopt_optimizeVertexCacheFifo(peer.data(), shuffled.data(), shuffled.size(), vertexCount, 16);
        engineMisses += mine;
        shuffledMisses += before;
        peerMisses += Misses(peer, vertexCount);
    }
    std::printf("cache misses over 8 shuffled grids: engine %zu, shuffled %zu, meshoptimizer fifo %zu\n", engineMisses, shuffledMisses,
                peerMisses);
}

// Vertices are renumbered in order of first use across the submeshes: 4, 3, 2 and then 0 become 0,
// 1, 2 and 3, and vertex 1 is dropped. Everything stored for a vertex must follow the same
// mapping: position, bone weights and blend shape entries.
TEST_F(MeshEditingTest, ReorderingVerticesDropsUnusedOnesWithTheirSkinAndShapes)
{
    Mesh& mesh = Make("Reordered");
    // Vertex 1 is used by no triangle.
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(9, 9, 9), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetSubMeshCount(2);
    const std::vector<uint32_t> first = {4, 3, 2}, second = {0, 2, 3};
    ASSERT_TRUE(mesh.SetIndices(first.data(), 3, 0, kPrimitiveTriangles));
    ASSERT_TRUE(mesh.SetIndices(second.data(), 3, 1, kPrimitiveTriangles));
    // Each vertex gets its own old number as bone index, so the skin read back afterwards names
    // the vertex it came from.
    std::vector<BoneInfluence> skin(5);
    for (int v = 0; v < 5; ++v)
        skin[v] = BoneInfluence{{1, 0, 0, 0}, {v, 0, 0, 0}};
    ASSERT_TRUE(mesh.SetBoneWeights(skin.data(), 5));
    BlendShapeData shapes;
    BlendShape frame;
    dynamic_array<Vector3f> deltas(5, Vector3f(0, 0, 1));
    SetBlendShapeVertices(deltas, dynamic_array<Vector3f>(), dynamic_array<Vector3f>(), shapes.vertices, frame);
    shapes.shapes.push_back(frame);
    BlendShape second_frame;
    // The second frame moves two vertices: 1, which is about to be dropped, and 3, which becomes
    // vertex 1. The two deltas differ, so it shows which one survived.
    dynamic_array<Vector3f> one(5, Vector3f::zero);
    one[1] = Vector3f(0, 0, 2);
    one[3] = Vector3f(0, 0, 3);
    SetBlendShapeVertices(one, dynamic_array<Vector3f>(), dynamic_array<Vector3f>(), shapes.vertices, second_frame);
    shapes.shapes.push_back(second_frame);
    BlendShapeChannel channel;
    InitializeChannel("Lift", 0, 2, channel);
    shapes.channels.push_back(channel);
    // One full weight for each of the channel's two frames.
    shapes.fullWeights.push_back(50.0f);
    shapes.fullWeights.push_back(100.0f);
    mesh.SwapBlendShapeData(shapes);

    OptimizeReorderVertexBuffer(mesh);
    ASSERT_EQ(4u, mesh.GetVertexCount());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), Triangles(mesh, 0));
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 1}), Triangles(mesh, 1));
    EXPECT_EQ((std::vector<Vector3f>{positions[4], positions[3], positions[2], positions[0]}), ReadPositions(mesh));
    const dynamic_array<BoneInfluence, 16>& outSkin = mesh.GetSharedMeshData().m_Skinning.m_Skin;
    ASSERT_EQ(4u, outSkin.size());
    EXPECT_EQ((std::vector<int>{4, 3, 2, 0}),
              (std::vector<int>{outSkin[0].boneIndex[0], outSkin[1].boneIndex[0], outSkin[2].boneIndex[0], outSkin[3].boneIndex[0]}));
    const BlendShapeData& out = mesh.GetBlendShapeData();
    // Four entries remain of the first frame and one of the second. The second frame therefore has
    // to start at 4, as the entry of the dropped vertex before it is gone.
    ASSERT_EQ(5u, out.vertices.size());
    EXPECT_EQ(4u, out.shapes[0].vertexCount);
    EXPECT_EQ(4u, out.shapes[1].firstVertex);
    EXPECT_EQ(1u, out.shapes[1].vertexCount);
    // The mapping turns old 0, 2, 3, 4 into 3, 2, 1, 0, yet the entries must come out in rising
    // order of their new index.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(i, out.vertices[i].index);
    EXPECT_EQ(1u, out.vertices[4].index);
    EXPECT_EQ(Vector3f(0, 0, 3), out.vertices[4].vertex);
}

// All three operations go through the triangle lists, so each turns quads into triangles and finds
// nothing to keep in a line submesh. That submesh stays in place but empty, so the numbering of
// the submeshes does not change.
TEST_F(MeshEditingTest, QuadsComeBackAsTrianglesAndLinesEmpty)
{
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    const std::vector<uint32_t> quad = {0, 1, 2, 3}, lines = {0, 1, 2, 3};
    void (*const operations[])(Mesh&) = {OptimizeIndexBuffers, DeOptimizeIndexBuffers, OptimizeReorderVertexBuffer};
    for (auto operation : operations)
    {
        // A new mesh for each operation, since the one before has already turned its quads into
        // triangles.
        Mesh& mesh = Make("Quads");
        mesh.SetVertices(positions.data(), positions.size());
        mesh.SetSubMeshCount(2);
        ASSERT_TRUE(mesh.SetIndices(quad.data(), 4, 0, kPrimitiveQuads));
        ASSERT_TRUE(mesh.SetIndices(lines.data(), 4, 1, kPrimitiveLines));
        LogCapture log;
        operation(mesh);
        EXPECT_EQ(kPrimitiveTriangles, mesh.GetSubMesh(0).topology);
        // One quad of four indices becomes two triangles with six.
        EXPECT_EQ(6u, mesh.GetSubMesh(0).indexCount);
        EXPECT_EQ(kPrimitiveTriangles, mesh.GetSubMesh(1).topology);
        EXPECT_EQ(0u, mesh.GetSubMesh(1).indexCount);
        EXPECT_EQ(1, log.Count("Failed getting triangles. Submesh topology is lines or points."));
    }
}
} // namespace
