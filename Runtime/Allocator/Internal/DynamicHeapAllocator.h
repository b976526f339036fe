// General heap: blocks carved out of large pools by TLSF, with requests that
// no pool can serve taken straight from the system. A pool is given up as
// soon as its last block is released (its size leaves the reserved bytes);
// its pages go to the low-level allocator's pool pages (AllocatePool and
// FreePool), which may keep them mapped for the next pool for a while.
//
// A heap may serve its mid-size blocks by size class instead (see
// SizeClassRuns): then no block header, pool search or free-list neighbour is
// read for them, only the compact run table.
#pragma once

#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Allocator/Internal/AllocationHeader.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/BucketAllocator.h"
#include "Runtime/Allocator/Internal/LowLevelDefaultAllocator.h"
#include "Runtime/Allocator/Internal/SizeClassRuns.h"
#include "Runtime/Allocator/Internal/tlsf/tlsf.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

// AllocateLocking calls this after its own lock scope has ended, so that the printing does not
// prolong the lock it took.
void PrintDynamicHeapOutOfMemory();

// A request tries the buckets, then the size-class runs, then the pools, and last the system. A
// release recognises the owner by address in the same order, so no caller has to say where a block
// came from. The byte and allocation counters leave out the blocks served by the bucket allocator.
template <class LLAllocator> class DynamicHeapAllocator : public BaseAllocator
{
public:
    // Links embedded in the pool record. The list head is a bare node of the same type, so Unlink
    // and PushFront need no special case for the ends.
    struct ListNode
    {
        ListNode* next;
        ListNode* prev;
    };

    struct PoolList;

    // The bookkeeping record of one pool, kept outside the pool's own memory. It comes from
    // LLAllocator::Malloc without a constructor, so CreatePool has to set the fields before they
    // are read.
    struct PoolElement : ListNode
    {
        tlsf_t tlsfPool;
        void* memory;
        uint32_t size;
        // Live blocks in the pool. TryDeallocate gives the pool up when this reaches 0.
        uint32_t allocationCount;
        // tlsf_max_free_class after the pool's last change, and the pool's
        // place among the pools binned by the first level of that class.
        int maxFreeClass;
        // Index into the list's bins, or -1 while the pool is in none, for example when it has no
        // free block.
        int bin;
        // The list the pool was made for. It does not change, and the bin functions need it to
        // reach the right bins and bitmap.
        PoolList* list;
        PoolElement* binNext;
        PoolElement* binPrev;

        bool Contains(const void* p) const
        {
            uintptr_t address = reinterpret_cast<uintptr_t>(p);
            uintptr_t start = reinterpret_cast<uintptr_t>(memory);
            return address >= start && address < start + size;
        }
    };

    // binBitmap holds one bit for each bin in 32 bits, so this must not exceed 32.
    static const int kPoolBins = 25;

    // Circular list; the element after the head is the active pool. Its pools
    // are also binned by the first level of their largest free class, so that
    // a pool able to serve a request is found without trying them in turn.
    struct PoolList
    {
        ListNode head;
        // Bit b is set exactly while bins[b] is not empty. FindPoolInBins relies on this and takes
        // the first pool of a set bin without a null test.
        uint32_t binBitmap;
        PoolElement* bins[kPoolBins];
        PoolList() : binBitmap(0)
        {
            // A head that points to itself is the empty list; IsEmpty tests for just that.
            head.next = head.prev = &head;
            for (PoolElement*& bin : bins)
                bin = nullptr;
        }
        bool IsEmpty() const { return head.next == &head; }
        PoolElement* First() const { return IsEmpty() ? nullptr : static_cast<PoolElement*>(head.next); }
    };

    // Locking heaps serialise every operation; the others are used by one
    // thread and lock only around pool-list changes, so that other threads
    // may ask Contains and GetPtrSize.
    DynamicHeapAllocator(uint32_t poolIncrementSize, size_t splitLimit, bool useLocking, BucketAllocator* bucketAllocator,
                         const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int align) override { return AllocateLocking(size, align, m_UseLocking); }
    // Allocate for a caller that already holds the heap's lock (TryLock).
    void* AllocateWithLockHeld(size_t size, int align) { return AllocateLocking(size, align, false); }
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override { TryDeallocate(p); }
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    bool CheckIntegrity() override;
    void GetFreeBlockCount(int* counts, int length) override;
    void GetUsedBlockCount(int* counts, int length) override;

    // From now on blocks of SizeClassRuns' sizes come from its runs when it
    // can serve them (the pools take the rest). Called before the heap is
    // used; false when there is no memory for the run table's header.
    bool EnableSizeClasses(size_t rangeSize = SizeClassRuns::kDefaultRangeSize)
    {
        // A second call keeps the existing table and reports success, whatever range size it
        // passes.
        if (m_SizeClasses)
            return true;
        void* memory = LLAllocator::Malloc(sizeof(SizeClassRuns));
        if (memory == nullptr)
            return false;
        m_SizeClasses = new (memory) SizeClassRuns(rangeSize);
        // The table's header counts as bookkeeping, not as reserved memory; runs are added to the
        // reserved bytes as they come into use.
        Add(m_BookKeepingMemoryUsage, sizeof(SizeClassRuns));
        return true;
    }
    SizeClassRuns* GetSizeClasses() const { return m_SizeClasses; }

    // DualThreadAllocator reads these settings from its other-thread heap to build arenas that
    // behave alike.
    uint32_t GetPoolSize() const { return m_RequestedPoolSize; }
    size_t GetSplitLimit() const { return m_SplitLimit; }
    bool UsesLocking() const { return m_UseLocking; }
    // For a caller that wants to know whether the heap is busy before it
    // allocates: the lock is recursive, so Allocate may run while it is held.
    bool TryLock() { return m_DHAMutex.TryLock(); }
    void Unlock() { m_DHAMutex.Unlock(); }

    // A size equal to the split limit belongs to the large list. AllocateLocking passes the
    // rounded size, so with a limit of 1024 an unaligned request for 1010 bytes, rounded to 1024,
    // goes there too.
    PoolList& GetPoolList(size_t size) { return size < m_SplitLimit ? m_SmallTLSFPools : m_LargeTLSFPools; }
    PoolElement* GetActivePool(size_t size) { return GetPoolList(size).First(); }
    PoolElement* FindPoolFromPtr(const void* p);

    // The size TLSF is asked for: a multiple of the alignment, and from 33
    // bytes on a multiple of 2^(h - 5) (h = highest set bit), which lies on a
    // TLSF size-class boundary.
    static size_t RoundToClassBoundary(size_t size, size_t align);

private:
    // Record of one block taken straight from the system, allocated apart from the block itself.
    // userPtr lies inside systemBlock, behind the header and any padding, so systemBlock and
    // systemSize are what must be handed back.
    struct LargeAllocations
    {
        LargeAllocations* next;
        void* systemBlock;
        void* userPtr;
        size_t systemSize;
        size_t requestedSize;
    };

    // Scoped lock that may do nothing. The flag is kept from construction, so the destructor
    // unlocks exactly when the constructor locked.
    class OptionalLock
    {
    public:
        OptionalLock(Mutex& mutex, bool lock) : m_Mutex(mutex), m_Locked(lock)
        {
            if (m_Locked)
                m_Mutex.Lock();
        }
        ~OptionalLock()
        {
            if (m_Locked)
                m_Mutex.Unlock();
        }
        OptionalLock(const OptionalLock&) = delete;
        OptionalLock& operator=(const OptionalLock&) = delete;

    private:
        Mutex& m_Mutex;
        bool m_Locked;
    };

    // Leaves the node's own links as they were. The callers either push the node again, which
    // overwrites them, or free it.
    static void Unlink(ListNode* node)
    {
        node->prev->next = node->next;
        node->next->prev = node->prev;
    }
    static void PushFront(PoolList& list, ListNode* node)
    {
        node->next = list.head.next;
        node->prev = &list.head;
        // The old first node must be linked back before head.next is replaced. In an empty list
        // head.next is the head itself, so this sets head.prev.
        list.head.next->prev = node;
        list.head.next = node;
    }

    // A heap without locking is changed by the main thread, which may therefore read it without a
    // lock. Other threads take the lock, which pairs with the AutoLock scopes around changes to
    // the pool index and the large-block list.
    bool LocksForQuery() const { return m_UseLocking || !Thread::CurrentThreadIsMainThread(); }
    void* AllocateLocking(size_t size, int align, bool lock);
    // Under the heap's lock (when it locks).
    void* AllocateInRuns(size_t size, size_t align);
    // Asked before the heap's lock is taken, also by threads that do not own the heap.
    bool InRuns(const void* p) const { return m_SizeClasses && m_SizeClasses->Contains(p); }
    void* AllocateFromPools(PoolList& list, size_t realSize, size_t align);
    // Re-reads the pool's largest free class and moves it to its bin.
    static void UpdatePoolBin(PoolElement* pool);
    static void RemoveFromBin(PoolElement* pool);
    static PoolElement* FindPoolInBins(PoolList& list, int searchClass);
    PoolElement* CreatePool(PoolList& list, size_t realSize);
    void ReleasePool(PoolElement* pool);
    // The pools by address, for finding a block's pool by binary search.
    // Changed under m_DHAMutex.
    bool AddToPoolIndex(PoolElement* pool);
    void RemoveFromPoolIndex(PoolElement* pool);
    void* AllocateLarge(size_t size, size_t align, bool& systemFailed);
    LargeAllocations* FindLarge(const void* p) const;
    void WalkPools(tlsf_walker walker, void* user);

    BucketAllocator* m_BucketAllocator;
    size_t m_SplitLimit;
    PoolList m_SmallTLSFPools;
    PoolList m_LargeTLSFPools;
    // Must be recursive: in a locking heap, CreatePool, ReleasePool and AllocateLarge lock it
    // again while the calling operation already holds it.
    Mutex m_DHAMutex;
    bool m_UseLocking;
    uint32_t m_RequestedPoolSize;
    LargeAllocations* m_FirstLargeAllocation;
    // Start and end addresses in the index itself, so that the search reads
    // one small array and no pool element.
    struct PoolIndexEntry
    {
        uintptr_t start;
        uintptr_t end;
        PoolElement* pool;
    };
    // Sorted by start address. The pools do not overlap, so a binary search on the starts is
    // enough.
    PoolIndexEntry* m_PoolIndex;
    size_t m_PoolIndexCount;
    size_t m_PoolIndexCapacity;
    SizeClassRuns* m_SizeClasses;
};

