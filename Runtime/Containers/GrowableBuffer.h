// Byte buffer that grows in fixed increments; recorded command buffers write
// into one.
#pragma once

#include <cstddef>

class GrowableBuffer
{
public:
    GrowableBuffer(size_t initialCapacity, size_t growthIncrement);
    ~GrowableBuffer();
    GrowableBuffer(const GrowableBuffer&) = delete;
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;

    // Makes room for the bytes from start to end. Call it only when the
    // capacity is below end; false when the memory could not be had (the old
    // bytes stay).
    bool EnlargeBuffer(size_t start, size_t end);

    void* GetData() { return m_Data; }
    const void* GetData() const { return m_Data; }
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetSize() const { return m_Size; }
    void SetSize(size_t size) { m_Size = size; }
    size_t GetGrowthIncrement() const { return m_GrowthIncrement; }

private:
    void* m_Data;
    size_t m_Capacity;
    size_t m_Size;
    size_t m_GrowthIncrement;
};
