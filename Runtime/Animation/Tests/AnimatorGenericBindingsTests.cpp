// An animator's binding constants over fixture hierarchies, and the writers
// that push a value array back into the scene through them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AnimatorValueWriters.h"
#include "Runtime/Animation/Tests/AnimatorBindingFixtures.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Testing/ControllerFixtures.h"
#include "Testing/GLTestSupport.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransferTestSupport.h"

// Resolves hashed paths and field names against a small hierarchy, writes values through the
// resulting constants, and checks what reached the scene. A test fills the layout, calls Bind,
// edits the value array it gets from Values, then runs a write step. Writing and notifying are
// separate stages: transform writes leave pending change bits, and a later sweep from the root
// turns them into notifications, while float writes wake the components they changed. The
// fixture's teardown destroys the constants it holds and then expects the counting allocator to be
// empty, so a constant made outside the fixture's pointers is destroyed by its own test.
template <class TransferFunction> void animatorfixtures::AnimatedProbe::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    transfer.Transfer(m_Level, "m_Level");
    transfer.Transfer(m_Lit, "m_Lit");
    transfer.Transfer(m_Spare, "m_Spare");
    // The tests bind these fields by the hash of the same strings, so a name changed here has to
    // change in the ProbeField calls too.
    static const char* const kGauges[] = {"m_Gauge0", "m_Gauge1", "m_Gauge2", "m_Gauge3", "m_Gauge4", "m_Gauge5", "m_Gauge6", "m_Gauge7"};
    for (int i = 0; i < 8; ++i)
        transfer.Transfer(m_Gauge[i], kGauges[i]);
}

IMPLEMENT_OBJECT_SERIALIZE(animatorfixtures::AnimatedProbe)

void animatorfixtures::RegisterAnimatedProbe()
{
    // A class ID is registered once per process, while suite setup can run again, for instance
    // when the tests are repeated. The flag turns each later call into a no-op.
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;
    Object::RegisterClass(kAnimatedProbeClassID, CLASS_Component, "AnimatedProbe", sizeof(AnimatedProbe), AnimatedProbe::PRODUCE, false,
                          false);
    Object::InitializeAllClasses();
}

namespace animatorfixtures
{
namespace
{
// Attribute numbers of transform bindings. They come back as a curve's bindType and decide which
// array a value lives in. As constants, a position takes three floats and a rotation four.
const UInt32 kPos = 1, kRot = 2, kScale = 3;

// Builds a float binding from three keys: the hashed path picks the transform, the class ID picks
// the component on it, and the hashed field name picks the member.
GenericBinding ProbeField(const char* path, const char* field)
{
    GenericBinding binding;
    binding.path = PathHash(path);
    binding.attribute = ComputeBindingHash(field);
    binding.classID = kAnimatedProbeClassID;
    return binding;
}

// Compares axis by axis with a strict absolute tolerance. A NaN on either side makes its
// comparison false, so a NaN result is reported as not near.
bool Near(const Vector3f& a, const Vector3f& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

// Holds the hierarchy Root > A > B, a second A and C, with the last two directly under Root. It
// owns at most one generic constant and one avatar constant; a test that stores its result in
// these pointers leaves the destruction to TearDown.
class AnimatorBindingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterAnimatedProbe(); }

    void SetUp() override
    {
        root = &scene.Add("Root");
        a = &scene.Add("A", root);
        b = &scene.Add("B", a);
        // Has the same path hash as the first A. The local x of 1 here against 2 there lets a
        // value read from the scene tell which of the two was bound.
        a2 = &scene.Add("A", root);
        c = &scene.Add("C", root);
        a->SetLocalPosition(Vector3f(1, 0, 0));
        a2->SetLocalPosition(Vector3f(2, 0, 0));
        c->SetLocalPosition(Vector3f(3, 0, 0));
    }
    // Either pointer may still be null, which the destroy functions accept. The live count is read
    // only after both calls, so blocks left by a constant the test made for itself also fail here.
    void TearDown() override
    {
        DestroyAnimatorGenericBindings(generic, allocator);
        DestroyAvatarBindingConstant(avatarBinding, allocator);
        generic = nullptr;
        avatarBinding = nullptr;
        EXPECT_EQ(0, allocator.Live()) << "a binding constant kept blocks after its destruction";
    }
    // Builds the layout at the moment of the call, so its transforms, floats and constants must be
    // filled in beforehand. The result replaces the generic pointer without destroying an earlier
    // one, so a test calls this once.
    AnimatorGenericBindingConstant& Bind(bool allow = false, const gaitrix::animation::AvatarConstant* avatar = nullptr,
                                         const gaitrix::animation::ControllerConstant* controller = nullptr)
    {
        generic = CreateAnimatorGenericBindings(layout.Build(), *root, avatar, controller, allow, allocator);
        EXPECT_NE(nullptr, generic);
        return *generic;
    }
    // The defaults array doubles as the input of the write steps. It starts out with the scene's
    // values and is edited in place, so slots a test leaves alone still hold what Bind read. Needs
    // a constant in generic.
    gaitrix::ValueArray& Values() { return *generic->controllerBindingConstant->m_DynamicValuesDefault; }
    // Gives a test a clean start for checking change state. The sweep consumes the pending bits
    // but marks the transforms it visits as changed, so the has-changed flags are reset after it,
    // not before. All five fixture transforms must still exist, because the loop dereferences each
    // pointer.
    void ClearPending()
    {
        root->SendTransformChangedToModifiedTransforms();
        for (Transform* t : {root, a, b, a2, c})
            t->SetHasChanged(false);
    }

