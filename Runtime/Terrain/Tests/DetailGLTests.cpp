// Terrain details drawn by the OpenGL device with the engine's detail shaders
// against PNG goldens: billboard grass, mesh grass (both quads of generated
// textures) and small rocks on a terrain patch close up, at two steps of the
// time manager's clock (the grass sways between them), directly and through
// the device client with a render thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/Tests/DetailTestSupport.h"
#include "Runtime/Terrain/Tests/TerrainGLTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"

namespace
{
// The frame size serves as window rectangle, clip space and golden size alike, so all three stay
// equal.
const int kDetailFrameSize = kTerrainGLFrameSize;
const int kDetailTolerance = kTerrainGLChannelTolerance;
const int kDetailMaxOff = kTerrainGLMaxOffPixels;

// A texture of blades: opaque stripes of `color` over clear texels.
Texture2D& MakeBladeTexture(TerrainScope& scope, const ColorRGBA32& color)
{
    Texture2D& texture = scope.Produce<Texture2D>(CLASS_Texture2D);
    const int side = 16;
    texture.InitTexture(side, side, kTexFormatRGBA32, 0, 1);
    std::vector<ColorRGBA32> pixels(side * side, ColorRGBA32(0, 0, 0, 0));
    // Two columns of every four carry a blade, and each group of eight columns steps down in
    // height: column 1 is filled for 15 rows, column 2 for 14, column 5 for 11 and column 6 for
    // 10. The uneven tops make a quad that is mirrored or upside down visible in the picture.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if ((x % 4 == 1 || x % 4 == 2) && y < side - (x % 8))
                pixels[y * side + x] = color;
    texture.SetPixels32(0, pixels.data(), side * side);
    texture.AwakeFromLoad(kDefaultAwakeFromLoad);
    return texture;
}

// A rock: a squat box with face normals.
Mesh& MakeRockMesh(TerrainScope& scope)
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<UInt16> indices;
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    // Six faces with four vertices of their own, 24 vertices and 36 indices in all. Sharing
    // corners between faces would leave one normal for three directions and lose the flat shading.
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f})
        {
            // The two axes that follow in cyclic order span the face. Their cross product is the
            // positive axis: for axis 0, y cross z gives x.
            const Vector3f n = axes[axis] * side, u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            const UInt16 first = static_cast<UInt16>(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                // The corners run round the face as (-1,-1), (1,-1), (1,1), (-1,1), the order that
                // the index list below relies on.
                const float a = (corner == 1 || corner == 2) ? 1.0f : -1.0f, b = corner >= 2 ? 1.0f : -1.0f;
                const Vector3f p = n + u * a + v * b;
                // The cube from -1 to 1 becomes 1 wide and deep and 0.6 high with its bottom at y
                // = 0, so a rock stands on the ground at its pivot. The scaling follows the axes,
                // which keeps the face normals right.
                positions.push_back(Vector3f(p.x * 0.5f, (p.y + 1.0f) * 0.3f, p.z * 0.5f));
                normals.push_back(n);
                uvs.push_back(Vector2f(a * 0.5f + 0.5f, b * 0.5f + 0.5f));
            }
            // On the negative side the normal turns round while u and v do not, so the winding is
            // reversed: 0,2,1 and 0,3,2 instead of 0,1,2 and 0,2,3. Without this three of the
            // faces would be wound inwards.
            const bool flip = side < 0.0f;
            const UInt16 order[6] = {0, UInt16(flip ? 2 : 1), UInt16(flip ? 1 : 2), 0, UInt16(flip ? 3 : 2), UInt16(flip ? 2 : 3)};
            for (UInt16 i : order)
                indices.push_back(UInt16(first + i));
        }
    Mesh& mesh = scope.Produce<Mesh>(CLASS_Mesh);
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetUv(0, uvs.data(), uvs.size());
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}

