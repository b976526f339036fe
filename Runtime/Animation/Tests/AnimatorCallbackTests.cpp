// A humanoid animator built by the avatar builder calling scripts on the real
// managed runtime: "OnAnimatorIK" per layer with an IK pass, the behaviours'
// IK callback, clip events through the batch, an object leaving the scene
// from its own event, behaviours held back until the first evaluation, and
// target matching that stays finite on degenerate states and scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorUtility.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Tests/AnimationTestEnvironment.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Testing/ControllerFixtures.h"
#include "Testing/HumanoidHierarchy.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptTestObjects.h"
#include "Testing/TestAnimatorController.h"
#include "Testing/TestHierarchy.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// SetUpTestSuite registers the class only while this ID is free. If another class held the number,
// Object::Produce would build that class and the static_cast to CallbackController would be wrong.
const int kCallbackControllerClassID = 295;

// One state per layer, each layer with a state machine of its own, playing
// clip 0 (length 1 unless told) and looping; the state of layer L has the identifiers
// 10 + L. Layers listed in ikLayers have the IK pass.
class CallbackController : public TestAnimatorController
{
public:
    CallbackController(MemLabelId label, ObjectCreationMode mode) : TestAnimatorController(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kCallbackControllerClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode)
    {
        return ORVIK_NEW_ALIGNED(CallbackController, label, 16)(label, mode);
    }
    // GetAsset and AddStateRecorder both take a state's identifier from here, so a behaviour
    // recorded for layer 2 is found under 12, the identifier its state is built with.
    static UInt32 StateOf(int layer) { return UInt32(10 + layer); }
    // Builds the constant on the first call and returns the same one afterwards. The public
    // settings below must therefore be set before an animator first asks for it; later changes
    // have no effect. Everything is allocated from m_Chain and lives as long as this object, so
    // animators using the controller must be gone before it is.
    gaitrix::animation::ControllerConstant* GetAsset() override
    {
        if (m_Constant != nullptr)
            return m_Constant;
        gaitrix::memory::ChainedAllocator& chain = m_Chain;
        std::vector<gaitrix::statemachine::StateMachineConstant*> machines;
        std::vector<gaitrix::animation::LayerConstant*> layers;
        for (int l = 0; l < layerCount; ++l)
        {
            gaitrix::animation::BlendTreeNodeConstant* leaf =
                gaitrix::animation::CreateBlendTreeNodeConstant(0, stateLength, false, 0.0f, chain);
            // Both states of a layer share this one tree, so the second state plays the same clip
            // with the same length as the first.
            gaitrix::animation::BlendTreeConstant* tree = gaitrix::animation::CreateBlendTreeConstant(&leaf, 1, chain);
            const UInt32 id = StateOf(l);
            // With leaveAt, layer 0 changes at once to a second state
            // (identifiers 90) at that time of the first.
            gaitrix::statemachine::TransitionConstant* leave =
                l == 0 && leaveAt > 0.0f ? gaitrix::statemachine::CreateTransitionConstant(nullptr, 0, 1, 0.0f, 0.0f, leaveAt, true, 0,
                                                                                           false, false, 91, 92, 93, chain)
                                         : nullptr;
            // The second state is built each time, but the machine is told of two states only when
            // there is a transition to it. Without leaveAt the first state gets a transition count
            // of 0, and the null in leave is not counted as an entry.
            gaitrix::statemachine::StateConstant* states[] = {
                gaitrix::statemachine::CreateStateConstant(&leave, leave != nullptr ? 1 : 0, 1.0f, false, true, false, 0.0f, &tree, 1, id,
                                                           id, id, 0, true, chain),
                gaitrix::statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, true, false, 0.0f, &tree, 1, 90, 90, 90, 0, true,
                                                           chain)};
            machines.push_back(
                gaitrix::statemachine::CreateStateMachineConstant(states, leave != nullptr ? 2 : 1, 0, nullptr, 0, nullptr, 0, 1, chain));
            gaitrix::animation::LayerConstant* layer = gaitrix::animation::CreateLayerConstant(UInt32(l), 0, chain);
            layer->m_IKPass = std::find(ikLayers.begin(), ikLayers.end(), l) != ikLayers.end();
            layers.push_back(layer);
        }
        // The controller has no parameters: the layout is empty, and the default values are made
        // from that empty layout.
        gaitrix::ValueArrayConstant* values = gaitrix::CreateValueArrayConstant(nullptr, 0, chain);
        gaitrix::ValueArray* defaults = gaitrix::CreateValueArray(values, chain);
        m_Constant = gaitrix::animation::CreateControllerConstant(UInt32(layerCount), layers.data(), UInt32(layerCount), machines.data(),
                                                                  values, defaults, chain);
        return m_Constant;
    }
    bool HasMultiThreadedStateMachine() const override { return true; }
    gaitrix::animation::ControllerConstant* BuildCustomController(const AnimationClip&, gaitrix::memory::Allocator&) const override
    {
        return nullptr;
    }

    // GetAsset reads these four once, when it first builds the constant.
    int layerCount = 1;
    std::vector<int> ikLayers;
    float stateLength = 1.0f;
    float leaveAt = 0.0f;

private:
    gaitrix::memory::ChainedAllocator m_Chain{4096};
    gaitrix::animation::ControllerConstant* m_Constant = nullptr;
};

// The calls registered for scripts take no object, so a test names the one to act on in a static.
// TearDown clears it before the scene is destroyed, so a late call finds null and not a deleted
// object.
Orvik::GameObject* s_Leaving = nullptr;

