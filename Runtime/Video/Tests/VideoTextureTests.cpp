// Video textures over the recording device: buffer and texture sizes with
// and without non-power-of-two support, the edge copy, the YUV conversion,
// image extraction, and sizes that overflow.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
// Puts a recording device in both device slots and produces one registered MovieTexture for each
// test. The texture has no picture buffer of its own choosing here: a test calls InitVideoMemory
// before it touches pixels.
class VideoTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterVideoTestClassesOnce();
        m_Main = GetUncheckedGfxDevice();
        m_Real = GetUncheckedRealGfxDevice();
        // Both slots are switched before the texture is produced, so its whole life is spent on
        // the recording device.
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        m_Texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    }
    void TearDown() override
    {
        // The texture goes while the recording device is still current, so device work done by its
        // destruction does not reach the restored devices.
        DestroySingleObject(m_Texture);
        SetGfxDevice(m_Main);
        SetRealGfxDevice(m_Real);
    }
    // Address of one pixel's bytes, in the order alpha, red, green, blue. Rows step by the
    // buffer's width, which includes a spare column, and row 0 holds the bottom of the picture.
    // Nothing checks the range, so x and y must lie inside the buffer and the buffer must exist.
    uint8_t* Pixel(int x, int y) { return reinterpret_cast<uint8_t*>(m_Texture->GetImageBuffer() + y * m_Texture->GetBufferWidth() + x); }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Main = nullptr;
    GfxDevice* m_Real = nullptr;
    MovieTexture* m_Texture = nullptr;
};

// A picture of one flat colour with its planes. The frame points into the vectors, so it is valid
// only while this object lives and its vectors are not resized.
struct Planes
{
    std::vector<unsigned char> y, u, v;
    YuvFrame frame;
    Planes(int width, int height, unsigned char luma, unsigned char cb, unsigned char cr)
    {
        // Chroma has half the resolution, rounded up so that an odd last column or row still has a
        // sample: 33 x 17 luma needs 17 x 9 chroma. Each plane also gets one row more than the
        // picture uses.
        const int cw = (width + 1) / 2, ch = (height + 1) / 2;
        y.assign(size_t(width) * size_t(height + 1), luma);
        u.assign(size_t(cw) * size_t(ch + 1), cb);
        v.assign(size_t(cw) * size_t(ch + 1), cr);
        frame.y = y.data();
        frame.u = u.data();
        frame.v = v.data();
        frame.width = width;
        frame.height = height;
        frame.y_stride = width;
        frame.uv_stride = cw;
    }
};
} // namespace

TEST_F(VideoTextureTest, WithoutNonPowerOfTwoSupportTheBufferHasASpareRowAndColumn)
{
    // The capability must be set before InitVideoMemory, whose sizes depend on it. The texture
    // grows to the next powers of two, 512 x 256, and the UV scales are the picture's share of it:
    // 320 / 512 = 0.625 and 240 / 256 = 0.9375.
    ScopedNPOTSupport npot(0);
    m_Texture->InitVideoMemory(320, 240);
    EXPECT_EQ(512, m_Texture->GetTextureWidth());
    EXPECT_EQ(256, m_Texture->GetTextureHeight());
    EXPECT_EQ(321, m_Texture->GetBufferWidth());
    EXPECT_EQ(241, m_Texture->GetBufferHeight());
    EXPECT_FLOAT_EQ(0.625f, m_Texture->GetUVScaleX());
    EXPECT_FLOAT_EQ(0.9375f, m_Texture->GetUVScaleY());
    EXPECT_EQ(320, m_Texture->GetDataWidth());
    // A fresh buffer is opaque black.
    for (int y : {0, 120, 240})
        for (int x : {0, 160, 320})
        {
            const uint8_t* p = Pixel(x, y);
            EXPECT_EQ(255, p[0]);
            EXPECT_EQ(0, p[1] | p[2] | p[3]) << x << "," << y;
        }
    // The last picture row carries its x in red and the last column its y in green, so a copied
    // pixel shows where it came from. Values wrap at 256, so x = 256 is stored as 0.
    for (int x = 0; x < 320; ++x)
        Pixel(x, 239)[1] = uint8_t(x);
    for (int y = 0; y < 240; ++y)
        Pixel(319, y)[2] = uint8_t(y);
    m_Device.ClearCalls();
    m_Texture->UploadTextureData();
    EXPECT_EQ(1, m_Device.CountCalls("UploadTextureSubData2D"));
    EXPECT_TRUE(m_Texture->DidUpdateThisFrame());
    for (int x = 0; x < 320; ++x)
        ASSERT_EQ(uint8_t(x), Pixel(x, 240)[1]) << x;
    // The loop runs over 241 rows to include the corner: (320, 240) must match (319, 240), which
    // is itself a copy from the row below it.
    for (int y = 0; y < 241; ++y)
        ASSERT_EQ(0, std::memcmp(Pixel(319, y), Pixel(320, y), 4)) << y;
}

