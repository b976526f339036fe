// The demo game's navigation scene in the running player core: the scene's
// data loads as the first layer, the neighbour scene's (added) as the second
// with its settings object gone before the wake, the scene of other bake
// settings is refused, and leaving for a scene without navigation empties
// the manager; paths cross the jump onto the island, and heights come from
// the terrain and the stair block. One player start per process: a program
// of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/LoadLevelOperation.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoNavigation.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
// Loads the build's level as a script's load does and waits until it is in.
void LoadLevelAndWait(int index, LoadLevelOperation::LoadingMode mode)
{
    std::string levelPath, assetPath;
    int loadedIndex = -1;
    ASSERT_TRUE(GetLevelAndAssetPath("", index, &levelPath, &assetPath, &loadedIndex));
    LoadLevelOperation* operation = LoadLevelOperation::LoadLevel(levelPath, assetPath, loadedIndex, mode, true);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    PlayerLoop(true, true, nullptr);
}

int SettingsObjectCount()
{
    std::vector<Object*> settings;
    Object::FindObjectsOfType(CLASS_NavMeshSettings, &settings, false);
    return static_cast<int>(settings.size());
}

const TerrainData* FindTerrain(const char* name)
{
    std::vector<Object*> found;
    Object::FindObjectsOfType(CLASS_TerrainData, &found, false);
    for (Object* object : found)
        if (static_cast<TerrainData*>(object)->GetName() == std::string(name))
            return static_cast<TerrainData*>(object);
    return nullptr;
}

// Paths across the jump, heights on the terrain and the stairs.
void CheckQueriesOnTheScene(NavMeshManager& manager)
{
    dtQueryFilter filter;
    const PolyRef jump = manager.GetLayers().at(1).offMeshConnections[0];
    NavMeshPath path;
    const int count = manager.CalculatePolygonPath(path, Vector3f(6.0f, 0.0f, 6.0f), Vector3f(14.0f, 2.0f, 6.0f), filter);
    ASSERT_GT(count, 2);
    EXPECT_EQ(path.GetStatus(), kPathComplete);
    EXPECT_NE(std::find(path.GetPolygons(), path.GetPolygons() + count, jump), path.GetPolygons() + count);
    float corners[3 * 16];
    unsigned char flags[16];
    PolyRef refs[16];
    int cornerCount = 0;
    ASSERT_FALSE(NavStatusFailed(manager.GetInternalNavMeshQuery()->findStraightPath(
        &path.GetSourcePosition().x, &path.GetTargetPosition().x, path.GetPolygons(), count, corners, flags, refs, &cornerCount, 16)));
    int entries = 0;
    for (int i = 0; i < cornerCount; ++i)
    {
        if (flags[i] != kStraightPathOffMeshConnection)
            continue;
        ++entries;
        EXPECT_EQ(refs[i], jump);
        EXPECT_NEAR(corners[3 * i], 11.75f, 0.01f);
        EXPECT_NEAR(corners[3 * i + 2], 6.0f, 0.01f);
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(manager.CalculatePathCorners(reinterpret_cast<Vector3f*>(corners), 16, path), cornerCount);

    // On the terrain part: the terrain's height where no height mesh lies.
    const TerrainData* terrain = FindTerrain(kDemoNavigationTerrainName);
    ASSERT_NE(terrain, nullptr);
    ITerrainManager* terrains = GetITerrainManager();
    ASSERT_NE(terrains, nullptr);
    for (const Vector3f& at : {Vector3f(-2.0f, 0.3f, 6.0f), Vector3f(-3.3f, 0.0f, 1.7f), Vector3f(-0.4f, 0.1f, 10.9f)})
    {
        SCOPED_TRACE(at.x);
        float expected = 0.0f;
        ASSERT_TRUE(terrains->GetInterpolatedHeight(terrain, kDemoNavigationTerrainPosition, at, expected));
        const float u = (at.x - kDemoNavigationTerrainPosition.x) / 4.0f;
        const float v = (at.z - kDemoNavigationTerrainPosition.z) / 12.0f;
        EXPECT_NEAR(expected, terrain->GetHeightmap().GetInterpolatedHeight(u, v) + kDemoNavigationTerrainPosition.y, 1e-4f);
        NavMeshHit hit;
        ASSERT_TRUE(manager.SamplePosition(hit, at, filter, 1.0f));
        EXPECT_NEAR(hit.position.y, expected, 1e-4f);
        Vector3f onTiles(at.x, 0.0f, at.z);
        ASSERT_TRUE(manager.GetHeightMeshQuery()->SetPositionHeight(onTiles));
        EXPECT_NEAR(onTiles.y, expected, 1e-4f);
    }
    // On the stairs: each step's height.
    for (int step = 0; step < 4; ++step)
    {
        Vector3f p(8.5f + static_cast<float>(step), 0.0f, 2.0f);
        ASSERT_TRUE(manager.GetHeightMeshQuery()->SetPositionHeight(p)) << step;
        EXPECT_NEAR(p.y, 0.1f * static_cast<float>(step + 1), 1e-5f) << step;
    }
}

std::vector<int> LayerIDs()
{
    std::vector<int> ids;
    for (const auto& layer : GetNavMeshManager().GetLayers())
        ids.push_back(layer.first);
    return ids;
}
} // namespace

