// Block decoding: the DXT rules on hand-made blocks, clipping to the
// destination, and random ETC2 and four-colour DXT blocks against Mesa's
// llvmpipe, which decodes them when they are uploaded as compressed textures
// (an EGL surfaceless context, read back with glGetTexImage).
#include <EGL/egl.h>
#include <EGL/eglext.h>
// GLEW's header first: in a jumbo batch another file of the program may include it.
#include <GL/glew.h>
#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"

namespace
{
std::vector<ColorRGBA32> Decode(TextureFormat format, int width, int height, const std::vector<uint8_t>& blocks)
{
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(width) * height);
    EXPECT_TRUE(DecompressNativeTextureFormat(format, width, height, blocks.data(), width, height, pixels.data()));
    return pixels;
}

// A DXT1 colour block: two 5-6-5 colours and one 2-bit index for every pixel.
std::vector<uint8_t> ColorBlock(uint16_t c0, uint16_t c1, uint32_t indices)
{
    return {static_cast<uint8_t>(c0),
            static_cast<uint8_t>(c0 >> 8),
            static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8),
            static_cast<uint8_t>(indices),
            static_cast<uint8_t>(indices >> 8),
            static_cast<uint8_t>(indices >> 16),
            static_cast<uint8_t>(indices >> 24)};
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DXTDecode, ColourRulesOfFourAndThreeColourBlocks)
{
    // Red 0xF800 (255, 0, 0) and blue 0x001F (0, 0, 255); pixel i uses index i % 4.
    const uint32_t indices = 0xE4E4E4E4; // 0, 1, 2, 3 in every row
    const struct
    {
        uint16_t c0, c1;
        ColorRGBA32 colors[4];
    } cases[] = {
        {0xF800,
         0x001F,
         {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255), ColorRGBA32(170, 0, 85, 255), ColorRGBA32(85, 0, 170, 255)}},
        {0x001F,
         0xF800,
         {ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(127, 0, 127, 255), ColorRGBA32(0, 0, 0, 0)}},
        {0x0841, 0x0841, {ColorRGBA32(8, 8, 8, 255), ColorRGBA32(8, 8, 8, 255), ColorRGBA32(8, 8, 8, 255), ColorRGBA32(0, 0, 0, 0)}},
        // 0x07E0 green (0, 255, 0) over 0x0020 (0, 4, 0): (2 x 255 + 4) / 3 truncates to 171.
        {0x07E0, 0x0020, {ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 4, 0, 255), ColorRGBA32(0, 171, 0, 255), ColorRGBA32(0, 87, 0, 255)}},
    };
    for (const auto& c : cases)
    {
        const std::vector<ColorRGBA32> pixels = Decode(kTexFormatDXT1, 4, 4, ColorBlock(c.c0, c.c1, indices));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(pixels[i], c.colors[i % 4]) << std::hex << c.c0 << " " << c.c1 << " pixel " << std::dec << i;
    }
    // The three-colour block in DXT5: colour 3 stays black, alpha comes from the alpha block.
    const std::vector<uint8_t> alpha = {200, 200, 0, 0, 0, 0, 0, 0};
    const std::vector<ColorRGBA32> dxt5 = Decode(kTexFormatDXT5, 4, 4, Concat(alpha, ColorBlock(0x001F, 0xF800, indices)));
    EXPECT_EQ(dxt5[3], ColorRGBA32(0, 0, 0, 200));
    EXPECT_EQ(dxt5[2], ColorRGBA32(127, 0, 127, 200));
}

