// The font asset: lookup keys, stored forms old and new, names and the
// texture query.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "Runtime/TextRendering/FontFreeType.h"
#include "Runtime/TextRendering/Tests/FontTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

using namespace FontTests;
using TextRenderingPrivate::Font;

namespace
{
// The device scope is a member, so the recording device is in place before SetUp runs and stays
// until after the test body, where the fonts are made and destroyed.
class FontTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpFontTests(); }
    FontDeviceScope scope;
};

// A static font whose stored entry i has width i + 1.
Font* NewStaticFont(int convertCase, int asciiStartOffset, int fontSize)
{
    Font* font = ProduceObject<Font>();
    font->Reset();
    font->m_ConvertCase = convertCase;
    font->m_AsciiStartOffset = asciiStartOffset;
    font->m_FontSize = fontSize;
    for (int i = 0; i < 256; ++i)
    {
        Font::CharacterInfo info;
        // Starting at 1 leaves width 0 free to mean "no entry": a lookup that ends at 'A' (65)
        // gives 66.
        info.width = static_cast<float>(i + 1);
        font->m_CharacterRects.push_back(info);
    }
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return font;
}

// A character entry as older files stored it (version 1: no width).
struct OldCharacterInfo
{
    unsigned index = 0;
    Rectf uv = Rectf(0, 0, 0, 0);
    // The width of 7 is what a converted entry has to take over, as this form stores none of its
    // own.
    Rectf vert = Rectf(0, 0, 7, -9);
    bool flipped = false;
    static const char* GetTypeString() { return "CharacterInfo"; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(flipped, "flipped");
        // Pads after the single-byte bool, so the next entry in the array starts on an aligned
        // offset.
        transfer.Align();
    }
};

// The fields of a font of versions 1 to 3 that those versions change.
struct OldFont
{
    // Not stored as a field; it only sets the version number the data is marked with.
    int version = 3;
    // Tells the versions apart: version 1 data comes out as 3, version 3 data stays at 2.
    float lineSpacing = 2.0f;
    int convertCase = 0;
    std::vector<OldCharacterInfo> rects;
    float pixelScale = 0.1f;
    bool gridFont = false;
    int columns = 0, rows = 0;
    std::vector<std::pair<int, float>> perCharacterKerning;
    float fontSize = 16.0f;

    static const char* GetTypeString() { return "Font"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        std::string name = "Old";
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(convertCase, "m_ConvertCase");
        transfer.Transfer(rects, "m_CharacterRects");
        transfer.Transfer(pixelScale, "m_PixelScale");
        transfer.Transfer(gridFont, "m_GridFont");
        // The grid fields exist in the data only for a grid font, so the layout depends on the
        // value of the instance and not on the type alone.
        if (gridFont)
        {
            transfer.Transfer(columns, "m_FontCountX");
            transfer.Transfer(rows, "m_FontCountY");
            transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
        }
        transfer.Transfer(fontSize, "m_FontSize");
    }
};

// Stores the old form and reads it into a new font. The font is not woken, so a test sees the
// result of the conversion alone and can set a texture before it calls AwakeFromLoad itself. The
// caller destroys the font.
Font* ReadOldFont(OldFont& old)
{
    TypeTree tree;
    // Made from the same instance as the bytes, so that the tree has the grid fields exactly when
    // the bytes do.
    GenerateTree(old, tree);
    const dynamic_array<UInt8> bytes = WriteToBytes(old);
    Font* font = ProduceObject<Font>();
    SafeReadObjectFromBytes(*font, tree, bytes);
    return font;
}
} // namespace

