// A ring of length-prefixed payloads that any number of threads fill at once
// and one thread drains. Writers reserve space, copy into it, and commit in
// the order of their reservations.
#pragma once

#include <atomic>
#include <cstdint>

class MultiWriterSingleReaderAtomicCircularBuffer
{
public:
    // size is rounded up to a power of two (at least 16).
    explicit MultiWriterSingleReaderAtomicCircularBuffer(uint32_t size);
    ~MultiWriterSingleReaderAtomicCircularBuffer();
    MultiWriterSingleReaderAtomicCircularBuffer(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;
    MultiWriterSingleReaderAtomicCircularBuffer& operator=(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;

    // The handle of a payload slot of length bytes, or null when the ring has
    // no room for it.
    void* ReserveSpaceForData(uint32_t length);
    void CopyDataToBuffer(void* handle, const void* data, uint32_t offset, uint32_t length);
    // Copies (when data is given), then publishes the payload once every
    // earlier reservation has been published.
    void CopyDataAndMakeAvailableForRead(void* handle, const void* data, uint32_t offset, uint32_t length);

    // 0 when nothing is readable.
    uint32_t GetNextPayloadSize() const;
    // False when nothing is readable, or when the next payload is larger than
    // capacity: that payload is then dropped.
    bool ReadNextPayload(void* destination, uint32_t capacity);

    uint32_t GetSize() const { return m_Size; }

private:
    uint32_t SlotSize(uint32_t length) const { return (4 + length + 3) & ~3u; }
    void CopyIn(uint32_t offset, const void* data, uint32_t length);
    void CopyOut(uint32_t offset, void* data, uint32_t length) const;

    uint8_t* m_BufferStart;
    uint8_t* m_BufferEnd;
    uint32_t m_Size;
    std::atomic<uint32_t> m_ReadOffset;
    std::atomic<uint32_t> m_CommittedWriteOffset;
    std::atomic<uint32_t> m_ReservedWriteOffset;
};
