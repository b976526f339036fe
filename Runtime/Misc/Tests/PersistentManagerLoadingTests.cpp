// Reading objects on demand and in bulk, on the main thread and on a loading
// thread, and their integration on the main thread.
#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "Runtime/Misc/LoadOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Testing/TestAssets/PersistentManagerTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Both flags together are the wake mode these tests expect for an object read from a file, even
// when the read was asked for on the main thread.
const int kAwakeLoaded = kAwakeLoadedFromDisk | kAwakeLoadedThreaded;

// Sink for the per-object callback of LoadProgress. The callback casts userData back without a
// check, so the pointer handed over must be a CollectedIDs that outlives the load.
struct CollectedIDs
{
    std::vector<int> ids;
    static void Callback(Object& object, void* userData) { static_cast<CollectedIDs*>(userData)->ids.push_back(object.GetInstanceID()); }
};
} // namespace

TEST_F(PersistentManagerTest, DereferencingAPPtrLoadsTheObjectAndWhatItReferences)
{
    // Each entry is local ID, value and an optional reference. In LocalRef the first number picks
    // the file: 0 is this file, 1 the first name in the list of externals. So object 1 points at
    // object 5 of sharedassets1.assets, and object 2 at object 3 next to it.
    WriteTestAssetFile(DataPath("sharedassets0.assets"), {{1, 10, LocalRef(1, 5)}, {2, 20, LocalRef(0, 3)}, {3, 30}},
                       {"sharedassets1.assets"});
    WriteTestAssetFile(DataPath("sharedassets1.assets"), {{5, 50}});

    PPtr<Object> reference(IDOf("sharedassets0.assets", 2));
    TestAsset* asset = AsAsset(reference);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 20);
    EXPECT_EQ(asset->GetInstanceID(), reference.GetInstanceID());
    EXPECT_EQ(Object::IDToPointer(reference.GetInstanceID()), asset);
    EXPECT_TRUE(asset->IsPersistent());
    EXPECT_EQ(asset->threadedAwakeCount, 1);
    EXPECT_EQ(asset->awakeModes, std::vector<int>{kAwakeLoaded});
    // The same object again, without a second read.
    EXPECT_EQ(AsAsset(reference), asset);
    // Each wake appends its mode to awakeModes, so a second integration of the same object would
    // show up as a second entry.
    EXPECT_EQ(asset->awakeModes.size(), 1u);

    TestAsset* target = AsAsset(asset->m_Ref);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->m_Value, 30);

    TestAsset* first = AsAsset(PPtr<Object>(IDOf("sharedassets0.assets", 1)));
    ASSERT_NE(first, nullptr);
    TestAsset* other = AsAsset(first->m_Ref);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->m_Value, 50);
    // The external index stored in the file has been turned into an instance ID that leads back to
    // the other file's path.
    EXPECT_EQ(Manager().GetPathName(other->GetInstanceID()), "sharedassets1.assets");
}

TEST_F(PersistentManagerTest, DereferencingWhileReadingIsRefused)
{
    WriteTestAssetFile(DataPath("sharedassets0.assets"), {{1, 10, LocalRef(0, 2)}, {2, 20}});
    LogCapture log;
    TestAsset::s_DereferenceWhileReading = true;
    TestAsset::s_DereferencedWhileReading = 0;
    Object* object = InstanceIDToObject(IDOf("sharedassets0.assets", 1));
    // The flag is static, so it would still be set during the read of object 2 at the end of this
    // test.
    TestAsset::s_DereferenceWhileReading = false;
    // Only the nested dereference is refused. Object 1 itself still loads and keeps its reference,
    // which is why it can be followed later.
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(TestAsset::s_DereferencedWhileReading.load(), 0);
    EXPECT_EQ(log.Count("Recursive Serialization is not supported. You can't dereference a PPtr while loading."), 1);
    // Outside the read the reference loads normally.
    EXPECT_EQ(AsAsset(AsAsset(object)->m_Ref)->m_Value, 20);
}

