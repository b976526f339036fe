/*
 * Forwards allocation calls to the matching installed hook, kept in file-level pointers that all
 * callers share without a lock. The free functions drop null before a hook sees it. With no hook
 * installed they release nothing, so the hooks must stay in place until the memory taken through
 * them has been given back.
 */
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"

namespace
{
dtAllocFunction* s_Alloc = nullptr;
dtFreeFunction* s_Free = nullptr;
dtAllocFunction* s_AllocTemp = nullptr;
dtFreeFunction* s_FreeTemp = nullptr;
dtReallocFunction* s_Realloc = nullptr;
} // namespace

void dtAllocSetCustom(dtAllocFunction* alloc, dtFreeFunction* free, dtAllocFunction* allocTemp, dtFreeFunction* freeTemp,
                      dtReallocFunction* realloc)
{
    s_Alloc = alloc;
    s_Free = free;
    s_AllocTemp = allocTemp;
    s_FreeTemp = freeTemp;
    s_Realloc = realloc;
}

void* dtAlloc(size_t size)
{
    return s_Alloc != nullptr ? s_Alloc(size) : nullptr;
}

void dtFree(void* pointer)
{
    if (pointer != nullptr && s_Free != nullptr)
        s_Free(pointer);
}

void* dtAllocTemp(size_t size)
{
    return s_AllocTemp != nullptr ? s_AllocTemp(size) : nullptr;
}

void dtFreeTemp(void* pointer)
{
    if (pointer != nullptr && s_FreeTemp != nullptr)
        s_FreeTemp(pointer);
}

void* dtRealloc(void* pointer, size_t size)
{
    return s_Realloc != nullptr ? s_Realloc(pointer, size) : nullptr;
}
