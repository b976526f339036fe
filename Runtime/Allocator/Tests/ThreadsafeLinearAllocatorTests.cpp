/*
 * Checks a linear allocator that hands out memory from a fixed number of equal blocks and falls
 * back to overflow allocations when none has room. The single-threaded tests pin down the exact
 * reservation size, the reuse of a block once its last allocation is released, and the handling of
 * double releases. The last test runs eight threads against one allocator and looks for
 * overwritten patterns. Most tests end by expecting the overflow count to be back at zero.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Allocator/Internal/ThreadsafeLinearAllocator.h"
#include "Testing/LogCapture.h"

namespace
{
const int kBlock = 256 * 1024;
}

TEST(ThreadsafeLinearAllocator, ReservationEqualToTheBlockSizeOverflows)
{
    struct Case
    {
        size_t size;
        bool overflows;
    };
    // With alignment 16 a request reserves 31 bytes more than its size. kBlock - 31 therefore
    // reserves exactly kBlock and overflows, while kBlock - 32 reserves one byte less and fits.
    for (Case c : {Case{kBlock - 31, true}, Case{kBlock - 32, false}})
    {
        ThreadsafeLinearAllocator allocator(kBlock, 64, "linear");
        void* p = allocator.Allocate(c.size, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, 16));
        EXPECT_EQ(allocator.GetOverflowCount(), c.overflows ? 1 : 0) << c.size;
        EXPECT_TRUE(allocator.Contains(p));
        EXPECT_EQ(allocator.GetPtrSize(p), c.size);
        allocator.Deallocate(p);
        EXPECT_EQ(allocator.GetOverflowCount(), 0);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    }
}

TEST(ThreadsafeLinearAllocator, FullBlocksOverflowUntilABlockEmpties)
{
    // Eight reservations take 8 * 511 = 4088 of 4096 bytes, so a ninth never fits the same block.
    ThreadsafeLinearAllocator allocator(4096, 2, "linear");
    std::vector<void*> first;
    std::vector<void*> second;
    // 480 bytes reserve 511: eight fit a block.
    for (int i = 0; i < 8; ++i)
        first.push_back(allocator.Allocate(480, 16));
    for (int i = 0; i < 8; ++i)
        second.push_back(allocator.Allocate(480, 16));
    EXPECT_EQ(allocator.GetBlockCount(), 2);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 8192u);

    void* overflow = allocator.Allocate(480, 16);
    EXPECT_EQ(allocator.GetOverflowCount(), 1);
    // The block starts over only when its last allocation is gone, so all eight are released.
    for (void* p : first)
        allocator.Deallocate(p);
    void* reused = allocator.Allocate(480, 16);
    // Still 1: the earlier overflow block lives, and the new request did not add another.
    EXPECT_EQ(allocator.GetOverflowCount(), 1);
    EXPECT_EQ(reused, first[0]);

    allocator.Deallocate(overflow);
    allocator.Deallocate(reused);
    for (void* p : second)
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(ThreadsafeLinearAllocator, DoubleReleaseIsReportedAndDoesNotFreeALiveBlock)
{
    ThreadsafeLinearAllocator allocator(4096, 2, "linear");
    void* a = allocator.Allocate(100, 16);
    allocator.Deallocate(a);
    {
        LogCapture log;
        allocator.Deallocate(a);
        EXPECT_TRUE(log.Contains("released twice"));
    }
    // Had the second release counted, block 0 would look empty while b lives
    // in it, and d would be placed on top of b.
    char* b = static_cast<char*>(allocator.Allocate(100, 16));
    FillPattern(b, 100, 9);
    // b reserves 131 bytes and c 3931, together 4062 of 4096. d needs another 3931 and so can't
    // share a block with c.
    void* c = allocator.Allocate(3900, 16);
    void* d = allocator.Allocate(3900, 16);
    ASSERT_TRUE(b && c && d);
    std::memset(d, 0, 3900);
    EXPECT_TRUE(HasPattern(b, 100, 9));
    for (void* p : {static_cast<void*>(b), c, d})
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
}

TEST(ThreadsafeLinearAllocator, ReallocateStaysWhenItFits)
{
    ThreadsafeLinearAllocator allocator(4096, 2, "linear");
    void* p = allocator.Allocate(200, 16);
    FillPattern(p, 200, 4);
    EXPECT_EQ(allocator.Reallocate(p, 100, 16), p);
    // 300 exceeds the 200 bytes first allocated, so the block must move.
    void* q = allocator.Reallocate(p, 300, 16);
    EXPECT_NE(q, p);
    // All 200 bytes must arrive, although the last size asked for was 100: the shrink in place
    // loses nothing.
    EXPECT_TRUE(HasPattern(q, 200, 4));
    allocator.Deallocate(q);
}

TEST(ThreadsafeLinearAllocator, ConcurrentUse)
{
    ThreadsafeLinearAllocator allocator(64 * 1024, 8, "linear");
    // Workers only count failures here; the expectation runs on the main thread after the joins.
    std::atomic<int> corrupted{0};
    auto worker = [&](int index)
    {
        std::vector<std::pair<void*, uint32_t>> live;
        for (int round = 0; round < 3000; ++round)
        {
            // Sizes run from 16 to 2015, so the 16 bytes of pattern fit the smallest block.
            size_t size = 16 + static_cast<size_t>((round * 37 + index * 11) % 2000);
            void* p = allocator.Allocate(size, 16);
            if (p == nullptr)
                continue;
            // Rounds stay below 100000, so no two blocks of the test share a seed and a foreign
            // pattern is noticed.
            uint32_t seed = static_cast<uint32_t>(index * 100000 + round);
            FillPattern(p, 16, seed);
            live.emplace_back(p, seed);
            // Releasing in batches of 16 keeps up to 128 blocks live over the eight threads, so
            // allocations and releases of different threads overlap.
            if (live.size() == 16)
            {
                for (auto& block : live)
                {
                    corrupted += !HasPattern(block.first, 16, block.second);
                    allocator.Deallocate(block.first);
                }
                live.clear();
            }
        }
        // Releases what the last incomplete batch left, or the final counters would not reach
        // zero.
        for (auto& block : live)
            allocator.Deallocate(block.first);
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back(worker, i);
    // The workers capture the allocator and the counter by reference, so they must end before
    // either is read or destroyed.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(corrupted.load(), 0);
    EXPECT_EQ(allocator.GetOverflowCount(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}
