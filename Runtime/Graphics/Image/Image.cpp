/*
 * Handles uncompressed pixels through ImageReference, a view of memory with a size, row step and
 * format, and Image, which adds a buffer it allocates and frees itself. Pixel work checks for null
 * data and is then handed to the blitting functions. A null m_Image is the sign of failure, since
 * the size fields may hold the requested values even when no buffer could be had. The free
 * functions work out storage sizes and mip chains and copy compressed blocks; they also cover
 * compressed formats, which the two classes refuse.
 */
#include "Runtime/Graphics/Image/Image.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image/ImageBlitting.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Formats 9 to 12 and those from 22 up are refused, which keeps the block-compressed ones out of
// ImageReference and Image: their pixels have no address of their own, as rows and clipping need.
bool IsImageFormat(TextureFormat format)
{
    return (format >= 1 && format <= 8) || (format >= 13 && format <= 21);
}

uint32_t BlockSize(int width, int height, int blockWidth, int blockHeight, uint32_t blockBytes)
{
    // Rounds up, so a partly covered block is stored whole: a width of 5 with blocks of 4 gives (5
    // + 3) / 4 = 2.
    const uint32_t bx = (static_cast<uint32_t>(width) + blockWidth - 1) / blockWidth;
    const uint32_t by = (static_cast<uint32_t>(height) + blockHeight - 1) / blockHeight;
    return blockBytes * bx * by;
}

uint32_t BitsPerPixelSize(int width, int height, int minWidth, int minHeight, uint32_t bits)
{
    const uint32_t w = static_cast<uint32_t>(std::max(width, minWidth));
    const uint32_t h = static_cast<uint32_t>(std::max(height, minHeight));
    // Rounds up to whole bytes: 6 x 6 pixels at 4 bits are 144 bits, or 18 bytes. The minimum
    // sides set a floor for small mips: 1 x 1 at 2 bits with a 16 x 8 minimum still takes 32
    // bytes.
    return (w * h * bits + 7) / 8;
}
} // namespace

bool CheckImageFormatValid(int width, int height, TextureFormat format)
{
    return width > 0 && height > 0 && IsImageFormat(format);
}

// Data is attached only when size and format are valid, so the methods below need to test just the
// pointer. The fields keep the values passed in either way.
ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    if (CheckImageFormatValid(width, height, format))
        m_Image = static_cast<uint8_t*>(data);
}

// Leaves the pixels unattached; the Image constructors start from here and then set m_Image from
// AllocateBuffer.
ImageReference::ImageReference(int width, int height, TextureFormat format)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(GetRowBytesFromWidthAndFormat(width, format))
{
}

bool ImageReference::IsValidImage() const
{
    return m_Image != nullptr && CheckImageFormatValid(m_Width, m_Height, m_Format);
}

bool ImageReference::NeedsReformat(int width, int height, TextureFormat format) const
{
    return width != m_Width || height != m_Height || format != m_Format;
}

bool operator==(const ImageReference& a, const ImageReference& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetRowBytes() != b.GetRowBytes() ||
        a.GetFormat() != b.GetFormat())
        return false;
    // Two images without pixels are equal when their fields match; one with pixels never equals
    // one without.
    if (a.GetImageData() == nullptr || b.GetImageData() == nullptr)
        return a.GetImageData() == b.GetImageData();
    // Whole row steps are compared, so any padding between rows counts as well as the pixels.
    const size_t bytes = static_cast<size_t>(a.GetRowBytes()) * static_cast<size_t>(a.GetHeight());
    return std::memcmp(a.GetImageData(), b.GetImageData(), bytes) == 0;
}

void ImageReference::BlitImage(const ImageReference& source, BlitMode mode)
{
    if (m_Image == nullptr || source.m_Image == nullptr)
        return;
    BlitPixels(*this, source, mode);
}

