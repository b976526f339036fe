/*
 * Serves small requests from fixed-size blocks, one bucket per size step, cut from pages of a few
 * large system blocks. A request first tries the calling thread's cache, which is refilled in
 * batches from the bucket's shared list; an empty list grows by a page, and a used-up large block
 * is followed by the next. Releases go back into the releasing thread's cache, and a full cache
 * returns a batch to the shared list. Usage counts are spread over buckets and caches, and
 * s_CacheLock guards the lists through which they are summed. Null means that the caller has to
 * look elsewhere.
 */
#include "Runtime/Allocator/Internal/BucketAllocator.h"

#include <cstring>
#include <new>
#include <pthread.h>

#include "Runtime/Allocator/MemoryManager.h"

BucketAllocator::BucketAllocator(const char* name, size_t bucketGranularity, int bucketsCount, size_t largeBlockSize,
                                 int maxLargeBlocksCount)
    : BaseAllocator(name), m_BucketGranularity(bucketGranularity), m_BucketGranularityBits(0),
      m_MaxBucketSize(bucketGranularity * static_cast<size_t>(bucketsCount)), m_LargeBlockSize(largeBlockSize),
      m_MaxLargeBlocks(maxLargeBlocksCount < kMaxLargeBlocksCount ? maxLargeBlocksCount : kMaxLargeBlocksCount),
      m_BucketsCount(bucketsCount)
{
    // Finds the shift that replaces a division by the granularity, 4 for a granularity of 16. The
    // granularity must be a power of two, or the shift in Allocate picks the wrong bucket.
    while ((size_t(1) << m_BucketGranularityBits) < bucketGranularity)
        ++m_BucketGranularityBits;
    std::memset(m_LargeBlocks, 0, sizeof(m_LargeBlocks));

    m_Buckets = static_cast<Buckets**>(ORVIK_MALLOC(kMemDynamicArray, sizeof(Buckets*) * static_cast<size_t>(bucketsCount)));
    for (int i = 0; i < bucketsCount; ++i)
    {
        Buckets* bucket = new (ORVIK_MALLOC_ALIGNED(kMemDefault, sizeof(Buckets), alignof(Buckets))) Buckets();
        // Bucket i serves sizes up to granularity * (i + 1): with 16, bucket 2 takes requests of
        // 33 to 48 bytes. The real size below is the distance between blocks in a page.
        bucket->bucketSize = static_cast<int>(bucketGranularity * static_cast<size_t>(i + 1));
        bucket->realBucketSize = static_cast<int>(GetRealBucketSize(static_cast<size_t>(bucket->bucketSize)));
        m_Buckets[i] = bucket;
    }

    // Without a first large block there is no page to cut, so growth is switched off in all the
    // buckets and requests get null at once.
    if (!AddLargeBlock())
    {
        for (int i = 0; i < bucketsCount; ++i)
            m_Buckets[i]->canGrow.store(0, std::memory_order_relaxed);
    }
}

BucketAllocator::~BucketAllocator()
{
    // Must come first: afterwards no cache refers to this allocator, and the buckets and large
    // blocks can go. Other threads must have stopped using the allocator by now.
    DetachThreadCaches();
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
    // The entries of m_LargeBlocks are never moved or reused, so a full table ends growth for
    // good.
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
    // The cursor packs two values: the low 8 bits are the large block's index, the rest is the
    // offset of the next page. It starts one page in, which leaves room for rounding firstPage up.
    // Both are switched in one store, so no thread sees a new index with an old offset.
    m_PageCursor.store(kPageSize | static_cast<size_t>(index), std::memory_order_release);
    return true;
}

