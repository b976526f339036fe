/*
 * Filters lists of node indices for scene culling and for shadow casters. Two of the functions
 * fill a list from a range, and the rest narrow an existing list by writing the survivors over its
 * start. An index names the same object in the node and box arrays, so the two must run parallel.
 * Step 1 fills a scene list that the frustum, occlusion and layer distance tests can then narrow;
 * a caster volume test fills a shadow list for the loop of the light's type.
 */
#include "Runtime/Camera/Culling/CullingLoops.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Interfaces/IUmbra.h"

void ProcessIndexListIsNodeVisibleStep1(const SceneCullingParameters& parameters, const SceneNode* nodes, int begin, int end,
                                        IndexList& list)
{
    // The buffer needs room for end - begin entries, as nothing checks it here. Stored values are
    // node indices, not offsets from begin.
    int* out = list.indices;
    int count = 0;
    for (int i = begin; i < end; ++i)
    {
        if (IsNodeVisibleFast(nodes[i], parameters))
            out[count++] = i;
    }
    list.size = count;
}

void CullObjectsWithoutUmbra(const SceneCullingParameters& parameters, const AABB* boxes, IndexList& list)
{
    int* indices = list.indices;
    int kept = 0;
    for (int k = 0; k < list.size; ++k)
    {
        const int index = indices[k];
        // kept never passes k, so a write cannot destroy an unread entry. If 5 fails in the list
        // 4, 5, 6, then 6 moves to slot 1 and the size becomes 2.
        if (IntersectAABBPlaneBoundsOptimized(boxes[index], parameters.optimizedCullingPlanes, parameters.cullingPlaneCount))
            indices[kept++] = index;
    }
    list.size = kept;
}

void CullDynamicObjectsUmbra(const AABB* boxes, const Umbra::OcclusionBuffer* buffer, IndexList& list)
{
    if (IUmbra* umbra = GetIUmbra())
        umbra->CullDynamicObjectsUmbra(boxes, buffer, list);
}

void ProcessIndexListIsNodeVisibleStep2(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* boxes,
                                        IndexList& list)
{
    // In other modes the slow test returns true, so the pass would change nothing.
    if (parameters.layerCull != kLayerCullPlanar && parameters.layerCull != kLayerCullSpherical)
        return;
    int* indices = list.indices;
    int kept = 0;
    for (int k = 0; k < list.size; ++k)
    {
        const int index = indices[k];
        // Relies on step 1: this test checks neither the renderer nor the LOD mask.
        if (IsNodeVisibleSlow(nodes[index], boxes[index], parameters))
            indices[kept++] = index;
    }
    list.size = kept;
}

void ProcessIndexListIsNodeVisibleInOut(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* boxes,
                                        IndexList& list)
{
    int* indices = list.indices;
    int kept = 0;
    for (int k = 0; k < list.size; ++k)
    {
        const int index = indices[k];
        if (IsNodeVisible(nodes[index], boxes[index], parameters))
            indices[kept++] = index;
    }
    list.size = kept;
}

void CullShadowCastersWithoutUmbra(IndexList& list, const SceneCullingParameters& parameters, const AABB* boxes, int begin, int end)
{
    int* out = list.indices;
    int count = 0;
    for (int i = begin; i < end; ++i)
    {
        // Nodes are not consulted, so an entry without a renderer can pass until CullCastersCommon
        // drops it.
        if (IntersectAABBPlaneBoundsOptimized(boxes[i], parameters.optimizedCullingPlanes, parameters.cullingPlaneCount))
            out[count++] = i;
    }
    list.size = count;
}

bool CullCastersCommon(const ShadowCullContext& context, const SceneNode& node, const AABB& box)
{
    const BaseRenderer* renderer = node.renderer;
    // CullSpotShadows dereferences the renderer relying on this null check.
    if (renderer == nullptr || renderer->GetShadowCastingMode() == kShadowCastingOff)
        return false;
    if (context.excludeLightmapped && renderer->GetLightmapIndex(kStaticLightmap) != BaseRenderer::kNoLightmap)
        return false;
    // The bound comes first because shifting a 32-bit mask by 32 or more is undefined, and the
    // layer also indexes the distances below.
    if (node.layer >= 32 || ((context.casterLayerMask >> node.layer) & 1u) == 0)
        return false;
    const ShadowCullData& data = *context.shadowCullData;
    const float distance = data.layerCullDistances[node.layer];
    if (distance == 0.0f)
        return true;
    // Only the box's centre counts here, not its size.
    if (data.layerCullSpherical)
        return SqrMagnitude(box.m_Center - data.eyePos) <= distance * distance;
    // With normal (0, 0, -1), distance 4.2 and baseFarDistance 2, the plane lies at z = 6.2, and a
    // box reaching below that is kept.
    const Plane plane(data.shadowCullPlanes[kPlaneFrustumFar].normal, distance + data.baseFarDistance);
    return IntersectAABBPlaneBounds(box, &plane, 1);
}

void CullDirectionalShadows(IndexList& list, const SceneNode* nodes, const AABB* boxes, const DirectionalCullContext& context)
{
    int kept = 0;
    for (int k = 0; k < list.size; ++k)
    {
        const int index = list.indices[k];
        // A directional light adds no volume test of its own.
        if (CullCastersCommon(context, nodes[index], boxes[index]))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

void CullPointShadows(IndexList& list, const SceneNode* nodes, const AABB* boxes, const PointCullContext& context)
{
    int kept = 0;
    for (int k = 0; k < list.size; ++k)
    {
        const int index = list.indices[k];
        if (CullCastersCommon(context, nodes[index], boxes[index]) && IntersectAABBSphere(boxes[index], context.lightSphere))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

void CullSpotShadows(IndexList& list, const SceneNode* nodes, const AABB* boxes, const SpotCullContext& context)
{
    int kept = 0;
    for (int k = 0; k < list.size; ++k)
    {
        const int index = list.indices[k];
        const SceneNode& node = nodes[index];
        // The world-space test needs no matrix work, so it runs before the products and plane
        // extraction below.
        if (!CullCastersCommon(context, node, boxes[index]) || !IntersectAABBFrustumFull(boxes[index], context.spotFrustumPlanes))
            continue;
        // The spot's frustum in the renderer's own space against its local box.
        const TransformInfo& info = node.renderer->GetTransformInfo();
        // A local point passes through worldMatrix, lightMatrix and the projection in turn, so
        // planes extracted from toClip lie in the renderer's local space.
        const Matrix4x4f toLight = context.lightMatrix * info.worldMatrix;
        const Matrix4x4f toClip = context.projectionMatrix * toLight;
        Plane planes[kPlaneFrustumNum];
        ExtractProjectionPlanes(toClip, planes);
        // A rotated object's world box is looser than its local one: a unit cube turned 45 degrees
        // about one axis spans about 1.41 on the other two.
        if (IntersectAABBFrustumFull(info.localAABB, planes))
            list.indices[kept++] = index;
    }
    list.size = kept;
}
