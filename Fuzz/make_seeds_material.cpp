// Writes the seed corpus of fuzz_material: materials over the fuzzer's colour
// shader in each reader's form and with each option, a saved sheet alone,
// and the independent golden records of the material tests. Given a third
// folder (corpus/scene), also a level file for fuzz_scene holding materials
// over the demo game's shaders and texture in "sharedassets0.assets".
// Usage: make_seeds_material <source tree> <corpus folder> [<scene corpus folder>]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Fuzz/FuzzMaterialRecord.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/DemoGame/DemoGameTextures.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Serializes materials and property sheets into memory and saves each behind two bytes, the reader
// and the option flags. WriteWith owns the writer setup and takes the actual transfer as a
// callable, so whole materials and a lone sheet share one path. main installs a null graphics
// device before it makes the shared shader and texture, writes the seeds from live materials, then
// copies the golden records from the source tree. With a fourth argument it also builds a level
// file whose materials refer to another file's shader and texture. Failures are collected in one
// flag that decides the exit code.
template <bool kSwap, class Write> std::vector<uint8_t> WriteWith(Write&& transfer)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    transfer(write);
    // The cached writer has to be completed before the bytes are copied out, or data still held in
    // its cache would be missing from the result.
    write.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Goes through the material's virtual transfer, so the record holds what the class itself
// serializes. kSwap must match in the lambda's parameter and in WriteWith, as the writer type
// depends on it.
template <bool kSwap> std::vector<uint8_t> WriteMaterial(Material& material)
{
    return WriteWith<kSwap>([&](StreamedBinaryWrite<kSwap>& write) { material.VirtualRedirectTransfer(write); });
}

