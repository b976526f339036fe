/*
 * Culls a camera's renderer lists on job threads and turns the surviving indices into visible
 * nodes. With occlusion, portal query jobs fill the static list first and the list jobs wait for
 * them. List jobs filter blocks of one index array in place, and a combine job closes the gaps
 * between the blocks. The node job follows while the calling thread culls lights; callbacks,
 * removal of dropped renderers, transform refresh and per-object lights then run on the calling
 * thread. Jobs keep pointers to the parameters and the output, so both must stay in place until
 * the fences are complete.
 */
#include "Runtime/Camera/SceneCulling.h"

#include <cstring>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Culling/CullingLoops.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobSet.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
const int kMinIndicesPerCullingJob = 256;
// Also the size of the arrays in QueryPortalVisibilityJobData, so the job count picked in
// CullScene must not exceed it.
const int kPortalQueryJobCount = 6;

// Shared by the portal query jobs and freed by their combine job. Job j touches only entry j of
// the two arrays, so no lock is needed.
struct QueryPortalVisibilityJobData
{
    const SceneCullingParameters* parameters;
    int jobCount;
    // Entry 0 is the output's own visibility. Entries from 1 up to jobCount are temporary and end
    // with the combine job; the rest are null.
    Umbra::Visibility* visibilities[kPortalQueryJobCount];
    bool failed[kPortalQueryJobCount];
    CullingOutput* output;
};

// State of one non-empty list, shared by its block jobs and freed by the combine job. It is
// allocated without a constructor call, so CullScene has to set a value for any field added here.
struct CullingJobData
{
    const SceneCullingParameters* parameters;
    const Umbra::OcclusionBuffer* occlusionBuffer;
    RendererCullData cullData;
    // A pointer rather than a copy: the query's combine job can still clear the flag after this
    // data has been filled in, and the list jobs need the final value.
    const bool* useUmbraOcclusionCulling;
    int listIndex;
    IndexList* output;
    // On input rangeSize is the number of slots in a block; the block's job overwrites it with the
    // number of survivors for the combine job.
    BlockRange ranges[kMaximumBlockRangeCount];
    int rangeCount;
};

void QueryPortalVisibilityJob(void* userData, unsigned jobIndex)
{
    QueryPortalVisibilityJobData& data = *static_cast<QueryPortalVisibilityJobData*>(userData);
    IUmbra* umbra = GetIUmbra();
    // True means failure, both for a missing kit and for the query's own return value.
    data.failed[jobIndex] =
        umbra == nullptr || umbra->QueryPortalVisibility(data.visibilities[jobIndex], data.parameters, data.parameters->umbraQueryFlags,
                                                         static_cast<int>(jobIndex), data.jobCount);
}

void QueryPortalVisibilityCombineJob(void* userData)
{
    QueryPortalVisibilityJobData* data = static_cast<QueryPortalVisibilityJobData*>(userData);
    CullingOutput& output = *data->output;
    // One failed part spoils the whole query, because the renderers it would have found are
    // missing from the static list. Clearing the flag sends that list through the plain test in
    // CullDynamicObjectsJob instead.
    for (int j = 0; j < data->jobCount; ++j)
    {
        if (data->failed[j])
            output.useUmbraOcclusionCulling = false;
    }
    IUmbra* umbra = GetIUmbra();
    if (output.useUmbraOcclusionCulling && umbra != nullptr)
    {
        const SceneCullingParameters& parameters = *data->parameters;
        umbra->RemoveDuplicatesFromMultipleIndexLists(output, parameters.umbraTome, data->visibilities, data->jobCount);
        // The portal query applied the view; the node tests remain.
        const RendererCullData& statics = parameters.renderCullData[kStaticRenderers];
        ProcessIndexListIsNodeVisibleInOut(parameters, statics.nodes, statics.bounds, output.visible[kStaticRenderers]);
    }
    // Starts at 1: visibility 0 belongs to the output, and the dynamic list jobs still read the
    // occlusion buffer obtained from it.
    for (int j = 1; j < data->jobCount; ++j)
    {
        if (umbra != nullptr)
            umbra->FreeVisibility(data->visibilities[j], true, kMemTempJobAlloc);
    }
    ORVIK_FREE(kMemTempJobAlloc, data);
}

