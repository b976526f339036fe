/*
 * Checks the serialized layout of the math types by writing them to bytes, looking at fixed
 * offsets or type tree names, and reading them back. Some tests alter the bytes in between or use
 * swapped byte order, to show that reading repairs bad counts and keeps colours intact. The curve
 * test also checks that reading drops evaluation results cached for the old keys.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Reads a float in the machine's own byte order from an offset that need not be aligned. The
// offset is not checked, so position + 4 must not exceed the size.
float FloatAt(const dynamic_array<UInt8>& bytes, size_t position)
{
    float value;
    std::memcpy(&value, bytes.data() + position, 4);
    return value;
}
} // namespace

TEST(MathTransfer, GradientCountsAreClampedAndRepaired)
{
    GradientNEW gradient;
    dynamic_array<UInt8> good = WriteToBytes(gradient);
    ASSERT_EQ(good.size(), 68u);
    // The eight colours take 32 bytes and the sixteen 16-bit times another 32, which puts the two
    // count bytes at 64 and 65.
    const size_t colorCount = 64;
    const size_t alphaCount = 65;
    struct Case
    {
        UInt8 colors, alphas;
        int expectedColors, expectedAlphas;
    };
    // Counts past the eight entries would index past the arrays.
    const Case cases[] = {{200, 9, 8, 8}, {255, 8, 8, 8}, {0, 1, 2, 2}, {3, 2, 3, 2}};
    for (const Case& c : cases)
    {
        dynamic_array<UInt8> bytes = good;
        bytes[colorCount] = c.colors;
        bytes[alphaCount] = c.alphas;
        // The counts are single bytes, so the same buffer serves both byte orders and must give
        // the same counts.
        for (bool swap : {false, true})
        {
            GradientNEW read;
            if (swap)
                ReadFromBytes<true>(read, bytes);
            else
                ReadFromBytes<false>(read, bytes);
            EXPECT_EQ(read.GetNumColorKeys(), c.expectedColors);
            EXPECT_EQ(read.GetNumAlphaKeys(), c.expectedAlphas);
            // Evaluate and InitializeOptimized go through the keys using the repaired counts.
            // Eight colour and eight alpha keys bound the merged result at 16.
            read.Evaluate(0.5f);
            OptimizedGradient optimized;
            read.InitializeOptimized(optimized);
            EXPECT_LE(optimized.keyCount, 16u);
        }
    }
}

TEST(MathTransfer, GradientKeyBytesKeepTheirOrderInBothByteOrders)
{
    GradientNEW gradient;
    gradient.SetConstantColor(ColorRGBA32(1, 2, 3, 4));
    dynamic_array<UInt8> plain = WriteToBytes<false>(gradient);
    dynamic_array<UInt8> swapped = WriteToBytes<true>(gradient);
    EXPECT_EQ(plain[0], 1);
    EXPECT_EQ(plain[3], 4);
    // A colour is four separate bytes and must not be reversed as one 32-bit value, or 1, 2, 3, 4
    // would become 4, 3, 2, 1.
    EXPECT_EQ(0, std::memcmp(plain.data(), swapped.data(), 4));
    // The 16-bit times are swapped like any other value.
    EXPECT_EQ(plain[32 + 2], swapped[32 + 3]);

    GradientNEW read;
    ReadFromBytes<true>(read, swapped);
    EXPECT_EQ(read.GetConstantColor(), ColorRGBA32(1, 2, 3, 4));
}

TEST(MathTransfer, MatrixFieldsAreWrittenRowByRow)
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = static_cast<float>(i);
    // This replaces elements 12 to 14, so p.x is 7 where the loop had stored 12.
    matrix.SetPosition(Vector3f(7, 8, 9));
    dynamic_array<UInt8> bytes = WriteToBytes(matrix);
    ASSERT_EQ(bytes.size(), 64u);
    // "e01" (second in the stream) is storage index 4; "e03" carries p.x.
    EXPECT_EQ(FloatAt(bytes, 4), 4.0f);
    EXPECT_EQ(FloatAt(bytes, 12), 7.0f);
    // Byte 16 begins the second row, whose first element is storage index 1.
    EXPECT_EQ(FloatAt(bytes, 16), 1.0f);
    TypeTree tree;
    GenerateTree(matrix, tree);
    // Node 0 is the matrix itself and node 1 is "e00", so "e01" is node 2.
    EXPECT_STREQ(TypeTreeIterator(&tree, 2).Name(), "e01");

    Matrix4x4f read;
    ReadFromBytes(read, bytes);
    EXPECT_EQ(0, std::memcmp(read.m_Data, matrix.m_Data, sizeof(matrix.m_Data)));
}

TEST(MathTransfer, SphericalHarmonicsFieldNames)
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    sh.sh[10] = 2.0f;
    TypeTree tree;
    GenerateTree(sh, tree);
    // The root comes first, so coefficient 10 is node 11. Indices are padded to two characters,
    // hence the blank in "sh[ 0]".
    EXPECT_STREQ(TypeTreeIterator(&tree, 11).Name(), "sh[10]");
    EXPECT_STREQ(TypeTreeIterator(&tree, 1).Name(), "sh[ 0]");
    dynamic_array<UInt8> bytes = WriteToBytes(sh);
    EXPECT_EQ(FloatAt(bytes, 40), 2.0f);
}

TEST(MathTransfer, ReadingACurveInvalidatesItsCaches)
{
    AnimationCurve source;
    AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0f, 10.0f), AnimationCurve::Keyframe(1.0f, 20.0f)};
    source.Assign(keys, keys + 2);
    dynamic_array<UInt8> bytes = WriteToBytes(source);
    // 44 bytes: 4 for the key count, 16 for each of the two keys and 8 after them.
    EXPECT_EQ(bytes.size(), 4 + 2 * 16 + 8u);

    AnimationCurve target;
    AnimationCurve::Keyframe flat[2] = {AnimationCurve::Keyframe(0.0f, 1.0f), AnimationCurve::Keyframe(1.0f, 1.0f)};
    target.Assign(flat, flat + 2);
    // Both evaluations fill their caches with the flat curve. Left in place, they would go on
    // answering 1 after the new keys have been read.
    EXPECT_EQ(target.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(target.EvaluateClamp(0.5f), 1.0f);
    ReadFromBytes(target, bytes);
    // An infinite start time marks a cache as empty. This is looked at before the next Evaluate,
    // which may fill the cache again.
    EXPECT_TRUE(std::isinf(target.GetEvaluationCache().startTime));
    EXPECT_TRUE(std::isinf(target.GetClampCache().startTime));
    EXPECT_FLOAT_EQ(target.Evaluate(0.0f), 10.0f);
    EXPECT_FLOAT_EQ(target.Evaluate(1.0f), 20.0f);
}
