// The animator's humanoid accessors: the IK goals, hints and look-at that
// "OnAnimatorIK" adjusts before the pass's solve, the body (centre of mass),
// the transforms of human bones, the foot settings and muscle values.
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/animation/MotionOutput.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace
{
Vector3f PoseVector(const math::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The fourth component is written as 0, so storing a position also clears whatever that lane of
// the pose held.
math::float4 PoseVector(const Vector3f& v)
{
    return math::float4(v.x, v.y, v.z, 0.0f);
}

Quaternionf PoseQuaternion(const math::float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

math::float4 PoseQuaternion(const Quaternionf& q)
{
    return math::float4(q.x, q.y, q.z, q.w);
}

// The fixed turn between a goal's stored orientation and the one callers see. GetGoalRotation
// multiplies by it on the right and SetGoalRotation by its conjugate, so for a unit offset o and
// rotation r, (r * conj(o)) * o gives r back. Both sides must keep using the same offset and
// order.
Quaternionf GoalOffset(int goal)
{
    return PoseQuaternion(gaitrix::human::HumanGetGoalOrientationOffset(gaitrix::human::Goal(goal)));
}

// The tests run from the outside in, each guarding the dereference after it. A skeleton with zero
// nodes counts as no skeleton.
bool HasHumanSkeleton(const gaitrix::animation::AvatarConstant* constant)
{
    return constant != nullptr && !constant->m_Human.IsNull() && !constant->m_Human->m_Skeleton.IsNull() &&
           constant->m_Human->m_Skeleton->m_Count > 0;
}
} // namespace

bool Animator::ValidateGoalIndex(int goal)
{
    if (goal >= 0 && goal < gaitrix::human::kLastGoal)
        return true;
    ErrorString("Invalid Goal Index");
    return false;
}

// Null until the data set has its memory and output and the avatar has a human skeleton. The pose
// pointer itself is handed on untested, so callers check the result before using it.
gaitrix::human::HumanPose* Animator::BodyPose() const
{
    const GaitrixDataSet& set = m_AvatarDataSet;
    if (set.m_AvatarMemory == nullptr || set.m_AvatarOutput == nullptr || !HasHumanSkeleton(set.m_AvatarConstant))
        return nullptr;
    return set.m_AvatarOutput->m_HumanPose;
}

// Adds the callback flag to BodyPose's conditions. While the flag is clear, the goal, hint and
// look-at getters return their defaults and the setters change nothing.
gaitrix::human::HumanPose* Animator::IKPose() const
{
    return (m_CallbackFlags & kInIKPassCallback) != 0 ? BodyPose() : nullptr;
}

// The index is checked before the pose, so a bad one is logged even outside the IK callback. The
// result points into the live pose, which lets the setters edit the goal in place.
gaitrix::human::HumanGoal* Animator::IKGoal(int goal) const
{
    if (!ValidateGoalIndex(goal))
        return nullptr;
    gaitrix::human::HumanPose* pose = IKPose();
    return pose != nullptr ? &pose->m_GoalArray[goal] : nullptr;
}

Vector3f Animator::GetGoalPosition(int goal) const
{
    const gaitrix::human::HumanGoal* entry = IKGoal(goal);
    return entry != nullptr ? PoseVector(entry->m_X.t) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Animator::SetGoalPosition(int goal, const Vector3f& position)
{
    if (gaitrix::human::HumanGoal* entry = IKGoal(goal))
        entry->m_X.t = PoseVector(position);
}

Quaternionf Animator::GetGoalRotation(int goal) const
{
    const gaitrix::human::HumanGoal* entry = IKGoal(goal);
    // The offset is applied in the goal's own frame, hence on the right; swapping the operands
    // would turn it about the parent axes instead.
    return entry != nullptr ? NormalizeSafe(PoseQuaternion(entry->m_X.q) * GoalOffset(goal)) : Quaternionf::identity();
}

void Animator::SetGoalRotation(int goal, const Quaternionf& rotation)
{
    // Undoes the offset that the getter adds, and normalises so that the pose receives a unit
    // rotation even from a slightly scaled input.
    if (gaitrix::human::HumanGoal* entry = IKGoal(goal))
        entry->m_X.q = PoseQuaternion(NormalizeSafe(rotation * Conjugate(GoalOffset(goal))));
}

float Animator::GetGoalWeightPosition(int goal) const
{
    const gaitrix::human::HumanGoal* entry = IKGoal(goal);
    return entry != nullptr ? entry->m_WeightT : 0.0f;
}

void Animator::SetGoalWeightPosition(int goal, float weight)
{
    if (gaitrix::human::HumanGoal* entry = IKGoal(goal))
        entry->m_WeightT = weight;
}

float Animator::GetGoalWeightRotation(int goal) const
{
    const gaitrix::human::HumanGoal* entry = IKGoal(goal);
    return entry != nullptr ? entry->m_WeightR : 0.0f;
}

void Animator::SetGoalWeightRotation(int goal, float weight)
{
    if (gaitrix::human::HumanGoal* entry = IKGoal(goal))
        entry->m_WeightR = weight;
}

// A hint has no array of its own: hint i lives in goal entry i, next to that goal's position and
// weights. The hint index therefore passes the goal range check and reports the same error.
Vector3f Animator::GetHintPosition(int hint) const
{
    const gaitrix::human::HumanGoal* entry = IKGoal(hint);
    return entry != nullptr ? PoseVector(entry->m_HintT) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Animator::SetHintPosition(int hint, const Vector3f& position)
{
    if (gaitrix::human::HumanGoal* entry = IKGoal(hint))
        entry->m_HintT = PoseVector(position);
}

float Animator::GetHintWeightPosition(int hint) const
{
    const gaitrix::human::HumanGoal* entry = IKGoal(hint);
    return entry != nullptr ? entry->m_HintWeightT : 0.0f;
}

void Animator::SetHintWeightPosition(int hint, float weight)
{
    if (gaitrix::human::HumanGoal* entry = IKGoal(hint))
        entry->m_HintWeightT = weight;
}

void Animator::SetLookAtPosition(const Vector3f& position)
{
    if (gaitrix::human::HumanPose* pose = IKPose())
        pose->m_LookAtPosition = PoseVector(position);
}

// Treats the four weights as consecutive floats starting at x, so component must be 0 to 3. The
// four setters below fix the meaning of each lane: 0 clamp, 1 body, 2 head, 3 eyes.
void Animator::SetLookAtWeightComponent(int component, float weight)
{
    if (gaitrix::human::HumanPose* pose = IKPose())
        (&pose->m_LookAtWeight.x)[component] = weight;
}

void Animator::SetLookAtClampWeight(float weight)
{
    SetLookAtWeightComponent(0, weight);
}

void Animator::SetLookAtBodyWeight(float weight)
{
    SetLookAtWeightComponent(1, weight);
}

void Animator::SetLookAtHeadWeight(float weight)
{
    SetLookAtWeightComponent(2, weight);
}

void Animator::SetLookAtEyesWeight(float weight)
{
    SetLookAtWeightComponent(3, weight);
}

// The body accessors go through BodyPose rather than IKPose, so unlike the goals they also work
// outside the IK callback.
Vector3f Animator::GetBodyPosition() const
{
    const gaitrix::human::HumanPose* pose = BodyPose();
    return pose != nullptr ? PoseVector(pose->m_RootX.t) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Animator::SetBodyPosition(const Vector3f& position)
{
    if (gaitrix::human::HumanPose* pose = BodyPose())
        pose->m_RootX.t = PoseVector(position);
}

Quaternionf Animator::GetBodyRotation() const
{
    const gaitrix::human::HumanPose* pose = BodyPose();
    return pose != nullptr ? NormalizeSafe(PoseQuaternion(pose->m_RootX.q)) : Quaternionf::identity();
}

// Stored as given; GetBodyRotation normalises when it reads the value back.
void Animator::SetBodyRotation(const Quaternionf& rotation)
{
    if (gaitrix::human::HumanPose* pose = BodyPose())
        pose->m_RootX.q = PoseQuaternion(rotation);
}

// Goes from human bone to human node to skeleton node to transform. If a bone maps to human node 5
// and entry 5 of the index array is 12, the answer is skeletonBindings[12], or on an optimised
// hierarchy the exposed child whose nameSkeletonIndex is 12.
Transform* Animator::GetBoneTransform(int humanBone)
{
    const GaitrixDataSet& set = m_AvatarDataSet;
    Avatar* avatar = GetAvatar();
    if (set.m_AvatarMemory == nullptr || avatar == nullptr || !HasHumanSkeleton(set.m_AvatarConstant))
        return nullptr;
    // A bone outside the human's numbering, one the avatar does not map, and
    // a human node without a skeleton node all answer null, never a slot
    // outside the binding's tables.
    if (humanBone < 0 || humanBone >= HumanTrait::kBoneCount)
        return nullptr;
    const gaitrix::animation::AvatarConstant& constant = *set.m_AvatarConstant;
    const int humanIndex = HumanTrait::GetBoneId(&constant, humanBone);
    // The sign is tested before the cast to unsigned, and the count before the array is read.
    if (humanIndex < 0 || UInt32(humanIndex) >= constant.m_HumanSkeletonIndexCount || constant.m_HumanSkeletonIndexArray.IsNull())
        return nullptr;
    const SInt32 skeletonIndex = constant.m_HumanSkeletonIndexArray[humanIndex];
    const OrvikEngine::Animation::AvatarBindingConstant* binding = set.m_AvatarBindingConstant;
    if (skeletonIndex < 0 || binding == nullptr)
        return nullptr;
    // The entry can itself be null, for a node that was never bound or whose transform was
    // destroyed, so callers must expect null here too.
    if (m_HasTransformHierarchy)
        return size_t(skeletonIndex) < binding->skeletonBindingsCount ? binding->skeletonBindings[skeletonIndex] : nullptr;
    // Matches the node of the transform's own name, not skeletonIndex, which is the node it
    // follows and may be another one.
    for (size_t i = 0; i < binding->exposedTransformCount; ++i)
        if (binding->exposedTransforms[i].nameSkeletonIndex == skeletonIndex)
            return binding->exposedTransforms[i].transform;
    return nullptr;
}

// A null transform is refused up front; otherwise it would compare equal to the null entry of an
// unbound node and count as a bone.
bool Animator::IsBoneTransform(const Transform* transform) const
{
    const GaitrixDataSet& set = m_AvatarDataSet;
    const OrvikEngine::Animation::AvatarBindingConstant* binding = set.m_AvatarBindingConstant;
    if (set.m_AvatarMemory == nullptr || binding == nullptr || transform == nullptr)
        return false;
    if (m_HasTransformHierarchy)
    {
        for (size_t i = 0; i < binding->skeletonBindingsCount; ++i)
            if (binding->skeletonBindings[i] == transform)
                return true;
        return false;
    }
    // An exposed child that has no skeleton node of its own name is not a bone, even though it is
    // in the table.
    for (size_t i = 0; i < binding->exposedTransformCount; ++i)
        if (binding->exposedTransforms[i].transform == transform && binding->exposedTransforms[i].nameSkeletonIndex != -1)
            return true;
    return false;
}

float Animator::GetFeetPivotActive() const
{
    return m_AvatarDataSet.m_AvatarMemory != nullptr ? m_AvatarDataSet.m_AvatarInput->m_FeetPivotActive : 0.0f;
}

// The value lives in the avatar input, so a call made before the data set has its memory is
// dropped, not remembered for later. The two switches below behave the same way.
void Animator::SetFeetPivotActive(float value)
{
    if (m_AvatarDataSet.m_AvatarMemory != nullptr)
        m_AvatarDataSet.m_AvatarInput->m_FeetPivotActive = value;
}

bool Animator::GetStabilizeFeet() const
{
    return m_AvatarDataSet.m_AvatarMemory != nullptr && m_AvatarDataSet.m_AvatarInput->m_StabilizeFeet;
}

void Animator::SetStabilizeFeet(bool value)
{
    if (m_AvatarDataSet.m_AvatarMemory != nullptr)
        m_AvatarDataSet.m_AvatarInput->m_StabilizeFeet = value;
}

bool Animator::GetLayersAffectMassCenter() const
{
    return m_AvatarDataSet.m_AvatarMemory != nullptr && m_AvatarDataSet.m_AvatarInput->m_LayersAffectMassCenter;
}

void Animator::SetLayersAffectMassCenter(bool value)
{
    if (m_AvatarDataSet.m_AvatarMemory != nullptr)
        m_AvatarDataSet.m_AvatarInput->m_LayersAffectMassCenter = value;
}

// Both foot heights come from the avatar itself, so they are available without the data set's
// memory; with no avatar they are 0.
float Animator::GetLeftFeetBottomHeight() const
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetLeftFeetBottomHeight() : 0.0f;
}

float Animator::GetRightFeetBottomHeight() const
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetRightFeetBottomHeight() : 0.0f;
}

// The return value tells whether curveID names a muscle of a human avatar, not whether a value was
// sampled. With a valid muscle but no sampled pose the result is true and out stays 0.
bool Animator::GetMuscleValue(int curveID, float* out) const
{
    *out = 0.0f;
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || !avatar->IsHuman())
        return false;
    const SInt32 index = gaitrix::animation::FindMuscleIndex(UInt32(curveID));
    if (index == -1)
        return false;
    // Reads the sampling data set, not the m_AvatarDataSet that the other accessors use.
    const GaitrixDataSet& sample = m_SampleDataSet.m_DataSet;
    if (sample.m_GenericBindingConstant != nullptr && sample.m_AvatarOutput != nullptr && sample.m_AvatarOutput->m_HumanPose != nullptr)
    {
        // Without a motion output, a default-constructed transform stands in for the motion.
        const math::xform motion =
            sample.m_AvatarOutput->m_MotionOutput != nullptr ? sample.m_AvatarOutput->m_MotionOutput->m_MotionX : math::xform();
        *out = gaitrix::animation::GetMuscleCurveValue(*sample.m_AvatarOutput->m_HumanPose, motion, index);
    }
    return true;
}
