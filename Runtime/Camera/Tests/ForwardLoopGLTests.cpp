// A lit scene drawn by a camera through the forward loop on the OpenGL
// device: a ground, a cube and a sphere under a directional, a point and a
// spot light with the engine's own lit shader, and two transparent quads that
// must blend back to front. The frames match goldens in the source tree; the
// same frame drawn through the device client, with and without its render
// thread, gives the same pixels; turning dynamic batching off stays within
// the golden's tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Testing/CameraFrameTestSupport.h"
#include "Testing/LightTestSupport.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/LitSceneTestSupport.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
const int kSize = 128;
const int kTolerance = 4;
const int kMaxOff = 40;

// The scene, made on the current device so that its buffers and programs
// belong to it.
struct LitScene
{
    explicit LitScene(LightTestScope& scope) : scope(scope)
    {
        for (const char* name : {"Orvik-Lit.shader", "Orvik-LitTransparent.shader"})
        {
            Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
            shader->SetScript(ReadBuiltinShaderSource(name));
            shaders.push_back(shader);
        }
        cube = MakeMesh(BuildLitTestCube);
        sphere = MakeMesh(BuildLitTestSphere);
        Material* ground = MakeMaterial(0, ColorRGBAf(0.8f, 0.8f, 0.75f, 1.0f));
        Material* cubeMaterial = MakeMaterial(0, ColorRGBAf(0.9f, 0.5f, 0.2f, 1.0f));
        Material* sphereMaterial = MakeMaterial(0, ColorRGBAf(0.3f, 0.6f, 0.9f, 1.0f));
        Material* redGlass = MakeMaterial(1, ColorRGBAf(1.0f, 0.1f, 0.1f, 0.5f));
        Material* greenGlass = MakeMaterial(1, ColorRGBAf(0.1f, 1.0f, 0.1f, 0.5f));
        Add(*cube, ground, Vector3f(0, -0.05f, 1.0f), Quaternionf::identity(), Vector3f(8, 0.1f, 8));
        Add(*cube, cubeMaterial, Vector3f(-0.9f, 0.5f, 0.5f), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.6f), Vector3f(1, 1, 1));
        Add(*sphere, sphereMaterial, Vector3f(0.9f, 0.6f, 0.3f), Quaternionf::identity(), Vector3f(1.2f, 1.2f, 1.2f));
        // Two overlapping panes: the green one nearer, so it must be drawn last.
        Add(*cube, redGlass, Vector3f(-1.2f, 1.9f, -1.0f), Quaternionf::identity(), Vector3f(1.0f, 0.6f, 0.02f));
        Add(*cube, greenGlass, Vector3f(-0.8f, 1.6f, -1.6f), Quaternionf::identity(), Vector3f(1.0f, 0.6f, 0.02f));

        Light& sun = scope.MakeLight(kLightDirectional, Vector3f::zero, EulerToQuaternion(Vector3f(0.9f, -0.5f, 0.0f)));
        sun.SetColor(ColorRGBAf(1.0f, 0.95f, 0.85f, 1.0f));
        sun.SetIntensity(0.9f);
        Light& point = scope.MakeLight(kLightPoint, Vector3f(1.6f, 1.4f, -0.6f));
        point.SetColor(ColorRGBAf(0.3f, 0.4f, 1.0f, 1.0f));
        point.SetRange(4.0f);
        point.SetIntensity(1.5f);
        Light& spot = scope.MakeLight(kLightSpot, Vector3f(-0.9f, 3.0f, 0.5f), EulerToQuaternion(Vector3f(1.5707963f, 0.0f, 0.0f)));
        spot.SetColor(ColorRGBAf(0.3f, 1.0f, 0.3f, 1.0f));
        spot.SetRange(6.0f);
        spot.SetSpotAngle(50.0f);
        spot.SetIntensity(1.5f);

