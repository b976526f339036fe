// Retargeting between human poses and skeleton poses: where RetargetTo takes
// its parts from, the foot goals' offsets, the twist and fix passes, and
// poses taken to a rig of other proportions and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Testing/HumanRig.h"
#include "Runtime/gaitrix/human/HumanRetarget.h"

namespace humanretargettests
{
using namespace gaitrix::human;
using gaitrix::skeleton::SkeletonPose;
using humanrig::Rig;
using math::float4;
using math::xform;

namespace
{
struct NamedPose
{
    const char* name;
    HumanPose pose;
};

// Muscle values of a few postures (well inside the limits).
HumanPose Posture(int which)
{
    HumanPose p;
    // The root position is in units of the human's scale: RetargetTo multiplies it by m_Scale, so
    // height 1 fits a rig of any size.
    p.m_RootX.t = float4(0, 1, 0, 0);
    float* m = p.m_DoFArray;
    switch (which)
    {
    // Left and right differ, 0.4 in muscle 18 against -0.3 in 26, so a mix-up of the sides would
    // show. Leg pairs are 8 indices apart, arm pairs 9.
    case 1: // walk
        m[18] = 0.4f, m[26] = -0.3f, m[21] = 0.2f, m[29] = 0.6f, m[23] = 0.1f, m[31] = -0.2f;
        m[36] = -0.3f, m[45] = -0.3f, m[37] = -0.2f, m[46] = 0.25f, m[39] = 0.3f, m[48] = 0.4f;
        m[0] = 0.1f, m[9] = -0.1f;
        break;
    // Muscle 3 belongs to the chest, a bone the required-only rig lacks; there its value has to be
    // folded into the spine before it can be compared.
    case 2: // crouch
        m[18] = 0.7f, m[26] = 0.7f, m[21] = -0.7f, m[29] = -0.7f, m[23] = 0.3f, m[31] = 0.3f;
        m[0] = 0.4f, m[3] = 0.3f, m[19] = 0.1f, m[27] = 0.1f;
        break;
    // Muscles 34 and 43 belong to the shoulders, which are optional too and fold into the upper
    // arms.
    case 3: // arms raised
        m[36] = 0.7f, m[45] = 0.7f, m[37] = 0.2f, m[46] = 0.2f, m[38] = 0.2f, m[47] = -0.1f;
        m[39] = 0.2f, m[48] = 0.2f, m[41] = 0.2f, m[50] = -0.1f, m[34] = 0.3f, m[43] = 0.3f;
        break;
    // Any other number, 0 included, leaves the muscles at their defaults and gives the rest pose.
    default:
        break;
    }
    return p;
}

// The human's node of a bone and its muscle values in a local pose.
float4 DoF(const Rig& rig, const SkeletonPose& local, int bone)
{
    // SkeletonGetDoF takes a node of the skeleton, so the human's bone number has to be translated
    // first; the two numberings are not interchangeable.
    return gaitrix::skeleton::SkeletonGetDoF(*rig.skeleton, local, rig.Node(bone));
}
bool SameQuat(const float4& a, const float4& b, float tolerance)
{
    // Either sign of a quaternion counts as the same rotation. At a tolerance of 1e-5 the two may
    // differ by about half a degree.
    return std::fabs(std::fabs(math::Dot(a, b)) - 1.0f) <= tolerance;
}
} // namespace

TEST(GaitrixRetarget, GoalsAndMusclesComeFromTheOverrideAndTheRootFromTheSource)
{
    Rig rig;
    HumanPose source = Posture(1), override = Posture(3), out;
    source.m_RootX.t = float4(0.2f, 1.0f, 0.3f, 0);
    // The two poses hold opposite hand goals and clearly different roots, so each expected value
    // below can come from one of them alone.
    source.m_GoalArray[kLeftHandGoal].m_X.t = float4(1, 2, 3, 0);
    override.m_GoalArray[kLeftHandGoal].m_X.t = float4(-1, -2, -3, 0);
    override.m_RootX.t = float4(5, 5, 5, 0);
    const xform x(float4(0, 0, 1, 0), math::QuatIdentity(), float4(1, 1, 1, 1));
    const float s = rig.human->m_Scale;

    // Without an override the source supplies the muscles and goals as well as the root.
    RetargetTo(rig.human, &source, nullptr, x, &out, rig.local, rig.work);
    EXPECT_EQ(out.m_DoFArray[18], source.m_DoFArray[18]);
    EXPECT_NEAR(out.m_GoalArray[kLeftHandGoal].m_X.t.y, 2.0f * s, 1e-5f);
    // The source is scaled first and x applied afterwards, so the step of 1 along z is not scaled:
    // a scale of 0.9 would give 0.27 + 1 = 1.27.
    EXPECT_NEAR(out.m_RootX.t.z, 0.3f * s + 1.0f, 1e-5f);
    EXPECT_EQ(rig.local->m_X[0].t.z, out.m_RootX.t.z) << "the root node holds the body frame";
    // Has to be read now, because the next call writes its result into the same local pose.
    const float4 walkLeg = DoF(rig, *rig.local, kLeftUpperLeg);

    RetargetTo(rig.human, &source, &override, x, &out, rig.local, rig.work);
    EXPECT_EQ(out.m_DoFArray[36], override.m_DoFArray[36]);
    EXPECT_EQ(out.m_DoFArray[18], override.m_DoFArray[18]);
    EXPECT_NEAR(out.m_GoalArray[kLeftHandGoal].m_X.t.y, -2.0f * s, 1e-5f);
    // The root is still that of the source; the override's (5, 5, 5) must not show up.
    EXPECT_NEAR(out.m_RootX.t.z, 0.3f * s + 1.0f, 1e-5f);
    EXPECT_NEAR(DoF(rig, *rig.local, kLeftUpperArm).z, 0.7f, 5e-3f) << "the skeleton shows the override's muscles";
    // Posture 3 leaves the leg muscles at 0 while the walk sets 0.4 in muscle 18, so the leg has
    // to move visibly.
    EXPECT_GT(std::fabs(DoF(rig, *rig.local, kLeftUpperLeg).z - walkLeg.z), 0.1f);
}

TEST(GaitrixRetarget, FootGoalsMoveByTheFootLength)
{
    Rig rig;
    HumanPose source, out;
    const float4 q = math::Normalize(float4(0.1f, 0.3f, -0.2f, 0.9f));
    source.m_GoalArray[kRightFootGoal].m_X = xform(float4(0.1f, 0.05f, 0.2f, 0), q, float4(1, 1, 1, 1));
    // The hand goal gets the same transform as the foot goal, so the foot offset is the one thing
    // that can make the two results differ.
    source.m_GoalArray[kRightHandGoal].m_X = source.m_GoalArray[kRightFootGoal].m_X;
    RetargetTo(rig.human, &source, nullptr, xform(), &out, rig.local, rig.work);
    const float L = HumanGetFootHeight(rig.human, false);
    const float4 scaled = source.m_GoalArray[kRightFootGoal].m_X.t * rig.human->m_Scale;
    // A foot goal lies beyond the foot's node, so going to the skeleton steps back by L along the
    // goal's own X. L is already in the rig's units and is subtracted after scaling, not before.
    const float4 expected = scaled - math::QuatRotate(q, float4(L, 0, 0, 0));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(out.m_GoalArray[kRightFootGoal].m_X.t[i], expected[i], 1e-5f);
        EXPECT_NEAR(out.m_GoalArray[kRightHandGoal].m_X.t[i], scaled[i], 1e-5f) << "hands keep their point";
    }

