// Fixed-size blocks carved from large chunks ("bubbles") with an intrusive
// free list, for many small objects of one size. A pool takes no lock: one
// thread uses it at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryPool
{
public:
    // The flag and the name are kept for callers; they change nothing.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int allocatorSize, MemLabelId label, int alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block of the block size, or null when no bubble could be added.
    void* Allocate();
    // A block for amount bytes; null (with a logged error) when it exceeds the block size.
    void* Allocate(size_t amount);
    // Last freed, first reused. Null is ignored.
    void Deallocate(void* block);
    // Frees every bubble; the pool stays usable.
    void DeallocateAll();
    // Forgets the free list; the bubbles stay allocated until DeallocateAll or destruction.
    void Reset();
    // Adds bytes / (block size * blocks per bubble) + 1 bubbles, allowed or not,
    // and returns the quotient.
    size_t PreallocateMemory(size_t bytes);
    // Adds one bubble when new bubbles are allowed.
    void AllocNewBubble();

    void SetAllowNewBubbles(bool allow) { m_AllowNewBubbles = allow; }
    bool GetAllowNewBubbles() const { return m_AllowNewBubbles; }

    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetBubbleSize() const { return m_BubbleSize; }
    uint32_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // Pools that live for the whole run; destroyed together at cleanup. A
    // registered pool must have been allocated under kMemPoolAlloc.
    static void StaticInitialize();
    static void RegisterStaticMemoryPool(MemoryPool* pool);
    static void StaticDestroy();

private:
    struct Block
    {
        Block* next;
    };

    void FreeBubbles();

    uint32_t m_BlockSize;
    uint32_t m_BubbleSize;
    uint32_t m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    Block* m_HeadOfFreeList;
    bool m_AllowNewBubbles;
    int m_Alignment;
    MemLabelId m_Label;
};
