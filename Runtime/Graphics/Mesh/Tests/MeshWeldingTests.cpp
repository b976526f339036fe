// Vertex welding: the sweep's groups and representatives, channel types and
// refusals; the hash weld of positions and influences against meshoptimizer's
// vertex remap, and its 16-bit limits.
#include <gtest/gtest.h>

#include <meshoptimizer.h>

#include <map>
#include <random>
#include <vector>

#include "Runtime/Graphics/Mesh/MeshWelding.h"
#include "Testing/LogCapture.h"

namespace
{
// Describes the positions as a single three-float channel. The input points at the caller's vector
// without copying it, so the vector must outlive the weld and must not be resized before it.
WeldVerticesInput PositionsInput(const std::vector<Vector3f>& positions, float tolerance)
{
    WeldVerticesInput input;
    WeldChannel channel;
    channel.m_Type = WeldChannel::kFloat;
    channel.m_Size = 3;
    channel.m_Data = positions.data();
    channel.m_Stride = sizeof(Vector3f);
    channel.m_Tolerance = tolerance;
    input.m_Channels.push_back(channel);
    input.m_VertexCount = positions.size();
    return input;
}

// Copies into a std::vector, so that results can be compared with the expected lists directly.
std::vector<uint32_t> Vec(const dynamic_array<uint32_t>& a)
{
    return std::vector<uint32_t>(a.begin(), a.end());
}

TEST(MeshWeldingTest, WeldVerticesGroups)
{
    struct Case
    {
        std::vector<Vector3f> positions;
        float tolerance;
        // kept lists the original index of each surviving vertex. remap has one entry per original
        // vertex and gives a place in kept, not an original index: with kept {0, 2}, a remap of 1
        // means vertex 2.
        std::vector<uint32_t> kept, remap;
    };
    // In the first case the neighbours are 0.6 apart but the ends 1.2, beyond the tolerance of 1.
    // Vertex 2 therefore doesn't join through vertex 1: closeness is not passed along a chain.
    // With a tolerance of 0, even a difference of 1e-6 keeps vertices apart.
    const Case cases[] = {
        {{Vector3f(0, 0, 0), Vector3f(0.6f, 0, 0), Vector3f(1.2f, 0, 0)}, 1.0f, {0, 2}, {0, 0, 1}},
        // D joins A's group first, then moves to B's.
        {{Vector3f(0, 0, 0), Vector3f(0, 0, 1.1f), Vector3f(0.3f, 0.3f, 0.55f)}, 1.0f, {0, 1}, {0, 1, 1}},
        {{Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 1e-6f)}, 0.0f, {0, 2}, {0, 0, 1}},
        // Sorted by key the later vertex comes first; the group keeps the smaller index.
        {{Vector3f(0.5f, 0, 0), Vector3f(0, 0, 0), Vector3f(9, 9, 9)}, 1.0f, {0, 2}, {0, 0, 1}},
        {{}, 1.0f, {}, {}},
    };
    for (const Case& c : cases)
    {
        WeldVerticesOutput output;
        WeldVertices(PositionsInput(c.positions, c.tolerance), output);
        EXPECT_EQ(c.kept, Vec(output.m_KeptVertices));
        EXPECT_EQ(c.remap, Vec(output.m_Remap));
    }
}

TEST(MeshWeldingTest, WeldVerticesChannelsAndRefusals)
{
    // All positions are equal, so any split has to come from the second channel.
    const std::vector<Vector3f> positions(3, Vector3f(1, 2, 3));
    // The third row differs in its last byte alone, which is enough to keep that vertex separate.
    const uint8_t bytes[3][4] = {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 5}};
    WeldVerticesInput input = PositionsInput(positions, 0.0f);
    WeldChannel byteChannel;
    byteChannel.m_Type = WeldChannel::kByte;
    byteChannel.m_Size = 4;
    byteChannel.m_Data = bytes;
    byteChannel.m_Stride = 4;
    input.m_Channels.push_back(byteChannel);
    WeldVerticesOutput output;
    WeldVertices(input, output);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 1}), Vec(output.m_Remap));

    // An unsupported type counts as equal, with an error per comparison.
    input.m_Channels[1].m_Type = 1;
    LogCapture log;
    WeldVertices(input, output);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0}), Vec(output.m_Remap));
    // At least one error, since the number of comparisons depends on how the sweep goes.
    EXPECT_LE(1, log.Count("Unsupported channel type in WeldVertices"));

    // Positions must come first as three floats; the output is left alone.
    LogCapture refusal;
    WeldVerticesInput empty;
    WeldVertices(empty, output);
    // The first input had no channels at all; this one has its positions in second place. Each is
    // refused once.
    std::swap(input.m_Channels[0], input.m_Channels[1]);
    WeldVertices(input, output);
    EXPECT_EQ(2, refusal.Count("WeldVertices expects float3 positions as first channel"));
    // Still the three entries of the previous weld, so a refusal does not clear the output.
    EXPECT_EQ(3u, output.m_Remap.size());
}

