// Levels by index and by name, the main-thread end of single and additive
// loads: what survives a single load, and how an added scene's lightmaps are
// merged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/Tests/LevelLoadingTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// GoogleTest names the suite after this identifier, so the tests here form a suite of their own
// while using the shared fixture unchanged.
typedef LevelLoadingTest LevelLoadingFlowTest;

// The fixed end of the error. The tests put "Level '<name>' (<index>) " in front of it.
const char* const kNotInBuild = "couldn't be loaded because it has not been added to the build settings.\nTo add a level to the build "
                                "settings use the menu File->Build Settings...";

// With an empty name the index decides; with a name and -1 the scene is looked up in the build
// settings by its file name without folder and extension.
TEST_F(LevelLoadingFlowTest, LevelsResolveToTheirSceneAndSharedAssetsFiles)
{
    // One byte is enough, as the files just have to exist. No shared-assets file is written, so a
    // missing one doesn't make a level unavailable.
    for (const char* file : {"mainData", "level0", "level1"})
        ASSERT_TRUE(WriteBytesToFile("x", 1, DataPath(file)));

    // Scene files are numbered one below the level index and shared assets match it: index 2 gives
    // level1 and sharedassets2.assets, while index 0 gives mainData. Index 3 is one past the end
    // of the list.
    const struct
    {
        const char* name;
        int index;
        bool found;
        const char* levelPath;
        const char* assetPath;
        int loadedIndex;
        const char* error;
    } cases[] = {
        {"", 0, true, "mainData", "sharedassets0.assets", 0, nullptr},
        {"", 2, true, "level1", "sharedassets2.assets", 2, nullptr},
        {"First", -1, true, "level0", "sharedassets1.assets", 1, nullptr},
        {"Nowhere", -1, false, "", "", -1, "Level 'Nowhere' (-1) "},
        {"", 3, false, "", "", -1, "Level '' (3) "},
        {"", -7, false, "", "", -1, "Level '' (-7) "},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so errors of earlier rows aren't counted again.
        LogCapture console(LogCapture::kConsole);
        // Filled with junk to prove that a failed lookup overwrites its outputs with empty paths
        // and -1 instead of leaving them alone.
        std::string levelPath = "stale", assetPath = "stale";
        int loadedIndex = 99;
        EXPECT_EQ(GetLevelAndAssetPath(c.name, c.index, &levelPath, &assetPath, &loadedIndex), c.found) << c.name << c.index;
        EXPECT_EQ(levelPath, c.levelPath);
        EXPECT_EQ(assetPath, c.assetPath);
        EXPECT_EQ(loadedIndex, c.loadedIndex);
        if (c.error != nullptr)
        {
            EXPECT_EQ(console.Count(std::string(c.error) + kNotInBuild, LogType_Error), 1) << c.name << c.index;
        }
    }

    // A scene in the list whose file is missing is not loadable either.
    ASSERT_TRUE(DeleteFileOrDirectory(DataPath("level1")));
    LogCapture console(LogCapture::kConsole);
    std::string levelPath, assetPath;
    int loadedIndex = 0;
    EXPECT_FALSE(GetLevelAndAssetPath("Second", -1, &levelPath, &assetPath, &loadedIndex));
    // The message carries the index found for the name, 2, not the -1 that was passed in.
    EXPECT_EQ(console.Count(std::string("Level 'Second' (2) ") + kNotInBuild, LogType_Error), 1);
    // The count comes from the build settings, so the deleted file doesn't lower it.
    EXPECT_EQ(PlayerGetLevelCount(), 3);
    // This path is put together from the name alone and needs no file; the next check is false
    // because nothing is registered under it yet.
    EXPECT_EQ(GetLateBoundLevelPath("Arena"), "archive:/BuildPlayer-Arena/BuildPlayer-Arena");
    EXPECT_FALSE(GetHasLateBoundLevelFromAssetBundle("Arena"));
}