// AnimatorCallbackRecorder.LeaveScene: a script destroying its object at
// once is refused while the animators run; deactivating it goes through.
void LeaveScene()
{
    if (s_Leaving == nullptr)
        return;
    DestroyObjectHighLevel(s_Leaving, false);
    // This is the step that takes the object out of the scene. When the scripts of two animators
    // both call LeaveScene, the second call meets an object that is already inactive.
    s_Leaving->Deactivate(Orvik::kDeactivateNormal);
}

Animator* s_Restoring = nullptr;

// IKProbe.OnIK: the test's work inside "OnAnimatorIK".
std::function<void(int)> s_OnIK;
// Calling an empty std::function throws, and a script may call this in a test that sets no work,
// hence the check.
void OnIK(int layer)
{
    if (s_OnIK)
        s_OnIK(layer);
}

// RootMotionRestorer.ApplyBuiltinRootMotion: the animator's own handling.
void ApplyBuiltinRootMotion()
{
    if (s_Restoring != nullptr)
        s_Restoring->ApplyBuiltinRootMotion();
}

AnimationEvent Event(float time, const char* function, int value)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    event.intParameter = value;
    return event;
}

// Each test sets up the controller first, then calls Humanoid, adds scripts, and steps frames with
// Run. The scripts write what they were called with into static logs on the managed side, and the
// test compares the text TakeLog hands back. Settings changed after Humanoid come too late,
// because the controller's constant is built once.
class AnimatorCallbackTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The class registry belongs to the whole program, so a second pass through this set-up
        // must not register the class again.
        if (Object::ClassIDToRTTI(kCallbackControllerClassID) == nullptr)
        {
            Object::RegisterClass(kCallbackControllerClassID, CLASS_RuntimeAnimatorController, "CallbackController",
                                  sizeof(CallbackController), CallbackController::PRODUCE, false, false);
            Object::InitializeAllClasses();
        }
        // The string has to name the script class and its method exactly; it is the only link
        // between the managed declaration and the native function.
        Scripting::RegisterInternalCall("AnimatorCallbackRecorder::LeaveScene", (const void*)&LeaveScene);
        Scripting::RegisterInternalCall("RootMotionRestorer::ApplyBuiltinRootMotion", (const void*)&ApplyBuiltinRootMotion);
        Scripting::RegisterInternalCall("IKProbe::OnIK", (const void*)&OnIK);
        // Other suites rebuild the message table with their own handlers;
        // this one needs the scripts' and the animator's.
        if (Orvik::GameObject::GetMessageHandlerPtr() == nullptr)
            Orvik::GameObject::InitializeMessageIdentifiers();
        ZeruVizorozud::InitializeClass();
        Animator::InitializeClass();
        Orvik::GameObject::InitializeMessageHandlers();
    }
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // script classes.
        ASSERT_NE(nullptr, AnimationTestScriptClass("AnimatorCallbackRecorder"));
        SetIsWorldPlaying(true);
        // Each test gets its own controller, because one that has built its constant cannot take
        // new settings.
        controller = static_cast<CallbackController*>(
            m_Objects.Track(Object::Produce(kCallbackControllerClassID, 0, kMemBaseObject, kCreateRegistered)));
        clip = static_cast<AnimationClip*>(m_Objects.Track(ProduceObject<AnimationClip>()));
        // The clip's one curve is bound by path hash to the rig's pelvis, so playing it reaches a
        // transform that Humanoid creates.
        controllerfixtures::FillClip(
            *clip, {controllerfixtures::Varying(controllerfixtures::TransformAt(OrvikEngine::Animation::ComputeBindingHash("pelvis"), 1))});
        // With a clip of 1 s and the default state length of 1, normalised times and seconds are
        // the same number. The tests rely on this when they choose event times and matching
        // windows.
        clip->m_MuscleClip->m_StopTime = 1.0f;
        clip->m_MuscleClip->m_LoopTime = true;
        controller->clips.push_back(PPtr<AnimationClip>(clip));
        // The logs are static and outlive a test, so whatever earlier calls left in them is thrown
        // away here.
        TakeLogs();
    }
    void TearDown() override
    {
        // The statics go first. s_OnIK usually captures locals of the test body by reference, and
        // these no longer exist at this point, so it must not run again while the scene is taken
        // down.
        s_Leaving = nullptr;
        s_Restoring = nullptr;
        s_OnIK = nullptr;
        // The scene's animators refer to the controller, clip and avatar, so they are destroyed
        // before those tracked objects.
        scene.DestroyAll();
        m_Objects.DeleteAll();
        SetIsWorldPlaying(false);
    }

    // The humanoid's hierarchy under "Rig", its avatar from the builder, and
    // an animator playing the controller.
    Animator& Humanoid()
    {
        using humanoidhierarchy::kRig;
        // The rig table must list a parent before its children, since the parent is looked up
        // among the transforms already made; a negative parent makes a root. Entry 0 carries the
        // animator and is the object the avatar is built from.
        std::vector<Transform*> transforms;
        HumanDescription description;
        for (int i = 0; i < humanoidhierarchy::kRigCount; ++i)
        {
            transforms.push_back(&scene.Add(kRig[i].name, kRig[i].parent >= 0 ? transforms[size_t(kRig[i].parent)] : nullptr));
            transforms.back()->SetLocalPosition(Vector3f(kRig[i].x, kRig[i].y, kRig[i].z));
        }
        humanoidhierarchy::DescribeRig(description);
        Avatar& avatar = *static_cast<Avatar*>(m_Objects.Track(ProduceObject<Avatar>()));
        AvatarBuilder::Options options;
        options.m_AvatarType = AvatarBuilder::kHumanoid;
        // BuildAvatar returns its error text, empty on success. EXPECT is used here and below
        // because gtest's ASSERT macros need a function returning void.
        EXPECT_EQ("", AvatarBuilder::BuildAvatar(avatar, transforms[0]->GetGameObject(), false, description, options));
        Animator& animator = scene.AddComponent<Animator>(*transforms[0], CLASS_Animator);
        animator.SetAvatar(PPtr<Avatar>(&avatar));
        // The animator takes whatever controller the fixture holds now. A test that wants a
        // different one replaces the member before calling Humanoid.
        animator.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(controller));
        EXPECT_TRUE(animator.IsHuman());
        EXPECT_TRUE(animator.IsInitialize());
        return animator;
    }
    // The behaviour is not tracked: it belongs to its game object and goes with the scene. Only
    // the MonoScript is handed to m_Objects.
    ZeruVizorozud& AddScript(Orvik::GameObject& owner, const char* className)
    {
        MonoScript& script = MakeTestScript(m_Objects, className);
        // The script first: the object learns which messages it handles
        // when the component joins it.
        ZeruVizorozud& behaviour = *static_cast<ZeruVizorozud*>(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered));
        behaviour.Reset();
        behaviour.SetScript(&script, nullptr);
        owner.AddComponentInternal(&behaviour);
        behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
        return behaviour;
    }
    // A state recorder behaviour on the state of each layer given.
    void AddStateRecorder(std::vector<int> layers)
    {
        MonoScript& script = MakeTestScript(m_Objects, "StateCallbackRecorder");
        // This behaviour joins no game object, unlike those of AddScript, so it has to be tracked
        // for deletion.
        ZeruVizorozud& behaviour =
            *static_cast<ZeruVizorozud*>(m_Objects.Track(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered)));
        behaviour.Reset();
        behaviour.SetScript(&script, nullptr);
        behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
        // Taken before the push, so it is the new behaviour's own position in the list.
        const UInt32 index = UInt32(controller->behaviours.size());
        controller->behaviours.push_back(PPtr<ZeruVizorozud>(&behaviour));
        for (int layer : layers)
        {
            StateKey key;
            key.m_StateID = CallbackController::StateOf(layer);
            key.m_LayerIndex = layer;
            StateRange range;
            // The range starts where the next index will land. With empty tables and layers {2},
            // the key (12, 2) maps to start 0 and count 1, and entry 0 of the indices names
            // behaviour 0. Several layers get a range each, all pointing to the same behaviour.
            range.m_StartIndex = UInt32(controller->description.m_StateMachineBehaviourIndices.size());
            range.m_Count = 1;
            controller->description.m_StateMachineBehaviourIndices.push_back(index);
            controller->description.m_StateMachineBehaviourRanges[key] = range;
        }
    }
    // Taking the log also empties it, so two calls in a row split the text by what happened
    // between them. The tests use this to check one frame at a time.
    static std::string TakeLog(const char* className)
    {
        MonoObject* log = ScriptingInvocation(AnimationTestScriptClass(className), "TakeLog").Invoke();
        return scripting_cpp_string_for(reinterpret_cast<MonoString*>(log));
    }
    static void TakeLogs()
    {
        TakeLog("AnimatorCallbackRecorder");
        TakeLog("StateCallbackRecorder");
    }
    static std::string TakeStateLog() { return TakeLog("StateCallbackRecorder"); }
    // One frame takes two calls over the whole batch with the same delta and the two flags
    // swapped. Every animator gets its first pass before any gets its second, which is why tests
    // about several animators pass them together.
    static void Run(std::vector<Animator*> animators, float delta)
    {
        Animator::UpdateAvatars(animators.data(), animators.size(), delta, true, false, 0.0f);
        Animator::UpdateAvatars(animators.data(), animators.size(), delta, false, true, 0.0f);
    }

    TestHierarchy scene;
    TrackedTestObjects m_Objects;
    CallbackController* controller = nullptr;
    AnimationClip* clip = nullptr;
};

