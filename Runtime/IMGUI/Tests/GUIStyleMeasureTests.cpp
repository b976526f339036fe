// Measuring with styles: the text module's own sizes plus padding and image,
// one line for empty content, fixed sizes, the word-wrap minimum; and the
// GUI's UTF-16 text.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/Tests/GUITextTestSupport.h"
#include "Runtime/IMGUI/Tests/IMGUIGLTestSupport.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

using namespace IMGUITests;
using TextRenderingPrivate::Font;

namespace
{
// The font's glyphs live in a texture of the shared GL device.
class GUIMeasureTest : public GUIDrawTest
{
protected:
    void SetUp() override
    {
        GUIDrawTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be checked here
        // before the font and textures are made.
        if (IsSkipped())
            return;
        m_Font = GetTestFont();
        if (m_Font == nullptr)
            GTEST_SKIP() << "no font";
        m_Style.m_Font = PPtr<Font>(m_Font);
        // Four different values that add up to 10 across and 5 down, the sums the tests add to
        // every content size.
        m_Style.m_Padding.left = 4;
        m_Style.m_Padding.right = 6;
        m_Style.m_Padding.top = 2;
        m_Style.m_Padding.bottom = 3;
        // Width and height differ, so a measurement that swaps them is noticed.
        m_Image = MakeSolidTexture(20, 30, ColorRGBA32(255, 255, 255, 255));
        m_Made.push_back(m_Image);
    }
    // The text module's unwrapped size of a text in the test font.
    Vector2f TextSize(const char* text, float wrap = 0)
    {
        TextRenderingPrivate::TextMeshGenerator* g = TextRendering::GetITextRendering()->TMGenGet(
            UTF16String(text), m_Font, 0, 3, wrap, 16, 1, true, true, ColorRGBA32(0, 0, 0, 255), 0, 0);
        // A missing generator gives a negative size, which the ASSERT_GT guards in the tests
        // reject.
        return g != nullptr ? Vector2f(g->bounds.width, g->bounds.height) : Vector2f(-1, -1);
    }
    // The image is held by instance ID, with 0 for none, so the texture itself has to stay alive
    // while the content is measured.
    GUIContent Content(const char* text, bool image = false)
    {
        GUIContent c;
        c.m_Text = UTF16String(text);
        c.m_Image = image ? m_Image->GetInstanceID() : 0;
        return c;
    }

    Font* m_Font = nullptr;
    Texture2D* m_Image = nullptr;
    GUIStyle m_Style;
};
} // namespace

TEST_F(GUIMeasureTest, CalcSizeAddsPaddingToTextAndImage)
{
    const Vector2f text = TextSize("Measure me");
    // The text must be wider than the 20-pixel image, or the image-above case would measure the
    // image's width and not the text's.
    ASSERT_GT(text.x, 20);
    const float line = m_Font->m_LineSpacing;
    struct Case
    {
        const char* what;
        const char* text;
        bool image;
        int position;
        Vector2f expected; // without padding
    };
    // Side by side, widths add and the larger height counts; stacked, it is the other way round.
    // Image-only ignores the text, and text-only ignores the image, which with empty text still
    // leaves one line. An unknown position contributes nothing, so the result is the bare padding,
    // (10, 5).
    const Case cases[] = {
        {"empty content: one line", "", false, kImageLeft, Vector2f(0, line)},
        {"image only at text-only: as empty", "", true, kTextOnly, Vector2f(0, line)},
        {"text", "Measure me", false, kImageLeft, text},
        {"image left of text", "Measure me", true, kImageLeft, Vector2f(text.x + 20, std::max(30.0f, text.y))},
        {"image above text", "Measure me", true, kImageAbove, Vector2f(std::max(20.0f, text.x), text.y + 30)},
        {"image only", "Measure me", true, kImageOnly, Vector2f(20, 30)},
        {"unknown position", "Measure me", true, 9, Vector2f(0, 0)},
    };
    for (const Case& c : cases)
    {
        m_Style.m_ImagePosition = c.position;
        GUIContent content = Content(c.text, c.image);
        const Vector2f size = m_Style.CalcSize(content);
        EXPECT_FLOAT_EQ(c.expected.x + 10, size.x) << c.what;
        EXPECT_FLOAT_EQ(c.expected.y + 5, size.y) << c.what;
    }
}

