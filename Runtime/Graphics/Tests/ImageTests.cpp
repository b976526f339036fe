// Images and their layout: sizes per format, the view invariant, clipping,
// buffer reuse, conversions between the sixteen pixel layouts, scaling,
// mip chains, padding and copies of block-compressed data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageBlitting.h"
#include "Runtime/Math/FloatConversion.h"
#include "Testing/LogCapture.h"

namespace
{
// Performs no range check, which the tests below rely on when they pass ids such as -1 or 60.
TextureFormat ImageFormat(int id)
{
    return static_cast<TextureFormat>(id);
}

// Both sides of the round-trip test run over this list. An id added here also needs a case in
// PrecisionOf, otherwise it counts as a layout without channels and no target would be ruled out
// for it.
const int kLayoutFormats[] = {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20};

// Block formats round each side up to whole blocks: 5 x 5 in format 12 is 2 x 2 blocks of 16 bytes
// = 64. Formats sized by bits per pixel round up to whole bytes: 5 x 5 at 4 bits is 100 bits = 13
// bytes, and 17 x 9 at 2 bits is 306 bits = 39. Formats 30 and 32 have a minimum of 32 bytes even
// for one pixel. A zero side gives 0.
TEST(ImageSize, MatchesTheFormatRules)
{
    const struct
    {
        int w, h, format;
        uint32_t bytes;
    } cases[] = {{1, 1, 10, 8},    {5, 5, 12, 64},   {1, 1, 32, 32},   {1, 1, 34, 8},  {5, 5, 34, 13}, {13, 13, 50, 144},
                 {3, 2, 4, 24},    {1, 1, 30, 32},   {17, 9, 31, 39},  {4, 4, 47, 16}, {6, 6, 45, 18}, {5, 5, 36, 64},
                 {10, 10, 52, 16}, {11, 11, 58, 64}, {24, 24, 59, 64}, {8, 8, 51, 16}, {9, 9, 57, 64}, {3, 3, 21, 18},
                 {7, 3, 35, 16},   {4, 4, 48, 16},   {5, 5, 55, 16},   {0, 5, 10, 0},  {2, 2, 6, 64}};
    for (const auto& c : cases)
        EXPECT_EQ(CalculateImageSize(c.w, c.h, ImageFormat(c.format)), c.bytes) << c.w << "x" << c.h << " format " << c.format;
    // The GPU estimate counts three-byte pixels as four bytes, 16 x 4 = 64, while the size in
    // memory stays at 16 x 3 = 48.
    EXPECT_EQ(CalculateImageSizeForTypicalGPU(4, 4, kTexFormatRGB24), 64u);
    EXPECT_EQ(CalculateImageSizeForTypicalGPU(4, 4, kTexFormatBGR24), 64u);
    EXPECT_EQ(CalculateImageSize(4, 4, kTexFormatRGB24), 48u);
}

// The level count follows the largest side, halved and rounded down until it reaches 1: 5 x 3
// gives 5, 2, 1, so three levels, and a depth of 64 alone gives seven. An empty image has no
// levels.
TEST(ImageSize, MipChains)
{
    EXPECT_EQ(CalculateMipMapCount3D(0, 0, 0), 0);
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount3D(256, 128, 1), 9);
    EXPECT_EQ(CalculateMipMapCount3D(5, 3, 1), 3);
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 64), 7);
    // The offset of level 2 is the size of levels 0 and 1: 256 + 64 = 320. The full chain adds 16
    // + 4 and gives 340.
    EXPECT_EQ(CalculateMipMapOffset(8, 8, kTexFormatRGBA32, 2), 320u);
    EXPECT_EQ(CalculateImageMipMapSize(8, 8, kTexFormatRGBA32), 340u);
    // One zero side makes the whole chain empty, and offsets into it are 0 too.
    EXPECT_EQ(CalculateImageMipMapSize(0, 8, kTexFormatRGBA32), 0u);
    EXPECT_EQ(CalculateMipMapOffset(8, 0, kTexFormatRGBA32, 2), 0u);
    // DXT levels never go below one block: 8x8 -> 32 + 8 + 8 + 8.
    EXPECT_EQ(CalculateImageMipMapSize(8, 8, kTexFormatDXT1), 56u);
    // Sides stop at 1 while the other one keeps shrinking: 8 x 2 at level 2 is 2 x 1 pixels of 3
    // bytes.
    EXPECT_EQ(CalculateImageMipLevelSize(8, 2, kTexFormatRGB24, 2), 6u);
}