// Puts the two header bytes in front of the record. A folder that does not exist makes the open
// fail, the stream stays failed through the writes, and the result is false.
bool Save(const std::string& path, uint8_t reader, uint8_t options, const std::vector<uint8_t>& record)
{
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(reader));
    out.put(static_cast<char>(options));
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    return bool(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::fprintf(stderr, "usage: make_seeds_material <source tree> <corpus folder> [<scene corpus folder>]\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    // Static, because the engine keeps this address after the two calls below and may still use it
    // while the program shuts down.
    static GfxDeviceNull device;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    const FuzzMaterialObjects objects = MakeFuzzMaterialObjects();
    const std::string folder = argv[2];
    bool ok = true;

    Material* material = Material::CreateMaterial(*objects.colorShader, 0);
    material->SetName("Seed");
    material->SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
    material->SetFloat(Kromel::FastPropertyName("_Gloss"), 0.75f);
    material->SetFloat(Kromel::FastPropertyName("_Src"), 5.0f);
    material->SetTexture(Kromel::FastPropertyName("_MainTex"), objects.texture);
    material->SetTextureScale(Kromel::FastPropertyName("_MainTex"), Vector2f(2.0f, 2.0f));
    // Written straight into the saved sheet and not through SetFloat, so that the record carries a
    // float under a name the shader does not declare.
    material->GetSavedProperties().m_Floats[Kromel::FastPropertyName("_NotInTheShader")] = 3.0f;
    material->EnableKeyword("FUZZ_KW_A");
    material->EnableKeyword("FUZZ_KW_B");
    material->SetCustomRenderQueue(2500);
    // The native, linear and type tree seeds hold the same unswapped record; they differ only in
    // their two header bytes. The same goes for the two swapped ones.
    ok &= Save(folder + "/material_native", kFuzzMaterialNative, kFuzzMaterialRecording, WriteMaterial<false>(*material));
    ok &= Save(folder + "/material_native_linear", kFuzzMaterialNative, kFuzzMaterialLinear, WriteMaterial<false>(*material));
    ok &= Save(folder + "/material_swapped", kFuzzMaterialSwapped, kFuzzMaterialRecording, WriteMaterial<true>(*material));
    ok &= Save(folder + "/material_tree", kFuzzMaterialTypeTree, 0, WriteMaterial<false>(*material));
    ok &= Save(folder + "/material_tree_swapped", kFuzzMaterialTypeTreeSwapped, kFuzzMaterialLinear, WriteMaterial<true>(*material));
    // This is a reference into the material, so the sheet has to be serialized before the material
    // is destroyed. The bytes are a copy and serve both sheet seeds.
    OrvikPropertySheet& sheet = material->GetSavedProperties();
    const std::vector<uint8_t> sheetBytes = WriteWith<false>([&](StreamedBinaryWrite<false>& write) { write.Transfer(sheet, "Base"); });
    ok &= Save(folder + "/sheet_native", kFuzzSheetNative, kFuzzMaterialRecording, sheetBytes);
    ok &= Save(folder + "/sheet_tree", kFuzzSheetTypeTree, kFuzzMaterialLinear, sheetBytes);
    DestroySingleObject(material);

    // A material without shader, given one after loading.
    Material* bare = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    bare->Reset();
    bare->SetName("Bare");
    ok &= Save(folder + "/material_bare", kFuzzMaterialNative, kFuzzMaterialSetShader, WriteMaterial<false>(*bare));
    DestroySingleObject(bare);

    // Pairs each golden file with the reader that fits its byte order: the "le" files go to native
    // readers and the "be" file to the swapped one. A wrong pairing would still write a seed, but
    // its fields would be read with their bytes reversed.
    const struct
    {
        const char* name;
        uint8_t reader;
        uint8_t options;
    } goldens[] = {{"golden_material_le.bin", kFuzzMaterialNative, kFuzzMaterialSetShader},
                   {"golden_material_be.bin", kFuzzMaterialSwapped, kFuzzMaterialSetShader | kFuzzMaterialLinear},
                   {"golden_property_sheet_repeated_le.bin", kFuzzSheetNative, kFuzzMaterialRecording}};
    for (const auto& golden : goldens)
    {
        std::ifstream in(std::string(argv[1]) + "/Runtime/Shaders/Tests/Data/" + golden.name, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as an empty record. That counts as a failure, and no
        // seed of two bare header bytes is written for it.
        ok &= !record.empty() && Save(folder + "/" + golden.name, golden.reader, golden.options, record);
    }
    if (argc == 4)
    {
        // The demo's "Demo/Unlit Colour" shader is local ID 2 of its shared
        // assets, its first texture local ID kDemoTextureFirstLocalID.
        SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
        const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
        // Ties the in-memory shader and texture, known here by instance ID, to a file index and a
        // local ID, so the materials' references can be written as pointing into the shared
        // assets.
        writer.MapReference(objects.colorShader->GetInstanceID(), shared, 2);
        writer.MapReference(objects.texture->GetInstanceID(), shared, kDemoTextureFirstLocalID);
        Material* tint = Material::CreateMaterial(*objects.colorShader, 0);
        tint->SetName("LevelTint");
        // Set directly in the saved sheet, as is the undeclared float below, without going through
        // the material's setters.
        tint->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = ColorRGBAf(0.2f, 0.6f, 0.9f, 1.0f);
        tint->GetSavedProperties().m_Floats[Kromel::FastPropertyName("_LevelUndeclared")] = 2.0f;
        tint->SetShaderKeywords(std::string("DEMO_TINT"));
        Material* textured = Material::CreateMaterial(*objects.colorShader, 0);
        textured->SetName("LevelTextured");
        textured->SetTexture(Kromel::FastPropertyName("_MainTex"), objects.texture);
        textured->SetTextureOffset(Kromel::FastPropertyName("_MainTex"), Vector2f(0.5f, 0.0f));
        textured->SetCustomRenderQueue(3000);
        // Local IDs count per file: 2 here is the second material of this level, while the 2
        // mapped above is the shader in the external file.
        writer.AddObject(1, *tint);
        writer.AddObject(2, *textured);
        std::string error;
        // The materials were added by reference and must live until the file is written. A failure
        // prints the error and clears the flag, but the cleanup below still runs.
        if (!writer.WriteToFile(std::string(argv[3]) + "/materials_level", &error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            ok = false;
        }
        DestroySingleObject(textured);
        DestroySingleObject(tint);
    }
    return ok ? 0 : 1;
}
