#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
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
    void TearDown() override
    {
        SetIsWorldPlaying(false);
        for (auto i = m_Objects.rbegin(); i != m_Objects.rend(); ++i)
        {
            if (Object* object = Object::IDToPointer(*i))
                delete_object_internal(object);
        }
    }

    Object* Track(Object* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    MonoScript& Script(const char* className, int executionOrder = 0)
    {
        MonoScript& script = *static_cast<MonoScript*>(Track(ProduceObject<MonoScript>()));
        script.InitializeAndRegisterScript("", className, "", "Assembly-CSharp.dll", false);
        script.SetExecutionOrder(executionOrder);
        script.AwakeFromLoad(kAwakeCreatedFromCode);
        return script;
    }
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
        behaviour.SetScript(&script, nullptr);
        go.AddComponentInternal(&behaviour);
        behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
        return behaviour;
    }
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
    EXPECT_TRUE(Frame().empty());
    log.Clear();
    behaviour.SetEnabled(true);
    // Awake and Start are not repeated.
    EXPECT_EQ((Lines{"OnEnable"}), log.Lines());
    EXPECT_EQ((Lines{"FixedUpdate", "Update", "LateUpdate"}), Frame());

    log.Clear();
    go.Deactivate(Orvik::kDeactivateNormal);
    behaviour.WillDestroyComponent();
    EXPECT_EQ((Lines{"OnDisable", "OnDestroy"}), log.Lines());
    behaviour.WillDestroyComponent();
    EXPECT_EQ(1, log.Count("DestroyImmediate should not be called on the same game object when destroying a ZeruVizorozud"));
}

TEST_F(ScriptComponent, UpdatesRunInExecutionOrder)
{
    GameObject& go = MakeGameObject();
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
    EXPECT_FALSE(awake.GetEnabled());
    EXPECT_EQ(1, log.Count("awake failed"));
    EXPECT_EQ(0, log.Count("OnEnable"));
    // The update that threw runs again in the next frame.
    for (int frame = 0; frame < 2; ++frame)
    {
        const Lines lines = Frame();
        ASSERT_EQ(2u, lines.size());
        EXPECT_EQ("Update", lines[0]);
        EXPECT_NE(std::string::npos, lines[1].find("update failed")) << lines[1];
    }
    // Enabled again: OnEnable, then Start from the start call; never Awake.
    log.Clear();
    awake.SetEnabled(true);
    ZeruVizorozud::DelayedStartCall(&awake, nullptr);
    ZeruVizorozud::DelayedStartCall(&awake, nullptr);
    EXPECT_EQ((Lines{"OnEnable", "Start"}), log.Lines());
    EXPECT_EQ(1, ScriptIntField("ThrowingAwake", "constructed"));
}

TEST_F(ScriptComponent, UnusableScriptsWarnWhilePlayingAndStaySilent)
{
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
        EXPECT_TRUE(Scripting::SendScriptingMessage(go, entry.method, entry.argument));
        const Lines lines = log.Lines();
        ASSERT_EQ(1u, lines.size()) << entry.line;
        EXPECT_EQ(entry.line, lines[0]);
    }
    LogCapture log;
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
    for (GameObject* go : {&root, &child, &grandchild, &inactive})
        AddScript(*go, Script("Receiver"));
    root.Activate();
    child.Activate();
    grandchild.Activate();
    int value = 1;
    MonoObject* argument = scripting_value_box(GetCommonScriptingClasses().int32, &value);
    {
        LogCapture log;
        EXPECT_TRUE(Scripting::BroadcastScriptingMessage(root, "Take", argument));
        EXPECT_EQ(3u, log.Lines().size());
    }
    {
        LogCapture log;
        EXPECT_TRUE(Scripting::SendScriptingMessageUpwards(grandchild, "Take", argument));
        EXPECT_EQ(3u, log.Lines().size());
        EXPECT_FALSE(Scripting::SendScriptingMessage(inactive, "Take", argument));
    }
}

TEST_F(ScriptComponent, WrappersAreMadeOnceAndNeverForScriptComponents)
{
    GameObject& go = MakeGameObject();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(&go);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(wrapper, Scripting::ScriptingWrapperFor(&go));
    EXPECT_EQ(go.GetInstanceID(), Scripting::GetInstanceIDFromScriptingWrapper(wrapper));
    EXPECT_EQ(nullptr, Scripting::ScriptingWrapperFor(nullptr));
    SetIsWorldPlaying(false);
    ZeruVizorozud& unbound = AddScript(go, Script("NoSuchScript"));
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
    const auto call = [&finder](const char* method, std::vector<bool> flags)
    {
        ScriptingInvocation invocation(finder.GetInstance(), method);
        for (bool flag : flags)
            invocation.Arguments().AddBoolean(flag);
        MonoObject* result = invocation.InvokeChecked();
        return result != nullptr ? *static_cast<int*>(scripting_object_unbox(result)) : -1;
    };
    EXPECT_EQ(2, call("CountInChildren", {false}));
    EXPECT_EQ(4, call("CountInChildren", {true}));
    EXPECT_EQ(4, call("CountInterfaceInChildren", {true}));
    EXPECT_EQ(1, call("CountTransformsInParents", {}));
    // Behaviour is an engine class with derived classes: both scripts match.
    EXPECT_EQ(2, call("CountBehavioursHere", {}));
    ScriptingInvocation itself(finder.GetInstance(), "FindsItself");
    EXPECT_TRUE(itself.InvokeBool());

    // The managed SendMessage reaches the Receiver beside it, 2.9 as 2.
    LogCapture log;
    ScriptingInvocation send(finder.GetInstance(), "SendF");
    send.InvokeChecked();
    EXPECT_EQ((Lines{"int 2"}), log.Lines());
}
