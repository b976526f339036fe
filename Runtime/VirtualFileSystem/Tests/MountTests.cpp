// Binding paths to handlers, mounting, and what the file system does above
// the handlers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEnumerator.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem/LocalFileSystemHandler.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/VirtualFileSystemTestSupport.h"

namespace
{
// Records the folders it is asked to create, and refuses them all.
class RecordingHandler : public MemoryFileSystem
{
public:
    explicit RecordingHandler(const char* root) : MemoryFileSystem(root) {}
    bool CreateAsDir(FileEntryData& entry) override
    {
        created.push_back(entry.m_Path);
        return false;
    }
    bool HasFastHash(FileEntryData&, Hash128& hash) override
    {
        hash.hashData.u64[0] = 42;
        return true;
    }
    std::vector<std::string> created;
};

// Mounts for one scope.
class MountScope
{
public:
    explicit MountScope(FileSystemHandler* handler) : m_Handler(handler) { GetFileSystem().MountHandler(handler); }
    ~MountScope() { GetFileSystem().UnmountHandler(m_Handler); }

private:
    FileSystemHandler* m_Handler;
};

FileSystemHandler* HandlerOf(const char* path)
{
    return FileSystemEntry(path).m_Handler;
}
} // namespace

TEST(Mounting, MostRecentlyMountedClaimingHandlerWins)
{
    FileSystem& fs = GetFileSystem();
    FileSystemHandler* local = fs.LocalFileSystem();
    // Nothing mounted: every path is local, also one that looks like memory.
    EXPECT_EQ(local, HandlerOf("mem:/x"));
    EXPECT_EQ(local, HandlerOf("relative"));

    MemoryFileSystem a("x:/");
    MemoryFileSystem b("x:/");
    fs.MountHandler(&a);
    fs.MountHandler(&b);
    fs.MountHandler(nullptr);
    EXPECT_EQ(&b, HandlerOf("x:/file"));
    EXPECT_EQ(local, HandlerOf("/elsewhere"));
    fs.UnmountHandler(&b);
    EXPECT_EQ(&a, HandlerOf("x:/file"));

    // Mounted twice, unmounted once: gone.
    fs.MountHandler(&a);
    fs.UnmountHandler(&a);
    EXPECT_FALSE(fs.IsMounted(&a));
    EXPECT_EQ(local, HandlerOf("x:/file"));

    fs.MountMemoryFileSystem();
    fs.MountMemoryFileSystem();
    EXPECT_EQ(fs.GetMemoryFileSystem(), HandlerOf("mem:/x"));
    fs.UnmountHandler(fs.GetMemoryFileSystem());
    EXPECT_EQ(local, HandlerOf("mem:/x"));
}

TEST(Mounting, BoundPathsAreCutAndUseForwardSlashes)
{
    std::string longPath = "/" + std::string(1999, 'p');
    FileSystemEntry entry(longPath.c_str());
    EXPECT_EQ(size_t(kMaxPathLength - 1), std::strlen(entry.Path()));
    EXPECT_EQ(0, std::strncmp(longPath.c_str(), entry.Path(), kMaxPathLength - 1));

    FileSystemEntry windows("dir\\sub\\file.txt");
    EXPECT_STREQ("dir/sub/file.txt", windows.Path());
    EXPECT_STREQ("file.txt", windows.Filename());
    EXPECT_STREQ("plain", FileSystemEntry("plain").Filename());

    // Copies are bound again and carry no open file.
    FileSystemEntry copy(entry);
    EXPECT_STREQ(entry.Path(), copy.Path());
    EXPECT_EQ(entry.m_Handler, copy.m_Handler);
    EXPECT_EQ(nullptr, copy.m_OpenFile);

    FileSystemEntry empty;
    EXPECT_FALSE(empty.Exists());
    EXPECT_EQ(0u, empty.Size());
    FileAccessor accessor;
    EXPECT_FALSE(accessor.Open(empty, kReadPermission));
}

TEST(Mounting, CreatePathTriesTheWholePathThenEveryPrefix)
{
    RecordingHandler recorder("/rec");
    MountScope scope(&recorder);
    EXPECT_TRUE(GetFileSystem().CreatePath("/rec/a/b"));
    EXPECT_EQ((std::vector<std::string>{"/rec/a/b", "/rec", "/rec/a", "/rec/a/b"}), recorder.created);

    // Relative: the prefixes only. An absolute path whose parent exists is
    // made at the first attempt.
    recorder.created.clear();
    EXPECT_TRUE(GetFileSystem().CreatePath("x/rec/y"));
    EXPECT_EQ((std::vector<std::string>{"x/rec", "x/rec/y"}), recorder.created);
    const std::string root = ScratchFolder("vfs-createpath");
    EXPECT_TRUE(GetFileSystem().CreatePath((root + "/made").c_str()));
    EXPECT_TRUE(FileSystemEntry((root + "/made").c_str()).FolderExists());
}

TEST(Mounting, FastHashesAreNotTakenForLocalFiles)
{
    const std::string root = ScratchFolder("vfs-hash");
    ASSERT_TRUE(vfstest::WriteThrough(root + "/file", "x"));
    RecordingHandler recorder(root.c_str());
    MountScope scope(&recorder);
    Hash128 hash;
    hash.hashData.u64[0] = 7;
    FileSystemEntry onDisk((root + "/file").c_str());
    ASSERT_EQ(&recorder, onDisk.m_Handler);
    EXPECT_FALSE(onDisk.HasFastHash(hash));
    EXPECT_EQ(Hash128(), hash);
    EXPECT_TRUE(FileSystemEntry((root + "/not-on-disk").c_str()).HasFastHash(hash));
    EXPECT_EQ(42u, hash.hashData.u64[0]);
}

