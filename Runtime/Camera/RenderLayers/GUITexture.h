// Textures drawn into screen rectangles (in the current pixel coordinates):
// plain quads, or nine-slice grids whose borders keep their pixel size. They
// draw through the built-in GUI material ("Internal-GUITexture.shader")
// unless the caller gives its own.
#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Material;
class Shader;
class Texture;

void DrawGUITexture(const RectT<float>& screenRect, Texture* texture, ColorRGBA32 color, Material* material = nullptr);
void DrawGUITexture(const RectT<float>& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                    ColorRGBA32 color, Material* material = nullptr);
void DrawGUITexture(const RectT<float>& screenRect, Texture* texture, const RectT<float>& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Material* material = nullptr);

// The built-in GUI material, made on first call; null when its shader is
// missing from the built-in resources.
Material* GetGUI2DMaterial();
// Forgets the material (the GUI texture class's clean-up).
void ForgetGUI2DMaterial();
