// The small text utility module: its own current font and material, and
// measuring through the text-rendering module without a style.
#pragma once

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Material;
struct UTF16String;
namespace TextRenderingPrivate
{
class Font;
}

void SetTextFont(TextRenderingPrivate::Font* font);
// The current font, else the default, else the built-in "Arial.ttf"; null
// (with "Couldn't load default font!") when that is missing.
TextRenderingPrivate::Font* GetTextFont();
void SetDrawTextMaterial(Material* material);
Material* GetDrawTextMaterial();

Vector2f CalcTextSize(const UTF16String& text);
float CalcTextHeight(const UTF16String& text, float width);
Vector2f GetCursorPosition(const RectT<float>& rect, const UTF16String& text, int anchor, bool wordWrap, int index);
