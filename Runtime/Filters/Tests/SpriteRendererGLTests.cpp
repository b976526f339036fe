// Sprite renderers drawn by the OpenGL device: a quad sprite and a tight
// sprite traced from a disc, each drawn alone, and 300 sprites dynamically
// batched, against PNG goldens; batched and single draws agree, and the same
// frame through the device client with and without its render thread gives
// the same pixels. Destroying a sprite right after a batched draw through the
// render thread waits for the batch's fence.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransformTestSupport.h"

namespace
{
const int kSpriteFrameSize = 96;
const int kSpriteChannelTolerance = 3;
const int kSpriteMaxOffPixels = 24;

// Positions through the matrices; the vertex colour (the tint) times a
// pattern of the UVs, so both reach the picture.
const char* const kSpriteProgram = "!!GLSL\n"
                                   "varying vec4 tint;\n"
                                   "varying vec2 uv;\n"
                                   "#ifdef VERTEX\n"
                                   "void main() {\n"
                                   "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                   "  tint = gl_Color;\n"
                                   "  uv = gl_MultiTexCoord0.xy;\n"
                                   "}\n"
                                   "#endif\n"
                                   "#ifdef FRAGMENT\n"
                                   "void main() { gl_FragColor = tint * vec4(uv.x, uv.y, 0.6, 1.0); }\n"
                                   "#endif\n";

void BeginSpriteFrame(GfxDevice& device)
{
    BeginClipSpaceFrame(device, kSpriteFrameSize);
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
}

std::vector<uint8_t> EndSpriteFrame(GfxDevice& device)
{
    std::vector<uint8_t> pixels(kSpriteFrameSize * kSpriteFrameSize * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSpriteFrameSize, kSpriteFrameSize, pixels.data()));
    device.EndFrame();
    return pixels;
}

class SpriteRendererGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = SharedTestGLDevice();
        if (m_Device == nullptr)
            GTEST_SKIP() << "no GL device";
        m_Program = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kSpriteProgram, nullptr);
        m_Program->EnsureCompiled();
        ASSERT_NE(nullptr, m_Program->GetGpuProgram());
        // A 64 x 64 texture with a disc of radius 24 (CPU-side only: the UVs
        // come from its size, the mesh from its alpha).
        m_Texture = &m_Scene.Produce<Texture2D>(CLASS_Texture2D);
        ASSERT_TRUE(m_Texture->InitTexture(64, 64, kTexFormatRGBA32));
        std::vector<ColorRGBA32> pixels;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                pixels.push_back(ColorRGBA32(255, 255, 255, (x - 32) * (x - 32) + (y - 30) * (y - 30) < 24 * 24 ? 255 : 0));
        m_Texture->SetPixels32(0, pixels.data(), int(pixels.size()));
        m_Texture->Apply(false, false); // device sizes, for the UVs
        m_Quad = &m_Scene.Produce<Sprite>(CLASS_Sprite);
        m_Quad->Initialize(m_Texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
        m_Tight = &m_Scene.Produce<Sprite>(CLASS_Sprite);
        m_Tight->Initialize(m_Texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeTight, Vector4f(0, 0, 0, 0));
        ASSERT_GT(m_Tight->GetRenderData().vertices.size(), 4u);
    }
    void TearDown() override
    {
        if (m_Program != nullptr)
            UseSharedTestGLDevice().DestroySubProgram(m_Program);
        if (m_Device != nullptr)
        {
            GetMeshVertexFormatManager().ReleaseAll();
            UseSharedTestGLDevice().InvalidateState();
        }
    }

    SpriteRenderer& MakeRenderer(Sprite* sprite, const Vector3f& position, float scale, const ColorRGBAf& color)
    {
        Transform& t = m_Scene.Make("s", nullptr, false);
        t.SetLocalTRS(position, Quaternionf::identity(), Vector3f(scale, scale, scale));
        t.GetGameObject().Activate();
        SpriteRenderer& r = m_Scene.Produce<SpriteRenderer>(CLASS_SpriteRenderer);
        t.GetGameObject().AddComponentInternal(&r);
        r.SetSprite(sprite);
        r.SetColor(color);
        return r;
    }

    // The program's channels with the colour and the first UV bound.
    ChannelAssigns Channels() const
    {
        ChannelAssigns channels = m_Program->GetChannels();
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
        return channels;
    }

    GfxDeviceGL* m_Device = nullptr;
    Kromel::SubProgram* m_Program = nullptr;
    Texture2D* m_Texture = nullptr;
    Sprite* m_Quad = nullptr;
    Sprite* m_Tight = nullptr;
    TestScene m_Scene;
};

