// Text layout against rectangles worked out by hand from a small static
// font: glyph 'a' and 'b' advance 6 with a 4 x 10 quad one pixel right of the
// pen, 'c' advance 7, 'W' advance 30, space 5; size 10, line height 12,
// ascent 30; the pair (a, b) kerns by -2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <limits>

#include "Runtime/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

using namespace FontTests;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::NativeTextGenerator;
using TextRenderingPrivate::ScriptingTextGenerator;

namespace
{
Font* NewLayoutFont()
{
    Font* font = ProduceObject<Font>();
    font->Reset();
    font->m_ConvertCase = 0;
    font->m_AsciiStartOffset = 0;
    font->m_FontSize = 10;
    font->m_LineSpacing = 12.0f;
    font->m_Ascent = 30.0f;
    const Rectf uv(0.1f, 0.2f, 0.3f, 0.4f);
    font->AddCharacterInfoEntry(uv, Rectf(1, 0, 4, -10), 6, 'a', false, 0, 0);
    font->AddCharacterInfoEntry(uv, Rectf(1, 0, 4, -10), 6, 'b', false, 0, 0);
    font->AddCharacterInfoEntry(uv, Rectf(0, 0, 7, -10), 7, 'c', false, 0, 0);
    font->AddCharacterInfoEntry(uv, Rectf(0, 0, 30, -10), 30, 'W', false, 0, 0);
    font->AddCharacterInfoEntry(Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0), 5, ' ', false, 0, 0);
    font->m_KerningValues[std::make_pair(UInt16('a'), UInt16('b'))] = -2.0f;
    font->CacheRects();
    return font;
}

struct Layout
{
    dynamic_array<UI::UIVertex> vertices;
    std::unique_ptr<NativeTextGenerator> gen;
    bool result = false;

    Layout(Font* font, const char* text, float width, int alignment = 0, int tabSize = 4, bool richText = false, float height = 1000.0f,
           bool continuePastHeight = false)
    {
        gen =
            std::make_unique<NativeTextGenerator>(UTF16String(text), font, ColorRGBA32(10, 20, 30, 255), 0, Vector2f(width, height),
                                                  richText, 0, 1.0f, alignment, tabSize, true, 1.0f, false, continuePastHeight, &vertices);
        gen->Setup();
        result = gen->ProcessString();
    }
    // The upper left corner of position p's quad.
    Vector2f Corner(int p) const { return Vector2f(vertices[4 * p].position.x, vertices[4 * p].position.y); }
    Vector2f Cursor(int p) const { return gen->m_CursorPositions[p]; }
    std::vector<int> Starts() const { return std::vector<int>(gen->m_LineStarts.begin(), gen->m_LineStarts.end()); }
};

class NativeTextGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpFontTests();
        font = NewLayoutFont();
    }
    void TearDown() override { DestroySingleObject(font); }
    FontDeviceScope scope;
    Font* font = nullptr;
};

TEST_F(NativeTextGeneratorTest, EmptyStringIsOneDegenerateQuadOnOneLine)
{
    Layout l(font, "", 100);
    EXPECT_TRUE(l.result);
    ASSERT_EQ(4, l.gen->GetVertexCount());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Vector3f(0, 0, 0), l.vertices[i].position);
    EXPECT_EQ(std::vector<int>{0}, l.Starts());
    EXPECT_FLOAT_EQ(12, l.gen->m_LineHeights[0]);
    EXPECT_EQ(1u, l.gen->m_CursorPositions.size());
    const RectT<float> bounds = l.gen->GetBounds();
    EXPECT_FLOAT_EQ(0, bounds.width);
    EXPECT_FLOAT_EQ(12, bounds.height);
}

