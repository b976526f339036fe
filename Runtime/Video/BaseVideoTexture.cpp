/*
 * Keeps a video picture in main memory as ARGB pixels, converts YUV frames into it and uploads it
 * to the graphics device. InitVideoMemory comes first: it fixes the sizes, allocates the buffer
 * and creates the device texture. For each frame, YuvToRgb or YUYVToRGBA then fills the buffer
 * bottom row first, and UploadTextureData sends it. The conversions rest on lookup tables that the
 * constructor builds, with SSE2 or AVX2 code giving the same results for whole blocks of columns.
 * Constructed textures also join a shared list, which the static functions walk to update, pause,
 * stop, suspend or resume them together.
 */
#include "Runtime/Video/BaseVideoTexture.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Processors with 256-bit integer steps get them, chosen as the program runs.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Says only that the compiler can build the AVX2 functions; WideRowPairConverter asks the
// processor before one is called.
#define ORVIK_VIDEO_AVX2 1
#else
#define ORVIK_VIDEO_AVX2 0
#endif

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// One entry per sample value, in whole color steps. sAdjY runs from -19 at 0 to 278 at 255,
// passing 0 at 16. The chroma tables are 0 at the neutral sample 128, so gray pixels depend on
// luma alone.
int32_t sAdjY[256];
int32_t sAdjCrr[256];
int32_t sAdjCrg[256];
int32_t sAdjCbg[256];
int32_t sAdjCbb[256];
// Clamping by lookup: 384 zeros, then 0 to 255, then 384 times 255. Index 384 stands for the value
// 0.
uint8_t sClampBuff[1024];
bool sTablesGenerated = false;

dynamic_array<BaseVideoTexture*>& VideoList()
{
    // Built on the first call, so the list exists whatever the order in which static objects are
    // initialized.
    static dynamic_array<BaseVideoTexture*> s_List(kMemTexture);
    return s_List;
}

// Flooring shift of a signed value.
int32_t Shift8(int32_t value)
{
    // Division would round toward zero, and a right shift of a negative value was left to the
    // compiler before C++20. Adding 255 first rounds the magnitude up: -4768 gives -(5023 >> 8) =
    // -19, where -4768 / 256 gives -18.
    return value >= 0 ? value >> 8 : -((-value + 255) >> 8);
}

void GenerateLookupTables()
{
    if (sTablesGenerated)
        return;
    for (int v = 0; v < 256; ++v)
    {
        // The products are in 1/256 steps. For Y = 235, 298 * 235 - 4768 = 65262, which shifts to
        // 254.
        sAdjY[v] = Shift8(298 * v - 4768);
        sAdjCrr[v] = Shift8(409 * v - 52224);
        // The two green tables hold amounts to subtract from luma, so StoreRGB takes y - g while
        // red and blue are added.
        sAdjCrg[v] = Shift8(208 * v - 26496);
        sAdjCbg[v] = Shift8(100 * v - 12672);
        sAdjCbb[v] = Shift8(516 * v - 65920);
    }
    std::memset(sClampBuff, 0, 384);
    for (int i = 0; i < 256; ++i)
        sClampBuff[384 + i] = static_cast<uint8_t>(i);
    std::memset(sClampBuff + 640, 255, 384);
    // Set last, once all the tables are filled.
    sTablesGenerated = true;
}

inline uint8_t Clamp(int32_t x)
{
    // x must lie in -384 to 639. The tables keep well inside: the lowest sum is -19 - 258 = -277
    // and the highest 278 + 256 = 534, both for blue.
    return sClampBuff[384 + x];
}

// Writes R, G and B of one ARGB pixel; its alpha byte stays.
inline void StoreRGB(uint8_t* pixel, int32_t y, int32_t r, int32_t g, int32_t b)
{
    // Byte 0 of the pixel is alpha, so the colors start at byte 1.
    pixel[1] = Clamp(y + r);
    pixel[2] = Clamp(y - g);
    pixel[3] = Clamp(y + b);
}

