/*
 * Drives container bytes through the caching web stream and the disk-cache file streams, then
 * checks what is left on disk: the finished entry, its information file, the index and the
 * temporary folder. The fixture starts each test with an empty cache, and the helpers reduce a run
 * to an outcome string, where "" means it was cached without an error. The runs share one file
 * name and version, so a later run in a test meets the entry an earlier one left. The last test
 * reaches the same entry through a download from a local server.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/CachingFileStreams.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Testing/DownloadTestServer.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Tools/ContainerWriter/ContainerWriter.h"

namespace
{
// The download test serves a file of this same name, so that its entry folder is m_Entry too.
const char* const kCachedBundleURL = "http://127.0.0.1/bundles/cached.orvik?x=1";

std::vector<ContainerEntry> CachedEntries()
{
    std::vector<uint8_t> big(200000);
    // The i / 253 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte
    // 256 is (1792 + 1) mod 256 = 1. A misplaced block would therefore show up when the contents
    // are compared.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7 + i / 253);
    return {{"CAB-c1", std::vector<uint8_t>(3000, 5)}, {"CAB-c1.resS", big}};
}

// Feeds the whole container through a stream made to cache; its error, or
// "" (then "in memory" when it fell back to keeping its files in memory).
std::string FeedCachingStream(const std::vector<uint8_t>& bytes, const Hash128& version, uint32_t crc = 0)
{
    OrvikWebStream* stream = ORVIK_NEW(OrvikWebStream, kMemFile)(kCachedBundleURL, version, crc);
    stream->FeedDownloadData(bytes.data(), bytes.size(), true);
    // Decompression may still be running on its thread, so the error and the caching state are
    // read only after this wait.
    stream->WaitForThreadDecompression();
    std::string outcome = stream->IsFailed() ? stream->GetError() : std::string();
    if (!stream->IsFailed() && !stream->IsCaching())
    {
        FileStream* files = stream->GetFileStream();
        FileStream::Data entry;
        std::string written;
        // Being flagged as in memory is not enough: the entry must also be found and read back
        // through its path. The 200000 is the size CachedEntries() gives this file, so the two
        // must change together.
        const bool kept = files != nullptr && files->IsKeptInMemory() && files->Find("CAB-c1.resS", &entry) &&
                          ReadStringFromFile(written, entry.writtenPath) && written.size() == 200000;
        outcome = kept ? "in memory" : "fell back, but the files are not in memory";
    }
    // The files and their paths belong to the running stream, so they are read before this
    // release; outcome is a string of its own and outlives it.
    stream->Release();
    return outcome;
}

// The error of a disk-cache file stream fed the container's data directly.
std::string DiskCacheFileStreamError(const std::vector<uint8_t>& bytes, const Hash128& version)
{
    OrvikWebStreamHeader header;
    if (OrvikWebStream::ParseStreamHeader(header, bytes.data(), bytes.data() + bytes.size()) != OrvikWebStream::kHeaderParsed)
        return "no header";
    // One branch is cast to the base type because the two pointer types have no common type for
    // the conditional operator otherwise.
    FileStream* files = header.compressed
                            ? static_cast<FileStream*>(ORVIK_NEW(CompressedFileStreamDiskCache, kMemFile)(kCachedBundleURL, version))
                            : ORVIK_NEW(UncompressedFileStreamDiskCache, kMemFile)(kCachedBundleURL, version);
    // The uncompressed stream is told its size up front. The header is not fed to it, so it is
    // taken off: a 1000-byte file with a 60-byte header leaves 940.
    if (!header.compressed)
        static_cast<UncompressedFileStream*>(files)->SetTotalSize(uint64_t(header.fileSize) - header.headerSize);
    files->Feed(bytes.data() + header.headerSize, bytes.size() - header.headerSize);
    // Copied before the stream that reports it is deleted.
    const std::string error = files->GetError();
    ORVIK_DELETE(files, kMemFile);
    return error;
}

// A missing Temp folder and an empty one both give an empty set, so the tests need not tell them
// apart.
std::set<std::string> TempFolders()
{
    std::set<std::string> members;
    const std::string temp = GetPlatformCachePath() + "/Temp";
    if (IsDirectoryCreated(temp))
        GetFolderContentsAtPath(temp, members);
    return members;
}

class CachingFileStreamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old manager goes first, so that none is still working on the folder deleted next.
        DestroyCachingManager();
        DeleteFileOrDirectory(GetPlatformCachePath());
        GetCachingManager().SetCurrentCache("stream-cache", INT64_MAX);
        GetCachingManager().GetCurrentCache().WaitForIndex();
        m_Entry = GetCachingManager().GetCurrentCache().GetFolder(Cache::URLToPath(kCachedBundleURL, Version()), false);
    }
    void TearDown() override { DestroyCachingManager(); }
    static Hash128 Version()
    {
        const uint8_t bytes[4] = {1, 2, 3, 4};
        return Hash128(bytes, sizeof(bytes));
    }
    std::string m_Entry;
};
} // namespace

TEST_F(CachingFileStreamsTest, BothKindsMoveAFinishedEntryIntoTheCache)
{
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "OrvikWeb" : "OrvikRaw");
        ContainerOptions options;
        options.compressed = compressed;
        const std::vector<ContainerEntry> entries = CachedEntries();
        // Made anew in each round, so that the count of one below covers this round's message
        // alone.
        LogCapture console(LogCapture::kConsole);
        // The second round replaces the entry the first one left.
        ASSERT_EQ("", FeedCachingStream(WriteContainer(entries, options), Version()));
        EXPECT_EQ(1, console.Count(std::string(kCachedBundleURL) + " cached to " + m_Entry));
        std::vector<std::string> names;
        int64_t time = 0;
        ASSERT_TRUE(CachingManager::ReadInfoFile(m_Entry, &time, &names));
        EXPECT_EQ((std::vector<std::string>{"CAB-c1", "CAB-c1.resS"}), names);
        // The entry was stamped a little before this reading of the clock, hence the slack of 60.
        EXPECT_GE(time, CachingManager::GenerateTimeStamp() - 60);
        for (const ContainerEntry& entry : entries)
            EXPECT_EQ(std::string(entry.bytes.begin(), entry.bytes.end()), ReadFileContent(m_Entry + "/" + entry.name)) << entry.name;
        EXPECT_FALSE(IsFileCreated(m_Entry + "/__lock"));
        EXPECT_TRUE(TempFolders().empty());
        const std::vector<Cache::CachedFile> index = GetCachingManager().GetCurrentCache().GetEntries();
        ASSERT_FALSE(index.empty());
        // The entry written last stands at the end of the index, also when it replaced an older
        // one.
        EXPECT_EQ(m_Entry, index.back().path);
        EXPECT_EQ(int64_t(GetFolderSizeRecursive(m_Entry)), index.back().size) << "the files and the information file";
        EXPECT_TRUE(GetCachingManager().IsCached(kCachedBundleURL, Version()));
    }
}

TEST_F(CachingFileStreamsTest, FailuresLeaveNoEntryAndNoTemporaryFolder)
{
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "OrvikWeb" : "OrvikRaw");
        ContainerOptions options;
        options.compressed = compressed;
        const std::vector<uint8_t> bytes = WriteContainer(CachedEntries(), options);
        // The first round ends with the quota at 1000; without this, the second would not have
        // room to cache when it reaches the CRC case.
        GetCachingManager().SetMaximumDiskSpaceAvailable(INT64_MAX);
        EXPECT_NE(std::string::npos, FeedCachingStream(bytes, Version(), 1).find("CRC Mismatch."));
        EXPECT_FALSE(IsDirectoryCreated(m_Entry));
        EXPECT_TRUE(TempFolders().empty());

        // No room in the cache: the file stream fails, and the web stream
        // keeps the files in memory instead.
        GetCachingManager().SetMaximumDiskSpaceAvailable(1000);
        // The two files hold 3000 + 200000 = 203000 bytes, far above the quota of 1000.
        EXPECT_EQ("Not enough space in cache to write file.", DiskCacheFileStreamError(bytes, Version()));
        EXPECT_EQ("in memory", FeedCachingStream(bytes, Version()));
        EXPECT_FALSE(IsDirectoryCreated(m_Entry));
        EXPECT_TRUE(TempFolders().empty());
    }
}

TEST_F(CachingFileStreamsTest, AnEntryInUseIsNotReplaced)
{
    const std::vector<uint8_t> bytes = WriteContainer(CachedEntries());
    ASSERT_EQ("", FeedCachingStream(bytes, Version()));
    // While the entry counts as loaded, the file stream reports the failed replacement itself, and
    // the web stream turns the same condition into its in-memory fallback.
    GetCachingManager().DidLoadAssetBundle(m_Entry);
    EXPECT_EQ("Couldn't remove existing cached file.", DiskCacheFileStreamError(bytes, Version()));
    EXPECT_EQ("in memory", FeedCachingStream(bytes, Version()));
    EXPECT_TRUE(GetCachingManager().IsCached(kCachedBundleURL, Version())) << "the loaded entry stays";
    GetCachingManager().DidUnloadAssetBundle(m_Entry);
    // The same bytes are cached again once the entry is unloaded, so the refusal lasts only as
    // long as the use.
    EXPECT_EQ("", FeedCachingStream(bytes, Version()));
}

TEST_F(CachingFileStreamsTest, ACachedDownloadWritesItsEntryWhileItArrives)
{
    // Keeps the request to the local server from being sent through a proxy set in the
    // environment.
    ClearProxyEnvironment();
    const std::string folder = MakeTempFolder(ScratchFolder("cached-downloads"), "served");
    ASSERT_TRUE(WriteContainerToFile(folder + "/cached.orvik", CachedEntries()));
    DownloadTestServer server(false, folder);
    ASSERT_TRUE(server.IsRunning()) << server.Failure();

    // The query does not count: the entry is the one of the file name.
    WWW* download = WWW::Create(server.Url("/file/cached.orvik?x=1").c_str(), nullptr, -1, WWW::WWWHeaders(), true, Version());
    download->BlockUntilDone();
    EXPECT_EQ("", download->GetError());
    EXPECT_TRUE(download->IsCached());
    EXPECT_TRUE(download->IsDone());
    download->Release();
    EXPECT_TRUE(GetCachingManager().IsCached("cached.orvik", Version()));
    EXPECT_TRUE(IsFileCreated(m_Entry + "/__info"));
    EXPECT_TRUE(IsFileCreated(m_Entry + "/CAB-c1.resS"));
    EXPECT_TRUE(TempFolders().empty());
}
