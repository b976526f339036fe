/*
 * Sets up and tears down the temporary memory that one camera cull works in. Index lists get their
 * buffers from the renderer counts before any culling loop fills them, and culling planes are
 * stored both as given and in the packed form the box tests read. Init makes the list buffers and
 * may hand the first one to the occlusion kit, while the LOD sets reach the loops through pointers
 * in the scene parameters. Jobs write into these buffers, so teardown completes the fences before
 * it frees anything.
 */
#include "Runtime/Camera/CullResults.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Jobs/Jobs.h"

void InitIndexList(IndexList& list, int capacity)
{
    // A negative capacity counts as 0.
    capacity = std::max(capacity, 0);
    // Never a null buffer, even for no entries: the occlusion kit writes the
    // static list's objects into it and would otherwise make a buffer of its own.
    list.indices = static_cast<int*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int) * (static_cast<size_t>(capacity) + 1), 16));
    list.size = 0;
    // The spare entry is not reported: capacity 10 allocates 11 ints and reserves 10.
    list.reservedSize = capacity;
}

void DestroyIndexList(IndexList& list)
{
    if (list.indices != nullptr)
        ORVIK_FREE(kMemTempAlloc, list.indices);
    // With the pointer cleared, a second call frees nothing.
    list.indices = nullptr;
    list.size = 0;
    list.reservedSize = 0;
}

