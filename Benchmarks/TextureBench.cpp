// Textures: the upload of a 2D mip chain through the texture against the
// device's own upload of the same bytes, the scaled and padded copies for a
// device without non-power-of-two support against stb_image_resize plus a
// padding loop, reading a level's pixels against memcpy, and packing
// rectangles into atlases against stb_rect_pack.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture2D.h"

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#undef STB_IMAGE_RESIZE_IMPLEMENTATION
#undef STB_IMAGE_RESIZE_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#undef STB_RECT_PACK_IMPLEMENTATION

namespace
{
// Compares four texture operations with simpler equivalents: uploading, making power-of-two
// copies, reading pixels and packing atlases. The upload pair shares one GL device, created on the
// first request and installed globally on each later one; if creation fails, null is returned each
// time and the benchmark is skipped. The engine sides and the plain upload take their textures
// from one helper that fills them with a fixed pattern. The packing pair draws its rectangles from
// one seeded generator, so both sides get the same input.
GfxDeviceGL* TextureBenchGLDevice()
{
    static GfxDeviceGL* device = CreateGLGfxDevice();
    if (device != nullptr)
    {
        SetGfxDevice(device);
        SetRealGfxDevice(device);
    }
    return device;
}

// The caller owns the texture and has to destroy it. The core is started here, before the object
// is produced.
Texture2D* NewBenchTexture(int width, int height, bool mipMaps)
{
    StartEngineCoreForBenchmarks();
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->InitTexture(width, height, kTexFormatRGBA32, mipMaps ? Texture2D::kMipmapMask : 0);
    uint8_t* data = texture->GetRawImageData();
    const size_t bytes = texture->GetTextureData()->GetDataSize();
    // The low byte of i * 7 repeats every 256 bytes, and i >> 12 shifts the pattern by one every
    // 4096 bytes: byte 0 is 0 and byte 4096 is 1. Large blocks of the picture therefore differ.
    for (size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    return texture;
}

// ---- upload

void TextureUpload2048Engine(benchmark::State& state)
{
    GfxDeviceGL* device = TextureBenchGLDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    Texture2D* texture = NewBenchTexture(2048, 2048, true);
    for (auto _ : state)
    {
        texture->UploadTexture(true);
        // GL calls may return before their work is done. Waiting here charges each upload to its
        // own iteration instead of timing just the queueing.
        gGL.Finish();
    }
    // The size is read from the texture's data, so this has to come before the texture is
    // destroyed.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(texture->GetTextureData()->GetDataSize()));
    DestroySingleObject(texture);
}

void TextureUpload2048Naive(benchmark::State& state)
{
    GfxDeviceGL* device = TextureBenchGLDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    Texture2D* texture = NewBenchTexture(2048, 2048, true);
    const SharedTextureData* data = texture->GetTextureData();
    // One id serves all iterations, so creating and deleting the device texture is not timed.
    TextureID id = device->CreateTextureID();
    for (auto _ : state)
    {
        // Passes the texture's own bytes straight to the device. A full chain from 2048 down to 1
        // has 12 levels, so that number has to change along with the size.
        device->UploadTexture2D(id, kTexDim2D, data->GetData(), static_cast<int>(data->GetDataSize()), 2048, 2048, kTexFormatRGBA32, 12,
                                1 | 2 | 16, kTexUsageNone, kTexColorSpaceLinear);
        gGL.Finish();
    }
    device->DeleteTexture(id);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data->GetDataSize()));
    DestroySingleObject(texture);
}

// ---- scaled and padded copies

void TextureNpotEngine(benchmark::State& state)
{
    // Static because the device stays installed after the function returns.
    static GfxDeviceNull s_Null;
    StartEngineCoreForBenchmarks();
    SetGfxDevice(&s_Null);
    SetRealGfxDevice(&s_Null);
    // The capabilities are global, so they are saved here and put back once the texture is gone.
    // With npotTextures at 0, the 1000 x 600 upload has to go through the scaled and padded
    // copies.
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.npotTextures = 0;
    gGraphicsCaps.maxTextureSize = 4096;
    Texture2D* texture = NewBenchTexture(1000, 600, false);
    for (auto _ : state)
        texture->UploadTexture(false);
    DestroySingleObject(texture);
    gGraphicsCaps = saved;
}

