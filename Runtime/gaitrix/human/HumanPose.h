// Human poses: a skeleton-independent humanoid posture (body frame, four IK
// goals, look-at target, 52 body muscles and both hands' finger muscles),
// the 59-bit mask that selects parts of one, the pose arithmetic the
// controller blends and layers with, and the plain conversion between a human
// pose and a skeleton pose through the muscle frames. The arithmetic works on
// the root, the goals' transforms and the muscles only: look-at values, goal
// weights and hints and the hands' other fields are never touched.
#pragma once

#include "Runtime/gaitrix/generic/Bitset.h"
#include "Runtime/gaitrix/human/Hand.h"
#include "Runtime/gaitrix/human/Human.h"

namespace gaitrix
{
template <> struct BitsetTypeName<59u>
{
    static const char* Get() { return "HumanPoseMask"; }
};

namespace human
{
struct alignas(16) HumanGoal
{
    math::xform m_X;
    float m_WeightT;
    float m_WeightR;
    math::float4 m_HintT;
    float m_HintWeightT;

    HumanGoal() : m_WeightT(0), m_WeightR(0), m_HintT(0, 0, 0, 0), m_HintWeightT(0) {}

    static const char* GetTypeString() { return "HumanGoal"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_WeightT, "m_WeightT");
        transfer.Transfer(m_WeightR, "m_WeightR");
        transfer.Transfer(m_HintT, "m_HintT");
        transfer.Transfer(m_HintWeightT, "m_HintWeightT");
    }
};

struct alignas(16) HumanPose
{
    math::xform m_RootX;
    math::float4 m_LookAtPosition;
    math::float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kLastGoal];
    hand::HandPose m_LeftHandPose;
    hand::HandPose m_RightHandPose;
    float m_DoFArray[kLastDoF];

    HumanPose() : m_LookAtPosition(0, 0, 0, 0), m_LookAtWeight(0, 0, 0, 0)
    {
        for (float& value : m_DoFArray)
            value = 0.0f;
    }

    static const char* GetTypeString() { return "HumanPose"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
        transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
        TransferBlobStaticArray(transfer, m_GoalArray, "m_GoalArray");
        transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(m_RightHandPose, "m_RightHandPose");
        TransferBlobStaticArray(transfer, m_DoFArray, "m_DoFArray");
    }
};

// Bit 0 the root, 1 + k body muscle k, 53 + g goal g, 57 and 58 the left and
// right hand's finger muscles. Stored as "HumanPoseMask" ("word0", "word1").
typedef bitset<59u> HumanPoseMask;
const UInt32 kMaskRootIndex = 0;
const UInt32 kMaskDoFStartIndex = 1;
const UInt32 kMaskGoalStartIndex = kMaskDoFStartIndex + kLastDoF;
const UInt32 kMaskLeftHand = kMaskGoalStartIndex + kLastGoal;
const UInt32 kMaskRightHand = kMaskLeftHand + 1;

HumanPoseMask FullBodyMask();
bool MaskHasLeftFootGoal(const HumanPoseMask& mask);
bool MaskHasRightFootGoal(const HumanPoseMask& mask);

void HumanPoseClear(HumanPose& pose);
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly = false);
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
// The destination may be a or b.
void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void HumanPoseSub(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void HumanPoseWeight(HumanPose& destination, const HumanPose& source, float weight);
// Mirrors the first pose in place; the second is not read.
void HumanPoseMirror(HumanPose& pose, const HumanPose& second);
void HumanPoseBlend(HumanPose& destination, HumanPose** poses, const float* weights, UInt32 count);
void HumanPoseAddOverrideLayer(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask);
void HumanPoseAddAdditiveLayer(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask);
// Folds the muscles of unmapped optional bones into the bones that remain.
void HumanPoseAdjustForMissingBones(const Human* human, HumanPose& pose);

void Human2SkeletonPose(const Human* human, const HumanPose& pose, skeleton::SkeletonPose& local, int bone);
void Human2SkeletonPose(const Human* human, const HumanPose& pose, skeleton::SkeletonPose& local);
void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose& local, HumanPose& pose, int bone);
void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose& local, HumanPose& pose);
} // namespace human
} // namespace gaitrix
