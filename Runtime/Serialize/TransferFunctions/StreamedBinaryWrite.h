// Appends fields in the order the Transfer routine names them to a
// CachedWriter; kSwap writes every multi-byte value in the other byte order.
#pragma once

#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

// Build context records; opaque to the player.
struct BuildUsageTag
{
};
struct GlobalBuildData
{
};

// The stream holds neither names nor types, so a reader must name the same fields in the same
// order and with the same kSwap to get the values back.
template <bool kSwap> class StreamedBinaryWrite : public TransferBase
{
public:
    // Both build pointers start at shared empty records, so the getters can dereference them even
    // when only the short Init has run.
    StreamedBinaryWrite()
        : m_Target(BuildTargetSelection::NoTarget()), m_BuildUsage(&s_NoBuildUsage), m_GlobalBuildData(&s_NoGlobalBuildData)
    {
    }

    void Init(TransferInstructionFlags flags, BuildTargetSelection target)
    {
        m_Flags = flags;
        m_Target = target;
        m_UserData = nullptr;
    }
    // The writer is copied, so output has to be finished through GetCachedWriter, not through the
    // caller's own instance. The usage and global data are kept by address and must outlive this
    // visitor's use of them.
    void Init(const CachedWriter& writer, TransferInstructionFlags flags, BuildTargetSelection target, const BuildUsageTag& usage,
              const GlobalBuildData& globalData)
    {
        Init(flags, target);
        m_Cache = writer;
        m_BuildUsage = &usage;
        m_GlobalBuildData = &globalData;
    }
    CachedWriter& GetCachedWriter() { return m_Cache; }
    BuildTargetSelection GetBuildingTarget() const { return m_Target; }
    const BuildUsageTag& GetBuildUsage() const { return *m_BuildUsage; }
    const GlobalBuildData& GetGlobalBuildData() const { return *m_GlobalBuildData; }

    static constexpr bool IsWriting() { return true; }
    // Hides the base version that looks at kByteSwap: here the template argument alone decides the
    // byte order.
    static constexpr bool SwapsBytes() { return kSwap; }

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
        // Single bytes have no order to reverse. Larger values are swapped in a copy so that the
        // object being saved keeps its value: 0x11223344 is written as 0x44332211 while the field
        // stays as it was.
        if constexpr (kSwap && sizeof(T) > 1)
        {
            T copy = data;
            SwapEndianBytes(copy);
            m_Cache.Write(copy);
        }
        else
            m_Cache.Write(data);
    }

    void WriteDirect(const void* data, size_t size) { m_Cache.Write(data, size); }
    void Align() { m_Cache.Align4Write(); }

    // Writes only the count. TransferTypelessData must follow with the same number, since the
    // reader uses this count to know how many bytes to take.
    void TransferTypeless(unsigned* byteCount, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SInt32 count = static_cast<SInt32>(*byteCount);
        TransferBasicData(count);
    }
    void TransferTypelessData(unsigned byteCount, void* data, TransferMetaFlags = kNoTransferFlags)
    {
        // An empty block adds neither bytes nor alignment; the reader returns early in the same
        // way, which keeps both sides at the same position.
        if (byteCount == 0)
            return;
        m_Cache.Write(data, byteCount);
        m_Cache.Align4Write();
    }

    template <class T> void TransferSTLStyleArray(T& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef typename T::value_type E;
        SInt32 count = static_cast<SInt32>(data.size());
        TransferBasicData(count);
        // Elements may go out as one block only when their memory image equals their stored form,
        // which swapping rules out. Three SInt32 values take 16 bytes either way: 4 for the count
        // and 12 for the elements.
        if constexpr (SerializeContainer::IsBlockCopyable<T>() && !kSwap)
        {
            if (count != 0)
                m_Cache.Write(data.data(), data.size() * sizeof(E));
        }
        else
        {
            // Iterators of some containers, such as sets, yield const elements while Transfer
            // takes a mutable reference, hence the cast.
            for (auto it = data.begin(); it != data.end(); ++it)
                Transfer(const_cast<E&>(*it), "data");
        }
    }

    // Stored like an array of key and value pairs, in the container's iteration order; the reader
    // inserts them again one at a time.
    template <class T> void TransferSTLStyleMap(T& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef typename T::value_type E;
        SInt32 count = static_cast<SInt32>(data.size());
        TransferBasicData(count);
        for (auto it = data.begin(); it != data.end(); ++it)
            Transfer(const_cast<E&>(*it), "data");
    }

private:
    static inline const BuildUsageTag s_NoBuildUsage{};
    static inline const GlobalBuildData s_NoGlobalBuildData{};

    CachedWriter m_Cache;
    BuildTargetSelection m_Target;
    const BuildUsageTag* m_BuildUsage;
    const GlobalBuildData* m_GlobalBuildData;
};
