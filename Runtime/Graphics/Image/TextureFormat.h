// Texture formats: the stored ids, their sizes, names and the predicates
// every texture routine uses. All functions are pure.
#pragma once

#include <cstdint>

// Gives texture code one shared vocabulary: fixed 32-bit format ids, tables of bytes per pixel,
// and free functions that answer questions about an id or turn it into a size, a name or another
// format. The functions take the id by value and keep no state here, so there is no call order to
// respect. Colour spaces have two enums of their own with functions to go between them, and
// render-texture and depth formats have their own size tables.
enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatFormat21 = 21,
    kTexFormatFormat22 = 22,
    kTexFormatPVRTC2_RGB = 30,
    kTexFormatPVRTC2_RGBA = 31,
    kTexFormatPVRTC4_RGB = 32,
    kTexFormatPVRTC4_RGBA = 33,
    kTexFormatETC1_RGB = 34,
    kTexFormatATC_RGB = 35,
    kTexFormatATC_RGBA = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_Signed = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_Signed = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGB_A1 = 46,
    kTexFormatETC2_RGBA = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    // One past the highest id and the length of kTextureByteTable, so a new id at the end means
    // raising this and adding a table entry. It is not the number of formats: ids 23 to 29 and 37
    // to 40 have no name.
    kTexFormatTotalCount = 60
};

// How stored colour data is encoded.
enum TextureColorSpace : int32_t
{
    // Linear is 0 here but 1 in ColorSpace, so a plain cast between the two enums swaps linear
    // with gamma or sRGB. Go through ColorSpaceToTextureColorSpace and
    // TextureColorSpaceToColorSpace instead.
    kTexColorSpaceLinear = 0,
    kTexColorSpaceSRGB = 1,
    kTexColorSpaceSRGBXenon = 2
};

// The rendering colour space of the player settings.
enum ColorSpace : int32_t
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1
};

// Bytes per pixel for ids 0 to 59; 0 for compressed and most invalid ids.
extern const int kTextureByteTable[kTexFormatTotalCount];

int GetBytesFromTextureFormat(TextureFormat format);
int GetBytesForOnePixel(TextureFormat format);
int GetMaxBytesPerPixel(TextureFormat format);
int GetRowBytesFromWidthAndFormat(int width, TextureFormat format);
bool IsValidTextureFormat(TextureFormat format);
bool IsCompressedTextureFormat(TextureFormat format);
bool IsCompressedDXTTextureFormat(TextureFormat format);
bool IsCompressedETC2TextureFormat(TextureFormat format);
int GetTextureSizeAllowedMultiple(TextureFormat format);
int GetMinimumTextureMipSizeForFormat(TextureFormat format);
bool IsAlphaOnlyTextureFormat(TextureFormat format);
bool HasAlphaTextureFormat(TextureFormat format);
TextureFormat ConvertToAlphaTextureFormat(TextureFormat format);
bool IsHalfTextureFormat(TextureFormat format);
bool IsFloatTextureFormat(TextureFormat format);
// The argument is a render-texture format number, not a TextureFormat id. As the parameter is a
// plain int, the compiler accepts a TextureFormat here without complaint.
bool IsDepthRTFormat(int renderTextureFormat);
bool IsHalfRTFormat(int renderTextureFormat);
// Bytes per pixel of the render-texture formats (22) and depth formats (3).
extern const int kRenderTextureFormatBPP[22];
extern const int kDepthFormatBPP[3];
const char* GetTextureFormatString(TextureFormat format);
const char* GetCompressionTypeString(TextureFormat format);
const char* GetTextureColorSpaceString(int colorSpace);
TextureColorSpace ColorSpaceToTextureColorSpace(int platform, int colorSpace);
ColorSpace TextureColorSpaceToColorSpace(TextureColorSpace textureColorSpace);