// A view either has a format it can address by pixel, positive sides and a pointer, or it has no
// data at all. The loop runs beyond both ends of the accepted ids and requires the view and
// CheckImageFormatValid to agree on each.
TEST(ImageReference, HoldsDataOnlyForImageFormats)
{
    uint8_t pixels[64] = {};
    for (int id = -1; id <= 60; ++id)
    {
        const bool imageFormat = (id >= 1 && id <= 8) || (id >= 13 && id <= 21);
        ImageReference view(2, 2, 8, ImageFormat(id), pixels);
        EXPECT_EQ(view.GetImageData() != nullptr, imageFormat) << id;
        EXPECT_EQ(CheckImageFormatValid(2, 2, ImageFormat(id)), imageFormat) << id;
    }
    // A zero or negative side drops the pointer even though the format and the memory are fine.
    EXPECT_EQ(ImageReference(0, 2, 0, kTexFormatRGBA32, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(2, -1, 8, kTexFormatRGBA32, pixels).GetImageData(), nullptr);
    // An owning image follows the same rule: a format that isn't accepted leaves it empty rather
    // than half set up.
    Image alpha16(4, 4, kTexFormatAlpha16);
    EXPECT_TRUE(alpha16.IsEmpty());
    EXPECT_FALSE(alpha16.IsValidImage());
    // Operations on views without data do nothing.
    ImageReference none(2, 2, kTexFormatRGBA32);
    none.FlipImageY();
    none.ClearImage(ColorRGBA32(1, 2, 3, 4));
    none.BlitImage(ImageReference(2, 2, 8, kTexFormatRGBA32, pixels));
}

// A clipped view shares the parent's memory and row stride, which is why the row size stays 16 in
// every case. The start is limited to 0..4 first, then the end is limited to 4.
TEST(ImageReference, ClipClampsTheStartThenAddsTheSize)
{
    uint8_t pixels[4 * 4 * 4] = {};
    ImageReference view(4, 4, 16, kTexFormatRGBA32, pixels);
    // For (-5, 2, 10, 10) the start becomes (0, 2), leaving 4 x 2 pixels at offset 2 * 16 = 32.
    // For (3, 3, 5, 5) one pixel remains, at 3 * 16 + 3 * 4 = 60. A start beyond the edge or a
    // negative width leaves a width of 0, and the view then has no data although its height is
    // kept.
    const struct
    {
        int x, y, w, h;
        int ew, eh, offset;
        bool data;
    } cases[] = {{-5, 2, 10, 10, 4, 2, 32, true}, {1, 1, 2, 2, 2, 2, 20, true},  {3, 3, 5, 5, 1, 1, 60, true},
                 {5, 0, 2, 2, 0, 2, 0, false},    {0, 0, -3, 2, 0, 2, 0, false}, {2, 2, 0, 1, 0, 1, 0, false}};
    for (const auto& c : cases)
    {
        const ImageReference clip = view.ClipImage(c.x, c.y, c.w, c.h);
        EXPECT_EQ(clip.GetWidth(), c.ew) << c.x << "," << c.y;
        EXPECT_EQ(clip.GetHeight(), c.eh) << c.x << "," << c.y;
        EXPECT_EQ(clip.GetRowBytes(), 16);
        EXPECT_EQ(clip.GetImageData() != nullptr, c.data);
        if (c.data)
        {
            EXPECT_EQ(clip.GetImageData(), pixels + c.offset);
        }
    }
    // Clipping a view without data gives zero sizes but keeps the format.
    const ImageReference fromEmpty = ImageReference(4, 4, kTexFormatRGB24).ClipImage(0, 0, 2, 2);
    EXPECT_EQ(fromEmpty.GetWidth(), 0);
    EXPECT_EQ(fromEmpty.GetRowBytes(), 0);
    EXPECT_EQ(fromEmpty.GetFormat(), kTexFormatRGB24);
}

// Equality is about size, format and pixel bytes, not addresses: a and b are different arrays and
// compare equal until one byte changes.
TEST(ImageReference, EqualityComparesRowsAndNullness)
{
    uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8}, b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(ImageReference(2, 1, 8, kTexFormatRGBA32, a) == ImageReference(2, 1, 8, kTexFormatRGBA32, b));
    b[7] = 0;
    EXPECT_FALSE(ImageReference(2, 1, 8, kTexFormatRGBA32, a) == ImageReference(2, 1, 8, kTexFormatRGBA32, b));
    // A view with data never equals one without. Two views without data are equal when size and
    // format match.
    EXPECT_FALSE(ImageReference(2, 1, 8, kTexFormatRGBA32, a) == ImageReference(2, 1, kTexFormatRGBA32));
    EXPECT_TRUE(ImageReference(2, 1, kTexFormatRGBA32) == ImageReference(2, 1, kTexFormatRGBA32));
    // Even the same memory is unequal under another format, since the bytes then mean other
    // colours.
    EXPECT_FALSE(ImageReference(2, 1, 8, kTexFormatRGBA32, a) == ImageReference(2, 1, 8, kTexFormatARGB32, a));
}

