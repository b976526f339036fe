/*
 * Pose arithmetic for humans, and the conversion between muscle values and a skeleton's local
 * pose. Small index helpers present a pose as one run of transforms and one run of muscles, each
 * with its mask bit, so that copying, differencing, weighting and layering can share the same
 * plain loops. Muscles combine linearly, while rotations need quaternion products or normalised
 * sums. Goal weights, hints and look-at fields are not touched by this arithmetic. When bones are
 * missing, their muscles should be folded into neighbours before the pose is written to a
 * skeleton, because unmapped bones are skipped there.
 */
#include "Runtime/gaitrix/human/HumanPose.h"

namespace gaitrix
{
namespace human
{
using math::float1;
using math::float4;
using math::xform;

namespace
{
const float4 kOne(1, 1, 1, 1);

// Every transform the arithmetic works on: the root, then the four goals.
const int kXformCount = 1 + kLastGoal;
// Index 0 is the root and 1 to 4 are the goals; XformBit uses the same numbering, so the two must
// change together.
xform& X(HumanPose& pose, int i)
{
    return i == 0 ? pose.m_RootX : pose.m_GoalArray[i - 1].m_X;
}
const xform& X(const HumanPose& pose, int i)
{
    return i == 0 ? pose.m_RootX : pose.m_GoalArray[i - 1].m_X;
}
UInt32 XformBit(int i)
{
    return i == 0 ? kMaskRootIndex : kMaskGoalStartIndex + static_cast<UInt32>(i - 1);
}

// The 92 muscles: 52 of the body, then 20 per hand.
const int kMuscleCount = kLastDoF + 2 * hand::s_DoFCount;
// With 52 body muscles and 20 per hand, index 51 is the last body muscle, 52 the first of the left
// hand and 72 the first of the right. MuscleBit splits the range at the same places.
float& Muscle(HumanPose& pose, int i)
{
    if (i < kLastDoF)
        return pose.m_DoFArray[i];
    if (i < kLastDoF + hand::s_DoFCount)
        return pose.m_LeftHandPose.m_DoFArray[i - kLastDoF];
    return pose.m_RightHandPose.m_DoFArray[i - kLastDoF - hand::s_DoFCount];
}
float Muscle(const HumanPose& pose, int i)
{
    return Muscle(const_cast<HumanPose&>(pose), i);
}
UInt32 MuscleBit(int i)
{
    if (i < kLastDoF)
        return kMaskDoFStartIndex + static_cast<UInt32>(i);
    // A hand has a single bit for all its muscles, so a mask cannot pick out one finger.
    return i < kLastDoF + hand::s_DoFCount ? kMaskLeftHand : kMaskRightHand;
}

void SwapMuscles(float* a, float* b, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const float t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

xform MirrorGoal(const xform& x, const float4& c)
{
    // Negating y and z reflects the rotation across the plane x = 0. The product with c then adds
    // a half turn in the bone's own frame, about Y for feet and Z for hands.
    const float4 q(x.q.x, -x.q.y, -x.q.z, x.q.w);
    return xform(x.t * float4(-1, 1, 1, 1), math::Normalize(math::QuatMul(q, c)), x.s);
}
} // namespace

HumanPoseMask FullBodyMask()
{
    HumanPoseMask mask;
    return mask.set();
}
bool MaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    return mask.test(kMaskGoalStartIndex + kLeftFootGoal);
}
bool MaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return mask.test(kMaskGoalStartIndex + kRightFootGoal);
}

void HumanPoseClear(HumanPose& pose)
{
    for (int i = 0; i < kXformCount; ++i)
        X(pose, i) = xform();
    for (int i = 0; i < kMuscleCount; ++i)
        Muscle(pose, i) = 0.0f;
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    for (int i = 0; i < kMuscleCount; ++i)
        Muscle(destination, i) = Muscle(source, i);
    if (musclesOnly)
        return;
    for (int i = 0; i < kXformCount; ++i)
        X(destination, i) = X(source, i);
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (mask == FullBodyMask())
    {
        HumanPoseCopy(destination, source, false);
        return;
    }
    // What the mask leaves out is reset to 0 or a default transform, not kept;
    // HumanPoseAddOverrideLayer is the one that keeps it.
    for (int i = 0; i < kMuscleCount; ++i)
        Muscle(destination, i) = mask.test(MuscleBit(i)) ? Muscle(source, i) : 0.0f;
    for (int i = 0; i < kXformCount; ++i)
        X(destination, i) = mask.test(XformBit(i)) ? X(source, i) : xform();
}

void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    for (int i = 0; i < kXformCount; ++i)
        X(destination, i) = math::XformMul(X(a, i), X(b, i));
    for (int i = 0; i < kMuscleCount; ++i)
        Muscle(destination, i) = Muscle(a, i) + Muscle(b, i);
}

