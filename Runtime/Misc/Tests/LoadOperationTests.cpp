// Loading lists of objects on the loading thread and integrating them on the
// main thread in time slices; asynchronous Resources-folder loads; the
// queued unload of unused assets.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Misc/LoadOperation.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/Tests/LoadingTestSupport.h"
#include "Runtime/Misc/UnloadUnusedAssetsOperation.h"
#include "Runtime/Serialize/TimeSliceAwakeFromLoadQueue.h"
#include "Testing/ManualClock.h"

namespace
{
// Fixture whose assets have matching numbers: local ID i holds value i, so a test can tell from an
// object's value which entry it was read from.
class LoadOperationTest : public LoadingTest
{
protected:
    // Test assets 1..count with values 1..count in "sharedassets0.assets".
    void WriteAssets(int count, std::vector<TestAssetEntry> more = {})
    {
        std::vector<TestAssetEntry> assetEntries;
        for (int i = 1; i <= count; ++i)
            assetEntries.push_back({i, i});
        // Extra entries bring their own local IDs, which should lie above count so as not to clash
        // with the numbered ones.
        assetEntries.insert(assetEntries.end(), more.begin(), more.end());
        WriteTestAssetFile(DataPath("sharedassets0.assets"), assetEntries);
    }
    // Asks the persistent manager, which the loading thread holds while it waits in a read. A test
    // that keeps a read waiting has to collect its IDs beforehand.
    int ID(SInt64 localID) { return IDOf("sharedassets0.assets", localID); }

    // Lists assets 1..count in order but does not queue the operation. The caller owns the
    // returned reference and has to Release it.
    LoadOperation* MakeLoad(int count)
    {
        LoadOperation* operation = new LoadOperation();
        for (int i = 1; i <= count; ++i)
            operation->GetLoadInstanceIDs().push_back(ID(i));
        return operation;
    }
};
} // namespace

TEST_F(LoadOperationTest, ProgressReachesNineTenthsWhileReadingAndOneBeforeTheOperationIsDone)
{
    const int kCount = 10;
    const int kGate = 99;
    WriteAssets(kCount, {{kCount + 1, kGate}});
    LoadOperation* operation = MakeLoad(kCount);
    // A further object waits to be read after the list; reading it is held,
    // so the list is complete but Perform has not ended.
    ASSERT_NE(PreallocateObjectFromPersistentManager(ID(kCount + 1), true), nullptr);
    // Reading an asset with this value blocks until s_GateOpen is set. It must be in place before
    // the operation is queued, or the thread could read past it.
    TestAsset::s_GateValue = kGate;

    EXPECT_EQ(operation->GetProgress(), 0.0f);
    GetPreloadManager().AddToQueue(operation);
    GetPreloadManager().UpdatePreloading();
    // Only polls and runs no frames, so the progress seen here is made by the loading thread
    // alone.
    ASSERT_TRUE(WaitFor([&] { return operation->GetProgress() == 0.9f; }));
    EXPECT_EQ(operation->GetStatus(), PreloadManagerOperation::kStatusPending);
    EXPECT_FALSE(operation->IsDone());

    TestAsset::s_GateOpen = true;
    // Performed means that the thread has finished. Progress is then 1 and the ID list empty, yet
    // IsDone stays false until the main thread has integrated the objects.
    ASSERT_TRUE(WaitFor([&] { return operation->GetStatus() == PreloadManagerOperation::kStatusPerformed; }));
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_TRUE(operation->GetLoadInstanceIDs().empty());

    RunFramesUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    // Eleven objects: the ten on the list and the preallocated one, which was never listed but is
    // read and woken with them.
    for (int i = 1; i <= kCount + 1; ++i)
    {
        TestAsset* asset = AsAsset(Object::IDToPointer(ID(i)));
        ASSERT_NE(asset, nullptr) << i;
        EXPECT_EQ(asset->m_Value, i <= kCount ? i : kGate);
        EXPECT_EQ(asset->threadName, "OrvikPreload");
        // Each object is woken exactly once, though reading and integration happen on different
        // threads.
        EXPECT_EQ(asset->awakeCount, 1);
    }
    operation->Release();
}