int NextPowerOfTwo(int value)
{
    if (value <= 0)
        return 0;
    int result = 1;
    // Rounds up: 640 gives 1024, and 1024 stays. The second condition ends the doubling at 1 <<
    // 30, because one more shift would overflow int.
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// Converts the leading whole blocks of columns of one pair of picture rows
// (the second row's destination null when the picture ends with the first)
// with the chroma samples adjacent, and answers how many columns it did. The
// results equal the tables': each table entry is its flooring shift taken
// apart into 16-bit steps, and the saturating pack is the clamp table.
using YuvRowPairConverter = int (*)(uint8_t* dst0, uint8_t* dst1, const unsigned char* y0, const unsigned char* y1, const unsigned char* cb,
                                    const unsigned char* cr, int width);

#if defined(__SSE2__)
// sAdjY: (298 Y - 4768) >> 8 = Y + ((42 Y - 4768) >> 8).
inline __m128i LumaTerm(__m128i luma)
{
    // 298 Y reaches 75990 and does not fit a 16-bit lane, but 42 Y - 4768 stays between -4768 and
    // 5942. For Y = 235 it is 5102, which shifts to 19, and 235 + 19 = 254 as in the table.
    return _mm_add_epi16(luma, _mm_srai_epi16(_mm_sub_epi16(_mm_mullo_epi16(luma, _mm_set1_epi16(42)), _mm_set1_epi16(4768)), 8));
}

// sAdjCrr, sAdjCbg + sAdjCrg and sAdjCbb of eight 16-bit chroma samples.
inline void ChromaTerms(__m128i cb, __m128i cr, __m128i& red, __m128i& green, __m128i& blue)
{
    // (409 Cr - 52224) >> 8 = Cr - 204 + (153 Cr >> 8), 153 Cr below 65536.
    red = _mm_add_epi16(_mm_sub_epi16(cr, _mm_set1_epi16(204)), _mm_srli_epi16(_mm_mullo_epi16(cr, _mm_set1_epi16(153)), 8));
    // Both products less their offsets fit 16 bits (wrapping on the way).
    const __m128i cbg = _mm_srai_epi16(_mm_sub_epi16(_mm_mullo_epi16(cb, _mm_set1_epi16(100)), _mm_set1_epi16(12672)), 8);
    // For Cr = 255 the product 53040 wraps to -12496; subtracting 26496 wraps again to 26544, the
    // true difference, which shifts to 103.
    const __m128i crg = _mm_srai_epi16(_mm_sub_epi16(_mm_mullo_epi16(cr, _mm_set1_epi16(208)), _mm_set1_epi16(26496)), 8);
    // The two terms are shifted before they are added, as in the tables. One shift of the sum
    // could differ: for Cb = Cr = 0 the tables give -50 - 104 = -154, the sum -39168 would give
    // -153.
    green = _mm_add_epi16(cbg, crg);
    // (516 Cb - 65920) >> 8 = 2 Cb - 257 + ((4 Cb - 128) >> 8).
    blue = _mm_add_epi16(_mm_sub_epi16(_mm_add_epi16(cb, cb), _mm_set1_epi16(257)),
                         _mm_srai_epi16(_mm_sub_epi16(_mm_slli_epi16(cb, 2), _mm_set1_epi16(128)), 8));
}

// Sixteen pixels of one row from their luma and their chroma terms (each
// term lane doubled to the pixel pair it covers); the alpha bytes stay.
inline void StoreSixteen(uint8_t* dst, __m128i luma, const __m128i (&red)[2], const __m128i (&green)[2], const __m128i (&blue)[2])
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = LumaTerm(_mm_unpacklo_epi8(luma, zero));
    const __m128i high = LumaTerm(_mm_unpackhi_epi8(luma, zero));
    // The pack saturates signed 16-bit lanes to 0-255, so 534 becomes 255 and -277 becomes 0, just
    // as Clamp does.
    const __m128i r = _mm_packus_epi16(_mm_add_epi16(low, red[0]), _mm_add_epi16(high, red[1]));
    const __m128i g = _mm_packus_epi16(_mm_sub_epi16(low, green[0]), _mm_sub_epi16(high, green[1]));
    const __m128i b = _mm_packus_epi16(_mm_add_epi16(low, blue[0]), _mm_add_epi16(high, blue[1]));
    // Interleaving in two stages builds the pixel: bytes 0,R and G,B here, then 16-bit units
    // below, giving 0,R,G,B in memory. The zero leaves room for the alpha byte.
    const __m128i zr[2] = {_mm_unpacklo_epi8(zero, r), _mm_unpackhi_epi8(zero, r)};
    const __m128i gb[2] = {_mm_unpacklo_epi8(g, b), _mm_unpackhi_epi8(g, b)};
    // x86 is little-endian, so the low byte of each 32-bit lane is byte 0 of the pixel, its alpha.
    const __m128i alpha = _mm_set1_epi32(0xFF);
    for (int i = 0; i < 4; ++i)
    {
        // Passes 0 and 1 take pixels 0-3 and 4-7 from the low halves, passes 2 and 3 take 8-11 and
        // 12-15 from the high ones.
        const __m128i rgb = (i & 1) == 0 ? _mm_unpacklo_epi16(zr[i / 2], gb[i / 2]) : _mm_unpackhi_epi16(zr[i / 2], gb[i / 2]);
        __m128i* out = reinterpret_cast<__m128i*>(dst + i * 16);
        _mm_storeu_si128(out, _mm_or_si128(rgb, _mm_and_si128(_mm_loadu_si128(out), alpha)));
    }
}

