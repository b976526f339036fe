/*
 * Routes the memory of the kit and the simulation library, and the kit's error reports, through
 * the callbacks of a single foundation object. KitAllocate looks in the foundation's block cache
 * before it asks the allocator, and KitFree offers a block to the cache before giving it back. The
 * library's hooks are thin layers over these two, so they depend on the foundation pointer being
 * set. Release is refused while the user count is not zero; otherwise it takes down the hooks, the
 * cache, the pointer and the object, in that order.
 */
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include <LinearMath/btAlignedAllocator.h>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/PxFoundation.h"
#include "External/PhysX/PxKitTesting.h"

namespace physx
{
namespace
{
class KitFoundationImpl;

// Read by the simulation library's allocation hooks on any thread; set before
// the hooks are installed and cleared after they are removed.
std::atomic<KitFoundationImpl*> s_Foundation(nullptr);
// Holds one chosen failure at a time; setting another replaces it.
std::atomic<KitTestFailure> s_TestFailure(KitTestFailure::eNONE);

// Freed blocks of the small sizes the kit and the simulation library ask for
// again and again (actors, shapes, bodies, broad-phase entries) wait here for
// the next request of their size instead of going back to the allocator;
// they all go back when the physics object or the foundation is released.
// Each block carries its size class in a header before it (0: a large block
// that is never kept).
class BlockCache
{
public:
    static const size_t kGranule = 16;
    // Only a size_t is stored in the header, but a full 16 bytes keeps the caller's pointer as
    // aligned as the allocator's own.
    static const size_t kHeader = 16;
    static const size_t kClassCount = 64;
    // What the cache may hold at once.
    static const size_t kMaxKeptBytes = size_t(4) << 20;

    // Rounds up to whole granules: 1 to 16 bytes give class 1, 17 give class 2 and 1024 give class
    // 64. 1025 bytes would need class 65, so they get 0 and bypass the cache. An empty request
    // counts as class 1 and still gets a real block.
    static size_t SizeClass(size_t size)
    {
        const size_t sizeClass = size == 0 ? 1 : (size + kGranule - 1) / kGranule;
        return sizeClass <= kClassCount ? sizeClass : 0;
    }

    // Pops the most recently kept block of the class, or returns null when there is none. The
    // block's header still holds its size class from the first allocation, so the caller need not
    // write it again.
    void* Take(size_t sizeClass)
    {
        if (sizeClass == 0)
            return nullptr;
        Lock();
        FreeBlock* block = m_Free[sizeClass];
        if (block != nullptr)
        {
            m_Free[sizeClass] = block->next;
            m_KeptBytes -= sizeClass * kGranule;
        }
        Unlock();
        return block;
    }

    // Returns false when the block is large or would push the total over the limit; the block then
    // still belongs to the caller, who must give it back to the allocator. The total counts
    // payload bytes without headers.
    bool Keep(size_t sizeClass, void* block)
    {
        if (sizeClass == 0 || sizeClass > kClassCount)
            return false;
        Lock();
        const bool kept = m_KeptBytes + sizeClass * kGranule <= kMaxKeptBytes;
        if (kept)
        {
            FreeBlock* free = static_cast<FreeBlock*>(block);
            free->next = m_Free[sizeClass];
            m_Free[sizeClass] = free;
            m_KeptBytes += sizeClass * kGranule;
        }
        Unlock();
        return kept;
    }

    void ReleaseAll(PxAllocatorCallback& allocator)
    {
        Lock();
        for (FreeBlock*& list : m_Free)
        {
            // The link lives inside the block, so it is read before the block is freed. The
            // allocator was given the header's address, hence the step back. The lock is held
            // throughout, so the allocator's deallocate must not call back into this cache.
            while (list != nullptr)
            {
                FreeBlock* block = list;
                list = block->next;
                allocator.deallocate(reinterpret_cast<char*>(block) - kHeader);
            }
        }
        m_KeptBytes = 0;
        Unlock();
    }

private:
    // Laid over the payload of a kept block, so the list needs no memory of its own. The smallest
    // payload, 16 bytes, has room for the pointer, and the header before it stays intact.
    struct FreeBlock
    {
        FreeBlock* next;
    };

