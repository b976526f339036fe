// Texture uploads of the OpenGL device: 2D textures with their mip chains,
// cube maps, 3D textures, and the read-back of framebuffer pixels into
// images. Formats GL cannot take are decoded to RGBA 32 bit on the CPU.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Drives texture uploads from one table that maps engine formats to GL internal format, pixel
// format and type. An upload first checks format and source size, then picks one of three routes:
// the data as it stands, DXT blocks handed over compressed, or a CPU conversion to RGBA 32 bit.
// After that it binds the texture to unit 0, sets the level range and unpack state, and walks the
// mip chain with a source pointer that advances by the size in the source format. The size checks
// and the upload loops must halve dimensions in the same way, or the pointer would leave the
// checked range. Read-back uses the same table in the other direction.
struct TextureFormatRowGL
{
    GLint linearInternal;
    GLint srgbInternal;
    GLint format; // -1 for block-compressed formats
    GLint type;
};

// Indexed directly by the TextureFormat value, so row order is part of the contract. A zero
// linearInternal marks a value with no GL format. Where the first two columns are equal, the sRGB
// flag changes nothing.
const TextureFormatRowGL kTextureFormatTable[kTextureFormatTableSizeGL] = {
    {0, 0, 0, 0},
    {GL_ALPHA, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
    {GL_RGBA4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA8, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8},
    {GL_RGBA32F_ARB, GL_SRGB_ALPHA, GL_RGBA, GL_FLOAT},
    {GL_RGB5, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {GL_RGB8, GL_SRGB8, GL_BGR, GL_UNSIGNED_BYTE},
    {GL_ALPHA16, GL_ALPHA16, GL_ALPHA, GL_UNSIGNED_SHORT},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, -1, -1},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, -1, -1},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, -1, -1},
    {GL_RGBA4, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {GL_RGBA8, GL_SRGB8, GL_BGRA, GL_UNSIGNED_BYTE},
    {GL_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT_ARB},
    {GL_RG16F, GL_RG16F, GL_RG, GL_HALF_FLOAT_ARB},
    {GL_RGBA16F_ARB, GL_RGBA16F_ARB, GL_RGBA, GL_HALF_FLOAT_ARB},
    {GL_R32F, GL_R32F, GL_RED, GL_FLOAT},
    {GL_RG32F, GL_RG32F, GL_RG, GL_FLOAT},
    {GL_RGBA32F_ARB, GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT},
    {0, 0, 0, 0},
};

// Also the bound on mip levels accepted from callers. The largest permitted dimension, 1 << 20,
// reaches 1 after 21 levels, so a full chain fits.
const int kMaxMipLevelsGL = 32;
const int kRGBMRange = 5;

bool IsMobileCompressedFormat(TextureFormat format)
{
    // Both ranges rely on the order of the enumerators. These formats have no usable route to GL
    // here except decoding, so NeedsDecompressionGL returns true for them whatever the device
    // supports.
    return (format >= kTexFormatPVRTC2_RGB && format <= kTexFormatATC_RGBA) ||
           (format >= kTexFormatETC2_RGB && format <= kTexFormatASTC_RGBA_12x12);
}

bool IsBlockCompressedFormat(TextureFormat format)
{
    // The last range starts at kTexFormatEAC_R, whereas IsMobileCompressedFormat starts at
    // kTexFormatETC2_RGB. The two predicates are therefore not interchangeable: this one describes
    // the data layout, the other says what gets decoded.
    return IsCompressedDXTTextureFormat(format) || (format >= kTexFormatPVRTC2_RGB && format <= kTexFormatATC_RGBA) ||
           (format >= kTexFormatEAC_R && format <= kTexFormatASTC_RGBA_12x12);
}

bool IsSRGBColorSpace(TextureColorSpace colorSpace)
{
    // Both values select the sRGB internal format. kTexColorSpaceSRGBXenon additionally makes
    // NeedsDecompressionGL decode DXT data on the CPU.
    return colorSpace == kTexColorSpaceSRGB || colorSpace == kTexColorSpaceSRGBXenon;
}

