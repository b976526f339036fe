// Target matching: bending an animator's root motion over a window of its
// state's normalized time so that a body part reaches a world position and
// rotation.
#include "Runtime/Animation/Animator.h"

#include <cmath>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/animation/MotionOutput.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

namespace
{
Vector3f MatchVector(const math::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf MatchQuaternion(const math::float4& q)
{
    return NormalizeSafe(Quaternionf(q.x, q.y, q.z, q.w));
}

// Layer 0's own state machine memory and constant, or null.
const gaitrix::statemachine::StateMachineMemory* BaseMachine(const Animator::GaitrixDataSet& set,
                                                             const gaitrix::statemachine::StateMachineConstant** constant)
{
    *constant = nullptr;
    const gaitrix::animation::ControllerConstant* controller = set.m_ControllerConstant;
    if (controller == nullptr || controller->m_LayerCount == 0 || set.m_AvatarMemory == nullptr ||
        set.m_AvatarMemory->m_ControllerMemory.IsNull())
        return nullptr;
    const gaitrix::animation::LayerConstant& layer = *controller->m_LayerArray[0];
    const gaitrix::animation::ControllerMemory& memory = *set.m_AvatarMemory->m_ControllerMemory;
    // The index has to fit both the constant's machines and the memory's, since each array has its
    // own count. A non-null result therefore comes with the constant filled in as well.
    if (layer.m_StateMachineIndex >= controller->m_StateMachineCount || layer.m_StateMachineIndex >= memory.m_StateMachineCount)
        return nullptr;
    *constant = controller->m_StateMachineArray[layer.m_StateMachineIndex].Get();
    return memory.m_StateMachineMemory[layer.m_StateMachineIndex].Get();
}

// Divides where the divisor is not zero; a zero component gives 0.
float SafeDivide(float value, float by)
{
    return by != 0.0f && std::isfinite(value / by) ? value / by : 0.0f;
}
} // namespace

// Index 1 is the body root and 2 to 5 are the four goals, as TargetMatch reads them. Index 0
// selects neither.
bool Animator::ValidateTargetIndex(int targetIndex) const
{
    if (targetIndex < 0 || targetIndex > 5)
    {
        ErrorString("Invalid Target Index");
        return false;
    }
    return true;
}

// Starts a match by fixing its window in absolute state time and aiming the avatar's target at the
// chosen part. A call is ignored while a match is pending or running, during a transition, or when
// layer 0 is synchronized.
void Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int targetIndex, const MatchTargetWeightMask& mask,
                           float startNormalizedTime, float targetNormalizedTime)
{
    if (!ValidateTargetIndex(targetIndex) || IsMatchingTarget() || !IsInitialize())
        return;
    const gaitrix::statemachine::StateMachineConstant* constant = nullptr;
    const gaitrix::statemachine::StateMachineMemory* memory = BaseMachine(m_AvatarDataSet, &constant);
    if (memory == nullptr || memory->m_InTransition ||
        m_AvatarDataSet.m_ControllerConstant->m_LayerArray[0]->m_StateMachineMotionSetIndex != 0)
        return;
    float whole = 0.0f;
    // State time counts whole loops, while the caller's window lies within one loop. With a window
    // of 0.3 to 0.6, time 2.1 gives 2.3 to 2.6, time 2.4 gives 2.4 to 2.6, and time 2.7 waits for
    // 3.3 to 3.6.
    const float fraction = std::modf(memory->m_CurrentStatePreviousTime, &whole);
    float begin = 0.0f, end = 0.0f;
    if (fraction <= startNormalizedTime)
    {
        begin = whole + startNormalizedTime;
        end = whole + targetNormalizedTime;
    }
    else if (fraction < targetNormalizedTime)
    {
        begin = whole + fraction;
        end = whole + targetNormalizedTime;
    }
    else
    {
        begin = whole + startNormalizedTime + 1.0f;
        end = whole + targetNormalizedTime + 1.0f;
    }
    AnimatorStateInfo info;
    if (!GetAnimatorStateInfo(0, kCurrentState, info))
        return;
    // A state that does not loop never reaches a window in a later loop: at time 0.7 the window
    // 0.3 to 0.6 would begin at 1.3, so nothing is started.
    if (!info.loop && begin > targetNormalizedTime)
        return;
    m_MatchPositionWeight = mask.m_PositionXYZWeight;
    m_MatchRotationWeight = mask.m_RotationWeight;
    m_MatchStartTime = begin;
    m_MatchStateID = info.nameHash;
    m_MatchPosition = position;
    // An all-zero quaternion is no rotation and could not be normalized, so it is replaced by the
    // identity.
    m_MatchRotation = SqrMagnitude(rotation) > 0.0f ? rotation : Quaternionf::identity();
    m_AvatarDataSet.m_AvatarInput->m_TargetIndex = targetIndex;
    // A window may wrap past the loop's end: from 0.8 to 0.2 at time 0.5 begins at 0.8 and ends at
    // 1.2.
    m_AvatarDataSet.m_AvatarInput->m_TargetTime = begin > end ? end + 1.0f : end;
}

