// The frame conversions into BGRA 32: packed YUYV 4:2:2 (studio range,
// BT.601) in fixed point, 16 or 8 pixels at a time where the processor has
// AVX2 or SSSE3, and MJPEG through TurboJPEG.
#include <turbojpeg.h>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVIK_CAPTURE_X86 1
#endif

#include "External/VideoCapture/VideoCapture.h"
#include "External/VideoCapture/VideoCaptureInternal.h"

namespace VideoCapture
{
namespace
{
struct YUYVTables
{
    int32_t luma[256];
    int32_t redFromV[256];
    int32_t greenFromV[256];
    int32_t greenFromU[256];
    int32_t blueFromU[256];
    YUYVTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            // 255/219 for luma; 1.402, 0.714136, 0.344136 and 1.772 scaled by 255/224 for chroma.
            luma[i] = 76309 * (i - 16) + 32768;
            redFromV[i] = 104597 * (i - 128);
            greenFromV[i] = -53279 * (i - 128);
            greenFromU[i] = -25675 * (i - 128);
            blueFromU[i] = 132201 * (i - 128);
        }
    }
};

const YUYVTables& Tables()
{
    static const YUYVTables s_Tables;
    return s_Tables;
}

inline uint8_t ClampShift(int32_t value)
{
    value >>= 16;
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// One row of pixel pairs from `first` on, one pair at a time.
void ConvertRowScalar(const uint8_t* in, uint8_t* out, size_t first, size_t width)
{
    const YUYVTables& t = Tables();
    in += first * 2;
    out += first * 4;
    for (size_t x = first; x < width; x += 2, in += 4, out += 8)
    {
        const int32_t r = t.redFromV[in[3]];
        const int32_t g = t.greenFromU[in[1]] + t.greenFromV[in[3]];
        const int32_t b = t.blueFromU[in[1]];
        const int32_t y0 = t.luma[in[0]];
        const int32_t y1 = t.luma[in[2]];
        out[0] = ClampShift(y0 + b);
        out[1] = ClampShift(y0 + g);
        out[2] = ClampShift(y0 + r);
        out[3] = 255;
        out[4] = ClampShift(y1 + b);
        out[5] = ClampShift(y1 + g);
        out[6] = ClampShift(y1 + r);
        out[7] = 255;
    }
}

#if ORVIK_CAPTURE_X86
// The vector rows work on values with 6 fraction bits in 16-bit lanes.
// Luma: Y x 1.164383 x 64 as the high half of (Y x 256) x 19077, less
// 16 x 1.164383 x 64, plus the final rounding's half. Chroma: (C - 128) x 64,
// each product by a coefficient as a whole part plus a rounded fraction
// (x * f / 32768). The sums saturate (beyond 255 either way they clamp
// alike) and lose their fraction bits.
constexpr short kLumaScale = 19077;
constexpr short kLumaOffset = 32 - 1192;
constexpr short kRedFromV = 19531;        // 0.596027 of 1.596027
constexpr short kGreenFromU = -12837;     // 0.391762
constexpr short kGreenFromV = -26639;     // 0.812968
constexpr short kBlueFromUFraction = 565; // 0.017232 of 2.017232

__attribute__((target("ssse3"))) size_t ConvertRowSSSE3(const uint8_t* in, uint8_t* out, size_t width)
{
    const __m128i lumaOffset = _mm_set1_epi16(kLumaOffset), chromaOffset = _mm_set1_epi16(128 << 6);
    const __m128i alpha = _mm_set1_epi16(255);
    size_t x = 0;
    for (; x + 8 <= width; x += 8, in += 16, out += 32)
    {
        const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i chroma = _mm_sub_epi16(_mm_slli_epi16(_mm_srli_epi16(pairs, 8), 6), chromaOffset);
        const __m128i u = _mm_shufflehi_epi16(_mm_shufflelo_epi16(chroma, 0xA0), 0xA0);
        const __m128i v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(chroma, 0xF5), 0xF5);
        const __m128i y = _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(pairs, 8), _mm_set1_epi16(kLumaScale)), lumaOffset);
        const __m128i r = _mm_adds_epi16(y, _mm_adds_epi16(v, _mm_mulhrs_epi16(v, _mm_set1_epi16(kRedFromV))));
        const __m128i g = _mm_adds_epi16(
            y, _mm_adds_epi16(_mm_mulhrs_epi16(u, _mm_set1_epi16(kGreenFromU)), _mm_mulhrs_epi16(v, _mm_set1_epi16(kGreenFromV))));
        const __m128i b = _mm_adds_epi16(y, _mm_adds_epi16(_mm_adds_epi16(u, u), _mm_mulhrs_epi16(u, _mm_set1_epi16(kBlueFromUFraction))));
        const __m128i blueGreen = _mm_packus_epi16(_mm_srai_epi16(b, 6), _mm_srai_epi16(g, 6));
        const __m128i redAlpha = _mm_packus_epi16(_mm_srai_epi16(r, 6), alpha);
        const __m128i bg = _mm_unpacklo_epi8(blueGreen, _mm_srli_si128(blueGreen, 8));
        const __m128i ra = _mm_unpacklo_epi8(redAlpha, _mm_srli_si128(redAlpha, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(bg, ra));
    }
    return x;
}

