// Bone poses of skinned mesh renderers (transforms, or the animator's
// skeleton through a binding by bone-name hash) and the bounds made from them.
#include <string>

#include "Runtime/Interfaces/AnimatorSkinMatrices.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC.h"

namespace
{
// The animator event that makes AnimatorModifiedCallback drop the binding.
const int kSkinAnimatorClearedEvent = 3;
// Counts below this stay on the stack: 31 poses do, 32 use the heap array.
const int kSkinStackPoses = 32;

// Poses on the stack for small skeletons, temporary memory above.
struct PoseArray
{
    // The data pointer may point into the object's own stack array, so a PoseArray must not be
    // copied: the copy would still point into the source. The matrices start uninitialised and
    // must be written before they are read.
    explicit PoseArray(int count) : heap(kMemTempAlloc)
    {
        if (count < kSkinStackPoses)
            data = stack;
        else
        {
            heap.resize_uninitialized(static_cast<size_t>(count));
            data = heap.data();
        }
    }
    alignas(16) Matrix4x4f stack[kSkinStackPoses];
    dynamic_array<Matrix4x4f, 16> heap;
    Matrix4x4f* data;
};

Orvik::Component* FindAncestorAnimator(Transform& from)
{
    // The search starts at the given transform itself, so the nearest animator wins. A transform
    // without a game object is passed over and the climb goes on.
    for (Transform* t = &from; t != nullptr; t = t->GetParent())
    {
        Orvik::GameObject* go = t->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        if (Orvik::Component* animator = go->QueryComponentExactTypeImplementation(CLASS_Animator))
            return animator;
    }
    return nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// Animator binding

void SkinnedMeshRenderer::ClearCachedAnimatorBinding()
{
    if (m_BoundAnimator == nullptr)
        return;
    // The event is removed while the animator pointer is still at hand. The matrix job is then
    // completed before the index array is freed, so a running job cannot be left reading it.
    m_BoundAnimator->RemoveEvent(AnimatorModifiedCallback, this);
    CompleteMatrixJob();
    m_BoneSkeletonIndices.clear_dealloc();
    m_BoundAnimator = nullptr;
}

void SkinnedMeshRenderer::AnimatorModifiedCallback(void* userData, Object*, int event)
{
    // A destroyed animator must not stay bound either.
    if (event == kSkinAnimatorClearedEvent || event == kObjectDestroyingEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearCachedAnimatorBinding();
}

// Ends in one of three states: no animator; an animator with an empty index array, which cannot be
// used for posing; or an animator with one skeleton index per bone. Callers must therefore check
// more than the animator pointer before they pose from the skeleton.
void SkinnedMeshRenderer::CreateCachedAnimatorBinding()
{
    ClearCachedAnimatorBinding();
    Mesh* mesh = m_ResolvedMesh;
    if (mesh == nullptr)
        return;
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    // Hashes and bind poses are parallel arrays with one entry per bone, so differing sizes leave
    // no valid pairing.
    if (hashes.size() != mesh->GetBindposeCount())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh);
        return;
    }
    if (QueryTransform() == nullptr)
        return;
    Transform& own = Renderer::GetTransform();
    m_BoundAnimator = FindAncestorAnimator(own);
    if (m_BoundAnimator == nullptr)
        return;
    // Registered at once, so that even an unusable binding hears of the
    // animator's end.
    m_BoundAnimator->AddEvent(AnimatorModifiedCallback, this);
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr)
        return;
    CompleteMatrixJob();
    // A renderer on the animator's own game object takes skeleton index 0 as its root and needs no
    // lookup.
    if (m_BoundAnimator->GetGameObjectPtr() == GetGameObjectPtr())
        m_RootSkeletonIndex = 0;
    else
    {
        uint32_t rootHash = mesh->GetRootBoneNameHash();
        // A zero hash means the mesh names no root bone. The renderer's own path below the
        // animator is hashed in its place.
        if (rootHash == 0)
        {
            const std::string path = CalculateTransformPath(own, &m_BoundAnimator->GetTransform());
            rootHash = CRCDone(CRCFeed(CRCBegin(), path.data(), path.size()));
        }
        // On failure the animator stays bound with no bone indices, so its events still arrive.
        if (rootHash == 0 || !animation->PathHashesToIndices(*m_BoundAnimator, &rootHash, 1, &m_RootSkeletonIndex))
            return;
    }
    // The lookup writes through a raw pointer, so the array needs its full size beforehand. If the
    // lookup fails the whole array is dropped, because an empty array is what tells other methods
    // that no indices exist.
    m_BoneSkeletonIndices.resize_initialized(hashes.size(), 0);
    if (!animation->PathHashesToIndices(*m_BoundAnimator, hashes.data(), hashes.size(), m_BoneSkeletonIndices.data()))
        m_BoneSkeletonIndices.clear_dealloc();
}

