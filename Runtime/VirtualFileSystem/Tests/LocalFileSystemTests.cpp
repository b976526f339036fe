// The local disk handler and the Linux platform side of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem/LocalFileSystemHandler.h"
#include "Runtime/VirtualFileSystem/Tests/VirtualFileSystemTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

using vfstest::ReadThrough;
using vfstest::WriteThrough;

namespace
{
std::vector<std::string> ListInOrder(const std::string& path, bool recursive, int flags)
{
    FileEntryInfoList listing(kMemDynamicArray);
    EXPECT_TRUE(GetFileSystem().Enumerate(path.c_str(), listing, recursive, flags));
    std::vector<std::string> names;
    for (const FileEntryInfo& info : listing)
        names.push_back(std::string(info.path).substr(path.size() + 1));
    return names;
}

std::set<std::string> ListSet(const std::string& path, bool recursive, int flags)
{
    std::vector<std::string> names = ListInOrder(path, recursive, flags);
    return std::set<std::string>(names.begin(), names.end());
}
} // namespace

TEST(LocalFileSystem, OpenPermissions)
{
    const std::string root = ScratchFolder("vfs-open");
    const std::string file = root + "/f";
    EXPECT_TRUE(WriteThrough(file, "0123456789", kReadWritePermission)); // created when missing
    EXPECT_TRUE(WriteThrough(file, "ab", kReadWritePermission));         // overwrites in place
    EXPECT_EQ("ab23456789", ReadThrough(file));
    EXPECT_TRUE(WriteThrough(file, "!", kAppendPermission));
    EXPECT_EQ("ab23456789!", ReadThrough(file));
    EXPECT_TRUE(WriteThrough(file, "new", kWritePermission)); // emptied first
    EXPECT_EQ("new", ReadThrough(file));

    FileAccessor accessor;
    EXPECT_FALSE(accessor.Open((root + "/missing").c_str(), kReadPermission));
    EXPECT_FALSE(accessor.Open(file.c_str(), static_cast<FilePermission>(7)));

    // Seeking with origin 0 counts from the start, like origin 1.
    ASSERT_TRUE(accessor.Open(file.c_str(), kReadPermission));
    EXPECT_TRUE(accessor.Seek(2, static_cast<FileOrigin>(0)));
    EXPECT_EQ(2u, accessor.Position());
}

TEST(LocalFileSystem, ReadsAtAPositionLeaveTheFileAfterTheRange)
{
    const std::string file = ScratchFolder("vfs-positioned") + "/f";
    ASSERT_TRUE(WriteThrough(file, "0123456789"));
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(file.c_str(), kReadWritePermission));
    char buffer[4] = {};
    uint64_t count = 0;
    ASSERT_TRUE(accessor.Read(2, 3, buffer, count));
    EXPECT_EQ("234", std::string(buffer, count));
    EXPECT_EQ(5u, accessor.Position());
    ASSERT_TRUE(accessor.Read(2, buffer, count));
    EXPECT_EQ("56", std::string(buffer, count));

    // A write after a read at a position goes right after what was read, and
    // a read at a position sees what was written before it.
    ASSERT_TRUE(accessor.Read(0, 1, buffer, count));
    ASSERT_TRUE(accessor.Write(1, "X", count));
    ASSERT_TRUE(accessor.Read(0, 3, buffer, count));
    EXPECT_EQ("0X2", std::string(buffer, count));
    accessor.Close();
    EXPECT_EQ("0X23456789", ReadThrough(file));
}

TEST(LocalFileSystem, SizeOfAFileBeingWrittenCountsBufferedBytes)
{
    const std::string file = ScratchFolder("vfs-size") + "/f";
    FileAccessor writer;
    ASSERT_TRUE(writer.Open(file.c_str(), kWritePermission));
    uint64_t written = 0;
    ASSERT_TRUE(writer.Write(10, "0123456789", written));
    EXPECT_EQ(10u, writer.Size());
    EXPECT_TRUE(writer.SetLength(4));
    EXPECT_EQ(4u, FileSystemEntry(file.c_str()).Size());
}

