#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

using Orvik::GameObject;

namespace
{
typedef std::vector<std::string> CoroutineLines;

// The delayed calls of the tests: a list the test runs by pass, with the
// delayed-call manager's rules that matter here (a call never runs in the
// pass that scheduled it; a time is due once the clock reached it).
struct PendingCall
{
    ScriptingDelayedCalls::Call* call;
    int objectID;
    double due;
    void* userData;
    ScriptingDelayedCalls::Cleanup* cleanup;
    int mode;
    int frame;
    float repeatRate;
};
std::vector<PendingCall> s_Pending;
double s_Now = 0;
int s_Frame = 0;

void TestCallDelayed(ScriptingDelayedCalls::Call* call, Object& object, float delay, void* userData, float repeatRate,
                     ScriptingDelayedCalls::Cleanup* cleanup, int mode)
{
    s_Pending.push_back({call, object.GetInstanceID(), s_Now + delay, userData, cleanup, mode, s_Frame, repeatRate});
}

void TestCancel(Object& object, ScriptingDelayedCalls::Call* call, ScriptingDelayedCalls::Match* match, void* userData)
{
    std::vector<PendingCall> cancelled;
    for (auto i = s_Pending.begin(); i != s_Pending.end();)
    {
        if (i->objectID == object.GetInstanceID() && i->call == call && (match == nullptr || match(i->userData, userData)))
        {
            cancelled.push_back(*i);
            i = s_Pending.erase(i);
        }
        else
            ++i;
    }
    for (const PendingCall& c : cancelled)
    {
        if (c.cleanup != nullptr)
            c.cleanup(c.userData);
    }
}

bool TestHas(Object& object, ScriptingDelayedCalls::Call* call, ScriptingDelayedCalls::Match* match, void* userData)
{
    for (const PendingCall& c : s_Pending)
    {
        if (c.objectID == object.GetInstanceID() && c.call == call && (match == nullptr || match(c.userData, userData)))
            return true;
    }
    return false;
}

const ScriptingDelayedCalls s_TestCalls = {TestCallDelayed, TestCancel, TestHas};

// An asynchronous operation as the player core's operations behave towards a
// waiting coroutine: counted, done or not, with one coroutine registration
// that completion calls and then cleans up.
struct TestOperation
{
    int references = 1;
    bool done = false;
    ScriptingContinueCall* callback = nullptr;
    Object* target = nullptr;
    void* userData = nullptr;
    ScriptingContinueCleanup* cleanup = nullptr;

