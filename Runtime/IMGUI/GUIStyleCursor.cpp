// The laid-out text of a style as text fields see it: the cursor's pixel
// position at a character index and back, the one-pixel cursor, the
// selection highlight and the composition underline, all drawn with the
// white texture under the text.
#include <algorithm>
#include <cmath>

#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Interfaces/ITextRendering.h"

namespace
{
// Multiplies channel by channel, alpha included, so opaque white changes nothing: (1, 0.5, 0, 1)
// tinted by (0.5, 0.5, 0.5, 0.5) gives (0.5, 0.25, 0, 0.5).
ColorRGBAf TintedBy(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// Fills a rectangle with one colour by tinting the white texture, with no borders. Without that
// texture nothing is drawn.
void DrawWhiteRect(const RectT<float>& rect, const ColorRGBAf& color)
{
    Texture2D* white = builtintex::GetWhiteTexture();
    if (white == nullptr)
        return;
    DrawGUITexture(rect, white, 0, 0, 0, 0, GUIColorToBytes(color), GetGUIBlendMaterial());
}

// Rect (10, 20, 100, 30) with padding 4 left and right and 2 top and bottom becomes (14, 22, 92,
// 26). Sizes are not clamped, so padding larger than the rect gives a negative width or height.
RectT<float> Padded(const RectT<float>& rect, const RectOffset& padding)
{
    return RectT<float>(rect.x + padding.left, rect.y + padding.top, rect.width - padding.left - padding.right,
                        rect.height - padding.top - padding.bottom);
}
} // namespace

// Lays the text out for the full rect, asks for the index's place within the padded rect, then
// adds both offsets. Without a text system or generator the answer is (0, 0), not the rect's
// corner.
Vector2f GUIStyle::GetCursorPixelPosition(const RectT<float>& rect, GUIContent& content, int index) const
{
    TextRendering::ITextRendering* text = TextRendering::GetITextRendering();
    TextRenderingPrivate::TextMeshGenerator* generator = text != nullptr ? GetGenerator(rect, content) : nullptr;
    if (generator == nullptr)
        return Vector2f(0, 0);
    return text->TMGenGetCursorPosition(generator, Padded(rect, m_Padding), index) + m_ContentOffset + m_ClipOffset;
}

// The reverse of GetCursorPixelPosition, so the offsets added there come off the point first: with
// a content offset of (5, 0), a click at x 25 is looked up at x 20. Without a generator the index
// is 0.
int GUIStyle::GetCursorStringIndex(const RectT<float>& rect, GUIContent& content, const Vector2f& point) const
{
    TextRendering::ITextRendering* text = TextRendering::GetITextRendering();
    TextRenderingPrivate::TextMeshGenerator* generator = text != nullptr ? GetGenerator(rect, content) : nullptr;
    if (generator == nullptr)
        return 0;
    return text->TMGenGetCursorIndexAtPosition(generator, Padded(rect, m_Padding), point - (m_ContentOffset + m_ClipOffset));
}

void GUIStyle::DrawCursor(GUIState& state, const RectT<float>& rect, GUIContent& content, int index, const ColorRGBAf& cursorColor) const
{
    // A disabled GUI shows no cursor.
    if (state.m_OnGUIState.m_Enabled == 0)
        return;
    const Vector2f p = GetCursorPixelPosition(rect, content, index);
    // GetCursorPixelPosition has added m_ClipOffset, which is removed here, so the one-pixel bar
    // is shifted by m_ContentOffset alone.
    DrawWhiteRect(RectT<float>(p.x - m_ClipOffset.x, p.y - m_ClipOffset.y, 1, GetLineHeight()),
                  TintedBy(cursorColor, state.m_OnGUIState.m_Color));
}

void GUIStyle::DrawWithTextSelection(GUIState& state, const RectT<float>& rect, GUIContent& content, bool isHover, bool isActive, bool on,
                                     bool hasKeyboardFocus, bool drawSelectionAsComposition, int firstSelectedCharacter,
                                     int lastSelectedCharacter, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    const float width = m_FixedWidth != 0 ? m_FixedWidth : rect.width;
    const float height = m_FixedHeight != 0 ? m_FixedHeight : rect.height;
    // Rounds halves upward, also below zero: 2.5 gives 3 and -2.5 gives -2. Position and size are
    // rounded separately, so x 10.4 and width 50.6 become 10 and 51.
    auto round = [](float v) { return std::floor(v + 0.5f); };
    const RectT<float> r(round(rect.x), round(rect.y), round(width), round(height));
    const GUIStyleState* styleState = GetGUIStyleState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, r, styleState);
    // Without keyboard focus the background and text still draw, but no cursor, highlight or
    // underline.
    if (hasKeyboardFocus)
    {
        if (drawSelectionAsComposition)
        {
            DrawTextUnderline(state, r, content, firstSelectedCharacter, lastSelectedCharacter, styleState);
            // Passing the last index twice takes the equal-index path of DrawTextSelection, which
            // puts a cursor at the end of the underlined text.
            DrawTextSelection(state, r, content, lastSelectedCharacter, lastSelectedCharacter, cursorColor, selectionColor);
        }
        else
            DrawTextSelection(state, r, content, firstSelectedCharacter, lastSelectedCharacter, cursorColor, selectionColor);
    }
    // Drawn last so that the text lies over the highlight.
    DrawContent(state, r, content, styleState);
}

