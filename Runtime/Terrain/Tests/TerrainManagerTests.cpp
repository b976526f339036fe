// The terrain manager: the active list, height queries of navigation (the
// far edge, beyond it, a terrain of size 0 and positions that are not
// finite), the callbacks it holds while it exists, the lightmap shift of an
// additive load, clearing lightmaps, new terrain game objects,
// reconnecting terrains to their data, and the tree renderers and their
// level-of-detail managers gathered from terrains that draw trees.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ITerrainPhysics.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
// Exercises the terrain manager both as a local object, to which tests add terrains by hand, and
// as the instance the terrain module creates and hands out through its interface. Tests build
// their terrains and data in a scope, call the manager, and read the outcome back from the
// terrains, their renderer records, the camera or the data's user list. Lightmap settings, the
// physics interface and the module are shared process-wide, so a test that sets one of them also
// takes it away again before it ends.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Preset into the output height, so that a query that fails but still writes to it is noticed.
constexpr float kUnwritten = -12345.0f;

TEST(TerrainManager, TerrainsAreListedOnceInTheOrderTheyWereAdded)
{
    TerrainManager manager;
    // Made-up addresses with no terrain behind them: adding, removing and listing may compare the
    // pointers but must not read through them.
    Terrain* a = reinterpret_cast<Terrain*>(0x1000);
    Terrain* b = reinterpret_cast<Terrain*>(0x2000);
    EXPECT_EQ(nullptr, manager.GetActiveTerrain());
    manager.AddTerrain(b);
    manager.AddTerrain(a);
    // Adding b again neither duplicates it nor moves it, so the list stays b, a and the first
    // entry remains the active terrain.
    manager.AddTerrain(b);
    ASSERT_EQ(2u, manager.GetActiveTerrains().size());
    EXPECT_EQ(b, manager.GetActiveTerrains()[0]);
    EXPECT_EQ(a, manager.GetActiveTerrains()[1]);
    EXPECT_EQ(b, manager.GetActiveTerrain());
    manager.RemoveTerrain(b);
    // The second removal finds nothing and must leave a in place, which now moves up to be the
    // active terrain.
    manager.RemoveTerrain(b);
    ASSERT_EQ(1u, manager.GetActiveTerrains().size());
    EXPECT_EQ(a, manager.GetActiveTerrain());
}

TEST(TerrainManager, HeightQueriesAnswerInsideTheSquareAndLeaveTheHeightAloneOutside)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(33);
    heightmap.SetSize(Vector3f(64.0f, 32766.0f, 32.0f));
    // Raw height = x, so the world height is 2 × world x over the terrain.
    FillRawHeights(heightmap, [](int x, int) { return x; });
    TerrainData& flat = scope.MakeData("Flat");
    flat.GetHeightmap().SetResolution(33);
    // At the terrain's own position both the offset and this size are 0, so a plain division would
    // give 0 / 0. The query has to answer false there instead of reading a height with a NaN
    // coordinate.
    flat.GetHeightmap().SetSize(Vector3f(0.0f, 10.0f, 0.0f));
    // The query accepts any Object, so one of another type has to be turned down at run time.
    Orvik::GameObject& notData = scope.MakeUser("NotData", false, false);

    // The y of 5 is added to each height found. World x 164 is 64 units past the origin, at the
    // last of the 33 samples, whose raw height of 32 gives 37; x 132 is 32 units in, at sample 16,
    // and gives 21.
    const Vector3f origin(100.0f, 5.0f, -50.0f);
    struct Case
    {
        const char* what;
        const Object* object;
        Vector3f world;
        bool found;
        float height;
    } cases[] = {
        {"the near corner", &data, Vector3f(100.0f, 0.0f, -50.0f), true, 5.0f},
        {"the far edge, u = 1", &data, Vector3f(164.0f, 0.0f, -40.0f), true, 5.0f + 32.0f},
        {"the far edge, v = 1", &data, Vector3f(132.0f, 0.0f, -18.0f), true, 5.0f + 16.0f},
        {"one unit beyond u = 1", &data, Vector3f(165.0f, 0.0f, -40.0f), false, 0.0f},
        {"one unit before u = 0", &data, Vector3f(99.0f, 0.0f, -40.0f), false, 0.0f},
        {"one unit beyond v = 1", &data, Vector3f(132.0f, 0.0f, -17.0f), false, 0.0f},
        {"a NaN world position", &data, Vector3f(kNaN, 0.0f, kNaN), false, 0.0f},
        {"a NaN z alone", &data, Vector3f(132.0f, 0.0f, kNaN), false, 0.0f},
        {"a terrain of size 0 at its own position", &flat, origin, false, 0.0f},
        {"not terrain data", &notData, Vector3f(132.0f, 0.0f, -40.0f), false, 0.0f},
        {"no object", nullptr, Vector3f(132.0f, 0.0f, -40.0f), false, 0.0f},
    };
    TerrainManager manager;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Reset for each case, or a height from an earlier success could pass for an unwritten
        // one.
        float height = kUnwritten;
        EXPECT_EQ(c.found, manager.GetInterpolatedHeight(c.object, origin, c.world, height));
        if (c.found)
            EXPECT_NEAR(c.height, height, 1e-3f);
        else
            EXPECT_EQ(kUnwritten, height);
    }
}

