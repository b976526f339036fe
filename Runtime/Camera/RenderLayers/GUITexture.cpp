#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/TexEnv.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
Material* gGUI2DMaterial = nullptr;
Shader* gGUI2DShader = nullptr;

// Position, colour and one texture coordinate: 24 bytes.
const uint32_t kGUIVertexChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24, "a GUI vertex takes 24 bytes");

float Snap(float v)
{
    return std::floor(v + 0.5f);
}

int GUIMainTexName()
{
    static const int s_Name = Kromel::FastPropertyName("_MainTex").index;
    return s_Name;
}

VertexDeclaration* GUIVertexDeclaration()
{
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(kGUIVertexChannels);
    return format != nullptr ? format->GetVertexDeclaration(kGUIVertexChannels, nullptr) : nullptr;
}

bool GUIIsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

int GUIMipLevelOf(const Texture& texture)
{
    return texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
}

// data >> s over the GL size >> s; 1 when the GL size is gone at that level.
float GUIPaddedScale(int dataSize, int glSize, int shift)
{
    shift = std::clamp(shift, 0, 30);
    const int gl = glSize >> shift;
    return gl > 0 ? static_cast<float>(dataSize >> shift) / static_cast<float>(gl) : 1.0f;
}

// Sets "_MainTex" with its scale and offset. The power-of-two test reads the
// given sizes; the plain case scales by the texture's UV scale or not at all.
void SetMainTexture(Kromel::PropertySheet& sheet, Texture& texture, int width, int height, bool plainUsesUVScale)
{
    const int name = GUIMainTexName();
    sheet.SetTexture(name, &texture);
    const Kromel::PropertySheet::TextureProperty* property = sheet.FindTextureProperty(name);
    if (property == nullptr || property->texEnv == nullptr)
        return;
    const bool padded = texture.GetDimension() == kTexDim2D && !(GUIIsPowerOfTwo(width) && GUIIsPowerOfTwo(height)) &&
                        !texture.IsNPOTAllowed() && static_cast<int>(texture.GetUsageMode()) != 6;
    Vector4f scaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
    if (padded)
    {
        const int shift = GUIMipLevelOf(texture);
        scaleOffset.x = GUIPaddedScale(texture.GetDataWidth(), texture.GetGLWidth(), shift) * texture.GetUVScaleX();
        scaleOffset.y = GUIPaddedScale(texture.GetDataHeight(), texture.GetGLHeight(), shift) * texture.GetUVScaleY();
        property->texEnv->OverrideTextureInfo(texture.GetUnscaledTextureID(), scaleOffset.x, scaleOffset.y);
    }
    else if (plainUsesUVScale)
        scaleOffset = Vector4f(texture.GetUVScaleX(), texture.GetUVScaleY(), 0.0f, 0.0f);
    // The slot's own tiling stays whole: the published scale is the one above.
    sheet.SetTextureScale(name, 1.0f, 1.0f);
    sheet.SetTextureOffset(name, 0.0f, 0.0f);
    if (property->scaleOffsetValue != nullptr)
        *property->scaleOffsetValue = scaleOffset;
}

// The sixteen vertices and 54 indices of a nine-slice grid, row by row from
// the first row up.
void FillGUIGrid(GUIVertex* v, uint16_t* idx, const float xs[4], const float ys[4], const float us[4], const float vs[4], ColorRGBA32 color)
{
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            v[4 * j + i] = GUIVertex{xs[i], ys[j], 0.0f, color, us[i], vs[j]};
    int n = 0;
    for (int j = 0; j < 3; ++j)
    {
        for (int i = 0; i < 3; ++i)
        {
            const uint16_t a = static_cast<uint16_t>(4 * j + i);
            const uint16_t tri[6] = {a, uint16_t(a + 4), uint16_t(a + 1), uint16_t(a + 1), uint16_t(a + 4), uint16_t(a + 5)};
            for (uint16_t t : tri)
                idx[n++] = t;
        }
    }
}

uint8_t GUIColorByte(float c)
{
    // NaN clamps to 0.
    const float clamped = c >= 0.0f ? std::min(c, 1.0f) : 0.0f;
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}
} // namespace

