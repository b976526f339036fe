// System memory for the heap allocators: forwards to the memory manager's
// low-level helpers (the system allocator).
#pragma once

#include <cstddef>

class LowLevelAllocator
{
public:
    static void* Malloc(size_t size);
    static void* Realloc(void* p, size_t size, size_t oldSize);
    static void Free(void* p, size_t oldSize);
    // A heap pool's pages (PoolPageCache): page-aligned, kept mapped for a
    // while after they are freed.
    static void* AllocatePool(size_t size);
    static void FreePool(void* p, size_t size);
};
