// Terrains and trees seen from the C# probes of TerrainProbes.cs in the
// runtime the bindings tests start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/TerrainDataBindings.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/Tests/RegisteredCallChecks.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/TerrainPhysics/Dynamics3/TerrainCollider.h"
#include "Runtime/TerrainPhysics/TerrainModule.h"

namespace
{
// Objects are added before floats whatever the caller's intent, so a probe called through here
// must declare its object parameters first. A value-type result comes back boxed: callers unbox an
// int or a float, while a class instance is used as it is.
MonoObject* CallTerrainScript(const char* method, std::vector<MonoObject*> objects = {}, std::vector<float> floats = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "TerrainProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    for (float value : floats)
        invocation.Arguments().AddFloat(value);
    return invocation.InvokeChecked();
}

// Only for probes that return a string. It forwards no floats, so a probe that needs them has to
// go through CallTerrainScript.
std::string CallTerrainScriptText(const char* method, std::vector<MonoObject*> objects = {})
{
    return MonoStringToCppChecked(CallTerrainScript(method, std::move(objects)));
}

// Callers that go on to use the terrain check the result first, since a wrapper without a live
// native object has no terrain to give.
Terrain* ScriptTerrainNative(MonoObject* managed)
{
    return ReadOnlyScriptingObjectOfType<Terrain>(managed).GetPtr();
}

// Makes its own invocation because CallTerrainScript has no way to pass a string. The caller
// destroys the terrain's game object when done.
MonoObject* NewScriptTerrainObject(const char* name)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "TerrainProbes", "NewTerrain");
    invocation.Arguments().AddString(name);
    return invocation.InvokeChecked();
}

// A small flat terrain data object, 10 × 5 × 10 world units.
TerrainData* NewScriptTerrainData()
{
    // Nothing here ties the asset to a scene object, so destroying a terrain does not stand in for
    // destroying its data: the caller does that itself.
    TerrainData* data = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
    // 17 samples a side span 16 cells, so 10 world units make cells of 0.625. A stored height of 1
    // stands for 5 units.
    data->GetHeightmap().SetResolution(17);
    data->GetHeightmap().SetSize(Vector3f(10.0f, 5.0f, 10.0f));
    return data;
}

class TerrainScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The terrain class doubles as the sign that the managed runtime is up; skipping here
        // keeps the test body from running at all.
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
    // The probe leaves its last values on the terrain, so these native reads must agree with the
    // text above: the second light map index, 3, has replaced -1, and 123.5 and 77 are the same
    // numbers the script printed.
    EXPECT_EQ(3, terrain->GetLightmapIndex());
    // Compared as packed bytes, which shows the clamped result: each channel is already within 0
    // to 255.
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), terrain->GetLegacySpecular());
    EXPECT_EQ(123.5f, terrain->m_TreeDistance);
    EXPECT_EQ(77.0f, terrain->m_SplatMapDistance);
    // The native side of the printed "Heightmap, Details": exactly these two bits, with no further
    // flag set.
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
    // Pointer equality on the wrapper: the script must get back the very object it set, not a
    // second wrapper for the same data.
    EXPECT_EQ(wrapper, CallTerrainScript("GetData", {managed}));

    CallTerrainScript("Neighbors", {managed, left, nullptr});
    // Neighbours are compared by instance ID, and a neighbour given as null reads back as ID 0.
    // The left one is a real terrain, so a mix-up of left and top would show in one of the two
    // checks.
    EXPECT_EQ(ScriptTerrainNative(left)->GetInstanceID(), terrain->GetLeftNeighbor().GetInstanceID());
    EXPECT_EQ(0, terrain->GetTopNeighbor().GetInstanceID());

    // A 2 x 2 block of half heights in the corner at sample (0, 0). With a terrain 5 units high,
    // 0.5 x 5 gives the 2.5 expected below; position (0, 0) falls in that corner, so the flat rest
    // of the map has no part in the result.
    const float heights[] = {0.5f, 0.5f, 0.5f, 0.5f};
    data->GetHeightmap().SetHeights(0, 0, 2, 2, heights, false);
    // The float comes back boxed, so the pointer leads into a managed object; it is read at once
    // and only the value is kept.
    const float sampled = *reinterpret_cast<float*>(scripting_object_unbox(CallTerrainScript("Sample", {managed}, {0.0f, 0.0f})));
    // The tolerance leaves room for the rounding of stored heights, which are quantised.
    EXPECT_NEAR(2.5f, sampled, 0.01f);

    // A tree instance refers to a prototype, so one is put in place before the script adds its
    // tree.
    data->GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype());
    // Counted relative to the state before the call, so the check does not depend on what a new
    // asset holds.
    const size_t before = data->GetTreeDatabase().GetInstances().size();
    CallTerrainScript("AddTree", {managed}, {0.5f, 0.5f});
    EXPECT_EQ(before + 1, data->GetTreeDatabase().GetInstances().size());

    // Clearing the data through the script also lets the terrain go of the asset before the asset
    // is destroyed at the end.
    CallTerrainScript("SetData", {managed, nullptr});
    EXPECT_EQ(0, terrain->GetTerrainData().GetInstanceID());
    EXPECT_EQ(nullptr, CallTerrainScript("GetData", {managed}));
    DestroySingleObject(terrain->GetGameObjectPtr());
    // The left terrain is a separate scene object and has to be destroyed by itself; the asset
    // comes last, after both terrains.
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
        // Tied to the scope, so the modules are also taken down when one of the ASSERT lines below
        // leaves the test early. Otherwise the next test to ask for a missing manager would find
        // this one.
        Modules()
        {
            // The terrain module starts first and ends last, with terrain physics nested inside
            // it; the destructor keeps the reverse order.
            InitializeModule_Terrain();
            InitializeModule_TerrainPhysics();
        }
        ~Modules()
        {
            CleanupModule_TerrainPhysics();
            CleanupModule_Terrain();
        }
    } modules;
    // The manager is asked for again, because it exists only once the modules have started.
    ITerrainManager* manager = GetITerrainManager();
    ASSERT_NE(nullptr, manager);
    ASSERT_TRUE(manager->GetActiveTerrains().empty());
    // The same answer as without a manager, now from a manager whose list is empty. The two cases
    // take different routes to 0, so both are checked.
    EXPECT_EQ(0, *reinterpret_cast<int*>(scripting_object_unbox(CallTerrainScript("ActiveTerrainCount"))));
    EXPECT_EQ(nullptr, CallTerrainScript("ActiveTerrain"));

    MonoObject* managed = NewScriptTerrainObject("script active");
    // The new terrain has been given no data, and it still becomes the active one.
    EXPECT_EQ(managed, CallTerrainScript("ActiveTerrain"));
    MonoArray* active = reinterpret_cast<MonoArray*>(CallTerrainScript("ActiveTerrains"));
    // The length is asserted, not merely expected, because element 0 is read straight afterwards.
    ASSERT_EQ(1, Scripting::GetArrayLength(active));
    EXPECT_EQ(managed, Scripting::GetScriptingArrayObjectElementNoRefImpl(active, 0));
    // Destroyed before the next part, so that the terrain made there does not share the manager
    // with this one.
    DestroySingleObject(ScriptTerrainNative(managed)->GetGameObjectPtr());

    // One asset goes in and one game object comes out, whose terrain and collider must both refer
    // to that same asset. The checks go through the components rather than the script, so they see
    // what was really attached.
    TerrainData* data = NewScriptTerrainData();
    MonoObject* made = CallTerrainScript("CreateTerrainGameObject", {Scripting::ScriptingWrapperFor(data)});
    Orvik::GameObject* go = ReadOnlyScriptingObjectOfType<Orvik::GameObject>(made).GetPtr();
    ASSERT_NE(nullptr, go);
    EXPECT_EQ("Terrain", std::string(go->GetName()));
    // Asserted before the next line follows the pointer; the collider below is guarded in the same
    // way.
    ASSERT_NE(nullptr, go->QueryComponent<Terrain>());
    EXPECT_EQ(data, static_cast<TerrainData*>(go->QueryComponent<Terrain>()->GetTerrainData()));
    TerrainCollider* collider = go->QueryComponent<TerrainCollider>();
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(data, collider->GetTerrainData());
    // Takes the terrain and the collider with it. The asset is not part of the game object and is
    // destroyed separately, after its two users.
    DestroySingleObject(go);
    DestroySingleObject(data);
}

