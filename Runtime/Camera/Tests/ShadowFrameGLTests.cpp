// Shadows in whole camera frames on the OpenGL device: a directional light's
// screen-space shadows are the same in a camera that covers only part of the
// window as in one that covers it all; a spot light's and a point light's
// shadows, hard and soft, reach the lit shader's additive pass and match their
// goldens; the shadowed frames are identical through the device client with
// and without its render thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Shadows.h"
#include "Testing/CameraFrameTestSupport.h"
#include "Testing/LightTestSupport.h"
#include "Testing/LitSceneTestSupport.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"

namespace shadowframe
{
const int kSize = 64;

// A ground slab and a turned cube under a shadowed directional light, seen
// from above and in front by one camera.
struct ShadowScene
{
    explicit ShadowScene(LightTestScope& scope, int lightType = kLightDirectional) : scope(scope)
    {
        shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(ReadBuiltinShaderSource("Orvik-Lit.shader"));
        material = Material::CreateMaterial(*shader, 0);
        material->SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(0.8f, 0.6f, 0.4f, 1.0f));
        cube = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        BuildLitTestCube(*cube);
        Add(Vector3f(0, -0.05f, 1.0f), Quaternionf::identity(), Vector3f(8, 0.1f, 8));
        Add(Vector3f(-0.3f, 0.5f, 0.5f), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.6f), Vector3f(1, 1, 1));
        camera = &scope.MakeCamera(Vector3f(0.0f, 2.2f, -4.0f));
        camera->GetGameObject().GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0.45f, 0.0f, 0.0f)));
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera->SetFov(60.0f);
        camera->SetFar(20.0f);
        if (lightType == kLightSpot)
        {
            // High on the right, aimed at the cube's foot: the shadow falls to the left.
            sun = &scope.MakeLight(kLightSpot, Vector3f(2.0f, 3.0f, 0.5f), EulerToQuaternion(Vector3f(0.915f, -1.44f, 0.0f)));
            sun->SetSpotAngle(80.0f);
            sun->SetRange(12.0f);
            sun->SetIntensity(2.0f);
        }
        else if (lightType == kLightPoint)
        {
            sun = &scope.MakeLight(kLightPoint, Vector3f(0.9f, 1.8f, -0.4f));
            sun->SetRange(8.0f);
        }
        else
        {
            // Travelling down, towards the camera and to the right.
            sun = &scope.MakeLight(kLightDirectional, Vector3f::zero, EulerToQuaternion(Vector3f(0.9f, 2.6f, 0.0f)));
        }
        sun->SetShadows(kShadowHard);
        sun->GetWritableShadowSettings().m_Resolution = 3;
        GetRenderManager().UpdateAllRenderers();
    }
    ~ShadowScene()
    {
        cube->UnloadFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        for (MeshRenderer* renderer : renderers)
            renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        camera->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        sun->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        DestroySingleObject(material);
        DestroySingleObject(shader);
        DestroySingleObject(cube);
    }
    void Add(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        MeshRenderer& renderer = MakeInactiveMeshRenderer(scope.objects, *cube, material, position, rotation, scale);
        renderer.GetGameObject().Activate();
        renderers.push_back(&renderer);
    }
    // Draws the frame `frames` times into a window of `columns` x 1 cells of
    // kSize pixels, the camera covering cell `column`; gives that cell's pixels.
    std::vector<uint8_t> Draw(int columns, int column, int frames = 1)
    {
        const int width = kSize * columns;
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(kSize)));
        camera->SetNormalizedViewportRect(Rectf(float(column) / float(columns), 0.0f, 1.0f / float(columns), 1.0f));
        GfxDevice& device = GetGfxDevice();
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        for (int frame = 0; frame < frames; ++frame)
        {
            BeginClipSpaceFrame(device, width);
            device.SetViewport(RectInt(0, 0, width, kSize));
            device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
            {
                CullResults results;
                camera->Cull(results);
                camera->Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
            }
            if (frame + 1 == frames)
            {
                EXPECT_TRUE(device.CaptureScreenshot(column * kSize, 0, kSize, kSize, pixels.data()));
            }
            device.EndFrame();
        }
        return pixels;
    }

    LightTestScope& scope;
    Shader* shader = nullptr;
    Material* material = nullptr;
    Mesh* cube = nullptr;
    Camera* camera = nullptr;
    Light* sun = nullptr;
    std::vector<MeshRenderer*> renderers;
};

class ShadowFrameGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_GL = SharedTestGLDevice();
        if (m_GL == nullptr)
            GTEST_SKIP() << "no GL device";
        {
            LogCapture console(LogCapture::kConsole);
            gGraphicsCaps.InitGL();
        }
        m_SavedCaps = gGraphicsCaps;
        m_Scope = std::make_unique<LightTestScope>();
        SetGfxDevice(m_GL);
        SetRealGfxDevice(m_GL);
        Kromel::InitKromel();
        Kromel::ShaderPassContextStaticInitialize();
        if (GetRenderBufferManagerPtr() == nullptr)
        {
            RenderBufferManager::InitRenderBufferManager();
            m_OwnsPool = true;
        }
        gGraphicsCaps.videoMemoryMB = 1024.0f;
        m_Quality.Level().shadowDistance = 15.0f;
        m_Quality.Level().shadows = 1;
        m_Mapper = &m_Scope->objects.Make<ScriptMapper>(CLASS_ScriptMapper);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
        MakeCollector();
    }
    // The collector shader on the current device (a shader keeps the state
    // objects of the device it was made on).
    void MakeCollector()
    {
        if (m_Collector != nullptr)
            DestroySingleObject(m_Collector);
        m_Collector = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        m_Collector->SetScript(ReadBuiltinShaderSource("Internal-PrePassCollectShadows.shader"));
        m_Collector->NamedObject::SetName("Hidden/Internal-PrePassCollectShadows");
        m_Mapper->AddBuiltinShader("Hidden/Internal-PrePassCollectShadows", PPtr<Shader>(m_Collector));
    }
    void TearDown() override
    {
        if (m_GL == nullptr)
            return;
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(m_Collector);
        gGraphicsCaps = m_SavedCaps;
        GetRenderBufferManager().Cleanup();
        if (m_OwnsPool)
            RenderBufferManager::CleanupRenderBufferManager();
        m_Scope.reset();
        m_GL->InvalidateState();
    }

    KeepGfxDevices m_Keep;
    GfxDeviceGL* m_GL = nullptr;
    ScopedQualityLevel m_Quality;
    GraphicsCaps m_SavedCaps;
    std::unique_ptr<LightTestScope> m_Scope;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Collector = nullptr;
    bool m_OwnsPool = false;
};

int CountDifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance)
{
    int differing = 0;
    for (size_t i = 0; i < a.size(); i += 4)
    {
        for (size_t c = 0; c < 3; ++c)
        {
            if (std::abs(int(a[i + c]) - int(b[i + c])) > tolerance)
            {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

// The camera's depth texture and screen-space shadow texture are the size of
// its own rectangle, which the receivers must find wherever it lies in the
// window; several frames, so that what one frame leaves behind (the casters'
// depth bias) reaches the next one's depth texture.
TEST_F(ShadowFrameGLTest, APartViewportCameraShowsTheSameShadowsAsAFullOne)
{
    ShadowScene scene(*m_Scope);
    const std::vector<uint8_t> full = scene.Draw(1, 0, 2);
    scene.sun->SetShadows(kShadowNone);
    EXPECT_GT(CountDifferingPixels(full, scene.Draw(1, 0), 8), 40) << "the cube's shadow on the ground";
    scene.sun->SetShadows(kShadowHard);
    struct Case
    {
        int columns;
        int column;
    };
    const Case cases[] = {{2, 0}, {2, 1}, {3, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "cell " << c.column << " of " << c.columns);
        const std::vector<uint8_t> part = scene.Draw(c.columns, c.column, 2);
        EXPECT_LE(CountDifferingPixels(full, part, 8), 4);
    }
}
// A local light's map is read by the receiver itself: the spot light's 2D
// depth map (with or without hardware comparison), the point light's cube of
// distances; soft shadows filter the edge.
TEST_F(ShadowFrameGLTest, SpotAndPointLightShadowsInTheAdditivePass)
{
    struct Case
    {
        int lightType;
        int shadowType;
        const char* golden;
    };
    const Case cases[] = {
        {kLightSpot, kShadowHard, "ForwardSpotShadowHard.png"},
        {kLightSpot, kShadowSoft, "ForwardSpotShadowSoft.png"},
        {kLightPoint, kShadowHard, "ForwardPointShadowHard.png"},
        {kLightPoint, kShadowSoft, "ForwardPointShadowSoft.png"},
    };
    m_Quality.Level().shadows = 2;
    int hardPartly = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.golden);
        ShadowScene scene(*m_Scope, c.lightType);
        scene.sun->SetShadows(kShadowNone);
        const std::vector<uint8_t> lit = scene.Draw(1, 0);
        scene.sun->SetShadows(c.shadowType);
        const std::vector<uint8_t> shadowed = scene.Draw(1, 0);
        EXPECT_MATCHES_GOLDEN(std::string("Runtime/Camera/Tests/Data/") + c.golden, shadowed.data(), kSize, kSize, 3, 20);

        int darker = 0, brighter = 0, ground = 0, partly = 0;
        for (size_t i = 0; i < lit.size(); i += 4)
        {
            const int a = lit[i] + lit[i + 1] + lit[i + 2];
            const int b = shadowed[i] + shadowed[i + 1] + shadowed[i + 2];
            ground += a > 30;
            darker += b + 30 < a;
            partly += a > 30 && b * 5 > a && b * 5 < a * 4; // between a fifth and four fifths of the light
            brighter += b > a + 6;
        }
        EXPECT_GT(darker, 40) << "the cube's shadow on the ground";
        EXPECT_LT(darker, ground / 3) << "the ground does not shadow itself";
        EXPECT_EQ(0, brighter);
        // The soft filter leaves more of the edge part lit than the hard one.
        if (c.shadowType == kShadowSoft)
        {
            EXPECT_GT(partly, hardPartly) << "a soft edge";
        }
        else
            hardPartly = partly;

        // Without hardware comparison the spot map is a plain depth texture
        // the receiver compares itself: the same shadow.
        if (c.lightType == kLightSpot)
        {
            gGraphicsCaps.hasNativeShadowMap = false;
            GetRenderBufferManager().Cleanup();
            EXPECT_LE(CountDifferingPixels(shadowed, scene.Draw(1, 0), 24), 24);
            gGraphicsCaps.hasNativeShadowMap = m_SavedCaps.hasNativeShadowMap;
            GetRenderBufferManager().Cleanup();
        }
    }
}
// A frame with a directional light's screen-space shadows and one with a
// spot light's, recorded by the client and replayed on the device, on the
// calling thread or on a render thread of its own: the same pixels.
TEST_F(ShadowFrameGLTest, TheSameShadowedFramesThroughTheClientWithAndWithoutARenderThread)
{
    m_Quality.Level().shadows = 2;
    const auto drawBoth = [&]
    {
        std::vector<uint8_t> frames;
        for (const int type : {kLightDirectional, kLightSpot})
        {
            ShadowScene scene(*m_Scope, type);
            scene.sun->SetShadows(kShadowSoft);
            const std::vector<uint8_t> frame = scene.Draw(2, 1, 2);
            frames.insert(frames.end(), frame.begin(), frame.end());
        }
        GetRenderBufferManager().Cleanup();
        Material::ResetAllMaterialsCachedPasses();
        return frames;
    };
    const std::vector<uint8_t> direct = drawBoth();
    // The second frame is the soft spot shadow's golden, here in the right half of the window.
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/ForwardSpotShadowSoft.png", direct.data() + kSize * kSize * 4, kSize, kSize, 3, 20);
    for (const bool threaded : {false, true})
    {
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        ASSERT_NE(nullptr, client);
        SetGfxDevice(client);
        MakeCollector();
        const std::vector<uint8_t> frames = drawBoth();
        EXPECT_EQ(direct.size(), frames.size());
        EXPECT_TRUE(frames == direct) << (threaded ? "through the render thread" : "through the client") << ": "
                                      << CountDifferingPixels(direct, frames, 0) << " pixels differ";
        DestroySingleObject(m_Collector);
        m_Collector = nullptr;
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(m_GL);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        MakeCollector();
    }
}
} // namespace shadowframe
