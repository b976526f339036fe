// bindings/webcam_getpixels32_640x480: WebCamTexture.GetPixels32 from C# of
// a synthetic camera's 640 x 480 frame into a C# array (the pixel buffer's
// BGRA turned into RGBA) against memcpy of the same bytes (the peer
// "memcpy").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchScripting.h"
#include "External/VideoCapture/VideoCapture.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct WebCamScriptingFixture
{
    // bench and texture stay null when a step they depend on fails, since the constructor returns
    // at the first failure.
    MonoClass* bench = nullptr;
    MonoObject* texture = nullptr;
    uint32_t handle = 0;

    WebCamScriptingFixture()
    {
        MonoManager* manager = GetBenchMonoManager();
        if (manager == nullptr)
            return;
        static GfxDeviceNull s_Null;
        SetGfxDevice(&s_Null);
        SetRealGfxDevice(&s_Null);
        gGraphicsCaps.npotTextures = 2;
        VideoCapture::DeviceDescription device;
        device.name = "Bench Cam";
        device.sizes = {{kWidth, kHeight}};
        device.frameRates = {{1, 30}};
        // The camera is added before MakeTexture runs, so that managed code can already find it
        // when it makes the texture.
        VideoCapture::AddSyntheticDevice(device);
        bench = manager->GetMonoClassWithAssemblyName("BenchWebCam", "", "Assembly-CSharp.dll");
        if (bench == nullptr)
            return;
        MonoMethod* make = mono::class_get_method_from_name(bench, "MakeTexture", 0);
        MonoObject* exception = nullptr;
        MonoObject* made = make != nullptr ? mono::runtime_invoke(make, nullptr, nullptr, &exception) : nullptr;
        // Covers three failures: no such method, a null result, and an exception thrown by the
        // managed code.
        if (made == nullptr || exception != nullptr)
            return;
        // The handle keeps the managed texture from being collected: the fixture's pointer lies in
        // native memory, which the collector need not see as a reference. It is not freed, as the
        // fixture lasts as long as the program.
        handle = scripting_gchandle_new(made);
        texture = made;
        // Delivered once the texture exists, so that GetPixels32 has a frame to read; the
        // benchmark loop delivers no further one.
        VideoCapture::DeliverSyntheticFrame("Bench Cam", 5);
    }
};

WebCamScriptingFixture& WebCamScriptingData()
{
    // Built on the first call, not at program start, and only once however often the benchmark
    // function is run.
    static WebCamScriptingFixture s_Fixture;
    return s_Fixture;
}

void ScriptWebCamGetPixels32Engine(benchmark::State& state)
{
    WebCamScriptingFixture& fixture = WebCamScriptingData();
    RunManagedBenchLoop(state, fixture.bench, "GetPixels32", fixture.texture, 1);
    // Counts the frame's 1,228,800 bytes an iteration, the size the memcpy peer reports too.
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(ScriptWebCamGetPixels32Engine)->Name("bindings/webcam_getpixels32_640x480/engine");

void ScriptWebCamGetPixels32Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(i * 7);
    std::vector<uint8_t> target(frame.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(frame.size()));
}
BENCHMARK(ScriptWebCamGetPixels32Memcpy)->Name("bindings/webcam_getpixels32_640x480/memcpy");
} // namespace