void ImageReference::BlitImage(int x, int y, const ImageReference& source)
{
    if (m_Image == nullptr || source.m_Image == nullptr)
        return;
    BlitPixelsAt(*this, x, y, source);
}

void ImageReference::FlipImageY()
{
    if (m_Image == nullptr)
        return;
    // Only the pixel bytes of a row are swapped, not the full row step. In a clipped view the rest
    // of the step belongs to the surrounding image and must stay as it is.
    const size_t bytes = static_cast<size_t>(GetRowBytesFromWidthAndFormat(m_Width, m_Format));
    // Stops when the two rows meet: of five rows, 0 and 4 swap, then 1 and 3, and row 2 stays.
    for (int top = 0, bottom = m_Height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(GetRowPtr(top), GetRowPtr(top) + bytes, GetRowPtr(bottom));
}

void ImageReference::ClearImage(const ColorRGBA32& color, ClearMode mode)
{
    if (m_Image == nullptr)
        return;
    // Packs alpha into the top byte, then red, green and blue: a 255, r 16, g 32, b 48 becomes
    // 0xFF102030.
    const uint32_t argb =
        static_cast<uint32_t>(color.a) << 24 | static_cast<uint32_t>(color.r) << 16 | static_cast<uint32_t>(color.g) << 8 | color.b;
    ClearPixels(*this, argb, mode);
}

// The result shares this image's pixels, so writes through it show here, and it must not be used
// after the buffer is freed or replaced.
ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (m_Image == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    const int cx = std::clamp(x, 0, m_Width);
    const int cy = std::clamp(y, 0, m_Height);
    // The sum is taken in 64 bits so that a huge width cannot overflow. In an image 100 wide, x 90
    // with width 20 gives min(100, 110) - 90 = 10; an x of 120 clamps to 100 and leaves 0, which
    // makes the constructor drop the data pointer.
    const int w = static_cast<int>(std::max<int64_t>(std::min<int64_t>(m_Width, static_cast<int64_t>(cx) + width) - cx, 0));
    const int h = static_cast<int>(std::max<int64_t>(std::min<int64_t>(m_Height, static_cast<int64_t>(cy) + height) - cy, 0));
    const int bytes = GetBytesFromTextureFormat(m_Format);
    // The parent's row step is kept, so moving down one row in the clip lands on the next row of
    // the full image.
    return ImageReference(w, h, m_RowBytes, m_Format, GetRowPtr(cy) + static_cast<size_t>(cx) * bytes);
}

// Returns null, with no error logged, for an invalid size or format; a size over the limits or a
// failed allocation is logged. The caller owns the buffer, which must go back through FreeBuffer's
// allocator label. Its contents are not initialised.
uint8_t* Image::AllocateBuffer(int width, int height, TextureFormat format)
{
    if (!CheckImageFormatValid(width, height, format))
        return nullptr;
    // 64 bits: rows must fit the 32-bit row bytes; no image comes near 64 GB.
    const uint64_t rowBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(GetBytesFromTextureFormat(format));
    // The buffer is longer than its rows by the format's largest pixel size, so height times row
    // bytes is not the whole allocation.
    const uint64_t size = rowBytes * static_cast<uint64_t>(height) + static_cast<uint64_t>(GetMaxBytesPerPixel(format));
    if (rowBytes > INT32_MAX || size > (static_cast<uint64_t>(1) << 36))
    {
        ErrorStringMsg("Image of %d x %d pixels in %s is too large", width, height, GetTextureFormatString(format));
        return nullptr;
    }
    uint8_t* data = static_cast<uint8_t*>(ORVIK_MALLOC_NULL(kMemNewDelete, static_cast<size_t>(size)));
    if (data == nullptr)
        ErrorStringMsg("Could not allocate an image of %d x %d pixels", width, height);
    return data;
}

void Image::FreeBuffer()
{
    if (m_Image != nullptr)
        ORVIK_FREE(kMemNewDelete, m_Image);
    // Cleared so that a second call, such as the destructor's after a failed SetImage, does not
    // free the same block again.
    m_Image = nullptr;
}

Image::Image(int width, int height, TextureFormat format) : ImageReference(width, height, format)
{
    m_Image = AllocateBuffer(width, height, format);
}

Image::Image(int width, int height, int rowBytes, TextureFormat format, const void* data) : ImageReference(width, height, format)
{
    m_Image = AllocateBuffer(width, height, format);
    // Copies row by row from a source whose row step may differ from the packed one used here.
    // With null data the blit returns at once and the new buffer stays unfilled. The const_cast is
    // needed because ImageReference takes a mutable pointer.
    BlitImage(ImageReference(width, height, rowBytes, format, const_cast<void*>(data)), BLIT_COPY);
}

Image::~Image()
{
    FreeBuffer();
}

// Changes size and format, reusing the buffer where it can; the old pixels are not converted. With
// exact the byte sizes must be equal, otherwise a smaller image may stay in a larger buffer: going
// from 64 x 64 to 32 x 32 in one format keeps it.
void Image::SetImage(int width, int height, TextureFormat format, bool exact)
{
    // Must be worked out before the fields change, as the capacity is not stored anywhere. After a
    // shrink only the smaller size is known, so growing back allocates again.
    const uint64_t oldSize = static_cast<uint64_t>(m_Height) * static_cast<uint64_t>(m_RowBytes) + GetBytesFromTextureFormat(m_Format);
    const int rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const uint64_t newSize = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height) + GetBytesFromTextureFormat(format);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = rowBytes;
    // The validity test matters even when the sizes fit: a negative height would otherwise be
    // judged by a wrapped 64-bit number.
    const bool keep =
        m_Image != nullptr && (exact ? oldSize == newSize : oldSize >= newSize) && CheckImageFormatValid(width, height, format);
    if (keep)
        return;
    FreeBuffer();
    m_Image = AllocateBuffer(width, height, format);
}