TEST_F(TerrainScripting, ProbesTreesAndNullSelves)
{
    MonoObject* managed = NewScriptTerrainObject("script probes");
    // The list of capacity 8 keeps its item array; the two probes are counted.
    EXPECT_EQ("2 True True", CallTerrainScriptText("ClosestProbes", {managed}));
    DestroySingleObject(ScriptTerrainNative(managed)->GetGameObjectPtr());

    // This probe takes no terrain, so it can run after the terrain above is gone.
    EXPECT_EQ("null False null", CallTerrainScriptText("TreeData"));
    // Seven answers: the first gives just the exception's type, while the other six add brackets
    // that are empty because the message is.
    EXPECT_EQ("NullReferenceException;NullReferenceException[];NullReferenceException[];NullReferenceException[];"
              "NullReferenceException[];NullReferenceException[];NullReferenceException[]",
              CallTerrainScriptText("NullAndDestroyed"));
}

TEST_F(TerrainScripting, TheTerrainCallsRegisterWhatTheAssemblyDeclaresTogether)
{
    const RegisteredRun run = ExpectRegisteredAsDeclared({"OrvikEngine.Terrain", "OrvikEngine.Tree", "OrvikEngine.TerrainData"});
    // The length of the run that the three classes' calls occupy together. Adding or removing a
    // registered call in any of them changes this number, so it has to be updated along with the
    // bindings.
    EXPECT_EQ(129, run.end - run.first);
}

namespace
{
// The counterpart of CallTerrainScriptText for the TerrainDataProbes class; its probes are called
// without arguments and make what they need themselves.
std::string CallTerrainDataScript(const char* method)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "TerrainDataProbes", method);
    return MonoStringToCppChecked(invocation.InvokeChecked());
}
} // namespace

TEST_F(TerrainScripting, TerrainDataHeightsAreCheckedAndReadBackQuantised)
{
    // The rectangle that is too wide, the one with a negative start and the one whose sum
    // overflows must end in the same exception and message, so the text is written once.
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
    // Values outside 0 to 1, such as 3 and -1, come back as they went in: storing grass does not
    // clamp them. The three answers after it each start with True where the sizes agree.
    EXPECT_EQ("grass 0.25 3 -1 2,0.5,-1,0;True 64 per 8;True 96 per 16;True 0 per 8", CallTerrainDataScript("GrassAndDetailSizes"));
}

TEST_F(TerrainScripting, TerrainDataPrototypeRecordsLieWhereTheManagedClassesKeepThem)
{
    // A record's fields start after the managed object's header. A field that lies 8 bytes into
    // the native struct must therefore be reported by the runtime at header + 8.
    struct Field
    {
        MonoClass* klass;
        const char* name;
        size_t offset;
    };
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    const size_t header = Scripting::kObjectHeaderSize;
    // The names are the C# fields and the offsets come from the native structs, so moving or
    // retyping a field on just one side shows up here instead of as misread prototype data.
    const Field fields[] = {
        {classes.detailPrototype, "m_Prototype", header + offsetof(MonoDetailPrototype, prototype)},
        {classes.detailPrototype, "m_PrototypeTexture", header + offsetof(MonoDetailPrototype, prototypeTexture)},
        {classes.detailPrototype, "m_HealthyColor", header + offsetof(MonoDetailPrototype, healthyColor)},
        {classes.detailPrototype, "m_DryColor", header + offsetof(MonoDetailPrototype, dryColor)},
        {classes.detailPrototype, "m_MinWidth", header + offsetof(MonoDetailPrototype, minWidth)},
        {classes.detailPrototype, "m_BendFactor", header + offsetof(MonoDetailPrototype, bendFactor)},
        {classes.detailPrototype, "m_RenderMode", header + offsetof(MonoDetailPrototype, renderMode)},
        {classes.detailPrototype, "m_UsePrototypeMesh", header + offsetof(MonoDetailPrototype, usePrototypeMesh)},
        {classes.treePrototype, "m_Prefab", header + offsetof(MonoTreePrototype, prefab)},
        {classes.treePrototype, "m_BendFactor", header + offsetof(MonoTreePrototype, bendFactor)},
        {classes.splatPrototype, "m_Texture", header + offsetof(MonoSplatPrototype, texture)},
        {classes.splatPrototype, "m_NormalMap", header + offsetof(MonoSplatPrototype, normalMap)},
        {classes.splatPrototype, "m_TileSize", header + offsetof(MonoSplatPrototype, tileSize)},
        {classes.splatPrototype, "m_TileOffset", header + offsetof(MonoSplatPrototype, tileOffset)},
        {classes.splatPrototype, "m_SpecularMetallic", header + offsetof(MonoSplatPrototype, specularMetallic)},
    };
    for (const Field& field : fields)
    {
        // The field's name is streamed into each check because the loop shares its lines between
        // fifteen fields. A class or field that is missing stops the test before the null would be
        // passed on.
        ASSERT_NE(nullptr, field.klass) << field.name;
        MonoClassField* found = scripting_class_get_field_from_name(field.klass, field.name);
        ASSERT_NE(nullptr, found) << field.name;
        EXPECT_EQ(field.offset, static_cast<size_t>(scripting_field_get_offset(found))) << field.name;
    }
    ASSERT_NE(nullptr, classes.treeInstance);
    // Tree instances are compared by array stride, not field by field. If the strides differed by
    // 4 bytes, element 1 would be read 4 bytes off and element 2 already 8.
    EXPECT_EQ(static_cast<int>(sizeof(TreeInstance)), scripting_class_array_element_size(classes.treeInstance));
}

