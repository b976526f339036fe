#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Allocator/MemoryManager.h"

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return ORVIK_NEW(RenderLoop, kMemRenderer)(camera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    ORVIK_DELETE(loop, kMemRenderer);
}

void DoRenderLoop(RenderLoop&, int, CullResults&, ShadowMapCache*, bool) {}
