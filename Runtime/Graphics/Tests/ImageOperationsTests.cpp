// Pixel access in every format, the error messages of the unsupported ones,
// compressed reads, the colour encodings and the sliced whole-image jobs.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image/DXTCompression.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/FloatConversion.h"
#include "Testing/LogCapture.h"

namespace
{
// An unchecked cast, so the tables below can list formats as plain numbers, including ones the
// pixel functions refuse.
TextureFormat PixelFormat(int id)
{
    return static_cast<TextureFormat>(id);
}

// Takes channels as r, g, b, a whatever the byte order of the format under test, so expected
// values in the tables read alike for every layout.
ColorRGBA32 RGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return ColorRGBA32(r, g, b, a);
}

// Each byte holds its own index y * 4 + x, so the alpha read back names the pixel that was hit.
// Repeat must give a non-negative remainder: x = -5 lands on column 3, where a plain C++ -5 % 4
// would give -1. An exact negative multiple such as x = -8 must land on column 0. Clamp moves (9,
// 9) to the last pixel, 15.
TEST(GetImagePixel, WrapsOutsideCoordinates)
{
    std::vector<uint8_t> data(4 * 4);
    for (int i = 0; i < 16; ++i)
        data[i] = static_cast<uint8_t>(i);
    const struct
    {
        int wrap, x, y, expected;
    } cases[] = {{kTexWrapRepeat, -1, 0, 3}, {kTexWrapClamp, -1, 0, 0}, {kTexWrapRepeat, -5, 0, 3},  {kTexWrapRepeat, 4, 5, 4},
                 {kTexWrapClamp, 9, 9, 15},  {kTexWrapClamp, 2, -3, 2}, {kTexWrapRepeat, -8, -1, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(GetImagePixel<ColorRGBA32>(data.data(), 4, 4, kTexFormatAlpha8, c.wrap, c.x, c.y).a, c.expected)
            << c.wrap << " " << c.x << "," << c.y;
}

// Reads a 1 x 1 image per format through both the byte and the float reader. Multi-byte pixels are
// listed low byte first, so {0x0F, 0xF0} is the word 0xF00F: r 15, g 0, b 0, a 15. Channels a
// format lacks come back as 255.
TEST(GetImagePixel, ReadsEverySupportedLayout)
{
    // Two of these values lie outside 0..1 on purpose: the byte reader clamps 2.0 to 255 and -1.0
    // to 0, and rounds 0.5 x 255 = 127.5 up to 128.
    const uint16_t halves[4] = {FloatToHalf(0.5f), FloatToHalf(2.0f), FloatToHalf(-1.0f), FloatToHalf(1.0f)};
    const float floats[4] = {0.25f, 1.5f, 0.0f, 0.75f};
    std::vector<uint8_t> halfBytes(8), floatBytes(16);
    std::memcpy(halfBytes.data(), halves, 8);
    std::memcpy(floatBytes.data(), floats, 16);
    const struct
    {
        int format;
        std::vector<uint8_t> bytes;
        ColorRGBA32 expected;
    } cases[] = {
        {1, {0x42}, RGBA(255, 255, 255, 0x42)},      {2, {0x3F, 0xF0}, RGBA(0, 51, 255, 255)}, // word 0xF03F: a 15, r 0, g 3, b 15
        {3, {1, 2, 3}, RGBA(1, 2, 3, 255)},          {4, {1, 2, 3, 4}, RGBA(1, 2, 3, 4)},      {5, {1, 2, 3, 4}, RGBA(2, 3, 4, 1)},
        {7, {0xFF, 0xFF}, RGBA(255, 255, 255, 255)}, {7, {0x1F, 0x08}, RGBA(8, 0, 255, 255)}, // r 1 -> 8, g 0, b 31
        {13, {0x0F, 0xF0}, RGBA(255, 0, 0, 255)},    {14, {1, 2, 3, 4}, RGBA(3, 2, 1, 4)},     {17, halfBytes, RGBA(128, 255, 0, 255)},
        {20, floatBytes, RGBA(64, 255, 0, 191)},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetImagePixel<ColorRGBA32>(c.bytes.data(), 1, 1, PixelFormat(c.format), 0, 0, 0), c.expected) << c.format;
        // The float reader has to agree with the expanded byte, not with the raw field: a 5-bit
        // red of 1 is expected as 8 / 255 = 0.0314, not 1 / 31 = 0.0323.
        const ColorRGBAf f = GetImagePixel<ColorRGBAf>(c.bytes.data(), 1, 1, PixelFormat(c.format), 0, 0, 0);
        // For half and float sources the byte result is clamped and rounded, so dividing it by 255
        // doesn't give the stored value. Those two are compared exactly after the loop.
        if (c.format == 17 || c.format == 20)
            continue;
        EXPECT_FLOAT_EQ(f.r, c.expected.r / 255.0f) << c.format;
        EXPECT_FLOAT_EQ(f.a, c.expected.a / 255.0f) << c.format;
    }
    // The float reader keeps half and float values as they are.
    const ColorRGBAf h = GetImagePixel<ColorRGBAf>(halfBytes.data(), 1, 1, kTexFormatRGBAHalf, 0, 0, 0);
    EXPECT_EQ(h, ColorRGBAf(0.5f, 2.0f, -1.0f, 1.0f));
    const ColorRGBAf f = GetImagePixel<ColorRGBAf>(floatBytes.data(), 1, 1, kTexFormatRGBAFloat, 0, 0, 0);
    EXPECT_EQ(f, ColorRGBAf(0.25f, 1.5f, 0.0f, 0.75f));
}

// The source bytes are all zero, so white can only be the fallback value. Several of these formats
// are valid for an image in memory, yet reading single pixels from them is refused.
TEST(GetImagePixel, UnsupportedFormatsLogAndGiveWhite)
{
    uint8_t data[64] = {};
    for (int format : {6, 8, 9, 15, 16, 18, 19, 21, 30, 34, 36, 41, 48, 59})
    {
        LogCapture log;
        EXPECT_EQ(GetImagePixel<ColorRGBA32>(data, 4, 4, PixelFormat(format), 0, 1, 1), RGBA(255, 255, 255, 255)) << format;
        EXPECT_EQ(GetImagePixel<ColorRGBAf>(data, 4, 4, PixelFormat(format), 0, 1, 1), ColorRGBAf(1, 1, 1, 1)) << format;
        // One error from the byte reader and one from the float reader. The capture is created
        // inside the loop so that each format is counted by itself.
        EXPECT_EQ(log.Count(kUnsupportedGetPixelOpFormatMessage, LogType_Error), 2) << format;
    }
}

// One colour exercises the whole conversion: 1.5 clamps to 1, -0.2 clamps to 0, 0.5 rounds up and
// 0.2 is exact. In 8 bits that is 255, 0, 128, 51. In 4 bits it is 15, 0, 8, 3, which format 2
// packs as a, r, g, b = 0x3F08 and format 13 as r, g, b, a = 0xF083. In 5-6-5 it is 31, 0, 16 =
// 0xF810.
TEST(SetImagePixel, StoresEachFormatWithRounding)
{
    const ColorRGBAf color(1.5f, -0.2f, 0.5f, 0.2f);
    const struct
    {
        int format;
        std::vector<uint8_t> bytes;
    } cases[] = {{1, {51}},         {3, {255, 0, 128}}, {4, {255, 0, 128, 51}}, {5, {51, 255, 0, 128}},
                 {2, {0x08, 0x3F}}, {13, {0x83, 0xF0}}, {7, {0x10, 0xF8}}};
    for (const auto& c : cases)
    {
        Image image(2, 2, PixelFormat(c.format));
        // No expected byte in the table equals 0xAA, so a pixel that was never written can't pass.
        std::memset(image.GetImageData(), 0xAA, 2 * 2 * GetBytesFromTextureFormat(PixelFormat(c.format)));
        SetImagePixel(image, -1, 2, kTexWrapRepeat, color); // wraps to (1, 0)
        // Pixel (1, 0) starts one pixel size into the buffer.
        const uint8_t* p = image.GetImageData() + GetBytesFromTextureFormat(PixelFormat(c.format));
        EXPECT_EQ(std::vector<uint8_t>(p, p + c.bytes.size()), c.bytes) << c.format;
    }
    // Half formats store without clamping, so 3.0 survives. This layout has only red and green,
    // and the two 9.0 values are dropped. 0.5 and 3.0 are exact in a half, which allows the
    // equality checks.
    Image halves(1, 1, kTexFormatRGHalf);
    SetImagePixel(halves, 0, 0, 0, ColorRGBAf(0.5f, 3.0f, 9.0f, 9.0f));
    uint16_t h[2];
    std::memcpy(h, halves.GetImageData(), 4);
    EXPECT_EQ(HalfToFloat(h[0]), 0.5f);
    EXPECT_EQ(HalfToFloat(h[1]), 3.0f);

    // A refused write must log once and leave the pixel as it was. Format 14 is in this list
    // although the read test above accepts it: reading and writing support different sets of
    // formats.
    for (int format : {8, 14, 6})
    {
        LogCapture log;
        Image image(1, 1, PixelFormat(format));
        std::memset(image.GetImageData(), 0x11, GetBytesFromTextureFormat(PixelFormat(format)));
        SetImagePixel(image, 0, 0, 0, color);
        EXPECT_EQ(image.GetImageData()[0], 0x11) << format;
        EXPECT_EQ(log.Count(kUnsupportedSetPixelOpFormatMessage, LogType_Error), 1) << format;
    }
}

// Covers argument checks, with their exact messages, and then a block read from a 4 x 3 RGB24
// image whose bytes count up from 0.
TEST(GetImagePixelBlock, ChecksInOrderAndReadsRows)
{
    uint8_t data[4 * 3 * 3];
    for (int i = 0; i < 36; ++i)
        data[i] = static_cast<uint8_t>(i);
    ColorRGBA32 colors[4];
    // The message carries the numbers of the check that failed, which shows the order of the
    // checks. With x = -1 and width 9 both limits are broken, and the upper one is reported: -1 +
    // 9 = 8 > 4. Only when the right edge fits, as with width 2, is -1 < 0 reported.
    const struct
    {
        int x, y, w, h;
        const char* message;
    } failures[] = {{0, 0, 0, 1, "Width and height must be positive"},
                    {-1, 0, 2, 1, "Texture rectangle is out of bounds (-1 < 0)"},
                    {-1, 0, 9, 1, "Texture rectangle is out of bounds (-1 + 9 > 4)"},
                    {0, 2, 1, 2, "Texture rectangle is out of bounds (2 + 2 > 3)"},
                    {3, -2, 2, 1, "Texture rectangle is out of bounds (-2 + 1 > 3)"}};
    for (const auto& c : failures)
    {
        LogCapture log;
        EXPECT_FALSE(GetImagePixelBlock<ColorRGBA32>(data, 4, 3, kTexFormatRGB24, c.x, c.y, c.w, c.h, colors));
        // ASSERT rather than EXPECT, because the next line indexes the first error.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Errors()[0], c.message);
    }
    // The block starts at byte (1 * 4 + 2) * 3 = 18. The output is packed to the block's width, so
    // colors[2] is already the next image row, at byte (2 * 4 + 2) * 3 = 30.
    ASSERT_TRUE(GetImagePixelBlock<ColorRGBA32>(data, 4, 3, kTexFormatRGB24, 2, 1, 2, 2, colors));
    EXPECT_EQ(colors[0], RGBA(18, 19, 20, 255));
    EXPECT_EQ(colors[1], RGBA(21, 22, 23, 255));
    EXPECT_EQ(colors[2], RGBA(30, 31, 32, 255));
    LogCapture log;
    // Here the rectangles are valid and only the formats are refused, with one message per call.
    EXPECT_FALSE(GetImagePixelBlock<ColorRGBA32>(data, 2, 2, kTexFormatARGB4444, 0, 0, 1, 1, colors));
    EXPECT_FALSE(GetImagePixelBlock<ColorRGBA32>(data, 4, 4, kTexFormatETC1_RGB, 0, 0, 1, 1, colors));
    EXPECT_EQ(log.Count(kUnsupportedGetPixelOpFormatMessage), 2);
}

// A write has to pass every check before it touches the image, and the image must be unchanged
// after each refusal.
TEST(SetImagePixelBlock, ChecksInOrderAndWrites)
{
    uint8_t data[4 * 4 * 4] = {};
    const ColorRGBAf colors[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1), ColorRGBAf(1, 1, 1, 0)};
    // Rows that break several rules show which is checked first. Format 10 comes with zero sizes
    // and a zero count, yet the format is what gets reported. The rows for 14 and 2 have valid
    // arguments, so they show that the format is refused but not at which point. Three colours for
    // a 2 x 2 block are one too few, and x = 3 with width 2 ends at 5 > 4.
    const struct
    {
        int format, x, y, w, h, count;
        const char* message;
    } failures[] = {
        {10, 0, 0, 0, 0, 0, kUnsupportedSetPixelOpFormatMessage},       {4, 0, 0, 0, 1, 4, "Width and height must be positive"},
        {4, 0, 0, 2, 2, 3, "Array size must be at least width*height"}, {4, 3, 0, 2, 2, 4, "Texture rectangle is out of bounds"},
        {14, 0, 0, 2, 2, 4, kUnsupportedSetPixelOpFormatMessage},       {2, 0, 0, 2, 2, 4, kUnsupportedSetPixelOpFormatMessage}};
    for (const auto& c : failures)
    {
        LogCapture log;
        EXPECT_FALSE(SetImagePixelBlock(data, 4, 4, PixelFormat(c.format), c.x, c.y, c.w, c.h, c.count, colors)) << c.message;
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Errors()[0], c.message);
    }
    uint8_t zero[64] = {};
    // None of the refused calls may have written part of its block.
    EXPECT_EQ(std::memcmp(data, zero, 64), 0);
    // Colours are consumed row by row: colors[0] and colors[1] go to (1, 2) and (2, 2), colors[2]
    // and colors[3] to (1, 3) and (2, 3). The checks below address bytes as (y * 4 + x) * 4 +
    // channel.
    EXPECT_TRUE(SetImagePixelBlock(data, 4, 4, kTexFormatRGBA32, 1, 2, 2, 2, 4, colors));
    EXPECT_EQ(data[(2 * 4 + 1) * 4 + 0], 255);
    EXPECT_EQ(data[(2 * 4 + 2) * 4 + 1], 255);
    EXPECT_EQ(data[(3 * 4 + 1) * 4 + 2], 255);
    EXPECT_EQ(data[(3 * 4 + 2) * 4 + 3], 0);
}