TEST_F(AnimatorCallbackTest, EachLayerWithAnIKPassCallsOnAnimatorIKInLayerOrder)
{
    // The settings come before Humanoid, since the controller's constant is fixed once built.
    // Layer 1 has no IK pass, so its number must be missing from the log.
    controller->layerCount = 3;
    controller->ikLayers = {0, 2};
    Animator& animator = Humanoid();
    AddScript(animator.GetGameObject(), "AnimatorCallbackRecorder");
    for (int frame = 0; frame < 2; ++frame)
    {
        Run({&animator}, 0.1f);
        EXPECT_EQ("ik:0 ik:2 ", TakeLog("AnimatorCallbackRecorder")) << "frame " << frame;
        // The flag stands for being inside the IK callback and must be down again when the frame
        // is over.
        EXPECT_EQ(0u, animator.GetCallbackFlags() & Animator::kInIKPassCallback);
    }
}

TEST_F(AnimatorCallbackTest, ABehaviourGetsTheIKCallbackOfAnIKPassWithoutAScript)
{
    const struct
    {
        std::vector<int> ikLayers;
        bool called;
    } cases[] = {{{2}, true}, {{}, false}};
    for (const auto& c : cases)
    {
        // A new controller for each case: the one used before has its constant built and would
        // keep the old IK layers.
        controller = static_cast<CallbackController*>(
            m_Objects.Track(Object::Produce(kCallbackControllerClassID, 0, kMemBaseObject, kCreateRegistered)));
        controller->clips.push_back(PPtr<AnimationClip>(clip));
        controller->layerCount = 3;
        controller->ikLayers = c.ikLayers;
        AddStateRecorder({2});
        Animator& animator = Humanoid();
        // The first frame is the one that enters the state; its log is dropped, so the check looks
        // at an ordinary later frame.
        Run({&animator}, 0.1f);
        TakeLogs();
        Run({&animator}, 0.1f);
        const std::string log = TakeStateLog();
        // The second case has the same recorder but no IK pass, which shows that the callback
        // comes from the pass and not from the behaviour being there.
        EXPECT_EQ(c.called, log.find("ik:2 ") != std::string::npos) << log;
        scene.DestroyAll();
    }
}

