// Pixel access of 2D textures, images loaded into textures, 3D and sparse
// textures, and atlas packing.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Fixture that owns each texture made through Make. Tests hold plain references, may create
// textures in inner scopes, and must not destroy them, because TearDown does so for everything in
// m_Made.
class TexturePixelsTest : public ::testing::Test
{
protected:
    // gtest calls this before the fixture's members are destroyed, so the textures go while
    // m_Scope still exists.
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
    }
    // The default type serves the 2D tests; others name theirs, as in Make<Texture3D>(). The new
    // texture has no size or data until the test calls InitTexture or loads something into it.
    template <class T = Texture2D> T& Make(const char* name = "Pixels")
    {
        T* texture = NewTexture<T>(name);
        m_Made.push_back(texture);
        return *texture;
    }

    TextureDeviceScope m_Scope;
    std::vector<Object*> m_Made;
};

// Pixels are row by row, row 0 first. For width 4 the reds are 0, 85, 170 and 255. The std::max
// keeps a width or height of 1 from dividing by zero. Alpha falls by 1 per column, so a PNG made
// from this is not fully opaque.
std::vector<ColorRGBA32> Gradient(int width, int height)
{
    std::vector<ColorRGBA32> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(ColorRGBA32(static_cast<uint8_t>(x * 255 / std::max(width - 1, 1)),
                                         static_cast<uint8_t>(y * 255 / std::max(height - 1, 1)), 64, static_cast<uint8_t>(255 - x)));
    return pixels;
}

TEST_F(TexturePixelsTest, PixelMessagesAndResults)
{
    Texture2D& texture = Make("Plain");
    ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32));
    {
        LogCapture log;
        // The first argument is the mip level. Without the mipmap flag the texture has level 0
        // alone, so level 1 is refused with the valid range in the message.
        texture.SetPixel(1, 0, 0, ColorRGBAf(1, 0, 0, 1));
        EXPECT_EQ(1, log.Count("SetPixel called on an undefined image (valid values are 0 - 0"));
    }
    {
        // A zero-width block is true at once and leaves the colours alone.
        ColorRGBAf colors[1] = {ColorRGBAf(0.25f, 0.25f, 0.25f, 0.25f)};
        EXPECT_TRUE(texture.GetPixels(0, 0, 0, 4, 0, colors, 0));
        EXPECT_EQ(0.25f, colors[0].r);
    }
    {
        // One short of the level: nothing written, nothing logged.
        LogCapture log;
        std::vector<ColorRGBA32> red(15, ColorRGBA32(255, 0, 0, 255));
        texture.SetPixels32(0, red.data(), 15);
        // 0xCD is the fill that InitTexture leaves in new data. Had the short array been written
        // in part, the first byte would be 255 from the red pixel.
        EXPECT_EQ(0xCD, texture.GetRawImageData()[0]);
        EXPECT_TRUE(log.Lines().empty());
    }
    {
        Texture2D& empty = Make("Empty");
        LogCapture log;
        // Without InitTexture there is no data to read: the result is opaque white, and the
        // message names the texture.
        const ColorRGBAf white = empty.GetPixel(0, 1, 1);
        EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), white);
        EXPECT_EQ(1, log.Count("Texture 'Empty' has no data"));
    }
    // Written pixels read back, the wrap mode applied to the coordinates.
    std::vector<ColorRGBA32> pixels = Gradient(4, 4);
    texture.SetPixels32(0, pixels.data(), 16);
    std::vector<ColorRGBA32> back(16);
    ASSERT_TRUE(texture.GetPixels32(0, back.data(), 16));
    EXPECT_EQ(0, std::memcmp(back.data(), pixels.data(), 16 * 4));
    // Column -1 wraps to column 3, whose red is 255. Clamping would give column 0 with red 0, so
    // the check tells the two modes apart.
    EXPECT_NEAR(pixels[3].r / 255.0f, texture.GetPixel(0, -1, 0).r, 1e-6f);
}

