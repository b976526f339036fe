#include "Runtime/Camera/LightCulling.h"

#include "Runtime/Camera/CullResults.h"

void CullLights(const SceneCullingParameters&, CullResults& results)
{
    // No light manager yet: a cull without lights has no main light and no shadows.
    results.activeLights.hasMainLight = false;
    results.activeLights.hasShadowedDirectionalLight = false;
}

void CullAllPerObjectLights(JobFence&, int, dynamic_array<VisibleNode>& nodes, ActiveLights& activeLights, dynamic_array<CulledLight>&,
                            dynamic_array<uint32_t>&)
{
    // Nothing is scheduled without visible nodes or active lights.
    if (nodes.empty() || activeLights.lights.empty())
        return;
}
