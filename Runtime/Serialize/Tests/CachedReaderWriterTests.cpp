/*
 * Drives the block-wise reader and writer over memory, a list of separate blocks and a file, and
 * checks the reader's access to resource images. InitRead binds a reader to one source and one
 * byte range, reads and moves then go through its cursor, and End returns the final position and
 * leaves no block locked. A writer runs from InitWrite to CompleteWriting, which trims the output
 * to the final position. Bad reads are judged by two things: the destination is zeroed and
 * LogCapture holds a single message. Memory blocks are 256 bytes, so many positions sit just
 * beside a multiple of 256.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Makes a byte pattern in which neighbours differ, so a copy shifted by one byte does not compare
// equal. The cast keeps the low eight bits: index 0 gives 3, index 1 gives 10, and index 37 gives
// 262, stored as 6.
dynamic_array<UInt8> Sequence(size_t size)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<UInt8>(i * 7 + 3));
    return bytes;
}

// A memory source that records its direct reads.
class CountingSource : public MemoryCacheReader
{
public:
    explicit CountingSource(const dynamic_array<UInt8>& data) : MemoryCacheReader(data) {}
    void DirectRead(void* destination, size_t position, size_t size) override
    {
        // The request is noted before it is forwarded, as (position, size), so the list shows the
        // order and the exact extent of what the reader asked for.
        directReads.push_back(std::make_pair(position, size));
        MemoryCacheReader::DirectRead(destination, position, size);
    }
    std::vector<std::pair<size_t, size_t>> directReads;
};
} // namespace

TEST(CachedReader, ValueStraddlingTwoBlocksIsAssembledFromBoth)
{
    dynamic_array<UInt8> bytes = Sequence(600);
    MemoryCacheReader memory(bytes);
    CachedReader reader;
    reader.InitRead(memory, 0, bytes.size());
    // The four bytes at 254 to 257 lie on both sides of the border at 256: two end block 0 and two
    // begin block 1.
    reader.SetPosition(254);
    UInt32 value = 0;
    reader.Read(value);
    UInt32 expected;
    // Copied bytewise because offset 254 is not aligned for a UInt32.
    std::memcpy(&expected, bytes.data() + 254, 4);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(reader.GetPosition(), 258u);
    EXPECT_EQ(reader.End(), 258u);
    // End has to release the block the cursor was in; a count above zero would mean a lock
    // outlived the reader's use of the source.
    EXPECT_EQ(memory.GetLockCount(), 0);
}

TEST(CachedReader, ReadLargerThanABlockIsOneDirectRead)
{
    dynamic_array<UInt8> bytes = Sequence(4096);
    CountingSource source(bytes);
    CachedReader reader;
    // The permitted range ends at 3000 although the source holds 4096 bytes, so the refusal
    // further down comes from the range and not from the end of the data.
    reader.InitRead(source, 0, 3000);
    reader.SetPosition(100);
    std::vector<UInt8> out(2560);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + 100, out.size()));
    ASSERT_EQ(source.directReads.size(), 1u);
    // The 2560 bytes, ten blocks' worth, are asked for in one piece from the unaligned position
    // 100, not split at block borders.
    EXPECT_EQ(source.directReads[0], std::make_pair(size_t(100), size_t(2560)));
    EXPECT_EQ(reader.GetPosition(), 2660u);

    // The cursor is usable in its new block; a value straddling blocks still
    // comes through the cache.
    UInt32 value = 0;
    // Block 11 begins at 11 * 256 = 2816, so this value takes two bytes from block 10 and two from
    // block 11.
    reader.SetPosition(2814);
    reader.Read(value);
    UInt32 expected;
    std::memcpy(&expected, bytes.data() + 2814, 4);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(source.directReads.size(), 1u);

    // A large read passing the permitted end reaches no source bytes.
    LogCapture log;
    // The cursor is at 2818, and 2818 + 300 = 3118 passes 3000. The 0xAA filling shows that the
    // zeros were written by the read and were not there before.
    std::vector<UInt8> past(300, 0xAA);
    reader.Read(past.data(), past.size());
    EXPECT_EQ(std::count(past.begin(), past.end(), 0), 300);
    EXPECT_EQ(source.directReads.size(), 1u);
    EXPECT_EQ(log.Count(kCorruptMessage), 1);
    reader.End();
    EXPECT_EQ(source.GetLockCount(), 0);
}

TEST(CachedReader, ReadsOutsideThePermittedRangeLogOnceAndYieldZeros)
{
    dynamic_array<UInt8> bytes = Sequence(1024);
    MemoryCacheReader memory(bytes);
    CachedReader reader;
    reader.InitRead(memory, 300, 400); // [300, 700)
    LogCapture log;

    // One byte past the end: zeros, and the cursor does not move.
    reader.SetPosition(697);
    // Position 697 plus four bytes ends at 701, one past the range. The value starts with all bits
    // set so that a read leaving it untouched would be noticed.
    UInt32 value = 0xFFFFFFFF;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(reader.GetPosition(), 697u);
    EXPECT_EQ(log.Count(kCorruptMessage), 1);
    EXPECT_EQ(log.Count("'MemoryStream'"), 1);

    // Further bad reads report nothing more and still yield zeros.
    UInt64 big = 1;
    reader.Skip(10000);
    reader.Read(&big, sizeof(big));
    EXPECT_EQ(big, 0u);
    reader.End();
    // Counted after End, so closing a reader that went out of bounds must not add a message
    // either.
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(CachedReader, PositionBeforeTheRangeIsRefused)
{
    dynamic_array<UInt8> bytes = Sequence(1024);
    MemoryCacheReader memory(bytes);
    CachedReader reader;
    reader.InitRead(memory, 300, 400);
    LogCapture log;
    // Position 299 exists in the source but lies one byte before the range, so the cursor has to
    // stay at the range's start.
    reader.SetPosition(299);
    EXPECT_EQ(reader.GetPosition(), 300u);
    reader.Skip(-1);
    EXPECT_EQ(reader.GetPosition(), 300u);
    UInt8 value = 0xFF;
    // ReadAt takes its position as an argument and does not depend on the cursor, so it needs its
    // own check against the start of the range.
    reader.ReadAt(&value, 1, 299);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(log.Count(kCorruptMessage), 1);
    reader.End();
}

TEST(CachedReader, BlockEndsAtTheRangeSoTheFastPathCannotPassIt)
{
    dynamic_array<UInt8> bytes = Sequence(1024);
    MemoryCacheReader memory(bytes);
    CachedReader reader;
    reader.InitRead(memory, 0, 600);
    // The range ends at 600, inside block 2, which spans 512 to 767. The first value fills 596 to
    // 599 exactly; the second would still lie within the block and the source, so only a block end
    // cut to the range stops it.
    reader.SetPosition(596);
    UInt32 inside;
    reader.Read(inside);
    LogCapture log;
    UInt32 outside = 0xFFFFFFFF;
    reader.Read(outside);
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(log.Count(kCorruptMessage), 1);
    reader.End();
}

TEST(CachedReader, AlignAndSkip)
{
    dynamic_array<UInt8> bytes = Sequence(1024);
    MemoryCacheReader memory(bytes);
    CachedReader reader;
    reader.InitRead(memory, 0, bytes.size());
    // Pairs of start and expected position. Aligning rounds up to the next multiple of four and
    // leaves multiples alone; 255 to 256 and 510 to 512 also carry the cursor into another block.
    const size_t positions[][2] = {{0, 0}, {4, 4}, {5, 8}, {255, 256}, {256, 256}, {510, 512}};
    for (const auto& p : positions)
    {
        reader.SetPosition(p[0]);
        reader.Align4Read();
        EXPECT_EQ(reader.GetPosition(), p[1]) << "from " << p[0];
    }
    reader.SetPosition(100);
    reader.Skip(300);
    EXPECT_EQ(reader.GetPosition(), 400u);
    // Skips are signed: 400 - 350 = 50 goes back from block 1 to block 0, and 1024 - 50 leaves 974
    // bytes.
    reader.Skip(-350);
    EXPECT_EQ(reader.GetPosition(), 50u);
    EXPECT_EQ(reader.GetRemainingBytes(), 974u);
    reader.End();
}

TEST(CachedReader, SourceWithoutBytesReadsAsOutOfBounds)
{
    MemoryCacheReader memory(nullptr, 0);
    CachedReader reader;
    // The capture begins before InitRead, so a message logged while opening the empty source would
    // count towards the single one expected.
    LogCapture log;
    reader.InitRead(memory, 0, 0);
    UInt8 value = 9;
    reader.Read(value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(reader.End(), 0u);
    EXPECT_EQ(log.Count(kCorruptMessage), 1);
}

TEST(CachedWriter, MemoryWriterEndsExactlyAtTheFinalPosition)
{
    dynamic_array<UInt8> bytes = Sequence(1000);
    dynamic_array<UInt8> out(kMemTempAlloc);
    MemoryCacheWriter memory(out);
    CachedWriter writer;
    writer.InitWrite(memory);
    // Both pieces exceed one block and the second begins at 700, inside block 2, so the writer has
    // to split them at block borders.
    writer.Write(bytes.data(), 700);
    writer.Write(bytes.data() + 700, 300);
    EXPECT_EQ(writer.GetPosition(), 1000u);
    EXPECT_GE(out.size(), 1024u); // block 3 was locked
    EXPECT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(out.size(), 1000u);
    // The capacity is trimmed as well, so the finished array does not keep the unused 24 bytes of
    // the last block.
    EXPECT_EQ(out.capacity(), 1000u);
    EXPECT_TRUE(out == bytes);
}

TEST(CachedWriter, AlignAndSetPosition)
{
    dynamic_array<UInt8> out(kMemTempAlloc);
    MemoryCacheWriter memory(out);
    CachedWriter writer;
    writer.InitWrite(memory);
    writer.Align4Write();
    EXPECT_EQ(writer.GetPosition(), 0u);
    UInt8 one = 1;
    writer.Write(one);
    // One byte has been written, so three padding bytes follow; the end of the test checks that
    // they are zero.
    writer.Align4Write();
    EXPECT_EQ(writer.GetPosition(), 4u);

    // Two blocks ahead is ignored; the next block is allowed; back into the
    // current block is allowed.
    writer.SetPosition(600);
    EXPECT_EQ(writer.GetPosition(), 4u);
    // Position 300 lies in block 1, the direct successor of block 0 that holds position 4, whereas
    // 600 lies in block 2.
    writer.SetPosition(300);
    EXPECT_EQ(writer.GetPosition(), 300u);
    writer.SetPosition(260);
    EXPECT_EQ(writer.GetPosition(), 260u);

    // A piece larger than one block is refused by the slow path.
    std::vector<UInt8> big(300, 7);
    writer.UpdateWriteCache(big.data(), big.size());
    EXPECT_EQ(writer.GetPosition(), 260u);
    writer.CompleteWriting();
    // The final size follows the cursor and not the furthest position visited, so the earlier move
    // to 300 leaves no trace.
    EXPECT_EQ(out.size(), 260u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1] + out[2] + out[3], 0);
}

TEST(ReadFileCache, CopiesAcrossBlocksOfABlockList)
{
    dynamic_array<UInt8> bytes = Sequence(250);
    // Blocks of 100 bytes held apart from each other.
    std::vector<std::vector<UInt8>> storage;
    // These are bare pointers into storage, which owns the bytes and has to stay unchanged for as
    // long as the source is used.
    std::vector<UInt8*> blocks;
    for (size_t start = 0; start < bytes.size(); start += 100)
        storage.emplace_back(bytes.begin() + start, bytes.begin() + std::min<size_t>(start + 100, bytes.size()));
    for (auto& block : storage)
        blocks.push_back(block.data());
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), 100);

    std::vector<UInt8> out(180);
    // Bytes 50 to 229 come from three blocks: 50 from the first, 100 from the second and 30 from
    // the third.
    ReadFileCache(source, out.data(), 50, out.size());
    EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + 50, out.size()));
    ReadFileCache(source, out.data(), 0, 0);

    CachedReader reader;
    reader.InitRead(source, 0, bytes.size());
    // The block size is the source's own: here the border is at 100, so the value at 98 to 101 is
    // the one that straddles.
    reader.SetPosition(98);
    UInt32 value;
    reader.Read(value);
    UInt32 expected;
    std::memcpy(&expected, bytes.data() + 98, 4);
    EXPECT_EQ(value, expected);
    reader.End();
    EXPECT_EQ(source.GetPathName(), "none");
}

TEST(FileCacherRead, ReadsAFileThroughTwoBuffers)
{
    dynamic_array<UInt8> bytes = Sequence(10000);
    const std::string path = GetTestHome() + "/cacher.bin";
    {
        // The inner scope closes the stream, which flushes the bytes to disk before the cacher
        // reads them.
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    FileCacherRead source(path, 1024, 2);
    EXPECT_EQ(source.GetFileLength(), 10000u);
    CachedReader reader;
    reader.InitRead(source, 100, 9900);
    std::vector<UInt8> out(9900);
    // Pieces of nine bytes do not line up with the 1024-byte buffers: the one at 1018 runs to 1026
    // and needs two of them. 1100 pieces make up the 9900 bytes exactly.
    for (size_t i = 0; i < out.size(); i += 9)
        reader.Read(out.data() + i, std::min<size_t>(9, out.size() - i));
    EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + 100, out.size()));
    EXPECT_EQ(reader.End(), 10000u);

    LogCapture log;
    std::vector<UInt8> past(64, 0xAA);
    // Only ten bytes remain after 9990, fewer than the 64 requested.
    source.DirectRead(past.data(), 9990, 64);
    EXPECT_EQ(log.Count("m_FileSize - position < size"), 1);
}

TEST(ResourceImage, FetchNeedsAnActiveImageAndARangeInsideIt)
{
    const std::string path = GetTestHome() + "/level0.res";
    {
        std::ofstream file(path, std::ios::binary);
        // Each digit equals its own offset, so fetched text shows directly where it came from.
        file << "0123456789";
    }
    ResourceImage image(path, false);
    ASSERT_EQ(image.GetSize(), 10u);
    // In streamed mode the image keeps its path but holds no data in memory.
    ResourceImage streamed(path, true);
    EXPECT_EQ(streamed.GetData(), nullptr);
    EXPECT_EQ(streamed.GetPath(), path);

    dynamic_array<UInt8> bytes = Sequence(16);
    MemoryCacheReader memory(bytes);
    CachedReader reader;
    reader.InitRead(memory, 0, bytes.size());
    ResourceImageGroup group;
    // The group stores a plain pointer, so the image has to outlive the reader's use of it.
    group.resourceImages[kResourceImageNotStreamed] = &image;
    reader.InitResourceImages(group);

    LogCapture log;
    EXPECT_EQ(reader.FetchResourceImageData(0, 4), nullptr);
    EXPECT_EQ(log.Count("Resource image for 'MemoryStream' couldn't be loaded!"), 1);

    reader.SetActiveResourceImage(kResourceImageNotStreamed);
    // 6 + 4 = 10 ends exactly at the image's size and is still allowed.
    UInt8* data = reader.FetchResourceImageData(6, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 4), "6789");
    // Offsets or sizes past the image are refused.
    EXPECT_EQ(reader.FetchResourceImageData(7, 4), nullptr);
    EXPECT_EQ(reader.FetchResourceImageData(11, 0), nullptr);
    // Offset and size added together wrap round to 5, which would look valid; the check has to
    // hold without relying on that sum.
    EXPECT_EQ(reader.FetchResourceImageData(SIZE_MAX - 2, 8), nullptr);
    EXPECT_EQ(log.Count("is out of range"), 3);

    StreamingInfo info;
    // Streaming info passes offset and size through and adds the active image's path, without
    // fetching bytes.
    reader.GetStreamingInfo(3, 5, &info);
    EXPECT_EQ(info.offset, 3u);
    EXPECT_EQ(info.size, 5u);
    EXPECT_EQ(info.path, path);
    reader.End();
}