TEST_F(GUIMeasureTest, FixedSizesReplaceWhatTheyFix)
{
    GUIContent content = Content("Measure me");
    // A fixed width is the whole width with padding included: 100, not 110. The height is still
    // measured, as text plus 5.
    m_Style.m_FixedWidth = 100;
    const Vector2f size = m_Style.CalcSize(content);
    EXPECT_FLOAT_EQ(100, size.x);
    EXPECT_FLOAT_EQ(TextSize("Measure me").y + 5, size.y);
    m_Style.m_FixedHeight = 7;
    EXPECT_EQ(Vector2f(100, 7), m_Style.CalcSize(content));
    // The width passed in has no effect once the height is fixed.
    EXPECT_FLOAT_EQ(7, m_Style.CalcHeight(content, 50));
    float mn = 0, mx = 0;
    m_Style.CalcMinMaxWidth(content, &mn, &mx);
    EXPECT_FLOAT_EQ(100, mn);
    EXPECT_FLOAT_EQ(100, mx);
}

TEST_F(GUIMeasureTest, WordWrapGivesAMinimumOf32)
{
    m_Style.m_WordWrap = true;
    const char* const longText = "A rather long text that is wider than thirty-two pixels";
    const Vector2f wide = TextSize(longText);
    // The minimum of 32 shows only for a text wider than that.
    ASSERT_GT(wide.x, 32);
    GUIContent content = Content(longText);
    float mn = 0, mx = 0;
    m_Style.CalcMinMaxWidth(content, &mn, &mx);
    EXPECT_FLOAT_EQ(32 + 10, mn);
    EXPECT_FLOAT_EQ(wide.x + 10, mx);

    // A text narrower than 32 reports its own width twice.
    GUIContent narrow = Content("i");
    // Such a text needs no wrapping to fit into 32, so minimum and maximum are the same.
    m_Style.CalcMinMaxWidth(narrow, &mn, &mx);
    EXPECT_LT(mn, 32 + 10);
    EXPECT_FLOAT_EQ(mn, mx);

    // With the image left of the text both grow by its width.
    GUIContent withImage = Content(longText, true);
    m_Style.CalcMinMaxWidth(withImage, &mn, &mx);
    EXPECT_FLOAT_EQ(32 + 20 + 10, mn);
    EXPECT_FLOAT_EQ(wide.x + 20 + 10, mx);
}

TEST_F(GUIMeasureTest, CalcHeightWrapsAtTheWidth)
{
    m_Style.m_WordWrap = true;
    const char* const text = "one two three four five six seven eight nine ten";
    GUIContent content = Content(text);
    // 2000 is wide enough for a single line, so the result must equal the unwrapped height plus
    // padding.
    const float oneLine = m_Style.CalcHeight(content, 2000);
    const float wrapped = m_Style.CalcHeight(content, 60);
    EXPECT_FLOAT_EQ(TextSize(text).y + 5, oneLine);
    // oneLine - 5 is the height of the text line without its padding.
    EXPECT_GT(wrapped, 2 * (oneLine - 5));
    // An image-only style: the image's full height whatever the width.
    m_Style.m_ImagePosition = kImageOnly;
    GUIContent image = Content("", true);
    // The width of 5 is less than the image's 20, yet the height is not scaled down with it.
    EXPECT_FLOAT_EQ(30 + 5, m_Style.CalcHeight(image, 5));
}

TEST(GUIText, UTF16StringsCountCodeUnits)
{
    const UTF16String empty("");
    EXPECT_EQ(0, empty.length());
    EXPECT_EQ(0u, empty.text.capacity()); // owns nothing
    // Three UTF-8 bytes that decode to one code unit, so the length differs from the byte count.
    const UTF16String euro("\xE2\x82\xAC");
    ASSERT_EQ(1, euro.length());
    EXPECT_EQ(0x20AC, euro[0]);
    // Room for one code unit per input byte: 3 x 2 = 6 bytes, though one unit is used. That is
    // always enough, because UTF-8 never needs fewer bytes than UTF-16 needs units; four bytes
    // give at most two.
    EXPECT_EQ(6u, euro.text.capacity() * sizeof(UInt16)); // 2 bytes per UTF-8 byte
}
