// Materials.
//
// - shaders/property_block_find: finding a vector among the 8 records of a
//   property block (engine: MaterialPropertyBlock::FindVector, a linear scan
//   of the records) against std::unordered_map<int, Vector4f>::find over the
//   same names (peer "std"). Every name is looked up in turn.
// - shaders/set_pass_replay: 1,000 applications of a material's recorded
//   fixed-function pass (Material::SetPass replaying its display list)
//   through the threaded client, whose render thread replays them into the
//   null device, then the wait for the render thread; peer "naive": the same
//   device calls the replay makes (set-pass count, no programs, fog off,
//   lighting, colour, the four state blocks, the pass's texture combiners)
//   written one by one through the same client. The
//   counter allocs_per_call is the growth of live allocations per call.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

namespace
{
const int kBlockRecords = 8;

std::vector<Kromel::FastPropertyName> BlockNames()
{
    std::vector<Kromel::FastPropertyName> names;
    for (int i = 0; i < kBlockRecords; ++i)
        names.push_back(Kromel::FastPropertyName(("_BenchBlock" + std::to_string(i)).c_str()));
    return names;
}

void ShadersPropertyBlockFindEngine(benchmark::State& state)
{
    const std::vector<Kromel::FastPropertyName> names = BlockNames();
    MaterialPropertyBlock block;
    for (int i = 0; i < kBlockRecords; ++i)
        block.AddPropertyVector(names[i], Vector4f(static_cast<float>(i), 1.0f, 2.0f, 3.0f));
    size_t i = 0;
    for (auto _ : state)
    {
        const Vector4f* found = block.FindVector(names[i]);
        benchmark::DoNotOptimize(found);
        i = (i + 1) & (kBlockRecords - 1);
    }
}
BENCHMARK(ShadersPropertyBlockFindEngine)->Name("shaders/property_block_find/engine");

void ShadersPropertyBlockFindStd(benchmark::State& state)
{
    const std::vector<Kromel::FastPropertyName> names = BlockNames();
    std::unordered_map<int, Vector4f> map;
    for (int i = 0; i < kBlockRecords; ++i)
        map[names[i].index] = Vector4f(static_cast<float>(i), 1.0f, 2.0f, 3.0f);
    size_t i = 0;
    for (auto _ : state)
    {
        auto found = map.find(names[i].index);
        benchmark::DoNotOptimize(found->second);
        i = (i + 1) & (kBlockRecords - 1);
    }
}
BENCHMARK(ShadersPropertyBlockFindStd)->Name("shaders/property_block_find/std");

const int kPassesPerRound = 1000;

size_t LiveAllocations()
{
    MemoryManager& manager = GetMemoryManager();
    size_t count = 0;
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        if (BaseAllocator* allocator = manager.GetAllocatorAtIndex(i))
            count += allocator->GetNumberOfAllocations();
    return count;
}

// The engine, a threaded client over the null device, and a material of a
// fixed-function pass made through it.
struct ReplaySetup
{
    ReplaySetup()
    {
        StartEngineCoreForBenchmarks();
        Kromel::InitKromel();
        if (GetManagerPtrFromContext(ManagerContext::kScriptMapper) == nullptr)
            SetManagerPtrInContext(ManagerContext::kScriptMapper,
                                   Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
        SetOpenGLGfxDeviceFactory(nullptr);
        client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded));
        SetGfxDevice(client);
        shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript("Shader \"Bench/Replay\" { Properties { _Color (\"c\", Color) = (0.2, 0.6, 0.9, 1) } "
                          "SubShader { Pass { Blend SrcAlpha OneMinusSrcAlpha ZWrite Off Cull Off Color [_Color] } } }");
        material = Material::CreateMaterial(*shader, 0);
    }
    ~ReplaySetup()
    {
        Material::ResetAllMaterialsCachedPasses();
        DestroySingleObject(material);
        DestroySingleObject(shader);
        client->FinishRendering();
        SetGfxDevice(nullptr);
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    GfxDeviceClient* client = nullptr;
    Shader* shader = nullptr;
    Material* material = nullptr;
};

void ShadersSetPassReplayEngine(benchmark::State& state)
{
    ReplaySetup setup;
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    setup.material->SetPass(0, context, 0, true);
    const bool recorded =
        !setup.material->GetCachedSubShaders().empty() && setup.material->GetCachedSubShaders()[0].passes[0].displayList != nullptr;
    if (!recorded)
    {
        state.SkipWithError("the pass was not recorded");
        return;
    }
    setup.client->FinishRendering();
    const size_t before = LiveAllocations();
    for (auto _ : state)
    {
        for (int i = 0; i < kPassesPerRound; ++i)
            benchmark::DoNotOptimize(setup.material->SetPass(0, context, 0, true));
        setup.client->FinishRendering();
    }
    const double calls = static_cast<double>(state.iterations()) * kPassesPerRound;
    state.counters["allocs_per_call"] = calls > 0 ? (static_cast<double>(LiveAllocations()) - static_cast<double>(before)) / calls : 0.0;
}
BENCHMARK(ShadersSetPassReplayEngine)->Name("shaders/set_pass_replay/engine")->UseRealTime();

void ShadersSetPassReplayNaive(benchmark::State& state)
{
    ReplaySetup setup;
    GfxDeviceClient& client = *setup.client;
    GfxBlendState blendDesc;
    // SrcAlpha OneMinusSrcAlpha, as the pass's Blend line.
    blendDesc.srcBlend = 5;
    blendDesc.dstBlend = 10;
    GfxDepthState depthDesc;
    depthDesc.depthWrite = false;
    GfxRasterState rasterDesc;
    rasterDesc.cullMode = kCullOff;
    const DeviceBlendState* blend = client.CreateBlendState(blendDesc);
    const DeviceDepthState* depth = client.CreateDepthState(depthDesc);
    const DeviceRasterState* raster = client.CreateRasterState(rasterDesc);
    const DeviceStencilState* stencil = client.CreateStencilState(GfxStencilState());
    const ColorRGBAf color(0.2f, 0.6f, 0.9f, 1.0f);
    // The pass makes its combiners on the device the first time it applies.
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    setup.material->SetPass(0, context, 0, true);
    const TextureCombinersHandle combiners = setup.shader->GetShader()->GetSubShader(0).GetPass(0)->GetTextureCombiners();
    if (combiners.object == nullptr)
    {
        state.SkipWithError("the pass has no combiners");
        return;
    }
    const Kromel::PropertySheet* properties = setup.material->GetProperties();
    Kromel::SubProgram* noPrograms[kShaderTypeCount] = {};
    client.FinishRendering();
    for (auto _ : state)
    {
        for (int i = 0; i < kPassesPerRound; ++i)
        {
            client.AddSetPassStat();
            client.SetShadersMainThread(noPrograms, properties, context);
            client.DisableFFFog();
            client.SetFFLighting(false, false, kColorMatDisabled);
            client.SetFFColor(color);
            client.SetBlendState(blend, 0.0f);
            client.SetDepthState(depth);
            client.SetRasterState(raster);
            client.SetStencilState(stencil, 0);
            client.SetTextureCombiners(combiners, properties, context);
        }
        client.FinishRendering();
    }
}
BENCHMARK(ShadersSetPassReplayNaive)->Name("shaders/set_pass_replay/naive")->UseRealTime();
} // namespace
