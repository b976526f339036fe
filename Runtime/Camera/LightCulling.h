// Light culling: the lights of a camera's cull and the lights of each visible
// renderer. Only the records and entry points that the scene culling and the
// occlusion module reach are here so far; there are no lights to cull yet.
#pragma once

#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/VisibleNode.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Light;
struct CullResults;

struct ActiveLight
{
    const Light* light = nullptr;
    Sphere boundingSphere;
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

// The local lights of one cull, split over jobs.
struct LocalLightCullJobData
{
    const SceneCullingParameters* parameters = nullptr;
    // Centre and radius of each local light.
    const Vector4f* lightBounds = nullptr;
    const uint8_t* lightShadowFlags = nullptr;
    IndexList* visible = nullptr;
    IndexList* offscreen = nullptr;
    float* fades = nullptr;
    BlockRange blockRanges[kMaximumBlockRangeCount];
    int offscreenCounts[kMaximumBlockRangeCount] = {};
    int jobCount = 0;
};

// The camera's lights and their shadow casters; with no lights nothing is culled.
void CullLights(const SceneCullingParameters& parameters, CullResults& results);
// Schedules the per-object light jobs; nothing without visible nodes or active lights.
void CullAllPerObjectLights(JobFence& fence, int renderPath, dynamic_array<VisibleNode>& nodes, ActiveLights& activeLights,
                            dynamic_array<CulledLight>& perObjectLights, dynamic_array<uint32_t>& perObjectLightOffsets);
