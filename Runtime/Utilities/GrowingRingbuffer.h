// Single-writer, single-reader byte ring made of a chain of blocks. Writes go
// to the newest block; when it fills up and the ring may hold more, a block
// doubling the total capacity is chained after it. The reader drains the
// oldest block and frees it once the writer has moved on. Block sizes are
// powers of two and the read and write counters run freely (the offset in a
// block is the counter modulo its size), so a block is itself a ring.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class GrowingRingbuffer
{
public:
    static const uint32_t kUnbounded = 0xFFFFFFFFu;

    // firstBlockSize is rounded up to a power of two (at least 16 bytes).
    GrowingRingbuffer(MemLabelId label, uint32_t firstBlockSize, uint32_t maxSize = kUnbounded);
    ~GrowingRingbuffer();
    GrowingRingbuffer(const GrowingRingbuffer&) = delete;
    GrowingRingbuffer& operator=(const GrowingRingbuffer&) = delete;

    // Writer: contiguous room in the write block, limited by *bytes on entry
    // and by what the maximum still allows; *bytes receives the room.
    void* WritePtr(uint32_t* bytes);
    // Writer: commits bytes written at the pointer WritePtr gave, and chains
    // a new block when the write block is now full.
    void WritePtrUpdate(void* ptr, uint32_t bytes);

    // Reader: contiguous unread bytes in the read block, limited by *bytes.
    const void* ReadPtr(uint32_t* bytes);
    // Reader: releases bytes read at the pointer ReadPtr gave; a block read to
    // its end that has a successor is freed.
    void ReadPtrUpdate(const void* ptr, uint32_t bytes);

    uint32_t GetSize() const { return m_UsedBytes.load(std::memory_order_acquire); }
    uint32_t GetCapacity() const { return m_Capacity.load(std::memory_order_acquire); }
    uint32_t GetMaxSize() const { return m_MaxSize; }
    bool IsEmpty() const { return GetSize() == 0; }
    // The size of the block chained after a ring of `capacity` bytes, or 0
    // when none may be: one that would take the capacity past the maximum
    // rounded up to a power of two, or past 2^31 bytes.
    static uint64_t NextBlockSize(uint64_t capacity, uint64_t maxSize);

private:
    struct Block
    {
        char* data;
        uint32_t size;
        std::atomic<uint32_t> readPos;
        std::atomic<uint32_t> writePos;
        std::atomic<Block*> next;
    };

    Block* CreateBlock(uint32_t size);
    void DestroyBlock(Block* block);
    // Moves the reader to the next block when its block is drained and the
    // writer has left it. Returns whether it moved.
    bool AdvanceReadBlock();

    uint32_t m_MaxSize;
    uint32_t m_FirstBlockSize;
    MemLabelId m_Label;
    std::atomic<uint32_t> m_Capacity;
    std::atomic<uint32_t> m_UsedBytes;
    Block* m_ReadBlock;
    Block* m_WriteBlock;
};
