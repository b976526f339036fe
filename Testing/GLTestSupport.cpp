/*
 * Gives drawing tests a shared OpenGL device, a plain clip-space state to draw in, and a
 * comparison of the resulting pixels with PNG files. A test usually takes the device, begins a
 * frame, applies a program, draws, and hands the pixels it read back to MatchesGolden. That
 * function either rewrites the golden or reads it and lets CountPixelsOff judge the difference.
 * Pictures are kept bottom row first in memory, while the PNG files are top row first, so reading
 * and writing both flip the rows.
 */
#include "Testing/GLTestSupport.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

// The device is made once, by the initializer of the static, and a failed creation is remembered
// as null and not tried again. The rest runs on each call, because another test may have changed
// the current device, the context or the render targets in between.
GfxDeviceGL* SharedTestGLDevice()
{
    static GfxDeviceGL* device = []
    {
        // Captures the console output of the device creation for as long as the initializer runs.
        LogCapture console(LogCapture::kConsole);
        return CreateGLGfxDevice();
    }();
    if (device == nullptr)
        return nullptr;
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    if (GetCurrentPlatformContextGL() == nullptr)
        ActivateMasterContextGL();
    // The active render targets are the GL context's, not one device's: a
    // test device made and deleted meanwhile (a client's own GL device) left
    // none active. Drawing goes to this device's back buffer again.
    if (device->GetActiveRenderColorSurface(0).object == nullptr)
    {
        GfxRenderTargetSetup backBuffer;
        backBuffer.color[0] = device->GetBackBufferColorSurface();
        backBuffer.depth = device->GetBackBufferDepthSurface();
        backBuffer.colorCount = 1;
        device->SetRenderTargets(backBuffer);
    }
    return device;
}

GfxDeviceGL& UseSharedTestGLDevice()
{
    GfxDeviceGL* device = SharedTestGLDevice();
    EXPECT_NE(nullptr, device) << "no OpenGL device could be made";
    return *device;
}

// These scopes do not nest: an inner one sets the counts back to zero, and its end turns counting
// off for the outer one too. The counts are not reset at the end of a scope.
GLCallCountingScope::GLCallCountingScope()
{
    SetGLDispatchCounting(true);
    ResetGLCallCounts();
}

GLCallCountingScope::~GLCallCountingScope()
{
    SetGLDispatchCounting(false);
}

void SetUpClipSpace(GfxDevice& device, int width, int height)
{
    // Has to come first, since the states set below would otherwise be forgotten along with the
    // old ones.
    device.InvalidateState();
    // With all three matrices at identity, x and y from -1 to 1 span the whole viewport.
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    device.SetViewport(RectT<int>(0, 0, width, height));
    device.SetDepthState(device.CreateDepthState(GfxDepthState()));
    // Without culling, the winding order of a test's triangles does not matter.
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
}

// Leaves the frame open; ending it is up to the caller.
void BeginClipSpaceFrame(GfxDevice& device, int size)
{
    device.BeginFrame();
    SetUpClipSpace(device, size, size);
}

std::string SourceTreePath(const std::string& relative)
{
    return GetTestPath("ORVIK_SOURCE_DIR") + "/" + relative;
}

// On failure the picture may already be changed: its size and zeroed pixels are set before the
// rows are decoded. Only a failure to open the file or read its header leaves it as it was.
bool ReadPngPicture(const std::string& path, RGBAPicture& picture)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    // libpng's simplified API wants the structure zeroed and its version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Set between the two read calls, so that libpng converts any kind of PNG to four 8-bit
    // channels. PNG_IMAGE_SIZE and PNG_IMAGE_ROW_STRIDE below depend on it: a 4 x 3 picture takes
    // 48 bytes with rows of 16.
    image.format = PNG_FORMAT_RGBA;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.pixels.assign(PNG_IMAGE_SIZE(image), 0);
    // A negative stride stores the file's first (top) row last: bottom row first.
    const png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), stride, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    return true;
}

