// The results of one camera cull: the visible renderer lists, the visible
// nodes with their transform info, the lights and shadow casters, and the
// fences of every job that may still write into them. A CullResults lives for
// one camera render on the main thread.
#pragma once

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/VisibleNode.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

struct CullResults
{
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // The visible lists sized by the renderer lists, and the occlusion kit's
    // visibility over visible list 0 when there is a tome (and a kit).
    void Init(const Umbra::Tome* tome, const RendererCullData* data);

    // LOD data: setCount sets (one per LOD group manager), all empty.
    void ResizeLODData(uint32_t setCount);
    // Set `set` gets groupCount groups, all hidden but entry 0 (the entry of
    // disabled groups), which shows every level; returns its masks and fades
    // for the manager to fill from entry 1 on. The culling parameters point at the sets.
    void PrepareLODDataSet(uint32_t set, uint32_t groupCount, uint8_t*& masks, float*& fades);

    JobFence occlusionCullingFence;
    JobFence sceneCullingFence;
    CullingOutput sceneCullingOutput;
    JobFence prepareNodesFence;
    dynamic_array<VisibleNode> nodes;
    dynamic_array<BaseRenderer*> rendererCullCallbacks;
    ActiveLights activeLights;
    dynamic_array<Vector4f> localLightBounds;
    JobFence perObjectLightFence;
    dynamic_array<CulledLight> perObjectLights;
    dynamic_array<uint32_t> perObjectLightOffsets;
    dynamic_array<ShadowedLight, 16> shadowedLights;
    SceneCullingParameters sceneCullParameters;
    dynamic_array<dynamic_array<uint8_t>> lodMasks;
    dynamic_array<dynamic_array<float>> lodFades;
    dynamic_array<LODDataSet> lodDataSets;
    dynamic_array<SceneNode> treeSceneNodes;
    dynamic_array<AABB> treeBoundingBoxes;
    ShadowCullData* shadowCullData;
    JobFence shadowCasterCullingFence;
    // Occlusion-aware directional caster culling: the combined visible dynamic
    // indices and two box corners per renderer.
    dynamic_array<int> combinedDynamicVisibleList;
    dynamic_array<Vector3f> rendererBoxCorners;
    const void* replacementShader;
    int replacementTag;
    bool isValid;
};

// Waits for every job that may still write into the results: the portal
// query, the per-object lights, the shadow casters.
void SyncFenceCullResults(CullResults& results);