    // Held for a few instructions only: a spin is cheaper than a mutex.
    void Lock()
    {
        while (m_Lock.test_and_set(std::memory_order_acquire))
            ;
    }
    void Unlock() { m_Lock.clear(std::memory_order_release); }

    std::atomic_flag m_Lock = ATOMIC_FLAG_INIT;
    // Indexed directly by size class; entry 0 stays empty because class 0 is never kept.
    FreeBlock* m_Free[kClassCount + 1] = {};
    size_t m_KeptBytes = 0;
};

class KitFoundationImpl final : public PxFoundation
{
public:
    KitFoundationImpl(PxAllocatorCallback& allocator, PxErrorCallback& errorCallback)
        : m_Allocator(allocator), m_ErrorCallback(errorCallback), m_ErrorLevel(static_cast<uint32_t>(PxErrorCode::eMASK_ALL))
    {
    }

    void release() override;
    void setErrorLevel(uint32_t mask) override { m_ErrorLevel.store(mask, std::memory_order_relaxed); }
    uint32_t getErrorLevel() const override { return m_ErrorLevel.load(std::memory_order_relaxed); }
    PxErrorCallback& getErrorCallback() const override { return m_ErrorCallback; }
    PxAllocatorCallback& getAllocatorCallback() const override { return m_Allocator; }
    BlockCache& Cache() { return m_Cache; }

private:
    BlockCache m_Cache;
    PxAllocatorCallback& m_Allocator;
    PxErrorCallback& m_ErrorCallback;
    std::atomic<uint32_t> m_ErrorLevel;
};

// The simulation library's plain blocks come straight from the allocator
// (16-byte aligned already).
void* LibraryAllocate(size_t size)
{
    return KitAllocate(size, "simulation library", __FILE_NAME__, __LINE__);
}

void LibraryFree(void* ptr)
{
    KitFree(ptr);
}

// Aligned blocks keep the allocator's pointer just before the block, so one
// free serves every alignment.
void* LibraryAllocateAligned(size_t size, int alignment)
{
    // The rounding mask below works only for powers of two. With 8-byte pointers, alignment 32 and
    // a raw block at 0x1010, start is 0x1018 and the block lands at 0x1020, leaving 0x1018 for the
    // raw pointer. The extra align + sizeof(void*) bytes cover the largest possible shift.
    const size_t align = alignment > 16 ? static_cast<size_t>(alignment) : 16;
    char* raw = static_cast<char*>(KitAllocate(size + align + sizeof(void*), "simulation library", __FILE_NAME__, __LINE__));
    if (raw == nullptr)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
    char* block = reinterpret_cast<char*>((start + align - 1) & ~(static_cast<uintptr_t>(align) - 1));
    reinterpret_cast<char**>(block)[-1] = raw;
    return block;
}

void LibraryFreeAligned(void* ptr)
{
    if (ptr != nullptr)
        KitFree(static_cast<char**>(ptr)[-1]);
}

// The kit's live objects that keep the foundation: the physics object and
// the cooking object.
std::atomic<int> s_FoundationUsers(0);

void KitFoundationImpl::release()
{
    if (s_FoundationUsers.load() != 0)
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION,
                  "The foundation cannot be released while a physics or cooking object made on it exists.");
        return;
    }
    // Null puts the library's default functions back, so its later requests no longer reach this
    // foundation.
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    btAlignedAllocSetCustom(nullptr, nullptr);
    m_Cache.ReleaseAll(m_Allocator);
    s_Foundation.store(nullptr);
    // The reference is copied out because the member is gone after the destructor. The object's
    // memory came straight from the allocator without a header, so it goes back the same way and
    // not through KitFree.
    PxAllocatorCallback& allocator = m_Allocator;
    this->~KitFoundationImpl();
    allocator.deallocate(this);
}
} // namespace

PxFoundation* KitFoundation()
{
    return s_Foundation.load(std::memory_order_acquire);
}

// Each call needs exactly one matching KitRemoveFoundationUser, or the foundation can never be
// released or could be released too early.
void KitAddFoundationUser()
{
    s_FoundationUsers.fetch_add(1);
}

void KitRemoveFoundationUser()
{
    s_FoundationUsers.fetch_sub(1);
}

