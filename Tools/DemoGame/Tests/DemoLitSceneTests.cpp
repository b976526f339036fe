// The demo scene drawn by its cameras through the render loop in the running
// player core: the lit cube, the small meshes, the static pair and the rest
// of the scene over the cameras' skies, against a PNG golden. One player
// start per process: a program of its own, run directly on the device, through
// the device client without a render thread and with one; each run gives the
// golden's pixels exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

TEST(DemoLitScene, TheCamerasDrawTheSceneLikeThePicture)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-lit-scene");
    const std::string data = AppendPathName(root, "Data");
    ASSERT_TRUE(WriteDemoGameInChild(data));

    // "mt": a client with a render thread; "st": a client without one; else the device itself.
    const char* threading = std::getenv("ORVIK_TEST_GFX_THREADING");
    const std::string mode = threading != nullptr ? threading : "";
    g_ForcedGfxThreadingMode =
        mode == "mt" ? kGfxThreadingModeThreaded : (mode == "st" ? kGfxThreadingModeNonThreaded : kGfxThreadingModeDirect);
    LogCapture log;
    ASSERT_TRUE(StartDemoPlayerCore(data, root));
    EXPECT_EQ(g_ForcedGfxThreadingMode, GetGfxThreadingMode());

    GetRenderManager().UpdateAllRenderers();
    const Rectf window = GetRenderManager().GetWindowRect();
    const int width = int(window.width), height = int(window.height);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    GfxDevice& device = GetGfxDevice();
    GetRenderManager().RenderCameras();
    std::vector<uint8_t> frame(size_t(width) * height * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, width, height, frame.data()));
    EXPECT_MATCHES_GOLDEN("Tools/DemoGame/Tests/Data/DemoLitScene.png", frame.data(), width, height, 0, 0) << mode;

    // The lit cube's orange, brighter on its lit faces than on the others.
    int orange = 0, bright = 0;
    for (size_t i = 0; i + 3 < frame.size(); i += 4)
    {
        const int r = frame[i], g = frame[i + 1], b = frame[i + 2];
        if (r > 150 && r > g + 40 && g > b + 40)
        {
            ++orange;
            bright += g > 150 ? 1 : 0;
        }
    }
    EXPECT_GT(orange, 1000);
    EXPECT_GT(bright, 100);
    EXPECT_GT(orange - bright, 100);
}
