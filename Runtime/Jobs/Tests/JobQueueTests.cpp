#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSet.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// A job system with a chosen number of workers for one test.
class JobSystemScope
{
public:
    explicit JobSystemScope(int workers) { CreateJobSystem(workers); }
    ~JobSystemScope() { DestroyJobSystem(); }
};

struct Gate
{
    std::atomic<bool> open{false};
    std::atomic<int> ran{0};
};

void WaitAtGate(void* userData)
{
    Gate* gate = static_cast<Gate*>(userData);
    while (!gate->open.load())
        std::this_thread::yield();
    gate->ran.fetch_add(1);
}

void WaitAtGateForEach(void* userData, unsigned)
{
    WaitAtGate(userData);
}

void Increment(void* userData)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}

struct SumData
{
    std::atomic<uint64_t> sum{0};
    std::atomic<int> completions{0};
    std::atomic<uint64_t> sumAtCompletion{0};
};

void AddIndex(void* userData, unsigned index)
{
    static_cast<SumData*>(userData)->sum.fetch_add(index, std::memory_order_relaxed);
}

void SumCompleted(void* userData)
{
    SumData* data = static_cast<SumData*>(userData);
    data->sumAtCompletion.store(data->sum.load());
    data->completions.fetch_add(1);
}
} // namespace

TEST(JobQueue, WorkerCountLeavesOneCoreToTheMainThread)
{
    const struct
    {
        int cores;
        int workers;
    } kCases[] = {{1, 0}, {0, 0}, {2, 1}, {4, 3}, {129, 128}, {256, 128}};
    for (const auto& c : kCases)
        EXPECT_EQ(JobQueue::WorkerCountForCores(c.cores), c.workers) << c.cores << " cores";
}

TEST(JobQueue, WorkersAreNamedAndCounted)
{
    JobSystemScope scope(2);
    EXPECT_EQ(GetJobQueueThreadCount(), 2);
    EXPECT_STREQ(GetJobQueue().GetWorker(1)->GetName(), "OrvikWorker");
    EXPECT_TRUE(GetJobQueue().GetWorker(0)->IsRunning());
}

class JobQueueWorkers : public ::testing::TestWithParam<int>
{
};

TEST_P(JobQueueWorkers, ForEachOverAMillionIndicesSumsThroughItsFence)
{
    JobSystemScope scope(GetParam());
    const uint32_t kCount = 1000000;
    SumData data;
    JobFence fence;
    ScheduleJobForEachInternal(fence, AddIndex, &data, kCount, SumCompleted);
    CompleteFenceInternal(fence);
    const uint64_t expected = uint64_t(kCount) * (kCount - 1) / 2;
    EXPECT_EQ(data.sum.load(), expected);
    EXPECT_EQ(data.completions.load(), 1);
    EXPECT_EQ(data.sumAtCompletion.load(), expected) << "completion ran before the last job";
    EXPECT_FALSE(fence.HasFenceBeenUsed());
}

TEST_P(JobQueueWorkers, DependentJobRunsAfterItsDependency)
{
    JobSystemScope scope(GetParam());
    for (int round = 0; round < 200; ++round)
    {
        std::atomic<int> first{0};
        std::atomic<int> seenBySecond{-1};
        JobFence a;
        JobFence b;
        ScheduleJobInternal(a, Increment, &first, round % 2 ? kJobPriorityHigh : kJobPriorityNormal);
        struct Check
        {
            std::atomic<int>* first;
            std::atomic<int>* seen;
        } check = {&first, &seenBySecond};
        ScheduleJobDependsInternal(
            b,
            [](void* p)
            {
                Check* c = static_cast<Check*>(p);
                c->seen->store(c->first->load());
            },
            &check, a);
        CompleteFenceInternal(b);
        EXPECT_EQ(seenBySecond.load(), 1);
        CompleteFenceInternal(a);
    }
}

TEST_P(JobQueueWorkers, ForkJoinRoundsOfEightJobs)
{
    JobSystemScope scope(GetParam());
    std::atomic<int> counter{0};
    for (int round = 0; round < 500; ++round)
    {
        JobFence fences[8];
        for (int j = 0; j < 8; ++j)
            ScheduleJobInternal(fences[j], Increment, &counter, j % 3 == 0 ? kJobPriorityHigh : kJobPriorityNormal);
        for (JobFence& fence : fences)
            CompleteFenceInternal(fence);
        ASSERT_EQ(counter.load(), (round + 1) * 8);
    }
}

