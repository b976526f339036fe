// The body of the image-decoder fuzz targets: the input is copied into a
// buffer of exactly its size, so a read past the end shows under
// AddressSanitizer, and decoded in both output layouts; a decoded image must
// have the format the layout asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Graphics/ImageConversion.h"

// Refuses pictures over 4 megapixels so a run stays fast; the size checks
// before the target are what is fuzzed.
class FuzzBoundedImageTarget : public ImageDecodeTarget
{
public:
    bool Prepare(TextureFormat format, int width, int height, ImageReference& view) override
    {
        if (static_cast<int64_t>(width) * height > (4 << 20))
            return false;
        m_Image.SetImage(width, height, format, false);
        view = m_Image;
        return !m_Image.IsEmpty();
    }
    Image m_Image;
};

typedef bool DecodeFunction(const uint8_t* data, size_t size, bool rgba, ImageDecodeTarget& target);

inline int FuzzImageDecode(const uint8_t* data, size_t size, DecodeFunction* decode, TextureFormat rgbFormat)
{
    InitializeFuzzEngine(kFuzzRuntimeOnly);
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
    std::memcpy(copy, data, size);
    for (bool rgba : {false, true})
    {
        FuzzBoundedImageTarget target;
        if (decode(copy, size, rgba, target) && target.m_Image.GetFormat() != (rgba ? kTexFormatRGBA32 : rgbFormat))
            __builtin_trap();
    }
    std::free(copy);
    return 0;
}
