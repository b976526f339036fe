/*
 * Keeps a current font and a current material for text and measures strings with the mesh
 * generator of the text-rendering module. Both settings are held as instance IDs and resolved
 * again at each get. The measuring functions go through Generate, which takes the font from
 * GetTextFont, and they return zero sizes or positions when there is no module or generator.
 */
#include "Runtime/IMGUI/TextUtil.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Utilities/LogAssert.h"

using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextMeshGenerator;

namespace
{
int s_CurrentFont = 0;
int s_CurrentMaterial = 0;
Font* s_DefaultTextFont = nullptr;

// A wrapWidth of 0 stands for no wrapping, which is what the callers pass for unwrapped text. Null
// when the text-rendering module is absent, so callers test the result.
TextMeshGenerator* Generate(const UTF16String& text, int anchor, float wrapWidth)
{
    TextRendering::ITextRendering* module = TextRendering::GetITextRendering();
    if (module == nullptr)
        return nullptr;
    return module->TMGenGet(text, GetTextFont(), anchor, 3, wrapWidth, 16, 1, false, true, ColorRGBA32(255, 255, 255, 255), 0, 0);
}
} // namespace

void SetTextFont(Font* font)
{
    s_CurrentFont = font != nullptr ? font->GetInstanceID() : 0;
}

Font* GetTextFont()
{
    // An ID that no longer resolves to a font, or the 0 of an unset one, falls through to the
    // default.
    if (Font* font = dynamic_pptr_cast<Font*>(PPtr<Font>(s_CurrentFont)))
        return font;
    if (s_DefaultTextFont != nullptr)
        return s_DefaultTextFont;
    Object* object = gBuiltinResourceManager != nullptr ? GetBuiltinResourceManager().GetResource(CLASS_Font, "Arial.ttf") : nullptr;
    // The class is checked before the static_cast, which would not notice a resource of another
    // type.
    if (object != nullptr && object->IsDerivedFrom(CLASS_Font))
        return s_DefaultTextFont = static_cast<Font*>(object);
    ErrorString("Couldn't load default font!");
    return nullptr;
}

void SetDrawTextMaterial(Material* material)
{
    s_CurrentMaterial = material != nullptr ? material->GetInstanceID() : 0;
}

Material* GetDrawTextMaterial()
{
    return dynamic_pptr_cast<Material*>(PPtr<Material>(s_CurrentMaterial));
}

Vector2f CalcTextSize(const UTF16String& text)
{
    TextMeshGenerator* generator = Generate(text, 9, 0);
    return generator != nullptr ? Vector2f(generator->bounds.width, generator->bounds.height) : Vector2f(0, 0);
}

float CalcTextHeight(const UTF16String& text, float width)
{
    TextMeshGenerator* generator = Generate(text, 9, width);
    return generator != nullptr ? generator->bounds.height : 0;
}

Vector2f GetCursorPosition(const RectT<float>& rect, const UTF16String& text, int anchor, bool wordWrap, int index)
{
    TextMeshGenerator* generator = Generate(text, anchor, wordWrap ? rect.width : 0);
    TextRendering::ITextRendering* module = TextRendering::GetITextRendering();
    if (generator == nullptr || module == nullptr)
        return Vector2f(0, 0);
    return module->TMGenGetCursorPosition(generator, rect, index);
}
