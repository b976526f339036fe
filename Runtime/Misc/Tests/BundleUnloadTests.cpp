// What unloading releases: a bundle's web stream (counted in the list of live
// streams) whichever way the bundle was made or unloaded; and the world
// destruction, which takes the scene's game objects and level managers in one
// list.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/Tests/LoadingTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/LogCapture.h"
#include "Tools/BundleWriter/BundleWriter.h"

namespace
{
// "CAB-s1": one test asset (value 7) as the main asset and by path; the
// bundle object declares the given runtime compatibility.
std::vector<uint8_t> SmallBundle(uint32_t compatibility = 1)
{
    BundleFileBuilder builder;
    // The 2 in the preload table, the container row and the main asset is the file ID under which
    // AddObject stores the asset below. They have to change together, or the bundle points at an
    // object it does not contain.
    BundleDescription description;
    description.assetBundleName = "s";
    description.preloadTable = {{0, 2}};
    description.container = {{"assets/seven.asset", 0, 1, 0, 2}};
    description.mainAsset = {"", 0, 1, 0, 2};
    description.runtimeCompatibility = compatibility;
    builder.AddAssetBundle(description);
    TestAsset* asset = ORVIK_NEW(TestAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(asset);
    asset->m_Value = 7;
    builder.AddObject(2, *asset);
    const std::vector<uint8_t> file = builder.Write();
    // Destroyed once the file is written, so a TestAsset found later was loaded from a bundle.
    DestroySingleObject(asset);
    return WriteBundleContainer("CAB-s1", file);
}

// Removes the assets that outlive their bundle, as they do after Unload(false). The search fills
// its list first, so destroying objects does not disturb it.
void DestroyTestAssets()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(kTestAssetClassID, &objects, false);
    for (Object* object : objects)
        DestroySingleObject(object);
}

// At file scope because the callback is a plain function without a context argument. The fixture
// sets it back to 0 for each test.
int s_UnloadSceneCalls = 0;
void CountUnloadScene()
{
    ++s_UnloadSceneCalls;
}
} // namespace

// Counts streams relative to the number alive when the test began, so streams held elsewhere in
// the process do not change the results.
class BundleStreamReleaseTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        GetFileSystem().MountMemoryFileSystem();
        m_Streams = OrvikWebStream::GetLiveStreamCount();
    }
    void TearDown() override
    {
        // The assets go before the base fixture takes down what it set up.
        DestroyTestAssets();
        LoadingTest::TearDown();
    }
    int LiveStreams() const { return OrvikWebStream::GetLiveStreamCount() - m_Streams; }

    int m_Streams = 0;
};

TEST_F(BundleStreamReleaseTest, EitherUnloadReleasesTheBundlesStream)
{
    const std::vector<uint8_t> bytes = SmallBundle();
    // The same bytes are extracted in both passes, which works because each pass ends with the
    // bundle unloaded and its asset destroyed.
    for (bool unloadAll : {false, true})
    {
        SCOPED_TRACE(unloadAll ? "Unload(true)" : "Unload(false)");
        AssetBundle* bundle = ExtractAssetBundle(bytes.data(), int(bytes.size()), true);
        ASSERT_NE(nullptr, bundle);
        EXPECT_EQ(1, LiveStreams()) << "the bundle keeps its stream";
        // Loading an asset first gives the two kinds of unload something to treat differently; the
        // stream has to go in both cases.
        Object* seven = LoadMainObjectFromAssetBundle(*bundle);
        ASSERT_NE(nullptr, seven);
        UnloadAssetBundle(*bundle, unloadAll);
        EXPECT_EQ(0, LiveStreams());
        DestroyTestAssets();
    }
}

