// The human model: 24 body bones with fixed roles, 52 body muscles (one
// rotation axis of one bone each), four IK goals, per-bone masses and
// colliders, the proportion settings, and the two optional hands. A Human maps
// the body bones to nodes of its human skeleton; its set-up functions fill
// the skeleton's axes and colliders from a global reference pose, and its
// queries read global poses of that skeleton.
#pragma once

#include <cstddef>

#include "Runtime/gaitrix/generic/Axes.h"
#include "Runtime/gaitrix/generic/Math.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/human/Hand.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace gaitrix
{
namespace human
{
enum Bones
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
    kLastBone
};

enum Goal
{
    kLeftFootGoal = 0,
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal,
    kLastGoal
};

const int kLastDoF = 52;
const float kDefaultMassSum = 82.5f;
// The 15 bones every human maps, one bit per bone index.
const UInt32 kRequiredBones = 517375u;

// Per goal: goal bone, top, middle and end bone of its limb.
enum GoalInfoColumn
{
    kGoalBone = 0,
    kGoalTop,
    kGoalMiddle,
    kGoalEnd
};
extern const SInt32 s_HumanGoalInfo[kLastGoal][4];

extern const float HumanBoneDefaultMass[kLastBone];
// Up to three children per bone, -1 past the last.
extern const SInt32 BoneChildren[kLastBone][3];
// The muscle of each bone's axis (X twist, Y, Z), -1 where it has none.
extern const SInt32 Bone2DoF[kLastBone][3];
extern const SInt32 DoF2Bone[kLastDoF];
extern const SInt32 DoF2BoneDoFIndex[kLastDoF];

// A point fixed to a body bone, relative to the bone.
struct alignas(16) Handle
{
    math::xform m_X;
    UInt32 m_ParentHumanIndex;
    UInt32 m_ID;

    Handle() : m_ParentHumanIndex(~0u), m_ID(~0u) {}

    // Stored as its fields up to m_ID; the padding after it is not.
    static constexpr size_t kStreamedBytes = 56;

    static const char* GetTypeString() { return "Handle"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
        transfer.Transfer(m_ID, "m_ID");
    }
};
static_assert(offsetof(Handle, m_ID) == 52, "the handle's stored fields lie in order");

struct alignas(16) Human
{
    math::xform m_RootX;
    OffsetPtr<skeleton::Skeleton> m_Skeleton;
    OffsetPtr<skeleton::SkeletonPose> m_SkeletonPose;
    OffsetPtr<hand::Hand> m_LeftHand;
    OffsetPtr<hand::Hand> m_RightHand;
    UInt32 m_HandlesCount;
    OffsetPtr<Handle> m_Handles;
    UInt32 m_ColliderCount;
    OffsetPtr<math::Collider> m_ColliderArray;
    SInt32 m_HumanBoneIndex[kLastBone];
    float m_HumanBoneMass[kLastBone];
    SInt32 m_ColliderIndex[kLastBone];
    float m_Scale;
    float m_ArmTwist;
    float m_ForeArmTwist;
    float m_UpperLegTwist;
    float m_LegTwist;
    float m_ArmStretch;
    float m_LegStretch;
    float m_FeetSpacing;
    bool m_HasLeftHand;
    bool m_HasRightHand;

    Human();

    static const char* GetTypeString() { return "Human"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_Skeleton, "m_Skeleton");
        transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
        transfer.Transfer(m_LeftHand, "m_LeftHand");
        transfer.Transfer(m_RightHand, "m_RightHand");
        TransferBlobCount(transfer, m_HandlesCount, "m_HandlesCount");
        TransferBlobArray(transfer, m_Handles, m_HandlesCount, "m_Handles");
        TransferBlobCount(transfer, m_ColliderCount, "m_ColliderCount");
        TransferBlobArray(transfer, m_ColliderArray, m_ColliderCount, "m_ColliderArray");
        TransferBlobStaticArray(transfer, m_HumanBoneIndex, "m_HumanBoneIndex");
        TransferBlobStaticArray(transfer, m_HumanBoneMass, "m_HumanBoneMass");
        TransferBlobStaticArray(transfer, m_ColliderIndex, "m_ColliderIndex");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_ArmTwist, "m_ArmTwist");
        transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
        transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
        transfer.Transfer(m_LegTwist, "m_LegTwist");
        transfer.Transfer(m_ArmStretch, "m_ArmStretch");
        transfer.Transfer(m_LegStretch, "m_LegStretch");
        transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
        transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
        transfer.Transfer(m_HasRightHand, "m_HasRightHand");
        transfer.Align();
    }
};