TEST_F(TexturePixelsTest, GetPixels32OfASmallCompressedLevelNeedsAWholeBlock)
{
    Texture2D& texture = Make();
    ASSERT_TRUE(texture.InitTexture(64, 64, kTexFormatDXT1, Texture2D::kMipmapMask));
    // 64 x 64 halves down to 1 x 1, which is level 6. DXT1 stores even that level as a full 4 x 4
    // block, hence a buffer of 16 colours for a single pixel.
    const int last = texture.CountMipmaps() - 1;
    std::vector<ColorRGBA32> colors(16);
    {
        LogCapture log;
        EXPECT_FALSE(texture.GetPixels32(last, colors.data(), 15));
        EXPECT_EQ(1, log.Count("GetPixels32 failed: insufficent pixel buffer size (15), must be at least 4 x 4"));
    }
    EXPECT_TRUE(texture.GetPixels32(last, colors.data(), 16));
}

// A non-power-of-two size gets a larger device size with more mip levels
// than its data holds: pixel access reads only the data's levels.
TEST_F(TexturePixelsTest, PixelAccessStopsAtTheLevelsTheDataHolds)
{
    Texture2D& texture = Make();
    ASSERT_TRUE(texture.InitTexture(4, 5, kTexFormatDXT1, Texture2D::kMipmapMask));
    // The data's levels are 4 x 5, 2 x 2 and 1 x 1, so 3 in all, with 2 as the last valid index.
    const int levels = texture.CountDataMipmaps();
    ASSERT_EQ(3, levels);
    std::vector<ColorRGBA32> colors(64);
    EXPECT_TRUE(texture.GetPixels32(levels - 1, colors.data(), static_cast<int>(colors.size())));
    // The buffer of 64 colours is large enough for any level here, so the refusal can only come
    // from the level index.
    EXPECT_FALSE(texture.GetPixels32(levels, colors.data(), static_cast<int>(colors.size())));
    Texture2D& plain = Make();
    ASSERT_TRUE(plain.InitTexture(3, 5, kTexFormatRGBA32, Texture2D::kMipmapMask));
    LogCapture log;
    std::vector<ColorRGBAf> block(1);
    EXPECT_FALSE(plain.GetPixels(0, 0, 1, 1, plain.CountDataMipmaps(), block.data(), 0));
    plain.SetPixels32(plain.CountDataMipmaps(), colors.data(), static_cast<int>(colors.size()));
    // The capture spans both calls on the uncompressed texture, which together must leave exactly
    // one such message.
    EXPECT_EQ(1, log.Count("Invalid mip level"));
}

TEST_F(TexturePixelsTest, ReadPixelsChecksAndCutsTheRectangle)
{
    Texture2D& texture = Make();
    ASSERT_TRUE(texture.InitTexture(8, 8, kTexFormatARGB32));
    // The reads run between BeginFrame and EndFrame, so checks added to this test belong before
    // the EndFrame at its end.
    m_Scope.device.BeginFrame();
    {
        LogCapture log;
        // The destination column is 8, while the texture's columns run from 0 to 7, so nothing
        // could land in it.
        texture.ReadPixels(0, 0, 0, 4, 4, 8, 0, false, false);
        EXPECT_EQ(1, log.Count("Trying to read pixels out of bounds"));
    }
    // Forgets the calls recorded so far, so the count below belongs to the next read alone.
    m_Scope.device.ClearCalls();
    // The source starts at column -5 and is 10 wide. Sticking out on the left is not an error: the
    // read still reaches the device, once.
    texture.ReadPixels(0, -5, 0, 10, 4, 2, 0, false, false);
    EXPECT_EQ(1, m_Scope.device.CountCalls("ReadbackImage"));
    {
        LogCapture log;
        Texture2D& alpha = Make();
        ASSERT_TRUE(alpha.InitTexture(8, 8, kTexFormatAlpha8));
        alpha.ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
        EXPECT_EQ(1, log.Count("Unsupported texture format for ReadPixels"));
    }
    m_Scope.device.EndFrame();
}