    Hierarchy scene;
    Transform* root = nullptr;
    Transform *a = nullptr, *b = nullptr, *a2 = nullptr, *c = nullptr;
    Layout layout;
    CountingAllocator allocator;
    AnimatorGenericBindingConstant* generic = nullptr;
    AvatarBindingConstant* avatarBinding = nullptr;
};

TEST_F(AnimatorBindingTest, SameNamedSiblingsBindTheFirstInDepthFirstOrder)
{
    layout.transforms = {{PathHash("A"), kPos}, {PathHash("A/B"), kRot}};
    layout.varying = 2;
    layout.floats = {ProbeField("A", "m_Level")};
    AnimatedProbe& first = scene.AddComponent<AnimatedProbe>(*a, kAnimatedProbeClassID);
    AnimatedProbe& second = scene.AddComponent<AnimatedProbe>(*a2, kAnimatedProbeClassID);
    // Makes the two probes differ: a default of 0 read below can only come from the first A, as
    // the second would give 5.
    second.m_Level = 5;
    AnimatorGenericBindingConstant& g = Bind();
    ASSERT_EQ(2u, g.transformCurveCount);
    EXPECT_EQ(a, g.transformCurves[0].targetObject);
    EXPECT_EQ(b, g.transformCurves[1].targetObject);
    EXPECT_EQ(&first, g.floatCurves[0].targetObject);
    // The scene's values are the defaults.
    EXPECT_EQ(1.0f, Values().m_PositionValues[0].x);
    EXPECT_EQ(0.0f, Values().m_FloatValues[0]);
    // The mask is the union of the kinds bound over all curves, not a per-transform value.
    EXPECT_EQ(kChangedPosition | kChangedRotation, g.transformChangedMask);
    EXPECT_FALSE(g.hasRectTransform);
}

TEST_F(AnimatorBindingTest, AMissingTransformKeepsItsSlotAndADestroyedOneIsSkipped)
{
    // Slots are counted per kind in binding order, whether or not the path resolves: Missing takes
    // position 0, C position 1, A/B position 2, and A/B's scale is scale 0. Giving no slot to
    // Missing would shift B onto C's value.
    layout.transforms = {{PathHash("Missing"), kPos}, {PathHash("C"), kPos}, {PathHash("A/B"), kPos}, {PathHash("A/B"), kScale}};
    layout.varying = 4;
    AnimatorGenericBindingConstant& g = Bind();
    EXPECT_EQ(nullptr, g.transformCurves[0].targetObject);
    EXPECT_EQ(kChangedPosition | kChangedRotation | kChangedScale, g.transformChangedMask);
    gaitrix::ValueArray& v = Values();
    ASSERT_EQ(3u, v.m_PositionCount);
    v.m_PositionValues[0] = math::float4(10, 0, 0, 0);
    v.m_PositionValues[1] = math::float4(11, 0, 0, 0);
    v.m_PositionValues[2] = math::float4(12, 0, 0, 0);
    v.m_ScaleValues[0] = math::float4(2, 2, 2, 1);

    // C's destruction clears its curve but keeps its kind, so B reads slot 2.
    DestroyObjectHighLevel(&c->GetGameObject(), true);
    c = nullptr;
    EXPECT_EQ(nullptr, g.transformCurves[1].targetObject);
    EXPECT_EQ(int(kPos), g.transformCurves[1].bindType);
    // The packed writes and a walk over the curves agree.
    ASSERT_NE(nullptr, g.transformWrites);
    // The copy points at the same arrays as g and is never passed to the destroy function, so they
    // are freed once, through g in TearDown. Clearing the packed list makes the writer fall back
    // to walking the curves.
    AnimatorGenericBindingConstant walked = g;
    walked.transformWrites = nullptr;
    walked.transformWriteCount = 0;
    for (const AnimatorGenericBindingConstant* form : {&g, &walked})
    {
        SCOPED_TRACE(form == &g ? "packed" : "walked");
        // Put back before each form. Otherwise the second pass would start from the first one's
        // result and pass even if it wrote nothing.
        b->SetLocalPosition(Vector3f(0, 0, 0));
        b->SetLocalScale(Vector3f(1, 1, 1));
        // Flushes the bits raised by the two resets above, so that the mask checked after the
        // write comes from the write alone.
        root->SendTransformChangedToModifiedTransforms();
        SetGenericTransformPropertyValues(*form, v, root);
        EXPECT_TRUE(Near(Vector3f(12, 0, 0), b->GetLocalPosition()));
        EXPECT_TRUE(Near(Vector3f(2, 2, 2), b->GetLocalScale()));
        EXPECT_EQ(kChangedPosition | kChangedScale, b->GetPendingChanges());
        // A is B's parent but has no curve of its own, so it must keep the x of 1 from SetUp.
        EXPECT_TRUE(Near(Vector3f(1, 0, 0), a->GetLocalPosition()));
    }
}

// Constant bindings are dropped from the end of the list, and dropping stops at the last one that
// differs from the scene. An equal binding ahead of a differing one therefore stays, and constant
// clip sampling is allowed only when all the constants were dropped.
TEST_F(AnimatorBindingTest, ConstantBindingsEqualToTheSceneAreDropped)
{
    const Quaternionf rotation = Quaternionf(0, 0.6f, 0, 0.8f);
    struct Case
    {
        const char* what;
        float rotationY; // constant rotation of A (A's is 0.6)
        float positionX; // constant position of C (C's is 3)
        size_t kept;
        bool allowSampling;
    };
    // One varying binding comes first and is kept in each row. In row one, 0.600009 against 0.6
    // counts as equal, so 1 is left. In row two C differs by 0.5, so A's equal rotation ahead of
    // it stays too, giving 3. In row three C is only 0.000005 off and goes, while A is 0.01 off
    // and stays, giving 2.
    const Case cases[] = {
        {"both equal, the rotation within tolerance", 0.600009f, 3.0f, 1, true},
        {"a later one differs: both kept", 0.6f, 3.5f, 3, false},
        {"only the first differs", 0.61f, 3.000005f, 2, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        a->SetLocalRotation(rotation);
        Layout fresh;
        fresh.transforms = {{PathHash("A/B"), kPos}, {PathHash("A"), kRot}, {PathHash("C"), kPos}};
        fresh.varying = 1;
        // Packed in binding order with no gaps: four floats for A's rotation, then three for C's
        // position. The varying binding in front has no entry here.
        fresh.constants = {0, k.rotationY, 0, 0.8f, k.positionX, 0, 0};
        AnimatorGenericBindingConstant* g = CreateAnimatorGenericBindings(fresh.Build(), *root, nullptr, nullptr, true, allocator);
        ASSERT_NE(nullptr, g);
        EXPECT_EQ(k.kept, g->transformCurveCount);
        EXPECT_EQ(k.allowSampling, g->allowConstantClipSamplingOptimization);
        // The value array holds the kept bindings only.
        const gaitrix::ValueArrayConstant& values = *g->controllerBindingConstant->m_DynamicValuesConstant;
        EXPECT_EQ(k.kept, values.m_Count);
        DestroyAnimatorGenericBindings(g, allocator);
        // Without the optimisation everything stays.
        g = CreateAnimatorGenericBindings(fresh.bindings, *root, nullptr, nullptr, false, allocator);
        EXPECT_EQ(3u, g->transformCurveCount);
        EXPECT_FALSE(g->allowConstantClipSamplingOptimization);
        DestroyAnimatorGenericBindings(g, allocator);
    }
}

// Kinds differ in how many constants they own, so walking the list has to step by each binding's
// own width. A wrong step for kind 7 would compare A's rotation with the wrong four floats.
TEST_F(AnimatorBindingTest, ADroppedBindingOfAnotherKindTakesItsLayoutEntryOut)
{
    a->SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    // A varying position, then A's rotation as the scene holds it and a
    // constant binding of kind 7 (one value): both are dropped.
    layout.transforms = {{PathHash("A/B"), kPos}, {PathHash("A"), kRot}, {PathHash("C"), 7}};
    layout.varying = 1;
    layout.constants = {0, 0.6f, 0, 0.8f, 5};
    for (const bool allow : {true, false})
    {
        SCOPED_TRACE(allow ? "optimised" : "everything kept");
        AnimatorGenericBindingConstant* g = CreateAnimatorGenericBindings(layout.Build(), *root, nullptr, nullptr, allow, allocator);
        ASSERT_NE(nullptr, g);
        const size_t kept = allow ? 1 : 3;
        EXPECT_EQ(kept, g->transformCurveCount);
        EXPECT_EQ(allow, g->allowConstantClipSamplingOptimization);
        const gaitrix::ValueArrayConstant& values = *g->controllerBindingConstant->m_DynamicValuesConstant;
        EXPECT_EQ(kept, values.m_Count);
        EXPECT_EQ(1u, g->controllerBindingConstant->m_DynamicValuesDefault->m_PositionCount);
        // Dropping the rotation binding must also remove its slot from the quaternion array. The
        // position count above is 1 either way, because the varying position is the only one in
        // the layout.
        EXPECT_EQ(allow ? 0u : 1u, g->controllerBindingConstant->m_DynamicValuesDefault->m_QuaternionCount);
        if (!allow)
        {
            EXPECT_EQ(7, g->transformCurves[2].bindType);
        }
        DestroyAnimatorGenericBindings(g, allocator);
    }
}

TEST_F(AnimatorBindingTest, TheRootsOwnBindingsAreRootSlotsWrittenByTheRootStep)
{
    // A path hash of 0 addresses the root itself. C comes first and takes position slot 0, so the
    // root's position lands in slot 1, while its rotation and scale are the first of their kinds.
    layout.transforms = {{PathHash("C"), kPos}, {0, kPos}, {0, kRot}, {0, kScale}};
    layout.varying = 4;
    AnimatorGenericBindingConstant& g = Bind();
    EXPECT_EQ(1, g.rootPositionValueIndex);
    EXPECT_EQ(0, g.rootRotationValueIndex);
    EXPECT_EQ(0, g.rootScaleValueIndex);
    gaitrix::ValueArray& v = Values();
    v.m_PositionValues[0] = math::float4(7, 0, 0, 0);
    v.m_PositionValues[1] = math::float4(5, 5, 5, 0);
    v.m_QuaternionValues[0] = math::float4(0, 0, 1, 0);
    v.m_ScaleValues[0] = math::float4(3, 3, 3, 1);
    // The root must have no pending bits before the write step, or the zero expected afterwards
    // would say nothing about that step.
    ClearPending();
    SetGenericTransformPropertyValues(g, v, root);
    EXPECT_TRUE(Near(Vector3f(7, 0, 0), c->GetLocalPosition()));
    EXPECT_EQ(0, root->GetPendingChanges()) << "the write step never writes the root";

    EXPECT_TRUE(HasGenericRootTransformPropertyValues(g, true));
    // With true the step leaves the root's position as it was and writes only the scale. The call
    // with false further down is the one that brings in the position of 5.
    SetGenericRootTransformPropertyValues(g, v, *root, true);
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), root->GetLocalPosition()));
    EXPECT_TRUE(Near(Vector3f(3, 3, 3), root->GetLocalScale()));
    EXPECT_EQ(0, root->GetPendingChanges()) << "the root step sends its changes";
    SetGenericRootTransformPropertyValues(g, v, *root, false);
    EXPECT_TRUE(Near(Vector3f(5, 5, 5), root->GetLocalPosition()));
    EXPECT_NEAR(1.0f, root->GetLocalRotation().z, 1e-6f);

    AnimatorGenericBindingConstant none;
    EXPECT_FALSE(HasGenericRootTransformPropertyValues(none, false));
    // A default constant has no root slots, so there is nothing to write. With only a position
    // slot set the answer depends on the flag, since passing true excludes the position.
    none.rootPositionValueIndex = 0;
    EXPECT_TRUE(HasGenericRootTransformPropertyValues(none, false));
    EXPECT_FALSE(HasGenericRootTransformPropertyValues(none, true));
}

