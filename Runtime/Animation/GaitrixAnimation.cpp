#include "Runtime/Animation/GaitrixAnimation.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Interfaces/AnimatorSkinMatrices.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace
{
// Node indices travel as 16 bits; 0xFFFF marks a bone that names no node.
const unsigned short kNoNode = 0xFFFF;

Vector3f PoseVector(const math::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf PoseRotation(const math::float4& q)
{
    return NormalizeSafe(Quaternionf(q.x, q.y, q.z, q.w));
}
} // namespace

bool GaitrixAnimation::PathHashesToIndices(Orvik::Component& component, const unsigned int* hashes, size_t count,
                                           unsigned short* outIndices)
{
    Animator* animator = dynamic_cast<Animator*>(&component);
    if (animator == nullptr || animator->GetHasTransformHierarchy())
        return false;
    const gaitrix::animation::AvatarConstant* constant = animator->GetAvatarConstant();
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return false;
    if (count == 0)
        return true;
    const gaitrix::skeleton::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    for (size_t i = 0; i < count; ++i)
    {
        const SInt32 node = gaitrix::skeleton::SkeletonFindNode(skeleton, hashes[i]);
        // A node past the 16-bit range would alias another one: not found.
        if (node < 0 || node >= SInt32(kNoNode))
        {
            outIndices[i] = kNoNode;
            Avatar* avatar = animator->GetAvatar();
            ErrorStringObject(
                Format("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is generated in "
                       "optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
                       avatar != nullptr ? avatar->GetName() : "NULL"),
                avatar);
            return false;
        }
        outIndices[i] = static_cast<unsigned short>(node);
    }
    return true;
}

void GaitrixAnimation::RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding)
{
    OrvikEngine::Animation::GetGenericAnimationBindingCache().RegisterIAnimationBinding(classID, customType, binding);
}

JobFence& GaitrixAnimation::GetReadWriteGlobalSpaceSkeletonPoseFence(Orvik::Component* animator)
{
    return static_cast<Animator*>(animator)->GetGlobalSpacePoseFence();
}

void DoCalculateAnimatorSkinMatrices(void* data)
{
    CalculateSkinMatricesTask* task = static_cast<CalculateSkinMatricesTask*>(data);
    const Animator& animator = *static_cast<const Animator*>(task->animator);
    const int count = task->boneCount > 0 ? task->boneCount : 0;
    Matrix4x4f* output = task->output;

    gaitrix::skeleton::SkeletonPose* poseToFree = nullptr;
    const gaitrix::skeleton::SkeletonPose* pose = animator.GetGlobalSpaceSkeletonPose(&poseToFree);
    Matrix4x4f base;
    bool hasBase = false;
    if (pose != nullptr && pose->m_Count > 0)
    {
        const UInt32 nodes = pose->m_Count;
        const UInt32 root = task->rootNode >= 0 && UInt32(task->rootNode) < nodes ? UInt32(task->rootNode) : 0;
        const math::xform& rootX = pose->m_X[root];
        // The inverse of the root's translation and rotation (unit scale).
        base.SetTRInverse(PoseVector(rootX.t), PoseRotation(rootX.q));
        hasBase = true;
        for (int i = 0; i < count; ++i)
        {
            const UInt32 node = task->nodeIndices[i];
            if (node < nodes)
            {
                const math::xform& x = pose->m_X[node];
                output[i].SetTRS(PoseVector(x.t), PoseRotation(x.q), PoseVector(x.s));
            }
            else
                output[i].SetIdentity();
        }
    }
    else
    {
        ErrorString("no animated pose. thread failure.");
        for (int i = 0; i < count; ++i)
            output[i].SetIdentity();
    }
    Animator::FreeGlobalSpaceSkeletonPose(poseToFree);

    if (SharedMeshData* shared = task->bindPoseSource)
    {
        const dynamic_array<Matrix4x4f, 16>& bindPoses = shared->m_Skinning.m_BindPose;
        // The mesh may have lost bind poses since the renderer bound: the
        // plain matrices then, never a read past the array.
        if (hasBase && bindPoses.size() >= size_t(count))
        {
            for (int i = 0; i < count; ++i)
            {
                Matrix4x4f bone;
                MultiplyMatrices4x4(&output[i], &bindPoses[size_t(i)], &bone);
                MultiplyMatrices4x4(&base, &bone, &output[i]);
            }
        }
        else if (hasBase)
            ErrorString(
                Format("The mesh holds %d bind poses for %d bones: its skin matrices are the bones' own.", int(bindPoses.size()), count));
        shared->Release(kMemVertexData);
    }
    ORVIK_FREE(kMemTempJobAlloc, task);
}
