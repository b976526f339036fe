// The threaded device client in front of the null device.
//
// - gfxdevice/command_ring: the main thread records small commands (a world
//   matrix, then a draw of one range) into the 8 MiB command ring while the
//   render thread replays them into the null device; bytes/s of command data.
//   Peer "spsc": a boost::lockfree::spsc_queue of 128-byte records carrying
//   the same two calls, replayed by a consumer thread into a null device
//   (bytes/s of records).
// - gfxdevice/frame_2000_draws: a frame of 2,000 draws (world matrix and
//   draw each, between BeginFrame and PresentFrame), main-thread time through
//   the client with a render thread; peer "direct": the same calls made on
//   the null device directly.
// - gfxdevice/upload_32mib: a 32 MiB vertex-buffer update through the ring
//   (streamed in chunks of 1/256 of the ring) until the render thread has
//   handed it to the null device, after one untimed upload that touches the
//   memory involved for the first time; peer "memcpy": one copy of the same
//   bytes into a target touched before.
#include <benchmark/benchmark.h>

#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <memory>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

namespace
{
// A threaded client over the null device for one benchmark run.
struct ThreadedNullClient
{
    ThreadedNullClient()
    {
        SetOpenGLGfxDeviceFactory(nullptr);
        client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded));
    }
    ~ThreadedNullClient()
    {
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    GfxDeviceClient* client;
};

// The world matrix and one-range draw every case issues.
struct DrawCall
{
    DrawCall()
    {
        matrix.SetIdentity();
        range.vertexCount = 3;
    }
    void Issue(GfxDevice& device, int i)
    {
        matrix.Get(0, 3) = static_cast<float>(i);
        device.SetWorldMatrix(matrix);
        device.DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
    }
    Matrix4x4f matrix;
    DrawBuffersRange range;
    ChannelAssigns channels;
};

// Bytes the ring carries for one DrawCall: id and matrix, then the draw's
// id, its 64-byte record (8-aligned) and one 24-byte range.
const int64_t kRingBytesPerCall = (4 + 64) + (4 + 4 + 64 + 24);

void BM_CommandRingEngine(benchmark::State& state)
{
    ThreadedNullClient setup;
    GfxDeviceClient& client = *setup.client;
    DrawCall call;
    const int kCalls = 1000;
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
            call.Issue(client, i);
        client.FinishRendering();
    }
    state.SetBytesProcessed(state.iterations() * kCalls * kRingBytesPerCall);
}
BENCHMARK(BM_CommandRingEngine)->Name("gfxdevice/command_ring/engine")->UseRealTime();

struct alignas(8) Record128
{
    uint32_t command;
    uint32_t pad;
    uint8_t payload[120];
};

void BM_CommandRingSpsc(benchmark::State& state)
{
    GfxDeviceNull* device = ORVIK_NEW(GfxDeviceNull, kMemGfxDevice)();
    // 8 MiB of records, as large as the command ring.
    boost::lockfree::spsc_queue<Record128> queue(65536);
    std::atomic<bool> quit{false};
    std::atomic<uint64_t> replayed{0};
    std::thread consumer(
        [&]
        {
            DrawBuffersRange range;
            ChannelAssigns channels;
            Record128 record;
            while (true)
            {
                if (!queue.pop(record))
                {
                    if (quit.load(std::memory_order_acquire) && !queue.read_available())
                        break;
                    continue;
                }
                if (record.command == 1)
                {
                    Matrix4x4f m;
                    std::memcpy(&m, record.payload, sizeof(m));
                    device->SetWorldMatrix(m);
                }
                else
                {
                    std::memcpy(&range, record.payload, sizeof(range));
                    device->DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
                }
                replayed.fetch_add(1, std::memory_order_release);
            }
        });
    Matrix4x4f matrix;
    matrix.SetIdentity();
    DrawBuffersRange range;
    range.vertexCount = 3;
    const int kCalls = 1000;
    uint64_t pushed = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
        {
            matrix.Get(0, 3) = static_cast<float>(i);
            Record128 world{1, 0, {}};
            std::memcpy(world.payload, &matrix, sizeof(matrix));
            while (!queue.push(world))
            {
            }
            Record128 draw{2, 0, {}};
            std::memcpy(draw.payload, &range, sizeof(range));
            while (!queue.push(draw))
            {
            }
            pushed += 2;
        }
        while (replayed.load(std::memory_order_acquire) < pushed)
        {
        }
    }
    quit.store(true, std::memory_order_release);
    consumer.join();
    state.SetBytesProcessed(state.iterations() * kCalls * 2 * static_cast<int64_t>(sizeof(Record128)));
    ORVIK_DELETE(device, kMemGfxDevice);
}
BENCHMARK(BM_CommandRingSpsc)->Name("gfxdevice/command_ring/spsc")->UseRealTime();

const int kFrameDraws = 2000;

void DrawFrame(GfxDevice& device, DrawCall& call)
{
    device.BeginFrame();
    for (int i = 0; i < kFrameDraws; ++i)
        call.Issue(device, i);
    device.EndFrame();
    device.PresentFrame();
}

void BM_FrameEngine(benchmark::State& state)
{
    ThreadedNullClient setup;
    DrawCall call;
    for (auto _ : state)
        DrawFrame(*setup.client, call);
    setup.client->FinishRendering();
}
BENCHMARK(BM_FrameEngine)->Name("gfxdevice/frame_2000_draws/engine")->UseRealTime();

void BM_FrameDirect(benchmark::State& state)
{
    GfxDeviceNull* device = ORVIK_NEW(GfxDeviceNull, kMemGfxDevice)();
    DrawCall call;
    for (auto _ : state)
        DrawFrame(*device, call);
    ORVIK_DELETE(device, kMemGfxDevice);
}
BENCHMARK(BM_FrameDirect)->Name("gfxdevice/frame_2000_draws/direct")->UseRealTime();

const size_t kUploadBytes = 32 * 1024 * 1024;

void BM_UploadEngine(benchmark::State& state)
{
    ThreadedNullClient setup;
    GfxDeviceClient& client = *setup.client;
    std::vector<uint8_t> data(kUploadBytes, 3);
    VertexBuffer* buffer = client.CreateVertexBuffer();
    // One upload before the timed ones: the first touches fresh memory (the
    // ring, the render thread's scratch, the null device's buffer), as the
    // peer's target is touched before its loop.
    client.UpdateVertexBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, data.size(), data.data(), 0);
    client.FinishRendering();
    for (auto _ : state)
    {
        client.UpdateVertexBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, data.size(), data.data(), 0);
        client.FinishRendering();
    }
    client.DeleteVertexBuffer(buffer);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kUploadBytes));
}
BENCHMARK(BM_UploadEngine)->Name("gfxdevice/upload_32mib/engine")->UseRealTime();

void BM_UploadMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> data(kUploadBytes, 3), target(kUploadBytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), data.data(), data.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kUploadBytes));
}
BENCHMARK(BM_UploadMemcpy)->Name("gfxdevice/upload_32mib/memcpy")->UseRealTime();
} // namespace
