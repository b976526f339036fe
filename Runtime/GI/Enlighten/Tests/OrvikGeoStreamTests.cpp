// The GI stream over a memory file system that records every transfer: what
// reaches the file, in which pieces, and what the cache answers alone.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/OrvikGeoStream.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

namespace
{
// One request as the stream made it: `size` is what was asked for, not what was transferred, so a
// short read at the end of the file still shows a full page.
struct Transfer
{
    bool write;
    uint64_t position;
    uint64_t size;
    bool operator==(const Transfer& o) const { return write == o.write && position == o.position && size == o.size; }
};

// Lets gtest print a readable list when two transfer lists differ.
std::ostream& operator<<(std::ostream& out, const Transfer& t)
{
    return out << (t.write ? "write " : "read ") << t.size << " at " << t.position;
}

// A memory file system of its own under "geo:/" that records every
// positioned read and write, and fails them on request.
class CountingFileSystem : public MemoryFileSystem
{
public:
    // Mounts itself for the fixture's lifetime; the destructor unmounts it, so the global file
    // system is not left with a pointer to a dead handler.
    CountingFileSystem() : MemoryFileSystem("geo:/") { GetFileSystem().MountHandler(this); }
    ~CountingFileSystem() override { GetFileSystem().UnmountHandler(this); }

    bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& actual) override
    {
        // Recorded before the failure check, so a transfer that is made to fail still appears in
        // the list.
        transfers.push_back({false, position, size});
        if (failTransfers)
            return false;
        return MemoryFileSystem::Read(entry, position, size, buffer, actual);
    }
    bool Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* data, uint64_t& actual) override
    {
        transfers.push_back({true, position, size});
        if (failTransfers)
            return false;
        return MemoryFileSystem::Write(entry, position, size, data, actual);
    }
    using MemoryFileSystem::Read;
    using MemoryFileSystem::Write;

    std::vector<Transfer> transfers;
    bool failTransfers = false;
};

// Bytes that reveal a wrong offset. `i * 31` alone would repeat every 256 bytes; adding `i >> 8`
// shifts each block by one, so byte 0 is 0 and byte 256 is 1.
std::string Numbered(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 31 + (i >> 8));
    return bytes;
}

class OrvikGeoStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With pages of 4096 bytes, 10000 bytes make two full pages and a last one of 1808.
        const std::string content = Numbered(10000);
        FileAccessor writer;
        uint64_t written = 0;
        ASSERT_TRUE(writer.Open("geo:/data.bin", kWritePermission));
        ASSERT_TRUE(writer.Write(content.size(), content.data(), written));
        writer.Close();
        // Forgets the transfers that made the file, so each test starts with an empty list.
        counting.transfers.clear();
    }

    // Reads the file through an accessor of its own, past any stream, and then clears the list so
    // that this read is not taken for one of the stream's.
    std::string FileContent()
    {
        FileAccessor reader;
        EXPECT_TRUE(reader.Open("geo:/data.bin", kReadPermission));
        std::string bytes(static_cast<size_t>(reader.Size()), '\0');
        uint64_t actual = 0;
        reader.Read(bytes.size(), bytes.data(), actual);
        counting.transfers.clear();
        return bytes;
    }

    CountingFileSystem counting;
};
} // namespace

TEST_F(OrvikGeoStreamTest, ReadsInsideTheCachedPageComeFromTheCache)
{
    const std::string content = Numbered(10000);
    FileAccessor file;
    ASSERT_TRUE(file.Open("geo:/data.bin", kReadPermission));
    OrvikGeoStream stream(file);
    uint8_t bytes[16];
    // Four bytes are wanted, but the whole page around them is fetched.
    ASSERT_EQ(stream.Read(bytes, 4, 1), 1u);
    EXPECT_EQ(counting.transfers, (std::vector<Transfer>{{false, 0, 4096}}));

    // 10 bytes at 4090 cross the page's end: read directly.
    counting.transfers.clear();
    // 4090 + 10 = 4100 lies beyond the page's end at 4096. The direct read moves the position but
    // leaves the cached page as it was, which the next step depends on.
    stream.SetPosition(4090);
    ASSERT_EQ(stream.Read(bytes, 10, 1), 1u);
    EXPECT_EQ(counting.transfers, (std::vector<Transfer>{{false, 4090, 10}}));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 10), content.substr(4090, 10));
    EXPECT_EQ(stream.GetPosition(), 4100u);

    // 6 bytes at 4090 are the cache's last.
    counting.transfers.clear();
    stream.SetPosition(4090);
    // Two bytes times three elements are bytes 4090 to 4095. The result counts elements, not
    // bytes.
    ASSERT_EQ(stream.Read(bytes, 2, 3), 3u);
    EXPECT_TRUE(counting.transfers.empty());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 6), content.substr(4090, 6));

    // The short page at the end, and a read past it that fails for good.
    counting.transfers.clear();
    // 9990 + 10 ends exactly at the file's end. The page starts at 8192 and only 1808 of its 4096
    // bytes exist, which is no failure as long as the wanted bytes are among them.
    stream.SetPosition(9990);
    EXPECT_EQ(stream.Read(bytes, 1, 10), 10u);
    EXPECT_EQ(counting.transfers, (std::vector<Transfer>{{false, 8192, 4096}}));
    EXPECT_EQ(stream.Read(bytes, 1, 1), 0u);
    EXPECT_FALSE(stream.IsOk());
    // The failure mark does not block later reads: this one delivers its byte, and `IsOk` still
    // answers false. A caller can therefore check once after a series of reads.
    stream.SetPosition(0);
    EXPECT_EQ(stream.Read(bytes, 1, 1), 1u);
    EXPECT_FALSE(stream.IsOk());
    EXPECT_FALSE(stream.IsEof());
}