TEST_F(TexturePixelsTest, EncodedFilesDecodeToTheTexturePixels)
{
    Texture2D& texture = Make();
    ASSERT_TRUE(texture.InitTexture(16, 8, kTexFormatRGBA32));
    std::vector<ColorRGBA32> pixels = Gradient(16, 8);
    texture.SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));

    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(texture.EncodeToPNG(png));
    // Oracle: libpng's simplified reader (file rows top first).
    png_image image;
    // libpng's simplified API needs the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    // Set after the header is read and before the size is computed: it asks libpng for 8-bit RGBA
    // output, and PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr));
    // Texture row 0 is the bottom one, so it is compared with file row 7. A row is 16 * 4 = 64
    // bytes.
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(0, std::memcmp(&decoded[(7 - y) * 16 * 4], &pixels[y * 16], 16 * 4)) << y;

    // JPEG: a smooth picture (chroma is subsampled) comes back within 2.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[y * 16 + x] = ColorRGBA32(static_cast<uint8_t>(100 + x), static_cast<uint8_t>(90 + y), 70, 255);
    texture.SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    dynamic_array<uint8_t> jpg(kMemTempAlloc);
    ASSERT_TRUE(texture.EncodeToJPG(jpg, 100));
    Texture2D& loaded = Make();
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(loaded, jpg.data(), jpg.size(), kLoadImageUncompressed, false));
    // JPEG has no alpha channel, so the loader picks a three-channel format. The loop below
    // therefore compares only red, green and blue.
    EXPECT_EQ(kTexFormatRGB24, loaded.GetTextureFormat());
    std::vector<ColorRGBA32> back(16 * 8);
    ASSERT_TRUE(loaded.GetPixels32(0, back.data(), 16 * 8));
    int worst = 0;
    for (size_t i = 0; i < back.size(); ++i)
        worst = std::max({worst, std::abs(back[i].r - pixels[i].r), std::abs(back[i].g - pixels[i].g), std::abs(back[i].b - pixels[i].b)});
    EXPECT_LE(worst, 2);
}

TEST_F(TexturePixelsTest, CompressPicksDXT5ForAlphaAndLeavesCompressedAlone)
{
    // A format with alpha becomes DXT5, one without becomes DXT1, and an already compressed
    // texture keeps its format.
    struct Case
    {
        int format, expected;
    } cases[] = {{kTexFormatRGBA32, kTexFormatDXT5}, {kTexFormatRGB24, kTexFormatDXT1}, {kTexFormatDXT1, kTexFormatDXT1}};
    for (const Case& c : cases)
    {
        Texture2D& texture = Make();
        ASSERT_TRUE(texture.InitTexture(8, 8, static_cast<TextureFormat>(c.format)));
        texture.Compress(false);
        EXPECT_EQ(c.expected, texture.GetTextureFormat());
    }
    // The capability is global and read when Compress runs, so it is cleared only after the cases
    // above have passed through. Without it Compress must leave the format as it was.
    gGraphicsCaps.hasS3TCCompression = false;
    Texture2D& texture = Make();
    ASSERT_TRUE(texture.InitTexture(8, 8, kTexFormatRGBA32));
    texture.Compress(false);
    EXPECT_EQ(kTexFormatRGBA32, texture.GetTextureFormat());
}

// ---------------------------------------------------------------------------
// Images loaded into textures

std::vector<uint8_t> EncodePng(int width, int height, int format, const void* pixels, const void* colormap = nullptr, int entries = 0)
{
    // A zeroed struct and the version are required here as well. For a colour-mapped format,
    // pixels holds one index per pixel and colormap the entries; for direct formats colormap stays
    // null.
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    image.colormap_entries = entries;
    png_alloc_size_t size = 0;
    // With a null buffer this call only reports the size needed. The second call writes the file
    // and updates size, and the resize then trims the vector to the bytes really written.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap);
    std::vector<uint8_t> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, colormap);
    bytes.resize(size);
    return bytes;
}

TEST_F(TexturePixelsTest, LoadingTextGivesThePlaceholder)
{
    Texture2D& texture = Make();
    // Ten characters; the length passed below leaves out the terminating zero.
    const char text[] = "not a pic!";
    // Data that is no image still returns true, because the texture is given the 8-wide
    // placeholder. A caller can't detect bad input from the result alone.
    EXPECT_TRUE(LoadMemoryBufferIntoTexture(texture, reinterpret_cast<const uint8_t*>(text), 10, kLoadImageUncompressed, false));
    EXPECT_EQ(8, texture.GetDataWidth());
    EXPECT_EQ(kTexFormatRGB24, texture.GetTextureFormat());
    // Row 0 has red at columns 3 and 4; row 2 is white.
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), texture.GetPixel(0, 3, 0));
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), texture.GetPixel(0, 3, 2));
}

