// Reads an object whose stored layout may differ from the running code's:
// walks the stored TypeTree alongside the class's Transfer routine and finds
// every field by name. Stored fields the routine never asks for are skipped,
// absent fields keep their values, differing basic types go through the
// converter table and renamed fields through the rename tables.
//
// Positions are 64-bit, and every stored count is checked against the bytes
// that remain before it is used.
#pragma once

#include <algorithm>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Serialize/TypeTree.h"

class SafeBinaryRead : public TransferBase
{
public:
    typedef bool ConversionFunction(void* data, SafeBinaryRead& transfer);

    struct StackedInfo
    {
        TypeTreeIterator type;
        const char* currentTypeName;
        SInt64 bytePosition;
        SInt32 version;
        SInt64 cachedBytePosition;
        TypeTreeIterator cachedIterator;
    };

    struct ArrayPositionInfo
    {
        SInt64 arrayPosition;
        SInt64 cachedBytePosition;
        SInt64 cachedArrayPosition;
        // The node-stack depth of the array this record belongs to.
        size_t stackDepth;
    };

    SafeBinaryRead();

    // The caller then initialises the returned reader over
    // [bytePosition, bytePosition + byteSize) of the file.
    CachedReader& Init(const TypeTreeIterator& storedRoot, SInt64 bytePosition, SInt64 byteSize, TransferInstructionFlags flags,
                       MemLabelId label);
    // A reader over the parent's current node, on the same source and range.
    CachedReader& Init(SafeBinaryRead& parent);
    void OverrideRootTypeName(const char* name);
    CachedReader& GetCachedReader() { return m_Cache; }
    MemLabelId GetMemLabel() const { return m_MemLabel; }
    void SetAllowNameConversions(AllowNameConversions* table) { m_AllowNameConversions = table; }
    AllowNameConversions* GetAllowNameConversions() const { return m_AllowNameConversions; }

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsSafeBinaryRead() { return true; }
    bool DidReadLastProperty() const { return m_DidReadLastProperty; }

    template <class T> void Transfer(T& data, const char* name, TransferMetaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data));
    }
    template <class T> void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags = kNoTransferFlags)
    {
        ConversionFunction* converter;
        const int result = BeginTransfer(name, typeName, &converter, !SerializeTraits<T>::IsBasicType());
        if (result == 0)
            return;
        if (result > 0)
            SerializeTraits<T>::Transfer(data, *this);
        else if (converter != nullptr)
            converter(&data, *this);
        EndTransfer();
    }

    // Reads the value at the current node's position.
    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            UInt8 byte;
            m_Cache.ReadAt(&byte, 1, m_CurrentStackInfo->bytePosition);
            data = byte != 0;
        }
        else
        {
            m_Cache.ReadAt(&data, sizeof(T), m_CurrentStackInfo->bytePosition);
            if (ConvertEndianess())
                SwapEndianBytes(data);
        }
    }

    template <class T> void TransferSTLStyleArray(T& data, TransferMetaFlags = kNoTransferFlags);
    template <class T> void TransferSTLStyleMap(T& data, TransferMetaFlags = kNoTransferFlags);

    void TransferTypeless(unsigned* byteCount, const char* name, TransferMetaFlags = kNoTransferFlags);
    void TransferTypelessData(unsigned byteCount, void* data, TransferMetaFlags = kNoTransferFlags);
    // Padding is known from the stored tree.
    void Align() {}

    // 0: absent (nothing pushed); 1: found; 2: found, fixed size and no
    // padding inside; -1: found with another basic type (converter, or null,
    // through `converter`). Every non-zero result needs an EndTransfer().
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction** converter, bool allowTypeConversion);
    void EndTransfer();
    bool BeginArrayTransfer(const char* name, const char* typeName, SInt32& size);
    void EndArrayTransfer();

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsOldVersion(int version) const;
    bool IsVersionSmallerOrEqual(int version) const;

    // The open stored node and its data position.
    const StackedInfo* GetCurrentStackInfo() const { return m_CurrentStackInfo; }
    SInt64 GetCurrentBytePosition() const { return m_CurrentStackInfo != nullptr ? m_CurrentStackInfo->bytePosition : m_BaseBytePosition; }
    // Advances a position over one stored node without reading it.
    void Walk(const TypeTreeIterator& node, SInt64* bytePosition);

    static void RegisterConverter(const char* storedType, const char* newType, ConversionFunction* converter);
    static ConversionFunction* FindConverter(const char* storedType, const char* newType);
    static void CleanupConverterTable();
    static size_t GetConverterCount();

