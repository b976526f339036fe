// The loading queue: order of performing, integration per frame, scene
// activation, operations that hold the thread, stopping and restarting.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Tests/LoadingTestSupport.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// What the operations of one test did, in order; shared with the loading thread.
struct OperationJournal
{
    Mutex mutex;
    std::vector<std::string> performed;
    std::vector<std::string> integrated;
    std::vector<std::string> abandoned;

    void Performed(const std::string& name)
    {
        Mutex::AutoLock lock(mutex);
        performed.push_back(name);
    }
    std::vector<std::string> Performed()
    {
        Mutex::AutoLock lock(mutex);
        return performed;
    }
};

class TestOperation : public PreloadManagerOperation
{
public:
    TestOperation(OperationJournal& journal, const std::string& name, int priority = 0) : m_Journal(journal), m_Name(name)
    {
        SetPriority(priority);
    }

    void Perform() override
    {
        char thread[32] = {};
        pthread_getname_np(pthread_self(), thread, sizeof(thread));
        threadName = thread;
        while (holdPerform.load())
            Thread::Sleep(0.0002);
        m_Journal.Performed(m_Name);
        SetProgress(1.0f);
    }
    void IntegrateMainThread() override { m_Journal.integrated.push_back(m_Name); }
    bool MustCompleteNextFrame() override { return mustComplete; }
    bool GetAllowParallelExecution() const override { return parallel; }
    bool GetAbandonOnQuit() const override { return abandonOnQuit; }
    void Abandon() override { m_Journal.abandoned.push_back(m_Name); }
    bool GetAllowSceneActivation() override { return allowActivation; }
    void SetAllowSceneActivation(bool allow) override { allowActivation = allow; }

    std::atomic<bool> holdPerform{false};
    // Set before queueing.
    bool mustComplete = false;
    bool parallel = true;
    bool abandonOnQuit = false;
    // Main thread only.
    bool allowActivation = true;
    // Written by the loading thread before the status changes.
    std::string threadName;

private:
    OperationJournal& m_Journal;
    std::string m_Name;
};

class PreloadManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterLoadingTestClasses(); }
    // A quit request of an earlier test (the frame's wake-up, which a frame's
    // pacing would have taken) must not end this test's waits.
    void SetUp() override { TimeManager::TakeFrameWaitWakeUp(); }
    void TearDown() override
    {
        ReleasePreloadManager();
        EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
    }

    TestOperation* Queue(const std::string& name, int priority = 0)
    {
        TestOperation* operation = new TestOperation(m_Journal, name, priority);
        GetPreloadManager().AddToQueue(operation);
        m_Operations.push_back(operation);
        return operation;
    }
    void ReleaseAll()
    {
        for (TestOperation* operation : m_Operations)
            operation->Release();
        m_Operations.clear();
    }
    void RunUntilIdle()
    {
        ASSERT_TRUE(WaitFor(
            []
            {
                GetPreloadManager().UpdatePreloading();
                return !GetPreloadManager().IsLoadingOrQueued();
            }));
    }

    OperationJournal m_Journal;
    std::vector<TestOperation*> m_Operations;
};
} // namespace

TEST_F(PreloadManagerTest, WaitingOperationsRunByPriorityThenInQueueOrder)
{
    struct Case
    {
        std::vector<int> priorities;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{0, 5}, {"1", "0"}},
        {{0, 0, 0}, {"0", "1", "2"}},
        {{1, 3, 3, 2, -1}, {"1", "2", "3", "0", "4"}},
    };
    for (const Case& c : cases)
    {
        m_Journal.performed.clear();
        // Everything is queued before the first frame starts the thread.
        for (size_t i = 0; i < c.priorities.size(); ++i)
            Queue(std::to_string(i), c.priorities[i]);
        EXPECT_FALSE(GetPreloadManager().IsLoadingThreadRunning());
        RunUntilIdle();
        EXPECT_EQ(m_Journal.Performed(), c.expected);
        for (TestOperation* operation : m_Operations)
        {
            EXPECT_TRUE(operation->IsDone());
            EXPECT_EQ(operation->threadName, "OrvikPreload");
        }
        ReleaseAll();
        // The next case again queues everything before the thread starts.
        StopPreloadManager();
    }
}

TEST_F(PreloadManagerTest, RaisingThePriorityCountsOnlyUntilTheThreadTakesTheOperation)
{
    TestOperation* first = Queue("first");
    first->holdPerform = true;
    GetPreloadManager().UpdatePreloading();
    ASSERT_TRUE(WaitFor([&] { return GetPreloadManager().PeekIntegrateQueue() == first; }));
    Queue("a");
    TestOperation* b = Queue("b");
    b->SetPriority(3);
    first->SetPriority(10); // already taken: changes nothing
    first->holdPerform = false;
    RunUntilIdle();
    EXPECT_EQ(m_Journal.Performed(), (std::vector<std::string>{"first", "b", "a"}));
    ReleaseAll();
}

