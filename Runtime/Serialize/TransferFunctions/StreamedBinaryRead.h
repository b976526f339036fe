// Reads fields in the order the Transfer routine names them from a
// CachedReader; kSwap reverses the bytes of every multi-byte value. The data
// carries no names or types. Every count read is checked against the bytes
// that remain before anything is allocated.
#pragma once

#include <algorithm>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/LogAssert.h"

template <bool kSwap> class StreamedBinaryRead : public TransferBase
{
public:
    StreamedBinaryRead() : m_MemLabel(kMemDefault) {}

    // Sets the flags and clears the user data; the caller then initialises
    // the returned reader over the bytes to read.
    CachedReader& Init(TransferInstructionFlags flags)
    {
        m_Flags = flags;
        m_UserData = nullptr;
        return m_Cache;
    }
    CachedReader& GetCachedReader() { return m_Cache; }
    void SetMemLabel(MemLabelId label) { m_MemLabel = label; }
    MemLabelId GetMemLabel() const { return m_MemLabel; }

    static constexpr bool IsReading() { return true; }
    static constexpr bool SwapsBytes() { return kSwap; }
    bool DidReadLastProperty() const { return true; }

    template <class T> void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T> void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // Any non-zero byte is true; other byte values are not bools.
            UInt8 byte;
            m_Cache.Read(byte);
            data = byte != 0;
        }
        else
        {
            m_Cache.Read(data);
            if constexpr (kSwap)
                SwapEndianBytes(data);
        }
    }

    void ReadDirect(void* data, size_t size) { m_Cache.Read(data, size); }
    void Align() { m_Cache.Align4Read(); }

    // Untyped bytes: the count, then TransferTypelessData reads (or, with a
    // null buffer, skips) them and aligns.
    void TransferTypeless(unsigned* byteCount, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SInt32 count;
        TransferBasicData(count);
        *byteCount = CheckElementCount(count, 1) ? static_cast<unsigned>(count) : 0;
    }
    void TransferTypelessData(unsigned byteCount, void* data, TransferMetaFlags = kNoTransferFlags)
    {
        if (byteCount == 0)
            return;
        if (data != nullptr)
            m_Cache.Read(data, byteCount);
        else
            m_Cache.Skip(byteCount);
        m_Cache.Align4Read();
    }

    template <class T> void TransferSTLStyleArray(T& data, TransferMetaFlags = kNoTransferFlags);
    template <class T> void TransferSTLStyleMap(T& data, TransferMetaFlags = kNoTransferFlags);

    // True when `count` elements of at least `minBytes` bytes each fit in
    // what remains; otherwise the reader is marked out of bounds (logged once).
    bool CheckElementCount(SInt32 count, size_t minBytes)
    {
        const UInt64 bytes = static_cast<UInt64>(count < 0 ? 0 : count) * std::max<size_t>(minBytes, 1);
        if (count >= 0 && bytes <= m_Cache.GetRemainingBytes())
            return true;
        m_Cache.OutOfBoundsError(m_Cache.GetPosition(), static_cast<size_t>(std::min<UInt64>(bytes, SIZE_MAX)));
        return false;
    }

private:
    template <class T> void ReadResourceImageArray(T& data);
    // How much larger than its least stored size an element may be for an
    // array of it to be sized at once from its checked count.
    static constexpr size_t kMaxSizeOnceGrowth = 16;

    MemLabelId m_MemLabel;
    CachedReader m_Cache;
};

template <bool kSwap> template <class T> void StreamedBinaryRead<kSwap>::ReadResourceImageArray(T& data)
{
    typedef typename T::value_type E;
    SInt32 count;
    SInt32 offset;
    TransferBasicData(count);
    TransferBasicData(offset);
    if constexpr (SerializeContainer::IsDynamicArray<T>::value && std::is_trivially_destructible_v<E>)
    {
        UInt8* bytes = nullptr;
        if (count >= 0 && offset >= 0 && static_cast<size_t>(offset) % alignof(E) == 0)
            bytes = m_Cache.FetchResourceImageData(static_cast<size_t>(offset), static_cast<size_t>(count) * sizeof(E));
        else
            ErrorStringMsg("The resource image array in '%s' has an invalid count or offset (%d, %d)",
                           m_Cache.GetSerializedFilePathName().c_str(), count, offset);
        if (bytes != nullptr)
            data.assign_external(reinterpret_cast<E*>(bytes), reinterpret_cast<E*>(bytes) + count);
        else
            data.clear_dealloc();
    }
    m_Cache.ClearActiveResourceImage();
}

template <bool kSwap> template <class T> void StreamedBinaryRead<kSwap>::TransferSTLStyleArray(T& data, TransferMetaFlags)
{
    typedef typename T::value_type E;
    if (m_Cache.GetActiveResourceImage() != nullptr)
    {
        ReadResourceImageArray(data);
        return;
    }
    SInt32 count;
    TransferBasicData(count);
    const size_t minBytes = SerializeTraits<E>::MinimumStreamedSize();
    if (!CheckElementCount(count, minBytes))
    {
        SerializeContainer::Resize(data, 0, m_MemLabel, false);
        return;
    }
    const size_t size = static_cast<size_t>(count);
    if (size > SerializeContainer::MaxSize<T>())
    {
        // More elements than a fixed-size array holds: the data is corrupt.
        m_Cache.OutOfBoundsError(m_Cache.GetPosition(), size);
        return;
    }

    if constexpr (SerializeContainer::IsBlockCopyable<T>())
    {
        SerializeContainer::Resize(data, size, m_MemLabel, true);
        if (size == 0)
            return;
        if constexpr (!kSwap)
            ReadDirect(data.data(), size * sizeof(E));
        else
        {
            for (size_t i = 0; i < size; ++i)
                Transfer(data[i], "data");
        }
    }
    else if (minBytes > 0 && sizeof(E) <= kMaxSizeOnceGrowth * minBytes)
    {
        // The count was checked against the bytes that remain, and the
        // elements take at most a few times their stored bytes: size once.
        SerializeContainer::Resize(data, size, m_MemLabel, false);
        for (auto it = data.begin(); it != data.end() && !m_Cache.IsOutOfBounds(); ++it)
            Transfer(*it, "data");
    }
    else
    {
        // Grow as the data proves itself, so that a corrupt count cannot make
        // us allocate far more than the bytes that remain describe.
        size_t done = 0;
        while (done < size)
        {
            const size_t next = std::min(size, std::max<size_t>(done * 2, 64));
            SerializeContainer::Resize(data, next, m_MemLabel, false);
            auto it = data.begin() + done;
            for (size_t i = done; i < next; ++i, ++it)
                Transfer(*it, "data");
            done = next;
            if (m_Cache.IsOutOfBounds())
                break;
        }
    }
}

template <bool kSwap> template <class T> void StreamedBinaryRead<kSwap>::TransferSTLStyleMap(T& data, TransferMetaFlags)
{
    typedef typename SerializeContainer::NonConstValue<T>::type Entry;
    SInt32 count;
    TransferBasicData(count);
    data.clear();
    if (!CheckElementCount(count, SerializeTraits<Entry>::MinimumStreamedSize()))
        return;
    Entry entry;
    for (SInt32 i = 0; i < count && !m_Cache.IsOutOfBounds(); ++i)
    {
        Transfer(entry, "data");
        data.insert(entry);
    }
}
