// MurmurHash2A (the incremental variant of MurmurHash2, with the length
// mixed in at the end), 32-bit, and MurmurHash64A (its 64-bit form for
// 64-bit machines), over any bytes read in native byte order.
#pragma once

#include <cstdint>

uint32_t MurmurHash2A(const void* key, int length, uint32_t seed);
uint64_t MurmurHash64A(const void* key, int length, uint64_t seed);
