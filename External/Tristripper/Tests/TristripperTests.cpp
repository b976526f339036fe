// The strip builder's helpers: the radix sorter against std::stable_sort
// (also continuing from a previous sort), floats with negatives, the chained
// byte array, and the adjacency database's links (against a search of every
// face pair, with the references compact and spread wide) and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "External/Tristripper/Adjacency.h"
#include "External/Tristripper/CustomArray.h"
#include "External/Tristripper/RadixSorter.h"

namespace
{
std::vector<uint32_t> Ranks(const RadixSorter& sorter, size_t count)
{
    return std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + count);
}

TEST(RadixSorterTest, OrdersKeysAsStableSortDoesAndContinuesFromThePreviousSort)
{
    std::mt19937 random(62);
    for (bool signedKeys : {false, true})
    {
        for (uint32_t count : {1u, 7u, 1000u, 5000u})
        {
            // Few distinct values so ties are common; some span every byte.
            std::vector<uint32_t> first(count), second(count);
            for (uint32_t i = 0; i < count; ++i)
            {
                first[i] = random() % 3 == 0 ? random() : uint32_t(int32_t(random() % 9) - 4);
                second[i] = random() % 2 == 0 ? uint32_t(int32_t(random() % 5) - 2) * 0x01010101u : uint32_t(random() % 4);
            }
            auto less = [&](const std::vector<uint32_t>& keys) {
                return [&keys, signedKeys](uint32_t a, uint32_t b)
                { return signedKeys ? int32_t(keys[a]) < int32_t(keys[b]) : keys[a] < keys[b]; };
            };
            std::vector<uint32_t> expected(count);
            std::iota(expected.begin(), expected.end(), 0u);
            std::stable_sort(expected.begin(), expected.end(), less(first));
            RadixSorter sorter;
            EXPECT_EQ(expected, Ranks(sorter.Sort(first.data(), count, signedKeys), count)) << signedKeys << " " << count;
            // The second sort keeps the first one's order between equal keys.
            std::stable_sort(expected.begin(), expected.end(), less(second));
            EXPECT_EQ(expected, Ranks(sorter.Sort(second.data(), count, signedKeys), count)) << signedKeys << " " << count;
        }
    }
}

TEST(RadixSorterTest, ASortOfFewerKeysStartsFromFreshRanks)
{
    RadixSorter sorter;
    const uint32_t many[6] = {5, 4, 3, 2, 1, 0};
    sorter.Sort(many, 6, false);
    const uint32_t few[3] = {2, 0, 1};
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 0}), Ranks(sorter.Sort(few, 3, false), 3));
}

TEST(RadixSorterTest, OrdersDistinctFloatsWithNegativesAscending)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    for (const std::vector<float>& fixed : {std::vector<float>{-1.0f, -2.0f, -3.0f}, std::vector<float>{-0.5f, 2.0f, -7.25f, 0.0f, 3.5f}})
    {
        RadixSorter sorter;
        const uint32_t* ranks = sorter.Sort(fixed.data(), uint32_t(fixed.size())).GetRanks();
        for (size_t i = 1; i < fixed.size(); ++i)
            EXPECT_LT(fixed[ranks[i - 1]], fixed[ranks[i]]);
    }
    std::vector<float> keys(4000);
    for (float& k : keys)
        k = value(random);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::shuffle(keys.begin(), keys.end(), random);
    RadixSorter sorter;
    const uint32_t* ranks = sorter.Sort(keys.data(), uint32_t(keys.size())).GetRanks();
    for (size_t i = 1; i < keys.size(); ++i)
        ASSERT_LT(keys[ranks[i - 1]], keys[ranks[i]]) << i;
}

TEST(CustomArrayTest, ChainsBlocksAndCollapsesInOrder)
{
    CustomArray array(16);
    EXPECT_EQ(nullptr, array.Collapse());
    for (uint32_t i = 0; i < 100; ++i)
        array.StoreU32(i).StoreU32(i * 2);
    EXPECT_EQ(800u, array.GetOffset());
    const uint32_t* values = static_cast<const uint32_t*>(array.Collapse());
    ASSERT_NE(nullptr, values);
    for (uint32_t i = 0; i < 100; ++i)
    {
        EXPECT_EQ(i, values[i * 2]);
        EXPECT_EQ(i * 2, values[i * 2 + 1]);
    }
    std::vector<uint32_t> copy(200);
    EXPECT_EQ(copy.data(), array.Collapse(copy.data()));
    EXPECT_EQ(198u, copy[199]);
}