TEST_F(PersistentManagerTest, AnObjectReadOnTheLoadingSideIsIntegratedWithoutASecondRead)
{
    WriteTestAssetFile(DataPath("sharedassets0.assets"), {{1, 10}});
    const int id = IDOf("sharedassets0.assets", 1);
    PersistentManager& manager = Manager();
    // This runs on the test's own thread; what matters is that the call stops short of
    // integration. The object is read but stays out of the ID lookup, and can be reached only
    // through the partially loaded queries until the main thread's side takes it over.
    Object* threaded = manager.ReadObjectThreaded(id);
    ASSERT_NE(threaded, nullptr);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(manager.GetPartiallyLoadedObject(id), threaded);
    EXPECT_EQ(InstanceIDToObjectPartiallyLoadedThreadSafe(id, true), threaded);
    EXPECT_TRUE(manager.HasThreadedObjectsToIntegrate());

    // ReadObject has to find the waiting object and finish it instead of producing a second one
    // for the same ID. The same pointer and a threadedAwakeCount still at 1 show that the first
    // read was used.
    EXPECT_EQ(manager.ReadObject(id), threaded);
    EXPECT_EQ(Object::IDToPointer(id), threaded);
    EXPECT_FALSE(manager.HasThreadedObjectsToIntegrate());
    EXPECT_EQ(AsAsset(threaded)->threadedAwakeCount, 1);
    EXPECT_EQ(AsAsset(threaded)->awakeModes, std::vector<int>{kAwakeLoaded});
}

TEST_F(PersistentManagerTest, PreallocatedObjectsAreReadBeforeTheyAreWoken)
{
    WriteTestAssetFile(DataPath("sharedassets0.assets"), {{1, 10}, {2, 20}});
    PersistentManager& manager = Manager();
    const int id2 = IDOf("sharedassets0.assets", 2);
    // Preallocation creates the object without reading its data. That is why
    // GetPartiallyLoadedObject does not return it while GetFromActivationQueue does.
    Object* shell = PreallocateObjectFromPersistentManager(id2, true);
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(manager.HasPreallocatedObjects());
    EXPECT_EQ(manager.GetPartiallyLoadedObject(id2), nullptr);
    EXPECT_EQ(manager.GetFromActivationQueue(id2), shell);
    // Asking again yields the same shell, so pointers handed out earlier stay the one object for
    // that ID.
    EXPECT_EQ(PreallocateObjectFromPersistentManager(id2, true), shell);

    // Reading any object integrates everything waiting, preallocated ones read first.
    ASSERT_NE(InstanceIDToObject(IDOf("sharedassets0.assets", 1)), nullptr);
    EXPECT_FALSE(manager.HasPreallocatedObjects());
    EXPECT_EQ(Object::IDToPointer(id2), shell);
    EXPECT_EQ(AsAsset(shell)->m_Value, 20);
    EXPECT_EQ(AsAsset(shell)->awakeModes, std::vector<int>{kAwakeLoaded});
}

TEST_F(PersistentManagerTest, ListLoadsSkipObjectsAlreadyLoadedOrWaiting)
{
    WriteTestAssetFile(DataPath("sharedassets0.assets"), {{1, 10}, {2, 20}, {3, 30}, {4, 40}});
    PersistentManager& manager = Manager();
    // Five kinds of entry: already loaded, read but waiting, the null ID, one that needs reading,
    // and one in a file this test does not write. Only ids[3] may reach the callback.
    const int ids[] = {IDOf("sharedassets0.assets", 1), IDOf("sharedassets0.assets", 2), 0, IDOf("sharedassets0.assets", 3),
                       IDOf("missing.assets", 1)};
    Object* loaded = InstanceIDToObject(ids[0]);
    Object* waiting = manager.ReadObjectThreaded(ids[1]);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(waiting, nullptr);

    float progress = -1.0f;
    CollectedIDs collected;
    LoadProgress record(&progress, 0.9f, 5.0f, &CollectedIDs::Callback, &collected);
    manager.LoadObjectsThreaded(ids, 5, record);
    EXPECT_EQ(collected.ids, std::vector<int>{ids[3]});
    // Skipped entries count as processed too: 5 of 5 times 0.9 gives 0.9. Counting just the one
    // object read would leave 1 / 5 * 0.9 = 0.18.
    EXPECT_FLOAT_EQ(progress, 0.9f);
    EXPECT_EQ(manager.GetFromActivationQueue(ids[1]), waiting);
    EXPECT_EQ(manager.GetFromActivationQueue(ids[0]), nullptr);

    // A whole-file load skips them too and reads only object 4.
    collected.ids.clear();
    // No output pointer and a total of 0 are accepted here. The file load fills in the total
    // itself: 4, the number of objects in the file, including the three it skips.
    LoadProgress fileRecord(nullptr, 0.9f, 0.0f, &CollectedIDs::Callback, &collected);
    EXPECT_EQ(manager.LoadFileCompletelyThreaded("sharedassets0.assets", nullptr, nullptr, -1, false, fileRecord), 0);
    EXPECT_EQ(collected.ids, std::vector<int>{IDOf("sharedassets0.assets", 4)});
    EXPECT_FLOAT_EQ(fileRecord.totalItems, 4.0f);

    manager.IntegrateAllThreadedObjects();
    // Positions 1 and 3 hold the objects that were read but not yet woken, one by
    // ReadObjectThreaded and one by the list load. Each is woken once, and the object loaded at
    // the start is not woken again.
    for (int i : {1, 3})
        EXPECT_EQ(AsAsset(Object::IDToPointer(ids[i]))->awakeModes, std::vector<int>{kAwakeLoaded});
    EXPECT_EQ(AsAsset(loaded)->awakeModes.size(), 1u);
}

