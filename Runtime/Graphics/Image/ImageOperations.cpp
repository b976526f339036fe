/*
 * Reads, writes and converts pixels of images and of raw texture data. Single, bilinear and block
 * reads go through ReadStoredPixel for plain formats and HandleDecompression for DXT and ETC2;
 * pixel writes go through WriteStoredPixel, which takes float colours. The sRGB and RGBM
 * conversions of ARGB float images are cut into row slices by ProcessImageWithFunction and may run
 * as jobs, each slice touching its own rows. Several in-place functions for 32-bit pixels find
 * their channels through the masks of a PixelLayout32. Raw data without a rowBytes parameter is
 * taken as tightly packed rows.
 */
#include "Runtime/Graphics/Image/ImageOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image/PixelMemory.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Utilities/LogAssert.h"

const char* const kUnsupportedGetPixelOpFormatMessage = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, "
                                                        "RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char* const kUnsupportedSetPixelOpFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

namespace
{
// A value in [0, 1] to an unsigned channel of the given maximum.
inline unsigned ToUNorm(float v, unsigned max)
{
    if (v < 0.0f)
        return 0;
    if (v > 1.0f)
        return max;
    return static_cast<unsigned>(v * static_cast<float>(max) + 0.5f);
}

// Repeats the top bits in the low ones so that the maximum reaches 255: 31 gives 248 | 7.
inline uint8_t Replicate5(unsigned n)
{
    return static_cast<uint8_t>((n << 3) | (n >> 2));
}

inline uint8_t Replicate6(unsigned n)
{
    return static_cast<uint8_t>((n << 2) | (n >> 4));
}

// Brings a coordinate pair into the image: repeat mode tiles, and all other modes clamp to the
// nearest edge.
void Wrap(int& x, int& y, int width, int height, int wrapMode)
{
    if (x >= 0 && x < width && y >= 0 && y < height)
        return;
    auto wrapOne = [wrapMode](int& v, int size)
    {
        if (wrapMode != kTexWrapRepeat)
        {
            // An empty axis gives 0; clamping to size - 1 would give -1.
            v = (size <= 0 || v < 0) ? 0 : std::min(v, size - 1);
            return;
        }
        if (size == 0)
        {
            v = 0;
            return;
        }
        // The remainder of a negative number is negative in C++, so v is lifted above zero first.
        // With size 4, -5 gains (1 + 1) * 4 = 8 and becomes 3, while -4 becomes 4 and then 0.
        if (v < 0)
            v += (1 - v / size) * size;
        v %= size;
    };
    wrapOne(x, width);
    wrapOne(y, height);
}

// The compressed formats that pixel reads can decode; the readers refuse other compressed formats.
bool IsDecodedFormat(TextureFormat format)
{
    return IsCompressedDXTTextureFormat(format) || IsCompressedETC2TextureFormat(format);
}

inline ColorRGBAf ToFloat(const ColorRGBA32& c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

inline ColorRGBA32 ToBytes(const ColorRGBAf& c)
{
    return ColorRGBA32(static_cast<uint8_t>(ToUNorm(c.r, 255)), static_cast<uint8_t>(ToUNorm(c.g, 255)),
                       static_cast<uint8_t>(ToUNorm(c.b, 255)), static_cast<uint8_t>(ToUNorm(c.a, 255)));
}

// White, FromBytes and FromFloats let one template body return either colour type. White is what
// the single-pixel readers return on failure.
template <class Color> Color White();
template <> ColorRGBA32 White<ColorRGBA32>()
{
    return ColorRGBA32(255, 255, 255, 255);
}
template <> ColorRGBAf White<ColorRGBAf>()
{
    return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

template <class Color> Color FromBytes(const ColorRGBA32& c);
template <> ColorRGBA32 FromBytes<ColorRGBA32>(const ColorRGBA32& c)
{
    return c;
}
template <> ColorRGBAf FromBytes<ColorRGBAf>(const ColorRGBA32& c)
{
    return ToFloat(c);
}

template <class Color> Color FromFloats(const ColorRGBAf& c);
template <> ColorRGBA32 FromFloats<ColorRGBA32>(const ColorRGBAf& c)
{
    return ToBytes(c);
}
template <> ColorRGBAf FromFloats<ColorRGBAf>(const ColorRGBAf& c)
{
    return c;
}

// Reads one stored pixel; false for formats pixel reads do not support.
bool ReadStoredPixel(const uint8_t* p, TextureFormat format, ColorRGBA32& bytes, ColorRGBAf& floats, bool& isFloat)
{
    // Just one of bytes and floats is filled, and isFloat tells which; the other must not be used.
    isFloat = false;
    switch (format)
    {
    case kTexFormatAlpha8:
        bytes = ColorRGBA32(255, 255, 255, p[0]);
        return true;
    case kTexFormatARGB4444:
    {
        const unsigned w = LoadU16(p);
        bytes = ColorRGBA32(static_cast<uint8_t>(((w >> 8) & 15) * 17), static_cast<uint8_t>(((w >> 4) & 15) * 17),
                            static_cast<uint8_t>((w & 15) * 17), static_cast<uint8_t>((w >> 12) * 17));
        return true;
    }
    case kTexFormatRGBA4444:
    {
        const unsigned w = LoadU16(p);
        bytes = ColorRGBA32(static_cast<uint8_t>((w >> 12) * 17), static_cast<uint8_t>(((w >> 8) & 15) * 17),
                            static_cast<uint8_t>(((w >> 4) & 15) * 17), static_cast<uint8_t>((w & 15) * 17));
        return true;
    }
    case kTexFormatRGB24:
        bytes = ColorRGBA32(p[0], p[1], p[2], 255);
        return true;
    case kTexFormatRGBA32:
        bytes = ColorRGBA32(p[0], p[1], p[2], p[3]);
        return true;
    case kTexFormatARGB32:
        bytes = ColorRGBA32(p[1], p[2], p[3], p[0]);
        return true;
    case kTexFormatRGB565:
    {
        const unsigned w = LoadU16(p);
        bytes = ColorRGBA32(Replicate5(w >> 11), Replicate6((w >> 5) & 63), Replicate5(w & 31), 255);
        return true;
    }
    case kTexFormatBGRA32:
        bytes = ColorRGBA32(p[2], p[1], p[0], p[3]);
        return true;
    case kTexFormatRGBAHalf:
        isFloat = true;
        floats = ColorRGBAf(HalfToFloat(LoadU16(p)), HalfToFloat(LoadU16(p + 2)), HalfToFloat(LoadU16(p + 4)), HalfToFloat(LoadU16(p + 6)));
        return true;
    case kTexFormatRGBAFloat:
        isFloat = true;
        floats = ColorRGBAf(LoadF32(p), LoadF32(p + 4), LoadF32(p + 8), LoadF32(p + 12));
        return true;
    default:
        return false;
    }
}

// An unsupported format logs an error and yields white, so the result alone does not tell a
// failure from a white pixel.
template <class Color> Color ReadPixelAt(const uint8_t* p, TextureFormat format)
{
    ColorRGBA32 bytes;
    ColorRGBAf floats;
    bool isFloat;
    if (!ReadStoredPixel(p, format, bytes, floats, isFloat))
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return White<Color>();
    }
    return isFloat ? FromFloats<Color>(floats) : FromBytes<Color>(bytes);
}

// The sums are 64-bit, so x + blockWidth cannot overflow and slip past the limits. A rectangle
// that ends exactly at the image's edge counts as inside.
bool OutOfBounds(int x, int y, int blockWidth, int blockHeight, int width, int height)
{
    const int64_t right = static_cast<int64_t>(x) + blockWidth, top = static_cast<int64_t>(y) + blockHeight;
    return x < 0 || y < 0 || right > width || top > height || right < 0 || top < 0;
}

// Stores one colour, dropping channels the layout lacks. Integer channels are clamped and rounded
// by ToUNorm, while half and float channels are not clamped here. BGRA32 can be read but not
// written: it falls to the error and leaves the pixel as it was.
void WriteStoredPixel(uint8_t* p, TextureFormat format, const ColorRGBAf& c)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = static_cast<uint8_t>(ToUNorm(c.a, 255));
        return;
    case kTexFormatARGB4444:
        StoreU16(p, static_cast<uint16_t>(ToUNorm(c.a, 15) << 12 | ToUNorm(c.r, 15) << 8 | ToUNorm(c.g, 15) << 4 | ToUNorm(c.b, 15)));
        return;
    case kTexFormatRGBA4444:
        StoreU16(p, static_cast<uint16_t>(ToUNorm(c.r, 15) << 12 | ToUNorm(c.g, 15) << 8 | ToUNorm(c.b, 15) << 4 | ToUNorm(c.a, 15)));
        return;
    case kTexFormatRGB24:
        p[0] = static_cast<uint8_t>(ToUNorm(c.r, 255));
        p[1] = static_cast<uint8_t>(ToUNorm(c.g, 255));
        p[2] = static_cast<uint8_t>(ToUNorm(c.b, 255));
        return;
    case kTexFormatRGBA32:
    {
        const ColorRGBA32 b = ToBytes(c);
        std::memcpy(p, &b, 4);
        return;
    }
    case kTexFormatARGB32:
    {
        const ColorRGBA32 b = ToBytes(c);
        p[0] = b.a;
        p[1] = b.r;
        p[2] = b.g;
        p[3] = b.b;
        return;
    }
    case kTexFormatRGB565:
        StoreU16(p, static_cast<uint16_t>(ToUNorm(c.r, 31) << 11 | ToUNorm(c.g, 63) << 5 | ToUNorm(c.b, 31)));
        return;
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    {
        const int channels = format == kTexFormatRHalf ? 1 : format == kTexFormatRGHalf ? 2 : 4;
        for (int i = 0; i < channels; ++i)
            StoreU16(p + 2 * i, FloatToHalf(c[i]));
        return;
    }
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
    {
        const int channels = format == kTexFormatRFloat ? 1 : format == kTexFormatRGFloat ? 2 : 4;
        for (int i = 0; i < channels; ++i)
            StoreF32(p + 4 * i, c[i]);
        return;
    }
    default:
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return;
    }
}

