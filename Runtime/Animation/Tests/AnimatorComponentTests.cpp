// The animator component over small scenes: manager membership and lists,
// visibility from the renderers below, behaviour clones, statistics, the
// data set's release, and sampling a clip through a test controller that
// builds a one-clip controller (the player's controllers build none).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Tests/AnimationTestEnvironment.h"
#include "Runtime/Animation/Tests/AnimatorBindingFixtures.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Testing/ControllerFixtures.h"
#include "Testing/GLTestSupport.h"
#include "Testing/HumanRig.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TestAnimatorController.h"
#include "Testing/TransferTestSupport.h"

namespace animatorfixtures
{
namespace
{
// The suite setup looks this ID up before registering under it, and Controller() produces by it,
// so both must use the same value.
const int kSampleControllerClassID = 292;

// A controller of one clip list with one layer, whose one-clip controller
// is built when asked.
class SampleController : public TestAnimatorController
{
public:
    SampleController(MemLabelId label, ObjectCreationMode mode) : TestAnimatorController(label, mode) {}
    // Must return the ID the class is registered under, so that an instance and the class table
    // agree on its type.
    int GetClassIDVirtualInternal() const override { return kSampleControllerClassID; }
    // The factory given to RegisterClass; producing an object by the class ID comes through here.
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode)
    {
        return ORVIK_NEW_ALIGNED(SampleController, label, 16)(label, mode);
    }

    // Builds the constant on the first call and keeps it, so later calls return the same pointer.
    gaitrix::animation::ControllerConstant* GetAsset() override
    {
        if (m_Constant == nullptr)
            m_Constant = m_Builder.Build({});
        return m_Constant;
    }
    bool HasMultiThreadedStateMachine() const override { return false; }
    // Ignores the clip: any clip gets the same controller, with one layer that has no state
    // machine and a value array of zero floats. Each part is allocated from the caller's allocator
    // and none is kept here, so the result lives and dies with that allocator, unlike the cached
    // constant of GetAsset.
    gaitrix::animation::ControllerConstant* BuildCustomController(const AnimationClip&,
                                                                  gaitrix::memory::Allocator& allocator) const override
    {
        gaitrix::animation::LayerConstant* layer =
            gaitrix::animation::CreateLayerConstant(gaitrix::animation::kLayerNoStateMachine, 0, allocator);
        gaitrix::ValueArrayConstant* values = gaitrix::CreateValueArrayConstant(gaitrix::kValueTypeFloat, 0, allocator);
        return gaitrix::animation::CreateControllerConstant(1, &layer, 0, nullptr, values, gaitrix::CreateValueArray(values, allocator),
                                                            allocator);
    }

private:
    // A member rather than a local of GetAsset, so the builder lives as long as the constant it
    // built, which is held below as a plain pointer.
    controllerfixtures::ControllerBuilder m_Builder;
    gaitrix::animation::ControllerConstant* m_Constant = nullptr;
};

// The first argument is the pointer given to AddEvent, here an int counter. Other events pass
// through uncounted, so the total is the number of clears alone.
void CountClearedEvents(void* count, Object*, int event)
{
    if (event == Animator::kAnimatorClearedEvent)
        ++*static_cast<int*>(count);
}

class AnimatorComponentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A registered class outlives the suite, so a second run in the same process finds it and
        // skips the registration.
        if (Object::ClassIDToRTTI(kSampleControllerClassID) == nullptr)
        {
            // Registered with the runtime controller class as its base, so that a PPtr to that
            // base can refer to a SampleController.
            Object::RegisterClass(kSampleControllerClassID, CLASS_RuntimeAnimatorController, "SampleController", sizeof(SampleController),
                                  SampleController::PRODUCE, false, false);
            Object::InitializeAllClasses();
        }
        // Other suites rebuild the message table with their own handlers.
        if (Orvik::GameObject::GetMessageHandlerPtr() == nullptr)
            Orvik::GameObject::InitializeMessageIdentifiers();
        // Unlike the identifiers above, these two steps run at each start of the suite, so the
        // animator's handlers are in the table even when the identifiers already existed.
        Animator::InitializeClass();
        Orvik::GameObject::InitializeMessageHandlers();
    }
    void SetUp() override
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        // The animator sits on "Character" and the hips are its direct child, so the clips below
        // reach the hips by the path "Hips", relative to the animator and without the root's name.
        root = &scene.Add("Character");
        hips = &scene.Add("Hips", root);
        animator = &scene.AddComponent<Animator>(*root, CLASS_Animator);
    }
    // Runs before the fixture's members are destructed, so tracked objects go while the scene and
    // its animator still exist. The reverse order destroys users before what they were built on: a
    // behaviour, for example, goes before the script it was tracked after. An ID that no longer
    // resolves is skipped, which lets a test destroy a tracked object itself.
    void TearDown() override
    {
        for (auto i = m_Objects.rbegin(); i != m_Objects.rend(); ++i)
            if (Object* object = Object::IDToPointer(*i))
                DestroyObjectHighLevel(object, true);
    }
    // Stores the instance ID, not the pointer, so an object destroyed early leaves no dangling
    // entry. Returns its argument so that it can wrap the call that makes the object.
    template <class T> T* Track(T* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    SampleController& Controller()
    {
        // The static cast holds because PRODUCE is the factory registered for this ID.
        SampleController* controller =
            Track(static_cast<SampleController*>(Object::Produce(kSampleControllerClassID, 0, kMemBaseObject, kCreateRegistered)));
        return *controller;
    }
    AnimationClip& Clip(std::vector<controllerfixtures::Curve> curves)
    {
        AnimationClip* clip = Track(ProduceObject<AnimationClip>());
        controllerfixtures::FillClip(*clip, curves);
        return *clip;
    }
    const AnimatorManager& Manager() { return *GetAnimatorManagerPtr(); }
    // Compares addresses and never dereferences either side, so it may also be asked about an
    // animator that has been destroyed, as the last test does.
    bool Listed(const dynamic_array<Animator*>& list, const Animator* wanted)
    {
        for (Animator* a : list)
            if (a == wanted)
                return true;
        return false;
    }

    // Declared before the device and the scene, so it is destructed after both.
    KeepGfxDevices keep;
    RecordingGfxDevice device;
    Hierarchy scene;
    Transform* root = nullptr;
    Transform* hips = nullptr;
    Animator* animator = nullptr;
    std::vector<int> m_Objects;
};

