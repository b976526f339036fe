/*
 * Keeps the current device in one atomic pointer, which it does not own, and routes custom markers
 * to the plug-ins.
 */
#include "Runtime/PluginInterface/GfxDevice.h"

#include <atomic>
#include <cstdlib>

#include "Runtime/PluginInterface/Plugins.h"

namespace
{
// Read on the rendering thread and by whichever thread registers a plug-in.
std::atomic<GfxDevice*> s_GfxDevice{nullptr};
} // namespace

void GfxDevice::InsertCustomMarker(int eventID)
{
    PluginsRenderMarker(eventID);
}

bool IsGfxDevice()
{
    return s_GfxDevice.load(std::memory_order_acquire) != nullptr;
}

GfxDevice& GetGfxDevice()
{
    GfxDevice* device = s_GfxDevice.load(std::memory_order_acquire);
    if (device == nullptr)
        std::abort();
    return *device;
}

GfxDevice& GetRealGfxDevice()
{
    return GetGfxDevice();
}

void SetGfxDevice(GfxDevice* device)
{
    // Pairs with the acquire loads: a thread that sees the new pointer also sees what was written
    // to the device before.
    s_GfxDevice.store(device, std::memory_order_release);
}
