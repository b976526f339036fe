// Compression codecs. This player ships none: the factories answer null for
// every type, and archive code treats that as a type it cannot handle.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"

enum CompressionType
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,
    kCompressionCount
};

class Compressor
{
public:
    virtual ~Compressor() {}
    // Compresses src into dst; dstSize holds the room on entry and the bytes
    // written on return. False when the data does not fit or cannot be encoded.
    virtual bool Compress(const void* src, size_t srcSize, void* dst, size_t* dstSize) = 0;
    virtual CompressionType GetCompressionType() const = 0;
};

class Decompressor
{
public:
    virtual ~Decompressor() {}
    // Decompresses src into dst; dstSize holds the room on entry and the bytes
    // written on return. False on corrupt input or too little room.
    virtual bool Decompress(const void* src, size_t srcSize, void* dst, size_t* dstSize) = 0;
    virtual CompressionType GetCompressionType() const = 0;
};

Compressor* CreateCompressor(CompressionType type, MemLabelId label);
Decompressor* CreateDecompressor(CompressionType type, MemLabelId label);
