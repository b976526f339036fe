// A set of block addresses kept in system memory, for allocators that must
// recognise their own blocks without reading memory that may not be theirs.
// Not locked: its owner locks.
#pragma once

#include <cstdlib>
#include <functional>
#include <new>
#include <unordered_set>

class PointerSet
{
public:
    void Insert(const void* p) { m_Set.insert(p); }
    bool Erase(const void* p) { return m_Set.erase(p) != 0; }
    bool Contains(const void* p) const { return m_Set.count(p) != 0; }
    size_t Size() const { return m_Set.size(); }

private:
    // Never the memory manager: these sets serve allocators behind it.
    template <class T> struct SystemAllocator
    {
        typedef T value_type;
        SystemAllocator() = default;
        template <class U> SystemAllocator(const SystemAllocator<U>&) {}
        T* allocate(size_t n)
        {
            void* p = std::malloc(n * sizeof(T));
            if (p == nullptr)
                throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        void deallocate(T* p, size_t) { std::free(p); }
        bool operator==(const SystemAllocator&) const { return true; }
        bool operator!=(const SystemAllocator&) const { return false; }
    };

    std::unordered_set<const void*, std::hash<const void*>, std::equal_to<const void*>, SystemAllocator<const void*>> m_Set;
};
