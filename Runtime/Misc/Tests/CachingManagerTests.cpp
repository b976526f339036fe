/*
 * Checks the cache's bookkeeping against real folders: entry names, information files, what the
 * index scan accepts or deletes, what eviction and cleaning may remove, and where the cache root
 * lies. The manager is a single shared object, so the fixture destroys it and deletes the root
 * around each test; most tests then lay out folders first, ask for the manager, wait for the index
 * thread and compare the disk with what is expected. A child process holding a file lock plays
 * another running program. Folders outside the root are recorded before and after, to show that
 * nothing in them changed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <sys/stat.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Misc/ApplicationDataPaths.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"

namespace
{
// sha1sum of the bytes, through the command-line tool.
std::string Sha1sumOf(const std::string& text)
{
    const std::string path = ScratchFolder("caching") + "/sha1-input";
    WriteFileContent(path, text);
    FILE* pipe = popen(("sha1sum '" + path + "'").c_str(), "r");
    // Room for the 40 hex digits and a terminating zero; the file name that sha1sum prints after
    // them is not read.
    char digest[41] = {0};
    // A short read, as when the tool cannot run, gives an empty string instead of part of a
    // digest. The entry name test asserts the length of 40 first, so this shows up there and not
    // as a wrong name.
    if (pipe == nullptr || std::fread(digest, 1, 40, pipe) != 40)
        digest[0] = '\0';
    if (pipe != nullptr)
        pclose(pipe);
    return digest;
}

// Another process holding an exclusive flock on a file (util-linux flock).
class ForeignLock
{
public:
    explicit ForeignLock(const std::string& file) : m_File(file)
    {
        // The lock has to belong to another process, so the child becomes the flock tool, which
        // holds the lock while its sleep runs. With -o the sleep does not inherit the lock's
        // descriptor, so the lock ends with flock itself.
        m_Pid = fork();
        if (m_Pid == 0)
        {
            // Its own process group: flock's child (the sleep) goes with it,
            // rather than outliving the test with its output pipe open.
            setpgid(0, 0);
            execlp("flock", "flock", "-o", "-x", file.c_str(), "sleep", "60", static_cast<char*>(nullptr));
            // Reached only when flock could not be started. _exit leaves without running the exit
            // handlers and stream flushing the child copied from the test process.
            _exit(127);
        }
        // Parent and child both set the group, because either may run first; the destructor needs
        // the group to exist before it signals it.
        if (m_Pid > 0)
            setpgid(m_Pid, m_Pid);
        // The lock is taken in the other process at an unknown moment, so this polls, at most 500
        // times 10 ms or about five seconds, and then goes on without reporting anything.
        for (int i = 0; i < 500 && !IsCacheFolderInUse(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~ForeignLock()
    {
        if (m_Pid > 0)
        {
            // A negative id signals the whole process group, which reaches both flock and its
            // sleep.
            kill(-m_Pid, SIGTERM);
            int status = 0;
            // Collects the child's exit status, so that no zombie process stays behind.
            waitpid(m_Pid, &status, 0);
            // The lock is gone with its holder; wait (bounded) until this
            // process sees it free, so that the next step starts unlocked.
            for (int i = 0; i < 500 && IsCacheFolderInUse(m_File); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    std::string m_File;
    // Stays -1 when fork fails. The destructor's test for a positive id matters then, as negating
    // -1 would send the signal to process 1.
    int m_Pid = -1;
};

Hash128 VersionHash(uint8_t first)
{
    // The remaining 13 bytes are zero. The 0x0a needs a leading zero in hex, so a digit lost in
    // the version's text would change the digest: VersionHash(1) reads 010aff and then 26 zeros.
    uint8_t bytes[16] = {first, 0x0a, 0xff};
    return Hash128(bytes, sizeof(bytes));
}

class CachingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DestroyCachingManager();
        m_Root = GetPlatformCachePath();
        // With an empty root, the paths built from it below would start at the file system's root.
        ASSERT_FALSE(m_Root.empty());
        // The root is deleted and not made again, so a test can put what it needs there, even a
        // link in place of the root itself.
        DeleteFileOrDirectory(m_Root);
    }
    void TearDown() override { DestroyCachingManager(); }

    // An entry folder with a file of the given size and an information file.
    std::string MakeEntry(const std::string& cacheFolder, const std::string& name, size_t size, int64_t time, bool withInfo = true)
    {
        const std::string folder = cacheFolder + "/" + name;
        CreateDirectoryRecursive(folder);
        WriteFileContent(folder + "/CAB-" + name, std::string(size, 'x'));
        // Without an information file the time argument has no effect, and the scan does not take
        // the folder as an entry.
        if (withInfo)
            CachingManager::WriteInfoFile(folder, {"CAB-" + name}, time);
        return folder;
    }

    std::string m_Root;
};
} // namespace

TEST_F(CachingTest, EntryFolderNamesAreTheSha1OfTheFileNameAndVersion)
{
    const Hash128 version = VersionHash(0x01);
    std::string versionHex;
    for (uint8_t byte : version.hashData.bytes)
    {
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02x", byte);
        versionHex += hex;
    }
    // The expected name is worked out apart from the cache code: SHA-1 of the file name directly
    // followed by the version's 32 hex digits. Host, folders and query play no part, which is why
    // two different URLs below share it.
    const std::string expected = Sha1sumOf("hero.orvik" + versionHex);
    ASSERT_EQ(40u, expected.size());
    EXPECT_EQ(expected, Cache::URLToPath("http://one.example/a/b/hero.orvik", version));
    EXPECT_EQ(expected, Cache::URLToPath("https://two.example/other/hero.orvik?token=1&x=y", version));
    // A default version adds nothing to the hashed text, not even 32 zeros.
    EXPECT_EQ(Sha1sumOf("hero.orvik"), Cache::URLToPath("http://one.example/hero.orvik", Hash128()));
    EXPECT_EQ(Sha1sumOf("hero.orvik"), Cache::URLToPath("hero.orvik", Hash128()));
    EXPECT_NE(expected, Cache::URLToPath("http://one.example/hero.orvik", VersionHash(0x02)));
}

TEST_F(CachingTest, EntryInformationFilesReadBackOnlyWhenComplete)
{
    const std::string folder = ScratchFolder("caching") + "/info";
    CreateDirectoryRecursive(folder);
    struct Case
    {
        const char* text;
        bool ok;
        std::vector<std::string> names;
    };
    // The lines are -1, the time, the number of names and then the names. Blank lines are skipped
    // and names past the count are ignored, but a count of 2 with one name, a count of 0 or a
    // first line other than -1 makes the file invalid. One bad name rejects the whole list, even
    // after a good one.
    const Case cases[] = {
        {"-1\n1700000000\n2\na\nb\n", true, {"a", "b"}},
        {"-1\n1700000000\n2\na\n", false, {}},
        {"-1\n1700000000\n1\na\nb\n", true, {"a"}},
        {"5\n1700000000\n1\na\n", false, {}},
        {"-1\n\n\n1700000000\n\n1\n\na", true, {"a"}},
        {"-1\n1700000000\n0\n", false, {}},
        {"", false, {}},
        // Names that would reach outside the entry folder.
        {"-1\n1700000000\n1\n../outside\n", false, {}},
        {"-1\n1700000000\n1\n/etc/passwd\n", false, {}},
        {"-1\n1700000000\n1\n..\n", false, {}},
        {"-1\n1700000000\n1\na\\b\n", false, {}},
        {"-1\n1700000000\n2\ngood\n.\n", false, {}},
        // The folder's own files.
        {"-1\n1700000000\n1\n__lock\n", false, {}},
        {"-1\n1700000000\n2\ngood\n__info\n", false, {}},
        {"-1\n1700000000\n1\nCR\r\n", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(WriteFileContent(folder + "/__info", c.text));
        LogCapture log;
        std::vector<std::string> names;
        int64_t time = 0;
        EXPECT_EQ(c.ok, CachingManager::ReadInfoFile(folder, &time, &names));
        if (c.ok)
        {
            EXPECT_EQ(c.names, names);
            EXPECT_EQ(1700000000, time);
        }
    }
    // The time alone needs only two lines.
    ASSERT_TRUE(WriteFileContent(folder + "/__info", "-1\n-5\n"));
    int64_t time = 0;
    // Passing null for the names stops the need for a count line, and the negative time comes back
    // unchanged.
    EXPECT_TRUE(CachingManager::ReadInfoFile(folder, &time, nullptr));
    EXPECT_EQ(-5, time);

    // Names that would break the list or name the folder's own files are
    // refused where they enter, and nothing is written.
    for (const char* name : {"../escape", "two\nlines", "__lock", "__info"})
    {
        SCOPED_TRACE(name);
        LogCapture log;
        // The valid "ok" before the bad name does not help: the call returns 0, logs one error and
        // leaves the text from the step above in the file.
        EXPECT_EQ(0, CachingManager::WriteInfoFile(folder, {"ok", name}, 1));
        EXPECT_EQ(1u, log.Errors().size());
        EXPECT_EQ(std::string("-1\n-5\n"), ReadFileContent(folder + "/__info")) << "nothing written";
    }
    const int written = CachingManager::WriteInfoFile(folder, {"x", "y"}, 42);
    EXPECT_EQ("-1\n42\n2\nx\ny\n", ReadFileContent(folder + "/__info"));
    // The result is the number of bytes written, here 3 + 3 + 2 + 2 + 2 = 12.
    EXPECT_EQ(int(std::string("-1\n42\n2\nx\ny\n").size()), written);
}

TEST_F(CachingTest, TheIndexThreadCountsEntriesAndEvictionTakesTheLeastRecentlyUsed)
{
    const std::string cacheName = "evict-cache";
    const std::string cacheFolder = m_Root + "/" + cacheName;
    const int64_t now = CachingManager::GenerateTimeStamp();
    // The folders are laid out before the manager is first asked for, so that its scan finds them
    // all. The time offsets, from 300 down to 100 back, set the order in which they may be
    // evicted.
    const std::string noInfo = MakeEntry(cacheFolder, "noinfo", 100, 0, false);
    const std::string oldest = MakeEntry(cacheFolder, "oldest", 1000, now - 300);
    const std::string locked = MakeEntry(cacheFolder, "locked", 1000, now - 200);
    const std::string loaded = MakeEntry(cacheFolder, "loaded", 1000, now - 150);
    const std::string newest = MakeEntry(cacheFolder, "newest", 1000, now - 100);
    const std::string expired = MakeEntry(cacheFolder, "expired", 1000, now - Cache::kMaxExpirationDelay - 10);

    CachingManager& manager = GetCachingManager();
    manager.SetCurrentCache(cacheName, INT64_MAX);
    Cache& cache = manager.GetCurrentCache();
    cache.WaitForIndex();
    ASSERT_TRUE(manager.GetIsReady());
    EXPECT_FALSE(IsDirectoryCreated(expired)) << "an expired entry is deleted by the scan";
    const std::vector<Cache::CachedFile> entries = cache.GetEntries();
    // A folder without an information file is not an entry of the cache.
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ(oldest, entries[0].path);
    EXPECT_EQ(newest, entries[3].path);
    const uint64_t used = cache.GetBytesUsed();
    // Multiplying one folder's size by four works only because the four names all have six letters
    // and their data files 1000 bytes, so their information files are equally long too. A name of
    // another length would break this check.
    EXPECT_EQ(uint64_t(4 * GetFolderSizeRecursive(oldest)), used);
    EXPECT_TRUE(IsFileCreated(cacheFolder + "/__info"));

    ForeignLock foreign(locked + "/__lock");
    ASSERT_TRUE(IsCacheFolderInUse(locked));
    manager.DidLoadAssetBundle(loaded);

    // Room for 1000 more bytes under a quota of the bytes used: the oldest
    // goes, the folder that is no entry stays.
    manager.SetMaximumDiskSpaceAvailable(int64_t(used));
    // The quota equals the bytes used, so 1000 bytes must go. One entry is 1000 bytes plus its
    // information file, so removing the oldest is enough.
    EXPECT_TRUE(cache.FreeSpace(1000));
    EXPECT_TRUE(IsDirectoryCreated(noInfo));
    EXPECT_FALSE(IsDirectoryCreated(oldest));
    EXPECT_TRUE(IsDirectoryCreated(locked));
    EXPECT_TRUE(IsDirectoryCreated(loaded));
    EXPECT_TRUE(IsDirectoryCreated(newest)) << "the newest was not needed";

    // The newest goes next; what is left is locked or loaded: no room.
    EXPECT_FALSE(cache.FreeSpace(uint64_t(used) * 2));
    EXPECT_FALSE(IsDirectoryCreated(newest));
    EXPECT_TRUE(IsDirectoryCreated(locked));
    EXPECT_TRUE(IsDirectoryCreated(loaded));
    EXPECT_TRUE(IsDirectoryCreated(noInfo));

    // A quota below the bytes used is no room at all.
    manager.SetMaximumDiskSpaceAvailable(1);
    // The locked and loaded entries remain, about 2000 bytes against a quota of 1, and neither may
    // be removed.
    EXPECT_FALSE(cache.FreeSpace(1));
    EXPECT_TRUE(IsDirectoryCreated(locked));
}

namespace
{
bool IsSymbolicLink(const std::string& path)
{
    struct stat st;
    // lstat looks at the link itself, where stat would report on its target; a missing path gives
    // false.
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Every member below a folder, links not followed: its path, kind, mode,
// owner and contents (a file's bytes, a link's target).
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> members;
    std::set<std::string> listed;
    GetDeepFolderContentsAtPath(folder, listed);
    // The listing holds only what is below the folder, so the folder is added to catch a change to
    // its own mode or owner.
    listed.insert(folder);
    for (const std::string& path : listed)
    {
        struct stat st;
        // A path that cannot be examined is left out of the map, so a member that has vanished
        // makes two snapshots differ.
        if (lstat(path.c_str(), &st) != 0)
            continue;
        // st_mode carries the kind of member as well as its permissions, so one number covers
        // both.
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " ";
        if (S_ISLNK(st.st_mode))
        {
            char target[4096];
            const ssize_t n = readlink(path.c_str(), target, sizeof(target));
            // readlink adds no terminating zero, so the length comes from its result; a failure,
            // -1, gives an empty target.
            what += "-> " + std::string(target, n > 0 ? size_t(n) : 0);
        }
        else if (S_ISREG(st.st_mode))
            what += ReadFileContent(path);
        members[path] = what;
    }
    return members;
}

// Another folder outside the cache root: an old entry look-alike with an
// information file, a plain folder and an expired cache's information file.
std::string MakeOutsideFolder(const std::string& name)
{
    const std::string outside = ScratchFolder(name);
    CreateDirectoryRecursive(outside + "/lookalike");
    // The time of 1000 is long past, so a scan that took this folder for an entry would have
    // reason to delete it.
    CachingManager::WriteInfoFile(outside + "/lookalike", {"CAB-x"}, 1000);
    WriteFileContent(outside + "/lookalike/CAB-x", std::string(5000, 'o'));
    CreateDirectoryRecursive(outside + "/plain/inner");
    WriteFileContent(outside + "/plain/inner/data", "precious");
    // The same text makes the scan delete expired-cache in the temporary folder test below, so it
    // is real bait here.
    WriteFileContent(outside + "/__info", "1000\n1\n0\n");
    return outside;
}
} // namespace

TEST_F(CachingTest, TheCacheTouchesOnlyItsOwnEntriesAndNeverFollowsALink)
{
    LogCapture log;
    const int64_t now = CachingManager::GenerateTimeStamp();
    const std::string outside = MakeOutsideFolder("caching-outside-entries");
    const auto before = Snapshot(outside);

    // A cache holding one entry, a folder that is no entry, one whose
    // information file is not one, and a link to the outside folder's
    // look-alike entry.
    const std::string cacheFolder = m_Root + "/mixed-cache";
    const std::string entry = MakeEntry(cacheFolder, "entry", 1000, now - 100);
    const std::string stranger = MakeEntry(cacheFolder, "stranger", 1000, 0, false);
    const std::string garbled = MakeEntry(cacheFolder, "garbled", 1000, 0, false);
    WriteFileContent(garbled + "/__info", "not an information file\n");
    // The link's target would pass as an entry, with a valid information file, so only its being a
    // link keeps it out of the index.
    ASSERT_EQ(0, symlink((outside + "/lookalike").c_str(), (cacheFolder + "/linked").c_str()));

    CachingManager& manager = GetCachingManager();
    manager.SetCurrentCache("mixed-cache", INT64_MAX);
    Cache& cache = manager.GetCurrentCache();
    cache.WaitForIndex();
    ASSERT_EQ(1u, cache.GetEntries().size());
    EXPECT_EQ(entry, cache.GetEntries()[0].path);
    // A quota of 0 and a request for 1 GiB push eviction as far as it will go: the one indexed
    // entry is removed and everything else in the folder stays.
    manager.SetMaximumDiskSpaceAvailable(0);
    EXPECT_FALSE(cache.FreeSpace(1u << 30));
    EXPECT_FALSE(IsDirectoryCreated(entry));
    EXPECT_TRUE(IsFileCreated(stranger + "/CAB-stranger"));
    EXPECT_TRUE(IsFileCreated(garbled + "/CAB-garbled"));
    EXPECT_TRUE(IsSymbolicLink(cacheFolder + "/linked"));
    EXPECT_EQ(before, Snapshot(outside));

    // A cache folder that is itself a link to the outside folder: refused,
    // nothing is indexed, evicted, expired or written there.
    ASSERT_EQ(0, symlink(outside.c_str(), (m_Root + "/linked-cache").c_str()));
    manager.SetCurrentCache("linked-cache", INT64_MAX);
    manager.GetCurrentCache().WaitForIndex();
    EXPECT_FALSE(manager.IsAvailable());
    EXPECT_TRUE(log.Contains("linked-cache is a link or not a folder of this user's own"));
    EXPECT_TRUE(manager.GetCurrentCache().GetEntries().empty());
    manager.SetMaximumDiskSpaceAvailable(0);
    EXPECT_FALSE(manager.GetCurrentCache().FreeSpace(1u << 30));
    // From here to Reset, the calls cover setting the delay, cleaning, expiring, listing and
    // disposing. A single snapshot after them shows whether any reached through the link.
    manager.GetCurrentCache().SetExpirationDelay(1000);
    EXPECT_FALSE(manager.CleanCache("linked-cache"));
    GetGlobalCachingManager().ClearAllExpiredCaches();
    GetGlobalCachingManager().GetCacheIndices();
    GetGlobalCachingManager().Dispose();
    manager.Reset();
    EXPECT_TRUE(IsSymbolicLink(m_Root + "/linked-cache"));
    EXPECT_EQ(before, Snapshot(outside));
}

TEST_F(CachingTest, ACacheRootThatIsALinkIsRefused)
{
    LogCapture log;
    const std::string outside = MakeOutsideFolder("caching-outside-root");
    // Temporary folder names have 32 characters, so this one has the form that ClearTempFolder
    // would look for if the root were followed.
    CreateDirectoryRecursive(outside + "/Temp/0123456789abcdef0123456789abcdef");
    WriteFileContent(outside + "/Temp/0123456789abcdef0123456789abcdef/data", "temporary");
    const auto before = Snapshot(outside);
    const std::string root = m_Root;
    // SetUp removed the root, and its parent may be missing too; symlink needs the parent to exist
    // and the root's name to be free.
    CreateDirectoryRecursive(DeleteLastPathNameComponent(root));
    ASSERT_EQ(0, symlink(outside.c_str(), root.c_str()));

    // The path function itself returns "" for a linked root, so the test goes on with the path
    // SetUp obtained before the link was made.
    EXPECT_EQ("", GetPlatformCachePath());
    CachingManager& manager = GetCachingManager();
    manager.Reset();
    EXPECT_FALSE(manager.IsAvailable());
    EXPECT_TRUE(log.Contains("is a link or not a folder of this user's own; caching is off"));
    EXPECT_EQ("", manager.GetTempFolder());
    manager.ClearTempFolder();
    GetGlobalCachingManager().ClearAllExpiredCaches();
    EXPECT_FALSE(manager.CleanCache("lookalike"));
    EXPECT_EQ(before, Snapshot(outside));
    // unlink removes the link and not its target. Were it left, the next SetUp would get an empty
    // root and fail its assertion.
    unlink(root.c_str());
}

TEST_F(CachingTest, MarkAsUsedMovesTheEntryToTheEnd)
{
    const std::string cacheFolder = m_Root + "/used-cache";
    const int64_t now = CachingManager::GenerateTimeStamp();
    // The folder takes the name the cache derives from the URL, because IsCached and MarkAsUsed
    // look it up by that name.
    const std::string name = Cache::URLToPath("http://h/a.orvik", Hash128());
    const std::string first = MakeEntry(cacheFolder, name, 10, now - 500);
    MakeEntry(cacheFolder, "other", 10, now - 400);
    CachingManager& manager = GetCachingManager();
    manager.SetCurrentCache("used-cache", INT64_MAX);
    manager.GetCurrentCache().WaitForIndex();
    ASSERT_EQ(first, manager.GetCurrentCache().GetEntries().front().path);
    // Another host with the same file name finds the same entry, as the host is not part of the
    // name.
    EXPECT_TRUE(manager.IsCached("http://other/a.orvik", Hash128()));
    EXPECT_FALSE(manager.IsCached("http://h/b.orvik", Hash128()));
    EXPECT_TRUE(manager.MarkAsUsed("http://h/a.orvik", Hash128()));
    EXPECT_EQ(first, manager.GetCurrentCache().GetEntries().back().path);
    int64_t time = 0;
    // Being used is also recorded on disk: the time in the information file moves from now - 500
    // to now or later, and that time sets the order at the next scan.
    EXPECT_TRUE(CachingManager::ReadInfoFile(first, &time, nullptr));
    EXPECT_GE(time, now);
}

TEST_F(CachingTest, ScansDeleteExpiredCachesAndClearUnlockedTemporaryFolders)
{
    CreateDirectoryRecursive(m_Root + "/expired-cache/entry");
    WriteFileContent(m_Root + "/expired-cache/__info", "1000\n1\n0\n");
    CreateDirectoryRecursive(m_Root + "/no-info-cache/entry");
    CreateDirectoryRecursive(m_Root + "/future-cache");
    WriteFileContent(m_Root + "/future-cache/__info", std::to_string(CachingManager::GenerateTimeStamp() + 1000) + "\n1\n0\n");

    // Asking for the manager already deletes expired caches, so the checks below follow with no
    // wait for the index.
    CachingManager& manager = GetCachingManager();
    EXPECT_FALSE(IsDirectoryCreated(m_Root + "/expired-cache"));
    EXPECT_TRUE(IsDirectoryCreated(m_Root + "/no-info-cache/entry"));
    EXPECT_TRUE(IsDirectoryCreated(m_Root + "/future-cache"));
    std::vector<Cache*>& caches = GetGlobalCachingManager().GetCacheIndices();
    EXPECT_EQ(2u, caches.size());

    const std::string free = manager.GetTempFolder();
    const std::string held = manager.GetTempFolder();
    ASSERT_FALSE(free.empty());
    ASSERT_NE(free, held);
    EXPECT_EQ(0u, free.find(m_Root + "/Temp/"));
    // "/Temp/" adds 6 characters to the root, and the folder's own name has 32.
    EXPECT_EQ(m_Root.size() + 6 + 32, free.size());
    // A lock file that no process holds does not protect its folder: what counts is the lock, not
    // the file.
    WriteFileContent(free + "/__lock", "");
    WriteFileContent(held + "/data", "d");
    {
        // The lock ends with this block, so the second ClearTempFolder finds the folder free and
        // removes it.
        ForeignLock foreign(held + "/__lock");
        manager.ClearTempFolder();
        EXPECT_FALSE(IsDirectoryCreated(free));
        EXPECT_TRUE(IsFileCreated(held + "/data")) << "locked by another process";
    }
    manager.ClearTempFolder();
    EXPECT_FALSE(IsDirectoryCreated(held));
}

TEST_F(CachingTest, CleaningRefusesPathsOutsideTheRoot)
{
    CreateDirectoryRecursive(m_Root + "/victim/entry");
    const std::string outside = ScratchFolder("caching-outside");
    WriteFileContent(outside + "/keep", "k");
    CachingManager& manager = GetCachingManager();
    // Besides empty, absolute and climbing paths, any "." component is refused, even in
    // "victim/./entry", which would stay inside the root.
    for (const char* path : {"", "/tmp", "..", "../caching-outside", "victim/../..", ".", "victim/./entry"})
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(manager.CleanCache(path));
    }
    EXPECT_TRUE(IsFileCreated(outside + "/keep"));
    EXPECT_TRUE(IsDirectoryCreated(m_Root + "/victim/entry"));
    {
        // A lock on one entry is enough to stop the cleaning of the whole cache, and the locked
        // folder is released at the end of the block.
        ForeignLock foreign(m_Root + "/victim/entry/__lock");
        EXPECT_FALSE(manager.CleanCache("victim")) << "in use by another process";
    }
    EXPECT_TRUE(manager.CleanCache("victim"));
    EXPECT_FALSE(IsDirectoryCreated(m_Root + "/victim"));
}

TEST_F(CachingTest, ExpirationDelaysAreClamped)
{
    CachingManager& manager = GetCachingManager();
    LogCapture log;
    manager.GetCurrentCache().SetExpirationDelay(20000000);
    EXPECT_EQ(12960000, manager.GetExpirationDelay());
    EXPECT_EQ(1, log.Count("Cache expiration may not be higher then 12960000"));
    // A value under the limit is taken as it stands: 20000000 was lowered to 12960000 with one
    // message, while 100 stays 100.
    manager.GetCurrentCache().SetExpirationDelay(100);
    EXPECT_EQ(100, manager.GetExpirationDelay());
}

TEST_F(CachingTest, WithoutHomeCachingIsDisabledAndNothingIsTouched)
{
    // Kept as a string, because the pointer from getenv need not stay valid once the variable is
    // changed below.
    const std::string home = std::getenv("HOME");
    // A working folder with members a scan of "" would delete or evict.
    const std::string work = ScratchFolder("caching-work");
    CreateDirectoryRecursive(work + "/Temp/abc");
    CreateDirectoryRecursive(work + "/old");
    WriteFileContent(work + "/old/__info", "1000\n1\n0\n");
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
    // With an empty root, relative paths would resolve against the working folder, so the test
    // moves to one whose loss it can detect. The working folder and HOME belong to the whole
    // process and are put back at the end.
    ASSERT_EQ(0, chdir(work.c_str()));
    // The casts give both values one type, without which the braced list could not be deduced.
    for (const char* value : {static_cast<const char*>(""), static_cast<const char*>(nullptr)})
    {
        if (value != nullptr)
            setenv("HOME", value, 1);
        else
            unsetenv("HOME");
        // The manager is rebuilt in each round so that it meets the changed HOME; one made earlier
        // could hold on to its root.
        DestroyCachingManager();
        CachingManager& manager = GetCachingManager();
        EXPECT_FALSE(manager.IsAvailable());
        EXPECT_EQ("", manager.GetTempFolder());
        EXPECT_FALSE(manager.CleanCache("old"));
        EXPECT_TRUE(GetGlobalCachingManager().GetCacheIndices().empty());
    }
    ASSERT_EQ(0, chdir(previous));
    setenv("HOME", home.c_str(), 1);
    EXPECT_TRUE(IsDirectoryCreated(work + "/Temp/abc"));
    EXPECT_TRUE(IsFileCreated(work + "/old/__info"));
}

TEST_F(CachingTest, TheLegacyCacheFolderIsTakenOnlyWhenItExists)
{
    PlayerSettings settings;
    settings.companyName = "My Co.";
    settings.productName = "Game: 2";
    settings.bundleIdentifier = "com.example.cachegame";
    // The settings are a local object, so the pointer is cleared before the test returns.
    SetPlayerSettingsPtr(&settings);
    // The conversion edits its argument in place, so it works on copies and leaves the settings as
    // they were.
    std::string company = settings.companyName, product = settings.productName;
    ConvertToLegalPathNameBroken(company);
    ConvertToLegalPathNameBroken(product);
    const std::string legacy = "Orvik/" + company + "_" + product;
    EXPECT_EQ(legacy, GetDefaultApplicationIdentifierForCache(true));
    EXPECT_EQ("com.example.cachegame", GetDefaultApplicationIdentifierForCache(false));

    struct Case
    {
        bool legacyExists;
        std::string expected;
    };
    // The round without the legacy folder has to come first, since the folder made in the second
    // round stays.
    for (const Case& c : {Case{false, "com.example.cachegame"}, Case{true, legacy}})
    {
        SCOPED_TRACE(c.expected);
        if (c.legacyExists)
        {
            ASSERT_TRUE(CreateDirectoryRecursive(m_Root + "/" + legacy));
        }
        // The default cache is chosen when the manager is made, so it is destroyed to have the
        // choice made again.
        DestroyCachingManager();
        CachingManager& manager = GetCachingManager();
        manager.GetCurrentCache().WaitForIndex();
        EXPECT_EQ(c.expected, manager.GetCurrentCache().GetPath());
        EXPECT_EQ(m_Root + "/" + c.expected + "/x", manager.GetCurrentCache().GetFolder("x", false));
    }
    DestroyCachingManager();
    SetPlayerSettingsPtr(nullptr);
}

TEST_F(CachingTest, FolderSizesCountFilesBelowWithoutFollowingLinks)
{
    const std::string folder = ScratchFolder("caching-size") + "/entry";
    // Clears what an earlier run left, as symlink fails when its path already exists.
    DeleteFileOrDirectory(folder);
    ASSERT_TRUE(CreateDirectoryRecursive(folder + "/sub"));
    WriteFileContent(folder + "/a", std::string(10, 'a'));
    WriteFileContent(folder + "/sub/b", std::string(5, 'b'));
    // Following this link would lead back into the folder again and again, and following the next
    // one would count the whole file system.
    ASSERT_EQ(0, symlink("..", (folder + "/sub/loop").c_str()));
    ASSERT_EQ(0, symlink("/", (folder + "/root").c_str()));
    // 10 + 5 bytes from the two files; the folders and the links add nothing of their own.
    EXPECT_EQ(15u, GetFolderSizeRecursive(folder));
    // A path to a file gives 0, not the file's 10 bytes, and a missing path gives 0 as well.
    EXPECT_EQ(0u, GetFolderSizeRecursive(folder + "/a")) << "not a folder";
    EXPECT_EQ(0u, GetFolderSizeRecursive(folder + "/missing"));
}
