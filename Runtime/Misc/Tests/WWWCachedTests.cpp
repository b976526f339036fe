/*
 * Runs cached bundle downloads against a local test server and a real cache folder. A request
 * first tries to restore the bundle from its cache entry; failing that, it downloads, stores the
 * entry and loads the bundle from it, or from memory when the entry cannot be stored. The server's
 * hit count shows which path was taken. The tests cover restoring, corrupt entries, disabled
 * caching, cancelling, failed cache writes and quitting. A loaded bundle keeps its entry locked,
 * so tests unload it before they expect a restore.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleManager.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/Tests/LoadingTestSupport.h"
#include "Runtime/Misc/Tests/QuitSignalTestSupport.h"
#include "Runtime/Misc/WWWCached.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/CRC.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Testing/DownloadTestServer.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Tools/BundleWriter/BundleWriter.h"

namespace
{
// Compared with the request's whole error text, so the wording must match exactly.
const char* const kAlreadyLoaded = "Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle.";

// "CAB-k1": a bundle named "k" whose main asset is a test asset of value 20,
// and a resource file beside it.
std::vector<uint8_t> KeyBundleFile()
{
    BundleFileBuilder builder;
    BundleDescription bundle;
    bundle.assetBundleName = "k";
    // The 2 here, in the container and in the main asset is the file ID under which the test asset
    // is added below; the four must agree.
    bundle.preloadTable = {{0, 2}};
    bundle.container = {{"assets/key.asset", 0, 1, 0, 2}};
    bundle.mainAsset = {"", 0, 1, 0, 2};
    builder.AddAssetBundle(bundle);
    TestAsset* asset = ORVIK_NEW(TestAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(asset);
    asset->m_Value = 20;
    builder.AddObject(2, *asset);
    std::vector<uint8_t> bytes = builder.Write();
    // The asset has to stay alive until Write has produced the bytes.
    DestroySingleObject(asset);
    return bytes;
}

// Gives the same bytes on each call, so tests can rebuild the expected content. The second term
// breaks the 256-byte repeat of the first: bytes 0 and 256 are both 0, but byte 512 is 1.
std::vector<uint8_t> Resource()
{
    std::vector<uint8_t> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 13 + i / 511);
    return bytes;
}

// One fixed version for all requests, so they lead to the same cache entry.
Hash128 Version()
{
    const uint8_t bytes[3] = {7, 0, 9};
    return Hash128(bytes, sizeof(bytes));
}

// Whether another process could take the file's lock right now.
bool ForeignProcessCanLock(const std::string& file)
{
    // With -n, flock fails at once instead of waiting, and its exit code is 0 only if it got the
    // exclusive lock. It runs as a process of its own, so a lock held by the test counts against
    // it, and its own lock ends with it.
    return std::system(("flock -n -x '" + file + "' true").c_str()) == 0;
}

class WWWCachedTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        ClearProxyEnvironment();
        // The manager goes before its files are deleted, so no open cache still refers to them;
        // OpenCache then starts from an empty folder.
        DestroyCachingManager();
        DeleteFileOrDirectory(GetPlatformCachePath());
        OpenCache();
        m_BundleFile = KeyBundleFile();
        m_Served = MakeTempFolder(ScratchFolder("cached-www"), "served");
        const std::vector<uint8_t> bytes = WriteBundleContainer("CAB-k1", m_BundleFile, {{"CAB-k1.resS", Resource()}});
        ASSERT_TRUE(WriteFileContent(m_Served + "/key.orvik", std::string(bytes.begin(), bytes.end())));
        // The entry's folder follows from the last part of the URL and the version, so it is known
        // before the server has an address. Asking for the path does not create the folder.
        m_Entry = GetCachingManager().GetCurrentCache().GetFolder(Cache::URLToPath("key.orvik", Version()), false);
    }
    void TearDown() override
    {
        DestroyCachingManager();
        LoadingTest::TearDown();
    }
    // The cache as a new process opens it: its index read from disk.
    static void OpenCache()
    {
        DestroyCachingManager();
        // The huge quota keeps the size limit out of play; tests that need a small one set it
        // themselves.
        GetCachingManager().SetCurrentCache("cached-www", INT64_MAX);
        // Without this wait a request could look for its entry before the index has been read.
        GetCachingManager().GetCurrentCache().WaitForIndex();
    }
    // The CRC-32 of the bundle's files in their order.
    uint32_t FilesCRC() const
    {
        const std::vector<uint8_t> resource = Resource();
        uint32_t crc = CRCBegin();
        crc = CRCFeed(crc, m_BundleFile.data(), m_BundleFile.size());
        crc = CRCFeed(crc, resource.data(), resource.size());
        return CRCDone(crc);
    }
    // A finished cached download's bundle (null when there is none).
    static AssetBundle* Fetch(WWW& download)
    {
        download.BlockUntilDone();
        return ExtractAssetBundle(download);
    }
    // Returns -1 when the bundle has no main object, which cannot be mistaken for the expected 20.
    static int MainValue(AssetBundle& bundle)
    {
        Object* main = LoadMainObjectFromAssetBundle(bundle);
        return main != nullptr ? static_cast<TestAsset*>(main)->m_Value : -1;
    }

    std::vector<uint8_t> m_BundleFile;
    std::string m_Served;
    std::string m_Entry;
};
} // namespace

TEST_F(WWWCachedTest, ASecondRequestRestoresFromDiskWithoutAServerHit)
{
    DownloadTestServer server(false, m_Served);
    ASSERT_TRUE(server.IsRunning()) << server.Failure();
    const std::string url = server.Url("/file/key.orvik");

    LogCapture console(LogCapture::kConsole);
    // A CRC of 0 asks for no check; the later requests pass the real one.
    WWW* first = ORVIK_NEW(WWWCached, kMemNetwork)(url.c_str(), Version(), 0);
    AssetBundle* bundle = Fetch(*first);
    ASSERT_NE(nullptr, bundle) << first->GetError();
    EXPECT_EQ("", first->GetError());
    EXPECT_EQ(1.0f, first->GetProgress());
    EXPECT_EQ(1, server.Hits());
    // One line of each kind: the data is downloaded, stored, and then loaded from the new entry.
    EXPECT_EQ(1, console.Count("starting www download: " + url));
    EXPECT_EQ(1, console.Count("loading from cache: " + url));
    EXPECT_TRUE(IsFileCreated(m_Entry + "/__info"));
    EXPECT_EQ(bundle, GetAssetBundleManager().FindAssetBundle("k"));
    EXPECT_EQ(20, MainValue(*bundle));
    std::string resource;
    EXPECT_TRUE(ReadStringFromFile(resource, "archive:/CAB-k1/CAB-k1.resS")) << "mapped to the entry's file";
    EXPECT_EQ(Resource().size(), resource.size());
    // The bundle outlives its request, so the lock tested next is held for the bundle.
    first->Release();

    // While the bundle is loaded its entry is locked for other processes,
    // skipped by eviction, and not restored a second time.
    EXPECT_FALSE(ForeignProcessCanLock(m_Entry + "/__lock"));
    // Asks for more space than the cache could free, so the entry would have to go if it were not
    // in use.
    EXPECT_FALSE(GetCachingManager().GetCurrentCache().FreeSpace(uint64_t(INT64_MAX)));
    EXPECT_TRUE(IsDirectoryCreated(m_Entry));
    {
        LogCapture log;
        WWW* again = ORVIK_NEW(WWWCached, kMemNetwork)(url.c_str(), Version(), 0);
        EXPECT_EQ(nullptr, Fetch(*again));
        EXPECT_EQ(kAlreadyLoaded, again->GetError());
        EXPECT_EQ(1, server.Hits()) << "no download is started";
        again->Release();
    }
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(IsFileCreated(m_Entry + "/__lock"));
    EXPECT_FALSE(GetCachingManager().GetCurrentCache().IsLoaded(m_Entry));

    // Unloaded, and again from a cache opened anew as by another process.
    for (bool reopen : {false, true})
    {
        SCOPED_TRACE(reopen ? "reopened cache" : "same cache");
        if (reopen)
            OpenCache();
        // The CRC is checked on restored files too; a mismatch would show up as a second hit.
        WWW* restored = ORVIK_NEW(WWWCached, kMemNetwork)(url.c_str(), Version(), FilesCRC());
        bundle = Fetch(*restored);
        ASSERT_NE(nullptr, bundle) << restored->GetError();
        EXPECT_EQ(1, server.Hits());
        EXPECT_EQ(20, MainValue(*bundle));
        restored->Release();
        UnloadAssetBundle(*bundle, true);
    }
    EXPECT_EQ(0u, GetAssetBundleManager().GetRegisteredCount());
    EXPECT_FALSE(Manager().IsStreamLoaded("archive:/CAB-k1/CAB-k1"));
}

TEST_F(WWWCachedTest, ACorruptEntryIsDeletedAndDownloadedAgain)
{
    DownloadTestServer server(false, m_Served);
    ASSERT_TRUE(server.IsRunning()) << server.Failure();
    const std::string url = server.Url("/file/key.orvik");
    WWW* download = ORVIK_NEW(WWWCached, kMemNetwork)(url.c_str(), Version(), FilesCRC());
    AssetBundle* bundle = Fetch(*download);
    ASSERT_NE(nullptr, bundle) << download->GetError();
    download->Release();
    UnloadAssetBundle(*bundle, true);
    ASSERT_EQ(1, server.Hits());

    std::string damaged = ReadFileContent(m_Entry + "/CAB-k1.resS");
    // Changes one byte and leaves the size alone, so only a check of the content can notice the
    // damage.
    damaged[100] ^= 0x55;
    ASSERT_TRUE(WriteFileContent(m_Entry + "/CAB-k1.resS", damaged));
    download = ORVIK_NEW(WWWCached, kMemNetwork)(url.c_str(), Version(), FilesCRC());
    bundle = Fetch(*download);
    ASSERT_NE(nullptr, bundle) << download->GetError();
    EXPECT_EQ("", download->GetError());
    // The second hit shows that the damaged entry was refused and the bundle downloaded again.
    EXPECT_EQ(2, server.Hits());
    const std::vector<uint8_t> resource = Resource();
    EXPECT_EQ(std::string(resource.begin(), resource.end()), ReadFileContent(m_Entry + "/CAB-k1.resS")) << "the entry is fresh";
    download->Release();

    // A wrong CRC while the bundle is loaded: the entry its files come from
    // stays (no "Couldn't remove existing cached file." replacement), and the
    // fresh data fails the same check.
    download = ORVIK_NEW(WWWCached, kMemNetwork)(url.c_str(), Version(), FilesCRC() ^ 1u);
    {
        LogCapture log;
        EXPECT_EQ(nullptr, Fetch(*download));
    }
    EXPECT_NE(std::string::npos, download->GetError().find("CRC Mismatch.")) << download->GetError();
    EXPECT_EQ(std::string(resource.begin(), resource.end()), ReadFileContent(m_Entry + "/CAB-k1.resS"));
    EXPECT_TRUE(GetCachingManager().IsCached(url, Version()));
    EXPECT_EQ(20, MainValue(*bundle)) << "the loaded bundle still reads its files";
    download->Release();
    UnloadAssetBundle(*bundle, true);
}

TEST_F(WWWCachedTest, WithCachingDisabledTheBundleComesFromMemory)
{
    DownloadTestServer server(false, m_Served);
    ASSERT_TRUE(server.IsRunning()) << server.Failure();
    GetCachingManager().SetEnabled(false);
    const std::string url = server.Url("/file/key.orvik");
    WWW* download = ORVIK_NEW(WWWCached, kMemNetwork)(url.c_str(), Version(), 0);
    AssetBundle* bundle = Fetch(*download);
    ASSERT_NE(nullptr, bundle) << download->GetError();
    // Extracting again must not load the bundle a second time.
    EXPECT_EQ(bundle, ExtractAssetBundle(*download)) << "asked twice, the same bundle";
    EXPECT_EQ(20, MainValue(*bundle));
    EXPECT_FALSE(IsDirectoryCreated(m_Entry));
    EXPECT_EQ(WWW::kWWWTypeCached, download->GetType());
    {
        LogCapture log;
        EXPECT_EQ(nullptr, download->GetData());
        EXPECT_EQ(0u, download->GetSize());
        // GetData and GetSize each log the message once, hence 2.
        EXPECT_EQ(2, log.Count("WWWCached data can only be accessed using the assetBundle property!"));
    }
    download->Release();
    UnloadAssetBundle(*bundle, true);
}

// The first request only fills the cache. The second is cancelled without waiting, so it may have
// got any distance into the restore; either way no bundle, open stream or loaded entry may remain,
// and no download may start.
TEST_F(WWWCachedTest, CancelDuringARestoreUnloadsTheBundleItFound)
{
    DownloadTestServer server(false, m_Served);
    ASSERT_TRUE(server.IsRunning()) << server.Failure();
    const std::string url = server.Url("/file/key.orvik");
    WWW* download = ORVIK_NEW(WWWCached, kMemNetwork)(url.c_str(), Version(), 0);
    AssetBundle* bundle = Fetch(*download);
    ASSERT_NE(nullptr, bundle);
    download->Release();
    UnloadAssetBundle(*bundle, true);

    download = ORVIK_NEW(WWWCached, kMemNetwork)(url.c_str(), Version(), 0);
    download->Cancel();
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(0u, GetAssetBundleManager().GetRegisteredCount());
    EXPECT_FALSE(Manager().IsStreamLoaded("archive:/CAB-k1/CAB-k1"));
    EXPECT_FALSE(GetCachingManager().GetCurrentCache().IsLoaded(m_Entry));
    EXPECT_EQ(1, server.Hits());
    download->Release();
}

TEST_F(WWWCachedTest, AFailedCacheWriteCompletesFromMemoryWithOneTransfer)
{
    // Each case makes storing the entry fail in its own way: 1000 bytes cannot hold the 70000-byte
    // resource, and a file named Temp blocks the folder of that name.
    const struct
    {
        const char* name;
        std::function<void()> breakTheCache;
    } cases[] = {
        {"a quota smaller than the bundle", [] { GetCachingManager().SetMaximumDiskSpaceAvailable(1000); }},
        {"a file where the temporary folder must go",
         [] { ASSERT_TRUE(WriteFileContent(GetPlatformCachePath() + "/Temp", "not a folder")); }},
    };
    for (const auto& broken : cases)
    {
        SCOPED_TRACE(broken.name);
        // Reopening the cache restores the large quota, and deleting Temp clears what an earlier
        // case put there, so one fault is in force at a time.
        OpenCache();
        DeleteFileOrDirectory(GetPlatformCachePath() + "/Temp");
        broken.breakTheCache();
        DownloadTestServer server(false, m_Served);
        ASSERT_TRUE(server.IsRunning()) << server.Failure();
        const std::string url = server.Url("/file/key.orvik");

        LogCapture console(LogCapture::kConsole);
        WWW* download = ORVIK_NEW(WWWCached, kMemNetwork)(url.c_str(), Version(), FilesCRC());
        AssetBundle* bundle = Fetch(*download);
        ASSERT_NE(nullptr, bundle) << download->GetError();
        EXPECT_EQ("", download->GetError());
        EXPECT_EQ(20, MainValue(*bundle));
        EXPECT_EQ(1, server.Hits()) << "the one transfer serves the bundle";
        EXPECT_EQ(1, console.Count("starting www download: " + url));
        // No entry was written, so nothing can be loaded from the cache; the downloaded bytes
        // still have to pass the CRC.
        EXPECT_EQ(0, console.Count("loading from cache: " + url));
        EXPECT_FALSE(IsDirectoryCreated(m_Entry));
        download->Release();
        UnloadAssetBundle(*bundle, true);
    }
    // The last case leaves a plain file at this path, which would block later cache writes.
    DeleteFileOrDirectory(GetPlatformCachePath() + "/Temp");
}

TEST_F(WWWCachedTest, AQuitRequestEndsTheWaitForABundleFromAStalledServer)
{
    DownloadTestServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Failure();
    const std::string url = server.Url("/stall");
    WWW* download = ORVIK_NEW(WWWCached, kMemNetwork)(url.c_str(), Version(), 0);
    // Not in the cache: the restore finds nothing and the download starts,
    // and the server never answers it. A quit ends the wait for the bundle.
    AssetBundle* bundle = nullptr;
    {
        // The quit is held back until the server has seen the request, so it interrupts a running
        // download. It must come from another thread because this one is blocked in
        // ExtractAssetBundle.
        QuitSignalFromAnotherThread quit([&server] { return server.Hits() > 0; });
        LogCapture log;
        // Called without BlockUntilDone first, so the wait under test is the one inside the
        // extraction.
        bundle = ExtractAssetBundle(*download);
        EXPECT_TRUE(IsQuitRequestPending()) << "the wait ended for the quit";
    }
    EXPECT_EQ(nullptr, bundle);
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ("WWW request was cancelled", download->GetError());
    EXPECT_EQ(1, server.Hits());
    download->Release();
}
