/*
 * Checks that stl_allocator refuses element counts whose byte size overflows and still serves an
 * ordinary vector. With 24-byte elements, the first count past the limit would wrap to just 8
 * bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"

TEST(STLAllocator, CountsWhoseByteSizeWrapsAreRefused)
{
    struct Big
    {
        char bytes[24];
    };
    stl_allocator<Big, kMemSTLId> allocator;
    // SIZE_MAX / 24 + 1 elements would wrap to a tiny block.
    EXPECT_THROW(allocator.allocate(SIZE_MAX / sizeof(Big) + 1), std::bad_array_new_length);

    std::vector<Big, stl_allocator<Big, kMemSTLId>> vector(3);
    vector.push_back(Big());
    EXPECT_EQ(vector.size(), 4u);
    EXPECT_EQ(vector.get_allocator().max_size(), SIZE_MAX / sizeof(Big));
}
