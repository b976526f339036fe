// Images: a view of pixel rows someone else owns (ImageReference) and an
// image that owns its rows (Image); image and mip-chain sizes per format,
// mip-map creation, border padding and copies of block-compressed images.
// Row 0 is the first row in memory and the bottom row of the picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"

// The formats images may hold: uncompressed ids 1-8 and 13-21.
bool CheckImageFormatValid(int width, int height, TextureFormat format);

class ImageReference
{
public:
    enum BlitMode
    {
        // The common region, row 0 and column 0 of both aligned; no scaling.
        BLIT_COPY = 0,
        // Resampled to the destination size, nearest source pixel.
        BLIT_SCALE = 1,
        // Resampled to the destination size with bilinear filtering.
        BLIT_BILINEAR_SCALE = 2
    };

    enum ClearMode
    {
        CLEAR_COLOR = 1,
        CLEAR_ALPHA = 2,
        CLEAR_COLOR_ALPHA = 3
    };

    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data);
    ImageReference(int width, int height, TextureFormat format);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    TextureFormat GetFormat() const { return m_Format; }
    uint8_t* GetImageData() const { return m_Image; }
    uint8_t* GetRowPtr(int row) const { return m_Image + static_cast<size_t>(row) * static_cast<size_t>(m_RowBytes); }
    bool IsValidImage() const;
    bool IsEmpty() const { return m_Image == nullptr; }
    bool NeedsReformat(int width, int height, TextureFormat format) const;

    void BlitImage(const ImageReference& source, BlitMode mode = BLIT_COPY);
    void BlitImage(int x, int y, const ImageReference& source);
    void FlipImageY();
    void ClearImage(const ColorRGBA32& color, ClearMode mode = CLEAR_COLOR_ALPHA);
    ImageReference ClipImage(int x, int y, int width, int height) const;

protected:
    TextureFormat m_Format = kTexFormatNone;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

bool operator==(const ImageReference& a, const ImageReference& b);

class Image : public ImageReference
{
public:
    Image() = default;
    // Owns a buffer of row bytes x height + 16 bytes, 16-byte aligned, when
    // the size and format are ones images may hold and the size fits in
    // memory (computed in 64 bits before allocating); otherwise no buffer.
    Image(int width, int height, TextureFormat format);
    // A copy of caller-owned rows.
    Image(int width, int height, int rowBytes, TextureFormat format, const void* data);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    void SetImage(int width, int height, TextureFormat format, bool exact);
    void SetImage(const ImageReference& source, bool exact = false);
    // True when the image holds a buffer afterwards.
    bool ReformatImage(const ImageReference& source, int width, int height, TextureFormat format, BlitMode mode = BLIT_COPY);
    bool ReformatImage(int width, int height, TextureFormat format, BlitMode mode = BLIT_COPY);

private:
    static uint8_t* AllocateBuffer(int width, int height, TextureFormat format);
    void FreeBuffer();
};

// Byte sizes, as unsigned 32-bit values.
uint32_t CalculateImageSize(int width, int height, TextureFormat format);
uint32_t CalculateImageSizeForTypicalGPU(int width, int height, TextureFormat format);
int CalculateMipMapCount3D(int width, int height, int depth);
uint32_t CalculateMipMapOffset(int width, int height, TextureFormat format, int level);
uint32_t CalculateImageMipMapSize(int width, int height, TextureFormat format);
uint32_t CalculateImageMipLevelSize(int width, int height, TextureFormat format, int level);

// Fills levels 1 and up of a chain whose level 0 is at data; block-compressed
// chains are left untouched.
void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format);
// Repeats the last valid column and row out to the image's edges.
void PadImageBorder(ImageReference& image, int validWidth, int validHeight);
void BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                             int destinationWidth, int destinationHeight, bool clearRest);
void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination, int destinationWidth,
                                  int destinationHeight);
