// The camera's depth textures on the OpenGL device: a forward camera with
// depth-texture mode 1 draws "_CameraDepthTexture" before its opaque
// geometry, so a probe shader drawn in the frame reads back, at its own
// pixel, its own window depth (any flip or offset between the texture and the
// screen shows as a mismatch); the deferred paths draw none here; the
// soft-particles keyword follows the quality switch, the projection and the
// path; the depth-and-normals texture matches its golden.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Shadows.h"
#include "Testing/CameraFrameTestSupport.h"
#include "Testing/LightTestSupport.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/LitSceneTestSupport.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"

namespace cameradepthtextures
{
// Renders a small scene on the GL device at this size and checks the bytes read back, either
// against values the same frame holds or against a golden picture. The tests share the fixture's
// scope, device and quality level, and each builds a DepthScene that must be gone before the scope
// is. The probe shader divides gl_FragCoord by a literal 64.0, so changing this constant alone
// breaks its lookup: pixel 10 has its centre at 10.5, and 10.5 / 64 is the centre of texel 10 only
// in a texture 64 texels wide.
const int kSize = 64;

// Writes the depth texture's value at the pixel (red) beside the pixel's own
// window depth (green); its caster pass puts it into the depth texture.
const char* const kProbeShader = R"(Shader "Test/DepthProbe" {
SubShader {
  Tags { "RenderType"="Opaque" }
Pass {
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
void main ()
{
  float d = texture2D (_CameraDepthTexture, gl_FragCoord.xy / 64.0).r;
  gl_FragData[0] = vec4 (d, gl_FragCoord.z, 0.0, 1.0);
}
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { SetTexture 0 [_CameraDepthTexture] 2D 0 "!!GLSL" } }
}
Pass {
  Name "SHADOWCASTER"
  Tags { "LightMode"="ShadowCaster" }
  ZWrite On ZTest LEqual Cull Off
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main () { gl_FragData[0] = vec4 (0.0); }
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
}
}
})";

// A ground slab and a turned cube seen from above and in front.
struct DepthScene
{
    // The source decides what the scene shows: the probe shader for reading depth, the lit shader
    // for normals and shadows. Shader, material and mesh are produced here and belong to this
    // object, while the camera and the renderers' objects come from the scope, which must
    // therefore outlive the scene.
    DepthScene(LightTestScope& scope, const std::string& source) : scope(scope)
    {
        shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(source);
        material = Material::CreateMaterial(*shader, 0);
        material->SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(0.8f, 0.6f, 0.4f, 1.0f));
        cube = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        BuildLitTestCube(*cube);
        // With a mesh one unit across, the slab spans y from -0.1 to 0, so the cube below it in
        // the list, centred at 0.5, stands exactly on the ground.
        Add(Vector3f(0, -0.05f, 1.0f), Quaternionf::identity(), Vector3f(8, 0.1f, 8));
        Add(Vector3f(-0.3f, 0.5f, 0.5f), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.6f), Vector3f(1, 1, 1));
        camera = &scope.MakeCamera(Vector3f(0.0f, 2.2f, -4.0f));
        // The angle is in radians: 0.45 is about 26 degrees of downward pitch. There is no yaw or
        // roll, so the ground keeps a normal without sideways tilt in view space, which the
        // depth-and-normals test relies on.
        camera->GetGameObject().GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0.45f, 0.0f, 0.0f)));
        camera->SetClearFlags(Camera::kSolidColor);
        // Black matters to the tests: a zero byte in green, or a zero colour sum, is how they tell
        // background from geometry.
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera->SetFov(60.0f);
        camera->SetFar(20.0f);
        // Runs after both renderers are added and activated, so that the manager is up to date
        // before the first cull.
        GetRenderManager().UpdateAllRenderers();
    }
    // Order matters: the mesh's device data, the vertex formats and the materials' cached passes
    // go first, then the renderers are deactivated, and only then are the material, shader and
    // mesh they use destroyed. The scope keeps the game objects, so without the deactivation a
    // later scene in the same test would still meet these renderers, pointing at destroyed
    // objects.
    ~DepthScene()
    {
        cube->UnloadFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        for (MeshRenderer* renderer : renderers)
            renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        camera->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        DestroySingleObject(material);
        DestroySingleObject(shader);
        DestroySingleObject(cube);
    }
    // The renderer is made inactive and activated once its mesh, material and placement are set.
    // It is also remembered for the destructor to switch off.
    void Add(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        MeshRenderer& renderer = MakeInactiveMeshRenderer(scope.objects, *cube, material, position, rotation, scale);
        renderer.GetGameObject().Activate();
        renderers.push_back(&renderer);
    }
    // Returns four bytes per pixel with row 0 at the bottom of the picture, so pixel (x, y) starts
    // at byte (y * 64 + x) * 4.
    std::vector<uint8_t> Draw() { return DrawCameraFrame(*camera, kSize); }

    LightTestScope& scope;
    Shader* shader = nullptr;
    Material* material = nullptr;
    Mesh* cube = nullptr;
    Camera* camera = nullptr;
    // Not owned; the list exists so that the destructor can deactivate what Add activated.
    std::vector<MeshRenderer*> renderers;
};

