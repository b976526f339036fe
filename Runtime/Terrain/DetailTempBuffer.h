// A scratch array of the detail code: on the stack below 2000 bytes, under
// kMemTempAlloc above. Elements are not initialised.
#pragma once

#include <cstddef>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

template <class T> class DetailTempBuffer
{
public:
    explicit DetailTempBuffer(size_t count)
    {
        const size_t bytes = count * sizeof(T);
        if (bytes < sizeof(m_Stack))
            m_Data = reinterpret_cast<T*>(m_Stack);
        else
        {
            m_Data = static_cast<T*>(ORVIK_MALLOC(kMemTempAlloc, bytes));
            m_Heap = true;
        }
    }
    ~DetailTempBuffer()
    {
        if (m_Heap)
            ORVIK_FREE(kMemTempAlloc, m_Data);
    }
    DetailTempBuffer(const DetailTempBuffer&) = delete;
    DetailTempBuffer& operator=(const DetailTempBuffer&) = delete;

    T* data() { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }

private:
    alignas(16) unsigned char m_Stack[2000];
    T* m_Data = nullptr;
    bool m_Heap = false;
};
