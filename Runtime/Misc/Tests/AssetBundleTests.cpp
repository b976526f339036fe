/*
 * Builds asset bundles with the bundle writer, loads them from memory, a file, a loading-thread
 * request or a download, and checks lookups, dependencies, error messages and unloading. Objects
 * become a serialized file (BundleFileBuilder, Finish), go into a container (WriteBundleContainer)
 * and come back to life through ExtractAssetBundle, with their files found under paths such as
 * archive:/CAB-a1/CAB-a1. Bundles, mounts and memory files are process-wide, so the tests unload
 * what they load and ExpectNothingLeft looks for remains. The manifest test reads a plain
 * serialized file instead.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/File/File.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleManager.h"
#include "Runtime/Misc/AssetBundleManifest.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystemStorage.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Testing/DownloadTestServer.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Runtime/Misc/Tests/LoadingTestSupport.h"
#include "Tools/BundleWriter/BundleWriter.h"

namespace
{
// A test asset with a value and an optional reference token.
TestAsset* NewTestAsset(BundleFileBuilder& builder, SInt64 localID, int value, int refToken, std::vector<Object*>& keep)
{
    TestAsset* asset = ORVIK_NEW(TestAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(asset);
    asset->m_Value = value;
    // The token comes from the builder's Ref and is stored where an instance ID normally goes, for
    // the builder to write as a reference; 0 means no reference.
    if (refToken != 0)
        asset->m_Ref.SetInstanceID(refToken);
    builder.AddObject(localID, *asset);
    keep.push_back(asset);
    return asset;
}

// Writes before destroying, because the objects added to the builder have to exist until their
// data is taken. Clearing keep lets the same vector serve a second builder, as in the dependency
// test.
std::vector<uint8_t> Finish(BundleFileBuilder& builder, std::vector<Object*>& keep)
{
    std::vector<uint8_t> bytes = builder.Write();
    for (Object* object : keep)
        DestroySingleObject(object);
    keep.clear();
    return bytes;
}

// "CAB-a1": a hero prefab (value 20, referring to the item, value 10) with a
// sub-asset entry, the item, and a resource file beside it. Without type
// trees the test asset's type records `typeHash`.
std::vector<uint8_t> HeroBundleFile(bool withBundleObject = true, uint32_t compatibility = 1, bool typeTrees = true,
                                    const Hash128& typeHash = Hash128())
{
    BundleFileBuilder builder(typeTrees);
    if (!typeTrees)
    {
        // No type tree describes the layouts here, so the type hashes are given explicitly. They
        // are set before any object is added.
        builder.Writer().SetType(kTestAssetClassID, nullptr, typeHash);
        builder.Writer().SetType(CLASS_AssetBundle, nullptr, Hash128());
    }
    std::vector<Object*> keep;
    if (withBundleObject)
    {
        BundleDescription bundle;
        bundle.assetBundleName = "a";
        // Table entries are {file, local ID}, file 0 being the bundle's own. A container entry is
        // a path, the first table index, a count, and then the asset's file and local ID. The
        // hero's range 0, 2 preloads the item (2) and the hero (3); the second hero entry, range
        // 2, 1, has the item as its asset. Two entries under one path are what makes the hero
        // lookups return 2.
        bundle.preloadTable = {{0, 2}, {0, 3}, {0, 2}};
        bundle.container = {{"assets/hero.prefab", 0, 2, 0, 3}, {"assets/hero.prefab", 2, 1, 0, 2}, {"assets/data/item.asset", 2, 1, 0, 2}};
        bundle.mainAsset = {"", 0, 2, 0, 3};
        bundle.runtimeCompatibility = compatibility;
        builder.AddAssetBundle(bundle);
    }
    NewTestAsset(builder, 2, 10, 0, keep);
    NewTestAsset(builder, 3, 20, builder.Ref(0, 2), keep);
    return Finish(builder, keep);
}

std::vector<std::string> MemoryFiles()
{
    std::set<std::string> paths;
    GetDeepFolderContentsAtPath("mem:/", paths);
    return std::vector<std::string>(paths.begin(), paths.end());
}

int CountTestAssets()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(kTestAssetClassID, &objects, false);
    return int(objects.size());
}
} // namespace

// Mounts the memory file system, where a bundle loaded from memory keeps its files, on top of what
// LoadingTest sets up.
class AssetBundleTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        GetFileSystem().MountMemoryFileSystem();
    }
    // Nothing of any bundle stays behind.
    void ExpectNothingLeft()
    {
        // A forgotten memory file, registration, mount or archive handler could make later loads
        // of the same names fail or answer from the old bundle, so all of them are checked along
        // with the bundle objects.
        EXPECT_EQ(std::vector<std::string>(), MemoryFiles());
        EXPECT_EQ(0u, GetAssetBundleManager().GetRegisteredCount());
        EXPECT_FALSE(GetAssetBundleFileSystem()->IsMounted());
        EXPECT_FALSE(GetAssetBundleFileSystem()->HasArchiveHandler());
        std::vector<Object*> bundles;
        Object::FindObjectsOfType(CLASS_AssetBundle, &bundles, false);
        EXPECT_TRUE(bundles.empty());
    }
};

TEST_F(AssetBundleTest, AMemoryBundleIsDecodedFoundQueriedAndUnloaded)
{
    const std::vector<uint8_t> bytes = WriteBundleContainer("CAB-a1", HeroBundleFile(), {{"CAB-a1.resS", {'r', 'e', 's'}}});
    // The second pass loads the same bytes again. As files that are still loaded are refused, it
    // also shows that the first unload released them.
    for (bool unloadAll : {false, true})
    {
        SCOPED_TRACE(unloadAll ? "Unload(true)" : "Unload(false)");
        LogCapture log;
        AssetBundle* bundle = ExtractAssetBundle(bytes.data(), int(bytes.size()), true);
        ASSERT_NE(nullptr, bundle);
        EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
        EXPECT_EQ(bundle, GetAssetBundleManager().FindAssetBundle("a"));
        EXPECT_TRUE(Manager().IsStreamLoaded("archive:/CAB-a1/CAB-a1"));
        std::string resource;
        EXPECT_TRUE(ReadStringFromFile(resource, "archive:/CAB-a1/CAB-a1.resS"));
        EXPECT_EQ("res", resource) << "redirected to the stream's memory file";

        // Lookups by name and path.
        for (const char* query : {"Hero", "hero.prefab", "HERO.PREFAB", "assets\\Hero.prefab"})
            EXPECT_EQ(2, std::distance(bundle->GetPathRange(query).first, bundle->GetPathRange(query).second)) << query;
        // Case and slash direction don't matter and the bare name is enough, as shown above, but a
        // folder with a name needs the extension, and a given extension has to match.
        for (const char* query : {"assets/hero", "hero.png", "villain"})
            EXPECT_EQ(0, std::distance(bundle->GetPathRange(query).first, bundle->GetPathRange(query).second)) << query;
        Object* item = bundle->GetImpl(kTestAssetClassID, "item");
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(10, static_cast<TestAsset*>(item)->m_Value);
        EXPECT_EQ(nullptr, bundle->GetImpl(CLASS_AssetBundle, "item")) << "by class";

        Object* hero = LoadMainObjectFromAssetBundle(*bundle);
        ASSERT_NE(nullptr, hero);
        EXPECT_EQ(20, static_cast<TestAsset*>(hero)->m_Value);
        // The hero's reference leads to the very object returned for the item, not to a second
        // copy.
        EXPECT_EQ(item, static_cast<TestAsset*>(hero)->m_Ref.GetInstanceID()
                            ? Object::IDToPointer(static_cast<TestAsset*>(hero)->m_Ref.GetInstanceID())
                            : nullptr);
        std::vector<std::string> names;
        GetAllAssetNamesFromAssetBundle(*bundle, names);
        // Sorted, and the hero is listed once although it has two entries.
        EXPECT_EQ((std::vector<std::string>{"assets/data/item.asset", "assets/hero.prefab"}), names);
        std::vector<std::string> scenes;
        GetAllScenePathsFromAssetBundle(*bundle, scenes);
        EXPECT_TRUE(scenes.empty());

        // The same files again.
        EXPECT_EQ(nullptr, ExtractAssetBundle(bytes.data(), int(bytes.size()), true));
        // A bundle from memory has no path to name, hence the unknown name in the message. The
        // refusal leaves the first bundle usable.
        EXPECT_EQ(
            1,
            log.Count("The asset bundle '<unknown>' can't be loaded because another asset bundle with the same files are already loaded"));

        // IDs are kept instead of pointers, since after the unload a pointer may lead to a
        // destroyed object, while IDToPointer answers null for it.
        const int heroID = hero->GetInstanceID();
        const int bundleID = bundle->GetInstanceID();
        UnloadAssetBundle(*bundle, unloadAll);
        EXPECT_EQ(nullptr, Object::IDToPointer(bundleID));
        EXPECT_FALSE(Manager().IsStreamLoaded("archive:/CAB-a1/CAB-a1"));
        ExpectNothingLeft();
        if (unloadAll)
            EXPECT_EQ(0, CountTestAssets());
        else
        {
            ASSERT_NE(nullptr, Object::IDToPointer(heroID)) << "loaded objects stay";
            EXPECT_EQ(20, static_cast<TestAsset*>(Object::IDToPointer(heroID))->m_Value);
            EXPECT_EQ(2, CountTestAssets());
            // The survivors belong to no bundle any more. The test destroys them so that the next
            // pass starts from a count of 0.
            std::vector<Object*> objects;
            Object::FindObjectsOfType(kTestAssetClassID, &objects, false);
            for (Object* object : objects)
                DestroySingleObject(object);
        }
    }
}

TEST_F(AssetBundleTest, DependencyBundlesAreLoadedFirstInTheirOrder)
{
    // Bundle b: an asset (40) referring to another (30).
    BundleFileBuilder b;
    std::vector<Object*> keep;
    BundleDescription bDescription;
    bDescription.assetBundleName = "b";
    bDescription.preloadTable = {{0, 2}, {0, 3}};
    bDescription.container = {{"assets/b.asset", 0, 2, 0, 3}};
    b.AddAssetBundle(bDescription);
    NewTestAsset(b, 2, 30, 0, keep);
    NewTestAsset(b, 3, 40, b.Ref(0, 2), keep);
    const std::vector<uint8_t> bBytes = WriteBundleContainer("CAB-b", Finish(b, keep));
    // Bundle a, depending on b: an asset (50) referring to b's 40.
    BundleFileBuilder a;
    // This makes b's file number 1 in a, where 0 is a itself. The {1, 3} in the preload table and
    // Ref(1, 3) below both mean b's object 3.
    a.AddExternal("archive:/CAB-b/CAB-b");
    BundleDescription aDescription;
    aDescription.assetBundleName = "a";
    aDescription.dependencies = {"b"};
    aDescription.preloadTable = {{0, 2}, {1, 3}};
    aDescription.container = {{"assets/a.asset", 0, 2, 0, 2}};
    a.AddAssetBundle(aDescription);
    NewTestAsset(a, 2, 50, a.Ref(1, 3), keep);
    const std::vector<uint8_t> aBytes = WriteBundleContainer("CAB-a", Finish(a, keep));

    // Without b registered the load lists a's range only.
    AssetBundle* bundleA = ExtractAssetBundle(aBytes.data(), int(aBytes.size()), true);
    ASSERT_NE(nullptr, bundleA);
    const int a2 = IDOf("archive:/CAB-a/CAB-a", 2);
    const int b2 = IDOf("archive:/CAB-b/CAB-b", 2);
    const int b3 = IDOf("archive:/CAB-b/CAB-b", 3);
    LoadAssetBundleOperation* alone = LoadAssetBundleOperation::LoadAssetBundle(*bundleA, "a", false);
    // The range in a holds its own object 2 and b's object 3. That b's 3 also needs b's 2 is known
    // from b's table alone, so b2 is missing here.
    EXPECT_EQ((std::vector<int>{a2, b3}), std::vector<int>(alone->GetLoadInstanceIDs().begin(), alone->GetLoadInstanceIDs().end()));
    alone->Release();
    UnloadAssetBundle(*bundleA, true);
    ReleasePreloadManager();

    // Bundle b has to be registered before the operation is created, since that is when the list
    // of IDs is made.
    AssetBundle* bundleB = ExtractAssetBundle(bBytes.data(), int(bBytes.size()), true);
    bundleA = ExtractAssetBundle(aBytes.data(), int(aBytes.size()), true);
    ASSERT_NE(nullptr, bundleB);
    ASSERT_NE(nullptr, bundleA);
    // Ordered by file, then local ID: a's path was known first (its index is
    // the lower; its objects have new IDs since the unload), then b's objects.
    LoadAssetBundleOperation* load = LoadAssetBundleOperation::LoadAssetBundle(*bundleA, "assets/a.asset", true);
    // With b registered, its range 0, 2 for b.asset adds b2 to the list. The values b2 and b3
    // still hold from the first half, as nothing of b was unloaded in between.
    EXPECT_EQ((std::vector<int>{IDOf("archive:/CAB-a/CAB-a", 2), b2, b3}),
              std::vector<int>(load->GetLoadInstanceIDs().begin(), load->GetLoadInstanceIDs().end()));
    RunFramesUntilDone(*load);
    EXPECT_EQ(1.0f, load->GetProgress());
    load->Release();
    TestAsset* asset = static_cast<TestAsset*>(Object::IDToPointer(IDOf("archive:/CAB-a/CAB-a", 2)));
    ASSERT_NE(nullptr, asset);
    TestAsset* target = static_cast<TestAsset*>(Object::IDToPointer(asset->m_Ref.GetInstanceID()));
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(40, target->m_Value);

    // Already loaded: done at once, never queued.
    LoadAssetBundleOperation* again = LoadAssetBundleOperation::LoadAssetBundle(*bundleA, "a.asset", false);
    EXPECT_TRUE(again->IsDone());
    EXPECT_EQ(1.0f, again->GetProgress());
    again->Release();

    UnloadAssetBundle(*bundleA, true);
    UnloadAssetBundle(*bundleB, true);
    ExpectNothingLeft();
    EXPECT_EQ(0, CountTestAssets());
}

TEST_F(AssetBundleTest, AnUncompressedBundleFileIsReadInPlace)
{
    // At 4 MiB the resource file is four times the 1 MiB limits below, so holding or reading it
    // whole would break them.
    std::vector<uint8_t> big(4 << 20);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 31);
    ContainerOptions raw;
    // Loading from a path accepts an uncompressed container and refuses a compressed one, which
    // the test of bad bundles covers.
    raw.compressed = false;
    const std::string path = DataPath("hero.bundle");
    const std::vector<uint8_t> bytes = WriteBundleContainer("CAB-r", HeroBundleFile(), {{"CAB-r.resS", big}}, raw);
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));

    const size_t before = GetMemoryManager().GetTotalAllocatedMemory();
    AssetBundle* bundle = ExtractAssetBundle(path);
    ASSERT_NE(nullptr, bundle);
    const size_t after = GetMemoryManager().GetTotalAllocatedMemory();
    // The min guards the unsigned subtraction: with before 10 and after 8 it gives 8 - 8 = 0
    // instead of wrapping to a huge value.
    EXPECT_LT(after - std::min(before, after), size_t(1) << 20) << "nothing of the file's size is held";
    ASSERT_NE(nullptr, bundle->m_ArchiveStorage);
    EXPECT_LT(bundle->m_ArchiveStorage->GetBytesRead(), uint64_t(1) << 20) << "the resource file is never read whole";
    EXPECT_EQ(bundle, GetAssetBundleManager().FindAssetBundle("a"));
    Object* hero = bundle->GetImpl(kTestAssetClassID, "hero");
    ASSERT_NE(nullptr, hero);
    EXPECT_EQ(20, static_cast<TestAsset*>(hero)->m_Value);

    File file;
    ASSERT_TRUE(file.Open("archive:/CAB-r/CAB-r.resS", File::kReadPermission));
    uint8_t window[16];
    // A read from inside the file, at 3 MiB, returns just that window; the 16 bytes have to match
    // the source at the same offset.
    ASSERT_EQ(16, file.Read(int64_t(3 << 20), window, 16));
    EXPECT_EQ(0, std::memcmp(window, big.data() + (3 << 20), 16));
    file.Close();

    LogCapture log;
    EXPECT_EQ(nullptr, ExtractAssetBundle(path));
    EXPECT_EQ(1, log.Count("another asset bundle with the same files are already loaded."));

    UnloadAssetBundle(*bundle, true);
    ExpectNothingLeft();
    EXPECT_EQ(0, CountTestAssets());
}

TEST_F(AssetBundleTest, BadBundlesAreRefusedAndLeaveNothing)
{
    const std::vector<uint8_t> good = WriteBundleContainer("CAB-a1", HeroBundleFile());
    const std::string notCompatible =
        "The asset bundle '<unknown>' could not be loaded because it is not compatible with this newer version of the "
        "Orvik runtime. Rebuild the AssetBundle to fix this error.";
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // Each row breaks one thing and keeps the rest valid. A missing bundle object and
    // compatibility 0 lead to the same message. The class case is written without type trees and
    // records a differing hash for the test asset. The last one has a valid name around 64 bytes
    // that are no serialized file.
    const Case cases[] = {
        {"half a container", std::vector<uint8_t>(good.begin(), good.begin() + 40),
         "The asset bundle is incomplete and error happens when parsing the asset bundle header."},
        {"not a bundle's file names", WriteBundleContainer("level0", HeroBundleFile()), "The Orvik3d file is not a valid asset bundle."},
        {"no bundle object", WriteBundleContainer("CAB-a1", HeroBundleFile(false)), notCompatible},
        {"built for an older runtime", WriteBundleContainer("CAB-a1", HeroBundleFile(true, 0)), notCompatible},
        {"a class of another version", WriteBundleContainer("CAB-a1", HeroBundleFile(true, 1, false, Hash128("other", 5))),
         "The asset bundle '<unknown>' could not be loaded because it contains run-time classes of incompatible version. Rebuild the "
         "AssetBundle to fix this error."},
        {"a serialized file that does not read", WriteBundleContainer("CAB-a1", std::vector<uint8_t>(64, 0xEE)),
         "The asset bundle '<unknown>' can't be loaded because it was not built with the right version or build target."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(nullptr, ExtractAssetBundle(c.bytes.data(), int(c.bytes.size()), true));
        // The whole list is compared, so a second message for the same fault fails as well.
        EXPECT_EQ(std::vector<std::string>{c.error}, log.Errors());
        EXPECT_FALSE(Manager().IsStreamLoaded("archive:/CAB-a1/CAB-a1"));
        ExpectNothingLeft();
        EXPECT_EQ(0, CountTestAssets());
    }

    // A container file whose serialized file does not read: refused after
    // the archive was mounted, which is undone.
    ContainerOptions raw;
    raw.compressed = false;
    const std::string broken = DataPath("broken.bundle");
    const std::vector<uint8_t> brokenBytes = WriteBundleContainer("CAB-a1", std::vector<uint8_t>(64, 0xEE), {}, raw);
    ASSERT_TRUE(WriteBytesToFile(brokenBytes.data(), brokenBytes.size(), broken));
    {
        LogCapture log;
        EXPECT_EQ(nullptr, ExtractAssetBundle(broken));
        EXPECT_EQ(std::vector<std::string>{"The asset bundle '" + broken +
                                           "' can't be loaded because it was not built with the right version or build target."},
                  log.Errors());
        ExpectNothingLeft();
    }

    // Files: a compressed container, and no file at all.
    const std::string web = DataPath("web.bundle");
    // These bytes were written with the default options, which compress, and that is why the id
    // found is the web one.
    ASSERT_TRUE(WriteBytesToFile(good.data(), good.size(), web));
    struct FileCase
    {
        std::string path;
        std::string error;
    };
    for (const FileCase& c :
         {FileCase{web, "This asset bundle was not created with UncompressedAssetBundle flag, expected id 'OrvikRaw', got 'OrvikWeb'"},
          FileCase{DataPath("missing.bundle"), "Error while reading asset bundle header!"}})
    {
        LogCapture log;
        EXPECT_EQ(nullptr, ExtractAssetBundle(c.path));
        EXPECT_EQ(std::vector<std::string>{c.error}, log.Errors());
        ExpectNothingLeft();
    }
}

TEST_F(AssetBundleTest, ABundleCreatedOnTheLoadingThread)
{
    const std::vector<uint8_t> bytes = WriteBundleContainer("CAB-a1", HeroBundleFile());
    AssetBundleCreateRequest* request = AssetBundleCreateRequest::Create(bytes.data(), int(bytes.size()));
    RunFramesUntilDone(*request);
    Object* bundle = Object::IDToPointer(request->GetAssetBundleInstanceID());
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(bundle, GetAssetBundleManager().FindAssetBundle("a"));
    EXPECT_EQ(1.0f, request->GetProgress());
    // The request can go first: the bundle is an object of its own and is unloaded separately.
    request->Release();
    UnloadAssetBundle(*static_cast<AssetBundle*>(bundle), true);
    ExpectNothingLeft();

    LogCapture log;
    // 30 bytes don't hold the full header. The request is done when Create returns, with bundle ID
    // 0 and one message.
    AssetBundleCreateRequest* incomplete = AssetBundleCreateRequest::Create(bytes.data(), 30);
    EXPECT_TRUE(incomplete->IsDone()) << "never queued";
    EXPECT_EQ(0, incomplete->GetAssetBundleInstanceID());
    EXPECT_EQ(1, log.Count("The asset bundle is incomplete"));
    incomplete->Release();
}

TEST_F(AssetBundleTest, ManifestQueries)
{
    AssetBundleManifest* manifest = static_cast<AssetBundleManifest*>(AssetBundleManifest::PRODUCE(kMemBaseObject, kCreateRegistered));
    Object::AllocateAndAssignInstanceID(manifest);
    // b → a → c → b, and a variant without info.
    const char* names[] = {"b", "a", "c", "v"};
    // The indices follow the array: b is 0, a is 1, c is 2 and v is 3. The infos and dependencies
    // below use these numbers.
    for (int i = 0; i < 4; ++i)
        manifest->AssetBundleNames.insert(std::make_pair(i, OrvikStr(names[i])));
    manifest->AssetBundleInfos[0].AssetBundleDependencies.insert(1);
    manifest->AssetBundleInfos[1].AssetBundleDependencies.insert(2);
    manifest->AssetBundleInfos[1].AssetBundleHash = Hash128("0123456789abcdef", 16);
    manifest->AssetBundleInfos[2].AssetBundleDependencies.insert(0);
    // Index 7 has no entry among the names, so a dependency without a name has to come through the
    // queries too.
    manifest->AssetBundleInfos[2].AssetBundleDependencies.insert(7);
    manifest->AssetBundlesWithVariant.insert(3);
    BundleFileBuilder builder;
    builder.AddObject(1, *manifest);
    const std::vector<uint8_t> bytes = builder.Write();
    // Destroyed before the file is read, so the queries below work on the loaded data.
    DestroySingleObject(manifest);
    const std::string path = DataPath("manifest");
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));

    AssetBundleManifest* loaded = dynamic_cast<AssetBundleManifest*>(ReadObjectFromPersistentManager(IDOf(path, 1)));
    ASSERT_NE(nullptr, loaded);
    std::vector<std::string> out;
    // The names come sorted, not in index order. The test never clears out between queries: each
    // one has to replace what the last one left.
    loaded->GetAllAssetBundles(out);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "v"}), out);
    loaded->GetAllAssetBundlesWithVariant(out);
    EXPECT_EQ(std::vector<std::string>{"v"}, out);
    loaded->CollectDirectDependencies("b", out);
    EXPECT_EQ(std::vector<std::string>{"a"}, out);
    loaded->CollectAllDependencies("b", out);
    // The walk goes from 0 to 1 and 2, then back to 0 and on to 7. Every index is listed once,
    // which also ends the cycle, and 7 comes out as an empty string.
    EXPECT_EQ((std::vector<std::string>{"b", "a", "c", ""}), out) << "the cycle leads back to b; index 7 has no name";
    // Names are case-sensitive, and an unknown one empties the list.
    loaded->CollectAllDependencies("B", out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(-1, loaded->GetAssetBundleIndex("A"));
    EXPECT_EQ(Hash128("0123456789abcdef", 16), loaded->GetAssetBundleHash("a"));
    // The variant v has a name but no info, and gets the same default hash as a bundle that
    // doesn't exist.
    EXPECT_EQ(Hash128(), loaded->GetAssetBundleHash("v"));
    EXPECT_EQ(Hash128(), loaded->GetAssetBundleHash("nothing"));
    UnloadObject(loaded);
}

TEST_F(AssetBundleTest, PreloadRangesAreClampedToTheTable)
{
    BundleFileBuilder builder;
    std::vector<Object*> keep;
    BundleDescription description;
    description.assetBundleName = "clamped";
    description.preloadTable = {{0, 2}, {0, 3}};
    // The table has two entries, 0 and 1. Start 1 with count 50 is cut to [1, 2), which leaves
    // object 3. Start -4 with count 5 covers [-4, 1) and is cut to [0, 1), which leaves object 2.
    description.container = {{"assets/wide.asset", 1, 50, 0, 3}, {"assets/before.asset", -4, 5, 0, 2}};
    builder.AddAssetBundle(description);
    NewTestAsset(builder, 2, 1, 0, keep);
    NewTestAsset(builder, 3, 2, 0, keep);
    const std::vector<uint8_t> bytes = WriteBundleContainer("CAB-clamp", Finish(builder, keep));
    AssetBundle* bundle = ExtractAssetBundle(bytes.data(), int(bytes.size()), true);
    ASSERT_NE(nullptr, bundle);
    const int two = IDOf("archive:/CAB-clamp/CAB-clamp", 2);
    const int three = IDOf("archive:/CAB-clamp/CAB-clamp", 3);
    struct Case
    {
        int asset;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{three, {three}}, Case{two, {two}}})
    {
        LogCapture log;
        dynamic_array<int> ids(kMemTempAlloc);
        EXPECT_TRUE(bundle->GetPreloadData(c.asset, ids));
        EXPECT_EQ(c.expected, std::vector<int>(ids.begin(), ids.end()));
        // Clamping still succeeds, but is reported once per query.
        EXPECT_EQ(1u, log.Errors().size());
    }
    UnloadAssetBundle(*bundle, true);
    ExpectNothingLeft();
}

TEST_F(AssetBundleTest, ABundleFromAFinishedDownload)
{
    // Proxy settings from the environment could send the requests elsewhere than to the local test
    // server.
    ClearProxyEnvironment();
    const std::string folder = MakeTempFolder(ScratchFolder("bundles"), "served");
    const std::vector<uint8_t> bytes = WriteBundleContainer("CAB-w1", HeroBundleFile());
    ASSERT_TRUE(WriteFileContent(folder + "/hero.orvik", std::string(bytes.begin(), bytes.end())));
    ASSERT_TRUE(WriteFileContent(folder + "/plain.txt", "plain text"));
    DownloadTestServer server(false, folder);
    ASSERT_TRUE(server.IsRunning()) << server.Failure();

    WWW* download = WWW::Create(server.Url("/file/hero.orvik").c_str(), nullptr, -1, WWW::WWWHeaders());
    download->BlockUntilDone();
    AssetBundle* bundle = ExtractAssetBundle(*download);
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(bundle, GetAssetBundleManager().FindAssetBundle("a"));
    EXPECT_TRUE(Manager().IsStreamLoaded("archive:/CAB-w1/CAB-w1"));
    Object* hero = LoadMainObjectFromAssetBundle(*bundle);
    ASSERT_NE(nullptr, hero);
    EXPECT_EQ(20, static_cast<TestAsset*>(hero)->m_Value);
    UnloadAssetBundle(*bundle, true);
    // Released after the unload, so the download outlives the bundle that was made from it.
    download->Release();
    ExpectNothingLeft();

    // Not a web stream: null without a message; a failed download: its error.
    struct Case
    {
        const char* path;
        int errors;
    };
    for (Case c : {Case{"/file/plain.txt", 0}, Case{"/file/missing.orvik", 1}})
    {
        SCOPED_TRACE(c.path);
        LogCapture log;
        download = WWW::Create(server.Url(c.path).c_str(), nullptr, -1, WWW::WWWHeaders());
        download->BlockUntilDone();
        EXPECT_EQ(nullptr, ExtractAssetBundle(*download));
        EXPECT_EQ(size_t(c.errors), log.Errors().size());
        // Together with the total above this allows no message besides the download error, and
        // none at all for the plain text.
        EXPECT_EQ(c.errors,
                  log.Count("You are trying to load data from a www stream which had the following error when downloading.\n404"));
        download->Release();
    }
}