// Points the global device, capabilities, window and temporary-texture pool at the shared GL
// device for one test and undoes it afterwards. Tests may write to gGraphicsCaps and to the
// quality level freely, since both are held by members of the fixture.
class CameraDepthTextureGLTest : public ::testing::Test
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
        // Taken after InitGL, so TearDown puts back the capabilities detected for this device and
        // drops only what the test itself changed.
        m_SavedCaps = gGraphicsCaps;
        m_Scope = std::make_unique<LightTestScope>();
        SetGfxDevice(m_GL);
        SetRealGfxDevice(m_GL);
        Kromel::InitKromel();
        Kromel::ShaderPassContextStaticInitialize();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));
        // A pool that already exists is used as it is. Only one created here is destroyed in
        // TearDown, which m_OwnsPool records.
        if (GetRenderBufferManagerPtr() == nullptr)
        {
            RenderBufferManager::InitRenderBufferManager();
            m_OwnsPool = true;
        }
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp skipped, and in that case neither the scope
        // nor the pool was set up here.
        if (m_GL == nullptr)
            return;
        gGraphicsCaps = m_SavedCaps;
        // The pool is emptied while the GL device is still current, because its textures live on
        // that device.
        GetRenderBufferManager().Cleanup();
        if (m_OwnsPool)
            RenderBufferManager::CleanupRenderBufferManager();
        m_Scope.reset();
        // The device is shared with other tests, so its cached state is dropped rather than
        // carried into the next one.
        m_GL->InvalidateState();
    }
    // Declared first, so it is constructed before SetUp replaces the devices and destroyed after
    // the other members.
    KeepGfxDevices m_Keep;
    GfxDeviceGL* m_GL = nullptr;
    ScopedQualityLevel m_Quality;
    GraphicsCaps m_SavedCaps;
    std::unique_ptr<LightTestScope> m_Scope;
    bool m_OwnsPool = false;
};

TEST_F(CameraDepthTextureGLTest, TheOpaqueGeometryReadsItsOwnDepthFromTheDepthTexture)
{
    DepthScene scene(*m_Scope, kProbeShader);
    scene.camera->SetDepthTextureMode(1);
    const std::vector<uint8_t> frame = scene.Draw();
    int covered = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const uint8_t* p = frame.data() + (y * kSize + x) * 4;
            // Green holds the pixel's own window depth, so anything drawn in front of the near
            // plane's first byte step is non-zero, while the clear colour leaves 0.
            if (p[1] == 0)
                continue; // background
            ++covered;
            // Two steps of 255 are allowed, about 0.008 in depth, for rounding to bytes. A fatal
            // assertion stops at the first bad pixel instead of reporting thousands.
            ASSERT_NEAR(p[0], p[1], 2) << "pixel " << x << "," << y << ": the depth texture and the screen disagree";
        }
    }
    // Keeps the loop from passing on an empty picture: more than 2048 of the 4096 pixels must have
    // been compared.
    EXPECT_GT(covered, kSize * kSize / 2);
    // The ground comes nearer towards the bottom of the picture.
    EXPECT_LT(frame[(2 * kSize + kSize / 2) * 4 + 1], frame[(kSize / 2 * kSize + kSize / 2) * 4 + 1]);
    // Given back to the pool at the end of the render.
    EXPECT_EQ(nullptr, scene.camera->GetDepthTexture());

    // Without the mode there is no depth texture to read (the pool's old one destroyed).
    scene.camera->SetDepthTextureMode(0);
    GetRenderBufferManager().Cleanup();
    // The shared pass context outlives a single draw, so the property is cleared by hand;
    // otherwise it could still refer to the texture the pool has just destroyed.
    Kromel::GetSharedPassContext().properties.SetTexture(Kromel::FastPropertyName("_CameraDepthTexture").index, nullptr);
    const std::vector<uint8_t> none = scene.Draw();
    // Counts drawn pixels whose red still happens to lie within 2 of green. A few can agree by
    // chance, so the limit is a tenth of the earlier coverage: with 3000 covered pixels, fewer
    // than 300 may agree.
    int agreeing = 0;
    for (int i = 0; i < kSize * kSize; ++i)
        agreeing += none[i * 4 + 1] != 0 && std::abs(none[i * 4] - none[i * 4 + 1]) <= 2;
    EXPECT_LT(agreeing, covered / 10);
}

