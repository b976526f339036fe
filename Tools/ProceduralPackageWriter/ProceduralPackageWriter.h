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
