/*
 * Exercises an allocator that sends small requests to shared buckets, larger ones of the main
 * thread to one heap, and those of other threads to a second heap or an arena. The tests play the
 * other thread through a worker that is joined before the test goes on, so the counts are read
 * without races. The counts of the separate heaps show where a block came from and when it really
 * went back. A main-heap block freed by a worker is merely queued, and a later step on the main
 * thread carries out the release.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "Runtime/Allocator/Internal/DualThreadAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;
typedef DualThreadAllocator<Heap> Dual;

// A dual-thread allocator of its own; the test thread is the main thread.
struct DualFixture : public ::testing::Test
{
    DualFixture()
        : bucket("bucket", 16, 8, 1024 * 1024, 1), mainHeap(1024 * 1024, 0, false, nullptr, "main"),
          threadHeap(1024 * 1024, 0, true, nullptr, "thread"), dual("dual", &bucket, &mainHeap, &threadHeap)
    {
    }
    // Runs in the destructor body, while the bucket and heaps that dual was given are still alive.
    ~DualFixture() override { dual.ThreadCleanup(); }

    // Joins before returning, so work may capture locals by reference and its writes are visible
    // to the caller.
    void OnWorker(const std::function<void()>& work)
    {
        std::thread worker(work);
        worker.join();
    }

    // Declaration order matters: dual takes the addresses of the other three, so it is built last
    // and destroyed first.
    BucketAllocator bucket;
    Heap mainHeap;
    Heap threadHeap;
    Dual dual;
};
} // namespace

TEST_F(DualFixture, SmallBlocksComeFromTheBucketsLargerFromTheCallersHeap)
{
    ASSERT_TRUE(Thread::CurrentThreadIsMainThread());
    // 128 bytes still fit the buckets and 129 do not. An alignment of 32 sends even a 64-byte
    // request to the heap.
    void* small = dual.Allocate(128, 16);
    void* aligned = dual.Allocate(64, 32);
    void* large = dual.Allocate(129, 16);
    EXPECT_TRUE(bucket.Contains(small));
    EXPECT_TRUE(mainHeap.Contains(aligned));
    EXPECT_TRUE(mainHeap.Contains(large));
    void* fromWorker = nullptr;
    OnWorker([&] { fromWorker = dual.Allocate(1000, 16); });
    EXPECT_TRUE(threadHeap.Contains(fromWorker));
    for (void* p : {small, aligned, large, fromWorker})
    {
        EXPECT_TRUE(dual.Contains(p));
        dual.Deallocate(p);
    }
    EXPECT_EQ(dual.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(bucket.GetNumberOfAllocations(), 0u);
}

struct ReleaseTrigger
{
    const char* name;
    std::function<void(Dual&)> run;
    bool releases;
};

// Runs the queued release once per trigger; the parameter says whether that trigger is expected to
// carry it out.
class DelayedRelease : public DualFixture, public ::testing::WithParamInterface<ReleaseTrigger>
{
};

TEST_P(DelayedRelease, MainThreadBlockFreedByAWorkerWaitsForTheMainThread)
{
    void* block = dual.Allocate(1000, 16);
    ASSERT_TRUE(mainHeap.Contains(block));
    OnWorker([&] { dual.Deallocate(block); });
    // The block still counts as live in its heap, because the worker may only queue it.
    EXPECT_EQ(mainHeap.GetNumberOfAllocations(), 1u);
    ASSERT_NE(dual.GetDelayedDeletionManager(), nullptr);
    EXPECT_EQ(dual.GetDelayedDeletionManager()->GetPendingCount(), 1u);

    GetParam().run(dual);
    // The heap trigger also frees its own 500-byte block, so a count of zero means the queued
    // block went too. The 32-byte trigger stays in the buckets and leaves the queue alone.
    bool released = mainHeap.GetNumberOfAllocations() == 0;
    EXPECT_EQ(released, GetParam().releases) << GetParam().name;
    dual.FrameMaintenance(true);
    EXPECT_FALSE(mainHeap.Contains(block));
}

INSTANTIATE_TEST_SUITE_P(Triggers, DelayedRelease,
                         ::testing::Values(ReleaseTrigger{"heap allocation", [](Dual& d) { d.Deallocate(d.Allocate(500, 16)); }, true},
                                           ReleaseTrigger{"frame maintenance", [](Dual& d) { d.FrameMaintenance(false); }, true},
                                           ReleaseTrigger{"bucket allocation", [](Dual& d) { d.Deallocate(d.Allocate(32, 16)); }, false}),
                         [](const ::testing::TestParamInfo<ReleaseTrigger>& info)
                         {
                             std::string name = info.param.name;
                             // Test names may not contain spaces: "heap allocation" becomes
                             // "heap_allocation".
                             for (char& c : name)
                                 c = c == ' ' ? '_' : c;
                             return name;
                         });

TEST_F(DualFixture, ManyQueuedReleasesGrowThePendingArray)
{
    std::vector<void*> blocks;
    // Sizes run from 200 to 499, above what the buckets take, so all 300 blocks count in mainHeap.
    for (int i = 0; i < 300; ++i)
        blocks.push_back(dual.Allocate(200 + i, 16));
    OnWorker(
        [&]
        {
            for (void* p : blocks)
                dual.Deallocate(p);
        });
    EXPECT_EQ(dual.GetDelayedDeletionManager()->GetPendingCount(), 300u);
    EXPECT_EQ(mainHeap.GetNumberOfAllocations(), 300u);
    dual.FrameMaintenance(false);
    EXPECT_EQ(mainHeap.GetNumberOfAllocations(), 0u);
}

TEST_F(DualFixture, WorkerBlockFreedByTheMainThreadIsReleasedAtOnce)
{
    void* block = nullptr;
    OnWorker([&] { block = dual.Allocate(1000, 16); });
    EXPECT_EQ(threadHeap.GetNumberOfAllocations(), 1u);
    // Unlike the reverse case this needs no queue: the count drops before any maintenance.
    dual.Deallocate(block);
    EXPECT_EQ(threadHeap.GetNumberOfAllocations(), 0u);
}

TEST_F(DualFixture, ReallocateBetweenBucketsAndHeaps)
{
    void* p = dual.Allocate(100, 16);
    FillPattern(p, 100, 3);
    // The address may change even within the buckets, so the test goes on with the returned
    // pointer.
    void* stays = dual.Reallocate(p, 120, 16);
    EXPECT_TRUE(bucket.Contains(stays));
    void* moved = dual.Reallocate(stays, 200, 16);
    EXPECT_TRUE(mainHeap.Contains(moved));
    EXPECT_TRUE(HasPattern(moved, 100, 3));
    EXPECT_EQ(bucket.GetNumberOfAllocations(), 0u);

    // A worker reallocating a main-thread block moves it into its own heap.
    void* onWorker = nullptr;
    OnWorker([&] { onWorker = dual.Reallocate(moved, 3000, 16); });
    EXPECT_TRUE(threadHeap.Contains(onWorker));
    EXPECT_TRUE(HasPattern(onWorker, 100, 3));
    // The worker could not release the old main-heap block itself, so the count reaches zero after
    // maintenance has emptied the queue.
    dual.FrameMaintenance(false);
    EXPECT_EQ(mainHeap.GetNumberOfAllocations(), 0u);
    dual.Deallocate(onWorker);
}

TEST_F(DualFixture, AWorkerDoesNotQueueBlocksOfOtherAllocators)
{
    Heap elsewhere(1024 * 1024, 0, true, nullptr, "elsewhere");
    void* foreign = elsewhere.Allocate(1000, 16);
    // Starts as true, so that false can only come from the call on the worker.
    bool taken = true;
    OnWorker([&] { taken = dual.TryDeallocate(foreign); });
    EXPECT_FALSE(taken);
    // The manager is still null: ownership is settled before anything is set up for queueing.
    EXPECT_EQ(dual.GetDelayedDeletionManager(), nullptr);
    elsewhere.Deallocate(foreign);
}

TEST_F(DualFixture, AWorkerThatFindsTheThreadHeapBusyMovesToAnArena)
{
    // The main thread holds the other-thread heap's lock: the worker's
    // allocation goes to a new arena, where it stays.
    ASSERT_TRUE(threadHeap.TryLock());
    void* first = nullptr;
    void* second = nullptr;
    Heap* arena = nullptr;
    OnWorker(
        [&]
        {
            first = dual.Allocate(1000, 16);
            second = dual.Allocate(2000, 16);
            arena = dual.GetCurrentAllocator();
        });
    // Unlocked after the join, so the lock was held during both of the worker's allocations.
    threadHeap.Unlock();
    ASSERT_NE(arena, &threadHeap);
    EXPECT_GE(dual.GetArenaCount(), 2);
    EXPECT_TRUE(arena->Contains(first));
    EXPECT_TRUE(arena->Contains(second));
    EXPECT_FALSE(threadHeap.Contains(first));
    EXPECT_EQ(dual.GetNumberOfAllocations(), 2u);
    // The arena holds the only two live blocks, so its figures must equal the totals of dual.
    EXPECT_EQ(dual.GetAllocatedMemorySize(), arena->GetAllocatedMemorySize());
    EXPECT_EQ(dual.GetReservedMemorySize(), arena->GetReservedMemorySize());

    // Released and reallocated from other threads than the one that made them.
    EXPECT_TRUE(dual.Contains(first));
    EXPECT_EQ(dual.GetPtrSize(first), arena->GetPtrSize(first));
    dual.Deallocate(first);
    // A new thread reallocates here, yet the block stays in the arena that owns it, whereas a
    // main-heap block would move.
    OnWorker([&] { second = dual.Reallocate(second, 5000, 16); });
    EXPECT_TRUE(arena->Contains(second));
    OnWorker([&] { dual.Deallocate(second); });
    EXPECT_EQ(dual.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(arena->GetReservedMemorySize(), 0u); // its emptied pool went back
    EXPECT_TRUE(dual.CheckIntegrity());
}