Orvik::Component* SkinnedMeshRenderer::GetAnimator()
{
    // Tries again on each call while no animator is bound, so one added later to a parent is
    // found. The result may be an animator whose bones did not match.
    if (m_BoundAnimator == nullptr)
        CreateCachedAnimatorBinding();
    return m_BoundAnimator;
}

const dynamic_array<uint16_t>& SkinnedMeshRenderer::GetOptBones()
{
    // An empty array leads to a full rebuild attempt on each call, including the climb through the
    // parents.
    if (m_BoneSkeletonIndices.empty())
        CreateCachedAnimatorBinding();
    return m_BoneSkeletonIndices;
}

dynamic_array<uint16_t>& SkinnedMeshRenderer::GetOptBonesWritable()
{
    // The caller may change the indices, so the job that could be using them has to finish first.
    CompleteMatrixJob();
    return m_BoneSkeletonIndices;
}

int SkinnedMeshRenderer::GetBindposeCount() const
{
    return m_ResolvedMesh != nullptr ? static_cast<int>(m_ResolvedMesh->GetBindposeCount()) : 0;
}

// ---------------------------------------------------------------------------
// Poses

bool SkinnedMeshRenderer::CalculateAnimatedPoses(Matrix4x4f* poses, int count)
{
    // With no bone transforms listed but bind poses in the mesh, the poses come from the
    // animator's skeleton; otherwise each comes from its own transform. Both callers read the
    // array as soon as true is returned, so it must be filled by then.
    if (m_Bones.empty() && m_ResolvedMesh != nullptr && m_ResolvedMesh->GetBindposeCount() > 0)
    {
        if (m_BoneSkeletonIndices.empty())
            CreateCachedAnimatorBinding();
        if (!HasUsableBinding() || gCalculateAnimatorSkinMatricesFunc == nullptr)
            return false;
        CalculateSkinMatricesTask* task = CreateSkinMatricesTask(poses, count, false);
        if (task == nullptr)
            return false;
        // The job function frees its task.
        gCalculateAnimatorSkinMatricesFunc(task);
        return true;
    }
    // Extra bones are ignored, but too few would leave poses unwritten.
    if (static_cast<int>(m_Bones.size()) < count)
        return false;
    bool anyResolved = false;
    for (int i = 0; i < count; ++i)
    {
        // An unset reference has ID zero and skips the resolve.
        Transform* bone = m_Bones[i].GetInstanceID() != 0 ? dynamic_pptr_cast<Transform*>(m_Bones[i]) : nullptr;
        if (bone != nullptr)
        {
            poses[i] = bone->GetLocalToWorldMatrix();
            anyResolved = true;
        }
        else
        {
            // A missing bone gets the identity, so its entry is still defined and its box is taken
            // as if given in world space.
            poses[i].SetIdentity();
        }
    }
    // One resolved bone is enough. A count of zero returns false, which sends a renderer without
    // bind poses to the fallback box.
    return anyResolved;
}

// ---------------------------------------------------------------------------
// Bounds

bool SkinnedMeshRenderer::CalculateBoneBasedBounds(const Matrix4x4f* poses, int count, MinMaxAABB& bounds)
{
    Mesh* mesh = m_ResolvedMesh;
    // The bounds output is written only on success; on any failure the caller's value stays
    // untouched.
    if (mesh == nullptr || !mesh->VerifyBoneIndices(static_cast<uint32_t>(count)))
        return false;
    const dynamic_array<MinMaxAABB>& boxes = mesh->GetCachedBonesBounds();
    if (static_cast<int>(boxes.size()) < count)
        return false;
    MinMaxAABB result;
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = boxes[i];
        // An empty box encloses nothing, and transforming it would add meaningless corners.
        if (box.IsEmpty())
            continue;
        AABB moved;
        // The result is in whatever space the poses lead to: world space for plain poses, root
        // space once CalculateRootLocalSpaceBounds has multiplied them.
        TransformAABB(AABB(box), poses[i], moved);
        result.Encapsulate(moved.GetMin());
        result.Encapsulate(moved.GetMax());
    }
    bounds = result;
    return true;
}

