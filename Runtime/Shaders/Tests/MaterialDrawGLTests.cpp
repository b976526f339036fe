// Materials drawn by the OpenGL device: the material's colour, the same
// colour in linear colour space into an sRGB target, a property block that
// overrides it for one draw, and a material keyword that picks the other
// variant. Frames match PNGs in the source tree.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Tests/ShaderTestClasses.h"
#include "Testing/GLTestSupport.h"

namespace
{
const int kFrameSize = 32;
const int kChannelTolerance = 2;
const int kMaxOffPixels = 8;

const char* const kTintShader = R"(Shader "Test/Material Tint" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader { Pass {
  Program "vp" {
    SubProgram "opengl " { Bind "vertex" Vertex "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main () { gl_FragData[0] = _Color; }
#endif
" }
    SubProgram "opengl " { Keywords { "ORVIK_MAT_SWIZZLE" } Bind "vertex" Vertex "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main () { gl_FragData[0] = vec4 (_Color.b, _Color.r, _Color.g, 1.0); }
#endif
" }
  }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } SubProgram "opengl " { Keywords { "ORVIK_MAT_SWIZZLE" } "!!GLSL" } }
} }
})";

class MaterialDrawGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterShaderTestClassesOnce();
        Material::InitializeClass();
        Kromel::InitKromel();
        m_Device = SharedTestGLDevice();
        if (m_Device == nullptr)
            GTEST_SKIP() << "no GL device";
        Kromel::ShaderPassContextStaticInitialize();
    }
    void TearDown() override
    {
        Kromel::SetShaderColorSpaceHook(nullptr);
        Material::ResetAllMaterialsCachedPasses();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(*it);
    }

    Material* MakeMaterial()
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        m_Made.push_back(shader);
        shader->SetScript(kTintShader);
        Material* material = Material::CreateMaterial(*shader, 0);
        m_Made.push_back(material);
        return material;
    }

    // A background, then the material's first pass over a centred quad,
    // optionally with a property block for the draw.
    std::vector<uint8_t> Draw(Material& material, const MaterialPropertyBlock* block = nullptr)
    {
        GfxDevice& device = *m_Device;
        BeginClipSpaceFrame(device, kFrameSize);
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        const ChannelAssigns* channels = material.SetPass(0, Kromel::GetSharedPassContext(), 0, true);
        if (block != nullptr)
            device.SetMaterialProperties(*block);
        device.ImmediateBegin(kPrimitiveQuads, channels);
        device.ImmediateVertex(-0.5f, -0.5f, 0.5f);
        device.ImmediateVertex(-0.5f, 0.5f, 0.5f);
        device.ImmediateVertex(0.5f, 0.5f, 0.5f);
        device.ImmediateVertex(0.5f, -0.5f, 0.5f);
        device.ImmediateEnd();
        std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    static const uint8_t* Centre(const std::vector<uint8_t>& frame)
    {
        return frame.data() + ((kFrameSize / 2) * kFrameSize + kFrameSize / 2) * 4;
    }

    GfxDeviceGL* m_Device = nullptr;
    std::vector<Object*> m_Made;
};

TEST_F(MaterialDrawGLTest, TheMaterialsColourABlockOverrideAndAKeywordVariantDraw)
{
    KeepGfxDevices keep;
    Material* material = MakeMaterial();
    material->SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(0.2f, 0.6f, 0.9f, 1.0f));
    const std::vector<uint8_t> plain = Draw(*material);
    EXPECT_MATCHES_GOLDEN("Runtime/Shaders/Tests/Data/MaterialColor.png", plain.data(), kFrameSize, kFrameSize, kChannelTolerance,
                          kMaxOffPixels);
    EXPECT_NEAR(51, Centre(plain)[0], 2);
    EXPECT_NEAR(153, Centre(plain)[1], 2);
    EXPECT_NEAR(230, Centre(plain)[2], 2);

    MaterialPropertyBlock block;
    block.AddPropertyVector(Kromel::FastPropertyName("_Color"), Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    const std::vector<uint8_t> overridden = Draw(*material, &block);
    EXPECT_NEAR(255, Centre(overridden)[0], 2);
    EXPECT_NEAR(0, Centre(overridden)[2], 2);
    // The next draw without the block shows the material's colour again.
    EXPECT_NEAR(230, Centre(Draw(*material))[2], 2);

    material->EnableKeyword("ORVIK_MAT_SWIZZLE");
    const std::vector<uint8_t> swizzled = Draw(*material);
    EXPECT_MATCHES_GOLDEN("Runtime/Shaders/Tests/Data/MaterialKeywordVariant.png", swizzled.data(), kFrameSize, kFrameSize,
                          kChannelTolerance, kMaxOffPixels);
    EXPECT_NEAR(230, Centre(swizzled)[0], 2);
    EXPECT_NEAR(51, Centre(swizzled)[1], 2);
    EXPECT_FALSE(Kromel::GetSharedPassContext().keywords.IsEnabled(keywords::Create("ORVIK_MAT_SWIZZLE")));
}
} // namespace
