/*
 * Converts between human poses and skeleton poses through passes that change the caller's poses in
 * place. RetargetTo builds local rotations from muscles, measures the result's mass centre and
 * orientation, and expresses the hips relative to that body frame, which becomes node 0.
 * RetargetFrom goes the other way: it reduces limbs to what muscles hold, realigns them with the
 * source, shifts leftovers to the bone above, then derives root and goals. Its passes share the
 * global and local poses, so their order matters: each uses ancestor rotations that earlier steps
 * left current.
 */
#include "Runtime/gaitrix/human/HumanRetarget.h"

#include <cmath>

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
const float kRadiansToDegrees = 57.29578f;

// The tangents of a type-1 split of a rotation in the axes frame: twist, y, z.
struct Split
{
    float twist, y, z;
};
// Inverse of Recombine. For quotients (1, 1, 0), d is 2 and the split is (1, 0.5, 0.5); Recombine
// gives back y = 0.5 + 1 * 0.5 = 1 and z = 0.5 - 1 * 0.5 = 0.
Split SplitType1(const float4& r)
{
    const float w = r.w == 0.0f ? 1e-6f : r.w;
    const float hx = r.x / w, hy = r.y / w, hz = r.z / w;
    const float d = hx * hx + 1.0f;
    return Split{hx, (hy - hz * hx) / d, (hy * hx + hz) / d};
}
// Unsigned full angle from a half-angle tangent, 0 to 180: a tangent of 1 gives 90.
float Degrees(float tangent)
{
    return std::fabs(2.0f * std::atan(tangent)) * kRadiansToDegrees;
}
float4 Recombine(float a, float b, float c)
{
    return math::Normalize(float4(a, b + a * c, c - a * b, 1.0f));
}

// The node must have axes: an m_AxesId of -1 would index before the array.
const math::Axes& NodeAxes(const Skeleton& skeleton, SInt32 node)
{
    return skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId];
}

// The scratch pose holds a..b relative to a's parent.
void ChainFromParent(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& scratch, SInt32 a, SInt32 b)
{
    // With the parent at identity, a's rotation in scratch equals its local one. KeepEnd and
    // TurnUpper depend on this entry staying identity, so ChainFromParent must run before them.
    // Node a needs a parent.
    scratch.m_X[skeleton.m_Node[a].m_ParentId].q = math::QuatIdentity();
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, local, scratch, b, a);
}

// b keeps its rotation relative to a's parent after a changed.
void KeepEnd(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& scratch, SInt32 a, SInt32 b, const float4& gB)
{
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, local, scratch, b, a);
    scratch.m_X[b].q = gB;
    // Only b's local rotation is rewritten. Scratch is left current from a to b, which lets the
    // next iteration recompute b alone.
    skeleton::SkeletonPoseComputeLocalQ(skeleton, scratch, local, b, b);
}

// a takes up the difference between b's kept and current rotation, keeping its bone direction.
void TurnUpper(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& scratch, SInt32 a, SInt32 b, const float4& qA0,
               const float4& gB)
{
    // The turn that carries b's current rotation to the kept one, in the frame of a's parent; that
    // is also the frame of a's local rotation, so it can be applied from the left.
    const float4 d = math::QuatMul(gB, math::QuatConj(scratch.m_X[b].q));
    local.m_X[a].q = math::Normalize(math::QuatMul(d, local.m_X[a].q));
    // Swings a's bone back to its direction in qA0, so that in effect only the turn about the bone
    // itself remains of d. KeepEnd then hands b whatever a could not take.
    skeleton::SkeletonAlign(skeleton, qA0, local.m_X[a].q, a);
    KeepEnd(skeleton, local, scratch, a, b, gB);
}

} // namespace

float4 ShortestArc(const float4& u, const float4& v)
{
    const float4 c = math::Cross(u, v);
    // Adding the product of the lengths to the dot product halves the angle, so neither input need
    // be unit length. For (1, 0, 0) and (0, 1, 0) this is (0, 0, 1, 1) normalised, a quarter turn
    // about z.
    return math::Normalize(float4(c.x, c.y, c.z, math::Dot(u, v) + std::sqrt(math::Dot(u, u) * math::Dot(v, v))));
}

