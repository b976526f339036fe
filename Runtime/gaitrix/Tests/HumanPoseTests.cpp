// Human poses: the mask, the pose arithmetic (copies, blends, mirror, layers)
// and the conversions between human poses and skeleton poses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "Testing/HumanRig.h"
#include "Testing/TransferTestSupport.h"

namespace humanposetests
{
using namespace gaitrix::human;
using humanrig::Rig;
using math::float4;
using math::xform;

namespace
{
// A pose with every part set: root, goals with weights and hints, look-at,
// body and finger muscles in -0.8..0.8.
HumanPose RandomPose(unsigned seed)
{
    // The seed fixes the sequence, so RandomPose(5) gives the same pose on each call within one
    // build. Tests pass different seeds to get poses that differ in their random parts.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.8f, 0.8f);
    HumanPose pose;
    // The arguments of a call are evaluated in no fixed order, so which draw lands in x, y or z
    // may vary between compilers; tests must compare against the pose and not against literal
    // numbers. The quaternion's w is 1 before normalizing, so its length cannot be zero and w
    // stays positive. Adding 1 puts the height in 0.2..1.8.
    const auto x = [&]()
    { return xform(float4(u(rng), u(rng) + 1.0f, u(rng), 0), math::Normalize(float4(u(rng), u(rng), u(rng), 1.0f)), float4(1, 1, 1, 1)); };
    pose.m_RootX = x();
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        // Rotation and position are random, but the weights and the hint are the same constants
        // for every goal and seed, which lets tests check them with literals such as 0.3 and 0.7.
        goal.m_X = x();
        goal.m_WeightT = 0.3f;
        goal.m_WeightR = 0.6f;
        goal.m_HintT = float4(1, 2, 3, 0);
        goal.m_HintWeightT = 0.7f;
    }
    // Fixed as well: later tests look for 4.0 in x and 0.4 in the last weight.
    pose.m_LookAtPosition = float4(4, 5, 6, 0);
    pose.m_LookAtWeight = float4(0.1f, 0.2f, 0.3f, 0.4f);
    for (float& m : pose.m_DoFArray)
        m = u(rng);
    for (float& m : pose.m_LeftHandPose.m_DoFArray)
        m = u(rng);
    for (float& m : pose.m_RightHandPose.m_DoFArray)
        m = u(rng);
    pose.m_LeftHandPose.m_CloseOpen = 0.5f;
    return pose;
}

// Compares rotations, not components: q and -q turn a point the same way, hence the absolute value
// of the dot product. Both inputs must have unit length. The dot product is the cosine of half the
// angle between them, so a tolerance of 1e-6 lets through about 0.003 radians.
void ExpectQuatSame(const float4& a, const float4& b, float tolerance)
{
    EXPECT_NEAR(std::fabs(math::Dot(a, b)), 1.0f, tolerance);
}
// Exact comparison, w components included. It suits results that must be plain copies; anything
// that went through quaternion arithmetic needs ExpectQuatSame and a tolerance.
void ExpectXformEq(const xform& a, const xform& b)
{
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(a.t[i], b.t[i]);
        EXPECT_EQ(a.q[i], b.q[i]);
        EXPECT_EQ(a.s[i], b.s[i]);
    }
}
// The quaternion must be exactly (0, 0, 0, 1), so the equivalent (0, 0, 0, -1) is refused. Of the
// scale, x alone is looked at.
bool IsIdentity(const xform& x)
{
    return x.t.x == 0 && x.t.y == 0 && x.t.z == 0 && x.q.x == 0 && x.q.y == 0 && x.q.z == 0 && x.q.w == 1 && x.s.x == 1;
}
// Covers the body muscles and the finger muscles of both hands, exactly. Hand values outside the
// muscle arrays, such as m_CloseOpen, are not compared and need their own check.
void ExpectMusclesEq(const HumanPose& a, const HumanPose& b)
{
    for (int i = 0; i < kLastDoF; ++i)
        EXPECT_EQ(a.m_DoFArray[i], b.m_DoFArray[i]) << i;
    for (int i = 0; i < gaitrix::hand::s_DoFCount; ++i)
    {
        EXPECT_EQ(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i]) << i;
        EXPECT_EQ(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i]) << i;
    }
}
// A layer-like owner of a mask, as the controller's layers store one.
struct MaskOwner
{
    HumanPoseMask m_BodyMask;

