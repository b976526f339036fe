// Cutting windows out of clips, sampling a clip onto a small hierarchy, the
// path hash, and the search for an avatar's root among look-alike branches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Each object the tests make is remembered by instance ID through Track and deleted in TearDown,
// so a test body frees nothing that MakeClip or MakeGameObject gave it. The references these
// helpers return stay usable until TearDown.
class AnimationUtilityTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Newest first: a transform goes before the game object it was added to, and children
        // before parents made earlier. Looking each ID up again skips an object that has already
        // been deleted, where a stored pointer would dangle.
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
    AnimationClip& MakeClip(float sampleRate)
    {
        AnimationClip& clip =
            *static_cast<AnimationClip*>(Track(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered)));
        clip.SetLegacy(true);
        clip.SetSampleRate(sampleRate);
        return clip;
    }
    // With a null parent the object stays a root. Otherwise the transform joins the parent with
    // its freshly reset local values kept, so positions and scales that a test reads start from
    // the reset state.
    GameObject& MakeGameObject(const char* name, GameObject* parent)
    {
        GameObject& go = *static_cast<GameObject*>(Track(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered)));
        go.Reset();
        go.SetName(name);
        go.AwakeFromLoad(kAwakeCreatedFromCode);
        Transform& t = *static_cast<Transform*>(Track(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered)));
        t.Reset();
        go.AddComponentInternal(&t);
        if (parent != nullptr)
            t.SetParent(&parent->GetTransform(), kKeepLocalValues);
        return go;
    }
    // A straight line along x whose value is time times slope. The tangents equal the slope, so
    // interpolation between the two keys stays linear: with slope 3 the value at 1/3 s is 1.
    static AnimationCurveVec3 Ramp(float from, float to, float slope)
    {
        AnimationCurveVec3 curve;
        KeyframeTpl<Vector3f> a(from, Vector3f(from * slope, 0, 0));
        KeyframeTpl<Vector3f> b(to, Vector3f(to * slope, 0, 0));
        a.inSlope = a.outSlope = b.inSlope = b.outSlope = Vector3f(slope, 0, 0);
        curve.AddKey(a);
        curve.AddKey(b);
        return curve;
    }

    std::vector<int> m_Objects;
};

TEST_F(AnimationUtilityTest, AWindowStartsAtZeroAndItsLoopFrameLiesOneSamplePastIt)
{
    AnimationClip& source = MakeClip(30.0f);
    source.AddPositionCurve(Ramp(0.0f, 1.0f, 3.0f), "A");
    AnimationCurve single;
    // This lone key lies inside the window cut below, so the curve is dropped for having one key
    // and not for its time.
    single.AddKey(KeyframeTpl<float>(0.5f, 2.0f));
    source.AddFloatCurve(single, "A", CLASS_GameObject, "m_IsActive");
    AnimationCurve ramp;
    ramp.AddKey(KeyframeTpl<float>(0.0f, 0.0f));
    ramp.AddKey(KeyframeTpl<float>(1.0f, 1.0f));
    source.AddFloatCurve(ramp, "A/B", CLASS_GameObject, "m_IsActive");

    // The second pass gives the window's end before its start and must yield the same cut, so
    // ClipAnimation has to put the two times in order.
    for (bool swapped : {false, true})
    {
        AnimationClip& cut = MakeClip(30.0f);
        ClipAnimation(source, cut, swapped ? 2.0f / 3.0f : 1.0f / 3.0f, swapped ? 1.0f / 3.0f : 2.0f / 3.0f, true);
        ASSERT_EQ(cut.m_PositionCurves.size(), 1u) << swapped;
        const AnimationCurveVec3& curve = cut.m_PositionCurves[0].curve;
        EXPECT_EQ(cut.m_PositionCurves[0].path, "A");
        EXPECT_FLOAT_EQ(curve.GetKey(0).time, 0.0f);
        EXPECT_NEAR(curve.GetKey(0).value.x, 1.0f, 1e-4f);
        // The window is 1/3 s long and the loop frame adds one sample of 1/30 s, which puts the
        // last key near 0.367 s. Its value is 1, that of the window's start, and not the 2 the
        // ramp has at 2/3 s.
        EXPECT_FLOAT_EQ(curve.GetKey(curve.GetKeyCount() - 1).time, 1.0f / 3.0f + 1.0f / 30.0f);
        // The closing key repeats the first.
        EXPECT_NEAR(curve.GetKey(curve.GetKeyCount() - 1).value.x, 1.0f, 1e-4f);
        EXPECT_EQ(curve.GetPreInfinity(), kWrapModeClamp);
        EXPECT_EQ(curve.GetPostInfinity(), kWrapModeClamp);
        // The single-key record is left out; the other keeps its fields.
        ASSERT_EQ(cut.m_FloatCurves.size(), 1u);
        EXPECT_EQ(cut.m_FloatCurves[0].path, "A/B");
        EXPECT_EQ(cut.m_FloatCurves[0].attribute, "m_IsActive");
        EXPECT_EQ(cut.m_FloatCurves[0].classID, CLASS_GameObject);
    }

    // A window of 0.0005 s, far shorter than one sample of 1/30 s, must leave no curves at all.
    AnimationClip& thin = MakeClip(30.0f);
    ClipAnimation(source, thin, 0.5f, 0.5005f, false);
    EXPECT_TRUE(thin.m_PositionCurves.empty());
    EXPECT_TRUE(thin.m_FloatCurves.empty());
}

