/*
 * Checks a heap that cuts blocks out of pools, gives big requests a system block of their own and
 * passes small ones to buckets if it was given any. A block that the heap contains but for which
 * no pool is found is a large allocation, and the reserved size tells how many pools are held.
 * Most tests use real system memory with 64 KB pools; one swaps in a low-level type with a limit
 * to force refusals. Heaps are local to their test, so counts can be compared with exact values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "Runtime/Allocator/Internal/BucketAllocator.h"
#include "Runtime/Allocator/Internal/DynamicHeapAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;

// System memory that refuses requests above a limit.
struct LimitedLowLevel
{
    // Static because the heap calls this type without an object. It is therefore shared by every
    // heap of the type, and a test that lowers it must restore it.
    static size_t s_Limit;
    static void* Malloc(size_t size) { return size <= s_Limit ? std::malloc(size) : nullptr; }
    // A refusal leaves p untouched, just as a failing std::realloc does, so the old block stays
    // valid.
    static void* Realloc(void* p, size_t size, size_t) { return size <= s_Limit ? std::realloc(p, size) : nullptr; }
    static void Free(void* p, size_t) { std::free(p); }
    // Goes through Malloc so that the limit covers pools as well as single blocks.
    static void* AllocatePool(size_t size) { return Malloc(size); }
    static void FreePool(void* p, size_t size) { Free(p, size); }
};
size_t LimitedLowLevel::s_Limit = SIZE_MAX;

// Lowers the limit for one scope. The destructor restores SIZE_MAX rather than the previous value,
// so guards must not be nested.
struct LimitGuard
{
    explicit LimitGuard(size_t limit) { LimitedLowLevel::s_Limit = limit; }
    ~LimitGuard() { LimitedLowLevel::s_Limit = SIZE_MAX; }
};

const uint32_t kPool = 64 * 1024;
} // namespace

// Compiles all members for the limited type, even those no test calls. It has to stand in a
// namespace that encloses the template, hence outside the unnamed one.
template class DynamicHeapAllocator<LimitedLowLevel>;

struct RoundingCase
{
    size_t size;
    int align;
    size_t expected;
};

class DynamicHeapRounding : public ::testing::TestWithParam<RoundingCase>
{
};

TEST_P(DynamicHeapRounding, RequestsLandOnSizeClassBoundaries)
{
    const RoundingCase& c = GetParam();
    Heap heap(kPool, 0, false, nullptr, "test");
    void* p = heap.Allocate(c.size, c.align);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, static_cast<size_t>(c.align)));
    EXPECT_EQ(heap.GetPtrSize(p), c.expected);
    // The heap counts the rounded size, not the requested one.
    EXPECT_EQ(heap.GetAllocatedMemorySize(), c.expected);
    heap.Deallocate(p);
}

// The step grows with the size: 1000 becomes 1008, the next multiple of 16, but 1100 becomes 1120
// where steps of 16 would give 1104. The alignment matters too, as 100 bytes take 112 at 16 but
// 104 at 8.
INSTANTIATE_TEST_SUITE_P(Sizes, DynamicHeapRounding,
                         ::testing::Values(RoundingCase{40, 16, 48}, RoundingCase{100, 16, 112}, RoundingCase{1000, 16, 1008},
                                           RoundingCase{1100, 16, 1120}, RoundingCase{5000, 16, 5120}, RoundingCase{100, 8, 104},
                                           RoundingCase{24, 16, 32}));

TEST(DynamicHeapAllocator, SplitSizeChoosesThePoolList)
{
    Heap split(kPool, 1024, false, nullptr, "split");
    void* small = split.Allocate(1000, 16);
    // A request of exactly the split size belongs to the list for larger blocks.
    void* large = split.Allocate(1024, 16);
    EXPECT_TRUE(split.GetActivePool(1000)->Contains(small));
    EXPECT_TRUE(split.GetActivePool(1024)->Contains(large));
    EXPECT_NE(split.GetActivePool(1000), split.GetActivePool(1024));
    // The two lists do not share pools, so two small blocks already reserve 2 * 65536 bytes.
    EXPECT_EQ(split.GetReservedMemorySize(), 2u * kPool);
    split.Deallocate(small);
    split.Deallocate(large);

    Heap unsplit(kPool, 0, false, nullptr, "unsplit");
    void* a = unsplit.Allocate(10, 16);
    void* b = unsplit.Allocate(5000, 16);
    EXPECT_EQ(&unsplit.GetPoolList(10), &unsplit.GetPoolList(5000));
    EXPECT_EQ(unsplit.FindPoolFromPtr(a), unsplit.FindPoolFromPtr(b));
    unsplit.Deallocate(a);
    unsplit.Deallocate(b);
}

TEST(DynamicHeapAllocator, PoolSizeAndQuarterOnAFreshHeapAreLargeAllocations)
{
    // With no pool to look in, a quarter of the pool size, 16384 bytes, is treated like the full
    // 65536: it gets its own system block instead of a new pool.
    for (size_t size : {size_t(kPool), size_t(kPool / 4)})
    {
        Heap heap(kPool, 0, false, nullptr, "test");
        void* p = heap.Allocate(size, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(heap.FindPoolFromPtr(p), nullptr) << size;
        EXPECT_TRUE(heap.Contains(p));
        EXPECT_EQ(heap.GetPtrSize(p), size);
        EXPECT_EQ(heap.GetReservedMemorySize(), size);
        heap.Deallocate(p);
        EXPECT_FALSE(heap.Contains(p));
        EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
        // The records kept for large allocations must go with the last of them, too.
        EXPECT_EQ(heap.GetBookKeepingMemorySize(), 0u);
    }
}

TEST(DynamicHeapAllocator, LastBlockReleasedReturnsThePool)
{
    Heap heap(kPool, 0, true, nullptr, "test");
    std::vector<void*> blocks;
    for (int i = 0; i < 150; ++i)
        blocks.push_back(heap.Allocate(300, 16));
    EXPECT_EQ(heap.GetReservedMemorySize(), kPool);
    // A request below a quarter of the pool size that fits no existing pool adds one.
    void* extra = heap.Allocate(15000, 16);
    EXPECT_EQ(heap.GetReservedMemorySize(), 2u * kPool);
    heap.Deallocate(extra);
    // The emptied pool goes back at once, while the one holding the 150 blocks stays.
    EXPECT_EQ(heap.GetReservedMemorySize(), kPool);
    for (void* p : blocks)
        heap.Deallocate(p);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    // The peak was reached while extra was live: 150 * 304 is 45600, plus 15104 for the rounded
    // 15000 gives 60704. Later releases do not lower it.
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), 150u * 304 + 15104);
}

TEST(DynamicHeapAllocator, LargeAllocationPaddingAndHeader)
{
    Heap heap(kPool, 0, false, nullptr, "test");
    void* p = heap.Allocate(kPool, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, 64));
    EXPECT_EQ(heap.GetPtrSize(p), static_cast<size_t>(kPool));
    size_t padding = AllocationSizeHeader::GetPaddingLength(p);
    ASSERT_GT(padding, 0u);
    const unsigned char* systemBlock = static_cast<const unsigned char*>(AllocationSizeHeader::GetSystemBlock(p));
    // The layout is filler, a 4-byte padding length, 8 more bytes, then the user block. If the
    // system block is itself aligned to 64, the padding is 56: bytes 0 to 51 hold 0xAA, bytes 52
    // to 55 hold the number 56, and p is at 64.
    for (size_t i = 0; i + 4 < padding; ++i)
        ASSERT_EQ(systemBlock[i], 0xAA) << i;
    uint32_t storedPadding;
    // The length ends 8 bytes before p, so it starts at p - 12. Copying it avoids reading an
    // integer through a char pointer.
    std::memcpy(&storedPadding, static_cast<const char*>(p) - 12, 4);
    EXPECT_EQ(storedPadding, padding);
    EXPECT_EQ(systemBlock + padding + 8, p);
    heap.Deallocate(p);
}

TEST(DynamicHeapAllocator, ReallocateKeepsContentsAcrossPoolsBucketsAndLargeBlocks)
{
    BucketAllocator bucket("bucket", 16, 8, 1024 * 1024, 1);
    Heap heap(kPool, 0, false, &bucket, "test");

    void* p = heap.Allocate(100, 16);
    ASSERT_TRUE(bucket.Contains(p));
    FillPattern(p, 100, 7);
    void* inBucket = heap.Reallocate(p, 110, 16);
    // 100 and 110 both round up to 112 in steps of 16, so the block need not move.
    EXPECT_EQ(inBucket, p);
    void* inPool = heap.Reallocate(inBucket, 200, 16);
    EXPECT_FALSE(bucket.Contains(inPool));
    EXPECT_NE(heap.FindPoolFromPtr(inPool), nullptr);
    EXPECT_TRUE(HasPattern(inPool, 100, 7));
    EXPECT_EQ(bucket.GetNumberOfAllocations(), 0u);

    // Refilled over the full 200 bytes with a new seed, so that the next two moves are checked
    // over the whole block.
    FillPattern(inPool, 200, 8);
    void* large = heap.Reallocate(inPool, kPool * 2, 16);
    EXPECT_EQ(heap.FindPoolFromPtr(large), nullptr);
    EXPECT_TRUE(HasPattern(large, 200, 8));
    void* back = heap.Reallocate(large, 300, 16);
    EXPECT_NE(heap.FindPoolFromPtr(back), nullptr);
    EXPECT_TRUE(HasPattern(back, 200, 8));
    // Size zero releases the block and returns null, which is why nothing is left to free below.
    EXPECT_EQ(heap.Reallocate(back, 0, 16), nullptr);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());
}

TEST(DynamicHeapAllocator, ShortOfSystemMemory)
{
    DynamicHeapAllocator<LimitedLowLevel> heap(1024 * 1024, 0, false, nullptr, "limited");
    {
        // The pool request is halved until the system grants it.
        LimitGuard limit(300 * 1024);
        void* p = heap.Allocate(1000, 16);
        ASSERT_NE(p, nullptr);
        // 1024 KB and 512 KB exceed the limit of 300 KB; 256 KB is the first halving that passes.
        EXPECT_EQ(heap.GetReservedMemorySize(), 256u * 1024);
        FillPattern(p, 1000, 3);

        // A failed reallocation leaves the block as it was.
        EXPECT_EQ(heap.Reallocate(p, 400 * 1024, 16), nullptr);
        EXPECT_TRUE(heap.Contains(p));
        EXPECT_TRUE(HasPattern(p, 1000, 3));
        heap.Deallocate(p);
    }
    {
        LimitGuard limit(0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(heap.Allocate(1000, 16), nullptr);
        std::string output = testing::internal::GetCapturedStdout();
        // The message speaks of a large allocation although 1000 bytes were asked for: when no
        // pool can be had, the heap still tries a system block for the request alone.
        EXPECT_NE(output.find("DynamicHeapAllocator out of memory - Could not get memory for large allocation"), std::string::npos);
    }
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

TEST(DynamicHeapAllocator, ForeignPointersAreNotReleased)
{
    Heap heap(kPool, 0, true, nullptr, "test");
    Heap other(kPool, 0, true, nullptr, "other");
    void* p = other.Allocate(500, 16);
    EXPECT_FALSE(heap.Contains(p));
    EXPECT_FALSE(heap.TryDeallocate(p));
    EXPECT_EQ(heap.Reallocate(p, 900, 16), nullptr);
    // Null counts as handled, so a caller that tries several allocators in turn stops here.
    EXPECT_TRUE(heap.TryDeallocate(nullptr));
    other.Deallocate(p);
}

TEST(DynamicHeapAllocator, ManyPoolsFindTheirBlocksAndReuseFreedSpace)
{
    Heap heap(kPool, 0, false, nullptr, "test");
    // A fixed seed gives the same sizes in every run.
    std::mt19937 random(99);
    struct Live
    {
        void* p;
        size_t size;
    };
    std::vector<Live> live;
    for (int i = 0; i < 3000; ++i)
    {
        // Sizes run from 16 to 8015, below a quarter of the pool size, so every block belongs to a
        // pool.
        size_t size = 16 + random() % 8000;
        void* p = heap.Allocate(size, 16);
        ASSERT_NE(p, nullptr);
        FillPattern(p, size < 64 ? size : 64, static_cast<uint32_t>(i));
        live.push_back({p, size});
    }
    size_t reserved = heap.GetReservedMemorySize();
    // 3000 blocks of about 4000 bytes on average come to some 12 MB, well above 100 pools of 64
    // KB.
    EXPECT_GT(reserved, 100u * kPool);

    // Free every other block, then ask again for blocks no larger than the
    // smallest hole: every request fits a pool that has one.
    std::vector<Live> kept;
    for (size_t i = 0; i < live.size(); ++i)
    {
        if (i % 2)
            heap.Deallocate(live[i].p);
        else
            kept.push_back(live[i]);
    }
    // Size 0 marks a block that was not filled, so the pattern check below skips it.
    for (int i = 0; i < 1000; ++i)
        kept.push_back({heap.Allocate(16, 16), 0});
    EXPECT_LE(heap.GetReservedMemorySize(), reserved);

    for (size_t i = 0; i < kept.size(); ++i)
    {
        ASSERT_NE(heap.FindPoolFromPtr(kept[i].p), nullptr);
        ASSERT_TRUE(heap.FindPoolFromPtr(kept[i].p)->Contains(kept[i].p));
        if (kept[i].size)
        {
            // Just the even entries were kept, so kept[i] was live[2 * i] and carries that seed:
            // kept[3] was filled with 6.
            EXPECT_TRUE(HasPattern(kept[i].p, kept[i].size < 64 ? kept[i].size : 64, static_cast<uint32_t>(2 * i)));
        }
    }
    EXPECT_TRUE(heap.CheckIntegrity());
    for (const Live& block : kept)
        heap.Deallocate(block.p);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}