template <class LLAllocator>
DynamicHeapAllocator<LLAllocator>::DynamicHeapAllocator(uint32_t poolIncrementSize, size_t splitLimit, bool useLocking,
                                                        BucketAllocator* bucketAllocator, const char* name)
    : BaseAllocator(name), m_BucketAllocator(bucketAllocator), m_SplitLimit(splitLimit), m_UseLocking(useLocking),
      m_RequestedPoolSize(poolIncrementSize), m_FirstLargeAllocation(nullptr), m_PoolIndex(nullptr), m_PoolIndexCount(0),
      m_PoolIndexCapacity(0), m_SizeClasses(nullptr)
{
}

// Gives all memory back, including pools and large blocks that still hold live allocations;
// pointers into them are invalid afterwards.
template <class LLAllocator> DynamicHeapAllocator<LLAllocator>::~DynamicHeapAllocator()
{
    Mutex::AutoLock lock(m_DHAMutex);
    for (PoolList* list : {&m_SmallTLSFPools, &m_LargeTLSFPools})
    {
        while (!list->IsEmpty())
        {
            PoolElement* pool = list->First();
            Unlink(pool);
            // Must come before FreePool, because tlsf_create placed the pool's control data in
            // that memory.
            tlsf_destroy(pool->tlsfPool);
            LLAllocator::FreePool(pool->memory, pool->size);
            LLAllocator::Free(pool, sizeof(PoolElement));
        }
    }
    while (m_FirstLargeAllocation)
    {
        LargeAllocations* large = m_FirstLargeAllocation;
        // The next link is read before the record holding it is freed.
        m_FirstLargeAllocation = large->next;
        LLAllocator::Free(large->systemBlock, large->systemSize);
        LLAllocator::Free(large, sizeof(LargeAllocations));
    }
    // Freed by capacity, not by count, since that is the size it was allocated with.
    if (m_PoolIndex)
        LLAllocator::Free(m_PoolIndex, m_PoolIndexCapacity * sizeof(PoolIndexEntry));
    if (m_SizeClasses)
    {
        m_SizeClasses->~SizeClassRuns();
        LLAllocator::Free(m_SizeClasses, sizeof(SizeClassRuns));
    }
}

