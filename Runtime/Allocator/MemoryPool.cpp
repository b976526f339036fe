/*
 * Hands out equal-sized blocks from a free list whose links are stored inside the free blocks
 * themselves, and asks the memory manager for another bubble when the list is empty. Allocate pops
 * the head and Deallocate pushes onto it, so a freed block never gives its bubble back; recorded
 * bubbles are released together by FreeBubbles. Pools meant to last the whole run are also entered
 * in a shared registry, guarded by its own mutex, and StaticDestroy deletes them.
 */
#include "Runtime/Allocator/MemoryPool.h"

#include <cstring>
#include <mutex>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const uint32_t kBubbleGranularity = 4096;
// A free block stores the link to the next one in its first bytes, so it must have room for a
// pointer.
const uint32_t kMinBlockSize = sizeof(void*);

// Pools created lazily by pooled allocators may register from any thread.
// std::mutex is constant-initialised, so it is usable from static initialisers.
std::mutex s_MemoryPoolsMutex;
dynamic_array<MemoryPool*>* s_MemoryPools = nullptr;

RegisterRuntimeInitializeAndCleanup s_MemoryPoolCallbacks(MemoryPool::StaticInitialize, MemoryPool::StaticDestroy, 0);

// Blocks need not be pointer-aligned (any block size from 8 up is allowed).
inline void* LoadNext(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

inline void StoreNext(void* block, const void* next)
{
    std::memcpy(block, &next, sizeof(next));
}
} // namespace

// Rounds the bubble up to whole granules, then fits as many blocks as it can. With 24-byte blocks
// and 32768 requested, the bubble stays 32768 and holds 1365 blocks, leaving 8 bytes unused. With
// 5000-byte blocks and 1000 requested, the bubble becomes 8192 and holds one block.
MemoryPool::MemoryPool(bool, const char*, int blockSize, int allocatorSize, MemLabelId label, int alignment)
    : m_Bubbles(label), m_HeadOfFreeList(nullptr), m_AllowNewBubbles(true), m_Alignment(alignment), m_Label(label)
{
    m_BlockSize = blockSize < static_cast<int>(kMinBlockSize) ? kMinBlockSize : static_cast<uint32_t>(blockSize);
    // A bubble always holds at least one block.
    uint64_t bubble = allocatorSize < static_cast<int>(m_BlockSize) ? m_BlockSize : static_cast<uint64_t>(allocatorSize);
    m_BubbleSize = static_cast<uint32_t>((bubble + kBubbleGranularity - 1) / kBubbleGranularity * kBubbleGranularity);
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

MemoryPool::~MemoryPool()
{
    FreeBubbles();
}

void MemoryPool::FreeBubbles()
{
    for (void* bubble : m_Bubbles)
        free_alloc_internal(bubble, m_Label);
    m_Bubbles.clear_dealloc();
    // The head points into the bubbles just freed, so it must be dropped with them. Blocks still
    // held by callers are invalid from here on.
    m_HeadOfFreeList = nullptr;
}

void* MemoryPool::Allocate()
{
    if (m_HeadOfFreeList == nullptr)
    {
        AllocNewBubble();
        // Still empty when new bubbles are disallowed or the memory manager had no memory.
        if (m_HeadOfFreeList == nullptr)
            return nullptr;
    }
    Block* block = m_HeadOfFreeList;
    m_HeadOfFreeList = static_cast<Block*>(LoadNext(block));
    return block;
}

void* MemoryPool::Allocate(size_t amount)
{
    if (amount > m_BlockSize)
    {
        ErrorStringMsg("requested larger amount than block size! requested: %d, blocksize: %d", static_cast<int>(amount),
                       static_cast<int>(m_BlockSize));
        return nullptr;
    }
    return Allocate();
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    // The link overwrites the start of the block, so its contents are lost. The block must come
    // from this pool and must not be on the list already.
    StoreNext(block, m_HeadOfFreeList);
    m_HeadOfFreeList = static_cast<Block*>(block);
}

void MemoryPool::DeallocateAll()
{
    FreeBubbles();
}

void MemoryPool::Reset()
{
    m_HeadOfFreeList = nullptr;
}

size_t MemoryPool::PreallocateMemory(size_t bytes)
{
    size_t perBubble = static_cast<size_t>(m_BlockSize) * m_BlocksPerBubble;
    // With 32760 usable bytes per bubble, a request for 70000 gives 2; the loop then adds 3
    // bubbles and 2 is returned.
    size_t extra = bytes / perBubble;
    bool allowed = m_AllowNewBubbles;
    m_AllowNewBubbles = true;
    for (size_t i = 0; i <= extra; ++i)
        AllocNewBubble();
    m_AllowNewBubbles = allowed;
    return extra;
}

void MemoryPool::AllocNewBubble()
{
    if (!m_AllowNewBubbles)
        return;

    char* bubble =
        static_cast<char*>(malloc_internal(m_BubbleSize, m_Alignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (bubble != nullptr)
    {
        size_t count = m_Bubbles.size();
        m_Bubbles.push_back(bubble);
        if (m_Bubbles.size() == count)
        {
            // Not recorded, so it could never be freed: give it back.
            free_alloc_internal(bubble, m_Label);
            bubble = nullptr;
        }
    }
    if (bubble != nullptr)
    {
        // Blocks in address order, the last one leading to the older free blocks.
        char* last = bubble + static_cast<size_t>(m_BlocksPerBubble - 1) * m_BlockSize;
        for (char* p = bubble; p != last; p += m_BlockSize)
            StoreNext(p, p + m_BlockSize);
        StoreNext(last, m_HeadOfFreeList);
        m_HeadOfFreeList = reinterpret_cast<Block*>(bubble);
    }
    // A failed bubble is reported only if no free block remains, so a failed preallocation can
    // pass without a message.
    if (m_HeadOfFreeList == nullptr)
        ErrorString("out of memory!");
}

void MemoryPool::StaticInitialize()
{
    std::lock_guard<std::mutex> lock(s_MemoryPoolsMutex);
    // Pools registered before start-up (from static initialisers) are kept.
    if (s_MemoryPools == nullptr)
        s_MemoryPools = ORVIK_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc)(kMemPoolAlloc);
}

void MemoryPool::RegisterStaticMemoryPool(MemoryPool* pool)
{
    std::lock_guard<std::mutex> lock(s_MemoryPoolsMutex);
    if (s_MemoryPools == nullptr)
        s_MemoryPools = ORVIK_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc)(kMemPoolAlloc);
    s_MemoryPools->push_back(pool);
}

void MemoryPool::StaticDestroy()
{
    std::lock_guard<std::mutex> lock(s_MemoryPoolsMutex);
    if (s_MemoryPools == nullptr)
        return;
    // The macro clears only the loop's copy of the pointer; the array goes right after, and its
    // own pointer becomes null, so a later registration builds a new one.
    for (MemoryPool* pool : *s_MemoryPools)
        ORVIK_DELETE(pool, kMemPoolAlloc);
    ORVIK_DELETE(s_MemoryPools, kMemPoolAlloc);
}