TEST(TerrainManager, TheModuleHoldsTheCullingOutputCallbackWhileTheManagerExists)
{
    GlobalCallbacks::CullingOutputCallback* callback = &TerrainManager::AfterCullingOutputReady;
    // The callback list is global, so a registration left behind by an earlier test would make the
    // check after initialization pass for nothing.
    ASSERT_FALSE(GlobalCallbacks::Get().afterCullingOutputReady.Contains(callback));
    InitializeModule_Terrain();
    EXPECT_TRUE(GlobalCallbacks::Get().afterCullingOutputReady.Contains(callback));
    CleanupModule_Terrain();
    EXPECT_FALSE(GlobalCallbacks::Get().afterCullingOutputReady.Contains(callback));
    EXPECT_EQ(nullptr, GetITerrainManager());
}

// The entries are default ones because only their number matters to the shift.
LightmapSettings::Lightmaps SomeLightmaps(int count)
{
    LightmapSettings::Lightmaps lightmaps(kMemTempAlloc);
    lightmaps.resize_initialized(size_t(count), LightmapData());
    return lightmaps;
}

TEST(TerrainManager, AnAdditiveLoadShiftsTheLoadedTerrainsPastTheScenesLightmaps)
{
    TerrainScope scope;
    LightmapSettings& current = scope.Produce<LightmapSettings>(CLASS_LightmapSettings);
    // The scene's own settings are found through the manager context, while the loaded ones travel
    // in the queue.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, &current);
    LightmapSettings& loaded = scope.Produce<LightmapSettings>(CLASS_LightmapSettings);
    // Two loaded lightmaps against three in the scene keep the counts apart: a shift of 3 can only
    // come from the scene's count.
    loaded.SetLightmaps(SomeLightmaps(2));
    struct Case
    {
        // Among these cases only modes 1 and 5 shift, and only when the scene has lightmaps and
        // the queue holds the loaded settings. With three scene lightmaps index 0 becomes 0 + 3 =
        // 3. The unlit terrain's 0xFFFF means no lightmap and must not be shifted in any case.
        int mode;
        int sceneLightmaps;
        bool loadedHasLightmaps;
        int lit;
        int unlit;
    } cases[] = {
        {1, 3, true, 3, 0xFFFF}, {5, 3, true, 3, 0xFFFF}, {0, 3, true, 0, 0xFFFF}, {2, 3, true, 0, 0xFFFF},
        {4, 3, true, 0, 0xFFFF}, {7, 3, true, 0, 0xFFFF}, {1, 0, true, 0, 0xFFFF}, {1, 3, false, 0, 0xFFFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.sceneLightmaps << " lightmaps");
        current.SetLightmaps(SomeLightmaps(c.sceneLightmaps));
        // New terrains for each case, so that the index starts at 0 and shifts do not add up from
        // one case to the next.
        Terrain& lit = TerrainOf(scope.MakeUser("Lit", true, false));
        lit.SetLightmapIndex(0);
        Terrain& unlit = TerrainOf(scope.MakeUser("Unlit", true, false));
        AwakeFromLoadQueue queue(kMemTempAlloc);
        if (c.loadedHasLightmaps)
            queue.Add(loaded);
        queue.Add(lit);
        queue.Add(unlit);
        TerrainManager::PostLoadLevelAdditiveStatic("Added", queue, c.mode);
        EXPECT_EQ(c.lit, lit.GetLightmapIndex());
        EXPECT_EQ(c.unlit, unlit.GetLightmapIndex());
    }
    // The context keeps a plain pointer, so it is emptied before the scope that produced the
    // settings ends.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
}

