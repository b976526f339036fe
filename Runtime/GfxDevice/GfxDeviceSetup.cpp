/*
 * Chooses creation flags and a renderer, has a factory make the device and publishes it as the
 * current one. ParseGfxDeviceArgs writes two globals that InitializeGfxDevice reads, so it must
 * run first for the switches to count. The replacement factory and processor count are read there
 * too and have to be set before it.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

int g_ForcedGfxThreadingMode = kForcedGfxThreadingNone;
int g_ForcedGfxRenderer = -1;

namespace
{
GfxDeviceFactory* s_DeviceFactory = nullptr;
int s_ProcessorCountForTesting = 0;

GfxDevice* CreateDevice(GfxDeviceRenderer renderer, uint32_t flags)
{
    return (s_DeviceFactory != nullptr ? s_DeviceFactory : CreateClientGfxDevice)(renderer, flags);
}
} // namespace

void ParseGfxDeviceArgs()
{
    if (HasARGV("force-gfx-direct"))
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
    else if (HasARGV("force-gfx-st"))
        g_ForcedGfxThreadingMode = kGfxThreadingModeNonThreaded;
    else if (HasARGV("force-gfx-mt"))
        g_ForcedGfxThreadingMode = kGfxThreadingModeThreaded;
    if (HasARGV("force-opengl"))
        g_ForcedGfxRenderer = kGfxRendererOpenGL;
}

bool InitializeGfxDevice()
{
    // A device made earlier (or installed by a test) stays.
    if (IsGfxDevice())
        return true;
    const int processors = s_ProcessorCountForTesting > 0 ? s_ProcessorCountForTesting : systeminfo::GetNumberOfCores();
    const bool human = IsHumanControllingUs();

    bool threaded;
    // Forced threading wins even with one processor or no human. Unforced, a human with 4
    // processors gets a threaded client and one with a single processor doesn't.
    if (g_ForcedGfxThreadingMode == kGfxThreadingModeThreaded)
        threaded = true;
    else
        threaded = human && processors >= 2 && g_ForcedGfxThreadingMode != kGfxThreadingModeNonThreaded;
    uint32_t flags = threaded ? kGfxCreateThreaded : 0;
    // The threaded bit stays set beside this one: direct mode with a human and 4 processors gives
    // 1 | 4 = 5.
    if (g_ForcedGfxThreadingMode == kGfxThreadingModeDirect)
        flags |= kGfxCreateRealDevice;

    GfxDevice* device;
    if (g_ForcedGfxRenderer < 0)
        device = CreateDevice(kGfxRendererOpenGL, flags);
    else
    {
        printf_console("Forcing GfxDevice: %d\n", g_ForcedGfxRenderer);
        const GfxDeviceRenderer renderer = static_cast<GfxDeviceRenderer>(g_ForcedGfxRenderer);
        if (!IsThreadableGfxDevice(renderer))
            flags |= kGfxCreateRealDevice;
        device = CreateDevice(renderer, flags);
        // The retry reuses flags, including a kGfxCreateRealDevice added for the renderer that
        // failed.
        if (device == nullptr)
            device = CreateDevice(kGfxRendererOpenGL, flags);
    }

    SetGfxDevice(device);
    // Runs before the null check, so it is also reached when no device was made.
    gGraphicsCaps.SharedCapsPostInitialize();
    if (device == nullptr)
        return false;
    SendGfxDevicePluginEvent(kGfxDeviceEventInitialize);
    return true;
}

void SetGfxDeviceFactoryForTesting(GfxDeviceFactory* factory)
{
    s_DeviceFactory = factory;
}

void SetGfxDeviceProcessorCountForTesting(int count)
{
    s_ProcessorCountForTesting = count;
}
