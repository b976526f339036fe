// Pixel access of 2D textures: single pixels, blocks and whole levels in
// float or 32-bit colours, read-back of the current render target, PNG and
// JPEG encoding and run-time DXT compression. Writers unshare the storage
// first, so uploads still queued for the render thread keep their bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/DXTCompression.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Moves colours between callers and the texture storage in main memory. An accessor first checks
// that storage exists and that the image index or mip level is in range, then locates the level's
// bytes and leaves the format conversion to the image helpers. The pixel setters stop at the
// memory copy, while ReadPixels can also rebuild the mip chain and Compress finishes with an image
// data update. GetPixels32 and SetPixels32 return quietly on missing data or a bad level, where
// the other accessors report an error.
const ColorRGBAf kOpaqueWhite(1.0f, 1.0f, 1.0f, 1.0f);
const char* const kUnsupportedFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
} // namespace

// The test is on the storage and not on the readable flag, so a texture marked as not readable
// still passes while its data is in memory. The flag only picks the message. Callers run this
// before anything that needs the storage, as GetImageCount gives 0 without it.
bool Texture2D::CheckHasPixelData() const
{
    if (m_TexData != nullptr)
        return true;
    if (m_IsReadable)
        TextureErrorRef(Format("Texture '%s' has no data", GetName()), *this);
    else
        TextureErrorRef(Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the "
                               "texture readable in the Texture Import Settings.",
                               GetName()),
                        *this);
    return false;
}

// Writes one pixel of level 0 only; the smaller levels keep their old contents. Coordinates are
// not checked here but go to SetImagePixel together with the wrap mode.
void Texture2D::SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color)
{
    if (!CheckHasPixelData())
        return;
    if (imageIndex < 0 || imageIndex >= GetImageCount())
    {
        TextureErrorRef(Format("SetPixel called on an undefined image (valid values are 0 - %d", GetImageCount() - 1), *this);
        return;
    }
    // Has to come before the view is taken: unsharing can put other storage in m_TexData, and an
    // earlier view would still point at the shared bytes.
    UnshareTextureData();
    ImageReference view;
    if (!GetImageReferenceInternal(&view, imageIndex, 0))
    {
        // A compressed format has no directly writable pixels, so it gets the message that lists
        // the usable formats; other failures get the general one.
        TextureErrorRef(IsCompressedTextureFormat(GetTextureFormat()) ? kUnsupportedFormatMessage : "Unable to retrieve image reference",
                        *this);
        return;
    }
    SetImagePixel(view, x, y, m_TextureSettings.m_WrapMode, color);
}

// Reads level 0 without unsharing, since nothing is written. Missing data or a bad image index
// gives opaque white along with the error, so a caller can't tell a failure from a white pixel by
// the result alone.
ColorRGBAf Texture2D::GetPixel(int imageIndex, int x, int y) const
{
    if (!CheckHasPixelData())
        return kOpaqueWhite;
    if (imageIndex < 0 || imageIndex >= GetImageCount())
    {
        TextureErrorRef(Format("GetPixel called on an undefined image (valid values are 0 - %d", GetImageCount() - 1), *this);
        return kOpaqueWhite;
    }
    return GetImagePixel<ColorRGBAf>(GetRawImageData(imageIndex), m_DataWidth, m_DataHeight, GetTextureFormat(),
                                     m_TextureSettings.m_WrapMode, x, y);
}

// Takes u and v as floats instead of pixel indices and otherwise has the same checks and white
// fallback as GetPixel.
ColorRGBAf Texture2D::GetPixelBilinear(int imageIndex, float u, float v) const
{
    if (!CheckHasPixelData())
        return kOpaqueWhite;
    if (imageIndex < 0 || imageIndex >= GetImageCount())
    {
        TextureErrorRef(Format("GetPixelBilinear called on an undefined image (valid values are 0 - %d", GetImageCount() - 1), *this);
        return kOpaqueWhite;
    }
    return GetImagePixelBilinear(GetRawImageData(imageIndex), m_DataWidth, m_DataHeight, GetTextureFormat(), m_TextureSettings.m_WrapMode,
                                 u, v);
}

