// The post-processing of rendered albedo and emission, against an oracle
// written here from the rules: a transparent texel takes the alpha-weighted
// mean of its opaque neighbours inside the image (of its own chart), and a
// halving shifts each 2 x 2 block's channel sum right by 2.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GI/AlbedoRenderer.h"
#include "Runtime/GI/Enlighten/GIDataFormats.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Testing/LogCapture.h"

namespace
{
typedef std::vector<ColorRGBA32> Pixels;

// Each channel is cut down to a byte, so a value above 255 would wrap modulo 256 instead of
// clamping; 256 would become 0.
ColorRGBA32 C(int r, int g, int b, int a)
{
    return ColorRGBA32(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a));
}

// Alpha and colour both count, so two fully transparent texels with different colours are
// different here. The tests that look for leftover colour under zero alpha depend on that.
bool Same(const ColorRGBA32& a, const ColorRGBA32& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// One pass of the rule over every in-bounds neighbour, visited row by row.
Pixels OracleDilate(const Pixels& source, Pixels destination, int width, int height, const std::vector<int32_t>* chart)
{
    // The destination arrives by value, and a transparent texel with no counted neighbour keeps
    // what the caller put there.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int index = y * width + x;
            // Opaque means alpha other than 0, so even alpha 1 is copied unchanged and counts as a
            // neighbour.
            if (source[index].a != 0)
            {
                destination[index] = source[index];
                continue;
            }
            // These sums are floats and the results are truncated and compared exactly, so another
            // visiting order or formula could move a channel by one.
            float sumA = 0, sumR = 0, sumG = 0, sumB = 0, n = 0;
            // The loop includes the texel itself (dx = dy = 0). It has alpha 0 at this point, so
            // the alpha test below drops it.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const int other = ny * width + nx;
                    if (chart != nullptr && (*chart)[other] != (*chart)[index])
                        continue;
                    // Neighbours are read from the source, never from the destination, so a texel
                    // filled in this pass cannot spread further until the next one.
                    const ColorRGBA32& c = source[other];
                    if (c.a == 0)
                        continue;
                    const float a = c.a / 255.0f;
                    sumA += a;
                    sumR += c.r / 255.0f * a;
                    sumG += c.g / 255.0f * a;
                    sumB += c.b / 255.0f * a;
                    n += 1;
                }
            // n counts whole neighbours, so this means at least one, and sumA is then at least 1 /
            // 255 and fit to divide by. With red 100 at alpha 255 and red 200 at alpha 51, sumA is
            // 1.2 and red becomes 140 / 1.2 = 116.67, cut to 116. Alpha is the plain mean over n,
            // not over all eight places.
            if (n > 0.5f)
                destination[index] = C(static_cast<int>(sumR / sumA * 255.0f), static_cast<int>(sumG / sumA * 255.0f),
                                       static_cast<int>(sumB / sumA * 255.0f), static_cast<int>(sumA / n * 255.0f));
        }
    return destination;
}

Pixels OracleHalve(const Pixels& source, int width, int height)
{
    // Integer division drops the last column or row of an odd size: 9 x 7 gives 4 x 3.
    Pixels out(size_t(width / 2) * size_t(height / 2));
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
        {
            int sum[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k)
            {
                // k / 2 picks the row of the block and k % 2 the column. The index uses the full
                // source width, also when that width is odd.
                const ColorRGBA32& c = source[(2 * y + k / 2) * width + 2 * x + k % 2];
                sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
            }
            // Alpha is averaged like the colours, and the colours are not weighted by it.
            out[y * (width / 2) + x] = C(sum[0] >> 2, sum[1] >> 2, sum[2] >> 2, sum[3] >> 2);
        }
    return out;
}

Pixels RandomSparse(int width, int height, unsigned seed)
{
    Pixels pixels(size_t(width) * size_t(height), C(0, 0, 0, 0));
    for (ColorRGBA32& p : pixels)
    {
        // The unsigned arithmetic wraps by definition, so a seed gives the same image on each run.
        // About one texel in five is filled, with alpha 1 to 255; the others stay zero in colour
        // as well as alpha.
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 5 == 0)
            p = C((seed >> 3) & 255, (seed >> 11) & 255, (seed >> 19) & 255, 1 + ((seed >> 7) % 255));
    }
    return pixels;
}

