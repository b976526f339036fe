// The CPU half of the albedo and emission rendering: dilation, halving,
// byte order and boost of the read-back texels.
#include "Runtime/GI/AlbedoRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GI/Enlighten/GIDataFormats.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Utilities/LogAssert.h"

void PackedUVStream::Init(int count, const Vector2f* source, int32_t a, int32_t b)
{
    uvs.clear();
    if (count > 0 && source != nullptr)
        uvs.assign(source, source + count);
    first = a;
    second = b;
}

namespace
{
// Each channel value c as the fraction c / 255, divided once here rather
// than for every neighbour.
struct ChannelFractions
{
    float value[256];
    constexpr ChannelFractions() : value()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = static_cast<float>(c) / 255.0f;
    }
};
constexpr ChannelFractions kChannelFractions;

// The weighted sums of one neighbourhood; `Write` puts the result.
struct ExtrapolateSums
{
    float sumA = 0.0f, sumR = 0.0f, sumG = 0.0f, sumB = 0.0f, count = 0.0f;
    void Add(const ColorRGBA32& c)
    {
        if (c.a == 0)
            return;
        const float* fraction = kChannelFractions.value;
        const float a = fraction[c.a];
        sumA += a;
        sumR += fraction[c.r] * a;
        sumG += fraction[c.g] * a;
        sumB += fraction[c.b] * a;
        count += 1.0f;
    }
    void Write(ColorRGBA32& destination) const
    {
        if (!(count > 0.5f))
            return;
        destination.r = static_cast<uint8_t>(sumR / sumA * 255.0f);
        destination.g = static_cast<uint8_t>(sumG / sumA * 255.0f);
        destination.b = static_cast<uint8_t>(sumB / sumA * 255.0f);
        destination.a = static_cast<uint8_t>(sumA / count * 255.0f);
    }
};

// The neighbourhood of a texel by its place in the image.
struct Neighbourhood
{
    int offsets[9];
    int count;
};

Neighbourhood MakeNeighbourhood(int s, int cls)
{
    switch (cls)
    {
    case 0: // interior
        return {{-s - 1, -s, -s + 1, -1, 0, 1, s - 1, s, s + 1}, 9};
    case 1: // first texel of row 0
        return {{0, 1, s, s + 1}, 4};
    case 2: // last texel of row 0
        return {{-1, 0, s - 1, s}, 4};
    case 3: // first texel of the last row
        return {{-s, -s + 1, 0, 1}, 4};
    case 4: // last texel of the last row
        return {{-s - 1, -s, -1, 0}, 4};
    case 5: // rest of row 0
        return {{-1, 0, 1, s - 1, s, s + 1}, 6};
    case 6: // rest of the last row
        return {{-s - 1, -s, -s + 1, -1, 0, 1}, 6};
    case 7: // rest of column 0
        return {{-s, -s + 1, 0, 1, s, s + 1}, 6};
    default: // rest of the last column
        return {{-s - 1, -s, -1, 0, s - 1, s}, 6};
    }
}

int ClassifyTexel(int x, int y, int width, int height)
{
    const bool top = y == 0, bottom = y == height - 1, left = x == 0, right = x == width - 1;
    if (top)
        return left ? 1 : right ? 2 : 5;
    if (bottom)
        return left ? 3 : right ? 4 : 6;
    if (left)
        return 7;
    if (right)
        return 8;
    return 0;
}

inline void DilateTexel(const ColorRGBA32* source, ColorRGBA32* destination, int index, const Neighbourhood& n, const int32_t* chartMask)
{
    if (source[index].a != 0)
    {
        destination[index] = source[index];
        return;
    }
    if (chartMask != nullptr)
        Extrapolate(source + index, destination[index], n.offsets, n.count, chartMask + index);
    else
        Extrapolate(source + index, destination[index], n.offsets, n.count);
}

// The interior neighbourhood with its offsets known to the compiler: the
// opaque neighbours are found without branches first, and only theirs are
// the chart identifiers read (most transparent texels have none), then
// those of the texel's own chart are summed in order, as `Add` sums them.
template <bool kWithChart> inline bool SumInterior(const ColorRGBA32* texel, int s, const int32_t* chart, ExtrapolateSums& sums)
{
    const int offsets[9] = {-s - 1, -s, -s + 1, -1, 0, 1, s - 1, s, s + 1};
    uint32_t opaque = 0;
    for (int i = 0; i < 9; ++i)
        opaque |= uint32_t(texel[offsets[i]].a != 0) << i;
    const int32_t own = kWithChart && opaque != 0 ? chart[0] : 0;
    for (; opaque != 0; opaque &= opaque - 1)
    {
        const int offset = offsets[__builtin_ctz(opaque)];
        if (!kWithChart || chart[offset] == own)
            sums.Add(texel[offset]);
    }
    return sums.count > 0.5f;
}

