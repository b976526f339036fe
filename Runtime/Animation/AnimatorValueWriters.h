// Writing an animator's evaluated values into its scene through its binding
// constants. The write step (a job per animator) stores local positions,
// rotations and scales without notifying and records what changed; the main
// thread then sends one change sweep per animator and writes the bound
// properties and object references, waking each changed component once per
// run of its curves.
#pragma once

#include "Runtime/Animation/AnimatorGenericBindings.h"

class Transform;

namespace OrvikEngine
{
namespace Animation
{
// Write step, transform hierarchy, humanoid avatars: skeleton nodes from 1
// on (the skeleton root is never written), positions and rotations only.
void SetHumanTransformPropertyValues(const AvatarBindingConstant& constant, const gaitrix::skeleton::SkeletonPose& localPose);
// Write step: every bound transform curve but the root's.
void SetGenericTransformPropertyValues(const AnimatorGenericBindingConstant& constant, const gaitrix::ValueArray& values, Transform* root);
// Main thread: one change sweep from the root when anything may have moved.
void SetTransformPropertyApplyMainThread(Transform& root, const AnimatorGenericBindingConstant& genericBinding,
                                         const AvatarBindingConstant& avatarBinding);
// The same sweep where it reaches no receiver, so that a job of the animator
// may make it: false, changing nothing, when a transform it would notify has
// one or a change is a parenting one (the main thread then sweeps).
bool SetTransformPropertyApplySilently(Transform& root, const AnimatorGenericBindingConstant& genericBinding,
                                       const AvatarBindingConstant& avatarBinding);
// Main thread, optimised hierarchy: the exposed transforms follow their
// nodes' global pose.
void SetFlattenedSkeletonTransformsMainThread(const AvatarBindingConstant& constant, const gaitrix::skeleton::SkeletonPose& globalPose,
                                              const gaitrix::animation::AvatarConstant& avatar);
void SetGenericFloatPropertyValues(const AnimatorGenericBindingConstant& constant, const gaitrix::ValueArray& values);
void SetGenericPPtrPropertyValues(const AnimatorGenericBindingConstant& constant, const gaitrix::ValueArray& values);
// With root motion applied only the root's scale is written here.
bool HasGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& constant, bool applyRootMotion);
void SetGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& constant, const gaitrix::ValueArray& values,
                                           Transform& root, bool applyRootMotion);
// Unit length; a zero, denormal-short or non-finite rotation becomes the
// identity, so one bad slot cannot spread NaN through a hierarchy.
Quaternionf NormalizeAnimatedRotation(const math::float4& rotation);
} // namespace Animation
} // namespace OrvikEngine
