/*
 * Backs the kit's output and input stream interfaces with one block of memory. Writing appends at
 * m_WrittenLength and reading advances the separate m_ReadPosition, so bytes just written can be
 * read from the start without a rewind. m_OwnsBuffer, fixed at construction, decides whether the
 * buffer may be written, grown and freed.
 */
#include "Runtime/Dynamics/Dynamics3/NxMemoryStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
const uint32_t kSmallGrowth = 4096;
} // namespace

MemoryStream::MemoryStream(const uint8_t* data, uint32_t size)
    : m_ReadPosition(0), m_WrittenLength(0), m_Capacity(size), m_Data(nullptr), m_OwnsBuffer(data == nullptr)
{
    if (data != nullptr)
    {
        // The const is cast away just to share one member; write refuses a stream that does not
        // own its buffer.
        m_Data = const_cast<uint8_t*>(data);
        m_WrittenLength = size;
    }
    else if (size > 0)
    {
        m_Data = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(kMemFile, size, 16));
        if (m_Data == nullptr)
            m_Capacity = 0;
    }
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Data != nullptr)
        ORVIK_FREE(kMemFile, m_Data);
}

uint32_t MemoryStream::write(const void* source, uint32_t count)
{
    // Only a stream that owns its buffer is written.
    if (!m_OwnsBuffer || count == 0)
        return 0;
    // Added in 64 bits so the sum cannot wrap. An exact fit grows the buffer as well.
    if (uint64_t(m_WrittenLength) + count >= m_Capacity)
    {
        // From an empty buffer, a write of 100 bytes gives a capacity of 4096 and one of 5000
        // gives 10000. The growth is at least count, so the write fits.
        const uint64_t extra = count <= kSmallGrowth ? kSmallGrowth : 2ull * count;
        const uint64_t capacity = uint64_t(m_Capacity) + extra;
        if (capacity > UINT32_MAX)
            return 0;
        uint8_t* grown = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(kMemFile, static_cast<size_t>(capacity), 16));
        if (grown == nullptr)
            return 0;
        // The old buffer is freed after the copy, and a failed allocation returns earlier, leaving
        // the stream unchanged.
        if (m_WrittenLength > 0)
            std::memcpy(grown, m_Data, m_WrittenLength);
        if (m_Data != nullptr)
            ORVIK_FREE(kMemFile, m_Data);
        m_Data = grown;
        m_Capacity = static_cast<uint32_t>(capacity);
    }
    std::memcpy(m_Data + m_WrittenLength, source, count);
    m_WrittenLength += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // An owned buffer holds undefined bytes past what was written: reads stop
    // at the written length, which equals the size for given bytes.
    const uint32_t end = m_OwnsBuffer ? m_WrittenLength : m_Capacity;
    const uint32_t available = end > m_ReadPosition ? end - m_ReadPosition : 0;
    // With 10 bytes written and 8 read, a request for 5 yields 2.
    count = std::min(count, available);
    if (count > 0)
        std::memcpy(destination, m_Data + m_ReadPosition, count);
    m_ReadPosition += count;
    return count;
}
