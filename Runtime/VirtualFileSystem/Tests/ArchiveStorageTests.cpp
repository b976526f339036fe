// The container parser and the archive storage: what opens, what is refused
// and with which result, and how reads map onto the stored blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystemStorage.h"
#include "Runtime/VirtualFileSystem/Tests/VirtualFileSystemTestSupport.h"
#include "Testing/ArchiveTestWriter.h"
#include "Testing/ManualClock.h"

using namespace archivetest;

namespace
{
const uint32_t kInvalid = ArchiveFileSystemStorage::kParseInvalid;

// The checks in these helpers are EXPECT rather than ASSERT because the ASSERT macros return
// without a value and so do not compile in a function that returns one.
std::string WriteArchive(const std::string& name, const Bytes& bytes)
{
    const std::string path = ScratchFolder("vfs-archive-storage") + "/" + name;
    EXPECT_TRUE(WriteFile(path, bytes));
    return path;
}

// Opens the accessor and runs the parser directly instead of going through Initialize, which
// answers only yes or no, so that the numeric result can be compared. The cases all go through the
// one name parse.bin, with a new storage object each time.
uint32_t Parse(const Bytes& bytes)
{
    ArchiveFileSystemStorage storage;
    const std::string path = WriteArchive("parse.bin", bytes);
    EXPECT_TRUE(storage.GetFileAccessor().Open(path.c_str(), kReadPermission));
    return storage.ParseHeader();
}

// Cuts the buffer to the count the read reports, so a short read gives a short string instead of
// trailing zero bytes. A refused read becomes "<failed>", which keeps it apart from a successful
// read of nothing, the empty string.
std::string ReadAll(ArchiveFileSystemStorage& storage, uint64_t offset, uint64_t size)
{
    std::string out(size, '\0');
    uint64_t count = 0;
    if (!storage.Read(offset, size, &out[0], count))
        return "<failed>";
    out.resize(count);
    return out;
}

// The table of malformed cases builds on these sizes: 5 bytes and 6 bytes, one block each, so the
// second block and the second entry start at 5 and the address space ends at 11.
BlockArchive TwoFiles()
{
    return BlockArchive::Stored({{"CAB-x/a", Text("alpha")}, {"CAB-x/b", Text("bravo!")}});
}
} // namespace

TEST(ArchiveStorage, BlockLayoutOpensWithHeaderLastAndFirst)
{
    for (bool headerFirst : {false, true})
    {
        BlockArchive archive = TwoFiles();
        archive.headerFirst = headerFirst;
        ArchiveFileSystemStorage storage;
        ASSERT_TRUE(storage.Initialize(WriteArchive("two.bin", archive.Build()).c_str())) << headerFirst;
        const ArchiveFileSystemStorage::Header& h = storage.GetHeader();
        EXPECT_EQ("OrvikArchive", h.m_Signature);
        EXPECT_EQ(5u, h.m_Version);
        EXPECT_EQ("5.x.x", h.m_PlayerVersion);
        EXPECT_EQ("5.0.0f2", h.m_EngineVersion);
        ASSERT_EQ(2u, h.m_Nodes.size());
        EXPECT_EQ("CAB-x/b", h.m_Nodes[1].path);
        EXPECT_EQ(2u, h.m_BlockCount);
        // Right after opening, the read counter equals the data offset in both layouts, not zero.
        // A test that counts block reads has to subtract the value it had after opening.
        EXPECT_EQ(h.m_DataOffset, storage.GetBytesRead());
        EXPECT_EQ("alpha", ReadAll(storage, 0, 5));
        EXPECT_EQ("bravo!", ReadAll(storage, 5, 6));
        EXPECT_EQ(11u, storage.GetUncompressedSize());
    }
}

TEST(ArchiveStorage, StreamLayoutVersionsOneToFourOpen)
{
    for (uint32_t version = 1; version <= 4; ++version)
    {
        StreamArchive archive;
        archive.version = version;
        archive.entries = {{"a.txt", Text("first"), -1}, {"dir/b.txt", Text("second!"), -1}};
        ArchiveFileSystemStorage storage;
        ASSERT_TRUE(storage.Initialize(WriteArchive("raw.bin", archive.Build()).c_str())) << version;
        const ArchiveFileSystemStorage::Header& h = storage.GetHeader();
        EXPECT_EQ(version, h.m_Version);
        EXPECT_EQ(version >= 4 ? 7u : 0u, h.m_Reserved) << "hash and reserved word only from version 4";
        ASSERT_EQ(2u, h.m_Nodes.size());
        // Reads go through the parsed node offsets and not through fixed numbers, so this checks
        // that directory and data agree in each version.
        EXPECT_EQ("first", ReadAll(storage, h.m_Nodes[0].offset, h.m_Nodes[0].size));
        EXPECT_EQ("second!", ReadAll(storage, h.m_Nodes[1].offset, h.m_Nodes[1].size));
    }
}

