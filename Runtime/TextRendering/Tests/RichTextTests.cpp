// Rich-text markup: the changes a text gives, as one table.
#include <gtest/gtest.h>

#include <climits>

#include "Runtime/TextRendering/RichText.h"

using namespace TextRenderingPrivate;

namespace
{
// Positions count characters of the markup itself, tags included. A change begins at the '<' and
// skips the tag: in "<b>x</b>" the opening one is at 0 and skips 3, x stands at 3, and the closing
// one is at 4 and skips 4.
struct ExpectedChange
{
    // The low bits of flags tell which parts of the format a tag touches: 0x1 bold, 0x2 italic,
    // 0x4 colour, 0x8 size, 0x10 material. A closing change repeats them with 0x8000 added. The
    // quad's 0x38 is size and material plus a bit of its own, 0x20.
    int start, skip, flags;
};

struct MarkupCase
{
    const char* text;
    // Multiplies the value of a size tag: 20 at a scale of 0.5 is stored as 10.
    float scale;
    std::vector<ExpectedChange> changes;
    // Checked on the first change when set.
    bool checkColor;
    ColorRGBA32 color;
    int size;
    int material;
    Rectf imageRect;
};

// Returns the changes in text order. The list starts out empty, so a text that counts as plain
// gives an empty result.
std::vector<TextFormatChange> Changes(const char* text, float scale)
{
    std::vector<TextFormatChange> changes;
    GetFormatString(UTF16String(text), changes, scale);
    return changes;
}
} // namespace

TEST(RichText, FormatStringTable)
{
    // Also the colour expected where a tag sets none, as with size, and where the value of a
    // colour tag can't be read, as with the five digits of "#12345". Such a colour tag still gives
    // its two changes, so it is not drawn.
    const ColorRGBA32 white(255, 255, 255, 255);
    const Rectf unit(0, 0, 1, 1);
    const MarkupCase cases[] = {
        {"<b>x</b>", 1, {{0, 3, 0x1}, {4, 4, 0x8001}}, false, white, 0, 0, unit},
        {"<i>x</i>", 1, {{0, 3, 0x2}, {4, 4, 0x8002}}, false, white, 0, 0, unit},
        {"<color=#ff000080>x</color>", 1, {{0, 17, 0x4}, {18, 8, 0x8004}}, true, ColorRGBA32(255, 0, 0, 128), 0, 0, unit},
        {"<color=#f00>x</color>", 1, {{0, 12, 0x4}, {13, 8, 0x8004}}, true, ColorRGBA32(255, 0, 0, 255), 0, 0, unit},
        {"<color=#f008>x</color>", 1, {{0, 13, 0x4}, {14, 8, 0x8004}}, true, ColorRGBA32(255, 0, 0, 0x88), 0, 0, unit},
        {"<color=RED>x</color>", 1, {{0, 11, 0x4}, {12, 8, 0x8004}}, true, ColorRGBA32(255, 0, 0, 255), 0, 0, unit},
        // A top-level value runs up to the '>': "red " is no colour name.
        {"<color=red >x</color>", 1, {{0, 12, 0x4}, {13, 8, 0x8004}}, true, white, 0, 0, unit},
        {"<color='#00ff00'>x</color>", 1, {{0, 17, 0x4}, {18, 8, 0x8004}}, true, ColorRGBA32(0, 255, 0, 255), 0, 0, unit},
        {"<color=\"navy\">x</color>", 1, {{0, 14, 0x4}, {15, 8, 0x8004}}, true, ColorRGBA32(0, 0, 128, 255), 0, 0, unit},
        {"<color=#12345>x</color>", 1, {{0, 14, 0x4}, {15, 8, 0x8004}}, true, white, 0, 0, unit},
        {"<size=20>x</size>", 0.5f, {{0, 9, 0x8}, {10, 7, 0x8008}}, true, white, 10, 0, unit},
        // Sizes and materials beyond 32 bits saturate.
        {"<size=99999999999>x</size>", 1, {{0, 18, 0x8}, {19, 7, 0x8008}}, true, white, INT_MAX, 0, unit},
        {"<material=-99999999999>x</material>", 1, {{0, 23, 0x10}, {24, 11, 0x8010}}, true, white, 0, INT_MIN, unit},
        // An image closes itself; its size is not scaled.
        {"<quad material=1 size=40 x=0.1 y=0.1 width=0.5 height=0.5>",
         0.5f,
         {{0, 58, 0x38}, {0, 0, 0x8038}},
         true,
         white,
         40,
         1,
         Rectf(0.1f, 0.1f, 0.5f, 0.5f)},
        // Crossed, unclosed and stand-alone tags make the whole text plain.
        {"<b><i>x</b></i>", 1, {}, false, white, 0, 0, unit},
        {"<b>x", 1, {}, false, white, 0, 0, unit},
        {"<x=5>a", 1, {}, false, white, 0, 0, unit},
        {"a</x>", 1, {}, false, white, 0, 0, unit},
        // "b" with '=': the tag's skip ends at the '=', the value is drawn.
        {"<b=1>x</b>", 1, {{0, 3, 0x1}, {6, 4, 0x8001}}, false, white, 0, 0, unit},
        // Not tags: longer words, a cut-off name, a closing tag with '='.
        {"<br><bold>x", 1, {}, false, white, 0, 0, unit},
        {"x<b", 1, {}, false, white, 0, 0, unit},
        {"<B>x</B>", 1, {{0, 3, 0x1}, {4, 4, 0x8001}}, false, white, 0, 0, unit},
        {"</b=1>", 1, {}, false, white, 0, 0, unit},
        {"<color=#ff0000", 1, {}, false, white, 0, 0, unit},
    };
    for (const MarkupCase& c : cases)
    {
        // Names the markup in each failure, since all rows share the same checks.
        SCOPED_TRACE(c.text);
        const std::vector<TextFormatChange> changes = Changes(c.text, c.scale);
        // This has to stop the test on a mismatch: the loop below runs over the parsed changes and
        // would index past the end of a shorter expected list.
        ASSERT_EQ(c.changes.size(), changes.size());
        for (size_t i = 0; i < changes.size(); ++i)
        {
            EXPECT_EQ(c.changes[i].start, changes[i].startPosition) << i;
            EXPECT_EQ(c.changes[i].skip, changes[i].skipLength) << i;
            EXPECT_EQ(c.changes[i].flags, changes[i].flags) << i;
        }
        // Rows that expect plain text have no first change to look at.
        if (c.checkColor && !changes.empty())
        {
            const TextFormat& f = changes[0].format;
            EXPECT_EQ(c.color.AsUInt32(), f.color.AsUInt32());
            EXPECT_EQ(c.size, f.size);
            EXPECT_EQ(c.material, f.material);
            EXPECT_FLOAT_EQ(c.imageRect.x, f.imageRect.x);
            EXPECT_FLOAT_EQ(c.imageRect.y, f.imageRect.y);
            EXPECT_FLOAT_EQ(c.imageRect.width, f.imageRect.width);
            EXPECT_FLOAT_EQ(c.imageRect.height, f.imageRect.height);
        }
    }
}

