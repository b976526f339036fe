/*
 * Converts pixel rows between memory layouts through an intermediate colour row, and builds
 * copying, scaling and clearing on top. Blits enter through BlitPixels or BlitPixelsAt, which
 * choose 8-bit or float intermediates and run CopyRows or ScaleRows; these call ReadPixelRow and
 * WritePixelRow where conversion is needed. The ColorRGBA32 overloads handle the integer layouts
 * themselves and the ColorRGBAf overloads the half and float ones, and each hands the other's
 * layouts across one pixel at a time. No state outlives a call: temporary rows come from the temp
 * allocator and are released on return.
 */
#include "Runtime/Graphics/Image/ImageBlitting.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image/PixelMemory.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
inline float LoadHalf(const uint8_t* p)
{
    return HalfToFloat(LoadU16(p));
}

inline void StoreHalf(uint8_t* p, float v)
{
    StoreU16(p, FloatToHalf(v));
}

// Multiplying by 17 repeats the nibble in both halves of the byte, so 10 becomes 170 (0xAA) and 15
// reaches 255.
inline uint8_t Expand4(unsigned n)
{
    return static_cast<uint8_t>(n * 17);
}

// The top bits are repeated in the low ones, so 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132.
inline uint8_t Expand5(unsigned n)
{
    return static_cast<uint8_t>((n << 3) | (n >> 2));
}

inline uint8_t Expand6(unsigned n)
{
    return static_cast<uint8_t>((n << 2) | (n >> 4));
}

// An 8-bit value to a channel of maximum max, rounded to nearest.
inline unsigned Reduce(unsigned v, unsigned max)
{
    // Adding 127 rounds instead of truncating: 128 to a maximum of 31 gives (3968 + 127) / 255 =
    // 16. A value widened by the Expand functions comes back as the same number, which ClearPixels
    // needs to keep untouched channels as they were.
    return (v * max + 127) / 255;
}