    // Read back from the reference pose: the foot goal sits L beyond the foot node along its bone frame's X.
    rig.ResetPoses();
    HumanPose back;
    Rig::Pose sg(rig), g(rig), l(rig);
    RetargetFrom(rig.human, rig.reference, &back, sg.pose, g.pose, l.pose, rig.scratch, 0);
    const SInt32 foot = rig.Node(kRightFoot);
    // The node's global rotation followed by the post rotation of its axes gives the bone frame,
    // whose X is the direction the offset follows.
    const float4 post = math::Normalize(math::QuatMul(sg.pose->m_X[foot].q, GetAxes(rig.human, kRightFoot).m_PostQ));
    const float4 world = sg.pose->m_X[foot].t + math::QuatRotate(post, float4(L, 0, 0, 0));
    const xform& root = back.m_RootX;
    // The goal read back is relative to the root and divided by the scale. To compare it in world
    // space, scale it, turn it by the root's rotation and add the scaled root position.
    const float4 fromRoot =
        math::QuatRotate(root.q, back.m_GoalArray[kRightFootGoal].m_X.t * rig.human->m_Scale) + root.t * rig.human->m_Scale;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(fromRoot[i], world[i], 1e-4f);
    EXPECT_LT(world.y, 1e-4f) << "the foot goal of the reference pose is on the ground";
}

