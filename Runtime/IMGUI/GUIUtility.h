// Small helpers the GUI's files share.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Texture;

namespace IMGUI
{
// x <= p.x < x + width and y <= p.y < y + height.
inline bool RectContains(const RectT<float>& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// The content's image when it resolves to a texture.
Texture* ResolveContentImage(const GUIContent& content);
} // namespace IMGUI
