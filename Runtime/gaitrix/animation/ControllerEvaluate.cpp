/*
 * Evaluates one step of an animated character in stages that hand their results on through the
 * output, memory and workspace. The state machines run first and leave weighted clip lists; the
 * layers turn these into blended values, root motion and a human pose. The avatar is then moved by
 * that root motion, the human pose is fitted to it, solved for its goals and written to the
 * avatar's skeleton. The stages rely on this order, since each reads what earlier ones stored.
 * Memory carries the feet, the pivot, the avatar's place and each layer's last result into the
 * next step.
 */
#include "Runtime/gaitrix/animation/ControllerEvaluate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/gaitrix/animation/MuscleClipEvaluate.h"
#include "Runtime/gaitrix/human/HumanIK.h"
#include "Runtime/gaitrix/human/HumanRetarget.h"

namespace gaitrix
{
namespace animation
{
namespace
{
const float kSingleSlotTolerance = 1e-6f;
const float kStepPi = 3.14159265f;

// The facts about a binding that decide which kinds of data are evaluated. Describe builds it
// afresh in each function that needs it, so it is not kept between calls.
struct Character
{
    const AvatarConstant* avatar;
    const ControllerConstant* controller;
    const AnimationSet* set;
    bool hasHuman;
    bool generic;
    // True when either kind of root motion applies; the motion slots and the motion output are
    // used only then.
    bool rootMotion;
};

// The avatar must be present, as it is dereferenced here. The animation set may be null, in which
// case generic is false.
Character Describe(const ControllerBindingConstant& binding)
{
    Character c;
    c.avatar = binding.m_Avatar;
    c.controller = binding.m_Controller;
    c.set = binding.m_AnimationSet;
    c.hasHuman = AvatarHasHuman(*c.avatar);
    c.generic = c.set != nullptr && AvatarHasGenericRootMotion(*c.avatar, *c.set);
    c.rootMotion = c.hasHuman || c.generic;
    return c;
}

// Tells the blend functions that a copy gives the result. One slot with a weight of 0.4 is not
// such a case and still goes through the blend.
bool IsSingleSlot(UInt32 count, const float* weights)
{
    return count == 1 && std::fabs(weights[0] - 1.0f) <= kSingleSlotTolerance;
}

// |2 atan(r.xyz / r.w)|, with r.w replaced by 1e-6 when 0.
float RotationAngle(const math::float4& r)
{
    const float w = r.w != 0.0f ? r.w : 1e-6f;
    // For a quarter turn about x, r is (0.7071, 0, 0, 0.7071): x becomes 2 atan(1), about 1.5708,
    // and the other two are 0, so the result is the angle in radians.
    const float x = 2.0f * std::atan(r.x / w), y = 2.0f * std::atan(r.y / w), z = 2.0f * std::atan(r.z / w);
    return std::sqrt(x * x + y * y + z * z);
}

// Gives the three angles that RotationAngle measures as a vector, so that a turn can be shortened
// by scaling it and changed back by AngleVectorToQuat. A w of 0 with x = 1 gives an x angle close
// to pi.
math::float4 AngleVector(const math::float4& r)
{
    const float w = r.w != 0.0f ? r.w : 1e-6f;
    return math::float4(2.0f * std::atan(r.x / w), 2.0f * std::atan(r.y / w), 2.0f * std::atan(r.z / w), 0.0f);
}

// The inverse of AngleVector: per component tan of the half angle (wrapped
// to [-pi, pi] first), w = 1, normalised.
math::float4 AngleVectorToQuat(const math::float4& a)
{
    auto half = [](float angle)
    {
        // An angle of 1.5 pi wraps to -0.5 pi, so its half angle is -0.25 pi and the component
        // becomes -1: the same turn taken the short way round.
        const float wrapped = std::remainder(angle, 2.0f * kStepPi);
        return std::tan(std::min(std::max(0.5f * wrapped, -0.5f * kStepPi), 0.5f * kStepPi));
    };
    return math::Normalize(math::float4(half(a.x), half(a.y), half(a.z), 1.0f));
}

// Takes p into the space of x by undoing its parts in reverse order: translation, rotation, scale.
// With a translation of (1, 0, 0), no rotation and a scale of 2, the point (5, 0, 0) becomes (2,
// 0, 0).
math::float4 InversePoint(const math::xform& x, const math::float4& p)
{
    return math::QuatRotate(math::QuatConj(x.q), p - x.t) / x.s;
}

// Gathers the times of the state and the settings of its leaf j. The target index and time are
// placeholders here; EvaluateBlendNode replaces them with those of the avatar's input before it
// evaluates a human clip.
ClipMuscleInput MakeClipInput(const statemachine::StateNodeOutput& node, const statemachine::StateLeafList& leaves, UInt32 j)
{
    ClipMuscleInput in;
    in.m_Time = node.m_Time;
    in.m_PreviousTime = node.m_PreviousTime;
    in.m_TargetIndex = 0;
    in.m_TargetTime = 1.0f;
    in.m_Speed = leaves.m_Speeds[j];
    in.m_Mirror = leaves.m_Mirrors[j];
    in.m_CycleOffset = leaves.m_CycleOffsets[j];
    return in;
}

// The time within the clip for a state's normalised time. The cycle offsets of the clip and of the
// leaf add up. When normalized is given, it receives the normalised time as well, which the loop
// blending in EvaluateBlendNode needs.
float LeafClipTime(const ClipMuscleConstant& clip, float normalizedTime, float cycleOffset, bool loop, bool reverse,
                   float* normalized = nullptr)
{
    float out = 0.0f, whole = 0.0f;
    const float t =
        ComputeClipTime(normalizedTime, clip.m_StartTime, clip.m_StopTime, clip.m_CycleOffset + cycleOffset, loop, reverse, out, whole);
    if (normalized != nullptr)
        *normalized = out;
    return t;
}

// Clears the weights but leaves the goals' places as they are. Weights therefore last for one
// solve at most and have to be set again in each step.
void ZeroIKWeights(human::HumanPose& pose)
{
    for (human::HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
        goal.m_HintWeightT = 0.0f;
    }
    pose.m_LookAtWeight = math::float4(0, 0, 0, 0);
}

// The part is 0 for the translation, 1 for the rotation and anything else for the scale. The
// result refers into pose, so it is valid only as long as pose is.
const math::float4& DefaultComponent(const skeleton::SkeletonPose& pose, SInt32 node, int part)
{
    const math::xform& x = pose.m_X[node];
    return part == 0 ? x.t : part == 1 ? x.q : x.s;
}

// An index of -1 in the map means that this part of the node has no slot among the values, so it
// comes from the default pose. defaultNode is a node of the avatar, while x may belong to another
// skeleton.
void NodeFromValues(const skeleton::SkeletonPose& defaultPose, SInt32 defaultNode, const ValueArray& values, const SkeletonTQSMap& map,
                    math::xform& x)
{
    x.t = map.m_TIndex != -1 ? values.m_PositionValues[map.m_TIndex] : DefaultComponent(defaultPose, defaultNode, 0);
    x.q = map.m_QIndex != -1 ? values.m_QuaternionValues[map.m_QIndex] : DefaultComponent(defaultPose, defaultNode, 1);
    x.s = map.m_SIndex != -1 ? values.m_ScaleValues[map.m_SIndex] : DefaultComponent(defaultPose, defaultNode, 2);
}

// The reverse of NodeFromValues: parts without a slot are dropped, since there is nowhere to store
// them.
void ValuesFromNode(const math::xform& x, const SkeletonTQSMap& map, ValueArray& values)
{
    if (map.m_TIndex != -1)
        values.m_PositionValues[map.m_TIndex] = x.t;
    if (map.m_QIndex != -1)
        values.m_QuaternionValues[map.m_QIndex] = x.q;
    if (map.m_SIndex != -1)
        values.m_ScaleValues[map.m_SIndex] = x.s;
}
} // namespace

// Stage 1 -------------------------------------------------------------------------------------

void EvaluateAvatarSM(const AvatarConstant*, const AvatarInput* input, AvatarOutput*, AvatarMemory* memory, AvatarWorkspace* workspace,
                      const ControllerConstant* controller, const AnimationSet& animationSet)
{
    // Runs each state machine once, however many layers share it, and leaves the results in the
    // workspace for EvaluateAvatarLayers. Without a controller there is nothing to run and the
    // workspace stays as it was.
    if (controller == nullptr)
        return;
    ControllerWorkspace& cw = *workspace->m_ControllerWorkspace;
    ControllerMemory& cm = *memory->m_ControllerMemory;
    workspace->m_IKOnFeet = false;
    // The flags are shared by all machines of the step, so they are cleared once here and not per
    // machine; a trigger that one machine consumed stays marked until the end.
    if (cw.m_ConsumedTriggers != nullptr)
        std::fill(cw.m_ConsumedTriggers, cw.m_ConsumedTriggers + cw.m_ConsumedTriggerCount, UInt8(0));

    for (UInt32 i = 0; i < controller->m_StateMachineCount && i < cm.m_StateMachineCount; ++i)
    {
        const statemachine::StateMachineConstant& machine = *controller->m_StateMachineArray[i];
        // A fresh input for each machine, so that a state request found for one machine does not
        // reach the next.
        statemachine::StateMachineInput smInput;
        smInput.m_DeltaTime = input->m_DeltaTime;
        smInput.m_Values = cm.m_Values.Get();
        smInput.m_MotionSetWeights = cw.m_MotionSetWeights;
        // The weight array is shared by the machines too, and the layer loop sets only the entries
        // of motion sets in use.
        for (UInt32 m = 0; m < cw.m_MotionSetCount; ++m)
            cw.m_MotionSetWeights[m] = 0.0f;
        for (UInt32 l = 0; l < controller->m_LayerCount; ++l)
        {
            const LayerConstant& layer = *controller->m_LayerArray[l];
            if (layer.m_StateMachineIndex != i)
                continue;
            const UInt32 k = layer.m_StateMachineMotionSetIndex;
            // Layers with motion set 0 own the machine: they supply the requested state and have
            // full weight. The others only follow it and influence its timing if they ask to. With
            // a follower on set 1 at weight 0.5, the weights are 1 and 0.5, or 1 and 0 when its
            // timing is not to count.
            if (k == 0)
            {
                if (input->m_GotoStateInfos != nullptr)
                    smInput.m_GotoStateInfo = &input->m_GotoStateInfos[l];
                if (cw.m_MotionSetCount > 0)
                    cw.m_MotionSetWeights[0] = 1.0f;
            }
            else if (k < cw.m_MotionSetCount)
                cw.m_MotionSetWeights[k] = layer.m_SyncedLayerAffectsTiming ? cm.m_LayerWeights[l] : 0.0f;
        }
        smInput.m_FirstEval = cm.m_FirstEval;
        smInput.m_BehaviourPlayer = input->m_BehaviourPlayer;
        statemachine::StateMachineWorkspace& smWorkspace = *cw.m_StateMachineWorkspaces[i];
        smWorkspace.m_ValuesConstant = controller->m_Values.Get();
        smWorkspace.m_ConsumedTriggers = cw.m_ConsumedTriggers;
        statemachine::StateMachineOutput& smOutput = *cw.m_StateMachineOutputs[i];
        statemachine::EvaluateStateMachine(machine, smInput, smOutput, *cm.m_StateMachineMemory[i], smWorkspace, animationSet);
        // This leaves the whole function: the remaining machines are not evaluated, and the
        // consumed triggers are not reset below.
        if (statemachine::IsDisabled(&smInput))
            return;
        // One state with the flag in any machine, current or next, is enough to turn foot goals on
        // for the step.
        workspace->m_IKOnFeet = workspace->m_IKOnFeet || smOutput.m_CurrentState.m_IKOnFeet || smOutput.m_NextState.m_IKOnFeet;
    }

    // Consumed triggers go back to false once every machine has seen them.
    ValueArray& parameters = *cm.m_Values;
    // The flags use the same indices as the bool values, among which triggers are stored; the loop
    // stops at the shorter of the two arrays.
    for (UInt32 b = 0; b < cw.m_ConsumedTriggerCount && b < parameters.m_BoolCount; ++b)
        if (cw.m_ConsumedTriggers[b] != 0)
            parameters.m_BoolValues[b] = false;
}

// Stage 2 -------------------------------------------------------------------------------------

void EvaluateAvatarLayers(const ControllerBindingConstant& binding, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                          AvatarWorkspace* workspace, AnimationSetMemory* setMemory)
{
    // Evaluates the layers in order and combines them into the output, then finishes the root
    // motion and, for a human, the feet pivot. It needs the machine outputs of the same step,
    // which EvaluateAvatarSM leaves in the workspace.
    const Character c = Describe(binding);
    ControllerWorkspace* cw = workspace->m_ControllerWorkspace;
    MotionOutput* motion = c.rootMotion ? output->m_MotionOutput : nullptr;
    if (cw != nullptr)
    {
        // Every value starts as unwritten. The layers clear entries as they write them, and what
        // is still marked after the last layer takes its default.
        SetValueMask(cw->m_UnwrittenMask, true);
        // Reset here because the layers append their clip records to one shared list.
        cw->m_ClipInfoCount = 0;
    }
    if (motion != nullptr)
        MotionOutputClear(motion);
    if (c.hasHuman)
    {
        // MeasureFootSpeeds keeps the largest speed it sees, so the maximum has to start from 0 in
        // each step.
        workspace->m_LeftFootSpeedT = workspace->m_LeftFootSpeedQ = 0.0f;
        workspace->m_RightFootSpeedT = workspace->m_RightFootSpeedQ = 0.0f;
    }

    ControllerMemory* cm = memory->m_ControllerMemory.Get();
    if (c.controller != nullptr && cw != nullptr && cm != nullptr && cm->m_StateMachineCount > 0)
    {
        for (UInt32 i = 0; i < c.controller->m_LayerCount; ++i)
        {
            const LayerConstant& layer = *c.controller->m_LayerArray[i];
            if (layer.m_StateMachineIndex >= c.controller->m_StateMachineCount)
                continue;
            const statemachine::StateMachineMemory& smMemory = *cm->m_StateMachineMemory[layer.m_StateMachineIndex];
            // The first layer has full weight whatever is stored for it. Others multiply their own
            // weight by the automatic one of their motion set: 0.5 and 0.8 give 0.4. A motion set
            // out of range counts as 0.
            float weight = 1.0f;
            if (i > 0)
            {
                const UInt32 m = layer.m_StateMachineMotionSetIndex;
                const float automatic = m < smMemory.m_MotionSetCount ? smMemory.m_MotionSetAutoWeightArray[m] : 0.0f;
                weight = cm->m_LayerWeights[i] * automatic;
            }
            const bool additive = layer.m_LayerBlendingMode == kLayerBlendingAdditive;
            bool direct = false;
            BlendingState<false>& layerState = cw->m_LayerBlendingState;
            // Only layer 0 receives the output, so that its first slot can be evaluated in place
            // instead of being copied there later.
            const UInt32 n =
                EvaluateOneLayer(binding, input, i, layerState, memory, workspace, i == 0 ? output : nullptr, setMemory, direct);
            // Removes from the read mask the values that this layer may not touch, so it has to
            // happen before the mask decides what is added to the output.
            if (c.set->m_DynamicValuesMaskArray != nullptr && c.set->m_DynamicValuesMaskArray[i] != nullptr)
                AndValueMask(cw->m_LayerReadMask, c.set->m_DynamicValuesMaskArray[i]);
            if (direct)
            {
                // The values are in the output already, so only the bookkeeping is left: what the
                // layer did not read is still unwritten. Replacing the mask loses nothing, since
                // direct can be true only for layer 0, before any other layer has written.
                CopyValueMask(cw->m_UnwrittenMask, cw->m_LayerReadMask);
                InvertValueMask(cw->m_UnwrittenMask);
            }
            else
                ValueArrayAdd(binding.m_DynamicValuesDefault, layerState.m_DynamicValuesBlending.Get(), cw->m_LayerReadMask, weight,
                              additive, output->m_DynamicValues, cw->m_UnwrittenMask);
            if (motion != nullptr)
            {
                // The first layer without any slot must leave a cleared motion, because later
                // layers are added on top of it.
                if (i == 0 && n == 0)
                    MotionOutputClear(motion);
                else
                {
                    // Generic root motion is taken only from layers that the binding's mask names;
                    // a missing or too short mask means no.
                    const bool genericLayer = c.generic && binding.m_RootMotionLayerMask != nullptr &&
                                              i < binding.m_RootMotionLayerMaskCount && binding.m_RootMotionLayerMask[i];
                    AddMotionLayer(layerState.m_MotionBlending.Get(), i, weight, additive, motion, genericLayer, c.hasHuman,
                                   layer.m_BodyMask);
                }
            }
            if (c.hasHuman)
            {
                if (i == 0 && n == 0)
                {
                    human::HumanPoseClear(*output->m_HumanPose);
                    human::HumanPoseClear(*output->m_HumanPoseBase);
                }
                else
                    AddHumanLayer(c.avatar->m_Human.Get(), *layerState.m_HumanPoseBlending, layer.m_BodyMask, i, weight, additive,
                                  *output->m_HumanPose, *output->m_HumanPoseBase);
            }
        }
        // Fills in whatever no layer wrote, so that the output holds no values left from an
        // earlier step.
        ValueArrayCopy(binding.m_DynamicValuesDefault, output->m_DynamicValues, cw->m_UnwrittenMask);
        // Placed after the defaults are filled in, when the dynamic values are complete.
        if (c.set->m_AdditionalIndexArray != nullptr)
            ValueArrayCopy(binding.m_DynamicValuesConstant, output->m_DynamicValues, c.controller->m_Values.Get(), cm->m_Values.Get(),
                           c.set->m_AdditionalIndexArray);
    }

    if (motion == nullptr)
        return;
    // The step's own delta time replaces the one blended from the clips; the division below and
    // the foot speeds depend on it.
    motion->m_DeltaTime = input->m_DeltaTime;
    if (!input->m_LinearVelocityBlending)
    {
        // The slots held per-step displacements.
        if (motion->m_DeltaTime != 0.0f)
        {
            // Turns displacements back into velocities. A slot with velocity 2 and a delta time of
            // 0.5 stored 1; a step of 0.25 makes that 4. A step of no time gives zero velocities
            // instead of a division by 0.
            const math::float4 dt(motion->m_DeltaTime, motion->m_DeltaTime, motion->m_DeltaTime, motion->m_DeltaTime);
            motion->m_Velocity = motion->m_Velocity / dt;
            motion->m_AngularVelocity = motion->m_AngularVelocity / dt;
        }
        else
        {
            motion->m_Velocity = math::float4(0, 0, 0, 0);
            motion->m_AngularVelocity = math::float4(0, 0, 0, 0);
        }
    }
    if (!c.hasHuman)
        return;

    // Feet pivot.
    const human::HumanPose& pose = *output->m_HumanPose;
    // The feet now, taken from the goals of the blended pose, in contrast to the previous feet in
    // the motion output below.
    const math::float4 L = pose.m_GoalArray[human::kLeftFootGoal].m_X.t;
    const math::float4 R = pose.m_GoalArray[human::kRightFootGoal].m_X.t;
    const math::xform& PL = motion->m_PrevLeftFootX;
    const math::xform& PR = motion->m_PrevRightFootX;
    const float dt = motion->m_DeltaTime;
    math::xform d = MotionOutputGetDeltaTransform(motion);
    float vL = 0.0f, vR = 0.0f;
    if (dt != 0.0f)
    {
        // The speed of a foot is the distance between its old place and its new place carried
        // along by the root motion, seen from the old foot. A foot planted on the ground gives
        // nearly 0. Without elapsed time both speeds stay 0.
        vL = math::Length(InversePoint(PL, math::XformMulPoint(d, L))) / dt;
        vR = math::Length(InversePoint(PR, math::XformMulPoint(d, R))) / dt;
    }
    // On the first evaluation there is no earlier pivot to compare with. Afterwards the pivot and
    // weight of the last step are read here, so this must come before they are replaced below.
    if (!memory->m_FirstEval)
    {
        const float w = memory->m_PivotWeight;
        // How far the remembered pivot is from the point with the same weight between the previous
        // feet. The root motion is shifted by this offset in x and z, so the height is not
        // corrected.
        const math::float4 o = memory->m_Pivot - (PL.t + (PR.t - PL.t) * w);
        const float f = input->m_FeetPivotActive * motion->m_PivotXZWeight;
        MotionOutputSetDeltaPosition(motion, math::XformMulPoint(d, math::float4(f * o.x, 0.0f, f * o.z, 0.0f)));
    }
    float w = 0.5f;
    // The pivot leans to the slower foot. With speeds of 3 on the left and 1 on the right and a
    // full xz weight, w is 0.75, three quarters of the way to the right foot. An xz weight of 0,
    // or two resting feet, gives the middle.
    if (vL + vR > 0.0f)
        w = 0.5f + (std::min(1.0f, std::max(0.0f, vL / (vL + vR))) - 0.5f) * motion->m_PivotXZWeight;
    memory->m_PivotWeight = w;
    memory->m_Pivot = L + (R - L) * w;
    // Read again, because the pivot correction may have changed the motion since d was first
    // taken.
    d = MotionOutputGetDeltaTransform(motion);
    const float h = c.avatar->m_Human->m_Scale;
    const math::xform& A = memory->m_AvatarX;
    // Where the avatar will be if it follows the root motion exactly, by the same formula as
    // EvaluateAvatarX. The avatar itself is not moved yet; SetIKOnFeet later compares its real
    // place with this one.
    workspace->m_PredictedAvatarX =
        math::xform(A.t + math::QuatRotate(A.q, d.t * h * A.s), math::Normalize(math::QuatMul(A.q, d.q)), A.s * d.s);
}

// Evaluates one layer into destination and returns the number of slots used. The leaves of the
// current and next state, or a saved result, each fill a slot of the workspace; the slots are then
// blended by weight and the result is also kept in the layer's memory. direct tells the caller
// that the values are in the output and not in destination.
UInt32 EvaluateOneLayer(const ControllerBindingConstant& binding, const AvatarInput* input, UInt32 layerIndex,
                        BlendingState<false>& destination, AvatarMemory* memory, AvatarWorkspace* workspace, AvatarOutput* output,
                        AnimationSetMemory* setMemory, bool& direct)
{
    const Character c = Describe(binding);
    ControllerWorkspace& cw = *workspace->m_ControllerWorkspace;
    ControllerMemory& cm = *memory->m_ControllerMemory;
    const LayerConstant& layer = *c.controller->m_LayerArray[layerIndex];
    direct = false;
    // Each clip adds its own entries to this mask, so it must start empty for every layer.
    SetValueMask(cw.m_LayerReadMask, false);
    UInt32 k = 0;
    if (layer.m_StateMachineIndex >= c.controller->m_StateMachineCount)
        return 0;
    const statemachine::StateMachineOutput& smOutput = *cw.m_StateMachineOutputs[layer.m_StateMachineIndex];
    const statemachine::StateMachineMemory& smMemory = *cm.m_StateMachineMemory[layer.m_StateMachineIndex];
    const UInt32 m = layer.m_StateMachineMotionSetIndex;
    const bool additive = layer.m_LayerBlendingMode == kLayerBlendingAdditive;
    BlendingState<false>& stored = cm.m_BlendingStateArray[layerIndex];
    BlendingState<false>& interrupted = cm.m_InteruptedTransitionsBlendingStateArray[layerIndex];
    // When a transition is interrupted, the layer's last result is saved as the new starting
    // point. This must happen before the blending below, which overwrites stored with the result
    // of this step.
    if (smOutput.m_TransitionInterrupted)
        BlendingStateCopy(stored, interrupted, c.generic, c.hasHuman, layer.m_BodyMask);

    // A state without any leaf lists counts as empty for this motion set.
    auto leafCount = [m](const statemachine::StateNodeOutput& node)
    { return node.m_MotionSetLeaves != nullptr ? node.m_MotionSetLeaves[m].m_Count : 0u; };
    // The same array that RestoreBlendNode writes its weight to, so evaluated and restored slots
    // end up in one list.
    float* slotWeights = cw.m_BlendingStates->m_BlendFactor;
    const float blend = smOutput.m_BlendFactor;
    // After an interruption the fade starts from the saved mixture, which no single state
    // describes. It takes the place of the current state with the same share, 1 - blend.
    if (smMemory.m_InInterruptedTransition)
        RestoreBlendNode(interrupted, binding, input, layerIndex, k, &cm, workspace, output, 1.0f - blend);
    else
    {
        // At a blend of 0.3 the current state normally gets 0.7. If the next state is empty and
        // writes defaults, it adds no slot to share the weight with, and the current one gets 1.
        const float weight = smOutput.m_NextState.m_WriteDefaultValues && leafCount(smOutput.m_NextState) == 0 ? 1.0f : 1.0f - blend;
        EvaluateBlendNode(binding, input, layerIndex, additive, true, k, &cm, workspace, output, setMemory, slotWeights, weight);
    }
    // The next state's record describes a state only while a cross-fade
    // runs or in the step it completes. Outside one its leaves are cleared
    // and its flags are those of the state it last described, which is the
    // current state (or a fresh record, which writes defaults): an empty
    // current state writing defaults would give it the whole weight, yet it
    // would add no slot and restore nothing. So it is not evaluated at all,
    // and such a state gives the defaults rather than the layer's last result.
    if (smMemory.m_InTransition || blend > 0.0f)
    {
        // The same rule for the other side, with one exception: after an interruption the restored
        // slot already holds 1 - blend, so the next state keeps its plain share.
        const float weight =
            smOutput.m_CurrentState.m_WriteDefaultValues && leafCount(smOutput.m_CurrentState) == 0 && !smMemory.m_InInterruptedTransition
                ? 1.0f
                : blend;
        EvaluateBlendNode(binding, input, layerIndex, additive, false, k, &cm, workspace, output, setMemory, slotWeights, weight);
    }

    BlendingState<true>& slots = *cw.m_BlendingStates;
    // The three kinds of data are blended from the same slots and weights but separately, as a
    // character may have values without root motion or a human pose.
    direct = BlendDynamicStates(binding.m_DynamicValuesDefault, cw.m_LayerReadMask, slots.m_DynamicValuesBlending, slotWeights, k,
                                destination.m_DynamicValuesBlending.Get(), stored.m_DynamicValuesBlending.Get(),
                                stored.m_DynamicValuesBlendingMask.Get(), output, additive);
    if (c.rootMotion && slots.m_MotionBlending != nullptr && !destination.m_MotionBlending.IsNull())
        BlendMotionStates(slots.m_MotionBlending, slotWeights, k, destination.m_MotionBlending.Get(), stored.m_MotionBlending.Get(),
                          c.generic, c.hasHuman, layer.m_BodyMask);
    if (c.hasHuman && slots.m_HumanPoseBlending != nullptr && !destination.m_HumanPoseBlending.IsNull())
        BlendHumanStates(slots.m_HumanPoseBlending, slotWeights, k, destination.m_HumanPoseBlending.Get(),
                         stored.m_HumanPoseBlending.Get());
    return k;
}

namespace
{
// The feet's speeds over the step, each foot's largest kept in the
// workspace: how far and how much it turned from its previous place to its
// goal moved by the step's root motion.
void MeasureFootSpeeds(const MotionOutput& motion, const human::HumanPose& pose, AvatarWorkspace& workspace)
{
    // The caller must not pass a motion with a delta time of 0, since both speeds are divided by
    // it.
    const float dt = motion.m_DeltaTime;
    const math::xform delta = MotionOutputGetDeltaTransform(&motion);
    // Side 0 is the left foot and side 1 the right; the same number indexes the goals.
    for (int side = 0; side < 2; ++side)
    {
        const math::xform& PF = side == 0 ? motion.m_PrevLeftFootX : motion.m_PrevRightFootX;
        const math::xform& G = pose.m_GoalArray[side].m_X;
        const float linear = math::Length(InversePoint(PF, math::XformMulPoint(delta, G.t))) / dt;
        // The turn from the previous foot to the new one, with the root motion's rotation applied
        // to the goal first, just as its delta is applied to the position.
        const math::float4 r = math::Normalize(math::QuatMul(math::QuatConj(PF.q), math::Normalize(math::QuatMul(delta.q, G.q))));
        const float angular = RotationAngle(r) / dt;
        float& speedT = side == 0 ? workspace.m_LeftFootSpeedT : workspace.m_RightFootSpeedT;
        float& speedQ = side == 0 ? workspace.m_LeftFootSpeedQ : workspace.m_RightFootSpeedQ;
        // The largest value over the human leaves of all layers in the step is kept. SetIKOnFeet
        // uses it as the speed a foot may move at.
        speedT = std::max(speedT, linear);
        speedQ = std::max(speedQ, angular);
    }
}

// The record of one evaluated leaf clip for the clip events: its weight, its
// times (a state's entry and exit reach the clip's ends) and its speed.
void RecordClipInfo(ControllerWorkspace& cw, const AnimationSetClip& entry, const ClipMuscleConstant& clip, UInt32 layerIndex, float weight,
                    bool firstEval, const statemachine::StateNodeOutput& node, const statemachine::StateMachineMemory& smMemory,
                    float leafCycle, float speed, float t)
{
    // Takes the next free record without a test, so the caller has to make sure that one is left.
    ClipInfo& info = cw.m_ClipInfos[cw.m_ClipInfoCount++];
    info.m_ClipIndex = entry.m_ClipIndex;
    info.m_LayerIndex = SInt32(layerIndex);
    info.m_Weight = weight;
    info.m_FirstEval = firstEval;
    info.m_StateID = node.m_StateID;
    info.m_PreviousTime = LeafClipTime(clip, node.m_PreviousTime, leafCycle, clip.m_LoopTime, speed < 0.0f);
    info.m_Time = t;
    info.m_Speed = speed;
    // A clip that does not loop and stands at exactly 0 as its state is entered gets its previous
    // time computed as if it looped.
    if ((node.m_Messages & statemachine::kOnStateEnter) != 0 && !clip.m_LoopTime && t == 0.0f)
        info.m_PreviousTime = LeafClipTime(clip, node.m_PreviousTime, leafCycle, true, speed < 0.0f);
    else if ((node.m_Messages & statemachine::kOnStateExit) != 0 && clip.m_LoopTime)
    {
        // For a looping clip in a state being left, the recorded time becomes the one at which the
        // transition ends, not the one evaluated. If that is before the previous time, the
        // previous time is pulled back to it, so the recorded interval does not run backwards.
        const float l = LeafClipTime(clip, smMemory.m_TransitionStartTime + smMemory.m_TransitionDuration, leafCycle, true, speed < 0.0f);
        if (clip.m_StopTime >= l)
        {
            info.m_Time = l;
            if (l < info.m_PreviousTime)
                info.m_PreviousTime = l;
        }
    }
}
} // namespace

// Evaluates the leaf clips of one state, current or next, each into a slot of its own, and
// advances slot past them. The work on a clip is ordered: values are read first, then root motion
// is taken out, then the additive or loop correction is applied. Slot weights are the leaf's
// weight times nodeWeight.
void EvaluateBlendNode(const ControllerBindingConstant& binding, const AvatarInput* input, UInt32 layerIndex, bool additive, bool isCurrent,
                       UInt32& slot, ControllerMemory* cm, AvatarWorkspace* workspace, AvatarOutput* output, AnimationSetMemory* setMemory,
                       float* slotWeights, float nodeWeight)
{
    const Character c = Describe(binding);
    const LayerConstant& layer = *c.controller->m_LayerArray[layerIndex];
    if (layer.m_StateMachineIndex >= c.controller->m_StateMachineCount)
        return;
    ControllerWorkspace& cw = *workspace->m_ControllerWorkspace;
    const statemachine::StateMachineOutput& smOutput = *cw.m_StateMachineOutputs[layer.m_StateMachineIndex];
    const statemachine::StateMachineMemory& smMemory = *cm->m_StateMachineMemory[layer.m_StateMachineIndex];
    const statemachine::StateNodeOutput& node = isCurrent ? smOutput.m_CurrentState : smOutput.m_NextState;
    const UInt32 m = layer.m_StateMachineMotionSetIndex;
    // A state without leaf lists adds no slot and restores nothing either.
    if (node.m_MotionSetLeaves == nullptr || m >= smOutput.m_MotionSetCount)
        return;
    const statemachine::StateLeafList& leaves = node.m_MotionSetLeaves[m];
    BlendingState<true>& slots = *cw.m_BlendingStates;
    const AnimationSet& set = *c.set;
    const BlendingState<false>& stored = cm->m_BlendingStateArray[layerIndex];
    // Root motion comes from a bone here, so the movement must be taken out of that bone's values
    // again further down.
    const bool rootBone = !c.hasHuman && c.avatar->m_RootMotionBoneIndex != -1;

    for (UInt32 j = 0; j < leaves.m_Count; ++j)
    {
        const UInt32 entryIndex = leaves.m_ClipIndices[j];
        // A leaf whose clip or clip memory is missing is passed over. It takes no slot, and its
        // weight is not given to the others.
        if (entryIndex >= set.m_ClipCount || set.m_ClipConstant[entryIndex].m_Clip == nullptr || entryIndex >= setMemory->m_ClipCount ||
            setMemory->m_ClipMemory[entryIndex] == nullptr)
            continue;
        // Trees that weight more leaves than their counts predict stop here.
        if (slot >= slots.m_Size)
            break;
        const AnimationSetClip& entry = set.m_ClipConstant[entryIndex];
        const ClipMuscleConstant& clip = *entry.m_Clip;
        ClipMemory& clipMemory = *setMemory->m_ClipMemory[entryIndex];
        ClipOutput& clipOutput = *setMemory->m_ClipOutput;
        const UInt32 k = slot;
        MotionOutput* slotMotion = c.rootMotion && slots.m_MotionBlending != nullptr ? slots.m_MotionBlending[k] : nullptr;
        human::HumanPose* slotPose = c.hasHuman && slots.m_HumanPoseBlending != nullptr ? slots.m_HumanPoseBlending[k] : nullptr;
        const float speed = leaves.m_Speeds[j];
        const float leafCycle = leaves.m_CycleOffsets[j];

        ClipMuscleInput in = MakeClipInput(node, leaves, j);
        if (slotMotion != nullptr)
        {
            if (c.hasHuman)
                EvaluateClipMusclePrevTime(clip, in, *slotMotion, clipMemory);
            else if (c.generic)
                EvaluateClipRootMotionDeltaX(clip, in, *slotMotion, clipMemory);
        }
        // The first slot of layer 0 is the output itself. BlendDynamicStates knows this rule and
        // looks for the slot there.
        ValueArray& values = output != nullptr && k == 0 ? *output->m_DynamicValues : *slots.m_DynamicValuesBlending[k];
        float u = 0.0f;
        const float t = LeafClipTime(clip, node.m_Time, leafCycle, clip.m_LoopTime, speed < 0.0f, &u);
        ClipInput clipInput;
        clipInput.m_Time = t;
        EvaluateClip(clip.m_Clip.Get(), &clipInput, &clipMemory, &clipOutput);

        // Values the clip does not animate come from the defaults, or from the layer's last result
        // if the state does not write defaults. In the second case they are also marked as read,
        // so that the layer holds them; in the first they stay open.
        const ValueArray& unbound = node.m_WriteDefaultValues ? *binding.m_DynamicValuesDefault : *stored.m_DynamicValuesBlending;
        ValuesFromClip(unbound, clip, clipOutput, entry.m_Bindings, set.m_IntegerRemapStride, values, *cw.m_ClipReadMask,
                       !node.m_WriteDefaultValues);
        OrValueMask(cw.m_LayerReadMask, cw.m_ClipReadMask);
        // The clip's start and stop values are needed in two cases: an additive layer subtracts
        // the start, and loop blending evens out the difference between both ends.
        const bool loopBlend = clip.m_LoopTime && clip.m_LoopBlend;
        if (additive || loopBlend)
            DeltasFromClip(clip, entry.m_Bindings, *cw.m_ClipReadMask, *cw.m_StartValues, *cw.m_StopValues);

        if (c.hasHuman && slotMotion != nullptr && slotPose != nullptr)
        {
            // Keeps the target index from the input within 0 to 5: -1 becomes 0 and 9 becomes 5.
            in.m_TargetIndex = std::min(std::max(input->m_TargetIndex, SInt32(0)), SInt32(5));
            in.m_TargetTime = input->m_TargetTime;
            EvaluateClipMuscle(clip, in, clipOutput.m_Values, *slotMotion, *slotPose, clipMemory);
            if (additive)
            {
                human::HumanPose& reference = *workspace->m_ReferenceHumanPose;
                GetHumanPose(clip, clip.m_ValueArrayDelta.Get(), reference);
                if (clip.m_Mirror)
                    human::HumanPoseMirror(reference, reference);
                const math::xform& mx = slotMotion->m_MotionX;
                math::xform& root = slotPose->m_RootX;
                // An additive clip gives no root motion of its own, as its motion is cleared
                // below. The movement is therefore put into the pose's root first, where the
                // subtraction of the reference keeps it as a difference.
                root =
                    math::xform(mx.t + math::QuatRotate(mx.q, mx.s * root.t), math::Normalize(math::QuatMul(mx.q, root.q)), mx.s * root.s);
                human::HumanPoseSub(*slotPose, *slotPose, reference);
                // Goals are places and not differences, so an additive pose carries none.
                for (human::HumanGoal& goal : slotPose->m_GoalArray)
                    goal.m_X = math::xform();
                MotionOutputClear(slotMotion);
            }
            if (input->m_StabilizeFeet && slotMotion->m_DeltaTime != 0.0f)
                MeasureFootSpeeds(*slotMotion, *slotPose, *workspace);
        }
        // Runs between reading the values and correcting them, because ComputeRootMotion also
        // changes the start and stop values which the correction uses.
        if (rootBone && slotMotion != nullptr)
        {
            if (additive)
                MotionOutputClear(slotMotion);
            else
                ComputeRootMotion(binding, *slotMotion, values, *workspace);
        }
        if (slotMotion != nullptr)
        {
            // The weight comes from the clip's own value if the clip wrote one. Otherwise the flag
            // for the vertical position decides between 1 and 0 for humans and root bones, and
            // other characters keep 1.
            float gravity = 1.0f;
            const SInt32 g = set.m_GravityWeightIndex;
            if (g != -1 && UInt32(g) < cw.m_ClipReadMask->m_FloatCount && cw.m_ClipReadMask->m_FloatValues[g])
                gravity = values.m_FloatValues[g];
            else if (c.hasHuman || rootBone)
                gravity = clip.m_LoopBlendPositionY ? 1.0f : 0.0f;
            slotMotion->m_GravityWeight = gravity;
            // Without linear velocity blending the slots hold displacements per step, so that
            // clips are mixed by how far they move. EvaluateAvatarLayers divides by the step's
            // time after the last layer.
            if (!input->m_LinearVelocityBlending)
            {
                slotMotion->m_Velocity = slotMotion->m_Velocity * slotMotion->m_DeltaTime;
                slotMotion->m_AngularVelocity = slotMotion->m_AngularVelocity * slotMotion->m_DeltaTime;
            }
        }
        // An additive clip becomes the difference from its start. That case is tested first, so an
        // additive clip is not loop blended, even if it loops.
        if (additive)
            ValueArraySub(*cw.m_StartValues, values, cw.m_ClipReadMask);
        else if (loopBlend)
            ValueArrayLoop(*cw.m_StartValues, *cw.m_StopValues, values, u, *cw.m_ClipReadMask);

        // A leaf at 0.5 in a state at 0.7 gets 0.35. The weight goes with the slot k and not the
        // leaf j, as leaves may have been skipped.
        slotWeights[k] = leaves.m_Weights[j] * nodeWeight;
        // When the record list is full the clip is still blended; only its record is left out.
        if (cw.m_ClipInfoCount < cw.m_ClipInfoCapacity)
            RecordClipInfo(cw, entry, clip, layerIndex, slotWeights[k], cm->m_FirstEval == 1, node, smMemory, leafCycle, speed, t);
        ++slot;
    }

    // An empty state that does not write defaults holds the layer's last result, which is added as
    // a slot so that it can fade like a clip.
    if (!node.m_WriteDefaultValues && leaves.m_Count == 0 && nodeWeight > 0.0f)
        RestoreBlendNode(stored, binding, input, layerIndex, slot, cm, workspace, output, nodeWeight);
}

// Fills one slot from a saved layer result, as EvaluateBlendNode does from a clip, and advances
// slot. With no slot left it does nothing, and its weight is lost to the blend.
void RestoreBlendNode(const BlendingState<false>& source, const ControllerBindingConstant& binding, const AvatarInput*, UInt32 layerIndex,
                      UInt32& slot, ControllerMemory*, AvatarWorkspace* workspace, AvatarOutput* output, float weight)
{
    const Character c = Describe(binding);
    ControllerWorkspace& cw = *workspace->m_ControllerWorkspace;
    BlendingState<true>& slots = *cw.m_BlendingStates;
    if (slot >= slots.m_Size)
        return;
    const UInt32 k = slot;
    // Must choose the same place as EvaluateBlendNode does, since the blending reads slot 0 of
    // layer 0 from the output.
    ValueArray& values = output != nullptr && k == 0 ? *output->m_DynamicValues : *slots.m_DynamicValuesBlending[k];
    ValueArrayCopy(source.m_DynamicValuesBlending.Get(), &values);
    // The clip mask is used as scratch space here, to bring the saved mask into the layer's read
    // mask below.
    CopyValueMask(cw.m_ClipReadMask, source.m_DynamicValuesBlendingMask.Get());
    if (c.rootMotion && slots.m_MotionBlending != nullptr && !source.m_MotionBlending.IsNull())
        MotionOutputCopy(slots.m_MotionBlending[k], source.m_MotionBlending.Get(), c.generic, c.hasHuman,
                         c.controller->m_LayerArray[layerIndex]->m_BodyMask);
    OrValueMask(cw.m_LayerReadMask, cw.m_ClipReadMask);
    if (c.hasHuman && slots.m_HumanPoseBlending != nullptr && !source.m_HumanPoseBlending.IsNull())
        human::HumanPoseCopy(*slots.m_HumanPoseBlending[k], *source.m_HumanPoseBlending);
    slots.m_BlendFactor[k] = weight;
    ++slot;
}

// Copies a saved layer result in full. Motion is copied where both sides have it, and the human
// pose only for a human. The destination must have its value and mask arrays already, as these are
// not tested.
void BlendingStateCopy(const BlendingState<false>& source, BlendingState<false>& destination, bool generic, bool human,
                       const human::HumanPoseMask& mask)
{
    ValueArrayCopy(source.m_DynamicValuesBlending.Get(), destination.m_DynamicValuesBlending.Get());
    CopyValueMask(destination.m_DynamicValuesBlendingMask.Get(), source.m_DynamicValuesBlendingMask.Get());
    if (!source.m_MotionBlending.IsNull() && !destination.m_MotionBlending.IsNull())
        MotionOutputCopy(destination.m_MotionBlending.Get(), source.m_MotionBlending.Get(), generic, human, mask);
    if (human && !source.m_HumanPoseBlending.IsNull() && !destination.m_HumanPoseBlending.IsNull())
        human::HumanPoseCopy(*destination.m_HumanPoseBlending, *source.m_HumanPoseBlending);
    destination.m_BlendFactor = source.m_BlendFactor;
}

// Blends the value slots of a layer and keeps a copy for the next step. It returns true when the
// single slot is already in the output; destination is then not written, and the caller must not
// read it.
bool BlendDynamicStates(const ValueArray* defaults, const ValueArrayMask* layerMask, ValueArray** slots, const float* weights, UInt32 count,
                        ValueArray* destination, ValueArray* kept, ValueArrayMask* keptMask, AvatarOutput* output, bool additive)
{
    bool direct = false;
    ValueArray* outputValues = output != nullptr ? output->m_DynamicValues : nullptr;
    if (count == 0)
        ValueArrayCopy(defaults, destination);
    else if (IsSingleSlot(count, weights))
    {
        if (outputValues != nullptr)
            direct = true;
        else
            ValueArrayCopy(slots[0], destination);
    }
    else
    {
        // Slot 0 of layer 0 lives in the output.
        ValueArray* first = slots[0];
        // The entry is exchanged only for the call. The workspace's pointer goes back afterwards,
        // because later layers evaluate their first slot into that array.
        if (outputValues != nullptr)
            slots[0] = outputValues;
        // Additive slots hold differences, so no defaults are passed for them.
        ValueArrayBlend(additive ? nullptr : defaults, destination, const_cast<const ValueArray**>(slots), weights, count, layerMask);
        slots[0] = first;
    }
    if (kept != nullptr)
    {
        // The kept copy is made complete: defaults where the layer read nothing, the result
        // elsewhere, and its mask fully set. A later restore can then use every value without
        // asking which clip wrote it.
        ValueArrayCopyInverseMask(defaults, kept, layerMask);
        ValueArrayCopy(direct ? outputValues : destination, kept, layerMask);
        if (keptMask != nullptr)
            SetValueMask(keptMask, true);
    }
    return direct;
}

// The same three cases as for values, but the result is written to destination in each of them, as
// motion slots do not live in the output.
void BlendMotionStates(MotionOutput** slots, float* weights, UInt32 count, MotionOutput* destination, MotionOutput* kept, bool generic,
                       bool human, const human::HumanPoseMask& mask)
{
    if (count == 0)
        MotionOutputClear(destination);
    else if (IsSingleSlot(count, weights))
        *destination = *slots[0];
    else
        MotionOutputBlend(destination, slots, weights, count, generic, human, mask);
    // Kept so that an empty state or an interrupted transition can continue from the layer's last
    // motion.
    if (kept != nullptr)
        *kept = *destination;
}

// Blends the human pose slots by the same weights. Without slots the pose is cleared, and the kept
// copy is then cleared with it.
void BlendHumanStates(human::HumanPose** slots, float* weights, UInt32 count, human::HumanPose* destination, human::HumanPose* kept)
{
    if (count == 0)
        human::HumanPoseClear(*destination);
    else if (IsSingleSlot(count, weights))
        human::HumanPoseCopy(*destination, *slots[0]);
    else
        human::HumanPoseBlend(*destination, slots, weights, count);
    if (kept != nullptr)
        human::HumanPoseCopy(*kept, *destination);
}

// The first layer replaces the motion whatever its weight. Later layers override it in proportion
// to their weight, and additive ones leave it unchanged.
void AddMotionLayer(const MotionOutput* layer, UInt32 layerIndex, float weight, bool additive, MotionOutput* destination, bool generic,
                    bool human, const human::HumanPoseMask& mask)
{
    if (layer == nullptr)
        return;
    if (layerIndex == 0)
        *destination = *layer;
    else if (weight > 0.0f && !additive)
        MotionAddOverrideLayer(destination, layer, weight, generic, human, mask);
}

// Adds a layer to two poses. pose receives every layer, while basePose receives, after the first,
// only layers whose mask includes the root. EvaluateAvatarRetarget chooses between them for the
// mass centre.
void AddHumanLayer(const human::Human* human, const human::HumanPose& layer, const human::HumanPoseMask& mask, UInt32 layerIndex,
                   float weight, bool additive, human::HumanPose& pose, human::HumanPose& basePose)
{
    if (layerIndex == 0)
    {
        human::HumanPoseCopy(pose, layer, mask);
        human::HumanPoseCopy(basePose, layer, mask);
        return;
    }
    // Written as a negation so that a weight that is not a number is left out as well.
    if (!(weight > 0.0f))
        return;
    // A copy is narrowed, since a human without a hand must not receive that hand from a layer.
    // The root test below still asks the caller's mask.
    human::HumanPoseMask layerMask = mask;
    if (!human->m_HasLeftHand)
        layerMask.set(human::kMaskLeftHand, false);
    if (!human->m_HasRightHand)
        layerMask.set(human::kMaskRightHand, false);
    if (additive)
        human::HumanPoseAddAdditiveLayer(pose, layer, weight, layerMask);
    else
        human::HumanPoseAddOverrideLayer(pose, layer, weight, layerMask);
    if (mask.test(human::kMaskRootIndex))
    {
        if (additive)
            human::HumanPoseAddAdditiveLayer(basePose, layer, weight, layerMask);
        else
            human::HumanPoseAddOverrideLayer(basePose, layer, weight, layerMask);
    }
}

// Spreads a clip's flat list of curve values over the typed value arrays. For each value slot the
// bindings give the index of its first curve, or -1 for none. unboundMask is what the read mask
// gets for slots without a curve.
void ValuesFromClip(const ValueArray& defaults, const ClipMuscleConstant&, const ClipOutput& clipOutput, const ClipBindings& bindings,
                    SInt32 integerRemapStride, ValueArray& values, ValueArrayMask& readMask, bool unboundMask)
{
    const float* c = clipOutput.m_Values;
    for (UInt32 s = 0; s < values.m_PositionCount; ++s)
    {
        const SInt32 n = bindings.m_PositionIndex != nullptr ? bindings.m_PositionIndex[s] : -1;
        if (n == -1)
        {
            values.m_PositionValues[s] = defaults.m_PositionValues[s];
            readMask.m_PositionValues[s] = unboundMask;
            continue;
        }
        // A vector occupies consecutive curves: with an index of 7 for this slot, x, y and z are
        // curves 7, 8 and 9.
        values.m_PositionValues[s] = math::float4(c[n], c[n + 1], c[n + 2], 0.0f);
        readMask.m_PositionValues[s] = true;
    }
    for (UInt32 s = 0; s < values.m_QuaternionCount; ++s)
    {
        const SInt32 n = bindings.m_QuaternionIndex != nullptr ? bindings.m_QuaternionIndex[s] : -1;
        if (n == -1)
        {
            values.m_QuaternionValues[s] = defaults.m_QuaternionValues[s];
            readMask.m_QuaternionValues[s] = unboundMask;
            continue;
        }
        values.m_QuaternionValues[s] = math::float4(c[n], c[n + 1], c[n + 2], c[n + 3]);
        readMask.m_QuaternionValues[s] = true;
    }
    for (UInt32 s = 0; s < values.m_ScaleCount; ++s)
    {
        const SInt32 n = bindings.m_ScaleIndex != nullptr ? bindings.m_ScaleIndex[s] : -1;
        if (n == -1)
        {
            values.m_ScaleValues[s] = defaults.m_ScaleValues[s];
            readMask.m_ScaleValues[s] = unboundMask;
            continue;
        }
        values.m_ScaleValues[s] = math::float4(c[n], c[n + 1], c[n + 2], 1.0f);
        readMask.m_ScaleValues[s] = true;
    }
    for (UInt32 s = 0; s < values.m_FloatCount; ++s)
    {
        const SInt32 n = bindings.m_FloatIndex != nullptr ? bindings.m_FloatIndex[s] : -1;
        if (n == -1)
        {
            values.m_FloatValues[s] = defaults.m_FloatValues[s];
            readMask.m_FloatValues[s] = unboundMask;
            continue;
        }
        values.m_FloatValues[s] = c[n];
        readMask.m_FloatValues[s] = true;
    }
    for (UInt32 s = 0; s < values.m_IntCount; ++s)
    {
        const SInt32 n = bindings.m_IntIndex != nullptr ? bindings.m_IntIndex[s] : -1;
        bool bound = false;
        // An integer is not used directly but looked up in a remap table. The stride is in bytes
        // and must have room for a whole integer, otherwise the slot counts as unbound.
        if (n != -1 && bindings.m_IntegerRemap != nullptr && integerRemapStride >= SInt32(sizeof(SInt32)))
        {
            // The curve's value comes from data: only an entry of the table is read.
            const float v = c[n];
            // Refuses values that are not numbers, infinite, negative or past the table before the
            // cast to an index, which would be undefined for them.
            if (std::isfinite(v) && v >= 0.0f && v < float(bindings.m_IntegerRemapCount))
            {
                const size_t entry = size_t(v);
                if (entry < bindings.m_IntegerRemapCount)
                {
                    SInt32 mapped;
                    // A curve value of 2.7 picks entry 2, at byte 16 with a stride of 8. Copying
                    // the bytes works for any stride, even if the integer is not aligned.
                    std::memcpy(&mapped, static_cast<const char*>(bindings.m_IntegerRemap) + entry * size_t(integerRemapStride),
                                sizeof(mapped));
                    values.m_IntValues[s] = mapped;
                    readMask.m_IntValues[s] = true;
                    bound = true;
                }
            }
        }
        // Covers both a missing curve and one whose value was refused, so every slot is written in
        // any case.
        if (!bound)
        {
            values.m_IntValues[s] = defaults.m_IntValues[s];
            readMask.m_IntValues[s] = unboundMask;
        }
    }
}

// Collects the values at the clip's two ends, for the slots that the clip animates. Other slots
// keep what an earlier clip left there, so the arrays may be used only together with the clip's
// read mask. Integers are left out.
void DeltasFromClip(const ClipMuscleConstant& clip, const ClipBindings& bindings, const ValueArrayMask& readMask, ValueArray& start,
                    ValueArray& stop)
{
    const ValueDelta* d = clip.m_ValueArrayDelta.Get();
    if (d == nullptr)
        return;
    for (UInt32 s = 0; s < start.m_PositionCount; ++s)
    {
        const SInt32 n = bindings.m_PositionIndex != nullptr ? bindings.m_PositionIndex[s] : -1;
        // The mask alone is not enough: ValuesFromClip may also mark slots without a curve as
        // read, and the index -1 would then reach before the start of the deltas.
        if (n == -1 || !readMask.m_PositionValues[s])
            continue;
        start.m_PositionValues[s] = math::float4(d[n].m_Start, d[n + 1].m_Start, d[n + 2].m_Start, 0.0f);
        stop.m_PositionValues[s] = math::float4(d[n].m_Stop, d[n + 1].m_Stop, d[n + 2].m_Stop, 0.0f);
    }
    for (UInt32 s = 0; s < start.m_QuaternionCount; ++s)
    {
        const SInt32 n = bindings.m_QuaternionIndex != nullptr ? bindings.m_QuaternionIndex[s] : -1;
        if (n == -1 || !readMask.m_QuaternionValues[s])
            continue;
        start.m_QuaternionValues[s] = math::float4(d[n].m_Start, d[n + 1].m_Start, d[n + 2].m_Start, d[n + 3].m_Start);
        stop.m_QuaternionValues[s] = math::float4(d[n].m_Stop, d[n + 1].m_Stop, d[n + 2].m_Stop, d[n + 3].m_Stop);
    }
    for (UInt32 s = 0; s < start.m_ScaleCount; ++s)
    {
        const SInt32 n = bindings.m_ScaleIndex != nullptr ? bindings.m_ScaleIndex[s] : -1;
        if (n == -1 || !readMask.m_ScaleValues[s])
            continue;
        // The fourth component is the 1 that ValuesFromClip also gives to scales.
        start.m_ScaleValues[s] = math::float4(d[n].m_Start, d[n + 1].m_Start, d[n + 2].m_Start, 1.0f);
        stop.m_ScaleValues[s] = math::float4(d[n].m_Stop, d[n + 1].m_Stop, d[n + 2].m_Stop, 1.0f);
    }
    for (UInt32 s = 0; s < start.m_FloatCount; ++s)
    {
        const SInt32 n = bindings.m_FloatIndex != nullptr ? bindings.m_FloatIndex[s] : -1;
        if (n == -1 || !readMask.m_FloatValues[s])
            continue;
        start.m_FloatValues[s] = d[n].m_Start;
        stop.m_FloatValues[s] = d[n].m_Stop;
    }
}

// Skeleton poses and values -----------------------------------------------------------------------

void SkeletonPoseFromValue(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose, const ValueArray& values,
                           const SkeletonTQSMap* map, const SInt32* nodeMap, skeleton::SkeletonPose& pose, SInt32 index, SInt32 stop)
{
    // Walks from index towards the root, leaving out stop. In a chain of nodes 0 to 3, index 3 and
    // stop 0 fill nodes 3, 2 and 1. The loop relies on parent links that end in -1.
    for (SInt32 n = index; n != -1 && n != stop; n = skeleton.m_Node[n].m_ParentId)
    {
        const SInt32 avatarNode = nodeMap != nullptr ? nodeMap[n] : n;
        // A node without a counterpart in the avatar keeps the transform it already has in pose.
        if (avatarNode < 0)
            continue;
        NodeFromValues(defaultPose, avatarNode, values, map[avatarNode], pose.m_X[n]);
    }
}

void SkeletonPoseFromValue(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose, const ValueArray& values,
                           const SkeletonTQSMap* map, skeleton::SkeletonPose& pose, const SInt32* skip, bool skipRoot)
{
    // This form covers the whole skeleton, whose node numbers must be those of the map and the
    // default pose. Nodes with an entry other than -1 in skip are left alone, and skipRoot starts
    // the loop after node 0.
    for (UInt32 n = skipRoot ? 1 : 0; n < skeleton.m_Count; ++n)
    {
        if (skip != nullptr && skip[n] != -1)
            continue;
        NodeFromValues(defaultPose, SInt32(n), values, map[n], pose.m_X[n]);
    }
}

void ValueFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* map,
                           const SInt32* nodeMap, SInt32 index, SInt32 stop, ValueArray& values)
{
    // Takes the same path as the reading form above, so calls with the same index and stop write
    // back exactly the nodes that were read.
    for (SInt32 n = index; n != -1 && n != stop; n = skeleton.m_Node[n].m_ParentId)
    {
        const SInt32 avatarNode = nodeMap != nullptr ? nodeMap[n] : n;
        if (avatarNode >= 0)
            ValuesFromNode(pose.m_X[n], map[avatarNode], values);
    }
}

void ValueFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* map,
                           ValueArray& values)
{
    // Writes every node, the root included, without any translation of node numbers.
    for (UInt32 n = 0; n < skeleton.m_Count; ++n)
        ValuesFromNode(pose.m_X[n], map[n], values);
}

