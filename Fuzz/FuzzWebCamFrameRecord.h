// The input layout of fuzz_webcamframe, shared with its seed writer: a
// 16-byte header, then the frame's bytes (repeated to the size the frame
// needs when the tile flag is set, so large frames have small seeds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

enum FuzzWebCamFrameKind : uint8_t
{
    kFuzzFrameYUYV = 0,
    kFuzzFrameMJPEG = 1,
    // Converted frames as the layer hands them over (BGRA 32).
    kFuzzFrameBGRA = 2
};

enum FuzzWebCamFrameFlags : uint8_t
{
    kFuzzFrameTile = 1,
    kFuzzFrameNoNPOT = 2
};

struct FuzzWebCamFrameHeader
{
    uint8_t kind;
    uint8_t flags;
    uint16_t width;
    uint16_t height;
    uint16_t setUpWidth;
    uint16_t setUpHeight;
    uint16_t reserved;
    uint32_t rowBytes;
};
static_assert(sizeof(FuzzWebCamFrameHeader) == 16, "the header is 16 bytes");

inline bool ReadFuzzWebCamFrameHeader(const uint8_t* data, size_t size, FuzzWebCamFrameHeader& header)
{
    if (size < sizeof(header))
        return false;
    std::memcpy(&header, data, sizeof(header));
    // Every kind past the last is a converted frame, for the tiling and
    // the decoding alike.
    if (header.kind > kFuzzFrameBGRA)
        header.kind = kFuzzFrameBGRA;
    return true;
}