TEST_F(AnimatorBindingTest, ZeroAndNonFiniteRotationsAreWrittenAsTheIdentity)
{
    // Five slots: the first four are normalised together, the last alone.
    layout.transforms = {
        {PathHash("Missing"), kRot}, {PathHash("A"), kRot}, {PathHash("C"), kRot}, {PathHash("Missing"), kRot}, {PathHash("A/B"), kRot}};
    // The two Missing entries still take slots 0 and 3. They place A and C in slots 1 and 2,
    // inside the group of four, and push B to slot 4, which is handled by itself.
    layout.varying = 5;
    AnimatorGenericBindingConstant& g = Bind();
    gaitrix::ValueArray& v = Values();
    ASSERT_EQ(5u, v.m_QuaternionCount);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    v.m_QuaternionValues[1] = math::float4(0, 0, 0, 0);
    v.m_QuaternionValues[2] = math::float4(nan, 0, 0, 1);
    // Length 2, so it must be scaled to a z of 1 rather than replaced. This separates a rotation
    // that is merely not normalised from the zero and NaN ones above.
    v.m_QuaternionValues[4] = math::float4(0, 0, 2, 0);
    SetGenericTransformPropertyValues(g, v, root);
    for (Transform* t : {a, c})
    {
        const Quaternionf q = t->GetLocalRotation();
        EXPECT_EQ(0.0f, q.x);
        EXPECT_EQ(1.0f, q.w);
    }
    EXPECT_NEAR(1.0f, b->GetLocalRotation().z, 1e-6f);

    // Normalised together or one by one, a rotation comes out the same.
    v.m_QuaternionValues[1] = math::float4(1, 2, 3, 4);
    // The same input goes through both paths: slot 1 in the group and slot 4 alone. Its length is
    // the square root of 1 + 4 + 9 + 16 = 30, so w becomes 4 / 5.477, about 0.730.
    v.m_QuaternionValues[4] = math::float4(1, 2, 3, 4);
    SetGenericTransformPropertyValues(g, v, root);
    const Quaternionf together = a->GetLocalRotation(), alone = b->GetLocalRotation();
    EXPECT_NEAR(4.0f / std::sqrt(30.0f), together.w, 1e-6f);
    // Compared exactly, not within a tolerance. The result must not depend on where a rotation
    // falls in the array, so the two paths have to round alike.
    EXPECT_EQ(alone.x, together.x);
    EXPECT_EQ(alone.y, together.y);
    EXPECT_EQ(alone.z, together.z);
    EXPECT_EQ(alone.w, together.w);
}

