// Shadow-caster culling: the part of a camera's view that receives shadows,
// the convex volume (at most ten planes) from which casters can reach it for
// one light, the jobs that cull every renderer list against that volume and
// the caster rules, the split of directional casters between cascades, and the
// shadow-distance helpers of the render loops.
#pragma once

#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class Light;
class Transform;
struct ActiveLight;
struct CullResults;
struct SceneNode;
class AABB;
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

const int kMaxShadowCascades = 4;

// One caster renderer of a shadow map, with its range of drawable parts.
struct ShadowCasterData
{
    const SceneNode* node = nullptr;
    const AABB* worldAABB = nullptr;
    uint64_t partsStartIndex = 0;
    uint64_t partsEndIndex = 0;
    // Bit i: the caster can shade cascade i.
    int visibleCascades = 1;
    float lodFade = 0.0f;
};

// One cascade of a directional shadow map.
struct ShadowCascadeInfo
{
    bool enabled = false;
    Matrix4x4f lightMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projMatrix;
    Matrix4x4f viewProjMatrix;
    Matrix4x4f shadowMatrix;
    Vector3f outerSphereCenter = Vector3f::zero;
    float outerSphereRadius = 0.0f;
    // World units per texel along the light's x and y.
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    // The cascade's slice of the view, in camera-space distance.
    float minViewDistance = 0.0f;
    float maxViewDistance = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

// One renderer list of a spot or point light's caster culling.
struct LocalShadowCullingJobData
{
    const SceneCullingParameters* parameters = nullptr;
    const ShadowCullData* shadowCullData = nullptr;
    const Light* light = nullptr;
    Vector3f lightSphereCenter = Vector3f::zero;
    float lightSphereRadius = 0.0f;
    uint32_t casterLayerMask = 0;
    int rendererList = 0;
    IndexList* output = nullptr;
    BlockRange blockRanges[kMaximumBlockRangeCount];
    int jobCount = 0;
};

// The occlusion kit's shadow culler of one directional light.
struct CreateUmbraShadowCullerJobData
{
    CullResults* results = nullptr;
    const SceneCullingParameters* parameters = nullptr;
    Umbra::ShadowCullerExt* shadowCuller = nullptr;
};

// The volume from which casters can shade the view for one light.
struct ShadowCasterCull
{
    enum
    {
        kMaxPlanes = 10
    };
    Plane planes[kMaxPlanes];
    int count = 0;
};

// Blocks of caster culling hold at least this many indices.
const int kMinShadowCasterIndicesPerJob = 4096;

void SetupShadowCullData(Camera& camera, const Vector3f& eyePos, const void* replacementShader, int replacementTag,
                         SceneCullingParameters& parameters, ShadowCullData& out);

// Stable fit: the shadowed region is a sphere ahead of the camera. False
// (outputs untouched) in close fit.
bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& center, float& radius);
float CalculateShadowSphereOffset(const Camera& camera);
// Shadow-fade values: x = 1 - strength; fading over the last fifth of the
// shadow distance when fadeEnd > 0.
void CalculateLightShadowFade(const Camera& camera, float shadowStrength, float shadowDistance, float fadeEnd, Vector4f& out);
void CalculateLightShadowCenterAndType(const Camera& camera, Vector4f& out, float& distance, float& range);

// planes6: left, right, bottom, top, near, far. lightVector: the light's
// forward direction for a directional light, its position otherwise. skipPlane6
// may be null (no plane skipped).
void CalculateShadowCasterCull(bool orthographic, const Plane* planes6, const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Vector3f& lightVector, ShadowCasterCull& out,
                               const bool* skipPlane6);
void CalculateShadowCasterCull(bool orthographic, const Plane* planes6, const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Transform& lightTransform, ShadowCasterCull& out);
// The plane through the edge shared by planes a and b (c closes it) that
// contains the light's direction (directional) or the light's position.
bool AddShadowCasterCullPlane(bool orthographic, const Plane* planes6, const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                              float nearScale, float farScale, int a, int b, int c, int lightType, const Vector3f& lightVector, Plane& out);

void PrepareParametersCullShadowCasters(const ActiveLight& light, const ShadowCullData& cullData, SceneCullingParameters& parameters,
                                        ShadowedLight& shadowedLight);
// Schedule the caster culling of the first count shadowed lights (directional)
// or of entries first to end - 1 (local); the fences are completed by the
// results' sync or by the shadow-map renderer.
void CullDirectionalShadowCasters(int count, const SceneCullingParameters& cameraParameters, CullResults& results);
void CullLocalLightShadowCasters(int first, int end, bool excludeLightmapped, CullResults& results);

void CullDirectionalShadowCastersJob(ShadowCullingJobData* data, unsigned blockIndex);
void CullLocalShadowCastersJob(LocalShadowCullingJobData* data, unsigned blockIndex);
void CombineDirectionalShadowCasterCullignIndexListsAndDestroyJob(ShadowCullingJobData* data);
void CombineLocalShadowCasterCullignIndexListsAndDestroyJob(LocalShadowCullingJobData* data);
void GenerateCombinedDynamicVisibleListJob(CullResults* results);
void CreateShadowCullerJob(CreateUmbraShadowCullerJobData* data);

// Each caster's mask of the cascades it can shade.
void CullDirectionalCascades(dynamic_array<ShadowCasterData>& casters, const ShadowCascadeInfo* cascades, int count,
                             const Quaternionf& lightRotation, const Vector3f& lightDirection, const ShadowCullData& cullData);