// The ARGB float pixels of a slice, as (A, R, G, B) groups.
template <class Function> void ForEachFloatPixel(const ImageSliceJobData& slice, Function function)
{
    const ImageReference& image = slice.image;
    if (image.GetImageData() == nullptr || image.GetFormat() != kTexFormatARGBFloat)
        return;
    for (int y = slice.startRow; y < slice.endRow; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            float argb[4];
            // Going through a local array means the row need not be aligned for floats.
            std::memcpy(argb, row + 16 * x, 16);
            function(argb);
            std::memcpy(row + 16 * x, argb, 16);
        }
    }
}

// The shift of a mask's lowest bit.
int MaskShift(uint32_t mask)
{
    return mask == 0 ? 0 : __builtin_ctz(mask);
}

// Carries the slice function and its array through the single user pointer of a job;
// ProcessImageJob unpacks them and passes on the job's index as the slice index.
struct ProcessImageContext
{
    ImageSliceJobFunction function;
    ImageSliceJobData* slices;
};

void ProcessImageJob(void* userData, unsigned index)
{
    const ProcessImageContext* context = static_cast<const ProcessImageContext*>(userData);
    context->function(context->slices, index);
}
} // namespace

// The masks fit a pixel loaded with its first byte in the low bits, so ARGB32 has alpha in
// 0x000000FF. Formats without a case get the RGBA32 masks.
PixelLayout32 GetPixelLayout32(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatARGB32:
        return PixelLayout32{0x0000FF00u, 0x00FF0000u, 0xFF000000u, 0x000000FFu};
    case kTexFormatBGRA32:
        return PixelLayout32{0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
    case kTexFormatRGBA32:
    default:
        return PixelLayout32{0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u};
    }
}

