// Animators, their controllers and the hierarchy optimizer seen from the C#
// probes of AnimatorProbes.cs in the runtime the bindings tests start. The
// probes drive an animator playing a controller of two layers ("Base Layer":
// "Idle" playing clip Idle, "Run" playing clip Run; "Upper": "Wave" playing
// Idle, the clip list's third entry) and five
// parameters, one of them ("Blend") driven by a curve of the Run clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Export/AnimatorBindings.h"
#include "Runtime/Export/Tests/RegisteredCallChecks.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Testing/ControllerFixtures.h"
#include "Testing/LogCapture.h"
#include "Testing/TestHierarchy.h"
#include "Testing/TransferTestSupport.h"

namespace
{
using namespace controllerfixtures;

UInt32 AnimatorHash(const char* text)
{
    return gaitrix::processCRC32(text);
}

MonoObject* CallAnimatorProbe(const char* method, std::vector<MonoObject*> objects = {}, std::vector<int> ints = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "AnimatorProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    for (int value : ints)
        invocation.Arguments().AddInt(value);
    return invocation.InvokeChecked();
}

std::string AnimatorProbeText(const char* method, std::vector<MonoObject*> objects = {}, std::vector<int> ints = {})
{
    return MonoStringToCppChecked(CallAnimatorProbe(method, std::move(objects), std::move(ints)));
}

// One layer's state machine over the named states (full paths under the
// layer's name), each playing the clip of the index given.
gaitrix::statemachine::StateMachineConstant* Machine(const char* layer, std::vector<std::pair<const char*, UInt32>> states,
                                                     gaitrix::memory::ChainedAllocator& chain)
{
    std::vector<gaitrix::statemachine::StateConstant*> constants;
    for (const auto& state : states)
    {
        gaitrix::animation::BlendTreeConstant* tree = gaitrix::animation::CreateBlendTreeConstant(state.second, chain);
        const UInt32 path = AnimatorHash((std::string(layer) + "." + state.first).c_str());
        constants.push_back(gaitrix::statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, true, false, 0.0f, &tree, 1,
                                                                       AnimatorHash(state.first), path, path, 0, true, chain));
    }
    return gaitrix::statemachine::CreateStateMachineConstant(constants.data(), UInt32(constants.size()), 0, nullptr, 0, nullptr, 0, 1,
                                                             chain);
}

gaitrix::animation::ControllerConstant* ProbeConstant(gaitrix::memory::ChainedAllocator& chain)
{
    gaitrix::statemachine::StateMachineConstant* machines[] = {Machine("Base Layer", {{"Idle", 0}, {"Run", 1}}, chain),
                                                               Machine("Upper", {{"Wave", 2}}, chain)};
    gaitrix::animation::LayerConstant* layers[] = {gaitrix::animation::CreateLayerConstant(0, 0, chain),
                                                   gaitrix::animation::CreateLayerConstant(1, 0, chain)};
    layers[0]->m_Binding = AnimatorHash("Base Layer");
    layers[1]->m_Binding = AnimatorHash("Upper");
    const UInt32 types[] = {gaitrix::kValueTypeFloat, gaitrix::kValueTypeInt, gaitrix::kValueTypeBool, gaitrix::kValueTypeTrigger,
                            gaitrix::kValueTypeFloat};
    const char* const names[] = {"Speed", "Count", "Grounded", "Jump", "Blend"};
    gaitrix::ValueArrayConstant* values = gaitrix::CreateValueArrayConstant(types, 5, chain);
    for (UInt32 i = 0; i < 5; ++i)
        values->m_ValueArray[i].m_ID = AnimatorHash(names[i]);
    gaitrix::ValueArray* defaults = gaitrix::CreateValueArray(values, chain);
    defaults->m_FloatValues[values->m_ValueArray[0].m_Index] = 0.5f;
    defaults->m_IntValues[values->m_ValueArray[1].m_Index] = 7;
    defaults->m_BoolValues[values->m_ValueArray[2].m_Index] = true;
    return gaitrix::animation::CreateControllerConstant(2, layers, 2, machines, values, defaults, chain);
}

// The look-at weights of the animator's pose when the probe's IK pass
// recorded them.
math::float4 s_RecordedLookAt;

void RecordLookAt(MonoObject* wrapper)
{
    const Animator* recorded = ReadOnlyScriptingObjectOfType<Animator>(wrapper).GetPtr();
    if (recorded != nullptr && recorded->GetDataSet().m_AvatarOutput != nullptr && recorded->GetDataSet().m_AvatarOutput->m_HumanPose)
        s_RecordedLookAt = recorded->GetDataSet().m_AvatarOutput->m_HumanPose->m_LookAtWeight;
}

