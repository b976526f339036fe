// Render textures and cubemaps: activation of two created render textures
// in turn on the GL device against binding prepared set-ups directly, the
// temporary pool's get and release against creating, activating and
// destroying a texture each time, and the cube convolution on the job queue
// against a one-thread brute-force filter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapFiltering.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/JobSystem.h"

namespace
{
// Times render target switches, temporary textures and cube map filtering, each through the engine
// and through a simpler counterpart. The GL device is created once and installed as the current
// one each time a benchmark asks for it; without one, the render texture benchmarks skip with an
// error. Those benchmarks start the engine core first, then get the device, then make textures,
// and clear the active texture before destroying any. The two cube benchmarks do not ask for the
// device and filter the same generated picture with the same cone angles.
GfxDeviceGL* RTBenchGLDevice()
{
    static GfxDeviceGL* device = CreateGLGfxDevice();
    if (device != nullptr)
    {
        SetGfxDevice(device);
        SetRealGfxDevice(device);
    }
    return device;
}

// Returns a registered texture with its size set but without calling Create, so callers choose
// whether creation falls inside the timed loop. The caller also has to destroy it.
RenderTexture* NewBenchRT(int size)
{
    RenderTexture* rt = static_cast<RenderTexture*>(Object::Produce(CLASS_RenderTexture, 0, kMemBaseObject, kCreateRegistered));
    rt->AwakeFromLoad(kAwakeCreatedFromCode);
    rt->SetWidth(size);
    rt->SetHeight(size);
    return rt;
}

void SetActiveRTEngine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    GfxDeviceGL* device = RTBenchGLDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    RenderTexture* a = NewBenchRT(256);
    RenderTexture* b = NewBenchRT(256);
    // Both textures are created ahead of the loop, so that the loop times activation and not
    // creation.
    a->Create();
    b->Create();
    for (auto _ : state)
    {
        // Alternating between two textures makes every call a real change of target. One iteration
        // is therefore two activations, as in the naive version.
        RenderTexture::SetActive(a);
        RenderTexture::SetActive(b);
    }
    RenderTexture::SetActive(nullptr);
    DestroySingleObject(a);
    DestroySingleObject(b);
}
BENCHMARK(SetActiveRTEngine)->Name("graphics/set_active_rt/engine");

void SetActiveRTNaive(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    GfxDeviceGL* device = RTBenchGLDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    RenderTexture* a = NewBenchRT(256);
    RenderTexture* b = NewBenchRT(256);
    a->Create();
    b->Create();
    // The set-ups are filled once, outside the loop, which leaves only the device calls to be
    // timed.
    GfxRenderTargetSetup setups[2];
    RenderTexture* textures[2] = {a, b};
    for (int i = 0; i < 2; ++i)
    {
        setups[i].color[0] = static_cast<RenderSurfaceBase*>(textures[i]->GetColorSurfaceHandle().object);
        setups[i].depth = static_cast<RenderSurfaceBase*>(textures[i]->GetDepthSurfaceHandle().object);
        setups[i].colorCount = 1;
    }
    // Matches the 256 x 256 textures. The loop sets it again after each change of target.
    const RectT<int> viewport(0, 0, 256, 256);
    for (auto _ : state)
    {
        device->SetRenderTargets(setups[0]);
        device->SetViewport(viewport);
        device->SetRenderTargets(setups[1]);
        device->SetViewport(viewport);
    }
    RenderTexture::SetActive(nullptr);
    DestroySingleObject(a);
    DestroySingleObject(b);
}
BENCHMARK(SetActiveRTNaive)->Name("graphics/set_active_rt/naive");