TEST_F(AnimatorBindingTest, OneSweepReachesExactlyTheWrittenTransforms)
{
    layout.transforms = {{PathHash("A/B"), kPos}, {PathHash("C"), kRot}};
    layout.varying = 2;
    AnimatorGenericBindingConstant& g = Bind();
    // Has no skeleton bindings, so the sweep below is driven by the generic constant alone.
    AvatarBindingConstant emptyAvatar;
    ClearPending();
    Values().m_PositionValues[0] = math::float4(4, 0, 0, 0);
    Values().m_QuaternionValues[0] = math::float4(0, 1, 0, 0);
    SetGenericTransformPropertyValues(g, Values(), root);
    EXPECT_EQ(kChangedPosition, b->GetPendingChanges());
    EXPECT_EQ(kChangedRotation, c->GetPendingChanges());
    EXPECT_FALSE(b->GetHasChanged()) << "the write step never notifies";
    SetTransformPropertyApplyMainThread(*root, g, emptyAvatar);
    for (Transform* t : {b, c})
    {
        EXPECT_TRUE(t->GetHasChanged());
        EXPECT_EQ(0, t->GetPendingChanges());
    }
    // A lies on the way from the root to B. The sweep has to pass through it to reach B, yet must
    // not mark it, because its own values were not written.
    for (Transform* t : {root, a, a2})
        EXPECT_FALSE(t->GetHasChanged());
}

TEST_F(AnimatorBindingTest, PositionsAndRotationsOfOneTransformAreAllWritten)
{
    // B and C take a position and a rotation each, A a rotation only; the
    // four rotations, all valid, are normalised together.
    layout.transforms = {{PathHash("A/B"), kPos}, {PathHash("C"), kPos}, {PathHash("A/B"), kRot},
                         {PathHash("C"), kRot},   {PathHash("A"), kRot}, {PathHash("Missing"), kRot}};
    layout.varying = 6;
    AnimatorGenericBindingConstant& g = Bind();
    gaitrix::ValueArray& v = Values();
    ASSERT_EQ(2u, v.m_PositionCount);
    ASSERT_EQ(4u, v.m_QuaternionCount);
    v.m_PositionValues[0] = math::float4(4, 0, 0, 0);
    v.m_PositionValues[1] = math::float4(0, 5, 0, 0);
    // The lengths are the square root of 30, 5, about 0.707 and 1, so three of the four need
    // scaling and none is replaced by the identity. The last belongs to the slot of Missing and
    // only fills the group.
    const math::float4 rotations[4] = {math::float4(1, 2, 3, 4), math::float4(0, 3, 0, 4), math::float4(0.1f, 0, 0, 0.7f),
                                       math::float4(0, 0, 0, 1)};
    for (int i = 0; i < 4; ++i)
        v.m_QuaternionValues[i] = rotations[i];
    ClearPending();
    SetGenericTransformPropertyValues(g, v, root);
    EXPECT_TRUE(Near(Vector3f(4, 0, 0), b->GetLocalPosition()));
    EXPECT_TRUE(Near(Vector3f(0, 5, 0), c->GetLocalPosition()));
    EXPECT_TRUE(Near(Vector3f(1, 0, 0), a->GetLocalPosition()));
    // Listed in rotation slot order, so index i matches rotations[i]. Slot 3 has no target and is
    // left out.
    const Transform* rotated[3] = {b, c, a};
    for (int i = 0; i < 3; ++i)
    {
        // Normalising the input singly gives the reference value. The exact comparisons below
        // require the grouped path to match it in each component.
        const Quaternionf q = rotated[i]->GetLocalRotation(), alone = NormalizeAnimatedRotation(rotations[i]);
        EXPECT_EQ(alone.x, q.x) << i;
        EXPECT_EQ(alone.y, q.y) << i;
        EXPECT_EQ(alone.z, q.z) << i;
        EXPECT_EQ(alone.w, q.w) << i;
    }
    EXPECT_EQ(kChangedPosition | kChangedRotation, b->GetPendingChanges());
    EXPECT_EQ(kChangedPosition | kChangedRotation, c->GetPendingChanges());
    EXPECT_EQ(kChangedRotation, a->GetPendingChanges());
}