// Follows one image through shrinking, growing and an unsupported format, then checks copies made
// from foreign rows.
TEST(Image, SetImageKeepsOrReallocatesTheBuffer)
{
    Image image(8, 8, kTexFormatRGBA32);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetImageData()) % 16, 0u);
    uint8_t* buffer = image.GetImageData();
    image.SetImage(4, 4, kTexFormatRGBA32, false);
    // Without the last argument a smaller image stays in the existing buffer, so pointers into it
    // remain valid. The row size is still recomputed for the new width.
    EXPECT_EQ(image.GetImageData(), buffer);
    EXPECT_EQ(image.GetRowBytes(), 16);
    image.SetImage(8, 8, kTexFormatRGBA32, false);
    image.SetImage(4, 4, kTexFormatRGBA32, true);
    // With reallocation requested, the address isn't compared: an allocator is free to hand back
    // the same block.
    EXPECT_NE(image.GetImageData(), nullptr);
    EXPECT_EQ(image.GetWidth(), 4);
    // Switching to a block format empties the image, so the pixels it held are gone.
    image.SetImage(4, 4, kTexFormatDXT1, false);
    EXPECT_TRUE(image.IsEmpty());

    // The rows are 12 bytes apart but only 6 bytes hold pixels. The copy must drop that padding
    // and store the two rows back to back.
    uint8_t rows[2 * 12] = {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 7, 8, 9, 10, 11, 12};
    Image copy(2, 2, 12, kTexFormatRGB24, rows);
    const uint8_t expected[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_EQ(std::memcmp(copy.GetImageData(), expected, 12), 0);
    Image other;
    other.SetImage(copy);
    EXPECT_TRUE(other == copy);
    // Setting an image from itself must keep the pixels, which would be lost if the buffer were
    // released before the copy.
    other.SetImage(other);
    EXPECT_TRUE(other == copy);
}

TEST(Image, SizeIsCheckedIn64BitsBeforeAllocating)
{
    LogCapture log;
    // 2^20 x 2^20 x 16 bytes overflows 32 bits many times over.
    Image huge(1 << 20, 1 << 20, kTexFormatRGBAFloat);
    EXPECT_TRUE(huge.IsEmpty());
    // 1,073,741,823 pixels of 4 bytes are 4,294,967,292 bytes. That still fits an unsigned 32-bit
    // number but is past the signed limit, so this case covers the other side of the overflow.
    Image wide(INT32_MAX / 2, 1, kTexFormatRGBA32);
    EXPECT_TRUE(wide.IsEmpty());
    EXPECT_EQ(log.Count("too large"), 2);
}

// What a layout holds of each channel (bits; 16 half, 32 float; 0 none).
struct Precision
{
    int r, g, b, a;
};

// Widths are listed as r, g, b, a, whatever the order in memory, so formats with the same channels
// share a row. An id without a case reports no channels.
Precision PrecisionOf(int id)
{
    switch (id)
    {
    case 1:
        return {0, 0, 0, 8};
    case 2:
    case 13:
        return {4, 4, 4, 4};
    case 3:
    case 8:
        return {8, 8, 8, 0};
    case 4:
    case 5:
    case 14:
        return {8, 8, 8, 8};
    case 6:
    case 20:
        return {32, 32, 32, 32};
    case 7:
        return {5, 6, 5, 0};
    case 15:
        return {16, 0, 0, 0};
    case 16:
        return {16, 16, 0, 0};
    case 17:
        return {16, 16, 16, 16};
    case 18:
        return {32, 0, 0, 0};
    case 19:
        return {32, 32, 0, 0};
    default:
        return {0, 0, 0, 0};
    }
}

// Whether a value stored with precision p survives a trip through precision q.
bool Holds(int q, int p)
{
    // A channel the source doesn't have can't be lost, whatever the layout in between does with
    // it.
    if (p == 0)
        return true;
    // The source has this channel and the other layout doesn't, so its value can't come back.
    if (q == 0)
        return false;
    if (p >= 16)
        return q >= p;
    return q >= p;
}