TEST_F(AnimatorComponentTest, OnlyAnAnimatorWithAControllerIsListed)
{
    // Waking without a controller builds the avatar part only; listing needs the controller as
    // well.
    animator->AwakeFromLoad(kAwakeCreatedFromCode);
    EXPECT_FALSE(animator->IsInManagerList());
    EXPECT_FALSE(Listed(Manager().GetAnimators(), animator));
    EXPECT_TRUE(animator->IsAvatarInitialize()) << "the avatar part exists without a controller";
    EXPECT_FALSE(animator->IsInitialize());

    SampleController& controller = Controller();
    // Setting the controller is enough to initialise and list the animator; no second wake is
    // needed.
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&controller));
    EXPECT_TRUE(Listed(Manager().GetAnimators(), animator));
    EXPECT_TRUE(animator->IsInitialize());
    EXPECT_TRUE(animator->IsInCorrectManagerList());

    // Mode 1 moves it to the fixed-step list.
    animator->SetUpdateMode(Animator::kUpdatePhysics);
    EXPECT_FALSE(Listed(Manager().GetAnimators(), animator));
    EXPECT_TRUE(Listed(Manager().GetFixedAnimators(), animator));
    EXPECT_TRUE(animator->IsInCorrectManagerList());
    // A mode of no list is never correct: waking removes and lists it again.
    animator->SetUpdateMode(7);
    // Mode 7 matches neither list, so the check fails wherever the animator is listed.
    EXPECT_FALSE(animator->IsInCorrectManagerList());
    animator->AwakeFromLoad(kAwakeCreatedFromCode);
    EXPECT_TRUE(animator->IsInManagerList());
    // Holds whether the wake left the animator in one list or in both: one entry gives 1 - 0 = 1,
    // two give 2 - 1 = 1. The sum covers both whole lists, so it also relies on no other animator
    // being listed.
    EXPECT_EQ(1u, Manager().GetAnimators().size() + Manager().GetFixedAnimators().size() -
                      (Listed(Manager().GetAnimators(), animator) && Listed(Manager().GetFixedAnimators(), animator) ? 1 : 0));

    // Disabled, then without a controller, it leaves.
    animator->SetEnabled(false);
    EXPECT_FALSE(animator->IsInManagerList());
    // Enabled again first, so that its absence after the next line is due to the missing
    // controller and not to the disabled state.
    animator->SetEnabled(true);
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>());
    EXPECT_FALSE(animator->IsInManagerList());
    EXPECT_FALSE(animator->IsInitialize());
}

