// Pairs an unlocked heap for the main thread with a locked heap for every
// other thread, with small blocks served by the shared bucket allocator in
// front. Main-thread blocks released on other threads are queued and released
// by the main thread at its next heap allocation or frame maintenance.
#pragma once

#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/BucketAllocator.h"
#include "Runtime/Allocator/Internal/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

// Shared by the dual-thread allocators. CreateDelayedDeletionManager takes it just when it finds
// no manager yet, so releases that find one do not contend for it.
extern Mutex g_CreateDelayedDeletionManagerLock;

// Holds main-heap blocks that other threads have released until the main thread can release them.
// DualThreadAllocator makes one at the first such release, so a null manager means that nothing
// has been queued since construction or the last ThreadCleanup.
class DelayedPointerDeletionManager
{
public:
    DelayedPointerDeletionManager(BaseAllocator* mainAllocator, BaseAllocator* threadAllocator);
    ~DelayedPointerDeletionManager();

    // A lone acquire load without the mutex, because ReleasePending asks this at main-thread heap
    // allocations. A block queued just after the test waits for the next one.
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

// The arena each thread other than the main thread allocates from (the same
// index in every dual-thread allocator). 0, the other-thread heap itself,
// until the thread finds it busy.
extern constinit thread_local int g_ThreadHeapArena;
// The arena the next thread that moves takes (modulo the arenas after the first).
extern std::atomic<unsigned> g_NextThreadHeapArena;

// The two heaps passed in are borrowed: the destructor leaves them alone and destroys just the
// deletion manager and the arenas made here. Allocation picks a heap by the calling thread,
// whereas release and the size and ownership queries find it by address, since a block may be
// passed between threads.
template <class UnderlyingAllocator> class DualThreadAllocator : public BaseAllocator
{
public:
    // The other-thread heap and the arenas made beside it when threads meet
    // in it. Any thread may release into any arena (each locks).
    static const int kMaxArenas = 8;

    DualThreadAllocator(const char* name, BucketAllocator* bucketAllocator, UnderlyingAllocator* mainAllocator,
                        UnderlyingAllocator* threadAllocator);
    ~DualThreadAllocator() override;

    void* Allocate(size_t size, int align) override;
    // Allocate without asking the buckets first, for a caller that just did.
    void* AllocateInHeaps(size_t size, int align);
    void* Reallocate(void* p, size_t size, int align) override;
    // Drops the result, so a pointer that none of the heaps owns goes unreported here;
    // TryDeallocate returns false for it.
    void Deallocate(void* p) override { TryDeallocate(p); }
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    bool CheckIntegrity() override;

    // The totals cover the heaps and do not ask the bucket allocator. The heaps are read one after
    // another while other threads may be allocating, so the sum is not a snapshot of one moment.
    size_t GetAllocatedMemorySize() const override
    {
        return m_MainAllocator->GetAllocatedMemorySize() + SumArenas(&BaseAllocator::GetAllocatedMemorySize);
    }
    size_t GetReservedMemorySize() const override
    {
        return m_MainAllocator->GetReservedMemorySize() + SumArenas(&BaseAllocator::GetReservedMemorySize);
    }
    // Adds up peaks that the heaps may have reached at different times, so the result is an upper
    // bound. If the main heap once held 10 MB and an arena 4 MB at another moment, this gives 14
    // MB although the two never held that much together.
    size_t GetPeakAllocatedMemorySize() const override
    {
        return m_MainAllocator->GetPeakAllocatedMemorySize() + SumArenas(&BaseAllocator::GetPeakAllocatedMemorySize);
    }
    size_t GetBookKeepingMemorySize() const override
    {
        return m_MainAllocator->GetBookKeepingMemorySize() + SumArenas(&BaseAllocator::GetBookKeepingMemorySize);
    }
    uint32_t GetNumberOfAllocations() const override
    {
        return m_MainAllocator->GetNumberOfAllocations() + static_cast<uint32_t>(SumArenas(&BaseAllocator::GetNumberOfAllocations));
    }

    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // The main-thread heap on the main thread, else the calling thread's arena.
    UnderlyingAllocator* GetCurrentAllocator() const
    {
        return Thread::CurrentThreadIsMainThread() ? m_MainAllocator : GetArena(g_ThreadHeapArena);
    }
    UnderlyingAllocator* GetMainAllocator() const { return m_MainAllocator; }
    UnderlyingAllocator* GetThreadAllocator() const { return m_ThreadAllocator; }
    int GetArenaCount() const { return m_ArenaCount.load(std::memory_order_acquire); }
    UnderlyingAllocator* GetArena(int index) const
    {
        // g_ThreadHeapArena is shared by all dual-thread allocators, so a thread may carry index 3
        // into an allocator that has made a single arena. Such an index falls back to the
        // other-thread heap instead of reading an empty entry.
        return index < GetArenaCount() ? m_Arenas[index].load(std::memory_order_acquire) : m_ThreadAllocator;
    }
    DelayedPointerDeletionManager* CreateDelayedDeletionManager();
    DelayedPointerDeletionManager* GetDelayedDeletionManager() const { return m_DelayedDeletion.load(std::memory_order_acquire); }

private:
    // The bucket allocator may be null, in which case no pointer counts as a bucket block and
    // requests go straight to the heaps.
    bool InBuckets(const void* p) const { return m_BucketAllocator && m_BucketAllocator->IsInLargeBlocks(p); }
    void ReleasePending()
    {
        // Called on the main thread just before it allocates from its heap, so that blocks queued
        // by other threads can be reused by that very allocation.
        DelayedPointerDeletionManager* manager = GetDelayedDeletionManager();
        if (manager && manager->HasPending())
            manager->CleanupPendingMainThreadPointers();
    }
    // Takes a BaseAllocator getter as a member pointer, so the size functions share one loop. The
    // count is read once; an arena added during the loop is left out of this total.
    template <class Result> size_t SumArenas(Result (BaseAllocator::*get)() const) const
    {
        size_t total = 0;
        int count = GetArenaCount();
        for (int i = 0; i < count; ++i)
            total += static_cast<size_t>((m_Arenas[i].load(std::memory_order_acquire)->*get)());
        return total;
    }
    void* AllocateInArena(size_t size, int align);
    // The arena that holds p, or null.
    UnderlyingAllocator* FindArena(const void* p) const;
    UnderlyingAllocator* GetOrCreateArena(int index);

    BucketAllocator* m_BucketAllocator;
    UnderlyingAllocator* m_MainAllocator;
    UnderlyingAllocator* m_ThreadAllocator;
    std::atomic<DelayedPointerDeletionManager*> m_DelayedDeletion;
    // Entry 0 is m_ThreadAllocator; an entry is written before the count
    // shows it. The others are made from system memory and destroyed here.
    std::atomic<UnderlyingAllocator*> m_Arenas[kMaxArenas];
    // Starts at 1 and only grows. Arenas stay alive until the destructor, so a pointer read from
    // an entry below the count remains valid without m_ArenaMutex.
    std::atomic<int> m_ArenaCount;
    // Serialises the making of arenas. Readers do not take it; they rely on the release and
    // acquire order of the entry and the count.
    Mutex m_ArenaMutex;
};

template <class UnderlyingAllocator>
DualThreadAllocator<UnderlyingAllocator>::DualThreadAllocator(const char* name, BucketAllocator* bucketAllocator,
                                                              UnderlyingAllocator* mainAllocator, UnderlyingAllocator* threadAllocator)
    : BaseAllocator(name), m_BucketAllocator(bucketAllocator), m_MainAllocator(mainAllocator), m_ThreadAllocator(threadAllocator),
      m_DelayedDeletion(nullptr), m_ArenaCount(1)
{
    m_Arenas[0].store(threadAllocator, std::memory_order_relaxed);
    // Entries past the count are null and are not read until GetOrCreateArena has filled them.
    for (int i = 1; i < kMaxArenas; ++i)
        m_Arenas[i].store(nullptr, std::memory_order_relaxed);
}

template <class UnderlyingAllocator> DualThreadAllocator<UnderlyingAllocator>::~DualThreadAllocator()
{
    // Cleared by exchange first, so the member no longer points to the manager while it is being
    // deleted.
    if (DelayedPointerDeletionManager* manager = m_DelayedDeletion.exchange(nullptr))
        ORVIK_DELETE(manager, kMemManager);
    int count = GetArenaCount();
    // Starts at 1 because entry 0 is the heap passed to the constructor. The others were built by
    // placement new in low-level memory, so the destructor is called by hand and the memory goes
    // back with the size it was requested with.
    for (int i = 1; i < count; ++i)
    {
        UnderlyingAllocator* arena = m_Arenas[i].load(std::memory_order_acquire);
        arena->~UnderlyingAllocator();
        MemoryManager::LowLevelFree(arena, sizeof(UnderlyingAllocator));
    }
}

// Returns the arena at index, making the ones before it too, so that the entries below the count
// have no gaps. With one arena present, index 3 makes arenas 1, 2 and 3. When memory runs out it
// returns null but keeps the arenas already made.
template <class UnderlyingAllocator> UnderlyingAllocator* DualThreadAllocator<UnderlyingAllocator>::GetOrCreateArena(int index)
{
    if (index < GetArenaCount())
        return m_Arenas[index].load(std::memory_order_acquire);
    Mutex::AutoLock lock(m_ArenaMutex);
    // Read again under the lock, since another thread may have made the arena between the first
    // test and here.
    int count = GetArenaCount();
    while (count <= index)
    {
        void* memory = MemoryManager::LowLevelAllocate(sizeof(UnderlyingAllocator));
        if (memory == nullptr)
            return nullptr;
        // Copies pool size, split limit and name from the other-thread heap. Locking is on because
        // any thread may release into an arena. No bucket allocator is passed, as Allocate has
        // already asked the buckets in front.
        UnderlyingAllocator* arena = new (memory) UnderlyingAllocator(m_ThreadAllocator->GetPoolSize(), m_ThreadAllocator->GetSplitLimit(),
                                                                      true, nullptr, m_ThreadAllocator->GetName());
        // Has to come before the arena is published, because size classes must be switched on
        // before a heap is used. If this fails, the arena still works and serves those sizes from
        // its pools.
        if (SizeClassRuns* classes = m_ThreadAllocator->GetSizeClasses())
            arena->EnableSizeClasses(classes->GetRangeSize());
        // The entry is stored before the count. A reader that sees the new count with acquire
        // order therefore also sees the entry and the finished arena.
        m_Arenas[count].store(arena, std::memory_order_release);
        m_ArenaCount.store(++count, std::memory_order_release);
    }
    return m_Arenas[index].load(std::memory_order_acquire);
}

// Allocates for a thread other than the main thread. The lock is tried rather than awaited,
// because a failed try is the sign that threads are meeting in this heap.
template <class UnderlyingAllocator> void* DualThreadAllocator<UnderlyingAllocator>::AllocateInArena(size_t size, int align)
{
    int index = g_ThreadHeapArena;
    UnderlyingAllocator* arena = GetArena(index);
    if (arena->TryLock())
    {
        // TryLock has already taken the heap's lock, so this variant does not take it again;
        // Unlock below must follow on success and on failure alike.
        void* p = arena->AllocateWithLockHeld(size, align);
        arena->Unlock();
        return p;
    }
    // Another thread is in the other-thread heap: this thread moves, once and
    // for good, to one of the arenas, taken in turn, so that threads that
    // allocate at once spread out and then stay where their blocks are.
    if (index == 0)
    {
        // The counter runs over arenas 1 to 7 and leaves out 0: values 0, 1 and 6 give arenas 1, 2
        // and 7, and value 7 gives arena 1 again.
        int next = 1 + static_cast<int>(g_NextThreadHeapArena.fetch_add(1, std::memory_order_relaxed) % (kMaxArenas - 1));
        if (UnderlyingAllocator* other = GetOrCreateArena(next))
        {
            // Set just when the arena exists. Otherwise the thread keeps index 0 and may try to
            // move again the next time it finds the heap busy.
            g_ThreadHeapArena = next;
            arena = other;
        }
    }
    // Waits for the lock of the chosen arena. A thread that has already moved ends up here
    // whenever its own arena is busy; it does not move a second time.
    return arena->Allocate(size, align);
}

template <class UnderlyingAllocator> UnderlyingAllocator* DualThreadAllocator<UnderlyingAllocator>::FindArena(const void* p) const
{
    // The thread's own arena is asked first as the likeliest owner, and is then skipped in the
    // loop. Each Contains locks the arena it asks, so an early hit saves the other locks.
    int own = g_ThreadHeapArena;
    UnderlyingAllocator* first = GetArena(own);
    if (first->Contains(p))
        return first;
    int count = GetArenaCount();
    for (int i = 0; i < count; ++i)
    {
        UnderlyingAllocator* arena = m_Arenas[i].load(std::memory_order_acquire);
        if (arena != first && arena->Contains(p))
            return arena;
    }
    return nullptr;
}

// Small requests with an alignment of at most 16 try the buckets first. A null from the buckets is
// not a failure: the request then goes on to the heaps.
template <class UnderlyingAllocator> void* DualThreadAllocator<UnderlyingAllocator>::Allocate(size_t size, int align)
{
    if (m_BucketAllocator && align <= 16 && size <= m_BucketAllocator->GetMaxBucketSize())
    {
        if (void* p = m_BucketAllocator->Allocate(size, align))
            return p;
    }
    return AllocateInHeaps(size, align);
}

template <class UnderlyingAllocator> void* DualThreadAllocator<UnderlyingAllocator>::AllocateInHeaps(size_t size, int align)
{
    if (Thread::CurrentThreadIsMainThread())
    {
        ReleasePending();
        return m_MainAllocator->Allocate(size, align);
    }
    return AllocateInArena(size, align);
}

// Finds the owner by trying the candidates in turn: buckets, main heap (on the main thread), own
// arena, other arenas. Returns true when the block was released or queued, and also for null.
template <class UnderlyingAllocator> bool DualThreadAllocator<UnderlyingAllocator>::TryDeallocate(void* p)
{
    if (p == nullptr)
        return true;
    if (InBuckets(p))
    {
        m_BucketAllocator->DeallocateChecked(p);
        return true;
    }
    bool onMainThread = Thread::CurrentThreadIsMainThread();
    if (onMainThread && m_MainAllocator->TryDeallocate(p))
        return true;
    // Any thread releases blocks of the arenas at once (they lock), its own
    // arena's first.
    UnderlyingAllocator* own = GetArena(g_ThreadHeapArena);
    if (own->TryDeallocate(p))
        return true;
    int count = GetArenaCount();
    for (int i = 0; i < count; ++i)
    {
        UnderlyingAllocator* arena = m_Arenas[i].load(std::memory_order_acquire);
        if (arena != own && arena->TryDeallocate(p))
            return true;
    }
    // The main thread has tried its own heap above, so nothing is left to search. Other threads
    // still have to ask whether the block is the main heap's.
    if (onMainThread)
        return false;
    // Only the main thread touches its heap. A block that is not the main
    // heap's either belongs to another allocator: the caller searches on.
    if (!m_MainAllocator->Contains(p))
        return false;
    // The block stays allocated in the main heap, and counts in its totals, until the main thread
    // works through the queue.
    CreateDelayedDeletionManager()->AddPointerToMainThreadDealloc(p);
    return true;
}

// Three outcomes for a heap block: the main thread reallocates main-heap blocks in that heap,
// other threads reallocate arena blocks in their arena, and in the crossed cases the block moves
// to a heap of the calling thread. On failure the old block stays valid.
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
        return m_BucketAllocator->ReallocateInBucketsOrMove(p, size, align, this);

