/*
 * Builds a shader variant collection and a compute shader in memory and gets them into the demo
 * game's "sharedassets0.assets". Each object is made on first use and kept in a file-wide pointer,
 * so a reference to the collection written into another file and the collection itself carry the
 * same instance ID. The fixed local file IDs tie the two sides together. ReleaseDemoGpuPrograms
 * ends this shared state, and a later call builds fresh objects.
 */
#include "Tools/DemoGame/DemoGpuPrograms.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
ShaderVariantCollection* s_Collection = nullptr;
ComputeShader* s_Compute = nullptr;

// Returns null when the object cannot be produced; the pointer then stays null, so the next call
// tries again.
ShaderVariantCollection* DemoCollection()
{
    if (s_Collection != nullptr)
        return s_Collection;
    s_Collection = static_cast<ShaderVariantCollection*>(ProduceBuilderObject(CLASS_ShaderVariantCollection));
    if (s_Collection == nullptr)
        return nullptr;
    s_Collection->SetName("DemoPreloadedVariants");
    Shader* unlit = GetDemoUnlitColourShader();
    Shader* lit = GetDemoLitShader();
    struct Listed
    {
        Shader* shader;
        int passType;
        std::vector<std::string> keywords;
    } const listed[] = {
        {unlit, 0, {}},
        {unlit, 0, {"DEMO_TINT"}},
        {lit, 4, {"SHADOWS_OFF", "LIGHTMAP_OFF"}},
        {lit, 5, {"DIRECTIONAL"}},
        // No forward-base pass in the unlit shader, no shadow-collector pass
        // in the lit one.
        {unlit, 4, {}},
        {lit, 9, {}},
    };
    // The list and the header's constant must change together, or the build stops here.
    static_assert(sizeof(listed) / sizeof(listed[0]) == kDemoWarmupVariantCount);
    for (const Listed& entry : listed)
        s_Collection->AddVariant(entry.shader, entry.passType, KeywordNamesToMask(entry.keywords));
    return s_Collection;
}

ComputeShaderResource DemoResource(const char* name, int bindPoint)
{
    ComputeShaderResource resource;
    resource.name.Init(name);
    resource.bindPoint = bindPoint;
    return resource;
}

ComputeShader* DemoCompute()
{
    if (s_Compute != nullptr)
        return s_Compute;
    s_Compute = static_cast<ComputeShader*>(ProduceBuilderObject(CLASS_ComputeShader));
    if (s_Compute == nullptr)
        return nullptr;
    s_Compute->SetName("DemoParticles");
    // One variant per renderer: 0 at level 50 carries GLSL text, 2 at level 40 a short placeholder
    // string. The buffer layout and the kernel's bindings are the same in both.
    for (int renderer : {0, 2})
    {
        ComputeShaderVariant variant;
        variant.targetRenderer = renderer;
        variant.targetLevel = renderer == 0 ? 50 : 40;
        ComputeShaderCB globals;
        globals.name.Init("DemoGlobals");
        globals.byteSize = 32;
        for (const char* name : {"_DeltaTime", "_Gravity"})
        {
            ComputeShaderParam param;
            param.name.Init(name);
            param.type = 0;
            // The list is still empty for the first name only, so _DeltaTime gets offset 0 and one
            // column, _Gravity offset 16 and four. With four-byte components _Gravity ends at 16 +
            // 4 * 4 = 32, the buffer's byteSize.
            param.offset = globals.params.empty() ? 0 : 16;
            param.colCount = globals.params.empty() ? 1 : 4;
            param.rowCount = 1;
            globals.params.push_back(param);
        }
        variant.constantBuffers.push_back(globals);
        ComputeShaderKernel kernel;
        kernel.name.Init("CSMove");
        kernel.cbs = {DemoResource("DemoGlobals", 0)};
        // Direct3D numbers read-only buffers and textures in one range, so _Spawn takes 1 beside
        // _Noise at 0.
        kernel.inBuffers = {DemoResource("_Spawn", 1)};
        kernel.outBuffers = {DemoResource("_Particles", 0)};
        kernel.textures = {DemoResource("_Noise", 0)};
        ComputeShaderBuiltinSampler sampler;
        sampler.sampler = 1;
        kernel.builtinSamplers = {sampler};
        const char* code = renderer == 0 ? "#version 430\nlayout(local_size_x = 64) in;\nvoid main() {}\n" : "DXBC-demo";
        const UInt8* bytes = reinterpret_cast<const UInt8*>(code);
        // The length leaves out the terminating zero: "DXBC-demo" is stored as 9 bytes.
        kernel.code.assign(bytes, bytes + std::char_traits<char>::length(code));
        variant.kernels.push_back(kernel);
        s_Compute->GetVariants().push_back(variant);
    }
    return s_Compute;
}
} // namespace

// Gives a null reference, and adds no external file, when there is no collection.
PPtr<Object> ReferenceDemoVariantCollection(SerializedFileWriter& writer)
{
    ShaderVariantCollection* collection = DemoCollection();
    if (collection == nullptr)
        return PPtr<Object>();
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    // The local ID must be the one AddDemoGpuProgramsToSharedAssets writes the collection under,
    // or the reference would miss it.
    writer.MapReference(collection->GetInstanceID(), shared, kDemoVariantCollectionLocalID);
    return PPtr<Object>(collection->GetInstanceID());
}

// Adds each object to the file and to the preload list. If one cannot be made, the other is still
// written; if preloadData is of another class, nothing is.
void AddDemoGpuProgramsToSharedAssets(SerializedFileWriter& writer, Object& preloadData)
{
    if (!preloadData.IsDerivedFrom(CLASS_PreloadData))
        return;
    PreloadData& preload = static_cast<PreloadData&>(preloadData);
    if (ShaderVariantCollection* collection = DemoCollection())
    {
        writer.AddObject(kDemoVariantCollectionLocalID, *collection);
        preload.m_Assets.push_back(PPtr<Object>(collection->GetInstanceID()));
    }
    if (ComputeShader* compute = DemoCompute())
    {
        writer.AddObject(kDemoComputeShaderLocalID, *compute);
        preload.m_Assets.push_back(PPtr<Object>(compute->GetInstanceID()));
    }
}

void ReleaseDemoGpuPrograms()
{
    if (s_Collection != nullptr)
        DestroySingleObject(s_Collection);
    if (s_Compute != nullptr)
        DestroySingleObject(s_Compute);
    // Without the reset, the next use would return a destroyed object.
    s_Collection = nullptr;
    s_Compute = nullptr;
}
