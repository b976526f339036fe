// The terrain component: its stored form (field order, version, alignments,
// meta flags, old versions choosing the material type), the lightmap
// placement, the clamped settings, height sampling without data and the
// change notifications that drop its renderers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Walks the sibling chain from the first child until the iterator is null, so the result holds
// direct children only, in stored order. A parent without children gives an empty vector.
std::vector<TypeTreeIterator> Children(const TypeTreeIterator& parent)
{
    std::vector<TypeTreeIterator> out;
    for (TypeTreeIterator it = parent.Children(); !it.IsNull(); it = it.Next())
        out.push_back(it);
    return out;
}

// Builds the type tree from a live terrain and compares it with a fixed list. The stored order,
// names, versions and flags are the data format, so a field that is moved or renamed in the
// component fails here before it can break saved scenes.
TEST(TerrainComponent, StoredFormListsTheFieldsInOrderWithTheirFlags)
{
    TerrainScope scope;
    Terrain& terrain = TerrainOf(scope.MakeUser("Ground", true, false));
    TypeTree tree;
    GenerateObjectTree(terrain, tree);
    EXPECT_STREQ("Terrain", tree.Root().Type());
    EXPECT_STREQ("Base", tree.Root().Name());
    EXPECT_EQ(3, tree.Root().GetNode()->m_Version);
    const std::vector<TypeTreeIterator> fields = Children(tree.Root());
    const char* const kNames[] = {"m_TerrainData",
                                  "m_TreeDistance",
                                  "m_TreeBillboardDistance",
                                  "m_TreeCrossFadeLength",
                                  "m_TreeMaximumFullLODCount",
                                  "m_DetailObjectDistance",
                                  "m_DetailObjectDensity",
                                  "m_HeightmapPixelError",
                                  "m_SplatMapDistance",
                                  "m_HeightmapMaximumLOD",
                                  "m_CastShadows",
                                  "m_DrawHeightmap",
                                  "m_DrawTreesAndFoliage",
                                  "m_ReflectionProbeUsage",
                                  "m_MaterialType",
                                  "m_LegacySpecular",
                                  "m_LegacyShininess",
                                  "m_UseDefaultSmoothness",
                                  "m_DefaultSmoothness",
                                  "m_MaterialTemplate",
                                  "m_LightmapIndex",
                                  "m_LightmapIndexDynamic",
                                  "m_LightmapTilingOffset",
                                  "m_LightmapTilingOffsetDynamic",
                                  "m_BakeLightProbesForTrees",
                                  "m_DynamicUVST",
                                  "m_ChunkDynamicUVST"};
    constexpr size_t kCount = sizeof(kNames) / sizeof(kNames[0]);
    ASSERT_GE(fields.size(), kCount);
    // The list is matched against the end of the tree, because fields stored ahead of the
    // terrain's own may come first. Extra fields are therefore accepted in front, while one added
    // after m_ChunkDynamicUVST shifts the window and fails the names.
    const size_t first = fields.size() - kCount;
    for (size_t i = 0; i < kCount; ++i)
    {
        SCOPED_TRACE(kNames[i]);
        const TypeTreeIterator& field = fields[first + i];
        EXPECT_STREQ(kNames[i], field.Name());
        const std::string name = kNames[i];
        // The alignment flag is compared for equality with this condition, so it must be set on
        // these three fields and clear on the other 24. A flag too many would move the bytes of
        // every field behind it just as a missing one would.
        const bool aligned = name == "m_DrawTreesAndFoliage" || name == "m_UseDefaultSmoothness" || name == "m_BakeLightProbesForTrees";
        EXPECT_EQ(aligned, (field.GetNode()->m_MetaFlag & kMetaAlignAfter) != 0);
        // Picks the six lightmap fields by name: the two indices, the two tiling offsets and the
        // two UVST rectangles.
        const bool lightmap = name.find("Lightmap") != std::string::npos || name.find("UVST") != std::string::npos;
        if (lightmap && name != "m_BakeLightProbesForTrees")
        {
            // The alignment and flow style bits are masked out first, since they concern layout
            // and text style. The remaining bits have to match exactly.
            EXPECT_EQ(0x800001u, field.GetNode()->m_MetaFlag & ~uint32_t(kMetaAlignAfter | kTransferUsingFlowMappingStyle));
        }
    }
    // Index 15 counts from m_TerrainData as 0, which makes this m_LegacySpecular. Inserting a name
    // into the list above it means changing this number too.
    const TypeTreeIterator& specular = fields[first + 15];
    EXPECT_STREQ("ColorRGBA", specular.Type());
    EXPECT_EQ(2, specular.GetNode()->m_Version);
    // The colour is stored as a single child instead of four channels, so the record's version and
    // its one field are checked together.
    ASSERT_EQ(1u, Children(specular).size());
    EXPECT_STREQ("rgba", Children(specular)[0].Name());
}

