// Packed vectors: the bit stream's order, the quantisation of floats with
// and without the range-adjusted bit size, integers, quaternions, the
// checked unpacks, and the key-time encoding of compressed curves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Math/CompressedAnimationCurve.h"
#include "Runtime/Math/PackedVectors.h"
#include "Testing/LogCapture.h"

namespace
{
TEST(PackedIntVector, ValuesFollowEachOtherLeastSignificantBitFirst)
{
    const uint32_t values[] = {1, 2, 3, 0, 5};
    PackedIntVector vector;
    vector.PackInts(values, 5);
    // 5 is 3 bits long: 001 010 011 000 101 from bit 0 of byte 0.
    EXPECT_EQ(3, vector.m_BitSize);
    // Five values of 3 bits make 15 bits, which round up to two bytes.
    ASSERT_EQ(2u, vector.m_Data.size());
    // 1 fills bits 0 to 2, 2 adds 2 << 3 = 16 and 3 adds 3 << 6 = 192: 209 = 0xD1. The top bit of
    // 3 spills into the next byte as a 0, and 5 starts at bit 4 there: 5 << 4 = 0x50.
    EXPECT_EQ(0xD1, vector.m_Data[0]);
    EXPECT_EQ(0x50, vector.m_Data[1]);
    uint32_t out[5] = {};
    ASSERT_TRUE(vector.UnpackInts(out));
    EXPECT_EQ(std::vector<uint32_t>(values, values + 5), std::vector<uint32_t>(out, out + 5));
}

TEST(PackedIntVector, BitSizeIsTheLargestValuesBitLength)
{
    struct Case
    {
        std::vector<uint32_t> values;
        int bits;
    };
    // 255 and 256 sit on either side of a bit-length step. At 32 bits a mask cannot come from a
    // plain 32-bit shift by the width, which is undefined in C++.
    const Case cases[] = {{{0, 0, 0}, 0}, {{1}, 1}, {{255, 3}, 8}, {{256}, 9}, {{0xFFFFFFFFu, 7}, 32}};
    for (const Case& c : cases)
    {
        PackedIntVector vector;
        vector.PackInts(c.values.data(), static_cast<int>(c.values.size()));
        EXPECT_EQ(c.bits, vector.m_BitSize);
        // Prefilled with 99 so that the all-zero row, which stores no bits, must still write its
        // zeros.
        std::vector<uint32_t> out(c.values.size(), 99);
        ASSERT_TRUE(vector.UnpackInts(out.data()));
        EXPECT_EQ(c.values, out);
    }
}

TEST(PackedIntVector, BytesShorterThanTheItemsUnpackNothing)
{
    const uint16_t values[] = {1000, 2000, 3000};
    PackedIntVector vector;
    vector.PackInts(values, 3);
    // 3000 needs 12 bits, so three items take 36 bits in 5 bytes. Four bytes hold 32 bits, too few
    // for the last item.
    vector.m_Data.pop_back();
    uint16_t out[3] = {7, 7, 7};
    LogCapture log;
    EXPECT_FALSE(vector.UnpackInts(out));
    // The first item would still fit in the remaining bytes. That it was not written shows the
    // size is checked before unpacking begins.
    EXPECT_EQ(7, out[0]);
    EXPECT_EQ(1, log.Count("Packed integers"));
    vector.m_BitSize = 33;
    EXPECT_FALSE(vector.IsConsistent());
}

TEST(PackedFloatVector, EqualValuesTakeNoBitsAndDecodeAsTheStart)
{
    const float values[] = {2.5f, 2.5f, 2.5f, 2.5f};
    PackedFloatVector vector;
    vector.PackFloats(values, 1, 4, 4, 16, false);
    EXPECT_EQ(0, vector.m_BitSize);
    EXPECT_TRUE(vector.m_Data.empty());
    // With no bytes stored, the item count is the one record of how many values to reproduce.
    EXPECT_EQ(4u, vector.m_NumItems);
    float out[4] = {};
    // A chunk count of -1 unpacks everything from the start item on, here all four values.
    ASSERT_TRUE(vector.UnpackFloats(out, 1, 4, 0, -1));
    for (float f : out)
        EXPECT_EQ(2.5f, f);
}

TEST(PackedFloatVector, AdjustedBitSizeFollowsTheRange)
{
    struct Case
    {
        float low, high;
        int bits;
        bool adjust;
        int expected;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 16, true, 16},      // texture coordinates over 0..1 keep their bits
        {-1.0f, 3.0f, 16, true, 18},     // a range of 4 adds 2
        {0.0f, 0.5f, 10, true, 9},       // a range of 0.5 removes 1
        {0.0f, 1.0f / 1024, 8, true, 1}, // never below 1 bit
        {0.0f, 4.0f, 16, false, 16},     // positions are not adjusted
        {0.0f, 1e30f, 30, true, 32},     // at most 32
    };
    for (const Case& c : cases)
    {
        const float values[] = {c.low, c.high};
        PackedFloatVector vector;
        // Both values form one chunk of two floats, 8 bytes long. For the fourth row the
        // adjustment gives 8 + log2(1/1024) = -2 bits, which is raised to 1.
        vector.PackFloats(values, 2, 8, 1, c.bits, c.adjust);
        EXPECT_EQ(c.expected, vector.m_BitSize) << c.low << ".." << c.high;
        // The storage follows the adjusted size, not the requested one: in the second row two
        // items of 18 bits need 36 bits, not 32.
        EXPECT_EQ(PackedByteCount(2, c.expected), vector.m_Data.size());
    }
}

