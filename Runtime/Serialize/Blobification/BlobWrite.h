// Lays a structure out into one contiguous, 16-byte aligned blob by running
// its Transfer routine: the root at offset 0 with its fixed part reserved
// whole (BlobSize), every value at its aligned position, every offset
// pointer's target and every array appended at the blob's end when the
// pointer is visited (depth first), optionally with identical targets stored
// once. Padding and debug words are 0; with kByteSwap every value and offset
// is written byte-reversed (bool bytes stay).
#pragma once

#include <cstring>
#include <type_traits>

#include "Runtime/Serialize/Blobification/BlobSize.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

// A blob is 64-bit for the running player (-2) and targets 19, 24 and 25.
bool IsBuildTarget64BitBlob(BuildTargetPlatform target);
bool DoesBuildTargetSupportBlobification(BuildTargetPlatform target, TransferInstructionFlags flags);

class BlobWrite : public TransferBase
{
public:
    typedef dynamic_array<UInt8, 16> container_type;

    struct TypeContext
    {
        size_t offset;
        size_t running;
        const void* source;
        size_t size;
    };

    // Filled by each offset pointer for the deduplication step; all three
    // are kInvalidReduceCopy for a null pointer.
    struct ReduceCopyData
    {
        size_t pointerLocation;
        size_t targetPosition;
        size_t blobSizeBeforeTarget;
    };
    static const size_t kInvalidReduceCopy = 0xFFFFF;

    BlobWrite(container_type& blob, TransferInstructionFlags flags, BuildTargetPlatform target);

    static constexpr bool IsWriting() { return true; }

    void SetReduceCopy(bool reduce) { m_ReduceCopy = reduce; }
    bool HasOffsetPtrWithDebugPtr() const { return m_TargetPlatform == kBuildNoTargetPlatform; }
    bool Uses64BitOffsets() const { return m_Use64Ptr; }
    bool AllowDataLayoutValidation() const { return m_TargetPlatform == kBuildNoTargetPlatform && m_Use64Ptr; }
    void ValidateSerializedLayout(const void*, const char*) {}

    template <class T> void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        if constexpr (SerializeTraits<T>::IsBasicType())
            TransferBasicData(data);
        else if (m_PushPending)
        {
            // A new block: the whole fixed part first, then the fields.
            Push(BlobSize::Of(data, m_Use64Ptr, HasOffsetPtrWithDebugPtr()), &data, alignof(T));
            SerializeTraits<T>::Transfer(data, *this);
            Pop();
        }
        else
        {
            AlignRunning(alignof(T));
            SerializeTraits<T>::Transfer(data, *this);
            AlignRunning(alignof(T));
        }
    }
    template <class T> void Transfer(OffsetPtr<T>& data, const char*, TransferMetaFlags = kNoTransferFlags);
    template <class T> void Transfer(OffsetPtrArrayTransfer<T>& data, const char*, TransferMetaFlags = kNoTransferFlags);
    // A fixed array: N elements in place.
    template <class T, size_t N> void Transfer(T (&data)[N], const char*, TransferMetaFlags = kNoTransferFlags)
    {
        for (size_t i = 0; i < N; ++i)
            Transfer(data[i], "data");
    }

    template <class T> void TransferBasicData(T& data)
    {
        const bool pushed = m_PushPending;
        if (pushed)
            Push(sizeof(T), &data, sizeof(T));
        WriteValue(&data, sizeof(T), sizeof(T));
        if (pushed)
            Pop();
    }

    void Push(size_t size, const void* source, size_t alignment);
    void Pop() { m_Context.pop_back(); }

    // Reserves an offset pointer's slot and stores the distance to where its
    // target will go (the blob's end rounded up to the target's alignment).
    void TransferPtrImpl(bool notNull, ReduceCopyData& data, size_t alignment);
    void ReduceCopyImpl(const ReduceCopyData& data, size_t alignment);
    void WritePtrValueAtLocation(size_t location, SInt64 value);

private:
    size_t PointerWidth() const { return m_Use64Ptr ? 8 : 4; }
    size_t PointerSlot() const { return PointerWidth() + (HasOffsetPtrWithDebugPtr() ? 8 : 0); }
    size_t AlignRunning(size_t alignment);
    void WriteValue(const void* data, size_t size, size_t alignment);

    container_type& m_Blob;
    BuildTargetPlatform m_TargetPlatform;
    bool m_PushPending;
    bool m_ReduceCopy;
    bool m_Use64Ptr;
    bool m_SwapEndianess;
    dynamic_array<TypeContext> m_Context;
};

template <> struct IsBlobLayoutTransfer<BlobWrite> : std::true_type
{
};

template <class T> void BlobWrite::Transfer(OffsetPtr<T>& data, const char*, TransferMetaFlags)
{
    const bool pushed = m_PushPending;
    if (pushed)
        Push(PointerSlot(), &data, 8);
    AlignRunning(8);
    ReduceCopyData reduce;
    TransferPtrImpl(!data.IsNull(), reduce, alignof(T));
    if (!data.IsNull())
    {
        data.SetDebugPtr(data.Get());
        Transfer(*data, "data");
    }
    m_PushPending = false;
    ReduceCopyImpl(reduce, alignof(T));
    if (pushed)
        Pop();
}

template <class T> void BlobWrite::Transfer(OffsetPtrArrayTransfer<T>& array, const char*, TransferMetaFlags)
{
    const bool pushed = m_PushPending;
    if (pushed)
        Push(PointerSlot(), &array.data, 8);
    AlignRunning(8);
    const bool notNull = !array.data.IsNull() && array.size != 0;
    ReduceCopyData reduce;
    TransferPtrImpl(notNull, reduce, alignof(T));
    if (notNull)
    {
        T* elements = array.data.Get();
        array.data.SetDebugPtr(elements);
        const size_t stride =
            SerializeTraits<T>::IsBasicType() ? sizeof(T) : BlobSize::Of(elements[0], m_Use64Ptr, HasOffsetPtrWithDebugPtr());
        Push(static_cast<size_t>(array.size) * stride, elements, alignof(T));
        for (UInt32 i = 0; i < array.size; ++i)
            Transfer(elements[i], "data");
        Pop();
    }
    m_PushPending = false;
    ReduceCopyImpl(reduce, alignof(T));
    if (pushed)
        Pop();
}
