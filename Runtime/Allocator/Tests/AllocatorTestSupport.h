// Helpers shared by the allocator tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Threads/ExtendedAtomicOps.h"

#if defined(ORVIK_ALLOCATOR_PASSTHROUGH)
// Defined in both builds, because SKIP_WITHOUT_ROUTING tests the value in an ordinary if
// statement.
#define ORVIK_TEST_ROUTING 0
#else
#define ORVIK_TEST_ROUTING 1
#endif

// Tests of the label routing only mean something when the manager routes.
#define SKIP_WITHOUT_ROUTING()                                                                                                             \
    do                                                                                                                                     \
    {                                                                                                                                      \
        if (!ORVIK_TEST_ROUTING)                                                                                                           \
            GTEST_SKIP() << "the pass-through build serves every label from malloc";                                                       \
    } while (0)

// Fills a block with a pattern derived from a seed, and checks it.
inline void FillPattern(void* p, size_t size, uint32_t seed)
{
    // Byte i is seed * 31 + i * 7 modulo 256, so seed 5 gives 155, 162, 169. The bytes repeat
    // after 256, and seeds that differ by a multiple of 256 give the same pattern.
    unsigned char* bytes = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed * 31 + i * 7);
}

// A byte depends on its index and the seed but not on the size, so a prefix of a longer fill can
// be checked.
inline bool HasPattern(const void* p, size_t size, uint32_t seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != static_cast<unsigned char>(seed * 31 + i * 7))
            return false;
    }
    return true;
}

inline bool IsAligned(const void* p, size_t align)
{
    // align must be a power of two: for 64 the mask is 63, and the low six address bits must be
    // zero.
    return (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0;
}
