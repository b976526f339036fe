/*
 * Draws a string with a cached text mesh and reports the window rectangle it covers. Drawing and
 * measuring share one path: GetFontAndMaterial picks the font, TextMeshGenerator::Get returns the
 * mesh entry for the text and its settings, and the transform's position, read as a fraction of
 * the view, places it. Both then split on m_PixelCorrect: whole-pixel placement, or a size that
 * scales with the view. RenderGUIElement and GetScreenRect repeat the same placement arithmetic,
 * so a change to one has to be made in the other too.
 */
#include "Runtime/TextRendering/GUIText.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace TextRenderingPrivate
{
namespace
{
// The stored pointers are typed as plain objects, so the class is checked before the cast; an ID
// of 0, a missing object and an object of another class all come back as null.
template <class T> T* Resolve(const PPtr<Object>& pptr, int classID)
{
    if (pptr.GetInstanceID() == 0)
        return nullptr;
    Object* object = pptr;
    return object != nullptr && object->IsDerivedFrom(classID) ? static_cast<T*>(object) : nullptr;
}

Material* DefaultMaterialOf(Font& font)
{
    if (font.m_DefaultMaterial.GetInstanceID() == 0)
        return nullptr;
    Object* object = PPtr<Object>(font.m_DefaultMaterial.GetInstanceID());
    return object != nullptr && object->IsDerivedFrom(CLASS_Material) ? static_cast<Material*>(object) : nullptr;
}

// The default font once it was looked up with its material: a missing
// material is reported at that look-up only.
int s_KnownDefaultFontID = 0;

// Halves go up on both sides of zero (2.5 gives 3, -2.5 gives -2), whereas std::round would take
// -2.5 to -3 and make the step uneven around zero.
inline float RoundHalfUp(float v)
{
    return std::floor(v + 0.5f);
}
} // namespace

GUIText::GUIText(MemLabelId label, ObjectCreationMode mode) : GUIElement(label, mode) {}

GUIText::~GUIText() {}

void GUIText::RegisterClass()
{
    GUIElement::RegisterClass();
    Object::RegisterClass(CLASS_GUIText, CLASS_GUIElement, "GUIText", sizeof(GUIText), PRODUCE, false, false);
}

Object* GUIText::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(GUIText, label)(label, mode);
}

