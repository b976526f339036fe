/*
 * Turns text into one quad per position and places the block in a rectangle.
 * ScriptingTextGenerator::GetStringRenderInfo builds a NativeTextGenerator over its own vertex
 * array, calls Setup and, if a line fits, ProcessString, and repeats this with other sizes for
 * best fit. During layout y grows downwards; the last step adds the offset from GetTextOffset and
 * negates y. Quads, cursor positions, advances and line heights share the text position as index,
 * so markup, spaces and breaks need a quad too, or later line shifts would move the wrong ones.
 */
#include "Runtime/TextRendering/TextGenerator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Utilities/LogAssert.h"

namespace TextRenderingPrivate
{
// Halves go up for negative values too: 50.5 becomes 51 and -10.5 becomes -10.
float PixelCorrectRound(float value, bool pixelCorrect)
{
    return pixelCorrect ? std::floor(value + 0.5f) : value;
}

// Anchors 0 to 8 run row by row, three columns each; other values count as 0. Only the anchor's
// share is rounded, not the pivot's. For a 101 x 50 rectangle with 21 free, anchor 4 and pivot
// (0.5, 0.5), x = 51 - 50.5 = 0.5 and y = 11 - 25 = -14.
Vector2f GetTextOffset(const Vector2f& extents, float freeHeight, int anchor, const Vector2f& pivot, bool pixelCorrect)
{
    float x = 0.0f;
    if (anchor == 1 || anchor == 4 || anchor == 7)
        x = PixelCorrectRound(extents.x * 0.5f, pixelCorrect);
    else if (anchor == 2 || anchor == 5 || anchor == 8)
        x = PixelCorrectRound(extents.x, pixelCorrect);
    x -= extents.x * pivot.x;

    float y = 0.0f;
    if (anchor == 6 || anchor == 7 || anchor == 8)
        y = PixelCorrectRound(freeHeight, pixelCorrect);
    else if (anchor == 3 || anchor == 4 || anchor == 5)
        y = PixelCorrectRound(freeHeight * 0.5f, pixelCorrect);
    y -= (1.0f - pivot.y) * extents.y;
    return Vector2f(x, y);
}

namespace
{
TextFormat BaseFormat(int style, ColorRGBA32 color, int size)
{
    TextFormat format;
    format.style = style;
    format.color = color;
    format.size = size;
    format.material = 0;
    format.imageRect = Rectf(0, 0, 1, 1);
    return format;
}

// A size of 0 stands for the font's own size. The product is rounded to the nearest whole size: 15
// at scale 0.5 is 7.5 and gives 8.
int ScaledSize(Font* font, int fontSize, float sizeScale)
{
    const float size = static_cast<float>(fontSize != 0 ? fontSize : font->m_FontSize) * sizeScale;
    const float rounded = std::floor(size + 0.5f);
    // The glyph cache clamps sizes past its limit; here the conversion only
    // has to stay defined for NaN and huge products.
    if (rounded != rounded)
        return 0;
    return static_cast<int>(std::clamp(rounded, -1e9f, 1e9f));
}
} // namespace

// Lays nothing out yet. Members are initialised in the order the class declares them, so
// m_ScaledFontSize must be declared ahead of m_FormatStack, whose base format reads it. The vertex
// array belongs to the caller and must outlive the layout.
NativeTextGenerator::NativeTextGenerator(const UTF16String& text, Font* font, ColorRGBA32 color, int fontSize, const Vector2f& extents,
                                         bool richText, int fontStyle, float lineSpacing, int alignment, int tabSize, bool pixelCorrect,
                                         float sizeScale, bool deviceColorOrder, bool continuePastHeight,
                                         dynamic_array<UI::UIVertex>* vertices)
    : m_Text(text), m_Font(font), m_Extents(extents), m_RichText(richText), m_FontStyle(fontStyle), m_LineSpacing(lineSpacing),
      m_Alignment(alignment), m_TabSize(tabSize), m_PixelCorrect(pixelCorrect), m_SizeScale(sizeScale),
      m_DeviceColorOrder(deviceColorOrder), m_ContinuePastHeight(continuePastHeight), m_Vertices(vertices),
      m_ScaledFontSize(ScaledSize(font, fontSize, sizeScale)), m_FormatStack(BaseFormat(fontStyle, color, m_ScaledFontSize))
{
}

// m_Font->m_LineSpacing is the line height at the font's own size, m_LineSpacing a factor on top.
// With a font of size 16 and spacing 19, size 32 at factor 1 gives 38. A zero size falls back to
// the font's spacing, which also avoids a division by 0.
float NativeTextGenerator::LineHeightForSize(int size) const
{
    float h = (size != 0 && m_Font->m_FontSize != 0) ? static_cast<float>(size) * m_Font->m_LineSpacing / m_Font->m_FontSize
                                                     : m_Font->m_LineSpacing;
    return Roundf(h * m_LineSpacing);
}

// Returns whether one line of the base height fits. The arrays are sized even when it does not,
// because GetStringRenderInfo reads the cursor positions and advances in either case. Call it once
// per object: it turns m_TabSize from spaces into pixels.
bool NativeTextGenerator::Setup()
{
    if (m_RichText)
        GetFormatString(m_Text, m_FormatChanges, m_SizeScale);

    // Stays at INT_MAX when no markup sets a size, so the minimum taken for the base line height
    // then picks the text's own size.
    int minSize = INT_MAX;
    for (TextFormatChange& change : m_FormatChanges)
    {
        if (change.flags & kFormatSize)
        {
            const int s = change.format.size != 0 ? ScaledSize(m_Font, change.format.size, m_SizeScale) : m_ScaledFontSize;
            minSize = std::min(minSize, s);
        }
        if (change.flags & (kFormatMaterial | kFormatImage))
        {
            // The unsigned comparison catches negative indices as well, since they turn into very
            // large numbers.
            if (static_cast<unsigned>(change.format.material) >= static_cast<unsigned>(kMaxMaterials))
            {
                WarningString(Format("Only %d materials are allowed per TextMesh.", static_cast<int>(kMaxMaterials)));
                change.format.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.format.material + 1);
        }
    }

    // Caching new glyphs can rebuild the font texture in the middle of a layout, and text meshes
    // that callers still hold must outlive that. Keep glyph requests that can cause a rebuild
    // inside this bracket.
    SetDisableImmediateDestruction(true);
    const UInt16 space = 32;
    // The space is cached on its own because its width sets the tab stops even when the text
    // contains none.
    m_Font->CacheFontForText(&space, 1, m_ScaledFontSize, static_cast<unsigned>(m_FontStyle));
    m_Font->CacheFontForText(m_Text.data(), m_Text.length(), m_ScaledFontSize, static_cast<unsigned>(m_FontStyle), m_FormatChanges);
    SetDisableImmediateDestruction(false);

    float spaceWidth = m_Font->GetCharacterWidth(32, m_ScaledFontSize, static_cast<unsigned>(m_FontStyle));
    if (spaceWidth == 0.0f)
        spaceWidth = 4.0f;
    // A tab of 0 pixels (or a product too large for an int) stays defined:
    // every stop then lies at x = 0.
    const double tabPixels = static_cast<double>(m_TabSize) * static_cast<double>(spaceWidth);
    // Four spaces of 4.4 pixels make 17.6, cut to 17. The self-comparison turns NaN away.
    m_TabSize = (tabPixels == tabPixels && std::fabs(tabPixels) < static_cast<double>(INT_MAX)) ? static_cast<int>(tabPixels) : 0;

    m_BaseLineHeight = LineHeightForSize(std::min(minSize, m_ScaledFontSize));
    m_LineHeight = m_BaseLineHeight;
    m_PositionLineHeights.clear();
    m_Pen = Vector3f(0, 0, 0);

    m_CharCount = m_Text.length();
    // Indices have 16 bits and each position takes four vertices, plus four for the closing break:
    // 16382 characters need 65532 and pass, 16383 need 65536 and are cut. The 64-bit product
    // cannot overflow for very long texts.
    if (4 * static_cast<int64_t>(m_CharCount) + 4 > 65535)
    {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        m_CharCount = kMaxCharacters;
    }
    // Every entry gets a defined value: positions inside markup keep the
    // pen and an advance of 0.
    m_CursorPositions.resize_initialized(static_cast<size_t>(m_CharCount) + 1, Vector2f(0, 0));
    m_Advances.resize_initialized(static_cast<size_t>(m_CharCount) + 1, 0.0f);
    m_PositionLineHeights.reserve(static_cast<size_t>(m_CharCount) + 1);
    m_Vertices->resize_initialized(4 * static_cast<size_t>(m_CharCount) + 4);
    // Raw pointers into the caller's array: resizing it during the layout would leave them
    // dangling.
    m_VertexCursor = m_VertexBase = m_Vertices->data();

    m_Fits = m_BaseLineHeight <= m_Extents.y;
    return m_Fits;
}

// Swaps red and blue for devices that store them the other way round. Image quads pass always and
// so ignore m_DeviceColorOrder.
ColorRGBA32 NativeTextGenerator::VertexColor(ColorRGBA32 color, bool always) const
{
    if ((always || m_DeviceColorOrder) && gGraphicsCaps.needsVertexColorSwizzle)
        return ColorRGBA32(color.b, color.g, color.r, color.a);
    return color;
}

// A quad without area and without triangles: it draws nothing but keeps vertex 4 * i in step with
// text position i.
void NativeTextGenerator::WriteDegenerateQuad()
{
    for (int i = 0; i < 4; ++i)
        m_VertexCursor[i].position = m_Pen;
    m_VertexCursor += 4;
}

// Slot 2 starts at vertex 8 and gives the triangles 9, 10, 8 and 10, 11, 8. The length limit in
// Setup keeps these numbers within 16 bits.
void NativeTextGenerator::AddTriangles(int slot, int material)
{
    const UInt16 base = static_cast<UInt16>(4 * slot);
    dynamic_array<UInt16>& list = m_Indices[material];
    const UInt16 tri[6] = {static_cast<UInt16>(base + 1), static_cast<UInt16>(base + 2), base,
                           static_cast<UInt16>(base + 2), static_cast<UInt16>(base + 3), base};
    for (UInt16 index : tri)
        list.push_back(index);
}

// Both ends are inclusive and are clamped to the positions recorded so far; an empty range gives
// 0.
float NativeTextGenerator::MaxPositionLineHeight(int from, int to) const
{
    float h = 0.0f;
    const int last = std::min(to, static_cast<int>(m_PositionLineHeights.size()) - 1);
    for (int i = std::max(from, 0); i <= last; ++i)
        h = std::max(h, m_PositionLineHeights[static_cast<size_t>(i)]);
    return h;
}

// Applies the format changes due at the current position and steps over their markup. A tag of 7
// characters at position 3 fills positions 3 to 9, and layout goes on at 10. m_CharIndex can
// therefore reach m_CharCount in here, which is why ProcessString tests it again afterwards.
void NativeTextGenerator::ProcessFormatForPosition()
{
    while (m_FormatIndex < m_FormatChanges.size() && m_FormatChanges[m_FormatIndex].startPosition <= m_CharIndex)
    {
        const TextFormatChange& change = m_FormatChanges[m_FormatIndex];
        int end = m_CharIndex + std::max(change.skipLength, 0);
        // Markup that reaches past the laid-out text is not applied, and the changes after it are
        // dropped with it.
        const bool ranOff = end > m_CharCount;
        if (ranOff)
            end = m_CharCount;
        for (; m_CharIndex < end; ++m_CharIndex)
        {
            m_CursorPositions[m_CharIndex] = Vector2f(m_Pen.x, m_Pen.y);
            m_Advances[m_CharIndex] = 0.0f;
            WriteDegenerateQuad();
            m_PositionLineHeights.push_back(m_LineHeight);
        }
        if (ranOff)
        {
            m_FormatIndex = m_FormatChanges.size();
            break;
        }
        m_FormatStack.PushFormat(change);
        // An image takes over the last quad its tag wrote, the one at m_CharIndex - 1, so the
        // count of one quad per position still holds.
        if ((change.flags & kFormatImage) && !(change.flags & kFormatPop) && m_VertexCursor != m_VertexBase)
        {
            m_VertexCursor -= 4;
            const TextFormat& format = m_FormatStack.Current();
            const float fontSize = static_cast<float>(m_Font->m_FontSize);
            const float ascent = m_Font->m_Ascent;
            const float s = format.size != 0 ? static_cast<float>(format.size) : fontSize;
            const float h = fontSize == 0.0f ? ascent : s / fontSize * ascent;
            const Rectf& r = change.format.imageRect;
            // Keeps the proportions of the image rectangle: 1 x 0.5 at a height of 12 gives a
            // width of 24.
            float w = r.width / r.height * h;
            // An image of height 0 (or NaN) is an empty quad.
            if (!std::isfinite(w))
                w = 0.0f;
            // The image stands one font ascent below the pen and grows upwards from there, so a
            // larger size raises only its top edge.
            const float bottom = m_Pen.y + ascent, top = bottom - h;
            UI::UIVertex* v = m_VertexCursor;
            v[0].position = Vector3f(m_Pen.x, top, m_Pen.z);
            v[1].position = Vector3f(m_Pen.x + w, top, m_Pen.z);
            v[2].position = Vector3f(m_Pen.x + w, bottom, m_Pen.z);
            v[3].position = Vector3f(m_Pen.x, bottom, m_Pen.z);
            v[0].uv0 = Vector2f(r.x, r.y + r.height);
            v[1].uv0 = Vector2f(r.x + r.width, r.y + r.height);
            v[2].uv0 = Vector2f(r.x + r.width, r.y);
            v[3].uv0 = Vector2f(r.x, r.y);
            const ColorRGBA32 color = VertexColor(format.color, true);
            for (int i = 0; i < 4; ++i)
                v[i].color = color;
            m_VertexCursor += 4;
            m_Pen.x += Roundf(w);
            m_LineWidth = m_Pen.x;
            m_LineHeight = std::max(m_LineHeight, h);
            AddTriangles(m_CharIndex - 1, format.material);
        }
        ++m_FormatIndex;
    }
    // Recorded after the changes are applied, so the height belongs to the format that the
    // character at this position uses.
    m_PositionLineHeights.push_back(LineHeightForSize(m_FormatStack.Current().size));
}

// Runs one step past the last character; that extra step closes the last line like a line feed.
// Returns false when the text does not fit the height, either at once or, with
// m_ContinuePastHeight, after laying out the rest.
bool NativeTextGenerator::ProcessString()
{
    for (m_CharIndex = 0; m_CharIndex <= m_CharCount; ++m_CharIndex)
    {
        ProcessFormatForPosition();
        bool lineBreak = false;
        if (m_CharIndex < m_CharCount)
        {
            const int c = m_Text[m_CharIndex];
            m_CursorPositions[m_CharIndex] = Vector2f(m_Pen.x, m_Pen.y);
            if (c == 9)
            {
                if (!InsertTab())
                    return false;
            }
            else if (c == 32)
                InsertSpace();
            else if (c == 10)
                lineBreak = true;
            else if (!InsertCharacter(c))
                return false;
        }
        else
        {
            m_CursorPositions[m_CharCount] = Vector2f(m_Pen.x, m_Pen.y);
            lineBreak = true;
        }
        // InsertLineBreak reports whether another line would fit below. At the end of the text no
        // line follows, so a false there does not count against the fit.
        if (lineBreak && !InsertLineBreak())
        {
            m_Fits = m_Fits && m_CharIndex == m_CharCount;
            if (!m_ContinuePastHeight)
                return m_Fits;
        }
    }
    return m_Fits;
}

// Writes the glyph at the pen first and tests the width afterwards, so a wrap moves the new quad
// along with the word it belongs to. Returns false only when the wrapped line would pass the
// height and layout may not go on.
bool NativeTextGenerator::InsertCharacter(int c)
{
    const TextFormat& format = m_FormatStack.Current();
    Rectf r, t;
    bool flipped = false;
    m_Font->GetCharacterRenderInfo(static_cast<unsigned>(c), format.size, static_cast<unsigned>(format.style), r, t, flipped);
    float a = m_Font->GetCharacterWidth(static_cast<unsigned>(c), format.size, static_cast<unsigned>(format.style));
    if (m_PixelCorrect)
    {
        a = Roundf(a);
        r = Rectf(Roundf(r.x), Roundf(r.y), Roundf(r.width), Roundf(r.height));
    }
    m_Advances[m_CharIndex] = a;

    // Pair values are given at the font's own size: -2 at size 16 becomes -4 for text of size 32.
    // The shift moves the pen but is not part of the stored advance.
    if (!m_Font->m_KerningValues.empty() && m_PreviousChar != -1)
    {
        auto it = m_Font->m_KerningValues.find(std::make_pair(static_cast<UInt16>(m_PreviousChar), static_cast<UInt16>(c)));
        if (it != m_Font->m_KerningValues.end())
        {
            float k = it->second;
            if (m_ScaledFontSize != 0 && m_Font->m_FontSize != 0)
                k = Roundf(k * static_cast<float>(m_ScaledFontSize) / static_cast<float>(m_Font->m_FontSize));
            m_Pen.x += k;
        }
    }

    UI::UIVertex* v = m_VertexCursor;
    // Glyph rectangles measure y upwards while the pen's y grows downwards, hence the subtraction.
    const float x0 = m_Pen.x + r.x, x1 = x0 + r.width, y0 = m_Pen.y - r.y, y1 = m_Pen.y - (r.y + r.height);
    v[0].position = Vector3f(x0, y0, m_Pen.z);
    v[1].position = Vector3f(x1, y0, m_Pen.z);
    v[2].position = Vector3f(x1, y1, m_Pen.z);
    v[3].position = Vector3f(x0, y1, m_Pen.z);
    v[0].uv0 = Vector2f(t.x, t.y + t.height);
    v[1].uv0 = Vector2f(t.x + t.width, t.y + t.height);
    v[2].uv0 = Vector2f(t.x + t.width, t.y);
    v[3].uv0 = Vector2f(t.x, t.y);
    // Exchanging two opposite corners mirrors the texture about the other diagonal, as a glyph
    // stored turned in the texture needs.
    if (flipped)
        std::swap(v[0].uv0, v[2].uv0);
    const ColorRGBA32 color = VertexColor(format.color, false);
    for (int i = 0; i < 4; ++i)
        v[i].color = color;
    m_VertexCursor += 4;
    AddTriangles(m_CharIndex, format.material);

    m_LineHeight = std::max(m_LineHeight, m_PositionLineHeights[static_cast<size_t>(m_CharIndex)]);

    // A width of 0 or less turns wrapping off.
    if (m_Extents.x > 0.0f && m_Pen.x + a > m_Extents.x)
    {
        // The line has no space or tab to break at, so the break goes right before this character:
        // at width 50 and advances of 20, the third letter (40 + 20 > 50) opens the next line.
        if (m_WordStart == m_LineStart)
        {
            m_WordStart = m_CharIndex;
            m_WordWidth = 0.0f;
            m_WordStartX = m_WhitespaceStartX = m_Pen.x;
            m_WhitespaceStart = m_LineStart;
        }
        // H is the height of the line being closed, without the word that moves down; m_LineHeight
        // then becomes the height of the line that word opens.
        float H = m_WordStart > m_LineStart ? MaxPositionLineHeight(m_LineStart, m_WordStart - 1)
                                            : m_PositionLineHeights[static_cast<size_t>(m_LineStart)];
        m_LineHeight = std::max(m_BaseLineHeight, MaxPositionLineHeight(m_WordStart, m_CharIndex));
        bool cut = false;
        // Without room for the next line the word is not moved: the closed line keeps the part
        // before this character, so that part counts towards its height too.
        if (m_Pen.y + H + m_LineHeight > m_Extents.y)
        {
            m_Fits = false;
            if (!m_ContinuePastHeight)
            {
                cut = true;
                H = std::max(H, MaxPositionLineHeight(m_WordStart, m_CharIndex - 1));
            }
        }
        const float d = GetFontAscentForSize(H);
        if (d != 0.0f)
        {
            const int end = cut ? m_CharIndex : m_WordStart;
            OffsetPositions(Vector2f(0, d), m_LineStart, end - m_LineStart, true);
        }
        RegisterNewLine(m_LineStart, H);
        // The character that did not fit gives its quad back. Spaces right before it are left out
        // of the alignment.
        if (cut)
        {
            m_VertexCursor -= 4;
            FixLineOffset(m_Pen.x - m_WhitespaceWidth, m_LineStart, m_CharIndex - m_WhitespaceCount - m_LineStart);
            m_MaxLineWidth = std::max(m_MaxLineWidth, m_Pen.x);
            m_Pen.y += H;
            return false;
        }
        // Take "ab cd" with letters of 10, a space of 5 and width 40. At "d" the pen is at 35 and
        // 45 is too wide. The closed line is aligned by 20, the x where the space began, so
        // trailing spaces do not push it aside.
        FixLineOffset(m_WhitespaceStartX, m_LineStart, m_WordStart - m_LineStart);
        m_MaxLineWidth = std::max(m_MaxLineWidth, m_WordStartX);
        m_Pen.y += H;
        // In that example "cd" moves left by 25, the pen goes from 35 to 10, and adding the
        // advance of "d" makes it 20. m_WordStartX may be cleared only after these shifts.
        OffsetPositions(Vector2f(-m_WordStartX, H), m_WordStart, m_CharIndex - m_WordStart + 1, true);
        m_Pen.x -= m_WordStartX;
        m_LineWidth = m_WordWidth;
        m_LineStart = m_WhitespaceStart = m_WordStart;
        m_WordStartX = 0.0f;
    }

    m_WordWidth += a;
    m_Pen.x += a;
    // Spaces join the line width only once a character follows them, so trailing ones stay out of
    // it.
    m_LineWidth += m_WhitespaceWidth + a;
    m_WhitespaceWidth = 0.0f;
    m_WhitespaceCount = 0;
    m_PreviousChar = c;
    return true;
}

// Spaces do not wrap and may hang over the right edge; the next character triggers the break. Each
// one moves the possible break point to the position after it.
void NativeTextGenerator::InsertSpace()
{
    WriteDegenerateQuad();
    const TextFormat& format = m_FormatStack.Current();
    const float w = m_Font->GetCharacterWidth(32, format.size, static_cast<unsigned>(format.style));
    m_Advances[m_CharIndex] = w;
    // A width of 0 marks the start of a new run, whose first x is what a wrapped line is aligned
    // by.
    if (m_WhitespaceWidth == 0.0f)
    {
        m_WhitespaceStartX = m_Pen.x;
        m_WhitespaceStart = m_CharIndex;
    }
    m_WhitespaceWidth += w;
    m_WhitespaceCount += 1;
    m_WordStart = m_CharIndex + 1;
    m_WordWidth = 0.0f;
    m_Pen.x += w;
    m_WordStartX = m_Pen.x;
}

// Moves the pen to the next multiple of the tab width, strictly to its right: with stops every 32
// pixels, 10 goes to 32 and 32 goes to 64. A stop beyond the right edge makes the tab act as a
// line break.
bool NativeTextGenerator::InsertTab()
{
    if (m_WhitespaceWidth == 0.0f)
    {
        m_WhitespaceStartX = m_Pen.x;
        m_WhitespaceStart = m_CharIndex;
    }
    m_WhitespaceWidth = 0.0f;
    m_WhitespaceCount = 0;

    // The next stop, in doubles (whole numbers there are exact as far as a
    // float pen reaches) so far pens cannot overflow an integer; a tab of 0
    // pixels puts every stop at x = 0.
    float stop = 0.0f;
    if (m_TabSize != 0)
    {
        // Kerning can leave the pen below 0. The correction makes truncation round down there: -10
        // / 32 = -0.31 becomes -1.31, is cut to -1, and the stop is 0.
        double q = static_cast<double>(m_Pen.x) / m_TabSize;
        if (q < 0)
            q -= 0.99999994;
        const double n = std::trunc(q) + 1.0;
        stop = static_cast<float>(static_cast<double>(m_TabSize) * n);
    }
    if (m_Extents.x <= 0.0f || stop <= m_Extents.x)
    {
        m_Pen.x = stop;
        m_LineWidth = stop;
        WriteDegenerateQuad();
        m_WordStart = m_CharIndex + 1;
        m_WordWidth = 0.0f;
        m_WordStartX = m_Pen.x;
        return true;
    }
    WriteDegenerateQuad();
    m_Advances[m_CharIndex] = 0.0f;
    CloseLine(true);
    if (m_Pen.y + m_PositionLineHeights[static_cast<size_t>(m_CharIndex)] > m_Extents.y)
    {
        m_Fits = false;
        if (!m_ContinuePastHeight)
            return false;
    }
    RestartLine();
    return true;
}

// Finishes the line up to and including the current position: aligns it, lowers it to its
// baseline, records it and moves the pen down. The flag governs only the baseline shift of the
// cursors; alignment moves them in either case. RestartLine must come after, as it resets the
// height and width used here.
void NativeTextGenerator::CloseLine(bool shiftCursors)
{
    const int count = m_CharIndex - m_LineStart + 1;
    FixLineOffset(m_LineWidth, m_LineStart, count);
    const float d = GetFontAscentForSize(m_LineHeight);
    if (d != 0.0f)
        OffsetPositions(Vector2f(0, d), m_LineStart, count, shiftCursors);
    RegisterNewLine(m_LineStart, m_LineHeight);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    m_Pen.y += m_LineHeight;
}

// The next line begins after the current position. m_WordStartX and m_WordWidth may stay stale: a
// space, a tab or a break inside a word sets them before a wrap reads them.
void NativeTextGenerator::RestartLine()
{
    m_LineHeight = m_BaseLineHeight;
    m_Pen.x = 0.0f;
    m_LineWidth = 0.0f;
    m_WhitespaceWidth = 0.0f;
    m_WhitespaceCount = 0;
    m_WhitespaceStart = m_WordStart = m_LineStart = m_CharIndex + 1;
}

// The result says whether a further line of this position's height would fit. If not, and layout
// may not go on, the line state is left as it is because ProcessString stops.
bool NativeTextGenerator::InsertLineBreak()
{
    WriteDegenerateQuad();
    m_Advances[m_CharIndex] = 0.0f;
    CloseLine(false);
    const bool fitted = m_Pen.y + m_PositionLineHeights[static_cast<size_t>(m_CharIndex)] <= m_Extents.y;
    if (fitted || m_ContinuePastHeight)
    {
        RestartLine();
        return fitted;
    }
    return false;
}

void NativeTextGenerator::RegisterNewLine(int start, float height)
{
    m_LineStarts.push_back(start);
    m_LineHeights.push_back(height);
}

void NativeTextGenerator::FixLineOffset(float width, int start, int count)
{
    float dx = 0.0f;
    if (m_Alignment == 1)
        dx = Roundf(-width * 0.5f);
    else if (m_Alignment == 2)
        dx = -width;
    else
        return;
    OffsetPositions(Vector2f(dx, 0), start, count, true);
}

// Covers the positions start to start + count - 1, at four vertices each, and therefore relies on
// each position having written one quad.
void NativeTextGenerator::OffsetPositions(const Vector2f& offset, int start, int count, bool cursorsToo)
{
    if (count <= 0)
        return;
    UI::UIVertex* v = m_VertexBase + 4 * start;
    for (int i = 0; i < 4 * count; ++i)
    {
        v[i].position.x += offset.x;
        v[i].position.y += offset.y;
    }
    if (cursorsToo)
        for (int i = start; i < start + count; ++i)
            m_CursorPositions[i] += offset;
}

// Returns the shift of the baseline, not an ascent: how much lower it lies than at the font's own
// size. With size 16 and ascent 15, a line for size 32 gives (32 / 16 - 1) * 15 = 15. A font that
// is not dynamic uses the height beyond the base line instead.
float NativeTextGenerator::GetFontAscentForSize(float height) const
{
    if (m_Font->IsDynamic())
    {
        if (m_Font->m_FontSize == 0 || m_LineSpacing == 0.0f || m_Font->m_LineSpacing == 0.0f)
            return 0.0f;
        const float size = m_Font->GetFontSizeFromSpacing(height / m_LineSpacing);
        return Roundf((size / static_cast<float>(m_Font->m_FontSize) - 1.0f) * m_Font->m_Ascent);
    }
    return height - m_BaseLineHeight;
}

// The left edge mirrors the shifts of FixLineOffset: 0, minus half the width or minus the width.
// The pen's y is the sum of the closed lines' heights.
RectT<float> NativeTextGenerator::GetBounds() const
{
    const float w = Roundf(m_MaxLineWidth);
    switch (m_Alignment)
    {
    case 0:
        return RectT<float>(0, 0, w, m_Pen.y);
    case 1:
        return RectT<float>(-Roundf(m_MaxLineWidth * 0.5f), 0, w, m_Pen.y);
    case 2:
        return RectT<float>(-w, 0, w, m_Pen.y);
    default:
        return RectT<float>(0, 0, 0, m_Pen.y);
    }
}

void ScriptingTextGenerator::InitVerts(int n)
{
    vertices.resize_initialized(4 * static_cast<size_t>(std::max(n, 0)) + 4);
}

void ScriptingTextGenerator::InitCharAndLineInfo(int lineCount, int charCount)
{
    lines.resize_initialized(static_cast<size_t>(std::max(lineCount, 0)), UILineInfo{0, 0});
    characters.resize_initialized(static_cast<size_t>(std::max(charCount, 0)), UICharInfo{Vector2f(0, 0), 0.0f});
}

// Sets valid only at the very end, so a null font leaves it false with the other results
// untouched. Picks the size, lays the text out, then maps quads and cursors into the rectangle
// with the same offset and flip.
void ScriptingTextGenerator::GetStringRenderInfo(ScriptingTextGenerator& generator, const std::string& text, Font* font, ColorRGBA32 color,
                                                 int fontSize, float lineSpacing, int fontStyle, bool richText, bool bestFit, int minSize,
                                                 int maxSize, VerticalWrapMode verticalWrapMode, HorizontalWrapMode horizontalWrapMode,
                                                 bool fitExtentsToText, int anchor, const Vector2f& extents, const Vector2f& pivot,
                                                 bool deviceColorOrder, bool continuePastHeight)
{
    generator.valid = false;
    if (font == nullptr)
        return;
    int alignment = 0;
    if (anchor == 1 || anchor == 4 || anchor == 7)
        alignment = 1;
    else if (anchor == 2 || anchor == 5 || anchor == 8)
        alignment = 2;

    // An overflowing direction gets a limit so large that the fit tests pass; the real extents are
    // still used for placing the block.
    Vector2f layoutExtents = extents;
    if (verticalWrapMode == kVerticalOverflow)
        layoutExtents.y = 3.4028235e38f;
    if (horizontalWrapMode == kHorizontalOverflow)
        layoutExtents.x = 3.4028235e38f;

    const UTF16String utf16(text.c_str());
    // The vertex array is sized by the positions that get laid out, never by
    // the raw text length.
    const int positions = std::min(utf16.length(), static_cast<int>(NativeTextGenerator::kMaxCharacters));

    int s = fontSize != 0 ? fontSize : font->m_FontSize;
    const int limit = Font::kTextureSizeLimit;
    int loMin = minSize;
    int hiMax = std::max(maxSize, minSize);
    if (bestFit)
    {
        // Probed sizes stay in 1 .. the glyph-size limit: no probe divides
        // by 0 or converts an infinite size.
        loMin = std::clamp(minSize, 1, limit);
        hiMax = std::clamp(hiMax, loMin, limit);
        s = std::clamp(std::min(s, hiMax), loMin, limit);
    }
    generator.InitVerts(positions);

    // Each pass needs a fresh generator, because Setup and the layout change its state. All of
    // them write into the same vertex array, so the last one to run leaves the result.
    auto make = [&](int size, float scale)
    {
        return std::make_unique<NativeTextGenerator>(utf16, font, color, size, layoutExtents, richText, fontStyle, lineSpacing, alignment,
                                                     4, true, scale, deviceColorOrder, continuePastHeight, &generator.vertices);
    };

    std::unique_ptr<NativeTextGenerator> result;
    if (!bestFit)
    {
        result = make(s, 1.0f);
        if (result->Setup())
            result->ProcessString();
        generator.fontSizeUsedForBestFit = s;
    }
    else
    {
        // Binary search for the largest size that fits. With sizes 10 to 40, a start at 16 and 23
        // as the largest fit, it probes 16, 28, 22, 25, 23 and 24, then lays out 23 once more,
        // since the last probe may have been a size that failed.
        const int s0 = s;
        int lo = loMin, hi = hiMax, best = s0, size = s0;
        bool done = false;
        for (;;)
        {
            // The size is passed as a scale on the start size, so sizes set by markup shrink and
            // grow with it: 24 / 16 = 1.5.
            std::unique_ptr<NativeTextGenerator> probe = make(s0, static_cast<float>(size) / static_cast<float>(s0));
            bool ok = probe->Setup();
            ok = ok && probe->ProcessString();
            if (done)
            {
                result = std::move(probe);
                break;
            }
            if (ok)
            {
                lo = size;
                best = size;
            }
            else
                hi = size - 1;
            // Reached only when the first probe was at loMin and failed; the range then collapses
            // onto that size.
            if (hi < lo)
                lo = hi = loMin;
            generator.InitVerts(positions);
            probe.reset();
            // While the range is open, the midpoint below rounds up. Rounded down, a range of 23
            // to 24 would probe 23 for ever.
            if (hi == lo)
            {
                size = best;
                done = true;
            }
            else
                size = lo + (hi - lo + 1) / 2;
        }
        generator.fontSizeUsedForBestFit = size;
    }

    NativeTextGenerator& g = *result;
    // If a line is taller than the rectangle, middle and lower anchors become the upper one of
    // their column, so 7 turns into 1 and the text starts at the top edge.
    if (g.GetLineHeight() > layoutExtents.y && anchor >= 3 && anchor <= 8)
        anchor %= 3;
    const float textWidth = alignment <= 2 ? std::floor(g.GetMaxLineWidth() + 0.5f) : 0.0f;
    const float textHeight = g.GetPen().y;
    Vector2f rect = extents;
    if (fitExtentsToText && verticalWrapMode == kVerticalOverflow)
        rect.y = textHeight;
    if (fitExtentsToText && horizontalWrapMode == kHorizontalOverflow)
        rect.x = textWidth;
    generator.rectExtents = rect;
    // A rectangle shrunk to the text has no free height, so the anchor's row then makes no
    // difference.
    const Vector2f offset = GetTextOffset(rect, rect.y - textHeight, anchor, pivot, true);
    for (UI::UIVertex& v : generator.vertices)
    {
        v.position.x += offset.x;
        v.position.y = -(v.position.y + offset.y);
    }
    const int lineCount = static_cast<int>(g.m_LineStarts.size());
    // One entry more than there are characters, for the caret after the last one.
    generator.InitCharAndLineInfo(lineCount, g.GetCharCount() + 1);
    for (int i = 0; i <= g.GetCharCount(); ++i)
    {
        const Vector2f& c = g.m_CursorPositions[i];
        generator.characters[i] = UICharInfo{Vector2f(c.x + offset.x, -(c.y + offset.y)), g.m_Advances[i]};
    }
    for (int i = 0; i < lineCount; ++i)
    {
        const float h = g.m_LineHeights[i];
        // Converting a non-finite or huge float to int is undefined, so such heights are stored as
        // 0.
        const int height = std::isfinite(h) && std::fabs(h) < 2e9f ? static_cast<int>(h) : 0;
        generator.lines[i] = UILineInfo{g.m_LineStarts[i], height};
    }
    // Drops the spare vertices that no quad was written to.
    generator.vertexCount = g.GetVertexCount();
    generator.vertices.resize_initialized(static_cast<size_t>(generator.vertexCount));
    generator.valid = true;
}
} // namespace TextRenderingPrivate
