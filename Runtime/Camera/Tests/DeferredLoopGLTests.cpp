// A lit scene drawn through the light pre-pass and deferred paths on the
// OpenGL device with the engine's own light shaders and the lit shader's
// passes of those paths: each frame, LDR and HDR, matches its golden, and
// stays near the forward frame of the same scene (our lit shader computes the
// same light in every path, so a gross fault of a path shows); a light whose
// culling mask leaves out a layer leaves that layer unlit; an object whose
// shader has only forward passes is drawn forward after the path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/Camera/RenderLoops/DeferredUtils.h"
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
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"

namespace DeferredLoopGL
{
const int kSize = 128;
const int kTolerance = 4;
const int kMaxOff = 40;
// Mean absolute channel difference allowed between a path's frame and the
// forward frame (8-bit light buffers and exp2 encoding lose a little).
const double kMaxMeanDifference = 3.0;
// A light's shadow darkens at least this much of the frame on average.
const double kMinShadowDifference = 0.3;

Shader* MakeShader(const char* file)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    shader->SetScript(ReadBuiltinShaderSource(file));
    return shader;
}

// Light volumes that enclose what the built-in ones must: a box around the
// unit sphere and the pyramid around the unit cone along +z.
void BuildVolumeBox(Mesh& mesh)
{
    BuildLitTestCube(mesh);
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.ExtractVertexArray(positions.data());
    for (Vector3f& p : positions)
        p = p * 2.002f;
    mesh.SetVertices(positions.data(), positions.size());
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
}

void BuildVolumePyramid(Mesh& mesh)
{
    const Vector3f corners[5] = {Vector3f(0, 0, 0), Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1)};
    // Front faces: (b - a) x (c - a) points out of the pyramid.
    const int faces[6][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 4, 3}, {1, 3, 2}};
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    for (const auto& f : faces)
    {
        Vector3f a = corners[f[0]], b = corners[f[1]], c = corners[f[2]];
        Vector3f n = Normalize(Cross(b - a, c - a));
        if (Dot(n, a - Vector3f(0, 0, 0.75f)) < 0.0f)
        {
            std::swap(b, c);
            n = -n;
        }
        for (const Vector3f& p : {a, b, c})
        {
            indices.push_back(uint16_t(positions.size()));
            positions.push_back(p);
            normals.push_back(n);
        }
    }
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
}

struct DeferredScene
{
    explicit DeferredScene(LightTestScope& scope) : scope(scope)
    {
        lit = MakeShader("Orvik-Lit.shader");
        forwardOnly = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        // The lit shader without its pre-pass and deferred passes.
        std::string source = ReadBuiltinShaderSource("Orvik-Lit.shader");
        const size_t begin = source.find("// ---- The screen-space lighting paths' passes");
        const size_t end = source.find("SubShader {", begin);
        source.erase(begin, end - begin - 2);
        forwardOnly->SetScript(source);
        deferredLight = MakeShader("Orvik-DeferredShading.shader");
        prePassLight = MakeShader("Orvik-PrePassLighting.shader");
        mapper = &scope.objects.Make<ScriptMapper>(CLASS_ScriptMapper);
        mapper->AddShader(TestBlitCopyShader(true));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        settings = &scope.objects.Make<GraphicsSettings>(CLASS_GraphicsSettings);
        settings->SmartReset();
        settings->m_Deferred.m_Shader = PPtr<Object>(deferredLight);
        settings->m_LegacyDeferred.m_Shader = PPtr<Object>(prePassLight);
        SetManagerPtrInContext(ManagerContext::kGraphicsSettings, settings);

        cube = MakeMesh(BuildLitTestCube);
        Add(MakeMaterial(lit, ColorRGBAf(0.8f, 0.8f, 0.75f, 1.0f)), Vector3f(0, -0.05f, 1.0f), Quaternionf::identity(),
            Vector3f(8, 0.1f, 8));
        Add(MakeMaterial(lit, ColorRGBAf(0.9f, 0.5f, 0.2f, 1.0f)), Vector3f(-0.9f, 0.5f, 0.5f),
            AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.6f), Vector3f(1, 1, 1));
        // On layer 9: the point light leaves it out.
        Add(MakeMaterial(lit, ColorRGBAf(0.3f, 0.6f, 0.9f, 1.0f)), Vector3f(0.9f, 0.6f, 0.3f), Quaternionf::identity(),
            Vector3f(1.2f, 1.2f, 1.2f), 9);
        // Only forward passes: drawn by the forward loop after the path.
        Add(MakeMaterial(forwardOnly, ColorRGBAf(0.9f, 0.9f, 0.2f, 1.0f)), Vector3f(0.2f, 0.25f, -1.2f), Quaternionf::identity(),
            Vector3f(0.5f, 0.5f, 0.5f));