TEST(LocalFileSystem, PositionedReadFailsWhenTheSeekFails)
{
    // A pipe cannot seek: the read must not deliver bytes from wherever the
    // stream happens to be.
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    ASSERT_EQ(3, write(fds[1], "abc", 3));
    const std::string path = "/proc/self/fd/" + std::to_string(fds[0]);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(path.c_str(), kReadPermission));
    char buffer[4] = {};
    uint64_t got = 99;
    EXPECT_FALSE(accessor.Read(5, 3, buffer, got));
    EXPECT_EQ(0u, got);
    EXPECT_FALSE(accessor.Write(0, 1, "x", got));
    accessor.Close();
    close(fds[0]);
    close(fds[1]);
}

TEST(LocalFileSystem, Parent)
{
    struct Case
    {
        const char* path;
        bool found;
        const char* parent;
    };
    const Case cases[] = {
        {"dir\\sub\\", true, "dir"}, {"/a", true, ""}, {"/", false, ""}, {"/a/b/c//", true, "/a/b"}, {"name", false, ""},
    };
    LocalFileSystemHandler* local = GetFileSystem().LocalFileSystem();
    for (const Case& c : cases)
    {
        FileEntryData entry;
        CopyPathCut(entry.m_Path, c.path);
        std::string parent;
        EXPECT_EQ(c.found, local->Parent(entry, parent)) << c.path;
        if (c.found)
        {
            EXPECT_EQ(c.parent, parent) << c.path;
        }
    }
}

TEST(LocalFileSystem, EnumerationFlagsAndOrder)
{
    const std::string root = ScratchFolder("vfs-enum");
    mkdir((root + "/dir").c_str(), 0755);
    mkdir((root + "/.hiddendir").c_str(), 0755);
    ASSERT_TRUE(WriteThrough(root + "/file", "f"));
    ASSERT_TRUE(WriteThrough(root + "/.hidden", "h"));
    ASSERT_TRUE(WriteThrough(root + "/dir/inner", "i"));

    EXPECT_EQ((std::set<std::string>{"dir", ".hiddendir", "file", ".hidden"}), ListSet(root, false, 0));
    EXPECT_EQ((std::set<std::string>{"dir", ".hiddendir"}), ListSet(root, false, kSkipVisibleFiles | kSkipHiddenFiles));
    EXPECT_EQ((std::set<std::string>{"dir", "file"}), ListSet(root, false, kSkipDotNames));
    EXPECT_EQ((std::set<std::string>{"file", ".hidden"}), ListSet(root, false, kSkipVisibleDirectories | kSkipHiddenDirectories));

    // A folder's own entry comes before its members.
    std::vector<std::string> all = ListInOrder(root, true, 0);
    auto dir = std::find(all.begin(), all.end(), "dir");
    auto inner = std::find(all.begin(), all.end(), "dir/inner");
    ASSERT_NE(all.end(), inner);
    EXPECT_LT(dir, inner);

    FileEntryInfoList listing(kMemDynamicArray);
    EXPECT_FALSE(GetFileSystem().Enumerate((root + "/file").c_str(), listing, false, 0));
    EXPECT_FALSE(GetFileSystem().Enumerate((root + "/missing").c_str(), listing, false, 0));
}