// The first half is a plain write and read through the current format. The second half reads the
// same layout through a tree that claims version 2, which makes the component choose the material
// type from the template reference.
TEST(TerrainComponent, StoredValuesComeBackAndOldVersionsChooseTheMaterialType)
{
    TerrainScope scope;
    Terrain& source = TerrainOf(scope.MakeUser("Source", true, false));
    source.m_HeightmapPixelError = 7.5f;
    source.m_TreeMaximumFullLODCount = 12;
    source.SetLegacySpecular(ColorRGBA32(1, 2, 3, 4));
    source.SetLightmapIndex(9);
    source.SetMaterialType(Terrain::kBuiltInLegacySpecular);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(source);
    Terrain& copy = TerrainOf(scope.MakeUser("Copy", true, false));
    ReadObjectFromBytes(copy, bytes);
    EXPECT_EQ(7.5f, copy.m_HeightmapPixelError);
    EXPECT_EQ(12, copy.m_TreeMaximumFullLODCount);
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), copy.GetLegacySpecular());
    EXPECT_EQ(9, copy.GetLightmapIndex());
    EXPECT_EQ(Terrain::kBuiltInLegacySpecular, copy.GetMaterialType());

    // Version 2 data: a template gives the custom type, none the legacy diffuse.
    for (int templateID : {0, 4242})
    {
        SCOPED_TRACE(templateID);
        Terrain& old = TerrainOf(scope.MakeUser("Old", true, false));
        old.SetMaterialTemplate(PPtr<Material>(templateID));
        // The stored type differs from both expected results, so the check passes only if the
        // reader replaces the stored value instead of keeping it.
        old.SetMaterialType(Terrain::kBuiltInStandard);
        TypeTree tree;
        GenerateObjectTree(old, tree);
        // Only the version on the root node is lowered. The bytes are still written by the current
        // code, and the tree must be altered before the read, as the checked reader takes the
        // version from it.
        tree.GetNodeMutable(tree.Root()).m_Version = 2;
        const dynamic_array<UInt8> oldBytes = WriteObjectToBytes(old);
        Terrain& read = TerrainOf(scope.MakeUser("Read", true, false));
        SafeReadObjectFromBytes(read, tree, oldBytes);
        // ID 0 means no template and gives the legacy diffuse type, while 4242 gives the custom
        // type. No object is made for 4242 here, so the choice rests on the reference being set,
        // not on the material being loaded.
        EXPECT_EQ(templateID != 0 ? Terrain::kCustom : Terrain::kBuiltInLegacyDiffuse, read.GetMaterialType());
        EXPECT_EQ(templateID, read.GetMaterialTemplate().GetInstanceID());
    }
}

// 0xFFFF is the stored mark for having no lightmap. Both -1 and 65535 ask for it and are silent,
// while other values outside the range end up there with an error.
TEST(TerrainComponent, LightmapIndicesOutsideTheRangeAreClearedWithAnError)
{
    TerrainScope scope;
    Terrain& terrain = TerrainOf(scope.MakeUser("Ground", true, false));
    struct Case
    {
        int index;
        int stored;
        // The failing cases would look valid if they were merely cut to 16 bits: 70000 would
        // become 4464 and -2 would become 65534. Both have to be stored as 0xFFFF instead.
        bool error;
    } cases[] = {{3, 3, false}, {-1, 0xFFFF, false}, {65535, 0xFFFF, false}, {0, 0, false}, {70000, 0xFFFF, true}, {-2, 0xFFFF, true}};
    for (int type : {0, 1})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " index " << c.index);
            // A valid index goes in first, so a rejected one is seen to clear the old value and
            // not just leave it. It is set before the recorder exists, which keeps the log to the
            // call under test.
            terrain.SetLightmapIndex(5, type);
            LogRecorder log;
            terrain.SetLightmapIndex(c.index, type);
            EXPECT_EQ(c.stored, terrain.GetLightmapIndex(type));
            const std::vector<std::string> expected =
                c.error ? std::vector<std::string>{"Lightmap index must be less than 65535"} : std::vector<std::string>{};
            EXPECT_EQ(expected, log.Errors());
        }
    }
    // A shift moves a lightmapped terrain and leaves one without a lightmap.
    terrain.SetLightmapIndex(2);
    // 2 + 4 gives 6. The cleared value below must be skipped, because 0xFFFF + 4 in 16 bits would
    // wrap round to 3 and give the terrain a lightmap it never had.
    terrain.ShiftLightmapIndex(4);
    EXPECT_EQ(6, terrain.GetLightmapIndex());
    terrain.SetLightmapIndex(-1);
    terrain.ShiftLightmapIndex(4);
    EXPECT_EQ(0xFFFF, terrain.GetLightmapIndex());
}

