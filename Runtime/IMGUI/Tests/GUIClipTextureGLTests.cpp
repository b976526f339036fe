// The clip texture and its matrix on the GL device: the clip rectangle maps
// onto the opaque inner texels, an empty rectangle hides everything (with a
// finite matrix), the stack's device set-up puts region-local coordinates on
// the right pixels, and a quad larger than its region is cut away.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/Tests/IMGUIGLTestSupport.h"

using namespace IMGUITests;

namespace
{
// Runs a point of the GUI plane (z = 0) through the clip matrix and keeps x and y, which are then
// positions in the clip texture from 0 to 1.
Vector2f ClipTextureCoordinates(const Matrix4x4f& m, Vector2f p)
{
    const Vector3f r = m.MultiplyPoint3(Vector3f(p.x, p.y, 0));
    return Vector2f(r.x, r.y);
}

// A pixel counts as background while each colour channel is within 3 levels of (26, 26, 38): red
// 29 still passes, red 30 does not. Alpha is not looked at.
bool IsBackground(const uint8_t* p)
{
    return std::abs(p[0] - 26) <= 3 && std::abs(p[1] - 26) <= 3 && std::abs(p[2] - 38) <= 3;
}

bool IsColor(const uint8_t* p, int r, int g, int b)
{
    return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3;
}
} // namespace

// Adds one solid red 8 by 8 texture to the drawing fixture, so that a pixel which is not
// background can only come from a test's own quad.
class GUIClipTextureGLTest : public GUIDrawTest
{
protected:
    void SetUp() override
    {
        GUIDrawTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked about
        // here before a texture is made.
        if (IsSkipped())
            return;
        m_Red = MakeSolidTexture(8, 8, ColorRGBA32(255, 0, 0, 255));
        m_Red->Apply(false, false);
        m_Made.push_back(m_Red);
    }
    Texture2D* m_Red = nullptr;
};

TEST_F(GUIClipTextureGLTest, TheClipMatrixMapsTheRectangleOntoTheInnerTexels)
{
    InitializeGUIClipTexture();
    Texture2D* clip = GUIStyle::GetClipTexture();
    ASSERT_NE(nullptr, clip);
    // Initializing twice must keep the first texture. The pointer is compared, not just the
    // contents, because materials may already refer to it.
    InitializeGUIClipTexture();
    EXPECT_EQ(clip, GUIStyle::GetClipTexture());
    EXPECT_EQ(16, clip->GetDataWidth());
    EXPECT_EQ(kTexFormatAlpha8, clip->GetTextureFormat());

    GUIStyle::SetGUIClipRect(RectT<float>(0, 0, 100, 50));
    // Has to be read after SetGUIClipRect, since the matrix checked here is the one that call
    // leaves in the device's built-in parameters.
    const Matrix4x4f& m = GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip);
    const Vector2f lo = ClipTextureCoordinates(m, Vector2f(0, 0));
    const Vector2f hi = ClipTextureCoordinates(m, Vector2f(100, 50));
    // The texture is 16 texels wide, so 0.0625 is 1/16 and 0.9375 is 15/16. The rectangle's
    // corners land on the inner edges of the outermost texels, which leaves a border of one texel
    // outside the rectangle on each side.
    EXPECT_FLOAT_EQ(0.0625f, lo.x);
    EXPECT_FLOAT_EQ(0.0625f, lo.y);
    EXPECT_FLOAT_EQ(0.9375f, hi.x);
    EXPECT_FLOAT_EQ(0.9375f, hi.y);
    EXPECT_EQ(RectT<float>(0, 0, 100, 50), GUIStyle::GetGUIClipRect());
}