// Whether the format can be handed to GL at all (as is or decoded); logs
// the refusal.
bool CheckUploadFormat(TextureFormat format)
{
    // The range tests come first because they protect the table index.
    if (format > kTexFormatNone && format < kTextureFormatTableSizeGL && kTextureFormatTable[format].linearInternal != 0)
        return true;
    // Accepted without a table row of its own, since the upload will use the RGBA 32 bit row after
    // decoding.
    if (IsMobileCompressedFormat(format))
        return true;
    ErrorStringMsg("GL: texture format %d (%s) cannot be uploaded", static_cast<int>(format),
                   format >= 0 && format < kTexFormatTotalCount ? GetTextureFormatString(format) : "unknown");
    return false;
}

const int kMaxTextureDimensionGL = 1 << 20;

// Bytes of one image in 64 bits: whole bands of 120 rows (a multiple of
// every block height) stay within the 32 bits CalculateImageSize counts in.
uint64_t ImageBytes64(int width, int height, TextureFormat format)
{
    const int band = 120;
    // The cast to 64 bits happens before the multiplication. A height of 250 gives two bands (240
    // rows) plus a remainder of 10 rows; a height below 120 gives zero bands and only the
    // remainder. At the widest permitted size with 16 bytes per texel, one band is 1048576 * 120 *
    // 16 = 2013265920 bytes.
    uint64_t bytes = static_cast<uint64_t>(CalculateImageSize(width, band, format)) * static_cast<uint64_t>(height / band);
    if (height % band != 0)
        bytes += CalculateImageSize(width, height % band, format);
    return bytes;
}

// Bytes of a mip chain (or of `levels` levels) in 64 bits; false when a size
// is not positive or too large.
bool MipChainBytes(int width, int height, int depth, TextureFormat format, int levels, uint64_t& bytes)
{
    // Set before the checks so that a refused size still leaves the caller a defined value, which
    // CheckSourceSize ignores.
    bytes = 0;
    if (width <= 0 || height <= 0 || depth <= 0 || levels <= 0 || levels > kMaxMipLevelsGL || width > kMaxTextureDimensionGL ||
        height > kMaxTextureDimensionGL || depth > kMaxTextureDimensionGL)
        return false;
    for (int level = 0; level < levels; ++level)
    {
        // For RGBA 32 bit at 8x4x1 with three levels this adds 128, 32 and 8 bytes, 168 in all.
        // Depth halves along with width and height and stops at 1, so 2D callers pass a depth of
        // 1.
        bytes += ImageBytes64(width, height, format) * static_cast<uint64_t>(depth);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        depth = std::max(depth / 2, 1);
    }
    return true;
}

// Refuses, with a log line, dimensions that MipChainBytes rejects and sources shorter than the
// chain. Callers run it before they touch GL state, so a refused upload leaves the texture as it
// was.
bool CheckSourceSize(const char* what, int width, int height, int depth, TextureFormat format, int levels, uint64_t faces,
                     const uint8_t* data, int srcSize)
{
    uint64_t bytes = 0;
    if (!MipChainBytes(width, height, depth, format, levels, bytes))
    {
        ErrorStringMsg("GL: %s upload of %dx%dx%d with %d levels refused", what, width, height, depth, levels);
        return false;
    }
    // Null data skips the length test, because such an upload only reserves storage. The negative
    // test must precede the cast, which would turn -1 into a huge unsigned size that passes.
    if (data != nullptr && (srcSize < 0 || bytes * faces > static_cast<uint64_t>(srcSize)))
    {
        ErrorStringMsg("GL: %s upload needs %llu bytes, only %d given", what, static_cast<unsigned long long>(bytes * faces), srcSize);
        return false;
    }
    return true;
}

