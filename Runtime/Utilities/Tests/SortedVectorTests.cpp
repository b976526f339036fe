/*
 * Exercises three ordered containers through their public calls: a sorted vector with a chosen
 * comparison, and a map and a set with unique keys. The expected contents are read by plain
 * iteration, so order and uniqueness are checked together. Each test builds its own containers,
 * and the tests share no state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Utilities/sorted_vector.h"
#include "Runtime/Utilities/vector_map.h"
#include "Runtime/Utilities/vector_set.h"

namespace
{
typedef sorted_vector<int, std::less<int>> IntSortedVector;

std::vector<int> Contents(const IntSortedVector& v)
{
    return std::vector<int>(v.begin(), v.end());
}
} // namespace

TEST(SortedVector, InsertOneKeepsOrderAndRefusesDuplicates)
{
    struct Case
    {
        int value;
        size_t position;
        bool inserted;
        std::vector<int> after;
    };
    const Case cases[] = {
        {5, 1, false, {1, 5, 9}},     // present: its position, not inserted
        {6, 2, true, {1, 5, 6, 9}},   // before the first greater element
        {0, 0, true, {0, 1, 5, 9}},   // at the front
        {10, 3, true, {1, 5, 9, 10}}, // appended at the end
        {9, 2, false, {1, 5, 9}},
    };
    // A fresh vector is filled with 9, 1, 5 for each case, out of order on purpose, so cases
    // cannot affect one another and the start is {1, 5, 9}.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        IntSortedVector v;
        for (int x : {9, 1, 5})
            v.insert_one(x);
        auto result = v.insert_one(c.value);
        // The returned iterator is turned into an index, because a position is what the table
        // states: inserting 6 gives index 2, between 5 and 9.
        EXPECT_EQ(static_cast<size_t>(result.first - v.begin()), c.position);
        EXPECT_EQ(*result.first, c.value);
        EXPECT_EQ(result.second, c.inserted);
        EXPECT_EQ(Contents(v), c.after);
    }
}

TEST(SortedVector, FindEraseAndBoundsUseTheComparison)
{
    // A descending order, to show the comparison is used throughout.
    sorted_vector<int, std::greater<int>> v;
    // The second 7 is refused, so four elements remain from five insertions.
    for (int x : {3, 7, 1, 7, 5})
        v.insert_one(x);
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{7, 5, 3, 1}));
    EXPECT_EQ(v.find(4), v.end());
    // In the order 7, 5, 3, 1 the bounds run downwards: 3 is the first element that does not come
    // before 4, and also the first that comes after 5.
    EXPECT_EQ(*v.lower_bound(4), 3);
    EXPECT_EQ(*v.upper_bound(5), 3);
    EXPECT_EQ(v.erase_one(5), 1u);
    EXPECT_EQ(v.erase_one(5), 0u);
    v.erase(v.find(7));
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{3, 1}));
    EXPECT_EQ(v.count(1), 1u);
}

TEST(VectorMap, MapsUniqueKeysInOrder)
{
    vector_map<std::string, int> m;
    EXPECT_TRUE(m.insert(std::make_pair(std::string("b"), 2)).second);
    EXPECT_TRUE(m.insert(std::make_pair(std::string("a"), 1)).second);
    auto again = m.insert(std::make_pair(std::string("b"), 20));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->second, 2); // the present value is kept
    // Indexing an absent key creates its entry, while "a" is already there with 1, so adding 10
    // gives the 11 checked below.
    m["c"] = 3;
    m["a"] += 10;
    ASSERT_EQ(m.size(), 3u);
    std::vector<std::string> keys;
    for (const auto& entry : m)
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(m.find("a")->second, 11);
    EXPECT_EQ(m.find("z"), m.end());
    // "bb" sorts after "b" and before "c", so the bound for this absent key is the next greater
    // entry.
    EXPECT_EQ(m.lower_bound("bb")->first, "c");
    EXPECT_EQ(m.erase("b"), 1u);
    EXPECT_EQ(m.count("b"), 0u);
    EXPECT_EQ(m.size(), 2u);
}

TEST(VectorSet, InsertFindErase)
{
    vector_set<int> s;
    for (int x : {4, 2, 4, 8, 2})
        s.insert(x);
    EXPECT_EQ(std::vector<int>(s.begin(), s.end()), (std::vector<int>{2, 4, 8}));
    EXPECT_EQ(s.count(4), 1u);
    EXPECT_EQ(s.find(5), s.end());
    EXPECT_EQ(s.erase(4), 1u);
    EXPECT_EQ(s.erase(4), 0u);
    EXPECT_EQ(std::vector<int>(s.begin(), s.end()), (std::vector<int>{2, 8}));
}