TEST(Mounting, HandlerChainAsksEveryLink)
{
    MemoryFileSystem first("chain:");
    MemoryFileSystem second("chain:");
    FileEntryData onlyFirst;
    CopyPathCut(onlyFirst.m_Path, "chain:/one");
    first.CreateAsFile(onlyFirst);
    FileEntryData onlySecond;
    CopyPathCut(onlySecond.m_Path, "chain:/two");
    second.CreateAsFile(onlySecond);

    HandlerChain chain;
    chain.First(&first).Then(&second);
    FileSystemEntry one("chain:/one", &chain);
    FileSystemEntry two("chain:/two", &chain);
    FileSystemEntry none("chain:/three", &chain);
    EXPECT_TRUE(one.Exists());
    EXPECT_TRUE(two.Exists());
    EXPECT_FALSE(none.Exists());
    EXPECT_FALSE(one.IsDir());

    FileEntryInfoList listing(kMemDynamicArray);
    void* cookie = nullptr;
    EXPECT_FALSE(chain.Enumerate("chain:/", listing, false, &cookie, 0));
    EXPECT_EQ(2u, listing.size());

    // A file opened through the chain reads and writes through the link that opened it.
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(two, kReadWritePermission));
    EXPECT_EQ(&second, accessor.GetEntry().m_Handler);
    uint64_t written = 0;
    EXPECT_TRUE(accessor.Write(3, "abc", written));
    EXPECT_EQ(3u, accessor.Size());
}

TEST(Mounting, AccessorClosesTwice)
{
    const std::string root = ScratchFolder("vfs-close");
    FileAccessor local;
    ASSERT_TRUE(local.Open((root + "/f").c_str(), kWritePermission));
    EXPECT_TRUE(local.Close());
    EXPECT_TRUE(local.Close()); // goes to the handler again, which accepts it

    MemoryFileSystem memory("twice:");
    FileAccessor inMemory;
    ASSERT_TRUE(inMemory.Open(FileSystemEntry("twice:/f", &memory), kWritePermission));
    EXPECT_TRUE(inMemory.Close());
    EXPECT_FALSE(inMemory.Close()); // memory files refuse a close with nothing open
}

// Several threads bind paths while others mount and unmount handlers and use
// the memory file system; run under ThreadSanitizer this shows the mount list
// and the shared paths are guarded.
TEST(Mounting, ConcurrentMountingAndBinding)
{
    FileSystem& fs = GetFileSystem();
    MemoryFileSystem extra("extra:");
    std::atomic<bool> stop{false};
    std::atomic<int> wrongBindings{0};
    std::vector<std::thread> threads;
    fs.MountMemoryFileSystem();

    for (int t = 0; t < 2; ++t)
    {
        threads.emplace_back(
            [&]
            {
                while (!stop.load())
                {
                    fs.MountHandler(&extra);
                    fs.MountMemoryFileSystem();
                    fs.UnmountHandler(&extra);
                    FileSystem::SetApplicationPath("/opt/Game");
                }
            });
    }
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                const std::string name = "mem:/thread" + std::to_string(t);
                for (int i = 0; i < 300; ++i)
                {
                    FileSystemHandler* handler = FileSystemEntry("extra:/x").m_Handler;
                    if (handler != &extra && handler != fs.LocalFileSystem())
                        ++wrongBindings;
                    if (FileSystemEntry("/plain/path").m_Handler != fs.LocalFileSystem())
                        ++wrongBindings;
                    fs.ToAbsolute("relative");
                    fs.GetApplicationPath();
                    if (!vfstest::WriteThrough(name, "data") || vfstest::ReadThrough(name) != "data")
                        ++wrongBindings;
                    fs.GetMemoryFileSystem()->IsEmpty();
                }
            });
    }
    for (size_t t = 2; t < threads.size(); ++t)
        threads[t].join();
    stop.store(true);
    for (size_t t = 0; t < 2; ++t)
        threads[t].join();

    EXPECT_EQ(0, wrongBindings.load());
    EXPECT_FALSE(fs.IsMounted(&extra));
    for (int t = 0; t < 4; ++t)
        EXPECT_TRUE(fs.Delete(("mem:/thread" + std::to_string(t)).c_str(), false));
    EXPECT_FALSE(fs.IsMounted(fs.GetMemoryFileSystem()));
    FileSystem::SetApplicationPath("");
}

TEST(Mounting, EnumeratorWalksTreesWhereTheCallbackDescends)
{
    const std::string root = ScratchFolder("vfs-walk");
    for (const char* folder : {"/a", "/a/deep", "/skip", "/skip/hidden"})
        mkdir((root + folder).c_str(), 0755);
    struct Visit
    {
        std::vector<size_t> listingSizes;
        static bool Callback(const FileEntryInfoList& listing, void* userData)
        {
            Visit* visit = static_cast<Visit*>(userData);
            visit->listingSizes.push_back(listing.size());
            // Descend except below the folder named "skip".
            return listing.empty() || std::string(listing[0].path).find("/skip/") == std::string::npos;
        }
    } visit;
    FileSystemEnumerator enumerator;
    enumerator.Mount(root + "/a");
    enumerator.Mount(root + "/skip");
    EXPECT_TRUE(enumerator.Enumerate(&Visit::Callback, &visit, 0));
    // a (1 member), a/deep (empty), skip (1 member, not entered).
    EXPECT_EQ((std::vector<size_t>{1, 0, 1}), visit.listingSizes);
    EXPECT_FALSE(enumerator.EnumerateDirectory((root + "/missing").c_str(), &Visit::Callback, &visit, 0));
}
