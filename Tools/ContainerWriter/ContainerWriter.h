// Writes containers of the stream layout: the signature "OrvikWeb" (the data
// after the header is one LZMA stream with the 13-byte header: 5 property
// bytes and the 64-bit little-endian size) or "OrvikRaw" (stored), format
// versions 1 to 4. The data begins with the directory (entry count, then per
// entry the name, its offset and its size, offsets counted from the start of
// the data), followed by the entries' bytes in directory order.
//
// Every header field can be overridden and the directory can be given as raw
// bytes, to build malformed containers on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ContainerEntry
{
    std::string name;
    std::vector<uint8_t> bytes;
};

struct ContainerOptions
{
    bool compressed = true;
    uint32_t version = 3;
    std::string playerVersion = "5.x.x";
    std::string engineVersion = "5.0.0f2";
    // LZMA dictionary size and level (0 fastest .. 9).
    uint32_t dictionarySize = 1u << 20;
    int level = 5;
    // Writes the LZMA size field as all 0xFF (size unknown, with an end mark),
    // as `xz --format=lzma` does.
    bool unknownLzmaSize = false;
    // The number of entries that make up each level (the last level takes the
    // rest); empty: one level holding every entry.
    std::vector<size_t> entriesPerLevel;
    std::optional<int32_t> levelsUntilLoadable;
    std::optional<uint32_t> headerSize;
    std::optional<uint32_t> fileSize;
    std::optional<uint32_t> levelCount;
    std::optional<std::string> signature;
    // Replaces the directory bytes (the entries' bytes still follow them).
    std::optional<std::vector<uint8_t>> rawDirectory;
    // Replaces the LZMA property bytes.
    std::optional<std::vector<uint8_t>> lzmaProperties;
};

// The uncompressed data area: directory and entries.
std::vector<uint8_t> BuildContainerData(const std::vector<ContainerEntry>& entries, const ContainerOptions& options);
// The directory alone for these names and sizes, offsets after the directory.
std::vector<uint8_t> BuildContainerDirectory(const std::vector<ContainerEntry>& entries);
// A raw LZMA stream ("lzma_alone" layout: properties, size, data).
std::vector<uint8_t> EncodeLzmaAlone(const uint8_t* data, size_t size, uint32_t dictionarySize, int level, bool unknownSize = false);
// The header alone, for data of `storedSize` bytes with these level ranges
// (stored end, uncompressed end).
std::vector<uint8_t> WriteContainerHeader(const ContainerOptions& options, const std::vector<std::pair<uint32_t, uint32_t>>& levels,
                                          size_t storedSize);
// The whole container.
std::vector<uint8_t> WriteContainer(const std::vector<ContainerEntry>& entries, const ContainerOptions& options = ContainerOptions());
bool WriteContainerToFile(const std::string& path, const std::vector<ContainerEntry>& entries,
                          const ContainerOptions& options = ContainerOptions());
