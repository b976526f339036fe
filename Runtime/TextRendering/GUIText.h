// The GUI text component (class 132): a string drawn over a camera's image
// by the camera's GUI layer, placed by its game object's transform in
// viewport coordinates. The text comes from the text mesh cache each time it
// is drawn; the component has no mesh of its own. Main thread only.
#pragma once

#include <string>
#include <utility>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class Material;

namespace TextRenderingPrivate
{
class Font;

class GUIText : public GUIElement
{
public:
    GUIText(MemLabelId label, ObjectCreationMode mode);
    ~GUIText() override;
    static int GetClassIDStatic() { return CLASS_GUIText; }
    int GetClassIDVirtualInternal() const override { return CLASS_GUIText; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;

    void RenderGUIElement(const RectT<float>& cameraRect) override;
    // The drawn text's rectangle in window pixels (the argument is unused).
    RectT<float> GetScreenRect(const RectT<float>& cameraRect) override;

    // The own font and material, else the fallbacks: the font's material,
    // then the default font and its material; (null, null) when the default
    // font or its material cannot be loaded.
    std::pair<Font*, Material*> GetFontAndMaterial();
    Font* GetFont() const;
    void SetFont(Font* font);
    Material* GetMaterial() { return GetFontAndMaterial().second; }
    void SetMaterial(Material* material);

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = static_cast<SInt16>(anchor); }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = static_cast<SInt16>(alignment); }
    Vector2f GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText) { m_RichText = richText; }

private:
    std::string m_Text;
    SInt16 m_Anchor = 0;
    SInt16 m_Alignment = 0;
    Vector2f m_PixelOffset = Vector2f(0.0f, 0.0f);
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    // A "PPtr<Font>" and a "PPtr<Material>", checked on use.
    PPtr<Object> m_Font;
    PPtr<Object> m_Material;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
    bool m_PixelCorrect = true;
    bool m_RichText = true;
};
} // namespace TextRenderingPrivate