// Filters one block of a list. The block writes its survivors into its own slice of the shared
// index array, so blocks run in parallel without overlapping.
void CullDynamicObjectsJob(void* userData, unsigned jobIndex)
{
    CullingJobData& data = *static_cast<CullingJobData*>(userData);
    const bool occlusion = *data.useUmbraOcclusionCulling;
    // With occlusion the portal query produced list 0.
    if (data.listIndex == kStaticRenderers && occlusion)
        return;
    BlockRange& range = data.ranges[jobIndex];
    const int start = static_cast<int>(range.startIndex);
    const int count = static_cast<int>(range.rangeSize);
    IndexList window;
    // The window begins empty at the block's own start. With start 256 and count 256 it covers
    // slots 256 to 511, and survivors pile up from slot 256.
    window.indices = data.output->indices + start;
    window.size = 0;
    window.reservedSize = count;

    const SceneCullingParameters& parameters = *data.parameters;
    // The order matters: step 1 fills the window from the node range, and the later tests can only
    // shrink what is already in it. The optional user function comes last and sees only survivors.
    ProcessIndexListIsNodeVisibleStep1(parameters, data.cullData.nodes, start, start + count, window);
    if (occlusion)
        CullDynamicObjectsUmbra(data.cullData.bounds, data.occlusionBuffer, window);
    else
        CullObjectsWithoutUmbra(parameters, data.cullData.bounds, window);
    ProcessIndexListIsNodeVisibleStep2(parameters, data.cullData.nodes, data.cullData.bounds, window);
    if (parameters.cullFunction != nullptr)
        parameters.cullFunction(data.cullData.nodes, data.cullData.bounds, window, parameters.cullFunctionUserData);
    range.rangeSize = static_cast<uint64_t>(window.size);
}

void CullDynamicSceneCombineJob(void* userData)
{
    CullingJobData* data = static_cast<CullingJobData*>(userData);
    if (!(data->listIndex == kStaticRenderers && *data->useUmbraOcclusionCulling))
    {
        int* indices = data->output->indices;
        int total = static_cast<int>(data->ranges[0].rangeSize);
        // Slides each block's survivors down behind the previous ones. Blocks starting at 0, 256
        // and 512 with 100, 0 and 50 survivors: block 1 is skipped, block 2 moves from 512 to 100,
        // and the size becomes 150. Going upwards is safe for unread data because total never
        // passes the start of the next block.
        for (int r = 1; r < data->rangeCount; ++r)
        {
            const int count = static_cast<int>(data->ranges[r].rangeSize);
            const int start = static_cast<int>(data->ranges[r].startIndex);
            if (count > 0 && start != total)
                std::memmove(indices + total, indices + start, sizeof(int) * static_cast<size_t>(count));
            total += count;
        }
        data->output->size = total;
    }
    ORVIK_FREE(kMemTempJobAlloc, data);
}

void PrepareSceneNodesJobFunction(void* userData)
{
    PrepareSceneNodesJob(static_cast<CullResults*>(userData));
}

// Returns 0 for a node outside LOD groups and for a data set or group index beyond the tables, so
// stale indices never reach the mask and fade arrays.
float LODFadeOf(const SceneNode& node, const SceneCullingParameters& parameters)
{
    if (node.lodIndexMask == 0 || node.lodDataIndex >= parameters.lodDataSetCount)
        return 0.0f;
    const LODDataSet& set = parameters.lodDataSets[node.lodDataIndex];
    if (node.lodGroupIndex >= set.count)
        return 0.0f;
    return LODGroupManager::CalculateLODFade(node.lodGroupIndex, node.lodIndexMask, set.masks, set.fades);
}

// A renderer removed (and perhaps destroyed) while results were consumed is not touched again.
bool IsPendingRemoval(const BaseRenderer* renderer)
{
    Orvik::Scene* scene = Orvik::GetScenePtr();
    return scene != nullptr && scene->IsRendererPendingRemoval(renderer);
}

// Goes through the renderer itself, so it must run after pending removals have been filtered out
// of the node list.
void RefreshAndCopyTransformInfo(VisibleNode& node)
{
    node.renderer->RefreshTransformInfo();
    node.transformInfo = node.renderer->GetTransformInfo();
}
} // namespace

