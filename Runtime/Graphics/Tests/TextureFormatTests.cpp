// The texture format table: sizes, names, families and the predicates.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Graphics/Image/TextureFormat.h"

namespace
{
// A plain cast with no range check, so the tests can also pass ids that no enumerator has, such as
// -1, 60 or 99.
TextureFormat FormatId(int id)
{
    return static_cast<TextureFormat>(id);
}

TEST(TextureFormat, ByteTableAndRowBytes)
{
    // Only 24 values are listed; the language fills the rest with 0, so ids 24 to 59 are expected
    // to have no bytes per pixel.
    const int expected[60] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 2, 4, 2, 4, 8, 4, 8, 16, 2, 0, 12};
    for (int id = 0; id < 60; ++id)
    {
        EXPECT_EQ(kTextureByteTable[id], expected[id]) << id;
        EXPECT_EQ(GetBytesFromTextureFormat(FormatId(id)), expected[id]) << id;
        // The compressed ids (10 to 12, 30 to 36, 41 to 59) already hold 0 in the table, so this
        // call and the one above must agree for every id in the loop.
        EXPECT_EQ(GetBytesForOnePixel(FormatId(id)), IsCompressedTextureFormat(FormatId(id)) ? 0 : expected[id]) << id;
        EXPECT_EQ(GetMaxBytesPerPixel(FormatId(id)), 16);
    }
    // Ids just outside the table, on both sides, must give 0 instead of indexing past its ends.
    EXPECT_EQ(GetBytesFromTextureFormat(FormatId(-1)), 0);
    EXPECT_EQ(GetBytesFromTextureFormat(FormatId(60)), 0);
    // A block format has 0 bytes per pixel, so its row size is 0 whatever the width. The
    // uncompressed rows below carry no padding: 3 * 3 = 9 and 7 * 4 = 28.
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(100, kTexFormatDXT5), 0);
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(3, kTexFormatRGB24), 9);
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(7, kTexFormatBGRA32), 28);
    // 2^30 pixels of 16 bytes are 2^34 bytes, which does not fit an int. The result must stop at
    // INT32_MAX and not wrap.
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(1 << 30, kTexFormatRGBAFloat), INT32_MAX);
}

TEST(TextureFormat, ValidityCompressionAndMultiples)
{
    for (int id = -1; id <= 61; ++id)
    {
        // Having a byte size does not make an id valid: 23 has 12 bytes in the table above, yet
        // falls in the gap between 22 and 30.
        const bool valid = (id >= 1 && id <= 22) || (id >= 30 && id <= 36) || (id >= 41 && id <= 59);
        const bool compressed = (id >= 10 && id <= 12) || (id >= 30 && id <= 36) || (id >= 41 && id <= 59);
        EXPECT_EQ(IsValidTextureFormat(FormatId(id)), valid) << id;
        EXPECT_EQ(IsCompressedTextureFormat(FormatId(id)), compressed) << id;
        // Compressed does not imply a multiple of 4: ids 30 to 33 and 48 to 59 are compressed and
        // still expect 1.
        const bool four = (id >= 10 && id <= 12) || (id >= 34 && id <= 36) || (id >= 41 && id <= 47);
        EXPECT_EQ(GetTextureSizeAllowedMultiple(FormatId(id)), four ? 4 : 1) << id;
        // Ids 30 to 33 have a minimum level size of 16 or 8 although their size multiple is 1, so
        // the two functions can't be derived from each other.
        const int minMip = (id == 30 || id == 31) ? 16 : (id == 32 || id == 33) ? 8 : four ? 4 : 1;
        EXPECT_EQ(GetMinimumTextureMipSizeForFormat(FormatId(id)), minMip) << id;
    }
}

TEST(TextureFormat, AlphaHalfFloatAndRenderTextureClasses)
{
    const int withAlpha[] = {1, 2, 4, 5, 6, 9, 11, 12, 13, 14, 17, 20, 31, 33, 36, 46, 47, 54, 55, 56, 57, 58, 59};
    for (int id = 0; id < 60; ++id)
    {
        bool expected = false;
        for (int a : withAlpha)
            expected = expected || a == id;
        EXPECT_EQ(HasAlphaTextureFormat(FormatId(id)), expected) << id;
        EXPECT_EQ(IsHalfTextureFormat(FormatId(id)), id >= 15 && id <= 17) << id;
        EXPECT_EQ(IsFloatTextureFormat(FormatId(id)), id == 6 || (id >= 18 && id <= 20)) << id;
        EXPECT_EQ(IsAlphaOnlyTextureFormat(FormatId(id)), id == 1) << id;
    }
    for (int rt = 0; rt < 20; ++rt)
    {
        EXPECT_EQ(IsDepthRTFormat(rt), rt == 1 || rt == 3) << rt;
        // Values 1 and 3 are in both lists, so depth and half are not exclusive classes.
        EXPECT_EQ(IsHalfRTFormat(rt), rt == 1 || rt == 2 || rt == 3 || rt == 13 || rt == 15) << rt;
    }
}

