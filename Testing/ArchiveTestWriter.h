// A second, deliberately plain writer of archive containers for the tests,
// built from the byte layout alone (independent of the engine's writer), with
// knobs to produce malformed files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace archivetest
{
// Turns lists of entries into complete archive files in memory, which a test can save with
// WriteFile or alter before a reader sees them. The append helpers grow a byte vector, and each
// struct's Build puts signature, header and contents together with them. Offsets in a header
// depend on the header's own length, so Build first makes it with a zero offset to measure it,
// then again with the real one; this works because offsets have a fixed width. In the signed count
// and offset fields a negative number selects the computed value, so zero can be forced too.
typedef std::vector<uint8_t> Bytes;

// Most significant byte first: 0x01020304 appends 01 02 03 04. The shift is signed so that the
// loop can end by going below zero.
inline void U32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

inline void U64(Bytes& out, uint64_t v)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

inline void Str(Bytes& out, const std::string& s, bool terminate = true)
{
    out.insert(out.end(), s.begin(), s.end());
    if (terminate)
        out.push_back(0);
}

inline Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

inline bool WriteFile(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    // An empty vector may have a null data pointer, so the write is skipped and counts as done.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first in the expression so that the file is closed even after a short write;
    // buffered bytes may also fail to reach the disk only here.
    return std::fclose(f) == 0 && ok;
}

// A file that can't be opened and an empty file both give an empty vector.
inline Bytes ReadFile(const std::string& path)
{
    Bytes bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    uint8_t buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(f);
    return bytes;
}

// "OrvikArchive", block layout.
struct BlockArchive
{
    struct Entry
    {
        uint64_t offset;
        uint64_t size;
        uint32_t flags;
        std::string path;
    };
    // One row per block plus the end marker.
    struct Row
    {
        uint64_t start;
        uint64_t stored;
        uint32_t kind;
        uint32_t flags;
    };

    std::string signature = "OrvikArchive";
    uint32_t version = 5;
    bool headerFirst = false;
    std::vector<Entry> entries;
    std::vector<Row> rows;
    Bytes data; // the stored bytes of every block

    // Malformations: counts and offsets written instead of the true ones.
    int64_t entryCount = -1;
    // Changes only the count in the header; the rows that follow still come from the real list.
    int64_t blockCount = -1;
    int64_t headerOffset = -1;
    // Replaces the data position in the header, cut to 32 bits, without moving the data itself.
    int64_t dataOffset = -1;

    // One stored (kind 0) chunk block per file, entries in the given order.
    static BlockArchive Stored(const std::vector<std::pair<std::string, Bytes>>& files)
    {
        BlockArchive archive;
        for (const auto& file : files)
        {
            const uint64_t at = archive.data.size();
            archive.entries.push_back({at, file.second.size(), 0, file.first});
            // Stored bytes equal the unpacked ones, so both positions are the same. Files of 3 and
            // 5 bytes give rows at 0 and 3 and the end marker at 8; an empty file shares its start
            // with the next row.
            archive.rows.push_back({at, at, 0, 0});
            archive.data.insert(archive.data.end(), file.second.begin(), file.second.end());
        }
        archive.rows.push_back({archive.data.size(), archive.data.size(), 0, 0x80000000u});
        return archive;
    }

    // The length depends on the strings, entries and rows but not on the argument, which lets
    // Build measure with 0.
    Bytes Header(uint64_t dataOffsetValue) const
    {
        Bytes h;
        U32(h, version);
        Str(h, "5.x.x");
        Str(h, "5.0.0f2");
        h.insert(h.end(), 16, 0);
        U32(h, 0);
        U32(h, uint32_t(data.size()));
        U32(h, 46);
        U32(h, uint32_t(dataOffset >= 0 ? uint64_t(dataOffset) : dataOffsetValue));
        U32(h, entryCount >= 0 ? uint32_t(entryCount) : uint32_t(entries.size()));
        for (const Entry& e : entries)
        {
            U64(h, e.offset);
            U64(h, e.size);
            U32(h, e.flags);
            Str(h, e.path);
        }
        // The end marker is not a block: three rows mean two blocks. With the marker alone the
        // count is 0 and no rows are written.
        const uint32_t blocks = rows.size() < 2 ? 0 : uint32_t(rows.size() - 1);
        U32(h, blockCount >= 0 ? uint32_t(blockCount) : blocks);
        if (blocks != 0)
        {
            // All starts come first as one column, then the remaining three fields row by row.
            for (const Row& r : rows)
                U64(h, r.start);
            for (const Row& r : rows)
            {
                U64(h, r.stored);
                U32(h, r.kind);
                U32(h, r.flags);
            }
        }
        return h;
    }

    Bytes Build() const
    {
        Bytes out;
        Str(out, signature);
        // Everything before the movable parts: the terminated signature and the 8-byte header
        // offset, 12 + 1 + 8 = 21 for the default signature.
        const uint64_t prefix = out.size() + 8;
        const size_t headerSize = Header(0).size();
        const uint64_t h = headerFirst ? prefix : prefix + data.size();
        U64(out, headerOffset >= 0 ? uint64_t(headerOffset) : h);
        if (headerFirst)
        {
            const Bytes header = Header(prefix + headerSize);
            out.insert(out.end(), header.begin(), header.end());
            out.insert(out.end(), data.begin(), data.end());
        }
        else
        {
            out.insert(out.end(), data.begin(), data.end());
            const Bytes header = Header(prefix);
            out.insert(out.end(), header.begin(), header.end());
        }
        return out;
    }
};

// "OrvikRaw" / "OrvikWeb", stream layout (versions 1 to 4). The directory
// starts at D; entries' bytes follow it, or sit at the given offsets from D.
struct StreamArchive
{
    struct Entry
    {
        std::string path;
        Bytes bytes;
        int64_t offset = -1; // from D; -1 packs behind the previous one
    };

    std::string signature = "OrvikRaw";
    uint32_t version = 1;
    std::vector<Entry> entries;
    int64_t directoryOffset = -1; // D; -1 right after the header
    int64_t entryCount = -1;
    int64_t levelCount = -1;
    int64_t levelStoredEnd = -1; // of the one level; -1 the end of the data

    Bytes Build() const
    {
        // Lay out the data area first: directory, then entries.
        size_t directorySize = 4;
        for (const Entry& e : entries)
            directorySize += e.path.size() + 1 + 8;
        std::vector<uint64_t> offsets;
        uint64_t cursor = directorySize;
        uint64_t end = directorySize;
        for (const Entry& e : entries)
        {
            // A given offset also moves the packing position, so the next entry without one
            // follows this entry's bytes.
            const uint64_t at = e.offset >= 0 ? uint64_t(e.offset) : cursor;
            offsets.push_back(at);
            cursor = at + e.bytes.size();
            // An entry placed back at a lower offset must not shrink the area, so the furthest end
            // is kept.
            end = std::max<uint64_t>(end, cursor);
        }
        Bytes area(end, 0);
        Bytes directory;
        U32(directory, entryCount >= 0 ? uint32_t(entryCount) : uint32_t(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
        {
            Str(directory, entries[i].path);
            U32(directory, uint32_t(offsets[i]));
            U32(directory, uint32_t(entries[i].bytes.size()));
        }
        std::copy(directory.begin(), directory.end(), area.begin());
        // Entries are copied after the directory and in order, so one whose offset lies inside the
        // directory or an earlier entry overwrites those bytes. Gaps stay zero.
        for (size_t i = 0; i < entries.size(); ++i)
            std::copy(entries[i].bytes.begin(), entries[i].bytes.end(), area.begin() + offsets[i]);

        auto header = [&](uint32_t d)
        {
            Bytes h;
            Str(h, signature);
            U32(h, version);
            Str(h, "5.x.x");
            Str(h, "5.0.0f2");
            if (version >= 4)
            {
                h.insert(h.end(), 16, 0xAB);
                U32(h, 7);
            }
            U32(h, 0);
            U32(h, d);
            U32(h, 1);
            // A forced count leaves the single pair of level values below unchanged.
            U32(h, levelCount >= 0 ? uint32_t(levelCount) : 1);
            const uint32_t stored = levelStoredEnd >= 0 ? uint32_t(levelStoredEnd) : uint32_t(area.size());
            U32(h, stored);
            U32(h, stored);
            // Later versions add fields, so the header grows: with the default strings it takes 51
            // bytes in version 1, 55 in 2, 59 in 3 and 79 in 4.
            if (version >= 2)
                U32(h, uint32_t(d + area.size()));
            if (version >= 3)
                U32(h, 0);
            return h;
        };
        const size_t headerSize = header(0).size();
        const uint32_t d = directoryOffset >= 0 ? uint32_t(directoryOffset) : uint32_t(headerSize);
        Bytes out = header(d);
        // Pads with zeros up to a directory offset beyond the header. A smaller one never cuts the
        // header: the area then follows the header directly, while the field keeps the smaller
        // number.
        out.resize(std::max<size_t>(out.size(), d), 0);
        out.insert(out.end(), area.begin(), area.end());
        return out;
    }
};
} // namespace archivetest
