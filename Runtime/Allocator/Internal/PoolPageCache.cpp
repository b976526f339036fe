#include "Runtime/Allocator/Internal/PoolPageCache.h"

#include <atomic>
#include <cstdint>
#include <sys/mman.h>
#include <time.h>

#include "Runtime/Threads/Mutex.h"

namespace PoolPageCache
{
namespace
{
const size_t kPageSize = 4096;
// Kept mappings, at most.
const int kMaxKept = 64;

struct Kept
{
    void* memory;
    size_t size;
    double releasedAt;
};

// Oldest first.
Kept s_Kept[kMaxKept];
int s_KeptCount = 0;
size_t s_KeptBytes = 0;
// Read without the lock by Decay's quick test and by the getters.
std::atomic<size_t> s_KeptBytesShown{0};
std::atomic<size_t> s_KeptCountShown{0};
std::atomic<size_t> s_SystemMaps{0};
constinit Mutex s_Lock;
std::atomic<ClockFunction*> s_Clock{nullptr};

double Now()
{
    if (ClockFunction* clock = s_Clock.load(std::memory_order_acquire))
        return clock();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

size_t RoundToPages(size_t size)
{
    return (size + kPageSize - 1) & ~(kPageSize - 1);
}

// Backs every page at once: one call instead of one fault per page on the
// pool's first writes (ignored where the system lacks it).
void Populate(void* memory, size_t size)
{
#if defined(MADV_POPULATE_WRITE)
    madvise(memory, size, MADV_POPULATE_WRITE);
#else
    (void)memory;
    (void)size;
#endif
}

// Sizes that divide a huge page are cut from one: the first piece is used,
// the others are kept for the next requests of that size.
size_t MappingSizeFor(size_t size)
{
    return size < kHugePageSize && kHugePageSize % size == 0 ? kHugePageSize : size;
}

void* MapPages(size_t size)
{
    const size_t huge = kHugePageSize;
    if (size % huge != 0)
    {
        void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return nullptr;
        Populate(memory, size);
        return memory;
    }
    // Huge pages need huge-page alignment: map one more and trim both ends.
    void* mapped = mmap(nullptr, size + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    uintptr_t aligned = (start + huge - 1) & ~(uintptr_t(huge) - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    uintptr_t end = aligned + size;
    uintptr_t mappedEnd = start + size + huge;
    if (mappedEnd > end)
        munmap(reinterpret_cast<void*>(end), mappedEnd - end);
    void* memory = reinterpret_cast<void*>(aligned);
    madvise(memory, size, MADV_HUGEPAGE);
    Populate(memory, size);
    return memory;
}

void UnmapPages(void* memory, size_t size)
{
    munmap(memory, size);
}

// Under the lock: removes kept entry i, oldest-first order kept.
Kept TakeKept(int i)
{
    Kept taken = s_Kept[i];
    for (int j = i + 1; j < s_KeptCount; ++j)
        s_Kept[j - 1] = s_Kept[j];
    --s_KeptCount;
    s_KeptBytes -= taken.size;
    return taken;
}

void PublishCounts()
{
    s_KeptBytesShown.store(s_KeptBytes, std::memory_order_relaxed);
    s_KeptCountShown.store(static_cast<size_t>(s_KeptCount), std::memory_order_relaxed);
}

// Under the lock: moves the entries that must go back to the system into
// out (the caller unmaps them after unlocking). With all set every entry goes.
int CollectExpired(Kept* out, double now, bool all)
{
    int count = 0;
    while (s_KeptCount > 0 && (all || s_KeptBytes > kRetainLimit || now - s_Kept[0].releasedAt >= kDecaySeconds))
        out[count++] = TakeKept(0);
    PublishCounts();
    return count;
}

void Unmap(const Kept* entries, int count)
{
    for (int i = 0; i < count; ++i)
        UnmapPages(entries[i].memory, entries[i].size);
}

// Under the lock: keeps pages, then moves what must go back to the system
// into out (room for kMaxKept + 1 entries).
int KeepLocked(void* memory, size_t size, double now, Kept* out)
{
    int count = 0;
    if (s_KeptCount == kMaxKept)
        out[count++] = TakeKept(0);
    s_Kept[s_KeptCount++] = {memory, size, now};
    s_KeptBytes += size;
    return count + CollectExpired(out + count, now, false);
}
} // namespace

void* Allocate(size_t size)
{
    if (size == 0)
        return nullptr;
    size = RoundToPages(size);
    Kept expired[kMaxKept + 1];
    int expiredCount = 0;
    void* memory = nullptr;
    {
        Mutex::AutoLock lock(s_Lock);
        // The most recently released first: its pages are the likeliest to
        // be still in the caches.
        for (int i = s_KeptCount - 1; i >= 0; --i)
        {
            if (s_Kept[i].size == size)
            {
                memory = TakeKept(i).memory;
                break;
            }
        }
        expiredCount = CollectExpired(expired, Now(), false);
    }
    Unmap(expired, expiredCount);
    if (memory != nullptr)
        return memory;

    const size_t mapping = MappingSizeFor(size);
    memory = MapPages(mapping);
    if (memory == nullptr && GetRetainedBytes() != 0)
    {
        // Short of memory: what is kept goes back before the request fails.
        ReleaseAll();
        memory = MapPages(mapping);
    }
    if (memory == nullptr)
        return nullptr;
    s_SystemMaps.fetch_add(1, std::memory_order_relaxed);
    for (size_t offset = size; offset < mapping; offset += size)
    {
        {
            Mutex::AutoLock lock(s_Lock);
            expiredCount = KeepLocked(static_cast<char*>(memory) + offset, size, Now(), expired);
        }
        Unmap(expired, expiredCount);
    }
    return memory;
}

void Release(void* memory, size_t size)
{
    if (memory == nullptr || size == 0)
        return;
    size = RoundToPages(size);
    if (size > kRetainLimit)
    {
        UnmapPages(memory, size);
        return;
    }
    Kept expired[kMaxKept + 1];
    int expiredCount = 0;
    {
        Mutex::AutoLock lock(s_Lock);
        expiredCount = KeepLocked(memory, size, Now(), expired);
    }
    Unmap(expired, expiredCount);
}

void Decay()
{
    if (s_KeptCountShown.load(std::memory_order_relaxed) == 0)
        return;
    Kept expired[kMaxKept];
    int expiredCount = 0;
    {
        Mutex::AutoLock lock(s_Lock);
        expiredCount = CollectExpired(expired, Now(), false);
    }
    Unmap(expired, expiredCount);
}

void ReleaseAll()
{
    Kept expired[kMaxKept];
    int expiredCount = 0;
    {
        Mutex::AutoLock lock(s_Lock);
        expiredCount = CollectExpired(expired, 0.0, true);
    }
    Unmap(expired, expiredCount);
}

size_t GetRetainedBytes()
{
    return s_KeptBytesShown.load(std::memory_order_relaxed);
}

size_t GetRetainedCount()
{
    return s_KeptCountShown.load(std::memory_order_relaxed);
}

size_t GetSystemMapCount()
{
    return s_SystemMaps.load(std::memory_order_relaxed);
}

void SetClockForTesting(ClockFunction* clock)
{
    s_Clock.store(clock, std::memory_order_release);
}
} // namespace PoolPageCache
