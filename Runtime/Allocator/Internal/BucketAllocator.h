// Lock-free pool of small fixed-size blocks. Blocks live in 16 KiB pages
// carved from a few large blocks; a page's first 4 bytes hold the bucket size
// of its blocks, so a block's bucket is found from its address alone. Free
// blocks sit on a tagged lock-free stack per bucket.
#pragma once

#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Mutex.h"

class BucketAllocator : public BaseAllocator
{
public:
    static const size_t kPageSize = 16 * 1024;
    static const int kMaxLargeBlocksCount = 16;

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
};