TEST_F(TexturePixelsTest, PaletteWithTransparencyLoadsWithAlpha)
{
    // Two RGBA entries: 0 is red with alpha 128, 1 is opaque blue. With the indices below, the
    // file's top row is red, blue and its bottom row is blue, red.
    const uint8_t colormap[8] = {255, 0, 0, 128, 0, 0, 255, 255};
    const uint8_t indices[4] = {0, 1, 1, 0};
    std::vector<uint8_t> png = EncodePng(2, 2, PNG_FORMAT_RGBA_COLORMAP, indices, colormap, 2);
    Texture2D& texture = Make();
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, png.data(), png.size(), kLoadImageUncompressed, false));
    EXPECT_EQ(kTexFormatARGB32, texture.GetTextureFormat());
    // The file's top row is the texture's last.
    ColorRGBA32 top[2];
    ASSERT_TRUE(texture.GetPixels(0, 1, 2, 1, 0, top, 0));
    // Unflipped rows would put the opaque blue entry here, with alpha 255 and red 0. The check
    // thus covers both row order and palette alpha.
    EXPECT_EQ(128, top[0].a);
    EXPECT_EQ(255, top[0].r);
    EXPECT_EQ(255, top[1].a);
}

TEST_F(TexturePixelsTest, GreyJpegLoadsAsEqualChannels)
{
    Image grey(8, 8, kTexFormatRGB24);
    // Each memset gives the three channels of a pixel the same value. The largest is 63 * 4 = 252,
    // so no value wraps in its byte.
    for (int i = 0; i < 64; ++i)
        std::memset(grey.GetImageData() + i * 3, i * 4, 3);
    dynamic_array<uint8_t> jpg(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToJPGBuffer(grey, jpg, 90));
    Texture2D& texture = Make();
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, jpg.data(), jpg.size(), kLoadImageUncompressed, false));
    std::vector<ColorRGBA32> pixels(64);
    ASSERT_TRUE(texture.GetPixels32(0, pixels.data(), 64));
    for (const ColorRGBA32& p : pixels)
    {
        // The tolerance allows for lossy coding and colour conversion. Only the equality of the
        // channels is checked, not the grey level itself.
        EXPECT_NEAR(p.r, p.g, 2);
        EXPECT_NEAR(p.g, p.b, 2);
    }
}

TEST_F(TexturePixelsTest, CompressionFollowsTheDeviceAndCompressesEveryLevel)
{
    std::vector<ColorRGBA32> pixels = Gradient(16, 16);
    std::vector<uint8_t> png = EncodePng(16, 16, PNG_FORMAT_RGBA, pixels.data());

    gGraphicsCaps.hasS3TCCompression = false;
    Texture2D& plain = Make();
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(plain, png.data(), png.size(), kLoadImageDXTCompress, false));
    // Compression was asked for, but the device can't use it, so the texture keeps the
    // uncompressed format with alpha.
    EXPECT_EQ(kTexFormatARGB32, plain.GetTextureFormat());

    gGraphicsCaps.hasS3TCCompression = true;
    Texture2D& compressed = Make();
    // Loading replaces the 2 x 2 size but keeps the mipmap setting, so this call is what gives the
    // loaded picture its chain: 16, 8, 4, 2 and 1, five levels.
    ASSERT_TRUE(compressed.InitTexture(2, 2, kTexFormatARGB32, Texture2D::kMipmapMask));
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(compressed, png.data(), png.size(), kLoadImageDXTCompress, false));
    EXPECT_EQ(kTexFormatDXT5, compressed.GetTextureFormat());
    ASSERT_EQ(5, compressed.CountDataMipmaps());
    // Every level holds blocks, none the 0xCD fill; the smallest decodes
    // to about the average colour.
    for (int level = 0; level < 5; ++level)
    {
        // A DXT5 block takes 16 bytes, so the levels take 256, 64, 16, 16 and 16 bytes, and level
        // 2, for instance, starts at 320.
        const uint8_t* start = compressed.GetRawImageData() + CalculateMipMapOffset(16, 16, kTexFormatDXT5, level);
        // In a DXT5 block bytes 0 and 1 are the alpha end points and byte 8 begins the colour
        // half. All three must match the fill to fail, since one byte could be 0xCD by chance.
        EXPECT_FALSE(start[0] == 0xCD && start[1] == 0xCD && start[8] == 0xCD) << level;
    }
    ColorRGBA32 smallest[16];
    ASSERT_TRUE(compressed.GetPixels32(4, smallest, 16));
    // Red runs evenly from 0 to 255, so its mean is about 128. The margin leaves room for repeated
    // halving and for block compression.
    EXPECT_NEAR(128, smallest[0].r, 24);
}

