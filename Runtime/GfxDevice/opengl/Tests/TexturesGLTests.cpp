// Texture uploads of the OpenGL device against Mesa through EGL: every
// format of the table read back from GL, compressed formats against the CPU
// decoder, cube and 3D textures, RGBM decoding and read-back into images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Testing/GLTestSupport.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Graphics/Image/DXTCompression.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Testing/LogCapture.h"

namespace
{
// Most tests here follow one path: upload through the device, look the GL name up in TextureIdMap,
// bind it directly and read the texels with glGetTexImage. The result is thus judged by what GL
// holds, not by what the device remembers.
GfxDeviceGL& UploadDevice()
{
    return UseSharedTestGLDevice();
}

// Bytes of a level in the format, filled with a pattern that differs per
// byte and per level.
std::vector<uint8_t> Pattern(size_t bytes, int seed)
{
    std::vector<uint8_t> data(bytes);
    // Multiplying by 37 alone would repeat after 256 bytes; adding i >> 3 shifts the later
    // stretches. With seed 3, byte 0 is 303 & 0xff = 47, byte 1 is 84 and byte 8 is 600 & 0xff =
    // 88.
    for (size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<uint8_t>((i * 37 + seed * 101 + (i >> 3)) & 0xff);
    return data;
}

// Floats in 0..1 (half floats as their bits of such values).
void MakeFloatsSane(TextureFormat format, std::vector<uint8_t>& data)
{
    // Arbitrary bytes read as floats could be NaN or far outside 0..1, and such values need not
    // survive being stored and read back. Formats without float channels are left as they are.
    if (format == kTexFormatARGBFloat || format == kTexFormatRFloat || format == kTexFormatRGFloat || format == kTexFormatRGBAFloat)
    {
        float* f = reinterpret_cast<float*>(data.data());
        // Works in place: float i is made from its own first byte, which is read before the float
        // is written over it, so no later element is disturbed.
        for (size_t i = 0; i < data.size() / 4; ++i)
            f[i] = static_cast<float>(data[i * 4]) / 255.0f;
    }
    else if (format == kTexFormatRHalf || format == kTexFormatRGHalf || format == kTexFormatRGBAHalf)
    {
        uint16_t* h = reinterpret_cast<uint16_t*>(data.data());
        // 0x3800 is 0.5 as a half float. The byte lands in the mantissa, at most 0x1fe for 255,
        // which gives 0x39fe; the exponent never changes, so neither infinity nor NaN can arise.
        for (size_t i = 0; i < data.size() / 2; ++i)
            h[i] = static_cast<uint16_t>(0x3800 + (data[i * 2] << 1)); // 0.5 .. ~1.0
    }
}

std::vector<uint8_t> ReadLevel(GLenum target, int level, GLenum format, GLenum type, size_t bytes)
{
    // Leaves 64 bytes of room past the expected size and fills everything with 0xcd, so texels GL
    // did not write stand out in a comparison.
    std::vector<uint8_t> out(bytes + 64, 0xcd);
    // Rows have to come back without padding, as they lie in the source data. Under GL's default
    // alignment of 4, a row of two RGB texels would take 8 bytes instead of 6.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, level, format, type, out.data());
    out.resize(bytes);
    return out;
}

std::vector<uint8_t> ReadRGBA(GLenum target, int level, int width, int height)
{
    // The texture must already be bound. For a cube map, the target names a face while the binding
    // is on GL_TEXTURE_CUBE_MAP.
    return ReadLevel(target, level, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<size_t>(width) * height * 4);
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // 1000 is more than two bytes can ever differ, so a size mismatch fails whatever tolerance the
    // caller allows.
    if (a.size() != b.size())
        return 1000;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

// Copies the global capabilities when created and puts them back at the end of the scope, also
// when an ASSERT leaves the test early. It has to be declared before a capability is changed.
struct UploadCapsScope
{
    GraphicsCaps saved = gGraphicsCaps;
    ~UploadCapsScope() { gGraphicsCaps = saved; }
};

// A DXT image of the run-time compressor from a smooth RGBA picture.
std::vector<uint8_t> MakeDXT(int width, int height, bool dxt5)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Red grows along x, green along y, blue along both, and alpha falls from 255 as x
            // grows. A mix-up of channels or axes therefore shows in the decoded picture.
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / width);
            p[1] = static_cast<uint8_t>(y * 255 / height);
            p[2] = static_cast<uint8_t>((x + y) * 127 / (width + height));
            p[3] = static_cast<uint8_t>(255 - x * 200 / width);
        }
    std::vector<uint8_t> blocks(CalculateImageSize(width, height, dxt5 ? kTexFormatDXT5 : kTexFormatDXT1));
    FastCompressImage(width, height, rgba.data(), blocks.data(), dxt5, false);
    return blocks;
}