TEST(PackedFloatVector, TwentyBitsDecodeWithinHalfAStep)
{
    std::vector<float> values;
    for (int i = 0; i < 300; ++i)
        values.push_back(std::sin(i * 0.37f) * 50.0f + i * 0.01f);
    PackedFloatVector vector;
    // Chunks of 3 with a stride of 16 bytes: the fourth float is skipped.
    std::vector<float> strided;
    for (size_t i = 0; i < values.size(); i += 3)
    {
        strided.insert(strided.end(), values.begin() + i, values.begin() + i + 3);
        // This padding must stay out of the range as well as out of the data. If it counted, a
        // 20-bit step would grow from about 0.0001 to nearly 1000.
        strided.push_back(1e9f);
    }
    vector.PackFloats(strided.data(), 3, 16, 100, 20, false);
    EXPECT_EQ(300u, vector.m_NumItems);
    // 20 bits give 2^20 - 1 steps across the range, and rounding to the nearest one is off by at
    // most half a step. The comparison adds 1% and 1e-5 for float rounding.
    const double halfStep = vector.m_Range / ((1 << 20) - 1) * 0.5;
    std::vector<float> out(300);
    ASSERT_TRUE(vector.UnpackFloats(out.data(), 3, 12, 0, -1));
    for (int i = 0; i < 300; ++i)
        EXPECT_NEAR(values[i], out[i], halfStep * 1.01 + 1e-5) << i;

    // From an item in the middle, as animation clips read one curve.
    float two[2];
    // The start is counted in items, not bytes: item 150 begins at bit 3000. The same stored bits
    // are decoded as in the full read, so the results must be equal exactly.
    ASSERT_TRUE(vector.UnpackFloats(two, 1, 4, 150, 2));
    EXPECT_EQ(out[150], two[0]);
    EXPECT_EQ(out[151], two[1]);
}

TEST(PackedFloatVector, RequestsPastTheItemsOrBytesWriteNothing)
{
    const float values[] = {0.0f, 1.0f, 2.0f, 3.0f};
    PackedFloatVector vector;
    vector.PackFloats(values, 1, 4, 4, 8, false);
    struct Case
    {
        int start, chunks;
        bool shortData;
    };
    // In order: a request whose second item is past the end, a start right at the end, a negative
    // start, and a full read with the last byte gone. In the first row item 3 exists, yet it must
    // not be written either.
    const Case cases[] = {{3, 2, false}, {4, 1, false}, {-1, 1, false}, {0, 4, true}};
    for (const Case& c : cases)
    {
        // A fresh copy for each row keeps the removed byte from affecting other rows.
        PackedFloatVector copy = vector;
        if (c.shortData)
            copy.m_Data.pop_back();
        float out[4] = {-7.0f, -7.0f, -7.0f, -7.0f};
        LogCapture log;
        EXPECT_FALSE(copy.UnpackFloats(out, 1, 4, c.start, c.chunks));
        EXPECT_EQ(-7.0f, out[0]);
        EXPECT_EQ(1u, log.Errors().size());
    }
}

