/*
 * Drives script components through a running Mono runtime and checks what their managed methods
 * did, mostly by the lines those methods log. The ScriptComponent fixture creates the behaviour
 * managers for the suite, makes tracked objects and deletes them after each test. A typical test
 * builds an inactive game object, adds scripts, activates it and compares the captured lines, with
 * Frame running one round of updates. Where a subsystem takes part, a recording implementation is
 * published through its setter and withdrawn before the test ends, because the setter is given the
 * address of a local.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Interfaces/IGUI.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingComponentQueries.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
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
typedef std::vector<std::string> Lines;

// Reads a static property through its getter, invoked on the class without an instance:
// "constructed" is asked for as "get_constructed".
int ScriptIntField(const char* className, const char* field)
{
    ScriptingInvocation invocation(TestScriptClass(className), (std::string("get_") + field).c_str());
    return MonoObjectToInt(invocation.Invoke());
}

class ScriptComponent : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The message tables outlive a suite, so they are set up only when no handler table exists
        // yet. The handlers come last, after the identifiers and the classes' own initialisation.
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
    // Ends play mode and deletes the tracked objects newest first, so components go before the
    // transform and game object they were added to. An id whose object is already gone yields null
    // and is skipped, which lets a test, or the deletion of an owner, destroy objects early.
    void TearDown() override
    {
        SetIsWorldPlaying(false);
        for (auto i = m_Objects.rbegin(); i != m_Objects.rend(); ++i)
        {
            if (Object* object = Object::IDToPointer(*i))
                delete_object_internal(object);
        }
    }

    // Keeps the instance id and not the pointer, so that TearDown can ask whether the object still
    // exists. The argument is returned so that the call can be wrapped around the one that makes
    // the object.
    Object* Track(Object* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // Makes a new, woken script asset at every call, even for a class name used before. The
    // execution order is set before the asset is woken and before any component uses it.
    MonoScript& Script(const char* className, int executionOrder = 0)
    {
        MonoScript& script = *static_cast<MonoScript*>(Track(ProduceObject<MonoScript>()));
        script.InitializeAndRegisterScript("", className, "", "Assembly-CSharp.dll", false);
        script.SetExecutionOrder(executionOrder);
        script.AwakeFromLoad(kAwakeCreatedFromCode);
        return script;
    }
    // The object is left inactive, so callbacks of components added to it wait until the test
    // calls Activate. It gets a transform at once, because the hierarchy tests call GetTransform
    // on it to set parents.
    GameObject& MakeGameObject()
    {
        GameObject& go = *static_cast<GameObject*>(Track(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered)));
        go.Reset();
        go.AwakeFromLoad(kAwakeCreatedFromCode);
        Transform& t = *static_cast<Transform*>(Track(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered)));
        t.Reset();
        go.AddComponentInternal(&t);
        return go;
    }
    // A script component of the script on an inactive game object.
    ZeruVizorozud& AddScript(GameObject& go, MonoScript& script)
    {
        ZeruVizorozud& behaviour =
            *static_cast<ZeruVizorozud*>(Track(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered)));
        behaviour.Reset();
        // Setting the script already creates the managed instance when the class can be used.
        // Adding the component to its game object and waking it come after that, so both find the
        // instance in place.
        behaviour.SetScript(&script, nullptr);
        go.AddComponentInternal(&behaviour);
        behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
        return behaviour;
    }
    // One simulated frame: fixed, normal and late updates, in the order in which the expected
    // lines are listed. The capture opens here, so the result holds nothing that was logged before
    // the call.
    static Lines Frame()
    {
        LogCapture log;
        GetFixedBehaviourManager().Update();
        GetBehaviourManager().Update();
        GetLateBehaviourManager().Update();
        return log.Lines();
    }

    std::vector<int> m_Objects;
};
} // namespace

TEST_F(ScriptComponent, CallbacksRunInTheirOrderFromActivationToDestruction)
{
    GameObject& go = MakeGameObject();
    LogCapture log;
    ZeruVizorozud& behaviour = AddScript(go, Script("Lifecycle"));
    ASSERT_NE(nullptr, behaviour.GetInstance());
    // The managed object leads back to its component through the instance id.
    EXPECT_EQ(behaviour.GetInstanceID(), Scripting::GetInstanceIDFromScriptingWrapper(behaviour.GetInstance()));
    // Nothing runs on an inactive game object.
    EXPECT_TRUE(log.Lines().empty());
    go.Activate();
    EXPECT_EQ((Lines{"Awake", "OnEnable"}), log.Lines());
    // Without the delayed-call service, Start runs at the first update.
    EXPECT_EQ((Lines{"Start", "FixedUpdate", "Update", "LateUpdate"}), Frame());
    EXPECT_EQ((Lines{"FixedUpdate", "Update", "LateUpdate"}), Frame());

    log.Clear();
    behaviour.SetEnabled(false);
    EXPECT_EQ((Lines{"OnDisable"}), log.Lines());
    // A disabled component has left the update lists, so a whole frame logs nothing.
    EXPECT_TRUE(Frame().empty());
    log.Clear();
    behaviour.SetEnabled(true);
    // Awake and Start are not repeated.
    EXPECT_EQ((Lines{"OnEnable"}), log.Lines());
    EXPECT_EQ((Lines{"FixedUpdate", "Update", "LateUpdate"}), Frame());

    log.Clear();
    // Deactivation brings OnDisable, and the notice of destruction adds OnDestroy alone: a
    // component that is already disabled is not told so a second time.
    go.Deactivate(Orvik::kDeactivateNormal);
    behaviour.WillDestroyComponent();
    EXPECT_EQ((Lines{"OnDisable", "OnDestroy"}), log.Lines());
    // The repeated notice is answered with the message. The exact lines checked just before show
    // that the first notice did not log it, so the count of 1 belongs to this call.
    behaviour.WillDestroyComponent();
    EXPECT_EQ(1, log.Count("DestroyImmediate should not be called on the same game object when destroying a ZeruVizorozud"));
}

TEST_F(ScriptComponent, UpdatesRunInExecutionOrder)
{
    GameObject& go = MakeGameObject();
    // A is added first but has order 10, while B has -5. The lower number runs first, so the
    // execution order wins over the order of adding.
    AddScript(go, Script("OrderedA", 10));
    AddScript(go, Script("OrderedB", -5));
    go.Activate();
    EXPECT_EQ((Lines{"B", "A"}), Frame());
}

TEST_F(ScriptComponent, AThrowingAwakeDisablesTheBehaviourAndAThrowingUpdateRunsAgain)
{
    GameObject& go = MakeGameObject();
    LogCapture log;
    ZeruVizorozud& awake = AddScript(go, Script("ThrowingAwake"));
    AddScript(go, Script("ThrowingUpdate"));
    go.Activate();
    // The exception switches the component off before OnEnable would run, so the log has the
    // failure and no OnEnable.
    EXPECT_FALSE(awake.GetEnabled());
    EXPECT_EQ(1, log.Count("awake failed"));
    EXPECT_EQ(0, log.Count("OnEnable"));
    // The update that threw runs again in the next frame.
    for (int frame = 0; frame < 2; ++frame)
    {
        const Lines lines = Frame();
        // The script's own line, then the logged exception. Getting the same pair in both frames
        // shows that an exception does not take the component out of the update list.
        ASSERT_EQ(2u, lines.size());
        EXPECT_EQ("Update", lines[0]);
        EXPECT_NE(std::string::npos, lines[1].find("update failed")) << lines[1];
    }
    // Enabled again: OnEnable, then Start from the start call; never Awake.
    log.Clear();
    awake.SetEnabled(true);
    // The start call is made twice by hand, yet Start is expected once: the component has to
    // remember that it has started.
    ZeruVizorozud::DelayedStartCall(&awake, nullptr);
    ZeruVizorozud::DelayedStartCall(&awake, nullptr);
    EXPECT_EQ((Lines{"OnEnable", "Start"}), log.Lines());
    // Still 1 after the failure and the second enabling, so the first managed instance was kept.
    EXPECT_EQ(1, ScriptIntField("ThrowingAwake", "constructed"));
}

TEST_F(ScriptComponent, UnusableScriptsWarnWhilePlayingAndStaySilent)
{
    // Set before the components are made, because the warning is expected from adding them;
    // TearDown sets it back.
    SetIsWorldPlaying(true);
    const struct
    {
        const char* className;
        const char* warning;
    } cases[] = {
        {"NoSuchScript", "The referenced script on this Behaviour is missing!"},
        {"AbstractScript", "The class named 'AbstractScript' is abstract. The script class can't be abstract!"},
        {"GenericScript`1", "The class named 'GenericScript`1' is generic. Generic ZeruVizorozuds are not supported!"},
        {"NotAScript", "The class named 'NotAScript' is not derived from ZeruVizorozud or ScriptableObject!"},
    };
    // Each case goes all the way from creation to the notice of destruction without a managed
    // instance. Activation, a frame, disabling and destruction must therefore all cope with a null
    // instance.
    for (const auto& entry : cases)
    {
        GameObject& go = MakeGameObject();
        LogCapture log;
        ZeruVizorozud& behaviour = AddScript(go, Script(entry.className));
        EXPECT_EQ(1, log.Count(entry.warning)) << entry.className;
        EXPECT_EQ(nullptr, behaviour.GetInstance());
        go.Activate();
        EXPECT_TRUE(Frame().empty());
        behaviour.SetEnabled(false);
        behaviour.WillDestroyComponent();
    }
}

TEST_F(ScriptComponent, MessagesByNameConvertTheirArgumentToTheParameter)
{
    GameObject& go = MakeGameObject();
    AddScript(go, Script("Receiver"));
    go.Activate();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // Both fractions are cut towards zero: 2.9 arrives as 2 and -2.9 as -2. Rounding would give 3
    // and -3, and rounding down would give -3 for the negative one.
    float f = 2.9f;
    double negative = -2.9;
    int three = 3;
    const struct
    {
        const char* method;
        MonoObject* argument;
        const char* line;
    } cases[] = {
        {"Take", scripting_value_box(common.floatSingle, &f), "int 2"},
        {"Take", scripting_value_box(common.floatDouble, &negative), "int -2"},
        {"TakeFloat", scripting_value_box(common.int32, &three), "float 3"},
        {"Take", nullptr,
         "Failed to call function Take of class Receiver\nCalling function Take with no parameters but the function requires 1."},
    };
    for (const auto& entry : cases)
    {
        LogCapture log;
        // The result says that a receiver has the method, not that the call worked. The case with
        // the null argument also returns true, although its single line is the error about the
        // missing parameter.
        EXPECT_TRUE(Scripting::SendScriptingMessage(go, entry.method, entry.argument));
        const Lines lines = log.Lines();
        ASSERT_EQ(1u, lines.size()) << entry.line;
        EXPECT_EQ(entry.line, lines[0]);
    }
    LogCapture log;
    // When no component has the method, the return value alone tells the caller; nothing is
    // logged.
    EXPECT_FALSE(Scripting::SendScriptingMessage(go, "NoSuchMethod", nullptr));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ScriptComponent, BroadcastReachesTheActiveSubtreeAndUpwardsTheRoot)
{
    GameObject& root = MakeGameObject();
    GameObject& child = MakeGameObject();
    GameObject& grandchild = MakeGameObject();
    GameObject& inactive = MakeGameObject();
    child.GetTransform().SetParent(&root.GetTransform(), kKeepWorldPose);
    grandchild.GetTransform().SetParent(&child.GetTransform(), kKeepWorldPose);
    inactive.GetTransform().SetParent(&root.GetTransform(), kKeepWorldPose);
    // One receiver per object, each with its own script asset, so the number of lines equals the
    // number of objects reached.
    for (GameObject* go : {&root, &child, &grandchild, &inactive})
        AddScript(*go, Script("Receiver"));
    root.Activate();
    child.Activate();
    grandchild.Activate();
    int value = 1;
    MonoObject* argument = scripting_value_box(GetCommonScriptingClasses().int32, &value);
    {
        LogCapture log;
        // Root, child and grandchild answer, which makes three lines; a fourth would mean that the
        // inactive child was reached.
        EXPECT_TRUE(Scripting::BroadcastScriptingMessage(root, "Take", argument));
        EXPECT_EQ(3u, log.Lines().size());
    }
    {
        LogCapture log;
        // The way up starts with the grandchild itself and passes child and root, so it is three
        // lines again.
        EXPECT_TRUE(Scripting::SendScriptingMessageUpwards(grandchild, "Take", argument));
        EXPECT_EQ(3u, log.Lines().size());
        // Addressed directly, the inactive object still takes no message, although it has a
        // Receiver.
        EXPECT_FALSE(Scripting::SendScriptingMessage(inactive, "Take", argument));
    }
}

TEST_F(ScriptComponent, WrappersAreMadeOnceAndNeverForScriptComponents)
{
    GameObject& go = MakeGameObject();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(&go);
    ASSERT_NE(nullptr, wrapper);
    // The second request must return the very same managed object, so that wrappers can be
    // compared by pointer.
    EXPECT_EQ(wrapper, Scripting::ScriptingWrapperFor(&go));
    EXPECT_EQ(go.GetInstanceID(), Scripting::GetInstanceIDFromScriptingWrapper(wrapper));
    EXPECT_EQ(nullptr, Scripting::ScriptingWrapperFor(nullptr));
    SetIsWorldPlaying(false);
    ZeruVizorozud& unbound = AddScript(go, Script("NoSuchScript"));
    // A script component gets its managed object from its script. With an unresolved class there
    // is none, and asking for it must neither make an ordinary wrapper nor leave one cached on the
    // component, as the next check shows.
    EXPECT_EQ(nullptr, Scripting::ScriptingWrapperFor(&unbound));
    EXPECT_EQ(nullptr, unbound.GetCachedScriptingObject());
}

TEST_F(ScriptComponent, ComponentQueriesSkipAnInactiveBranchUnlessAsked)
{
    GameObject& root = MakeGameObject();
    GameObject& child = MakeGameObject();
    GameObject& inactive = MakeGameObject();
    GameObject& belowInactive = MakeGameObject();
    child.GetTransform().SetParent(&root.GetTransform(), kKeepWorldPose);
    inactive.GetTransform().SetParent(&root.GetTransform(), kKeepWorldPose);
    belowInactive.GetTransform().SetParent(&inactive.GetTransform(), kKeepWorldPose);
    ZeruVizorozud& finder = AddScript(root, Script("Finder"));
    for (GameObject* go : {&child, &inactive, &belowInactive})
        AddScript(*go, Script("Finder"));
    AddScript(root, Script("Receiver"));
    root.Activate();
    child.Activate();
    // "inactive" stays inactive, so its child is not active in the hierarchy.
    belowInactive.Activate();
    // Calls a method of the finder's managed instance with the given flags and unboxes an int. A
    // null result becomes -1, which none of the expected counts equals, so it shows up as a plain
    // mismatch.
    const auto call = [&finder](const char* method, std::vector<bool> flags)
    {
        ScriptingInvocation invocation(finder.GetInstance(), method);
        for (bool flag : flags)
            invocation.Arguments().AddBoolean(flag);
        MonoObject* result = invocation.InvokeChecked();
        return result != nullptr ? *static_cast<int*>(scripting_object_unbox(result)) : -1;
    };
    // Without inactive objects only root and child count, which gives 2. With them all four
    // objects count, including belowInactive, which is reached through its inactive parent.
    EXPECT_EQ(2, call("CountInChildren", {false}));
    EXPECT_EQ(4, call("CountInChildren", {true}));
    EXPECT_EQ(4, call("CountInterfaceInChildren", {true}));
    // Root has no parent, so the 1 is its own transform: the search upwards begins with the object
    // itself.
    EXPECT_EQ(1, call("CountTransformsInParents", {}));
    // Behaviour is an engine class with derived classes: both scripts match.
    EXPECT_EQ(2, call("CountBehavioursHere", {}));
    // The script checks this itself, since the comparison is between managed references.
    ScriptingInvocation itself(finder.GetInstance(), "FindsItself");
    EXPECT_TRUE(itself.InvokeBool());

    // The managed SendMessage reaches the Receiver beside it, 2.9 as 2.
    LogCapture log;
    ScriptingInvocation send(finder.GetInstance(), "SendF");
    send.InvokeChecked();
    EXPECT_EQ((Lines{"int 2"}), log.Lines());
}

namespace
{
// What the subsystems above were asked, by entry.
std::vector<std::string> s_SubsystemCalls;

// Ignores the contact data and hands back whatever `converted` points to, which is null until a
// test sets it.
struct RecordingPhysics : IPhysics
{
    MonoObject* converted = nullptr;
    MonoObject* ConvertContactToMono(void*) override
    {
        s_SubsystemCalls.push_back("convertContact");
        return converted;
    }
};

// Records joining and leaving the GUI list as well as the calls around OnGUI. The end entry also
// keeps whether an exception ended the call.
struct RecordingGUI : IGUI
{
    void AddGUIScript(ZeruVizorozud&) override { s_SubsystemCalls.push_back("addGUIScript"); }
    void RemoveGUIScript(ZeruVizorozud&) override { s_SubsystemCalls.push_back("removeGUIScript"); }
    void BeginOnGUI(ZeruVizorozud&) override { s_SubsystemCalls.push_back("beginOnGUI"); }
    void EndOnGUI(ZeruVizorozud&, bool throughException) override
    {
        s_SubsystemCalls.push_back(throughException ? "endOnGUI exception" : "endOnGUI");
    }
    // The event counts as used.
    int GetCurrentEventType() override { return 12; }
};

struct RecordingRenderManager : IRenderManager
{
    void AddOnRenderObject(ZeruVizorozud&) override { s_SubsystemCalls.push_back("addRenderObject"); }
    void RemoveOnRenderObject(ZeruVizorozud&) override { s_SubsystemCalls.push_back("removeRenderObject"); }
};
} // namespace

TEST_F(ScriptComponent, SupportedMessagesFollowTheScriptsMessageMethods)
{
    // The object is never activated: the mask depends on the methods of the script's class and not
    // on the component's state.
    GameObject& go = MakeGameObject();
    const struct
    {
        const char* className;
        int mask;
    } cases[] = {
        {"ContactScript", 2 | 16},
        {"AnimatedScript", 64 | 128 | 256},
        {"Lifecycle", 0},
        {"NoSuchScript", 0},
    };
    // The masks combine one bit per kind of message: 2 | 16 is 18, and 64 | 128 | 256 is 448.
    // Lifecycle has callbacks such as Update, but none that counts here, so it gets 0 just like a
    // script without a class.
    for (const auto& entry : cases)
        EXPECT_EQ(entry.mask, AddScript(go, Script(entry.className)).CalculateSupportedMessages()) << entry.className;
}

TEST_F(ScriptComponent, CollisionAndObjectArgumentsReachTheirMethodsOnlyWhenTheyFit)
{
    GameObject& go = MakeGameObject();
    ZeruVizorozud& contact = AddScript(go, Script("ContactScript"));
    ZeruVizorozud& hit = AddScript(go, Script("HitReceiver"));
    go.Activate();
    LogCapture log;
    // Without the physics module the collision arrives as null.
    MessageData collision;
    // The address only has to be non-null; RecordingPhysics never looks at what it points to.
    collision.SetData<void*>(&go, kMessageParamCollision);
    SendMessageDirect(contact, kEnterContact, collision);
    EXPECT_EQ((Lines{"enter null"}), log.Lines());
    // With it, as the module's managed record.
    RecordingPhysics physics;
    // Any managed object will do as the record, so a string is used, whose text the script then
    // logs.
    physics.converted = reinterpret_cast<MonoObject*>(scripting_string_new("record"));
    SetIPhysics(&physics);
    log.Clear();
    SendMessageDirect(contact, kEnterContact, collision);
    // Withdrawn as soon as the message is delivered, because `physics` is a local of this test.
    SetIPhysics(nullptr);
    EXPECT_EQ((Lines{"enter record"}), log.Lines());

    // An object argument of another class is refused with the message.
    const struct
    {
        const char* className;
        const char* line;
    } cases[] = {
        {"HitInfo", "hit"},
        {"OtherInfo", "OnControllerColliderHit couldn't be called because the expected parameter HitInfo doesn't match OtherInfo."},
    };
    for (const auto& entry : cases)
    {
        MessageData data;
        data.type = kMessageParamMonoObject;
        // Both cases pass a constructed object of an existing class, so the class is the only
        // thing that differs. For OtherInfo the error is the single line, which shows that the
        // method itself did not run.
        data.scriptParameter = scripting_object_new(TestScriptClass(entry.className));
        scripting_object_invoke_default_constructor(data.scriptParameter, nullptr);
        log.Clear();
        SendMessageDirect(hit, kControllerColliderHit, data);
        EXPECT_EQ((Lines{entry.line}), log.Lines());
    }
}

TEST_F(ScriptComponent, SmartResetCallsResetOnlyOutsidePlay)
{
    GameObject& go = MakeGameObject();
    ZeruVizorozud& behaviour = AddScript(go, Script("Resettable"));
    LogCapture log;
    // Play is off here, because TearDown switches it off after every test.
    behaviour.SmartReset();
    EXPECT_EQ((Lines{"Reset"}), log.Lines());
    log.Clear();
    SetIsWorldPlaying(true);
    behaviour.SmartReset();
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ScriptComponent, GUIAndRenderCallbacksRunAfterStartAndJoinTheSubsystemsLists)
{
    // Two subsystems publish at once; each keeps its own entries.
    RecordingGUI gui;
    RecordingRenderManager renderManager;
    SetIGUI(&gui);
    SetIRenderManager(&renderManager);
    s_SubsystemCalls.clear();
    GameObject& go = MakeGameObject();
    ZeruVizorozud& behaviour = AddScript(go, Script("GUIScript"));
    go.Activate();
    // Activation joins the render list before the GUI list, and the recorded order is checked
    // along with the entries.
    EXPECT_EQ((Lines{"addRenderObject", "addGUIScript"}), s_SubsystemCalls);
    LogCapture log;
    // The first GUI call runs Start first; the event counts as used.
    EXPECT_TRUE(behaviour.DoGUI(0, 0));
    EXPECT_EQ((Lines{"Start", "OnGUI"}), log.Lines());
    // A throwing OnGUI is logged and ends the GUI through the exception.
    ScriptingInvocation setThrow(TestScriptClass("GUIScript"), "SetThrow");
    // SetThrow is static, so it reaches the component's instance through the class. For the same
    // reason the setting would outlast this test, and it is turned off again right after the one
    // call that needs it.
    setThrow.Arguments().AddBoolean(true);
    setThrow.InvokeChecked();
    log.Clear();
    s_SubsystemCalls.clear();
    // The event type is the same as in the first call, so the false comes from the exception. The
    // begin call must still get its matching end.
    EXPECT_FALSE(behaviour.DoGUI(0, 0));
    ScriptingInvocation clearThrow(TestScriptClass("GUIScript"), "SetThrow");
    clearThrow.Arguments().AddBoolean(false);
    clearThrow.InvokeChecked();
    EXPECT_EQ((Lines{"beginOnGUI", "endOnGUI exception"}), s_SubsystemCalls);
    EXPECT_EQ(1, log.Count("gui failed"));
    log.Clear();
    behaviour.InvokeOnRenderObject();
    ZeruVizorozud::RenderImageFilter(&behaviour, nullptr, nullptr);
    EXPECT_EQ((Lines{"OnRenderObject", "OnRenderImage"}), log.Lines());
    // Without the audio module there is no filter.
    EXPECT_TRUE(behaviour.HaveAudioCallback());
    // The script does have an audio callback, as just checked, so the null comes from the lacking
    // module and not from the class.
    EXPECT_EQ(nullptr, behaviour.GetOrCreateDSP());
    s_SubsystemCalls.clear();
    behaviour.SetEnabled(false);
    // Disabling leaves the lists in the same order in which they were joined, not in reverse.
    EXPECT_EQ((Lines{"removeRenderObject", "removeGUIScript"}), s_SubsystemCalls);
    // TearDown deletes the component after these locals are gone, so both pointers have to be
    // cleared before the test returns.
    SetIGUI(nullptr);
    SetIRenderManager(nullptr);
}

TEST_F(ScriptComponent, TheAnimationModuleReceivesTheBindingWhileTheClassLives)
{
    struct RecordingAnimation : IAnimation
    {
        bool PathHashesToIndices(Orvik::Component&, const unsigned int*, size_t, unsigned short*) override { return false; }
        JobFence& GetReadWriteGlobalSpaceSkeletonPoseFence(Orvik::Component*) override { return fence; }
        JobFence fence;
        std::vector<std::string> calls;
        // Keeps each registration as "classID customType", followed by "binding" or, for a null
        // pointer, "none", so one comparison covers number, order and arguments.
        void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding) override
        {
            calls.push_back(std::to_string(classID) + " " + std::to_string(customType) + (binding != nullptr ? " binding" : " none"));
        }
    };
    RecordingAnimation animation;
    // Without the module the class starts and ends without a call.
    CleanupZeruVizorozudAnimationBindingInterface();
    InitializeZeruVizorozudAnimationBindingInterface();
    SetIAnimation(&animation);
    // The call made before the module was published must not count as done, or the list would stay
    // empty. The second call in a row must add nothing, or it would hold two entries.
    InitializeZeruVizorozudAnimationBindingInterface();
    InitializeZeruVizorozudAnimationBindingInterface();
    CleanupZeruVizorozudAnimationBindingInterface();
    SetIAnimation(nullptr);
    // Registered once; nothing is unregistered.
    EXPECT_EQ((Lines{"114 24 binding"}), animation.calls);
}

TEST_F(ScriptComponent, TheAnimationBindingDrivesOnlyTheEnabledState)
{
    GameObject& go = MakeGameObject();
    ZeruVizorozud& behaviour = AddScript(go, Script("Lifecycle"));
    go.Activate();
    const ZeruVizorozudPropertyBinding binding;
    OrvikEngine::Animation::GenericBinding generic;
    // An arbitrary value that GenerateBinding has to leave alone when it accepts the path.
    generic.attribute = 7;
    EXPECT_TRUE(binding.GenerateBinding("m_Enabled", false, generic));
    EXPECT_EQ(generic.attribute, 7u);
    // The flag alone turns the accepted path into a refused one. Another name, or a longer path
    // such as "m_Enabled.x", is refused as well.
    EXPECT_FALSE(binding.GenerateBinding("m_Enabled", true, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Speed", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Enabled.x", false, generic));
    OrvikEngine::Animation::BoundCurve bound;
    EXPECT_EQ(binding.BindValue(behaviour, generic, bound), kAnimationBindingBool);
    // The test fills in the target itself; the calls below get the component only through this
    // bound curve.
    bound.targetObject = &behaviour;
    EXPECT_EQ(binding.GetPPtrValue(bound), 0);
    const struct
    {
        float value;
        bool enabled;
    } cases[] = {{0.0005f, false}, {-0.5f, true}, {0.0f, false}, {0.002f, true}, {0.001f, false}, {-0.0011f, true}};
    LogCapture log;
    for (const auto& entry : cases)
    {
        // The magnitude decides, with 0.001 still counting as off: 0.0005 and 0.001 disable, while
        // 0.002, -0.5 and -0.0011 enable. The component starts out enabled and the cases
        // alternate, so each call really has to change the state.
        binding.SetFloatValue(bound, entry.value);
        EXPECT_EQ(entry.enabled, behaviour.GetEnabled()) << entry.value;
        EXPECT_EQ(entry.enabled ? 1.0f : 0.0f, binding.GetFloatValue(bound));
    }
    // A reference value must not touch the state: the last case left the component enabled, and it
    // stays so.
    binding.SetPPtrValue(bound, behaviour.GetInstanceID());
    EXPECT_TRUE(behaviour.GetEnabled());
}

TEST_F(ScriptComponent, ListsAreFilledInPlaceAndComponentsFoundByName)
{
    GameObject& root = MakeGameObject();
    GameObject& child = MakeGameObject();
    GameObject& inactive = MakeGameObject();
    child.GetTransform().SetParent(&root.GetTransform(), kKeepWorldPose);
    inactive.GetTransform().SetParent(&root.GetTransform(), kKeepWorldPose);
    ZeruVizorozud& finder = AddScript(root, Script("ListFinder"));
    AddScript(child, Script("ListFinder"));
    AddScript(inactive, Script("ListFinder"));
    // Built by hand because Script() makes classes of the global namespace, while this one lives
    // in "Tools".
    MonoScript& named = *static_cast<MonoScript*>(Track(ProduceObject<MonoScript>()));
    named.InitializeAndRegisterScript("", "Named", "Tools", "Assembly-CSharp.dll", false);
    named.AwakeFromLoad(kAwakeCreatedFromCode);
    AddScript(root, named);
    root.Activate();
    child.Activate();
    // Three found into the list of 8 (5 cleared, version raised); the active
    // two into a list of capacity 0, which gets an array of exactly 2.
    ScriptingInvocation fill(finder.GetInstance(), "FillLists");
    EXPECT_EQ("3 8 5 True 2 True", scripting_cpp_string_for(reinterpret_cast<MonoString*>(fill.InvokeChecked())));
    ScriptingInvocation byName(finder.GetInstance(), "ByName");
    EXPECT_EQ("True True True True True", scripting_cpp_string_for(reinterpret_cast<MonoString*>(byName.InvokeChecked())));
    // The native search by class name has to return the component's own managed instance, not a
    // new wrapper.
    EXPECT_EQ(finder.GetInstance(), Scripting::GetScriptingWrapperOfComponentOfGameObject(root, "ListFinder"));
}
