/*
 * Turns the sampled curves of a muscle clip into a pose relative to its motion frame, a
 * root-motion step and a target transform. EvaluateClipMusclePrevTime fills the previous
 * transforms in MotionOutput, and EvaluateClipMuscle then reads and rewrites them in place, so the
 * first has to run anew before each call of the second. The motion frame comes from the clip's
 * motion curves or, without those, from the heading of the root. Loop blending, mirroring and the
 * final delta build on that frame, so the numbered steps depend on their order. The constant's
 * deltas and delta pose must be precomputed.
 */
#include "Runtime/gaitrix/animation/MuscleClipEvaluate.h"

#include <algorithm>
#include <cmath>

namespace gaitrix
{
namespace animation
{
using math::float1;
using math::float4;
using math::xform;

namespace
{
const float4 kUnitScale(1, 1, 1, 1);

// A o B with the scale counting: B's translation scaled by A's scale, the
// scales multiplied.
xform MulScaled(const xform& a, const xform& b)
{
    // The scale acts before the rotation, on A's own axes. That order is what lets InverseScaled
    // cancel a transform whose scale differs per axis.
    return xform(a.t + math::QuatRotate(a.q, b.t * a.s), math::Normalize(math::QuatMul(a.q, b.q)), a.s * b.s);
}

// A o B without scale; the result keeps B's scale.
xform MulKeep(const xform& a, const xform& b)
{
    return xform(a.t + math::QuatRotate(a.q, b.t), math::Normalize(math::QuatMul(a.q, b.q)), b.s);
}

// The inverse with its scale: translation rotate(conj(q), -t) / s.
xform InverseScaled(const xform& x)
{
    const float4 conj = math::QuatConj(x.q);
    const float4 inverseScale = math::Reciprocal(x.s);
    // Composed after x by MulScaled, x's scale cancels the reciprocal and the rotated -t cancels
    // t. No component of the scale may be 0 for this to hold.
    return xform(math::QuatRotate(conj, -x.t) * inverseScale, conj, inverseScale);
}

// Translation times n, the rotation's vector part times n.
xform Weighted(const xform& x, float n)
{
    // Used to apply part of a change: at n = 0.5 a translation of 0.2 becomes 0.1. The scale is
    // reset to 1, so a weighted change never rescales through MulScaled.
    return xform(x.t * n, math::QuatWeight(x.q, float1(n)), kUnitScale);
}

xform HeadingOf(const xform& x)
{
    // Just the rotation is reduced; the translation, height included, passes through and is
    // adjusted in a later step.
    return xform(x.t, HeadingRotation(x.q), x.s);
}

// Position of a goal under a root.
float4 GoalPosition(const xform& root, const xform& goal)
{
    return root.t + math::QuatRotate(root.q, root.s * goal.t);
}

float LowerY(float y, const xform& root, const xform& left, const xform& right)
{
    // With y at 0.9 and the feet at 0.05 and 0.1 the result is 0.05. If the root is below both
    // feet, its own height stays.
    return std::min(y, std::min(GoalPosition(root, left).y, GoalPosition(root, right).y));
}

float4 MirrorRotation(const float4& q)
{
    // Reflection across the x = 0 plane: a turn about x is kept, turns about y and z change
    // direction, so 30 degrees about y becomes -30. It goes together with negating t.x.
    return float4(q.x, -q.y, -q.z, q.w);
}

struct ClipTime
{
    float clip;       // seconds
    float normalized; // inside the clip
    // Whole loops as a float, straight from ComputeClipTime; it can be negative.
    float cycle;
};

ClipTime ComputeTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, float normalizedTime)
{
    ClipTime t;
    // The offsets of the constant and the input add up. A negative speed reads the clip reversed,
    // while a speed of 0 counts as forwards.
    t.clip = ComputeClipTime(normalizedTime, constant.m_StartTime, constant.m_StopTime, constant.m_CycleOffset + input.m_CycleOffset,
                             constant.m_LoopTime, input.m_Speed < 0.0f, t.normalized, t.cycle);
    return t;
}
} // namespace

// Samples the clip at the previous time and stores the result as the curves give it: feet relative
// to the root, no blending, no mirror. EvaluateClipMuscle applies those later.
void EvaluateClipMusclePrevTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, MotionOutput& out, ClipMemory& memory)
{
    const float time = ComputeTime(constant, input, input.m_PreviousTime).clip;
    out.m_PrevMotionX = EvaluateMotion(constant, memory, time);
    out.m_PrevRootX = EvaluateRoot(constant, memory, time);
    out.m_PrevLeftFootX = EvaluateGoal(constant, memory, time, 0);
    out.m_PrevRightFootX = EvaluateGoal(constant, memory, time, 1);
}