void HumanPoseSub(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    for (int i = 0; i < kXformCount; ++i)
    {
        const xform& x = X(a, i);
        const xform& y = X(b, i);
        const float4 conj = math::QuatConj(y.q);
        // The difference is expressed in b's frame, so that adding it onto b at weight 1 gives a
        // back when scales are 1. HumanPoseAddAdditiveLayer rotates the offset by the destination
        // in just this way. Scale is not differenced but set to 1.
        X(destination, i) = xform(math::QuatRotate(conj, x.t - y.t), math::Normalize(math::QuatMul(conj, x.q)), kOne);
    }
    for (int i = 0; i < kMuscleCount; ++i)
        Muscle(destination, i) = Muscle(a, i) - Muscle(b, i);
}

void HumanPoseWeight(HumanPose& destination, const HumanPose& source, float weight)
{
    const float1 w(weight);
    for (int i = 0; i < kXformCount; ++i)
    {
        const xform& x = X(source, i);
        // The source's scale is dropped: the result has scale 1 at any weight.
        X(destination, i) = xform(x.t * w, math::QuatWeight(x.q, w), kOne);
    }
    for (int i = 0; i < kMuscleCount; ++i)
        Muscle(destination, i) = Muscle(source, i) * weight;
}

// Works in place and does not read the second pose. Mirroring twice gives the first pose back,
// apart from rounding.
void HumanPoseMirror(HumanPose& pose, const HumanPose&)
{
    // Muscles 0 to 17 have no partner on the other side, so the listed ones change sign and the
    // rest stay. From 18 on, muscles trade sides without a sign change.
    static const int kNegated[] = {1, 2, 4, 5, 7, 8, 10, 11, 13, 15, 17};
    for (int i : kNegated)
        pose.m_DoFArray[i] = -pose.m_DoFArray[i];
    SwapMuscles(pose.m_DoFArray + 18, pose.m_DoFArray + 26, 8);
    SwapMuscles(pose.m_DoFArray + 34, pose.m_DoFArray + 43, 9);

    HumanGoal* goals = pose.m_GoalArray;
    const float4 feet(0, 1, 0, 0), hands(0, 0, 1, 0);
    // Both transforms are copied first because each side is built from the other. Only m_X changes
    // sides; goal weights and hints stay where they are.
    const xform leftFoot = goals[kLeftFootGoal].m_X, rightFoot = goals[kRightFootGoal].m_X;
    goals[kLeftFootGoal].m_X = MirrorGoal(rightFoot, feet);
    goals[kRightFootGoal].m_X = MirrorGoal(leftFoot, feet);
    const xform leftHand = goals[kLeftHandGoal].m_X, rightHand = goals[kRightHandGoal].m_X;
    goals[kLeftHandGoal].m_X = MirrorGoal(rightHand, hands);
    goals[kRightHandGoal].m_X = MirrorGoal(leftHand, hands);

    pose.m_RootX.t = pose.m_RootX.t * float4(-1, 1, 1, 1);
    pose.m_RootX.q = pose.m_RootX.q * float4(1, -1, -1, 1);

    SwapMuscles(pose.m_LeftHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray, hand::s_DoFCount);
}

namespace
{
// acc[i] += w * values[i], in the order the arrays are laid out.
template <int N> void WeightedAdd(float (&acc)[N], const float (&values)[N], float w)
{
    for (int i = 0; i < N; ++i)
        acc[i] += w * values[i];
}
// t += w x.t; q += w x.q, negated when its dot product with q has the sign bit set.
inline void WeightedAdd(__m128& t, __m128& q, const xform& x, __m128 w)
{
    using namespace math::simd;
    t = _mm_add_ps(t, _mm_mul_ps(x.t.m(), w));
    const __m128 xq = x.q.m();
    // The mask keeps just the sign bit of the dot product, and the xor flips all four components
    // with it. Without this, q and -q, which are the same rotation, would cancel in the sum.
    q = _mm_add_ps(q, _mm_mul_ps(_mm_xor_ps(xq, _mm_and_ps(Dot(q, xq), Splat(-0.0f))), w));
}
template <int N> void Store(float (&destination)[N], const float (&acc)[N])
{
    for (int i = 0; i < N; ++i)
        destination[i] = acc[i];
}
} // namespace