// Feeds parsed changes to the stack in text order, the way they would be met while walking through
// the text, and looks at the current format between them.
TEST(RichText, FormatStackAppliesAndRestoresFormats)
{
    // Eight changes: 0 to 2 open bold, colour and size, 3 to 5 close them in reverse, 6 and 7 open
    // and close italic.
    const std::vector<TextFormatChange> changes = Changes("<b><color=#00f><size=30>x</size></color></b><i>y</i>", 1);
    ASSERT_EQ(8u, changes.size());
    TextFormat base;
    // A size different from the tag's 30, so that a restored size can be told from a kept one.
    base.size = 12;
    FormatStack stack(base);
    stack.PushFormat(changes[0]);
    stack.PushFormat(changes[1]);
    stack.PushFormat(changes[2]);
    // The colour and size pushed after bold leave the style alone: each change alters just its own
    // part of the format and inherits the rest.
    EXPECT_EQ(1, stack.Current().style);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255).AsUInt32(), stack.Current().color.AsUInt32());
    EXPECT_EQ(30, stack.Current().size);
    // A closing change is pushed like an opening one, but takes the stack back to the format
    // before its tag, here size 12.
    stack.PushFormat(changes[3]);
    EXPECT_EQ(12, stack.Current().size);
    stack.PushFormat(changes[4]);
    stack.PushFormat(changes[5]);
    stack.PushFormat(changes[6]);
    // Style 2 and not 3: bold was closed before italic opened, so the two bits don't add up.
    EXPECT_EQ(2, stack.Current().style);
    stack.PushFormat(changes[7]);
    EXPECT_EQ(0, stack.Current().style);
    // The base format stays on the stack after the last tag is closed.
    EXPECT_EQ(1u, stack.Depth());
}