// Steps by the image's own row bytes, so padded rows work. x and y are not checked and must lie
// inside the image; an image without data gives white.
template <class Color> Color ConvertImagePixelToColor(const ImageReference& image, int x, int y)
{
    if (image.GetImageData() == nullptr)
        return White<Color>();
    const size_t bytes = static_cast<size_t>(GetBytesFromTextureFormat(image.GetFormat()));
    return ReadPixelAt<Color>(image.GetRowPtr(y) + bytes * static_cast<size_t>(x), image.GetFormat());
}

// The template bodies live in this source file, so the two colour types are instantiated here for
// callers elsewhere; the same goes for the readers below.
template ColorRGBA32 ConvertImagePixelToColor<ColorRGBA32>(const ImageReference&, int, int);
template ColorRGBAf ConvertImagePixelToColor<ColorRGBAf>(const ImageReference&, int, int);

// Decodes the whole blocks that cover a pixel rectangle into a temporary buffer. The caller owns
// region.pixels and must release it with ORVIK_FREE and kMemTempAlloc. For a format it cannot
// decode or null data nothing is allocated, and callers take null pixels as failure.
DecompressedRegion HandleDecompression(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                                       int blockHeight)
{
    DecompressedRegion region;
    if (!IsDecodedFormat(format) || data == nullptr)
        return region;
    const int s = GetTextureSizeAllowedMultiple(format);
    // Rounds the start down and the extent up to whole blocks. With s = 4, x = 3 and blockWidth =
    // 2, x0 is 0 and regionWidth is (3 + 2 - 0 + 3) / 4 * 4 = 8, because the two pixels lie in
    // different blocks.
    const int x0 = x / s * s, y0 = y / s * s;
    const int regionWidth = (x + blockWidth - x0 + s - 1) / s * s;
    const int regionHeight = (y + blockHeight - y0 + s - 1) / s * s;
    region.pixels =
        static_cast<ColorRGBA32*>(ORVIK_MALLOC(kMemTempAlloc, sizeof(ColorRGBA32) * static_cast<size_t>(regionWidth) * regionHeight));
    region.width = regionWidth;
    region.blockSize = s;
    // The size of an image x0 wide and one block high equals the bytes before the first wanted
    // block in its row. Zero is handled apart, so the offset does not depend on how an empty image
    // is sized.
    const uint32_t columnOffset = x0 == 0 ? 0 : CalculateImageSize(x0, s, format);
    for (int i = 0; i < regionHeight; i += s)
    {
        // Bytes taken by the block rows above this one. A texture narrower than a block still
        // stores a whole block per row, hence the max.
        const uint32_t rowOffset = y0 + i == 0 ? 0 : CalculateImageSize(std::max(width, s), y0 + i, format);
        DecompressNativeTextureFormat(format, regionWidth, s, data + rowOffset + columnOffset, regionWidth, s,
                                      region.pixels + static_cast<size_t>(i) * regionWidth);
    }
    (void)height;
    return region;
}

