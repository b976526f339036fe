// The animators' batch evaluation without scripts: which animators a batch
// evaluates and with which step, the physics-step list, the job buffer on
// the stack and on the heap, culling, the pose readers' fence, and equal
// results for any number of workers; built-in root motion taken by a real
// kinematic body and character controller of the physics module.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/GaitrixAnimation.h"
#include "Runtime/Animation/GaitrixClipBuilder.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"
#include "Runtime/Interfaces/AnimatorSkinMatrices.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Dynamics3/CharacterController.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicMaterial.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Testing/LogCapture.h"
#include "Testing/ControllerFixtures.h"
#include "Testing/SettingsTestSupport.h"
#include "Testing/TestAnimatorController.h"
#include "Testing/TestHierarchy.h"

namespace
{
using Hierarchy = TestHierarchy;
const int kPipelineControllerClassID = 293;
// Plain numbers used directly as the value ids of the controller, so tests address parameters
// without hashing names.
const UInt32 kSpeed = 101, kCount = 102, kGrounded = 103, kJump = 104;
// Runs in step with the types array in GetAsset: entry i gives the id of the value whose type is
// entry i there.
const UInt32 kParameterIDs[] = {kSpeed, kCount, kGrounded, kJump};

// One layer playing one state of one clip of length 1: the state's time is
// the time the animator was advanced by.
class PipelineController : public TestAnimatorController
{
public:
    PipelineController(MemLabelId label, ObjectCreationMode mode) : TestAnimatorController(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kPipelineControllerClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode)
    {
        // Allocated on a 16-byte boundary, unlike the two plain components below.
        return ORVIK_NEW_ALIGNED(PipelineController, label, 16)(label, mode);
    }
    // Builds the constant on the first call and returns the same pointer afterwards. Shape and
    // loop are read only at that moment, so a test must set them before it adds the first
    // animator; a later change has no effect on this controller.
    gaitrix::animation::ControllerConstant* GetAsset() override
    {
        if (m_Constant != nullptr)
            return m_Constant;
        gaitrix::memory::ChainedAllocator& chain = m_Chain;
        gaitrix::animation::BlendTreeConstant* tree = nullptr;
        if (shape == kBlend)
        {
            // Clip 0 at a speed of 0, clip 1 at 1.
            const UInt32 children[] = {1, 2};
            const float thresholds[] = {0.0f, 1.0f};
            // The root blends by kSpeed and names its children by their index in this array, 1 and
            // 2. A speed of 0.25 lies a quarter of the way between thresholds 0 and 1, which gives
            // the leaves weights of 0.75 and 0.25.
            gaitrix::animation::BlendTreeNodeConstant* nodes[] = {
                gaitrix::animation::CreateBlendTreeNodeConstant(kSpeed, 2, children, thresholds, chain),
                gaitrix::animation::CreateBlendTreeNodeConstant(0, 1.0f, false, 0.0f, chain),
                gaitrix::animation::CreateBlendTreeNodeConstant(1, 1.0f, false, 0.0f, chain)};
            tree = gaitrix::animation::CreateBlendTreeConstant(nodes, 3, chain);
        }
        else
            tree = gaitrix::animation::CreateBlendTreeConstant(0, chain);
        gaitrix::statemachine::TransitionConstant* transition = nullptr;
        if (shape == kTransition)
            // To the second state from half the first, over half of it.
            transition = gaitrix::statemachine::CreateTransitionConstant(nullptr, 0, 1, 0.5f, 0.0f, 0.5f, true, 0, false, false,
                                                                         kTransitionPath, kTransitionName, kTransitionUser, chain);
        // Both states are built for each shape, with ids 1 and 2 and the same tree. Only the count
        // given to the machine decides whether the second exists for it, which is why HasState(0,
        // 2) is false for a single state.
        gaitrix::statemachine::StateConstant* states[] = {
            gaitrix::statemachine::CreateStateConstant(&transition, transition != nullptr ? 1 : 0, 1.0f, false, true, false, 0.0f, &tree, 1,
                                                       1, 1, 1, 0, loop, chain),
            gaitrix::statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, true, false, 0.0f, &tree, 1, 2, 2, 2, 0, loop, chain)};
        gaitrix::statemachine::StateMachineConstant* machine =
            gaitrix::statemachine::CreateStateMachineConstant(states, shape == kTransition ? 2 : 1, 0, nullptr, 0, nullptr, 0, 1, chain);
        gaitrix::animation::LayerConstant* layer = gaitrix::animation::CreateLayerConstant(0, 0, chain);
        // Parameters "Speed" (float), "Count" (int), "Grounded" (bool) and
        // "Jump" (trigger).
        const UInt32 types[] = {gaitrix::kValueTypeFloat, gaitrix::kValueTypeInt, gaitrix::kValueTypeBool, gaitrix::kValueTypeTrigger};
        gaitrix::ValueArrayConstant* values = gaitrix::CreateValueArrayConstant(types, 4, chain);
        for (UInt32 i = 0; i < 4; ++i)
            values->m_ValueArray[i].m_ID = kParameterIDs[i];
        // GetLayerIndex finds the layer by the hash of its name, so this is what makes "Base"
        // answer 0.
        layer->m_Binding = gaitrix::processCRC32("Base");
        // Defaults are stored per type: index 0 of the floats is "Speed" and index 0 of the ints
        // is "Count". The bool and the trigger are not set here.
        gaitrix::ValueArray* defaults = gaitrix::CreateValueArray(values, chain);
        defaults->m_FloatValues[0] = 0.5f;
        defaults->m_IntValues[0] = 7;
        m_Constant = gaitrix::animation::CreateControllerConstant(1, &layer, 1, &machine, values, defaults, chain);
        return m_Constant;
    }
    bool HasMultiThreadedStateMachine() const override { return true; }
    gaitrix::animation::ControllerConstant* BuildCustomController(const AnimationClip&, gaitrix::memory::Allocator&) const override
    {
        return nullptr;
    }

    // Copied into both states when the constant is built. The match-target test sets it per case
    // and makes a new controller each time.
    bool loop = true;
    // One state; two joined by a transition at exit time 0.5; one state
    // blending two clips by "Speed".
    enum Shape
    {
        kSingle,
        kTransition,
        kBlend,
    };
    Shape shape = kSingle;
    // These have no definition outside the class, and EXPECT_EQ binds its arguments to references.
    // The tests therefore wrap them in int(...), which reads the value only.
    static const UInt32 kTransitionPath = 501, kTransitionName = 502, kTransitionUser = 503;

private:
    // Owns all memory of the constant, so m_Constant is never freed on its own and is valid for as
    // long as the controller lives.
    gaitrix::memory::ChainedAllocator m_Chain{4096};
    gaitrix::animation::ControllerConstant* m_Constant = nullptr;
};

const int kMoverClassID = 294;

// Moves its object itself, as a physics body does: takes the root motion
// and marks it applied.
class RootMotionReceiver : public Orvik::Component
{
public:
    RootMotionReceiver(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kMoverClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(RootMotionReceiver, label)(label, mode); }
    // The receiver arrives as a void pointer to the Component part, so it is cast back to
    // Component first and only then to the real class.
    static void OnMove(void* receiver, int, MessageData& data)
    {
        // The message carries a pointer to the sender's data. Setting didApply therefore reaches
        // the animator, which then leaves the object where it is.
        RootMotionData& motion = *data.GetData<RootMotionData*>();
        static_cast<RootMotionReceiver*>(static_cast<Orvik::Component*>(receiver))->received = motion.deltaPosition;
        motion.didApply = true;
    }
    // Starts at a value that no test produces as a delta, so a receiver that was never called does
    // not match by chance.
    Vector3f received = Vector3f(-1.0f, -1.0f, -1.0f);
};

const int kListenerClassID = 295;