// Type 1 combines its own scale-offset with the dynamic rectangle, while type 0 comes back as it
// was set.
TEST(TerrainComponent, TheDynamicScaleOffsetIsAdjustedByTheDynamicRectangle)
{
    TerrainScope scope;
    Terrain& terrain = TerrainOf(scope.MakeUser("Ground", true, false));
    terrain.SetLightmapST(Vector4f(2.0f, 4.0f, 0.5f, 0.25f), 1);
    terrain.SetLightmapST(Vector4f(3.0f, 3.0f, 1.0f, 1.0f), 0);
    // The second rectangle has scale 1 and offset 0. The first one is what the expected values
    // below are worked out from.
    terrain.SetDynamicUVST(Vector4f(0.5f, 0.25f, 1.0f, 2.0f), Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vector4f(3.0f, 3.0f, 1.0f, 1.0f), terrain.GetLightmapSTConsideringDynamicUVRect(0));
    // The scales multiply: 2 * 0.5 = 1 and 4 * 0.25 = 1. The rectangle's offset is scaled before
    // the terrain's own is added: 2 * 1 + 0.5 = 2.5 and 4 * 2 + 0.25 = 8.25.
    EXPECT_EQ(Vector4f(1.0f, 1.0f, 2.5f, 8.25f), terrain.GetLightmapSTConsideringDynamicUVRect(1));
}

// Both setters share one table, as they follow the same rule: values above 1 become 1, values
// below 0 become 0, and values between are kept exactly.
TEST(TerrainComponent, SmoothnessAndDetailDensityAreClampedToTheUnitRange)
{
    TerrainScope scope;
    Terrain& terrain = TerrainOf(scope.MakeUser("Ground", true, false));
    struct Case
    {
        float given;
        // NaN must become 0. Every ordered comparison with NaN is false, so a clamp that returns
        // its input when neither limit is crossed would let it through.
        float stored;
    } cases[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.3f, 0.3f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        terrain.SetDefaultSmoothness(c.given);
        EXPECT_EQ(c.stored, terrain.GetDefaultSmoothness());
        terrain.SetDetailObjectDensity(c.given);
        EXPECT_EQ(c.stored, terrain.GetDetailObjectDensity());
    }
}

// Follows the smoothness from the component into its splat materials, then checks that the
// materials go when the object is deactivated.
TEST(TerrainComponent, TheSplatMaterialsLiveWhileListedAndGetTheSmoothnessInUse)
{
    TerrainScope scope;
    Orvik::GameObject& go = scope.MakeUser("Ground", true, false);
    Terrain& terrain = TerrainOf(go);
    ASSERT_NE(nullptr, terrain.GetSplatMaterials());
    terrain.SetDefaultSmoothness(1.5f);
    EXPECT_EQ(1.0f, terrain.GetDefaultSmoothness());
    EXPECT_EQ(1.0f, terrain.GetSplatMaterials()->GetSmoothnessOverride());
    terrain.SetUseDefaultSmoothness(false);
    // An override of -1 stands for no override, which lies outside the clamped range and so can't
    // be mistaken for a real smoothness.
    EXPECT_EQ(-1.0f, terrain.GetSplatMaterials()->GetSmoothnessOverride());
    terrain.SetDefaultSmoothness(0.5f);
    // While the default is switched off, a new value is kept by the component but must not reach
    // the materials.
    EXPECT_EQ(-1.0f, terrain.GetSplatMaterials()->GetSmoothnessOverride());
    go.Deactivate(Orvik::kDeactivateNormal);
    EXPECT_EQ(nullptr, terrain.GetSplatMaterials());
    // After deactivation the lookup returns null and does not create the materials again, so
    // callers have to check the result.
    EXPECT_EQ(nullptr, terrain.TryGetSplatBaseMaterial());
}