// The coordinates are wrapped first, so they may lie outside the image. A DXT or ETC2 pixel costs
// an allocation and a block decode per call, so GetImagePixelBlock suits areas better.
template <class Color> Color GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, int x, int y)
{
    Wrap(x, y, width, height, wrapMode);
    if (IsDecodedFormat(format))
    {
        DecompressedRegion region = HandleDecompression(data, width, height, format, x, y, 1, 1);
        if (region.pixels == nullptr)
            return White<Color>();
        const ColorRGBA32 c = region.pixels[(y % 4) * region.width + (x % 4)];
        ORVIK_FREE(kMemTempAlloc, region.pixels);
        return FromBytes<Color>(c);
    }
    if (IsCompressedTextureFormat(format) || data == nullptr)
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return White<Color>();
    }
    const size_t bytes = static_cast<size_t>(GetBytesFromTextureFormat(format));
    return ReadPixelAt<Color>(data + (static_cast<size_t>(y) * width + x) * bytes, format);
}

template ColorRGBA32 GetImagePixel<ColorRGBA32>(const uint8_t*, int, int, TextureFormat, int, int, int);
template ColorRGBAf GetImagePixel<ColorRGBAf>(const uint8_t*, int, int, TextureFormat, int, int, int);

// Mixes the four pixels around (u * width, v * height) without a half-pixel offset: u = 0 lies on
// column 0, and u = 1 on column width, which the wrap mode brings back inside.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, float u, float v)
{
    const float x = u * width, y = v * height;
    // The cast truncates towards zero, so a negative position is first lowered by almost one:
    // -0.25 becomes about -1.25 and then -1, which leaves fx at 0.75.
    const int x0 = static_cast<int>(x < 0.0f ? x - 0.99999994f : x);
    const int y0 = static_cast<int>(y < 0.0f ? y - 0.99999994f : y);
    const float fx = x - x0, fy = y - y0;
    ColorRGBAf c[4]; // (x0, y0), (x0 + 1, y0), (x0, y0 + 1), (x0 + 1, y0 + 1)
    if (IsDecodedFormat(format))
    {
        ColorRGBAf block[4];
        // A 2 x 2 square inside the image is decoded in one call. At the edges, or if that call
        // fails, each pixel is read alone so that the wrap mode applies to it.
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height &&
            GetImagePixelBlock<ColorRGBAf>(data, width, height, format, x0, y0, 2, 2, block))
        {
            for (int i = 0; i < 4; ++i)
                c[i] = block[i];
        }
        else
        {
            for (int i = 0; i < 4; ++i)
                c[i] = GetImagePixel<ColorRGBAf>(data, width, height, format, wrapMode, x0 + (i & 1), y0 + (i >> 1));
        }
    }
    else if (IsCompressedTextureFormat(format) || data == nullptr)
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    else
    {
        // ImageReference takes a writable pointer, hence the const_cast; the pixels are just read
        // through it.
        const ImageReference image(width, height, GetRowBytesFromWidthAndFormat(width, format), format, const_cast<uint8_t*>(data));
        for (int i = 0; i < 4; ++i)
        {
            int cx = x0 + (i & 1), cy = y0 + (i >> 1);
            Wrap(cx, cy, width, height, wrapMode);
            c[i] = ConvertImagePixelToColor<ColorRGBAf>(image, cx, cy);
        }
    }
    // Mixes each row along x and then the rows along y; c[2] and c[3] belong to row y0 + 1 and so
    // get the weight fy.
    return (c[3] * fx + c[2] * (1.0f - fx)) * fy + (c[1] * fx + c[0] * (1.0f - fx)) * (1.0f - fy);
}

