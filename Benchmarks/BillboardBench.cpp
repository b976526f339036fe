// The checksums the billboard batch manager takes of every registered asset
// before each camera renders, against zlib's crc32 over the same bytes in the
// same pieces.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include <cstring>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardChecks.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"

namespace
{
// 1,000 unchanged assets of 8 images and an 8-vertex, 6-triangle outline.
const std::vector<Billboard>& ChecksumAssets()
{
    // The lambda runs once, on the first call, and both checksum benchmarks then read the same
    // vector. They fetch it ahead of their timed loops, so building the assets is not measured.
    static const std::vector<Billboard> assets = []
    {
        std::vector<Billboard> out(1000);
        for (size_t a = 0; a < out.size(); ++a)
        {
            Billboard& b = out[a];
            b.width = 2.0f + a * 0.01f;
            b.bottom = 0.5f;
            b.height = 3.0f;
            for (int i = 0; i < 8; ++i)
            {
                // Eight tiles 0.125 wide fill a row, and an asset takes one of four rows 0.25
                // high, so coordinates stay within 0 to 1: image 7 of asset 3 starts at (0.875,
                // 0.75).
                b.imageTexCoords.push_back(Vector4f(i * 0.125f, (a % 4) * 0.25f, 0.125f, 0.25f));
                b.rotated.push_back(static_cast<UInt8>(i & 1));
            }
            // Two columns by four rows; v / 2 is an integer division, so vertex 5 lands at (1,
            // 0.66).
            for (int v = 0; v < 8; ++v)
                b.vertices.push_back(Vector2f((v % 2) * 1.0f, (v / 2) * 0.33f));
            // Triple t covers vertices t to t + 2. The last one, 5, 6, 7, ends on the outline's
            // highest vertex, and the six make 18 indices.
            for (UInt16 t = 0; t < 6; ++t)
                b.indices.insert(b.indices.end(), {t, static_cast<UInt16>(t + 1), static_cast<UInt16>(t + 2)});
        }
        return out;
    }();
    return assets;
}

void ChecksumsEngine(benchmark::State& state)
{
    const std::vector<Billboard>& assets = ChecksumAssets();
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const Billboard& b : assets)
            sum += billboard::ComputeImageCRC(b) ^ billboard::ComputeGeometryCRC(b);
        benchmark::DoNotOptimize(sum);
    }
}

// Continues a running CRC, so chained calls give the CRC of the joined bytes. zlib answers a null
// pointer with its starting value instead of continuing, so the vectors passed here have to hold
// data, as those of ChecksumAssets do.
uLong Feed(uLong crc, const void* data, size_t size)
{
    return crc32_z(crc, static_cast<const Bytef*>(data), size);
}

