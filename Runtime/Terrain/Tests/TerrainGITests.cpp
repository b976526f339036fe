// The real-time GI's view of a terrain: found by its instance ID as exactly
// a terrain, and its materials through the terrain module's interface.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/ExtractionHelpers.h"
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
