/*
 * Carries values between the name-keyed saved maps and a shader's sheet, in both directions.
 * Defaults and entries of another saved sheet are only inserted where a name is missing, so values
 * already saved win. On the way to a live sheet the target decides which names are written, and
 * colour conversion happens only there.
 */
#include "Runtime/Shaders/OrvikPropertySheet.h"

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

namespace
{
// Compares addresses, not names or contents, so value must point into the storage of this same
// sheet.
bool IsLinkedTextureVector(const Kromel::PropertySheet& sheet, const Vector4f* value)
{
    for (size_t i = 0; i < sheet.GetTexturePropertyCount(); ++i)
    {
        const Kromel::PropertySheet::TextureProperty& property = sheet.GetTexturePropertyAt(i);
        if (value == property.scaleOffsetValue || value == property.texelSizeValue || value == property.hdrDecodeValue)
            return true;
    }
    return false;
}
} // namespace

bool OrvikPropertySheet::AddNewKromelProps(const Kromel::PropertySheet& defaults)
{
    bool added = false;
    // The insert leaves an existing entry alone and then reports false. The |= does not
    // short-circuit, so later properties are still inserted once added is true.
    for (size_t i = 0; i < defaults.GetFloatCount(); ++i)
        added |= m_Floats.insert(std::make_pair(Kromel::FastPropertyName::FromIndex(defaults.GetFloatName(i)), defaults.GetFloatValue(i)))
                     .second;
    for (size_t i = 0; i < defaults.GetVectorCount(); ++i)
    {
        const Vector4f* value = defaults.GetVectorStorage(i);
        if (IsLinkedTextureVector(defaults, value))
            continue;
        const ColorRGBAf color(value->x, value->y, value->z, value->w);
        added |= m_Colors.insert(std::make_pair(Kromel::FastPropertyName::FromIndex(defaults.GetVectorName(i)), color)).second;
    }
    for (size_t i = 0; i < defaults.GetTexturePropertyCount(); ++i)
    {
        const Kromel::FastPropertyName name = Kromel::FastPropertyName::FromIndex(defaults.GetTexturePropertyName(i));
        if (m_TexEnvs.find(name) != m_TexEnvs.end())
            continue;
        // Without a slot the entry keeps its own defaults: scale (1, 1), offset (0, 0) and no
        // texture.
        OrvikTexEnv entry;
        if (const Kromel::TexEnv* slot = defaults.GetTexturePropertyAt(i).texEnv)
        {
            entry.m_Scale = slot->GetScale();
            entry.m_Offset = slot->GetOffset();
        }
        m_TexEnvs.insert(std::make_pair(name, entry));
        added = true;
    }
    return added;
}

void OrvikPropertySheet::AssignDefinedPropertiesTo(Kromel::PropertySheet& target) const
{
    // Walks the target's properties rather than the saved map, so a saved value the target does
    // not declare is passed over and stays saved.
    for (size_t i = 0; i < target.GetFloatCount(); ++i)
    {
        const int name = target.GetFloatName(i);
        FloatMap::const_iterator found = m_Floats.find(Kromel::FastPropertyName::FromIndex(name));
        if (found != m_Floats.end())
            target.SetFloat(name, found->second);
    }
    const bool linear = Kromel::GetShaderColorSpace() == kLinearColorSpace;
    for (size_t i = 0; i < target.GetVectorCount(); ++i)
    {
        const int name = target.GetVectorName(i);
        ColorMap::const_iterator found = m_Colors.find(Kromel::FastPropertyName::FromIndex(name));
        if (found == m_Colors.end())
            continue;
        // Works on a copy: the saved colour stays as entered, and a repeated call does not convert
        // it twice.
        ColorRGBAf color = found->second;
        if (linear && target.GetColorTag(name))
            color = GammaToLinearSpace(color);
        target.SetVector(name, Vector4f(color.r, color.g, color.b, color.a));
    }
    for (size_t i = 0; i < target.GetTexturePropertyCount(); ++i)
    {
        const int name = target.GetTexturePropertyName(i);
        TexEnvMap::const_iterator found = m_TexEnvs.find(Kromel::FastPropertyName::FromIndex(name));
        if (found == m_TexEnvs.end())
            continue;
        // Hostile data may name an object of another class: no texture then.
        Texture* texture = dynamic_pptr_cast<Texture*>(found->second.m_Texture);
        // Placement is written even when the texture is null, so saved scale and offset still
        // reach the live sheet.
        target.SetTextureWithPlacement(name, texture, found->second.m_Scale, found->second.m_Offset);
    }
}

void OrvikPropertySheet::AddNewSerializedProps(const OrvikPropertySheet& other)
{
    // A texture entry counts as a whole: if this sheet has the name without a texture, the other
    // sheet's texture and placement are not taken over.
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
}
