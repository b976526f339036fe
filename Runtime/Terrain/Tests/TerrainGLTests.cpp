// Terrains culled by the manager and drawn by the OpenGL device with the
// engine's own terrain shaders, against PNG goldens: one hilly terrain seen
// from a low corner (near patches in splat passes, far ones with the base
// map) and two neighbouring terrains of different levels meeting at their
// seam over a black clear, where no background may show through. Both
// pictures come out the same after the device's buffers are released and
// made again, and through the device client with a render thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tests/TerrainGLTestSupport.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"

namespace
{

// A layer texture of one colour with a little grain, so that its repeats show.
Texture2D& MakeLayerTexture(TerrainScope& scope, const ColorRGBA32& base)
{
    const int side = 32;
    Texture2D& texture = scope.Produce<Texture2D>(CLASS_Texture2D);
    texture.InitTexture(side, side, kTexFormatRGBA32, Texture2D::kMipmapMask, 1);
    std::vector<ColorRGBA32> pixels(size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const int grain = ((x * 7 + y * 13) % 9) * 6 - 24;
            auto shade = [grain](uint8_t c) { return uint8_t(std::clamp(c + grain, 0, 255)); };
            pixels[size_t(y) * side + x] = ColorRGBA32(shade(base.r), shade(base.g), shade(base.b), 255);
        }
    texture.SetPixels32(0, pixels.data(), int(pixels.size()));
    texture.Apply(true, false);
    return texture;
}

// Everything one picture needs, made on the device current when built and
// gone with it: the terrain shaders in a script mapper, a camera, the
// terrain module and one or two terrains over hilly data.
class TerrainGLScene
{
public:
    explicit TerrainGLScene(bool neighbours) : m_Cameras(m_Scope)
    {
        // The scope put its recording device in; everything here belongs to
        // the device the test draws with.
        SetGfxDevice(m_Devices.main);
        SetRealGfxDevice(m_Devices.real);
        m_Mapper = &m_Scope.Produce<ScriptMapper>(CLASS_ScriptMapper);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
        // The add-pass and base-map shaders first, so that the first passes'
        // dependencies find them.
        for (OrvikTerrainShader shader : {kOrvikTerrainDiffuseAddPassShader, kOrvikDiffuseShader, kOrvikTerrainStandardAddPassShader,
                                          kOrvikTerrainSpecularAddPassShader, kOrvikTerrainSpecularBaseShader, kOrvikTerrainDiffuseShader,
                                          kOrvikTerrainStandardShader, kOrvikTerrainSpecularShader})
        {
            Shader& made = m_Scope.Produce<Shader>(CLASS_Shader);
            made.SetScript(GetOrvikTerrainShaderSource(shader));
            m_Mapper->AddShader(made);
        }
        m_Window = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kTerrainGLFrameSize), float(kTerrainGLFrameSize)));
        InitializeModule_Terrain();
        const ColorRGBA32 colours[4] = {ColorRGBA32(70, 150, 60, 255), ColorRGBA32(130, 120, 110, 255), ColorRGBA32(210, 190, 120, 255),
                                        ColorRGBA32(240, 240, 250, 255)};
        for (const ColorRGBA32& colour : colours)
            m_Layers.push_back(&MakeLayerTexture(m_Scope, colour));

        Transform& eye = m_Cameras.first->GetGameObject().GetTransform();
        Quaternionf look;
        if (neighbours)
        {
            // West at x 0 … 64, east at 64 … 128, both 128 deep; the west one
            // is drawn finely, the east one may not go finer than its root
            // (made to split once along the seam), so the seam joins two levels.
            Terrain& west = AddTerrain("West", MakeData("West", 65, Vector3f(64.0f, 12.0f, 128.0f), 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
            Terrain& east = AddTerrain("East", MakeData("East", 65, Vector3f(64.0f, 12.0f, 128.0f), 64.0f), Vector3f(64.0f, 0.0f, 0.0f));
            east.m_HeightmapMaximumLOD = 2;
            west.m_HeightmapPixelError = 1.0f;
            west.SetNeighbors(nullptr, nullptr, &east, nullptr);
            east.SetNeighbors(&west, nullptr, nullptr, nullptr);
            eye.SetPosition(Vector3f(44.0f, 20.0f, 64.0f));
            LookRotationToQuaternion(Vector3f(1.0f, -1.1f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), &look);
        }
        else
        {
            Terrain& terrain =
                AddTerrain("Hills", MakeData("Hills", 129, Vector3f(200.0f, 40.0f, 200.0f), 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
            terrain.m_SplatMapDistance = 110.0f;
            eye.SetPosition(Vector3f(-5.0f, 42.0f, -5.0f));
            LookRotationToQuaternion(Vector3f(1.0f, -0.45f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f), &look);
        }
        eye.SetRotation(look);
        m_Cameras.first->SetFar(1000.0f);
    }
    ~TerrainGLScene()
    {
        m_Cameras.first->ClearIntermediateRenderers();
        for (Orvik::GameObject* go : m_Terrains)
            go->Deactivate(Orvik::kDeactivateNormal);
        CleanupModule_Terrain();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        GetRenderManager().SetWindowRect(m_Window);
    }

    // Culls and draws one frame in the render queue order of the patches'
    // materials; the patches drawn near and far are counted.
    std::vector<uint8_t> Draw(GfxDevice& device, const ColorRGBAf& clear)
    {
        SetGfxDevice(&device);
        Camera& camera = *m_Cameras.first;
        GetITerrainManager()->CullAllTerrains(int(camera.GetCullingMask()));
        BeginClipSpaceFrame(device, kTerrainGLFrameSize);
        device.Clear(kGfxClearAll, clear, 1.0f, 0);
        device.SetProjectionMatrix(camera.GetProjectionMatrix());
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        const Vector3f sun = Normalize(Vector3f(0.3f, 0.8f, -0.4f));
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(sun.x, sun.y, sun.z, 0.0f));
        values.SetVectorParam(kShaderVecLightColor0, Vector4f(1.0f, 0.95f, 0.85f, 1.0f));

        IntermediateRenderers& list = camera.GetIntermediateRenderers();
        std::vector<BaseRenderer*> patches;
        for (size_t i = 0; i < list.GetRendererCount(); ++i)
            patches.push_back(list.GetSceneNodes()[i].renderer);
        std::stable_sort(patches.begin(), patches.end(),
                         [](BaseRenderer* a, BaseRenderer* b)
                         { return Material(a).GetActualRenderQueue() < Material(b).GetActualRenderQueue(); });
        splatDraws = 0;
        basemapDraws = 0;
        for (BaseRenderer* patch : patches)
        {
            ::Material& material = Material(patch);
            const bool basemap = &material == GetITerrainManager()->TryGetSplatBaseMaterial(&TerrainOf(*m_Terrains[0]));
            (basemap ? basemapDraws : splatDraws) += 1;
            DrawWithFirstPass(device, camera, *patch, material);
        }
        std::vector<uint8_t> pixels = CaptureTerrainGLFrame(device);
        device.EndFrame();
        camera.ClearIntermediateRenderers();
        return pixels;
    }

    Terrain& TerrainNamed(size_t index) { return TerrainOf(*m_Terrains[index]); }

    int splatDraws = 0;
    int basemapDraws = 0;

private:
    static ::Material& Material(BaseRenderer* patch) { return *patch->GetMaterial(0); }

    // Heights of world column x + offsetX: two crossing sine waves over a
    // slope, continuous across terrains that continue each other.
    TerrainData& MakeData(const char* name, int samples, const Vector3f& size, float offsetX)
    {
        TerrainData& data = m_Scope.MakeData(name);
        Heightmap& heightmap = data.GetHeightmap();
        heightmap.SetResolution(samples);
        heightmap.SetSize(size);
        const float stepX = size.x / float(samples - 1);
        const float stepZ = size.z / float(samples - 1);
        FillRawHeights(heightmap,
                       [&](int x, int y)
                       {
                           const float wx = offsetX + float(x) * stepX;
                           const float wz = float(y) * stepZ;
                           const float h =
                               0.5f + 0.3f * std::sin(wx * 0.045f) * std::cos(wz * 0.05f) + 0.1f * std::sin(wx * 0.17f + wz * 0.11f);
                           return int(std::clamp(h, 0.0f, 1.0f) * 32766.0f);
                       });
        SplatDatabase& splats = data.GetSplatDatabase();
        splats.Init(64, 64);
        dynamic_array<SplatPrototype> prototypes(kMemTempAlloc);
        for (size_t i = 0; i < m_Layers.size(); ++i)
        {
            SplatPrototype layer;
            layer.texture = PPtr<Texture2D>(m_Layers[i]);
            layer.tileSize = Vector2f(8.0f + 2.0f * float(i), 8.0f + 2.0f * float(i));
            prototypes.push_back(layer);
        }
        splats.SetSplatPrototypes(prototypes);
        // Grass low, rock on slopes, sand in the middle band, snow on top.
        const int side = splats.GetAlphamapResolution();
        std::vector<float> weights(size_t(side) * side * 4);
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
            {
                const float u = float(c) / float(side - 1);
                const float v = float(r) / float(side - 1);
                const float h = heightmap.GetInterpolatedHeight(u, v) / size.y;
                const float rock = std::clamp((heightmap.GetSteepness(u, v) - 15.0f) / 10.0f, 0.0f, 1.0f);
                const float snow = (1.0f - rock) * std::clamp((h - 0.7f) / 0.1f, 0.0f, 1.0f);
                const float sand = (1.0f - rock - snow) * std::clamp((h - 0.45f) / 0.1f, 0.0f, 1.0f);
                float* w = &weights[(size_t(r) * side + c) * 4];
                w[1] = rock;
                w[2] = sand;
                w[3] = snow;
                w[0] = std::max(0.0f, 1.0f - rock - sand - snow);
            }
        splats.SetAlphamaps(0, 0, side, side, weights.data());
        return data;
    }

    Terrain& AddTerrain(const char* name, TerrainData& data, const Vector3f& position)
    {
        Orvik::GameObject& go = m_Scope.MakeUser(name, true, false);
        go.GetTransform().SetPosition(position);
        Terrain& terrain = TerrainOf(go);
        terrain.SetTerrainData(&data);
        m_Terrains.push_back(&go);
        return terrain;
    }

    struct Devices
    {
        GfxDevice* main = GetUncheckedGfxDevice();
        GfxDevice* real = GetUncheckedRealGfxDevice();
    } m_Devices;
    TerrainScope m_Scope;
    TerrainCameraScope m_Cameras;
    ScriptMapper* m_Mapper = nullptr;
    Rectf m_Window;
    std::vector<Texture2D*> m_Layers;
    std::vector<Orvik::GameObject*> m_Terrains;
};

class TerrainGL : public TerrainGLTest
{
protected:
    // The scene's picture directly (against the golden, and again after the
    // device's buffers were released and made again) and through the client
    // with a render thread; `check` looks at the direct scene and its first
    // frame.
    void DrawEveryWay(bool neighbours, const ColorRGBAf& clear, const char* golden,
                      const std::function<void(TerrainGLScene&, const std::vector<uint8_t>&)>& check)
    {
        KeepGfxDevices keep;
        GfxDeviceGL& device = UseSharedTestGLDevice();
        SetRealGfxDevice(&device);
        std::vector<uint8_t> direct;
        {
            SetGfxDevice(&device);
            TerrainGLScene scene(neighbours);
            direct = scene.Draw(device, clear);
            EXPECT_MATCHES_GOLDEN(golden, direct.data(), kTerrainGLFrameSize, kTerrainGLFrameSize, kTerrainGLChannelTolerance,
                                  kTerrainGLMaxOffPixels);
            check(scene, direct);

            GetITerrainManager()->UnloadTerrainsFromGfxDevice();
            GetITerrainManager()->ReloadTerrainsToGfxDevice();
            const std::vector<uint8_t> reloaded = scene.Draw(device, clear);
            const RGBAPicture picture{kTerrainGLFrameSize, kTerrainGLFrameSize, direct};
            EXPECT_EQ(0, CountPixelsOff(picture, reloaded.data(), kTerrainGLFrameSize, kTerrainGLFrameSize, 0))
                << "after the device's release";
        }

        GfxDevice* client = StartThreadedDevice();
        ASSERT_NE(nullptr, client);
        {
            TerrainGLScene scene(neighbours);
            const std::vector<uint8_t> threaded = scene.Draw(*client, clear);
            const RGBAPicture picture{kTerrainGLFrameSize, kTerrainGLFrameSize, direct};
            EXPECT_EQ(0, CountPixelsOff(picture, threaded.data(), kTerrainGLFrameSize, kTerrainGLFrameSize, 0))
                << "through the render thread";
        }
        EndThreadedDevice(client);
    }
};

TEST_F(TerrainGL, NearPatchesDrawTheirSplatLayersAndFarOnesTheBaseMap)
{
    DrawEveryWay(false, ColorRGBAf(0.45f, 0.6f, 0.85f, 1.0f), "Runtime/Terrain/Tests/Data/TerrainSplatAndBaseMap.png",
                 [](TerrainGLScene& scene, const std::vector<uint8_t>&)
                 {
                     EXPECT_GT(scene.splatDraws, 0);
                     EXPECT_GT(scene.basemapDraws, 0);
                 });
}

TEST_F(TerrainGL, NeighboursOfDifferentLevelsMeetWithoutGaps)
{
    DrawEveryWay(true, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), "Runtime/Terrain/Tests/Data/TerrainSeam.png",
                 [](TerrainGLScene& scene, const std::vector<uint8_t>& frame)
                 {
                     // A drawn west patch on the seam is stitched to a coarser east one.
                     const TerrainRenderer& west = *scene.TerrainNamed(0).GetTerrainRendererDontCreate();
                     int stitched = 0;
                     for (const QuadTreeNode& node : west.GetNodes())
                         if (node.visibility == QuadTreeNode::kDrawn && node.x == west.GetPatchCountX(node.level) - 1 &&
                             (node.edgeMask & (1 << TerrainRenderer::kRight)) == 0)
                             ++stitched;
                     EXPECT_GT(stitched, 0);
                     // The camera sees nothing but ground: a background pixel is a gap.
                     int background = 0;
                     for (size_t i = 0; i < frame.size(); i += 4)
                         background += frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 0 ? 1 : 0;
                     EXPECT_EQ(0, background);
                 });
}
} // namespace