class AnimatorScripting : public ManagedRuntimeTest, public MadeObjects
{
protected:
    static void SetUpTestSuite()
    {
        if (GetIAnimation() == nullptr)
        {
            InitializeModule_Animation();
            s_Initialized = true;
        }
    }
    static void TearDownTestSuite()
    {
        if (s_Initialized)
            CleanupModule_Animation();
        s_Initialized = false;
    }

    void SetUp() override
    {
        ManagedRuntimeTest::SetUp();
        if (IsSkipped())
            return;
        if (GetCommonScriptingClasses().animator == nullptr)
            GTEST_SKIP() << "the engine assembly has no Animator";
        static bool s_Registered = false;
        if (!s_Registered)
            // A test call: given to the runtime, not to the engine's list of its own.
            mono::dangerous_add_raw_internal_call("LookAtProbe::RecordLookAt", reinterpret_cast<const void*>(&RecordLookAt));
        s_Registered = true;
        idle = Clip("Idle", {Varying(TransformAt(AnimatorHash("Bone"), 1))});
        run = Clip("Run", {Varying(TransformAt(AnimatorHash("Bone"), 1)), Varying(FloatAt(0, AnimatorHash("Blend"), CLASS_Animator))});
        controller = MakeController(PPtr<AnimationClip>(idle));
        animator = &AddAnimator("Character", *controller);
        ASSERT_TRUE(animator->IsInitialize());
        Evaluate(0.1f);
    }
    // The probes' controller with `first` as the clip of "Idle" and "Wave"
    // (a reference that may name no clip).
    AnimatorController* MakeController(PPtr<AnimationClip> first)
    {
        AnimatorController* made = Make<AnimatorController>();
        ControllerBuilder& chain = builders.emplace_back();
        ControllerImage image;
        image.name = "Probe Controller";
        image.controller = ProbeConstant(chain.chain);
        image.clips.push_back(first);
        image.clips.push_back(PPtr<AnimationClip>(run));
        // Every state has its own entry: "Wave" plays the first clip again.
        image.clips.push_back(first);
        for (const char* name : {"Base Layer", "Upper", "Idle", "Run", "Wave", "Base Layer.Idle", "Base Layer.Run", "Upper.Wave", "Speed",
                                 "Count", "Grounded", "Jump", "Blend"})
            image.tos.emplace_back(AnimatorHash(name), name);
        LoadController(*made, image, chain);
        made->AwakeFromLoad(kDefaultAwakeFromLoad);
        return made;
    }
    Animator& AddAnimator(const char* name, AnimatorController& playing)
    {
        Transform& root = scene.Add(name);
        scene.Add("Bone", &root);
        Animator& added = scene.AddComponent<Animator>(root, CLASS_Animator);
        added.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&playing));
        return added;
    }
    void TearDown() override
    {
        scene.DestroyAll();
        DestroyMade();
    }
    AnimationClip* Clip(const char* name, const std::vector<Curve>& curves)
    {
        AnimationClip* clip = Make<AnimationClip>();
        clip->SetName(name);
        FillClip(*clip, curves);
        return clip;
    }
    void Evaluate(float delta)
    {
        Animator::UpdateAvatars(&animator, 1, delta, true, false, delta);
        Animator::UpdateAvatars(&animator, 1, delta, false, true, delta);
    }
    MonoObject* Wrapper(Object* object) { return Scripting::ScriptingWrapperFor(object); }

    static inline bool s_Initialized = false;
    std::deque<ControllerBuilder> builders;
    TestHierarchy scene;
    AnimationClip* idle = nullptr;
    AnimationClip* run = nullptr;
    AnimatorController* controller = nullptr;
    Animator* animator = nullptr;
};

} // namespace

TEST_F(AnimatorScripting, TheModulesTablesRegisterWhatTheAssemblyDeclaresInTheirOrder)
{
    // The first three tables run as one block, the clip tables right after.
    const RegisteredRun tables = ExpectRegisteredAsDeclared(
        {"OrvikEngine.RuntimeAnimatorController", "OrvikEngine.AnimatorClipInfo", "OrvikEngine.Animator", "OrvikEngine.AnimatorUtility"});
    EXPECT_EQ(131, tables.end - tables.first);
    EXPECT_EQ("OrvikEngine.AnimationClip::SampleAnimation", RegisteredAt(tables.end));
    // The override controller's nine follow the avatar tables.
    const RegisteredRun overrides = ExpectRegisteredAsDeclared({"OrvikEngine.AnimatorOverrideController"});
    EXPECT_EQ(9, overrides.end - overrides.first);
    EXPECT_EQ("OrvikEngine.HumanTrait", ClassOfCall(RegisteredAt(overrides.first - 1)));
    // None at all of the plain controller parameter class.
    for (const std::string& name : Scripting::GetRegisteredInternalCallNames())
        EXPECT_NE("OrvikEngine.AnimatorControllerParameter", ClassOfCall(name)) << name;
}