void Image::SetImage(const ImageReference& source, bool exact)
{
    if (&source == this)
        return;
    SetImage(source.GetWidth(), source.GetHeight(), source.GetFormat(), exact);
    // Size and format now match the source, so this neither scales nor converts.
    BlitImage(source, BLIT_COPY);
}

// Converts and scales source into a new buffer, which then replaces the current one. If the
// allocation fails, the blit does nothing, the old pixels are still released, and the image is
// left with the new size but no data, answering false.
bool Image::ReformatImage(const ImageReference& source, int width, int height, TextureFormat format, BlitMode mode)
{
    uint8_t* buffer = AllocateBuffer(width, height, format);
    ImageReference target(width, height, GetRowBytesFromWidthAndFormat(width, format), format, buffer);
    target.BlitImage(source, mode);
    // Only now may the old buffer go: the overload below passes this very image as the source, so
    // freeing it earlier would destroy the pixels being read.
    FreeBuffer();
    m_Image = buffer;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = target.GetRowBytes();
    return m_Image != nullptr;
}

bool Image::ReformatImage(int width, int height, TextureFormat format, BlitMode mode)
{
    // Nothing to convert, so the buffer stays where it is and pointers into it remain good.
    if (!NeedsReformat(width, height, format))
        return m_Image != nullptr;
    return ReformatImage(*this, width, height, format, mode);
}

