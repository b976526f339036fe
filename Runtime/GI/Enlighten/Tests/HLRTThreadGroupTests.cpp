// The GI kit's worker threads: every task of a stage runs exactly once on the
// workers, the group's threads are counted by name among the process's
// threads, and stopping wakes every blocked worker.
#include <atomic>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/Threads/Thread.h"
#include "Testing/LogCapture.h"

namespace
{
// A kit worker that counts each task's runs and the threads they ran on.
class CountingWorker : public Enlighten::MultithreadCpuWorkerCommon
{
public:
    // The vectors get their full size here because atomics can be neither copied nor moved, which
    // rules out growing them later.
    explicit CountingWorker(int tasks) : runs(tasks), threadIndexSeen(tasks) {}
    std::vector<std::atomic<int>> runs;
    std::vector<std::atomic<int>> threadIndexSeen;
    std::atomic<int> onCallerThread{0};
    // Taken when the worker is built, so the caller is the test's own thread, the one that will
    // call `Run`.
    ThreadId caller = Thread::GetCurrentThreadID();

protected:
    // Several workers call this at once, hence the atomics. `task` indexes the vectors unchecked,
    // so `BeginStage` must not be given more tasks than the constructor was.
    void RunTask(int32_t task, int32_t threadIndex) override
    {
        runs[task].fetch_add(1);
        threadIndexSeen[task].store(threadIndex);
        if (Thread::EqualsCurrentThreadID(caller))
            onCallerThread.fetch_add(1);
    }
};

// Counts the live threads of this process by the name Linux keeps in each thread's `comm` file.
// That name holds at most 15 characters, which "EnlightenWorker" fills exactly; a longer one would
// be cut and never match. Answers -1 if the directory can't be opened, which matches no expected
// count.
int CountThreadsNamed(const std::string& name)
{
    int count = 0;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr)
        return -1;
    while (dirent* entry = readdir(dir))
    {
        // Skips the "." and ".." entries, which are not threads.
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string text;
        // A thread may end between the listing and the open; the text then stays empty and the
        // thread is not counted.
        std::getline(comm, text);
        count += text == name ? 1 : 0;
    }
    closedir(dir);
    return count;
}

// Releases the group on every way out of a test, including the early return of a failed `ASSERT`.
struct GroupHolder
{
    explicit GroupHolder(int threads) : group(HLRTThreadGroup::Create(threads)) {}
    ~GroupHolder() { group->Release(); }
    HLRTThreadGroup* group;
};

// One processor per thread, all sharing the one worker and differing in their index. They hold a
// plain pointer, so both the worker and the returned vector must outlive the `Run` that uses them.
std::vector<Enlighten::TaskProcessor> ProcessorsFor(Enlighten::MultithreadCpuWorkerCommon& worker, int threads)
{
    std::vector<Enlighten::TaskProcessor> processors(threads);
    for (int i = 0; i < threads; ++i)
    {
        processors[i].worker = &worker;
        processors[i].threadIndex = i;
    }
    return processors;
}

TEST(HLRTThreadGroup, EveryTaskOfEveryStageRunsExactlyOnceOnTheWorkers)
{
    for (int threads : {1, 2, 8})
    {
        GroupHolder holder(threads);
        holder.group->Init();
        const wchar_t* const stages[] = {L"Enlighten Input Lighting", L"Enlighten Solvers", L"Enlighten Dynamic Object Interpolation"};
        // Twenty updates of three stages make 60 runs on the same threads, so anything one run
        // leaves behind can disturb the next and be noticed.
        for (int update = 0; update < 20; ++update)
            for (const wchar_t* stage : stages)
            {
                // A new worker for each stage starts its counts at zero, so "exactly once" can be
                // checked per stage.
                CountingWorker worker(64);
                worker.BeginStage(64);
                std::vector<Enlighten::TaskProcessor> processors = ProcessorsFor(worker, threads);
                holder.group->Run(processors.data(), stage);
                // Run returned: every worker drained and reported done.
                for (int task = 0; task < 64; ++task)
                {
                    ASSERT_EQ(1, worker.runs[task].load()) << threads << " threads, task " << task;
                    ASSERT_LT(worker.threadIndexSeen[task].load(), threads);
                }
                // `Run` blocks its caller but must not run a task on it.
                ASSERT_EQ(0, worker.onCallerThread.load());
                // The bound above would let a negative index through; with one thread the index
                // has to be exactly 0.
                if (threads == 1)
                {
                    for (int task = 0; task < 64; ++task)
                        ASSERT_EQ(0, worker.threadIndexSeen[task].load());
                }
            }
    }
}