// Returns a multiple of 16, which is 0 for a width below 16. Width 40 gives 32 and leaves eight
// columns to the caller.
int ConvertRowPairSSE2(uint8_t* dst0, uint8_t* dst1, const unsigned char* y0, const unsigned char* y1, const unsigned char* cb,
                       const unsigned char* cr, int width)
{
    const __m128i zero = _mm_setzero_si128();
    int c = 0;
    for (; c + 16 <= width; c += 16)
    {
        __m128i red, green, blue;
        // Eight chroma samples cover sixteen pixels. The 64-bit load reads just those eight bytes,
        // so it does not run past the last block of a chroma row.
        ChromaTerms(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + c / 2)), zero),
                    _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + c / 2)), zero), red, green, blue);
        // Each lane is paired with itself, t0 t0 t1 t1 and so on, because two neighboring pixels
        // share one chroma sample.
        const __m128i redPairs[2] = {_mm_unpacklo_epi16(red, red), _mm_unpackhi_epi16(red, red)};
        const __m128i greenPairs[2] = {_mm_unpacklo_epi16(green, green), _mm_unpackhi_epi16(green, green)};
        const __m128i bluePairs[2] = {_mm_unpacklo_epi16(blue, blue), _mm_unpackhi_epi16(blue, blue)};
        StoreSixteen(dst0 + c * 4, _mm_loadu_si128(reinterpret_cast<const __m128i*>(y0 + c)), redPairs, greenPairs, bluePairs);
        if (dst1 != nullptr)
            StoreSixteen(dst1 + c * 4, _mm_loadu_si128(reinterpret_cast<const __m128i*>(y1 + c)), redPairs, greenPairs, bluePairs);
    }
    return c;
}
#endif

#if ORVIK_VIDEO_AVX2
// The same in 256-bit steps, on processors that have them: thirty-two pixels
// of each row from sixteen chroma samples.
#define ORVIK_AVX2 __attribute__((target("avx2")))

// The target attribute allows AVX2 instructions in this function while the rest of the file is
// built for the baseline, so it may run only after the processor check.
ORVIK_AVX2 inline __m256i LumaTerm256(__m256i luma)
{
    return _mm256_add_epi16(
        luma, _mm256_srai_epi16(_mm256_sub_epi16(_mm256_mullo_epi16(luma, _mm256_set1_epi16(42)), _mm256_set1_epi16(4768)), 8));
}

// Thirty-two pixels of one row from their luma and their doubled chroma
// terms (pixels 0-15 in the first, 16-31 in the second); the alpha bytes stay.
// The 256-bit unpacks work within 128-bit halves, so the pixels come out as
// 0-3 and 8-11, 4-7 and 12-15 of each sixteen, and are put in order to store.
ORVIK_AVX2 inline void StoreThirtyTwo(uint8_t* dst, const unsigned char* luma, const __m256i (&red)[2], const __m256i (&green)[2],
                                      const __m256i (&blue)[2])
{
    // This widening keeps pixels 0-15 in order across both halves, unlike the byte unpacks of the
    // 128-bit code. The pack further down then interleaves low and high by halves.
    const __m256i low = LumaTerm256(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma))));
    const __m256i high = LumaTerm256(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + 16))));
    // Each byte vector holds pixels 0-7 and 16-23 in its low half, 8-15 and
    // 24-31 in its high half.
    const __m256i r = _mm256_packus_epi16(_mm256_add_epi16(low, red[0]), _mm256_add_epi16(high, red[1]));
    const __m256i g = _mm256_packus_epi16(_mm256_sub_epi16(low, green[0]), _mm256_sub_epi16(high, green[1]));
    const __m256i b = _mm256_packus_epi16(_mm256_add_epi16(low, blue[0]), _mm256_add_epi16(high, blue[1]));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_set1_epi32(0xFF);
    for (int half = 0; half < 2; ++half)
    {
        // Pixels 0-7 and 8-15 (half 0) or 16-23 and 24-31 (half 1).
        const __m256i zr = half == 0 ? _mm256_unpacklo_epi8(zero, r) : _mm256_unpackhi_epi8(zero, r);
        const __m256i gb = half == 0 ? _mm256_unpacklo_epi8(g, b) : _mm256_unpackhi_epi8(g, b);
        // In the first pass, first holds pixels 0-3 and 8-11, and second holds 4-7 and 12-15.
        const __m256i first = _mm256_unpacklo_epi16(zr, gb);
        const __m256i second = _mm256_unpackhi_epi16(zr, gb);
        __m256i* out = reinterpret_cast<__m256i*>(dst + half * 64);
        // 0x20 joins the two low halves into pixels 0-7 and 0x31 the two high halves into 8-15,
        // counted within this group of sixteen.
        const __m256i rgb0 = _mm256_permute2x128_si256(first, second, 0x20);
        const __m256i rgb1 = _mm256_permute2x128_si256(first, second, 0x31);
        _mm256_storeu_si256(out, _mm256_or_si256(rgb0, _mm256_and_si256(_mm256_loadu_si256(out), alpha)));
        _mm256_storeu_si256(out + 1, _mm256_or_si256(rgb1, _mm256_and_si256(_mm256_loadu_si256(out + 1), alpha)));
    }
}

