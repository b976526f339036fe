// Style drawing: the state to draw from the interaction flags, background,
// text and image, the placement of image and text, the GUI materials, the
// fonts and the built-in skin.
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIUtility.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Utilities/LogAssert.h"

using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextMeshGenerator;

namespace
{
// The three materials are made on first use by the getters near the end of the file and then
// shared by all styles, so a property set on one for a draw stays set for the next.
Material* kBlendMaterial = nullptr;
Material* kBlitMaterial = nullptr;
Material* kGUITextMaterial = nullptr;
// Fonts and skins are held as instance IDs, not pointers: an object destroyed in the meantime
// resolves to null at the next look-up instead of leaving a dangling pointer. 0 stands for none.
int s_DefaultFont = 0;
int s_BuiltinFont = 0;
int skinObject[3] = {0, 0, 0};

// Share of the free space put left of and above the content, indexed by alignment in rows of
// three. Alignment 5 gives 1 and 0.5: flush right, centred vertically.
const float kHorizontalFactor[9] = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};
const float kVerticalFactor[9] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1};

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// Returns null while the built-in resources are not up or when the shader is not among them, so
// callers must cope with a null material.
Material* MakeGUIMaterial(const char* shaderName)
{
    Material* material = nullptr;
    if (gBuiltinResourceManager != nullptr)
    {
        Object* object = GetBuiltinResourceManager().GetResource(CLASS_Shader, shaderName);
        if (object != nullptr && object->IsDerivedFrom(CLASS_Shader))
            material = Material::CreateMaterial(*static_cast<Shader*>(object), 61);
    }
    // Must come before GetClipTexture() is read below, so that the new material can be given the
    // clip texture.
    InitializeGUIClipTexture();
    // The GUI shaders declare the clip texture (default white) among their
    // properties: the material's own entry would hide the global one once the
    // built-in textures exist, and nothing would be clipped.
    if (material != nullptr && GUIStyle::GetClipTexture() != nullptr)
        material->SetTexture(Kromel::FastPropertyName("_GUIClipTexture"), GUIStyle::GetClipTexture());
    return material;
}
} // namespace

Texture* IMGUI::ResolveContentImage(const GUIContent& content)
{
    // Gives null both for no image and for an object that is not a texture; callers test the
    // result, not m_Image.
    return dynamic_pptr_cast<Texture*>(PPtr<Texture>(content.m_Image));
}

// Clamps each channel and rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, and 1 becomes
// 255.5, cut to 255. Values above 1 therefore cannot wrap round.
ColorRGBA32 GUIColorToBytes(const ColorRGBAf& c)
{
    // A NaN (from data or a script) reads as 0 rather than an undefined cast.
    auto byte = [](float v) { return static_cast<uint8_t>((std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f)) * 255.0f + 0.5f); };
    return ColorRGBA32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

bool GUIStyleState::HasBackground() const
{
    // The ID test comes first to spare the look-up for states without an image. A set ID whose
    // texture is gone, or is not a Texture2D, also counts as no background.
    return m_Background.GetInstanceID() != 0 && dynamic_pptr_cast<Texture2D*>(m_Background) != nullptr;
}

// ---------------------------------------------------------------------------
// Choosing the state