// The reference picture for the compressed formats. ColorRGBA32 is written over plain bytes in the
// order GL_RGBA with unsigned bytes reads back, so the two vectors can be compared directly.
// Levels smaller than a block still read one whole block.
std::vector<uint8_t> CPUDecode(TextureFormat format, int width, int height, const uint8_t* blocks)
{
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    DecompressNativeTextureFormat(format, width, height, blocks, width, height, reinterpret_cast<ColorRGBA32*>(out.data()));
    return out;
}
} // namespace

// Each uncompressed format of the table, two levels, read back in its own
// pixel format and type: the linear column gives the bytes back, except the
// 5-6-5 format stored with five green bits; in the sRGB column the float
// format is stored in 8 bits and BGRA 32 loses its alpha.
TEST(TexturesGL, EveryUncompressedFormatReadsBackItsBytes)
{
    GfxDeviceGL& device = UploadDevice();
    for (int f = 1; f < kTextureFormatTableSizeGL - 1; ++f)
    {
        const TextureFormat format = static_cast<TextureFormat>(f);
        // The DXT formats have no pixel format and type to read back in; a test of their own
        // covers them.
        if (IsCompressedDXTTextureFormat(format))
            continue;
        for (TextureColorSpace space : {kTexColorSpaceLinear, kTexColorSpaceSRGB})
        {
            SCOPED_TRACE(testing::Message() << "format " << f << " colour space " << space);
            const int width = 8, height = 4;
            // Level 0 is 8x4 and level 1 is 4x2. Their bytes follow each other in one buffer,
            // which is how UploadTexture2D takes a mip chain.
            const size_t level0 = CalculateImageSize(width, height, format), level1 = CalculateImageSize(4, 2, format);
            std::vector<uint8_t> data = Pattern(level0 + level1, f);
            MakeFloatsSane(format, data);
            TextureID id = device.CreateTextureID();
            device.UploadTexture2D(id, kTexDim2D, data.data(), static_cast<int>(data.size()), width, height, format, 2, 0, kTexUsageNone,
                                   space);
            GLint internal = 0;
            GLenum pixelFormat = 0, pixelType = 0;
            // Takes the layout from the device's own table, so the read-back asks for the same
            // pixel format and type as the upload. A format without an entry stops the test here.
            ASSERT_TRUE(GetUncompressedTextureFormatGL(format, space != kTexColorSpaceLinear, &internal, &pixelFormat, &pixelType));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(TextureIdMap::QueryNativeTexture(id)));
            std::vector<uint8_t> expected(data.begin(), data.begin() + level0);
            // In a little-endian 5-6-5 texel the low byte holds blue in bits 0 to 4 and the low
            // green bits above it, so clearing 0x20 in the even bytes drops the lowest green bit.
            // The same bit is cleared in the data read back, where GL may have filled it in.
            if (format == kTexFormatRGB565)
                for (size_t i = 0; i < expected.size(); i += 2)
                    expected[i] &= ~0x20; // the lowest green bit (bit 5 of the 16-bit texel)
            if (space == kTexColorSpaceSRGB && format == kTexFormatARGBFloat)
            {
                float* values = reinterpret_cast<float*>(expected.data());
                // Rounds to the nearest step an 8-bit channel can hold. The inputs are already
                // multiples of 1/255, so what remains is float error, which the 1e-6 tolerance
                // below takes up.
                for (size_t i = 0; i < expected.size() / 4; ++i)
                    values[i] = std::round(values[i] * 255.0f) / 255.0f;
            }
            // Alpha is byte 3 of each BGRA texel. Where the stored format has no alpha, GL reads
            // it back as one, hence 255.
            if (space == kTexColorSpaceSRGB && format == kTexFormatBGRA32)
                for (size_t i = 3; i < expected.size(); i += 4)
                    expected[i] = 255;
            std::vector<uint8_t> read = ReadLevel(GL_TEXTURE_2D, 0, pixelFormat, pixelType, level0);
            if (format == kTexFormatRGB565)
                for (size_t i = 0; i < read.size(); i += 2)
                    read[i] &= ~0x20;
            if (space == kTexColorSpaceSRGB && format == kTexFormatARGBFloat)
            {
                const float* got = reinterpret_cast<const float*>(read.data());
                const float* want = reinterpret_cast<const float*>(expected.data());
                for (size_t i = 0; i < read.size() / 4; ++i)
                    ASSERT_NEAR(want[i], got[i], 1e-6f) << i;
            }
            else
                EXPECT_EQ(expected, read);
            std::vector<uint8_t> expected1(data.begin() + level0, data.end());
            // The second level is compared for three formats that need none of the corrections
            // made for level 0.
            if (format == kTexFormatRGB24 || format == kTexFormatRGBA32 || format == kTexFormatAlpha8)
            {
                EXPECT_EQ(expected1, ReadLevel(GL_TEXTURE_2D, 1, pixelFormat, pixelType, level1));
            }
            device.DeleteTexture(id);
        }
    }
}

