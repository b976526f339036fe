// Text layout.
//
// - textrendering/layout_10k: 10,000 characters of words (DejaVu Sans at 16
//   pixels, the glyphs cached beforehand) laid out and wrapped at 600 pixels
//   by the native text generator (Setup and ProcessString: positions,
//   kerning, wrapping, the quads and cursor positions). Peer "harfbuzz":
//   hb_shape of the same text with the same face at 16 pixels, the advances
//   summed and the lines broken at the last space before 600 pixels.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <hb.h>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontFreeType.h"
#include "Runtime/TextRendering/TextGenerator.h"

using TextRenderingPrivate::Font;
using TextRenderingPrivate::NativeTextGenerator;

namespace
{
// Times one fixed text of 10,000 characters being broken into lines, once by NativeTextGenerator
// and once by HarfBuzz with a greedy breaker. Both sides build the same string and read the same
// face file, so their input is identical. The engine side needs the core started, then a device
// and the FreeType library, before it can make a font. Setup and cleanup stay outside the timed
// loops, and each side reports its line count as a counter, so the two wrappings can be compared.
const char* const kLayoutFacePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kLayoutCharacters = 10000;
const float kLayoutWidth = 600.0f;
const int kLayoutSize = 16;

std::string LayoutFaceBytes()
{
    // Binary mode keeps the font bytes unchanged. A file that cannot be opened yields an empty
    // string rather than an error.
    std::ifstream in(kLayoutFacePath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Words of 2 to 9 letters (mixed case) with spaces and some punctuation,
// from a fixed sequence.
std::string LayoutText()
{
    std::string text;
    unsigned state = 12345;
    while (static_cast<int>(text.size()) < kLayoutCharacters)
    {
        state = state * 1103515245u + 12345u;
        // The unsigned arithmetic wraps at 32 bits, so each run gives the same sequence. The first
        // step gives 3554416254; shifted right by 16 that is 54236, whose remainder by 8 is 4, so
        // the first word has 6 letters.
        const int length = 2 + static_cast<int>((state >> 16) % 8);
        for (int i = 0; i < length && static_cast<int>(text.size()) < kLayoutCharacters; ++i)
        {
            state = state * 1103515245u + 12345u;
            const char base = ((state >> 20) % 7 == 0) ? 'A' : 'a';
            text.push_back(static_cast<char>(base + (state >> 16) % 26));
        }
        // Reuses the state left by the word's last letter. A comma takes the place of the space,
        // so the HarfBuzz loop sees no break point between the words around it. The size test
        // keeps the text at exactly 10,000 characters.
        if (static_cast<int>(text.size()) < kLayoutCharacters)
            text.push_back(((state >> 24) % 11 == 0) ? ',' : ' ');
    }
    return text;
}

Font* NewLayoutBenchFont()
{
    // Made once and kept for the life of the process, but installed again on each call, since
    // another benchmark may have set a different device.
    static GfxDeviceNull* s_Device = new GfxDeviceNull();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    gGraphicsCaps.maxTextureSize = 4096;
    gGraphicsCaps.npotTextures = 2;
    if (TextRenderingPrivate::GetFreeTypeLibrary() == nullptr)
        Font::InitializeClass();
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    Font* font = static_cast<Font*>(Object::Produce(CLASS_Font, 0, kMemBaseObject, kCreateRegistered));
    font->Reset();
    const std::string face = LayoutFaceBytes();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontData.assign(face.begin(), face.end());
    font->m_FontNames = {"DejaVu Sans"};
    font->m_FontSize = kLayoutSize;
    font->m_Texture = texture;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return font;
}

void Layout10kEngine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    Font* font = NewLayoutBenchFont();
    const UTF16String text(LayoutText().c_str());
    dynamic_array<UI::UIVertex> vertices;
    int lines = 0;
    auto layout = [&]
    {
        // The largest finite float as the height leaves the width as the limit that matters. The
        // generator is new on each pass, so its construction is timed too.
        NativeTextGenerator generator(text, font, ColorRGBA32(255, 255, 255, 255), 0, Vector2f(kLayoutWidth, 3.4028235e38f), false, 0, 1.0f,
                                      0, 4, true, 1.0f, true, false, &vertices);
        generator.Setup();
        generator.ProcessString();
        lines = static_cast<int>(generator.m_LineStarts.size());
    };
    // The glyphs go into the cache once, outside the timing.
    layout();
    for (auto _ : state)
    {
        layout();
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["lines"] = lines;
    // The texture's id is stored in the font, so it has to be looked up before the font is
    // destroyed.
    Object* texture = InstanceIDToObject(font->m_Texture.GetInstanceID());
    DestroySingleObject(font);
    DestroySingleObject(texture);
}
BENCHMARK(Layout10kEngine)->Name("textrendering/layout_10k/engine");

void Layout10kHarfBuzz(benchmark::State& state)
{
    const std::string bytes = LayoutFaceBytes();
    // Read-only mode leaves the blob pointing into bytes, so that string must outlive the blob and
    // the face and font built on it.
    hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    // 26.6 fixed point at 16 pixels per em.
    hb_font_set_scale(font, kLayoutSize * 64, kLayoutSize * 64);
    const std::string text = LayoutText();
    hb_buffer_t* buffer = hb_buffer_create();
    // 600 pixels times 64 is 38,400, in the same units as the advances.
    const int limit = static_cast<int>(kLayoutWidth * 64.0f);
    int lines = 0;
    for (auto _ : state)
    {
        // Shaping replaces the buffer's characters with glyphs, so each pass clears it, adds the
        // text and guesses the segment properties again.
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        // Greedy breaking at the last space that fits, else before the glyph.
        int x = 0, xAtSpace = -1;
        lines = 1;
        for (unsigned i = 0; i < count; ++i)
        {
            // The cluster is a byte offset into the UTF-8 text; as the text is plain ASCII, it is
            // the character index too.
            const bool space = text[infos[i].cluster] == ' ';
            if (space)
                xAtSpace = x;
            x += positions[i].x_advance;
            if (x > limit && !space)
            {
                // Carries over the width from the last space on: with that space at 37,000 and x
                // at 39,000, the new line starts at 2,000. Clearing xAtSpace keeps a space of the
                // finished line from being used again.
                x = xAtSpace >= 0 ? x - xAtSpace : positions[i].x_advance;
                xAtSpace = -1;
                ++lines;
            }
        }
        benchmark::DoNotOptimize(x);
    }
    state.counters["lines"] = lines;
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}
BENCHMARK(Layout10kHarfBuzz)->Name("textrendering/layout_10k/harfbuzz");
} // namespace
