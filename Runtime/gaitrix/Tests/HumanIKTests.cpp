// Full-body IK and look-at on the test rig: weights of 0, the clamp of the
// look-at target, the spine and chest shares, limb goals reached and their
// hints and rotations, and the mass-weighted pose quality.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Testing/HumanRig.h"
#include "Runtime/gaitrix/human/HumanIK.h"
#include "Runtime/gaitrix/human/HumanRetarget.h"

namespace humaniktests
{
using namespace gaitrix::human;
using gaitrix::skeleton::SkeletonPose;
using humanrig::Rig;
using math::float4;
using math::xform;

namespace
{
const float kDegrees = 57.29578f;

// The rig in a slightly bent posture: local pose, its global pose.
void Pose(Rig& rig)
{
    // Muscles not set here keep their default. The bent knees matter to the hint test: in a
    // straight leg the knee could not swing aside while the foot stays where it is.
    HumanPose p;
    p.m_DoFArray[21] = p.m_DoFArray[29] = 0.5f; // knees
    p.m_DoFArray[39] = p.m_DoFArray[48] = 0.4f; // elbows
    p.m_DoFArray[36] = p.m_DoFArray[45] = -0.4f;
    HumanPose out;
    RetargetTo(rig.human, &p, nullptr, xform(), &out, rig.local, rig.work);
    gaitrix::skeleton::SkeletonPoseComputeGlobal(*rig.skeleton, *rig.local, *rig.work);
}
// Brings rig.work in line with the local pose. PostQ, HeadLook and TargetAtYaw read rig.work, so
// this has to run between a solve and measuring its result.
void Recompute(Rig& rig)
{
    gaitrix::skeleton::SkeletonPoseComputeGlobal(*rig.skeleton, *rig.local, *rig.work);
}
// The bone's frame in global space: the node's rotation multiplied on the right by the post
// rotation of its axes. In this frame the head looks along -Y and an eye along +X.
float4 PostQ(const Rig& rig, int bone)
{
    const SInt32 n = rig.Node(bone);
    return math::Normalize(math::QuatMul(rig.work->m_X[n].q, GetAxes(rig.human, bone).m_PostQ));
}
// The head's look direction and the angle in degrees from it to the target.
float4 HeadLook(const Rig& rig)
{
    return math::QuatRotate(PostQ(rig, kHead), float4(0, -1, 0, 0));
}
// Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. A zero-length
// argument gives 0 / 0, which fmax turns into -1, so it reads as 180 degrees.
float AngleDegrees(const float4& a, const float4& b)
{
    const float c = math::Dot(a, b) / (math::Length(a) * math::Length(b));
    return std::acos(std::fmin(std::fmax(c, -1.0f), 1.0f)) * kDegrees;
}
// Takes a unit quaternion and gives 0 to 180 degrees. The sign of w is dropped because q and -q
// turn alike; a w of 0.5 gives 120 degrees.
float QuatAngleDegrees(const float4& q)
{
    return 2.0f * std::acos(std::fmin(std::fabs(q.w), 1.0f)) * kDegrees;
}
// Target at a yaw (degrees, about +Y) from the forward look, 2 m from the head.
float4 TargetAtYaw(const Rig& rig, float degrees)
{
    // Yaw 0 points along +Z and 90 along +X, at the height of the head joint as rig.work has it at
    // the time of the call.
    const float r = degrees / kDegrees;
    return rig.work->m_X[rig.Node(kHead)].t + float4(std::sin(r), 0, std::cos(r), 0) * 2.0f;
}
} // namespace

TEST(GaitrixHumanIK, ZeroWeightsChangeNothing)
{
    Rig rig;
    Pose(rig);
    HumanPose pose;
    pose.m_LookAtPosition = float4(3, 2, 1, 0);
    // In this vector x is the clamp, y weighs the spine and chest, z the head and w the eyes.
    pose.m_LookAtWeight = float4(1, 0, 0, 0); // a clamp alone moves no bone
    pose.m_GoalArray[kLeftHandGoal].m_X.t = float4(0.3f, 1.2f, 0.4f, 0);
    const UInt32 bytes = rig.skeleton->m_Count * sizeof(xform);
    std::vector<xform> before(rig.local->m_X.Get(), rig.local->m_X.Get() + rig.skeleton->m_Count);
    FullBodySolve(rig.human, &pose, rig.local, rig.work, rig.scratch);
    EXPECT_EQ(std::memcmp(before.data(), rig.local->m_X.Get(), bytes), 0);
    // Negative and NaN weights have to act like 0; a NaN let into a rotation would spread through
    // the pose.
    pose.m_LookAtWeight = float4(-1, -0.5f, 0, NAN);
    FullBodySolve(rig.human, &pose, rig.local, rig.work, rig.scratch);
    EXPECT_EQ(std::memcmp(before.data(), rig.local->m_X.Get(), bytes), 0);
}

TEST(GaitrixHumanIK, LookAtTurnsTheHeadOntoTheTarget)
{
    Rig rig;
    Pose(rig);
    const float4 target = TargetAtYaw(rig, 50.0f) + float4(0, 0.4f, 0, 0);
    HumanPose pose;
    pose.m_LookAtPosition = target;
    pose.m_LookAtWeight = float4(0, 0, 1, 0);
    FullBodySolve(rig.human, &pose, rig.local, rig.work, rig.scratch);
    Recompute(rig);
    const SInt32 head = rig.Node(kHead);
    // The head is aimed from the point midway between the eyes, not from its joint, so the angle
    // is measured from there: the mean of the eyes' reference offsets, turned by the solved head.
    const float4 eyes = rig.work->m_X[head].t +
                        math::QuatRotate(rig.work->m_X[head].q,
                                         (rig.reference->m_X[rig.Node(kLeftEye)].t + rig.reference->m_X[rig.Node(kRightEye)].t) * 0.5f);
    EXPECT_LT(AngleDegrees(HeadLook(rig), target - eyes), 1.0f);
    // The eyes then look along their own X onto the target.
    pose.m_LookAtWeight = float4(0, 0, 0.5f, 1);
    // Starts over from the bent posture, else the head would already face the target.
    Pose(rig);
    const float before = AngleDegrees(HeadLook(rig), target - eyes);
    FullBodySolve(rig.human, &pose, rig.local, rig.work, rig.scratch);
    Recompute(rig);
    const float partial = AngleDegrees(HeadLook(rig), target - rig.work->m_X[head].t);
    EXPECT_LT(partial, before * 0.8f) << "a head weight of 0.5 turns part of the way";
    EXPECT_GT(partial, 1.0f);
    const SInt32 eye = rig.Node(kLeftEye);
    EXPECT_LT(AngleDegrees(math::QuatRotate(PostQ(rig, kLeftEye), float4(1, 0, 0, 0)), target - rig.work->m_X[eye].t), 1.0f);
}

TEST(GaitrixHumanIK, ClampPassesTargetsWithinTheLimitAndPullsBackOthers)
{
    const struct
    {
        // The yaw is in degrees. A clamp of 0.5 lets targets up to 90 degrees from the look pass,
        // so 60 is reached and 150 is not; with a clamp of 0 even 150 passes.
        float clamp, yaw;
        bool reached;
    } cases[] = {{0.0f, 150.0f, true}, {0.5f, 60.0f, true}, {0.5f, 150.0f, false}};
    for (const auto& c : cases)
    {
        Rig rig;
        Pose(rig);
        const float4 target = TargetAtYaw(rig, c.yaw);
        HumanPose pose;
        pose.m_LookAtPosition = target;
        pose.m_LookAtWeight = float4(c.clamp, 0, 1, 0);
        const float4 look = HeadLook(rig);
        FullBodySolve(rig.human, &pose, rig.local, rig.work, rig.scratch);
        Recompute(rig);
        const float left = AngleDegrees(HeadLook(rig), target - rig.work->m_X[rig.Node(kHead)].t);
        if (c.reached)
        {
            EXPECT_LT(left, 3.0f) << c.clamp << " " << c.yaw;
        }
        else
        {
            // Pulled back inside the 90 degrees that would pass unchanged.
            EXPECT_GT(left, 60.0f);
            // For a turn about one axis, the turn and what is left add up to 150 degrees: under 90
            // turned means over 60 left. The lower bound fails a clamp that cancels the look.
            const float turn = AngleDegrees(HeadLook(rig), look);
            EXPECT_GT(turn, 20.0f);
            EXPECT_LT(turn, 90.0f);
        }
    }
}

TEST(GaitrixHumanIK, SpineAndChestShareTheBodyWeight)
{
    for (bool withChest : {true, false})
    {
        Rig rig(withChest);
        Pose(rig);
        const float4 target = TargetAtYaw(rig, 40.0f);
        const SInt32 spine = rig.Node(kSpine), head = rig.Node(kHead);
        // The spine's own aim, computed here from the pose before the solve.
        const float4 P = rig.work->m_X[head].t;
        const float d = math::Length(target - P);
        // The point the head looks at now, at the target's distance d, seen from the spine. The
        // turn that carries it onto the target's direction is the spine's full aim.
        const float4 c = P + math::QuatRotate(PostQ(rig, kHead), float4(0, -d, 0, 0)) - rig.work->m_X[spine].t;
        const float4 full = ShortestArc(c, target - rig.work->m_X[spine].t);
        // With a chest the spine takes half of the weight, so a full turn of 40 degrees would
        // become 20; without one it takes it all.
        const float4 expected = math::QuatWeight(full, math::float1(withChest ? 0.5f : 1.0f));
        const float4 spineBefore = rig.work->m_X[spine].q;
        HumanPose pose;
        pose.m_LookAtPosition = target;
        pose.m_LookAtWeight = float4(0, 1, 0, 0);
        FullBodySolve(rig.human, &pose, rig.local, rig.work, rig.scratch);
        Recompute(rig);
        const float4 turned = math::QuatMul(rig.work->m_X[spine].q, math::QuatConj(spineBefore));
        EXPECT_NEAR(QuatAngleDegrees(turned), QuatAngleDegrees(expected), 0.2f) << withChest;
        EXPECT_LT(AngleDegrees(HeadLook(rig), target - rig.work->m_X[head].t), 3.0f) << withChest;
        if (withChest)
        {
            EXPECT_GT(QuatAngleDegrees(math::QuatMul(rig.work->m_X[rig.Node(kChest)].q, math::QuatConj(rig.work->m_X[spine].q))), 5.0f);
        }
    }
}

TEST(GaitrixHumanIK, LimbGoalsAreReached)
{
    Rig rig;
    Pose(rig);
    HumanPose pose;
    // Offsets from each limb's top, within reach (legs 0.87 m, arms 0.54 m).
    const float4 offsets[kLastGoal] = {float4(0.05f, -0.7f, 0.25f, 0), float4(-0.1f, -0.6f, -0.2f, 0), float4(0.17f, -0.3f, 0.3f, 0),
                                       float4(-0.3f, 0.12f, 0.2f, 0)};
    float4 goals[kLastGoal];
    for (int g = 0; g < kLastGoal; ++g)
    {
        // Goals are taken from the pose before the solve, which then handles the four limbs in one
        // call. The longest offsets are about 0.75 m for a leg and 0.46 m for an arm.
        goals[g] = rig.work->m_X[rig.Node(s_HumanGoalInfo[g][kGoalTop])].t + offsets[g];
        pose.m_GoalArray[g].m_X.t = goals[g];
        pose.m_GoalArray[g].m_WeightT = 1.0f;
    }
    FullBodySolve(rig.human, &pose, rig.local, rig.work, rig.scratch);
    Recompute(rig);
    for (int g = 0; g < kLastGoal; ++g)
    {
        const SInt32 end = rig.Node(s_HumanGoalInfo[g][kGoalEnd]);
        EXPECT_LT(math::Length(rig.work->m_X[end].t - goals[g]), 0.005f) << g;
    }
}

TEST(GaitrixHumanIK, ArmsStretchByTheHumansSettingForGoalsOutOfReach)
{
    for (float stretch : {0.05f, 0.0f})
    {
        Rig rig;
        rig.human->m_ArmStretch = stretch;
        Pose(rig);
        // Reads rig.work at the time of the call: before the solve it gives the arm's length and
        // top, after Recompute the new hand position.
        const auto t = [&](int bone) { return rig.work->m_X[rig.Node(bone)].t; };
        const float length = math::Length(t(kLeftLowerArm) - t(kLeftUpperArm)) + math::Length(t(kLeftHand) - t(kLeftLowerArm));
        const float4 top = t(kLeftUpperArm);
        HumanPose pose;
        // The goal is 4% beyond the straight arm. A stretch of 0.05 covers that, so the hand must
        // pass 1.01 lengths; with 0 it must stop at one length, give or take rounding.
        pose.m_GoalArray[kLeftHandGoal].m_X.t = top + math::Normalize(float4(0.3f, -0.5f, 0.6f, 0)) * (length * 1.04f);
        pose.m_GoalArray[kLeftHandGoal].m_WeightT = 1.0f;
        FullBodySolve(rig.human, &pose, rig.local, rig.work, rig.scratch);
        Recompute(rig);
        const float reach = math::Length(t(kLeftHand) - top);
        if (stretch > 0.0f)
        {
            EXPECT_GT(reach, length * 1.01f);
        }
        else
        {
            EXPECT_LT(reach, length * 1.0001f);
        }
        EXPECT_LT(reach, length * 1.05f);
    }
}

TEST(GaitrixHumanIK, HintAppliesWithoutAPositionGoal)
{
    Rig rig;
    Pose(rig);
    const float4 knee = rig.work->m_X[rig.Node(kLeftLowerLeg)].t;
    const float4 footBefore = rig.work->m_X[rig.Node(kLeftFoot)].t;
    HumanPose pose;
    HumanGoal& goal = pose.m_GoalArray[kLeftFootGoal];
    // The hint is 1 m to the side of the knee. The position weight keeps its default, so the foot
    // has to hold its place while the knee turns about the line from hip to foot.
    goal.m_HintT = knee + float4(1.0f, 0, 0, 0);
    goal.m_HintWeightT = 1.0f;
    FullBodySolve(rig.human, &pose, rig.local, rig.work, rig.scratch);
    Recompute(rig);
    EXPECT_GT(rig.work->m_X[rig.Node(kLeftLowerLeg)].t.x, knee.x + 0.05f) << "the knee swings toward the hint";
    EXPECT_LT(math::Length(rig.work->m_X[rig.Node(kLeftFoot)].t - footBefore), 1e-3f) << "the foot stays";
}

TEST(GaitrixHumanIK, RotationGoalGivesTheBoneFrameTheGoalRotation)
{
    Rig rig;
    Pose(rig);
    HumanPose pose;
    const float4 q = math::Normalize(float4(0.3f, -0.2f, 0.4f, 0.8f));
    pose.m_GoalArray[kRightHandGoal].m_X.q = -q; // either sign is the same rotation
    pose.m_GoalArray[kRightHandGoal].m_WeightR = 1.0f;
    FullBodySolve(rig.human, &pose, rig.local, rig.work, rig.scratch);
    Recompute(rig);
    // The goal from the pose is met by the bone's frame, post rotation included.
    // ReachGoalRotation, called directly below, sets the node's own global rotation instead, so
    // that check does without PostQ.
    EXPECT_NEAR(std::fabs(math::Dot(PostQ(rig, kRightHand), q)), 1.0f, 1e-5f);

    Pose(rig);
    ReachGoalRotation(rig.human, q, kLeftFootGoal, rig.local, rig.work, rig.scratch);
    Recompute(rig);
    EXPECT_NEAR(std::fabs(math::Dot(rig.work->m_X[rig.Node(kLeftFoot)].q, q)), 1.0f, 1e-5f);
}

TEST(GaitrixHumanIK, LookAtDeltaAndHierarchicMass)
{
    // Looking from the origin along +Y of the identity at a target along +X.
    const float4 q = GetLookAtDeltaQ(float4(0, 0, 0, 0), float4(0, 0, 0, 0), math::QuatIdentity(), float4(0, -1, 0, 0), float4(2, 0, 0, 0),
                                     math::float1(1.0f));
    const float4 turned = math::QuatRotate(q, float4(0, 1, 0, 0));
    EXPECT_NEAR(turned.x, 1.0f, 1e-5f);
    const float4 half = GetLookAtDeltaQ(float4(0, 0, 0, 0), float4(0, 0, 0, 0), math::QuatIdentity(), float4(0, -1, 0, 0),
                                        float4(2, 0, 0, 0), math::float1(0.0f));
    EXPECT_NEAR(half.w, 1.0f, 1e-6f);

    float masses[kLastBone];
    // Returns the mass of the bone with everything below it and stores such sums per bone, so the
    // checks that follow depend on this call. The left upper arm comes to 2 + 1.5 + 0.5 = 4.
    EXPECT_NEAR(ComputeHierarchicMass(kHips, masses), 82.5f, 1e-4f);
    EXPECT_NEAR(masses[kLeftUpperArm], 2.0f + 1.5f + 0.5f, 1e-6f);
    EXPECT_NEAR(masses[kRightUpperLeg], 10.0f + 4.0f + 0.8f + 0.2f, 1e-6f);
    EXPECT_EQ(masses[kJaw], 0.0f);
}

TEST(GaitrixHumanIK, DeltaPoseQuality)
{
    HumanPose delta;
    EXPECT_EQ(DeltaPoseQuality(delta, 0.1f), 1.0f);
    EXPECT_EQ(DeltaPoseQuality(delta, 0.0f), 1.0f);
    for (int i = 0; i < kLastDoF; ++i)
        delta.m_DoFArray[i] = (i % 2 == 0) ? 0.1f : -0.3f;
    EXPECT_EQ(DeltaPoseQuality(delta, 0.1f), 0.0f);
    for (float& m : delta.m_DoFArray)
        m = 0.05f;
    // A muscle at half the tolerance counts 1 - 0.05 / 0.1 = 0.5, and as this holds for all of
    // them their weights do not matter.
    EXPECT_NEAR(DeltaPoseQuality(delta, 0.1f), 0.5f, 1e-6f);
    // A tolerance of 0 or less counts exact zeros only, never NaN.
    delta.m_DoFArray[0] = 0.0f;
    for (float tolerance : {0.0f, -1.0f})
    {
        // Muscle 0 is the one exact zero, so the result is its share of the total weight. Dividing
        // by a tolerance of 0 would give 0 / 0 for it.
        const float q = DeltaPoseQuality(delta, tolerance);
        EXPECT_FALSE(std::isnan(q));
        EXPECT_GT(q, 0.0f);
        EXPECT_LT(q, 0.2f);
    }
    // A muscle near the root weighs more than one at the end of a limb.
    HumanPose spine, hand;
    // One muscle is far over the tolerance in either pose, so the quality drops by that muscle's
    // share: muscle 0 has to cost more than muscle 41.
    spine.m_DoFArray[0] = 1.0f;
    hand.m_DoFArray[41] = 1.0f;
    EXPECT_LT(DeltaPoseQuality(spine, 0.5f), DeltaPoseQuality(hand, 0.5f));
}
} // namespace humaniktests