bool BucketAllocator::AddMoreBuckets(Buckets* bucket)
{
    // Claims a page without a lock. Adding kPageSize leaves the index in the low 8 bits alone, and
    // threads growing different buckets get different offsets. Past the end the offset just keeps
    // rising until the next large block resets it.
    size_t cursor = m_PageCursor.fetch_add(kPageSize, std::memory_order_acq_rel);
    size_t offset = cursor & ~size_t(0xFF);
    size_t index = cursor & 0xFF;
    if (offset + kPageSize < m_LargeBlockSize)
    {
        char* page = m_LargeBlocks[index].firstPage + offset;
        bucket->growCount.fetch_add(1, std::memory_order_acq_rel);
        uint32_t size = static_cast<uint32_t>(bucket->bucketSize);
        // The start of the page records its bucket size and the blocks begin 16 bytes in. That
        // keeps the record out of the blocks and the first block on a 16-byte boundary.
        std::memcpy(page, &size, sizeof(size));
        AddBlockToBuckets(bucket, page + 16, kPageSize - 16);
        return true;
    }

    // This large block is used up; the first thread to see it adds the next.
    Mutex::AutoLock lock(m_NewLargeBlockMutex);
    // If the index has changed, another thread has already added a large block while this one
    // waited for the lock, and a second one would be wasted.
    if ((m_PageCursor.load(std::memory_order_acquire) & 0xFF) == index && !AddLargeBlock())
    {
        bucket->canGrow.store(0, std::memory_order_release);
        return false;
    }
    // True here means only that there is a new large block to cut from; this bucket has gained
    // nothing yet, and PopOrGrow tries again.
    return true;
}

void BucketAllocator::AddBlockToBuckets(Buckets* bucket, void* memory, size_t size)
{
    size_t stride = static_cast<size_t>(bucket->realBucketSize);
    // A rest smaller than one stride stays unused: 100 bytes with a stride of 32 give 3 blocks and
    // leave 4 bytes.
    size_t count = size / stride;
    if (count == 0)
        return;
    char* first = static_cast<char*>(memory);
    for (size_t i = 0; i + 1 < count; ++i)
        reinterpret_cast<AtomicNode*>(first + i * stride)->_next = reinterpret_cast<AtomicNode*>(first + (i + 1) * stride);
    // The chain is built privately and published in one push, so other threads see either none of
    // the blocks or all of them.
    bucket->available.PushAll(reinterpret_cast<AtomicNode*>(first), reinterpret_cast<AtomicNode*>(first + (count - 1) * stride));
}

// A shortcut to the cache this thread used last, whichever allocator it belongs to. Its owner must
// be compared before use, and it must be cleared whenever that cache is freed.
constinit thread_local BucketThreadCache* g_LastBucketThreadCache = nullptr;

namespace
{
// Guards every allocator's cache list and the counts read through it.
constinit Mutex s_CacheLock;
// All of this thread's caches.
constinit thread_local BucketThreadCache* t_ThreadCaches = nullptr;
// Set once the thread's caches were emptied at its exit: later requests of
// that thread take the shared path.
constinit thread_local bool t_CachesClosed = false;
// Exists for its destructor alone, which runs when a thread that has set a value for the key
// exits.
pthread_key_t s_ThreadExitKey;
pthread_once_t s_ThreadExitKeyOnce = PTHREAD_ONCE_INIT;

void StoreMax(std::atomic<int>& target, int value)
{
    // A failed exchange reloads current, so the loop ends as soon as another thread has stored a
    // value at least as high.
    int current = target.load(std::memory_order_relaxed);
    while (value > current && !target.compare_exchange_weak(current, value, std::memory_order_relaxed))
    {
    }
}

void FreeCache(BucketThreadCache* cache)
{
    // Caches are built in place in low-level memory, so the destructor is called by hand and the
    // memory goes back with the size it was taken with.
    cache->~BucketThreadCache();
    MemoryManager::LowLevelFree(cache, sizeof(BucketThreadCache));
}

void UnlinkFromThread(BucketThreadCache* cache)
{
    // Walks the links instead of the caches, so removing the head needs no special case. A cache
    // that isn't in the list changes nothing.
    BucketThreadCache** link = &t_ThreadCaches;
    while (*link && *link != cache)
        link = &(*link)->nextOfThread;
    if (*link)
        *link = cache->nextOfThread;
    if (g_LastBucketThreadCache == cache)
        g_LastBucketThreadCache = nullptr;
}

void OnThreadExit(void*)
{
    // Reads the head again on each turn, as both branches take a cache out of the list. A cache
    // whose allocator is gone is only freed: its blocks lay in memory that went with the
    // allocator.
    while (BucketThreadCache* cache = t_ThreadCaches)
    {
        if (BucketAllocator* owner = cache->owner.load(std::memory_order_acquire))
            owner->ThreadCleanup();
        else
        {
            UnlinkFromThread(cache);
            FreeCache(cache);
        }
    }
    // Set last. A release that comes later in the thread's exit would otherwise build a new cache.
    t_CachesClosed = true;
}

void CreateThreadExitKey()
{
    pthread_key_create(&s_ThreadExitKey, &OnThreadExit);
}
} // namespace