// Hears the transform changes of its object, and on which thread.
class ChangeListener : public Orvik::Component
{
public:
    ChangeListener(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kListenerClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(ChangeListener, label)(label, mode); }
    // Keeps one mask and one thread id per message. The two lists grow together, so their length
    // is also the number of messages heard.
    static void OnChanged(void* receiver, int, MessageData& data)
    {
        ChangeListener& listener = *static_cast<ChangeListener*>(static_cast<Orvik::Component*>(receiver));
        listener.masks.push_back(data.GetData<int>());
        listener.threads.push_back(std::this_thread::get_id());
    }
    std::vector<int> masks;
    std::vector<std::thread::id> threads;
};

// Prepares the engine once for the whole program in an order that matters: classes first, then
// their initialisation, then message identifiers, then handlers. It is shared by all tests of the
// binary.
class PipelineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterObjectModelClasses();
        RegisterClass_AnimationClip();
        RegisterClass_Motion();
        RegisterClass_RuntimeAnimatorController();
        RegisterClass_Animator();
        RegisterClass_Avatar();
        RegisterClass_TimeManager();
        RegisterClass_Renderer();
        RegisterClass_ZeruVizorozud();
        RegisterClass_MonoScript();
        ClassRegistrationContext physics;
        // The physics classes are registered before the first InitializeAllClasses, so that they
        // take part in it. The module's own start-up and the physics manager's initialisation
        // follow it.
        RegisterModuleClasses_Physics(physics);
        Object::InitializeAllClasses();
        InitializeStdConverters();
        PhysicMaterial::InitializeClass();
        InitializeModule_Physics();
        PhysicsManager::InitializeClass();
        Object::RegisterClass(kPipelineControllerClassID, CLASS_RuntimeAnimatorController, "PipelineController", sizeof(PipelineController),
                              PipelineController::PRODUCE, false, false);
        Object::RegisterClass(kMoverClassID, CLASS_Component, "RootMotionReceiver", sizeof(RootMotionReceiver), RootMotionReceiver::PRODUCE,
                              false, false);
        Object::RegisterClass(kListenerClassID, CLASS_Component, "ChangeListener", sizeof(ChangeListener), ChangeListener::PRODUCE, false,
                              false);
        // A second pass, for the three test classes registered after the first one. Their parent
        // classes are already known by then.
        Object::InitializeAllClasses();
        // Handlers are registered against message identifiers, so these are set up before the two
        // registrations below.
        Orvik::GameObject::InitializeMessageIdentifiers();
        Animator::InitializeClass();
        Rigidbody::InitializeClass();
        Collider::InitializeClass();
        CharacterController::InitializeClass();
        Orvik::GameObject::RegisterMessageHandler(kMoverClassID, kAnimatorMoveBuiltin, RootMotionReceiver::OnMove, kMessageParamRootMotion);
        Orvik::GameObject::RegisterMessageHandler(kListenerClassID, kTransformChanged, ChangeListener::OnChanged, kMessageParamInt);
        // Comes last, after both test handlers are registered, so that they are taken into the
        // handler tables.
        Orvik::GameObject::InitializeMessageHandlers();
    }
};
::testing::Environment* const s_PipelineEnvironment = ::testing::AddGlobalTestEnvironment(new PipelineEnvironment);

// Gives each test one controller and one clip that moves "Bone". Animators are added by the test
// and kept in a list, which Run evaluates as one batch and TearDown destroys. A test that destroys
// animators itself must clear the list too.
class AnimatorPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The step depends on the world playing: the physics test turns this off to get a fixed
        // step that takes no time.
        SetIsWorldPlaying(true);
        controller = static_cast<PipelineController*>(Object::Produce(kPipelineControllerClassID, 0, kMemBaseObject, kCreateRegistered));
        clip = ProduceObject<AnimationClip>();
        controllerfixtures::FillClip(
            *clip, {controllerfixtures::Varying(controllerfixtures::TransformAt(OrvikEngine::Animation::ComputeBindingHash("Bone"), 1))});
        controller->clips.push_back(PPtr<AnimationClip>(clip));
    }
    // Animators go first, because they refer to the controller and the controller refers to the
    // clip. The job system goes last, and only if the test made one.
    void TearDown() override
    {
        for (Animator* animator : animators)
            DestroyObjectHighLevel(&animator->GetGameObject(), true);
        animators.clear();
        DestroyObjectHighLevel(controller, true);
        DestroyObjectHighLevel(clip, true);
        SetIsWorldPlaying(false);
        if (HasJobSystem())
            DestroyJobSystem();
    }
    // Makes "Character" with a child "Bone", which is the path the clip's binding names. The modes
    // are set before the controller, so the animator already has them when the controller is
    // attached.
    Animator& Add(int updateMode = Animator::kUpdateNormal, int culling = Animator::kCullAlwaysAnimate)
    {
        Transform& root = scene.Add("Character");
        scene.Add("Bone", &root);
        Animator& animator = scene.AddComponent<Animator>(root, CLASS_Animator);
        animator.SetUpdateMode(updateMode);
        animator.SetCullingMode(culling);
        animator.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(controller));
        animators.push_back(&animator);
        return animator;
    }
    // Reads the time from the workspace of the last evaluation on layer 0. The clip lasts one
    // second, so at speed 1 the value equals the seconds advanced.
    static float StateTime(const Animator& animator)
    {
        const gaitrix::animation::ControllerWorkspace* workspace = animator.GetDataSet().m_AvatarWorkspace->m_ControllerWorkspace;
        return workspace->m_StateMachineOutputs[0]->m_CurrentState.m_Time;
    }
    // One frame in two calls over the whole list: the forward stage, then the write stage. The
    // unscaled delta matters only to animators in unscaled mode.
    void Run(float delta, float unscaled = 0.0f)
    {
        Animator::UpdateAvatars(animators.data(), animators.size(), delta, true, false, unscaled);
        Animator::UpdateAvatars(animators.data(), animators.size(), delta, false, true, unscaled);
    }

    Hierarchy scene;
    PipelineController* controller = nullptr;
    AnimationClip* clip = nullptr;
    std::vector<Animator*> animators;
};

TEST_F(AnimatorPipelineTest, StoppedTimeLeavesNormalAnimatorsAndAdvancesUnscaledOnesByRealTime)
{
    Animator& normal = Add(Animator::kUpdateNormal);
    Animator& unscaled = Add(Animator::kUpdateUnscaledTime);
    ASSERT_TRUE(normal.IsInitialize());
    // Four steps of 0.125 add up to exactly 0.5 in binary, so no rounding hides a missed or
    // doubled step.
    for (int frame = 0; frame < 4; ++frame)
        Run(0.0f, 0.125f);
    EXPECT_FLOAT_EQ(0.0f, StateTime(normal));
    EXPECT_FLOAT_EQ(0.5f, StateTime(unscaled));
    EXPECT_EQ(0.0f, normal.GetDataSet().m_AvatarInput->m_DeltaTime);
}

TEST_F(AnimatorPipelineTest, APhysicsAnimatorAdvancesOncePerFixedStepAndNeverWithTheFrame)
{
    ScopedTimeManager time;
    time->SetFixedDeltaTime(0.02f);
    Animator& physics = Add(Animator::kUpdatePhysics);
    // A physics animator is listed for fixed steps only, so the ordinary frame update has nothing
    // to evaluate.
    ASSERT_EQ(1u, GetAnimatorManager().GetFixedAnimators().size());
    EXPECT_TRUE(GetAnimatorManager().GetAnimators().empty());
    // Each fixed step adds the manager's 0.02, so three of them give 0.06.
    for (int step = 0; step < 3; ++step)
    {
        GetAnimatorManager().FixedUpdateFKMove();
        GetAnimatorManager().FixedUpdateRetargetIKWrite();
    }
    EXPECT_NEAR(0.06f, StateTime(physics), 1e-6f);
    // A frame without a fixed step leaves it.
    GetAnimatorManager().UpdateFKMove();
    // The ordinary pair of stages runs over the empty list and must not move the physics animator.
    GetAnimatorManager().UpdateRetargetIKWrite();
    EXPECT_NEAR(0.06f, StateTime(physics), 1e-6f);
    // Nor does a fixed step of no time.
    SetIsWorldPlaying(false);
    // With the world stopped the fixed step passes no time, so even a physics animator stays at
    // 0.06.
    GetAnimatorManager().FixedUpdateFKMove();
    EXPECT_NEAR(0.06f, StateTime(physics), 1e-6f);
}

