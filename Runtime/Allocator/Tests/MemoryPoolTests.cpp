/*
 * Exercises MemoryPool, which cuts fixed-size blocks out of larger bubbles, and
 * memory_pool_allocator, which puts STL nodes on shared pools. The pool tests build a pool of
 * their own and judge it by the addresses it returns and by its bubble count. Several use 24-byte
 * blocks in 4096-byte bubbles, so 170 blocks fill one bubble and the 171st needs another. The
 * allocator tests use the process-wide pools behind memory_pool_impl, one per block size, so state
 * can carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Allocator/MemoryPoolAllocator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/LogCapture.h"

TEST(MemoryPool, SizesAreRaisedToTheMinimumsAndBubblesRoundedToPages)
{
    struct Case
    {
        int blockSize, bubbleSize;
        uint32_t block, bubble, perBubble;
    };
    // Block sizes below 8 become 8, and bubble sizes go up to a multiple of 4096, so 5000 gives
    // 8192. Blocks per bubble is the whole quotient: 4096 / 24 = 170, with 16 bytes left over.
    const Case cases[] = {
        {4, 5000, 8, 8192, 1024}, {24, 4096, 24, 4096, 170},   {40, 32768, 40, 32768, 819},
        {0, 0, 8, 4096, 512},     {5000, 4096, 5000, 8192, 1}, // a bubble always holds one block
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.blockSize << "/" << c.bubbleSize);
        MemoryPool pool(true, "test", c.blockSize, c.bubbleSize, kMemPoolAlloc, 16);
        EXPECT_EQ(pool.GetBlockSize(), c.block);
        EXPECT_EQ(pool.GetBubbleSize(), c.bubble);
        EXPECT_EQ(pool.GetBlocksPerBubble(), c.perBubble);
        EXPECT_EQ(pool.GetBubbleCount(), 0u);
        // Every block of a full bubble is usable (the sanitizer build checks the bounds).
        for (uint32_t i = 0; i < c.perBubble; ++i)
            std::memset(pool.Allocate(), 0xab, c.block);
        EXPECT_EQ(pool.GetBubbleCount(), 1u);
    }
}

TEST(MemoryPool, BubbleBlocksComeInAddressOrderAndTheNextAllocationAddsABubble)
{
    MemoryPool pool(true, "test", 24, 4096, kMemPoolAlloc, 16);
    std::vector<char*> blocks;
    for (int i = 0; i < 170; ++i)
        blocks.push_back(static_cast<char*>(pool.Allocate()));
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    // Neighbours lie exactly one block size apart, with no header or padding between them.
    for (size_t i = 1; i < blocks.size(); ++i)
        ASSERT_EQ(blocks[i], blocks[i - 1] + 24) << i;

    char* next = static_cast<char*>(pool.Allocate());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    EXPECT_EQ(std::find(blocks.begin(), blocks.end(), next), blocks.end());
}

TEST(MemoryPool, AllocateWithSizeRefusesMoreThanTheBlockSize)
{
    MemoryPool pool(true, "test", 24, 4096, kMemPoolAlloc, 16);
    LogCapture capture;
    // A refused request returns null before any bubble is added. The limit is inclusive: 24 bytes
    // fit and log no second error.
    EXPECT_EQ(pool.Allocate(25), nullptr);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_EQ(capture.Errors()[0], "requested larger amount than block size! requested: 25, blocksize: 24");
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    EXPECT_NE(pool.Allocate(24), nullptr);
    EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST(MemoryPool, FreedBlocksAreReusedLastInFirstOut)
{
    MemoryPool pool(true, "test", 24, 4096, kMemPoolAlloc, 16);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    // Freeing pushes onto the head of the free chain, so after a and then b it reads b, a, then
    // the untouched blocks. The null in between must leave it as it is.
    pool.Deallocate(a);
    pool.Deallocate(nullptr);
    pool.Deallocate(b);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_EQ(pool.Allocate(), static_cast<char*>(c) + 24); // then the bubble's next fresh block
}

TEST(MemoryPool, ResetForgetsFreeBlocksSoTheNextAllocationAddsABubble)
{
    MemoryPool pool(true, "test", 24, 4096, kMemPoolAlloc, 16);
    char* first = static_cast<char*>(pool.Allocate());
    pool.Deallocate(first);
    // Reset drops the free chain but the old bubble stays counted, so the next block brings the
    // count to 2 and lies outside the 4096 bytes that begin at first.
    pool.Reset();
    char* next = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    EXPECT_TRUE(next < first || next >= first + 4096);
}

TEST(MemoryPool, PreallocateAddsBubblesEvenWhenGrowthIsOff)
{
    struct Case
    {
        size_t bytes;
        size_t quotient;
    };
    // One bubble of this pool hands out 170 * 24 = 4080 bytes.
    for (Case c : {Case{0, 0}, Case{4079, 0}, Case{4080, 1}, Case{3 * 4080 + 5, 3}})
    {
        SCOPED_TRACE(c.bytes);
        MemoryPool pool(true, "test", 24, 4096, kMemPoolAlloc, 16);
        pool.SetAllowNewBubbles(false);
        // The result is the whole quotient bytes / 4080, and one bubble more than that is added: 0
        // bytes still adds 1, and 3 * 4080 + 5 = 12245 bytes returns 3 and adds 4.
        EXPECT_EQ(pool.PreallocateMemory(c.bytes), c.quotient);
        EXPECT_EQ(pool.GetBubbleCount(), c.quotient + 1);
        EXPECT_FALSE(pool.GetAllowNewBubbles());

        size_t blocks = (c.quotient + 1) * 170;
        for (size_t i = 0; i < blocks; ++i)
            ASSERT_NE(pool.Allocate(), nullptr);
        EXPECT_EQ(pool.Allocate(), nullptr); // growth is still off
        EXPECT_EQ(pool.GetBubbleCount(), c.quotient + 1);
    }
}

TEST(MemoryPool, ANewBubbleIsUsedBeforeOlderFreeBlocks)
{
    MemoryPool pool(true, "test", 24, 4096, kMemPoolAlloc, 16);
    pool.PreallocateMemory(0);
    char* older = static_cast<char*>(pool.Allocate());
    pool.Deallocate(older);
    // The new bubble's blocks go in front of the free chain, so older waits behind all 170 of
    // them.
    pool.AllocNewBubble();
    ASSERT_EQ(pool.GetBubbleCount(), 2u);

    char* first = static_cast<char*>(pool.Allocate());
    EXPECT_NE(first, older);
    for (int i = 1; i < 170; ++i)
        ASSERT_EQ(pool.Allocate(), first + 24 * i);
    EXPECT_EQ(pool.Allocate(), older); // the old bubble's chain follows
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
}

TEST(MemoryPool, DeallocateAllEmptiesThePoolAndLeavesItUsable)
{
    MemoryPool pool(true, "test", 40, 4096, kMemPoolAlloc, 16);
    // 4096 / 40 gives 102 blocks a bubble, so 250 allocations fill two bubbles and take 46 blocks
    // of a third.
    for (int i = 0; i < 250; ++i)
        pool.Allocate();
    EXPECT_EQ(pool.GetBubbleCount(), 3u);
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
}

// The registry is process-wide and destroys the shared pools, so it is
// exercised in a child process.
TEST(MemoryPoolDeathTest, StaticRegistryDestroysEveryRegisteredPool)
{
    // The child has to reach std::exit(0); a crash on the way ends it with another status and
    // fails the test. Registered pools are the registry's to destroy, so this block deletes none
    // itself.
    EXPECT_EXIT(
        {
            MemoryPool::StaticDestroy(); // drop whatever this process registered so far
            MemoryPool::StaticDestroy(); // twice, and without an initialisation, is harmless

            // A pool registered before start-up (from a static initialiser) is kept.
            MemoryPool* early = ORVIK_NEW(MemoryPool, kMemPoolAlloc)(true, "early", 24, 4096, kMemPoolAlloc, 16);
            MemoryPool::RegisterStaticMemoryPool(early);
            MemoryPool::StaticInitialize();
            MemoryPool* late = ORVIK_NEW(MemoryPool, kMemPoolAlloc)(true, "late", 64, 8192, kMemPoolAlloc, 16);
            MemoryPool::RegisterStaticMemoryPool(late);
            early->Allocate();
            late->PreallocateMemory(100000);
            MemoryPool::StaticDestroy(); // frees both (a leak fails the sanitizer build at exit)

            MemoryPool::StaticInitialize();
            MemoryPool::RegisterStaticMemoryPool(ORVIK_NEW(MemoryPool, kMemPoolAlloc)(true, "again", 8, 4096, kMemPoolAlloc, 16));
            MemoryPool::StaticDestroy();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MemoryPoolAllocator, GetPoolIsOneSharedPoolPerSize)
{
    // The vector is sized before the threads start, so each thread writes its own element and
    // nothing is reallocated under them.
    std::vector<MemoryPool*> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &memory_pool_impl<40>::get_pool(); });
    for (std::thread& t : threads)
        t.join();
    for (MemoryPool* pool : seen)
        EXPECT_EQ(pool, &memory_pool_impl<40>::get_pool());

    MemoryPool& pool = memory_pool_impl<40>::get_pool();
    EXPECT_EQ(pool.GetBlockSize(), 40u);
    EXPECT_EQ(pool.GetBubbleSize(), 32768u);
    EXPECT_EQ(pool.GetMemoryLabel(), kMemPoolAlloc);
    EXPECT_NE(&memory_pool_impl<48>::get_pool(), &pool);
}

TEST(MemoryPoolAllocator, SingleNodesComeFromThePoolOfTheirSize)
{
    struct Node40
    {
        char bytes[40];
    };
    memory_pool_allocator<Node40> allocator;
    // The check below holds only while no other thread uses the 40-byte pool between the release
    // and the next Allocate.
    Node40* node = allocator.allocate(1);
    allocator.deallocate(node, 1);
    // The pool hands the last freed block out first.
    EXPECT_EQ(memory_pool_impl<40>::get_pool().Allocate(), static_cast<void*>(node));
    // Returns the block that the check took from the shared pool.
    memory_pool_impl<40>::get_pool().Deallocate(node);

    Node40* several = allocator.allocate(3); // not a pool block
    std::memset(several, 0, 3 * sizeof(Node40));
    allocator.deallocate(several, 3);
}

TEST(MemoryPoolAllocator, ContainersOnManyThreadsShareThePoolsSafely)
{
    std::vector<std::thread> threads;
    std::vector<long> sums(8);
    for (int t = 0; t < 8; ++t)
    {
        // The containers are local to each thread; only the pools behind their nodes are shared.
        // Clearing them every round returns nodes that another thread may take next.
        threads.emplace_back(
            [&sums, t]
            {
                std::set<int, std::less<int>, memory_pool_allocator<int>> set;
                std::list<long, memory_pool_allocator<long>> list;
                for (int round = 0; round < 20; ++round)
                {
                    for (int i = 0; i < 500; ++i)
                    {
                        set.insert(i * 8 + t);
                        list.push_back(i);
                    }
                    set.clear();
                    list.clear();
                }
                for (int i = 0; i < 100; ++i)
                    list.push_back(i);
                long sum = 0;
                for (long v : list)
                    sum += v;
                sums[t] = sum;
            });
    }
    for (std::thread& t : threads)
        t.join();
    // 0 + 1 + ... + 99 = 4950; a list node overwritten by another thread would be likely to spoil
    // a sum.
    for (long sum : sums)
        EXPECT_EQ(sum, 4950);
}