// Text, font, material, font size, style, colour and rich text are not touched here and keep the
// values they have.
void GUIText::Reset()
{
    GUIElement::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

template <class TransferFunction> void GUIText::Transfer(TransferFunction& transfer)
{
    GUIElement::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", static_cast<TransferMetaFlags>(2048));
    // The string's length varies, so the stream is aligned again before the fixed-size fields; the
    // two 16-bit values that follow fill four bytes together.
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", static_cast<TransferMetaFlags>(2048));
    transfer.Transfer(m_Alignment, "m_Alignment", static_cast<TransferMetaFlags>(2048));
    transfer.Transfer(m_PixelOffset, "m_PixelOffset", static_cast<TransferMetaFlags>(0x200000));
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    // The member is a PPtr<Object>, so the type name is given by hand for the data to name the
    // real class.
    transfer.TransferWithTypeString(m_Font, "m_Font", "PPtr<Font>", kNoTransferFlags);
    transfer.TransferWithTypeString(m_Material, "m_Material", "PPtr<Material>", kNoTransferFlags);
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
}

IMPLEMENT_OBJECT_SERIALIZE(GUIText)

Font* GUIText::GetFont() const
{
    if (Font* font = Resolve<Font>(m_Font, CLASS_Font))
        return font;
    return TextMeshGenerator::GetDefaultFont();
}

// Stores the instance ID alone; null becomes ID 0, which Resolve turns back into null, so the
// default font takes over.
void GUIText::SetFont(Font* font)
{
    m_Font = PPtr<Object>(font != nullptr ? font->GetInstanceID() : 0);
}

void GUIText::SetMaterial(Material* material)
{
    m_Material = PPtr<Object>(material != nullptr ? material->GetInstanceID() : 0);
}

// An own font without an own material first tries the font's material, then borrows the default
// font's. An own material without a font is paired with the default font.
std::pair<Font*, Material*> GUIText::GetFontAndMaterial()
{
    Font* font = Resolve<Font>(m_Font, CLASS_Font);
    Material* material = Resolve<Material>(m_Material, CLASS_Material);
    if (font != nullptr && material != nullptr)
        return {font, material};
    if (font != nullptr)
    {
        if (Material* fontMaterial = DefaultMaterialOf(*font))
            return {font, fontMaterial};
    }
    Font* defaultFont = TextMeshGenerator::GetDefaultFont();
    if (defaultFont == nullptr)
    {
        LogString("Couldn't load default font!");
        return {nullptr, nullptr};
    }
    Material* defaultMaterial = DefaultMaterialOf(*defaultFont);
    // The ID is stored before the material is tested, so the message appears once for a given
    // default font and again only after the default font changes.
    if (s_KnownDefaultFontID != defaultFont->GetInstanceID())
    {
        s_KnownDefaultFontID = defaultFont->GetInstanceID();
        if (defaultMaterial == nullptr)
        {
            LogString("Couldn't load default font material!");
            return {nullptr, nullptr};
        }
    }
    return {font != nullptr ? font : defaultFont, material != nullptr ? material : defaultMaterial};
}

void GUIText::RenderGUIElement(const RectT<float>& cameraRect)
{
    if (m_Text.empty())
        return;
    const std::pair<Font*, Material*> fm = GetFontAndMaterial();
    Font* font = fm.first;
    Material* material = fm.second;
    // The font and the material are tested separately because the pair can hold a font with a null
    // material.
    if (font == nullptr || material == nullptr)
        return;
    Transform* transform = QueryTransform();
    if (transform == nullptr)
        return;
    TextMeshGenerator* entry = TextMeshGenerator::Get(UTF16String(m_Text.c_str()), font, m_Anchor, m_Alignment, 0.0f, m_TabSize,
                                                      m_LineSpacing, m_RichText, m_PixelCorrect, m_Color, m_FontSize, m_FontStyle);
    if (entry == nullptr || entry->mesh == nullptr || entry->mesh->GetTotalIndexCount() == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved(device);
    const float w = entry->bounds.width, h = entry->bounds.height;
    Vector2f o = entry->GetTextOffset(RectT<float>(0.0f, 0.0f, -w, 2.0f * h));
    // Centred text moves by half its width and right-aligned text by its full width. Half of an
    // odd width ends in .5 (101 gives 50.5), so in pixel mode the sum is rounded to keep the
    // glyphs on whole pixels.
    if (m_Alignment == 1)
    {
        o.x += w * 0.5f;
        if (m_PixelCorrect)
            o.x = RoundHalfUp(o.x);
    }
    else if (m_Alignment == 2)
        o.x += w;

    const Vector3f p = transform->GetPosition();
    Matrix4x4f matrix;
    // The mesh's rows run downwards while the view's y axis runs upwards, so both branches scale y
    // by a negative factor. A vertex at y lands at ty + o.y - y in pixel mode.
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), device, true, false);
        // The position is a fraction of the camera's size and the offset is in pixels: 0.5 of an
        // 800 pixel width plus an offset of 10 gives 410.
        const float tx = RoundHalfUp(p.x * cameraRect.width + m_PixelOffset.x);
        const float ty = RoundHalfUp(p.y * cameraRect.height + m_PixelOffset.y);
        matrix.SetTranslate(Vector3f(tx, ty, 0.0f));
        matrix.Scale(Vector3f(1.0f, -1.0f, 1.0f));
        matrix.Translate(Vector3f(o.x, -o.y, 0.0f));
    }
    else
    {
        Matrix4x4f projection;
        // The view spans 0 to 1 on both axes, so the text grows and shrinks with the camera's
        // rectangle.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        const Vector3f scale = transform->GetWorldScaleLossy();
        const float ps = font->m_PixelScale;
        // With a pixel scale of 0.1 and a transform scale of 1, a is 0.005, so a text 100 units
        // wide covers half the view's width. b has the opposite sign, which flips y.
        const float a = ps * 0.05f * scale.x, b = ps * -0.05f * scale.y;
        matrix.SetTranslate(Vector3f(p.x + a * o.x, p.y - b * o.y, 0.0f));
        matrix.Scale(Vector3f(a, b, 1.0f));
    }
    // The whole placement goes into the view matrix and the cached mesh's vertices stay as they
    // are, so moving the text needs no new mesh.
    device.SetViewMatrix(matrix);

    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        // A pass that yields no channel assignments is skipped and the remaining passes are still
        // drawn.
        const ChannelAssigns* assigns = material->SetPass(pass, Kromel::GetSharedPassContext());
        if (assigns != nullptr)
            DrawUtil::DrawTextMeshRaw(*assigns, *entry->mesh, channels);
    }
}