TEST_F(AnimatorPipelineTest, TheStackAndTheHeapJobBufferGiveEqualResults)
{
    CreateJobSystem(2);
    // The list only grows between rounds, from 1 to 124 to 125, so animators from earlier rounds
    // already have some time on them.
    for (size_t count : {size_t(1), size_t(124), size_t(125)})
    {
        while (animators.size() < count)
            Add();
        for (Animator* animator : animators)
            animator->SetSpeed(1.0f);
        std::vector<float> before;
        // Taken per animator because of those different starting times. The check below compares
        // each with its own value plus 0.05.
        for (Animator* animator : animators)
            before.push_back(StateTime(*animator));
        Run(0.05f);
        for (size_t i = 0; i < animators.size(); ++i)
            EXPECT_NEAR(before[i] + 0.05f, StateTime(*animators[i]), 1e-6f) << count << " animators, #" << i;
    }
}

TEST_F(AnimatorPipelineTest, CullingSkipsWhatTheModeSays)
{
    Animator& always = Add(Animator::kCullAlwaysAnimate);
    Animator& transforms = Add(Animator::kUpdateNormal, Animator::kCullUpdateTransforms);
    Animator& completely = Add(Animator::kUpdateNormal, Animator::kCullCompletely);
    // No renderer below: never visible, so never written.
    Run(0.1f);
    // A second frame is needed to show the modes apart: by now an animator that is written has
    // finished its first evaluation.
    Run(0.1f);
    // There is no renderer under any of the three, so nothing can make them visible.
    EXPECT_FALSE(transforms.IsVisible());
    EXPECT_NEAR(0.2f, StateTime(always), 1e-6f);
    // The write stage ended its first evaluation, unlike for the two culled animators below.
    EXPECT_FALSE(always.GetDataSet().m_AvatarMemory->m_FirstEval);
    // Culling mode 1 runs the forward stage but writes nothing; its first
    // evaluation is not over (so no feet pivot correction yet).
    EXPECT_NEAR(0.2f, StateTime(transforms), 1e-6f);
    EXPECT_TRUE(transforms.GetDataSet().m_AvatarWorkspace->m_ControllerWorkspace->m_WritePending == false);
    EXPECT_TRUE(transforms.GetDataSet().m_AvatarMemory->m_FirstEval);
    // Culling mode 2 runs its forward stage until it has once been written.
    EXPECT_NEAR(0.2f, StateTime(completely), 1e-6f);
    EXPECT_TRUE(completely.GetDataSet().m_AvatarMemory->m_FirstEval);
}

// The expected times follow from three runs of 0.1 and a catch-up of 0.25. Never seen: 0.3, then
// 0.55. Seen before and culled completely: 0.1 + 0.25 = 0.35, the next two runs add nothing, then
// 0.6. Seen before with transforms culled: 0.35 + 0.2 = 0.55, and coming into view only writes
// that pending result.
TEST_F(AnimatorPipelineTest, ComingIntoViewCatchesUpAtOnce)
{
    ScopedTimeManager time;
    // This is the frame delta that a catch-up uses, chosen unlike the 0.1 of the runs so that the
    // two can be told apart in the sum.
    time->SetDeltaTimeHack(0.25f);
    const struct
    {
        int culling;
        bool seenBefore; // in view for its first catch-up, then out of view
        float before;
        float after;
    } cases[] = {{Animator::kCullCompletely, false, 0.3f, 0.55f},
                 {Animator::kCullUpdateTransforms, false, 0.3f, 0.55f},
                 {Animator::kCullCompletely, true, 0.35f, 0.6f},
                 {Animator::kCullUpdateTransforms, true, 0.55f, 0.55f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.culling << (c.seenBefore ? " seen before" : " never seen"));
        Animator& animator = Add(Animator::kUpdateNormal, c.culling);
        Run(0.1f);
        if (c.seenBefore)
        {
            // The first call catches up and writes, which ends the first evaluation. The second
            // puts the animator out of view again for the runs that follow.
            animator.SetVisibleRenderers(true);
            animator.SetVisibleRenderers(false);
        }
        Run(0.1f);
        Run(0.1f);
        ASSERT_FALSE(animator.IsVisible());
        EXPECT_NEAR(c.before, StateTime(animator), 1e-6f);
        // In view: written in the same call. One culled completely, and one
        // whose first evaluation was never written, first run the forward
        // stage by the frame's delta.
        animator.SetVisibleRenderers(true);
        // No Run lies between this check and the change of visibility, so the advance was made
        // inside SetVisibleRenderers.
        EXPECT_NEAR(c.after, StateTime(animator), 1e-6f);
        EXPECT_FALSE(animator.GetDataSet().m_AvatarWorkspace->m_ControllerWorkspace->m_WritePending);
        EXPECT_FALSE(animator.GetDataSet().m_AvatarMemory->m_FirstEval);
        // The next case needs an animator of its own, and the list must not keep the destroyed
        // one.
        DestroyObjectHighLevel(&animator.GetGameObject(), true);
        animators.clear();
    }
}

// Atomic because a worker raises it while the test's thread reads it.
std::atomic<int> s_PoseReaders{0};
void ReadPose(void*)
{
    ++s_PoseReaders;
}

TEST_F(AnimatorPipelineTest, APoseReaderFinishesBeforeTheForwardStage)
{
    CreateJobSystem(1);
    s_PoseReaders = 0;
    Animator& animator = Add();
    // Puts the reader on the animator's own pose fence, just as a system that reads the pose
    // would.
    ScheduleJobInternal(animator.GetGlobalSpacePoseFence(), ReadPose, nullptr);
    Animator* one = &animator;
    // Forward stage only. The counter can be 1 straight after the call only if the stage waited
    // for the reader, since nothing else here completes the fence.
    Animator::UpdateAvatars(&one, 1, 0.1f, true, false, 0.0f);
    EXPECT_EQ(1, s_PoseReaders.load());
    EXPECT_TRUE(IsFenceDone(animator.GetGlobalSpacePoseFence()));
}

