// The GI debug overlay's texture quad and frame on a recording device, drawn
// with the built-in debug shaders found through the script mapper: the sizes
// and places of both, their colours, and the device state put back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/GI/RenderOverlay.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/GI/Enlighten/Tests/OverlayTestSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/LitSceneTestSupport.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/SceneTestSupport.h"

namespace
{
// Records the viewports set and the immediate batches' primitive types.
class OverlayRecordingDevice : public RecordingGfxDevice
{
public:
    void SetViewport(const RectT<int>& rect) override
    {
        // Recorded and then forwarded, so the base device's own state stays right for code that
        // reads the viewport back to restore it.
        viewports.push_back(rect);
        RecordingGfxDevice::SetViewport(rect);
    }
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels) override
    {
        batches.push_back(type);
        RecordingGfxDevice::ImmediateBegin(type, channels);
    }

    std::vector<RectInt> viewports;
    std::vector<GfxPrimitiveType> batches;
};

class OverlayDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device comes first, because the shaders parsed below make their state on the current
        // one.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        mapper = &objects.Make<ScriptMapper>(CLASS_ScriptMapper);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        AddGIDebugTestShaders(*mapper);
        // The render manager outlives the test, so its window is kept here and put back in
        // `TearDown`.
        savedWindow = GetRenderManager().GetWindowRect();
        // An x of 7 shows whether the overlay adds the window's offset: the quad must start at 7 +
        // 5 = 12.
        GetRenderManager().SetWindowRect(Rectf(7, 0, 1034, 778));
        texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
        texture->InitTexture(256, 128, kTexFormatRGBA32);
    }
    void TearDown() override
    {
        // The texture goes while the device is still set; the device pointers are cleared last.
        DestroySingleObject(texture);
        GetRenderManager().SetWindowRect(savedWindow);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

    OverlayRecordingDevice device;
    SceneTestObjects objects;
    ScriptMapper* mapper = nullptr;
    Texture2D* texture = nullptr;
    Rectf savedWindow;
};
} // namespace

TEST_F(OverlayDrawingTest, TheDebugShadersAreFoundByName)
{
    for (const char* name : {"Hidden/GIDebug/TextureUV", "Unlit/Color", "Hidden/GIDebug/VertexColors", "Hidden/GIDebug/UV1sAsPositions"})
    {
        Shader* shader = mapper->FindShader(name);
        ASSERT_NE(nullptr, shader) << name;
        EXPECT_TRUE(shader->IsSupported()) << name;
    }
    EXPECT_NE(nullptr, ApplyColoredShader(kUVColor));
    EXPECT_NE(nullptr, ApplyTextureUVShader(texture, kGITextureTypeIrradiance));
    EXPECT_NE(nullptr, ApplyVertexColorsShader());
    EXPECT_NE(nullptr, ApplyUVsAsPositionsShader(kUVColor, Vector4f(1, 1, 0, 0), kStaticLightmap));
    // With no overlay chosen there is no shader to apply, and the answer is null, so callers have
    // to check it.
    EXPECT_EQ(nullptr, ApplyUVsAsPositionsShader(kUVColor, Vector4f(1, 1, 0, 0), kNoLightmapOverlay));
}

TEST_F(OverlayDrawingTest, TheTextureFitsTheWindowOrKeepsItsSize)
{
    // The device's rectangles are the overlay's own: this device needs no flip.
    ASSERT_TRUE(device.UsesOpenGLTextureCoords() && !device.GetInvertProjectionMatrix());
    // The frame is the quad grown by one pixel on each side: 12 - 1 = 11, 5 - 1 = 4, 1024 + 2 =
    // 1026 and 512 + 2 = 514.
    struct Case
    {
        // 1 fits the texture to the room: 1034 less 5 on each side is 1024 wide, and the 2:1
        // texture is then 512 high. Values in between shrink that size; 0 means the texture's own
        // pixels.
        float scale;
        RectInt frame;
        RectInt quad;
    } const cases[] = {
        // Fitted: 1024 x 512 at (window x + 5, 5) in a 1026 x 514 frame.
        {1.0f, RectInt(11, 4, 1026, 514), RectInt(12, 5, 1024, 512)},
        // Half the room: 512 x 256.
        {0.5f, RectInt(11, 4, 514, 258), RectInt(12, 5, 512, 256)},
        // Pixel exact: 256 x 128.
        {0.0f, RectInt(11, 4, 258, 130), RectInt(12, 5, 256, 128)},
    };
    for (const Case& c : cases)
    {
        // A viewport and an sRGB state unlike the overlay's make a missing restore visible.
        // Setting the viewport is itself recorded, hence the clearing afterwards.
        device.SetViewport(RectInt(1, 2, 3, 4));
        device.SetSRGBWrite(true);
        device.viewports.clear();
        device.batches.clear();
        DoRenderUVOverlay(texture, kDynamicLightmap, nullptr, kGITextureTypeIrradiance, c.scale);
        // Exactly three viewports: frame, quad, restore. The frame has to come first, as the quad
        // is drawn over it and leaves just the one-pixel border.
        ASSERT_EQ(3u, device.viewports.size()) << c.scale;
        EXPECT_EQ(c.frame, device.viewports[0]) << c.scale;
        EXPECT_EQ(c.quad, device.viewports[1]) << c.scale;
        // Restored.
        EXPECT_EQ(RectInt(1, 2, 3, 4), device.viewports[2]) << c.scale;
        EXPECT_TRUE(device.GetSRGBWrite());
        ASSERT_EQ(2u, device.batches.size());
        EXPECT_EQ(kPrimitiveQuads, device.batches[0]);
        EXPECT_EQ(kPrimitiveQuads, device.batches[1]);
    }
}
