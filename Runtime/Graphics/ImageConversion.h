// PNG and JPEG: encoding images into files in memory or on disk, and the
// decode cores that turn PNG or JPEG files held in memory into pixels.
// Files store the picture's top row first; images store it last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Utilities/dynamic_array.h"

// Appends to buffer: when the capacity is short it grows to the larger of the
// needed size and 1.5 times the old capacity.
void AppendToBufferWithSpaceReservation(dynamic_array<uint8_t>& buffer, const void* bytes, size_t count);

// An 8-bit RGBA PNG for formats with alpha, RGB otherwise (other formats are
// converted first); zlib level 1. False when encoding fails.
bool ConvertImageToPNGBuffer(const ImageReference& image, dynamic_array<uint8_t>& buffer);
// Encodes to memory, then writes the file. False when either fails.
bool ConvertImageToPNGFile(const ImageReference& image, const std::string& path);
// A baseline-or-progressive RGB JPEG at libjpeg's quality (0-100).
bool ConvertImageToJPGBuffer(const ImageReference& image, dynamic_array<uint8_t>& buffer, int quality);

// False when width or height exceed 0xFFFFFFFC or width x height overflows 32 bits.
bool ImageSizeBoundCheck(uint32_t width, uint32_t height);

// Where a decoder writes: asked once the file's size is known, it returns the
// view to fill (false or a view without data ends the decode). The format is
// "ARGB 32 bit" for PNG and "RGB 24 bit" for JPEG, or "RGBA 32 bit" for both
// when the pixels are decoded for compression.
class ImageDecodeTarget
{
public:
    virtual ~ImageDecodeTarget() = default;
    virtual bool Prepare(TextureFormat format, int width, int height, ImageReference& view) = 0;
};

// A target that (re)allocates an Image.
class ImageDecodeToImage : public ImageDecodeTarget
{
public:
    explicit ImageDecodeToImage(Image& image) : m_Image(image) {}
    bool Prepare(TextureFormat format, int width, int height, ImageReference& view) override;

private:
    Image& m_Image;
};

// The decoded picture's top row lands in the view's last row. rgbaForCompression
// selects the "RGBA 32 bit" output. False on data that is not a decodable file
// of the kind, on a refused size, or when the target refuses.
bool DecodePngFromMemory(const uint8_t* data, size_t size, bool rgbaForCompression, ImageDecodeTarget& target);
bool DecodeJpegFromMemory(const uint8_t* data, size_t size, bool rgbaForCompression, ImageDecodeTarget& target);

class Texture2D;

// How LoadMemoryBufferIntoTexture may compress the decoded pixels.
enum LoadImageCompression
{
    kLoadImageUncompressed = 0,
    kLoadImageDXTCompress = 1,
    kLoadImageDXTCompressDithered = 2,
};

// Decodes a JPEG (first byte 0xFF) or PNG (first byte 0x89) file held in
// memory into the texture ("ARGB 32 bit" for PNG, "RGB 24 bit" for JPEG, or
// DXT5/DXT1 with compression when the device takes DXT) and uploads it; with
// no data or data that does not decode the texture becomes the 8 x 8 "RGB 24
// bit" placeholder. False only when even the placeholder cannot be made.
bool LoadMemoryBufferIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, LoadImageCompression compression,
                                 bool markNonReadable);
bool LoadPngIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& decoded);
bool LoadJpegIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& decoded);
// Readies the texture for a decoded picture and gives the view to fill: the
// texture's level 0, or with compress a new RGBA buffer (handed out through
// decoded, freed with delete[]) sized for the mip chain when there is one.
bool InitializeTextureImageLoad(Texture2D& texture, TextureFormat format, int width, int height, bool compress, ImageReference& view,
                                uint8_t*& decoded);