// Fills colors row by row, blockWidth entries to a row, so it needs room for blockWidth *
// blockHeight. Unlike the single read nothing is wrapped: a rectangle that leaves the image logs
// an error and returns false with colors untouched.
template <class Color>
bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight,
                        Color* colors)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    if (OutOfBounds(x, y, blockWidth, blockHeight, width, height))
    {
        char message[256] = {0};
        // Each failing test overwrites the message, so the last one to fail is logged: with x = -1
        // and a block that is too tall, the text names the y range.
        if (x < 0)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
        if (y < 0)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
        if (static_cast<int64_t>(x) + blockWidth > width || static_cast<int64_t>(x) + blockWidth < 0)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
        if (static_cast<int64_t>(y) + blockHeight > height || static_cast<int64_t>(y) + blockHeight < 0)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
        ErrorString(message);
        return false;
    }
    if (IsDecodedFormat(format))
    {
        DecompressedRegion region = HandleDecompression(data, width, height, format, x, y, blockWidth, blockHeight);
        if (region.pixels == nullptr)
            return false;
        // The region starts on a block boundary, so the rectangle begins at an offset inside it: x
        // = 6 with blocks of 4 starts at column 2.
        const int ox = x % region.blockSize, oy = y % region.blockSize;
        for (int j = 0; j < blockHeight; ++j)
            for (int i = 0; i < blockWidth; ++i)
                colors[static_cast<size_t>(j) * blockWidth + i] =
                    FromBytes<Color>(region.pixels[static_cast<size_t>(oy + j) * region.width + ox + i]);
        ORVIK_FREE(kMemTempAlloc, region.pixels);
        return true;
    }
    // This list is narrower than the one in ReadStoredPixel: 4444 pixels can be read singly but
    // not as a block. Checking before the loop also means one log entry per call and not one per
    // pixel.
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        break;
    default:
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return false;
    }
    if (data == nullptr)
        return false;
    const size_t bytes = static_cast<size_t>(GetBytesFromTextureFormat(format));
    for (int j = 0; j < blockHeight; ++j)
    {
        const uint8_t* row = data + (static_cast<size_t>(y + j) * width + x) * bytes;
        for (int i = 0; i < blockWidth; ++i)
            colors[static_cast<size_t>(j) * blockWidth + i] = ReadPixelAt<Color>(row + bytes * i, format);
    }
    return true;
}

template bool GetImagePixelBlock<ColorRGBA32>(const uint8_t*, int, int, TextureFormat, int, int, int, int, ColorRGBA32*);
template bool GetImagePixelBlock<ColorRGBAf>(const uint8_t*, int, int, TextureFormat, int, int, int, int, ColorRGBAf*);

// The position is wrapped, so it may lie outside the image. An image without data is ignored
// silently.
void SetImagePixel(const ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& color)
{
    if (image.GetImageData() == nullptr)
        return;
    Wrap(x, y, image.GetWidth(), image.GetHeight(), wrapMode);
    const size_t bytes = static_cast<size_t>(GetBytesFromTextureFormat(image.GetFormat()));
    WriteStoredPixel(image.GetRowPtr(y) + bytes * static_cast<size_t>(x), image.GetFormat(), color);
}

// Checks all arguments before the first write, so a call that returns false leaves data unchanged.
// colors is read with blockWidth entries per row, and entries beyond the rectangle's area are
// ignored.
bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight,
                        int colorCount, const ColorRGBAf* colors)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is taken in 64 bits, since two large sizes could overflow an int and pass the
    // test.
    if (static_cast<int64_t>(colorCount) < static_cast<int64_t>(blockWidth) * blockHeight)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (OutOfBounds(x, y, blockWidth, blockHeight, width, height))
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // One- and two-channel half and float layouts can be written here although block reads refuse
    // them; BGRA32 and the 4444 layouts are not accepted.
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
        break;
    default:
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    if (data == nullptr)
        return false;
    const size_t bytes = static_cast<size_t>(GetBytesFromTextureFormat(format));
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
            WriteStoredPixel(data + (static_cast<size_t>(y + j) * width + x + i) * bytes, format,
                             colors[static_cast<size_t>(j) * blockWidth + i]);
    return true;
}

// Follows the sRGB curve below 1: a straight line near black, then a power of 2.4. From 1 up a
// plain power of 2.2 takes over; it also gives 1 at 1, so there is no jump and brighter values
// keep rising.
float GammaToLinearSpaceSRGB(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.2f);
}

