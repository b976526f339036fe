// The display list and the secondary outputs of the OpenGL device. Headless
// the platform lists one virtual screen: the offscreen back buffer.
#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

namespace
{
DisplayDevice s_DisplayDevices[kMaxDisplayDevices];
int s_DisplayDeviceCount = 0;

const DisplayDevice* RecordAt(uint32_t index)
{
    return index < static_cast<uint32_t>(s_DisplayDeviceCount) ? &s_DisplayDevices[index] : nullptr;
}
} // namespace

void InitializeDisplayDevices(const DisplayScreenInfo* screens, int count)
{
    // More screens than records: the first ones are listed.
    s_DisplayDeviceCount = count < 0 ? 0 : (count < kMaxDisplayDevices ? count : kMaxDisplayDevices);
    for (int i = 0; i < s_DisplayDeviceCount; ++i)
    {
        DisplayDevice& record = s_DisplayDevices[i];
        const DisplayScreenInfo& screen = screens[i];
        record.displayId = screen.displayId;
        record.index = i;
        record.mainScreen = screen.mainScreen;
        record.x = screen.x;
        record.y = screen.y;
        record.systemWidth = record.renderingWidth = screen.width;
        record.systemHeight = record.renderingHeight = screen.height;
        record.available = true;
        record.active = i == 0;
    }
}

extern "C"
{
    void _OrvikDisplayManager_Initialize()
    {
        const DisplayScreenInfo screen = {1, 0, 0, GetDefaultFramebufferWidthGL(), GetDefaultFramebufferHeightGL(), true};
        InitializeDisplayDevices(&screen, 1);
    }

    int _OrvikDisplayManager_DisplayCount()
    {
        return s_DisplayDeviceCount;
    }

    DisplayDevice* _OrvikDisplayManager_GetDisplayDeviceAt(int index)
    {
        return index >= 0 && index < s_DisplayDeviceCount ? &s_DisplayDevices[index] : nullptr;
    }

    bool _OrvikDisplayManager_DisplayAvailable(int index)
    {
        const DisplayDevice* record = _OrvikDisplayManager_GetDisplayDeviceAt(index);
        return record != nullptr && record->available;
    }

    bool _OrvikDisplayManager_DisplayActive(int index)
    {
        const DisplayDevice* record = _OrvikDisplayManager_GetDisplayDeviceAt(index);
        return record != nullptr && record->active;
    }

    bool _OrvikDisplayManager_ActivateDisplay(int index)
    {
        DisplayDevice* record = _OrvikDisplayManager_GetDisplayDeviceAt(index);
        if (record == nullptr || !record->available)
            return false;
        // The main output is the offscreen back buffer: nothing to switch to
        // full screen.
        if (index > 0 && GetUncheckedRealGfxDevice() != nullptr)
        {
            GfxDevice& device = GetRealGfxDevice();
            device.ActivateDisplay(static_cast<uint32_t>(index));
            GfxDeviceGL* deviceGL = dynamic_cast<GfxDeviceGL*>(&device);
            record->active = deviceGL != nullptr && deviceGL->IsDisplayActiveGL(static_cast<uint32_t>(index));
        }
        return true;
    }

    bool _OrvikDisplayManager_SetDisplayParam(int, int, int)
    {
        return false;
    }

    int _OrvikDisplayManager_RelativeMouseAt(int, int, int* rx, int* ry)
    {
        if (rx != nullptr)
            *rx = 0;
        if (ry != nullptr)
            *ry = 0;
        return 0;
    }

    void _OrvikDisplayManager_DisplaySystemResolution(int, int*, int*) {}

    void _OrvikDisplayManager_DisplayRenderingResolution(int, int*, int*) {}

    void _OrvikDisplayManager_DisplayRenderingBuffers(int, void**, void**) {}

    void _OrvikDisplayManager_SetRenderingResolution(int, int, int) {}
}

bool GfxDisplayGL_Activate(GfxDisplayGL* displays, uint32_t index)
{
    const DisplayDevice* record = RecordAt(index);
    if (record == nullptr || record->mainScreen || !record->available || displays[index].window)
        return false;
    GfxDisplayGL& output = displays[index];
    output.index = record->index;
    output.width = record->renderingWidth;
    output.height = record->renderingHeight;
    output.displayId = record->displayId;
    const uint32_t selected = gSelectedDisplay;
    gSelectedDisplay = record->displayId;
    int samples = 0;
    const bool made = MakeNewContextGL(&output.context, output.width, output.height, false, true, false, false, kDepthFormat24, &samples);
    gSelectedDisplay = selected;
    if (!made)
        return false;
    output.window = true;
    return true;
}

bool GfxDisplayGL_Setup(GfxDisplayGL* displays, GfxDevice* device, uint32_t index)
{
    if (index >= static_cast<uint32_t>(kMaxDisplayDevices) || !displays[index].window)
        return false;
    GfxDisplayGL& output = displays[index];
    const bool current = ActivateGraphicsContext(&output.context, true, 0) && GetCurrentPlatformContextGL() == output.context.context;
    if (current)
        BindContextFramebufferGL(&output.context);
    device->SetViewport(RectT<int>(0, 0, output.width, output.height));
    return current;
}

void GfxDisplayGL_Present(GfxDisplayGL* displays)
{
    for (int i = 0; i < kMaxDisplayDevices; ++i)
    {
        if (!displays[i].window)
            continue;
        ActivateGraphicsContext(&displays[i].context, true, 0);
        FlushDrawableGL();
        ActivateGraphicsContext(GetMainGraphicsContext(), true, 0);
    }
}

void GfxDisplayGL_Exit(GfxDisplayGL* displays)
{
    for (int i = 0; i < kMaxDisplayDevices; ++i)
    {
        ReleaseNewContextGL(&displays[i].context);
        displays[i].window = false;
    }
}

bool GfxDisplayGL_Capture(GfxDisplayGL*)
{
    return false;
}