template <class LLAllocator> size_t DynamicHeapAllocator<LLAllocator>::RoundToClassBoundary(size_t size, size_t align)
{
    size_t realSize = AlignSize(size, align);
    // Below 32 the shift further down would be negative. Example above the limit: 5000 with
    // alignment 16 becomes 5008, whose highest bit is 12, so it is rounded to a multiple of 128,
    // which is 5120. Both steps are powers of two, so the result stays a multiple of the
    // alignment.
    if (realSize >= 33)
    {
        int highest = 63 - __builtin_clzll(realSize);
        realSize = AlignSize(realSize, size_t(1) << (highest - 5));
    }
    return realSize;
}

// With locking false nothing is locked here, either because the caller holds the lock or because
// the heap belongs to one thread.
template <class LLAllocator> void* DynamicHeapAllocator<LLAllocator>::AllocateLocking(size_t size, int align, bool locking)
{
    if (size >= kMaxAllocationSize)
        return nullptr;
    // A request for 0 bytes gets a real block, which has to be released like any other.
    if (size == 0)
        size = 1;
    size_t alignment = align < 1 ? 1 : static_cast<size_t>(align);
    if (m_BucketAllocator && alignment <= 16 && size <= m_BucketAllocator->GetMaxBucketSize())
    {
        if (void* p = m_BucketAllocator->Allocate(size, static_cast<int>(alignment)))
            return p;
    }

    // One comparison tests both ends of the range: a size below kMinClassedSize wraps round to a
    // huge unsigned value and fails too.
    if (m_SizeClasses && size - SizeClassRuns::kMinClassedSize <= SizeClassRuns::kMaxClassedSize - SizeClassRuns::kMinClassedSize)
    {
        OptionalLock lock(m_DHAMutex, locking);
        if (void* p = AllocateInRuns(size, alignment))
            return p;
    }

    // Carries the failure out of the locked scope, so that the message is printed after it.
    bool systemFailed = false;
    void* p = nullptr;
    {
        OptionalLock lock(m_DHAMutex, locking);
        // The pools are asked for the rounded size, while AllocateLarge below receives the
        // original one, as it has no size classes to meet.
        size_t realSize = RoundToClassBoundary(size, alignment);
        PoolList& list = GetPoolList(realSize);
        p = AllocateFromPools(list, realSize, alignment);
        if (p == nullptr)
            p = AllocateLarge(size, alignment, systemFailed);
        if (p)
        {
            // A plain load and store suffices, since changes are serialised by the lock or made by
            // a single thread. The atomic is there for readers on other threads.
            m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            UpdatePeak();
        }
    }
    if (systemFailed)
        PrintDynamicHeapOutOfMemory();
    return p;
}

