#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/gaitrix/generic/Memory.h"

using gaitrix::memory::ChainedAllocator;
using gaitrix::memory::GaitrixAllocator;

namespace
{
uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}
} // namespace

TEST(ChainedAllocator, FirstAllocationMakesOneBlockAndReturnsItsAlignedStart)
{
    ChainedAllocator chain;
    void* first = chain.Allocate(1000, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Address(first) % 16, 0u);
    EXPECT_EQ(chain.GetBlockCount(), 1u);
    EXPECT_EQ(chain.GetUsableBytes(), 4096u);
    // Pieces follow one another in the block.
    void* second = chain.Allocate(8, 8);
    EXPECT_EQ(Address(second), Address(first) + 1000);
    EXPECT_EQ(chain.GetBlockCount(), 1u);
}

TEST(ChainedAllocator, ReservedBlockTooSmallChainsTheLargerOfBlockSizeAndTheRequest)
{
    ChainedAllocator chain;
    chain.Reserve(100);
    EXPECT_EQ(chain.GetBlockCount(), 1u);
    EXPECT_EQ(chain.GetUsableBytes(), 100u);
    // 1000 + 15 bytes of slack do not fit in 100.
    void* piece = chain.Allocate(1000, 16);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(Address(piece) % 16, 0u);
    EXPECT_EQ(chain.GetBlockCount(), 2u);
    EXPECT_EQ(chain.GetUsableBytes(), 100u + 4096u);

    ChainedAllocator big(64);
    big.Allocate(1, 1);
    big.Allocate(1000, 16);
    EXPECT_EQ(big.GetUsableBytes(), 64u + 1015u);
}

TEST(ChainedAllocator, AlignmentSlackDecidesWhetherAnExactRequestFits)
{
    struct Case
    {
        size_t size;
        size_t align;
        size_t blocks;
    };
    const Case cases[] = {
        {4096, 1, 1}, // exactly the block
        {4096, 4, 2}, // needs three bytes of slack
        {4093, 4, 1},
        {4094, 4, 2},
    };
    for (const Case& c : cases)
    {
        ChainedAllocator chain;
        chain.Reserve(4096);
        void* piece = chain.Allocate(c.size, c.align);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(chain.GetBlockCount(), c.blocks) << c.size << " aligned to " << c.align;
    }
}

TEST(ChainedAllocator, ReserveZeroAndDeallocateChangeNothing)
{
    ChainedAllocator chain;
    chain.Reserve(0);
    EXPECT_EQ(chain.GetBlockCount(), 0u);
    char* first = static_cast<char*>(chain.Allocate(16, 16));
    chain.Deallocate(first);
    chain.Deallocate(nullptr);
    chain.Reserve(0);
    // The cursor did not move back and no block was added.
    char* second = static_cast<char*>(chain.Allocate(16, 16));
    EXPECT_EQ(second, first + 16);
    EXPECT_EQ(chain.GetBlockCount(), 1u);
}

TEST(ChainedAllocator, ReserveMakesANewBlockCurrentAndReleaseFreesEveryBlock)
{
    ChainedAllocator chain(256);
    char* first = static_cast<char*>(chain.Allocate(16, 16));
    chain.Reserve(100); // max(100, 256) behind the current block
    char* second = static_cast<char*>(chain.Allocate(16, 16));
    EXPECT_NE(second, first + 16);
    EXPECT_EQ(chain.GetBlockCount(), 2u);
    EXPECT_EQ(chain.GetUsableBytes(), 512u);

    // Releasing leaves an empty chain with its block size (the leak check of
    // the sanitizer build sees every block freed).
    chain.Release();
    EXPECT_EQ(chain.GetBlockCount(), 0u);
    EXPECT_EQ(chain.GetBlockSize(), 256u);
    // The first block is made at the block size even for a larger request,
    // which then chains a block of its own.
    EXPECT_NE(chain.Allocate(300, 4), nullptr);
    EXPECT_EQ(chain.GetBlockCount(), 2u);
    EXPECT_EQ(chain.GetUsableBytes(), 256u + 303u);
}

TEST(ChainedAllocator, FailedBlockLeavesTheChainAsItWas)
{
    ChainedAllocator chain;
    char* first = static_cast<char*>(chain.Allocate(16, 16));
    // More than a block can be asked for: no block is made.
    EXPECT_EQ(chain.Allocate(SIZE_MAX - 8, 16), nullptr);
    chain.Reserve(SIZE_MAX - 8);
    EXPECT_EQ(chain.GetBlockCount(), 1u);
    EXPECT_EQ(static_cast<char*>(chain.Allocate(16, 16)), first + 16);
}

TEST(GaitrixAllocator, AllocatesAlignedUnderItsLabel)
{
    GaitrixAllocator allocator(kMemAnimation);
    void* p = allocator.Allocate(48, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Address(p) % 16, 0u);
    allocator.Deallocate(p);
    allocator.Deallocate(nullptr);
}