// Call it only where the processor has AVX2. Width 56 gives one step of 32 here and one of 16 in
// the SSE2 function, so it returns 48.
ORVIK_AVX2 int ConvertRowPairAVX2(uint8_t* dst0, uint8_t* dst1, const unsigned char* y0, const unsigned char* y1, const unsigned char* cb,
                                  const unsigned char* cr, int width)
{
    int c = 0;
    for (; c + 32 <= width; c += 32)
    {
        // Chroma samples 0-3, 8-11 | 4-7, 12-15, so that doubling each
        // 128-bit half in place gives pixels 0-15 and 16-31.
        const __m256i u =
            _mm256_permute4x64_epi64(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + c / 2))), 0xD8);
        // 0xD8 reorders the four 64-bit quarters as 0, 2, 1, 3, swapping the middle two.
        const __m256i v =
            _mm256_permute4x64_epi64(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + c / 2))), 0xD8);
        // The same arithmetic as ChromaTerms. The two must change together with the tables, or the
        // picture's colors would depend on the processor and on the column.
        const __m256i red = _mm256_add_epi16(_mm256_sub_epi16(v, _mm256_set1_epi16(204)),
                                             _mm256_srli_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(153)), 8));
        const __m256i cbg = _mm256_srai_epi16(_mm256_sub_epi16(_mm256_mullo_epi16(u, _mm256_set1_epi16(100)), _mm256_set1_epi16(12672)), 8);
        const __m256i crg = _mm256_srai_epi16(_mm256_sub_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(208)), _mm256_set1_epi16(26496)), 8);
        const __m256i green = _mm256_add_epi16(cbg, crg);
        const __m256i blue = _mm256_add_epi16(_mm256_sub_epi16(_mm256_add_epi16(u, u), _mm256_set1_epi16(257)),
                                              _mm256_srai_epi16(_mm256_sub_epi16(_mm256_slli_epi16(u, 2), _mm256_set1_epi16(128)), 8));
        const __m256i redPairs[2] = {_mm256_unpacklo_epi16(red, red), _mm256_unpackhi_epi16(red, red)};
        const __m256i greenPairs[2] = {_mm256_unpacklo_epi16(green, green), _mm256_unpackhi_epi16(green, green)};
        const __m256i bluePairs[2] = {_mm256_unpacklo_epi16(blue, blue), _mm256_unpackhi_epi16(blue, blue)};
        StoreThirtyTwo(dst0 + c * 4, y0 + c, redPairs, greenPairs, bluePairs);
        if (dst1 != nullptr)
            StoreThirtyTwo(dst1 + c * 4, y1 + c, redPairs, greenPairs, bluePairs);
    }
    // What is left of sixteen or more, in 128-bit steps.
    return c +
           ConvertRowPairSSE2(dst0 + c * 4, dst1 != nullptr ? dst1 + c * 4 : nullptr, y0 + c, y1 + c, cb + c / 2, cr + c / 2, width - c);
}
#undef ORVIK_AVX2
#endif