TEST_F(AnimatorComponentTest, VisibilityFollowsTheRenderersBelow)
{
    // Mode 0 counts as visible even with no renderer. Going back to it in each pass makes the
    // animator visible again before modes 1 and 2 are shown to hide it.
    for (int mode : {1, 2})
    {
        animator->SetCullingMode(0);
        EXPECT_TRUE(animator->IsVisible());
        animator->SetCullingMode(mode);
        EXPECT_FALSE(animator->IsVisible()) << "no renderer below, mode " << mode;
    }
    MeshRenderer& a = scene.AddComponent<MeshRenderer>(*hips, CLASS_MeshRenderer);
    // The second renderer sits two levels below the animator, so finding both shows that the
    // search goes deeper than direct children.
    Transform& leg = scene.Add("Leg", hips);
    MeshRenderer& b = scene.AddComponent<MeshRenderer>(leg, CLASS_MeshRenderer);
    // Renderers below are found when the culling is set up again.
    animator->SetCullingMode(1);
    EXPECT_EQ(2u, animator->GetContainedRenderers().size());
    a.RendererBecameVisible();
    EXPECT_TRUE(animator->IsVisible());
    // The second becomes visible before the first disappears, so one visible renderer remains at
    // each moment and the animator stays visible.
    b.RendererBecameVisible();
    a.RendererBecameInvisible();
    EXPECT_TRUE(animator->IsVisible());
    // Destroying a contained renderer leaves no entry behind.
    DestroyObjectHighLevel(&b, true);
    ASSERT_EQ(1u, animator->GetContainedRenderers().size());
    EXPECT_EQ(&a, animator->GetContainedRenderers()[0]);
    EXPECT_FALSE(animator->IsVisible());
    // The remaining renderer still reports to the animator after the other's entry was removed.
    a.RendererBecameVisible();
    EXPECT_TRUE(animator->IsVisible());
}

TEST_F(AnimatorComponentTest, UnsharedBehavioursAreHiddenClonesSharedOnesAreOneObject)
{
    // Makes a script for the named class and a behaviour that uses it. The script is initialised
    // and awake before the behaviour takes it, and the behaviour has its script before it wakes
    // itself. The script is tracked first, so teardown destroys the behaviour before it.
    auto behaviour = [&](const char* className) -> ZeruVizorozud&
    {
        MonoScript& script = *Track(ProduceObject<MonoScript>());
        script.InitializeAndRegisterScript("", className, "", "Assembly-CSharp.dll", false);
        script.AwakeFromLoad(kAwakeCreatedFromCode);
        ZeruVizorozud& made =
            *Track(static_cast<ZeruVizorozud*>(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered)));
        made.Reset();
        made.SetScript(&script, nullptr);
        made.AwakeFromLoad(kAwakeCreatedFromCode);
        return made;
    };
    // Stops the test here if the script class cannot be found, since the sharing checks below
    // would then mean nothing.
    ASSERT_NE(nullptr, AnimationTestScriptClass("SharedRecorder"));
    ZeruVizorozud& own = behaviour("StateRecorder");
    ZeruVizorozud& shared = behaviour("SharedRecorder");
    SampleController& controller = Controller();
    controller.behaviours.push_back(PPtr<ZeruVizorozud>(&own));
    controller.behaviours.push_back(PPtr<ZeruVizorozud>(&shared));
    Transform& other = scene.Add("Other");
    Animator& second = scene.AddComponent<Animator>(other, CLASS_Animator);
    // Two animators on one controller are needed to tell the cases apart: a cloned behaviour has a
    // different ID in each, a shared one the same ID in both.
    for (Animator* a : {animator, &second})
        a->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&controller));

    // A reference to the animator's own vector, not a copy, so the last check can see it emptied
    // by ClearObject.
    const StateMachineBehaviourVector& mine = *animator->GetStateMachineBehaviours();
    const StateMachineBehaviourVector& theirs = *second.GetStateMachineBehaviours();
    ASSERT_EQ(2u, mine.size());
    // The entries keep the order of the controller's list: index 0 is the unshared behaviour,
    // index 1 the shared one.
    EXPECT_EQ(shared.GetInstanceID(), mine[1].GetInstanceID());
    EXPECT_EQ(shared.GetInstanceID(), theirs[1].GetInstanceID());
    // The ID is kept because the clone is destroyed below; looking it up then gives null, where a
    // kept pointer would dangle.
    const int clone = mine[0].GetInstanceID();
    EXPECT_NE(own.GetInstanceID(), clone);
    EXPECT_NE(clone, theirs[0].GetInstanceID());
    ZeruVizorozud* cloned = dynamic_pptr_cast<ZeruVizorozud*>(mine[0]);
    ASSERT_NE(nullptr, cloned);
    EXPECT_EQ(61, cloned->GetHideFlags());
    EXPECT_EQ(cloned, animator->GetBehaviour(AnimationTestScriptClass("StateRecorder")));
    // The list holds the StateRecorder clone and the SharedRecorder object, and both match the
    // base class: 1 + 1 = 2.
    EXPECT_EQ(2u, animator->GetBehaviours(AnimationTestScriptClass("StateRecorder")).size()) << "the shared class derives from it";

    animator->ClearObject();
    EXPECT_EQ(nullptr, Object::IDToPointer(clone)) << "the clone goes with the data set";
    // Clearing one animator must leave the shared object alone, since the second animator still
    // uses it.
    EXPECT_NE(nullptr, Object::IDToPointer(shared.GetInstanceID()));
    EXPECT_TRUE(mine.empty());
}

