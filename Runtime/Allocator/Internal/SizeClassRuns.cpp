/*
 * Hands out mid-size blocks by flipping bits in a table kept apart from the blocks. Allocate turns
 * a size into a class, uses the head of that class's list of runs with free slots (or has TakeRun
 * supply another run) and claims the lowest free bit. Deallocate works back from address to run to
 * slot by arithmetic, and passes a run that has become empty to GiveBackRun. A run that holds a
 * class is on that class's list exactly while it has a free slot, and a wholly free run holds no
 * class; CheckIntegrity tests both rules.
 */
#include "Runtime/Allocator/Internal/SizeClassRuns.h"

#include <cstring>
#include <sys/mman.h>

namespace
{
const size_t kSystemPageSize = 4096;
// The range is made readable this much at a time, as runs are cut from it.
const size_t kCommitStep = size_t(4) << 20;

size_t RoundUpTo(size_t size, size_t step)
{
    return (size + step - 1) / step * step;
}
} // namespace

// The range is cut down to whole runs; one smaller than a single run becomes 0, which Reserve
// refuses.
SizeClassRuns::SizeClassRuns(size_t rangeSize) : m_RangeSize(rangeSize / kRunSize * kRunSize)
{
    for (int i = 0; i < kClassCount; ++i)
    {
        size_t size = GetClassSize(i);
        m_Classes[i].divisor = static_cast<uint32_t>(size);
        // 2^40 / size rounded up, so that Deallocate can multiply instead of divide. An offset is
        // below 2^18, so the rounding adds less than 2^-22 to the quotient, too little to reach
        // the next slot. For 160 bytes the value is 6871947674: offset 159 gives slot 0, offset
        // 320 gives slot 2.
        m_Classes[i].reciprocal = ((uint64_t(1) << 40) + size - 1) / size;
    }
}

SizeClassRuns::~SizeClassRuns()
{
    uintptr_t base = m_Base.load(std::memory_order_relaxed);
    if (base)
        munmap(reinterpret_cast<void*>(base), m_RangeSize);
    if (m_Runs)
        munmap(m_Runs, m_RunTableBytes);
}