float LinearToGammaSpaceSRGB(float c)
{
    if (c <= 0.0f)
        return 0.0f;
    if (c <= 0.0031308f)
        return c * 12.92f;
    if (c < 1.0f)
        return 1.055f * std::pow(c, 0.41666f) - 0.055f;
    return std::pow(c, 0.45454547f);
}

void SRGB_GammaToLinear_Job(ImageSliceJobData* slices, unsigned index)
{
    ForEachFloatPixel(slices[index],
                      [](float* argb)
                      {
                          // Starts at 1 because index 0 is alpha, which stays linear.
                          for (int i = 1; i < 4; ++i)
                              argb[i] = GammaToLinearSpaceSRGB(argb[i]);
                      });
}

void SRGB_LinearToGamma_Job(ImageSliceJobData* slices, unsigned index)
{
    ForEachFloatPixel(slices[index],
                      [](float* argb)
                      {
                          for (int i = 1; i < 4; ++i)
                              argb[i] = LinearToGammaSpaceSRGB(argb[i]);
                      });
}

void ConvertImageToRGBM_Job(ImageSliceJobData* slices, unsigned index)
{
    ForEachFloatPixel(slices[index],
                      [](float* argb)
                      {
                          const float r = argb[1] * 0.2f, g = argb[2] * 0.2f, b = argb[3] * 0.2f;
                          // Rounding up to a whole 1/255 step lets the multiplier survive 8-bit
                          // storage and keeps the quotients from exceeding 1. A brightest channel
                          // of 1.25 is 0.25 here, or 63.75 steps, so m is 64 / 255 and the channel
                          // becomes about 0.996. The 0.02 floor makes m at least 6 / 255, so black
                          // does not divide by zero.
                          const float m = std::ceil(255.0f * std::max(0.02f, std::max(b, std::max(g, r)))) / 255.0f;
                          argb[0] = std::min(1.0f, m);
                          // Divides by the unclamped m, so a colour brighter than 5 keeps its
                          // channel ratios and loses brightness: 10 gives m = 2, stored as 1, and
                          // a channel of 1.
                          argb[1] = std::min(1.0f, r / m);
                          argb[2] = std::min(1.0f, g / m);
                          argb[3] = std::min(1.0f, b / m);
                      });
}

// Splits the rows into at most 64 slices, runs function on each and returns when all are done.
// Slices may run at the same time, so function must write to no rows but those of its own slice.
void ProcessImageWithFunction(const ImageReference& image, ImageSliceJobFunction function)
{
    const int height = image.GetHeight();
    if (image.GetImageData() == nullptr || height <= 0)
        return;
    const int count = std::min(height, 64);
    const int rows = height / count;
    ImageSliceJobData* slices = static_cast<ImageSliceJobData*>(ORVIK_MALLOC(kMemTempAlloc, sizeof(ImageSliceJobData) * count));
    int start = 0;
    for (int i = 0; i < count; ++i)
    {
        // The first slice takes the leftover rows: 200 rows give 64 slices of 3, and slice 0 gets
        // 200 - 63 * 3 = 11, so the slices cover each row once.
        const int sliceRows = i == 0 ? height - (count - 1) * rows : rows;
        new (&slices[i]) ImageSliceJobData{image, start, start + sliceRows};
        start += sliceRows;
    }
    ProcessImageContext context{function, slices};
    if (HasJobSystem())
    {
        JobFence fence;
        ScheduleJobForEachInternal(fence, ProcessImageJob, &context, static_cast<uint32_t>(count), nullptr);
        // context lives in this stack frame and slices is freed below, so the jobs must finish
        // before the function goes on.
        CompleteFenceInternal(fence);
    }
    else
    {
        for (int i = 0; i < count; ++i)
            function(slices, static_cast<unsigned>(i));
    }
    ORVIK_FREE(kMemTempAlloc, slices);
}

void SRGB_GammaToLinear(const ImageReference& image)
{
    ProcessImageWithFunction(image, SRGB_GammaToLinear_Job);
}

void SRGB_LinearToGamma(const ImageReference& image)
{
    ProcessImageWithFunction(image, SRGB_LinearToGamma_Job);
}

void ConvertImageToRGBM(const ImageReference& image)
{
    ProcessImageWithFunction(image, ConvertImageToRGBM_Job);
}

// Halves the colours so that values up to 2 fit in [0, 1]: 1.5 is stored as 0.75 and 3 as 1. Alpha
// becomes 0. It runs on the calling thread as one slice that covers the whole image.
void ConvertImageToDoubleLDR(const ImageReference& image)
{
    ImageSliceJobData all{image, 0, image.GetHeight()};
    ForEachFloatPixel(all,
                      [](float* argb)
                      {
                          argb[0] = 0.0f;
                          for (int i = 1; i < 4; ++i)
                              argb[i] = std::min(1.0f, argb[i] * 0.5f);
                      });
}