// Fills the buffer as one run of width x height pixels, so it suits images whose rows have no
// padding, not clipped views.
void FillRandom(Image& image, std::mt19937& random)
{
    const int bytes = GetBytesFromTextureFormat(image.GetFormat());
    const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight() * bytes;
    uint8_t* data = image.GetImageData();
    if (IsHalfTextureFormat(image.GetFormat()))
    {
        for (size_t i = 0; i < count; i += 2)
        {
            // Half patterns from 0x7C00 on are infinities, NaNs and negative values, so the
            // remainder keeps the exponent below them.
            const uint16_t h = static_cast<uint16_t>(random() % 0x7C00); // finite, positive
            std::memcpy(data + i, &h, 2);
        }
    }
    else if (IsFloatTextureFormat(image.GetFormat()))
    {
        for (size_t i = 0; i < count; i += 4)
        {
            // Builds the float from a number, because random bits could form a NaN or an infinity.
            // The values run from -3 to about 97, so they also cover negatives and values above 1.
            const float f = static_cast<float>(random() % 100000) / 997.0f - 3.0f;
            std::memcpy(data + i, &f, 4);
        }
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            data[i] = static_cast<uint8_t>(random());
    }
}

// For each pair of layouts where the second is at least as precise in every channel of the first,
// converting there and back must restore the exact bytes. 5-6-5 through 8-8-8-8 is tested; the
// reverse is skipped because 8 bits don't fit into 5. The fixed seed makes a failure repeatable.
TEST(ImageBlit, RoundTripsBetweenLayoutsThatHoldEveryChannel)
{
    std::mt19937 random(7);
    int checked = 0;
    for (int from : kLayoutFormats)
        for (int through : kLayoutFormats)
        {
            const Precision p = PrecisionOf(from), q = PrecisionOf(through);
            const bool unormSource = p.r < 16 && p.g < 16 && p.b < 16 && p.a < 16;
            // 8-bit (and smaller) values also survive halves and floats.
            auto holds = [&](int qc, int pc) { return Holds(qc, pc) || (unormSource && pc > 0 && qc >= 16); };
            if (!holds(q.r, p.r) || !holds(q.g, p.g) || !holds(q.b, p.b) || !holds(q.a, p.a))
                continue;
            Image source(5, 3, ImageFormat(from));
            FillRandom(source, random);
            Image middle(5, 3, ImageFormat(through));
            middle.BlitImage(source);
            Image back(5, 3, ImageFormat(from));
            back.BlitImage(middle);
            EXPECT_TRUE(back == source) << from << " -> " << through << " -> " << from;
            ++checked;
        }
    // Guards against the test passing because nearly all pairs were skipped, for example after a
    // mistake in the precision table.
    EXPECT_GT(checked, 80);
}