TEST(PersistentManagerProgress, StepsAreScaledAndAnEmptyTotalReportsOne)
{
    struct Case
    {
        float total;
        int steps;
        float expected;
    };
    // The output is steps / total * 0.9: one step of four gives 0.225. Five steps of two would
    // give 2.25 but stop at 0.9. A total of 0 cannot be divided by and reports a plain 1, without
    // the 0.9 scale.
    const Case cases[] = {{0.0f, 1, 1.0f}, {4.0f, 1, 0.225f}, {4.0f, 4, 0.9f}, {2.0f, 5, 0.9f}};
    for (const Case& c : cases)
    {
        float output = -1.0f;
        LoadProgress progress(&output, 0.9f, c.total);
        for (int i = 0; i < c.steps; ++i)
            progress.ItemProcessed();
        EXPECT_FLOAT_EQ(output, c.expected) << c.total << " " << c.steps;
    }
    // A default LoadProgress has no output to write to, so a step must do nothing harmful. There
    // is no value to check; getting past the call is the test.
    LoadProgress silent;
    silent.ItemProcessed();
}

TEST_F(PersistentManagerTest, ASceneLoadedOnAnotherThreadGetsOneRangeAndIsIntegratedInTimeSlices)
{
    const int kObjects = 200;
    std::vector<TestAssetEntry> objects;
    for (int i = 1; i <= kObjects; ++i)
        objects.push_back({i, i * 10, LocalRef(0, i % kObjects + 1)});
    WriteTestAssetFile(DataPath("level1"), objects);
    PersistentManager& manager = Manager();
    manager.DoneLoadingManagers();
    // Taken before the load, because the scene's ID range is placed above whatever is the highest
    // ID at that moment.
    const int highest = manager.GetRemapper().GetHighestInstanceID();

    TimeSliceAwakeFromLoadQueue queue;
    float progress = 0.0f;
    std::atomic<int> result{-1};
    std::atomic<bool> done{false};
    std::thread loader(
        [&]
        {
            // As the loading code does: read, passing each object on as it
            // is read, then hand over what is left.
            LoadProgress record(
                &progress, 0.9f, 0.0f,
                [](Object& object, void* q) { static_cast<TimeSliceAwakeFromLoadQueue*>(q)->Add(object.GetInstanceID()); }, &queue);
            // The lock is held over both the load and the extraction, so other users of the lock
            // see them as one step.
            manager.Lock();
            result = manager.LoadFileCompletelyThreaded("level1", nullptr, nullptr, -1, true, record);
            manager.ExtractTimeSliceAwakeFromLoadQueue(queue);
            manager.Unlock();
            // Set last, so that a main thread that sees it knows the leftovers have already been
            // handed to the queue.
            done = true;
        });
    int slices = 0;
    // The order of the two conditions matters: while the loader is running, the queue is not asked
    // to integrate and the loop only yields. After that each pass integrates a slice until the
    // queue reports that it has finished.
    while (!done.load() || !queue.IntegrateTimeSliced(1))
    {
        ++slices;
        std::this_thread::yield();
    }
    // The loader writes progress as a plain float, so it may be read only after the join.
    loader.join();
    while (!queue.IntegrateTimeSliced(1))
        ++slices;
    EXPECT_GT(slices, 0);
    ASSERT_EQ(result.load(), 0);
    EXPECT_FALSE(manager.HasThreadedObjectsToIntegrate());
    EXPECT_FLOAT_EQ(progress, 0.9f);

    // Scene IDs are computed, not looked up: start + 2 * local. With a highest ID of 100, start is
    // 102, object 1 gets 104 and object 200 gets 502, which becomes the new highest.
    const int start = highest + 2;
    EXPECT_EQ(manager.GetRemapper().GetHighestInstanceID(), start + 2 * kObjects);
    for (int local = 1; local <= kObjects; ++local)
    {
        TestAsset* asset = AsAsset(Object::IDToPointer(start + 2 * local));
        ASSERT_NE(asset, nullptr) << local;
        EXPECT_EQ(asset->m_Value, local * 10);
        EXPECT_FALSE(asset->IsPersistent());
        // References inside the scene go through the same formula. The objects form a ring, so
        // object 200 points back to object 1 at start + 2.
        EXPECT_EQ(asset->m_Ref.GetInstanceID(), start + 2 * (local % kObjects + 1));
        EXPECT_EQ(asset->threadedAwakeCount, 1);
        EXPECT_EQ(asset->awakeModes, std::vector<int>{kAwakeLoaded});
        EXPECT_TRUE(asset->awokeOnMainThread);
        // The range is gone with the load.
        SerializedObjectIdentifier identifier;
        EXPECT_FALSE(manager.InstanceIDToSerializedObjectIdentifier(asset->GetInstanceID(), identifier));
    }
    EXPECT_EQ(manager.GetRemapper().GetMappedCount(), 0u);
}

