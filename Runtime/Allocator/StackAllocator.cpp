/*
 * Serves temporary memory from one contiguous block and sends what does not fit to the overflow
 * allocator. Releasing the top block is tried first; a block deeper in the stack is only marked as
 * freed in its header. The bytes that overflowed are counted along with their peak, and once the
 * stack is empty and the overflow is returned, frame maintenance uses that peak to enlarge the
 * block. No lock is taken around this state.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const size_t kGrowthDoublingLimit = 1024 * 1024;

// A block's header sits right below it and holds a pointer: a smaller
// alignment than the pointer's would leave the header misaligned.
inline size_t NormalizeAlign(int align)
{
    // With 8-byte pointers, a requested alignment of 0 or 4 becomes 8, while 32 stays 32.
    const size_t least = alignof(char*);
    return align < static_cast<int>(least) ? least : static_cast<size_t>(align);
}
} // namespace

StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name), m_Block(nullptr), m_BlockSize(0), m_LastAlloc(nullptr), m_FreeStart(nullptr), m_CurrentOverflow(0),
      m_PeakOverflow(0)
{
    m_Block = static_cast<char*>(MemoryManager::LowLevelAllocate(blockSize));
    m_FreeStart = m_Block;
    // If the block could not be obtained, the size stays 0 to match the null pointer.
    if (m_Block)
        m_BlockSize = blockSize;
    m_TotalReservedBytes.store(m_BlockSize, std::memory_order_relaxed);
}

StackAllocator::~StackAllocator()
{
    MemoryManager::LowLevelFree(m_Block, m_BlockSize);
}

BaseAllocator* StackAllocator::GetOverflowAllocator() const
{
    return GetMemoryManager().GetAllocator(kMemTempJobAlloc);
}

void* StackAllocator::Allocate(size_t size, int align)
{
    if (size >= kMaxAllocationSize)
        return nullptr;
    size_t alignment = NormalizeAlign(align);
    if (void* user = AllocateInBlock(size, alignment))
        return user;

    BaseAllocator* overflow = GetOverflowAllocator();
    // Raises the alignment to at least 16: 8 gives (7 | 15) + 1 = 16, and 32 gives (31 | 15) + 1 =
    // 32.
    void* p = overflow->Allocate(size, static_cast<int>(((alignment - 1) | 15) + 1));
    if (p)
        UpdateShortFall(static_cast<int64_t>(overflow->GetPtrSize(p)));
    return p;
}

// Takes a negative count for releases. After +3000, +1000 and -3000 the current overflow is 1000
// and the peak is 4000.
void StackAllocator::UpdateShortFall(int64_t bytes)
{
    m_CurrentOverflow += bytes;
    if (m_CurrentOverflow > m_PeakOverflow)
        m_PeakOverflow = m_CurrentOverflow;
}

// True means the pointer has been dealt with here, which includes null and a reported double
// release; false means it belongs to neither the block nor the overflow allocator.
bool StackAllocator::TryDeallocate(void* p)
{
    if (p == nullptr)
        return true;

    if (TryDeallocateTop(p))
        return true;

    if (InBlock(p))
    {
        // Anything above the last allocation, or in an empty stack, has already been released,
        // even if its header no longer says so.
        if (m_LastAlloc == nullptr || p > m_LastAlloc || IsFreed(p))
        {
            ErrorString(Format("%s: temporary block %p was released twice", m_Name, p));
            return true;
        }
        RegisterDeallocationData(SizeOf(p), 0);
        HeaderOf(p)->sizeAndFreed |= 1;
        return true;
    }

    if (!IsOverflowAllocation(p))
        return false;
    BaseAllocator* overflow = GetOverflowAllocator();
    // The size has to be read before the block is released.
    UpdateShortFall(-static_cast<int64_t>(overflow->GetPtrSize(p)));
    overflow->Deallocate(p);
    return true;
}

void* StackAllocator::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size >= kMaxAllocationSize)
        return nullptr;
    size_t alignment = NormalizeAlign(align);

    if (InBlock(p))
    {
        size_t oldSize = SizeOf(p);
        bool aligned = (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0;
        // Signed, because aligning the free start can carry it past the end of the block and make
        // the result negative.
        int64_t freeSpace = static_cast<int64_t>(reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize) -
                            static_cast<int64_t>(AlignAddress(reinterpret_cast<uintptr_t>(FreeStart()), alignment));
        // Only the last allocation may grow in place, since nothing lies above it. A block deeper
        // down can only shrink, and the bytes it gives up are not reused, as the free start stays
        // put.
        if ((p == m_LastAlloc || size <= oldSize) && aligned && size < kMaxStackAllocationSize &&
            static_cast<int64_t>(size) < static_cast<int64_t>(oldSize) + freeSpace)
        {
            // The low bit is the freed flag, so a size of 100 is stored as 200 with the flag
            // clear.
            HeaderOf(p)->sizeAndFreed = static_cast<uint32_t>(size << 1);
            if (p == m_LastAlloc)
                m_FreeStart = static_cast<char*>(p) + size;
            Add(m_TotalAllocatedBytes, size);
            Sub(m_TotalAllocatedBytes, oldSize);
            UpdatePeak();
            return p;
        }
        void* q = Allocate(size, align);
        if (q == nullptr)
            return nullptr;
        std::memcpy(q, p, oldSize < size ? oldSize : size);
        // The old block is released only after the copy; if the allocation above fails, it stays
        // valid.
        TryDeallocate(p);
        return q;
    }

    if (!IsOverflowAllocation(p))
        return nullptr;
    BaseAllocator* overflow = GetOverflowAllocator();
    int64_t oldSize = static_cast<int64_t>(overflow->GetPtrSize(p));
    void* q = overflow->Reallocate(p, size, static_cast<int>(((alignment - 1) | 15) + 1));
    if (q)
        UpdateShortFall(static_cast<int64_t>(overflow->GetPtrSize(q)) - oldSize);
    return q;
}

bool StackAllocator::Contains(const void* p)
{
    if (p != nullptr && p == m_LastAlloc)
        return true;
    // With no last allocation the stack is empty, so an address inside the block does not count as
    // contained.
    if (m_LastAlloc != nullptr && InBlock(p))
        return true;
    return IsOverflowAllocation(p);
}

size_t StackAllocator::GetPtrSize(const void* p)
{
    if (InBlock(p))
        return SizeOf(p);
    return GetOverflowAllocator()->GetPtrSize(p);
}

bool StackAllocator::IsOverflowAllocation(const void* p)
{
    // Asks about the overflow allocator as a whole; no record is kept of which blocks this stack
    // placed there.
    return GetOverflowAllocator()->Contains(p);
}

void StackAllocator::FrameMaintenance(bool)
{
    ManageSize();
}

void StackAllocator::ManageSize()
{
    // The block can be replaced only while nothing lives in it, and the peak is final only once
    // all overflow is returned.
    if (m_LastAlloc != nullptr || m_CurrentOverflow != 0 || m_PeakOverflow <= 0)
        return;
    size_t target = m_BlockSize + static_cast<size_t>(m_PeakOverflow);
    size_t newSize = 1;
    // Doubles up to 2 MiB, then adds 1 MiB at a time. A 256 KiB block with a 100 KiB peak needs
    // 356 KiB and becomes 512 KiB; a target of 4.5 MiB gives 5 MiB.
    while (newSize < target)
        newSize = newSize <= kGrowthDoublingLimit ? newSize * 2 : newSize + kGrowthDoublingLimit;

    char* block = static_cast<char*>(MemoryManager::LowLevelAllocate(newSize));
    if (block == nullptr)
        return; // keep the old block; growth is retried next frame
    MemoryManager::LowLevelFree(m_Block, m_BlockSize);
    m_Block = block;
    m_FreeStart = block;
    m_BlockSize = newSize;
    m_TotalReservedBytes.store(newSize, std::memory_order_relaxed);
    m_CurrentOverflow = 0;
    m_PeakOverflow = 0;
}

bool StackAllocator::SetBlockSize(size_t size)
{
    // Resizing may move the block, which would leave live allocations pointing at the old address.
    if (m_LastAlloc != nullptr || size == 0)
        return false;
    char* block = static_cast<char*>(MemoryManager::LowLevelReallocate(m_Block, size, m_BlockSize));
    if (block == nullptr)
        return false;
    m_Block = block;
    m_FreeStart = block;
    m_BlockSize = size;
    m_TotalReservedBytes.store(size, std::memory_order_relaxed);
    return true;
}
