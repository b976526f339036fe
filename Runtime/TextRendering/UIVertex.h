// One vertex of UI geometry as the text generator writes it and the UI's
// batches and scripts read it: 60 bytes, fields back to back.
#pragma once

#include <cstddef>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

namespace UI
{
struct UIVertex
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, -1.0f);
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    Vector2f uv0 = Vector2f(0.0f, 0.0f);
    Vector2f uv1 = Vector2f(0.0f, 0.0f);
    Vector4f tangent = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
};

static_assert(sizeof(UIVertex) == 60, "UI vertices are read byte for byte by scripts and the batcher");
static_assert(offsetof(UIVertex, normal) == 12 && offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 &&
                  offsetof(UIVertex, uv1) == 36 && offsetof(UIVertex, tangent) == 44,
              "UI vertex fields lie back to back");
} // namespace UI