TEST_F(PersistentManagerTest, TheTimeSliceQueueIntegratesInTheOrderItWasFilledAcrossItsBlocks)
{
    // More IDs than the queue's first block holds (1,024) and than the reader
    // takes out at once, written singly and in runs, in an order unlike the
    // instance IDs'.
    const int kObjects = 3000;
    std::vector<TestAssetEntry> objects;
    for (int i = 1; i <= kObjects; ++i)
        objects.push_back({i, i});
    WriteTestAssetFile(DataPath("sharedassets0.assets"), objects);
    PersistentManager& manager = Manager();
    std::vector<int> order;
    for (int i = kObjects; i >= 1; --i)
    {
        const int id = IDOf("sharedassets0.assets", i);
        ASSERT_NE(manager.ReadObjectThreaded(id), nullptr) << i;
        order.push_back(id);
    }

    TimeSliceAwakeFromLoadQueue queue;
    for (int i = 0; i < 5; ++i)
        queue.Add(order[static_cast<size_t>(i)]);
    // The run covers positions 5 to 2504 and so crosses the end of the first block at 1,024. With
    // the 5 single IDs before it and 495 after it, all 3,000 are queued.
    queue.AddRange(order.data() + 5, 2500);
    // An empty run must add nothing and leave the order as it is.
    queue.AddRange(order.data() + 2505, 0);
    for (size_t i = 2505; i < order.size(); ++i)
        queue.Add(order[i]);

    int calls = 0;
    // The cap turns a queue that never finishes into a failed check instead of a hanging test.
    while (!queue.IntegrateTimeSliced(1000) && calls < 100000)
        ++calls;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(manager.HasThreadedObjectsToIntegrate());
    EXPECT_EQ(TestAsset::s_AwakeOrder, order);
}

TEST_F(PersistentManagerTest, ASceneWhoseIDRangeWouldOverflowIsRefused)
{
    WriteTestAssetFile(DataPath("level1"), {{1, 10}, {1000, 20}});
    PersistentManager& manager = Manager();
    // This leaves 1,000 IDs, while the range needs 2 + 2 * 1000 = 2,002. The largest local ID
    // decides, not the number of objects, which is only two.
    manager.GetRemapper().RaiseHighestInstanceID(INT_MAX - 1000);
    LogCapture log;
    LoadProgress progress;
    EXPECT_EQ(manager.LoadFileCompletelyThreaded("level1", nullptr, nullptr, -1, true, progress), 1);
    EXPECT_EQ(log.Count("The scene 'level1' can not be loaded: its largest local ID 1000 needs more instance IDs than are left."), 1);
    EXPECT_FALSE(manager.HasThreadedObjectsToIntegrate());
    // The refusal comes before any ID is reserved, so the highest ID has not moved.
    EXPECT_EQ(manager.GetRemapper().GetHighestInstanceID(), INT_MAX - 1000);
}

TEST_F(PersistentManagerTest, CancelledLoadsReadNothingMoreAndStillSucceed)
{
    WriteTestAssetFile(DataPath("level1"), {{1, 10}, {2, 20}});
    CancelAndStopPreloadManager();
    PersistentManager& manager = Manager();
    EXPECT_TRUE(manager.IsLoadingCancelled());
    LoadProgress progress;
    // A cancelled load returns 0 like a completed one, so callers cannot tell from the result
    // whether objects were read.
    EXPECT_EQ(manager.LoadFileCompletelyThreaded("level1", nullptr, nullptr, -1, true, progress), 0);
    EXPECT_FALSE(manager.HasThreadedObjectsToIntegrate());
    const int listed[] = {IDOf("level1", 1), IDOf("level1", 2)};
    manager.LoadObjectsThreaded(listed, 2, progress);
    EXPECT_FALSE(manager.HasThreadedObjectsToIntegrate());
    EXPECT_EQ(manager.LoadFileCompletely("level1"), 0);
    EXPECT_EQ(Object::IDToPointer(IDOf("level1", 1)), nullptr);
}