void RetargetTo(const Human* human, const HumanPose* source, const HumanPose* overridePose, const xform& x, HumanPose* output,
                SkeletonPose* local, SkeletonPose* global)
{
    const Skeleton& skeleton = *human->m_Skeleton;
    output->m_RootX = source->m_RootX;
    for (int g = 0; g < kLastGoal; ++g)
        output->m_GoalArray[g].m_X = source->m_GoalArray[g].m_X;
    for (int i = 0; i < kLastDoF; ++i)
        output->m_DoFArray[i] = source->m_DoFArray[i];
    hand::HandPoseCopy(source->m_LeftHandPose, output->m_LeftHandPose);
    hand::HandPoseCopy(source->m_RightHandPose, output->m_RightHandPose);

    // Human poses store positions divided by m_Scale, so the size is restored before x places the
    // body.
    output->m_RootX.t = output->m_RootX.t * human->m_Scale;
    output->m_RootX = math::XformMul(x, output->m_RootX);

    // An override supplies goals here and muscles further down; the root and the hips placement
    // still come from the source.
    const HumanPose* goals = overridePose != nullptr ? overridePose : source;
    for (int g = 0; g < kLastGoal; ++g)
    {
        xform goal = goals->m_GoalArray[g].m_X;
        goal.t = goal.t * human->m_Scale;
        goal = math::XformMul(x, goal);
        if (g == kLeftFootGoal || g == kRightFootGoal)
        {
            const float L = NodeAxes(skeleton, human->m_HumanBoneIndex[g == kLeftFootGoal ? kLeftFoot : kRightFoot]).m_Length;
            // Foot goals lie one foot length along the goal's x axis from the foot node, as
            // RetargetFrom writes them. This steps back to the node itself.
            goal.t = goal.t + math::QuatRotate(goal.q, goal.s * float4(-L, 0, 0, 0));
        }
        output->m_GoalArray[g].m_X = goal;
    }

    // Starting from the human's stored pose gives nodes that the muscles do not drive a defined
    // transform. Muscles of missing bones must be folded in before the conversion reads them.
    skeleton::SkeletonPoseCopy(*human->m_SkeletonPose, *local);
    HumanPoseAdjustForMissingBones(human, *output);
    Human2SkeletonPose(human, *output, *local);
    skeleton::SkeletonPoseComputeGlobal(skeleton, *local, *global);

    const float4 c = HumanComputeMassCenter(human, global);
    const float4 o = HumanComputeOrientation(human, global);
    const SInt32 h = human->m_HumanBoneIndex[kHips];
    const float4 oc = math::QuatConj(o);
    // The hips are re-expressed relative to the mass centre and body orientation. Once node 0
    // holds the root, the body's centre, not its hips, sits at the root position.
    local->m_X[h].t = math::QuatRotate(oc, global->m_X[h].t - c);
    local->m_X[h].q = math::Normalize(math::QuatMul(oc, global->m_X[h].q));
    local->m_X[h].s = global->m_X[h].s;

    // Runs after the hips are placed, so their offset still belongs to the source's muscles. The
    // newly copied muscles have not been adjusted for missing bones, hence the second call.
    if (overridePose != nullptr)
    {
        for (int i = 0; i < kLastDoF; ++i)
            output->m_DoFArray[i] = overridePose->m_DoFArray[i];
        hand::HandPoseCopy(overridePose->m_LeftHandPose, output->m_LeftHandPose);
        hand::HandPoseCopy(overridePose->m_RightHandPose, output->m_RightHandPose);
        HumanPoseAdjustForMissingBones(human, *output);
        Human2SkeletonPose(human, *output, *local);
    }
    local->m_X[0] = output->m_RootX;
}

