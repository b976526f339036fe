// Streams, paths, identity and forgetting objects.
#include <gtest/gtest.h>

#include <climits>

#include "Runtime/Serialize/SerializedFile.h"
#include "Testing/TestAssets/PersistentManagerTestSupport.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TransferTestSupport.h"

// IDs are handed out on the first lookup of a (path, local ID) pair in steps of two, and the same
// pair gets the same ID again. Ending the manager phase raises the highest ID to 10000, so the
// next one is 10002.
TEST_F(PersistentManagerTest, PersistentIDsAreEvenFromTwoAndJumpPast10000AfterTheManagers)
{
    EXPECT_EQ(IDOf("mainData", 1), 2);
    EXPECT_EQ(IDOf("mainData", 2), 4);
    EXPECT_EQ(IDOf("mainData", 1), 2);
    Manager().DoneLoadingManagers();
    EXPECT_EQ(IDOf("level0", 1), 10002);
    // Past 10000 already: nothing changes.
    Manager().DoneLoadingManagers();
    EXPECT_EQ(IDOf("level0", 2), 10004);

    SerializedObjectIdentifier identifier;
    EXPECT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(10002, identifier));
    EXPECT_EQ(identifier.localIdentifierInFile, 1);
    EXPECT_EQ(Manager().GetPathName(10002), "level0");
    // ID 6 lies in the gap and was never handed out. The identifier still holds the previous
    // result, so a failed lookup has to reset it to -1 and 0.
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(6, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, -1);
    EXPECT_EQ(identifier.localIdentifierInFile, 0);
    EXPECT_EQ(Manager().GetPathName(6), "");
}

TEST_F(PersistentManagerTest, PathsDifferingInCaseShareAStreamAndKeepTheFirstSpelling)
{
    const int id = IDOf("Assets/Level.Scene", 3);
    EXPECT_EQ(IDOf("assets/level.scene", 3), id);
    EXPECT_EQ(IDOf("ASSETS/LEVEL.SCENE", 3), id);
    // Case is ignored for the whole path, folders included, and each spelling leads to the same
    // stream index.
    EXPECT_EQ(StreamOf("aSsEtS/level.scene"), StreamOf("Assets/Level.Scene"));
    EXPECT_EQ(Manager().GetPathName(id), "Assets/Level.Scene");
    // The longer name is a different file: paths are compared in full and not by prefix.
    EXPECT_NE(IDOf("Assets/Level.Scene2", 3), id);
}

// A range covers one file and its local IDs up to a highest one, and computes IDs without storing
// pairs. With the highest ID at 20000, local ID n becomes 20002 + 2 * n, so 1 gives 20004 and 5
// gives 20012.
TEST(PersistentManagerRemapper, SceneRangeIsComputedAndForgottenWhenCleared)
{
    Remapper remapper;
    remapper.RaiseHighestInstanceID(20000);
    ASSERT_TRUE(remapper.SetupRemappingRange(7, 5));
    EXPECT_EQ(remapper.GetOrCreateInstanceID(SerializedObjectIdentifier(7, 5)), 20012);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(SerializedObjectIdentifier(7, 1)), 20004);
    // Setting up the range reserves all its IDs at once, so later allocations begin after 20012.
    EXPECT_EQ(remapper.GetHighestInstanceID(), 20012);
    EXPECT_EQ(remapper.GetMappedCount(), 0u);
    SerializedObjectIdentifier identifier;
    // The inverse calculation: (20010 - 20002) / 2 = 4.
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(20010, identifier));
    EXPECT_EQ(identifier, SerializedObjectIdentifier(7, 4));

    // Local IDs outside the range must not reach IDs below or above it.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(SerializedObjectIdentifier(7, 6)), 20014);
    // The formula would give 19996 here, an ID below the range that may belong to something else,
    // so the pair gets the next free ID instead.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(SerializedObjectIdentifier(7, -3)), 20016);
    // Local ID 5 fits the range, but the file is 8 and not 7.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(SerializedObjectIdentifier(8, 5)), 20018);

    remapper.ClearRemappingRange();
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(20012, identifier));
    EXPECT_EQ(remapper.GetInstanceID(SerializedObjectIdentifier(7, 5)), 0);
    // The pair was known only through the range, so it now counts as new. It gets 20020, the next
    // after 20018, and not its former 20012.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(SerializedObjectIdentifier(7, 5)), 20020);
}

