// The batch player's screenshot step over the OpenGL device on Mesa through
// EGL: the back buffer cleared to a colour is what the PNG shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerScreenSetup.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

TEST(GLScreenshot, TheScreenshotShowsTheClearedBackBuffer)
{
    // Declared before the shared device is installed, so the earlier pair of devices comes back at
    // the end of the test, even when an ASSERT returns early.
    KeepGfxDevices keep;
    GfxDeviceGL* device = SharedTestGLDevice();
    ASSERT_NE(nullptr, device);
    InitScreenManager();
    SwitchToBatchmode();
    const int width = GetScreenManager().GetWidth(), height = GetScreenManager().GetHeight();
    ASSERT_GT(width, 0);
    ASSERT_LE(width, GetDefaultFramebufferWidthGL());
    ASSERT_LE(height, GetDefaultFramebufferHeightGL());

    BindDefaultFramebufferGL();
    device->InvalidateState();
    // A scissor rectangle left by an earlier test would limit the clear to its own area, and
    // samples outside it would show old colours.
    device->DisableScissor();
    device->Clear(kGfxClearAll, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    const std::string folder = GetTestHome() + "/gl-screenshot";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/cleared.png";
    QueueScreenshot(path, 1);
    // The queued request is processed and then finished, so the file is complete before it is read
    // below.
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    ReleaseScreenManager();

    RGBAPicture image;
    ASSERT_TRUE(ReadPngPicture(path, image)) << path;
    EXPECT_EQ(width, image.width);
    EXPECT_EQ(height, image.height);
    // Nine samples cover the corners, edge midpoints and centre; height - 1 and width - 1 are the
    // last valid indexes.
    for (int y : {0, height / 2, height - 1})
        for (int x : {0, width / 2, width - 1})
        {
            const uint8_t* p = image.At(x, y);
            // An 8-bit channel holds the clear value times 255: 0.2 gives 51, 0.4 gives 102 and
            // 0.6 gives 153. The tolerance of 1 allows for rounding.
            EXPECT_NEAR(51, p[0], 1) << x << "," << y;
            EXPECT_NEAR(102, p[1], 1) << x << "," << y;
            EXPECT_NEAR(153, p[2], 1) << x << "," << y;
        }
}
