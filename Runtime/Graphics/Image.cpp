/*
 * Allocates a tightly packed pixel buffer and can later drop its alpha channel in place. The size
 * fields are filled in only once the allocation has succeeded, so a failed or zero-sized image
 * reads as 0 x 0 with a null buffer.
 */
#include "Runtime/Graphics/Image.h"

#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

int GetBytesFromTextureFormat(TextureFormat format)
{
    return format == kTexFormatRGBA32 ? 4 : 3;
}

Image::Image(int width, int height, TextureFormat format) : m_Format(format)
{
    if (width <= 0 || height <= 0)
        return;
    // 64 bits: a super-sized screenshot is up to 16 * 16 windows.
    const uint64_t rowBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(GetBytesFromTextureFormat(format));
    const uint64_t size = rowBytes * static_cast<uint64_t>(height);
    // Row bytes end up in an int: at 4 bytes a pixel, a width of 536870912 gives 2147483648, one
    // more than fits.
    if (rowBytes > INT32_MAX || size > SIZE_MAX)
    {
        ErrorStringMsg("Image of %d x %d pixels is too large", width, height);
        return;
    }
    m_Image = static_cast<uint8_t*>(ORVIK_MALLOC_NULL(kMemTexture, static_cast<size_t>(size)));
    if (m_Image == nullptr)
    {
        ErrorStringMsg("Could not allocate an image of %d x %d pixels", width, height);
        return;
    }
    m_Width = width;
    m_Height = height;
    m_RowBytes = static_cast<int>(rowBytes);
}

Image::~Image()
{
    if (m_Image != nullptr)
        ORVIK_FREE(kMemTexture, m_Image);
}

bool Image::ReformatImage(int width, int height, TextureFormat format, BlitMode mode)
{
    if (width != m_Width || height != m_Height || mode != kImageBlitCopy)
        return false;
    if (format == m_Format)
        return true;
    // With no pixels to convert, only the format label changes.
    if (m_Image == nullptr)
    {
        m_Format = format;
        return true;
    }
    const uint64_t pixels = static_cast<uint64_t>(m_Width) * static_cast<uint64_t>(m_Height);
    if (m_Format == kTexFormatRGBA32 && format == kTexFormatRGB24)
    {
        // Shrinking in place, front to back: the write never passes the read.
        uint8_t* data = m_Image;
        for (uint64_t i = 0; i < pixels; ++i)
        {
            // Pixel 1 moves from bytes 4-6 to bytes 3-5, and pixel 2 from 8-10 to 6-8; alpha is
            // skipped.
            data[i * 3 + 0] = data[i * 4 + 0];
            data[i * 3 + 1] = data[i * 4 + 1];
            data[i * 3 + 2] = data[i * 4 + 2];
        }
    }
    else
    {
        return false;
    }
    m_Format = format;
    // The buffer keeps its old allocation; only the row step shrinks, from 4 to 3 bytes a pixel.
    m_RowBytes = m_Width * GetBytesFromTextureFormat(format);
    return true;
}