TEST(MeshWeldingTest, WeldVerticesOverVertexDataIgnoresAMismatchedExtra)
{
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    VertexDataInfo info;
    ChannelFormatDimension format = {kFormatFloat32, 3};
    info.SetAsSingleChannel(const_cast<Vector3f*>(positions.data()), 3, kShaderChannelVertex, format);
    WeldVerticesOutput output;
    // One extra value per vertex takes part in the comparison: the positions are identical, but 2
    // differs from 1 and keeps the last vertex apart.
    dynamic_array<uint32_t> extra = {1, 1, 2};
    WeldVertices(info, extra, 0.0f, output);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 1}), Vec(output.m_Remap));
    // Two values for three vertices can't be matched up, so the weld goes by position alone and
    // merges everything.
    dynamic_array<uint32_t> mismatched = {1, 2};
    WeldVertices(info, mismatched, 0.0f, output);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0}), Vec(output.m_Remap));
}

TEST(MeshWeldingTest, WeldVertexArrayMergesExactDuplicates)
{
    dynamic_array<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
    dynamic_array<uint16_t> indices = {0, 1, 2, 2, 3, 4};
    dynamic_array<uint16_t> remap;
    // Survivors keep the order of their first appearance, giving the remap {0, 1, 0, 1, 2}. The
    // indices are rewritten through it: 0, 1, 2, 2, 3, 4 become 0, 1, 0, 0, 1, 2.
    EXPECT_TRUE(WeldVertexArray(positions, indices, remap));
    EXPECT_EQ(3u, positions.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 0, 0, 1, 2}), std::vector<uint16_t>(indices.begin(), indices.end()));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 0, 1, 2}), std::vector<uint16_t>(remap.begin(), remap.end()));

    // No duplicates: false, nothing changes but the identity remap.
    dynamic_array<uint16_t> before = indices;
    EXPECT_FALSE(WeldVertexArray(positions, indices, remap));
    EXPECT_EQ(3u, positions.size());
    EXPECT_EQ(std::vector<uint16_t>(before.begin(), before.end()), std::vector<uint16_t>(indices.begin(), indices.end()));

    // Weights that differ in the third keep both vertices; equal ones merge.
    dynamic_array<Vector3f> same = {Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1)};
    dynamic_array<BoneInfluence> influences = {BoneInfluence{{0.5f, 0.3f, 0.2f, 0}, {1, 2, 3, 0}},
                                               BoneInfluence{{0.5f, 0.3f, 0.1f, 0}, {1, 2, 3, 0}},
                                               BoneInfluence{{0.5f, 0.3f, 0.2f, 0}, {1, 2, 3, 0}}};
    dynamic_array<uint16_t> triangle = {0, 1, 2};
    EXPECT_TRUE(WeldVertexArray(same, influences, triangle, remap));
    EXPECT_EQ(2u, same.size());
    // The influences are compacted along with the positions, so the two arrays stay parallel.
    EXPECT_EQ(2u, influences.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 0}), std::vector<uint16_t>(triangle.begin(), triangle.end()));

    dynamic_array<Vector3f> none;
    dynamic_array<uint16_t> noIndices;
    // Empty input has nothing to merge, which gives false just as an array without duplicates
    // does.
    EXPECT_FALSE(WeldVertexArray(none, noIndices, remap));
}

