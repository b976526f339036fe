// "OrvikEngine.Display": each call hands its arguments to the platform's
// display manager; the display handle is the display's index.
#include "Runtime/Export/BindingsRegistration.h"

#include <cstdint>

#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"

namespace
{
// A render buffer as scripts hold it: the owning render texture's instance
// ID and the device surface.
struct DisplayRenderBuffer
{
    int renderTextureInstanceID;
    void* bufferPtr;
};

int DisplayIndex(intptr_t nativeDisplay)
{
    return static_cast<int>(nativeDisplay);
}

void Display_CUSTOM_GetSystemExtImpl(intptr_t nativeDisplay, int* width, int* height)
{
    _OrvikDisplayManager_DisplaySystemResolution(DisplayIndex(nativeDisplay), width, height);
}
void Display_CUSTOM_GetRenderingExtImpl(intptr_t nativeDisplay, int* width, int* height)
{
    _OrvikDisplayManager_DisplaySystemResolution(DisplayIndex(nativeDisplay), width, height);
}
void Display_CUSTOM_GetRenderingBuffersImpl(intptr_t nativeDisplay, DisplayRenderBuffer* color, DisplayRenderBuffer* depth)
{
    _OrvikDisplayManager_DisplayRenderingBuffers(DisplayIndex(nativeDisplay), &color->bufferPtr, &depth->bufferPtr);
}
void Display_CUSTOM_SetRenderingResolutionImpl(intptr_t nativeDisplay, int width, int height)
{
    _OrvikDisplayManager_SetRenderingResolution(DisplayIndex(nativeDisplay), width, height);
}
// The display manager activates a display by its index alone.
bool Display_CUSTOM_ActivateDisplayImpl(intptr_t nativeDisplay, int, int, int)
{
    return _OrvikDisplayManager_ActivateDisplay(DisplayIndex(nativeDisplay));
}
// The display manager takes one parameter and its value, and refuses every
// change on this platform.
bool Display_CUSTOM_SetParamsImpl(intptr_t nativeDisplay, int param, int value, int, int)
{
    return _OrvikDisplayManager_SetDisplayParam(DisplayIndex(nativeDisplay), param, value);
}
int Display_CUSTOM_RelativeMouseAtImpl(int x, int y, int* rx, int* ry)
{
    return _OrvikDisplayManager_RelativeMouseAt(x, y, rx, ry);
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportOrvikEngineDisplay()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Display::GetSystemExtImpl", ICALL(Display_CUSTOM_GetSystemExtImpl)},
        {"OrvikEngine.Display::GetRenderingExtImpl", ICALL(Display_CUSTOM_GetRenderingExtImpl)},
        {"OrvikEngine.Display::GetRenderingBuffersImpl", ICALL(Display_CUSTOM_GetRenderingBuffersImpl)},
        {"OrvikEngine.Display::SetRenderingResolutionImpl", ICALL(Display_CUSTOM_SetRenderingResolutionImpl)},
        {"OrvikEngine.Display::ActivateDisplayImpl", ICALL(Display_CUSTOM_ActivateDisplayImpl)},
        {"OrvikEngine.Display::SetParamsImpl", ICALL(Display_CUSTOM_SetParamsImpl)},
        {"OrvikEngine.Display::RelativeMouseAtImpl", ICALL(Display_CUSTOM_RelativeMouseAtImpl)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
