// Terrains and trees seen from the C# probes of TerrainProbes.cs in the
// runtime the bindings tests start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/TerrainPhysics/Dynamics3/TerrainCollider.h"
#include "Runtime/TerrainPhysics/TerrainModule.h"

namespace
{
MonoObject* CallTerrainScript(const char* method, std::vector<MonoObject*> objects = {}, std::vector<float> floats = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "TerrainProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    for (float value : floats)
        invocation.Arguments().AddFloat(value);
    return invocation.InvokeChecked();
}

std::string CallTerrainScriptText(const char* method, std::vector<MonoObject*> objects = {})
{
    return MonoStringToCppChecked(CallTerrainScript(method, std::move(objects)));
}

Terrain* ScriptTerrainNative(MonoObject* managed)
{
    return ReadOnlyScriptingObjectOfType<Terrain>(managed).GetPtr();
}

MonoObject* NewScriptTerrainObject(const char* name)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "TerrainProbes", "NewTerrain");
    invocation.Arguments().AddString(name);
    return invocation.InvokeChecked();
}

// A small flat terrain data object, 10 × 5 × 10 world units.
TerrainData* NewScriptTerrainData()
{
    TerrainData* data = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
    data->GetHeightmap().SetResolution(17);
    data->GetHeightmap().SetSize(Vector3f(10.0f, 5.0f, 10.0f));
    return data;
}

// The terrain's and the tree's calls, in their registration order.
const char* const kTerrainScriptCalls[] = {
    "OrvikEngine.Terrain::get_editorRenderFlags",
    "OrvikEngine.Terrain::set_editorRenderFlags",
    "OrvikEngine.Terrain::get_terrainData",
    "OrvikEngine.Terrain::set_terrainData",
    "OrvikEngine.Terrain::get_treeDistance",
    "OrvikEngine.Terrain::set_treeDistance",
    "OrvikEngine.Terrain::get_treeBillboardDistance",
    "OrvikEngine.Terrain::set_treeBillboardDistance",
    "OrvikEngine.Terrain::get_treeCrossFadeLength",
    "OrvikEngine.Terrain::set_treeCrossFadeLength",
    "OrvikEngine.Terrain::get_treeMaximumFullLODCount",
    "OrvikEngine.Terrain::set_treeMaximumFullLODCount",
    "OrvikEngine.Terrain::get_detailObjectDistance",
    "OrvikEngine.Terrain::set_detailObjectDistance",
    "OrvikEngine.Terrain::get_detailObjectDensity",
    "OrvikEngine.Terrain::set_detailObjectDensity",
    "OrvikEngine.Terrain::get_collectDetailPatches",
    "OrvikEngine.Terrain::set_collectDetailPatches",
    "OrvikEngine.Terrain::get_heightmapPixelError",
    "OrvikEngine.Terrain::set_heightmapPixelError",
    "OrvikEngine.Terrain::get_heightmapMaximumLOD",
    "OrvikEngine.Terrain::set_heightmapMaximumLOD",
    "OrvikEngine.Terrain::get_basemapDistance",
    "OrvikEngine.Terrain::set_basemapDistance",
    "OrvikEngine.Terrain::get_lightmapIndex",
    "OrvikEngine.Terrain::set_lightmapIndex",
    "OrvikEngine.Terrain::ShiftLightmapIndex",
    "OrvikEngine.Terrain::get_castShadows",
    "OrvikEngine.Terrain::set_castShadows",
    "OrvikEngine.Terrain::get_reflectionProbeUsage",
    "OrvikEngine.Terrain::set_reflectionProbeUsage",
    "OrvikEngine.Terrain::GetClosestReflectionProbesInternal",
    "OrvikEngine.Terrain::get_materialType",
    "OrvikEngine.Terrain::set_materialType",
    "OrvikEngine.Terrain::get_materialTemplate",
    "OrvikEngine.Terrain::set_materialTemplate",
    "OrvikEngine.Terrain::INTERNAL_get_legacySpecular",
    "OrvikEngine.Terrain::INTERNAL_set_legacySpecular",
    "OrvikEngine.Terrain::get_legacyShininess",
    "OrvikEngine.Terrain::set_legacyShininess",
    "OrvikEngine.Terrain::get_useDefaultSmoothness",
    "OrvikEngine.Terrain::set_useDefaultSmoothness",
    "OrvikEngine.Terrain::get_defaultSmoothness",
    "OrvikEngine.Terrain::set_defaultSmoothness",
    "OrvikEngine.Terrain::get_drawHeightmap",
    "OrvikEngine.Terrain::set_drawHeightmap",
    "OrvikEngine.Terrain::get_drawTreesAndFoliage",
    "OrvikEngine.Terrain::set_drawTreesAndFoliage",
    "OrvikEngine.Terrain::INTERNAL_CALL_SampleHeight",
    "OrvikEngine.Terrain::ApplyDelayedHeightmapModification",
    "OrvikEngine.Terrain::INTERNAL_CALL_AddTreeInstance",
    "OrvikEngine.Terrain::SetNeighbors",
    "OrvikEngine.Terrain::GetPosition",
    "OrvikEngine.Terrain::Flush",
    "OrvikEngine.Terrain::INTERNAL_CALL_RemoveTrees",
    "OrvikEngine.Terrain::get_activeTerrain",
    "OrvikEngine.Terrain::get_activeTerrains",
    "OrvikEngine.Terrain::CreateTerrainGameObject",
    "OrvikEngine.Tree::get_data",
    "OrvikEngine.Tree::set_data",
    "OrvikEngine.Tree::get_hasSpeedTreeWind",
};

class TerrainScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetCommonScriptingClasses().terrain == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
    }
};
} // namespace

TEST_F(TerrainScripting, SettingsReadBackAsStoredOrAsTheirOperationsCheckThem)
{
    MonoObject* managed = NewScriptTerrainObject("script settings");
    Terrain* terrain = ScriptTerrainNative(managed);
    ASSERT_NE(nullptr, terrain);
    EXPECT_EQ("lightmap -1;lightmap 3;specular clamped;density 1;density 0;"
              "plain 123.5 2 77 False False Heightmap, Details Simple BuiltInLegacySpecular",
              CallTerrainScriptText("Settings", {managed}));
    EXPECT_EQ(3, terrain->GetLightmapIndex());
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), terrain->GetLegacySpecular());
    EXPECT_EQ(123.5f, terrain->m_TreeDistance);
    EXPECT_EQ(77.0f, terrain->m_SplatMapDistance);
    EXPECT_EQ(Terrain::kRenderHeightmap | Terrain::kRenderDetails, terrain->GetEditorRenderFlags());
    DestroySingleObject(terrain->GetGameObjectPtr());
}

TEST_F(TerrainScripting, DataNeighboursHeightsAndTreesReachTheNativeTerrain)
{
    MonoObject* managed = NewScriptTerrainObject("script data");
    MonoObject* left = NewScriptTerrainObject("script left");
    Terrain* terrain = ScriptTerrainNative(managed);
    ASSERT_NE(nullptr, terrain);
    TerrainData* data = NewScriptTerrainData();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(data);

    CallTerrainScript("SetData", {managed, wrapper});
    EXPECT_EQ(data, static_cast<TerrainData*>(terrain->GetTerrainData()));
    EXPECT_EQ(wrapper, CallTerrainScript("GetData", {managed}));

    CallTerrainScript("Neighbors", {managed, left, nullptr});
    EXPECT_EQ(ScriptTerrainNative(left)->GetInstanceID(), terrain->GetLeftNeighbor().GetInstanceID());
    EXPECT_EQ(0, terrain->GetTopNeighbor().GetInstanceID());

    const float heights[] = {0.5f, 0.5f, 0.5f, 0.5f};
    data->GetHeightmap().SetHeights(0, 0, 2, 2, heights, false);
    const float sampled = *reinterpret_cast<float*>(scripting_object_unbox(CallTerrainScript("Sample", {managed}, {0.0f, 0.0f})));
    EXPECT_NEAR(2.5f, sampled, 0.01f);

    data->GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype());
    const size_t before = data->GetTreeDatabase().GetInstances().size();
    CallTerrainScript("AddTree", {managed}, {0.5f, 0.5f});
    EXPECT_EQ(before + 1, data->GetTreeDatabase().GetInstances().size());

    CallTerrainScript("SetData", {managed, nullptr});
    EXPECT_EQ(0, terrain->GetTerrainData().GetInstanceID());
    EXPECT_EQ(nullptr, CallTerrainScript("GetData", {managed}));
    DestroySingleObject(terrain->GetGameObjectPtr());
    DestroySingleObject(ScriptTerrainNative(left)->GetGameObjectPtr());
    DestroySingleObject(data);
}

