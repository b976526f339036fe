// The archive writer (checked against the tests' own container writer), the
// archive handler, and whole archives read back through "archive:/" paths
// from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystemCreator.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/Tests/VirtualFileSystemTestSupport.h"
#include "Testing/ArchiveTestWriter.h"

using namespace archivetest;

namespace
{
std::string Folder()
{
    return ScratchFolder("vfs-archive-fs");
}

// A failed write is recorded by EXPECT and the path is still returned, because gtest's ASSERT
// macros need a function that returns void.
std::string Source(const std::string& name, const Bytes& bytes)
{
    const std::string path = Folder() + "/" + name;
    EXPECT_TRUE(WriteFile(path, bytes));
    return path;
}

// Repeatable noise from a xorshift generator: the same size and seed give the same bytes, so a
// test can rebuild its expected contents.
Bytes Pattern(size_t size, uint32_t seed)
{
    Bytes bytes(size);
    // Xorshift never leaves a state of zero, so the added 1 keeps seed 0 from producing nothing
    // but zeros.
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& b : bytes)
    {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = uint8_t(x);
    }
    return bytes;
}

// True when the path can be opened for reading.
bool IsFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f != nullptr)
        std::fclose(f);
    return f != nullptr;
}

// Writes an archive of (archive path -> source) pairs in one chunk series.
bool Create(const std::string& archive, bool headerLast, const std::vector<std::pair<std::string, std::string>>& items,
            uint64_t chunkSize = ArchiveFileSystemStorage::kDefaultChunkSize)
{
    ArchiveFileSystemCreator creator;
    if (!creator.Initialize(archive, headerLast) || !creator.BeginBlock(kCompressionNone, chunkSize))
        return false;
    for (const auto& item : items)
    {
        // The pair holds the archive path first, while AppendFile takes the source first.
        if (!creator.AppendFile(item.second, item.first))
            return false;
    }
    return creator.Finalize();
}

// Failures come back as marker texts, so one EXPECT_EQ covers open, read and contents, and a
// failing test shows which step went wrong.
std::string ReadEntry(FileSystemHandler& handler, const std::string& path)
{
    FileSystemEntry entry(path.c_str(), &handler);
    FileAccessor file;
    if (!file.Open(entry, kReadPermission))
        return "<unopened>";
    std::string text(file.Size(), '\0');
    uint64_t got = 0;
    // An empty entry skips the read and yields an empty string, which stays distinct from both
    // markers.
    if (!text.empty() && !file.Read(0, text.size(), &text[0], got))
        return "<unread>";
    // Cut to the bytes delivered, so a short read shows up as a shorter text.
    text.resize(got);
    return text;
}

// Every entry read through the file system from four threads at once; the number of
// entries that came back different.
int ReadConcurrently(const std::map<std::string, Bytes>& expected)
{
    // Shared by the four threads, hence atomic; the gtest checks are left to the caller, on its
    // own thread.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // The lambda captures by reference, so expected and mismatches must outlive the threads;
        // the joins below see to that.
        threads.emplace_back(
            [&]
            {
                for (int round = 0; round < 3; ++round)
                {
                    for (const auto& pair : expected)
                    {
                        FileAccessor file;
                        if (!file.Open(pair.first.c_str(), kReadPermission))
                        {
                            ++mismatches;
                            continue;
                        }
                        // One byte more than expected is asked for, so an entry that is too long
                        // is caught as well: for 4096 expected bytes the read asks for 4097, and
                        // getting them all makes the sizes differ.
                        Bytes bytes(pair.second.size() + 1);
                        uint64_t got = 0;
                        // A failed read counts as zero bytes, which is a mismatch for all but an
                        // empty entry.
                        if (!file.Read(bytes.size(), bytes.data(), got))
                            got = 0;
                        bytes.resize(size_t(got));
                        if (bytes != pair.second)
                            ++mismatches;
                        file.Close();
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    return mismatches.load();
}
} // namespace

// Compares whole files with those of a separately written builder, and checks a few header fields
// by number so that an error common to both writers would still show.
TEST(ArchiveWriter, WritesTheByteLayoutOfTheIndependentWriter)
{
    const std::string source = Source("three.bin", Text("xyz"));
    const Bytes expectedLast = BlockArchive::Stored({{"a", Text("xyz")}}).Build();
    BlockArchive first = BlockArchive::Stored({{"a", Text("xyz")}});
    first.headerFirst = true;
    const Bytes expectedFirst = first.Build();

    const std::string last = Folder() + "/last.archive";
    ASSERT_TRUE(Create(last, true, {{"a", source}}));
    const Bytes bytesLast = ReadFile(last);
    ASSERT_EQ(152u, bytesLast.size());
    // The 8 bytes at 13 give the header's position, high byte first. The data starts at 21 and
    // holds 3 bytes, so a header placed last begins at 24; its 128 bytes end the file at 152.
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0, 24}), Bytes(bytesLast.begin() + 13, bytesLast.begin() + 21));
    EXPECT_EQ(expectedLast, bytesLast);

    const std::string headFirst = Folder() + "/first.archive";
    ASSERT_TRUE(Create(headFirst, false, {{"a", source}}));
    const Bytes bytesFirst = ReadFile(headFirst);
    ASSERT_EQ(152u, bytesFirst.size());
    // With the header first it begins at 21, right after this field. Its 128 bytes end at 149,
    // where the data starts, and 3 more bytes make 152 again.
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0, 21}), Bytes(bytesFirst.begin() + 13, bytesFirst.begin() + 21));
    // The data offset is a 4-byte field, high byte first, 46 bytes into the header.
    EXPECT_EQ(Bytes({0, 0, 0, 149}), Bytes(bytesFirst.begin() + 21 + 46, bytesFirst.begin() + 21 + 50)) << "data offset";
    EXPECT_EQ(Text("xyz"), Bytes(bytesFirst.begin() + 149, bytesFirst.end()));
    EXPECT_EQ(expectedFirst, bytesFirst);
    // No temporary file may be left beside the finished archive.
    EXPECT_FALSE(IsFile(headFirst + ".tmp"));
}

