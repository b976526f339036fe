/*
 * Derives boxes and corner points for a game object from what its renderer reports, looking the
 * renderer up afresh on each call. The world box is the renderer's own answer, while the local box
 * and the unskinned corners are carried between spaces with matrices taken from the transform.
 */
#include "Runtime/Graphics/GameObjectBounds.h"

#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The game object's renderer (of the renderer class or one derived), or null.
Renderer* FindRenderer(Orvik::GameObject& go)
{
    return dynamic_cast<Renderer*>(go.QueryComponentImplementation(CLASS_Renderer));
}

bool HasZeroExtent(const AABB& box)
{
    return box.m_Extent == Vector3f::zero;
}
} // namespace

bool CalculateWorldAABB(Orvik::GameObject& go, AABB& out)
{
    Renderer* renderer = FindRenderer(go);
    if (renderer == nullptr)
    {
        out = AABB::zero;
        return false;
    }
    renderer->GetWorldAABB(out);
    if (HasZeroExtent(out))
    {
        // The centre is dropped too, so a failed call gives exactly AABB::zero rather than an
        // empty box at some position.
        out = AABB::zero;
        return false;
    }
    return true;
}

AABB CalculateWorldAABB(Orvik::GameObject& go)
{
    AABB box;
    CalculateWorldAABB(go, box);
    return box;
}

bool CalculateLocalAABB(Orvik::GameObject& go, AABB& out)
{
    Renderer* renderer = FindRenderer(go);
    Transform* transform = go.QueryComponentTransform();
    if (renderer == nullptr || transform == nullptr)
    {
        out = AABB::zero;
        return false;
    }
    renderer->RefreshTransformInfo();
    const TransformInfo& info = renderer->GetTransformInfo();
    if (HasZeroExtent(info.localAABB))
    {
        out = AABB::zero;
        return false;
    }
    // The right-hand matrix applies first: the renderer's box goes to world space, then back into
    // the transform's own space.
    const Matrix4x4f toLocal = transform->GetWorldToLocalMatrix() * info.worldMatrix;
    TransformAABB(info.localAABB, toLocal, out);
    return true;
}

// For a zero-sized box the corners are still written before the answer is false.
bool CalculateAABBCornerVertices(Orvik::GameObject& go, Vector3f out[8])
{
    Renderer* renderer = FindRenderer(go);
    if (renderer == nullptr)
        return false;
    AABB box;
    if (renderer->IsDerivedFrom(CLASS_SkinnedMeshRenderer))
    {
        // Skinned bounds already follow the bones in world space.
        renderer->GetWorldAABB(box);
        box.GetVertices(out);
    }
    else
    {
        Transform* transform = renderer->QueryTransform();
        if (transform == nullptr)
            return false;
        renderer->GetLocalAABB(box);
        Vector3f corners[8];
        box.GetVertices(corners);
        const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrix();
        // Moving the corners rather than the box keeps a rotated box tight instead of growing it
        // along the world axes.
        TransformPoints3x4(localToWorld, corners, out, 8);
    }
    return !HasZeroExtent(box);
}