TEST_P(JobQueueWorkers, DifferentJobsRunOnceEach)
{
    JobSystemScope scope(GetParam());
    // Few jobs, and enough at high priority that threads take them from the
    // stack in runs of several.
    const struct
    {
        uint32_t count;
        JobPriority priority;
    } kCases[] = {{3, kJobPriorityNormal}, {1000, kJobPriorityNormal}, {1000, kJobPriorityHigh}};
    for (const auto& c : kCases)
    {
        for (int round = 0; round < 20; ++round)
        {
            std::vector<std::atomic<int>> counters(c.count);
            std::vector<Job> jobs(c.count);
            for (uint32_t i = 0; i < c.count; ++i)
                jobs[i] = Job{Increment, &counters[i]};
            JobFence fence;
            ScheduleDifferentJobsConcurrent(fence, jobs.data(), c.count, c.priority);
            CompleteFenceInternal(fence);
            for (uint32_t i = 0; i < c.count; ++i)
                ASSERT_EQ(counters[i].load(), 1) << "job " << i << " of " << c.count;
        }
    }
    Job job{Increment, nullptr};
    JobFence fence;
    ScheduleDifferentJobsConcurrent(fence, &job, 0);
    EXPECT_FALSE(fence.HasFenceBeenUsed());
}

TEST_P(JobQueueWorkers, ForEachOfNoJobsLeavesTheFenceEmptyAndStillCompletes)
{
    JobSystemScope scope(GetParam());
    SumData data;
    JobFence fence;
    ScheduleJobForEachInternal(fence, AddIndex, &data, 0, SumCompleted);
    EXPECT_FALSE(fence.HasFenceBeenUsed());
    EXPECT_TRUE(IsFenceDone(fence));
    CompleteFenceInternal(fence);
    EXPECT_EQ(data.completions.load(), 1);
}

namespace
{
struct DependentSum
{
    SumData* dependency;
    SumData own;
    std::atomic<int> early{0};
};

void AddIndexAfterDependency(void* userData, unsigned index)
{
    DependentSum* data = static_cast<DependentSum*>(userData);
    if (data->dependency->completions.load() != 1)
        data->early.fetch_add(1);
    data->own.sum.fetch_add(index, std::memory_order_relaxed);
}

void DependentSumCompleted(void* userData)
{
    SumCompleted(&static_cast<DependentSum*>(userData)->own);
}
} // namespace

