#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/resource.h>
#include <vector>

#include "Runtime/Allocator/Internal/DynamicHeapAllocator.h"
#include "Runtime/Allocator/Internal/PoolPageCache.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> PoolHeap;

// One huge page: a pool of its own mapping.
const uint32_t kPoolPages = PoolPageCache::kHugePageSize;

double s_PageClock = 0.0;
double PageClock()
{
    return s_PageClock;
}

// Starts with nothing kept and a clock the test moves; leaves the real clock.
class PoolPageCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PoolPageCache::ReleaseAll();
        s_PageClock = 1000.0;
        PoolPageCache::SetClockForTesting(&PageClock);
    }
    void TearDown() override
    {
        PoolPageCache::SetClockForTesting(nullptr);
        PoolPageCache::ReleaseAll();
    }
};

long MinorFaults()
{
    rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Pages of [memory, memory + size) in memory; -1 when the range is not mapped.
long ResidentPages(void* memory, size_t size)
{
    std::vector<unsigned char> pages((size + 4095) / 4096);
    if (mincore(memory, size, pages.data()) != 0)
        return errno == ENOMEM ? -1 : -2;
    long resident = 0;
    for (unsigned char page : pages)
        resident += page & 1;
    return resident;
}
} // namespace

TEST_F(PoolPageCacheTest, AHeapThatEmptiesAndRefillsAPoolReusesItsPages)
{
    PoolHeap heap(kPoolPages, 0, true, nullptr, "pages");
    const size_t maps = PoolPageCache::GetSystemMapCount();
    const int kCycles = 1000;
    // Warm: the pool's pages are written once.
    void* p = heap.Allocate(200 * 1024, 16);
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 200 * 1024);
    heap.Deallocate(p);
    long faults = MinorFaults();
    for (int i = 0; i < kCycles; ++i)
    {
        p = heap.Allocate(200 * 1024, 16);
        ASSERT_NE(p, nullptr);
        std::memset(p, i, 200 * 1024);
        // The heap's own figures are as before: the emptied pool leaves its
        // reserved bytes at once.
        EXPECT_EQ(heap.GetReservedMemorySize(), kPoolPages);
        heap.Deallocate(p);
        EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    }
    faults = MinorFaults() - faults;
    EXPECT_EQ(PoolPageCache::GetSystemMapCount(), maps + 1);
    EXPECT_EQ(PoolPageCache::GetRetainedBytes(), size_t(kPoolPages));
    // A fault or more a cycle without the kept pages; a handful in all with them.
    EXPECT_LT(faults, kCycles / 10);
}

TEST_F(PoolPageCacheTest, PoolsOfHalfAHugePageAreCutFromOneMapping)
{
    PoolHeap first(kPoolPages / 2, 0, true, nullptr, "first");
    PoolHeap second(kPoolPages / 2, 0, true, nullptr, "second");
    const size_t maps = PoolPageCache::GetSystemMapCount();
    void* a = first.Allocate(1000, 16);
    void* b = second.Allocate(1000, 16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PoolPageCache::GetSystemMapCount(), maps + 1);
    EXPECT_EQ(first.GetReservedMemorySize(), kPoolPages / 2);
    EXPECT_EQ(second.GetReservedMemorySize(), kPoolPages / 2);
    first.Deallocate(a);
    second.Deallocate(b);
    EXPECT_EQ(PoolPageCache::GetRetainedBytes(), size_t(kPoolPages));
}

