// What the graphics device can do, filled in when the device is created.
// The values here are those of the null device; the OpenGL device overwrites
// them from the driver.
#pragma once

#include <string>

struct GraphicsCaps
{
    // Empty when the device can run the player, else the reason it cannot.
    std::string CheckGPUSupported() const;

    // The largest vertical-sync count a quality level may ask for.
    int maxVSyncInterval = 4;
    // Frames reach the screen through a full-screen blit (the screen
    // manager's blit material).
    bool usesScreenBlitForPresent = false;
    // Framebuffers can be read and written as sRGB (linear rendering).
    bool hasSRGBReadWrite = false;
    bool hasGPUSkinning = false;
    bool hasMultiSample = false;

    // For the hardware report.
    std::string rendererString = "Null Device";
    std::string vendorString;
    // "OpenGL %d.%d [%s]" on the OpenGL device.
    std::string fixedVersionString = "NULL 1.0 [1.0]";
    std::string driverVersionString;
    // 64 when the driver could not tell.
    float videoMemoryMB = 64.0f;
    bool hasNativeDepthTexture = false;
    bool hasNativeShadowMap = false;
};

extern GraphicsCaps gGraphicsCaps;