// Writes a block into one level of one image. pixelCount travels with the pointer to
// SetImagePixelBlock, as the block size alone doesn't tell how many colours the caller supplied.
void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int pixelCount, const ColorRGBAf* pixels, int mipLevel,
                          int imageIndex)
{
    // An empty block counts as done, so it raises no error even when the texture has no data.
    if (blockWidth == 0 || blockHeight == 0)
        return;
    if (!CheckHasPixelData())
        return;
    if (mipLevel < 0 || mipLevel >= CountDataMipmaps())
    {
        TextureErrorRef("Invalid mip level", *this);
        return;
    }
    if (imageIndex < 0 || imageIndex >= GetImageCount())
    {
        TextureErrorRef(Format("SetPixels called on an undefined image (valid values are 0 - %d", GetImageCount() - 1), *this);
        return;
    }
    UnshareTextureData();
    // Each level halves the size but never goes below 1: for a 256 x 64 texture, level 7 is 2 x 1,
    // because 64 >> 7 is 0.
    const int width = std::max(m_DataWidth >> mipLevel, 1);
    const int height = std::max(m_DataHeight >> mipLevel, 1);
    // The offset is in bytes and is computed from the level 0 size, not from the level's own size.
    // The pointer is fetched after unsharing so that it refers to the storage being written.
    uint8_t* level = GetRawImageData(imageIndex) + CalculateMipMapOffset(m_DataWidth, m_DataHeight, GetTextureFormat(), mipLevel);
    SetImagePixelBlock(level, width, height, GetTextureFormat(), x, y, blockWidth, blockHeight, pixelCount, pixels);
}

namespace
{
// Shared body of both GetPixels overloads, with Color as the output type. It is a free function
// and so uses the texture's public members only. An empty block returns true before any check,
// leaving colors untouched.
template <class Color>
bool GetPixelsImpl(const Texture2D& texture, int x, int y, int blockWidth, int blockHeight, int mipLevel, Color* colors, int imageIndex)
{
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    if (!texture.CheckHasPixelData())
        return false;
    if (mipLevel < 0 || mipLevel >= texture.CountDataMipmaps())
    {
        TextureErrorRef("Invalid mip level", texture);
        return false;
    }
    if (imageIndex < 0 || imageIndex >= texture.GetImageCount())
    {
        TextureErrorRef(Format("GetPixels called on an undefined image (valid values are 0 - %d", texture.GetImageCount() - 1), texture);
        return false;
    }
    const int dataWidth = texture.GetDataWidth(), dataHeight = texture.GetDataHeight();
    const int width = std::max(dataWidth >> mipLevel, 1);
    const int height = std::max(dataHeight >> mipLevel, 1);
    const uint8_t* level =
        texture.GetRawImageData(imageIndex) + CalculateMipMapOffset(dataWidth, dataHeight, texture.GetTextureFormat(), mipLevel);
    return GetImagePixelBlock<Color>(level, width, height, texture.GetTextureFormat(), x, y, blockWidth, blockHeight, colors);
}
} // namespace

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* colors, int imageIndex) const
{
    return GetPixelsImpl(*this, x, y, blockWidth, blockHeight, mipLevel, colors, imageIndex);
}

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBA32* colors, int imageIndex) const
{
    return GetPixelsImpl(*this, x, y, blockWidth, blockHeight, mipLevel, colors, imageIndex);
}