        Light& sun = scope.MakeLight(kLightDirectional, Vector3f::zero, EulerToQuaternion(Vector3f(0.9f, -0.5f, 0.0f)));
        sun.SetColor(ColorRGBAf(1.0f, 0.95f, 0.85f, 1.0f));
        sun.SetIntensity(0.7f);
        Light& point = scope.MakeLight(kLightPoint, Vector3f(1.6f, 1.4f, -0.6f));
        point.SetColor(ColorRGBAf(0.3f, 0.4f, 1.0f, 1.0f));
        point.SetRange(4.0f);
        point.SetIntensity(1.5f);
        point.SetCullingMask(~(1u << 9));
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
    ~DeferredScene()
    {
        ResetDeferredLightMaterialsForTesting();
        for (int kind = 0; kind < kLightMeshCount; ++kind)
            SetLightMeshForTesting(static_cast<LightMeshKind>(kind), 0);
        for (Mesh* mesh : {box, pyramid})
        {
            if (mesh != nullptr)
            {
                mesh->UnloadFromGfxDevice();
                DestroySingleObject(mesh);
            }
        }
        SetManagerPtrInContext(ManagerContext::kGraphicsSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        cube->UnloadFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        for (MeshRenderer* renderer : renderers)
            renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        for (Light* light : lights)
            light->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        camera->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        for (Material* material : materials)
            DestroySingleObject(material);
        for (Shader* shader : {lit, forwardOnly, deferredLight, prePassLight})
            DestroySingleObject(shader);
        DestroySingleObject(cube);
    }
    Mesh* MakeMesh(void (*build)(Mesh&))
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        build(*mesh);
        return mesh;
    }
    // Lights drawn over their volumes (else over their screen rectangles).
    void UseLightVolumes()
    {
        box = MakeMesh(BuildVolumeBox);
        pyramid = MakeMesh(BuildVolumePyramid);
        SetLightMeshForTesting(kLightMeshIcosahedron, box->GetInstanceID());
        SetLightMeshForTesting(kLightMeshIcosphere, box->GetInstanceID());
        SetLightMeshForTesting(kLightMeshPyramid, pyramid->GetInstanceID());
    }
    Material* MakeMaterial(Shader* shader, const ColorRGBAf& colour)
    {
        Material* material = Material::CreateMaterial(*shader, 0);
        material->SetColor(Kromel::FastPropertyName("_Color"), colour);
        materials.push_back(material);
        return material;
    }
    void Add(Material* material, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale, int layer = 0)
    {
        MeshRenderer& renderer = MakeInactiveMeshRenderer(scope.objects, *cube, material, position, rotation, scale);
        renderer.GetGameObject().SetLayer(layer);
        renderer.GetGameObject().Activate();
        renderers.push_back(&renderer);
    }
    std::vector<uint8_t> Draw(int path, bool hdr)
    {
        camera->SetRenderingPath(path);
        camera->SetHDR(hdr);
        std::vector<uint8_t> pixels = DrawCameraFrame(*camera, kSize);
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->GarbageCollect(0);
        return pixels;
    }

    LightTestScope& scope;
    Shader *lit = nullptr, *forwardOnly = nullptr, *deferredLight = nullptr, *prePassLight = nullptr;
    GraphicsSettings* settings = nullptr;
    ScriptMapper* mapper = nullptr;
    std::vector<Material*> materials;
    std::vector<MeshRenderer*> renderers;
    std::vector<Light*> lights;
    Mesh *cube = nullptr, *box = nullptr, *pyramid = nullptr;
    Camera* camera = nullptr;
};

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(a[i + c]) - int(b[i + c]));
    return sum / double(a.size() / 4 * 3);
}

class DeferredLoopGLTest : public ::testing::Test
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
        gGraphicsCaps.SharedCapsPostInitialize();
        if (!gGraphicsCaps.hasDeferredRenderLoop || !gGraphicsCaps.hasPrePassRenderLoop)
            GTEST_SKIP() << "the GL device offers no deferred paths";
        m_Scope = std::make_unique<LightTestScope>();
        SetGfxDevice(m_GL);
        SetRealGfxDevice(m_GL);
        Kromel::InitKromel();
        Kromel::ShaderPassContextStaticInitialize();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));
        m_OwnsPool = GetRenderBufferManagerPtr() == nullptr;
        if (m_OwnsPool)
            RenderBufferManager::InitRenderBufferManager();
        m_Quality.Level().pixelLightCount = 8;
    }
    void TearDown() override
    {
        if (m_GL == nullptr || m_Scope == nullptr)
            return;
        if (m_OwnsPool)
            RenderBufferManager::CleanupRenderBufferManager();
        m_Scope.reset();
        m_GL->InvalidateState();
    }

    KeepGfxDevices m_Keep;
    GfxDeviceGL* m_GL = nullptr;
    ScopedQualityLevel m_Quality;
    std::unique_ptr<LightTestScope> m_Scope;
    bool m_OwnsPool = false;
};

