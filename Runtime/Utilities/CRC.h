// CRC-32 of ISO 3309 / IEEE 802.3 (reflected polynomial 0xEDB88320), used to
// verify downloaded and cached data and to fingerprint assets.
//   crc = CRCBegin(); crc = CRCFeed(crc, data, size); ...; value = CRCDone(crc);
#pragma once

#include <cstddef>
#include <cstdint>

inline uint32_t CRCBegin()
{
    return 0xFFFFFFFFu;
}

inline uint32_t CRCDone(uint32_t crc)
{
    return ~crc;
}

// Feeds bytes into a running value (one started by CRCBegin).
uint32_t CRCFeed(uint32_t crc, const void* data, size_t length);

// Builds the 256-entry byte table once for the life of the process (safe to
// call from several threads) and returns it: each byte b updates a running
// value as (crc >> 8) ^ table[(crc ^ b) & 0xFF].
const uint32_t* CRCInit();

// Mirrors the lowest `bits` bits of a value (the others are dropped).
uint32_t CRCReflect(uint32_t value, int bits);