TEST(DXTDecode, AlphaBlocks)
{
    const std::vector<uint8_t> color = ColorBlock(0xFFFF, 0x0000, 0);
    // DXT3: 4-bit alphas n x 17, lowest nibble first.
    std::vector<uint8_t> dxt3 = {0x1F, 0x00, 0, 0, 0, 0, 0, 0};
    std::vector<ColorRGBA32> pixels = Decode(kTexFormatDXT3, 4, 4, Concat(dxt3, color));
    EXPECT_EQ(pixels[0].a, 255);
    EXPECT_EQ(pixels[1].a, 17);
    EXPECT_EQ(pixels[2].a, 0);

    // DXT5: pixel i takes index i % 8 (3 bits each, little-endian).
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<uint64_t>(i % 8) << (3 * i);
    auto alphaBlock = [bits](uint8_t a0, uint8_t a1)
    {
        std::vector<uint8_t> block = {a0, a1};
        for (int i = 0; i < 6; ++i)
            block.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        return block;
    };
    const struct
    {
        uint8_t a0, a1;
        uint8_t values[8];
    } cases[] = {{255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
                 {10, 200, {10, 200, 48, 86, 124, 162, 0, 255}},
                 {255, 255, {255, 255, 255, 255, 255, 255, 0, 255}},
                 {100, 93, {100, 93, 99, 98, 97, 96, 95, 94}}};
    for (const auto& c : cases)
    {
        pixels = Decode(kTexFormatDXT5, 4, 4, Concat(alphaBlock(c.a0, c.a1), color));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(pixels[i].a, c.values[i % 8]) << int(c.a0) << " " << int(c.a1) << " pixel " << i;
    }
    // All indices 7 with a0 = a1 = 255: every alpha 255.
    std::vector<uint8_t> sevens = {255, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    pixels = Decode(kTexFormatDXT5, 4, 4, Concat(sevens, color));
    for (const ColorRGBA32& p : pixels)
        EXPECT_EQ(p.a, 255);

    // DecodeAlpha3BitLinear keeps the masked bits of 32-bit pixels.
    uint32_t block[8 * 4];
    for (uint32_t& p : block)
        p = 0x11223344;
    DXTAlphaBlock3BitLinear alpha;
    std::memcpy(&alpha, sevens.data(), 8);
    alpha.alpha1 = 0;
    DecodeAlpha3BitLinear(block, alpha, 8, 0x00FFFFFF);
    EXPECT_EQ(block[0], 0x24223344u); // index 7 of (255, 0): 36
    EXPECT_EQ(block[4], 0x11223344u); // column 4 is outside the block
}

TEST(BlockDecode, WritesOnlyInsideTheDestination)
{
    // 6 x 6 pixels are 2 x 2 blocks; the destination is 6 x 6 with guard pixels after it.
    const ColorRGBA32 guard(1, 2, 3, 4);
    const struct
    {
        TextureFormat format;
        int blockBytes;
    } cases[] = {{kTexFormatDXT1, 8},     {kTexFormatDXT3, 16},       {kTexFormatDXT5, 16},
                 {kTexFormatETC2_RGB, 8}, {kTexFormatETC2_RGB_A1, 8}, {kTexFormatETC2_RGBA, 16}};
    std::mt19937 random(11);
    for (const auto& c : cases)
    {
        std::vector<uint8_t> blocks(4 * c.blockBytes);
        for (uint8_t& b : blocks)
            b = static_cast<uint8_t>(random());
        std::vector<ColorRGBA32> full(8 * 8);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, 6, 6, blocks.data(), 8, 8, full.data()));
        std::vector<ColorRGBA32> clipped(6 * 6 + 16, guard);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, 6, 6, blocks.data(), 6, 6, clipped.data()));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(clipped[y * 6 + x], full[y * 8 + x]) << c.format << " " << x << "," << y;
        for (int i = 36; i < 52; ++i)
            EXPECT_EQ(clipped[i], guard) << c.format << " guard " << i;
    }
}

TEST(BlockDecode, OtherFormatsAreRefused)
{
    std::vector<uint8_t> blocks(64, 0);
    std::vector<ColorRGBA32> pixels(16, ColorRGBA32(9, 9, 9, 9));
    for (int format : {34, 30, 35, 41, 43, 48, 4})
    {
        EXPECT_FALSE(DecompressNativeTextureFormat(static_cast<TextureFormat>(format), 4, 4, blocks.data(), 4, 4, pixels.data())) << format;
        EXPECT_EQ(pixels[0], ColorRGBA32(9, 9, 9, 9));
    }
}

