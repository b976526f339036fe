// Labelled allocation entry points. Every engine allocation goes through these
// (directly or through the ORVIK_* helpers) naming a MemLabelId.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"

class Mutex;

enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

class BaseAllocator;
class BucketAllocator;
class StackAllocator;
class LowLevelAllocator;
template <class LLAllocator> class DynamicHeapAllocator;
template <class UnderlyingAllocator> class TLSAllocator;

// Routes every allocation to the allocator its label maps to. Built on first
// use in static memory; serves everything from a fallback heap until the main
// thread's ThreadInitialize creates the real allocators, and again after the
// main thread's ThreadCleanup.
class MemoryManager
{
public:
    static const int kMaxAllocators = 16;
    static const int kMaxCustomAllocators = 512;
    // Label flag: releases go straight to the label's allocator, no search.
    static const uint32_t kDirectReleaseFlag = 2;
    // Label flag: the label's allocator serves blocks that fit a bucket from
    // the bucket allocator first (the dual-thread allocators), so the manager
    // goes there directly (and, when they are full, straight to its heaps).
    static const uint32_t kBucketsFirstFlag = 4;

    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, int align, MemLabelId label, uint32_t options = kAllocateOptionNone, const char* file = nullptr,
                   int line = 0);
    void* Reallocate(void* ptr, size_t size, int align, MemLabelId label, uint32_t options = kAllocateOptionNone,
                     const char* file = nullptr, int line = 0);
    void Deallocate(void* ptr, MemLabelId label);
    void Deallocate(void* ptr);
    // The common cases of Allocate and Deallocate(pointer, label) with
    // nothing else inlined around them: a block of the calling thread's
    // bucket cache or temporary stack. Null / false: take the full path.
    void* TryAllocateFast(size_t size, int align, MemLabelId label);
    bool TryDeallocateFast(void* ptr, MemLabelId label);

    // The calling thread must be the main thread (Thread::mainThreadId).
    static void StaticInitialize();
    static void StaticDestroy() {}
    void ThreadInitialize(size_t size = 0);
    void ThreadCleanup();
    void InitializeMainThreadAllocators();
    bool IsActive() const { return m_IsActive; }

    BaseAllocator* GetAllocator(MemLabelId label);
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr);
    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAtIndex(int index) const;
    int GetAllocatorIndex(const BaseAllocator* allocator) const;
    const char* GetAllocatorName(int index) const;
    BaseAllocator* GetFallbackAllocator() const;
    BucketAllocator* GetBucketAllocator() const { return m_BucketAllocator; }
    TLSAllocator<StackAllocator>* GetTempAllocator() const { return m_FrameTempAllocator; }
    uint32_t GetLabelFlags(MemLabelId label) const;

    // Custom allocators get labels 102 + slot. A full table refuses with an
    // error and returns kMemDefault.
    MemLabelId AddCustomAllocator(BaseAllocator* allocator);
    BaseAllocator* GetCustomAllocator(MemLabelId label);
    void RemoveCustomAllocator(MemLabelId label);

    void SetTempAllocatorSize(size_t size);
    void FrameMaintenance(bool cleanup);
    void ThreadTempAllocFrameMaintenance();

    size_t GetTotalAllocatedMemory();
    size_t GetTotalReservedMemory();
    size_t GetTotalUnusedReservedMemory();
    size_t GetTotalProfilerMemory();

    size_t GetAllocatedMemory(MemLabelId) { return 0; }
    size_t GetAllocCount(MemLabelId) { return 0; }
    size_t GetLargestAlloc(MemLabelId) { return 0; }
    void DisallowAllocationsOnThisThread() {}
    void ReallowAllocationsOnThisThread() {}
    void StartLoggingAllocations(size_t threshold);
    void StopLoggingAllocations();

    static const char* GetMemcatName(MemLabelId label);

    static void* LowLevelAllocate(size_t size);
    static void* LowLevelCAllocate(size_t count, size_t size);
    static void* LowLevelReallocate(void* ptr, size_t size, size_t oldSize);
    static void LowLevelFree(void* ptr, size_t oldSize);

private:
    struct LabelInfo
    {
        BaseAllocator* alloc;
        uint32_t flags;
    };

    void* AllocateRouted(size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line);
    void DeallocateRouted(void* ptr, MemLabelId label);
    void* ReallocateRouted(void* ptr, size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line);
    void ReleaseUnowned(void* ptr);
    bool IsCustomLabel(MemLabelId label) const
    {
        return label.label >= kMemFirstCustomLabel && label.label < kMemFirstCustomLabel + kMaxCustomAllocators;
    }
    template <class T, class... Args> T* CreatePreallocated(Args&&... args);
    int RegisterAllocator(BaseAllocator* allocator, BaseAllocator* mainHeap, BaseAllocator* threadHeap);

    int m_NumAllocators;
    bool m_LogAllocations;
    bool m_IsInitializedMainThreadAllocators;
    bool m_IsActive;
    TLSAllocator<StackAllocator>* m_FrameTempAllocator;
    BucketAllocator* m_BucketAllocator;
    size_t m_BucketMaxSize;
    DynamicHeapAllocator<LowLevelAllocator>* m_InitialFallbackAllocator;
    BaseAllocator* m_Allocators[kMaxAllocators];
    BaseAllocator* m_MainAllocators[kMaxAllocators];
    BaseAllocator* m_ThreadAllocators[kMaxAllocators];
    Mutex* m_CustomAllocatorMutex;
    // A value up to kMaxCustomAllocators is the index of the next free slot;
    // a larger one is an allocator pointer.
    uintptr_t m_CustomAllocators[kMaxCustomAllocators];
    int m_NextFreeCustomAllocatorIndex;
    size_t m_LogAllocationsThreshold;
    LabelInfo m_AllocatorMap[kMemLabelCount];
};

MemoryManager& GetMemoryManager();
// The next piece of the static block the manager and its allocators live in.
void* GetPreallocatedMemory(size_t size);
bool ValidateAllocatorIntegrity(MemLabelId label);
// Writes the out-of-memory report to the console and the log.
void OutOfMemoryError(size_t size, int align, MemLabelId label, int line, const char* file);
// Writes the memory overview into buffer (always terminated); returns the length written.
size_t PrintShortMemoryStats(char* buffer, size_t capacity);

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
#define ORVIK_REALLOC_ALIGNED(label, ptr, size, align)                                                                                     \
    realloc_internal((ptr), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define ORVIK_FREE(label, ptr) free_alloc_internal((ptr), (label))

// Constructs a T in memory allocated under a label; ORVIK_DELETE destroys and frees it.
#define ORVIK_NEW(T, label) new ((label), true, alignof(T) > 16 ? (int)alignof(T) : 16, __FILE__, __LINE__) T
#define ORVIK_NEW_ALIGNED(T, label, align) new ((label), true, (align), __FILE__, __LINE__) T

template <class T> inline void orvik_delete_internal(T* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    free_alloc_internal(const_cast<void*>(static_cast<const void*>(ptr)), label);
}
#define ORVIK_DELETE(ptr, label)                                                                                                           \
    do                                                                                                                                     \
    {                                                                                                                                      \
        orvik_delete_internal((ptr), (label));                                                                                             \
        (ptr) = nullptr;                                                                                                                   \
    } while (0)
