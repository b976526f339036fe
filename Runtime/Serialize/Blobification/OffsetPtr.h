// The relative pointer of relocatable blobs: a signed distance from the
// pointer's own position to its target, so that a blob can be copied or
// loaded without fixing up pointers. In memory it also keeps a debug slot
// that BlobWrite refreshes with the target's address.
#pragma once

#include <cstddef>

#include "Runtime/Serialize/SerializationMetaFlags.h"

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
    T* Get() const
    {
        return m_Offset != 0 ? reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(this)) + m_Offset) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t i) const { return Get()[i]; }

    SInt64 GetOffset() const { return m_Offset; }
    void SetDebugPtr(T* target) { m_DebugPtr = target; }

private:
    SInt64 m_Offset;
    T* m_DebugPtr;
};

// An array behind an offset pointer: the count field and the pointer, as a
// structure's Transfer routine names them together.
template <class T> struct OffsetPtrArrayTransfer
{
    OffsetPtr<T>& data;
    UInt32& size;

    OffsetPtrArrayTransfer(OffsetPtr<T>& ptr, UInt32& count) : data(ptr), size(count) {}
};