// Both groups' jobs lie on the high-priority stack at once, the dependent one
// on top: threads take them in runs, which must neither mix the groups nor
// count a run's jobs finished before each of them ran.
TEST_P(JobQueueWorkers, HighPriorityGroupAboveItsDependencyOnTheStackRunsAfterIt)
{
    JobSystemScope scope(GetParam());
    const uint32_t kCounts[] = {1, 2, 9, 64, 1000};
    for (uint32_t count : kCounts)
    {
        for (int round = 0; round < 20; ++round)
        {
            SumData first;
            DependentSum second;
            second.dependency = &first;
            JobFence a;
            JobFence b;
            ScheduleJobForEachInternal(a, AddIndex, &first, count, SumCompleted, kJobPriorityHigh);
            ScheduleJobForEachDependsInternal(b, AddIndexAfterDependency, &second, count, a, DependentSumCompleted, kJobPriorityHigh);
            CompleteFenceInternal(b);
            const uint64_t expected = uint64_t(count) * (count - 1) / 2;
            ASSERT_EQ(second.early.load(), 0) << count << " jobs";
            ASSERT_EQ(first.completions.load(), 1) << count << " jobs";
            ASSERT_EQ(second.own.completions.load(), 1) << count << " jobs";
            ASSERT_EQ(second.own.sumAtCompletion.load(), expected) << count << " jobs: completion ran before the last job";
            CompleteFenceInternal(a);
            ASSERT_EQ(first.sumAtCompletion.load(), expected) << count << " jobs";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, JobQueueWorkers, ::testing::Values(0, 3));

TEST(JobQueue, SchedulingIntoABusyFenceFirstWaitsForItsGroup)
{
    JobSystemScope scope(2);
    Gate gate;
    JobFence fence;
    ScheduleJobInternal(fence, WaitAtGate, &gate);
    JobGroupID first = fence;
    std::thread opener(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            gate.open.store(true);
        });
    std::atomic<int> second{0};
    ScheduleJobInternal(fence, Increment, &second);
    EXPECT_TRUE(JobQueue::HasJobGroupCompleted(first));
    EXPECT_EQ(gate.ran.load(), 1);
    CompleteFenceInternal(fence);
    EXPECT_EQ(second.load(), 1);
    opener.join();
}

TEST(JobQueue, RecycledGroupsOldIdentifierReadsAsCompleted)
{
    // Without workers the group is back in the pool when the wait returns.
    JobSystemScope scope(0);
    std::atomic<int> counter{0};
    JobFence fence;
    ScheduleJobInternal(fence, Increment, &counter);
    JobGroupID old = fence;
    CompleteFenceInternal(fence);

    Gate gate;
    ScheduleJobInternal(fence, WaitAtGate, &gate);
    ASSERT_EQ(fence.group, old.group) << "the pool hands the group out again";
    EXPECT_NE(fence.id, old.id);
    EXPECT_TRUE(JobQueue::HasJobGroupCompleted(old));
    EXPECT_FALSE(IsFenceDone(fence));
    gate.open.store(true);
    CompleteFenceInternal(fence);
    EXPECT_TRUE(JobQueue::HasJobGroupCompleted(old));
}

TEST(JobSet, CompletesOnlyWhenEveryGroupHas)
{
    JobSystemScope scope(3);
    Gate gates[2];
    JobFence set;
    BeginJobSet(set, 2);
    ScheduleJobForEachJobSetInternal(set, WaitAtGateForEach, &gates[0], 1, JobFence(), nullptr);
    ScheduleJobForEachJobSetInternal(set, WaitAtGateForEach, &gates[1], 2, JobFence(), nullptr);
    EndJobSet(set);
    EXPECT_FALSE(IsFenceDone(set));
    gates[0].open.store(true);
    while (gates[0].ran.load() < 1)
        std::this_thread::yield();
    EXPECT_FALSE(IsFenceDone(set));
    gates[1].open.store(true);
    CompleteFenceInternal(set);
    EXPECT_EQ(gates[1].ran.load(), 2);
}

TEST(JobSet, GroupBeyondTheCapacityRunsAtOnceWithItsCompletion)
{
    JobSystemScope scope(2);
    SumData recorded;
    SumData overflow;
    Gate dependency;
    JobFence dependencyFence;
    ScheduleJobInternal(dependencyFence, WaitAtGate, &dependency);
    dependency.open.store(true);

    JobFence set;
    BeginJobSet(set, 1);
    ScheduleJobForEachJobSetInternal(set, AddIndex, &recorded, 100, JobFence(), SumCompleted);
    ScheduleJobForEachJobSetInternal(set, AddIndex, &overflow, 100, dependencyFence, SumCompleted);
    // The set is full: the second group ran on this thread, after its
    // dependency, before the call returned.
    EXPECT_EQ(dependency.ran.load(), 1);
    EXPECT_EQ(overflow.sum.load(), 4950u);
    EXPECT_EQ(overflow.completions.load(), 1);
    EndJobSet(set);
    CompleteFenceInternal(set);
    EXPECT_EQ(recorded.sum.load(), 4950u);
    EXPECT_EQ(recorded.completions.load(), 1);
    CompleteFenceInternal(dependencyFence);
}

TEST(JobBatchDispatcher, KickCountHoldsJobsBackUntilReached)
{
    // Without workers nothing runs unless this thread runs it, so what the
    // queue holds is exactly what was kicked.
    JobSystemScope scope(0);
    std::atomic<int> counter{0};
    JobFence fences[4];
    {
        JobBatchDispatcher dispatcher(kJobPriorityNormal, 4);
        for (int i = 0; i < 3; ++i)
            dispatcher.ScheduleJobDependsInternal(fences[i], Increment, &counter, JobFence());
        EXPECT_FALSE(ExecuteOneJobQueueJob());
        EXPECT_EQ(dispatcher.GetPendingJobCount(), 3);
        dispatcher.ScheduleJobDependsInternal(fences[3], Increment, &counter, JobFence());
        EXPECT_EQ(dispatcher.GetPendingJobCount(), 0);
        int executed = 0;
        while (ExecuteOneJobQueueJob())
            ++executed;
        EXPECT_EQ(executed, 4);
        EXPECT_EQ(counter.load(), 4);
    }
    for (JobFence& fence : fences)
    {
        EXPECT_TRUE(IsFenceDone(fence));
        CompleteFenceInternal(fence);
    }
}

TEST(JobBatchDispatcher, DestructionKicksPendingGroupsWithDependencies)
{
    JobSystemScope scope(3);
    SumData data;
    std::atomic<int> after{0};
    JobFence forEach;
    JobFence dependent;
    void* pointers[2] = {&data, &after};
    {
        JobBatchDispatcher dispatcher;
        dispatcher.ScheduleJobForEachInternal(forEach, AddIndex, &data, 1000, SumCompleted, JobFence());
        dispatcher.ScheduleJobDependsInternal(
            dependent,
            [](void* p)
            {
                void** pointers = static_cast<void**>(p);
                static_cast<std::atomic<int>*>(pointers[1])->store(static_cast<SumData*>(pointers[0])->completions.load());
            },
            pointers, forEach);
    }
    CompleteFenceInternal(dependent);
    EXPECT_EQ(after.load(), 1) << "the dependent job ran after the for-each group's completion";
    CompleteFenceInternal(forEach);
    EXPECT_EQ(data.sum.load(), 499500u);
}

TEST(BlockRange, JobCountsFollowWorkersAndMinimumPerJob)
{
    const struct
    {
        int workers;
        uint64_t total;
        uint64_t minimum;
        int jobs;
    } kCases[] = {{3, 1000, 100, 8}, {15, 1000, 100, 11}, {0, 1000, 100, 1}, {15, 100000, 10, 16}, {3, 5, 100, 1}};
    for (const auto& c : kCases)
    {
        JobSystemScope scope(c.workers);
        EXPECT_EQ(CalculateJobCountWithMinIndicesPerJob(c.total, c.minimum), c.jobs)
            << c.workers << " workers, " << c.total << "/" << c.minimum;
    }
}

TEST(BlockRange, RangesCoverTheIndicesWithTheRestInTheLast)
{
    BlockRange ranges[kMaximumBlockRangeCount];
    ASSERT_EQ(ConfigureBlockRanges(ranges, 10, 3), 3);
    const uint64_t kExpected[3][2] = {{0, 3}, {3, 3}, {6, 4}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ranges[i].startIndex, kExpected[i][0]);
        EXPECT_EQ(ranges[i].rangeSize, kExpected[i][1]);
        EXPECT_EQ(ranges[i].rangesTotal, 3u);
    }

    JobSystemScope scope(3);
    int jobs = ConfigureBlockRangesWithMinIndicesPerJob(ranges, 1000, 100);
    ASSERT_EQ(jobs, 8);
    uint64_t covered = 0;
    for (int i = 0; i < jobs; ++i)
    {
        EXPECT_EQ(ranges[i].startIndex, covered);
        covered += ranges[i].rangeSize;
    }
    EXPECT_EQ(covered, 1000u);
}