TEST_F(AnimatorComponentTest, StatsSumTheControllersClips)
{
    // Without a controller there is nothing to sum, and both calls return the same fixed text.
    EXPECT_EQ("Not initialized", animator->GetStats());
    EXPECT_EQ("Not initialized", animator->GetPerformanceHints());
    SampleController& controller = Controller();
    // The two clips mix varying and constant curves on transform and float bindings, so the sums
    // draw on more than one kind of curve.
    AnimationClip& walk = Clip({controllerfixtures::Varying(controllerfixtures::TransformAt(PathHash("Hips"), 1))});
    AnimationClip& wave = Clip({controllerfixtures::Constant(controllerfixtures::TransformAt(PathHash("Hips"), 3), {1, 1, 1}),
                                controllerfixtures::Varying(controllerfixtures::FloatAt(PathHash("Hips"), 5))});
    controller.clips.push_back(PPtr<AnimationClip>(&walk));
    controller.clips.push_back(PPtr<AnimationClip>(&wave));
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&controller));
    // The expected text is built from each clip's own figures, so the test checks the summing and
    // the formatting, not how a clip sorts its curves.
    AnimationClipStats a = {}, b = {};
    walk.GetStats(a);
    wave.GetStats(b);
    const int total = a.totalCurves + b.totalCurves;
    // The percentages divide by this total, so zero must stop the test.
    ASSERT_GT(total, 0);
    // The count becomes a float before the division, so the fraction survives: 3 of 12 gives
    // "25.0", where integer division would give 0.
    auto percent = [&](int count) { return Format("%.1f", float(count) / float(total) * 100.0f); };
    // The doubled percent signs are inside Format strings and print as one; the last piece is a
    // plain literal and so has a single one.
    const std::string expected =
        "Clip Count: 2\n" +
        Format("Curves Pos: %d Rot: %d Scale: %d Muscles: %d Generic: %d PPtr: %d\n", a.positionCurves + b.positionCurves,
               a.rotationCurves + b.rotationCurves, a.scaleCurves + b.scaleCurves, a.muscleCurves + b.muscleCurves,
               a.genericCurves + b.genericCurves, a.pptrCurves + b.pptrCurves) +
        Format("Curves Count: %d Constant: %d (", total, a.constantCurves + b.constantCurves) +
        percent(a.constantCurves + b.constantCurves) + Format("%%) Dense: %d (", a.denseCurves + b.denseCurves) +
        percent(a.denseCurves + b.denseCurves) + Format("%%) Stream: %d (", a.streamCurves + b.streamCurves) +
        percent(a.streamCurves + b.streamCurves) + "%)\n";
    EXPECT_EQ(expected, animator->GetStats());
    // A find result of 0 means that the text starts with this label. The amount after it is not
    // compared.
    EXPECT_EQ(0u, animator->GetPerformanceHints().find("Instance memory: "));
}