inline uint8_t FloatToByte(float v)
{
    // Written as a negated comparison so that NaN, which compares false, also gives 0 and does not
    // reach the integer conversion.
    if (!(v > 0.0f))
        return 0;
    if (v > 1.0f)
        return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// A row of whichever intermediate, for the scaling code.
struct RowBuffer
{
    void* data = nullptr;
    // Ties the temporary block to the scope, so users need no free before their returns.
    ~RowBuffer()
    {
        if (data != nullptr)
            ORVIK_FREE(kMemTempAlloc, data);
    }
    void Allocate(size_t bytes) { data = ORVIK_MALLOC(kMemTempAlloc, bytes); }
};

// One destination position along one axis: the two source indices to mix and the weight of the
// second in units of 1/256. Both indices stay inside the source, so at its far edge they are
// equal.
struct Sample
{
    int i0;
    int i1;
    unsigned frac; // 8 bits
};

// Sampling positions along one axis, 16.16 fixed point: pixel centres when
// shrinking (exact halving averages pairs), end to end otherwise.
void ComputeSamples(int sourceSize, int destinationSize, Sample* out, bool nearest)
{
    // 64 bits, because a size shifted left by 16 no longer fits a signed 32-bit value from 32768
    // up.
    int64_t step, pos;
    if (destinationSize < sourceSize)
    {
        // Going from 4 to 2, step is 2.0 and pos 0.5, so the positions 0.5 and 2.5 mix pixels 0
        // with 1 and 2 with 3 at equal weight.
        step = (static_cast<int64_t>(sourceSize) << 16) / destinationSize;
        pos = step / 2 - 32768;
    }
    else
    {
        // The first pixels line up, and the last ones up to truncation of the step: 3 to 5 gives a
        // step of 2 / 4 = 0.5 and positions 0, 0.5, 1, 1.5 and 2. A destination of one pixel uses
        // divisor 1 to avoid dividing by zero.
        const int64_t divisor = destinationSize > 1 ? destinationSize - 1 : 1;
        step = (static_cast<int64_t>(sourceSize - 1) << 16) / divisor;
        pos = 0;
    }
    for (int i = 0; i < destinationSize; ++i, pos += step)
    {
        int64_t p = pos < 0 ? 0 : pos;
        if (nearest)
        {
            // Adding half a pixel before the shift rounds to the nearest index, so 1.5 becomes 2.
            // With weight 0 and equal indices the bilinear code returns this pixel unchanged, so
            // no separate nearest path is needed.
            const int n = static_cast<int>(std::min<int64_t>((p + 32768) >> 16, sourceSize - 1));
            out[i] = Sample{n, n, 0};
            continue;
        }
        int i0 = static_cast<int>(std::min<int64_t>(p >> 16, sourceSize - 1));
        int i1 = std::min(i0 + 1, sourceSize - 1);
        out[i] = Sample{i0, i1, static_cast<unsigned>((p & 0xFFFF) >> 8)};
    }
}

// Mixes along x in both rows, then along y. Each pair of weights sums to 256, so the result
// carries a factor of 65536 that the shift removes after rounding; 255 * 65536 + 32768 still fits
// 32 bits. With fx 128 and fy 0, 10 and 20 give a top of 3840 and a result of 15.
inline uint8_t Blend8(unsigned c00, unsigned c10, unsigned c01, unsigned c11, unsigned fx, unsigned fy)
{
    const unsigned top = c00 * (256 - fx) + c10 * fx;
    const unsigned bottom = c01 * (256 - fx) + c11 * fx;
    return static_cast<uint8_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
}

// Lets ScaleRows work with either intermediate type; each specialisation mixes the four source
// pixels around a position.
template <class Pixel> struct PixelOps;

template <> struct PixelOps<ColorRGBA32>
{
    static ColorRGBA32 Bilinear(const ColorRGBA32* row0, const ColorRGBA32* row1, const Sample& s, unsigned fy)
    {
        const ColorRGBA32 &a = row0[s.i0], &b = row0[s.i1], &c = row1[s.i0], &d = row1[s.i1];
        return ColorRGBA32(Blend8(a.r, b.r, c.r, d.r, s.frac, fy), Blend8(a.g, b.g, c.g, d.g, s.frac, fy),
                           Blend8(a.b, b.b, c.b, d.b, s.frac, fy), Blend8(a.a, b.a, c.a, d.a, s.frac, fy));
    }
};

template <> struct PixelOps<ColorRGBAf>
{
    static ColorRGBAf Bilinear(const ColorRGBAf* row0, const ColorRGBAf* row1, const Sample& s, unsigned fy)
    {
        // No clamping here, so float values above 1 survive scaling.
        const float fx = s.frac / 256.0f, wy = fy / 256.0f;
        const ColorRGBAf top = row0[s.i0] * (1.0f - fx) + row0[s.i1] * fx;
        const ColorRGBAf bottom = row1[s.i0] * (1.0f - fx) + row1[s.i1] * fx;
        return top * (1.0f - wy) + bottom * wy;
    }
};

// Resamples row by row, keeping the two source rows in use already converted. Source positions
// never fall as y grows, so when enlarging, several output rows can share the cached pair.
template <class Pixel> void ScaleRows(const ImageReference& destination, const ImageReference& source, bool nearest)
{
    const int dw = destination.GetWidth(), dh = destination.GetHeight();
    const int sw = source.GetWidth(), sh = source.GetHeight();
    RowBuffer samples, rows, output;
    samples.Allocate(sizeof(Sample) * static_cast<size_t>(dw + dh));
    Sample* xs = static_cast<Sample*>(samples.data);
    // One block holds both axes: dw entries for columns, then dh for rows.
    Sample* ys = xs + dw;
    ComputeSamples(sw, dw, xs, nearest);
    ComputeSamples(sh, dh, ys, nearest);
    rows.Allocate(sizeof(Pixel) * static_cast<size_t>(sw) * 2);
    output.Allocate(sizeof(Pixel) * static_cast<size_t>(dw));
    Pixel* cache[2] = {static_cast<Pixel*>(rows.data), static_cast<Pixel*>(rows.data) + sw};
    int cached[2] = {-1, -1};
    Pixel* out = static_cast<Pixel*>(output.data);
    for (int y = 0; y < dh; ++y)
    {
        const int r0 = ys[y].i0, r1 = ys[y].i1;
        if (cached[0] != r0)
        {
            // The former second row has become the first, and swapping the pointers saves
            // converting it again. When rows 0 and 1 are followed by 1 and 2, row 1 moves to slot
            // 0 and row 2 is read into slot 1.
            if (cached[1] == r0)
            {
                std::swap(cache[0], cache[1]);
                std::swap(cached[0], cached[1]);
            }
            else
            {
                ReadPixelRow(source.GetFormat(), source.GetRowPtr(r0), sw, cache[0]);
                cached[0] = r0;
            }
        }
        if (r1 != r0 && cached[1] != r1)
        {
            ReadPixelRow(source.GetFormat(), source.GetRowPtr(r1), sw, cache[1]);
            cached[1] = r1;
        }
        const Pixel* row0 = cache[0];
        // When both positions name the same row, slot 1 was not filled for it and may hold another
        // row or nothing yet.
        const Pixel* row1 = r1 == r0 ? cache[0] : cache[1];
        for (int x = 0; x < dw; ++x)
            out[x] = PixelOps<Pixel>::Bilinear(row0, row1, xs[x], ys[y].frac);
        WritePixelRow(destination.GetFormat(), out, dw, destination.GetRowPtr(y));
    }
}

// Copies a rectangle that the caller has already clipped to both images; no bounds are checked
// here.
template <class Pixel>
void CopyRows(const ImageReference& destination, int dx, int dy, const ImageReference& source, int sx, int sy, int width, int height)
{
    const TextureFormat sf = source.GetFormat(), df = destination.GetFormat();
    const int sb = GetBytesFromTextureFormat(sf), db = GetBytesFromTextureFormat(df);
    // Equal formats are copied as bytes, so half and float values keep their exact bits. memmove
    // allows the source and destination bytes of a row to overlap.
    if (sf == df)
    {
        for (int y = 0; y < height; ++y)
            std::memmove(destination.GetRowPtr(dy + y) + static_cast<size_t>(dx) * db,
                         source.GetRowPtr(sy + y) + static_cast<size_t>(sx) * sb, static_cast<size_t>(width) * db);
        return;
    }
    RowBuffer row;
    row.Allocate(sizeof(Pixel) * static_cast<size_t>(width));
    Pixel* pixels = static_cast<Pixel*>(row.data);
    for (int y = 0; y < height; ++y)
    {
        ReadPixelRow(sf, source.GetRowPtr(sy + y) + static_cast<size_t>(sx) * sb, width, pixels);
        WritePixelRow(df, pixels, width, destination.GetRowPtr(dy + y) + static_cast<size_t>(dx) * db);
    }
}

// One float side is enough to choose float intermediates. Going through bytes between two float
// layouts would clamp to [0, 1] and cut precision to 8 bits.
bool NeedsFloat(TextureFormat a, TextureFormat b)
{
    return IsFloatPixelLayout(a) || IsFloatPixelLayout(b);
}
} // namespace