TEST_F(CameraDepthTextureGLTest, DepthModeSoftParticlesAndPaths)
{
    DepthScene scene(*m_Scope, kProbeShader);
    // The three capabilities are forced on so that the outcome of each case depends on its own
    // settings and not on what the machine's driver offers. TearDown restores them.
    gGraphicsCaps.hasPrePassRenderLoop = true;
    gGraphicsCaps.hasDeferredRenderLoop = true;
    gGraphicsCaps.hasScreenSpaceShadows = true;
    m_Quality.Level().shadowDistance = 15.0f;
    m_Quality.Level().shadows = 1;
    Shader* collector = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    collector->SetScript(ReadBuiltinShaderSource("Internal-PrePassCollectShadows.shader"));
    ScriptMapper& mapper = m_Scope->objects.Make<ScriptMapper>(CLASS_ScriptMapper);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, &mapper);
    mapper.AddBuiltinShader("Hidden/Internal-PrePassCollectShadows", PPtr<Shader>(collector));
    const int softKeyword = keywords::Create("SOFTPARTICLES_ON");
    // One combination of settings and what UpdateDepthTextures must make of it. In the second row
    // a perspective forward camera with mode 1 and soft particles gets both texture and keyword;
    // the third row only turns orthographic, keeping the texture but losing the keyword. With mode
    // 2 the forward path has no depth texture and so no keyword, while the pre-pass and deferred
    // rows expect the keyword without a texture from here.
    struct Case
    {
        int path;
        bool orthographic;
        bool softParticles;
        int mode;
        bool shadowedDirectional;
        bool expectDepth;
        bool expectKeyword;
    };
    // A shadowed directional light in the forward path needs the depth
    // texture for its screen-space shadows, whatever the mode.
    const Case cases[] = {
        {kRenderPathForward, false, false, 1, false, true, false},   {kRenderPathForward, false, true, 1, false, true, true},
        {kRenderPathForward, true, true, 1, false, true, false},     {kRenderPathForward, false, true, 2, false, false, false},
        {kRenderPathForward, false, true, 0, false, false, false},   {kRenderPathPrePass, false, true, 1, false, false, true},
        {kRenderPathDeferred, false, false, 1, false, false, false}, {kRenderPathDeferred, false, true, 3, false, false, true},
        {kRenderPathForward, false, false, 0, true, true, false},    {kRenderPathDeferred, false, false, 0, true, false, false},
    };
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "path " << c.path << " ortho " << c.orthographic << " soft " << c.softParticles << " mode "
                                        << c.mode << " shadowed directional " << c.shadowedDirectional);
        m_Quality.Level().softParticles = c.softParticles;
        scene.camera->SetRenderingPath(c.path);
        scene.camera->SetOrthographic(c.orthographic);
        scene.camera->SetDepthTextureMode(c.mode);
        // Switched on before every case, so an expected false shows that UpdateDepthTextures
        // turned the keyword off and did not merely leave it alone.
        context.keywords.Enable(softKeyword);
        GetGfxDevice().BeginFrame();
        CullResults results;
        scene.camera->Cull(results);
        // The scene adds no light, so the flag is set by hand. It has to follow Cull, which fills
        // the same results.
        results.activeLights.hasShadowedDirectionalLight = c.shadowedDirectional;
        GetRenderManager().SetCurrentCamera(scene.camera);
        scene.camera->UpdateDepthTextures(results, context);
        EXPECT_EQ(c.expectDepth, scene.camera->GetDepthTexture() != nullptr);
        EXPECT_EQ(c.expectKeyword, context.keywords.IsEnabled(softKeyword));
        // Must run in every case: a texture left on the camera would make the next case's check
        // for its absence meaningless.
        scene.camera->CleanupDepthTextures();
        EXPECT_EQ(nullptr, scene.camera->GetDepthTexture());
        RenderTexture::SetActive(nullptr);
        GetGfxDevice().EndFrame();
    }
    // The context is shared beyond this test, so the keyword is not left on for the next one.
    context.keywords.Disable(softKeyword);
    // Without the collector nothing would read the depth texture.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    // The same settings as the ninth case, which did expect a depth texture; the last case already
    // left the camera in perspective. Only the script mapper, and with it the way to find the
    // collector, is gone.
    scene.camera->SetRenderingPath(kRenderPathForward);
    scene.camera->SetDepthTextureMode(0);
    GetGfxDevice().BeginFrame();
    {
        CullResults results;
        scene.camera->Cull(results);
        results.activeLights.hasShadowedDirectionalLight = true;
        GetRenderManager().SetCurrentCamera(scene.camera);
        scene.camera->UpdateDepthTextures(results, context);
        EXPECT_EQ(nullptr, scene.camera->GetDepthTexture());
    }
    GetGfxDevice().EndFrame();
    DestroySingleObject(collector);
}