// Factor 1 leaves A's twist alone, 0 removes it and 0.5 halves it. B's local rotation absorbs what
// A loses, so nodes below B do not turn.
void HumanFixTwist(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int boneA, int boneB, const float1& factor)
{
    const Skeleton& skeleton = *human->m_Skeleton;
    const SInt32 a = human->m_HumanBoneIndex[boneA], b = human->m_HumanBoneIndex[boneB];
    ChainFromParent(skeleton, *local, *scratch, a, b);
    const float4 q0 = local->m_X[a].q;
    const float4 gB = scratch->m_X[b].q;
    float4 dof = skeleton::SkeletonGetDoF(skeleton, *local, a);
    dof.x *= factor.value();
    skeleton::SkeletonSetDoF(skeleton, *local, dof, a);
    // Holds A's bone direction at that of q0 in case rewriting the muscle values moved it.
    skeleton::SkeletonAlign(skeleton, q0, local->m_X[a].q, a);
    KeepEnd(skeleton, *local, *scratch, a, b, gB);
}

// Lower bones go before upper ones. The twist an upper arm sheds lands in the lower arm after that
// bone was scaled; in the opposite order it would be scaled again by the forearm factor and partly
// passed on to the hand.
void TwistSolve(const Human* human, SkeletonPose* local, SkeletonPose* scratch)
{
    const float1 foreArm(human->m_ForeArmTwist), arm(human->m_ArmTwist), leg(human->m_LegTwist), upperLeg(human->m_UpperLegTwist);
    HumanFixTwist(human, local, scratch, kLeftLowerArm, kLeftHand, foreArm);
    HumanFixTwist(human, local, scratch, kLeftUpperArm, kLeftLowerArm, arm);
    HumanFixTwist(human, local, scratch, kRightLowerArm, kRightHand, foreArm);
    HumanFixTwist(human, local, scratch, kRightUpperArm, kRightLowerArm, arm);
    HumanFixTwist(human, local, scratch, kLeftLowerLeg, kLeftFoot, leg);
    HumanFixTwist(human, local, scratch, kLeftUpperLeg, kLeftLowerLeg, upperLeg);
    HumanFixTwist(human, local, scratch, kRightLowerLeg, kRightFoot, leg);
    HumanFixTwist(human, local, scratch, kRightUpperLeg, kRightLowerLeg, upperLeg);
}

// Each pass clears B's y part, turns A to make up for it and restores B's orientation. Because A
// may only turn about its own bone, some y can return to B, so the step is repeated, at most
// `iterations` times.
void HumanFixMidDoF(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int boneA, int boneB, float threshold, int iterations)
{
    const Skeleton& skeleton = *human->m_Skeleton;
    const SInt32 a = human->m_HumanBoneIndex[boneA], b = human->m_HumanBoneIndex[boneB];
    const math::Axes& axes = NodeAxes(skeleton, b);
    ChainFromParent(skeleton, *local, *scratch, a, b);
    const float4 qA0 = local->m_X[a].q;
    const float4 gB = scratch->m_X[b].q;
    // Larger than any value Degrees returns, so the first pass never counts as growth.
    float previous = 360.0f;
    for (int i = 0; i < iterations; ++i)
    {
        const Split split = SplitType1(math::ToAxes(axes, local->m_X[b].q));
        const float angle = Degrees(split.y);
        // Growth ends the loop only near the goal. With a threshold of 0.1, going from 0.8 to 0.9
        // degrees stops, while going from 5 to 6 continues.
        if (threshold > angle || (angle < 10.0f * threshold && previous < angle))
            break;
        local->m_X[b].q = math::FromAxes(axes, Recombine(split.twist, 0.0f, split.z));
        skeleton::SkeletonPoseComputeGlobalQ(skeleton, *local, *scratch, b, b);
        TurnUpper(skeleton, *local, *scratch, a, b, qA0, gB);
        previous = angle;
    }
}

