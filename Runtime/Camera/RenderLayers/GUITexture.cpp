#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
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
} // namespace

Material* GetGUI2DMaterial()
{
    // A missing shader is looked for once (each failed look-up logs).
    static bool s_Missing = false;
    if (gGUI2DMaterial != nullptr || s_Missing)
        return gGUI2DMaterial;
    if (gBuiltinResourceManager == nullptr)
        return nullptr;
    Object* object = GetBuiltinResourceManager().GetResource(CLASS_Shader, "Internal-GUITexture.shader");
    if (object == nullptr || !object->IsDerivedFrom(CLASS_Shader))
    {
        s_Missing = true;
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
        for (int i = 0; i < 6; ++i)
            idx[i] = quad[i];
    }
    else
    {
        const float w = static_cast<float>(texture->GetDataWidth()), h = static_cast<float>(texture->GetDataHeight());
        const float xs[4] = {X0, X0 + leftBorder, X3 - rightBorder, X3};
        const float us[4] = {sx, sx + leftBorder / w, sx + sw - rightBorder / w, sx + sw};
        const float ys[4] = {Yb, Yb - bottomBorder, Yt + topBorder, Yt};
        const float vs[4] = {sy, sy + bottomBorder / h, sy + sh - topBorder / h, sy + sh};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                v[4 * j + i] = GUIVertex{xs[i], ys[j], 0, color, us[i], vs[j]};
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
    vbo.ReleaseChunk(vertexCount, indexCount);
    // The texture and its UV scale (the GUI texture properties of the sheet).
    material->SetTexture(Kromel::FastPropertyName("_MainTex"), texture);
    material->SetTextureScale(Kromel::FastPropertyName("_MainTex"), Vector2f(texture->GetUVScaleX(), texture->GetUVScaleY()));
    material->SetTextureOffset(Kromel::FastPropertyName("_MainTex"), Vector2f(0, 0));
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(kGUIVertexChannels);
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(kGUIVertexChannels, nullptr) : nullptr;
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
    {
        const ChannelAssigns* channels = material->SetPass(pass, Kromel::GetSharedPassContext(), 0);
        if (channels != nullptr)
            vbo.DrawChunk(*channels, declaration);
    }
}