TEST(ETC2Decode, PunchThroughAndEACRules)
{
    // Differential block, opaque bit clear: base (31, 0, 0) -> 255, table 0, flip 0,
    // pixel index 2 transparent black, index 0 unmodified, index 1 +8 clamped.
    uint64_t bits = static_cast<uint64_t>(31) << 59; // R = 31, dR = 0, G = B = 0
    // Pixel (0, 0) index 0; pixel (1, 0) (i = 4) index 2; pixel (2, 0) (i = 8) index 1.
    bits |= static_cast<uint64_t>(1) << (16 + 4);
    bits |= static_cast<uint64_t>(1) << 8;
    uint8_t rgb[48], alpha[16];
    DecompressETC2Block(bits, rgb, alpha, true);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(alpha[0], 255);
    EXPECT_EQ(rgb[3], 0);
    EXPECT_EQ(alpha[1], 0);
    EXPECT_EQ(rgb[7], 8); // green 0 + 8
    EXPECT_EQ(alpha[2], 255);
    // The same block opaque: index 0 takes +2.
    DecompressETC2Block(bits | (static_cast<uint64_t>(1) << 33), rgb, alpha, true);
    EXPECT_EQ(rgb[1], 2);
    EXPECT_EQ(alpha[1], 255);

    // EAC: base 100, multiplier 3, table 13 {-1, -2, -3, -10, 0, 1, 2, 9}; index of pixel
    // i (column by column) is i % 8.
    uint64_t indices = 0;
    for (int i = 0; i < 16; ++i)
        indices |= static_cast<uint64_t>(i % 8) << (45 - 3 * i);
    uint8_t eac[8] = {100, 0x3D};
    for (int i = 0; i < 6; ++i)
        eac[2 + i] = static_cast<uint8_t>(indices >> (40 - 8 * i));
    DecompressEACAlphaBlock(eac, alpha);
    const int modifiers[8] = {-1, -2, -3, -10, 0, 1, 2, 9};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(alpha[(i % 4) * 4 + i / 4], 100 + 3 * modifiers[i % 8]) << i;
    eac[0] = 250;
    eac[1] = 0xFD;
    DecompressEACAlphaBlock(eac, alpha);
    EXPECT_EQ(alpha[3 * 4 + 1], 255); // index 7: 250 + 15 x 9 clamps
}

// ---- The llvmpipe oracle ----
// llvmpipe interpolates DXT colours and DXT5 alphas with its own rounding (off
// by one either way from the exact thirds, by up to two from the sevenths and
// fifths of DXT5 alpha); the exact
// rules are the table tests above. ETC2 has integer rules and must match.