TEST_F(NativeTextGeneratorTest, LinesBreakAndAlignAsWorkedOut)
{
    struct Case
    {
        const char* name;
        const char* text;
        float width;
        int alignment;
        int tabSize;
        std::vector<int> starts;
        int probe;       // position whose quad and cursor are checked
        Vector2f corner; // its upper left corner
        Vector2f cursor; // its cursor position
    } cases[] = {
        // a at 0..6, space to 11; b would end at 17: wrapped to x = 0 below.
        {"two words", "a a", 12, 0, 4, {0, 2}, 2, Vector2f(1, 12), Vector2f(0, 12)},
        // Right-aligned, the first line moves by the width of 'a' alone.
        {"first line width", "a a", 12, 2, 4, {0, 2}, 0, Vector2f(-5, 0), Vector2f(-6, 0)},
        // The third 'a' would cross 14: the word breaks before it.
        {"long word", "aaa", 14, 0, 4, {0, 2}, 2, Vector2f(1, 12), Vector2f(0, 12)},
        // 'W' is wider than the width: an empty line stays above it.
        {"wide glyph", "W", 20, 0, 4, {0, 0}, 0, Vector2f(0, 12), Vector2f(0, 12)},
        // Tab stops every 4 spaces of 5 pixels.
        {"tab stop", "a\ta", 0, 0, 4, {0}, 2, Vector2f(21, 0), Vector2f(20, 0)},
        {"tab at a stop", "\t\ta", 0, 0, 4, {0}, 2, Vector2f(41, 0), Vector2f(40, 0)},
        {"tab size 0", "a\ta", 0, 0, 0, {0}, 2, Vector2f(1, 0), Vector2f(0, 0)},
        // The stop at 40 lies past 30: the tab ends the line.
        {"tab past width", "aaaa\ta", 30, 0, 4, {0, 5}, 5, Vector2f(1, 12), Vector2f(0, 12)},
        // Kerning reaches across the space; the cursor keeps the pen before it.
        {"kerning over space", "a b", 0, 0, 4, {0}, 2, Vector2f(10, 0), Vector2f(11, 0)},
        // Line of width 7: centred moves by floor(-3.5 + 0.5), right by -7.
        {"centred", "c", 0, 1, 4, {0}, 0, Vector2f(-3, 0), Vector2f(-3, 0)},
        {"right", "c", 0, 2, 4, {0}, 0, Vector2f(-7, 0), Vector2f(-7, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Layout l(font, c.text, c.width, c.alignment, c.tabSize);
        EXPECT_TRUE(l.result);
        EXPECT_EQ(c.starts, l.Starts());
        EXPECT_EQ(c.corner, l.Corner(c.probe));
        EXPECT_EQ(c.cursor, l.Cursor(c.probe));
    }
}

TEST_F(NativeTextGeneratorTest, FarPenTabStaysDefined)
{
    // A pen far beyond any int.
    auto setGlyphs = [&](float wide, float space)
    {
        font->m_CharacterRects.clear();
        font->AddCharacterInfoEntry(Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0), wide, 'W', false, 0, 0);
        font->AddCharacterInfoEntry(Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0), space, ' ', false, 0, 0);
        font->CacheRects();
    };
    setGlyphs(3e20f, 5);
    Layout far(font, "W\ta", 0, 0, 4);
    EXPECT_TRUE(std::isfinite(far.Cursor(2).x));
    EXPECT_GE(far.Cursor(2).x, 3e20f);
    // A tab that truncates to 0 pixels: 4 spaces of 0.1.
    setGlyphs(30, 0.1f);
    Layout zero(font, "W\ta", 0, 0, 4);
    EXPECT_EQ(0.0f, zero.Cursor(2).x);
}