// Reads a whole level of image 0. Uncompressed formats are blitted straight into the caller's
// buffer; DXT and ETC2 are decompressed, and other compressed formats return false without a
// message.
bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* colors, int count) const
{
    if (m_TexData == nullptr || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return false;
    const TextureFormat format = GetTextureFormat();
    if (!IsCompressedTextureFormat(format))
    {
        ImageReference view;
        if (!GetImageReferenceInternal(&view, 0, mipLevel))
            return false;
        const int width = view.GetWidth(), height = view.GetHeight();
        // The buffer may be larger than the level, but not smaller. The product is taken in 64
        // bits so that it can't wrap and let a short buffer through.
        if (static_cast<int64_t>(count) < static_cast<int64_t>(width) * height)
        {
            ErrorString(Format("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", count, width, height));
            return false;
        }
        // Wraps the caller's buffer as a tightly packed RGBA32 image, 4 bytes per pixel with no
        // row padding, so the blit writes directly into it.
        ImageReference destination(width, height, width * 4, kTexFormatRGBA32, colors);
        destination.BlitImage(view, ImageReference::BLIT_COPY);
        return true;
    }
    if (!IsCompressedDXTTextureFormat(format) && !IsCompressedETC2TextureFormat(format))
        return false;
    const int minimum = GetMinimumTextureMipSizeForFormat(format);
    // Compressed levels don't shrink below the format's minimum size. With a minimum of 4, a 2 x 2
    // level is handled as 4 x 4, and the caller needs room for 16 colours.
    const int width = std::max(m_DataWidth >> mipLevel, minimum);
    const int height = std::max(m_DataHeight >> mipLevel, minimum);
    const uint8_t* level = GetRawImageData(0) + CalculateMipMapOffset(m_DataWidth, m_DataHeight, format, mipLevel);
    // Sizes that are whole multiples of the minimum can be decompressed straight into the caller's
    // buffer.
    if (width % minimum == 0 && height % minimum == 0)
    {
        if (static_cast<int64_t>(count) < static_cast<int64_t>(width) * height)
        {
            ErrorString(Format("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", count, width, height));
            return false;
        }
        return DecompressNativeTextureFormatWithMipLevel(format, width, height, mipLevel, level, width, height, colors);
    }
    // Rounds up to the next multiple. With a minimum of 4, a width of 6 becomes (6 + 3) / 4 * 4 =
    // 8.
    const int roundedWidth = (width + minimum - 1) / minimum * minimum;
    const int roundedHeight = (height + minimum - 1) / minimum * minimum;
    // The count is held against the rounded size, although fewer colours are written: a 6 x 6
    // level with a minimum of 4 asks for 64 and fills 36.
    if (static_cast<int64_t>(count) < static_cast<int64_t>(roundedWidth) * roundedHeight)
    {
        ErrorString(
            Format("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", count, roundedWidth, roundedHeight));
        return false;
    }
    std::vector<ColorRGBA32> temporary(static_cast<size_t>(roundedWidth) * roundedHeight);
    if (!DecompressNativeTextureFormatWithMipLevel(format, width, height, mipLevel, level, roundedWidth, roundedHeight, temporary.data()))
        return false;
    // Rows in the temporary are roundedWidth apart but must be width apart in the result, so they
    // are copied one by one and the padding columns and rows are dropped.
    for (int row = 0; row < height; ++row)
        std::memcpy(colors + static_cast<size_t>(row) * width, temporary.data() + static_cast<size_t>(row) * roundedWidth,
                    static_cast<size_t>(width) * sizeof(ColorRGBA32));
    return true;
}

// Replaces a whole level of image 0. Unlike GetPixels32, the count must match the level exactly;
// any other count leaves the pixels unchanged.
void Texture2D::SetPixels32(int mipLevel, const ColorRGBA32* colors, int count)
{
    if (m_TexData == nullptr || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return;
    UnshareTextureData();
    ImageReference view;
    if (!GetImageReferenceInternal(&view, 0, mipLevel))
        return;
    if (static_cast<int64_t>(count) != static_cast<int64_t>(view.GetWidth()) * view.GetHeight())
        return;
    // The cast is there because the reference takes a non-const pointer; this image serves only as
    // the source of the blit.
    ImageReference source(view.GetWidth(), view.GetHeight(), view.GetWidth() * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(colors));
    view.BlitImage(source, ImageReference::BLIT_COPY);
}

void Texture2D::SetPixels32(int x, int y, int blockWidth, int blockHeight, int mipLevel, const ColorRGBA32* colors)
{
    if (blockWidth <= 0 || blockHeight <= 0 || m_TexData == nullptr || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return;
    UnshareTextureData();
    ImageReference view;
    if (!GetImageReferenceInternal(&view, 0, mipLevel))
        return;
    // The block must lie wholly inside the level; it is rejected, not clipped. The sums are 64-bit
    // because x = 2147483647 with a width of 1 would overflow an int and could pass the test.
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + blockWidth > view.GetWidth() ||
        static_cast<int64_t>(y) + blockHeight > view.GetHeight())
        return;
    ImageReference source(blockWidth, blockHeight, blockWidth * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(colors));
    view.BlitImage(x, y, source);
}

// Copies a rectangle of the current render target into level 0 at destX, destY. Only the
// destination corner has to be in bounds, since the size is clipped further down.
void Texture2D::ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY, bool flipped, bool reconstructMipmaps)
{
    if (destX < 0 || destY < 0 || destX >= m_DataWidth || destY >= m_DataHeight)
    {
        TextureErrorRef("Trying to read pixels out of bounds", *this);
        return;
    }
    if (width < 0 || height < 0)
    {
        TextureErrorRef("Negative read pixels rectangle width|height", *this);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const bool renderTextureActive = device.GetActiveRenderTexture() != nullptr;
    // Reports the problem but doesn't return; the read still goes ahead.
    if (!device.IsInsideFrame() && !renderTextureActive)
        TextureErrorRef("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.", *this);
    if (imageIndex < 0 || imageIndex >= GetImageCount())
    {
        TextureErrorRef(
            Format("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex, std::max(GetImageCount(), 1) - 1),
            *this);
        return;
    }
    const TextureFormat format = GetTextureFormat();
    const int renderer = device.GetRenderer();
    // Alpha8 is accepted only with these renderer values and otherwise ends in the format error
    // below.
    const bool alphaAllowed = format == kTexFormatAlpha8 && (renderer == 8 || renderer == 11 || renderer == 16);
    if (format != kTexFormatRGB24 && format != kTexFormatARGB32 && format != kTexFormatARGBFloat && format != kTexFormatRGBAHalf &&
        format != kTexFormatRGBAFloat && !alphaAllowed)
    {
        TextureErrorRef("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf", *this);
        return;
    }
    if (m_TexData == nullptr)
    {
        TextureErrorRef("Unable to retrieve image reference", *this);
        return;
    }
    UnshareTextureData();
    ImageReference view;
    if (!GetImageReferenceInternal(&view, imageIndex, 0))
    {
        TextureErrorRef("Unable to retrieve image reference", *this);
        return;
    }
    // Without an active render texture, the caller's coordinates are relative to the window
    // rectangle and have to be shifted by its origin. This precedes the clipping, which must see
    // the final coordinates.
    if (!renderTextureActive)
    {
        const Rectf window = GetRenderManagerWindowRect();
        x += static_cast<int>(window.x);
        y += static_cast<int>(window.y);
    }
    // A negative start is cut off the size: x = -10 with width 100 becomes x = 0 with width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Keeps the write inside level 0: in a 256 wide texture, destX = 200 with width 100 leaves 56.
    // A rectangle with nothing left is dropped without an error.
    width = std::min(width, m_DataWidth - destX);
    height = std::min(height, m_DataHeight - destY);
    if (width <= 0 || height <= 0)
        return;
    device.ReadbackImage(view, x, y, width, height, destX, destY);
    // Flips through a view clipped to the rectangle just read, so the pixels around it stay in
    // place.
    if (flipped)
    {
        ImageReference written = view.ClipImage(destX, destY, width, height);
        written.FlipImageY();
    }
    // The read changed level 0 only, so without this step the smaller levels still show the old
    // image.
    if (reconstructMipmaps && HasMipMap())
        RebuildMipMap();
}

namespace
{
// Common path of both encoders, working on level 0 of image 0. Without data GetTextureFormat
// reports ARGB32, so that case passes the format check and is caught by HasTextureData.
bool EncodeTexture(Texture2D& texture, dynamic_array<uint8_t>& buffer, bool png, int quality)
{
    if (IsCompressedTextureFormat(texture.GetTextureFormat()))
    {
        TextureErrorRef(kUnsupportedFormatMessage, texture);
        return false;
    }
    ImageReference view;
    if (!texture.HasTextureData() || !texture.GetWriteImageReference(&view, 0, 0))
    {
        TextureErrorRef("Unable to retrieve image reference", texture);
        return false;
    }
    // Only the JPEG conversion takes the quality, which is why EncodeToPNG can pass 0.
    const bool ok = png ? ConvertImageToPNGBuffer(view, buffer) : ConvertImageToJPGBuffer(view, buffer, quality);
    if (!ok)
        ErrorString(Format("Failed to encode to %s", png ? "PNG" : "JPG"));
    return ok;
}
} // namespace

bool Texture2D::EncodeToPNG(dynamic_array<uint8_t>& buffer)
{
    return EncodeTexture(*this, buffer, true, 0);
}

bool Texture2D::EncodeToJPG(dynamic_array<uint8_t>& buffer, int quality)
{
    return EncodeTexture(*this, buffer, false, quality);
}

// Recompresses the texture in place, going through an RGBA32 copy of its levels. It returns
// silently when the device lacks S3TC, the format is already compressed or there is no data.
void Texture2D::Compress(bool highQuality)
{
    if (!m_IsReadable)
    {
        TextureErrorRef(Format("Texture '%s' is not readable, Compress will not work. You can make the texture readable in the Texture "
                               "Import Settings.",
                               GetName()),
                        *this);
        return;
    }
    const TextureFormat oldFormat = GetTextureFormat();
    if (!gGraphicsCaps.hasS3TCCompression || IsCompressedTextureFormat(oldFormat) || m_TexData == nullptr)
        return;
    const int width = m_DataWidth, height = m_DataHeight;
    const bool mipMaps = HasMipMap();
    const int levels = mipMaps ? CountDataMipmaps() : 1;
    // The copy must be complete before InitTexture, which sets the texture up in the new format,
    // after which the old pixels can't be read. This method owns the copy and releases it on both
    // ways out.
    SharedTextureData* rgba = SharedTextureData::Create(kMemTexture, width, height, kTexFormatRGBA32,
                                                        mipMaps ? CalculateImageMipMapSize(width, height, kTexFormatRGBA32)
                                                                : CalculateImageSize(width, height, kTexFormatRGBA32),
                                                        1, mipMaps, false);
    for (int level = 0; level < levels; ++level)
        m_TexData->ExtractMipLevel(rgba, 0, level, false, false);

    const bool alpha = HasAlphaTextureFormat(oldFormat);
    // The format decides this, not the pixels: a fully opaque ARGB32 texture still becomes DXT5,
    // while RGB24 becomes DXT1.
    const TextureFormat target = alpha ? kTexFormatDXT5 : kTexFormatDXT1;
    // A failed InitTexture leaves the texture as it was, so dropping the copy is all the cleanup
    // needed.
    if (!InitTexture(width, height, target, mipMaps ? kMipmapMask : 0, 1, 0))
    {
        ErrorString("Unable to create destination texture");
        rgba->Release();
        return;
    }
    for (int level = 0; level < levels; ++level)
    {
        UnshareTextureData();
        const int w = std::max(width >> level, 1);
        const int h = std::max(height >> level, 1);
        // The same level starts at different byte offsets in the two buffers, so each offset is
        // computed with its own format. The destination pointer is fetched anew on every pass,
        // after the unshare.
        FastCompressImage(w, h, rgba->GetData() + CalculateMipMapOffset(width, height, kTexFormatRGBA32, level),
                          GetRawImageData(0) + CalculateMipMapOffset(width, height, target, level), alpha, highQuality);
    }
    rgba->Release();
    // Each level was compressed from its own source level, so the chain is already filled and the
    // update must not regenerate it.
    UpdateImageDataDontTouchMipmap();
}