__attribute__((target("avx2"))) size_t ConvertRowAVX2(const uint8_t* in, uint8_t* out, size_t width)
{
    const __m256i lumaOffset = _mm256_set1_epi16(kLumaOffset), chromaOffset = _mm256_set1_epi16(128 << 6);
    const __m256i alpha = _mm256_set1_epi16(255);
    size_t x = 0;
    for (; x + 16 <= width; x += 16, in += 32, out += 64)
    {
        const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i chroma = _mm256_sub_epi16(_mm256_slli_epi16(_mm256_srli_epi16(pairs, 8), 6), chromaOffset);
        const __m256i u = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(chroma, 0xA0), 0xA0);
        const __m256i v = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(chroma, 0xF5), 0xF5);
        const __m256i y = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(pairs, 8), _mm256_set1_epi16(kLumaScale)), lumaOffset);
        const __m256i r = _mm256_adds_epi16(y, _mm256_adds_epi16(v, _mm256_mulhrs_epi16(v, _mm256_set1_epi16(kRedFromV))));
        const __m256i g = _mm256_adds_epi16(y, _mm256_adds_epi16(_mm256_mulhrs_epi16(u, _mm256_set1_epi16(kGreenFromU)),
                                                                 _mm256_mulhrs_epi16(v, _mm256_set1_epi16(kGreenFromV))));
        const __m256i b =
            _mm256_adds_epi16(y, _mm256_adds_epi16(_mm256_adds_epi16(u, u), _mm256_mulhrs_epi16(u, _mm256_set1_epi16(kBlueFromUFraction))));
        const __m256i blueGreen = _mm256_packus_epi16(_mm256_srai_epi16(b, 6), _mm256_srai_epi16(g, 6));
        const __m256i redAlpha = _mm256_packus_epi16(_mm256_srai_epi16(r, 6), alpha);
        const __m256i bg = _mm256_unpacklo_epi8(blueGreen, _mm256_srli_si256(blueGreen, 8));
        const __m256i ra = _mm256_unpacklo_epi8(redAlpha, _mm256_srli_si256(redAlpha, 8));
        const __m256i low = _mm256_unpacklo_epi16(bg, ra), high = _mm256_unpackhi_epi16(bg, ra);
        // Each 128-bit lane held eight pixels: pixels 0-3, 4-7 of the first, then of the second.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(low, high, 0x31));
    }
    return x;
}
#endif

// How much of a row the vector code converts: 16 pixels at a time with
// AVX2, then 8 with SSSE3.
struct VectorRows
{
    bool avx2 = false;
    bool ssse3 = false;
    VectorRows()
    {
#if ORVIK_CAPTURE_X86
        __builtin_cpu_init();
        avx2 = __builtin_cpu_supports("avx2");
        ssse3 = __builtin_cpu_supports("ssse3");
#endif
    }
    size_t Convert(const uint8_t* in, uint8_t* out, size_t width) const
    {
        size_t done = 0;
#if ORVIK_CAPTURE_X86
        if (avx2)
            done = ConvertRowAVX2(in, out, width);
        if (ssse3)
            done += ConvertRowSSSE3(in + done * 2, out + done * 4, width - done);
#else
        (void)in;
        (void)out;
        (void)width;
#endif
        return done;
    }
};

// A JPEG decompressor per thread, kept for the thread's life.
struct Decompressor
{
    tjhandle handle = tjInitDecompress();
    ~Decompressor()
    {
        if (handle != nullptr)
            tjDestroy(handle);
    }
};
} // namespace

bool FrameFits(size_t sourceSize, size_t sourceRowBytes, size_t width, size_t height, size_t bytesPerPixel)
{
    if (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide)
        return false;
    const size_t rowBytes = width * bytesPerPixel;
    if (sourceRowBytes < rowBytes || sourceRowBytes > kMaxFrameSide * 8)
        return false;
    return sourceSize >= (height - 1) * sourceRowBytes + rowBytes;
}

bool ConvertYUYVToBGRA(const uint8_t* source, size_t sourceSize, size_t sourceRowBytes, size_t width, size_t height, uint8_t* destination,
                       size_t destinationRowBytes)
{
    if (source == nullptr || destination == nullptr || (width & 1u) != 0 || !FrameFits(sourceSize, sourceRowBytes, width, height, 2) ||
        destinationRowBytes < width * 4)
        return false;
    static const VectorRows s_Vector;
    for (size_t row = 0; row < height; ++row)
    {
        const uint8_t* in = source + row * sourceRowBytes;
        uint8_t* out = destination + row * destinationRowBytes;
        const size_t done = s_Vector.Convert(in, out, width);
        ConvertRowScalar(in, out, done, width);
    }
    return true;
}

bool DecodeMJPEGToBGRA(const uint8_t* source, size_t sourceSize, size_t width, size_t height, uint8_t* destination,
                       size_t destinationRowBytes)
{
    if (source == nullptr || destination == nullptr || sourceSize == 0 || sourceSize > kMaxCompressedFrame || width == 0 || height == 0 ||
        width > kMaxFrameSide || height > kMaxFrameSide || destinationRowBytes < width * 4 || destinationRowBytes > kMaxFrameSide * 8)
        return false;
    thread_local Decompressor t_Decompressor;
    if (t_Decompressor.handle == nullptr)
        return false;
    int jpegWidth = 0, jpegHeight = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(t_Decompressor.handle, source, static_cast<unsigned long>(sourceSize), &jpegWidth, &jpegHeight, &subsampling,
                            &colorspace) != 0)
        return false;
    if (size_t(jpegWidth) != width || size_t(jpegHeight) != height)
        return false;
    // A corrupt stream still fills the picture (its damaged part grey), as a
    // camera's dropped bytes do; only a failure to decode at all drops it.
    if (tjDecompress2(t_Decompressor.handle, source, static_cast<unsigned long>(sourceSize), destination, jpegWidth,
                      static_cast<int>(destinationRowBytes), jpegHeight, TJPF_BGRA, TJFLAG_NOREALLOC) != 0 &&
        tjGetErrorCode(t_Decompressor.handle) == TJERR_FATAL)
        return false;
    return true;
}
} // namespace VideoCapture
