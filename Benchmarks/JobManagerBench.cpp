// The bake job queue against oneTBB: rounds of 32 jobs, each summing 4 KiB,
// added and integrated through the job manager, and the same jobs through a
// task group that is waited for.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/JobManager/JobManager.h"

#if ORVIK_HAVE_TBB
#include <tbb/task_group.h>
#endif

namespace
{
// Each engine round hands 32 new jobs to the JobManager and polls it until all 32 are integrated
// before the next round starts. A job keeps its sum in its own member while it executes and adds
// it to the shared total only when it is integrated. The TBB side gives each task its own slot in
// an array and adds the slots up after the wait. Both sides read the same table of words, so they
// do the same sums.
const int kJobsPerRound = 32;
const int kRounds = 1000;
// 4096 / 4 gives 1024 words a job, so the table of 32 jobs holds 32768 words and no two jobs of a
// round share a block.
const size_t kWordsPerJob = 4096 / sizeof(uint32_t);

const std::vector<uint32_t>& Words()
{
    // Filled on the first call, which both benchmarks make before their timed loop, so the fill is
    // not measured.
    static const std::vector<uint32_t> s_Words = []
    {
        std::vector<uint32_t> words(kJobsPerRound * kWordsPerJob);
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = static_cast<uint32_t>(i * 2654435761u);
        return words;
    }();
    return s_Words;
}

uint64_t SumBlock(const uint32_t* words)
{
    // 1024 words below 2^32 add up to less than 2^42, so the 64-bit sum cannot overflow.
    uint64_t sum = 0;
    for (size_t i = 0; i < kWordsPerJob; ++i)
        sum += words[i];
    return sum;
}

// Holds a pointer to the words and a reference to the total, so both must outlive the job.
class SumJob : public IQueueJob
{
public:
    SumJob(const uint32_t* words, int key, uint64_t& total) : m_Words(words), m_Total(total) { m_Key = key; }
    QueueJobType GetType() const override { return kJobCreateGeometry; }
    int Execute(JobInfo&) override
    {
        m_Sum = SumBlock(m_Words);
        return 0;
    }
    bool Integrate() override
    {
        // The total is a plain integer without a lock, so two jobs must not run this at once;
        // Execute leaves it alone for that reason.
        m_Total += m_Sum;
        return true;
    }

private:
    const uint32_t* m_Words;
    uint64_t& m_Total;
    uint64_t m_Sum = 0;
};

// The manager makes its working folder ("Temp", relative to the current
// folder) when it starts: a temporary folder of its own instead, removed
// after (the program's only manager).
class ScopedJobManagerFolder
{
public:
    ScopedJobManagerFolder()
    {
        char pattern[] = "/tmp/orvik-jobmanagerbench-XXXXXX";
        // mkdtemp writes the unique name over the X characters, so the pattern has to be a
        // writable array.
        if (mkdtemp(pattern) != nullptr)
            m_Folder = pattern;
        JobManager::SetWorkingDirectory(m_Folder + "/Temp");
    }
    ~ScopedJobManagerFolder()
    {
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code failure;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, failure);
    }

private:
    std::string m_Folder;
};

void AddIntegrateEngine(benchmark::State& state)
{
    const uint32_t* words = Words().data();
    // Declared before the manager: the working folder is set before the manager starts and removed
    // only after the manager is destroyed.
    ScopedJobManagerFolder folder;
    JobManager manager;
    manager.SetConcurrentJobsType(kConcurrentJobsHigh);
    uint64_t total = 0;
    for (auto _ : state)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            for (int job = 0; job < kJobsPerRound; ++job)
                manager.AddJob(ORVIK_NEW(SumJob, kMemDefault)(words + job * kWordsPerJob, job, total));
            // Polled as a frame loop would, pausing the processor between empty polls.
            int integrated = 0;
            // A poll may integrate only part of the round, say 20 jobs and then 12, so the counts
            // are added up until they reach 32.
            while (integrated < kJobsPerRound)
            {
                const int now = manager.IntegrateCompletedJobs();
                if (now == 0)
                    AtomicList::Relax();
                integrated += now;
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kRounds * kJobsPerRound);
}
// Real time is measured because the work may run on other threads, whose time the calling thread's
// processor time would miss.
BENCHMARK(AddIntegrateEngine)->Name("jobmanager/add_integrate_32x1000/engine")->UseRealTime()->Unit(benchmark::kMillisecond);

#if ORVIK_HAVE_TBB
void AddIntegrateTbb(benchmark::State& state)
{
    const uint32_t* words = Words().data();
    uint64_t total = 0;
    uint64_t sums[kJobsPerRound];
    for (auto _ : state)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            tbb::task_group group;
            for (int job = 0; job < kJobsPerRound; ++job)
                group.run([&sums, words, job] { sums[job] = SumBlock(words + job * kWordsPerJob); });
            // The slots may be read only after this wait, since the tasks write them without any
            // other synchronization.
            group.wait();
            for (uint64_t sum : sums)
                total += sum;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kRounds * kJobsPerRound);
}
BENCHMARK(AddIntegrateTbb)->Name("jobmanager/add_integrate_32x1000/tbb")->UseRealTime()->Unit(benchmark::kMillisecond);
#endif
} // namespace
