// Scripts and the render, quality, screen and lightmap settings.
#include "Runtime/Export/GraphicsBindingsTable.h"

GraphicsInternalCallRange GetRenderSettingsInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetQualitySettingsInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetLightProbesInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetLightmapSettingsInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetScreenInternalCalls()
{
    return {nullptr, 0};
}