void* KitAllocate(size_t size, const char* typeName, const char* file, int line)
{
    KitFoundationImpl* foundation = s_Foundation.load(std::memory_order_acquire);
    if (foundation == nullptr)
        return nullptr;
    const size_t sizeClass = BlockCache::SizeClass(size);
    if (void* block = foundation->Cache().Take(sizeClass))
        return block;
    // Small blocks get the full size of their class, so any later request of that class fits: 20
    // bytes become a payload of 32, plus 16 for the header. A large block of 2000 bytes keeps its
    // exact size and takes 2016.
    const size_t payload = sizeClass != 0 ? sizeClass * BlockCache::kGranule : size;
    char* raw = static_cast<char*>(foundation->getAllocatorCallback().allocate(payload + BlockCache::kHeader, typeName, file, line));
    if (raw == nullptr)
    {
        KIT_ERROR(PxErrorCode::eOUT_OF_MEMORY, "The allocator gave no block of %zu bytes.", size);
        return nullptr;
    }
    *reinterpret_cast<size_t*>(raw) = sizeClass;
    return raw + BlockCache::kHeader;
}

void KitFree(void* ptr)
{
    KitFoundationImpl* foundation = s_Foundation.load(std::memory_order_acquire);
    if (ptr == nullptr || foundation == nullptr)
        return;
    char* raw = static_cast<char*>(ptr) - BlockCache::kHeader;
    // The size class comes from the header, so callers need not pass a size. ptr must therefore
    // come from KitAllocate.
    if (!foundation->Cache().Keep(*reinterpret_cast<size_t*>(raw), ptr))
        foundation->getAllocatorCallback().deallocate(raw);
}

void KitReleaseCachedBlocks()
{
    if (KitFoundationImpl* foundation = s_Foundation.load(std::memory_order_acquire))
        foundation->Cache().ReleaseAll(foundation->getAllocatorCallback());
}

void KitReportError(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
{
    KitFoundationImpl* foundation = s_Foundation.load(std::memory_order_acquire);
    if (foundation == nullptr || (foundation->getErrorLevel() & static_cast<uint32_t>(code)) == 0)
        return;
    // A stack buffer keeps reporting free of allocations, so running out of memory can be reported
    // too. Longer messages are cut to 1023 characters.
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    foundation->getErrorCallback().reportError(code, message, file, line);
}

bool KitIsTestFailure(KitTestFailure failure)
{
    return s_TestFailure.load(std::memory_order_relaxed) == failure;
}

void SetKitTestFailure(KitTestFailure failure)
{
    s_TestFailure.store(failure, std::memory_order_relaxed);
}

KitTestFailure GetKitTestFailure()
{
    return s_TestFailure.load(std::memory_order_relaxed);
}

PxFoundation* CreateKitFoundation(uint32_t version, PxAllocatorCallback& allocator, PxErrorCallback& errorCallback)
{
    if (version != kKitVersion)
    {
        // Goes directly to the caller's callback, since KitReportError stays silent without a
        // foundation and would otherwise apply the existing one's mask and callback.
        errorCallback.reportError(PxErrorCode::eINVALID_PARAMETER, "The foundation was asked for another version of the kit.",
                                  __FILE_NAME__, __LINE__);
        return nullptr;
    }
    if (s_Foundation.load() != nullptr)
    {
        errorCallback.reportError(PxErrorCode::eINVALID_OPERATION, "A foundation exists already: only one may exist at a time.",
                                  __FILE_NAME__, __LINE__);
        return nullptr;
    }
    if (KitIsTestFailure(KitTestFailure::eFOUNDATION))
        return nullptr;
    void* memory = allocator.allocate(sizeof(KitFoundationImpl), "foundation", __FILE_NAME__, __LINE__);
    if (memory == nullptr)
    {
        errorCallback.reportError(PxErrorCode::eOUT_OF_MEMORY, "The allocator gave no block for the foundation.", __FILE_NAME__, __LINE__);
        return nullptr;
    }
    KitFoundationImpl* foundation = new (memory) KitFoundationImpl(allocator, errorCallback);
    // Must come before the hooks: without a foundation KitAllocate returns null, and the library's
    // requests would fail.
    s_Foundation.store(foundation, std::memory_order_release);
    btAlignedAllocSetCustom(LibraryAllocate, LibraryFree);
    btAlignedAllocSetCustomAligned(LibraryAllocateAligned, LibraryFreeAligned);
    return foundation;
}
} // namespace physx
