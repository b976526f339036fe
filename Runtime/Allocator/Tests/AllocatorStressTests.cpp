// Many threads allocating and releasing through the memory manager, releasing
// their own blocks and each other's, the main thread included.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Carries what any thread needs to verify and release a block, including one it did not allocate.
struct Block
{
    void* p;
    size_t size;
    uint32_t seed;
};

// Counts the main thread, which works as index 0, so seven threads are started.
const int kThreads = 8;

struct Shared
{
    std::mutex mutex;
    // handed[i] holds blocks waiting for thread i to release them. The mutex guards the lists,
    // while the counters are atomic because they change outside it.
    std::vector<Block> handed[kThreads];
    std::atomic<int> corrupted{0};
    std::atomic<int> finished{0};
};

bool Check(const Block& block)
{
    // Work fills at most the first 32 bytes, so no more than that can be compared.
    size_t checked = block.size < 32 ? block.size : 32;
    return HasPattern(block.p, checked, block.seed);
}

void Release(Shared& shared, const Block& block)
{
    // The check comes before the release, since afterwards the contents no longer belong to the
    // block.
    if (!Check(block))
        ++shared.corrupted;
    ORVIK_FREE(kMemDefault, block.p);
}

void Work(Shared& shared, int index, int rounds)
{
    // A fixed seed per index gives each thread the same request sequence in every run.
    std::mt19937 random(static_cast<uint32_t>(index + 1) * 2654435761u);
    std::vector<Block> mine;
    for (int round = 0; round < rounds; ++round)
    {
        // Mostly small blocks, some up to 16 KiB.
        size_t size = random() % 4 ? 1 + random() % 128 : 129 + random() % (16 * 1024);
        // The seed differs for every block: thread 2 in round 5 of 6000 uses 12005.
        Block block = {ORVIK_MALLOC(kMemDefault, size), size, static_cast<uint32_t>(index * rounds + round)};
        if (block.p == nullptr)
        {
            // A failed allocation is counted as corruption so that the test fails.
            ++shared.corrupted;
            continue;
        }
        FillPattern(block.p, block.size < 32 ? block.size : 32, block.seed);

        // Temporary memory in nested, mostly last-in-first-out use.
        void* temp = ORVIK_MALLOC(kMemTempAlloc, 64 + random() % 2048);
        ORVIK_FREE(kMemTempAlloc, temp);

        mine.push_back(block);
        if (mine.size() >= 32)
        {
            std::vector<Block> incoming;
            {
                // Even positions go to the next thread and odd ones are released here, 16 of each
                // from 32 blocks. The own list is swapped out under the lock so that the releases
                // below run outside it and can contend inside the allocator.
                std::lock_guard<std::mutex> lock(shared.mutex);
                for (size_t i = 0; i < mine.size(); i += 2)
                    shared.handed[(index + 1) % kThreads].push_back(mine[i]);
                incoming.swap(shared.handed[index]);
            }
            for (size_t i = 1; i < mine.size(); i += 2)
                Release(shared, mine[i]);
            for (const Block& handed : incoming)
                Release(shared, handed);
            mine.clear();
        }
        // Runs only on the main thread, while the other threads keep allocating and releasing.
        if (index == 0 && round % 256 == 0)
            GetMemoryManager().FrameMaintenance(false);
    }
    for (const Block& block : mine)
        Release(shared, block);
}

void* WorkerEntry(void* data)
{
    // The pair lives on the test's stack, which stays valid because the test waits for every
    // thread.
    auto* args = static_cast<std::pair<Shared*, int>*>(data);
    Work(*args->first, args->second, 6000);
    args->first->finished++;
    return nullptr;
}
} // namespace

TEST(AllocatorStress, EightThreadsWithSameAndCrossThreadReleases)
{
    ASSERT_TRUE(Thread::CurrentThreadIsMainThread());
    Shared shared;
    std::pair<Shared*, int> args[kThreads];
    Thread threads[kThreads - 1];
    for (int i = 1; i < kThreads; ++i)
    {
        args[i] = {&shared, i};
        threads[i - 1].SetName("AllocatorStress");
        threads[i - 1].Run(WorkerEntry, &args[i]);
    }
    Work(shared, 0, 6000);
    for (Thread& thread : threads)
        thread.WaitForExit();
    // A thread may hand over blocks after its neighbour last collected. All threads have ended
    // here, so the lists are read without the mutex.
    for (auto& list : shared.handed)
    {
        for (const Block& block : list)
            Release(shared, block);
        list.clear();
    }
    GetMemoryManager().FrameMaintenance(false);
    EXPECT_EQ(shared.corrupted.load(), 0);
    // The main thread calls Work directly and does not pass through WorkerEntry, hence one less.
    EXPECT_EQ(shared.finished.load(), kThreads - 1);
    EXPECT_TRUE(ValidateAllocatorIntegrity(kMemDefault));
}
