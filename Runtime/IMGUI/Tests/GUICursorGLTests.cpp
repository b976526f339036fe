// The text cursor, selection and composition underline on the GL device,
// found in the frame by their colours: one pixel wide and one line high, kept
// inside at the right edge, the selection's end column included, one to
// three rectangles over lines, the underline's thickness and place, and
// nothing of them while the GUI is disabled.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/Tests/GUITextTestSupport.h"
#include "Runtime/IMGUI/Tests/IMGUIGLTestSupport.h"

using namespace IMGUITests;

namespace
{
// Cursor green, selection red and white text differ by full channels, so Find can tell them apart
// in one frame.
const ColorRGBAf kCursor(0, 1, 0, 1);
const ColorRGBAf kSelection(1, 0, 0, 1);

// The bounds of the matching pixels, with x1 and y1 inclusive, hence the + 1 in the sizes. With no
// match the minimum stays at 1048576 and the maximum at -1, which makes both sizes negative, so a
// size check also fails when nothing was drawn.
struct Box
{
    int count = 0;
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
};

// Draws into a frame of 256 by 256 pixels and searches it by colour. Expected places come from
// GetCursorPixelPosition in one frame and are compared with pixels drawn in another, so both must
// use the same style, content and rectangle.
class GUICursorGLTest : public GUIDrawTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, so that whatever it sizes from m_Size already uses 256.
        m_Size = 256;
        GUIDrawTest::SetUp();
        if (IsSkipped())
            return;
        TextRenderingPrivate::Font* font = GetTestFont();
        if (font == nullptr)
            GTEST_SKIP() << "no font";
        // The player makes them at start-up.
        builtintex::GenerateBuiltinTextures();
        ASSERT_NE(nullptr, builtintex::GetWhiteTexture());
        m_Style.m_Font = PPtr<TextRenderingPrivate::Font>(font);
        m_Style.m_FontSize = 20;
        m_Style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
        // Three characters, so cursor indices run from 0 before the first to 3 after the last.
        m_Content.m_Text = UTF16String("HIH");
    }

    // The pixels of exactly this colour.
    Box Find(const std::vector<uint8_t>& frame, ColorRGBAf color, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1)
    {
        // A negative end means up to the edge of the frame. The ends are exclusive, so a search
        // from line to line + 1 reads a single row.
        x1 = x1 < 0 ? m_Size : x1;
        y1 = y1 < 0 ? m_Size : y1;
        const ColorRGBA32 c = GUIColorToBytes(color);
        Box box;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const uint8_t* p = PixelAt(frame, x, y);
                // One channel more than 3 levels off rejects the pixel; alpha is not compared.
                // Blended edges, such as half red over the background, are therefore left out of
                // the box.
                if (std::abs(p[0] - c.r) > 3 || std::abs(p[1] - c.g) > 3 || std::abs(p[2] - c.b) > 3)
                    continue;
                ++box.count;
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
        return box;
    }
    // Draws a selection (or cursor) alone and returns the frame.
    std::vector<uint8_t> Selection(const RectT<float>& rect, int first, int last)
    {
        BeginFrame();
        // With first equal to last the same call draws the cursor in kCursor instead of a
        // selection, which is how the cursor tests use this helper.
        m_Style.DrawTextSelection(State(), rect, m_Content, first, last, kCursor, kSelection);
        return EndFrame();
    }
    // Gives the top-left corner of the cursor before an index. It draws nothing, but still needs a
    // begun frame around it for the GUI state and event.
    Vector2f Cursor(const RectT<float>& rect, int index)
    {
        BeginFrame();
        const Vector2f p = m_Style.GetCursorPixelPosition(rect, m_Content, index);
        EndFrame();
        return p;
    }

    GUIStyle m_Style;
    GUIContent m_Content;
};
} // namespace

TEST_F(GUICursorGLTest, ACursorIsOnePixelWideAndOneLineHigh)
{
    const RectT<float> rect(20, 20, 200, 40);
    const Vector2f p = Cursor(rect, 1);
    const float h = m_Style.GetLineHeight();
    // Guards the height check below: with a line height near zero, a tolerance of one pixel would
    // accept almost anything.
    ASSERT_GT(h, 10);
    const Box box = Find(Selection(rect, 1, 1), kCursor);
    EXPECT_EQ(1, box.Width());
    EXPECT_NEAR(h, box.Height(), 1);
    EXPECT_NEAR(p.x, box.x0, 1);
    EXPECT_NEAR(p.y, box.y0, 1);
    // Makes sure index 1 really lies past the first letter, and not still at the rectangle's left
    // edge.
    EXPECT_GT(p.x, rect.x + 5) << "after the first character";
}