// ---------------------------------------------------------------------------
// 3D and sparse

TEST_F(TexturePixelsTest, Texture3DInitChecksAndSizes)
{
    // Each case breaks one rule: 24 is no power of two, 2048 is one but out of range, and the last
    // two have good sizes with a format that volumes don't take.
    struct Case
    {
        int width, height, depth, format;
        const char* message;
    } refused[] = {
        {32, 32, 24, kTexFormatARGB32, "Texture3D has non-power of two size"},
        {2048, 1, 1, kTexFormatARGB32, "Texture3D has out of range width / height / depth"},
        {16, 16, 16, kTexFormatDXT1, "Invalid texture format for Texture3D"},
        {16, 16, 16, kTexFormatRGBAHalf, "Invalid texture format for Texture3D"},
    };
    for (const Case& c : refused)
    {
        LogCapture log;
        Texture3D& texture = Make<Texture3D>();
        EXPECT_FALSE(texture.InitTexture(c.width, c.height, c.depth, static_cast<TextureFormat>(c.format), false));
        EXPECT_EQ(1, log.Count(c.message)) << c.message;
    }
    Texture3D& alpha = Make<Texture3D>();
    ASSERT_TRUE(alpha.InitTexture(4, 4, 16, kTexFormatAlpha8, false));
    // 4 * 4 * 16 texels of one byte.
    EXPECT_EQ(256u, alpha.GetDataSize());
    Texture3D& mipped = Make<Texture3D>();
    ASSERT_TRUE(mipped.InitTexture(4, 4, 4, kTexFormatARGB32, true));
    // Depth halves along with width and height: 4 * 4 * 4 * 4 = 256, 2 * 2 * 2 * 4 = 32 and 1 * 4
    // = 4 bytes, 292 in total.
    EXPECT_EQ(292u, mipped.GetDataSize());
    // Level 1 (2 x 2 x 2) is a 2-wide, 4-high block of 8 texels.
    std::vector<ColorRGBAf> eight(8, ColorRGBAf(1, 0, 0, 1));
    {
        LogCapture log;
        // The first argument is the number of colours passed, the last the level. Seven is one
        // short of the eight texels.
        EXPECT_FALSE(mipped.SetPixels(7, eight.data(), 1));
        EXPECT_EQ(1, log.Count("Array size must be at least width*height"));
    }
    EXPECT_TRUE(mipped.SetPixels(8, eight.data(), 1));
    std::vector<ColorRGBAf> back(8);
    EXPECT_TRUE(mipped.GetPixels(back.data(), 1));
    EXPECT_EQ(1.0f, back[7].r);
}

TEST_F(TexturePixelsTest, Texture3DMadeByCodeUploadsAfterInit)
{
    Texture3D& texture = Make<Texture3D>();
    texture.AwakeFromLoad(kAwakeCreatedFromCode);
    // Awake runs before InitTexture here, so there is no volume yet and nothing may be sent. The
    // single upload counted below comes after the texture has its size.
    EXPECT_TRUE(m_Scope.device.uploads3D.empty());
    ASSERT_TRUE(texture.InitTexture(2, 2, 2, kTexFormatRGBA32, false));
    texture.UpdateImageData(false);
    ASSERT_EQ(1u, m_Scope.device.uploads3D.size());
    EXPECT_EQ(2u, m_Scope.device.uploads3D[0].flags);
}

TEST_F(TexturePixelsTest, Texture3DLoadingRefusesACountOtherThanTheFields)
{
    Texture3D& source = Make<Texture3D>("Volume");
    ASSERT_TRUE(source.InitTexture(4, 4, 4, kTexFormatAlpha8, false));
    dynamic_array<UInt8> bytes = WriteToBytes(source);
    Texture3D& good = Make<Texture3D>();
    ReadFromBytes(good, bytes);
    // The untouched bytes load first, which shows that the refusal further down is caused by the
    // changed depth alone.
    EXPECT_EQ(64u, good.GetDataSize());
    ASSERT_NE(nullptr, good.GetImageData());

    // Depth 4 -> 64 in the stored fields, with the 64 bytes still there.
    const size_t depthAt = bytes.size() - 4 - 64 - 4 * 4 - 4 - 4 - 4 - 4;
    int32_t depth = 0;
    std::memcpy(&depth, &bytes[depthAt], 4);
    // The offset is counted back from the end of the written bytes. If the stored layout changes
    // and another value sits there, the test stops here before it patches the wrong field.
    ASSERT_EQ(4, depth);
    depth = 64;
    std::memcpy(&bytes[depthAt], &depth, 4);
    LogCapture log;
    Texture3D& refused = Make<Texture3D>();
    ReadFromBytes(refused, bytes);
    EXPECT_EQ(nullptr, refused.GetImageData());
    // The changed fields need 4 * 4 * 64 = 1024 bytes, but 64 are stored, so no image data may be
    // kept. The name in the message was read from the stream: this object was made as "Pixels".
    EXPECT_EQ(1, log.Count("Texture3D 'Volume' has 64 bytes of image data where its size needs 1024"));
}