// Picks the widest converter that this build and this processor support. Null means there is none,
// and YuvToRgb then does all columns from the tables.
YuvRowPairConverter WideRowPairConverter()
{
#if ORVIK_VIDEO_AVX2
    // A static local, so the processor is asked once and later frames reuse the answer.
    static const bool s_HasAVX2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (s_HasAVX2)
        return &ConvertRowPairAVX2;
#endif
#if defined(__SSE2__)
    return &ConvertRowPairSSE2;
#else
    return nullptr;
#endif
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode)
{
    // The tables must exist before a conversion; calls after the first return at once.
    GenerateLookupTables();
    VideoList().push_back(this);
    m_InList = true;
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseVideoMemory();
    // MainThreadCleanup may already have taken the texture off the list. If it did not run, the
    // pointer has to go here, or the static functions would call into a destroyed object.
    if (m_InList)
    {
        dynamic_array<BaseVideoTexture*>& list = VideoList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void BaseVideoTexture::RegisterClass()
{
    // The parent class is registered first, as the call below names it as the base.
    if (Object::ClassIDToRTTI(CLASS_Texture) == nullptr)
        Texture::RegisterClass();
    Object::RegisterClass(kClassID, CLASS_Texture, "BaseVideoTexture", sizeof(BaseVideoTexture), nullptr, true, false);
}

void RegisterClass_BaseVideoTexture()
{
    RegisterInitializeClassCallback(BaseVideoTexture::kClassID, BaseVideoTexture::RegisterClass, nullptr, nullptr, nullptr);
}

// Hands out the live list, not a snapshot: constructing, cleaning up or destroying a video texture
// changes it, so do none of these while iterating over it.
const dynamic_array<BaseVideoTexture*>& BaseVideoTexture::GetVideoList()
{
    return VideoList();
}

void BaseVideoTexture::MainThreadCleanup()
{
    if (m_InList)
    {
        dynamic_array<BaseVideoTexture*>& list = VideoList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // Keeps the destructor from searching the list a second time.
        m_InList = false;
    }
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(GetTextureID());
    Texture::MainThreadCleanup();
}

TextureColorSpace BaseVideoTexture::GetDeviceColorSpace() const
{
    // Creation, partial uploads and the sampling parameters all ask here, so that they agree on
    // one color space.
    return GetActiveColorSpace() == 1 ? m_ColorSpace : kTexColorSpaceLinear;
}

// Works with three sizes: the picture, the padded buffer and the device texture. For 640x480 with
// free sizes allowed, all three are 640x480. With powers of two the texture is 1024x512 and the
// buffer 641x481, one spare column and row for the edge copy.
void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    m_VideoWidth = width;
    m_VideoHeight = height;
    const bool npot = IsNPOTTextureAllowed(false);
    m_TextureWidth = npot ? width : NextPowerOfTwo(width);
    m_TextureHeight = npot ? height : NextPowerOfTwo(height);
    // The sum is taken in 64 bits because width + 1 would overflow int at its largest value. Where
    // the texture has no room for a spare column, the minimum drops it.
    m_PaddedWidth = int(std::min<int64_t>(int64_t(width) + 1, m_TextureWidth));
    m_PaddedHeight = int(std::min<int64_t>(int64_t(height) + 1, m_TextureHeight));
    // A texture that is not readable gets no pixel buffer here, only its device parameters and UV
    // scale.
    if (!m_IsReadable)
    {
        CreateGfxTextureAndUploadData(false);
        return;
    }
    // Guards the m_PaddedHeight + 1 below, which is computed in int.
    if (m_PaddedHeight == std::numeric_limits<int>::max())
    {
        ErrorString("integer overflow in addition");
        return;
    }
    // One row more than the image, for the guard row in front of it: 641 * 482 = 308962 pixels in
    // the example above.
    const int64_t pixels = int64_t(m_PaddedWidth) * int64_t(m_PaddedHeight + 1);
    if (pixels < 0 || pixels > std::numeric_limits<int32_t>::max())
    {
        ErrorString("integer overflow in multiplication");
        return;
    }
    // The block from an earlier call is freed here, so the function can be called again for a new
    // size.
    ReleaseVideoMemory();
    m_Allocation = static_cast<uint32_t*>(ORVIK_MALLOC_ALIGNED(GetMemoryLabel(), size_t(pixels) * 4u, 16));
    if (m_Allocation == nullptr)
        return;
    // Every pixel, the guard row too, starts as 255: opaque black.
    std::fill(m_Allocation, m_Allocation + pixels, 255u);
    // The image starts one row into the block. In YuvToRgb the second row pointer of an odd last
    // row lands in this guard row and so stays within the allocation. Free m_Allocation, not this
    // pointer.
    m_ImageBuffer = m_Allocation + m_PaddedWidth;
    CreateGfxTextureAndUploadData(false);
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_Allocation != nullptr)
        ORVIK_FREE(GetMemoryLabel(), m_Allocation);
    // Both pointers refer to the same block, so both are cleared; a second call then does nothing,
    // and the conversions see that there is no buffer.
    m_Allocation = nullptr;
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::CreateGfxTextureAndUploadData(bool uploadData)
{
    if (!IsGfxDevice())
        return;
    if (m_IsReadable)
    {
        // With equal sizes the buffer itself can fill the whole texture. Otherwise its rows are
        // shorter than the texture's, so a black image of the full size goes up first and the
        // picture is laid over it later.
        if (m_TextureWidth == m_PaddedWidth && m_TextureHeight == m_PaddedHeight && m_ImageBuffer != nullptr)
            UploadGfxTextureBuffer(m_ImageBuffer);
        else
        {
            const size_t count = size_t(std::max(m_TextureWidth, 0)) * size_t(std::max(m_TextureHeight, 0));
            uint32_t stackPixels[500];
            // Small textures avoid the heap: 16x16 is 256 pixels and uses the stack, 32x16 is 512
            // and is allocated.
            uint32_t* scratch = count < 500
                                    ? stackPixels
                                    : static_cast<uint32_t*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, std::max<size_t>(count, 1) * 4u, 16));
            if (scratch != nullptr)
            {
                std::fill(scratch, scratch + count, 255u);
                UploadGfxTextureBuffer(scratch);
                if (scratch != stackPixels)
                    ORVIK_FREE(kMemTempAlloc, scratch);
            }
            if (uploadData)
                UploadTextureData();
        }
        m_DidUpdateThisFrame = true;
    }
    GetGfxDevice().SetTextureParams(GetTextureID(), kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, GetDeviceColorSpace());
    // The part of the texture that the picture covers: 640 of 1024 gives 0.625 and 480 of 512
    // gives 0.9375. A zero size gives 1 instead of a division by zero.
    const float scaleX = m_TextureWidth > 0 ? float(m_VideoWidth) / float(m_TextureWidth) : 1.0f;
    const float scaleY = m_TextureHeight > 0 ? float(m_VideoHeight) / float(m_TextureHeight) : 1.0f;
    SetUVScale(scaleX, scaleY);
    NotifyUVScaleChanged();
}

