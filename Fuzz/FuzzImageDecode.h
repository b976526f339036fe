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
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"

// Refuses pictures over 4 megapixels so a run stays fast; the size checks
// before the target are what is fuzzed.
class FuzzBoundedImageTarget : public ImageDecodeTarget
{
public:
    bool Prepare(TextureFormat format, int width, int height, ImageReference& view) override
    {
        if (static_cast<int64_t>(width) * height > (4 << 20))
        {
            m_Refused = true;
            return false;
        }
        m_Image.SetImage(width, height, format, false);
        view = m_Image;
        return !m_Image.IsEmpty();
    }
    Image m_Image;
    bool m_Refused = false;
};

typedef bool DecodeFunction(const uint8_t* data, size_t size, bool rgba, ImageDecodeTarget& target);

inline int FuzzImageDecode(const uint8_t* data, size_t size, DecodeFunction* decode, TextureFormat rgbFormat)
{
    static GfxDeviceNull s_Device;
    if (InitializeFuzzEngine(kFuzzWithClasses))
    {
        SetGfxDevice(&s_Device);
        SetRealGfxDevice(&s_Device);
        gGraphicsCaps.hasS3TCCompression = true;
    }
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
    std::memcpy(copy, data, size);
    bool bounded = true;
    for (bool rgba : {false, true})
    {
        FuzzBoundedImageTarget target;
        const bool decoded = decode(copy, size, rgba, target);
        if (decoded && target.m_Image.GetFormat() != (rgba ? kTexFormatRGBA32 : rgbFormat))
            __builtin_trap();
        bounded &= !target.m_Refused;
    }
    // Into a texture (with and without compression, with mip maps), for
    // pictures of at most 4 megapixels.
    if (bounded)
    {
        for (LoadImageCompression compression : {kLoadImageUncompressed, kLoadImageDXTCompress})
        {
            Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
            texture->InitTexture(1, 1, kTexFormatARGB32, compression == kLoadImageDXTCompress ? Texture2D::kMipmapMask : 0);
            if (!LoadMemoryBufferIntoTexture(*texture, copy, size, compression, false))
                __builtin_trap();
            DestroySingleObject(texture);
        }
    }
    std::free(copy);
    return 0;
}
