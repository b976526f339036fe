// Pixel access in raw image data of any texture format (single pixels,
// bilinear samples, rectangles), and the colour-encoding helpers: sRGB,
// RGBM, double LDR, decode values for shaders, premultiplied alpha, alpha
// edits and swizzles. Whole-image conversions run in row slices on the job
// queue.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"

extern const char* const kUnsupportedGetPixelOpFormatMessage;
extern const char* const kUnsupportedSetPixelOpFormatMessage;

// Wrap modes (TextureWrapMode of the device): 0 repeats; any other value
// clamps.
// The range of the engine's RGBM encoding.
enum RGBMRanges
{
    kRGBMRange5 = 5
};

// Channel masks of a 32-bit pixel, after the layouts of the image formats.
struct PixelLayout32
{
    uint32_t red, green, blue, alpha;
};
PixelLayout32 GetPixelLayout32(TextureFormat format);

template <class Color> Color ConvertImagePixelToColor(const ImageReference& image, int x, int y);
template <class Color> Color GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, int x, int y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, float u, float v);
template <class Color>
bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight,
                        Color* colors);

// Decodes the block-aligned region of DXT or ETC2 data covering a rectangle
// into RGBA 32 pixels from the thread's temporary memory (free with
// ORVIK_FREE(kMemTempAlloc, …)); null for other formats.
struct DecompressedRegion
{
    ColorRGBA32* pixels = nullptr;
    int width = 0;
    int blockSize = 0;
};
DecompressedRegion HandleDecompression(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                                       int blockHeight);

void SetImagePixel(const ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& color);
bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight,
                        int colorCount, const ColorRGBAf* colors);

// One job's share of a whole-image conversion: rows [startRow, endRow).
struct ImageSliceJobData
{
    ImageReference image;
    int startRow;
    int endRow;
};
typedef void (*ImageSliceJobFunction)(ImageSliceJobData* slices, unsigned index);
// At most 64 slices of whole rows on the job queue; returns when all ran.
void ProcessImageWithFunction(const ImageReference& image, ImageSliceJobFunction function);

void SRGB_GammaToLinear_Job(ImageSliceJobData* slices, unsigned index);
void SRGB_LinearToGamma_Job(ImageSliceJobData* slices, unsigned index);
void ConvertImageToRGBM_Job(ImageSliceJobData* slices, unsigned index);
// These work on "ARGB float" images; others are left untouched.
void SRGB_GammaToLinear(const ImageReference& image);
void SRGB_LinearToGamma(const ImageReference& image);
void ConvertImageToRGBM(const ImageReference& image);
void ConvertImageToDoubleLDR(const ImageReference& image);

float GammaToLinearSpaceSRGB(float value);
float LinearToGammaSpaceSRGB(float value);

ColorRGBAf EncodeRGBM(const ColorRGBAf& color, int range);
ColorRGBAf DecodeRGBM(const ColorRGBA32& color, int range);
void DecodeRGBM(int width, int height, uint8_t* data, int rowBytes, const PixelLayout32& layout, int range);
Vector4f GetTextureDecodeValues(int usageMode, int colorSpace, float intensity);

void Premultiply(const ImageReference& image);
void SetAlphaChannel(int width, int height, uint8_t* data, int rowBytes, const PixelLayout32& layout, uint8_t alpha);
void SetAlphaToRedChannel(int width, int height, uint8_t* data, int rowBytes, const PixelLayout32& layout);
void XenonToNormalSRGBTexture(int width, int height, uint8_t* data, int rowBytes, const PixelLayout32& layout);

void SwizzleARGB32ToBGRA32(uint8_t* data, size_t bytes);
void SwizzleRGBA32ToBGRA32(uint8_t* data, size_t bytes);
void SwizzleBGRAToRGBA32(uint8_t* data, size_t bytes);
void SwizzleRGB24ToBGR24(uint8_t* data, size_t bytes);
void SwizzleRGBAToARGBFloat(float* data, size_t bytes);