void SetUnpackDefaults()
{
    // A row length of 0 makes GL take the row length from the upload width. Alignment 1 matches
    // tightly packed rows: a 5 texel wide row of 3-byte RGB is 15 bytes, and GL's default
    // alignment of 4 would step 16 and skew the image.
    gGL.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// A scratch buffer freed with its scope.
struct TempBuffer
{
    uint8_t* data = nullptr;
    explicit TempBuffer(size_t bytes) : data(static_cast<uint8_t*>(ORVIK_MALLOC(kMemTempAlloc, bytes))) {}
    ~TempBuffer() { ORVIK_FREE(kMemTempAlloc, data); }
    // A copy would free the same block twice.
    TempBuffer(const TempBuffer&) = delete;
    TempBuffer& operator=(const TempBuffer&) = delete;
};
} // namespace

bool GetUncompressedTextureFormatGL(TextureFormat format, bool sRGB, GLint* internalFormat, GLenum* pixelFormat, GLenum* pixelType)
{
    // Outside the table the outputs are left untouched; callers preset them to 0.
    if (format < 0 || format >= kTextureFormatTableSizeGL)
        return false;
    // Block-compressed rows also count as found. Their format of -1 becomes a large GLenum, so
    // callers that need plain pixels cast it back to GLint and compare with -1.
    const TextureFormatRowGL& row = kTextureFormatTable[format];
    *internalFormat = sRGB ? row.srgbInternal : row.linearInternal;
    *pixelFormat = static_cast<GLenum>(row.format);
    *pixelType = static_cast<GLenum>(row.type);
    return row.linearInternal != 0;
}

bool IsRGBMDecodeModeGL(TextureUsageMode usage)
{
    // Only RGBM lightmaps qualify, and either limit is enough: a device with RGBM support but two
    // texture units still decodes, while one with four units does not.
    return usage == kTexUsageLightmapRGBM && (!gGraphicsCaps.hasRGBMLightmaps || gGraphicsCaps.maxTexUnits <= 2);
}

bool NeedsDecompressionGL(TextureFormat format, TextureColorSpace colorSpace, bool rgbmDecode)
{
    // DXT data stays compressed only if the device takes S3TC and nothing has to alter the texels.
    // RGBM decoding works on 32-bit pixels, so it cannot be applied to blocks.
    if (IsCompressedDXTTextureFormat(format))
        return !gGraphicsCaps.hasS3TCCompression || rgbmDecode || colorSpace == kTexColorSpaceSRGBXenon;
    return IsMobileCompressedFormat(format);
}

bool ConvertCompressedTextureUpload(int width, int height, TextureFormat format, const uint8_t* src, uint8_t* buffer, int& rowBytes,
                                    TextureUsageMode usage, TextureColorSpace, int mip)
{
    // Set before decoding, so it is filled in even when the function fails. Rows are packed at the
    // level's own width, which suits SetUnpackDefaults.
    rowBytes = width * 4;
    if (!DecompressNativeTextureFormatWithMipLevel(format, width, height, mip, src, width, height, reinterpret_cast<ColorRGBA32*>(buffer)))
    {
        ErrorStringMsg("GL: texture format %d (%s) cannot be decoded on this device", static_cast<int>(format),
                       GetTextureFormatString(format));
        return false;
    }
    // Runs in place on the decoded pixels, so it has to follow the decompression.
    if (IsRGBMDecodeModeGL(usage))
        DecodeRGBM(width, height, buffer, rowBytes, GetPixelLayout32(kTexFormatRGBA32), kRGBMRange);
    return true;
}

