// The stand-in's own records: the parsed package, the linker's state and the
// linked graph a handle computes (README.md gives the byte layouts).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "External/Substance/SubstanceKit.h"
#include "External/Substance/SubstanceKitPatterns.h"

namespace substancekit
{
constexpr uint32_t kPackageMagic = 0x5042534Fu; // "OSBP"
constexpr uint32_t kLinkedMagic = 0x4C42534Fu;  // "OSBL"
constexpr uint32_t kFormatVersion = 1;
constexpr int kDefaultOutputSizeLog2 = 8;

struct Input
{
    uint32_t uid = 0;
    int32_t kitType = 0;
    std::string name;
    float value[4] = {0, 0, 0, 0};
    bool frozen = false;
};

// A pattern output of a graph; the inputs it reads are named by UID (0: none).
struct Source
{
    uint32_t uid = 0;
    SubstancePatternParams params;
    uint32_t colorInput = 0; // float4 input replacing colour A, or the image input of the image pattern
    uint32_t imageFormat = 0;
    uint32_t sizeInput = 0;
    uint32_t seedInput = 0;
    uint32_t timeInput = 0;
    std::vector<uint32_t> dependencies;
};

struct Graph
{
    std::string name;
    std::vector<Input> inputs;
    std::vector<Source> sources;
};

// A created output: its channels come from sources.
struct Output
{
    uint32_t uid = 0;
    int32_t format = 0;
    int32_t mipmaps = 0;
    SubstanceLinkerOutputCreate create{};
    bool selected = false;
};

// Parses package bytes; false on any count, length or offset outside them.
bool ParsePackage(const uint8_t* data, size_t size, std::vector<Graph>& graphs);

struct Linked
{
    std::vector<Input> inputs;
    std::vector<Source> sources;
    std::vector<Output> outputs;
};
// Linked data: "OSBL", the whole length, then the records. Size 0 reads the length from the header.
bool ParseLinked(const uint8_t* data, size_t size, Linked& linked);
std::vector<uint8_t> WriteLinked(const Linked& linked);
} // namespace substancekit