#if defined(__SSE2__)
// Whether none of the four texels is transparent.
inline bool FourOpaque(__m128i texels)
{
    const __m128i alpha = _mm_and_si128(texels, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0;
}
#endif

// Row y of one dilation pass of `source` (width x height texels, rows width
// apart; both at least 2) into `out`. A transparent texel that no opaque
// neighbour reaches takes its texel of `kept` (zero when null; left as it
// was when `kept` is `out`): what a pass into a buffer holding `kept` gives.
void DilateRow(const ColorRGBA32* source, ColorRGBA32* out, const ColorRGBA32* kept, int y, int width, int height, const int32_t* chartMask,
               const Neighbourhood* table)
{
    const ColorRGBA32* in = source + size_t(y) * size_t(width);
    const int32_t* chart = chartMask != nullptr ? chartMask + size_t(y) * size_t(width) : nullptr;
    const auto keep = [&](int x)
    {
        if (kept != out)
            out[x] = kept != nullptr ? kept[x] : ColorRGBA32(0, 0, 0, 0);
    };
    const auto edge = [&](int x, const Neighbourhood& n)
    {
        if (in[x].a != 0)
        {
            out[x] = in[x];
            return;
        }
        keep(x);
        if (chart != nullptr)
            Extrapolate(in + x, out[x], n.offsets, n.count, chart + x);
        else
            Extrapolate(in + x, out[x], n.offsets, n.count);
    };
    if (y == 0 || y == height - 1)
    {
        for (int x = 0; x < width; ++x)
            edge(x, table[ClassifyTexel(x, y, width, height)]);
        return;
    }
    edge(0, table[7]);
    const int last = width - 1;
    for (int x = 1; x < last;)
    {
#if defined(__SSE2__)
        // Runs of opaque texels are copied four at a time.
        if (x + 4 <= last)
        {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            if (FourOpaque(four))
            {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), four);
                x += 4;
                continue;
            }
        }
#endif
        if (in[x].a != 0)
            out[x] = in[x];
        else
        {
            ExtrapolateSums sums;
            if (chart != nullptr ? SumInterior<true>(in + x, width, chart + x, sums) : SumInterior<false>(in + x, width, nullptr, sums))
                sums.Write(out[x]);
            else
                keep(x);
        }
        ++x;
    }
    edge(last, table[8]);
}

// One halved row from the rows `top` and `bottom` of width texels into `out`
// (which may be `top`: each block is read before its result lands at or
// before its first texel).
void HalveRows(const ColorRGBA32* top, const ColorRGBA32* bottom, ColorRGBA32* out, int width)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4)
    {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
        // 16-bit channels: texels x and x + 1 of both rows, then x + 2 and x + 3.
        const __m128i left = _mm_add_epi16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i right = _mm_add_epi16(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
        const __m128i sums = _mm_add_epi16(_mm_unpacklo_epi64(left, right), _mm_unpackhi_epi64(left, right));
        const __m128i halved = _mm_srli_epi16(sums, 2);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x / 2), _mm_packus_epi16(halved, halved));
    }
#endif
    for (; x + 1 < width; x += 2)
    {
        const ColorRGBA32 a = top[x], b = top[x + 1], c = bottom[x], d = bottom[x + 1];
        ColorRGBA32 result;
        result.r = static_cast<uint8_t>((a.r + b.r + c.r + d.r) >> 2);
        result.g = static_cast<uint8_t>((a.g + b.g + c.g + d.g) >> 2);
        result.b = static_cast<uint8_t>((a.b + b.b + c.b + d.b) >> 2);
        result.a = static_cast<uint8_t>((a.a + b.a + c.a + d.a) >> 2);
        out[x / 2] = result;
    }
}

// Halves `source` into `destination` (which may be `source`): rows stride
// texels apart in, stride / 2 out.
void HalveInto(const ColorRGBA32* source, ColorRGBA32* destination, int width, int height, int stride)
{
    for (int y = 0; y + 1 < height; y += 2)
        HalveRows(source + size_t(y) * size_t(stride), source + size_t(y + 1) * size_t(stride),
                  destination + size_t(y / 2) * size_t(stride / 2), width);
}

