/*
 * Translates between a hand's muscle values and the skeleton nodes of its fingers, and also
 * prepares finger axes, measures fingers and pulls them toward targets. Fifteen bones are
 * addressed as finger * 3 + phalange and twenty muscles as finger * 4 + muscle, and the tables and
 * functions here depend on both orders. HandPoseSolve folds the hand-wide controls into the
 * muscles, Hand2SkeletonPose writes muscles into a local pose, and Skeleton2HandPose reads them
 * back. A node index of -1 marks an absent bone, which is skipped, so fingers may be incomplete.
 */
#include "Runtime/gaitrix/human/Hand.h"

#include <cstring>

#include "Runtime/gaitrix/skeleton/LimbIK.h"

namespace gaitrix
{
namespace hand
{
using math::float4;
using skeleton::SetupAxesInfo;

namespace
{
const char* const kFingerNames[kLastFinger] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalangeNames[kLastPhalange] = {"Proximal", "Intermediate", "Distal"};
// In muscle order within a finger: the first two both turn the proximal bone, the third the
// intermediate and the fourth the distal.
const char* const kFingerDoFNames[kLastFingerDoF] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// The x parts of the rotation, axis and limits are fixed at 0, in line with Phalange2DoF, which
// gives no bone a muscle on x.
#define GAITRIX_HAND_ROW(qy, qz, hy, hz, miny, minz, maxy, maxz, sx, sy, sz)                                                               \
    {                                                                                                                                      \
        float4(0, qy, qz, 1), {0, hy, hz}, {0, miny, minz}, {0, maxy, maxz}, float4(sx, sy, sz, 1), 1, 0                                   \
    }
// Rows carry no names, so their order is the key: finger * 3 + phalange, which puts the second
// finger's proximal bone at row 3. Intermediate and distal rows have a y range of 0 to 0, since
// those bones have only a z muscle.
const SetupAxesInfo setupAxesInfoArray[s_BoneCount] = {
    GAITRIX_HAND_ROW(0.125f, 0.125f, 1, 0, -25, -20, 25, 20, -1, -1, 1),
    GAITRIX_HAND_ROW(-0.2f, 0, 1, 0, 0, -40, 0, 35, -1, 1, 1),
    GAITRIX_HAND_ROW(-0.2f, 0, 1, 0, 0, -40, 0, 35, -1, 1, 1),
    GAITRIX_HAND_ROW(0.08f, 0.3f, 0, 1, -20, -50, 20, 50, -1, -1, -1),
    GAITRIX_HAND_ROW(0, 0.33f, 0, 1, 0, -45, 0, 45, -1, 1, -1),
    GAITRIX_HAND_ROW(0, 0.33f, 0, 1, 0, -45, 0, 45, -1, 1, -1),
    GAITRIX_HAND_ROW(0.04f, 0.3f, 0, 1, -7.5f, -50, 7.5f, 50, -1, -1, -1),
    GAITRIX_HAND_ROW(0, 0.33f, 0, 1, 0, -45, 0, 45, -1, 1, -1),
    GAITRIX_HAND_ROW(0, 0.33f, 0, 1, 0, -45, 0, 45, -1, 1, -1),
    GAITRIX_HAND_ROW(-0.04f, 0.3f, 0, 1, -7.5f, -50, 7.5f, 50, -1, 1, -1),
    GAITRIX_HAND_ROW(0, 0.33f, 0, 1, 0, -45, 0, 45, -1, 1, -1),
    GAITRIX_HAND_ROW(0, 0.33f, 0, 1, 0, -45, 0, 45, -1, 1, -1),
    GAITRIX_HAND_ROW(-0.08f, 0.3f, 0, 1, -20, -50, 20, 50, -1, 1, -1),
    GAITRIX_HAND_ROW(0, 0.33f, 0, 1, 0, -45, 0, 45, -1, 1, -1),
    GAITRIX_HAND_ROW(0, 0.33f, 0, 1, 0, -45, 0, 45, -1, 1, -1),
};
#undef GAITRIX_HAND_ROW

// Finger 2, phalange 1 reads slot 2 * 3 + 1 = 7. The result may be -1, so callers test it before
// indexing a skeleton with it.
SInt32 Node(const Hand& hand, int finger, int phalange)
{
    return hand.m_HandBoneIndex[finger * kLastPhalange + phalange];
}
// Returns a pointer into the caller's array, so writes through it change that array. Finger 3
// starts at muscle 12.
float* Muscles(float* dof, int finger)
{
    return dof + finger * kLastFingerDoF;
}
} // namespace

// Three rows per finger, one column per axis x, y, z, with -1 where no muscle drives the axis.
// Finger 2 gives {-1, 9, 8}, {-1, -1, 10}, {-1, -1, 11}: the proximal y muscle comes second in the
// finger, its z muscle first.
#define GAITRIX_FINGER_DOF(f)                                                                                                              \
    {-1, (f)*4 + 1, (f)*4 + 0}, {-1, -1, (f)*4 + 2},                                                                                       \
    {                                                                                                                                      \
        -1, -1, (f)*4 + 3                                                                                                                  \
    }
const SInt32 Phalange2DoF[s_BoneCount][3] = {GAITRIX_FINGER_DOF(0), GAITRIX_FINGER_DOF(1), GAITRIX_FINGER_DOF(2), GAITRIX_FINGER_DOF(3),
                                             GAITRIX_FINGER_DOF(4)};
#undef GAITRIX_FINGER_DOF
// The reverse of Phalange2DoF: finger 2 gives 6, 6, 7, 8, the proximal bone appearing twice
// because it has two muscles.
#define GAITRIX_FINGER_BONES(f) (f) * 3 + 0, (f)*3 + 0, (f)*3 + 1, (f)*3 + 2
const SInt32 DoF2Bone[s_DoFCount] = {GAITRIX_FINGER_BONES(0), GAITRIX_FINGER_BONES(1), GAITRIX_FINGER_BONES(2), GAITRIX_FINGER_BONES(3),
                                     GAITRIX_FINGER_BONES(4)};
#undef GAITRIX_FINGER_BONES

const char* FingerName(UInt32 finger)
{
    return kFingerNames[finger];
}
const char* PhalangeName(UInt32 phalange)
{
    return kPhalangeNames[phalange];
}
const char* FingerDoFName(UInt32 dof)
{
    return kFingerDoFNames[dof];
}
const SetupAxesInfo& GetAxeInfo(UInt32 bone)
{
    return setupAxesInfoArray[bone];
}
// Gives -1 for an axis without a muscle; test for that before passing the result to
// BoneFromMuscle, which uses it directly as an index.
SInt32 MuscleFromBone(SInt32 bone, SInt32 axis)
{
    return Phalange2DoF[bone][axis];
}
SInt32 BoneFromMuscle(SInt32 muscle)
{
    return DoF2Bone[muscle];
}

Hand* CreateHand(memory::Allocator& allocator)
{
    return memory::Construct<Hand>(allocator);
}
void DestroyHand(Hand* hand, memory::Allocator& allocator)
{
    memory::Destroy(hand, allocator);
}

// Copies the muscles only; the destination keeps its own m_Override, m_InOut and m_CloseOpen.
void HandPoseCopy(const HandPose& source, HandPose& destination)
{
    for (int i = 0; i < s_DoFCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
}

// Each bone is set up against a neighbouring joint of its finger: the next one where the hand has
// it, otherwise the previous one with a factor of -0.75, otherwise -1 for none.
void HandSetupAxes(const Hand& hand, const skeleton::SkeletonPose& global, skeleton::Skeleton& skeleton, bool left)
{
    for (int f = 0; f < kLastFinger; ++f)
    {
        const SInt32 p = Node(hand, f, kProximal), i = Node(hand, f, kIntermediate), d = Node(hand, f, kDistal);
        const int row = f * kLastPhalange;
        if (p != -1)
            skeleton::SetupAxes(skeleton, global, setupAxesInfoArray[row + kProximal], p, i, left, 1.0f);
        if (i != -1)
        {
            if (d != -1)
                skeleton::SetupAxes(skeleton, global, setupAxesInfoArray[row + kIntermediate], i, d, left, 1.0f);
            else if (p != -1)
                skeleton::SetupAxes(skeleton, global, setupAxesInfoArray[row + kIntermediate], i, p, left, -0.75f);
            else
                skeleton::SetupAxes(skeleton, global, setupAxesInfoArray[row + kIntermediate], i, -1, left, 1.0f);
        }
        // The distal bone ends the chain, so it uses the intermediate. If that is absent, i is
        // already -1 and the factor becomes 1; the proximal is not tried instead.
        if (d != -1)
            skeleton::SetupAxes(skeleton, global, setupAxesInfoArray[row + kDistal], d, i, left, i != -1 ? -0.75f : 1.0f);
    }
}

// Pairs bones by their slot in the hand, not by node index, so the two skeletons may number their
// nodes differently. A bone is copied only if both sides have the node and an axes entry for it.
void HandCopyAxes(const Hand& sourceHand, const skeleton::Skeleton& sourceSkeleton, const Hand& destinationHand,
                  skeleton::Skeleton& destinationSkeleton)
{
    for (int b = 0; b < s_BoneCount; ++b)
    {
        const SInt32 s = sourceHand.m_HandBoneIndex[b], d = destinationHand.m_HandBoneIndex[b];
        if (s == -1 || d == -1)
            continue;
        const SInt32 sa = sourceSkeleton.m_Node[s].m_AxesId, da = destinationSkeleton.m_Node[d].m_AxesId;
        if (sa != -1 && da != -1)
            std::memcpy(static_cast<void*>(destinationSkeleton.m_AxesArray.Get() + da), sourceSkeleton.m_AxesArray.Get() + sa,
                        sizeof(math::Axes));
    }
}

// Scales each muscle by 1 - m_Override, then adds a hand-wide control that is not scaled. With
// override 0.25, muscle 0.4 and m_CloseOpen 0.5 the result is 0.75 * 0.4 + 0.5 = 0.8; at override
// 1 only the control remains. Results are not clamped, and source and destination may be the same
// pose.
void HandPoseSolve(const HandPose& source, HandPose& destination)
{
    const float keep = 1.0f - source.m_Override;
    for (int i = 0; i < s_DoFCount; ++i)
    {
        // One muscle per finger, the sideways one, follows m_InOut; the other three follow
        // m_CloseOpen.
        const float add = (i % kLastFingerDoF) == kProximalInOut ? source.m_InOut : source.m_CloseOpen;
        destination.m_DoFArray[i] = keep * source.m_DoFArray[i] + add;
    }
}

void Hand2SkeletonPose(const Hand& hand, const skeleton::Skeleton& skeleton, const HandPose& pose, skeleton::SkeletonPose& local)
{
    // A working copy, because Muscles takes a non-const pointer and the pose is const.
    float muscles[s_DoFCount];
    for (int i = 0; i < s_DoFCount; ++i)
        muscles[i] = pose.m_DoFArray[i];
    for (int f = 0; f < kLastFinger; ++f)
    {
        const float* m = Muscles(muscles, f);
        const SInt32 p = Node(hand, f, kProximal), i = Node(hand, f, kIntermediate), d = Node(hand, f, kDistal);
        // y and z must match the columns of Phalange2DoF and the components Skeleton2HandPose
        // reads back.
        if (p != -1)
            skeleton::SkeletonSetDoF(skeleton, local, float4(0, m[kProximalInOut], m[kProximalDownUp], 0), p);
        if (i != -1)
            skeleton::SkeletonSetDoF(skeleton, local, float4(0, 0, m[kIntermediateCloseOpen], 0), i);
        if (d != -1)
            skeleton::SkeletonSetDoF(skeleton, local, float4(0, 0, m[kDistalCloseOpen], 0), d);
    }
}

// Reads the components Hand2SkeletonPose writes and adds the offset to each. Muscles of absent
// bones are not written, so the pose should hold sensible values beforehand.
void Skeleton2HandPose(const Hand& hand, const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& local, HandPose& pose,
                       float offset)
{
    for (int f = 0; f < kLastFinger; ++f)
    {
        float* m = Muscles(pose.m_DoFArray, f);
        const SInt32 p = Node(hand, f, kProximal), i = Node(hand, f, kIntermediate), d = Node(hand, f, kDistal);
        if (p != -1)
        {
            const float4 v = skeleton::SkeletonGetDoF(skeleton, local, p);
            m[kProximalInOut] = v.y + offset;
            m[kProximalDownUp] = v.z + offset;
        }
        if (i != -1)
            m[kIntermediateCloseOpen] = skeleton::SkeletonGetDoF(skeleton, local, i).z + offset;
        if (d != -1)
            m[kDistalCloseOpen] = skeleton::SkeletonGetDoF(skeleton, local, d).z + offset;
    }
}

// Sums the axes lengths of the bones present; a bone without a node or axes adds nothing, and a
// finger with none gets 0.
void FingerLengths(const Hand& hand, const skeleton::Skeleton& skeleton, float lengths[kLastFinger])
{
    for (int f = 0; f < kLastFinger; ++f)
    {
        float length = 0.0f;
        for (int ph = 0; ph < kLastPhalange; ++ph)
        {
            const SInt32 n = Node(hand, f, ph);
            if (n == -1)
                continue;
            const SInt32 axes = skeleton.m_Node[n].m_AxesId;
            if (axes != -1)
                length += skeleton.m_AxesArray[axes].m_Length;
        }
        lengths[f] = length;
    }
}

// Reads global positions, so the global pose must be current with the local one. The entry of a
// finger without a proximal bone keeps the caller's value.
void FingerBaseFromPose(const Hand& hand, const skeleton::SkeletonPose& global, float4 positions[kLastFinger])
{
    for (int f = 0; f < kLastFinger; ++f)
    {
        const SInt32 p = Node(hand, f, kProximal);
        if (p != -1)
            positions[f] = global.m_X[p].t;
    }
}

void FingerTipsFromPose(const Hand& hand, const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& global,
                        float4 positions[kLastFinger])
{
    for (int f = 0; f < kLastFinger; ++f)
    {
        const SInt32 d = Node(hand, f, kDistal);
        // The tip is the end point of the distal bone, not its joint, and needs that bone's axes.
        // Otherwise the entry is left as it was.
        if (d != -1 && skeleton.m_Node[d].m_AxesId != -1)
            positions[f] = skeleton::SkeletonNodeEndPoint(skeleton, d, global);
    }
}

// Solves only fingers with all three bones; for the others the target and weight are not read and
// both poses stay unchanged.
void FingersIKSolve(const Hand& hand, const skeleton::Skeleton& skeleton, const float4 targets[kLastFinger],
                    const float weights[kLastFinger], skeleton::SkeletonPose& local, skeleton::SkeletonPose& global)
{
    for (int f = 0; f < kLastFinger; ++f)
    {
        const SInt32 p = Node(hand, f, kProximal), i = Node(hand, f, kIntermediate), d = Node(hand, f, kDistal);
        if (p != -1 && i != -1 && d != -1)
            skeleton::Skeleton3BoneIK(skeleton, p, i, d, targets[f], weights[f], local, global);
    }
}
} // namespace hand
} // namespace gaitrix