TEST(DemoNavigation, TheSceneAndItsAddedNeighbourLoadAsLayersOtherSettingsAreRefusedAndLeavingEmptiesTheManager)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-navigation");
    const std::string data = AppendPathName(root, "Data");
    DemoGameOptions options;
    options.navigationScene = true;
    ASSERT_TRUE(WriteDemoGameInChild(data, nullptr, options));
    ASSERT_EQ("", PlaceDemoBuiltinResources(root));
    {
        LogCapture log;
        ASSERT_TRUE(StartDemoPlayerCore(data, root));
        EXPECT_EQ(log.Count("NavMesh"), 0);
    }

    NavMeshManager& manager = GetNavMeshManager();
    const NavMeshFixture ground = MakeDemoNavigationGround();
    EXPECT_EQ(LayerIDs(), std::vector<int>{1});
    ASSERT_NE(manager.GetInternalNavMesh(), nullptr);
    EXPECT_EQ(manager.GetInternalNavMesh()->getTileCount(), static_cast<int>(ground.tiles.size()));
    // The jump onto the island is connected at both ends.
    ASSERT_EQ(manager.GetLayers().at(1).offMeshConnections.size(), 1u);
    const dtOffMeshConnection* jump = manager.GetInternalNavMesh()->getOffMeshConnection(manager.GetLayers().at(1).offMeshConnections[0]);
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->endpoints[0].connected + jump->endpoints[1].connected, 2);
    CheckQueriesOnTheScene(manager);
    NavMeshSettings* active = GetNavMeshSettingsPtr();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetLoadedScenes().count(PlayerGetLoadedLevelName()), 1u);

    LoadLevelAndWait(1, LoadLevelOperation::kLoadAdditiveLevel);
    EXPECT_EQ(LayerIDs(), (std::vector<int>{1, 2}));
    EXPECT_EQ(manager.GetInternalNavMesh()->getTileCount(),
              static_cast<int>(ground.tiles.size() + MakeDemoNavigationNeighbour().tiles.size()));
    EXPECT_EQ(SettingsObjectCount(), 1);
    EXPECT_EQ(GetNavMeshSettingsPtr(), active);
    EXPECT_EQ(active->GetLoadedScenes().size(), 2u);

    {
        LogCapture log;
        LoadLevelAndWait(2, LoadLevelOperation::kLoadAdditiveLevel);
        EXPECT_EQ(log.Count("Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings.", LogType_Error), 1);
    }
    EXPECT_EQ(LayerIDs(), (std::vector<int>{1, 2}));
    EXPECT_EQ(active->GetLoadedScenes().size(), 2u);
    EXPECT_EQ(SettingsObjectCount(), 1);

    LoadLevelAndWait(3, LoadLevelOperation::kLoadLevel);
    EXPECT_TRUE(LayerIDs().empty());
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
}