namespace
{
// Jobs that record the order in which they ran.
struct RunOrder
{
    std::vector<int> order;
};

struct OrderedJob
{
    RunOrder* log;
    int value;
};

void RecordValue(void* userData)
{
    OrderedJob* job = static_cast<OrderedJob*>(userData);
    job->log->order.push_back(job->value);
}

// More than one thread's ring of groups holds, so some go to the shared
// queue behind them.
const int kManyGroups = 1500;

void ScheduleOrdered(RunOrder& log, std::vector<OrderedJob>& jobs, std::vector<JobFence>& fences, int first, int count)
{
    for (int i = first; i < first + count; ++i)
    {
        jobs[i] = {&log, i};
        ScheduleJobInternal(fences[i], RecordValue, &jobs[i]);
    }
}

// A job that keeps its worker until opened, and tells when it has started.
struct HeldJob
{
    std::atomic<bool> started{false};
    std::atomic<bool> open{false};
};

void HoldWorker(void* userData)
{
    HeldJob* held = static_cast<HeldJob*>(userData);
    held->started.store(true);
    while (!held->open.load())
        std::this_thread::yield();
}

// Waits until each held job has started, for at most ten seconds; false when
// one never did (its worker was never woken), after opening them all so that
// the test can end.
bool AllHeldJobsStart(std::vector<HeldJob>& held)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (HeldJob& h : held)
    {
        while (!h.started.load())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                for (HeldJob& open : held)
                    open.open.store(true);
                return false;
            }
            std::this_thread::yield();
        }
    }
    return true;
}

