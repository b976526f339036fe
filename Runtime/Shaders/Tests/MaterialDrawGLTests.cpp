// Materials drawn by the OpenGL device: the material's colour, the same
// colour in linear colour space into an sRGB target, a property block that
// overrides it for one draw, and a material keyword that picks the other
// variant. Frames match PNGs in the source tree.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/RenderSurfacesGL.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/ShaderTestClasses.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Draws a quad with a material into a 32 by 32 frame, reads the pixels back and compares them with
// a golden image, with a few expected channel values or with another frame. The fixture makes a
// shader and a material per request and keeps both in m_Made for clean-up, while Draw does a whole
// frame on whichever device is current. That lets the last test run the same drawing code first on
// the GL device and then on a threaded client. Objects made on the client have to be destroyed
// before the client is deleted, so that test removes them itself and does not leave them to
// TearDown.
const int kFrameSize = 32;
// Leaves room for rounding: 0.9 is 229.5 in eight bits, so 229 and 230 are both right.
const int kChannelTolerance = 2;
const int kMaxOffPixels = 8;

// The keyword variant writes (b, r, g), so (0.2, 0.6, 0.9) comes out as (0.9, 0.2, 0.6), about
// (230, 51, 153), and cannot be taken for the plain result. Both stages sit in the text of the
// vertex entry, split by VERTEX and FRAGMENT; the fragment entries hold just the header but carry
// the same keyword, so both programs have a matching variant.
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
        // The skip returns from SetUp here, yet TearDown still runs; m_Made is empty then, so its
        // loop does nothing.
        if (m_Device == nullptr)
            GTEST_SKIP() << "no GL device";
        Kromel::ShaderPassContextStaticInitialize();
    }
    void TearDown() override
    {
        Material::ResetAllMaterialsCachedPasses();
        // Backwards, because MakeMaterial adds the shader before its material: the material goes
        // first and the shader it uses after it.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(*it);
    }

    // Adds exactly two objects to m_Made, the shader and then the material. The render thread test
    // counts on that when it removes the last two.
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
    // optionally with a property block for the draw, on the current device.
    std::vector<uint8_t> Draw(Material& material, const MaterialPropertyBlock* block = nullptr, bool allowRecording = true,
                              const GfxRenderTargetSetup* target = nullptr)
    {
        // Takes the current device and not m_Device, so the same code draws through the client
        // once that is installed.
        GfxDevice& device = GetGfxDevice();
        BeginClipSpaceFrame(device, kFrameSize);
        if (target != nullptr)
        {
            // Bound before the clear, so that the clear and the quad both land in the target. With
            // sRGB writes on, the linear values are encoded as they are stored.
            device.SetRenderTargets(*target);
            device.SetSRGBWrite(true);
        }
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        const ChannelAssigns* channels = material.SetPass(0, Kromel::GetSharedPassContext(), 0, allowRecording);
        // Set after SetPass and before the draw, so the block's values go on top of those the pass
        // has just applied.
        if (block != nullptr)
            device.SetMaterialProperties(*block);
        device.ImmediateBegin(kPrimitiveQuads, channels);
        // Corners at plus and minus 0.5 cover the middle half of the frame, pixels 8 to 23 of 32
        // on each axis. The centre pixel is well inside, and the border still shows the
        // background.
        device.ImmediateVertex(-0.5f, -0.5f, 0.5f);
        device.ImmediateVertex(-0.5f, 0.5f, 0.5f);
        device.ImmediateVertex(0.5f, 0.5f, 0.5f);
        device.ImmediateVertex(0.5f, -0.5f, 0.5f);
        device.ImmediateEnd();
        std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
        // Read while the target is still bound, so the pixels come from it and not from the back
        // buffer.
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        if (target != nullptr)
        {
            // The back buffer returns before the frame ends, which leaves the caller free to
            // destroy the target's surfaces after Draw.
            device.SetSRGBWrite(false);
            GfxRenderTargetSetup back;
            back.color[0] = device.GetBackBufferColorSurface();
            back.colorCount = 1;
            back.depth = device.GetBackBufferDepthSurface();
            device.SetRenderTargets(back);
        }
        device.EndFrame();
        return pixels;
    }

    static const uint8_t* Centre(const std::vector<uint8_t>& frame)
    {
        // Points at pixel (16, 16), byte (16 * 32 + 16) * 4 = 2112 of the frame. The pointer is
        // good as long as the vector lives; a frame passed straight from Draw lasts to the end of
        // that expression.
        return frame.data() + ((kFrameSize / 2) * kFrameSize + kFrameSize / 2) * 4;
    }

    GfxDeviceGL* m_Device = nullptr;
    std::vector<Object*> m_Made;
    ScopedColorSpace m_ColorSpace;
};

TEST_F(MaterialDrawGLTest, TheMaterialsColourABlockOverrideAndAKeywordVariantDraw)
{
    KeepGfxDevices keep;
    Material* material = MakeMaterial();
    material->SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(0.2f, 0.6f, 0.9f, 1.0f));
    const std::vector<uint8_t> plain = Draw(*material);
    EXPECT_MATCHES_GOLDEN("Runtime/Shaders/Tests/Data/MaterialColor.png", plain.data(), kFrameSize, kFrameSize, kChannelTolerance,
                          kMaxOffPixels);
    // The colour times 255: 0.2 gives 51, 0.6 gives 153 and 0.9 gives 229.5.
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
    // The keyword belongs to the material; if it stayed on in the shared context, later draws with
    // other materials would pick its variant too.
    EXPECT_FALSE(Kromel::GetSharedPassContext().keywords.IsEnabled(keywords::Create("ORVIK_MAT_SWIZZLE")));
}