namespace
{
// The horizontal extent text may use, with the clip applied when the style
// clips its text.
RectT<float> TextArea(const GUIStyle& style, GUIState& state, const RectT<float>& rect)
{
    const RectT<float>& visible = state.m_ClipState.GetVisibleRect();
    // Set even when the style does not clip, so drawing starts from the visible rectangle and not
    // from an earlier clip.
    GUIStyle::SetGUIClipRect(visible);
    const RectT<float> padded = Padded(rect, style.m_Padding);
    if (style.m_TextClipping == 0)
        return padded;
    // Intersects the padded rect with the visible one: padded x 14 to 106 and visible x 0 to 80
    // leave 14 to 80, a width of 66.
    const float left = std::max(padded.x, visible.x);
    const float top = std::max(padded.y, visible.y);
    const float right = std::min(padded.x + padded.width, visible.x + visible.width);
    const float bottom = std::min(padded.y + padded.height, visible.y + visible.height);
    const Vector2f offset = style.m_ContentOffset + style.m_ClipOffset;
    // The offsets move the area without resizing it. Where the two rects do not overlap the size
    // is held at 0 instead of going negative.
    const RectT<float> clipped(left + offset.x, top + offset.y, std::max(0.0f, right - left), std::max(0.0f, bottom - top));
    GUIStyle::SetGUIClipRect(clipped);
    return clipped;
}
} // namespace

void GUIStyle::DrawTextSelection(GUIState& state, const RectT<float>& rect, GUIContent& content, int first, int last,
                                 const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    if (state.m_OnGUIState.m_Enabled == 0)
        return;
    // Must come before the drawing below, because it also sets the clip rectangle.
    const RectT<float> area = TextArea(*this, state, rect);
    const float h = GetLineHeight();
    if (first == last)
    {
        Vector2f p = GetCursorPixelPosition(rect, content, first) - m_ClipOffset;
        // At the end of the text a cursor on the right edge would fall just outside the rect, so
        // it moves in by one pixel: with x 10 and width 100, 110 becomes 109.
        if (first == content.m_Text.length() && rect.x + rect.width <= p.x)
            p.x -= 1;
        DrawWhiteRect(RectT<float>(p.x, p.y, 1, h), TintedBy(cursorColor, state.m_OnGUIState.m_Color));
    }
    else
    {
        const ColorRGBAf color = TintedBy(selectionColor, state.m_OnGUIState.m_Color);
        // Ordering the indices makes a selection dragged backwards draw like one dragged forwards.
        const Vector2f a = GetCursorPixelPosition(rect, content, std::min(first, last)) - m_ClipOffset;
        const Vector2f b = GetCursorPixelPosition(rect, content, std::max(first, last)) - m_ClipOffset;
        // Equal heights mean both ends are on one line, and one rectangle is enough: from x 20 to
        // x 50 it is 31 wide, the end pixel included.
        if (a.y == b.y)
            DrawWhiteRect(RectT<float>(a.x, a.y, b.x - a.x + 1, h), color);
        else
        {
            // Several lines take up to three rectangles: the first line from the start to the
            // right edge, a full-width block, and the last line up to the end. With line height 16
            // and ends at y 0 and 32, the block covers y 16 to 32.
            DrawWhiteRect(RectT<float>(a.x, a.y, area.x + area.width - a.x, h), color);
            DrawWhiteRect(RectT<float>(area.x, a.y + h, area.width, b.y - a.y - h), color);
            // An end at the very start of a line selects nothing on it; the extra pixel of width
            // would otherwise leave a thin bar there.
            if (b.x != area.x)
                DrawWhiteRect(RectT<float>(area.x, b.y, b.x - area.x + 1, h), color);
        }
    }
    // Undoes the narrowing done in TextArea. Without clipping, the visible rectangle is already
    // set.
    if (m_TextClipping != 0)
        SetGUIClipRect(state.m_ClipState.GetVisibleRect());
}

void GUIStyle::DrawTextUnderline(GUIState& state, const RectT<float>& rect, GUIContent& content, int first, int last,
                                 const GUIStyleState* styleState) const
{
    if (state.m_OnGUIState.m_Enabled == 0)
        return;
    const RectT<float> area = TextArea(*this, state, rect);
    const ColorRGBAf textColor = styleState != nullptr ? styleState->m_TextColor : m_Normal.m_TextColor;
    // The underline follows the text, so it takes the content colour as well as the GUI colour;
    // the highlight takes the GUI colour alone.
    const ColorRGBAf color = TintedBy(TintedBy(textColor, state.m_OnGUIState.m_Color), state.m_OnGUIState.m_ContentColor);
    const float h = GetLineHeight();
    // At least one pixel: line height 16 gives 1, and 50 gives 1.5.
    const float thickness = std::max(1.0f, 0.03f * h);
    const float step = std::ceil(h);
    const Vector2f a = GetCursorPixelPosition(rect, content, std::min(first, last)) - m_ClipOffset;
    const Vector2f b = GetCursorPixelPosition(rect, content, std::max(first, last)) - m_ClipOffset;
    // The line's lower edge sits at 95% of the line height: with height 20 and thickness 1 it
    // spans 18 to 19 below the line's top.
    float y = a.y + 0.95f * h - thickness;
    float x = a.x;
    // A line step of 0 (no font) would never reach the last line.
    if (step > 0)
        for (float top = a.y; top < b.y - 0.01f; top += step, y += step)
        {
            // Lines before the last are underlined to the right edge. With tops at 0 and 32 and a
            // step of 16 this runs twice; the 0.01 slack in the test keeps a rounding error from
            // adding another line.
            DrawWhiteRect(RectT<float>(x, y, area.x + area.width - x + 1, thickness), color);
            x = area.x;
        }
    // The last line, or the sole one when both ends share a line.
    DrawWhiteRect(RectT<float>(x, y, b.x - x + 1, thickness), color);
    if (m_TextClipping != 0)
        SetGUIClipRect(state.m_ClipState.GetVisibleRect());
}