TEST_F(AnimatorBindingTest, TheWriteStepRunsAsAJobPerAnimatorOnTheWorkers)
{
    // Two characters, each written by its own job item, swept afterwards.
    Transform& other = scene.Add("Other");
    Transform& otherArm = scene.Add("Arm", &other);
    // Both characters share this layout, and each resolves only one of its paths: the first finds
    // A/B in slot 0, the second finds Arm in slot 1. The unresolved entry keeps its slot in both.
    layout.transforms = {{PathHash("A/B"), kPos}, {PathHash("Arm"), kPos}};
    layout.varying = 2;
    AnimatorGenericBindingConstant& g = Bind();
    AnimatorGenericBindingConstant* second = CreateAnimatorGenericBindings(layout.bindings, other, nullptr, nullptr, false, allocator);
    ASSERT_NE(nullptr, second);
    Values().m_PositionValues[0] = math::float4(6, 0, 0, 0);
    second->controllerBindingConstant->m_DynamicValuesDefault->m_PositionValues[1] = math::float4(0, 7, 0, 0);
    struct Item
    {
        AnimatorGenericBindingConstant* constant;
        Transform* root;
    };
    // The jobs read these items through a raw pointer into this stack array, so the fence has to
    // complete before the function leaves. Each index has its own constant and its own hierarchy,
    // so no transform is written by two jobs.
    Item items[2] = {{&g, root}, {second, &other}};
    ClearPending();
    // Other is a separate root, outside the hierarchy that ClearPending sweeps, so its bits need a
    // sweep of their own.
    other.SendTransformChangedToModifiedTransforms();
    CreateJobSystem(2);
    JobFence fence;
    ScheduleJobForEachInternal(
        fence,
        [](void* data, unsigned index)
        {
            Item& item = static_cast<Item*>(data)[index];
            SetGenericTransformPropertyValues(*item.constant, *item.constant->controllerBindingConstant->m_DynamicValuesDefault, item.root);
        },
        items, 2, nullptr);
    // Waits for both items. The checks and the notifying sweeps below read transforms the jobs
    // write, so they must not start earlier.
    CompleteFenceInternal(fence);
    DestroyJobSystem();
    EXPECT_TRUE(Near(Vector3f(6, 0, 0), b->GetLocalPosition()));
    EXPECT_TRUE(Near(Vector3f(0, 7, 0), otherArm.GetLocalPosition()));
    EXPECT_FALSE(b->GetHasChanged()) << "the jobs never notify";
    AvatarBindingConstant none;
    SetTransformPropertyApplyMainThread(*root, g, none);
    SetTransformPropertyApplyMainThread(other, *second, none);
    EXPECT_TRUE(b->GetHasChanged());
    EXPECT_TRUE(otherArm.GetHasChanged());
    // Not held by the fixture, so it has to go here. Left alive, its blocks would fail the count
    // in TearDown.
    DestroyAnimatorGenericBindings(second, allocator);
}

TEST_F(AnimatorBindingTest, ARectTransformMakesEveryWriteCompareFirst)
{
    Transform& panel = scene.Add("Panel", root, CLASS_RectTransform);
    layout.transforms = {{PathHash("A"), kPos}, {PathHash("C"), kPos}, {PathHash("Panel"), kPos}};
    layout.varying = 3;
    AnimatorGenericBindingConstant& g = Bind();
    // One RectTransform among the targets sets the flag for the whole constant, so the plain
    // transforms A and C are compared before being written as well.
    EXPECT_TRUE(g.hasRectTransform);
    ClearPending();
    panel.SendTransformChangedToModifiedTransforms();
    // The scene's own values written again: compare-and-set changes nothing.
    SetGenericTransformPropertyValues(g, Values(), root);
    int pending = 0;
    for (Transform* t : {a, c, &panel})
        pending += t->GetPendingChanges() != 0 ? 1 : 0;
    EXPECT_EQ(0, pending);
    Values().m_PositionValues[1] = math::float4(9, 0, 0, 0);
    // All three slots are written again, but only slot 1 holds something new: C goes from 3 to 9
    // and gets a bit, while A is given the 1 it already has and gets none.
    SetGenericTransformPropertyValues(g, Values(), root);
    EXPECT_EQ(kChangedPosition, c->GetPendingChanges());
    EXPECT_EQ(0, a->GetPendingChanges());

    // Without one, the same values are stored with their pending flags.
    Layout plain;
    plain.transforms = {{PathHash("A"), kPos}, {PathHash("C"), kPos}};
    plain.varying = 2;
    AnimatorGenericBindingConstant* direct = CreateAnimatorGenericBindings(plain.Build(), *root, nullptr, nullptr, false, allocator);
    EXPECT_FALSE(direct->hasRectTransform);
    ClearPending();
    SetGenericTransformPropertyValues(*direct, *direct->controllerBindingConstant->m_DynamicValuesDefault, root);
    // A was given its own value of 1 again and still has a pending bit. The direct path skips the
    // comparison, so a bit here means written, not changed.
    EXPECT_EQ(kChangedPosition, a->GetPendingChanges());
    DestroyAnimatorGenericBindings(direct, allocator);
}