// Takes root motion out of the values of the bone it was read from. The chain is posed, its root
// is put at motionX, and the last node is expressed anew under that root. If the root moved by 2
// and the bone stood at 3, with only those two nodes, the bone's new local position is 1.
void AdjustPoseForMotion(const ControllerBindingConstant& binding, const math::xform& motionX, ValueArray& values,
                         skeleton::SkeletonPose& local, skeleton::SkeletonPose& global)
{
    const AvatarConstant& avatar = *binding.m_Avatar;
    if (avatar.m_RootMotionSkeleton.IsNull() || binding.m_SkeletonTQSMap == nullptr)
        return;
    const skeleton::Skeleton& chain = *avatar.m_RootMotionSkeleton;
    const SInt32 c = SInt32(chain.m_Count);
    if (c == 0)
        return;
    const SInt32* nodeMap = avatar.m_RootMotionSkeletonIndexArray.Get();
    // Reads from the last node up to, but not including, node 0, which the values do not set.
    SkeletonPoseFromValue(chain, *avatar.m_AvatarSkeletonPose, values, binding.m_SkeletonTQSMap, nodeMap, local, c - 1, 0);
    skeleton::SkeletonPoseComputeGlobal(chain, local, global);
    local.m_X[0] = motionX;
    // The nodes between follow the moved root, so their global transforms are computed again. The
    // range ends at c - 2, so that the last node's old global transform survives for the next
    // step.
    if (avatar.m_RootMotionBoneIndex > 0 && c >= 2)
        skeleton::SkeletonPoseComputeGlobal(chain, local, global, c - 2, 0);
    // The bone keeps its old world placement under the moved root.
    skeleton::SkeletonPoseComputeLocal(chain, global, local, c - 1, c - 1);
    // Node 0 is put back, because the next call does not load it and would otherwise start from
    // this call's motion.
    local.m_X[0] = math::xform();
    ValueFromSkeletonPose(chain, local, binding.m_SkeletonTQSMap, nodeMap, c - 1, 0, values);
}

