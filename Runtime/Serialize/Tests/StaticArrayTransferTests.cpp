/*
 * Pins the stored form of fixed-size C arrays, a 32-bit element count followed by the elements,
 * and what a read does when that count differs from the array's length. Bones puts a plain integer
 * after its two arrays, so a read that takes too much or too little shows up in m_After or in the
 * returned byte count. Round trips use MakeBones(), while mismatched counts use hand-built bytes
 * from StoredWithIndexCount(). The streamed reader and the tree-driven safe reader treat a longer
 * stored array differently.
 */
#include <gtest/gtest.h>

#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
struct Bones
{
    SInt32 m_Index[4] = {0, 0, 0, 0};
    float m_Mass[3] = {0.0f, 0.0f, 0.0f};
    SInt32 m_After = 0;

    static const char* GetTypeString() { return "Bones"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Index, "m_Index");
        transfer.Transfer(m_Mass, "m_Mass");
        transfer.Transfer(m_After, "m_After");
    }
};

Bones MakeBones()
{
    // Holds 10 to 13, then 0.5, 1.0 and 1.5, then 99. No value is zero or equal to the stored 100,
    // 101, ..., so kept, default and newly read values can be told apart.
    Bones b;
    for (int i = 0; i < 4; ++i)
        b.m_Index[i] = 10 + i;
    for (int i = 0; i < 3; ++i)
        b.m_Mass[i] = 0.5f * static_cast<float>(i + 1);
    b.m_After = 99;
    return b;
}

// A stored Bones whose index array holds `count` elements 100, 101, ...
dynamic_array<UInt8> StoredWithIndexCount(SInt32 count)
{
    // The result is 24 + 4 * count bytes long: 32 for a count of 2, 48 for 6.
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    AppendRaw(bytes, count);
    for (SInt32 i = 0; i < count; ++i)
        AppendRaw(bytes, SInt32(100 + i));
    AppendRaw(bytes, SInt32(3));
    for (float f : {1.0f, 2.0f, 3.0f})
        AppendRaw(bytes, f);
    AppendRaw(bytes, SInt32(7));
    return bytes;
}
} // namespace

TEST(StaticArrayTransfer, WritesCountAndAllElementsAndReadsBackInBothByteOrders)
{
    Bones written = MakeBones();
    dynamic_array<UInt8> little = WriteToBytes<false>(written);
    dynamic_array<UInt8> big = WriteToBytes<true>(written);
    ASSERT_EQ(little.size(), (4u + 16u) + (4u + 12u) + 4u);
    EXPECT_EQ(little[0], 4);
    EXPECT_EQ(big[3], 4);

    Bones fromLittle, fromBig;
    EXPECT_EQ(ReadFromBytes<false>(fromLittle, little), little.size());
    EXPECT_EQ(ReadFromBytes<true>(fromBig, big), big.size());
    for (const Bones* b : {&fromLittle, &fromBig})
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(b->m_Index[i], 10 + i);
        EXPECT_EQ(b->m_Mass[2], 1.5f);
        EXPECT_EQ(b->m_After, 99);
    }
}

TEST(StaticArrayTransfer, TreeUsesTheStaticVectorTypeWithAnArrayChild)
{
    Bones bones;
    const std::string text = DescribeTree(bones);
    EXPECT_NE(text.find("m_Index Type:staticvector"), std::string::npos) << text;
    EXPECT_NE(text.find("Array Type:Array"), std::string::npos) << text;
    EXPECT_NE(text.find("data Type:int"), std::string::npos) << text;
    EXPECT_NE(text.find("m_Mass Type:staticvector"), std::string::npos) << text;
}

TEST(StaticArrayTransfer, StreamedReadRefusesMoreElementsThanTheArrayHolds)
{
    LogCapture log;
    // Filled beforehand so that m_Index[3] would turn from 13 into 103 if the stored elements were
    // copied.
    Bones read = MakeBones();
    dynamic_array<UInt8> bytes = StoredWithIndexCount(5);
    ReadFromBytes(read, bytes);
    EXPECT_GE(log.Count(kCorruptMessage), 1);
    // Nothing past the array was written.
    EXPECT_EQ(read.m_Index[3], 13);
}

TEST(StaticArrayTransfer, ShorterStoredCountFillsOnlyTheFirstElements)
{
    Bones read = MakeBones();
    dynamic_array<UInt8> bytes = StoredWithIndexCount(2);
    EXPECT_EQ(ReadFromBytes(read, bytes), bytes.size());
    EXPECT_EQ(read.m_Index[0], 100);
    EXPECT_EQ(read.m_Index[1], 101);
    // Elements beyond the stored count aren't cleared; 12 is still the value from MakeBones().
    EXPECT_EQ(read.m_Index[2], 12);
    EXPECT_EQ(read.m_After, 7);
}

TEST(StaticArrayTransfer, SafeReadTakesTheFirstElementsOfALongerStoredArray)
{
    Bones bones;
    TypeTree stored;
    GenerateTree(bones, stored);
    // The tree sets no array length, so one made from a four-element Bones also describes six
    // stored elements. 104 and 105 must be stepped over, or 104 would be taken for the count of
    // m_Mass.
    dynamic_array<UInt8> bytes = StoredWithIndexCount(6);

    Bones read;
    EXPECT_EQ(SafeReadFromBytes(read, stored, bytes), bytes.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read.m_Index[i], 100 + i);
    EXPECT_EQ(read.m_Mass[1], 2.0f);
    EXPECT_EQ(read.m_After, 7);
}