// Gate for the blit and clear entry points. An id accepted here needs a case in the readers and
// writers below, since a format without one leaves their output unwritten.
bool HasImagePixelLayout(TextureFormat format)
{
    return (format >= 1 && format <= 8) || (format >= 13 && format <= 20);
}

// Decides which overloads own a layout. Each layout accepted here must have its own case in the
// ColorRGBAf reader and writer: the 8-bit overloads pass it there, and without a case the default
// branch would pass it back without end.
bool IsFloatPixelLayout(TextureFormat format)
{
    return format == kTexFormatARGBFloat || (format >= 15 && format <= 20);
}

// Float layouts come through the float overload and are clamped to [0, 1]. A format without a
// layout leaves out untouched.
void ReadPixelRow(TextureFormat format, const uint8_t* s, int count, ColorRGBA32* out)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        for (int i = 0; i < count; ++i)
            out[i] = ColorRGBA32(255, 255, 255, s[i]);
        return;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
        for (int i = 0; i < count; ++i)
        {
            // The first channel in the format's name sits in the top four bits: 0xF00A is alpha
            // 255 and blue 170 in ARGB4444, but red 255 and alpha 170 in RGBA4444.
            const unsigned w = LoadU16(s + 2 * i);
            const uint8_t c0 = Expand4(w >> 12), c1 = Expand4((w >> 8) & 15), c2 = Expand4((w >> 4) & 15), c3 = Expand4(w & 15);
            out[i] = format == kTexFormatARGB4444 ? ColorRGBA32(c1, c2, c3, c0) : ColorRGBA32(c0, c1, c2, c3);
        }
        return;
    case kTexFormatRGB24:
        for (int i = 0; i < count; ++i)
            out[i] = ColorRGBA32(s[3 * i], s[3 * i + 1], s[3 * i + 2], 255);
        return;
    case kTexFormatBGR24:
        for (int i = 0; i < count; ++i)
            out[i] = ColorRGBA32(s[3 * i + 2], s[3 * i + 1], s[3 * i], 255);
        return;
    case kTexFormatRGBA32:
        // Relies on ColorRGBA32 being four bytes in the order r, g, b, a, as does the matching
        // copy in the writer.
        std::memcpy(out, s, static_cast<size_t>(count) * 4);
        return;
    case kTexFormatARGB32:
        for (int i = 0; i < count; ++i)
            out[i] = ColorRGBA32(s[4 * i + 1], s[4 * i + 2], s[4 * i + 3], s[4 * i]);
        return;
    case kTexFormatBGRA32:
        for (int i = 0; i < count; ++i)
            out[i] = ColorRGBA32(s[4 * i + 2], s[4 * i + 1], s[4 * i], s[4 * i + 3]);
        return;
    case kTexFormatRGB565:
        for (int i = 0; i < count; ++i)
        {
            const unsigned w = LoadU16(s + 2 * i);
            out[i] = ColorRGBA32(Expand5(w >> 11), Expand6((w >> 5) & 63), Expand5(w & 31), 255);
        }
        return;
    default:
        if (IsFloatPixelLayout(format))
        {
            // Through floats, one pixel at a time (float rows are rare here).
            for (int i = 0; i < count; ++i)
            {
                ColorRGBAf c;
                ReadPixelRow(format, s + static_cast<size_t>(i) * GetBytesFromTextureFormat(format), 1, &c);
                out[i] = ColorRGBA32(FloatToByte(c.r), FloatToByte(c.g), FloatToByte(c.b), FloatToByte(c.a));
            }
        }
        return;
    }
}