TEST(PersistentManagerRemapper, RangesThatDoNotFitInt32AreRefused)
{
    Remapper remapper;
    remapper.RaiseHighestInstanceID(INT_MAX - 101);
    // The range would end at INT_MAX - 101 + 2 + 2 * 51 = INT_MAX + 3. With 49 it ends at INT_MAX
    // - 1, which still fits.
    EXPECT_FALSE(remapper.SetupRemappingRange(1, 51));
    // Twice this local ID nearly fills 64 bits, and adding the base would overflow, so the limit
    // has to be tested before the end is calculated.
    EXPECT_FALSE(remapper.SetupRemappingRange(1, INT64_MAX / 2));
    EXPECT_FALSE(remapper.HasRemappingRange());
    // A refused range reserves nothing.
    EXPECT_EQ(remapper.GetHighestInstanceID(), INT_MAX - 101);
    ASSERT_TRUE(remapper.SetupRemappingRange(1, 49));
    EXPECT_EQ(remapper.GetOrCreateInstanceID(SerializedObjectIdentifier(1, 49)), INT_MAX - 1);
    remapper.ClearRemappingRange();
    // The ID space is used up: no wrap into negative or reused IDs.
    LogCapture log;
    // Clearing the range does not give its IDs back: the highest stays at INT_MAX - 1 and the next
    // step of two would pass INT_MAX.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(SerializedObjectIdentifier(2, 1)), 0);
    EXPECT_EQ(log.Count("No persistent instance IDs are left"), 1);
}

// A reference in a file is a file index and a local ID. Index 0 means the file itself and index n
// its n-th external, so the active namespace has to name the stream being read before anything can
// be translated.
TEST_F(PersistentManagerTest, ReadingReferencesTranslatesThroughTheFilesExternals)
{
    WriteTestAssetFile(DataPath("level1"), {{1, 10}}, {"sharedassets1.assets"});
    PersistentManager& manager = Manager();
    manager.Lock();
    // Opening the file makes its list of externals available to the translation below.
    ASSERT_NE(manager.GetSerializedFileInternal("level1"), nullptr);
    manager.SetActiveNameSpace(StreamOf("level1"), kStreamNameSpaceRead);
    // Starts at -1 so that the first 0 is known to have been written by the call.
    int id = -1;
    manager.LocalSerializedObjectIdentifierToInstanceIDInternal(LocalRef(0, 0), id);
    EXPECT_EQ(id, 0);
    // Local ID 0 is null whatever the file index says, even when that external exists.
    manager.LocalSerializedObjectIdentifierToInstanceIDInternal(LocalRef(1, 0), id);
    EXPECT_EQ(id, 0);
    // The file has one external, so index 5 names nothing and gives a null ID.
    manager.LocalSerializedObjectIdentifierToInstanceIDInternal(LocalRef(5, 3), id);
    EXPECT_EQ(id, 0);
    manager.LocalSerializedObjectIdentifierToInstanceIDInternal(LocalRef(1, 3), id);
    EXPECT_EQ(id, IDOf("sharedassets1.assets", 3));
    // The file holds no object 7, yet the reference gets an ID; whether the object exists is not
    // asked here.
    manager.LocalSerializedObjectIdentifierToInstanceIDInternal(LocalRef(0, 7), id);
    EXPECT_EQ(id, IDOf("level1", 7));
    manager.ClearActiveNameSpace(kStreamNameSpaceRead);
    manager.Unlock();
}

