// Pairs an unlocked heap for the main thread with a locked heap for every
// other thread, with small blocks served by the shared bucket allocator in
// front. Main-thread blocks released on other threads are queued and released
// by the main thread at its next heap allocation or frame maintenance.
#pragma once

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/BucketAllocator.h"
#include "Runtime/Allocator/Internal/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

extern Mutex g_CreateDelayedDeletionManagerLock;

class DelayedPointerDeletionManager
{
public:
    DelayedPointerDeletionManager(BaseAllocator* mainAllocator, BaseAllocator* threadAllocator);
    ~DelayedPointerDeletionManager();

    bool HasPending() const { return m_HasPendingDeletes.load(std::memory_order_acquire) != 0; }
    uint32_t GetPendingCount();
    void AddPointerToMainThreadDealloc(void* p);
    bool GrowPendingBuffer();
    // Main thread only.
    void CleanupPendingMainThreadPointers();
    void DeallocateLocalMemory();

private:
    void** m_MainThreadPendingPointers;
    uint32_t m_MainThreadPendingCount;
    uint32_t m_MainThreadPendingReserved;
    std::atomic<int> m_HasPendingDeletes;
    BaseAllocator* m_MainAlloc;
    BaseAllocator* m_ThreadAlloc;
    Mutex m_MainThreadPendingPointersMutex;
    // Pointers queued while the array could not grow, linked through their
    // own first word.
    void* m_OverflowList;
};

template <class UnderlyingAllocator> class DualThreadAllocator : public BaseAllocator
{
public:
    DualThreadAllocator(const char* name, BucketAllocator* bucketAllocator, UnderlyingAllocator* mainAllocator,
                        UnderlyingAllocator* threadAllocator);
    ~DualThreadAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override { TryDeallocate(p); }
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    bool CheckIntegrity() override;

    size_t GetAllocatedMemorySize() const override
    {
        return m_MainAllocator->GetAllocatedMemorySize() + m_ThreadAllocator->GetAllocatedMemorySize();
    }
    size_t GetReservedMemorySize() const override
    {
        return m_MainAllocator->GetReservedMemorySize() + m_ThreadAllocator->GetReservedMemorySize();
    }
    size_t GetPeakAllocatedMemorySize() const override
    {
        return m_MainAllocator->GetPeakAllocatedMemorySize() + m_ThreadAllocator->GetPeakAllocatedMemorySize();
    }
    size_t GetBookKeepingMemorySize() const override
    {
        return m_MainAllocator->GetBookKeepingMemorySize() + m_ThreadAllocator->GetBookKeepingMemorySize();
    }
    uint32_t GetNumberOfAllocations() const override
    {
        return m_MainAllocator->GetNumberOfAllocations() + m_ThreadAllocator->GetNumberOfAllocations();
    }

    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    UnderlyingAllocator* GetCurrentAllocator() const { return Thread::CurrentThreadIsMainThread() ? m_MainAllocator : m_ThreadAllocator; }
    UnderlyingAllocator* GetMainAllocator() const { return m_MainAllocator; }
    UnderlyingAllocator* GetThreadAllocator() const { return m_ThreadAllocator; }
    DelayedPointerDeletionManager* CreateDelayedDeletionManager();
    DelayedPointerDeletionManager* GetDelayedDeletionManager() const { return m_DelayedDeletion.load(std::memory_order_acquire); }

private:
    bool InBuckets(const void* p) const { return m_BucketAllocator && m_BucketAllocator->IsInLargeBlocks(p); }
    void ReleasePending()
    {
        DelayedPointerDeletionManager* manager = GetDelayedDeletionManager();
        if (manager && manager->HasPending())
            manager->CleanupPendingMainThreadPointers();
    }

    BucketAllocator* m_BucketAllocator;
    UnderlyingAllocator* m_MainAllocator;
    UnderlyingAllocator* m_ThreadAllocator;
    std::atomic<DelayedPointerDeletionManager*> m_DelayedDeletion;
};

template <class UnderlyingAllocator>
DualThreadAllocator<UnderlyingAllocator>::DualThreadAllocator(const char* name, BucketAllocator* bucketAllocator,
                                                              UnderlyingAllocator* mainAllocator, UnderlyingAllocator* threadAllocator)
    : BaseAllocator(name), m_BucketAllocator(bucketAllocator), m_MainAllocator(mainAllocator), m_ThreadAllocator(threadAllocator),
      m_DelayedDeletion(nullptr)
{
}

template <class UnderlyingAllocator> DualThreadAllocator<UnderlyingAllocator>::~DualThreadAllocator()
{
    if (DelayedPointerDeletionManager* manager = m_DelayedDeletion.exchange(nullptr))
        ORVIK_DELETE(manager, kMemManager);
}

template <class UnderlyingAllocator> void* DualThreadAllocator<UnderlyingAllocator>::Allocate(size_t size, int align)
{
    if (m_BucketAllocator && align <= 16 && size <= m_BucketAllocator->GetMaxBucketSize())
    {
        if (void* p = m_BucketAllocator->Allocate(size, align))
            return p;
    }
    if (Thread::CurrentThreadIsMainThread())
    {
        ReleasePending();
        return m_MainAllocator->Allocate(size, align);
    }
    return m_ThreadAllocator->Allocate(size, align);
}