TEST_F(PreloadManagerTest, TimeSliceFollowsTheLoadingThreadPriority)
{
    const int expected[][2] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}};
    PreloadManager& manager = GetPreloadManager();
    EXPECT_EQ(manager.GetThreadPriority(), kBelowNormalPriority);
    for (const auto& e : expected)
    {
        manager.SetThreadPriority(static_cast<ThreadPriority>(e[0]));
        EXPECT_EQ(manager.GetTimeSliceTimeout(), e[1]) << e[0];
    }
    // Values scripts may pass that are no priority at all.
    for (int other : {-1, 17})
        EXPECT_EQ(PreloadManager::GetTimeSliceForPriority(other), 4) << other;
}

TEST_F(PreloadManagerTest, AHeldSceneActivationBlocksIntegrationBehindIt)
{
    TestOperation* scene = Queue("scene");
    scene->allowActivation = false;
    TestOperation* next = Queue("next");
    Waiter waiter;
    next->SetCoroutineCallback(&Waiter::Resume, nullptr, &waiter, &Waiter::Cleanup);
    // Both are performed (they allow parallel execution) but neither is integrated.
    ASSERT_TRUE(WaitFor(
        [&]
        {
            GetPreloadManager().UpdatePreloading();
            return next->GetStatus() == PreloadManagerOperation::kStatusPerformed;
        }));
    for (int frame = 0; frame < 5; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FALSE(scene->IsDone());
    EXPECT_FALSE(next->IsDone());
    EXPECT_EQ(GetPreloadManager().PeekIntegrateQueue(), scene);

    scene->SetAllowSceneActivation(true);
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(scene->IsDone());
    EXPECT_FALSE(next->IsDone()); // one completion per frame
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(next->IsDone());
    EXPECT_EQ(m_Journal.integrated, (std::vector<std::string>{"scene", "next"}));
    EXPECT_EQ(waiter.cleanups, 1); // the callback had no target, the cleanup still ran
    ReleaseAll();
}

TEST_F(PreloadManagerTest, AnOperationThatMustCompleteNextFrameFinishesEverything)
{
    TestOperation* a = Queue("a");
    TestOperation* urgent = Queue("urgent");
    urgent->mustComplete = true;
    TestOperation* c = Queue("c");
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_TRUE(c->IsDone());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    ReleaseAll();
}

TEST_F(PreloadManagerTest, AQuitRequestEndsTheWaitForAnOperationThatMustComplete)
{
    TestOperation* urgent = Queue("urgent");
    urgent->mustComplete = true;
    urgent->holdPerform = true;
    // Should the wait not end, the operation is let go after a long while,
    // so that the test fails rather than hangs.
    std::atomic<bool> returned{false};
    std::thread watchdog(
        [&]
        {
            for (int waited = 0; waited < 10000 && !returned.load(); waited += 10)
                Thread::Sleep(0.01);
            urgent->holdPerform = false;
        });
    TimeManager::WakeFromFrameWait();
    GetPreloadManager().UpdatePreloading();
    returned = true;
    EXPECT_FALSE(urgent->IsDone());
    // The wake-up is left for the frame's own waits.
    EXPECT_TRUE(TimeManager::TakeFrameWaitWakeUp());
    watchdog.join();
    // A cancelled quit: the next frame completes the operation.
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    ReleaseAll();
}

TEST_F(PreloadManagerTest, WaitingForAllIntegratesAHeldSceneRegardless)
{
    PreloadManager& manager = GetPreloadManager();
    manager.SetThreadPriority(kLowPriority);
    TestOperation* scene = Queue("scene");
    scene->allowActivation = false;
    TestOperation* after = Queue("after");
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(scene->IsDone());
    EXPECT_TRUE(after->IsDone());
    EXPECT_EQ(m_Journal.integrated, (std::vector<std::string>{"scene", "after"}));
    EXPECT_EQ(manager.GetThreadPriority(), kLowPriority);
    ReleaseAll();
}

TEST_F(PreloadManagerTest, AnOperationWithoutParallelExecutionHoldsTheThreadUntilIntegrated)
{
    TestOperation* exclusive = Queue("exclusive");
    exclusive->parallel = false;
    TestOperation* next = Queue("next");
    GetPreloadManager().LaunchLoadingThreadIfNeeded(false);
    ASSERT_TRUE(WaitFor([&] { return exclusive->GetStatus() == PreloadManagerOperation::kStatusPerformed; }));
    // No frame runs: the thread must not go on to the next operation.
    Thread::Sleep(0.05);
    EXPECT_EQ(next->GetStatus(), PreloadManagerOperation::kStatusPending);
    EXPECT_EQ(m_Journal.Performed(), std::vector<std::string>{"exclusive"});
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(exclusive->IsDone());
    RunUntilIdle();
    EXPECT_TRUE(next->IsDone());
    ReleaseAll();
}

TEST_F(PreloadManagerTest, StopCompletesTakenOperationsAndDropsWaitingOnes)
{
    // The taken operation holds the thread and waits for scene activation;
    // the one behind it is still waiting in the queue.
    TestOperation* taken = Queue("taken");
    taken->parallel = false;
    taken->allowActivation = false;
    Waiter takenWaiter;
    TestAsset* target = ORVIK_NEW(TestAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(target);
    taken->SetCoroutineCallback(&Waiter::Resume, target, &takenWaiter, &Waiter::Cleanup);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            GetPreloadManager().UpdatePreloading();
            return taken->GetStatus() == PreloadManagerOperation::kStatusPerformed;
        }));
    TestOperation* dropped = Queue("dropped");
    Waiter droppedWaiter;
    dropped->SetCoroutineCallback(&Waiter::Resume, target, &droppedWaiter, &Waiter::Cleanup);

    StopPreloadManager();
    EXPECT_FALSE(GetPreloadManager().IsLoadingThreadRunning());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    EXPECT_TRUE(taken->IsDone());
    EXPECT_EQ(takenWaiter.calls.size(), 1u);
    EXPECT_FALSE(dropped->IsDone());
    EXPECT_TRUE(droppedWaiter.calls.empty());
    EXPECT_EQ(droppedWaiter.cleanups, 1);
    EXPECT_EQ(dropped->GetRefCount(), 1); // the queue's reference was released
    EXPECT_EQ(m_Journal.Performed(), std::vector<std::string>{"taken"});

    // The manager stays usable: new work starts a new thread.
    TestOperation* later = Queue("later");
    RunUntilIdle();
    EXPECT_TRUE(later->IsDone());
    EXPECT_EQ(later->threadName, "OrvikPreload");
    ReleaseAll();
    DestroySingleObject(target);
}

