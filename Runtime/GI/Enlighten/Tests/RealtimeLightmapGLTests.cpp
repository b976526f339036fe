// A plane lit by the runtime GI manager drawn by a camera through the forward
// loop on the OpenGL device: a light enqueued through the kit layer lights
// the plane's system, the solve writes the atlas, the update uploads it, and
// the lit shader's "DYNAMICLIGHTMAP_ON" variant reads it as
// "orvik_DynamicLightmap" at the real-time lightmap UVs with the renderer's
// scale-offset. The frame matches a golden, and is the same through the
// device client with and without its render thread; a plane beside it
// without a real-time lightmap draws with the plain variant.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullResults.h"
#include "Testing/CameraFrameTestSupport.h"
#include "Testing/LightTestSupport.h"
#include "Testing/LitPlanesTestSupport.h"
#include "Testing/LitSceneTestSupport.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/Tests/GIDataTestSupport.h"
#include "Runtime/GI/Enlighten/Tests/OverlayTestSupport.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
const int kSize = 96;
const int kTolerance = 4;
const int kMaxOff = 24;

Geo::GeoGuid PlaneSystemGuid()
{
    Geo::GeoGuid guid;
    guid.A = 0x47494C4954ull;
    guid.B = 0x504C414E45ull;
    return guid;
}

struct RealtimeLightmappedScene
{
    explicit RealtimeLightmappedScene(LightTestScope& scope) : planes(scope, 2)
    {
        // One 16-texel atlas; the plane's system, 4 x 4 texels, at (4, 8).
        settings = static_cast<LightmapSettings*>(Object::Produce(CLASS_LightmapSettings, 0, kMemBaseObject, kCreateRegistered));
        settings->GetGISettingsMutable().m_EnableRealtimeLightmaps = true;
        settings->m_RuntimeCPUUsage = 0;
        EnlightenSceneMapping mapping;
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = 16;
        atlas.atlasHash = Hash128("plane-atlas", 11);
        mapping.m_SystemAtlases.push_back(atlas);
        EnlightenSystemInformation system;
        system.atlasOffsetX = 4;
        system.atlasOffsetY = 8;
        system.inputSystemHash = GuidToHash128(PlaneSystemGuid());
        system.radiositySystemHash = gitest::MakeHash(0x51);
        mapping.m_Systems.push_back(system);
        settings->SetEnlightenSceneMapping(mapping);
        savedSettings = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);

        GIDataDescription description;
        const Geo::GeoGuid guid = PlaneSystemGuid();
        std::memcpy(description.systemGuid, &guid, 16);
        description.outputWidth = 4;
        description.outputHeight = 4;
        description.environmentResolution = 8;
        for (GIDataKind kind :
             {kGIDataInputWorkspace, kGIDataVisibility, kGIDataSystemCore, kGIDataAlbedoWorkspace, kGIDataChartMask, kGIDataNormalTexture})
            EXPECT_TRUE(gitest::PutGIFile(system.radiositySystemHash, kind, BuildGIDataFile(kind, description)));

        // The GI: the system loads, a warm directional light reaches it
        // through the kit, and one update writes and uploads the atlas.
        EnlightenRuntimeManager::InitializeClass();
        EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();
        manager.LoadRuntimeData(gitest::kMemoryFolder);
        HLRTManager* kit = manager.m_UpdateManager;
        EXPECT_NE(nullptr, kit);
        if (kit != nullptr)
        {
            Enlighten::InputLight light;
            light.m_Type = 2;
            light.m_Direction = Vector3fToV128(Vector3f(0.0f, -1.0f, 0.0f), 0.0f);
            light.m_Colour = Vector3fToV128(Vector3f(0.9f, 0.45f, 0.15f), 1.0f);
            EXPECT_TRUE(kit->EnqueueUpdateLight(PlaneSystemGuid(), light, true, false, 0, 1));
        }
        manager.PostUpdate();

        // The left plane reads its system's rectangle; the right one has no
        // real-time lightmap.
        Add(Vector3f(-0.6f, 0, 0), 0, Vector4f(0.25f, 0.25f, 0.25f, 0.5f));
        Add(Vector3f(0.6f, 0, 0), 0xFFFF, Vector4f(1, 1, 0, 0));