void ExpectInOrder(const RunOrder& log, int count)
{
    ASSERT_EQ(static_cast<int>(log.order.size()), count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(log.order[i], i) << "group " << i << " ran out of order";
}
} // namespace

TEST(JobQueueOrder, OneThreadsGroupsRunInScheduleOrderPastItsRing)
{
    // Without workers only ExecuteOneJobQueueJob runs jobs, one group at a
    // time. Groups scheduled while earlier ones wait in the shared queue must
    // queue behind them, not go back to the ring.
    JobSystemScope scope(0);
    RunOrder log;
    std::vector<OrderedJob> jobs(kManyGroups + 10);
    std::vector<JobFence> fences(kManyGroups + 10);
    ScheduleOrdered(log, jobs, fences, 0, kManyGroups);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(ExecuteOneJobQueueJob());
    ScheduleOrdered(log, jobs, fences, kManyGroups, 10);
    while (ExecuteOneJobQueueJob())
    {
    }
    ExpectInOrder(log, kManyGroups + 10);
    for (JobFence& fence : fences)
    {
        EXPECT_TRUE(IsFenceDone(fence));
        CompleteFenceInternal(fence);
    }
}

TEST(JobQueueOrder, AnotherThreadsGroupsRunInItsScheduleOrder)
{
    JobSystemScope scope(0);
    RunOrder log;
    std::vector<OrderedJob> jobs(kManyGroups);
    std::vector<JobFence> fences(kManyGroups);
    // The scheduling thread ends before anything runs: its groups stay where
    // the other threads find them.
    std::thread producer([&] { ScheduleOrdered(log, jobs, fences, 0, kManyGroups); });
    producer.join();
    while (ExecuteOneJobQueueJob())
    {
    }
    ExpectInOrder(log, kManyGroups);
    for (JobFence& fence : fences)
        CompleteFenceInternal(fence);
}

TEST(JobQueueOrder, OneWorkerTakesGroupsInScheduleOrder)
{
    JobSystemScope scope(1);
    Gate gate;
    JobFence blocker;
    // The worker is held until everything is scheduled, then runs the groups
    // alone; this thread only watches the fences, which runs nothing.
    ScheduleJobInternal(blocker, WaitAtGate, &gate);
    RunOrder log;
    std::vector<OrderedJob> jobs(kManyGroups);
    std::vector<JobFence> fences(kManyGroups);
    ScheduleOrdered(log, jobs, fences, 0, kManyGroups);
    gate.open.store(true);
    while (!IsFenceDone(fences.back()))
        std::this_thread::yield();
    ExpectInOrder(log, kManyGroups);
    for (JobFence& fence : fences)
        CompleteFenceInternal(fence);
    CompleteFenceInternal(blocker);
}

TEST(JobQueueWaiter, RunsTheAwaitedGroupItselfWhenTheWorkersAreBusy)
{
    JobSystemScope scope(1);
    HeldJob held;
    JobFence blocker;
    ScheduleJobInternal(blocker, HoldWorker, &held);
    while (!held.started.load())
        std::this_thread::yield();
    struct Runs
    {
        std::atomic<int> onWaiter{0};
        std::atomic<int> elsewhere{0};
        std::thread::id waiter;
    } runs;
    runs.waiter = std::this_thread::get_id();
    auto record = [](void* p, unsigned)
    {
        Runs* r = static_cast<Runs*>(p);
        (std::this_thread::get_id() == r->waiter ? r->onWaiter : r->elsewhere).fetch_add(1);
    };
    // One group scheduled here, one in another thread's ring.
    JobFence own;
    ScheduleJobForEachInternal(own, record, &runs, 4, nullptr);
    JobFence other;
    std::thread producer([&] { ScheduleJobForEachInternal(other, record, &runs, 3, nullptr); });
    producer.join();
    CompleteFenceInternal(own);
    CompleteFenceInternal(other);
    EXPECT_EQ(runs.onWaiter.load(), 7);
    EXPECT_EQ(runs.elsewhere.load(), 0);
    held.open.store(true);
    CompleteFenceInternal(blocker);
}

