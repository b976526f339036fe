// The peer of the stored-blob reads: the same bytes copied into a buffer
// allocated for each iteration, as a read allocates its blob.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline void CopyBytesAsPeer(benchmark::State& state, const uint8_t* bytes, size_t size)
{
    for (auto _ : state)
    {
        std::vector<uint8_t> copy(size);
        std::memcpy(copy.data(), bytes, size);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