TEST_F(AnimationUtilityTest, ASampleRateThatIsNoPositiveNumberAddsNoLoopFrame)
{
    // Dividing one by these rates gives infinity, a negative step, NaN or zero. A step of -1/30 s
    // would put the loop key at about 0.467 s, before the window's end. The destination has a
    // valid rate of 30, so the rate that counts is the source's.
    for (float rate : {0.0f, -30.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        AnimationClip& source = MakeClip(rate);
        source.AddPositionCurve(Ramp(0.0f, 1.0f, 3.0f), "");
        AnimationClip& cut = MakeClip(30.0f);
        ClipAnimation(source, cut, 0.25f, 0.75f, true);
        ASSERT_EQ(cut.m_PositionCurves.size(), 1u) << rate;
        const AnimationCurveVec3& curve = cut.m_PositionCurves[0].curve;
        const float last = curve.GetKey(curve.GetKeyCount() - 1).time;
        EXPECT_TRUE(std::isfinite(last)) << rate;
        EXPECT_FLOAT_EQ(last, 0.5f) << rate;
    }
}

TEST_F(AnimationUtilityTest, SamplingWritesTheWrappedTimesValuesBelowTheGameObject)
{
    GameObject& root = MakeGameObject("Root", nullptr);
    GameObject& a = MakeGameObject("A", &root);
    GameObject& b = MakeGameObject("B", &a);
    AnimationClip& clip = MakeClip(30.0f);
    clip.AddPositionCurve(Ramp(0.0f, 1.0f, 4.0f), "A");
    clip.AddScaleCurve(Ramp(0.0f, 1.0f, 2.0f), "A/B");
    // No object has this path; sampling must pass over the curve and still write the others.
    clip.AddPositionCurve(Ramp(0.0f, 1.0f, 4.0f), "Missing");
    // Zero quaternions have no direction to normalise to, and the sampled rotation is expected to
    // be identity. A starts with a half turn about y, so identity can only come from sampling
    // having written it.
    AnimationCurveQuat zero;
    zero.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 0)));
    zero.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0, 0, 0, 0)));
    clip.AddRotationCurve(zero, "A");
    AnimationCurve off;
    off.AddKey(KeyframeTpl<float>(0.0f, 0.0f));
    off.AddKey(KeyframeTpl<float>(1.0f, 0.0f));
    clip.AddFloatCurve(off, "A/B", CLASS_GameObject, "m_IsActive");
    a.GetTransform().SetLocalRotation(Quaternionf(0, 1, 0, 0));

    // Repeating over a length of 1 s turns 1.25 into 0.25: the position is 4 * 0.25 = 1 and the
    // scale 2 * 0.25 = 0.5. The curve held at zero turns B's active flag off.
    SampleAnimation(root, clip, 1.25f, AnimationState::kWrapRepeat);
    EXPECT_NEAR(a.GetTransform().GetLocalPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(b.GetTransform().GetLocalScale().x, 0.5f, 1e-4f);
    EXPECT_EQ(a.GetTransform().GetLocalRotation(), Quaternionf::identity());
    EXPECT_FALSE(b.IsSelfActive());
    // The same clip clamped past its end.
    SampleAnimation(root, clip, 1.25f, AnimationState::kWrapClampHold);
    EXPECT_NEAR(a.GetTransform().GetLocalPosition().x, 4.0f, 1e-4f);
}

