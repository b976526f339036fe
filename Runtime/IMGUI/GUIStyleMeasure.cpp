// Style measuring: the same generator, image sizes and padding as drawing.
#include <algorithm>

#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIUtility.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextMeshGenerator;

using IMGUI::ResolveContentImage;

Vector2f GUIStyle::CalcSize(GUIContent& content) const
{
    Texture* image = ResolveContentImage(content);
    // With both sides fixed the content cannot change the result, so no text is laid out.
    if (m_FixedWidth != 0 && m_FixedHeight != 0)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    float tw = 0, th = 0;
    if (content.m_Text.length() != 0 && m_ImagePosition != kImageOnly)
    {
        // The empty rect gives no width to fit, unlike CalcHeight, which passes the real one.
        if (TextMeshGenerator* generator = GetGenerator(RectT<float>(0, 0, 0, 0), content))
        {
            tw = generator->bounds.width;
            th = generator->bounds.height;
        }
    }
    float iw = 0, ih = 0;
    if (image != nullptr && m_ImagePosition != kTextOnly)
    {
        iw = static_cast<float>(image->GetDataWidth());
        ih = static_cast<float>(image->GetDataHeight());
    }
    Vector2f size(0, 0);
    switch (m_ImagePosition)
    {
    case kImageLeft:
        size = Vector2f(tw + iw, std::max(ih, th));
        break;
    case kImageAbove:
        size = Vector2f(std::max(iw, tw), th + ih);
        break;
    case kImageOnly:
        size = Vector2f(iw, ih);
        break;
    case kTextOnly:
        size = Vector2f(tw, th);
        break;
    default:
        break;
    }
    // Neither image nor text (as the style would show them): one empty line.
    const bool hasImage = image != nullptr && m_ImagePosition != kTextOnly;
    // An image hidden by kTextOnly counts as absent, while kImageOnly gets no empty line. An empty
    // label with line height 15 and padding 3 + 3 is thus 21 high and as wide as its padding.
    const bool hasText = content.m_Text.length() != 0;
    if (m_ImagePosition != kImageOnly && !hasImage && !hasText)
        size.y = GetLineHeight();
    // Padding is added to measured sides alone; a fixed side already stands for the whole control.
    size.x = m_FixedWidth != 0 ? m_FixedWidth : size.x + m_Padding.left + m_Padding.right;
    size.y = m_FixedHeight != 0 ? m_FixedHeight : size.y + m_Padding.top + m_Padding.bottom;
    return size;
}

float GUIStyle::CalcHeight(GUIContent& content, float width) const
{
    if (m_FixedHeight != 0)
        return m_FixedHeight;
    Texture* image = ResolveContentImage(content);
    // Read for each image position; the switch below leaves it out for kTextOnly.
    const float ih = image != nullptr ? static_cast<float>(image->GetDataHeight()) : 0;
    float th = 0;
    // The rect has the control's full width, padding not removed, as in the cursor code's calls to
    // GetGenerator.
    if (TextMeshGenerator* generator = GetGenerator(RectT<float>(0, 0, width, 1000), content))
        th = generator->bounds.height;
    float height = 0;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        height = std::max(ih, th);
        break;
    case kImageAbove:
        height = th + ih;
        break;
    case kImageOnly:
        height = ih;
        break;
    case kTextOnly:
        height = th;
        break;
    default:
        break;
    }
    return height + m_Padding.top + m_Padding.bottom;
}

void GUIStyle::CalcMinMaxWidth(GUIContent& content, float* minWidth, float* maxWidth) const
{
    // A fixed width leaves no range, so both results are equal.
    if (m_FixedWidth != 0)
    {
        *minWidth = *maxWidth = m_FixedWidth;
        return;
    }
    TextRendering::ITextRendering* text = TextRendering::GetITextRendering();
    if (text == nullptr)
        return;
    // Size and style apply together with the style's own font; with a fallback font both are
    // passed as 0.
    const bool ownFont = dynamic_pptr_cast<Font*>(m_Font) != nullptr;
    TextMeshGenerator* generator = text->TMGenGet(content.m_Text, GetCurrentFont(), m_Alignment, 3, 0, 16, 1, m_RichText, true,
                                                  ColorRGBA32(255, 255, 255, 255), ownFont ? m_FontSize : 0, ownFont ? m_FontStyle : 0);
    const float width = generator != nullptr ? generator->bounds.width : 0;
    // Wrapping text may shrink to 32, but text narrower than that keeps its width: 200 gives a
    // range of 32 to 200, and 20 gives 20 to 20.
    float mn = m_WordWrap && width >= 32 ? 32 : width;
    float mx = width;
    if (Texture* image = ResolveContentImage(content))
    {
        const float iw = static_cast<float>(image->GetDataWidth());
        // Image width is added beside the text, compared above it, and replaces the text for
        // kImageOnly. A range of 32 to 200 with an image 24 wide on the left becomes 56 to 224
        // before padding; kTextOnly leaves it unchanged.
        switch (m_ImagePosition)
        {
        case kImageOnly:
            mn = mx = iw;
            break;
        case kImageAbove:
            mn = std::max(mn, iw);
            mx = std::max(mx, iw);
            break;
        case kImageLeft:
            mn += iw;
            mx += iw;
            break;
        default:
            break;
        }
    }
    *minWidth = mn + m_Padding.left + m_Padding.right;
    *maxWidth = mx + m_Padding.left + m_Padding.right;
}

int GUIStyle::GetNumCharactersThatFitWithinWidth(const UTF16String& textString, float width) const
{
    TextRendering::ITextRendering* text = TextRendering::GetITextRendering();
    if (text == nullptr)
        return 0;
    // The given width is the control's, so padding comes off first: 100 with padding 4 + 4 leaves
    // 92 for characters.
    return text->FontGetNumCharactersThatFitWithinWidth(GetCurrentFont(), textString, width - (m_Padding.left + m_Padding.right),
                                                        m_FontSize, m_FontStyle);
}