TEST_F(LoadOperationTest, AnOperationIsDoneOnlyOnceTheProceduralWorkOfItsLoadIsIntegrated)
{
    // A procedural system of the test's own, stepped by the test (no worker).
    SubstanceSystem* saved = SubstanceArchive::g_SubstanceSystem;
    SubstanceSystem system(false);
    SubstanceArchive::g_SubstanceSystem = &system;
    WriteAssets(1);
    LoadOperation* operation = MakeLoad(1);
    // Taken before the operation is queued, since performing a load raises the counter by one.
    const int before = system.GetLoadOperationCounter();
    GetPreloadManager().AddToQueue(operation);
    GetPreloadManager().UpdatePreloading();
    ASSERT_TRUE(WaitFor([&] { return operation->GetStatus() == PreloadManagerOperation::kStatusPerformed; }));
    EXPECT_EQ(before + 1, system.GetLoadOperationCounter());

    // A material made by this load waits to be packed: the load is held.
    ProceduralMaterial* material =
        static_cast<ProceduralMaterial*>(Object::Produce(CLASS_ProceduralMaterial, 0, kMemBaseObject, kCreateRegistered));
    // A new material is stamped with the current counter. That ties it to this load, which is why
    // the operation has to wait for it.
    EXPECT_EQ(system.GetLoadOperationCounter(), material->GetLoadOperationStamp());
    system.QueueLoading(material);
    // The helper returns the number of frames it ran, so getting back the full limit of 100 means
    // that the operation never became done.
    EXPECT_EQ(100, RunFramesUntilDone(*operation, 100));
    EXPECT_FALSE(operation->IsDone());
    // Packing (it has no package: it is marked broken) empties the queue.
    system.UpdateThreaded();
    EXPECT_TRUE(material->HasFlag(kProceduralBroken));
    // Staying below the helper's default limit means that it stopped because the operation was
    // done and not because it gave up.
    EXPECT_LT(RunFramesUntilDone(*operation), 100000);
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    DestroySingleObject(material);
    SubstanceArchive::g_SubstanceSystem = saved;
}

TEST_F(LoadOperationTest, IntegrationTakesNoMoreThanTheSlicePlusOneObjectPerFrame)
{
    const int kCount = 60;
    WriteAssets(kCount);
    // Time is the manual clock's: each wake-up moves it on 0.7 ms, so the
    // frames measured do not depend on how loaded the machine is.
    TestAsset::s_AwakeMicros = 700;
    TestAsset::s_AwakeOnManualClock = true;
    TimeSliceAwakeFromLoadQueue::SetClockForTesting(&ManualClock::Now);
    // Puts the real clock back from a destructor, so that it also happens when a failed ASSERT
    // leaves the test early. Later tests would otherwise measure with a clock that only moves by
    // hand.
    struct RealClockAtExit
    {
        ~RealClockAtExit() { TimeSliceAwakeFromLoadQueue::SetClockForTesting(nullptr); }
    } realClockAtExit;
    PreloadManager& manager = GetPreloadManager();
    // Low priority gives the 2 ms slice asserted below, on which the frame counts and the bound
    // rest.
    manager.SetThreadPriority(kLowPriority);
    const int slice = manager.GetTimeSliceTimeout();
    ASSERT_EQ(slice, 2);

    LoadOperation* operation = MakeLoad(kCount);
    manager.AddToQueue(operation);
    // Starts the thread without running a frame, so every wake-up falls into the measured loop.
    // All reading is awaited first, so no frame is spent waiting for it.
    manager.LaunchLoadingThreadIfNeeded(false);
    ASSERT_TRUE(WaitFor([&] { return operation->GetStatus() == PreloadManagerOperation::kStatusPerformed; }));

    int framesIntegrating = 0;
    double longestFrameMs = 0.0;
    bool sawLastIntegratedBeforeDone = false;
    for (int frame = 0; frame < 10000 && !operation->IsDone(); ++frame)
    {
        const size_t before = TestAsset::s_AwakeOrder.size();
        const double start = ManualClock::Now();
        manager.UpdatePreloading();
        const double ms = (ManualClock::Now() - start) * 1000.0;
        // Frames that woke nothing, such as the one that only completes the operation, are not
        // counted as integrating.
        if (TestAsset::s_AwakeOrder.size() != before)
        {
            ++framesIntegrating;
            longestFrameMs = std::max(longestFrameMs, ms);
        }
        // True for one frame only, the one in which the number of woken objects reaches 60.
        if (before < static_cast<size_t>(kCount) && TestAsset::s_AwakeOrder.size() == static_cast<size_t>(kCount))
        {
            // The frame that integrates the last object does not yet complete the operation.
            sawLastIntegratedBeforeDone = !operation->IsDone();
        }
    }
    ASSERT_TRUE(operation->IsDone());
    EXPECT_EQ(TestAsset::s_AwakeOrder.size(), static_cast<size_t>(kCount));
    EXPECT_TRUE(sawLastIntegratedBeforeDone);
    // The 60 wake-ups take 42 ms by the manual clock. At less than 3.7 ms a frame that needs at
    // least 12 frames, well above this limit.
    EXPECT_GT(framesIntegrating, 5);
    // Whole milliseconds are counted, so an object may start just under one
    // millisecond after the slice ran out.
    const double bound = slice + 1.0 + TestAsset::s_LongestAwakeMicros / 1000.0;
    // With a longest wake-up of 700 us the bound is 2 + 1 + 0.7 = 3.7 ms.
    EXPECT_LT(longestFrameMs, bound) << "longest object " << TestAsset::s_LongestAwakeMicros << " us";
    operation->Release();
}