TEST_F(BundleStreamReleaseTest, ARequestsStreamGoesWithTheRequestAndTheBundle)
{
    const std::vector<uint8_t> bytes = SmallBundle();
    // The request and its bundle hold the stream: it lives until both let go,
    // in either order.
    for (bool requestFirst : {true, false})
    {
        SCOPED_TRACE(requestFirst ? "request released first" : "bundle unloaded first");
        AssetBundleCreateRequest* request = AssetBundleCreateRequest::Create(bytes.data(), int(bytes.size()));
        RunFramesUntilDone(*request);
        // The request hands out an instance ID and not a pointer. The cast gives null if the ID
        // names no object or one of another type, and the assertion below stops the test there.
        AssetBundle* bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(request->GetAssetBundleInstanceID()));
        ASSERT_NE(nullptr, bundle);
        EXPECT_EQ(1, LiveStreams());
        if (requestFirst)
            request->Release();
        else
            UnloadAssetBundle(*bundle, true);
        // Two holders, one stream: the count stays 1 after the first lets go and drops to 0 after
        // the second. Running both orders shows that neither holder depends on the other being
        // there.
        EXPECT_EQ(1, LiveStreams()) << "the other holder keeps it";
        if (requestFirst)
            UnloadAssetBundle(*bundle, true);
        else
            request->Release();
        EXPECT_EQ(0, LiveStreams());
    }
}

TEST_F(BundleStreamReleaseTest, AStreamOfTheCallersKeepsOnlyTheCallersReference)
{
    const std::vector<uint8_t> bytes = SmallBundle();
    OrvikWebStream* stream = ORVIK_NEW(OrvikWebStream, kMemFile)(nullptr, Hash128(), 0);
    stream->FeedDownloadData(bytes.data(), bytes.size(), true);
    // Decompression is finished before the stream is handed over, so the extraction does not
    // depend on the timing of the thread.
    stream->WaitForThreadDecompression();
    AssetBundle* bundle = ExtractAssetBundle(stream, "mine", true);
    ASSERT_NE(nullptr, bundle);
    // The second request must not leave an extra reference behind: after a single unload, the
    // caller's one Release is enough to bring the count to 0.
    EXPECT_EQ(bundle, ExtractAssetBundle(stream, "mine", true)) << "asked twice, the same bundle";
    EXPECT_EQ(1, LiveStreams());
    UnloadAssetBundle(*bundle, true);
    ASSERT_EQ(1, LiveStreams()) << "the bundle let go of its reference only";
    // Reads from the stream after the bundle is gone, which is possible because the caller's
    // reference still keeps it alive.
    EXPECT_TRUE(stream->IsDecompressionFinished());
    stream->Release();
    EXPECT_EQ(0, LiveStreams());
}

TEST_F(BundleStreamReleaseTest, ABundleRefusedAfterTakingItsStreamReleasesIt)
{
    // Built for an older runtime: the bundle object holds the stream when
    // the compatibility test fails and the bundle is unloaded again.
    const std::vector<uint8_t> bytes = SmallBundle(0);
    LogCapture log;
    EXPECT_EQ(nullptr, ExtractAssetBundle(bytes.data(), int(bytes.size()), true));
    // The refusal is logged once. No request exists on this path, so the stream is gone as soon as
    // the call returns.
    EXPECT_EQ(1u, log.Errors().size());
    EXPECT_EQ(0, LiveStreams());
    AssetBundleCreateRequest* request = AssetBundleCreateRequest::Create(bytes.data(), int(bytes.size()));
    RunFramesUntilDone(*request);
    // A finished request without a bundle reports ID 0. The error count is cumulative: one from
    // the direct extraction and one from this request.
    EXPECT_EQ(0, request->GetAssetBundleInstanceID());
    EXPECT_EQ(2u, log.Errors().size());
    // A failed request still belongs to the caller and has to be released like a successful one.
    request->Release();
    EXPECT_EQ(0, LiveStreams());
}

// ---------------------------------------------------------------------------

class WorldDestructionTest : public LoadingTest
{
protected:
    // Remembers the manager in every slot, because a test may put its own in place of one.
    // TearDown needs these pointers to tell the two apart and to restore the slots.
    void SetUp() override
    {
        LoadingTest::SetUp();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            m_PreviousManagers[slot] = GetManagerPtrFromContext(slot);
        s_UnloadSceneCalls = 0;
        gGlobalCallback.didUnloadScene.Register(&CountUnloadScene);
    }
    void TearDown() override
    {
        // The callback list is global, so the function has to leave it before the next test
        // registers it again.
        gGlobalCallback.didUnloadScene.Unregister(&CountUnloadScene);
        std::vector<Object*> objects;
        Object::FindObjectsOfType(CLASS_GameObject, &objects, false);
        for (Object* object : objects)
            if (Object::IDToPointer(object->GetInstanceID()) != nullptr &&
                static_cast<Orvik::GameObject*>(object)->GetTransform().GetParent() == nullptr)
                DestroyObjectHighLevel(object, true);
        // A manager that differs from the remembered one was placed by the test and is destroyed.
        // The comparison comes before the slot is restored, since afterwards the test's manager
        // could no longer be reached from here.
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        {
            Object* manager = GetManagerPtrFromContext(slot);
            if (manager != m_PreviousManagers[slot])
                DestroySingleObject(manager);
            SetManagerPtrInContext(slot, m_PreviousManagers[slot]);
        }
        LoadingTest::TearDown();
    }
    // A manager made from code and placed in its slot.
    static Object* PlaceManager(int slot, int classID)
    {
        // An object made from code has no stored data to load. Reset gives it its defaults and
        // AwakeFromLoad wakes it, both before the slot makes it visible to others.
        Object* manager = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerPtrInContext(slot, manager);
        return manager;
    }

