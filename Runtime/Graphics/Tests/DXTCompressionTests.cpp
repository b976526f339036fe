// Run-time DXT compression against the raw stb_dxt block compressor, block
// for block, with the edge blocks filled as the compressor promises.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Graphics/Image/DXTCompression.h"
#include "Runtime/Graphics/Image/Image.h"

#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
#undef STB_DXT_IMPLEMENTATION
#undef STB_DXT_STATIC

namespace
{
// A smooth picture with noise: both flat and busy blocks.
std::vector<uint8_t> TestPicture(int width, int height, unsigned seed)
{
    // The generator starts from the given seed and std::mt19937 yields the same sequence
    // everywhere, so a picture can be made again from its size and seed. Flat pixels draw no
    // numbers, so changing which blocks are flat also changes the noise in the blocks after them.
    std::mt19937 random(seed);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // The test uses block coordinates, so a whole 4x4 block is flat or busy: pixel (5, 9)
            // lies in block (1, 2), the sum is 3, and the block gets one colour.
            const bool flat = (x / 4 + y / 4) % 3 == 0;
            p[0] = static_cast<uint8_t>(flat ? 90 : x * 7 + random() % 16);
            p[1] = static_cast<uint8_t>(flat ? 200 : y * 5 + random() % 32);
            p[2] = static_cast<uint8_t>(flat ? 30 : (x * y) % 256);
            p[3] = static_cast<uint8_t>(flat ? 255 : random());
        }
    return pixels;
}

// Which copied column (or row) stands at position i when n were copied.
int RepeatColumn(int i, int n)
{
    return n == 1 ? 0 : n == 2 ? i % 2 : n == 3 ? (i == 3 ? 1 : i) : i;
}

// Rows differ from columns when three were copied: the fourth row repeats row 0, while the fourth
// column repeats column 1. The two functions therefore can't be merged.
int RepeatRow(int i, int n)
{
    return n == 1 ? 0 : n == 2 ? i % 2 : n == 3 ? (i == 3 ? 0 : i) : i;
}

// Blocks are written left to right, starting with the row of blocks at the beginning of the pixel
// memory, 8 bytes each for DXT1 and 16 for DXT5.
std::vector<uint8_t> ReferenceCompress(const std::vector<uint8_t>& pixels, int width, int height, bool dxt5)
{
    std::vector<uint8_t> out;
    for (int by = 0; by < (height + 3) / 4; ++by)
        for (int bx = 0; bx < (width + 3) / 4; ++bx)
        {
            // A block at the edge may hold fewer than four columns or rows. For width 6 the second
            // block has min(4, 6 - 4) = 2 columns, so its positions read columns 4, 5, 4, 5.
            const int columns = std::min(4, width - 4 * bx), rows = std::min(4, height - 4 * by);
            uint8_t block[64];
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    const int sx = 4 * bx + RepeatColumn(x, columns), sy = 4 * by + RepeatRow(y, rows);
                    std::memcpy(block + 16 * y + 4 * x, &pixels[(static_cast<size_t>(sy) * width + sx) * 4], 4);
                }
            uint8_t compressed[16];
            stb_compress_dxt_block(compressed, block, dxt5 ? 1 : 0, STB_DXT_NORMAL);
            out.insert(out.end(), compressed, compressed + (dxt5 ? 16 : 8));
        }
    return out;
}

TEST(FastCompressImage, EqualsTheRawBlockCompressorBlockForBlock)
{
    // The sizes reach each case of the repeat functions: 37x23 ends in one column and three rows,
    // 6x5 in two columns and one row, 3x9 in three columns, and 64x64 has whole blocks.
    const struct
    {
        int width, height;
    } sizes[] = {{1, 1}, {6, 5}, {37, 23}, {64, 64}, {3, 9}, {2, 2}};
    for (const auto& size : sizes)
        for (bool dxt5 : {false, true})
        {
            const std::vector<uint8_t> pixels = TestPicture(size.width, size.height, 5);
            const TextureFormat format = dxt5 ? kTexFormatDXT5 : kTexFormatDXT1;
            // Sixteen guard bytes follow the real output, so a write past the end changes a 0xCD.
            std::vector<uint8_t> ours(CalculateImageSize(size.width, size.height, format) + 16, 0xCD);
            FastCompressImage(size.width, size.height, pixels.data(), ours.data(), dxt5, false);
            const std::vector<uint8_t> reference = ReferenceCompress(pixels, size.width, size.height, dxt5);
            ASSERT_EQ(reference.size(), ours.size() - 16);
            EXPECT_TRUE(std::equal(reference.begin(), reference.end(), ours.begin()))
                << size.width << "x" << size.height << (dxt5 ? " DXT5" : " DXT1");
            for (size_t i = reference.size(); i < ours.size(); ++i)
                ASSERT_EQ(ours[i], 0xCD) << "written past the output";
            // The installed stb_dxt has no dither mode any more: the same blocks.
            std::vector<uint8_t> dithered(ours.size(), 0xCD);
            FastCompressImage(size.width, size.height, pixels.data(), dithered.data(), dxt5, true);
            EXPECT_EQ(dithered, ours);
        }
}

TEST(FastCompressImage, OnePixelFillsTheWholeBlock)
{
    const uint8_t pixel[4] = {10, 200, 60, 128};
    uint8_t ours[16], reference[16];
    FastCompressImage(1, 1, pixel, ours, true, false);
    uint8_t block[64];
    for (int i = 0; i < 16; ++i)
        std::memcpy(block + 4 * i, pixel, 4);
    stb_compress_dxt_block(reference, block, 1, STB_DXT_NORMAL);
    EXPECT_EQ(std::memcmp(ours, reference, 16), 0);
    // One colour: every pixel on one index, 2 (or 3 when the endpoints were swapped).
    const uint32_t indices = ours[12] | ours[13] << 8 | ours[14] << 16 | static_cast<uint32_t>(ours[15]) << 24;
    EXPECT_TRUE(indices == 0xAAAAAAAAu || indices == 0xFFFFFFFFu || indices == 0) << std::hex << indices;
    EXPECT_EQ(ours[0], 128); // alpha0 = largest
    EXPECT_EQ(ours[1], 128); // alpha1 = smallest
}

TEST(FastCompressImage, DXT1IgnoresAlpha)
{
    std::vector<uint8_t> pixels = TestPicture(12, 8, 9);
    std::vector<uint8_t> first(CalculateImageSize(12, 8, kTexFormatDXT1)), second(first.size());
    FastCompressImage(12, 8, pixels.data(), first.data(), false, false);
    // Alpha is every fourth byte, starting at 3. The colours stay as they were, so a difference
    // between the two outputs could come from alpha alone.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = static_cast<uint8_t>(i);
    FastCompressImage(12, 8, pixels.data(), second.data(), false, false);
    EXPECT_EQ(first, second);
}
} // namespace