TEST_F(AnimatorComponentTest, ClearingWaitsForThePoseReadersAndTellsTheListeners)
{
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&Controller()));
    ASSERT_TRUE(animator->IsInitialize());
    int cleared = 0;
    animator->AddEvent(CountClearedEvents, &cleared);
    // Static because the job is a lambda without captures, passed as a plain function pointer, and
    // can reach only static storage. It is atomic because a worker thread may set it, and it is
    // reset below because a static keeps its value if the test runs again.
    static std::atomic<bool> s_Ran;
    s_Ran = false;
    CreateJobSystem(1);
    // Puts a job on the fence that guards readers of the pose, standing in for work that still
    // uses the data set when the clear begins.
    ScheduleJobInternal(
        animator->GetGlobalSpacePoseFence(), [](void*) { s_Ran = true; }, nullptr);
    animator->ClearObject();
    DestroyJobSystem();
    EXPECT_TRUE(s_Ran.load()) << "the fence completes before the data set goes";
    // After the wait the fence is also reset, so it no longer refers to a finished job.
    EXPECT_FALSE(animator->GetGlobalSpacePoseFence().HasFenceBeenUsed());
    EXPECT_EQ(1, cleared);
    EXPECT_FALSE(animator->IsAvatarInitialize());
    // The transform's changes reach the avatar's root once it is built again.
    animator->CreateObject();
    // Moved only after the rebuild, so the 4 read below must have come through the transform's
    // change and not from the values copied when the data set was made.
    root->SetPosition(Vector3f(4, 0, 0));
    EXPECT_EQ(4.0f, animator->GetDataSet().m_AvatarMemory->m_AvatarX.t.x);
    // The counter is a local, while the animator lives until the fixture is torn down. Left
    // registered, the listener would write to a dead variable when a later clear sends the event.
    animator->RemoveEvent(CountClearedEvents, &cleared);
}

TEST_F(AnimatorComponentTest, AnAvatarsSkeletonIsBoundAndItsGlobalPoseBuiltFromTheRoot)
{
    AvatarFixture fixture;
    // Each entry is a path and its parent's index: the root has an empty path and parent -1, the
    // hips hang from node 0.
    fixture.Build({{"", -1}, {"Hips", 0}});
    // The hips' local pose is one unit up with no rotation and unit scale, so the global result
    // below is a plain sum of offsets.
    fixture.Pose().m_X[1] = math::xform(math::float4(0, 1, 0, 0), math::float4(0, 0, 0, 1), math::float4(1, 1, 1, 1));
    Avatar& avatar = *Track(ProduceObject<Avatar>());
    avatar.SetAsset(fixture.avatar, Avatar::TOSVector());
    root->SetPosition(Vector3f(3, 0, 0));
    animator->SetAvatar(PPtr<Avatar>(&avatar));
    ASSERT_TRUE(animator->IsAvatarInitialize());
    const AvatarBindingConstant* binding = animator->GetDataSet().m_AvatarBindingConstant;
    ASSERT_NE(nullptr, binding);
    EXPECT_EQ(2u, binding->skeletonBindingsCount);
    // Receives a pose that the caller must release, when the call had to make a temporary one.
    gaitrix::skeleton::SkeletonPose* toFree = nullptr;
    EXPECT_EQ(nullptr, animator->GetGlobalSpaceSkeletonPose(&toFree)) << "a generic hierarchy has no pose output";
    // Optimised, the hierarchy's exposed child follows the pose.
    animator->SetHasTransformHierarchy(false);
    EXPECT_FALSE(animator->IsAvatarInitialize());
    animator->CreateObject();
    binding = animator->GetDataSet().m_AvatarBindingConstant;
    ASSERT_EQ(1u, binding->exposedTransformCount);
    EXPECT_EQ(hips, binding->exposedTransforms[0].transform);
    // The global pose starts from the root's own position: node 0 is (3, 0, 0) and node 1 is (3,
    // 0, 0) + (0, 1, 0) = (3, 1, 0). The composed values are compared with a tolerance.
    gaitrix::skeleton::SkeletonPose* pose = animator->GetGlobalSpaceSkeletonPose(&toFree);
    ASSERT_NE(nullptr, pose);
    EXPECT_EQ(pose, toFree) << "no evaluation made it: a temporary pose";
    EXPECT_EQ(3.0f, pose->m_X[0].t.x);
    EXPECT_NEAR(3.0f, pose->m_X[1].t.x, 1e-5f);
    EXPECT_NEAR(1.0f, pose->m_X[1].t.y, 1e-5f);
    Animator::FreeGlobalSpaceSkeletonPose(toFree);
    // An avatar change drops the data set; it is built again on demand.
    avatar.AwakeFromLoad(kAwakeCreatedFromCode);
    EXPECT_FALSE(animator->IsAvatarInitialize());
    // Asking for the constant is enough to bring it back, without a call to CreateObject.
    EXPECT_EQ(avatar.GetAsset(), animator->GetAvatarConstant());
}

