// Fixed-function texture combiners of the OpenGL device: up to four stages,
// each combining colour and alpha with a GL_COMBINE texture environment.
//
// A combiner word (one for colour, one for alpha):
//   bits 0-1 source A, bits 16-17 source B (previous, texture, constant,
//   primary colour); colour operands in bits 2-7 and 18-23 (colour, alpha,
//   one minus colour, one minus alpha), alpha operands in bits 3-7 and 19-23
//   (alpha, one minus alpha); bits 8-15 the function, or with bit 15 a
//   three-operand form (bits 8-9 source C, bit 11 operand C, bits 13-14 the
//   selector: 0 B x C + A x (1 - C), 1 B x C + A); bits 24-31 the scale.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// One stage as a pass describes it.
struct TextureCombinerStageGL
{
    uint32_t colorCombiner;
    uint32_t alphaCombiner;
    // The stage's texture matrix is the lightmap's scale and offset.
    bool lightmap;
};

const int kMaxCombinerStagesGL = 8;

// The device object behind a combiners handle.
namespace Kromel
{
struct TextureBinding;
}

struct TextureCombinersGL
{
    int count;
    TextureCombinerStageGL stages[kMaxCombinerStagesGL];
    // The pass's stages when made from them (they live with the pass).
    const Kromel::TextureBinding* bindings;
};

// A combiners object for the stages; a null handle when there are more
// stages than texture units or a colour or alpha word needs a three-operand
// form the driver lacks.
TextureCombinersHandle CreateTextureCombinersGL(int count, const TextureCombinerStageGL* stages);

// Sends the combiner words of one unit that differ from its cached ones.
void ApplyCombinerGL(int& cachedColor, int& cachedAlpha, uint32_t color, uint32_t alpha);
