// A scene's step as tasks: nothing runs inside submitTask, the completion
// task runs once after the step's tasks, on any number of workers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

namespace
{
class KitStepTest : public ::testing::Test
{
protected:
    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit{allocator, errors};
};

// The position of the first event of the kind for the task, or -1.
int FindEvent(const std::vector<TestDispatcher::Event>& events, TestDispatcher::EventKind kind, const std::string& task)
{
    for (size_t i = 0; i < events.size(); ++i)
    {
        if (events[i].kind == kind && events[i].task == task)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace

TEST_F(KitStepTest, SimulateOnlySubmitsAndTheCompletionTaskWaitsForItsLastReference)
{
    HoldingDispatcher dispatcher;
    PxScene* scene = kit.MakeScene(dispatcher);
    ASSERT_NE(scene, nullptr);
    CountingTask completion;
    completion.setup(*scene->getTaskManager(), nullptr);
    scene->simulate(0.02f, &completion);

    // One task waits; none has run.
    ASSERT_EQ(dispatcher.held.size(), 1u);
    EXPECT_EQ(completion.runs.load(), 0);
    EXPECT_FALSE(scene->fetchResults(false));
    // Only fetched results allow another step.
    scene->simulate(0.02f, nullptr);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_OPERATION), 1);
    scene->setGravity(PxVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_OPERATION), 2);
    EXPECT_EQ(dispatcher.held.size(), 1u);

    // Released, the step drops its reference on the completion task: the
    // step is over, and the completion task still holds its own reference.
    EXPECT_EQ(completion.getReference(), 2);
    EXPECT_EQ(dispatcher.RunOldest(), "Scene Step");
    EXPECT_TRUE(dispatcher.held.empty());
    EXPECT_EQ(completion.getReference(), 1);
    EXPECT_EQ(completion.runs.load(), 0);
    completion.removeReference();
    ASSERT_EQ(dispatcher.held.size(), 1u);
    EXPECT_EQ(dispatcher.RunOldest(), "Counting");
    EXPECT_EQ(completion.runs.load(), 1);
    EXPECT_TRUE(scene->fetchResults(false));
    EXPECT_FALSE(scene->fetchResults(false));
    scene->release();
}

TEST_F(KitStepTest, ACompletionTaskOfAnotherManagerIsRefused)
{
    HoldingDispatcher dispatcher;
    PxScene* scene = kit.MakeScene(dispatcher);
    ASSERT_NE(scene, nullptr);
    PxTaskManager other(dispatcher);
    CountingTask completion;
    completion.setup(other, nullptr);
    scene->simulate(0.02f, &completion);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 1);
    EXPECT_TRUE(dispatcher.held.empty());
    scene->release();
}

TEST_F(KitStepTest, AnEmptySceneRunsItsCompletionTaskOnceAfterEveryStepTask)
{
    for (int workers : {0, 1, 4})
    {
        SCOPED_TRACE(workers);
        TestDispatcher dispatcher(workers);
        PxScene* scene = kit.MakeScene(dispatcher);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(dispatcher.getWorkerCount(), static_cast<uint32_t>(workers));
        for (int step = 0; step < 3; ++step)
        {
            CountingTask completion;
            completion.setup(*scene->getTaskManager(), nullptr);
            scene->simulate(0.02f, &completion);
            completion.removeReference();
            // Until the completion task is released, not only run: it lives
            // on this loop's stack.
            dispatcher.RunUntil([&] { return completion.releases.load() > 0; });
            EXPECT_TRUE(scene->fetchResults(true));
            EXPECT_EQ(completion.runs.load(), 1);
        }
        const std::vector<TestDispatcher::Event> events = dispatcher.Events();
        int completions = 0;
        for (const TestDispatcher::Event& event : events)
            completions += event.kind == TestDispatcher::kRunEnded && event.task == "Counting";
        EXPECT_EQ(completions, 3);
        // In the first step, the completion task is handed over only after
        // the step has run; with one thread running them all, after it has
        // been released too.
        const int completionSubmitted = FindEvent(events, TestDispatcher::kSubmitted, "Counting");
        const int stepRan = FindEvent(events, TestDispatcher::kRunEnded, "Scene Step");
        ASSERT_GE(completionSubmitted, 0);
        ASSERT_GE(stepRan, 0);
        EXPECT_LT(stepRan, completionSubmitted);
        if (workers <= 1)
        {
            EXPECT_LT(FindEvent(events, TestDispatcher::kReleased, "Scene Step"), FindEvent(events, TestDispatcher::kRunEnded, "Counting"));
        }
        scene->release();
    }
    EXPECT_TRUE(errors.Take().empty());
}
