// Fuzzes rich-text markup: arbitrary UTF-16 (after two bytes: the size scale
// and the base size) through GetFormatString, the format stack over every
// change, and the glyph cache with the changes, on a dynamic font embedding
// the installed DejaVu Sans.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Fuzz/FuzzFontRecord.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/RichText.h"
#include "Testing/RecordingGfxDevice.h"

using namespace TextRenderingPrivate;

namespace
{
RecordingGfxDevice* s_Device = nullptr;
Font* s_Font = nullptr;

void Initialize()
{
    s_Device = InitializeFontFuzzEngine();
    if (s_Device == nullptr)
        return;

    s_Font = MakeFuzzDejaVuFont();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 2 || size > (1 << 16))
        return 0;
    const float scale = 0.25f * static_cast<float>(data[0] % 16);
    const int baseSize = data[1] % 64;
    UTF16String text;
    text.text.resize((size - 2) / 2);
    if (!text.text.empty())
        std::memcpy(text.text.data(), data + 2, text.text.size() * 2);

    std::vector<TextFormatChange> changes;
    GetFormatString(text, changes, scale);
    TextFormat base;
    base.size = baseSize;
    FormatStack stack(base);
    for (const TextFormatChange& change : changes)
        stack.PushFormat(change);
    s_Font->CacheFontForText(text.data(), text.length(), baseSize, 0, changes);
    // Keep the cache from carrying one input's glyphs into the next.
    s_Font->ResetCachedTexture();
    return 0;
}