// The opposite direction: an instance ID becomes a file index and a local ID relative to the
// stream being written. A target file not yet in that stream's externals is appended, and its
// index then stays valid for later references.
TEST_F(PersistentManagerTest, WritingAReferenceToAnUnlistedFileAppendsAnExternal)
{
    WriteTestAssetFile(DataPath("level1"), {{1, 10}}, {"sharedassets1.assets"});
    PersistentManager& manager = Manager();
    manager.Lock();
    SerializedFile* file = manager.GetSerializedFileInternal("level1");
    ASSERT_NE(file, nullptr);
    manager.SetActiveNameSpace(StreamOf("level1"), kStreamNameSpaceWrite);

    LocalSerializedObjectIdentifier local;
    manager.InstanceIDToLocalSerializedObjectIdentifierInternal(IDOf("other.assets", 4), local);
    // The file came with one external, so the appended one is second and gets index 2.
    EXPECT_EQ(local, LocalRef(2, 4));
    ASSERT_EQ(file->GetExternalRefs().size(), 2u);
    EXPECT_EQ(file->GetExternalRefs()[1].pathName, "other.assets");
    // Another spelling of the same path must find the existing entry; a second entry would grow
    // the list to three.
    manager.InstanceIDToLocalSerializedObjectIdentifierInternal(IDOf("OTHER.assets", 9), local);
    EXPECT_EQ(local, LocalRef(2, 9));
    manager.InstanceIDToLocalSerializedObjectIdentifierInternal(IDOf("sharedassets1.assets", 4), local);
    EXPECT_EQ(local, LocalRef(1, 4));
    // A reference to the stream being written has index 0 and needs no external.
    manager.InstanceIDToLocalSerializedObjectIdentifierInternal(IDOf("level1", 1), local);
    EXPECT_EQ(local, LocalRef(0, 1));
    EXPECT_EQ(file->GetExternalRefs().size(), 2u);

    manager.InstanceIDToLocalSerializedObjectIdentifierInternal(0, local);
    EXPECT_EQ(local, LocalRef(0, 0));
    // Persistent IDs are positive. A negative one belongs to an object without a file, so it is
    // written as a null reference.
    manager.InstanceIDToLocalSerializedObjectIdentifierInternal(-12, local);
    EXPECT_EQ(local, LocalRef(0, 0));
    manager.ClearActiveNameSpace(kStreamNameSpaceWrite);
    manager.Unlock();
}

TEST_F(PersistentManagerTest, ExternalsResolveOnlyInsideTheDataFolderAndKnownPlaces)
{
    // Files that exist, inside and outside the data folder.
    WriteTestAssetFile(DataPath("sharedassets0.assets"), {{3, 30}});
    // This file exists and holds object 3, so it is refused for its place and not because it is
    // absent.
    WriteTestAssetFile(AppendPathName(m_Root, "outside.assets"), {{3, 99}});
    // The remap's target lies outside the data folder. The name is still accepted, because a remap
    // set by the program decides where it leads.
    Manager().SetPathRemap("library/orvik default resources", AppendPathName(m_Root, "outside.assets"));
    const std::string previousApplication = GetFileSystem().GetApplicationPath();
    FileSystem::SetApplicationPath(AppendPathName(m_Root, "Game"));
    const std::string builtinFolder = AppendPathName(m_Root, "Game/Contents/Resources");

    struct Case
    {
        std::string external;
        bool resolves;
    };
    // Relative names are judged after their ".." parts are folded against the data folder:
    // "sub/../x" stays inside, "sub/../../x" leaves it. The folder name followed by "2" shares the
    // text of the data folder's path but is a sibling. Archive and memory names resolve without a
    // file behind them.
    const Case cases[] = {
        {"sharedassets0.assets", true},
        {"sub/../sharedassets0.assets", true},
        {DataPath("sharedassets0.assets"), true},
        {"library/orvik default resources", true},
        {"archive:/CAB-1234/CAB-1234", true},
        {"mem:/generated", true},
        {"../outside.assets", false},
        {"sub/../../outside.assets", false},
        {AppendPathName(m_Root, "outside.assets"), false},
        {m_DataFolder + "/../outside.assets", false},
        {m_DataFolder + "2/file.assets", false},
        {"/etc/passwd", false},
        {AppendPathName(builtinFolder, "orvik default resources"), true},
        {AppendPathName(m_Root, "Game/Contents/secret.assets"), false},
    };
    std::vector<std::string> externals;
    for (const Case& c : cases)
        externals.push_back(c.external);
    WriteTestAssetFile(DataPath("level1"), {{1, 10}}, externals);

    LogCapture log;
    PersistentManager& manager = Manager();
    manager.Lock();
    ASSERT_NE(manager.GetSerializedFileInternal("level1"), nullptr);
    manager.SetActiveNameSpace(StreamOf("level1"), kStreamNameSpaceRead);
    for (size_t i = 0; i < externals.size(); ++i)
    {
        int id = -1;
        // External i has file index i + 1, because index 0 is the file itself.
        manager.LocalSerializedObjectIdentifierToInstanceIDInternal(LocalRef(static_cast<int>(i) + 1, 3), id);
        EXPECT_EQ(id != 0, cases[i].resolves) << cases[i].external;
        const int expectedErrors = cases[i].resolves ? 0 : 1;
        EXPECT_EQ(log.Count("'" + cases[i].external + "' referenced by 'level1' lies outside the game's data folder"), expectedErrors)
            << cases[i].external;
    }
    manager.ClearActiveNameSpace(kStreamNameSpaceRead);
    manager.Unlock();
    // The application path is set for the whole process and TearDown does not restore it, so the
    // test has to.
    FileSystem::SetApplicationPath(previousApplication);
    // Seven cases are refused and each logs once; the total shows that nothing else was reported
    // along the way.
    EXPECT_EQ(log.Errors().size(), 7u);

    // The file inside the data folder loads; the one outside was never named.
    Object* inside = InstanceIDToObject(IDOf("sharedassets0.assets", 3));
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(AsAsset(inside)->m_Value, 30);
}

