// Fuzzes text layout: arbitrary UTF-16 text with its settings through the
// scripts' generator (ScriptingTextGenerator::GetStringRenderInfo, with best
// fit, anchors and wrap modes) and the text mesh cache (TextMeshGenerator::
// Get), on a dynamic font embedding the installed DejaVu Sans.
//
// Input: a 10-byte header, then the text's UTF-16 code units:
//   0 flags: rich text (1), best fit (2), horizontal overflow (4), vertical
//     overflow (8), pixel correction (16), fit extents to the text (32)
//   1 alignment (mod 4, 3 = the anchor's), 2 anchor (mod 10, 9 = none)
//   3 tab size (signed), 4 font size, 5 best-fit minimum, 6 best-fit maximum
//   7 line spacing (signed, in tenths), 8-9 width in pixels (little end;
//   0 = no wrapping for the cache)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Fuzz/FuzzFontRecord.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontFreeType.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Utilities/UTF8.h"
#include "Testing/RecordingGfxDevice.h"

using namespace TextRenderingPrivate;

namespace
{
const size_t kHeader = 10;
RecordingGfxDevice* s_Device = nullptr;
Font* s_Font = nullptr;

void Initialize()
{
    s_Device = InitializeFontFuzzEngine();
    if (s_Device == nullptr)
        return;
    // FreeType's library, as the class initialisation of start-up makes it
    // (without it no face loads and every glyph has width 0).
    if (GetFreeTypeLibrary() == nullptr)
        Font::InitializeClass();

    s_Font = MakeFuzzDejaVuFont();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < kHeader || size > (1 << 17))
        return 0;
    const uint8_t flags = data[0];
    const int alignment = data[1] % 4;
    const int anchor = data[2] % 10;
    const float tabSize = static_cast<float>(static_cast<int8_t>(data[3]));
    const int fontSize = data[4];
    const int minSize = data[5];
    const int maxSize = data[6];
    const float lineSpacing = 0.1f * static_cast<float>(static_cast<int8_t>(data[7]));
    const float width = static_cast<float>(data[8] | (data[9] << 8));

    UTF16String text;
    text.text.resize((size - kHeader) / 2);
    if (!text.text.empty())
        std::memcpy(text.text.data(), data + kHeader, text.text.size() * 2);

    // The scripts' generator reads UTF-8: lone surrogates are dropped.
    std::string utf8;
    ConvertUTF16toUTF8(text.data(), text.text.size(), utf8);
    ScriptingTextGenerator generator;
    ScriptingTextGenerator::GetStringRenderInfo(
        generator, utf8, s_Font, ColorRGBA32(255, 255, 255, 255), fontSize, lineSpacing, 0, (flags & 1) != 0, (flags & 2) != 0, minSize,
        maxSize, (flags & 8) ? ScriptingTextGenerator::kVerticalOverflow : ScriptingTextGenerator::kVerticalWrap,
        (flags & 4) ? ScriptingTextGenerator::kHorizontalOverflow : ScriptingTextGenerator::kHorizontalWrap, (flags & 32) != 0, anchor,
        Vector2f(width, width * 0.5f), Vector2f(0.5f, 0.5f), true, false);

    if (TextMeshGenerator* entry = TextMeshGenerator::Get(text, s_Font, anchor, alignment, width, tabSize, lineSpacing, (flags & 1) != 0,
                                                          (flags & 16) != 0, ColorRGBA32(255, 255, 255, 255), fontSize, 0))
    {
        const RectT<float> rect(0.0f, 0.0f, width, width);
        entry->GetCursorPosition(rect, text.length() / 2);
        entry->GetCursorIndexAtPosition(rect, Vector2f(width * 0.5f, 10.0f));
    }
    // Keep one input's glyphs and meshes out of the next.
    TextMeshGenerator::Flush();
    s_Font->ResetCachedTexture();
    return 0;
}
