/*
 * Two seeded hashes over a byte range, one giving 32 bits and the other 64. Each folds whole words
 * (four or eight bytes) into a running state by multiply, shift and xor, then adds the leftover
 * bytes and stirs the state once more so that high bits reach low ones. The two functions share no
 * state.
 */
#include "Runtime/Utilities/MurmurHash.h"

#include <cstring>

uint32_t MurmurHash2A(const void* key, int length, uint32_t seed)
{
    const uint32_t m = 0x5BD1E995u;
    const int r = 24;
    const uint32_t total = static_cast<uint32_t>(length);
    const unsigned char* data = static_cast<const unsigned char*>(key);
    uint32_t h = seed;
    auto mix = [&](uint32_t& hash, uint32_t k)
    {
        k *= m;
        k ^= k >> r;
        k *= m;
        hash *= m;
        hash ^= k;
    };
    while (length >= 4)
    {
        uint32_t k;
        // Copying the bytes lets key have any alignment.
        std::memcpy(&k, data, 4);
        mix(h, k);
        data += 4;
        length -= 4;
    }
    // With length 7, one word is consumed and three bytes remain, so t = data[0] | data[1] << 8 |
    // data[2] << 16. With nothing left over, t stays 0 and is still mixed in.
    uint32_t t = 0;
    switch (length)
    {
    case 3:
        t ^= static_cast<uint32_t>(data[2]) << 16;
        [[fallthrough]];
    case 2:
        t ^= static_cast<uint32_t>(data[1]) << 8;
        [[fallthrough]];
    case 1:
        t ^= data[0];
        break;
    default:
        break;
    }
    mix(h, t);
    mix(h, total);
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* key, int length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ull;
    const int r = 47;
    const size_t bytes = length > 0 ? static_cast<size_t>(length) : 0;
    uint64_t h = seed ^ (static_cast<uint64_t>(bytes) * m);
    const unsigned char* data = static_cast<const unsigned char*>(key);
    // For 13 bytes, end is data + 8 and tail below is 5.
    const unsigned char* end = data + (bytes / 8) * 8;
    for (; data != end; data += 8)
    {
        uint64_t k;
        std::memcpy(&k, data, sizeof(k));
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    const size_t tail = bytes & 7;
    if (tail != 0)
    {
        for (size_t i = tail; i-- > 0;)
            h ^= static_cast<uint64_t>(data[i]) << (8 * i);
        h *= m;
    }
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
