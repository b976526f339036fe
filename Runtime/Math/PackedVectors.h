// Bit-packed arrays: quantised floats, unsigned integers and unit
// quaternions written one after another into a byte array, least significant
// bit first. Compressed meshes and compressed animation curves are made of
// them. Every unpack checks the request against the item count and the bytes
// before it writes anything, since the fields come from data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

// A byte array stored as a "vector" whose own node ends with the padding to
// four bytes (the mark sits on its "Array" node, as for strings).
template <class Container> struct AlignedByteArrayRef
{
    Container& bytes;

    static const char* GetTypeString() { return "vector"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(bytes, kNoTransferFlags);
        transfer.Align();
    }
};

template <class TransferFunction, class Container>
void TransferAlignedByteArray(TransferFunction& transfer, Container& bytes, const char* name, TransferMetaFlags flags = kNoTransferFlags)
{
    AlignedByteArrayRef<Container> ref{bytes};
    transfer.Transfer(ref, name, flags);
}

// Bytes a stream of count values of bits each takes (64-bit: counts come
// from data).
inline uint64_t PackedByteCount(uint64_t count, uint64_t bits)
{
    return (count * bits + 7) / 8;
}

// Quantised floats: a value decodes as start + code * range / (2^bits - 1).
class PackedFloatVector
{
public:
    PackedFloatVector() : m_NumItems(0), m_Range(0.0f), m_Start(0.0f), m_BitSize(0), m_Data(kMemGeometry) {}

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        TransferAlignedByteArray(transfer, m_Data, "m_Data");
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

    // numChunks chunks of itemCountInChunk floats, chunk k at chunkStride * k
    // bytes after data. With adjustBitSize the bit count follows the range's
    // magnitude (never below 1 bit).
    void PackFloats(const float* data, int itemCountInChunk, int chunkStride, int numChunks, int bitSize, bool adjustBitSize);
    // Writes numChunks chunks (-1: all items) starting at item start. A
    // request past the items or the bytes writes nothing, logs an error and
    // returns false.
    bool UnpackFloats(float* data, int itemCountInChunk, int chunkStride, int start, int numChunks) const;
    // Bit size at most 32 and the bytes hold every item.
    bool IsConsistent() const;
    bool IsEmpty() const { return m_NumItems == 0; }
    uint32_t Count() const { return m_NumItems; }

    uint32_t m_NumItems;
    float m_Range;
    float m_Start;
    uint8_t m_BitSize;
    dynamic_array<uint8_t> m_Data;
};

// Unsigned integers, each in the bit length of the largest.
class PackedIntVector
{
public:
    PackedIntVector() : m_NumItems(0), m_BitSize(0), m_Data(kMemGeometry) {}

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        TransferAlignedByteArray(transfer, m_Data, "m_Data");
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

    template <class T> void PackInts(const T* data, int count);
    // Writes all items; false (nothing written, an error logged) when the
    // vector is inconsistent.
    template <class T> bool UnpackInts(T* data) const;
    bool IsConsistent() const;
    bool IsEmpty() const { return m_NumItems == 0; }
    uint32_t Count() const { return m_NumItems; }

    uint32_t m_NumItems;
    uint8_t m_BitSize;
    dynamic_array<uint8_t> m_Data;
};

// Unit quaternions at 32 bits each: 3 flag bits (index of the largest
// component, its sign), then the other three components in 9, 10 and 10 bits.
class PackedQuatVector
{
public:
    PackedQuatVector() : m_NumItems(0), m_Data(kMemGeometry) {}

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        TransferAlignedByteArray(transfer, m_Data, "m_Data");
    }

    void PackQuats(const Quaternionf* data, int count);
    // Writes m_NumItems quaternions; false (nothing written, an error logged)
    // when the bytes do not hold them.
    bool UnpackQuats(Quaternionf* data) const;
    uint32_t Count() const { return m_NumItems; }

    uint32_t m_NumItems;
    dynamic_array<uint8_t> m_Data;
};

extern template void PackedIntVector::PackInts<uint16_t>(const uint16_t*, int);
extern template void PackedIntVector::PackInts<uint32_t>(const uint32_t*, int);
extern template bool PackedIntVector::UnpackInts<uint16_t>(uint16_t*) const;
extern template bool PackedIntVector::UnpackInts<uint32_t>(uint32_t*) const;