// Takes the request's block from a run, or returns null so that the pools serve it. The caller
// holds the lock when the heap uses one.
template <class LLAllocator> void* DynamicHeapAllocator<LLAllocator>::AllocateInRuns(size_t size, size_t align)
{
    // Comparing the number of used runs before and after shows whether this allocation brought a
    // new run into use; just then the reserved bytes grow by a run.
    size_t runs = m_SizeClasses->GetUsedRunCount();
    size_t slotSize;
    void* p = m_SizeClasses->Allocate(size, align, slotSize);
    if (p == nullptr)
        return nullptr;
    if (m_SizeClasses->GetUsedRunCount() != runs)
        Add(m_TotalReservedBytes, SizeClassRuns::kRunSize);
    // Counts the whole slot, not the requested size. TryDeallocate subtracts the slot size as
    // well, so the two cancel out.
    Add(m_TotalAllocatedBytes, slotSize);
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    UpdatePeak();
    return p;
}

template <class LLAllocator> void* DynamicHeapAllocator<LLAllocator>::AllocateFromPools(PoolList& list, size_t realSize, size_t align)
{
    // A block as large as a pool cannot fit beside the pool's control data. Null sends the request
    // on to AllocateLarge.
    if (realSize >= m_RequestedPoolSize)
        return nullptr;

    // Pools whose largest free class is below the request's are skipped
    // without asking them: the answer would be no.
    int searchClass = tlsf_search_class(align, realSize);
    PoolElement* active = list.First();
    void* p = active && active->maxFreeClass >= searchClass ? tlsf_memalign(active->tlsfPool, align, realSize) : nullptr;
    PoolElement* owner = active;
    // Requests of a quarter pool or more get just the one try in the active pool, then go to the
    // system. With 1 MiB pools, 200 KiB may search the bins and open a new pool, while 300 KiB may
    // not.
    if (p == nullptr && realSize < m_RequestedPoolSize / 4)
    {
        owner = nullptr;
        if (PoolElement* pool = FindPoolInBins(list, searchClass))
        {
            p = tlsf_memalign(pool->tlsfPool, align, realSize);
            if (p)
            {
                Mutex::AutoLock lock(m_DHAMutex);
                // Moving the pool to the front makes it the active one, so following requests try
                // it first.
                Unlink(pool);
                PushFront(list, pool);
                owner = pool;
            }
        }
        // Reached when no binned pool qualifies or when the chosen one could not serve the request
        // after all; the other pools are not tried in turn.
        if (p == nullptr)
        {
            owner = CreatePool(list, realSize);
            if (owner)
                p = tlsf_memalign(owner->tlsfPool, align, realSize);
        }
    }
    if (p)
    {
        ++owner->allocationCount;
        // The allocation may have used up the pool's largest free block, so the bin has to be
        // brought up to date before the next search.
        UpdatePoolBin(owner);
        // The block's real size may exceed realSize. TryDeallocate reads it from the block in the
        // same way, so the total returns to its old value.
        Add(m_TotalAllocatedBytes, tlsf_block_size(p));
    }
    return p;
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::RemoveFromBin(PoolElement* pool)
{
    // Nothing to do for a pool in no bin, so this may be called for any pool whose bin field is
    // set.
    if (pool->bin < 0)
        return;
    // Without a predecessor the pool is the first of its bin, so the bin itself must point to the
    // next one.
    if (pool->binPrev)
        pool->binPrev->binNext = pool->binNext;
    else
        pool->list->bins[pool->bin] = pool->binNext;
    if (pool->binNext)
        pool->binNext->binPrev = pool->binPrev;
    // Clears the bit once the bin has become empty; otherwise FindPoolInBins would return null for
    // a bin it believes to be filled.
    if (pool->list->bins[pool->bin] == nullptr)
        pool->list->binBitmap &= ~(1u << pool->bin);
    pool->bin = -1;
}

// Must follow every change to a pool's blocks, since the searches trust maxFreeClass without
// asking TLSF.
template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::UpdatePoolBin(PoolElement* pool)
{
    pool->maxFreeClass = tlsf_max_free_class(pool->tlsfPool);
    // There are 32 classes to a bin: class 70 goes to bin 2, which holds classes 64 to 95. A
    // negative class means no free block and no bin.
    int bin = pool->maxFreeClass < 0 ? -1 : pool->maxFreeClass / 32;
    // maxFreeClass has been stored already, so a change within the same bin still counts in the
    // comparison FindPoolInBins makes.
    if (bin == pool->bin)
        return;
    RemoveFromBin(pool);
    // A pool with no valid bin stays out of the bins. It can then be used just as the active pool,
    // until a release brings it back.
    if (bin < 0 || bin >= kPoolBins)
        return;
    PoolList* list = pool->list;
    pool->bin = bin;
    pool->binPrev = nullptr;
    pool->binNext = list->bins[bin];
    if (pool->binNext)
        pool->binNext->binPrev = pool;
    list->bins[bin] = pool;
    list->binBitmap |= 1u << bin;
}

template <class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolElement* DynamicHeapAllocator<LLAllocator>::FindPoolInBins(PoolList& list, int searchClass)
{
    if (searchClass < 0 || searchClass / 32 >= kPoolBins)
        return nullptr;
    int searchBin = searchClass / 32;
    // Any pool of a higher bin can serve the request; within the request's
    // own bin the second level decides.
    uint32_t higher = searchBin + 1 < 32 ? list.binBitmap & (~0u << (searchBin + 1)) : 0;
    if (higher)
        return list.bins[__builtin_ctz(higher)];
    for (PoolElement* pool = list.bins[searchBin]; pool; pool = pool->binNext)
    {
        if (pool->maxFreeClass >= searchClass)
            return pool;
    }
    return nullptr;
}

// Makes a pool for the list and puts it in front as the active one. On any failure the steps taken
// so far are undone and null is returned, so the request falls through to AllocateLarge.
template <class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolElement* DynamicHeapAllocator<LLAllocator>::CreatePool(PoolList& list, size_t realSize)
{
    size_t request = m_RequestedPoolSize;
    if (request < tlsf_min_pool_bytes())
        return nullptr;
    void* memory = nullptr;
    for (;;)
    {
        memory = LLAllocator::AllocatePool(request);
        if (memory)
            break;
        size_t half = request / 2;
        // When the system refuses, the pool size is halved while it stays above twice the request.
        // For 100 KiB and 1 MiB pools it tries 1024, 512 and 256 KiB, then gives up, as 128 is not
        // above 200.
        if (half <= 2 * realSize || half < tlsf_min_pool_bytes())
            return nullptr;
        request = half;
    }
    PoolElement* pool = static_cast<PoolElement*>(LLAllocator::Malloc(sizeof(PoolElement)));
    tlsf_t control = pool ? tlsf_create(memory, request) : nullptr;
    // Covers both a missing record and a failed tlsf_create; the record is freed just when it
    // exists.
    if (control == nullptr)
    {
        if (pool)
            LLAllocator::Free(pool, sizeof(PoolElement));
        LLAllocator::FreePool(memory, request);
        return nullptr;
    }
    pool->tlsfPool = control;
    pool->memory = memory;
    pool->size = static_cast<uint32_t>(request);
    pool->allocationCount = 0;
    pool->list = &list;
    // Must be set, along with list, before UpdatePoolBin. That function compares bin and
    // RemoveFromBin acts on it, and the raw memory holds no defined value.
    pool->bin = -1;
    pool->binNext = pool->binPrev = nullptr;
    UpdatePoolBin(pool);
    {
        Mutex::AutoLock lock(m_DHAMutex);
        // The index comes first: a pool missing from it could hand out blocks that FindPoolFromPtr
        // would not find on release.
        if (AddToPoolIndex(pool))
        {
            PushFront(list, pool);
            // Counts the size really obtained, which may be smaller than m_RequestedPoolSize after
            // halving. ReleasePool subtracts the same value from pool->size.
            Add(m_TotalReservedBytes, request);
            return pool;
        }
    }
    // The pool was binned above, so it must leave its bin before its memory goes; otherwise the
    // list would keep a dangling pointer.
    RemoveFromBin(pool);
    tlsf_destroy(control);
    LLAllocator::FreePool(memory, request);
    LLAllocator::Free(pool, sizeof(PoolElement));
    return nullptr;
}

template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::AddToPoolIndex(PoolElement* pool)
{
    if (m_PoolIndexCount == m_PoolIndexCapacity)
    {
        // Capacity grows 16, 32, 64 and so on. If the larger array cannot be had, the old one
        // stays in place unchanged and the pool is refused.
        size_t capacity = m_PoolIndexCapacity ? m_PoolIndexCapacity * 2 : 16;
        PoolIndexEntry* grown = static_cast<PoolIndexEntry*>(LLAllocator::Malloc(capacity * sizeof(PoolIndexEntry)));
        if (grown == nullptr)
            return false;
        if (m_PoolIndexCount)
            std::memcpy(grown, m_PoolIndex, m_PoolIndexCount * sizeof(PoolIndexEntry));
        if (m_PoolIndex)
            LLAllocator::Free(m_PoolIndex, m_PoolIndexCapacity * sizeof(PoolIndexEntry));
        m_PoolIndex = grown;
        m_PoolIndexCapacity = capacity;
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(pool->memory);
    size_t position = m_PoolIndexCount;
    // Shifts the entries with higher starts up by one to keep the order. Inserting 0x3000 among
    // 0x1000 and 0x5000 moves 0x5000 to slot 2 and puts the new entry in slot 1.
    while (position > 0 && m_PoolIndex[position - 1].start > start)
    {
        m_PoolIndex[position] = m_PoolIndex[position - 1];
        --position;
    }
    m_PoolIndex[position] = {start, start + pool->size, pool};
    ++m_PoolIndexCount;
    return true;
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::RemoveFromPoolIndex(PoolElement* pool)
{
    for (size_t i = 0; i < m_PoolIndexCount; ++i)
    {
        if (m_PoolIndex[i].pool == pool)
        {
            // The ranges overlap, hence memmove. It closes the gap and keeps the order; the
            // capacity is not reduced.
            std::memmove(m_PoolIndex + i, m_PoolIndex + i + 1, (m_PoolIndexCount - i - 1) * sizeof(PoolIndexEntry));
            --m_PoolIndexCount;
            return;
        }
    }
}

// Called when the pool's last block has been released. The caller must not use the pool
// afterwards, as its record is freed too.
template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::ReleasePool(PoolElement* pool)
{
    {
        Mutex::AutoLock lock(m_DHAMutex);
        Unlink(pool);
        // Done under the lock and before the memory is freed, so that a Contains or GetPtrSize
        // from another thread cannot be led to a pool that is gone.
        RemoveFromPoolIndex(pool);
    }
    RemoveFromBin(pool);
    tlsf_destroy(pool->tlsfPool);
    LLAllocator::FreePool(pool->memory, pool->size);
    // Reads pool->size, so it has to come before the record is freed.
    Sub(m_TotalReservedBytes, pool->size);
    LLAllocator::Free(pool, sizeof(PoolElement));
}

// Takes a block straight from the system and enters it in the large list. systemFailed is set just
// when the system had no memory. AllocateLocking counts the allocation, so m_NumAllocations is not
// touched here.
template <class LLAllocator> void* DynamicHeapAllocator<LLAllocator>::AllocateLarge(size_t size, size_t align, bool& systemFailed)
{
    LargeAllocations* large = static_cast<LargeAllocations*>(LLAllocator::Malloc(sizeof(LargeAllocations)));
    if (large == nullptr)
    {
        systemFailed = true;
        return nullptr;
    }
    // The system size adds the header and alignment padding to the request.
    size_t systemSize = AllocationSizeHeader::CalculateNeededAllocationSize(size, align);
    void* systemBlock = LLAllocator::Malloc(systemSize);
    if (systemBlock == nullptr)
    {
        LLAllocator::Free(large, sizeof(LargeAllocations));
        systemFailed = true;
        return nullptr;
    }
    large->systemBlock = systemBlock;
    large->systemSize = systemSize;
    large->requestedSize = size;
    large->userPtr = AllocationSizeHeader::Init(systemBlock, size, align);
    {
        Mutex::AutoLock lock(m_DHAMutex);
        large->next = m_FirstLargeAllocation;
        m_FirstLargeAllocation = large;
    }
    Add(m_TotalAllocatedBytes, size);
    Add(m_TotalReservedBytes, size);
    // The extra bytes count as bookkeeping. If 1000 bytes need 1032 from the system, allocated and
    // reserved each grow by 1000 and bookkeeping by 32.
    Add(m_BookKeepingMemoryUsage, systemSize - size);
    return large->userPtr;
}

template <class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::LargeAllocations* DynamicHeapAllocator<LLAllocator>::FindLarge(const void* p) const
{
    for (LargeAllocations* large = m_FirstLargeAllocation; large; large = large->next)
    {
        // Matches the exact pointer handed out; an address inside a large block is not found.
        // FindPoolFromPtr, in contrast, accepts any address within a pool.
        if (large->userPtr == p)
            return large;
    }
    return nullptr;
}

template <class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolElement* DynamicHeapAllocator<LLAllocator>::FindPoolFromPtr(const void* p)
{
    // The last pool starting at or below p is the only one that may hold it.
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    size_t low = 0;
    size_t high = m_PoolIndexCount;
    // Entries below low start at or below the address, entries from high on start above it. With
    // starts 0x1000, 0x3000 and 0x8000, address 0x3500 ends with low at 2, so entry 1 is the
    // candidate.
    while (low < high)
    {
        size_t middle = (low + high) / 2;
        if (m_PoolIndex[middle].start <= address)
            low = middle + 1;
        else
            high = middle;
    }
    // The address lies below the first pool, or there is no pool at all.
    if (low == 0)
        return nullptr;
    const PoolIndexEntry& entry = m_PoolIndex[low - 1];
    // The end still has to be tested, because the address may fall into the gap between two pools.
    return address < entry.end ? entry.pool : nullptr;
}

// Returns false just when the pointer is in none of the heap's parts, which lets
// DualThreadAllocator try the next heap. Null counts as released.
template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::TryDeallocate(void* p)
{
    if (p == nullptr)
        return true;
    if (m_BucketAllocator && m_BucketAllocator->Contains(p))
    {
        m_BucketAllocator->Deallocate(p);
        return true;
    }
    if (InRuns(p))
    {
        OptionalLock lock(m_DHAMutex, m_UseLocking);
        size_t runs = m_SizeClasses->GetUsedRunCount();
        size_t slotSize = m_SizeClasses->Deallocate(p);
        // A slot size of 0 means that nothing was released, so the counters stay as they are. The
        // result is still true, since the address belongs to this heap's runs.
        if (slotSize)
        {
            Sub(m_TotalAllocatedBytes, slotSize);
            m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
            if (m_SizeClasses->GetUsedRunCount() != runs)
                Sub(m_TotalReservedBytes, SizeClassRuns::kRunSize);
        }
        return true;
    }

    OptionalLock lock(m_DHAMutex, m_UseLocking);
    if (PoolElement* pool = FindPoolFromPtr(p))
    {
        // Must be read before tlsf_free, after which the block may have been merged with its
        // neighbours.
        Sub(m_TotalAllocatedBytes, tlsf_block_size(p));
        m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        tlsf_free(pool->tlsfPool, p);
        // An empty pool goes back at once. Otherwise the freed block may have raised the largest
        // free class, and the pool may move to a higher bin.
        if (--pool->allocationCount == 0)
            ReleasePool(pool);
        else
            UpdatePoolBin(pool);
        return true;
    }

    // Needed by heaps that do not lock, because the list changes below and other threads may be
    // walking it in FindLarge. In a locking heap it just locks once more.
    Mutex::AutoLock listLock(m_DHAMutex);
    // Walks the links rather than the records, so the first record is unlinked in the same way as
    // any other.
    LargeAllocations** link = &m_FirstLargeAllocation;
    while (*link && (*link)->userPtr != p)
        link = &(*link)->next;
    LargeAllocations* large = *link;
    if (large == nullptr)
        return false;
    *link = large->next;
    // Mirrors the three additions in AllocateLarge, with the requested size and the overhead kept
    // apart.
    Sub(m_TotalAllocatedBytes, large->requestedSize);
    Sub(m_TotalReservedBytes, large->requestedSize);
    Sub(m_BookKeepingMemoryUsage, large->systemSize - large->requestedSize);
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    LLAllocator::Free(large->systemBlock, large->systemSize);
    LLAllocator::Free(large, sizeof(LargeAllocations));
    return true;
}

// Tries to keep the block in its run slot or its pool, and otherwise allocates, copies and
// releases. Null with a non-zero size means failure, and the old block is then still valid.
template <class LLAllocator> void* DynamicHeapAllocator<LLAllocator>::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }
    if (size >= kMaxAllocationSize)
        return nullptr;
    size_t alignment = align < 1 ? 1 : static_cast<size_t>(align);

    if (m_BucketAllocator && m_BucketAllocator->Contains(p))
        return m_BucketAllocator->ReallocateInBucketsOrMove(p, size, align, this);

    size_t oldSize = 0;
    if (InRuns(p))
    {
        // Stays where it is while the new size rounds to the same class.
        oldSize = m_SizeClasses->GetSlotSize(p);
        if (oldSize == 0)
            return nullptr; // released already
        int sizeClass = SizeClassRuns::GetClass(size);
        // The class must also satisfy the requested alignment; a slot of the right size that is
        // not aligned enough has to be moved.
        if (sizeClass >= 0 && SizeClassRuns::GetClassSize(sizeClass) == oldSize && alignment <= SizeClassRuns::GetClassAlignment(sizeClass))
            return p;
    }
    else
    {
        OptionalLock lock(m_DHAMutex, m_UseLocking);
        if (PoolElement* pool = FindPoolFromPtr(p))
        {
            size_t oldBlockSize = tlsf_block_size(p);
            void* q = tlsf_realloc_align(pool->tlsfPool, p, alignment, AlignSize(size, alignment));
            // Done whether or not the call succeeded, so that the bin matches the pool's state in
            // both cases.
            UpdatePoolBin(pool);
            if (q)
            {
                size_t newBlockSize = tlsf_block_size(q);
                Add(m_TotalAllocatedBytes, newBlockSize);
                UpdatePeak();
                Sub(m_TotalAllocatedBytes, oldBlockSize);
                return q;
            }
            oldSize = oldBlockSize;
        }
        else
        {
            // A large block has no way to change size in place, so it is moved even when it
            // shrinks.
            LargeAllocations* large;
            {
                Mutex::AutoLock listLock(m_DHAMutex);
                large = FindLarge(p);
            }
            if (large == nullptr)
                return nullptr; // not a block of this heap
            oldSize = large->requestedSize;
        }
    }

    // Takes the full allocation route, so a resized block may change its kind, for example from a
    // pool block to a run slot or a large block.
    void* q = Allocate(size, align);
    if (q == nullptr)
        return nullptr;
    // Copies no more than either block holds. For run and pool blocks oldSize is the whole slot or
    // block, which may be more than was first requested.
    std::memcpy(q, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return q;
}

// Buckets and runs are recognised by address without the heap's lock; the pool index and the large
// list are read under it when LocksForQuery asks for that.
template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::Contains(const void* p)
{
    if (m_BucketAllocator && m_BucketAllocator->Contains(p))
        return true;
    if (InRuns(p))
        return true;
    OptionalLock lock(m_DHAMutex, LocksForQuery());
    return FindPoolFromPtr(p) != nullptr || FindLarge(p) != nullptr;
}

// Gives the usable size for run and pool blocks but the requested size for large ones, and 0 for a
// pointer the heap does not own. For a pool block, p must be the block's start, since
// tlsf_block_size reads the header in front of it.
template <class LLAllocator> size_t DynamicHeapAllocator<LLAllocator>::GetPtrSize(const void* p)
{
    if (m_BucketAllocator && m_BucketAllocator->Contains(p))
        return m_BucketAllocator->GetPtrSize(p);
    if (InRuns(p))
        return m_SizeClasses->GetSlotSize(p);
    OptionalLock lock(m_DHAMutex, LocksForQuery());
    if (FindPoolFromPtr(p))
        return tlsf_block_size(p);
    if (LargeAllocations* large = FindLarge(p))
        return large->requestedSize;
    return 0;
}

// Visits the pools of both lists and leaves out runs and large blocks, which the callers treat
// themselves where they need them. The caller holds the lock if one is required.
template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::WalkPools(tlsf_walker walker, void* user)
{
    for (PoolList* list : {&m_SmallTLSFPools, &m_LargeTLSFPools})
    {
        for (ListNode* node = list->head.next; node != &list->head; node = node->next)
            tlsf_walk_heap(static_cast<PoolElement*>(node)->tlsfPool, walker, user);
    }
}

template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::CheckIntegrity()
{
    OptionalLock lock(m_DHAMutex, LocksForQuery());
    bool sound = true;
    for (PoolList* list : {&m_SmallTLSFPools, &m_LargeTLSFPools})
    {
        // The check stands before "&& sound", so the remaining pools are examined even after one
        // has failed.
        for (ListNode* node = list->head.next; node != &list->head; node = node->next)
            sound = tlsf_check_heap(static_cast<PoolElement*>(node)->tlsfPool) == 0 && sound;
    }
    if (m_SizeClasses)
        sound = m_SizeClasses->CheckIntegrity() && sound;
    WalkPools(tlsf_null_walker, nullptr);
    return sound;
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::GetFreeBlockCount(int* counts, int length)
{
    OptionalLock lock(m_DHAMutex, LocksForQuery());
    TlsfBlockHistogram histogram = {counts, length};
    WalkPools(tlsf_count_free_blocks, &histogram);
    // Free run slots go through the same counting function as TLSF blocks, so both kinds end up in
    // one histogram. Large blocks are never free and do not appear.
    if (m_SizeClasses)
        m_SizeClasses->WalkSlots(tlsf_count_free_blocks, &histogram);
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::GetUsedBlockCount(int* counts, int length)
{
    OptionalLock lock(m_DHAMutex, LocksForQuery());
    TlsfBlockHistogram histogram = {counts, length};
    WalkPools(tlsf_count_used_blocks, &histogram);
    // Used slots are added to the same histogram. Large blocks are not walked, so they are missing
    // from these counts.
    if (m_SizeClasses)
        m_SizeClasses->WalkSlots(tlsf_count_used_blocks, &histogram);
}

// The matching definition is in DynamicHeapAllocator.cpp; including files do not instantiate this
// heap again.
extern template class DynamicHeapAllocator<LowLevelAllocator>;