// DXT data of the run-time compressor reads back as the CPU decode of the
// same blocks, kept compressed or (without S3TC) decoded when uploaded; the
// 2x2 and 1x1 levels go through full compressed-image uploads.
TEST(TexturesGL, CompressedFormatsMatchTheCPUDecodeWithAndWithoutS3TC)
{
    GfxDeviceGL& device = UploadDevice();
    // Without S3TC in the driver the first pass below could not upload compressed blocks, and
    // there would be no compressed path to compare with.
    ASSERT_TRUE(gGraphicsCaps.hasS3TCCompression) << "llvmpipe offers S3TC";
    for (TextureFormat format : {kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5})
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const int size = 16, levels = 5;
        std::vector<uint8_t> data;
        for (int level = 0, s = size; level < levels; ++level, s = std::max(s / 2, 1))
        {
            // A DXT block covers 4x4 texels, so the 2x2 and 1x1 levels are made from a 4x4 picture
            // and take one whole block each.
            std::vector<uint8_t> blocks = MakeDXT(std::max(s, 4), std::max(s, 4), format != kTexFormatDXT1);
            // DXT3: the compressor's colour blocks under explicit alpha of a pattern.
            if (format == kTexFormatDXT3)
            {
                std::vector<uint8_t> alpha = Pattern(blocks.size(), level);
                // DXT3 and DXT5 blocks are both 16 bytes, 8 of alpha followed by 8 of colour.
                // Replacing the first half of each block thus turns the DXT5 output into valid
                // DXT3 data with the same colours.
                for (size_t b = 0; b < blocks.size(); b += 16)
                    std::memcpy(&blocks[b], &alpha[b], 8);
            }
            data.insert(data.end(), blocks.begin(), blocks.end());
        }
        std::vector<std::vector<uint8_t>> compressed, decoded;
        for (bool s3tc : {true, false})
        {
            UploadCapsScope caps;
            // The driver's abilities stay as they are; the flag alone decides which way the device
            // goes, so both paths run on the same data and the same GL.
            gGraphicsCaps.hasS3TCCompression = s3tc;
            TextureID id = device.CreateTextureID();
            {
                GLCallCountingScope counting;
                device.UploadTexture2D(id, kTexDim2D, data.data(), static_cast<int>(data.size()), size, size, format, levels, 0,
                                       kTexUsageNone, kTexColorSpaceLinear);
                // One call per level for the sizes 16, 8, 4, 2 and 1, all through one entry point
                // or all through the other.
                EXPECT_EQ(s3tc ? 5u : 0u, GetGLCallCount(kGLEntry_CompressedTexImage2DARB));
                EXPECT_EQ(s3tc ? 0u : 5u, GetGLCallCount(kGLEntry_TexImage2D));
            }
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(TextureIdMap::QueryNativeTexture(id)));
            GLint isCompressed = -1;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &isCompressed);
            EXPECT_EQ(s3tc ? 1 : 0, isCompressed);
            const uint8_t* src = data.data();
            for (int level = 0, s = size; level < levels; ++level, s = std::max(s / 2, 1))
            {
                // Without S3TC the device uploads texels it decoded itself, so these must match
                // exactly. With it the driver decodes, and a difference of 1 is allowed.
                std::vector<uint8_t> cpu = CPUDecode(format, s, s, src);
                std::vector<uint8_t> gl = ReadRGBA(GL_TEXTURE_2D, level, s, s);
                // The S3TC decoder of the driver rounds the interpolated colours its own way.
                EXPECT_LE(MaxDifference(cpu, gl), s3tc ? 1 : 0) << "level " << level;
                (s3tc ? compressed : decoded).push_back(gl);
                // Sizes are counted in whole blocks, so the 2x2 and 1x1 levels also move on by a
                // full block: 8 bytes for DXT1, 16 for the others.
                src += CalculateImageSize(s, s, format);
            }
            device.DeleteTexture(id);
        }
        // Compares the two paths with each other as well: a texture may look at most one step
        // different depending on whether the device has S3TC.
        for (size_t level = 0; level < compressed.size(); ++level)
            EXPECT_LE(MaxDifference(compressed[level], decoded[level]), 1) << level;
    }
}

