#include "Runtime/Animation/GaitrixAnimation.h"

#include <cmath>
#include <cstring>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"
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
    // One reciprocal instead of four divisions; a rotation too short to
    // normalise is the identity.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < Vector3f::epsilon)
        return Quaternionf::identity();
    const float inverse = 1.0f / length;
    return Quaternionf(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse);
}

// The matrix of a translation, a unit rotation and a scale.
void WriteTRS(Matrix4x4f& m, const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    float* d = m.GetPtr();
    d[0] = (1.0f - (yy + zz)) * s.x;
    d[1] = (xy + wz) * s.x;
    d[2] = (xz - wy) * s.x;
    d[3] = 0.0f;
    d[4] = (xy - wz) * s.y;
    d[5] = (1.0f - (xx + zz)) * s.y;
    d[6] = (yz + wx) * s.y;
    d[7] = 0.0f;
    d[8] = (xz + wy) * s.z;
    d[9] = (yz - wx) * s.z;
    d[10] = (1.0f - (xx + yy)) * s.z;
    d[11] = 0.0f;
    d[12] = t.x;
    d[13] = t.y;
    d[14] = t.z;
    d[15] = 1.0f;
}

// a x b, each column of the result a sum of a's columns weighted by b's
// column (four lanes at a time).
void MultiplyByColumns(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    const float* ac = a.GetPtr();
    float bc[16];
    std::memcpy(bc, b.GetPtr(), sizeof(bc));
    float result[16];
    for (int col = 0; col < 4; ++col)
        for (int lane = 0; lane < 4; ++lane)
            result[col * 4 + lane] =
                ac[lane] * bc[col * 4] + ac[4 + lane] * bc[col * 4 + 1] + ac[8 + lane] * bc[col * 4 + 2] + ac[12 + lane] * bc[col * 4 + 3];
    std::memcpy(out.GetPtr(), result, sizeof(result));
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
    SharedMeshData* shared = task->bindPoseSource;

    gaitrix::skeleton::SkeletonPose* poseToFree = nullptr;
    const gaitrix::skeleton::SkeletonPose* pose = animator.GetGlobalSpaceSkeletonPose(&poseToFree);
    if (pose != nullptr && pose->m_Count > 0)
    {
        const UInt32 nodes = pose->m_Count;
        const Matrix4x4f* bindPoses = nullptr;
        if (shared != nullptr)
        {
            // The mesh may have lost bind poses since the renderer bound: the
            // plain matrices then, never a read past the array.
            const dynamic_array<Matrix4x4f, 16>& binds = shared->m_Skinning.m_BindPose;
            if (binds.size() >= size_t(count))
                bindPoses = binds.data();
            else
                ErrorString(
                    Format("The mesh holds %d bind poses for %d bones: its skin matrices are the bones' own.", int(binds.size()), count));
        }
        if (bindPoses != nullptr)
        {
            // base x TRS x bind pose in one pass, the base being the inverse
            // of the root node's translation and rotation (unit scale): the
            // base folds into each bone's translation and rotation, which
            // leaves one matrix product per bone.
            const UInt32 root = task->rootNode >= 0 && UInt32(task->rootNode) < nodes ? UInt32(task->rootNode) : 0;
            const Quaternionf inverse = Conjugate(PoseRotation(pose->m_X[root].q));
            const Vector3f origin = PoseVector(pose->m_X[root].t);
            for (int i = 0; i < count; ++i)
            {
                const UInt32 node = task->nodeIndices[i];
                Matrix4x4f bone;
                if (node < nodes)
                {
                    const math::xform& x = pose->m_X[node];
                    WriteTRS(bone, RotateVectorByQuat(inverse, PoseVector(x.t) - origin), inverse * PoseRotation(x.q), PoseVector(x.s));
                }
                else
                    WriteTRS(bone, RotateVectorByQuat(inverse, -origin), inverse, Vector3f(1.0f, 1.0f, 1.0f));
                MultiplyByColumns(bone, bindPoses[i], output[i]);
            }
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                const UInt32 node = task->nodeIndices[i];
                if (node < nodes)
                {
                    const math::xform& x = pose->m_X[node];
                    WriteTRS(output[i], PoseVector(x.t), PoseRotation(x.q), PoseVector(x.s));
                }
                else
                    output[i].SetIdentity();
            }
        }
    }
    else
    {
        // No base without a pose: the identity, not multiplied.
        ErrorString("no animated pose. thread failure.");
        for (int i = 0; i < count; ++i)
            output[i].SetIdentity();
    }
    Animator::FreeGlobalSpaceSkeletonPose(poseToFree);
    if (shared != nullptr)
        shared->Release(kMemVertexData);
    ORVIK_FREE(kMemTempJobAlloc, task);
}