TEST_F(TexturePixelsTest, SparseTextureMipCountsTilesAndMessages)
{
    {
        LogCapture log;
        SparseTexture& unsupported = Make<SparseTexture>();
        EXPECT_FALSE(unsupported.InitTexture(1000, 600, kTexFormatARGB32, -1, true));
        EXPECT_EQ(1, log.Count("Sparse textures are not supported"));
    }
    // Switched on only after the refusal above, which depends on the capability being absent.
    gGraphicsCaps.hasSparseTextures = 1;
    for (int i = 0; i < GraphicsCaps::kTextureFormatFlagCount; ++i)
        gGraphicsCaps.supportsTextureFormat[i] = true;
    // 1000 halves through 500, 250, 125, 62, 31, 15, 7 and 3 to 1, which is 10 levels. -1 asks for
    // all of them, 50 is cut to 10, and 0 is raised to 1.
    struct Case
    {
        int asked, expected;
    } counts[] = {{-1, 10}, {50, 10}, {0, 1}};
    for (const Case& c : counts)
    {
        SparseTexture& texture = Make<SparseTexture>();
        ASSERT_TRUE(texture.InitTexture(1000, 600, kTexFormatARGB32, c.asked, true));
        EXPECT_EQ(c.expected, texture.CountMipmaps());
    }
    SparseTexture& texture = Make<SparseTexture>();
    ASSERT_TRUE(texture.InitTexture(1000, 600, kTexFormatRGBA32, -1, true));
    // The last accepted indices are 7 across and 4 down. The two calls below go one past each in
    // turn, so each message appears once.
    EXPECT_TRUE(texture.TileUploadErrorCheck(7, 4, 5));
    {
        LogCapture log;
        EXPECT_FALSE(texture.TileUploadErrorCheck(8, 0, 0));
        EXPECT_FALSE(texture.TileUploadErrorCheck(0, 5, 0));
        EXPECT_EQ(1, log.Count("Invalid tile X index for sparse texture tile upload"));
        EXPECT_EQ(1, log.Count("Invalid tile Y index for sparse texture tile upload"));
    }
    int width = 0, height = 0;
    // Level 5 is smaller than a tile, so the tile size is the level's own size: 1000 / 32 = 31 and
    // 600 / 32 = 18, rounded down.
    texture.GetUploadTileSize(5, &width, &height);
    EXPECT_EQ(31, width);
    EXPECT_EQ(18, height);
    // The levels are 0 to 9, so 10 is one past the end. This and the negative level below must
    // give a zero size.
    texture.GetUploadTileSize(10, &width, &height);
    EXPECT_EQ(0, width);
    texture.GetUploadTileSize(-1, &width, &height);
    EXPECT_EQ(0, height);

    std::vector<uint8_t> tile(31 * 18 * 4);
    {
        LogCapture log;
        // The tile needs 31 * 18 * 4 = 2232 bytes; this passes 2231.
        texture.UploadTile(0, 0, 5, tile.data(), static_cast<int>(tile.size()) - 1);
        EXPECT_EQ(1, log.Count("Not enough data passed for sparse texture tile upload"));
    }
    texture.UploadTile(0, 0, 5, tile.data(), static_cast<int>(tile.size()));
    // Null data is accepted and reaches the device as a tile without contents. The count of 2
    // below also shows that the short upload above never got there.
    texture.UploadTileColor32(1, 1, 0, nullptr, 0);
    ASSERT_EQ(2u, m_Scope.device.tiles.size());
    EXPECT_EQ(31 * 4, m_Scope.device.tiles[0].pitch);
    EXPECT_FALSE(m_Scope.device.tiles[1].hasData);

    SparseTexture& dxt = Make<SparseTexture>();
    ASSERT_TRUE(dxt.InitTexture(256, 256, kTexFormatDXT1, 1, true));
    LogCapture log;
    ColorRGBA32 colors[16] = {};
    dxt.UploadTileColor32(0, 0, 0, colors, 16);
    EXPECT_EQ(1, log.Count("Can't upload color data into a compressed sparse texture"));
}