void ExpectPixels(const Pixels& expected, const ColorRGBA32* actual)
{
    // The expected size sets how many texels are read, so the actual buffer must hold at least
    // that many. A failed ASSERT leaves this helper only, and the calling test goes on.
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_TRUE(Same(expected[i], actual[i]))
            << "texel " << i << ": " << int(actual[i].r) << "," << int(actual[i].g) << "," << int(actual[i].b) << "," << int(actual[i].a);
}

Pixels RunDilate(Pixels source, int width, int height, const int32_t* chart, const ColorRGBA32& fill = C(0, 0, 0, 0))
{
    Pixels destination(source.size(), fill);
    ColorRGBA32* a = source.data();
    ColorRGBA32* b = destination.data();
    // The call may exchange the two pointers, so the result has to be read through a and not
    // through a vector by name.
    Dilate(a, b, width, height, width, chart);
    // The newest result is in the first pointer.
    EXPECT_EQ(destination.data(), a);
    return Pixels(a, a + source.size());
}

TEST(GIAlbedoPostprocess, ATransparentImageStaysTransparent)
{
    const Pixels clear(16, C(0, 0, 0, 0));
    // The filler of 9s proves that the zeros were written by the call. The arguments after the
    // size are the halvings (1) and then the dilations (3).
    Pixels out(4, C(9, 9, 9, 9));
    DilateAndDownsample(clear.data(), 4, 4, 1, 3, out.data(), nullptr);
    ExpectPixels(Pixels(4, C(0, 0, 0, 0)), out.data());
}

TEST(GIAlbedoPostprocess, OneOpaqueTexelSpreadsToItsEightNeighbours)
{
    Pixels image(9, C(0, 0, 0, 0));
    // Index 4 is the centre of the 3 x 3 image, so the other eight texels all touch it.
    image[4] = C(200, 100, 50, 77);
    const Pixels result = RunDilate(image, 3, 3, nullptr);
    ExpectPixels(OracleDilate(image, Pixels(9, C(0, 0, 0, 0)), 3, 3, nullptr), result.data());
    EXPECT_TRUE(Same(image[4], result[4]));
    for (int i = 0; i < 9; ++i)
        if (i != 4)
        {
            // The eight are compared with each other rather than with (200, 100, 50), because the
            // trip through floats may truncate a channel by one.
            EXPECT_TRUE(Same(result[0], result[i])) << i;
            EXPECT_NE(0, result[i].a) << i;
        }
}

TEST(GIAlbedoPostprocess, HalfAlphaRedExtrapolatesUnchanged)
{
    Pixels image(4, C(0, 0, 0, 0));
    // The weight 128 / 255 is in both sumR and sumA and cancels out, so red stays 255 and is not
    // darkened to 128.
    image[0] = C(255, 0, 0, 128);
    const Pixels result = RunDilate(image, 2, 2, nullptr);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(Same(C(255, 0, 0, 128), result[i])) << int(result[i].r) << "," << int(result[i].a);
}

TEST(GIAlbedoPostprocess, ANeighbourOfAnotherChartWritesNothing)
{
    Pixels image(9, C(0, 0, 0, 0));
    image[4] = C(10, 20, 30, 255);
    // Only the right column belongs to another chart.
    const std::vector<int32_t> chart = {1, 1, 2, 1, 1, 2, 1, 1, 2};
    // The fill (1, 2, 3, 0) differs from both the image and zero, so a texel that was not written
    // can be told from one written as transparent.
    const Pixels result = RunDilate(image, 3, 3, chart.data(), C(1, 2, 3, 0));
    for (int i : {2, 5, 8})
        EXPECT_TRUE(Same(C(1, 2, 3, 0), result[i])) << i;
    for (int i : {0, 1, 3, 6, 7})
        EXPECT_TRUE(Same(C(10, 20, 30, 255), result[i])) << i;
    ExpectPixels(OracleDilate(image, Pixels(9, C(1, 2, 3, 0)), 3, 3, &chart), result.data());
}

