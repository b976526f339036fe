/*
 * Gives heap allocators one static interface over two sources: general blocks come from
 * MemoryManager, pool pages from PoolPageCache. Memory must go back through the pair it came from,
 * since neither source consults the other.
 */
#include "Runtime/Allocator/Internal/LowLevelDefaultAllocator.h"

#include "Runtime/Allocator/Internal/PoolPageCache.h"
#include "Runtime/Allocator/MemoryManager.h"

void* LowLevelAllocator::Malloc(size_t size)
{
    return MemoryManager::LowLevelAllocate(size);
}

void* LowLevelAllocator::Realloc(void* p, size_t size, size_t oldSize)
{
    return MemoryManager::LowLevelReallocate(p, size, oldSize);
}

void LowLevelAllocator::Free(void* p, size_t oldSize)
{
    MemoryManager::LowLevelFree(p, oldSize);
}

void* LowLevelAllocator::AllocatePool(size_t size)
{
    return PoolPageCache::Allocate(size);
}

void LowLevelAllocator::FreePool(void* p, size_t size)
{
    PoolPageCache::Release(p, size);
}
