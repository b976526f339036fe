// What the drawing tests over the OpenGL device share: one device per test
// process (a context costs about 150 ms), the devices put back after a test,
// and golden pictures read and compared.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"

class GfxDeviceGL;
class Image;

// The process's GL device, made on first use and made the current device
// with the master context current; null when no GL device can be made.
GfxDeviceGL* SharedTestGLDevice();

// The other tests of the program keep the devices they had.
struct KeepGfxDevices
{
    GfxDevice* main = GetUncheckedGfxDevice();
    GfxDevice* real = GetUncheckedRealGfxDevice();
    ~KeepGfxDevices()
    {
        SetGfxDevice(main);
        SetRealGfxDevice(real);
    }
};

// A file of Runtime/Misc/Tests/Data (CTest passes the source tree in
// ORVIK_SOURCE_DIR: a path compiled in would defeat the compiler cache).
std::string MiscTestDataPath(const char* name);

// Decodes a PNG file into the image; false when it cannot be read.
bool ReadPngFile(const std::string& path, Image& image);

// The pixels of a size x size RGBA capture (bottom row first, as the golden
// holds it) whose channels differ from the golden's by more than the
// tolerance.
int CountPixelsOffGolden(const Image& golden, const uint8_t* actual, int size, int tolerance);