// Channels the layout has no room for are dropped: Alpha8 keeps alpha alone, and RGB24, BGR24 and
// RGB565 lose it.
void WritePixelRow(TextureFormat format, const ColorRGBA32* in, int count, uint8_t* d)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        for (int i = 0; i < count; ++i)
            d[i] = in[i].a;
        return;
    case kTexFormatARGB4444:
        for (int i = 0; i < count; ++i)
            StoreU16(d + 2 * i, static_cast<uint16_t>(Reduce(in[i].a, 15) << 12 | Reduce(in[i].r, 15) << 8 | Reduce(in[i].g, 15) << 4 |
                                                      Reduce(in[i].b, 15)));
        return;
    case kTexFormatRGBA4444:
        for (int i = 0; i < count; ++i)
            StoreU16(d + 2 * i, static_cast<uint16_t>(Reduce(in[i].r, 15) << 12 | Reduce(in[i].g, 15) << 8 | Reduce(in[i].b, 15) << 4 |
                                                      Reduce(in[i].a, 15)));
        return;
    case kTexFormatRGB24:
        for (int i = 0; i < count; ++i)
        {
            d[3 * i] = in[i].r;
            d[3 * i + 1] = in[i].g;
            d[3 * i + 2] = in[i].b;
        }
        return;
    case kTexFormatBGR24:
        for (int i = 0; i < count; ++i)
        {
            d[3 * i] = in[i].b;
            d[3 * i + 1] = in[i].g;
            d[3 * i + 2] = in[i].r;
        }
        return;
    case kTexFormatRGBA32:
        std::memcpy(d, in, static_cast<size_t>(count) * 4);
        return;
    case kTexFormatARGB32:
        for (int i = 0; i < count; ++i)
        {
            d[4 * i] = in[i].a;
            d[4 * i + 1] = in[i].r;
            d[4 * i + 2] = in[i].g;
            d[4 * i + 3] = in[i].b;
        }
        return;
    case kTexFormatBGRA32:
        for (int i = 0; i < count; ++i)
        {
            d[4 * i] = in[i].b;
            d[4 * i + 1] = in[i].g;
            d[4 * i + 2] = in[i].r;
            d[4 * i + 3] = in[i].a;
        }
        return;
    case kTexFormatRGB565:
        for (int i = 0; i < count; ++i)
            StoreU16(d + 2 * i, static_cast<uint16_t>(Reduce(in[i].r, 31) << 11 | Reduce(in[i].g, 63) << 5 | Reduce(in[i].b, 31)));
        return;
    default:
        if (IsFloatPixelLayout(format))
        {
            const int bytes = GetBytesFromTextureFormat(format);
            for (int i = 0; i < count; ++i)
            {
                const ColorRGBAf c(in[i].r / 255.0f, in[i].g / 255.0f, in[i].b / 255.0f, in[i].a / 255.0f);
                WritePixelRow(format, &c, 1, d + static_cast<size_t>(i) * bytes);
            }
        }
        return;
    }
}

