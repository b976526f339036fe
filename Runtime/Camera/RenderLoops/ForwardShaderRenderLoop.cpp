#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include "Runtime/Camera/Camera.h"

void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque,
                               bool disableDynamicBatching, const ActiveLights& lights, bool linear, bool clearFirst)
{
    (void)objects, (void)opaque, (void)disableDynamicBatching, (void)lights, (void)linear;
    if (clearFirst)
        context.camera->ClearNoSkybox(false);
}