void BucketAllocator::DetachThreadCaches()
{
    BucketAllocator* allocator = this;
    // Only this thread's own caches can be unlinked and freed here, because the list is
    // thread-local. Caches of other threads are marked in the second loop and freed by their
    // threads, in FindThreadCache or at exit.
    for (BucketThreadCache* cache = t_ThreadCaches; cache;)
    {
        BucketThreadCache* next = cache->nextOfThread;
        if (cache->owner.load(std::memory_order_relaxed) == allocator)
        {
            {
                Mutex::AutoLock lock(s_CacheLock);
                if (cache->prevOfAllocator)
                    cache->prevOfAllocator->nextOfAllocator = cache->nextOfAllocator;
                else
                    allocator->m_ThreadCaches = cache->nextOfAllocator;
                if (cache->nextOfAllocator)
                    cache->nextOfAllocator->prevOfAllocator = cache->prevOfAllocator;
            }
            UnlinkFromThread(cache);
            FreeCache(cache);
        }
        cache = next;
    }
    Mutex::AutoLock lock(s_CacheLock);
    for (BucketThreadCache* cache = allocator->m_ThreadCaches; cache;)
    {
        // Read before the owner is cleared: from that store on, the cache's thread may free it at
        // any moment.
        BucketThreadCache* next = cache->nextOfAllocator;
        cache->owner.store(nullptr, std::memory_order_release);
        cache = next;
    }
    allocator->m_ThreadCaches = nullptr;
}

BucketThreadCache* BucketAllocator::FindThreadCache()
{
    if (t_CachesClosed)
        return nullptr;
    // Caches left behind by destroyed allocators are cleared away during the search. After such a
    // removal the link already names the next cache, so it isn't advanced.
    BucketThreadCache** link = &t_ThreadCaches;
    while (BucketThreadCache* cache = *link)
    {
        BucketAllocator* owner = cache->owner.load(std::memory_order_acquire);
        if (owner == this)
        {
            g_LastBucketThreadCache = cache;
            return cache;
        }
        if (owner == nullptr)
        {
            // Its allocator is gone.
            *link = cache->nextOfThread;
            if (g_LastBucketThreadCache == cache)
                g_LastBucketThreadCache = nullptr;
            FreeCache(cache);
            continue;
        }
        link = &cache->nextOfThread;
    }

    void* memory = MemoryManager::LowLevelAllocate(sizeof(BucketThreadCache));
    // Running out of memory here is no failure of the request: with a null cache the callers take
    // the shared path.
    if (memory == nullptr)
        return nullptr;
    pthread_once(&s_ThreadExitKeyOnce, &CreateThreadExitKey);
    // The value itself is never read. It only has to be non-null, since the key's destructor is
    // skipped for threads whose value is null.
    pthread_setspecific(s_ThreadExitKey, reinterpret_cast<void*>(1));
    BucketThreadCache* cache = new (memory) BucketThreadCache();
    for (int i = 0; i < kCachedBucketsCount; ++i)
    {
        cache->bins[i] = {nullptr, 0};
        cache->used[i].store(0, std::memory_order_relaxed);
        cache->peak[i].store(0, std::memory_order_relaxed);
        cache->others[i] = 0;
    }
    // Owner, bins and counters are filled in before the cache enters the allocator's list, where
    // other threads can read it under the lock.
    cache->owner.store(this, std::memory_order_relaxed);
    {
        Mutex::AutoLock lock(s_CacheLock);
        cache->prevOfAllocator = nullptr;
        cache->nextOfAllocator = m_ThreadCaches;
        if (m_ThreadCaches)
            m_ThreadCaches->prevOfAllocator = cache;
        m_ThreadCaches = cache;
    }
    cache->nextOfThread = t_ThreadCaches;
    t_ThreadCaches = cache;
    g_LastBucketThreadCache = cache;
    return cache;
}

