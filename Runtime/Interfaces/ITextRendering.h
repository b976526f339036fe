// The interface through which core code reaches the text rendering module.
// Null while the module is absent: callers check first.
#pragma once

struct ColorRGBA32;
struct UTF16String;
struct Vector2f;
template <typename T> class RectT;

namespace TextRenderingPrivate
{
class Font;
class TextMeshGenerator;
} // namespace TextRenderingPrivate

namespace TextRendering
{
typedef TextRenderingPrivate::Font Font;
typedef TextRenderingPrivate::TextMeshGenerator TextMeshGenerator;

// Five operations in a fixed slot order and no destructor slot: the module
// owns and frees its one implementation.
class ITextRendering
{
public:
    // The cached text mesh of a string with these settings; null when there
    // is no text to show (anchor and alignment as their enumerations' values).
    virtual TextMeshGenerator* TMGenGet(const UTF16String& text, Font* font, int anchor, int alignment, float wordWrapWidth, float tabSize,
                                        float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize,
                                        int fontStyle) = 0;
    virtual Vector2f TMGenGetCursorPosition(TextMeshGenerator* generator, const RectT<float>& rect, int charIndex) = 0;
    virtual int TMGenGetCursorIndexAtPosition(TextMeshGenerator* generator, const RectT<float>& rect, const Vector2f& position) = 0;
    // Releases the glyph geometry generated for text meshes.
    virtual void TMGenFlush() = 0;
    virtual int FontGetNumCharactersThatFitWithinWidth(Font* font, const UTF16String& text, float width, int size, unsigned style) = 0;

protected:
    ~ITextRendering() {}
};

ITextRendering* GetITextRendering();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetITextRendering(ITextRendering* value);
} // namespace TextRendering
