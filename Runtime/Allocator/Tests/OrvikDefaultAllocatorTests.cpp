/*
 * Checks how OrvikDefaultAllocator tracks its blocks: which pointers it recognises, what size it
 * reports for them and how its totals move. Each test builds its own allocator, takes blocks, and
 * compares Contains, GetPtrSize and the counters before and after release. Blocks may be released
 * on another thread than the one that took them, and the totals must come back to zero.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "Runtime/Allocator/Internal/OrvikDefaultAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
typedef OrvikDefaultAllocator<LowLevelAllocator> DefaultAllocator;
}

TEST(OrvikDefaultAllocator, FindsBlocksFromEveryPartOfTheAddressSpace)
{
    DefaultAllocator allocator("default");
    // Small blocks come from the main heap and the threads' arenas, large ones
    // from separate mappings: together they span several 4 GiB regions.
    const size_t sizes[] = {16, 200, 4000, 200 * 1024, 8 * 1024 * 1024};
    std::vector<void*> blocks[8];
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                // Each thread fills only its own vector, so the vectors need no lock; the
                // allocator is what the threads share. Eight threads with 50 blocks each give the
                // 400 counted below, ten of each size per thread.
                for (int i = 0; i < 50; ++i)
                    blocks[t].push_back(allocator.Allocate(sizes[i % 5], 16));
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    size_t expected = 0;
    for (auto& list : blocks)
    {
        for (size_t i = 0; i < list.size(); ++i)
        {
            ASSERT_NE(list[i], nullptr);
            EXPECT_TRUE(allocator.Contains(list[i]));
            EXPECT_EQ(allocator.GetPtrSize(list[i]), sizes[i % 5]);
            expected += sizes[i % 5];
        }
    }
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), expected);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 400u);
    // Reserved memory is the requested bytes plus one fixed overhead per block, whatever the
    // block's size or alignment.
    EXPECT_EQ(allocator.GetReservedMemorySize(), expected + 400u * DefaultAllocator::GetOverheadSize());

    int onStack = 0;
    void* foreign = std::malloc(64);
    EXPECT_FALSE(allocator.Contains(&onStack));
    EXPECT_FALSE(allocator.Contains(foreign));
    // Only the start of a block is recognised: blocks[0][1] is a 200-byte block, so 16 bytes in is
    // still inside it and must be refused.
    EXPECT_FALSE(allocator.Contains(static_cast<char*>(blocks[0][1]) + 16));
    std::free(foreign);

    for (auto& list : blocks)
    {
        for (void* p : list)
            allocator.Deallocate(p);
        for (void* p : list)
            EXPECT_FALSE(allocator.Contains(p));
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
}

TEST(OrvikDefaultAllocator, BitmapNodesAreReleasedWithTheirLastBlock)
{
    DefaultAllocator allocator("default");
    void* first = allocator.Allocate(32, 16);
    allocator.Deallocate(first);
    // The baseline is read after one block has come and gone, so bookkeeping that outlives the
    // first use is already in it and each round can be compared exactly.
    size_t idle = allocator.GetBookKeepingMemorySize();
    for (int round = 0; round < 3; ++round)
    {
        std::vector<void*> blocks;
        for (int i = 0; i < 1000; ++i)
            blocks.push_back(allocator.Allocate(static_cast<size_t>(i % 300) + 1, 16));
        EXPECT_GT(allocator.GetBookKeepingMemorySize(), idle);
        for (void* p : blocks)
            allocator.Deallocate(p);
        EXPECT_EQ(allocator.GetBookKeepingMemorySize(), idle);
    }
}

TEST(OrvikDefaultAllocator, ReallocateKeepsContentsAndAlignment)
{
    DefaultAllocator allocator("default");
    void* p = allocator.Allocate(100, 64);
    ASSERT_TRUE(IsAligned(p, 64));
    FillPattern(p, 100, 12);
    // The move to 1 MiB has to carry over the 100 old bytes and keep the 64-byte alignment. Only
    // the new size is counted afterwards. Shrinking keeps the first 50 bytes, and size 0 releases
    // the block and returns null.
    void* q = allocator.Reallocate(p, 1 << 20, 64);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(IsAligned(q, 64));
    EXPECT_TRUE(HasPattern(q, 100, 12));
    EXPECT_TRUE(allocator.Contains(q));
    EXPECT_EQ(allocator.GetPtrSize(q), size_t(1) << 20);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), size_t(1) << 20);
    void* r = allocator.Reallocate(q, 50, 16);
    EXPECT_TRUE(HasPattern(r, 50, 12));
    EXPECT_EQ(allocator.Reallocate(r, 0, 16), nullptr);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(OrvikDefaultAllocator, ReleasingAForeignOrFreedPointerDoesNothing)
{
    DefaultAllocator allocator("default");
    void* p = allocator.Allocate(40, 16);
    void* q = allocator.Allocate(40, 16);
    allocator.Deallocate(p);
    // The second release finds p no longer recorded, so the count stays at 1 for q.
    allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1u);
    EXPECT_TRUE(allocator.Contains(q));
    allocator.Deallocate(q);
}