TEST_F(GUIClipTextureGLTest, AnEmptyClipRectangleShowsNothingWithAFiniteMatrix)
{
    // A plain scale of 1/width is infinite at width 0. Multiplied by an offset of 0 it gives NaN,
    // by 10 infinity, so both offsets are tried.
    for (float x : {0.0f, 10.0f})
    {
        // The last rectangle is not empty: the same draw shows through it.
        for (RectT<float> empty : {RectT<float>(x, 0, 0, 50), RectT<float>(x, 0, 60, -5), RectT<float>(x, 0, 60, 50)})
        {
            BeginFrame();
            GUIStyle::SetGUIClipRect(empty);
            const Matrix4x4f& m = GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip);
            for (int i = 0; i < 16; ++i)
                EXPECT_TRUE(std::isfinite(m[i])) << i;
            DrawGUITexture(RectT<float>(0, 0, 128, 128), m_Red, ColorRGBA32(255, 255, 255, 255), GetGUIBlendMaterial());
            const std::vector<uint8_t> frame = EndFrame();
            int shown = 0;
            // The whole frame is counted, so a stray pixel anywhere fails the empty cases, not
            // only one near the rectangle.
            for (int y = 0; y < m_Size; ++y)
                for (int px = 0; px < m_Size; ++px)
                    shown += IsBackground(PixelAt(frame, px, y)) ? 0 : 1;
            // The visible rectangle has whole-pixel edges and lies inside the 128 by 128 quad at
            // both offsets (columns 0 to 59, or 10 to 69), so the count is exactly 3000.
            if (empty.width > 0 && empty.height > 0)
                EXPECT_EQ(60 * 50, shown) << "x = " << x;
            else
                EXPECT_EQ(0, shown) << "x = " << x << ", width " << empty.width;
        }
    }
}

TEST_F(GUIClipTextureGLTest, ARegionDrawsItsLocalCoordinatesWhereTheStackSaysAndCutsTheRest)
{
    BeginFrame();
    // Region (30, 20, 60, 40) with scroll (-10, -5): local (10, 5) is its
    // top-left pixel.
    State().m_ClipState.Push(Event(), RectT<float>(30, 20, 60, 40), Vector2f(-10, -5), Vector2f(0, 0), false);
    // The visible rectangle is in the region's local coordinates, the same ones the quad below
    // uses, so it has to be taken while the region is still pushed.
    GUIStyle::SetGUIClipRect(State().m_ClipState.GetVisibleRect());
    // Larger than the region on every side.
    DrawGUITexture(RectT<float>(-50, -50, 400, 400), m_Red, ColorRGBA32(255, 255, 255, 255), GetGUIBlendMaterial());
    State().m_ClipState.Pop(Event());
    const std::vector<uint8_t> frame = EndFrame();
    struct Probe
    {
        int x, y;
        bool red;
    };
    // The region covers columns 30 to 89 and rows 20 to 59. The red probes are its first and last
    // pixel and one in the middle; the others lie one pixel outside each side, and one far away.
    const Probe probes[] = {
        {30, 20, true}, {89, 59, true}, {60, 40, true}, {29, 40, false}, {90, 40, false}, {60, 19, false}, {60, 60, false}, {5, 5, false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(p.red, IsColor(PixelAt(frame, p.x, p.y), 255, 0, 0)) << p.x << ", " << p.y;
}

// A push normally sets up the device for the region. With a target of 0 by 0 there is no size to
// build a projection from, so the push must leave the device's matrix as it was.
TEST_F(GUIClipTextureGLTest, WithoutATargetSizeTheDeviceIsNotSetUp)
{
    TestScreen none(0, 0);
    GfxDevice& device = GetGfxDevice();
    BeginClipSpaceFrame(device, m_Size);
    // A copy, not a reference: it has to keep the values from before the push for the comparison
    // below.
    const Matrix4x4f before = device.GetProjectionMatrix();
    BeginCall(InputEvent::kRepaint);
    State().m_ClipState.Push(Event(), RectT<float>(30, 20, 60, 40), Vector2f(0, 0), Vector2f(0, 0), false);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_TRUE(std::isfinite(device.GetProjectionMatrix()[i]));
        EXPECT_EQ(before[i], device.GetProjectionMatrix()[i]);
    }
    State().m_ClipState.Pop(Event());
    EndCall();
    device.EndFrame();
}