TEST(LocalFileSystem, RecursiveWorkDoesNotFollowLinkedFolders)
{
    // A link back to an ancestor would make a recursive listing, a lock
    // search or a copy go round forever.
    const std::string root = ScratchFolder("vfs-loop");
    mkdir((root + "/tree").c_str(), 0755);
    ASSERT_TRUE(WriteThrough(root + "/tree/file", "f"));
    ASSERT_EQ(0, symlink((root + "/tree").c_str(), (root + "/tree/up").c_str()));

    EXPECT_EQ((std::set<std::string>{"file", "up"}), ListSet(root + "/tree", true, 0));
    EXPECT_FALSE(FileSystemEntry((root + "/tree").c_str()).IsLocked());
    FileSystemEntry tree((root + "/tree").c_str());
    FileSystemEntry copy((root + "/copy").c_str());
    EXPECT_TRUE(tree.CopyTo(copy));
    EXPECT_EQ("f", ReadThrough(root + "/copy/file"));
    EXPECT_TRUE(FileSystemEntry((root + "/copy/up").c_str()).IsSymLink());
}

TEST(LocalFileSystem, IsLockedAsksForAnExclusiveLock)
{
    const std::string root = ScratchFolder("vfs-locked");
    mkdir((root + "/dir").c_str(), 0755);
    const std::string file = root + "/dir/f";
    ASSERT_TRUE(WriteThrough(file, "x"));
    FileSystemEntry entry(file.c_str());
    FileSystemEntry folder((root + "/dir").c_str());
    EXPECT_FALSE(entry.IsLocked());
    EXPECT_FALSE(FileSystemEntry((root + "/missing").c_str()).IsLocked());

    int fd = open(file.c_str(), O_RDONLY);
    ASSERT_EQ(0, flock(fd, LOCK_SH));
    EXPECT_TRUE(entry.IsLocked());
    EXPECT_TRUE(folder.IsLocked()); // a file of the folder is held
    close(fd);
    EXPECT_FALSE(entry.IsLocked());

    // Something that exists but cannot be opened for reading counts as held.
    const std::string socketPath = root + "/socket";
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socketPath.c_str());
    ASSERT_EQ(0, bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    EXPECT_TRUE(FileSystemEntry(socketPath.c_str()).IsLocked());
    close(s);
}

TEST(LocalFileSystem, LockHoldsAnAdvisoryLockOnItsOwnHandle)
{
    const std::string file = ScratchFolder("vfs-lock") + "/__lock";
    FileSystemEntry first(file.c_str());
    FileSystemEntry second(file.c_str());
    FileAccessor through;
    EXPECT_TRUE(first.Lock(kFileLockExclusive, &through)); // creates the file
    EXPECT_TRUE(first.IsLocked());
    EXPECT_FALSE(second.Lock(kFileLockShared));
    EXPECT_EQ(nullptr, second.m_OpenFile);

    // The accessor writes through the locked handle without owning it.
    uint64_t written = 0;
    EXPECT_TRUE(through.Write(4, "held", written));
    through.Close();
    EXPECT_NE(nullptr, first.m_OpenFile);

    EXPECT_TRUE(first.Lock(kFileLockUnlock));
    EXPECT_EQ(nullptr, first.m_OpenFile);
    EXPECT_EQ("held", ReadThrough(file));
    EXPECT_FALSE(first.Lock(kFileLockUnlock)); // nothing open any more
    EXPECT_TRUE(second.Lock(kFileLockShared));
    EXPECT_TRUE(second.Lock(kFileLockUnlock));
}

