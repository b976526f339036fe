// The memory file system: its rules for writers and readers, its two kinds of
// contents and its listings.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

namespace
{
class MemoryFileSystemTest : public ::testing::Test
{
protected:
    MemoryFileSystemTest() : m_Memory("test:/") {}

    FileSystemEntry Entry(const char* path) { return FileSystemEntry(path, &m_Memory); }

    bool Write(const char* path, const std::string& text, FilePermission permission = kWritePermission)
    {
        FileAccessor file;
        uint64_t written = 0;
        return file.Open(Entry(path), permission) && file.Write(text.size(), text.data(), written) && file.Close();
    }

    std::string Read(const char* path)
    {
        FileAccessor file;
        if (!file.Open(Entry(path), kReadPermission))
            return "<unreadable>";
        std::string text(static_cast<size_t>(file.Size()), '\0');
        uint64_t got = 0;
        file.Read(text.size(), &text[0], got);
        text.resize(static_cast<size_t>(got));
        return text;
    }

    std::set<std::string> List(const char* path, bool recursive, int flags = 0)
    {
        FileEntryInfoList listing(kMemDynamicArray);
        void* cookie = nullptr;
        EXPECT_TRUE(m_Memory.Enumerate(path, listing, recursive, &cookie, flags));
        std::set<std::string> names;
        for (const FileEntryInfo& info : listing)
            names.insert(std::string(info.path) + (info.isDirectory ? "/" : ""));
        return names;
    }

    MemoryFileSystem m_Memory;
};
} // namespace

TEST_F(MemoryFileSystemTest, OneWriterAtATimeAndNoReaderWhileWriting)
{
    FileAccessor missing;
    EXPECT_FALSE(missing.Open(Entry("test:/missing"), kReadPermission));

    FileAccessor writer;
    ASSERT_TRUE(writer.Open(Entry("test:/f"), kWritePermission));
    EXPECT_TRUE(Entry("test:/f").IsLocked());
    FileAccessor second;
    EXPECT_FALSE(second.Open(Entry("test:/f"), kReadWritePermission));
    FileAccessor reader;
    EXPECT_FALSE(reader.Open(Entry("test:/F"), kReadPermission));
    writer.Close();
    EXPECT_FALSE(Entry("test:/f").IsLocked());

    // Readers do not keep a writer out.
    ASSERT_TRUE(reader.Open(Entry("test:/f"), kReadPermission));
    FileAccessor later;
    EXPECT_TRUE(later.Open(Entry("test:/f"), kAppendPermission));
}

TEST_F(MemoryFileSystemTest, PermissionsOnOpen)
{
    ASSERT_TRUE(Write("test:/f", "0123456789"));
    EXPECT_TRUE(Write("test:/f", "abcde", kAppendPermission));
    EXPECT_EQ("0123456789abcde", Read("test:/f"));
    EXPECT_TRUE(Write("test:/f", "xy", kReadWritePermission));
    EXPECT_EQ("xy23456789abcde", Read("test:/f"));
    EXPECT_TRUE(Write("test:/f", "new"));
    EXPECT_EQ("new", Read("test:/f"));

    // A read-only file writes nothing; a write-only one reads nothing.
    FileAccessor file;
    ASSERT_TRUE(file.Open(Entry("test:/f"), kReadPermission));
    uint64_t count = 0;
    EXPECT_FALSE(file.Write(1, "z", count));
    EXPECT_FALSE(file.SetLength(0));
    file.Close();
    ASSERT_TRUE(file.Open(Entry("test:/f"), kWritePermission));
    char c;
    EXPECT_FALSE(file.Read(0, 1, &c, count));

    // A directory opens for reading and reads nothing.
    ASSERT_TRUE(Entry("test:/dir").CreateAsDir());
    EXPECT_EQ("", Read("test:/dir"));
    FileAccessor onDir;
    EXPECT_FALSE(onDir.Open(Entry("test:/dir"), kWritePermission));
}

