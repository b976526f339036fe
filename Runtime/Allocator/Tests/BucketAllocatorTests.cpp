#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Allocator/Internal/BucketAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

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
    BucketAllocator allocator("bucket", 16, 8, 1024 * 1024, 1);
    void* p = allocator.Allocate(c.size, c.align);
    if (c.bucket == 0)
    {
        EXPECT_EQ(p, nullptr);
        return;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, 16));
    EXPECT_EQ(allocator.GetPtrSize(p), c.bucket);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), c.bucket);
    allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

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
    EXPECT_EQ(blocks.size(), 2u * ((BucketAllocator::kPageSize - 16) / 32));
    EXPECT_EQ(allocator.GetReservedMemorySize(), 64u * 1024);
    EXPECT_EQ(allocator.Allocate(16, 16), nullptr);

    void* released = blocks.back();
    blocks.pop_back();
    allocator.Deallocate(released);
    EXPECT_EQ(allocator.Allocate(16, 16), nullptr);
    EXPECT_EQ(allocator.Allocate(20, 16), released);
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
    for (int i = 0; i < 2000; ++i)
        blocks.push_back(allocator.Allocate(48, 16));
    EXPECT_EQ(allocator.GetLargeBlockCount(), 3);
    for (void* p : blocks)
    {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(allocator.Contains(p));
        allocator.Deallocate(p);
    }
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
    EXPECT_EQ(allocator.Reallocate(p, 112, 16), p);
    void* moved = allocator.Reallocate(p, 120, 16);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, p);
    EXPECT_EQ(allocator.GetPtrSize(moved), 128u);
    EXPECT_TRUE(HasPattern(moved, 100, 5));
    EXPECT_EQ(allocator.Reallocate(moved, 200, 16), nullptr); // too large: the block stays
    EXPECT_TRUE(HasPattern(moved, 100, 5));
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
            size_t size = 1 + random() % 128;
            void* p = allocator.Allocate(size, 16);
            if (p == nullptr)
                continue;
            uint32_t seed = static_cast<uint32_t>(index * kRounds + round);
            FillPattern(p, 8, seed);
            mine.emplace_back(p, seed);
            if (mine.size() > 64)
            {
                // Half go back here, half are handed to the next thread.
                std::lock_guard<std::mutex> lock(exchangeMutex);
                for (size_t i = 0; i < mine.size(); ++i)
                {
                    if (i % 2)
                        exchange[(index + 1) % kThreads].push_back(mine[i]);
                    else
                    {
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
        std::lock_guard<std::mutex> lock(exchangeMutex);
        for (auto& block : mine)
            allocator.Deallocate(block.first);
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(worker, i);
    for (std::thread& thread : threads)
        thread.join();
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
