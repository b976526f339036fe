// A camera's render events: the fixed points of its render (before and after
// the depth textures, the passes of each rendering path, the skybox, the
// image effects, the end) where scripts' command buffers run. Command buffers
// are not built yet: every event's list is empty, so executing one does nothing.
#pragma once

#include <cstddef>

namespace Kromel
{
class ShaderPassContext;
}

enum RenderEventType
{
    kRenderEventBeforeDepthTexture = 0,
    kRenderEventAfterDepthTexture = 1,
    kRenderEventBeforeDepthNormalsTexture = 2,
    kRenderEventAfterDepthNormalsTexture = 3,
    kRenderEventBeforeSkybox = 14,
    kRenderEventAfterSkybox = 15,
    kRenderEventAfterEverything = 20,
    kRenderEventCount = 21,
};

class RenderEventsContext
{
public:
    // Runs the command buffers attached to the event, in the order they were attached.
    void ExecuteCommandBuffers(RenderEventType type, Kromel::ShaderPassContext& context) const { (void)type, (void)context; }
    // Lets go of every attached command buffer.
    void RemoveAllCommandBuffers() {}
    // Gives back the temporary render textures the buffers took this frame.
    void ReleaseTempRTs() {}
    size_t GetCommandBufferCount() const { return 0; }
};
