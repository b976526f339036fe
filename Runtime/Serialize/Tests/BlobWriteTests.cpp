/*
 * Writes small structures with BlobWrite and compares the resulting bytes with positions worked
 * out by hand. A structure's fixed part comes first and pointer targets are appended behind it;
 * each stored offset counts from the pointer field itself, not from the start of the blob. Where
 * the blob has this program's own layout, some tests also cast the buffer back to the structure
 * and follow its pointers. Variants cover null pointers, shared targets, swapped bytes, arrays and
 * a 32-bit target.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/Blobification/BlobWrite.h"

namespace
{
// The 16-byte alignment matters to the expected sizes: a target of this type starts at a multiple
// of 16, so one that follows 24 bytes begins at 32.
struct alignas(16) Float4
{
    float x = 0, y = 0, z = 0, w = 0;
    static const char* GetTypeString() { return "float4"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

struct Root
{
    UInt32 m_Count = 0;
    OffsetPtr<Float4> m_Vector;
    static const char* GetTypeString() { return "Root"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Vector, "m_Vector");
    }
};
// The positions read below depend on this: the count at 0, padding at 4, the offset at 8 and the
// debug slot at 16.
static_assert(sizeof(Root) == 24, "the example's root structure");

struct TwoPointers
{
    OffsetPtr<Float4> m_A;
    OffsetPtr<Float4> m_B;
    static const char* GetTypeString() { return "TwoPointers"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_A, "m_A");
        transfer.Transfer(m_B, "m_B");
    }
};

struct WithArray
{
    UInt32 m_Size = 0;
    OffsetPtr<float> m_Values;
    static const char* GetTypeString() { return "WithArray"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The count is a field of the layout; the array writes only its pointer.
        transfer.Transfer(m_Size, "m_Size");
        // Ties the pointer to its element count, so that m_Size floats are written at the target
        // instead of one.
        OffsetPtrArrayTransfer<float> values(m_Values, m_Size, nullptr);
        transfer.Transfer(values, "m_Values");
    }
};

// Copies the bytes out, so position need not be aligned for T. Nothing checks it against the size
// of the blob.
template <class T> T ReadAt(const BlobWrite::container_type& blob, size_t position)
{
    T value;
    std::memcpy(&value, blob.data() + position, sizeof(T));
    return value;
}
} // namespace

TEST(BlobWrite, LaysOutTheRootAndAppendsPointerTargets)
{
    Float4 target;
    target.x = 1;
    target.y = 2;
    target.z = 3;
    target.w = 4;
    Root root;
    root.m_Count = 7;
    root.m_Vector = &target;

    BlobWrite::container_type blob(kMemTempAlloc);
    BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    writer.Transfer(root, "Base");

    // Asserted rather than expected, since the reads below would run past a shorter blob. The
    // root's 24 bytes are padded to 32 and the target adds 16.
    ASSERT_EQ(blob.size(), 48u);
    EXPECT_EQ(ReadAt<UInt32>(blob, 0), 7u);
    EXPECT_EQ(ReadAt<UInt32>(blob, 4), 0u);
    EXPECT_EQ(ReadAt<SInt64>(blob, 8), 24);  // 32 - 8
    EXPECT_EQ(ReadAt<UInt64>(blob, 16), 0u); // the debug slot stays zero
    EXPECT_EQ(ReadAt<float>(blob, 32), 1.0f);
    EXPECT_EQ(ReadAt<float>(blob, 44), 4.0f);
    // The copy is usable where it lies.
    const Root* laidOut = reinterpret_cast<const Root*>(blob.data());
    EXPECT_EQ(laidOut->m_Vector->z, 3.0f);
}

TEST(BlobWrite, NullPointerStoresZeroAndAppendsNothing)
{
    Root root;
    BlobWrite::container_type blob(kMemTempAlloc);
    BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    writer.Transfer(root, "Base");
    // With no target to align, the blob ends right after the root's 24 bytes.
    EXPECT_EQ(blob.size(), 24u);
    EXPECT_EQ(ReadAt<SInt64>(blob, 8), 0);
}

TEST(BlobWrite, ReduceCopyStoresIdenticalTargetsOnce)
{
    Float4 first;
    first.x = 5;
    // Equal in content but at another address, so the two can only be merged by comparing what
    // they hold.
    Float4 second = first;
    for (bool reduce : {false, true})
    {
        TwoPointers pointers;
        pointers.m_A = &first;
        pointers.m_B = &second;
        BlobWrite::container_type blob(kMemTempAlloc);
        BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
        writer.SetReduceCopy(reduce);
        writer.Transfer(pointers, "Base");
        // Root 32 bytes, then one or two 16-byte targets.
        EXPECT_EQ(blob.size(), reduce ? 48u : 64u);
        const TwoPointers* laidOut = reinterpret_cast<const TwoPointers*>(blob.data());
        EXPECT_EQ(laidOut->m_A->x, 5.0f);
        EXPECT_EQ(laidOut->m_B->x, 5.0f);
        // A shared target still needs two different offsets: m_A at 0 stores 32 and m_B at 16
        // stores 16, both reaching 32. Unreduced, m_B stores 32 and reaches 48.
        EXPECT_EQ(laidOut->m_A.Get() == laidOut->m_B.Get(), reduce);
    }
}

TEST(BlobWrite, ByteSwapReversesOffsetsAsAWhole)
{
    Float4 target;
    target.x = 1;
    TwoPointers pointers;
    // m_B stays null, so a single target follows the 32-byte root.
    pointers.m_A = &target;
    BlobWrite::container_type blob(kMemTempAlloc);
    BlobWrite writer(blob, kByteSwap, kBuildNoTargetPlatform);
    writer.Transfer(pointers, "Base");
    // m_A at 0 points at 32: offset 32 as its 8 bytes reversed.
    EXPECT_EQ(ReadAt<UInt64>(blob, 0), __builtin_bswap64(32));
    // The target's floats are swapped too, each within its own 4 bytes; 0x3F800000 is 1.0f.
    EXPECT_EQ(ReadAt<UInt32>(blob, 32), __builtin_bswap32(0x3F800000u));
}

TEST(BlobWrite, ArraysBehindOffsetPointers)
{
    float values[3] = {1.5f, 2.5f, 3.5f};
    WithArray array;
    array.m_Size = 3;
    array.m_Values = values;
    BlobWrite::container_type blob(kMemTempAlloc);
    BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    writer.Transfer(array, "Base");
    // Floats need only 4-byte alignment, so the array starts at 24 without padding, 16 bytes from
    // the pointer at 8.
    ASSERT_EQ(blob.size(), 24u + 12u);
    const WithArray* laidOut = reinterpret_cast<const WithArray*>(blob.data());
    EXPECT_EQ(laidOut->m_Size, 3u);
    EXPECT_EQ(laidOut->m_Values[2], 3.5f);
    EXPECT_EQ(ReadAt<SInt64>(blob, 8), 16);
}

TEST(BlobWrite, TargetsAndFlags)
{
    EXPECT_TRUE(IsBuildTarget64BitBlob(kBuildNoTargetPlatform));
    EXPECT_TRUE(IsBuildTarget64BitBlob(BuildTargetPlatform(24)));
    EXPECT_FALSE(IsBuildTarget64BitBlob(BuildTargetPlatform(2)));
    EXPECT_TRUE(DoesBuildTargetSupportBlobification(BuildTargetPlatform(2), kBlobifyData));
    EXPECT_FALSE(DoesBuildTargetSupportBlobification(kBuildNoTargetPlatform, kNoTransferInstructionFlags));

    // A 32-bit blob: 4-byte offsets and no debug slot. The root's fixed part
    // is 12 bytes rounded up to 16 (it holds a pointer, so it aligns to 8),
    // and the target follows at 16: 8 bytes from the pointer.
    Float4 target;
    Root root;
    root.m_Vector = &target;
    BlobWrite::container_type blob(kMemTempAlloc);
    BlobWrite writer(blob, kNoTransferInstructionFlags, BuildTargetPlatform(2));
    EXPECT_FALSE(writer.HasOffsetPtrWithDebugPtr());
    EXPECT_FALSE(writer.AllowDataLayoutValidation());
    writer.Transfer(root, "Base");
    // Read by position, because this blob follows the target's layout and cannot be viewed as this
    // program's 24-byte Root.
    EXPECT_EQ(ReadAt<SInt32>(blob, 8), 8);
    EXPECT_EQ(blob.size(), 32u);
}