    bool onMainThread = Thread::CurrentThreadIsMainThread();
    if (onMainThread && m_MainAllocator->Contains(p))
        return m_MainAllocator->Reallocate(p, size, align);
    UnderlyingAllocator* arena = FindArena(p);
    // A block of an arena is reallocated there, from any thread.
    if (arena && !onMainThread)
        return arena->Reallocate(p, size, align);
    // Reached in the crossed cases: the main thread with an arena's block, or another thread with
    // a block of the main heap. A pointer that neither side owns yields null and is left
    // untouched.
    UnderlyingAllocator* owner = arena ? arena : (m_MainAllocator->Contains(p) ? m_MainAllocator : nullptr);
    if (owner == nullptr)
        return nullptr;
    size_t oldSize = owner->GetPtrSize(p);
    void* q = onMainThread ? m_MainAllocator->Allocate(size, align) : AllocateInArena(size, align);
    if (q == nullptr)
        return nullptr;
    // Copies the smaller of the two sizes: growing 100 bytes to 300 copies 100, shrinking to 40
    // copies 40.
    std::memcpy(q, p, oldSize < size ? oldSize : size);
    // Goes through the full release path, so a main-heap block given up by another thread is
    // queued, while an arena block is released at once.
    Deallocate(p);
    return q;
}

