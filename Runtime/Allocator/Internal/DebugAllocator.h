// Guard-page allocator for finding overruns and use after release: every
// block gets its own mapping with a read-only first page and an inaccessible
// last page; blocks alternate between touching the end guard and starting
// right after the front guard. Released mappings are made inaccessible and
// never unmapped, so any later access faults.
#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/PointerSet.h"
#include "Runtime/Threads/Mutex.h"

class DebugAllocator : public BaseAllocator
{
public:
    // Upper 28 bits of a header's marker; bit 0 tells the block's placement.
    static const uint32_t kMarker = 0xDEB6A110;

    explicit DebugAllocator(const char* name);
    ~DebugAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;

    size_t GetPageSize() const { return m_PageSize; }

    struct DebugAllocatorHeader
    {
        uint64_t size;
        uint16_t offset; // from the mapping's start to the user pointer
        uint16_t extra;  // mapping size - size
        uint32_t marker;
    };
    static_assert(sizeof(DebugAllocatorHeader) == 16, "debug allocation header must be 16 bytes");

private:
    static DebugAllocatorHeader* HeaderOf(const void* p)
    {
        return reinterpret_cast<DebugAllocatorHeader*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(DebugAllocatorHeader));
    }
    void RegisterAllocation(const void* p, const DebugAllocatorHeader& header);
    void RegisterDeallocation(const void* p, const DebugAllocatorHeader& header);

    size_t m_PageSize;
    Mutex m_Mutex;
    uint32_t m_AllocationCounter;
    // The live blocks, kept in system memory: Contains must not read the
    // header of a pointer that is not one of them (it may not be mapped).
    PointerSet* m_Live;
};
