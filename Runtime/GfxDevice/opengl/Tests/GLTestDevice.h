// What the GL test files share: their device made the current one (created
// on first use, on the process's master context), and a scope whose GL calls
// are counted.
#pragma once

#include <gtest/gtest.h>

#include "PlatformDependent/Linux/ContextGL.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Testing/LogCapture.h"

inline GfxDeviceGL& UseTestDeviceGL(GfxDeviceGL*& device)
{
    if (device == nullptr)
    {
        LogCapture console(LogCapture::kConsole);
        device = CreateGLGfxDevice();
    }
    EXPECT_NE(nullptr, device);
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    if (GetCurrentPlatformContextGL() == nullptr)
        ActivateMasterContextGL();
    return *device;
}

// Counts the GL calls of a scope.
struct GLCallCountingScope
{
    GLCallCountingScope()
    {
        SetGLDispatchCounting(true);
        ResetGLCallCounts();
    }
    ~GLCallCountingScope() { SetGLDispatchCounting(false); }
};