TEST(GIAlbedoPostprocess, HalvingShiftsTheBlockSum)
{
    Pixels image = {C(0, 0, 0, 0), C(4, 4, 4, 4), C(4, 4, 4, 4), C(5, 5, 5, 5)};
    Downsample(image.data(), 2, 2, 2);
    EXPECT_TRUE(Same(C(3, 3, 3, 3), image[0]));
}

TEST(GIAlbedoPostprocess, EveryNeighbourhoodClassMatchesTheOracle)
{
    // 4 x 3 holds every corner, both edge rows, both edge columns and the interior.
    for (unsigned seed : {1u, 7u, 99u, 1234u})
    {
        const Pixels image = RandomSparse(4, 3, seed);
        std::vector<int32_t> chart(12);
        // As 7 % 3 is 1, the chart cycles with the index. Neighbours in a row (1 apart) or column
        // (4 apart) therefore differ, and of the diagonals only the pair 3 apart, down and to the
        // left, shares a chart.
        for (int i = 0; i < 12; ++i)
            chart[i] = (i * 7 + static_cast<int>(seed)) % 3;
        ExpectPixels(OracleDilate(image, Pixels(12, C(0, 0, 0, 0)), 4, 3, nullptr), RunDilate(image, 4, 3, nullptr).data());
        ExpectPixels(OracleDilate(image, Pixels(12, C(0, 0, 0, 0)), 4, 3, &chart), RunDilate(image, 4, 3, chart.data()).data());
    }
}

TEST(GIAlbedoPostprocess, StackAndTemporaryBuffersAgreeAcrossTheBoundary)
{
    // 496 texels (1984 bytes + 15 of slack) still fit the stack, 498 do not.
    const int sizes[][2] = {{31, 16}, {2, 248}, {2, 249}, {6, 83}, {64, 64}};
    for (const auto& size : sizes)
    {
        const int w = size[0], h = size[1];
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const Pixels image = RandomSparse(w, h, static_cast<unsigned>(w * 31 + h));
        // Zeroed destinations are enough for both passes, since the transparent texels of
        // RandomSparse hold zero anyway.
        Pixels expected = OracleDilate(image, Pixels(image.size(), C(0, 0, 0, 0)), w, h, nullptr);
        expected = OracleDilate(expected, Pixels(image.size(), C(0, 0, 0, 0)), w, h, nullptr);
        // Only sizes even both ways are halved; 31 x 16, 2 x 249 and 6 x 83 are compared at full
        // size.
        const int passes = (w % 2 == 0 && h % 2 == 0) ? 1 : 0;
        if (passes == 1)
            expected = OracleHalve(expected, w, h);
        Pixels out(expected.size());
        DilateAndDownsample(image.data(), w, h, passes, 2, out.data(), nullptr);
        ExpectPixels(expected, out.data());
    }
}

