// The animator's root motion: the world-space outputs of an evaluated step,
// the avatar's own root transform, and moving the object (a script's
// "OnAnimatorMove", a component that moves it, or the animator itself).
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimatorValueWriters.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/animation/ControllerEvaluate.h"
#include "Runtime/gaitrix/animation/MotionOutput.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace
{
// Drops w, so the vectors stored in the avatar memory can carry a w of 0 or 1 without it affecting
// any result here.
Vector3f RootVector(const math::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf RootQuaternion(const math::float4& q)
{
    return NormalizeSafe(Quaternionf(q.x, q.y, q.z, q.w));
}

// Scope guard that turns immediate destruction off and, on exit, puts back the value it found
// instead of plain false, so nesting one inside another is harmless.
class RootDestructionDeferred
{
public:
    RootDestructionDeferred() : m_Was(GetDisableImmediateDestruction()) { SetDisableImmediateDestruction(true); }
    ~RootDestructionDeferred() { SetDisableImmediateDestruction(m_Was); }

private:
    bool m_Was;
};
} // namespace

// Turns the step's normalized, root-local motion into world-space members. The order matters: the
// target is scaled first, TargetMatch may then rewrite the delta, the delta and velocities are
// read, and only after that is the avatar root evaluated and the target and pivot placed from it.
void Animator::ComputeRootMotionOutputs()
{
    GaitrixDataSet& set = m_AvatarDataSet;
    const gaitrix::animation::AvatarConstant& avatar = *set.m_AvatarConstant;
    gaitrix::animation::MotionOutput* motion = set.m_AvatarOutput->m_MotionOutput;
    // A human without skeleton nodes counts as generic, which gives a scale of 1 and skips target
    // matching, target and pivot.
    const bool human = !avatar.m_Human.IsNull() && !avatar.m_Human->m_Skeleton.IsNull() && avatar.m_Human->m_Skeleton->m_Count != 0;
    const bool motionCurves = set.m_AnimationSetBindings != nullptr && set.m_AnimationSetBindings->animationSet != nullptr &&
                              set.m_AnimationSetBindings->animationSet->m_HasRootCurves;
    // Without a human, a root motion bone or root curves there is no motion to convert, and the
    // output members keep their earlier values.
    if (motion == nullptr || (!human && avatar.m_RootMotionBoneIndex == -1 && !motionCurves))
        return;
    const float h = human ? avatar.m_Human->m_Scale : 1.0f;
    if (human)
    {
        // Scaled in place, so TargetMatch and the target position below both read m_TargetX.t with
        // the human scale already in it.
        motion->m_TargetX.t = motion->m_TargetX.t * math::float4(h, h, h, h);
        TargetMatch();
        // Cleared after each pass, so a request to complete a match lasts for one TargetMatch call
        // only.
        m_CompleteMatch = false;
    }
    const math::xform& root = set.m_AvatarMemory->m_AvatarX;
    // Rotation and scale are copied out before EvaluateAvatarX, because root refers to the live
    // avatar memory and the delta belongs to the orientation the step started from.
    const Quaternionf r = RootQuaternion(root.q);
    const Vector3f s = RootVector(root.s);
    // Example: a delta of (0, 0, 1) with root scale 2, human scale 0.9 and a root turned 90
    // degrees about Y becomes (1.8, 0, 0).
    m_DeltaPosition = RotateVectorByQuat(r, Scale(RootVector(gaitrix::animation::MotionOutputGetDeltaPosition(motion)), s) * h);
    m_DeltaRotation = RootQuaternion(gaitrix::animation::MotionOutputGetDeltaRotation(motion));
    m_Velocity = RotateVectorByQuat(r, Scale(RootVector(motion->m_Velocity), s) * h);
    // An angular velocity is only turned into world space; neither the root scale nor the human
    // scale applies to it.
    m_AngularVelocity = RotateVectorByQuat(r, RootVector(motion->m_AngularVelocity));
    gaitrix::animation::EvaluateAvatarX(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                                        set.m_AvatarWorkspace);
    if (!human)
        return;
    const math::xform& moved = set.m_AvatarMemory->m_AvatarX;
    const Quaternionf q = RootQuaternion(moved.q);
    const Vector3f t = RootVector(moved.t);
    const Vector3f scale = RootVector(moved.s);
    m_TargetPosition = t + RotateVectorByQuat(q, Scale(scale, RootVector(motion->m_TargetX.t)));
    m_TargetRotation = NormalizeSafe(q * RootQuaternion(motion->m_TargetX.q));
    // Unlike the target, m_Pivot has not been scaled yet, so the human scale is applied here.
    m_PivotPosition = t + RotateVectorByQuat(q, Scale(RootVector(set.m_AvatarMemory->m_Pivot) * h, scale));
}

Vector3f Animator::GetDeltaPosition() const
{
    return m_DeltaPosition;
}

Quaternionf Animator::GetDeltaRotation() const
{
    return m_DeltaRotation;
}

Vector3f Animator::GetVelocity() const
{
    return m_Velocity;
}

Vector3f Animator::GetAngualrVelocity() const
{
    return m_AngularVelocity;
}

Vector3f Animator::GetPivotPosition() const
{
    return m_PivotPosition;
}

Vector3f Animator::GetTargetPosition() const
{
    return m_TargetPosition;
}

Quaternionf Animator::GetTargetRotation() const
{
    // A hand's or foot's rotation as scripts see it, not as the pose holds it.
    const GaitrixDataSet& set = m_AvatarDataSet;
    // Indices 2 to 5 are the four goals, so index 4 reads Goal(2). Any other index returns the
    // stored rotation without an offset.
    if (set.m_AvatarMemory == nullptr || set.m_AvatarInput == nullptr || set.m_AvatarInput->m_TargetIndex < 2 ||
        set.m_AvatarInput->m_TargetIndex > 5)
        return m_TargetRotation;
    const math::float4 offset = gaitrix::human::HumanGetGoalOrientationOffset(gaitrix::human::Goal(set.m_AvatarInput->m_TargetIndex - 2));
    return NormalizeSafe(m_TargetRotation * Quaternionf(offset.x, offset.y, offset.z, offset.w));
}

float Animator::GetGravityWeight() const
{
    const GaitrixDataSet& set = m_AvatarDataSet;
    if (set.m_AvatarMemory == nullptr || set.m_AvatarOutput == nullptr || set.m_AvatarOutput->m_MotionOutput == nullptr)
        return 0.0f;
    return set.m_AvatarOutput->m_MotionOutput->m_GravityWeight;
}

float Animator::GetPivotWeight() const
{
    return m_AvatarDataSet.m_AvatarMemory != nullptr ? m_AvatarDataSet.m_AvatarMemory->m_PivotWeight : 0.0f;
}

Vector3f Animator::GetAvatarPosition() const
{
    return m_AvatarDataSet.m_AvatarMemory != nullptr ? RootVector(m_AvatarDataSet.m_AvatarMemory->m_AvatarX.t) : Vector3f::zero;
}

// Silently does nothing while there is no avatar memory; the getter then reports zero.
void Animator::SetAvatarPosition(const Vector3f& position)
{
    if (m_AvatarDataSet.m_AvatarMemory != nullptr)
        m_AvatarDataSet.m_AvatarMemory->m_AvatarX.t = math::float4(position.x, position.y, position.z, 0.0f);
}

Quaternionf Animator::GetAvatarRotation() const
{
    return m_AvatarDataSet.m_AvatarMemory != nullptr ? RootQuaternion(m_AvatarDataSet.m_AvatarMemory->m_AvatarX.q)
                                                     : Quaternionf::identity();
}

// The quaternion is stored as given, and GetAvatarRotation normalizes it on each read.
void Animator::SetAvatarRotation(const Quaternionf& rotation)
{
    if (m_AvatarDataSet.m_AvatarMemory != nullptr)
        m_AvatarDataSet.m_AvatarMemory->m_AvatarX.q = math::float4(rotation.x, rotation.y, rotation.z, rotation.w);
}

Vector3f Animator::GetAvatarScale() const
{
    return m_AvatarDataSet.m_AvatarMemory != nullptr ? RootVector(m_AvatarDataSet.m_AvatarMemory->m_AvatarX.s) : Vector3f(1.0f, 1.0f, 1.0f);
}

void Animator::SetAvatarScale(const Vector3f& scale)
{
    if (m_AvatarDataSet.m_AvatarMemory != nullptr)
        m_AvatarDataSet.m_AvatarMemory->m_AvatarX.s = math::float4(scale.x, scale.y, scale.z, 1.0f);
}

// Writes the root's generic animated values to the Transform. The same m_ApplyRootMotion flag goes
// to the test and to the write, so both decide on the same set of properties.
void Animator::WriteRootProperties()
{
    const GaitrixDataSet& set = m_AvatarDataSet;
    if (set.m_GenericBindingConstant != nullptr && set.m_AvatarOutput != nullptr && set.m_AvatarOutput->m_DynamicValues != nullptr &&
        OrvikEngine::Animation::HasGenericRootTransformPropertyValues(*set.m_GenericBindingConstant, m_ApplyRootMotion))
        OrvikEngine::Animation::SetGenericRootTransformPropertyValues(*set.m_GenericBindingConstant, *set.m_AvatarOutput->m_DynamicValues,
                                                                      GetComponent<Transform>(), m_ApplyRootMotion);
}

// Offers the move to the object's components first, and moves the Transform here only if none of
// them sets didApply.
void Animator::ApplyBuiltinRootMotion()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    RootMotionData data;
    data.deltaPosition = m_DeltaPosition;
    data.targetRotation = GetAvatarRotation();
    data.gravityWeight = GetGravityWeight();
    data.didApply = false;
    GetGameObject().SendMessage(kAnimatorMoveBuiltin, &data, kMessageParamRootMotion);
    // Uses data.targetRotation and not the avatar rotation, so a receiver can change the rotation
    // and still leave the move to this line. The object is tested again because the message ran
    // other code.
    if (!data.didApply && GetGameObjectPtr() != nullptr)
        GetComponent<Transform>().SetPositionAndRotationSafe(GetAvatarPosition(), data.targetRotation);
}

