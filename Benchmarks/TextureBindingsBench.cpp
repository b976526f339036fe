// bindings/getpixels32_1024: a script's GetPixels32 of a 1024 x 1024 RGBA32
// texture (the internal call, its managed array and the copy) against a
// memcpy of the same 4 MiB into a buffer made beforehand.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchScripting.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"

namespace
{
// Calls a managed method that reads a texture's pixels through the scripting runtime, and times a
// plain memcpy of equally many bytes beside it. The engine side starts the core, then the runtime,
// finds the method, and wraps a native texture for use as its argument. Both sides fill their
// source with the same byte pattern.
const int kSide = 1024;

Texture2D* NewPixelsTexture()
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    // Without mipmaps the data is just the one level, 4,194,304 bytes.
    texture->InitTexture(kSide, kSide, kTexFormatRGBA32, 0);
    uint8_t* data = texture->GetRawImageData();
    const size_t bytes = texture->GetTextureData()->GetDataSize();
    for (size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    return texture;
}

void GetPixels32Engine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    MonoManager* manager = GetBenchMonoManager();
    // Each step yields null if the one before it failed, so the single test of method covers the
    // manager, the class and the method. At that point no texture exists, so returning leaves
    // nothing to destroy.
    MonoClass* klass = manager != nullptr ? manager->GetMonoClassWithAssemblyName("BenchTextures", "", "Assembly-CSharp.dll") : nullptr;
    MonoMethod* method = klass != nullptr ? mono::class_get_method_from_name(klass, "Pixels32", 1) : nullptr;
    if (method == nullptr)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    Texture2D* texture = NewPixelsTexture();
    // Wrapped once before the loop, so iterations reuse the same managed object.
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(texture);
    for (auto _ : state)
    {
        void* arguments[1] = {wrapper};
        MonoObject* exception = nullptr;
        // The null target marks a static method. A reference argument is passed as the object
        // pointer itself.
        MonoObject* result = mono::runtime_invoke(method, nullptr, arguments, &exception);
        // The exception is tested first, so the result is unboxed only after a successful call.
        // The method must return 1,048,576, the pixel count.
        if (exception != nullptr || *static_cast<int*>(mono::object_unbox(result)) != kSide * kSide)
        {
            state.SkipWithError("GetPixels32 failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
    DestroySingleObject(texture);
}

void GetPixels32Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> source(size_t(kSide) * kSide * 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    std::vector<uint8_t> copy(source.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), source.data(), source.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read, so the memcpy cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
} // namespace

BENCHMARK(GetPixels32Engine)->Name("bindings/getpixels32_1024/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(GetPixels32Memcpy)->Name("bindings/getpixels32_1024/memcpy")->Unit(benchmark::kMicrosecond);
