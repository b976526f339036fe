// The kit's own allocations: every block goes through the memory hooks the
// program installed (or the C heap without them), tagged with its memory type,
// and is counted in the kit's current and peak use.
#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "External/FMOD/FMODKit.h"

namespace FMODKit
{
// Null when the hook (or the heap) has no memory left. Blocks are 16-byte aligned.
void* Allocate(size_t size, FMOD_MEMORY_TYPE type);
void Free(void* block);
// The number of systems alive: the hooks may change only while it is 0.
void AddSystem();
void RemoveSystem();

template <class T, class... Args> T* New(FMOD_MEMORY_TYPE type, Args&&... args)
{
    void* block = Allocate(sizeof(T), type);
    if (!block)
        return nullptr;
    return new (block) T(std::forward<Args>(args)...);
}

template <class T> void Delete(T* object)
{
    if (!object)
        return;
    object->~T();
    Free(object);
}

// Containers of the kit's objects allocate as kFMODMemoryObject.
template <class T> struct KitAllocator
{
    typedef T value_type;
    KitAllocator() = default;
    template <class U> KitAllocator(const KitAllocator<U>&) {}
    T* allocate(size_t count)
    {
        if (count > std::numeric_limits<size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        void* block = Allocate(count * sizeof(T), kFMODMemoryObject);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { Free(block); }
    template <class U> bool operator==(const KitAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const KitAllocator<U>&) const { return false; }
};

template <class T> using Vector = std::vector<T, KitAllocator<T>>;

// A zero-filled float array of one memory type.
class FloatBuffer
{
public:
    explicit FloatBuffer(FMOD_MEMORY_TYPE type = kFMODMemoryDSPBuffer) : m_Type(type) {}
    ~FloatBuffer() { Free(m_Data); }
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;

    // False when memory ran out (the buffer is then empty).
    bool Resize(size_t count)
    {
        if (count == m_Count)
        {
            Clear();
            return true;
        }
        Free(m_Data);
        m_Data = nullptr;
        m_Count = 0;
        if (count == 0)
            return true;
        if (count > std::numeric_limits<size_t>::max() / sizeof(float))
            return false;
        m_Data = static_cast<float*>(Allocate(count * sizeof(float), m_Type));
        if (!m_Data)
            return false;
        m_Count = count;
        Clear();
        return true;
    }
    void Clear()
    {
        if (m_Data)
            std::memset(m_Data, 0, m_Count * sizeof(float));
    }
    float* Data() { return m_Data; }
    const float* Data() const { return m_Data; }
    size_t Size() const { return m_Count; }

private:
    float* m_Data = nullptr;
    size_t m_Count = 0;
    FMOD_MEMORY_TYPE m_Type;
};
} // namespace FMODKit