// The mesh is made by the first request and kept by the terrain. Later requests return the same
// object, and Reset ends its life.
TEST(TerrainComponent, TheProxyMeshIsAHiddenUnitQuadMadeOnce)
{
    TerrainScope scope;
    Terrain& terrain = TerrainOf(scope.MakeUser("Ground", true, false));
    Mesh* mesh = terrain.GetEnlightenProxyMesh();
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(mesh, terrain.GetEnlightenProxyMesh());
    EXPECT_EQ(61, mesh->GetHideFlags());
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh->GetTriangles(triangles);
    // The two triangles share the edge between vertices 1 and 2 and use each of the four vertices,
    // so the quad is covered once.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), std::vector<uint32_t>(triangles.begin(), triangles.end()));
    EXPECT_EQ(4u, mesh->GetVertexCount());
    // The ID is taken before the reset because the mesh pointer must not be used afterwards.
    // Looking up the ID is how the test sees that the object is gone.
    const int id = mesh->GetInstanceID();
    terrain.Reset();
    EXPECT_EQ(nullptr, Object::IDToPointer(id)) << "a reset destroys the mesh";
}

// A query takes a world position, uses its x and z relative to the terrain, and returns the height
// above the terrain's base. The position's y of 100 therefore appears in the bounds but not in the
// samples.
TEST(TerrainComponent, SamplingHeightsNeedsDataAndIgnoresTheTerrainsHeight)
{
    TerrainScope scope;
    Orvik::GameObject& go = scope.MakeUser("Ground", true, false);
    Terrain& terrain = TerrainOf(go);
    go.GetTransform().SetPosition(Vector3f(10.0f, 100.0f, 20.0f));
    {
        LogRecorder log;
        EXPECT_EQ(0.0f, terrain.SampleHeight(Vector3f(12.0f, 0.0f, 22.0f)));
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_EQ("Terrain has no valid TerrainData!", log.Entries()[0].message);
        // The message carries the terrain's instance ID as context, so the log entry can be traced
        // to the object that lacks data.
        EXPECT_EQ(terrain.GetInstanceID(), log.Entries()[0].context);
    }
    TerrainData& data = scope.MakeData();
    data.GetHeightmap().SetResolution(33);
    // 33 samples span 32 units, one unit apart, and a height of 32766 makes one raw step equal one
    // world unit. Expected heights can then be read straight from the fill formula.
    data.GetHeightmap().SetSize(Vector3f(32.0f, 32766.0f, 32.0f));
    FillRawHeights(data.GetHeightmap(), [](int x, int y) { return 100 * x + y; });
    terrain.SetTerrainData(&data);
    // World (14, 28) less the position (10, 20) is sample (4, 8), whose raw height is 408. Adding
    // the terrain's own y would give 508.
    EXPECT_NEAR(100.0f * 4.0f + 8.0f, terrain.SampleHeight(Vector3f(14.0f, 0.0f, 28.0f)), 1e-2f);
    // Off the terrain: the edge's height.
    EXPECT_NEAR(100.0f * 32.0f + 8.0f, terrain.SampleHeight(Vector3f(1000.0f, 0.0f, 28.0f)), 1e-2f);
    const AABB box = terrain.GetWorldAABB();
    // Subtracting the difference in y forces that component to 100, so this compares only x and z
    // of the minimum corner.
    EXPECT_EQ(Vector3f(10.0f, 100.0f, 20.0f), box.GetMin() - Vector3f(0.0f, box.GetMin().y - 100.0f, 0.0f));
    EXPECT_NEAR(42.0f, box.GetMax().x, 1e-4f);
}

