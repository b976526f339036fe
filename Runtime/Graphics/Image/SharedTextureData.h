// The pixel storage of a 2D texture or cubemap: one or more images (six cube
// faces, or one) with their mip chains in one format, reference counted so
// that recorded uploads carry it to the render thread without a copy. A
// writer holds the only reference (the texture unshares it first); the
// device releases its references through ReleaseSharedTextureData.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class ImageReference;

class SharedTextureData : public ThreadSharedObject
{
public:
    // The storage holds imageSize x imageCount bytes plus one pixel of slack
    // (uncompressed formats); initialize fills every byte with 0xCD. The
    // caller has checked that the total fits in 32 bits.
    SharedTextureData(MemLabelId label, int width, int height, TextureFormat format, uint32_t imageSize, int imageCount, bool hasMipMaps,
                      bool initialize);
    SharedTextureData(const SharedTextureData& other);
    ~SharedTextureData() override;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    TextureFormat GetFormat() const { return m_Format; }
    uint32_t GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    bool HasMipMaps() const { return m_HasMipMaps; }
    uint8_t* GetData() const { return m_Data; }
    // Bytes of all images, without the slack.
    uint32_t GetDataSize() const { return m_ImageSize * static_cast<uint32_t>(m_ImageCount); }
    size_t GetStorageSize() const { return m_StorageSize; }

    int CalculateMipMapCount() const;
    // A writable view of one level; false (out untouched) without bytes or
    // for compressed data. Indices are the caller's to check.
    bool GetImageReference(ImageReference* out, int imageIndex, int mipLevel) const;
    ImageReference GetImageReference(int imageIndex, int mipLevel) const;
    // Fills dst in its own size and format from the best level of one image.
    bool ExtractImage(ImageReference* dst, bool bilinear, int imageIndex) const;
    // Block copy of the best level into a compressed destination of this format.
    void ExtractCompressedImage(uint8_t* dst, int dstWidth, int dstHeight, int imageIndex) const;
    void ExtractMipLevel(SharedTextureData* dest, int imageIndex, int mipLevel, bool copyCompressed, bool bilinear) const;

    static SharedTextureData* Create(MemLabelId label, int width, int height, TextureFormat format, uint32_t imageSize, int imageCount,
                                     bool hasMipMaps, bool initialize);
    SharedTextureData* Clone() const;
    using ThreadSharedObject::Release;
    void Release() const { ThreadSharedObject::Release(kMemTexture); }

private:
    MemLabelId m_Label;
    uint8_t* m_Data = nullptr;
    size_t m_StorageSize = 0;
    int m_Width = 0;
    int m_Height = 0;
    TextureFormat m_Format = kTexFormatNone;
    uint32_t m_ImageSize = 0;
    int m_ImageCount = 0;
    bool m_HasMipMaps = false;
};

// The level of a source to blit from for a destination of the given size.
int SourceMipLevelForBlit(int srcWidth, int srcHeight, int dstWidth, int dstHeight);
