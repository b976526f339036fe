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
        std::memcpy(&k, data, 4);
        mix(h, k);
        data += 4;
        length -= 4;
    }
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
