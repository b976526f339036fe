/*
 * Exercises the bucket allocator, which rounds a request up to a multiple of 16 bytes and refuses
 * what exceeds its largest bucket. The first tests use one thread to check bucket choice,
 * exhaustion, growth and reallocation. The later ones move blocks between threads and check the
 * per-thread caches, whose blocks must count as free and return to the buckets when their thread
 * ends. Most allocators here are deliberately small or capped, so that a lost block shows up as a
 * wrong count or a failed allocation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Allocator/Internal/BucketAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

// One request and the block size it should occupy.
struct BucketCase
{
    size_t size;
    int align;
    size_t bucket; // 0: refused
};

class BucketSelection : public ::testing::TestWithParam<BucketCase>
{
};

TEST_P(BucketSelection, RequestLandsInItsBucket)
{
    const BucketCase& c = GetParam();
    // Buckets in steps of 16 bytes, eight of them, so the largest block is 128 bytes.
    BucketAllocator allocator("bucket", 16, 8, 1024 * 1024, 1);
    void* p = allocator.Allocate(c.size, c.align);
    if (c.bucket == 0)
    {
        EXPECT_EQ(p, nullptr);
        return;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, 16));
    // The block size and the memory total both report the bucket, not the request: 17 bytes count
    // as 32.
    EXPECT_EQ(allocator.GetPtrSize(p), c.bucket);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), c.bucket);
    allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

// The cases sit on the edges: 17 just misses the first bucket, 128 fills the last one and 129
// exceeds it. Zero bytes still take a 16-byte block, and an alignment of 32 is refused although
// the size would fit.
INSTANTIATE_TEST_SUITE_P(Sizes, BucketSelection,
                         ::testing::Values(BucketCase{17, 16, 32}, BucketCase{128, 16, 128}, BucketCase{1, 8, 16}, BucketCase{0, 16, 16},
                                           BucketCase{129, 16, 0}, BucketCase{16, 32, 0}));

TEST(BucketAllocator, ExhaustedLargeBlockRefusesAndReusesOnlyItsOwnBucket)
{
    // 64 KiB large blocks give two pages (the aligned start's first page is not used).
    BucketAllocator allocator("bucket", 16, 8, 64 * 1024, 1);
    std::vector<void*> blocks;
    while (void* p = allocator.Allocate(32, 16))
        blocks.push_back(p);
    // Each page gives up 16 bytes before it is divided into blocks, and the division drops a
    // remainder too short for another block.
    EXPECT_EQ(blocks.size(), 2u * ((BucketAllocator::kPageSize - 16) / 32));
    EXPECT_EQ(allocator.GetReservedMemorySize(), 64u * 1024);
    // Both pages already belong to the 32-byte bucket, so no page is left for 16-byte blocks.
    EXPECT_EQ(allocator.Allocate(16, 16), nullptr);

    void* released = blocks.back();
    blocks.pop_back();
    allocator.Deallocate(released);
    // A released block stays with its bucket, so the 16-byte request still fails. The 20-byte
    // request rounds up to 32 and receives exactly that block.
    EXPECT_EQ(allocator.Allocate(16, 16), nullptr);
    EXPECT_EQ(allocator.Allocate(20, 16), released);
    // One block was popped from the list, so adding one restores the full count. Releasing and
    // reusing it must not raise the peak.
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), (blocks.size() + 1) * 32);
    allocator.Deallocate(released);
    for (void* p : blocks)
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
}

TEST(BucketAllocator, GrowsIntoFurtherLargeBlocks)
{
    BucketAllocator allocator("bucket", 16, 8, 64 * 1024, 3);
    std::vector<void*> blocks;
    // 2000 blocks of 48 bytes need 96000 bytes, more than one 64 KiB large block can hold.
    for (int i = 0; i < 2000; ++i)
        blocks.push_back(allocator.Allocate(48, 16));
    EXPECT_EQ(allocator.GetLargeBlockCount(), 3);
    for (void* p : blocks)
    {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(allocator.Contains(p));
        allocator.Deallocate(p);
    }
    // An address outside the allocator must be turned down by all three queries, without being
    // treated as a block.
    int stackVariable = 0;
    EXPECT_FALSE(allocator.Contains(&stackVariable));
    EXPECT_FALSE(allocator.TryDeallocate(&stackVariable));
    EXPECT_EQ(allocator.GetPtrSize(&stackVariable), 0u);
}

TEST(BucketAllocator, ReallocateStaysWithinItsBucketOrMoves)
{
    BucketAllocator allocator("bucket", 16, 8, 1024 * 1024, 1);
    void* p = allocator.Allocate(100, 16);
    FillPattern(p, 100, 5);
    // 100 and 112 bytes both belong to the 112-byte bucket, so the block stays in place. 120 bytes
    // need the 128-byte bucket and force a move.
    EXPECT_EQ(allocator.Reallocate(p, 112, 16), p);
    void* moved = allocator.Reallocate(p, 120, 16);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, p);
    EXPECT_EQ(allocator.GetPtrSize(moved), 128u);
    EXPECT_TRUE(HasPattern(moved, 100, 5));
    EXPECT_EQ(allocator.Reallocate(moved, 200, 16), nullptr); // too large: the block stays
    EXPECT_TRUE(HasPattern(moved, 100, 5));
    // Size zero releases the block and also returns null. The count of zero below shows that the
    // earlier move released its source block too.
    EXPECT_EQ(allocator.Reallocate(moved, 0, 16), nullptr);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
}

TEST(BucketAllocator, ConcurrentAllocationAndCrossThreadRelease)
{
    BucketAllocator allocator("bucket", 16, 8, 4 * 1024 * 1024, 4);
    const int kThreads = 8;
    const int kRounds = 4000;
    std::mutex exchangeMutex;
    std::vector<std::pair<void*, uint32_t>> exchange[kThreads];
    std::atomic<int> corrupted{0};

    auto worker = [&](int index)
    {
        std::mt19937 random(static_cast<uint32_t>(index) * 7919u);
        std::vector<std::pair<void*, uint32_t>> mine;
        for (int round = 0; round < kRounds; ++round)
        {
            // Sizes run from 1 to 128, so every request fits some bucket.
            size_t size = 1 + random() % 128;
            void* p = allocator.Allocate(size, 16);
            if (p == nullptr)
                continue;
            uint32_t seed = static_cast<uint32_t>(index * kRounds + round);
            // Eight bytes fit even a one-byte request, because the smallest block has 16.
            FillPattern(p, 8, seed);
            mine.emplace_back(p, seed);
            if (mine.size() > 64)
            {
                // Half go back here, half are handed to the next thread.
                std::lock_guard<std::mutex> lock(exchangeMutex);
                // The exchange starts at 65 blocks: 33 even positions are released here and 32 odd
                // ones go to the next thread. Other threads can still allocate meanwhile, since
                // Allocate is called without the exchange lock.
                for (size_t i = 0; i < mine.size(); ++i)
                {
                    if (i % 2)
                        exchange[(index + 1) % kThreads].push_back(mine[i]);
                    else
                    {
                        // Adds one for a mismatch, and has to look before the block is released.
                        corrupted += !HasPattern(mine[i].first, 8, mine[i].second);
                        allocator.Deallocate(mine[i].first);
                    }
                }
                mine.clear();
                for (auto& handed : exchange[index])
                {
                    corrupted += !HasPattern(handed.first, 8, handed.second);
                    allocator.Deallocate(handed.first);
                }
                exchange[index].clear();
            }
        }
        // Up to 64 blocks remain that never reached the exchange threshold.
        std::lock_guard<std::mutex> lock(exchangeMutex);
        for (auto& block : mine)
            allocator.Deallocate(block.first);
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(worker, i);
    for (std::thread& thread : threads)
        thread.join();
    // Collects blocks handed to a thread after its last exchange. The joins above make the lists
    // readable without the lock.
    for (auto& list : exchange)
    {
        for (auto& block : list)
        {
            corrupted += !HasPattern(block.first, 8, block.second);
            allocator.Deallocate(block.first);
        }
    }
    EXPECT_EQ(corrupted.load(), 0);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
}

TEST(BucketAllocatorThreadCache, ThreadExitReturnsItsCachedBlocks)
{
    // Two pages of 32-byte blocks: every one of them must come back to the
    // buckets when the thread that cached them ends.
    BucketAllocator allocator("bucket", 16, 8, 64 * 1024, 1);
    // The full capacity for this size, the same figure as in the exhaustion test.
    const size_t total = 2u * ((BucketAllocator::kPageSize - 16) / 32);
    int cachedWhileRunning = 0;
    std::thread worker(
        [&]
        {
            std::vector<void*> blocks;
            while (void* p = allocator.Allocate(32, 16))
                blocks.push_back(p);
            EXPECT_EQ(blocks.size(), total);
            for (void* p : blocks)
                allocator.Deallocate(p);
            // Read on the worker itself, because the count covers the calling thread's cache. The
            // join makes the plain int readable afterwards.
            cachedWhileRunning = allocator.GetThreadCachedBlockCount();
        });
    worker.join();
    EXPECT_GT(cachedWhileRunning, 0);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);

    std::vector<void*> blocks;
    // The allocator may not open a second large block, so reaching the total again requires every
    // block the worker cached to have come back.
    while (void* p = allocator.Allocate(32, 16))
        blocks.push_back(p);
    EXPECT_EQ(blocks.size(), total);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), total * 32);
    for (void* p : blocks)
        allocator.Deallocate(p);
    // Empties this thread's cache, which the releases just above may have filled.
    allocator.ThreadCleanup();
    EXPECT_EQ(allocator.GetThreadCachedBlockCount(), 0);
}

TEST(BucketAllocatorThreadCache, TotalsAreExactAfterAllocationsOnSeveralThreads)
{
    BucketAllocator allocator("bucket", 16, 8, 4 * 1024 * 1024, 1);
    const int kThreads = 4;
    const int kBlocks = 1000;
    std::vector<void*> blocks[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The init-capture binds this thread's own vector, and t is copied because the loop goes
        // on changing it.
        threads.emplace_back(
            [&allocator, &mine = blocks[t], t]
            {
                // Sizes 1 to 128: every bucket, with blocks taken, released
                // and taken again through the cache.
                for (int i = 0; i < kBlocks; ++i)
                {
                    // The scratch block is released in the same round, so each round leaves one
                    // live block. For t = 0 and i = 1 the scratch takes 8 bytes and the kept block
                    // 2.
                    void* scratch = allocator.Allocate(static_cast<size_t>(1 + (i * 7 + t) % 128), 16);
                    mine.push_back(allocator.Allocate(static_cast<size_t>(1 + (i + t) % 128), 16));
                    allocator.Deallocate(scratch);
                }
            });
    }
    // Totals may be read while the threads run (the figures are only exact
    // once they are done).
    for (int i = 0; i < 100; ++i)
        EXPECT_LE(allocator.GetNumberOfAllocations(), static_cast<uint32_t>(2 * kThreads * kBlocks));
    for (std::thread& thread : threads)
        thread.join();
    size_t expected = 0;
    for (int t = 0; t < kThreads; ++t)
    {
        for (int i = 0; i < kBlocks; ++i)
            expected += static_cast<size_t>(((i + t) % 128) / 16 + 1) * 16;
    }
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), expected);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), static_cast<uint32_t>(kThreads * kBlocks));

    // Released here (another thread than the one that took them), and read
    // while this thread's cache holds blocks.
    for (auto& mine : blocks)
    {
        for (void* p : mine)
            allocator.Deallocate(p);
    }
    // Blocks in the cache already count as released, so the totals are zero although the cache is
    // not empty.
    EXPECT_GT(allocator.GetThreadCachedBlockCount(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    allocator.ThreadCleanup();
}

TEST(BucketAllocatorThreadCache, AllocatorDestroyedWhileAnotherThreadCachesItsBlocks)
{
    // Orders the two threads: 1 means the worker has cached a block, 2 means the allocator is
    // gone.
    std::atomic<int> step{0};
    auto allocator = std::make_unique<BucketAllocator>("bucket", 16, 8, 1024 * 1024, 1);
    std::thread worker(
        [&]
        {
            // Leaves a block in the worker's cache that belongs to the allocator about to be
            // destroyed.
            allocator->Deallocate(allocator->Allocate(48, 16));
            step = 1;
            while (step.load() != 2)
                std::this_thread::yield();
            // A new allocator, perhaps at the same address, gets a cache of its own.
            BucketAllocator other("other", 16, 8, 1024 * 1024, 1);
            void* p = other.Allocate(48, 16);
            // A stale cache entry would hand out a block of the destroyed allocator, which the new
            // one does not contain.
            EXPECT_TRUE(other.Contains(p));
            other.Deallocate(p);
            EXPECT_EQ(other.GetNumberOfAllocations(), 0u);
        });
    while (step.load() != 1)
        std::this_thread::yield();
    // Destroys the allocator while the worker is still alive, so the worker's later exit also has
    // to cope with the leftover cache.
    allocator.reset();
    step = 2;
    worker.join();
}