TEST_F(VideoTextureTest, WithNonPowerOfTwoSupportTheBufferIsThePicture)
{
    ScopedNPOTSupport npot(1);
    m_Texture->InitVideoMemory(320, 240);
    EXPECT_EQ(320, m_Texture->GetTextureWidth());
    EXPECT_EQ(240, m_Texture->GetTextureHeight());
    EXPECT_EQ(320, m_Texture->GetBufferWidth());
    EXPECT_EQ(240, m_Texture->GetBufferHeight());
    EXPECT_FLOAT_EQ(1.0f, m_Texture->GetUVScaleX());
    EXPECT_FLOAT_EQ(1.0f, m_Texture->GetUVScaleY());
}

TEST_F(VideoTextureTest, LumaAndChromaConvertThroughTheTables)
{
    ScopedNPOTSupport npot(1);
    m_Texture->InitVideoMemory(4, 4);
    struct Case
    {
        unsigned char y, cb, cr;
        uint8_t r, g, b;
    };
    // With both chroma samples at 128 the chroma terms are 0 and luma alone decides. Luma 235
    // gives (298 * 235 - 4768) / 256 = 254.9, floored to 254; luma 255 gives 278 and luma 0 gives
    // -19, which clamp to 255 and 0.
    const Case cases[] = {
        {16, 128, 128, 0, 0, 0},
        {235, 128, 128, 254, 254, 254},
        {255, 128, 128, 255, 255, 255},
        {0, 128, 128, 0, 0, 0},
        // Pure red and blue of studio-range video.
        {81, 90, 240, 255, 0, 0},
        {41, 240, 110, 0, 0, 255},
    };
    for (const Case& c : cases)
    {
        Planes planes(4, 4, c.y, c.cb, c.cr);
        m_Texture->YuvToRgb(&planes.frame);
        const uint8_t* p = Pixel(1, 2);
        EXPECT_EQ(255, p[0]);
        // The tolerance of 1 covers the flooring of separate terms: for the red case, luma gives
        // 75 and cr gives 179, which makes 254 and not 255.
        EXPECT_NEAR(c.r, p[1], 1) << int(c.y);
        EXPECT_NEAR(c.g, p[2], 1) << int(c.y);
        EXPECT_NEAR(c.b, p[3], 1) << int(c.y);
    }
}

// The conversion of one sample triple as the tables define it, in floating
// point with flooring divisions.
uint8_t ExpectedChannel(double value)
{
    // The clamp has to come before the cast, which would wrap 278 to 22.
    return uint8_t(std::min(255.0, std::max(0.0, value)));
}

void ExpectedRGB(int luma, int cb, int cr, uint8_t (&rgb)[3])
{
    // Each term is floored by itself before the sum, which can differ from flooring the total.
    // Floor matters below zero: luma 0 gives -4768 / 256 = -18.6 and so -19, where integer
    // division would give -18. The chroma offsets are 128 short of scale * 128, which rounds those
    // terms to the nearest integer.
    const auto term = [](int scale, int sample, int offset) { return std::floor(double(scale * sample - offset) / 256.0); };
    const double y = term(298, luma, 4768);
    rgb[0] = ExpectedChannel(y + term(409, cr, 52224));
    rgb[1] = ExpectedChannel(y - term(100, cb, 12672) - term(208, cr, 26496));
    rgb[2] = ExpectedChannel(y + term(516, cb, 65920));
}

