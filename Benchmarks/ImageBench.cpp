// The image library against its peers on the same data: DXT compression
// against the raw stb_dxt block loop, DXT decoding against a naive per-pixel
// decoder, mip-chain creation against stb_image_resize, PNG decoding against
// libpng's simplified API, JPEG decoding against TurboJPEG, and the sliced
// whole-image conversion on the job queue against the same slices on one thread.
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image/DXTCompression.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Jobs/JobSystem.h"

#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
#undef STB_DXT_IMPLEMENTATION
#undef STB_DXT_STATIC
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#undef STB_IMAGE_RESIZE_IMPLEMENTATION
#undef STB_IMAGE_RESIZE_STATIC

namespace
{
// A picture with smooth areas, edges and noise, RGBA 32.
std::vector<uint8_t> Picture(int width, int height)
{
    // The size is computed in size_t from the first factor on, so large pictures don't overflow an
    // int. The pixel offset below does the same.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // The seed is fixed, so each call with the same size yields the same bytes and runs stay
    // comparable.
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // A checkerboard of 97 by 61 pixel cells: x = 100, y = 0 gives 1 + 0, odd, so false; x
            // = 100, y = 70 gives 1 + 1, even, so true. The first vertical border, at x = 97,
            // falls inside the 4x4 blocks of columns 96 to 99, which gives the compressor blocks
            // with a hard edge.
            const bool edge = ((x / 97) + (y / 61)) % 2 == 0;
            p[0] = static_cast<uint8_t>((x * 255) / width);
            // The ramp runs up in one kind of cell and down in the other, so the contrast at a
            // border is strongest near the top and bottom: at y = 0 it is 0 against 255.
            p[1] = static_cast<uint8_t>(edge ? (y * 255) / height : 255 - (y * 255) / height);
            // Taken from the top byte, since the low bits of such a generator repeat after short
            // periods. The mask keeps the noise within 0 to 63.
            p[2] = static_cast<uint8_t>((noise >> 24) & 0x3F);
            // Half the cells are opaque and the others have a diagonal alpha ramp that wraps at
            // 256, so the DXT5 alpha blocks see both flat and varying input.
            p[3] = static_cast<uint8_t>(edge ? 255 : (x + y) & 0xFF);
        }
    return pixels;
}

void EnsureImageJobSystem()
{
    // The static's initializer runs once, however often this is called. The exit handler is
    // registered only if the job system was created here; one that existed already is left to
    // whoever made it.
    static bool created = []
    {
        if (!HasJobSystem())
        {
            CreateJobSystem();
            std::atexit(DestroyJobSystem);
        }
        return true;
    }();
    (void)created;
}

// ---- DXT compression ----

const int kCompressSize = 4096;

// 64 MB of pixels, shared read-only by the compression and mip benchmarks. Each of them fetches it
// before its timed loop, so building it is not measured.
const std::vector<uint8_t>& CompressSource()
{
    static const std::vector<uint8_t> pixels = Picture(kCompressSize, kCompressSize);
    return pixels;
}

