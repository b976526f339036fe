/*
 * Exercises FileSystemEntry and FileSystem on the real disk: queries, creation and deletion,
 * moves, timestamps, link targets, and the folders derived from the application path and HOME. The
 * tests build their input in scratch folders and make links and old timestamps with direct POSIX
 * calls. Removals are checked through lstat rather than by asking the entry that did the work. The
 * last test changes the application path and the HOME variable and puts both back before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// Uses lstat, not stat, so a link counts as present even if its target is missing. With stat, a
// dangling link left behind by a delete would pass as gone.
bool Present(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}
} // namespace

TEST(FileSystemEntry, QueriesOfFilesFoldersAndEmptyEntries)
{
    const std::string root = ScratchFolder("fs-query");
    WriteFileContent(root + "/f", "12345");

    FileSystemEntry file((root + "/f").c_str());
    EXPECT_STREQ((root + "/f").c_str(), file.Path());
    EXPECT_TRUE(file.Exists());
    EXPECT_FALSE(file.FolderExists());
    EXPECT_EQ(5u, file.Size());

    FileSystemEntry folder(root.c_str());
    EXPECT_TRUE(folder.FolderExists());
    // A folder reports size 0 whatever it holds; this one contains the 5-byte file f.
    EXPECT_EQ(0u, folder.Size());

    FileSystemEntry empty;
    FileSystemEntry null(nullptr);
    // An entry without a path and one made from a null pointer must behave alike: each operation
    // fails quietly. EXPECT_STREQ tells null from "", so Path() has to return an empty string, not
    // null.
    for (FileSystemEntry* e : {&empty, &null})
    {
        EXPECT_STREQ("", e->Path());
        EXPECT_FALSE(e->Exists());
        EXPECT_FALSE(e->FolderExists());
        EXPECT_FALSE(e->Touch());
        EXPECT_FALSE(e->CreateAsFile());
        EXPECT_FALSE(e->Delete(true));
        EXPECT_EQ(DateTime(), e->LastModified());
    }
}

TEST(FileSystemEntry, CreateAndDeleteWithoutFollowingLinks)
{
    const std::string root = ScratchFolder("fs-delete");
    FileSystemEntry created((root + "/new").c_str());
    EXPECT_TRUE(created.CreateAsFile());
    EXPECT_TRUE(created.Exists());
    EXPECT_EQ(0u, created.Size());

    // A folder outside, reached through a link from inside the tree.
    const std::string outside = ScratchFolder("fs-outside");
    WriteFileContent(outside + "/keep", "k");
    mkdir((root + "/tree").c_str(), 0755);
    mkdir((root + "/tree/sub").c_str(), 0755);
    WriteFileContent(root + "/tree/sub/a", "a");
    // Both links sit inside the tree to be deleted. Following the first would remove outside/keep;
    // the second has no target, so a check that follows links would not find it, yet it still has
    // to go before its folder can be removed.
    ASSERT_EQ(0, symlink(outside.c_str(), (root + "/tree/link").c_str()));
    ASSERT_EQ(0, symlink("/nonexistent", (root + "/tree/dangling").c_str()));

    FileSystemEntry tree((root + "/tree").c_str());
    EXPECT_FALSE(tree.Delete(false)); // not empty
    // The refused delete must not have removed members before it failed.
    EXPECT_TRUE(Present(root + "/tree/sub/a"));
    EXPECT_TRUE(tree.Delete(true));
    EXPECT_FALSE(Present(root + "/tree"));
    EXPECT_TRUE(Present(outside + "/keep"));

    // Deleting a link to a folder removes the link only.
    ASSERT_EQ(0, symlink(outside.c_str(), (root + "/link2").c_str()));
    FileSystemEntry link((root + "/link2").c_str());
    EXPECT_TRUE(link.IsSymLink());
    EXPECT_TRUE(link.Delete(true));
    EXPECT_TRUE(Present(outside + "/keep"));
    EXPECT_FALSE(FileSystemEntry((root + "/missing").c_str()).Delete(true));
}

TEST(FileSystemEntry, MoveRenamesAndCopiesAcrossDevices)
{
    const std::string root = ScratchFolder("fs-move");
    WriteFileContent(root + "/a", "A");
    FileSystemEntry a((root + "/a").c_str());
    FileSystemEntry b((root + "/b").c_str());
    EXPECT_TRUE(a.Move(b));
    EXPECT_FALSE(Present(root + "/a"));
    // b was constructed before anything stood at its path, so its size has to come from the disk
    // after the move.
    EXPECT_EQ(1u, b.Size());

    // /dev/shm is a different file system from the test HOME under /tmp on most
    // machines; the move then copies and deletes.
    struct stat homeStat, shmStat;
    // A rename cannot cross devices, so differing st_dev values are what forces the copying path.
    // The skip leaves the test here, after the plain rename above has been checked.
    if (stat("/dev/shm", &shmStat) != 0 || stat(root.c_str(), &homeStat) != 0 || homeStat.st_dev == shmStat.st_dev)
        GTEST_SKIP() << "no second file system to move across";
    mkdir((root + "/tree").c_str(), 0755);
    WriteFileContent(root + "/tree/x", "xyz");
    // The link is relative and must arrive as a link, not as a second copy of x.
    ASSERT_EQ(0, symlink("x", (root + "/tree/l").c_str()));
    // /dev/shm is shared by the whole machine, so the process id keeps parallel runs apart. The
    // folder lies outside the scratch area, hence the explicit delete at the end.
    const std::string target = "/dev/shm/orvik-move-" + std::to_string(getpid());
    FileSystemEntry from((root + "/tree").c_str());
    FileSystemEntry to(target.c_str());
    EXPECT_TRUE(from.Move(to));
    EXPECT_FALSE(Present(root + "/tree"));
    EXPECT_EQ(3u, FileSystemEntry((target + "/x").c_str()).Size());
    EXPECT_TRUE(FileSystemEntry((target + "/l").c_str()).IsSymLink());
    EXPECT_TRUE(to.Delete(true));
}

TEST(FileSystemEntry, TouchAndTarget)
{
    const std::string root = ScratchFolder("fs-touch");
    WriteFileContent(root + "/f", "x");
    FileSystemEntry f((root + "/f").c_str());
    // Access and modification time are set to 1000 seconds after the epoch. Any present time is
    // later, so Touch can be checked without waiting for the clock to advance.
    struct timespec old[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, f.Path(), old, 0));
    EXPECT_EQ(DateTime::FromSecondsSinceEpoch(1000), f.LastModified());
    EXPECT_TRUE(f.Touch());
    EXPECT_LT(DateTime::FromSecondsSinceEpoch(1000), f.LastModified());

    // A link's target has every link resolved; a plain file is its own target.
    char* resolvedFile = realpath(f.Path(), nullptr);
    // The expected path comes from realpath, not from root + "/f", because a folder above the
    // scratch folder may itself be a link. The string is allocated by realpath and freed at the
    // end.
    ASSERT_NE(nullptr, resolvedFile);
    ASSERT_EQ(0, symlink("f", (root + "/l").c_str()));
    // A chain of two: l2 leads to l and l to f, so resolving one step would give l instead of f.
    ASSERT_EQ(0, symlink("l", (root + "/l2").c_str()));
    ASSERT_EQ(0, symlink("missing", (root + "/dangling").c_str()));
    FileSystemEntry target;
    EXPECT_TRUE(FileSystemEntry((root + "/l2").c_str()).Target(target));
    EXPECT_STREQ(resolvedFile, target.Path());
    EXPECT_TRUE(f.Target(target));
    EXPECT_STREQ(resolvedFile, target.Path());
    EXPECT_FALSE(FileSystemEntry((root + "/dangling").c_str()).Target(target));
    free(resolvedFile);
}

TEST(FileSystem, FoldersFollowTheApplicationAndHome)
{
    FileSystem fs;
    char exe[4096];
    // readlink adds no terminator and returns the byte count, so the string below is built from
    // pointer and length. The assertion keeps a result of -1 from being cast to a huge size.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    const std::string exePath(exe, static_cast<size_t>(n));
    EXPECT_EQ(exePath.substr(0, exePath.find_last_of('/')), fs.GetApplicationPath());

    const std::string saved = fs.GetApplicationPath();
    fs.SetApplicationPath("/opt/Game");
    EXPECT_EQ("/opt", fs.GetApplicationFolder());
    EXPECT_EQ("/opt/Game/Contents", fs.GetApplicationContentsPath());
    EXPECT_EQ("/opt/Game/Contents/Resources/Data/Managed", fs.GetApplicationManagedPath());
    fs.SetApplicationPath(saved);

    EXPECT_EQ(GetTestHome() + "/Library/Caches", fs.GetUserAppCacheFolder());
    const std::string home = GetTestHome();
    // Without HOME the result has to be empty, not a path such as "/Library" at the root of the
    // disk.
    unsetenv("HOME");
    EXPECT_EQ("", fs.GetUserAppDataFolder());
    setenv("HOME", home.c_str(), 1);
    // The accessor hands out one shared object; fs above is a separate instance.
    EXPECT_EQ(&GetFileSystem(), &GetFileSystem());
}