TEST_F(VideoTextureTest, EveryPixelOfAVariedPictureConvertsAsTheTablesSay)
{
    struct Case
    {
        int width, height, offsetX, offsetY, npot;
    };
    // Every chroma pair once (512 x 512); odd sizes and offsets inside wider
    // planes, with a spare row and column, for the columns left after whole
    // blocks and the last odd row.
    const Case cases[] = {{512, 512, 0, 0, 1}, {75, 9, 3, 2, 0}, {49, 18, 0, 1, 1}, {16, 3, 2, 0, 0}};
    for (const Case& c : cases)
    {
        ScopedNPOTSupport npot(c.npot);
        m_Texture->InitVideoMemory(c.width, c.height);
        // The stride is 13 samples wider than offset plus width, so code that steps rows by the
        // picture's width reads the wrong samples. For the 75-wide case it is 3 + 75 + 13 = 91,
        // with 46 for chroma.
        const int yStride = c.offsetX + c.width + 13, uvStride = (yStride + 1) / 2;
        const int rows = c.offsetY + c.height + 1;
        std::vector<unsigned char> luma(size_t(yStride) * size_t(rows)), cb(size_t(uvStride) * size_t(rows / 2 + 1)), cr(cb.size());
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < yStride; ++x)
                luma[size_t(y * yStride + x)] = uint8_t(x * 29 + y * 53 + (x >> 3) * (y >> 2));
        for (int y = 0; y <= rows / 2; ++y)
            for (int x = 0; x < uvStride; ++x)
            {
                // In the 512 x 512 case cb is the chroma column, 0 to 255, and cr is the row plus
                // a shift fixed for that column. Down 256 rows each column therefore meets each cr
                // value once, which yields all 65,536 pairs.
                cb[size_t(y * uvStride + x)] = uint8_t(x - c.offsetX / 2);
                cr[size_t(y * uvStride + x)] = uint8_t(y - c.offsetY / 2 + x / 3);
            }
        YuvFrame frame;
        frame.y = luma.data();
        frame.u = cb.data();
        frame.v = cr.data();
        frame.width = c.width;
        frame.height = c.height;
        frame.y_stride = yStride;
        frame.uv_stride = uvStride;
        frame.offset_x = c.offsetX;
        frame.offset_y = c.offsetY;
        // Only colour is written: alpha keeps what it held.
        for (int y = 0; y < m_Texture->GetBufferHeight(); ++y)
            for (int x = 0; x < m_Texture->GetBufferWidth(); ++x)
                Pixel(x, y)[0] = uint8_t(x + y);
        m_Texture->YuvToRgb(&frame);
        int wrong = 0;
        for (int r = 0; r < c.height; ++r)
            for (int x = 0; x < c.width; ++x)
            {
                // The offset and the position are halved separately. With offset 3 and x = 1 the
                // chroma column is 1 + 0 = 1, whereas halving the sum 4 would give 2; the odd
                // offsets in the cases pin this down.
                const int ly = c.offsetY + r, lx = c.offsetX + x, cy = c.offsetY / 2 + r / 2, cx = c.offsetX / 2 + x / 2;
                uint8_t rgb[3];
                ExpectedRGB(luma[size_t(ly * yStride + lx)], cb[size_t(cy * uvStride + cx)], cr[size_t(cy * uvStride + cx)], rgb);
                // The picture's top row is the buffer's last row of picture.
                const uint8_t* p = Pixel(x, c.height - 1 - r);
                // The increment sits behind the mismatch test, so wrong counts each bad pixel
                // while only the first four are printed. Alpha is compared with the x + y written
                // before the conversion, taken at the flipped row.
                if ((p[0] != uint8_t(x + c.height - 1 - r) || p[1] != rgb[0] || p[2] != rgb[1] || p[3] != rgb[2]) && ++wrong <= 4)
                    ADD_FAILURE() << c.width << "x" << c.height << " pixel " << x << "," << r << " is " << int(p[1]) << " " << int(p[2])
                                  << " " << int(p[3]) << " alpha " << int(p[0]);
            }
        EXPECT_EQ(0, wrong) << c.width << "x" << c.height;
        // The spare row, when there is one, is the picture's top row after
        // the upload's edge copy.
        if (m_Texture->GetBufferHeight() > c.height)
        {
            m_Texture->UploadTextureData();
            EXPECT_EQ(0, std::memcmp(Pixel(0, c.height - 1), Pixel(0, c.height), size_t(c.width) * 4u)) << c.width << "x" << c.height;
        }
    }
}

