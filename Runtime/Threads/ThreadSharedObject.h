// Base of objects shared between threads by reference counting. The count
// starts at 1 (the creator's reference); the last Release destroys the object
// and frees its memory under the label its owner allocated it with.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

class ThreadSharedObject
{
public:
    ThreadSharedObject() : m_RefCount(1) {}
    virtual ~ThreadSharedObject() {}

    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }

    // The decrement releases this thread's writes; the thread that drops the
    // last reference acquires everyone's before it runs the destructor.
    void Release(MemLabelId label) const { Release(label, 1); }
    // Drops count references (at least 1) in one step.
    void Release(MemLabelId label, int32_t count) const
    {
        if (m_RefCount.fetch_sub(count, std::memory_order_acq_rel) == count)
        {
            ThreadSharedObject* self = const_cast<ThreadSharedObject*>(this);
            // The block starts at the most derived object, which need not be this base.
            void* block = dynamic_cast<void*>(self);
            self->~ThreadSharedObject();
            free_alloc_internal(block, label);
        }
    }

    // Acquires what the other holders did before they let go: an owner that
    // sees 1 may write in place after their reads.
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

private:
    mutable std::atomic<int32_t> m_RefCount;
};