        lights = {&sun, &point, &spot};
        camera = &scope.MakeCamera(Vector3f(0.0f, 2.2f, -5.0f));
        camera->GetGameObject().GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0.35f, 0.0f, 0.0f)));
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.05f, 0.05f, 0.1f, 1.0f));
        camera->SetFov(60.0f);
        GetRenderManager().UpdateAllRenderers();
    }
    ~LitScene()
    {
        for (Mesh* mesh : {cube, sphere})
            mesh->UnloadFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        // The next scene has lights and a camera of its own.
        for (MeshRenderer* renderer : renderers)
            renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        for (Light* light : lights)
            light->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        camera->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        for (Material* material : materials)
            DestroySingleObject(material);
        for (Shader* shader : shaders)
            DestroySingleObject(shader);
        DestroySingleObject(cube);
        DestroySingleObject(sphere);
    }
    Mesh* MakeMesh(void (*build)(Mesh&))
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        build(*mesh);
        return mesh;
    }
    Material* MakeMaterial(int shader, const ColorRGBAf& colour)
    {
        Material* material = Material::CreateMaterial(*shaders[shader], 0);
        material->SetColor(Kromel::FastPropertyName("_Color"), colour);
        materials.push_back(material);
        return material;
    }
    void Add(Mesh& mesh, Material* material, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        MeshRenderer& renderer = MakeInactiveMeshRenderer(scope.objects, mesh, material, position, rotation, scale);
        renderer.GetGameObject().Activate();
        renderers.push_back(&renderer);
    }

    // The camera's frame on the current device.
    std::vector<uint8_t> Draw() { return DrawCameraFrame(*camera, kSize); }

    LightTestScope& scope;
    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
    std::vector<MeshRenderer*> renderers;
    std::vector<Light*> lights;
    Mesh* cube = nullptr;
    Mesh* sphere = nullptr;
    Camera* camera = nullptr;
};

class ForwardLoopGLTest : public LightGLFixture<kSize>
{
protected:
    // The quality level's pixel light count and the build's dynamic batching.
    void UseSettings(int pixelLights, bool dynamicBatching)
    {
        m_Quality.Level().pixelLightCount = pixelLights;
        m_Build->enableDynamicBatching = dynamicBatching;
    }
    static const uint8_t* Pixel(const std::vector<uint8_t>& frame, int x, int y) { return frame.data() + (y * kSize + x) * 4; }

    ScopedQualityLevel m_Quality;
    ScopedBuildSettings m_Build;
};

TEST_F(ForwardLoopGLTest, TheLitSceneMatchesItsGoldensWithFourAndOnePixelLights)
{
    UseSettings(4, true);
    std::vector<uint8_t> four, one, unbatched;
    {
        LitScene scene(*m_Scope);
        four = scene.Draw();
        UseSettings(1, true);
        one = scene.Draw();
        UseSettings(4, false);
        unbatched = scene.Draw();
    }
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/ForwardLitScene.png", four.data(), kSize, kSize, kTolerance, kMaxOff);
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/ForwardLitSceneOnePixelLight.png", one.data(), kSize, kSize, kTolerance, kMaxOff);
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/ForwardLitScene.png", unbatched.data(), kSize, kSize, kTolerance, kMaxOff)
        << "dynamic batching off";
    EXPECT_FALSE(four == one) << "with one pixel light the others light per vertex";
}

TEST_F(ForwardLoopGLTest, TheSameFrameThroughTheClientWithAndWithoutARenderThread)
{
    UseSettings(4, true);
    std::vector<uint8_t> direct;
    {
        LitScene scene(*m_Scope);
        direct = scene.Draw();
    }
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
        std::vector<uint8_t> frame;
        {
            LitScene scene(*m_Scope);
            frame = scene.Draw();
        }
        RGBAPicture expected;
        expected.width = expected.height = kSize;
        expected.pixels = direct;
        EXPECT_TRUE(frame == direct) << (threaded ? "through the render thread" : "through the client") << ": "
                                     << CountPixelsOff(expected, frame.data(), kSize, kSize, 0) << " pixels differ, "
                                     << CountPixelsOff(expected, frame.data(), kSize, kSize, 8) << " by more than 8";
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    UseSharedTestGLDevice();
}
// The same scene with the camera on the vertex-lit path: every object draws
// with its shader's vertex-lit sub-shader, lit by fixed-function vertex
// lights; identical directly and through the client with and without a
// render thread.
TEST_F(ForwardLoopGLTest, TheLitSceneOnTheVertexLitPathMatchesItsGoldenDirectlyAndThroughTheClient)
{
    UseSettings(4, true);
    std::vector<uint8_t> direct, forward;
    {
        LitScene scene(*m_Scope);
        forward = scene.Draw();
        scene.camera->SetRenderingPath(0);
        direct = scene.Draw();
    }
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/VertexLitScene.png", direct.data(), kSize, kSize, kTolerance, kMaxOff);
    EXPECT_FALSE(direct == forward) << "the vertex-lit path draws other passes";
    // The ground in the middle of the bottom row is lit, not the clear colour.
    EXPECT_GT(Pixel(direct, kSize / 2, 4)[0], 60);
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
        std::vector<uint8_t> frame;
        {
            LitScene scene(*m_Scope);
            scene.camera->SetRenderingPath(0);
            frame = scene.Draw();
        }
        EXPECT_TRUE(frame == direct) << (threaded ? "through the render thread" : "through the client");
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    UseSharedTestGLDevice();
}
} // namespace
