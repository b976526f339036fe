// Pooled standard allocator: single nodes of a container (list, map and set
// nodes) come from one shared pool per node size; arrays of several elements
// go to the memory manager under kMemPoolAlloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryPool.h"

template <int Size> struct memory_pool_impl
{
    // Created on first use (thread-safe static initialisation), registered so
    // that it is destroyed with the other static pools at cleanup.
    static MemoryPool& get_pool()
    {
        static MemoryPool* s_Pool = create_pool();
        return *s_Pool;
    }

    // The pool itself takes no lock, and containers of any thread share it.
    static std::mutex& get_mutex()
    {
        static std::mutex s_Mutex;
        return s_Mutex;
    }

private:
    static MemoryPool* create_pool()
    {
        MemoryPool* pool = ORVIK_NEW_ALIGNED(MemoryPool, kMemPoolAlloc, 16)(true, "mempoolalloc", Size, 32 * 1024, kMemPoolAlloc, 16);
        MemoryPool::RegisterStaticMemoryPool(pool);
        return pool;
    }
};

template <class T> class memory_pool_allocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    template <class U> struct rebind
    {
        typedef memory_pool_allocator<U> other;
    };

    memory_pool_allocator() noexcept = default;
    template <class U> memory_pool_allocator(const memory_pool_allocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        void* p;
        if (n == 1 && kPooled)
        {
            std::lock_guard<std::mutex> lock(memory_pool_impl<sizeof(T)>::get_mutex());
            p = memory_pool_impl<sizeof(T)>::get_pool().Allocate();
        }
        else
        {
            if (n > SIZE_MAX / sizeof(T))
                throw std::bad_array_new_length();
            p = malloc_internal(n * sizeof(T), kAlign, kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        }
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, size_t n)
    {
        if (p == nullptr)
            return;
        if (n == 1 && kPooled)
        {
            std::lock_guard<std::mutex> lock(memory_pool_impl<sizeof(T)>::get_mutex());
            memory_pool_impl<sizeof(T)>::get_pool().Deallocate(p);
        }
        else
            free_alloc_internal(p, kMemPoolAlloc);
    }

    template <class U> bool operator==(const memory_pool_allocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const memory_pool_allocator<U>&) const noexcept { return false; }

private:
    // Pool blocks sit at multiples of the block size from a 16-byte aligned bubble.
    static constexpr bool kPooled = alignof(T) <= 16;
    static constexpr int kAlign = alignof(T) > 16 ? static_cast<int>(alignof(T)) : 16;
};