    static const char* GetTypeString() { return "MaskOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    // One template serves the tree description, the writer and the reader alike, so the three
    // cannot disagree on the field's name or order.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_BodyMask, "m_BodyMask"); }
};
} // namespace

TEST(GaitrixHumanPose, MaskStoredFormIsTwoWords)
{
    MaskOwner owner;
    // One bit in the first word and two in the second: 40 - 32 = 8 and 58 - 32 = 26, the shifts
    // expected below.
    owner.m_BodyMask.set(0).set(40).set(58);
    const std::string tree = DescribeTree(owner);
    EXPECT_NE(tree.find("HumanPoseMask"), std::string::npos) << tree;
    EXPECT_NE(tree.find("word0"), std::string::npos) << tree;
    EXPECT_NE(tree.find("word1"), std::string::npos) << tree;
    dynamic_array<UInt8> bytes = WriteToBytes(owner);
    // Two 32-bit words and nothing else, neither a length nor padding. Stored data depends on this
    // size.
    ASSERT_EQ(bytes.size(), 8u);
    MaskOwner read;
    ReadFromBytes(read, bytes);
    EXPECT_TRUE(read.m_BodyMask == owner.m_BodyMask);
    // The last byte holds bits 24 to 31 of the second word, which are mask bits 56 to 63. Filling
    // it sets 56, 57 and 58, which are valid and give 0x07000000, along with five bits that
    // reading has to drop. Bit 40 sits in another byte and survives.
    bytes[7] = 0xff; // bits 59 to 63 of the second word
    ReadFromBytes(read, bytes);
    EXPECT_EQ(read.m_BodyMask.word(1), (1u << 8) | (1u << 26) | 0x07000000u) << "only bits up to 58 are kept";
}

TEST(GaitrixHumanPose, MaskBitsAndWords)
{
    const HumanPoseMask full = FullBodyMask();
    EXPECT_EQ(full.word(0), 0xffffffffu);
    // The mask has 59 bits: 32 in the first word and 27 in the second.
    EXPECT_EQ(full.word(1), (1u << 27) - 1u);
    EXPECT_TRUE(MaskHasLeftFootGoal(full) && MaskHasRightFootGoal(full));
    HumanPoseMask mask;
    // Bit 54 is the right foot's goal and falls on bit 54 - 32 = 22 of the second word.
    mask.set(54);
    EXPECT_FALSE(MaskHasLeftFootGoal(mask));
    EXPECT_TRUE(MaskHasRightFootGoal(mask));
    EXPECT_EQ(mask.word(1), 1u << 22);
    // Writing a whole word must cut the surplus bits too. Otherwise two masks with the same valid
    // bits could compare unequal, and the comparison with the full mask below would fail.
    mask.set_word(1, 0xffffffffu);
    EXPECT_EQ(mask.word(1), full.word(1)) << "bits past 58 read from data are dropped";
    mask.set_word(0, 0xffffffffu);
    EXPECT_TRUE(mask == full);
    EXPECT_STREQ(HumanPoseMask::GetTypeString(), "HumanPoseMask");
}