// Half and float layouts are taken without clamping; integer layouts go through the 8-bit reader
// and are divided by 255.
void ReadPixelRow(TextureFormat format, const uint8_t* s, int count, ColorRGBAf* out)
{
    switch (format)
    {
    case kTexFormatARGBFloat:
        // Alpha comes first in memory, so red, green and blue sit at offsets 4, 8 and 12.
        for (int i = 0; i < count; ++i, s += 16)
            out[i] = ColorRGBAf(LoadF32(s + 4), LoadF32(s + 8), LoadF32(s + 12), LoadF32(s));
        return;
    case kTexFormatRHalf:
        for (int i = 0; i < count; ++i, s += 2)
            out[i] = ColorRGBAf(LoadHalf(s), 0.0f, 0.0f, 1.0f);
        return;
    case kTexFormatRGHalf:
        for (int i = 0; i < count; ++i, s += 4)
            out[i] = ColorRGBAf(LoadHalf(s), LoadHalf(s + 2), 0.0f, 1.0f);
        return;
    case kTexFormatRGBAHalf:
        for (int i = 0; i < count; ++i, s += 8)
            out[i] = ColorRGBAf(LoadHalf(s), LoadHalf(s + 2), LoadHalf(s + 4), LoadHalf(s + 6));
        return;
    case kTexFormatRFloat:
        for (int i = 0; i < count; ++i, s += 4)
            out[i] = ColorRGBAf(LoadF32(s), 0.0f, 0.0f, 1.0f);
        return;
    case kTexFormatRGFloat:
        for (int i = 0; i < count; ++i, s += 8)
            out[i] = ColorRGBAf(LoadF32(s), LoadF32(s + 4), 0.0f, 1.0f);
        return;
    case kTexFormatRGBAFloat:
        std::memcpy(out, s, static_cast<size_t>(count) * 16);
        return;
    default:
        if (HasImagePixelLayout(format))
        {
            const int bytes = GetBytesFromTextureFormat(format);
            for (int i = 0; i < count; ++i)
            {
                ColorRGBA32 c;
                ReadPixelRow(format, s + static_cast<size_t>(i) * bytes, 1, &c);
                out[i] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
            }
        }
        return;
    }
}

// Float layouts store values outside [0, 1] as they are. For integer layouts FloatToByte clamps
// first, so 2.5 ends up as the channel maximum.
void WritePixelRow(TextureFormat format, const ColorRGBAf* in, int count, uint8_t* d)
{
    switch (format)
    {
    case kTexFormatARGBFloat:
        for (int i = 0; i < count; ++i, d += 16)
        {
            StoreF32(d, in[i].a);
            StoreF32(d + 4, in[i].r);
            StoreF32(d + 8, in[i].g);
            StoreF32(d + 12, in[i].b);
        }
        return;
    case kTexFormatRHalf:
        for (int i = 0; i < count; ++i, d += 2)
            StoreHalf(d, in[i].r);
        return;
    case kTexFormatRGHalf:
        for (int i = 0; i < count; ++i, d += 4)
        {
            StoreHalf(d, in[i].r);
            StoreHalf(d + 2, in[i].g);
        }
        return;
    case kTexFormatRGBAHalf:
        for (int i = 0; i < count; ++i, d += 8)
        {
            StoreHalf(d, in[i].r);
            StoreHalf(d + 2, in[i].g);
            StoreHalf(d + 4, in[i].b);
            StoreHalf(d + 6, in[i].a);
        }
        return;
    case kTexFormatRFloat:
        for (int i = 0; i < count; ++i, d += 4)
            StoreF32(d, in[i].r);
        return;
    case kTexFormatRGFloat:
        for (int i = 0; i < count; ++i, d += 8)
        {
            StoreF32(d, in[i].r);
            StoreF32(d + 4, in[i].g);
        }
        return;
    case kTexFormatRGBAFloat:
        std::memcpy(d, in, static_cast<size_t>(count) * 16);
        return;
    default:
        if (HasImagePixelLayout(format))
        {
            const int bytes = GetBytesFromTextureFormat(format);
            for (int i = 0; i < count; ++i)
            {
                const ColorRGBA32 c(FloatToByte(in[i].r), FloatToByte(in[i].g), FloatToByte(in[i].b), FloatToByte(in[i].a));
                WritePixelRow(format, &c, 1, d + static_cast<size_t>(i) * bytes);
            }
        }
        return;
    }
}