TEST_F(GUICursorGLTest, ACursorAtTheEndBeyondTheRightEdgeMovesOnePixelLeft)
{
    // The right edge is at x = 30, too close for three letters at size 20. The assertion below
    // confirms that the end position is at or past it before the correction is tested.
    const RectT<float> narrow(20, 20, 10, 40);
    const Vector2f end = Cursor(narrow, 3);
    ASSERT_LE(narrow.x + narrow.width, end.x);
    const Box atEnd = Find(Selection(narrow, 3, 3), kCursor);
    EXPECT_EQ(1, atEnd.Width());
    // The tolerance is below one pixel so that the shift can be seen: with the end at 50 the
    // cursor must be drawn at 49, and one left at 50 would fail.
    EXPECT_NEAR(end.x - 1, atEnd.x0, 0.6);
    // Not at the end of the text: no correction.
    const Vector2f second = Cursor(narrow, 2);
    const Box inner = Find(Selection(narrow, 2, 2), kCursor);
    EXPECT_NEAR(second.x, inner.x0, 0.6);
}

TEST_F(GUICursorGLTest, AOneLineSelectionIncludesItsEndColumnInEitherOrder)
{
    const RectT<float> rect(20, 20, 200, 40);
    const Vector2f a = Cursor(rect, 0);
    const Vector2f b = Cursor(rect, 2);
    for (auto range : {std::make_pair(0, 2), std::make_pair(2, 0)})
    {
        const Box box = Find(Selection(rect, range.first, range.second), kSelection);
        // The column at the end index belongs to the selection: from x = 20 to x = 48 that is 29
        // columns, not 28.
        EXPECT_NEAR(b.x - a.x + 1, box.Width(), 1) << range.first;
        EXPECT_NEAR(a.x, box.x0, 1) << range.first;
        EXPECT_NEAR(m_Style.GetLineHeight(), box.Height(), 1) << range.first;
    }
}

TEST_F(GUICursorGLTest, SelectionsOverLinesDrawThreeRectanglesOrTwoWhenTheEndIsAtTheLeftEdge)
{
    m_Content.m_Text = UTF16String("HIH\nHIH\nHIH");
    const RectT<float> rect(20, 20, 200, 120);
    const float h = m_Style.GetLineHeight();
    const Vector2f start = Cursor(rect, 1);
    struct Case
    {
        int last;
        bool lastLine;
    };
    // Each line takes four indices with its line break, so the third line starts at 8. Index 9 is
    // after its first letter, while 8 is at its left edge, where nothing on that line is selected
    // yet.
    for (const Case c : {Case{9, true}, Case{8, false}})
    {
        const Vector2f end = Cursor(rect, c.last);
        const std::vector<uint8_t> frame = Selection(rect, 1, c.last);
        // One row through the middle of each line. With h = 24 and the text at y = 20, line1 is 32
        // and line2 is 56. Searching single rows keeps the rectangles apart, where one search of
        // the frame would merge them into one box.
        const int line1 = int(start.y + h / 2), line2 = int(start.y + 1.5f * h), line3 = int(end.y + h / 2);
        const Box first = Find(frame, kSelection, 0, line1, m_Size, line1 + 1);
        EXPECT_NEAR(start.x, first.x0, 1) << "the first line from the start";
        // x1 is the last selected column, so + 1 turns it into the exclusive right end, here 220.
        EXPECT_NEAR(rect.x + rect.width, first.x1 + 1, 1) << "to the area's right end";
        const Box middle = Find(frame, kSelection, 0, line2, m_Size, line2 + 1);
        EXPECT_NEAR(rect.x, middle.x0, 1) << "the full line between";
        const Box last = Find(frame, kSelection, 0, line3, m_Size, line3 + 1);
        if (c.lastLine)
        {
            EXPECT_NEAR(rect.x, last.x0, 1);
            // No + 1 here: the last selected column is the end position itself, as in a selection
            // on one line.
            EXPECT_NEAR(end.x, last.x1, 1);
        }
        else
            EXPECT_EQ(0, last.count) << "the end at the left edge draws nothing on its line";
        // Starts two pixels below the end's line, which leaves room for rounding of the line
        // height.
        EXPECT_EQ(0, Find(frame, kSelection, 0, int(end.y + h + 2)).count) << "nothing below";
    }
}