// Tables ---------------------------------------------------------------------------------

bool RequiredBone(UInt32 bone);
const char* BoneName(UInt32 bone);
const char* MuscleName(UInt32 muscle);
SInt32 MuscleFromBone(SInt32 bone, SInt32 axis);
SInt32 BoneFromMuscle(SInt32 muscle);
const skeleton::SetupAxesInfo& GetAxeInfo(UInt32 bone);
math::float4 HumanGetGoalOrientationOffset(Goal goal);

// Records --------------------------------------------------------------------------------

// The default human over the skeleton and pose, with default handles and
// colliders; null when the allocator has no memory.
Human* CreateHuman(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* pose, UInt32 handleCount, UInt32 colliderCount,
                   memory::Allocator& allocator);
// Frees the handles, the colliders and the record, not the skeleton, pose or hands.
void DestroyHuman(Human* human, memory::Allocator& allocator);

// What a loader checks once before the passes use a human from data: its
// skeleton and reference pose valid, every required bone mapped, every bone
// and hand bone -1 or a node of the skeleton (a body bone's node with axes
// and a parent),
// every collider index -1 or
// below the collider count, each hand flag only with its hand, and finite
// masses with a positive sum.
bool IsHumanValid(const Human& human);

// Set-up, in this order, on the global reference pose -------------------------------------

void HumanAdjustMass(Human* human);
void HumanSetupAxes(Human* human, const skeleton::SkeletonPose* global);
void HumanSetupCollider(Human* human, const skeleton::SkeletonPose* global);

// Queries on a global pose -----------------------------------------------------------------

math::float4 HumanComputeBoneMassCenter(const Human* human, const skeleton::SkeletonPose* pose, int bone);
math::float4 HumanComputeMassCenter(const Human* human, const skeleton::SkeletonPose* pose);
float HumanComputeMomentumOfInertia(const Human* human, const skeleton::SkeletonPose* pose);
// The body's orientation relative to the reference pose.
math::float4 HumanComputeOrientation(const Human* human, const skeleton::SkeletonPose* pose);
math::xform HumanComputeRootXform(const Human* human, const skeleton::SkeletonPose* pose);
// The knee or elbow of the goal's limb.
math::float4 HumanGetHintPosition(const Human* human, const skeleton::SkeletonPose* pose, Goal goal);

// Axes -------------------------------------------------------------------------------------

math::Axes GetAxes(const Human* human, int bone);
void HumanCopyAxes(const Human* source, Human* destination);
// Radians; (1, -1) for a bone that is unmapped or has no axes.
void GetMuscleRange(const Human* human, int muscle, float& min, float& max);
math::float4 AddAxis(const Human* human, int node, const math::float4& q);
math::float4 RemoveAxis(const Human* human, int node, const math::float4& q);
float HumanGetFootHeight(const Human* human, bool left);
float HumanGetFootBottom(const Human* human, bool left);

// Colliders and handles ------------------------------------------------------------------

math::xform HumanGetColliderXform(const Human* human, const math::xform& boneX, int bone);
math::xform HumanSubColliderXform(const Human* human, const math::xform& colliderX, int bone);
math::xform NormalizedHandleX(const Human* human, int handle);
} // namespace human
} // namespace gaitrix