// Same scheme as HumanFixMidDoF, but for B's twist, and the first pass restarts from the zero
// muscle pose. A's new twist therefore follows from B's kept orientation and A's bone direction,
// not from the twist A had before.
void HumanFixEndDoF(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int boneA, int boneB, float threshold, int iterations)
{
    const Skeleton& skeleton = *human->m_Skeleton;
    const SInt32 a = human->m_HumanBoneIndex[boneA], b = human->m_HumanBoneIndex[boneB];
    const math::Axes& axesA = NodeAxes(skeleton, a);
    const math::Axes& axesB = NodeAxes(skeleton, b);
    ChainFromParent(skeleton, *local, *scratch, a, b);
    const float4 qA0 = local->m_X[a].q;
    const float4 gB = scratch->m_X[b].q;
    const float4 zeroA = math::FromAxes(axesA, math::QuatIdentity());
    const float4 zeroB = math::FromAxes(axesB, math::QuatIdentity());
    float previous = 360.0f;
    for (int i = 0; i < iterations; ++i)
    {
        const Split split = SplitType1(math::ToAxes(axesB, local->m_X[b].q));
        const float angle = Degrees(split.twist);
        // Growth is tested from the third pass on, because the first one replaces both rotations
        // instead of refining them. If the twist is already below the threshold on entry, nothing
        // is changed.
        if (angle < threshold || (i >= 2 && angle > previous))
            break;
        if (i == 0)
        {
            local->m_X[a].q = zeroA;
            local->m_X[b].q = zeroB;
            // Both bones changed, so the chain is rebuilt from A; later passes change only B
            // before this point.
            skeleton::SkeletonPoseComputeGlobalQ(skeleton, *local, *scratch, b, a);
        }
        else
        {
            local->m_X[b].q = math::FromAxes(axesB, Recombine(0.0f, split.y, split.z));
            skeleton::SkeletonPoseComputeGlobalQ(skeleton, *local, *scratch, b, b);
        }
        TurnUpper(skeleton, *local, *scratch, a, b, qA0, gB);
        previous = angle;
    }
}

// Passes one bone through its muscles and back, which drops what they cannot express, then swings
// it to the reference's bone direction. `top` must be mapped and be the bone or an ancestor, and
// the global rotation of its parent must be current. An unmapped bone is skipped.
void HumanAlignSkeletonPose(const Human* human, const SkeletonPose* reference, HumanPose* pose, SkeletonPose* global, SkeletonPose* local,
                            int bone, int top)
{
    const Skeleton& skeleton = *human->m_Skeleton;
    const SInt32 n = human->m_HumanBoneIndex[bone];
    if (n == -1)
        return;
    Skeleton2HumanPose(human, *local, *pose, bone);
    Human2SkeletonPose(human, *pose, *local, bone);
    const SInt32 stop = human->m_HumanBoneIndex[top];
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, *local, *global, n, stop);
    skeleton::SkeletonAlign(skeleton, *reference, *global, n);
    skeleton::SkeletonPoseComputeLocalQ(skeleton, *global, *local, n, stop);
}

// Turns the whole limb rigidly at its upper bone until the end lies in the direction of the
// reference end. The distance to it is not corrected.
void Human2LimbAlign(const Human* human, const SkeletonPose* reference, SkeletonPose* global, SkeletonPose* local, int end, int upper)
{
    const Skeleton& skeleton = *human->m_Skeleton;
    const SInt32 a = human->m_HumanBoneIndex[upper], d = human->m_HumanBoneIndex[end];
    const float4 at = global->m_X[a].t;
    // Both directions start at the current upper position, so the limb aims at the reference point
    // even if its own root has shifted.
    const float4 arc = ShortestArc(global->m_X[d].t - at, reference->m_X[d].t - at);
    global->m_X[a].q = math::Normalize(math::QuatMul(arc, global->m_X[a].q));
    skeleton::SkeletonPoseComputeLocal(skeleton, *global, *local, a, a);
    // The turn moved everything below the upper bone; HumanFixEndPointsSkeletonPose reads these
    // refreshed parent rotations.
    skeleton::SkeletonPoseComputeGlobal(skeleton, *local, *global, d, a);
}

void HumanFixEndPointsSkeletonPose(const Human* human, const SkeletonPose* reference, const HumanPose*, SkeletonPose* global,
                                   SkeletonPose* local, const SkeletonPose*, int bone)
{
    const SInt32 n = human->m_HumanBoneIndex[bone];
    // Takes the orientation only; the position stays where the limb pass put it.
    global->m_X[n].q = reference->m_X[n].q;
    skeleton::SkeletonPoseComputeLocalQ(*human->m_Skeleton, *global, *local, n, n);
}

