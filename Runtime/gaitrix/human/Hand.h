// The humanoid hand: five fingers of three phalanges (15 hand bones, index
// finger * 3 + phalanx) and four finger muscles per finger (20, index
// finger * 4 + k). A Hand maps the hand bones to nodes of a human skeleton;
// a HandPose carries one hand's finger muscles inside a human pose.
#pragma once

#include "Runtime/gaitrix/generic/Math.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace gaitrix
{
namespace hand
{
enum Fingers
{
    kThumb = 0,
    kIndex,
    kMiddle,
    kRing,
    kLittle,
    kLastFinger
};
enum Phalanges
{
    kProximal = 0,
    kIntermediate,
    kDistal,
    kLastPhalange
};
// The four muscles of a finger, in muscle order.
enum FingerDoF
{
    kProximalDownUp = 0, // "1 Stretched"
    kProximalInOut,      // "Spread"
    kIntermediateCloseOpen,
    kDistalCloseOpen,
    kLastFingerDoF
};

const int s_BoneCount = int(kLastFinger) * int(kLastPhalange);
const int s_DoFCount = int(kLastFinger) * int(kLastFingerDoF);

// Muscle of each hand bone's axis (X, Y, Z), -1 where it has none, and the
// hand bone of each muscle.
extern const SInt32 Phalange2DoF[s_BoneCount][3];
extern const SInt32 DoF2Bone[s_DoFCount];

struct Hand
{
    SInt32 m_HandBoneIndex[s_BoneCount];

    Hand()
    {
        for (SInt32& index : m_HandBoneIndex)
            index = -1;
    }

    static const char* GetTypeString() { return "Hand"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobStaticArray(transfer, m_HandBoneIndex, "m_HandBoneIndex");
    }
};

struct alignas(16) HandPose
{
    math::xform m_GrabX;
    float m_DoFArray[s_DoFCount];
    float m_Override;
    float m_CloseOpen;
    float m_InOut;
    float m_Grab;

    HandPose() : m_Override(0), m_CloseOpen(0), m_InOut(0), m_Grab(0)
    {
        for (float& value : m_DoFArray)
            value = 0.0f;
    }

    static const char* GetTypeString() { return "HandPose"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GrabX, "m_GrabX");
        TransferBlobStaticArray(transfer, m_DoFArray, "m_DoFArray");
        transfer.Transfer(m_Override, "m_Override");
        transfer.Transfer(m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(m_InOut, "m_InOut");
        transfer.Transfer(m_Grab, "m_Grab");
    }
};

const char* FingerName(UInt32 finger);
const char* PhalangeName(UInt32 phalange);
const char* FingerDoFName(UInt32 dof);
const skeleton::SetupAxesInfo& GetAxeInfo(UInt32 bone);
// finger * 4 + k, or -1 for an axis without a muscle; the bone and axis are trusted.
SInt32 MuscleFromBone(SInt32 bone, SInt32 axis);
SInt32 BoneFromMuscle(SInt32 muscle);

Hand* CreateHand(memory::Allocator& allocator);
void DestroyHand(Hand* hand, memory::Allocator& allocator);

// The 20 finger muscles only.
void HandPoseCopy(const HandPose& source, HandPose& destination);

// The phalanges' axes from a global reference pose; the right hand with
// left false mirrors the table.
void HandSetupAxes(const Hand& hand, const skeleton::SkeletonPose& global, skeleton::Skeleton& skeleton, bool left);
// Per hand bone mapped with axes in both hands, the source's record into the destination skeleton.
void HandCopyAxes(const Hand& sourceHand, const skeleton::Skeleton& sourceSkeleton, const Hand& destinationHand,
                  skeleton::Skeleton& destinationSkeleton);
// Destination muscle = (1 - override) * value + (in-out for the spread, close-open for the stretches).
void HandPoseSolve(const HandPose& source, HandPose& destination);
void Hand2SkeletonPose(const Hand& hand, const skeleton::Skeleton& skeleton, const HandPose& pose, skeleton::SkeletonPose& local);
// Muscles of unmapped phalanges keep their values; the offset is added to each one read.
void Skeleton2HandPose(const Hand& hand, const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& local, HandPose& pose,
                       float offset);

void FingerLengths(const Hand& hand, const skeleton::Skeleton& skeleton, float lengths[kLastFinger]);
void FingerBaseFromPose(const Hand& hand, const skeleton::SkeletonPose& global, math::float4 positions[kLastFinger]);
void FingerTipsFromPose(const Hand& hand, const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& global,
                        math::float4 positions[kLastFinger]);
void FingersIKSolve(const Hand& hand, const skeleton::Skeleton& skeleton, const math::float4 targets[kLastFinger],
                    const float weights[kLastFinger], skeleton::SkeletonPose& local, skeleton::SkeletonPose& global);
} // namespace hand
} // namespace gaitrix