// Measures against the window's size, not a camera's. Empty text, or a missing font, transform or
// mesh entry, gives an all-zero rectangle; a missing material alone does not matter, since just
// the font is used.
RectT<float> GUIText::GetScreenRect(const RectT<float>&)
{
    if (m_Text.empty())
        return RectT<float>(0.0f, 0.0f, 0.0f, 0.0f);
    Font* font = GetFontAndMaterial().first;
    Transform* transform = QueryTransform();
    if (font == nullptr || transform == nullptr)
        return RectT<float>(0.0f, 0.0f, 0.0f, 0.0f);
    TextMeshGenerator* entry = TextMeshGenerator::Get(UTF16String(m_Text.c_str()), font, m_Anchor, m_Alignment, 0.0f, m_TabSize,
                                                      m_LineSpacing, m_RichText, m_PixelCorrect, m_Color, m_FontSize, m_FontStyle);
    if (entry == nullptr)
        return RectT<float>(0.0f, 0.0f, 0.0f, 0.0f);
    const float w = entry->bounds.width, h = entry->bounds.height;
    const Vector2f o = entry->GetTextOffset(RectT<float>(0.0f, 0.0f, -w, 2.0f * h));
    const Rectf& window = GetRenderManager().GetWindowRect();
    const float W = window.width, H = window.height;
    const Vector3f p = transform->GetPosition();
    if (m_PixelCorrect)
    {
        const float x = RoundHalfUp(W * p.x + m_PixelOffset.x) + o.x;
        // y is the lower edge, as the text hangs down from its anchor point: in a window 600 high,
        // position 0.5 with no offsets and a height of 20 gives 280, so the text covers 280 to
        // 300.
        const float y = o.y + RoundHalfUp(p.y * H + m_PixelOffset.y) - h;
        return RectT<float>(x, y, w, h);
    }
    const Vector3f scale = transform->GetWorldScaleLossy();
    const float ps = font->m_PixelScale;
    const float a = ps * 0.05f * scale.x, b = scale.y * ps * -0.05f;
    const float x = (a * o.x + p.x) * W;
    float y = (p.y - b * o.y) * H;
    float height = h * b * H;
    const float width = w * a * W;
    // b is negative for a positive y scale, which makes the height negative. The rectangle is
    // turned over so that y is its lower edge: y 300 with height -20 becomes y 280 with height 20.
    if (height < 0.0f)
    {
        y += height;
        height = -height;
    }
    return RectT<float>(x, y, width, height);
}
} // namespace TextRenderingPrivate

void RegisterClass_GUIText()
{
    using TextRenderingPrivate::GUIText;
    // Hands over the registration function as a callback; the other three callbacks are left null.
    RegisterInitializeClassCallback(CLASS_GUIText, GUIText::RegisterClass, nullptr, nullptr, nullptr);
}