TEST_F(AnimatorCallbackTest, ClipEventsFireOnceAtTheirTimes)
{
    // With steps of 0.1 s, frame 3 covers 0.2 to 0.3 and fires the first event, and frame 6 covers
    // 0.5 to 0.6 and fires the second. Both times lie in the middle of a step, so rounding in the
    // summed time cannot move them to another frame. Eight frames end at 0.8, before the clip
    // loops, so neither event can come round again.
    const AnimationEvent events[] = {Event(0.25f, "Hit", 1), Event(0.55f, "Hit", 2)};
    clip->SetRuntimeEvents(events, 2);
    Animator& animator = Humanoid();
    AddScript(animator.GetGameObject(), "AnimatorCallbackRecorder");
    std::string log;
    for (int frame = 1; frame <= 8; ++frame)
    {
        Run({&animator}, 0.1f);
        const std::string calls = TakeLog("AnimatorCallbackRecorder");
        if (!calls.empty())
            log += std::to_string(frame) + ":" + calls;
    }
    EXPECT_EQ("3:hit:1 6:hit:2 ", log);
}

TEST_F(AnimatorCallbackTest, AnObjectLeavingTheSceneFromItsEventStopsItsRestButNotTheBatch)
{
    // Both events fall into the same step, from 0.2 to 0.3, so the second is still due when the
    // first takes the object out of the scene.
    const AnimationEvent events[] = {Event(0.25f, "Leave", 1), Event(0.27f, "Hit", 2)};
    clip->SetRuntimeEvents(events, 2);
    controller->layerCount = 3;
    controller->ikLayers = {0, 2};
    Animator& leaving = Humanoid();
    Animator& staying = Humanoid();
    AddScript(leaving.GetGameObject(), "AnimatorCallbackRecorder");
    AddScript(staying.GetGameObject(), "AnimatorCallbackRecorder");
    s_Leaving = &leaving.GetGameObject();
    // Moves both animators up to just before the events; the IK calls of this frame are dropped
    // with the logs.
    Run({&leaving, &staying}, 0.2f);
    TakeLogs();
    LogCapture capture;
    Run({&leaving, &staying}, 0.1f);
    // The leaver's second event and IK callbacks are gone; the other's
    // leave event finds the leaver gone already and its own object stays.
    EXPECT_EQ("leave:1 leave:1 hit:2 ik:0 ik:2 ", TakeLog("AnimatorCallbackRecorder"));
    // Both animators play the same clip, so LeaveScene runs twice and each attempt to destroy is
    // refused with a message.
    EXPECT_EQ(2, capture.Count("Destroying GameObjects immediately is not permitted"));
    EXPECT_FALSE(leaving.IsInitialize());
    EXPECT_TRUE(staying.IsInitialize());
    s_Leaving = nullptr;
    // The leaver is still passed in but must be skipped: the log holds one set of IK calls, and it
    // is the other animator's.
    Run({&leaving, &staying}, 0.1f);
    EXPECT_EQ("ik:0 ik:2 ", TakeLog("AnimatorCallbackRecorder"));
}