void BucketAllocator::ThreadCleanup()
{
    BucketThreadCache* cache = nullptr;
    // A thread has at most one cache per allocator, since FindThreadCache makes one only after its
    // search fails.
    for (BucketThreadCache* c = t_ThreadCaches; c; c = c->nextOfThread)
    {
        if (c->owner.load(std::memory_order_relaxed) == this)
            cache = c;
    }
    if (cache == nullptr)
        return;
    // Taken from the thread's list first. The thread isn't closed by this: if it goes on
    // allocating, FindThreadCache builds a new cache.
    UnlinkFromThread(cache);
    for (int i = 0; i < kCachedBucketsCount && i < m_BucketsCount; ++i)
    {
        BucketThreadCache::Bin& bin = cache->bins[i];
        if (bin.head)
        {
            AtomicNode* last = bin.head;
            // Relies on the cached lists ending in null, which is why the refill and release code
            // sets _next on every block it puts into a bin.
            while (last->_next)
                last = last->_next;
            m_Buckets[i]->available.PushAll(bin.head, last);
        }
    }
    // Moving the counts and leaving the list happen under one lock, so a statistics call sees this
    // thread's blocks once, neither twice nor not at all.
    Mutex::AutoLock lock(s_CacheLock);
    for (int i = 0; i < kCachedBucketsCount && i < m_BucketsCount; ++i)
    {
        // The bucket's count takes over this thread's; the peak it saw stays.
        m_Buckets[i]->usedCount.fetch_add(static_cast<int>(cache->used[i].load(std::memory_order_relaxed)), std::memory_order_relaxed);
        StoreMax(m_Buckets[i]->peakUsedCount, static_cast<int>(cache->peak[i].load(std::memory_order_relaxed)));
    }
    if (cache->prevOfAllocator)
        cache->prevOfAllocator->nextOfAllocator = cache->nextOfAllocator;
    else
        m_ThreadCaches = cache->nextOfAllocator;
    if (cache->nextOfAllocator)
        cache->nextOfAllocator->prevOfAllocator = cache->prevOfAllocator;
    FreeCache(cache);
}

int BucketAllocator::GetThreadCachedBlockCount() const
{
    // Needs no lock: the list and the bins belong to the calling thread, and blocks cached by
    // other threads aren't included.
    int count = 0;
    for (BucketThreadCache* cache = t_ThreadCaches; cache; cache = cache->nextOfThread)
    {
        if (cache->owner.load(std::memory_order_relaxed) == this)
        {
            for (const BucketThreadCache::Bin& bin : cache->bins)
                count += bin.count;
        }
    }
    return count;
}

int64_t BucketAllocator::CountUsed(int index) const
{
    // The caller must hold s_CacheLock, or a cache could be freed during the walk. Blocks in use
    // are the bucket's own count plus the caches' counts; a single part says little. Threads go on
    // counting meanwhile, so the sum is a snapshot.
    int64_t used = m_Buckets[index]->usedCount.load(std::memory_order_relaxed);
    if (index < kCachedBucketsCount)
    {
        for (BucketThreadCache* cache = m_ThreadCaches; cache; cache = cache->nextOfAllocator)
            used += cache->used[index].load(std::memory_order_relaxed);
    }
    return used;
}

AtomicNode* BucketAllocator::PopOrGrow(Buckets* bucket)
{
    for (;;)
    {
        if (AtomicNode* node = bucket->available.Pop())
            return node;
        if (!bucket->canGrow.load(std::memory_order_acquire))
            return nullptr;
        // Read before the lock is taken. If it has changed once the lock is held, another thread
        // has added a page in the meantime, so this one pops again instead of taking a page of its
        // own.
        int growCount = bucket->growCount.load(std::memory_order_acquire);
        Mutex::AutoLock lock(bucket->growMutex);
        if (bucket->growCount.load(std::memory_order_acquire) == growCount && !AddMoreBuckets(bucket))
            return nullptr;
    }
}