void BlitPixels(const ImageReference& destination, const ImageReference& source, ImageReference::BlitMode mode)
{
    if (!HasImagePixelLayout(destination.GetFormat()) || !HasImagePixelLayout(source.GetFormat()))
        return;
    const bool useFloat = NeedsFloat(destination.GetFormat(), source.GetFormat());
    const bool sameSize = destination.GetWidth() == source.GetWidth() && destination.GetHeight() == source.GetHeight();
    // Equal sizes turn a scaling request into a plain copy, as each destination pixel would sample
    // its own source pixel. With different sizes the smaller width and height bound the copy.
    if (mode == ImageReference::BLIT_COPY || sameSize)
    {
        const int w = std::min(destination.GetWidth(), source.GetWidth());
        const int h = std::min(destination.GetHeight(), source.GetHeight());
        if (useFloat)
            CopyRows<ColorRGBAf>(destination, 0, 0, source, 0, 0, w, h);
        else
            CopyRows<ColorRGBA32>(destination, 0, 0, source, 0, 0, w, h);
        return;
    }
    const bool nearest = mode == ImageReference::BLIT_SCALE;
    if (useFloat)
        ScaleRows<ColorRGBAf>(destination, source, nearest);
    else
        ScaleRows<ColorRGBA32>(destination, source, nearest);
}

// Clips the source placed at (x, y) to the destination. The position may be negative, and a source
// that lies wholly outside copies nothing.
void BlitPixelsAt(const ImageReference& destination, int x, int y, const ImageReference& source)
{
    if (!HasImagePixelLayout(destination.GetFormat()) || !HasImagePixelLayout(source.GetFormat()))
        return;
    // The sums are 64-bit so that x plus the width cannot overflow. With x = -3, a source 10 wide
    // and a destination 5 wide, x0 is 0 and x1 is min(7, 5) = 5, so 5 columns are copied from
    // source column 3 on.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + source.GetWidth(), destination.GetWidth());
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + source.GetHeight(), destination.GetHeight());
    if (x1 <= x0 || y1 <= y0)
        return;
    const int sx = static_cast<int>(x0 - x), sy = static_cast<int>(y0 - y);
    const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
    if (NeedsFloat(destination.GetFormat(), source.GetFormat()))
        CopyRows<ColorRGBAf>(destination, static_cast<int>(x0), static_cast<int>(y0), source, sx, sy, w, h);
    else
        CopyRows<ColorRGBA32>(destination, static_cast<int>(x0), static_cast<int>(y0), source, sx, sy, w, h);
}

// Reads each row, replaces the chosen channels and writes it back, so the other channels keep
// their values. Clearing alpha on a layout without alpha, such as RGB24, changes nothing.
void ClearPixels(const ImageReference& destination, uint32_t color, int clearMode)
{
    const TextureFormat format = destination.GetFormat();
    if (!HasImagePixelLayout(format))
        return;
    if (IsFloatPixelLayout(format))
    {
        ErrorStringMsg("Cannot clear an image of format %s: half and float images are not cleared", GetTextureFormatString(format));
        return;
    }
    const ColorRGBA32 c(static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color),
                        static_cast<uint8_t>(color >> 24));
    const int w = destination.GetWidth();
    RowBuffer row;
    row.Allocate(sizeof(ColorRGBA32) * static_cast<size_t>(w));
    ColorRGBA32* pixels = static_cast<ColorRGBA32*>(row.data);
    for (int y = 0; y < destination.GetHeight(); ++y)
    {
        ReadPixelRow(format, destination.GetRowPtr(y), w, pixels);
        for (int i = 0; i < w; ++i)
        {
            if (clearMode & ImageReference::CLEAR_COLOR)
            {
                pixels[i].r = c.r;
                pixels[i].g = c.g;
                pixels[i].b = c.b;
            }
            if (clearMode & ImageReference::CLEAR_ALPHA)
                pixels[i].a = c.a;
        }
        WritePixelRow(format, pixels, w, destination.GetRowPtr(y));
    }
}