TEST_F(LoadOperationTest, TexturesAreIntegratedWhileTheThreadIsStillReading)
{
    const int kTextures = 20;
    const int kGate = 99;
    // Textures in runs, with plain assets between them: only the textures
    // may be passed on while the list is still being read.
    auto isTexture = [](int i) { return i % 5 != 0; };
    std::vector<TestAssetEntry> assetEntries;
    // Of the first 20 entries, 5, 10, 15 and 20 are plain assets and the other 16 are textures.
    // Entry 21 is the one whose read is held.
    for (int i = 1; i <= kTextures; ++i)
        assetEntries.push_back({i, i, {}, isTexture(i) ? CLASS_Texture2D : kTestAssetClassID});
    assetEntries.push_back({kTextures + 1, kGate});
    WriteTestAssetFile(DataPath("sharedassets0.assets"), assetEntries);
    TestAsset::s_GateValue = kGate;
    // Asked now: the loading thread holds the persistent manager while it waits.
    std::vector<int> ids(1, 0);
    // Element 0 is a filler, so that ids[i] belongs to local ID i.
    for (int i = 1; i <= kTextures + 1; ++i)
        ids.push_back(ID(i));

    // The textures first, then an asset whose read is held.
    LoadOperation* operation = MakeLoad(kTextures + 1);
    GetPreloadManager().AddToQueue(operation);
    GetPreloadManager().UpdatePreloading();
    ASSERT_TRUE(WaitFor(
        [&]
        {
            // Frames have to run inside the wait: a texture can be found by its ID only after the
            // main thread has integrated it.
            GetPreloadManager().UpdatePreloading();
            for (int i = 1; i <= kTextures; ++i)
            {
                if (isTexture(i) && Object::IDToPointer(ids[i]) == nullptr)
                    return false;
            }
            return true;
        }));
    // Still pending, because the thread is stuck at entry 21. The textures were therefore
    // integrated in the middle of the read.
    EXPECT_EQ(operation->GetStatus(), PreloadManagerOperation::kStatusPending);
    EXPECT_EQ(Object::IDToPointer(ids[kTextures + 1]), nullptr);
    EXPECT_EQ(Object::IDToPointer(ids[1])->GetClassID(), CLASS_Texture2D);
    // These four come before the held entry and some even before textures already integrated, yet
    // they must wait for the whole list.
    for (int i = 5; i <= kTextures; i += 5)
        EXPECT_EQ(Object::IDToPointer(ids[i]), nullptr) << i;

    TestAsset::s_GateOpen = true;
    RunFramesUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    ASSERT_NE(Object::IDToPointer(ids[kTextures + 1]), nullptr);
    EXPECT_EQ(AsAsset(Object::IDToPointer(ids[kTextures + 1]))->awakeCount, 1);
    operation->Release();
    for (int i = 1; i <= kTextures; ++i)
    {
        ASSERT_NE(Object::IDToPointer(ids[i]), nullptr) << i;
        if (isTexture(i))
            DestroySingleObject(Object::IDToPointer(ids[i]));
    }
}

