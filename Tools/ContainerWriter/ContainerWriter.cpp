/*
 * Lays out a container in memory as a header followed by a data area, which holds a directory and
 * the entries' bytes. WriteContainer builds the data area first, compresses it if asked, derives
 * the level ends from both forms, and writes the header last because it records those sizes.
 * Overrides in ContainerOptions replace single fields or byte runs without adjusting the rest to
 * match. Integers in the directory and header are big-endian, while the LZMA size field is
 * little-endian.
 */
#include "Tools/ContainerWriter/ContainerWriter.h"

#include <cstdio>
#include <cstdlib>

// The LZMA encoder is C code, so its declarations need C linkage.
extern "C"
{
#include "LzmaEnc.h"
}

namespace
{
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// Strings are stored with a terminating zero and no length, so a zero inside `text` would end it
// early for a reader.
void PutString(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void* EncoderAlloc(void*, size_t size)
{
    // malloc(0) may return either null or a pointer, depending on the library; this makes it null
    // everywhere.
    return size == 0 ? nullptr : std::malloc(size);
}

void EncoderFree(void*, void* address)
{
    std::free(address);
}

ISzAlloc s_EncoderAlloc = {EncoderAlloc, EncoderFree};
} // namespace

std::vector<uint8_t> BuildContainerDirectory(const std::vector<ContainerEntry>& entries)
{
    // The size is needed before the first offset can be written: 4 bytes for the count, then per
    // entry the name, its zero and two 32-bit words. Entries "a" (10 bytes) and "bc" (5 bytes)
    // give 4 + 10 + 11 = 25, so their offsets are 25 and 35.
    size_t directorySize = 4;
    for (const ContainerEntry& entry : entries)
        directorySize += entry.name.size() + 1 + 8;
    std::vector<uint8_t> out;
    PutBigEndian(out, uint32_t(entries.size()));
    uint64_t offset = directorySize;
    for (const ContainerEntry& entry : entries)
    {
        PutString(out, entry.name);
        PutBigEndian(out, uint32_t(offset));
        PutBigEndian(out, uint32_t(entry.bytes.size()));
        offset += entry.bytes.size();
    }
    return out;
}

std::vector<uint8_t> BuildContainerData(const std::vector<ContainerEntry>& entries, const ContainerOptions& options)
{
    // A raw directory is used as it is; offsets inside it are not checked against the entries.
    std::vector<uint8_t> data = options.rawDirectory ? *options.rawDirectory : BuildContainerDirectory(entries);
    for (const ContainerEntry& entry : entries)
        data.insert(data.end(), entry.bytes.begin(), entry.bytes.end());
    return data;
}

std::vector<uint8_t> EncodeLzmaAlone(const uint8_t* data, size_t size, uint32_t dictionarySize, int level, bool unknownSize)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = level;
    props.dictSize = dictionarySize;
    props.writeEndMark = unknownSize ? 1 : 0;
    // 13 header bytes plus room for input that grows when encoded. A result that does not fit
    // makes LzmaEncode fail, which aborts below.
    std::vector<uint8_t> out(13 + size + size / 2 + 1024);
    SizeT propsSize = 5;
    // On entry the space available after the header, on return the number of bytes written.
    SizeT destLen = out.size() - 13;
    SRes result = LzmaEncode(out.data() + 13, &destLen, data, size, &props, out.data(), &propsSize, props.writeEndMark, nullptr,
                             &s_EncoderAlloc, &s_EncoderAlloc);
    if (result != SZ_OK)
    {
        std::fprintf(stderr, "LzmaEncode failed: %d\n", result);
        std::abort();
    }
    // With an unknown size all eight bytes are 0xFF, and the end mark requested above tells a
    // decoder where to stop. A size of 300 is stored as 2C 01 followed by six zeros.
    uint64_t sizeField = unknownSize ? ~uint64_t(0) : uint64_t(size);
    for (int i = 0; i < 8; ++i)
        out[5 + i] = uint8_t(sizeField >> (8 * i));
    out.resize(13 + destLen);
    return out;
}

