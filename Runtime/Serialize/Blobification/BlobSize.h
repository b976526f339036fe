// The size of a blob structure's fixed part in a given layout, from its
// Transfer routine and without reading the structure: every field at the next
// multiple of its alignment (4 for 4-byte values, 1 for bool, 8 for an offset
// pointer, a structure's own alignment for a member structure), an offset
// pointer taking the pointer width plus 8 bytes for the debug word when the
// layout has one, and the end rounded up to the structure's alignment.
// Targets of pointers are not followed.
#pragma once

#include <cstddef>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class BlobSize : public TransferBase
{
public:
    BlobSize(bool use64BitOffsets, bool hasDebugWord) : m_Size(0), m_PointerSize((use64BitOffsets ? 8 : 4) + (hasDebugWord ? 8 : 0)) {}

    template <class T> static size_t Of(T& data, bool use64BitOffsets, bool hasDebugWord)
    {
        BlobSize size(use64BitOffsets, hasDebugWord);
        size.Transfer(data, "Base");
        return size.GetSize();
    }

    size_t GetSize() const { return m_Size; }

    template <class T> void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        if constexpr (SerializeTraits<T>::IsBasicType())
            TransferBasicData(data);
        else
        {
            AlignTo(alignof(T));
            SerializeTraits<T>::Transfer(data, *this);
            AlignTo(alignof(T));
        }
    }
    template <class T> void Transfer(OffsetPtr<T>&, const char*, TransferMetaFlags = kNoTransferFlags) { AddPointer(); }
    template <class T> void Transfer(OffsetPtrArrayTransfer<T>&, const char*, TransferMetaFlags = kNoTransferFlags) { AddPointer(); }
    // A fixed array: N elements in place.
    template <class T, size_t N> void Transfer(T (&data)[N], const char*, TransferMetaFlags = kNoTransferFlags)
    {
        for (size_t i = 0; i < N; ++i)
            Transfer(data[i], "data");
    }

    template <class T> void TransferBasicData(T&)
    {
        AlignTo(sizeof(T));
        m_Size += sizeof(T);
    }

private:
    void AlignTo(size_t alignment) { m_Size = (m_Size + alignment - 1) / alignment * alignment; }
    void AddPointer()
    {
        AlignTo(8);
        m_Size += m_PointerSize;
    }

    size_t m_Size;
    size_t m_PointerSize;
};

template <> struct IsBlobLayoutTransfer<BlobSize> : std::true_type
{
};
