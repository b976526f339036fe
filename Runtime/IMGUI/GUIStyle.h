// The look of one kind of immediate-mode GUI control: eight interaction
// states (background and text colour), border, margin, padding and overflow,
// font, alignment, wrapping, clipping and the image's place beside the text.
// Drawing and measuring read the global GUI state. Main thread only.
#pragma once

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Mono/RectOffset.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GUIState;
class Texture;
class Texture2D;
class Object;
class Material;
namespace TextRenderingPrivate
{
class Font;
class TextMeshGenerator;
} // namespace TextRenderingPrivate

// Held as an int in m_ImagePosition and stored that way, so renumbering changes what saved styles
// mean. With text 40x16 and an image 32x32, CalcSize gives, before padding, 72x32 for kImageLeft,
// 40x48 for kImageAbove, 32x32 for kImageOnly and 40x16 for kTextOnly.
enum ImagePosition
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

// One interaction state's look. GUIStyle holds eight of these by value, and GetGUIStyleState hands
// out a pointer to a state, so that pointer must not outlive the style it came from.
struct GUIStyleState
{
    PPtr<Texture2D> m_Background;
    // Opaque black until data or SetStyleState says otherwise; drawing code multiplies it by the
    // GUI's colours.
    ColorRGBAf m_TextColor = ColorRGBAf(0, 0, 0, 1);

    // The background resolves (loaded or loadable).
    bool HasBackground() const;

    static const char* GetTypeString() { return "GUIStyleState"; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Background, "m_Background");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

class GUIStyle
{
public:
    GUIStyle() = default;
    GUIStyle(const GUIStyle&) = default;
    GUIStyle& operator=(const GUIStyle&) = default;

    // ---- drawing
    void Draw(GUIState& state, const RectT<float>& rect, GUIContent& content, int controlID, bool on) const;
    void Draw(GUIState& state, const RectT<float>& rect, GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus) const;
    // DrawWithTextSelection picks the state once and passes it to the background, the underline
    // and the content, so the parts of one control agree on their look.
    const GUIStyleState* GetGUIStyleState(GUIState& state, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;
    void DrawBackground(GUIState& state, const RectT<float>& rect, const GUIStyleState* styleState) const;
    void DrawContent(GUIState& state, const RectT<float>& rect, GUIContent& content, const GUIStyleState* styleState) const;
    static void CalcContentRects(const RectT<float>& contentRect, Vector2f imageSize, Vector2f textSize, RectT<float>& imageRect,
                                 RectT<float>& textRect, float& contentWidth, float& contentHeight, int imagePosition, int alignment,
                                 Vector2f contentOffset);
    void RenderText(const RectT<float>& rect, TextRenderingPrivate::TextMeshGenerator& generator, ColorRGBAf color) const;
    // Lays out the content's text for a control of this rect. The result can be null, and callers
    // in the measuring and cursor code then count the text as having no size or position.
    TextRenderingPrivate::TextMeshGenerator* GetGenerator(const RectT<float>& rect, GUIContent& content) const;
    TextRenderingPrivate::TextMeshGenerator* GetGenerator(const RectT<float>& rect, GUIContent& content, ColorRGBA32 color) const;

    // ---- measuring (GUIStyleMeasure.cpp)
    Vector2f CalcSize(GUIContent& content) const;
    float CalcHeight(GUIContent& content, float width) const;
    void CalcMinMaxWidth(GUIContent& content, float* minWidth, float* maxWidth) const;
    int GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const;

    // ---- text cursor and selection (GUIStyleCursor.cpp)
    Vector2f GetCursorPixelPosition(const RectT<float>& rect, GUIContent& content, int index) const;
    int GetCursorStringIndex(const RectT<float>& rect, GUIContent& content, const Vector2f& point) const;
    void DrawCursor(GUIState& state, const RectT<float>& rect, GUIContent& content, int index, const ColorRGBAf& cursorColor) const;
    // The drawing entry for a text field: background, then selection or composition marks, then
    // content.
    void DrawWithTextSelection(GUIState& state, const RectT<float>& rect, GUIContent& content, bool isHover, bool isActive, bool on,
                               bool hasKeyboardFocus, bool drawSelectionAsComposition, int firstSelectedCharacter,
                               int lastSelectedCharacter, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    // Equal indices mean a cursor and not an empty highlight. The two may come in either order.
    void DrawTextSelection(GUIState& state, const RectT<float>& rect, GUIContent& content, int first, int last,
                           const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    // A null styleState falls back to the text colour of m_Normal.
    void DrawTextUnderline(GUIState& state, const RectT<float>& rect, GUIContent& content, int first, int last,
                           const GUIStyleState* styleState) const;

    // ---- fonts
    TextRenderingPrivate::Font* GetCurrentFont() const;
    static TextRenderingPrivate::Font* GetBuiltinFont();
    // Null selects the built-in font.
    static void SetDefaultFont(TextRenderingPrivate::Font* font);
    static TextRenderingPrivate::Font* GetDefaultFont();
    float GetLineHeight() const;

    RectT<float> ClampRect(const RectT<float>& rect) const;
    void SetStyleState(int index, ColorRGBAf textColor, Texture2D* background);
    static void SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const RectT<float>& rect);

    // ---- the clip texture (GUIClipTexture.cpp)
    static void SetGUIClipRect(const RectT<float>& rect);
    // The clip rectangle is static, so styles share one. Code that narrows it for clipped text
    // puts the visible rectangle back before returning, or later drawing would be cut to the old
    // text area.
    static RectT<float> GetGUIClipRect();
    static Texture2D* GetClipTexture();

    static const char* GetTypeString() { return "GUIStyle"; }
    static constexpr bool MightContainPPtr() { return true; }
    // Fields must go through Transfer one by one: the stored order differs from the member order
    // (m_FontSize follows m_Font in the data but m_FixedHeight in memory), and m_ClipOffset is not
    // stored.
    static constexpr bool AllowTransferOptimization() { return false; }
    // The order of these calls is the stored layout. Streamed binary data is read in sequence, so
    // moving, adding or dropping a line shifts what is read after it.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Normal, "m_Normal");
        transfer.Transfer(m_Hover, "m_Hover");
        transfer.Transfer(m_Active, "m_Active");
        transfer.Transfer(m_Focused, "m_Focused");
        transfer.Transfer(m_OnNormal, "m_OnNormal");
        transfer.Transfer(m_OnHover, "m_OnHover");
        transfer.Transfer(m_OnActive, "m_OnActive");
        transfer.Transfer(m_OnFocused, "m_OnFocused");
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_Margin, "m_Margin");
        transfer.Transfer(m_Padding, "m_Padding");
        transfer.Transfer(m_Overflow, "m_Overflow");
        transfer.Transfer(m_Font, "m_Font");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        // The two bools before this take a byte each; padding the stream here lets the integer
        // that follows start on an aligned offset.
        transfer.Align();
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset");
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        // Pads after the two closing bools, so whatever is stored behind the style starts aligned.
        transfer.Align();
    }