TEST(GaitrixHumanPose, BlendAddsTheMissingWeightAsIdentity)
{
    // The output begins as a random pose rather than an empty one, so that values the blend leaves
    // alone can be told from values it writes.
    HumanPose a = RandomPose(1), b = RandomPose(2), out = RandomPose(3);
    HumanPose* poses[2] = {&a, &b};
    // The weights add up to 0.6. The remaining 0.4 enters the rotation as an identity quaternion,
    // which pulls the result towards no rotation instead of scaling the two inputs up.
    const float weights[2] = {0.2f, 0.4f};
    HumanPoseBlend(out, poses, weights, 2);
    // The second quaternion is first flipped, if needed, to the same side as the first; without
    // that, two nearly equal rotations of opposite sign would cancel in the sum.
    const float4 expected =
        math::Normalize(a.m_RootX.q * 0.2f + math::QuatSignAlign(a.m_RootX.q * 0.2f, b.m_RootX.q) * 0.4f + float4(0, 0, 0, 0.4f));
    ExpectQuatSame(out.m_RootX.q, expected, 1e-6f);
    // Translations and muscles are plain weighted sums. Two goals at height 1 with these weights
    // give 0.6, not 1.
    EXPECT_NEAR(out.m_GoalArray[2].m_X.t.y, a.m_GoalArray[2].m_X.t.y * 0.2f + b.m_GoalArray[2].m_X.t.y * 0.4f, 1e-6f)
        << "translations are not rescaled";
    EXPECT_NEAR(out.m_DoFArray[7], a.m_DoFArray[7] * 0.2f + b.m_DoFArray[7] * 0.4f, 1e-6f);
    EXPECT_EQ(out.m_GoalArray[1].m_X.s.x, 1.0f);

    // Here the weights exceed 1 (0.5 + 0.7 = 1.2), so there is no missing weight and no identity
    // part; normalizing takes care of the excess.
    const float full[2] = {0.5f, 0.7f};
    HumanPoseBlend(out, poses, full, 2);
    const float4 sum = a.m_RootX.q * 0.5f + math::QuatSignAlign(a.m_RootX.q, b.m_RootX.q) * 0.7f;
    ExpectQuatSame(out.m_RootX.q, math::Normalize(sum), 1e-6f);

    // With no inputs the whole weight is missing, so transforms become identity and muscles 0. The
    // look-at and hint values still come from the pose that out was filled with at the start.
    HumanPoseBlend(out, poses, weights, 0);
    EXPECT_TRUE(IsIdentity(out.m_RootX) && IsIdentity(out.m_GoalArray[3].m_X));
    EXPECT_EQ(out.m_DoFArray[0], 0.0f);
    EXPECT_EQ(out.m_LookAtWeight.w, 0.4f) << "look-at values are never touched";
    EXPECT_EQ(out.m_GoalArray[0].m_HintWeightT, 0.7f);
}

TEST(GaitrixHumanPose, OppositeQuaternionsBlendAndLayerAsOne)
{
    HumanPose a = RandomPose(4), b = a, out;
    // The same rotation written with the opposite sign. Summed as they stand, 0.5q + 0.5(-q) is
    // zero and has no direction to normalize, so both the blend and the layer at half weight must
    // align signs first.
    b.m_RootX.q = -a.m_RootX.q;
    HumanPose* poses[2] = {&a, &b};
    const float weights[2] = {0.5f, 0.5f};
    HumanPoseBlend(out, poses, weights, 2);
    ExpectQuatSame(out.m_RootX.q, a.m_RootX.q, 1e-6f);
    HumanPose layered = a;
    HumanPoseAddOverrideLayer(layered, b, 0.5f, FullBodyMask());
    ExpectQuatSame(layered.m_RootX.q, a.m_RootX.q, 1e-6f);
}

