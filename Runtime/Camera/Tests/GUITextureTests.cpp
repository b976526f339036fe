// GUI textures and the free screen-quad forms on a device that keeps the
// vertices written into its dynamic buffer: pixel snapping, the nine-slice
// grid, the plain quad, crossing borders, the padded-texture scale, sheet
// rebuilds when the master texture limit changes, and the null texture.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Testing/BlitCopyTestSupport.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/LogCapture.h"

namespace
{
struct GUIVertexRecord
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

class CapturingVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType, void** outVertices,
                  void** outIndices) override
    {
        m_Stride = stride;
        m_Bytes.assign(size_t(stride) * maxVertices, 0);
        m_Indices.assign(maxIndices, 0);
        *outVertices = m_Bytes.data();
        *outIndices = m_Indices.data();
        return !refuse;
    }
    void ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) override
    {
        vertices.resize(verticesWritten);
        if (m_Stride == sizeof(GUIVertexRecord))
            std::memcpy(vertices.data(), m_Bytes.data(), verticesWritten * sizeof(GUIVertexRecord));
        indices.assign(m_Indices.begin(), m_Indices.begin() + indicesWritten);
    }
    void DrawChunk(const ChannelAssigns&, VertexDeclaration*) override { ++draws; }

    std::vector<GUIVertexRecord> vertices;
    std::vector<uint16_t> indices;
    int draws = 0;
    bool refuse = false;

private:
    uint32_t m_Stride = 0;
    std::vector<uint8_t> m_Bytes;
    std::vector<uint16_t> m_Indices;
};

class GUICaptureDevice : public CameraTestDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(CapturingVBO, kMemGfxDevice)(); }
    CapturingVBO& VBO() { return static_cast<CapturingVBO&>(GetDynamicVBO()); }
};

// A one-pass stand-in for the built-in GUI shader that the null device can use.
Shader& GUIShader()
{
    static Shader* s_Shader = nullptr;
    if (s_Shader == nullptr)
    {
        Kromel::InitKromel();
        s_Shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        s_Shader->SetScript("Shader \"T/GUITexture\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader { Pass { } } }");
    }
    return *s_Shader;
}

struct GUITextureTest : public ::testing::Test
{
    void SetUp() override
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        SetGUI2DShaderForTests(&GUIShader());
    }
    void TearDown() override
    {
        SetGUI2DShaderForTests(nullptr);
        Texture::SetMasterTextureLimit(0, false);
        // The vertex declarations belong to this test's device.
        GetMeshVertexFormatManager().ReleaseAll();
    }
    Texture2D& MakeTexture(int width, int height, bool mips = false)
    {
        Texture2D& texture = scope.objects.Make<Texture2D>(CLASS_Texture2D);
        texture.InitTexture(width, height, kTexFormatRGBA32, mips ? Texture2D::kMipmapMask : 0);
        return texture;
    }
    GUITexture& MakeElement(Texture* texture)
    {
        Orvik::GameObject& go = scope.objects.MakeGameObject(false);
        GUITexture& element = scope.objects.Make<GUITexture>(CLASS_GUITexture);
        go.AddComponentInternal(&element);
        element.SetTexture(texture);
        go.Activate();
        return element;
    }
    static std::vector<float> Column(const std::vector<GUIVertexRecord>& v, float GUIVertexRecord::*field, int first, int step)
    {
        std::vector<float> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(v[first + i * step].*field);
        return out;
    }

    CameraTestScope scope;
    GUICaptureDevice device;
};

TEST_F(GUITextureTest, TheFreeFormSnapsToWholePixelsAndDrawsAPlainQuadWithoutBorders)
{
    Texture2D& texture = MakeTexture(16, 16);
    const struct
    {
        float x;
        float expectedX0;
    } cases[] = {{10.5f, 11.0f}, {-0.5f, 0.0f}, {-0.6f, -1.0f}, {3.49f, 3.0f}};
    for (const auto& c : cases)
    {
        DrawGUITexture(RectT<float>(c.x, 20.0f, 30.0f, 40.0f), &texture, ColorRGBA32(255, 0, 0, 255));
        ASSERT_EQ(4u, device.VBO().vertices.size()) << c.x;
        EXPECT_EQ((std::vector<uint16_t>{0, 2, 1, 1, 2, 3}), device.VBO().indices);
        // Vertex 0 is the bottom-left corner where y grows downward: (X0, y + height).
        EXPECT_EQ(c.expectedX0, device.VBO().vertices[0].x) << c.x;
        EXPECT_EQ(60.0f, device.VBO().vertices[0].y);
        EXPECT_EQ(20.0f, device.VBO().vertices[2].y);
        EXPECT_EQ(0.0f, device.VBO().vertices[0].v);
        EXPECT_EQ(1.0f, device.VBO().vertices[2].v);
    }
}

