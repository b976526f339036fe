// Fuzzes a skin's styles: the five styles of a skin read by the reader the
// first byte picks (streamed in either byte order, or by name against the
// record's type tree), then a button, a toggle, a label and a window's frame
// drawn with them on the recording device, through a layout, a mouse-down
// and a repaint, as scripts' OnGUI does with a loaded skin. References in
// the record name instance IDs (no file), so they may name any object.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzGUIDraw.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSkinRecord.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
RecordingGfxDevice* s_Device = nullptr;
TypeTree* s_Tree = nullptr;
Texture2D* s_Texture = nullptr;

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    s_Device = new RecordingGfxDevice();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    InitGUIState();
    // An object references in the record may name (a texture of 8 × 8).
    s_Texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    s_Texture->InitTexture(8, 8, kTexFormatRGBA32);
    FuzzSkin skin;
    s_Tree = new TypeTree();
    ProxyTransfer proxy(*s_Tree, kNoTransferInstructionFlags, &skin, sizeof(skin));
    proxy.Transfer(skin, "Base");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_Ready = (Initialize(), s_Device != nullptr);
    if (!s_Ready || size < 1)
        return 0;
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>(data[0] & 3);
    FuzzSkin skin;
    ReadFuzzedRecord(reader, *s_Tree, data + 1, size - 1, [&](auto& read) { read.Transfer(skin, "Base"); });
    DrawWithFuzzedSkin({&skin.box, &skin.button, &skin.toggle, &skin.label, &skin.window}, *s_Device);
    return 0;
}