// The sums are built in local arrays and stored at the end, so the destination may also be one of
// the input poses. A count of 0 gives zero muscles, zero translations and identity rotations.
void HumanPoseBlend(HumanPose& destination, HumanPose** poses, const float* weights, UInt32 count)
{
    using namespace math::simd;
    __m128 t[kXformCount], q[kXformCount];
    for (int i = 0; i < kXformCount; ++i)
        t[i] = q[i] = _mm_setzero_ps();
    float body[kLastDoF] = {}, left[hand::s_DoFCount] = {}, right[hand::s_DoFCount] = {};
    float sum = 0.0f;
    for (UInt32 p = 0; p < count; ++p)
    {
        const HumanPose& pose = *poses[p];
        const float w = weights[p];
        sum += w;
        WeightedAdd(body, pose.m_DoFArray, w);
        WeightedAdd(left, pose.m_LeftHandPose.m_DoFArray, w);
        WeightedAdd(right, pose.m_RightHandPose.m_DoFArray, w);
        const __m128 w4 = Splat(w);
        WeightedAdd(t[0], q[0], pose.m_RootX, w4);
        for (int g = 0; g < kLastGoal; ++g)
            WeightedAdd(t[g + 1], q[g + 1], pose.m_GoalArray[g].m_X, w4);
    }
    // Weight missing from 1 goes to the identity rotation: a single pose at 0.25 is blended with
    // 0.75 of identity. Muscles and translations are not divided by the sum, so they simply shrink
    // to a quarter.
    const float rest = std::fmin(std::fmax(1.0f - sum, 0.0f), 1.0f);
    const __m128 identity = _mm_set_ps(rest, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < kXformCount; ++i)
    {
        xform& x = X(destination, i);
        // _mm_store_ps needs a 16-byte aligned address, so xform must keep t and q aligned.
        _mm_store_ps(&x.t.x, t[i]);
        _mm_store_ps(&x.q.x, Normalize(_mm_add_ps(q[i], identity)));
        x.s = kOne;
    }
    Store(destination.m_DoFArray, body);
    Store(destination.m_LeftHandPose.m_DoFArray, left);
    Store(destination.m_RightHandPose.m_DoFArray, right);
}

void HumanPoseAddOverrideLayer(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask)
{
    if (!(weight > 0.0f))
        return;
    // A weight above 1 counts as 1 here; the blend below would overshoot the source.
    if (weight >= 1.0f)
    {
        for (int i = 0; i < kMuscleCount; ++i)
            if (mask.test(MuscleBit(i)))
                Muscle(destination, i) = Muscle(source, i);
        for (int i = 0; i < kXformCount; ++i)
            if (mask.test(XformBit(i)))
                X(destination, i) = X(source, i);
        return;
    }
    const float1 w(weight);
    for (int i = 0; i < kMuscleCount; ++i)
        if (mask.test(MuscleBit(i)))
            Muscle(destination, i) = Muscle(destination, i) * (1.0f - weight) + Muscle(source, i) * weight;
    for (int i = 0; i < kXformCount; ++i)
    {
        if (!mask.test(XformBit(i)))
            continue;
        xform& d = X(destination, i);
        const xform& s = X(source, i);
        d = xform(d.t + (s.t - d.t) * w, math::QuatLerp(d.q, s.q, w), d.s + (s.s - d.s) * w);
    }
}