void BaseVideoTexture::UploadGfxTextureBuffer(uint32_t* pixels)
{
    GfxDevice& device = GetGfxDevice();
    // The old texture under this ID is deleted first, since the new one may have another size.
    device.DeleteTexture(GetTextureID());
    const int bytes = m_TextureWidth * m_TextureHeight * 4;
    device.UploadTexture2D(GetTextureID(), kTexDim2D, reinterpret_cast<const uint8_t*>(pixels), bytes, m_TextureWidth, m_TextureHeight,
                           GetBufferTextureFormat(), 1, 3, kTexUsageNone, GetDeviceColorSpace());
    Texture::AddToTextureIDMap(GetTextureID(), this);
}

void BaseVideoTexture::UploadTextureData()
{
    if (m_ImageBuffer == nullptr)
    {
        // With no buffer there is nothing to send. A readable texture then counts as not updated,
        // any other as updated.
        m_DidUpdateThisFrame = !m_IsReadable;
        return;
    }
    // Repeat the last row and column into the spare ones, so that bilinear
    // filtering at the picture's edge does not reach the padding.
    if (m_PaddedHeight > m_VideoHeight && m_PaddedHeight >= 2 && m_VideoHeight >= 1)
        std::memcpy(m_ImageBuffer + size_t(m_VideoHeight) * size_t(m_PaddedWidth),
                    m_ImageBuffer + size_t(m_VideoHeight - 1) * size_t(m_PaddedWidth), size_t(m_PaddedWidth) * 4u);
    // Runs after the row copy and over the spare row too, so the corner pixel is filled as well.
    // For a picture 640 wide, column 640 repeats column 639.
    if (m_PaddedWidth > m_VideoWidth && m_PaddedWidth >= 2 && m_VideoWidth >= 1)
        for (int row = 0; row < m_PaddedHeight; ++row)
        {
            uint32_t* line = m_ImageBuffer + size_t(row) * size_t(m_PaddedWidth);
            line[m_VideoWidth] = line[m_VideoWidth - 1];
        }
    // Sends the padded rectangle to the texture's origin; texels beyond it keep what the full
    // upload gave them.
    if (IsGfxDevice())
        GetGfxDevice().UploadTextureSubData2D(GetTextureID(), reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                              m_PaddedWidth * m_PaddedHeight * 4, 0, 0, 0, m_PaddedWidth, m_PaddedHeight,
                                              GetBufferTextureFormat(), GetDeviceColorSpace());
    m_DidUpdateThisFrame = true;
}

