/*
 * Keeps the pixels of one or more equally sized images, each with its optional mip chain, in a
 * single aligned block, and copies levels of them into other images or textures. An image starts
 * at its index times the image size, and a level lies at a further offset inside it. Extraction
 * first picks the source level nearest the target size, then either copies compressed blocks as
 * they are or goes through an image view, decompressing to RGBA 32 when needed. Views point
 * straight into the block, so they are valid only while the object that owns it lives.
 */
#include "Runtime/Graphics/Image/SharedTextureData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"

namespace
{
// Base-2 logarithm of x rounded up to the next power of two.
int CeilLog2(int x)
{
    // The limit of 31 is tested first, so the shift never goes past bit 30. Sizes of 1 or less
    // give 0, and 5 gives 3.
    int log = 0;
    while (log < 31 && (1 << log) < x)
        ++log;
    return log;
}
} // namespace

int SourceMipLevelForBlit(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    // The axis that shrinks more decides: 256x256 to 64x128 gives max(8 - 6, 8 - 7) = 2, a 64x64
    // source. Enlarging gives a negative difference, which becomes level 0.
    const int level = std::max(CeilLog2(srcWidth) - CeilLog2(dstWidth), CeilLog2(srcHeight) - CeilLog2(dstHeight));
    return std::max(level, 0);
}

SharedTextureData::SharedTextureData(MemLabelId label, int width, int height, TextureFormat format, uint32_t imageSize, int imageCount,
                                     bool hasMipMaps, bool initialize)
    : m_Label(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize), m_ImageCount(imageCount),
      m_HasMipMaps(hasMipMaps)
{
    // One spare pixel follows the last image, and a negative count is taken as zero. Six images of
    // 16384 bytes in RGBA 32 take 98308 bytes.
    m_StorageSize = static_cast<size_t>(imageSize) * static_cast<size_t>(std::max(imageCount, 0)) + GetBytesForOnePixel(format);
    if (m_StorageSize != 0)
    {
        m_Data = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(label, m_StorageSize, 32));
        // Without this fill the contents are indeterminate until the caller writes them.
        if (initialize)
            std::memset(m_Data, 0xCD, m_StorageSize);
    }
}

// Deep copy: the pixels get their own block, while the ThreadSharedObject base starts fresh
// instead of taking over the state of the source.
SharedTextureData::SharedTextureData(const SharedTextureData& other)
    : ThreadSharedObject(), m_Label(other.m_Label), m_StorageSize(other.m_StorageSize), m_Width(other.m_Width), m_Height(other.m_Height),
      m_Format(other.m_Format), m_ImageSize(other.m_ImageSize), m_ImageCount(other.m_ImageCount), m_HasMipMaps(other.m_HasMipMaps)
{
    if (m_StorageSize != 0)
    {
        m_Data = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(m_Label, m_StorageSize, 32));
        std::memcpy(m_Data, other.m_Data, m_StorageSize);
    }
}

SharedTextureData::~SharedTextureData()
{
    if (m_Data != nullptr)
        ORVIK_FREE(m_Label, m_Data);
}

SharedTextureData* SharedTextureData::Create(MemLabelId label, int width, int height, TextureFormat format, uint32_t imageSize,
                                             int imageCount, bool hasMipMaps, bool initialize)
{
    // The label covers only the pixel block; the object itself is allocated under kMemTexture.
    return ORVIK_NEW(SharedTextureData, kMemTexture)(label, width, height, format, imageSize, imageCount, hasMipMaps, initialize);
}

SharedTextureData* SharedTextureData::Clone() const
{
    return ORVIK_NEW(SharedTextureData, kMemTexture)(*this);
}

int SharedTextureData::CalculateMipMapCount() const
{
    return m_HasMipMaps ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1;
}

// Compressed formats are refused because their blocks cannot be addressed as rows of pixels; out
// then stays unchanged. The index and level are not checked, so the caller must keep them in
// range.
bool SharedTextureData::GetImageReference(ImageReference* out, int imageIndex, int mipLevel) const
{
    if (m_Data == nullptr || m_StorageSize == 0 || IsCompressedTextureFormat(m_Format))
        return false;
    // Narrow images reach one pixel before the chain ends: 8x2 at level 2 is 2x1.
    const int width = std::max(m_Width >> mipLevel, 1);
    const int height = std::max(m_Height >> mipLevel, 1);
    uint8_t* start = m_Data + static_cast<size_t>(imageIndex) * m_ImageSize + CalculateMipMapOffset(m_Width, m_Height, m_Format, mipLevel);
    *out = ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, m_Format), m_Format, start);
    return true;
}