void* BucketAllocator::AllocateShared(int index)
{
    Buckets* bucket = m_Buckets[index];
    AtomicNode* node = PopOrGrow(bucket);
    // fetch_add returns the old count, so 1 is added to get the count that includes this block.
    if (node)
        StoreMax(bucket->peakUsedCount, bucket->usedCount.fetch_add(1, std::memory_order_relaxed) + 1);
    return node;
}

void BucketAllocator::DeallocateShared(void* p, int index)
{
    Buckets* bucket = m_Buckets[index];
    // The list link is written into the block itself, so its contents are lost from here on.
    bucket->available.Push(static_cast<AtomicNode*>(p));
    bucket->usedCount.fetch_sub(1, std::memory_order_relaxed);
}

void* BucketAllocator::Allocate(size_t size, int align)
{
    // Blocks are only promised 16-byte alignment, and the last bucket sets the size limit. Null
    // here sends the request to another allocator.
    if (align > 16 || size > m_MaxBucketSize)
        return nullptr;
    // Subtracting 1 keeps exact sizes in their own bucket: with a granularity of 16, 16 bytes give
    // index 0 and 17 give index 1. Size 0 is kept apart because the subtraction would wrap around;
    // it gets a block from the first bucket.
    int index = size ? static_cast<int>((size - 1) >> m_BucketGranularityBits) : 0;
    if (void* p = TryAllocateCached(index))
        return p;
    return AllocateSlow(index);
}

void* BucketAllocator::AllocateSlow(int index)
{
    BucketThreadCache* cache = nullptr;
    if (index < kCachedBucketsCount)
    {
        // The inlined path usually just looked at this thread's cache.
        BucketThreadCache* last = g_LastBucketThreadCache;
        cache = last != nullptr && last->owner.load(std::memory_order_relaxed) == this ? last : FindThreadCache();
    }
    if (cache == nullptr)
        return AllocateShared(index);
    BucketThreadCache::Bin& bin = cache->bins[index];
    if (bin.head == nullptr)
    {
        Buckets* bucket = m_Buckets[index];
        // A bucket that can grow no more and has no shared block left says
        // no at once: once the buckets are full, every small request of the
        // program comes here before it goes to a heap.
        if (!bucket->canGrow.load(std::memory_order_acquire))
        {
            AtomicNode* node = bucket->available.Pop();
            if (node == nullptr)
                return nullptr;
            node->_next = nullptr;
            bin.head = node;
            ++bin.count;
        }
        // Starts from bin.count, which is 1 if the branch above already found a block, so the bin
        // ends up with at most kCacheBatch blocks. Running dry halfway is fine as long as one
        // block was found.
        for (int i = bin.count; i < kCacheBatch; ++i)
        {
            AtomicNode* node = PopOrGrow(bucket);
            if (node == nullptr)
                break;
            node->_next = bin.head;
            bin.head = node;
            ++bin.count;
        }
        if (bin.head == nullptr)
            return nullptr;
        // The other threads' share of the bucket, for this thread's peak;
        // not worth a wait when another thread holds the lock.
        if (s_CacheLock.TryLock())
        {
            // This thread's own count is left out because it keeps changing between refills. If
            // the lock is busy the older figure stays, so the peak is an estimate.
            cache->others[index] = CountUsed(index) - cache->used[index].load(std::memory_order_relaxed);
            s_CacheLock.Unlock();
        }
    }
    AtomicNode* node = bin.head;
    bin.head = node->_next;
    --bin.count;
    cache->CountAllocation(index);
    return node;
}

void BucketAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    DeallocateChecked(p);
}

