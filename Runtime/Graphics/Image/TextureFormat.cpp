/*
 * Answers questions about texture formats by their number: bytes per pixel, validity, compression
 * family, alpha, size limits and display names. The answers come from fixed tables and from number
 * ranges repeated in several functions, so a new or moved format number means updating the tables,
 * the ranges and the alpha list together. A few functions at the end deal with render texture
 * formats, which have their own numbering, and with colour spaces. Nothing here changes state.
 */
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <cstdint>

// Bytes per pixel, indexed by format number. Block-compressed formats hold 0 because their pixels
// have no whole-byte size.
const int kTextureByteTable[kTexFormatTotalCount] = {
    0,  1, 2, 3,  4, 4, 16, 2, 3, 2, // 0-9
    0,  0, 0, 2,  4, 2, 4,  8, 4, 8, // 10-19
    16, 2, 0, 12, 0, 0, 0,  0, 0, 0, // 20-29
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 30-39
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 40-49
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0  // 50-59
};

namespace
{
// Both ends are inclusive.
bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// Indexed directly by format number. The null entries at 10 to 12 are the DXT formats, which
// GetTextureFormatString names itself.
const char* const kUncompressedNames[] = {nullptr,      "Alpha 8",     "ARGB 16 bit", "RGB 24 bit",   "RGBA 32 bit", "ARGB 32 bit",
                                          "ARGB float", "RGB 16 bit",  "BGR 24 bit",  "Alpha 16 bit", nullptr,       nullptr,
                                          nullptr,      "RGBA 16 bit", "BGRA 32 bit", "R Half",       "RG Half",     "RGBA Half",
                                          "R FLoat",    "RG Float",    "RGBA Float"};

// Indexed by format number minus 30, so the null entries for 37 to 40 must stay to keep the later
// names in place.
const char* const kCompressedNames[] = {"RGB Compressed PVRTC 2 bits",  // 30
                                        "RGBA Compressed PVRTC 2 bits", // 31
                                        "RGB Compressed PVRTC 4 bits",  // 32
                                        "RGBA Compressed PVRTC 4 bits", // 33
                                        "RGB Compressed ETC 4 bits",    // 34
                                        "RGB Compressed ATC 4 bits",    // 35
                                        "RGBA Compressed ATC 8 bits",   // 36
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,                                    // 37-40
                                        "11-bit R Compressed EAC 4 bit",            // 41
                                        "11-bit signed R Compressed EAC 4 bit",     // 42
                                        "11-bit RG Compressed EAC 8 bit",           // 43
                                        "11-bit signed RG Compressed EAC 8 bit",    // 44
                                        "RGB Compressed ETC2 4 bits",               // 45
                                        "RGB + 1-bit Alpha Compressed ETC2 4 bits", // 46
                                        "RGBA Compressed ETC2 8 bits",              // 47
                                        "RGB Compressed ASTC 4x4 block",            // 48
                                        "RGB Compressed ASTC 5x5 block",
                                        "RGB Compressed ASTC 6x6 block",
                                        "RGB Compressed ASTC 8x8 block",
                                        "RGB Compressed ASTC 10x10 block",
                                        "RGB Compressed ASTC 12x12 block",
                                        "RGBA Compressed ASTC 4x4 block", // 54
                                        "RGBA Compressed ASTC 5x5 block",
                                        "RGBA Compressed ASTC 6x6 block",
                                        "RGBA Compressed ASTC 8x8 block",
                                        "RGBA Compressed ASTC 10x10 block",
                                        "RGBA Compressed ASTC 12x12 block"};
} // namespace

// The range check keeps unknown numbers from reading outside the table; they give 0.
int GetBytesFromTextureFormat(TextureFormat format)
{
    return InRange(format, 0, kTexFormatTotalCount - 1) ? kTextureByteTable[format] : 0;
}

// A result of 0 means there is no per-pixel size, so callers must not divide by it.
int GetBytesForOnePixel(TextureFormat format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
}

// The format is ignored; 16 is the largest entry of kTextureByteTable.
int GetMaxBytesPerPixel(TextureFormat)
{
    return 16;
}

// Compressed formats give 0, as their table entries are 0.
int GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    // Widths whose rows exceed 32 bits saturate; callers refuse such sizes.
    const int64_t bytes = static_cast<int64_t>(width) * GetBytesFromTextureFormat(format);
    // 200,000,000 pixels of 16 bytes would be 3,200,000,000 bytes and come back as 2,147,483,647.
    // The lower bound covers negative widths.
    return static_cast<int>(bytes > INT32_MAX ? INT32_MAX : bytes < INT32_MIN ? INT32_MIN : bytes);
}

// Number 0 and the gaps 23 to 29 and 37 to 40 are not formats.
bool IsValidTextureFormat(TextureFormat format)
{
    return InRange(format, 1, 22) || InRange(format, 30, 36) || InRange(format, 41, 59);
}

// These are the valid numbers without 1 to 9 and 13 to 22.
bool IsCompressedTextureFormat(TextureFormat format)
{
    return InRange(format, 10, 12) || InRange(format, 30, 36) || InRange(format, 41, 59);
}

bool IsCompressedDXTTextureFormat(TextureFormat format)
{
    return InRange(format, 10, 12);
}

bool IsCompressedETC2TextureFormat(TextureFormat format)
{
    return InRange(format, 45, 47);
}

