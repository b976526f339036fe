#include "Runtime/Utilities/CRC.h"

#include <mutex>
#include <zlib.h>

namespace
{
const uint32_t kCRCPolynomial = 0x04C11DB7u;

uint32_t s_CRCTable[256];
std::once_flag s_CRCTableOnce;

void BuildCRCTable()
{
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t reg = CRCReflect(i, 8) << 24;
        for (int step = 0; step < 8; ++step)
            reg = (reg << 1) ^ ((reg & 0x80000000u) ? kCRCPolynomial : 0u);
        s_CRCTable[i] = CRCReflect(reg, 32);
    }
}
} // namespace

uint32_t CRCReflect(uint32_t value, int bits)
{
    uint32_t result = 0;
    for (int i = 0; i < bits && i < 32; ++i)
    {
        if (value & (1u << i))
            result |= 1u << (bits - 1 - i);
    }
    return result;
}

const uint32_t* CRCInit()
{
    std::call_once(s_CRCTableOnce, BuildCRCTable);
    return s_CRCTable;
}

// zlib computes the same CRC with a word-at-a-time kernel that is several times
// faster than a byte table loop; it takes and returns the complemented value.
uint32_t CRCFeed(uint32_t crc, const void* data, size_t length)
{
    if (length == 0)
        return crc;
    return ~static_cast<uint32_t>(crc32_z(~crc & 0xFFFFFFFFul, static_cast<const Bytef*>(data), length));
}