// ---------------------------------------------------------------------------
// Atlas packing

TEST_F(TexturePixelsTest, AtlasCases)
{
    Texture2D& one = Make();
    ASSERT_TRUE(one.InitTexture(64, 64, kTexFormatARGB32));
    Texture2D& atlas = Make();
    Rectf rect;
    Texture2D* single[1] = {&one};
    ASSERT_TRUE(PackTextureAtlasSimple(&atlas, 2048, 1, single, &rect, 0, false, false));
    // The 2048 passed is an upper limit, not the size: one 64 x 64 input gives a 64 x 64 atlas,
    // which it fills completely.
    EXPECT_EQ(64, atlas.GetDataWidth());
    EXPECT_EQ(Rectf(0, 0, 1, 1), rect);

    // Repeated and null inputs.
    Texture2D& two = Make();
    ASSERT_TRUE(two.InitTexture(32, 32, kTexFormatARGB32));
    // Results keep the order of the inputs: the repeated texture shares one rectangle, and the
    // null keeps its slot with an empty one, so rects[i] still belongs to inputs[i].
    Texture2D* inputs[4] = {&one, nullptr, &two, &one};
    Rectf rects[4];
    ASSERT_TRUE(PackTextureAtlasSimple(&atlas, 2048, 4, inputs, rects, 0, false, false));
    EXPECT_EQ(rects[0], rects[3]);
    EXPECT_EQ(Rectf(0, 0, 0, 0), rects[1]);

    // A big DXT1 input is halved into an uncompressed atlas.
    Texture2D& big = Make();
    ASSERT_TRUE(big.InitTexture(4096, 4096, kTexFormatDXT1));
    Texture2D* bigInput[1] = {&big};
    // Two halvings, 4096 to 2048 to 1024, bring the input within the limit. The atlas is then
    // ARGB32 and not DXT1.
    ASSERT_TRUE(PackTextureAtlas(&atlas, 1024, 1, bigInput, &rect, 0, 0));
    EXPECT_EQ(1024, atlas.GetDataWidth());
    EXPECT_EQ(kTexFormatARGB32, atlas.GetTextureFormat());

    Texture2D& dxt1 = Make();
    Texture2D& dxt5 = Make();
    ASSERT_TRUE(dxt1.InitTexture(16, 16, kTexFormatDXT1));
    ASSERT_TRUE(dxt5.InitTexture(16, 16, kTexFormatDXT5));
    Texture2D* mixed[2] = {&dxt1, &dxt5};
    // Nothing has to shrink here, so the atlas stays compressed, in the input format that can hold
    // alpha.
    ASSERT_TRUE(PackTextureAtlas(&atlas, 1024, 2, mixed, rects, 0, 0));
    EXPECT_EQ(kTexFormatDXT5, atlas.GetTextureFormat());

    // Five 40 x 40 inputs cannot fit 64 x 64: shrink passes make them fit.
    std::vector<Texture2D*> crowd;
    // The inputs cover 5 * 1600 = 8000 pixels, but the atlas has 64 * 64 = 4096. Packing must
    // succeed by scaling them down, so a rectangle times 64 comes out below 40 pixels.
    for (int i = 0; i < 5; ++i)
    {
        crowd.push_back(&Make());
        ASSERT_TRUE(crowd.back()->InitTexture(40, 40, kTexFormatARGB32));
    }
    std::vector<Rectf> crowdRects(crowd.size());
    ASSERT_TRUE(PackTextureAtlas(&atlas, 64, 5, crowd.data(), crowdRects.data(), 0, 0));
    EXPECT_LT(crowdRects[0].width * 64, 40.0f);
}

