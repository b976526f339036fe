// The real-time GI's view of a terrain: found by its instance ID as exactly
// a terrain, and its materials through the terrain module's interface; the
// GI debug overlays list it once however many chunk systems it has, and draw
// its lightmap UV layout.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/GI/RenderOverlay.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Testing/RecordingGfxDevice.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"

TEST(TerrainGI, TheLookupFindsTheTerrainAndItsMaterialIsTheSplatBaseMaterial)
{
    TerrainScope scope;
    ScriptMapper& mapper = scope.Produce<ScriptMapper>(CLASS_ScriptMapper);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, &mapper);
    for (OrvikTerrainShader shader : {kOrvikTerrainDiffuseAddPassShader, kOrvikDiffuseShader, kOrvikTerrainDiffuseShader})
    {
        Shader& made = scope.Produce<Shader>(CLASS_Shader);
        made.SetScript(GetOrvikTerrainShaderSource(shader));
        mapper.AddShader(made);
    }
    Orvik::GameObject& go = scope.MakeUser("Ground", true, false);
    Terrain& terrain = TerrainOf(go);
    terrain.SetTerrainData(&scope.MakeData());
    EXPECT_EQ(&terrain, GetTerrainFromInstanceId(terrain.GetInstanceID()));
    EXPECT_EQ(nullptr, GetTerrainFromInstanceId(go.GetInstanceID()));
    EXPECT_EQ(nullptr, GetRendererFromInstanceId(terrain.GetInstanceID()));

    // Without the terrain module there is no one to ask.
    dynamic_array<Material*> materials(kMemTempAlloc);
    ASSERT_EQ(nullptr, GetITerrainManager());
    EXPECT_EQ(0, gi::GetMaterials(&terrain, materials));
    EXPECT_TRUE(materials.empty());

    InitializeModule_Terrain();
    ASSERT_NE(nullptr, GetITerrainManager());
    Material* base = GetITerrainManager()->TryGetSplatBaseMaterial(&terrain);
    ASSERT_NE(nullptr, base);
    EXPECT_EQ(1, gi::GetMaterials(&terrain, materials));
    ASSERT_EQ(1u, materials.size());
    EXPECT_EQ(base, materials[0]);

    // Deactivated, the terrain has no splat materials: nothing is appended.
    go.Deactivate(Orvik::kDeactivateNormal);
    EXPECT_EQ(0, gi::GetMaterials(&terrain, materials));
    EXPECT_EQ(1u, materials.size());
    CleanupModule_Terrain();
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
}

TEST(TerrainGI, ATerrainSplitIntoChunksIsOneOverlayInstanceAndDrawsItsUVs)
{
    TerrainScope scope;
    Orvik::GameObject& go = scope.MakeUser("Ground", true, false);
    Terrain& terrain = TerrainOf(go);
    terrain.SetTerrainData(&scope.MakeData());

    // Record 0 is another instance in system 0; records 1-4 are the
    // terrain's four chunks in systems 1-4, the first its main system.
    EnlightenSceneMapping mapping;
    for (int i = 0; i < 5; ++i)
    {
        EnlightenRendererInformation record;
        record.renderer = PPtr<Object>(i == 0 ? go.GetInstanceID() : terrain.GetInstanceID());
        record.systemId = i;
        record.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.5f, 0.25f, 0.0f);
        mapping.m_Renderers.push_back(record);
        EnlightenSystemInformation system;
        system.rendererIndex = i;
        system.rendererSize = 1;
        system.inputSystemHash.hashData.bytes[0] = static_cast<uint8_t>(0x10 + i);
        mapping.m_Systems.push_back(system);
    }
    EnlightenTerrainChunksInformation chunks;
    chunks.firstSystemId = 1;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 2;
    mapping.m_TerrainChunks.push_back(chunks);
    LightmapSettings& settings = scope.Produce<LightmapSettings>(CLASS_LightmapSettings);
    settings.SetEnlightenSceneMapping(mapping);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, &settings);

    LightmapInstanceList instances(kMemTempAlloc);
    GetLightmapInstances(instances);
    ASSERT_EQ(2u, instances.size());
    EXPECT_EQ(&go, instances[0].first);
    EXPECT_EQ(0x10, instances[0].second.hashData.bytes[0]);
    EXPECT_EQ(&terrain, instances[1].first);
    EXPECT_EQ(0x11, instances[1].second.hashData.bytes[0]);
    OverlayManager overlay;
    overlay.DoCycleSkipInstances(1);
    EXPECT_EQ(terrain.GetInstanceID(), overlay.m_SelectedInstanceID);

    // The UV wireframe: the debug shaders through the script mapper (kept
    // for the process, like the debug materials over them), the proxy mesh
    // through the terrain module, drawn as wireframe.
    ScriptMapper& mapper = scope.Produce<ScriptMapper>(CLASS_ScriptMapper);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, &mapper);
    static std::vector<Shader*> s_DebugShaders;
    for (const BuiltinShaderResource& resource : GetBuiltinShaderResources())
    {
        if (std::string(resource.declaredName) != "Hidden/GIDebug/UV1sAsPositions")
            continue;
        if (s_DebugShaders.empty())
            s_DebugShaders.push_back(static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered)));
        s_DebugShaders[0]->SetScript(resource.source);
        mapper.AddShader(*s_DebugShaders[0]);
    }
    ASSERT_EQ(1u, s_DebugShaders.size());
    InitializeModule_Terrain();
    RecordingGfxDevice& device = static_cast<RecordingGfxDevice&>(GetGfxDevice());
    device.ClearCalls();
    DoRenderTerrainUVOverlay(kDynamicLightmap, &terrain);
    EXPECT_EQ(2, device.CountCalls("SetWireframe"));
    EXPECT_EQ(1, device.CountCalls("DrawBuffers"));
    EXPECT_FALSE(device.GetWireframe());
    // No UV set: nothing is drawn.
    device.ClearCalls();
    DoRenderTerrainUVOverlay(kNoLightmapOverlay, &terrain);
    EXPECT_EQ(0, device.CountCalls("DrawBuffers"));
    CleanupModule_Terrain();
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
}
