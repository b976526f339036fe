#include "Runtime/Camera/RenderLoops/DeferredRenderLoops.h"

#include "Runtime/Camera/Camera.h"

namespace
{
// The camera cleared as the path's own loop clears it, then every record
// handed to the forward loop.
void HandAllToForward(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& forwardObjects)
{
    context.camera->ClearNoSkybox(false);
    forwardObjects.reserve(forwardObjects.size() + objects.size());
    for (const RenderObjectData& record : objects)
        forwardObjects.push_back(record);
}
} // namespace

void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                          dynamic_array<RenderObjectData>& forwardObjects, RenderTexture*& depthTexture,
                          RenderTexture*& depthNormalsTexture, const ActiveLights& lights, bool linear, bool& depthWasCopied)
{
    (void)depthTexture, (void)depthNormalsTexture, (void)lights, (void)linear, (void)depthWasCopied;
    HandAllToForward(context, objects, forwardObjects);
}

void DoPrePassRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                         dynamic_array<RenderObjectData>& forwardObjects, RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture,
                         const ActiveLights& lights, bool linear, bool& depthWasCopied)
{
    (void)depthTexture, (void)depthNormalsTexture, (void)lights, (void)linear, (void)depthWasCopied;
    HandAllToForward(context, objects, forwardObjects);
}
