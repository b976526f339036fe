// What the kit's own files share: memory from the foundation's allocator,
// error reports with the kit's file and line, and value checks.
#pragma once

#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

#include "External/PhysX/PxFoundation.h"
#include "External/PhysX/PxKitTesting.h"

namespace physx
{
// The live foundation, or null.
PxFoundation* KitFoundation();

// A 16-byte aligned block from the foundation's allocator; null without a
// foundation or when the allocator has none.
void* KitAllocate(size_t size, const char* typeName, const char* file, int line);
void KitFree(void* ptr);
// Small freed blocks are kept for reuse; this gives them all back to the
// allocator.
void KitReleaseCachedBlocks();

// Reports through the foundation's error callback when the code is in its
// error level; the message is formatted into a fixed buffer (no allocation).
void KitReportError(PxErrorCode::Enum code, const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));

template <class T, class... Args> T* KitNew(const char* file, int line, Args&&... args)
{
    static_assert(alignof(T) <= 16, "kit blocks are 16-byte aligned");
    void* memory = KitAllocate(sizeof(T), "kit object", file, line);
    if (memory == nullptr)
        return nullptr;
    return new (memory) T(std::forward<Args>(args)...);
}

template <class T> void KitDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object);
}

bool KitIsTestFailure(KitTestFailure failure);

// The physics and cooking objects keep the foundation from being released.
void KitAddFoundationUser();
void KitRemoveFoundationUser();

inline bool IsFiniteValue(float value)
{
    return std::isfinite(value);
}
} // namespace physx

// The file name only: messages name the kit's file, not where it was built.
#define KIT_ERROR(code, ...) ::physx::KitReportError((code), __FILE_NAME__, __LINE__, __VA_ARGS__)
#define KIT_NEW(T, ...) ::physx::KitNew<T>(__FILE_NAME__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)

namespace physx
{
// An intrusive ring link that knows its owner: a list is a sentinel link
// (no owner); an unlinked link points at itself.
struct KitLink
{
    explicit KitLink(void* owner_ = nullptr) : prev(this), next(this), owner(owner_) {}
    KitLink(const KitLink&) = delete;
    KitLink& operator=(const KitLink&) = delete;

    bool IsLinked() const { return next != this; }
    void InsertBefore(KitLink& position)
    {
        prev = position.prev;
        next = &position;
        position.prev->next = this;
        position.prev = this;
    }
    void Unlink()
    {
        prev->next = next;
        next->prev = prev;
        prev = next = this;
    }
    template <class T> T* Owner() const { return static_cast<T*>(owner); }

    KitLink* prev;
    KitLink* next;
    void* owner;
};
} // namespace physx