TEST_F(MaterialDrawGLTest, ALinearSpaceColourStoredThroughAnSRGBTargetMatchesTheGammaSpaceDraw)
{
    if (!gGraphicsCaps.hasSRGBReadWrite)
        GTEST_SKIP() << "no sRGB render targets";
    KeepGfxDevices keep;
    const ColorRGBAf colour(0.2f, 0.6f, 0.9f, 1.0f);
    Material* gamma = MakeMaterial();
    gamma->SetColor(Kromel::FastPropertyName("_Color"), colour);
    const std::vector<uint8_t> gammaFrame = Draw(*gamma);

    // Switched before the second material gets its colour, because SetColor converts by the colour
    // space that is active when it is called.
    m_ColorSpace.Set(kLinearColorSpace);
    Material* linear = MakeMaterial();
    linear->SetColor(Kromel::FastPropertyName("_Color"), colour);
    GfxDevice& device = *m_Device;
    RenderSurfaceHandle color =
        device.CreateRenderColorSurface(device.CreateTextureID(), kFrameSize, kFrameSize, 1, 1, kTexDim2D, 0, kSurfaceCreateSRGB);
    RenderSurfaceHandle depth =
        device.CreateRenderDepthSurface(device.CreateTextureID(), kFrameSize, kFrameSize, 1, kTexDim2D, kDepthFormat24, 0);
    ASSERT_TRUE(color.IsValid());
    GfxRenderTargetSetup target;
    target.color[0] = static_cast<RenderSurfaceBase*>(color.object);
    target.colorCount = 1;
    target.depth = static_cast<RenderSurfaceBase*>(depth.object);
    const std::vector<uint8_t> linearFrame = Draw(*linear, nullptr, true, &target);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);

    // The live value is the linear one; the target stores it encoded again.
    EXPECT_NEAR(0.0331f, linear->GetProperties()->FindVector(Kromel::FastPropertyName("_Color").index)->x, 1e-3f);
    EXPECT_MATCHES_GOLDEN("Runtime/Shaders/Tests/Data/MaterialColor.png", linearFrame.data(), kFrameSize, kFrameSize, kChannelTolerance,
                          kMaxOffPixels);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(Centre(gammaFrame)[channel], Centre(linearFrame)[channel], kChannelTolerance) << channel;
}

TEST_F(MaterialDrawGLTest, RecordedAndAppliedPassesGiveTheSameFrameThroughTheRenderThread)
{
    KeepGfxDevices keep;
    const Kromel::FastPropertyName colorName("_Color");
    Material* direct = MakeMaterial();
    direct->SetColor(colorName, ColorRGBAf(0.2f, 0.6f, 0.9f, 1.0f));
    // Both reference frames are drawn directly on the GL device before the client exists.
    const std::vector<uint8_t> first = Draw(*direct);
    direct->SetColor(colorName, ColorRGBAf(0.8f, 0.4f, 0.1f, 1.0f));
    const std::vector<uint8_t> second = Draw(*direct);

    InstallGLGfxDeviceFactory();
    GfxDevice* client = nullptr;
    {
        LogCapture console(LogCapture::kConsole);
        client = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
    }
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);
    {
        // Made on the client, so that what they make goes back to it.
        Material* threaded = MakeMaterial();
        threaded->SetColor(colorName, ColorRGBAf(0.2f, 0.6f, 0.9f, 1.0f));
        // Compared byte for byte, with no tolerance: the render thread is expected to make the
        // same GL frame. Passing false for allowRecording applies the pass without recording it.
        EXPECT_TRUE(Draw(*threaded, nullptr, false) == first) << "applied";
        EXPECT_TRUE(Draw(*threaded) == first) << "recorded";
        ASSERT_FALSE(threaded->GetCachedSubShaders().empty());
        GfxDisplayList* recorded = threaded->GetCachedSubShaders()[0].passes[0].displayList;
        ASSERT_NE(nullptr, recorded);
        EXPECT_TRUE(Draw(*threaded) == first) << "replayed";
        // The same pointer after another draw shows that the list was replayed and not replaced by
        // a new recording.
        EXPECT_EQ(recorded, threaded->GetCachedSubShaders()[0].passes[0].displayList);
        // A new value records again and reaches the frame.
        threaded->SetColor(colorName, ColorRGBAf(0.8f, 0.4f, 0.1f, 1.0f));
        EXPECT_TRUE(Draw(*threaded) == second) << "recorded again";
        EXPECT_TRUE(Draw(*threaded) == second) << "replayed again";
        Material::ResetAllMaterialsCachedPasses();
        // Two steps match the two objects MakeMaterial added, material first. Taking them out of
        // m_Made keeps TearDown from destroying them a second time, after their device is gone.
        for (size_t i = 0; i < 2; ++i)
        {
            DestroySingleObject(m_Made.back());
            m_Made.pop_back();
        }
    }
    // The client goes first, then the pointer to it and the threading mode are reset, so that the
    // shared GL device can be used directly again by later tests.
    ORVIK_DELETE(client, kMemGfxDevice);
    SetGfxDevice(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    UseSharedTestGLDevice();
}
} // namespace