TEST(GaitrixHumanPose, OverrideLayerWeights)
{
    const HumanPose source = RandomPose(5), before = RandomPose(6);
    HumanPose d = before;
    // Full weight has to reproduce the source exactly, not just within rounding.
    HumanPoseAddOverrideLayer(d, source, 1.0f, FullBodyMask());
    ExpectXformEq(d.m_RootX, source.m_RootX);
    ExpectXformEq(d.m_GoalArray[3].m_X, source.m_GoalArray[3].m_X);
    ExpectMusclesEq(d, source);
    EXPECT_EQ(d.m_LeftHandPose.m_CloseOpen, before.m_LeftHandPose.m_CloseOpen);
    // A weight of zero, below zero or NaN must leave the destination as it was. NaN fails every
    // ordered comparison, so a guard written as w <= 0 would let it through and spread it over the
    // pose, while !(w > 0) stops it.
    for (float w : {0.0f, -1.0f, NAN})
    {
        d = before;
        HumanPoseAddOverrideLayer(d, source, w, FullBodyMask());
        ExpectXformEq(d.m_RootX, before.m_RootX);
        ExpectMusclesEq(d, before);
    }
    // Half way, only the masked parts.
    HumanPoseMask mask;
    // One muscle, one goal and one hand. Muscle 11, the left hand and the root are outside the
    // mask and are compared exactly below.
    mask.set(kMaskDoFStartIndex + 10).set(kMaskGoalStartIndex + kLeftHandGoal).set(kMaskRightHand);
    d = before;
    HumanPoseAddOverrideLayer(d, source, 0.25f, mask);
    // The layer moves a quarter of the way: a muscle at 0.4 with a source of -0.4 ends at 0.3 -
    // 0.1 = 0.2.
    EXPECT_NEAR(d.m_DoFArray[10], before.m_DoFArray[10] * 0.75f + source.m_DoFArray[10] * 0.25f, 1e-6f);
    EXPECT_EQ(d.m_DoFArray[11], before.m_DoFArray[11]);
    EXPECT_NEAR(d.m_RightHandPose.m_DoFArray[3],
                before.m_RightHandPose.m_DoFArray[3] * 0.75f + source.m_RightHandPose.m_DoFArray[3] * 0.25f, 1e-6f);
    EXPECT_EQ(d.m_LeftHandPose.m_DoFArray[3], before.m_LeftHandPose.m_DoFArray[3]);
    ExpectXformEq(d.m_RootX, before.m_RootX);
    const xform& g = d.m_GoalArray[kLeftHandGoal].m_X;
    // The literal index 2 is kLeftHandGoal. Position goes linearly from destination to source,
    // while the rotation on the next line takes the quaternion interpolation.
    EXPECT_NEAR(g.t.x, before.m_GoalArray[2].m_X.t.x + (source.m_GoalArray[2].m_X.t.x - before.m_GoalArray[2].m_X.t.x) * 0.25f, 1e-6f);
    ExpectQuatSame(g.q, math::QuatLerp(before.m_GoalArray[2].m_X.q, source.m_GoalArray[2].m_X.q, math::float1(0.25f)), 1e-6f);
}

TEST(GaitrixHumanPose, AdditiveLayerComposesOnTheDestination)
{
    const HumanPose before = RandomPose(7);
    HumanPose identity;
    HumanPose d = before;
    // An identity pose is the neutral element of the additive layer whatever its weight. Muscles
    // come back exactly, since zero is added; the root passes through transform arithmetic and
    // gets a tolerance.
    HumanPoseAddAdditiveLayer(d, identity, 0.7f, FullBodyMask());
    ExpectMusclesEq(d, before);
    EXPECT_NEAR(d.m_RootX.t.x, before.m_RootX.t.x, 1e-6f);
    ExpectQuatSame(d.m_RootX.q, before.m_RootX.q, 1e-6f);
    HumanPose delta;
    // At weight 0.5 the delta adds 0.4 * 0.5 = 0.2 to the muscle. The destination is not reset
    // first, because the identity layer left it equal to the starting pose.
    delta.m_DoFArray[5] = 0.4f;
    delta.m_RootX.t = float4(0, 0, 1, 0);
    HumanPoseAddAdditiveLayer(d, delta, 0.5f, FullBodyMask());
    EXPECT_NEAR(d.m_DoFArray[5], before.m_DoFArray[5] + 0.2f, 1e-6f);
    // The weighted delta is a step in the destination root's own frame: it is turned by the root's
    // rotation before being added. Adding (0, 0, 0.5) directly would be wrong for any turned body.
    const float4 moved = before.m_RootX.t + math::QuatRotate(before.m_RootX.q, float4(0, 0, 0.5f, 0));
    EXPECT_NEAR(d.m_RootX.t.z, moved.z, 1e-6f);
}