TEST_F(MemoryFileSystemTest, DeletedWhileOpenStaysReadable)
{
    ASSERT_TRUE(Write("test:/f", "still here"));
    FileAccessor reader;
    ASSERT_TRUE(reader.Open(Entry("test:/f"), kReadPermission));
    FileSystemEntry entry = Entry("test:/f");
    EXPECT_TRUE(entry.Delete(false));
    EXPECT_FALSE(entry.Exists());
    char buffer[16] = {};
    uint64_t got = 0;
    EXPECT_TRUE(reader.Read(0, sizeof(buffer), buffer, got));
    EXPECT_EQ("still here", std::string(buffer, got));

    // Replaced contents: open files keep the old.
    ASSERT_TRUE(Write("test:/g", "old"));
    ASSERT_TRUE(reader.Open(Entry("test:/g"), kReadPermission));
    static char replacement[] = "replacement";
    EXPECT_TRUE(m_Memory.CreateFileFromData("test:/g", replacement, 11, false));
    EXPECT_TRUE(reader.Read(0, sizeof(buffer), buffer, got));
    EXPECT_EQ("old", std::string(buffer, got));
    EXPECT_EQ("replacement", Read("test:/g"));
}

TEST_F(MemoryFileSystemTest, DeletingFoldersAndTheRoot)
{
    ASSERT_TRUE(Entry("test:/dir").CreateAsDir());
    ASSERT_TRUE(Write("test:/dir/a", "a"));
    ASSERT_TRUE(Write("test:/dir/sub/b", "b"));
    ASSERT_TRUE(Write("test:/dir2", "sibling"));
    ASSERT_TRUE(Write("test:/dir.txt", "sibling"));

    FileSystemEntry dir = Entry("test:/DIR");
    EXPECT_FALSE(dir.Delete(false));
    EXPECT_TRUE(Entry("test:/dir/a").Exists());
    EXPECT_TRUE(dir.Delete(true));
    EXPECT_FALSE(Entry("test:/dir/sub/b").Exists());
    EXPECT_EQ("sibling", Read("test:/dir2"));
    EXPECT_EQ("sibling", Read("test:/dir.txt"));
    EXPECT_FALSE(Entry("test:/").Delete(true));
    EXPECT_FALSE(Entry("test:/missing").Delete(true));
    ASSERT_TRUE(Entry("test:/empty").CreateAsDir());
    EXPECT_TRUE(Entry("test:/empty").Delete(false));
}

TEST_F(MemoryFileSystemTest, Listings)
{
    ASSERT_TRUE(Entry("test:/A").CreateAsDir());
    ASSERT_TRUE(Write("test:/A/File.TXT", "1"));
    ASSERT_TRUE(Write("test:/a/sub/deep", "2"));
    ASSERT_TRUE(Write("test:/top", "3"));
    ASSERT_TRUE(Write("test:/.dot", "4"));

    // Lower-case names; only direct members unless recursive.
    EXPECT_EQ((std::set<std::string>{"test:/a/file.txt"}), List("test:/A", false));
    EXPECT_EQ((std::set<std::string>{"test:/a/file.txt", "test:/a/sub/deep"}), List("test:/A/", true));
    EXPECT_EQ((std::set<std::string>{"test:/a/", "test:/a/file.txt", "test:/a/sub/deep", "test:/top", "test:/.dot"}), List("test:/", true));
    EXPECT_EQ((std::set<std::string>{"test:/a/", "test:/top", "test:/.dot"}), List("test:/", false));
    EXPECT_EQ((std::set<std::string>{"test:/top"}), List("test:/", false, kSkipDotNames | kSkipVisibleDirectories));
    // A relative path lists relative names.
    EXPECT_EQ((std::set<std::string>{"a/file.txt"}), List("a", false));

    FileEntryInfoList listing(kMemDynamicArray);
    void* cookie = nullptr;
    EXPECT_FALSE(m_Memory.Enumerate("test:/nothing", listing, false, &cookie, 0));

    // A file may exist without nodes for its folders.
    ASSERT_TRUE(Write("test:/x/y", "5"));
    EXPECT_FALSE(Entry("test:/x").Exists());
    std::string parent;
    FileSystemEntry file = Entry("test:/x/y");
    EXPECT_FALSE(m_Memory.Parent(file, parent));
    FileSystemEntry listed = Entry("test:/a/file.txt");
    EXPECT_TRUE(m_Memory.Parent(listed, parent));
    EXPECT_EQ("test:/a", parent);
}