// Bytes for one mip level. Formats fall into three groups: whole blocks, rounded up on each side;
// bits per pixel with a minimum size; and plain rows. A 5 x 5 image in format 10 takes 2 x 2
// blocks of 8 bytes, 32 in all. A block size changed here must also change in GetCompressedBlocks.
uint32_t CalculateImageSize(int width, int height, TextureFormat format)
{
    switch (format)
    {
    case 10:
    case 35:
        return BlockSize(width, height, 4, 4, 8);
    case 11:
    case 12:
    case 36:
    case 48:
    case 54:
        return BlockSize(width, height, 4, 4, 16);
    case 21:
        return static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 2;
    case 30:
    case 31:
        return BitsPerPixelSize(width, height, 16, 8, 2);
    case 32:
    case 33:
        return BitsPerPixelSize(width, height, 8, 8, 4);
    case 34:
    case 41:
    case 42:
    case 45:
    case 46:
        return BitsPerPixelSize(width, height, 4, 4, 4);
    case 43:
    case 44:
    case 47:
        return BitsPerPixelSize(width, height, 4, 4, 8);
    case 49:
    case 55:
        return BlockSize(width, height, 5, 5, 16);
    case 50:
    case 56:
        return BlockSize(width, height, 6, 6, 16);
    case 51:
    case 57:
        return BlockSize(width, height, 8, 8, 16);
    case 52:
    case 58:
        return BlockSize(width, height, 10, 10, 16);
    case 53:
    case 59:
        return BlockSize(width, height, 12, 12, 16);
    default:
        return static_cast<uint32_t>(height) * static_cast<uint32_t>(GetRowBytesFromWidthAndFormat(width, format));
    }
}

uint32_t CalculateImageSizeForTypicalGPU(int width, int height, TextureFormat format)
{
    // Three-byte pixels are counted as four: 10 x 10 in RGB 24 gives 400 bytes, not 300.
    if (format == kTexFormatRGB24 || format == kTexFormatBGR24)
        format = kTexFormatARGB32;
    return CalculateImageSize(width, height, format);
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    const int largest = std::max(width, std::max(height, depth));
    int log2 = -1;
    // Counts the bits of the largest side, giving its base-2 logarithm rounded down: 256 gives 8
    // and so 9 levels, 5 gives 2 and so 3 levels (5, 2, 1). For a size of zero or less the loop
    // never runs and the count is 0.
    for (uint32_t v = static_cast<uint32_t>(std::max(largest, 0)); v != 0; v >>= 1)
        ++log2;
    return 1 + log2;
}

// Adds up the levels before the wanted one, as they lie back to back. For 16 x 16 in format 10,
// level 2 starts at 128 + 32 = 160.
uint32_t CalculateMipMapOffset(int width, int height, TextureFormat format, int level)
{
    if (width == 0 || height == 0)
        return 0;
    uint32_t offset = 0;
    for (int i = 0; i < level; ++i)
        offset += CalculateImageMipLevelSize(width, height, format, i);
    return offset;
}

uint32_t CalculateImageMipMapSize(int width, int height, TextureFormat format)
{
    if (width == 0 || height == 0)
        return 0;
    // The offset just past the last level is the size of the chain: 16 x 16 in format 10 gives 128
    // + 32 + 8 + 8 + 8 = 184.
    return CalculateMipMapOffset(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

uint32_t CalculateImageMipLevelSize(int width, int height, TextureFormat format, int level)
{
    // Each side stops at 1 on its own: level 2 of 8 x 2 is 2 x 1, since 2 >> 2 would be 0.
    return CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), format);
}

