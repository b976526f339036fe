// How blob structures meet the transfer visitors. A blob structure's
// Transfer routine lists its fields in order: count fields through
// TransferBlobCount (only the memory-layout visitors, BlobWrite and BlobSize,
// see them), counted arrays through TransferBlobArray, fixed arrays through
// TransferBlobStaticArray and single offset pointers as they are. Then:
//   - StreamedBinaryWrite writes an offset pointer's target in place (no
//     bytes of its own; a null pointer first gets a default target from the
//     allocator in the user data, which stays attached), a counted array as
//     its count and its elements, a fixed array as N and N values;
//   - the streamed readers and SafeBinaryRead read the same, allocating
//     targets and arrays (a new array on every read) from the allocator in
//     the user data;
//   - ProxyTransfer describes default-constructed structures: "OffsetPtr"
//     with one child "data", "vector" and "staticvector" with "Array";
//   - RemapPPtrTransfer sees nothing (blobs hold no object references).
// Readers check every stored count against the bytes that remain before they
// allocate. Data they cannot use (a count below 0 or past the data, arrays
// sharing one count stored with different counts, an allocation that fails)
// refuses the blob: one error is logged and the reader stops
// (IsOutOfBounds()), so that nothing more is allocated or stored.
//
// CopyBlob lays a tree out as one block; TransferBlobSerialize transfers a
// blob that an engine object owns as two fields, its size and its root.
#pragma once

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/Blobification/BlobSize.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/OrvikGUID.h"
#include "Runtime/gaitrix/generic/Memory.h"

// A fixed array of a blob structure: the element count (N when writing, the
// stored count up to N when reading) and the array's storage.
template <class T, size_t N> struct StaticArrayTransfer
{
    typedef T value_type;

    size_t count;
    T* storage;

    explicit StaticArrayTransfer(T (&array)[N]) : count(N), storage(array) {}

    T* data() { return storage; }
    T* begin() { return storage; }
    T* end() { return storage + count; }
    T& operator[](size_t i) { return storage[i]; }
    size_t size() const { return count; }
    void resize(size_t n) { count = n < N ? n : N; }
    static constexpr size_t max_size() { return N; }
};