TEST_F(GUICursorGLTest, TheUnderlineIsThinAndSitsNearTheLineBottom)
{
    const RectT<float> rect(20, 20, 200, 40);
    const float h = m_Style.GetLineHeight();
    ASSERT_LT(h, 33) << "below 33 pixels the thickness is the minimum of 1";
    const Vector2f a = Cursor(rect, 0);
    BeginFrame();
    m_Style.DrawTextUnderline(State(), rect, m_Content, 0, 3, &m_Style.m_Normal);
    const Box box = Find(EndFrame(), ColorRGBAf(1, 1, 1, 1));
    // The text colour is white as well, so a height of 1 also shows that this call draws only the
    // line and not the letters.
    EXPECT_EQ(1, box.Height());
    // For a line height of 24 and a top at 20 this expects the underline at 20 + 22.8 - 1 = 41.8,
    // within a pixel.
    EXPECT_NEAR(a.y + 0.95f * h - 1, box.y0, 1);
}

TEST_F(GUICursorGLTest, ADisabledGUIDrawsNoCursorSelectionOrUnderlineButStillTheControl)
{
    Texture2D* background = MakeSolidTexture(4, 4, ColorRGBA32(0, 0, 255, 255));
    background->Apply(false, false);
    m_Made.push_back(background);
    // A disabled GUI draws the normal state.
    m_Style.m_Normal.m_Background = PPtr<Texture2D>(background);
    m_Style.m_Focused.m_Background = PPtr<Texture2D>(background);
    const RectT<float> rect(20, 20, 200, 40);
    // Both ways are tried because the composition underline takes another path than the selection,
    // and neither may leave cursor or selection colours behind.
    for (bool composition : {false, true})
    {
        BeginFrame();
        // Set after BeginFrame, so that it applies to the call in which the two draws below run.
        State().m_OnGUIState.m_Enabled = 0;
        m_Style.DrawWithTextSelection(State(), rect, m_Content, false, false, false, true, composition, 0, 2, kCursor, kSelection);
        m_Style.DrawCursor(State(), rect, m_Content, 1, kCursor);
        const std::vector<uint8_t> frame = EndFrame();
        EXPECT_EQ(0, Find(frame, kSelection).count) << composition;
        EXPECT_EQ(0, Find(frame, kCursor).count) << composition;
        int bluish = 0;
        // Counts pixels whose blue is well above their red, not an exact colour, so a background
        // that is faded for the disabled state still counts. White text does not, as its channels
        // are equal. The area holds 8000 pixels, which leaves plenty of room for text over it.
        for (int y = 20; y < 60; ++y)
            for (int x = 20; x < 220; ++x)
                bluish += PixelAt(frame, x, y)[2] > PixelAt(frame, x, y)[0] + 60 ? 1 : 0;
        EXPECT_GT(bluish, 1000) << "the background still drawn";
    }
    // Enabled, the same call shows the selection.
    BeginFrame();
    // The counterpart to the zeros above: it shows that these arguments do draw a selection, so
    // that the disabled flag was what removed it.
    m_Style.DrawWithTextSelection(State(), rect, m_Content, false, false, false, true, false, 0, 2, kCursor, kSelection);
    EXPECT_GT(Find(EndFrame(), kSelection).count, 10);
}

// The GUI shaders declare the clip texture among their properties (white by
// default): with the built-in textures made, a material's own entry must
// still be the clip texture, or nothing is clipped.
TEST_F(GUICursorGLTest, ASelectionIsCutByItsRegionOnceTheBuiltinTexturesExist)
{
    BeginFrame();
    // The region ends at x = 100 while the text rectangle runs from 10 to 246, so the cut has to
    // come from the region and not from the rectangle.
    State().m_ClipState.Push(Event(), RectT<float>(0, 0, 100, 256), Vector2f(0, 0), Vector2f(0, 0), false);
    // A wide one-line selection reaching past the region's right edge.
    m_Content.m_Text = UTF16String("HIHIHIHIHIHIHIHIHI");
    m_Style.DrawTextSelection(State(), RectT<float>(10, 40, 236, 30), m_Content, 0, 18, kCursor, kSelection);
    State().m_ClipState.Pop(Event());
    const std::vector<uint8_t> frame = EndFrame();
    // Needed beside the next check, which a frame without any selection would pass too. The two
    // searches meet at column 100, the first one outside.
    EXPECT_GT(Find(frame, kSelection, 0, 0, 100, m_Size).count, 0) << "drawn inside the region";
    EXPECT_EQ(0, Find(frame, kSelection, 100, 0, m_Size, m_Size).count) << "cut at the region's edge";
}
