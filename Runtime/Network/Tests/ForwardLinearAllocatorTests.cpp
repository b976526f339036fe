// The forward-only arena the argument decoding allocates from.
#include <cstdint>
#include <gtest/gtest.h>

#include "Runtime/Network/ForwardLinearAllocator.h"

namespace
{
uintptr_t At(void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}
} // namespace

TEST(ForwardLinearAllocator, AllocatesForwardAlignedAndAppendsBlocksThatHoldTheRequest)
{
    ForwardLinearAllocator arena(1024, kMemTempAlloc);
    char* first = static_cast<char*>(arena.allocate(3, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(At(first) % 16, 0u); // a block starts 16-byte aligned
    void* second = arena.allocate(8, 8);
    EXPECT_EQ(At(second), At(first) + 8); // rounded up from 3
    EXPECT_EQ(arena.GetBlockCount(), 1u);

    // What does not fit the rest of the block starts a new one.
    void* filler = arena.allocate(1000, 4);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    void* next = arena.allocate(64, 4);
    EXPECT_EQ(arena.GetBlockCount(), 2u);
    EXPECT_TRUE(At(next) < At(first) || At(next) >= At(filler) + 1000);

    // A request larger than a block gets a block of its own size, aligned
    // beyond the block alignment when asked.
    void* large = arena.allocate(5000, 64);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(At(large) % 64, 0u);
    EXPECT_EQ(arena.GetBlockCount(), 3u);
    static_cast<char*>(large)[4999] = 1;

    EXPECT_EQ(arena.allocate(8, 3), nullptr); // not a power of two

    arena.rewind();
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    EXPECT_EQ(arena.allocate(3, 1), first);
    arena.purge();
    EXPECT_EQ(arena.GetBlockCount(), 0u);
}

TEST(ForwardLinearAllocator, EveryPowerOfTwoAlignmentUpTo64IsHonouredAfterAnOddOffset)
{
    for (size_t alignment = 1; alignment <= 64; alignment *= 2)
    {
        ForwardLinearAllocator arena(256, kMemTempAlloc);
        char* odd = static_cast<char*>(arena.allocate(1, 1));
        void* aligned = arena.allocate(8, alignment);
        ASSERT_NE(aligned, nullptr);
        EXPECT_EQ(At(aligned) % alignment, 0u) << alignment;
        // Nothing is skipped beyond the rounding.
        EXPECT_LT(At(aligned) - At(odd), 1 + alignment) << alignment;
        // A request of the whole block size with that alignment gets a block
        // of its own that holds it whole.
        char* whole = static_cast<char*>(arena.allocate(256, alignment));
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(At(whole) % alignment, 0u);
        EXPECT_EQ(arena.GetBlockCount(), 2u);
        whole[255] = 1;
    }
}
