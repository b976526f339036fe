/*
 * Queues blocks that must go back to m_MainAlloc until CleanupPendingMainThreadPointers releases
 * them in one pass. Pointers are kept in an array obtained from m_ThreadAlloc, or in a list linked
 * through the blocks when the array cannot grow. One mutex guards both, and m_HasPendingDeletes
 * signals that a drain has work.
 */
#include "Runtime/Allocator/Internal/DualThreadAllocator.h"

#include "Runtime/Utilities/LogAssert.h"

// Constant initialization makes the lock usable even while other globals are still being
// constructed.
constinit Mutex g_CreateDelayedDeletionManagerLock;
constinit thread_local int g_ThreadHeapArena = 0;
std::atomic<unsigned> g_NextThreadHeapArena{0};

DelayedPointerDeletionManager::DelayedPointerDeletionManager(BaseAllocator* mainAllocator, BaseAllocator* threadAllocator)
    : m_MainThreadPendingPointers(nullptr), m_MainThreadPendingCount(0), m_MainThreadPendingReserved(0), m_HasPendingDeletes(0),
      m_MainAlloc(mainAllocator), m_ThreadAlloc(threadAllocator), m_OverflowList(nullptr)
{
}

DelayedPointerDeletionManager::~DelayedPointerDeletionManager()
{
    DeallocateLocalMemory();
}

uint32_t DelayedPointerDeletionManager::GetPendingCount()
{
    Mutex::AutoLock lock(m_MainThreadPendingPointersMutex);
    uint32_t count = m_MainThreadPendingCount;
    for (void* p = m_OverflowList; p; p = *static_cast<void**>(p))
        ++count;
    return count;
}

// Called with the pending mutex held. Capacity goes from 0 to 128, then 256, and so on; on failure
// the old array and its capacity stay in use.
bool DelayedPointerDeletionManager::GrowPendingBuffer()
{
    uint32_t capacity = m_MainThreadPendingReserved * 2;
    if (capacity < 128)
        capacity = 128;
    void* grown = m_ThreadAlloc->Reallocate(m_MainThreadPendingPointers, sizeof(void*) * capacity, 16);
    if (grown == nullptr)
        return false;
    m_MainThreadPendingPointers = static_cast<void**>(grown);
    m_MainThreadPendingReserved = capacity;
    return true;
}

void DelayedPointerDeletionManager::AddPointerToMainThreadDealloc(void* p)
{
    bool lost = false;
    {
        Mutex::AutoLock lock(m_MainThreadPendingPointersMutex);
        if (m_MainThreadPendingCount < m_MainThreadPendingReserved || GrowPendingBuffer())
        {
            m_MainThreadPendingPointers[m_MainThreadPendingCount++] = p;
        }
        else if (m_MainAlloc->GetPtrSize(p) >= sizeof(void*))
        {
            // No memory for a larger array: keep the block in a list threaded
            // through the blocks themselves, which nobody uses any more.
            *static_cast<void**>(p) = m_OverflowList;
            // The size check above guarantees room for the link, which overwrites the block's
            // first bytes.
            m_OverflowList = p;
        }
        else
        {
            lost = true;
        }
        if (!lost)
            m_HasPendingDeletes.store(1, std::memory_order_release);
    }
    // Reported after the lock's scope has ended, so logging runs without the mutex.
    if (lost)
        ErrorString(Format("Could not queue block %p for release on the main thread: out of memory", p));
}

void DelayedPointerDeletionManager::CleanupPendingMainThreadPointers()
{
    Mutex::AutoLock lock(m_MainThreadPendingPointersMutex);
    // Adders set the flag under this same mutex, so a pointer queued after this drain raises it
    // again and is not missed.
    m_HasPendingDeletes.store(0, std::memory_order_release);
    for (uint32_t i = 0; i < m_MainThreadPendingCount; ++i)
        m_MainAlloc->Deallocate(m_MainThreadPendingPointers[i]);
    m_MainThreadPendingCount = 0;
    while (m_OverflowList)
    {
        void* p = m_OverflowList;
        // The next link is read before the release, since it is stored in the block itself.
        m_OverflowList = *static_cast<void**>(p);
        m_MainAlloc->Deallocate(p);
    }
}

// Frees only the array and forgets its entries without releasing them, so pending blocks must be
// drained first.
void DelayedPointerDeletionManager::DeallocateLocalMemory()
{
    Mutex::AutoLock lock(m_MainThreadPendingPointersMutex);
    if (m_MainThreadPendingPointers)
        m_ThreadAlloc->Deallocate(m_MainThreadPendingPointers);
    m_MainThreadPendingPointers = nullptr;
    m_MainThreadPendingCount = 0;
    m_MainThreadPendingReserved = 0;
}

// Explicit instantiation compiles the template's members for this heap type here.
template class DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator>>;