void DXTCompressEngine(benchmark::State& state)
{
    const std::vector<uint8_t>& source = CompressSource();
    std::vector<uint8_t> out(CalculateImageSize(kCompressSize, kCompressSize, kTexFormatDXT5));
    for (auto _ : state)
    {
        // The fifth argument selects DXT5; DecodeSource passes its own dxt5 flag in the same
        // place.
        FastCompressImage(kCompressSize, kCompressSize, source.data(), out.data(), true, false);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are pixels. The 64-bit iteration count stands first, so the whole product is evaluated
    // in 64 bits.
    state.SetItemsProcessed(state.iterations() * kCompressSize * kCompressSize);
}

void DXTCompressStb(benchmark::State& state)
{
    const std::vector<uint8_t>& source = CompressSource();
    std::vector<uint8_t> out(CalculateImageSize(kCompressSize, kCompressSize, kTexFormatDXT5));
    for (auto _ : state)
    {
        uint8_t* destination = out.data();
        uint8_t block[64];
        for (int by = 0; by < kCompressSize / 4; ++by)
            for (int bx = 0; bx < kCompressSize / 4; ++bx)
            {
                // Gathers the 4x4 pixels into 64 contiguous bytes, the layout stb expects. For by
                // = 1, bx = 2, y = 3 it copies row 7 from column 8, at byte (7 * 4096 + 8) * 4 =
                // 114720, to block + 48.
                for (int y = 0; y < 4; ++y)
                    std::memcpy(block + 16 * y, &source[((static_cast<size_t>(by) * 4 + y) * kCompressSize + bx * 4) * 4], 16);
                // The 1 asks for an alpha block as well, so stb writes 16 bytes, 8 of alpha and
                // then 8 of color, and the destination moves on by as much.
                stb_compress_dxt_block(destination, block, 1, STB_DXT_NORMAL);
                destination += 16;
            }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCompressSize * kCompressSize);
}

// ---- DXT decoding ----

const int kDecodeSize = 1024;

// One cached stream per format, with an empty vector meaning not built yet. The engine's
// compressor makes the blocks for both decoders, so they work on identical input.
const std::vector<uint8_t>& DecodeSource(bool dxt5)
{
    static std::vector<uint8_t> blocks[2];
    std::vector<uint8_t>& b = blocks[dxt5 ? 1 : 0];
    if (b.empty())
    {
        const std::vector<uint8_t> pixels = Picture(kDecodeSize, kDecodeSize);
        b.resize(CalculateImageSize(kDecodeSize, kDecodeSize, dxt5 ? kTexFormatDXT5 : kTexFormatDXT1));
        FastCompressImage(kDecodeSize, kDecodeSize, pixels.data(), b.data(), dxt5, false);
    }
    return b;
}

// The plain way: every pixel decodes its block's endpoints and index again.
void NaiveDecode(const uint8_t* blocks, int width, int height, bool dxt5, uint8_t* out)
{
    // No partial blocks are handled: the width has to be a multiple of 4, or the block index would
    // drift from row to row.
    const int blocksX = width / 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Blocks are stored row by row. With width 1024, pixel (6, 5) lies in block 1 * 256 +
            // 1 = 257, at byte 2056 for DXT1 and 4112 for DXT5.
            const uint8_t* block = blocks + (static_cast<size_t>(y / 4) * blocksX + x / 4) * (dxt5 ? 16 : 8);
            // A DXT5 block starts with 8 bytes of alpha; its color half has the DXT1 layout.
            const uint8_t* color = dxt5 ? block + 8 : block;
            const unsigned c0 = color[0] | color[1] << 8, c1 = color[2] | color[3] << 8;
            // Each of the four index bytes is one row, with two bits per pixel and the leftmost
            // pixel in the lowest bits. For x % 4 = 2 and y % 4 = 1 that is bits 4 and 5 of
            // color[5].
            const unsigned index = (color[4 + y % 4] >> (2 * (x % 4))) & 3;
            // Widens 5:6:5 to 8 bits by repeating the top bits at the bottom, so full intensity
            // stays full: 31 becomes 248 | 7 = 255. A plain shift would stop at 248.
            int rgb0[3] = {static_cast<int>((c0 >> 11) << 3 | (c0 >> 13)), static_cast<int>(((c0 >> 5) & 63) << 2 | ((c0 >> 9) & 3)),
                           static_cast<int>((c0 & 31) << 3 | ((c0 >> 2) & 7))};
            int rgb1[3] = {static_cast<int>((c1 >> 11) << 3 | (c1 >> 13)), static_cast<int>(((c1 >> 5) & 63) << 2 | ((c1 >> 9) & 3)),
                           static_cast<int>((c1 & 31) << 3 | ((c1 >> 2) & 7))};
            uint8_t* p = out + (static_cast<size_t>(y) * width + x) * 4;
            for (int ch = 0; ch < 3; ++ch)
            {
                int v = 0;
                // The order of the endpoints picks the palette. With channel values 255 and 0, the
                // first form gives 170 for index 2 and 85 for index 3; the other gives 127 and 0.
                if (c0 > c1)
                    v = index == 0   ? rgb0[ch]
                        : index == 1 ? rgb1[ch]
                        : index == 2 ? (2 * rgb0[ch] + rgb1[ch]) / 3
                                     : (rgb0[ch] + 2 * rgb1[ch]) / 3;
                else
                    v = index == 0 ? rgb0[ch] : index == 1 ? rgb1[ch] : index == 2 ? (rgb0[ch] + rgb1[ch]) / 2 : 0;
                p[ch] = static_cast<uint8_t>(v);
            }
            // Index 3 of the three-color form is DXT1's transparent black. For DXT5 the value set
            // here is replaced below.
            p[3] = (!dxt5 && c0 <= c1 && index == 3) ? 0 : 255;
            if (dxt5)
            {
                const unsigned a0 = block[0], a1 = block[1];
                // Sixteen 3-bit codes fill 48 bits and may straddle bytes, so they are joined into
                // one 64-bit number, lowest byte first.
                uint64_t bits = 0;
                for (int i = 0; i < 6; ++i)
                    bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
                // Pixel x % 4 = 2, y % 4 = 1 is number 6, so its code starts at bit 18; the last
                // pixel's starts at bit 45.
                const unsigned code = (bits >> (3 * ((y % 4) * 4 + x % 4))) & 7;
                unsigned a;
                // Codes 0 and 1 are the endpoints. If a0 > a1 the other six blend them, with + 3
                // to round: 255 and 0 with code 2 give (6 * 255 + 3) / 7 = 219. Otherwise codes 2
                // to 5 blend in fifths, and 6 and 7 mean 0 and 255. Those two are tested first, so
                // the unsigned 6 - code can't wrap.
                if (code == 0)
                    a = a0;
                else if (code == 1)
                    a = a1;
                else if (a0 > a1)
                    a = ((8 - code) * a0 + (code - 1) * a1 + 3) / 7;
                else
                    a = code == 6 ? 0 : code == 7 ? 255 : ((6 - code) * a0 + (code - 1) * a1 + 2) / 5;
                p[3] = static_cast<uint8_t>(a);
            }
        }
}