// Converts frames with one chroma sample for each 2x2 block of pixels. Alpha is not written, so it
// keeps the 255 from InitVideoMemory.
void BaseVideoTexture::YuvToRgb(const YuvFrame* frame)
{
    if (frame == nullptr || frame->u == nullptr || frame->v == nullptr || frame->y == nullptr || frame->height <= 0 ||
        m_ImageBuffer == nullptr)
        return;
    // Only what the buffer holds is converted: a picture larger than the
    // buffer is cut, and an odd last column or row is written alone.
    const int width = std::min(frame->width, m_PaddedWidth);
    const int height = std::min(frame->height, m_PaddedHeight);
    if (width <= 0 || height <= 0)
        return;
    const int rowBytes = GetRowBytesFromWidthAndFormat(m_PaddedWidth, GetBufferTextureFormat());
    uint8_t* base = reinterpret_cast<uint8_t*>(m_ImageBuffer);
    const unsigned char* yOrigin = frame->y + ptrdiff_t(frame->offset_y) * frame->y_stride + frame->offset_x;
    // Chroma has half the resolution both ways, so the crop offsets are halved.
    const ptrdiff_t chromaOrigin = ptrdiff_t(frame->offset_y / 2) * frame->uv_stride + frame->offset_x / 2;
    const unsigned char* uOrigin = frame->u + chromaOrigin;
    const unsigned char* vOrigin = frame->v + chromaOrigin;
    const int step = frame->uv_step;
    // The wide converters load neighboring chroma bytes, which is right only for a step of 1; a
    // larger step skips over bytes between the samples.
    const YuvRowPairConverter wide = step == 1 ? WideRowPairConverter() : nullptr;
    for (int r = 0; r < height; r += 2)
    {
        const bool secondRow = r + 1 < height;
        // Flipped within the picture's own rows: a spare row above them
        // stays for the edge copy.
        uint8_t* dst0 = base + ptrdiff_t(height - 1 - r) * rowBytes;
        // One row lower in the picture is one row earlier in the buffer. For a height of 480, r =
        // 0 writes rows 479 and 478.
        uint8_t* dst1 = dst0 - rowBytes;
        const unsigned char* y0 = yOrigin + ptrdiff_t(r) * frame->y_stride;
        const unsigned char* y1 = y0 + frame->y_stride;
        // r is even, so half of r * uv_stride is exactly r / 2 chroma rows.
        const unsigned char* cb = uOrigin + ((ptrdiff_t(r) * frame->uv_stride) >> 1);
        const unsigned char* cr = vOrigin + ((ptrdiff_t(r) * frame->uv_stride) >> 1);
        // Whole blocks of columns at once where the chroma samples are
        // adjacent; the rest, and every other step, pixel pair by pair.
        int c = wide != nullptr ? wide(dst0, secondRow ? dst1 : nullptr, y0, y1, cb, cr, width) : 0;
        // c is a multiple of 16 here, so c / 2 is the number of chroma samples used up.
        cb += ptrdiff_t(c / 2) * step;
        cr += ptrdiff_t(c / 2) * step;
        // For width 853 the wide code does 848 columns, this loop does 848 to 851, and column 852
        // is left to the step below.
        for (; c + 1 < width; c += 2)
        {
            const int32_t rr = sAdjCrr[*cr];
            const int32_t gg = sAdjCbg[*cb] + sAdjCrg[*cr];
            const int32_t bb = sAdjCbb[*cb];
            StoreRGB(dst0 + c * 4, sAdjY[y0[c]], rr, gg, bb);
            StoreRGB(dst0 + c * 4 + 4, sAdjY[y0[c + 1]], rr, gg, bb);
            if (secondRow)
            {
                StoreRGB(dst1 + c * 4, sAdjY[y1[c]], rr, gg, bb);
                StoreRGB(dst1 + c * 4 + 4, sAdjY[y1[c + 1]], rr, gg, bb);
            }
            cb += step;
            cr += step;
        }
        // The last column of an odd width has a chroma sample to itself, which cb and cr already
        // point at.
        if (c < width)
        {
            const int32_t rr = sAdjCrr[*cr];
            const int32_t gg = sAdjCbg[*cb] + sAdjCrg[*cr];
            const int32_t bb = sAdjCbb[*cb];
            StoreRGB(dst0 + c * 4, sAdjY[y0[c]], rr, gg, bb);
            if (secondRow)
                StoreRGB(dst1 + c * 4, sAdjY[y1[c]], rr, gg, bb);
        }
    }
}