TEST_F(AnimatorScripting, StringToHashIsTheCRCOfTheNamesUTF8Bytes)
{
    // Null and "" give 0; "\u00c4rm" and a name holding U+9A6C (a unit past
    // 0x8000) hash their UTF-8 bytes; ASCII names of 15 and 29 units hash as
    // the native names do.
    EXPECT_EQ(Format("0 0 %d %d %d %d", int(AnimatorHash("\xC3\x84rm")), int(AnimatorHash("Base Layer.Idle")),
                     int(AnimatorHash("Base Layer.\xE9\xA9\xAC walks")), int(AnimatorHash("Locomotion.Walk Forward.Blend"))),
              AnimatorProbeText("Hashes"));
}

struct AnimatorProbeCase
{
    const char* probe;
    const char* expected;
};

const AnimatorProbeCase kAnimatorProbeCases[] = {
    // Unknown names and hashes raise nothing and read 0; a value of another
    // type is refused; the trigger resets; a plain parameter is not
    // curve-driven, "Blend" is, and keeps its value when a script sets it.
    {"Parameters", "ok 0 False | 2.5 3 False True False 3.5 | False True True"},
    {"ParameterList", "Speed:Float:0.5:0:False,Count:Int:0:7:False,Grounded:Bool:0:0:True,Jump:Trigger:0:0:False,Blend:Float:0:0:False"},
    {"StatesAndLayers", "True True True 0 0 False | 2 Upper 1 -1 True False"},
    {"ClipInfo", "True:1:Idle 0"},
    {"Behaviours", "0 ProbeStateBehaviour[] True NullReferenceException[(null)] NullReferenceException[(null)]"},
    {"Flags", "False False 2 CullCompletely True | False True False Offline -1 -1 Probe Controller null True null"},
};

TEST_F(AnimatorScripting, ProbesSeeTheCallsBehaveAsTheirRowsSay)
{
    for (const AnimatorProbeCase& probe : kAnimatorProbeCases)
    {
        LogCapture log;
        EXPECT_EQ(probe.expected, AnimatorProbeText(probe.probe, {Wrapper(animator)})) << probe.probe;
        // The animator's warnings go nowhere in the player.
        EXPECT_TRUE(log.Lines().empty()) << probe.probe << ": " << ::testing::PrintToString(log.Lines());
    }
}

TEST_F(AnimatorScripting, CrossFadeAndPlayAskForTheJumpTheirArgumentsName)
{
    const int wave = int(AnimatorHash("Upper.Wave")), runState = int(AnimatorHash("Base Layer.Run"));
    CallAnimatorProbe("CrossFadeAndPlay", {Wrapper(animator)}, {wave, runState});
    const gaitrix::statemachine::GotoStateInfo* requests = animator->GetDataSet().m_AvatarInput->m_GotoStateInfos;
    EXPECT_EQ(UInt32(wave), requests[1].m_StateID);
    EXPECT_FLOAT_EQ(0.5f, requests[1].m_NormalizedTime);
    EXPECT_FLOAT_EQ(0.25f, requests[1].m_TransitionDuration);
    EXPECT_EQ(0.0f, requests[1].m_TransitionTime);
    EXPECT_EQ(UInt32(runState), requests[0].m_StateID);
    EXPECT_FLOAT_EQ(0.3f, requests[0].m_NormalizedTime);
    EXPECT_EQ(0.0f, requests[0].m_TransitionDuration);
}

TEST_F(AnimatorScripting, ADestroyedAnimatorRaisesExceptWhereNoReceiverIsRead)
{
    MonoObject* wrapper = Wrapper(animator);
    scene.DestroyAll();
    animator = nullptr;
    const std::string empty = "NullReferenceException[]";
    std::vector<std::string> expected(27, empty);
    // GetBehaviours(null) tests its type first; the recorder-time setters and
    // IsControlled read no receiver; StringToHash is static.
    expected[11] = "NullReferenceException[(null)]";
    expected[21] = expected[22] = expected[23] = expected[26] = "ok";
    std::string joined;
    for (const std::string& part : expected)
        joined += (joined.empty() ? "" : " ") + part;
    EXPECT_EQ(joined, AnimatorProbeText("DestroyedAnimator", {wrapper}));
}

TEST_F(AnimatorScripting, AClipInfosIDNamesAClipOrNothing)
{
    // A clip's ID gives the clip; a transform's (another class) and 0 give
    // null.
    EXPECT_EQ("AnimationClip:Idle", AnimatorProbeText("ClipOfID", {}, {idle->GetInstanceID()}));
    EXPECT_EQ("null", AnimatorProbeText("ClipOfID", {}, {animator->GetGameObject().GetTransform().GetInstanceID()}));
    EXPECT_EQ("null", AnimatorProbeText("ClipOfID", {}, {0}));
}

