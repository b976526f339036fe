// The interface of every allocator the memory manager routes to.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Requests at or above this size are refused by every allocator, so that no
// size arithmetic (alignment, headers) can wrap around.
const size_t kMaxAllocationSize = size_t(1) << 48;

extern std::atomic<uint32_t> g_IncrementIdentifier;

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() {}
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, int align) = 0;
    virtual void* Reallocate(void* p, size_t size, int align) = 0;
    virtual void Deallocate(void* p) = 0;
    // Releases the block when this allocator owns it.
    virtual bool TryDeallocate(void* p);
    virtual bool Contains(const void* p) = 0;
    virtual size_t GetPtrSize(const void* p) = 0;

    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_TotalAllocatedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetReservedMemorySize() const { return m_TotalReservedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakAllocatedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetBookKeepingMemorySize() const { return m_BookKeepingMemoryUsage.load(std::memory_order_relaxed); }
    virtual uint32_t GetNumberOfAllocations() const { return m_NumAllocations.load(std::memory_order_relaxed); }

    virtual void GetFreeBlockCount(int* /*counts*/, int /*length*/) {}
    virtual void GetUsedBlockCount(int* /*counts*/, int /*length*/) {}

    virtual void ThreadInitialize(BaseAllocator* /*allocator*/) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool /*cleanup*/) {}
    virtual bool IsDelayedRelease() const { return false; }

    const char* GetName() const { return m_Name; }
    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // Counter updates for allocators whose counters have a single writer at a
    // time (their own lock or their own thread): plain load and store, kept
    // atomic only so that statistics may be read from any thread.
    static void Add(std::atomic<uint64_t>& counter, uint64_t value)
    {
        counter.store(counter.load(std::memory_order_relaxed) + value, std::memory_order_relaxed);
    }
    static void Sub(std::atomic<uint64_t>& counter, uint64_t value)
    {
        counter.store(counter.load(std::memory_order_relaxed) - value, std::memory_order_relaxed);
    }
    void RegisterAllocationData(size_t allocatedBytes, size_t bookKeeping)
    {
        uint64_t allocated = m_TotalAllocatedBytes.load(std::memory_order_relaxed) + allocatedBytes;
        m_TotalAllocatedBytes.store(allocated, std::memory_order_relaxed);
        if (bookKeeping)
            Add(m_BookKeepingMemoryUsage, bookKeeping);
        m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (allocated > m_PeakAllocatedBytes.load(std::memory_order_relaxed))
            m_PeakAllocatedBytes.store(allocated, std::memory_order_relaxed);
    }
    void RegisterDeallocationData(size_t allocatedBytes, size_t bookKeeping)
    {
        Sub(m_TotalAllocatedBytes, allocatedBytes);
        if (bookKeeping)
            Sub(m_BookKeepingMemoryUsage, bookKeeping);
        m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    void UpdatePeak()
    {
        uint64_t allocated = m_TotalAllocatedBytes.load(std::memory_order_relaxed);
        if (allocated > m_PeakAllocatedBytes.load(std::memory_order_relaxed))
            m_PeakAllocatedBytes.store(allocated, std::memory_order_relaxed);
    }

    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    std::atomic<uint32_t> m_NumAllocations{0};
    std::atomic<uint64_t> m_TotalAllocatedBytes{0};
    std::atomic<uint64_t> m_TotalReservedBytes{0};
    std::atomic<uint64_t> m_PeakAllocatedBytes{0};
    std::atomic<uint64_t> m_BookKeepingMemoryUsage{0};
};

inline size_t AlignSize(size_t size, size_t align)
{
    return (size + align - 1) & ~(align - 1);
}

inline uintptr_t AlignAddress(uintptr_t address, size_t align)
{
    return (address + align - 1) & ~(uintptr_t(align) - 1);
}

inline bool IsPowerOfTwo(size_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}