// The engine's detail shaders in a script mapper, a flat patch of terrain
// with three kinds of details in front of a camera looking along +z.
class DetailGLScene
{
public:
    DetailGLScene() : m_Cameras(m_Scope)
    {
        // Puts back the devices that were current before the scopes below were constructed, so the
        // scene's objects are made on the device the test chose.
        SetGfxDevice(m_Devices.main);
        SetRealGfxDevice(m_Devices.real);
        m_Mapper = &m_Scope.Produce<ScriptMapper>(CLASS_ScriptMapper);
        // The mapper must be in the manager context while the scene lives. The destructor takes it
        // out again before m_Scope ends.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
        for (OrvikTerrainShader s :
             {kOrvikTerrainDetailBillboardShader, kOrvikTerrainDetailVertexLitShader, kOrvikTerrainDetailWavingShader})
        {
            Shader& shader = m_Scope.Produce<Shader>(CLASS_Shader);
            shader.SetScript(GetOrvikTerrainShaderSource(s));
            m_Mapper->AddShader(shader);
        }
        // Kept for the destructor, because the window rectangle is global state shared with other
        // tests.
        m_Window = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kDetailFrameSize), float(kDetailFrameSize)));

        m_Data = &m_Scope.MakeData("Patch");
        m_Data->GetHeightmap().SetResolution(33);
        m_Data->GetHeightmap().SetSize(Vector3f(32.0f, 4.0f, 32.0f));
        DetailDatabase& details = m_Data->GetDetailDatabase();
        // 64 cells over 32 units make a cell half a unit wide, and patches of 16 cells give a grid
        // of four by four patches, each 8 units wide.
        details.SetDetailResolution(64, 16);
        details.SetWavingGrassStrength(1.0f);
        details.SetWavingGrassAmount(0.8f);
        details.SetWavingGrassSpeed(0.5f);
        details.SetWavingGrassTint(ColorRGBAf(0.9f, 0.8f, 0.4f, 1.0f));
        Texture2D& grass = MakeBladeTexture(m_Scope, ColorRGBA32(90, 200, 60, 255));
        Texture2D& reeds = MakeBladeTexture(m_Scope, ColorRGBA32(230, 210, 120, 255));
        Texture2D& stone = m_Scope.MakeTexture(4, ColorRGBA32(150, 140, 130, 255));
        Material& rockMaterial =
            detailtest::MakeDetailMaterial(m_Scope, *m_Mapper->FindShader("Hidden/TerrainEngine/Details/Vertexlit"), &stone);
        Orvik::GameObject& rock = detailtest::MakeDetailPrefab(m_Scope, "Rock", &MakeRockMesh(m_Scope), {&rockMaterial});
        DetailPrototype billboard = detailtest::QuadPrototype(&grass, kDetailBillboardGrass);
        billboard.minHeight = 0.8f, billboard.maxHeight = 1.2f, billboard.minWidth = 0.6f, billboard.maxWidth = 0.9f;
        billboard.noiseSpread = 0.3f;
        DetailPrototype mesh = detailtest::QuadPrototype(&reeds, kDetailGrassMesh);
        mesh.minHeight = 1.0f, mesh.maxHeight = 1.6f, mesh.minWidth = 0.5f, mesh.maxWidth = 0.8f;
        DetailPrototype rocks = detailtest::MeshPrototype(&rock, kDetailVertexLit);
        rocks.minWidth = 0.6f, rocks.maxWidth = 1.0f, rocks.minHeight = 0.6f, rocks.maxHeight = 1.0f;
        // With equal healthy and dry colours the noise cannot tint the rocks, so their shade comes
        // from texture and light.
        rocks.healthyColor = rocks.dryColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        dynamic_array<DetailPrototype> list(kMemTempAlloc);
        list.push_back(billboard);
        list.push_back(mesh);
        list.push_back(rocks);
        // A prototype's place in this list is its layer number in the painting below and must
        // match it.
        details.SetDetailPrototypes(list);
        // Billboard grass left of the line of sight, mesh grass right, a few rocks between.
        detailtest::PaintLayer(details, 0, [](int x, int y) { return x >= 14 && x < 29 && y >= 16 && y < 40 ? 2 : 0; });
        // Cells 35 to 49 lie at x = 17.5 to 25, right of the camera at x = 16. The billboard cells
        // 14 to 28 lie at 7 to 14.5, left of it. Both fields reach from z = 8 to 20.
        detailtest::PaintLayer(details, 1, [](int x, int y) { return x >= 35 && x < 50 && y >= 16 && y < 40 ? 2 : 0; });
        // Rows 16, 21, 26, 31 and 36 in two columns give ten rocks, at x = 15 and 16.5, in the gap
        // between the two grass fields.
        detailtest::PaintLayer(details, 2, [](int x, int y) { return (x == 30 || x == 33) && y % 5 == 1 && y > 14 && y < 40 ? 1 : 0; });

        Camera& camera = *m_Cameras.first;
        camera.SetFar(100.0f);
        camera.SetFov(50.0f);
        Transform& eye = camera.GetComponent<Transform>();
        eye.SetPosition(Vector3f(16.0f, 2.2f, 3.0f));
        eye.SetRotation(EulerToQuaternion(Vector3f(Deg2Rad(20.0f), 0.0f, 0.0f)));
        m_Renderer = new DetailRenderer(PPtr<TerrainData>(m_Data), Vector3f::zero);
    }
    ~DetailGLScene()
    {
        // The camera's queue is emptied before the renderer that filled it is deleted, so no entry
        // outlives it. The members follow after this body, cameras first and then the scope with
        // the terrain data.
        m_Cameras.first->ClearIntermediateRenderers();
        delete m_Renderer;
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        GetRenderManager().SetWindowRect(m_Window);
    }

    // One frame after `deltaTime` of the clock: the queued patches drawn in
    // the order they were queued (modes 0, 1, 2).
    std::vector<uint8_t> Draw(GfxDevice& device, float deltaTime)
    {
        // The device is set on each call because the same scene code runs on the direct device and
        // on the threaded client.
        SetGfxDevice(&device);
        GetTimeManager().SetDeltaTimeHack(deltaTime);
        Camera& camera = *m_Cameras.first;
        device.BeginFrame();
        // Render only queues the visible patches on the camera. The drawing itself happens in the
        // loop below, after the target is cleared and the pass is set up.
        m_Renderer->Render(camera, 30.0f, 0, 1.0f, true);
        drawn = int(camera.GetIntermediateRenderers().GetRendererCount());
        RenderTexture::SetActive(nullptr);
        SetUpClipSpace(device, kDetailFrameSize, kDetailFrameSize);
        device.Clear(kGfxClearAll, ColorRGBAf(0.35f, 0.25f, 0.15f, 1.0f), 1.0f, 0);
        camera.SetupRender(Kromel::GetSharedPassContext(), 0);
        IntermediateRenderers& list = camera.GetIntermediateRenderers();
        for (size_t i = 0; i < list.GetRendererCount(); ++i)
        {
            BaseRenderer* renderer = list.GetSceneNodes()[i].renderer;
            Material& material = *renderer->GetMaterial(0);
            DrawWithFirstPass(device, camera, *renderer, material);
        }
        // The pixels are read before EndFrame, while the frame just drawn is still the current
        // one.
        std::vector<uint8_t> pixels = CaptureTerrainGLFrame(device);
        // The queue is emptied so that the next call counts and draws just the patches it queues
        // itself.
        camera.ClearIntermediateRenderers();
        device.EndFrame();
        return pixels;
    }

    // The number of patch renderers that the last Draw found in the camera's queue.
    int drawn = 0;