bool WritePngPicture(const std::string& path, const RGBAPicture& picture)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGBA;
    // The same flip as in ReadPngPicture, so a picture written and read back keeps its row order.
    // A row of 4 pixels gives a stride of -16.
    const png_int_32 stride = -png_int_32(picture.width * 4);
    return png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), stride, nullptr) != 0;
}

// Counts a pixel once, however many of its channels are off. With a tolerance of 2, a channel of
// 100 accepts 98 to 102, and 103 makes the pixel count. When the sizes differ the result is the
// area of the actual picture, so a 64 x 64 frame gives 4096.
int CountPixelsOff(const RGBAPicture& expected, const uint8_t* actual, int width, int height, int channelTolerance)
{
    if (expected.width != width || expected.height != height)
        return width * height;
    int off = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* want = expected.At(x, y);
            const uint8_t* got = actual + (size_t(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(want[c]) - int(got[c])) > channelTolerance)
                {
                    ++off;
                    break;
                }
        }
    return off;
}

::testing::AssertionResult MatchesGolden(const std::string& goldenPath, const uint8_t* rgba, int width, int height, int channelTolerance,
                                         int maxOffPixels)
{
    const std::string path = SourceTreePath(goldenPath);
    const char* update = std::getenv("ORVIK_UPDATE_GL_GOLDENS");
    // Only the exact value "1" switches to writing; any other value compares as usual.
    if (update != nullptr && std::strcmp(update, "1") == 0)
    {
        RGBAPicture picture;
        picture.width = width;
        picture.height = height;
        picture.pixels.assign(rgba, rgba + size_t(width) * height * 4);
        if (!WritePngPicture(path, picture))
            return ::testing::AssertionFailure() << "could not write the golden " << path;
        // Fails although the write succeeded, so a run that refreshes goldens cannot pass as a
        // comparison.
        return ::testing::AssertionFailure() << "wrote the golden " << path
                                             << ": look at it, then run again without ORVIK_UPDATE_GL_GOLDENS";
    }
    RGBAPicture golden;
    if (!ReadPngPicture(path, golden))
        return ::testing::AssertionFailure() << "no golden at " << path
                                             << " (is ORVIK_SOURCE_DIR set? ORVIK_UPDATE_GL_GOLDENS=1 makes one)";
    // Checked before counting: CountPixelsOff would report a wrong size as width * height pixels
    // off, which hides the cause and which a large maxOffPixels would even accept.
    if (golden.width != width || golden.height != height)
        return ::testing::AssertionFailure() << "the golden " << path << " is " << golden.width << " x " << golden.height << ", the frame "
                                             << width << " x " << height;
    const int off = CountPixelsOff(golden, rgba, width, height, channelTolerance);
    if (off > maxOffPixels)
        return ::testing::AssertionFailure() << off << " pixels differ from the golden " << path << " by more than " << channelTolerance
                                             << " (at most " << maxOffPixels << " may)";
    return ::testing::AssertionSuccess();
}

void ApplyTestVertexProgram(GfxDevice& device, Kromel::SubProgram& program, bool client)
{
    // The slots of the other shader types stay null, so the vertex program is the only one passed
    // on.
    Kromel::SubProgram* subprograms[kShaderTypeCount] = {};
    subprograms[kShaderVertex] = &program;
    Kromel::PropertySheet sheet;
    if (client)
    {
        device.SetShadersMainThread(subprograms, &sheet, Kromel::GetSharedPassContext());
        return;
    }
    // The device path prepares the values here and passes a plain buffer, where the client path
    // passes the sheet itself. The buffer lives only until this function returns.
    std::vector<uint8_t> values(program.GetParams().GetValuesSize() + 16);
    bool missing = false;
    program.GetParams().PrepareValues(&sheet, Kromel::GetSharedPassContext(), values.data(), values.data(), nullptr, &missing);
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    programs[kShaderVertex] = program.GetGpuProgram();
    params[kShaderVertex] = &program.GetParams();
    buffers[kShaderVertex] = values.data();
    // The cast is unchecked: without `client`, the device must really be a GfxThreadableDevice.
    static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, params, buffers);
}