TEST(LocalFileSystem, LinuxSpecifics)
{
    const std::string root = ScratchFolder("vfs-linux");
    LogCapture console(LogCapture::kConsole);
    FileSystemEntry tooLong((root + "/" + std::string(255, 'n')).c_str());
    EXPECT_FALSE(tooLong.CreateAsFile());
    std::vector<LogCapture::Line> lines = console.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::string::npos, lines[0].text.find("str.length >= 255"));
    // Units are UTF-16 ones: 127 two-byte letters are fine.
    std::string accented;
    for (int i = 0; i < 127; ++i)
        accented += "\xC3\xA9";
    EXPECT_TRUE(FileSystemEntry((root + "/" + accented).c_str()).CreateAsFile());

    ASSERT_TRUE(WriteThrough(root + "/.dot", "x"));
    EXPECT_TRUE(FileSystemEntry((root + "/.dot").c_str()).isHidden());
    EXPECT_FALSE(FileSystemEntry((root + "/" + accented).c_str()).isHidden());
    EXPECT_TRUE(FileSystemEntry((root + "/.dot").c_str()).SetFlags(kFileFlagHidden, 0));
    EXPECT_FALSE(FileSystemEntry((root + "/none").c_str()).SetFlags(kFileFlagHidden, 0));

    // Moving to the trash deletes, but never a whole folder.
    mkdir((root + "/full").c_str(), 0755);
    ASSERT_TRUE(WriteThrough(root + "/full/x", "x"));
    EXPECT_FALSE(GetFileSystem().MoveToTrash((root + "/full").c_str()));
    EXPECT_TRUE(GetFileSystem().MoveToTrash((root + "/full/x").c_str()));
}

TEST(LocalFileSystem, UserFolders)
{
    FileSystem& fs = GetFileSystem();
    const std::string home = GetTestHome();
    const std::string config = home + "/.config/orvik3d";
    fs.Delete((home + "/.config").c_str(), true);
    EXPECT_EQ(config, fs.GetUserConfigFolder());
    EXPECT_TRUE(FileSystemEntry(config.c_str()).FolderExists()); // made, parents too

    unsetenv("HOME");
    EXPECT_EQ("", fs.GetUserAppCacheFolder());
    EXPECT_EQ("", fs.GetUserConfigFolder());
    setenv("HOME", home.c_str(), 1);

    // A relative path stays relative while there is no current directory.
    const std::string saved = FileSystem::SetCurrentDirectory("");
    EXPECT_EQ("a/b", fs.ToAbsolute("a/b"));
    FileSystem::SetCurrentDirectory("/data");
    EXPECT_EQ("/data/a/b", fs.ToAbsolute("a/b"));
    EXPECT_EQ("/x", fs.ToAbsolute("/x"));
    FileSystem::SetCurrentDirectory(saved);
}

TEST(LocalFileSystem, CopyTo)
{
    const std::string root = ScratchFolder("vfs-copy");
    ASSERT_TRUE(WriteThrough(root + "/dest", "keep me"));
    FileSystemEntry missing((root + "/missing").c_str());
    FileSystemEntry dest((root + "/dest").c_str());
    // A missing source fails without costing the destination.
    EXPECT_FALSE(missing.CopyTo(dest));
    EXPECT_EQ("keep me", ReadThrough(root + "/dest"));

    ASSERT_TRUE(WriteThrough(root + "/empty", ""));
    FileSystemEntry empty((root + "/empty").c_str());
    FileSystemEntry emptyCopy((root + "/empty-copy").c_str());
    EXPECT_TRUE(empty.CopyTo(emptyCopy));
    EXPECT_TRUE(emptyCopy.Exists());
    EXPECT_EQ(0u, emptyCopy.Size());

    // A tree replaces the destination tree.
    mkdir((root + "/src").c_str(), 0755);
    mkdir((root + "/src/sub").c_str(), 0755);
    ASSERT_TRUE(WriteThrough(root + "/src/sub/a", "A"));
    mkdir((root + "/dst").c_str(), 0755);
    ASSERT_TRUE(WriteThrough(root + "/dst/stale", "S"));
    FileSystemEntry src((root + "/src").c_str());
    FileSystemEntry dst((root + "/dst").c_str());
    EXPECT_TRUE(src.CopyTo(dst));
    EXPECT_EQ("A", ReadThrough(root + "/dst/sub/a"));
    EXPECT_FALSE(FileSystemEntry((root + "/dst/stale").c_str()).Exists());

    // A tree copied into itself would never end.
    FileSystemEntry inside((root + "/src/sub/copy").c_str());
    EXPECT_FALSE(src.CopyTo(inside));
    EXPECT_FALSE(inside.Exists());
}