// Appends entries out of order, one source under two paths, and one path twice, then reads the
// header back to see what was kept.
TEST(ArchiveWriter, SortsEntriesSharesRepeatedSourcesAndRefusesDuplicates)
{
    const std::string one = Source("one.bin", Text("11111"));
    const std::string two = Source("two.bin", Text("22"));
    const std::string folder = Folder() + "/sub";
    // The result is not checked, so a folder left by an earlier run does no harm; if there is no
    // folder, the append below fails.
    mkdir(folder.c_str(), 0755);
    const std::string archive = Folder() + "/shared.archive";

    ArchiveFileSystemCreator creator;
    ASSERT_TRUE(creator.Initialize(archive, true));
    EXPECT_FALSE(creator.AppendFile(one, "early")) << "no block begun";
    EXPECT_FALSE(creator.BeginBlock(kCompressionLzma, ArchiveFileSystemStorage::kDefaultChunkSize)) << "no compressor exists";
    // The refused LZMA block must leave the creator usable, since this call goes on with the same
    // object.
    ASSERT_TRUE(creator.BeginBlock(kCompressionNone, 4));
    ASSERT_TRUE(creator.AppendFile(one, "z/one"));
    ASSERT_TRUE(creator.AppendFile(one, "b/again"));
    ASSERT_TRUE(creator.AppendFile(folder, "b"));
    // The path is what must be unique: the source is new here, but "z/one" is taken. The same
    // source is accepted under another path just below.
    EXPECT_FALSE(creator.AppendFile(two, "z/one"));
    ASSERT_TRUE(creator.AppendFile(two, "b/two"));
    ASSERT_TRUE(creator.Finalize());

    ArchiveFileSystemStorage storage;
    ASSERT_TRUE(storage.Initialize(archive.c_str()));
    const ArchiveFileSystemStorage::NodeList& nodes = storage.GetHeader().m_Nodes;
    ASSERT_EQ(4u, nodes.size());
    EXPECT_EQ("b", nodes[0].path);
    // The flag value 1 marks the entry made from a folder.
    EXPECT_EQ(1u, nodes[0].flags);
    EXPECT_EQ("b/again", nodes[1].path);
    EXPECT_EQ("b/two", nodes[2].path);
    EXPECT_EQ("z/one", nodes[3].path);
    // Both entries come from one.bin and point at the same bytes.
    EXPECT_EQ(nodes[3].offset, nodes[1].offset);
    EXPECT_EQ(5u, nodes[1].size);
    // 5 bytes of one.bin and 2 of two.bin; a second copy of the first would make 12.
    EXPECT_EQ(7u, storage.GetUncompressedSize()) << "the shared bytes are stored once";
    // The 7 bytes split into blocks of 4 and 3.
    EXPECT_EQ(2u, storage.GetHeader().m_BlockCount) << "7 bytes in chunks of at most 4";
    std::string text(2, '\0');
    uint64_t count = 0;
    ASSERT_TRUE(storage.Read(nodes[2].offset, 2, &text[0], count));
    EXPECT_EQ("22", text);
}

