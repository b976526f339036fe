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

namespace
{
RenderLoopFunction* s_RenderLoopForTesting = nullptr;
}

void SetRenderLoopForTesting(RenderLoopFunction* loop)
{
    s_RenderLoopForTesting = loop;
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, ShadowMapCache* shadowCache, bool renderingShaderReplace)
{
    if (s_RenderLoopForTesting != nullptr)
        s_RenderLoopForTesting(loop, renderingPath, results, shadowCache, renderingShaderReplace);
}