// The encoding of ConvertImageToRGBM_Job for one colour and a chosen range, without its clamps: a
// component above range gives an alpha above 1.
ColorRGBAf EncodeRGBM(const ColorRGBAf& color, int range)
{
    const float r = color.r / range, g = color.g / range, b = color.b / range;
    const float m = std::ceil(255.0f * std::max(0.02f, std::max(b, std::max(g, r)))) / 255.0f;
    return ColorRGBAf(r / m, g / m, b / m, m);
}

ColorRGBAf DecodeRGBM(const ColorRGBA32& color, int range)
{
    // 65025 is 255 * 255, the scale of the two byte factors. Colour 255 with alpha 51 and range 5
    // gives 255 * 5 * 51 / 65025 = 1.
    const float k = static_cast<float>(range) * color.a / 65025.0f;
    return ColorRGBAf(color.r * k, color.g * k, color.b * k, 1.0f);
}

// Decodes in place to half the real value, the same scale as ConvertImageToDoubleLDR, and sets
// alpha to its maximum.
void DecodeRGBM(int width, int height, uint8_t* data, int rowBytes, const PixelLayout32& layout, int range)
{
    if (data == nullptr)
        return;
    const uint32_t masks[3] = {layout.red, layout.green, layout.blue};
    const int alphaShift = MaskShift(layout.alpha);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = data + static_cast<size_t>(y) * rowBytes + 4 * static_cast<size_t>(x);
            const uint32_t pixel = LoadU32(p);
            const uint32_t a = (pixel & layout.alpha) >> alphaShift;
            uint32_t out = layout.alpha;
            for (uint32_t mask : masks)
            {
                const int shift = MaskShift(mask);
                const uint32_t c = (pixel & mask) >> shift;
                // Dividing by 510 and not 255 does the halving: colour 255, alpha 51 and range 5
                // give 65025 / 510 = 127 for a decoded value of 1. Clamping to 255 stops a bright
                // result from losing its high bits to the mask.
                out |= (std::min<uint32_t>(255, c * a * static_cast<uint32_t>(range) / 510) << shift) & mask;
            }
            StoreU32(p, out);
        }
}

// Modes without a case return the starting values, and the others replace just the components they
// set. intensity has no effect in mode 4 or in modes without a case.
Vector4f GetTextureDecodeValues(int usageMode, int colorSpace, float intensity)
{
    Vector4f values(1.0f, 0.01f, 0.0f, 0.0f);
    switch (usageMode)
    {
    case 0:
        values.x = colorSpace == 1 ? GammaToLinearSpaceSRGB(intensity) : intensity;
        break;
    case 1:
    case 7:
        // 2 is the inverse of the 0.5 in ConvertImageToDoubleLDR, as the 5 below is of the 0.2 in
        // ConvertImageToRGBM_Job.
        values.x = 2.0f * intensity;
        break;
    case 2:
    case 5:
        if (colorSpace == 1)
        {
            // With an exponent of 2.2 in y the factor 5 has to be raised as well, since (5 *
            // m)^2.2 = 5^2.2 * m^2.2; 5^2.2 is about 34.5.
            values.x = std::pow(5.0f, 2.2f) * GammaToLinearSpaceSRGB(intensity);
            values.y = 2.2f;
        }
        else
        {
            values.x = 5.0f * intensity;
            values.y = 1.0f;
        }
        break;
    case 4:
        values.x = 2.0f;
        values.z = -1.0f;
        break;
    default:
        break;
    }
    return values;
}

// Multiplies colour by alpha in place. The format is checked before the data, so an unsupported
// image logs an error even when it is empty.
void Premultiply(const ImageReference& image)
{
    const TextureFormat format = image.GetFormat();
    if (format != kTexFormatARGB32 && format != kTexFormatRGBA32)
    {
        ErrorString("Unsupported");
        return;
    }
    if (image.GetImageData() == nullptr)
        return;
    const int alphaIndex = format == kTexFormatARGB32 ? 0 : 3;
    const int first = format == kTexFormatARGB32 ? 1 : 0;
    // Counts whole rows, so padding bytes at the row ends are processed like pixels.
    const size_t total = static_cast<size_t>(image.GetRowBytes()) * image.GetHeight();
    uint8_t* p = image.GetImageData();
    for (size_t i = 0; i + 4 <= total; i += 4)
    {
        const unsigned a = p[i + alphaIndex];
        // The division truncates: 200 with alpha 128 gives 25600 / 255 = 100. Alpha 255 leaves the
        // colour unchanged.
        for (int c = 0; c < 3; ++c)
            p[i + first + c] = static_cast<uint8_t>(p[i + first + c] * a / 255);
    }
}