void TempBufferEngine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    if (RTBenchGLDevice() == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    // A pool of its own starts out empty, so no texture left by other code can be handed out here.
    RenderBufferManager pool;
    for (auto _ : state)
    {
        RenderTexture* rt = pool.GetTempBuffer(256, 256, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
        RenderTexture::SetActive(rt);
        pool.ReleaseTempBuffer(rt);
    }
    // The last texture is still active when the loop ends, so it is deactivated before the pool is
    // cleaned up.
    RenderTexture::SetActive(nullptr);
    pool.Cleanup();
}
BENCHMARK(TempBufferEngine)->Name("graphics/temp_buffer_256/engine");

void TempBufferNaive(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    if (RTBenchGLDevice() == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    for (auto _ : state)
    {
        // Making the object, activating it and destroying it are all inside the loop: this is the
        // full price of a texture that is not pooled.
        RenderTexture* rt = NewBenchRT(256);
        RenderTexture::SetActive(rt);
        RenderTexture::SetActive(nullptr);
        DestroySingleObject(rt);
    }
}
BENCHMARK(TempBufferNaive)->Name("graphics/temp_buffer_256/naive");

// A 32-wide cube of six levels with a smooth picture.
void FillBenchCube(CImageSurface faces[6], int size)
{
    // Fills the six faces of one level only; the smaller levels are made by the benchmarks.
    for (int f = 0; f < 6; ++f)
    {
        faces[f].Init(size, size, 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                float d[3];
                TexelCoordToVect(f, static_cast<float>(x), static_cast<float>(y), size, d, 0);
                float* t = faces[f].GetSurfaceTexelPtr(x, y);
                // Maps each direction component from -1..1 to 0..1, so direction (1, 0, 0) becomes
                // the colour (1, 0.5, 0.5). As the colour depends on direction alone, it runs on
                // smoothly across face edges.
                t[0] = 0.5f + 0.5f * d[0];
                t[1] = 0.5f + 0.5f * d[1];
                t[2] = 0.5f + 0.5f * d[2];
                t[3] = 1.0f;
            }
    }
}

// Full cone angles in degrees, indexed by mip level. The six levels use entries 0 to 5; the
// remaining ten are zero and fill up the array that is copied into the options.
const float kBenchAngles[16] = {0, 36, 72, 108, 144, 180};

void CubemapConvolveEngine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    // The filter runs on the job queue, which another benchmark may already have created.
    if (!HasJobSystem())
        CreateJobSystem();
    CImageSurface source[6];
    FillBenchCube(source, 32);
    // Six levels of six faces, stored at level * 6 + face. The sizes run from 32 down to 32 >> 5 =
    // 1, and entry 35 is the last face of the 1 x 1 level.
    std::vector<CImageSurface> chain(36);
    for (int level = 0; level < 6; ++level)
        for (int f = 0; f < 6; ++f)
            chain[level * 6 + f].Init(32 >> level, 32 >> level, 4);
    CubemapgenOptions options;
    std::copy(kBenchAngles, kBenchAngles + 16, options.coneAngles);
    for (auto _ : state)
    {
        FilterCubeMapMipChain(source, chain.data(), 6, options);
        benchmark::DoNotOptimize(chain[35].data.data());
    }
}
BENCHMARK(CubemapConvolveEngine)->Name("graphics/cubemap_convolve_32/engine")->Unit(benchmark::kMillisecond);

// Every source texel for every destination texel, exact acos and exp.
void CubemapConvolveNaive(benchmark::State& state)
{
    CImageSurface source[6];
    FillBenchCube(source, 32);
    const double pi = 3.14159265358979323846;
    for (auto _ : state)
    {
        std::vector<CImageSurface> levels(36);
        for (int f = 0; f < 6; ++f)
            levels[f] = source[f];
        for (int level = 1; level < 6; ++level)
        {
            // Each level is filtered from the one before it, not from the source picture, so
            // levels must be made in order. The vector has its full size from the start, so this
            // pointer stays valid.
            CImageSurface* src = &levels[(level - 1) * 6];
            const int size = src[0].width, dst = size / 2;
            const double texel = std::atan2(1.0, static_cast<double>(size)) * 180.0 / pi;
            // Half the cone angle, at least about one source texel wide and at most 90 degrees.
            // Level 1 has a source size of 32, so a texel is about 1.8 degrees and the result is
            // 36 / 2 = 18.
            const double half = std::min(90.0, std::max(texel, kBenchAngles[level] / 2.0));
            // The cone's edge lies three sigmas out, where the Gaussian has dropped to about
            // 0.011. For 18 degrees sigma is 6 degrees, about 0.105 radians, and the threshold is
            // cos 18 = 0.951.
            const double sigma = half * pi / 180.0 / 3.0, threshold = std::cos(half * pi / 180.0);
            // Each source texel's direction and solid angle, once per level.
            std::vector<double> texels(static_cast<size_t>(6) * size * size * 4);
            for (int sf = 0; sf < 6; ++sf)
                for (int sy = 0; sy < size; ++sy)
                    for (int sx = 0; sx < size; ++sx)
                    {
                        float d3[3];
                        TexelCoordToVect(sf, static_cast<float>(sx), static_cast<float>(sy), size, d3, 0);
                        // Four doubles per texel, ordered by face, row and column. The inner loop
                        // below reads with the same formula, so the two must change together.
                        double* t = &texels[((static_cast<size_t>(sf) * size + sy) * size + sx) * 4];
                        t[0] = d3[0];
                        t[1] = d3[1];
                        t[2] = d3[2];
                        // Texels near a face's corner cover less of the sphere than those at its
                        // centre; weighting by solid angle evens this out.
                        t[3] = TexelCoordSolidAngle(sf, static_cast<float>(sx), static_cast<float>(sy), size);
                    }
            for (int f = 0; f < 6; ++f)
            {
                CImageSurface& out = levels[level * 6 + f];
                out.Init(dst, dst, 4);
                for (int y = 0; y < dst; ++y)
                    for (int x = 0; x < dst; ++x)
                    {
                        float c[3];
                        TexelCoordToVect(f, static_cast<float>(x), static_cast<float>(y), dst, c, 0);
                        double acc[4] = {}, sum = 0.0;
                        for (int sf = 0; sf < 6; ++sf)
                            for (int sy = 0; sy < size; ++sy)
                                for (int sx = 0; sx < size; ++sx)
                                {
                                    const double* t = &texels[((static_cast<size_t>(sf) * size + sy) * size + sx) * 4];
                                    // Rounding can push the dot product of two unit vectors just
                                    // above 1, where acos would return NaN.
                                    const double d = std::min(1.0, t[0] * c[0] + t[1] * c[1] + t[2] * c[2]);
                                    // d is a cosine, so a smaller value means a wider angle.
                                    // Texels outside the cone are dropped before the costly acos
                                    // and exp.
                                    if (d < threshold)
                                        continue;
                                    const double angle = std::acos(d);
                                    const double w = t[3] * std::exp(-angle * angle / (2.0 * sigma * sigma));
                                    const float* s = src[sf].GetSurfaceTexelPtr(sx, sy);
                                    for (int k = 0; k < 4; ++k)
                                        acc[k] += s[k] * w;
                                    sum += w;
                                }
                        float* o = out.GetSurfaceTexelPtr(x, y);
                        // Dividing by the total weight keeps the brightness unchanged, so a
                        // constant alpha of 1 stays 1 up to rounding. If no texel fell inside the
                        // cone, the result is zero and not a division by zero.
                        for (int k = 0; k < 4; ++k)
                            o[k] = sum > 0.0 ? static_cast<float>(acc[k] / sum) : 0.0f;
                    }
            }
        }
        benchmark::DoNotOptimize(levels[35].data.data());
    }
}
BENCHMARK(CubemapConvolveNaive)->Name("graphics/cubemap_convolve_32/naive")->Unit(benchmark::kMillisecond);
} // namespace