TEST_F(NativeTextGeneratorTest, MaterialSlotOutOfRangeWarnsAndUsesSlotZero)
{
    LogCapture log;
    Layout l(font, "<material=9>a</material>", 0, 0, 4, true);
    EXPECT_EQ(1, log.Count("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(1, l.gen->GetMaterialCount());
    EXPECT_EQ(6u, l.gen->m_Indices[0].size());
}

TEST_F(NativeTextGeneratorTest, OverlongTextIsCut)
{
    LogCapture log;
    const std::string text(20000, 'a');
    Layout l(font, text.c_str(), 0);
    EXPECT_EQ(1, log.Count("String too long for TextMeshGenerator. Cutting off characters."));
    EXPECT_EQ(16382, l.gen->GetCharCount());
    EXPECT_EQ(4 * 16383, l.gen->GetVertexCount());
    EXPECT_EQ(4u * 16383, l.vertices.size());
}

TEST_F(NativeTextGeneratorTest, ImagesOfNoHeightAreEmptyQuads)
{
    for (const char* text : {"<quad width=1 height=0>a", "<quad width=1 height=nan>a", "<quad width=0.2 height=1>a"})
    {
        SCOPED_TRACE(text);
        Layout l(font, text, 0, 0, 4, true);
        const int image = static_cast<int>(std::strchr(text, '>') - text);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(std::isfinite(l.vertices[4 * image + i].position.x) && std::isfinite(l.vertices[4 * image + i].position.y));
        const float w = l.vertices[4 * image + 1].position.x - l.vertices[4 * image].position.x;
        // 0.2 of the 30-pixel image height is 6 pixels wide.
        EXPECT_FLOAT_EQ(std::strstr(text, "0.2") ? 6.0f : 0.0f, w);
        // The 30-pixel image makes the line 30 high: its baseline moves by 30 - 12.
        EXPECT_EQ(Vector2f(w + 1, 18), l.Corner(image + 1));
    }
}

TEST_F(NativeTextGeneratorTest, TagPositionsGetThePenAndEveryPositionALineHeight)
{
    Layout tags(font, "a<b>b</b>", 0, 0, 4, true);
    for (int p = 1; p <= 3; ++p)
    {
        EXPECT_EQ(Vector2f(6, 0), tags.Cursor(p));
        EXPECT_EQ(0.0f, tags.gen->m_Advances[p]);
    }
    // An image tag without its '>' runs to the end of the text.
    Layout open(font, "a<quad width=1 height=1", 0, 0, 4, true);
    EXPECT_EQ(static_cast<size_t>(open.gen->GetCharCount() + 1), open.gen->m_PositionLineHeights.size());
    EXPECT_EQ(std::vector<int>{0}, open.Starts());
}

TEST_F(NativeTextGeneratorTest, TextBelowTheHeightIsCut)
{
    Layout cut(font, "a\nb\nc", 0, 0, 4, false, 30);
    EXPECT_FALSE(cut.result);
    EXPECT_EQ((std::vector<int>{0, 2}), cut.Starts());
    Layout all(font, "a\nb\nc", 0, 0, 4, false, 30, true);
    EXPECT_FALSE(all.result);
    EXPECT_EQ((std::vector<int>{0, 2, 4}), all.Starts());
}

class DynamicLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpFontTests(); }
    FontDeviceScope scope;
};

TEST_F(DynamicLayoutTest, BaselineShiftMovesCursorsOnlyAfterAWrap)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}, 10);
    // The plain layout of the first line gives the unshifted glyph.
    Layout plain(font, "a\nc", 0);
    const float top = plain.Corner(0).y;

    Layout lineFeed(font, "a<size=20>b</size>\nc", 0, 0, 4, true);
    const float d = lineFeed.Corner(0).y - top;
    EXPECT_GT(d, 0.0f);
    EXPECT_EQ(Vector2f(0, 0), lineFeed.Cursor(0));

    // The wrap at 'c' shifts the finished line's cursors with its vertices.
    const float width = lineFeed.gen->GetMaxLineWidth() + 2;
    Layout wrap(font, "a<size=20>b</size> c", width, 0, 4, true);
    ASSERT_EQ(2u, wrap.gen->m_LineStarts.size());
    EXPECT_FLOAT_EQ(d, wrap.Corner(0).y - top);
    EXPECT_FLOAT_EQ(d, wrap.Cursor(0).y);
    DestroyFont(font);
}

TEST_F(NativeTextGeneratorTest, ScriptPopulationAnchorsAndCounts)
{
    ScriptingTextGenerator g;
    ScriptingTextGenerator::GetStringRenderInfo(g, "ab", font, ColorRGBA32(255, 255, 255, 255), 0, 1, 0, false, false, 0, 0,
                                                ScriptingTextGenerator::kVerticalWrap, ScriptingTextGenerator::kHorizontalWrap, false, 0,
                                                Vector2f(100, 50), Vector2f(0, 1), false, false);
    ASSERT_TRUE(g.valid);
    EXPECT_EQ(3u, g.characters.size()); // the length plus one
    EXPECT_EQ(12, g.vertexCount);
    ASSERT_EQ(1u, g.lines.size());
    EXPECT_EQ(12, g.lines[0].height);
    // y upwards from the rectangle's top: b sits after a's 6 pixels, kerned by -2.
    EXPECT_EQ(Vector3f(5, 0, 0), g.vertices[4].position);
    EXPECT_EQ(Vector2f(6, 0), g.characters[1].cursorPosition);

    // No font: nothing is generated.
    ScriptingTextGenerator none;
    ScriptingTextGenerator::GetStringRenderInfo(none, "ab", nullptr, ColorRGBA32(), 0, 1, 0, false, false, 0, 0,
                                                ScriptingTextGenerator::kVerticalWrap, ScriptingTextGenerator::kHorizontalWrap, false, 0,
                                                Vector2f(100, 50), Vector2f(0, 1), false, false);
    EXPECT_FALSE(none.valid);
}