TEST_F(AnimatorPipelineTest, SkinMatrixJobsOfTwentyRenderersFollowTheWriteJobOfTheirAnimator)
{
    CreateJobSystem(3);
    // A generic avatar of the root and "Bone".
    gaitrix::memory::ChainedAllocator chain(4096);
    // Two nodes, the root with parent -1 and "Bone" under node 0. The ids are hashes of the paths,
    // and the root's path is empty.
    gaitrix::skeleton::Skeleton* skeleton = gaitrix::skeleton::CreateSkeleton(2, 0, chain);
    UInt32* names = gaitrix::memory::ConstructArray<UInt32>(2, chain);
    skeleton->m_Node[0].m_ParentId = -1;
    skeleton->m_Node[1].m_ParentId = 0;
    skeleton->m_ID[0] = names[0] = gaitrix::processCRC32("");
    skeleton->m_ID[1] = names[1] = gaitrix::processCRC32("Bone");
    gaitrix::skeleton::SkeletonPose* skeletonPose = gaitrix::skeleton::CreateSkeletonPose(*skeleton, chain);
    skeletonPose->m_X[1].t = math::float4(0, 1, 0, 0);
    gaitrix::animation::AvatarConstant* constant =
        gaitrix::animation::CreateAvatarConstant(skeleton, skeletonPose, skeletonPose, nullptr, nullptr, -1, math::xform(), chain);
    // The name ids repeat the skeleton's ids in the same order, so index 1 means "Bone" in both.
    constant->m_SkeletonNameIDCount = 2;
    constant->m_SkeletonNameIDArray = names;
    Avatar* avatar = ProduceObject<Avatar>();
    avatar->SetAsset(constant, Avatar::TOSVector());
    Animator& animator = Add();
    animator.SetAvatar(PPtr<Avatar>(avatar));
    // The pose has no transforms to go to, so the test reads it from the avatar's output.
    animator.SetHasTransformHierarchy(false);
    GaitrixAnimation animation;
    const int kRenderers = 20;
    // The jobs keep a pointer to this data, so it must outlive them. It is declared outside the
    // frame loop, and each frame completes its jobs before the next begins.
    const std::vector<uint16_t> nodes = {0, 1};
    SharedMeshData* shared = ORVIK_NEW_ALIGNED(SharedMeshData, kMemVertexData, 16)(kMemVertexData);
    // With identity bind poses the result is the pose alone, relative to the root, so it can be
    // compared with a simple difference of positions.
    shared->m_Skinning.m_BindPose.assign(2, Matrix4x4f::identity);
    // Two matrices per renderer. Renderer r writes entries 2r and 2r + 1, so the jobs never share
    // an output element.
    std::vector<Matrix4x4f> out(size_t(kRenderers) * 2);
    for (int frame = 0; frame < 3; ++frame)
    {
        Run(0.1f);
        // Each renderer's job waits for the pose and leaves its own fence
        // for the next writer, as the skinned renderers do.
        for (int r = 0; r < kRenderers; ++r)
        {
            CalculateSkinMatricesTask* task =
                static_cast<CalculateSkinMatricesTask*>(ORVIK_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CalculateSkinMatricesTask), 16));
            *task = {&animator, nodes.data(), 0, 2, shared, out.data() + r * 2};
            // One reference per task, which the job gives up when it is done. The count of 1 after
            // 60 tasks shows that none was kept or dropped twice.
            shared->AddRef();
            JobFence& poseFence = animation.GetReadWriteGlobalSpaceSkeletonPoseFence(&animator);
            JobFence own;
            // The new job waits for whatever the pose fence holds: the animator's own work for the
            // first renderer and the previous renderer's job for the others.
            ScheduleJobDependsInternal(own, DoCalculateAnimatorSkinMatrices, task, poseFence);
            // The old fence can be dropped without waiting, because the job in "own" already
            // depends on it. Putting "own" in its place makes one chain of all the jobs.
            ClearFenceWithoutSync(poseFence);
            poseFence = own;
        }
        // The fence now holds the last renderer's job. Each job depends on the one before, so
        // completing it completes all twenty and the pose can be read.
        CompleteFenceInternal(animator.GetGlobalSpacePoseFence());
        const gaitrix::skeleton::SkeletonPose* pose = animator.GetDataSet().m_AvatarOutput->m_SkeletonPose;
        ASSERT_TRUE(animator.GetDataSet().m_AvatarMemory->m_SkeletonPoseOutputReady);
        const math::float4 root = pose->m_X[0].t, bone = pose->m_X[1].t;
        for (int r = 0; r < kRenderers; ++r)
        {
            // The odd entries belong to "Bone", and column 3 is the translation. It must equal the
            // bone's position minus the root's.
            EXPECT_NEAR(bone.x - root.x, out[size_t(r) * 2 + 1].Get(0, 3), 1e-5f) << frame << " " << r;
            EXPECT_NEAR(bone.y - root.y, out[size_t(r) * 2 + 1].Get(1, 3), 1e-5f) << frame << " " << r;
        }
    }
    EXPECT_EQ(1, shared->GetRefCount());
    // Gives up the test's own reference, the last one left.
    shared->Release(kMemVertexData);
    DestroyObjectHighLevel(avatar, true);
}

TEST_F(AnimatorPipelineTest, ResultsAreBitIdenticalForAnyNumberOfWorkers)
{
    std::vector<std::vector<float>> results;
    // No workers is the reference result; one and seven are compared with it.
    for (int workers : {0, 1, 7})
    {
        if (HasJobSystem())
            DestroyJobSystem();
        CreateJobSystem(workers);
        // New animators for each round, so they all start at time 0 and the rounds can be
        // compared.
        for (Animator* animator : animators)
            DestroyObjectHighLevel(&animator->GetGameObject(), true);
        animators.clear();
        // Speeds run from 0.5 to 2.4, so an animator given another's result would show.
        for (int i = 0; i < 20; ++i)
            Add().SetSpeed(0.5f + 0.1f * float(i));
        for (int frame = 0; frame < 5; ++frame)
            Run(0.033f);
        std::vector<float> times;
        for (Animator* animator : animators)
            times.push_back(StateTime(*animator));
        results.push_back(times);
    }
    // Compares the bits and not the values, so not even a last-digit difference or a changed sign
    // of zero passes.
    EXPECT_EQ(0, std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(results[0].data(), results[2].data(), results[0].size() * sizeof(float)));
}

TEST_F(AnimatorPipelineTest, AClipThatSamplesMoreCurvesThanItsBindingsSpanIsLeftOutAndTheCharacterPlaysOn)
{
    // Each clip samples more curves than its bindings account for: the
    // optimised animator's one clip output is sized by the bindings.
    using controllerfixtures::Curve;
    using controllerfixtures::FloatAt;
    using controllerfixtures::TransformAt;
    using controllerfixtures::Varying;
    const UInt32 bone = OrvikEngine::Animation::ComputeBindingHash("Bone");
    // The last two numbers go to FillClip: curves added on top, and a curve count, which is 0 in
    // the case that adds curves. Each case makes the clip sample more than its binding spans, for
    // example four values where a position takes three.
    const struct
    {
        const char* what;
        std::vector<Curve> curves;
        UInt32 extraCurves;
        UInt32 curveCount;
    } cases[] = {
        {"two curves past its one binding", {Varying(TransformAt(bone, 1))}, 2, 0},
        {"a rotation's four curves under a position", {Varying(TransformAt(bone, 1))}, 0, 4},
        {"a position's three curves under class 0", {Varying(FloatAt(bone, 1, 0))}, 0, 3},
    };
    CreateJobSystem(2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationClip* edited = ProduceObject<AnimationClip>();
        edited->SetName("Stride");
        controllerfixtures::FillClip(*edited, c.curves, c.extraCurves, c.curveCount);
        // A controller of its own: the bindings are built once per controller.
        PipelineController* shared = controller;
        // Add attaches whatever the member points to, so the new controller is put there for this
        // case and the shared one is restored afterwards.
        controller = static_cast<PipelineController*>(Object::Produce(kPipelineControllerClassID, 0, kMemBaseObject, kCreateRegistered));
        controller->clips.push_back(PPtr<AnimationClip>(edited));
        LogCapture log;
        Animator& animator = Add();
        ASSERT_TRUE(animator.GetAllowConstantClipSamplingOptimization());
        Transform& boneTransform = animator.GetTransform().GetChild(0);
        // A position the clip would overwrite if any of it were applied.
        boneTransform.SetLocalPosition(Vector3f(1, 2, 3));
        for (int frame = 0; frame < 3; ++frame)
            Run(0.1f);
        // The message comes once when the bindings are built, not once for each of the three
        // frames, and the next check shows that nothing else was logged.
        EXPECT_EQ(1, log.Count("The animation clip 'Stride' is left out of the controller's bindings", LogCapture::kAnyType));
        EXPECT_EQ(1u, log.Lines().size());
        EXPECT_NEAR(0.3f, StateTime(animator), 1e-6f) << "the character plays on";
        EXPECT_EQ(Vector3f(1, 2, 3), boneTransform.GetLocalPosition()) << "nothing of the clip was written";
        // The animator goes before the controller, and the controller before the clip, the same
        // order as in TearDown.
        DestroyObjectHighLevel(&animator.GetGameObject(), true);
        animators.clear();
        DestroyObjectHighLevel(controller, true);
        // TearDown destroys the member, so it must point to the fixture's own controller again.
        controller = shared;
        DestroyObjectHighLevel(edited, true);
    }
}

