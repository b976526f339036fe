/*
 * Tests the size classes of DynamicHeapAllocator, where mid-size blocks are slots in runs cut from
 * one address range and other sizes go to the heap's pools. GetClass picks the class, the heap
 * takes a slot from a run of that class, and an emptied run is given back for a later run of any
 * class. The tests tell the two sources apart with Contains and follow the heap's counters, which
 * count whole slots for run blocks. The last two add threads: first a locking heap shared by all,
 * then the memory manager with its main heap and worker arenas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/Internal/DualThreadAllocator.h"
#include "Runtime/Allocator/Internal/DynamicHeapAllocator.h"
#include "Runtime/Allocator/Internal/SizeClassRuns.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace SizeClassRunsTesting
{
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;
typedef DualThreadAllocator<Heap> Dual;

// 256 MiB of address range, far more than these tests fill; the test of a used-up range sets its
// own small one.
const size_t kRange = size_t(256) << 20;

// A heap whose mid-size blocks come from runs.
struct ClassedHeap : Heap
{
    // Size classes are off until EnableSizeClasses is called, so it runs in the constructor.
    // InRuns relies on this, because it uses GetSizeClasses without a null check.
    explicit ClassedHeap(bool locking = false) : Heap(1024 * 1024, 0, locking, nullptr, "classes") { EnableSizeClasses(kRange); }
    bool InRuns(const void* p) const { return GetSizeClasses()->Contains(p); }
};

// Pages of [p, p + size) the system backs.
size_t ResidentPages(const void* p, size_t size)
{
    // mincore needs a page-aligned start and fills one byte per page, with residency in the lowest
    // bit. On failure the result is SIZE_MAX, which matches no expected count, so the caller's
    // check fails.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> bits(size / page);
    if (mincore(const_cast<void*>(p), size, bits.data()) != 0)
        return SIZE_MAX;
    size_t count = 0;
    for (unsigned char bit : bits)
        count += bit & 1;
    return count;
}
} // namespace SizeClassRunsTesting

using namespace SizeClassRunsTesting;

TEST(SizeClassRuns, EverySizeTakesTheSmallestClassThatHoldsIt)
{
    struct Case
    {
        size_t size;
        int sizeClass;
    };
    // The slot size doubles every four classes: 160, 192, 224, 256, then 320 and so on up to 65536
    // at class 35. So 160 is class 0 but 161 is class 1, and 57345 already needs the last class.
    // Sizes up to 128 or above 65536 have no class and give -1.
    const Case cases[] = {{0, -1},    {128, -1},  {129, 0},    {160, 0},    {161, 1},    {256, 3},    {257, 4},    {320, 4},
                          {4096, 19}, {4097, 20}, {32768, 31}, {32769, 32}, {57345, 35}, {65536, 35}, {65537, -1}, {SIZE_MAX, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(SizeClassRuns::GetClass(c.size), c.sizeClass) << c.size;

    EXPECT_EQ(SizeClassRuns::GetClassSize(0), 160u);
    EXPECT_EQ(SizeClassRuns::GetClassSize(SizeClassRuns::kClassCount - 1), 65536u);
    // Walks every classed size. The chosen slot must hold the size and the slot one class lower
    // must not, which together prove it is the smallest fit. The rounding bound is tight: 129
    // takes a slot of 160, and 640 <= 645.
    for (size_t size = SizeClassRuns::kMinClassedSize; size <= SizeClassRuns::kMaxClassedSize; ++size)
    {
        int sizeClass = SizeClassRuns::GetClass(size);
        ASSERT_GE(sizeClass, 0) << size;
        ASSERT_GE(SizeClassRuns::GetClassSize(sizeClass), size);
        if (sizeClass > 0)
        {
            ASSERT_LT(SizeClassRuns::GetClassSize(sizeClass - 1), size);
        }
        // At most a quarter of a slot is rounding.
        ASSERT_LE(SizeClassRuns::GetClassSize(sizeClass) * 4, size * 5);
    }
}

TEST(SizeClassRuns, BlocksAtEveryClassEdgeAreDistinctAlignedAndSized)
{
    ClassedHeap heap;
    struct Block
    {
        void* p;
        size_t slot;
    };
    std::vector<Block> blocks;
    size_t total = 0;
    for (int c = 0; c < SizeClassRuns::kClassCount; ++c)
    {
        size_t slot = SizeClassRuns::GetClassSize(c);
        // The smallest size of a class is one more than the slot below it. With the slot size
        // itself, this covers both edges of each class.
        size_t smallest = c == 0 ? SizeClassRuns::kMinClassedSize : SizeClassRuns::GetClassSize(c - 1) + 1;
        size_t alignment = SizeClassRuns::GetClassAlignment(c);
        ASSERT_GE(alignment, 32u);
        for (size_t size : {smallest, slot})
        {
            // Each class gets four blocks: two sizes, each at alignment 16 and at the class's own
            // alignment. A block is aligned for its class even when only 16 was asked for.
            for (int align : {16, static_cast<int>(alignment)})
            {
                void* p = heap.Allocate(size, align);
                ASSERT_NE(p, nullptr);
                EXPECT_TRUE(heap.InRuns(p)) << size;
                EXPECT_TRUE(IsAligned(p, alignment)) << size;
                // The heap reports the slot, not the request, so total adds up slots as well. A
                // 129-byte block counts as 160.
                EXPECT_EQ(heap.GetPtrSize(p), slot) << size;
                EXPECT_TRUE(heap.Contains(p));
                blocks.push_back({p, slot});
                total += slot;
            }
        }
        // An alignment the class's slots do not have is served by the pools.
        if (alignment < 4096)
        {
            void* pooled = heap.Allocate(slot, static_cast<int>(alignment * 2));
            ASSERT_NE(pooled, nullptr);
            EXPECT_FALSE(heap.InRuns(pooled)) << slot;
            EXPECT_TRUE(IsAligned(pooled, alignment * 2));
            heap.Deallocate(pooled);
        }
    }
    // Just outside the classes: the pools.
    for (size_t size : {SizeClassRuns::kMinClassedSize - 1, SizeClassRuns::kMaxClassedSize + 1})
    {
        void* p = heap.Allocate(size, 16);
        EXPECT_FALSE(heap.InRuns(p)) << size;
        heap.Deallocate(p);
    }
    // The blocks from the pools were released above, so the heap's figures now describe run blocks
    // alone.
    EXPECT_EQ(heap.GetAllocatedMemorySize(), total);
    EXPECT_EQ(heap.GetNumberOfAllocations(), blocks.size());
    EXPECT_EQ(heap.GetReservedMemorySize(), heap.GetSizeClasses()->GetUsedRunBytes());
    // Every slot is the block's alone: its whole size can be written.
    for (size_t i = 0; i < blocks.size(); ++i)
        FillPattern(blocks[i].p, blocks[i].slot, static_cast<uint32_t>(i));
    // Checking starts only after all blocks are filled, each with its own seed, so a slot that
    // overlaps another shows up as a damaged pattern.
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_TRUE(HasPattern(blocks[i].p, blocks[i].slot, static_cast<uint32_t>(i))) << i;
    EXPECT_TRUE(heap.CheckIntegrity());
    for (const Block& block : blocks)
        heap.Deallocate(block.p);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());
}

TEST(SizeClassRuns, EmptiedRunsAreGivenBackAndUsedAgain)
{
    ClassedHeap heap;
    SizeClassRuns* runs = heap.GetSizeClasses();
    const size_t kBlock = 65536; // four to a run
    // Four more runs than the heap keeps with their pages, so that both treatments of an emptied
    // run are seen below.
    const size_t kRuns = SizeClassRuns::kKeptRunCount + 4;
    std::vector<void*> blocks;
    for (size_t i = 0; i < kRuns * 4; ++i)
    {
        blocks.push_back(heap.Allocate(kBlock, 16));
        ASSERT_TRUE(heap.InRuns(blocks.back()));
        FillPattern(blocks.back(), kBlock, 1);
    }
    EXPECT_EQ(runs->GetUsedRunCount(), kRuns);
    EXPECT_EQ(heap.GetReservedMemorySize(), kRuns * SizeClassRuns::kRunSize);
    char* first = static_cast<char*>(blocks.front());
    char* start = first;
    char* end = first;
    for (void* p : blocks)
    {
        start = std::min(start, static_cast<char*>(p));
        end = std::max(end, static_cast<char*>(p) + kBlock);
    }
    // The lowest and highest addresses are exactly kRuns runs apart, so the runs lie side by side.
    // That lets one ResidentPages call cover them all, and it finds every page backed because each
    // block was written in full.
    ASSERT_EQ(static_cast<size_t>(end - start), kRuns * SizeClassRuns::kRunSize);
    const size_t pagesPerRun = SizeClassRuns::kRunSize / static_cast<size_t>(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(ResidentPages(start, static_cast<size_t>(end - start)), kRuns * pagesPerRun);

    // A run with one block left stays; the others go, the first few kept
    // with their pages, the rest without.
    void* last = blocks.back();
    blocks.pop_back();
    for (void* p : blocks)
        heap.Deallocate(p);
    EXPECT_EQ(runs->GetUsedRunCount(), 1u);
    EXPECT_EQ(heap.GetReservedMemorySize(), SizeClassRuns::kRunSize);
    EXPECT_EQ(runs->GetKeptRunCount(), size_t(SizeClassRuns::kKeptRunCount));
    // kKeptRunCount + 3 runs were emptied. The pages still backed are those of the kept runs plus
    // the one run that holds last; the other three runs have lost theirs.
    EXPECT_EQ(ResidentPages(start, static_cast<size_t>(end - start)), (SizeClassRuns::kKeptRunCount + 1) * pagesPerRun);
    EXPECT_TRUE(HasPattern(last, kBlock, 1));
    heap.Deallocate(last);
    EXPECT_EQ(runs->GetUsedRunCount(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);

    // The class takes its given-back runs again, every slot of them.
    for (void*& p : blocks)
    {
        p = heap.Allocate(kBlock, 16);
        EXPECT_TRUE(p >= start && p < end);
    }
    blocks.push_back(heap.Allocate(kBlock, 16));
    std::vector<void*> distinct = blocks;
    // std::unique only finds neighbouring duplicates, so the addresses are sorted first. Reaching
    // end() means no slot was handed out twice.
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(runs->GetUsedRunCount(), kRuns);
    EXPECT_TRUE(heap.CheckIntegrity());
    for (void* p : blocks)
        heap.Deallocate(p);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);

    // New runs, of any class, come from the given-back ones.
    std::vector<void*> again;
    for (size_t i = 0; i < kRuns; ++i)
    {
        // 200 bytes take 224-byte slots and 40000 take 40960-byte slots. Each class fits its
        // blocks in one run, hence two runs in use, although both runs served 65536-byte slots
        // before.
        void* p = heap.Allocate(i % 2 ? 200 : 40000, 16);
        EXPECT_TRUE(p >= start && p < end) << i;
        again.push_back(p);
    }
    EXPECT_EQ(runs->GetUsedRunCount(), 2u);
    EXPECT_TRUE(heap.CheckIntegrity());
    for (void* p : again)
        heap.Deallocate(p);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}

TEST(SizeClassRuns, ASecondReleaseChangesNothing)
{
    ClassedHeap heap;
    void* kept = heap.Allocate(1000, 16);
    void* released = heap.Allocate(1000, 16);
    heap.Deallocate(released);
    // The repeated release must not lower the counters again: one block stays counted, at its slot
    // size of 1024 for 1000 requested bytes.
    heap.Deallocate(released);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 1024u);
    EXPECT_TRUE(heap.CheckIntegrity());
    // The freed slot is served once, not twice.
    void* a = heap.Allocate(1000, 16);
    void* b = heap.Allocate(1000, 16);
    // Had the second release put the slot on a free list again, a and b could be the same address.
    EXPECT_NE(a, b);
    for (void* p : {kept, a, b})
        heap.Deallocate(p);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    // Its run is given back: the block is not resized, sized or released again.
    EXPECT_EQ(heap.GetPtrSize(kept), 0u);
    EXPECT_EQ(heap.Reallocate(kept, 2000, 16), nullptr);
    heap.Deallocate(kept);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());
}

TEST(SizeClassRuns, ThePoolsServeOnceTheRangeIsUsedUp)
{
    Heap heap(1024 * 1024, 0, false, nullptr, "small range");
    // Two runs hold eight slots of 65536 bytes, so blocks 0 to 7 come from runs and block 8 has to
    // come from the pools.
    heap.EnableSizeClasses(2 * SizeClassRuns::kRunSize);
    std::vector<void*> blocks;
    for (int i = 0; i < 9; ++i)
    {
        blocks.push_back(heap.Allocate(65536, 16));
        ASSERT_NE(blocks.back(), nullptr);
        EXPECT_EQ(heap.GetSizeClasses()->Contains(blocks.back()), i < 8) << i;
    }
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 9u * 65536);
    // A freed slot serves again.
    heap.Deallocate(blocks[3]);
    // 60000 is above the 57344-byte class, so it needs a 65536-byte slot, and the one just freed
    // is the only one left in the range.
    blocks[3] = heap.Allocate(60000, 16);
    EXPECT_TRUE(heap.GetSizeClasses()->Contains(blocks[3]));
    for (void* p : blocks)
        heap.Deallocate(p);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}

TEST(SizeClassRuns, BlockHistogramsCountTheRunsSlots)
{
    ClassedHeap heap;
    void* blocks[3];
    for (void*& p : blocks)
        p = heap.Allocate(1000, 16);
    // Slots of 1024 bytes, highest bit 10; 256 to a run.
    int used[16] = {};
    int free[16] = {};
    heap.GetUsedBlockCount(used, 16);
    heap.GetFreeBlockCount(free, 16);
    // All three blocks share one run, so used and free add up to its 256 slots: 3 + 253.
    EXPECT_EQ(used[10], 3);
    EXPECT_EQ(free[10], 253);
    for (void* p : blocks)
        heap.Deallocate(p);
}

TEST(SizeClassRuns, ReallocationStaysWithinAClassAndMovesAcrossClasses)
{
    ClassedHeap heap;
    void* p = heap.Allocate(200, 16);
    FillPattern(p, 200, 3);
    // 193 to 224 bytes all fall in the 224-byte class, so neither call moves the block.
    EXPECT_EQ(heap.Reallocate(p, 224, 16), p);
    EXPECT_EQ(heap.Reallocate(p, 193, 16), p);

    struct Step
    {
        size_t size;
        bool inRuns;
    };
    size_t kept = 193;
    // The steps go from run to run, on to the largest class, then to the pools below the classes
    // and to the pools above them. Each one moves the block and must release the old one, so the
    // count stays at 1.
    for (Step step : {Step{300, true}, Step{65536, true}, Step{100, false}, Step{70000, false}})
    {
        void* q = heap.Reallocate(p, step.size, 16);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(heap.InRuns(q), step.inRuns) << step.size;
        // Only bytes that fitted in every size so far can survive, so kept never grows: 193, 193,
        // 100, 100.
        kept = std::min(kept, step.size);
        EXPECT_TRUE(HasPattern(q, kept, 3)) << step.size;
        EXPECT_GE(heap.GetPtrSize(q), step.size);
        EXPECT_EQ(heap.GetNumberOfAllocations(), 1u) << step.size;
        EXPECT_EQ(heap.GetAllocatedMemorySize(), heap.GetPtrSize(q)) << step.size;
        p = q;
        if (step.size == 65536)
        {
            // 57345 is the smallest size of the 65536-byte class, so this shrink stays in place.
            EXPECT_EQ(heap.Reallocate(p, 57345, 16), p);
        }
    }
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}

TEST(SizeClassRuns, BlocksReleasedOnOtherThreadsOfALockingHeap)
{
    ClassedHeap heap(true);
    const int kThreads = 4;
    const int kBlocks = 500;
    std::vector<void*> blocks[kThreads];
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kBlocks; ++i)
                {
                    // Sizes run from 129 to at most 30128, so every block has a size class, and
                    // the mix differs from thread to thread.
                    size_t size = 129 + static_cast<size_t>((i * 7919 + t * 104729) % 30000);
                    void* p = heap.Allocate(size, 16);
                    // Only the first 129 bytes are filled, because that is the smallest size a
                    // block can have here.
                    FillPattern(p, 129, static_cast<uint32_t>(t));
                    blocks[t].push_back(p);
                }
                // Each thread waits until all have finished filling. Without this a thread would
                // read its neighbour's vector while it still grows. The atomic counter also makes
                // the finished vectors visible to the other threads.
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                // Each thread releases its neighbour's blocks while the
                // neighbour allocates and releases more.
                for (void* p : blocks[(t + 1) % kThreads])
                {
                    if (!HasPattern(p, 129, static_cast<uint32_t>((t + 1) % kThreads)))
                        ADD_FAILURE() << "block overwritten";
                    heap.Deallocate(p);
                    heap.Deallocate(heap.Allocate(1000, 16));
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());
}

TEST(SizeClassRuns, ManagerServesMidSizeBlocksFromRunsOnEveryThread)
{
    SKIP_WITHOUT_ROUTING();
    Dual* dual = static_cast<Dual*>(GetMemoryManager().GetAllocator(kMemDefault));
    Heap* mainHeap = dual->GetMainAllocator();
    // Other code may hold blocks in the main heap, so the checks compare against this count and
    // not against zero.
    uint32_t mainBefore = mainHeap->GetNumberOfAllocations();
    void* onMain = ORVIK_MALLOC(kMemDefault, 3000);
    EXPECT_TRUE(mainHeap->GetSizeClasses()->Contains(onMain));
    // 3000 bytes take the 3072-byte slot.
    EXPECT_EQ(dual->GetPtrSize(onMain), 3072u);

    // The worker releases the main thread's block; its own blocks come from
    // its arena's runs, and the main thread releases them at once.
    std::vector<void*> fromWorker;
    Heap* arena = nullptr;
    uint32_t arenaBefore = 0;
    bool inArenaRuns = true;
    std::thread worker(
        [&]
        {
            // (The queue of blocks for the main thread may take a block of the arena.)
            ORVIK_FREE(kMemDefault, onMain);
            // The arena's baseline is taken after the release of onMain, so a block that the queue
            // took from the arena is already counted.
            arena = dual->GetCurrentAllocator();
            arenaBefore = arena->GetNumberOfAllocations();
            for (size_t size : {size_t(129), size_t(1000), size_t(40000), size_t(65536)})
            {
                void* p = ORVIK_MALLOC(kMemDefault, size);
                inArenaRuns = inArenaRuns && arena->GetSizeClasses() != nullptr && arena->GetSizeClasses()->Contains(p);
                fromWorker.push_back(p);
            }
        });
    // The join must come before the captured values are read, as the worker writes them without a
    // lock.
    worker.join();
    EXPECT_TRUE(inArenaRuns);
    EXPECT_EQ(arena->GetNumberOfAllocations(), arenaBefore + 4);
    EXPECT_EQ(mainHeap->GetNumberOfAllocations(), mainBefore + 1); // onMain waits for the main thread
    for (void* p : fromWorker)
        ORVIK_FREE(kMemDefault, p);
    // Blocks of the worker's arena go back at once from the main thread, even though the worker
    // has ended. The other direction, onMain, is queued until the main thread next uses the
    // allocator.
    EXPECT_EQ(arena->GetNumberOfAllocations(), arenaBefore);
    ORVIK_FREE(kMemDefault, ORVIK_MALLOC(kMemDefault, 500)); // releases the queued block
    EXPECT_EQ(mainHeap->GetNumberOfAllocations(), mainBefore);
    EXPECT_TRUE(dual->CheckIntegrity());
}