TEST(ArchiveWriter, AStreamBlockTakesPiecesButIsOneBlock)
{
    // Sizes of 20971520 and 16777216 bytes; the size is added to the messages to tell which round
    // failed.
    for (size_t size : {size_t(20) << 20, size_t(16) << 20})
    {
        const Bytes content = Pattern(size, 3);
        const std::string source = Source("big.bin", content);
        const std::string archive = Folder() + "/big.archive";
        ArchiveFileSystemCreator creator;
        ASSERT_TRUE(creator.Initialize(archive, true));
        ASSERT_TRUE(creator.BeginStreamBlock(kCompressionNone));
        ASSERT_TRUE(creator.AppendFile(source, "big"));
        ASSERT_TRUE(creator.Finalize());

        ArchiveFileSystemStorage storage;
        ASSERT_TRUE(storage.Initialize(archive.c_str()));
        // However many pieces the source was taken in, the header must list a single block that
        // carries the stream flag.
        EXPECT_EQ(1u, storage.GetHeader().m_BlockCount) << size;
        EXPECT_EQ(ArchiveFileSystemStorage::kBlockFlagStream, storage.GetHeader().m_Blocks[0].flags);
        EXPECT_EQ(uint32_t(size), storage.GetHeader().m_DataSize);
        Bytes back(size);
        uint64_t count = 0;
        ASSERT_TRUE(storage.Read(0, size, back.data(), count));
        EXPECT_TRUE(back == content) << size;
    }
}

// Follows two archives that share one path through mounting and unmounting, to fix which contents
// are visible at each step.
TEST(ArchiveHandler, MountsByPathOnceAndTheLaterMountWins)
{
    const std::string first = Folder() + "/m1.bin";
    const std::string second = Folder() + "/m2.bin";
    ASSERT_TRUE(WriteFile(first, BlockArchive::Stored({{"same", Text("one")}, {"only1", Text("1")}}).Build()));
    ASSERT_TRUE(WriteFile(second, BlockArchive::Stored({{"same", Text("two")}}).Build()));

    ArchiveFileSystem handler("archive:/");
    EXPECT_FALSE(handler.MountArchive((Folder() + "/missing.bin").c_str(), nullptr));
    ASSERT_TRUE(handler.MountArchive(first.c_str(), nullptr));
    // The path identifies a mount, so the same archive cannot be mounted twice.
    EXPECT_FALSE(handler.MountArchive(first.c_str(), nullptr));
    EXPECT_EQ("one", ReadEntry(handler, "archive:/same"));
    ASSERT_TRUE(handler.MountArchive(second.c_str(), nullptr));
    EXPECT_EQ("two", ReadEntry(handler, "archive:/same"));

    EXPECT_TRUE(handler.UnmountArchive(first.c_str()));
    EXPECT_FALSE(handler.UnmountArchive(first.c_str()));
    EXPECT_EQ("<unopened>", ReadEntry(handler, "archive:/same")) << "unmounting either removes the item";
    EXPECT_EQ("<unopened>", ReadEntry(handler, "archive:/only1"));
    // The second archive still counts as mounted, although its only path can no longer be opened.
    EXPECT_TRUE(handler.HasMountedArchives());
    EXPECT_TRUE(handler.UnmountArchive(second.c_str()));
    EXPECT_FALSE(handler.HasMountedArchives());
}