void TextureNpotStb(benchmark::State& state)
{
    std::vector<uint8_t> source(1000 * 600 * 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    std::vector<uint8_t> scaled(1024 * 1024 * 4), padded(1024 * 1024 * 4);
    for (auto _ : state)
    {
        // A stride of 0 means tightly packed rows. Both axes are stretched, 1000 to 1024 and 600
        // to 1024, with four channels per pixel.
        stbir_resize_uint8(source.data(), 1000, 600, 0, scaled.data(), 1024, 1024, 0, 4);
        // The padded copy: the picture in the corner, its last column and row repeated.
        for (int y = 0; y < 1024; ++y)
        {
            // Rows from 600 on reuse row 599, and columns from 1000 on reuse column 999, so padded
            // pixel (1010, 700) is a copy of source pixel (999, 599).
            const uint8_t* row = source.data() + static_cast<size_t>(std::min(y, 599)) * 1000 * 4;
            uint8_t* out = padded.data() + static_cast<size_t>(y) * 1024 * 4;
            std::memcpy(out, row, 1000 * 4);
            for (int x = 1000; x < 1024; ++x)
                std::memcpy(out + x * 4, row + 999 * 4, 4);
        }
        benchmark::DoNotOptimize(scaled.data());
        benchmark::DoNotOptimize(padded.data());
    }
}

// ---- reading pixels

void GetPixels32Engine(benchmark::State& state)
{
    Texture2D* texture = NewBenchTexture(2048, 2048, false);
    // Allocated once, so the timing covers the read into existing memory, as it does for the
    // memcpy peer.
    std::vector<ColorRGBA32> colors(2048 * 2048);
    for (auto _ : state)
    {
        texture->GetPixels32(0, colors.data(), static_cast<int>(colors.size()));
        benchmark::DoNotOptimize(colors.data());
    }
    // iterations() is 64 bits wide and comes first, so the whole product is computed in 64 bits;
    // each pass counts 16 MiB.
    state.SetBytesProcessed(state.iterations() * 2048 * 2048 * 4);
    DestroySingleObject(texture);
}

void GetPixels32Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> source(2048 * 2048 * 4, 3);
    std::vector<ColorRGBA32> colors(2048 * 2048);
    for (auto _ : state)
    {
        std::memcpy(colors.data(), source.data(), source.size());
        benchmark::DoNotOptimize(colors.data());
    }
    state.SetBytesProcessed(state.iterations() * 2048 * 2048 * 4);
}

// ---- atlases

const int kAtlasSize = 512;

std::vector<Vector2f> RandomSizes()
{
    // The fixed seed gives both benchmarks the same list. Sides run from 8 to 128 and average 68,
    // so the 1,000 rectangles cover about 4.6 million pixels, more than 17 atlases of 512 x 512
    // could hold.
    std::mt19937 random(1000);
    std::vector<Vector2f> sizes;
    for (int i = 0; i < 1000; ++i)
        sizes.push_back(Vector2f(static_cast<float>(8 + random() % 121), static_cast<float>(8 + random() % 121)));
    return sizes;
}

void PackAtlasesEngine(benchmark::State& state)
{
    const std::vector<Vector2f> input = RandomSizes();
    int atlases = 0;
    for (auto _ : state)
    {
        // The arrays are rebuilt inside the timing, which the peer matches by refilling its
        // rectangles on each pass.
        dynamic_array<Vector2f> sizes(kMemTempAlloc);
        sizes.assign(input.begin(), input.end());
        dynamic_array<Vector2f> offsets(kMemTempAlloc);
        dynamic_array<int> indices(kMemTempAlloc);
        PackAtlases(sizes, kAtlasSize, kAtlasSize, 0.0f, offsets, indices, atlases);
        benchmark::DoNotOptimize(offsets.data());
    }
    state.counters["atlases"] = atlases;
}

void PackAtlasesStb(benchmark::State& state)
{
    const std::vector<Vector2f> input = RandomSizes();
    int atlases = 0;
    // One node per pixel of atlas width is what stb_rect_pack needs to avoid running out of nodes.
    // The array is reused, since stbrp_init_target sets it up again for each atlas.
    std::vector<stbrp_node> nodes(kAtlasSize);
    for (auto _ : state)
    {
        // Input order, as the engine packs: each atlas takes what fits of
        // the rest, then the next one opens.
        std::vector<stbrp_rect> rects(input.size());
        for (size_t i = 0; i < input.size(); ++i)
            rects[i] = stbrp_rect{static_cast<int>(i), static_cast<stbrp_coord>(input[i].x), static_cast<stbrp_coord>(input[i].y), 0, 0, 0};
        atlases = 0;
        // Ends because each side is at most 128, so an empty 512 x 512 atlas takes at least one
        // rectangle per round. A rectangle larger than the atlas would stay in the list and keep
        // the loop running forever.
        while (!rects.empty())
        {
            stbrp_context context;
            stbrp_init_target(&context, kAtlasSize, kAtlasSize, nodes.data(), static_cast<int>(nodes.size()));
            stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size()));
            ++atlases;
            std::vector<stbrp_rect> rest;
            for (const stbrp_rect& rect : rects)
                if (!rect.was_packed)
                    rest.push_back(rect);
            rects.swap(rest);
        }
        benchmark::DoNotOptimize(rects.data());
    }
    state.counters["atlases"] = atlases;
}
} // namespace

// The registered names put the workload first and the implementation last, so a filter on the
// workload selects both sides of a pair.
BENCHMARK(TextureUpload2048Engine)->Name("graphics/texture_upload_2048/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(TextureUpload2048Naive)->Name("graphics/texture_upload_2048/naive")->Unit(benchmark::kMillisecond);
BENCHMARK(TextureNpotEngine)->Name("graphics/texture_npot_1000x600/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(TextureNpotStb)->Name("graphics/texture_npot_1000x600/stb_image_resize")->Unit(benchmark::kMillisecond);
BENCHMARK(GetPixels32Engine)->Name("graphics/get_pixels32_2048/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(GetPixels32Memcpy)->Name("graphics/get_pixels32_2048/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(PackAtlasesEngine)->Name("graphics/pack_atlases_1000/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(PackAtlasesStb)->Name("graphics/pack_atlases_1000/stb_rect_pack")->Unit(benchmark::kMillisecond);