TEST_F(CameraDepthTextureGLTest, TheDepthNormalsTextureMatchesItsGolden)
{
    DepthScene scene(*m_Scope, ReadBuiltinShaderSource("Orvik-Lit.shader"));
    Shader* depthNormals = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    depthNormals->SetScript(ReadBuiltinShaderSource("Camera-DepthNormalTexture.shader"));
    depthNormals->NamedObject::SetName("Hidden/Camera-DepthNormalTexture");
    // Checked before a mapper is registered: the lookup must return null then, and the shader
    // itself once it has been added below.
    EXPECT_EQ(nullptr, GetCameraDepthNormalsTextureShader()) << "no script mapper";
    ScriptMapper& mapper = m_Scope->objects.Make<ScriptMapper>(CLASS_ScriptMapper);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, &mapper);
    mapper.AddBuiltinShader("Hidden/Camera-DepthNormalTexture", PPtr<Shader>(depthNormals));
    ASSERT_EQ(depthNormals, GetCameraDepthNormalsTextureShader());

    // Mode 2 asks for depth and normals alone, which is why the plain depth texture is expected to
    // be null further down.
    scene.camera->SetDepthTextureMode(2);
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    GfxDevice& device = GetGfxDevice();
    BeginClipSpaceFrame(device, kSize);
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    {
        CullResults results;
        scene.camera->Cull(results);
        GetRenderManager().SetCurrentCamera(scene.camera);
        scene.camera->UpdateDepthTextures(results, context);
        RenderTexture* texture = scene.camera->GetDepthNormalsTexture();
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(nullptr, scene.camera->GetDepthTexture());
        EXPECT_EQ(kSize, texture->GetWidth());
        // The capture reads the active target, so the texture is made active first and read before
        // CleanupDepthTextures takes it from the camera.
        RenderTexture::SetActive(texture);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        RenderTexture::SetActive(nullptr);
        scene.camera->CleanupDepthTextures();
    }
    device.EndFrame();
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    DestroySingleObject(depthNormals);
    // The top of the ground faces the camera's up and back: its packed
    // normal leans to green; the clear colour stays where nothing is drawn.
    const uint8_t* ground = pixels.data() + (3 * kSize + kSize / 2) * 4;
    // The sample is the middle of row 3, near the bottom, where only ground is seen. 128 is the
    // middle of the byte range: red close to it means no sideways tilt, as the camera is only
    // pitched, and green well above it means the normal points up in view space.
    EXPECT_GT(ground[1], 140);
    EXPECT_NEAR(ground[0], 128, 12);
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/CameraDepthNormals.png", pixels.data(), kSize, kSize, 3, 20);
}

