// Labelled allocation entry points. Every engine allocation goes through these
// (directly or through the ORVIK_* helpers) naming a MemLabelId.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"

enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

void* malloc_internal(size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line);
void* calloc_internal(size_t count, size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line);
void* realloc_internal(void* ptr, size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line);
void free_alloc_internal(void* ptr, MemLabelId label);
void free_internal(void* ptr);

void* operator new(size_t size, MemLabelId label, bool, int align, const char* file, int line);
void operator delete(void* ptr, MemLabelId label, bool, int align, const char* file, int line);

#define ORVIK_MALLOC(label, size) malloc_internal((size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVIK_MALLOC_ALIGNED(label, size, align) malloc_internal((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVIK_MALLOC_NULL(label, size) malloc_internal((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define ORVIK_CALLOC(label, count, size) calloc_internal((count), (size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVIK_REALLOC(label, ptr, size) realloc_internal((ptr), (size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVIK_REALLOC_ALIGNED(label, ptr, size, align) realloc_internal((ptr), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVIK_FREE(label, ptr) free_alloc_internal((ptr), (label))

// Constructs a T in memory allocated under a label; ORVIK_DELETE destroys and frees it.
#define ORVIK_NEW(T, label) new ((label), true, alignof(T) > 16 ? (int)alignof(T) : 16, __FILE__, __LINE__) T
#define ORVIK_NEW_ALIGNED(T, label, align) new ((label), true, (align), __FILE__, __LINE__) T

template<class T>
inline void orvik_delete_internal(T* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    free_alloc_internal(const_cast<void*>(static_cast<const void*>(ptr)), label);
}
#define ORVIK_DELETE(ptr, label) do { orvik_delete_internal((ptr), (label)); (ptr) = nullptr; } while (0)