TEST(TerrainManager, ClearingLightmapsLeavesOnlyTerrainsOfAssetFiles)
{
    TerrainScope scope;
    Terrain& scene = TerrainOf(scope.MakeUser("Scene", true, false));
    Terrain& asset = TerrainOf(scope.MakeUser("Asset", true, false));
    // Being persistent is what marks this terrain as part of an asset file; otherwise the two are
    // set up alike.
    asset.SetIsPersistent(true);
    for (Terrain* terrain : {&scene, &asset})
    {
        // Types 0 and 1 are separate slots and get different values, so clearing just one of them,
        // or mixing them up, shows.
        terrain->SetLightmapIndex(4, 0);
        terrain->SetLightmapIndex(5, 1);
        terrain->SetLightmapST(Vector4f(2.0f, 2.0f, 0.5f, 0.5f), 0);
        terrain->SetLightmapST(Vector4f(3.0f, 3.0f, 0.5f, 0.5f), 1);
    }
    // Nothing here adds the two terrains to this manager, yet the clearing is expected to reach
    // the scene's one.
    TerrainManager manager;
    manager.ClearLightmapsOnAllTerrains();
    // Undone once the call has been made, so that the terrain is an ordinary object again when the
    // scope ends.
    asset.SetIsPersistent(false);
    for (int type : {0, 1})
    {
        EXPECT_EQ(0xFFFF, scene.GetLightmapIndex(type));
        // Cleared means no index together with a scale of 1 and an offset of 0.
        EXPECT_EQ(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), scene.GetLightmapST(type));
        EXPECT_EQ(4 + type, asset.GetLightmapIndex(type));
    }
}

// Records the colliders it is asked for.
class RecordingTerrainPhysics : public ITerrainPhysics
{
public:
    // Only notes the request and adds no component.
    void AttachTerrainCollider(Orvik::GameObject& gameObject, TerrainData& data) override { calls.push_back({&gameObject, &data}); }
    // Plain pointers in the order of the calls, valid as long as the test keeps the objects.
    std::vector<std::pair<Orvik::GameObject*, TerrainData*>> calls;
};

TEST(TerrainManager, NewTerrainGameObjectsCarryTheDataAndAColliderWhenPhysicsIsThere)
{
    TerrainScope scope;
    InitializeModule_Terrain();
    TerrainData& data = scope.MakeData();
    ITerrainManager& manager = *GetITerrainManager();

    // Created before a physics interface is set, so its two components are those of a terrain
    // object without a collider.
    Orvik::GameObject* bare = manager.CreateTerrainGameObject(&data);
    ASSERT_NE(nullptr, bare);
    scope.Adopt(bare);
    EXPECT_STREQ("Terrain", bare->GetName());
    EXPECT_EQ(2, bare->GetComponentCount());
    EXPECT_EQ(data.GetInstanceID(), TerrainOf(*bare).GetTerrainData().GetInstanceID());
    EXPECT_TRUE(data.HasUser(bare));

    RecordingTerrainPhysics physics;
    SetITerrainPhysics(&physics);
    Orvik::GameObject* withCollider = manager.CreateTerrainGameObject(&data);
    scope.Adopt(withCollider);
    // Without data there is nothing to build a collider from, so even with physics present this
    // object must cause no call; the single recorded one belongs to withCollider.
    Orvik::GameObject* empty = manager.CreateTerrainGameObject(nullptr);
    scope.Adopt(empty);
    // The recorder lives on the stack, so the global pointer to it is dropped as soon as the last
    // object has been created.
    SetITerrainPhysics(nullptr);
    ASSERT_EQ(1u, physics.calls.size());
    EXPECT_EQ(withCollider, physics.calls[0].first);
    EXPECT_EQ(&data, physics.calls[0].second);
    EXPECT_EQ(0, TerrainOf(*empty).GetTerrainData().GetInstanceID());

    // A terrain its data forgot is made a user again.
    data.RemoveUser(bare);
    manager.ReconnectTerrainData();
    EXPECT_TRUE(data.HasUser(bare));
    // The new objects entered the list by themselves, the one without data included.
    EXPECT_EQ(3u, manager.GetActiveTerrains().size());
    // Deactivating takes a terrain off the active list and out of its data's users, and it has to
    // happen while the module's manager still exists.
    for (Orvik::GameObject* go : {bare, withCollider, empty})
        go->Deactivate(Orvik::kDeactivateNormal);
    EXPECT_EQ(0u, manager.GetActiveTerrains().size());
    EXPECT_FALSE(data.HasUser(bare));
    CleanupModule_Terrain();
}