TEST_F(FontTest, LookupKeysConvertCaseOffsetAndOverrides)
{
    // Traced through the rows: with conversion 1, 'a' becomes 'A', entry 65, width 66. 0x0161
    // keeps only its low byte 0x61, which is 'a' again. 0xE9 as a signed byte is -23 and matches
    // nothing. With conversion 0 the full 0x0161 is looked up and lies past the 256 entries. An
    // offset of 32 takes code 65 to entry 33, width 34. Size 20 on a font of size 16 logs the
    // error but still returns the width; asking for 16 is no override.
    const struct
    {
        int convertCase, offset;
        unsigned code;
        int size;
        float width; // the entry's position + 1, 0 for none
        bool overrideError;
    } cases[] = {
        {1, 0, 'a', 0, 'A' + 1, false}, {1, 0, 0x0161, 0, 'A' + 1, false},                              // truncated to 'a'
        {1, 0, 0xE9, 0, 0, false},                                                                      // sign-extended: no entry
        {2, 0, 'A', 0, 'a' + 1, false}, {2, 0, 0x0141, 0, 'a' + 1, false}, {0, 0, 0x0161, 0, 0, false}, // no conversion, no truncation
        {0, 32, 65, 0, 33 + 1, false},  {0, 0, 'A', 20, 'A' + 1, true},    {0, 0, 'A', 16, 'A' + 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << c.convertCase << " offset " << c.offset << " code " << c.code << " size " << c.size);
        Font* font = NewStaticFont(c.convertCase, c.offset, 16);
        LogCapture log;
        EXPECT_FLOAT_EQ(c.width, font->GetCharacterWidth(c.code, c.size, 0));
        EXPECT_EQ(c.overrideError ? 1 : 0, log.Count("Font size and style overrides are only supported for dynamic fonts."));
        Rectf vert, uv;
        // Starts as true so that the check below proves the call wrote it, also for the codes that
        // have no entry.
        bool flipped = true;
        font->GetCharacterRenderInfo(c.code, vert, uv, flipped);
        EXPECT_FALSE(flipped);
        DestroySingleObject(font);
    }
}

TEST_F(FontTest, CharactersThatFitWithinWidth)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
    const UTF16String text("Hello");
    ASSERT_EQ(5, font->GetNumCharactersThatFitWithinWidth(text, 1e6f, 0, 0));
    float total = 0.0f;
    for (int i = 0; i < text.length(); ++i)
        total += font->GetCharacterWidth(text[i]);
    // The limit is inclusive: a width equal to the summed advances still fits all five. The sum is
    // built in text order, so float rounding should not tip the comparison.
    EXPECT_EQ(5, font->GetNumCharactersThatFitWithinWidth(text, total, 0, 0));
    // Half a pixel less than the first glyph fits nothing, which is 0; the -1 further down is a
    // separate answer for text that cannot be measured.
    EXPECT_EQ(0, font->GetNumCharactersThatFitWithinWidth(text, font->GetCharacterWidth('H') - 0.5f, 0, 0));
    EXPECT_EQ(2, font->GetNumCharactersThatFitWithinWidth(text, font->GetCharacterWidth('H') + font->GetCharacterWidth('e') + 0.5f, 0, 0));
    // Not cached at the asked size, and never cached below 32.
    EXPECT_EQ(-1, font->GetNumCharactersThatFitWithinWidth(UTF16String("Hq"), 1e6f, 24, 0));
    EXPECT_EQ(-1, font->GetNumCharactersThatFitWithinWidth(UTF16String("a\nb"), 1e6f, 0, 0));
    DestroyFont(font);
}