TEST(GIAlbedoPostprocess, PassesTakeTurnsBetweenTheImageAndAZeroedBuffer)
{
    // The passes alternate between a buffer holding the image and a zeroed
    // one, so a texel no opaque neighbour reaches keeps what its buffer held
    // two passes before. The transparent texels here carry colour.
    struct Case
    {
        int width, height, dilations, halvings;
    };
    const Case cases[] = {{8, 6, 1, 0}, {8, 6, 2, 0},   {8, 6, 3, 1},   {64, 64, 4, 2}, {64, 64, 5, 3},
                          {6, 6, 2, 1}, {16, 12, 1, 1}, {16, 12, 1, 2}, {16, 12, 0, 2}, {9, 7, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", " << c.dilations << " dilations, " << c.halvings
                                        << " halvings");
        Pixels image = RandomSparse(c.width, c.height, static_cast<unsigned>(c.width * 3 + c.dilations));
        std::vector<int32_t> chart(image.size());
        for (size_t i = 0; i < image.size(); ++i)
        {
            if (image[i].a == 0)
                image[i] = C(static_cast<int>(i) & 255, 7, 200, 0);
            // Charts are blocks of 3 columns by 5 rows. In the 9 x 7 case texel 49 is at x = 4, y
            // = 5 and gets 4 / 3 + 4 * 1 = 5. Blocks that touch never share a number.
            chart[i] = static_cast<int32_t>((i % size_t(c.width)) / 3 + 4 * (i / size_t(c.width) / 5));
        }
        Pixels older(image.size(), C(0, 0, 0, 0)), newest = image;
        for (int pass = 0; pass < c.dilations; ++pass)
        {
            // The older buffer is the destination. An unreached texel thus reads zero after pass
            // 1, its image colour again after pass 2 and zero after pass 3. The two assignments
            // below must stay in this order, or the older buffer is lost.
            Pixels next = OracleDilate(newest, older, c.width, c.height, &chart);
            older = newest;
            newest = next;
        }
        int w = c.width, h = c.height;
        for (int i = 0; i < c.halvings; ++i, w /= 2, h /= 2)
            newest = OracleHalve(newest, w, h);
        Pixels out(newest.size(), C(1, 1, 1, 1));
        DilateAndDownsample(image.data(), c.width, c.height, c.halvings, c.dilations, out.data(), chart.data());
        ExpectPixels(newest, out.data());
    }
}

TEST(GIAlbedoPostprocess, AnImageOneTexelAcrossIsNotDilated)
{
    const int sizes[][2] = {{1, 5}, {5, 1}};
    for (const auto& size : sizes)
    {
        const int width = size[0], height = size[1];
        Pixels image(5, C(3, 4, 5, 0));
        image[2] = C(90, 80, 70, 255);
        // Here passes is the number of dilations and the literal 1 asks for a halving. The
        // expected output is still the whole image of five texels, so neither step takes effect.
        for (const int passes : {1, 2})
        {
            Pixels out(5, C(1, 1, 1, 1));
            DilateAndDownsample(image.data(), width, height, 1, passes, out.data(), nullptr);
            ExpectPixels(image, out.data());
        }
    }
}

TEST(GIAlbedoPostprocess, AMaskOfAnotherSizeIsNotUsed)
{
    Image image(4, 4, kTexFormatRGBA32);
    Pixels pixels = RandomSparse(4, 4, 5);
    // 64 bytes are 16 texels of 4 bytes.
    std::memcpy(image.GetImageData(), pixels.data(), 64);
    ChartMask* mask = ChartMask::Create(2, 2);
    ASSERT_NE(nullptr, mask);
    std::fill(mask->data, mask->data + 4, 0);
    Pixels out(4);
    LogCapture log;
    DilateAndDownsample(image, 1, 1, out.data(), mask);
    // The text is matched in full, so a reworded message has to be changed here too.
    EXPECT_EQ(1, log.Count("GI: chart mask of 2x2 does not match the rendered image of 4x4; dilating without it."));
    ExpectPixels(OracleHalve(OracleDilate(pixels, Pixels(16, C(0, 0, 0, 0)), 4, 4, nullptr), 4, 4), out.data());
    mask->Release();
}

TEST(GIAlbedoPostprocess, SwizzleAndBoost)
{
    Pixels pixels = {C(1, 2, 3, 4), C(64, 0, 255, 0)};
    // Each channel takes the next one and alpha takes the old red.
    Swizzle(pixels.data(), 2, 1);
    EXPECT_TRUE(Same(C(2, 3, 4, 1), pixels[0]));
    EXPECT_TRUE(Same(C(0, 255, 0, 64), pixels[1]));
    Pixels boosted = {C(64, 255, 0, 10), C(64, 64, 64, 0)};
    // A boost of 2 raises colour to the power 1 / 2. The 127.75 is truncated to 127, and alpha 10
    // is not boosted.
    BoostAlbedo(boosted.data(), 2, 1, 2, 2.0f);
    // sqrt(64 / 255) x 255 = 127.75; a transparent texel is left alone.
    EXPECT_TRUE(Same(C(127, 255, 0, 10), boosted[0]));
    EXPECT_TRUE(Same(C(64, 64, 64, 0), boosted[1]));
}
} // namespace
