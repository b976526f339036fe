/*
 * Serves temporary memory from the stack bound to the calling thread and keeps a table of bound
 * stacks for questions that span threads. ThreadInitialize has to run on a thread before its
 * requests succeed, and ThreadCleanup unbinds and destroys the stack on that same thread.
 * Allocation and release use the thread-local pointer without locking. The functions that walk the
 * table, or change a stack's block, hold g_AllocatorTableLock.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

// Protects the table entries and also the block bounds that IsInOtherThreadStack reads from stacks
// it does not own.
Mutex g_AllocatorTableLock;

// Starts as null in each new thread, which reads as "no stack assigned". Constant initialization
// means an access needs no first-use check.
constinit thread_local BaseAllocator* m_UniqueThreadAllocator = nullptr;

template <class UnderlyingAllocator> int TLSAllocator<UnderlyingAllocator>::s_NumberOfInstances = 0;

template <class UnderlyingAllocator> TLSAllocator<UnderlyingAllocator>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    // The thread-local slot belongs to the thread, not to an instance, so two instances would hand
    // out the same stack.
    if (s_NumberOfInstances != 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
    ++s_NumberOfInstances;
    for (int i = 0; i < kMaxThreadTempAllocators; ++i)
        m_ThreadTempAllocators[i] = nullptr;
}

template <class UnderlyingAllocator> TLSAllocator<UnderlyingAllocator>::~TLSAllocator()
{
    --s_NumberOfInstances;
}

template <class UnderlyingAllocator> UnderlyingAllocator* TLSAllocator<UnderlyingAllocator>::GetCurrentAllocator() const
{
    // The cast is unchecked and relies on ThreadInitialize having been given an
    // UnderlyingAllocator.
    return static_cast<UnderlyingAllocator*>(m_UniqueThreadAllocator);
}

template <class UnderlyingAllocator> void* TLSAllocator<UnderlyingAllocator>::Allocate(size_t size, int align)
{
    UnderlyingAllocator* stack = GetCurrentAllocator();
    // The qualified name calls the stack's function directly instead of through virtual dispatch,
    // as in the forwarding functions below.
    return stack ? stack->UnderlyingAllocator::Allocate(size, align) : nullptr;
}

template <class UnderlyingAllocator> void* TLSAllocator<UnderlyingAllocator>::Reallocate(void* p, size_t size, int align)
{
    UnderlyingAllocator* stack = GetCurrentAllocator();
    return stack ? stack->UnderlyingAllocator::Reallocate(p, size, align) : nullptr;
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::Deallocate(void* p)
{
    // The result is dropped, so a caller that must know whether the block was recognised uses
    // TryDeallocate.
    if (UnderlyingAllocator* stack = GetCurrentAllocator())
        stack->UnderlyingAllocator::TryDeallocate(p);
}

template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::TryDeallocate(void* p)
{
    UnderlyingAllocator* stack = GetCurrentAllocator();
    return stack ? stack->UnderlyingAllocator::TryDeallocate(p) : false;
}

// Answers for the calling thread's stack alone; IsInOtherThreadStack covers the others.
template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::Contains(const void* p)
{
    UnderlyingAllocator* stack = GetCurrentAllocator();
    return stack ? stack->UnderlyingAllocator::Contains(p) : false;
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetPtrSize(const void* p)
{
    UnderlyingAllocator* stack = GetCurrentAllocator();
    return stack ? stack->UnderlyingAllocator::GetPtrSize(p) : 0;
}

template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::IsAssigned() const
{
    return GetCurrentAllocator() != nullptr;
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::ThreadInitialize(BaseAllocator* allocator)
{
    // Only the calling thread sees this slot, so it is set before the lock is taken.
    m_UniqueThreadAllocator = allocator;
    Mutex::AutoLock lock(g_AllocatorTableLock);
    for (int i = 0; i < kMaxThreadTempAllocators; ++i)
    {
        if (m_ThreadTempAllocators[i] == nullptr)
        {
            m_ThreadTempAllocators[i] = static_cast<UnderlyingAllocator*>(allocator);
            // A stack takes one entry only. Without the break it would fill the remaining free
            // entries, and ThreadCleanup, which clears a single match, would leave dangling
            // pointers.
            break;
        }
    }
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::ThreadCleanup()
{
    UnderlyingAllocator* stack = GetCurrentAllocator();
    if (stack == nullptr)
        return;
    m_UniqueThreadAllocator = nullptr;
    {
        // The entry goes under the lock and before the delete, so a thread walking the table never
        // reaches a destroyed stack.
        Mutex::AutoLock lock(g_AllocatorTableLock);
        for (int i = 0; i < kMaxThreadTempAllocators; ++i)
        {
            if (m_ThreadTempAllocators[i] == stack)
            {
                m_ThreadTempAllocators[i] = nullptr;
                break;
            }
        }
    }
    ORVIK_DELETE(stack, kMemManager);
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::FrameMaintenance(bool cleanup)
{
    if (UnderlyingAllocator* stack = GetCurrentAllocator())
    {
        // Growing replaces the block, which other threads' checks read.
        Mutex::AutoLock lock(g_AllocatorTableLock);
        stack->FrameMaintenance(cleanup);
    }
}

template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::SetCurrentBlockSize(size_t size)
{
    UnderlyingAllocator* stack = GetCurrentAllocator();
    if (stack == nullptr)
        return false;
    // Resizing changes the bounds that other threads read through InBlock, so it excludes them
    // just as frame growth does.
    Mutex::AutoLock lock(g_AllocatorTableLock);
    return stack->SetBlockSize(size);
}

template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::IsInOtherThreadStack(const void* p) const
{
    // The caller's own stack is skipped, so a block on it gives false. InBlock compares addresses
    // only, so overflow blocks are not found either.
    UnderlyingAllocator* own = GetCurrentAllocator();
    Mutex::AutoLock lock(g_AllocatorTableLock);
    for (int i = 0; i < kMaxThreadTempAllocators; ++i)
    {
        UnderlyingAllocator* stack = m_ThreadTempAllocators[i];
        if (stack && stack != own && stack->InBlock(p))
            return true;
    }
    return false;
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetAllocatedMemorySize() const
{
    // Holding the lock keeps the listed stacks from being deleted while they are summed.
    Mutex::AutoLock lock(g_AllocatorTableLock);
    size_t total = 0;
    for (int i = 0; i < kMaxThreadTempAllocators; ++i)
    {
        if (m_ThreadTempAllocators[i])
            total += m_ThreadTempAllocators[i]->GetAllocatedMemorySize();
    }
    return total;
}

// Each stack reports 16 bytes per counted allocation, so two stacks with three and two allocations
// add up to 80.
template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetBookKeepingMemorySize() const
{
    Mutex::AutoLock lock(g_AllocatorTableLock);
    size_t total = 0;
    for (int i = 0; i < kMaxThreadTempAllocators; ++i)
    {
        if (m_ThreadTempAllocators[i])
            total += m_ThreadTempAllocators[i]->GetBookKeepingMemorySize();
    }
    return total;
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetReservedMemorySize() const
{
    Mutex::AutoLock lock(g_AllocatorTableLock);
    size_t total = 0;
    for (int i = 0; i < kMaxThreadTempAllocators; ++i)
    {
        if (m_ThreadTempAllocators[i])
            total += m_ThreadTempAllocators[i]->GetReservedMemorySize();
    }
    return total;
}

// The member bodies are defined in this source file, so other files can link only against types
// instantiated here.
template class TLSAllocator<StackAllocator>;
