// Text drawn by styles on the GL device with the built-in font's face:
// tinted by text colour x GUI colour x content colour, placed beside an
// image, halved by a disabled GUI, and cut at the padded rectangle when the
// style clips. The glyphs' shapes belong to the face, so these check where
// and in which colour text lands rather than a picture.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/Tests/GUITextTestSupport.h"
#include "Runtime/IMGUI/Tests/IMGUIGLTestSupport.h"

using namespace IMGUITests;

namespace
{
const ColorRGBA32 kClear(26, 26, 38, 255);

bool Same(const uint8_t* p, ColorRGBA32 c, int tolerance = 3)
{
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

class GUITextGLTest : public GUIDrawTest
{
protected:
    void SetUp() override
    {
        m_Size = 256;
        GUIDrawTest::SetUp();
        if (IsSkipped())
            return;
        TextRenderingPrivate::Font* font = GetTestFont();
        if (font == nullptr)
            GTEST_SKIP() << "no font";
        m_Style.m_Font = PPtr<TextRenderingPrivate::Font>(font);
        m_Style.m_FontSize = 40;
        m_Style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
        m_Content.m_Text = UTF16String("HIH");
    }

    // Pixels in the rectangle [x0, x1) x [y0, y1) that are not the clear
    // colour, and how many of them are exactly the colour.
    void Count(const std::vector<uint8_t>& frame, int x0, int y0, int x1, int y1, ColorRGBA32 color, int& drawn, int& exact)
    {
        drawn = exact = 0;
        for (int y = std::max(0, y0); y < std::min(m_Size, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(m_Size, x1); ++x)
            {
                const uint8_t* p = PixelAt(frame, x, y);
                drawn += Same(p, kClear) ? 0 : 1;
                exact += Same(p, color) ? 1 : 0;
            }
    }

    GUIStyle m_Style;
    GUIContent m_Content;
};
} // namespace

TEST_F(GUITextGLTest, TextIsTintedByItsColourTheGUIColourAndTheContentColour)
{
    m_Style.m_Normal.m_TextColor = ColorRGBAf(1, 0.5f, 1, 1);
    BeginFrame();
    State().m_OnGUIState.m_Color = ColorRGBAf(1, 1, 0.5f, 1);
    State().m_OnGUIState.m_ContentColor = ColorRGBAf(0.5f, 1, 1, 1);
    m_Style.Draw(State(), RectT<float>(10, 10, 200, 60), m_Content, false, false, false, false);
    const std::vector<uint8_t> frame = EndFrame();
    int drawn = 0, exact = 0;
    Count(frame, 10, 10, 210, 70, ColorRGBA32(128, 128, 128, 255), drawn, exact);
    EXPECT_GT(exact, 100) << "fully covered glyph pixels in the tint";
    int outside = 0, unused = 0;
    Count(frame, 0, 80, m_Size, m_Size, kClear, outside, unused);
    EXPECT_EQ(0, outside);
}

TEST_F(GUITextGLTest, ADisabledGUIHalvesTheTextAlpha)
{
    BeginFrame();
    State().m_OnGUIState.m_Enabled = 0;
    m_Style.Draw(State(), RectT<float>(10, 10, 200, 60), m_Content, false, false, false, false);
    const std::vector<uint8_t> frame = EndFrame();
    int drawn = 0, half = 0, full = 0;
    // White at half alpha over the clear colour.
    Count(frame, 10, 10, 210, 70, ColorRGBA32(141, 141, 147, 255), drawn, half);
    Count(frame, 10, 10, 210, 70, ColorRGBA32(255, 255, 255, 255), drawn, full);
    EXPECT_GT(half, 100);
    EXPECT_EQ(0, full);
}

TEST_F(GUITextGLTest, AnImageLeftOfTheTextKeepsItsSizeAndTheTextFollowsAfterAGap)
{
    Texture2D* image = MakeSolidTexture(32, 32, ColorRGBA32(0, 0, 255, 255));
    image->Apply(false, false);
    m_Made.push_back(image);
    m_Content.m_Image = image->GetInstanceID();
    m_Style.m_Alignment = 0;
    BeginFrame();
    m_Style.Draw(State(), RectT<float>(20, 20, 200, 50), m_Content, false, false, false, false);
    const std::vector<uint8_t> frame = EndFrame();
    int drawn = 0, blue = 0;
    // Centred on the taller text line, whole.
    Count(frame, 20, 0, 52, m_Size, ColorRGBA32(0, 0, 255, 255), drawn, blue);
    EXPECT_EQ(32 * 32, blue);
    Count(frame, 52, 0, 53, m_Size, ColorRGBA32(0, 0, 255, 255), drawn, blue);
    EXPECT_EQ(0, blue);
    // Nothing but the image left of left + 33; text right of it.
    int text = 0, white = 0;
    Count(frame, 0, 0, 20, m_Size, kClear, text, white);
    EXPECT_EQ(0, text);
    Count(frame, 52, 0, 53, m_Size, kClear, text, white);
    EXPECT_EQ(0, text) << "the one-pixel gap";
    Count(frame, 53, 20, 220, 70, ColorRGBA32(255, 255, 255, 255), text, white);
    EXPECT_GT(white, 100);
}

TEST_F(GUITextGLTest, ClippingStylesCutTextAtThePaddedRectangle)
{
    m_Style.m_Padding.left = m_Style.m_Padding.right = 5;
    for (int clipping : {0, 1})
    {
        m_Style.m_TextClipping = clipping;
        BeginFrame();
        // Far too narrow for the text.
        m_Style.Draw(State(), RectT<float>(20, 20, 40, 60), m_Content, false, false, false, false);
        const std::vector<uint8_t> frame = EndFrame();
        int beyond = 0, unused = 0, inside = 0;
        Count(frame, 55, 0, m_Size, m_Size, kClear, beyond, unused);
        Count(frame, 25, 20, 55, 80, kClear, inside, unused);
        EXPECT_GT(inside, 50) << clipping;
        if (clipping == 1)
            EXPECT_EQ(0, beyond);
        else
            EXPECT_GT(beyond, 50);
        // The visible rectangle is back once the content is drawn.
        EXPECT_EQ(State().m_ClipState.GetVisibleRect(), GUIStyle::GetGUIClipRect());
    }
}
