// Writes procedural package bytes in the kit layer's format, written from
// the layout in External/Substance/README.md alone (it shares no code with the
// layer's reader): graphs by prototype name, their inputs and their pattern
// outputs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace packagewriter
{
// Patterns by number.
enum
{
    kPatternSolid = 0,
    kPatternGradient = 1,
    kPatternChecker = 2,
    kPatternNoise = 3,
    kPatternImage = 4,
};

struct Input
{
    uint32_t uid = 0;
    int kitType = 0;
    std::string name;
    float defaults[4] = {0, 0, 0, 0};
};

struct Output
{
    uint32_t uid = 0;
    uint32_t pattern = kPatternSolid;
    float colorA[4] = {0, 0, 0, 1};
    float colorB[4] = {1, 1, 1, 1};
    uint32_t cells = 2;
    uint32_t sourceInput = 0; // a float4 input for colour A, or the image pattern's image input
    uint32_t imageFormat = 0; // the image pattern's requested pixel format
    std::vector<uint32_t> dependencies;
};

struct Graph
{
    std::string name;
    std::vector<Input> inputs;
    std::vector<Output> outputs;
};

std::vector<uint8_t> WritePackage(const std::vector<Graph>& graphs);

// A graph with "$outputsize" (integer2, uid sizeUID), "$randomseed" (integer,
// sizeUID + 1) and the given outputs: the common shape of the fixtures.
Graph MakeGraph(const std::string& name, uint32_t sizeUID, int log2Size, const std::vector<Output>& outputs);
} // namespace packagewriter

namespace packagewriter
{
// Linked data as the kit layer's linker writes it ("OSBL", the whole length,
// the inputs with their frozen flag, the pattern sources with the UIDs of
// their size, seed and time inputs, the created outputs with their 68-byte
// channel record), for the layer's own tests of handles made without a linker.
struct LinkedInput
{
    Input input;
    bool frozen = false;
};
struct LinkedSource
{
    Output output;
    uint32_t sizeInput = 0;
    uint32_t seedInput = 0;
    uint32_t timeInput = 0;
};
struct LinkedOutput
{
    uint32_t uid = 0;
    int format = 0;
    int mipmaps = 1;
    // Per channel: source UID, source channel, range minimum and maximum; then whether ranges apply.
    uint32_t channelSource[4] = {0, 0, 0, 0};
    uint32_t channel[4] = {0, 1, 2, 3};
    float rangeMin[4] = {0, 0, 0, 0};
    float rangeMax[4] = {1, 1, 1, 1};
    uint32_t applyRanges = 0;
};
std::vector<uint8_t> WriteLinkedData(const std::vector<LinkedInput>& inputs, const std::vector<LinkedSource>& sources,
                                     const std::vector<LinkedOutput>& outputs);
} // namespace packagewriter
