/*
 * Drives the process-wide memory manager through its label macros and checks which allocator ends
 * up owning a block, how it is released and what is logged on failure. The manager outlives each
 * test, so most tests compare counts before and after and give back what they took. Tests that
 * would leave it unusable for others run in a child process. Tests that rely on labels reaching
 * their own allocators skip themselves when routing is off, while the checks of names, tables and
 * out-of-memory reports run either way.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/BucketAllocator.h"
#include "Runtime/Allocator/Internal/DualThreadAllocator.h"
#include "Runtime/Allocator/Internal/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Internal/MemoryStatistics.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Threads/Thread.h"
#include "Testing/LogCapture.h"

namespace
{
// Made by a static initialiser, before the manager has its allocators.
void* s_StaticInitializerBlock = ORVIK_MALLOC(kMemDefault, 100);

MemoryManager& Manager()
{
    return GetMemoryManager();
}

// Finds the owner by address alone. It gives the name of the registered allocator, so a block in
// the heap for other threads is reported as ALLOC_DEFAULT and not as ALLOC_DEFAULT_THREAD. A
// pointer without an owner gives "none", which keeps the string comparisons away from null.
const char* OwnerName(const void* p)
{
    BaseAllocator* owner = Manager().GetAllocatorContainingPtr(p);
    return owner ? owner->GetName() : "none";
}

// Runs work on an engine thread (which has a temporary stack) and waits.
void OnEngineThread(void (*work)(void*), void* data)
{
    // Lives on the caller's stack, which works because WaitForExit returns before it goes out of
    // scope. Since work is a plain function pointer, lambdas passed to it cannot capture, and
    // their state travels through data.
    struct Call
    {
        void (*work)(void*);
        void* data;
    } call = {work, data};
    Thread thread;
    thread.SetName("AllocatorTest");
    thread.Run(
        [](void* argument) -> void*
        {
            Call* c = static_cast<Call*>(argument);
            c->work(c->data);
            return nullptr;
        },
        &call);
    thread.WaitForExit();
}
} // namespace

TEST(MemoryManager, ZeroSizeAndAlignments)
{
    void* zero = ORVIK_MALLOC(kMemDefault, 0);
    ASSERT_NE(zero, nullptr);
    // A zero-size request must still give a block with at least one writable byte.
    static_cast<char*>(zero)[0] = 1;
    ORVIK_FREE(kMemDefault, zero);

    struct Case
    {
        int align;
        size_t expected;
    };
    // Alignments below 16 are raised to 16, so 1 and 8 expect 16 as well.
    for (Case c : {Case{1, 16}, Case{8, 16}, Case{16, 16}, Case{32, 32}, Case{64, 64}, Case{4096, 4096}})
    {
        for (size_t size : {size_t(8), size_t(100), size_t(5000)})
        {
            void* p = ORVIK_MALLOC_ALIGNED(kMemDefault, size, c.align);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(IsAligned(p, c.expected)) << "align " << c.align << " size " << size;
            ORVIK_FREE(kMemDefault, p);
        }
    }
}

TEST(MemoryManager, ReallocateAndReleaseEdgeCases)
{
    void* p = ORVIK_REALLOC(kMemDefault, nullptr, 64);
    ASSERT_NE(p, nullptr);
    FillPattern(p, 64, 1);
    // Only the first 64 bytes were filled, so only those are compared after the move.
    p = ORVIK_REALLOC(kMemDefault, p, 10000);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(HasPattern(p, 64, 1));
    EXPECT_EQ(ORVIK_REALLOC(kMemDefault, p, 0), nullptr);
    // Null is accepted whatever the label, even a custom one for which this test has registered
    // nothing.
    for (MemLabelId label : {kMemDefault, kMemTempAlloc, kMemTempJobAlloc, kMemTexture, MemLabelId(kMemFirstCustomLabel + 7)})
        ORVIK_FREE(label, nullptr);
    free_internal(nullptr);

    void* zeroed = ORVIK_CALLOC(kMemDefault, 10, 30);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(static_cast<char*>(zeroed)[i], 0);
    ORVIK_FREE(kMemDefault, zeroed);
    // The product of count and size does not fit into size_t. With the null option the call must
    // return null instead of allocating a wrapped size.
    EXPECT_EQ(calloc_internal(SIZE_MAX / 2, 4, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__), nullptr);
}

TEST(MemoryManager, LabelNames)
{
    EXPECT_STREQ(MemoryManager::GetMemcatName(kMemDefault), "Default");
    EXPECT_STREQ(MemoryManager::GetMemcatName(kMemOrvikNet), "OrvikNet");
    EXPECT_STREQ(MemoryManager::GetMemcatName(kMemInvalidAlloc), "InvalidAlloc");
    EXPECT_STREQ(MemoryManager::GetMemcatName(MemLabelId(kMemFirstCustomLabel)), "Custom");
    // The count is one past the last registered index, and that position answers with the name for
    // custom allocators.
    EXPECT_STREQ(Manager().GetAllocatorName(Manager().GetAllocatorCount()), "Custom");
}

TEST(MemoryManager, RegisteredAllocatorsInTheirFixedOrder)
{
    const char* expected[] = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "ALLOC_GFX", "ALLOC_CACHEOBJECTS", "ALLOC_TYPETREE", "ALLOC_PROFILER"};
    // Fatal on a mismatch, since the loop below uses the indices 0 to 5.
    ASSERT_EQ(Manager().GetAllocatorCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_STREQ(Manager().GetAllocatorName(i), expected[i]);
        EXPECT_EQ(Manager().GetAllocatorIndex(Manager().GetAllocatorAtIndex(i)), i);
    }
    // The fallback allocator is not among the registered ones, so its index equals the count.
    EXPECT_EQ(Manager().GetAllocatorIndex(Manager().GetFallbackAllocator()), 6);
}

struct RouteCase
{
    MemLabelId label;
    const char* allocator;
    // Compared with the label's flags in the first of the two tests below; the second ignores it.
    bool directRelease;
};

TEST(MemoryManager, LabelsRouteToTheirAllocators)
{
    // The names here are those of the allocator a label resolves to. For the thread and temporary
    // labels this is an inner or per-thread allocator, which need not be registered itself.
    const RouteCase cases[] = {
        {kMemDefault, "ALLOC_DEFAULT", false},
        {kMemNewDelete, "ALLOC_DEFAULT", false},
        {kMemString, "ALLOC_DEFAULT", false},
        {kMemTexture, "ALLOC_GFX", false},
        {kMemVertexData, "ALLOC_GFX", false},
        {kMemFile, "ALLOC_CACHEOBJECTS", false},
        {kMemSerialization, "ALLOC_CACHEOBJECTS", false},
        {kMemTypeTree, "ALLOC_TYPETREE", false},
        {kMemProfiler, "ALLOC_PROFILER", false},
        {kMemThread, "ALLOC_DEFAULT_THREAD", false},
        {kMemGfxThread, "ALLOC_GFX_THREAD", false},
        {kMemTempAlloc, "ALLOC_TEMP_THREAD", true},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB", true},
        {kMemTempOverflow, "ALLOC_DEFAULT", true},
    };
    for (const RouteCase& c : cases)
    {
        BaseAllocator* allocator = Manager().GetAllocator(c.label);
        EXPECT_STREQ(allocator->GetName(), c.allocator) << MemoryManager::GetMemcatName(c.label);
        EXPECT_EQ((Manager().GetLabelFlags(c.label) & MemoryManager::kDirectReleaseFlag) != 0, c.directRelease)
            << MemoryManager::GetMemcatName(c.label);
    }
}

TEST(MemoryManager, AllocationsLandInTheLabelsAllocator)
{
    SKIP_WITHOUT_ROUTING();
    // The names here come from the owner lookup by address. That is why kMemThread expects
    // ALLOC_DEFAULT in this table but ALLOC_DEFAULT_THREAD in the one above.
    const RouteCase cases[] = {
        {kMemDefault, "ALLOC_DEFAULT", false},      {kMemTexture, "ALLOC_GFX", false},          {kMemFile, "ALLOC_CACHEOBJECTS", false},
        {kMemTypeTree, "ALLOC_TYPETREE", false},    {kMemProfiler, "ALLOC_PROFILER", false},    {kMemThread, "ALLOC_DEFAULT", false},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB", true}, {kMemTempAlloc, "ALLOC_TEMP_THREAD", true},
    };
    for (const RouteCase& c : cases)
    {
        void* p = ORVIK_MALLOC(c.label, 3000);
        ASSERT_NE(p, nullptr);
        // Both directions are checked: the label's allocator knows the block, and the search by
        // address leads back to the expected name.
        EXPECT_TRUE(Manager().GetAllocator(c.label)->Contains(p)) << MemoryManager::GetMemcatName(c.label);
        EXPECT_STREQ(OwnerName(p), c.allocator) << MemoryManager::GetMemcatName(c.label);
        ORVIK_FREE(c.label, p);
    }
}

TEST(MemoryManager, GlobalNewGoesThroughTheManager)
{
    SKIP_WITHOUT_ROUTING();
    auto* small = new std::array<char, 40>();
    auto* large = new std::array<char, 4000>();
    EXPECT_STREQ(OwnerName(small), "ALLOC_DEFAULT");
    EXPECT_STREQ(OwnerName(large), "ALLOC_DEFAULT");
    // The small object lies in the buckets, yet its owner is still reported as ALLOC_DEFAULT,
    // because the lookup does not name the buckets as an owner.
    EXPECT_TRUE(Manager().GetBucketAllocator()->Contains(small));
    // Read while both objects are live and directly before the delete, so the difference of one
    // belongs to the large object.
    uint32_t live = Manager().GetAllocator(kMemDefault)->GetNumberOfAllocations();
    delete large;
    EXPECT_EQ(Manager().GetAllocator(kMemDefault)->GetNumberOfAllocations(), live - 1);
    delete small;
}

TEST(MemoryManager, SmallDefaultRequestUsesTheBuckets)
{
    SKIP_WITHOUT_ROUTING();
    BucketAllocator* bucket = Manager().GetBucketAllocator();
    void* p = ORVIK_MALLOC(kMemDefault, 17);
    EXPECT_TRUE(bucket->Contains(p));
    // Bucket sizes go up in steps of 16, so 17 bytes take a block of 32.
    EXPECT_EQ(bucket->GetPtrSize(p), 32u);
    ORVIK_FREE(kMemDefault, p);
}

TEST(MemoryManager, ReleaseUnderAnotherLabelFindsTheOwner)
{
    SKIP_WITHOUT_ROUTING();
    BaseAllocator* gfx = Manager().GetAllocator(kMemTexture);
    uint32_t before = gfx->GetNumberOfAllocations();
    void* p = ORVIK_MALLOC(kMemTexture, 5000);
    EXPECT_EQ(gfx->GetNumberOfAllocations(), before + 1);
    // The wrong label must not decide where the block goes. The manager finds the owner by
    // address, and the count of the graphics allocator falls back to its old value.
    ORVIK_FREE(kMemDefault, p);
    EXPECT_EQ(gfx->GetNumberOfAllocations(), before);

    void* q = ORVIK_MALLOC(kMemTexture, 5000);
    FillPattern(q, 5000, 4);
    // Reallocating under another label moves the block to that label's allocator: the contents are
    // copied and the old block is given back to its owner.
    void* moved = ORVIK_REALLOC(kMemFile, q, 6000);
    EXPECT_STREQ(OwnerName(moved), "ALLOC_CACHEOBJECTS");
    EXPECT_TRUE(HasPattern(moved, 5000, 4));
    EXPECT_EQ(gfx->GetNumberOfAllocations(), before);
    BaseAllocator* cache = Manager().GetAllocator(kMemFile);
    // Taken while moved is live, so its release must bring the count down by exactly one.
    uint32_t cached = cache->GetNumberOfAllocations();
    // There is no label at all in this call; the address is enough to find the owner.
    free_internal(moved);
    EXPECT_EQ(cache->GetNumberOfAllocations(), cached - 1);
}

TEST(MemoryManager, StaticInitializerBlocksComeFromTheFallbackHeap)
{
    SKIP_WITHOUT_ROUTING();
    ASSERT_NE(s_StaticInitializerBlock, nullptr);
    EXPECT_STREQ(OwnerName(s_StaticInitializerBlock), "ALLOC_FALLBACK");
    // Includes the static initialiser's block, so releasing it must leave one fewer. The manager
    // is running by now and still has to send the block back to the heap it came from.
    uint32_t live = Manager().GetFallbackAllocator()->GetNumberOfAllocations();
    ORVIK_FREE(kMemDefault, s_StaticInitializerBlock);
    EXPECT_EQ(Manager().GetFallbackAllocator()->GetNumberOfAllocations(), live - 1);
    // The block is gone, so the pointer is cleared to keep it from being released twice.
    s_StaticInitializerBlock = nullptr;
}

TEST(MemoryManager, TemporaryMemoryOnAThreadWithoutAStackComesFromTheDefaultAllocator)
{
    SKIP_WITHOUT_ROUTING();
    // Other threads' default blocks live in ALLOC_DEFAULT_THREAD, kMemThread's heap.
    BaseAllocator* threadHeap = Manager().GetAllocator(kMemThread);
    const char* owner = nullptr;
    uint32_t whileLive = 0;
    uint32_t afterRelease = 0;
    std::thread outside(
        [&]
        {
            // A plain std::thread does not go through the engine's thread start, so no temporary
            // stack has been assigned to it.
            EXPECT_FALSE(Manager().GetAllocator(kMemTempAlloc)->IsAssigned());
            void* p = ORVIK_MALLOC(kMemTempAlloc, 200);
            owner = OwnerName(p);
            // Counted on the worker, once before and once after the release, since the block lives
            // and dies there.
            whileLive = threadHeap->GetNumberOfAllocations();
            ORVIK_FREE(kMemTempAlloc, p);
            afterRelease = threadHeap->GetNumberOfAllocations();
        });
    outside.join();
    EXPECT_STREQ(owner, "ALLOC_DEFAULT");
    EXPECT_EQ(afterRelease, whileLive - 1);
}

TEST(MemoryManager, EngineThreadsHaveTheirOwnTemporaryStack)
{
    SKIP_WITHOUT_ROUTING();
    // The defaults are values that fail the checks. If the thread has no stack, the lambda returns
    // early and the reserved size stays 0 instead of 65536.
    struct Result
    {
        size_t reserved = 0;
        bool onStack = false;
        bool empty = false;
    } result;
    OnEngineThread(
        [](void* data)
        {
            // The result is written on the engine thread and read after OnEngineThread has waited
            // for it, so no lock is needed.
            Result* r = static_cast<Result*>(data);
            StackAllocator* stack = Manager().GetTempAllocator()->GetCurrentAllocator();
            if (stack == nullptr)
                return;
            r->reserved = stack->GetReservedMemorySize();
            void* p = ORVIK_MALLOC(kMemTempAlloc, 1000);
            r->onStack = stack->InBlock(p);
            ORVIK_FREE(kMemTempAlloc, p);
            r->empty = stack->IsEmpty();
        },
        &result);
    EXPECT_EQ(result.reserved, 64u * 1024);
    EXPECT_TRUE(result.onStack);
    EXPECT_TRUE(result.empty);
}

TEST(MemoryManager, MainThreadTemporaryStackGrowsAfterAFrameThatOverflowedIt)
{
    SKIP_WITHOUT_ROUTING();
    StackAllocator* stack = Manager().GetTempAllocator()->GetCurrentAllocator();
    ASSERT_NE(stack, nullptr);
    ASSERT_TRUE(stack->IsEmpty());
    // The test needs a stack that has not grown yet. Growth lasts beyond the frame, so an earlier
    // overflow in the same process would already break this check.
    ASSERT_EQ(stack->GetBlockSize(), 512u * 1024);

    void* fill = ORVIK_MALLOC(kMemTempAlloc, 500 * 1024);
    // After 500 KB just 12 KB of the 512 are left, so this request does not fit and is served by
    // ALLOC_TEMP_JOB.
    void* overflow = ORVIK_MALLOC(kMemTempAlloc, 100 * 1024);
    EXPECT_TRUE(stack->InBlock(fill));
    EXPECT_STREQ(OwnerName(overflow), "ALLOC_TEMP_JOB");
    ORVIK_FREE(kMemTempAlloc, overflow);
    // Both blocks are released before the frame ends, so the stack is empty when maintenance
    // replaces its memory.
    ORVIK_FREE(kMemTempAlloc, fill);

    Manager().FrameMaintenance(false);
    // The new size of 1024 KB covers the 600 KB that the overflowing frame had in use at once,
    // which the next request asks for in one piece.
    EXPECT_EQ(stack->GetBlockSize(), 1024u * 1024);
    void* fits = ORVIK_MALLOC(kMemTempAlloc, 600 * 1024);
    EXPECT_TRUE(stack->InBlock(fits));
    ORVIK_FREE(kMemTempAlloc, fits);
}

TEST(MemoryManager, TemporaryBlockReleasedOnAnotherThreadIsReportedNotCorrupted)
{
    SKIP_WITHOUT_ROUTING();
    StackAllocator* stack = Manager().GetTempAllocator()->GetCurrentAllocator();
    ASSERT_NE(stack, nullptr);
    void* block = ORVIK_MALLOC(kMemTempAlloc, 256);
    ASSERT_TRUE(stack->InBlock(block));
    FillPattern(block, 256, 6);
    {
        // Captures from here to the end of the scope, so only the two foreign releases can add
        // messages.
        LogCapture log;
        // An engine thread (with a stack of its own) and an outside thread.
        OnEngineThread([](void* p) { ORVIK_FREE(kMemTempAlloc, p); }, block);
        std::thread outside([block] { ORVIK_FREE(kMemTempAlloc, block); });
        outside.join();
        std::vector<std::string> messages = log.Lines();
        int reports = 0;
        // The comparison adds 1 for a matching message and 0 for any other, so unrelated messages
        // do not disturb the count.
        for (const std::string& message : messages)
            reports += message.find("released on a thread that does not own it") != std::string::npos;
        EXPECT_EQ(reports, 2);
    }
    // Neither release may have touched the block or the stack. The block still counts as live and
    // the owning thread can release it normally.
    EXPECT_TRUE(HasPattern(block, 256, 6));
    EXPECT_FALSE(stack->IsEmpty());
    ORVIK_FREE(kMemTempAlloc, block);
    EXPECT_TRUE(stack->IsEmpty());
}

TEST(MemoryManager, MainThreadBlockReleasedByAWorkerIsReleasedAtTheNextHeapAllocation)
{
    SKIP_WITHOUT_ROUTING();
    typedef DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator>> Dual;
    // The base type does not offer the main heap or the deletion queue. The cast relies on the
    // default label being served by exactly this type.
    Dual* defaultAllocator = static_cast<Dual*>(Manager().GetAllocator(kMemDefault));
    BaseAllocator* mainHeap = defaultAllocator->GetMainAllocator();
    void* block = ORVIK_MALLOC(kMemDefault, 2000);
    // Includes the block itself. Allocating it on the main thread has already released whatever
    // was queued earlier, so the pending count below is exactly 1.
    uint32_t live = mainHeap->GetNumberOfAllocations();
    std::thread worker([block] { ORVIK_FREE(kMemDefault, block); });
    worker.join();
    ASSERT_NE(defaultAllocator->GetDelayedDeletionManager(), nullptr);
    EXPECT_EQ(defaultAllocator->GetDelayedDeletionManager()->GetPendingCount(), 1u);
    EXPECT_EQ(mainHeap->GetNumberOfAllocations(), live);
    // 3000 bytes go to the main heap, and an allocation there first releases what other threads
    // have queued.
    void* next = ORVIK_MALLOC(kMemDefault, 3000);
    EXPECT_EQ(defaultAllocator->GetDelayedDeletionManager()->GetPendingCount(), 0u);
    EXPECT_EQ(mainHeap->GetNumberOfAllocations(), live); // the block went, the next one came
    ORVIK_FREE(kMemDefault, next);
}

TEST(MemoryManager, CustomAllocatorLabels)
{
    // The manager is handed pointers to these locals, so their labels must be removed before the
    // test ends.
    DynamicHeapAllocator<LowLevelAllocator> first(64 * 1024, 0, true, nullptr, "custom1");
    DynamicHeapAllocator<LowLevelAllocator> second(64 * 1024, 0, true, nullptr, "custom2");
    MemLabelId a = Manager().AddCustomAllocator(&first);
    MemLabelId b = Manager().AddCustomAllocator(&second);
    // Expects an empty table. Slots are handed out in ascending order, so other tests have to give
    // theirs back.
    EXPECT_EQ(a.label, kMemFirstCustomLabel);
    EXPECT_EQ(b.label, kMemFirstCustomLabel + 1);
    EXPECT_EQ(Manager().GetCustomAllocator(a), &first);
    EXPECT_EQ(Manager().GetAllocator(b), &second);

    // Tested as a condition rather than a skip, so that the table checks before and after it run
    // without routing as well.
    if (ORVIK_TEST_ROUTING)
    {
        void* p = ORVIK_MALLOC(b, 300);
        EXPECT_TRUE(second.Contains(p));
        EXPECT_EQ(Manager().GetAllocatorContainingPtr(p), &second);
        // Released under the default label on purpose: custom allocators take part in the search
        // by address, too.
        ORVIK_FREE(kMemDefault, p);
        EXPECT_EQ(second.GetNumberOfAllocations(), 0u);
    }

    Manager().RemoveCustomAllocator(a);
    Manager().RemoveCustomAllocator(a); // a second removal leaves the free list alone
    EXPECT_EQ(Manager().GetCustomAllocator(a), nullptr);
    // A removed label has no custom allocator any more, but allocations under it still find a home
    // in the default one.
    EXPECT_STREQ(Manager().GetAllocator(a)->GetName(), "ALLOC_DEFAULT");
    MemLabelId again = Manager().AddCustomAllocator(&first);
    // The freed slot is used again before any new one. The next label is then the first plus 2,
    // because b still holds plus 1.
    EXPECT_EQ(again.label, kMemFirstCustomLabel);
    MemLabelId third = Manager().AddCustomAllocator(&first);
    EXPECT_EQ(third.label, kMemFirstCustomLabel + 2);
    // Removed from the highest label down, so that the lowest slot is freed last and is the next
    // to be handed out.
    for (MemLabelId label : {third, b, again})
        Manager().RemoveCustomAllocator(label);
}

TEST(MemoryManager, FullCustomTableRefusesWithAnError)
{
    DynamicHeapAllocator<LowLevelAllocator> custom(64 * 1024, 0, true, nullptr, "custom");
    std::vector<MemLabelId> labels;
    // One allocator may be registered under many labels, so a single heap is enough to fill the
    // table.
    for (int i = 0; i < MemoryManager::kMaxCustomAllocators; ++i)
        labels.push_back(Manager().AddCustomAllocator(&custom));
    EXPECT_EQ(labels.back().label, kMemFirstCustomLabel + MemoryManager::kMaxCustomAllocators - 1);
    {
        LogCapture log;
        // A full table answers with the default label, so a caller that ignores the error still
        // gets a usable one.
        EXPECT_EQ(Manager().AddCustomAllocator(&custom).label, kMemDefaultId);
        EXPECT_TRUE(log.Contains("custom allocator slots are in use"));
    }
    // Reverse order again, for the same reason as above: later registrations start from the lowest
    // label.
    for (auto label = labels.rbegin(); label != labels.rend(); ++label)
        Manager().RemoveCustomAllocator(*label);
}

TEST(MemoryManager, FailedAllocationWithTheNullOptionWritesNoReport)
{
    LogCapture log;
    // 1 << 47 bytes is 128 TB, which the system is expected to refuse. With the null option the
    // caller handles the failure, so nothing may be logged.
    EXPECT_EQ(ORVIK_MALLOC_NULL(kMemDefault, size_t(1) << 47), nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(MemoryManager, OutOfMemoryReportListsTheAllocatorsInOrder)
{
    LogCapture log;
    // The report names the line of the macro call, so the allocation has to stay on the very next
    // line, with nothing in between.
    int line = __LINE__ + 1;
    void* p = ORVIK_MALLOC(kMemTexture, size_t(1) << 47);
    EXPECT_EQ(p, nullptr);
    std::vector<std::string> messages = log.Lines();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& report = messages[0];
    // Position 0 means that the report starts with this text, not merely that it contains it.
    EXPECT_EQ(report.find("Could not allocate memory: System out of memory!\n"), 0u);
    // The number is 1 << 47 written out. No alignment was given, so the report shows 16.
    EXPECT_NE(report.find("Trying to allocate: 140737488355328B with 16 alignment. MemoryLabel: Texture\n"), std::string::npos);
    EXPECT_NE(report.find("Allocation happend at: Line:" + std::to_string(line) + " in "), std::string::npos);
    size_t position = report.find("Memory overview\n\n");
    ASSERT_NE(position, std::string::npos);
    for (const char* name : {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "ALLOC_GFX", "ALLOC_CACHEOBJECTS", "ALLOC_TYPETREE", "ALLOC_PROFILER"})
    {
        // Searching on from the previous match makes this a check of the order: a name that stands
        // before its predecessor is not found.
        size_t next = report.find(std::string("[ ") + name + " ] used: ", position);
        ASSERT_NE(next, std::string::npos) << name;
        position = next;
    }

    TempString overview;
    // The same overview can be had without a failed allocation, and it then starts directly with
    // its heading.
    PrintShortMemoryStats(overview, kMemDefault);
    EXPECT_EQ(overview.find("Memory overview\n\n[ ALLOC_DEFAULT ] used: "), 0u);
}

TEST(MemoryManager, TotalsCountEveryAllocator)
{
    SKIP_WITHOUT_ROUTING();
    size_t before = Manager().GetTotalAllocatedMemory();
    void* p = ORVIK_MALLOC(kMemProfiler, 10000);
    // At least 10000, since the allocator may round the request up.
    EXPECT_GE(Manager().GetTotalAllocatedMemory(), before + 10000);
    EXPECT_GE(Manager().GetTotalProfilerMemory(), 10000u);
    EXPECT_GE(Manager().GetTotalReservedMemory(), Manager().GetTotalAllocatedMemory());
    EXPECT_EQ(Manager().GetTotalUnusedReservedMemory(), Manager().GetTotalReservedMemory() - Manager().GetTotalAllocatedMemory());
    ORVIK_FREE(kMemProfiler, p);
    EXPECT_TRUE(ValidateAllocatorIntegrity(kMemDefault));
    EXPECT_TRUE(ValidateAllocatorIntegrity(kMemProfiler));
}

TEST(MemoryManager, TotalsAreExactAfterSmallAllocationsOnSeveralThreads)
{
    SKIP_WITHOUT_ROUTING();
    // Small blocks come from the threads' bucket caches; the totals count
    // them whichever thread took or released them, cached or not.
    const int kThreads = 3;
    const int kBlocks = 500;
    // Space is reserved before the first counts are read. Growing a vector inside the threads
    // would go through the same manager and disturb the exact comparison.
    std::vector<void*> blocks[kThreads];
    for (auto& mine : blocks)
        mine.reserve(kBlocks);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    BucketAllocator* bucket = Manager().GetBucketAllocator();
    size_t bucketBefore = bucket->GetAllocatedMemorySize();
    uint32_t countBefore = bucket->GetNumberOfAllocations();
    for (int t = 0; t < kThreads; ++t)
    {
        // Each thread gets a reference to its own vector, so the threads share nothing but the
        // allocators under test.
        threads.emplace_back(
            [&mine = blocks[t]]
            {
                for (int i = 0; i < kBlocks; ++i)
                {
                    // Taken and released at once, so the 24-byte blocks must leave no trace in the
                    // totals even if they stay in a thread's cache.
                    ORVIK_FREE(kMemDefault, ORVIK_MALLOC(kMemDefault, 24));
                    mine.push_back(ORVIK_MALLOC(kMemDefault, 64));
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // 3 threads with 500 blocks of 64 bytes make 96000 bytes in 1500 blocks. The threads have
    // ended, so nothing may be lost with their caches.
    EXPECT_EQ(bucket->GetAllocatedMemorySize(), bucketBefore + kThreads * kBlocks * 64);
    EXPECT_EQ(bucket->GetNumberOfAllocations(), countBefore + kThreads * kBlocks);
    size_t totalWhileLive = Manager().GetTotalAllocatedMemory();
    for (auto& mine : blocks)
    {
        // The main thread releases what the workers took, so the totals must not depend on which
        // thread does it.
        for (void* p : mine)
            ORVIK_FREE(kMemDefault, p);
    }
    EXPECT_EQ(bucket->GetAllocatedMemorySize(), bucketBefore);
    EXPECT_EQ(Manager().GetTotalAllocatedMemory(), totalWhileLive - kThreads * kBlocks * 64);
}

TEST(MemoryManager, OutOfMemoryOnAWorkerThreadIsReported)
{
    LogCapture log;
    // Starts as a non-null value, so that null below proves the worker's call returned it.
    void* p = reinterpret_cast<void*>(1);
    std::thread worker([&] { p = ORVIK_MALLOC(kMemDefault, size_t(1) << 47); });
    worker.join();
    EXPECT_EQ(p, nullptr);
    std::vector<std::string> messages = log.Lines();
    // Exactly one report: a failure off the main thread is neither dropped nor written twice.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].find("Could not allocate memory: System out of memory!\n"), 0u);
    EXPECT_NE(messages[0].find("[ ALLOC_DEFAULT ] used: "), std::string::npos);
}

#if !defined(ORVIK_THREAD_SANITIZER)
// In a child process: filling a bucket for good leaves the buckets full for
// every later test.
TEST(MemoryManagerDeathTest, SmallRequestsOnceTheirBucketIsFullComeFromTheLabelsHeaps)
{
    SKIP_WITHOUT_ROUTING();
    // The checks are gathered in ok, because only the exit code reaches the parent: 0 for success,
    // 1 for a failed check, 2 for a null block. The memory of the graphics allocator and of the
    // buckets is added up, since a block may come from either. The loop gives up at 1 << 20 blocks
    // in case the buckets never fill.
    EXPECT_EXIT(
        {
            typedef DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator>> Dual;
            BucketAllocator* bucket = Manager().GetBucketAllocator();
            Dual* gfx = static_cast<Dual*>(Manager().GetAllocator(kMemTexture));
            const size_t before = gfx->GetAllocatedMemorySize() + bucket->GetAllocatedMemorySize();
            std::vector<void*> blocks;
            void* spilled = nullptr;
            while (spilled == nullptr && blocks.size() < (size_t(1) << 20))
            {
                // The blocks are kept alive so that the bucket for this size runs out of room.
                void* p = ORVIK_MALLOC(kMemTexture, 100);
                if (p == nullptr)
                    _exit(2);
                // Sorts by address: the first block outside the buckets' memory is the one that
                // spilled over, and it ends the loop.
                if (bucket->IsInLargeBlocks(p))
                    blocks.push_back(p);
                else
                    spilled = p;
            }
            bool ok = spilled != nullptr && gfx->GetMainAllocator()->Contains(spilled) && std::string(OwnerName(spilled)) == "ALLOC_GFX" &&
                      gfx->GetPtrSize(spilled) >= 100;
            // A worker's request spills into the label's locked heaps, not the main one.
            void* fromWorker = nullptr;
            std::thread worker([&fromWorker] { fromWorker = ORVIK_MALLOC(kMemTexture, 100); });
            worker.join();
            ok = ok && fromWorker != nullptr && !bucket->IsInLargeBlocks(fromWorker) && !gfx->GetMainAllocator()->Contains(fromWorker) &&
                 gfx->Contains(fromWorker);
            ORVIK_FREE(kMemTexture, fromWorker);
            ORVIK_FREE(kMemTexture, spilled);
            for (void* p : blocks)
                ORVIK_FREE(kMemTexture, p);
            // Released bucket blocks serve again, and the totals are back where they were.
            void* again = ORVIK_MALLOC(kMemTexture, 100);
            ok = ok && bucket->IsInLargeBlocks(again);
            ORVIK_FREE(kMemTexture, again);
            ok = ok && gfx->GetAllocatedMemorySize() + bucket->GetAllocatedMemorySize() == before;
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MemoryManagerDeathTest, MainThreadCleanupReturnsToTheFallbackHeap)
{
    SKIP_WITHOUT_ROUTING();
    // Cleaning up on the main thread takes down the registered allocators and the buckets, so it
    // has to happen in a child. From then on requests are served by the fallback heap, and
    // releasing a block of an allocator that is gone must be harmless. _exit ends the child
    // without running static destructors or exit handlers.
    EXPECT_EXIT(
        {
            void* before = ORVIK_MALLOC(kMemDefault, 500);
            Manager().ThreadCleanup();
            bool ok = !Manager().IsActive() && Manager().GetAllocatorCount() == 0 && Manager().GetBucketAllocator() == nullptr;
            void* after = ORVIK_MALLOC(kMemDefault, 500);
            ok = ok && Manager().GetFallbackAllocator()->Contains(after);
            uint32_t live = Manager().GetFallbackAllocator()->GetNumberOfAllocations();
            ORVIK_FREE(kMemDefault, after);
            ok = ok && Manager().GetFallbackAllocator()->GetNumberOfAllocations() == live - 1;
            ORVIK_FREE(kMemDefault, before); // its allocator is gone: ignored
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif
