// The humanoid IK pass: one ordered pass with fixed per-bone weights that
// bends a human skeleton pose toward a look-at target (spine, chest, neck,
// head, eyes) and four limb goals (position, hint, rotation), plus the
// smaller operations of the same model. Weights are clamped to 0..1; a weight
// of 0 or less skips its stage. Nothing is allocated or reported.
#pragma once

#include "Runtime/gaitrix/human/HumanPose.h"

namespace gaitrix
{
namespace human
{
// The local pose's root node holds the pose's root and the global pose is
// computed from it over the whole skeleton; the scratch pose is undefined afterwards.
void FullBodySolve(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local, skeleton::SkeletonPose* global,
                   skeleton::SkeletonPose* scratch);
// Gives the goal's bone the global rotation (without its bone frame), then
// moves its excess twist into the limb's middle bone.
void ReachGoalRotation(const Human* human, const math::float4& goalRotation, int goal, skeleton::SkeletonPose* local,
                       skeleton::SkeletonPose* global, skeleton::SkeletonPose* scratch);
// The weighted rotation about the pivot that turns the look along `axis` of
// `rotation`, from `position`, onto the target.
math::float4 GetLookAtDeltaQ(const math::float4& pivot, const math::float4& position, const math::float4& rotation,
                             const math::float4& axis, const math::float4& target, const math::float1& weight);
// The default masses of the bone and every bone below it, into masses[bone]
// and the entries below it; returns masses[bone].
float ComputeHierarchicMass(int bone, float masses[kLastBone]);
// 1 when every muscle of the difference is 0, falling to 0 as the muscles
// reach the tolerance, weighted by the mass each muscle's bone carries. A
// tolerance of 0 or less counts only exact zeros.
float DeltaPoseQuality(const HumanPose& delta, float tolerance);
} // namespace human
} // namespace gaitrix