// Treats the current values and both ends of the clip alike, each with the motion belonging to its
// moment. If the ends were left out, the later loop correction would mix values with and without
// root motion. Without the two scratch poses nothing is changed.
void ComputeRootMotion(const ControllerBindingConstant& binding, MotionOutput& motion, ValueArray& values, AvatarWorkspace& workspace)
{
    if (workspace.m_RootMotionLocalPose == nullptr || workspace.m_RootMotionGlobalPose == nullptr)
        return;
    ControllerWorkspace& cw = *workspace.m_ControllerWorkspace;
    AdjustPoseForMotion(binding, motion.m_MotionStartX, *cw.m_StartValues, *workspace.m_RootMotionLocalPose,
                        *workspace.m_RootMotionGlobalPose);
    AdjustPoseForMotion(binding, motion.m_MotionStopX, *cw.m_StopValues, *workspace.m_RootMotionLocalPose,
                        *workspace.m_RootMotionGlobalPose);
    AdjustPoseForMotion(binding, motion.m_MotionX, values, *workspace.m_RootMotionLocalPose, *workspace.m_RootMotionGlobalPose);
}

// Stages 3 to 6 -----------------------------------------------------------------------------------

void EvaluateAvatarX(const AvatarConstant* avatar, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory, AvatarWorkspace*)
{
    // A character without root motion output stays where it is.
    if (output->m_MotionOutput == nullptr)
        return;
    math::xform d = MotionOutputGetDeltaTransform(output->m_MotionOutput);
    // Human motion is stored for a body of unit scale. A movement of 0.1 with a human scale of 1.5
    // and an avatar scale of 2 becomes 0.3 in the world, turned by the avatar's rotation.
    if (AvatarHasHuman(*avatar))
        d.t = d.t * avatar->m_Human->m_Scale;
    const math::xform A = memory->m_AvatarX;
    memory->m_AvatarX = math::xform(A.t + math::QuatRotate(A.q, d.t * A.s), math::Normalize(math::QuatMul(A.q, d.q)), A.s * d.s);
}