TEST(TextureFormat, ConvertToAlpha)
{
    // Ids that already have alpha (4, 46) or have no counterpart (48, and 99 outside the table)
    // must come back unchanged. 34 has no alpha variant in its own family and goes to the
    // uncompressed id 2.
    const struct
    {
        int from, to;
    } cases[] = {{3, 5}, {8, 5}, {7, 2}, {34, 2}, {10, 12}, {30, 31}, {32, 33}, {35, 36}, {45, 47}, {4, 4}, {46, 46}, {48, 48}, {99, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(ConvertToAlphaTextureFormat(FormatId(c.from)), FormatId(c.to)) << c.from;
    EXPECT_FALSE(HasAlphaTextureFormat(kTexFormatETC1_RGB));
}

TEST(TextureFormat, NamesAndFamilies)
{
    // Id 21 passes IsValidTextureFormat but has no name of its own. An id without a family reports
    // "Uncompressed", even 60, which is outside the table. Strings are compared character by
    // character, including case.
    const struct
    {
        int id;
        const char* name;
        const char* family;
    } cases[] = {
        {0, "Unsupported", "Uncompressed"},
        {1, "Alpha 8", "Uncompressed"},
        {6, "ARGB float", "Uncompressed"},
        {9, "Alpha 16 bit", "Uncompressed"},
        {10, "RGB Compressed DXT1", "DXT1"},
        {12, "RGBA Compressed DXT5", "DXT5"},
        {17, "RGBA Half", "Uncompressed"},
        {18, "R FLoat", "Uncompressed"},
        {21, "Unsupported", "Uncompressed"},
        {23, "Unsupported", "Uncompressed"},
        {31, "RGBA Compressed PVRTC 2 bits", "PVRTC"},
        {34, "RGB Compressed ETC 4 bits", "ETC1"},
        {36, "RGBA Compressed ATC 8 bits", "ATC"},
        {38, "Unsupported", "Uncompressed"},
        {42, "11-bit signed R Compressed EAC 4 bit", "EAC"},
        {43, "11-bit RG Compressed EAC 8 bit", "EAC"},
        {46, "RGB + 1-bit Alpha Compressed ETC2 4 bits", "ETC2"},
        {52, "RGB Compressed ASTC 10x10 block", "ASTC"},
        {59, "RGBA Compressed ASTC 12x12 block", "ASTC"},
        {60, "Unsupported", "Uncompressed"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(GetTextureFormatString(FormatId(c.id)), c.name) << c.id;
        EXPECT_STREQ(GetCompressionTypeString(FormatId(c.id)), c.family) << c.id;
    }
}

TEST(TextureFormat, ColorSpaces)
{
    EXPECT_STREQ(GetTextureColorSpaceString(0), "Linear");
    EXPECT_STREQ(GetTextureColorSpaceString(1), "sRGB");
    EXPECT_STREQ(GetTextureColorSpaceString(2), "sRGB (Xenon)");
    EXPECT_STREQ(GetTextureColorSpaceString(3), "Unsupported");
    // A non-zero second argument gives linear whatever the first one is. Only when it is 0 does
    // the first choose between the two sRGB results.
    EXPECT_EQ(ColorSpaceToTextureColorSpace(11, 1), kTexColorSpaceLinear);
    EXPECT_EQ(ColorSpaceToTextureColorSpace(0, 7), kTexColorSpaceLinear);
    EXPECT_EQ(ColorSpaceToTextureColorSpace(11, 0), kTexColorSpaceSRGBXenon);
    EXPECT_EQ(ColorSpaceToTextureColorSpace(0, 0), kTexColorSpaceSRGB);
    EXPECT_EQ(TextureColorSpaceToColorSpace(kTexColorSpaceLinear), kLinearColorSpace);
    EXPECT_EQ(TextureColorSpaceToColorSpace(kTexColorSpaceSRGBXenon), kGammaColorSpace);
}
} // namespace