// With completeMatch the match stays active, and the next TargetMatch applies the whole remaining
// correction at once. Without it the match is dropped immediately and the root stays where it is.
void Animator::InterruptMatchTarget(bool completeMatch)
{
    if (completeMatch)
        m_CompleteMatch = true;
    else
    {
        m_MatchStartTime = -1.0f;
        m_MatchStateID = -1;
    }
}

// A start time of -1 marks no match. The result is also true while a match still waits for its
// window to begin.
bool Animator::IsMatchingTarget() const
{
    return m_MatchStartTime >= 0.0f;
}

bool Animator::IsInMatchTargetState() const
{
    if (!IsInitialize() || !ValidateLayerIndex(0))
        return false;
    const gaitrix::statemachine::StateMachineConstant* constant = nullptr;
    const gaitrix::statemachine::StateMachineMemory* memory = BaseMachine(m_AvatarDataSet, &constant);
    if (memory == nullptr || constant->m_StateConstantCount == 0 || memory->m_CurrentStateIndex >= constant->m_StateConstantCount)
        return false;
    const gaitrix::statemachine::StateConstant& state = *constant->m_StateConstantArray[memory->m_CurrentStateIndex];
    const UInt32 id = UInt32(m_MatchStateID);
    return state.m_FullPathID == id || state.m_PathID == id || state.m_NameID == id;
}

// A match belongs to the state it was started in, so a transition on layer 0 or a different
// current state ends it.
bool Animator::ShouldInterruptMatchTarget() const
{
    if (!IsMatchingTarget())
        return false;
    const gaitrix::statemachine::StateMachineConstant* constant = nullptr;
    const gaitrix::statemachine::StateMachineMemory* memory = BaseMachine(m_AvatarDataSet, &constant);
    if (memory != nullptr && memory->m_InTransition)
        return true;
    return !IsInMatchTargetState();
}

void Animator::SetTarget(int targetIndex, float targetNormalizedTime)
{
    if (!ValidateTargetIndex(targetIndex) || !IsInitialize())
        return;
    // A match uses the same two input fields, so changing them now would redirect it to another
    // body part or end time.
    if (IsMatchingTarget())
    {
        ErrorString("Calling Animator::SetTarget while already Matching Target does not have any effect");
        return;
    }
    m_AvatarDataSet.m_AvatarInput->m_TargetIndex = targetIndex;
    m_AvatarDataSet.m_AvatarInput->m_TargetTime = targetNormalizedTime;
}