void ChecksumsZlib(benchmark::State& state)
{
    const std::vector<Billboard>& assets = ChecksumAssets();
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const Billboard& b : assets)
        {
            // The order of the pieces is part of the result: width, height, bottom, then the
            // images. Starting from 0 begins a new checksum.
            uLong image = Feed(0, &b.width, 4);
            image = Feed(image, &b.height, 4);
            image = Feed(image, &b.bottom, 4);
            image = Feed(image, b.imageTexCoords.data(), b.imageTexCoords.size() * sizeof(Vector4f));
            image = Feed(image, b.rotated.data(), b.rotated.size());
            uLong geometry = Feed(0, b.vertices.data(), b.vertices.size() * sizeof(Vector2f));
            geometry = Feed(geometry, b.indices.data(), b.indices.size() * sizeof(UInt16));
            sum += static_cast<uint32_t>(image ^ geometry);
        }
        benchmark::DoNotOptimize(sum);
    }
}
// 100,000 instances of 4-vertex, 6-index outlines spread over four slots.
struct SubmitData
{
    SubmitData()
    {
        for (int s = 0; s < 4; ++s)
        {
            slots[s].vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
            slots[s].indices = {0, 1, 2, 0, 2, 3};
            pointers[s] = &slots[s];
        }
        for (uint32_t i = 0; i < kInstances; ++i)
        {
            // The slot number travels in the top byte of the record's fourth float. Instance 5
            // gives slot 1 and the word 0x01000000; memcpy keeps those bits, where a numeric
            // conversion would change them.
            const uint32_t slotWord = (i % 4) << 24;
            float slotFloat;
            std::memcpy(&slotFloat, &slotWord, 4);
            // The grid is 317 wide: instance 1000 gets 49 as its first value and 3 as its third. A
            // record is eight floats, the step SubmitEngine uses to find a batch's first instance.
            const float record[8] = {float(i % 317), 0.0f, float(i / 317), slotFloat, 1.0f, 2.0f, 0.5f, 0.0f};
            instances.insert(instances.end(), record, record + 8);
        }
        vertices.resize(size_t(kInstances) * 4 * kBillboardVertexStride);
        indices.resize(size_t(kInstances) * 6);
        // Holds the vertex bytes followed by the index bytes, the layout SubmitMemcpy reads back.
        source.resize(vertices.size() + indices.size() * sizeof(uint16_t), 1);
    }
    static constexpr uint32_t kInstances = 100000;
    Billboard slots[4];
    // Points into this object's own slots, so a copied SubmitData would still refer to the
    // original's.
    const Billboard* pointers[4];
    std::vector<float> instances;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint8_t> source;
};

SubmitData& GetSubmitData()
{
    static SubmitData data;
    return data;
}

// The null device with a dynamic buffer in memory: what the expansion
// writes lands in the device's chunk, nothing is drawn.
class BenchBatchDevice : public GfxDeviceNull
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
};

// The device's batches hold at most 65,535 vertices: the 100,000 instances go
// as batches of 16,383 (what a submission of that size does).
void SubmitEngine(benchmark::State& state)
{
    SubmitData& d = GetSubmitData();
    InitializeBillboardBatchManager();
    BenchBatchDevice device;
    // The device lives on this function's stack, so the previous one has to be back in place
    // before returning.
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&device);
    ChannelAssigns channels;
    const uint32_t perBatch = 16383;
    const void* const* pointers = reinterpret_cast<const void* const*>(d.pointers);
    for (auto _ : state)
    {
        // 16,383 instances make 65,532 vertices, and one more would make 65,536, past the limit.
        // The 100,000 take seven batches, the last with 1,702 instances.
        for (uint32_t first = 0; first < SubmitData::kInstances; first += perBatch)
        {
            const uint32_t count = std::min(perBatch, SubmitData::kInstances - first);
            device.BeginDynamicBatching(channels, 29, kBillboardVertexStride, nullptr, count * 4, count * 6, kPrimitiveTriangles);
            // The last argument counts floats, not instances: a full batch passes 131,064.
            device.DynamicBatchBillboards(pointers, 4, d.instances.data() + size_t(first) * 8, count * 8);
            benchmark::DoNotOptimize(GetDynamicBatchState().writtenVertices);
            device.EndDynamicBatching(kTransformNoScale);
        }
        benchmark::ClobberMemory();
    }
    SetGfxDevice(previous);
}

// The same output bytes copied from a prepared buffer.
void SubmitMemcpy(benchmark::State& state)
{
    SubmitData& d = GetSubmitData();
    for (auto _ : state)
    {
        std::memcpy(d.vertices.data(), d.source.data(), d.vertices.size());
        std::memcpy(d.indices.data(), d.source.data() + d.vertices.size(), d.indices.size() * sizeof(uint16_t));
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(SubmitEngine)->Name("graphics/billboard_submit_100k/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(SubmitMemcpy)->Name("graphics/billboard_submit_100k/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(ChecksumsEngine)->Name("graphics/billboard_checksums_1000/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(ChecksumsZlib)->Name("graphics/billboard_checksums_1000/zlib")->Unit(benchmark::kMicrosecond);
