/*
 * Passes bytes from one writer thread to one reader thread through a chain of blocks, using
 * atomics. The writer gets room from WritePtr, fills it and commits with WritePtrUpdate; the
 * reader mirrors this with ReadPtr and ReadPtrUpdate. Each side owns its own block pointer, while
 * the positions, the next links and the two byte totals are shared. Acquire and release ordering
 * on the positions and links makes the data visible before it is used.
 */
#include "Runtime/Utilities/GrowingRingbuffer.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
uint32_t RoundUpToPowerOfTwo(uint32_t value)
{
    uint32_t p = 16;
    // The second test ends the loop at 2^31; without it a larger value would shift p to zero and
    // loop forever.
    while (p < value && p < 0x80000000u)
        p <<= 1;
    return p;
}

uint32_t Min(uint32_t a, uint32_t b)
{
    return a < b ? a : b;
}
} // namespace

GrowingRingbuffer::GrowingRingbuffer(MemLabelId label, uint32_t firstBlockSize, uint32_t maxSize)
    : m_MaxSize(maxSize), m_FirstBlockSize(RoundUpToPowerOfTwo(firstBlockSize)), m_Label(label), m_Capacity(0), m_UsedBytes(0)
{
    // Both sides start on the same block. If it cannot be allocated, both pointers stay null, the
    // capacity stays 0 and every request reports zero bytes.
    m_ReadBlock = m_WriteBlock = CreateBlock(m_FirstBlockSize);
    if (m_WriteBlock != nullptr)
        m_Capacity.store(m_FirstBlockSize, std::memory_order_release);
}

GrowingRingbuffer::~GrowingRingbuffer()
{
    // Drained blocks are already freed, so the chain from the read block covers all that remain.
    // Neither thread may still be using the ring.
    Block* block = m_ReadBlock;
    while (block != nullptr)
    {
        Block* next = block->next.load(std::memory_order_acquire);
        DestroyBlock(block);
        block = next;
    }
}

GrowingRingbuffer::Block* GrowingRingbuffer::CreateBlock(uint32_t size)
{
    void* data = malloc_internal(size, 16, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (data == nullptr)
        return nullptr;
    Block* block = ORVIK_NEW(Block, m_Label);
    block->data = static_cast<char*>(data);
    block->size = size;
    block->readPos.store(0, std::memory_order_relaxed);
    block->writePos.store(0, std::memory_order_relaxed);
    block->next.store(nullptr, std::memory_order_relaxed);
    return block;
}

void GrowingRingbuffer::DestroyBlock(Block* block)
{
    free_alloc_internal(block->data, m_Label);
    ORVIK_DELETE(block, m_Label);
}

uint64_t GrowingRingbuffer::NextBlockSize(uint64_t capacity, uint64_t maxSize)
{
    if (capacity == 0)
        return 0;
    // Largest power of two not above 2 * capacity - 1: the capacity doubles
    // while it is a power of two. Counted in 64 bits, where it cannot wrap.
    const uint64_t limit = 2 * capacity - 1;
    uint64_t size = 1;
    while (size * 2 <= limit)
        size *= 2;
    uint64_t most = 1;
    while (most < maxSize)
        most *= 2;
    if (most > (uint64_t(1) << 31))
        most = uint64_t(1) << 31;
    // With maxSize 100, most is 128: a capacity of 64 may add 64, but a capacity of 128 would
    // reach 256 and gets 0.
    return capacity + size > most ? 0 : size;
}

void* GrowingRingbuffer::WritePtr(uint32_t* bytes)
{
    Block* block = m_WriteBlock;
    if (block == nullptr)
    {
        *bytes = 0;
        return nullptr;
    }
    uint32_t write = block->writePos.load(std::memory_order_relaxed);
    uint32_t read = block->readPos.load(std::memory_order_acquire);
    uint32_t offset = write & (block->size - 1);
    // The smaller of the free bytes and the run to the block's end: with size 16, write 14 and
    // read 10, 12 bytes are free but only 2 are contiguous.
    uint32_t room = Min(block->size - (write - read), block->size - offset);
    // The reader can only lower the used count meanwhile, so a stale value offers too little room,
    // never too much.
    uint32_t allowed = m_MaxSize - m_UsedBytes.load(std::memory_order_acquire);
    *bytes = Min(Min(room, allowed), *bytes);
    return block->data + offset;
}

void GrowingRingbuffer::WritePtrUpdate(void*, uint32_t bytes)
{
    Block* block = m_WriteBlock;
    if (block == nullptr || bytes == 0)
        return;
    // Counted before they are published: a reader that takes them at once
    // must find them counted, or its decrement would wrap the count.
    uint32_t used = m_UsedBytes.fetch_add(bytes, std::memory_order_acq_rel) + bytes;
    uint32_t write = block->writePos.fetch_add(bytes, std::memory_order_acq_rel) + bytes;

    if (write - block->readPos.load(std::memory_order_acquire) != block->size)
        return; // still room in this block
    if (used == m_MaxSize)
        return; // the ring holds all it may

    const uint64_t size = NextBlockSize(m_Capacity.load(std::memory_order_acquire), m_MaxSize);
    if (size == 0)
        return; // full until the reader drains it
    Block* next = CreateBlock(static_cast<uint32_t>(size));
    if (next == nullptr)
        return; // writes wait for the reader instead
    // Counted before the link is published, because the reader may then drop the old block and
    // subtract its size.
    m_Capacity.fetch_add(static_cast<uint32_t>(size), std::memory_order_acq_rel);
    // From this store on the reader may free the old block, so the writer must not touch it again.
    block->next.store(next, std::memory_order_release);
    m_WriteBlock = next;
}

bool GrowingRingbuffer::AdvanceReadBlock()
{
    Block* block = m_ReadBlock;
    // The link is loaded before the write position. In the other order, the writer could fill the
    // block and link a successor between the two loads, and unread bytes would be freed with it.
    Block* next = block->next.load(std::memory_order_acquire);
    if (next == nullptr)
        return false;
    // With a successor linked, the writer never touches this block again.
    if (block->writePos.load(std::memory_order_acquire) != block->readPos.load(std::memory_order_relaxed))
        return false;
    m_Capacity.fetch_sub(block->size, std::memory_order_acq_rel);
    m_ReadBlock = next;
    DestroyBlock(block);
    return true;
}

const void* GrowingRingbuffer::ReadPtr(uint32_t* bytes)
{
    if (m_ReadBlock == nullptr)
    {
        *bytes = 0;
        return nullptr;
    }
    for (;;)
    {
        Block* block = m_ReadBlock;
        uint32_t read = block->readPos.load(std::memory_order_relaxed);
        uint32_t write = block->writePos.load(std::memory_order_acquire);
        // After a move the loop starts over on the next block. If that is empty too, the result is
        // a valid pointer with zero bytes.
        if (write == read && AdvanceReadBlock())
            continue;
        uint32_t offset = read & (block->size - 1);
        *bytes = Min(Min(block->size - offset, write - read), *bytes);
        return block->data + offset;
    }
}

void GrowingRingbuffer::ReadPtrUpdate(const void*, uint32_t bytes)
{
    Block* block = m_ReadBlock;
    if (block == nullptr || bytes == 0)
        return;
    // This gives the space back to the writer, which may overwrite it at once, so the reader must
    // have finished with the bytes.
    block->readPos.fetch_add(bytes, std::memory_order_acq_rel);
    m_UsedBytes.fetch_sub(bytes, std::memory_order_acq_rel);
    // This may free the block, so a pointer from ReadPtr must not be used after this call.
    AdvanceReadBlock();
}
