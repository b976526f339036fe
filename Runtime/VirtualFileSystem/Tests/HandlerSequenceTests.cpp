// One sequence of everyday operations run against the local disk and against
// the memory file system, with the differences the handlers have.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unistd.h>

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/VirtualFileSystemTestSupport.h"

using vfstest::ReadThrough;
using vfstest::WriteThrough;

namespace
{
struct HandlerCase
{
    const char* name;
    bool memory;
    // Seek offset (origin kEnd) that lands 5 bytes before the end: the local
    // disk takes a signed offset, memory files count back from the end.
    uint64_t lastFiveFromEnd;
    bool sequentialReadAtEndSucceeds;
    bool foldsCase;
    bool copiesWithinHandler;
    bool hasSymlinks;
};

const HandlerCase kCases[] = {
    {"local", false, static_cast<uint64_t>(-5), false, false, true, true},
    {"memory", true, 5, true, true, false, false},
};

std::string RootFor(const HandlerCase& c)
{
    if (c.memory)
        return "mem:/seq";
    return ScratchFolder("vfs-seq");
}

std::set<std::string> List(const std::string& path, bool recursive)
{
    FileEntryInfoList listing(kMemDynamicArray);
    EXPECT_TRUE(GetFileSystem().Enumerate(path.c_str(), listing, recursive, 0));
    std::set<std::string> names;
    for (const FileEntryInfo& info : listing)
        names.insert(std::string(info.path) + (info.isDirectory ? "/" : ""));
    return names;
}
} // namespace

TEST(VirtualFileSystem, SameSequenceOnEveryHandler)
{
    for (const HandlerCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        FileSystem& fs = GetFileSystem();
        if (c.memory)
            fs.MountMemoryFileSystem();
        const std::string root = RootFor(c);
        FileSystemEntry(root.c_str()).CreateAsDir();
        ASSERT_TRUE(FileSystemEntry(root.c_str()).FolderExists());
        const std::string file = root + "/File.txt";
        ASSERT_STREQ(c.memory ? "Memory" : "Local", FileSystemEntry(file.c_str()).m_Handler->Name());

        // Create and write, read back at a position and from the end.
        ASSERT_TRUE(WriteThrough(file, "hello world"));
        FileSystemEntry entry(file.c_str());
        EXPECT_TRUE(entry.Exists());
        EXPECT_FALSE(entry.IsDir());
        EXPECT_EQ(11u, entry.Size());
        {
            FileAccessor reader;
            ASSERT_TRUE(reader.Open(file.c_str(), kReadPermission));
            char buffer[16] = {};
            uint64_t got = 0;
            EXPECT_TRUE(reader.Read(6, 5, buffer, got));
            EXPECT_EQ("world", std::string(buffer, got));
            EXPECT_TRUE(reader.Seek(c.lastFiveFromEnd, kEnd));
            EXPECT_EQ(6u, reader.Position());
            EXPECT_TRUE(reader.Read(5, buffer, got));
            EXPECT_EQ("world", std::string(buffer, got));
            EXPECT_EQ(c.sequentialReadAtEndSucceeds, reader.Read(5, buffer, got));
            EXPECT_EQ(0u, got);
            EXPECT_TRUE(reader.Read(11, 5, buffer, got)); // positioned read at the end
            EXPECT_EQ(0u, got);
        }

        // Case folding.
        EXPECT_EQ(c.foldsCase, FileSystemEntry((root + "/FILE.TXT").c_str()).Exists());

        // Append, then list.
        EXPECT_TRUE(WriteThrough(file, "!", kAppendPermission));
        EXPECT_EQ("hello world!", ReadThrough(file));
        const std::string sub = root + "/sub";
        EXPECT_TRUE(FileSystemEntry(sub.c_str()).CreateAsDir());
        EXPECT_TRUE(WriteThrough(sub + "/inner.txt", "in"));
        const std::string listedFile = c.foldsCase ? root + "/file.txt" : file;
        EXPECT_EQ((std::set<std::string>{listedFile, sub + "/"}), List(root, false));
        EXPECT_EQ((std::set<std::string>{listedFile, sub + "/", sub + "/inner.txt"}), List(root, true));

        // Copy and move within the handler (memory files have no copy of their own).
        FileSystemEntry copy((sub + "/copy.txt").c_str());
        EXPECT_EQ(c.copiesWithinHandler, entry.CopyTo(copy));
        EXPECT_EQ(c.copiesWithinHandler, copy.Exists());
        FileSystemEntry moved((root + "/moved.txt").c_str());
        EXPECT_EQ(c.copiesWithinHandler, entry.Move(moved));
        EXPECT_NE(c.copiesWithinHandler, entry.Exists());

        // A link to a folder is deleted itself, never what it points to.
        if (c.hasSymlinks)
        {
            ASSERT_EQ(0, symlink(sub.c_str(), (root + "/link").c_str()));
            EXPECT_TRUE(FileSystemEntry((root + "/link").c_str()).Delete(true));
            EXPECT_TRUE(FileSystemEntry((sub + "/inner.txt").c_str()).Exists());
        }

        // Deletes: a folder with members only when recursive.
        FileSystemEntry folder(sub.c_str());
        EXPECT_FALSE(folder.Delete(false));
        EXPECT_TRUE(folder.Exists());
        EXPECT_TRUE(folder.Delete(true));
        EXPECT_FALSE(FileSystemEntry((sub + "/inner.txt").c_str()).Exists());
        EXPECT_TRUE(FileSystemEntry(root.c_str()).Delete(true));
        EXPECT_FALSE(FileSystemEntry(root.c_str()).Exists());
        // Emptied through an entry, the memory file system is unmounted again.
        EXPECT_FALSE(fs.IsMounted(fs.GetMemoryFileSystem()));
    }
}

TEST(VirtualFileSystem, MoveAcrossHandlersCopiesAndDeletes)
{
    FileSystem& fs = GetFileSystem();
    fs.MountMemoryFileSystem();
    const std::string local = ScratchFolder("vfs-across");
    ASSERT_TRUE(WriteThrough("mem:/across/data.bin", std::string(70000, 'x') + "end"));
    FileSystemEntry from("mem:/across/data.bin");
    FileSystemEntry to((local + "/data.bin").c_str());
    EXPECT_TRUE(from.Move(to));
    EXPECT_EQ(std::string(70000, 'x') + "end", ReadThrough(local + "/data.bin"));
    EXPECT_FALSE(from.Exists());
    EXPECT_FALSE(fs.IsMounted(fs.GetMemoryFileSystem())); // emptied by the move

    // Back into memory, as a tree.
    fs.MountMemoryFileSystem();
    ASSERT_EQ(0, mkdir((local + "/tree").c_str(), 0755));
    ASSERT_TRUE(WriteThrough(local + "/tree/a", "A"));
    ASSERT_TRUE(WriteThrough(local + "/tree/empty", ""));
    FileSystemEntry tree((local + "/tree").c_str());
    FileSystemEntry memTree("mem:/tree");
    EXPECT_TRUE(tree.Move(memTree));
    EXPECT_EQ("A", ReadThrough("mem:/tree/a"));
    EXPECT_TRUE(FileSystemEntry("mem:/tree/empty").Exists());
    EXPECT_FALSE(tree.Exists());
    EXPECT_TRUE(fs.Delete("mem:/tree", true));
    EXPECT_FALSE(fs.IsMounted(fs.GetMemoryFileSystem()));
}
