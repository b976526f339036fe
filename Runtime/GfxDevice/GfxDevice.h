// The graphics device: the one object every drawing call goes through. Only
// what the player core and native plug-ins use is here so far; the base
// class behaves as a null device (every operation does nothing, the device
// is never lost, the back buffer cannot be read). The OpenGL device derives
// from it.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The shader channels a pass binds, as handed to the present.
class ChannelAssigns;

class GfxDevice
{
public:
    GfxDevice() = default;
    virtual ~GfxDevice() = default;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }

    // False while the device is lost; HandleInvalidState tries to recover
    // it and tells whether it did.
    virtual bool IsValidState() { return true; }
    virtual bool HandleInvalidState() { return true; }

    virtual GfxPresentMode GetPresentMode() { return kPresentBeforeUpdate; }

    virtual void BeginFrame() { m_InsideFrame = true; }
    virtual void EndFrame() { m_InsideFrame = false; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    // Shows the finished frame; channels are those of the screen blit pass,
    // or null when the device presents without one.
    virtual void PresentFrame(const ChannelAssigns* channels) { (void)channels; }
    virtual void ResetFrameStats() {}
    virtual void EndGeometryJobFrame() {}
    virtual void SetStereoTarget(StereoscopicEye eye) { (void)eye; }
    // Waits until everything submitted has been drawn.
    virtual void FinishRendering() {}
    // Forgets the cached render state (someone else touched the context).
    virtual void InvalidateState() {}

    // Reads the rectangle (x, y from the bottom left) of the current back
    // buffer into pixels as 4-byte RGBA, bottom row first; pixels holds
    // width * height * 4 bytes. False when the device cannot read it.
    virtual bool CaptureScreenshot(int x, int y, int width, int height, unsigned char* pixels)
    {
        (void)x, (void)y, (void)width, (void)height, (void)pixels;
        return false;
    }

    // The native interface's device object; OpenGL has none.
    virtual void* GetNativeGfxDevice() { return nullptr; }
    // Around each plug-in's render event: the device hands its state to the
    // plug-in and takes it back.
    virtual void BeforePluginRender() {}
    virtual void AfterPluginRender() {}
    // Runs where the device executes commands and passes the event to every
    // plug-in (PluginsRenderMarker).
    virtual void InsertCustomMarker(int eventID);

    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }

protected:
    GfxDeviceRenderer m_Renderer = kGfxRendererOpenGL;

private:
    bool m_InsideFrame = false;
    GfxDeviceStats m_Stats;
};

// Whether a device exists.
bool IsGfxDevice();
// The current device; one must exist.
GfxDevice& GetGfxDevice();
// The device that executes commands (the same one while rendering is not
// threaded); one must exist.
GfxDevice& GetRealGfxDevice();

// Creates the device (with the installed creator, by default the null
// device), makes it current and tells native plug-ins. True on success; a
// device that is already current is kept.
bool InitializeGfxDevice();
// Tells native plug-ins, then destroys the device InitializeGfxDevice made.
void DestroyGfxDevice();

// Installs a device the caller keeps owning (null when it is gone); what
// tests and the threaded client use.
void SetGfxDevice(GfxDevice* device);
// The function InitializeGfxDevice creates its device with (allocated under
// kMemGfxDevice; DestroyGfxDevice frees it). Null restores the null device.
typedef GfxDevice* GfxDeviceCreator();
void SetGfxDeviceCreator(GfxDeviceCreator* creator);

// How device events and custom markers reach the native plug-ins: the plug-in
// registry, which sits above the device, installs both when it is made.
// Without them the device tells nobody.
typedef void GfxDevicePluginEventFunc(void* nativeDevice, int deviceType, GfxDeviceEventType event);
typedef void GfxDevicePluginMarkerFunc(int eventID);
void SetGfxDevicePluginCallbacks(GfxDevicePluginEventFunc* deviceEvent, GfxDevicePluginMarkerFunc* renderMarker);
