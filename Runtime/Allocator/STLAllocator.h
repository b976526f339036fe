// Standard-library allocator that allocates under a fixed memory label.
#pragma once

#include <cstddef>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"

template<class T, MemLabelIdentifier Label = kMemSTLId, int Align = 16>
class stl_allocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    template<class U>
    struct rebind
    {
        typedef stl_allocator<U, Label, Align> other;
    };

    stl_allocator() noexcept = default;
    template<class U>
    stl_allocator(const stl_allocator<U, Label, Align>&) noexcept {}

    T* allocate(size_t n)
    {
        return static_cast<T*>(malloc_internal(n * sizeof(T), Align, MemLabelId(Label), kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t) { free_alloc_internal(p, MemLabelId(Label)); }

    template<class U>
    bool operator==(const stl_allocator<U, Label, Align>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const stl_allocator<U, Label, Align>&) const noexcept { return false; }
};

// Strings whose memory comes from the calling thread's temporary allocator.
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTempAllocId, 16>> TempString;

// The engine's string for names and serialized text fields.
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemStringId, 16>> OrvikStr;
