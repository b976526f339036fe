// One animation step of one character, in six stages the animator calls in
// order: the state machines; the clips, state and layer blending, the root
// motion and the feet pivot; the avatar transform; humanoid retargeting and
// feet stabilisation; humanoid IK; the final local skeleton pose. The stages
// work only on the records of Controller.h, keep no state, take no locks and
// allocate nothing. Layer 0's single full-weight clip slot is written
// straight into the output values.
#pragma once

#include "Runtime/gaitrix/animation/Controller.h"

namespace gaitrix
{
namespace animation
{
using OrvikEngine::Animation::ControllerBindingConstant;
using OrvikEngine::Animation::SkeletonTQSMap;

// Stages ----------------------------------------------------------------------------------------

void EvaluateAvatarSM(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                      AvatarWorkspace* workspace, const ControllerConstant* controller, const AnimationSet& animationSet);
void EvaluateAvatarLayers(const ControllerBindingConstant& binding, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                          AvatarWorkspace* workspace, AnimationSetMemory* setMemory);
void EvaluateAvatarX(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                     AvatarWorkspace* workspace);
void EvaluateAvatarRetarget(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                            AvatarWorkspace* workspace, const ControllerConstant* controller);
void EvaluateAvatarIK(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                      AvatarWorkspace* workspace, const ControllerConstant* controller, bool hints);
void EvaluateAvatarEnd(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                       AvatarWorkspace* workspace, const ControllerConstant* controller);

// Parts of the stages -------------------------------------------------------------------------

// One layer into the destination; the number of clip slots used. `direct`
// tells that its single full-weight slot was written straight into the
// output's values.
UInt32 EvaluateOneLayer(const ControllerBindingConstant& binding, const AvatarInput* input, UInt32 layerIndex,
                        BlendingState<false>& destination, AvatarMemory* memory, AvatarWorkspace* workspace, AvatarOutput* output,
                        AnimationSetMemory* setMemory, bool& direct);
// The clips of one state of one layer, one slot each, no further than the
// slots there are.
void EvaluateBlendNode(const ControllerBindingConstant& binding, const AvatarInput* input, UInt32 layerIndex, bool additive, bool isCurrent,
                       UInt32& slot, ControllerMemory* controllerMemory, AvatarWorkspace* workspace, AvatarOutput* output,
                       AnimationSetMemory* setMemory, float* slotWeights, float nodeWeight);
void RestoreBlendNode(const BlendingState<false>& source, const ControllerBindingConstant& binding, const AvatarInput* input,
                      UInt32 layerIndex, UInt32& slot, ControllerMemory* controllerMemory, AvatarWorkspace* workspace, AvatarOutput* output,
                      float weight);
void BlendingStateCopy(const BlendingState<false>& source, BlendingState<false>& destination, bool generic, bool human,
                       const human::HumanPoseMask& mask);
// True when the single slot was written directly into the output's values.
bool BlendDynamicStates(const ValueArray* defaults, const ValueArrayMask* layerMask, ValueArray** slots, const float* weights, UInt32 count,
                        ValueArray* destination, ValueArray* kept, ValueArrayMask* keptMask, AvatarOutput* output, bool additive);
void BlendMotionStates(MotionOutput** slots, float* weights, UInt32 count, MotionOutput* destination, MotionOutput* kept, bool generic,
                       bool human, const human::HumanPoseMask& mask);
void BlendHumanStates(human::HumanPose** slots, float* weights, UInt32 count, human::HumanPose* destination, human::HumanPose* kept);
void AddMotionLayer(const MotionOutput* layer, UInt32 layerIndex, float weight, bool additive, MotionOutput* destination, bool generic,
                    bool human, const human::HumanPoseMask& mask);
void AddHumanLayer(const human::Human* human, const human::HumanPose& layer, const human::HumanPoseMask& mask, UInt32 layerIndex,
                   float weight, bool additive, human::HumanPose& pose, human::HumanPose& basePose);
// Clip curves into value slots. An integer curve's value picks an entry of
// the remap table; a value that is negative, not finite or past the table
// leaves the slot as for an unbound curve.
void ValuesFromClip(const ValueArray& defaults, const ClipMuscleConstant& clip, const ClipOutput& clipOutput, const ClipBindings& bindings,
                    SInt32 integerRemapStride, ValueArray& values, ValueArrayMask& readMask, bool unboundMask);
void DeltasFromClip(const ClipMuscleConstant& clip, const ClipBindings& bindings, const ValueArrayMask& readMask, ValueArray& start,
                    ValueArray& stop);
void AdjustPoseForMotion(const ControllerBindingConstant& binding, const math::xform& motionX, ValueArray& values,
                         skeleton::SkeletonPose& local, skeleton::SkeletonPose& global);
void ComputeRootMotion(const ControllerBindingConstant& binding, MotionOutput& motion, ValueArray& values, AvatarWorkspace& workspace);
// Node `index` and its ancestors down to (not including) `stop`; each
// component from the values, or from the default pose (indexed through the
// node map) where the node is not animated.
void SkeletonPoseFromValue(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose, const ValueArray& values,
                           const SkeletonTQSMap* map, const SInt32* nodeMap, skeleton::SkeletonPose& pose, SInt32 index, SInt32 stop);
// Every node from 0 (1 with skipRoot), less those whose skip entry is not -1.
void SkeletonPoseFromValue(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose, const ValueArray& values,
                           const SkeletonTQSMap* map, skeleton::SkeletonPose& pose, const SInt32* skip, bool skipRoot);
void ValueFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* map,
                           const SInt32* nodeMap, SInt32 index, SInt32 stop, ValueArray& values);
void ValueFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* map,
                           ValueArray& values);
// Feet goal stabilisation and spacing. A step of no time moves no foot.
void SetIKOnFeet(bool left, const AvatarConstant* avatar, const AvatarInput* input, AvatarMemory* memory, AvatarWorkspace* workspace,
                 AvatarOutput* output);
} // namespace animation
} // namespace gaitrix
