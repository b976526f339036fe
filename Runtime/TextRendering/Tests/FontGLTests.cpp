// The glyph cache on the OpenGL device (Mesa through EGL): the texture read
// back from GL holds, at every entry, exactly the coverage a direct FreeType
// rendering of the glyph gives with the same transform and flags; the CPU
// image path gives the same texture.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/TextRendering/Tests/FontTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

using namespace FontTests;
using namespace TextRenderingPrivate;

namespace
{
// Thirteen characters, but l occurs three times and the space draws nothing, so ten distinct
// glyphs have pixels; the count checked at the end of the test depends on this text.
const char* const kText = "Hello, Wörld!";

// Reads level 0 as the GL holds it, one byte per texel, row 0 first. The 0xcd fill keeps texels
// that GL never wrote from passing as empty coverage.
std::vector<uint8_t> ReadBackAlpha(Texture2D& texture)
{
    GLint internal = 0;
    GLenum format = 0, type = 0;
    EXPECT_TRUE(GetUncompressedTextureFormatGL(kTexFormatAlpha8, false, &internal, &format, &type));
    std::vector<uint8_t> pixels(static_cast<size_t>(texture.GetDataWidth()) * texture.GetDataHeight(), 0xcd);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(TextureIdMap::QueryNativeTexture(texture.GetTextureID())));
    // Rows are packed without padding, since the vector has exactly width * height bytes and
    // callers index it as y * width + x.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, type, pixels.data());
    return pixels;
}

// The face file the font finds for a style: DejaVu Sans has real bold and
// oblique faces, DejaVu Serif only its regular one (the others synthesised).
std::string FaceFile(const std::string& family, unsigned style)
{
    if (family == "DejaVu Serif")
        return "DejaVuSerif.ttf";
    return style == 1 ? "DejaVuSans-Bold.ttf" : style == 2 ? "DejaVuSans-Oblique.ttf" : "DejaVuSans.ttf";
}

Texture2D* TextureOf(Font& font)
{
    return dynamic_pptr_cast<Texture2D*>(PPtr<Object>(font.m_Texture.GetInstanceID()));
}

// Both upload paths go through this same order of sizes and styles, so their textures can be
// compared byte for byte. The caller destroys the font.
Font* CacheAllSizesAndStyles(const std::string& family)
{
    Font* font = NewDynamicFont({family}, 16);
    for (int size : {12, 16, 32})
        for (unsigned style : {0u, 1u, 2u})
            EXPECT_TRUE(CacheText(*font, kText, size, style));
    return font;
}
} // namespace

TEST(FontGL, CachedGlyphsMatchDirectFreeTypeRendering)
{
    SetUpFontTests();
    KeepGfxDevices keep;
    ASSERT_NE(nullptr, SharedTestGLDevice());
    GraphicsCaps savedCaps = gGraphicsCaps;
    SetDeviceCanUpdateTextureRect(true);

    // The reference faces come from a library of their own, so the transforms and sizes set here
    // do not touch the faces the font renders with.
    FT_Library library = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    for (const std::string family : {"DejaVu Sans", "DejaVu Serif"})
    {
        SCOPED_TRACE(family);
        Font* font = CacheAllSizesAndStyles(family);
        Texture2D& texture = *TextureOf(*font);
        const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
        const std::vector<uint8_t> pixels = ReadBackAlpha(texture);
        int compared = 0;
        for (const Font::CharacterInfo& entry : font->m_CharacterRects)
        {
            // An entry size of 0 means the font's own size, the 16 it was created with.
            const int size = entry.size == 0 ? 16 : entry.size;
            FT_Face face = nullptr;
            ASSERT_EQ(0, FT_New_Face(library, (FixtureFontFolder() + "/" + FaceFile(family, entry.style)).c_str(), 0, &face));
            // Entries are 16.16 fixed point: 0x10000 is 1.0. A missing bold face is widened by
            // 0x14000 = 1.25, a missing italic one slanted by 0x4000 = 0.25 of the height.
            // FT_Load_Glyph applies the matrix, so it has to be set before the load.
            FT_Matrix matrix = {0x10000, 0, 0, 0x10000};
            if ((entry.style & 1) && !(face->style_flags & FT_STYLE_FLAG_BOLD))
                matrix.xx = 0x14000;
            if ((entry.style & 2) && !(face->style_flags & FT_STYLE_FLAG_ITALIC))
                matrix.xy = 0x4000;
            FT_Set_Transform(face, &matrix, nullptr);
            // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 16 * 64 gives 16 pixels.
            FT_Set_Char_Size(face, 0, size * 64, 72, 72);
            ASSERT_EQ(0, FT_Load_Glyph(face, FT_Get_Char_Index(face, entry.index), FT_LOAD_NO_HINTING));
            ASSERT_EQ(0, FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL));
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
            if (w * h == 0)
            {
                EXPECT_EQ(0.0f, entry.uv.width * entry.uv.height);
                FT_Done_Face(face);
                continue;
            }
            EXPECT_EQ(w > h, entry.flipped);
            // Adding 0.5 rounds to the nearest texel, as a product such as 6.9999 would otherwise
            // truncate to 6. The bitmap's top row is expected at uv.y + uv.height, with later rows
            // at higher texture rows.
            const int tx = static_cast<int>(entry.uv.x * width + 0.5f);
            const int ty = static_cast<int>((entry.uv.y + entry.uv.height) * height + 0.5f);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // A flipped glyph takes h columns and w rows, with both axes reversed. For w =
                    // 3, h = 2, pixel (0, 0) lies at (tx + 1, ty + 2) and pixel (2, 1) at (tx,
                    // ty).
                    const int px = entry.flipped ? tx + (h - 1 - y) : tx + x;
                    const int py = entry.flipped ? ty + (w - 1 - x) : ty + y;
                    ASSERT_EQ(bitmap.buffer[y * bitmap.pitch + x], pixels[static_cast<size_t>(py) * width + px])
                        << "code " << entry.index << " size " << size << " style " << entry.style << " at " << x << "," << y;
                }
            // Counting the compared glyphs keeps the test from passing when the cache has too few
            // entries.
            ++compared;
            FT_Done_Face(face);
        }
        // Ten distinct glyphs with pixels, in three sizes and three styles.
        EXPECT_EQ(9 * 10, compared);

        // The CPU image path packs and uploads the same texture.
        SetDeviceCanUpdateTextureRect(false);
        Font* cpu = CacheAllSizesAndStyles(family);
        SetDeviceCanUpdateTextureRect(true);
        Texture2D& cpuTexture = *TextureOf(*cpu);
        ASSERT_EQ(width, cpuTexture.GetDataWidth());
        const std::vector<uint8_t> cpuPixels(cpuTexture.GetRawImageData(), cpuTexture.GetRawImageData() + pixels.size());
        // The CPU copy is checked first, then what was uploaded from it. Comparing inside
        // EXPECT_TRUE avoids printing whole textures on a mismatch.
        EXPECT_TRUE(cpuPixels == pixels);
        EXPECT_TRUE(ReadBackAlpha(cpuTexture) == pixels);
        DestroyFont(cpu);
        DestroyFont(font);
    }
    FT_Done_FreeType(library);
    gGraphicsCaps = savedCaps;
}
