// CRC-32 of the engine against zlib's, on the same random buffers. "naive" is
// the plain byte-table loop over the engine's CRCInit table.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "Runtime/Utilities/CRC.h"

namespace
{
// Keeps one buffer for sizes up to 4,096 bytes and one for larger sizes, so the two registered
// cases do not evict each other. A different size in the same slot refills the buffer that earlier
// references point to.
const std::vector<uint8_t>& RandomBuffer(size_t size)
{
    static std::vector<uint8_t> s_Small, s_Large;
    std::vector<uint8_t>& buffer = size <= 4096 ? s_Small : s_Large;
    if (buffer.size() != size)
    {
        // The fixed seed gives the same bytes in every run, and the three implementations read the
        // same buffer.
        std::mt19937 gen(1234);
        buffer.resize(size);
        for (uint8_t& b : buffer)
            b = static_cast<uint8_t>(gen());
    }
    return buffer;
}

void CRCEngine(benchmark::State& state, int64_t size)
{
    const std::vector<uint8_t>& data = RandomBuffer(static_cast<size_t>(size));
    for (auto _ : state)
        benchmark::DoNotOptimize(CRCDone(CRCFeed(CRCBegin(), data.data(), data.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void CRCZlib(benchmark::State& state, int64_t size)
{
    const std::vector<uint8_t>& data = RandomBuffer(static_cast<size_t>(size));
    // zlib takes 0 as the start value and does the initial and final inversion itself, so there is
    // no separate begin or done step.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32_z(0, data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void CRCNaive(benchmark::State& state, int64_t size)
{
    const std::vector<uint8_t>& data = RandomBuffer(static_cast<size_t>(size));
    // Fetched before the loop, so obtaining the table is not timed.
    const uint32_t* table = CRCInit();
    for (auto _ : state)
    {
        uint32_t crc = CRCBegin();
        for (uint8_t b : data)
            crc = (crc >> 8) ^ table[(crc ^ b) & 0xFF];
        benchmark::DoNotOptimize(CRCDone(crc));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

// Registered by name so that the size is not appended to it.
const int s_RegisterUtilitiesBenchmarks = []()
{
    const struct
    {
        const char* name;
        int64_t size;
    } cases[] = {{"crc32_4KiB", 4096}, {"crc32_1MiB", 1 << 20}};
    for (const auto& c : cases)
    {
        const std::string prefix = std::string("utilities/") + c.name + "/";
        // Copied into the lambdas by value, since they run long after the cases array has gone.
        const int64_t size = c.size;
        benchmark::RegisterBenchmark((prefix + "engine").c_str(), [size](benchmark::State& s) { CRCEngine(s, size); });
        benchmark::RegisterBenchmark((prefix + "zlib").c_str(), [size](benchmark::State& s) { CRCZlib(s, size); });
        benchmark::RegisterBenchmark((prefix + "naive").c_str(), [size](benchmark::State& s) { CRCNaive(s, size); });
    }
    return 0;
}();
} // namespace