// Fills in the smaller levels behind level 0, each made from the one before it. The caller must
// provide room for the whole chain, packed without gaps, with the slices of a volume one after
// another.
void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format)
{
    const int levels = CalculateMipMapCount3D(width, height, depth);
    if (levels < 2 || data == nullptr)
        return;
    const size_t b = static_cast<size_t>(GetBytesFromTextureFormat(format));
    uint8_t* slice = nullptr;
    uint8_t* current = data;
    int w = width, h = height, d = depth;
    for (int level = 0; level < levels - 1; ++level)
    {
        const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1), nd = std::max(d / 2, 1);
        uint8_t* next = current + b * static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(d);
        const size_t sliceBytes = b * static_cast<size_t>(w) * static_cast<size_t>(h);
        const size_t nextSliceBytes = b * static_cast<size_t>(nw) * static_cast<size_t>(nh);
        if (d == 1)
        {
            ImageReference source(w, h, static_cast<int>(b) * w, format, current);
            ImageReference destination(nw, nh, static_cast<int>(b) * nw, format, next);
            destination.BlitImage(source, ImageReference::BLIT_BILINEAR_SCALE);
        }
        else
        {
            // Allocated once, at the first level that has depth, and reused: later levels are
            // never larger. It stays null for a format the views refuse, and then the loop below
            // is skipped.
            if (slice == nullptr && CheckImageFormatValid(nw, nh, format))
                slice = static_cast<uint8_t*>(ORVIK_MALLOC(kMemTempAlloc, nextSliceBytes));
            for (int z = 0; z < nd && slice != nullptr; ++z)
            {
                ImageReference destination(nw, nh, static_cast<int>(b) * nw, format, next + nextSliceBytes * z);
                ImageReference temporary(nw, nh, static_cast<int>(b) * nw, format, slice);
                // Slices 2z and 2z + 1 are each scaled down, the first straight into its
                // destination and the second into the scratch slice. As d is at least 2 here, nd
                // is d / 2 and the second index stays inside the volume.
                destination.BlitImage(ImageReference(w, h, static_cast<int>(b) * w, format, current + sliceBytes * (2 * z)),
                                      ImageReference::BLIT_BILINEAR_SCALE);
                temporary.BlitImage(ImageReference(w, h, static_cast<int>(b) * w, format, current + sliceBytes * (2 * z + 1)),
                                    ImageReference::BLIT_BILINEAR_SCALE);
                uint8_t* out = next + nextSliceBytes * z;
                // Averages the pair byte by byte, rounding down: 10 and 13 give 11.
                for (size_t i = 0; i < nextSliceBytes; ++i)
                    out[i] = static_cast<uint8_t>((slice[i] + out[i]) >> 1);
            }
        }
        current = next;
        w = nw;
        h = nh;
        d = nd;
    }
    if (slice != nullptr)
        ORVIK_FREE(kMemTempAlloc, slice);
}

// Repeats the last valid column to the right and the last valid row onwards, for an image whose
// content covers only part of it. With 6 x 4 valid in 8 x 8, columns 6 and 7 copy column 5, then
// rows 4 to 7 copy row 3. A valid size below 1 or beyond the image changes nothing.
void PadImageBorder(ImageReference& image, int validWidth, int validHeight)
{
    uint8_t* data = image.GetImageData();
    const int width = image.GetWidth(), height = image.GetHeight();
    if (data == nullptr || validWidth < 1 || validHeight < 1 || validWidth > width || validHeight > height)
        return;
    const size_t b = static_cast<size_t>(GetBytesFromTextureFormat(image.GetFormat()));
    for (int y = 0; y < validHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* last = row + (validWidth - 1) * b;
        for (int x = validWidth; x < width; ++x)
            std::memcpy(row + x * b, last, b);
    }
    // Must follow the column pass: this row is already padded to full width, so copying it whole
    // fills the corner as well.
    const uint8_t* lastRow = image.GetRowPtr(validHeight - 1);
    for (int y = validHeight; y < height; ++y)
        std::memcpy(image.GetRowPtr(y), lastRow, b * static_cast<size_t>(width));
}

namespace
{
// The blocks a compressed layout is made of, row after row; false for a
// layout that is not rows of blocks (PVRTC's twiddled order).
bool GetCompressedBlocks(TextureFormat format, int& blockWidth, int& blockHeight, size_t& blockBytes)
{
    // The cases below change only what differs from 4 x 4 blocks of 16 bytes.
    blockWidth = blockHeight = 4;
    blockBytes = 16;
    switch (format)
    {
    case 10:
    case 34:
    case 35:
    case 41:
    case 42:
    case 45:
    case 46:
        blockBytes = 8;
        return true;
    case 11:
    case 12:
    case 36:
    case 43:
    case 44:
    case 47:
    case 48:
    case 54:
        return true;
    case 49:
    case 55:
        blockWidth = blockHeight = 5;
        return true;
    case 50:
    case 56:
        blockWidth = blockHeight = 6;
        return true;
    case 51:
    case 57:
        blockWidth = blockHeight = 8;
        return true;
    case 52:
    case 58:
        blockWidth = blockHeight = 10;
        return true;
    case 53:
    case 59:
        blockWidth = blockHeight = 12;
        return true;
    default:
        return false;
    }
}
} // namespace

