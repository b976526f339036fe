// CPU decoding of block-compressed texture data (DXT1/3/5 and the ETC2
// RGB8, RGB8 punch-through alpha and RGBA8 formats) into RGBA 32 pixels.
// Every decoder clips its 4 x 4 blocks to the destination's width and height.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"

struct DXTColBlock
{
    uint16_t col0;
    uint16_t col1;
    uint8_t row[4];
};

struct DXTAlphaBlock3BitLinear
{
    uint8_t alpha0;
    uint8_t alpha1;
    uint8_t stuff[6];
};

// False, with nothing written, for formats other than 10-12 and 45-47.
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const void* source, int destinationWidth,
                                   int destinationHeight, ColorRGBA32* destination);
bool DecompressNativeTextureFormatWithMipLevel(TextureFormat format, int width, int height, int mipLevel, const void* source,
                                               int destinationWidth, int destinationHeight, ColorRGBA32* destination);

void DecompressDXT1(int blocksX, int blocksY, int destinationWidth, int destinationHeight, const void* source, ColorRGBA32* destination);
void DecompressDXT3(int blocksX, int blocksY, int destinationWidth, int destinationHeight, const void* source, ColorRGBA32* destination);
void DecompressDXT5(int blocksX, int blocksY, int destinationWidth, int destinationHeight, const void* source, ColorRGBA32* destination);

void DecompressETC2_RGB8(ColorRGBA32* destination, const void* source, int width, int height, int destinationWidth, int destinationHeight);
void DecompressETC2_RGB8_A1(ColorRGBA32* destination, const void* source, int width, int height, int destinationWidth,
                            int destinationHeight);
void DecompressETC2_RGBA8(ColorRGBA32* destination, const void* source, int width, int height, int destinationWidth, int destinationHeight);

// One 64-bit ETC2 colour block (the big-endian value) into 16 RGB triples,
// row by row; with punchThrough also 16 alpha bytes (0 or 255).
void DecompressETC2Block(uint64_t bits, uint8_t* rgb, uint8_t* alpha, bool punchThrough);
// The 16 alphas of an EAC alpha block (8 bytes), row by row.
void DecompressEACAlphaBlock(const uint8_t* block, uint8_t* alpha);

void GetColorBlockColors(const DXTColBlock& block, ColorRGBA32 colors[4]);
// Writes the block's alphas into the top bytes of a 4 x 4 pixel block of
// 32-bit pixels (destinationWidth apart), keeping the bits mask selects.
void DecodeAlpha3BitLinear(uint32_t* pixels, const DXTAlphaBlock3BitLinear& block, int destinationWidth, uint32_t mask);
