// Fuzzes procedural textures from data: a procedural package, material or
// texture read by the reader the second byte picks and woken; or a package
// of fuzzed bytes packed for a material of fixed inputs and generated once on
// the calling thread (the uploads go to the recording device).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSubstanceRecord.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
// No code here deletes the device or the system. Initialize hands both to engine-wide globals, so
// one pair serves each input until the process ends.
RecordingGfxDevice* s_Device = nullptr;
SubstanceSystem* s_System = nullptr;

void Initialize()
{
    // Initialize runs again for each input, so this early return is what keeps a later call from
    // allocating another device and system.
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    s_Device = new RecordingGfxDevice();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    // A system without worker in place of the class's own: the target steps it.
    s_System = new SubstanceSystem(false);
    SubstanceArchive::g_SubstanceSystem = s_System;
}

void ReadAndWake(int classID, FuzzRecordReader reader, const uint8_t* data, size_t size)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
    // The reader is chosen at run time and each kind has its own type, so the lambda takes `auto&`
    // and forwards to the object's virtual transfer.
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(classID), data, size, [&](auto& read) { object->VirtualRedirectTransfer(read); });
    object->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (classID == CLASS_ProceduralTexture)
    {
        ProceduralTexture& texture = *static_cast<ProceduralTexture*>(object);
        // The buffer holds 64 texels, enough for 8 x 8, so pixels are read only when both baked
        // sides lie in 1..8. A 16 x 4 texture would also have 64 texels but is skipped. The upload
        // below runs whatever the size.
        std::vector<ColorRGBA32> colors(64);
        if (texture.GetBakedParameters().width > 0 && texture.GetBakedParameters().width <= 8 && texture.GetBakedParameters().height > 0 &&
            texture.GetBakedParameters().height <= 8)
            texture.GetPixels32(0, 0, 0, 0, colors.data());
        texture.UploadToGfxDevice();
    }
    DestroySingleObject(object);
}

void PackAndGenerate(const uint8_t* data, size_t size)
{
    if (size < sizeof(FuzzSubstanceHeader))
        return;
    FuzzSubstanceHeader header;
    // The input has no guaranteed alignment, so the header is copied out, not cast in place. An
    // input of exactly the header's size leaves an empty package.
    std::memcpy(&header, data, sizeof(header));
    data += sizeof(header);
    size -= sizeof(header);

    SubstanceArchive* package = FuzzMake<SubstanceArchive>(CLASS_SubstanceArchive);
    package->GetPackageData().assign(data, data + size);
    ProceduralMaterial* material = FuzzMake<ProceduralMaterial>(CLASS_ProceduralMaterial);
    material->SetName("fuzzed");
    material->SetPrototypeName("fuzzed");
    material->SetSubstancePackage(package);
    if (header.flags & 1)
        material->SetFlag(kProceduralConstSizeAndSeed);
    if (header.flags & 2)
        material->SetFlag(kProceduralReadable);
    // The mask keeps the exponent in 0..7, so a side is at most 128 texels: a header value of 13
    // gives 5, which is 32 texels.
    const float log2Size = static_cast<float>(header.log2Size & 7);
    AddFuzzSubstanceInput(*material, "$outputsize", 8, 100, log2Size);
    AddFuzzSubstanceInput(*material, "$randomseed", 4, 101, 3.0f);
    AddFuzzSubstanceInput(*material, "tint", 3, 102, 0.5f);
    AddFuzzSubstanceInput(*material, "scale", 4, 103, 2.0f);
    AddFuzzSubstanceInput(*material, "picture", 5, 104, 0.0f);
    Texture2D* picture = nullptr;
    if (header.flags & 4)
    {
        picture = FuzzMake<Texture2D>(CLASS_Texture2D);
        picture->InitTexture(4, 4, kTexFormatRGBA32, 0);
    }
    // The slot is added even when `picture` is null, so the material has a texture slot with or
    // without a picture.
    material->AddTextureInputSlot(picture);
    std::vector<ProceduralTexture*> textures;
    for (uint32_t uid = 1; uid <= 3; ++uid)
    {
        ProceduralTexture* texture = FuzzMake<ProceduralTexture>(CLASS_ProceduralTexture);
        // Both halves carry the same number, so uid 2 becomes 0x0000000200000002. The cast must
        // come before the shift, because shifting a 32-bit value by 32 is undefined.
        texture->SetSubstanceTextureUID((static_cast<uint64_t>(uid) << 32) | uid);
        texture->SetFormat(header.outputFormat & 3);
        texture->SetMipmaps(uid == 2 ? 0 : 1);
        texture->FixNormalUsageAndFormatAtRuntime();
        texture->SetOwner(material);
        material->GetTextures().push_back(texture);
        material->GetTexturePointers().push_back(texture);
        // This separate list outlives the material, which is destroyed before its textures.
        textures.push_back(texture);
    }

    std::vector<ProceduralMaterial*> batch(1, material);
    ProceduralMaterial::PackSubstances(batch);
    // Without a handle after packing there is nothing to generate, and control goes straight to
    // the clean-up.
    if (SubstanceHandle_* handle = material->GetSubstanceHandle())
    {
        // Outputs of graphs whose size this material does not set stay small too.
        SubstanceInputDesc_ desc;
        // The first non-zero result ends the walk over the inputs. The type is compared as well as
        // the name, because the value pushed is a pair of integers: an exponent of 5 sends {5, 5}.
        for (uint32_t index = 0; substanceHandleGetInputDesc(handle, index, &desc) == 0; ++index)
            if (std::strcmp(desc.identifier, "$outputsize") == 0 && desc.inputType == 8)
            {
                const int32_t small[2] = {static_cast<int32_t>(log2Size), static_cast<int32_t>(log2Size)};
                substanceHandlePushSetInput(handle, 0, index, 8, small, 0);
            }
        s_System->QueueSubstance(material);
        // The system has no worker, so its threaded step is called here, after queueing and before
        // the main update.
        s_System->UpdateThreaded();
        s_System->Update(false);
    }
    // The material goes first, while the textures, picture and package it was given still exist.
    DestroySingleObject(material);
    for (ProceduralTexture* texture : textures)
        DestroySingleObject(texture);
    if (picture != nullptr)
        DestroySingleObject(picture);
    DestroySingleObject(package);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // This repeats the start-up call, for drivers that do not call LLVMFuzzerInitialize.
    Initialize();
    if (size < 2)
        return 0;
    // Values without a named target fall through to PackAndGenerate. That path uses no reader, so
    // it takes its header from byte 1 on, where the others start their record at byte 2.
    const uint8_t target = data[0] % 4;
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>(data[1] % 4);
    if (target == kFuzzSubstanceArchive)
        ReadAndWake(CLASS_SubstanceArchive, reader, data + 2, size - 2);
    else if (target == kFuzzSubstanceMaterial)
        ReadAndWake(CLASS_ProceduralMaterial, reader, data + 2, size - 2);
    else if (target == kFuzzSubstanceTexture)
        ReadAndWake(CLASS_ProceduralTexture, reader, data + 2, size - 2);
    else
        PackAndGenerate(data + 1, size - 1);
    return 0;
}