// Entry offsets in the file count from the directory, here at 64. The first entry's 40 moves the
// data start to 64 + 40 = 104 and is taken off every entry: 40 becomes 0 and 100 becomes 60. The
// last entry then ends at 60 + 10 = 70, the total size.
TEST(ArchiveStorage, StreamLayoutEntriesAreRebasedOnTheFirstEntry)
{
    StreamArchive archive;
    archive.directoryOffset = 64;
    archive.entries = {{"a", Bytes(60, 'a'), 40}, {"b", Bytes(10, 'b'), 100}};
    ArchiveFileSystemStorage storage;
    ASSERT_TRUE(storage.Initialize(WriteArchive("rebased.bin", archive.Build()).c_str()));
    const ArchiveFileSystemStorage::Header& h = storage.GetHeader();
    EXPECT_EQ(0u, h.m_Nodes[0].offset);
    EXPECT_EQ(60u, h.m_Nodes[1].offset);
    EXPECT_EQ(104u, h.m_DataOffset);
    EXPECT_EQ(1u, h.m_BlockCount);
    EXPECT_EQ(70u, storage.GetUncompressedSize());
    // The stream layout shows up as one block spanning all entries. Its kind is 0, and the stream
    // flag is what tells it apart from a plain stored block.
    EXPECT_EQ(0u, h.m_Blocks[0].compression);
    EXPECT_EQ(ArchiveFileSystemStorage::kBlockFlagStream, h.m_Blocks[0].flags);
    EXPECT_EQ(std::string(10, 'b'), ReadAll(storage, 60, 10));
}