Material* GetGUI2DMaterial()
{
    // A missing shader is looked for once (each failed look-up logs).
    static bool s_Missing = false;
    if (gGUI2DMaterial != nullptr || s_Missing)
        return gGUI2DMaterial;
    if (gBuiltinResourceManager == nullptr)
        return nullptr;
    // Looked up by hand: a player without the built-in file draws no GUI
    // textures, which is worth one warning, not an error per element.
    const int instanceID = GetBuiltinResourceManager().GetResourceInstanceID(CLASS_Shader, "Internal-GUITexture.shader");
    Object* object = instanceID != 0 ? static_cast<Object*>(PPtr<Object>(instanceID)) : nullptr;
    if (object == nullptr || !object->IsDerivedFrom(CLASS_Shader))
    {
        s_Missing = true;
        WarningString("The built-in GUI shader is missing: legacy GUI elements and screen quads draw nothing");
        return nullptr;
    }
    gGUI2DShader = static_cast<Shader*>(object);
    gGUI2DMaterial = Material::CreateMaterial(*gGUI2DShader, 61);
    return gGUI2DMaterial;
}

void ForgetGUI2DMaterial()
{
    gGUI2DMaterial = nullptr;
    gGUI2DShader = nullptr;
}

void SetGUI2DShaderForTests(Shader* shader)
{
    gGUI2DShader = shader;
    gGUI2DMaterial = shader != nullptr ? Material::CreateMaterial(*shader, 61) : nullptr;
}

void HandleGUITextureProps(Kromel::PropertySheet* sheet, Texture* texture)
{
    if (sheet != nullptr && texture != nullptr)
        SetMainTexture(*sheet, *texture, texture->GetDataWidth(), texture->GetDataHeight(), true);
}

void DrawGUITexture(const RectT<float>& screenRect, Texture* texture, ColorRGBA32 color, Material* material)
{
    DrawGUITexture(screenRect, texture, RectT<float>(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}

void DrawGUITexture(const RectT<float>& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                    ColorRGBA32 color, Material* material)
{
    DrawGUITexture(screenRect, texture, RectT<float>(0, 0, 1, 1), leftBorder, rightBorder, topBorder, bottomBorder, color, material);
}

void DrawGUITexture(const RectT<float>& screenRect, Texture* texture, const RectT<float>& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Material* material)
{
    Material* builtin = GetGUI2DMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        material = builtin;
    GfxDevice* devicePtr = GetUncheckedGfxDevice();
    if (material == nullptr || devicePtr == nullptr)
        return;
    GfxDevice& device = *devicePtr;
    if (gGraphicsCaps.needsVertexColorSwizzle)
        color = ColorRGBA32(color.b, color.g, color.r, color.a);
    const float X0 = Snap(screenRect.x), X3 = Snap(screenRect.x + screenRect.width);
    const float Yt = Snap(screenRect.y), Yb = Snap(screenRect.y + screenRect.height);
    const float sx = sourceRect.x, sy = sourceRect.y, sw = sourceRect.width, sh = sourceRect.height;
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertexOut = nullptr;
    void* indexOut = nullptr;
    const bool plain = leftBorder == 0 && rightBorder == 0 && topBorder == 0 && bottomBorder == 0;
    const uint32_t vertexCount = plain ? 4 : 16, indexCount = plain ? 6 : 54;
    if (!vbo.GetChunk(sizeof(GUIVertex), vertexCount, indexCount, kPrimitiveTriangles, &vertexOut, &indexOut))
        return;
    GUIVertex* v = static_cast<GUIVertex*>(vertexOut);
    uint16_t* idx = static_cast<uint16_t*>(indexOut);
    if (plain)
    {
        v[0] = GUIVertex{X0, Yb, 0, color, sx, sy};
        v[1] = GUIVertex{X3, Yb, 0, color, sx + sw, sy};
        v[2] = GUIVertex{X0, Yt, 0, color, sx, sy + sh};
        v[3] = GUIVertex{X3, Yt, 0, color, sx + sw, sy + sh};
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        std::copy(quad, quad + 6, idx);
    }
    else
    {
        const float w = static_cast<float>(texture->GetDataWidth()), h = static_cast<float>(texture->GetDataHeight());
        const float xs[4] = {X0, X0 + leftBorder, X3 - rightBorder, X3};
        const float us[4] = {sx, sx + leftBorder / w, sx + sw - rightBorder / w, sx + sw};
        const float ys[4] = {Yb, Yb - bottomBorder, Yt + topBorder, Yt};
        const float vs[4] = {sy, sy + bottomBorder / h, sy + sh - topBorder / h, sy + sh};
        FillGUIGrid(v, idx, xs, ys, us, vs, color);
    }
    vbo.ReleaseChunk(vertexCount, indexCount);
    // The material's own setter builds its sheet and marks it changed; the
    // scale and offset (padded textures) go onto that sheet.
    material->SetTexture(Kromel::FastPropertyName("_MainTex"), texture);
    HandleGUITextureProps(const_cast<Kromel::PropertySheet*>(material->GetProperties()), texture);
    VertexDeclaration* declaration = GUIVertexDeclaration();
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
    {
        device.AddSetPassStat();
        const ChannelAssigns* channels = material->SetPass(pass, Kromel::GetSharedPassContext(), 0);
        if (channels != nullptr)
            vbo.DrawChunk(*channels, declaration);
    }
}

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode)
    : GUIElement(label, mode), m_Color(0.5f, 0.5f, 0.5f, 0.5f), m_PixelInset(0, 0, 0, 0), m_CachedMipLevel(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    ReleaseSheet();
}

void GUITexture::ReleaseSheet()
{
    if (m_Sheet != nullptr)
        m_Sheet->Release(kMemShader);
    m_Sheet = nullptr;
}

void GUITexture::MainThreadCleanup()
{
    if (m_Sheet != nullptr)
        m_Sheet->MainThreadCleanup();
    GUIElement::MainThreadCleanup();
}

void GUITexture::Reset()
{
    GUIElement::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = RectT<float>(0, 0, 0, 0);
}

void GUITexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GUIElement::AwakeFromLoad(mode);
    BuildSheet();
}

