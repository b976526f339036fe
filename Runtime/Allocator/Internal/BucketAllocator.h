// Lock-free pool of small fixed-size blocks. Blocks live in 16 KiB pages
// carved from a few large blocks; a page's first 4 bytes hold the bucket size
// of its blocks, so a block's bucket is found from its address alone. Free
// blocks sit on a tagged lock-free stack per bucket.
//
// In front of the shared stacks every thread keeps a small cache of free
// blocks per bucket, so that a thread's allocations and releases take no
// atomic read-modify-write and no lock while its cache has blocks (or room).
// A block has no owning thread: a release on any thread goes to that thread's
// cache. Caches take and give back blocks in batches, and are emptied when
// their thread ends or calls ThreadCleanup. Each cache counts the blocks its
// thread took and released; the totals add these counts to the shared ones
// when they are read, so they are exact whenever no thread is allocating.
#pragma once

#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Mutex.h"

class BucketAllocator;

// Buckets beyond this many are served without the thread caches.
const int kBucketCacheSlots = 16;

// One thread's free blocks and counts for one allocator. Only its thread
// touches the bins; the counts are written by its thread alone and read by
// whoever reads the totals (under s_CacheLock, which keeps the cache alive).
struct BucketThreadCache
{
    struct Bin
    {
        AtomicNode* head;
        int count;
    };

    // Null once the allocator is gone; the thread then frees the cache.
    std::atomic<BucketAllocator*> owner;
    BucketThreadCache* nextOfThread;
    BucketThreadCache* nextOfAllocator;
    BucketThreadCache* prevOfAllocator;
    Bin bins[kBucketCacheSlots];
    // Blocks this thread took from the cache minus those it released into it.
    std::atomic<int64_t> used[kBucketCacheSlots];
    // The highest used count of the bucket this thread has seen, counting the
    // other threads' blocks as they stood at its last refill.
    std::atomic<int64_t> peak[kBucketCacheSlots];
    int64_t others[kBucketCacheSlots];

    void CountAllocation(int index)
    {
        int64_t count = used[index].load(std::memory_order_relaxed) + 1;
        used[index].store(count, std::memory_order_relaxed);
        if (count + others[index] > peak[index].load(std::memory_order_relaxed))
            peak[index].store(count + others[index], std::memory_order_relaxed);
    }
    void CountRelease(int index) { used[index].store(used[index].load(std::memory_order_relaxed) - 1, std::memory_order_relaxed); }
};

// The cache the calling thread used last (of any bucket allocator).
extern constinit thread_local BucketThreadCache* g_LastBucketThreadCache;

class BucketAllocator final : public BaseAllocator
{
public:
    static const size_t kPageSize = 16 * 1024;
    static const int kMaxLargeBlocksCount = 16;
    static const int kCachedBucketsCount = kBucketCacheSlots;
    // A cache takes this many blocks from its bucket at a time, and gives back
    // as many when it holds twice as many.
    static const int kCacheBatch = 32;

