/*
 * Resolves a pass's texture stages against the property sheet and context, writing stage i to
 * entry i of three parallel output arrays.
 */
#include "Runtime/Shaders/ShaderState/TextureBinding.h"

#include "Runtime/Shaders/ShaderState/TexEnv.h"

namespace Kromel
{
void PrepareTextureCombinerValues(const TextureBinding* bindings, int count, const PropertySheet* props, const ShaderPassContext& context,
                                  TexEnvData* texEnvData, Vector4f* scaleOffsets, ColorRGBAf* constantColors)
{
    for (int i = 0; i < count; ++i)
    {
        const TextureBinding& binding = bindings[i];
        PropertyLocation location;
        const TexEnv* texEnv = shaderprops::GetTexEnv(props, context, binding.texName.index, kTexDimAny, location);
        // Defaults for a stage whose texture is not found: zeroed data, scale 1 and offset 0, so
        // no entry is left unwritten.
        TexEnvData data = {};
        Vector4f scaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
        if (texEnv != nullptr)
        {
            texEnv->PrepareData(&data);
            const Vector2f scale = texEnv->GetScale(), offset = texEnv->GetOffset(), uv = texEnv->GetUVScale();
            // The UV scale affects the scale alone: 2 with a UV scale of 0.5 gives 1.
            scaleOffset = Vector4f(scale.x * uv.x, scale.y * uv.y, offset.x, offset.y);
        }
        texEnvData[i] = data;
        scaleOffsets[i] = scaleOffset;
        const Vector4f color = binding.color.Get(props, context);
        constantColors[i] = ColorRGBAf(color.x, color.y, color.z, color.w);
    }
}
} // namespace Kromel