TEST_F(NativeTextGeneratorTest, TallTextMovesLowerAnchorsUp)
{
    // A line 12 high in a rectangle 10 high: anchors 3..8 go to the top row.
    for (int anchor = 0; anchor <= 8; ++anchor)
    {
        SCOPED_TRACE(anchor);
        ScriptingTextGenerator g;
        ScriptingTextGenerator::GetStringRenderInfo(g, "a", font, ColorRGBA32(), 0, 1, 0, false, false, 0, 0,
                                                    ScriptingTextGenerator::kVerticalWrap, ScriptingTextGenerator::kHorizontalWrap, false,
                                                    anchor, Vector2f(100, 10), Vector2f(0, 1), false, false);
        ASSERT_TRUE(g.valid);
        EXPECT_EQ(0.0f, g.characters[0].cursorPosition.y);
    }
}

TEST_F(NativeTextGeneratorTest, ScriptVertexArrayIsSizedByLaidOutPositions)
{
    // Three-byte characters: the array follows the 16,383 positions, not
    // the 60,000 bytes.
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "\xE2\x82\xAC";
    LogCapture log;
    ScriptingTextGenerator g;
    ScriptingTextGenerator::GetStringRenderInfo(g, text, font, ColorRGBA32(), 0, 1, 0, false, false, 0, 0,
                                                ScriptingTextGenerator::kVerticalWrap, ScriptingTextGenerator::kHorizontalWrap, false, 0,
                                                Vector2f(0, 1e6f), Vector2f(0, 1), false, false);
    EXPECT_TRUE(g.valid);
    EXPECT_LE(g.vertices.capacity(), 4u * 16383 * 2);
    EXPECT_EQ(16383u, g.characters.size());
}

TEST_F(DynamicLayoutTest, BestFitEndsAtTheLargestSizeThatFits)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}, 50);
    struct Case
    {
        int fontSize, minSize, maxSize;
        float width;
    } cases[] = {{50, 10, 40, 200}, {50, 10, 40, 60}, {0, 0, 0, 200}, {50, -5, 1 << 30, 200}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.minSize << ".." << c.maxSize << " width " << c.width);
        ScriptingTextGenerator g;
        ScriptingTextGenerator::GetStringRenderInfo(g, "Hello world", font, ColorRGBA32(), c.fontSize, 1, 0, false, true, c.minSize,
                                                    c.maxSize, ScriptingTextGenerator::kVerticalWrap,
                                                    ScriptingTextGenerator::kHorizontalWrap, false, 0, Vector2f(c.width, 40),
                                                    Vector2f(0, 1), false, false);
        ASSERT_TRUE(g.valid);
        const int used = g.fontSizeUsedForBestFit;
        EXPECT_GE(used, std::max(1, c.minSize));
        EXPECT_LE(used, std::max(1, std::min(c.maxSize, static_cast<int>(Font::kTextureSizeLimit))));
        // One size more no longer fits (unless at the top of the range).
        auto fits = [&](int size)
        {
            ScriptingTextGenerator probe;
            ScriptingTextGenerator::GetStringRenderInfo(probe, "Hello world", font, ColorRGBA32(), size, 1, 0, false, false, 0, 0,
                                                        ScriptingTextGenerator::kVerticalWrap, ScriptingTextGenerator::kHorizontalWrap,
                                                        false, 0, Vector2f(c.width, 40), Vector2f(0, 1), false, false);
            // Every position laid out: nothing was cut below the height.
            return probe.vertexCount == 4 * 12;
        };
        if (c.maxSize > 0 && c.maxSize < 1000)
        {
            EXPECT_TRUE(fits(used) || used == c.minSize);
            if (used < c.maxSize)
            {
                EXPECT_FALSE(fits(used + 1));
            }
        }
    }
    // A font of size 0 with a size and range of 0: the search starts at 1.
    font->m_FontSize = 0;
    ScriptingTextGenerator zero;
    ScriptingTextGenerator::GetStringRenderInfo(zero, "Hello", font, ColorRGBA32(), 0, 1, 0, false, true, 0, 0,
                                                ScriptingTextGenerator::kVerticalWrap, ScriptingTextGenerator::kHorizontalWrap, false, 0,
                                                Vector2f(200, 40), Vector2f(0, 1), false, false);
    EXPECT_TRUE(zero.valid);
    EXPECT_EQ(1, zero.fontSizeUsedForBestFit);
    font->m_FontSize = 50;
    DestroyFont(font);
}
} // namespace