// Working texels: on the stack while small, else from the temporary allocator.
class WorkBuffer
{
public:
    explicit WorkBuffer(size_t texels)
    {
        const size_t bytes = texels * sizeof(ColorRGBA32);
        if (bytes + 15 <= sizeof(m_Stack))
            m_Pixels = reinterpret_cast<ColorRGBA32*>((reinterpret_cast<uintptr_t>(m_Stack) + 15) & ~uintptr_t(15));
        else
        {
            m_Pixels = static_cast<ColorRGBA32*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
            m_Heap = true;
        }
    }
    ~WorkBuffer()
    {
        if (m_Heap)
            ORVIK_FREE(kMemTempAlloc, m_Pixels);
    }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    ColorRGBA32* Get() const { return m_Pixels; }
    bool OnHeap() const { return m_Heap; }

private:
    alignas(16) uint8_t m_Stack[1999];
    ColorRGBA32* m_Pixels = nullptr;
    bool m_Heap = false;
};
} // namespace

void Extrapolate(const ColorRGBA32* source, ColorRGBA32& destination, const int* offsets, int count)
{
    ExtrapolateSums sums;
    for (int i = 0; i < count; ++i)
        sums.Add(source[offsets[i]]);
    sums.Write(destination);
}

void Extrapolate(const ColorRGBA32* source, ColorRGBA32& destination, const int* offsets, int count, const int32_t* chart)
{
    ExtrapolateSums sums;
    const int32_t own = chart[0];
    for (int i = 0; i < count; ++i)
        if (chart[offsets[i]] == own)
            sums.Add(source[offsets[i]]);
    sums.Write(destination);
}

void Dilate(ColorRGBA32*& source, ColorRGBA32*& destination, int width, int height, int stride, const int32_t* chartMask)
{
    if (width >= 2 && height >= 2)
    {
        Neighbourhood table[9];
        for (int cls = 0; cls < 9; ++cls)
            table[cls] = MakeNeighbourhood(stride, cls);
        for (int y = 0; y < height; ++y)
        {
            const int row = y * stride;
            if (y == 0 || y == height - 1)
            {
                for (int x = 0; x < width; ++x)
                    DilateTexel(source, destination, row + x, table[ClassifyTexel(x, y, width, height)], chartMask);
                continue;
            }
            DilateTexel(source, destination, row, table[7], chartMask);
            const Neighbourhood& interior = table[0];
            for (int x = 1; x < width - 1; ++x)
                DilateTexel(source, destination, row + x, interior, chartMask);
            DilateTexel(source, destination, row + width - 1, table[8], chartMask);
        }
    }
    std::swap(source, destination);
}

void Downsample(ColorRGBA32* pixels, int width, int height, int stride)
{
    // Each block is read before its result lands at or before its first texel.
    HalveInto(pixels, pixels, width, height, stride);
}

void Swizzle(ColorRGBA32* pixels, int width, int height)
{
    const size_t count = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* b = reinterpret_cast<uint8_t*>(pixels + i);
        const uint8_t first = b[0];
        b[0] = b[1];
        b[1] = b[2];
        b[2] = b[3];
        b[3] = first;
    }
}

void BoostAlbedo(ColorRGBA32* pixels, int width, int height, int stride, float boost)
{
    const float exponent = 1.0f / boost;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            ColorRGBA32& c = pixels[y * stride + x];
            if (c.a == 0)
                continue;
            c.r = static_cast<uint8_t>(std::pow(c.r / 255.0f, exponent) * 255.0f);
            c.g = static_cast<uint8_t>(std::pow(c.g / 255.0f, exponent) * 255.0f);
            c.b = static_cast<uint8_t>(std::pow(c.b / 255.0f, exponent) * 255.0f);
        }
}