TEST(AdjacenciesTest, LinksNeighboursAndRefusesWhatTheLinksCannotHold)
{
    // Two triangles sharing the edge 1-2.
    const uint32_t faces[6] = {0, 1, 2, 2, 1, 3};
    Orvik::Adjacencies adjacency;
    ASSERT_TRUE(adjacency.Init(nullptr, faces, 2));
    EXPECT_EQ(Orvik::MakeAdjacentLink(1, 0), adjacency.GetFaces()[0].links[2]);
    EXPECT_EQ(Orvik::MakeAdjacentLink(0, 2), adjacency.GetFaces()[1].links[0]);
    EXPECT_EQ(Orvik::kNoAdjacency, adjacency.GetFaces()[0].links[0]);
    // The same faces as 16-bit indices win over the 32-bit ones.
    const uint16_t faces16[6] = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(adjacency.Init(faces16, faces, 2));
    EXPECT_EQ(Orvik::kNoAdjacency, adjacency.GetFaces()[0].links[2]);
    // A third face on one edge.
    const uint32_t fan[9] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    EXPECT_FALSE(adjacency.Init(nullptr, fan, 3));
    // The link keeps 30 bits of face number: refused before any index is read.
    EXPECT_FALSE(adjacency.Init(nullptr, faces, 1u << 30));
    EXPECT_FALSE(adjacency.Init(nullptr, faces, 0xFFFFFFFFu));
}

// A grid of quads with random diagonals and vertex numbers: every face's link
// across each edge against the face found by trying every other face.
TEST(AdjacenciesTest, LinksEveryEdgeToTheFaceAcrossItWhateverTheReferencesSpan)
{
    const uint32_t side = 12, verts = (side + 1) * (side + 1);
    std::mt19937 random(63);
    std::vector<uint32_t> number(verts);
    std::iota(number.begin(), number.end(), 0u);
    std::shuffle(number.begin(), number.end(), random);
    std::vector<uint32_t> compact;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
        {
            const uint32_t a = number[y * (side + 1) + x], b = number[y * (side + 1) + x + 1];
            const uint32_t c = number[(y + 1) * (side + 1) + x + 1], d = number[(y + 1) * (side + 1) + x];
            if (random() & 1)
                compact.insert(compact.end(), {a, b, c, a, c, d});
            else
                compact.insert(compact.end(), {a, b, d, b, c, d});
        }
    const uint32_t faceCount = uint32_t(compact.size() / 3);
    auto edgeOf = [](const uint32_t* f, int e) -> std::pair<uint32_t, uint32_t>
    {
        const int p[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        return {std::min(f[p[e][0]], f[p[e][1]]), std::max(f[p[e][0]], f[p[e][1]])};
    };
    std::vector<uint32_t> expected(compact.size(), Orvik::kNoAdjacency);
    for (uint32_t i = 0; i < faceCount; ++i)
        for (uint32_t j = 0; j < faceCount; ++j)
            for (int e = 0; e < 3 && i != j; ++e)
                for (int k = 0; k < 3; ++k)
                    if (edgeOf(&compact[i * 3], e) == edgeOf(&compact[j * 3], k))
                        expected[i * 3 + e] = Orvik::MakeAdjacentLink(j, uint32_t(k));
    // Spread wide the references no longer span a range like the edge count.
    std::vector<uint32_t> spread(compact);
    for (uint32_t& r : spread)
        r = r * 1000003u + 17u;
    for (const std::vector<uint32_t>* indices : {&compact, &spread})
    {
        Orvik::Adjacencies adjacency;
        ASSERT_TRUE(adjacency.Init(nullptr, indices->data(), faceCount));
        for (uint32_t i = 0; i < faceCount; ++i)
            for (int e = 0; e < 3; ++e)
                EXPECT_EQ(expected[i * 3 + e], adjacency.GetFaces()[i].links[e]) << "face " << i << " edge " << e;
        // A third face on an inner edge of the grid is refused.
        std::vector<uint32_t> extra(*indices);
        const std::pair<uint32_t, uint32_t> inner = edgeOf(&(*indices)[0], 2);
        extra.insert(extra.end(), {inner.first, inner.second, (*indices)[0] + 1});
        EXPECT_FALSE(adjacency.Init(nullptr, extra.data(), faceCount + 1));
    }
}
} // namespace