const GUIStyleState* GUIStyle::GetGUIStyleState(GUIState& state, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
{
    // The tests below run from weakest to strongest, each overwriting the candidate: hover, focus,
    // active, disabled. A state qualifies by its background image alone, so a hover state that has
    // just a text colour is passed over and its colour is not used either.
    const GUIStyleState* normal = on ? &m_OnNormal : &m_Normal;
    const GUIStyleState* hover = on ? &m_OnHover : &m_Hover;
    const GUIStyleState* active = on ? &m_OnActive : &m_Active;
    const GUIStyleState* focused = on ? &m_OnFocused : &m_Focused;
    const bool disabled = state.m_OnGUIState.m_Enabled == 0;
    const GUIStyleState* candidate = nullptr;
    if (isHover && hover->HasBackground())
        candidate = hover;
    if (hasKeyboardFocus)
    {
        // A focused control without a focused image borrows the hover image, even with the mouse
        // elsewhere.
        if (focused->HasBackground())
            candidate = focused;
        else if (hover->HasBackground())
            candidate = hover;
    }
    // Active also needs hover, so a pressed control drops its active look once the mouse is
    // dragged off it.
    if (isActive && isHover && active->HasBackground())
        candidate = active;
    if (disabled)
        candidate = normal;
    // A control that is on falls back to its on-normal state before plain normal. With no hover,
    // focus or press the candidate is still null here, so this is also the usual path for an idle
    // control that is on.
    if (on && (disabled || candidate == nullptr || !candidate->HasBackground()))
        candidate = &m_OnNormal;
    // The result is never null. Plain normal is returned even without a background, so callers
    // still get a text colour from it.
    return candidate != nullptr && candidate->HasBackground() ? candidate : &m_Normal;
}

// ---------------------------------------------------------------------------
// Drawing

void GUIStyle::Draw(GUIState& state, const RectT<float>& rect, GUIContent& content, int controlID, bool on) const
{
    // Turns the control's ID and the mouse position into the four flags that the other overload
    // draws from, then records the tooltips.
    const int hot = state.m_EternalGUIState->m_HotControl;
    bool isHover = false, isActive = false, overAndVisible = false;
    const bool inside = IMGUI::RectContains(rect, state.m_CurrentEvent->mousePosition);
    const bool enabled = state.m_OnGUIState.m_Enabled != 0;
    if (inside && state.m_ClipState.GetEnabled())
    {
        // Marked when the mouse is over the rect and the clip is enabled, whether or not the
        // control itself is enabled or another control is hot.
        state.m_MouseUsed = 1;
        overAndVisible = true;
        // While another control owns the mouse, this one shows no hover. With hot control 7,
        // control 7 can hover and control 8 cannot.
        isHover = hot == 0 || hot == controlID;
    }
    if (hot == controlID)
        isActive = enabled && inside;
    const bool hasKeyboardFocus =
        state.m_MultiFrameGUIState.m_KeyboardControl == controlID && enabled && state.m_OnGUIState.m_ShowKeyboardControl != 0;
    Draw(state, rect, content, isHover, isActive, on, hasKeyboardFocus);
    if (content.m_Tooltip.length() != 0)
    {
        // Uses overAndVisible rather than isHover, so the tooltip is recorded even while another
        // control is hot. A hot control keeps its tooltip when the mouse has left its rect.
        if (overAndVisible || isActive || hot == controlID)
            state.m_OnGUIState.SetMouseTooltip(content.m_Tooltip);
        if (hasKeyboardFocus)
            state.m_OnGUIState.SetKeyTooltip(content.m_Tooltip);
    }
}

void GUIStyle::Draw(GUIState& state, const RectT<float>& rect, GUIContent& content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus) const
{
    // A fixed size of 0 means not fixed: the caller's size is used on that axis.
    const float width = m_FixedWidth != 0 ? m_FixedWidth : rect.width;
    const float height = m_FixedHeight != 0 ? m_FixedHeight : rect.height;
    // The edges are rounded, not the size, so that rects sharing an edge still meet. With x 10.4
    // and width 20.3 the edges are 10 and 31, width 21; a neighbour starting at 30.7 also begins
    // at 31.
    const float left = std::floor(rect.x + 0.5f), top = std::floor(rect.y + 0.5f);
    const float right = std::floor(rect.x + width + 0.5f), bottom = std::floor(rect.y + height + 0.5f);
    const RectT<float> drawn(left, top, right - left, bottom - top);
    const RectT<float>& visible = state.m_ClipState.GetVisibleRect();
    // Skips controls wholly above or below the visible rect, such as rows scrolled out of a long
    // list. Written as a negated test so that a NaN coordinate, which fails every comparison, is
    // skipped too.
    if (!(visible.y <= bottom && top <= visible.y + visible.height))
        return;
    // With hover disallowed the active look goes as well, because GetGUIStyleState asks for hover
    // with it; focus and on are unaffected.
    const GUIStyleState* styleState =
        GetGUIStyleState(state, isHover && state.m_EternalGUIState->m_AllowHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, drawn, styleState);
    DrawContent(state, drawn, content, styleState);
}

void GUIStyle::DrawBackground(GUIState& state, const RectT<float>& rect, const GUIStyleState* styleState) const
{
    // Set before the early return, so the clip is the full visible rect even when there is no
    // background and DrawContent then leaves without setting one.
    SetGUIClipRect(state.m_ClipState.GetVisibleRect());
    if (styleState == nullptr || !styleState->HasBackground())
        return;
    ColorRGBAf tint = Multiply(state.m_OnGUIState.m_Color, state.m_OnGUIState.m_BackgroundColor);
    if (state.m_OnGUIState.m_Enabled == 0)
        tint.a *= 0.5f;
    // Overflow widens the image beyond the control without moving the content. At x 10, width 100
    // and overflow 4 on both sides, the image starts at 6 and is 108 wide.
    const RectT<float> grown(rect.x - m_Overflow.left, rect.y - m_Overflow.top, rect.width + m_Overflow.left + m_Overflow.right,
                             rect.height + m_Overflow.top + m_Overflow.bottom);
    Texture2D* background = styleState->m_Background;
    // The borders go in as left, right, top, bottom, not in the left, top order used for rects.
    DrawGUITexture(grown, background, m_Border.left, m_Border.right, m_Border.top, m_Border.bottom, GUIColorToBytes(tint),
                   GetGUIBlendMaterial());
}

// Measures text and image, has CalcContentRects place them, narrows the clip if the content is too
// large, then draws text first and image over it. The style's text colour tints the text alone;
// the image takes just the GUI colours.
void GUIStyle::DrawContent(GUIState& state, const RectT<float>& rect, GUIContent& content, const GUIStyleState* styleState) const
{
    const OnGUIState& on = state.m_OnGUIState;
    const ColorRGBAf guiContent = Multiply(on.m_Color, on.m_ContentColor);
    ColorRGBAf textColor = Multiply(styleState->m_TextColor, guiContent);
    ColorRGBAf imageTint = guiContent;
    if (on.m_Enabled == 0)
    {
        textColor.a *= 0.5f;
        imageTint.a *= 0.5f;
    }
    const RectT<float> padded(rect.x + m_Padding.left, rect.y + m_Padding.top, rect.width - m_Padding.left - m_Padding.right,
                              rect.height - m_Padding.top - m_Padding.bottom);
    TextMeshGenerator* generator = nullptr;
    Vector2f textSize(0, 0);
    // Without a generator the text size stays 0, which later keeps the text rect empty.
    if (m_ImagePosition != kImageOnly && content.m_Text.length() != 0)
    {
        generator = IMGUI::GetGenerator(padded, content, GetCurrentFont(), m_Alignment, m_WordWrap, m_RichText, GUIColorToBytes(textColor),
                                        m_FontSize, m_FontStyle, m_ImagePosition);
        if (generator != nullptr)
            textSize = Vector2f(generator->bounds.width, generator->bounds.height);
    }
    Texture* image = IMGUI::ResolveContentImage(content);
    Vector2f imageSize(0, 0);
    if (image != nullptr && m_ImagePosition != kTextOnly)
        imageSize = Vector2f(static_cast<float>(image->GetDataWidth()), static_cast<float>(image->GetDataHeight()));
    // A width of 0 means nothing to draw. CalcContentRects writes just the rects it has content
    // for, so both must start out empty.
    RectT<float> imageRect(0, 0, 0, 0), textRect(0, 0, 0, 0);
    float contentWidth = 0, contentHeight = 0;
    CalcContentRects(padded, imageSize, textSize, imageRect, textRect, contentWidth, contentHeight, m_ImagePosition, m_Alignment,
                     m_ContentOffset);
    const RectT<float>& visible = state.m_ClipState.GetVisibleRect();
    bool narrowed = false;
    // Content that fits needs no narrower clip. The test is on size alone, so a content offset
    // does not by itself cause clipping.
    if (m_TextClipping != 0 && (padded.width < contentWidth || padded.height < contentHeight))
    {
        // The clip window moves with the content offset, and m_ClipOffset shifts the window
        // without shifting the content.
        const float ox = padded.x + m_ContentOffset.x + m_ClipOffset.x;
        const float oy = padded.y + m_ContentOffset.y + m_ClipOffset.y;
        // Intersects the window with the visible rect. With visible 0 to 100 and a 50 wide window
        // at 80, the clip runs from 80 to 100; at 120 the difference is -20, which becomes 0, and
        // nothing is drawn.
        const float l = std::max(visible.x, ox), r = std::min(visible.x + visible.width, ox + padded.width);
        const float t = std::max(visible.y, oy), b = std::min(visible.y + visible.height, oy + padded.height);
        const float w = std::max(0.0f, r - l), h = std::max(0.0f, b - t);
        if (w == 0 || h == 0)
            return;
        SetGUIClipRect(RectT<float>(l, t, w, h));
        narrowed = true;
    }
    else
        SetGUIClipRect(visible);
    if (textRect.width != 0 && generator != nullptr)
        RenderText(textRect, *generator, textColor);
    if (imageRect.width != 0)
        DrawGUITexture(imageRect, image, 0, 0, 0, 0, GUIColorToBytes(imageTint), GetGUIBlendMaterial());
    // The clip rect is shared device state, so the narrowed one must not outlast this control.
    if (narrowed)
        SetGUIClipRect(visible);
}

// Pure layout, without drawing: shrinks the image to fit rect c, sizes the block of image and
// text, aligns the block, then places each part in it. p is the image position, a the alignment
// and o the content offset. Sizes of 0 mean that part is absent.
void GUIStyle::CalcContentRects(const RectT<float>& c, Vector2f imageSize, Vector2f textSize, RectT<float>& imageRect,
                                RectT<float>& textRect, float& contentWidth, float& contentHeight, int p, int a, Vector2f o)
{
    float iw = imageSize.x, ih = imageSize.y;
    const float tw = textSize.x, th = textSize.y;
    contentWidth = contentHeight = 0;
    // One scale for both sides keeps the proportions, apart from rounding to whole pixels.
    auto scaleImage = [&](float scale)
    {
        ih = std::floor(ih * scale + 0.5f);
        iw = std::floor(iw * scale + 0.5f);
    };
    switch (p)
    {
    case kImageLeft:
        // Text keeps its full width and the image takes what is left, never enlarged. In a 100 by
        // 20 rect with 70 wide text, a 40 by 40 image gets min(20/40, 30/40) = 0.5 and becomes 20
        // by 20. Text wider than the rect makes the scale negative, clamped to 0, and the image
        // vanishes.
        if (iw > 0)
            scaleImage(std::clamp(std::min(c.height / ih, (c.width - tw) / iw), 0.0f, 1.0f));
        contentWidth = iw + tw;
        contentHeight = std::max(th, ih);
        break;
    case kImageAbove:
        // The same rule turned upright: the text keeps its full height and the image shrinks into
        // the rest.
        if (iw > 0)
            scaleImage(std::clamp(std::min(c.width / iw, (c.height - th) / ih), 0.0f, 1.0f));
        contentWidth = std::max(tw, iw);
        contentHeight = ih + th;
        break;
    case kImageOnly:
        // No lower bound here: if padding makes the rect negative, iw turns negative and fails the
        // iw > 0 test below, so no image is placed.
        if (iw > 0)
            scaleImage(std::min(std::min(c.width / iw, c.height / ih), 1.0f));
        contentWidth = iw;
        contentHeight = ih;
        break;
    case kTextOnly:
        contentWidth = tw;
        contentHeight = th;
        break;
    default:
        break;
    }
    // An alignment outside the table is treated as top left instead of reading past its end.
    const bool known = a >= 0 && a <= 8;
    const float hf = known ? kHorizontalFactor[a] : 0, vf = known ? kVerticalFactor[a] : 0;
    // Rounded to whole pixels after all parts are summed. Content larger than the rect makes the
    // free space negative: 16 high in 10, centred, starts 3 above the rect and sticks out equally
    // on both sides.
    const float top = std::floor(o.y + (c.height - contentHeight) * vf + c.y + 0.5f);
    const float left = std::floor((c.width - contentWidth) * hf + c.x + o.x + 0.5f);
    switch (p)
    {
    case kImageLeft:
        // Image and text are centred on each other vertically, and the text starts one pixel after
        // the image. Continuing the example above, centred: left is 5, the image covers 5 to 25
        // and the text starts at 26.
        if (iw > 0)
            imageRect = RectT<float>(left, top + (contentHeight - ih) / 2, iw, ih);
        if (tw > 0)
            textRect = RectT<float>(iw > 0 ? left + iw + 1 : left, top + (contentHeight - th) / 2, tw, th);
        break;
    case kImageAbove:
        // The narrower of image and text is centred on the wider one whatever the alignment, which
        // moves the block as a whole.
        if (iw > 0)
            imageRect = RectT<float>(std::floor(left + (contentWidth - iw) / 2 + 0.5f), top, iw, ih);
        if (tw > 0)
            textRect = RectT<float>(std::floor(left + (contentWidth - tw) / 2 + 0.5f), top + ih, tw, th);
        break;
    case kImageOnly:
        if (iw > 0)
            imageRect = RectT<float>(std::floor(left + (contentWidth - iw) / 2 + 0.5f), top, iw, ih);
        break;
    case kTextOnly:
        if (tw > 0)
            textRect = RectT<float>(left, top, tw, th);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Text

void GUIStyle::RenderText(const RectT<float>& rect, TextMeshGenerator& generator, ColorRGBAf) const
{
    // Draws a mesh that is already built. The text colour was handed over when the generator was
    // requested, hence the unnamed colour parameter and the white _Color, which keeps the colour
    // from being applied twice.
    Material* material = GetGUITextMaterial();
    GfxDevice* device = GetUncheckedGfxDevice();
    if (material == nullptr || device == nullptr || generator.mesh == nullptr)
        return;
    material->SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
    // Set for every draw, since the material is shared by styles with different fonts.
    if (Font* font = GetCurrentFont())
        material->SetTexture(Kromel::FastPropertyName("_MainTex"), font->GetTexture());
    // The view matrix is replaced below by a plain shift that moves the mesh to its place in the
    // rect. Both matrices are put back at the end, or later draws would be shifted too.
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Vector2f offset = generator.GetTextOffset(rect);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(offset.x, offset.y, 0));
    device->SetViewMatrix(view);
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
    {
        const ChannelAssigns* channels = material->SetPass(pass, Kromel::GetSharedPassContext(), 0, true);
        if (channels != nullptr)
            DrawUtil::DrawTextMeshRaw(*channels, *generator.mesh, 13);
    }
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

namespace IMGUI
{
// Expects the rect with padding already removed. Works out the wrap width and asks the text module
// for a generator; null means there is no text to draw, and callers must check for it.
TextMeshGenerator* GetGenerator(const RectT<float>& rect, const GUIContent& content, Font* font, int anchor, bool wordWrap, bool richText,
                                ColorRGBA32 color, int fontSize, int fontStyle, int imagePosition)
{
    TextRendering::ITextRendering* text = TextRendering::GetITextRendering();
    if (text == nullptr)
        return nullptr;
    // Stays 0 when word wrap is off.
    float wrapWidth = 0;
    if (wordWrap)
    {
        if (imagePosition == kImageOnly)
            return nullptr;
        wrapWidth = rect.width;
        Texture* image = ResolveContentImage(content);
        if (imagePosition == kImageLeft && image != nullptr)
        {
            const float iw = static_cast<float>(image->GetDataWidth()), ih = static_cast<float>(image->GetDataHeight());
            if (iw > 0 && ih > 0)
            {
                // The text is not measured yet, so the image is scaled by the rect alone. In a 100
                // by 20 rect a 40 by 40 image becomes 20 wide, leaving 80 for wrapping. Text that
                // keeps within 80 then leaves CalcContentRects room for the same scale.
                const float scale = std::clamp(std::min(rect.width / iw, rect.height / ih), 0.0f, 1.0f);
                wrapWidth -= std::floor(iw * scale + 0.5f);
            }
        }
    }
    return text->TMGenGet(content.m_Text, font, anchor, 3, wrapWidth, 16, 1, richText, true, color, fontSize, fontStyle);
}
} // namespace IMGUI

TextMeshGenerator* GUIStyle::GetGenerator(const RectT<float>& rect, GUIContent& content) const
{
    const GUIState& state = GetGUIState();
    const OnGUIState& on = state.m_OnGUIState;
    // Same tint and half alpha as DrawContent, but with the normal state's text colour, as no
    // interaction flags are known here. The tint comes from the global GUI state.
    ColorRGBAf color = Multiply(Multiply(m_Normal.m_TextColor, on.m_Color), on.m_ContentColor);
    if (on.m_Enabled == 0)
        color.a *= 0.5f;
    return GetGenerator(rect, content, GUIColorToBytes(color));
}

TextMeshGenerator* GUIStyle::GetGenerator(const RectT<float>& rect, GUIContent& content, ColorRGBA32 color) const
{
    // Takes the outer rect and removes the padding exactly as DrawContent does, so text measured
    // here wraps at the same width as text drawn.
    const RectT<float> padded(rect.x + m_Padding.left, rect.y + m_Padding.top, rect.width - m_Padding.left - m_Padding.right,
                              rect.height - m_Padding.top - m_Padding.bottom);
    return IMGUI::GetGenerator(padded, content, GetCurrentFont(), m_Alignment, m_WordWrap, m_RichText, color, m_FontSize, m_FontStyle,
                               m_ImagePosition);
}

// ---------------------------------------------------------------------------
// Fonts

Font* GUIStyle::GetCurrentFont() const
{
    // The style's own font wins, then the default set by SetDefaultFont, then the built-in one.
    // The result is null when all three fail.
    if (Font* font = dynamic_pptr_cast<Font*>(m_Font))
        return font;
    if (Font* font = GetDefaultFont())
        return font;
    return GetBuiltinFont();
}

Font* GUIStyle::GetBuiltinFont()
{
    // The cached ID is resolved at each call, so a font that has been unloaded is fetched again. A
    // failed look-up stores 0, and the next call tries again and logs again.
    if (Font* font = dynamic_pptr_cast<Font*>(PPtr<Font>(s_BuiltinFont)))
        return font;
    Object* object = gBuiltinResourceManager != nullptr ? GetBuiltinResourceManager().GetResource(CLASS_Font, "Arial.ttf") : nullptr;
    Font* font = object != nullptr && object->IsDerivedFrom(CLASS_Font) ? static_cast<Font*>(object) : nullptr;
    s_BuiltinFont = font != nullptr ? font->GetInstanceID() : 0;
    if (font == nullptr)
        ErrorString("Couldn't load default font or font material!");
    return font;
}

void GUIStyle::SetDefaultFont(Font* font)
{
    // Passing null selects the built-in Arial by its ID, or no default while the built-in
    // resources are not up; GetCurrentFont then moves on to GetBuiltinFont.
    if (font != nullptr)
        s_DefaultFont = font->GetInstanceID();
    else
        s_DefaultFont = gBuiltinResourceManager != nullptr ? GetBuiltinResourceManager().GetResourceInstanceID(CLASS_Font, "Arial.ttf") : 0;
}

Font* GUIStyle::GetDefaultFont()
{
    return dynamic_pptr_cast<Font*>(PPtr<Font>(s_DefaultFont));
}

float GUIStyle::GetLineHeight() const
{
    Font* font = GetCurrentFont();
    if (font == nullptr)
        return 0;
    // Scales the font's line spacing to the style's size: size 20 with a font of size 10 and
    // spacing 12 gives 24. A 0 on either side means no scaling, which also rules out a division by
    // zero.
    if (m_FontSize != 0 && font->m_FontSize != 0)
        return m_FontSize * font->m_LineSpacing / font->m_FontSize;
    return font->m_LineSpacing;
}

// ---------------------------------------------------------------------------
// Small helpers

RectT<float> GUIStyle::ClampRect(const RectT<float>& rect) const
{
    // Applies the fixed sizes by the same rule as Draw, but without rounding to pixels.
    return RectT<float>(rect.x, rect.y, m_FixedWidth != 0 ? m_FixedWidth : rect.width, m_FixedHeight != 0 ? m_FixedHeight : rect.height);
}

void GUIStyle::SetStyleState(int index, ColorRGBAf textColor, Texture2D* background)
{
    // The order is part of the interface: 0 to 3 are the off states and adding 4 gives the
    // matching on state, so 1 is hover and 5 is on-hover. Any other index is ignored.
    GUIStyleState* states[8] = {&m_Normal, &m_Hover, &m_Active, &m_Focused, &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    if (index < 0 || index > 7)
        return;
    states[index]->m_TextColor = textColor;
    // A null background stores ID 0, which HasBackground reads as no image, so GetGUIStyleState
    // passes that state over.
    states[index]->m_Background = PPtr<Texture2D>(background != nullptr ? background->GetInstanceID() : 0);
}

void GUIStyle::SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const RectT<float>&)
{
    state.m_OnGUIState.SetMouseTooltip(tooltip);
}

// ---------------------------------------------------------------------------
// Materials and the skin

// A shader missing from the built-in resources is looked for once, not at
// every draw (each failed look-up logs an error).
Material* GetGUIBlendMaterial()
{
    static bool s_Tried = false;
    if (kBlendMaterial == nullptr && !s_Tried)
    {
        kBlendMaterial = MakeGUIMaterial("Internal-GUITextureClip.shader");
        // The attempt counts as failed only once the built-in resources exist; a draw made before
        // that leaves the flag clear and the next one tries again.
        s_Tried = kBlendMaterial == nullptr && gBuiltinResourceManager != nullptr;
    }
    return kBlendMaterial;
}

Material* GetGUIBlitMaterial()
{
    // Each getter has its own flag, so one missing shader does not stop the others from being
    // looked for.
    static bool s_Tried = false;
    if (kBlitMaterial == nullptr && !s_Tried)
    {
        kBlitMaterial = MakeGUIMaterial("Internal-GUITextureBlit.shader");
        s_Tried = kBlitMaterial == nullptr && gBuiltinResourceManager != nullptr;
    }
    return kBlitMaterial;
}

Material* GetGUITextMaterial()
{
    static bool s_Tried = false;
    // RenderText draws nothing while this material is null.
    if (kGUITextMaterial == nullptr && !s_Tried)
    {
        kGUITextMaterial = MakeGUIMaterial("Internal-GUITextureClipText.shader");
        s_Tried = kGUITextMaterial == nullptr && gBuiltinResourceManager != nullptr;
    }
    return kGUITextMaterial;
}

Object* GetBuiltinSkin(int index)
{
    // Only three slots: any other index has no skin.
    if (index < 0 || index > 2)
        return nullptr;
    // Slot 0 is checked by resolving its ID, so a skin that has been destroyed is loaded again,
    // not just one that was never loaded.
    if (InstanceIDToObject(skinObject[0]) == nullptr && gBuiltinResourceManager != nullptr)
    {
        // The skin reads its styles only when its script is in memory. A
        // resource file without them gives no skin, asked again quietly.
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        InstanceIDToObject(resources.GetResourceInstanceID(CLASS_MonoScript, "GUISkin"));
        Object* skin = InstanceIDToObject(resources.GetResourceInstanceID(CLASS_ZeruVizorozud, "GameSkin/GameSkin.guiskin"));
        skinObject[0] = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    return skinObject[index] != 0 ? InstanceIDToObject(skinObject[index]) : nullptr;
}

Object* GetDefaultSkin(int)
{
    // The argument is ignored: every caller gets slot 0.
    return GetBuiltinSkin(0);
}