// With v = 0 the sample lies exactly on row 0, so the last two cases blend along x only. Repeat
// gives (100 + 0) / 2 = 50, while clamp blends column 1 with itself and stays at 100.
TEST(GetImagePixelBilinear, BlendsTheFourCornersWithWrapping)
{
    const uint8_t data[4] = {0, 100, 200, 40}; // 2 x 2 alpha
    // Pixel (x, y) sits at u = x / width: u = 0.25 is halfway between columns 0 and 1.
    const ColorRGBAf centre = GetImagePixelBilinear(data, 2, 2, kTexFormatAlpha8, kTexWrapClamp, 0.25f, 0.25f);
    EXPECT_NEAR(centre.a, (0 + 100 + 200 + 40) / 4.0f / 255.0f, 1e-6f);
    // u = 0.75 is x = 1.5: the right column and, repeated, the left one.
    const ColorRGBAf wrapped = GetImagePixelBilinear(data, 2, 2, kTexFormatAlpha8, kTexWrapRepeat, 0.75f, 0.0f);
    EXPECT_NEAR(wrapped.a, 50.0f / 255.0f, 1e-6f);
    const ColorRGBAf clamped = GetImagePixelBilinear(data, 2, 2, kTexFormatAlpha8, kTexWrapClamp, 0.75f, 0.0f);
    EXPECT_NEAR(clamped.a, 100.0f / 255.0f, 1e-6f);
    LogCapture log;
    EXPECT_EQ(GetImagePixelBilinear(data, 2, 2, kTexFormatPVRTC4_RGB, 0, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1));
    // A blend uses four pixels, but an unsupported format must be reported once per call, not once
    // per corner.
    EXPECT_EQ(log.Count(kUnsupportedGetPixelOpFormatMessage), 1);
}

