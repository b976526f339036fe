/*
 * Checks an allocator that records exact block sizes and places blocks next to protected pages, so
 * that stray accesses fault at once. The first test covers bookkeeping and moves, the second the
 * faults themselves.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/Internal/DebugAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

TEST(DebugAllocator, BlocksAreAlignedSizedAndOwned)
{
    DebugAllocator allocator("debug");
    void* a = allocator.Allocate(100, 16);
    void* b = allocator.Allocate(100, 64);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(IsAligned(b, 64));
    // The size is the requested one, with no rounding visible to the caller.
    EXPECT_EQ(allocator.GetPtrSize(a), 100u);
    EXPECT_TRUE(allocator.Contains(a));
    EXPECT_TRUE(allocator.Contains(b));
    int onStack = 0;
    EXPECT_FALSE(allocator.Contains(&onStack));
    // Ownership is decided by the start of a block, so an address inside it does not count.
    EXPECT_FALSE(allocator.Contains(static_cast<char*>(a) + 16));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 200u);

    FillPattern(a, 100, 3);
    void* moved = allocator.Reallocate(a, 5000, 16);
    EXPECT_TRUE(HasPattern(moved, 100, 3));
    // The old address stops being owned as soon as the block has moved.
    EXPECT_FALSE(allocator.Contains(a));
    allocator.Deallocate(moved);
    allocator.Deallocate(b);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
}

#if !defined(ORVIK_THREAD_SANITIZER)
// Blocks alternate between ending at the guard page and starting right after
// the read-only front page; both neighbours fault.
TEST(DebugAllocatorDeathTest, OverrunsUnderrunsAndUseAfterReleaseFault)
{
    DebugAllocator allocator("debug");
    // Volatile keeps the compiler from dropping accesses whose results are unused.
    volatile char* even = static_cast<char*>(allocator.Allocate(64, 16));
    volatile char* odd = static_cast<char*>(allocator.Allocate(64, 16));
    even[0] = 1;
    even[63] = 1;
    odd[0] = 1;
    odd[63] = 1;
    // The death checks run in a child process, so both blocks stay intact here and can be released
    // below.
    EXPECT_DEATH(odd[64] = 1, "");
    EXPECT_DEATH(even[-17] = 1, "");
    allocator.Deallocate(const_cast<char*>(even));
    // A plain read is enough to fault once the block is released.
    EXPECT_DEATH((void)even[0], "");
    allocator.Deallocate(const_cast<char*>(odd));
}
#endif
