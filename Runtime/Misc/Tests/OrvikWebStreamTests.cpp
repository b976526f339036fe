/*
 * Feeds containers, mostly built in memory by the container writer, to OrvikWebStream and checks
 * header parsing, the files under mem:/, progress, limits and error texts. A stream decodes on a
 * thread of its own, so a test either polls for a state with WaitUntil or hands over the last data
 * and waits for the thread before it looks at results. Where only the outcome counts, RunToEnd
 * does all of this and returns the error, empty on success. The written files go with the stream's
 * last Release, so they must be read before it. Stream count, write limit and bytes held are
 * shared by all streams, so a stream left unreleased would disturb later tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/WebStreamFileStream.h"
#include "Runtime/Utilities/CRC.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/ContainerWriter/ContainerWriter.h"

namespace
{
// Polls up to 10000 times with a pause of at least 1 ms, so a condition that never holds fails
// after ten seconds or more instead of hanging the run. The last check after the loop covers a
// change during the final pause.
bool WaitUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 10000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// Bytes that LZMA cannot shrink, so stored and decoded offsets stay close.
std::vector<uint8_t> NoiseBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    // A fixed seed gives the same bytes on each run. The unsigned arithmetic wraps modulo 2^32, as
    // it is meant to.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after very short
        // periods, which LZMA could compress.
        byte = uint8_t(state >> 24);
    }
    return bytes;
}

// The first two entries fit easily into the first 128 KiB buffer, while the third spans several.
// That lets a test see finished files next to one still arriving. The first name also becomes the
// folder under mem:/.
std::vector<ContainerEntry> ThreeEntries()
{
    return {{"CAB-5f1e", NoiseBytes(1000, 1)}, {"CAB-5f1e.resS", NoiseBytes(3000, 2)}, {"CAB-5f1e.big", NoiseBytes(700 * 1024, 3)}};
}

// The caller owns one reference and must give it back with Release. A crc of 0 means that no
// checksum is compared.
OrvikWebStream* NewStream(uint32_t crc = 0)
{
    return ORVIK_NEW(OrvikWebStream, kMemFile)(nullptr, Hash128(), crc);
}

std::vector<uint8_t> ReadMemFile(const std::string& path)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // A file that cannot be read gives an empty vector, which then fails the comparison with the
    // expected bytes.
    if (!ReadBufferFromFile(buffer, path))
        return {};
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

// Feeds a whole container (as the last data) and waits for the thread.
std::string RunToEnd(const std::vector<uint8_t>& bytes, uint32_t crc = 0)
{
    OrvikWebStream* stream = NewStream(crc);
    stream->FeedDownloadData(bytes.data(), bytes.size(), true);
    stream->WaitForThreadDecompression();
    // The text is copied before Release, since that may destroy the stream. The wait comes first
    // because an error can still turn up while the thread is working.
    const std::string error = stream->IsFailed() ? stream->GetError() : std::string();
    stream->Release();
    return error;
}
} // namespace

TEST(OrvikWebStream, EntriesAppearUnderMemWhileLaterOnesStillArrive)
{
    const std::vector<ContainerEntry> entries = ThreeEntries();
    struct Case
    {
        bool compressed;
        uint32_t version;
    };
    // Both ways of storing the data are run against each of the four header versions.
    for (Case c :
         {Case{true, 1}, Case{true, 2}, Case{true, 3}, Case{true, 4}, Case{false, 1}, Case{false, 2}, Case{false, 3}, Case{false, 4}})
    {
        SCOPED_TRACE(testing::Message() << "compressed " << c.compressed << " version " << c.version);
        ContainerOptions options;
        options.compressed = c.compressed;
        options.version = c.version;
        const std::vector<uint8_t> bytes = WriteContainer(entries, options);

        OrvikWebStream* stream = NewStream();
        // About 300 KiB in small pieces: two full buffers reach the thread.
        const size_t firstPart = 300 * 1024;
        // 307200 bytes in steps of 7000 make 43 full pieces and a last one of 6200, which the min
        // cuts to size. The pieces do not line up with the stream's buffers, so the joining of
        // calls is tested too.
        for (size_t at = 0; at < firstPart; at += 7000)
            stream->FeedDownloadData(bytes.data() + at, std::min<size_t>(7000, firstPart - at), false);
        // There is no file stream until the thread has got far enough to make one, hence the null
        // check. Entries are written in container order, so finding the second means that the
        // first is complete as well.
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                FileStream* files = stream->GetFileStream();
                return files != nullptr && files->Find("CAB-5f1e.resS", nullptr);
            }));
        FileStream* files = stream->GetFileStream();
        EXPECT_EQ("mem:/CAB-5f1e", files->GetOutputFolder());
        EXPECT_FALSE(files->Find("CAB-5f1e.big", nullptr)) << "the last entry is still arriving";
        EXPECT_EQ(entries[0].bytes, ReadMemFile("mem:/CAB-5f1e/CAB-5f1e"));
        EXPECT_EQ(entries[1].bytes, ReadMemFile("mem:/CAB-5f1e/CAB-5f1e.resS"));
        // Progress is brought up to date first, so that the "not ready" below is a current answer
        // and not an old one.
        stream->UpdateProgress();
        EXPECT_FALSE(stream->IsReadyToPlay());

        // The rest comes in one call, far larger than a buffer, with the flag that marks the end
        // of the download.
        stream->FeedDownloadData(bytes.data() + firstPart, bytes.size() - firstPart, true);
        stream->WaitForThreadDecompression();
        ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
        EXPECT_TRUE(stream->IsDecompressionFinished());
        EXPECT_TRUE(stream->IsReadyToPlay());
        EXPECT_TRUE(stream->IsFinished());
        EXPECT_TRUE(stream->CanLevelBeLoaded(0));
        EXPECT_FLOAT_EQ(1.0f, stream->GetProgressUntilLoadable());
        EXPECT_EQ(entries[2].bytes, ReadMemFile("mem:/CAB-5f1e/CAB-5f1e.big"));
        EXPECT_EQ(0, OrvikWebStream::GetStreamCount()) << "a stream with every level loaded leaves the update list";

        stream->Release();
        EXPECT_FALSE(IsDirectoryCreated("mem:/CAB-5f1e")) << "the last release deletes the written files";
    }
}

TEST(OrvikWebStream, TheThreadTakesOnlyFullBuffersUntilTheDownloadIsComplete)
{
    // The container is stored uncompressed, so processed bytes can be compared directly with the
    // bytes fed, less the header.
    const std::vector<uint8_t> bytes = WriteContainer({{"CAB-1", NoiseBytes(600 * 1024, 4)}},
                                                      []
                                                      {
                                                          ContainerOptions options;
                                                          options.compressed = false;
                                                          return options;
                                                      }());
    // The header's length is taken from the parser and not written as a number, so the sums below
    // hold if the header changes.
    const uint32_t headerSize = [&]
    {
        OrvikWebStreamHeader header;
        EXPECT_EQ(OrvikWebStream::kHeaderParsed, OrvikWebStream::ParseStreamHeader(header, bytes.data(), bytes.data() + bytes.size()));
        return header.headerSize;
    }();
    OrvikWebStream* stream = NewStream();
    // 300 KiB in one call: buffers of 128, 128 and 44 KiB; the last waits.
    stream->FeedDownloadData(bytes.data(), 300 * 1024, false);
    // The two full buffers hold 262144 bytes. The header comes out of the first one, and what is
    // left counts as processed.
    ASSERT_TRUE(
        WaitUntil([&] { return stream->GetFileStream() && stream->GetFileStream()->GetProcessedBytes() == 256 * 1024 - headerSize; }));
    // This gives the thread time to take the 44 KiB buffer too early; the repeated check would
    // then see a larger count.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(256u * 1024 - headerSize, stream->GetFileStream()->GetProcessedBytes());
    EXPECT_LT(stream->GetProgressForLevel(0), 1.0f);
    // A call without data is allowed and only marks the end of the download, which releases the
    // partly filled buffer.
    stream->FeedDownloadData(nullptr, 0, true);
    stream->WaitForThreadDecompression();
    // All 307200 bytes fed have now been used, about half of what the header announces.
    EXPECT_EQ(300u * 1024 - headerSize, stream->GetFileStream()->GetProcessedBytes());
    EXPECT_EQ("Bad file length.", stream->GetError()) << "the download ended early";
    // Finished means that no more work will come; it is true of a failed stream as well.
    EXPECT_TRUE(stream->IsFinished());
    stream->Release();
}

TEST(OrvikWebStream, HeaderParsing)
{
    ContainerOptions v4;
    v4.version = 4;
    const std::vector<uint8_t> good = WriteContainer({{"CAB-1", {1, 2, 3}}}, v4);
    OrvikWebStreamHeader header;
    ASSERT_EQ(OrvikWebStream::kHeaderParsed, OrvikWebStream::ParseStreamHeader(header, good.data(), good.data() + good.size()));
    EXPECT_EQ(4u, header.version);
    EXPECT_TRUE(header.compressed);
    EXPECT_EQ("5.0.0f2", header.engineVersion);
    EXPECT_EQ(good.size(), header.fileSize) << "the hash and reserved word of version 4 are skipped";
    // Every cut of the header asks for more bytes.
    for (size_t cut = 0; cut < header.headerSize; ++cut)
    {
        OrvikWebStreamHeader partial;
        EXPECT_EQ(OrvikWebStream::kHeaderNeedsMoreData, OrvikWebStream::ParseStreamHeader(partial, good.data(), good.data() + cut)) << cut;
    }

    struct Case
    {
        const char* what;
        std::function<void(ContainerOptions&)> change;
        int result;
    };
    // Each case changes one field of a valid container. A size that reaches past the bytes at hand
    // could still come true with more data, so it asks for more. A contradiction that no further
    // data can resolve, such as a header that ends inside its own fields, is invalid at once.
    const Case cases[] = {
        {"archive signature", [](ContainerOptions& o) { o.signature = "OrvikArchive"; }, OrvikWebStream::kHeaderInvalid},
        {"longer signature", [](ContainerOptions& o) { o.signature = "OrvikWebX"; }, OrvikWebStream::kHeaderInvalid},
        {"version 5", [](ContainerOptions& o) { o.version = 5; }, OrvikWebStream::kHeaderInvalid},
        {"more levels to load than levels", [](ContainerOptions& o) { o.levelsUntilLoadable = 2; }, OrvikWebStream::kHeaderInvalid},
        {"negative levels to load", [](ContainerOptions& o) { o.levelsUntilLoadable = -1; }, OrvikWebStream::kHeaderInvalid},
        {"header size past the bytes", [](ContainerOptions& o) { o.headerSize = 0x7FFFFFF0; }, OrvikWebStream::kHeaderNeedsMoreData},
        {"header size inside the header", [](ContainerOptions& o) { o.headerSize = 20; }, OrvikWebStream::kHeaderInvalid},
        {"file size below the header size", [](ContainerOptions& o) { o.fileSize = 10; }, OrvikWebStream::kHeaderInvalid},
        {"huge level count", [](ContainerOptions& o) { o.levelCount = 0x40000000; }, OrvikWebStream::kHeaderNeedsMoreData},
    };
    for (const Case& c : cases)
    {
        ContainerOptions options;
        c.change(options);
        const std::vector<uint8_t> bytes = WriteContainer({{"CAB-1", {1, 2, 3}}}, options);
        // A new header for each case keeps values of an earlier parse from showing through.
        OrvikWebStreamHeader parsed;
        EXPECT_EQ(c.result, OrvikWebStream::ParseStreamHeader(parsed, bytes.data(), bytes.data() + bytes.size())) << c.what;
    }
}

TEST(OrvikWebStream, BadContainersFailWithTheirMessage)
{
    const std::vector<ContainerEntry> entries = {{"CAB-9", NoiseBytes(5000, 9)}, {"CAB-9.resS", NoiseBytes(100, 10)}};
    // Makes a container that is valid but for its single entry's name, so a refusal can only come
    // from the name.
    auto withDirectory = [&](const std::string& name)
    {
        ContainerOptions options;
        options.compressed = false;
        std::vector<ContainerEntry> named = {{name, {1, 2, 3}}};
        return WriteContainer(named, options);
    };
    std::vector<uint8_t> whole = WriteContainer(entries);
    // Half of the bytes still include the whole header, so parsing succeeds and the failure comes
    // from the missing data.
    std::vector<uint8_t> truncated(whole.begin(), whole.begin() + whole.size() / 2);
    ContainerOptions badProps;
    // LZMA packs its three parameters into the first byte as (pb * 5 + lp) * 9 + lc, at most 224.
    // 0xE1 is 225, the first value that is not allowed.
    badProps.lzmaProperties = std::vector<uint8_t>{0xE1, 0, 0, 0x10, 0};
    ContainerOptions hugeDictionary;
    // The properties byte is valid here. The other four are the dictionary size, little-endian:
    // 0x80000000, or 2 GiB.
    hugeDictionary.lzmaProperties = std::vector<uint8_t>{0x5D, 0, 0, 0, 0x80};
    ContainerOptions unknownSize;
    unknownSize.unknownLzmaSize = true;
    // A compressed container whose data is 12 bytes long.
    std::vector<uint8_t> shortLzma = WriteContainer(entries);
    {
        OrvikWebStreamHeader header;
        OrvikWebStream::ParseStreamHeader(header, shortLzma.data(), shortLzma.data() + shortLzma.size());
        // An LZMA header has 5 bytes of properties and 8 of size, 13 together, so 12 bytes stop
        // one short of it.
        shortLzma.resize(header.headerSize + 12);
    }
    ContainerOptions overlapping;
    overlapping.compressed = false;
    // A raw directory replaces the one that the writer would build from the entries.
    overlapping.rawDirectory = std::vector<uint8_t>{0, 0,  0,   2,   'C', 'A', 'B', '-', '1', 0, 0, 0,  0, 30, 0, 0,
                                                    0, 10, 'C', 'A', 'B', '-', '2', 0,   0,   0, 0, 35, 0, 0,  0, 10};

    const std::string readDirectory = "Invalid Orvik Web File (Can't read Directory).";
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // The names refused here could lead out of the stream's folder, name another mount, break a
    // list of names kept in text, or clash with the lock and information files. They share one
    // message because one bad entry makes the whole directory unreadable. The properties in the
    // two decoder errors are the five bytes in hex.
    const Case cases[] = {
        {"not a container", std::vector<uint8_t>(300, 'x'), "Invalid Orvik Web File (Can't parse header)."},
        {"truncated", truncated, "Bad file length."},
        {"bad LZMA properties", WriteContainer(entries, badProps),
         "Invalid Orvik Web File (Couldn't Decode LZMA Header, Error 4, props: e100001000)"},
        {"dictionary above 1 GiB", WriteContainer(entries, hugeDictionary),
         "Invalid Orvik Web File (Couldn't Decode LZMA Header, Error 4, props: 5d00000080)"},
        {"unknown LZMA size", WriteContainer(entries, unknownSize), "Invalid Orvik Web File (LZMA stream of unknown size)."},
        {"12 bytes of LZMA", shortLzma, "Invalid Orvik Web File (LZMA header to short, got 12, needed 13)."},
        {"parent component", withDirectory("CAB-1/../../x"), readDirectory},
        {"dot component", withDirectory("CAB-1/./x"), readDirectory},
        {"absolute name", withDirectory("/CAB-1"), readDirectory},
        {"mount name", withDirectory("mem:/CAB-1"), readDirectory},
        {"backslash", withDirectory("CAB-1\\x"), readDirectory},
        {"empty name", withDirectory(""), readDirectory},
        {"line feed", withDirectory("CAB-1\nCAB-2"), readDirectory},
        {"control character", withDirectory("CAB-1\x01"), readDirectory},
        {"lock file's name", withDirectory("__lock"), readDirectory},
        {"information file's name", withDirectory("__info"), readDirectory},
        {"information file in a folder", withDirectory("CAB-1/__info"), readDirectory},
        {"overlapping entries", WriteContainer({{"CAB-1", std::vector<uint8_t>(20)}}, overlapping), readDirectory},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(c.error, RunToEnd(c.bytes));
        EXPECT_FALSE(IsDirectoryCreated("mem:/CAB-1")) << "nothing stays written";
        // Inside a stream's folder, "CAB-1/../../x" climbs out of CAB-1 and then out of the
        // folder, so it would land here if it were followed.
        EXPECT_FALSE(IsFileCreated("mem:/x"));
    }
}

namespace
{
// Restores the default limit of the streams' files.
struct WriteLimitScope
{
    // The old limit is stored by the initializer before the body sets the new one. The destructor
    // puts it back even when a failed ASSERT leaves the test early.
    explicit WriteLimitScope(uint64_t bytes) : previous(GetWebStreamWriteLimit()) { SetWebStreamWriteLimit(bytes); }
    ~WriteLimitScope() { SetWebStreamWriteLimit(previous); }
    uint64_t previous;
};

// The LZMA size field of a compressed container (the 8 bytes after the
// properties), little-endian.
void SetLzmaSize(std::vector<uint8_t>& container, uint64_t size)
{
    OrvikWebStreamHeader header;
    ASSERT_EQ(OrvikWebStream::kHeaderParsed,
              OrvikWebStream::ParseStreamHeader(header, container.data(), container.data() + container.size()));
    // Byte i takes bits 8 * i and up: for 0x1234 the first byte is 0x34, the second 0x12 and the
    // rest 0. The 5 skips the properties. The container keeps its length, so only the declared
    // size changes.
    for (int i = 0; i < 8; ++i)
        container[header.headerSize + 5 + i] = uint8_t(size >> (8 * i));
}

size_t FileAllocatorPeak()
{
    // The peak is a high-water mark that does not fall when memory is freed, so tests compare it
    // with its value from before the run.
    return GetMemoryManager().GetAllocator(kMemFile)->GetPeakAllocatedMemorySize();
}
size_t FileAllocatorInUse()
{
    return GetMemoryManager().GetAllocator(kMemFile)->GetAllocatedMemorySize();
}
} // namespace

TEST(OrvikWebStream, AStreamDeclaringMoreThanTheLimitIsRefusedBeforeItWritesAnything)
{
    // 32 MiB of zeros (more than the limit and the decoder's buffers
    // together) shrink to a few KiB of LZMA.
    const std::vector<ContainerEntry> zeros = {{"CAB-bomb", std::vector<uint8_t>(32u << 20, 0)}};
    ContainerOptions fastest;
    fastest.level = 0;
    const std::vector<uint8_t> bomb = WriteContainer(zeros, fastest);
    // The container itself is far below the limit, so a refusal can only be due to the size it
    // declares.
    ASSERT_LT(bomb.size(), 1u << 20);
    ContainerOptions raw;
    raw.compressed = false;
    raw.version = 2;
    raw.fileSize = 0xFFFFFFF0u;
    // A stored container claiming almost 4 GiB of data (past its header).
    const std::vector<uint8_t> bigRaw = WriteContainer({{"CAB-bomb", std::vector<uint8_t>(100, 1)}}, raw);
    OrvikWebStreamHeader rawHeader;
    ASSERT_EQ(OrvikWebStream::kHeaderParsed, OrvikWebStream::ParseStreamHeader(rawHeader, bigRaw.data(), bigRaw.data() + bigRaw.size()));
    // 2^40 + n bytes: a reader of the low word alone sees a valid stream of n.
    const std::vector<ContainerEntry> small = {{"CAB-bomb", NoiseBytes(5000, 4)}};
    std::vector<uint8_t> wide = WriteContainer(small);
    // The declared size covers the whole decoded data, the directory included, and not just the
    // entry's 5000 bytes.
    const uint64_t smallSize = BuildContainerData(small, ContainerOptions()).size();
    // In two 32-bit halves, the high word is 256 and the low word is n.
    SetLzmaSize(wide, (uint64_t(1) << 40) + smallSize);

    // Set only for this test: 8 MiB, the 8388608 of the messages.
    WriteLimitScope limit(8u << 20);
    struct Case
    {
        const char* what;
        // The cases refer to the containers above instead of copying them, so those must outlive
        // the loop.
        const std::vector<uint8_t>& bytes;
        uint64_t declared;
    };
    for (const Case& c : {Case{"32 MiB of zeros", bomb, BuildContainerData(zeros, fastest).size()},
                          Case{"stored, 4 GiB declared", bigRaw, uint64_t(rawHeader.fileSize) - rawHeader.headerSize},
                          Case{"2^40 + n declared", wide, (uint64_t(1) << 40) + smallSize}})
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // Both values are taken anew for each case, because the previous one may have raised the
        // peak.
        const size_t inUse = FileAllocatorInUse();
        const size_t peak = FileAllocatorPeak();
        // The error says what was refused: the declared size over the limit.
        EXPECT_EQ("The stream declares " + std::to_string(c.declared) + " bytes of files, more than the limit of 8388608 bytes.",
                  RunToEnd(c.bytes));
        EXPECT_TRUE(log.Contains("more than the 8388608 its files may hold"));
        EXPECT_FALSE(IsDirectoryCreated("mem:/CAB-bomb"));
        // The decoder's buffers at most, never the declared bytes.
        EXPECT_LE(FileAllocatorPeak(), std::max(peak, inUse + (24u << 20)));
        // A refused stream must not leave any bytes booked against the shared limit.
        EXPECT_EQ(0u, GetWebStreamBytesHeld());
    }
    // The same 2^40 + n stream with its true size goes through.
    SetLzmaSize(wide, smallSize);
    EXPECT_EQ("", RunToEnd(wide));
}

TEST(OrvikWebStream, WritesPastTheLimitOfAllStreamsFailAndDeleteWhatTheStreamWrote)
{
    WriteLimitScope limit(3u << 20);
    // Each declares 2 MiB, under the limit alone; the two together are not.
    const std::vector<ContainerEntry> first = {{"CAB-keep", std::vector<uint8_t>(1u << 20, 1)},
                                               {"CAB-keep.resS", std::vector<uint8_t>(1u << 20, 2)}};
    const std::vector<ContainerEntry> second = {{"CAB-drop", std::vector<uint8_t>(1u << 20, 3)},
                                                {"CAB-drop.resS", std::vector<uint8_t>(1u << 20, 4)}};
    OrvikWebStream* kept = NewStream();
    const std::vector<uint8_t> firstBytes = WriteContainer(first);
    // This stream is not released until the end, so its files go on counting towards the limit
    // while the second one runs.
    kept->FeedDownloadData(firstBytes.data(), firstBytes.size(), true);
    kept->WaitForThreadDecompression();
    ASSERT_FALSE(kept->IsFailed()) << kept->GetError();
    // Exactly two entries of 1 MiB: only the contents of the files are counted, not the directory.
    EXPECT_EQ(2u << 20, GetWebStreamBytesHeld());

    LogCapture log;
    const size_t inUse = FileAllocatorInUse();
    const size_t peak = FileAllocatorPeak();
    // The second stream declares little more than 2 MiB and so passes the check made at the start.
    // Its first entry brings the total to 2 + 1 = 3 MiB, which just fits; the second entry would
    // exceed the limit and fails during writing.
    EXPECT_EQ("The web streams' files would hold more than the limit of 3145728 bytes; the stream's files are deleted.",
              RunToEnd(WriteContainer(second)));
    EXPECT_TRUE(log.Contains("would hold more than 3145728 bytes"));
    EXPECT_FALSE(IsDirectoryCreated("mem:/CAB-drop")) << "its complete first entry went too";
    EXPECT_LE(FileAllocatorPeak(), std::max(peak, inUse + (16u << 20)));
    EXPECT_EQ(first[1].bytes, ReadMemFile("mem:/CAB-keep/CAB-keep.resS")) << "the other stream keeps its files";
    // The failed stream has given back what it had booked, so the total is that of the first
    // stream again.
    EXPECT_EQ(2u << 20, GetWebStreamBytesHeld());
    kept->Release();
    EXPECT_EQ(0u, GetWebStreamBytesHeld());
}

TEST(OrvikWebStream, TheCrcIsCheckedOverTheWrittenEntries)
{
    const std::vector<ContainerEntry> entries = {{"CAB-c", NoiseBytes(4000, 5)}, {"CAB-c.resS", NoiseBytes(900, 6)}};
    const std::vector<uint8_t> bytes = WriteContainer(entries);
    // The checksum runs over the contents of the files in container order, without container
    // header, directory or compression. One running value is carried through all entries, so their
    // order matters.
    uint32_t crc = CRCBegin();
    for (const ContainerEntry& entry : entries)
        crc = CRCFeed(crc, entry.bytes.data(), entry.bytes.size());
    crc = CRCDone(crc);

    EXPECT_EQ("", RunToEnd(bytes, crc));
    // Flipping the lowest bit gives a value that is sure to differ. The message names the provided
    // value first, then the calculated one.
    EXPECT_EQ(Format("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle", crc ^ 1, crc),
              RunToEnd(bytes, crc ^ 1));

    // With a CRC to check, every level may be complete before the stream is ready.
    OrvikWebStream* stream = NewStream(crc);
    // All bytes are handed over, but the end is not marked yet, so the checksum cannot be final.
    stream->FeedDownloadData(bytes.data(), bytes.size(), false);
    // The thread gets time to run first; otherwise "not ready" might only mean that it had not
    // started.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    stream->UpdateProgress();
    EXPECT_FALSE(stream->IsReadyToPlay());
    stream->FeedDownloadData(nullptr, 0, true);
    stream->WaitForThreadDecompression();
    EXPECT_TRUE(stream->IsReadyToPlay());
    stream->Release();
}

TEST(OrvikWebStream, ProgressQueriesAndEarlyRelease)
{
    OrvikWebStream* stream = NewStream();
    {
        LogCapture log;
        // A level index out of range is logged and answered with 0 instead of being used as an
        // index.
        EXPECT_EQ(0.0f, stream->GetProgressForLevel(-1));
        EXPECT_EQ(1, log.Count("GetProgressForLevel level index is out of range"));
    }
    // Before the header is known, the total is the largest 32-bit value and progress is 0, so a
    // caller cannot take an unknown size for a finished download.
    EXPECT_EQ(0xFFFFFFFFu, stream->GetTotalBytesUntilLoadable());
    EXPECT_EQ(0.0f, stream->GetProgressUntilLoadable());
    const std::vector<uint8_t> bytes = WriteContainer({{"CAB-r", NoiseBytes(400 * 1024, 7)}});
    stream->FeedDownloadData(bytes.data(), 200 * 1024, false);
    // The header can be parsed before any data counts as progress, so both conditions are needed.
    ASSERT_TRUE(WaitUntil([&] { return stream->IsHeaderParsed() && stream->GetProgressUntilLoadable() > 0.0f; }));
    // The total counts bytes as they are downloaded, without the header, and not the decoded size.
    EXPECT_EQ(uint32_t(bytes.size() - stream->GetHeader().headerSize), stream->GetTotalBytesUntilLoadable());
    const float progress = stream->GetProgressUntilLoadable();
    // Of the 200 KiB fed, only one full 128 KiB buffer reaches the thread. That is about 128 / 400
    // = 0.32 of the data, while counting everything fed would give about 0.5.
    EXPECT_GT(progress, 0.2f);
    EXPECT_LT(progress, 0.5f);
    // The last release while the thread still waits for data stops it first.
    stream->Release();
    EXPECT_EQ(0, OrvikWebStream::GetStreamCount());
}

TEST(WebStreamFileStream, GenerateHashIsTheHexSha1)
{
    const char* text = "abc";
    // "abc" is a standard SHA-1 test input; the length of 3 leaves out the terminating zero.
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", GenerateHash(reinterpret_cast<const uint8_t*>(text), 3));
}

TEST(WebStreamFileStream, TheOutputFolderFollowsTheFirstEntry)
{
    // This test makes no stream, so it mounts mem:/ itself.
    GetFileSystem().MountMemoryFileSystem();
    // The call creates the folder as well as naming it, which is why the same request below finds
    // the name taken.
    EXPECT_EQ("mem:/CAB-77", FileStream::CreateTempOutputDirectory("mem:/", "CAB-77"));
    EXPECT_EQ("mem:/OrvikWebStream-1", FileStream::CreateTempOutputDirectory("mem:/", "CAB-77")) << "taken: the next free number";
    // The name "level0" is free but is not used for the folder. The numbered form applies, and 1
    // is already taken.
    EXPECT_EQ("mem:/OrvikWebStream-2", FileStream::CreateTempOutputDirectory("mem:/", "level0"));
    // A folder left behind would count as taken and change the names that later streams get.
    for (const char* folder : {"mem:/CAB-77", "mem:/OrvikWebStream-1", "mem:/OrvikWebStream-2"})
        GetFileSystem().Delete(folder, true);
}

namespace
{
// Runs a shell command (IN, OUT: the files) over the bytes; the output file's bytes.
std::vector<uint8_t> EncodeWithTool(const std::vector<uint8_t>& data, const std::string& command)
{
    const std::string folder = GetTestHome() + "/lzma-tools";
    CreateDirectoryRecursive(folder);
    const std::string in = folder + "/in.bin";
    const std::string out = folder + "/out.lzma";
    FILE* file = std::fopen(in.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
    // Both calls use the same output path, so an old file is removed first; its bytes could
    // otherwise pass for the result of a tool that wrote nothing.
    std::remove(out.c_str());
    std::string line = command;
    // The command must contain both words: find would return npos for a missing one, and replace
    // then throws std::out_of_range. The quotes keep a path with spaces in one piece for the
    // shell.
    line.replace(line.find("IN"), 2, "'" + in + "'");
    line.replace(line.find("OUT"), 3, "'" + out + "'");
    // A tool that is missing or fails gives an empty result, which the caller's size check
    // reports.
    if (std::system((line + " 2>/dev/null").c_str()) != 0)
        return {};
    std::vector<uint8_t> bytes;
    file = std::fopen(out.c_str(), "rb");
    uint8_t buffer[4096];
    size_t got;
    // Reads until a call returns nothing; the null check covers a command that succeeded without
    // making the file.
    while (file != nullptr && (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    if (file != nullptr)
        std::fclose(file);
    return bytes;
}
} // namespace

// Streams of another encoder: `lzma_alone e` (sizes known) decodes;
// `xz --format=lzma` (size unknown, end mark) is refused as such.
TEST(OrvikWebStream, StreamsOfTheLzmaTools)
{
    // One entry hardly compresses and the other is a single repeated byte, so the decoder meets
    // both long literal runs and long matches.
    const std::vector<ContainerEntry> entries = {{"CAB-tool", NoiseBytes(90000, 11)}, {"CAB-tool.resS", std::vector<uint8_t>(50000, 'z')}};
    const std::vector<uint8_t> data = BuildContainerData(entries, ContainerOptions());
    for (bool knownSize : {true, false})
    {
        SCOPED_TRACE(knownSize ? "lzma_alone" : "xz --format=lzma");
        // The option -d20 sets a dictionary of 2^20 bytes. The first tool's messages go to
        // /dev/null because it writes to a named file, while xz sends its data to standard output.
        const std::vector<uint8_t> stream =
            EncodeWithTool(data, knownSize ? "lzma_alone e IN OUT -d20 >/dev/null" : "xz --format=lzma -c IN > OUT");
        // 13 bytes are the LZMA header alone, so anything usable must be longer. The check also
        // stops here when the tool is not installed.
        ASSERT_GT(stream.size(), 13u);
        // Only the header comes from the writer, with the stored and decoded sizes of the one
        // level. The tool's output is appended unchanged, so its own LZMA header is the one that
        // gets decoded.
        std::vector<uint8_t> container =
            WriteContainerHeader(ContainerOptions(), {{uint32_t(stream.size()), uint32_t(data.size())}}, stream.size());
        container.insert(container.end(), stream.begin(), stream.end());
        OrvikWebStream* webStream = NewStream();
        webStream->FeedDownloadData(container.data(), container.size(), true);
        webStream->WaitForThreadDecompression();
        if (knownSize)
        {
            ASSERT_FALSE(webStream->IsFailed()) << webStream->GetError();
            EXPECT_EQ(entries[0].bytes, ReadMemFile("mem:/CAB-tool/CAB-tool"));
            EXPECT_EQ(entries[1].bytes, ReadMemFile("mem:/CAB-tool/CAB-tool.resS"));
        }
        else
            EXPECT_EQ("Invalid Orvik Web File (LZMA stream of unknown size).", webStream->GetError());
        // The files have been read by now, since this deletes them; it also frees the folder name
        // for the next round.
        webStream->Release();
    }
}