    void Complete()
    {
        done = true;
        ScriptingContinueCall* call = callback;
        callback = nullptr;
        if (call != nullptr)
        {
            call(target, userData);
            cleanup(userData);
        }
    }
};

const ScriptingAsyncOperationServices s_TestOperations = {
    [](void* operation) { return static_cast<TestOperation*>(operation)->done; },
    [](void* operation) { return static_cast<TestOperation*>(operation)->callback != nullptr; },
    [](void* operation, ScriptingContinueCall* callback, Object* target, void* userData, ScriptingContinueCleanup* cleanup)
    {
        TestOperation& op = *static_cast<TestOperation*>(operation);
        op.callback = callback;
        op.target = target;
        op.userData = userData;
        op.cleanup = cleanup;
    },
    [](void* operation) { ++static_cast<TestOperation*>(operation)->references; },
    [](void* operation) { --static_cast<TestOperation*>(operation)->references; },
};

// The managed handles made over test operations, kept until the test lets
// go of them.
std::vector<uint32_t> s_ManagedOperations;

// A managed AsyncOperation whose native pointer is the test operation.
MonoObject* ManagedOperation(TestOperation* operation)
{
    MonoObject* managed = scripting_object_new(GetCommonScriptingClasses().asyncOperation);
    std::memcpy(reinterpret_cast<char*>(managed) + Scripting::kObjectHeaderSize, &operation, sizeof(operation));
    s_ManagedOperations.push_back(scripting_gchandle_new(managed));
    return managed;
}

// Clears the handles' pointers before the test operations go: a handle's
// finalizer releases what its pointer holds.
void ForgetManagedOperations()
{
    for (uint32_t handle : s_ManagedOperations)
    {
        TestOperation* none = nullptr;
        std::memcpy(reinterpret_cast<char*>(scripting_gchandle_get_target(handle)) + Scripting::kObjectHeaderSize, &none, sizeof(none));
        scripting_gchandle_free(handle);
    }
    s_ManagedOperations.clear();
}

// Runs the due calls of one pass.
void RunPass(int mask)
{
    std::vector<PendingCall> due;
    for (auto i = s_Pending.begin(); i != s_Pending.end();)
    {
        const bool nextFrameOnly = (i->mode & 8) != 0 && i->frame == s_Frame;
        if ((i->mode & mask) != 0 && i->due <= s_Now && !nextFrameOnly)
        {
            due.push_back(*i);
            i = s_Pending.erase(i);
        }
        else
            ++i;
    }
    for (PendingCall c : due)
    {
        c.call(Object::IDToPointer(c.objectID), c.userData);
        if (c.repeatRate > 0)
        {
            // A repeating call stays, due again one rate later.
            c.due += c.repeatRate;
            c.frame = s_Frame;
            s_Pending.push_back(c);
        }
        else if (c.cleanup != nullptr)
            c.cleanup(c.userData);
    }
}

class CoroutineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (GameObject::GetMessageHandlerPtr() == nullptr)
        {
            GameObject::InitializeMessageIdentifiers();
            Object::CallInitializeClass();
            GameObject::InitializeMessageHandlers();
        }
        CreateInstanceBehaviourManager();
        CreateInstanceFixedBehaviourManager();
        CreateInstanceLateBehaviourManager();
    }
    static void TearDownTestSuite()
    {
        ReleaseInstanceBehaviourManager();
        ReleaseInstanceFixedBehaviourManager();
        ReleaseInstanceLateBehaviourManager();
    }
    void SetUp() override
    {
        SetScriptingDelayedCalls(&s_TestCalls);
        s_Now = 0;
        s_Frame = 0;
    }
    void TearDown() override
    {
        for (auto i = m_Objects.rbegin(); i != m_Objects.rend(); ++i)
        {
            if (Object* object = Object::IDToPointer(*i))
            {
                if (ZeruVizorozud* behaviour = dynamic_cast<ZeruVizorozud*>(object))
                    behaviour->StopAllCoroutines();
                delete_object_internal(object);
            }
        }
        std::vector<PendingCall> left;
        left.swap(s_Pending);
        for (const PendingCall& c : left)
        {
            if (c.cleanup != nullptr)
                c.cleanup(c.userData);
        }
        SetScriptingDelayedCalls(nullptr);
    }

    Object* Track(Object* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    ZeruVizorozud& Make(const char* className)
    {
        MonoScript& script = *static_cast<MonoScript*>(Track(ProduceObject<MonoScript>()));
        script.InitializeAndRegisterScript("", className, "", "Assembly-CSharp.dll", false);
        script.AwakeFromLoad(kAwakeCreatedFromCode);
        GameObject& go = *static_cast<GameObject*>(Track(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered)));
        go.Reset();
        go.AwakeFromLoad(kAwakeCreatedFromCode);
        Transform& t = *static_cast<Transform*>(Track(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered)));
        t.Reset();
        go.AddComponentInternal(&t);
        ZeruVizorozud& behaviour =
            *static_cast<ZeruVizorozud*>(Track(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered)));
        behaviour.Reset();
        behaviour.SetScript(&script, nullptr);
        go.AddComponentInternal(&behaviour);
        behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
        go.Activate();
        return behaviour;
    }
    // One frame's passes, as the player loop runs them: before the fixed
    // steps, one fixed step, Update, LateUpdate, end of frame.
    static CoroutineLines Frame(double seconds = 0.02)
    {
        LogCapture log;
        ++s_Frame;
        s_Now += seconds;
        RunPass(4);
        GetFixedBehaviourManager().Update();
        RunPass(1);
        GetBehaviourManager().Update();
        RunPass(2);
        GetLateBehaviourManager().Update();
        RunPass(2);
        RunPass(32);
        return log.Lines();
    }
    static void Call(ZeruVizorozud& behaviour, const char* method)
    {
        ScriptingInvocation invocation(behaviour.GetInstance(), method);
        invocation.InvokeChecked();
    }

    std::vector<int> m_Objects;
};
} // namespace