TEST_F(PersistentManagerTest, PathRemapsKeepTheFirstTargetAndAnEmptyTargetRemovesThem)
{
    const std::string first = AppendPathName(m_Root, "first.assets");
    WriteTestAssetFile(first, {{1, 1}});
    PersistentManager& manager = Manager();
    manager.SetPathRemap("library/Some Resources", first);
    // The same name in another case, already mapped: the first target stays and second.assets is
    // ignored.
    manager.SetPathRemap("Library/some resources", AppendPathName(m_Root, "second.assets"));
    EXPECT_EQ(manager.RemapToAbsolutePath("LIBRARY/SOME RESOURCES"), first);
    // Opening a file goes through the remap too, since only first.assets holds this object.
    EXPECT_EQ(manager.GetClassIDFromPathAndFileID("library/some resources", 1), kTestAssetClassID);

    manager.SetPathRemap("library/some resources", "");
    // Without a remap a relative name is joined to the current directory, which is the data
    // folder, in the spelling given. An absolute path comes back unchanged.
    EXPECT_EQ(manager.RemapToAbsolutePath("library/Some Resources"), DataPath("library/Some Resources"));
    EXPECT_EQ(manager.RemapToAbsolutePath("/abs/file"), "/abs/file");
}

TEST_F(PersistentManagerTest, LoadFileStreamRefusesAStreamNameTwice)
{
    const std::string path = AppendPathName(m_Root, "bundle.bytes");
    WriteTestAssetFile(path, {{1, 5}});
    PersistentManager& manager = Manager();
    // A failed load must not occupy the stream name, as the next call uses the same one.
    EXPECT_FALSE(manager.LoadFileStream("archive:/CAB-1/CAB-1", AppendPathName(m_Root, "missing"), kNoTransferInstructionFlags));
    ASSERT_TRUE(manager.LoadFileStream("archive:/CAB-1/CAB-1", path, kNoTransferInstructionFlags));
    EXPECT_TRUE(manager.HasMemoryOrCachedSerializedFile("archive:/CAB-1/CAB-1"));
    {
        LogCapture log;
        EXPECT_FALSE(manager.LoadFileStream("archive:/CAB-1/CAB-1", path, kNoTransferInstructionFlags));
        EXPECT_EQ(log.Count("Tryng to load a stream which is already loaded."), 1);
    }

    // Memory streams survive the unloading of unused files.
    manager.UnloadNonDirtyStreams();
    EXPECT_TRUE(manager.IsStreamLoaded("archive:/CAB-1/CAB-1"));
    // The object is found by the stream's name; the path of the file behind it plays no part in
    // the lookup.
    Object* object = InstanceIDToObject(IDOf("archive:/CAB-1/CAB-1", 1));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(AsAsset(object)->m_Value, 5);

    // Unloading by name closes the stream that UnloadNonDirtyStreams had left alone.
    manager.UnloadStream("archive:/CAB-1/CAB-1");
    EXPECT_FALSE(manager.IsStreamLoaded("archive:/CAB-1/CAB-1"));
    EXPECT_FALSE(manager.HasMemoryOrCachedSerializedFile("archive:/CAB-1/CAB-1"));
}