// The DXT, ETC, ATC and EAC families need sizes in multiples of their 4-pixel block. PVRTC (30 to
// 33) and ASTC (48 to 59) report 1 here.
int GetTextureSizeAllowedMultiple(TextureFormat format)
{
    return InRange(format, 10, 12) || InRange(format, 34, 36) || InRange(format, 41, 47) ? 4 : 1;
}

// PVRTC has larger minimums than the 4 x 4 block formats: 16 for its 2-bit variants and 8 for its
// 4-bit ones.
int GetMinimumTextureMipSizeForFormat(TextureFormat format)
{
    if (InRange(format, 30, 31))
        return 16;
    if (InRange(format, 32, 33))
        return 8;
    if (InRange(format, 10, 12) || InRange(format, 34, 36) || InRange(format, 41, 47))
        return 4;
    return 1;
}

bool IsAlphaOnlyTextureFormat(TextureFormat format)
{
    return format == kTexFormatAlpha8;
}

// DXT1 (10) counts as having no alpha, although its blocks can encode fully transparent pixels.
bool HasAlphaTextureFormat(TextureFormat format)
{
    switch (format)
    {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
    case 17:
    case 20:
    case 31:
    case 33:
    case 36:
    case 46:
    case 47:
        return true;
    default:
        // The RGBA variants of ASTC; 48 to 53 are the RGB ones.
        return InRange(format, 54, 59);
    }
}

// Maps a format to a counterpart with alpha, within the same family where one is listed. Only the
// format value changes, so pixel data must be converted separately. Formats not listed, including
// those that already have alpha, come back unchanged.
TextureFormat ConvertToAlphaTextureFormat(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return kTexFormatARGB32;
    case kTexFormatRGB565:
    case kTexFormatETC1_RGB:
        // ETC1 has no alpha variant, so it leaves compression and joins RGB565 at 16 bits per
        // pixel.
        return kTexFormatARGB4444;
    case kTexFormatDXT1:
        return kTexFormatDXT5;
    case kTexFormatPVRTC2_RGB:
        return kTexFormatPVRTC2_RGBA;
    case kTexFormatPVRTC4_RGB:
        return kTexFormatPVRTC4_RGBA;
    case kTexFormatATC_RGB:
        return kTexFormatATC_RGBA;
    case kTexFormatETC2_RGB:
        return kTexFormatETC2_RGBA;
    default:
        return format;
    }
}

bool IsHalfTextureFormat(TextureFormat format)
{
    return InRange(format, 15, 17);
}

// Covers the 32-bit float formats only; the half formats 15 to 17 are reported by
// IsHalfTextureFormat.
bool IsFloatTextureFormat(TextureFormat format)
{
    return format == 6 || InRange(format, 18, 20);
}

// Takes a render texture format number, which must not be mixed up with a TextureFormat.
bool IsDepthRTFormat(int renderTextureFormat)
{
    return renderTextureFormat == 1 || renderTextureFormat == 3;
}

const int kRenderTextureFormatBPP[22] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
const int kDepthFormatBPP[3] = {0, 2, 4};

// Depth formats count as half formats too, so a true result does not imply a colour format.
bool IsHalfRTFormat(int renderTextureFormat)
{
    return renderTextureFormat == 2 || renderTextureFormat == 13 || renderTextureFormat == 15 || IsDepthRTFormat(renderTextureFormat);
}

// The returned strings are literals, so callers must not free them. Valid formats without a name,
// such as 21 and 22, give "Unsupported".
const char* GetTextureFormatString(TextureFormat format)
{
    if (InRange(format, 1, 20))
    {
        const char* name = kUncompressedNames[format];
        if (name != nullptr)
            return name;
        // Within 1 to 20 only the DXT entries are null, so the last choice can only be 12.
        return format == 10 ? "RGB Compressed DXT1" : format == 11 ? "RGBA Compressed DXT3" : "RGBA Compressed DXT5";
    }
    if (InRange(format, 30, 59) && kCompressedNames[format - 30] != nullptr)
        return kCompressedNames[format - 30];
    return "Unsupported";
}

// Anything outside the tested ranges, even an invalid number, is reported as "Uncompressed".
const char* GetCompressionTypeString(TextureFormat format)
{
    if (InRange(format, 48, 59))
        return "ASTC";
    if (InRange(format, 10, 12))
        return format == 10 ? "DXT1" : format == 11 ? "DXT3" : "DXT5";
    if (InRange(format, 30, 33))
        return "PVRTC";
    if (format == 34)
        return "ETC1";
    if (InRange(format, 35, 36))
        return "ATC";
    if (InRange(format, 41, 44))
        return "EAC";
    if (InRange(format, 45, 47))
        return "ETC2";
    return "Uncompressed";
}

const char* GetTextureColorSpaceString(int colorSpace)
{
    switch (colorSpace)
    {
    case 0:
        return "Linear";
    case 1:
        return "sRGB";
    case 2:
        return "sRGB (Xenon)";
    default:
        return "Unsupported";
    }
}

// The platform matters only for gamma; any other colour space maps to linear.
TextureColorSpace ColorSpaceToTextureColorSpace(int platform, int colorSpace)
{
    if (colorSpace != kGammaColorSpace)
        return kTexColorSpaceLinear;
    return platform == 11 ? kTexColorSpaceSRGBXenon : kTexColorSpaceSRGB;
}

// Both sRGB variants map to gamma, so the platform distinction is lost on the way back.
ColorSpace TextureColorSpaceToColorSpace(TextureColorSpace textureColorSpace)
{
    return textureColorSpace == kTexColorSpaceLinear ? kLinearColorSpace : kGammaColorSpace;
}