TEST_F(AnimatorCallbackTest, BehavioursWaitForTheFirstEvaluationThatAdvances)
{
    AddStateRecorder({0});
    Animator& animator = Humanoid();
    // A frame of no time evaluates the animator but must not call its behaviours. Firing them by
    // hand is refused as well, until a frame that advances has run.
    Run({&animator}, 0.0f);
    EXPECT_EQ("", TakeStateLog());
    EXPECT_FALSE(animator.FireBehaviours(gaitrix::statemachine::kOnStateEnter | gaitrix::statemachine::kOnStateUpdate));
    Run({&animator}, 0.1f);
    EXPECT_NE("", TakeStateLog());
}
TEST_F(AnimatorCallbackTest, MatchingStaysFiniteOnAZeroLengthStateOrAFlatScale)
{
    const struct
    {
        const char* what;
        float stateLength;
        Vector3f avatarScale;
        float delta;
    } cases[] = {{"zero-length state, no time", 0.0f, Vector3f(1, 1, 1), 0.0f},
                 {"avatar scale without height", 1.0f, Vector3f(1, 0, 1), 0.1f}};
    for (const auto& c : cases)
    {
        controller = static_cast<CallbackController*>(
            m_Objects.Track(Object::Produce(kCallbackControllerClassID, 0, kMemBaseObject, kCreateRegistered)));
        controller->clips.push_back(PPtr<AnimationClip>(clip));
        controller->stateLength = c.stateLength;
        Animator& animator = Humanoid();
        animator.SetApplyRootMotion(true);
        Run({&animator}, 0.0f);
        animator.SetAvatarScale(c.avatarScale);
        for (int target : {0, 1, 4})
        {
            // Drops the match left over from the previous target, so that the check below speaks
            // of the new one.
            animator.InterruptMatchTarget(false);
            animator.MatchTarget(Vector3f(1, 2, 3), Quaternionf::identity(), target, MatchTargetWeightMask(), 0.0f, 1.0f);
            ASSERT_TRUE(animator.IsMatchingTarget()) << c.what;
            Run({&animator}, c.delta);
            const Vector3f p = animator.GetComponent<Transform>().GetPosition();
            const Vector3f root = animator.GetAvatarPosition();
            const Quaternionf q = animator.GetAvatarRotation();
            const Vector3f d = animator.GetDeltaPosition();
            const Quaternionf dq = animator.GetDeltaRotation();
            // A NaN or infinity in any term leaves the sum not finite, so one check covers all
            // seven components.
            EXPECT_TRUE(std::isfinite(d.x + d.y + d.z + dq.x + dq.y + dq.z + dq.w)) << c.what << ", target " << target;
            EXPECT_TRUE(std::isfinite(p.x + p.y + p.z)) << c.what << ", target " << target;
            EXPECT_TRUE(std::isfinite(root.x + root.y + root.z + q.x + q.y + q.z + q.w)) << c.what << ", target " << target;
        }
        scene.DestroyAll();
    }
}
TEST_F(AnimatorCallbackTest, OnAnimatorMoveTakesTheRootMotionOverUnlessItHandsItBack)
{
    // The avatar's root is put aside before each frame: the animator's own
    // root motion places the object there, a script that takes it over
    // leaves the object where it is.
    const struct
    {
        const char* script;
        bool moved;
    } cases[] = {{nullptr, true}, {"RootMotionTaker", false}, {"RootMotionRestorer", true}};
    for (const auto& c : cases)
    {
        Animator& animator = Humanoid();
        animator.SetApplyRootMotion(true);
        if (c.script != nullptr)
            AddScript(animator.GetGameObject(), c.script);
        // Set in every case, though only RootMotionRestorer makes the call that uses it.
        s_Restoring = &animator;
        Transform& transform = animator.GetComponent<Transform>();
        Run({&animator}, 0.1f);
        TakeLogs();
        // Object and avatar root are put at different places, so the final x tells who moved the
        // object: near 4 when the animator's root motion was applied, near 1 when the script kept
        // it. The tolerance leaves room for what the clip itself adds.
        transform.SetPosition(Vector3f(1, 0, 0));
        animator.SetAvatarPosition(Vector3f(4, 0, 0));
        Run({&animator}, 0.1f);
        const std::string script = c.script != nullptr ? c.script : "none";
        EXPECT_EQ(c.script != nullptr ? "move " : "", TakeLog("AnimatorCallbackRecorder")) << script;
        EXPECT_NEAR(c.moved ? 4.0f : 1.0f, transform.GetPosition().x, 0.01f) << script;
        // The next frame starts where the object is.
        EXPECT_EQ(transform.GetPosition(), animator.GetAvatarPosition()) << script;
        scene.DestroyAll();
        s_Restoring = nullptr;
    }
}

TEST_F(AnimatorCallbackTest, PlaybackSetsTheRecordedRootAndSendsNoOnAnimatorMove)
{
    Animator& animator = Humanoid();
    animator.SetApplyRootMotion(true);
    // This script leaves the object where the loop puts it, so the recorded roots are x = 0, 1 and
    // so on up to 9, one for each frame.
    AddScript(animator.GetGameObject(), "RootMotionTaker");
    Transform& transform = animator.GetComponent<Transform>();
    animator.StartRecording(0);
    for (int frame = 0; frame < 10; ++frame)
    {
        transform.SetPosition(Vector3f(float(frame), 0, 0));
        Run({&animator}, 0.1f);
    }
    animator.StopRecording();
    std::string recorded;
    for (int frame = 0; frame < 10; ++frame)
        recorded += "move ";
    // Ten calls while recording show that the script does receive the message, which gives the
    // empty log during playback its meaning.
    EXPECT_EQ(recorded, TakeLog("AnimatorCallbackRecorder"));
    // Moved away first: the object's own moves reach the avatar's root, and
    // the recorded frame then replaces it.
    transform.SetPosition(Vector3f(99, 0, 0));
    animator.StartPlayback();
    animator.SetPlaybackTime(0.5f);
    Run({&animator}, 0.1f);
    EXPECT_EQ("", TakeLog("AnimatorCallbackRecorder"));
    // The frame recorded at 0.5 s is the sixth, taken with the object at 5.
    EXPECT_NEAR(5.0f, transform.GetPosition().x, 0.01f);
}
TEST_F(AnimatorCallbackTest, OverItsWindowAMatchBringsThePartToTheTarget)
{
    Animator& animator = Humanoid();
    animator.SetApplyRootMotion(true);
    Run({&animator}, 0.1f);
    const Vector3f target(0.5f, 0.0f, 2.0f);
    // The state lasts 1 s and has played 0.1 s, so the window from 0.2 to 0.6 is crossed in about
    // five more frames.
    animator.MatchTarget(target, Quaternionf::identity(), 0, MatchTargetWeightMask(), 0.2f, 0.6f);
    ASSERT_TRUE(animator.IsMatchingTarget());
    // The bound of eight frames keeps a match that never finishes from looping for ever; the check
    // after the loop then reports it.
    for (int frame = 0; frame < 8 && animator.IsMatchingTarget(); ++frame)
        Run({&animator}, 0.1f);
    EXPECT_FALSE(animator.IsMatchingTarget());
    const Vector3f reached = animator.GetTargetPosition();
    EXPECT_NEAR(target.x, reached.x, 1e-4f);
    EXPECT_NEAR(target.y, reached.y, 1e-4f);
    EXPECT_NEAR(target.z, reached.z, 1e-4f);
}
TEST_F(AnimatorCallbackTest, AMatchWhoseStateChangesBeforeItsWindowWaitsForTheWindow)
{
    // The first state gives way at 0.3, well before the window at 0.6. Three frames after the
    // first bring the time to about 0.4, which is past the change.
    controller->leaveAt = 0.3f;
    Animator& animator = Humanoid();
    animator.SetApplyRootMotion(true);
    Run({&animator}, 0.1f);
    const Vector3f target(0.5f, 0.0f, 2.0f);
    animator.MatchTarget(target, Quaternionf::identity(), 0, MatchTargetWeightMask(), 0.6f, 0.9f);
    ASSERT_TRUE(animator.IsMatchingTarget());
    AnimatorStateInfo info;
    // Into the second state, whose time starts again below the window.
    for (int frame = 0; frame < 3; ++frame)
        Run({&animator}, 0.1f);
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    ASSERT_EQ(90, info.fullPathHash);
    EXPECT_TRUE(animator.IsMatchingTarget());
    // The loop stops once the time is at least 0.55, so the next step of 0.1 lands at 0.65 or
    // later, inside the window that ends at 0.9. Reading the state again in the loop is what lets
    // it end.
    while (info.normalizedTime < 0.55f)
    {
        EXPECT_TRUE(animator.IsMatchingTarget()) << info.normalizedTime;
        Run({&animator}, 0.1f);
        animator.GetAnimatorStateInfo(0, Animator::kCurrentState, info);
    }
    // The window reached: the match completes at once, at full weight.
    Run({&animator}, 0.1f);
    EXPECT_FALSE(animator.IsMatchingTarget());
    EXPECT_NEAR(target.z, animator.GetTargetPosition().z, 1e-4f);
}
// The three components differ, so a swapped or repeated axis shows up when the value is read back.
const Vector3f kGoal(0.25f, 0.35f, 0.2f);