// Decides who moves the object after a step. A script or state behaviour that handles the move
// replaces both the built-in motion and the root property writes.
void Animator::ApplyOnAnimatorMove()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    Transform& transform = GetComponent<Transform>();
    // Playback puts the object straight at the recorded avatar root, sends no messages and does
    // not read the Transform back.
    if (IsPlayingBack())
    {
        if (m_ApplyRootMotion)
            transform.SetPositionAndRotationSafe(GetAvatarPosition(), GetAvatarRotation());
        WriteRootProperties();
        return;
    }
    bool handled = false;
    if (SupportsOnAnimatorMove())
    {
        GetGameObject().SendMessage(kAnimatorMove, 0, kMessageParamNone);
        handled = true;
    }
    if (IsInitialize())
    {
        RootDestructionDeferred deferred;
        // The compound assignment evaluates its right side in any case, so behaviours still get
        // their callback when a script has already handled the move.
        handled |= FireBehaviours(gaitrix::statemachine::kOnStateMove);
    }
    // The callbacks above may have removed the object or torn down the animator's data, which
    // StoreRootFromTransform dereferences without a test.
    if (GetGameObjectPtr() == nullptr || !IsInitialize())
        return;
    if (!handled)
    {
        if (m_ApplyRootMotion)
            ApplyBuiltinRootMotion();
        WriteRootProperties();
    }
    // Runs even when nothing moved the object. With root motion off, this discards the evaluated
    // root movement so that it cannot build up in the avatar memory.
    StoreRootFromTransform(transform);
}

void Animator::StoreRootFromTransform(const Transform& transform)
{
    // The next evaluation starts where the object really is.
    const Vector3f position = transform.GetPosition();
    const Quaternionf rotation = transform.GetRotation();
    m_AvatarDataSet.m_AvatarMemory->m_AvatarX.t = math::float4(position.x, position.y, position.z, 0.0f);
    m_AvatarDataSet.m_AvatarMemory->m_AvatarX.q = math::float4(rotation.x, rotation.y, rotation.z, rotation.w);
}