TEST(GaitrixRetarget, TwistFactorZeroMovesTheTwistToTheChild)
{
    Rig rig;
    HumanPose pose = Posture(1);
    pose.m_DoFArray[38] = 0.6f; // left arm twist
    pose.m_DoFArray[40] = 0.3f; // left forearm twist
    rig.ResetPoses();
    Human2SkeletonPose(rig.human, pose, *rig.local);
    const SInt32 a = rig.Node(kLeftUpperArm), b = rig.Node(kLeftLowerArm);
    // The product of the two local rotations is the forearm's orientation seen from the upper
    // arm's parent. As long as it is kept, twist can pass between the two bones without turning
    // the hand.
    const float4 before = math::QuatMul(rig.local->m_X[a].q, rig.local->m_X[b].q);
    const float4 hand = rig.local->m_X[rig.Node(kLeftHand)].q;
    // The factor is the share of the twist that stays on the first bone, so 0 hands all of it to
    // the lower arm.
    HumanFixTwist(rig.human, rig.local, rig.scratch, kLeftUpperArm, kLeftLowerArm, math::float1(0.0f));
    EXPECT_NEAR(DoF(rig, *rig.local, kLeftUpperArm).x, 0.0f, 1e-3f);
    EXPECT_TRUE(SameQuat(math::QuatMul(rig.local->m_X[a].q, rig.local->m_X[b].q), before, 1e-5f));
    // The hand's local rotation needs no correction, because its parent's overall orientation did
    // not change.
    EXPECT_EQ(rig.local->m_X[rig.Node(kLeftHand)].q.x, hand.x);

    // The whole solve keeps every limb end where it was.
    Human2SkeletonPose(rig.human, pose, *rig.local);
    gaitrix::skeleton::SkeletonPoseComputeGlobal(*rig.skeleton, *rig.local, *rig.work);
    // Copies are needed because the work pose is computed again after the solve.
    const xform ends[4] = {rig.work->m_X[rig.Node(kLeftHand)], rig.work->m_X[rig.Node(kRightHand)], rig.work->m_X[rig.Node(kLeftFoot)],
                           rig.work->m_X[rig.Node(kRightFoot)]};
    TwistSolve(rig.human, rig.local, rig.scratch);
    gaitrix::skeleton::SkeletonPoseComputeGlobal(*rig.skeleton, *rig.local, *rig.work);
    const int bones[4] = {kLeftHand, kRightHand, kLeftFoot, kRightFoot};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(SameQuat(rig.work->m_X[rig.Node(bones[i])].q, ends[i].q, 1e-5f)) << BoneName(bones[i]);
        EXPECT_LT(math::Length(rig.work->m_X[rig.Node(bones[i])].t - ends[i].t), 1e-3f) << BoneName(bones[i]);
    }
    // The twist was set to 0.6, so the half that remains on the upper arm is about 0.3.
    EXPECT_NEAR(DoF(rig, *rig.local, kLeftUpperArm).x, 0.3f, 0.05f) << "half the twist stays";
}

