/*
 * Gives out memory by advancing an atomic offset in the current block, with a header before each
 * user pointer that says where the allocation came from. Allocate takes the mutex when a block is
 * full, to let SelectFreeBlock reuse an empty block or add one; when that fails, requests go to
 * the overflow label. Deallocate reads the header to lower the block's live count or free the
 * overflow memory. A block's space comes back as a whole, when its offset is reset with no
 * allocation counted in it.
 */
#include "Runtime/Allocator/Internal/ThreadsafeLinearAllocator.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

// At most 256 blocks, because the header has eight bits for the block index.
ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlocks(maxBlocks < 1 ? 1 : (maxBlocks > 256 ? 256 : maxBlocks))
{
    m_Blocks = static_cast<Block*>(MemoryManager::LowLevelCAllocate(static_cast<size_t>(m_MaxBlocks), sizeof(Block)));
    // With no table the limit of 0 keeps SelectFreeBlock from touching it; no block ever becomes
    // current and all requests overflow.
    if (m_Blocks == nullptr)
        m_MaxBlocks = 0;
    Mutex::AutoLock lock(m_Mutex);
    SelectFreeBlock();
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    int count = m_NumBlocks.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        MemoryManager::LowLevelFree(m_Blocks[i].memory, static_cast<size_t>(m_BlockSize));
    if (m_Blocks)
        MemoryManager::LowLevelFree(m_Blocks, sizeof(Block) * static_cast<size_t>(m_MaxBlocks));
}

// Called under m_Mutex.
bool ThreadsafeLinearAllocator::SelectFreeBlock()
{
    // Switches to an empty block other than the current one, or adds a new one. On false the
    // current index is left unchanged, and the caller decides what to do with it.
    int current = m_CurrentBlock.load(std::memory_order_acquire);
    int count = m_NumBlocks.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        if (i != current && m_Blocks[i].allocationCount.load(std::memory_order_acquire) == 0)
        {
            m_Blocks[i].usedSize.store(0, std::memory_order_release);
            m_CurrentBlock.store(i, std::memory_order_release);
            return true;
        }
    }
    if (count >= m_MaxBlocks)
        return false;
    char* memory = static_cast<char*>(MemoryManager::LowLevelAllocate(static_cast<size_t>(m_BlockSize)));
    if (memory == nullptr)
        return false;
    Block& block = m_Blocks[count];
    block.memory = memory;
    block.usedSize.store(0, std::memory_order_relaxed);
    block.allocationCount.store(0, std::memory_order_relaxed);
    // The entry is complete before the count makes it visible.
    m_NumBlocks.store(count + 1, std::memory_order_release);
    m_CurrentBlock.store(count, std::memory_order_release);
    return true;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, int align)
{
    if (size >= kMaxAllocationSize)
        return nullptr;
    size_t alignment = align < 1 ? 1 : static_cast<size_t>(align);
    if (alignment > kMaxAlignment)
        return nullptr;
    // Worst case for the 16-byte header plus alignment: aligning start + 16 moves it at most
    // alignment - 1 further. Size 100 aligned to 16 reserves 131 bytes.
    size_t reserve = size + alignment + 15;
    char* start = nullptr;
    uint32_t info = 0;

    if (reserve < static_cast<size_t>(m_BlockSize))
    {
        for (;;)
        {
            int current = m_CurrentBlock.load(std::memory_order_acquire);
            if (current < 0)
                break;
            Block& block = m_Blocks[current];
            // Counted before space is reserved: the other way round, the block could look empty to
            // SelectFreeBlock and be reset while bytes in it were already claimed.
            block.allocationCount.fetch_add(1, std::memory_order_acq_rel);
            uint32_t used = block.usedSize.fetch_add(static_cast<uint32_t>(reserve), std::memory_order_acq_rel);
            // A failed attempt leaves its bytes added, which closes the block: with 65536 bytes
            // and 65500 used, a reserve of 131 moves the offset to 65631, and smaller requests
            // then fail as well.
            if (static_cast<size_t>(used) + reserve <= static_cast<size_t>(m_BlockSize))
            {
                start = block.memory + used;
                info = static_cast<uint32_t>(current) << 1;
                break;
            }
            block.allocationCount.fetch_sub(1, std::memory_order_acq_rel);
            Mutex::AutoLock lock(m_Mutex);
            // Another thread may have switched blocks while this one waited for the mutex; then
            // the loop just tries the new one. An index of -1 sends requests to the overflow until
            // Deallocate makes a block current again.
            if (m_CurrentBlock.load(std::memory_order_acquire) == current && !SelectFreeBlock())
            {
                int expected = current;
                m_CurrentBlock.compare_exchange_strong(expected, -1, std::memory_order_acq_rel);
            }
        }
    }

    if (start == nullptr)
    {
        start =
            static_cast<char*>(malloc_internal(reserve, 16, kMemTempOverflow, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (start == nullptr)
            return nullptr;
        // Raised before Insert and lowered after Erase, so Contains can skip the mutex at 0
        // without missing a listed block.
        m_OverflowAllocationCount.fetch_add(1, std::memory_order_acq_rel);
        info = 1;
    }

    char* user = reinterpret_cast<char*>(AlignAddress(reinterpret_cast<uintptr_t>(start) + sizeof(Header), alignment));
    Header* header = HeaderOf(user);
    header->size = size;
    // With start at 0x1083 in block 2 and alignment 16, the user pointer is 0x10A0. The gap of 29
    // gives 29 << 9 | 2 << 1 = 14852.
    header->info = info | (static_cast<uint32_t>(user - start) << 9);
    header->marker.store(kLiveMarker, std::memory_order_relaxed);
    if (info & 1)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_OverflowBlocks.Insert(user);
    }
    return user;
}

void ThreadsafeLinearAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    Header* header = HeaderOf(p);
    uint32_t marker = kLiveMarker;
    // The exchange lets one of two simultaneous releases through; the other finds the freed
    // marker.
    if (!header->marker.compare_exchange_strong(marker, kFreedMarker, std::memory_order_acq_rel))
    {
        // Releasing twice would lower a block's live count below its real
        // value and let the block be reused while still in use.
        ErrorString(Format("%s: block %p was released twice or was not allocated here", m_Name, p));
        return;
    }

    uint32_t info = header->info;
    char* start = static_cast<char*>(p) - (info >> 9);
    if (info & 1)
    {
        {
            // Erased before the memory is freed: afterwards another thread could be given the same
            // address, and this would remove its entry.
            Mutex::AutoLock lock(m_Mutex);
            m_OverflowBlocks.Erase(p);
        }
        free_alloc_internal(start, kMemTempOverflow);
        m_OverflowAllocationCount.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }

    int index = static_cast<int>((info >> 1) & 0xFF);
    Block& block = m_Blocks[index];
    // While some block is current, an emptied one just waits for SelectFreeBlock to find it. With
    // none current, the last release has to put its block back in service itself, and checks again
    // under the mutex in case another thread was first.
    if (block.allocationCount.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_CurrentBlock.load(std::memory_order_acquire) < 0)
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_CurrentBlock.load(std::memory_order_acquire) < 0 && block.allocationCount.load(std::memory_order_acquire) == 0)
        {
            block.usedSize.store(0, std::memory_order_release);
            m_CurrentBlock.store(index, std::memory_order_release);
        }
    }
}