TEST_F(AnimatorScripting, AClipThatNoLongerExistsIsReportedAsClipZeroWithItsWeight)
{
    AnimationClip* gone = Clip("Gone", {Varying(TransformAt(AnimatorHash("Bone"), 1))});
    const int goneID = gone->GetInstanceID();
    DestroySingleObject(gone);
    AnimatorController* missing = MakeController(PPtr<AnimationClip>(goneID));
    Animator* playing = &AddAnimator("Missing", *missing);
    ASSERT_TRUE(playing->IsInitialize());
    Animator::UpdateAvatars(&playing, 1, 0.1f, true, false, 0.1f);
    Animator::UpdateAvatars(&playing, 1, 0.1f, false, true, 0.1f);
    EXPECT_EQ("False:1:null 0", AnimatorProbeText("ClipInfo", {Wrapper(playing)}));
}

TEST_F(AnimatorScripting, LookAtWeightsSetInTheIKPassAreScaledByTheOverallWeight)
{
    MonoObject* managed = CallAnimatorProbe("MakeLookingHumanoid", {Wrapper(controller)});
    Animator* humanoid = ReadOnlyScriptingObjectOfType<Animator>(managed).GetPtr();
    ASSERT_NE(nullptr, humanoid);
    scene.Track(humanoid->GetGameObject());
    Avatar* avatar = humanoid->GetAvatar();
    ASSERT_NE(nullptr, avatar);
    Adopt(*avatar);
    ASSERT_TRUE(humanoid->IsHuman());
    Animator::UpdateAvatars(&humanoid, 1, 0.1f, true, false, 0.1f);
    Animator::UpdateAvatars(&humanoid, 1, 0.1f, false, true, 0.1f);
    EXPECT_EQ(1, MonoObjectToInt(CallAnimatorProbe("LookAtCalls", {managed})));
    // (0.5, 1, 1, 0, 0.7): clamp 0.7, body and head 1 x 0.5, eyes 0 x 0.5.
    const math::float4& weights = s_RecordedLookAt;
    EXPECT_FLOAT_EQ(0.7f, weights.x);
    EXPECT_FLOAT_EQ(0.5f, weights.y);
    EXPECT_FLOAT_EQ(0.5f, weights.z);
    EXPECT_FLOAT_EQ(0.0f, weights.w);
}

TEST_F(AnimatorScripting, TheOptimizerSkipsNullNamesAndRefusesANullGameObject)
{
    LogCapture log;
    // With no names every bare transform goes; a null name among the names
    // is skipped and "Tip" stays, moved under the root.
    EXPECT_EQ("0 1 Tip NullReferenceException[] NullReferenceException[]", AnimatorProbeText("Optimize"));
}

TEST_F(AnimatorScripting, OverrideControllersReplaceTheBasesClipsByPair)
{
    AnimationClip* x = Clip("X", {Varying(TransformAt(AnimatorHash("Bone"), 1))});
    AnimationClip* y = Clip("Y", {Varying(TransformAt(AnimatorHash("Bone"), 1))});
    EXPECT_EQ(
        "Probe Controller Idle,Run,Idle Idle,Run,Idle | X,Run,X X,Run,X X X null | Y,Run,Y Y,Run,Y | Idle,Run,Idle null,Run,null null Idle",
        AnimatorProbeText("Overrides", {Wrapper(controller), Wrapper(idle), Wrapper(x), Wrapper(y)}));

    // An override that no longer exists plays as the original and lists as
    // null.
    MonoObject* gone = Wrapper(Clip("Gone", {}));
    DestroySingleObject(ReadOnlyScriptingObjectOfType<AnimationClip>(gone).GetPtr());
    EXPECT_EQ("Idle,Run,Idle null,Run,null Idle null", AnimatorProbeText("OverrideWithGoneClip", {Wrapper(controller), gone}));
}

TEST_F(AnimatorScripting, AnOverrideControllerRefusesItselfAsItsBase)
{
    LogCapture log;
    EXPECT_EQ("Probe Controller Idle,Run,Idle", AnimatorProbeText("OverrideOfItself", {Wrapper(controller)}));
    EXPECT_EQ(1u, log.Lines().size()) << ::testing::PrintToString(log.Lines());
}

TEST_F(AnimatorScripting, EveryOverrideCallButTheConstructorRaisesForADestroyedController)
{
    const std::string empty = "NullReferenceException[]";
    std::string joined;
    for (int i = 0; i < 9; ++i)
        joined += (i == 0 ? "" : " ") + empty;
    EXPECT_EQ(joined, AnimatorProbeText("DestroyedOverride", {Wrapper(idle)}));
}