// Destroying a persistent object does two things: its ID is forgotten, and its local ID is put on
// the stream's list of destroyed objects. The pair can then get a new ID, but that ID leads to no
// object while the list exists.
TEST_F(PersistentManagerTest, ObjectsDestroyedFromTheirFileAreNotProducedAgain)
{
    WriteTestAssetFile(DataPath("sharedassets0.assets"), {{1, 11}, {2, 22}});
    const int id = IDOf("sharedassets0.assets", 1);
    Object* object = InstanceIDToObject(id);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsPersistent());
    DestroySingleObject(object);

    PersistentManager& manager = Manager();
    EXPECT_FALSE(manager.IsObjectAvailableDontCheckActualFile(id));
    const int again = IDOf("sharedassets0.assets", 1);
    EXPECT_NE(again, id);
    EXPECT_FALSE(manager.IsObjectAvailable(again));
    EXPECT_EQ(InstanceIDToObject(again), nullptr);
    dynamic_array<SInt64> localIDs(kMemTempAlloc);
    manager.GetAllFileIDs("sharedassets0.assets", localIDs);
    // The list of IDs in the file leaves the destroyed object out, although its bytes are still
    // there.
    EXPECT_EQ(std::vector<SInt64>(localIDs.begin(), localIDs.end()), std::vector<SInt64>{2});
    EXPECT_TRUE(manager.IsObjectAvailable(IDOf("sharedassets0.assets", 2)));

    // A stream with destroyed objects stays open; dropping its list brings
    // the object back.
    manager.UnloadNonDirtyStreams();
    EXPECT_TRUE(manager.IsStreamLoaded("sharedassets0.assets"));
    // The second argument drops the list of destroyed objects together with the stream.
    manager.UnloadStream("sharedassets0.assets", true);
    // The ID from before the unload is used on purpose: closing a stream keeps the pairs, so it
    // now finds the object.
    Object* reloaded = InstanceIDToObject(again);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(AsAsset(reloaded)->m_Value, 11);
}

TEST_F(PersistentManagerTest, AnUnloadedFileReopensWithTheSameInstanceIDs)
{
    WriteTestAssetFile(DataPath("sharedassets0.assets"), {{1, 11}, {2, 22}, {4, 44, LocalRef(0, 1)}});
    PersistentManager& manager = Manager();
    // Zero means success; a file that cannot be opened gives 1.
    ASSERT_EQ(manager.LoadFileCompletely("sharedassets0.assets"), 0);
    std::set<int> loaded;
    manager.GetLoadedInstanceIDsAtPath("sharedassets0.assets", &loaded);
    ASSERT_EQ(loaded.size(), 3u);
    const int id4 = IDOf("sharedassets0.assets", 4);
    // Object 4 refers to file index 0, local ID 1, so its reference must carry the ID of object 1
    // in the same file.
    EXPECT_EQ(AsAsset(InstanceIDToObject(id4))->m_Ref.GetInstanceID(), IDOf("sharedassets0.assets", 1));

    // Unlike DestroySingleObject, UnloadObject does not mark the objects as destroyed, so the
    // stream can be closed and the objects loaded again.
    for (int id : loaded)
        UnloadObject(Object::IDToPointer(id));
    manager.UnloadNonDirtyStreams();
    EXPECT_FALSE(manager.IsStreamLoaded("sharedassets0.assets"));

    ASSERT_EQ(manager.LoadFileCompletely("sharedassets0.assets"), 0);
    std::set<int> reloaded;
    manager.GetLoadedInstanceIDsAtPath("sharedassets0.assets", &reloaded);
    EXPECT_EQ(reloaded, loaded);
    // IDToPointer looks only among existing objects and loads nothing, so the object must have
    // come from LoadFileCompletely.
    EXPECT_EQ(AsAsset(Object::IDToPointer(id4))->m_Value, 44);
    EXPECT_EQ(manager.CountInstanceIDsAtPath("sharedassets0.assets"), 3);

    // Forgetting the path drops every pair: the next lookups allocate anew.
    EXPECT_TRUE(manager.RemoveObjectsFromPath("sharedassets0.assets"));
    EXPECT_FALSE(manager.RemoveObjectsFromPath("never-seen.assets"));
    // The new ID is larger than the old one because allocation continues from the highest ID and
    // does not reuse forgotten ones.
    EXPECT_GT(IDOf("sharedassets0.assets", 4), id4);
}