TEST_F(FontTest, OlderStoredFormsAreConverted)
{
    // Version 1: line spacing one more; entries without width take the quad's.
    {
        OldFont old;
        old.version = 1;
        // Two entries, so that the check on the second one also shows that the first was read with
        // the right length.
        old.rects.resize(2);
        Font* font = ReadOldFont(old);
        EXPECT_FLOAT_EQ(3.0f, font->m_LineSpacing);
        ASSERT_EQ(2u, font->m_CharacterRects.size());
        EXPECT_FLOAT_EQ(7.0f, font->m_CharacterRects[1].width);
        DestroySingleObject(font);
    }
    // Version 3 grid font: 16 x 16 cells on a 256-pixel texture.
    {
        OldFont old;
        old.gridFont = true;
        old.columns = 16;
        old.rows = 16;
        // Code 65 appears twice on purpose: the later value, 0.5, is the one that counts below.
        old.perCharacterKerning = {{65, 0.25f}, {65, 0.5f}, {66, 0.75f}};
        Font* font = ReadOldFont(old);
        EXPECT_FLOAT_EQ(2.0f, font->m_LineSpacing);
        ASSERT_EQ(256u, font->m_CharacterRects.size());
        // A negative scale is the state between reading and waking: it holds the column count
        // until a texture width is known.
        EXPECT_FLOAT_EQ(-16.0f, font->m_PixelScale);
        // Entry 17 is column 1 of row 1, as 17 = 1 * 16 + 1. Rows count from the top while v grows
        // upwards, so its lower edge is 1 - 1/16 - 1/16 = 0.875.
        const Font::CharacterInfo& cell17 = font->m_CharacterRects[17];
        EXPECT_FLOAT_EQ(1.0f / 16, cell17.uv.x);
        EXPECT_FLOAT_EQ(1.0f - 1.0f / 16 - 1.0f / 16, cell17.uv.y);
        EXPECT_FLOAT_EQ(1.0f / 16, cell17.uv.width);

        Texture2D* texture = ProduceObject<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(256, 64, kTexFormatAlpha8));
        font->m_Texture = texture;
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        // 16 columns over 256 pixels give 0.0625, and the stored line spacing of 2 divided by that
        // gives 32 pixels.
        EXPECT_FLOAT_EQ(0.0625f, font->m_PixelScale);
        EXPECT_FLOAT_EQ(32.0f, font->m_LineSpacing);
        for (const Font::CharacterInfo& info : font->m_CharacterRects)
        {
            // The cell is 256 / 16 = 16 pixels wide, and the quad is just as high although the
            // texture has only 64 rows.
            EXPECT_EQ(Rectf(0, 0, 16, -16), info.vert);
        }
        // The stored factors scale the 16-pixel cell: 0.5 gives 8 and 0.75 gives 12, while 67 has
        // no factor and keeps all 16.
        EXPECT_FLOAT_EQ(8.0f, font->GetCharacterWidth(65));
        EXPECT_FLOAT_EQ(12.0f, font->GetCharacterWidth(66));
        EXPECT_FLOAT_EQ(16.0f, font->GetCharacterWidth(67));
        DestroySingleObject(font);
        DestroySingleObject(texture);
    }
    // Grid counts from the file that no conversion can take.
    const int bad[][2] = {{0, 16}, {16, -1}, {-4, -4}, {200, 200}, {INT_MAX, INT_MAX}, {INT_MIN, 2}};
    // Each count needs its own check, as the product alone can mislead: -4 x -4 gives a
    // harmless-looking 16, and the INT_MAX and INT_MIN pairs do not fit an int when multiplied.
    // 200 x 200 is positive and does not overflow, yet its 40000 cells are refused too.
    for (const auto& counts : bad)
    {
        SCOPED_TRACE(testing::Message() << counts[0] << " x " << counts[1]);
        OldFont old;
        old.gridFont = true;
        old.columns = counts[0];
        old.rows = counts[1];
        LogCapture log;
        Font* font = ReadOldFont(old);
        EXPECT_EQ(1u, log.Errors().size());
        EXPECT_TRUE(font->m_CharacterRects.empty());
        // The stored scale is left alone, so the font is not taken for a grid font that waits for
        // its texture.
        EXPECT_FLOAT_EQ(0.1f, font->m_PixelScale);
        // Waking must also cope with a font that has neither entries nor a texture.
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        DestroySingleObject(font);
    }
}