bool ConvertUncompressedTextureUpload(const uint8_t* src, uint8_t* dst, int blitMode, TextureFormat format, TextureUsageMode usage,
                                      TextureColorSpace colorSpace, int width, int height, uint8_t* dstData, int dstRowBytes,
                                      TextureFormat dstPixelFormat, uint8_t* buffer, int& rowBytes)
{
    (void)dst;
    const bool rgbm = IsRGBMDecodeModeGL(usage);
    // False here means that no conversion was needed, not that one failed. Nothing has been
    // written at this point, and the caller still has to move the pixels itself.
    if (!rgbm && colorSpace != kTexColorSpaceSRGBXenon)
        return false;
    // The cast only satisfies ImageReference, which takes a writable pointer; the source is used
    // solely as the blit's input.
    ImageReference source(width, height, GetRowBytesFromWidthAndFormat(width, format), format, const_cast<uint8_t*>(src));
    ImageReference destination(width, height, dstRowBytes, dstPixelFormat, dstData);
    rowBytes = dstRowBytes;
    // These two formats go straight to the destination and are RGBM decoded there, in the
    // destination's own pixel layout. The intermediate buffer is not used.
    if (format == kTexFormatRGBA32 || format == kTexFormatARGB32)
    {
        destination.BlitImage(source, static_cast<ImageReference::BlitMode>(blitMode));
        if (rgbm)
            DecodeRGBM(width, height, dstData, dstRowBytes, GetPixelLayout32(dstPixelFormat), kRGBMRange);
        return true;
    }
    // Other formats pass through RGBA 32 bit first, because DecodeRGBM needs a 32-bit layout that
    // the source may not have. The buffer must hold width * height * 4 bytes and must not overlap
    // dstData.
    ImageReference temp(width, height, width * 4, kTexFormatRGBA32, buffer);
    temp.BlitImage(source, static_cast<ImageReference::BlitMode>(blitMode));
    if (rgbm)
        DecodeRGBM(width, height, buffer, width * 4, GetPixelLayout32(kTexFormatRGBA32), kRGBMRange);
    // The second blit comes after the decode, so the destination receives final colours.
    destination.BlitImage(temp, static_cast<ImageReference::BlitMode>(blitMode));
    return true;
}

