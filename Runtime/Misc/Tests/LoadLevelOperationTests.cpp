// The scene load operation: what it reads on the loading thread, what it
// queues after itself, and when it lets the scene activate.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Misc/Tests/LevelLoadingTestSupport.h"
#include "Testing/LogCapture.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Testing/SubstanceTestSupport.h"

namespace
{
// As an alias it changes nothing in the fixture; TEST_F names the suite after the token it is
// given, so these tests are reported under their own name.
typedef LevelLoadingTest LoadLevelOperationTest;

// Sorted, so a comparison ignores the order in which the queue holds its items. Duplicates are
// kept, so the number of objects of each class is checked as well.
std::vector<int> ClassIDsIn(const AwakeFromLoadQueue& queue, int bucket)
{
    std::vector<int> classIDs;
    for (const AwakeFromLoadQueue::Item& item : queue.GetItems(bucket))
        classIDs.push_back(item.classID);
    std::sort(classIDs.begin(), classIDs.end());
    return classIDs;
}

// Queues the load and performs it on this thread, leaving it to be integrated.
LoadLevelOperation* PerformHere(const std::string& levelPath, const std::string& assetPath, LoadLevelOperation::LoadingMode mode)
{
    // A loading thread left running by an earlier load would take the operation itself.
    GetPreloadManager().Stop();
    LoadLevelOperation* operation = LoadLevelOperation::LoadLevel(levelPath, assetPath, 1, mode, false);
    EXPECT_NE(operation, nullptr);
    // Does the loading thread's part on the calling thread. The operation then stands at the head
    // of the integrate queue, read but not yet woken, which is why its progress is 0.9 and its
    // awake queue can still be examined.
    GetPreloadManager().ProcessSingleOperation();
    EXPECT_EQ(GetPreloadManager().PeekIntegrateQueue(), operation);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    return operation;
}

// One game object and five managers. The AudioManager is there to be left out: no load mode may
// put it in its managers queue.
void WriteManagersScene(const std::string& path)
{
    FileBuilder scene;
    scene.AddGameObject("Thing");
    for (int classID : {CLASS_RenderSettings, CLASS_NavMeshSettings, CLASS_AudioManager, CLASS_HaloManager})
        scene.AddObject(classID);
    scene.AddLightmapSettings(0);
    scene.Write(path);
}

// Looks at the queues between reading and integration. A single load queues four of the five
// managers in the file, both additive modes only the lightmap and navigation settings, and the
// game object with its transform is queued whatever the mode.
TEST_F(LoadLevelOperationTest, AnAddedSceneSkipsItsLevelManagersButLightmapsAndNavigationAndNoSceneLoadsGlobalManagers)
{
    WriteManagersScene(DataPath("level0"));
    const struct
    {
        LoadLevelOperation::LoadingMode mode;
        std::vector<int> managers;
    } cases[] = {
        {LoadLevelOperation::kLoadLevel, {CLASS_RenderSettings, CLASS_HaloManager, CLASS_LightmapSettings, CLASS_NavMeshSettings}},
        {LoadLevelOperation::kLoadAdditiveLevel, {CLASS_LightmapSettings, CLASS_NavMeshSettings}},
        {LoadLevelOperation::kLoadAdditiveLevelAlias, {CLASS_LightmapSettings, CLASS_NavMeshSettings}},
    };
    for (const auto& c : cases)
    {
        std::vector<int> expected = c.managers;
        // ClassIDsIn returns sorted IDs, so the table may list the managers in any order.
        std::sort(expected.begin(), expected.end());
        LoadLevelOperation* operation = PerformHere("level0", "", c.mode);
        EXPECT_EQ(ClassIDsIn(operation->GetAwakeQueue(), AwakeFromLoadQueue::kManagersQueue), expected) << c.mode;
        EXPECT_EQ(ClassIDsIn(operation->GetAwakeQueue(), AwakeFromLoadQueue::kGameObjectAndComponentQueue),
                  (std::vector<int>{CLASS_GameObject, CLASS_Transform}))
            << c.mode;
        // Integrates what PerformHere left waiting. The queue checks have to come before this
        // call.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsDone());
        // The reference from LoadLevel belongs to the caller, which is what keeps the operation
        // valid for the IsDone check after the manager has finished with it.
        operation->Release();
        EXPECT_TRUE(OnlyContextMadeAudioManager()) << c.mode;
    }
}

// The unload is recognised by the two console messages counted below. The single load is repeated
// after the additive ones to show that the mode decides, not whether it is the first load.
TEST_F(LoadLevelOperationTest, OnlyASingleLoadIsFollowedByAnUnloadOfUnusedAssets)
{
    FileBuilder scene;
    scene.AddGameObject("Thing");
    scene.Write(DataPath("level0"));

    const struct
    {
        LoadLevelOperation::LoadingMode mode;
        int unloads;
    } cases[] = {
        {LoadLevelOperation::kLoadLevel, 1},
        {LoadLevelOperation::kLoadAdditiveLevel, 0},
        {LoadLevelOperation::kLoadAdditiveLevelAlias, 0},
        {LoadLevelOperation::kLoadLevel, 1},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so messages of the previous load are not counted again.
        LogCapture console(LogCapture::kConsole);
        LoadAndWait("level0", "sharedassets1.assets", 1, c.mode);
        EXPECT_EQ(console.Count("unused Assets to reduce memory usage"), c.unloads) << c.mode;
        EXPECT_EQ(console.Count("UnloadTime: "), c.unloads) << c.mode;
    }
}

TEST_F(LoadLevelOperationTest, WithoutSceneActivationTheLoadWaitsAtNinetyPercent)
{
    FileBuilder scene;
    scene.AddGameObject("Late");
    scene.Write(DataPath("level0"));

    LoadLevelOperation* operation = LoadLevelOperation::LoadLevel("level0", "", 1, LoadLevelOperation::kLoadAdditiveLevel, false);
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    // Cleared before any frame has run. The scene is woken by UpdatePreloading on this thread, so
    // the flag is in time however far the reading has got.
    operation->SetAllowSceneActivation(false);
    EXPECT_TRUE(IsLoadingLevel());

    // The deadline turns a load that never gets to 0.9 into a failed check below instead of an
    // endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (operation->GetProgress() < 0.9f && std::chrono::steady_clock::now() < deadline)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.001);
    }
    // A load at 0.9 might merely be one frame short of activating. Five more frames show that it
    // is really held.
    for (int frame = 0; frame < 5; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_TRUE(FindGameObjects("Late").empty());

    // The same operation carries on from where it waited: the following frames wake the scene and
    // take progress from 0.9 to 1.
    operation->SetAllowSceneActivation(true);
    EXPECT_TRUE(RunFramesUntilDone(*operation));
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(FindGameObjects("Late").size(), 1u);
    EXPECT_FALSE(IsLoadingLevel());
    operation->Release();
}

TEST_F(LoadLevelOperationTest, ALoadThatMustCompleteNextFrameIsDoneAfterOneFrame)
{
    FileBuilder scene;
    scene.AddGameObject("Now");
    scene.Write(DataPath("level0"));

    // The last argument is what differs from the other loads here: it asks for completion in the
    // next frame.
    LoadLevelOperation* operation = LoadLevelOperation::LoadLevel("level0", "", 1, LoadLevelOperation::kLoadAdditiveLevel, true);
    ASSERT_NE(operation, nullptr);
    // This one call must wait for the read and also integrate it. An ordinary load may need many
    // frames, hence RunFramesUntilDone elsewhere.
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(FindGameObjects("Now").size(), 1u);
    operation->Release();
}

TEST_F(LoadLevelOperationTest, ThePreloadListComesFromThePreloadDataOfTheSharedAssetsFile)
{
    FileBuilder scene;
    scene.AddGameObject("Scene");
    scene.Write(DataPath("level0"));

    {
        FileBuilder assets;
        Object& second = assets.AddAsset(2, 20);
        Object& third = assets.AddAsset(3, 30);
        // Asset 3 is named before asset 2, against their order in the file, so the expected {3, 2}
        // shows that the list keeps the PreloadData's own order. The PreloadData itself has local
        // ID 1, where it is looked up at the end of the test.
        assets.AddPreloadData({&third, &second}).m_Dependencies.emplace_back("bundle-a", kMemString);
        assets.Write(DataPath("sharedassets1.assets"));
    }
    {
        // Here an ordinary asset takes local ID 1, the place of the PreloadData in the other file.
        FileBuilder assets;
        assets.AddAsset(1, 10);
        assets.AddAsset(2, 20);
        assets.Write(DataPath("sharedassets2.assets"));
    }

    PersistentManager& manager = GetPersistentManager();
    const struct
    {
        const char* assetPath;
        std::vector<SInt64> preloaded;
    } cases[] = {
        {"sharedassets1.assets", {3, 2}},
        // Object 1 is not a PreloadData.
        {"sharedassets2.assets", {}},
        {"sharedassets9.assets", {}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        // Instance IDs depend on the file as well as the local ID. The three cases with nothing to
        // preload, among them a file that does not exist and an empty path, leave this empty.
        std::vector<int> expected;
        for (SInt64 localID : c.preloaded)
            expected.push_back(manager.GetInstanceIDFromPathAndFileID(c.assetPath, localID));

        LoadLevelOperation* operation = PerformHere("level0", c.assetPath, LoadLevelOperation::kLoadAdditiveLevel);
        const dynamic_array<int>& list = operation->GetPreloadAssets();
        // Compared before the operation completes, because completing it empties the list.
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), expected) << c.assetPath;
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->GetPreloadAssets().empty());
        operation->Release();
        // The list is gone by now, but the objects it named must have stayed loaded.
        for (int id : expected)
            EXPECT_NE(Object::IDToPointer(id), nullptr) << c.assetPath;
    }
    // The bundle names travel with the list (no bundle is loaded, so they add nothing).
    Object* preload = Object::IDToPointer(manager.GetInstanceIDFromPathAndFileID("sharedassets1.assets", 1));
    // Stops the test here if the object is absent, since the lines below dereference it.
    ASSERT_NE(preload, nullptr);
    ASSERT_EQ(static_cast<PreloadData*>(preload)->m_Dependencies.size(), 1u);
    EXPECT_STREQ(static_cast<PreloadData*>(preload)->m_Dependencies[0].c_str(), "bundle-a");
    // The whole shared-assets file is read too.
    EXPECT_NE(Object::IDToPointer(manager.GetInstanceIDFromPathAndFileID("sharedassets2.assets", 2)), nullptr);
}