TEST_F(MemoryFileSystemTest, SeekTargetsStayInsideTheFile)
{
    ASSERT_TRUE(Write("test:/f", "0123456789"));
    FileAccessor file;
    ASSERT_TRUE(file.Open(Entry("test:/f"), kReadPermission));
    ASSERT_TRUE(file.Seek(4, kBeginning));
    EXPECT_TRUE(file.Seek(3, kCurrent));
    EXPECT_EQ(7u, file.Position());
    EXPECT_FALSE(file.Seek(11, kBeginning));
    EXPECT_FALSE(file.Seek(11, kEnd));
    EXPECT_FALSE(file.Seek(0, static_cast<FileOrigin>(0)));
    EXPECT_EQ(7u, file.Position());
    EXPECT_TRUE(file.Seek(0, kEnd));
    EXPECT_EQ(10u, file.Position());
}

TEST(MemoryFileData, GrowableContentsReadZerosWhereNothingWasWritten)
{
    MultiBlocksMemoryFileData* data = ORVIK_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile);
    EXPECT_EQ(1u, data->Write(10000, 1, "x"));
    EXPECT_EQ(10001u, data->Size());
    std::string bytes(10001, '?');
    EXPECT_EQ(10001u, data->Read(0, bytes.size(), &bytes[0]));
    EXPECT_EQ(std::string(10000, '\0') + "x", bytes);

    // Shrunk and grown again: what was cut off does not come back.
    std::string block(5000, 'b');
    EXPECT_EQ(5000u, data->Write(0, block.size(), block.data()));
    data->SetLength(100);
    data->SetLength(5000);
    std::string grown(5000, '?');
    EXPECT_EQ(5000u, data->Read(0, grown.size(), &grown[0]));
    EXPECT_EQ(std::string(100, 'b') + std::string(4900, '\0'), grown);

    // Locked, the contents come in one piece.
    void* whole = nullptr;
    EXPECT_TRUE(data->Lock(&whole));
    EXPECT_EQ(0, std::memcmp(whole, grown.data(), grown.size()));
    data->Unlock(whole);
    EXPECT_EQ(0u, data->Read(5000, 10, &grown[0]));
    data->Release(kMemFile);
}

TEST(MemoryFileData, CallersBlockIsReadInPlaceAndNeverOverrun)
{
    char caller[100];
    std::memset(caller, 'c', sizeof(caller));
    SingleBlockMemoryFileData* data = ORVIK_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, caller, 100, false);
    caller[0] = 'C';
    char first = 0;
    EXPECT_EQ(1u, data->Read(0, 1, &first));
    EXPECT_EQ('C', first);
    EXPECT_EQ(5u, data->Write(95, 10, "0123456789"));
    EXPECT_EQ(0u, data->Write(100, 1, "x"));
    EXPECT_EQ("01234", std::string(caller + 95, 5));
    EXPECT_EQ(100u, data->Size());
    // Grown past its block, it continues in memory of its own.
    data->SetLength(200);
    EXPECT_EQ(1u, data->Write(150, 1, "z"));
    EXPECT_EQ(0, caller[0] == 'z');
    data->Release(kMemFile);

    // Its own buffer: writes past the end leave zeros in the gap.
    SingleBlockMemoryFileData* own = ORVIK_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, 8, false);
    EXPECT_EQ(0u, own->Size());
    EXPECT_EQ(2u, own->Write(20, 2, "hi"));
    std::string bytes(22, '?');
    EXPECT_EQ(22u, own->Read(0, bytes.size(), &bytes[0]));
    EXPECT_EQ(std::string(20, '\0') + "hi", bytes);
    own->Release(kMemFile);
}