TEST_F(VideoTextureTest, PackedPicturesFlipWithinTheirRowsAndConvertAsTheTablesSay)
{
    ScopedNPOTSupport npot(0);
    // A 5 x 4 buffer with a spare row and column; the odd fifth pixel of
    // each row is not converted.
    m_Texture->InitVideoMemory(5, 3);
    ASSERT_EQ(6, m_Texture->GetBufferWidth());
    ASSERT_EQ(4, m_Texture->GetBufferHeight());
    // The stride counts 16-bit pixels, not bytes: a row is 6 pixels or 12 bytes, one pixel more
    // than the picture is wide.
    const int stride = 6;
    std::vector<uint16_t> packed(size_t(stride) * 3);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(packed.data());
    for (size_t i = 0; i < packed.size() * 2; ++i)
        bytes[i] = uint8_t(i * 37 + 11);
    m_Texture->YUYVToRGBA(packed.data(), stride);
    for (int r = 0; r < 3; ++r)
    {
        for (int x = 0; x < 4; ++x)
        {
            // Two pixels share four bytes: luma, cb, luma, cr. The mask finds the even pixel of
            // the pair. For x = 3 in row 1 the quad starts at byte (6 + 2) * 2 = 16, and the
            // pixel's own luma is at quad[2], byte 18.
            const uint8_t* quad = bytes + size_t(r * stride + (x & ~1)) * 2;
            uint8_t rgb[3];
            ExpectedRGB(quad[(x & 1) * 2], quad[1], quad[3], rgb);
            const uint8_t* p = Pixel(x, 2 - r);
            EXPECT_EQ(255, p[0]);
            EXPECT_EQ(rgb[0], p[1]) << x << "," << r;
            EXPECT_EQ(rgb[1], p[2]) << x << "," << r;
            EXPECT_EQ(rgb[2], p[3]) << x << "," << r;
        }
        EXPECT_EQ(0, Pixel(4, 2 - r)[1] | Pixel(4, 2 - r)[2] | Pixel(4, 2 - r)[3]) << r;
    }
    // The spare row is untouched until the upload's edge copy.
    EXPECT_EQ(0, Pixel(0, 3)[1] | Pixel(0, 3)[2] | Pixel(0, 3)[3]);
}

TEST_F(VideoTextureTest, ThePictureIsFlippedIntoTheBuffer)
{
    ScopedNPOTSupport npot(1);
    m_Texture->InitVideoMemory(4, 4);
    // Luma 16 with neutral chroma converts to 0, so the rows left as they are come out black
    // against the white one.
    Planes planes(4, 4, 16, 128, 128);
    // The picture's top row is white.
    std::memset(planes.y.data(), 255, 4);
    m_Texture->YuvToRgb(&planes.frame);
    EXPECT_EQ(255, Pixel(0, 3)[1]);
    EXPECT_EQ(0, Pixel(0, 0)[1]);
}

