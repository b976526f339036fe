// Scene culling: one camera cull of the five renderer lists on the job queue,
// with the occlusion kit's portal query for the static list when the level has
// occlusion data, then the visible nodes, OnWillRenderObject and the
// per-object lights. Called on the main thread.
#pragma once

#include "Runtime/Camera/CullResults.h"

// The whole cull: schedules the jobs, culls lights meanwhile, tells the
// after-culling-output-ready callbacks, builds the visible nodes, sends
// OnWillRenderObject with renderer add and remove blocked, refreshes and
// copies the transform info and schedules the per-object lights.
void CullScene(SceneCullingParameters& parameters, CullResults& results);
// Schedules the culling jobs and returns at once: the portal query on
// occlusionFence (with occlusion), the lists on cullingFence.
void CullScene(JobFence& occlusionFence, JobFence& cullingFence, const SceneCullingParameters& parameters, CullingOutput& output);
// Job body: one VisibleNode per visible index, list after list, and the
// renderers whose nodes want OnWillRenderObject.
void PrepareSceneNodesJob(CullResults* results);
void InvokeOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers);
// Only the camera's own intermediate renderers (list 3), all visible.
void CullIntermediateRenderersOnly(const SceneCullingParameters& parameters, CullResults& results);
int CountListsWithValidRendererCount(const RendererCullData* data);