TEST(MeshWeldingTest, WeldVertexArrayRefusesWhatItsSixteenBitsCannotHold)
{
    // Lives through the whole test, because the three refusals are counted together at the end.
    LogCapture log;
    // More positions than a 16-bit remap names.
    dynamic_array<Vector3f> many(65537, Vector3f(1, 1, 1));
    dynamic_array<uint16_t> indices = {0, 1, 2};
    // A marker: its size is still 1 after the refusal, so the remap was not touched.
    dynamic_array<uint16_t> remap = {7};
    EXPECT_FALSE(WeldVertexArray(many, indices, remap));
    EXPECT_EQ(65537u, many.size());
    EXPECT_EQ(1u, remap.size());
    // An index past the positions.
    dynamic_array<Vector3f> two = {Vector3f(1, 1, 1), Vector3f(1, 1, 1)};
    dynamic_array<uint16_t> far = {0, 1, 2};
    EXPECT_FALSE(WeldVertexArray(two, far, remap));
    EXPECT_EQ(2u, two.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), std::vector<uint16_t>(far.begin(), far.end()));
    // Influences that are not one per position.
    dynamic_array<BoneInfluence> one = {BoneInfluence{}};
    dynamic_array<uint16_t> pair = {0, 1};
    EXPECT_FALSE(WeldVertexArray(two, one, pair, remap));
    EXPECT_EQ(2u, two.size());
    EXPECT_EQ(3u, log.Errors().size());
    // Exactly 65536 positions fit.
    dynamic_array<Vector3f> most(65536);
    for (size_t i = 0; i < most.size(); ++i)
        most[i] = Vector3f(float(i % 1000), 0, 0);
    dynamic_array<uint16_t> last = {65535};
    EXPECT_TRUE(WeldVertexArray(most, last, remap));
    EXPECT_EQ(1000u, most.size());
    // The values repeat every 1000 vertices, so the first thousand survive in order, and index
    // 65535 becomes 65535 % 1000 = 535.
    EXPECT_EQ(535u, last[0]);
}

TEST(MeshWeldingTest, WeldVertexArrayClassesEqualMeshoptimizersRemap)
{
    // A fixed seed, so a failing round can be repeated.
    std::mt19937 random(62);
    for (int round = 0; round < 6; ++round)
    {
        // Between 1 and 20000 vertices, well within the 16-bit limit.
        const size_t n = 1 + random() % 20000;
        // A small grid of values so duplicates are common; no -0 and no NaN.
        std::vector<Vector3f> source(n);
        // At most 13 * 7 * (round + 2) different points, so 182 in the first round and 637 in the
        // last. Zero keeps a single bit pattern, which matters because meshoptimizer compares raw
        // bytes.
        for (Vector3f& p : source)
            p = Vector3f(float(random() % 13) * 0.5f, float(random() % 7) - 3.0f, float(random() % (round + 2)) * 0.25f);
        std::vector<unsigned int> peer(n);
        // Without an index buffer the index count is the vertex count, and the result is the
        // number of distinct vertices.
        const size_t unique = meshopt_generateVertexRemap(peer.data(), nullptr, n, source.data(), n, sizeof(Vector3f));

        dynamic_array<Vector3f> positions(source.begin(), source.end());
        dynamic_array<uint16_t> indices, remap;
        const bool merged = WeldVertexArray(positions, indices, remap);
        EXPECT_EQ(unique < n, merged);
        // Stops the test here on a wrong size, since the loop below reads remap at every vertex.
        ASSERT_EQ(n, remap.size());
        EXPECT_EQ(unique, positions.size());
        // Same classes: the two numberings map one to one.
        std::map<uint16_t, unsigned int> ours;
        std::map<unsigned int, uint16_t> theirs;
        for (size_t i = 0; i < n; ++i)
        {
            // emplace keeps an entry that is already there, so each later vertex of a class must
            // agree with the first. Both directions are needed: if the weld split one peer class 0
            // into 0 and 1, the first map would accept it and the second would fail.
            EXPECT_EQ(ours.emplace(remap[i], peer[i]).first->second, peer[i]) << i;
            EXPECT_EQ(theirs.emplace(peer[i], remap[i]).first->second, remap[i]) << i;
            // Beyond the classes, the compacted array must hold each vertex's own position at its
            // remapped place.
            EXPECT_EQ(source[i], positions[remap[i]]);
        }
    }
}
} // namespace
