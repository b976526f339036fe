// Small enumerations shared by the graphics device, its callers and native
// plug-ins.
#pragma once

// The device's renderer type, as told to native plug-ins.
enum GfxDeviceRenderer
{
    kGfxRendererOpenGL = 0,
    kGfxRendererNull = 4
};

// Events native plug-ins receive about the device.
enum GfxDeviceEventType
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1
};

// When the player loop presents a finished frame.
enum GfxPresentMode
{
    // Present just before the next frame's update starts.
    kPresentBeforeUpdate = 0,
    // Present right after the frame has been drawn.
    kPresentAfterDraw = 1
};

// The eye a stereoscopic frame renders into.
enum StereoscopicEye
{
    kStereoscopicEyeLeft = 0,
    kStereoscopicEyeRight = 1,
    kStereoscopicEyeDefault = 2
};
