// On-demand renders on the OpenGL device: a disabled camera rendered once
// into its render texture, and the six faces of a scene rendered into a cube
// texture and into a cube render texture. The pictures match goldens in the
// source tree and are the same directly and through the device client with
// and without its render thread.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Testing/BlitCopyTestSupport.h"
#include "Runtime/Camera/Tests/CameraGLFixture.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace camerastandalonegl
{
// Builds a scene of coloured panels around a disabled camera, renders it on demand and compares
// the bytes read back with golden pictures. A test hands a lambda to DrawEverywhere, which makes a
// fresh CubeScene inside each pass, lets the lambda call one of its render methods and destroys
// the scene before the pass ends. The scene creates and destroys its shader, mesh and materials,
// while its game objects, renderers and camera come from the fixture's scope, so it must die
// before that scope does. The two cube renders return their faces as one RGBA strip, 96 by 16
// pixels, whose layout StripPixel shares.
const int kFace = 16;
const int kFrame = 64;

// A unit square in the XY plane, centred on the origin, so the scale passed to Add is the side
// length in world units. The two triangles share the diagonal from corner 0 to corner 2.
void BuildQuad(Mesh& mesh)
{
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, -0.5f, 0)};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetVertices(positions, 4);
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
}

// A coloured panel two units out along each axis, each with a small white
// marker off its centre (so a turned or mirrored face shows), seen from a
// disabled camera at the origin.
struct CubeScene
{
    explicit CubeScene(CameraTestScope& scope) : scope(scope)
    {
        TestBlitCopyShader(true);
        shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        // Culling must be off: opposite panels have the same rotation, so the camera between them
        // sees the front of one and the back of the other.
        shader->SetScript(TestUnlitColorShaderSource("Test/StandaloneUnlit", "Tags { \"RenderType\"=\"Opaque\" }\nCull Off"));
        quad = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        BuildQuad(*quad);
        // Half of pi, a quarter turn in radians. About Y it turns the quad to face along X, about
        // X to face along Y.
        const float half = 1.5707964f;
        struct Panel
        {
            Vector3f direction, markerOffset;
            Quaternionf rotation;
            ColorRGBAf colour;
        };
        // The order is that of the cube faces, and ExpectPanelColours repeats the colours in it. A
        // panel of side 2 at distance 2 covers the middle half of a 90 degree face: 4 units span
        // 16 pixels, so it fills pixels 4 to 11.
        const Panel panels[6] = {
            {Vector3f(2, 0, 0), Vector3f(0, 0.6f, 0.3f), AxisAngleToQuaternion(Vector3f(0, 1, 0), half), ColorRGBAf(1, 0, 0, 1)},
            {Vector3f(-2, 0, 0), Vector3f(0, 0.6f, 0.3f), AxisAngleToQuaternion(Vector3f(0, 1, 0), half), ColorRGBAf(0, 1, 0, 1)},
            {Vector3f(0, 2, 0), Vector3f(0.3f, 0, 0.6f), AxisAngleToQuaternion(Vector3f(1, 0, 0), half), ColorRGBAf(0, 0, 1, 1)},
            {Vector3f(0, -2, 0), Vector3f(0.3f, 0, 0.6f), AxisAngleToQuaternion(Vector3f(1, 0, 0), half), ColorRGBAf(1, 1, 0, 1)},
            {Vector3f(0, 0, 2), Vector3f(0.6f, 0.3f, 0), Quaternionf::identity(), ColorRGBAf(1, 0, 1, 1)},
            {Vector3f(0, 0, -2), Vector3f(0.6f, 0.3f, 0), Quaternionf::identity(), ColorRGBAf(0, 1, 1, 1)},
        };
        for (const Panel& panel : panels)
        {
            Add(panel.colour, panel.direction, panel.rotation, 2.0f);
            // The marker lies at distance 1.9, just in front of its panel at 2. Its offsets along
            // the two face axes differ (0.6 and 0.3), so swapping the axes changes the picture
            // too.
            Add(ColorRGBAf(1, 1, 1, 1), panel.direction * 0.95f + panel.markerOffset, panel.rotation, 0.4f);
        }
        camera = &scope.MakeCamera(Vector3f(0, 0, 0), false);
        camera->SetClearFlags(Camera::kSolidColor);
        // A grey that no panel or marker has, so uncovered pixels stand out from drawn ones.
        camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        camera->SetNear(0.1f);
        camera->SetFar(10.0f);
    }
    // Users go before what they use: the renderers and the camera are deactivated first, then the
    // materials are destroyed, then the shader and mesh those referred to. The game objects are
    // merely deactivated, since the scope made them.
    ~CubeScene()
    {
        quad->UnloadFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        for (MeshRenderer* renderer : renderers)
            renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        camera->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        for (Material* material : materials)
            DestroySingleObject(material);
        DestroySingleObject(shader);
        DestroySingleObject(quad);
    }
    // Adds one quad with a material of its own. The game object is activated last, when the
    // transform, mesh and material are in place, and the destructor finds the material and
    // renderer through the two lists.
    void Add(const ColorRGBAf& colour, const Vector3f& position, const Quaternionf& rotation, float scale)
    {
        Material* material = Material::CreateMaterial(*shader, 0);
        material->SetColor(Kromel::FastPropertyName("_Color"), colour);
        materials.push_back(material);
        Orvik::GameObject& go = scope.objects.MakeGameObject(false);
        go.GetComponent<Transform>().SetLocalTRS(position, rotation, Vector3f(scale, scale, 1.0f));
        MeshRenderer& renderer = scope.objects.Make<MeshRenderer>(CLASS_MeshRenderer);
        go.AddComponentInternal(&renderer);
        renderer.SetSharedMesh(PPtr<Mesh>(quad));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        go.Activate();
        renderers.push_back(&renderer);
    }