void RetargetFrom(const Human* human, const SkeletonPose* source, HumanPose* output, SkeletonPose* sourceGlobal, SkeletonPose* global,
                  SkeletonPose* local, SkeletonPose* scratch, int)
{
    const Skeleton& skeleton = *human->m_Skeleton;
    const SkeletonPose& R = *human->m_SkeletonPose;
    const SInt32* node = human->m_HumanBoneIndex;

    skeleton::SkeletonPoseComputeGlobal(skeleton, *source, *sourceGlobal);
    skeleton::SkeletonPoseCopy(*sourceGlobal, *global);
    skeleton::SkeletonPoseCopy(*source, *local);
    // Nodes without axes cannot carry muscles, so they return to their stored local rotation,
    // while nodes with axes keep the source's global one. Recomputing local rotations afterwards
    // moves the difference into the nodes with axes below them. Each parent must precede its
    // children, since its new rotation is read here.
    for (UInt32 i = 1; i < skeleton.m_Count; ++i)
    {
        const skeleton::Node& n = skeleton.m_Node[i];
        if (n.m_AxesId != -1)
            continue;
        const float4 parent = n.m_ParentId != -1 ? global->m_X[n.m_ParentId].q : math::QuatIdentity();
        global->m_X[i].q = math::Normalize(math::QuatMul(parent, R.m_X[i].q));
    }
    skeleton::SkeletonPoseComputeLocalQ(skeleton, *global, *local);

    const bool leftShoulder = node[kLeftShoulder] != -1, rightShoulder = node[kRightShoulder] != -1;
    if (leftShoulder)
        HumanAlignSkeletonPose(human, sourceGlobal, output, global, local, kLeftShoulder, kLeftShoulder);
    if (rightShoulder)
        HumanAlignSkeletonPose(human, sourceGlobal, output, global, local, kRightShoulder, kRightShoulder);
    // An unmapped shoulder has index -1 and cannot be the start of the chain, so the upper arm
    // starts it instead.
    HumanAlignSkeletonPose(human, sourceGlobal, output, global, local, kLeftUpperArm, leftShoulder ? kLeftShoulder : kLeftUpperArm);
    HumanAlignSkeletonPose(human, sourceGlobal, output, global, local, kRightUpperArm, rightShoulder ? kRightShoulder : kRightUpperArm);
    HumanAlignSkeletonPose(human, sourceGlobal, output, global, local, kLeftUpperLeg, kLeftUpperLeg);
    HumanAlignSkeletonPose(human, sourceGlobal, output, global, local, kRightUpperLeg, kRightUpperLeg);
    HumanAlignSkeletonPose(human, sourceGlobal, output, global, local, kLeftLowerArm, kLeftUpperArm);
    HumanAlignSkeletonPose(human, sourceGlobal, output, global, local, kRightLowerArm, kRightUpperArm);
    HumanAlignSkeletonPose(human, sourceGlobal, output, global, local, kLeftLowerLeg, kLeftUpperLeg);
    HumanAlignSkeletonPose(human, sourceGlobal, output, global, local, kRightLowerLeg, kRightUpperLeg);

    // Clears the y part of elbows and knees before the full conversion to muscles below, with a
    // threshold of 0.1 degrees and at most ten passes.
    HumanFixMidDoF(human, local, scratch, kLeftUpperArm, kLeftLowerArm, 0.1f, 10);
    HumanFixMidDoF(human, local, scratch, kRightUpperArm, kRightLowerArm, 0.1f, 10);
    HumanFixMidDoF(human, local, scratch, kLeftUpperLeg, kLeftLowerLeg, 0.1f, 10);
    HumanFixMidDoF(human, local, scratch, kRightUpperLeg, kRightLowerLeg, 0.1f, 10);

    Skeleton2HumanPose(human, *local, *output);
    // The muscle round trip can shift limb ends, so the full global pose is rebuilt before the
    // limbs are aimed at the source again.
    Human2SkeletonPose(human, *output, *local);
    skeleton::SkeletonPoseComputeGlobal(skeleton, *local, *global);

    Human2LimbAlign(human, sourceGlobal, global, local, kLeftFoot, kLeftUpperLeg);
    Human2LimbAlign(human, sourceGlobal, global, local, kRightFoot, kRightUpperLeg);
    Human2LimbAlign(human, sourceGlobal, global, local, kLeftHand, kLeftUpperArm);
    Human2LimbAlign(human, sourceGlobal, global, local, kRightHand, kRightUpperArm);
    // Must follow the limb alignment, which turns the parents of hands and feet.
    for (int bone : {kLeftHand, kRightHand, kLeftFoot, kRightFoot, kHead})
        HumanFixEndPointsSkeletonPose(human, sourceGlobal, output, global, local, nullptr, bone);

    HumanFixEndDoF(human, local, scratch, kLeftLowerArm, kLeftHand, 0.1f, 5);
    HumanFixEndDoF(human, local, scratch, kRightLowerArm, kRightHand, 0.1f, 5);
    HumanFixEndDoF(human, local, scratch, kLeftLowerLeg, kLeftFoot, 0.1f, 5);
    HumanFixEndDoF(human, local, scratch, kRightLowerLeg, kRightFoot, 0.1f, 5);

    Skeleton2HumanPose(human, *local, *output);

    // Rebuilds the body from the final muscles on the stored pose, as RetargetTo does, so the mass
    // centre and orientation are measured on the body those muscles produce.
    skeleton::SkeletonPoseCopy(R, *local);
    Human2SkeletonPose(human, *output, *local);
    skeleton::SkeletonPoseComputeGlobal(skeleton, *local, *global);
    const float4 c = HumanComputeMassCenter(human, global);
    const float4 o = HumanComputeOrientation(human, global);

    const xform& hips = global->m_X[node[kHips]];
    const float4 hc = math::QuatConj(hips.q);
    // The body frame is taken relative to the rebuilt hips and reattached to the source hips. With
    // unit scales, a centre 0.1 along the rebuilt hips' y axis ends up 0.1 along the source hips'
    // y axis.
    float4 t = math::QuatRotate(hc, c - hips.t) / hips.s;
    float4 q = math::Normalize(math::QuatMul(hc, o));
    const xform& sourceHips = sourceGlobal->m_X[node[kHips]];
    t = sourceHips.t + math::QuatRotate(sourceHips.q, sourceHips.s * t);
    q = math::Normalize(math::QuatMul(sourceHips.q, q));
    output->m_RootX = xform(t, q, float4(1, 1, 1, 1));

    const float4 rootConj = math::QuatConj(q);
    // Goals are read from the source pose, not the rebuilt one, so they keep the true hand and
    // foot positions that muscles may miss. They are stored relative to the root and divided by
    // m_Scale.
    for (int g = 0; g < kLastGoal; ++g)
    {
        const SInt32 n = node[s_HumanGoalInfo[g][kGoalBone]];
        const math::Axes& axes = NodeAxes(skeleton, n);
        float4 gt = sourceGlobal->m_X[n].t;
        const float4 gq = math::Normalize(math::QuatMul(sourceGlobal->m_X[n].q, axes.m_PostQ));
        if (g == kLeftFootGoal || g == kRightFootGoal)
            gt = gt + math::QuatRotate(gq, float4(axes.m_Length, 0, 0, 0));
        xform& goal = output->m_GoalArray[g].m_X;
        goal.q = math::Normalize(math::QuatMul(rootConj, gq));
        goal.t = math::QuatRotate(rootConj, gt - t) * (1.0f / human->m_Scale);
        goal.s = float4(1, 1, 1, 1);
    }
    // Stored independent of body size: a height of 1.8 with an m_Scale of 1.2 becomes 1.5, and
    // RetargetTo multiplies it back. The goals above used the unscaled t.
    output->m_RootX.t = output->m_RootX.t * (1.0f / human->m_Scale);
}
} // namespace human
} // namespace gaitrix
