/*
 * Numbers allocators from 1 as they are built and supplies the default release that checks
 * ownership first.
 */
#include "Runtime/Allocator/BaseAllocator.h"

std::atomic<uint32_t> g_IncrementIdentifier{0};

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(g_IncrementIdentifier.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

bool BaseAllocator::TryDeallocate(void* p)
{
    if (!Contains(p))
        return false;
    Deallocate(p);
    return true;
}