TEST(ArchiveHandler, EntriesAreReadOnlyFilesWithBoundedSeeks)
{
    // Declared before the handler, which is given a pointer to it, so that it is destroyed after
    // the handler.
    ArchiveFileSystemStorage storage;
    const std::string path = Folder() + "/rw.bin";
    ASSERT_TRUE(WriteFile(path, BlockArchive::Stored({{"f", Text("hello")}}).Build()));
    ASSERT_TRUE(storage.Initialize(path.c_str()));
    // Set before mounting: the entry "f" is then reached as "archive:/CAB-1/f".
    storage.m_MountPrefix = "CAB-1/";
    ArchiveFileSystem handler("archive:");
    ASSERT_TRUE(handler.MountArchive(&storage));

    FileSystemEntry entry("archive:/CAB-1/f", &handler);
    EXPECT_TRUE(entry.Exists());
    EXPECT_EQ(5u, entry.Size());
    FileAccessor writer;
    EXPECT_FALSE(writer.Open(entry, kReadWritePermission));

    FileAccessor file;
    ASSERT_TRUE(file.Open(entry, kReadPermission));
    char c = 0;
    uint64_t got = 0;
    // An offset from the end counts backwards, and the target must lie inside the file. For the 5
    // bytes of "hello", 0 would mean position 5 and is refused, while 1 means position 4, the 'o'.
    EXPECT_FALSE(file.Seek(0, kEnd));
    ASSERT_TRUE(file.Seek(1, kEnd));
    ASSERT_TRUE(file.Read(1, &c, got));
    EXPECT_EQ('o', c);
    // Position 5 is just past the last byte and is refused from this side too.
    EXPECT_FALSE(file.Seek(5, kBeginning));
    EXPECT_FALSE(file.Read(6, 1, &c, got));
    EXPECT_FALSE(file.Write(1, "x", got));
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(handler.UnmountArchive(&storage));
    EXPECT_FALSE(FileSystemEntry("archive:/CAB-1/f", &handler).Exists());
}

TEST(ArchiveHandler, EnumeratesTheMembersOfADirectoryEntry)
{
    // "d.txt" sorts between "d" and "d/x" but is no member of "d".
    BlockArchive archive = BlockArchive::Stored({{"d.txt", Text("s")}, {"d/x", Text("1")}, {"d/y/z", Text("2")}, {"e/w", Text("3")}});
    // Explicit directory entries with flag 1 and no data. They are appended after the files, yet
    // the listings below expect them in path order. "e" deliberately gets none.
    archive.entries.push_back({0, 0, 1, "d"});
    archive.entries.push_back({0, 0, 1, "d/y"});
    const std::string path = Folder() + "/dirs.bin";
    ASSERT_TRUE(WriteFile(path, archive.Build()));
    ArchiveFileSystem handler("archive:");
    ASSERT_TRUE(handler.MountArchive(path.c_str(), nullptr));

    // Flattens a listing into one string, with a slash after each directory, so that order, kind
    // and path form are compared together.
    auto list = [&](const char* folder, bool recursive)
    {
        FileEntryInfoList listing(kMemDynamicArray);
        if (!handler.Enumerate(folder, listing, recursive, nullptr, 0))
            return std::string("<refused>");
        std::string names;
        for (const FileEntryInfo& info : listing)
            names += std::string(info.path) + (info.isDirectory ? "/ " : " ");
        return names;
    };
    // "d/y/z" is left out because it lies one level deeper.
    EXPECT_EQ("d/x d/y/ ", list("d", false));
    // A slash at the end of the folder makes no difference.
    EXPECT_EQ("d/x d/y/ d/y/z ", list("d/", true));
    EXPECT_EQ("archive:/d/x archive:/d/y/ ", list("archive:/d", false)) << "absolute in, absolute out";
    EXPECT_EQ("<refused>", list("e", false)) << "no directory entry of its own";
    // At the root "e/w" does not appear: it is not a direct member, and there is no entry "e" to
    // stand for it.
    EXPECT_EQ("d/ d.txt ", list("", false));
    EXPECT_TRUE(FileSystemEntry("archive:/d/y", &handler).IsDir());
    FileSystemEntry child("archive:/d/y/z", &handler);
    std::string parent;
    EXPECT_TRUE(handler.Parent(child, parent));
    EXPECT_EQ("archive:/d/y", parent);
}

// CanHandle and GetLocalPath look for the root anywhere in the path, whereas an absolute path has
// to begin with it.
TEST(ArchiveHandler, TheRootMayOccurInsideALongerPath)
{
    const std::string path = Folder() + "/inner.bin";
    ASSERT_TRUE(WriteFile(path, BlockArchive::Stored({{"x/y", Text("deep")}}).Build()));
    ArchiveFileSystem handler("archive:/");
    ASSERT_TRUE(handler.MountArchive(path.c_str(), nullptr));
    EXPECT_TRUE(handler.CanHandle("prefix/archive:/x/y"));
    EXPECT_FALSE(handler.CanHandle("archiv/x/y"));
    // Everything up to and including the root is dropped.
    EXPECT_EQ("x/y", handler.GetLocalPath("prefix/archive:/x/y"));
    EXPECT_EQ("deep", ReadEntry(handler, "prefix/archive:/x/y"));
    EXPECT_FALSE(handler.IsAbsoluteFilePath("prefix/archive:/x/y"));
}