// Gives BeginJobSet its job count. The scheduling loops skip lists by the same rendererCount test;
// if the two tests differed, the job set would expect a different number of jobs than it gets.
int CountListsWithValidRendererCount(const RendererCullData* data)
{
    int count = 0;
    for (int i = 0; i < kVisibleListCount; ++i)
    {
        if (data[i].rendererCount != 0)
            ++count;
    }
    return count;
}

void CullScene(JobFence& occlusionFence, JobFence& cullingFence, const SceneCullingParameters& parameters, CullingOutput& output)
{
    IUmbra* umbra = GetIUmbra();
    // Occlusion needs the kit, the tome and the query's visibility over list 0.
    if (umbra == nullptr || parameters.umbraTome == nullptr || output.umbraVisibility == nullptr)
        output.useUmbraOcclusionCulling = false;

    // Read once, before the query jobs start: their combine job clears the
    // flag when a query fails, while this thread still lays out the ranges.
    const bool occlusionRequested = output.useUmbraOcclusionCulling;
    const Umbra::OcclusionBuffer* occlusionBuffer = nullptr;
    if (occlusionRequested)
    {
        QueryPortalVisibilityJobData* query =
            static_cast<QueryPortalVisibilityJobData*>(ORVIK_MALLOC(kMemTempJobAlloc, sizeof(QueryPortalVisibilityJobData)));
        query->parameters = &parameters;
        // With few job threads a single query does all the work and no temporary visibilities are
        // allocated.
        query->jobCount = GetJobQueueThreadCount() > 2 ? kPortalQueryJobCount : 1;
        query->output = &output;
        query->visibilities[0] = output.umbraVisibility;
        for (int j = 0; j < kPortalQueryJobCount; ++j)
        {
            query->failed[j] = false;
            if (j > 0)
                query->visibilities[j] =
                    j < query->jobCount ? umbra->AllocateVisibility(parameters.umbraTome, nullptr, kMemTempJobAlloc) : nullptr;
        }
        ScheduleJobForEachInternal(occlusionFence, QueryPortalVisibilityJob, query, static_cast<uint32_t>(query->jobCount),
                                   QueryPortalVisibilityCombineJob);
        // Only the pointer is fetched here. The culling jobs that read the buffer wait for
        // occlusionFence.
        occlusionBuffer = umbra->GetUmbraVisibilityOutputBuffer(output.umbraVisibility);
    }

    BeginJobSet(cullingFence, static_cast<uint32_t>(CountListsWithValidRendererCount(parameters.renderCullData)));
    for (int list = 0; list < kVisibleListCount; ++list)
    {
        const RendererCullData& cullData = parameters.renderCullData[list];
        if (cullData.rendererCount == 0)
            continue;
        CullingJobData* data = static_cast<CullingJobData*>(ORVIK_MALLOC(kMemTempJobAlloc, sizeof(CullingJobData)));
        data->parameters = &parameters;
        data->occlusionBuffer = occlusionBuffer;
        data->cullData = cullData;
        data->useUmbraOcclusionCulling = &output.useUmbraOcclusionCulling;
        data->listIndex = list;
        data->output = &output.visible[list];
        const uint64_t count = static_cast<uint64_t>(output.visible[list].reservedSize);
        // Normally the query delivers the static list and this one job returns at once. If the
        // query fails, the same job has to cull the whole list, so its range still covers all
        // slots.
        if (list == kStaticRenderers && occlusionRequested)
            data->rangeCount = ConfigureBlockRanges(data->ranges, count, 1);
        else
            data->rangeCount = ConfigureBlockRangesWithMinIndicesPerJob(data->ranges, count, kMinIndicesPerCullingJob);
        // Waiting for occlusionFence also covers the query's combine job, which settles the
        // occlusion flag these jobs read.
        ScheduleJobForEachJobSetInternal(cullingFence, CullDynamicObjectsJob, data, static_cast<uint32_t>(data->rangeCount), occlusionFence,
                                         CullDynamicSceneCombineJob);
    }
    EndJobSet(cullingFence);
}

