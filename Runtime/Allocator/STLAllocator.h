// Standard-library allocator that allocates under a fixed memory label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

template <class T, MemLabelIdentifier Label = kMemSTLId, int Align = 16> class stl_allocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    // Members of the older allocator interface, for containers that still ask for them.
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;

    template <class U> struct rebind
    {
        typedef stl_allocator<U, Label, Align> other;
    };

    stl_allocator() noexcept = default;
    template <class U> stl_allocator(const stl_allocator<U, Label, Align>&) noexcept {}

    // Containers expect an exception rather than null, and a count whose byte
    // size does not fit must not wrap into a small block.
    T* allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        void* p = malloc_internal(n * sizeof(T), Align, MemLabelId(Label), kAllocateOptionNone, __FILE__, __LINE__);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { free_alloc_internal(p, MemLabelId(Label)); }

    size_t max_size() const noexcept { return SIZE_MAX / sizeof(T); }
    T* address(T& x) const noexcept { return &x; }
    const T* address(const T& x) const noexcept { return &x; }
    template <class U, class... Args> void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...); }
    template <class U> void destroy(U* p) { p->~U(); }

    template <class U> bool operator==(const stl_allocator<U, Label, Align>&) const noexcept { return true; }
    template <class U> bool operator!=(const stl_allocator<U, Label, Align>&) const noexcept { return false; }
};

// Strings whose memory comes from the calling thread's temporary allocator.
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTempAllocId, 16>> TempString;

// The engine's string for names and serialized text fields.
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemStringId, 16>> OrvikStr;