bool SizeClassRuns::Reserve()
{
    if (m_ReserveFailed || m_RangeSize == 0)
        return false;
    // Set before the attempts and cleared at the end, so that any early return makes the failure
    // permanent and later allocations don't repeat the system calls.
    m_ReserveFailed = true;
    size_t tableBytes = RoundUpTo((m_RangeSize >> kRunShift) * sizeof(Run), kSystemPageSize);
    void* table = mmap(nullptr, tableBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (table == MAP_FAILED)
        return false;
    // Address space only: run-aligned, so that every slot is as aligned as
    // its class size allows.
    size_t mapped = m_RangeSize + kRunSize;
    void* range = mmap(nullptr, mapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED)
    {
        munmap(table, tableBytes);
        return false;
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(range);
    // One run more than needed was mapped, so an aligned base always fits. A start of
    // 0x7f0000010000 moves up to 0x7f0000040000; the 0x30000 bytes before it and the 0x10000 left
    // over at the end are unmapped again.
    uintptr_t base = (start + kRunSize - 1) & ~(uintptr_t(kRunSize) - 1);
    if (base != start)
        munmap(range, base - start);
    size_t tail = start + mapped - (base + m_RangeSize);
    if (tail)
        munmap(reinterpret_cast<void*>(base + m_RangeSize), tail);
    m_Runs = static_cast<Run*>(table);
    m_RunTableBytes = tableBytes;
    m_ReserveFailed = false;
    // Stored after m_Runs, so a thread that sees the base through Contains also sees the table.
    m_Base.store(base, std::memory_order_release);
    return true;
}

// Tries the cheapest source first: kept runs still have their pages, released ones have readable
// addresses without pages, and a new cut may need mprotect. Returns kNone when the range is used
// up or the system refuses. The caller must put the run on its class's list.
uint32_t SizeClassRuns::TakeRun(int sizeClass)
{
    uint32_t index;
    if (m_KeptHead != kNone)
    {
        index = m_KeptHead;
        m_KeptHead = m_Runs[index].next;
        --m_KeptCount;
    }
    else if (m_ReleasedHead != kNone)
    {
        index = m_ReleasedHead;
        m_ReleasedHead = m_Runs[index].next;
    }
    else
    {
        if (m_Runs == nullptr && !Reserve())
            return kNone;
        size_t cut = m_CutBytes.load(std::memory_order_relaxed);
        if (cut + kRunSize > m_RangeSize)
            return kNone;
        if (cut + kRunSize > m_CommittedBytes)
        {
            // One mprotect covers 16 runs, or whatever is left of a range that is not a multiple
            // of 4 MiB.
            size_t step = m_RangeSize - m_CommittedBytes < kCommitStep ? m_RangeSize - m_CommittedBytes : kCommitStep;
            void* next = reinterpret_cast<void*>(m_Base.load(std::memory_order_relaxed) + m_CommittedBytes);
            if (mprotect(next, step, PROT_READ | PROT_WRITE) != 0)
                return kNone;
            m_CommittedBytes += step;
        }
        index = static_cast<uint32_t>(cut >> kRunShift);
        // The new table is zero-filled, and 0 is a real class: without this a first request of
        // class 0 would take the run as already set up and find no slots in it.
        m_Runs[index].formerClass = -1;
        // The run is set up below, before any of its blocks is handed out.
        m_CutBytes.store(cut + kRunSize, std::memory_order_release);
    }

    Run& run = m_Runs[index];
    run.next = run.prev = kNone;
    // A run given back by the same class is still set up for it: a class
    // whose blocks come and go one at a time takes and gives back one run.
    if (run.formerClass != sizeClass)
    {
        // 160-byte slots: 262144 / 160 gives 1638 slots, so 25 words are filled and the last gets
        // (1 << 38) - 1. The 64 bytes left at the run's end belong to no slot. With 256-byte slots
        // the 1024 bits fill 16 words exactly.
        size_t slots = kRunSize / GetClassSize(sizeClass);
        run.slotCount = static_cast<uint16_t>(slots);
        run.freeCount = static_cast<uint16_t>(slots);
        run.firstWord = 0;
        size_t full = slots / 64;
        std::memset(run.freeBits, 0xFF, full * sizeof(uint64_t));
        std::memset(run.freeBits + full, 0, (kBitmapWords - full) * sizeof(uint64_t));
        if (slots % 64)
            run.freeBits[full] = (uint64_t(1) << (slots % 64)) - 1;
    }
    run.sizeClass.store(static_cast<int16_t>(sizeClass), std::memory_order_relaxed);
    ++m_UsedRuns;
    return index;
}

// The run must already be off its class's list, since next is reused here to chain the emptied
// runs. Its bitmap and counts stay as they are, which is what formerClass relies on.
void SizeClassRuns::GiveBackRun(uint32_t index)
{
    Run& run = m_Runs[index];
    run.formerClass = run.sizeClass.load(std::memory_order_relaxed);
    run.sizeClass.store(-1, std::memory_order_relaxed);
    --m_UsedRuns;
    if (m_KeptCount < static_cast<size_t>(kKeptRunCount))
    {
        run.next = m_KeptHead;
        m_KeptHead = index;
        ++m_KeptCount;
        return;
    }
    // Drops the pages but keeps the mapping readable and writable, so the run can be used again
    // without mprotect; its next touch finds zeroed pages.
    madvise(reinterpret_cast<void*>(m_Base.load(std::memory_order_relaxed) + (uintptr_t(index) << kRunShift)), kRunSize, MADV_DONTNEED);
    run.next = m_ReleasedHead;
    m_ReleasedHead = index;
}

void SizeClassRuns::PushPartial(ClassState& state, uint32_t index)
{
    Run& run = m_Runs[index];
    run.prev = kNone;
    run.next = state.partialHead;
    if (state.partialHead != kNone)
        m_Runs[state.partialHead].prev = index;
    state.partialHead = index;
}

void SizeClassRuns::UnlinkPartial(ClassState& state, uint32_t index)
{
    Run& run = m_Runs[index];
    if (run.prev != kNone)
        m_Runs[run.prev].next = run.next;
    else
        state.partialHead = run.next;
    if (run.next != kNone)
        m_Runs[run.next].prev = run.prev;
    run.next = run.prev = kNone;
}

void* SizeClassRuns::Allocate(size_t size, size_t align, size_t& slotSize)
{
    int sizeClass = GetClass(size);
    // Size 200 falls in class 2, whose 224-byte slots are 32-byte aligned. A request for 64 is
    // therefore refused; no larger class is tried.
    if (sizeClass < 0 || align > GetClassAlignment(sizeClass))
        return nullptr;
    ClassState& state = m_Classes[sizeClass];
    uint32_t index = state.partialHead;
    if (index == kNone)
    {
        index = TakeRun(sizeClass);
        if (index == kNone)
            return nullptr;
        PushPartial(state, index);
    }
    Run& run = m_Runs[index];
    int word = run.firstWord;
    // Ends without a bounds check because a listed run has a free slot and none lies before
    // firstWord.
    while (run.freeBits[word] == 0)
        ++word;
    uint64_t bits = run.freeBits[word];
    int bit = __builtin_ctzll(bits);
    // Clears the lowest set bit, the one ctz found.
    run.freeBits[word] = bits & (bits - 1);
    run.firstWord = static_cast<uint16_t>(word);
    if (--run.freeCount == 0)
        UnlinkPartial(state, index);
    slotSize = state.divisor;
    size_t slot = static_cast<size_t>(word) * 64 + static_cast<size_t>(bit);
    return reinterpret_cast<void*>(m_Base.load(std::memory_order_relaxed) + (uintptr_t(index) << kRunShift) + slot * slotSize);
}

size_t SizeClassRuns::Deallocate(void* p)
{
    uintptr_t offset = reinterpret_cast<uintptr_t>(p) - m_Base.load(std::memory_order_relaxed);
    uint32_t index = static_cast<uint32_t>(offset >> kRunShift);
    Run& run = m_Runs[index];
    int sizeClass = run.sizeClass.load(std::memory_order_relaxed);
    if (sizeClass < 0)
        return 0; // the run was given back: released twice
    ClassState& state = m_Classes[sizeClass];
    // Rounds down, so a pointer inside a slot counts as that slot: in a run of 160-byte slots,
    // offsets 480 to 639 all give slot 3.
    size_t slot = static_cast<size_t>(((offset & (kRunSize - 1)) * state.reciprocal) >> 40);
    size_t word = slot / 64;
    uint64_t bit = uint64_t(1) << (slot % 64);
    if (slot >= run.slotCount || (run.freeBits[word] & bit) != 0)
        return 0; // free already, or past the last slot
    run.freeBits[word] |= bit;
    if (word < run.firstWord)
        run.firstWord = static_cast<uint16_t>(word);
    // The count was 0, so the run was full and on no list; it must be listed before the test below
    // can unlink it.
    if (run.freeCount++ == 0)
        PushPartial(state, index);
    if (run.freeCount == run.slotCount)
    {
        UnlinkPartial(state, index);
        GiveBackRun(index);
    }
    return state.divisor;
}

bool SizeClassRuns::CheckIntegrity() const
{
    size_t runCount = m_CutBytes.load(std::memory_order_acquire) >> kRunShift;
    size_t used = 0;
    size_t partial = 0;
    for (size_t i = 0; i < runCount; ++i)
    {
        const Run& run = m_Runs[i];
        int sizeClass = run.sizeClass.load(std::memory_order_relaxed);
        if (sizeClass < 0)
            continue;
        if (sizeClass >= kClassCount || run.slotCount != kRunSize / GetClassSize(sizeClass))
            return false;
        size_t free = 0;
        for (int w = 0; w < kBitmapWords; ++w)
        {
            uint64_t bits = run.freeBits[w];
            if (w < run.firstWord && bits != 0)
                return false;
            // No bit beyond the last slot.
            size_t first = static_cast<size_t>(w) * 64;
            // The shift drops the valid bits, leaving those past the last slot: for 1638 slots,
            // word 25 starts at 1600 and is shifted by 38. Words wholly past the end are tested
            // unshifted, as the subtraction would wrap.
            if (first + 64 > run.slotCount && (first >= run.slotCount ? bits : bits >> (run.slotCount - first)) != 0)
                return false;
            free += static_cast<size_t>(__builtin_popcountll(bits));
        }
        // A run with every slot free fails too, since Deallocate should have given it back.
        if (free != run.freeCount || free >= run.slotCount)
            return false;
        ++used;
        partial += free != 0;
    }
    if (used != m_UsedRuns)
        return false;
    size_t listed = 0;
    for (int c = 0; c < kClassCount; ++c)
    {
        uint32_t previous = kNone;
        for (uint32_t index = m_Classes[c].partialHead; index != kNone; index = m_Runs[index].next)
        {
            const Run& run = m_Runs[index];
            // Counting against partial also ends the walk when a damaged list loops.
            if (index >= runCount || run.sizeClass.load(std::memory_order_relaxed) != c || run.freeCount == 0 || run.prev != previous ||
                ++listed > partial)
                return false;
            previous = index;
        }
    }
    return listed == partial;
}

// Reports class sizes, not the sizes asked for. A set bit means free, so used is the inverted bit.
void SizeClassRuns::WalkSlots(SlotWalker walker, void* user) const
{
    size_t runCount = m_CutBytes.load(std::memory_order_acquire) >> kRunShift;
    char* base = reinterpret_cast<char*>(m_Base.load(std::memory_order_relaxed));
    for (size_t i = 0; i < runCount; ++i)
    {
        const Run& run = m_Runs[i];
        int sizeClass = run.sizeClass.load(std::memory_order_relaxed);
        if (sizeClass < 0)
            continue;
        size_t size = GetClassSize(sizeClass);
        char* start = base + (i << kRunShift);
        for (size_t slot = 0; slot < run.slotCount; ++slot)
            walker(start + slot * size, size, ((run.freeBits[slot / 64] >> (slot % 64)) & 1) == 0, user);
    }
}
