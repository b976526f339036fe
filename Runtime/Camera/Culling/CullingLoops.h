// The low-level culling loops over index lists: the per-node visibility tests
// of scene culling and the shadow-caster tests of directional, point and spot
// lights. Every filter compacts its list in place and keeps the order. They run
// inside culling jobs: they read nodes, boxes and parameters only.
#pragma once

#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/Intersection.h"

struct ShadowCullData;
namespace Umbra
{
class OcclusionBuffer;
}

// Step 1, no box needed: the layer is in the culling mask, the node holds a
// renderer and is not disabled, and its LOD group shows one of its levels.
inline bool IsNodeVisibleFast(const SceneNode& node, const SceneCullingParameters& parameters)
{
    if (node.layer >= 32 || ((parameters.cullingMask >> node.layer) & 1u) == 0)
        return false;
    if (node.renderer == nullptr || node.disable)
        return false;
    if (node.lodIndexMask != 0)
    {
        // A node naming a LOD data set or group that does not exist shows no level.
        if (node.lodDataIndex >= parameters.lodDataSetCount)
            return false;
        const LODDataSet& set = parameters.lodDataSets[node.lodDataIndex];
        if (node.lodGroupIndex >= set.count || (node.lodIndexMask & set.masks[node.lodGroupIndex]) == 0)
            return false;
    }
    return true;
}

// Step 2: the layer cull distance (the node's layer is 0..31, step 1 passed).
inline bool IsNodeVisibleSlow(const SceneNode& node, const AABB& box, const SceneCullingParameters& parameters)
{
    const float distance = parameters.layerFarCullDistances[node.layer & 31];
    if (parameters.layerCull == kLayerCullSpherical)
        return distance == 0.0f || SqrMagnitude(box.m_Center - parameters.position) <= distance * distance;
    if (parameters.layerCull == kLayerCullPlanar)
    {
        const Plane plane(parameters.cullingPlanes[kPlaneFrustumFar].normal, distance);
        return IntersectAABBPlaneBounds(box, &plane, 1);
    }
    return true;
}

inline bool IsNodeVisible(const SceneNode& node, const AABB& box, const SceneCullingParameters& parameters)
{
    return IsNodeVisibleFast(node, parameters) && IsNodeVisibleSlow(node, box, parameters);
}

// Writes the indices of [begin, end) that pass step 1 into list (from its start).
void ProcessIndexListIsNodeVisibleStep1(const SceneCullingParameters& parameters, const SceneNode* nodes, int begin, int end,
                                        IndexList& list);
// The frustum: the boxes against the optimised culling planes.
void CullObjectsWithoutUmbra(const SceneCullingParameters& parameters, const AABB* boxes, IndexList& list);
// The occlusion buffer's box test (the occlusion module; the list stays as it is without one).
void CullDynamicObjectsUmbra(const AABB* boxes, const Umbra::OcclusionBuffer* buffer, IndexList& list);
void ProcessIndexListIsNodeVisibleStep2(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* boxes,
                                        IndexList& list);
// Steps 1 and 2.
void ProcessIndexListIsNodeVisibleInOut(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* boxes,
                                        IndexList& list);

// Shadow casters.
struct ShadowCullContext
{
    const ShadowCullData* shadowCullData = nullptr;
    bool excludeLightmapped = false;
    uint32_t casterLayerMask = 0;
};
struct DirectionalCullContext : ShadowCullContext
{
};
struct PointCullContext : ShadowCullContext
{
    Sphere lightSphere;
};
struct SpotCullContext : ShadowCullContext
{
    // World to the light's space, and the spot's projection.
    Matrix4x4f lightMatrix;
    Matrix4x4f projectionMatrix;
    // The spot frustum's six planes in world space.
    Plane spotFrustumPlanes[kPlaneFrustumNum];
};

// The indices of [begin, end) whose box passes the frustum test against the
// parameters' optimised planes (a light's caster volume), written from the list's start.
void CullShadowCastersWithoutUmbra(IndexList& list, const SceneCullingParameters& parameters, const AABB* boxes, int begin, int end);
// The renderer casts shadows, is not lightmapped when those are excluded, its
// layer is in the caster mask, and it is within the shadow data's layer distance.
bool CullCastersCommon(const ShadowCullContext& context, const SceneNode& node, const AABB& box);
void CullDirectionalShadows(IndexList& list, const SceneNode* nodes, const AABB* boxes, const DirectionalCullContext& context);
// Also: the box meets the light's sphere.
void CullPointShadows(IndexList& list, const SceneNode* nodes, const AABB* boxes, const PointCullContext& context);
// Also: the box meets the spot frustum, and so does the renderer's local box
// in the renderer's own space.
void CullSpotShadows(IndexList& list, const SceneNode* nodes, const AABB* boxes, const SpotCullContext& context);