// ETC2 data is decoded on the CPU (with or without S3TC) and uploaded as
// RGBA: every level reads back as the driver's own decode of the same blocks
// (llvmpipe takes ETC2 compressed; its integer rules leave no tolerance) and
// as the CPU decode. Random blocks reach every ETC2 mode.
TEST(TexturesGL, ETC2IsDecodedOnTheCPUToTheDriversPixels)
{
    GfxDeviceGL& device = UploadDevice();
    // Pairs each format with the enum the driver knows it by and with the bytes of a 4x4 block, so
    // that the size calculation is checked too.
    const struct
    {
        TextureFormat format;
        GLenum driverFormat;
        size_t blockBytes;
    } cases[] = {
        {kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2, 8},
        {kTexFormatETC2_RGB_A1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 8},
        {kTexFormatETC2_RGBA, GL_COMPRESSED_RGBA8_ETC2_EAC, 16},
    };
    // A fixed start value makes the blocks the same on each run, so a failure can be repeated.
    uint32_t seed = 7;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        const int size = 16, levels = 5;
        std::vector<uint8_t> data;
        std::vector<size_t> offsets;
        for (int level = 0, s = size; level < levels; ++level, s = std::max(s / 2, 1))
        {
            // The start of each level is noted, since the comparison below picks the levels out of
            // the buffer one by one.
            offsets.push_back(data.size());
            const size_t bytes = CalculateImageSize(s, s, c.format);
            // Sides are rounded up to whole blocks: 16 gives 4 and both 2 and 1 give 1. The 16x16
            // level of the RGBA format therefore takes 4 * 4 * 16 = 256 bytes.
            EXPECT_EQ(static_cast<size_t>((s + 3) / 4) * ((s + 3) / 4) * c.blockBytes, bytes);
            for (size_t i = 0; i < bytes; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                // Takes the top byte, because the low bits of a generator of this kind repeat
                // after a short period. The unsigned multiplication wraps around by definition.
                data.push_back(static_cast<uint8_t>(seed >> 24));
            }
        }
        for (bool s3tc : {true, false})
        {
            UploadCapsScope caps;
            gGraphicsCaps.hasS3TCCompression = s3tc;
            TextureID id = device.CreateTextureID();
            {
                GLCallCountingScope counting;
                device.UploadTexture2D(id, kTexDim2D, data.data(), static_cast<int>(data.size()), size, size, c.format, levels, 0,
                                       kTexUsageNone, kTexColorSpaceLinear);
                // The S3TC flag must make no difference to ETC2: in both passes the levels go up
                // as plain texels.
                EXPECT_EQ(0u, GetGLCallCount(kGLEntry_CompressedTexImage2DARB));
                EXPECT_EQ(static_cast<unsigned>(levels), GetGLCallCount(kGLEntry_TexImage2D));
            }
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(TextureIdMap::QueryNativeTexture(id)));
            GLint isCompressed = -1;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &isCompressed);
            EXPECT_EQ(0, isCompressed);
            // The texels are copied out before the texture is deleted, and before the driver's
            // textures take its place on the same target.
            std::vector<std::vector<uint8_t>> uploaded;
            for (int level = 0, s = size; level < levels; ++level, s = std::max(s / 2, 1))
                uploaded.push_back(ReadRGBA(GL_TEXTURE_2D, level, s, s));
            device.DeleteTexture(id);

            for (int level = 0, s = size; level < levels; ++level, s = std::max(s / 2, 1))
            {
                const uint8_t* blocks = data.data() + offsets[static_cast<size_t>(level)];
                const GLsizei bytes = static_cast<GLsizei>(CalculateImageSize(s, s, c.format));
                GLuint driver = 0;
                glGenTextures(1, &driver);
                glBindTexture(GL_TEXTURE_2D, driver);
                // Each level goes up as level 0 of its own texture, so no mip chain has to be
                // complete for the driver to decode it.
                glCompressedTexImage2D(GL_TEXTURE_2D, 0, c.driverFormat, s, s, 0, bytes, blocks);
                // Stops the test if the driver does not take the ETC2 blocks, since the comparison
                // after it would then read an empty texture.
                ASSERT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
                EXPECT_EQ(ReadRGBA(GL_TEXTURE_2D, 0, s, s), uploaded[static_cast<size_t>(level)]) << "level " << level;
                glDeleteTextures(1, &driver);
                EXPECT_EQ(CPUDecode(c.format, s, s, blocks), uploaded[static_cast<size_t>(level)]) << "level " << level;
            }
        }
    }
}

