// Creating the graphics device at start-up from the command line.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// Threading forced from the command line: 0 direct, 1 threaded, 2 a client
// without a render thread, 3 not forced.
enum
{
    kForcedGfxThreadingNone = 3
};
extern int g_ForcedGfxThreadingMode;
// Renderer forced from the command line; -1 not forced.
extern int g_ForcedGfxRenderer;

// Creation flags handed to the device factory.
enum GfxDeviceCreationFlags
{
    kGfxCreateThreaded = 1 << 0,
    // Make the real device itself, no client in front of it.
    kGfxCreateRealDevice = 1 << 2
};

// "force-gfx-direct", "force-gfx-st" or "force-gfx-mt" (the first present
// wins) force the threading; "force-opengl" forces the OpenGL renderer.
void ParseGfxDeviceArgs();

// Creates the device the main thread draws with, makes it current, runs the
// capabilities' post-initialisation and tells native plug-ins. False when no
// device could be made (the current device is then null).
bool InitializeGfxDevice();

// Makes the device for a renderer with creation flags. With
// kGfxCreateRealDevice it returns the real device and leaves the threading
// mode at 0; a client would otherwise sit in front of it, and until the
// client exists every request is answered with the real device.
typedef GfxDevice* GfxDeviceFactory(GfxDeviceRenderer renderer, uint32_t flags);
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags);

// Tests replace the factory (null restores it) and the processor count
// (0 reads the machine's).
void SetGfxDeviceFactoryForTesting(GfxDeviceFactory* factory);
void SetGfxDeviceProcessorCountForTesting(int count);
