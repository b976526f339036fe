// Shadow-caster culling: what a camera's cull keeps for the shadows of its
// lights. Only the records that the scene culling and the occlusion module
// read are here so far; the passes that fill and schedule them come with the
// shadows.
#pragma once

#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"

class Camera;
class Light;
namespace Umbra
{
class ShadowCullerExt;
}

// One per camera cull: the part of the view that receives shadows.
struct ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f clipToWorld;
    Matrix4x4f cullWorldToClip;
    Matrix4x4f cameraWorldToClip;
    Vector3f eyePos = Vector3f::zero;
    Vector3f viewDir = Vector3f::zero;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    // Caster layer culling tests against the far plane of shadowCullPlanes
    // with its distance term replaced by the layer's distance plus this.
    float baseFarDistance = 0.0f;
    Plane cameraCullPlanes[kPlaneFrustumNum];
    Plane shadowCullPlanes[kPlaneFrustumNum];
    Vector3f shadowCullCenter = Vector3f::zero;
    float shadowCullRadius = 0.0f;
    float shadowCullSquareRadius = 0.0f;
    bool useSphereCulling = false;
    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float farPlaneScale = 0.0f;
    CullingOutput* sceneCullingOutput = nullptr;
    SceneCullingParameters* sceneCullParameters = nullptr;
    const void* replacementShader = nullptr;
    int replacementTagID = -1;
};

// A light that renders a shadow map, with its casters per renderer list.
struct ShadowedLight
{
    int activeLightIndex = -1;
    CullingOutput casterOutput;
    JobFence cullingFence;
    SceneCullingParameters parameters;
    Umbra::ShadowCullerExt* shadowCuller = nullptr;
};

// One renderer list of a directional light's caster culling.
struct ShadowCullingJobData
{
    const SceneCullingParameters* parameters = nullptr;
    const ShadowCullData* shadowCullData = nullptr;
    const Umbra::ShadowCullerExt* shadowCuller = nullptr;
    const Light* light = nullptr;
    uint32_t casterLayerMask = 0;
    int rendererList = 0;
    IndexList* output = nullptr;
    BlockRange blockRanges[kMaximumBlockRangeCount];
    int jobCount = 0;
};