Texture* GUITexture::GetTexture() const
{
    if (m_Texture.GetInstanceID() == 0)
        return nullptr;
    Object* object = m_Texture;
    return object != nullptr && object->IsDerivedFrom(CLASS_Texture) ? static_cast<Texture*>(object) : nullptr;
}

void GUITexture::SetTexture(Texture* texture)
{
    if (texture != nullptr)
    {
        m_Texture = PPtr<Object>(texture->GetInstanceID());
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
        m_CachedMipLevel = GUIMipLevelOf(*texture);
    }
    else
    {
        m_Texture = PPtr<Object>();
        m_CachedMipLevel = Texture::GetMasterTextureLimit();
    }
    BuildSheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    BuildSheet();
}

void GUITexture::BuildSheet()
{
    GetGUI2DMaterial();
    Texture* texture = GetTexture();
    if (texture == nullptr || gGUI2DShader == nullptr)
        return;
    ReleaseSheet();
    m_Sheet = gGUI2DShader->MakeProperties();
    ++m_SheetBuilds;
    SetMainTexture(*m_Sheet, *texture, m_CachedWidth, m_CachedHeight, false);
}

RectT<float> GUITexture::GetScreenRect(const RectT<float>& cameraRect)
{
    const Transform& transform = GetTransform();
    const Vector3f p = transform.GetPosition();
    const Vector3f s = transform.GetWorldScaleLossy();
    const float W = cameraRect.width, H = cameraRect.height;
    const RectT<float>& inset = m_PixelInset;
    const float xMin = (p.x - s.x * 0.5f) * W + inset.x;
    const float yMin = (p.y - s.y * 0.5f) * H + inset.y;
    const float xMax = (p.x + s.x * 0.5f) * W + (inset.x + inset.width);
    const float yMax = (p.y + s.y * 0.5f) * H + (inset.y + inset.height);
    return RectT<float>(xMin, yMin, xMax - xMin, yMax - yMin);
}