// Colour space 2 decodes DXT on the CPU and stores it as sRGB RGBA.
TEST(TexturesGL, DXTInXenonColorSpaceIsDecodedToSRGB)
{
    GfxDeviceGL& device = UploadDevice();
    std::vector<uint8_t> blocks = MakeDXT(8, 8, false);
    TextureID id = device.CreateTextureID();
    device.UploadTexture2D(id, kTexDim2D, blocks.data(), static_cast<int>(blocks.size()), 8, 8, kTexFormatDXT1, 1, 0, kTexUsageNone,
                           kTexColorSpaceSRGBXenon);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(TextureIdMap::QueryNativeTexture(id)));
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    // The sized sRGB format proves both halves of the rule: the texels are no longer compressed,
    // and GL will treat them as sRGB when sampling.
    EXPECT_EQ(GL_SRGB8_ALPHA8, internal);
    // glGetTexImage returns sRGB texels as stored, without conversion to linear, so they must
    // equal the plain CPU decode.
    EXPECT_EQ(CPUDecode(kTexFormatDXT1, 8, 8, blocks.data()), ReadRGBA(GL_TEXTURE_2D, 0, 8, 8));
    device.DeleteTexture(id);
}

// A first upload allocates every level even when sub-image updates are
// asked for; later ones replace the levels.
TEST(TexturesGL, FirstUploadAllocatesLaterOnesReplace)
{
    GfxDeviceGL& device = UploadDevice();
    std::vector<uint8_t> data = Pattern(CalculateImageSize(4, 4, kTexFormatRGBA32) + CalculateImageSize(2, 2, kTexFormatRGBA32), 3);
    TextureID id = device.CreateTextureID();
    GLCallCountingScope counting;
    // Flags of 0 permit sub-image updates, but a fresh ID has no storage for them to write into,
    // so both levels have to be allocated with glTexImage2D.
    device.UploadTexture2D(id, kTexDim2D, data.data(), static_cast<int>(data.size()), 4, 4, kTexFormatRGBA32, 2, 0, kTexUsageNone,
                           kTexColorSpaceLinear);
    EXPECT_EQ(2u, GetGLCallCount(kGLEntry_TexImage2D));
    EXPECT_EQ(0u, GetGLCallCount(kGLEntry_TexSubImage2D));
    ResetGLCallCounts();
    // Same size, format and flags as before. The storage now exists, so the levels are only
    // replaced.
    device.UploadTexture2D(id, kTexDim2D, data.data(), static_cast<int>(data.size()), 4, 4, kTexFormatRGBA32, 2, 0, kTexUsageNone,
                           kTexColorSpaceLinear);
    EXPECT_EQ(0u, GetGLCallCount(kGLEntry_TexImage2D));
    EXPECT_EQ(2u, GetGLCallCount(kGLEntry_TexSubImage2D));
    ResetGLCallCounts();
    // Again the same data, but the flag forbids sub-image updates, so the levels are specified
    // anew although they would fit.
    device.UploadTexture2D(id, kTexDim2D, data.data(), static_cast<int>(data.size()), 4, 4, kTexFormatRGBA32, 2,
                           kUploadTextureDontUseSubImage, kTexUsageNone, kTexColorSpaceLinear);
    EXPECT_EQ(2u, GetGLCallCount(kGLEntry_TexImage2D));
    device.DeleteTexture(id);
}