namespace
{
// Where the clip's target lies: at the target time, or at the stop.
struct ClipTarget
{
    ClipTime time;
    // The root and motion frame at the target time, while `left` and `right` are foot positions
    // already placed under that root.
    xform root, motion;
    float4 left, right;
};

ClipTarget EvaluateClipTarget(const ClipMuscleConstant& constant, const ClipMuscleInput& input, ClipMemory& memory, bool motionCurves,
                              const xform& stop, const xform& stopRoot, const xform& leftFootStop)
{
    ClipTarget target;
    // 1 means that no target was asked for. The stop transforms the caller has already derived
    // then serve, and the clip is not sampled again.
    if (input.m_TargetTime != 1.0f)
    {
        target.time = ComputeTime(constant, input, input.m_TargetTime);
        target.root = EvaluateRoot(constant, memory, target.time.clip);
        target.left = GoalPosition(target.root, EvaluateGoal(constant, memory, target.time.clip, 0));
        target.right = GoalPosition(target.root, EvaluateGoal(constant, memory, target.time.clip, 1));
        // Without motion curves the heading of the root stands in for the motion frame, matching
        // what EvaluateClipMuscle does for its other frames.
        target.motion = motionCurves ? EvaluateMotion(constant, memory, target.time.clip) : HeadingOf(target.root);
    }
    else
    {
        // Normalised time 1 in cycle 0 describes the stop of the clip.
        target.time = ClipTime{constant.m_StopTime, 1.0f, 0.0f};
        target.motion = stop;
        target.root = stopRoot;
        target.left = GoalPosition(stopRoot, leftFootStop);
        target.right = target.left;
    }
    return target;
}

// The root motion of the step: across the loops a looping clip made (the
// start and the stop exchanged when the time ran against the speed), kept to
// the heading and the unblended axes when the clip has no motion curves.
xform ClipMotionDelta(const ClipMuscleConstant& constant, const ClipMuscleInput& input, bool motionCurves, const ClipTime& previousTime,
                      const ClipTime& currentTime, const xform& start, const xform& stop, const xform& previous, const xform& current)
{
    // A clip that doesn't loop and whose time has not moved leaves this as constructed.
    xform delta;
    if (constant.m_LoopTime)
    {
        // Going from 2.9 to 3.1 the cycles are 2 and 3, so n is 1 and the delta has to span one
        // wrap from stop to start.
        const float n = currentTime.cycle - previousTime.cycle;
        const bool exchange = (n < 0.0f) != (input.m_Speed < 0.0f);
        // Capped before the conversion, because turning a float beyond the range of int into an
        // int is undefined.
        const int loops = int(std::fmin(std::fabs(n), 1000000.0f));
        delta = exchange ? GetDeltaX(current, previous, stop, start, loops) : GetDeltaX(current, previous, start, stop, loops);
    }
    else if (input.m_PreviousTime != input.m_Time)
        delta = MotionMulInv(previous, current);
    if (!motionCurves)
    {
        // In tangent form the rotation splits by axis; clearing x and z leaves the turn about the
        // vertical.
        float4 g = math::QuatToTangent(delta.q);
        g.x = 0.0f;
        g.z = 0.0f;
        // Motion on an axis with its blend flag set is not passed on as root motion. The same
        // holds for the horizontal axes and the orientation below.
        if (constant.m_LoopBlendPositionY)
            delta.t.y = 0.0f;
        if (constant.m_LoopBlendPositionXZ)
        {
            delta.t.x = 0.0f;
            delta.t.z = 0.0f;
        }
        if (constant.m_LoopBlendOrientation)
            g = float4(0, 0, 0, 0);
        delta.q = math::TangentToQuat(g);
    }
    return delta;
}
} // namespace

