// A camera's render-loop state and the entry point of the render loops of
// the rendering paths. The render loops are not built yet: the state holds
// only the camera's image-filter chain, and a frame draws nothing.
#pragma once

#include "Runtime/Camera/ImageFilters.h"

class Camera;
class ShadowMapCache;
struct CullResults;

class RenderLoop
{
public:
    explicit RenderLoop(Camera& camera) : m_Camera(camera) {}
    Camera& GetCamera() { return m_Camera; }
    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    // Drops the per-frame state of the last render.
    void CleanupAfterRenderLoop() {}

private:
    Camera& m_Camera;
    ImageFilters m_ImageFilters;
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);
// Draws the culled frame with the loop of the rendering path.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, ShadowMapCache* shadowCache, bool renderingShaderReplace);
// A loop tests put in place of the rendering paths' loops (null: none), to
// see what a camera's render asks of its loop and when.
typedef void RenderLoopFunction(RenderLoop& loop, int renderingPath, CullResults& results, ShadowMapCache* shadowCache,
                                bool renderingShaderReplace);
void SetRenderLoopForTesting(RenderLoopFunction* loop);