TEST_F(AnimatorPipelineTest, ParameterAccessorsAnswerByTypeAndState)
{
    Animator& animator = Add();
    // Each call is kept as a function and runs only in the loop below, in the order listed. The
    // reads after the loop depend on these writes.
    struct Case
    {
        const char* what;
        std::function<GetSetValueResult()> call;
        GetSetValueResult expected;
    };
    const Case cases[] = {
        {"float", [&] { return animator.SetFloat(kSpeed, 2.0f); }, kGetSetSuccess},
        {"int", [&] { return animator.SetInteger(kCount, 3); }, kGetSetSuccess},
        {"bool", [&] { return animator.SetBool(kGrounded, true); }, kGetSetSuccess},
        {"trigger", [&] { return animator.SetTrigger(kJump); }, kGetSetSuccess},
        {"trigger on a bool", [&] { return animator.SetTrigger(kGrounded); }, kGetSetSuccess},
        {"trigger on a float", [&] { return animator.SetTrigger(kSpeed); }, kParameterMismatchFailure},
        {"int on a float", [&] { return animator.SetInteger(kSpeed, 1); }, kParameterMismatchFailure},
        {"missing", [&] { return animator.SetTrigger(999); }, kParameterDoesNotExist},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.call()) << c.what;
    float speed = 0;
    int count = 0;
    bool jump = false;
    EXPECT_EQ(kGetSetSuccess, animator.GetFloat(kSpeed, speed, false));
    EXPECT_EQ(kGetSetSuccess, animator.GetInteger(kCount, count));
    EXPECT_EQ(kGetSetSuccess, animator.GetBool(kJump, jump));
    EXPECT_EQ(2.0f, speed);
    EXPECT_EQ(3, count);
    EXPECT_TRUE(jump);
    // A trigger reads like a bool: true once set, false after the reset.
    EXPECT_EQ(kGetSetSuccess, animator.ResetTrigger(kJump));
    EXPECT_EQ(kGetSetSuccess, animator.GetBool(kJump, jump));
    EXPECT_FALSE(jump);
    // A failed read answers zero.
    speed = 5.0f;
    // "Count" is an int, so the read fails. It still overwrites the 5 with 0, so a caller cannot
    // go on with an old value.
    EXPECT_EQ(kParameterMismatchFailure, animator.GetFloat(kCount, speed, false));
    EXPECT_EQ(0.0f, speed);
    EXPECT_TRUE(animator.HasParameter(kGrounded));
    EXPECT_FALSE(animator.HasParameter(999));
    EXPECT_EQ(kGetSetSuccess, animator.ParameterControlledByCurve(kSpeed));
    EXPECT_EQ(kParameterDoesNotExist, animator.ParameterControlledByCurve(999));
    // Playing back refuses every write.
    animator.SetSpeed(-1.0f);
    animator.SetRecorderModeForTesting(2);
    // SetTrigger on this float was a type mismatch above. Now the answer names playback, so that
    // check comes before the one on type.
    EXPECT_EQ(kParameterIsPlayingBack, animator.SetTrigger(kSpeed));
}

TEST_F(AnimatorPipelineTest, DampedFloatsMoveByTheirShareOfTheGap)
{
    Animator& animator = Add();
    float value = 0;
    // With a damping time of 0 the value jumps to the target at once.
    ASSERT_EQ(kGetSetSuccess, animator.SetFloatDamp(kSpeed, 1.0f, 0.0f, 0.1f));
    animator.GetFloat(kSpeed, value, false);
    EXPECT_EQ(1.0f, value);
    animator.SetFloat(kSpeed, 0.0f);
    // The step covers dt / (damp + dt) of the gap: 0.1 / 0.6 is one sixth of the way from 0 to 1.
    animator.SetFloatDamp(kSpeed, 1.0f, 0.5f, 0.1f);
    animator.GetFloat(kSpeed, value, false);
    EXPECT_NEAR(1.0f / 6.0f, value, 1e-6f);
}

TEST_F(AnimatorPipelineTest, ParametersListTheLayoutWithItsDefaults)
{
    Animator& animator = Add();
    // Parameters come in the order of the controller's value array, so index 1 is "Count" with its
    // default of 7 and index 3 is the trigger.
    const std::vector<AnimatorControllerParameter> parameters = animator.GetParameters();
    ASSERT_EQ(4u, parameters.size());
    EXPECT_EQ(AnimatorControllerParameterTypeFloat, parameters[0].GetType());
    EXPECT_EQ(0.5f, parameters[0].GetDefaultFloat());
    EXPECT_EQ(7, parameters[1].GetDefaultInt());
    EXPECT_EQ(AnimatorControllerParameterTypeTrigger, parameters[3].GetType());
    // The live value also begins at the default, before any Run.
    float speed = 0;
    animator.GetFloat(kSpeed, speed, false);
    EXPECT_EQ(0.5f, speed);
}

TEST_F(AnimatorPipelineTest, LayersByIndexAndName)
{
    // Made without Add, so it has no controller and is not in the list of animators. Layer 0 still
    // answers a weight of 1, any other index tried answers 0, and no name is found.
    Animator& unattached = scene.AddComponent<Animator>(scene.Add("Bare"), CLASS_Animator);
    EXPECT_EQ(1.0f, unattached.GetLayerWeight(0));
    EXPECT_EQ(0.0f, unattached.GetLayerWeight(1));
    EXPECT_EQ(-1, unattached.GetLayerIndex("Base"));

    Animator& animator = Add();
    EXPECT_EQ(0, animator.GetLayerIndex("Base"));
    EXPECT_EQ(-1, animator.GetLayerIndex("Other"));
    animator.SetLayerWeight(0, 0.25f);
    EXPECT_EQ(0.25f, animator.GetLayerWeight(0));
    LogCapture log;
    // Layer 3 does not exist. This check and the weight query after it log one message each, which
    // makes two.
    EXPECT_FALSE(animator.ValidateLayerIndex(3));
    EXPECT_EQ(0.0f, animator.GetLayerWeight(3));
    EXPECT_EQ(2, log.Count("Invalid Layer Index"));
}
} // namespace
namespace
{
TEST_F(AnimatorPipelineTest, StateQueriesFollowTheStateMachine)
{
    Animator& animator = Add();
    // State queries read the result of an evaluation, so a frame has to run first.
    Run(0.25f);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, Animator::kCurrentState, info));
    // The fixture's state uses 1 for its ids, and the full path hash is that number.
    EXPECT_EQ(1, info.fullPathHash);
    EXPECT_TRUE(info.loop);
    EXPECT_TRUE(animator.FindAnimatorStateInfo(0, 1, info));
    EXPECT_FALSE(animator.FindAnimatorStateInfo(0, 77, info));
    // Outside a transition there is no next state.
    EXPECT_FALSE(animator.IsInTransition(0));
    EXPECT_FALSE(animator.GetAnimatorStateInfo(0, Animator::kNextState, info));
    EXPECT_EQ("", animator.GetAnimatorStateName(0, false));
    EXPECT_TRUE(animator.HasState(0, 1));
    EXPECT_FALSE(animator.HasState(0, 2));
    dynamic_array<AnimatorClipInfo> clips(kMemTempAlloc);
    ASSERT_TRUE(animator.GetAnimatorClipInfo(0, true, clips));
    ASSERT_EQ(1u, clips.size());
    EXPECT_EQ(clip->GetInstanceID(), clips[0].clipInstanceID);
    EXPECT_FLOAT_EQ(1.0f, clips[0].weight);
    // Asking for the next state's clips succeeds outside a transition, but it empties the list
    // that still held one entry.
    ASSERT_TRUE(animator.GetAnimatorClipInfo(0, false, clips));
    EXPECT_TRUE(clips.empty());
}

