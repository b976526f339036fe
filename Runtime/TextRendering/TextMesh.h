// The text mesh component (class 102): text standing upright in its game
// object's local space. The text is generated through the text mesh cache
// and copied, transformed to the character size and anchored around the
// object's origin, into a mesh of the component's own that the game
// object's mesh renderer draws. Main thread only.
#pragma once

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"

class Mesh;

namespace TextRenderingPrivate
{
class Font;

class TextMesh : public Orvik::Component
{
public:
    TextMesh(MemLabelId label, ObjectCreationMode mode);
    ~TextMesh() override;
    static int GetClassIDStatic() { return CLASS_TextMesh; }
    int GetClassIDVirtualInternal() const override { return CLASS_TextMesh; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // Setters rebuild the mesh only when the value changes (a NaN float
    // always counts as a change).
    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text);
    // The set font when it loads, else the built-in default font.
    Font* GetFont() const;
    void SetFont(Font* font);
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size);
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style);
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment);
    float GetOffsetZ() const { return m_OffsetZ; }
    void SetOffsetZ(float offset);
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor);
    float GetCharacterSize() const { return m_CharacterSize; }
    void SetCharacterSize(float size);
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing);
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size);
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText);
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color);

    // The own mesh, made when missing.
    Mesh* GetMesh();
    // Hands the own mesh to the game object's mesh renderer and, when the
    // renderer's first material slot is empty or unloadable, the font's
    // material (active game objects only).
    void SetupMeshRenderer();
    // Generates the text and copies it into the own mesh.
    void ApplyToMesh();
    void DidAddComponent() { SetupMeshRenderer(); }

    // Rebuilds every loaded text mesh (after the font code flushed the cache).
    static void ApplyToAllTextMeshes();

private:
    std::string m_Text;
    float m_OffsetZ = 0.0f;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    SInt16 m_Anchor = 0;
    SInt16 m_Alignment = 0;
    float m_TabSize = 4.0f;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    bool m_RichText = true;
    // A "PPtr<Font>", checked on use.
    PPtr<Object> m_Font;
    ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
    Mesh* m_Mesh = nullptr;
};
} // namespace TextRenderingPrivate