TEST_F(OrvikGeoStreamTest, WritesReachTheFileInCachePieces)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open("geo:/data.bin", kReadWritePermission));
    std::string expected = Numbered(10000);
    {
        OrvikGeoStream stream(file);
        // The cache fills after 1024 writes of 4 bytes and goes out as one piece; the last 476
        // writes, 1904 bytes, stay pending.
        for (uint32_t i = 0; i < 1500; ++i)
            ASSERT_EQ(stream.Write(&i, 4, 1), 1u);
        // 6000 bytes: one full piece went out, the rest waits for the flush.
        EXPECT_EQ(counting.transfers, (std::vector<Transfer>{{true, 0, 4096}}));
        EXPECT_TRUE(stream.FlushWriteCache());
        EXPECT_EQ(counting.transfers, (std::vector<Transfer>{{true, 0, 4096}, {true, 4096, 6000 - 4096}}));
        // Nothing is pending any more, so a second flush succeeds without a transfer.
        EXPECT_TRUE(stream.FlushWriteCache());
        EXPECT_EQ(counting.transfers.size(), 2u);

        // 5000 bytes at once after 8 cached: the cache first, then the block.
        counting.transfers.clear();
        const std::string block = Numbered(5000);
        // The 8 bytes wait at 6000. The block is larger than the cache, so they must go out first
        // to keep the order, and the block follows at 6008 in a single transfer.
        ASSERT_EQ(stream.Write("ABCDEFGH", 8, 1), 1u);
        ASSERT_EQ(stream.Write(block.data(), 1, block.size()), block.size());
        EXPECT_EQ(counting.transfers, (std::vector<Transfer>{{true, 6000, 8}, {true, 6008, 5000}}));

        // Pending bytes stay pending when the stream goes.
        counting.transfers.clear();
        ASSERT_EQ(stream.Write("xy", 1, 2), 2u);
    }
    // The destructor writes nothing, so "xy" never reaches the file. Code that needs its last
    // bytes has to call `FlushWriteCache` before the stream goes.
    EXPECT_TRUE(counting.transfers.empty());
    for (uint32_t i = 0; i < 1500; ++i)
        std::memcpy(&expected[i * 4], &i, 4);
    // The writes end at 6000 + 8 + 5000 = 11008, past the old 10000, so nothing of the old content
    // is left.
    expected.resize(6000);
    expected += "ABCDEFGH" + Numbered(5000);
    file.Close();
    EXPECT_EQ(FileContent(), expected);
}

TEST_F(OrvikGeoStreamTest, FailedAndOverflowingTransfersFailTheStreamForGood)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open("geo:/data.bin", kReadWritePermission));
    uint8_t bytes[8] = {};
    {
        OrvikGeoStream stream(file);
        // Two times `SIZE_MAX` does not fit a `size_t`. The product has to be refused before any
        // transfer, since a wrapped size would pass for a valid one.
        EXPECT_EQ(stream.Read(bytes, 2, SIZE_MAX), 0u);
        EXPECT_FALSE(stream.IsOk());
        EXPECT_TRUE(counting.transfers.empty());
    }
    {
        OrvikGeoStream stream(file);
        // Eight bytes from here would wrap round to position 5; the write must fail instead of
        // landing at the start of the file.
        stream.SetPosition(UINT64_MAX - 2);
        EXPECT_EQ(stream.Write(bytes, 1, 8), 0u);
        EXPECT_FALSE(stream.IsOk());
    }
    {
        OrvikGeoStream stream(file);
        counting.failTransfers = true;
        // The page can't be filled. The same read works once transfers do again, so the failed
        // fill must not have left the page marked as cached.
        EXPECT_EQ(stream.Read(bytes, 1, 8), 0u);
        counting.failTransfers = false;
        EXPECT_FALSE(stream.IsOk());
        EXPECT_EQ(stream.Read(bytes, 1, 8), 1u * 8);
        EXPECT_FALSE(stream.IsOk());
    }
    {
        OrvikGeoStream stream(file);
        // This write only reaches the cache and reports success; the failure first shows at the
        // flush, whose result therefore matters.
        ASSERT_EQ(stream.Write(bytes, 1, 8), 8u);
        counting.failTransfers = true;
        EXPECT_FALSE(stream.FlushWriteCache());
        counting.failTransfers = false;
        EXPECT_FALSE(stream.IsOk());
    }
}
