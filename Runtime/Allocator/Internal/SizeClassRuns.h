// Mid-size blocks of a heap by size class. Sizes from 129 bytes to 64 KiB are
// rounded up to one of four classes per power of two (160, 192, 224, 256,
// 320, ... 65536); every class is served from runs, 256 KiB stretches of
// equal slots. The runs are cut from one address range reserved up front,
// so a block's run is found by subtracting the range's start, and the runs'
// bookkeeping (class, free count, a bitmap of free slots) lives in a table of
// its own: allocating and releasing never touch the blocks themselves. A run
// whose last block goes is given back: a few are kept for the next runs, the
// others' pages go back to the system and their addresses are used again.
//
// Not locked: the owning heap serialises Allocate and Deallocate. Contains
// and GetSlotSize may be asked from any thread about a live block.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class SizeClassRuns
{
public:
    static constexpr int kClassCount = 36;
    static constexpr size_t kMinClassedSize = 129;
    static constexpr size_t kMaxClassedSize = 65536;
    static constexpr int kRunShift = 18;
    static constexpr size_t kRunSize = size_t(1) << kRunShift;
    // Emptied runs kept with their pages, for the next runs.
    static constexpr int kKeptRunCount = 8;
    static constexpr size_t kDefaultRangeSize = size_t(8) << 30;

    // The range is reserved at the first allocation.
    explicit SizeClassRuns(size_t rangeSize = kDefaultRangeSize);
    ~SizeClassRuns();
    SizeClassRuns(const SizeClassRuns&) = delete;
    SizeClassRuns& operator=(const SizeClassRuns&) = delete;

    // The class of a size, or -1 when no class takes it.
    static int GetClass(size_t size)
    {
        if (size - kMinClassedSize > kMaxClassedSize - kMinClassedSize)
            return -1;
        size_t last = size - 1;
        int highest = 63 - __builtin_clzll(last);
        return (highest - 7) * 4 + static_cast<int>((last >> (highest - 2)) & 3);
    }
    static size_t GetClassSize(int sizeClass) { return size_t(5 + (sizeClass & 3)) << (sizeClass / 4 + 5); }
    // The largest power of two dividing every slot address of the class.
    static size_t GetClassAlignment(int sizeClass)
    {
        size_t size = GetClassSize(sizeClass);
        return size & (~size + 1);
    }

    // A block of the size's class, or null when no class takes the size and
    // alignment or no run can be had. slotSize is the class size.
    void* Allocate(size_t size, size_t align, size_t& slotSize);
    // Releases a block of Contains; returns its slot size, or 0 when it was
    // not a live block (released already), which changes nothing.
    size_t Deallocate(void* p);
    bool Contains(const void* p) const
    {
        uintptr_t base = m_Base.load(std::memory_order_acquire);
        return reinterpret_cast<uintptr_t>(p) - base < m_CutBytes.load(std::memory_order_acquire);
    }
    // The slot size of a block of Contains; 0 when its run was given back.
    size_t GetSlotSize(const void* p) const
    {
        int sizeClass = RunOf(p).sizeClass.load(std::memory_order_relaxed);
        return sizeClass < 0 ? 0 : GetClassSize(sizeClass);
    }
    size_t GetRangeSize() const { return m_RangeSize; }
    // Bytes of the runs that hold blocks.
    size_t GetUsedRunBytes() const { return m_UsedRuns * kRunSize; }
    size_t GetUsedRunCount() const { return m_UsedRuns; }
    size_t GetKeptRunCount() const { return m_KeptCount; }
    // Every run's free count agrees with its bitmap, and the lists with the runs.
    bool CheckIntegrity() const;
    // Calls walker(slot, slot size, used, user) for every slot of the runs
    // that hold blocks.
    typedef void (*SlotWalker)(void* slot, size_t size, int used, void* user);
    void WalkSlots(SlotWalker walker, void* user) const;

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr int kBitmapWords = 26; // 1638 slots of the smallest class

    struct Run
    {
        // -1 while the run holds no class.
        std::atomic<int16_t> sizeClass;
        uint16_t slotCount;
        uint16_t freeCount;
        // No free slot in the words before this one.
        uint16_t firstWord;
        // The class of a given-back run's last blocks (its bitmap still
        // shows them all free), or -1.
        int16_t formerClass;
        // The class's runs with free slots, or the emptied runs.
        uint32_t next;
        uint32_t prev;
        uint64_t freeBits[kBitmapWords];
    };

    struct ClassState
    {
        uint32_t partialHead = kNone;
        uint32_t divisor = 0;
        // (offset * reciprocal) >> 40 is offset / class size for every offset in a run.
        uint64_t reciprocal = 0;
    };

    const Run& RunOf(const void* p) const
    {
        return m_Runs[(reinterpret_cast<uintptr_t>(p) - m_Base.load(std::memory_order_relaxed)) >> kRunShift];
    }
    bool Reserve();
    uint32_t TakeRun(int sizeClass);
    void GiveBackRun(uint32_t index);
    void PushPartial(ClassState& state, uint32_t index);
    void UnlinkPartial(ClassState& state, uint32_t index);

    const size_t m_RangeSize;
    std::atomic<uintptr_t> m_Base{0};
    // Runs cut from the start of the range so far; the range beyond is not
    // yet readable.
    std::atomic<size_t> m_CutBytes{0};
    size_t m_CommittedBytes = 0;
    Run* m_Runs = nullptr;
    size_t m_RunTableBytes = 0;
    bool m_ReserveFailed = false;
    size_t m_UsedRuns = 0;
    // Emptied runs: the kept ones with their pages, the others without.
    uint32_t m_KeptHead = kNone;
    size_t m_KeptCount = 0;
    uint32_t m_ReleasedHead = kNone;
    ClassState m_Classes[kClassCount];
};