TEST(PackedQuatVector, TheLargestComponentIsDroppedTiesGoingToTheLowerIndex)
{
    const float h = std::sqrt(0.5f);
    // All three have unit length, which matters because the dropped component is rebuilt from the
    // other three. In the second, 0.01 + 0.04 + 0.81 = 0.86 leaves 0.14 for w squared.
    const Quaternionf quats[] = {
        Quaternionf(h, -h, 0.0f, 0.0f), // x and y tie: x is stored as the largest
        Quaternionf(0.1f, 0.2f, -0.9f, std::sqrt(1.0f - 0.86f)),
        Quaternionf(0.0f, 0.0f, 0.0f, 1.0f),
    };
    PackedQuatVector vector;
    vector.PackQuats(quats, 3);
    ASSERT_EQ(12u, vector.m_Data.size());
    EXPECT_EQ(0, vector.m_Data[0] & 7);
    // The low two bits hold the index of the dropped component and the next bit its sign: z is
    // index 2 and negative, so 2 | 4.
    EXPECT_EQ(2 | 4, vector.m_Data[4] & 7);
    EXPECT_EQ(3, vector.m_Data[8] & 7);
    Quaternionf out[3];
    ASSERT_TRUE(vector.UnpackQuats(out));
    const int largest[3] = {0, 2, 3};
    for (int q = 0; q < 3; ++q)
    {
        const float in[4] = {quats[q].x, quats[q].y, quats[q].z, quats[q].w};
        const float got[4] = {out[q].x, out[q].y, out[q].z, out[q].w};
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest[q])
            {
                // The rebuilt component inherits the truncation errors of the three stored ones,
                // so it gets a wider tolerance.
                EXPECT_NEAR(in[i], got[i], 0.01f);
                continue;
            }
            // Truncated: at most the packed value and less than a step below.
            EXPECT_LE(got[i], in[i] + 1e-3f) << q << " " << i;
            EXPECT_GT(got[i], in[i] - 2.0f / 511.0f - 1e-3f) << q << " " << i;
        }
    }

    vector.m_Data.resize_uninitialized(11);
    LogCapture log;
    EXPECT_FALSE(vector.UnpackQuats(out));
    EXPECT_EQ(1, log.Count("Packed quaternions"));
}

TEST(CompressedAnimationCurve, KeyTimesTravelAsHundredthDifferences)
{
    AnimationCurveQuat curve;
    // Multiples of 0.01 that binary floats hold exactly, so the round trip below can be compared
    // without a tolerance. The gaps 0.5 and 0.75 are stored as 50 and 75.
    const float times[] = {0.0f, 0.5f, 1.25f};
    for (float t : times)
        curve.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0, 0, 0, 1)));
    CompressedAnimationCurve compressed;
    compressed.CompressTimeKeys(curve);
    uint32_t deltas[3];
    ASSERT_TRUE(compressed.m_Times.UnpackInts(deltas));
    EXPECT_EQ(0u, deltas[0]);
    EXPECT_EQ(50u, deltas[1]);
    EXPECT_EQ(75u, deltas[2]);

    AnimationCurveQuat back;
    ASSERT_TRUE(compressed.DecompressTimeKeys(back));
    ASSERT_EQ(3, back.GetKeyCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(times[i], back.GetKey(i).time);

    // A curve starting before 0 comes back shifted to start at 0.
    AnimationCurveQuat early;
    early.AddKey(KeyframeTpl<Quaternionf>(-1.0f, Quaternionf(0, 0, 0, 1)));
    early.AddKey(KeyframeTpl<Quaternionf>(0.5f, Quaternionf(0, 0, 0, 1)));
    // Differences between keys are stored, not the starting time, so -1 and 0.5 keep their gap of
    // 1.5 and come back as 0 and 1.5. Both compressed and back are reused, and their earlier keys
    // must be replaced.
    compressed.CompressTimeKeys(early);
    ASSERT_TRUE(compressed.DecompressTimeKeys(back));
    ASSERT_EQ(2, back.GetKeyCount());
    EXPECT_EQ(0.0f, back.GetKey(0).time);
    EXPECT_FLOAT_EQ(1.5f, back.GetKey(1).time);

    // A count the bytes do not bound is refused.
    compressed.m_Times.m_NumItems = 0xFFFFFFF0u;
    // At 0 bits per item a count of any size needs no bytes, so comparing it with the data length
    // cannot catch it. Accepting it would mean creating over four billion keys.
    compressed.m_Times.m_BitSize = 0;
    compressed.m_Times.m_Data.clear();
    LogCapture log;
    EXPECT_FALSE(compressed.DecompressTimeKeys(back));
    // The two keys from the previous decompression are still there, so a refused call leaves the
    // curve as it was.
    EXPECT_EQ(2, back.GetKeyCount());
}
} // namespace
