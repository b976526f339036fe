// Shader property lookups and render-state block resolution.
//
// - shaders/property_lookup: 64 vector lookups per iteration through the
//   chain material sheet → global sheet (32 names in each, in a mixed
//   order). Peer "std": the same names (their interned indices) in two
//   std::unordered_map, searched in the same order with the same fallback.
// - shaders/state_block_resolve: a block whose blend, depth and cull values
//   are four material properties; one resolve = the state key over its
//   property list, the cached entry for that key (already built) and its
//   device states. No peer. allocs_per_call: the change in live blocks of
//   every labelled allocator over the run, per call.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState.h"

namespace
{
const int kLookupNames = 64;

struct LookupData
{
    LookupData()
    {
        for (int i = 0; i < kLookupNames; ++i)
        {
            const std::string text = "_BenchLookup" + std::to_string(i);
            const int name = Kromel::FastPropertyName(text.c_str()).index;
            const Vector4f value(float(i), 1.0f, 2.0f, 3.0f);
            if (i % 2 == 0)
            {
                material.SetVector(name, value);
                stdMaterial[name] = value;
            }
            else
            {
                context.properties.SetVector(name, value);
                stdGlobal[name] = value;
            }
            // A fixed mixed order: the lookups do not walk the names in index order.
            order.push_back(name);
        }
        for (size_t i = 0; i < order.size(); ++i)
            std::swap(order[i], order[(i * 37 + 11) % order.size()]);
    }

    Kromel::PropertySheet material;
    Kromel::ShaderPassContext context;
    std::unordered_map<int, Vector4f> stdMaterial;
    std::unordered_map<int, Vector4f> stdGlobal;
    std::vector<int> order;
};

LookupData& GetLookupData()
{
    static LookupData s_Data;
    return s_Data;
}

size_t LiveShaderBenchAllocations()
{
    MemoryManager& manager = GetMemoryManager();
    size_t count = 0;
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        if (BaseAllocator* allocator = manager.GetAllocatorAtIndex(i))
            count += allocator->GetNumberOfAllocations();
    }
    return count;
}

void ShadersPropertyLookupEngine(benchmark::State& state)
{
    LookupData& data = GetLookupData();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int name : data.order)
        {
            Kromel::PropertyLocation location;
            sum += Kromel::shaderprops::GetVector(&data.material, data.context, name, location).x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLookupNames);
}

void ShadersPropertyLookupStd(benchmark::State& state)
{
    LookupData& data = GetLookupData();
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int name : data.order)
        {
            const Vector4f* value = &zero;
            auto own = data.stdMaterial.find(name);
            if (own != data.stdMaterial.end())
                value = &own->second;
            else
            {
                auto global = data.stdGlobal.find(name);
                if (global != data.stdGlobal.end())
                    value = &global->second;
            }
            sum += value->x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLookupNames);
}

void ShadersStateBlockResolveEngine(benchmark::State& state)
{
    GfxDeviceNull device;
    SetGfxDevice(&device);
    {
        const int src = Kromel::FastPropertyName("_BenchSrcBlend").index;
        const int dst = Kromel::FastPropertyName("_BenchDstBlend").index;
        const int zWrite = Kromel::FastPropertyName("_BenchZWrite").index;
        const int cull = Kromel::FastPropertyName("_BenchCull").index;
        Kromel::PropertySheet material;
        material.SetFloat(src, 5.0f);
        material.SetFloat(dst, 10.0f);
        material.SetFloat(zWrite, 0.0f);
        material.SetFloat(cull, 2.0f);
        Kromel::ShaderPassContext context;
        Kromel::ShaderState block;
        block.blend.srcBlend = Kromel::MakeFloatVal(1.0f, src);
        block.blend.destBlend = Kromel::MakeFloatVal(0.0f, dst);
        block.depth.zWrite = Kromel::MakeFloatVal(1.0f, zWrite);
        block.raster.cullMode = Kromel::MakeFloatVal(2.0f, cull);
        dynamic_array<int> shaderList(kMemShader);
        block.FindPropsAffectingStateBlocks(&material, shaderList);
        block.BuildDeviceStates(0, &material, context);
        // Warm: the material's key is built once before the run.
        block.BuildDeviceStates(Kromel::ComputeStateBlockValuesHash(shaderList, &material, context), &material, context);

        const size_t before = LiveShaderBenchAllocations();
        for (auto _ : state)
        {
            const uint32_t key = Kromel::ComputeStateBlockValuesHash(shaderList, &material, context);
            block.BuildDeviceStates(key, &material, context);
            const Kromel::ShaderState::DeviceStates* entry = block.FindDeviceStates(key);
            benchmark::DoNotOptimize(entry);
        }
        const size_t after = LiveShaderBenchAllocations();
        state.counters["allocs_per_call"] = static_cast<double>(after - before) / static_cast<double>(state.iterations());
        state.counters["entries"] = static_cast<double>(block.GetDeviceStateCount());
    }
    SetGfxDevice(nullptr);
}
} // namespace

BENCHMARK(ShadersPropertyLookupEngine)->Name("shaders/property_lookup/engine");
BENCHMARK(ShadersPropertyLookupStd)->Name("shaders/property_lookup/std");
BENCHMARK(ShadersStateBlockResolveEngine)->Name("shaders/state_block_resolve/engine");