TEST_F(TerrainScripting, TheManagersStaticAnswers)
{
    // Without a terrain manager there is no terrain and nothing is made.
    ASSERT_EQ(nullptr, GetITerrainManager());
    EXPECT_EQ(0, *reinterpret_cast<int*>(scripting_object_unbox(CallTerrainScript("ActiveTerrainCount"))));
    EXPECT_EQ(nullptr, CallTerrainScript("CreateTerrainGameObject", {nullptr}));

    // The terrain and terrain physics modules as the player starts them.
    struct Modules
    {
        Modules()
        {
            InitializeModule_Terrain();
            InitializeModule_TerrainPhysics();
        }
        ~Modules()
        {
            CleanupModule_TerrainPhysics();
            CleanupModule_Terrain();
        }
    } modules;
    ITerrainManager* manager = GetITerrainManager();
    ASSERT_NE(nullptr, manager);
    ASSERT_TRUE(manager->GetActiveTerrains().empty());
    EXPECT_EQ(0, *reinterpret_cast<int*>(scripting_object_unbox(CallTerrainScript("ActiveTerrainCount"))));
    EXPECT_EQ(nullptr, CallTerrainScript("ActiveTerrain"));

    MonoObject* managed = NewScriptTerrainObject("script active");
    EXPECT_EQ(managed, CallTerrainScript("ActiveTerrain"));
    MonoArray* active = reinterpret_cast<MonoArray*>(CallTerrainScript("ActiveTerrains"));
    ASSERT_EQ(1, Scripting::GetArrayLength(active));
    EXPECT_EQ(managed, Scripting::GetScriptingArrayObjectElementNoRefImpl(active, 0));
    DestroySingleObject(ScriptTerrainNative(managed)->GetGameObjectPtr());

    TerrainData* data = NewScriptTerrainData();
    MonoObject* made = CallTerrainScript("CreateTerrainGameObject", {Scripting::ScriptingWrapperFor(data)});
    Orvik::GameObject* go = ReadOnlyScriptingObjectOfType<Orvik::GameObject>(made).GetPtr();
    ASSERT_NE(nullptr, go);
    EXPECT_EQ("Terrain", std::string(go->GetName()));
    ASSERT_NE(nullptr, go->QueryComponent<Terrain>());
    EXPECT_EQ(data, static_cast<TerrainData*>(go->QueryComponent<Terrain>()->GetTerrainData()));
    TerrainCollider* collider = go->QueryComponent<TerrainCollider>();
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(data, collider->GetTerrainData());
    DestroySingleObject(go);
    DestroySingleObject(data);
}

TEST_F(TerrainScripting, ProbesTreesAndNullSelves)
{
    MonoObject* managed = NewScriptTerrainObject("script probes");
    // The list of capacity 8 keeps its item array; the two probes are counted.
    EXPECT_EQ("2 True True", CallTerrainScriptText("ClosestProbes", {managed}));
    DestroySingleObject(ScriptTerrainNative(managed)->GetGameObjectPtr());

    EXPECT_EQ("null False null", CallTerrainScriptText("TreeData"));
    EXPECT_EQ("NullReferenceException;NullReferenceException[];NullReferenceException[];NullReferenceException[];"
              "NullReferenceException[];NullReferenceException[];NullReferenceException[]",
              CallTerrainScriptText("NullAndDestroyed"));
}

TEST_F(TerrainScripting, TheTerrainCallsAreRegisteredTogetherInTheirOrder)
{
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    const std::ptrdiff_t first = std::find(names.begin(), names.end(), kTerrainScriptCalls[0]) - names.begin();
    ASSERT_EQ(61u, sizeof(kTerrainScriptCalls) / sizeof(kTerrainScriptCalls[0]));
    ASSERT_LT(first + 60, static_cast<std::ptrdiff_t>(names.size()));
    for (size_t i = 0; i < sizeof(kTerrainScriptCalls) / sizeof(kTerrainScriptCalls[0]); ++i)
        EXPECT_EQ(kTerrainScriptCalls[i], names[first + i]) << i;
}

namespace
{
std::string CallTerrainDataScript(const char* method)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "TerrainDataProbes", method);
    return MonoStringToCppChecked(invocation.InvokeChecked());
}
} // namespace

TEST_F(TerrainScripting, TerrainDataHeightsAreCheckedAndReadBackQuantised)
{
    const std::string outOfBounds = "ArgumentException[Trying to access out-of-bounds terrain height information.]";
    // A new asset has the heightmap's smallest resolution.
    EXPECT_EQ("fresh 33;size 33x33 64,8,64;whole ok 33x33;strip rank 2 2 3;wider " + outOfBounds + ";negative " + outOfBounds +
                  ";overflow " + outOfBounds,
              CallTerrainDataScript("HeightRectangles"));
    EXPECT_EQ("qqqqqq delayed True", CallTerrainDataScript("HeightsRoundTrip"));
    EXPECT_EQ("ArgumentException ArgumentException 0", CallTerrainDataScript("ShortArrays"));
    EXPECT_EQ("NullReferenceException[];NullReferenceException[];NullReferenceException[];ArgumentException",
              CallTerrainDataScript("DestroyedData"));
}

TEST_F(TerrainScripting, TerrainDataGrassIsStoredAsGivenAndTheDetailSizesAgree)
{
    EXPECT_EQ("grass 0.25 3 -1 2,0.5,-1,0;True 64 per 8;True 96 per 16;True 0 per 8", CallTerrainDataScript("GrassAndDetailSizes"));
}