class GLDecoder
{
public:
    GLDecoder()
    {
        m_Library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        if (m_Library == nullptr)
            return;
        auto getProc = reinterpret_cast<void* (*)(const char*)>(dlsym(m_Library, "eglGetProcAddress"));
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(getProc("eglGetPlatformDisplayEXT"));
        auto initialize = reinterpret_cast<PFNEGLINITIALIZEPROC>(dlsym(m_Library, "eglInitialize"));
        auto bindAPI = reinterpret_cast<PFNEGLBINDAPIPROC>(dlsym(m_Library, "eglBindAPI"));
        auto createContext = reinterpret_cast<PFNEGLCREATECONTEXTPROC>(dlsym(m_Library, "eglCreateContext"));
        auto makeCurrent = reinterpret_cast<PFNEGLMAKECURRENTPROC>(dlsym(m_Library, "eglMakeCurrent"));
        m_Terminate = reinterpret_cast<PFNEGLTERMINATEPROC>(dlsym(m_Library, "eglTerminate"));
        if (getPlatformDisplay == nullptr || initialize == nullptr)
            return;
        m_Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (m_Display == EGL_NO_DISPLAY || !initialize(m_Display, &major, &minor) || !bindAPI(EGL_OPENGL_API))
            return;
        EGLContext context = createContext(m_Display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
        if (context == EGL_NO_CONTEXT || !makeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
            return;
        m_GenTextures = reinterpret_cast<void (*)(GLsizei, GLuint*)>(getProc("glGenTextures"));
        m_BindTexture = reinterpret_cast<void (*)(GLenum, GLuint)>(getProc("glBindTexture"));
        m_CompressedTexImage2D = reinterpret_cast<void (*)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*)>(
            getProc("glCompressedTexImage2D"));
        m_GetTexImage = reinterpret_cast<void (*)(GLenum, GLint, GLenum, GLenum, void*)>(getProc("glGetTexImage"));
        m_PixelStorei = reinterpret_cast<void (*)(GLenum, GLint)>(getProc("glPixelStorei"));
        m_GetError = reinterpret_cast<GLenum (*)()>(getProc("glGetError"));
        m_GetString = reinterpret_cast<const GLubyte* (*)(GLenum)>(getProc("glGetString"));
        m_Ready = m_GenTextures && m_BindTexture && m_CompressedTexImage2D && m_GetTexImage && m_PixelStorei && m_GetError && m_GetString;
    }
    ~GLDecoder()
    {
        if (m_Display != EGL_NO_DISPLAY && m_Terminate != nullptr)
            m_Terminate(m_Display);
    }
    bool Ready() const { return m_Ready; }
    std::string Renderer() const { return reinterpret_cast<const char*>(m_GetString(GL_RENDERER)); }

    // Uploads the blocks and reads the texture back as RGBA bytes.
    std::vector<ColorRGBA32> Decode(GLenum internalFormat, int width, int height, const std::vector<uint8_t>& blocks)
    {
        GLuint texture = 0;
        m_GenTextures(1, &texture);
        m_BindTexture(GL_TEXTURE_2D, texture);
        m_CompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, static_cast<GLsizei>(blocks.size()), blocks.data());
        std::vector<ColorRGBA32> pixels(static_cast<size_t>(width) * height);
        m_PixelStorei(GL_PACK_ALIGNMENT, 1);
        m_GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(m_GetError(), static_cast<GLenum>(GL_NO_ERROR));
        return pixels;
    }

private:
    void* m_Library = nullptr;
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    PFNEGLTERMINATEPROC m_Terminate = nullptr;
    bool m_Ready = false;
    void (*m_GenTextures)(GLsizei, GLuint*) = nullptr;
    void (*m_BindTexture)(GLenum, GLuint) = nullptr;
    void (*m_CompressedTexImage2D)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*) = nullptr;
    void (*m_GetTexImage)(GLenum, GLint, GLenum, GLenum, void*) = nullptr;
    void (*m_PixelStorei)(GLenum, GLint) = nullptr;
    GLenum (*m_GetError)() = nullptr;
    const GLubyte* (*m_GetString)(GLenum) = nullptr;
};

GLDecoder& Oracle()
{
    static GLDecoder decoder;
    return decoder;
}

