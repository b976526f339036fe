// The least of the graphics device that native plug-ins meet: the device a
// plug-in is told about, its renderer type, the brackets around a plug-in's
// render event, and the custom-marker command that carries render events to
// the plug-ins. The graphics device layer builds the real device on this.
#pragma once

enum GfxDeviceRenderer
{
    kGfxRendererOpenGL = 0
};

enum GfxDeviceEventType
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1
};

class GfxDevice
{
public:
    GfxDevice() = default;
    virtual ~GfxDevice() = default;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    // The native interface's device object; OpenGL has none.
    virtual void* GetNativeGfxDevice() { return nullptr; }
    // Around each plug-in's render event: the device hands its state to the
    // plug-in and takes it back.
    virtual void BeforePluginRender() {}
    virtual void AfterPluginRender() {}
    // Runs where the device executes commands and passes the event to every
    // plug-in (PluginsRenderMarker).
    virtual void InsertCustomMarker(int eventID);

protected:
    GfxDeviceRenderer m_Renderer = kGfxRendererOpenGL;
};

// Whether a device exists.
bool IsGfxDevice();
// The current device; one must exist.
GfxDevice& GetGfxDevice();
// The device that executes commands (the same one while rendering is not
// threaded); one must exist.
GfxDevice& GetRealGfxDevice();
// Installs the device (null when it is gone). The caller keeps ownership.
void SetGfxDevice(GfxDevice* device);