// The same world point is sampled after each change. A position or heightmap remembered from an
// earlier call would show up as the previous step's height.
TEST(TerrainComponent, SamplingFollowsTheTerrainsMovesAndItsDataBeingReplacedOrDestroyed)
{
    TerrainScope scope;
    Orvik::GameObject& go = scope.MakeUser("Ground", true, false);
    Terrain& terrain = TerrainOf(go);
    // The step sets the slope along x, so a height tells which data set and which local x produced
    // it.
    auto makeData = [&](int step)
    {
        TerrainData& data = scope.MakeData();
        data.GetHeightmap().SetResolution(33);
        data.GetHeightmap().SetSize(Vector3f(32.0f, 32766.0f, 32.0f));
        FillRawHeights(data.GetHeightmap(), [step](int x, int y) { return step * x + y; });
        return &data;
    };
    TerrainData* first = makeData(100);
    terrain.SetTerrainData(first);
    EXPECT_NEAR(100.0f * 4.0f + 8.0f, terrain.SampleHeight(Vector3f(4.0f, 0.0f, 8.0f)), 1e-2f);
    go.GetTransform().SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    // Moving the terrain by 2 turns world x 4 into local x 2, so the height falls from 408 to 208.
    EXPECT_NEAR(100.0f * 2.0f + 8.0f, terrain.SampleHeight(Vector3f(4.0f, 0.0f, 8.0f)), 1e-2f);
    terrain.SetTerrainData(makeData(200));
    EXPECT_NEAR(200.0f * 2.0f + 8.0f, terrain.SampleHeight(Vector3f(4.0f, 0.0f, 8.0f)), 1e-2f);
    terrain.SetTerrainData(first);
    EXPECT_NEAR(100.0f * 2.0f + 8.0f, terrain.SampleHeight(Vector3f(4.0f, 0.0f, 8.0f)), 1e-2f);
    // Under a parent the world position counts, and follows the parent.
    Orvik::GameObject& holder = scope.MakeUser("Holder", false, false);
    holder.GetTransform().SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // The local position (2, 0, 0) is kept under the holder at x 1, so the terrain lands at world
    // x 3 and the point at local x 1, giving 108.
    go.GetTransform().SetParent(&holder.GetTransform(), kKeepLocalValues);
    EXPECT_NEAR(100.0f * 1.0f + 8.0f, terrain.SampleHeight(Vector3f(4.0f, 0.0f, 8.0f)), 1e-2f);
    // Only the parent moves here. The terrain has to notice although its own local position is
    // unchanged.
    holder.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(100.0f * 2.0f + 8.0f, terrain.SampleHeight(Vector3f(4.0f, 0.0f, 8.0f)), 1e-2f);
    // The terrain still refers to the destroyed data. The next sample must behave as if none were
    // set: height 0 and a single log entry.
    scope.Destroy(first);
    LogRecorder log;
    EXPECT_EQ(0.0f, terrain.SampleHeight(Vector3f(4.0f, 0.0f, 8.0f)));
    EXPECT_EQ(1u, log.Entries().size());
}
} // namespace

