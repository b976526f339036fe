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

// Starts a frame of size x size pixels drawn straight in clip space: state
// forgotten, identity projection and view, default depth state, no culling.
inline void BeginClipSpaceFrame(GfxDevice& device, int size)
{
    device.BeginFrame();
    device.InvalidateState();
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetViewport(RectT<int>(0, 0, size, size));
    device.SetDepthState(device.CreateDepthState(GfxDepthState()));
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));
}
