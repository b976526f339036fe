// Loads and stores of pixel channels at any byte address (rows and pixels
// of images need not be aligned to the channel size).
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t LoadU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void StoreU16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

inline uint32_t LoadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void StoreU32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

inline float LoadF32(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void StoreF32(uint8_t* p, float v)
{
    std::memcpy(p, &v, 4);
}