TEST_F(FontTest, StoredFormRoundTripsAndDynamicFontsDropStoredEntries)
{
    Font* font = NewStaticFont(1, 3, 12);
    font->m_KerningValues[std::make_pair(UInt16('A'), UInt16('V'))] = -1.5f;
    font->m_FontNames = {"One", "Two"};
    font->m_DefaultStyle = 2;
    font->m_FontRenderingMode = 3;
    // Entry 5 has width 6, so the flag and the width together show that entries keep their order.
    font->m_CharacterRects[5].flipped = true;
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*font);
    Font* read = ProduceObject<Font>();
    ReadObjectFromBytes(*read, bytes);
    EXPECT_EQ(3, read->m_AsciiStartOffset);
    EXPECT_EQ(12, read->m_FontSize);
    EXPECT_EQ(256u, read->m_CharacterRects.size());
    EXPECT_TRUE(read->m_CharacterRects[5].flipped);
    EXPECT_FLOAT_EQ(6.0f, read->m_CharacterRects[5].width);
    EXPECT_FLOAT_EQ(-1.5f, (read->m_KerningValues[std::make_pair(UInt16('A'), UInt16('V'))]));
    EXPECT_EQ(font->m_FontNames, read->m_FontNames);
    EXPECT_EQ(2u, read->m_DefaultStyle);
    EXPECT_EQ(3, read->m_FontRenderingMode);

    // Only the marker changes; the font still holds its 256 entries, and so does the target from
    // the first read. An empty list afterwards shows that the old entries were cleared as well as
    // that the new ones were not taken over.
    font->m_ConvertCase = Font::kDynamicFont;
    ReadObjectFromBytes(*read, WriteObjectToBytes(*font));
    EXPECT_TRUE(read->m_CharacterRects.empty());
    DestroySingleObject(font);
    DestroySingleObject(read);
}

// Faces read the font's bytes: reading other bytes into the same object
// closes them first, and the font then uses the new bytes.
TEST_F(FontTest, ReadingAgainReplacesTheEmbeddedFaces)
{
    Font* serif = NewEmbeddedFont(std::string(kDejaVuFolder) + "/DejaVuSerif-Bold.ttf", 16);
    ASSERT_EQ("DejaVu Serif", serif->m_FontNames[0]);
    // Caching text makes the font open a face over its bytes; without it the second read would
    // have nothing to close.
    ASSERT_TRUE(CacheText(*serif, "Serif"));
    Font* sans = NewEmbeddedFont(std::string(kDejaVuFolder) + "/DejaVuSansMono.ttf", 16);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*sans);
    ReadObjectFromBytes(*serif, bytes);
    // Checked before waking, because the faces must be gone as soon as the bytes they read from
    // are replaced.
    EXPECT_TRUE(serif->GetDynamicFontData().Empty());
    serif->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ("DejaVu Sans Mono", serif->m_FontNames[0]);
    ASSERT_TRUE(CacheText(*serif, "Mono"));
    // A monospaced face: every advance alike.
    EXPECT_EQ(serif->GetCharacterWidth('M'), serif->GetCharacterWidth('o'));
    DestroyFont(sans);
    DestroyFont(serif);
}

TEST_F(FontTest, FontNamesResetTheCacheOnlyWhenTheyChange)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
    ASSERT_TRUE(CacheText(*font, "abc"));
    // One entry for each of the three characters; the count is what shows below whether the cache
    // was reset.
    ASSERT_EQ(3u, font->m_CharacterRects.size());
    font->SetFontNames({"DejaVu Sans"});
    EXPECT_EQ(3u, font->m_CharacterRects.size());
    font->SetFontNames({"DejaVu Serif"});
    EXPECT_TRUE(font->m_CharacterRects.empty());
    DestroyFont(font);

    // A static font refuses the names: it logs the error and keeps its empty list.
    Font* fixed = NewStaticFont(0, 0, 16);
    LogCapture log;
    fixed->SetFontNames({"DejaVu Sans"});
    EXPECT_EQ(1, log.Count("Font.names can only be set for dynamic fonts."));
    EXPECT_TRUE(fixed->m_FontNames.empty());
    DestroySingleObject(fixed);
}

TEST_F(FontTest, TextureOnlyWhenLoadable)
{
    Font* font = NewStaticFont(0, 0, 16);
    Texture2D* texture = ProduceObject<Texture2D>();
    // An instance ID of 0 stands for no texture.
    EXPECT_EQ(0, font->GetTexture().GetInstanceID());
    font->m_Texture = texture;
    EXPECT_EQ(texture->GetInstanceID(), font->GetTexture().GetInstanceID());
    // A reference to nothing loadable, without a material: none.
    font->m_Texture.SetInstanceID(987654);
    EXPECT_EQ(0, font->GetTexture().GetInstanceID());
    // DestroyFont would not do here: it finds the texture through the font's reference, which no
    // longer leads to it.
    DestroySingleObject(font);
    DestroySingleObject(texture);
}
