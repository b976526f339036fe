// Analytic limb IK on skeleton chains and the alignment of a bone's
// direction. The solvers read the global pose of the chain they are given
// (the caller computes it first) and write local rotations; none recomputes
// the global pose after its last local change, so the caller recomputes what
// it needs next. A rotation whose axis is undefined (parallel or opposite
// directions, a zero-length bone, a goal on the top node) is skipped, and a
// goal or hint that is not finite changes nothing, so no pose receives a NaN.
#pragma once

#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace gaitrix
{
namespace skeleton
{
// Turns `rotation` by the shortest rotation that gives the node's bone axis
// (its axes' post-rotation's X) the direction it has under `reference`.
// Nothing for a node without axes.
void SkeletonAlign(const Skeleton& skeleton, const math::float4& reference, math::float4& rotation, SInt32 index);
// The same for the node's rotation in `pose`, against `referencePose`.
void SkeletonAlign(const Skeleton& skeleton, const SkeletonPose& referencePose, SkeletonPose& pose, SInt32 index);

// Stretches the limb when the goal lies beyond (1 - threshold) of its length:
// the middle and end local translations are scaled by up to 1 + threshold,
// reached at (1 + threshold) of the length.
void Skeleton2BoneAdjustLength(const Skeleton& skeleton, SInt32 top, SInt32 middle, SInt32 end, const math::float4& goal,
                               const math::float1& threshold, SkeletonPose& local, const SkeletonPose& global);
// The middle joint bends by the law of cosines, then the top swings the end
// onto the goal; the middle follows the solution with the weight, the top
// with 1 - (1 - weight)^4. Writes the top and middle local rotations.
void Skeleton2BoneIK(const Skeleton& skeleton, SInt32 top, SInt32 middle, SInt32 end, const math::float4& goal, float weight,
                     SkeletonPose& local, SkeletonPose& global);
// A finger: the middle and end curl by the goal's distance over the three
// bones' length, then the top turns the tip toward the goal. Nothing for a
// weight of 0 or less, or when a node of the chain has no axes.
void Skeleton3BoneIK(const Skeleton& skeleton, SInt32 top, SInt32 middle, SInt32 end, const math::float4& goal, float weight,
                     SkeletonPose& local, SkeletonPose& global);
// Swings the bend plane about the top-to-end line toward the hint, fading in
// as the bend grows from minimumRatio to twice that of the limb's length.
// Writes the top's global and local rotation.
void Skeleton2BoneAdjustHint(const Skeleton& skeleton, SInt32 top, SInt32 middle, SInt32 end, const math::float4& hint, float weight,
                             SkeletonPose& local, SkeletonPose& global, float minimumRatio);

// The solvers' own approximations: acos(x) as pi/2 - asin(x), and b^4 for b
// in 0..1 through polynomial log2 and exp2 (0 for 0, exactly 1 for 1).
float LimbAcos(float x);
float LimbPow4(float b);
} // namespace skeleton
} // namespace gaitrix