TEST(GaitrixHumanPose, MaskedCopyClearsWhatTheMaskLeavesOut)
{
    const HumanPose source = RandomPose(8);
    HumanPose d = RandomPose(9);
    HumanPoseMask mask = FullBodyMask();
    // Starts from the full mask and takes out one goal, one muscle and one hand, so each excluded
    // part has an included neighbour to compare with.
    mask.set(kMaskGoalStartIndex + kLeftFootGoal, false).set(kMaskDoFStartIndex + 3, false).set(kMaskLeftHand, false);
    HumanPoseCopy(d, source, mask);
    // Excluded parts are reset to identity or 0, not kept. This is where the masked copy differs
    // from an override layer, which leaves them as they were.
    EXPECT_TRUE(IsIdentity(d.m_GoalArray[kLeftFootGoal].m_X));
    EXPECT_EQ(d.m_GoalArray[kLeftFootGoal].m_WeightT, 0.3f) << "goal weights stay";
    ExpectXformEq(d.m_GoalArray[kRightFootGoal].m_X, source.m_GoalArray[kRightFootGoal].m_X);
    EXPECT_EQ(d.m_DoFArray[3], 0.0f);
    EXPECT_EQ(d.m_DoFArray[4], source.m_DoFArray[4]);
    EXPECT_EQ(d.m_LeftHandPose.m_DoFArray[0], 0.0f);
    EXPECT_EQ(d.m_RightHandPose.m_DoFArray[0], source.m_RightHandPose.m_DoFArray[0]);
    HumanPoseCopy(d, source, true);
    EXPECT_TRUE(IsIdentity(d.m_GoalArray[kLeftFootGoal].m_X)) << "muscles only";
    HumanPoseClear(d);
    EXPECT_TRUE(IsIdentity(d.m_RootX));
    EXPECT_EQ(d.m_RightHandPose.m_DoFArray[19], 0.0f);
}

