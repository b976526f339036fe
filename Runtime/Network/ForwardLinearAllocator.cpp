/*
 * Hands out memory by moving a pointer forward in the last block, and takes a new block from the
 * memory manager when a request does not fit. Earlier blocks are not tried again, so space left at
 * their ends stays unused.
 */
#include "Runtime/Network/ForwardLinearAllocator.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
const size_t kBlockAlignment = 16;

char* AlignUp(char* p, size_t alignment)
{
    // With alignment 16, address 0x1009 plus 15 is 0x1018, and clearing the low four bits gives
    // 0x1010.
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<char*>((at + alignment - 1) & ~uintptr_t(alignment - 1));
}
} // namespace

void* ForwardLinearAllocator::allocate(size_t size, size_t alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    if (!m_Blocks.empty())
    {
        Block& last = m_Blocks.back();
        char* at = AlignUp(last.current, alignment);
        const size_t offset = size_t(at - last.start);
        // Alignment can move past the block's end; testing the offset first keeps the subtraction
        // from wrapping.
        if (offset <= last.size && size <= last.size - offset)
        {
            last.current = at + size;
            return at;
        }
    }
    if (size > SIZE_MAX - alignment)
        return nullptr;
    // The extra bytes cover the largest possible shift: 100 bytes at alignment 64 need up to 163.
    const size_t blockSize = std::max(m_BlockSize, size + alignment - 1);
    char* start = static_cast<char*>(ORVIK_MALLOC_ALIGNED(m_Label, blockSize, kBlockAlignment));
    if (start == nullptr)
        return nullptr;
    char* at = AlignUp(start, alignment);
    m_Blocks.push_back({start, at + size, blockSize});
    return at;
}

void ForwardLinearAllocator::purge()
{
    for (Block& block : m_Blocks)
        ORVIK_FREE(m_Label, block.start);
    m_Blocks.clear();
}

void ForwardLinearAllocator::rewind()
{
    if (m_Blocks.empty())
        return;
    for (size_t i = 1; i < m_Blocks.size(); ++i)
        ORVIK_FREE(m_Label, m_Blocks[i].start);
    m_Blocks.resize(1);
    m_Blocks[0].current = m_Blocks[0].start;
}
