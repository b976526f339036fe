/*
 * Gives drawing tests a GL device shared by the whole process, and helpers that read PNG files and
 * compare pixels with a golden picture. The device is created once but installed again on each
 * successful call, so a test that wants the previous devices back must save them before asking for
 * it.
 */
#include "Runtime/Misc/Tests/GLTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "PlatformDependent/Linux/ContextGL.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Testing/LogCapture.h"

GfxDeviceGL* SharedTestGLDevice()
{
    // The lambda runs once per process. A failed creation is remembered as null too, so later
    // calls do not try again.
    static GfxDeviceGL* device = []
    {
        LogCapture console(LogCapture::kConsole);
        return CreateGLGfxDevice();
    }();
    if (device == nullptr)
        return nullptr;
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    if (GetCurrentPlatformContextGL() == nullptr)
        ActivateMasterContextGL();
    return device;
}

std::string MiscTestDataPath(const char* name)
{
    const char* folder = std::getenv("ORVIK_SOURCE_DIR");
    return std::string(folder != nullptr ? folder : "") + "/Runtime/Misc/Tests/Data/" + name;
}

bool ReadPngFile(const std::string& path, Image& image)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.good())
        return false;
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ImageDecodeToImage target(image);
    return DecodePngFromMemory(png.data(), png.size(), true, target);
}

int CountPixelsOffGolden(const Image& golden, const uint8_t* actual, int size, int tolerance)
{
    int off = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Golden rows are reached through GetRowPtr, while the capture is tightly packed: with
            // size 4, pixel x = 1, y = 2 starts at byte (2 * 4 + 1) * 4 = 36.
            const uint8_t* expected = golden.GetRowPtr(y) + x * 4;
            const uint8_t* got = actual + (y * size + x) * 4;
            for (int c = 0; c < 4; ++c)
                if (std::abs(expected[c] - got[c]) > tolerance)
                {
                    // The break after this makes a pixel count once, however many of its channels
                    // are off.
                    ++off;
                    break;
                }
        }
    return off;
}