// Gives 33 samples over 32 units, one unit per cell, and a width that lets a second terrain at x =
// 32 meet the first edge to edge.
TerrainData& MakeCullData(TerrainScope& scope)
{
    TerrainData& data = scope.MakeData();
    data.GetHeightmap().SetResolution(33);
    data.GetHeightmap().SetSize(Vector3f(32.0f, 10.0f, 32.0f));
    return data;
}

TEST(TerrainManager, CullingSkipsUnseenLayersRebuildsMovedTerrainsAndLinksNeighbours)
{
    TerrainScope scope;
    TerrainCameraScope cameras(scope);
    InitializeModule_Terrain();
    ITerrainManager& manager = *GetITerrainManager();
    TerrainData& data = MakeCullData(scope);
    Orvik::GameObject& westObject = scope.MakeUser("West", true, false);
    Orvik::GameObject& eastObject = scope.MakeUser("East", true, false);
    Orvik::GameObject& hiddenObject = scope.MakeUser("Hidden", true, false);
    Terrain& west = TerrainOf(westObject);
    Terrain& east = TerrainOf(eastObject);
    Terrain& hidden = TerrainOf(hiddenObject);
    eastObject.GetTransform().SetPosition(Vector3f(32.0f, 0.0f, 0.0f));
    hiddenObject.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 32.0f));
    // Layer 5 is hidden by the camera's own mask, which is separate from the mask passed to the
    // culling call.
    hiddenObject.SetLayer(5);
    for (Terrain* terrain : {&west, &east, &hidden})
        terrain->SetTerrainData(&data);
    // The arguments start with left, top and right, as the renderer links checked below show.
    west.SetNeighbors(nullptr, &hidden, &east, nullptr);
    east.SetNeighbors(&west, nullptr, nullptr, nullptr);

    // The mask passed in includes layer 5, so only the camera's mask can keep the hidden terrain
    // from getting a renderer.
    manager.CullAllTerrains((1 << 0) | (1 << 5));
    EXPECT_TRUE(hidden.GetRenderers().empty()) << "the camera does not see layer 5";
    TerrainRenderer* westRenderer = west.GetTerrainRendererDontCreate();
    TerrainRenderer* eastRenderer = east.GetTerrainRendererDontCreate();
    ASSERT_NE(nullptr, westRenderer);
    ASSERT_NE(nullptr, eastRenderer);
    EXPECT_EQ(eastRenderer, westRenderer->m_RightNeighbor);
    EXPECT_EQ(westRenderer, eastRenderer->m_LeftNeighbor);
    EXPECT_EQ(nullptr, westRenderer->m_TopNeighbor) << "a terrain the camera does not see is a missing neighbour";
    EXPECT_EQ(Vector3f(32.0f, 0.0f, 0.0f), east.GetLastPosition());
    // Outside the culling mask given: no record either.
    manager.CullAllTerrains(1 << 3);
    EXPECT_EQ(1u, west.GetRenderers().size());

    // A still terrain keeps its renderers, a moved one has new ones at its place.
    westRenderer->SetLightmapIndex(42, 0);
    eastRenderer->SetLightmapIndex(42, 0);
    eastObject.GetTransform().SetPosition(Vector3f(32.0f, 1.0f, 0.0f));
    manager.CullAllTerrains(1 << 0);
    EXPECT_EQ(42, west.GetTerrainRendererDontCreate()->GetLightmapIndex(0));
    ASSERT_EQ(1u, east.GetRenderers().size());
    EXPECT_EQ(0xFFFF, east.GetTerrainRendererDontCreate()->GetLightmapIndex(0));
    EXPECT_EQ(Vector3f(32.0f, 1.0f, 0.0f), east.GetLastPosition());
    // The last node is the root of the patch tree. Its bounds are in world space, so raising the
    // terrain by 1 must raise their lowest y from 0 to 1.
    EXPECT_NEAR(1.0f, east.GetTerrainRendererDontCreate()->GetNodes().back().worldBounds.GetMin().y, 1e-3f);

    // Editor flags of exactly 1 draw with the splat materials however far.
    Camera& camera = *cameras.first;
    // At 5000 units up, distance alone never makes the root a near patch, so the flag can only
    // come from the editor flags.
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(16.0f, 5000.0f, 16.0f));
    struct Case
    {
        int flags;
        bool nearPatch;
    } cases[] = {{7, false}, {1, true}, {3, false}};
    // Flags 7 and 3 also contain the bit of 1 and still give no near patch, so the whole value
    // counts and not the single bit. Ending on 3 shows that the near flag goes away again.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        west.SetEditorRenderFlags(c.flags);
        manager.CullAllTerrains(1 << 0);
        const QuadTreeNode& root = west.GetTerrainRendererDontCreate()->GetNodes().back();
        ASSERT_EQ(QuadTreeNode::kDrawn, root.visibility);
        EXPECT_EQ(c.nearPatch, (root.flags & QuadTreeNode::kNear) != 0);
    }
    // The terrains leave the manager's list before the module destroys the manager.
    for (Orvik::GameObject* go : {&westObject, &eastObject, &hiddenObject})
        go->Deactivate(Orvik::kDeactivateNormal);
    CleanupModule_Terrain();
}