void* ThreadsafeLinearAllocator::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    size_t alignment = align < 1 ? 1 : static_cast<size_t>(align);
    size_t oldSize = static_cast<size_t>(HeaderOf(p)->size);
    // Shrinking leaves the recorded size alone, so a block of 100 cut to 40 can grow back to 100
    // in place. Size 0 does not release the block either.
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0)
        return p;
    void* q = Allocate(size, align);
    if (q == nullptr)
        return nullptr;
    // The old size can be the larger one when alignment alone forced the move. If Allocate failed
    // above, p is still live.
    std::memcpy(q, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return q;
}

// Tests the address ranges of the blocks, so released allocations and unused space count as
// contained too.
bool ThreadsafeLinearAllocator::InBlocks(const void* p) const
{
    const char* address = static_cast<const char*>(p);
    int count = m_NumBlocks.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        if (address >= m_Blocks[i].memory && address < m_Blocks[i].memory + m_BlockSize)
            return true;
    }
    return false;
}

bool ThreadsafeLinearAllocator::Contains(const void* p)
{
    if (InBlocks(p))
        return true;
    if (m_OverflowAllocationCount.load(std::memory_order_acquire) > 0)
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_OverflowBlocks.Contains(p);
    }
    return false;
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* p)
{
    return static_cast<size_t>(HeaderOf(p)->size);
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    int count = m_NumBlocks.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        if (m_Blocks[i].allocationCount.load(std::memory_order_relaxed) > 0)
        {
            size_t used = m_Blocks[i].usedSize.load(std::memory_order_relaxed);
            // Failed attempts push usedSize past the block's end, hence the clamp. The total
            // includes headers, padding and released allocations in blocks still in use, but no
            // overflow memory.
            total += used < static_cast<size_t>(m_BlockSize) ? used : static_cast<size_t>(m_BlockSize);
        }
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return static_cast<size_t>(m_NumBlocks.load(std::memory_order_acquire)) * static_cast<size_t>(m_BlockSize);
}