TEST_F(AnimatorComponentTest, SampleWritesAGenericClipThroughAOneClipController)
{
    // The curve is constant, so the sampled value is (1, 2, 3) whatever the time.
    AnimationClip& clip = Clip({controllerfixtures::Constant(controllerfixtures::TransformAt(PathHash("Hips"), 1), {1, 2, 3})});
    SampleController& controller = Controller();
    controller.clips.push_back(PPtr<AnimationClip>(&clip));
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&controller));
    EXPECT_TRUE(animator->Sample(clip, 0.5f));
    EXPECT_EQ(Vector3f(1, 2, 3), hips->GetLocalPosition());
    EXPECT_EQ(0, hips->GetPendingChanges()) << "the sweep sent the change";

    // Through SampleAnimation the animator answers first.
    hips->SetLocalPosition(Vector3f(0, 0, 0));
    SampleAnimation(root->GetGameObject(), clip, 0.5f, 0);
    EXPECT_EQ(Vector3f(1, 2, 3), hips->GetLocalPosition());

    // A legacy clip is not the animator's.
    clip.SetLegacy(true);
    hips->SetLocalPosition(Vector3f(0, 0, 0));
    EXPECT_FALSE(animator->Sample(clip, 0.5f));
    // A refused sample must leave the transform as it was, not merely return false.
    EXPECT_EQ(Vector3f(0, 0, 0), hips->GetLocalPosition());
}

TEST_F(AnimatorComponentTest, SampleAnimationAppliesNoLegacyCurveOnceTheAnimatorHasSampled)
{
    // The muscle clip moves the hips to (1, 2, 3); the legacy curves would
    // move them to (7, 8, 9) and scale them by 4.
    AnimationClip& clip = Clip({controllerfixtures::Constant(controllerfixtures::TransformAt(PathHash("Hips"), 1), {1, 2, 3})});
    Vector3Curve position, scale;
    position.path = scale.path = "Hips";
    // One key at time 0 gives the same value at 0.5, so the sample time does not affect the
    // expected numbers.
    position.curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(7, 8, 9)));
    scale.curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(4, 4, 4)));
    clip.m_PositionCurves.push_back(position);
    clip.m_ScaleCurves.push_back(scale);
    SampleController& controller = Controller();
    controller.clips.push_back(PPtr<AnimationClip>(&clip));
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&controller));
    SampleAnimation(root->GetGameObject(), clip, 0.5f, 0);
    EXPECT_EQ(Vector3f(1, 2, 3), hips->GetLocalPosition());
    // The scale is the telling check: the muscle clip has no scale curve, so a legacy pass run
    // after the animator would leave 4 here.
    EXPECT_EQ(Vector3f(1, 1, 1), hips->GetLocalScale());

    // When the animator cannot sample it (a legacy clip), the legacy curves apply.
    clip.SetLegacy(true);
    SampleAnimation(root->GetGameObject(), clip, 0.5f, 0);
    EXPECT_EQ(Vector3f(7, 8, 9), hips->GetLocalPosition());
    EXPECT_EQ(Vector3f(4, 4, 4), hips->GetLocalScale());
}

