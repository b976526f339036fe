/*
 * Turns a plain skeleton into a human: it describes the body bones and muscles in tables, derives
 * muscle frames, masses, scale and colliders from a reference pose, and answers body queries on
 * later poses. Everything is reached through m_HumanBoneIndex, which maps a body bone to a
 * skeleton node or to -1. Set-up depends on order. HumanAdjustMass goes before HumanSetupAxes,
 * whose m_Scale comes from the mass centre, and HumanSetupCollider goes after the axes, since it
 * sizes boxes from their lengths. The pose queries then combine joint positions with the stored
 * masses and m_RootX.
 */
#include "Runtime/gaitrix/human/Human.h"

#include <cmath>
#include <cstring>

namespace gaitrix
{
namespace human
{
using math::float4;
using math::xform;
using skeleton::SetupAxesInfo;
using skeleton::SkeletonPose;

namespace
{
// Indexed by body bone. Left and right twins are neighbours, so bone + 2 is the next joint down
// the same limb: 1 LeftUpperLeg, 3 LeftLowerLeg, 5 LeftFoot. HumanSetupAxes and
// HumanComputeBoneMassCenter do arithmetic on this order, so a bone inserted between them would
// break both.
const char* const boneName[kLastBone] = {"Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
                                         "RightFoot",     "Spine",        "Chest",         "Neck",         "Head",          "LeftShoulder",
                                         "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
                                         "RightHand",     "LeftToes",     "RightToes",     "LeftEye",      "RightEye",      "Jaw"};

// Indexed by body muscle, in the same order as DoF2Bone and DoF2BoneDoFIndex. The finger muscles
// are not part of this table; they have their own numbering in the hand namespace.
const char* const muscleName[kLastDoF] = {"Spine Front-Back",
                                          "Spine Left-Right",
                                          "Spine Twist Left-Right",
                                          "Chest Front-Back",
                                          "Chest Left-Right",
                                          "Chest Twist Left-Right",
                                          "Neck Nod Down-Up",
                                          "Neck Tilt Left-Right",
                                          "Neck Turn Left-Right",
                                          "Head Nod Down-Up",
                                          "Head Tilt Left-Right",
                                          "Head Turn Left-Right",
                                          "Left Eye Down-Up",
                                          "Left Eye In-Out",
                                          "Right Eye Down-Up",
                                          "Right Eye In-Out",
                                          "Jaw Close",
                                          "Jaw Left-Right",
                                          "Left Upper Leg Front-Back",
                                          "Left Upper Leg In-Out",
                                          "Left Upper Leg Twist In-Out",
                                          "Left Lower Leg Stretch",
                                          "Left Lower Leg Twist In-Out",
                                          "Left Foot Up-Down",
                                          "Left Foot Twist In-Out",
                                          "Left Toes Up-Down",
                                          "Right Upper Leg Front-Back",
                                          "Right Upper Leg In-Out",
                                          "Right Upper Leg Twist In-Out",
                                          "Right Lower Leg Stretch",
                                          "Right Lower Leg Twist In-Out",
                                          "Right Foot Up-Down",
                                          "Right Foot Twist In-Out",
                                          "Right Toes Up-Down",
                                          "Left Shoulder Down-Up",
                                          "Left Shoulder Front-Back",
                                          "Left Arm Down-Up",
                                          "Left Arm Front-Back",
                                          "Left Arm Twist In-Out",
                                          "Left Forearm Stretch",
                                          "Left Forearm Twist In-Out",
                                          "Left Hand Down-Up",
                                          "Left Hand In-Out",
                                          "Right Shoulder Down-Up",
                                          "Right Shoulder Front-Back",
                                          "Right Arm Down-Up",
                                          "Right Arm Front-Back",
                                          "Right Arm Twist In-Out",
                                          "Right Forearm Stretch",
                                          "Right Forearm Twist In-Out",
                                          "Right Hand Down-Up",
                                          "Right Hand In-Out"};

#define GAITRIX_BODY_ROW(qx, qy, qz, hx, hy, hz, minx, miny, minz, maxx, maxy, maxz, sx, sy, sz, axis)                                     \
    {                                                                                                                                      \
        float4(qx, qy, qz, 1), {hx, hy, hz}, {minx, miny, minz}, {maxx, maxy, maxz}, float4(sx, sy, sz, 1), 1, axis                        \
    }
// One row per body bone, in bone order; HumanSetupAxes passes it to skeleton::SetupAxes. An axis
// whose minimum and maximum are both 0 has no muscle, and Bone2DoF holds -1 there, as for Y of the
// lower legs. Keep the two tables in step. Left and right rows carry the same limits and differ in
// the signs of the sx, sy, sz triple or of the rotation, which mirrors the motion.
const SetupAxesInfo setupAxesInfoArray[kLastBone] = {
    GAITRIX_BODY_ROW(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 0),
    GAITRIX_BODY_ROW(-0.268f, 0, 0, 1, 0, 0, -60, -60, -90, 60, 60, 50, 1, 1, 1, 0),
    GAITRIX_BODY_ROW(-0.268f, 0, 0, 1, 0, 0, -60, -60, -90, 60, 60, 50, -1, -1, 1, 0),
    GAITRIX_BODY_ROW(0.839f, 0, 0, 1, 0, 0, -90, 0, -80, 90, 0, 80, 1, 1, -1, 0),
    GAITRIX_BODY_ROW(0.839f, 0, 0, 1, 0, 0, -90, 0, -80, 90, 0, 80, -1, 1, -1, 0),
    GAITRIX_BODY_ROW(0, 0, 0, 1, 0, 0, 0, -30, -50, 0, 30, 50, 1, 1, 1, -2),
    GAITRIX_BODY_ROW(0, 0, 0, 1, 0, 0, 0, -30, -50, 0, 30, 50, 1, -1, 1, -2),
    GAITRIX_BODY_ROW(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 0),
    GAITRIX_BODY_ROW(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 0),
    GAITRIX_BODY_ROW(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 0),
    GAITRIX_BODY_ROW(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 2),
    GAITRIX_BODY_ROW(0, 0, 0, 0, 0, 1, 0, -15, -15, 0, 15, 30, 1, 1, -1, 0),
    GAITRIX_BODY_ROW(0, 0, 0, 0, 0, 1, 0, -15, -15, 0, 15, 30, 1, 1, 1, 0),
    GAITRIX_BODY_ROW(0, 0.268f, 0.364f, 0, 0, 1, -90, -100, -60, 90, 100, 100, 1, 1, -1, 0),
    GAITRIX_BODY_ROW(0, -0.268f, -0.364f, 0, 0, 1, -90, -100, -60, 90, 100, 100, -1, 1, 1, 0),
    GAITRIX_BODY_ROW(0, 0.839f, 0, 0, 1, 0, -90, 0, -80, 90, 0, 80, 1, 1, -1, 0),
    GAITRIX_BODY_ROW(0, -0.839f, 0, 0, 1, 0, -90, 0, -80, 90, 0, 80, -1, 1, 1, 0),
    GAITRIX_BODY_ROW(0, 0, 0, 0, 0, 1, 0, -40, -80, 0, 40, 80, 1, 1, -1, 0),
    GAITRIX_BODY_ROW(0, 0, 0, 0, 0, 1, 0, -40, -80, 0, 40, 80, 1, 1, 1, 0),
    GAITRIX_BODY_ROW(0, 0, 0, 1, 0, 0, 0, 0, -50, 0, 0, 50, 1, 1, 1, 3),
    GAITRIX_BODY_ROW(0, 0, 0, 1, 0, 0, 0, 0, -50, 0, 0, 50, 1, 1, 1, 3),
    GAITRIX_BODY_ROW(0, 0, 0, 1, 0, 0, 0, -20, -10, 0, 20, 15, 1, 1, -1, 3),
    GAITRIX_BODY_ROW(0, 0, 0, 1, 0, 0, 0, -20, -10, 0, 20, 15, 1, -1, -1, 3),
    GAITRIX_BODY_ROW(0.09f, 0, 0, 1, 0, 0, 0, -10, -10, 0, 10, 10, 1, 1, -1, 3),
};
#undef GAITRIX_BODY_ROW

// Indexed by Goal, in the row order of s_HumanGoalInfo: left foot, right foot, left hand, right
// hand. The feet share one rotation while the hands need one each.
const float4 kGoalOrientationOffset[kLastGoal] = {float4(0.5f, -0.5f, 0.5f, 0.5f), float4(0.5f, -0.5f, 0.5f, 0.5f),
                                                  float4(0.707107f, 0, 0.707107f, 0), float4(0, 0.707107f, 0, 0.707107f)};

const float kThird = 0.33333334f;

// -1 is the mark for a body bone the skeleton lacks. Optional bones such as the chest, neck,
// shoulders and toes have to pass this test before T is called on them.
bool Mapped(const Human& human, int bone)
{
    return human.m_HumanBoneIndex[bone] != -1;
}
// Reads the joint position without a check: an unmapped bone would index the pose at -1. Whether
// the result is global or local depends on the pose passed in; the body queries compare positions
// of different bones and so need a global one.
const float4& T(const Human& human, const SkeletonPose& pose, int bone)
{
    return pose.m_X[human.m_HumanBoneIndex[bone]].t;
}
// Gives null in two cases, an unmapped bone and a node without a muscle frame, so callers need
// only one test. The pointer leads into the skeleton's own array, not to a copy, which
// HumanCopyAxes uses to write through it.
const math::Axes* NodeAxes(const Human& human, int bone)
{
    const SInt32 node = human.m_HumanBoneIndex[bone];
    if (node == -1)
        return nullptr;
    const SInt32 axes = human.m_Skeleton->m_Node[node].m_AxesId;
    return axes != -1 ? &human.m_Skeleton->m_AxesArray[axes] : nullptr;
}
// Hands the mass of a missing bone to a neighbour, keeping the body's total unchanged. Clearing
// the source makes a second call add nothing.
void MoveMass(Human& human, int from, int to)
{
    if (Mapped(human, from))
        return;
    human.m_HumanBoneMass[to] += human.m_HumanBoneMass[from];
    human.m_HumanBoneMass[from] = 0.0f;
}
} // namespace

// Each row holds the goal's own bone, followed by the limb from its root to its end, so the first
// and last columns are the same bone.
const SInt32 s_HumanGoalInfo[kLastGoal][4] = {{kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                              {kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot},
                                              {kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                              {kRightHand, kRightUpperArm, kRightLowerArm, kRightHand}};

// Relative weights that add up to 82.5; the constructor divides them by kDefaultMassSum. The eyes
// and jaw weigh 0, so mapping them or not leaves the mass centre where it is.
const float HumanBoneDefaultMass[kLastBone] = {12,   10, 10, 4,    4,    0.8f, 0.8f, 2.5f, 24,   1, 4, 0.5f,
                                               0.5f, 2,  2,  1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};

// Fixed body hierarchy, padded with -1. It lists optional bones whether or not a given human maps
// them: the chest (8) leads to the neck (9) and shoulders (11, 12) even where those have no node.
const SInt32 BoneChildren[kLastBone][3] = {{1, 2, 7},    {3, -1, -1},  {4, -1, -1},  {5, -1, -1},  {6, -1, -1},  {19, -1, -1},
                                           {20, -1, -1}, {8, -1, -1},  {9, 11, 12},  {10, -1, -1}, {21, 22, 23}, {13, -1, -1},
                                           {14, -1, -1}, {15, -1, -1}, {16, -1, -1}, {17, -1, -1}, {18, -1, -1}, {-1, -1, -1},
                                           {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};

// Muscle of each bone's X, Y and Z axis, or -1 where the axis has none. The hips have no muscles
// at all. Row 3, the left lower leg, is {22, -1, 21}: twist on X, nothing on Y, stretch on Z.
const SInt32 Bone2DoF[kLastBone][3] = {{-1, -1, -1}, {20, 19, 18}, {28, 27, 26}, {22, -1, 21}, {30, -1, 29}, {-1, 24, 23},
                                       {-1, 32, 31}, {2, 1, 0},    {5, 4, 3},    {8, 7, 6},    {11, 10, 9},  {-1, 35, 34},
                                       {-1, 44, 43}, {38, 37, 36}, {47, 46, 45}, {40, -1, 39}, {49, -1, 48}, {-1, 42, 41},
                                       {-1, 51, 50}, {-1, -1, 25}, {-1, -1, 33}, {-1, 13, 12}, {-1, 15, 14}, {-1, 17, 16}};

// Inverse of Bone2DoF, split in two: this table gives the bone and DoF2BoneDoFIndex the axis.
// Muscle 21 gives bone 3 and axis 2, and Bone2DoF[3][2] is 21 again. A change to one of the three
// tables has to be made in the others too.
const SInt32 DoF2Bone[kLastDoF] = {7, 7, 7, 8, 8, 8, 9, 9,  9,  10, 10, 10, 21, 21, 22, 22, 23, 23, 1,  1,  1,  3,  3,  5,  5,  19,
                                   2, 2, 2, 4, 4, 6, 6, 20, 11, 11, 13, 13, 13, 15, 15, 17, 17, 12, 12, 14, 14, 14, 16, 16, 18, 18};
const SInt32 DoF2BoneDoFIndex[kLastDoF] = {2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 2, 1, 2, 1, 2, 1, 0, 2, 0, 2, 1, 2,
                                           2, 1, 0, 2, 0, 2, 1, 2, 2, 1, 2, 1, 0, 2, 0, 2, 1, 2, 1, 2, 1, 0, 2, 0, 2, 1};

Human::Human()
    : m_HandlesCount(0), m_ColliderCount(0), m_Scale(1.0f), m_ArmTwist(0.5f), m_ForeArmTwist(0.5f), m_UpperLegTwist(0.5f), m_LegTwist(0.5f),
      m_ArmStretch(0.05f), m_LegStretch(0.05f), m_FeetSpacing(0.0f), m_HasLeftHand(false), m_HasRightHand(false)
{
    // Starts with no bone mapped and no collider assigned. The -1 in m_ColliderIndex matters
    // later, because HumanSetupCollider writes the entry just for bones that receive a collider.
    for (int i = 0; i < kLastBone; ++i)
    {
        m_HumanBoneIndex[i] = -1;
        m_HumanBoneMass[i] = HumanBoneDefaultMass[i] / kDefaultMassSum;
        m_ColliderIndex[i] = -1;
    }
}

// Tables ---------------------------------------------------------------------------------

bool RequiredBone(UInt32 bone)
{
    // The range test has to come first, as shifting by the width of the type or more is undefined.
    // A negative index converted to UInt32 becomes huge and is answered with false.
    return bone < static_cast<UInt32>(kLastBone) && (kRequiredBones >> bone & 1u) != 0;
}
const char* BoneName(UInt32 bone)
{
    // The index is not checked, unlike in MuscleFromBone and BoneFromMuscle, so it has to be below
    // kLastBone.
    return boneName[bone];
}
const char* MuscleName(UInt32 muscle)
{
    return muscleName[muscle];
}
SInt32 MuscleFromBone(SInt32 bone, SInt32 axis)
{
    // Out-of-range input gives the same -1 as an axis without a muscle, so a caller cannot tell
    // the two apart.
    if (bone < 0 || bone >= kLastBone || axis < 0 || axis > 2)
        return -1;
    return Bone2DoF[bone][axis];
}
SInt32 BoneFromMuscle(SInt32 muscle)
{
    return muscle >= 0 && muscle < kLastDoF ? DoF2Bone[muscle] : -1;
}
const SetupAxesInfo& GetAxeInfo(UInt32 bone)
{
    return setupAxesInfoArray[bone];
}
float4 HumanGetGoalOrientationOffset(Goal goal)
{
    return kGoalOrientationOffset[goal];
}

// Records --------------------------------------------------------------------------------

Human* CreateHuman(skeleton::Skeleton* skeleton, SkeletonPose* pose, UInt32 handleCount, UInt32 colliderCount, memory::Allocator& allocator)
{
    // The human refers to the caller's skeleton and pose, and just the handle and collider arrays
    // are allocated here. With a count of 0 the matching pointer stays unset.
    Human* human = memory::Construct<Human>(allocator);
    if (human == nullptr)
        return nullptr;
    human->m_Skeleton = skeleton;
    human->m_SkeletonPose = pose;
    human->m_HandlesCount = handleCount;
    human->m_ColliderCount = colliderCount;
    if (handleCount != 0)
        human->m_Handles = memory::ConstructArray<Handle>(handleCount, allocator);
    if (colliderCount != 0)
        human->m_ColliderArray = memory::ConstructArray<math::Collider>(colliderCount, allocator);
    // A null array counts as a failure only if its count is not 0. DestroyHuman then releases
    // whichever array did get allocated along with the human, so the caller receives either a
    // complete object or null.
    if ((handleCount != 0 && human->m_Handles.IsNull()) || (colliderCount != 0 && human->m_ColliderArray.IsNull()))
    {
        DestroyHuman(human, allocator);
        return nullptr;
    }
    return human;
}

// Frees the two arrays before the human that holds their pointers. The skeleton, its pose and the
// hands are not released here; they remain with whoever created them.
void DestroyHuman(Human* human, memory::Allocator& allocator)
{
    if (human == nullptr)
        return;
    allocator.Deallocate(human->m_Handles.Get());
    allocator.Deallocate(human->m_ColliderArray.Get());
    memory::Destroy(human, allocator);
}

// Checks the indices and pointers that the other methods use without testing. The skeleton and
// pose are validated first, because the bone loop goes on to read m_Node and m_Count.
bool IsHumanValid(const Human& human)
{
    const skeleton::Skeleton* skeleton = human.m_Skeleton.Get();
    const SkeletonPose* pose = human.m_SkeletonPose.Get();
    if (skeleton == nullptr || pose == nullptr || !skeleton::IsSkeletonValid(*skeleton) || !skeleton::IsSkeletonPoseValid(*skeleton, *pose))
        return false;
    const SInt32 count = static_cast<SInt32>(skeleton->m_Count);
    // -1 is accepted as "not mapped", while any other negative value or a node at or past m_Count
    // is refused.
    const auto inRange = [count](SInt32 node) { return node == -1 || (node >= 0 && node < count); };
    float massSum = 0.0f;
    for (int b = 0; b < kLastBone; ++b)
    {
        const SInt32 node = human.m_HumanBoneIndex[b];
        if (!inRange(node) || (RequiredBone(b) && node == -1))
            return false;
        // The passes read the muscle frame of every bone they name, and the
        // rotation of its parent.
        if (node != -1 && (skeleton->m_Node[node].m_AxesId == -1 || skeleton->m_Node[node].m_ParentId == -1))
            return false;
        const SInt32 collider = human.m_ColliderIndex[b];
        if (collider != -1 && (collider < 0 || static_cast<UInt32>(collider) >= human.m_ColliderCount))
            return false;
        if (!std::isfinite(human.m_HumanBoneMass[b]))
            return false;
        // Sums mapped and unmapped bones alike, so mass left on an unmapped bone counts too.
        // Finite entries can still overflow when added, hence the second finite test after the
        // loop.
        massSum += human.m_HumanBoneMass[b];
    }
    if (!(massSum > 0.0f) || !std::isfinite(massSum))
        return false;
    if (human.m_ColliderCount != 0 && human.m_ColliderArray.IsNull())
        return false;
    if (human.m_HandlesCount != 0 && human.m_Handles.IsNull())
        return false;
    for (UInt32 h = 0; h < human.m_HandlesCount; ++h)
        if (human.m_Handles[h].m_ParentHumanIndex >= static_cast<UInt32>(kLastBone))
            return false;
    // A set flag requires a hand, but a hand that is present has its indices checked even when its
    // flag is off.
    const hand::Hand* hands[2] = {human.m_LeftHand.Get(), human.m_RightHand.Get()};
    const bool flags[2] = {human.m_HasLeftHand, human.m_HasRightHand};
    for (int side = 0; side < 2; ++side)
    {
        if (flags[side] && hands[side] == nullptr)
            return false;
        if (hands[side] != nullptr)
            for (SInt32 node : hands[side]->m_HandBoneIndex)
                if (!inRange(node))
                    return false;
    }
    return true;
}

// Set-up ---------------------------------------------------------------------------------

void HumanAdjustMass(Human* human)
{
    // Order matters: the neck and shoulders give to the chest before the chest gives to the spine.
    // With all four unmapped, the spine ends up with 2.5 + 24 + 1 + 0.5 + 0.5 = 28.5 in units of
    // the default table. If the chest went first, the other three masses would be stranded on an
    // unmapped bone and drop out of the mass centre.
    MoveMass(*human, kNeck, kChest);
    MoveMass(*human, kLeftShoulder, kChest);
    MoveMass(*human, kRightShoulder, kChest);
    MoveMass(*human, kChest, kSpine);
    MoveMass(*human, kLeftToes, kLeftFoot);
    MoveMass(*human, kRightToes, kRightFoot);
}

// Takes a global reference pose and derives the root, the scale, the local pose and the muscle
// frame of each mapped bone from it. HumanComputeMassCenter skips unmapped bones, so mass moved
// after this call no longer affects m_Scale.
void HumanSetupAxes(Human* human, const SkeletonPose* global)
{
    // HumanComputeOrientation multiplies by the inverse of m_RootX.q, so a root left from an
    // earlier set-up would turn the new one. Once the new root is stored, the same reference pose
    // yields the identity orientation.
    human->m_RootX = xform();
    const float4 c = HumanComputeMassCenter(human, global);
    const float4 q = HumanComputeOrientation(human, global);
    human->m_RootX = xform(c, q, float4(1, 1, 1, 1));
    // The scale is the height of the mass centre over y = 0 in the reference pose: a centre at y =
    // 0.95 gives 0.95. The pose therefore has to stand on the plane y = 0.
    human->m_Scale = c.y;

    skeleton::Skeleton& skeleton = *human->m_Skeleton;
    skeleton::SkeletonPoseComputeLocal(skeleton, *global, *human->m_SkeletonPose);

    const SInt32* node = human->m_HumanBoneIndex;
    const auto mapped = [node](int bone) { return node[bone] != -1; };
    for (int b = 0; b < kLastBone; ++b)
    {
        if (!mapped(b))
            continue;
        // For each bone, picks the node its frame is aimed by and a factor for SetupAxes. Bones
        // with a next joint use that joint and factor 1; the others borrow a neighbour or pass -1.
        SInt32 child = -1;
        float factor = 1.0f;
        switch (b)
        {
        case kHips:
            child = node[kSpine];
            break;
        case kLeftUpperLeg:
        case kRightUpperLeg:
        case kLeftLowerLeg:
        case kRightLowerLeg:
            // Relies on the pairwise bone order: 1 + 2 is the left lower leg and 3 + 2 the left
            // foot.
            child = node[b + 2];
            break;
        case kLeftFoot:
        case kRightFoot:
            // The foot is not aimed at the toes, which may be unmapped. It passes its own height
            // over y = 0, negated: an ankle at y = 0.1 gives -0.1.
            factor = -global->m_X[node[b]].t.y;
            break;
        case kSpine:
            // Optional bones are skipped upwards, so the spine aims at the nearest mapped one of
            // chest, neck and head.
            child = mapped(kChest) ? node[kChest] : (mapped(kNeck) ? node[kNeck] : node[kHead]);
            break;
        case kChest:
            child = mapped(kNeck) ? node[kNeck] : node[kHead];
            break;
        case kNeck:
            child = node[kHead];
            break;
        case kHead:
            // No spine bone follows the head, so the nearest mapped one below it is used with a
            // negative factor. Its size shrinks as that bone lies further down: -1 for the neck,
            // -0.5 for the chest, -0.25 for the spine.
            if (mapped(kNeck))
            {
                child = node[kNeck];
                factor = -1.0f;
            }
            else if (mapped(kChest))
            {
                child = node[kChest];
                factor = -0.5f;
            }
            else
            {
                child = node[kSpine];
                factor = -0.25f;
            }
            break;
        case kLeftShoulder:
        case kRightShoulder:
        case kLeftUpperArm:
        case kRightUpperArm:
        case kLeftLowerArm:
        case kRightLowerArm:
            child = node[b + 2];
            break;
        case kLeftHand:
        case kRightHand:
            // The hand has no next body bone and uses the one before it: 17 - 2 is the left lower
            // arm, 18 - 2 the right one.
            child = node[b - 2];
            factor = -0.5f;
            break;
        case kLeftToes:
        case kRightToes:
            // Goes back to the foot of the same side: 19 - 14 = 5 on the left, 20 - 14 = 6 on the
            // right.
            child = node[b - 14];
            factor = 0.5f;
            break;
        default:
            // Reached by the eyes and the jaw, which have no node to aim at and use a fixed
            // factor.
            factor = 0.1f;
            break;
        }
        skeleton::SetupAxes(skeleton, *global, setupAxesInfoArray[b], node[b], child, true, factor);
    }
}

void HumanSetupCollider(Human* human, const SkeletonPose* global)
{
    // Two body measures, the distance between the upper arm joints and that between the upper leg
    // joints. Boxes for the trunk, head, feet and toes scale with these instead of the bone's own
    // length.
    const float W = math::Length(T(*human, *global, kLeftUpperArm) - T(*human, *global, kRightUpperArm));
    const float H = math::Length(T(*human, *global, kLeftUpperLeg) - T(*human, *global, kRightUpperLeg));
    UInt32 i = 0;
    for (int b = 0; b < kLastBone; ++b)
    {
        // Colliders are handed out in bone order, without gaps, to mapped bones. When the array
        // runs out, the remaining bones keep the m_ColliderIndex they had.
        if (!Mapped(*human, b) || i >= human->m_ColliderCount)
            continue;
        human->m_ColliderIndex[b] = static_cast<SInt32>(i);
        math::Collider& collider = human->m_ColliderArray[i++];
        const math::Axes* axes = NodeAxes(*human, b);
        const float len = axes != nullptr ? axes->m_Length : 1.0f;
        float4& t = collider.m_X.t;
        float4& s = collider.m_X.s;
        // By default the shape runs along X from the joint to the end of the bone: a length of 0.4
        // puts its centre at 0.2. The cases below set the thickness and override this where
        // needed.
        s.x = len;
        t.x = len * 0.5f;
        UInt32 type = 0, motion[3] = {0, 0, 0};
        float limits[4] = {0, 0, 0, 0};
        bool hasLimits = true;
        // Argument order is type, motion type for X, Y and Z, then minimum X, maximum X, maximum Y
        // and maximum Z. Y and Z get no minimum.
        const auto set = [&](UInt32 ty, UInt32 mx, UInt32 my, UInt32 mz, float a, float bb, float c, float d)
        {
            type = ty;
            motion[0] = mx;
            motion[1] = my;
            motion[2] = mz;
            limits[0] = a;
            limits[1] = bb;
            limits[2] = c;
            limits[3] = d;
        };
        switch (b)
        {
        case kHips:
            // The pelvis is centred on its joint rather than stretching from it.
            t.x = 0;
            s.y = H;
            s.z = 1.5f * H;
            set(1, 0, 0, 0, 0, 0, 0, 0);
            hasLimits = false;
            break;
        case kLeftUpperLeg:
        case kRightUpperLeg:
            s.y = s.z = 0.175f * len;
            set(4, 2, 2, 2, -70, 10, 45, 60);
            break;
        case kLeftLowerLeg:
        case kRightLowerLeg:
            s.y = s.z = 0.175f * len;
            set(4, 2, 1, 2, 0, 130, 0, 10);
            break;
        case kLeftFoot:
        case kRightFoot:
            // Sized by shoulder width and shifted along negative Y by a quarter of its own Y size:
            // with W = 0.4, s.y is 0.34 and t.y is -0.085.
            s.y = 0.85f * W;
            s.z = 0.4f * W;
            t.y = -0.25f * s.y;
            set(1, 2, 2, 2, -45, 20, 30, 50);
            break;
        case kSpine:
            s.y = 0.8f * H;
            s.z = 1.2f * H;
            set(2, 2, 2, 2, -7, 7, 7, 7);
            break;
        case kChest:
            s.y = 0.6f * W;
            s.z = W;
            set(1, 2, 2, 2, -11, 11, 11, 11);
            break;
        case kNeck:
            t.y = 0.1f * len;
            s.y = s.z = 0.33f * len;
            set(2, 2, 2, 2, -10, 10, 20, 5);
            break;
        case kHead:
            s.x = 0.6f * W;
            t.y = 0.2f * s.x;
            s.y = 0.45f * W;
            s.z = 0.4f * W;
            set(2, 2, 2, 2, -5, 8, 20, 10);
            break;
        case kLeftShoulder:
        case kRightShoulder:
            s.y = 0.2f * W;
            s.z = 0.1f * W;
            hasLimits = false;
            break;
        case kLeftUpperArm:
        case kRightUpperArm:
            s.y = s.z = 0.25f * len;
            set(4, 2, 2, 2, -100, 100, 20, 45);
            break;
        // The arms need a case each because the range about X is mirrored, -130 to 0 on the left
        // and 0 to 130 on the right. The lower legs share one range.
        case kLeftLowerArm:
            s.y = s.z = 0.25f * len;
            set(4, 2, 1, 2, -130, 0, 5, 20);
            break;
        case kRightLowerArm:
            s.y = s.z = 0.25f * len;
            set(4, 2, 1, 2, 0, 130, 5, 20);
            break;
        case kLeftHand:
        case kRightHand:
            s.y = 0.2f * len;
            s.z = 0.5f * len;
            set(1, 2, 2, 2, -30, 30, 40, 25);
            break;
        case kLeftToes:
        case kRightToes:
            s.y = 0.2f * W;
            s.z = 0.4f * W;
            t.y = -0.5f * s.y;
            hasLimits = false;
            break;
        default:
            hasLimits = false;
            break;
        }
        collider.m_Type = type;
        collider.m_XMotionType = motion[0];
        collider.m_YMotionType = motion[1];
        collider.m_ZMotionType = motion[2];
        // Without limits, the collider's limit fields keep the values they had; type and motion
        // types are written in either case.
        if (hasLimits)
        {
            collider.m_MinLimitX = limits[0];
            collider.m_MaxLimitX = limits[1];
            collider.m_MaxLimitY = limits[2];
            collider.m_MaxLimitZ = limits[3];
        }
    }
}

// Queries --------------------------------------------------------------------------------

float4 HumanComputeBoneMassCenter(const Human* human, const SkeletonPose* pose, int bone)
{
    const Human& h = *human;
    const SkeletonPose& p = *pose;
    switch (bone)
    {
    case kHips:
        return (T(h, p, kLeftUpperLeg) + T(h, p, kRightUpperLeg) + T(h, p, kSpine)) * kThird;
    case kLeftUpperLeg:
    case kRightUpperLeg:
    case kLeftLowerLeg:
    case kRightLowerLeg:
        return (T(h, p, bone) + T(h, p, bone + 2)) * 0.5f;
    case kSpine:
        if (Mapped(h, kChest))
            return (T(h, p, kSpine) + T(h, p, kChest)) * 0.5f;
        // Without a chest, the spine stands for the whole trunk, so its centre moves close to the
        // upper arms. The weights 0.1 + 0.45 + 0.45 make 1: a spine at y = 1.0 and arms at 1.4
        // give 1.36.
        return T(h, p, kSpine) * 0.1f + (T(h, p, kLeftUpperArm) + T(h, p, kRightUpperArm)) * 0.45f;
    case kChest:
        // The four-point mean needs the neck and both shoulders. If even one is missing, the upper
        // arms, which the method reads without a test, take their place.
        if (Mapped(h, kNeck) && Mapped(h, kLeftShoulder) && Mapped(h, kRightShoulder))
            return (T(h, p, kChest) + T(h, p, kNeck) + T(h, p, kLeftShoulder) + T(h, p, kRightShoulder)) * 0.25f;
        return (T(h, p, kChest) + T(h, p, kLeftUpperArm) + T(h, p, kRightUpperArm)) * kThird;
    case kNeck:
        return (T(h, p, kNeck) + T(h, p, kHead)) * 0.5f;
    case kLeftShoulder:
    case kRightShoulder:
    case kLeftUpperArm:
    case kRightUpperArm:
        return (T(h, p, bone) + T(h, p, bone + 2)) * 0.5f;
    // Stored root curves and avatar scales were made with the upper arm here.
    case kLeftLowerArm:
        // This centre feeds m_Scale through HumanComputeMassCenter, so choosing other joints would
        // change the scale of every human set up afterwards.
        return (T(h, p, kLeftUpperArm) + T(h, p, kLeftHand)) * 0.5f;
    case kRightLowerArm:
        return (T(h, p, kRightLowerArm) + T(h, p, kRightHand)) * 0.5f;
    default:
        // Feet, hands, toes, head, eyes and jaw count as a point at their own joint.
        return T(h, p, bone);
    }
}

float4 HumanComputeMassCenter(const Human* human, const SkeletonPose* pose)
{
    float4 sum(0, 0, 0, 0);
    float mass = 0.0f;
    for (int b = 0; b < kLastBone; ++b)
    {
        if (!Mapped(*human, b))
            continue;
        sum = sum + HumanComputeBoneMassCenter(human, pose, b) * human->m_HumanBoneMass[b];
        mass += human->m_HumanBoneMass[b];
    }
    // Divides by the mass of the mapped bones, so the masses need not add up to 1. At least one
    // mapped bone has to have mass.
    return sum * (1.0f / mass);
}

float HumanComputeMomentumOfInertia(const Human* human, const SkeletonPose* pose)
{
    const float4 c = HumanComputeMassCenter(human, pose);
    float inertia = 0.0f;
    for (int b = 0; b < kLastBone; ++b)
    {
        if (!Mapped(*human, b))
            continue;
        const float4 d = HumanComputeBoneMassCenter(human, pose, b) - c;
        // Mass times squared distance from the mass centre: a bone of mass 0.1 at distance 0.5
        // adds 0.025. Each bone counts as a point, without its own spread.
        inertia += human->m_HumanBoneMass[b] * math::Dot(d, d);
    }
    return inertia;
}

float4 HumanComputeOrientation(const Human* human, const SkeletonPose* pose)
{
    const Human& h = *human;
    const SkeletonPose& p = *pose;
    const float4 la = T(h, p, kLeftUpperArm), ra = T(h, p, kRightUpperArm), ll = T(h, p, kLeftUpperLeg), rl = T(h, p, kRightUpperLeg);
    // Up runs from the middle of the hips to the middle of the shoulders. Right adds the hip and
    // shoulder lines, so a twist between the two is averaged, the wider line weighing more.
    const float4 up = (la + ra) * 0.5f - (ll + rl) * 0.5f;
    const float4 right = (rl - ll) + (ra - la);
    const float4 Y = math::Normalize(up);
    const float4 X0 = math::Normalize(right);
    // Up is kept as it is and right is made perpendicular to it. With Y = (0, 1, 0) and X0 =
    // (0.995, 0.0995, 0), Z becomes (0, 0, 0.995) and X (0.995, 0, 0), which removes the slant.
    const float4 Z = math::Cross(X0, Y);
    const float4 X = math::Cross(Y, Z);
    const float4 F = math::FrameToQuat(X, Y, Z);
    // Expresses the body frame relative to the one stored at set-up, so the result does not depend
    // on how the reference pose faced.
    return math::Normalize(math::QuatMul(F, math::QuatConj(h.m_RootX.q)));
}

xform HumanComputeRootXform(const Human* human, const SkeletonPose* pose)
{
    return xform(HumanComputeMassCenter(human, pose), HumanComputeOrientation(human, pose), float4(1, 1, 1, 1));
}

float4 HumanGetHintPosition(const Human* human, const SkeletonPose* pose, Goal goal)
{
    return T(*human, *pose, s_HumanGoalInfo[goal][kGoalMiddle]);
}

// Axes -------------------------------------------------------------------------------------

math::Axes GetAxes(const Human* human, int bone)
{
    const math::Axes* axes = NodeAxes(*human, bone);
    return axes != nullptr ? *axes : math::Axes();
}

void HumanCopyAxes(const Human* source, Human* destination)
{
    // Copies the whole record for bones that have a frame on both sides, including limits and
    // m_Length. HumanGetFootHeight on the destination then reports the source's foot length. Bones
    // missing on either side are left alone.
    for (int b = 0; b < kLastBone; ++b)
    {
        const math::Axes* from = NodeAxes(*source, b);
        const math::Axes* to = NodeAxes(*destination, b);
        if (from != nullptr && to != nullptr)
            std::memcpy(const_cast<math::Axes*>(to), from, sizeof(math::Axes));
    }
}

void GetMuscleRange(const Human* human, int muscle, float& min, float& max)
{
    // Minimum above maximum marks a muscle whose bone has no frame; callers have to test for it
    // before using the range. The muscle index itself is not checked.
    min = 1.0f;
    max = -1.0f;
    const math::Axes* axes = NodeAxes(*human, DoF2Bone[muscle]);
    if (axes == nullptr)
        return;
    const int axis = DoF2BoneDoFIndex[muscle];
    min = axes->m_Limit.m_Min[axis];
    max = axes->m_Limit.m_Max[axis];
}

// Goes from a node's rotation to its muscle frame by applying m_PostQ on the right; RemoveAxis
// undoes it, as q * post * conj(post) = q. Both take a skeleton node, not a body bone, and that
// node must have an AxesId other than -1.
float4 AddAxis(const Human* human, int node, const float4& q)
{
    const skeleton::Skeleton& skeleton = *human->m_Skeleton;
    return math::Normalize(math::QuatMul(q, skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId].m_PostQ));
}

float4 RemoveAxis(const Human* human, int node, const float4& q)
{
    const skeleton::Skeleton& skeleton = *human->m_Skeleton;
    return math::Normalize(math::QuatMul(q, math::QuatConj(skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId].m_PostQ)));
}

float HumanGetFootHeight(const Human* human, bool left)
{
    return GetAxes(human, left ? kLeftFoot : kRightFoot).m_Length;
}

float HumanGetFootBottom(const Human* human, bool left)
{
    return GetAxes(human, left ? kLeftFoot : kRightFoot).m_Length;
}

// Colliders and handles ------------------------------------------------------------------

xform HumanGetColliderXform(const Human* human, const xform& boneX, int bone)
{
    const math::Axes* axes = NodeAxes(*human, bone);
    const SInt32 collider = human->m_ColliderIndex[bone];
    if (axes == nullptr || collider == -1)
        return xform();
    // The collider is stored relative to the muscle frame, whose X axis its length follows, so the
    // bone's rotation is turned by m_PostQ first. Without a frame or a collider, the method
    // returns a default xform rather than boneX.
    const xform frame(boneX.t, math::Normalize(math::QuatMul(boneX.q, axes->m_PostQ)), boneX.s);
    return math::XformMul(frame, human->m_ColliderArray[collider].m_X);
}

xform HumanSubColliderXform(const Human* human, const xform& colliderX, int bone)
{
    const math::Axes* axes = NodeAxes(*human, bone);
    const SInt32 collider = human->m_ColliderIndex[bone];
    if (axes == nullptr || collider == -1)
        return xform();
    // Reverses HumanGetColliderXform step by step: the collider's own transform comes off first,
    // then m_PostQ. The other order would remove m_PostQ from the wrong rotation.
    xform x = math::XformMulInv(colliderX, human->m_ColliderArray[collider].m_X);
    x.q = math::Normalize(math::QuatMul(x.q, math::QuatConj(axes->m_PostQ)));
    return x;
}

xform NormalizedHandleX(const Human* human, int handle)
{
    const Handle& h = human->m_Handles[handle];
    // A handle whose parent is out of range or unmapped is returned as stored, with no change of
    // frame.
    if (h.m_ParentHumanIndex >= static_cast<UInt32>(kLastBone) || human->m_HumanBoneIndex[h.m_ParentHumanIndex] == -1)
        return h.m_X;
    const SInt32 node = human->m_HumanBoneIndex[h.m_ParentHumanIndex];
    const xform& bone = human->m_SkeletonPose->m_X[node];
    const math::Axes* axes = NodeAxes(*human, static_cast<int>(h.m_ParentHumanIndex));
    const float4 post = axes != nullptr ? axes->m_PostQ : math::QuatIdentity();
    const float4 R = math::Normalize(math::QuatMul(bone.q, post));
    const float4 Rc = math::QuatConj(R);
    // The bone's rotation cancels out: conj(bone.q * post) * bone.q leaves conj(post). The handle
    // thus ends up in the parent's muscle frame whatever the pose's rotation is, and just the
    // bone's scale remains, applied to both position and scale.
    return xform(math::QuatRotate(Rc, math::QuatRotate(bone.q, bone.s * h.m_X.t)),
                 math::Normalize(math::QuatMul(Rc, math::Normalize(math::QuatMul(bone.q, h.m_X.q)))), bone.s * h.m_X.s);
}
} // namespace human
} // namespace gaitrix