// Bad requests are logged and upload nothing.
TEST(TexturesGL, BadUploadsAreRefused)
{
    GfxDeviceGL& device = UploadDevice();
    // Each row is wrong in one respect. 64x32 RGBA needs 8192 bytes where 4096 are given. 0x10000
    // x 0x10000 needs 2^34 bytes, which wraps to 0 in 32 bits, so the size has to be worked out in
    // a wider type to be refused.
    std::vector<uint8_t> data(4096, 7);
    struct Case
    {
        TextureDimension dimension;
        TextureFormat format;
        int width, height, mips, size;
        const char* message;
    } cases[] = {
        {kTexDim3D, kTexFormatRGBA32, 4, 4, 1, 4096, "Incorrect texture dimension!"},
        {kTexDim2D, kTexFormatEAC_R, 4, 4, 1, 4096, "texture format 41"},
        {kTexDim2D, static_cast<TextureFormat>(21), 4, 4, 1, 4096, "texture format 21"},
        {kTexDim2D, static_cast<TextureFormat>(99), 4, 4, 1, 4096, "texture format 99"},
        {kTexDim2D, kTexFormatRGBA32, 64, 32, 1, 4096, "only 4096 given"},
        {kTexDim2D, kTexFormatRGBA32, 4, 4, 40, 4096, "refused"},
        {kTexDim2D, kTexFormatRGBA32, 0x10000, 0x10000, 1, 4096, "only 4096 given"},
        {kTexDim2D, kTexFormatRGBA32, -4, 4, 1, 4096, "refused"},
        {kTexDim2D, kTexFormatPVRTC4_RGB, 4, 4, 1, 4096, "cannot be decoded"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // A new ID for each case, so nothing allocated or remembered for one request can affect
        // the next.
        TextureID id = device.CreateTextureID();
        LogCapture log;
        GLCallCountingScope counting;
        device.UploadTexture2D(id, c.dimension, data.data(), c.size, c.width, c.height, c.format, c.mips, 0, kTexUsageNone,
                               kTexColorSpaceLinear);
        // The message is part of the expected text, so the request must be refused for the right
        // reason, and once.
        EXPECT_EQ(1, log.Count(c.message));
        EXPECT_EQ(0u, GetGLCallCount(kGLEntry_TexImage2D) + GetGLCallCount(kGLEntry_CompressedTexImage2DARB));
        device.DeleteTexture(id);
    }
}

// Faces in the order +X, -X, +Y, -Y, +Z, -Z, each with its mip chain; and
// a 3D texture with two levels.
TEST(TexturesGL, CubeAndVolumeTexturesReadBack)
{
    GfxDeviceGL& device = UploadDevice();
    // One face with its three levels: 64 + 16 + 4 = 84 bytes. The same number is passed as the
    // distance from one face to the next.
    const size_t face = CalculateImageSize(4, 4, kTexFormatRGBA32) + CalculateImageSize(2, 2, kTexFormatRGBA32) +
                        CalculateImageSize(1, 1, kTexFormatRGBA32);
    std::vector<uint8_t> cube = Pattern(face * 6, 9);
    TextureID id = device.CreateTextureID();
    device.UploadTextureCube(id, cube.data(), static_cast<int>(cube.size()), static_cast<int>(face), 4, kTexFormatRGBA32, 3, 0,
                             kTexColorSpaceLinear);
    glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(TextureIdMap::QueryNativeTexture(id)));
    for (int f = 0; f < 6; ++f)
    {
        const uint8_t* base = cube.data() + f * face;
        // Level 0 is the first 64 bytes of a face. Level 2 is a single texel behind levels 0 and
        // 1, at byte 80. GL numbers the face targets consecutively from positive X, so adding f
        // selects the face.
        EXPECT_EQ(std::vector<uint8_t>(base, base + 64), ReadRGBA(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, 4, 4)) << f;
        EXPECT_EQ(std::vector<uint8_t>(base + 64 + 16, base + 64 + 20), ReadRGBA(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 2, 1, 1)) << f;
    }
    device.DeleteTexture(id);

    // DXT faces without S3TC are decoded per face and level.
    {
        UploadCapsScope caps;
        gGraphicsCaps.hasS3TCCompression = false;
        std::vector<uint8_t> faces;
        for (int f = 0; f < 6; ++f)
        {
            std::vector<uint8_t> blocks = MakeDXT(8, 8, false);
            // The first bytes of a DXT1 block are its first end colour, so this changes one block
            // per face. Without it the faces would be identical and a mixed-up order would go
            // unnoticed.
            blocks[0] ^= static_cast<uint8_t>(f * 40); // a different first colour per face
            faces.insert(faces.end(), blocks.begin(), blocks.end());
        }
        // Four blocks of 8 bytes, 32 in all. With a single level this is also the step between
        // faces.
        const int faceBytes = static_cast<int>(CalculateImageSize(8, 8, kTexFormatDXT1));
        TextureID dxt = device.CreateTextureID();
        device.UploadTextureCube(dxt, faces.data(), static_cast<int>(faces.size()), faceBytes, 8, kTexFormatDXT1, 1, 0,
                                 kTexColorSpaceLinear);
        glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(TextureIdMap::QueryNativeTexture(dxt)));
        for (int f = 0; f < 6; ++f)
            EXPECT_EQ(CPUDecode(kTexFormatDXT1, 8, 8, faces.data() + f * faceBytes), ReadRGBA(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, 8, 8))
                << f;
        device.DeleteTexture(dxt);
    }

    // A short face size is refused.
    {
        LogCapture log;
        // 10 bytes cannot hold the 84 that a face with three levels needs, even though the buffer
        // as a whole is large enough.
        device.UploadTextureCube(id, cube.data(), static_cast<int>(cube.size()), 10, 4, kTexFormatRGBA32, 3, 0, kTexColorSpaceLinear);
        EXPECT_EQ(1u, log.Errors().size());
    }

    // A volume halves its depth along with the other sides: 4x4x2 takes 128 bytes and 2x2x1
    // another 16, so level 1 starts at byte 128.
    std::vector<uint8_t> volume = Pattern(4 * 4 * 2 * 4 + 2 * 2 * 1 * 4, 5);
    TextureID vid = device.CreateTextureID();
    device.UploadTexture3D(vid, volume.data(), static_cast<int>(volume.size()), 4, 4, 2, kTexFormatRGBA32, 2, 0);
    glBindTexture(GL_TEXTURE_3D, static_cast<GLuint>(TextureIdMap::QueryNativeTexture(vid)));
    EXPECT_EQ(std::vector<uint8_t>(volume.begin(), volume.begin() + 128), ReadLevel(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, 128));
    EXPECT_EQ(std::vector<uint8_t>(volume.begin() + 128, volume.end()), ReadLevel(GL_TEXTURE_3D, 1, GL_RGBA, GL_UNSIGNED_BYTE, 16));
    device.DeleteTexture(vid);
}