TEST_F(VideoTextureTest, ExtractImageCopiesThePictureWithoutTheSpareRowAndColumn)
{
    ScopedNPOTSupport npot(0);
    m_Texture->InitVideoMemory(6, 5);
    ASSERT_EQ(7, m_Texture->GetBufferWidth());
    // The tag y * 10 + x is unique because x stays below 10. Reading rows with the picture's width
    // of 6 would be noticed: target pixel (0, 1) would get 6, the tag of the spare column in row
    // 0, and not 10.
    for (int y = 0; y < m_Texture->GetBufferHeight(); ++y)
        for (int x = 0; x < 7; ++x)
            Pixel(x, y)[1] = uint8_t(y * 10 + x);
    ImageReference image(6, 5, kTexFormatARGB32);
    std::vector<uint8_t> pixels(6 * 5 * 4, 0);
    // The target's rows are 24 bytes, 6 pixels of 4, with no padding, which is why the check below
    // indexes by y * 6 + x. Rows keep the buffer's order, without a second flip.
    ImageReference target(6, 5, 24, kTexFormatARGB32, pixels.data());
    ASSERT_TRUE(m_Texture->ExtractImage(&target));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(uint8_t(y * 10 + x), pixels[size_t((y * 6 + x) * 4 + 1)]) << x << "," << y;
    // Once the buffer is released there is no picture to copy, and the extraction must report
    // failure.
    m_Texture->ReleaseVideoMemory();
    EXPECT_FALSE(m_Texture->ExtractImage(&target));
}

TEST_F(VideoTextureTest, SizesThatOverflowAllocateNothing)
{
    ScopedNPOTSupport npot(1);
    {
        LogCapture log;
        // 70000 * 70000 is 4,900,000,000, more than 32 bits can hold. One message is expected and
        // no buffer is left behind.
        m_Texture->InitVideoMemory(70000, 70000);
        EXPECT_EQ(1, log.Count("integer overflow in multiplication"));
        EXPECT_EQ(nullptr, m_Texture->GetImageBuffer());
    }
    {
        LogCapture log;
        // 2 * 2,147,483,647 is 4,294,967,294, which still fits in 32 unsigned bits, so here the
        // overflow is reported by an addition. The new capture keeps this count apart from the
        // previous one.
        m_Texture->InitVideoMemory(2, INT_MAX);
        EXPECT_EQ(1, log.Count("integer overflow in addition"));
        EXPECT_EQ(nullptr, m_Texture->GetImageBuffer());
    }
}

TEST_F(VideoTextureTest, PicturesThatDoNotFitTheBufferAreConvertedOnlyWithinIt)
{
    ScopedNPOTSupport npot(1);
    // An odd width without a spare column: the last column alone.
    m_Texture->InitVideoMemory(33, 17);
    ASSERT_EQ(33, m_Texture->GetBufferWidth());
    Planes odd(33, 17, 235, 128, 128);
    m_Texture->YuvToRgb(&odd.frame);
    // Column 32 has no partner to form a pair with. A fresh buffer is black, so 254, the value of
    // luma 235, proves that the column was converted in both the first and the last row.
    EXPECT_EQ(254, Pixel(32, 0)[1]);
    EXPECT_EQ(254, Pixel(32, 16)[1]);
    // A picture larger than the buffer.
    m_Texture->InitVideoMemory(32, 32);
    // The picture is twice the buffer's size each way, so the conversion has to be bounded by the
    // buffer's 32 x 32 and still reach its last corner.
    Planes large(64, 64, 235, 128, 128);
    m_Texture->YuvToRgb(&large.frame);
    EXPECT_EQ(254, Pixel(31, 31)[3]);
}

TEST_F(VideoTextureTest, TheListUpdatesOnlyPlayingTexturesAndStopsEveryOne)
{
    ScopedNPOTSupport npot(0);
    const std::vector<BaseVideoTexture*>::size_type before = BaseVideoTexture::GetVideoList().size();
    // The texture made in SetUp is already on the list, without having been played or given a
    // buffer.
    ASSERT_GE(before, 1u);
    bool listed = false;
    for (BaseVideoTexture* texture : BaseVideoTexture::GetVideoList())
        listed = listed || texture == m_Texture;
    EXPECT_TRUE(listed);
    m_Texture->InitVideoMemory(8, 8);
    // The texture now has a buffer but was never started, so the update passes over it and it
    // reports no new picture.
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(m_Texture->DidUpdateThisFrame());
    m_Device.ClearCalls();
    BaseVideoTexture::StopVideoTextures();
    EXPECT_FALSE(m_Texture->IsPlaying());
}