ImageReference SharedTextureData::GetImageReference(int imageIndex, int mipLevel) const
{
    ImageReference view;
    // On failure the view keeps its default state, which ExtractMipLevel detects with IsEmpty.
    GetImageReference(&view, imageIndex, mipLevel);
    return view;
}

bool SharedTextureData::ExtractImage(ImageReference* dst, bool bilinear, int imageIndex) const
{
    if (m_Data == nullptr || m_Width <= 0 || m_Height <= 0)
        return false;
    // The cap keeps the offset inside the stored chain; without mip maps it forces level 0.
    const int level = std::min(SourceMipLevelForBlit(m_Width, m_Height, dst->GetWidth(), dst->GetHeight()), CalculateMipMapCount() - 1);
    const int width = std::max(m_Width >> level, 1);
    const int height = std::max(m_Height >> level, 1);
    const uint8_t* start =
        m_Data + static_cast<size_t>(imageIndex) * m_ImageSize + CalculateMipMapOffset(m_Width, m_Height, m_Format, level);

    // Declared outside the branch because source may point into its pixels until the blit is done.
    Image decompressed;
    ImageReference source;
    if (IsCompressedTextureFormat(m_Format))
    {
        // Room for whole 4x4 blocks: a 10x6 level needs 12x8 pixels.
        const int paddedWidth = (width + 3) & ~3;
        const int paddedHeight = (height + 3) & ~3;
        decompressed.SetImage(paddedWidth, paddedHeight, kTexFormatRGBA32, true);
        if (decompressed.IsEmpty() ||
            !DecompressNativeTextureFormatWithMipLevel(m_Format, width, height, level, start, paddedWidth, paddedHeight,
                                                       reinterpret_cast<ColorRGBA32*>(decompressed.GetImageData())))
            return false;
        // The view has the real size but the padded row stride, which keeps the filler pixels out
        // of the blit.
        source = ImageReference(width, height, decompressed.GetRowBytes(), kTexFormatRGBA32, decompressed.GetImageData());
    }
    else
    {
        source = ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, m_Format), m_Format, const_cast<uint8_t*>(start));
    }
    if (bilinear)
    {
        dst->BlitImage(source, ImageReference::BLIT_BILINEAR_SCALE);
    }
    else
    {
        // This copy does not scale, so the source may cover only part of dst; the border step is
        // given the source size for that reason.
        dst->BlitImage(source, ImageReference::BLIT_COPY);
        PadImageBorder(*dst, width, height);
    }
    return true;
}

void SharedTextureData::ExtractCompressedImage(uint8_t* dst, int dstWidth, int dstHeight, int imageIndex) const
{
    if (m_Data == nullptr)
        return;
    const int level = std::min(SourceMipLevelForBlit(m_Width, m_Height, dstWidth, dstHeight), CalculateMipMapCount() - 1);
    const int width = std::max(m_Width >> level, 1);
    const int height = std::max(m_Height >> level, 1);
    const uint8_t* start =
        m_Data + static_cast<size_t>(imageIndex) * m_ImageSize + CalculateMipMapOffset(m_Width, m_Height, m_Format, level);
    // The blocks are not re-encoded, so dst receives data in m_Format and must have room for it.
    BlitCopyCompressedImage(m_Format, start, width, height, dst, dstWidth, dstHeight, true);
}

void SharedTextureData::ExtractMipLevel(SharedTextureData* dest, int imageIndex, int mipLevel, bool copyCompressed, bool bilinear) const
{
    if (m_Width == 0 || m_Height == 0)
        return;
    // Sizes come from dest, so the source level is chosen afresh: for level 1 of a 64x64 dest, a
    // mipmapped 256x256 source supplies its level 3, 32x32.
    const int width = std::max(dest->m_Width >> mipLevel, 1);
    const int height = std::max(dest->m_Height >> mipLevel, 1);
    if (copyCompressed && IsCompressedTextureFormat(dest->m_Format))
    {
        uint8_t* start = dest->m_Data + static_cast<size_t>(imageIndex) * dest->m_ImageSize +
                         CalculateMipMapOffset(dest->m_Width, dest->m_Height, dest->m_Format, mipLevel);
        ExtractCompressedImage(start, width, height, imageIndex);
        return;
    }
    // A compressed dest without copyCompressed yields an empty view and is left unwritten.
    ImageReference view = dest->GetImageReference(imageIndex, mipLevel);
    if (!view.IsEmpty())
        ExtractImage(&view, bilinear, imageIndex);
}