namespace gaitrix
{
// Whether a counted array's count field is its own, or one an earlier array
// of the same structure has already set (a skeleton's m_ID after m_Node).
enum BlobArrayCount
{
    kBlobOwnCount,
    kBlobCountOfEarlierArray,
};

namespace detail
{
// Elements read or written as raw bytes: 4-byte values, chars and GUIDs.
template <class T> constexpr bool IsPlainBlobElement()
{
    return std::is_trivially_copyable_v<T> && SerializeTraits<T>::AllowTransferOptimization() && !std::is_same_v<T, bool>;
}

// Records whose first T::kStreamedBytes bytes in memory are their stored form
// (4-byte fields in the stream's order, no padding between them): streamed
// as bytes in the machine's byte order. 0 for every other type.
template <class T> constexpr size_t StreamedBytesOf()
{
    if constexpr (requires { T::kStreamedBytes; })
        return T::kStreamedBytes;
    else
        return 0;
}

// The least bytes one value of a type takes in a stream: its basic values,
// 4 for each counted array, 4 + N values for each fixed array, a pointer's
// target in place; padding not counted.
class LeastStreamedSize : public TransferBase
{
public:
    template <class T> void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T> void TransferBasicData(T&) { m_Size += sizeof(T); }
    void Add(size_t bytes) { m_Size += bytes; }
    size_t GetSize() const { return m_Size; }

private:
    size_t m_Size = 0;
};

template <class T> size_t ComputeLeastStreamedSize()
{
    if constexpr (SerializeTraits<T>::IsBasicType())
        return sizeof(T);
    else
    {
        LeastStreamedSize size;
        T value;
        size.Transfer(value, "data");
        return size.GetSize();
    }
}

// At least 1, so that a count is always bounded by the bytes left.
template <class T> size_t LeastStreamedSizeOf()
{
    static const size_t s_Size = std::max<size_t>(ComputeLeastStreamedSize<T>(), 1);
    return s_Size;
}

// The least bytes of one stored element of a type tree node.
size_t LeastStoredSize(const TypeTreeIterator& node);

// Logs why the blob is refused and stops the reader.
void RefuseBlob(CachedReader& reader, const std::string& reason);

template <class T> const char* ElementTypeName()
{
    return SerializeTraits<T>::GetTypeString(nullptr);
}

// `count` elements from the allocator with the defaults of their type (GUIDs
// zero-filled, other plain values left as they are); null when there is no
// allocator or no memory.
// With `overwritten`, elements of a record type the caller fills from bytes
// whole (every byte, its padding too) are left as allocated; a read that
// stops before filling them refuses the blob, whose chain is released.
template <class T> T* AllocateElements(memory::Allocator* allocator, size_t count, bool overwritten = false)
{
    if (allocator == nullptr || count > SIZE_MAX / sizeof(T))
        return nullptr;
    T* elements = static_cast<T*>(allocator->Allocate(count * sizeof(T), alignof(T)));
    if (elements == nullptr)
        return nullptr;
    if constexpr (!SerializeTraits<T>::IsBasicType())
    {
        if constexpr (IsPlainBlobElement<T>())
            std::memset(static_cast<void*>(elements), 0, count * sizeof(T));
        else if (!std::is_trivially_copyable_v<T> || !overwritten)
        {
            for (size_t i = 0; i < count; ++i)
                new (elements + i) T();
        }
    }
    return elements;
}

template <class T> void ClearArray(OffsetPtrArrayTransfer<T>& array)
{
    array.data = nullptr;
    array.size = 0;
}

// Checks a stored count before anything is allocated; refuses the blob and
// clears the array when the count cannot be right.
template <class T>
bool AcceptStoredCount(OffsetPtrArrayTransfer<T>& array, CachedReader& reader, SInt32 count, size_t leastElementBytes, UInt64 remaining)
{
    if (count < 0 || static_cast<UInt64>(count) * leastElementBytes > remaining)
    {
        RefuseBlob(reader, Format("a stored array of %d %s elements needs more than the %llu bytes left", count, ElementTypeName<T>(),
                                  static_cast<unsigned long long>(remaining)));
        ClearArray(array);
        return false;
    }
    if (array.countSetEarlier && static_cast<UInt32>(count) != array.size)
    {
        RefuseBlob(reader, Format("two arrays that share one count are stored with %u and %d %s elements", array.size, count,
                                  ElementTypeName<T>()));
        ClearArray(array);
        return false;
    }
    return true;
}

// Stores the count and points the array at `count` new elements (null for
// 0); refuses the blob when they cannot be allocated.
template <class T> bool AllocateArray(OffsetPtrArrayTransfer<T>& array, CachedReader& reader, SInt32 count, bool overwritten = false)
{
    array.size = static_cast<UInt32>(count);
    if (count == 0)
    {
        array.data = nullptr;
        return true;
    }
    T* elements = AllocateElements<T>(array.allocator, static_cast<size_t>(count), overwritten);
    if (elements == nullptr)
    {
        RefuseBlob(reader, Format("%d %s elements could not be allocated", count, ElementTypeName<T>()));
        ClearArray(array);
        return false;
    }
    array.data = elements;
    return true;
}

// The elements of a counted array as a sequence, for SafeBinaryRead's array
// reading (by position, or as "data" fields with conversion).
template <class T> class BlobArrayView
{
public:
    typedef T value_type;
    BlobArrayView(T* elements, size_t capacity) : m_Data(elements), m_Size(capacity), m_Capacity(capacity) {}
    T* data() { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    size_t size() const { return m_Size; }
    void resize(size_t n) { m_Size = n < m_Capacity ? n : m_Capacity; }

private:
    T* m_Data;
    size_t m_Size;
    size_t m_Capacity;
};

// Offset pointers ----------------------------------------------------------------------

template <class T, bool kSwap> void TransferOffsetPtr(OffsetPtr<T>& pointer, StreamedBinaryWrite<kSwap>& transfer)
{
    T* target = pointer.Get();
    if (target == nullptr)
    {
        memory::Allocator* allocator = static_cast<memory::Allocator*>(transfer.GetUserData());
        if (allocator != nullptr && (target = memory::Construct<T>(*allocator)) != nullptr)
            pointer = target;
    }
    if (target == nullptr)
    {
        // No memory for the default target: it is written all the same.
        T fallback;
        transfer.Transfer(fallback, "data");
        return;
    }
    pointer.SetDebugPtr(target);
    transfer.Transfer(*target, "data");
}

template <class T, class Reader> void ReadOffsetPtr(OffsetPtr<T>& pointer, Reader& transfer)
{
    CachedReader& reader = transfer.GetCachedReader();
    if (reader.IsOutOfBounds())
        return;
    T* target = pointer.Get();
    if (target == nullptr)
    {
        memory::Allocator* allocator = static_cast<memory::Allocator*>(transfer.GetUserData());
        target = allocator != nullptr ? memory::Construct<T>(*allocator) : nullptr;
        if (target == nullptr)
        {
            RefuseBlob(reader, Format("a %s record could not be allocated", ElementTypeName<T>()));
            return;
        }
        pointer = target;
    }
    pointer.SetDebugPtr(target);
    transfer.Transfer(*target, "data");
}

template <class T, bool kSwap> void TransferOffsetPtr(OffsetPtr<T>& pointer, StreamedBinaryRead<kSwap>& transfer)
{
    ReadOffsetPtr(pointer, transfer);
}

template <class T> void TransferOffsetPtr(OffsetPtr<T>& pointer, SafeBinaryRead& transfer)
{
    ReadOffsetPtr(pointer, transfer);
}

template <class T> void TransferOffsetPtr(OffsetPtr<T>&, ProxyTransfer& transfer)
{
    T description;
    transfer.Transfer(description, "data");
}

template <class T> void TransferOffsetPtr(OffsetPtr<T>&, LeastStreamedSize& transfer)
{
    T target;
    transfer.Transfer(target, "data");
}

template <class T> void TransferOffsetPtr(OffsetPtr<T>&, RemapPPtrTransfer&) {}

// Counted arrays -----------------------------------------------------------------------

template <class T, bool kSwap> void TransferOffsetPtrArray(OffsetPtrArrayTransfer<T>& array, StreamedBinaryWrite<kSwap>& transfer)
{
    T* elements = array.data.Get();
    const UInt32 size = elements != nullptr && array.size <= 0x7FFFFFFFu ? array.size : 0;
    SInt32 count = static_cast<SInt32>(size);
    transfer.TransferBasicData(count);
    if (size == 0)
        return;
    array.data.SetDebugPtr(elements);
    if constexpr (IsPlainBlobElement<T>() && !kSwap)
        transfer.WriteDirect(elements, size * sizeof(T));
    else if constexpr (StreamedBytesOf<T>() == sizeof(T) && !kSwap)
        transfer.WriteDirect(elements, size * sizeof(T));
    else if constexpr (StreamedBytesOf<T>() > 0 && !kSwap)
    {
        for (UInt32 i = 0; i < size; ++i)
            transfer.WriteDirect(elements + i, StreamedBytesOf<T>());
    }
    else
    {
        for (UInt32 i = 0; i < size; ++i)
            transfer.Transfer(elements[i], "data");
    }
}

template <class T, bool kSwap> void TransferOffsetPtrArray(OffsetPtrArrayTransfer<T>& array, StreamedBinaryRead<kSwap>& transfer)
{
    CachedReader& reader = transfer.GetCachedReader();
    SInt32 count = 0;
    transfer.TransferBasicData(count);
    if (reader.IsOutOfBounds())
    {
        ClearArray(array);
        return;
    }
    // Records streamed as bytes are filled whole by the read below.
    constexpr bool kOverwritten = StreamedBytesOf<T>() > 0 && !kSwap;
    if (!AcceptStoredCount(array, reader, count, LeastStreamedSizeOf<T>(), reader.GetRemainingBytes()) ||
        !AllocateArray(array, reader, count, kOverwritten) || count == 0)
        return;
    T* elements = array.data.Get();
    if constexpr (IsPlainBlobElement<T>() && !kSwap)
        transfer.ReadDirect(elements, static_cast<size_t>(count) * sizeof(T));
    else if constexpr (StreamedBytesOf<T>() == sizeof(T) && !kSwap)
        transfer.ReadDirect(elements, static_cast<size_t>(count) * sizeof(T));
    else if constexpr (StreamedBytesOf<T>() > 0 && !kSwap)
    {
        // The stored records in one read at the array's start, then each
        // moved to its place, the last first (a record's place never lies
        // below its stored bytes), its padding cleared. From record `apart`
        // on, a record's place no longer overlaps its stored bytes, so it is
        // copied straight; the first ones go through a copy of their own.
        constexpr size_t stored = StreamedBytesOf<T>();
        constexpr size_t apart = (stored + (sizeof(T) - stored) - 1) / (sizeof(T) - stored);
        UInt8* bytes = reinterpret_cast<UInt8*>(elements);
        transfer.ReadDirect(bytes, static_cast<size_t>(count) * stored);
        size_t i = static_cast<size_t>(count);
        for (; i > apart; --i)
        {
            std::memcpy(bytes + (i - 1) * sizeof(T), bytes + (i - 1) * stored, stored);
            std::memset(bytes + (i - 1) * sizeof(T) + stored, 0, sizeof(T) - stored);
        }
        for (; i-- > 0;)
        {
            alignas(16) UInt8 record[stored];
            std::memcpy(record, bytes + i * stored, stored);
            std::memcpy(bytes + i * sizeof(T), record, stored);
            std::memset(bytes + i * sizeof(T) + stored, 0, sizeof(T) - stored);
        }
    }
    else
    {
        for (SInt32 i = 0; i < count && !reader.IsOutOfBounds(); ++i)
            transfer.Transfer(elements[i], "data");
    }
}

template <class T> void TransferOffsetPtrArray(OffsetPtrArrayTransfer<T>& array, SafeBinaryRead& transfer)
{
    CachedReader& reader = transfer.GetCachedReader();
    if (reader.IsOutOfBounds())
    {
        ClearArray(array);
        return;
    }
    // The stored "vector" node: "Array", whose "size" (int) comes first.
    const SafeBinaryRead::StackedInfo* vector = transfer.GetCurrentStackInfo();
    const TypeTreeIterator stored = vector->type.Children();
    const TypeTreeIterator sizeNode = stored.IsNull() ? TypeTreeIterator() : stored.Children();
    if (stored.IsNull() || !stored.GetNode()->IsArray() || std::strcmp(stored.Name(), "Array") != 0 || sizeNode.IsNull() ||
        std::strcmp(sizeNode.Type(), "int") != 0 || sizeNode.GetNode()->m_ByteSize != 4)
        return; // not a counted array in the stored data: the field is left as it is
    SInt32 count = 0;
    reader.ReadAt(&count, sizeof(count), vector->bytePosition);
    if (transfer.ConvertEndianess())
        SwapEndianBytes(count);
    const SInt64 dataStart = vector->bytePosition + 4;
    const SInt64 limit = static_cast<SInt64>(std::min(reader.GetMaximumPosition(), static_cast<size_t>(INT64_MAX)));
    const UInt64 remaining = dataStart < limit ? static_cast<UInt64>(limit - dataStart) : 0;
    const TypeTreeIterator element = sizeNode.Next();
    const size_t least = element.IsNull() ? 1 : std::max<size_t>(LeastStoredSize(element), 1);
    if (reader.IsOutOfBounds() || !AcceptStoredCount(array, reader, count, least, remaining) || !AllocateArray(array, reader, count))
        return;
    BlobArrayView<T> view(array.data.Get(), static_cast<size_t>(count));
    transfer.TransferSTLStyleArray(view);
}

template <class T> void TransferOffsetPtrArray(OffsetPtrArrayTransfer<T>& array, ProxyTransfer& transfer)
{
    if (array.elementFlags == kNoTransferFlags)
    {
        transfer.TransferSTLStyleArray(array);
        return;
    }
    // Flags of the element node (and so of its fields), not of the array's.
    SInt32 size = 0;
    transfer.BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
    T element{};
    transfer.Transfer(element, "data", array.elementFlags);
    transfer.EndArrayTransfer();
}

template <class T> void TransferOffsetPtrArray(OffsetPtrArrayTransfer<T>&, LeastStreamedSize& transfer)
{
    transfer.Add(4);
}

template <class T> void TransferOffsetPtrArray(OffsetPtrArrayTransfer<T>&, RemapPPtrTransfer&) {}

// Fixed arrays -------------------------------------------------------------------------

template <class T, size_t N, bool kSwap> void TransferStaticArray(StaticArrayTransfer<T, N>& array, StreamedBinaryWrite<kSwap>& transfer)
{
    array.count = N;
    transfer.TransferSTLStyleArray(array);
}

// The first min(count, N) stored values go into the array; the values past
// N are read over; entries past a shorter count keep their values.
template <class T, size_t N, bool kSwap> void TransferStaticArray(StaticArrayTransfer<T, N>& array, StreamedBinaryRead<kSwap>& transfer)
{
    CachedReader& reader = transfer.GetCachedReader();
    SInt32 count = 0;
    transfer.TransferBasicData(count);
    if (reader.IsOutOfBounds())
        return;
    const size_t least = LeastStreamedSizeOf<T>();
    const UInt64 remaining = reader.GetRemainingBytes();
    if (count < 0 || static_cast<UInt64>(count) * least > remaining)
    {
        RefuseBlob(reader, Format("a stored fixed array of %d %s values needs more than the %llu bytes left", count, ElementTypeName<T>(),
                                  static_cast<unsigned long long>(remaining)));
        return;
    }
    const size_t kept = std::min(static_cast<size_t>(count), N);
    if constexpr (IsPlainBlobElement<T>() && !kSwap)
    {
        transfer.ReadDirect(array.storage, kept * sizeof(T));
        reader.Skip(static_cast<SInt64>((static_cast<size_t>(count) - kept) * sizeof(T)));
    }
    else
    {
        for (size_t i = 0; i < kept && !reader.IsOutOfBounds(); ++i)
            transfer.Transfer(array.storage[i], "data");
        for (size_t i = kept; i < static_cast<size_t>(count) && !reader.IsOutOfBounds(); ++i)
        {
            T surplus{};
            transfer.Transfer(surplus, "data");
        }
    }
}

// SafeBinaryRead takes the first N values by position and moves past the
// stored array node.
template <class T, size_t N> void TransferStaticArray(StaticArrayTransfer<T, N>& array, SafeBinaryRead& transfer)
{
    if (!transfer.GetCachedReader().IsOutOfBounds())
        transfer.TransferSTLStyleArray(array);
}

template <class T, size_t N> void TransferStaticArray(StaticArrayTransfer<T, N>& array, ProxyTransfer& transfer)
{
    transfer.TransferSTLStyleArray(array);
}

template <class T, size_t N> void TransferStaticArray(StaticArrayTransfer<T, N>&, LeastStreamedSize& transfer)
{
    transfer.Add(4 + N * ComputeLeastStreamedSize<T>());
}

template <class T, size_t N> void TransferStaticArray(StaticArrayTransfer<T, N>&, RemapPPtrTransfer&) {}

// The ChainedAllocator an owner put in the user data (as its Allocator).
inline memory::ChainedAllocator* ChainedAllocatorOf(const TransferBase& transfer)
{
    return static_cast<memory::ChainedAllocator*>(static_cast<memory::Allocator*>(transfer.GetUserData()));
}

// A reservation hint from the data, cut down to what the bytes left could
// describe: a blob in memory is a few times its stored size at most.
inline size_t BlobReservation(UInt32 storedSize, UInt64 bytesLeft)
{
    const UInt64 most = bytesLeft * 16 + 65536;
    return static_cast<size_t>(std::min<UInt64>(storedSize, most));
}

template <class Reader> UInt64 BytesLeft(Reader& transfer)
{
    if constexpr (std::is_same_v<Reader, SafeBinaryRead>)
    {
        const CachedReader& reader = transfer.GetCachedReader();
        const SInt64 position = transfer.GetCurrentBytePosition();
        const SInt64 limit = static_cast<SInt64>(std::min(reader.GetMaximumPosition(), static_cast<size_t>(INT64_MAX)));
        return position < limit ? static_cast<UInt64>(limit - position) : 0;
    }
    else
        return transfer.GetCachedReader().GetRemainingBytes();
}
} // namespace detail

// The fields of a blob structure's Transfer routine ---------------------------------

// A count field: part of the memory layout only.
template <class TransferFunction> void TransferBlobCount(TransferFunction& transfer, UInt32& count, const char* name)
{
    if constexpr (IsBlobLayoutTransfer<TransferFunction>::value)
        transfer.Transfer(count, name);
    else
    {
        (void)transfer;
        (void)count;
        (void)name;
    }
}

// A counted array: `count` elements behind `data`.
template <class T, class TransferFunction>
void TransferBlobArray(TransferFunction& transfer, OffsetPtr<T>& data, UInt32& count, const char* name,
                       BlobArrayCount shared = kBlobOwnCount, TransferMetaFlags elementFlags = kNoTransferFlags)
{
    OffsetPtrArrayTransfer<T> array(data, count, static_cast<memory::Allocator*>(transfer.GetUserData()),
                                    shared == kBlobCountOfEarlierArray, elementFlags);
    transfer.Transfer(array, name);
}

// A fixed array of N elements.
template <class T, size_t N, class TransferFunction>
void TransferBlobStaticArray(TransferFunction& transfer, T (&data)[N], const char* name)
{
    if constexpr (IsBlobLayoutTransfer<TransferFunction>::value)
        transfer.Transfer(data, name);
    else
    {
        StaticArrayTransfer<T, N> array(data);
        transfer.Transfer(array, name);
    }
}

// Lays the tree rooted at `source` out as one blob (the player's own layout:
// 64-bit offsets with debug words, no duplicate sharing) in one block of the
// allocator, aligned to 16. `size` receives the blob's bytes; null when the
// allocator has no memory.
template <class T> T* CopyBlob(T& source, memory::Allocator& allocator, size_t& size)
{
    BlobWrite::container_type blob(kMemDynamicArray);
    BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    writer.SetReduceCopy(false);
    writer.Transfer(source, "Base");
    size = blob.size();
    void* memory = allocator.Allocate(blob.size(), 16);
    if (memory != nullptr)
        std::memcpy(memory, blob.data(), blob.size());
    return static_cast<T*>(memory);
}

// Transfers a blob that an engine object owns: its size as an "unsigned int"
// under `sizeName`, then its root under `name`. The owner puts its
// ChainedAllocator in the visitor's user data first. A null root (a new
// object, or a writer meeting an empty owner) is made in the chained
// allocator after a reservation of the size, and default-constructed; an
// existing root is read in place (counted arrays are allocated anew, the old
// ones stay in the chain). Returns false when a reader refused the blob or
// stopped before it: the owner then releases its chain.
template <class T, class TransferFunction>
bool TransferBlobSerialize(T*& root, const char* name, UInt32& size, const char* sizeName, TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        (void)root;
        (void)name;
        (void)size;
        (void)sizeName;
        return true;
    }
    else if constexpr (std::is_same_v<TransferFunction, ProxyTransfer>)
    {
        transfer.Transfer(size, sizeName);
        T description;
        transfer.Transfer(description, name);
        return true;
    }
    else if constexpr (TransferFunction::IsReading())
    {
        CachedReader& reader = transfer.GetCachedReader();
        transfer.Transfer(size, sizeName);
        if (reader.IsOutOfBounds())
            return false;
        if (root == nullptr)
        {
            memory::ChainedAllocator* chained = detail::ChainedAllocatorOf(transfer);
            if (chained == nullptr)
            {
                detail::RefuseBlob(reader, Format("'%s' has no allocator to be read into", name));
                return false;
            }
            chained->Reserve(detail::BlobReservation(size, detail::BytesLeft(transfer)));
            void* memory = chained->Allocate(sizeof(T), 16);
            if (memory == nullptr)
            {
                detail::RefuseBlob(reader, Format("the root of '%s' could not be allocated", name));
                return false;
            }
            root = new (memory) T();
        }
        transfer.Transfer(*root, name);
        return !reader.IsOutOfBounds();
    }
    else
    {
        transfer.Transfer(size, sizeName);
        if (root == nullptr)
        {
            memory::ChainedAllocator* chained = detail::ChainedAllocatorOf(transfer);
            if (chained != nullptr)
            {
                chained->Reserve(size);
                void* memory = chained->Allocate(sizeof(T), 16);
                if (memory != nullptr)
                    root = new (memory) T();
            }
        }
        if (root != nullptr)
            transfer.Transfer(*root, name);
        else
        {
            T fallback;
            transfer.Transfer(fallback, name);
        }
        return true;
    }
}
} // namespace gaitrix

// The adaptors' serialization: their type names, and the visitor-specific
// work above.
template <class T> struct SerializeTraits<OffsetPtr<T>>
{
    typedef OffsetPtr<T> value_type;
    static const char* GetTypeString(const void*) { return "OffsetPtr"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStreamedSize() { return 0; }
    template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        gaitrix::detail::TransferOffsetPtr(data, transfer);
    }
};

template <class T> struct SerializeTraits<OffsetPtrArrayTransfer<T>>
{
    typedef OffsetPtrArrayTransfer<T> value_type;
    static const char* GetTypeString(const void*) { return "vector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStreamedSize() { return 4; }
    template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        gaitrix::detail::TransferOffsetPtrArray(data, transfer);
    }
};

template <class T, size_t N> struct SerializeTraits<StaticArrayTransfer<T, N>>
{
    typedef StaticArrayTransfer<T, N> value_type;
    static const char* GetTypeString(const void*) { return "staticvector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStreamedSize() { return 4; }
    template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        gaitrix::detail::TransferStaticArray(data, transfer);
    }
};
