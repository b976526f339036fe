/*
 * Keeps a 64-byte-aligned block that grows on request and changes its recorded capacity only once
 * the memory has been obtained.
 */
#include "Runtime/Containers/GrowableBuffer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kGrowableBufferAlignment = 64;
}

GrowableBuffer::GrowableBuffer(size_t initialCapacity, size_t growthIncrement)
    : m_Data(nullptr), m_Capacity(0), m_Size(0), m_GrowthIncrement(growthIncrement)
{
    if (initialCapacity != 0)
    {
        m_Data = ORVIK_MALLOC_ALIGNED(kMemUtility, initialCapacity, kGrowableBufferAlignment);
        if (m_Data != nullptr)
            m_Capacity = initialCapacity;
    }
}

GrowableBuffer::~GrowableBuffer()
{
    ORVIK_FREE(kMemUtility, m_Data);
}

bool GrowableBuffer::EnlargeBuffer(size_t start, size_t end)
{
    if (end < start)
    {
        ErrorStringMsg("GrowableBuffer: invalid range %zu..%zu", start, end);
        return false;
    }
    if (end <= m_Capacity)
        return true;

    size_t span = end - start;
    size_t growth = span > m_GrowthIncrement ? span : m_GrowthIncrement;
    // With capacity 256 and increment 8192, the range 200..300 spans 100, so the increment wins
    // and the result is 8448.
    size_t newCapacity = m_Capacity + growth;
    // An unsigned sum below the old capacity has overflowed; the exact end is used instead.
    if (newCapacity < m_Capacity) // wrapped
        newCapacity = end;
    if (newCapacity < end)
        newCapacity = end;

    // The result stays in a local until checked, so a failure leaves m_Data and m_Capacity as they
    // were.
    void* data = ORVIK_REALLOC_ALIGNED(kMemUtility, m_Data, newCapacity, kGrowableBufferAlignment);
    if (data == nullptr)
    {
        ErrorStringMsg("GrowableBuffer: could not grow to %zu bytes", newCapacity);
        return false;
    }
    m_Data = data;
    m_Capacity = newCapacity;
    return true;
}