TEST_F(LevelLoadingFlowTest, ASingleLoadKeepsWhatIsMarkedToSurviveAndDestroysTheRest)
{
    {
        // Both scenes are written up front. Write destroys the originals, so the objects found
        // later come from the files.
        FileBuilder first;
        Orvik::GameObject& keeper = first.AddGameObject("Keeper");
        first.AddGameObject("KeeperChild", &keeper);
        first.AddGameObject("Flagged");
        first.AddGameObject("Other");
        first.AddObject(CLASS_RenderSettings);
        first.Write(DataPath("level0"));
        FileBuilder second;
        second.AddGameObject("Newcomer");
        second.AddObject(CLASS_RenderSettings);
        second.Write(DataPath("level1"));
    }

    std::string levelPath, assetPath;
    int index = -1;
    ASSERT_TRUE(GetLevelAndAssetPath("First", -1, &levelPath, &assetPath, &index));
    LoadAndWait(levelPath, assetPath, index, LoadLevelOperation::kLoadLevel);
    ASSERT_EQ(FindGameObjects("Keeper").size(), 1u);
    EXPECT_EQ(PlayerGetLoadedLevel(), 1);
    EXPECT_EQ(PlayerGetLoadedLevelName(), "First");
    // Keeps the ID instead of the pointer, because the object is to be destroyed and an ID can
    // still be looked up after that.
    const int firstRenderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings)->GetInstanceID();

    Orvik::GameObject& keeper = *FindGameObjects("Keeper")[0];
    Orvik::GameObject& child = *FindGameObjects("KeeperChild")[0];
    Orvik::GameObject& flagged = *FindGameObjects("Flagged")[0];
    // Flags other than 0 show that surviving a load leaves an object's own flags as they were.
    flagged.SetHideFlags(4 | 1);
    // Marking the same object twice must do no harm.
    DontDestroyOnLoad(keeper);
    DontDestroyOnLoad(keeper);
    DontDestroyOnLoad(flagged);
    // A kept object destroyed meanwhile just drops out of the list.
    Orvik::GameObject& other = *FindGameObjects("Other")[0];
    DontDestroyOnLoad(other);
    // From here on the reference is dangling, while the entry in the list remains.
    DestroyObjectHighLevel(&other, false);
    // Destroying Other didn't shorten the list. The single load below drops its entry, which takes
    // the size from 4 to 3.
    EXPECT_EQ(gLoadLevel.dontDestroyOnLoadList.size(), 4u);

    // Starts after the first load, so the "UnloadTime: " counts below cover just the loads that
    // follow.
    LogCapture console(LogCapture::kConsole);
    ASSERT_TRUE(GetLevelAndAssetPath("", 2, &levelPath, &assetPath, &index));
    LoadAndWait(levelPath, assetPath, index, LoadLevelOperation::kLoadLevel);

    // The survivors are the same objects as before, not reloaded copies, which is why the
    // references taken above can still be used below.
    EXPECT_EQ(FindGameObjects("Keeper").size(), 1u);
    EXPECT_EQ(FindGameObjects("KeeperChild").size(), 1u);
    EXPECT_EQ(FindGameObjects("Flagged").size(), 1u);
    EXPECT_TRUE(FindGameObjects("Other").empty());
    EXPECT_EQ(FindGameObjects("Newcomer").size(), 1u);
    EXPECT_EQ(keeper.GetHideFlags(), 0);
    EXPECT_EQ(child.GetHideFlags(), 0);
    EXPECT_EQ(flagged.GetHideFlags(), 4 | 1);
    EXPECT_EQ(gLoadLevel.dontDestroyOnLoadList.size(), 3u);
    // The old scene's managers went with it; the new scene's are bound.
    EXPECT_EQ(Object::IDToPointer(firstRenderSettings), nullptr);
    ASSERT_NE(GetManagerPtrFromContext(ManagerContext::kRenderSettings), nullptr);
    // Just one is left, the one from Second, so the old scene's settings were not kept beside it.
    EXPECT_EQ(CountObjects(CLASS_RenderSettings), 1);

    EXPECT_EQ(console.Count("UnloadTime: "), 1);
    EXPECT_EQ(PlayerGetLoadedLevel(), 2);
    EXPECT_EQ(PlayerGetLoadedLevelPath(), "level1");
    EXPECT_EQ(PlayerGetLoadedLevelName(), "Second");

    // An added scene changes neither the kept objects nor the loaded level.
    LoadAndWait("level0", "sharedassets1.assets", 1, LoadLevelOperation::kLoadAdditiveLevel);
    // Still the one line from the single load: adding a scene unloads nothing.
    EXPECT_EQ(console.Count("UnloadTime: "), 1);
    // Other is back because level0 was read again from its file, not because the destroyed object
    // returned.
    EXPECT_EQ(FindGameObjects("Other").size(), 1u);
    EXPECT_EQ(FindGameObjects("Newcomer").size(), 1u);
    EXPECT_EQ(PlayerGetLoadedLevel(), 2);
    // The added scene brought its own RenderSettings, which did not stay next to the current one.
    EXPECT_EQ(CountObjects(CLASS_RenderSettings), 1);

    // Empties the list of kept objects and the loaded path, and takes the argument as the loaded
    // level.
    gLoadLevel.ResetLoadLevel(0);
    EXPECT_TRUE(gLoadLevel.dontDestroyOnLoadList.empty());
    EXPECT_EQ(PlayerGetLoadedLevel(), 0);
    EXPECT_EQ(PlayerGetLoadedLevelPath(), "");
}

