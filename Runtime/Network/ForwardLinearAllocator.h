// A forward-only arena: blocks of at least the block size, each used from
// its start onwards. Nothing is freed singly; the owner releases every block
// at once, or keeps the first block and starts it over.
#pragma once

#include <cstddef>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"

class ForwardLinearAllocator
{
public:
    ForwardLinearAllocator(size_t blockSize, MemLabelId label) : m_BlockSize(blockSize), m_Label(label) {}
    ~ForwardLinearAllocator() { purge(); }
    ForwardLinearAllocator(const ForwardLinearAllocator&) = delete;
    ForwardLinearAllocator& operator=(const ForwardLinearAllocator&) = delete;

    // `size` bytes at the last block's next address rounded up to
    // `alignment` (a power of two), or at the start of a new 16-byte aligned
    // block of max(block size, size + alignment - 1) bytes. Null when the
    // alignment is not a power of two or the size cannot be held.
    void* allocate(size_t size, size_t alignment);
    // Releases every block.
    void purge();
    // Keeps the first block (when there is one) and uses it from its start again.
    void rewind();

    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    struct Block
    {
        char* start;
        char* current;
        size_t size;
    };
    size_t m_BlockSize;
    MemLabelId m_Label;
    std::vector<Block> m_Blocks;
};