template <class UnderlyingAllocator> bool DualThreadAllocator<UnderlyingAllocator>::TryDeallocate(void* p)
{
    if (p == nullptr)
        return true;
    if (InBuckets(p))
    {
        m_BucketAllocator->Deallocate(p);
        return true;
    }
    if (Thread::CurrentThreadIsMainThread())
        return m_MainAllocator->TryDeallocate(p) || m_ThreadAllocator->TryDeallocate(p);

    if (m_ThreadAllocator->TryDeallocate(p))
        return true;
    // Only the main thread touches its heap. A block that is not the main
    // heap's either belongs to another allocator: the caller searches on.
    if (!m_MainAllocator->Contains(p))
        return false;
    CreateDelayedDeletionManager()->AddPointerToMainThreadDealloc(p);
    return true;
}

template <class UnderlyingAllocator> void* DualThreadAllocator<UnderlyingAllocator>::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }
    if (InBuckets(p))
    {
        if (align <= 16 && size <= m_BucketAllocator->GetMaxBucketSize())
        {
            if (void* q = m_BucketAllocator->Reallocate(p, size, align))
                return q;
        }
        void* q = Allocate(size, align);
        if (q == nullptr)
            return nullptr;
        size_t oldSize = m_BucketAllocator->GetPtrSize(p);
        std::memcpy(q, p, oldSize < size ? oldSize : size);
        m_BucketAllocator->Deallocate(p);
        return q;
    }

    UnderlyingAllocator* current = GetCurrentAllocator();
    UnderlyingAllocator* other = current == m_MainAllocator ? m_ThreadAllocator : m_MainAllocator;
    if (current->Contains(p))
        return current->Reallocate(p, size, align);
    if (!other->Contains(p))
        return nullptr;
    size_t oldSize = other->GetPtrSize(p);
    void* q = current->Allocate(size, align);
    if (q == nullptr)
        return nullptr;
    std::memcpy(q, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return q;
}

template <class UnderlyingAllocator> bool DualThreadAllocator<UnderlyingAllocator>::Contains(const void* p)
{
    if (InBuckets(p))
        return true;
    UnderlyingAllocator* current = GetCurrentAllocator();
    UnderlyingAllocator* other = current == m_MainAllocator ? m_ThreadAllocator : m_MainAllocator;
    return current->Contains(p) || other->Contains(p);
}

template <class UnderlyingAllocator> size_t DualThreadAllocator<UnderlyingAllocator>::GetPtrSize(const void* p)
{
    if (InBuckets(p))
        return m_BucketAllocator->GetPtrSize(p);
    UnderlyingAllocator* current = GetCurrentAllocator();
    UnderlyingAllocator* other = current == m_MainAllocator ? m_ThreadAllocator : m_MainAllocator;
    return current->Contains(p) ? current->GetPtrSize(p) : other->GetPtrSize(p);
}

template <class UnderlyingAllocator> bool DualThreadAllocator<UnderlyingAllocator>::CheckIntegrity()
{
    bool sound = m_ThreadAllocator->CheckIntegrity();
    if (Thread::CurrentThreadIsMainThread())
        sound = m_MainAllocator->CheckIntegrity() && sound;
    return sound;
}

template <class UnderlyingAllocator> void DualThreadAllocator<UnderlyingAllocator>::FrameMaintenance(bool cleanup)
{
    if (!Thread::CurrentThreadIsMainThread())
        return;
    DelayedPointerDeletionManager* manager = GetDelayedDeletionManager();
    if (manager == nullptr)
        return;
    manager->CleanupPendingMainThreadPointers();
    if (cleanup)
        manager->DeallocateLocalMemory();
}

template <class UnderlyingAllocator> void DualThreadAllocator<UnderlyingAllocator>::ThreadCleanup()
{
    if (!Thread::CurrentThreadIsMainThread())
        return;
    if (DelayedPointerDeletionManager* manager = m_DelayedDeletion.exchange(nullptr))
    {
        manager->CleanupPendingMainThreadPointers();
        ORVIK_DELETE(manager, kMemManager);
    }
}

template <class UnderlyingAllocator> DelayedPointerDeletionManager* DualThreadAllocator<UnderlyingAllocator>::CreateDelayedDeletionManager()
{
    if (DelayedPointerDeletionManager* manager = GetDelayedDeletionManager())
        return manager;
    Mutex::AutoLock lock(g_CreateDelayedDeletionManagerLock);
    DelayedPointerDeletionManager* manager = GetDelayedDeletionManager();
    if (manager == nullptr)
    {
        manager = ORVIK_NEW(DelayedPointerDeletionManager, kMemManager)(m_MainAllocator, m_ThreadAllocator);
        m_DelayedDeletion.store(manager, std::memory_order_release);
    }
    return manager;
}

extern template class DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator>>;