TEST_F(AnimatorComponentTest, AHumanoidSamplesItsPoseOntoItsBonesButNeverTheSkeletonRoot)
{
    // The core's test rig with nodes named along a hierarchy built for it.
    humanrig::Rig rig(false, humanrig::Proportions(), false);
    gaitrix::skeleton::Skeleton& skeleton = *rig.skeleton;
    // These two lists run parallel to the skeleton's nodes: index i is the same bone in the
    // skeleton, in nodes and in paths. Entry 0 is the animator's own transform, with an empty
    // path.
    std::vector<Transform*> nodes{root};
    std::vector<std::string> paths{""};
    gaitrix::memory::ChainedAllocator chain(4096);
    UInt32* names = gaitrix::memory::ConstructArray<UInt32>(skeleton.m_Count, chain);
    // The root's name hash comes from its real object name, while its path ID is set to 0, since
    // it has no path below itself.
    names[0] = PathHash(root->GetName());
    skeleton.m_ID[0] = 0;
    // Relies on each parent having a lower index than its children, because paths[parent] and
    // nodes[parent] are read while the lists are still growing.
    for (UInt32 i = 1; i < skeleton.m_Count; ++i)
    {
        const int parent = skeleton.m_Node[i].m_ParentId;
        const std::string name = "Bone" + std::to_string(i);
        // Children of the root get no leading slash. If node 1 hangs from the root and node 2 from
        // node 1, the paths are "Bone1" and "Bone1/Bone2".
        paths.push_back(parent == 0 ? name : paths[parent] + "/" + name);
        nodes.push_back(&scene.Add(name.c_str(), nodes[parent]));
        // The ID is the hash of the whole path, the name entry below the hash of the last part
        // alone; the two agree only for direct children of the root.
        skeleton.m_ID[i] = PathHash(paths[i].c_str());
        names[i] = PathHash(name.c_str());
    }
    gaitrix::animation::AvatarConstant* constant =
        gaitrix::animation::CreateAvatarConstant(&skeleton, rig.reference, rig.reference, rig.human, nullptr, -1, math::xform(), chain);
    // CreateAvatarConstant is given no names, so the name table is attached by hand. Its count
    // must match the array allocated above, one entry per node.
    constant->m_SkeletonNameIDCount = skeleton.m_Count;
    constant->m_SkeletonNameIDArray = names;
    Avatar& avatar = *Track(ProduceObject<Avatar>());
    avatar.SetAsset(constant, Avatar::TOSVector());
    ASSERT_TRUE(avatar.IsHuman());

    // The curve names a path that no node has, so whatever moves the bones comes from the humanoid
    // pose and not from a transform curve.
    AnimationClip& clip = Clip({controllerfixtures::Varying(controllerfixtures::FloatAt(PathHash("Nowhere"), 5))});
    SampleController& controller = Controller();
    controller.clips.push_back(PPtr<AnimationClip>(&clip));
    root->SetLocalPosition(Vector3f(0, 0, 0));
    animator->SetAvatar(PPtr<Avatar>(&avatar));
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&controller));
    const AvatarBindingConstant* binding = animator->GetDataSet().m_AvatarBindingConstant;
    const int hipsNode = rig.Node(gaitrix::human::kHips);
    ASSERT_NE(nullptr, binding);
    ASSERT_EQ(size_t(skeleton.m_Count), binding->skeletonBindingsCount);
    EXPECT_EQ(nodes[hipsNode], binding->skeletonBindings[hipsNode]);

    // Marks each node with a position the rig's pose is not expected to produce, so any node still
    // at (9, 9, 9) was not written.
    for (Transform* t : nodes)
        t->SetLocalPosition(Vector3f(9, 9, 9));
    EXPECT_TRUE(animator->Sample(clip, 0));
    EXPECT_EQ(Vector3f(9, 9, 9), root->GetLocalPosition()) << "the skeleton root is never written";
    int moved = 0;
    for (size_t i = 1; i < nodes.size(); ++i)
    {
        const Vector3f p = nodes[i]->GetLocalPosition();
        const Quaternionf q = nodes[i]->GetLocalRotation();
        // One NaN or infinite component makes the whole sum non-finite, so a single test covers
        // all seven.
        EXPECT_TRUE(std::isfinite(p.x + p.y + p.z + q.x + q.y + q.z + q.w)) << "node " << i;
        moved += p == Vector3f(9, 9, 9) ? 0 : 1;
    }
    // The root is left out of both counts: the loop starts at 1 and the expected number is one
    // less than the node list.
    EXPECT_EQ(int(nodes.size()) - 1, moved) << "every bone takes the sampled pose";
    // The avatar's constant comes from the local chain allocator, which goes at the end of this
    // scope, while the animator lives on into teardown. Detaching the avatar first keeps the
    // animator from using it after that.
    animator->SetAvatar(PPtr<Avatar>());
}