// The source is r 0x10, g 0x80, b 0xF0, a 0x40. Smaller channels are scaled and rounded, not cut
// to their top bits: 0xF0 in 4 bits is 240 x 15 / 255 = 14.1, so 14, where the top nibble would be
// 15. In 5-6-5, red is 16 x 31 / 255 = 1.9, so 2.
TEST(ImageBlit, ConvertsIntoEachLayoutsChannelOrder)
{
    uint8_t rgba[4] = {0x10, 0x80, 0xF0, 0x40};
    const ImageReference source(1, 1, 4, kTexFormatRGBA32, rgba);
    const struct
    {
        int format;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {1, {0x40}},        {3, {0x10, 0x80, 0xF0}}, {5, {0x40, 0x10, 0x80, 0xF0}}, {8, {0xF0, 0x80, 0x10}}, {14, {0xF0, 0x80, 0x10, 0x40}},
        {2, {0x8E, 0x41}},  // a 4, r 1, g 8, b 14: 0x418E
        {13, {0xE4, 0x18}}, // r 1, g 8, b 14, a 4: 0x18E4
        {7, {0x1D, 0x14}}}; // r 2, g 32, b 29: 0x141D
    for (const auto& c : cases)
    {
        Image out(1, 1, ImageFormat(c.format));
        out.BlitImage(source);
        EXPECT_EQ(std::vector<uint8_t>(out.GetImageData(), out.GetImageData() + c.bytes.size()), c.bytes) << c.format;
    }
    // Bytes become fractions of 255, with alpha first in this layout.
    Image floats(1, 1, kTexFormatARGBFloat);
    floats.BlitImage(source);
    float argb[4];
    std::memcpy(argb, floats.GetImageData(), 16);
    EXPECT_FLOAT_EQ(argb[0], 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(argb[1], 0x10 / 255.0f);
    EXPECT_FLOAT_EQ(argb[3], 0xF0 / 255.0f);
    // Channels a layout lacks: colour of "Alpha 8" is white, missing alpha opaque.
    uint8_t a8 = 0x33;
    Image fromAlpha(1, 1, kTexFormatRGBA32);
    fromAlpha.BlitImage(ImageReference(1, 1, 1, kTexFormatAlpha8, &a8));
    EXPECT_EQ(
        ColorRGBA32(fromAlpha.GetImageData()[0], fromAlpha.GetImageData()[1], fromAlpha.GetImageData()[2], fromAlpha.GetImageData()[3]),
        ColorRGBA32(255, 255, 255, 0x33));
    // A layout with only red reads its missing colours as 0, unlike the alpha-only case above,
    // while missing alpha is again opaque. 0.5 becomes 127.5 and rounds to 128.
    uint16_t half = FloatToHalf(0.5f);
    Image fromHalf(1, 1, kTexFormatRGBA32);
    fromHalf.BlitImage(ImageReference(1, 1, 2, kTexFormatRHalf, &half));
    EXPECT_EQ(fromHalf.GetImageData()[0], 128);
    EXPECT_EQ(fromHalf.GetImageData()[1], 0);
    EXPECT_EQ(fromHalf.GetImageData()[3], 255);
}

// Without scaling, only the 2 x 3 pixels both images have are copied. Source rows are 12 bytes and
// destination rows 8, so each side must advance by its own stride. The fourth row keeps its 0xEE.
TEST(ImageBlit, CopyModeCopiesTheCommonRegion)
{
    Image source(3, 3, kTexFormatRGBA32);
    for (int i = 0; i < 36; ++i)
        source.GetImageData()[i] = static_cast<uint8_t>(i);
    Image destination(2, 4, kTexFormatRGBA32);
    std::memset(destination.GetImageData(), 0xEE, 32);
    destination.BlitImage(source, ImageReference::BLIT_COPY);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(destination.GetRowPtr(y)[x * 4 + c], y < 3 ? (y * 3 + x) * 4 + c : 0xEE) << x << "," << y;
}

// Clipping at the left or top also has to move the start in the source, not just shorten the copy.
// The two images differ in format, so a placed blit converts as well.
TEST(ImageBlit, PlacedBlitIsClippedToTheDestination)
{
    Image destination(4, 3, kTexFormatRGB24);
    std::memset(destination.GetImageData(), 0, 36);
    uint8_t source[2 * 2 * 4];
    for (int i = 0; i < 16; ++i)
        source[i] = static_cast<uint8_t>(10 + i);
    const ImageReference view(2, 2, 8, kTexFormatRGBA32, source);
    destination.BlitImage(-1, 2, view); // only source pixel (1, 0) lands, at (0, 2)
    destination.BlitImage(3, 0, view);  // source column 0 at (3, 0) and (3, 1)
    // Source pixel (1, 0) begins at byte 4, whose value is 10 + 4 = 14. Its right neighbour in the
    // destination stays 0 because the source ends there.
    EXPECT_EQ(destination.GetRowPtr(2)[0], 14);
    EXPECT_EQ(destination.GetRowPtr(2)[3], 0);
    // Byte 9 is the red of column 3. The second row of the source starts at value 10 + 8 = 18.
    EXPECT_EQ(destination.GetRowPtr(0)[9], 10);
    EXPECT_EQ(destination.GetRowPtr(1)[9], 18);
    // The column cut off at the right must not spill into the start of the next row.
    EXPECT_EQ(destination.GetRowPtr(1)[0], 0);
}

// When both sides are exactly halved, each result is the average of its own four pixels, rounded
// to nearest with halves going up: a sum of 6 gives (6 + 2) >> 2 = 2. The source index 8 * x steps
// over two 4-byte pixels.
TEST(ImageBlit, ExactHalvingAveragesEachTwoByTwoBlock)
{
    std::mt19937 random(3);
    Image source(8, 6, kTexFormatRGBA32);
    FillRandom(source, random);
    Image half(4, 3, kTexFormatRGBA32);
    half.BlitImage(source, ImageReference::BLIT_BILINEAR_SCALE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const int sum = source.GetRowPtr(2 * y)[8 * x + c] + source.GetRowPtr(2 * y)[8 * x + 4 + c] +
                                source.GetRowPtr(2 * y + 1)[8 * x + c] + source.GetRowPtr(2 * y + 1)[8 * x + 4 + c];
                EXPECT_EQ(half.GetRowPtr(y)[4 * x + c], (sum + 2) >> 2) << x << "," << y << " channel " << c;
            }

    Image floats(2, 2, kTexFormatRGBAFloat);
    const float values[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::memcpy(floats.GetImageData(), values, 64);
    Image one(1, 1, kTexFormatRGBAFloat);
    // Float images take the same average without rounding: channel 0 is (0 + 4 + 8 + 12) / 4 = 6.
    one.BlitImage(floats, ImageReference::BLIT_BILINEAR_SCALE);
    float out[4];
    std::memcpy(out, one.GetImageData(), 16);
    EXPECT_FLOAT_EQ(out[0], 6.0f);
    EXPECT_FLOAT_EQ(out[3], 9.0f);
}

// Bilinear enlargement places the first and last pixels on the ends of the source, so 0 and 200
// are reached exactly and the middle one is halfway, 100.
TEST(ImageBlit, EnlargingSpansEndToEndAndNearestPicksPixels)
{
    uint8_t row[2] = {0, 200};
    const ImageReference source(2, 1, 2, kTexFormatAlpha8, row);
    Image wide(3, 1, kTexFormatAlpha8);
    wide.BlitImage(source, ImageReference::BLIT_BILINEAR_SCALE);
    EXPECT_EQ(wide.GetImageData()[0], 0);
    EXPECT_EQ(wide.GetImageData()[1], 100);
    EXPECT_EQ(wide.GetImageData()[2], 200);
    Image nearest(4, 1, kTexFormatAlpha8);
    nearest.BlitImage(source, ImageReference::BLIT_SCALE);
    // Nearest scaling may not invent values. Which source pixel the inner positions pick is left
    // open; only the two ends are fixed.
    for (int x = 0; x < 4; ++x)
        EXPECT_TRUE(nearest.GetImageData()[x] == 0 || nearest.GetImageData()[x] == 200) << x;
    EXPECT_EQ(nearest.GetImageData()[0], 0);
    EXPECT_EQ(nearest.GetImageData()[3], 200);
}

// Flipping reverses the order of the rows but not the pixels within a row. With three rows the
// middle one stays where it is, so word 3 is still 0xDEF0.
TEST(ImageReference, FlipAndClear)
{
    Image image(2, 3, kTexFormatRGBA4444);
    const uint16_t words[6] = {0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x1111, 0x2222};
    std::memcpy(image.GetImageData(), words, 12);
    image.FlipImageY();
    uint16_t flipped[6];
    std::memcpy(flipped, image.GetImageData(), 12);
    EXPECT_EQ(flipped[0], 0x1111);
    EXPECT_EQ(flipped[3], 0xDEF0);
    EXPECT_EQ(flipped[5], 0x5678);

    image.ClearImage(ColorRGBA32(0xFF, 0x00, 0x88, 0x33), ImageReference::CLEAR_ALPHA);
    std::memcpy(flipped, image.GetImageData(), 12);
    EXPECT_EQ(flipped[0], 0x1113); // colour kept, alpha 0x33 -> 3
    // Clearing colour keeps the alpha, and that is the 3 written by the clear just before: f, 0, 8
    // and 3 make 0xF083.
    image.ClearImage(ColorRGBA32(0xFF, 0x00, 0x88, 0x33), ImageReference::CLEAR_COLOR);
    std::memcpy(flipped, image.GetImageData(), 12);
    EXPECT_EQ(flipped[4], 0xF083);

    Image argb(1, 1, kTexFormatARGB32);
    std::memset(argb.GetImageData(), 7, 4);
    // The colour is given as r, g, b, a but stored in the image's own order, so alpha 4 lands in
    // byte 0.
    argb.ClearImage(ColorRGBA32(1, 2, 3, 4), ImageReference::CLEAR_COLOR_ALPHA);
    EXPECT_EQ(argb.GetImageData()[0], 4);
    EXPECT_EQ(argb.GetImageData()[1], 1);

    // Clearing isn't supported for half formats. The pixel must be left alone and one error
    // logged.
    LogCapture log;
    Image floats(1, 1, kTexFormatRGBAHalf);
    std::memset(floats.GetImageData(), 0x3C, 8);
    floats.ClearImage(ColorRGBA32(0, 0, 0, 0));
    EXPECT_EQ(floats.GetImageData()[0], 0x3C);
    EXPECT_EQ(log.Errors().size(), 1u);
}

// Changes size and format in one call. Rows are packed for the new format: 2 pixels of 3 bytes.
TEST(ImageReformat, ScalesAndConvertsIntoANewBuffer)
{
    Image image(4, 4, kTexFormatRGBA32);
    for (int i = 0; i < 64; ++i)
        image.GetImageData()[i] = static_cast<uint8_t>(i * 4);
    EXPECT_TRUE(image.ReformatImage(2, 2, kTexFormatRGB24, ImageReference::BLIT_BILINEAR_SCALE));
    EXPECT_EQ(image.GetRowBytes(), 6);
    // Average of pixels 0, 1, 4 and 5, red channel: (0 + 16 + 64 + 80) / 4.
    EXPECT_EQ(image.GetImageData()[0], 40);
    // A block format can't be a target. The call reports failure and also leaves the image empty,
    // so a caller can't go on using the old pixels.
    EXPECT_FALSE(image.ReformatImage(2, 2, kTexFormatDXT5));
    EXPECT_TRUE(image.IsEmpty());
}

// All levels lie one after another in a single buffer that already has room for the whole chain:
// 64 bytes for 4 x 4, 16 from byte 64, and 4 from byte 80. Only level 0 is filled in beforehand.
TEST(CreateMipMap, BuildsTheFilteredChain)
{
    std::vector<uint8_t> chain(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32));
    for (int i = 0; i < 64; ++i)
        chain[i] = static_cast<uint8_t>(i * 3);
    CreateMipMap(chain.data(), 4, 4, 1, kTexFormatRGBA32);
    // Level 1 pixel (0, 0), channel 0: pixels 0, 1, 4, 5 -> (0 + 12 + 48 + 60 + 2) / 4.
    EXPECT_EQ(chain[64], 30);
    // Level 2 averages level 1.
    const int sum = chain[64] + chain[68] + chain[72] + chain[76];
    EXPECT_EQ(chain[80], (sum + 2) >> 2);
}

// Depth shrinks along with the sides, so the two 8 x 8 slices merge into a single 4 x 4 slice.
// Each slice is flat, which leaves only the mixing between slices to check.
TEST(CreateMipMap, VolumeLevelsAverageTwoFilteredSlices)
{
    // The levels are 8 x 8 x 2, 4 x 4, 2 x 2 and 1 x 1 pixels of 4 bytes: 512 + 64 + 16 + 4 = 596.
    const size_t total = 8 * 8 * 2 * 4 + 4 * 4 * 4 + 2 * 2 * 4 + 4;
    std::vector<uint8_t> chain(total, 0);
    for (size_t i = 0; i < 8 * 8 * 4; ++i)
        chain[i] = 100;
    for (size_t i = 8 * 8 * 4; i < 8 * 8 * 8; ++i)
        chain[i] = 51;
    CreateMipMap(chain.data(), 8, 8, 2, kTexFormatRGBA32);
    const size_t level1 = 8 * 8 * 8;
    // Mixing two slices rounds down, (100 + 51) >> 1 = 75, unlike the filter within a slice, which
    // rounds to nearest. The smaller levels then stay at 75.
    for (size_t i = 0; i < 64; ++i)
        ASSERT_EQ(chain[level1 + i], (100 + 51) >> 1) << i;
    EXPECT_EQ(chain[level1 + 64], 75);
    EXPECT_EQ(chain[total - 1], 75);
}

// Averaging the bytes of compressed blocks would destroy them, so the call must leave the entire
// chain unchanged.
TEST(CreateMipMap, LeavesBlockCompressedChainsAlone)
{
    std::vector<uint8_t> chain(CalculateImageMipMapSize(8, 8, kTexFormatDXT5), 0x5A);
    const std::vector<uint8_t> before = chain;
    CreateMipMap(chain.data(), 8, 8, 1, kTexFormatDXT5);
    EXPECT_EQ(chain, before);
}

// Only the top left 2 x 2 pixels are valid. Columns are extended within the valid rows, and the
// last valid row is then repeated in its widened form, which is why the bottom row reads 3, 4, 4,
// 4.
TEST(PadImageBorder, RepeatsTheLastValidColumnAndRow)
{
    Image image(4, 3, kTexFormatAlpha8);
    const uint8_t start[12] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0};
    std::memcpy(image.GetImageData(), start, 12);
    PadImageBorder(image, 2, 2);
    const uint8_t expected[12] = {1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4};
    EXPECT_EQ(std::memcmp(image.GetImageData(), expected, 12), 0);
}

