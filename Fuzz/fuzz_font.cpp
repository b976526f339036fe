// Fuzzes one stored font: read by the reader the first byte picks (streamed in
// either byte order, by name against the current layout or against the
// version-3 grid layout), woken as a loaded font (faces from its embedded
// bytes, texture set up), then a fixed text cached at its size and at 0, and
// the width query that caches at the default size.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzFontRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/TextRendering/Font.h"
#include "Testing/RecordingGfxDevice.h"

using TextRenderingPrivate::Font;

namespace
{
RecordingGfxDevice* s_Device = nullptr;
TypeTree* s_FontTree = nullptr;
TypeTree* s_GridTree = nullptr;
Texture2D* s_Texture = nullptr;

void Initialize()
{
    s_Device = InitializeFontFuzzEngine();
    if (s_Device == nullptr)
        return;

    Font* font = static_cast<Font*>(Object::Produce(CLASS_Font, 0, kMemBaseObject, kCreateRegistered));
    s_FontTree = new TypeTree();
    ProxyTransfer proxy(*s_FontTree, kNoTransferInstructionFlags, font, 0);
    font->VirtualRedirectTransfer(proxy);
    DestroySingleObject(font);
    FuzzOldGridFont grid;
    s_GridTree = new TypeTree();
    ProxyTransfer gridProxy(*s_GridTree, kNoTransferInstructionFlags, &grid, sizeof(grid));
    gridProxy.Transfer(grid, "Base");
    s_Texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    s_Texture->Reset();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 1 || size > (1 << 20))
        return 0;
    const uint8_t reader = data[0] % 4;
    Font* font = static_cast<Font*>(Object::Produce(CLASS_Font, 0, kMemBaseObject, kCreateRegistered));
    font->Reset();
    ReadFuzzedRecord(reader == 3 ? kFuzzReadByName : static_cast<FuzzRecordReader>(reader), reader == 3 ? *s_GridTree : *s_FontTree,
                     data + 1, size - 1, [&](auto& read) { font->VirtualRedirectTransfer(read); });
    // References in the record name nothing of this process but the texture.
    font->m_Texture = s_Texture;
    font->m_DefaultMaterial = PPtr<Material>();
    font->AwakeFromLoad(kAwakeLoadedFromDisk);

    const UTF16String text("Hello, W\xc3\xb6rld!\n\tabc xyz \xe2\x80\x94");
    font->CacheFontForText(text.data(), text.length(), font->m_FontSize, font->m_DefaultStyle);
    font->CacheFontForText(text.data(), text.length(), 0, 3);
    font->GetNumCharactersThatFitWithinWidth(text, 200.0f, 0, 0);
    Rectf vert, uv;
    bool flipped = false;
    font->GetCharacterRenderInfo('H', 0, 0, vert, uv, flipped);
    font->GetCharacterWidth(0x161, 12, 1);
    DestroySingleObject(font);
    return 0;
}