TEST(ArchiveHandler, MountsArchivesFromMemory)
{
    const Bytes bytes = BlockArchive::Stored({{"m", Text("memory")}}).Build();
    // With ownership false the handler reads these bytes in place, so the vector must stay
    // unchanged while mounted. Its address is also the key for unmounting.
    std::vector<uint8_t> copy(bytes);
    ArchiveFileSystem handler("archive:");
    ASSERT_TRUE(handler.MountArchiveFromMemory(copy.data(), copy.size(), false));
    EXPECT_FALSE(handler.MountArchiveFromMemory(copy.data(), copy.size(), false)) << "same address twice";
    EXPECT_EQ("memory", ReadEntry(handler, "archive:/m"));

    Bytes garbage = Text("OrvikArchive");
    // The 12 letters and this zero make 13 bytes, so the buffer ends exactly where the header's
    // position would begin.
    garbage.push_back(0);
    EXPECT_FALSE(handler.MountArchiveFromMemory(garbage.data(), garbage.size(), false));

    EXPECT_TRUE(handler.UnmountArchiveFromMemory(copy.data()));
    EXPECT_FALSE(handler.UnmountArchiveFromMemory(copy.data()));
    EXPECT_EQ("<unopened>", ReadEntry(handler, "archive:/m"));

    // Owned bytes are the handler's to free.
    void* owned = ORVIK_MALLOC(kMemFile, bytes.size());
    std::memcpy(owned, bytes.data(), bytes.size());
    // Left mounted at the end of the test, so that releasing the bytes falls to the handler's
    // destructor.
    EXPECT_TRUE(handler.MountArchiveFromMemory(owned, bytes.size(), true));
    EXPECT_EQ("memory", ReadEntry(handler, "archive:/m"));
}

// Writes the same five entries in six containers, two from the creator and four from the raw
// stream builder, and expects identical contents from each.
TEST(ArchiveFiles, EveryEntryReadsBackFromFourThreads)
{
    // Entries of several sizes, one larger than a chunk, one empty.
    std::map<std::string, Bytes> files = {{"CAB-w/a", Pattern(1, 1)},
                                          {"CAB-w/b", Pattern(300000, 2)},
                                          {"CAB-w/c.resS", Pattern(4096, 3)},
                                          {"CAB-w/empty", Bytes()},
                                          {"CAB-w/z", Pattern(77777, 4)}};
    std::vector<std::pair<std::string, std::string>> items;
    int n = 0;
    // The sources are named src0 to src4 in the map's path order, so their names have nothing to
    // do with the paths inside the archive.
    for (const auto& pair : files)
        items.emplace_back(pair.first, Source("src" + std::to_string(n++), pair.second));

    std::vector<std::string> archives;
    for (bool headerLast : {true, false})
    {
        archives.push_back(Folder() + (headerLast ? "/threads-last.archive" : "/threads-first.archive"));
        ASSERT_TRUE(Create(archives.back(), headerLast, items));
    }
    // The raw container is built once for each format version from 1 to 4.
    for (uint32_t version = 1; version <= 4; ++version)
    {
        StreamArchive raw;
        raw.version = version;
        for (const auto& pair : files)
            raw.entries.push_back({pair.first, pair.second, -1});
        archives.push_back(Folder() + "/threads-raw" + std::to_string(version) + ".bin");
        ASSERT_TRUE(WriteFile(archives.back(), raw.Build()));
    }

    std::map<std::string, Bytes> expected;
    // These are the full paths that ReadConcurrently opens without naming a handler, so they must
    // carry the root.
    for (const auto& pair : files)
        expected["archive:/" + pair.first] = pair.second;
    AssetBundleFileSystem* bundles = GetAssetBundleFileSystem();
    // One archive at a time, because all of them hold the same paths and a second mount would hide
    // the first.
    for (const std::string& archive : archives)
    {
        ASSERT_TRUE(bundles->AddArchive(archive.c_str())) << archive;
        // Each archive is put through 4 threads x 3 rounds x 5 entries = 60 reads.
        EXPECT_EQ(0, ReadConcurrently(expected)) << archive;
        bundles->RemoveArchive(archive.c_str());
        // Nothing may stay mounted, or the next round could be answered from this archive and pass
        // without testing its own.
        EXPECT_FALSE(bundles->IsMounted());
    }
}