TEST_F(PoolPageCacheTest, KeptPagesGoBackAfterTheDecayTime)
{
    PoolHeap heap(kPoolPages, 0, true, nullptr, "idle");
    void* p = heap.Allocate(300 * 1024, 16);
    ASSERT_NE(p, nullptr);
    std::memset(p, 7, 300 * 1024);
    heap.Deallocate(p);
    ASSERT_EQ(PoolPageCache::GetRetainedCount(), 1u);
    void* pool = PoolPageCache::Allocate(kPoolPages); // the same pages back
    EXPECT_GE(ResidentPages(pool, kPoolPages), 75);
    PoolPageCache::Release(pool, kPoolPages);

    // The heap stays idle; the frames go on.
    s_PageClock += PoolPageCache::kDecaySeconds / 2;
    GetMemoryManager().FrameMaintenance(false);
    EXPECT_EQ(PoolPageCache::GetRetainedBytes(), size_t(kPoolPages));
    s_PageClock += PoolPageCache::kDecaySeconds;
    GetMemoryManager().FrameMaintenance(false);
    EXPECT_EQ(PoolPageCache::GetRetainedBytes(), 0u);
    EXPECT_EQ(PoolPageCache::GetRetainedCount(), 0u);
    EXPECT_LE(ResidentPages(pool, kPoolPages), 0);
}

TEST_F(PoolPageCacheTest, NeverKeepsMoreThanTheLimit)
{
    const size_t kSize = 4 * 1024 * 1024;
    const size_t count = PoolPageCache::kRetainLimit / kSize + 4;
    std::vector<void*> pools;
    for (size_t i = 0; i < count; ++i)
    {
        pools.push_back(PoolPageCache::Allocate(kSize));
        ASSERT_NE(pools.back(), nullptr);
        // Huge-page-sized pools start on a huge-page boundary.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pools.back()) % PoolPageCache::kHugePageSize, 0u);
        static_cast<char*>(pools.back())[kSize - 1] = 1;
    }
    for (void* pool : pools)
        PoolPageCache::Release(pool, kSize);
    EXPECT_LE(PoolPageCache::GetRetainedBytes(), PoolPageCache::kRetainLimit);
    EXPECT_EQ(PoolPageCache::GetRetainedBytes(), PoolPageCache::GetRetainedCount() * kSize);
    // The oldest went first.
    EXPECT_EQ(ResidentPages(pools.front(), kSize), -1);

    // A cleanup frame gives back everything at once.
    GetMemoryManager().FrameMaintenance(true);
    EXPECT_EQ(PoolPageCache::GetRetainedBytes(), 0u);
}

TEST_F(PoolPageCacheTest, KeptPagesAreNotCountedInTheTotals)
{
    PoolHeap heap(kPoolPages, 0, true, nullptr, "totals");
    MemLabelId label = GetMemoryManager().AddCustomAllocator(&heap);
    const size_t reserved = GetMemoryManager().GetTotalReservedMemory();
    const size_t allocated = GetMemoryManager().GetTotalAllocatedMemory();
    void* p = heap.Allocate(100 * 1024, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetMemoryManager().GetTotalReservedMemory(), reserved + kPoolPages);
    heap.Deallocate(p);
    EXPECT_EQ(PoolPageCache::GetRetainedBytes(), size_t(kPoolPages));
    EXPECT_EQ(GetMemoryManager().GetTotalReservedMemory(), reserved);
    EXPECT_EQ(GetMemoryManager().GetTotalAllocatedMemory(), allocated);
    GetMemoryManager().RemoveCustomAllocator(label);
}

TEST_F(PoolPageCacheTest, TheMemoryOverviewIsAsBeforeOnceAPoolIsEmptied)
{
    SKIP_WITHOUT_ROUTING();
    // The overview is the out-of-memory report's list of allocators. A first
    // block sets the peak; a second, the same, then changes nothing.
    const size_t kBlock = 300 * 1024;
    void* p = ORVIK_MALLOC(kMemProfiler, kBlock);
    ASSERT_NE(p, nullptr);
    ORVIK_FREE(kMemProfiler, p);
    char before[8192];
    PrintShortMemoryStats(before, sizeof(before));
    const size_t kept = PoolPageCache::GetRetainedBytes();
    p = ORVIK_MALLOC(kMemProfiler, kBlock);
    ASSERT_NE(p, nullptr);
    ORVIK_FREE(kMemProfiler, p);
    char after[8192];
    PrintShortMemoryStats(after, sizeof(after));
    EXPECT_STREQ(before, after);
    EXPECT_EQ(PoolPageCache::GetRetainedBytes(), kept);
}
