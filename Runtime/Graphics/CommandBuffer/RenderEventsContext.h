// A camera's render events: the fixed points of its render (before and after
// the depth textures, the passes of each rendering path, the skybox, the
// image effects, the end) where scripts' command buffers run, in the order
// they were attached. Each list entry holds one reference to its buffer.
#pragma once

#include <cstddef>

#include "Runtime/Utilities/dynamic_array.h"

class RenderingCommandBuffer;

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
    typedef dynamic_array<RenderingCommandBuffer*> CommandBufferList;

    RenderEventsContext() = default;
    // Frees the lists' storage only: the owner lets go of the buffers first
    // (RemoveAllCommandBuffers).
    ~RenderEventsContext() = default;
    RenderEventsContext(const RenderEventsContext&) = delete;
    RenderEventsContext& operator=(const RenderEventsContext&) = delete;

    // Appends the buffer to the event's list and takes a reference. An event
    // outside 0..20 or a null buffer is refused with an error; false then.
    bool AddCommandBuffer(int type, RenderingCommandBuffer* buffer);
    // Removes every entry of the buffer from the event's list, releasing one
    // reference each; refused like AddCommandBuffer.
    bool RemoveCommandBuffer(int type, RenderingCommandBuffer* buffer);
    // Releases every entry of the event's list and frees the list.
    void RemoveCommandBuffers(int type);
    void RemoveAllCommandBuffers();
    // The event's list; an empty one for an event outside 0..20.
    const CommandBufferList& GetCommandBuffers(int type) const;
    size_t GetCommandBufferCount() const;

    // Runs the command buffers attached to the event, in the order they were attached.
    void ExecuteCommandBuffers(RenderEventType type, Kromel::ShaderPassContext& context) const
    {
        if (static_cast<unsigned>(type) < kRenderEventCount && m_Lists[type].size() != 0)
            ExecuteList(m_Lists[type], context);
    }
    // Gives back the temporary render textures the buffers took this render.
    void ReleaseTempRTs();

private:
    static void ExecuteList(const CommandBufferList& list, Kromel::ShaderPassContext& context);
    static bool CheckArguments(int type, const RenderingCommandBuffer* buffer, const char* operation);

    CommandBufferList m_Lists[kRenderEventCount];
};
