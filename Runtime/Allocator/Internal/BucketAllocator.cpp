#include "Runtime/Allocator/Internal/BucketAllocator.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

BucketAllocator::BucketAllocator(const char* name, size_t bucketGranularity, int bucketsCount, size_t largeBlockSize,
                                 int maxLargeBlocksCount)
    : BaseAllocator(name), m_BucketGranularity(bucketGranularity), m_BucketGranularityBits(0),
      m_MaxBucketSize(bucketGranularity * static_cast<size_t>(bucketsCount)), m_LargeBlockSize(largeBlockSize),
      m_MaxLargeBlocks(maxLargeBlocksCount < kMaxLargeBlocksCount ? maxLargeBlocksCount : kMaxLargeBlocksCount),
      m_BucketsCount(bucketsCount)
{
    while ((size_t(1) << m_BucketGranularityBits) < bucketGranularity)
        ++m_BucketGranularityBits;
    std::memset(m_LargeBlocks, 0, sizeof(m_LargeBlocks));

    m_Buckets = static_cast<Buckets**>(ORVIK_MALLOC(kMemDynamicArray, sizeof(Buckets*) * static_cast<size_t>(bucketsCount)));
    for (int i = 0; i < bucketsCount; ++i)
    {
        Buckets* bucket = new (ORVIK_MALLOC_ALIGNED(kMemDefault, sizeof(Buckets), alignof(Buckets))) Buckets();
        bucket->bucketSize = static_cast<int>(bucketGranularity * static_cast<size_t>(i + 1));
        bucket->realBucketSize = static_cast<int>(GetRealBucketSize(static_cast<size_t>(bucket->bucketSize)));
        m_Buckets[i] = bucket;
    }

    if (!AddLargeBlock())
    {
        for (int i = 0; i < bucketsCount; ++i)
            m_Buckets[i]->canGrow.store(0, std::memory_order_relaxed);
    }
}

BucketAllocator::~BucketAllocator()
{
    for (int i = 0; i < m_BucketsCount; ++i)
    {
        m_Buckets[i]->~Buckets();
        ORVIK_FREE(kMemDefault, m_Buckets[i]);
    }
    ORVIK_FREE(kMemDynamicArray, m_Buckets);
    int count = m_LargeBlocksCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        MemoryManager::LowLevelFree(m_LargeBlocks[i].start, m_LargeBlockSize);
}

bool BucketAllocator::AddLargeBlock()
{
    int index = m_LargeBlocksCount.load(std::memory_order_acquire);
    if (index >= m_MaxLargeBlocks || m_LargeBlockSize < 2 * kPageSize)
        return false;
    char* memory = static_cast<char*>(MemoryManager::LowLevelAllocate(m_LargeBlockSize));
    if (memory == nullptr)
        return false;
    LargeBlock& block = m_LargeBlocks[index];
    block.start = memory;
    block.end = memory + m_LargeBlockSize;
    block.firstPage = reinterpret_cast<char*>(AlignAddress(reinterpret_cast<uintptr_t>(memory), kPageSize));
    // The entry is complete before the count makes it visible.
    m_LargeBlocksCount.store(index + 1, std::memory_order_release);
    m_PageCursor.store(kPageSize | static_cast<size_t>(index), std::memory_order_release);
    return true;
}

bool BucketAllocator::AddMoreBuckets(Buckets* bucket)
{
    size_t cursor = m_PageCursor.fetch_add(kPageSize, std::memory_order_acq_rel);
    size_t offset = cursor & ~size_t(0xFF);
    size_t index = cursor & 0xFF;
    if (offset + kPageSize < m_LargeBlockSize)
    {
        char* page = m_LargeBlocks[index].firstPage + offset;
        bucket->growCount.fetch_add(1, std::memory_order_acq_rel);
        uint32_t size = static_cast<uint32_t>(bucket->bucketSize);
        std::memcpy(page, &size, sizeof(size));
        AddBlockToBuckets(bucket, page + 16, kPageSize - 16);
        return true;
    }

    // This large block is used up; the first thread to see it adds the next.
    Mutex::AutoLock lock(m_NewLargeBlockMutex);
    if ((m_PageCursor.load(std::memory_order_acquire) & 0xFF) == index && !AddLargeBlock())
    {
        bucket->canGrow.store(0, std::memory_order_release);
        return false;
    }
    return true;
}