TEST(HLRTThreadGroup, AStopQueryEndsTheDrain)
{
    struct StopAfterOne : Enlighten::IStopQuery
    {
        // Says stop from the first question on. One task still runs, so the query must be asked
        // after a task and not before the first.
        bool ShouldStop() override { return true; }
    } stop;
    GroupHolder holder(1);
    holder.group->Init();
    CountingWorker worker(8);
    worker.BeginStage(8);
    std::vector<Enlighten::TaskProcessor> processors = ProcessorsFor(worker, 1);
    // The query belongs to a processor, and with a single one the expected total is exactly 1 of
    // the 8 tasks.
    processors[0].stopQuery = &stop;
    holder.group->Run(processors.data(), L"Enlighten Solvers");
    int total = 0;
    for (int task = 0; task < 8; ++task)
        total += worker.runs[task].load();
    EXPECT_EQ(1, total);
}

TEST(HLRTThreadGroup, ThreadsAreNamedCountedAndStopped)
{
    // Groups of earlier tests must have ended their threads, or the count of 3 below would include
    // them.
    ASSERT_EQ(0, CountThreadsNamed("EnlightenWorker"));
    LogCapture console(LogCapture::kConsole);
    GroupHolder holder(3);
    EXPECT_EQ(3, holder.group->GetNumThreads());
    holder.group->Init();
    // A second `Init` sets the threads up again instead of adding to them: the setup line is
    // printed twice, yet only 3 threads are alive afterwards. The priority lines may number 3 or
    // 6, but not 4.
    holder.group->Init();
    // One stage makes sure every worker has started and printed its line.
    CountingWorker worker(4);
    worker.BeginStage(4);
    std::vector<Enlighten::TaskProcessor> processors = ProcessorsFor(worker, 3);
    holder.group->Run(processors.data(), L"Enlighten Solvers");
    EXPECT_EQ(3, CountThreadsNamed("EnlightenWorker"));
    EXPECT_EQ(2, console.Count("Setting up 3 worker threads for Enlighten.\n"));
    EXPECT_GE(console.Count(" -> priority: 1 \n"), 3);
    EXPECT_EQ(0, console.Count(" -> priority: 1 \n") % 3) << "each started worker prints one line";

    // Every worker is blocked on its start semaphore: stopping wakes each one,
    // and none touches a task processor on the way out.
    CountingWorker untouched(4);
    untouched.BeginStage(4);
    holder.group->Shutdown();
    // Counted right after the call, so `Shutdown` has to wait until the threads are really gone.
    EXPECT_EQ(0, CountThreadsNamed("EnlightenWorker"));
    // The group keeps its size and its three slots, now null. The holder then releases a group
    // that is already shut down.
    EXPECT_EQ(3, holder.group->GetNumThreads());
    EXPECT_EQ(3u, holder.group->m_Threads.size());
    for (Thread* thread : holder.group->m_Threads)
        EXPECT_EQ(nullptr, thread);
    for (int task = 0; task < 4; ++task)
        EXPECT_EQ(0, untouched.runs[task].load());
}

TEST(HLRTThreadGroup, ADefaultGroupHasOneThread)
{
    // Never initialised, so this asks for the configured number and starts no thread.
    HLRTThreadGroup group;
    EXPECT_EQ(1, group.GetNumThreads());
}
} // namespace
