// Bump allocator over a fixed set of blocks that any thread may use at once:
// job temporaries and the overflow of the per-thread temporary stacks. A
// block is reused once all of its allocations are released; requests that fit
// no block overflow into kMemTempOverflow.
#pragma once

#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/PointerSet.h"
#include "Runtime/Threads/Mutex.h"

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    static const uint32_t kLiveMarker = 0xCACEF00D;
    static const uint32_t kFreedMarker = 0xCDCDCDCD;
    // The header keeps the alignment gap in 23 bits.
    static const size_t kMaxAlignment = size_t(1) << 22;

    ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override
    {
        Deallocate(p);
        return true;
    }
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;

    int GetBlockCount() const { return m_NumBlocks.load(std::memory_order_acquire); }
    int GetOverflowCount() const { return m_OverflowAllocationCount.load(std::memory_order_acquire); }

private:
    struct Header
    {
        uint64_t size;
        // (offset from the reserved range's start to the user pointer) << 9
        // | block index << 1 | overflow
        uint32_t info;
        std::atomic<uint32_t> marker;
    };
    static_assert(sizeof(Header) == 16, "linear allocation header must be 16 bytes");

    struct Block
    {
        char* memory;
        std::atomic<uint32_t> usedSize;
        std::atomic<uint32_t> allocationCount;
    };

    static Header* HeaderOf(const void* p)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header));
    }
    bool SelectFreeBlock();
    bool InBlocks(const void* p) const;

    Block* m_Blocks;
    std::atomic<int> m_CurrentBlock{-1};
    std::atomic<int> m_NumBlocks{0};
    std::atomic<int> m_OverflowAllocationCount{0};
    int m_BlockSize;
    int m_MaxBlocks;
    Mutex m_Mutex;
    // Live overflow blocks (user pointers), so that Contains is exact for them
    // whatever serves kMemTempOverflow.
    PointerSet m_OverflowBlocks;
};