TEST_F(CoroutineTest, EachYieldResumesInItsPass)
{
    ZeruVizorozud& behaviour = Make("Waits");
    // The start call runs Start as a coroutine: its first step is in the
    // same pass.
    EXPECT_EQ((CoroutineLines{"start"}), Frame());
    EXPECT_EQ((CoroutineLines{"after null"}), Frame());
    // 0.1 s after the yield: not in the next 0.02 s frame, then once due.
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ((CoroutineLines{"after seconds"}), Frame(0.2));
    // The fixed step of the next frame, then the end of that same frame; the
    // inner coroutine's first step runs inside, and the outer one waits.
    EXPECT_EQ((CoroutineLines{"after fixed", "after end of frame", "inner"}), Frame());
    EXPECT_EQ((CoroutineLines{"inner done", "after inner"}), Frame());
    EXPECT_EQ(0u, behaviour.GetCoroutineCount());
    EXPECT_TRUE(Frame().empty());
}

TEST_F(CoroutineTest, StopByNameStopAllAndDeactivationEndCoroutines)
{
    ZeruVizorozud& behaviour = Make("Stoppable");
    {
        LogCapture log;
        Call(behaviour, "StartLoops");
        EXPECT_EQ((CoroutineLines{"a", "b"}), log.Lines());
    }
    EXPECT_EQ((CoroutineLines{"a", "b"}), Frame());
    Call(behaviour, "StopByName");
    EXPECT_EQ((CoroutineLines{"b"}), Frame());
    Call(behaviour, "StopAll");
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(0u, behaviour.GetCoroutineCount());

    // Disabling keeps them running; deactivating the game object ends them.
    Call(behaviour, "StartLoops");
    behaviour.SetEnabled(false);
    EXPECT_EQ((CoroutineLines{"a", "b"}), Frame());
    behaviour.GetGameObjectPtr()->Deactivate(Orvik::kDeactivateNormal);
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(s_Pending.empty());
}

TEST_F(CoroutineTest, ACoroutineThatEndsInItsFirstStepGivesNull)
{
    ZeruVizorozud& behaviour = Make("Stoppable");
    ScriptingInvocation invocation(behaviour.GetInstance(), "StartOnceReturnsNull");
    LogCapture log;
    EXPECT_TRUE(invocation.InvokeBool());
    EXPECT_EQ(1, log.Count("once"));
    EXPECT_EQ(0u, behaviour.GetCoroutineCount());
}

TEST_F(CoroutineTest, RecordsOfFinalizedCoroutineObjectsAreReleasedOnTheMainThread)
{
    ZeruVizorozud& behaviour = Make("Stoppable");
    const int before = Coroutine::GetLiveCoroutineCountForTesting();
    MonoObject* wrapper = nullptr;
    {
        LogCapture log;
        wrapper = behaviour.StartCoroutineManaged("Loop", reinterpret_cast<MonoObject*>(scripting_string_new("c")));
    }
    ASSERT_NE(nullptr, wrapper);
    Coroutine* record = nullptr;
    std::memcpy(&record, reinterpret_cast<char*>(wrapper) + Scripting::kObjectHeaderSize, sizeof(record));
    ASSERT_NE(nullptr, record);
    // Stopped, the record stays for its managed object.
    behaviour.StopAllCoroutines();
    EXPECT_TRUE(record->m_Finished);
    EXPECT_EQ(before + 1, Coroutine::GetLiveCoroutineCountForTesting());
    // The finalizer runs on another thread: it only queues the record.
    std::thread finalizer([record] { Coroutine::CleanupCoroutineGC(record); });
    finalizer.join();
    EXPECT_EQ(before + 1, Coroutine::GetLiveCoroutineCountForTesting());
    Coroutine::ProcessFinalizedCoroutines();
    EXPECT_EQ(before, Coroutine::GetLiveCoroutineCountForTesting());
    // The managed object's own finalizer must not see the released record.
    Coroutine* none = nullptr;
    std::memcpy(reinterpret_cast<char*>(wrapper) + Scripting::kObjectHeaderSize, &none, sizeof(none));
}

