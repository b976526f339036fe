// The kit's tasks as engine jobs: the wait for a simulation on 0, 1 and 4
// workers, the main thread running queued jobs meanwhile.
#include <gtest/gtest.h>

#include <atomic>

#include "External/PhysX/PxScene.h"
#include "Runtime/Dynamics/Tests/DynamicsTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Counts its runs and the runs on the main thread.
class CountingCompletionTask final : public CompletionTask
{
public:
    // Counts before calling the base, because the base sets the finished flag and the waiting
    // thread may read the counters as soon as it sees it. The counters are atomic since a worker
    // may be the one to run this.
    void run() override
    {
        runs.fetch_add(1);
        if (Thread::CurrentThreadIsMainThread())
            mainThreadRuns.fetch_add(1);
        CompletionTask::run();
    }
    std::atomic<int> runs{0};
    std::atomic<int> mainThreadRuns{0};
};

class PhysicsDispatchTest : public PhysicsStartedTest
{
};
} // namespace

TEST_F(PhysicsDispatchTest, EachWaitRunsTheStepAndItsCompletionOnceOnAnyNumberOfWorkers)
{
    ASSERT_NE(gPhysicsScene, nullptr);
    for (int workers : {0, 1, 4})
    {
        SCOPED_TRACE(workers);
        CreateJobSystem(workers);
        EXPECT_EQ(GetJobQueueThreadCount(), workers);
        EXPECT_EQ(gCpuDispatcher.getWorkerCount(), static_cast<uint32_t>(GetJobQueueThreadCount()));
        CountingCompletionTask completion;
        for (int step = 1; step <= 5; ++step)
        {
            // One completion task serves all five steps, so its count must equal the step number:
            // a second run or a missed one shows at once.
            ASSERT_TRUE(WaitForSimulation(*gPhysicsScene, completion, 0.02f));
            EXPECT_TRUE(completion.IsFinished());
            EXPECT_EQ(completion.GetScene(), gPhysicsScene);
            EXPECT_EQ(completion.runs.load(), step);
            // The results have to be fetched before the next step can be started on the same
            // scene.
            EXPECT_TRUE(gPhysicsScene->fetchResults(true));
        }
        // Without workers the main thread ran everything while it waited.
        if (workers == 0)
        {
            EXPECT_EQ(completion.mainThreadRuns.load(), 5);
        }
        DestroyJobSystem();
    }
}

TEST_F(PhysicsDispatchTest, TheFinishedFlagIsClearedBySetUpAndSetOnlyByTheRun)
{
    // With no workers a queued job stays queued until this thread executes it, which is what makes
    // the unfinished state below observable.
    CreateJobSystem(0);
    CountingCompletionTask completion;
    ASSERT_TRUE(WaitForSimulation(*gPhysicsScene, completion, 0.02f));
    ASSERT_TRUE(gPhysicsScene->fetchResults(true));
    // Setting up again clears the flag left by the first wait and gives the task one reference,
    // which keeps it from running yet.
    completion.Setup(*gPhysicsScene);
    EXPECT_FALSE(completion.IsFinished());
    EXPECT_EQ(completion.getReference(), 1);
    EXPECT_EQ(completion.getContinuation(), nullptr);
    EXPECT_EQ(completion.getTaskManager(), gPhysicsScene->getTaskManager());
    EXPECT_STREQ(completion.getName(), "Completion Task");
    // Its last reference gone, it runs as a job.
    completion.removeReference();
    EXPECT_FALSE(completion.IsFinished());
    while (ExecuteOneJobQueueJob())
    {
    }
    EXPECT_TRUE(completion.IsFinished());
    // One run from the wait and one from the loop above.
    EXPECT_EQ(completion.runs.load(), 2);
    DestroyJobSystem();
}

TEST_F(PhysicsDispatchTest, WithoutTheJobSystemNothingIsSimulated)
{
    ASSERT_FALSE(HasJobSystem());
    LogRecorder log;
    CountingCompletionTask completion;
    // The wait refuses to start a step, so the task never runs and there are no results to fetch.
    EXPECT_FALSE(WaitForSimulation(*gPhysicsScene, completion, 0.02f));
    EXPECT_EQ(completion.runs.load(), 0);
    EXPECT_FALSE(gPhysicsScene->fetchResults(false));
    EXPECT_EQ(log.Errors().size(), 1u);
}