TEST_F(AnimatorCallbackTest, AGoalIndexOutsideTheFourGoalsIsAnErrorEvenWithoutEvaluation)
{
    // An animator with neither avatar nor controller, so nothing is ever evaluated for it.
    Animator& bare = scene.AddComponent<Animator>(scene.Add("Bare", nullptr), CLASS_Animator);
    controller->ikLayers = {0};
    Animator& humanoid = Humanoid();
    AddScript(humanoid.GetGameObject(), "AnimatorCallbackRecorder");
    AddScript(humanoid.GetGameObject(), "IKProbe");
    std::vector<std::string> inCallback;
    // Three indices outside the range, 4, -1 and 7, must each log one error, and a failed set must
    // leave goal 0 alone. Reading goal 0 is valid and logs nothing.
    s_OnIK = [&](int)
    {
        LogCapture log;
        const Vector3f before = humanoid.GetGoalPosition(0);
        humanoid.SetGoalPosition(4, kGoal);
        humanoid.SetHintPosition(-1, kGoal);
        EXPECT_EQ(0.0f, humanoid.GetGoalWeightPosition(7));
        EXPECT_EQ(before, humanoid.GetGoalPosition(0));
        // Copied out because the capture ends with the callback. The count of three checked after
        // the frame also fails if the callback never ran.
        inCallback = log.Errors();
    };
    Run({&humanoid}, 0.1f);
    EXPECT_EQ(3u, inCallback.size());
    for (const std::string& line : inCallback)
        EXPECT_NE(std::string::npos, line.find("Invalid Goal Index")) << line;

    LogCapture log;
    // The index is checked before anything else: 4 is an error even here, while the valid index 0
    // is ignored without a message. That leaves one line in the log.
    bare.SetGoalPosition(4, kGoal);
    bare.SetGoalPosition(0, kGoal);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), bare.GetGoalPosition(0));
    EXPECT_EQ(1, log.Count("Invalid Goal Index"));
    EXPECT_EQ(1u, log.Lines().size());
}

