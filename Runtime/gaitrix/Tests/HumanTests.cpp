// The human model: its tables, the set-up on the test rigs (masses, axes,
// colliders), the body queries and the loader's check of a human.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "Testing/HumanRig.h"

namespace humantests
{
using namespace gaitrix::human;
using humanrig::Rig;
using math::float4;
using math::xform;

namespace
{
float MassSum(const Human& human)
{
    // Adds up all bones, unmapped ones included. Folding sets those to 0, so they do not disturb
    // the sum.
    float sum = 0.0f;
    for (float m : human.m_HumanBoneMass)
        sum += m;
    return sum;
}
// Compares x, y and z; w is ignored, as it means nothing for a point.
void ExpectNear(const float4& a, const float4& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

TEST(GaitrixHuman, TablesAnswerInsideTheirRangesOnly)
{
    int required = 0;
    float mass = 0.0f;
    for (UInt32 b = 0; b < kLastBone; ++b)
    {
        required += RequiredBone(b) ? 1 : 0;
        mass += HumanBoneDefaultMass[b];
    }
    // The same 15 turns up as the number of colliders on the required-only rig.
    EXPECT_EQ(required, 15);
    EXPECT_TRUE(RequiredBone(kHead) && RequiredBone(kSpine) && !RequiredBone(kChest) && !RequiredBone(kJaw));
    // The raw table adds up to 82.5. Dividing by that number gives the shares stored in a human,
    // which sum to 1.
    EXPECT_NEAR(mass, 82.5f, 1e-4f);
    EXPECT_FALSE(RequiredBone(24));
    // This is what -1 becomes when passed as an unsigned bone, so an unmapped index must be
    // answered with false instead of reading outside the table.
    EXPECT_FALSE(RequiredBone(~0u));
    EXPECT_EQ(MuscleFromBone(-1, 0), -1);
    EXPECT_EQ(MuscleFromBone(24, 0), -1);
    // A bone has axes 0 to 2; both neighbours of that range return -1.
    EXPECT_EQ(MuscleFromBone(kSpine, 3), -1);
    EXPECT_EQ(MuscleFromBone(kSpine, -1), -1);
    EXPECT_EQ(BoneFromMuscle(-1), -1);
    EXPECT_EQ(BoneFromMuscle(52), -1);
    // Collects each muscle once. Together with the reverse lookups, this shows that the tables are
    // inverses of each other: of 24 * 3 = 72 bone and axis pairs, 52 hold a muscle and the other
    // 20 return -1.
    std::set<int> seen;
    for (int bone = 0; bone < kLastBone; ++bone)
        for (int axis = 0; axis < 3; ++axis)
        {
            const SInt32 m = MuscleFromBone(bone, axis);
            // Not an error: many bones move on fewer than three axes.
            if (m == -1)
                continue;
            EXPECT_TRUE(seen.insert(m).second) << m;
            EXPECT_EQ(BoneFromMuscle(m), bone);
            EXPECT_EQ(DoF2BoneDoFIndex[m], axis) << m;
        }
    EXPECT_EQ(seen.size(), 52u);
    EXPECT_EQ(MuscleFromBone(kLeftLowerArm, 2), 39);
    EXPECT_STREQ(MuscleName(39), "Left Forearm Stretch");
    EXPECT_STREQ(MuscleName(0), "Spine Front-Back");
    EXPECT_STREQ(MuscleName(51), "Right Hand In-Out");
    EXPECT_STREQ(MuscleName(16), "Jaw Close");
    EXPECT_STREQ(BoneName(0), "Hips");
    EXPECT_STREQ(BoneName(16), "RightLowerArm");
    EXPECT_STREQ(BoneName(23), "Jaw");
    EXPECT_EQ(GetAxeInfo(kLeftFoot).m_AxisSelector, -2);
    EXPECT_FLOAT_EQ(GetAxeInfo(kRightUpperArm).m_PreQ.z, -0.364f);
    const float4 hand = HumanGetGoalOrientationOffset(kRightHandGoal);
    EXPECT_FLOAT_EQ(hand.y, 0.707107f);
    // The middle bone of a hand goal is the lower arm, whose node sits at the elbow.
    EXPECT_EQ(s_HumanGoalInfo[kLeftHandGoal][kGoalMiddle], kLeftLowerArm);
}

TEST(GaitrixHuman, DefaultsAndMassesSumToOne)
{
    Human human;
    EXPECT_NEAR(MassSum(human), 1.0f, 1e-6f);
    // The chest's 24 out of 82.5 is about 0.29 of the body.
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[kChest], 24.0f / 82.5f);
    EXPECT_EQ(human.m_ArmTwist, 0.5f);
    EXPECT_EQ(human.m_LegStretch, 0.05f);
    EXPECT_EQ(human.m_FeetSpacing, 0.0f);
    EXPECT_EQ(human.m_HumanBoneIndex[kHead], -1);
    EXPECT_FALSE(human.m_HasLeftHand);
    // Holds for both rigs, since folding moves the mass of a missing bone to another one and loses
    // none of it.
    for (bool full : {true, false})
    {
        Rig rig(full);
        EXPECT_NEAR(MassSum(*rig.human), 1.0f, 1e-6f) << full;
    }
}

TEST(GaitrixHuman, RequiredOnlyRigFoldsMassesAndUsesTheSpineRules)
{
    Rig rig(false);
    const Human& h = *rig.human;
    // Optional bones this rig does not have; their mass must be gone from here, or it would be
    // counted twice.
    for (int b : {kChest, kNeck, kLeftShoulder, kRightShoulder, kLeftToes, kRightToes})
        EXPECT_EQ(h.m_HumanBoneMass[b], 0.0f) << BoneName(b);
    // The spine takes over the chest, the neck and both shoulders: 28.5 / 82.5, about 0.345.
    EXPECT_NEAR(h.m_HumanBoneMass[kSpine], (2.5f + 24 + 1 + 0.5f + 0.5f) / 82.5f, 1e-6f);
    EXPECT_NEAR(h.m_HumanBoneMass[kLeftFoot], 1.0f / 82.5f, 1e-6f);
    const float4 spine = rig.global->m_X[rig.Node(kSpine)].t;
    const float4 arms = rig.global->m_X[rig.Node(kLeftUpperArm)].t + rig.global->m_X[rig.Node(kRightUpperArm)].t;
    // Without a chest, the trunk's centre is estimated from the spine and the upper arms. The
    // weights 0.1 + 0.45 + 0.45 add up to 1, so the result moves along with the body.
    ExpectNear(HumanComputeBoneMassCenter(&h, rig.global, kSpine), spine * 0.1f + arms * 0.45f, 1e-6f);
    const float headToSpine = math::Length(rig.global->m_X[rig.Node(kHead)].t - spine);
    // Without a neck there is no near bone to measure from, so a quarter of the distance to the
    // spine stands for the head's length. With a neck, as checked below, it is the full distance
    // between the two.
    EXPECT_NEAR(GetAxes(&h, kHead).m_Length, 0.25f * headToSpine, 1e-5f);
    Rig full;
    EXPECT_NEAR(GetAxes(full.human, kHead).m_Length,
                math::Length(full.global->m_X[full.Node(kHead)].t - full.global->m_X[full.Node(kNeck)].t), 1e-5f);
}

TEST(GaitrixHuman, ScaleFeetAndLowerArmMassCentres)
{
    Rig rig;
    const Human& h = *rig.human;
    // The scale is the height of the mass centre in the reference pose, which is why a root at
    // height 1 means standing upright on any rig.
    EXPECT_NEAR(h.m_Scale, HumanComputeMassCenter(&h, rig.global).y, 1e-6f);
    EXPECT_GT(h.m_Scale, 0.8f);
    EXPECT_LT(h.m_Scale, 1.2f);
    for (bool left : {true, false})
    {
        // The rig's feet stand on y = 0, so the height of the foot's node is also its distance
        // from the ground.
        const float footY = rig.global->m_X[rig.Node(left ? kLeftFoot : kRightFoot)].t.y;
        EXPECT_NEAR(HumanGetFootHeight(&h, left), footY, 1e-6f);
        EXPECT_NEAR(HumanGetFootBottom(&h, left), footY, 1e-6f);
    }
    const auto t = [&](int b) { return rig.global->m_X[rig.Node(b)].t; };
    ExpectNear(HumanComputeBoneMassCenter(&h, rig.global, kLeftLowerArm), (t(kLeftUpperArm) + t(kLeftHand)) * 0.5f, 1e-6f);
    ExpectNear(HumanComputeBoneMassCenter(&h, rig.global, kRightLowerArm), (t(kRightLowerArm) + t(kRightHand)) * 0.5f, 1e-6f);
    // Zero tolerance: the hint is the knee's position itself, with nothing computed.
    ExpectNear(HumanGetHintPosition(&h, rig.global, kRightFootGoal), t(kRightLowerLeg), 0.0f);
    EXPECT_GT(HumanComputeMomentumOfInertia(&h, rig.global), 0.0f);
}

TEST(GaitrixHuman, OrientationIsRelativeToTheReferencePose)
{
    Rig rig;
    const Human& h = *rig.human;
    // The orientation is measured against the reference pose, so that pose itself must give no
    // rotation; the sign of w does not matter.
    const float4 identity = HumanComputeOrientation(&h, rig.global);
    EXPECT_NEAR(std::fabs(identity.w), 1.0f, 1e-6f);
    // The whole body turned and moved: the root follows.
    const xform turn(float4(0.5f, 0.1f, -2, 0), math::Normalize(float4(0.1f, 0.7f, -0.05f, 0.7f)), float4(1, 1, 1, 1));
    // Multiplying from the left turns and moves every global transform as one rigid body, leaving
    // the pose itself unchanged.
    for (UInt32 i = 0; i < rig.skeleton->m_Count; ++i)
        rig.work->m_X[i] = math::XformMul(turn, rig.global->m_X[i]);
    const xform root = HumanComputeRootXform(&h, rig.work);
    EXPECT_NEAR(std::fabs(math::Dot(root.q, turn.q)), 1.0f, 1e-5f);
    // m_RootX is the root of the reference pose, so the root of the turned body must be that point
    // taken through the same turn.
    ExpectNear(root.t, math::XformMulPoint(turn, h.m_RootX.t), 1e-5f);
}

TEST(GaitrixHuman, CollidersNumberMappedBonesOnly)
{
    Rig rig(false);
    const Human& h = *rig.human;
    // Expected number of the next collider. Mapped bones are numbered without gaps in bone order
    // and unmapped ones hold -1, so a bone number cannot be used as a collider index.
    SInt32 next = 0;
    for (int b = 0; b < kLastBone; ++b)
    {
        if (h.m_HumanBoneIndex[b] == -1)
        {
            EXPECT_EQ(h.m_ColliderIndex[b], -1) << BoneName(b);
            // The position and the scale of 2 are there to show that an unmapped bone returns
            // identity and not the transform passed in.
            const xform x = HumanGetColliderXform(&h, xform(float4(1, 2, 3, 0), math::QuatIdentity(), float4(2, 2, 2, 1)), b);
            EXPECT_EQ(x.t.x, 0.0f);
            EXPECT_EQ(x.q.w, 1.0f);
            EXPECT_EQ(x.s.x, 1.0f);
        }
        else
            EXPECT_EQ(h.m_ColliderIndex[b], next++) << BoneName(b);
    }
    EXPECT_EQ(next, 15);
    const math::Collider& leg = h.m_ColliderArray[h.m_ColliderIndex[kLeftUpperLeg]];
    const float len = GetAxes(&h, kLeftUpperLeg).m_Length;
    EXPECT_EQ(leg.m_Type, 4u);
    // The collider lies along the bone's X, with its centre half way and a thickness in
    // proportion: a leg of length 0.4 gets its centre at 0.2 and a y size of 0.07.
    EXPECT_FLOAT_EQ(leg.m_X.s.x, len);
    EXPECT_FLOAT_EQ(leg.m_X.t.x, len * 0.5f);
    EXPECT_FLOAT_EQ(leg.m_X.s.y, 0.175f * len);
    EXPECT_EQ(leg.m_MinLimitX, -70.0f);
    // Bone frame to collider and back.
    const xform bone(float4(0.3f, 1, 0.2f, 0), math::Normalize(float4(0.2f, -0.1f, 0.3f, 0.9f)), float4(1, 1, 1, 1));
    // The two conversions must undo each other for a bone that is both moved and turned. Position
    // and rotation are compared, not scale.
    const xform collider = HumanGetColliderXform(&h, bone, kLeftUpperLeg);
    const xform back = HumanSubColliderXform(&h, collider, kLeftUpperLeg);
    ExpectNear(back.t, bone.t, 1e-5f);
    EXPECT_NEAR(std::fabs(math::Dot(back.q, bone.q)), 1.0f, 1e-5f);
}

TEST(GaitrixHuman, MuscleRangesAxesAndHandles)
{
    Rig rig(false);
    float min = 0, max = 0;
    GetMuscleRange(rig.human, 3, min, max); // the chest is unmapped
    // An unmapped bone yields a range with min above max, so no angle lies within it.
    EXPECT_EQ(min, 1.0f);
    EXPECT_EQ(max, -1.0f);
    GetMuscleRange(rig.human, 39, min, max); // left forearm stretch: Z of the lower arm
    // Limits come back in radians: 80 degrees is about 1.396.
    EXPECT_NEAR(min, -80.0f * 0.017453292f, 1e-6f);
    EXPECT_NEAR(max, 80.0f * 0.017453292f, 1e-6f);
    EXPECT_EQ(GetAxes(rig.human, kChest).m_Length, 1.0f) << "default axes for an unmapped bone";

    const SInt32 node = rig.Node(kLeftLowerArm);
    const float4 q = math::Normalize(float4(0.1f, 0.2f, 0.3f, 0.9f));
    // Both calls take a skeleton node, not a human bone, and removing the axes must undo adding
    // them.
    EXPECT_NEAR(std::fabs(math::Dot(RemoveAxis(rig.human, node, AddAxis(rig.human, node, q)), q)), 1.0f, 1e-6f);

    Rig full;
    Rig other(true, humanrig::Proportions{1.2f, 0.85f, 0.8f});
    HumanCopyAxes(full.human, other.human);
    EXPECT_EQ(GetAxes(other.human, kLeftUpperLeg).m_Length, GetAxes(full.human, kLeftUpperLeg).m_Length);

    // The new human uses the skeleton of the full rig, which therefore has to outlive it.
    Human* withHandle = CreateHuman(full.skeleton, full.reference, 1, 0, humanrig::RigAllocator());
    // A handle refers to a human bone, and finding that bone's node needs the index table, so the
    // table is copied from the rig's human before the handle is used.
    std::memcpy(static_cast<void*>(withHandle->m_HumanBoneIndex), full.human->m_HumanBoneIndex, sizeof(withHandle->m_HumanBoneIndex));
    withHandle->m_Handles[0].m_ParentHumanIndex = kRightHand;
    withHandle->m_Handles[0].m_X.t = float4(0.1f, 0, 0, 0);
    const xform normalized = NormalizedHandleX(withHandle, 0);
    // A pure rotation into the bone frame keeps the offset's length.
    EXPECT_NEAR(math::Length(normalized.t), 0.1f, 1e-6f);
    // The rig does not own this human, so it has to be released here, with the same kind of
    // allocator that created it.
    DestroyHuman(withHandle, humanrig::RigAllocator());
}

TEST(GaitrixHuman, LoaderCheckRefusesEachBrokenField)
{
    // The first entry changes nothing and shows that a fresh rig passes, so each refusal is due to
    // its one change. The jaw is optional and may be -1, which is why the index cases use it: they
    // fail on the value and not on a missing required bone. In the broken skeleton, node 3 names
    // node 5 as its parent, although a parent has to come before its children.
    const std::pair<const char*, std::function<void(Rig&)>> cases[] = {
        {"sound", [](Rig&) {}},
        {"required bone unmapped", [](Rig& r) { r.human->m_HumanBoneIndex[kLeftLowerLeg] = -1; }},
        {"bone past the nodes", [](Rig& r) { r.human->m_HumanBoneIndex[kJaw] = static_cast<SInt32>(r.skeleton->m_Count); }},
        {"bone below -1", [](Rig& r) { r.human->m_HumanBoneIndex[kJaw] = -2; }},
        {"bone on a node without axes", [](Rig& r) { r.human->m_HumanBoneIndex[kJaw] = 0; }},
        {"bone on a node without a parent", [](Rig& r) { r.skeleton->m_Node[r.human->m_HumanBoneIndex[kLeftHand]].m_ParentId = -1; }},
        {"hand bone past the nodes", [](Rig& r) { r.left->m_HandBoneIndex[4] = 100000; }},
        {"collider past the count", [](Rig& r) { r.human->m_ColliderIndex[kHips] = static_cast<SInt32>(r.human->m_ColliderCount); }},
        {"hand flag without hand", [](Rig& r) { r.human->m_RightHand = nullptr; }},
        {"mass not finite", [](Rig& r) { r.human->m_HumanBoneMass[kHead] = NAN; }},
        {"masses summing to 0",
         [](Rig& r) { std::memset(static_cast<void*>(r.human->m_HumanBoneMass), 0, sizeof(r.human->m_HumanBoneMass)); }},
        {"skeleton broken", [](Rig& r) { r.skeleton->m_Node[3].m_ParentId = 5; }},
        {"reference pose short", [](Rig& r) { r.reference->m_Count -= 1; }},
        {"no skeleton", [](Rig& r) { r.human->m_Skeleton = nullptr; }},
    };
    for (const auto& [name, breakIt] : cases)
    {
        // Built anew for every case, because the changes stay in the rig.
        Rig rig;
        breakIt(rig);
        // The name is turned into a string so that text is compared and not pointers.
        EXPECT_EQ(IsHumanValid(*rig.human), std::string(name) == "sound") << name;
        // Restores the count before the rig is destroyed at the end of the iteration, so that it
        // is torn down with the size it was built with.
        if (std::string(name) == "reference pose short")
            rig.reference->m_Count += 1;
    }
    // Unmapped optional bones alone are no reason to refuse a human.
    Rig required(false);
    EXPECT_TRUE(IsHumanValid(*required.human));
}
} // namespace humantests