// Without RGBM sampling, RGBM lightmaps are decoded when uploaded, from
// uncompressed and from DXT data alike.
TEST(TexturesGL, RGBMLightmapsAreDecodedWhenTheDeviceCannotSampleThem)
{
    GfxDeviceGL& device = UploadDevice();
    UploadCapsScope caps;
    // With this off, the usage flag given to the uploads below makes the device decode the texels
    // before GL gets them.
    gGraphicsCaps.hasRGBMLightmaps = false;
    std::vector<uint8_t> rgbm = Pattern(8 * 8 * 4, 11);
    std::vector<uint8_t> expected = rgbm;
    // The expected picture is the same decode done on a copy; 32 is the row length in bytes, 8
    // texels of 4.
    DecodeRGBM(8, 8, expected.data(), 32, GetPixelLayout32(kTexFormatRGBA32), 5);
    // If decoding left the pattern as it was, an upload that skipped it would pass unnoticed.
    ASSERT_NE(expected, rgbm);
    TextureID id = device.CreateTextureID();
    device.UploadTexture2D(id, kTexDim2D, rgbm.data(), static_cast<int>(rgbm.size()), 8, 8, kTexFormatRGBA32, 1, 0, kTexUsageLightmapRGBM,
                           kTexColorSpaceLinear);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(TextureIdMap::QueryNativeTexture(id)));
    EXPECT_EQ(expected, ReadRGBA(GL_TEXTURE_2D, 0, 8, 8));

    // RGB 24 goes through an RGBA 32 image (alpha 255: multiplier 5).
    std::vector<uint8_t> rgb = Pattern(8 * 8 * 3, 12);
    std::vector<uint8_t> expectedRGB(8 * 8 * 4);
    for (int i = 0; i < 64; ++i)
    {
        // Widens each 3-byte texel to 4 bytes with full alpha before decoding, because RGBM keeps
        // its multiplier in alpha and RGB 24 has none.
        std::memcpy(&expectedRGB[i * 4], &rgb[i * 3], 3);
        expectedRGB[i * 4 + 3] = 255;
    }
    DecodeRGBM(8, 8, expectedRGB.data(), 32, GetPixelLayout32(kTexFormatRGBA32), 5);
    device.UploadTexture2D(id, kTexDim2D, rgb.data(), static_cast<int>(rgb.size()), 8, 8, kTexFormatRGB24, 1, 0, kTexUsageLightmapRGBM,
                           kTexColorSpaceLinear);
    EXPECT_EQ(expectedRGB, ReadRGBA(GL_TEXTURE_2D, 0, 8, 8));

    // DXT5 is used because its alpha, and with it the multiplier, varies across the picture. The
    // order matters: blocks are decoded to texels first, and RGBM is applied to those.
    std::vector<uint8_t> blocks = MakeDXT(8, 8, true);
    std::vector<uint8_t> decoded = CPUDecode(kTexFormatDXT5, 8, 8, blocks.data());
    DecodeRGBM(8, 8, decoded.data(), 32, GetPixelLayout32(kTexFormatRGBA32), 5);
    device.UploadTexture2D(id, kTexDim2D, blocks.data(), static_cast<int>(blocks.size()), 8, 8, kTexFormatDXT5, 1, 0, kTexUsageLightmapRGBM,
                           kTexColorSpaceLinear);
    EXPECT_EQ(decoded, ReadRGBA(GL_TEXTURE_2D, 0, 8, 8));
    device.DeleteTexture(id);
}