TEST(JobQueueWaiter, DependencyScheduledByAnotherThreadRunsFirst)
{
    JobSystemScope scope(3);
    for (int round = 0; round < 20; ++round)
    {
        Gate gate;
        JobFence a;
        std::thread producer([&] { ScheduleJobInternal(a, WaitAtGate, &gate); });
        producer.join();
        struct Check
        {
            Gate* gate;
            std::atomic<int> seen{-1};
        } check;
        check.gate = &gate;
        JobFence b;
        ScheduleJobDependsInternal(
            b,
            [](void* p)
            {
                Check* c = static_cast<Check*>(p);
                c->seen.store(c->gate->ran.load());
            },
            &check, a);
        if (round % 2)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        gate.open.store(true);
        CompleteFenceInternal(b);
        EXPECT_EQ(check.seen.load(), 1);
        CompleteFenceInternal(a);
    }
}

TEST(JobQueueWorkers, JobNobodyWaitsForRunsAfterTheWorkersSlept)
{
    // The workers fall asleep between rounds; each job must still wake one.
    JobSystemScope scope(3);
    std::atomic<int> counter{0};
    for (int round = 0; round < 100; ++round)
    {
        std::this_thread::sleep_for(std::chrono::microseconds(round % 10 * 50));
        JobFence fence;
        ScheduleJobInternal(fence, Increment, &counter, round % 3 == 0 ? kJobPriorityHigh : kJobPriorityNormal);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!IsFenceDone(fence) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(IsFenceDone(fence)) << "round " << round << ": no worker ran the job";
        CompleteFenceInternal(fence);
    }
    EXPECT_EQ(counter.load(), 100);
}

TEST(JobQueueOrder, GroupsOfEndedThreadsAllRunInEachThreadsOrder)
{
    // More threads than there are caches come and go; each leaves groups
    // behind for this thread to run.
    JobSystemScope scope(0);
    const int kThreads = JobQueue::kMaxThreadCaches + 44;
    RunOrder log;
    std::vector<OrderedJob> jobs(kThreads * 2);
    std::vector<JobFence> fences(kThreads * 2);
    for (int t = 0; t < kThreads; ++t)
    {
        std::thread producer([&] { ScheduleOrdered(log, jobs, fences, t * 2, 2); });
        producer.join();
    }
    while (ExecuteOneJobQueueJob())
    {
    }
    ASSERT_EQ(static_cast<int>(log.order.size()), kThreads * 2);
    std::vector<int> position(kThreads * 2, -1);
    for (int i = 0; i < kThreads * 2; ++i)
        position[log.order[i]] = i;
    for (int t = 0; t < kThreads; ++t)
    {
        ASSERT_GE(position[t * 2], 0);
        EXPECT_LT(position[t * 2], position[t * 2 + 1]) << "thread " << t;
    }
    for (JobFence& fence : fences)
        CompleteFenceInternal(fence);
}

TEST(JobQueueWake, EveryWorkerStartsWhenABurstMeetsWorkersEndingTheirSearch)
{
    // As many jobs as workers, each holding its worker until all have
    // started, scheduled in a burst just as the workers of the round before
    // stop searching for work (the pause sweeps that moment: a worker that
    // ran work looks for more a while before it sleeps, longer the shorter
    // the pauses have been, and the workers go to sleep together, sharing
    // their barriers). A worker that finds
    // work while going to sleep must carry on the wake-ups the burst left to
    // the searching workers; if it does not, a sleeping worker's job waits
    // for the next schedule, which here never comes.
    JobSystemScope scope(3);
    const int kSweepMicroseconds = JobQueue::kSpinAfterWorkMaxMicroseconds + 150;
    for (int round = 0; round < 600; ++round)
    {
        std::vector<HeldJob> held(3);
        std::vector<JobFence> fences(3);
        for (int i = 0; i < 3; ++i)
            ScheduleJobInternal(fences[i], HoldWorker, &held[i], kJobPriorityHigh);
        ASSERT_TRUE(AllHeldJobsStart(held)) << "round " << round << ": a worker was never woken for its held job";
        for (HeldJob& h : held)
            h.open.store(true);
        for (JobFence& fence : fences)
            CompleteFenceInternal(fence);
        const auto pause = std::chrono::microseconds(kSweepMicroseconds * (round % 60) / 60);
        const auto until = std::chrono::steady_clock::now() + pause;
        while (std::chrono::steady_clock::now() < until)
        {
        }
    }
}