TEST_F(AnimatorCallbackTest, AGoalSetOutsideTheIKCallbackChangesNothing)
{
    controller->ikLayers = {0};
    Animator& animator = Humanoid();
    Run({&animator}, 0.1f);
    LogCapture log;
    animator.SetGoalPosition(0, kGoal);
    animator.SetGoalWeightPosition(0, 1.0f);
    animator.SetLookAtEyesWeight(1.0f);
    // The getters answer zero outside the callback whatever the pose holds, so the pose itself is
    // examined as well.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), animator.GetGoalPosition(0));
    EXPECT_EQ(0.0f, animator.GetGoalWeightPosition(0));
    const gaitrix::human::HumanPose& pose = *animator.GetDataSet().m_AvatarOutput->m_HumanPose;
    EXPECT_NE(kGoal.x, pose.m_GoalArray[0].m_X.t.x);
    EXPECT_NE(1.0f, pose.m_GoalArray[0].m_WeightT);
    EXPECT_NE(1.0f, pose.m_LookAtWeight.w);
    // Calls made at the wrong time are ignored silently and log nothing.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AnimatorCallbackTest, ALeftFootGoalSetInTheIKCallbackPullsTheFootTowardsIt)
{
    controller->ikLayers = {0};
    // Two equal humanoids run in the same frame and only one sets a goal, so the difference
    // between their feet comes from the goal.
    Animator& reached = Humanoid();
    Animator& plain = Humanoid();
    AddScript(reached.GetGameObject(), "IKProbe");
    Vector3f readBack(0.0f, 0.0f, 0.0f);
    float readWeight = 0.0f;
    s_OnIK = [&](int)
    {
        reached.SetGoalPosition(0, kGoal);
        reached.SetGoalWeightPosition(0, 1.0f);
        readBack = reached.GetGoalPosition(0);
        readWeight = reached.GetGoalWeightPosition(0);
        const gaitrix::human::HumanGoal& goal = reached.GetDataSet().m_AvatarOutput->m_HumanPose->m_GoalArray[0];
        // The fourth component of the stored translation must be zero and not left over from an
        // earlier value.
        EXPECT_EQ(0.0f, goal.m_X.t.w);
    };
    Run({&reached, &plain}, 0.1f);
    EXPECT_EQ(kGoal, readBack);
    EXPECT_EQ(1.0f, readWeight);
    Transform* reachedFoot = reached.GetBoneTransform(5);
    Transform* plainFoot = plain.GetBoneTransform(5);
    ASSERT_NE(nullptr, reachedFoot);
    ASSERT_NE(nullptr, plainFoot);
    EXPECT_EQ(std::string("foot_L"), reachedFoot->GetGameObject().GetName());
    // The foot has to be nearer the goal by more than 0.01, so rounding alone cannot pass for a
    // pull.
    EXPECT_LT(Magnitude(reachedFoot->GetPosition() - kGoal) + 0.01f, Magnitude(plainFoot->GetPosition() - kGoal));
}

TEST_F(AnimatorCallbackTest, IKPoseValuesReadBackAsSetWithinOneCallback)
{
    controller->ikLayers = {0};
    Animator& animator = Humanoid();
    AddScript(animator.GetGameObject(), "IKProbe");
    const Quaternionf rotation = NormalizeSafe(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f));
    bool called = false;
    s_OnIK = [&](int)
    {
        called = true;
        // A reference into the live pose: each setter's effect can be seen through it at once.
        const gaitrix::human::HumanPose& pose = *animator.GetDataSet().m_AvatarOutput->m_HumanPose;
        for (int goal = 0; goal < 4; ++goal)
        {
            // The setter gets a quaternion three times too long and must store it normalised, or
            // the dot product with the unit rotation would be 3. The absolute value is taken
            // because a quaternion and its negative are the same rotation.
            animator.SetGoalRotation(goal, rotation * 3.0f);
            const Quaternionf back = animator.GetGoalRotation(goal);
            EXPECT_NEAR(1.0f, std::fabs(Dot(rotation, back)), 1e-5f) << goal;
            // Weights outside 0 to 1 come back as given, here 2.5 and further down -0.5; the
            // setters do not clamp them.
            animator.SetGoalWeightRotation(goal, 2.5f);
            EXPECT_EQ(2.5f, animator.GetGoalWeightRotation(goal));
            animator.SetHintPosition(goal, kGoal);
            animator.SetHintWeightPosition(goal, -0.5f);
            EXPECT_EQ(kGoal, animator.GetHintPosition(goal));
            EXPECT_EQ(-0.5f, animator.GetHintWeightPosition(goal));
            EXPECT_EQ(0.0f, pose.m_GoalArray[goal].m_HintT.w);
        }
        // Each look-at weight writes its own component alone.
        const struct
        {
            void (Animator::*set)(float);
            int component;
        } weights[] = {{&Animator::SetLookAtClampWeight, 0},
                       {&Animator::SetLookAtBodyWeight, 1},
                       {&Animator::SetLookAtHeadWeight, 2},
                       {&Animator::SetLookAtEyesWeight, 3}};
        for (const auto& w : weights)
        {
            // A copy from before the call, so the three other components can be compared with what
            // they were. The component's own value is 0.125 plus its index, such as 2.125 for the
            // head, which a float holds exactly.
            const math::float4 before = pose.m_LookAtWeight;
            (animator.*w.set)(0.125f + float(w.component));
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(c == w.component ? 0.125f + float(c) : (&before.x)[c], (&pose.m_LookAtWeight.x)[c]) << w.component << c;
        }
        animator.SetLookAtPosition(kGoal);
        EXPECT_EQ(kGoal.z, pose.m_LookAtPosition.z);
        EXPECT_EQ(0.0f, pose.m_LookAtPosition.w);
    };
    Run({&animator}, 0.1f);
    // The checks above sit inside the callback and would pass unnoticed if it were never called.
    EXPECT_TRUE(called);
}

TEST_F(AnimatorCallbackTest, BoneTransformsAnswerOnlyMappedBonesWithSkeletonNodes)
{
    Animator& animator = Humanoid();
    Run({&animator}, 0.1f);
    const struct
    {
        // Null is expected both for bones that have no transform in this rig and for numbers that
        // are no bone at all, such as -5 and 1000. None of these may read outside a table.
        int bone;
        const char* name; // null: no transform
    } cases[] = {{0, "pelvis"}, {5, "foot_L"}, {24, "thumb_01_L"}, {38, nullptr},
                 {45, nullptr}, {-5, nullptr}, {54, nullptr},      {1000, nullptr}};
    for (const auto& c : cases)
    {
        Transform* bone = animator.GetBoneTransform(c.bone);
        EXPECT_EQ(c.name != nullptr, bone != nullptr) << c.bone;
        if (bone != nullptr && c.name != nullptr)
        {
            EXPECT_EQ(std::string(c.name), bone->GetGameObject().GetName()) << c.bone;
            EXPECT_TRUE(animator.IsBoneTransform(bone));
        }
    }
    // A transform hung below a bone is not a bone itself.
    EXPECT_FALSE(animator.IsBoneTransform(&scene.Add("prop", animator.GetBoneTransform(17))));
    EXPECT_FALSE(animator.IsBoneTransform(nullptr));
    // A human node without a skeleton node answers null, not a slot before
    // the binding's table.
    const gaitrix::animation::AvatarConstant& constant = *animator.GetDataSet().m_AvatarConstant;
    const int humanIndex = HumanTrait::GetBoneId(&constant, 5);
    // A negative index would make the write below land outside the array, so the test stops here.
    ASSERT_GE(humanIndex, 0);
    // The avatar's constant is changed in place to try the two edges: -1, for a human node without
    // a skeleton node, and the binding count, the first index past the table's end. The old value
    // is put back, and the last check shows that the entry alone caused the nulls.
    SInt32& entry = const_cast<SInt32&>(constant.m_HumanSkeletonIndexArray[humanIndex]);
    const SInt32 kept = entry;
    entry = -1;
    EXPECT_EQ(nullptr, animator.GetBoneTransform(5));
    entry = SInt32(animator.GetDataSet().m_AvatarBindingConstant->skeletonBindingsCount);
    EXPECT_EQ(nullptr, animator.GetBoneTransform(5));
    entry = kept;
    EXPECT_NE(nullptr, animator.GetBoneTransform(5));
}

