// Light culling: the active lights of a camera's cull (directional lights,
// then local lights tested against the view and the occlusion data in jobs,
// with their screen rectangles and shadow records), and the lights of each
// visible renderer, found in jobs and sorted by importance.
#pragma once

#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/VisibleNode.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Light;
struct CullResults;
struct ShadowCullData;
struct ShadowedLight;

struct ActiveLight
{
    const Light* light = nullptr;
    ShadowedLight* shadowedLight = nullptr;
    // The light can cast shadows into the shadowed part of the view.
    bool insideShadowRange = false;
    bool isVisible = false;
    // 2 for area lights; for lightmapped lights 1 (mode 1) or 2; else 0.
    int lightmappingForRender = 0;
    uint32_t cullingMask = 0;
    bool intersectsNear = false;
    bool intersectsFar = false;
    AABB boundingBox;
    Rectf screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    bool hasCookie = false;
    int lightRenderMode = 0;
    int lightType = 0;
    // Index among the local lights of this cull.
    int lightIndex = 0;
    Sphere boundingSphere;
    // Luminance of colour times intensity.
    float intensity = 0.0f;
    bool isOffscreen = false;
    float fade = 1.0f;
};

// Group order: main directional, other directional, spot, point, off-screen spot, off-screen point.
struct ActiveLights
{
    ActiveLights() : lights(kMemTempAlloc) {}
    void ResetCounts() { numDirLights = numSpotLights = numPointLights = numOffScreenSpotLights = numOffScreenPointLights = 0; }

    dynamic_array<ActiveLight> lights;
    bool hasMainLight = false;
    uint64_t numDirLights = 0;
    uint64_t numSpotLights = 0;
    uint64_t numPointLights = 0;
    uint64_t numOffScreenSpotLights = 0;
    uint64_t numOffScreenPointLights = 0;
    bool hasShadowedDirectionalLight = false;
};

struct CulledLight
{
    uint32_t lightIndex;
    float sortIntensity;
};

// What the set-up of a local light reads of the view: the camera's eye plane,
// its far clip distance, and whether shadows reach past the near plane.
struct LocalLightCullingParameters
{
    Plane eyePlane;
    float farClip = 0.0f;
    bool shadowsInRange = false;
};

// The groups of a local-light job's kept lights, in the order each job
// stores them: on-screen spot and point lights, off-screen spot and point
// lights, and visible spot and point lights no part of which is in front of
// the camera (off-screen with fade 1).
enum LocalLightGroup
{
    kVisibleSpotGroup,
    kVisiblePointGroup,
    kOffscreenSpotGroup,
    kOffscreenPointGroup,
    kNoBoundsSpotGroup,
    kNoBoundsPointGroup,
    kLocalLightGroupCount
};

// A visible local light's screen rectangle and its group (the group count: dropped).
struct LocalLightScreenBounds
{
    Rectf rect;
    int group;
};

// The local lights of one cull, split over jobs. Each job also sets up the
// active light of every light it keeps (its screen rectangle and bounds) in
// its own range of the prepared lights, so that the main thread only copies
// them into place.
struct LocalLightCullJobData
{
    const SceneCullingParameters* parameters = nullptr;
    // Centre and radius and whether it has shadows, of each local light:
    // each job writes them for its own range before its tests.
    Vector4f* lightBounds = nullptr;
    uint8_t* lightShadowFlags = nullptr;
    IndexList* visible = nullptr;
    IndexList* offscreen = nullptr;
    float* fades = nullptr;
    BlockRange blockRanges[kMaximumBlockRangeCount];
    int jobCount = 0;
    // Per local light: the light, whether its cookie resolves, and its set-up
    // active light, stored by each job group after group from the start of
    // its range.
    const Light* const* lights = nullptr;
    const uint8_t* lightHasCookie = nullptr;
    const ShadowCullData* shadowCullData = nullptr;
    LocalLightCullingParameters localParameters;
    ActiveLight* prepared = nullptr;
    // Per local light, the rectangle its job found (by place in the job's visible window).
    LocalLightScreenBounds* screenBounds = nullptr;
    // Per job, the lights it stored in each group; the combine's totals.
    int groupCounts[kMaximumBlockRangeCount][kLocalLightGroupCount] = {};
    int groupTotals[kLocalLightGroupCount] = {};
};

// The camera's lights and their shadow casters; with no lights nothing is culled.
void CullLights(const SceneCullingParameters& parameters, CullResults& results);
// The brightest directional light of the light manager (colour luminance
// times intensity, 16 times with shadows; render mode 2 never; ties keep the
// earlier), among those that render when asked; null without one.
Light* FindBrightestDirectionalLight(bool onlyRenderable);
bool IsObjectWithinShadowRange(const ShadowCullData& shadowCullData, const AABB& bounds);
// The viewport rectangle the light's volume covers; false when none of it is in front of the camera.
bool CalculateLightScreenBounds(const ShadowCullData& shadowCullData, const Light& light, const Matrix4x4f& lightMatrix, Rectf& rect);
// The importance-sorted lights of one node, as the per-object jobs choose them.
void CullPerObjectLightsForNode(const VisibleNode& node, const ActiveLights& activeLights, int renderPath, bool dualLightmaps,
                                dynamic_array<CulledLight>& out, bool& hasOffscreenLights);
// Whether the node's lights are needed on this rendering path.
bool NodeNeedsPerObjectLights(const VisibleNode& node, int renderPath);
// Schedules the per-object light jobs; nothing without visible nodes or active lights.
void CullAllPerObjectLights(JobFence& fence, int renderPath, dynamic_array<VisibleNode>& nodes, ActiveLights& activeLights,
                            dynamic_array<CulledLight>& perObjectLights, dynamic_array<uint32_t>& perObjectLightOffsets);