// Replaces or creates the whole mip chain of a 2D texture. Source levels must follow each other
// without gaps, largest first. Null srcData allocates the levels without contents.
void GfxDeviceGL::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                                  TextureFormat format, int mipCount, uint32_t uploadFlags, TextureUsageMode usageMode,
                                  TextureColorSpace colorSpace)
{
    if (dimension != kTexDim2D)
    {
        ErrorString("Incorrect texture dimension!");
        return;
    }
    if (!CheckUploadFormat(format) || !CheckSourceSize("2D texture", width, height, 1, format, mipCount, 1, srcData, srcSize))
        return;
    const bool rgbm = IsRGBMDecodeModeGL(usageMode);
    const bool decompress = NeedsDecompressionGL(format, colorSpace, rgbm);
    // decompress, compressed and convert exclude one another; when none is set, the source pointer
    // goes to GL directly.
    const bool compressed = !decompress && IsBlockCompressedFormat(format);
    const bool convert = !decompress && !compressed && rgbm;
    const TextureFormat uploadFormat = decompress || convert ? kTexFormatRGBA32 : format;
    GLint internalFormat = 0;
    GLenum pixelFormat = 0, pixelType = 0;
    // The result needs no check: CheckUploadFormat has accepted the format, and those without a
    // row have been switched to RGBA 32 bit.
    GetUncompressedTextureFormatGL(uploadFormat, IsSRGBColorSpace(colorSpace), &internalFormat, &pixelFormat, &pixelType);

    // Must be asked before QueryOrCreateTextureNameGL, after which a new texture can no longer be
    // told from an old one. It decides below whether storage has to be allocated.
    const GLuint existing = static_cast<GLuint>(TextureIdMap::QueryNativeTexture(texture));
    const bool existed = existing != 0 && gGL.IsTexture(existing);
    QueryOrCreateTextureNameGL(texture);
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL treats a mipmapped texture as incomplete while a level up to the maximum is missing, and
    // the default maximum is 1000. With mipCount 1 the maximum is 0, so the single level suffices.
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    SetUnpackDefaults();
    // A sub-image update writes into existing storage and cannot change its size or format. A
    // caller that changes either on an existing texture has to pass kUploadTextureDontUseSubImage.
    const bool allocate = (uploadFlags & kUploadTextureDontUseSubImage) != 0 || !existed;

    // The largest level sizes the scratch buffer of decoded levels.
    const bool needsBuffer = decompress || convert;
    // At least 4x4 texels are reserved because compressed levels decode in blocks: a 2x2 level
    // gets 64 bytes, not 16. One buffer serves all levels, since GL has taken the pixels when each
    // upload call returns.
    TempBuffer buffer(needsBuffer ? static_cast<size_t>(std::max(width, 4)) * std::max(height, 4) * 4 : 0);
    // Separate from buffer, which is the conversion's destination, while this one holds the
    // intermediate RGBA pixels.
    TempBuffer scratch(convert ? static_cast<size_t>(width) * height * 4 : 0);
    const uint8_t* src = srcData;
    int w = width, h = height;
    for (int level = 0; level < mipCount; ++level)
    {
        // Measured in the source format even when decoded pixels are uploaded, since it also
        // advances src. An 8x8 DXT1 level occupies 32 source bytes but 256 once decoded.
        const uint32_t levelBytes = CalculateImageSize(w, h, format);
        const uint8_t* upload = src;
        if (src != nullptr && decompress)
        {
            int rowBytes = 0;
            if (!ConvertCompressedTextureUpload(w, h, format, src, buffer.data, rowBytes, usageMode, colorSpace, level))
                return;
            upload = buffer.data;
        }
        else if (src != nullptr && convert)
        {
            int rowBytes = 0;
            if (!ConvertUncompressedTextureUpload(src, buffer.data, 0, format, usageMode, colorSpace, w, h, buffer.data, w * 4,
                                                  kTexFormatRGBA32, scratch.data, rowBytes))
            {
                ImageReference source(w, h, GetRowBytesFromWidthAndFormat(w, format), format, const_cast<uint8_t*>(src));
                ImageReference(w, h, w * 4, kTexFormatRGBA32, buffer.data).BlitImage(source);
            }
            upload = buffer.data;
        }
        if (compressed)
        {
            // Levels smaller than a 4x4 block are specified anew even when the texture exists. In
            // a 16x16 chain, levels 16, 8 and 4 are updated in place, and 2 and 1 go through the
            // full call.
            if (allocate || w < 4 || h < 4)
                gGL.CompressedTexImage2DARB(GL_TEXTURE_2D, level, static_cast<GLenum>(internalFormat), w, h, 0, levelBytes, upload);
            else
                gGL.CompressedTexSubImage2DARB(GL_TEXTURE_2D, level, 0, 0, w, h, static_cast<GLenum>(internalFormat), levelBytes, upload);
        }
        else if (allocate)
            gGL.TexImage2D(GL_TEXTURE_2D, level, internalFormat, w, h, 0, pixelFormat, pixelType, upload);
        else
            gGL.TexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, pixelFormat, pixelType, upload);
        // A null source has to stay null, or the next level would hand GL a bogus address.
        if (src != nullptr)
            src += levelBytes;
        // Rounds down but never below 1, as GL expects of level sizes: 5 becomes 2, then 1.
        // MipChainBytes halves identically.
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

void GfxDeviceGL::UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width,
                                         int height, TextureFormat format, TextureColorSpace colorSpace)
{
    // Updates never create a texture; an id without a GL name is ignored without a log line.
    if (TextureIdMap::QueryNativeTexture(texture) == 0)
        return;
    GLint internalFormat = 0;
    GLenum pixelFormat = 0, pixelType = 0;
    // This path does no decoding, so block-compressed rows (-1) are refused along with formats
    // that have no row.
    if (!GetUncompressedTextureFormatGL(format, IsSRGBColorSpace(colorSpace), &internalFormat, &pixelFormat, &pixelType) ||
        static_cast<GLint>(pixelFormat) == -1)
    {
        ErrorStringMsg("GL: texture format %d cannot be uploaded as a sub-image", static_cast<int>(format));
        return;
    }
    // The source holds just the rectangle, tightly packed, hence one level of width x height
    // whatever mipLevel is.
    if (mipLevel < 0 || mipLevel >= kMaxMipLevelsGL || !CheckSourceSize("sub-image", width, height, 1, format, 1, 1, srcData, srcSize))
        return;
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    SetUnpackDefaults();
    gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, pixelFormat, pixelType, srcData);
}