    BucketAllocator(const char* name, size_t bucketGranularity, int bucketsCount, size_t largeBlockSize, int maxLargeBlocksCount);
    ~BucketAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) override { return IsInLargeBlocks(p); }
    size_t GetPtrSize(const void* p) override { return IsInLargeBlocks(p) ? GetBucketSizeOf(p) : 0; }

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override { return 0; }
    uint32_t GetNumberOfAllocations() const override;

    // Gives the calling thread's cached blocks back to their buckets and adds
    // its counts to the shared ones.
    void ThreadCleanup() override;
    // Free blocks held in the calling thread's cache.
    int GetThreadCachedBlockCount() const;

    // The fast paths of Allocate and Deallocate, for callers that checked the
    // size and alignment: a block of the calling thread's cache, or null; a
    // release into it, or false when the cache is not at hand or full.
    void* TryAllocateCached(int index)
    {
        BucketThreadCache* cache = g_LastBucketThreadCache;
        if (__builtin_expect(cache == nullptr || cache->owner.load(std::memory_order_relaxed) != this || index >= kCachedBucketsCount, 0))
            return nullptr;
        BucketThreadCache::Bin& bin = cache->bins[index];
        AtomicNode* node = bin.head;
        if (__builtin_expect(node == nullptr, 0))
            return nullptr;
        bin.head = node->_next;
        --bin.count;
        cache->CountAllocation(index);
        return node;
    }
    bool TryDeallocateCached(void* p, int index)
    {
        BucketThreadCache* cache = g_LastBucketThreadCache;
        if (__builtin_expect(cache == nullptr || cache->owner.load(std::memory_order_relaxed) != this || index >= kCachedBucketsCount, 0))
            return false;
        BucketThreadCache::Bin& bin = cache->bins[index];
        if (__builtin_expect(bin.count >= 2 * kCacheBatch, 0))
            return false;
        AtomicNode* node = static_cast<AtomicNode*>(p);
        node->_next = bin.head;
        bin.head = node;
        ++bin.count;
        cache->CountRelease(index);
        return true;
    }
    int GetBucketIndex(size_t size) const { return size ? static_cast<int>((size - 1) >> m_BucketGranularityBits) : 0; }
    int GetBucketIndexOf(const void* p) const { return static_cast<int>((GetBucketSizeOf(p) - 1) >> m_BucketGranularityBits); }
    // Allocate without the size and alignment checks, for callers that made them.
    void* AllocateChecked(size_t size)
    {
        int index = GetBucketIndex(size);
        if (void* p = TryAllocateCached(index))
            return p;
        return AllocateSlow(index);
    }

    // Reallocate of one of its blocks for an allocator that serves small
    // blocks from the buckets first: within the buckets when the new size fits
    // one, otherwise (or when no bucket block can be had) moved into a block of
    // owner->Allocate. Null when that fails; the old block then stays.
    void* ReallocateInBucketsOrMove(void* p, size_t size, int align, BaseAllocator* owner);
    // Deallocate of a block known to lie in the large blocks.
    void DeallocateChecked(void* p)
    {
        int index = GetBucketIndexOf(p);
        if (!TryDeallocateCached(p, index))
            DeallocateSlow(p, index);
    }

    size_t GetMaxBucketSize() const { return m_MaxBucketSize; }
    size_t GetBucketGranularity() const { return m_BucketGranularity; }
    size_t GetRealBucketSize(size_t size) const { return (size + 15) & ~size_t(15); }
    int GetLargeBlockCount() const { return m_LargeBlocksCount.load(std::memory_order_acquire); }

    bool IsInLargeBlocks(const void* p) const
    {
        int count = m_LargeBlocksCount.load(std::memory_order_acquire);
        const char* address = static_cast<const char*>(p);
        for (int i = 0; i < count; ++i)
        {
            if (address >= m_LargeBlocks[i].start && address < m_LargeBlocks[i].end)
                return true;
        }
        return false;
    }

private:
    struct LargeBlock
    {
        char* start;
        char* end;
        char* firstPage;
    };

    struct alignas(64) Buckets
    {
        AtomicStack available;
        std::atomic<int> usedCount{0};
        std::atomic<int> growCount{0};
        std::atomic<int> peakUsedCount{0};
        std::atomic<int> canGrow{1};
        int bucketSize = 0;
        int realBucketSize = 0;
        Mutex growMutex;
    };

    size_t GetBucketSizeOf(const void* p) const
    {
        uintptr_t page = reinterpret_cast<uintptr_t>(p) & ~(uintptr_t(kPageSize) - 1);
        return *reinterpret_cast<const uint32_t*>(page);
    }
    Buckets* GetBucketOf(const void* p) const { return m_Buckets[(GetBucketSizeOf(p) - 1) >> m_BucketGranularityBits]; }

    friend struct BucketThreadCache;

    // The shared path: a block from the bucket's stack (growing it when
    // empty), counted in the bucket's own counters.
    void* AllocateShared(int index);
    void DeallocateShared(void* p, int index);
    AtomicNode* PopOrGrow(Buckets* bucket);
    void* AllocateSlow(int index);
    void DeallocateSlow(void* p, int index);
    BucketThreadCache* FindThreadCache();
    // The calling thread's caches of this allocator are freed, the others are
    // cut loose and freed by their threads.
    void DetachThreadCaches();
    // Used count of a bucket with every cache's count added (under the cache lock).
    int64_t CountUsed(int index) const;

    bool AddLargeBlock();
    bool AddMoreBuckets(Buckets* bucket);
    void AddBlockToBuckets(Buckets* bucket, void* memory, size_t size);

    size_t m_BucketGranularity;
    int m_BucketGranularityBits;
    size_t m_MaxBucketSize;
    size_t m_LargeBlockSize;
    LargeBlock m_LargeBlocks[kMaxLargeBlocksCount];
    std::atomic<int> m_LargeBlocksCount{0};
    // Low 8 bits: index of the large block being carved; the rest: offset of
    // the next page in it.
    std::atomic<size_t> m_PageCursor{0};
    int m_MaxLargeBlocks;
    int m_BucketsCount;
    Buckets** m_Buckets;
    Mutex m_NewLargeBlockMutex;
    // The caches of every thread that used this allocator, under the cache lock.
    BucketThreadCache* m_ThreadCaches = nullptr;
};