// Corrects this step's root delta so that the chosen body part moves towards the match position
// and rotation. ComputeRootMotionOutputs reads the delta afterwards, so the correction reaches the
// delta position and rotation it publishes.
void Animator::TargetMatch()
{
    if (IsMatchingTarget() && ShouldInterruptMatchTarget())
        m_CompleteMatch = true;
    if (!IsInitialize() || !IsMatchingTarget())
        return;
    GaitrixDataSet& set = m_AvatarDataSet;
    gaitrix::animation::MotionOutput* motion = set.m_AvatarOutput->m_MotionOutput;
    const gaitrix::animation::AvatarConstant& avatar = *set.m_AvatarConstant;
    if (motion == nullptr || avatar.m_Human.IsNull())
        return;
    const float h = avatar.m_Human->m_Scale;
    const math::xform& root = set.m_AvatarMemory->m_AvatarX;
    const Vector3f t0 = MatchVector(root.t);
    const Quaternionf q0 = MatchQuaternion(root.q);
    const Vector3f s0 = MatchVector(root.s);
    const math::xform delta = gaitrix::animation::MotionOutputGetDeltaTransform(motion);
    const Vector3f dp = MatchVector(delta.t);
    const Quaternionf dq = MatchQuaternion(delta.q);
    const Vector3f ds = MatchVector(delta.s);
    // p1, q1 and s1 are the root as the uncorrected step would leave it; the error is measured
    // from there, not from the starting root.
    const Vector3f p1 = t0 + RotateVectorByQuat(q0, Scale(s0, dp * h));
    const Quaternionf q1 = NormalizeSafe(q0 * dq);
    const Vector3f s1 = Scale(s0, ds);

    float c = 0.0f, length = 1.0f;
    const gaitrix::statemachine::StateMachineConstant* constant = nullptr;
    if (const gaitrix::statemachine::StateMachineMemory* memory = BaseMachine(set, &constant))
    {
        c = memory->m_CurrentStatePreviousTime;
        length = memory->m_CurrentStateDuration;
    }
    if (c < m_MatchStartTime)
        return;
    const float remaining = std::max(set.m_AvatarInput->m_TargetTime - c, 0.0f);
    // The step's part of the time left. A step of 0.1 in a state of length 2 advances 0.05; with
    // 0.25 left the share is 0.2, then 0.25 with 0.2 left, and finally 1, which spreads the
    // correction evenly.
    float share = remaining != 0.0f && length > 0.0f ? set.m_AvatarInput->m_DeltaTime / length / remaining : 1.0f;
    // A zero-length state or a zero step over no window completes the match.
    if (!std::isfinite(share))
        share = 1.0f;

    const int index = set.m_AvatarInput->m_TargetIndex;
    Vector3f partPosition = Vector3f::zero;
    Quaternionf partRotation = Quaternionf::identity();
    float weight = 1.0f;
    // Completing takes the part from the evaluated pose and keeps a weight of 1. Otherwise the
    // motion output's target is used with the time share.
    if (m_CompleteMatch)
    {
        const gaitrix::human::HumanPose* pose = set.m_AvatarOutput->m_HumanPose;
        if (index == 1 && pose != nullptr)
        {
            partPosition = MatchVector(pose->m_RootX.t);
            partRotation = MatchQuaternion(pose->m_RootX.q);
        }
        else if (index >= 2 && index <= 5 && pose != nullptr)
        {
            partPosition = MatchVector(pose->m_GoalArray[index - 2].m_X.t);
            partRotation = MatchQuaternion(pose->m_GoalArray[index - 2].m_X.q);
        }
    }
    else
    {
        weight = std::min(std::max(share, 0.0f), 1.0f);
        partPosition = MatchVector(motion->m_TargetX.t);
        partRotation = MatchQuaternion(motion->m_TargetX.q);
    }
    // The same offset as in GetTargetRotation, so the match rotation is compared with the goal's
    // rotation as scripts see it.
    if (index >= 2 && index <= 5)
        partRotation =
            NormalizeSafe(partRotation * MatchQuaternion(gaitrix::human::HumanGetGoalOrientationOffset(gaitrix::human::Goal(index - 2))));

    // The wanted position seen from the moved root, with its rotation and scale taken out, can be
    // compared with the part's own position.
    const Vector3f local = RotateVectorByQuat(Conjugate(q1), m_MatchPosition - p1);
    Vector3f error(SafeDivide(local.x, s1.x) - partPosition.x, SafeDivide(local.y, s1.y) - partPosition.y,
                   SafeDivide(local.z, s1.z) - partPosition.z);
    // The delta is stored without the human scale, so the error is divided by it before being
    // added to dp.
    error = Vector3f(SafeDivide(error.x, h), SafeDivide(error.y, h), SafeDivide(error.z, h));
    error = Scale(Scale(error, m_MatchPositionWeight * weight), ds);
    const Vector3f newPosition = dp + RotateVectorByQuat(dq, error);

    // The rotation the root still needs, on top of q1, for the part to end up at the match
    // rotation.
    Quaternionf q = NormalizeSafe(Conjugate(q1) * m_MatchRotation) * Conjugate(partRotation);
    // A quaternion and its negative are the same rotation. The one with positive w lies nearer the
    // identity, so the blend below takes the short way round.
    if (q.w < 0.0f)
        q = q * -1.0f;
    const Quaternionf identity = Quaternionf::identity();
    const float amount = m_MatchRotationWeight * weight;
    // Normalized linear blend from the identity: an amount of 0.5 on a 90 degree turn gives 45
    // degrees.
    const Quaternionf blended =
        NormalizeSafe(Quaternionf(identity.x + (q.x - identity.x) * amount, identity.y + (q.y - identity.y) * amount,
                                  identity.z + (q.z - identity.z) * amount, identity.w + (q.w - identity.w) * amount));
    const Quaternionf newRotation = NormalizeSafe(dq * blended);

    // Starting from the old delta keeps its scale, since only position and rotation are corrected.
    math::xform corrected = delta;
    corrected.t = math::float4(newPosition.x, newPosition.y, newPosition.z, 0.0f);
    corrected.q = math::float4(newRotation.x, newRotation.y, newRotation.z, newRotation.w);
    gaitrix::animation::MotionOutputSetDeltaTransform(motion, corrected);
    // A full weight has applied all of the correction, so the match ends here and a new
    // MatchTarget call can be accepted.
    if (weight >= 1.0f)
    {
        m_MatchStartTime = -1.0f;
        m_MatchStateID = -1;
    }
}
