/*
 * Judges what the graphics hardware can do, mostly from the record in gGraphicsCaps. Once that
 * record is filled, the post-initialize step turns raw capabilities into rendering-path flags, so
 * it has to run before those flags are read; the support check turns the same record into a
 * message for the user. The extension search depends on its arguments alone, while the
 * sample-count choice reads the global record.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>
#include <cstring>

#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

GraphicsCaps gGraphicsCaps;

void GraphicsCaps::SharedCapsPostInitialize()
{
    const int memoryMB = systeminfo::GetPhysicalMemoryMB();
    if (shaderCapsLevel >= 30 && hasRenderToTexture && hasNativeDepthTexture && hasPackedDepthStencil && hasRenderTargetStencil)
    {
        // Machines that do not tell their memory are given the benefit of the doubt.
        hasPrePassRenderLoop = memoryMB == 0 || memoryMB >= 450;
        hasDeferredRenderLoop = hasPrePassRenderLoop && maxMRTs > 3;
    }
    else
    {
        hasPrePassRenderLoop = false;
        hasDeferredRenderLoop = false;
    }
}

std::string GraphicsCaps::CheckGPUSupported() const
{
    if (!IsGfxDevice() || GetGfxDevice().GetRenderer() != kGfxRendererOpenGL)
        return std::string();
    if (rendererString.find("GDI ") != std::string::npos)
        return "OpenGL drivers are required to run Orvik with the OpenGL renderer";
    if (glVersion < 20)
        return Format("OpenGL 2.0 is required. Your GPU (%s) only supports OpenGL %i.%i", rendererString.c_str(), glVersion / 10,
                      glVersion % 10);
    return std::string();
}

bool FindGLExtension(const char* extensions, const char* name)
{
    // A name holding a space could match across two neighbouring words, so it is refused.
    if (name == nullptr || *name == '\0' || std::strchr(name, ' ') != nullptr || extensions == nullptr)
        return false;
    const size_t length = std::strlen(name);
    const char* start = extensions;
    for (;;)
    {
        const char* hit = std::strstr(start, name);
        if (hit == nullptr)
            return false;
        const char* after = hit + length;
        if ((hit == extensions || hit[-1] == ' ') && (*after == ' ' || (*after & 0xDF) == 0))
            return true;
        // Skipping the whole hit loses no match: the name has no space, so no word can begin
        // inside it.
        start = after;
    }
}

int ChooseSuitableFSAALevel(int width, int height, int b, int c, int d, int samples)
{
    if (!gGraphicsCaps.hasMultiSample)
        return 0;
    const long long videoKB = static_cast<long long>(gGraphicsCaps.videoMemoryMB * 1024.0f);
    // With 128 MB the budget is min(114688, 262144, 65536) = 65536 KB. At 1920x1080 with b, c and
    // d of 4, 8 samples need 137700 KB, 4 need 72900 and 2 need 40500, so 8 becomes 2.
    const long long budget = std::min({videoKB - 16384, 262144LL, static_cast<long long>(videoKB * 0.5)});
    for (;;)
    {
        const long long perPixel = c + static_cast<long long>(b + d) * std::max(samples, 1);
        const long long needKB = static_cast<long long>(width) * height * perPixel / 1024;
        if (needKB < budget)
            break;
        if (samples > 3)
        {
            samples /= 2;
            continue;
        }
        // From 3 samples or fewer the result is 1 or 0, both returned as 0, so there is nothing
        // left to test.
        samples /= 2;
        break;
    }
    return samples == 1 ? 0 : samples;
}
