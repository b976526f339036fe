// An image owning its pixel buffer, rows stored bottom row first. The
// texture subsystem is not built yet: only the two formats screenshots use
// are here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// How ReformatImage scales; only the plain copy exists.
enum BlitMode
{
    kImageBlitCopy = 0
};

class Image
{
public:
    // A zero-sized image owns no pixels. When the size does not fit in
    // memory the image stays empty (IsEmpty) and an error is logged.
    Image(int width, int height, TextureFormat format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    TextureFormat GetFormat() const { return m_Format; }
    uint8_t* GetImageData() { return m_Image; }
    const uint8_t* GetImageData() const { return m_Image; }
    bool IsEmpty() const { return m_Image == nullptr; }

    // Converts the pixels in place to another format; so far only a plain
    // copy at the same size from RGBA 32 to RGB 24. False otherwise.
    bool ReformatImage(int width, int height, TextureFormat format, BlitMode mode = kImageBlitCopy);

private:
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    TextureFormat m_Format;
    uint8_t* m_Image = nullptr;
};

int GetBytesFromTextureFormat(TextureFormat format);