private:
    // Must stay the first member: members are initialised in the order of declaration, so these
    // pointers are read before m_Scope and m_Cameras can change the current devices.
    struct Devices
    {
        GfxDevice* main = GetUncheckedGfxDevice();
        GfxDevice* real = GetUncheckedRealGfxDevice();
    } m_Devices;
    TerrainScope m_Scope;
    TerrainCameraScope m_Cameras;
    ScriptMapper* m_Mapper = nullptr;
    TerrainData* m_Data = nullptr;
    // Owned by the scene and deleted in the destructor, unlike the mapper and terrain data, which
    // come from m_Scope.
    DetailRenderer* m_Renderer = nullptr;
    Rectf m_Window;
};

class DetailGL : public TerrainGLTest
{
};
} // namespace

TEST_F(DetailGL, GrassOfBothQuadModesAndRocksSwayBetweenTwoClockSteps)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    SetRealGfxDevice(&device);
    // The steps add up on the clock: the first frame shows 1 second and the second 1.35 seconds,
    // as the golden names say.
    const float steps[2] = {1.0f, 0.35f};
    const char* const goldens[2] = {"Runtime/Terrain/Tests/Data/DetailsAfter1s.png", "Runtime/Terrain/Tests/Data/DetailsAfter1.35s.png"};
    std::vector<uint8_t> direct[2];
    {
        SetGfxDevice(&device);
        DetailGLScene scene;
        for (int i = 0; i < 2; ++i)
        {
            direct[i] = scene.Draw(device, steps[i]);
            // Three modes are painted in view, and a renderer belongs to one mode, so fewer than
            // three means that a mode is absent.
            EXPECT_GE(scene.drawn, 3) << "every mode draws";
            EXPECT_MATCHES_GOLDEN(goldens[i], direct[i].data(), kDetailFrameSize, kDetailFrameSize, kDetailTolerance, kDetailMaxOff);
        }
        // The grass moved between the two steps.
        const RGBAPicture earlier{kDetailFrameSize, kDetailFrameSize, direct[0]};
        // The tolerance of 8 keeps tiny differences out of the count. A clock that no longer
        // reached the shader would leave the two pictures alike.
        EXPECT_GT(CountPixelsOff(earlier, direct[1].data(), kDetailFrameSize, kDetailFrameSize, 8), 50);
    }

    GfxDevice* client = StartThreadedDevice();
    ASSERT_NE(nullptr, client);
    {
        // A fresh scene starts from the same state as the first one, so the same two steps have to
        // give the same frames.
        DetailGLScene scene;
        for (int i = 0; i < 2; ++i)
        {
            const std::vector<uint8_t> threaded = scene.Draw(*client, steps[i]);
            const RGBAPicture picture{kDetailFrameSize, kDetailFrameSize, direct[i]};
            // Compared with the direct picture at tolerance 0, not with the golden: both ways run
            // on the same driver, so every pixel has to agree.
            EXPECT_EQ(0, CountPixelsOff(picture, threaded.data(), kDetailFrameSize, kDetailFrameSize, 0))
                << "through the render thread after step " << i;
        }
    }
    // The client ends only after the scene's block is closed, since the scene's objects were made
    // with it and are destroyed through it.
    EndThreadedDevice(client);
}