TEST(TerrainManager, CullingHandsSeenPatchesToTheCameraAndDrawsTreesAndDetailsWithinTheirDistances)
{
    TerrainScope scope;
    TerrainCameraScope cameras(scope);
    TerrainData& data = MakeCullData(scope);
    TerrainManager manager;
    Orvik::GameObject& seenObject = scope.MakeUser("Seen", true, false);
    Orvik::GameObject& hiddenObject = scope.MakeUser("Hidden", true, false);
    // Here the hidden terrain is outside both the camera's mask and the one passed in, so it must
    // add nothing to the camera.
    hiddenObject.SetLayer(5);
    Terrain& seen = TerrainOf(seenObject);
    Terrain& hidden = TerrainOf(hiddenObject);
    for (Terrain* terrain : {&seen, &hidden})
    {
        terrain->SetTerrainData(&data);
        // This manager is a local one and not the module's, so the terrains have to be added by
        // hand.
        manager.AddTerrain(terrain);
    }
    // From high above only the root is drawn, with the base-map material.
    Camera& camera = *cameras.first;
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(16.0f, 5000.0f, 16.0f));
    struct Case
    {
        // A distance of 0.001 still counts as off and 0.002 as on. Trees and details are switched
        // on one at a time, so neither can be drawn on account of the other's distance.
        float treeDistance;
        float detailDistance;
        int trees;
        int details;
    } cases[] = {{0.001f, 0.001f, 0, 0}, {0.002f, 0.001f, 1, 0}, {0.001f, 80.0f, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.treeDistance << ", " << c.detailDistance);
        // Drops the record of the previous case, so that the render counts start over and the new
        // distances apply from the beginning.
        seen.Flush();
        seen.m_TreeDistance = c.treeDistance;
        seen.m_DetailObjectDistance = c.detailDistance;
        manager.CullAllTerrains(1 << 0);
        ASSERT_EQ(1u, seen.GetRenderers().size());
        EXPECT_TRUE(hidden.GetRenderers().empty());
        const Terrain::Renderers& record = seen.GetRenderers()[0];
        // A record may come without a tree or detail renderer, which counts as zero renders.
        EXPECT_EQ(c.trees, record.trees != nullptr ? record.trees->GetRenderCount() : 0);
        EXPECT_EQ(c.details, record.details != nullptr ? record.details->GetRenderCount() : 0);
        if (record.trees != nullptr && c.trees > 0)
        {
            // No baked probes: the trees get the empty range.
            EXPECT_EQ(-1, record.trees->GetProbeOffset());
            EXPECT_EQ(0, record.trees->GetProbeCount());
        }
        IntermediateRenderers& handed = camera.GetIntermediateRenderers();
        // One patch, the root of the seen terrain, is all the camera may receive.
        ASSERT_EQ(1u, handed.GetRendererCount());
        EXPECT_EQ(0, handed.GetSceneNodes()[0].renderer->GetLayer());
        // Compared by instance ID, since the renderer hands out a reference to the material and
        // not the material itself.
        EXPECT_EQ(PPtr<Material>(seen.TryGetSplatBaseMaterial()).GetInstanceID(),
                  handed.GetSceneNodes()[0].renderer->GetMaterial(0).GetInstanceID());
        // Without this the patch of one case would still be there in the next, and the count would
        // be 2.
        camera.ClearIntermediateRenderers();
    }
    // Both terrains are taken out while they and the manager are still alive.
    for (Terrain* terrain : {&seen, &hidden})
        manager.RemoveTerrain(terrain);
}