TEST_F(PersistentManagerTest, UnproducibleClassesAreReported)
{
    // The last field replaces the class ID. One entry has an ID that cannot be produced at all,
    // the other names a class that has a constant but cannot be created either.
    WriteTestAssetFile(DataPath("sharedassets0.assets"), {{1, 0, {}, 998}, {2, 0, {}, CLASS_NamedObject}});
    LogCapture log;
    EXPECT_EQ(InstanceIDToObject(IDOf("sharedassets0.assets", 1)), nullptr);
    EXPECT_EQ(log.Count("Could not produce class with ID 998"), 1);
    EXPECT_EQ(InstanceIDToObject(IDOf("sharedassets0.assets", 2)), nullptr);
    EXPECT_EQ(log.Count("Could not produce class with ID 130"), 1);
    // An entry in the file is not enough to count as available; its class must be producible too.
    EXPECT_FALSE(Manager().IsObjectAvailable(IDOf("sharedassets0.assets", 2)));
}

TEST_F(PersistentManagerTest, ReloadFromDiskRestoresTheStoredDataOrSaysWhyNot)
{
    WriteTestAssetFile(DataPath("sharedassets0.assets"), {{1, 10}});
    PersistentManager& manager = Manager();
    TestAsset* asset = AsAsset(InstanceIDToObject(IDOf("sharedassets0.assets", 1)));
    ASSERT_NE(asset, nullptr);
    asset->m_Value = 77;
    EXPECT_TRUE(manager.ReloadFromDisk(asset));
    EXPECT_EQ(asset->m_Value, 10);
    // Reloading fills the existing object in place and wakes it again with the same flags, hence
    // two entries.
    EXPECT_EQ(asset->awakeModes, (std::vector<int>{kAwakeLoaded, kAwakeLoaded}));

    LogCapture log;
    TestAsset* fromCode = static_cast<TestAsset*>(Object::Produce(kTestAssetClassID, 0, kMemBaseObject, kCreateRegistered));
    EXPECT_FALSE(manager.ReloadFromDisk(fromCode));
    EXPECT_EQ(log.Count("Trying to reload asset from disk that is not stored on disk"), 1);

    // This ID does map to the file, but the file has no object 9. That is a different failure from
    // an object with no file behind it, and it has its own message.
    TestAsset* notInFile =
        static_cast<TestAsset*>(Object::Produce(kTestAssetClassID, IDOf("sharedassets0.assets", 9), kMemBaseObject, kCreateRegistered));
    EXPECT_FALSE(manager.ReloadFromDisk(notInFile));
    EXPECT_EQ(log.Count("Trying to reload asset but can't find object on disk"), 1);
}

TEST_F(PersistentManagerTest, AProducedScriptBehaviourKnowsItsScript)
{
    SerializedFileWriter writer(14, false, true);
    // The script reference uses external 1, which is the scripts.assets entry added next. The
    // returned index ties object 1 to this script type; object 2 is added without one.
    const int scriptType = writer.AddScriptType(LocalRef(1, 7));
    writer.AddExternal(FileIdentifier("scripts.assets", OrvikGUID(), 0));
    writer.AddRawObject(1, CLASS_ZeruVizorozud, std::vector<UInt8>(4, 0), SerializedFileWriter::kTypeIDFromClassID,
                        static_cast<SInt16>(scriptType));
    writer.AddRawObject(2, CLASS_ZeruVizorozud, std::vector<UInt8>(4, 0));
    ASSERT_TRUE(writer.WriteToFile(DataPath("sharedassets0.assets")));

    // Preallocation produces without reading.
    for (SInt64 local : {1, 2})
    {
        ZeruVizorozud* behaviour =
            dynamic_cast<ZeruVizorozud*>(PreallocateObjectFromPersistentManager(IDOf("sharedassets0.assets", local), true));
        ASSERT_NE(behaviour, nullptr);
        // The script's ID is known from the file's type information alone, before any object data
        // is read. Without a script type it is 0. The class stays null in both cases, as this test
        // writes no scripts.assets.
        EXPECT_EQ(behaviour->GetScriptInstanceID(), local == 1 ? IDOf("scripts.assets", 7) : 0);
        EXPECT_EQ(behaviour->GetClass(), nullptr);
    }
}