// The source holds six faces, each faceDataSize bytes from the previous one and each with its own
// complete mip chain. Every level is specified anew, so an existing texture may change size or
// format.
void GfxDeviceGL::UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize, int size,
                                    TextureFormat format, int mipCount, uint32_t, TextureColorSpace colorSpace)
{
    // Null data limits this call to the dimension checks; the length test follows separately
    // because it depends on the face stride.
    if (!CheckUploadFormat(format) || !CheckSourceSize("cube map", size, size, 1, format, mipCount, 1, nullptr, 0))
        return;
    uint64_t faceBytes = 0;
    MipChainBytes(size, size, 1, format, mipCount, faceBytes);
    // A face may be padded but not short. For RGBA 32 bit at size 4 with three levels a face needs
    // 64 + 16 + 4 = 84 bytes; with a faceDataSize of 96, srcSize must be at least 576. The product
    // is formed in 64 bits to avoid int overflow.
    if (faceDataSize < 0 || faceBytes > static_cast<uint64_t>(faceDataSize) ||
        (srcData != nullptr && (srcSize < 0 || static_cast<uint64_t>(faceDataSize) * 6 > static_cast<uint64_t>(srcSize))))
    {
        ErrorStringMsg("GL: cube map faces of %d bytes (%llu needed) do not fit %d bytes", faceDataSize,
                       static_cast<unsigned long long>(faceBytes), srcSize);
        return;
    }
    // Cube maps are never RGBM decoded, so only the format and colour space matter.
    const bool decompress = NeedsDecompressionGL(format, colorSpace, false);
    const bool compressed = !decompress && IsBlockCompressedFormat(format);
    const TextureFormat uploadFormat = decompress ? kTexFormatRGBA32 : format;
    GLint internalFormat = 0;
    GLenum pixelFormat = 0, pixelType = 0;
    GetUncompressedTextureFormatGL(uploadFormat, IsSRGBColorSpace(colorSpace), &internalFormat, &pixelFormat, &pixelType);

    QueryOrCreateTextureNameGL(texture);
    SetTexture(kShaderFragment, 0, 0, texture, kTexDimCUBE, INFINITY);
    gGL.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
    gGL.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    SetUnpackDefaults();
    TempBuffer buffer(decompress ? static_cast<size_t>(std::max(size, 4)) * std::max(size, 4) * 4 : 0);
    for (int face = 0; face < 6; ++face)
    {
        // GL numbers the six face targets consecutively: +X, -X, +Y, -Y, +Z, -Z. The source faces
        // must come in that order.
        const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
        // Each face starts from its stride rather than where the previous chain ended, which skips
        // padding.
        const uint8_t* src = srcData != nullptr ? srcData + static_cast<size_t>(face) * faceDataSize : nullptr;
        int s = size;
        for (int level = 0; level < mipCount; ++level)
        {
            const uint32_t levelBytes = CalculateImageSize(s, s, format);
            const uint8_t* upload = src;
            if (src != nullptr && decompress)
            {
                if (!DecompressNativeTextureFormat(format, s, s, src, s, s, reinterpret_cast<ColorRGBA32*>(buffer.data)))
                {
                    ErrorStringMsg("GL: texture format %d (%s) cannot be decoded on this device", static_cast<int>(format),
                                   GetTextureFormatString(format));
                    return;
                }
                upload = buffer.data;
            }
            if (compressed)
                gGL.CompressedTexImage2DARB(target, level, static_cast<GLenum>(internalFormat), s, s, 0, levelBytes, upload);
            else
                gGL.TexImage2D(target, level, internalFormat, s, s, 0, pixelFormat, pixelType, upload);
            if (src != nullptr)
                src += levelBytes;
            s = std::max(s / 2, 1);
        }
    }
}

