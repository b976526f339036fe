// The demo game's navigation scene in the running player core: the scene's
// data loads as the first layer, the neighbour scene's (added) as the second
// with its settings object gone before the wake, the scene of other bake
// settings is refused, and leaving for a scene without navigation empties
// the manager. One player start per process: a program of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/LoadLevelOperation.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadManager.h"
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