TEST_F(GUITextureTest, BordersMakeTheSixteenVertexGridAndWideBordersCross)
{
    Texture2D& texture = MakeTexture(32, 16);
    // Borders (left 8, right 8, top 2, bottom 4) on a 10-pixel-wide rectangle: the inner columns cross.
    DrawGUITexture(RectT<float>(100, 50, 10, 40), &texture, 8, 8, 2, 4, ColorRGBA32(255, 255, 255, 255));
    const std::vector<GUIVertexRecord>& v = device.VBO().vertices;
    ASSERT_EQ(16u, v.size());
    ASSERT_EQ(54u, device.VBO().indices.size());
    EXPECT_EQ((std::vector<float>{100, 108, 102, 110}), Column(v, &GUIVertexRecord::x, 0, 1));
    EXPECT_EQ((std::vector<float>{0, 0.25f, 0.75f, 1}), Column(v, &GUIVertexRecord::u, 0, 1));
    // Rows from the bottom edge (larger y) upward.
    EXPECT_EQ((std::vector<float>{90, 86, 52, 50}), Column(v, &GUIVertexRecord::y, 0, 4));
    EXPECT_EQ((std::vector<float>{0, 0.25f, 1 - 0.125f, 1}), Column(v, &GUIVertexRecord::v, 0, 4));
    // The first quad and the last.
    const std::vector<uint16_t>& idx = device.VBO().indices;
    EXPECT_EQ((std::vector<uint16_t>{0, 4, 1, 1, 4, 5}), std::vector<uint16_t>(idx.begin(), idx.begin() + 6));
    EXPECT_EQ((std::vector<uint16_t>{10, 14, 11, 11, 14, 15}), std::vector<uint16_t>(idx.end() - 6, idx.end()));
}

TEST_F(GUITextureTest, AnElementDrawsItsGridEvenWithZeroBordersAndTintsWithItsClampedColour)
{
    Texture2D& texture = MakeTexture(16, 16);
    GUITexture& element = MakeElement(&texture);
    Transform& transform = element.GetTransform();
    transform.SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
    transform.SetLocalScale(Vector3f(0, 0, 1));
    element.SetPixelInset(RectT<float>(-32, -32, 64, 64));
    element.SetColor(ColorRGBAf(2.0f, 0.5f, -1.0f, 1.0f));
    element.RenderGUIElement(RectT<float>(0, 0, 800, 600));
    const std::vector<GUIVertexRecord>& v = device.VBO().vertices;
    ASSERT_EQ(16u, v.size());
    // A 64 x 64 square centred on the camera rectangle, inner lines on the outer ones.
    EXPECT_EQ((std::vector<float>{368, 368, 432, 432}), Column(v, &GUIVertexRecord::x, 0, 1));
    EXPECT_EQ((std::vector<float>{268, 268, 332, 332}), Column(v, &GUIVertexRecord::y, 0, 4));
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), v[5].color);
    EXPECT_EQ(1, device.VBO().draws);
}

TEST_F(GUITextureTest, APaddedTextureIsSampledOverItsDataArea)
{
    gGraphicsCaps.npotTextures = 0;
    Texture2D& padded = MakeTexture(6, 4);
    ASSERT_EQ(8, padded.GetGLWidth());
    GUITexture& element = MakeElement(&padded);
    const Kromel::PropertySheet::TextureProperty* property =
        element.GetPropertySheet()->FindTextureProperty(Kromel::FastPropertyName("_MainTex").index);
    ASSERT_NE(nullptr, property);
    EXPECT_FLOAT_EQ(0.75f * padded.GetUVScaleX(), property->scaleOffsetValue->x);
    EXPECT_FLOAT_EQ(1.0f * padded.GetUVScaleY(), property->scaleOffsetValue->y);

    // A power-of-two texture samples all of it.
    Texture2D& whole = MakeTexture(8, 4);
    GUITexture& other = MakeElement(&whole);
    property = other.GetPropertySheet()->FindTextureProperty(Kromel::FastPropertyName("_MainTex").index);
    ASSERT_NE(nullptr, property);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), *property->scaleOffsetValue);
}

TEST_F(GUITextureTest, AMasterTextureLimitChangeRebuildsTheSheetOnlyForATextureWithMips)
{
    Texture2D& withMips = MakeTexture(16, 16, true);
    Texture2D& withoutMips = MakeTexture(16, 16, false);
    ASSERT_TRUE(withMips.HasMipMap());
    GUITexture& a = MakeElement(&withMips);
    GUITexture& b = MakeElement(&withoutMips);
    const RectT<float> cameraRect(0, 0, 100, 100);
    a.RenderGUIElement(cameraRect);
    b.RenderGUIElement(cameraRect);
    const int buildsA = a.GetSheetBuildCount(), buildsB = b.GetSheetBuildCount();
    Texture::SetMasterTextureLimit(1, false);
    a.RenderGUIElement(cameraRect);
    b.RenderGUIElement(cameraRect);
    EXPECT_EQ(buildsA + 1, a.GetSheetBuildCount());
    EXPECT_EQ(buildsB, b.GetSheetBuildCount());
}

TEST_F(GUITextureTest, ANullTextureIsAnErrorAndARefusedChunkDrawsNothing)
{
    {
        LogCapture log;
        DrawGUITexture(RectT<float>(0, 0, 10, 10), nullptr, ColorRGBA32(255, 255, 255, 255));
        EXPECT_EQ(1, log.Count("DrawGUITexture: texture is null", LogType_Error));
    }
    EXPECT_EQ(0, device.VBO().draws);
    Texture2D& texture = MakeTexture(4, 4);
    DrawGUITexture(RectT<float>(0, 0, 10, 10), &texture, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(1, device.VBO().draws);
    device.VBO().draws = 0;
    device.VBO().refuse = true;
    DrawGUITexture(RectT<float>(0, 0, 10, 10), &texture, ColorRGBA32(255, 255, 255, 255));
    GUITexture& element = MakeElement(&texture);
    element.RenderGUIElement(RectT<float>(0, 0, 10, 10));
    EXPECT_EQ(0, device.VBO().draws);
    // An element without a texture draws nothing.
    device.VBO().refuse = false;
    MakeElement(nullptr).RenderGUIElement(RectT<float>(0, 0, 10, 10));
    EXPECT_EQ(0, device.VBO().draws);
}
} // namespace
