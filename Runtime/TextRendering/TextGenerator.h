// Text layout: NativeTextGenerator turns one UTF-16 string in one font into
// quads (four UI vertices per character position), per-material index lists,
// cursor positions, advances and lines. Layout space has x to the right and
// y downwards from the top of the first line; callers anchor the block.
// ScriptingTextGenerator is the native side of the scripts' TextGenerator.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/TextRendering/RichText.h"
#include "Runtime/TextRendering/UIVertex.h"
#include "Runtime/TextRendering/UTF16String.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace TextRenderingPrivate
{
// A forward declaration is enough here because fonts appear in this header only as pointers. Code
// that looks inside a font needs the full type.
class Font;

// Where a text block of the given free height sits in a rectangle of the given
// extents for an anchor (0 upper left .. 8 lower right, row by row), measured
// from the pivot; whole pixels when pixelCorrect.
Vector2f GetTextOffset(const Vector2f& extents, float freeHeight, int anchor, const Vector2f& pivot, bool pixelCorrect);

float PixelCorrectRound(float value, bool pixelCorrect);

// One object lays out one string. The constructor takes every input and there are no setters, so
// other text or settings need a new object. Results are read from the public arrays and the
// getters.
class NativeTextGenerator
{
public:
    enum
    {
        // Sets the length of m_Indices, so a material slot must stay in the range 0 to 7.
        kMaxMaterials = 8,
        // Keeps vertex numbers inside the 16-bit index lists. At four vertices per position, 16382
        // positions give 65528 vertices, so the highest index is 65527 and a UInt16 ends at 65535.
        // Raising the limit much further needs a wider index type.
        kMaxCharacters = 16382,
    };

    NativeTextGenerator(const UTF16String& text, Font* font, ColorRGBA32 color, int fontSize, const Vector2f& extents, bool richText,
                        int fontStyle, float lineSpacing, int alignment, int tabSize, bool pixelCorrect, float sizeScale,
                        bool deviceColorOrder, bool continuePastHeight, dynamic_array<UI::UIVertex>* vertices);

    bool Setup();
    bool ProcessString();
    RectT<float> GetBounds() const;

    // Results.
    int GetCharCount() const { return m_CharCount; }
    // The pointer difference counts whole UIVertex elements, not bytes. Both pointers start as
    // null, so the result is 0 until they are set.
    int GetVertexCount() const { return static_cast<int>(m_VertexCursor - m_VertexBase); }
    int GetMaterialCount() const { return m_MaterialCount; }
    float GetMaxLineWidth() const { return m_MaxLineWidth; }
    float GetLineHeight() const { return m_LineHeight; }
    float GetBaseLineHeight() const { return m_BaseLineHeight; }
    // Returns a reference to the live pen, which follows any later change to m_Pen. Copy it to
    // keep a position.
    const Vector3f& GetPen() const { return m_Pen; }
    bool Fits() const { return m_Fits; }

    dynamic_array<UInt16> m_Indices[kMaxMaterials];
    dynamic_array<Vector2f> m_CursorPositions;
    dynamic_array<float> m_Advances;
    dynamic_array<int> m_LineStarts;
    dynamic_array<float> m_LineHeights;
    std::vector<float> m_PositionLineHeights;

private:
    void ProcessFormatForPosition();
    bool InsertCharacter(int c);
    void InsertSpace();
    bool InsertTab();
    bool InsertLineBreak();
    void RegisterNewLine(int start, float height);
    void FixLineOffset(float width, int start, int count);
    void OffsetPositions(const Vector2f& offset, int start, int count, bool cursorsToo);
    float GetFontAscentForSize(float height) const;
    // Applies this layout's own m_PixelCorrect, so methods of the class can't round under a
    // different setting by accident.
    float Roundf(float v) const { return PixelCorrectRound(v, m_PixelCorrect); }
    float LineHeightForSize(int size) const;
    float MaxPositionLineHeight(int from, int to) const; // inclusive range; 0 when empty
    void WriteDegenerateQuad();
    void AddTriangles(int slot, int material);
    ColorRGBA32 VertexColor(ColorRGBA32 color, bool onlyWhenAsked) const;
    void CloseLine(bool shiftCursors);
    void RestartLine();

    UTF16String m_Text;
    Font* m_Font;
    Vector2f m_Extents;
    bool m_RichText;
    int m_FontStyle;
    float m_LineSpacing;
    int m_Alignment;
    int m_TabSize;
    bool m_PixelCorrect;
    float m_SizeScale;
    bool m_DeviceColorOrder;
    bool m_ContinuePastHeight;
    // Points to an array that belongs to someone else, which must therefore outlive this object.
    dynamic_array<UI::UIVertex>* m_Vertices;

    int m_ScaledFontSize;
    FormatStack m_FormatStack;
    std::vector<TextFormatChange> m_FormatChanges;
    bool m_Fits = true;

    int m_CharCount = 0;
    int m_CharIndex = 0;
    size_t m_FormatIndex = 0;
    // No UTF-16 unit is negative, so -1 can't be mistaken for a real previous character.
    int m_PreviousChar = -1;
    int m_LineStart = 0;
    int m_WordStart = 0;
    int m_WhitespaceStart = 0;
    // Starts at 1, not 0, so GetMaterialCount already reports one material before any text is
    // processed.
    int m_MaterialCount = 1;
    Vector3f m_Pen = Vector3f(0, 0, 0);
    float m_BaseLineHeight = 0;
    float m_LineHeight = 0;
    float m_LineWidth = 0;
    float m_WordWidth = 0;
    float m_WhitespaceStartX = 0;
    float m_WordStartX = 0;
    float m_WhitespaceWidth = 0;
    int m_WhitespaceCount = 0;
    float m_MaxLineWidth = 0;
    // This cursor and the base below are raw pointers. If the storage behind them is reallocated,
    // both dangle and GetVertexCount becomes meaningless.
    UI::UIVertex* m_VertexCursor = nullptr;
    UI::UIVertex* m_VertexBase = nullptr;
};

// The position takes bytes 0 to 7 and the advance bytes 8 to 11. The size check below catches an
// added field but not a swapped order, which would keep 12 bytes and still change what scripts
// read.
struct UICharInfo
{
    Vector2f cursorPosition;
    float advance;
};
static_assert(sizeof(UICharInfo) == 12, "scripts read character records byte for byte");

// Two ints of equal size, so swapping them would pass the size check unnoticed. The height is
// whole here, while NativeTextGenerator keeps line heights as floats, so storing one drops its
// fraction.
struct UILineInfo
{
    int startIndex;
    int height;
};
static_assert(sizeof(UILineInfo) == 8, "scripts read line records byte for byte");

class ScriptingTextGenerator
{
public:
    enum VerticalWrapMode
    {
        kVerticalWrap = 0,
        kVerticalOverflow = 1
    };
    enum HorizontalWrapMode
    {
        kHorizontalWrap = 0,
        kHorizontalOverflow = 1
    };

    // Static and without a return value: the object to work on comes in as the first argument, and
    // its public fields are where a caller finds results.
    static void GetStringRenderInfo(ScriptingTextGenerator& generator, const std::string& text, Font* font, ColorRGBA32 color, int fontSize,
                                    float lineSpacing, int fontStyle, bool richText, bool bestFit, int minSize, int maxSize,
                                    VerticalWrapMode verticalWrapMode, HorizontalWrapMode horizontalWrapMode, bool fitExtentsToText,
                                    int anchor, const Vector2f& extents, const Vector2f& pivot, bool deviceColorOrder,
                                    bool continuePastHeight);
    void InitVerts(int n);
    void InitCharAndLineInfo(int lineCount, int charCount);

    dynamic_array<UI::UIVertex> vertices;
    dynamic_array<UICharInfo> characters;
    dynamic_array<UILineInfo> lines;
    // A new generator starts out not valid, with zero vertices and zero extents.
    bool valid = false;
    Vector2f rectExtents = Vector2f(0, 0);
    int vertexCount = 0;
    int fontSizeUsedForBestFit = 0;
};
} // namespace TextRenderingPrivate
