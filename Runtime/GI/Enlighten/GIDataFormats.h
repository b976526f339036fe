// The two baked GI formats of the engine itself: normal textures (".rnt")
// and chart masks (".ecm"). Both are little-endian 32-bit values: the width,
// the height, then one value per texel, row after row.
#pragma once

#include <cstdint>

#include "External/Enlighten/EnlightenKit.h"

// One block from the kit allocator, 16-byte aligned: this header, then the
// texels (4 bytes each) from byte 16 on.
struct RadiosityNormalTexture
{
    uint32_t width;
    uint32_t height;
    uint8_t* texels;
};

// Null when the stream fails, when 4 × width × height + 16 does not fit in
// 32 bits or when the stream holds fewer texels; nothing stays allocated.
RadiosityNormalTexture* ReadRadiosityNormalTexture(Geo::IGeoStream& stream);
// True only when every value went out.
bool WriteRadiosityNormalTexture(const RadiosityNormalTexture& texture, Geo::IGeoStream& stream);
// Null is accepted.
void DeleteRadiosityNormalTexture(RadiosityNormalTexture* texture);

// The chart of every texel: texel (x, y) is data[y × width + x]; texels of one
// chart hold one value.
struct ChartMask
{
    int32_t* data;
    int32_t width;
    int32_t height;

    // A mask with room for width × height values (none for a product below
    // 1); null when a dimension is negative or memory runs out.
    static ChartMask* Create(int32_t width, int32_t height);
    // Frees the values and the mask.
    void Release();
    // Reads the dimensions and the values. A product below 1 loads nothing
    // and keeps the values as they are; a negative dimension, or more
    // values than the stream still holds, fails before anything is freed
    // or allocated.
    bool Load(Geo::IGeoStream& stream);
    bool Save(Geo::IGeoStream& stream) const;
};
