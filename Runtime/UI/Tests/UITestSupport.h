// What the UI tests share: the classes they meet registered once, and small
// builders of instructions and quads.
#pragma once

#include <vector>

#include "Runtime/UI/UIInstruction.h"

// Registers and initialises the classes the UI tests use (once per process).
void SetUpUITests();

namespace UITest
{
inline RectT<float> R(float x, float y, float w, float h)
{
    return RectT<float>(x, y, w, h);
}
// A quad of four vertices spanning [x, x + w] x [y, y + h] at z 0, white.
std::vector<UI::UIVertex> Quad(float x, float y, float w, float h);
// A drawable instruction over `vertices` with the identity transform and
// the canvas rectangle of its quad.
UI::UIInstruction Element(int material, int texture, const RectT<float>& rect, const std::vector<UI::UIVertex>& vertices, int order);
} // namespace UITest
