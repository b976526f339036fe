// The post-processing of rendered albedo (gi/dilate_downsample_512): one
// dilation pass and one halving of a 512 x 512 image with a chart mask, as a
// system's albedo is rendered at twice its size. The engine classifies each
// texel's neighbourhood once per row; the peer does the same arithmetic as a
// plain loop that tests every neighbour's position against the image.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/GI/AlbedoRenderer.h"

namespace
{
// Builds one synthetic image with its chart mask and runs both implementations on it. The image is
// made once, on first use, and is only read afterwards, so each iteration starts from the same
// input. The peer works in two stages, from source to a full-size work image and from there to the
// quarter-area output; the results are kept from the optimiser but not compared with each other.
const int kSize = 512;

struct AlbedoImage
{
    std::vector<ColorRGBA32> pixels;
    std::vector<int32_t> charts;
    AlbedoImage() : pixels(size_t(kSize) * kSize), charts(size_t(kSize) * kSize)
    {
        // Charts of 64 x 64 texels, each with a transparent 3-texel border
        // and a transparent hole, the rest coloured.
        uint32_t seed = 12345u;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                // The generator steps for transparent texels too, so changing the mask leaves the
                // colours of the other texels as they were. The unsigned arithmetic wraps by
                // definition.
                seed = seed * 1103515245u + 12345u;
                const int cx = x % 64, cy = y % 64;
                // Within a chart, columns and rows 0 to 2 and 61 to 63 are border; the hole covers
                // columns 21 to 25 and rows 31 to 33.
                const bool border = cx < 3 || cy < 3 || cx > 60 || cy > 60 || (cx > 20 && cx < 26 && cy > 30 && cy < 34);
                ColorRGBA32& p = pixels[size_t(y) * kSize + x];
                // The top 7 bits of the seed add 0 to 127, so a coloured texel has alpha 128 to
                // 255 and cannot be taken for a transparent one.
                p = border ? ColorRGBA32(0, 0, 0, 0)
                           : ColorRGBA32(uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24), uint8_t(128 + (seed >> 25)));
                // Eight charts to a row, numbered 0 to 63: texel (70, 130) is in chart 2 * 8 + 1 =
                // 17. Transparent texels carry an id as well, which the dilation needs to find
                // their own chart.
                charts[size_t(y) * kSize + x] = (y / 64) * 8 + x / 64;
            }
    }
};

const AlbedoImage& Image512()
{
    static const AlbedoImage image;
    return image;
}

// work needs width * height texels and must not be the source: neighbours are read from the
// unmodified source, so a texel filled in this pass cannot feed the next one and colour spreads by
// exactly one texel.
void NaiveDilateAndHalve(const ColorRGBA32* source, const int32_t* charts, int width, int height, ColorRGBA32* work, ColorRGBA32* out)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int index = y * width + x;
            work[index] = source[index];
            if (source[index].a != 0)
                continue;
            float sumA = 0, sumR = 0, sumG = 0, sumB = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const int other = ny * width + nx;
                    // The texel itself is also visited by the 3 x 3 loop, and drops out here
                    // because its alpha is 0.
                    if (charts[other] != charts[index] || source[other].a == 0)
                        continue;
                    const ColorRGBA32& c = source[other];
                    const float a = c.a / 255.0f;
                    // Colours are weighted by alpha. Neighbours with red 200 at alpha 255 and red
                    // 100 at alpha 128 give red 166 and, as the plain mean, alpha 191, both
                    // truncated.
                    sumA += a;
                    sumR += c.r / 255.0f * a;
                    sumG += c.g / 255.0f * a;
                    sumB += c.b / 255.0f * a;
                    n += 1;
                }
            // n counts whole neighbours, so this means at least one. It also guards the division
            // by sumA; with none, the texel keeps its transparent copy.
            if (n > 0.5f)
                work[index] = ColorRGBA32(uint8_t(sumR / sumA * 255.0f), uint8_t(sumG / sumA * 255.0f), uint8_t(sumB / sumA * 255.0f),
                                          uint8_t(sumA / n * 255.0f));
        }
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
        {
            const ColorRGBA32& a = work[(2 * y) * width + 2 * x];
            const ColorRGBA32& b = work[(2 * y) * width + 2 * x + 1];
            const ColorRGBA32& c = work[(2 * y + 1) * width + 2 * x];
            const ColorRGBA32& d = work[(2 * y + 1) * width + 2 * x + 1];
            // The channels add up as int, at most 1020, and the shift rounds down: 10, 11, 11, 11
            // gives 10. Alpha does not weight the colour here, so a texel still transparent black
            // darkens its block.
            out[y * (width / 2) + x] = ColorRGBA32(uint8_t((a.r + b.r + c.r + d.r) >> 2), uint8_t((a.g + b.g + c.g + d.g) >> 2),
                                                   uint8_t((a.b + b.b + c.b + d.b) >> 2), uint8_t((a.a + b.a + c.a + d.a) >> 2));
        }
}

void BM_DilateDownsampleEngine(benchmark::State& state)
{
    const AlbedoImage& image = Image512();
    std::vector<ColorRGBA32> out(size_t(kSize / 2) * (kSize / 2));
    for (auto _ : state)
    {
        DilateAndDownsample(image.pixels.data(), kSize, kSize, 1, 1, out.data(), image.charts.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DilateDownsampleEngine)->Name("gi/dilate_downsample_512/engine")->Unit(benchmark::kMicrosecond);

void BM_DilateDownsampleNaive(benchmark::State& state)
{
    const AlbedoImage& image = Image512();
    // Both buffers can be reused uncleared, since each iteration writes every texel of work before
    // the halving reads it.
    std::vector<ColorRGBA32> work(size_t(kSize) * kSize), out(size_t(kSize / 2) * (kSize / 2));
    for (auto _ : state)
    {
        // The same allocation and copy as the engine's working buffers.
        std::vector<ColorRGBA32> copy(image.pixels);
        NaiveDilateAndHalve(copy.data(), image.charts.data(), kSize, kSize, work.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DilateDownsampleNaive)->Name("gi/dilate_downsample_512/naive")->Unit(benchmark::kMicrosecond);
} // namespace