namespace
{
// Gives each caller a fresh data set with the heights left unfilled, enough for renderers to be
// made. The scope owns it, so the reference is valid only while the scope lives or until Destroy
// is called on it.
TerrainData& MakeSmallData(TerrainScope& scope)
{
    TerrainData& data = scope.MakeData();
    data.GetHeightmap().SetResolution(33);
    data.GetHeightmap().SetSize(Vector3f(32.0f, 10.0f, 32.0f));
    return data;
}

// Each camera gets its own pair of terrain and detail renderers on first request. The record keeps
// the frame of its last use, which the collection compares with the current frame.
TEST(TerrainComponent, RecordsAreMadePerCameraAndGoAfterMoreThanAHundredUnusedFrames)
{
    TerrainScope scope;
    TerrainCameraScope cameras(scope);
    Orvik::GameObject& go = scope.MakeUser("Ground", true, false);
    Terrain& terrain = TerrainOf(go);
    EXPECT_EQ(nullptr, terrain.GetRenderer()) << "no data";
    terrain.SetTerrainData(&MakeSmallData(scope));
    terrain.SetLightmapIndex(7);

    go.SetLayer(5);
    EXPECT_EQ(nullptr, terrain.GetRenderer()) << "a layer the camera does not see";
    go.SetLayer(3);
    cameras.Use(cameras.first, 10);
    Terrain::Renderers* record = terrain.GetRenderer();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(7, record->terrain->GetLightmapIndex(0));
    EXPECT_EQ(7, record->details->GetLightmapIndex(0));
    EXPECT_EQ(record->terrain, terrain.GetTerrainRendererDontCreate());
    cameras.Use(cameras.second, 50);
    // The second camera has no record yet, and this query must not make one. Only GetRenderer
    // below does.
    EXPECT_EQ(nullptr, terrain.GetTerrainRendererDontCreate());
    ASSERT_NE(nullptr, terrain.GetRenderer());
    ASSERT_EQ(2u, terrain.GetRenderers().size());
    // A later index change reaches the renderers already made.
    terrain.SetLightmapIndex(8);
    EXPECT_EQ(8, terrain.GetRenderers()[0].terrain->GetLightmapIndex(0));

    struct Case
    {
        int frame;
        // The first camera's record was last used in frame 10 and the second's in frame 50. At 110
        // the first is exactly 100 frames old and stays, and at 111 it goes. The second likewise
        // survives 150 and goes at 151.
        size_t left;
    } cases[] = {{110, 2}, {111, 1}, {150, 1}, {151, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frame);
        // Making the second camera current doesn't refresh its record, since no renderer is
        // requested in this loop. That is why it too can expire.
        cameras.Use(cameras.second, c.frame);
        terrain.GarbageCollectRenderers();
        ASSERT_EQ(c.left, terrain.GetRenderers().size());
        if (c.left == 1)
        {
            EXPECT_EQ(cameras.second, terrain.GetRenderers()[0].camera);
        }
    }
}

// Ordinary changes are handled with the records kept, while the reload flag throws them away. The
// flag has to win when other change bits come in the same call.
TEST(TerrainComponent, ReloadAllDropsEveryRecordWhateverElseIsSet)
{
    TerrainScope scope;
    TerrainCameraScope cameras(scope);
    Terrain& terrain = TerrainOf(scope.MakeUser("Ground", true, false));
    terrain.SetTerrainData(&MakeSmallData(scope));
    ASSERT_NE(nullptr, terrain.GetRenderer());
    terrain.OnTerrainChanged(TerrainData::kHeightsChanged | TerrainData::kTreesChanged);
    terrain.FlushDirty();
    EXPECT_EQ(1u, terrain.GetRenderers().size());
    terrain.OnTerrainChanged(TerrainData::kHeightsChanged | TerrainData::kReloadAll | TerrainData::kDetailsDirty);
    // The records are gone before any FlushDirty, so a caller may not hold on to a record across a
    // reload notification.
    EXPECT_EQ(0u, terrain.GetRenderers().size());
    ASSERT_NE(nullptr, terrain.GetRenderer());
    // New data, and data that no longer loads, drop them too.
    terrain.SetTerrainData(&MakeSmallData(scope));
    EXPECT_EQ(0u, terrain.GetRenderers().size());
    TerrainData& doomed = MakeSmallData(scope);
    terrain.SetTerrainData(&doomed);
    ASSERT_NE(nullptr, terrain.GetRenderer());
    scope.Destroy(&doomed);
    // Destroying the data does not notify the terrain here. The flush is the step that finds the
    // reference no longer loads and drops the records.
    terrain.FlushDirty();
    EXPECT_EQ(0u, terrain.GetRenderers().size());
}

TEST(TerrainComponent, AListedTerrainDestroyedWithoutDeactivationLeavesTheManagerOnTheMainThread)
{
    // The batch delete cleans objects up on the main thread and destroys
    // them on its own thread: the manager's list must not be touched there.
    TerrainScope scope;
    TerrainCameraScope cameras(scope);
    InitializeModule_Terrain();
    Orvik::GameObject& go = scope.MakeUser("Ground", true, false);
    Terrain& terrain = TerrainOf(go);
    terrain.SetTerrainData(&MakeSmallData(scope));
    ASSERT_NE(nullptr, terrain.GetRenderer());
    ASSERT_EQ(1u, GetITerrainManager()->GetActiveTerrains().size());
    // The component is detached first, so the game object holds no pointer to it once it is
    // destroyed below.
    Orvik::GameObject::RemoveComponentFromGameObjectInternal(terrain);
    delete_object_internal_step1(&terrain);
    // Both checks sit between the two steps: the first step must already have left the list and
    // freed the records, and after the second one the terrain reference is dead.
    EXPECT_EQ(0u, GetITerrainManager()->GetActiveTerrains().size());
    EXPECT_TRUE(terrain.GetRenderers().empty());
    delete_object_internal_step2(&terrain);
    CleanupModule_Terrain();
}
} // namespace