TEST(TerrainManager, TreesAndTheirLevelOfDetailManagersAreCollectedOnlyFromTerrainsThatDrawThem)
{
    TerrainScope scope;
    TerrainCameraScope cameras(scope);
    TerrainData& data = MakeCullData(scope);
    TerrainManager manager;
    Orvik::GameObject& go = scope.MakeUser("Forest", true, false);
    Terrain& terrain = TerrainOf(go);
    terrain.SetTerrainData(&data);
    manager.AddTerrain(&terrain);
    struct Case
    {
        // Each of the first three cases breaks one condition: the distance is too short, drawing
        // trees is off, or the flags lack the bit of 2, as 5 = 4 + 1 does. The last passes with
        // that bit alone.
        float treeDistance;
        bool drawTrees;
        int flags;
        bool record;
    } cases[] = {{0.001f, true, 7, false}, {0.002f, false, 7, false}, {0.002f, true, 5, false}, {0.002f, true, 2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.treeDistance << ", " << c.drawTrees << ", " << c.flags);
        // Without the flush a record from an earlier case could be mistaken for one made by this
        // call.
        terrain.Flush();
        terrain.m_TreeDistance = c.treeDistance;
        terrain.m_DrawTreesAndFoliage = c.drawTrees;
        terrain.SetEditorRenderFlags(c.flags);
        ITerrainManager::SceneNodeArray nodes(kMemTempAlloc);
        // The size of 3 is arbitrary but must reappear as the size of the visibility array, also
        // when no trees are collected.
        nodes.resize_initialized(3, SceneNode());
        dynamic_array<AABB> bounds(kMemTempAlloc);
        manager.CollectTreeRenderers(nodes, bounds);
        EXPECT_EQ(c.record ? 1u : 0u, terrain.GetRenderers().size());
        // One cleared flag per scene node in the array.
        ASSERT_EQ(3u, manager.GetTreeVisibility().size());
        for (uint8_t flag : manager.GetTreeVisibility())
            EXPECT_EQ(0, flag);

        // The trees' level-of-detail manager goes to the slot of its ID, and
        // only when the array reaches it.
        const size_t count = LODGroupManager::GetIDPoolSize();
        // One slot more than the count passed on, which must stay null and so reveals a write past
        // the end.
        std::vector<LODGroupManager*> managers(count + 1, nullptr);
        manager.CollectLODGroupManagers(managers.data(), count);
        // With no record there is no manager to expect, and every slot has to stay null.
        LODGroupManager* own = c.record ? &terrain.GetRenderers()[0].trees->GetLODGroupManager() : nullptr;
        for (size_t i = 0; i < managers.size(); ++i)
            EXPECT_EQ(own != nullptr && i == own->GetManagerID() ? own : nullptr, managers[i]) << i;
        if (own != nullptr)
        {
            // The count passed equals the manager's own ID, so its slot is the first one out of
            // reach. With an ID of 2 the call may fill slots 0 and 1, and slot 2, which exists
            // here only as a guard, must stay null.
            std::vector<LODGroupManager*> shorter(own->GetManagerID() + 1, nullptr);
            manager.CollectLODGroupManagers(shorter.data(), own->GetManagerID());
            EXPECT_EQ(std::vector<LODGroupManager*>(shorter.size(), nullptr), shorter);
        }
    }
    manager.RemoveTerrain(&terrain);
}
} // namespace
