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
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderSystem.h"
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
    std::vector<uint8_t> Draw() { return planes.Draw(kSize); }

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