namespace
{
// Prototypes and textures: on the shared GL device.
using TerrainDataGLScripting = WithSharedGLDevice<TerrainScripting>;
} // namespace

TEST_F(TerrainDataGLScripting, PrototypesReadBackAsSetAndANullElementChangesNothing)
{
    // The probe returns two things in one array: the text of what it read back at index 0 and the
    // terrain data it worked on at index 1, so the native state can be examined as well.
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "TerrainDataProbes", "Prototypes");
    MonoArray* result = reinterpret_cast<MonoArray*>(invocation.InvokeChecked());
    ASSERT_NE(nullptr, result);
    // Each refused set names the index of the null element and then, after "kept", the count still
    // stored: for details, null at index 1 leaves the earlier 2 in place. Checking the elements
    // before storing any is what makes this hold.
    EXPECT_EQ("details 2 null grass 1-2 0.25-0.75 3 0.5 0.1,0.2,0.3,0.4 0.5,0.6,0.7,0.8 VertexLit False"
              " | prefab null 2-3 0.25-0.75 3 0.5 0.1,0.2,0.3,0.4 0.5,0.6,0.7,0.8 VertexLit True same True;"
              "null element NullReferenceException[Element 1 is null] kept 2 1;"
              "trees 2 prefab 0.25 null 1 same True;"
              "null tree NullReferenceException[Element 0 is null] kept 2;"
              "splats 2 grass null 3,4 1,2 0.1,0.2,0.3,0.4 default 15,15 layers 2;"
              "null splat NullReferenceException[Element 2 is null] kept 2;"
              "destroyed null;stored null;cleared 0",
              MonoStringToCppChecked(Scripting::GetScriptingArrayObjectElementNoRefImpl(result, 0)));
    TerrainData* data = ReadOnlyScriptingObjectOfType<TerrainData>(Scripting::GetScriptingArrayObjectElementNoRefImpl(result, 1)).GetPtr();
    ASSERT_NE(nullptr, data);
    // What a script sets keeps the engine's own light-map factor.
    const dynamic_array<DetailPrototype>& details = data->GetDetailDatabase().GetDetailPrototypes();
    // Asserted because element 0 is read below. This is the state the probe finished with, not the
    // two details it read back first.
    ASSERT_EQ(1u, details.size());
    EXPECT_EQ(1.0f, details[0].lightmapFactor);
    EXPECT_EQ(kDetailVertexLit, details[0].renderMode);
    // A prototype whose prefab is null stays in the list with instance ID 0; it is not dropped.
    EXPECT_EQ(0, data->GetTreeDatabase().GetTreePrototypes()[0].prefab.GetInstanceID());
    EXPECT_EQ(2u, data->GetSplatDatabase().GetSplatPrototypes().size());
    // The second splat was left at its defaults, so the native tile size is the 15 that the text
    // above shows as "default 15,15".
    EXPECT_EQ(15.0f, data->GetSplatDatabase().GetSplatPrototypes()[1].tileSize.x);
    DestroySingleObject(data);
}

