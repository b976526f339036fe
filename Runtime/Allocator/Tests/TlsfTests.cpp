/*
 * Tests the tlsf heap inside pools of plain memory that each test owns. A random sequence of
 * allocations, releases and reallocations is checked against a list of live blocks with their fill
 * patterns, and against the heap's own consistency check. Smaller tests fix the minimum pool size,
 * growing and shrinking in place, and the histogram callbacks. Heap walks pass each block to a
 * callback, which is how used and free blocks are counted here.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Allocator/Internal/tlsf/tlsf.h"

namespace
{
struct Pool
{
    // std::aligned_alloc wants a size that is a multiple of the alignment, so 6568 becomes 6576.
    // The member keeps the unrounded number, which is what the heap is told.
    explicit Pool(size_t bytes) : bytes(bytes), memory(std::aligned_alloc(16, (bytes + 15) & ~size_t(15))) {}
    ~Pool() { std::free(memory); }
    size_t bytes;
    void* memory;
};

struct BlockCount
{
    int used = 0;
    int freeBlocks = 0;
    size_t freeBytes = 0;
};

// Walk callback: user must point to a BlockCount. Sizes are summed for free blocks only.
void CountBlocks(void*, size_t size, int used, void* user)
{
    BlockCount* count = static_cast<BlockCount*>(user);
    if (used)
        ++count->used;
    else
    {
        ++count->freeBlocks;
        count->freeBytes += size;
    }
}

BlockCount Walk(tlsf_t tlsf)
{
    BlockCount count;
    tlsf_walk_heap(tlsf, CountBlocks, &count);
    return count;
}
} // namespace

TEST(Tlsf, PoolSizeMinimumIs6576Bytes)
{
    EXPECT_EQ(tlsf_min_pool_bytes(), 6576u);

    Pool tooSmall(6576 - 8);
    // The heap reports the refusal on standard output, so that is captured around the call.
    testing::internal::CaptureStdout();
    EXPECT_EQ(tlsf_create(tooSmall.memory, tooSmall.bytes), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("tlsf_create: Pool size must be at least 6576 bytes."), std::string::npos);

    // The smallest pool holds exactly one minimum block.
    Pool smallest(6576);
    tlsf_t tlsf = tlsf_create(smallest.memory, smallest.bytes);
    ASSERT_NE(tlsf, nullptr);
    // One byte above the minimum block of 24 needs a larger block, which this pool can't hold.
    EXPECT_EQ(tlsf_malloc(tlsf, 25), nullptr);
    void* p = tlsf_malloc(tlsf, 24);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tlsf_block_size(p), 24u);
    EXPECT_EQ(tlsf_malloc(tlsf, 1), nullptr);
    tlsf_free(tlsf, p);
    EXPECT_NE(tlsf_malloc(tlsf, 24), nullptr);
}

TEST(Tlsf, RandomOperationsKeepBlocksIntactAndCoalesceFully)
{
    Pool pool(1 << 20);
    tlsf_t tlsf = tlsf_create(pool.memory, pool.bytes);
    ASSERT_NE(tlsf, nullptr);
    // The untouched heap is the reference for the end: one free block with all its bytes.
    BlockCount empty = Walk(tlsf);
    ASSERT_EQ(empty.used, 0);
    ASSERT_EQ(empty.freeBlocks, 1);

    struct Live
    {
        void* p;
        size_t size;
        uint32_t seed;
    };
    std::vector<Live> live;
    // The fixed seed repeats the same sequence on each run of a build, so a failing step can be
    // reached again.
    std::mt19937 random(12345);
    const size_t alignments[] = {8, 16, 32, 64, 256, 4096};
    uint32_t seed = 0;
    for (int step = 0; step < 20000; ++step)
    {
        // Half of the steps allocate, three in ten release and two in ten reallocate. An empty
        // list forces an allocation, so the other branches can index into it.
        int op = static_cast<int>(random() % 10);
        if (op < 5 || live.empty())
        {
            // About one request in eight may reach 20000 bytes; the others stay at 300 or less,
            // which mixes large and small holes.
            size_t size = 1 + random() % (random() % 8 == 0 ? 20000 : 300);
            size_t align = alignments[random() % 6];
            void* p = tlsf_memalign(tlsf, align, size);
            // A full pool is a normal outcome here and not a failure.
            if (!p)
                continue;
            ASSERT_TRUE(IsAligned(p, align));
            ASSERT_GE(tlsf_block_size(p), size);
            FillPattern(p, size, ++seed);
            live.push_back({p, size, seed});
        }
        else if (op < 8)
        {
            size_t index = random() % live.size();
            ASSERT_TRUE(HasPattern(live[index].p, live[index].size, live[index].seed));
            tlsf_free(tlsf, live[index].p);
            // The last entry fills the gap; the order of the list has no meaning.
            live[index] = live.back();
            live.pop_back();
        }
        else
        {
            Live& block = live[random() % live.size()];
            size_t size = 1 + random() % 2000;
            size_t align = alignments[random() % 3];
            void* q = tlsf_realloc_align(tlsf, block.p, align, size);
            if (!q)
            {
                ASSERT_TRUE(HasPattern(block.p, block.size, block.seed)); // a failed move leaves the block alone
                continue;
            }
            ASSERT_TRUE(IsAligned(q, align));
            // Only the smaller of the old and new size is guaranteed to survive.
            ASSERT_TRUE(HasPattern(q, std::min(size, block.size), block.seed));
            block.p = q;
            block.size = size;
            // Refilled over the new size, so that later checks also cover the bytes gained by
            // growing.
            FillPattern(q, size, block.seed);
        }
        if (step % 1000 == 0)
        {
            ASSERT_EQ(tlsf_check_heap(tlsf), 0) << "after step " << step;
        }
    }
    for (const Live& block : live)
    {
        ASSERT_TRUE(HasPattern(block.p, block.size, block.seed));
        tlsf_free(tlsf, block.p);
    }
    EXPECT_EQ(tlsf_check_heap(tlsf), 0);
    BlockCount after = Walk(tlsf);
    EXPECT_EQ(after.used, 0);
    // One free block with the starting number of bytes shows that neighbours were merged and
    // nothing leaked.
    EXPECT_EQ(after.freeBlocks, 1);
    EXPECT_EQ(after.freeBytes, empty.freeBytes);
}

TEST(Tlsf, ReallocGrowsIntoFreeNextBlockAndShrinksInPlace)
{
    Pool pool(64 * 1024);
    tlsf_t tlsf = tlsf_create(pool.memory, pool.bytes);
    void* a = tlsf_malloc(tlsf, 200);
    void* b = tlsf_malloc(tlsf, 200);
    // Keeps the space of b apart from the rest of the pool once b is released.
    void* guard = tlsf_malloc(tlsf, 64);
    FillPattern(a, 200, 1);
    tlsf_free(tlsf, b);

    // 350 bytes don't fit the 200 of a alone, so staying in place means taking over b's space.
    void* grown = tlsf_realloc_align(tlsf, a, 8, 350);
    EXPECT_EQ(grown, a);
    EXPECT_TRUE(HasPattern(grown, 200, 1));
    EXPECT_GE(tlsf_block_size(grown), 350u);

    void* shrunk = tlsf_realloc(tlsf, grown, 40);
    EXPECT_EQ(shrunk, a);
    EXPECT_EQ(tlsf_block_size(shrunk), 40u);
    EXPECT_EQ(tlsf_check_heap(tlsf), 0);
    // The released tail is usable again, right behind the shrunk block.
    void* reused = tlsf_malloc(tlsf, 300);
    EXPECT_GT(reused, shrunk);
    // Lying before guard proves that the 300 bytes came from the released tail and not from the
    // end of the pool.
    EXPECT_LT(reused, guard);
}

TEST(Tlsf, HistogramWalkersCountByHighestBit)
{
    Pool pool(64 * 1024);
    tlsf_t tlsf = tlsf_create(pool.memory, pool.bytes);
    void* small = tlsf_malloc(tlsf, 24);    // highest bit 4
    void* medium = tlsf_malloc(tlsf, 1000); // 1000 -> highest bit 9
    ASSERT_TRUE(small && medium);
    int used[12] = {};
    // The histogram only points to the array, which must outlive the walk; 12 is its number of
    // entries.
    TlsfBlockHistogram histogram = {used, 12};
    tlsf_walk_heap(tlsf, tlsf_count_used_blocks, &histogram);
    EXPECT_EQ(used[4], 1);
    EXPECT_EQ(used[9], 1);
    int freeCounts[12] = {};
    TlsfBlockHistogram freeHistogram = {freeCounts, 12};
    tlsf_walk_heap(tlsf, tlsf_count_free_blocks, &freeHistogram);
    // Roughly 57000 bytes are left, whose highest bit is 15; with 12 entries that is counted in
    // entry 11.
    EXPECT_EQ(freeCounts[11], 1); // the rest of the pool, capped at the last entry
}