// Uses a full decode of the image as the reference for single, block and bilinear reads. The
// source colours can't serve as reference, because DXT stores its colour endpoints in 5-6-5 bits
// and may change them.
TEST(CompressedPixelReads, DecodeOnlyTheCoveringBlocks)
{
    // A 12 x 8 DXT5 image whose every block is one flat colour naming the block.
    const int w = 12, h = 8;
    std::vector<uint8_t> rgba(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &rgba[(y * w + x) * 4];
            // Red and alpha identify the block column (0, 40, 80 and 255, 195, 135) and green the
            // block row (0, 100), so a read from the wrong block gives a visibly different colour.
            p[0] = static_cast<uint8_t>(40 * (x / 4));
            p[1] = static_cast<uint8_t>(100 * (y / 4));
            p[2] = 8;
            p[3] = static_cast<uint8_t>(255 - 60 * (x / 4));
        }
    std::vector<uint8_t> blocks(CalculateImageSize(w, h, kTexFormatDXT5));
    FastCompressImage(w, h, rgba.data(), blocks.data(), true, false);
    std::vector<ColorRGBA32> decoded(w * h);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatDXT5, w, h, blocks.data(), w, h, decoded.data()));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(GetImagePixel<ColorRGBA32>(blocks.data(), w, h, kTexFormatDXT5, 0, x, y), decoded[y * w + x]) << x << "," << y;
    // Repeat has to wrap in pixels of the whole image: (-1, -1) becomes (11, 7), which lies in the
    // last block.
    EXPECT_EQ(GetImagePixel<ColorRGBA32>(blocks.data(), w, h, kTexFormatDXT5, kTexWrapRepeat, -1, -1), decoded[7 * w + 11]);
    ColorRGBA32 block[6 * 3];
    // Columns 3 to 8 and rows 2 to 4 touch all three block columns and both block rows, starting
    // and ending inside blocks. This covers stitching partly used blocks into one packed output.
    ASSERT_TRUE(GetImagePixelBlock<ColorRGBA32>(blocks.data(), w, h, kTexFormatDXT5, 3, 2, 6, 3, block));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(block[j * 6 + i], decoded[(2 + j) * w + 3 + i]) << i << "," << j;
    ColorRGBAf corners[4];
    // The 2 x 2 pixels around (3.5, 3.5) come from four different blocks. Sampling there weights
    // each by 1/4, so the result must match their plain average.
    ASSERT_TRUE(GetImagePixelBlock<ColorRGBAf>(blocks.data(), w, h, kTexFormatDXT5, 3, 3, 2, 2, corners));
    const ColorRGBAf bilinear = GetImagePixelBilinear(blocks.data(), w, h, kTexFormatDXT5, kTexWrapClamp, 3.5f / w, 3.5f / h);
    EXPECT_NEAR(bilinear.r, (corners[0].r + corners[1].r + corners[2].r + corners[3].r) / 4, 1e-5f);
}

