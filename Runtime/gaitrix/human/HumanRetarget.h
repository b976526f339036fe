// Between the two forms of a humanoid pose: RetargetTo turns a human pose
// into the local pose of a human skeleton, RetargetFrom reads one back, and
// the fix passes move what a limb's middle or end bone cannot express in
// muscle space onto the bone above it. Bones are body bone indices; the
// passes trust the human (IsHumanValid) and name only bones every human maps,
// the shoulders only when present. The scratch pose is working storage whose
// contents are undefined afterwards. Nothing is allocated.
#pragma once

#include "Runtime/gaitrix/human/HumanPose.h"

namespace gaitrix
{
namespace human
{
// Writes the output human pose and the whole local pose; the global pose is
// left as it was before the hips and root were placed.
void RetargetTo(const Human* human, const HumanPose* source, const HumanPose* overridePose, const math::xform& x, HumanPose* output,
                skeleton::SkeletonPose* local, skeleton::SkeletonPose* global);
// Shares the twist of arms and legs between their bones by the human's four twist factors.
void TwistSolve(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch);
// Scales A's twist by the factor; B (a child of A) keeps its orientation.
void HumanFixTwist(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch, int boneA, int boneB,
                   const math::float1& factor);
// Moves the middle bone B's y rotation onto the upper bone A.
void HumanFixMidDoF(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch, int boneA, int boneB,
                    float threshold, int iterations);
// Moves the end bone B's twist onto the middle bone A.
void HumanFixEndDoF(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch, int boneA, int boneB,
                    float threshold, int iterations);

// Fills the output human pose from the source local pose.
void RetargetFrom(const Human* human, const skeleton::SkeletonPose* source, HumanPose* output, skeleton::SkeletonPose* sourceGlobal,
                  skeleton::SkeletonPose* global, skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch, int unused);
void HumanAlignSkeletonPose(const Human* human, const skeleton::SkeletonPose* reference, HumanPose* pose, skeleton::SkeletonPose* global,
                            skeleton::SkeletonPose* local, int bone, int top);
void Human2LimbAlign(const Human* human, const skeleton::SkeletonPose* reference, skeleton::SkeletonPose* global,
                     skeleton::SkeletonPose* local, int end, int upper);
void HumanFixEndPointsSkeletonPose(const Human* human, const skeleton::SkeletonPose* reference, const HumanPose* pose,
                                   skeleton::SkeletonPose* global, skeleton::SkeletonPose* local, const skeleton::SkeletonPose* unused,
                                   int bone);

// The shortest rotation taking direction u onto direction v.
math::float4 ShortestArc(const math::float4& u, const math::float4& v);
} // namespace human
} // namespace gaitrix
