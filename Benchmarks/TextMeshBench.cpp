// The text mesh cache.
//
// - textrendering/tmgen_hit_100: 100 cached strings (DejaVu Sans at 16
//   pixels, the same settings each) requested once per iteration, as a frame
//   of text components does, through TextMeshGenerator::Get; every request
//   hits. Peer "std": std::unordered_map lookups of the same 100 texts.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontFreeType.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextMeshGenerator;

namespace
{
// Measures repeated requests for text meshes that are already cached, next to plain hash map
// lookups of the same strings. The engine side requests each text once untimed to fill the cache,
// then times rounds of identical requests. It checks the cache size afterwards to prove that the
// rounds added nothing, and flushes the cache so that the next run starts empty.
const int kCachedStrings = 100;

std::vector<UTF16String> CachedTexts()
{
    std::vector<UTF16String> texts;
    // Gives "Score 0 of player 0" up to "Score 3663 of player 99". The player number keeps the
    // texts distinct; a duplicate would share an entry and break the size check in the engine
    // benchmark.
    for (int i = 0; i < kCachedStrings; ++i)
        texts.emplace_back(("Score " + std::to_string(i * 37) + " of player " + std::to_string(i)).c_str());
    return texts;
}

Font* NewTextMeshBenchFont()
{
    // The device outlives each call because it stays installed after the benchmark returns.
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
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string face = bytes.str();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontData.assign(face.begin(), face.end());
    font->m_FontNames = {"DejaVu Sans"};
    font->m_FontSize = 16;
    font->m_Texture = texture;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return font;
}

TextMeshGenerator* Request(const UTF16String& text, Font* font)
{
    // Both the filling pass and the timed pass go through here, so their settings cannot drift
    // apart and turn hits into misses.
    return TextMeshGenerator::Get(text, font, 0, 0, 0.0f, 4.0f, 1.0f, true, true, ColorRGBA32(255, 255, 255, 255), 0, 0);
}

void TmGenHit100Engine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    Font* font = NewTextMeshBenchFont();
    const std::vector<UTF16String> texts = CachedTexts();
    for (const UTF16String& text : texts)
        Request(text, font);
    for (auto _ : state)
        for (const UTF16String& text : texts)
            benchmark::DoNotOptimize(Request(text, font));
    // A timed request that created another entry would leave more than 100. The test also relies
    // on the cache being empty before the filling pass.
    if (TextMeshGenerator::GetCacheSize() != kCachedStrings)
        state.SkipWithError("a request missed the cache");
    // The cached meshes were made with this font, so they are dropped before the font and its
    // texture are destroyed.
    TextMeshGenerator::Flush();
    Object* texture = InstanceIDToObject(font->m_Texture.GetInstanceID());
    DestroySingleObject(font);
    DestroySingleObject(texture);
}
BENCHMARK(TmGenHit100Engine)->Name("textrendering/tmgen_hit_100/engine");

void TmGenHit100Std(benchmark::State& state)
{
    const std::vector<UTF16String> texts = CachedTexts();
    std::unordered_map<std::u16string, int> cache;
    std::vector<std::u16string> keys;
    for (const UTF16String& text : texts)
    {
        // The lookups use these separate copies, not the strings inside the map, so a hit has to
        // compare characters as well as hash them.
        keys.emplace_back(text.text.begin(), text.text.end());
        // The value is the map's size before the insertion, so the entries are numbered 0 to 99.
        cache.emplace(keys.back(), static_cast<int>(cache.size()));
    }
    for (auto _ : state)
        for (const std::u16string& key : keys)
            benchmark::DoNotOptimize(cache.find(key));
}
BENCHMARK(TmGenHit100Std)->Name("textrendering/tmgen_hit_100/std");
} // namespace
