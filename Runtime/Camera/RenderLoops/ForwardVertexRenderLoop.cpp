#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"

#include "Runtime/Camera/Camera.h"

void DoForwardVertexRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque,
                               const ActiveLights& lights, bool linear, bool clearFirst)
{
    (void)objects, (void)opaque, (void)lights, (void)linear;
    if (clearFirst)
        context.camera->ClearNoSkybox(false);
}
