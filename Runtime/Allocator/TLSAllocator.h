// Temporary allocator of label kMemTempAlloc: forwards to the calling
// thread's own stack, found through a thread-local slot. A thread without a
// stack gets null (the memory manager then serves the request elsewhere).
#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

extern Mutex g_AllocatorTableLock;

// The calling thread's stack. A plain thread-local pointer, visible to the
// memory manager's inlined temporary path: the lookup is on the path of every
// temporary allocation.
extern constinit thread_local BaseAllocator* m_UniqueThreadAllocator;

template <class UnderlyingAllocator> class TLSAllocator final : public BaseAllocator
{
public:
    static const int kMaxThreadTempAllocators = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    bool IsAssigned() const override;
    bool CheckIntegrity() override { return true; }

    size_t GetAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    size_t GetReservedMemorySize() const override;

    // Binds a stack to the calling thread (the allocator must be an
    // UnderlyingAllocator); ThreadCleanup destroys it.
    void ThreadInitialize(BaseAllocator* allocator) override;
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    UnderlyingAllocator* GetCurrentAllocator() const;
    bool SetCurrentBlockSize(size_t size);
    // True when p lies in the stack of a thread other than the caller.
    bool IsInOtherThreadStack(const void* p) const;

private:
    UnderlyingAllocator* m_ThreadTempAllocators[kMaxThreadTempAllocators];
    static int s_NumberOfInstances;
};