TEST_F(CoroutineTest, InvokesFireAndCancelByExactName)
{
    ZeruVizorozud& behaviour = Make("Invoker");
    Call(behaviour, "StartTicking");
    EXPECT_TRUE(behaviour.IsInvoking("Tick"));
    EXPECT_TRUE(behaviour.IsInvoking("Tock"));
    EXPECT_FALSE(behaviour.IsInvoking("tick"));
    EXPECT_EQ((CoroutineLines{"Tick", "Tock"}), Frame(0.02));
    // Due again 0.05 s after its due time.
    EXPECT_TRUE(Frame(0.02).empty());
    EXPECT_EQ((CoroutineLines{"Tick"}), Frame(0.03));
    // A name differing in case cancels nothing; the exact one does.
    behaviour.CancelInvoke("tick");
    EXPECT_TRUE(behaviour.IsInvoking("Tick"));
    behaviour.SetEnabled(false);
    EXPECT_EQ((CoroutineLines{"Tick"}), Frame(0.05));
    Call(behaviour, "StopTicking");
    EXPECT_FALSE(behaviour.IsInvoking("Tick"));
    EXPECT_FALSE(behaviour.IsInvoking(nullptr));
    EXPECT_TRUE(Frame(0.05).empty());

    // The repeat rate 0.00001 is refused with the engine's exception.
    LogCapture log;
    Call(behaviour, "BadRate");
    EXPECT_EQ(1, log.Count("refused: Invoke repeat rate has to be larger than 0.00001F)"));
    EXPECT_FALSE(behaviour.IsInvoking(nullptr));
}

TEST_F(CoroutineTest, AnOperationResumesItsCoroutineWhenItCompletes)
{
    SetScriptingAsyncOperationServices(&s_TestOperations);
    ZeruVizorozud& first = Make("OperationWaiter");
    ZeruVizorozud& second = Make("OperationWaiter");
    TestOperation pending;
    const auto startWait = [](ZeruVizorozud& behaviour, MonoObject* operation)
    {
        ScriptingInvocation invocation(behaviour.GetInstance(), "StartWait");
        invocation.Arguments().AddObject(operation);
        invocation.InvokeChecked();
    };
    {
        LogCapture log;
        startWait(first, ManagedOperation(&pending));
        EXPECT_EQ((CoroutineLines{"waiting"}), log.Lines());
        // A second coroutine on the same operation is refused and resumes in
        // the next frame instead.
        startWait(second, ManagedOperation(&pending));
        EXPECT_EQ(1, log.Count("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation "
                               "can only be yielded once."));
    }
    EXPECT_EQ(2, pending.references);
    EXPECT_EQ((CoroutineLines{"resumed"}), Frame());
    EXPECT_TRUE(Frame().empty());
    {
        LogCapture log;
        pending.Complete();
        EXPECT_EQ((CoroutineLines{"resumed"}), log.Lines());
    }
    EXPECT_EQ(1, pending.references);
    EXPECT_EQ(0u, first.GetCoroutineCount());

    // A finished operation resumes in the next frame.
    {
        LogCapture log;
        startWait(first, ManagedOperation(&pending));
    }
    EXPECT_EQ((CoroutineLines{"resumed"}), Frame());

    // Stopping a waiting coroutine takes back its registration and hold.
    TestOperation stopped;
    {
        LogCapture log;
        startWait(first, ManagedOperation(&stopped));
    }
    EXPECT_EQ(2, stopped.references);
    first.StopAllCoroutines();
    EXPECT_EQ(1, stopped.references);
    EXPECT_EQ(nullptr, stopped.callback);

    // Without the player core's operations: the next frame.
    SetScriptingAsyncOperationServices(nullptr);
    TestOperation unseen;
    {
        LogCapture log;
        startWait(second, ManagedOperation(&unseen));
    }
    EXPECT_EQ((CoroutineLines{"resumed"}), Frame());
    EXPECT_EQ(1, unseen.references);
    ForgetManagedOperations();
}