TEST_F(LoadLevelOperationTest, AQuitAbandonsAReadSceneInsteadOfWakingIt)
{
    // Objects woken with the scene (a game object and assets of ours) and a
    // material, which would be integrated in time slices.
    FileBuilder scene;
    scene.AddGameObject("Abandoned");
    scene.AddAsset(100, 1);
    scene.AddAsset(101, 2);
    scene.AddObject(CLASS_Material);
    scene.Write(DataPath("level0"));
    // The counter is static and may hold destructions from earlier tests, while the check below
    // wants exactly the two assets of this scene.
    TestAsset::s_Destroyed = 0;

    LoadLevelOperation* operation = PerformHere("level0", "", LoadLevelOperation::kLoadAdditiveLevel);
    // Proves that both assets were read and are waiting, so that their absence later means they
    // were deleted and not that they never loaded.
    ASSERT_EQ(ClassIDsIn(operation->GetAwakeQueue(), AwakeFromLoadQueue::kAssetQueue),
              (std::vector<int>{kTestAssetClassID, kTestAssetClassID}));
    // The material waits in the persistent manager's own list, apart from the operation's awake
    // queue, so the quit has two places to empty.
    EXPECT_TRUE(Manager().HasThreadedObjectsToIntegrate());
    CancelAndStopPreloadManager();
    // Being abandoned does not count as being done.
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    // Never woken, never registered: deleted, the queued material too.
    EXPECT_TRUE(FindGameObjects("Abandoned").empty());
    EXPECT_EQ(CountObjects(kTestAssetClassID), 0);
    // Assets 100 and 101, each destroyed once.
    EXPECT_EQ(TestAsset::s_Destroyed.load(), 2);
    EXPECT_TRUE(operation->GetAwakeQueue().GetItems(AwakeFromLoadQueue::kGameObjectAndComponentQueue).empty());
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
    // The caller's reference outlives the cancellation, so the operation could still be questioned
    // above.
    operation->Release();
}

