/*
 * Exercises a stack allocator through its public calls and compares addresses, counters and fill
 * patterns with exact values. Several tests use a block of only 4 KiB, so that a modest request
 * already leaves it and lands in overflow memory. Counters are read between the steps, which makes
 * the order of calls inside a test part of what it checks. The growth test runs once per size set
 * and takes the stack through overflow, emptying and frame maintenance.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
const size_t kKiB = 1024;
const size_t kMiB = 1024 * 1024;
} // namespace

TEST(StackAllocator, OutOfOrderReleaseIsReclaimedWithTheBlocksAbove)
{
    StackAllocator stack(4 * kKiB, "stack");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a < b && b < c);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 3u);

    stack.Deallocate(b);
    // The 200 bytes of b leave the count at once (100 + 300 remain), although their space cannot
    // be reused yet.
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 400u);
    void* d = stack.Allocate(16, 16);
    EXPECT_GT(d, c); // b is still in use until c goes

    stack.Deallocate(d);
    stack.Deallocate(c);
    // b went with c: the next block takes b's place and a stays.
    EXPECT_EQ(stack.Allocate(200, 16), b);
    // a and the new block are live: 100 + 200.
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 300u);
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 32u);
}

TEST(StackAllocator, AlignmentIsKeptWithHeaderRoom)
{
    StackAllocator stack(16 * kKiB, "stack");
    // After a block of odd size, a small alignment still keeps the next
    // block's header (a pointer, right below it) aligned.
    ASSERT_NE(stack.Allocate(3, 1), nullptr);
    for (int align : {0, 1, 4, 16, 32, 64, 256})
    {
        // The small alignments get 5 bytes, so the block after them again starts from an uneven
        // end.
        const size_t size = align < 16 ? 5 : 24;
        void* p = stack.Allocate(size, align);
        ASSERT_NE(p, nullptr);
        // Alignments below 8, including 0, are raised to 8, the size of the header pointer.
        EXPECT_TRUE(IsAligned(p, static_cast<size_t>(align < 8 ? 8 : align))) << align;
        EXPECT_TRUE(stack.InBlock(p));
        EXPECT_EQ(stack.GetPtrSize(p), size);
    }
}

TEST(StackAllocator, OverflowGoesToTheJobTemporaryAllocatorAndIsOwned)
{
    StackAllocator stack(4 * kKiB, "stack");
    void* inStack = stack.Allocate(1000, 16);
    // Twice the size of the whole block, so it can't fit whatever the stack holds.
    void* overflow = stack.Allocate(8 * kKiB, 16);
    ASSERT_NE(overflow, nullptr);
    EXPECT_FALSE(stack.InBlock(overflow));
    EXPECT_TRUE(stack.Contains(overflow));
    EXPECT_TRUE(stack.IsOverflowAllocation(overflow));
    // Overflow is counted in requested bytes, without any header.
    EXPECT_EQ(stack.GetCurrentOverflow(), static_cast<int64_t>(8 * kKiB));
    FillPattern(overflow, 8 * kKiB, 2);

    void* grown = stack.Reallocate(overflow, 12 * kKiB, 16);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(HasPattern(grown, 8 * kKiB, 2));
    EXPECT_EQ(stack.GetCurrentOverflow(), static_cast<int64_t>(12 * kKiB));

    EXPECT_TRUE(stack.TryDeallocate(grown));
    EXPECT_EQ(stack.GetCurrentOverflow(), 0);
    // The peak outlives the release. It is 12 KiB and not 20, so the old 8 KiB and the new block
    // are not added together during the move.
    EXPECT_EQ(stack.GetPeakOverflow(), static_cast<int64_t>(12 * kKiB));
    stack.Deallocate(inStack);
}

TEST(StackAllocator, BlocksOfOthersAreNotTaken)
{
    StackAllocator mine(4 * kKiB, "mine");
    StackAllocator theirs(4 * kKiB, "theirs");
    void* p = theirs.Allocate(64, 16);
    void* q = mine.Allocate(64, 16);
    EXPECT_FALSE(mine.Contains(p));
    EXPECT_FALSE(mine.TryDeallocate(p));
    // The refused release must leave the owner's count alone.
    EXPECT_EQ(theirs.GetNumberOfAllocations(), 1u);
    mine.Deallocate(q);
    theirs.Deallocate(p);
}

struct GrowthCase
{
    size_t blockSize;
    size_t overflow;
    // Block size plus peak overflow, rounded up where needed: 512 + 100 = 612 KiB gives 1 MiB, 64
    // + 8 = 72 KiB gives 128 KiB, and 1 + 2 MiB stays 3 MiB.
    size_t expected;
};

class StackGrowth : public ::testing::TestWithParam<GrowthCase>
{
};

TEST_P(StackGrowth, GrowsBetweenFramesByThePeakOverflow)
{
    const GrowthCase& c = GetParam();
    StackAllocator stack(c.blockSize, "stack");
    // Leaves at most 64 bytes, so the next request has to overflow in each of the cases.
    void* fill = stack.Allocate(c.blockSize - 64, 16);
    void* overflow = stack.Allocate(c.overflow, 16);
    ASSERT_FALSE(stack.InBlock(overflow));

    stack.FrameMaintenance(false); // not while blocks are live
    EXPECT_EQ(stack.GetBlockSize(), c.blockSize);
    stack.Deallocate(overflow);
    stack.Deallocate(fill);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), c.expected);
    EXPECT_EQ(stack.GetReservedMemorySize(), c.expected);
    // Maintenance clears the peak, so the next call finds nothing to grow by.
    EXPECT_EQ(stack.GetPeakOverflow(), 0);

    stack.FrameMaintenance(false); // no overflow since: no change
    EXPECT_EQ(stack.GetBlockSize(), c.expected);
    // Larger than the old block in each case (512 KiB - 64 + 50 KiB in the first), so it fits only
    // if the growth was real.
    void* p = stack.Allocate(c.blockSize - 64 + c.overflow / 2, 16);
    EXPECT_TRUE(stack.InBlock(p));
    stack.Deallocate(p);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StackGrowth,
                         ::testing::Values(GrowthCase{512 * kKiB, 100 * kKiB, 1 * kMiB}, GrowthCase{1 * kMiB, 2 * kMiB, 3 * kMiB},
                                           GrowthCase{64 * kKiB, 8 * kKiB, 128 * kKiB}));

TEST(StackAllocator, ReallocateInPlaceWhenPossible)
{
    StackAllocator stack(4 * kKiB, "stack");
    void* a = stack.Allocate(100, 16);
    FillPattern(a, 100, 1);
    // a is the topmost block and can grow where it is.
    void* top = stack.Reallocate(a, 2000, 16);
    EXPECT_EQ(top, a);
    void* b = stack.Allocate(100, 16);
    EXPECT_EQ(stack.Reallocate(a, 50, 16), a); // shrinking below the top stays
    // b now lies above a, and 3000 bytes don't fit over b either, so the data moves to overflow
    // memory.
    void* moved = stack.Reallocate(a, 3000, 16);
    EXPECT_NE(moved, a);
    // Only 50 bytes are compared, because the shrink gave up the rest.
    EXPECT_TRUE(HasPattern(moved, 50, 1));
    EXPECT_TRUE(stack.IsOverflowAllocation(moved));
    // Just b is counted: the old place of a is released and overflow blocks are not part of this
    // number.
    EXPECT_EQ(stack.GetNumberOfAllocations(), 1u);
    stack.Deallocate(moved);
    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

TEST(StackAllocator, SecondReleaseIsReportedAndIgnored)
{
    StackAllocator stack(4 * kKiB, "stack");
    void* a = stack.Allocate(64, 16);
    void* b = stack.Allocate(64, 16);
    // b above keeps a's place from being reclaimed, so the second release meets a block already
    // marked as released.
    stack.Deallocate(a);
    {
        LogCapture log;
        stack.Deallocate(a);
        EXPECT_TRUE(log.Contains("was released twice"));
    }
    EXPECT_EQ(stack.GetNumberOfAllocations(), 1u);
    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocator, SetBlockSizeOnlyOnAnEmptyStack)
{
    StackAllocator stack(64 * kKiB, "stack");
    EXPECT_TRUE(stack.SetBlockSize(256 * kKiB));
    EXPECT_EQ(stack.GetReservedMemorySize(), 256 * kKiB);
    // Fits the new 256 KiB but not the 64 KiB the stack began with.
    void* p = stack.Allocate(200 * kKiB, 16);
    EXPECT_TRUE(stack.InBlock(p));
    EXPECT_FALSE(stack.SetBlockSize(64 * kKiB));
    stack.Deallocate(p);
}