    // The six faces of a cube texture side by side (+X, -X, +Y, -Y, +Z, -Z).
    std::vector<uint8_t> RenderCubemap()
    {
        // Made by hand and not through the scope, so it has to be destroyed before returning.
        Cubemap* cube = static_cast<Cubemap*>(Object::Produce(CLASS_Cubemap, 0, kMemBaseObject, kCreateRegistered));
        EXPECT_TRUE(cube->InitTexture(kFace, kFace, kTexFormatARGB32));
        // 63 has the low six bits set, one for each face.
        EXPECT_TRUE(camera->StandaloneRenderToCubemap(cube, 63));
        EXPECT_EQ(kTexColorSpaceSRGB, cube->GetStoredColorSpace());
        std::vector<uint8_t> strip(6 * kFace * kFace * 4);
        std::vector<ColorRGBA32> face(kFace * kFace);
        for (int f = 0; f < 6; ++f)
        {
            EXPECT_TRUE(cube->GetPixels(0, 0, kFace, kFace, 0, face.data(), f));
            for (int y = 0; y < kFace; ++y)
                for (int x = 0; x < kFace; ++x)
                {
                    const ColorRGBA32& c = face[y * kFace + x];
                    // A strip row holds 96 pixels, the six faces' rows one after another. Pixel
                    // (3, 1) of face 2 starts at byte (96 + 32 + 3) * 4 = 524.
                    uint8_t* out = &strip[(y * 6 * kFace + f * kFace + x) * 4];
                    out[0] = c.r;
                    out[1] = c.g;
                    out[2] = c.b;
                    out[3] = c.a;
                }
        }
        DestroySingleObject(cube);
        return strip;
    }

    // The same, rendered into a cube render texture and read back face by face.
    std::vector<uint8_t> RenderCubeRenderTexture()
    {
        RenderTexture& rt = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
        rt.SetWidth(kFace);
        rt.SetHeight(kFace);
        rt.SetDimension(kTexDimCUBE);
        rt.SetColorFormat(kRTFormatARGB32);
        EXPECT_TRUE(rt.Create());
        GfxDevice& device = GetGfxDevice();
        // The frame stays open until the six faces are read back, so the render and the captures
        // share it.
        device.BeginFrame();
        EXPECT_TRUE(camera->StandaloneRenderToCubemap(&rt, 63));
        std::vector<uint8_t> strip(6 * kFace * kFace * 4);
        std::vector<uint8_t> face(kFace * kFace * 4);
        for (int f = 0; f < 6; ++f)
        {
            // The capture reads the active target, so each face has to be made active before its
            // turn.
            RenderTexture::SetActive(&rt, 0, static_cast<CubemapFace>(f));
            EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFace, kFace, face.data()));
            // Whole rows can be copied because both sides use four bytes a pixel. Row 1 of face 1
            // goes to byte (96 + 16) * 4 = 448.
            for (int y = 0; y < kFace; ++y)
                std::copy_n(&face[y * kFace * 4], kFace * 4, &strip[(y * 6 * kFace + f * kFace) * 4]);
        }
        RenderTexture::SetActive(nullptr);
        device.EndFrame();
        rt.Release();
        return strip;
    }

    // A disabled camera drawn once into its render texture; the render
    // texture active before (none) is active again after.
    std::vector<uint8_t> RenderIntoTexture()
    {
        RenderTexture& rt = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
        rt.SetWidth(kFrame);
        rt.SetHeight(kFrame);
        rt.SetColorFormat(kRTFormatARGB32);
        rt.SetDepthFormat(kDepthFormat24);
        EXPECT_TRUE(rt.Create());
        camera->SetTargetTexture(&rt);
        // About 28.6 degrees, which points the view between the +Z and +X panels and not squarely
        // at one.
        camera->GetGameObject().GetComponent<Transform>().SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
        GfxDevice& device = GetGfxDevice();
        BeginClipSpaceFrame(device, kFrame);
        // Starting with no active texture gives the check after the render a known state to find
        // again.
        RenderTexture::SetActive(nullptr);
        int renders = 0;
        gSceneTestCameraMessageListener = [&](Orvik::Component&, const char* m) { renders += std::string(m) == "OnPostRender"; };
        // As scripts call it: into the camera's target.
        camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        // The listener holds a reference to the local counter, so it must be gone before this
        // method returns.
        gSceneTestCameraMessageListener = nullptr;
        EXPECT_EQ(1, renders);
        EXPECT_EQ(nullptr, RenderTexture::GetActive());
        RenderTexture::SetActive(&rt);
        std::vector<uint8_t> pixels(kFrame * kFrame * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrame, kFrame, pixels.data()));
        RenderTexture::SetActive(nullptr);
        device.EndFrame();
        // The camera outlives this method, so it lets go of the texture before the texture is
        // released.
        camera->SetTargetTexture(nullptr);
        rt.Release();
        return pixels;
    }

    // Must outlive the scene, whose destructor still uses objects made by it.
    CameraTestScope& scope;
    // The shader and the quad are created by the constructor and destroyed by the destructor.
    Shader* shader = nullptr;
    Mesh* quad = nullptr;
    Camera* camera = nullptr;
    // Twelve after construction, a panel's and a marker's for each direction.
    std::vector<Material*> materials;
    std::vector<MeshRenderer*> renderers;
};