TEST_F(AnimatorBindingTest, FloatWritesWakeEachRunOfChangesOnce)
{
    AnimatedProbe& pa = scene.AddComponent<AnimatedProbe>(*a, kAnimatedProbeClassID);
    AnimatedProbe& pc = scene.AddComponent<AnimatedProbe>(*c, kAnimatedProbeClassID);
    // A's fields are in slots 0, 1 and 3 and C's in slot 2, so C splits A's curves into two runs.
    layout.floats = {ProbeField("A", "m_Level"), ProbeField("A", "m_Lit"), ProbeField("C", "m_Level"), ProbeField("A", "m_Spare")};
    AnimatorGenericBindingConstant& g = Bind();
    EXPECT_EQ(&pa, g.floatCurves[0].targetObject);
    EXPECT_EQ(1.0f, Values().m_FloatValues[1]) << "the bool's scene value";
    struct Case
    {
        const char* what;
        float values[4];
        int wakesA, wakesC;
        float level;
        bool lit;
    };
    // The rows depend on their order, since each starts from the fields the previous one left. In
    // row one A changes on both sides of C and wakes twice. In row three m_Spare stays at 0.75, so
    // only the run before C wakes A. The bool reads 0.0005 as false and 0.0011 as true, which
    // places its threshold between them.
    const Case cases[] = {
        {"A, A, C, then A again", {0.25f, 0.0005f, 0.5f, 0.75f}, 2, 1, 0.25f, false},
        {"the same values again", {0.25f, 0.0005f, 0.5f, 0.75f}, 0, 0, 0.25f, false},
        {"A, A, C: one wake each", {0.5f, 0.0011f, 0.25f, 0.75f}, 1, 1, 0.5f, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // Only the counters are reset between rows. The field values stay, as the second row needs
        // them to already equal its input.
        pa.awakeCount = pc.awakeCount = 0;
        for (int i = 0; i < 4; ++i)
            Values().m_FloatValues[i] = k.values[i];
        SetGenericFloatPropertyValues(g, Values());
        EXPECT_EQ(k.wakesA, pa.awakeCount);
        EXPECT_EQ(k.wakesC, pc.awakeCount);
        EXPECT_EQ(k.level, pa.m_Level);
        EXPECT_EQ(k.lit, pa.m_Lit);
        EXPECT_EQ(k.values[3], pa.m_Spare);
    }
    // A destroyed component's curves are unbound and skipped.
    DestroyObjectHighLevel(&pc, true);
    // Unlike a transform curve, which keeps its kind when its target is destroyed, a float curve
    // loses both the kind and the target.
    EXPECT_EQ(0, g.floatCurves[2].bindType);
    EXPECT_EQ(nullptr, g.floatCurves[2].targetObject);
    Values().m_FloatValues[2] = 9;
    SetGenericFloatPropertyValues(g, Values());
}

TEST_F(AnimatorBindingTest, SideBySideAndScatteredFieldsReportEveryChange)
{
    AnimatedProbe& pa = scene.AddComponent<AnimatedProbe>(*a, kAnimatedProbeClassID);
    AnimatedProbe& pc = scene.AddComponent<AnimatedProbe>(*c, kAnimatedProbeClassID);
    // Six side-by-side fields, two apart, two on another target, then a
    // bool between two fields of the first.
    layout.floats = {ProbeField("A", "m_Gauge0"), ProbeField("A", "m_Gauge1"), ProbeField("A", "m_Gauge2"), ProbeField("A", "m_Gauge3"),
                     ProbeField("A", "m_Gauge4"), ProbeField("A", "m_Gauge5"), ProbeField("A", "m_Level"),  ProbeField("A", "m_Spare"),
                     ProbeField("C", "m_Gauge0"), ProbeField("C", "m_Gauge1"), ProbeField("A", "m_Gauge6"), ProbeField("A", "m_Lit"),
                     ProbeField("A", "m_Gauge7")};
    const int kCount = 13;
    AnimatorGenericBindingConstant& g = Bind();
    ASSERT_NE(nullptr, g.floatWriteRuns);
    // The same constant without its packed runs walks the curves; both forms
    // must agree.
    AnimatorGenericBindingConstant walked = g;
    // With no packed runs the writer takes the curve walk, as in the transform test. The copy is
    // not destroyed separately.
    walked.floatWriteRuns = nullptr;
    walked.floatWriteRunCount = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        int slot;
        float value;
        int wakesA, wakesC;
    };
    // Each row changes one slot from its baseline, which equals the slot number, so 70 differs
    // from all of them. Slots 0 to 5 are side by side in A: slot 1 lies in the first four, slot 5
    // in the remainder. Slots 8 and 9 belong to C, and slot 12 is A's again.
    const Case cases[] = {
        {"a field inside the first block of four", 1, 70, 1, 0},
        {"a field after the block", 5, 70, 1, 0},
        {"a scattered field", 7, 70, 1, 0},
        {"NaN never equals itself", 2, nan, 1, 0},
        {"the other target only", 9, 70, 0, 1},
        {"the first target after the other", 12, 70, 1, 0},
    };
    for (const AnimatorGenericBindingConstant* form : {&g, &walked})
    {
        SCOPED_TRACE(form == &g ? "packed" : "walked");
        for (int i = 0; i < kCount; ++i)
            Values().m_FloatValues[i] = float(i);
        SetGenericFloatPropertyValues(*form, Values());
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.what);
            // Undoes the previous row's change. This write may wake a target, so the counters are
            // cleared after it. The identical write that follows must then wake nobody, including
            // through the bool in slot 11, which is given 11 but stores only true.
            for (int i = 0; i < kCount; ++i)
                Values().m_FloatValues[i] = float(i);
            SetGenericFloatPropertyValues(*form, Values());
            pa.awakeCount = pc.awakeCount = 0;
            SetGenericFloatPropertyValues(*form, Values());
            EXPECT_EQ(0, pa.awakeCount + pc.awakeCount) << "unchanged values woke a target";
            Values().m_FloatValues[k.slot] = k.value;
            SetGenericFloatPropertyValues(*form, Values());
            EXPECT_EQ(k.wakesA, pa.awakeCount);
            EXPECT_EQ(k.wakesC, pc.awakeCount);
            // None of the rows touches these four slots, so each field must still hold its slot
            // number. They cover the side-by-side run, a scattered field, the other target and the
            // part after it.
            EXPECT_EQ(4.0f, pa.m_Gauge[4]);
            EXPECT_EQ(6.0f, pa.m_Level);
            EXPECT_EQ(8.0f, pc.m_Gauge[0]);
            EXPECT_EQ(10.0f, pa.m_Gauge[6]);
        }
    }
    // The last row wrote slot 12 and nothing has restored it since.
    EXPECT_EQ(70.0f, pa.m_Gauge[7]);

    // Fewer values than curves: only those are written, even inside a run.
    const UInt32 full = Values().m_FloatCount;
    // Cuts the array inside the six-field run: slots 0 to 2 are written, so m_Gauge2 becomes 52,
    // while m_Gauge3 keeps its baseline of 3. The storage still has room for all thirteen, so the
    // loop below may fill the slots past the count.
    Values().m_FloatCount = 3;
    for (int i = 0; i < kCount; ++i)
        Values().m_FloatValues[i] = 50.0f + float(i);
    SetGenericFloatPropertyValues(g, Values());
    Values().m_FloatCount = full;
    EXPECT_EQ(52.0f, pa.m_Gauge[2]);
    EXPECT_EQ(3.0f, pa.m_Gauge[3]);

    // A destroyed target's runs are skipped; the others are still written.
    DestroyObjectHighLevel(&pc, true);
    pa.awakeCount = 0;
    SetGenericFloatPropertyValues(g, Values());
    EXPECT_EQ(53.0f, pa.m_Gauge[3]);
    // A changes both before and after the slots of the destroyed C, yet wakes once. Skipped curves
    // do not end a run, whereas a live C in between would have split it in two.
    EXPECT_EQ(1, pa.awakeCount);
}

TEST_F(AnimatorBindingTest, ControllerDefaultsFillTheParameterSlotsTheClipsAnimate)
{
    const UInt32 speed = ComputeBindingHash("Speed");
    GenericBinding parameter;
    parameter.attribute = speed;
    parameter.classID = CLASS_Animator;
    layout.floats = {parameter};
    controllerfixtures::ControllerBuilder builder;
    gaitrix::animation::ControllerConstant* controller = builder.Build({speed});
    // Set before Bind, because the defaults are taken over while the constant is being created. A
    // later change would not show up in Values.
    controller->m_DefaultValues->m_FloatValues[0] = 0.75f;
    // A single entry pairing index 0 with index 0, as the layout and the controller have one float
    // each.
    SInt32 map[1] = {0};
    layout.set.m_AdditionalCount = 1;
    layout.set.m_AdditionalIndexArray = map;
    Bind(false, nullptr, controller);
    EXPECT_EQ(0.75f, Values().m_FloatValues[0]);
}