void DilateAndDownsample(const ColorRGBA32* pixels, int width, int height, int downsamplePasses, int dilatePasses, ColorRGBA32* out,
                         const int32_t* chartMask)
{
    if (pixels == nullptr || out == nullptr || width < 1 || height < 1)
        return;
    // The passes take turns between a working buffer holding the image and
    // a zeroed one, so a transparent texel no neighbour reaches keeps what
    // its buffer held two passes before: zero after the first pass, the
    // image's texel after the second. The passes here read the image where
    // it is and write those kept texels themselves, so no buffer is zeroed
    // or filled first; one pass is made two rows at a time straight into
    // the first halving. An image narrower or lower than 2 texels is not
    // dilated.
    const size_t texels = size_t(width) * size_t(height);
    const int passes = width >= 2 && height >= 2 ? std::max(dilatePasses, 0) : 0;
    int halvings = 0;
    for (int w = width, h = height; halvings < downsamplePasses && w >= 2 && h >= 2; w /= 2, h /= 2)
        ++halvings;
    if (passes == 0 && halvings == 0)
    {
        std::memmove(static_cast<void*>(out), pixels, texels * sizeof(ColorRGBA32));
        return;
    }
    Neighbourhood table[9];
    for (int cls = 0; cls < 9; ++cls)
        table[cls] = MakeNeighbourhood(width, cls);
    if (passes == 1 && halvings == 0)
    {
        for (int y = 0; y < height; ++y)
            DilateRow(pixels, out + size_t(y) * size_t(width), nullptr, y, width, height, chartMask, &table[0]);
        return;
    }

    // Dilated in full: the odd passes' results in `odd`, the even ones' in
    // `even`; the halvings but the last are made in `work`.
    WorkBuffer odd(passes > 1 ? texels : 0);
    WorkBuffer even(passes > 1 ? texels : 0);
    WorkBuffer rows(passes == 1 ? 2 * size_t(width) : 0);
    WorkBuffer quarter(passes <= 1 && halvings > 1 ? texels / 4 : 0);
    if (odd.Get() == nullptr || even.Get() == nullptr || rows.Get() == nullptr || quarter.Get() == nullptr)
        return;
    const ColorRGBA32* front = pixels;
    ColorRGBA32* work = quarter.Get();
    int halved = 0;
    if (passes <= 1)
    {
        // The first halving, of the image or of its one pass.
        ColorRGBA32* destination = halvings == 1 ? out : work;
        for (int y = 0; y + 1 < height; y += 2)
        {
            const ColorRGBA32* top = pixels + size_t(y) * size_t(width);
            const ColorRGBA32* bottom = top + width;
            if (passes == 1)
            {
                DilateRow(pixels, rows.Get(), nullptr, y, width, height, chartMask, &table[0]);
                DilateRow(pixels, rows.Get() + width, nullptr, y + 1, width, height, chartMask, &table[0]);
                top = rows.Get();
                bottom = rows.Get() + width;
            }
            HalveRows(top, bottom, destination + size_t(y / 2) * size_t(width / 2), width);
        }
        front = destination;
        width /= 2;
        height /= 2;
        halved = 1;
    }
    else
    {
        for (int i = 0; i < passes; ++i)
        {
            work = i % 2 == 0 ? odd.Get() : even.Get();
            const ColorRGBA32* kept = i == 0 ? nullptr : i == 1 ? pixels : work;
            for (int y = 0; y < height; ++y)
            {
                const size_t row = size_t(y) * size_t(width);
                DilateRow(front, work + row, kept != nullptr ? kept + row : nullptr, y, width, height, chartMask, &table[0]);
            }
            front = work;
        }
        if (halvings == 0)
        {
            std::memcpy(static_cast<void*>(out), front, texels * sizeof(ColorRGBA32));
            return;
        }
    }
    for (; halved < halvings; ++halved)
    {
        ColorRGBA32* destination = halved == halvings - 1 ? out : work;
        HalveInto(front, destination, width, height, width);
        front = destination;
        width /= 2;
        height /= 2;
    }
}

void DilateAndDownsample(const Image& image, int downsamplePasses, int dilatePasses, ColorRGBA32* out, const ChartMask* chartMask)
{
    const int32_t* mask = nullptr;
    if (chartMask != nullptr)
    {
        if (chartMask->data != nullptr && chartMask->width == image.GetWidth() && chartMask->height == image.GetHeight())
            mask = chartMask->data;
        else
            ErrorString(Format("GI: chart mask of %dx%d does not match the rendered image of %dx%d; dilating without it.", chartMask->width,
                               chartMask->height, image.GetWidth(), image.GetHeight()));
    }
    DilateAndDownsample(reinterpret_cast<const ColorRGBA32*>(image.GetImageData()), image.GetWidth(), image.GetHeight(), downsamplePasses,
                        dilatePasses, out, mask);
}

void Postprocess(const Image& image, ColorRGBA32* out, int downsamplePasses, int dilatePasses, bool postprocess, const ChartMask* chartMask)
{
    if (out == nullptr || image.GetImageData() == nullptr)
        return;
    if (postprocess)
        DilateAndDownsample(image, downsamplePasses, dilatePasses, out, chartMask);
    else
        std::memcpy(static_cast<void*>(out), image.GetImageData(), size_t(image.GetWidth()) * size_t(image.GetHeight()) * 4);
}

void PostprocessAlbedo(const Image& image, ColorRGBA32* out, int downsamplePasses, int dilatePasses, bool postprocess,
                       const ChartMask* chartMask)
{
    Postprocess(image, out, downsamplePasses, dilatePasses, postprocess, chartMask);
}

void PostprocessEmissive(const Image& image, ColorRGBA32* out, int downsamplePasses, int dilatePasses, bool postprocess,
                         const ChartMask* chartMask)
{
    Postprocess(image, out, downsamplePasses, dilatePasses, postprocess, chartMask);
}
