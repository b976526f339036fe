// The strip builder's helpers: the radix sorter against std::stable_sort
// (also continuing from a previous sort), floats with negatives, the chained
// byte array, and the adjacency database's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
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
} // namespace