// Random blocks; DXT colour blocks get color0 > color1 (the four-colour mode,
// which GPUs decode the same way in every DXT format).
std::vector<uint8_t> RandomBlocks(TextureFormat format, int blockCount, std::mt19937& random)
{
    const bool sixteen = format == kTexFormatDXT3 || format == kTexFormatDXT5 || format == kTexFormatETC2_RGBA;
    std::vector<uint8_t> blocks(static_cast<size_t>(blockCount) * (sixteen ? 16 : 8));
    for (uint8_t& b : blocks)
        b = static_cast<uint8_t>(random());
    if (IsCompressedDXTTextureFormat(format))
    {
        for (size_t offset = sixteen ? 8 : 0; offset < blocks.size(); offset += sixteen ? 16 : 8)
        {
            uint16_t c0 = static_cast<uint16_t>(blocks[offset] | blocks[offset + 1] << 8);
            uint16_t c1 = static_cast<uint16_t>(blocks[offset + 2] | blocks[offset + 3] << 8);
            if (c0 == c1)
                c0 = c1 == 0xFFFF ? c0 : static_cast<uint16_t>(c1 + 1);
            if (c0 < c1)
                std::swap(c0, c1);
            if (c0 == c1)
                c1 = static_cast<uint16_t>(c0 - 1);
            blocks[offset] = static_cast<uint8_t>(c0);
            blocks[offset + 1] = static_cast<uint8_t>(c0 >> 8);
            blocks[offset + 2] = static_cast<uint8_t>(c1);
            blocks[offset + 3] = static_cast<uint8_t>(c1 >> 8);
        }
    }
    return blocks;
}

TEST(BlockDecodeOracle, MatchesLlvmpipe)
{
    GLDecoder& gl = Oracle();
    ASSERT_TRUE(gl.Ready()) << "no EGL surfaceless OpenGL context";
    const struct
    {
        TextureFormat format;
        GLenum glFormat;
        int tolerance;
        int alphaTolerance;
    } cases[] = {
        {kTexFormatDXT1, 0x83F1 /* GL_COMPRESSED_RGBA_S3TC_DXT1_EXT */, 1, 0},
        {kTexFormatDXT3, 0x83F2 /* GL_COMPRESSED_RGBA_S3TC_DXT3_EXT */, 1, 0},
        {kTexFormatDXT5, 0x83F3 /* GL_COMPRESSED_RGBA_S3TC_DXT5_EXT */, 1, 2},
        {kTexFormatETC2_RGB, 0x9274 /* GL_COMPRESSED_RGB8_ETC2 */, 0, 0},
        {kTexFormatETC2_RGB_A1, 0x9276 /* GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2 */, 0, 0},
        {kTexFormatETC2_RGBA, 0x9278 /* GL_COMPRESSED_RGBA8_ETC2_EAC */, 0, 0},
    };
    std::mt19937 random(2024);
    const int width = 64, height = 64;
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> blocks = RandomBlocks(c.format, (width / 4) * (height / 4), random);
        const std::vector<ColorRGBA32> ours = Decode(c.format, width, height, blocks);
        const std::vector<ColorRGBA32> theirs = gl.Decode(c.glFormat, width, height, blocks);
        int mismatches = 0, exact = 0;
        for (size_t i = 0; i < ours.size() && mismatches < 5; ++i)
        {
            const bool same = std::abs(ours[i].r - theirs[i].r) <= c.tolerance && std::abs(ours[i].g - theirs[i].g) <= c.tolerance &&
                              std::abs(ours[i].b - theirs[i].b) <= c.tolerance && std::abs(ours[i].a - theirs[i].a) <= c.alphaTolerance;
            exact += ours[i] == theirs[i] ? 1 : 0;
            if (!same)
            {
                ++mismatches;
                ADD_FAILURE() << GetTextureFormatString(c.format) << " pixel " << i % width << "," << i / width << ": ours ("
                              << int(ours[i].r) << ", " << int(ours[i].g) << ", " << int(ours[i].b) << ", " << int(ours[i].a) << "), "
                              << gl.Renderer() << " (" << int(theirs[i].r) << ", " << int(theirs[i].g) << ", " << int(theirs[i].b) << ", "
                              << int(theirs[i].a) << ")";
            }
        }
        // Index 0 and 1 pixels (endpoints) match exactly: at least a third of them.
        if (mismatches == 0)
        {
            EXPECT_GT(exact, static_cast<int>(ours.size()) / 3) << GetTextureFormatString(c.format);
        }
    }
}
} // namespace