void GfxDeviceGL::UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height, int depth,
                                  TextureFormat format, int mipCount, uint32_t)
{
    // Returns without logging, and no GL texture is created.
    if (!gGraphicsCaps.has3DTextures)
        return;
    GLint internalFormat = 0;
    GLenum pixelFormat = 0, pixelType = 0;
    // Only formats GL takes directly are accepted, and always with the linear internal format.
    if (!GetUncompressedTextureFormatGL(format, false, &internalFormat, &pixelFormat, &pixelType) || static_cast<GLint>(pixelFormat) == -1)
    {
        ErrorStringMsg("GL: texture format %d cannot be uploaded as a 3D texture", static_cast<int>(format));
        return;
    }
    if (!CheckSourceSize("3D texture", width, height, depth, format, mipCount, 1, srcData, srcSize))
        return;
    QueryOrCreateTextureNameGL(texture);
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim3D, INFINITY);
    gGL.TexParameteri(GL_TEXTURE_3D, GL_TEXTURE_BASE_LEVEL, 0);
    gGL.TexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    SetUnpackDefaults();
    const uint8_t* src = srcData;
    for (int level = 0; level < mipCount; ++level)
    {
        gGL.TexImage3D(GL_TEXTURE_3D, level, internalFormat, width, height, depth, 0, pixelFormat, pixelType, src);
        // Slices of a level lie one after another. For RGBA 32 bit at 8x8x4 the step is 4 * 256 =
        // 1024 bytes, then 2 * 64 = 128 for 4x4x2. This has to precede the halving, which
        // overwrites the dimensions.
        if (src != nullptr)
            src += static_cast<size_t>(depth) * CalculateImageSize(width, height, format);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        depth = std::max(depth / 2, 1);
    }
}

bool ReadbackTextureGL(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    GLint internalFormat = 0;
    GLenum pixelFormat = 0, pixelType = 0;
    const TextureFormat format = image.GetFormat();
    if (!GetUncompressedTextureFormatGL(format, false, &internalFormat, &pixelFormat, &pixelType) || static_cast<GLint>(pixelFormat) == -1)
    {
        ErrorStringMsg("GL: cannot read pixels into an image of format %d", static_cast<int>(format));
        return false;
    }
    // GL writes through a raw pointer, so the rectangle must lie inside the image before any
    // address is formed.
    if (width <= 0 || height <= 0 || destX < 0 || destY < 0 || destX + width > image.GetWidth() || destY + height > image.GetHeight())
    {
        ErrorStringMsg("GL: read-back of %dx%d at (%d, %d) does not fit the %dx%d image", width, height, destX, destY, image.GetWidth(),
                       image.GetHeight());
        return false;
    }
    const int bpp = GetBytesFromTextureFormat(format);
    // GL counts the pack row length in pixels, hence the division; the row bytes must be a whole
    // number of pixels. It lets a narrow rectangle land in a wider image without touching the
    // pixels beside it.
    gGL.PixelStorei(GL_PACK_ROW_LENGTH, image.GetRowBytes() / bpp);
    gGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    uint8_t* dest = image.GetRowPtr(destY) + static_cast<size_t>(destX) * bpp;
    GLReadPixelsWrapper(left, bottom, width, height, pixelFormat, pixelType, dest);
    // GL delivers RGBA floats. Only the part of each row that was read is reordered, so
    // neighbouring pixels keep their values.
    if (format == kTexFormatARGBFloat)
        for (int y = 0; y < height; ++y)
            SwizzleRGBAToARGBFloat(reinterpret_cast<float*>(image.GetRowPtr(destY + y) + static_cast<size_t>(destX) * bpp),
                                   static_cast<size_t>(width) * bpp);
    // Restored so that later pixel reads do not inherit this image's row length.
    gGL.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    return true;
}

bool GfxDeviceGL::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    return ReadbackTextureGL(image, left, bottom, width, height, destX, destY);
}

void* GfxDeviceGL::GetNativeTexturePointer(TextureID id)
{
    // The result is the GL texture name carried in a pointer, not an address to dereference; an id
    // without a name gives null.
    return reinterpret_cast<void*>(TextureIdMap::QueryNativeTexture(id));
}