// Two bad entries follow two good ones: an ID from a file that does not exist, and ID 0. Neither
// may stop the load or keep its progress below 1.
TEST_F(LoadOperationTest, ObjectsThatCannotBeReadAreSkipped)
{
    WriteAssets(2);
    LoadOperation* operation = MakeLoad(2);
    operation->GetLoadInstanceIDs().push_back(IDOf("missing.assets", 1));
    operation->GetLoadInstanceIDs().push_back(0);
    GetPreloadManager().AddToQueue(operation);
    RunFramesUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_NE(Object::IDToPointer(ID(1)), nullptr);
    EXPECT_NE(Object::IDToPointer(ID(2)), nullptr);
    operation->Release();
}

TEST(LoadOperation, TimeSliceableClasses)
{
    // There is no fixture here to register the classes, so the test does it itself.
    RegisterLoadingTestClasses();
    const struct
    {
        int classID;
        bool timesliceable;
        bool queuedAsRead;
    } cases[] = {
        {CLASS_Material, true, false},     {CLASS_Sprite, true, false},      {CLASS_AnimationClip, true, true},
        {CLASS_Texture2D, true, true},     {CLASS_Cubemap, true, true},      {CLASS_Mesh, true, true},
        {CLASS_GameObject, false, false},  {CLASS_MonoScript, false, false}, {CLASS_Shader, false, false},
        {kTestAssetClassID, false, false},
    };
    for (const auto& c : cases)
    {
        // The two answers differ on purpose. Material and Sprite may be integrated in slices, but
        // the progress callback does not queue them while the list is still being read.
        EXPECT_EQ(IsTimeslicableAsset(c.classID), c.timesliceable) << c.classID;
        Object* object = Object::Produce(c.classID, 0, kMemBaseObject, kCreateRegistered);
        ASSERT_NE(object, nullptr) << c.classID;
        // A new queue for each class, so that IsEmpty speaks of this object only.
        TimeSliceAwakeFromLoadQueue queue;
        AddToTimeSliceAwakeFromLoadQueueProgressCallback(*object, &queue);
        EXPECT_EQ(!queue.IsEmpty(), c.queuedAsRead) << c.classID;
        DestroySingleObject(object);
    }
}

// ---------------------------------------------------------------------------
// Asynchronous Resources-folder loads