// A refused mode gives a null operation and exactly one error that names the number: for 3,
// "Loading mode 3 is not supported".
TEST_F(LoadLevelOperationTest, LoadingModesNoCallerUsesAreRefused)
{
    for (int mode : {3, 4, 6, -1})
    {
        LogCapture console(LogCapture::kConsole);
        EXPECT_EQ(LoadLevelOperation::LoadLevel("level0", "", 1, static_cast<LoadLevelOperation::LoadingMode>(mode), false), nullptr);
        EXPECT_EQ(console.Count("Loading mode " + std::to_string(mode) + " is not supported", LogType_Error), 1);
    }
    // The refusals must leave nothing queued.
    EXPECT_FALSE(IsLoadingLevel());
}

// A scene file that holds a procedural material together with its package:
// the material is woken in time slices, before the scene's other objects,
// and must still find the package and generate its outputs.
TEST_F(LoadLevelOperationTest, ASceneMaterialFindsThePackageStoredInTheSameSceneFile)
{
    using namespace substancefixture;
    // Declared before the substance system and so destroyed after it, which keeps the recording
    // device in place for as long as the system exists.
    UploadDeviceScope devices;
    // With its worker: the load waits for the generation it queued.
    ScopedSubstanceSystem scope(true);
    {
        // The originals live only in this block. The loads below expect to find exactly one
        // material and one package, so nothing of the fixture may remain by then.
        SubstanceFixture fixture;
        const packagewriter::Graph graph = WallGraph("wall");
        SubstanceArchive& package = fixture.Package({graph});
        ProceduralMaterial& material = fixture.Material(package, graph, {kSolidUID, kCheckerUID});
        material.SetLoadingBehavior(kProceduralLoadQueued);
        FileBuilder scene;
        // A renderer keeps the material through the unload that follows a load.
        Orvik::GameObject& holder = CreateGameObject("Holder", "Transform", "MeshRenderer", nullptr);
        MeshRenderer& renderer = *holder.QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(&material), 0);
        // The package after the material, so that the material does not come
        // first merely by file order.
        SInt64 localID = 100;
        // Local IDs are handed out in writing order: holder 100, transform 101, renderer 102,
        // material 103, textures from 104, the package last.
        scene.Writer().AddObject(localID++, holder);
        scene.Writer().AddObject(localID++, holder.GetTransform());
        scene.Writer().AddObject(localID++, renderer);
        scene.Writer().AddObject(localID++, material);
        for (ProceduralTexture* texture : material.GetTextures())
            scene.Writer().AddObject(localID++, *texture);
        scene.Writer().AddObject(localID++, package);
        scene.Write(DataPath("level0"));
        // Once written, the holder has to go, or it would stand beside the copy that is loaded
        // from the file.
        DestroyObjectHighLevel(&holder, true);
    }
    for (LoadLevelOperation::LoadingMode mode : {LoadLevelOperation::kLoadLevel, LoadLevelOperation::kLoadAdditiveLevel})
    {
        // Uploads are counted for each load separately.
        devices.device.uploads.clear();
        LoadAndWait("level0", "", 1, mode);
        std::vector<Object*> materials, packages;
        Object::FindObjectsOfType(CLASS_ProceduralMaterial, &materials, false);
        Object::FindObjectsOfType(CLASS_SubstanceArchive, &packages, false);
        // Asserted and not just expected, because element 0 is used next. A count of two would
        // mean that objects of the previous round were left over.
        ASSERT_EQ(1u, materials.size()) << mode;
        ASSERT_EQ(1u, packages.size()) << mode;
        ProceduralMaterial& loaded = *static_cast<ProceduralMaterial*>(materials[0]);
        // A material whose package cannot be found when it is packed gets this flag.
        EXPECT_FALSE(loaded.HasFlag(kProceduralBroken)) << mode;
        EXPECT_EQ(packages[0], static_cast<Object*>(loaded.GetSubstancePackage())) << mode;
        // Both outputs generated at the graph's 4 x 4 (after their stand-ins),
        // the solid one in its red tint.
        int generated = 0, red = 0;
        for (const UploadRecordingDevice::Upload& upload : devices.device.uploads)
        {
            // Uploads of another width are not the graph's outputs. The size check keeps the three
            // byte reads below within the data.
            if (upload.width != 4 || upload.bytes.size() < 4)
                continue;
            ++generated;
            // The comparison adds 1 when the first pixel starts with 255, 0, 0, and 0 otherwise.
            red += upload.bytes[0] == 255 && upload.bytes[1] == 0 && upload.bytes[2] == 0;
        }
        EXPECT_EQ(2, generated) << mode;
        EXPECT_GE(red, 1) << mode;
        std::vector<Object*> textures;
        Object::FindObjectsOfType(CLASS_ProceduralTexture, &textures, false);
        // The additive load that comes next removes nothing by itself, so this round's objects are
        // destroyed by hand to keep the counts at one.
        for (Object* object : textures)
            DestroySingleObject(object);
        DestroySingleObject(&loaded);
        DestroySingleObject(packages[0]);
    }
}
} // namespace
