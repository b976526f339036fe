// Fuzzes one material record, or one saved property sheet given to a
// material: read by the reader the first byte picks (streamed in either byte
// order, or by name against the record's type tree), then woken, its live
// sheet built, every pass of every sub-shader of its shader applied on the
// recording device (shadow casters too), and its values copied into another
// material, as a loaded material is used.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzMaterialRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/GrabPass.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
RecordingGfxDevice* s_Device = nullptr;
FuzzMaterialObjects s_Objects;
TypeTree* s_MaterialTree = nullptr;
TypeTree* s_SheetTree = nullptr;
// The colour space of every run (gamma or linear, as the input picks).
ScopedColorSpace* s_ColorSpace = nullptr;

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    s_Device = new RecordingGfxDevice();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    s_Objects = MakeFuzzMaterialObjects();
    s_ColorSpace = new ScopedColorSpace(kGammaColorSpace);

    Material* material = Material::CreateMaterial(*s_Objects.colorShader, 0);
    s_MaterialTree = new TypeTree();
    ProxyTransfer proxy(*s_MaterialTree, kNoTransferInstructionFlags, material, 0);
    material->VirtualRedirectTransfer(proxy);
    s_SheetTree = new TypeTree();
    ProxyTransfer sheetProxy(*s_SheetTree, kNoTransferInstructionFlags, &material->GetSavedProperties(), sizeof(OrvikPropertySheet));
    sheetProxy.Transfer(material->GetSavedProperties(), "Base");
    DestroySingleObject(material);
}

void ApplyEveryPass(Material& material, bool allowRecording)
{
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    Shader* shader = material.GetShader();
    Kromel::IntShader* runtime = shader != nullptr ? shader->GetShader() : nullptr;
    if (runtime == nullptr)
        return;
    for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
    {
        for (int p = 0; p < runtime->GetSubShader(s).GetPassCount(); ++p)
            material.SetPass(p, context, s, allowRecording);
        int passIndex = 0;
        if (shader->GetShadowCasterPassToUse(s, passIndex) != nullptr)
            material.SetShadowCasterPass(s, context);
        Kromel::Pass::ClearGrabPassFrameState();
    }
    // Out-of-range indices from a script apply nothing.
    material.SetPass(runtime->GetSubShader(0).GetPassCount(), context, 0, allowRecording);
    material.SetPassWithShader(0, s_Objects.colorShader, context, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 2 || size > (1 << 16))
        return 0;
    const uint8_t reader = data[0] % kFuzzMaterialReaderCount;
    const uint8_t options = data[1];
    s_Device->ClearCalls();
    s_ColorSpace->Set((options & kFuzzMaterialLinear) != 0 ? kLinearColorSpace : kGammaColorSpace);

    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    const bool sheetOnly = reader >= kFuzzSheetNative;
    if (sheetOnly)
    {
        material->Reset();
        material->SetShader(s_Objects.colorShader);
    }
    // The sheet alone is read streamed or by name, in the file's byte order.
    const FuzzRecordReader how = reader == kFuzzSheetNative     ? kFuzzReadStreamed
                                 : reader == kFuzzSheetTypeTree ? kFuzzReadByName
                                                                : static_cast<FuzzRecordReader>(reader);
    ReadFuzzedRecord(how, sheetOnly ? *s_SheetTree : *s_MaterialTree, data + 2, size - 2,
                     [&](auto& read)
                     {
                         if (sheetOnly)
                             read.Transfer(material->GetSavedProperties(), "Base");
                         else
                             material->VirtualRedirectTransfer(read);
                     });

    material->AwakeFromLoad(kAwakeLoadedFromDisk);
    if ((options & kFuzzMaterialSetShader) != 0)
        material->SetShader(s_Objects.colorShader);
    material->BuildProperties();
    const bool allowRecording = (options & kFuzzMaterialRecording) != 0;
    ApplyEveryPass(*material, allowRecording);
    material->GetActualRenderQueue();
    material->GetTag("RenderType", false, "");
    material->ComputeCRC();
    material->GetColor(Kromel::FastPropertyName("_Color"));
    material->GetTexture(Kromel::FastPropertyName("_MainTex"));

    Material* copy = Material::CreateMaterial(*s_Objects.colorShader, 0);
    copy->CopyPropertiesFromMaterial(*material);
    ApplyEveryPass(*copy, allowRecording);

    Material::ResetAllMaterialsCachedPasses();
    DestroySingleObject(copy);
    DestroySingleObject(material);
    Kromel::GetSharedPassContext().properties.Clear();
    return 0;
}
