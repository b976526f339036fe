// Materials.
//
// - shaders/property_block_find: finding a vector among the 8 records of a
//   property block (engine: MaterialPropertyBlock::FindVector, a linear scan
//   of the records) against std::unordered_map<int, Vector4f>::find over the
//   same names (peer "std"). Every name is looked up in turn.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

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
} // namespace