TEST(GaitrixRetarget, FixPassesStopOnTheirThresholds)
{
    Rig rig;
    HumanPose pose = Posture(1);
    rig.ResetPoses();
    Human2SkeletonPose(rig.human, pose, *rig.local);
    const UInt32 count = rig.skeleton->m_Count;
    // Snapshot of all local transforms. The checks compare bytes, so a pass that stops on its
    // threshold has to leave before writing: taking a rotation apart and rebuilding it could
    // already change the last bits.
    std::vector<xform> before(rig.local->m_X.Get(), rig.local->m_X.Get() + count);
    // The lower arm has no y muscle, so its y angle is below any threshold.
    HumanFixMidDoF(rig.human, rig.local, rig.scratch, kLeftUpperArm, kLeftLowerArm, 0.1f, 10);
    EXPECT_EQ(std::memcmp(before.data(), rig.local->m_X.Get(), count * sizeof(xform)), 0);
    // The hand has no twist muscle either.
    HumanFixEndDoF(rig.human, rig.local, rig.scratch, kLeftLowerArm, kLeftHand, 0.05f, 1);
    EXPECT_EQ(std::memcmp(before.data(), rig.local->m_X.Get(), count * sizeof(xform)), 0);

    // A twisted hand: its twist moves into the forearm, the hand keeps its orientation.
    const SInt32 a = rig.Node(kLeftLowerArm), b = rig.Node(kLeftHand);
    // Normalized, this has x near 0.243, a turn of about 28 degrees around X, far above the
    // threshold of 0.05.
    const float4 twist = math::Normalize(float4(0.25f, 0, 0, 1));
    const math::Axes axes = GetAxes(rig.human, kLeftHand);
    // The twist is applied in the hand's axes frame, where X is the twist axis, and the result is
    // converted back to a local rotation.
    rig.local->m_X[b].q = math::FromAxes(axes, math::QuatMul(math::ToAxes(axes, rig.local->m_X[b].q), twist));
    // Taken again because the hand was just changed; otherwise the comparison below would use a
    // stale hand.
    before.assign(rig.local->m_X.Get(), rig.local->m_X.Get() + count);
    const float4 forearm = DoF(rig, *rig.local, kLeftLowerArm);
    const float4 end = math::QuatMul(rig.local->m_X[a].q, rig.local->m_X[b].q);
    HumanFixEndDoF(rig.human, rig.local, rig.scratch, kLeftLowerArm, kLeftHand, 0.05f, 1);
    for (UInt32 i = 0; i < count; ++i)
    {
        // The pass may write the forearm and the hand and no other node.
        if (static_cast<SInt32>(i) != a && static_cast<SInt32>(i) != b)
        {
            EXPECT_EQ(std::memcmp(&before[i], &rig.local->m_X[i], sizeof(xform)), 0) << i;
        }
    }
    const float4 after = DoF(rig, *rig.local, kLeftLowerArm);
    EXPECT_NEAR(after.z, forearm.z, 2e-3f) << "the forearm's bend stays";
    EXPECT_GT(std::fabs(after.x - forearm.x), 0.05f) << "the forearm takes the twist";
    EXPECT_TRUE(SameQuat(math::QuatMul(rig.local->m_X[a].q, rig.local->m_X[b].q), end, 1e-5f));
    // One iteration need not remove the twist entirely; less than a fifth of it, about 0.05, may
    // remain.
    EXPECT_LT(std::fabs(math::ToAxes(axes, rig.local->m_X[b].q).x), std::fabs(twist.x) * 0.2f) << "the hand lost its twist";
}

TEST(GaitrixRetarget, PosesSurviveARigOfOtherProportions)
{
    // One rig has all bones but other proportions, the other has just the required bones. Every
    // posture runs on both.
    Rig rig(true, humanrig::Proportions{1.2f, 0.85f, 0.8f});
    Rig required(false);
    const char* names[] = {"rest", "walk", "crouch", "arms raised"};
    for (Rig* target : {&rig, &required})
        for (int which = 0; which < 4; ++which)
        {
            HumanPose source = Posture(which), out, back;
            for (int f = 0; f < gaitrix::hand::s_DoFCount; ++f)
                source.m_LeftHandPose.m_DoFArray[f] = 0.3f;
            // Folding comes first and changes source itself, so the values read back are compared
            // with what this rig can actually show.
            if (target == &required)
                HumanPoseAdjustForMissingBones(target->human, source);
            RetargetTo(target->human, &source, nullptr, xform(), &out, target->local, target->work);
            Rig::Pose sg(*target), g(*target), l(*target);
            // Reads the local pose that RetargetTo has just written, so the two calls must stay in
            // this order and on the same rig.
            RetargetFrom(target->human, target->local, &back, sg.pose, g.pose, l.pose, target->scratch, 0);
            for (int i = 0; i < kLastDoF; ++i)
            {
                // A muscle whose bone is unmapped has no node to be read from, so there is nothing
                // to compare.
                if (target->human->m_HumanBoneIndex[DoF2Bone[i]] == -1)
                    continue;
                EXPECT_NEAR(back.m_DoFArray[i], source.m_DoFArray[i], 0.02f) << names[which] << " " << MuscleName(i);
            }
            if (target == &rig)
            {
                EXPECT_NEAR(back.m_LeftHandPose.m_DoFArray[5], 0.3f, 0.01f) << names[which];
            }
            // Scaling up on the way in and down on the way out cancel, so the root returns in
            // scale units whatever the rig's size.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(back.m_RootX.t[k], source.m_RootX.t[k], 0.01f) << names[which];
            EXPECT_TRUE(SameQuat(back.m_RootX.q, source.m_RootX.q, 1e-4f)) << names[which];
        }
}
} // namespace humanretargettests
