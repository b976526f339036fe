// Two cameras with part viewports, set up and cleared into the OpenGL
// device's back buffer in depth order: the picture matches the golden in the
// source tree (the bottom-left camera must land at the bottom left).
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Testing/GLTestSupport.h"

namespace
{
const int kWidth = 64;
const int kHeight = 32;

TEST(CameraGLTest, TwoPartViewportCamerasClearTheirOwnRectangles)
{
    CameraTestScope scope;
    KeepGfxDevices keep;
    GfxDeviceGL* gl = SharedTestGLDevice();
    if (gl == nullptr)
        GTEST_SKIP() << "no GL device";
    SetGfxDevice(gl);
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)));
    BeginClipSpaceFrame(*gl, kWidth);
    gl->SetViewport(RectInt(0, 0, kWidth, kHeight));
    gl->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);

    // Drawn second (depth 1): the top right, blue; drawn first (depth -1): the bottom left quarter, red.
    Camera& topRight = scope.MakeCamera();
    topRight.SetDepth(1.0f);
    topRight.SetClearFlags(Camera::kSolidColor);
    topRight.SetBackgroundColor(ColorRGBAf(0.0f, 0.25f, 1.0f, 1.0f));
    topRight.SetNormalizedViewportRect(Rectf(0.25f, 0.5f, 0.75f, 0.5f));
    Camera& bottomLeft = scope.MakeCamera();
    bottomLeft.SetDepth(-1.0f);
    bottomLeft.SetClearFlags(Camera::kSolidColor);
    bottomLeft.SetBackgroundColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    bottomLeft.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.5f));

    for (const PPtr<Camera>& entry : GetRenderManager().GetOnscreenCameras())
    {
        Camera& camera = *static_cast<Camera*>(entry);
        camera.SetupRender(Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
        camera.ClearNoSkybox(false);
    }
    EXPECT_EQ(RectInt(16, 16, 48, 16), gl->GetViewport());
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    ASSERT_TRUE(gl->CaptureScreenshot(0, 0, kWidth, kHeight, pixels.data()));
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/TwoCameraViewports.png", pixels.data(), kWidth, kHeight, 2, 0);
    // Bottom row first: the red quarter at the bottom left, blue at the top right.
    EXPECT_EQ(255, pixels[(2 * kWidth + 2) * 4 + 0]);
    EXPECT_EQ(255, pixels[((kHeight - 2) * kWidth + kWidth - 2) * 4 + 2]);
    EXPECT_EQ(0, pixels[((kHeight - 2) * kWidth + 2) * 4 + 2]);
}
} // namespace