    std::string m_Name;
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    RectOffset m_Border;
    // Space outside the control: CalcSize and CalcHeight leave it out of their results.
    RectOffset m_Margin;
    // Space between the control's rect and its content. Measuring adds it and the cursor code
    // subtracts it, so the two must stay in step.
    RectOffset m_Padding;
    RectOffset m_Overflow;
    // May fail to resolve; text then uses the font from GetCurrentFont, and CalcMinMaxWidth drops
    // m_FontSize and m_FontStyle to 0 with it.
    PPtr<TextRenderingPrivate::Font> m_Font;
    int m_Alignment = 0;
    // Besides wrapping, this lets CalcMinMaxWidth report a minimum width as small as 32.
    bool m_WordWrap = false;
    bool m_RichText = true;
    // 0 lets text run past the padded rect; another value makes the selection code clip to it.
    int m_TextClipping = 0;
    // Holds an ImagePosition value; the measuring switches give an unlisted number no content
    // size.
    int m_ImagePosition = 0;
    // Shifts the content without changing the measured size. It is added to cursor positions and
    // subtracted from points looked up in the text.
    Vector2f m_ContentOffset;
    // Working offset that is not stored. GetCursorPixelPosition adds it, and the cursor, selection
    // and underline code takes it off again before drawing.
    Vector2f m_ClipOffset;
    // 0 means not fixed. Another value replaces the measured width, padding included: with 100
    // here, text 50 wide and padding 4 + 4, CalcSize gives 100 and not 58.
    float m_FixedWidth = 0;
    // Works like m_FixedWidth, for the height; CalcHeight returns it without laying out any text.
    float m_FixedHeight = 0;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;
};

namespace IMGUI
{
// Takes the font and each text setting as arguments instead of reading them from a style.
TextRenderingPrivate::TextMeshGenerator* GetGenerator(const RectT<float>& rect, const GUIContent& content, TextRenderingPrivate::Font* font,
                                                      int anchor, bool wordWrap, bool richText, ColorRGBA32 color, int fontSize,
                                                      int fontStyle, int imagePosition);
} // namespace IMGUI

// The clip texture "OrvikGUIClip", made once; bound as "_GUIClipTexture".
void InitializeGUIClipTexture();
void GUIClipTexture(Texture2D* texture, unsigned char* pixel, int x, int y, int width, int height);

// The GUI materials, made on first call.
Material* GetGUIBlendMaterial();
Material* GetGUIBlitMaterial();
Material* GetGUITextMaterial();

// Hands the style's stored form to the script-field serializer, so that
// scripts' GUIStyle fields (a skin's styles) load from data.
void InstallGUIStyleScriptFieldTransfer();

// Built-in skins: only slot 0 is ever filled; an index outside 0..2 gives null.
Object* GetBuiltinSkin(int index);
Object* GetDefaultSkin(int);

// ColorRGBAf to bytes: clamped, times 255, plus 0.5, truncated.
ColorRGBA32 GUIColorToBytes(const ColorRGBAf& c);