// Sizes are in pixels, but copying goes by blocks. Source rows are 2 x 8 bytes and destination
// rows 3 x 8, so a single straight copy would put the second row in the wrong place.
TEST(BlitCopyCompressed, CopiesBlockRowsAndClearsTheRest)
{
    // A 6 x 5 DXT1 image (2 x 2 blocks) into 12 x 12 (3 x 3 blocks).
    std::vector<uint8_t> source(32);
    // Counting from 1 keeps every source byte different from the 0 of cleared blocks.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> destination(72, 0xEE);
    BlitCopyCompressedImage(kTexFormatDXT1, source.data(), 6, 5, destination.data(), 12, 12, true);
    for (int row = 0; row < 3; ++row)
        for (int block = 0; block < 3; ++block)
            for (int b = 0; b < 8; ++b)
            {
                const int expected = (row < 2 && block < 2) ? source[(row * 2 + block) * 8 + b] : 0;
                EXPECT_EQ(destination[(row * 3 + block) * 8 + b], expected);
            }
    std::vector<uint8_t> kept(72, 0xEE);
    BlitCopyCompressedImage(kTexFormatDXT1, source.data(), 6, 5, kept.data(), 12, 12, false);
    // Without clearing, blocks that have no source keep their old bytes: byte 16 starts the third
    // block of the first row, and 71 is the last byte of all.
    EXPECT_EQ(kept[16], 0xEE);
    EXPECT_EQ(kept[71], 0xEE);

    // Blocks of other sizes: a 12 x 12 ASTC image is one 16-byte block; a
    // PVRTC image (not rows of blocks) and an ETC image whose sides are not
    // whole blocks are copied as far as both sizes reach.
    struct Case
    {
        TextureFormat format;
        int sourceWidth, sourceHeight, destinationWidth, destinationHeight;
    };
    const Case cases[] = {{kTexFormatASTC_RGB_12x12, 12, 12, 24, 12},
                          {kTexFormatASTC_RGB_5x5, 10, 5, 16, 16},
                          {kTexFormatPVRTC4_RGB, 8, 8, 16, 16},
                          {kTexFormatPVRTC2_RGBA, 16, 8, 32, 16},
                          // ETC's size counts bits per pixel: 6 x 4 holds 12 bytes, less than its two blocks.
                          {kTexFormatETC1_RGB, 6, 4, 8, 8}};
    for (const Case& c : cases)
    {
        const size_t sourceSize = CalculateImageSize(c.sourceWidth, c.sourceHeight, c.format);
        const size_t destinationSize = CalculateImageSize(c.destinationWidth, c.destinationHeight, c.format);
        // Exactly sized buffers: AddressSanitizer sees any read or write past them.
        std::vector<uint8_t> from(source.begin(), source.begin() + std::min(sourceSize, source.size()));
        // Sizes above the 32 prepared bytes are filled up with 7.
        from.resize(sourceSize, 7);
        std::vector<uint8_t> to(destinationSize, 0xEE);
        BlitCopyCompressedImage(c.format, from.data(), c.sourceWidth, c.sourceHeight, to.data(), c.destinationWidth, c.destinationHeight,
                                true);
        // The comparison stops at the source size, as the ETC case has only 12 bytes. The last
        // destination byte lies beyond the copied data in each case and has to be cleared.
        EXPECT_EQ(0, std::memcmp(to.data(), from.data(), std::min<size_t>(16, sourceSize))) << c.format;
        EXPECT_EQ(0, to.back()) << c.format;
    }

    std::vector<uint8_t> dxt5(16 * 9, 0);
    // Each 8-byte DXT1 block becomes a 16-byte DXT5 block: 8 bytes of 0xFF, which decode to opaque
    // alpha, then the colour block unchanged. Source row 1 starts at block 2, destination row 1 at
    // block 3.
    BlitCopyCompressedDXT1ToDXT5(source.data(), 6, 5, dxt5.data(), 12, 12);
    for (int b = 0; b < 8; ++b)
    {
        EXPECT_EQ(dxt5[3 * 16 + b], 0xFF); // block row 1, block 0
        EXPECT_EQ(dxt5[3 * 16 + 8 + b], source[2 * 8 + b]);
    }
    // Block 2 of the first row has no source block, so it doesn't get the opaque alpha bytes
    // either.
    EXPECT_EQ(dxt5[2 * 16], 0);
}
} // namespace
