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
    // The header keeps size << 1 in 32 bits.
    static const size_t kMaxStackAllocationSize = size_t(1) << 31;

    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int align) override;
    // Allocate for a block that fits the stack, alignment at least 1; null
    // when it does not fit (Allocate then overflows).
    void* AllocateInBlock(size_t size, size_t alignment)
    {
        uintptr_t freeStart = AlignAddress(reinterpret_cast<uintptr_t>(FreeStart()), alignment);
        size_t headerSpace = AlignSize(sizeof(Header), alignment);
        uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
        if (__builtin_expect(size >= kMaxStackAllocationSize || freeStart > blockEnd ||
                                 AlignSize(headerSpace + size, alignment) > blockEnd - freeStart,
                             0))
            return nullptr;
        char* user = reinterpret_cast<char*>(freeStart + headerSpace);
        Header* header = HeaderOf(user);
        header->prevTop = m_LastAlloc;
        header->sizeAndFreed = static_cast<uint32_t>(size << 1);
        m_LastAlloc = user;
        m_FreeStart = user + size;
        RegisterAllocationData(size, 0);
        return user;
    }
    // TryDeallocate of the top block.
    bool TryDeallocateTop(void* p)
    {
        if (p != m_LastAlloc || p == nullptr)
            return false;
        RegisterDeallocationData(SizeOf(p), 0);
        char* top = HeaderOf(p)->prevTop;
        while (top && IsFreed(top))
            top = HeaderOf(top)->prevTop;
        m_LastAlloc = top;
        m_FreeStart = top ? top + SizeOf(top) : m_Block;
        return true;
    }
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override { TryDeallocate(p); }
    // False for a block that is neither on this stack nor one of its
    // overflow blocks (for instance a block of another thread's stack).
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    void FrameMaintenance(bool cleanup) override;
    // Every live block has one header: the bookkeeping bytes follow from the
    // count, so the allocation path need not add them up.
    size_t GetBookKeepingMemorySize() const override { return sizeof(Header) * GetNumberOfAllocations(); }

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

    static Header* HeaderOf(const void* p)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header));
    }
    static size_t SizeOf(const void* p) { return HeaderOf(p)->sizeAndFreed >> 1; }
    static bool IsFreed(const void* p) { return (HeaderOf(p)->sizeAndFreed & 1) != 0; }
    // The end of the top block, or the block start when empty.
    char* FreeStart() const { return m_FreeStart; }
    BaseAllocator* GetOverflowAllocator() const;

    char* m_Block;
    size_t m_BlockSize;
    char* m_LastAlloc;
    // Kept with the top so that an allocation need not read the top's header.
    char* m_FreeStart;
    int64_t m_CurrentOverflow;
    int64_t m_PeakOverflow;
};