// Replaces alpha and keeps the other bits of each pixel. A layout with an alpha mask of 0 leaves
// the pixels as they are.
void SetAlphaChannel(int width, int height, uint8_t* data, int rowBytes, const PixelLayout32& layout, uint8_t alpha)
{
    if (data == nullptr)
        return;
    const uint32_t bits = (static_cast<uint32_t>(alpha) << MaskShift(layout.alpha)) & layout.alpha;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = data + static_cast<size_t>(y) * rowBytes + 4 * static_cast<size_t>(x);
            StoreU32(p, (LoadU32(p) & ~layout.alpha) | bits);
        }
}

// Red is the source and alpha the target: each pixel's red value is copied into its alpha, and red
// itself stays.
void SetAlphaToRedChannel(int width, int height, uint8_t* data, int rowBytes, const PixelLayout32& layout)
{
    if (data == nullptr)
        return;
    const int redShift = MaskShift(layout.red), alphaShift = MaskShift(layout.alpha);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = data + static_cast<size_t>(y) * rowBytes + 4 * static_cast<size_t>(x);
            const uint32_t pixel = LoadU32(p);
            const uint32_t red = (pixel & layout.red) >> redShift;
            StoreU32(p, (pixel & ~layout.alpha) | ((red << alphaShift) & layout.alpha));
        }
}

// Re-encodes the colour channels in place from a piecewise linear curve to sRGB; alpha is kept.
void XenonToNormalSRGBTexture(int width, int height, uint8_t* data, int rowBytes, const PixelLayout32& layout)
{
    if (data == nullptr)
        return;
    const uint32_t masks[3] = {layout.red, layout.green, layout.blue};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = data + static_cast<size_t>(y) * rowBytes + 4 * static_cast<size_t>(x);
            const uint32_t pixel = LoadU32(p);
            uint32_t out = pixel & ~(layout.red | layout.green | layout.blue);
            for (uint32_t mask : masks)
            {
                const int shift = MaskShift(mask);
                const float v = static_cast<float>((pixel & mask) >> shift) / 255.0f;
                // The straight pieces turn the stored value into a linear one and meet at 0.25
                // (0.0625), 0.375 (0.125) and 0.75 (0.5), so there are no jumps. A byte of 128 is
                // 0.502, becomes 0.252 and is stored as 137.
                float linear;
                if (v < 0.0f)
                    linear = 0.0f;
                else if (v < 0.25f)
                    linear = v * 0.25f;
                else if (v < 0.375f)
                    linear = (v - 0.25f) * 0.5f + 0.0625f;
                else if (v < 0.75f)
                    linear = v - 0.375f + 0.125f;
                else if (v < 1.0f)
                    linear = (v - 0.75f) * 2.0f + 0.5f;
                else
                    linear = std::pow(v, 2.2f);
                const uint32_t c = std::min<uint32_t>(255, static_cast<uint32_t>(LinearToGammaSpaceSRGB(linear) * 255.0f));
                out |= (c << shift) & mask;
            }
            StoreU32(p, out);
        }
}

// Reverses the bytes of each pixel, so A, R, G, B becomes B, G, R, A. Trailing bytes that do not
// fill a pixel are left alone, as in the swizzles below.
void SwizzleARGB32ToBGRA32(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i + 4 <= bytes; i += 4)
    {
        std::swap(data[i], data[i + 3]);
        std::swap(data[i + 1], data[i + 2]);
    }
}

// Swaps red and blue. Doing it twice restores the input, which is why SwizzleBGRAToRGBA32 can
// simply call it.
void SwizzleRGBA32ToBGRA32(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i + 4 <= bytes; i += 4)
        std::swap(data[i], data[i + 2]);
}

void SwizzleBGRAToRGBA32(uint8_t* data, size_t bytes)
{
    SwizzleRGBA32ToBGRA32(data, bytes);
}

void SwizzleRGB24ToBGR24(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i + 3 <= bytes; i += 3)
        std::swap(data[i], data[i + 2]);
}

void SwizzleRGBAToARGBFloat(float* data, size_t bytes)
{
    // The size is given in bytes while data is indexed in floats, hence the division.
    for (size_t i = 0; i + 4 <= bytes / sizeof(float); i += 4)
    {
        // Alpha is saved first and the other channels move up from the last one down, so each is
        // read before it is overwritten.
        const float a = data[i + 3];
        data[i + 3] = data[i + 2];
        data[i + 2] = data[i + 1];
        data[i + 1] = data[i];
        data[i] = a;
    }
}
