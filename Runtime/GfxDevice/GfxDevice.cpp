#include "Runtime/GfxDevice/GfxDevice.h"

#include <atomic>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
class GfxDeviceNull : public GfxDevice
{
public:
    GfxDeviceNull() { m_Renderer = kGfxRendererNull; }
};

GfxDevice* CreateNullGfxDevice()
{
    return ORVIK_NEW(GfxDeviceNull, kMemGfxDevice)();
}

// Read on the rendering thread and by whichever thread registers a plug-in.
std::atomic<GfxDevice*> s_GfxDevice{nullptr};
// The device InitializeGfxDevice made; main thread only.
GfxDevice* s_OwnedGfxDevice = nullptr;
GfxDeviceCreator* s_GfxDeviceCreator = nullptr;
std::atomic<GfxDevicePluginEventFunc*> s_PluginDeviceEvent{nullptr};
std::atomic<GfxDevicePluginMarkerFunc*> s_PluginRenderMarker{nullptr};

void TellPlugins(GfxDevice& device, GfxDeviceEventType event)
{
    if (GfxDevicePluginEventFunc* deviceEvent = s_PluginDeviceEvent.load(std::memory_order_acquire))
        deviceEvent(device.GetNativeGfxDevice(), device.GetRenderer(), event);
}
} // namespace

void SetGfxDevicePluginCallbacks(GfxDevicePluginEventFunc* deviceEvent, GfxDevicePluginMarkerFunc* renderMarker)
{
    s_PluginDeviceEvent.store(deviceEvent, std::memory_order_release);
    s_PluginRenderMarker.store(renderMarker, std::memory_order_release);
}

void GfxDevice::InsertCustomMarker(int eventID)
{
    if (GfxDevicePluginMarkerFunc* renderMarker = s_PluginRenderMarker.load(std::memory_order_acquire))
        renderMarker(eventID);
}

bool IsGfxDevice()
{
    return s_GfxDevice.load(std::memory_order_acquire) != nullptr;
}

GfxDevice& GetGfxDevice()
{
    GfxDevice* device = s_GfxDevice.load(std::memory_order_acquire);
    if (device == nullptr)
    {
        ErrorString("GetGfxDevice called without a graphics device");
        std::abort();
    }
    return *device;
}

GfxDevice& GetRealGfxDevice()
{
    return GetGfxDevice();
}

void SetGfxDevice(GfxDevice* device)
{
    s_GfxDevice.store(device, std::memory_order_release);
}

void SetGfxDeviceCreator(GfxDeviceCreator* creator)
{
    s_GfxDeviceCreator = creator;
}

bool InitializeGfxDevice()
{
    if (IsGfxDevice())
        return true;
    GfxDeviceCreator* creator = s_GfxDeviceCreator != nullptr ? s_GfxDeviceCreator : CreateNullGfxDevice;
    GfxDevice* device = creator();
    if (device == nullptr)
        return false;
    s_OwnedGfxDevice = device;
    SetGfxDevice(device);
    TellPlugins(*device, kGfxDeviceEventInitialize);
    return true;
}

void DestroyGfxDevice()
{
    GfxDevice* device = s_GfxDevice.load(std::memory_order_acquire);
    if (device == nullptr)
        return;
    TellPlugins(*device, kGfxDeviceEventShutdown);
    SetGfxDevice(nullptr);
    if (device == s_OwnedGfxDevice)
    {
        ORVIK_DELETE(device, kMemGfxDevice);
        s_OwnedGfxDevice = nullptr;
    }
}
