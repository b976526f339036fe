// The attached screens for native plug-ins and scripts, and the secondary
// outputs of the OpenGL device. Headless there is one virtual screen, the
// size of the offscreen back buffer; the list takes at most 8 screens.
#pragma once

#include <cstdint>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"

class GfxDevice;

const int kMaxDisplayDevices = 8;

struct DisplayDevice
{
    uint32_t displayId;
    int index;
    int systemWidth, systemHeight;
    int renderingWidth, renderingHeight;
    int x, y;
    bool available;
    bool active;
    bool mainScreen;
};

// A screen as the platform lists it.
struct DisplayScreenInfo
{
    uint32_t displayId;
    int x, y, width, height;
    bool mainScreen;
};

// Builds the display list from the listed screens (the first 8 when more
// are attached); record 0 is active.
void InitializeDisplayDevices(const DisplayScreenInfo* screens, int count);

extern "C"
{
    // Builds the list from the platform's screens: one virtual screen.
    void _OrvikDisplayManager_Initialize();
    int _OrvikDisplayManager_DisplayCount();
    DisplayDevice* _OrvikDisplayManager_GetDisplayDeviceAt(int index);
    bool _OrvikDisplayManager_DisplayAvailable(int index);
    bool _OrvikDisplayManager_DisplayActive(int index);
    bool _OrvikDisplayManager_ActivateDisplay(int index);
    bool _OrvikDisplayManager_SetDisplayParam(int index, int param, int value);
    int _OrvikDisplayManager_RelativeMouseAt(int x, int y, int* rx, int* ry);
    void _OrvikDisplayManager_DisplaySystemResolution(int index, int* width, int* height);
    void _OrvikDisplayManager_DisplayRenderingResolution(int index, int* width, int* height);
    void _OrvikDisplayManager_DisplayRenderingBuffers(int index, void** colorBuffer, void** depthBuffer);
    void _OrvikDisplayManager_SetRenderingResolution(int index, int width, int height);
}

// One secondary output of the OpenGL device; "window" stands for the
// output's offscreen framebuffer in its own context.
struct GfxDisplayGL
{
    int index = 0;
    int width = 0, height = 0;
    uint32_t displayId = 0;
    bool window = false;
    GraphicsContextGL context;
};

bool GfxDisplayGL_Activate(GfxDisplayGL* displays, uint32_t index);
bool GfxDisplayGL_Setup(GfxDisplayGL* displays, GfxDevice* device, uint32_t index);
void GfxDisplayGL_Present(GfxDisplayGL* displays);
void GfxDisplayGL_Exit(GfxDisplayGL* displays);
bool GfxDisplayGL_Capture(GfxDisplayGL* displays);
