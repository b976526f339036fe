// Least body until the memory manager exists: every label is served by the
// system allocator. Alignments are raised to at least 16 as the manager does.
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
inline size_t NormalizeAlign(int align)
{
    if (align < 1)
        align = 1;
    return static_cast<size_t>(((align - 1) | 15) + 1);
}

void* SystemAlignedAlloc(size_t size, size_t align)
{
    if (align <= 16)
        return std::malloc(size);
    void* p = nullptr;
    if (posix_memalign(&p, align, size) != 0)
        return nullptr;
    return p;
}
}

void* malloc_internal(size_t size, int align, MemLabelId, uint32_t, const char*, int)
{
    if (size == 0)
        size = 1;
    return SystemAlignedAlloc(size, NormalizeAlign(align));
}

void* calloc_internal(size_t count, size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void* p = malloc_internal(count * size, align, label, options, file, line);
    if (p)
        std::memset(p, 0, count * size);
    return p;
}

void* realloc_internal(void* ptr, size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line)
{
    if (ptr == nullptr)
        return malloc_internal(size, align, label, options, file, line);
    if (size == 0)
    {
        free_alloc_internal(ptr, label);
        return nullptr;
    }
    size_t a = NormalizeAlign(align);
    if (a <= 16)
        return std::realloc(ptr, size);
    void* n = SystemAlignedAlloc(size, a);
    if (!n)
        return nullptr;
    size_t old = malloc_usable_size(ptr);
    std::memcpy(n, ptr, old < size ? old : size);
    std::free(ptr);
    return n;
}

void free_alloc_internal(void* ptr, MemLabelId)
{
    std::free(ptr);
}

void free_internal(void* ptr)
{
    std::free(ptr);
}

void* operator new(size_t size, MemLabelId label, bool, int align, const char* file, int line)
{
    return malloc_internal(size, align, label, kAllocateOptionNone, file, line);
}

void operator delete(void* ptr, MemLabelId label, bool, int, const char*, int)
{
    free_alloc_internal(ptr, label);
}