TEST_F(LevelLoadingFlowTest, ASceneHeldByAnAssetBundleLoadsByNameAndIsNamedAfterIt)
{
    {
        FileBuilder scene;
        scene.AddGameObject("ArenaFloor");
        // The file name matches no build-settings scene, so the scene can be reached only through
        // the registration below.
        scene.Write(DataPath("bundled-scene"));
    }
    const std::string latePath = GetLateBoundLevelPath("Arena");
    // Makes the late-bound path lead to the real file, which is what turns the lookup for "Arena"
    // from false to true.
    ASSERT_TRUE(GetPersistentManager().LoadFileStream(latePath, DataPath("bundled-scene"), static_cast<TransferInstructionFlags>(0x100)));
    EXPECT_TRUE(GetHasLateBoundLevelFromAssetBundle("Arena"));

    std::string levelPath, assetPath;
    // Starts at 5 so that the -1 checked below must have been written by the lookup.
    int index = 5;
    ASSERT_TRUE(GetLevelAndAssetPath("Arena", -1, &levelPath, &assetPath, &index));
    EXPECT_EQ(levelPath, latePath);
    // The shared-assets path is derived by adding a suffix. Nothing is registered under it here,
    // and the load still completes.
    EXPECT_EQ(assetPath, latePath + ".sharedAssets");
    EXPECT_EQ(index, -1);
    // The lookup has a side effect: it leaves the name for the load to pick up. A bundled scene
    // has no index, so its name has to travel this way.
    EXPECT_EQ(std::string(gLoadLevel.pendingLateBoundLevelName.c_str()), "Arena");

    LoadAndWait(levelPath, assetPath, index, LoadLevelOperation::kLoadLevel);
    EXPECT_EQ(FindGameObjects("ArenaFloor").size(), 1u);
    // There is no build index for such a scene, so -1 is correct even though a level is loaded.
    EXPECT_EQ(PlayerGetLoadedLevel(), -1);
    EXPECT_TRUE(gLoadLevel.loadedFromAssetBundle);
    EXPECT_EQ(PlayerGetLoadedLevelName(), "Arena");
    EXPECT_EQ(PlayerGetLoadedLevelPath(), latePath);
    // The load has used up the pending name, so it can't stick to the next level.
    EXPECT_TRUE(gLoadLevel.pendingLateBoundLevelName.empty());
    // The bundle's file stays registered after the load.
    EXPECT_TRUE(GetPersistentManager().IsStreamLoaded(latePath));
}