bool SkinnedMeshRenderer::CalculateRootLocalSpaceBounds(MinMaxAABB& bounds)
{
    const int n = GetBindposeCount();
    PoseArray poses(n);
    const Matrix4x4f w = GetRootTransform().GetWorldToLocalMatrix();
    if (!CalculateAnimatedPoses(poses.data, n))
        return false;
    for (int i = 0; i < n; ++i)
        poses.data[i] = w * poses.data[i];
    return CalculateBoneBasedBounds(poses.data, n, bounds);
}

// Fills the world matrix, the transform type and both boxes. Boxes come either from the current
// poses or from the cached root-space box in m_AABB, which is rebuilt only while dirty.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    if (QueryTransform() == nullptr)
        return;
    Transform& root = GetRootTransform();
    Vector3f p;
    Quaternionf q;
    TransformType t = root.GetPositionAndRotationWithTransformType(p, q);
    TransformInfo& info = GetWritableTransformInfo();
    Mesh* mesh = m_ResolvedMesh;
    bool skinned = true;
    bool fullMatrix = false;
    if (mesh != nullptr && !mesh->HasBoneWeights())
    {
        // Not re-posed by skinning: drawn with the root's scale.
        skinned = false;
        if (m_AttachedCloth == nullptr && t != kTransformNoScale)
        {
            info.worldMatrix = root.GetLocalToWorldMatrix();
            // The type is derived again from the actual matrix, so it agrees with what is drawn.
            t = ComputeTransformType(info.worldMatrix, 0.00001f);
            info.transformType = t;
            fullMatrix = true;
        }
    }
    if (!fullMatrix)
    {
        // Skinned vertices already carry the scale.
        info.transformType = static_cast<TransformType>(t & kTransformMirrored);
        info.worldMatrix.SetTR(p, q);
        if (m_UpdateWhenOffscreen && skinned)
        {
            const int n = GetBindposeCount();
            PoseArray poses(n);
            MinMaxAABB bounds;
            if (CalculateAnimatedPoses(poses.data, n) && CalculateBoneBasedBounds(poses.data, n, bounds))
            {
                // These poses are in world space, so the world box comes first and the local one
                // is derived from it. The early return leaves m_AABB and its dirty flag alone, and
                // the box is computed afresh on each update.
                info.worldAABB = AABB(bounds);
                InverseTransformAABB(info.worldAABB, p, q, info.localAABB);
                return;
            }
        }
    }
    if (m_DirtyAABB)
    {
        if (skinned || mesh == nullptr)
        {
            MinMaxAABB bounds;
            if (CalculateRootLocalSpaceBounds(bounds) && !bounds.IsEmpty())
            {
                m_AABB = AABB(bounds);
                m_DirtyAABB = false;
            }
            else
            {
                // The dirty flag stays set, so the next update tries again, for example once the
                // bones can be resolved.
                m_AABB = AABB(Vector3f::zero, Vector3f::zero);
            }
        }
        else
        {
            m_AABB = mesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
    }
    // Without scale, position and rotation are the whole transform, so the cached box already is
    // the local box.
    if (t == kTransformNoScale)
    {
        info.localAABB = m_AABB;
        TransformAABB(m_AABB, p, q, info.worldAABB);
    }
    else
    {
        Matrix4x4f m;
        root.CalculateTransformMatrix(m);
        TransformAABB(m_AABB, m, info.worldAABB);
        Matrix4x4f inverse;
        inverse.SetTRInverse(p, q);
        // The local box is relative to position and rotation alone, so the product leaves the
        // scale in. With an unrotated root at x 5 and scale 2, m maps x to 2x + 5 and the inverse
        // takes away 5. A box with centre 0 and extent 1 then has local extent 2, and its world
        // centre is 5.
        TransformAABB(m_AABB, inverse * m, info.localAABB);
    }
}