TEST_F(PersistentManagerTest, QueriesAboutMissingFilesAndObjectsGiveNothing)
{
    WriteTestAssetFile(DataPath("sharedassets0.assets"), {{1, 11}});
    PersistentManager& manager = Manager();
    EXPECT_EQ(manager.GetClassIDFromPathAndFileID("sharedassets0.assets", 1), kTestAssetClassID);
    // The file opens but has no object 2; this gives the same -1 as a file that is missing
    // altogether.
    EXPECT_EQ(manager.GetClassIDFromPathAndFileID("sharedassets0.assets", 2), -1);
    EXPECT_EQ(manager.GetClassIDFromPathAndFileID("missing.assets", 1), -1);
    EXPECT_EQ(manager.GetSerializedClassID(IDOf("sharedassets0.assets", 1)), kTestAssetClassID);
    EXPECT_EQ(manager.GetSerializedClassID(123456), -1);
    EXPECT_FALSE(manager.IsObjectAvailable(IDOf("missing.assets", 1)));
    // This query looks at the ID's mapping and not at the file, so it says yes for a pair in a
    // file that does not exist.
    EXPECT_TRUE(manager.IsObjectAvailableDontCheckActualFile(IDOf("missing.assets", 1)));
    EXPECT_EQ(InstanceIDToObject(IDOf("missing.assets", 1)), nullptr);
    EXPECT_EQ(manager.GetLocalFileID(IDOf("sharedassets0.assets", 1)), 1);
    // 123456 was never handed out; 0 is the local ID that stands for no object.
    EXPECT_EQ(manager.GetLocalFileID(123456), 0);
    EXPECT_EQ(manager.LoadFileCompletely("missing.assets"), 1);
}

namespace
{
TEST_F(PersistentManagerTest, AFileRefusedWhenOpenedIsNotReadAgainAtLaterLookups)
{
    // A file for another build target (the word after the engine version):
    // the reader refuses it once, and the lookups after that neither read it
    // nor log its error again.
    const std::string path = DataPath("sharedassets0.assets");
    WriteTestAssetFile(path, {{1, 11}});
    std::string bytes = ReadFileContent(path);
    // The explicit length of 8 makes the terminating zero part of the search, so the match ends
    // exactly where the next field begins.
    const size_t version = bytes.find(std::string("5.0.0f2", 8));
    ASSERT_NE(version, std::string::npos);
    // Four bytes replace four bytes, so the file keeps its size and the offsets in it still fit.
    bytes.replace(version + 8, 4, "\x7f\x7f\x7f\x7f");
    ASSERT_TRUE(WriteFileContent(path, bytes));
    PersistentManager& manager = Manager();
    {
        LogCapture log;
        const int id = IDOf("sharedassets0.assets", 1);
        EXPECT_EQ(InstanceIDToObject(id), nullptr);
        EXPECT_FALSE(manager.IsObjectAvailable(id));
        EXPECT_EQ(manager.GetClassIDFromPathAndFileID("sharedassets0.assets", 1), -1);
        EXPECT_EQ(InstanceIDToObject(id), nullptr);
        // Four lookups have gone to the refused file, and together they may log just one error.
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Count("The file can not be loaded because it was created for another build target"), 1);
        EXPECT_FALSE(manager.IsStreamLoaded("sharedassets0.assets"));
    }

    // Unloading the stream forgets the refusal: a repaired file is read.
    WriteTestAssetFile(path, {{1, 12}});
    // The stream is not loaded at this point, yet the call is needed to clear the remembered
    // refusal. The value 12 then shows that the new file was read.
    manager.UnloadStream("sharedassets0.assets");
    Object* object = InstanceIDToObject(IDOf("sharedassets0.assets", 1));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(AsAsset(object)->m_Value, 12);
}
} // namespace