// Result 1 means the file ended before a field was complete. kInvalid means the fields could be
// read but their values contradict each other or the file. Any new case has to pick between the
// two on that basis, and 0 is a successful parse.
TEST(ArchiveStorage, MalformedContainersAreRefusedWithTheirResult)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        uint32_t expected;
    };
    // Each change edits the valid two-file archive before it is built. With 11 bytes of address
    // space, an entry at 5 with size 7 ends at 12, one too far. An entry at ~0 with size 2 wraps
    // round to 1, so comparing only the sum with 11 would let it through. Moving the second
    // block's start to 9 makes the first block claim 9 bytes while only 5 are stored, which an
    // uncompressed block cannot satisfy.
    auto block = [](auto change)
    {
        BlockArchive archive = TwoFiles();
        change(archive);
        return archive.Build();
    };
    // Offsets are rebased on the first entry, so 40 followed by 30 would put the second entry at
    // -10; the parser has to refuse that instead of wrapping. With the first entry at 40, a level
    // end of 4 lies before the data begins.
    auto stream = [](auto change)
    {
        StreamArchive archive;
        archive.entries = {{"a", Text("xyz"), -1}, {"b", Text("uvw"), -1}};
        change(archive);
        return archive.Build();
    };
    const Bytes good = TwoFiles().Build();
    auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + size); };

    BlockArchive headerFirst = TwoFiles();
    headerFirst.headerFirst = true;
    const Bytes goodFirst = headerFirst.Build();
    // With the header in front, the version strings lie near the start of the file, and 30 bytes
    // end inside them.
    const Bytes firstCut(goodFirst.begin(), goodFirst.begin() + 30);

    // These are 12 characters with no zero byte after them. The text itself matches, so the parser
    // fails by running out of file while looking for the terminator, hence 1 and not kInvalid.
    Bytes noTerminator = Text("OrvikArchive");
    // The directory (4 + 2 * 10 bytes) and the 6 entry bytes cut off: D is the end of the file.
    Bytes streamWithoutData = stream([](StreamArchive&) {});
    // 4 + 20 + 6 = 30 bytes go, so the header stays whole and the first missing thing is the
    // directory it points to.
    streamWithoutData.resize(streamWithoutData.size() - 30);
    const Case cases[] = {
        {"longer signature", block([](BlockArchive& a) { a.signature = "OrvikArchiveX"; }), kInvalid},
        {"shorter signature", stream([](StreamArchive& a) { a.signature = "OrvikWe"; }), kInvalid},
        {"other signature", Text(std::string("Archive\0\0\0\0", 11)), kInvalid},
        {"version 6", block([](BlockArchive& a) { a.version = 6; }), kInvalid},
        {"signature without terminator", noTerminator, 1},
        {"cut in the header offset", cut(17), 1},
        {"cut in the version strings", firstCut, 1},
        // Header last: 11 data bytes, the header at 32, the second entry's path cut after "CAB".
        {"entry path without terminator", cut(32 + 46 + 8 + 28 + 20 + 3), 1},
        {"huge entry count", block([](BlockArchive& a) { a.entryCount = 0xFFFFFFFF; }), kInvalid},
        {"huge block count", block([](BlockArchive& a) { a.blockCount = 0xFFFFFFFF; }), kInvalid},
        {"block count beyond the tables", block([](BlockArchive& a) { a.blockCount = 0x7FFFFFFF; }), kInvalid},
        {"block starts descending", block([](BlockArchive& a) { a.rows[1].start = 0, a.rows[0].start = 3; }), kInvalid},
        {"stored offsets descending", block([](BlockArchive& a) { a.rows[1].stored = 0, a.rows[0].stored = 3; }), kInvalid},
        {"stored data past the file", block([](BlockArchive& a) { a.rows.back().stored = 1 << 20, a.rows.back().start = 1 << 20; }),
         kInvalid},
        {"data offset past the file", block([](BlockArchive& a) { a.dataOffset = 1 << 20; }), kInvalid},
        {"header offset past the file", block([](BlockArchive& a) { a.headerOffset = 1 << 20; }), kInvalid},
        {"stored block shorter than its bytes", block([](BlockArchive& a) { a.rows[1].start = 9; }), kInvalid},
        {"entry past the address space", block([](BlockArchive& a) { a.entries[1].size = 7; }), kInvalid},
        {"entry range wrapping", block([](BlockArchive& a) { a.entries[1].offset = ~0ull, a.entries[1].size = 2; }), kInvalid},
        {"entry with ..", block([](BlockArchive& a) { a.entries[0].path = "CAB-x/../../etc"; }), kInvalid},
        {"entry that is ..", block([](BlockArchive& a) { a.entries[0].path = ".."; }), kInvalid},
        {"absolute entry", block([](BlockArchive& a) { a.entries[0].path = "/etc/passwd"; }), kInvalid},
        {"dots inside a name are fine", block([](BlockArchive& a) { a.entries[0].path = "a..b/..c"; }), 0},
        {"stream entry before the first", stream([](StreamArchive& a) { a.entries[0].offset = 40, a.entries[1].offset = 30; }), kInvalid},
        {"stream level end before the data", stream([](StreamArchive& a) { a.entries[0].offset = 40, a.levelStoredEnd = 4; }), kInvalid},
        {"stream huge level count", stream([](StreamArchive& a) { a.levelCount = 0xFFFFFFFF; }), kInvalid},
        {"stream huge entry count", stream([](StreamArchive& a) { a.entryCount = 0x10000000; }), kInvalid},
        {"stream data area missing", streamWithoutData, 1},
        {"stream entry with ..", stream([](StreamArchive& a) { a.entries[1].path = "../b"; }), kInvalid},
    };
    // EXPECT keeps the loop going after a mismatch, and the case name is the only thing that tells
    // which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Parse(c.bytes)) << c.name;
}

TEST(ArchiveStorage, EmptyArchiveOpensAndEveryReadFails)
{
    BlockArchive archive;
    archive.headerFirst = true;
    ArchiveFileSystemStorage storage;
    ASSERT_TRUE(storage.Initialize(WriteArchive("empty.bin", archive.Build()).c_str()));
    EXPECT_EQ(0u, storage.GetHeader().m_BlockCount);
    char byte;
    // The 99 is a marker: a failed read must leave the caller's count as it was.
    uint64_t count = 99;
    // Even a read of zero bytes fails here, because offset 0 is already the end of an archive with
    // no blocks. In an archive with data, an empty read at an offset inside it succeeds.
    EXPECT_FALSE(storage.Read(0, 0, &byte, count));
    EXPECT_FALSE(storage.Read(0, 1, &byte, count));
    EXPECT_EQ(99u, count);
}