void BaseVideoTexture::YUYVToRGBA(uint16_t* src)
{
    // Source rows are taken to be as long as the buffer's, padding included; a source with another
    // row length needs the overload with a stride.
    YUYVToRGBA(src, m_PaddedWidth);
}

// The stride counts 16-bit units, one per pixel, hence the doubling to bytes in the loop. Both
// rows of chroma are present in this format, so rows are converted singly.
void BaseVideoTexture::YUYVToRGBA(uint16_t* src, int stride)
{
    if (src == nullptr || m_ImageBuffer == nullptr || m_VideoWidth < 2 || m_VideoHeight <= 0)
        return;
    const int width = std::min(m_VideoWidth, m_PaddedWidth);
    const int height = std::min(m_VideoHeight, m_PaddedHeight);
    const int rowBytes = GetRowBytesFromWidthAndFormat(m_PaddedWidth, GetBufferTextureFormat());
    uint8_t* base = reinterpret_cast<uint8_t*>(m_ImageBuffer);
    const uint8_t* row = reinterpret_cast<const uint8_t*>(src);
    for (int r = 0; r < height; ++r, row += ptrdiff_t(stride) * 2)
    {
        uint8_t* dst = base + ptrdiff_t(height - 1 - r) * rowBytes;
        for (int j = 0; j + 1 < width; j += 2)
        {
            // Four bytes hold two pixels: luma at 0 and 2, the shared Cb at 1 and Cr at 3. Pixels
            // 2 and 3 start at byte 4.
            const uint8_t* quad = row + j * 2;
            const int32_t rr = sAdjCrr[quad[3]];
            const int32_t gg = sAdjCbg[quad[1]] + sAdjCrg[quad[3]];
            const int32_t bb = sAdjCbb[quad[1]];
            // Unlike YuvToRgb, this writes the alpha byte too, making the pixel opaque.
            dst[j * 4] = 255;
            StoreRGB(dst + j * 4, sAdjY[quad[0]], rr, gg, bb);
            dst[j * 4 + 4] = 255;
            StoreRGB(dst + j * 4 + 4, sAdjY[quad[2]], rr, gg, bb);
        }
    }
}

bool BaseVideoTexture::ExtractImage(ImageReference* dst, int) const
{
    if (m_ImageBuffer == nullptr || dst == nullptr)
        return false;
    // Describes the picture's own size with the padded row length as pitch, so the spare column
    // and row stay out of the result.
    ImageReference source(m_VideoWidth, m_VideoHeight, m_PaddedWidth * 4, GetBufferTextureFormat(), m_ImageBuffer);
    dst->BlitImage(source, ImageReference::BLIT_COPY);
    return true;
}

void BaseVideoTexture::UpdateVideoTextures()
{
    // The loop runs over its own list, so a texture that joins or leaves VideoList() during Update
    // does not disturb it.
    dynamic_array<BaseVideoTexture*> list = VideoList();
    for (BaseVideoTexture* texture : list)
    {
        // Cleared for paused textures too; an upload during Update sets it again.
        texture->m_DidUpdateThisFrame = false;
        if (texture->IsPlaying())
            texture->Update();
    }
}

void BaseVideoTexture::PauseVideoTextures()
{
    dynamic_array<BaseVideoTexture*> list = VideoList();
    for (BaseVideoTexture* texture : list)
        texture->Pause();
}

void BaseVideoTexture::StopVideoTextures()
{
    dynamic_array<BaseVideoTexture*> list = VideoList();
    for (BaseVideoTexture* texture : list)
    {
        // Playback ends before the device texture is dropped and set up again.
        texture->Stop();
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

void BaseVideoTexture::SuspendVideoTextures()
{
    dynamic_array<BaseVideoTexture*> list = VideoList();
    for (BaseVideoTexture* texture : list)
        texture->Suspend();
}

void BaseVideoTexture::ResumeVideoTextures()
{
    dynamic_array<BaseVideoTexture*> list = VideoList();
    for (BaseVideoTexture* texture : list)
        texture->Resume();
}