private:
    void PushStack(const TypeTreeIterator& type, SInt64 position, const char* typeName);
    // True when the stored element count fits in what remains after `dataStart`.
    bool CheckStoredCount(SInt32 count, const TypeTreeIterator& element, SInt64 dataStart);
    static bool IsDirectlyReadable(const TypeTreeEntry& node)
    {
        return node.m_ByteSize >= 0 && (node.m_MetaFlag & (kMetaAlignAfter | kMetaChildAligns)) == 0;
    }

    MemLabelId m_MemLabel;
    CachedReader m_Cache;
    SInt64 m_BaseBytePosition;
    SInt64 m_BaseByteSize;
    TypeTreeIterator m_OldBaseType;
    StackedInfo* m_CurrentStackInfo;
    ArrayPositionInfo* m_CurrentPositionInArray;
    dynamic_array<StackedInfo> m_StackInfo;
    dynamic_array<ArrayPositionInfo> m_PositionInArray;
    bool m_DidReadLastProperty;
    AllowNameConversions* m_AllowNameConversions;
};

// The converter table's lifetime, registered as one runtime initialise and
// cleanup pair.
struct SafeBinaryReadManager
{
    static void StaticInitialize();
    static void StaticDestroy();
};

template <class T> void SafeBinaryRead::TransferSTLStyleArray(T& data, TransferMetaFlags)
{
    typedef typename T::value_type E;
    SInt32 size = 0;
    if (!BeginArrayTransfer("Array", "Array", size))
        return;
    // Elements are read by position, so a fixed-size array takes the first N
    // of a longer stored array.
    if (static_cast<size_t>(size) > SerializeContainer::MaxSize<T>())
        size = static_cast<SInt32>(SerializeContainer::MaxSize<T>());
    SerializeContainer::Resize(data, static_cast<size_t>(size), m_MemLabel, false);
    if (size != 0)
    {
        ConversionFunction* converter;
        const int result =
            BeginTransfer("data", SerializeTraits<E>::GetTypeString(nullptr), &converter, !SerializeTraits<E>::IsBasicType());
        m_CurrentPositionInArray->arrayPosition = 0;
        if (result == 2)
        {
            StackedInfo& element = *m_CurrentStackInfo;
            const SInt64 first = element.bytePosition;
            const SInt64 stride = element.type.GetNode()->m_ByteSize;
            if constexpr (SerializeTraits<E>::IsBasicType() && SerializeContainer::IsBlockCopyable<T>())
            {
                if (stride == static_cast<SInt64>(sizeof(E)) && !ConvertEndianess() && !std::is_same_v<E, bool>)
                {
                    m_Cache.ReadAt(data.data(), static_cast<size_t>(size) * sizeof(E), first);
                    m_CurrentPositionInArray->arrayPosition = size;
                    EndTransfer();
                    EndArrayTransfer();
                    return;
                }
            }
            const TypeTreeIterator firstChild = element.type.Children();
            SInt64 i = 0;
            for (auto it = data.begin(); it != data.end(); ++it, ++i)
            {
                m_CurrentStackInfo->bytePosition = first + i * stride;
                m_CurrentStackInfo->cachedBytePosition = m_CurrentStackInfo->bytePosition;
                m_CurrentStackInfo->cachedIterator = firstChild;
                ++m_CurrentPositionInArray->arrayPosition;
                SerializeTraits<E>::Transfer(const_cast<E&>(*it), *this);
            }
            EndTransfer();
        }
        else if (result != 0)
        {
            EndTransfer();
            for (auto it = data.begin(); it != data.end() && !m_Cache.IsOutOfBounds(); ++it)
                Transfer(const_cast<E&>(*it), "data");
        }
    }
    EndArrayTransfer();
}

template <class T> void SafeBinaryRead::TransferSTLStyleMap(T& data, TransferMetaFlags)
{
    typedef typename SerializeContainer::NonConstValue<T>::type Entry;
    SInt32 size = 0;
    if (!BeginArrayTransfer("Array", "Array", size))
        return;
    data.clear();
    Entry entry{};
    for (SInt32 i = 0; i < size && !m_Cache.IsOutOfBounds(); ++i)
    {
        Transfer(entry, "data");
        data.insert(entry);
    }
    EndArrayTransfer();
}