TEST(ArchiveStorage, ReadsFindEachBlockAtItsOwnStoredOffset)
{
    // Three stored blocks with gaps between them in the file, so that a read
    // that ignored the stored offsets would pick up the filler.
    BlockArchive archive;
    archive.data = Text("AAAA....BBBB....CCCC");
    // A row holds the block's start in the address space, its stored offset, its kind and its
    // flags. Lengths come from the next row, so the last row is no block but the end marker: 12
    // bytes in total, stored data ending at 20. The first block spans 4 - 0 = 4 bytes with 8 - 0 =
    // 8 stored; having more stored than needed is accepted.
    archive.rows = {{0, 0, 0, 0}, {4, 8, 0, 0}, {8, 16, 0, 0}, {12, 20, 0, 0x80000000u}};
    archive.entries = {{0, 12, 0, "all"}};
    ArchiveFileSystemStorage storage;
    ASSERT_TRUE(storage.Initialize(WriteArchive("gaps.bin", archive.Build()).c_str()));

    // Crosses all three blocks: 2 bytes from stored offset 2, 4 from offset 8 and 1 from offset
    // 16.
    EXPECT_EQ("AABBBBC", ReadAll(storage, 2, 7));
    EXPECT_EQ("", ReadAll(storage, 5, 0)) << "an empty read inside the archive succeeds";
    EXPECT_EQ("<failed>", ReadAll(storage, 12, 1)) << "a read at the total size fails";
    // Only 12 - 10 = 2 bytes are left, so the read succeeds with a count of 2. Starting exactly at
    // 12 is a failure instead, so a caller has to check both the result and the count.
    EXPECT_EQ("CC", ReadAll(storage, 10, 100)) << "a read past the end stops early";
}

TEST(ArchiveStorage, CompressedKindsNeedADecompressorUnlessStoredAsIs)
{
    // Kind 2 chunk blocks: the first stored as is (equal lengths), the second
    // shorter than its bytes; kind 1 stream block after that.
    BlockArchive archive;
    archive.data = Text("plain....zipstream");
    // Lengths in the address space are 5, 7 and 6, and the stored lengths are 5, 4 and 9. Only the
    // first pair is equal, so only that block can be handed out without a decompressor. For a
    // compressed kind, unequal lengths are legal and the parser accepts them.
    archive.rows = {{0, 0, 2, 0}, {5, 5, 2, 0}, {12, 9, 1, 1}, {18, 18, 0, 0x80000000u}};
    archive.entries = {{0, 5, 0, "plain"}, {5, 7, 0, "zip"}, {12, 6, 0, "stream"}};
    ArchiveFileSystemStorage storage;
    ASSERT_TRUE(storage.Initialize(WriteArchive("kinds.bin", archive.Build()).c_str())) << "refused only when read";

    EXPECT_EQ("plain", ReadAll(storage, 0, 5));
    EXPECT_EQ("<failed>", ReadAll(storage, 5, 7));
    EXPECT_EQ("<failed>", ReadAll(storage, 12, 6));
    // Goes back to the first block after two failures, this time from its middle.
    EXPECT_EQ("ain", ReadAll(storage, 2, 3)) << "a failed fill leaves the cache usable";
}

TEST(ArchiveStorage, AnIdleWindowIsRefilledForAnotherBlock)
{
    // Two blocks that go through the window cache. Once the first block's
    // window has been idle long enough it is re-targeted to the second block,
    // and the first must then be read from the file again; a window used
    // more recently stays, and a second window is made.
    BlockArchive archive;
    archive.data = Text("first-blocksecond-block");
    // Both blocks have equal stored and unpacked lengths, so no decompressor is involved, yet
    // their kind still sends them through the window cache.
    archive.rows = {{0, 0, 4, 0}, {11, 11, 4, 0}, {23, 23, 0, 0x80000000u}};
    archive.entries = {{0, 23, 0, "both"}};
    const std::string path = WriteArchive("reuse.bin", archive.Build());
    // The limit is half a second and includes the limit itself: 0.49 keeps the window, 0.5 gives
    // it up. In the last two rows the second read takes over the first block's window. The third
    // read needs both blocks, so it loads 11 bytes into that window again and then 12 more for the
    // second block, 46 in all.
    const struct
    {
        double idle; // seconds between the reads
        uint64_t bytesRead;
    } cases[] = {
        {0.0, 11 + 12},           // the first window stays: both blocks cached
        {0.49, 11 + 12},          // not idle long enough
        {0.5, 11 + 12 + 11 + 12}, // re-targeted twice: every block read again
        {2.0, 11 + 12 + 11 + 12},
    };
    for (const auto& c : cases)
    {
        // The manual clock is shared by all cases, so each sets it back, and a new storage starts
        // without windows left from the case before. The clock is installed before the first read
        // so that every window is stamped with manual time.
        ManualClock::Set(100.0);
        ArchiveFileSystemStorage storage;
        storage.SetClock(&ManualClock::Now);
        ASSERT_TRUE(storage.Initialize(path.c_str()));
        const uint64_t opened = storage.GetBytesRead();
        EXPECT_EQ("first-block", ReadAll(storage, 0, 11)) << c.idle;
        ManualClock::Advance(c.idle);
        EXPECT_EQ("second-block", ReadAll(storage, 11, 12)) << c.idle;
        // Each block is fetched once and whole, whatever the idle time, so differences between the
        // cases can only appear in the third read.
        EXPECT_EQ(11u + 12u, storage.GetBytesRead() - opened) << c.idle;
        ManualClock::Advance(c.idle);
        // Takes the last 7 bytes of the first block and the first 3 of the second, so both must be
        // available again.
        EXPECT_EQ("t-blocksec", ReadAll(storage, 4, 10)) << c.idle;
        EXPECT_EQ(c.bytesRead, storage.GetBytesRead() - opened) << c.idle;
    }
}