TEST_F(PreloadManagerTest, AStopForAQuitAbandonsTheOperationsThatSaySoAndIntegratesTheOthers)
{
    for (bool quit : {false, true})
    {
        SCOPED_TRACE(quit ? "quit" : "ordinary stop");
        m_Journal.integrated.clear();
        m_Journal.abandoned.clear();
        // Both are taken: the first is performed, the second (a held scene)
        // holds the thread once performed.
        TestOperation* first = Queue("first");
        TestOperation* scene = Queue("scene");
        scene->abandonOnQuit = true;
        scene->parallel = false;
        scene->allowActivation = false;
        Waiter sceneWaiter;
        TestAsset* target = ORVIK_NEW(TestAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(target);
        scene->SetCoroutineCallback(&Waiter::Resume, target, &sceneWaiter, &Waiter::Cleanup);
        GetPreloadManager().LaunchLoadingThreadIfNeeded(false);
        ASSERT_TRUE(WaitFor([&] { return scene->GetStatus() == PreloadManagerOperation::kStatusPerformed; }));

        if (quit)
            GetPreloadManager().StopForQuit();
        else
            GetPreloadManager().Stop();
        EXPECT_FALSE(GetPreloadManager().IsLoadingThreadRunning());
        EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
        EXPECT_TRUE(first->IsDone());
        EXPECT_EQ(scene->IsDone(), !quit);
        EXPECT_EQ(m_Journal.integrated, quit ? std::vector<std::string>{"first"} : (std::vector<std::string>{"first", "scene"}));
        EXPECT_EQ(m_Journal.abandoned, quit ? std::vector<std::string>{"scene"} : std::vector<std::string>());
        // An abandoned operation's waiter is cleaned up, never resumed.
        EXPECT_EQ(sceneWaiter.calls.size(), quit ? 0u : 1u);
        EXPECT_EQ(sceneWaiter.cleanups, 1);
        EXPECT_EQ(scene->GetRefCount(), 1);
        ReleaseAll();
        DestroySingleObject(target);
    }
    // The manager stays usable after the quit's stop.
    TestOperation* later = Queue("later");
    RunUntilIdle();
    EXPECT_TRUE(later->IsDone());
    ReleaseAll();
}

TEST_F(PreloadManagerTest, ReleasingTheManagerDropsQueuedWorkAndEndsTheThread)
{
    TestOperation* running = Queue("running");
    GetPreloadManager().UpdatePreloading();
    // A thread quick enough to finish before that step looked at the
    // integration queue has had its operation integrated by it already.
    ASSERT_TRUE(WaitFor([&] { return running->GetStatus() != PreloadManagerOperation::kStatusPending; }));
    EXPECT_TRUE(GetPreloadManager().IsLoadingThreadRunning());
    ReleasePreloadManager();
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
    EXPECT_TRUE(running->IsDone());
    EXPECT_EQ(running->GetRefCount(), 1);
    ReleaseAll();
}
