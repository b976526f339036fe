/*
 * Switches an animated character between a full bone hierarchy and a flat one, and back.
 * Optimising detaches the skinned renderers from their bones, moves skeleton transforms up under
 * the avatar root and destroys the objects nothing keeps. Deoptimising turns node hashes into
 * paths, finds or creates a transform for nodes with a known path, then binds the renderers again
 * by hash. Both directions start at SwitchableAnimator and end by setting the flag it tests, so
 * asking twice for one layout changes nothing.
 */
#include "Runtime/Animation/AnimatorUtility.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectSearches.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace
{
// The animator of the game object when it can switch to the layout asked
// for (hierarchy false: optimising), with its avatar and skeleton.
Animator* SwitchableAnimator(Orvik::GameObject& go, bool hasHierarchy)
{
    Animator* animator = go.QueryComponent<Animator>();
    if (animator == nullptr || !animator->IsOptimizable() || animator->GetHasTransformHierarchy() != hasHierarchy)
        return nullptr;
    const gaitrix::animation::AvatarConstant* constant = animator->GetAvatar()->GetAsset();
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return nullptr;
    return animator;
}

// Returns a pointer into the given string: "Hips/Spine" gives the address of "Spine", a path
// without a slash the path itself. DeoptimizeTransformHierarchy compares and subtracts these
// pointers.
const char* LastComponent(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Lists a transform ahead of its children, so a parent has a lower index than its descendants.
// RemoveUnnecessaryTransforms needs this order.
void CollectTransforms(Transform& transform, dynamic_array<Transform*>& out)
{
    out.push_back(&transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectTransforms(transform.GetChild(i), out);
}

void SkinnedRenderersBelow(Transform& root, dynamic_array<Orvik::Component*>& out)
{
    GetComponentsInChildren(root.GetGameObject(), true, CLASS_SkinnedMeshRenderer, out);
}

// The transform of the node with the path hash under the root, else null.
Transform* NodeTransform(const gaitrix::skeleton::Skeleton& skeleton, const std::vector<OrvikStr>& paths, Transform& root, UInt32 hash)
{
    const SInt32 node = gaitrix::skeleton::SkeletonFindNode(skeleton, hash);
    if (node < 0 || size_t(node) >= paths.size())
        return nullptr;
    return FindRelativeTransformWithPath(root, paths[size_t(node)].c_str(), false);
}
} // namespace

void GetNonSkeletonTransformsRecursive(const gaitrix::skeleton::Skeleton& skeleton, Transform& root, Transform& transform,
                                       dynamic_array<Transform*>& out)
{
    // The path is relative to the root and its CRC32 is looked up among the skeleton's node
    // hashes.
    const std::string path = CalculateTransformPath(transform, &root);
    if (gaitrix::skeleton::SkeletonFindNode(skeleton, gaitrix::processCRC32(path.c_str())) == -1)
    {
        out.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        GetNonSkeletonTransformsRecursive(skeleton, root, transform.GetChild(i), out);
}

void FlattenSkeletonTransformHierarchyRecurse(const dynamic_array<Transform*>& nonSkeleton, Transform& root, Transform& transform)
{
    // The index moves on only past a child that stays, as one sent to the root drops out of this
    // list. With children A, B, C and only B staying, i is 0 for A, 0 for B and 1 for C. The
    // transform passed in must not be the root itself.
    int i = 0;
    while (i < transform.GetChildrenCount())
    {
        Transform& child = transform.GetChild(i);
        if (std::find(nonSkeleton.begin(), nonSkeleton.end(), &child) != nonSkeleton.end())
        {
            ++i;
            continue;
        }
        child.SetParent(&root, kKeepWorldPose);
        FlattenSkeletonTransformHierarchyRecurse(nonSkeleton, root, child);
    }
}

void RemoveUnnecessaryTransforms(Orvik::GameObject& go, const OrvikStr* exposedNames, size_t exposedCount)
{
    Transform& top = go.GetComponent<Transform>();
    dynamic_array<Transform*> transforms;
    CollectTransforms(top, transforms);
    std::vector<bool> kept(transforms.size());
    auto indexOf = [&](const Transform* t) { return size_t(std::find(transforms.begin(), transforms.end(), t) - transforms.begin()); };
    // The transform counts as one component, so more than one means the object carries something
    // else. An animator's own object passes this way.
    for (size_t i = 0; i < transforms.size(); ++i)
        kept[i] = transforms[i]->GetGameObject().GetComponentCount() > 1;
    for (size_t e = 0; e < exposedCount; ++e)
        if (Transform* exposed = FindRelativeTransformWithPath(top, exposedNames[e].c_str(), false))
        {
            const size_t index = indexOf(exposed);
            if (index < kept.size())
                kept[index] = true;
        }
    // Children come after their parents: one backward pass keeps every
    // ancestor of a kept transform.
    for (size_t i = transforms.size(); i-- > 0;)
        if (kept[i] && transforms[i]->GetParent() != nullptr)
        {
            // With Root, Hips, Spine, Head at 0 to 3 and only Head kept, 3 marks 2, 2 marks 1 and
            // 1 marks 0. A parent outside the list gives transforms.size() and is ignored.
            const size_t parent = indexOf(transforms[i]->GetParent());
            if (parent < kept.size())
                kept[parent] = true;
        }
    // Backward again, so a child goes before its parent. From the front, a destroyed parent would
    // take its children along and leave dead pointers in the list.
    for (size_t i = transforms.size(); i-- > 0;)
        if (!kept[i])
            DestroyObjectHighLevel(&transforms[i]->GetGameObject(), false);
}

void OptimizeTransformHierarchy(Orvik::GameObject& go, const OrvikStr* exposedPaths, size_t exposedCount)
{
    Animator* animator = SwitchableAnimator(go, true);
    if (animator == nullptr)
        return;
    Transform& root = animator->GetAvatarRoot();
    const gaitrix::skeleton::Skeleton& skeleton = *animator->GetAvatar()->GetAsset()->m_AvatarSkeleton;

    dynamic_array<Orvik::Component*> renderers;
    SkinnedRenderersBelow(root, renderers);
    for (Orvik::Component* component : renderers)
    {
        SkinnedMeshRenderer& renderer = *static_cast<SkinnedMeshRenderer*>(component);
        // The renderer takes over the world pose of its root bone while that bone still exists,
        // and drops its bone references before bones are destroyed.
        if (Transform* rootBone = renderer.GetRootBone())
            renderer.GetComponent<Transform>().SetPositionAndRotation(rootBone->GetPosition(), rootBone->GetRotation());
        renderer.SetRootBone(PPtr<Transform>());
        renderer.SetBones(dynamic_array<PPtr<Transform>>());
    }

    dynamic_array<Transform*> nonSkeleton;
    // Collected before anything moves, since flattening changes the paths this test hashes.
    GetNonSkeletonTransformsRecursive(skeleton, root, root, nonSkeleton);
    // A copy of the child list, because flattening adds children to the root during the loop.
    std::vector<Transform*> children;
    for (int i = 0; i < root.GetChildrenCount(); ++i)
        children.push_back(&root.GetChild(i));
    for (Transform* child : children)
        FlattenSkeletonTransformHierarchyRecurse(nonSkeleton, root, *child);

    std::vector<OrvikStr> names;
    // Flattened bones hang directly under the root, so an exposed "Hips/Spine/Hand" is now found
    // as "Hand".
    for (size_t i = 0; i < exposedCount; ++i)
        names.push_back(LastComponent(exposedPaths[i].c_str()));
    RemoveUnnecessaryTransforms(animator->GetGameObject(), names.data(), names.size());
    animator->SetHasTransformHierarchy(false);
}

void DeoptimizeTransformHierarchy(Orvik::GameObject& go)
{
    Animator* animator = SwitchableAnimator(go, false);
    if (animator == nullptr)
        return;
    Avatar& avatar = *animator->GetAvatar();
    const gaitrix::animation::AvatarConstant& constant = *avatar.GetAsset();
    const gaitrix::skeleton::Skeleton& skeleton = *constant.m_AvatarSkeleton;
    const gaitrix::skeleton::SkeletonPose* defaultPose = constant.m_DefaultPose.IsNull() ? nullptr : constant.m_DefaultPose.Get();
    Transform& root = animator->GetAvatarRoot();

    std::vector<OrvikStr> paths(skeleton.m_Count);
    for (UInt32 i = 0; i < skeleton.m_Count; ++i)
    {
        // A node whose hash is not in the table keeps an empty path and is passed over below.
        const auto found = avatar.GetTOS().find(skeleton.m_ID[i]);
        if (found != avatar.GetTOS().end())
            paths[i] = found->second;
    }

    // Node 0 gets no transform here. The parent path of a later node must already resolve, so
    // parents have to be placed before their children.
    for (UInt32 i = 1; i < skeleton.m_Count; ++i)
    {
        const OrvikStr& path = paths[i];
        if (path.empty())
            continue;
        const char* name = LastComponent(path.c_str());
        // A bone that stayed exposed is found by its name and reused.
        Transform* bone = FindTransformWithName(&root, name);
        if (bone == nullptr)
            bone = &CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr).GetComponent<Transform>();
        Transform* parent = &root;
        if (name != path.c_str())
        {
            // For "Hips/Spine" the name starts at offset 5, so the parent path is the first 4
            // characters, "Hips".
            const std::string parentPath(path.c_str(), size_t(name - path.c_str() - 1));
            parent = FindRelativeTransformWithPath(root, parentPath.c_str(), false);
        }
        if (parent == nullptr || parent == bone)
            continue;
        bone->SetParent(parent, kKeepWorldPose);
        // Local values of the default pose replace the kept world pose. Without a default pose, or
        // past its end, the bone keeps its world pose.
        if (defaultPose != nullptr && i < defaultPose->m_Count)
        {
            const math::xform& x = defaultPose->m_X[i];
            bone->SetLocalPosition(Vector3f(x.t.x, x.t.y, x.t.z));
            bone->SetLocalRotation(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
            bone->SetLocalScale(Vector3f(x.s.x, x.s.y, x.s.z));
        }
    }

    // Comes after the rebuild, because NodeTransform finds bones by their full path.
    dynamic_array<Orvik::Component*> renderers;
    SkinnedRenderersBelow(root, renderers);
    for (Orvik::Component* component : renderers)
    {
        SkinnedMeshRenderer& renderer = *static_cast<SkinnedMeshRenderer*>(component);
        Mesh* mesh = renderer.GetMesh();
        Transform* rootBone = nullptr;
        if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0)
            rootBone = NodeTransform(skeleton, paths, root, mesh->GetRootBoneNameHash());
        Transform& own = renderer.GetComponent<Transform>();
        if (rootBone != &own)
            renderer.SetRootBone(PPtr<Transform>(rootBone));
        if (mesh == nullptr)
            continue;
        // A hash without a transform adds a null entry instead of being left out, so that bone n
        // still matches hash n.
        dynamic_array<PPtr<Transform>> bones;
        for (UInt32 hash : mesh->GetBoneNameHashes())
            bones.push_back(PPtr<Transform>(NodeTransform(skeleton, paths, root, hash)));
        renderer.SetBones(bones);
    }
    animator->SetHasTransformHierarchy(true);
}