void BucketAllocator::AddBlockToBuckets(Buckets* bucket, void* memory, size_t size)
{
    size_t stride = static_cast<size_t>(bucket->realBucketSize);
    size_t count = size / stride;
    if (count == 0)
        return;
    char* first = static_cast<char*>(memory);
    for (size_t i = 0; i + 1 < count; ++i)
        reinterpret_cast<AtomicNode*>(first + i * stride)->_next = reinterpret_cast<AtomicNode*>(first + (i + 1) * stride);
    bucket->available.PushAll(reinterpret_cast<AtomicNode*>(first), reinterpret_cast<AtomicNode*>(first + (count - 1) * stride));
}

void* BucketAllocator::Allocate(size_t size, int align)
{
    if (align > 16 || size > m_MaxBucketSize)
        return nullptr;
    Buckets* bucket = m_Buckets[size ? (size - 1) >> m_BucketGranularityBits : 0];
    for (;;)
    {
        if (AtomicNode* node = bucket->available.Pop())
        {
            int used = bucket->usedCount.fetch_add(1, std::memory_order_relaxed) + 1;
            int peak = bucket->peakUsedCount.load(std::memory_order_relaxed);
            while (used > peak && !bucket->peakUsedCount.compare_exchange_weak(peak, used, std::memory_order_relaxed))
            {
            }
            return node;
        }
        if (!bucket->canGrow.load(std::memory_order_acquire))
            return nullptr;
        int growCount = bucket->growCount.load(std::memory_order_acquire);
        Mutex::AutoLock lock(bucket->growMutex);
        if (bucket->growCount.load(std::memory_order_acquire) == growCount && !AddMoreBuckets(bucket))
            return nullptr;
    }
}

void BucketAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    Buckets* bucket = GetBucketOf(p);
    bucket->available.Push(static_cast<AtomicNode*>(p));
    bucket->usedCount.fetch_sub(1, std::memory_order_relaxed);
}

bool BucketAllocator::TryDeallocate(void* p)
{
    if (!IsInLargeBlocks(p))
        return false;
    Deallocate(p);
    return true;
}

void* BucketAllocator::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }
    size_t oldSize = GetBucketSizeOf(p);
    if (align <= 16 && size <= oldSize)
        return p;
    void* q = Allocate(size, align);
    if (q == nullptr)
        return nullptr;
    std::memcpy(q, p, oldSize);
    Deallocate(p);
    return q;
}

size_t BucketAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    for (int i = 0; i < m_BucketsCount; ++i)
        total +=
            static_cast<size_t>(m_Buckets[i]->usedCount.load(std::memory_order_relaxed)) * static_cast<size_t>(m_Buckets[i]->bucketSize);
    return total;
}

size_t BucketAllocator::GetPeakAllocatedMemorySize() const
{
    size_t total = 0;
    for (int i = 0; i < m_BucketsCount; ++i)
        total += static_cast<size_t>(m_Buckets[i]->peakUsedCount.load(std::memory_order_relaxed)) *
                 static_cast<size_t>(m_Buckets[i]->bucketSize);
    return total;
}

size_t BucketAllocator::GetReservedMemorySize() const
{
    return static_cast<size_t>(m_LargeBlocksCount.load(std::memory_order_acquire)) * m_LargeBlockSize;
}

uint32_t BucketAllocator::GetNumberOfAllocations() const
{
    uint32_t total = 0;
    for (int i = 0; i < m_BucketsCount; ++i)
        total += static_cast<uint32_t>(m_Buckets[i]->usedCount.load(std::memory_order_relaxed));
    return total;
}