class CameraStandaloneGLTest : public CameraGLFixture<kFrame>
{
protected:
    // The picture directly and through the client with and without a
    // render thread (all three must agree).
    template <class Draw> std::vector<uint8_t> DrawEverywhere(Draw draw)
    {
        // The base has to be named, as this template hides its DrawEverywhere. The scene is built
        // inside the lambda so that its resources belong to the device of that pass.
        return CameraGLFixture::DrawEverywhere(
            [&]
            {
                CubeScene scene(*m_Scope);
                return draw(scene);
            });
    }
    // The pointer leads into the strip and holds as long as the strip is alive and unchanged; x
    // and y count within the face.
    static const uint8_t* StripPixel(const std::vector<uint8_t>& strip, int face, int x, int y)
    {
        return &strip[(y * 6 * kFace + face * kFace + x) * 4];
    }
    // Every face's centre shows its own panel's colour.
    static void ExpectPanelColours(const std::vector<uint8_t>& strip)
    {
        const uint8_t colours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
        for (int f = 0; f < 6; ++f)
        {
            // Pixel (5, 5) is on the panel but clear of the marker however the face is turned. Its
            // centre is 2.5 pixels from the middle on both axes, while along its 0.3 axis the
            // marker reaches 0.5 / 1.9 * 8 = 2.1 pixels.
            const uint8_t* p = StripPixel(strip, f, kFace / 2 - 3, kFace / 2 - 3);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(colours[f][c], p[c], 2) << "face " << f << " channel " << c;
        }
    }
};

// The two checks complement each other: the golden fixes the markers and so the orientation, while
// the colour check ties each face to its panel without relying on a stored picture.
TEST_F(CameraStandaloneGLTest, SixFacesIntoACubeTexture)
{
    const std::vector<uint8_t> strip = DrawEverywhere([](CubeScene& scene) { return scene.RenderCubemap(); });
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/StandaloneCubemapFaces.png", strip.data(), 6 * kFace, kFace, 2, 0);
    ExpectPanelColours(strip);
}

// This path has a golden of its own, so its faces need not match the cube texture's pixel for
// pixel.
TEST_F(CameraStandaloneGLTest, SixFacesIntoACubeRenderTexture)
{
    const std::vector<uint8_t> strip = DrawEverywhere([](CubeScene& scene) { return scene.RenderCubeRenderTexture(); });
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/StandaloneCubeRenderTextureFaces.png", strip.data(), 6 * kFace, kFace, 2, 0);
    ExpectPanelColours(strip);
}

// The single view has no strip to sample, so the golden alone judges it.
TEST_F(CameraStandaloneGLTest, ADisabledCameraRendersOnceIntoItsTexture)
{
    const std::vector<uint8_t> frame = DrawEverywhere([](CubeScene& scene) { return scene.RenderIntoTexture(); });
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/StandaloneRenderTexture.png", frame.data(), kFrame, kFrame, 2, 0);
}
} // namespace camerastandalonegl