// The format is a template argument, so each one can be registered as a benchmark of its own under
// its own name.
template <bool dxt5> void DXTDecodeEngine(benchmark::State& state)
{
    const std::vector<uint8_t>& blocks = DecodeSource(dxt5);
    std::vector<ColorRGBA32> out(kDecodeSize * kDecodeSize);
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(dxt5 ? kTexFormatDXT5 : kTexFormatDXT1, kDecodeSize, kDecodeSize, blocks.data(), kDecodeSize,
                                      kDecodeSize, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kDecodeSize * kDecodeSize);
}

template <bool dxt5> void DXTDecodeNaive(benchmark::State& state)
{
    const std::vector<uint8_t>& blocks = DecodeSource(dxt5);
    std::vector<uint8_t> out(kDecodeSize * kDecodeSize * 4);
    for (auto _ : state)
    {
        NaiveDecode(blocks.data(), kDecodeSize, kDecodeSize, dxt5, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kDecodeSize * kDecodeSize);
}

// ---- Mip chains ----

const int kMipSize = 4096;

void MipMapEngine(benchmark::State& state)
{
    std::vector<uint8_t> chain(CalculateImageMipMapSize(kMipSize, kMipSize, kTexFormatRGBA32));
    const std::vector<uint8_t>& source = CompressSource();
    // Only the base level is filled here. The chain is larger than the source, and the smaller
    // levels go behind the base in the same buffer.
    std::memcpy(chain.data(), source.data(), source.size());
    for (auto _ : state)
    {
        CreateMipMap(chain.data(), kMipSize, kMipSize, 1, kTexFormatRGBA32);
        benchmark::DoNotOptimize(chain.data());
    }
}

void MipMapStb(benchmark::State& state)
{
    std::vector<uint8_t> chain(CalculateImageMipMapSize(kMipSize, kMipSize, kTexFormatRGBA32));
    const std::vector<uint8_t>& source = CompressSource();
    std::memcpy(chain.data(), source.data(), source.size());
    for (auto _ : state)
    {
        uint8_t* current = chain.data();
        int w = kMipSize, h = kMipSize;
        // Runs until both sides are 1, which takes 12 steps from 4096.
        while (w > 1 || h > 1)
        {
            const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
            // Each level starts right after the one before it: the 2048 level begins at byte 4096
            // * 4096 * 4 = 67108864. Level 0 is only read, so every iteration starts from the same
            // picture.
            uint8_t* next = current + static_cast<size_t>(w) * h * 4;
            // A stride of 0 tells stb that the rows are tightly packed; the last argument is the
            // number of channels.
            stbir_resize_uint8(current, w, h, 0, next, nw, nh, 0, 4);
            current = next;
            w = nw;
            h = nh;
        }
        benchmark::DoNotOptimize(chain.data());
    }
}

// ---- PNG and JPEG ----

const int kFileSize = 1024;

// Encoded once by the engine and kept, so both PNG decoders read the same bytes and the encoding
// stays outside their timed loops.
const std::vector<uint8_t>& PngFile()
{
    static std::vector<uint8_t> file;
    if (file.empty())
    {
        const std::vector<uint8_t> pixels = Picture(kFileSize, kFileSize);
        Image image(kFileSize, kFileSize, kTexFormatRGBA32);
        // A single copy for the whole picture relies on the image's rows having no padding between
        // them.
        std::memcpy(image.GetImageData(), pixels.data(), pixels.size());
        dynamic_array<uint8_t> buffer;
        ConvertImageToPNGBuffer(image, buffer);
        file.assign(buffer.begin(), buffer.end());
    }
    return file;
}

// Built like the PNG file, from the same pixels. JPEG stores no alpha, so the picture's fourth
// channel is lost here.
const std::vector<uint8_t>& JpegFile()
{
    static std::vector<uint8_t> file;
    if (file.empty())
    {
        const std::vector<uint8_t> pixels = Picture(kFileSize, kFileSize);
        Image image(kFileSize, kFileSize, kTexFormatRGBA32);
        std::memcpy(image.GetImageData(), pixels.data(), pixels.size());
        dynamic_array<uint8_t> buffer;
        ConvertImageToJPGBuffer(image, buffer, 90);
        file.assign(buffer.begin(), buffer.end());
    }
    return file;
}

// Decodes into one preallocated buffer, as a texture's pixel data would be.
class FixedTarget : public ImageDecodeTarget
{
public:
    // Keeps a reference, so the vector has to outlive the target; the benchmarks declare it first
    // for that reason.
    explicit FixedTarget(std::vector<uint8_t>& buffer) : m_Buffer(buffer) {}
    bool Prepare(TextureFormat format, int width, int height, ImageReference& view) override
    {
        const int bytes = GetBytesFromTextureFormat(format);
        // The view is made after the resize, because resizing may move the storage. Later decodes
        // of the same file ask for the same size, so the allocation is reused.
        m_Buffer.resize(static_cast<size_t>(width) * height * bytes);
        view = ImageReference(width, height, width * bytes, format, m_Buffer.data());
        return true;
    }

private:
    std::vector<uint8_t>& m_Buffer;
};

void PngDecodeEngine(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PngFile();
    std::vector<uint8_t> pixels;
    FixedTarget target(pixels);
    for (auto _ : state)
    {
        DecodePngFromMemory(file.data(), file.size(), true, target);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void PngDecodeLibpng(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PngFile();
    std::vector<uint8_t> pixels(kFileSize * kFileSize * 4);
    for (auto _ : state)
    {
        // libpng's simplified API wants the struct zeroed and its version set before the read
        // begins. The format is set between begin and finish, since begin fills in the file's own
        // format and finish converts to the one found there. Finishing releases the read state, so
        // every decode starts with a fresh struct.
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        image.format = PNG_FORMAT_RGBA;
        // Bottom row first, as the engine stores it: a negative row stride (the
        // buffer argument stays the start of the memory).
        png_image_finish_read(&image, nullptr, pixels.data(), -kFileSize * 4, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void JpegDecodeEngine(benchmark::State& state)
{
    const std::vector<uint8_t>& file = JpegFile();
    std::vector<uint8_t> pixels;
    FixedTarget target(pixels);
    for (auto _ : state)
    {
        DecodeJpegFromMemory(file.data(), file.size(), false, target);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void JpegDecodeTurbojpeg(benchmark::State& state)
{
    const std::vector<uint8_t>& file = JpegFile();
    std::vector<uint8_t> pixels(kFileSize * kFileSize * 3);
    // One handle serves all iterations, which keeps its setup and teardown out of the timed loop.
    tjhandle handle = tjInitDecompress();
    for (auto _ : state)
    {
        // A pitch of 0 means tightly packed rows, here 1024 * 3 bytes, and the flag puts the
        // bottom row first to match the engine's row order.
        tjDecompress2(handle, file.data(), static_cast<unsigned long>(file.size()), pixels.data(), kFileSize, 0, kFileSize, TJPF_RGB,
                      TJFLAG_BOTTOMUP);
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(handle);
}

// ---- Sliced conversions ----

const int kSliceSize = 1024;

// The order of the two statics matters: the second one's initializer writes into the first. Both
// run once, so later callers get the image as the earlier benchmark left it.
Image& FloatImage()
{
    static Image image(kSliceSize, kSliceSize, kTexFormatARGBFloat);
    static bool filled = []
    {
        float* f = reinterpret_cast<float*>(image.GetImageData());
        // Counts floats, four per pixel. The values climb from 0 to 1 in steps of 1/999 and start
        // over: i = 999 gives 1.0 and i = 1000 gives 0.
        for (size_t i = 0; i < static_cast<size_t>(kSliceSize) * kSliceSize * 4; ++i)
            f[i] = static_cast<float>(i % 1000) / 999.0f;
        return true;
    }();
    (void)filled;
    return image;
}

void ProcessImageEngine(benchmark::State& state)
{
    EnsureImageJobSystem();
    Image& image = FloatImage();
    for (auto _ : state)
    {
        // Converting there and back in each iteration keeps the values in place apart from
        // rounding. One direction alone would push them towards 0 or 1 as the iterations add up.
        ProcessImageWithFunction(image, SRGB_GammaToLinear_Job);
        ProcessImageWithFunction(image, SRGB_LinearToGamma_Job);
    }
    state.counters["workers"] = GetJobQueueThreadCount();
}

// The same 64 slices, one after another on the calling thread.
void ProcessImageOneWorker(benchmark::State& state)
{
    Image& image = FloatImage();
    std::vector<ImageSliceJobData> slices;
    // 1024 / 64 = 16 rows a slice, the last covering rows 1008 to 1024 with the end excluded. The
    // size has to be a multiple of 64, or the remaining rows would be left out.
    const int rows = kSliceSize / 64;
    for (int i = 0; i < 64; ++i)
        slices.push_back(ImageSliceJobData{image, i * rows, (i + 1) * rows});
    for (auto _ : state)
    {
        // The first conversion finishes all slices before the second begins, in step with the
        // engine benchmark's two separate calls.
        for (unsigned i = 0; i < 64; ++i)
            SRGB_GammaToLinear_Job(slices.data(), i);
        for (unsigned i = 0; i < 64; ++i)
            SRGB_LinearToGamma_Job(slices.data(), i);
    }
}
} // namespace

BENCHMARK(DXTCompressEngine)->Name("graphics/dxt_compress_4096/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(DXTCompressStb)->Name("graphics/dxt_compress_4096/stb")->Unit(benchmark::kMillisecond);
BENCHMARK(DXTDecodeEngine<false>)->Name("graphics/dxt1_decode_1024/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(DXTDecodeNaive<false>)->Name("graphics/dxt1_decode_1024/naive")->Unit(benchmark::kMicrosecond);
BENCHMARK(DXTDecodeEngine<true>)->Name("graphics/dxt5_decode_1024/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(DXTDecodeNaive<true>)->Name("graphics/dxt5_decode_1024/naive")->Unit(benchmark::kMicrosecond);
BENCHMARK(MipMapEngine)->Name("graphics/mipmap_rgba32_4096/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(MipMapStb)->Name("graphics/mipmap_rgba32_4096/stb_image_resize")->Unit(benchmark::kMillisecond);
BENCHMARK(PngDecodeEngine)->Name("graphics/png_decode/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(PngDecodeLibpng)->Name("graphics/png_decode/libpng")->Unit(benchmark::kMillisecond);
BENCHMARK(JpegDecodeEngine)->Name("graphics/jpeg_decode/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(JpegDecodeTurbojpeg)->Name("graphics/jpeg_decode/turbojpeg")->Unit(benchmark::kMillisecond);
// Wall-clock time, since the work is spread over job threads and the calling thread's CPU time
// would miss their share. The one-thread variant uses the same clock so that the two compare.
BENCHMARK(ProcessImageEngine)->Name("graphics/process_image_srgb_1024/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ProcessImageOneWorker)->Name("graphics/process_image_srgb_1024/one_worker")->Unit(benchmark::kMillisecond)->UseRealTime();
