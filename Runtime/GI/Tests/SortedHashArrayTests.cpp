// The sorted hash set: lazy sorting that collapses equal hashes and keeps
// the capacity, removal by hash, the cached combined hash, and the
// difference of two sets and its application.
#include <gtest/gtest.h>

#include "Runtime/GI/GISceneManager.h"
#include "Runtime/GI/SortedHashArray.h"

namespace
{
// The ID is not part of the hash, so two records can be equal to the array and still be told apart
// by the test.
LightData Record(uint64_t word0, uint64_t word1, int id)
{
    LightData record;
    record.hash.hashData.u64[0] = word0;
    record.hash.hashData.u64[1] = word1;
    record.instanceID = id;
    return record;
}

// Reads the records in the order they are stored. Iterating does not sort, which is what lets the
// removal test see the gap being filled.
std::vector<uint64_t> FirstWords(const SortedHashArray<LightData>& array)
{
    std::vector<uint64_t> words;
    for (const LightData& record : array)
        words.push_back(record.hash.hashData.u64[0]);
    return words;
}

TEST(SortedHashArray, SortingOrdersByBothWordsCollapsesEqualHashesAndKeepsTheCapacity)
{
    SortedHashArray<LightData> array(kMemTempAlloc);
    // Three of the six records share the hash (5, 0), so four remain. The largest 64-bit value has
    // to come last, which a signed comparison would put first.
    for (const LightData& r : {Record(5, 0, 1), Record(2, 9, 2), Record(5, 0, 3), Record(~0ULL, 0, 4), Record(2, 1, 5), Record(5, 0, 6)})
        array.push_back(r);
    const size_t capacity = array.m_Data.capacity();
    EXPECT_TRUE(array.m_NeedsSort);
    array.sort();
    EXPECT_FALSE(array.m_NeedsSort);
    ASSERT_EQ(4u, array.size());
    EXPECT_EQ((std::vector<uint64_t>{2, 2, 5, ~0ULL}), FirstWords(array));
    // The two records with first word 2 are ordered by their second word, 1 before 9, although 9
    // was added first.
    EXPECT_EQ(1u, array[0].hash.hashData.u64[1]);
    EXPECT_EQ(9u, array[1].hash.hashData.u64[1]);
    EXPECT_EQ(capacity, array.m_Data.capacity());
}

TEST(SortedHashArray, RemoveEmptiesOrMovesTheLastRecordIntoTheGap)
{
    SortedHashArray<LightData> single(kMemTempAlloc);
    single.push_back(Record(7, 7, 1));
    // Computing the combined hash sorts the array and clears both flags, so the flags checked
    // afterwards were set by remove.
    single.GetCombinedHash();
    single.remove(Record(7, 7, 0).hash);
    EXPECT_TRUE(single.empty());
    EXPECT_TRUE(single.m_NeedsSort);
    EXPECT_TRUE(single.m_CombinedHashDirty);

    SortedHashArray<LightData> array(kMemTempAlloc);
    for (uint64_t w : {4, 1, 3, 2})
        array.push_back(Record(w, 0, static_cast<int>(w)));
    array.GetCombinedHash();
    ASSERT_FALSE(array.m_NeedsSort);
    ASSERT_FALSE(array.m_CombinedHashDirty);
    // The sorted array is 1, 2, 3, 4. Removing 2 moves the 4 into its place and gives 1, 4, 3,
    // which is no longer in order and has to be sorted again.
    array.remove(Record(2, 0, 0).hash);
    EXPECT_EQ((std::vector<uint64_t>{1, 4, 3}), FirstWords(array));
    EXPECT_TRUE(array.m_NeedsSort);
    EXPECT_TRUE(array.m_CombinedHashDirty);
    // An absent hash changes nothing.
    array.GetCombinedHash();
    array.remove(Record(9, 0, 0).hash);
    EXPECT_EQ(3u, array.size());
    EXPECT_FALSE(array.m_CombinedHashDirty);
}

TEST(SortedHashArray, CombinedHashIsZeroWhenEmptyAndIndependentOfInsertionOrder)
{
    SortedHashArray<LightData> empty(kMemTempAlloc), a(kMemTempAlloc), b(kMemTempAlloc);
    EXPECT_EQ(Hash128(), empty.GetCombinedHash());
    a.push_back(Record(1, 2, 0));
    a.push_back(Record(3, 4, 0));
    b.push_back(Record(3, 4, 0));
    b.push_back(Record(1, 2, 0));
    // The duplicate has to collapse before hashing, or b would fold three records and differ from
    // a.
    b.push_back(Record(1, 2, 0));
    EXPECT_EQ(a.GetCombinedHash(), b.GetCombinedHash());
    // The combined hash folds the 16 bytes of each hash in sorted order, starting from a default
    // hash.
    Hash128 expected;
    FoldHashBytes(expected, Record(1, 2, 0).hash.hashData.bytes, 16);
    FoldHashBytes(expected, Record(3, 4, 0).hash.hashData.bytes, 16);
    EXPECT_EQ(expected, a.GetCombinedHash());
    a.clear_dealloc();
    EXPECT_EQ(0u, a.m_Data.capacity());
    // The hash cached for two records must not survive the clearing.
    EXPECT_EQ(Hash128(), a.GetCombinedHash());
}

TEST(SortedHashArray, CompareHashesFindsAdditionsAndRemovalsAndApplyingThemGivesTheNewSet)
{
    // Sorted, the sets are 1, 3, 5 and 0, 3, 5, 6: 0 and 6 are added and 1 is removed, so the
    // result is 3. The records 3 and 5 do not count although their IDs differ, since only hashes
    // are compared.
    SortedHashArray<LightData> old(kMemTempAlloc), now(kMemTempAlloc);
    for (uint64_t w : {1, 3, 5})
        old.push_back(Record(w, 0, 10));
    for (uint64_t w : {0, 3, 6, 5})
        now.push_back(Record(w, 0, 20));
    JobArray<LightData, LightData> out;
    EXPECT_EQ(3, CompareHashes(old, now, out));
    ASSERT_EQ(2u, out.m_Add.size());
    EXPECT_EQ(0u, out.m_Add[0].hash.hashData.u64[0]);
    EXPECT_EQ(6u, out.m_Add[1].hash.hashData.u64[0]);
    // ID 20 shows that additions carry the records of the new set.
    EXPECT_EQ(20, out.m_Add[0].instanceID);
    ASSERT_EQ(1u, out.m_Remove.size());
    EXPECT_EQ(1u, out.m_Remove[0].hash.hashData.u64[0]);

    ApplyJobArray(out, old);
    EXPECT_EQ(now.GetCombinedHash(), old.GetCombinedHash());

    // Equal sets: nothing, and `out` is left as it was.
    JobArray<LightData, LightData> untouched;
    // A marker record, so that clearing `out` would be noticed.
    untouched.m_Add.push_back(Record(42, 0, 1));
    EXPECT_EQ(0, CompareHashes(old, now, untouched));
    EXPECT_EQ(1u, untouched.m_Add.size());
    EXPECT_TRUE(untouched.m_Remove.empty());
}
} // namespace