TEST_F(AnimatorPipelineTest, ATransitionIsReportedOnlyWhileItRuns)
{
    // Set before Add, because the controller builds its constant only once.
    controller->shape = PipelineController::kTransition;
    Animator& animator = Add();
    AnimatorTransitionInfo info;
    // A marker: the failed query below must leave the caller's structure as it was.
    info.nameHash = 9;
    Run(0.25f);
    EXPECT_FALSE(animator.GetAnimatorTransitionInfo(0, info));
    EXPECT_EQ(9, info.nameHash);
    // Past the exit time of 0.5: a quarter into a transition of 0.5.
    Run(0.5f);
    ASSERT_TRUE(animator.GetAnimatorTransitionInfo(0, info));
    EXPECT_EQ(int(PipelineController::kTransitionPath), info.fullPathHash);
    EXPECT_EQ(int(PipelineController::kTransitionName), info.nameHash);
    EXPECT_EQ(int(PipelineController::kTransitionUser), info.userNameHash);
    EXPECT_FALSE(info.anyState);
    EXPECT_EQ(int(gaitrix::statemachine::kTransitionTypeTransition), info.transitionType);
    // The state is at 0.75 and the transition began at 0.5, so 0.25 of its length of 0.5 has
    // passed, which is half.
    EXPECT_NEAR(0.5f, info.normalizedTime, 1e-5f);
    AnimatorStateInfo next;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, Animator::kNextState, next));
    EXPECT_EQ(2, next.fullPathHash);
    // A layer that does not exist is answered with false.
    EXPECT_FALSE(animator.GetAnimatorTransitionInfo(4, info));

    // A requested cross-fade has no constant: no identifiers, any state.
    Run(1.0f);
    // The second of time before this ended the first transition, so the next report can only come
    // from the request.
    ASSERT_FALSE(animator.IsInTransition(0));
    animator.GotoState(0, 1, 0.0f, 0.5f, 0.0f);
    Run(0.1f);
    ASSERT_TRUE(animator.GetAnimatorTransitionInfo(0, info));
    EXPECT_EQ(0, info.fullPathHash);
    EXPECT_EQ(0, info.nameHash);
    EXPECT_EQ(0, info.userNameHash);
    EXPECT_TRUE(info.anyState);
    EXPECT_EQ(0, info.transitionType);
}

TEST_F(AnimatorPipelineTest, ABlendStateGivesItsTreeAndItsLeavesByWeight)
{
    controller->shape = PipelineController::kBlend;
    AnimationClip* second = ProduceObject<AnimationClip>();
    controllerfixtures::FillClip(
        *second, {controllerfixtures::Varying(controllerfixtures::TransformAt(OrvikEngine::Animation::ComputeBindingHash("Bone"), 1))});
    // The blend's second leaf names clip index 1, so the list needs two clips before the animator
    // is added.
    controller->clips.push_back(PPtr<AnimationClip>(second));
    Animator& animator = Add();
    ASSERT_EQ(kGetSetSuccess, animator.SetFloat(kSpeed, 0.25f));
    Run(0.1f);
    dynamic_array<AnimatorClipInfo> clips(kMemTempAlloc);
    ASSERT_TRUE(animator.GetAnimatorClipInfo(0, true, clips));
    ASSERT_EQ(2u, clips.size());
    EXPECT_EQ(clip->GetInstanceID(), clips[0].clipInstanceID);
    EXPECT_NEAR(0.75f, clips[0].weight, 1e-6f);
    EXPECT_EQ(second->GetInstanceID(), clips[1].clipInstanceID);
    EXPECT_NEAR(0.25f, clips[1].weight, 1e-6f);

    const gaitrix::animation::BlendTreeNodeConstant* node = nullptr;
    gaitrix::animation::BlendTreeWorkspace* workspace = nullptr;
    // 77 is the id of no state. Both results are then null, so callers must check them before use.
    animator.GetRootBlendTreeConstantAndWorkspace(0, 77, node, workspace);
    EXPECT_EQ(nullptr, node);
    EXPECT_EQ(nullptr, workspace);
    // The root constant and the workspace belong together: the workspace must have room for all
    // three nodes of the tree.
    animator.GetRootBlendTreeConstantAndWorkspace(0, 1, node, workspace);
    ASSERT_NE(nullptr, node);
    ASSERT_NE(nullptr, workspace);
    // The root is the one-dimensional node over the two leaves.
    EXPECT_EQ(kSpeed, node->m_BlendEventID);
    EXPECT_EQ(2u, node->m_ChildCount);
    EXPECT_LE(3u, workspace->m_NodeCapacity);

    // A clip list that lost its second clip since the evaluation: that
    // leaf's clip is missing, and no event lookup reads past the list.
    controller->clips.pop_back();
    // Makes the animator take up the shorter list while its last evaluation still refers to clip
    // 1.
    animator.SetupAnimationClipsCache();
    ASSERT_TRUE(animator.GetAnimatorClipInfo(0, true, clips));
    ASSERT_EQ(2u, clips.size());
    EXPECT_EQ(clip->GetInstanceID(), clips[0].clipInstanceID);
    EXPECT_EQ(0, clips[1].clipInstanceID);
    // Has no result to check. It must get through the leaf whose clip is gone without using it.
    animator.FireAnimationEvents();
    // The second clip is not the fixture's, so it is destroyed here, after the animator that
    // played it.
    DestroyObjectHighLevel(&animator.GetGameObject(), true);
    animators.clear();
    DestroyObjectHighLevel(second, true);
}

