// Scripts and renderers: "OrvikEngine.Renderer", property blocks and the other drawing components.
#include "Runtime/Export/GraphicsBindingsTable.h"

GraphicsInternalCallRange GetOcclusionAreaInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetOcclusionPortalInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetLensFlareInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetRendererInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetProjectorInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetSkyboxInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetTrailRendererInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetLineRendererInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetMaterialPropertyBlockInternalCalls()
{
    return {nullptr, 0};
}
