// A scene delivered in an asset bundle ("BuildPlayer-<Scene>") loads as a
// level by its name through the level loader.
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleManager.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/Tests/LevelLoadingTestSupport.h"
#include "Tools/BundleWriter/BundleWriter.h"

// The alias gives these tests a suite name of their own while they keep the level-loading fixture
// unchanged.
typedef LevelLoadingTest SceneBundleTest;

// Writes a scene file and a shared-assets file, packs both into one container in memory, extracts
// the bundle, resolves the level by name and loads it, then unloads the bundle.
TEST_F(SceneBundleTest, ASceneBundleLoadsAsALevelByItsName)
{
    GetFileSystem().MountMemoryFileSystem();
    // Declared outside the block because the container written further down needs the scene's
    // bytes.
    std::vector<uint8_t> sceneFile;
    {
        FileBuilder scene;
        Orvik::GameObject& floor = scene.AddGameObject("ArenaFloor");
        scene.AddGameObject("ArenaTile", &floor);
        scene.Write(DataPath("arena-scene"));
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(ReadBufferFromFile(bytes, DataPath("arena-scene")));
        sceneFile.assign(bytes.begin(), bytes.end());
    }
    // The shared-assets file comes first: its preload data and the bundle object.
    BundleFileBuilder shared;
    // The preload object has to live until shared.Write() has run; it is destroyed right after
    // that. It takes file ID 1 and the bundle object takes 2.
    PreloadData* preload = static_cast<PreloadData*>(PreloadData::PRODUCE(kMemBaseObject, kCreateRegistered));
    Object::AllocateAndAssignInstanceID(preload);
    shared.AddObject(1, *preload);
    BundleDescription description;
    description.assetBundleName = "arena";
    description.isStreamedScene = true;
    // The path is the entry's only content, with zeros in the other places. It must be listed as a
    // scene and not as an asset.
    description.container = {{"assets/scenes/arena.scene", 0, 0, 0, 0}};
    shared.AddAssetBundle(description, 2);
    const std::vector<uint8_t> sharedFile = shared.Write();
    DestroySingleObject(preload);
    // The level gets its name from the second file: "BuildPlayer-Arena" without its prefix is
    // "Arena", the name looked up below.
    const std::vector<uint8_t> bytes =
        WriteBundleContainer("BuildPlayer-Arena.sharedAssets", sharedFile, {{"BuildPlayer-Arena", sceneFile}});

    AssetBundle* bundle = ExtractAssetBundle(bytes.data(), int(bytes.size()), true);
    ASSERT_NE(nullptr, bundle);
    EXPECT_TRUE(bundle->m_IsStreamedSceneAssetBundle);
    std::vector<std::string> scenes, assets;
    GetAllScenePathsFromAssetBundle(*bundle, scenes);
    GetAllAssetNamesFromAssetBundle(*bundle, assets);
    EXPECT_EQ(std::vector<std::string>{"assets/scenes/arena.scene"}, scenes);
    EXPECT_TRUE(assets.empty());
    EXPECT_TRUE(GetHasLateBoundLevelFromAssetBundle("Arena"));

    std::string levelPath, assetPath;
    int index = 0;
    // With -1 as the number, the name alone has to find the level. In the resulting path the scene
    // file's name stands twice, as archive folder and as file.
    ASSERT_TRUE(GetLevelAndAssetPath("Arena", -1, &levelPath, &assetPath, &index));
    EXPECT_EQ("archive:/BuildPlayer-Arena/BuildPlayer-Arena", levelPath);
    // Capturing starts just before the load, so the single "UnloadTime:" line counted below
    // belongs to this load.
    LogCapture console(LogCapture::kConsole);
    LoadAndWait(levelPath, assetPath, index, LoadLevelOperation::kLoadLevel);
    EXPECT_EQ(1u, FindGameObjects("ArenaFloor").size());
    EXPECT_EQ(1u, FindGameObjects("ArenaTile").size());
    EXPECT_EQ("Arena", PlayerGetLoadedLevelName());
    EXPECT_TRUE(gLoadLevel.loadedFromAssetBundle);
    EXPECT_EQ(1, console.Count("UnloadTime:")) << "the previous scene was unloaded";
    EXPECT_TRUE(console.Errors().empty());

    // The scene's objects live on after the bundle goes without its objects.
    UnloadAssetBundle(*bundle, false);
    // The name stops resolving as soon as the bundle is unloaded, though the level loaded from it
    // stays.
    EXPECT_FALSE(GetHasLateBoundLevelFromAssetBundle("Arena"));
    EXPECT_EQ(1u, FindGameObjects("ArenaFloor").size());
    EXPECT_EQ(0u, GetAssetBundleManager().GetRegisteredCount());
}
