// Camera frames: one 1,280 x 720 BGRA frame through the capture controller's
// frame callback (copied flipped into a camera texture's buffer) and the
// update's upload on the null device, against memcpy of the same bytes; and
// the capture layer's YUYV conversion of one frame against libyuv's
// YUY2ToARGB (whose ARGB is BGRA in memory).
#include <benchmark/benchmark.h>

#include <libyuv.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "External/VideoCapture/VideoCapture.h"
#include "PlatformDependent/Linux/Video/WebCamTexture.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The shift by 11 changes the pattern every 2,048 bytes; i * 7 alone would repeat every 256. Byte
// 0 is 0, while at byte 2,048 the product's low byte is 0 again and the shift makes it 1.
std::vector<uint8_t> PatternBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t((i * 7) ^ (i >> 11));
    return bytes;
}

void WebCamFrameEngine(benchmark::State& state)
{
    // Static because the two setters below make it the current device and nothing here sets
    // another one back, so it must outlive this function.
    static GfxDeviceNull s_Null;
    StartEngineCoreForBenchmarks();
    SetGfxDevice(&s_Null);
    SetRealGfxDevice(&s_Null);
    // The capabilities are global to the program: this copy is put back at the end so that the
    // change does not reach later benchmarks.
    const GraphicsCaps saved = gGraphicsCaps;
    // Set before InitVideoMemory because neither 1,280 nor 720 is a power of two.
    gGraphicsCaps.npotTextures = 2;
    WebCamTexture* texture = static_cast<WebCamTexture*>(Object::Produce(WebCamTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    texture->InitVideoMemory(kWidth, kHeight);
    const std::vector<uint8_t> pixels = PatternBytes(size_t(kWidth) * kHeight * 4);
    VideoCapture::Frame frame;
    frame.pixels = pixels.data();
    frame.width = kWidth;
    frame.height = kHeight;
    // Rows are packed without padding: 5,120 bytes each, 3,686,400 in the frame.
    frame.rowBytes = size_t(kWidth) * 4;
    frame.byteCount = pixels.size();
    {
        // The inner scope ends the controller, then its mutex, before the texture is destroyed:
        // the controller was given the texture's own pixel buffer to write to.
        Mutex lock;
        MyAVController controller(lock);
        controller.InitTexture(texture->GetImageBuffer(), kWidth, kHeight);
        for (auto _ : state)
        {
            controller.OnFrame(frame);
            texture->UploadTextureData();
            controller.ClearUpdated();
            benchmark::DoNotOptimize(texture->GetImageBuffer()[kWidth * 100 + 100]);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
    DestroySingleObject(texture);
    gGraphicsCaps = saved;
}

void WebCamFrameMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t> pixels = PatternBytes(size_t(kWidth) * kHeight * 4);
    std::vector<uint8_t> buffer(pixels.size());
    for (auto _ : state)
    {
        // The buffer is not read afterwards, so DoNotOptimize and ClobberMemory are what keep the
        // compiler from dropping the copy.
        std::memcpy(buffer.data(), pixels.data(), pixels.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

std::vector<uint8_t> YUYVFrame()
{
    // YUYV stores two pixels in four bytes, so the frame is 1,843,200 bytes, half of its BGRA
    // size.
    std::vector<uint8_t> yuyv = PatternBytes(size_t(kWidth) * kHeight * 2);
    return yuyv;
}

void YUYVToBGRAEngine(benchmark::State& state)
{
    const std::vector<uint8_t> yuyv = YUYVFrame();
    std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4);
    for (auto _ : state)
    {
        // The two strides differ: 2,560 bytes for a YUYV row and 5,120 for a BGRA row. libyuv gets
        // the same ones below, so both work on the same layout.
        VideoCapture::ConvertYUYVToBGRA(yuyv.data(), yuyv.size(), size_t(kWidth) * 2, kWidth, kHeight, bgra.data(), size_t(kWidth) * 4);
        benchmark::DoNotOptimize(bgra.data());
        benchmark::ClobberMemory();
    }
}

void YUYVToBGRALibyuv(benchmark::State& state)
{
    const std::vector<uint8_t> yuyv = YUYVFrame();
    std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4);
    for (auto _ : state)
    {
        libyuv::YUY2ToARGB(yuyv.data(), kWidth * 2, bgra.data(), kWidth * 4, kWidth, kHeight);
        benchmark::DoNotOptimize(bgra.data());
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(WebCamFrameEngine)->Name("video/webcam_frame_1280x720/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(WebCamFrameMemcpy)->Name("video/webcam_frame_1280x720/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(YUYVToBGRAEngine)->Name("videocapture/yuyv_to_bgra_1280x720/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(YUYVToBGRALibyuv)->Name("videocapture/yuyv_to_bgra_1280x720/libyuv")->Unit(benchmark::kMicrosecond);
