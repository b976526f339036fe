// The relative pointer of relocatable blobs: a signed distance from the
// pointer's own position to its target, so that a blob can be copied or
// loaded without fixing up pointers. In memory it also keeps a debug word,
// the target's address for inspection; nothing reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Utilities/SerializationMetaFlags.h"

template <class T> class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() : m_Offset(0), m_DebugPtr(nullptr) {}
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    // Points at `target`; null stores 0.
    OffsetPtr& operator=(T* target)
    {
        m_Offset = target != nullptr ? reinterpret_cast<const char*>(target) - reinterpret_cast<const char*>(this) : 0;
        m_DebugPtr = target;
        return *this;
    }

    bool IsNull() const { return m_Offset == 0; }
    // The target lies outside this pointer's own bytes, so the address is
    // worked out as a number: arithmetic on `this` would tell the compiler's
    // object-size checks that the target is inside the pointer.
    T* Get() const
    {
        return m_Offset != 0 ? reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) + static_cast<uintptr_t>(m_Offset)) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t i) const { return Get()[i]; }

    SInt64 GetOffset() const { return m_Offset; }
    // Written only when it changes, so that following the pointers of a blob
    // that other threads read writes nothing.
    void SetDebugPtr(T* target)
    {
        if (m_DebugPtr != target)
            m_DebugPtr = target;
    }

private:
    SInt64 m_Offset;
    T* m_DebugPtr;
};

namespace gaitrix
{
namespace memory
{
class Allocator;
}
} // namespace gaitrix

// A counted array of a blob as its structure's Transfer routine hands it to
// the visitors: the array's offset pointer, its 32-bit count field (which
// several arrays may share) and the allocator a reading visitor takes the
// elements from (the visitor's user data). `countSetEarlier` marks an array
// whose count field an earlier array of the same structure sets;
// `elementFlags` are the meta flags of the element node in a type tree.
template <class T> struct OffsetPtrArrayTransfer
{
    typedef T value_type;

    OffsetPtr<T>& data;
    UInt32& size;
    gaitrix::memory::Allocator* allocator;
    bool countSetEarlier;
    TransferMetaFlags elementFlags;

    OffsetPtrArrayTransfer(OffsetPtr<T>& ptr, UInt32& count, gaitrix::memory::Allocator* from, bool sharedCount = false,
                           TransferMetaFlags flags = kNoTransferFlags)
        : data(ptr), size(count), allocator(from), countSetEarlier(sharedCount), elementFlags(flags)
    {
    }
};

// The visitors that lay blobs out in memory (BlobWrite, BlobSize): the only
// ones that see the count fields.
template <class TransferFunction> struct IsBlobLayoutTransfer : std::false_type
{
};