TEST(AnimationPathHashTest, NamesJoinWithSlashesAndAnEmptyFirstNameAddsNone)
{
    // The running value is kept without the final inversion of CRC-32, so that another name can be
    // appended to it. Only the comparisons invert it.
    const uint32_t empty = 0xFFFFFFFFu;
    EXPECT_EQ(~AppendPathToHash(AppendPathToHash(empty, "a"), "b"), gaitrix::processCRC32("a/b"));
    EXPECT_EQ(~AppendPathToHash(empty, "Hips"), gaitrix::processCRC32("Hips"));
    EXPECT_EQ(AppendPathToHash(empty, ""), empty);
    EXPECT_EQ(~AppendPathToHash(AppendPathToHash(empty, ""), "b"), gaitrix::processCRC32("b"));
    // The standard check value of CRC-32.
    EXPECT_EQ(~AppendPathToHash(empty, "123456789"), 0xCBF43926u);
}

TEST_F(AnimationUtilityTest, TheAvatarRootIsTheEarliestBestMatchAndNullWithoutOne)
{
    gaitrix::memory::GaitrixAllocator allocator(kMemAnimation);
    // A skeleton root, its Hips, the Hips' Spine and LeftLeg.
    gaitrix::skeleton::Skeleton* skeleton = gaitrix::skeleton::CreateSkeleton(4, 0, allocator);
    // Nodes 2 and 3 are both children of node 1, the Hips. m_ID holds hashes of whole paths and
    // nameIDs hashes of last names; the search with true is checked against the first kind, the
    // one with false against the second.
    const int32_t parents[4] = {-1, 0, 1, 1};
    const char* paths[4] = {"", "Hips", "Hips/Spine", "Hips/LeftLeg"};
    const char* names[4] = {"", "Hips", "Spine", "LeftLeg"};
    uint32_t nameIDs[4];
    for (int i = 0; i < 4; ++i)
    {
        skeleton->m_Node[i].m_ParentId = parents[i];
        skeleton->m_ID[i] = gaitrix::processCRC32(paths[i]);
        nameIDs[i] = gaitrix::processCRC32(names[i]);
    }

    GameObject& scene = MakeGameObject("Scene", nullptr);
    // This branch comes first but lacks LeftLeg, so the search must not stop at the first partial
    // match. First and Second both hold all three names, and the earlier of them wins.
    GameObject& partial = MakeGameObject("Partial", &scene);
    GameObject& partialHips = MakeGameObject("Hips", &partial);
    MakeGameObject("Spine", &partialHips);
    GameObject& first = MakeGameObject("First", &scene);
    GameObject& firstHips = MakeGameObject("Hips", &first);
    MakeGameObject("LeftLeg", &firstHips);
    MakeGameObject("Spine", &firstHips);
    GameObject& second = MakeGameObject("Second", &scene);
    GameObject& secondHips = MakeGameObject("Hips", &second);
    MakeGameObject("Spine", &secondHips);
    MakeGameObject("LeftLeg", &secondHips);

    // Children in another order still match (the search wraps around).
    EXPECT_EQ(HiearchyMatches(first.GetTransform(), *skeleton, 0, 0xFFFFFFFFu), 3);
    EXPECT_EQ(FindAvatarRoot(*skeleton, nameIDs, scene.GetTransform(), true), &first.GetTransform());
    // By names alone: the Hips' children are Spine and LeftLeg.
    EXPECT_EQ(HiearchyMatchesOpt(firstHips.GetTransform(), *skeleton, nameIDs), 2);
    EXPECT_EQ(FindAvatarRoot(*skeleton, nameIDs, scene.GetTransform(), false), &firstHips.GetTransform());

    // No name below this object occurs in the skeleton, so both searches must answer null and not
    // fall back to the transform they started from.
    GameObject& stranger = MakeGameObject("Stranger", nullptr);
    MakeGameObject("Arm", &stranger);
    EXPECT_EQ(FindAvatarRoot(*skeleton, nameIDs, stranger.GetTransform(), true), nullptr);
    EXPECT_EQ(FindAvatarRoot(*skeleton, nameIDs, stranger.GetTransform(), false), nullptr);
    // The skeleton has to go back to the allocator that created it.
    gaitrix::skeleton::DestroySkeleton(skeleton, allocator);
}
} // namespace