void HumanPoseAddAdditiveLayer(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask)
{
    if (!(weight > 0.0f))
        return;
    // There is no upper limit as in the override layer: weight 2 adds the source's muscles twice.
    const float1 w(weight);
    for (int i = 0; i < kMuscleCount; ++i)
        if (mask.test(MuscleBit(i)))
            Muscle(destination, i) += weight * Muscle(source, i);
    for (int i = 0; i < kXformCount; ++i)
    {
        if (!mask.test(XformBit(i)))
            continue;
        xform& d = X(destination, i);
        const xform& s = X(source, i);
        // The translation has to come before the rotation, because the offset is meant in the
        // destination's frame as it was before this layer turned it.
        d.t = d.t + math::QuatRotate(d.q, d.s * (s.t * w));
        d.q = math::Normalize(math::QuatMul(d.q, math::QuatWeight(s.q, w)));
    }
}

void HumanPoseAdjustForMissingBones(const Human* human, HumanPose& pose)
{
    float* m = pose.m_DoFArray;
    const SInt32* node = human->m_HumanBoneIndex;
    // Human2SkeletonPose skips an unmapped bone, so without folding its muscles would have no
    // effect. Clearing the source makes a second call harmless. No muscle folded into is itself
    // folded away, so the order of the tests does not matter.
    const auto fold = [m](int into, int from, float factor)
    {
        m[into] += factor * m[from];
        m[from] = 0.0f;
    };
    if (node[kNeck] == -1)
        for (int i = 0; i < 3; ++i)
            fold(9 + i, 6 + i, 1.0f);
    if (node[kChest] == -1)
        for (int i = 0; i < 3; ++i)
            fold(0 + i, 3 + i, 1.0f);
    if (node[kLeftShoulder] == -1)
    {
        // Only part of the shoulder's motion goes to the next muscles: 0.4 on muscle 34 adds 0.06
        // to muscle 36.
        fold(36, 34, 0.15f);
        fold(37, 35, 0.28125f);
    }
    if (node[kRightShoulder] == -1)
    {
        fold(45, 43, 0.15f);
        fold(46, 44, 0.28125f);
    }
}

void Human2SkeletonPose(const Human* human, const HumanPose& pose, skeleton::SkeletonPose& local, int bone)
{
    const SInt32 node = human->m_HumanBoneIndex[bone];
    if (node == -1)
        return;
    // An axis without a muscle is passed on as 0.
    float4 values(0, 0, 0, 0);
    for (int axis = 0; axis < 3; ++axis)
    {
        const SInt32 muscle = Bone2DoF[bone][axis];
        if (muscle != -1)
            values[axis] = pose.m_DoFArray[muscle];
    }
    skeleton::SkeletonSetDoF(*human->m_Skeleton, local, values, node);
}

void Human2SkeletonPose(const Human* human, const HumanPose& pose, skeleton::SkeletonPose& local)
{
    // The loop starts after the hips, which are bone 0; the pose's root transform is not applied
    // here either.
    for (int b = 1; b < kLastBone; ++b)
        Human2SkeletonPose(human, pose, local, b);
    if (human->m_HasLeftHand)
        hand::Hand2SkeletonPose(*human->m_LeftHand, *human->m_Skeleton, pose.m_LeftHandPose, local);
    if (human->m_HasRightHand)
        hand::Hand2SkeletonPose(*human->m_RightHand, *human->m_Skeleton, pose.m_RightHandPose, local);
}

void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose& local, HumanPose& pose, int bone)
{
    const SInt32 node = human->m_HumanBoneIndex[bone];
    // Muscles of an unmapped bone keep whatever the pose held, so clear the pose first if they
    // should read 0. The same goes for a hand whose flag is off.
    if (node == -1)
        return;
    const float4 values = skeleton::SkeletonGetDoF(*human->m_Skeleton, local, node);
    for (int axis = 0; axis < 3; ++axis)
    {
        const SInt32 muscle = Bone2DoF[bone][axis];
        if (muscle != -1)
            pose.m_DoFArray[muscle] = values[axis];
    }
}

void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose& local, HumanPose& pose)
{
    for (int b = 1; b < kLastBone; ++b)
        Skeleton2HumanPose(human, local, pose, b);
    if (human->m_HasLeftHand)
        hand::Skeleton2HandPose(*human->m_LeftHand, *human->m_Skeleton, local, pose.m_LeftHandPose, 0.0f);
    if (human->m_HasRightHand)
        hand::Skeleton2HandPose(*human->m_RightHand, *human->m_Skeleton, local, pose.m_RightHandPose, 0.0f);
}
} // namespace human
} // namespace gaitrix
