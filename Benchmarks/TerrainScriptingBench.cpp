// bindings/terrain_get_heights_513: TerrainData.GetHeights of all 513 x 513
// samples from C# (a new float[513, 513] each time) against copying the same
// float bytes between buffers made beforehand (the peer "memcpy"), and
// against making an array of the same shape from C# in the same runtime and
// writing each of its pages once (the peer "mono": what such a read cannot go
// below, since the runtime maps a new array of this size afresh and each page
// costs a fault when first written).
// bindings/terrain_sample_height: 100,000 Terrain.SampleHeight calls from C#
// on a 513 x 513 terrain against an empty internal call with the same
// arguments in the same runtime (the peer "mono").
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchScripting.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"

namespace
{
const int kHeightmapResolution = 513;
const int kSamplesPerRun = 100000;

float EmptySampleHeight(MonoObject*, const Vector3f*)
{
    return 0.0f;
}

MonoClass* BenchTerrainClass()
{
    StartEngineCoreForBenchmarks();
    MonoManager* manager = GetBenchMonoManager();
    static bool s_Registered = false;
    if (manager != nullptr && !s_Registered)
    {
        mono::dangerous_add_raw_internal_call("BenchTerrain::EmptySampleHeight", reinterpret_cast<const void*>(&EmptySampleHeight));
        s_Registered = true;
    }
    return manager != nullptr ? manager->GetMonoClassWithAssemblyName("BenchTerrain", "", "Assembly-CSharp.dll") : nullptr;
}

MonoObject* InvokeFactory(MonoClass* klass, const char* name)
{
    MonoMethod* method = klass != nullptr ? mono::class_get_method_from_name(klass, name, 0) : nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = method != nullptr ? mono::runtime_invoke(method, nullptr, nullptr, &exception) : nullptr;
    return exception == nullptr ? result : nullptr;
}

// A managed loop over the subject a factory of the benchmark class makes,
// held from the collector while it runs; the objects go afterwards.
void RunTerrainLoop(benchmark::State& state, const char* factory, const char* loop, int count)
{
    MonoClass* klass = BenchTerrainClass();
    MonoObject* subject = InvokeFactory(klass, factory);
    const uint32_t handle = subject != nullptr ? mono::gchandle_new(subject, 0) : 0;
    RunManagedBenchLoop(state, klass, loop, subject, count);
    if (handle != 0)
        mono::gchandle_free(handle);
    InvokeFactory(klass, "DestroyAll");
}

void RunHeightsLoop(benchmark::State& state, const char* loop)
{
    RunTerrainLoop(state, "MakeData", loop, 1);
    state.SetBytesProcessed(state.iterations() * kHeightmapResolution * kHeightmapResolution * int64_t(sizeof(float)));
}

void GetHeightsEngine(benchmark::State& state)
{
    RunHeightsLoop(state, "Heights");
}

void GetHeightsMono(benchmark::State& state)
{
    RunHeightsLoop(state, "HeightsFloor");
}

void GetHeightsMemcpy(benchmark::State& state)
{
    const size_t count = size_t(kHeightmapResolution) * kHeightmapResolution;
    std::vector<float> stored(count), read(count);
    for (size_t i = 0; i < count; ++i)
        stored[i] = float(i & 255) / 255.0f;
    for (auto _ : state)
    {
        std::memcpy(read.data(), stored.data(), count * sizeof(float));
        benchmark::DoNotOptimize(read.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(count * sizeof(float)));
}

void RunSampleLoop(benchmark::State& state, const char* loop)
{
    RunTerrainLoop(state, "MakeTerrain", loop, kSamplesPerRun);
}

void SampleHeightEngine(benchmark::State& state)
{
    RunSampleLoop(state, "Samples");
}

void SampleHeightMono(benchmark::State& state)
{
    RunSampleLoop(state, "EmptySamples");
}
} // namespace

BENCHMARK(GetHeightsEngine)->Name("bindings/terrain_get_heights_513/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(GetHeightsMemcpy)->Name("bindings/terrain_get_heights_513/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(GetHeightsMono)->Name("bindings/terrain_get_heights_513/mono")->Unit(benchmark::kMicrosecond);
BENCHMARK(SampleHeightEngine)->Name("bindings/terrain_sample_height/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(SampleHeightMono)->Name("bindings/terrain_sample_height/mono")->Unit(benchmark::kMicrosecond);