TEST_F(DeferredLoopGLTest, BothPathsMatchTheirGoldensAndStayNearTheForwardFrame)
{
    struct Case
    {
        int path;
        bool hdr;
        const char* golden;
    };
    const Case cases[] = {{2, false, "Runtime/Camera/Tests/Data/PrePassLitScene.png"},
                          {2, true, "Runtime/Camera/Tests/Data/PrePassLitSceneHDR.png"},
                          {3, false, "Runtime/Camera/Tests/Data/DeferredLitScene.png"},
                          {3, true, "Runtime/Camera/Tests/Data/DeferredLitSceneHDR.png"}};
    DeferredScene scene(*m_Scope);
    const std::vector<uint8_t> forward = scene.Draw(1, false);
    std::vector<uint8_t> frames[4];
    for (int i = 0; i < 4; ++i)
    {
        const Case& c = cases[i];
        frames[i] = scene.Draw(c.path, c.hdr);
        EXPECT_MATCHES_GOLDEN(c.golden, frames[i].data(), kSize, kSize, kTolerance, kMaxOff) << c.path << " hdr " << c.hdr;
        EXPECT_LT(MeanDifference(frames[i], forward), kMaxMeanDifference) << c.path << " hdr " << c.hdr;
    }
    // The point light left the sphere's layer out: lighting it too changes
    // the frame (its blue light on the sphere).
    scene.lights[1]->SetCullingMask(0xFFFFFFFFu);
    for (const int path : {2, 3})
        EXPECT_GT(MeanDifference(scene.Draw(path, false), frames[path == 2 ? 0 : 2]), 0.5) << path;
    scene.lights[1]->SetCullingMask(~(1u << 9));
    // Over their volumes, with the stencil mark, the lights light the same pixels.
    scene.UseLightVolumes();
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> frame = scene.Draw(c.path, c.hdr);
        EXPECT_MATCHES_GOLDEN(c.golden, frame.data(), kSize, kSize, kTolerance, kMaxOff) << "volumes: " << c.path << " hdr " << c.hdr;
    }
}

// Each kind of light casts its shadow in both paths (the sun's through the
// screen-space collector, the spot's depth map, the point light's cube map):
// the shadowed frame is no longer the unshadowed one and stays as near the
// forward frame with the same shadow as the unshadowed frames are.
TEST_F(DeferredLoopGLTest, EveryLightKindCastsItsShadowInBothPaths)
{
    m_Quality.Level().shadowDistance = 15.0f;
    m_Quality.Level().shadows = 1;
    DeferredScene scene(*m_Scope);
    Shader* collector = MakeShader("Internal-PrePassCollectShadows.shader");
    collector->NamedObject::SetName("Hidden/Internal-PrePassCollectShadows");
    scene.mapper->AddBuiltinShader("Hidden/Internal-PrePassCollectShadows", PPtr<Shader>(collector));
    // The sun from the left, so that the boxes' shadows fall on the floor in view.
    scene.lights[0]->GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0.7f, 1.2f, 0.0f)));
    const std::vector<uint8_t> unshadowed[2] = {scene.Draw(2, false), scene.Draw(3, false)};
    const char* const kinds[] = {"directional", "point", "spot"};
    for (size_t i = 0; i < scene.lights.size(); ++i)
    {
        scene.lights[i]->SetShadows(kShadowHard);
        const std::vector<uint8_t> forward = scene.Draw(1, false);
        for (const int path : {2, 3})
        {
            const std::vector<uint8_t> frame = scene.Draw(path, false);
            EXPECT_LT(MeanDifference(frame, forward), kMaxMeanDifference) << kinds[i] << " light, path " << path;
            EXPECT_GT(MeanDifference(frame, unshadowed[path - 2]), kMinShadowDifference) << kinds[i] << " light, path " << path;
        }
        scene.lights[i]->SetShadows(kShadowNone);
    }
    Material::ResetAllMaterialsCachedPasses();
    DestroySingleObject(collector);
}

TEST_F(DeferredLoopGLTest, TheSameFrameThroughTheClientWithAndWithoutARenderThread)
{
    std::vector<uint8_t> direct[2];
    {
        DeferredScene scene(*m_Scope);
        direct[0] = scene.Draw(2, false);
        direct[1] = scene.Draw(3, false);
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
        std::vector<uint8_t> frames[2];
        {
            DeferredScene scene(*m_Scope);
            frames[0] = scene.Draw(2, false);
            frames[1] = scene.Draw(3, false);
        }
        for (int i = 0; i < 2; ++i)
        {
            RGBAPicture expected;
            expected.width = expected.height = kSize;
            expected.pixels = direct[i];
            EXPECT_TRUE(frames[i] == direct[i]) << (threaded ? "through the render thread" : "through the client") << ", path " << (i + 2)
                                                << ": " << CountPixelsOff(expected, frames[i].data(), kSize, kSize, 0) << " pixels differ";
        }
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->Cleanup();
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    UseSharedTestGLDevice();
}
} // namespace DeferredLoopGL
