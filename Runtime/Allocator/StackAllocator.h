// Per-thread last-in-first-out allocator for temporary memory. Every block has
// a 16-byte header (previous top, size << 1 | freed). Blocks released out of
// order are marked and reclaimed once everything above them is gone. When the
// stack is full, requests overflow into the job-temporary allocator, and the
// stack grows between frames by the overflow it needed.
#pragma once

#include "Runtime/Allocator/BaseAllocator.h"

class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override { TryDeallocate(p); }
    // False for a block that is neither on this stack nor one of its
    // overflow blocks (for instance a block of another thread's stack).
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    void FrameMaintenance(bool cleanup) override;

    // Resizes the block of an empty stack.
    bool SetBlockSize(size_t size);
    void ManageSize();
    bool IsOverflowAllocation(const void* p);
    void UpdateShortFall(int64_t bytes);

    size_t GetBlockSize() const { return m_BlockSize; }
    bool InBlock(const void* p) const
    {
        const char* address = static_cast<const char*>(p);
        return address >= m_Block && address < m_Block + m_BlockSize;
    }
    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    int64_t GetCurrentOverflow() const { return m_CurrentOverflow; }
    int64_t GetPeakOverflow() const { return m_PeakOverflow; }

private:
    struct Header
    {
        char* prevTop;
        uint32_t sizeAndFreed;
        uint32_t unused;
    };
    static_assert(sizeof(Header) == 16, "stack allocation header must be 16 bytes");

    static Header* HeaderOf(const void* p) { return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header)); }
    static size_t SizeOf(const void* p) { return HeaderOf(p)->sizeAndFreed >> 1; }
    static bool IsFreed(const void* p) { return (HeaderOf(p)->sizeAndFreed & 1) != 0; }
    char* FreeStart() const { return m_LastAlloc ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block; }
    BaseAllocator* GetOverflowAllocator() const;

    char* m_Block;
    size_t m_BlockSize;
    char* m_LastAlloc;
    int64_t m_CurrentOverflow;
    int64_t m_PeakOverflow;
};
