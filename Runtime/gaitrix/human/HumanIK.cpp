/*
 * Poses are adjusted here by working between two buffers: stages measure in the global pose, write
 * local rotations, and rebuild the part of the global chain that the next step reads. The look
 * runs from the spine out to the eyes before the limbs are solved, because turning the trunk
 * carries the arms along. Limb end rotations come last, since they depend on the solved limbs. The
 * smaller functions offer single steps of the same kind and a mass-weighted score for a pose
 * difference.
 */
#include "Runtime/gaitrix/human/HumanIK.h"

#include <cmath>

#include "Runtime/gaitrix/human/HumanRetarget.h"
#include "Runtime/gaitrix/skeleton/LimbIK.h"

namespace gaitrix
{
namespace human
{
using math::float1;
using math::float4;
using math::xform;
using skeleton::Skeleton;
using skeleton::SkeletonPose;

namespace
{
const float kEndDoFThreshold = 0.05f;
const float kHintMinimumRatio = 0.05f;
const float4 kHeadLook(0, -1, 0, 0);
const float4 kEyeLook(1, 0, 0, 0);

float Clamp01(float v)
{
    return std::fmin(std::fmax(v, 0.0f), 1.0f);
}

float4 Post(const Skeleton& skeleton, const SkeletonPose& global, SInt32 node)
{
    // Multiplying on the right goes from the node's frame to its bone frame. The node must have
    // axes, as m_AxesId is not tested for -1.
    return math::Normalize(math::QuatMul(global.m_X[node].q, skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId].m_PostQ));
}

// The eyes' centre when both eyes exist, else the head's position.
float4 ViewPoint(const Human& human, const SkeletonPose& global)
{
    const SInt32 h = human.m_HumanBoneIndex[kHead];
    const SInt32 le = human.m_HumanBoneIndex[kLeftEye], re = human.m_HumanBoneIndex[kRightEye];
    const xform& head = global.m_X[h];
    if (le == -1 || re == -1)
        return head.t;
    const SkeletonPose& R = *human.m_SkeletonPose;
    // The eye offsets come from the human's stored pose, so turning the eyes does not shift this
    // point. Offsets (-0.03, 0.1, 0.1) and (0.03, 0.1, 0.1) average to (0, 0.1, 0.1) in head
    // space.
    return head.t + math::QuatRotate(head.q, (R.m_X[le].t + R.m_X[re].t) * 0.5f * head.s);
}

// Turns the pivot so that the look from P along D of frame F meets the target.
void Aim(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, SInt32 k, const float4& P, const float4& F, const float4& D,
         const float4& target, float weight)
{
    const float d = math::Length(target - P);
    const float4 pivot = global.m_X[k].t;
    // c is the point on the look line as far from P as the target is, seen from the pivot. When P
    // is not the pivot, c and e can differ in length, and one turn at full weight may still miss.
    const float4 c = P + math::QuatRotate(F, D * d) - pivot;
    const float4 e = target - pivot;
    const float4 r = math::QuatWeight(ShortestArc(c, e), float1(weight));
    global.m_X[k].q = math::Normalize(math::QuatMul(r, global.m_X[k].q));
    // Only node k is written back; global entries below it stay old until the caller recomputes
    // the chain.
    skeleton::SkeletonPoseComputeLocalQ(skeleton, global, local, k, k);
}

// Cosine of an angle in radians, through the core's turn approximation.
float CosRadians(float radians)
{
    float s, c;
    math::SinCosTurns(radians * math::kInverseTwoPi, s, c);
    return c;
}
} // namespace

// The global pose must be current on entry, since the first stage reads the head from it directly.
// The result is the local pose: global entries are not refreshed after a goal rotation is written.
void FullBodySolve(const Human* human, const HumanPose* pose, SkeletonPose* local, SkeletonPose* global, SkeletonPose* scratch)
{
    const Skeleton& skeleton = *human->m_Skeleton;
    const SInt32* node = human->m_HumanBoneIndex;
    const SInt32 head = node[kHead], spine = node[kSpine], chest = node[kChest], neck = node[kNeck], hips = node[kHips];
    const float4 v(Clamp01(pose->m_LookAtWeight.x), Clamp01(pose->m_LookAtWeight.y), Clamp01(pose->m_LookAtWeight.z),
                   Clamp01(pose->m_LookAtWeight.w));
    float4 T = pose->m_LookAtPosition;

    if (v.x > 0.0f)
    {
        const float4 P = ViewPoint(*human, *global);
        const float4 a = T - P;
        const float4 c = math::QuatRotate(Post(skeleton, *global, head), float4(0, -math::Length(a), 0, 0));
        float4 f = ShortestArc(c, a);
        if (f.w < 0.0f)
            f = -f;
        // f.w is the cosine of half the angle from look to target, and g that of the widest angle
        // allowed. With x = 0.5 the limit is 90 degrees and g is about 0.707, so a target 60
        // degrees off (f.w about 0.866) passes unchanged.
        const float g = CosRadians((1.0f - v.x) * 180.0f * 0.017453292f * 0.5f);
        if (f.w < g)
        {
            // f.w is at least 0 and below g here, so g is not 0. As f.w falls to 0, k rises to 1
            // and f becomes the identity, which leaves T on the current look line.
            const float k = (g - f.w) / g;
            f = float4(f.x * (1.0f - k), f.y * (1.0f - k), f.z * (1.0f - k), g + (1.0f - g) * k);
        }
        T = P + math::QuatRotate(f, c);
    }

    if (v.y > 0.0f)
    {
        // With a chest, the spine takes half the weight and the chest then turns by the full
        // weight toward what is left: y = 0.6 gives 0.3, then 0.6.
        Aim(skeleton, *local, *global, spine, global->m_X[head].t, Post(skeleton, *global, head), kHeadLook, T,
            chest != -1 ? v.y * 0.5f : v.y);
        if (chest != -1)
        {
            // The spine's turn moved the head, and the chest has to be aimed from the head's new
            // place.
            skeleton::SkeletonPoseComputeGlobal(skeleton, *local, *global, head, spine);
            Aim(skeleton, *local, *global, chest, global->m_X[head].t, Post(skeleton, *global, head), kHeadLook, T, v.y);
        }
    }

    if (v.z > 0.0f)
    {
        skeleton::SkeletonPoseComputeGlobal(skeleton, *local, *global, head, spine);
        if (neck != -1)
            Aim(skeleton, *local, *global, neck, ViewPoint(*human, *global), Post(skeleton, *global, head), kHeadLook, T, v.z * 0.5f);
        for (int pass = 0; pass < 3; ++pass)
        {
            // The view point can lie off the pivot and move as the head turns, so each pass
            // measures again. The squared weight offsets the repetition: z = 0.5 gives 0.25 a
            // pass, leaving roughly 0.42 of the error after three.
            Aim(skeleton, *local, *global, head, ViewPoint(*human, *global), Post(skeleton, *global, head), kHeadLook, T, v.z * v.z);
            skeleton::SkeletonPoseComputeGlobal(skeleton, *local, *global, head, head);
        }
    }

    if (v.w > 0.0f)
    {
        for (int eyeBone : {kLeftEye, kRightEye})
        {
            const SInt32 eye = node[eyeBone];
            if (eye == -1)
                continue;
            skeleton::SkeletonPoseComputeGlobal(skeleton, *local, *global, eye, spine);
            Aim(skeleton, *local, *global, eye, global->m_X[eye].t, Post(skeleton, *global, eye), kEyeLook, T, v.w);
        }
    }

    for (int i = 0; i < kLastGoal; ++i)
    {
        const HumanGoal& goal = pose->m_GoalArray[i];
        const SInt32 top = node[s_HumanGoalInfo[i][kGoalTop]], middle = node[s_HumanGoalInfo[i][kGoalMiddle]];
        const SInt32 end = node[s_HumanGoalInfo[i][kGoalEnd]];
        const bool reach = goal.m_WeightT > 0.0f;
        if (reach)
        {
            skeleton::SkeletonPoseComputeGlobal(skeleton, *local, *global, end, hips);
            const float w = Clamp01(goal.m_WeightT);
            // p is a partial target for the length step: at weight 0.5 it lies halfway to the
            // goal. The IK call gets the full goal together with w, so passing p there would
            // weight the reach twice.
            const float4 p = global->m_X[end].t + (goal.m_X.t - global->m_X[end].t) * w;
            const float stretch = (i < kLeftHandGoal ? human->m_LegStretch : human->m_ArmStretch) * w;
            skeleton::Skeleton2BoneAdjustLength(skeleton, top, middle, end, p, float1(stretch), *local, *global);
            skeleton::SkeletonPoseComputeGlobal(skeleton, *local, *global, end, top);
            skeleton::Skeleton2BoneIK(skeleton, top, middle, end, goal.m_X.t, w, *local, *global);
        }
        if (goal.m_HintWeightT > 0.0f)
        {
            // Without a reach the limb's parents may have moved since the
            // global pose was computed, so the chain is brought up from the hips.
            skeleton::SkeletonPoseComputeGlobal(skeleton, *local, *global, end, reach ? top : hips);
            skeleton::Skeleton2BoneAdjustHint(skeleton, top, middle, end, goal.m_HintT, Clamp01(goal.m_HintWeightT), *local, *global,
                                              kHintMinimumRatio);
        }
    }

    // This is a separate loop because bending a limb after its end rotation was set would turn the
    // end away again.
    for (int i = 0; i < kLastGoal; ++i)
    {
        const HumanGoal& goal = pose->m_GoalArray[i];
        if (!(goal.m_WeightR > 0.0f))
            continue;
        const SInt32 n = node[s_HumanGoalInfo[i][kGoalBone]];
        skeleton::SkeletonPoseComputeGlobal(skeleton, *local, *global, node[s_HumanGoalInfo[i][kGoalEnd]], hips);
        const float w = Clamp01(goal.m_WeightR);
        const float4 cur = Post(skeleton, *global, n);
        float4 g = goal.m_X.q;
        if (math::Dot(g, cur) < 0.0f)
            g = -g;
        const float4 q = math::Normalize(cur + (g - cur) * w);
        const float4 postQ = skeleton.m_AxesArray[skeleton.m_Node[n].m_AxesId].m_PostQ;
        const float4 parent = global->m_X[skeleton.m_Node[n].m_ParentId].q;
        // The bone frame is parent * local * postQ, so postQ is taken off on the right and the
        // parent's rotation on the left.
        local->m_X[n].q = math::Normalize(math::QuatMul(math::QuatConj(parent), math::Normalize(math::QuatMul(q, math::QuatConj(postQ)))));
        HumanFixEndDoF(human, local, scratch, s_HumanGoalInfo[i][kGoalMiddle], s_HumanGoalInfo[i][kGoalEnd], kEndDoFThreshold, 1);
    }
}

void ReachGoalRotation(const Human* human, const float4& goalRotation, int goal, SkeletonPose* local, SkeletonPose* global,
                       SkeletonPose* scratch)
{
    const Skeleton& skeleton = *human->m_Skeleton;
    const SInt32 n = human->m_HumanBoneIndex[s_HumanGoalInfo[goal][kGoalBone]];
    const float4 parent = global->m_X[skeleton.m_Node[n].m_ParentId].q;
    // The rotation is applied at full weight. The parent's global entry must be current, and the
    // global pose is not updated afterwards.
    local->m_X[n].q = math::Normalize(math::QuatMul(math::QuatConj(parent), goalRotation));
    HumanFixEndDoF(human, local, scratch, s_HumanGoalInfo[goal][kGoalMiddle], s_HumanGoalInfo[goal][kGoalEnd], kEndDoFThreshold, 1);
}

float4 GetLookAtDeltaQ(const float4& pivot, const float4& position, const float4& rotation, const float4& axis, const float4& target,
                       const float1& weight)
{
    const float d = math::Length(target - position);
    // The rotated axis is subtracted, so the look runs along minus `axis`: (0, 1, 0, 0) here
    // matches kHeadLook in Aim.
    const float4 c = position - math::QuatRotate(rotation, axis * d) - pivot;
    const float4 e = target - pivot;
    return math::QuatWeight(ShortestArc(c, e), weight);
}

float ComputeHierarchicMass(int bone, float masses[kLastBone])
{
    masses[bone] = HumanBoneDefaultMass[bone];
    // Bones numbered above kRightLowerArm end the recursion with just their own mass. Entries
    // outside the starting bone's subtree are not written.
    if (bone <= kRightLowerArm)
        for (SInt32 child : BoneChildren[bone])
            if (child != -1)
                masses[bone] += ComputeHierarchicMass(child, masses);
    return masses[bone];
}

float DeltaPoseQuality(const HumanPose& delta, float tolerance)
{
    float masses[kLastBone];
    ComputeHierarchicMass(kHips, masses);
    float within = 0.0f, total = 0.0f;
    for (int i = 0; i < kLastDoF; ++i)
    {
        // With a tolerance of 0.2, a difference of 0.05 scores 0.75 and one of 0.2 or more scores
        // 0. Finger muscles are not counted.
        const float m = masses[DoF2Bone[i]];
        const float d = std::fabs(delta.m_DoFArray[i]);
        // A tolerance of 0 or less would divide by zero: only exact zeros count then.
        const float a = tolerance > 0.0f ? Clamp01((tolerance - d) / tolerance) : (d == 0.0f ? 1.0f : 0.0f);
        within += a * m;
        total += m;
    }
    return within / total;
}
} // namespace human
} // namespace gaitrix
