/*
 * Passes variable-length messages from several writer threads to one reader through a ring of
 * bytes, without a lock. A writer first reserves a slot, which stores the length in front of the
 * payload, then copies its data in and commits. Reserved, committed and read offsets chase each
 * other around the ring, and the reader sees only what lies before the committed one. Commits
 * happen in the order of reservation, so each reserved slot must be committed or all later writers
 * wait.
 */
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

#include <cstring>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"

MultiWriterSingleReaderAtomicCircularBuffer::MultiWriterSingleReaderAtomicCircularBuffer(uint32_t size)
    : m_ReadOffset(0), m_CommittedWriteOffset(0), m_ReservedWriteOffset(0)
{
    // Offsets wrap by masking, which needs a power of two: 100 becomes 128, and 0 becomes 16. The
    // second condition stops the shift before it overflows to 0.
    uint32_t rounded = 16;
    while (rounded < size && rounded < (1u << 31))
        rounded <<= 1;
    m_Size = rounded;
    m_BufferStart = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(kMemThread, m_Size, 16));
    m_BufferEnd = m_BufferStart + m_Size;
}

MultiWriterSingleReaderAtomicCircularBuffer::~MultiWriterSingleReaderAtomicCircularBuffer()
{
    ORVIK_FREE(kMemThread, m_BufferStart);
}

void* MultiWriterSingleReaderAtomicCircularBuffer::ReserveSpaceForData(uint32_t length)
{
    if (length > m_Size)
        return nullptr;
    const uint32_t mask = m_Size - 1;
    const uint32_t needed = SlotSize(length);
    uint32_t reserved = m_ReservedWriteOffset.load(std::memory_order_acquire);
    for (;;)
    {
        uint32_t read = m_ReadOffset.load(std::memory_order_acquire);
        // Free bytes up to the read offset; the slot may not reach it, or a
        // full ring would look empty.
        uint32_t room = ((read - reserved - 1) & mask) + 1;
        // With equal offsets the room is the whole ring. A slot that would fill it exactly is
        // refused too.
        if (needed >= room)
            return nullptr;
        // On failure the exchange loads the current offset into reserved, and the room is worked
        // out again.
        if (m_ReservedWriteOffset.compare_exchange_weak(reserved, (reserved + needed) & mask, std::memory_order_acq_rel))
            break;
    }
    std::memcpy(m_BufferStart + reserved, &length, sizeof(length));
    return m_BufferStart + reserved;
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyIn(uint32_t offset, const void* data, uint32_t length)
{
    offset &= m_Size - 1;
    // Splits the copy at the end of the ring: with size 16, offset 12 and length 10, 4 bytes go to
    // the end and 6 to the start.
    uint32_t first = m_Size - offset < length ? m_Size - offset : length;
    std::memcpy(m_BufferStart + offset, data, first);
    std::memcpy(m_BufferStart, static_cast<const uint8_t*>(data) + first, length - first);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyOut(uint32_t offset, void* data, uint32_t length) const
{
    offset &= m_Size - 1;
    uint32_t first = m_Size - offset < length ? m_Size - offset : length;
    std::memcpy(data, m_BufferStart + offset, first);
    std::memcpy(static_cast<uint8_t*>(data) + first, m_BufferStart, length - first);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyDataToBuffer(void* handle, const void* data, uint32_t offset, uint32_t length)
{
    uint32_t start = static_cast<uint32_t>(static_cast<uint8_t*>(handle) - m_BufferStart);
    // The 4 skips the stored length.
    CopyIn(start + 4 + offset, data, length);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyDataAndMakeAvailableForRead(void* handle, const void* data, uint32_t offset,
                                                                                  uint32_t length)
{
    // Null data commits a slot that was already filled through CopyDataToBuffer.
    if (data != nullptr)
        CopyDataToBuffer(handle, data, offset, length);
    uint32_t start = static_cast<uint32_t>(static_cast<uint8_t*>(handle) - m_BufferStart);
    uint32_t payloadLength;
    std::memcpy(&payloadLength, handle, sizeof(payloadLength));
    uint32_t next = (start + SlotSize(payloadLength)) & (m_Size - 1);
    for (;;)
    {
        // Succeeds only once every earlier slot is committed. It is reset on each pass because a
        // failed exchange overwrites it.
        uint32_t expected = start;
        if (m_CommittedWriteOffset.compare_exchange_weak(expected, next, std::memory_order_acq_rel))
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(1));
    }
}

uint32_t MultiWriterSingleReaderAtomicCircularBuffer::GetNextPayloadSize() const
{
    uint32_t read = m_ReadOffset.load(std::memory_order_relaxed);
    if (read == m_CommittedWriteOffset.load(std::memory_order_acquire))
        return 0;
    uint32_t length;
    std::memcpy(&length, m_BufferStart + read, sizeof(length));
    return length;
}

bool MultiWriterSingleReaderAtomicCircularBuffer::ReadNextPayload(void* destination, uint32_t capacity)
{
    uint32_t read = m_ReadOffset.load(std::memory_order_relaxed);
    if (read == m_CommittedWriteOffset.load(std::memory_order_acquire))
        return false;
    uint32_t length;
    std::memcpy(&length, m_BufferStart + read, sizeof(length));
    bool fits = length <= capacity && destination != nullptr;
    if (fits)
        CopyOut(read + 4, destination, length);
    // The slot is released even if the payload did not fit, so that message is dropped, and false
    // does not always mean an empty ring.
    m_ReadOffset.store((read + SlotSize(length)) & (m_Size - 1), std::memory_order_release);
    return fits;
}
