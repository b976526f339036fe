// A texture environment: the texture a shader texture property currently
// refers to, with its UV scale and offset. The shader system is not built
// yet: only what the device reads is here.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector2.h"

namespace Kromel
{
class TexEnv
{
public:
    TexEnv() : m_TextureID(), m_TexDim(kTexDimAny), m_Scale(1.0f, 1.0f), m_Scale2(1.0f, 1.0f), m_Offset(0.0f, 0.0f), m_MipBias(0.0f) {}

    void SetTexture(TextureID id, TextureDimension dim)
    {
        m_TextureID = id;
        m_TexDim = dim;
    }
    TextureID GetTextureID() const { return m_TextureID; }
    TextureDimension GetTexDim() const { return m_TexDim; }
    void SetScaleOffset(const Vector2f& scale, const Vector2f& scale2, const Vector2f& offset)
    {
        m_Scale = scale;
        m_Scale2 = scale2;
        m_Offset = offset;
    }
    const Vector2f& GetScale() const { return m_Scale; }
    const Vector2f& GetScale2() const { return m_Scale2; }
    const Vector2f& GetOffset() const { return m_Offset; }

    // The 16 bytes a draw binds for this texture.
    void PrepareData(TexEnvData* data) const
    {
        data->textureID = m_TextureID;
        data->mipBias = m_MipBias;
        data->texDim = m_TexDim;
        data->flags = 0;
    }

private:
    TextureID m_TextureID;
    TextureDimension m_TexDim;
    Vector2f m_Scale;
    Vector2f m_Scale2;
    Vector2f m_Offset;
    float m_MipBias;
};
} // namespace Kromel