        planes.Finish();
    }
    ~RealtimeLightmappedScene()
    {
        EnlightenRuntimeManager::Get()->Clear();
        EnlightenRuntimeManager::CleanupClass();
        gitest::RemoveMemoryFolder();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, savedSettings);
        planes.Release();
        DestroySingleObject(settings);
    }
    void Add(const Vector3f& position, int lightmapIndex, const Vector4f& scaleOffset)
    {
        planes.Add(position, lightmapIndex, scaleOffset, kDynamicLightmap);
    }
    // The camera's frame, then the GI debug overlays when given.
    std::vector<uint8_t> Draw(OverlayManager* overlay = nullptr)
    {
        return DrawCameraFrame(*planes.camera, kSize,
                               [overlay]
                               {
                                   if (overlay != nullptr)
                                       overlay->RenderOverlays();
                               });
    }

    LitPlanesScene planes;
    LightmapSettings* settings = nullptr;
    Object* savedSettings = nullptr;
};

class RealtimeLightmapGLTest : public LightGLFixture<kSize>
{
};

TEST_F(RealtimeLightmapGLTest, APlaneLitThroughTheKitReadsItsAtlasDirectlyAndThroughTheClient)
{
    const std::vector<uint8_t> direct = DrawDirectlyAndThroughClient(
        [this]
        {
            RealtimeLightmappedScene scene(*m_Scope);
            return scene.Draw();
        });
    EXPECT_MATCHES_GOLDEN("Runtime/GI/Enlighten/Tests/Data/RealtimeLightmappedPlane.png", direct.data(), kSize, kSize, kTolerance, kMaxOff);
    // The lit plane (left half of the frame) is warm, the other is not.
    const uint8_t* left = &direct[(kSize / 2 * kSize + kSize / 4) * 4];
    const uint8_t* right = &direct[(kSize / 2 * kSize + 3 * kSize / 4) * 4];
    EXPECT_GT(left[0], right[0] + 20);
    EXPECT_GT(left[0], left[2] + 20);
}
} // namespace

// The overlay after the camera's frame: the selected plane's box in the scene
// and, filling the window less 5 pixels each side, its system's irradiance
// inside a white frame with the plane's real-time lightmap UV layout over it.
namespace
{
// The scene's frame with the overlay selecting the lit plane, drawn on the
// current device.
std::vector<uint8_t> DrawLitPlaneWithOverlay(LightTestScope& scope)
{
    RealtimeLightmappedScene scene(scope);
    ScriptMapper* mapper = static_cast<ScriptMapper*>(Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
    EXPECT_NE(nullptr, mapper);
    if (mapper == nullptr)
        return std::vector<uint8_t>();
    AddGIDebugTestShaders(*mapper);
    Object* savedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    Material::ResetAllMaterialsCachedPasses();
    const Rectf savedWindow = GetRenderManager().GetWindowRect();
    GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);

    std::vector<uint8_t> frame;
    {
        OverlayManager overlay;
        overlay.m_SelectedInstanceID = scene.planes.renderers[0]->GetInstanceID();
        overlay.m_SelectedSystemHash = GuidToHash128(PlaneSystemGuid());
        frame = scene.Draw(&overlay);
        EXPECT_NE(nullptr, overlay.m_CachedTexture);
    }
    SetIsWorldPlaying(wasPlaying);
    GetRenderManager().SetWindowRect(savedWindow);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, savedMapper);
    DestroySingleObject(mapper);
    Material::ResetAllMaterialsCachedPasses();
    return frame;
}
} // namespace

// The overlay after the camera's frame: the selected plane's box in the scene
// and, filling the window less 5 pixels each side, its system's irradiance
// inside a white frame with the plane's real-time lightmap UV layout over it;
// the same through the device client with and without its render thread.
TEST_F(RealtimeLightmapGLTest, TheOverlayShowsTheSelectedPlanesIrradianceAndUVs)
{
    const std::vector<uint8_t> direct = DrawDirectlyAndThroughClient([this] { return DrawLitPlaneWithOverlay(*m_Scope); });
    ASSERT_EQ(size_t(kSize * kSize * 4), direct.size());
    EXPECT_MATCHES_GOLDEN("Runtime/GI/Enlighten/Tests/Data/OverlayOverRealtimeLightmappedPlane.png", direct.data(), kSize, kSize,
                          kTolerance, kMaxOff);
    // The frame's column is bright (white, under the wireframe's edge), the
    // texture inside it holds the plane's warm irradiance.
    const uint8_t* border = &direct[(kSize / 2 * kSize + 4) * 4];
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(border[c], 200) << c;
    const uint8_t* inside = &direct[(20 * kSize + 50) * 4];
    EXPECT_GT(inside[0], inside[2] + 20);
}