// Read-back of the back buffer into images at an offset: RGBA 32 as is,
// ARGB float in ARGB order.
TEST(TexturesGL, ReadbackImageFillsTheImageInItsFormat)
{
    GfxDeviceGL& device = UploadDevice();
    // The read-back takes what is in the framebuffer bound at that moment, so the default one is
    // bound in case an earlier test left another.
    BindDefaultFramebufferGL();
    // The four channels all differ, so a swapped order shows up in the checks.
    device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.2f, 0.6f), 1.0f, 0);
    Image rgba(8, 8, kTexFormatRGBA32);
    rgba.ClearImage(ColorRGBA32(0, 0, 0, 0));
    // Reads 4x2 pixels to column 3, row 5, so columns 3 to 6 of rows 5 and 6 are written. The
    // zeros checked at column 2 and in row 7 show that nothing spills over the left edge or past
    // the last row.
    ASSERT_TRUE(device.ReadbackImage(rgba, 0, 0, 4, 2, 3, 5));
    EXPECT_EQ(0, rgba.GetRowPtr(5)[2 * 4]);
    const uint8_t* p = rgba.GetRowPtr(6) + 3 * 4;
    EXPECT_EQ(255, p[0]);
    EXPECT_EQ(0, p[1]);
    // 0.2 * 255 = 51 and 0.6 * 255 = 153; one step either way is left for rounding in the
    // framebuffer.
    EXPECT_NEAR(51, p[2], 1);
    EXPECT_NEAR(153, p[3], 1);
    EXPECT_EQ(0, rgba.GetRowPtr(7)[3 * 4]);

    Image argb(2, 2, kTexFormatARGBFloat);
    ASSERT_TRUE(device.ReadbackImage(argb, 0, 0, 2, 2, 0, 0));
    // 16 bytes into the row is its second texel, at four floats each. Alpha comes first, so the
    // clear colour reads 0.6, 1, 0, 0.2.
    const float* f = reinterpret_cast<const float*>(argb.GetRowPtr(1) + 16);
    EXPECT_NEAR(0.6f, f[0], 0.01f);
    EXPECT_NEAR(1.0f, f[1], 0.01f);
    EXPECT_NEAR(0.0f, f[2], 0.01f);
    EXPECT_NEAR(0.2f, f[3], 0.01f);

    LogCapture log;
    // 8x8 pixels placed at (4, 4) would need a 12x12 image, but this one is 8x8. The call has to
    // return false and log one error.
    EXPECT_FALSE(device.ReadbackImage(rgba, 0, 0, 8, 8, 4, 4));
    EXPECT_EQ(1u, log.Errors().size());
}

// A sub-rectangle replaces only its texels; a texture without a GL name
// takes nothing.
TEST(TexturesGL, SubImageUploadReplacesARectangle)
{
    GfxDeviceGL& device = UploadDevice();
    std::vector<uint8_t> base(4 * 4 * 4, 10);
    TextureID id = device.CreateTextureID();
    device.UploadTexture2D(id, kTexDim2D, base.data(), static_cast<int>(base.size()), 4, 4, kTexFormatRGBA32, 1, 0, kTexUsageNone,
                           kTexColorSpaceLinear);
    const std::vector<uint8_t> patch = Pattern(2 * 2 * 4, 4);
    // Writes level 0 at x 1, y 2, two texels wide and high, inside a picture whose bytes are all
    // 10.
    device.UploadTextureSubData2D(id, patch.data(), static_cast<int>(patch.size()), 0, 1, 2, 2, 2, kTexFormatRGBA32, kTexColorSpaceLinear);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(TextureIdMap::QueryNativeTexture(id)));
    std::vector<uint8_t> expected = base;
    // Row y of the patch is 8 bytes and goes to texel 1 of row 2 + y: bytes 36 to 43 for the first
    // row and 52 to 59 for the second. Comparing the whole picture also catches a write outside
    // the rectangle.
    for (int y = 0; y < 2; ++y)
        std::memcpy(&expected[((2 + y) * 4 + 1) * 4], &patch[y * 8], 8);
    EXPECT_EQ(expected, ReadRGBA(GL_TEXTURE_2D, 0, 4, 4));
    // On this device the native pointer is the GL name itself, cast to a pointer, and it becomes
    // null once the texture is deleted.
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(id), reinterpret_cast<intptr_t>(device.GetNativeTexturePointer(id)));
    device.DeleteTexture(id);
    EXPECT_EQ(nullptr, device.GetNativeTexturePointer(id));

    // This ID was created but never uploaded, so GL has no texture for it. The update must end
    // before any GL call, or it would write into whatever texture is bound.
    TextureID nameless = device.CreateTextureID();
    GLCallCountingScope counting;
    device.UploadTextureSubData2D(nameless, patch.data(), static_cast<int>(patch.size()), 0, 0, 0, 2, 2, kTexFormatRGBA32,
                                  kTexColorSpaceLinear);
    EXPECT_EQ(0u, GetGLCallCountTotal());
}