template <class UnderlyingAllocator> bool DualThreadAllocator<UnderlyingAllocator>::Contains(const void* p)
{
    if (InBuckets(p))
        return true;
    // The order does not change the answer; the calling thread's likelier heap is asked first.
    if (Thread::CurrentThreadIsMainThread())
        return m_MainAllocator->Contains(p) || FindArena(p) != nullptr;
    return FindArena(p) != nullptr || m_MainAllocator->Contains(p);
}

template <class UnderlyingAllocator> size_t DualThreadAllocator<UnderlyingAllocator>::GetPtrSize(const void* p)
{
    if (InBuckets(p))
        return m_BucketAllocator->GetPtrSize(p);
    if (Thread::CurrentThreadIsMainThread() && m_MainAllocator->Contains(p))
        return m_MainAllocator->GetPtrSize(p);
    if (UnderlyingAllocator* arena = FindArena(p))
        return arena->GetPtrSize(p);
    // Also reached by pointers that nobody here owns. DynamicHeapAllocator answers 0 for those.
    return m_MainAllocator->GetPtrSize(p);
}

template <class UnderlyingAllocator> bool DualThreadAllocator<UnderlyingAllocator>::CheckIntegrity()
{
    bool sound = true;
    int count = GetArenaCount();
    // The call stands before "&& sound" so that the remaining heaps are still checked after one
    // has failed.
    for (int i = 0; i < count; ++i)
        sound = m_Arenas[i].load(std::memory_order_acquire)->CheckIntegrity() && sound;
    // The main heap is checked on the main thread alone, since that thread changes blocks in it
    // without holding a lock.
    if (Thread::CurrentThreadIsMainThread())
        sound = m_MainAllocator->CheckIntegrity() && sound;
    return sound;
}