TEST_F(TerrainDataGLScripting, TreesAlphamapsAndDetailLayers)
{
    // Three bad accesses have to give the same exception, so its text is shared.
    const std::string index = "IndexOutOfRangeException[index]";
    EXPECT_EQ("count 2 2 x 0.75;index " + index + " " + index + " " + index +
                  ";recolour ok 20 2;moved ArgumentException[Cannot change the tree position.] "
                  "ArgumentException[Cannot change the tree position.] ArgumentException[Cannot change the tree prototype.];"
                  "on hill True True flat 0;assigned 0.5 2;removed 1 left 1;null array first NullReferenceException[(null)] "
                  "NullReferenceException",
              CallTerrainDataScript("Trees"));
    // The part after "before self" fixes the order of the checks: with a bad argument on a
    // destroyed object the argument is reported, and only a good argument gets as far as the
    // NullReferenceException.
    EXPECT_EQ("shape 3 2x3x2 fresh 1,0 size 16x16 textures 1;road grggrg;short ArgumentException;textures SplatAlpha 0 True True;"
              "resolutions 16 2048;negative ArgumentException[Invalid argument for GetAlphaMaps];"
              "before self ArgumentException[Invalid argument for GetAlphaMaps] NullReferenceException[]",
              CallTerrainDataScript("Alphamaps"));
    // Six values for a layer of 2 x 3 cells, up to 255, while the other layer stays at 0. As with
    // the alphamaps, the argument is checked before the object itself.
    EXPECT_EQ("layer 2x3 1,2,3,4,5,255 other 0;supported 1 far 0;short ArgumentException 0;negative ArgumentException ok;"
              "before self ArgumentException NullReferenceException[]",
              CallTerrainDataScript("DetailLayers"));
}

// The flags are listed in the order they arrived, so an additional message, a missing one or a
// changed order fails the comparison. TreesChanged appears twice, once after the immediate heights
// and once after the delayed ones.
TEST_F(TerrainScripting, OnTerrainChangedReachesAUsersScriptWithTheFlagsOfEachEdit)
{
    // Heights written at once move the trees onto them; new detail
    // prototypes reload everything; the asset's end is the last word.
    EXPECT_EQ("HeightsChanged,TreesChanged,HeightsChangedDelayed,TreesChanged,ReloadAll,DetailsDirty destroyed DataDestroyed",
              CallTerrainDataScript("ChangeFlags"));
}

TEST_F(TerrainDataGLScripting, ADensityOnlyRebuildsTheDetailsWhenItChanges)
{
    MonoObject* managed = NewScriptTerrainObject("script density");
    Terrain* terrain = ScriptTerrainNative(managed);
    ASSERT_NE(nullptr, terrain);
    TerrainData* data = NewScriptTerrainData();
    // Set natively, since the script's part in this test is the density alone.
    terrain->SetTerrainData(PPtr<TerrainData>(data));
    Orvik::GameObject& cameraObject = CreateGameObject("script density camera", "Transform", "Camera", nullptr);
    // The renderer record is asked for with a camera current, so the camera comes before
    // GetRenderer.
    GetRenderManager().SetCurrentCamera(cameraObject.QueryComponent<Camera>());
    Terrain::Renderers* record = terrain->GetRenderer();
    ASSERT_NE(nullptr, record);
    // Creating the renderers may already have loaded the details, so the rebuilds are counted from
    // here.
    const int before = record->details->GetReloadAllCount();
    // The same value twice rebuilds once; 3 is stored as 1, a change again.
    CallTerrainScript("SetDensity", {managed}, {0.5f});
    CallTerrainScript("SetDensity", {managed}, {0.5f});
    EXPECT_EQ(before + 1, record->details->GetReloadAllCount());
    CallTerrainScript("SetDensity", {managed}, {3.0f});
    EXPECT_EQ(1.0f, terrain->GetDetailObjectDensity());
    EXPECT_EQ(before + 2, record->details->GetReloadAllCount());
    // The render manager must not keep pointing at a camera that is about to be destroyed. The
    // camera's game object, the terrain and the asset then go one by one.
    GetRenderManager().SetCurrentCamera(nullptr);
    DestroySingleObject(terrain->GetGameObjectPtr());
    DestroySingleObject(&cameraObject);
    DestroySingleObject(data);
}
