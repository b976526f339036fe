// Writes the seed corpus of fuzz_computeshader: a compute shader with a
// variant for the fuzz device's renderer (two kernels sharing a parameter
// name across two constant buffers, every kind of resource) and one for
// renderer 0, in each reader's form, with two option bytes; and a level file
// for fuzz_scene holding a shader variant collection (over the demo's unlit
// shader in "sharedassets0.assets") and that compute shader.
// Usage: make_seeds_computeshader <computeshader corpus folder> <scene corpus folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Fuzz/FuzzComputeShaderRecord.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
ComputeShaderResource Resource(const char* name, int bindPoint)
{
    ComputeShaderResource resource;
    resource.name.Init(name);
    resource.bindPoint = bindPoint;
    return resource;
}

ComputeShaderVariant MakeVariant(int renderer)
{
    ComputeShaderVariant variant;
    variant.targetRenderer = renderer;
    for (int b = 0; b < 2; ++b)
    {
        ComputeShaderCB cb;
        cb.name.Init(b == 0 ? "Globals" : "PerKernel");
        cb.byteSize = b == 0 ? 48 : 16;
        for (const char* name : {"_Shared", b == 0 ? "_Time" : "_Scale", "_Tail"})
        {
            ComputeShaderParam param;
            param.name.Init(name);
            param.offset = static_cast<int>(cb.params.size()) * (b == 0 ? 16 : 4);
            param.colCount = 4;
            cb.params.push_back(param);
        }
        variant.constantBuffers.push_back(cb);
    }
    for (int k = 0; k < 2; ++k)
    {
        ComputeShaderKernel kernel;
        kernel.name.Init(k == 0 ? "CSMain" : "CSReduce");
        kernel.cbs = {Resource(k == 0 ? "Globals" : "PerKernel", k)};
        kernel.textures = {Resource("_Input", 0)};
        ComputeShaderBuiltinSampler sampler;
        sampler.sampler = 3;
        sampler.bindPoint = 1;
        kernel.builtinSamplers = {sampler};
        kernel.inBuffers = {Resource("_Data", 2)};
        kernel.outBuffers = {Resource("_Result", 0), Resource("_Input", 1)};
        kernel.code.assign(static_cast<size_t>(5 + k), static_cast<UInt8>(0xC0 + k));
        variant.kernels.push_back(kernel);
    }
    return variant;
}

bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteSeedFile(path, bytes);
}

// The record by name reads the same bytes as streamed: the tree only names
// the fields.
bool SaveRecord(const std::string& path, uint8_t reader, uint8_t options, const std::vector<uint8_t>& record)
{
    std::vector<uint8_t> bytes{reader, options};
    bytes.insert(bytes.end(), record.begin(), record.end());
    return SaveFile(path, bytes);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: make_seeds_computeshader <computeshader corpus folder> <scene corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    if (!IsGfxDevice())
        SetGfxDevice(ORVIK_NEW(GfxDeviceNull, kMemGfxDevice)());
    const std::string folder = argv[1];
    ComputeShader* compute = static_cast<ComputeShader*>(Object::Produce(CLASS_ComputeShader, 0, kMemBaseObject, kCreateRegistered));
    compute->SetName("FuzzCompute");
    compute->GetVariants().push_back(MakeVariant(0));
    compute->GetVariants().push_back(MakeVariant(kFuzzComputeRenderer));
    const std::vector<uint8_t> native = WriteObjectRecord<false>(*compute);
    const std::vector<uint8_t> swapped = WriteObjectRecord<true>(*compute);
    bool ok = true;
    for (uint8_t options : {0, 37})
    {
        const std::string suffix = "_" + std::to_string(options);
        ok = ok && SaveRecord(folder + "/streamed" + suffix, 0, options, native);
        ok = ok && SaveRecord(folder + "/streamed_swapped" + suffix, 1, options, swapped);
        ok = ok && SaveRecord(folder + "/by_name" + suffix, 2, options, native);
        ok = ok && SaveRecord(folder + "/by_name_swapped" + suffix, 3, options, swapped);
    }

    // The level for fuzz_scene: the collection lists two variants of the
    // demo's unlit colour shader (local ID 2 of "sharedassets0.assets").
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    Shader* unlit = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    writer.MapReference(unlit->GetInstanceID(), shared, 2);
    ShaderVariantCollection* collection = CreateShaderVariantCollection();
    collection->SetName("FuzzVariants");
    collection->AddVariant(unlit, 0, ShaderKeywordSet());
    collection->AddVariant(unlit, 0, KeywordNamesToMask({"DEMO_TINT"}));
    collection->AddVariant(unlit, 8, KeywordNamesToMask({"SHADOWS_DEPTH", "FUZZ_UNKNOWN"}));
    writer.AddObject(1, *collection);
    writer.AddObject(2, *compute);
    std::string error;
    ok = ok && writer.WriteToFile(std::string(argv[2]) + "/gpuprograms_level", &error);
    if (!error.empty())
        std::fprintf(stderr, "%s\n", error.c_str());
    DestroySingleObject(collection);
    DestroySingleObject(unlit);
    DestroySingleObject(compute);
    return ok ? 0 : 1;
}
