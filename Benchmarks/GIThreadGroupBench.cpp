// The GI kit's worker hand-off: three stages of 64 tiny tasks on 4 workers,
// 10,000 updates per iteration. The engine's thread group (semaphores) against
// the same hand-off written with one mutex and condition variable per worker
// (std) and against one task group per stage (tbb).
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#if ORVIK_HAVE_TBB
#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#endif

namespace
{
const int kWorkers = 4;
const int kStages = 3;
const int kTasks = 64;
// One iteration makes 10,000 x 3 = 30,000 hand-offs and runs 30,000 x 64 = 1,920,000 tasks, so the
// cost of waking and waiting dominates the work.
const int kUpdates = 10000;

// A tiny task: one relaxed add into its own slot.
struct TinyWork
{
    // Relaxed adds are enough: the counters need atomicity, while the ordering between stages
    // comes from each group's own hand-off.
    std::atomic<uint64_t> slots[kTasks] = {};
    void Run(int task) { slots[task].fetch_add(1, std::memory_order_relaxed); }
};

// Adapts TinyWork to the engine's worker interface. The second argument of RunTask is ignored
// because the work depends on the task index alone.
class TinyWorker : public Enlighten::MultithreadCpuWorkerCommon
{
public:
    TinyWork work;

protected:
    void RunTask(int32_t task, int32_t) override { work.Run(task); }
};

void ThreadGroupRunEngine(benchmark::State& state)
{
    HLRTThreadGroup* group = HLRTThreadGroup::Create(kWorkers);
    group->Init();
    TinyWorker worker;
    // One entry per thread of the group; all share one worker and differ in the thread index. The
    // vector must stay in place while the group runs, since Run receives its raw data pointer.
    std::vector<Enlighten::TaskProcessor> processors(kWorkers);
    for (int i = 0; i < kWorkers; ++i)
    {
        processors[i].worker = &worker;
        processors[i].threadIndex = i;
    }
    for (auto _ : state)
        for (int update = 0; update < kUpdates; ++update)
            for (int stage = 0; stage < kStages; ++stage)
            {
                // The stage's task count is set before the group is woken, so the threads find the
                // tasks ready.
                worker.BeginStage(kTasks);
                group->Run(processors.data(), L"stage");
            }
    benchmark::DoNotOptimize(worker.work.slots[0].load());
    group->Release();
}
BENCHMARK(ThreadGroupRunEngine)->Name("enlighten/threadgroup_run_4/engine")->Unit(benchmark::kMillisecond);

// The same hand-off: a start flag and a done flag per worker, each under the
// worker's own mutex and condition variable; tasks taken from one counter.
class StdGroup
{
public:
    // All slots exist before the first thread starts. A thread indexes m_Slots itself, so growing
    // the vector afterwards could move the storage under it.
    StdGroup()
    {
        for (int i = 0; i < kWorkers; ++i)
            m_Slots.emplace_back(new Slot());
        for (int i = 0; i < kWorkers; ++i)
            m_Threads.emplace_back([this, i] { Main(*m_Slots[i]); });
    }
    ~StdGroup()
    {
        // The flag is set under the slot's mutex, so a worker between testing its condition and
        // going to sleep cannot miss the wake-up. The joins come before the slots are destroyed.
        for (auto& slot : m_Slots)
        {
            std::lock_guard<std::mutex> lock(slot->mutex);
            slot->quit = true;
            slot->wake.notify_one();
        }
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    void Run(TinyWork& work)
    {
        // The counter and the work pointer are written before any start flag. The plain pointer
        // needs no atomic, because each worker locks its slot's mutex after the caller has
        // released it.
        m_Next.store(0);
        m_Work = &work;
        for (auto& slot : m_Slots)
        {
            std::lock_guard<std::mutex> lock(slot->mutex);
            slot->start = true;
            slot->wake.notify_one();
        }
        for (auto& slot : m_Slots)
        {
            // Waiting for every worker, and not just for the last task, ensures that nobody is
            // still taking numbers from m_Next when the next Run resets it.
            std::unique_lock<std::mutex> lock(slot->mutex);
            slot->wake.wait(lock, [&] { return slot->done; });
            // Cleared under the lock, or the next stage's wait would pass at once on the old flag.
            slot->done = false;
        }
    }

private:
    struct Slot
    {
        std::mutex mutex;
        // Used in both directions. Whenever one side notifies, only the other can be waiting, so
        // notify_one is sufficient.
        std::condition_variable wake;
        bool start = false, done = false, quit = false;
    };
    void Main(Slot& slot)
    {
        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock(slot.mutex);
                // The condition also covers a start set before this thread first reached the wait,
                // when the notification found nobody waiting.
                slot.wake.wait(lock, [&] { return slot.start || slot.quit; });
                if (slot.quit)
                    return;
                slot.start = false;
            }
            // Each worker stops on its first number of 64 or more. With 4 workers the numbers 64
            // to 67 are taken and discarded, so the counter ends a stage at 68.
            for (int task = m_Next.fetch_add(1); task < kTasks; task = m_Next.fetch_add(1))
                m_Work->Run(task);
            std::lock_guard<std::mutex> lock(slot.mutex);
            slot.done = true;
            slot.wake.notify_one();
        }
    }
    std::vector<std::unique_ptr<Slot>> m_Slots;
    std::vector<std::thread> m_Threads;
    std::atomic<int> m_Next{0};
    TinyWork* m_Work = nullptr;
};

void ThreadGroupRunStd(benchmark::State& state)
{
    StdGroup group;
    TinyWork work;
    for (auto _ : state)
        for (int update = 0; update < kUpdates; ++update)
            for (int stage = 0; stage < kStages; ++stage)
                group.Run(work);
    benchmark::DoNotOptimize(work.slots[0].load());
}
BENCHMARK(ThreadGroupRunStd)->Name("enlighten/threadgroup_run_4/std")->Unit(benchmark::kMillisecond);

#if ORVIK_HAVE_TBB
void ThreadGroupRunTbb(benchmark::State& state)
{
    // One slot more than the workers, because the calling thread joins the arena through execute
    // and can run tasks while it waits.
    tbb::task_arena arena(kWorkers + 1);
    TinyWork work;
    for (auto _ : state)
        arena.execute(
            [&]
            {
                for (int update = 0; update < kUpdates; ++update)
                    for (int stage = 0; stage < kStages; ++stage)
                    {
                        tbb::task_group stageGroup;
                        // The task index is captured by value because the loop variable changes
                        // before the task runs; the work is shared by reference and outlives the
                        // wait below.
                        for (int task = 0; task < kTasks; ++task)
                            stageGroup.run([&work, task] { work.Run(task); });
                        stageGroup.wait();
                    }
            });
    benchmark::DoNotOptimize(work.slots[0].load());
}
BENCHMARK(ThreadGroupRunTbb)->Name("enlighten/threadgroup_run_4/tbb")->Unit(benchmark::kMillisecond);
#endif
} // namespace
