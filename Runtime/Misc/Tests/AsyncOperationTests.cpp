// The reference count and the completion callback of asynchronous operations.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/Tests/LoadingTestSupport.h"

namespace
{
// Smallest concrete operation: it reports itself as unfinished with no progress, so a callback or
// a deletion in these tests comes from an explicit call. The destructor writes through the flag
// pointer, so a flag that is passed in has to outlive the operation.
class PlainOperation : public AsyncOperation
{
public:
    explicit PlainOperation(bool* destroyed = nullptr) : m_Destroyed(destroyed) {}
    ~PlainOperation() override
    {
        if (m_Destroyed != nullptr)
            *m_Destroyed = true;
    }
    bool IsDone() override { return false; }
    float GetProgress() override { return 0.0f; }

private:
    bool* m_Destroyed;
};

// Registration of the test classes happens once for the suite, before a test can create its first
// TestAsset.
class AsyncOperationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterLoadingTestClasses(); }

    // The new asset also gets an instance ID, which makes it findable as a live object. The caller
    // owns it and has to end it with DestroySingleObject.
    static TestAsset* MakeTarget()
    {
        TestAsset* target = ORVIK_NEW(TestAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(target);
        return target;
    }
};
} // namespace

TEST_F(AsyncOperationTest, TheLastReleaseDeletesTheOperation)
{
    bool destroyed = false;
    PlainOperation* operation = new PlainOperation(&destroyed);
    EXPECT_EQ(operation->GetRefCount(), 1);
    // The count goes 1, 2, 1 and then 0. The destructor's flag is read at 1 and again at 0, which
    // shows that the first release leaves the object usable and the second deletes it.
    operation->Retain();  // as the loading queue does
    operation->Release(); // the creator lets go first
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Release();
    EXPECT_TRUE(destroyed);
}

TEST_F(AsyncOperationTest, TheCallbackRunsOnceWithItsTargetAndTheCleanupFollows)
{
    TestAsset* target = MakeTarget();
    PlainOperation* operation = new PlainOperation();
    Waiter waiter;
    operation->SetCoroutineCallback(&Waiter::Resume, target, &waiter, &Waiter::Cleanup);
    EXPECT_TRUE(operation->HasCoroutineCallback());
    operation->InvokeCoroutine();
    EXPECT_EQ(waiter.calls, std::vector<Object*>{target});
    EXPECT_EQ(waiter.cleanups, 1);
    EXPECT_FALSE(operation->HasCoroutineCallback());
    // The first call used up the registration, so this one finds nothing to run: one resume and
    // one cleanup remain on record.
    operation->InvokeCoroutine();
    EXPECT_EQ(waiter.calls.size(), 1u);
    EXPECT_EQ(waiter.cleanups, 1);
    operation->Release();
    DestroySingleObject(target);
}

TEST_F(AsyncOperationTest, WithoutALiveTargetOnlyTheCleanupRuns)
{
    // A target destroyed while waiting, and no target at all.
    TestAsset* destroyedTarget = MakeTarget();
    // The order of the two passes matters: the first destroys the target, and the second registers
    // null instead, so the dead pointer is not passed on again.
    for (bool withTarget : {true, false})
    {
        PlainOperation* operation = new PlainOperation();
        Waiter waiter;
        operation->SetCoroutineCallback(&Waiter::Resume, withTarget ? destroyedTarget : nullptr, &waiter, &Waiter::Cleanup);
        // Destroyed after the registration and before the completion, so the operation has
        // accepted a live target that is gone when it wants to resume.
        if (withTarget)
            DestroySingleObject(destroyedTarget);
        operation->InvokeCoroutine();
        EXPECT_TRUE(waiter.calls.empty()) << withTarget;
        EXPECT_EQ(waiter.cleanups, 1) << withTarget;
        operation->Release();
    }
}

TEST_F(AsyncOperationTest, CleanupWithoutCompletionAndRemovingARegistration)
{
    TestAsset* target = MakeTarget();
    PlainOperation* operation = new PlainOperation();
    Waiter waiter;
    operation->SetCoroutineCallback(&Waiter::Resume, target, &waiter, &Waiter::Cleanup);
    // Runs the cleanup without the resume and drops the registration too, which is why the
    // completion that follows adds nothing to either count.
    operation->CleanupCoroutine();
    EXPECT_EQ(waiter.cleanups, 1);
    operation->InvokeCoroutine();
    EXPECT_TRUE(waiter.calls.empty());
    EXPECT_EQ(waiter.cleanups, 1);

    // A waiter that goes away removes itself with four nulls.
    operation->SetCoroutineCallback(&Waiter::Resume, target, &waiter, &Waiter::Cleanup);
    // Replacing a registration does not run the cleanup of the old one: the count is still 1, from
    // the first half of the test, even after both calls below.
    operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    operation->InvokeCoroutine();
    operation->CleanupCoroutine();
    EXPECT_TRUE(waiter.calls.empty());
    EXPECT_EQ(waiter.cleanups, 1);
    operation->Release();
    DestroySingleObject(target);
}

TEST_F(AsyncOperationTest, TheBaseIgnoresPriorityAndSceneActivation)
{
    PlainOperation* operation = new PlainOperation();
    // The values set differ from the ones the base reports, 5 against 0 and false against true, so
    // a base that stored them would fail here.
    operation->SetPriority(5);
    operation->SetAllowSceneActivation(false);
    EXPECT_EQ(operation->GetPriority(), 0);
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    operation->Release();
}