TEST_F(SpriteRendererGLTest, AQuadAndATightSpriteDrawnAloneMatchThePicture)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    SpriteRenderer& quad = MakeRenderer(m_Quad, Vector3f(-0.45f, 0.1f, 0), 1.2f, ColorRGBAf(1, 1, 1, 1));
    SpriteRenderer& tight = MakeRenderer(m_Tight, Vector3f(0.45f, -0.1f, 0), 1.2f, ColorRGBAf(1, 0.8f, 0.4f, 1));
    BeginSpriteFrame(device);
    ApplyTestVertexProgram(device, *m_Program, false);
    for (SpriteRenderer* r : {&quad, &tight})
    {
        device.SetWorldMatrixAndType(r->GetLocalToWorldMatrix(), kTransformUniformScale);
        r->Render(0, Channels());
    }
    const std::vector<uint8_t> frame = EndSpriteFrame(device);
    EXPECT_MATCHES_GOLDEN("Runtime/Filters/Tests/Data/SpritesAlone.png", frame.data(), kSpriteFrameSize, kSpriteFrameSize,
                          kSpriteChannelTolerance, kSpriteMaxOffPixels);
    // The quad fills its corner; the tight mesh leaves the disc's corners out.
    const uint8_t* quadCorner = frame.data() + (58 * kSpriteFrameSize + 12) * 4;
    const uint8_t* tightCorner = frame.data() + (26 * kSpriteFrameSize + 86) * 4;
    EXPECT_GT(int(quadCorner[0]) + quadCorner[1] + quadCorner[2], 120)
        << int(quadCorner[0]) << "," << int(quadCorner[1]) << "," << int(quadCorner[2]);
    EXPECT_NEAR(int(tightCorner[0]), 26, 2);
}

TEST_F(SpriteRendererGLTest, ThreeHundredSpritesBatchAndMatchDrawnOneByOne)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    std::vector<BatchInstanceData> instances;
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 300; ++i)
    {
        const Vector3f position(-0.9f + 0.095f * float(i % 20), -0.9f + 0.12f * float(i / 20), 0.0f);
        const ColorRGBAf color(0.4f + 0.03f * float(i % 20), 1.0f - 0.04f * float(i / 20), 0.8f, 1.0f);
        SpriteRenderer& r = MakeRenderer(i % 2 == 0 ? m_Quad : m_Tight, position, 0.14f, color);
        BatchInstanceData instance{};
        instance.xform = r.GetLocalToWorldMatrix();
        instance.renderer = &r;
        instance.xformType = kTransformUniformScale;
        instances.push_back(instance);
        renderers.push_back(&r);
    }
    RenderMultipleMeshData data;
    data.instances = instances.data();
    data.count = int(instances.size());

    auto drawFrame = [&](GfxDevice& target, bool batched, bool client, int* calls)
    {
        SetGfxDevice(&target);
        BeginSpriteFrame(target);
        ApplyTestVertexProgram(target, *m_Program, client);
        target.GetFrameStats().ResetFrame();
        target.GetFrameStats().BeginFrameStats();
        if (batched)
            renderers[0]->RenderMultiple(data, Channels());
        else
            for (const BatchInstanceData& instance : instances)
            {
                target.SetWorldMatrixAndType(instance.xform, kTransformUniformScale);
                static_cast<SpriteRenderer*>(instance.renderer)->Render(0, Channels());
            }
        if (calls != nullptr)
            *calls = target.GetFrameStats().GetDrawStats().calls;
        return EndSpriteFrame(target);
    };

    int batchedCalls = 0, singleCalls = 0;
    const std::vector<uint8_t> batched = drawFrame(device, true, false, &batchedCalls);
    const std::vector<uint8_t> single = drawFrame(device, false, false, &singleCalls);
    EXPECT_LT(batchedCalls, 40) << "sprites share batches of up to 2048 indices";
    EXPECT_EQ(singleCalls, 300);
    EXPECT_MATCHES_GOLDEN("Runtime/Filters/Tests/Data/SpritesBatched.png", batched.data(), kSpriteFrameSize, kSpriteFrameSize,
                          kSpriteChannelTolerance, kSpriteMaxOffPixels);
    RGBAPicture singlePicture{kSpriteFrameSize, kSpriteFrameSize, single};
    EXPECT_LE(CountPixelsOff(singlePicture, batched.data(), kSpriteFrameSize, kSpriteFrameSize, kSpriteChannelTolerance),
              kSpriteMaxOffPixels);

    // Through the client without and with a render thread: the same pixels;
    // a sprite destroyed right after the batched draw waits for its fence.
    for (const bool threaded : {false, true})
    {
        GetMeshVertexFormatManager().ReleaseAll();
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        ASSERT_NE(nullptr, client);
        Sprite* doomed = static_cast<Sprite*>(Object::Produce(CLASS_Sprite, 0, kMemBaseObject, kCreateRegistered));
        doomed->Initialize(m_Texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeTight, Vector4f(0, 0, 0, 0));
        SpriteRenderer& last = MakeRenderer(doomed, Vector3f(0.5f, 0.5f, 0), 0.0f, ColorRGBAf(1, 1, 1, 1));
        BatchInstanceData extra{};
        extra.xform = last.GetLocalToWorldMatrix(); // scale 0: draws nothing visible
        extra.renderer = &last;
        instances.push_back(extra);
        data.instances = instances.data();
        data.count = int(instances.size());
        const std::vector<uint8_t> through = drawFrame(*client, true, true, nullptr);
        EXPECT_TRUE(through == batched) << (threaded ? "through the render thread" : "through the client without a render thread");
        SetGfxDevice(client);
        EXPECT_TRUE(doomed->HasRenderThreadFence());
        DestroySingleObject(doomed);
        last.SetSprite(PPtr<Sprite>());
        instances.pop_back();
        data.instances = instances.data();
        data.count = int(instances.size());
        GetMeshVertexFormatManager().ReleaseAll();
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    UseSharedTestGLDevice();
}
} // namespace