TEST_F(AnimatorBindingTest, LayerRootMotionFlagsFollowTheMasks)
{
    AvatarFixture fixture;
    // Node 2 is A/B, the bone whose weight in each layer's mask decides the flags expected below.
    const gaitrix::animation::AvatarConstant* avatar = fixture.Build({{"", -1}, {"A", 0}, {"A/B", 1}}, {}, 2);
    const UInt32 bone = PathHash("A/B");
    controllerfixtures::ControllerBuilder builder;
    gaitrix::animation::ControllerConstant* controller =
        builder.Build({}, {{}, {{bone, 0.5f}}, {{bone, 0.0f}}, {{PathHash("A"), 1.0f}}, {{PathHash("A"), 1.0f}, {bone, 1.0f}}});
    ControllerBindingConstant* binding = CreateControllerBindingConstant(controller, nullptr, nullptr, 0, avatar, allocator);
    ASSERT_EQ(5u, binding->m_RootMotionLayerMaskCount);
    // An empty mask lets everything through, so layer 0 is true. A mask with entries needs a
    // weight above zero for the bone itself: 0.5 passes, 0 does not, and listing only its parent A
    // does not count. The last layer lists both and passes.
    const bool expected[] = {true, true, false, false, true};
    for (int l = 0; l < 5; ++l)
        EXPECT_EQ(expected[l], binding->m_RootMotionLayerMask[l]) << "layer " << l;
    ASSERT_EQ(3u, binding->m_SkeletonTQSMapCount);
    // The constant was created without value bindings, so the map has an entry for each of the
    // three nodes but no slot in it.
    EXPECT_EQ(-1, binding->m_SkeletonTQSMap[2].m_QIndex);
    DestroyControllerBindingConstant(binding, allocator);
}

TEST_F(AnimatorBindingTest, TheSkeletonMapTakesTheSlotsOfEachNode)
{
    AvatarFixture fixture;
    const gaitrix::animation::AvatarConstant* avatar = fixture.Build({{"", -1}, {"A", 0}, {"A/B", 1}, {"C", 0}});
    // C is bound before A/B although its node comes later, so slot numbers and node numbers run in
    // different orders. Nowhere matches no node, and its scale slot must not turn up in the map.
    layout.transforms = {{PathHash("C"), kPos}, {PathHash("A/B"), kPos}, {PathHash("A/B"), kRot}, {PathHash("Nowhere"), kScale}};
    layout.varying = 4;
    AnimatorGenericBindingConstant& g = Bind(false, avatar);
    const SkeletonTQSMap* map = g.controllerBindingConstant->m_SkeletonTQSMap;
    ASSERT_NE(nullptr, map);
    // Node 2 is A/B, whose position was the second one bound and whose rotation was the first.
    // Node 3 is C with position slot 0. A channel that no binding feeds reads -1.
    EXPECT_EQ(1, map[2].m_TIndex);
    EXPECT_EQ(0, map[2].m_QIndex);
    EXPECT_EQ(0, map[3].m_TIndex);
    EXPECT_EQ(-1, map[1].m_TIndex);
    EXPECT_EQ(-1, map[0].m_SIndex);
}

TEST_F(AnimatorBindingTest, AHumanoidBindsItsBonesAndTheAncestorsOfTheFirstOnly)
{
    // Root > A > B (human bone 0), C (human bone 1); A is no human bone.
    AvatarFixture fixture;
    // The human bones are nodes 2 and 3. Node 1 is bound only as an ancestor of node 2. Node 4
    // repeats the name A but is neither a bone nor such an ancestor, so its slot stays null even
    // though the name exists in the scene.
    const gaitrix::animation::AvatarConstant* avatar = fixture.Build({{"", -1}, {"A", 0}, {"A/B", 1}, {"C", 0}, {"A", 0}}, {2, 3});
    avatarBinding = CreateAvatarBindingConstant(*root, avatar, allocator);
    ASSERT_EQ(5u, avatarBinding->skeletonBindingsCount);
    EXPECT_EQ(root, avatarBinding->skeletonBindings[0]);
    EXPECT_EQ(a, avatarBinding->skeletonBindings[1]);
    EXPECT_EQ(b, avatarBinding->skeletonBindings[2]);
    EXPECT_EQ(c, avatarBinding->skeletonBindings[3]);
    EXPECT_EQ(nullptr, avatarBinding->skeletonBindings[4]) << "no human bone, no ancestor of bone 0";
    EXPECT_EQ(kChangedPosition | kChangedRotation, avatarBinding->transformChangedMask);

    gaitrix::skeleton::SkeletonPose& pose = fixture.Pose();
    // Gives node n an x of 10 times n, so a transform's position shows which node it was written
    // from. The rotation has length 2 and the scale is 5, to check that the first is normalised
    // and the second ignored.
    for (UInt32 n = 0; n < pose.m_Count; ++n)
        pose.m_X[n] = math::xform(math::float4(float(n) * 10, 0, 0, 0), math::float4(0, 0, 0, 2), math::float4(5, 5, 5, 1));
    ClearPending();
    SetHumanTransformPropertyValues(*avatarBinding, pose);
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), root->GetLocalPosition())) << "node 0 is never written";
    EXPECT_TRUE(Near(Vector3f(10, 0, 0), a->GetLocalPosition()));
    EXPECT_TRUE(Near(Vector3f(20, 0, 0), b->GetLocalPosition()));
    EXPECT_TRUE(Near(Vector3f(1, 1, 1), b->GetLocalScale())) << "no scale";
    EXPECT_NEAR(1.0f, b->GetLocalRotation().w, 1e-6f);
    EXPECT_EQ(kChangedPosition | kChangedRotation, c->GetPendingChanges());

    // A destroyed bone leaves a null slot.
    DestroyObjectHighLevel(&c->GetGameObject(), true);
    c = nullptr;
    EXPECT_EQ(nullptr, avatarBinding->skeletonBindings[3]);
    // Destroying one bone clears only its own slot. The indices do not move, since they must keep
    // matching the nodes of the pose.
    EXPECT_EQ(b, avatarBinding->skeletonBindings[2]);
}