// Turns the blended human pose into a skeleton pose at the avatar's new place, so EvaluateAvatarX
// has to run first. It also prepares the weights that EvaluateAvatarIK reads.
void EvaluateAvatarRetarget(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                            AvatarWorkspace* workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || !AvatarHasHuman(*avatar))
        return;
    const human::Human* human = avatar->m_Human.Get();
    const math::xform x = memory->m_AvatarX;
    human::HumanPose extra;
    const human::HumanPose* extraPose = nullptr;
    // If layers may shift the mass centre, the full pose is the base as well. Otherwise the base
    // pose leads and the full pose goes along as an extra. With a single layer both poses are
    // equal, so no extra is needed.
    if (input->m_LayersAffectMassCenter)
        human::HumanPoseCopy(*output->m_HumanPoseBase, *output->m_HumanPose);
    else if (controller->m_LayerCount >= 2)
    {
        // A copy is needed because the full pose is also the place where RetargetTo writes its
        // result.
        human::HumanPoseCopy(extra, *output->m_HumanPose);
        extraPose = &extra;
    }
    human::RetargetTo(human, output->m_HumanPoseBase, extraPose, x, output->m_HumanPose, workspace->m_HumanLocalPose,
                      workspace->m_HumanGlobalPose);
    // Must come before the feet are handled, as it would erase the weights that SetIKOnFeet sets.
    ZeroIKWeights(*output->m_HumanPose);
    if (workspace->m_IKOnFeet)
    {
        SetIKOnFeet(true, avatar, input, memory, workspace, output);
        SetIKOnFeet(false, avatar, input, memory, workspace, output);
    }
}

