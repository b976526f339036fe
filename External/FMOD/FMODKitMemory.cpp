#include "External/FMOD/FMODKitMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace
{
// Before every block: its size and type and the free function it goes back to
// (null: the C heap), so that a block returns where it came from.
struct alignas(16) BlockHeader
{
    uint32_t size;
    uint32_t type;
    FMOD_MEMORY_FREE_HOOK free;
};
static_assert(sizeof(BlockHeader) == 16, "the header keeps blocks 16-byte aligned");

std::mutex s_HookLock;
FMOD_MEMORY_ALLOC_HOOK s_AllocHook = nullptr;
FMOD_MEMORY_FREE_HOOK s_FreeHook = nullptr;
FMOD_MEMORY_TYPE s_HookedTypes = 0;
int s_Systems = 0;

std::atomic<int64_t> s_Current{0};
std::atomic<int64_t> s_Peak{0};

void CountAllocation(int64_t bytes)
{
    int64_t now = s_Current.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    int64_t peak = s_Peak.load(std::memory_order_relaxed);
    while (now > peak && !s_Peak.compare_exchange_weak(peak, now, std::memory_order_relaxed))
    {
    }
}
} // namespace

namespace FMODKit
{
void* Allocate(size_t size, FMOD_MEMORY_TYPE type)
{
    if (size > UINT32_MAX - sizeof(BlockHeader))
        return nullptr;
    FMOD_MEMORY_ALLOC_HOOK alloc;
    FMOD_MEMORY_FREE_HOOK free;
    {
        std::lock_guard<std::mutex> lock(s_HookLock);
        bool hooked = s_AllocHook && (s_HookedTypes & type) != 0;
        alloc = hooked ? s_AllocHook : nullptr;
        free = hooked ? s_FreeHook : nullptr;
    }
    unsigned int total = static_cast<unsigned int>(size + sizeof(BlockHeader));
    void* raw = alloc ? alloc(total, type) : std::malloc(total);
    if (!raw)
        return nullptr;
    BlockHeader* header = static_cast<BlockHeader*>(raw);
    header->size = static_cast<uint32_t>(size);
    header->type = type;
    header->free = free;
    CountAllocation(static_cast<int64_t>(size));
    return header + 1;
}

void Free(void* block)
{
    if (!block)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    s_Current.fetch_sub(header->size, std::memory_order_relaxed);
    if (header->free)
        header->free(header, header->type);
    else
        std::free(header);
}

void AddSystem()
{
    std::lock_guard<std::mutex> lock(s_HookLock);
    ++s_Systems;
}

void RemoveSystem()
{
    std::lock_guard<std::mutex> lock(s_HookLock);
    --s_Systems;
}
} // namespace FMODKit

FMOD_RESULT FMOD::InstallMemoryHooks(void* poolmem, int poollen, FMOD_MEMORY_ALLOC_HOOK alloc, FMOD_MEMORY_REALLOC_HOOK realloc,
                                     FMOD_MEMORY_FREE_HOOK free, FMOD_MEMORY_TYPE memtypeflags)
{
    // The kit takes whole blocks and never resizes one, so the resizing hook
    // is accepted but not called.
    (void)realloc;
    if (poolmem || poollen != 0)
        return kFMODInvalidParameter;
    if ((alloc == nullptr) != (free == nullptr))
        return kFMODInvalidParameter;
    std::lock_guard<std::mutex> lock(s_HookLock);
    if (s_Systems > 0)
        return kFMODInvalidParameter;
    s_AllocHook = alloc;
    s_FreeHook = free;
    s_HookedTypes = alloc ? memtypeflags : 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD::GetMemoryUse(int* currentalloced, int* maxalloced, bool blocking)
{
    // The counts are kept as blocks come and go, so the answer is current
    // whether or not the caller asked to wait for it.
    (void)blocking;
    int64_t current = s_Current.load(std::memory_order_relaxed);
    int64_t peak = s_Peak.load(std::memory_order_relaxed);
    const int64_t limit = std::numeric_limits<int>::max();
    if (currentalloced)
        *currentalloced = static_cast<int>(current < limit ? current : limit);
    if (maxalloced)
        *maxalloced = static_cast<int>(peak < limit ? peak : limit);
    return FMOD_OK;
}