void BucketAllocator::DeallocateSlow(void* p, int index)
{
    // The block goes to the releasing thread's cache, whichever thread allocated it.
    BucketThreadCache* cache = index < kCachedBucketsCount ? FindThreadCache() : nullptr;
    if (cache == nullptr)
    {
        DeallocateShared(p, index);
        return;
    }
    BucketThreadCache::Bin& bin = cache->bins[index];
    // Keeps the bin bounded. With a batch of 8, a bin holding 16 gives back 8 and then takes this
    // block, which makes 9, so alternating requests and releases don't reach the shared list each
    // time.
    if (bin.count >= 2 * kCacheBatch)
    {
        // Give the most recently released batch back in one push.
        AtomicNode* first = bin.head;
        AtomicNode* last = first;
        for (int i = 1; i < kCacheBatch; ++i)
            last = last->_next;
        // The rest of the bin is detached before the push, because the pushed blocks may be
        // relinked or handed out right away.
        bin.head = last->_next;
        bin.count -= kCacheBatch;
        m_Buckets[index]->available.PushAll(first, last);
    }
    AtomicNode* node = static_cast<AtomicNode*>(p);
    node->_next = bin.head;
    bin.head = node;
    ++bin.count;
    cache->CountRelease(index);
}

bool BucketAllocator::TryDeallocate(void* p)
{
    // The address range alone decides, so a pointer from another allocator is turned down without
    // reading its memory.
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
    // A shrinking block stays where it is, however small the new size, as long as the alignment is
    // one that buckets offer.
    if (align <= 16 && size <= oldSize)
        return p;
    void* q = Allocate(size, align);
    if (q == nullptr)
        return nullptr;
    // Reached only with a size above oldSize, since Allocate refuses larger alignments, so the
    // whole old block fits. If Allocate fails, p is still valid and unchanged.
    std::memcpy(q, p, oldSize);
    Deallocate(p);
    return q;
}

void* BucketAllocator::ReallocateInBucketsOrMove(void* p, size_t size, int align, BaseAllocator* owner)
{
    if (align <= 16 && size <= m_MaxBucketSize)
    {
        if (void* q = Reallocate(p, size, align))
            return q;
    }
    void* q = owner->Allocate(size, align);
    if (q == nullptr)
        return nullptr;
    size_t oldSize = GetBucketSizeOf(p);
    // Copies the smaller of the two sizes. An alignment of 32 can bring a 48-byte block here for a
    // new size of 20, and then only 20 bytes fit; when growing, only oldSize bytes exist.
    std::memcpy(q, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return q;
}

size_t BucketAllocator::GetAllocatedMemorySize() const
{
    Mutex::AutoLock lock(s_CacheLock);
    size_t total = 0;
    for (int i = 0; i < m_BucketsCount; ++i)
        total += static_cast<size_t>(CountUsed(i)) * static_cast<size_t>(m_Buckets[i]->bucketSize);
    return total;
}

size_t BucketAllocator::GetPeakAllocatedMemorySize() const
{
    Mutex::AutoLock lock(s_CacheLock);
    size_t total = 0;
    for (int i = 0; i < m_BucketsCount; ++i)
    {
        // The highest of the bucket's stored peak, its present use and what the caches have seen.
        // The buckets' peaks are then added although they may fall at different times: 10 blocks
        // of 16 bytes and later 5 of 32 give 320, even if the two were never in use together.
        int64_t peak = m_Buckets[i]->peakUsedCount.load(std::memory_order_relaxed);
        int64_t used = CountUsed(i);
        if (used > peak)
            peak = used;
        if (i < kCachedBucketsCount)
        {
            for (BucketThreadCache* cache = m_ThreadCaches; cache; cache = cache->nextOfAllocator)
            {
                int64_t seen = cache->peak[i].load(std::memory_order_relaxed);
                if (seen > peak)
                    peak = seen;
            }
        }
        total += static_cast<size_t>(peak) * static_cast<size_t>(m_Buckets[i]->bucketSize);
    }
    return total;
}

size_t BucketAllocator::GetReservedMemorySize() const
{
    // Large blocks count in full from the moment they are added, whether or not pages have been
    // cut from them.
    return static_cast<size_t>(m_LargeBlocksCount.load(std::memory_order_acquire)) * m_LargeBlockSize;
}

uint32_t BucketAllocator::GetNumberOfAllocations() const
{
    Mutex::AutoLock lock(s_CacheLock);
    int64_t total = 0;
    for (int i = 0; i < m_BucketsCount; ++i)
        total += CountUsed(i);
    return static_cast<uint32_t>(total);
}