// Returns the first renderer whose game object has the name, or null. With two of the same name
// either may come back, so tests rename older objects before loading a scene again.
LevelTestRenderer* FindRenderer(const char* goName)
{
    std::vector<Orvik::GameObject*> gos;
    std::vector<Object*> objects;
    Object::FindObjectsOfType(kLevelTestRendererClassID, &objects, false);
    for (Object* object : objects)
    {
        LevelTestRenderer* renderer = static_cast<LevelTestRenderer*>(object);
        if (std::string(renderer->GetGameObject().GetName()) == goName)
            return renderer;
    }
    return nullptr;
}

// Merging is worked through with numbers: the current settings start with 2 lightmaps, and level0
// adds 1 each time it is loaded.
TEST_F(LevelLoadingFlowTest, AddedScenesAppendTheirLightmapsAndShiftTheirRenderers)
{
    {
        FileBuilder lit;
        LightmapSettings& settings = lit.AddLightmapSettings(1);
        // Both sides use the legacy workflow, so their legacy lightmap modes are what gets
        // compared.
        settings.m_GIWorkflowMode = LightmapSettings::kGIWorkflowLegacy;
        settings.m_LightmapsModeLegacy = LightmapSettings::kDirectionalLightmapsMode;
        lit.AddRenderer(lit.AddGameObject("Baked"), 0, -1);
        // 0xFFFE is a stored marker that must come through unshifted. The realtime index 1 lies
        // beyond the scene's single lightmap, yet is shifted like any other.
        lit.AddRenderer(lit.AddGameObject("Realtime"), 0xFFFE, 1);
        lit.Write(DataPath("level0"));

        FileBuilder unlit;
        unlit.AddLightmapSettings(0);
        unlit.AddRenderer(unlit.AddGameObject("Unlit"), 0, 0);
        unlit.Write(DataPath("level1"));

        // Has no LightmapSettings at all, unlike the scene above, which has settings with zero
        // lightmaps.
        FileBuilder bare;
        bare.AddRenderer(bare.AddGameObject("Bare"), 0, 0);
        bare.Write(DataPath("mainData"));
    }

    LightmapSettings& current =
        *static_cast<LightmapSettings*>(Object::Produce(CLASS_LightmapSettings, 0, kMemBaseObject, kCreateRegistered));
    current.Reset();
    current.SetLightmaps(LightmapSettings::Lightmaps(2, LightmapData()));
    current.m_GIWorkflowMode = LightmapSettings::kGIWorkflowLegacy;
    current.m_LightmapsModeLegacy = LightmapSettings::kDualLightmapsMode;
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, &current);

    LogCapture console(LogCapture::kConsole);
    LoadAndWait("level0", "", 1, LoadLevelOperation::kLoadAdditiveLevel);
    // 2 + 1 lightmaps. The next checks show that they were appended to the existing object and
    // that the scene's own settings are gone.
    EXPECT_EQ(current.GetLightmapCount(), 3);
    EXPECT_EQ(GetLightmapSettingsPtr(), &current);
    EXPECT_EQ(CountObjects(CLASS_LightmapSettings), 1);
    EXPECT_EQ(console.Count("The loaded level has a different lightmaps mode than the current one. Current: 1. Loaded: 2. Will use: 1.",
                            LogType_Warning),
              1);
    ASSERT_NE(FindRenderer("Baked"), nullptr);
    // The shift is the count before the merge: 0 + 2 = 2 here and 1 + 2 = 3 for the realtime
    // index, while -1 and 0xFFFE stay as stored.
    EXPECT_EQ(FindRenderer("Baked")->GetLightmapIndexInt(kStaticLightmap), 2);
    EXPECT_EQ(FindRenderer("Baked")->GetLightmapIndexInt(kDynamicLightmap), -1);
    EXPECT_EQ(FindRenderer("Realtime")->GetLightmapIndexInt(kStaticLightmap), 0xFFFE);
    EXPECT_EQ(FindRenderer("Realtime")->GetLightmapIndexInt(kDynamicLightmap), 3);

    // A second added scene is shifted past everything appended so far; the
    // renderers already in place stay as they are.
    for (Object* object : {static_cast<Object*>(FindGameObjects("Baked")[0]), static_cast<Object*>(FindGameObjects("Realtime")[0])})
        object->SetName("Earlier");
    LoadAndWait("level0", "", 1, LoadLevelOperation::kLoadAdditiveLevel);
    // Now the shift is 3, so the new copies get 0 + 3 = 3 and 1 + 3 = 4.
    EXPECT_EQ(current.GetLightmapCount(), 4);
    EXPECT_EQ(FindRenderer("Baked")->GetLightmapIndexInt(kStaticLightmap), 3);
    EXPECT_EQ(FindRenderer("Realtime")->GetLightmapIndexInt(kDynamicLightmap), 4);
    EXPECT_EQ(FindGameObjects("Earlier").size(), 2u);

    // Settings without lightmaps merge nothing but are still destroyed; a
    // scene without settings merges nothing at all.
    LoadAndWait("level1", "", 2, LoadLevelOperation::kLoadAdditiveLevelAlias);
    LoadAndWait("mainData", "", 0, LoadLevelOperation::kLoadAdditiveLevel);
    EXPECT_EQ(current.GetLightmapCount(), 4);
    EXPECT_EQ(CountObjects(CLASS_LightmapSettings), 1);
    // Still 0 although the current settings hold 4 lightmaps: where nothing is merged, nothing is
    // shifted.
    EXPECT_EQ(FindRenderer("Unlit")->GetLightmapIndexInt(kStaticLightmap), 0);
    EXPECT_EQ(FindRenderer("Bare")->GetLightmapIndexInt(kStaticLightmap), 0);
    // One warning for each of the two level0 loads; the last two scenes added none.
    EXPECT_EQ(console.Count("different lightmaps mode"), 2);
}

