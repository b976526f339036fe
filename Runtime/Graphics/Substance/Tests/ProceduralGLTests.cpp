// A generated checker on the OpenGL device: the material's procedural
// texture, generated and uploaded by the procedural system, drawn by the
// material's own pass over a quad, against a PNG golden; the same frame when
// the texture is generated and drawn through the device client with and
// without its render thread.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Testing/SubstanceTestSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace substancefixture;

const int kFrameSize = 32;
const char* const kTextureShader = R"(Shader "Test/Procedural Texture" {
Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Pass { Cull Off SetTexture [_MainTex] { combine texture } } }
})";

class ProceduralGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSubstanceTestClassesOnce();
        Material::InitializeClass();
        Kromel::InitKromel();
        if (SharedTestGLDevice() == nullptr)
            GTEST_SKIP() << "no GL device";
        Kromel::ShaderPassContextStaticInitialize();
    }
    void TearDown() override { Material::ResetAllMaterialsCachedPasses(); }

    // A packed material of the checker output, drawing with the texture shader.
    ProceduralMaterial& Checker()
    {
        packagewriter::Graph graph = WallGraph("wall", 3);
        SubstanceArchive& package = fixture.Package({graph});
        ProceduralMaterial& material = fixture.Material(package, graph, {kCheckerUID});
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(kTextureShader);
        fixture.Adopt(*shader);
        material.ResetWithShader(shader);
        ProceduralTexture& texture = *material.GetTexturePointers()[0];
        texture.SetMipmaps(1);
        texture.GetSettings().m_FilterMode = 0;
        PackBatch({&material});
        return material;
    }

    // Generates the material's texture on the current device, then draws
    // the material's pass over a centred quad.
    std::vector<uint8_t> GenerateAndDraw(ProceduralMaterial& material)
    {
        material.GetTexturePointers()[0]->Invalidate();
        GenerateNow(*scope.system, material);
        material.SetTexture(Kromel::FastPropertyName("_MainTex"), material.GetTexturePointers()[0]);
        GfxDevice& device = GetGfxDevice();
        BeginClipSpaceFrame(device, kFrameSize);
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        const ChannelAssigns* channels = material.SetPass(0, Kromel::GetSharedPassContext(), 0, false);
        device.ImmediateBegin(kPrimitiveQuads, channels);
        const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
        for (const auto& c : corners)
        {
            device.ImmediateTexCoordAll(c[0] + 0.5f, c[1] + 0.5f, 0.0f);
            device.ImmediateVertex(c[0], c[1], 0.5f);
        }
        device.ImmediateEnd();
        std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    ScopedSubstanceSystem scope{false};
    SubstanceFixture fixture;
};

TEST_F(ProceduralGLTest, AGeneratedCheckerMatchesThePictureDirectlyAndThroughTheClient)
{
    KeepGfxDevices keep;
    ProceduralMaterial& material = Checker();
    const std::vector<uint8_t> direct = GenerateAndDraw(material);
    EXPECT_MATCHES_GOLDEN("Runtime/Graphics/Substance/Tests/Data/ProceduralChecker.png", direct.data(), kFrameSize, kFrameSize, 2, 0);

    InstallGLGfxDeviceFactory();
    for (const bool threaded : {false, true})
    {
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        ASSERT_NE(nullptr, client);
        SetGfxDevice(client);
        {
            ProceduralMaterial& again = Checker();
            EXPECT_TRUE(GenerateAndDraw(again) == direct) << (threaded ? "through the render thread" : "through the client");
            Material::ResetAllMaterialsCachedPasses();
            again.GetTexturePointers()[0]->RemoveTexture();
        }
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        UseSharedTestGLDevice();
    }
}
} // namespace
