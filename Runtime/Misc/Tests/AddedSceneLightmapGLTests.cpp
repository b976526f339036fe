// An additively loaded scene brings its own lightmap: the loader appends it
// after the current scene's and shifts the scene's renderer to it, and the
// renderer then draws with that lightmap on the OpenGL device (read back).
#include <gtest/gtest.h>

#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/Tests/LevelLoadingTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"

namespace AddedSceneLightmapGL
{
const int kSize = 64;

std::string ReadLitShaderSource()
{
    std::ifstream in(SourceTreePath("Tools/BuiltinResources/Orvik-Lit.shader"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A 4 x 4 lightmap of one colour, read without filtering.
void FillLightmap(Texture2D& texture, const ColorRGBA32& colour)
{
    texture.InitTexture(4, 4, kTexFormatRGBA32);
    const std::vector<ColorRGBA32> pixels(16, colour);
    texture.SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    texture.SetFilterMode(0);
}

// A unit quad on the ground, facing up, its second UV set over [0, 1].
void BuildGroundQuad(Mesh& mesh)
{
    const Vector3f positions[4] = {Vector3f(-0.5f, 0, -0.5f), Vector3f(-0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, -0.5f)};
    const Vector3f normals[4] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
    const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    // Both triangles share the diagonal 0-2 and wind the same way. For the first, the edges (0, 0,
    // 1) and (1, 0, 1) have the cross product (0, 1, 0), which agrees with the upward normals; a
    // reversed order would turn the quad's front away from the camera above it.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    mesh.SetUv(1, uv, 4);
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
}

// Adds a real OpenGL device, its caps, a job system and a render scene to the level-loading
// fixture. SetUp can stop early, after a fatal failure or without a device, and TearDown runs even
// then; m_Ready tells it whether there is anything of this class to undo.
class AddedSceneLightmapGLTest : public LevelLoadingTest
{
protected:
    void SetUp() override
    {
        LevelLoadingTest::SetUp();
        // A fatal failure inside the base SetUp returns from that function alone, so it has to be
        // asked for here.
        if (HasFatalFailure())
            return;
        m_GL = SharedTestGLDevice();
        if (m_GL == nullptr)
            GTEST_SKIP() << "no GL device";
        // The caps are global and InitGL overwrites them, so the copy has to be taken first.
        m_SavedCaps = gGraphicsCaps;
        {
            LogCapture console(LogCapture::kConsole);
            gGraphicsCaps.InitGL();
        }
        // Culling runs on the job queue; cameras draw to the one display.
        if (!HasJobSystem())
        {
            CreateJobSystem(1);
            m_OwnsJobs = true;
        }
        _OrvikDisplayManager_Initialize();
        // The render scene the loaded renderers join.
        Orvik::Scene::CleanupClass();
        Orvik::Scene::InitializeClass();
        // From here on TearDown restores the caps and resets the device state. Setting this before
        // the caps were copied would make TearDown install a default-constructed copy.
        m_Ready = true;
        SetGfxDevice(m_GL);
        SetRealGfxDevice(m_GL);
        Kromel::InitKromel();
        Kromel::ShaderPassContextStaticInitialize();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));
    }
    void TearDown() override
    {
        if (m_Ready)
        {
            m_GL->InvalidateState();
            gGraphicsCaps = m_SavedCaps;
            if (m_OwnsJobs)
                DestroyJobSystem();
        }
        LevelLoadingTest::TearDown();
    }

    // Renders one frame of the camera and returns it as 64 * 64 * 4 = 16384 bytes, four per pixel.
    // Culling fills the results that Render then consumes; both run between BeginClipSpaceFrame
    // and EndFrame.
    std::vector<uint8_t> Draw(Camera& camera)
    {
        GfxDevice& device = GetGfxDevice();
        BeginClipSpaceFrame(device, kSize);
        {
            CullResults results;
            camera.Cull(results);
            camera.Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
        }
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        // The pixels are read before EndFrame, while the frame is still open. ASSERT_TRUE can't be
        // used here, since it returns without a value.
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    KeepGfxDevices m_Keep;
    GfxDeviceGL* m_GL = nullptr;
    GraphicsCaps m_SavedCaps;
    bool m_OwnsJobs = false;
    bool m_Ready = false;
};

// First writes the added scene to a level file, then builds the current scene with two lightmaps,
// loads the file additively and checks the shifted index. The drawing at the end shows that the
// index also selects the right texture.
TEST_F(AddedSceneLightmapGLTest, TheAddedScenesRendererDrawsWithItsOwnLightmapAtItsShiftedIndex)
{
    // The added scene: one blue lightmap and a renderer that reads its lightmap 0.
    {
        FileBuilder level;
        Texture2D& own = static_cast<Texture2D&>(level.AddObject(CLASS_Texture2D));
        FillLightmap(own, ColorRGBA32(20, 40, 230, 255));
        LightmapSettings& settings = level.AddLightmapSettings(1);
        LightmapSettings::Lightmaps list(kMemTempAlloc);
        list.resize_initialized(1, LightmapData());
        list[0].m_Lightmap.SetInstanceID(own.GetInstanceID());
        settings.SetLightmaps(list);
        Orvik::GameObject& go = level.AddGameObject("Lightmapped");
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(AddComponentUnchecked(go, CLASS_MeshRenderer, nullptr, nullptr, nullptr));
        renderer.SetLightmapIndexIntNoDirty(0, kStaticLightmap);
        renderer.SetLightmapSTNoDirty(Vector4f(1, 1, 0, 0), kStaticLightmap);
        // The component was added to the object directly and not through the builder, so it is
        // handed to the writer here under a local ID of its own.
        level.Writer().AddObject(1000, renderer);
        level.Write(DataPath("level0"));
    }

    // The current scene: a red and a green lightmap.
    Texture2D* current[2] = {};
    // Each colour, like the added scene's blue, has one channel at 230 and the others at 40 or
    // less, so the strongest channel in the frame identifies the lightmap.
    const ColorRGBA32 colours[2] = {ColorRGBA32(230, 30, 20, 255), ColorRGBA32(30, 230, 20, 255)};
    LightmapSettings::Lightmaps list(kMemTempAlloc);
    list.resize_initialized(2, LightmapData());
    for (int i = 0; i < 2; ++i)
    {
        current[i] = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
        FillLightmap(*current[i], colours[i]);
        current[i]->Apply(false, false);
        list[i].m_Lightmap.SetInstanceID(current[i]->GetInstanceID());
    }
    LightmapSettings& settings =
        *static_cast<LightmapSettings*>(Object::Produce(CLASS_LightmapSettings, 0, kMemBaseObject, kCreateRegistered));
    settings.Reset();
    settings.SetLightmaps(list);
    // The loader appends to the settings the manager context holds, so they have to be in place
    // before the load.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, &settings);

    LoadAndWait("level0", "", 1, LoadLevelOperation::kLoadAdditiveLevel);
    // 2 current lightmaps and 1 added make 3, and the stored index 0 becomes 0 + 2 = 2. The
    // assertion is fatal because element 2 is read below.
    ASSERT_EQ(settings.GetLightmapCount(), 3);
    const std::vector<Orvik::GameObject*> found = FindGameObjects("Lightmapped");
    ASSERT_EQ(found.size(), 1u);
    MeshRenderer* renderer = found[0]->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetLightmapIndexInt(kStaticLightmap), 2);
    Texture2D* appended = dynamic_pptr_cast<Texture2D*>(settings.GetLightmaps()[2].m_Lightmap);
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(appended->GetDataWidth(), 4);

    // Drawn from above with a white lit material and a dim sun: the middle
    // of the frame shows the lightmap the renderer's index names.
    Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    shader->SetScript(ReadLitShaderSource());
    Mesh* quad = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    BuildGroundQuad(*quad);
    Material* material = Material::CreateMaterial(*shader, 0);
    material->SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
    renderer->SetSharedMesh(PPtr<Mesh>(quad));
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    Orvik::GameObject& sunObject = CreateGameObject("Sun", "Transform", "Light", nullptr);
    // The angles are in radians: 1.5 is about 86 degrees, so the sun shines almost straight down.
    // At 0.05 its intensity is too low to hide the lightmap's colour.
    sunObject.GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(1.5f, 0.0f, 0.0f)));
    Light& sun = *sunObject.QueryComponent<Light>();
    sun.SetType(kLightDirectional);
    sun.SetIntensity(0.05f);
    Orvik::GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    cameraObject.GetComponent<Transform>().SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    cameraObject.GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(1.5707963f, 0.0f, 0.0f)));
    Camera& camera = *cameraObject.QueryComponent<Camera>();
    camera.SetClearFlags(Camera::kSolidColor);
    // On black, a frame without the quad has equal channels and fails the comparison below.
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    // From 1 unit above, 60 degrees show 2 * tan(30 degrees) = 1.15 units of the ground. The
    // 1-unit quad fills about 55 of the 64 pixels and covers the middle one.
    camera.SetFov(60.0f);
    Renderer::UpdateAllRenderersInternal();

    struct Case
    {
        int index;
        int dominant; // the channel of that lightmap's colour
    };
    // The shifted index reads the scene's own (blue) lightmap; the index it
    // was stored with would read the current scene's red one.
    const Case cases[] = {{2, 2}, {0, 0}, {1, 1}};
    for (const Case& c : cases)
    {
        renderer->SetLightmapIndexIntNoDirty(c.index, kStaticLightmap);
        const std::vector<uint8_t> pixels = Draw(camera);
        // Row 32, column 32, four bytes per pixel: (32 * 64 + 32) * 4 = 8320.
        const uint8_t* middle = pixels.data() + (size_t(kSize / 2) * kSize + kSize / 2) * 4;
        for (int channel = 0; channel < 3; ++channel)
        {
            if (channel != c.dominant)
            {
                EXPECT_GT(int(middle[c.dominant]), int(middle[channel]) + 80)
                    << "index " << c.index << ": " << int(middle[0]) << ", " << int(middle[1]) << ", " << int(middle[2]);
            }
        }
    }

    DestroyObjectHighLevel(&sunObject, true);
    DestroyObjectHighLevel(&cameraObject, true);
    // Takes the loaded renderer out of use before the mesh and material it refers to are
    // destroyed.
    found[0]->Deactivate(Orvik::kDeactivateNormal);
    quad->UnloadFromGfxDevice();
    GetMeshVertexFormatManager().ReleaseAll();
    Material::ResetAllMaterialsCachedPasses();
    DestroySingleObject(material);
    DestroySingleObject(shader);
    DestroySingleObject(quad);
    // Cleared first, so that the context never holds a pointer to destroyed settings.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    DestroySingleObject(&settings);
    for (Texture2D* texture : current)
        DestroySingleObject(texture);
    // The added scene's lightmap stays loaded after the scene: it goes too.
    UnloadObject(appended);
}
} // namespace AddedSceneLightmapGL
