// Half floats (against Imath), the xorshift generator and gamma conversion.
#include <gtest/gtest.h>

#include <Imath/half.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Random/Random.h"

TEST(Half, HalfToFloatEqualsImathForAllPatterns)
{
    // Every pattern, bit for bit; NaNs too, since both keep the payload in the
    // top mantissa bits (we check NaN-ness and the payload alike).
    for (uint32_t bits = 0; bits < 65536; ++bits)
    {
        Imath::half peer;
        peer.setBits((uint16_t)bits);
        float expected = (float)peer;
        float actual = HalfToFloat((uint16_t)bits);
        ASSERT_EQ(std::isnan(expected), std::isnan(actual)) << std::hex << bits;
        ASSERT_EQ(FloatAsBits(expected), FloatAsBits(actual)) << std::hex << bits;
    }
}

TEST(Half, FloatToHalfTruncatesTowardZero)
{
    struct Case
    {
        float value;
        uint16_t expected;
    };
    const Case cases[] = {
        {65520.0f, 0x7BFF}, // rounding would give infinity
        {1e-8f, 0x0000},
        {-0.0f, 0x8000},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {5.9604645e-8f, 0x0001}, // 2^-24, the smallest subnormal
        {6.1035156e-5f, 0x0400}, // 2^-14, the smallest normal
        {1e6f, 0x7C00},
        {1.0009765f, 0x3C00}, // just below 1 + 2^-10: truncated, not rounded up
        {65535.996f, 0x7BFF}, // the largest float below 2^16
        {65536.0f, 0x7C00},   // from 2^16 on: infinity, never the largest finite half
        {-65536.0f, 0xFC00},
        {3.0e38f, 0x7C00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FloatToHalf(c.value)) << c.value;

    // NaN stays NaN when its payload reaches the top ten bits; a payload only in
    // the low 13 bits becomes infinity.
    EXPECT_EQ(0x7E00, FloatToHalf(BitsAsFloat(0x7FC00000)));
    EXPECT_EQ(0x7C00, FloatToHalf(BitsAsFloat(0x7F800001)));
    // A signalling NaN keeps its payload as it is (it is not made quiet).
    EXPECT_EQ(0x7C01, FloatToHalf(BitsAsFloat(0x7F802000)));
    EXPECT_EQ(0xFDFF, FloatToHalf(BitsAsFloat(0xFFBFFFFF)));
}

TEST(Half, F16CConversionEqualsTheTablesForAllFloats)
{
#if defined(__x86_64__)
    if (!g_FloatToHalfUseF16C)
        GTEST_SKIP() << "no F16C on this processor";

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr uint64_t step = 29;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    constexpr uint64_t step = 29;
#else
    constexpr uint64_t step = 1;
#endif
#else
    constexpr uint64_t step = 1;
#endif
    // All 2^32 patterns, split across threads. The sanitizer builds take
    // every 29th only (all of them take half a minute of processor time
    // there, although the build is lightly optimised); the other builds
    // check them all.
    struct Range
    {
        uint64_t begin, end;
        uint64_t mismatches = 0;
        uint32_t first = 0;
    };
    const unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    std::vector<Range> ranges;
    for (unsigned i = 0; i < threadCount; ++i)
        ranges.push_back({(1ull << 32) * i / threadCount, (1ull << 32) * (i + 1) / threadCount});
    std::vector<std::thread> threads;
    for (Range& range : ranges)
        threads.emplace_back(
            [&range]()
            {
                for (uint64_t bits = range.begin; bits < range.end; bits += step)
                {
                    const float f = BitsAsFloat((uint32_t)bits);
                    if (FloatToHalfF16C(f) != g_FloatToHalf.Convert(f) && range.mismatches++ == 0)
                        range.first = (uint32_t)bits;
                }
            });
    for (std::thread& t : threads)
        t.join();
    for (const Range& range : ranges)
        EXPECT_EQ(0u, range.mismatches) << "first at float bits 0x" << std::hex << range.first << ": F16C 0x"
                                        << FloatToHalfF16C(BitsAsFloat(range.first)) << ", tables 0x"
                                        << g_FloatToHalf.Convert(BitsAsFloat(range.first));
#else
    GTEST_SKIP() << "x86-64 only";
#endif
}

TEST(Half, FloatToHalfIsTheLargestHalfNotAboveTheMagnitude)
{
    // Every half survives the round trip.
    for (uint32_t bits = 0; bits < 65536; ++bits)
    {
        if ((bits & 0x7C00) == 0x7C00 && (bits & 0x3FF) != 0)
            continue; // NaN
        ASSERT_EQ(bits, FloatToHalf(HalfToFloat((uint16_t)bits))) << std::hex << bits;
    }
    // Random floats in the half range land on the half just below their
    // magnitude (Imath's rounding conversion gives the nearest instead).
    std::mt19937 engine(7u);
    std::uniform_real_distribution<float> exponent(-24.0f, 15.9f);
    for (int i = 0; i < 100000; ++i)
    {
        float f = std::exp2(exponent(engine)) * (engine() & 1 ? -1.0f : 1.0f);
        uint16_t h = FloatToHalf(f);
        float down = std::fabs(HalfToFloat(h));
        float up = std::fabs(HalfToFloat((uint16_t)(h + 1)));
        ASSERT_LE(down, std::fabs(f)) << f;
        ASSERT_GT(up, std::fabs(f)) << f;
        ASSERT_EQ(f < 0.0f, (h & 0x8000) != 0);
    }
}

TEST(Rand, GeneratorIsMarsagliaXorshift128)
{
    // Set directly, the four words must produce the published sequence.
    const uint32_t state[4] = {123456789u, 362436069u, 521288629u, 88675123u};
    Rand r;
    r.SetState(state);
    uint32_t x = state[0], y = state[1], z = state[2], w = state[3];
    for (int i = 0; i < 1000; ++i)
    {
        uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ (t ^ (t >> 8));
        ASSERT_EQ(w, r.Get()) << i;
    }
    // Marsaglia's paper's first output for these words.
    Rand fresh;
    fresh.SetState(state);
    EXPECT_EQ(3701687786u, fresh.Get());
}

TEST(Rand, Seeding)
{
    Rand a(0);
    uint32_t s[4];
    a.GetState(s);
    EXPECT_EQ(0u, s[0]);
    EXPECT_EQ(1u, s[1]);
    EXPECT_EQ(1812433254u, s[2]);
    EXPECT_EQ(1812433253u * 1812433254u + 1u, s[3]);

    Rand b(0), c(1);
    EXPECT_NE(Rand(0).Get(), c.Get());
    Rand copy = a;
    for (int i = 0; i < 10; ++i)
    {
        uint32_t v = a.Get();
        EXPECT_EQ(v, b.Get());
        EXPECT_EQ(v, copy.Get());
    }
    EXPECT_NE(nullptr, GetScriptingRand());
}

TEST(Rand, FloatsAndRanges)
{
    EXPECT_EQ(1.0f, Rand::GetFloatFromInt(0x007FFFFF));
    EXPECT_EQ(1.0f, Rand::GetFloatFromInt(0xFFFFFFFF));
    EXPECT_EQ(0.0f, Rand::GetFloatFromInt(0xFF800000));
    EXPECT_LT(Rand::GetFloatFromInt(0x007FFFFE), 1.0f);

    Rand r(42);
    for (int i = 0; i < 10000; ++i)
    {
        float f = r.GetFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        float ranged = RangedRandom(r, 5.0f, -3.0f);
        ASSERT_GE(ranged, -3.0f);
        ASSERT_LE(ranged, 5.0f);
        int down = RangedRandom(r, 5, 2);
        ASSERT_TRUE(down == 5 || down == 4 || down == 3) << down;
        int up = RangedRandom(r, -2, 3);
        ASSERT_GE(up, -2);
        ASSERT_LT(up, 3);
        int wide = RangedRandom(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        ASSERT_LT(wide, std::numeric_limits<int>::max());
    }

    // Equal bounds draw nothing.
    Rand before = r;
    EXPECT_EQ(7, RangedRandom(r, 7, 7));
    EXPECT_EQ(before.Get(), r.Get());
}

TEST(ColorSpace, GammaAndLinear)
{
    EXPECT_FLOAT_EQ(0.04045f / 12.92f, GammaToLinearSpace(0.04045f));
    EXPECT_EQ(0.0f, LinearToGammaSpace(-1.0f));
    EXPECT_FLOAT_EQ(1.0f, LinearToGammaSpace(1.0f));
    EXPECT_FLOAT_EQ(std::pow(2.0f, 2.2f), GammaToLinearSpace(2.0f));
    EXPECT_FLOAT_EQ(12.92f * 0.002f, LinearToGammaSpace(0.002f));
    // The sRGB curve: mid grey.
    EXPECT_NEAR(0.2140411f, GammaToLinearSpace(0.5f), 1e-6f);
    // Both directions invert each other closely across the range.
    for (float v = 0.0f; v <= 4.0f; v += 0.01f)
        EXPECT_NEAR(v, GammaToLinearSpace(LinearToGammaSpace(v)), 2e-4f * std::max(1.0f, v)) << v;

    ColorRGBAf c = LinearToGammaSpace(ColorRGBAf(0.2f, 0.5f, 2.0f, 0.25f));
    EXPECT_EQ(0.25f, c.a);
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.5f), c.g);
}
