// Camera textures on the OpenGL device (EGL, surfaceless): after frame k of
// a synthetic camera arrives and the video update runs, the device texture
// shows frame k's colour.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <vector>

#include "PlatformDependent/Linux/Video/WebCamTexture.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Testing/GLTestSupport.h"

namespace
{
// Every pixel of the picture on the device texture, RGBA, bottom row first.
std::vector<uint8_t> DevicePixels(WebCamTexture& texture)
{
    // Goes from the engine's texture ID to the OpenGL name. Without a native texture the result is
    // empty, which the test checks before it indexes the pixels.
    const GLuint name = static_cast<GLuint>(TextureIdMap::QueryNativeTexture(texture.GetTextureID()));
    if (name == 0)
        return {};
    // glGetTexImage writes the whole of level 0, so the vector needs the texture's full size. Rows
    // of 4-byte pixels need no padding under the usual pack alignment.
    std::vector<uint8_t> pixels(size_t(texture.GetTextureWidth()) * size_t(texture.GetTextureHeight()) * 4);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The calls above changed the binding without the device's knowledge. Its cached state is
    // dropped so that later drawing does not rely on the old binding.
    UseSharedTestGLDevice().InvalidateState();
    return pixels;
}

class WebCamTextureGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterVideoTestClassesOnce();
        // A skip in SetUp keeps the test body from running, so the test needs no check for a
        // device of its own.
        if (SharedTestGLDevice() == nullptr)
            GTEST_SKIP() << "no GL device";
        UseSharedTestGLDevice();
    }
    void TearDown() override { VideoCapture::RemoveSyntheticDevices(); }
    // A member, so it is constructed before SetUp switches devices and destroyed after TearDown.
    KeepGfxDevices m_Keep;
};

TEST_F(WebCamTextureGLTest, TheDeviceTextureShowsEachFrameAfterItArrives)
{
    VideoCapture::DeviceDescription device;
    device.name = "GL Camera";
    device.sizes = {{320, 240}};
    device.frameRates = {{1, 30}};
    VideoCapture::AddSyntheticDevice(device);
    // No device name is set, so the set-up takes the one camera there is. The texture belongs to
    // this test and is destroyed at its end.
    WebCamTexture* texture = static_cast<WebCamTexture*>(Object::Produce(WebCamTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    texture->SetRequestedWidth(320);
    texture->Play();
    ASSERT_TRUE(texture->IsRunning());
    for (uint32_t k : {1u, 2u, 77u, 300u})
    {
        SCOPED_TRACE(k);
        ASSERT_TRUE(VideoCapture::DeliverSyntheticFrame("GL Camera", k));
        BaseVideoTexture::UpdateVideoTextures();
        const std::vector<uint8_t> pixels = DevicePixels(*texture);
        ASSERT_FALSE(pixels.empty());
        uint8_t bgra[4];
        VideoCapture::SyntheticFrameColor(k, bgra);
        // Rows are stepped by the texture's width, which need not equal the camera's 320.
        const size_t width = size_t(texture->GetTextureWidth());
        // The frame has one colour throughout, so the corners, edge middles and centre of the
        // 320x240 picture stand for the rest. The expected bytes are blue first and the pixels red
        // first, hence 2, 1, 0.
        for (size_t y : {size_t(0), size_t(120), size_t(239)})
            for (size_t x : {size_t(0), size_t(160), size_t(319)})
            {
                const uint8_t* p = pixels.data() + (y * width + x) * 4;
                EXPECT_EQ(bgra[2], p[0]) << x << "," << y;
                EXPECT_EQ(bgra[1], p[1]);
                EXPECT_EQ(bgra[0], p[2]);
            }
    }
    texture->Stop();
    DestroySingleObject(texture);
}
} // namespace