TEST(GaitrixHumanPose, AddSubAndWeight)
{
    const HumanPose a = RandomPose(10), b = RandomPose(11);
    HumanPose sum, diff;
    HumanPoseAdd(sum, a, b);
    // Subtracting the first operand of the sum returns the second. The order matters because
    // quaternion products do not commute. Goal positions are given a wider tolerance than muscles.
    HumanPoseSub(diff, sum, a);
    EXPECT_NEAR(diff.m_DoFArray[20], b.m_DoFArray[20], 1e-6f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(diff.m_GoalArray[1].m_X.t[i], b.m_GoalArray[1].m_X.t[i], 1e-5f);
    ExpectQuatSame(diff.m_RootX.q, b.m_RootX.q, 1e-5f);
    HumanPose self = a;
    // Source and destination are the same object, so each value must be read before it is
    // overwritten.
    HumanPoseWeight(self, self, 0.5f);
    EXPECT_EQ(self.m_DoFArray[1], a.m_DoFArray[1] * 0.5f);
    EXPECT_EQ(self.m_RootX.t.y, a.m_RootX.t.y * 0.5f);
    // The rotation is weighted as a rotation, not by scaling its components, and the look-at
    // position stays at 4 rather than being halved to 2.
    ExpectQuatSame(self.m_RootX.q, math::QuatWeight(a.m_RootX.q, math::float1(0.5f)), 1e-6f);
    EXPECT_EQ(self.m_LookAtPosition.x, 4.0f);
}

TEST(GaitrixHumanPose, MirrorSwapsSidesAndTwiceRestores)
{
    const HumanPose before = RandomPose(12);
    HumanPose m = before;
    // Mirroring in place has to read both sides of a pair before writing either; otherwise one
    // side's value would end up on both.
    HumanPoseMirror(m, m);
    // Leg muscles pair up 8 apart (18 with 26) and arm muscles 9 apart (42 with 51). Muscles on
    // the body's middle have no partner: 1 changes sign and 12 stays.
    EXPECT_EQ(m.m_DoFArray[18], before.m_DoFArray[26]);
    EXPECT_EQ(m.m_DoFArray[51], before.m_DoFArray[42]);
    EXPECT_EQ(m.m_DoFArray[1], -before.m_DoFArray[1]);
    EXPECT_EQ(m.m_DoFArray[12], before.m_DoFArray[12]);
    EXPECT_EQ(m.m_LeftHandPose.m_DoFArray[7], before.m_RightHandPose.m_DoFArray[7]);
    EXPECT_EQ(m.m_RootX.t.x, -before.m_RootX.t.x);
    EXPECT_EQ(m.m_GoalArray[kLeftHandGoal].m_X.t.x, -before.m_GoalArray[kRightHandGoal].m_X.t.x);
    // Swapping and negating lose no precision, so muscles and positions return exactly. Goal
    // rotations are compared as rotations with a small tolerance.
    HumanPoseMirror(m, m);
    ExpectMusclesEq(m, before);
    ExpectXformEq(m.m_RootX, before.m_RootX);
    for (int g = 0; g < kLastGoal; ++g)
    {
        ExpectQuatSame(m.m_GoalArray[g].m_X.q, before.m_GoalArray[g].m_X.q, 1e-5f);
        EXPECT_EQ(m.m_GoalArray[g].m_X.t.x, before.m_GoalArray[g].m_X.t.x);
    }
    EXPECT_EQ(m.m_LeftHandPose.m_CloseOpen, 0.5f);
}

TEST(GaitrixHumanPose, MissingBonesFoldIntoTheirNeighbours)
{
    Rig rig(false);
    HumanPose pose = RandomPose(13);
    const HumanPose before = pose;
    HumanPoseAdjustForMissingBones(rig.human, pose);
    // This rig has only the required bones, so the values of missing ones move to a mapped
    // neighbour. In the trunk they are added whole; shoulder values are scaled first: 0.4 in
    // muscle 34 adds 0.06 to muscle 36.
    EXPECT_NEAR(pose.m_DoFArray[9], before.m_DoFArray[9] + before.m_DoFArray[6], 1e-6f);
    EXPECT_NEAR(pose.m_DoFArray[2], before.m_DoFArray[2] + before.m_DoFArray[5], 1e-6f);
    EXPECT_NEAR(pose.m_DoFArray[36], before.m_DoFArray[36] + 0.15f * before.m_DoFArray[34], 1e-6f);
    EXPECT_NEAR(pose.m_DoFArray[46], before.m_DoFArray[46] + 0.28125f * before.m_DoFArray[44], 1e-6f);
    // The folded muscles must end at zero, or applying the adjustment again would count them
    // twice.
    for (int i : {3, 4, 5, 6, 7, 8, 34, 35, 43, 44})
        EXPECT_EQ(pose.m_DoFArray[i], 0.0f) << i;
    Rig full;
    pose = before;
    HumanPoseAdjustForMissingBones(full.human, pose);
    ExpectMusclesEq(pose, before);
}

TEST(GaitrixHumanPose, LookAtGoalWeightsAndHintsSurviveEveryOperation)
{
    Rig rig;
    HumanPose a = RandomPose(30), b = RandomPose(31);
    HumanPose* blendInputs[2] = {&a, &b};
    // The sum of 0.6 sends the blend through its identity-filling branch as well.
    const float weights[2] = {0.3f, 0.3f};
    HumanPoseMask some;
    some.set(0).set(5).set(kMaskGoalStartIndex + 1).set(kMaskLeftHand);
    // The lambdas capture the poses, the mask and the rig by reference, so these must be declared
    // before the table and outlive the loop. Several entries pass d as both input and output on
    // purpose.
    const std::pair<const char*, std::function<void(HumanPose&)>> operations[] = {
        {"clear", [](HumanPose& d) { HumanPoseClear(d); }},
        {"copy", [&](HumanPose& d) { HumanPoseCopy(d, b, false); }},
        {"masked copy", [&](HumanPose& d) { HumanPoseCopy(d, b, some); }},
        {"add", [&](HumanPose& d) { HumanPoseAdd(d, d, b); }},
        {"sub", [&](HumanPose& d) { HumanPoseSub(d, d, b); }},
        {"weight", [&](HumanPose& d) { HumanPoseWeight(d, d, 0.4f); }},
        {"mirror", [&](HumanPose& d) { HumanPoseMirror(d, d); }},
        {"blend", [&](HumanPose& d) { HumanPoseBlend(d, blendInputs, weights, 2); }},
        {"override", [&](HumanPose& d) { HumanPoseAddOverrideLayer(d, b, 0.5f, FullBodyMask()); }},
        {"additive", [&](HumanPose& d) { HumanPoseAddAdditiveLayer(d, b, 0.5f, FullBodyMask()); }},
        {"missing bones", [&](HumanPose& d) { HumanPoseAdjustForMissingBones(rig.human, d); }},
        {"from skeleton", [&](HumanPose& d) { Skeleton2HumanPose(rig.human, *rig.reference, d); }},
    };
    for (const auto& [name, operation] : operations)
    {
        // A fresh copy for every operation keeps the effects of one from reaching the next.
        HumanPose d = a;
        // These markers differ from what RandomPose puts into both a and b, so an operation that
        // copied the look-at from b would leave 6 in z instead of -9.
        d.m_LookAtPosition = float4(-7, 8, -9, 0);
        d.m_LookAtWeight = float4(0.9f, 0.8f, 0.7f, 0.6f);
        d.m_GoalArray[2].m_WeightT = 0.25f;
        d.m_GoalArray[3].m_HintT = float4(3, 3, 3, 0);
        d.m_RightHandPose.m_Grab = 0.5f;
        operation(d);
        EXPECT_EQ(d.m_LookAtPosition.z, -9.0f) << name;
        EXPECT_EQ(d.m_LookAtWeight.w, 0.6f) << name;
        EXPECT_EQ(d.m_GoalArray[2].m_WeightT, 0.25f) << name;
        EXPECT_EQ(d.m_GoalArray[1].m_WeightR, 0.6f) << name;
        EXPECT_EQ(d.m_GoalArray[3].m_HintT.x, 3.0f) << name;
        EXPECT_EQ(d.m_RightHandPose.m_Grab, 0.5f) << name;
    }
}

TEST(GaitrixHumanPose, HumanToSkeletonAndBackReturnsTheMuscles)
{
    Rig rig;
    for (unsigned seed : {20u, 21u, 22u})
    {
        HumanPose pose = RandomPose(seed), back;
        // Each seed starts from reset poses, so nothing left by the previous one can hide a node
        // that the conversion failed to set.
        rig.ResetPoses();
        Human2SkeletonPose(rig.human, pose, *rig.local);
        Skeleton2HumanPose(rig.human, *rig.local, back);
        // Muscle to rotation and back is not exact, so the tolerance is 0.005 of a muscle unit.
        // The name in the message tells which muscle drifted.
        for (int i = 0; i < kLastDoF; ++i)
            EXPECT_NEAR(back.m_DoFArray[i], pose.m_DoFArray[i], 5e-3f) << MuscleName(i);
        for (int i = 0; i < gaitrix::hand::s_DoFCount; ++i)
            EXPECT_NEAR(back.m_RightHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i], 5e-3f) << i;
        EXPECT_EQ(rig.local->m_X[rig.Node(kHips)].q.w, 1.0f) << "the hips have no muscles";
    }
}
} // namespace humanposetests