TEST_F(LevelLoadingFlowTest, TheStartUpSceneBindsItsManagersWithoutUnloadingAnything)
{
    // Made before the load, so its survival shows that the start-up mode does not clear the scene
    // as a single load does.
    Orvik::GameObject& before = CreateGameObject("BeforeStart", "Transform", nullptr);
    {
        FileBuilder mainData;
        mainData.AddGameObject("StartObject");
        mainData.AddObject(CLASS_RenderSettings);
        mainData.AddObject(CLASS_AudioManager);
        mainData.Write(DataPath("mainData"));
    }
    gLoadLevel.ResetLoadLevel(0);

    LogCapture console(LogCapture::kConsole);
    LoadAndWait("mainData", "sharedassets0.assets", 0, LoadLevelOperation::kLoadMainData);
    EXPECT_EQ(FindGameObjects("StartObject").size(), 1u);
    EXPECT_EQ(FindGameObjects("BeforeStart").size(), 1u);
    EXPECT_NE(GetManagerPtrFromContext(ManagerContext::kRenderSettings), nullptr);
    // The scene file held an AudioManager too. If one exists after the load, it must be the one in
    // the context slot, with no second beside it.
    EXPECT_TRUE(OnlyContextMadeAudioManager());
    // Neither the scene unload nor the clean-up of unused assets may have logged anything.
    EXPECT_EQ(console.Count("UnloadTime: "), 0);
    EXPECT_EQ(console.Count("unused Assets"), 0);
    EXPECT_EQ(PlayerGetLoadedLevel(), 0);
    EXPECT_EQ(PlayerGetLoadedLevelName(), "Start");
    DestroyObjectHighLevel(&before, false);
}
} // namespace