void GUITexture::RenderGUIElement(const RectT<float>& cameraRect)
{
    Texture* texture = GetTexture();
    GfxDevice* device = GetUncheckedGfxDevice();
    if (texture == nullptr || device == nullptr)
        return;
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight(), mip = GUIMipLevelOf(*texture);
    if (width != m_CachedWidth || height != m_CachedHeight || mip != m_CachedMipLevel || m_Sheet == nullptr)
    {
        m_CachedWidth = width;
        m_CachedHeight = height;
        m_CachedMipLevel = mip;
        BuildSheet();
    }
    DeviceMVPMatricesState saved(*device);
    LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), *device, true, false);
    DrawGUITexture(GetScreenRect(cameraRect));
}

void GUITexture::DrawGUITexture(const RectT<float>& r)
{
    GetGUI2DMaterial();
    Texture* texture = GetTexture();
    GfxDevice* devicePtr = GetUncheckedGfxDevice();
    if (gGUI2DShader == nullptr || m_Sheet == nullptr || texture == nullptr || devicePtr == nullptr)
        return;
    GfxDevice& device = *devicePtr;
    ColorRGBA32 color(GUIColorByte(m_Color.r), GUIColorByte(m_Color.g), GUIColorByte(m_Color.b), GUIColorByte(m_Color.a));
    if (gGraphicsCaps.needsVertexColorSwizzle)
        color = ColorRGBA32(color.b, color.g, color.r, color.a);
    const float X0 = Snap(r.x), X3 = Snap(r.x + r.width), Y0 = Snap(r.y), Y3 = Snap(r.y + r.height);
    const float L = static_cast<float>(m_LeftBorder), R = static_cast<float>(m_RightBorder);
    const float T = static_cast<float>(m_TopBorder), B = static_cast<float>(m_BottomBorder);
    const float w = static_cast<float>(texture->GetDataWidth()), h = static_cast<float>(texture->GetDataHeight());
    const float xs[4] = {X0, X0 + L, X3 - R, X3};
    const float ys[4] = {Y0, Y0 + B, Y3 - T, Y3};
    const float us[4] = {0.0f, L / w, 1.0f - R / w, 1.0f};
    const float vs[4] = {0.0f, B / h, 1.0f - T / h, 1.0f};
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertexOut = nullptr;
    void* indexOut = nullptr;
    if (!vbo.GetChunk(sizeof(GUIVertex), 16, 54, kPrimitiveTriangles, &vertexOut, &indexOut))
        return;
    FillGUIGrid(static_cast<GUIVertex*>(vertexOut), static_cast<uint16_t*>(indexOut), xs, ys, us, vs, color);
    vbo.ReleaseChunk(16, 54);
    VertexDeclaration* declaration = GUIVertexDeclaration();
    const Kromel::IntShader* shader = gGUI2DShader->GetShader();
    const int passCount = shader != nullptr && shader->GetSubShaderCount() > 0 ? shader->GetActiveSubShader().GetPassCount() : 0;
    const uint32_t stateKey = gGUI2DMaterial != nullptr ? gGUI2DMaterial->GetStateKeyHash() : 0;
    for (int pass = 0; pass < passCount; ++pass)
    {
        device.AddSetPassStat();
        const ChannelAssigns* channels = gGUI2DShader->SetPass(0, pass, stateKey, m_Sheet, Kromel::GetSharedPassContext());
        if (channels != nullptr)
            vbo.DrawChunk(*channels, declaration);
    }
}

template <class TransferFunction> void GUITexture::Transfer(TransferFunction& transfer)
{
    GUIElement::Transfer(transfer);
    transfer.TransferWithTypeString(m_Texture, "m_Texture", "PPtr<Texture>");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

Object* GUITexture::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(GUITexture, label)(label, mode);
}

void GUITexture::RegisterClass()
{
    GUIElement::RegisterClass();
    Object::RegisterClass(CLASS_GUITexture, CLASS_GUIElement, "GUITexture", sizeof(GUITexture), PRODUCE, false, false);
}

void GUITexture::CleanupClass()
{
    ForgetGUI2DMaterial();
}

void RegisterClass_GUITexture()
{
    RegisterInitializeClassCallback(CLASS_GUITexture, GUITexture::RegisterClass, nullptr, nullptr, GUITexture::CleanupClass);
}