void SetCullingPlanes(CullingParameters& parameters, const Plane* planes, int count)
{
    // Planes beyond the array's size are dropped, and a negative count leaves none.
    count = std::clamp(count, 0, static_cast<int>(CullingParameters::kMaxCullingPlanes));
    for (int i = 0; i < count; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = count;
    // The frustum loops read this packed copy, not cullingPlanes, so changing a plane without
    // rebuilding it leaves them testing the old volume.
    PrepareOptimizedPlanes(parameters.cullingPlanes, count, parameters.optimizedCullingPlanes);
}

void CreateCullingOutput(const RendererCullData* data, CullingOutput& output)
{
    // The data array must hold kVisibleListCount entries, one per visible list.
    for (int i = 0; i < kVisibleListCount; ++i)
    {
        // The lists index with 32-bit values: a larger list could not be named.
        const uint64_t count = std::min<uint64_t>(data[i].rendererCount, 0x7FFFFFFF);
        InitIndexList(output.visible[i], static_cast<int>(count));
    }
}

void DestroyCullingOutput(CullingOutput& output)
{
    for (IndexList& list : output.visible)
        DestroyIndexList(list);
}

CullResults::CullResults()
    : nodes(kMemTempJobAlloc), rendererCullCallbacks(kMemTempJobAlloc), localLightBounds(kMemTempAlloc), perObjectLights(kMemTempJobAlloc),
      perObjectLightOffsets(kMemTempJobAlloc), shadowedLights(kMemTempAlloc), lodMasks(kMemTempAlloc), lodFades(kMemTempAlloc),
      lodDataSets(kMemTempAlloc), treeSceneNodes(kMemTempAlloc), treeBoundingBoxes(kMemTempAlloc), shadowCullData(nullptr),
      combinedDynamicVisibleList(kMemTempJobAlloc), rendererBoxCorners(kMemTempJobAlloc), replacementShader(nullptr), replacementTag(-1),
      isValid(false)
{
    // This points into the object itself, so a member-wise copy would still refer to the source's
    // output.
    sceneCullParameters.sceneCullingOutput = &sceneCullingOutput;
}

CullResults::~CullResults()
{
    // These waits come before the first free because a running job could otherwise write into
    // released memory. The lights' own fences are reached through shadowedLights, which outlives
    // this body.
    CompleteFenceInternal(occlusionCullingFence);
    CompleteFenceInternal(sceneCullingFence);
    CompleteFenceInternal(prepareNodesFence);
    CompleteFenceInternal(perObjectLightFence);
    CompleteFenceInternal(shadowCasterCullingFence);
    for (ShadowedLight& light : shadowedLights)
        CompleteFenceInternal(light.cullingFence);

    IUmbra* umbra = GetIUmbra();
    // The visibility was allocated over the index buffer of the static list, so it is released
    // before that buffer is.
    if (sceneCullingOutput.umbraVisibility != nullptr && umbra != nullptr)
        umbra->FreeVisibility(sceneCullingOutput.umbraVisibility, false, kMemTempAlloc);
    sceneCullingOutput.umbraVisibility = nullptr;
    for (ShadowedLight& light : shadowedLights)
    {
        DestroyCullingOutput(light.casterOutput);
        if (light.shadowCuller != nullptr && umbra != nullptr)
            umbra->DeleteShadowCuller(light.shadowCuller);
        light.shadowCuller = nullptr;
    }
    DestroyCullingOutput(sceneCullingOutput);
    ORVIK_DELETE(shadowCullData, kMemTempAlloc);
}

void CullResults::Init(const Umbra::Tome* tome, const RendererCullData* data)
{
    for (int i = 0; i < kVisibleListCount; ++i)
        sceneCullParameters.renderCullData[i] = data[i];
    // This has to precede AllocateVisibility, which receives the static list's buffer.
    CreateCullingOutput(data, sceneCullingOutput);
    IUmbra* umbra = GetIUmbra();
    // The kit writes the visible static objects straight into list 0, which
    // must then have room for every object of the tome.
    if (tome != nullptr && umbra != nullptr &&
        data[kStaticRenderers].rendererCount == static_cast<uint64_t>(umbra->GetUmbraObjectCount(tome)))
        sceneCullingOutput.umbraVisibility =
            umbra->AllocateVisibility(tome, sceneCullingOutput.visible[kStaticRenderers].indices, kMemTempAlloc);
    activeLights.ResetCounts();
}

void CullResults::ResizeLODData(uint32_t setCount)
{
    lodMasks.resize_initialized(setCount, dynamic_array<uint8_t>(kMemTempAlloc));
    lodFades.resize_initialized(setCount, dynamic_array<float>(kMemTempAlloc));
    lodDataSets.resize_initialized(setCount, LODDataSet());
    // Taken after the resize, since growing the array can move it.
    sceneCullParameters.lodDataSets = lodDataSets.data();
    sceneCullParameters.lodDataSetCount = setCount;
}

void CullResults::PrepareLODDataSet(uint32_t set, uint32_t groupCount, uint8_t*& masks, float*& fades)
{
    // Asking for set 2 when one exists grows the arrays to three.
    if (set >= lodDataSets.size())
        ResizeLODData(set + 1);
    // Entry 0 is written below whatever count was asked for, so there must be at least one group.
    groupCount = std::max<uint32_t>(groupCount, 1);
    lodMasks[set].resize_initialized(groupCount, 0);
    lodFades[set].resize_initialized(groupCount, 0.0f);
    // Clears values the resize may have kept from an earlier use of the set.
    std::fill(lodMasks[set].begin(), lodMasks[set].end(), uint8_t(0));
    std::fill(lodFades[set].begin(), lodFades[set].end(), 0.0f);
    // Renderers of a disabled LOD group point at entry 0, for which no manager
    // computes a mask: they stay visible at every level.
    lodMasks[set][0] = kDisabledLODGroupMask;
    lodDataSets[set].masks = lodMasks[set].data();
    lodDataSets[set].fades = lodFades[set].data();
    lodDataSets[set].count = groupCount;
    masks = lodMasks[set].data();
    fades = lodFades[set].data();
}

void SyncFenceCullResults(CullResults& results)
{
    // This waits on fewer fences than the destructor: sceneCullingFence and prepareNodesFence are
    // not completed here.
    CompleteFenceInternal(results.occlusionCullingFence);
    CompleteFenceInternal(results.perObjectLightFence);
    CompleteFenceInternal(results.shadowCasterCullingFence);
    for (ShadowedLight& light : results.shadowedLights)
        CompleteFenceInternal(light.cullingFence);
}