TEST(JobQueueWaiter, GroupsWorkersTookTogetherRunOnceWhileTheWaiterClaimsThemBackwards)
{
    // Held workers, then a long ring: once let go, each takes several groups
    // at a time, while this thread waits for the groups from the last one
    // back and so claims groups the workers hold but have not started.
    JobSystemScope scope(3);
    const int kGroups = 800;
    for (int round = 0; round < 5; ++round)
    {
        std::vector<HeldJob> held(3);
        std::vector<JobFence> blockers(3);
        for (int i = 0; i < 3; ++i)
            ScheduleJobInternal(blockers[i], HoldWorker, &held[i], kJobPriorityHigh);
        ASSERT_TRUE(AllHeldJobsStart(held)) << "round " << round << ": a worker was never woken for its held job";
        std::vector<std::atomic<int>> runs(kGroups);
        std::vector<JobFence> fences(kGroups);
        for (int i = 0; i < kGroups; ++i)
            ScheduleJobInternal(fences[i], Increment, &runs[i]);
        for (HeldJob& h : held)
            h.open.store(true);
        for (int i = kGroups - 1; i >= 0; --i)
        {
            CompleteFenceInternal(fences[i]);
            ASSERT_EQ(runs[i].load(), 1) << "group " << i;
        }
        for (int i = 0; i < kGroups; ++i)
            ASSERT_EQ(runs[i].load(), 1) << "group " << i;
        for (JobFence& blocker : blockers)
            CompleteFenceInternal(blocker);
    }
}

namespace
{
double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
} // namespace

TEST(JobQueueWorkers, IdleWorkersStopUsingTheProcessorSoonAfterTheirWork)
{
    // Workers that ran work keep looking for more for a while, but a queue
    // left idle must not keep processors busy.
    JobSystemScope scope(3);
    SumData data;
    JobFence fence;
    ScheduleJobForEachInternal(fence, AddIndex, &data, 10000, nullptr);
    // Watched rather than waited for, so that the workers run the jobs.
    while (!IsFenceDone(fence))
        std::this_thread::yield();
    CompleteFenceInternal(fence);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double used = ProcessCpuSeconds() - before;
    // Three workers still looking would use 0.6 s.
    EXPECT_LT(used, 0.05) << "processor time used by an idle queue";
}

TEST(JobQueueWorkers, LookAfterWorkStretchesOnlyOverShortIdleStretches)
{
    // The look a worker makes after its work, from the idle stretch that
    // ended with the schedule that woke it: a stretch the longest look covers
    // is covered with some room the next time, a longer one (or a clock that
    // went back) gets the shortest look, so an idle queue soon stops using
    // the processors.
    const int kShortest = JobQueue::kSpinAfterWorkMicroseconds;
    const int kLongest = JobQueue::kSpinAfterWorkMaxMicroseconds;
    const struct
    {
        int64_t idle;
        int look;
    } kCases[] = {
        {0, kShortest},       {kShortest / 2, kShortest}, {400, 500},         {kLongest * 4 / 5, kLongest},
        {kLongest, kLongest}, {kLongest + 1, kShortest},  {16000, kShortest}, {-5, kShortest},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(JobQueue::SpinAfterIdle(c.idle), c.look) << "idle " << c.idle << " us";
}

TEST(JobQueueWake, EverySleepingWorkerStartsForOneBurst)
{
    // Every worker asleep, then one schedule of as many held jobs as there
    // are workers (one group, or one group each): each needs a worker of its
    // own, so every sleeper must be woken from that one schedule.
    const int kWorkers = 7;
    JobSystemScope scope(kWorkers);
    for (int round = 0; round < 8; ++round)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<HeldJob> held(kWorkers);
        std::vector<JobFence> fences(kWorkers);
        if (round % 2 == 0)
            ScheduleJobForEachInternal(
                fences[0], [](void* p, unsigned index) { HoldWorker(&static_cast<HeldJob*>(p)[index]); }, held.data(), kWorkers, nullptr);
        else
        {
            for (int i = 0; i < kWorkers; ++i)
                ScheduleJobInternal(fences[i], HoldWorker, &held[i], round % 4 == 1 ? kJobPriorityHigh : kJobPriorityNormal);
        }
        ASSERT_TRUE(AllHeldJobsStart(held)) << "round " << round << ": a sleeping worker was never woken for its held job";
        for (HeldJob& h : held)
            h.open.store(true);
        for (JobFence& fence : fences)
            CompleteFenceInternal(fence);
    }
}

