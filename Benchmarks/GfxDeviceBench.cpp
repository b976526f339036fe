// Gathering a GPU program's parameter values into its value block.
//
// - gfxdevice/prepare_values: one PrepareValues of a program with 16 vectors
//   and 4 matrices whose values are in the material's property sheet (a
//   528-byte block: 16 x 16 + 4 x 68 bytes). Peer "memcpy": a
//   plain copy of the same number of bytes from a prepared source. The
//   counter allocs_per_call is the change in live blocks of every labelled
//   allocator over the run, per call (0: nothing allocated and kept).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

namespace
{
const int kVectors = 16;
const int kMatrices = 4;

struct PrepareValuesData
{
    PrepareValuesData()
    {
        for (int i = 0; i < kVectors; ++i)
        {
            const std::string name = "_BenchVector" + std::to_string(i);
            params.AddVectorParam(i, kShaderParamFloat, 4, name.c_str(), -1, nullptr);
            sheet.SetVector(Kromel::FastPropertyName(name.c_str()).index, Vector4f(float(i), 1.0f, 2.0f, 3.0f));
        }
        for (int i = 0; i < kMatrices; ++i)
        {
            const std::string name = "_BenchMatrix" + std::to_string(i);
            params.AddMatrixParam(kVectors + i, kShaderParamFloat, name.c_str(), 4, 4, -1, nullptr);
            Matrix4x4f m;
            m.SetIdentity();
            sheet.SetMatrix(Kromel::FastPropertyName(name.c_str()).index, m);
        }
        params.MakeReady();
        block.resize(params.GetValuesSize());
        source.resize(params.GetValuesSize(), 7);
    }

    GpuProgramParameters params;
    Kromel::PropertySheet sheet;
    std::vector<uint8_t> block;
    std::vector<uint8_t> source;
};

PrepareValuesData& GetData()
{
    static PrepareValuesData s_Data;
    return s_Data;
}

size_t LiveAllocations()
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

void GfxDevicePrepareValuesEngine(benchmark::State& state)
{
    GfxDeviceNull device;
    SetGfxDevice(&device);
    PrepareValuesData& data = GetData();
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    const size_t before = LiveAllocations();
    for (auto _ : state)
    {
        uint8_t* end = data.params.PrepareValues(&data.sheet, context, data.block.data(), data.block.data(), nullptr, nullptr);
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
    }
    const size_t after = LiveAllocations();
    state.counters["allocs_per_call"] = static_cast<double>(after - before) / static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(data.block.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.block.size()));
    SetGfxDevice(nullptr);
}

void GfxDevicePrepareValuesMemcpy(benchmark::State& state)
{
    PrepareValuesData& data = GetData();
    for (auto _ : state)
    {
        std::memcpy(data.block.data(), data.source.data(), data.block.size());
        benchmark::DoNotOptimize(data.block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.block.size()));
}
} // namespace

BENCHMARK(GfxDevicePrepareValuesEngine)->Name("gfxdevice/prepare_values/engine");
BENCHMARK(GfxDevicePrepareValuesMemcpy)->Name("gfxdevice/prepare_values/memcpy");
