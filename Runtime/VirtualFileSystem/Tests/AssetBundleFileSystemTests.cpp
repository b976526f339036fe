// The "archive:/" handler: redirects, the archive handler behind it, mounting
// that follows what it holds, and binding from several threads while the
// redirect table changes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem/LocalFileSystemHandler.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/VirtualFileSystemTestSupport.h"
#include "Testing/ArchiveTestWriter.h"

using namespace archivetest;

namespace
{
// Memory files for one test; the memory file system unmounts once empty.
class MemoryFiles
{
public:
    // Mounting comes first, since the mem:/ paths written by Add need a handler to go to.
    MemoryFiles() { GetFileSystem().MountMemoryFileSystem(); }
    ~MemoryFiles()
    {
        for (const std::string& path : m_Paths)
            FileSystemEntry(path.c_str()).Delete(true);
    }
    void Add(const std::string& path, const std::string& text)
    {
        // A failed ASSERT leaves only this function, before the path is recorded, so the
        // destructor deletes just the files that were written. The calling test goes on.
        ASSERT_TRUE(vfstest::WriteThrough(path, text));
        m_Paths.push_back(path);
    }

private:
    std::vector<std::string> m_Paths;
};

std::string ArchiveWith(const std::string& name, const std::string& entry, const std::string& text)
{
    const std::string path = ScratchFolder("vfs-bundles") + "/" + name;
    EXPECT_TRUE(WriteFile(path, BlockArchive::Stored({{entry, Text(text)}}).Build()));
    return path;
}
} // namespace

TEST(AssetBundleFileSystem, RedirectsANameToAMemoryFileAndUnmountsWhenEmpty)
{
    // Declared before the redirect handler and therefore destroyed after it, so the target files
    // outlast the redirects that point to them.
    MemoryFiles memory;
    memory.Add("mem:/stream/CAB-1", "from memory");
    memory.Add("mem:/stream/CAB-2", "second");
    AssetBundleFileSystem bundles("archive:/");
    FileSystem& fs = GetFileSystem();
    // Constructing the handler does not mount it; the first redirect or archive does.
    EXPECT_FALSE(fs.IsMounted(&bundles));

    // The same name is added twice on purpose: the second call replaces the target instead of
    // being ignored or kept beside the first.
    bundles.AddPath("archive:/CAB-1", "mem:/stream/CAB-2");
    bundles.AddPath("archive:/CAB-1", "mem:/stream/CAB-1");
    EXPECT_TRUE(fs.IsMounted(&bundles));
    for (const char* path : {"archive:/CAB-1", "archive://CAB-1"})
    {
        FileSystemEntry entry(path);
        EXPECT_EQ(fs.GetMemoryFileSystem(), entry.m_Handler) << path;
        EXPECT_STREQ("mem:/stream/CAB-1", entry.Path());
        EXPECT_EQ("from memory", vfstest::ReadThrough(path)) << "the later target wins";
    }
    // Strips the root and any extra slash after it, while a name without the root comes back
    // unchanged. This is why one slash, two slashes and the bare name all reach the same redirect.
    EXPECT_STREQ("CAB-1", bundles.GetRelativeFileSystemPath("archive://CAB-1"));
    EXPECT_STREQ("CAB-1", bundles.GetRelativeFileSystemPath("CAB-1"));

    // A bare name is the same key.
    bundles.AddPath("CAB-2", "mem:/stream/CAB-2");
    EXPECT_EQ("second", vfstest::ReadThrough("archive:/CAB-2"));

    bundles.RemovePath("archive:/CAB-1");
    EXPECT_TRUE(fs.IsMounted(&bundles));
    // Removing an unknown name does nothing. The handler stays mounted for CAB-2 and goes only
    // with that last redirect, after which the same path falls to the local file system.
    bundles.RemovePath("archive:/not-there");
    bundles.RemovePath("archive:/CAB-2");
    EXPECT_FALSE(fs.IsMounted(&bundles));
    EXPECT_EQ(fs.LocalFileSystem(), FileSystemEntry("archive:/CAB-1").m_Handler);
}

TEST(AssetBundleFileSystem, TheArchiveHandlerLivesWhileAnArchiveIsMounted)
{
    AssetBundleFileSystem bundles("archive:/");
    FileSystem& fs = GetFileSystem();
    const std::string first = ArchiveWith("first.bin", "CAB-a/data", "archived");
    const std::string second = ArchiveWith("second.bin", "CAB-b/data", "other");

    EXPECT_FALSE(bundles.AddArchive((first + ".missing").c_str()));
    EXPECT_FALSE(fs.IsMounted(&bundles)) << "a refused archive leaves nothing mounted";
    EXPECT_FALSE(bundles.HasArchiveHandler());

    ASSERT_TRUE(bundles.AddArchive(first.c_str()));
    // This storage belongs to the test, unlike the archive added by path. It is declared after the
    // handler and so destroyed before it, which is why it has to be removed while both still
    // exist.
    ArchiveFileSystemStorage storage;
    ASSERT_TRUE(storage.Initialize(second.c_str()));
    ASSERT_TRUE(bundles.AddArchive(&storage));
    EXPECT_EQ("archived", vfstest::ReadThrough("archive:/CAB-a/data"));
    EXPECT_EQ("other", vfstest::ReadThrough("archive:/CAB-b/data"));
    EXPECT_STREQ("Archive", FileSystemEntry("archive:/unmapped").m_Handler->Name()) << "unmapped paths go to the archives";

    // The target need not exist, as it is never opened. The redirect is there to keep the handler
    // mounted once both archives have gone.
    bundles.AddPath("archive:/redirected", "/nowhere/file");
    // Each archive is removed in the form it was added in, by path or by pointer. The archive
    // handler disappears with the last of them.
    bundles.RemoveArchive(first.c_str());
    bundles.RemoveArchive(&storage);
    EXPECT_FALSE(bundles.HasArchiveHandler());
    EXPECT_TRUE(fs.IsMounted(&bundles)) << "a redirect is left";
    // Being mounted is not enough to serve a path: with no redirect for it and no archive handler
    // behind, the path binds to the local file system.
    EXPECT_EQ(fs.LocalFileSystem(), FileSystemEntry("archive:/unmapped").m_Handler);
    bundles.RemovePath("archive:/redirected");
    EXPECT_FALSE(fs.IsMounted(&bundles));

    // The archive handler can be made anew after it was dropped, and the file added before can be
    // added again.
    ASSERT_TRUE(bundles.AddArchive(first.c_str()));
    EXPECT_TRUE(bundles.HasArchiveHandler());
    EXPECT_EQ("archived", vfstest::ReadThrough("archive:/CAB-a/data"));
    bundles.RemoveArchive(first.c_str());
    EXPECT_FALSE(fs.IsMounted(&bundles));
}