std::vector<uint8_t> WriteContainerHeader(const ContainerOptions& options, const std::vector<std::pair<uint32_t, uint32_t>>& levels,
                                          size_t storedSize)
{
    std::vector<uint8_t> header;
    // Overriding the signature does not change whether the data is compressed.
    PutString(header, options.signature ? *options.signature : (options.compressed ? "OrvikWeb" : "OrvikRaw"));
    PutBigEndian(header, options.version);
    PutString(header, options.playerVersion);
    PutString(header, options.engineVersion);
    if (options.version >= 4)
    {
        for (int i = 0; i < 16; ++i)
            header.push_back(uint8_t(0xA0 + i));
        PutBigEndian(header, 0);
    }
    PutBigEndian(header, 0); // unused word
    // The header and file sizes depend on fields still to come, so zeros hold their places and are
    // patched at the end. With the default options and one level, this position is 31 and the
    // finished header is 59 bytes long.
    const size_t headerSizeAt = header.size();
    PutBigEndian(header, 0);
    PutBigEndian(header, uint32_t(options.levelsUntilLoadable ? *options.levelsUntilLoadable : int32_t(levels.size())));
    PutBigEndian(header, options.levelCount ? *options.levelCount : uint32_t(levels.size()));
    for (const auto& level : levels)
    {
        PutBigEndian(header, level.first);
        PutBigEndian(header, level.second);
    }
    const size_t fileSizeAt = header.size();
    if (options.version >= 2)
        PutBigEndian(header, 0);
    if (options.version >= 3)
        PutBigEndian(header, 0);

    const uint32_t headerSize = options.headerSize ? *options.headerSize : uint32_t(header.size());
    const uint32_t fileSize = options.fileSize ? *options.fileSize : uint32_t(header.size() + storedSize);
    for (int i = 0; i < 4; ++i)
        header[headerSizeAt + i] = uint8_t(headerSize >> (24 - 8 * i));
    // Version 1 has no file size field; there `fileSizeAt` is the end of the header, and patching
    // would write past it.
    if (options.version >= 2)
        for (int i = 0; i < 4; ++i)
            header[fileSizeAt + i] = uint8_t(fileSize >> (24 - 8 * i));

    return header;
}

std::vector<uint8_t> WriteContainer(const std::vector<ContainerEntry>& entries, const ContainerOptions& options)
{
    std::vector<uint8_t> data = BuildContainerData(entries, options);
    std::vector<uint8_t> stored;
    if (options.compressed)
    {
        stored = EncodeLzmaAlone(data.data(), data.size(), options.dictionarySize, options.level, options.unknownLzmaSize);
        // Patched after encoding, so the compressed data still follows the real properties. At
        // most five bytes are replaced, which leaves the size field intact.
        if (options.lzmaProperties)
            for (size_t i = 0; i < options.lzmaProperties->size() && i < 5; ++i)
                stored[i] = (*options.lzmaProperties)[i];
    }
    else
        stored = data;

    // Level ends: uncompressed ends at entry boundaries; the stored end of a
    // compressed level is the whole stream (a level is complete only once
    // everything before its end has been decoded).
    const size_t directorySize = data.size() - [&]
    {
        size_t sum = 0;
        for (const ContainerEntry& entry : entries)
            sum += entry.bytes.size();
        return sum;
    }();
    std::vector<std::pair<uint32_t, uint32_t>> levels;
    if (options.entriesPerLevel.empty())
        levels.push_back({uint32_t(stored.size()), uint32_t(data.size())});
    else
    {
        size_t entry = 0;
        uint64_t end = directorySize;
        for (size_t level = 0; level < options.entriesPerLevel.size(); ++level)
        {
            // The last level takes whatever is left, whatever its own count says. With a 40-byte
            // directory, entries of 10, 20 and 30 bytes and counts {1, 1}, the levels end at 50
            // and 100.
            size_t count = level + 1 == options.entriesPerLevel.size() ? entries.size() - entry : options.entriesPerLevel[level];
            // Counts beyond the number of entries stop here; later levels then repeat the same
            // end.
            for (size_t i = 0; i < count && entry < entries.size(); ++i, ++entry)
                end += entries[entry].bytes.size();
            uint32_t storedEnd = options.compressed ? uint32_t(stored.size()) : uint32_t(end);
            levels.push_back({storedEnd, uint32_t(end)});
        }
    }

    std::vector<uint8_t> header = WriteContainerHeader(options, levels, stored.size());
    header.insert(header.end(), stored.begin(), stored.end());
    return header;
}

bool WriteContainerToFile(const std::string& path, const std::vector<ContainerEntry>& entries, const ContainerOptions& options)
{
    std::vector<uint8_t> bytes = WriteContainer(entries, options);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, since buffered bytes may fail to reach the disk only at that point.
    return std::fclose(file) == 0 && ok;
}
