// The two-dimensional texture (class 28). The texture subsystem is not built
// yet: the class stays a row of the placeholder class table (objects loaded
// from data are placeholders), and this least body holds only what code made
// from scratch needs: the size and format that InitTexture sets. It has no
// pixel memory and no device texture.
#pragma once

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"

class Texture2D : public Texture
{
public:
    Texture2D(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

    static int GetClassIDStatic() { return CLASS_Texture2D; }
    int GetClassIDVirtualInternal() const override { return CLASS_Texture2D; }

    // One image of width x height in the format; false (nothing changed) for
    // a non-positive size or image count.
    bool InitTexture(int width, int height, TextureFormat format, int flags = 0, int imageCount = 1)
    {
        if (width <= 0 || height <= 0 || imageCount <= 0)
            return false;
        m_Width = width;
        m_Height = height;
        m_Format = format;
        m_HasMipMap = (flags & kMipmapMask) != 0;
        m_ImageCount = imageCount;
        SetTexelSize(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
        return true;
    }

    enum
    {
        kMipmapMask = 1,
    };

    int GetDimension() const override { return 2; }
    bool HasMipMap() const override { return m_HasMipMap; }
    int CountMipmaps() const override { return 1; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    TextureFormat GetTextureFormat() const { return m_Format; }
    int GetImageCount() const { return m_ImageCount; }

private:
    int m_Width = 0;
    int m_Height = 0;
    TextureFormat m_Format = kTexFormatARGB32;
    bool m_HasMipMap = false;
    int m_ImageCount = 0;
};
