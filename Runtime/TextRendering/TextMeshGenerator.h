// The text mesh cache: one entry per set of text settings, holding the mesh
// the text generator built, its bounds and cursor positions. Get returns the
// first equal entry (generating one on a miss); entries unused for more than
// five rendered frames go at the next GarbageCollect; Flush drops them all.
#pragma once

#include <cstddef>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/TextRendering/UTF16String.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;

namespace TextRenderingPrivate
{
class Font;

class TextMeshGenerator
{
public:
    // The handle's fields, read by the GUI and the text components.
    Mesh* mesh = nullptr;
    int fontID = 0;
    RectT<float> bounds = RectT<float>(0, 0, 0, 0);
    int anchor = 0;
    bool pixelCorrect = false;

    Vector2f GetTextOffset(const RectT<float>& rect) const;
    Vector2f GetCursorPosition(const RectT<float>& rect, int index) const;
    int GetCursorIndexAtPosition(const RectT<float>& rect, const Vector2f& point) const;

    // Null when there is no font and the default font cannot be loaded.
    static TextMeshGenerator* Get(const UTF16String& text, Font* font, int anchor, int alignment, float wordWrapWidth, float tabSize,
                                  float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle);
    static void GarbageCollect();
    static void Flush();
    // For tests: the number of cached entries.
    static int GetCacheSize();
    // The default font's loader (the built-in "Arial.ttf" unless replaced).
    typedef Font* DefaultFontLoader();
    static void SetDefaultFontLoader(DefaultFontLoader* loader);
    // The default font, loaded on first need and kept; null while it cannot
    // be loaded (the next call tries again).
    static Font* GetDefaultFont();

    float wordWrapWidth = 0;
    int alignment = 0;
    float lineSpacing = 1;
    float tabSize = 4;
    bool richText = false;
    int fontSize = 0;
    int fontStyle = 0;
    ColorRGBA32 color;
    UTF16String text;
    dynamic_array<Vector2f> cursorPositions;
    int lastUsedFrame = 0;

    ~TextMeshGenerator();

private:
    void Generate();
    // The hash of the key fields every lookup compares (all but anchor and
    // alignment, which anchor 9 ignores).
    size_t m_KeyHash = 0;
};
} // namespace TextRenderingPrivate