// Gives one foot goal full weight and, if feet are stabilised, lets it approach its target only as
// fast as the clips and the avatar justify. This hides small slides of a planted foot. F is the
// foot remembered in memory and is updated in place.
void SetIKOnFeet(bool left, const AvatarConstant* avatar, const AvatarInput* input, AvatarMemory* memory, AvatarWorkspace* workspace,
                 AvatarOutput* output)
{
    const human::Human& human = *avatar->m_Human;
    human::HumanGoal& g = output->m_HumanPose->m_GoalArray[left ? human::kLeftFootGoal : human::kRightFootGoal];
    math::xform& F = left ? memory->m_LeftFootX : memory->m_RightFootX;
    const float sT = left ? workspace->m_LeftFootSpeedT : workspace->m_RightFootSpeedT;
    const float sQ = left ? workspace->m_LeftFootSpeedQ : workspace->m_RightFootSpeedQ;
    const math::xform& A = memory->m_AvatarX;
    const math::xform& P = workspace->m_PredictedAvatarX;
    const float dt = input->m_DeltaTime;
    g.m_WeightT = 1.0f;
    g.m_WeightR = 1.0f;
    // On the first evaluation there is no previous foot to hold on to, so the goal is used as it
    // is.
    if (input->m_StabilizeFeet && !memory->m_FirstEval)
    {
        math::float4 e(0, 0, 0, 0);
        math::float4 r = math::QuatIdentity();
        // A step of no time moves nothing: the goal takes the previous foot.
        if (dt > 0.0f)
        {
            // The difference between the predicted and the real place of the avatar, as a speed.
            // Both are 0 when the avatar went exactly where its root motion led; a difference lets
            // the feet move faster to catch up.
            const float aQ = RotationAngle(math::Normalize(math::QuatMul(math::QuatConj(A.q), P.q))) / dt;
            const float aT = math::Length(math::QuatRotate(math::QuatConj(A.q), P.t - A.t)) / dt;

            // The way from the previous foot to the goal, expressed in the frame of the previous
            // foot and added back in that frame below.
            e = math::QuatRotate(math::QuatConj(F.q), g.m_X.t - F.t);
            const float D = math::Length(e);
            if (D > 0.0f)
            {
                float limit = aT + sT;
                // Slow movement counts as none, so the foot stays planted; above 1 the limit is
                // doubled, so that fast feet are hardly held back. The negated test also turns a
                // limit that is not a number into 0.
                if (!(limit > 0.1f))
                    limit = 0.0f;
                if (limit > 1.0f)
                    limit *= 2.0f;
                const float rate = D / dt;
                // With a distance of 0.05 in a step of 0.02 the rate is 2.5. A limit of 0.6 lets
                // 0.24 of the way through, a limit of 0 holds the foot, and a limit of 3 lets it
                // arrive fully.
                e = e * (std::min(limit, rate) / rate);
            }
            const math::float4 q = math::Normalize(math::QuatMul(math::QuatConj(F.q), g.m_X.q));
            // The turn is limited in the same way, as a vector of angles that can be scaled. If
            // there is no turn, r stays the identity.
            math::float4 a = AngleVector(q);
            const float M = math::Length(a);
            if (M > 0.0f)
            {
                float limit = aQ + sQ;
                if (!(limit > 0.17453292f))
                    limit = 0.0f;
                if (limit > 1.7453293f)
                    limit *= 2.0f;
                const float rate = M / dt;
                a = a * (std::min(limit, rate) / rate);
                r = AngleVectorToQuat(a);
            }
        }
        // The goal takes the limited foot, and memory keeps the same transform for comparison.
        F = math::xform(F.t + math::QuatRotate(F.q, e * F.s), math::Normalize(math::QuatMul(F.q, r)), F.s);
        g.m_X = F;
    }
    // Moves the foot sideways along the z axis of its goal, the left one by a negative and the
    // right one by a positive amount. The vertical part is dropped, so a tilted foot is neither
    // raised nor lowered.
    const float k = left ? -1.0f : 1.0f;
    const math::float4 v = math::QuatRotate(g.m_X.q, math::float4(0.0f, 0.0f, k * human.m_Scale * human.m_FeetSpacing, 0.0f));
    g.m_X.t = g.m_X.t + math::float4(v.x, 0.0f, v.z, v.w) * A.s;
}