TEST_F(AnimatorPipelineTest, GotoStateRequestsAJumpOrLogsWhyNot)
{
    Animator& animator = Add();
    Run(0.25f);
    // A reference into the live input, so each call's effect can be read without evaluating again.
    const gaitrix::statemachine::GotoStateInfo& request = animator.GetDataSet().m_AvatarInput->m_GotoStateInfos[0];
    // Already playing and no time given: nothing.
    animator.GotoState(0, 1, -std::numeric_limits<float>::infinity(), 0.0f, 0.0f);
    EXPECT_EQ(0u, request.m_StateID);
    // The same state as is playing, but with a time given, which makes it a real request to jump
    // to 0.3.
    animator.GotoState(0, 1, 0.3f, 0.0f, 0.0f);
    EXPECT_EQ(1u, request.m_StateID);
    EXPECT_FLOAT_EQ(0.3f, request.m_NormalizedTime);
    LogCapture log;
    // Both the layer and the state are wrong, and each gives its own message.
    animator.GotoState(-1, 55, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(1, log.Count("Animator.GotoState: State could not be found"));
    EXPECT_EQ(1, log.Count("Invalid Layer Index"));
}
} // namespace
namespace
{
TEST_F(AnimatorPipelineTest, PlayingBackARecordingRestoresItsFramesInTheLiveBlock)
{
    Animator& animator = Add();
    // Outside playback the time reads -1, and setting it has no effect.
    EXPECT_EQ(-1.0f, animator.GetPlaybackTime());
    animator.SetPlaybackTime(0.5f);
    EXPECT_EQ(-1.0f, animator.GetPlaybackTime());

    animator.StartRecording(0);
    ASSERT_EQ(2, animator.GetRecorderMode());
    // Kept to show that playback fills this same block in place. Pointers into the block stay
    // valid.
    const gaitrix::animation::AvatarMemory* block = animator.GetDataSet().m_AvatarMemory;
    ASSERT_NE(0u, animator.GetDataSet().m_AvatarMemorySize);
    std::vector<float> recorded;
    for (int frame = 0; frame < 30; ++frame)
    {
        Run(0.1f);
        recorded.push_back(StateTime(animator));
    }
    animator.StopRecording();
    EXPECT_NEAR(0.0f, animator.GetRecorderStartTime(), 1e-6f);
    // Thirty frames of 0.1 with the first at time 0 put the last at 2.9, not 3.0.
    EXPECT_NEAR(2.9f, animator.GetRecorderStopTime(), 1e-5f);
    animator.StartPlayback();
    animator.SetPlaybackTime(0.5f);
    EXPECT_EQ(0.5f, animator.GetPlaybackTime());
    EXPECT_EQ(block, animator.GetDataSet().m_AvatarMemory);
    // The first frame is recorded at 0 after the first step, so the one at
    // 0.5 s is the sixth; playing it back evaluates it without advancing.
    Run(0.1f);
    const gaitrix::statemachine::StateMachineMemory& memory =
        *animator.GetDataSet().m_AvatarMemory->m_ControllerMemory->m_StateMachineMemory[0];
    EXPECT_FLOAT_EQ(recorded[5], StateTime(animator));
    // The previous time equals the current one, so the frame was evaluated with no time passing
    // although Run was given 0.1.
    EXPECT_FLOAT_EQ(recorded[5], memory.m_CurrentStatePreviousTime);
    EXPECT_EQ(block, animator.GetDataSet().m_AvatarMemory);
    EXPECT_EQ(kParameterIsPlayingBack, animator.SetFloat(kSpeed, 1.0f));
}
} // namespace
namespace
{
TEST_F(AnimatorPipelineTest, StepsBetweenTheBatchesLeaveTheSceneAsOnTheMainThread)
{
    // The jobs make an animator's own steps between the batches when they
    // touch nothing else: the avatar's root taken from the transform (under
    // a moved parent here), the sweep of the written bones' changes. A
    // sweep that reaches a receiver (listeners on bones, an animator below
    // another's bone) and root motion handed to a receiver stay on the main
    // thread, with or without workers, in a batch of either kind.
    for (const bool withRootMotion : {false, true})
        for (const int workers : {-1, 3})
        {
            SCOPED_TRACE(testing::Message() << (withRootMotion ? "with" : "without") << " root motion, workers " << workers);
            // With -1 there is no job system at all, so the batch runs on the calling thread
            // alone. These are the results the three workers must also give.
            if (workers >= 0)
                CreateJobSystem(workers);
            Animator& plain = Add();
            // Enough that workers run some of their jobs.
            std::vector<ChangeListener*> listeners;
            // The listeners sit on the bones the clip moves, so each animator's sweep has a
            // receiver to reach.
            for (int i = 0; i < 16; ++i)
                listeners.push_back(&scene.AddComponent<ChangeListener>(Add().GetComponent<Transform>().GetChild(0), kListenerClassID));
            Animator& nested = Add();
            Transform& nestedRoot = nested.GetComponent<Transform>();
            Transform& plainBone = plain.GetComponent<Transform>().GetChild(0);
            // Hung under a bone that another animator in the same batch moves. Its own "Bone" is
            // still its first child.
            ASSERT_TRUE(nestedRoot.SetParent(&plainBone, kKeepLocalValues));
            Transform& group = scene.Add("Group");
            group.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
            Animator& grouped = Add();
            Transform& groupedRoot = grouped.GetComponent<Transform>();
            // The parent is moved and the local position kept, so the world position becomes the
            // parent's (3, 0, 0).
            ASSERT_TRUE(groupedRoot.SetParent(&group, kKeepLocalValues));
            RootMotionReceiver* receiver = nullptr;
            if (withRootMotion)
            {
                Animator& moved = Add();
                moved.SetApplyRootMotion(true);
                receiver = &scene.AddComponent<RootMotionReceiver>(moved.GetComponent<Transform>(), kMoverClassID);
            }
            for (int frame = 0; frame < 3; ++frame)
            {
                // Cleared before each frame, so that a set flag proves this frame's write and not
                // an earlier one.
                for (Animator* animator : animators)
                    animator->GetComponent<Transform>().GetChild(0).SetHasChanged(false);
                Run(0.1f);
                for (Animator* animator : animators)
                {
                    const Transform& bone = animator->GetComponent<Transform>().GetChild(0);
                    // Changes must be swept by the end of the frame; a leftover would only reach
                    // its receivers later.
                    EXPECT_EQ(0, bone.GetPendingChanges()) << "frame " << frame;
                    EXPECT_TRUE(bone.GetHasChanged()) << "frame " << frame;
                    EXPECT_EQ(animator->GetComponent<Transform>().GetPosition(), animator->GetAvatarPosition()) << "frame " << frame;
                }
                for (const ChangeListener* listener : listeners)
                {
                    // Exactly one message per frame: none lost between the batches and none sent
                    // twice.
                    ASSERT_EQ(size_t(frame + 1), listener->masks.size());
                    EXPECT_EQ(kChangedPosition, listener->masks.back());
                    // Receivers may touch anything in the scene, so they must be called on the
                    // thread that runs the batch and not on a worker.
                    EXPECT_EQ(std::this_thread::get_id(), listener->threads.back()) << "frame " << frame;
                }
            }
            EXPECT_EQ(Vector3f(3.0f, 0.0f, 0.0f), grouped.GetAvatarPosition());
            // Moved with the bone it hangs from, and told so by its sweep.
            EXPECT_EQ(plainBone.GetPosition(), nested.GetAvatarPosition());
            if (receiver != nullptr)
            {
                // The animator with root motion was added last, so it is the last in the list.
                EXPECT_EQ(animators.back()->GetDeltaPosition(), receiver->received);
            }
            // Below another's hierarchy: destroyed first.
            DestroyObjectHighLevel(&nested.GetGameObject(), true);
            // Taken out of the list after it is destroyed, as the loop below would otherwise
            // destroy it a second time.
            animators.erase(std::find(animators.begin(), animators.end(), &nested));
            for (Animator* animator : animators)
                DestroyObjectHighLevel(&animator->GetGameObject(), true);
            animators.clear();
            if (HasJobSystem())
                DestroyJobSystem();
        }
}

TEST_F(AnimatorPipelineTest, WithoutRootMotionTheObjectStaysAndTheAvatarFollowsIt)
{
    Animator& animator = Add();
    Transform& transform = animator.GetComponent<Transform>();
    for (int frame = 0; frame < 3; ++frame)
    {
        const Vector3f placed(float(frame), 2.0f, 0.0f);
        transform.SetPosition(placed);
        // A wrong avatar position on purpose. The step must replace it with the transform's, and
        // must not move the object to it.
        animator.SetAvatarPosition(Vector3f(9.0f, 9.0f, 9.0f));
        Run(0.1f);
        EXPECT_EQ(placed, transform.GetPosition());
        EXPECT_EQ(placed, animator.GetAvatarPosition());
    }
}

TEST_F(AnimatorPipelineTest, BuiltinRootMotionGoesToAReceiverOrPlacesTheObject)
{
    Animator& animator = Add();
    Transform& transform = animator.GetComponent<Transform>();
    Run(0.1f);
    animator.SetAvatarPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // No component on the object takes the message, so the animator places the transform at the
    // avatar's position.
    animator.ApplyBuiltinRootMotion();
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), transform.GetPosition());

    RootMotionReceiver& receiver = scene.AddComponent<RootMotionReceiver>(transform, kMoverClassID);
    animator.SetAvatarPosition(Vector3f(5.0f, 5.0f, 5.0f));
    animator.ApplyBuiltinRootMotion();
    // The receiver marked the motion as applied, so the object stays at the earlier position and
    // not at (5, 5, 5).
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), transform.GetPosition());
    EXPECT_EQ(animator.GetDeltaPosition(), receiver.received);
}

// The generic animator's "MotionT.z" among its muscle curves, rising by one
// unit over the clip's second: the root walks forward one unit a second.
const UInt32 kPipelineMotionTZ = 2;

// The curve is bound as a muscle, so its attribute is the index 2 and not a hash. The caller owns
// the clip and must destroy it.
AnimationClip* BuildWalkClip()
{
    AnimationClip* walk = ProduceObject<AnimationClip>();
    AnimationCurveTpl<float> forward;
    forward.AddKey(KeyframeTpl<float>(0.0f, 0.0f));
    forward.AddKey(KeyframeTpl<float>(1.0f, 1.0f));
    OrvikEngine::Animation::GenericBinding motion;
    motion.attribute = kPipelineMotionTZ;
    motion.classID = CLASS_Animator;
    motion.customType = OrvikEngine::Animation::kBindMuscle;
    GaitrixClipBuilder builder;
    AddGenericCurveToClipBuilder(forward, motion, builder, false);
    AnimationClipSettings settings;
    settings.m_StopTime = 1.0f;
    settings.m_LoopTime = true;
    // If preparing fails the clip gets no muscle data here, so the caller checks the pointer
    // before using it.
    if (PrepareClipBuilder(builder))
        walk->m_MuscleClip = BuildMuscleClip(builder, settings, false, walk->m_ClipBindingConstant, walk->m_Allocator);
    walk->m_MuscleClipSize = static_cast<UInt32>(walk->m_Allocator.GetBlockCount() * walk->m_Allocator.GetBlockSize());
    return walk;
}