// `values` must be the clip's curves at the current time, because the pose read from them is
// combined with motion curves sampled here for that time. `out` must hold fresh results of
// EvaluateClipMusclePrevTime.
void EvaluateClipMuscle(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const float* values, MotionOutput& out,
                        human::HumanPose& pose, ClipMemory& memory)
{
    // 1. Times.
    const ClipTime previousTime = ComputeTime(constant, input, input.m_PreviousTime);
    const ClipTime currentTime = ComputeTime(constant, input, input.m_Time);
    // Exclusive or: a mirrored input on a mirrored constant plays unmirrored.
    const bool mirror = input.m_Mirror != constant.m_Mirror;
    const bool motionCurves = HasMotionCurves(constant);

    // 2. The pose as the curves store it.
    GetHumanPose(constant, values, pose);
    // Kept as a copy, since step 11 overwrites the pose's root while the earlier steps still need
    // the stored one.
    const xform root = pose.m_RootX;

    // 3. The root at the stop, derived from the start and the delta pose.
    const xform stopRoot = MulScaled(constant.m_StartX, InverseScaled(constant.m_DeltaPose.m_RootX));
    // The delta leads from stop to start, so start o inverse(delta) is the stop. This saves
    // evaluating the clip at its stop time.
    const xform leftFootStop = MulScaled(constant.m_LeftFootStartX, InverseScaled(constant.m_DeltaPose.m_GoalArray[0].m_X));
    const xform rightFootStop = MulScaled(constant.m_RightFootStartX, InverseScaled(constant.m_DeltaPose.m_GoalArray[1].m_X));

    // 4. The motion frame.
    xform start, stop, previous, current;
    if (motionCurves)
    {
        // Authored motion: start and stop come from the precomputed deltas, and just the current
        // time is sampled.
        start = GetMotionStartX(constant);
        stop = GetMotionStopX(constant);
        previous = out.m_PrevMotionX;
        current = EvaluateMotion(constant, memory, currentTime.clip);
    }
    else
    {
        // Derived motion: all four frames are built from the root in the same way, so differences
        // between them contain no tilt.
        start = HeadingOf(constant.m_StartX);
        stop = HeadingOf(stopRoot);
        previous = HeadingOf(out.m_PrevRootX);
        current = HeadingOf(root);
    }

    // 5. The target.
    ClipTarget target = EvaluateClipTarget(constant, input, memory, motionCurves, stop, stopRoot, leftFootStop);
    const ClipTime& targetTime = target.time;
    const xform& targetRoot = target.root;
    // A reference on purpose: steps 7, 8 and 10 change the target's motion through it, while the
    // root and feet stay as evaluated.
    xform& targetMotion = target.motion;
    const float4& targetLeft = target.left;
    const float4& targetRight = target.right;

    // 6. The target goal, the other side's under mirror.
    const SInt32 targetIndex = input.m_TargetIndex > 5 ? 0 : input.m_TargetIndex;
    int goal = -1;
    xform targetGoal;
    if (targetIndex >= 2)
    {
        goal = targetIndex - 2;
        // Flipping the lowest bit swaps sides within a pair, 0 with 1 and 2 with 3. Asked for the
        // left foot, the code samples goal 1, which step 15 reflects onto the left.
        if (mirror)
            goal ^= 1;
        targetGoal = EvaluateGoal(constant, memory, targetTime.clip, goal);
    }

    if (!motionCurves)
    {
        // 7. Height from the lower foot.
        if (constant.m_HeightFromFeet)
        {
            // The frame's height follows the lower foot when that is below the root. This comes
            // before the offsets, which work on the adjusted heights.
            start.t.y = LowerY(start.t.y, constant.m_StartX, constant.m_LeftFootStartX, constant.m_RightFootStartX);
            stop.t.y = LowerY(stop.t.y, stopRoot, leftFootStop, rightFootStop);
            previous.t.y = LowerY(previous.t.y, out.m_PrevRootX, out.m_PrevLeftFootX, out.m_PrevRightFootX);
            current.t.y = LowerY(current.t.y, root, pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
            targetMotion.t.y = std::min(targetMotion.t.y, std::max(targetLeft.y, targetRight.y));
        }
        // 8. Offsets and freezes.
        xform* const others[4] = {&stop, &previous, &current, &targetMotion};
        ApplyMotionFrameOffsets(constant, start, others, 4);
        out.m_PivotXZWeight = constant.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
    }

    // 9. Relative to the motion frame of their own time.
    xform currentRoot = MotionMulInv(current, root);
    // The previous root is taken against the previous frame, not the current one, so travel
    // between the two times does not show up in it.
    xform previousRoot = MotionMulInv(previous, out.m_PrevRootX);
    xform targetRootRelative = MotionMulInv(targetMotion, targetRoot);

    // 10. Loop blending.
    if (constant.m_LoopTime && constant.m_LoopBlend)
    {
        // The delta is added in proportion to the place in the clip. With a muscle going from 0.2
        // to 0.5 the delta is -0.3: halfway it adds -0.15, and at the end 0.5 - 0.3 = 0.2 meets
        // the start again.
        human::HumanPose weighted;
        human::HumanPoseWeight(weighted, constant.m_DeltaPose, currentTime.normalized);
        human::HumanPoseAdd(pose, pose, weighted);
        // The same idea for the root, measured inside the motion frames: the change from the
        // stop's relative root to the start's. Travel of the frame itself is left out, so blending
        // does not cancel the root motion.
        const xform rootChange = MotionMulInv(MotionMulInv(stop, stopRoot), MotionMulInv(start, constant.m_StartX));
        currentRoot = MulKeep(currentRoot, Weighted(rootChange, currentTime.normalized));
        previousRoot = MulKeep(previousRoot, Weighted(rootChange, previousTime.normalized));
        targetRootRelative = MulKeep(targetRootRelative, Weighted(rootChange, previousTime.normalized));
        // The previous feet use the previous time's weight, so they match the pose that was
        // blended at that time.
        out.m_PrevLeftFootX = MulScaled(out.m_PrevLeftFootX, Weighted(constant.m_DeltaPose.m_GoalArray[0].m_X, previousTime.normalized));
        out.m_PrevRightFootX = MulScaled(out.m_PrevRightFootX, Weighted(constant.m_DeltaPose.m_GoalArray[1].m_X, previousTime.normalized));
        if (goal >= 0)
            targetGoal = MulScaled(targetGoal, Weighted(constant.m_DeltaPose.m_GoalArray[goal].m_X, targetTime.normalized));
        // A target some loops ahead lies that many start-to-stop motions further on: cycle 3
        // against a current cycle of 1 adds 2. The count is capped before it becomes an int.
        const float cycles = targetTime.cycle - currentTime.cycle;
        if (cycles >= 1.0f)
            targetMotion = MulScaled(targetMotion, MotionCycles(start, stop, int(std::fmin(cycles, 1000000.0f))));
    }

    // 11. The pose's root and goals in the motion frame.
    pose.m_RootX = xform(currentRoot.t, currentRoot.q, kUnitScale);
    // The goals were relative to the stored root; composed with the blended root they become
    // relative to the motion frame. Each goal keeps its own scale.
    for (human::HumanGoal& g : pose.m_GoalArray)
        g.m_X = MulKeep(currentRoot, g.m_X);

    // 12. The previous feet in the previous motion frame.
    out.m_PrevLeftFootX = MulKeep(previousRoot, out.m_PrevLeftFootX);
    // Uses the previous root after loop blending, so step 10 has to come first.
    out.m_PrevRightFootX = MulKeep(previousRoot, out.m_PrevRightFootX);

    // 13. The root-motion delta.
    xform delta = ClipMotionDelta(constant, input, motionCurves, previousTime, currentTime, start, stop, previous, current);

    // 14. The target's base.
    xform targetBase = MotionMulInv(current, targetMotion);

    // 15. Mirror.
    if (mirror)
    {
        human::HumanPoseMirror(pose, pose);
        // (0, 1, 0, 0) is a half turn about y, applied on the foot's own side after the
        // reflection.
        auto mirrorFoot = [](const xform& x) {
            return xform(float4(-x.t.x, x.t.y, x.t.z, x.t.w), math::Normalize(math::QuatMul(MirrorRotation(x.q), float4(0, 1, 0, 0))), x.s);
        };
        // Mirroring also swaps the sides, so the left foot is saved before its slot is
        // overwritten.
        const xform left = out.m_PrevLeftFootX;
        out.m_PrevLeftFootX = mirrorFoot(out.m_PrevRightFootX);
        out.m_PrevRightFootX = mirrorFoot(left);
        // These transforms belong to no side, so the plain reflection is enough for them.
        for (xform* x : {&targetBase, &targetRootRelative, &delta})
        {
            x->t.x = -x->t.x;
            x->q = MirrorRotation(x->q);
        }
        if (goal >= 0)
        {
            // Feet, targets 2 and 3, take the half turn about y as mirrorFoot does; hands, 4 and
            // 5, take it about z.
            const float4 h = targetIndex <= 3 ? float4(0, 1, 0, 0) : float4(0, 0, 1, 0);
            targetGoal.t.x = -targetGoal.t.x;
            targetGoal.q = math::Normalize(math::QuatMul(MirrorRotation(targetGoal.q), h));
        }
    }

    // 16. The target output.
    if (targetIndex <= 0)
        out.m_TargetX = targetBase;
    else if (targetIndex == 1)
        out.m_TargetX = MulKeep(targetBase, targetRootRelative);
    else
        out.m_TargetX = MulKeep(MulKeep(targetBase, targetRootRelative), targetGoal);

    // 17 and 18. The motion transform and the step's velocities.
    out.m_MotionX = current;
    // The normalised step becomes seconds of playback: from 0.5 to 0.75 in a 2 second clip at
    // speed 2 is 0.25 x 2 / 2 = 0.25. A speed of 0 gives 0 instead of a division by zero.
    out.m_DeltaTime = input.m_Speed != 0.0f
                          ? (input.m_Time - input.m_PreviousTime) * (constant.m_StopTime - constant.m_StartTime) / std::fabs(input.m_Speed)
                          : 0.0f;
    // Comes last: the delta is already mirrored and m_DeltaTime belongs to this step.
    MotionOutputSetDeltaTransform(&out, delta);
}
} // namespace animation
} // namespace gaitrix
