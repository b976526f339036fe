/*
 * Checks the particle system's minimum/maximum curves and gradients and its seeded random values
 * against references worked out separately. Where a test needs a finished curve, it is built from
 * keys, written to bytes and read back, because the read builds the polynomial forms and settles
 * which evaluation mode applies. The results are held against plain keyed evaluation, dense
 * sampling or numeric integration. The random tests compare the seeded helpers with a generator
 * started from the same sum, and the gradient tests pin down the integer blend and the choice of
 * colour by state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"
#include "Testing/TransferTestSupport.h"

namespace
{
Keyframe CurveKey(float time, float value, float slope = 0.0f)
{
    Keyframe k(time, value);
    k.inSlope = k.outSlope = slope;
    return k;
}

void SetKeys(AnimationCurve& curve, const std::vector<Keyframe>& keys)
{
    curve.Assign(keys.data(), keys.data() + keys.size());
}

// Keys from 0 to 1 with a bump in the middle of every segment.
std::vector<Keyframe> WavyKeys(int count, float amplitude = 1.0f)
{
    // Needs a count of at least 2, since key times divide by count - 1. Values cycle through -0.5,
    // amplitude - 0.5 and 2 * amplitude - 0.5, so WavyKeys(3) has -0.5, 0.5 and 1.5 at times 0,
    // 0.5 and 1. The amplitude scales neither the offset nor the slopes.
    std::vector<Keyframe> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(CurveKey(float(i) / float(count - 1), amplitude * float(i % 3) - 0.5f, i % 2 == 0 ? 4.0f : -4.0f));
    return keys;
}

// The curve as data read back gives it: isOptimizedCurve decided by the read.
MinMaxCurve ReadBack(MinMaxCurve& curve)
{
    const dynamic_array<UInt8> bytes = WriteToBytes(curve);
    MinMaxCurve read;
    EXPECT_EQ(bytes.size(), ReadFromBytes(read, bytes));
    return read;
}

// Setting the fields directly does not refresh the polynomial forms or the optimized flag, so the
// curve takes a round trip through bytes. Without it, evaluation could use forms that still
// describe the default curve.
MinMaxCurve MakeCurve(short state, float scalar, const std::vector<Keyframe>& maxKeys, const std::vector<Keyframe>& minKeys)
{
    MinMaxCurve curve;
    curve.minMaxState = state;
    curve.scalar = scalar;
    SetKeys(curve.editorCurves.maxCurve, maxKeys);
    SetKeys(curve.editorCurves.minCurve, minKeys);
    return ReadBack(curve);
}

float Keyed(const AnimationCurve& curve, float t)
{
    return EvaluateKeyedCurve(curve, t);
}

// The ranges of the first and second integrals over [0, end] of both bounds
// of a two-curve MinMaxCurve, by the trapezoid rule on the keyed curves.
struct DenseIntegralRanges
{
    Vector2f once;
    Vector2f twice;
};

DenseIntegralRanges IntegralRanges(const MinMaxCurve& curve, float end)
{
    // Both ranges start at 0, the value of either integral at time 0, so 0 is within the result
    // even for a curve that stays positive.
    DenseIntegralRanges out{Vector2f(0, 0), Vector2f(0, 0)};
    for (const AnimationCurve* keyed : {&curve.editorCurves.maxCurve, &curve.editorCurves.minCurve})
    {
        const int steps = 20000;
        const double h = double(end) / steps;
        double once = 0.0, twice = 0.0;
        for (int i = 0; i < steps; ++i)
        {
            const double f0 = Keyed(*keyed, float(i * h)) * curve.scalar;
            const double f1 = Keyed(*keyed, float((i + 1) * h)) * curve.scalar;
            // The new first integral is kept apart from the old because the second integral's
            // trapezoid needs both ends of the step. For a constant 2 and h = 0.5, next is 1 and
            // twice grows by 0.5 * (0 + 1) / 2 = 0.25, which is exact.
            const double next = once + h * (f0 + f1) / 2;
            twice += h * (once + next) / 2;
            once = next;
            CalculateMinMax(out.once, float(once));
            CalculateMinMax(out.twice, float(twice));
        }
    }
    return out;
}

Vector2f DenseRange(const AnimationCurve& curve)
{
    const std::pair<float, float> range = curve.GetRange();
    // The ends start inverted so that the first sample sets both. Step 4000 is included, so the
    // last key is sampled too. Extremes between samples are missed by a little, which the callers'
    // tolerance allows for.
    Vector2f out(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    for (int i = 0; i <= 4000; ++i)
        CalculateMinMax(out, Keyed(curve, range.first + (range.second - range.first) * float(i) / 4000.0f));
    return out;
}
} // namespace

TEST(MinMaxCurve, TheDefaultIsOneEverywhere)
{
    const MinMaxCurve curve;
    EXPECT_EQ(kMinMaxScalar, curve.minMaxState);
    EXPECT_FALSE(curve.isOptimizedCurve);
    EXPECT_EQ(kCurveEvalScalar, GetCurveEvalMode(curve));
    for (float t : {0.0f, 0.3f, 1.0f, -2.0f, 5.0f})
        for (float r : {0.0f, 0.5f, 1.0f})
            EXPECT_EQ(1.0f, Evaluate(curve, t, r)) << t << " " << r;
    // Its forms are built: the max constant 1, the min constant 0.
    EXPECT_EQ(1.0f, curve.polyCurves.max.Evaluate(0.4f));
    EXPECT_EQ(0.0f, curve.polyCurves.min.Evaluate(0.4f));
    EXPECT_EQ(Vector2f(1.0f, 1.0f), curve.FindMinMax());
}

TEST(MinMaxCurve, TwoScalarsBlendTheFirstKeysTimesTheScalar)
{
    // The second keys, 7 and 9, would show if time 0.8 counted. Only the first ones do: the bounds
    // are 1 * 2 = 2 and 3 * 2 = 6, and a random value of 0.5 gives 2 + (6 - 2) * 0.5 = 4.
    MinMaxCurve curve = MakeCurve(kMinMaxTwoScalars, 2.0f, {CurveKey(0, 3), CurveKey(1, 7)}, {CurveKey(0, 1), CurveKey(1, 9)});
    EXPECT_FLOAT_EQ(4.0f, Evaluate(curve, 0.8f, 0.5f));
    EXPECT_FLOAT_EQ(2.0f, Evaluate(curve, 0.8f, 0.0f));
    EXPECT_FLOAT_EQ(6.0f, Evaluate(curve, 0.8f, 1.0f));
    // Read without keys, the first key counts as 0 (as the curve evaluates).
    curve.editorCurves.minCurve = AnimationCurve();
    EXPECT_FLOAT_EQ(3.0f, Evaluate(curve, 0.0f, 0.5f));
}

TEST(MinMaxCurve, OneCurveIgnoresTheRandomValueInBothForms)
{
    for (int keys : {3, 4})
    {
        // Three keys fit the optimized form and four do not, so the loop covers both paths. The
        // min key of -9 would show up in the result if a one-curve state read it.
        const MinMaxCurve curve = MakeCurve(kMinMaxCurve, 1.5f, WavyKeys(keys), {CurveKey(0, -9)});
        EXPECT_EQ(keys == 3, curve.isOptimizedCurve);
        for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f})
        {
            EXPECT_EQ(Evaluate(curve, t, 0.0f), Evaluate(curve, t, 1.0f)) << keys << " keys at " << t;
            EXPECT_NEAR(Keyed(curve.editorCurves.maxCurve, t) * 1.5f, Evaluate(curve, t, 0.3f), 1e-5f) << keys << " keys at " << t;
        }
    }
}

TEST(MinMaxCurve, EachCurveTakesTheModeItsStateAndFormAllow)
{
    // Flat curves, because a two-scalar state uses just the first keys: with equal keys, keyed
    // evaluation agrees with it at each time tested.
    const std::vector<Keyframe> flatMax = {CurveKey(0, 3), CurveKey(1, 3)};
    const std::vector<Keyframe> flatMin = {CurveKey(0, -1), CurveKey(1, -1)};
    struct Case
    {
        const char* name;
        short state;
        std::vector<Keyframe> maxKeys;
        std::vector<Keyframe> minKeys;
        ParticleSystemCurveEvalMode mode;
    };
    // One curve in use with too many keys is enough for the slow mode, so a four-key min forces it
    // for two curves. The unknown state 9 behaves as one curve: its four-key min does not count
    // and the mode stays optimized.
    const Case cases[] = {
        {"scalar", kMinMaxScalar, WavyKeys(3), WavyKeys(2), kCurveEvalScalar},
        {"one curve", kMinMaxCurve, WavyKeys(3), WavyKeys(2), kCurveEvalOptimized},
        {"one curve of four keys", kMinMaxCurve, WavyKeys(4), WavyKeys(2), kCurveEvalSlow},
        {"two curves", kMinMaxTwoCurves, WavyKeys(3), WavyKeys(2, -1.0f), kCurveEvalOptimizedMinMax},
        {"two curves, the min of four keys", kMinMaxTwoCurves, WavyKeys(3), WavyKeys(4, -1.0f), kCurveEvalSlow},
        {"two scalars", kMinMaxTwoScalars, flatMax, flatMin, kCurveEvalOptimizedMinMax},
        {"a state out of range", 9, WavyKeys(3), WavyKeys(4), kCurveEvalOptimized},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MinMaxCurve curve = MakeCurve(c.state, 2.0f, c.maxKeys, c.minKeys);
        ASSERT_EQ(c.mode, GetCurveEvalMode(curve));
        for (float t : {0.0f, 0.1f, 0.45f, 0.5f, 0.77f, 1.0f})
        {
            for (float r : {0.0f, 0.25f, 1.0f})
            {
                float inMode = 0.0f;
                // The mode is a template argument and must be a compile-time constant, so each
                // runtime value is mapped to its own instantiation.
                switch (c.mode)
                {
                case kCurveEvalScalar:
                    inMode = EvaluateCurveInMode<kCurveEvalScalar>(curve, t, r);
                    break;
                case kCurveEvalOptimized:
                    inMode = EvaluateCurveInMode<kCurveEvalOptimized>(curve, t, r);
                    break;
                case kCurveEvalOptimizedMinMax:
                    inMode = EvaluateCurveInMode<kCurveEvalOptimizedMinMax>(curve, t, r);
                    break;
                case kCurveEvalSlow:
                    inMode = EvaluateCurveInMode<kCurveEvalSlow>(curve, t, r);
                    break;
                }
                EXPECT_NEAR(Evaluate(curve, t, r), inMode, 1e-5f) << t << " " << r;
                if (c.mode == kCurveEvalScalar)
                    continue;
                // Every form is the keyed curves' value.
                const bool usesMin = c.state == kMinMaxTwoCurves || c.state == kMinMaxTwoScalars;
                const float max = Keyed(curve.editorCurves.maxCurve, t) * 2.0f;
                // Without a min curve both bounds are equal, so the random value has no effect.
                // With the flat keys, 3 and -1 become 6 and -2, and a random value of 0.25 gives
                // -2 + 8 * 0.25 = 0.
                const float min = usesMin ? Keyed(curve.editorCurves.minCurve, t) * 2.0f : max;
                EXPECT_NEAR(min + (max - min) * r, inMode, 1e-4f) << t << " " << r;
            }
        }
    }
}

TEST(MinMaxCurve, FindMinMaxTakesTheExactExtremesOfTheCurvesTheStateUses)
{
    // The min curve rises to 19.5 at its last key, far beyond the max curve, so a range that took
    // in the unused curve would stand out.
    const MinMaxCurve one = MakeCurve(kMinMaxCurve, 1.0f, WavyKeys(5), WavyKeys(3, 10.0f));
    const Vector2f dense = DenseRange(one.editorCurves.maxCurve);
    const Vector2f range = one.FindMinMax();
    EXPECT_NEAR(dense.x, range.x, 1e-4f);
    EXPECT_NEAR(dense.y, range.y, 1e-4f);

    const MinMaxCurve two = MakeCurve(kMinMaxTwoCurves, 0.5f, WavyKeys(5), WavyKeys(3, 10.0f));
    const Vector2f denseMin = DenseRange(two.editorCurves.minCurve);
    const Vector2f both = two.FindMinMax();
    EXPECT_NEAR(0.5f * std::min(dense.x, denseMin.x), both.x, 1e-4f);
    EXPECT_NEAR(0.5f * std::max(dense.y, denseMin.y), both.y, 1e-4f);

    // A negative scalar flips the ends: x is then the larger.
    const MinMaxCurve flipped = MakeCurve(kMinMaxCurve, -1.0f, WavyKeys(3), {});
    // The keys span at least -0.5 to 1.5; times -1 that puts x at 0.5 or more and y at -1.5 or
    // less. The ends are scaled but not sorted again, so with a negative scalar x must not be
    // taken as the lower end.
    const Vector2f negative = flipped.FindMinMax();
    EXPECT_GT(negative.x, negative.y);

    Vector2f single(5.0f, 5.0f);
    CalculateCurveRangesValue(single, one.editorCurves.minCurve);
    AnimationCurve oneKey;
    SetKeys(oneKey, {CurveKey(0.4f, -3.0f)});
    CalculateCurveRangesValue(single, oneKey);
    EXPECT_EQ(-3.0f, single.x);
    CalculateCurveRangesValue(single, AnimationCurve());
    EXPECT_EQ(-3.0f, single.x);
}

TEST(MinMaxCurve, RangesOfIntegralsUseEitherFormAndRefuseCurvesTooLongForTheGeneralOne)
{
    // Three keys: the optimized forms, over 0..1; nine from 0 to 1: eight
    // general segments, whose last reaches 1.01.
    for (int keys : {3, 9})
    {
        SCOPED_TRACE(keys);
        const MinMaxCurve curve = MakeCurve(kMinMaxTwoCurves, 1.5f, WavyKeys(keys), WavyKeys(keys, -1.0f));
        EXPECT_EQ(keys == 3, curve.isOptimizedCurve);
        MinMaxPolyCurves general;
        BuildCurves(general, curve.editorCurves, curve.scalar, curve.minMaxState);
        // A segment lies between two keys, so nine keys fill all eight segments of the general
        // form, the longest curve it takes.
        EXPECT_EQ(keys - 1, general.max.segmentCount);
        const DenseIntegralRanges dense = IntegralRanges(curve, keys == 3 ? 1.0f : 1.01f);
        const Vector2f integrated = curve.FindMinMaxIntegrated();
        const Vector2f doubled = curve.FindMinMaxDoubleIntegrated();
        EXPECT_NEAR(dense.once.x, integrated.x, 1e-3f);
        EXPECT_NEAR(dense.once.y, integrated.y, 1e-3f);
        EXPECT_LT(integrated.x, 0.0f);
        EXPECT_GT(integrated.y, 0.0f);
        // The double integral's range only has to lie within the sampled one and be more than a
        // point, while the first integral's range has to match at both ends.
        EXPECT_GE(doubled.x, dense.twice.x - 1e-3f);
        EXPECT_LE(doubled.y, dense.twice.y + 1e-3f);
        EXPECT_NE(doubled.x, doubled.y);
    }
    // Twenty keys read from data fit no form: no curve, and no write past
    // the eight segments.
    const MinMaxCurve tooLong = MakeCurve(kMinMaxTwoCurves, 1.0f, WavyKeys(20), WavyKeys(20, -1.0f));
    EXPECT_FALSE(tooLong.isOptimizedCurve);
    EXPECT_FALSE(CurvesSupportProcedural(tooLong.editorCurves, tooLong.minMaxState));
    // A refused curve reports the same range as one that integrates to 0 throughout, so a caller
    // that needs the difference has to ask CurvesSupportProcedural.
    EXPECT_EQ(Vector2f(0.0f, 0.0f), tooLong.FindMinMaxIntegrated());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), tooLong.FindMinMaxDoubleIntegrated());
}

TEST(MinMaxCurve, BuildingThePairTakesTheMinCurveOnlyWhereTheStateUsesIt)
{
    MinMaxAnimationCurves curves;
    SetKeys(curves.maxCurve, {CurveKey(0, 2), CurveKey(1, 2)});
    SetKeys(curves.minCurve, {CurveKey(0, -1), CurveKey(1, -1)});
    for (short state : {kMinMaxScalar, kMinMaxCurve, kMinMaxTwoCurves, kMinMaxTwoScalars})
    {
        MinMaxOptimizedPolyCurves forms;
        ASSERT_TRUE(BuildCurves(forms, curves, 3.0f, state));
        const bool usesMin = state == kMinMaxTwoCurves || state == kMinMaxTwoScalars;
        // A state without a min curve gets the max in both forms, 2 * 3 = 6, so a blend of the two
        // still gives one value; the other states get -1 * 3 = -3. The scalar is already part of
        // the built forms.
        EXPECT_EQ(usesMin ? -3.0f : 6.0f, forms.min.Evaluate(0.5f)) << state;
        MinMaxPolyCurves general;
        BuildCurves(general, curves, 3.0f, state);
        EXPECT_EQ(usesMin ? -3.0f : 6.0f, general.min.Evaluate(0.5f)) << state;
    }
    // A max curve that cannot be optimized: false, the min form untouched.
    SetKeys(curves.maxCurve, WavyKeys(4));
    MinMaxOptimizedPolyCurves forms;
    // A marker in the min form. The two flat min keys could be optimized, so the 42 would be
    // overwritten if the build went on after the max curve failed.
    forms.min.segments[0].coeff[3] = 42.0f;
    EXPECT_FALSE(BuildCurves(forms, curves, 1.0f, kMinMaxTwoCurves));
    EXPECT_EQ(42.0f, forms.min.segments[0].coeff[3]);

    struct Case
    {
        int maxKeys;
        int minKeys;
        short state;
        bool supports;
    };
    // Nine keys, thus eight segments, is the limit. A min curve of 20 keys matters only where the
    // state uses it, and the last case puts the limit on the min side.
    const Case cases[] = {
        {9, 20, kMinMaxCurve, true},
        {10, 2, kMinMaxCurve, false},
        {9, 20, kMinMaxTwoCurves, false},
        {2, 9, kMinMaxTwoScalars, true},
    };
    for (const Case& c : cases)
    {
        SetKeys(curves.maxCurve, WavyKeys(c.maxKeys));
        SetKeys(curves.minCurve, WavyKeys(c.minKeys));
        EXPECT_EQ(c.supports, CurvesSupportProcedural(curves, c.state)) << c.maxKeys << " " << c.minKeys << " " << c.state;
    }
}

TEST(MinMaxCurve, EveryReaderDecidesTheOptimizedFlagAndTheRemapperChangesNothing)
{
    MinMaxCurve source;
    source.minMaxState = kMinMaxTwoCurves;
    source.scalar = 3.0f;
    SetKeys(source.editorCurves.maxCurve, WavyKeys(3));
    SetKeys(source.editorCurves.minCurve, WavyKeys(4));
    TypeTree tree;
    GenerateTree(source, tree);
    const dynamic_array<UInt8> little = WriteToBytes(source);
    const dynamic_array<UInt8> big = WriteToBytes<true>(source);
    for (int reader = 0; reader < 3; ++reader)
    {
        MinMaxCurve read;
        // Starts out true, so a reader that left the flag alone would be caught.
        read.isOptimizedCurve = true;
        if (reader == 0)
            ReadFromBytes(read, little);
        else if (reader == 1)
            ReadFromBytes<true>(read, big);
        else
            SafeReadFromBytes(read, tree, little);
        EXPECT_FALSE(read.isOptimizedCurve) << reader;
        EXPECT_EQ(kCurveEvalSlow, GetCurveEvalMode(read)) << reader;
        EXPECT_EQ(4, read.editorCurves.minCurve.GetKeyCount()) << reader;
        EXPECT_NEAR(Keyed(read.editorCurves.minCurve, 0.4f) * 3.0f, Evaluate(read, 0.4f, 0.0f), 1e-5f) << reader;
    }
}

TEST(RandomFromSeed, MatchesTheGeneratorSeededWithTheWrappedSum)
{
    struct Case
    {
        uint32_t seed;
        uint32_t offset;
    };
    const Case cases[] = {
        {0, 0}, {1, 322376503}, {0xFFFFFFFFu, 1}, {0xF0000000u, 0x20000000u}, {4000000000u, 322376503}, {12345, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        // Unsigned addition wraps, so 0xFFFFFFFF + 1 seeds with 0 and 0xF0000000 + 0x20000000 with
        // 0x10000000. The helpers have to wrap alike or they would draw from another sequence.
        Rand random(c.seed + c.offset);
        const uint32_t first = random.Get();
        const float value = RandomFromSeed(c.seed, c.offset);
        EXPECT_EQ(float(first & 0x7FFFFF) * 1.192093e-7f, value) << c.seed << " + " << c.offset;
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
        const uint32_t byte = RandomByteFromSeed(c.seed, c.offset);
        // The byte is the top eight of the 23 bits the float uses, so the two agree: low bits of
        // 0x400000 give about 0.5, and 0x400000 >> 15 = 128.
        EXPECT_EQ((first >> 15) & 255u, byte);
        EXPECT_EQ(static_cast<uint32_t>(std::floor(value * 256.0f)), byte) << c.seed << " + " << c.offset;
        const Vector3f three = Random3FromSeed(c.seed, c.offset);
        EXPECT_EQ(value, three.x);
        // Get moves the generator on, so y must be checked before z: they are the second and third
        // draws from the seed.
        EXPECT_EQ(Rand::GetFloatFromInt(random.Get()), three.y);
        EXPECT_EQ(Rand::GetFloatFromInt(random.Get()), three.z);
    }
}

TEST(MinMaxGradient, RandomColorsFromBlackToWhiteRunFromZeroTo254)
{
    MinMaxGradient gradient;
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), Evaluate(gradient, 0.5f, 7));
    gradient.minMaxState = kGradientRandomColors;
    gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    gradient.maxColor = ColorRGBA32(255, 255, 255, 255);
    int previous = -1;
    for (uint32_t m = 0; m < 256; ++m)
    {
        const ColorRGBA32 c = Evaluate(gradient, 0.3f, m);
        EXPECT_EQ(c.r, c.g);
        EXPECT_EQ(c.r, c.b);
        EXPECT_EQ(c.r, c.a);
        // The blend divides by 256 with a shift, not by 255, so the max colour is never fully
        // reached: 128 gives 32640 >> 8 = 127 and 255 gives 65025 >> 8 = 254.
        EXPECT_EQ(static_cast<int>((255 * m) >> 8), c.r) << m;
        EXPECT_GE(c.r, previous);
        previous = c.r;
    }
    EXPECT_EQ(0, Evaluate(gradient, 0.3f, 0).r);
    EXPECT_EQ(254, Evaluate(gradient, 0.3f, 255).r);
    // Each lane on its own, down as well as up.
    EXPECT_EQ(ColorRGBA32(150, 50, 10, 127), BlendColors(ColorRGBA32(200, 0, 10, 0), ColorRGBA32(100, 100, 10, 255), 128));
}

TEST(MinMaxGradient, GradientStatesEvaluateTheirGradientsAndOtherStatesTheMaxColor)
{
    MinMaxGradient gradient;
    const GradientNEW::ColorKey redToBlue[2] = {GradientNEW::ColorKey(ColorRGBAf(1, 0, 0, 1), 0.0f),
                                                GradientNEW::ColorKey(ColorRGBAf(0, 0, 1, 1), 1.0f)};
    const GradientNEW::ColorKey greens[2] = {GradientNEW::ColorKey(ColorRGBAf(0, 1, 0, 1), 0.0f),
                                             GradientNEW::ColorKey(ColorRGBAf(0, 0.5f, 0, 1), 1.0f)};
    const GradientNEW::AlphaKey opaque[2] = {GradientNEW::AlphaKey(1, 0), GradientNEW::AlphaKey(1, 1)};
    gradient.maxGradient.SetKeys(redToBlue, 2, opaque, 2);
    gradient.minGradient.SetKeys(greens, 2, opaque, 2);
    gradient.maxColor = ColorRGBA32(1, 2, 3, 4);

    gradient.minMaxState = kGradientGradient;
    EXPECT_EQ(gradient.maxGradient.Evaluate(0.25f), Evaluate(gradient, 0.25f, 200));
    gradient.minMaxState = kGradientRandomGradients;
    // The min gradient goes first and the max second: 64 of 256 moves a quarter of the way towards
    // the max.
    const ColorRGBA32 blended = BlendColors(gradient.minGradient.Evaluate(0.6f), gradient.maxGradient.Evaluate(0.6f), 64);
    EXPECT_EQ(blended, Evaluate(gradient, 0.6f, 64));
    EXPECT_NE(gradient.maxGradient.Evaluate(0.6f), blended);
    for (short state : {short(4), short(-1), short(kGradientColor)})
    {
        gradient.minMaxState = state;
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), Evaluate(gradient, 0.6f, 64)) << state;
    }

    // The min gradient's precomputed form only for two gradients.
    for (short state : {short(kGradientGradient), short(kGradientRandomGradients)})
    {
        gradient.minMaxState = state;
        OptimizedMinMaxGradient optimized;
        // Markers that a two-key gradient would not produce. A 99 left in min shows that
        // InitializeOptimized skipped it, so the min form must not be read for a single gradient.
        optimized.min.keyCount = 99;
        optimized.max.keyCount = 99;
        gradient.InitializeOptimized(optimized);
        EXPECT_EQ(2u, optimized.max.keyCount);
        EXPECT_EQ(state == kGradientRandomGradients ? 2u : 99u, optimized.min.keyCount);
        EXPECT_EQ(gradient.maxGradient.Evaluate(0.0f), optimized.max.colors[0]);
    }
}
