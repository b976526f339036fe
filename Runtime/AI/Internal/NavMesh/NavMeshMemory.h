// Every allocation of the navigation core goes through five hooks; there are
// no defaults: without hooks every allocation fails (returns null). The
// navigation manager installs the engine's allocators before it makes a
// mesh and removes them when it goes. Set on the main thread while no job
// of the core runs.
#pragma once

#include <cstddef>

typedef void* dtAllocFunction(size_t size);
typedef void dtFreeFunction(void* pointer);
typedef void* dtReallocFunction(void* pointer, size_t size);

// All five at once; null for none.
void dtAllocSetCustom(dtAllocFunction* alloc, dtFreeFunction* free, dtAllocFunction* allocTemp, dtFreeFunction* freeTemp,
                      dtReallocFunction* realloc);

void* dtAlloc(size_t size);
void dtFree(void* pointer);
// Short-lived scratch memory.
void* dtAllocTemp(size_t size);
void dtFreeTemp(void* pointer);
void* dtRealloc(void* pointer, size_t size);