// Copies the blocks that both images have, starting from block 0, without decoding them. With
// clearRest the remaining destination bytes become zero; without it they keep their contents. For
// 8 x 8 into 16 x 16 in format 10, rows 0 and 1 each copy 16 bytes and clear 16, and rows 2 and 3
// are cleared whole.
void BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                             int destinationWidth, int destinationHeight, bool clearRest)
{
    const size_t sourceSize = CalculateImageSize(sourceWidth, sourceHeight, format);
    const size_t destinationSize = CalculateImageSize(destinationWidth, destinationHeight, format);
    // Not rows of blocks (PVRTC): one row of all the bytes.
    size_t sourceRow = sourceSize, destinationRow = destinationSize;
    int sourceRows = 1, destinationRows = 1;
    int blockWidth = 4, blockHeight = 4;
    size_t blockBytes = 16;
    if (GetCompressedBlocks(format, blockWidth, blockHeight, blockBytes))
    {
        sourceRow = blockBytes * static_cast<size_t>((sourceWidth + blockWidth - 1) / blockWidth);
        destinationRow = blockBytes * static_cast<size_t>((destinationWidth + blockWidth - 1) / blockWidth);
        sourceRows = (sourceHeight + blockHeight - 1) / blockHeight;
        destinationRows = (destinationHeight + blockHeight - 1) / blockHeight;
    }
    // Row by row, never past either image's size: a format whose size counts
    // bits per pixel (ETC) holds less than whole block rows when a side is
    // not a multiple of four.
    for (int row = 0; row < destinationRows; ++row)
    {
        const size_t at = destinationRow * static_cast<size_t>(row);
        if (at >= destinationSize)
            break;
        // A 6 x 6 image in format 34 holds 18 bytes but has two block rows of 16: row 1 starts at
        // 16 and has room for just 2.
        const size_t room = std::min(destinationRow, destinationSize - at);
        const size_t from = sourceRow * static_cast<size_t>(row);
        size_t copied = 0;
        if (row < sourceRows && from < sourceSize)
        {
            copied = std::min({sourceRow, room, sourceSize - from});
            std::memcpy(destination + at, source + from, copied);
        }
        if (clearRest)
            std::memset(destination + at + copied, 0, room - copied);
    }
}

void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination, int destinationWidth,
                                  int destinationHeight)
{
    const int blocksX = (sourceWidth + 3) / 4, blocksY = (sourceHeight + 3) / 4;
    const int destinationBlocksX = (destinationWidth + 3) / 4, destinationBlocksY = (destinationHeight + 3) / 4;
    for (int by = 0; by < blocksY && by < destinationBlocksY; ++by)
        for (int bx = 0; bx < blocksX && bx < destinationBlocksX; ++bx)
        {
            // Each image steps by its own blocks per row. For 8 x 8 into 16 x 16, block (1, 1) is
            // read at 8 * (1 * 2 + 1) = 24 and written at 16 * (1 * 4 + 1) = 80. Destination
            // blocks beyond the source are left untouched.
            uint8_t* out = destination + 16 * (static_cast<size_t>(by) * destinationBlocksX + bx);
            // A DXT5 block is 8 bytes of alpha followed by 8 of colour. All ones means both alpha
            // endpoints are 255 and each pixel has index 7, which decodes to 255, so the block is
            // fully opaque.
            std::memset(out, 0xFF, 8);
            std::memcpy(out + 8, source + 8 * (static_cast<size_t>(by) * blocksX + bx), 8);
        }
}