TEST_F(AnimatorBindingTest, AnOptimisedChildWithASkinFollowsItsRootBone)
{
    // The skeleton has the hierarchy's nodes; the exposed children A (by
    // name) and C (a skinned renderer whose mesh names A/B as its root bone).
    KeepGfxDevices keep;
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    AvatarFixture fixture;
    const gaitrix::animation::AvatarConstant* avatar = fixture.Build({{"", -1}, {"A", 0}, {"A/B", 1}, {"C", 0}});
    Mesh* mesh = ProduceObject<Mesh>();
    // Has to be set before the binding is created, which reads the hash through the renderer to
    // find the node that C follows.
    mesh->SetRootBoneNameHash(PathHash("A/B"));
    SkinnedMeshRenderer& skin = scene.AddComponent<SkinnedMeshRenderer>(*c, CLASS_SkinnedMeshRenderer);
    skin.SetMesh(mesh);
    avatarBinding = CreateAvatarBindingConstantOpt(*root, avatar, allocator);
    // Root's direct children: both transforms named A, then C. B lies one level deeper and is not
    // exposed.
    ASSERT_EQ(3u, avatarBinding->exposedTransformCount);
    EXPECT_EQ(a, avatarBinding->exposedTransforms[0].transform);
    EXPECT_EQ(1, avatarBinding->exposedTransforms[0].skeletonIndex);
    EXPECT_EQ(a2, avatarBinding->exposedTransforms[1].transform);
    const ExposedTransform& exposed = avatarBinding->exposedTransforms[2];
    EXPECT_EQ(c, exposed.transform);
    EXPECT_EQ(3, exposed.nameSkeletonIndex);
    // C matches node 3 by its own name, but the mesh names A/B, so it follows node 2. Both indices
    // are kept, and only this one selects the pose entry.
    EXPECT_EQ(2, exposed.skeletonIndex);
    EXPECT_EQ(0u, avatarBinding->skeletonBindingsCount);

    gaitrix::skeleton::SkeletonPose& pose = fixture.Pose();
    pose.m_X[2] = math::xform(math::float4(4, 5, 6, 0), math::float4(0, 0, 0, 1), math::float4(1, 1, 1, 1));
    SetFlattenedSkeletonTransformsMainThread(*avatarBinding, pose, *avatar);
    // The pose places node 2 at (4, 5, 6) and the root sits at the origin, so C's world position
    // equals it. Had C followed the node of its own name, it would not land there.
    EXPECT_TRUE(Near(Vector3f(4, 5, 6), c->GetPosition()));

    // The renderer goes before the mesh it was given. The mesh is no part of the hierarchy, so the
    // test destroys it itself.
    DestroyObjectHighLevel(&skin, true);
    DestroySingleObject(mesh);
}

TEST_F(AnimatorBindingTest, AnOptimisedHierarchyBindsPropertiesThroughSkeletonNodes)
{
    AvatarFixture fixture;
    const gaitrix::animation::AvatarConstant* avatar = fixture.Build({{"", -1}, {"C", 0}, {"A/B", 0}});
    AnimatedProbe& probe = scene.AddComponent<AnimatedProbe>(*c, kAnimatedProbeClassID);
    scene.AddComponent<AnimatedProbe>(*b, kAnimatedProbeClassID);
    layout.transforms = {{PathHash("C"), kPos}};
    layout.varying = 1;
    layout.floats = {ProbeField("C", "m_Level"), ProbeField("A/B", "m_Level"), ProbeField("Nowhere", "m_Level")};
    generic = CreateAnimatorGenericBindingsOpt(layout.Build(), *root, avatar, nullptr, false, allocator);
    ASSERT_NE(nullptr, generic);
    // In this form positions go to skeleton nodes rather than transforms. C's binding makes no
    // curve, and its slot shows up in the map entry of node 1, checked last.
    EXPECT_EQ(0u, generic->transformCurveCount);
    EXPECT_EQ(0, generic->transformChangedMask);
    EXPECT_EQ(&probe, generic->floatCurves[0].targetObject);
    EXPECT_EQ(nullptr, generic->floatCurves[1].targetObject) << "B is no direct child: its name finds no node";
    EXPECT_EQ(nullptr, generic->floatCurves[2].targetObject);
    EXPECT_EQ(0, generic->controllerBindingConstant->m_SkeletonTQSMap[1].m_TIndex);
}

// Pins down the results of the lookups for duplicates, absent keys and null input. Among
// duplicates the first match wins, and a miss gives -1.
TEST(AnimatorBindingLookups, NodesByNameAndEntriesByHashOrNode)
{
    gaitrix::animation::AvatarConstant avatar;
    UInt32 names[3] = {5, 7, 5};
    avatar.m_SkeletonNameIDCount = 3;
    avatar.m_SkeletonNameIDArray = names;
    EXPECT_EQ(0, SkeletonFindNodeIndexByNameID(&avatar, 5));
    EXPECT_EQ(1, SkeletonFindNodeIndexByNameID(&avatar, 7));
    EXPECT_EQ(-1, SkeletonFindNodeIndexByNameID(&avatar, 8));
    EXPECT_EQ(-1, SkeletonFindNodeIndexByNameID(nullptr, 5));
    dynamic_array<BoundTransform> map(kMemTempAlloc);
    map.push_back(BoundTransform{0, nullptr, -1});
    map.push_back(BoundTransform{9, nullptr, 4});
    map.push_back(BoundTransform{9, nullptr, 4});
    EXPECT_EQ(1, FindTransformBindingIndexByBindingHash(map, 9));
    EXPECT_EQ(-1, FindTransformBindingIndexByBindingHash(map, 3));
    EXPECT_EQ(1, FindTransformBindingIndexBySkeletonIndex(map, 4));
    // The value -1 gets no special treatment as a key: it matches the first entry, whose skeleton
    // index is -1. A caller has to rule out an absent node before searching by it.
    EXPECT_EQ(0, FindTransformBindingIndexBySkeletonIndex(map, -1));
    CountingAllocator allocator;
    // All three accept null. The fixture's TearDown relies on this in tests that create only one
    // of its two constants, or neither.
    DestroyAvatarBindingConstant(nullptr, allocator);
    DestroyAnimatorGenericBindings(nullptr, allocator);
    DestroyControllerBindingConstant(nullptr, allocator);
}
} // namespace
} // namespace animatorfixtures