TEST_F(AnimatorCallbackTest, FootSettingsLastUntilTheDataSetIsRebuilt)
{
    Animator& animator = Humanoid();
    EXPECT_EQ(1.0f, animator.GetFeetPivotActive());
    EXPECT_GT(animator.GetLeftFeetBottomHeight(), 0.0f);
    EXPECT_GT(animator.GetRightFeetBottomHeight(), 0.0f);
    animator.SetFeetPivotActive(0.5f);
    animator.SetStabilizeFeet(true);
    animator.SetLayersAffectMassCenter(true);
    EXPECT_EQ(0.5f, animator.GetFeetPivotActive());
    EXPECT_TRUE(animator.GetStabilizeFeet());
    EXPECT_TRUE(animator.GetLayersAffectMassCenter());
    // The settings live in the data set, so a rebuild brings back the defaults: 1 for the pivot
    // and false for the other two.
    animator.Rebind();
    EXPECT_EQ(1.0f, animator.GetFeetPivotActive());
    EXPECT_FALSE(animator.GetStabilizeFeet());
    EXPECT_FALSE(animator.GetLayersAffectMassCenter());

    // The same again for the other way to lose the data set, a change of controller. The value is
    // first moved off its default, so that a return to 1 can be seen.
    animator.SetFeetPivotActive(0.5f);
    CallbackController* other = static_cast<CallbackController*>(
        m_Objects.Track(Object::Produce(kCallbackControllerClassID, 0, kMemBaseObject, kCreateRegistered)));
    other->clips.push_back(PPtr<AnimationClip>(clip));
    animator.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(other));
    animator.GetAvatarConstant();
    EXPECT_EQ(1.0f, animator.GetFeetPivotActive());
}

TEST_F(AnimatorCallbackTest, TheBodyAndMusclesOfAHumanoid)
{
    Animator& animator = Humanoid();
    Run({&animator}, 0.1f);
    // Unlike the IK goals, the body's position and rotation can be set and read back outside the
    // callback.
    animator.SetBodyPosition(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), animator.GetBodyPosition());
    EXPECT_EQ(0.0f, animator.GetDataSet().m_AvatarOutput->m_HumanPose->m_RootX.t.w);
    const Quaternionf turned = NormalizeSafe(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    animator.SetBodyRotation(turned);
    EXPECT_NEAR(1.0f, std::fabs(Dot(turned, animator.GetBodyRotation())), 1e-6f);

    float value = 7.0f;
    // An unknown hash returns false but still writes 0. The 7 put in beforehand shows the
    // difference between writing zero and leaving the value alone.
    EXPECT_FALSE(animator.GetMuscleValue(12345, &value));
    EXPECT_EQ(0.0f, value);
    value = 7.0f;
    // A known muscle returns true; its value is 0 because the clip animates the pelvis transform
    // and no muscle.
    EXPECT_TRUE(animator.GetMuscleValue(int(gaitrix::processCRC32(gaitrix::animation::GetMuscleCurveName(3))), &value));
    EXPECT_EQ(0.0f, value);

    Animator& bare = scene.AddComponent<Animator>(scene.Add("Bare", nullptr), CLASS_Animator);
    // Without an avatar every getter still answers with a neutral value, and nothing is read from
    // a data set that does not exist.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), bare.GetBodyPosition());
    EXPECT_EQ(Quaternionf::identity(), bare.GetBodyRotation());
    EXPECT_EQ(nullptr, bare.GetBoneTransform(0));
    EXPECT_FALSE(bare.GetMuscleValue(int(gaitrix::processCRC32(gaitrix::animation::GetMuscleCurveName(3))), &value));
}
TEST_F(AnimatorCallbackTest, AnOptimisedHumanoidAnswersItsExposedHipsOnly)
{
    for (bool exposeHips : {true, false})
    {
        Animator& animator = Humanoid();
        // The pelvis stands last so that passing a count of 1 leaves it out while the thigh stays
        // exposed in both rounds.
        const OrvikStr exposed[] = {"pelvis/thigh_L", "pelvis"};
        OptimizeTransformHierarchy(animator.GetGameObject(), exposed, exposeHips ? 2 : 1);
        ASSERT_FALSE(animator.GetHasTransformHierarchy());
        // The transforms have just been rearranged, so the animator must bind again before it is
        // asked for bones.
        animator.Rebind();
        Transform* hips = animator.GetBoneTransform(0);
        EXPECT_EQ(exposeHips, hips != nullptr);
        if (hips != nullptr)
        {
            EXPECT_EQ(std::string("pelvis"), hips->GetGameObject().GetName());
            EXPECT_EQ(&animator.GetComponent<Transform>(), hips->GetParent());
            EXPECT_TRUE(animator.IsBoneTransform(hips));
        }
        // Found even in the round without the pelvis: an exposed bone does not depend on its
        // parent bone being exposed.
        Transform* thigh = animator.GetBoneTransform(1);
        ASSERT_NE(nullptr, thigh);
        EXPECT_EQ(std::string("thigh_L"), thigh->GetGameObject().GetName());
        EXPECT_EQ(nullptr, animator.GetBoneTransform(5)) << "not exposed";
        scene.DestroyAll();
    }
}

} // namespace
