// The hand model: its tables, the set-up of fingers with missing phalanges,
// the muscle solve and the conversions between hand poses and skeleton poses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Testing/HumanRig.h"

namespace handtests
{
using namespace gaitrix::hand;
using humanrig::Rig;
using math::float4;

namespace
{
// For unit quaternions the absolute dot product is the cosine of half the angle between the two
// rotations, and q and -q count as equal. The tolerance is therefore on a cosine, not an angle:
// 1e-6 still lets through about 0.16 degrees.
void ExpectQuatNear(const float4& a, const float4& b, float tolerance)
{
    const float d = std::fabs(math::Dot(a, b));
    EXPECT_NEAR(d, 1.0f, tolerance) << a.x << " " << a.y << " " << a.z << " " << a.w;
}
} // namespace

TEST(GaitrixHand, NamesAndMuscleTablesAgree)
{
    EXPECT_STREQ(FingerName(0), "Thumb");
    EXPECT_STREQ(FingerName(4), "Little");
    EXPECT_STREQ(PhalangeName(1), "Intermediate");
    EXPECT_STREQ(FingerDoFName(0), "1 Stretched");
    EXPECT_STREQ(FingerDoFName(1), "Spread");
    EXPECT_STREQ(FingerDoFName(3), "3 Stretched");
    int muscles = 0;
    // Goes through the table from bones to muscles and checks the way back; -1 marks an axis
    // without a muscle. Bone 6, axis 1 gives muscle 9: 9 / 4 and 6 / 3 are both 2, the middle
    // finger, since a finger has four muscles but three phalanges.
    for (int bone = 0; bone < s_BoneCount; ++bone)
    {
        EXPECT_EQ(MuscleFromBone(bone, 0), -1) << "no phalanx twists";
        for (int axis = 0; axis < 3; ++axis)
        {
            const SInt32 m = MuscleFromBone(bone, axis);
            if (m == -1)
                continue;
            ++muscles;
            EXPECT_EQ(BoneFromMuscle(m), bone);
            EXPECT_EQ(m / 4, bone / 3) << "a muscle belongs to its finger";
        }
    }
    EXPECT_EQ(muscles, s_DoFCount);
    EXPECT_EQ(MuscleFromBone(3 * 2 + 0, 1), 2 * 4 + 1) << "the middle finger's spread is on its proximal Y";
}

TEST(GaitrixHand, FingerWithoutIntermediateGetsIdentityFramesOfLengthOne)
{
    Rig rig;
    Hand hand = *rig.left;
    hand.m_HandBoneIndex[kIndex * 3 + kIntermediate] = -1;
    // Rewrites axes in the rig's skeleton, not in the hand, so this rig no longer serves as a
    // reference for the full finger.
    HandSetupAxes(hand, *rig.global, *rig.skeleton, true);
    for (int ph : {kProximal, kDistal})
    {
        const SInt32 node = hand.m_HandBoneIndex[kIndex * 3 + ph];
        const math::Axes& axes = rig.skeleton->m_AxesArray[rig.skeleton->m_Node[node].m_AxesId];
        ExpectQuatNear(axes.m_PostQ, math::QuatIdentity(), 1e-6f);
        EXPECT_FLOAT_EQ(axes.m_Length, 1.0f);
    }
    // A full finger points each phalanx at the next one and measures it.
    const SInt32 p = rig.left->m_HandBoneIndex[kMiddle * 3 + kProximal];
    // p and i are nodes of the first rig but index the fresh one too, which holds as long as both
    // rigs are built with the same node layout.
    const SInt32 i = rig.left->m_HandBoneIndex[kMiddle * 3 + kIntermediate];
    Rig fresh;
    const math::Axes& axes = fresh.skeleton->m_AxesArray[fresh.skeleton->m_Node[p].m_AxesId];
    EXPECT_NEAR(axes.m_Length, math::Length(fresh.global->m_X[i].t - fresh.global->m_X[p].t), 1e-6f);
}

TEST(GaitrixHand, CopyAxesMovesTheRecordsOfBonesMappedWithAxesOnBothSides)
{
    using gaitrix::skeleton::Skeleton;
    gaitrix::memory::Allocator& allocator = humanrig::RigAllocator();
    // Source: node 0 without axes, nodes 1 to 3 with axes 0 to 2.
    Skeleton* source = gaitrix::skeleton::CreateSkeleton(4, 3, allocator);
    // Destination: axes 2, none, 0, 1, none on nodes 0 to 4.
    Skeleton* destination = gaitrix::skeleton::CreateSkeleton(5, 3, allocator);
    // Indexed by node, with -1 for no axes. The copy has to go from finger bone to node to axes on
    // either side, and since the two orders differ, a mix-up of node and axes indices shows.
    const SInt32 sourceAxes[] = {-1, 0, 1, 2}, destinationAxes[] = {2, -1, 0, 1, -1};
    for (int n = 0; n < 4; ++n)
        source->m_Node[n].m_AxesId = sourceAxes[n];
    for (int n = 0; n < 5; ++n)
        destination->m_Node[n].m_AxesId = destinationAxes[n];
    for (int a = 0; a < 3; ++a)
    {
        math::Axes& from = source->m_AxesArray[a];
        // The record's number is worked into the values, so a copy tells where it came from:
        // source lengths are 10, 11 and 12, destination lengths 20, 21 and 22.
        from.m_PreQ = float4(0.1f * float(a + 1), 0, 0, 1);
        from.m_Sgn = float4(-1, 1, -1, 1);
        from.m_Limit.m_Max = float4(0, 0.2f, 0.3f * float(a + 1), 0);
        from.m_Length = 10.0f + float(a);
        from.m_Type = UInt32(a);
        destination->m_AxesArray[a].m_Length = 20.0f + float(a);
    }
    Hand from, to;
    // Thumb proximal: node 1 (axes 0) to node 3 (axes 1): copied.
    from.m_HandBoneIndex[0] = 1, to.m_HandBoneIndex[0] = 3;
    // Thumb intermediate: to a node without axes: nothing.
    from.m_HandBoneIndex[1] = 2, to.m_HandBoneIndex[1] = 1;
    // Index proximal: node 3 (axes 2) to node 0 (axes 2): copied.
    from.m_HandBoneIndex[3] = 3, to.m_HandBoneIndex[3] = 0;
    // Index intermediate: from a node without axes: nothing.
    from.m_HandBoneIndex[4] = 0, to.m_HandBoneIndex[4] = 2;
    // Index distal: unmapped in the source.
    to.m_HandBoneIndex[5] = 4;
    HandCopyAxes(from, *source, to, *destination);

    // Axes 0 sits on destination node 2, whose partner is source node 0 without axes. The type of
    // 3 is what the record has from its creation, since the set-up writes m_Type in the source
    // alone.
    const math::Axes& untouched = destination->m_AxesArray[0];
    EXPECT_EQ(untouched.m_Length, 20.0f);
    EXPECT_EQ(untouched.m_PreQ.x, 0.0f);
    EXPECT_EQ(untouched.m_Type, 3u);
    const struct
    {
        // Pairs traced through both tables: source node 1 has axes 0 and destination node 3 has
        // axes 1, giving {1, 0}. Source node 3 and destination node 0 both have axes 2.
        int destinationAxes, sourceAxes;
    } copies[] = {{1, 0}, {2, 2}};
    for (const auto& c : copies)
    {
        const math::Axes& got = destination->m_AxesArray[c.destinationAxes];
        EXPECT_EQ(got.m_Length, 10.0f + float(c.sourceAxes)) << c.destinationAxes;
        EXPECT_EQ(got.m_Type, UInt32(c.sourceAxes)) << c.destinationAxes;
        EXPECT_EQ(got.m_PreQ.x, 0.1f * float(c.sourceAxes + 1)) << c.destinationAxes;
        EXPECT_EQ(got.m_Sgn.x, -1.0f) << c.destinationAxes;
        EXPECT_EQ(got.m_Limit.m_Max.z, 0.3f * float(c.sourceAxes + 1)) << c.destinationAxes;
    }
    EXPECT_EQ(source->m_AxesArray[0].m_Length, 10.0f) << "the source is left as it was";
    gaitrix::skeleton::DestroySkeleton(source, allocator);
    gaitrix::skeleton::DestroySkeleton(destination, allocator);
}

TEST(GaitrixHand, SolveWithFullOverrideGivesCloseOpenAndInOut)
{
    HandPose source, destination;
    // Runs through -0.3 to 0.3 in steps of 0.1. The period of 7 does not match the four muscles of
    // a finger, so the same muscle differs from finger to finger.
    for (int i = 0; i < s_DoFCount; ++i)
        source.m_DoFArray[i] = 0.1f * static_cast<float>(i % 7) - 0.3f;
    source.m_CloseOpen = 0.4f;
    source.m_InOut = -0.2f;
    source.m_Override = 1.0f;
    HandPoseSolve(source, destination);
    for (int i = 0; i < s_DoFCount; ++i)
        EXPECT_FLOAT_EQ(destination.m_DoFArray[i], i % 4 == kProximalInOut ? -0.2f : 0.4f) << i;
    source.m_Override = 0.0f;
    HandPoseSolve(source, destination);
    // With an override of 0 the shared values are added to the muscle instead of replacing it.
    // Muscle 5 is a spread (5 % 4 is 1) and gets m_InOut: 0.2 - 0.2 is 0. Muscle 6 gets
    // m_CloseOpen: 0.3 + 0.4 is 0.7.
    EXPECT_FLOAT_EQ(destination.m_DoFArray[5], source.m_DoFArray[5] - 0.2f);
    EXPECT_FLOAT_EQ(destination.m_DoFArray[6], source.m_DoFArray[6] + 0.4f);
    EXPECT_EQ(destination.m_CloseOpen, 0.0f) << "only the muscles are written";
}

TEST(GaitrixHand, LengthsBasesAndTipsOfMappedFingersOnly)
{
    Rig rig;
    Hand hand = *rig.left;
    for (int ph = 0; ph < 3; ++ph)
        hand.m_HandBoneIndex[kRing * 3 + ph] = -1;
    float lengths[kLastFinger];
    FingerLengths(hand, *rig.skeleton, lengths);
    // The array starts uninitialized, so FingerLengths has to write the 0 for an unmapped finger
    // itself. The two functions below differ: they leave such an entry as it was.
    EXPECT_EQ(lengths[kRing], 0.0f);
    EXPECT_NEAR(lengths[kIndex], 0.04f + 0.03f + 0.03f * 0.75f, 1e-5f) << "the distal phalanx measures 0.75 of the one before";
    float4 bases[kLastFinger], tips[kLastFinger];
    const float4 mark(9, 9, 9, 9);
    for (int f = 0; f < kLastFinger; ++f)
        bases[f] = tips[f] = mark;
    FingerBaseFromPose(hand, *rig.global, bases);
    FingerTipsFromPose(hand, *rig.skeleton, *rig.global, tips);
    EXPECT_EQ(bases[kRing].x, 9.0f);
    EXPECT_EQ(tips[kRing].x, 9.0f);
    EXPECT_EQ(bases[kIndex].x, rig.global->m_X[hand.m_HandBoneIndex[kIndex * 3]].t.x);
    // The tip lies beyond the distal joint by the distal length, 0.75 * 0.03 = 0.0225, along X,
    // the way this finger points in the rig's global pose.
    EXPECT_NEAR(tips[kIndex].x, rig.global->m_X[hand.m_HandBoneIndex[kIndex * 3 + 2]].t.x + 0.0225f, 1e-5f);
}

TEST(GaitrixHand, SkeletonToHandAddsTheOffsetAndKeepsUnmappedMuscles)
{
    Rig rig;
    Hand hand = *rig.left;
    hand.m_HandBoneIndex[kLittle * 3 + kDistal] = -1;
    HandPose zero, read;
    rig.ResetPoses();
    // The muscles of the reset pose need not be 0, so a reading with offset 0 serves as the base
    // for the one with 0.25.
    Skeleton2HandPose(hand, *rig.skeleton, *rig.local, zero, 0.0f);
    for (float& v : read.m_DoFArray)
        v = 7.0f;
    Skeleton2HandPose(hand, *rig.skeleton, *rig.local, read, 0.25f);
    for (int i = 0; i < s_DoFCount; ++i)
    {
        if (i == kLittle * 4 + kDistalCloseOpen)
            EXPECT_EQ(read.m_DoFArray[i], 7.0f);
        else
            EXPECT_NEAR(read.m_DoFArray[i], zero.m_DoFArray[i] + 0.25f, 1e-6f) << i;
    }
}

TEST(GaitrixHand, HandToSkeletonAndBackReturnsTheMuscles)
{
    Rig rig;
    const float cases[][4] = {{0, 0, 0, 0}, {0.5f, -0.3f, 0.7f, -0.6f}, {-0.9f, 0.8f, -0.4f, 0.95f}};
    for (const Hand* hand : {rig.left, rig.right})
        for (const auto& values : cases)
        {
            HandPose pose, back;
            for (int i = 0; i < s_DoFCount; ++i)
                pose.m_DoFArray[i] = values[i % 4] * (i < 4 ? 0.8f : 1.0f);
            // Hand2SkeletonPose writes into rig.local, so the pose is reset to keep one case from
            // building on the last.
            rig.ResetPoses();
            Hand2SkeletonPose(*hand, *rig.skeleton, pose, *rig.local);
            Skeleton2HandPose(*hand, *rig.skeleton, *rig.local, back, 0.0f);
            for (int i = 0; i < s_DoFCount; ++i)
                EXPECT_NEAR(back.m_DoFArray[i], pose.m_DoFArray[i], 2e-3f) << (hand == rig.left ? "left " : "right ") << i;
        }
}

TEST(GaitrixHand, FingersIKCurlsTowardTargets)
{
    Rig rig;
    rig.ResetPoses();
    float4 tips[kLastFinger];
    // Reads rig.work as a global pose, so ResetPoses has to leave it in step with the local one.
    FingerTipsFromPose(*rig.left, *rig.skeleton, *rig.work, tips);
    float4 targets[kLastFinger];
    float weights[kLastFinger];
    for (int f = 0; f < kLastFinger; ++f)
    {
        // Each target is about 0.036 m from its tip, 2 cm back along X and 3 cm down, so the last
        // check asks for less than 0.018 m left.
        targets[f] = tips[f] + float4(-0.02f, -0.03f, 0, 0);
        weights[f] = f == kThumb ? 0.0f : 1.0f;
    }
    FingersIKSolve(*rig.left, *rig.skeleton, targets, weights, *rig.local, *rig.work);
    gaitrix::skeleton::SkeletonPoseComputeGlobal(*rig.skeleton, *rig.local, *rig.work);
    float4 after[kLastFinger];
    FingerTipsFromPose(*rig.left, *rig.skeleton, *rig.work, after);
    EXPECT_EQ(math::Length(after[kThumb] - tips[kThumb]), 0.0f) << "weight 0 leaves the thumb";
    for (int f = kIndex; f < kLastFinger; ++f)
        EXPECT_LT(math::Length(after[f] - targets[f]), 0.5f * math::Length(tips[f] - targets[f])) << f;
}
} // namespace handtests