// Solves the human skeleton for its goals, if any goal asks for it, and remembers the feet. It
// works on the local pose that EvaluateAvatarRetarget left in the workspace.
void EvaluateAvatarIK(const AvatarConstant* avatar, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory,
                      AvatarWorkspace* workspace, const ControllerConstant* controller, bool hints)
{
    if (controller == nullptr || !AvatarHasHuman(*avatar))
        return;
    const human::Human* human = avatar->m_Human.Get();
    human::HumanPose& pose = *output->m_HumanPose;
    bool needed =
        pose.m_LookAtWeight.x > 0.0f || pose.m_LookAtWeight.y > 0.0f || pose.m_LookAtWeight.z > 0.0f || pose.m_LookAtWeight.w > 0.0f;
    // One positive weight of any kind is enough; with none, the solver is skipped.
    for (const human::HumanGoal& goal : pose.m_GoalArray)
        needed = needed || goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f || goal.m_HintWeightT > 0.0f;
    skeleton::SkeletonPose& local = *workspace->m_HumanLocalPose;
    skeleton::SkeletonPose& global = *workspace->m_HumanGlobalPose;
    // Set even without a solve, because EvaluateAvatarEnd starts from this local pose.
    local.m_X[0] = pose.m_RootX;
    if (needed)
    {
        skeleton::SkeletonPoseComputeGlobal(*human->m_Skeleton, local, global);
        human::FullBodySolve(human, &pose, &local, &global, workspace->m_HumanScratchPose);
    }
    // The feet that the next step's SetIKOnFeet compares with. They are stored whether or not a
    // solve took place.
    memory->m_LeftFootX = pose.m_GoalArray[human::kLeftFootGoal].m_X;
    memory->m_RightFootX = pose.m_GoalArray[human::kRightFootGoal].m_X;
    if (hints)
    {
        // Computed again because the solver may have changed the local pose, and without a solve
        // the global pose was not refreshed here at all.
        skeleton::SkeletonPoseComputeGlobal(*human->m_Skeleton, local, global);
        for (int g = 0; g < human::kLastGoal; ++g)
            pose.m_GoalArray[g].m_HintT = human::HumanGetHintPosition(human, &global, human::Goal(g));
    }
    // The weights have been used up; goals for the next step must bring their own.
    ZeroIKWeights(pose);
}

