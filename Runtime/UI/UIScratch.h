// Scratch arrays of the batcher: on the stack when small (below 2,000 bytes
// with the alignment slack), else from the temporary allocator, 16-byte
// aligned either way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

namespace UI
{
template <class T> class ScratchArray
{
public:
    explicit ScratchArray(size_t count)
    {
        const size_t bytes = count * sizeof(T);
        if (bytes + 15 < sizeof(m_Stack))
            m_Data = reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(m_Stack) + 15) & ~uintptr_t(15));
        else
        {
            m_Heap = ORVIK_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16);
            m_Data = static_cast<T*>(m_Heap);
        }
    }
    ~ScratchArray()
    {
        if (m_Heap != nullptr)
            ORVIK_FREE(kMemTempAlloc, m_Heap);
    }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;

    T* Get() const { return m_Data; }
    T& operator[](size_t i) const { return m_Data[i]; }
    bool OnStack() const { return m_Heap == nullptr; }

private:
    alignas(16) unsigned char m_Stack[2000];
    void* m_Heap = nullptr;
    T* m_Data = nullptr;
};
} // namespace UI