// Runs three in-place conversions on the same data. The layout is alpha first, so channel 0 in the
// checks is alpha and 1 to 3 are red, green and blue. The checks are all EXPECT, so a failing one
// still reaches DestroyJobSystem at the end.
TEST(ColorEncodings, SRGBRGBMAndDoubleLDROnFloatImages)
{
    CreateJobSystem(2);
    Image image(3, 2, kTexFormatARGBFloat);
    const float pixels[6][4] = {{0.5f, 0.0f, 0.04f, 0.5f}, {1.0f, 1.0f, 2.0f, 0.2f}, {0.1f, 0.003f, 0.9f, 0.0f},
                                {0.7f, 7.0f, 0.3f, 0.6f},  {0.0f, 0.0f, 0.0f, 0.0f}, {0.2f, 0.5f, 0.25f, 1.0f}};
    std::memcpy(image.GetImageData(), pixels, sizeof(pixels));
    // Reads the image's current bytes on each call, so it follows the conversions. Pixels are
    // numbered across both rows, which relies on rows of 3 x 16 bytes without padding.
    auto at = [&](int pixel, int channel)
    {
        float v;
        std::memcpy(&v, image.GetImageData() + 16 * pixel + 4 * channel, 4);
        return v;
    };
    SRGB_GammaToLinear(image);
    // Alpha is not a colour and stays as it was. Of the colours, 0.04 falls in the linear part of
    // the sRGB curve, 0.5 in its power part, and 2.0, above 1, follows a plain power of 2.2.
    EXPECT_FLOAT_EQ(at(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(at(0, 2), 0.04f / 12.92f);
    EXPECT_NEAR(at(0, 3), std::pow((0.5f + 0.055f) / 1.055f, 2.4f), 1e-6f);
    EXPECT_NEAR(at(1, 2), std::pow(2.0f, 2.2f), 1e-5f);
    SRGB_LinearToGamma(image);
    // The way back is only approximate, hence the wider tolerance.
    EXPECT_NEAR(at(0, 3), 0.5f, 1e-3f);
    EXPECT_NEAR(at(1, 2), 2.0f, 1e-3f);

    // The conversions overwrite their input, so the original pixels are restored before the next
    // one.
    std::memcpy(image.GetImageData(), pixels, sizeof(pixels));
    ConvertImageToRGBM(image);
    // (7, 0.3, 0.6): scaled (1.4, 0.06, 0.12), M = ceil(255 * 1.4) / 255 -> A = 1, R = 1.
    EXPECT_FLOAT_EQ(at(3, 0), 1.0f);
    EXPECT_FLOAT_EQ(at(3, 1), 1.0f);
    // Black: M = ceil(255 * 0.02) / 255 = 6 / 255.
    EXPECT_FLOAT_EQ(at(4, 0), 6.0f / 255.0f);
    EXPECT_FLOAT_EQ(at(4, 1), 0.0f);

    std::memcpy(image.GetImageData(), pixels, sizeof(pixels));
    ConvertImageToDoubleLDR(image);
    // Colours are halved (2.0 to 1.0, 0.25 to 0.125) and alpha becomes 0, whatever it was: this
    // pixel started with alpha 1.
    EXPECT_FLOAT_EQ(at(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(at(1, 2), 1.0f);
    EXPECT_FLOAT_EQ(at(5, 2), 0.125f);
    DestroyJobSystem();
}

// The slice callback receives only the slice array and an index, so its results go through
// globals. The vector must have its full size before the jobs start, because growing it while they
// run would move the elements they write to.
std::vector<ImageSliceJobData> gSlices;
// Slices may run on several threads at once. Each call writes its own element of gSlices, but the
// counter is shared and therefore atomic.
std::atomic<int> gSliceCalls{0};

void RecordSlice(ImageSliceJobData* slices, unsigned index)
{
    gSlices[index] = slices[index];
    ++gSliceCalls;
}

// The slice count is the smaller of the height and 64, and each slice gets height / count rows.
// Slice 0 also takes the rest: 200 rows give 200 / 64 = 3 with 8 left over, so 11 rows and then 63
// times 3.
TEST(ProcessImageWithFunction, CutsAtMost64SlicesTheFirstTakingTheRemainder)
{
    CreateJobSystem(3);
    const struct
    {
        int height, slices, first, others;
    } cases[] = {{130, 64, 4, 2}, {64, 64, 1, 1}, {5, 5, 1, 1}, {200, 64, 11, 3}};
    for (const auto& c : cases)
    {
        Image image(1, c.height, kTexFormatAlpha8);
        // The -1 rows mark slices that never ran, which then fail the range checks.
        gSlices.assign(64, ImageSliceJobData{ImageReference(), -1, -1});
        gSliceCalls = 0;
        ProcessImageWithFunction(image, RecordSlice);
        // Results are read without further waiting, so ProcessImageWithFunction must not return
        // before its slices have finished.
        EXPECT_EQ(gSliceCalls.load(), c.slices) << c.height;
        int next = 0;
        for (int i = 0; i < c.slices; ++i)
        {
            // Each slice must begin where the previous one ended. With the final check on the
            // height, this proves that no row is skipped or handled twice.
            EXPECT_EQ(gSlices[i].startRow, next) << c.height << " slice " << i;
            EXPECT_EQ(gSlices[i].endRow - gSlices[i].startRow, i == 0 ? c.first : c.others) << c.height << " slice " << i;
            next = gSlices[i].endRow;
        }
        EXPECT_EQ(next, c.height);
    }
    DestroyJobSystem();
}

// Works on single colours and raw bytes, without the job system. The encoder replaces the incoming
// alpha with the multiplier, which has a floor of 6 / 255 even for black.
TEST(RGBM, EncodeDecodeAndDecodeValues)
{
    const ColorRGBAf black = EncodeRGBM(ColorRGBAf(0, 0, 0, 1), 5);
    EXPECT_EQ(black, ColorRGBAf(0, 0, 0, 6.0f / 255.0f));
    const ColorRGBAf red = EncodeRGBM(ColorRGBAf(10, 0, 0, 1), 5);
    // Unlike the image conversion above, the multiplier isn't limited to 1 here: 10 / 5 = 2.
    EXPECT_FLOAT_EQ(red.a, 2.0f);
    EXPECT_FLOAT_EQ(red.r, 1.0f);
    EXPECT_EQ(DecodeRGBM(ColorRGBA32(255, 0, 0, 255), 5), ColorRGBAf(5, 0, 0, 1));

    // Bytes (r, g, b, a) = (200, 100, 0, 51): c x 51 x 5 / 510 = c / 2.
    uint8_t rgba[8] = {200, 100, 0, 51, 255, 255, 255, 255};
    DecodeRGBM(2, 1, rgba, 8, GetPixelLayout32(kTexFormatRGBA32), 5);
    // The second pixel overflows, 255 x 255 x 5 / 510 = 637, and must saturate at 255 instead of
    // wrapping. Alpha has served as multiplier and is set to opaque.
    const uint8_t expected[8] = {100, 50, 0, 255, 255, 255, 255, 255};
    EXPECT_EQ(std::memcmp(rgba, expected, 8), 0);
    // The same decode with alpha in byte 0: red 200 in byte 1 becomes 100. The multiplier has to
    // be read before 255 replaces it.
    uint8_t argb[4] = {51, 200, 100, 0};
    DecodeRGBM(1, 1, argb, 4, GetPixelLayout32(kTexFormatARGB32), 5);
    EXPECT_EQ(argb[0], 255);
    EXPECT_EQ(argb[1], 100);

    // Usage 0 passes the intensity through in space 0, and usages 1 and 7 double it (0.7 to 1.4,
    // 2.0 to 4.0). Usages 3, 4 and 9 ignore the intensity of 0.3 and return fixed values.
    const struct
    {
        int usage, space;
        float intensity;
        Vector4f expected;
    } cases[] = {{2, 0, 1.0f, Vector4f(5, 1, 0, 0)},        {0, 0, 0.7f, Vector4f(0.7f, 0.01f, 0, 0)},
                 {1, 1, 0.7f, Vector4f(1.4f, 0.01f, 0, 0)}, {7, 0, 2.0f, Vector4f(4.0f, 0.01f, 0, 0)},
                 {4, 1, 0.3f, Vector4f(2, 0.01f, -1, 0)},   {3, 1, 0.3f, Vector4f(1, 0.01f, 0, 0)},
                 {9, 0, 0.3f, Vector4f(1, 0.01f, 0, 0)},    {5, 1, 1.0f, Vector4f(std::pow(5.0f, 2.2f), 2.2f, 0, 0)}};
    for (const auto& c : cases)
    {
        const Vector4f v = GetTextureDecodeValues(c.usage, c.space, c.intensity);
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.usage;
        EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.usage;
        EXPECT_FLOAT_EQ(v.z, c.expected.z) << c.usage;
        EXPECT_FLOAT_EQ(v.w, c.expected.w) << c.usage;
    }
    // In space 1, usage 0 converts the intensity from gamma to linear: ((0.5 + 0.055) / 1.055)^2.4
    // = 0.2140.
    EXPECT_NEAR(GetTextureDecodeValues(0, 1, 0.5f).x, 0.2140f, 1e-4f);
}

// The Image objects hold their own copy of the bytes, so results are read through GetImageData.
// The swizzles and alpha helpers further down work directly on the arrays.
TEST(AlphaAndSwizzles, EditPixelsInPlace)
{
    uint8_t rgba[8] = {200, 100, 50, 128, 10, 20, 30, 255};
    Image image(2, 1, 8, kTexFormatRGBA32, rgba);
    Premultiply(image);
    // 200 x 128 / 255 = 100.4 gives 100. The second pixel has alpha 255 and must come out
    // unchanged.
    const uint8_t premultiplied[8] = {100, 50, 25, 128, 10, 20, 30, 255};
    EXPECT_EQ(std::memcmp(image.GetImageData(), premultiplied, 8), 0);
    uint8_t argbBytes[4] = {51, 255, 100, 0};
    Image argb(1, 1, 4, kTexFormatARGB32, argbBytes);
    Premultiply(argb);
    EXPECT_EQ(argb.GetImageData()[1], 51);
    EXPECT_EQ(argb.GetImageData()[2], 20);
    {
        LogCapture log;
        Image other(1, 1, kTexFormatRGB24);
        Premultiply(other);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"Unsupported"});
    }

    uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SetAlphaChannel(2, 1, pixels, 8, GetPixelLayout32(kTexFormatARGB32), 0x77);
    EXPECT_EQ(pixels[0], 0x77);
    EXPECT_EQ(pixels[4], 0x77);
    EXPECT_EQ(pixels[1], 2);
    // The same bytes are now treated as RGBA, so byte 4 is the second pixel's red. A different
    // value there shows that each pixel copies its own red into its alpha, and not the other way
    // round.
    pixels[4] = 5;
    SetAlphaToRedChannel(2, 1, pixels, 8, GetPixelLayout32(kTexFormatRGBA32));
    EXPECT_EQ(pixels[3], 0x77);
    EXPECT_EQ(pixels[7], 5);
    EXPECT_EQ(pixels[5], 6);

    // The ends 0 and 255 map to themselves and alpha is left alone. 64 is the first byte value
    // above 0.25.
    uint8_t xenon[4] = {0, 64, 255, 9};
    XenonToNormalSRGBTexture(1, 1, xenon, 4, GetPixelLayout32(kTexFormatRGBA32));
    EXPECT_EQ(xenon[0], 0);
    // 64 / 255 = 0.251 -> (0.251 - 0.25) * 0.5 + 0.0625 -> to gamma x 255, truncated.
    const float linear = (64 / 255.0f - 0.25f) * 0.5f + 0.0625f;
    EXPECT_EQ(xenon[1], static_cast<int>((1.055f * std::pow(linear, 0.41666f) - 0.055f) * 255.0f));
    EXPECT_EQ(xenon[2], 255);
    EXPECT_EQ(xenon[3], 9);

    // The three swizzles run on the same array, each starting from the previous result. The first
    // reverses the four bytes, the other two both swap bytes 0 and 2, so the last one undoes the
    // second.
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SwizzleARGB32ToBGRA32(bytes, 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
    SwizzleRGBA32ToBGRA32(bytes, 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{2, 3, 4, 1}));
    SwizzleBGRAToRGBA32(bytes, 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
    // Seven bytes are two whole pixels and one spare byte, which must stay untouched.
    uint8_t rgb[7] = {1, 2, 3, 4, 5, 6, 7};
    SwizzleRGB24ToBGR24(rgb, 7);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 7), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 7}));
    float floats[4] = {1, 2, 3, 4};
    // The size is given in bytes, not in floats. Alpha moves from the end to the front.
    SwizzleRGBAToARGBFloat(floats, sizeof(floats));
    EXPECT_EQ(std::vector<float>(floats, floats + 4), (std::vector<float>{4, 1, 2, 3}));
}
} // namespace