template <class UnderlyingAllocator> void DualThreadAllocator<UnderlyingAllocator>::FrameMaintenance(bool cleanup)
{
    // The queue may be emptied by the main thread only, so calls from other threads do nothing.
    if (!Thread::CurrentThreadIsMainThread())
        return;
    DelayedPointerDeletionManager* manager = GetDelayedDeletionManager();
    if (manager == nullptr)
        return;
    // Comes before DeallocateLocalMemory, so the queued blocks are dealt with before the manager
    // gives up its memory.
    manager->CleanupPendingMainThreadPointers();
    if (cleanup)
        manager->DeallocateLocalMemory();
}

template <class UnderlyingAllocator> void DualThreadAllocator<UnderlyingAllocator>::ThreadCleanup()
{
    if (!Thread::CurrentThreadIsMainThread())
        return;
    // Detaches the manager, empties its queue and then deletes it. A later release from another
    // thread makes a new manager through CreateDelayedDeletionManager.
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
    // Second look under the lock: of two threads that both saw null above, the later one finds the
    // manager made by the first instead of making another.
    DelayedPointerDeletionManager* manager = GetDelayedDeletionManager();
    if (manager == nullptr)
    {
        manager = ORVIK_NEW(DelayedPointerDeletionManager, kMemManager)(m_MainAllocator, m_ThreadAllocator);
        // Release order pairs with the acquire load in GetDelayedDeletionManager, so a thread that
        // sees the pointer also sees the constructed manager.
        m_DelayedDeletion.store(manager, std::memory_order_release);
    }
    return manager;
}

// Including files do not instantiate the template for this type themselves; they link against one
// explicit instantiation.
extern template class DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator>>;
