// One fixed-function texture stage of a shader pass: the texture property it
// samples, its colour and alpha combiner words, an optional constant colour
// and the stage's lightmap-matrix flag. The device turns a pass's stages into
// texture combiners and, per draw, into prepared values.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

namespace Kromel
{
struct TextureBinding
{
    FastPropertyName texName;
    uint32_t combColor = 0x01010000;
    uint32_t combAlpha = 0x01050004;
    VectorVal color;
    bool hasConstantColor = false;
    // Holds the stage's lightmap-matrix flag.
    uint8_t texGen = 0;
};

// The values a draw needs of each stage: the bound texture, its scale and
// offset, the constant colour.
void PrepareTextureCombinerValues(const TextureBinding* bindings, int count, const PropertySheet* props, const ShaderPassContext& context,
                                  TexEnvData* texEnvData, Vector4f* scaleOffsets, ColorRGBAf* constantColors);
} // namespace Kromel