TEST_F(AnimatorComponentTest, ThePlayersControllersBuildNoOneClipControllerSoSampleWritesNothing)
{
    AnimationClip& clip = Clip({controllerfixtures::Constant(controllerfixtures::TransformAt(PathHash("Hips"), 1), {1, 2, 3})});
    controllerfixtures::ControllerBuilder builder;
    controllerfixtures::ControllerImage image;
    image.controller = builder.Build({});
    image.clips.push_back(PPtr<AnimationClip>(&clip));
    AnimatorController& real = *Track(ProduceObject<AnimatorController>());
    controllerfixtures::LoadController(real, image, builder);
    real.AwakeFromLoad(kAwakeCreatedFromCode);
    AnimatorOverrideController& overrides = *Track(ProduceObject<AnimatorOverrideController>());
    overrides.SetAnimatorController(PPtr<RuntimeAnimatorController>(&real));
    // Runs once with the plain controller and once with the override controller that wraps it, so
    // both are covered.
    for (RuntimeAnimatorController* controller :
         {static_cast<RuntimeAnimatorController*>(&real), static_cast<RuntimeAnimatorController*>(&overrides)})
    {
        animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(controller));
        // The animator is fully initialised here, so the false from Sample comes from the missing
        // one-clip controller and not from missing setup.
        EXPECT_TRUE(animator->IsInitialize());
        EXPECT_FALSE(animator->Sample(clip, 0.5f));
        EXPECT_EQ(Vector3f(0, 0, 0), hips->GetLocalPosition());
    }
}

TEST_F(AnimatorComponentTest, ACharacterRebuiltFrameAfterFrameLeavesNothingBehind)
{
    // Taken while the fixture's animator has no controller and so is not listed; setting the first
    // controller adds exactly one.
    const size_t listedBefore = Manager().GetAnimators().size();
    SampleController& first = Controller();
    SampleController& second = Controller();
    AnimationClip& clip = Clip({controllerfixtures::Varying(controllerfixtures::TransformAt(PathHash("Hips"), 2))});
    first.clips.push_back(PPtr<AnimationClip>(&clip));
    scene.AddComponent<MeshRenderer>(*hips, CLASS_MeshRenderer);
    animator->SetCullingMode(Animator::kCullUpdateTransforms);
    // Even frames use the first controller and odd frames the second, so each pass replaces the
    // controller and then also drops and rebuilds the data set.
    for (int frame = 0; frame < 4; ++frame)
    {
        animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(frame % 2 == 0 ? &first : &second));
        EXPECT_TRUE(animator->IsInitialize());
        root->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        // Deactivating drops both the data set and the list of renderers, and activating below
        // brings the animator back without the controller being set again.
        EXPECT_FALSE(animator->IsAvatarInitialize());
        EXPECT_TRUE(animator->GetContainedRenderers().empty());
        root->GetGameObject().Activate();
        EXPECT_TRUE(animator->IsInitialize());
        animator->Sample(clip, 0.25f);
    }
    // Four rebuilds must add one entry, not four: each pass has to remove the old entry or keep
    // using it.
    EXPECT_EQ(listedBefore + 1, Manager().GetAnimators().size());
    DestroyObjectHighLevel(&root->GetGameObject(), true);
    // The animator was destroyed with its object, so the pointer serves here only as an address to
    // compare.
    EXPECT_FALSE(Listed(Manager().GetAnimators(), animator));
    EXPECT_EQ(listedBefore, Manager().GetAnimators().size());
}
} // namespace
} // namespace animatorfixtures