namespace
{
// Puts a ResourceManager of its own into the manager context for each test, so that only the
// entries a test adds can be found.
class LoadResourceTest : public LoadOperationTest
{
protected:
    void SetUp() override
    {
        LoadOperationTest::SetUp();
        m_Resources = ORVIK_NEW(ResourceManager, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(m_Resources);
        m_PreviousResources = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        SetManagerPtrInContext(ManagerContext::kResourceManager, m_Resources);
    }
    void TearDown() override
    {
        // The old manager goes back first, so the context never points at a destroyed one.
        SetManagerPtrInContext(ManagerContext::kResourceManager, m_PreviousResources);
        DestroySingleObject(m_Resources);
        LoadOperationTest::TearDown();
    }

    ResourceManager* m_Resources = nullptr;
    // Only remembered so that it can be put back; the fixture does not own it.
    Object* m_PreviousResources = nullptr;
};
} // namespace

TEST_F(LoadResourceTest, APathWithoutEntriesIsDoneAtOnceAndNotQueued)
{
    WriteAssets(1);
    // The manager must not be empty, so that it is the path that finds nothing.
    m_Resources->AddResource("present", ID(1));
    LoadOperation* operation = LoadResourceOperation::LoadResource("absent");
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    // Only the caller's reference: an operation that was never queued has no second holder.
    EXPECT_EQ(operation->GetRefCount(), 1);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    operation->Release();
}

TEST_F(LoadResourceTest, AnEmptyPathLoadsEveryEntryAndWhatItNeedsOnce)
{
    // Entries 1 and 2 both need 3; 3 needs 4; 5 is not listed and not needed.
    WriteAssets(5);
    // Added in the order b, a, so that the result shows sorting by key.
    m_Resources->AddResource("b", ID(2));
    m_Resources->AddResource("a", ID(1));
    m_Resources->AddDependencyInfo(ID(1), {ID(3)});
    // Traced: "a" gives 1, which needs 3, which needs 4; then "b" gives 2, whose needs 3 and 1 are
    // already listed. The result is 1, 3, 4, 2.
    m_Resources->AddDependencyInfo(ID(2), {ID(3), ID(1)});
    m_Resources->AddDependencyInfo(ID(3), {ID(4)});

    LoadOperation* operation = LoadResourceOperation::LoadResource("");
    // In key order, depth first, each once.
    EXPECT_EQ(std::vector<int>(operation->GetLoadInstanceIDs().begin(), operation->GetLoadInstanceIDs().end()),
              (std::vector<int>{ID(1), ID(3), ID(4), ID(2)}));
    // One reference is the caller's and one the queue's. The queue's is dropped on completion,
    // which leaves 1 at the end.
    EXPECT_EQ(operation->GetRefCount(), 2);
    RunFramesUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    for (int i = 1; i <= 4; ++i)
    {
        ASSERT_NE(Object::IDToPointer(ID(i)), nullptr) << i;
        EXPECT_EQ(AsAsset(Object::IDToPointer(ID(i)))->awakeCount, 1) << i;
    }
    EXPECT_EQ(Object::IDToPointer(ID(5)), nullptr);
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Release();
}

// ---------------------------------------------------------------------------
// The queued unload of unused assets

TEST_F(LoadOperationTest, UnloadingUnusedAssetsHoldsTheThreadAndCollectsOnTheMainThread)
{
    WriteAssets(2);
    // Loads asset 1 at once and keeps no reference to it, so it is there for the unload to
    // collect.
    ASSERT_NE(InstanceIDToObject(ID(1)), nullptr);

    AsyncOperation* unload = CreateUnloadUnusedAssetsOperation(false);
    // This is what holds the thread: the load queued next may not start while the unload waits for
    // the main thread.
    EXPECT_FALSE(static_cast<PreloadManagerOperation*>(unload)->GetAllowParallelExecution());
    // A load queued behind it waits until the collection has run.
    LoadOperation* load = MakeLoad(2);
    GetPreloadManager().AddToQueue(load);
    GetPreloadManager().LaunchLoadingThreadIfNeeded(false);
    ASSERT_TRUE(
        WaitFor([&] { return static_cast<PreloadManagerOperation*>(unload)->GetStatus() == PreloadManagerOperation::kStatusPerformed; }));
    // Gives a load that wrongly started 20 ms to show itself.
    Thread::Sleep(0.02);
    EXPECT_EQ(load->GetStatus(), PreloadManagerOperation::kStatusPending);
    // The thread's part of the unload has ended and the asset still exists, so the collection
    // itself is left to the frame below.
    EXPECT_NE(Object::IDToPointer(ID(1)), nullptr);

    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(unload->GetProgress(), 1.0f);
    // Nothing referred to the asset.
    EXPECT_EQ(Object::IDToPointer(ID(1)), nullptr);
    // This load brings asset 1 back, again with nothing referring to it, which gives the immediate
    // unload below something to collect.
    RunFramesUntilDone(*load);
    EXPECT_TRUE(load->IsDone());
    unload->Release();
    load->Release();

    // The immediate form returns once everything queued has completed.
    UnloadUnusedAssetsImmediate(false);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    EXPECT_EQ(Object::IDToPointer(ID(1)), nullptr);
}