TEST(ArchiveStorage, ConcurrentReadersShareCachedWindowsAndPositionedReads)
{
    // Block 0 goes through the window cache, block 1 straight to the file.
    Bytes cached(50000), stored(70000);
    // The two blocks count up in different steps, so a read shifted by a few bytes, or served from
    // the wrong block, does not match.
    for (size_t i = 0; i < cached.size(); ++i)
        cached[i] = uint8_t(i * 7);
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] = uint8_t(i * 13 + 1);
    BlockArchive archive;
    archive.data = cached;
    archive.data.insert(archive.data.end(), stored.begin(), stored.end());
    const uint64_t total = archive.data.size();
    archive.rows = {{0, 0, 3, 0}, {50000, 50000, 0, 0}, {total, total, 0, 0x80000000u}};
    archive.entries = {{0, total, 0, "all"}};
    ArchiveFileSystemStorage storage;
    ASSERT_TRUE(storage.Initialize(WriteArchive("shared.bin", archive.Build()).c_str()));

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // Everything but the thread number is captured by reference, which holds because the
        // threads are joined before those locals go away. The number is copied since the loop
        // changes it.
        threads.emplace_back(
            [&, t]
            {
                std::vector<uint8_t> buffer(9000);
                for (int round = 0; round < 40; ++round)
                {
                    // The offsets spread over both blocks and some reads straddle the border.
                    // Thread 0 in round 16 starts at 16 * 2713 = 43408, taking 6592 bytes from the
                    // cached block and 2408 from the stored one. The modulus keeps a full buffer
                    // inside the archive, so a short count is an error.
                    const uint64_t offset = (uint64_t(round) * 2713 + uint64_t(t) * 977) % (total - buffer.size());
                    uint64_t count = 0;
                    if (!storage.Read(offset, buffer.size(), buffer.data(), count) || count != buffer.size() ||
                        !std::equal(buffer.begin(), buffer.end(), archive.data.begin() + offset))
                        ++mismatches;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Workers only count mismatches; the single check runs after the join.
    EXPECT_EQ(0, mismatches.load());
}

TEST(ArchiveStorage, EnumerateListsAPrefixRangeAndFindNodeMatchesWholePaths)
{
    BlockArchive archive = BlockArchive::Stored({{"P/.z", Text("1")}, {"P/x", Text("2")}, {"P/y", Text("3")}, {"Q/w", Text("4")}});
    ArchiveFileSystemStorage storage;
    ASSERT_TRUE(storage.Initialize(WriteArchive("listing.bin", archive.Build()).c_str()));

    // Marks directories in the output, so an entry wrongly reported as one changes the string.
    auto list = [&](int flags)
    {
        FileEntryInfoList listing(kMemDynamicArray);
        EXPECT_TRUE(storage.Enumerate("P/", &listing, flags));
        std::string names;
        for (const FileEntryInfo& info : listing)
            names += std::string(info.path) + (info.isDirectory ? "(dir) " : " ");
        return names;
    };
    EXPECT_EQ("P/.z P/x P/y ", list(kAllFiles));
    EXPECT_EQ("P/x P/y ", list(kSkipDotNames));
    // Everything under P/ is a file, and this flag leaves out even the dot name.
    EXPECT_EQ("", list(kSkipVisibleFiles));
    EXPECT_FALSE(storage.Enumerate("P/", nullptr, 0));

    ASSERT_NE(nullptr, storage.FindNode("P/x"));
    EXPECT_EQ(1u, storage.FindNode("P/x")->size);
    // A prefix that Enumerate accepts is not an entry, and a trailing slash is not stripped from a
    // lookup.
    EXPECT_EQ(nullptr, storage.FindNode("P/"));
    EXPECT_EQ(nullptr, storage.FindNode("P/x/"));
}