namespace
{
// Waits, for at most ten seconds, until the condition holds.
template <class Condition> bool Eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// True when the one worker is counted asleep and the system has it blocked
// (on the semaphore): counted alone, it may still be taking its last look
// for work.
bool TheWorkerSleeps()
{
    if (GetJobQueue().GetSleepingWorkerCount() != 1)
        return false;
    int blocked = 0;
    for (const std::filesystem::directory_entry& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "OrvikWorker")
            continue;
        // The state follows the name, which is in parentheses.
        std::ifstream statFile(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        size_t end = stat.rfind(')');
        if (end == std::string::npos || end + 2 >= stat.size() || stat[end + 2] != 'S')
            return false;
        ++blocked;
    }
    return blocked == 1;
}

struct ThreadRecord
{
    std::atomic<int> runs{0};
    std::atomic<bool> onOtherThread{false};
    std::thread::id caller = std::this_thread::get_id();
};

void RecordThread(void* userData)
{
    ThreadRecord* record = static_cast<ThreadRecord*>(userData);
    if (std::this_thread::get_id() != record->caller)
        record->onOtherThread.store(true);
    record->runs.fetch_add(1);
}
} // namespace

TEST(JobQueueHelper, TheHelpersOwnJobWakesNobodyAndRunsOnTheHelper)
{
    JobSystemScope scope(1);
    ASSERT_TRUE(Eventually(TheWorkerSleeps));
    ThreadRecord record;
    {
        JobHelperScope helping;
        JobFence fence;
        ScheduleJobInternal(fence, RecordThread, &record, kJobPriorityHigh);
        ClearFenceWithoutSync(fence);
        EXPECT_EQ(GetJobQueue().GetSleepingWorkerCount(), 1) << "a worker was woken for the helper's job";
        EXPECT_TRUE(ExecuteOneJobQueueJob());
    }
    EXPECT_EQ(record.runs.load(), 1);
    EXPECT_FALSE(record.onOtherThread.load());
}

TEST(JobQueueHelper, AJobLeftQueuedWhenTheHelpEndsIsRunByAWorker)
{
    // The helper scheduled a job it meant to take and then stopped helping:
    // nothing else is scheduled, so unless its end wakes a worker the job
    // is never run.
    JobSystemScope scope(1);
    for (int round = 0; round < 20; ++round)
    {
        ASSERT_TRUE(Eventually(TheWorkerSleeps));
        ThreadRecord record;
        {
            JobHelperScope outer;
            {
                JobHelperScope inner;
                JobFence fence;
                ScheduleJobInternal(fence, RecordThread, &record, kJobPriorityHigh);
                ClearFenceWithoutSync(fence);
            }
        }
        ASSERT_TRUE(Eventually([&] { return record.runs.load() == 1; })) << "round " << round << ": the left job never ran";
        EXPECT_TRUE(record.onOtherThread.load());
    }
}

TEST(JobQueueHelper, ASecondJobOfTheHelperStillWakesAWorker)
{
    // The helper covers one job only: the one scheduled onto a non-empty
    // stack needs a worker, which must run while the helper does nothing.
    JobSystemScope scope(1);
    ASSERT_TRUE(Eventually(TheWorkerSleeps));
    JobHelperScope helping;
    ThreadRecord records[2];
    JobFence fences[2];
    for (int i = 0; i < 2; ++i)
        ScheduleJobInternal(fences[i], RecordThread, &records[i], kJobPriorityHigh);
    EXPECT_TRUE(Eventually([&] { return records[1].runs.load() == 1; })) << "no worker was woken for the second job";
    for (JobFence& fence : fences)
        CompleteFenceInternal(fence);
    EXPECT_EQ(records[0].runs.load() + records[1].runs.load(), 2);
}