// The root has to match in full, slash included, and at the very start of the path. ToAbsolute
// puts it in front only when it is not there already, so applying it twice is harmless.
TEST(AssetBundleFileSystem, ClaimsOnlyPathsThatBeginWithTheRoot)
{
    AssetBundleFileSystem bundles("archive:/");
    EXPECT_TRUE(bundles.CanHandle("archive:/x"));
    EXPECT_FALSE(bundles.CanHandle("archive:"));
    EXPECT_FALSE(bundles.CanHandle("data/archive:/x"));
    EXPECT_EQ("archive:/x", bundles.ToAbsolute("x"));
    EXPECT_EQ("archive:/x", bundles.ToAbsolute("archive:/x"));
    EXPECT_STREQ("ArchiveRedirect", bundles.Name());
}

TEST(AssetBundleFileSystem, LongTargetsAreCutAndTargetsUnderTheRootDoNotLoop)
{
    AssetBundleFileSystem bundles("archive:/");
    // The target has 5 + 2000 = 2005 characters. It is cut to one less than the path limit, which
    // leaves room for the terminating zero.
    bundles.AddPath("archive:/long", ("/tmp/" + std::string(2000, 'x')).c_str());
    FileSystemEntry entry("archive:/long");
    EXPECT_EQ(size_t(kMaxPathLength - 1), std::strlen(entry.Path()));

    // A target is not looked up a second time. One that still begins with the root ends at the
    // local file system, so a name redirected to itself cannot recurse.
    bundles.AddPath("archive:/self", "archive:/self");
    FileSystemEntry self("archive:/self");
    EXPECT_EQ(GetFileSystem().LocalFileSystem(), self.m_Handler);
    bundles.RemovePath("archive:/long");
    bundles.RemovePath("archive:/self");
    EXPECT_FALSE(GetFileSystem().IsMounted(&bundles));
}

TEST(AssetBundleFileSystem, BindingWhileRedirectsChangeOnOtherThreads)
{
    MemoryFiles memory;
    memory.Add("mem:/target", "payload");
    AssetBundleFileSystem bundles("archive:/");
    // This redirect is never touched during the loop, so it has to resolve on every read, and it
    // keeps the handler mounted while the other names come and go.
    bundles.AddPath("archive:/stable", "mem:/target");

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> binders;
    for (int t = 0; t < 3; ++t)
    {
        binders.emplace_back(
            [&]
            {
                while (!stop.load())
                {
                    if (vfstest::ReadThrough("archive:/stable") != "payload")
                        ++wrong;
                    // No result is checked for this name, because finding it redirected and
                    // finding it absent are both correct at any moment.
                    FileSystemEntry churn("archive:/churn7");
                }
            });
    }
    // As 16 and 3 share no factor, each name is removed on every third visit. For churn7 the
    // visits are i = 7, 23 and 39, and 39 is the one that removes it.
    for (int i = 0; i < 2000; ++i)
    {
        const std::string name = "archive:/churn" + std::to_string(i % 16);
        bundles.AddPath(name.c_str(), "mem:/target");
        if (i % 3 == 0)
            bundles.RemovePath(name.c_str());
    }
    stop = true;
    for (std::thread& thread : binders)
        thread.join();
    EXPECT_EQ(0, wrong.load());
    // Which names are left depends on their last visit, so all 16 are removed; the absent ones are
    // ignored. The unmount check needs the table empty, including the stable name.
    for (int i = 0; i < 16; ++i)
        bundles.RemovePath(("archive:/churn" + std::to_string(i)).c_str());
    bundles.RemovePath("archive:/stable");
    EXPECT_FALSE(GetFileSystem().IsMounted(&bundles));
}

TEST(AssetBundleFileSystem, TheSharedHandlerIsCreatedOnceAndDestroyedAtShutdown)
{
    AssetBundleFileSystem* first = GetAssetBundleFileSystem();
    EXPECT_EQ(first, GetAssetBundleFileSystem());
    // The redirect is left in place so that the handler is still mounted when it is destroyed.
    first->AddPath("archive:/x", "mem:/x");
    EXPECT_TRUE(GetFileSystem().IsMounted(first));
    ArchiveRedirectFileSystemStaticDestroy();
    EXPECT_FALSE(GetFileSystem().IsMounted(first)) << "a mounted handler is unmounted when destroyed";
    // Asking again after shutdown creates a new handler. Only non-null is checked, as the
    // allocator may hand out the same address again. The second destroy keeps it from staying
    // behind for later tests.
    EXPECT_NE(nullptr, GetAssetBundleFileSystem());
    ArchiveRedirectFileSystemStaticDestroy();
}
