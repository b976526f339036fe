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
std::atomic<KitTestFailure> s_TestFailure(KitTestFailure::eNONE);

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

private:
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
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    btAlignedAllocSetCustom(nullptr, nullptr);
    s_Foundation.store(nullptr);
    PxAllocatorCallback& allocator = m_Allocator;
    this->~KitFoundationImpl();
    allocator.deallocate(this);
}
} // namespace

PxFoundation* KitFoundation()
{
    return s_Foundation.load(std::memory_order_acquire);
}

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
    void* block = foundation->getAllocatorCallback().allocate(size, typeName, file, line);
    if (block == nullptr && size != 0)
        KIT_ERROR(PxErrorCode::eOUT_OF_MEMORY, "The allocator gave no block of %zu bytes.", size);
    return block;
}

void KitFree(void* ptr)
{
    KitFoundationImpl* foundation = s_Foundation.load(std::memory_order_acquire);
    if (ptr != nullptr && foundation != nullptr)
        foundation->getAllocatorCallback().deallocate(ptr);
}

void KitReportError(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
{
    KitFoundationImpl* foundation = s_Foundation.load(std::memory_order_acquire);
    if (foundation == nullptr || (foundation->getErrorLevel() & static_cast<uint32_t>(code)) == 0)
        return;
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
    s_Foundation.store(foundation, std::memory_order_release);
    btAlignedAllocSetCustom(LibraryAllocate, LibraryFree);
    btAlignedAllocSetCustomAligned(LibraryAllocateAligned, LibraryFreeAligned);
    return foundation;
}
} // namespace physx
