// A command buffer attached from native code to a camera of the demo scene
// in the running player core: at the camera's end-of-render event it fills a
// temporary texture and copies it over the camera's picture; the camera's
// frame shows it while the buffer is attached and not before or after.
// One player start per process: run directly on the device, through the
// device client without a render thread and with one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
std::vector<uint8_t> RenderFrame(int width, int height)
{
    GetRenderManager().RenderCameras();
    std::vector<uint8_t> frame(size_t(width) * height * 4);
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, width, height, frame.data()));
    return frame;
}

bool IsMagenta(const std::vector<uint8_t>& frame, int width, int x, int y)
{
    const uint8_t* p = &frame[(size_t(y) * width + x) * 4];
    return p[0] > 250 && p[1] < 5 && p[2] > 250;
}
} // namespace

TEST(DemoCommandBuffer, ABufferAttachedToACameraDrawsInItsFrame)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-command-buffer");
    // The built-in resources (the blit's copy shader) sit beside the data
    // folder, where the player reads them.
    const std::string data = AppendPathName(root, "Contents/Resources/Data");
    ASSERT_TRUE(WriteDemoGameInChild(data));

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
    // The last camera drawn (the highest depth), so no other draws over it.
    Camera* camera = nullptr;
    for (const PPtr<Camera>& entry : GetRenderManager().GetOnscreenCameras())
        if (Camera* c = entry)
            camera = c;
    ASSERT_NE(nullptr, camera) << mode;
    const RectInt rect = camera->GetScreenViewportRectInt();
    const int cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;

    const std::vector<uint8_t> before = RenderFrame(width, height);
    EXPECT_FALSE(IsMagenta(before, width, cx, cy)) << mode;
    EXPECT_FALSE(IsMagenta(before, width, rect.x + 1, rect.y + 1)) << mode;

    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    buffer->SetName("Demo magenta");
    const int fill = Kromel::FastPropertyName("_DemoFill").index;
    RenderTextureParam temp;
    temp.nameID = fill;
    RenderTextureParam current;
    current.type = 2;
    buffer->AddGetTempRT(fill, 16, 16, kRTFormatARGB32, kDepthFormatNone, 0, 0, 1);
    buffer->AddSetRenderTarget(temp);
    buffer->AddClearRenderTarget(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    buffer->AddBlitRenderTarget(temp, current, 0, -1);
    ASSERT_TRUE(camera->GetRenderEventsContext().AddCommandBuffer(kRenderEventAfterEverything, buffer));
    const int takenBefore = GetRenderBufferManager().GetTakenCount();

    const std::vector<uint8_t> with = RenderFrame(width, height);
    EXPECT_TRUE(IsMagenta(with, width, cx, cy)) << mode;
    EXPECT_TRUE(IsMagenta(with, width, rect.x + 1, rect.y + 1)) << mode;
    // The buffer's temporary went back to the pool after the render.
    EXPECT_EQ(0u, buffer->GetTempRTCount());
    EXPECT_EQ(takenBefore, GetRenderBufferManager().GetTakenCount());

    camera->GetRenderEventsContext().RemoveAllCommandBuffers();
    buffer->Release();
    const std::vector<uint8_t> after = RenderFrame(width, height);
    // The scene moves from frame to frame: the buffer's colour is gone.
    EXPECT_FALSE(IsMagenta(after, width, cx, cy)) << mode;
    EXPECT_FALSE(IsMagenta(after, width, rect.x + 1, rect.y + 1)) << mode;
    // The replay found every target it was given.
    EXPECT_EQ(0, log.Count("CommandBuffer:")) << mode;
}