TEST_F(TexturePixelsTest, AtlasInputsDoNotOverlapAndKeepTheirPixels)
{
    // The fixed seed gives the same sizes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<Texture2D*> inputs;
    for (int i = 0; i < 12; ++i)
    {
        Texture2D& texture = Make();
        const int w = 4 + static_cast<int>(random() % 40), h = 4 + static_cast<int>(random() % 40);
        ASSERT_TRUE(texture.InitTexture(w, h, kTexFormatARGB32));
        // The red value identifies the input: it goes from 0 to 220 in steps of 20, so it fits a
        // byte and neighbours differ by far more than the tolerance used below.
        std::vector<ColorRGBA32> fill(w * h, ColorRGBA32(static_cast<uint8_t>(20 * i), static_cast<uint8_t>(i), 7, 255));
        texture.SetPixels32(0, fill.data(), w * h);
        inputs.push_back(&texture);
    }
    Texture2D& atlas = Make();
    std::vector<Rectf> rects(inputs.size());
    ASSERT_TRUE(PackTextureAtlas(&atlas, 2048, static_cast<int>(inputs.size()), inputs.data(), rects.data(), 1, 0));
    const int aw = atlas.GetDataWidth(), ah = atlas.GetDataHeight();
    for (size_t i = 0; i < rects.size(); ++i)
    {
        // Rectangles are fractions of the atlas size. Rounding recovers whole pixels where the
        // float product falls just below one; truncating would lose a pixel.
        const int x = static_cast<int>(std::lround(rects[i].x * aw)), y = static_cast<int>(std::lround(rects[i].y * ah));
        const int w = static_cast<int>(std::lround(rects[i].width * aw)), h = static_cast<int>(std::lround(rects[i].height * ah));
        // An equal width shows that nothing was scaled when the limit leaves ample room.
        EXPECT_EQ(inputs[i]->GetDataWidth(), w);
        const ColorRGBAf inside = atlas.GetPixel(0, x + w / 2, y + h / 2);
        EXPECT_NEAR(20 * i / 255.0f, inside.r, 1e-3f) << i;
        for (size_t j = i + 1; j < rects.size(); ++j)
        {
            // Two rectangles are apart if one ends before the other begins on either axis. The
            // small margin lets them touch despite float rounding, and starting j at i + 1 visits
            // each pair once.
            const bool apart = rects[i].x + rects[i].width <= rects[j].x + 1e-6f || rects[j].x + rects[j].width <= rects[i].x + 1e-6f ||
                               rects[i].y + rects[i].height <= rects[j].y + 1e-6f || rects[j].y + rects[j].height <= rects[i].y + 1e-6f;
            EXPECT_TRUE(apart) << i << " " << j;
        }
    }
}

TEST_F(TexturePixelsTest, PackAtlasesRefusesBadSizesAndScalesOversizedOnes)
{
    dynamic_array<Vector2f> offsets(kMemTempAlloc);
    dynamic_array<int> indices(kMemTempAlloc);
    // Starts at -1 so that the 0 expected after a refusal must have been written by the call.
    int count = -1;
    for (float bad : {std::nanf(""), -1.0f, INFINITY})
    {
        dynamic_array<Vector2f> sizes(kMemTempAlloc);
        sizes.push_back(Vector2f(bad, 4.0f));
        EXPECT_FALSE(PackAtlases(sizes, 64, 64, 0.0f, offsets, indices, count));
        EXPECT_EQ(0, count);
    }
    dynamic_array<Vector2f> sizes(kMemTempAlloc);
    sizes.push_back(Vector2f(128.0f, 64.0f));
    sizes.push_back(Vector2f(200.0f, 10.0f));
    sizes.push_back(Vector2f(8.0f, 8.0f));
    // A negative padding is refused even though the sizes themselves are usable.
    EXPECT_FALSE(PackAtlases(sizes, 64, 64, -1.0f, offsets, indices, count));
    ASSERT_TRUE(PackAtlases(sizes, 64, 64, 0.0f, offsets, indices, count));
    EXPECT_EQ(2, count);
    // Oversized entries are scaled in place with their proportions kept: 128 x 64 is halved to fit
    // 64 x 64. The caller's sizes array therefore changes.
    EXPECT_EQ(Vector2f(64.0f, 32.0f), sizes[0]);
    EXPECT_EQ(1, indices[1]);
    // The third entry goes to atlas 0 although atlas 1 is already in use, so indices need not rise
    // with the input order.
    EXPECT_EQ(0, indices[2]);
}

} // namespace