    Object* m_PreviousManagers[ManagerContext::kManagerCount] = {};
};

TEST_F(WorldDestructionTest, DestroyWorldTakesTheScenesGameObjectsAndLevelManagers)
{
    Orvik::GameObject& root = CreateGameObject("Root", "Transform", nullptr);
    Orvik::GameObject& child = CreateGameObject("Child", "Transform", nullptr);
    // Gives the scene a hierarchy: the child has to appear in the list in its own right and not
    // just through its root.
    child.GetTransform().SetParent(&root.GetTransform(), kKeepWorldPose);
    Orvik::GameObject& other = CreateGameObject("Other", "Transform", nullptr);
    // Hide flag 4 marks what a scene unload keeps (objects not to be
    // destroyed on load carry it while a scene loads).
    Orvik::GameObject& kept = CreateGameObject("Kept", "Transform", nullptr);
    kept.SetHideFlags(4);
    Object* levelManager = PlaceManager(ManagerContext::kRenderSettings, CLASS_RenderSettings);
    // A build settings manager that is already there is used as it is. One placed here differs
    // from the remembered pointer, so TearDown removes it.
    if (GetManagerPtrFromContext(ManagerContext::kBuildSettings) == nullptr)
        PlaceManager(ManagerContext::kBuildSettings, CLASS_BuildSettings);
    Object* globalManager = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
    // Noted before the destruction, after which the references to these objects can no longer be
    // used.
    const int rootID = root.GetInstanceID(), childID = child.GetInstanceID(), otherID = other.GetInstanceID();
    const int keptID = kept.GetInstanceID(), levelManagerID = levelManager->GetInstanceID();

    // One list: the scene's game objects (not the kept one), then the level
    // managers.
    dynamic_array<int> ids(kMemTempAlloc);
    CollectWorldObjects(ids, true);
    // Everything but the last entry must be the three scene objects, and the last one the render
    // settings. The order among game objects is left open, so both lists are sorted before the
    // comparison. A second level manager or the kept object would make the first part too long.
    std::vector<int> gameObjects(ids.begin(), ids.end() - 1);
    std::sort(gameObjects.begin(), gameObjects.end());
    std::vector<int> expected = {rootID, childID, otherID};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, gameObjects);
    EXPECT_EQ(levelManagerID, ids.back());

    // Captures the console and not just errors, because a printed unload time would be ordinary
    // output.
    LogCapture console(LogCapture::kConsole);
    DestroyWorld(true);
    for (int id : {rootID, childID, otherID, levelManagerID})
        EXPECT_EQ(nullptr, Object::IDToPointer(id)) << id;
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kRenderSettings));
    // The kept object and the global manager survive as the same objects; comparing pointers would
    // reveal a replacement.
    EXPECT_EQ(&kept, Object::IDToPointer(keptID));
    EXPECT_EQ(globalManager, GetManagerPtrFromContext(ManagerContext::kBuildSettings)) << "global managers stay";
    EXPECT_EQ(1, s_UnloadSceneCalls);
    EXPECT_EQ(0, console.Count("UnloadTime")) << "no time is printed";

    // An empty world: nothing to destroy, the callbacks still run.
    kept.SetHideFlags(0);
    DestroyWorld(false);
    EXPECT_EQ(nullptr, Object::IDToPointer(keptID));
    EXPECT_EQ(2, s_UnloadSceneCalls);
    DestroyWorld(false);
    // Three calls, three callbacks: the last one had no object to destroy and still reported the
    // unload.
    EXPECT_EQ(3, s_UnloadSceneCalls);
}
