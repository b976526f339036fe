// A 2D texture as the platform's cursor table takes it: its device ID as the
// cache key and its level 0 pixels. The table keeps no reference to it.
#pragma once

#include "PlatformDependent/Linux/PlatformCursors.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture2D.h"

class Texture2DCursorTexture : public CursorTexture
{
public:
    explicit Texture2DCursorTexture(const Texture2D& texture) : m_Texture(texture) {}
    int GetTextureID() const override { return m_Texture.GetTextureID().m_ID; }
    int GetInstanceID() const override { return m_Texture.GetInstanceID(); }
    int GetDataWidth() const override { return m_Texture.GetDataWidth(); }
    int GetDataHeight() const override { return m_Texture.GetDataHeight(); }
    // Same size: the level is copied as it is.
    void ExtractImage(ImageReference& image) const override { m_Texture.ExtractImage(&image, 0); }

private:
    const Texture2D& m_Texture;
};
