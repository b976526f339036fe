// What the drawing tests over the OpenGL device share: one device per test
// program (a context costs about 150 ms), the devices put back after a test, a
// frame drawn straight in clip space, counted GL calls, and pictures kept in
// the source tree as PNG goldens, compared with a tolerance.
//
// A golden is an RGBA PNG under the source tree (found through
// ORVIK_SOURCE_DIR, which CTest sets). To make or refresh one, run the test
// with ORVIK_UPDATE_GL_GOLDENS=1: ExpectMatchesGolden then writes the frame it
// got to the golden's path and fails, so that the new picture is looked at
// before it is committed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"

class GfxDeviceGL;

// The program's GL device, made on first use, made the current device with
// the master context current; null when no GL device can be made.
GfxDeviceGL* SharedTestGLDevice();
// The same, as a reference (a failed expectation when there is none).
GfxDeviceGL& UseSharedTestGLDevice();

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

// Counts the GL calls of a scope.
struct GLCallCountingScope
{
    GLCallCountingScope();
    ~GLCallCountingScope();
};

// A GLSL program that draws clip-space positions shaded by the vertex's
// normal and colour: (normal * 0.5 + 0.5) * colour.
inline constexpr const char* kNormalShadeProgram = "!!GLSL\n"
                                                   "varying vec4 shade;\n"
                                                   "#ifdef VERTEX\n"
                                                   "void main() {\n"
                                                   "  gl_Position = vec4(gl_Vertex.xyz, 1.0);\n"
                                                   "  shade = vec4(gl_Normal * 0.5 + 0.5, 1.0) * gl_Color;\n"
                                                   "}\n"
                                                   "#endif\n"
                                                   "#ifdef FRAGMENT\n"
                                                   "void main() { gl_FragColor = shade; }\n"
                                                   "#endif\n";

// Draws straight in clip space into a width x height viewport of the current
// target: state forgotten, identity matrices, default depth and blend
// states, no culling.
void SetUpClipSpace(GfxDevice& device, int width, int height);

// Starts a frame of size x size pixels drawn straight in clip space.
void BeginClipSpaceFrame(GfxDevice& device, int size);

namespace Kromel
{
class SubProgram;
}
// Makes a vertex program current with an empty property sheet: on the GL
// device itself with its prepared values, or on a client (`client`) through
// its main-thread entry.
void ApplyTestVertexProgram(GfxDevice& device, Kromel::SubProgram& program, bool client = false);

// A path under the source tree (ORVIK_SOURCE_DIR: a path compiled in would
// defeat the compiler cache).
std::string SourceTreePath(const std::string& relative);

// RGBA8 pixels, bottom row first (as the device's screenshot gives them).
struct RGBAPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* At(int x, int y) const { return pixels.data() + (size_t(y) * width + x) * 4; }
};
bool ReadPngPicture(const std::string& path, RGBAPicture& picture);
bool WritePngPicture(const std::string& path, const RGBAPicture& picture);

// The pixels whose channels differ from the other picture's by more than the
// tolerance (every pixel when the sizes differ).
int CountPixelsOff(const RGBAPicture& expected, const uint8_t* actual, int width, int height, int channelTolerance);

// The frame matches the golden at the source-tree path: at most maxOffPixels
// pixels off by more than channelTolerance in some channel.
::testing::AssertionResult MatchesGolden(const std::string& goldenPath, const uint8_t* rgba, int width, int height, int channelTolerance,
                                         int maxOffPixels);
#define EXPECT_MATCHES_GOLDEN(path, rgba, width, height, tolerance, maxOff)                                                                \
    EXPECT_TRUE(MatchesGolden(path, rgba, width, height, tolerance, maxOff))