TEST_F(AnimatorPipelineTest, BuiltinRootMotionIsTakenByAKinematicBodyAndACharacterController)
{
    AnimationClip* walk = BuildWalkClip();
    ASSERT_NE(nullptr, walk->m_MuscleClip);
    // Replaced before the first animator is added, because the bindings are built once per
    // controller.
    controller->clips.clear();
    controller->clips.push_back(PPtr<AnimationClip>(walk));
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
    // The code under test finds its managers through the context, so this test puts in a time
    // manager and a physics manager and takes them out at the end.
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetDeltaTimeHack(0.1f);
    PhysicsManager* physics = static_cast<PhysicsManager*>(Object::Produce(CLASS_PhysicsManager, 0, kMemBaseObject, kCreateRegistered));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);

    // A kinematic body carries the step's root motion to its actor, which
    // the next physics step hands to the transform; a character controller
    // moves itself, and its object, at once, falling with gravity as it goes.
    Animator& onBody = Add();
    Rigidbody& body = scene.AddComponent<Rigidbody>(onBody.GetGameObject(), CLASS_Rigidbody);
    // Set before the awake, so the body is kinematic from the moment it is set up.
    body.SetIsKinematic(true);
    body.AwakeFromLoad(kAwakeCreatedFromCode);
    Animator& onController = Add();
    Transform& walker = onController.GetComponent<Transform>();
    // Away from the body at the origin, so the two do not meet, and at height 1, so a fall can be
    // measured.
    walker.SetPosition(Vector3f(3.0f, 1.0f, 0.0f));
    CharacterController& character = scene.AddComponent<CharacterController>(onController.GetGameObject(), CLASS_CharacterController);
    character.AwakeFromLoad(kAwakeCreatedFromCode);
    ASSERT_NE(nullptr, character.GetController());
    for (Animator* animator : animators)
        animator->SetApplyRootMotion(true);
    // A first evaluation without time, so the five steps after it make up the whole walk: 5 × 0.1
    // seconds at one unit a second is 0.5.
    Run(0.0f);
    for (int frame = 0; frame < 5; ++frame)
        Run(0.1f);

    // Half a unit forward each; the animator placed neither object itself.
    EXPECT_NEAR(0.5f, body.GetPosition().z, 0.02f);
    // No physics step runs in this test, so the body has moved but its transform is still at zero.
    EXPECT_EQ(Vector3f::zero, onBody.GetComponent<Transform>().GetPosition()) << "the body's transform waits for the physics step";
    EXPECT_NEAR(0.5f, walker.GetPosition().z, 0.02f);
    EXPECT_NEAR(3.0f, walker.GetPosition().x, 1e-3f);
    EXPECT_LT(walker.GetPosition().y, 1.0f - 1e-3f) << "the controller's gravity";
    EXPECT_NEAR(walker.GetPosition().z, onController.GetAvatarPosition().z, 1e-5f) << "the next step starts where it stands";

    // The body and the character controller go with their objects, while the physics manager still
    // exists.
    for (Animator* animator : animators)
        DestroyObjectHighLevel(&animator->GetGameObject(), true);
    animators.clear();
    // Each manager leaves the context before it is destroyed, so nothing can reach it through the
    // context in between.
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    DestroySingleObject(physics);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(time);
    DestroyObjectHighLevel(walk, true);
}

TEST_F(AnimatorPipelineTest, NeutralRootValuesWithoutEvaluationMemory)
{
    // Made without Add, so it has no controller and the fixture's list does not hold it.
    Animator& bare = scene.AddComponent<Animator>(scene.Add("Bare"), CLASS_Animator);
    bare.ClearObject();
    // Has nowhere to store the position, so the next read still gives zero. Scale reads as one, so
    // using it as a factor changes nothing, and the two weights read as zero.
    bare.SetAvatarPosition(Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Vector3f::zero, bare.GetAvatarPosition());
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), bare.GetAvatarScale());
    EXPECT_EQ(0.0f, bare.GetGravityWeight());
    EXPECT_EQ(0.0f, bare.GetPivotWeight());
}
} // namespace
namespace
{
TEST_F(AnimatorPipelineTest, AMatchWindowBeginsNowWaitsForTheNextCycleOrIsRefused)
{
    struct Case
    {
        float stateTime;
        bool loop;
        bool matching;
        float targetTime;
    };
    // The window is 0.2 to 0.8. From 0.1 and 0.5 its end is still ahead in this cycle, so the
    // target is 0.8. At 0.9 it has passed: a looping state aims at 1.8 in the next cycle, while
    // one that does not loop is refused.
    const Case cases[] = {{0.1f, true, true, 0.8f}, {0.5f, true, true, 0.8f}, {0.9f, true, true, 1.8f}, {0.9f, false, false, 0.0f}};
    for (const Case& c : cases)
    {
        controller->loop = c.loop;
        Animator& animator = Add();
        // One step takes the state straight to the time of the case, as the clip lasts one second.
        Run(c.stateTime);
        animator.MatchTarget(Vector3f(1.0f, 0.0f, 0.0f), Quaternionf::identity(), 0, MatchTargetWeightMask(), 0.2f, 0.8f);
        EXPECT_EQ(c.matching, animator.IsMatchingTarget()) << c.stateTime;
        if (c.matching)
        {
            EXPECT_FLOAT_EQ(c.targetTime, animator.GetDataSet().m_AvatarInput->m_TargetTime) << c.stateTime;
        }
        DestroyObjectHighLevel(&animator.GetGameObject(), true);
        animators.clear();
        // A fresh constant for the next case's loop flag.
        DestroyObjectHighLevel(controller, true);
        controller = static_cast<PipelineController*>(Object::Produce(kPipelineControllerClassID, 0, kMemBaseObject, kCreateRegistered));
        controller->clips.push_back(PPtr<AnimationClip>(clip));
    }
}

TEST_F(AnimatorPipelineTest, TargetsOutsideTheSixPartsOrDuringAMatchAreRefused)
{
    Animator& animator = Add();
    Run(0.1f);
    LogCapture log;
    // Targets run from 0 to 5, so 6 is the first one refused.
    animator.SetTarget(6, 0.5f);
    EXPECT_EQ(1, log.Count("Invalid Target Index"));
    animator.SetTarget(2, 0.5f);
    EXPECT_EQ(2, animator.GetDataSet().m_AvatarInput->m_TargetIndex);
    animator.MatchTarget(Vector3f::zero, Quaternionf::identity(), 3, MatchTargetWeightMask(), 0.2f, 0.8f);
    ASSERT_TRUE(animator.IsMatchingTarget());
    EXPECT_TRUE(animator.IsInMatchTargetState());
    // While a match runs its target is fixed: the call only logs, and the index stays at 3 and
    // does not become 4.
    animator.SetTarget(4, 0.5f);
    EXPECT_EQ(1, log.Count("Calling Animator::SetTarget while already Matching Target does not have any effect"));
    EXPECT_EQ(3, animator.GetDataSet().m_AvatarInput->m_TargetIndex);
    animator.InterruptMatchTarget(false);
    EXPECT_FALSE(animator.IsMatchingTarget());
}
TEST_F(AnimatorPipelineTest, HandAndFootTargetsReadWithTheirGoalsFixedOffset)
{
    Animator& animator = Add();
    Run(0.1f);
    // The sine and cosine of 45 degrees, which are the parts of a quaternion for a 90 degree turn.
    const float h = std::sqrt(0.5f);
    const struct
    {
        int target;
        Quaternionf rotation;
    } cases[] = {{0, Quaternionf::identity()},
                 {1, Quaternionf::identity()},
                 {2, Quaternionf(0.5f, -0.5f, 0.5f, 0.5f)},
                 {3, Quaternionf(0.5f, -0.5f, 0.5f, 0.5f)},
                 {4, Quaternionf(h, 0.0f, h, 0.0f)},
                 {5, Quaternionf(0.0f, h, 0.0f, h)}};
    for (const auto& c : cases)
    {
        // Nothing is evaluated between setting the target and reading it, so the fixed offset is
        // already part of what the getter returns for that target.
        animator.SetTarget(c.target, 0.5f);
        const Quaternionf q = animator.GetTargetRotation();
        EXPECT_NEAR(c.rotation.x, q.x, 1e-5f) << c.target;
        EXPECT_NEAR(c.rotation.y, q.y, 1e-5f) << c.target;
        EXPECT_NEAR(c.rotation.z, q.z, 1e-5f) << c.target;
        EXPECT_NEAR(c.rotation.w, q.w, 1e-5f) << c.target;
    }
}
} // namespace
