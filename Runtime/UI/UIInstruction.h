// One entry of a canvas's instruction list: what one element (or a nested
// canvas's place) hands to sorting and batching.
#pragma once

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/TextRendering/UIVertex.h"

namespace UI
{
enum MaskMode
{
    kMaskModeNone = 0,
    kMaskModeMask = 1,
    kMaskModeClose = 2
};

struct UIInstruction
{
    int32_t materialID = 0;
    int32_t textureID = 0;
    int32_t relativeDepth = 0;
    Matrix4x4f transform;
    MinMaxAABB localBounds;
    RectT<float> canvasRect = RectT<float>(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float inheritedAlpha = 1.0f;
    const UIVertex* vertices = nullptr;
    int32_t vertexCount = 0;
    int32_t maskMode = kMaskModeNone;
    bool isNestedCanvas = false;
};

inline bool IsUIInstructionValid(const UIInstruction& instruction)
{
    return instruction.vertexCount != 0 && instruction.materialID != 0;
}
} // namespace UI
