// The textured element of the legacy screen GUI (class 131): a texture drawn
// into the rectangle its transform's position and scale give in viewport
// space plus a pixel inset, tinted, optionally with borders that keep their
// pixel size (nine-slice). Also the free forms that draw a texture into a
// screen rectangle (in the current pixel coordinates) as a plain quad or a
// nine-slice grid. All draw through the built-in GUI material
// ("Internal-GUITexture.shader") unless the caller gives its own.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Material;
class Shader;
class Texture;
namespace Kromel
{
class PropertySheet;
}

class GUITexture : public GUIElement
{
public:
    GUITexture(MemLabelId label, ObjectCreationMode mode);
    ~GUITexture() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    void RenderGUIElement(const RectT<float>& cameraRect) override;
    // The element's rectangle relative to the camera rectangle's corner.
    RectT<float> GetScreenRect(const RectT<float>& cameraRect) override;
    RectT<float> CalculateDrawBox(const RectT<float>& cameraRect) { return GetScreenRect(cameraRect); }

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    const RectT<float>& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const RectT<float>& inset) { m_PixelInset = inset; }
    int GetLeftBorder() const { return m_LeftBorder; }
    int GetRightBorder() const { return m_RightBorder; }
    int GetTopBorder() const { return m_TopBorder; }
    int GetBottomBorder() const { return m_BottomBorder; }
    void SetBorders(int left, int right, int top, int bottom)
    {
        m_LeftBorder = left;
        m_RightBorder = right;
        m_TopBorder = top;
        m_BottomBorder = bottom;
    }

    // For tests: the sheet and how often it was built.
    const Kromel::PropertySheet* GetPropertySheet() const { return m_Sheet; }
    int GetSheetBuildCount() const { return m_SheetBuilds; }

    int GetClassIDVirtualInternal() const override { return CLASS_GUITexture; }
    static int GetClassIDStatic() { return CLASS_GUITexture; }
    static void RegisterClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    void BuildSheet();
    void ReleaseSheet();
    // The element's own nine-slice grid into the pixel rectangle.
    void DrawGUITexture(const RectT<float>& rect);

    int m_LeftBorder = 0;
    int m_RightBorder = 0;
    int m_TopBorder = 0;
    int m_BottomBorder = 0;
    // A "PPtr<Texture>", checked on use.
    PPtr<Object> m_Texture;
    ColorRGBAf m_Color;
    RectT<float> m_PixelInset;
    Kromel::PropertySheet* m_Sheet = nullptr;
    // What the sheet was built for.
    int m_CachedWidth = 0;
    int m_CachedHeight = 0;
    int m_CachedMipLevel = 0;
    int m_SheetBuilds = 0;
};

void DrawGUITexture(const RectT<float>& screenRect, Texture* texture, ColorRGBA32 color, Material* material = nullptr);
void DrawGUITexture(const RectT<float>& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                    ColorRGBA32 color, Material* material = nullptr);
void DrawGUITexture(const RectT<float>& screenRect, Texture* texture, const RectT<float>& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Material* material = nullptr);

// Sets the sheet's "_MainTex" to the texture with its scale and offset: a
// non-power-of-two texture stored padded in a power-of-two one is sampled
// over its data area only.
void HandleGUITextureProps(Kromel::PropertySheet* sheet, Texture* texture);

// The built-in GUI material, made on first call; null when its shader is
// missing from the built-in resources.
Material* GetGUI2DMaterial();
// Forgets the material (the GUI texture class's clean-up).
void ForgetGUI2DMaterial();
// For tests without a built-in resources file: the built-in GUI material
// made from this shader (null forgets it).
void SetGUI2DShaderForTests(Shader* shader);
