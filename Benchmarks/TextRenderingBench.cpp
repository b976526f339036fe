// Fonts.
//
// - textrendering/glyph_cache_1000: 1,000 distinct glyphs of DejaVu Sans at 16
//   pixels cached into an empty glyph cache (engine: Font::CacheFontForText
//   on a dynamic font embedding the face, through the CPU-image path, so one
//   texture upload per call, on the null device) against a plain loop of
//   FT_Set_Char_Size, FT_Load_Glyph, FT_Render_Glyph and a copy of each
//   bitmap into a buffer (peer "freetype"). The cache's texture is made large
//   enough for all of them beforehand, so no rebuild is timed.
// - textrendering/char_width_10k: Font::GetCharacterWidth of each of 10,000
//   cached characters (codes 32 to 10,031: the ASCII table and the sorted
//   table) against std::unordered_map<unsigned, float>::find over the same
//   entries (peer "std").
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Benchmarks/BenchEngine.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontFreeType.h"

using TextRenderingPrivate::Font;

namespace
{
// Runs two pairs of font benchmarks: filling a glyph cache against a bare FreeType loop, and
// reading cached character widths against a hash map. The engine benchmarks start the core,
// install the null device and then build a dynamic font around the face file. Each pair works from
// the same list of codes or widths, built before the timing starts. The device, the capabilities
// and the texture update switch are global state, so each benchmark sets what it depends on.
const char* const kFacePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kGlyphCount = 1000;
const int kWidthCount = 10000;

std::string FaceBytes()
{
    // The bytes are read untranslated; a file that cannot be opened gives an empty string.
    std::ifstream in(kFacePath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The first 1,000 codes from '!' on that the face has.
std::vector<UInt16> GlyphCodes(FT_Face face)
{
    std::vector<UInt16> codes;
    // Index 0 is FreeType's answer for a character the face lacks, so such codes are passed over.
    // The bound of 0x10000 keeps each code within the 16 bits of UInt16. A face with too few
    // characters gives a shorter list.
    for (unsigned code = 33; code < 0x10000 && static_cast<int>(codes.size()) < kGlyphCount; ++code)
        if (FT_Get_Char_Index(face, code) != 0)
            codes.push_back(static_cast<UInt16>(code));
    return codes;
}

GfxDeviceNull* BenchDevice()
{
    // One device serves all calls and is never deleted, as it stays installed after a benchmark
    // ends.
    static GfxDeviceNull* s_Device = new GfxDeviceNull();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    gGraphicsCaps.maxTextureSize = 4096;
    gGraphicsCaps.npotTextures = 2;
    // Class initialisation as start-up runs it: FreeType's library.
    if (TextRenderingPrivate::GetFreeTypeLibrary() == nullptr)
        Font::InitializeClass();
    return s_Device;
}

Font* NewBenchFont(int fontSize)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    Font* font = static_cast<Font*>(Object::Produce(CLASS_Font, 0, kMemBaseObject, kCreateRegistered));
    font->Reset();
    const std::string face = FaceBytes();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontData.assign(face.begin(), face.end());
    font->m_FontNames = {"DejaVu Sans"};
    font->m_FontSize = fontSize;
    // The texture is a separate object that the font refers to by instance id, so whoever destroys
    // the font must destroy the texture too; DestroyBenchFont does both.
    font->m_Texture = texture;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return font;
}

void DestroyBenchFont(Font* font)
{
    // Resolved first, because the id can no longer be read once the font is gone.
    Object* texture = InstanceIDToObject(font->m_Texture.GetInstanceID());
    DestroySingleObject(font);
    DestroySingleObject(texture);
}

void GlyphCache1000Engine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    BenchDevice();
    // Selects the CPU-image path for this benchmark. The switch is global, so it is set back to
    // true at the end.
    TextRenderingPrivate::SetDeviceCanUpdateTextureRect(false);
    Font* font = NewBenchFont(16);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    FT_New_Face(library, kFacePath, 0, &face);
    const std::vector<UInt16> codes = GlyphCodes(face);
    // Set before the first reset. 1024 x 1024 leaves about 1,048 pixels for each of 1,000 glyphs,
    // roughly a 32 x 32 square, which is ample at 16 pixels.
    font->m_TexWidth = font->m_TexHeight = 1024;
    for (auto _ : state)
    {
        // Emptying the cache is kept out of the timing. Without the reset, later iterations would
        // find the glyphs already cached.
        state.PauseTiming();
        font->ResetCachedTexture();
        state.ResumeTiming();
        const bool cached = font->CacheFontForText(codes.data(), static_cast<int>(codes.size()), 16, 0);
        benchmark::DoNotOptimize(cached);
    }
    // Each code must have exactly one entry and the width must be unchanged; anything else means
    // that the timing covered different work.
    if (font->m_CharacterRects.size() != codes.size() || font->m_TexWidth != 1024)
        state.SkipWithError("the cache was rebuilt");
    DestroyBenchFont(font);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    TextRenderingPrivate::SetDeviceCanUpdateTextureRect(true);
}
BENCHMARK(GlyphCache1000Engine)->Name("textrendering/glyph_cache_1000/engine")->Unit(benchmark::kMillisecond);

void GlyphCache1000FreeType(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    FT_New_Face(library, kFacePath, 0, &face);
    const std::vector<UInt16> codes = GlyphCodes(face);
    std::vector<unsigned char> texture(1024 * 1024);
    for (auto _ : state)
    {
        unsigned x = 0, y = 0, rowHeight = 0;
        // A width of 0 means the same as the height. The size is in 1/64 points, and at 72 dots
        // per inch a point is a pixel, so this asks for 16 pixels.
        FT_Set_Char_Size(face, 0, 16 * 64, 72, 72);
        for (UInt16 code : codes)
        {
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_HINTING) != 0 ||
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
                continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // Fills rows from left to right with a one-pixel gap. At x = 1010 a glyph 13 wide just
            // fits (1024), while one 14 wide (1025) opens a new row below the tallest glyph of the
            // current one.
            if (x + bitmap.width + 1 > 1024)
            {
                x = 0;
                y += rowHeight + 1;
                rowHeight = 0;
            }
            // Rows that would fall below the buffer are dropped. The pitch, not the width, leads
            // from one bitmap row to the next, and the cast keeps the product signed, as the pitch
            // can be negative.
            for (unsigned r = 0; r < bitmap.rows && y + r < 1024; ++r)
                std::memcpy(texture.data() + (y + r) * 1024 + x, bitmap.buffer + static_cast<long>(r) * bitmap.pitch, bitmap.width);
            x += bitmap.width + 1;
            rowHeight = std::max(rowHeight, bitmap.rows);
        }
        benchmark::DoNotOptimize(texture.data());
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(GlyphCache1000FreeType)->Name("textrendering/glyph_cache_1000/freetype")->Unit(benchmark::kMillisecond);

// 10,000 entries filed as the cache files them (no rasterising).
Font* NewWidthFont(std::unordered_map<unsigned, float>* peer)
{
    Font* font = NewBenchFont(16);
    for (int i = 0; i < kWidthCount; ++i)
    {
        const unsigned code = 32u + static_cast<unsigned>(i);
        // Widths run from 1 to 17 and repeat: code 32 gets 1, code 48 gets 17 and code 49 gets 1
        // again.
        const float width = 1.0f + static_cast<float>(i % 17);
        font->AddCharacterInfoEntry(Rectf(0, 0, 0.01f, 0.01f), Rectf(0, 0, 8, -12), width, static_cast<int>(code), false, 0, 0);
        if (peer != nullptr)
            (*peer)[code] = width;
    }
    return font;
}

void CharWidth10kEngine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    BenchDevice();
    Font* font = NewWidthFont(nullptr);
    for (auto _ : state)
    {
        float sum = 0.0f;
        // Covers the same codes that NewWidthFont filed, 32 to 10,031, so each lookup asks for an
        // existing entry.
        for (int i = 0; i < kWidthCount; ++i)
            sum += font->GetCharacterWidth(32u + static_cast<unsigned>(i));
        benchmark::DoNotOptimize(sum);
    }
    DestroyBenchFont(font);
}
BENCHMARK(CharWidth10kEngine)->Name("textrendering/char_width_10k/engine");

void CharWidth10kStd(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    BenchDevice();
    std::unordered_map<unsigned, float> widths;
    // The font is needed just to fill the map with the same entries, so it is destroyed before the
    // timing.
    Font* font = NewWidthFont(&widths);
    DestroyBenchFont(font);
    for (auto _ : state)
    {
        // The widths are small whole numbers, so the float sum is exact: 588 full cycles of 153
        // plus 1 + 2 + 3 + 4 make 89,974.
        float sum = 0.0f;
        for (int i = 0; i < kWidthCount; ++i)
        {
            auto it = widths.find(32u + static_cast<unsigned>(i));
            sum += it != widths.end() ? it->second : 0.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(CharWidth10kStd)->Name("textrendering/char_width_10k/std");
} // namespace
