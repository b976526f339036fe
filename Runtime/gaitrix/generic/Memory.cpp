#include "Runtime/gaitrix/generic/Memory.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"

namespace gaitrix
{
namespace memory
{
namespace
{
// The header's three words, and the worst case to the first 16-byte boundary
// after them.
const size_t kBlockHeader = 24;
const size_t kBlockOverhead = 39;

uintptr_t AlignUp(uintptr_t value, size_t align)
{
    return align <= 1 ? value : (value + align - 1) & ~static_cast<uintptr_t>(align - 1);
}
} // namespace

void* GaitrixAllocator::Allocate(size_t size, size_t align)
{
    return malloc_internal(size, static_cast<int>(align), m_Label, kAllocateOptionNone, __FILE__, __LINE__);
}

void GaitrixAllocator::Deallocate(void* pointer)
{
    free_alloc_internal(pointer, m_Label);
}

ChainedAllocator::ChainedAllocator(size_t blockSize) : m_Begin(nullptr), m_Current(nullptr), m_Cursor(nullptr), m_BlockSize(blockSize) {}

ChainedAllocator::~ChainedAllocator()
{
    Release();
}

ChainedAllocator::Block* ChainedAllocator::CreateBlock(size_t capacity)
{
    if (capacity > SIZE_MAX - kBlockOverhead)
        return nullptr;
    void* memory = malloc_internal(capacity + kBlockOverhead, 16, kMemAnimation, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = 0;
    block->start = AlignUp(reinterpret_cast<uintptr_t>(memory) + kBlockHeader, 16);
    block->capacity = capacity;
    return block;
}

void ChainedAllocator::MakeCurrent(Block* block)
{
    if (m_Current == nullptr)
        m_Begin = block;
    else
    {
        block->next = m_Current->next;
        m_Current->next = reinterpret_cast<uint64_t>(block);
    }
    m_Current = block;
    m_Cursor = Start(block);
}

void* ChainedAllocator::Allocate(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    if (size > SIZE_MAX - kBlockOverhead - align)
        return nullptr;
    if (m_Current == nullptr)
    {
        Block* first = CreateBlock(m_BlockSize);
        if (first == nullptr)
            return nullptr;
        MakeCurrent(first);
    }
    // Compared as distances, so a cursor near the end cannot wrap.
    const size_t room = static_cast<size_t>(End(m_Current) - m_Cursor);
    if (size + align - 1 > room)
    {
        Block* block = CreateBlock(std::max(m_BlockSize, size + align - 1));
        if (block == nullptr)
            return nullptr;
        MakeCurrent(block);
    }
    char* result = reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(m_Cursor), align));
    m_Cursor = result + size;
    return result;
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    Block* block = CreateBlock(m_Current == nullptr ? size : std::max(size, m_BlockSize));
    if (block != nullptr)
        MakeCurrent(block);
}

void ChainedAllocator::Release()
{
    Block* block = m_Begin;
    while (block != nullptr)
    {
        Block* next = reinterpret_cast<Block*>(block->next);
        free_alloc_internal(block, kMemAnimation);
        block = next;
    }
    m_Begin = nullptr;
    m_Current = nullptr;
    m_Cursor = nullptr;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (const Block* block = m_Begin; block != nullptr; block = reinterpret_cast<const Block*>(block->next))
        ++count;
    return count;
}

size_t ChainedAllocator::GetUsableBytes() const
{
    size_t bytes = 0;
    for (const Block* block = m_Begin; block != nullptr; block = reinterpret_cast<const Block*>(block->next))
        bytes += block->capacity;
    return bytes;
}

void* InPlaceAllocator::Allocate(size_t size, size_t align)
{
    // Worked on offsets from the block's start, so that no pointer past the
    // block is ever formed.
    const size_t used = static_cast<size_t>(m_Position - m_Start);
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_Start);
    const size_t mask = align != 0 ? align - 1 : 0;
    const size_t padding = static_cast<size_t>((~(start + used) + 1) & mask);
    if (padding > m_Size - used || size > m_Size - used - padding)
        return nullptr;
    char* result = m_Start + used + padding;
    m_Position = result + size;
    return result;
}
} // namespace memory
} // namespace gaitrix