// Appends to results->nodes, leaving transformInfo to be filled on the calling thread. It reads
// the parameters stored in results, not CullScene's argument, so the two must describe the same
// lists.
void PrepareSceneNodesJob(CullResults* results)
{
    const SceneCullingParameters& parameters = results->sceneCullParameters;
    for (int list = 0; list < kVisibleListCount; ++list)
    {
        const IndexList& visible = results->sceneCullingOutput.visible[list];
        const SceneNode* nodes = parameters.renderCullData[list].nodes;
        const size_t first = results->nodes.size();
        // Growing once per list, before the loop, lets the entries be written by position from
        // first onwards.
        results->nodes.resize_initialized(first + static_cast<size_t>(visible.size));
        for (int k = 0; k < visible.size; ++k)
        {
            const SceneNode& node = nodes[visible.indices[k]];
            if (node.needsCullCallback)
                results->rendererCullCallbacks.push_back(node.renderer);
            VisibleNode& out = results->nodes[first + static_cast<size_t>(k)];
            out.renderer = node.renderer;
            out.lodFade = LODFadeOf(node, parameters);
        }
    }
}

void InvokeOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers)
{
    Orvik::Scene* scene = Orvik::GetScenePtr();
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(true);
    for (BaseRenderer* renderer : renderers)
    {
        // Checked again for each renderer, because an earlier callback may have queued this one
        // for removal. It must precede the dynamic_cast, which reads the object.
        if (IsPendingRemoval(renderer))
            continue;
        if (Renderer* component = dynamic_cast<Renderer*>(renderer))
        {
            MessageData data;
            component->SendMessageAny(kOnWillRenderObject, data);
        }
    }
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(false);
}

void CullScene(SceneCullingParameters& parameters, CullResults& results)
{
    CullScene(results.occlusionCullingFence, results.sceneCullingFence, parameters, results.sceneCullingOutput);
    // Depends on the culling fence, so it starts only once the combine jobs have set the final
    // list sizes.
    ScheduleJobDependsInternal(results.prepareNodesFence, PrepareSceneNodesJobFunction, &results, results.sceneCullingFence);
    if (parameters.cullLights)
        CullLights(parameters, results);
    CompleteFenceInternal(results.sceneCullingFence);
    GlobalCallbacks::Get().afterCullingOutputReady.Invoke(static_cast<const IndexList*>(results.sceneCullingOutput.visible),
                                                          static_cast<const RendererCullData*>(parameters.renderCullData));
    // The job fills both the callback list and the nodes; neither may be read before this point.
    CompleteFenceInternal(results.prepareNodesFence);
    InvokeOnWillRenderObject(results.rendererCullCallbacks);

    // Renderers removed meanwhile are dropped: they may be gone already.
    Orvik::Scene* scene = Orvik::GetScenePtr();
    if (scene != nullptr && scene->HasPendingRemovals())
    {
        // Compacts in place and keeps the order: kept never runs ahead of i, so no unread node is
        // overwritten.
        size_t kept = 0;
        for (size_t i = 0; i < results.nodes.size(); ++i)
        {
            if (!scene->IsRendererPendingRemoval(results.nodes[i].renderer))
                results.nodes[kept++] = results.nodes[i];
        }
        results.nodes.resize_uninitialized(kept);
    }
    // Comes after OnWillRenderObject so that transforms changed by those callbacks are picked up.
    for (VisibleNode& node : results.nodes)
        RefreshAndCopyTransformInfo(node);
    if (parameters.cullLights)
        CullAllPerObjectLights(results.perObjectLightFence, parameters.renderPath, results.nodes, results.activeLights,
                               results.perObjectLights, results.perObjectLightOffsets);
}

// Runs on the calling thread without list jobs or visibility tests. It replaces the contents of
// results.nodes rather than appending, and sends no OnWillRenderObject.
void CullIntermediateRenderersOnly(const SceneCullingParameters& parameters, CullResults& results)
{
    const RendererCullData& list = parameters.renderCullData[kCameraIntermediate];
    results.nodes.resize_initialized(static_cast<size_t>(list.rendererCount));
    for (size_t i = 0; i < results.nodes.size(); ++i)
    {
        VisibleNode& node = results.nodes[i];
        node.renderer = list.nodes[i].renderer;
        node.lodFade = LODFadeOf(list.nodes[i], parameters);
        RefreshAndCopyTransformInfo(node);
    }
    if (parameters.cullLights)
    {
        // Must come first: it supplies the active lights that the per-object step takes as input.
        CullLights(parameters, results);
        CullAllPerObjectLights(results.perObjectLightFence, parameters.renderPath, results.nodes, results.activeLights,
                               results.perObjectLights, results.perObjectLightOffsets);
    }
}