// The forward loop's directional shadows on screen: the cube's hard shadow
// falls on the ground in front of it (towards the camera and to the right,
// away from the light), the rest of the ground keeps its light (no acne, no
// self-shadowing).
TEST_F(CameraDepthTextureGLTest, ADirectionalLightsHardShadowsReachTheScreen)
{
    // Set to a fixed value instead of the detected one, so the picture does not vary with the
    // machine's memory.
    gGraphicsCaps.videoMemoryMB = 1024.0f;
    m_Quality.Level().shadowDistance = 15.0f;
    m_Quality.Level().shadows = 1;
    Shader* collector = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    collector->SetScript(ReadBuiltinShaderSource("Internal-PrePassCollectShadows.shader"));
    collector->NamedObject::SetName("Hidden/Internal-PrePassCollectShadows");
    ScriptMapper& mapper = m_Scope->objects.Make<ScriptMapper>(CLASS_ScriptMapper);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, &mapper);
    mapper.AddBuiltinShader("Hidden/Internal-PrePassCollectShadows", PPtr<Shader>(collector));

    // Draws the same scene and light twice over, differing only in the shadow setting, so any
    // difference between the two frames comes from shadows. The scene is rebuilt for each call and
    // destroyed when the lambda returns; the pixels are returned by value and outlive it.
    auto draw = [this](bool shadows)
    {
        DepthScene scene(*m_Scope, ReadBuiltinShaderSource("Orvik-Lit.shader"));
        // Travelling down, towards the camera and to the right.
        Light& sun = m_Scope->MakeLight(kLightDirectional, Vector3f::zero, EulerToQuaternion(Vector3f(0.9f, 2.6f, 0.0f)));
        sun.SetShadows(shadows ? kShadowHard : kShadowNone);
        sun.GetWritableShadowSettings().m_Resolution = 3;
        std::vector<uint8_t> frame = scene.Draw();
        // The light belongs to the fixture's scope and survives the call. Left active, the first
        // call's unshadowed sun would also light the second frame and fill in the shadow.
        sun.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        return frame;
    };
    const std::vector<uint8_t> lit = draw(false);
    const std::vector<uint8_t> shadowed = draw(true);
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/ForwardDirectionalHardShadow.png", shadowed.data(), kSize, kSize, 3, 20);

    int darker = 0, ground = 0, brighter = 0, darkerLeft = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const int i = y * kSize + x;
            // Sums of red, green and blue, from 0 to 765, so one threshold covers all three
            // channels.
            const int a = lit[i * 4] + lit[i * 4 + 1] + lit[i * 4 + 2];
            const int b = shadowed[i * 4] + shadowed[i * 4 + 1] + shadowed[i * 4 + 2];
            // Counts every pixel that is not black in the unshadowed frame, so the cube's lit
            // pixels are included as well as the slab's.
            ground += a > 0;
            // A drop of more than 30 counts as shadow: from 300, a sum of 269 counts and 270 does
            // not. Smaller changes are treated as noise.
            darker += b + 30 < a;
            darkerLeft += b + 30 < a && x < kSize / 4;
            // Shadows can only take light away. The margin of 6 leaves two steps per channel for
            // rounding, so against 300 a sum of 307 counts and 306 does not.
            brighter += b > a + 6;
        }
    }
    EXPECT_GT(darker, 40) << "the cube's shadow on the ground";
    // A ground covered in self-shadowing would darken far more than the cube's shadow can: with
    // 3200 lit pixels, fewer than 800 may be darker.
    EXPECT_LT(darker, ground / 4) << "the ground does not shadow itself";
    EXPECT_EQ(0, darkerLeft) << "nothing casts onto the left of the ground";
    EXPECT_EQ(0, brighter);

    // The mapper is unregistered before the collector it lists is destroyed, and before TearDown
    // frees the scope that owns the mapper.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    DestroySingleObject(collector);
}
} // namespace cameradepthtextures