// Writes the human's skeleton pose into the avatar's. Nodes outside the human skeleton take the
// default pose, and the root takes the avatar's place. It has to follow EvaluateAvatarIK, whose
// local pose it reads.
void EvaluateAvatarEnd(const AvatarConstant* avatar, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory,
                       AvatarWorkspace* workspace, const ControllerConstant*)
{
    if (!AvatarHasHuman(*avatar) || output->m_SkeletonPose == nullptr || avatar->m_HumanSkeletonIndexCount == 0)
        return;
    const human::Human* human = avatar->m_Human.Get();
    const skeleton::Skeleton& humanSkeleton = *human->m_Skeleton;
    const skeleton::Skeleton& avatarSkeleton = *avatar->m_AvatarSkeleton;
    // The avatar node for the human's node 0, negative if there is none.
    const SInt32 r = avatar->m_HumanSkeletonIndexArray[0];
    // The global pose buffer is used here as a working copy that starts with local transforms, so
    // the twist solve does not change the workspace's local pose.
    skeleton::SkeletonPose& H = *workspace->m_HumanGlobalPose;
    skeleton::SkeletonPoseCopy(*workspace->m_HumanLocalPose, H);
    human::TwistSolve(human, &H, workspace->m_HumanScratchPose);
    skeleton::SkeletonPose& S = *output->m_SkeletonPose;
    skeleton::SkeletonPoseCopy(*avatar->m_AvatarSkeletonPose, S);
    S.m_X[0] = memory->m_AvatarX;
    if (r >= 0)
    {
        // Both poses are made global along the path they share: the avatar's down to node r, and
        // the human's for node 1, which is to keep its place in the world.
        skeleton::SkeletonPoseComputeGlobal(avatarSkeleton, S, S, r, 0);
        if (humanSkeleton.m_Count > 1)
            skeleton::SkeletonPoseComputeGlobal(humanSkeleton, H, H, 1, 1);
        // Node 0 takes over the avatar's own transform for r, and node 1 is then expressed
        // relative to it. If node 1 stands at 6 in the world and r at 4, its local position
        // becomes 2.
        H.m_X[0] = S.m_X[r];
        skeleton::SkeletonPoseComputeLocal(avatarSkeleton, S, S, r, 0);
        if (humanSkeleton.m_Count > 1)
            skeleton::SkeletonPoseComputeLocal(humanSkeleton, H, H, 1, 1);
        // Now that node 1 is local again, node 0 gets the local transform of r in place of the
        // global one, since the copy below expects local transforms.
        H.m_X[0] = S.m_X[r];
    }
    skeleton::SkeletonPoseCopy(H, S, humanSkeleton.m_Count, avatar->m_HumanSkeletonIndexArray.Get());
}
} // namespace animation
} // namespace gaitrix
