// Animation curves: Hermite segments, wrap modes, stepped keys and the caches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Runtime/Math/AnimationCurve.h"

namespace
{
// Builds small curves by hand or from a fixed seed and checks them against worked numbers and an
// independently written Hermite cubic. Evaluate keeps a cache inside the curve, so its results are
// also compared with EvaluateWithoutCache and EvaluateClamp. That cache lives on between calls,
// which makes call order matter: some tests read once to fill it, then read again or change the
// curve first.
const float kInf = std::numeric_limits<float>::infinity();

// The result of AddKey is dropped, and AddKey refuses a time already taken, so a list with a
// repeated time gives a curve with fewer keys.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys, int pre = kWrapModeClamp, int post = kWrapModeClamp)
{
    AnimationCurve curve;
    for (const Keyframe& k : keys)
        curve.AddKey(k);
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

Keyframe Key(float time, float value, float inSlope, float outSlope)
{
    Keyframe k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

// The cubic Hermite segment written out independently, for comparison.
float Hermite(const Keyframe& l, const Keyframe& r, float t)
{
    float dx = r.time - l.time;
    float s = (t - l.time) / dx;
    float h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    float h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    // Slopes are value per unit of time while the basis works in s, hence the factor dx on both
    // slope terms.
    return h00 * l.value + h10 * dx * l.outSlope + h01 * r.value + h11 * dx * r.inSlope;
}
} // namespace

// Smoothstep at 0.25 is 3/16 - 2/64 = 0.15625, so cases expecting that number fold to 0.25: Repeat
// from 1.25, PingPong from 1.75 (running back) and 2.25 (forward again). At exactly 1.0 Repeat has
// already wrapped to the first key, while Clamp gives the last.
TEST(AnimationCurve, WrapModesOnATwoKeyCurve)
{
    struct Case
    {
        int post;
        float time;
        float expected;
    };
    // Keys (0, 0) and (1, 1) with zero slopes: smoothstep between them.
    const Case cases[] = {
        {kWrapModeClamp, 0.5f, 0.5f},         {kWrapModeClamp, 2.0f, 1.0f},         {kWrapModeRepeat, 2.0f, 0.0f},
        {kWrapModeRepeat, 1.0f, 0.0f},        {kWrapModeRepeat, 1.25f, 0.15625f},   {kWrapModePingPong, 1.5f, 0.5f},
        {kWrapModePingPong, 1.75f, 0.15625f}, {kWrapModePingPong, 2.25f, 0.15625f}, {kWrapModeClamp, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(1, 1)}, kWrapModeClamp, c.post);
        EXPECT_NEAR(c.expected, curve.Evaluate(c.time), 1e-6f) << c.post << " at " << c.time;
        // The cache must give the same value on the next call.
        EXPECT_NEAR(c.expected, curve.Evaluate(c.time), 1e-6f) << c.post << " at " << c.time;
    }

    AnimationCurve pre = MakeCurve({Keyframe(0, 0), Keyframe(1, 1)}, kWrapModeRepeat, kWrapModeClamp);
    // Repeat before the first key counts back from the end: -0.25 folds to 0.75, and -3.0 is a
    // whole number of periods, so it lands on the first key.
    EXPECT_NEAR(Hermite(Keyframe(0, 0), Keyframe(1, 1), 0.75f), pre.Evaluate(-0.25f), 1e-6f);
    EXPECT_NEAR(0.0f, pre.Evaluate(-3.0f), 1e-6f);
    AnimationCurve clamped = MakeCurve({Keyframe(0, 5), Keyframe(1, 1)});
    EXPECT_EQ(5.0f, clamped.Evaluate(-10.0f));
    EXPECT_EQ(5.0f, clamped.Evaluate(-10.5f)); // from the cached window
}

TEST(AnimationCurve, CachedEvaluationAgreesWithUncachedEverywhere)
{
    // Random keys and slopes; both paths against each other and against an
    // independent Hermite inside the key range.
    std::mt19937 engine(99u);
    std::uniform_real_distribution<float> value(-5.0f, 5.0f);
    for (int mode : {kWrapModeClamp, kWrapModeRepeat, kWrapModePingPong})
    {
        AnimationCurve curve;
        float time = 0.0f;
        for (int i = 0; i < 12; ++i)
        {
            curve.AddKey(Key(time, value(engine), value(engine), value(engine)));
            time += 0.1f + std::fabs(value(engine)) * 0.2f;
        }
        curve.SetPreInfinity(mode);
        curve.SetPostInfinity(mode);
        std::pair<float, float> range = curve.GetRange();

        // After the loop, time is one gap past the last key, so these jumps reach about three
        // curve lengths to either side and fold several times.
        std::uniform_real_distribution<float> times(range.first - 3.0f * time, range.second + 3.0f * time);
        for (int i = 0; i < 3000; ++i)
        {
            // Mostly advancing steps (the cache's case) with random jumps between.
            float t = i % 7 == 0 ? times(engine) : std::fmod(i * 0.013f, range.second + 1.0f);
            float uncached;
            curve.EvaluateWithoutCache(t, uncached);
            float cached = curve.Evaluate(t);
            ASSERT_NEAR(uncached, cached, 2e-3f * std::max(1.0f, std::fabs(uncached))) << "mode " << mode << " t " << t;

            // The end times are left out because FindIndex gives -1 there; beyond them Repeat and
            // PingPong evaluate at a folded time, which the Hermite check does not follow.
            if (t > range.first && t < range.second)
            {
                int index = curve.FindIndex(t);
                ASSERT_GE(index, 0);
                const Keyframe& l = curve.GetKey(index);
                const Keyframe& r = curve.GetKey(index + 1);
                ASSERT_LE(l.time, t);
                ASSERT_GE(r.time, t);
                ASSERT_NEAR(Hermite(l, r, t), cached, 2e-3f * std::max(1.0f, std::fabs(cached))) << t;
                ASSERT_NEAR(cached, curve.EvaluateClamp(t), 1e-4f);
            }
        }
    }
}

TEST(AnimationCurve, SteppedSegments)
{
    // An out-slope of +infinity holds the left value over the whole segment, so 0.99 still reads 2
    // and the jump to 7 comes exactly at the key's own time.
    AnimationCurve curve = MakeCurve({Key(0, 2, 0, kInf), Key(1, 7, 0, 0), Key(2, 3, 0, -kInf), Key(3, 9, 0, 0)});
    EXPECT_EQ(2.0f, curve.Evaluate(0.0f));
    EXPECT_EQ(2.0f, curve.Evaluate(0.99f));
    EXPECT_EQ(7.0f, curve.Evaluate(1.0f));
    float held;
    curve.EvaluateWithoutCache(0.5f, held);
    EXPECT_EQ(2.0f, held);
    // Negative infinity does not step: the value runs away instead of holding.
    EXPECT_NE(3.0f, curve.Evaluate(2.5f));

    // An infinite in-slope on the right key steps the segment as well.
    AnimationCurve right = MakeCurve({Key(0, 1, 0, 0), Key(1, 4, kInf, 0)});
    EXPECT_EQ(1.0f, right.Evaluate(0.5f));

    // Vectors step per component: only y has the infinite slope and holds 1, while x and z go on
    // blending to 0.5.
    AnimationCurveVec3 vec;
    KeyframeTpl<Vector3f> a(0, Vector3f(0, 1, 0)), b(1, Vector3f(1, 5, 1));
    a.outSlope.y = kInf;
    vec.AddKey(a);
    vec.AddKey(b);
    Vector3f v = vec.Evaluate(0.5f);
    EXPECT_EQ(1.0f, v.y);
    EXPECT_NEAR(0.5f, v.x, 1e-6f);
    EXPECT_NEAR(0.5f, v.z, 1e-6f);
    Vector3f u;
    vec.EvaluateWithoutCache(0.5f, u);
    EXPECT_EQ(1.0f, u.y);
    EXPECT_NEAR(0.5f, u.x, 1e-6f);

    AnimationCurveQuat quat;
    KeyframeTpl<Quaternionf> qa(0, Quaternionf(0, 0, 0, 1)), qb(1, Normalize(Quaternionf(0, 1, 0, 1)));
    // One infinite component is enough to hold the whole rotation: y would otherwise have moved
    // towards the right key by 0.7, yet the left key comes back exactly.
    qb.inSlope.w = kInf;
    quat.AddKey(qa);
    quat.AddKey(qb);
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), quat.Evaluate(0.7f));

    Quaternionf tangent(0, 0, 0, 0);
    HandleSteppedTangent(qa, qb, tangent);
    EXPECT_EQ(Quaternionf(0, 0, 0, kInf), tangent);
}

TEST(AnimationCurve, KeysVeryCloseTogetherUseTheMinimumSegmentLength)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(0.00001f, 1)});
    float v = curve.Evaluate(0.000005f);
    EXPECT_TRUE(std::isfinite(v));
    // With dx taken as 0.0001, a tenth of the way along the longer cubic.
    float s = 0.05f;
    // The offset 0.000005 over 0.0001 gives s = 0.05 and a value of 0.0075 - 0.00025 = 0.00725,
    // far from the 0.5 that the true spacing would give at its midpoint.
    EXPECT_NEAR(3 * s * s - 2 * s * s * s, v, 1e-4f);
}

TEST(AnimationCurve, AddKeyAndWrapModeEncoding)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 1), Keyframe(2, 3)});
    // AddKey returns the index the key gets in time order, or -1 when the time is taken; the
    // refused key leaves the old value 5 in place.
    EXPECT_EQ(1, curve.AddKey(Keyframe(1, 5)));
    EXPECT_EQ(-1, curve.AddKey(Keyframe(1, 9)));
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(5.0f, curve.GetKey(1).value);
    EXPECT_EQ(0, curve.AddKey(Keyframe(-1, 0)));

    // These inputs share one internal clamp mode and the getter maps back from it, so 0, 1 and 3
    // read back as 8.
    for (int mode : {8, 0, 1, 3})
    {
        curve.SetPreInfinity(mode);
        EXPECT_EQ(kInternalClamp, curve.GetPreInfinityInternal());
        EXPECT_EQ(8, curve.GetPreInfinity());
    }
    curve.SetPostInfinity(2);
    EXPECT_EQ(kInternalRepeat, curve.GetPostInfinityInternal());
    EXPECT_EQ(2, curve.GetPostInfinity());
    curve.SetPostInfinity(4);
    EXPECT_EQ(kInternalPingPong, curve.GetPostInfinityInternal());
    EXPECT_EQ(4, curve.GetPostInfinity());
}

TEST(AnimationCurve, FindIndexAndSampling)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(1, 0), Keyframe(2, 0), Keyframe(3, 0), Keyframe(4, 0), Keyframe(5, 0)});
    EXPECT_EQ(-1, curve.FindIndex(0.0f));
    EXPECT_EQ(-1, curve.FindIndex(5.0f));
    EXPECT_EQ(1, curve.FindIndex(2.0f)); // the segment ending at the inner key
    EXPECT_EQ(2, curve.FindIndex(2.5f));

    // Every cached start index gives the segment the binary search gives.
    for (int h = 0; h < 6; ++h)
    {
        AnimationCurve::Cache cache;
        cache.leftIndex = h;
        for (float t = 0.0f; t <= 5.0f; t += 0.25f)
        {
            int l, r;
            curve.FindIndexForSampling(cache, t, l, r);
            // Keys sit at whole times equal to their index, so floor(t) is the left key. Unlike
            // FindIndex, sampling at a key's time starts from that key: t = 2 gives 2 here and 1
            // there. At the last key both indices are 5.
            int expectedLeft = std::min((int)std::floor(t), 5);
            EXPECT_EQ(expectedLeft, l) << h << " " << t;
            EXPECT_EQ(std::min(expectedLeft + 1, 5), r) << h << " " << t;
            // At a key's own time the cached form may give either neighbouring segment.
            if (t > 0.0f && t < 5.0f && t != std::floor(t))
            {
                EXPECT_EQ(curve.FindIndex(t), curve.FindIndex(cache, t)) << h << " " << t;
            }
        }
    }
    // A stale start index beyond the keys falls back to the search.
    AnimationCurve::Cache stale;
    stale.leftIndex = 40;
    int l, r;
    curve.FindIndexForSampling(stale, 2.5f, l, r);
    EXPECT_EQ(2, l);
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(kInf, empty.GetRange().first);
    EXPECT_EQ(-kInf, empty.GetRange().second);
    EXPECT_EQ(0.0f, empty.Evaluate(1.0f));
    EXPECT_EQ(0.0f, empty.EvaluateClamp(1.0f));
    AnimationCurveVec3 emptyVec;
    EXPECT_EQ(Vector3f::zero, emptyVec.Evaluate(2.0f));

    // With one key the range has no length to repeat, so both wrap modes must give that key's
    // value.
    AnimationCurve single = MakeCurve({Keyframe(3, 4)}, kWrapModeRepeat, kWrapModePingPong);
    for (float t : {-5.0f, 3.0f, 10.0f})
        EXPECT_EQ(4.0f, single.Evaluate(t));

    // Keys sharing one time (possible through Assign) never index outside the keys.
    Keyframe same[2] = {Keyframe(1, 2), Keyframe(1, 3)};
    AnimationCurve degenerate;
    degenerate.Assign(same, same + 2);
    degenerate.SetPostInfinity(kWrapModeRepeat);
    degenerate.SetPreInfinity(kWrapModePingPong);
    degenerate.Evaluate(5.0f);
    degenerate.Evaluate(-5.0f);
    degenerate.Evaluate(std::numeric_limits<float>::quiet_NaN());
}

TEST(AnimationCurve, ChangesInvalidateTheCache)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(1, 1)});
    // This read fills the cache; each later step changes the curve before reading again, so a
    // cache kept too long would show old numbers.
    EXPECT_NEAR(0.5f, curve.Evaluate(0.5f), 1e-6f);
    ScaleCurveValue(curve, 4.0f);
    EXPECT_NEAR(2.0f, curve.Evaluate(0.5f), 1e-6f);
    OffsetCurveValue(curve, 1.0f);
    EXPECT_NEAR(3.0f, curve.Evaluate(0.5f), 1e-6f);
    // Doubling the times moves the midpoint from 0.5 to 1, and the offset then puts the keys at 1
    // and 3. Time 0.5 now lies before the first key and clamps to 0 * 4 + 1 = 1.
    ScaleCurveTime(curve, 2.0f);
    EXPECT_NEAR(3.0f, curve.Evaluate(1.0f), 1e-6f);
    OffsetCurveTime(curve, 1.0f);
    EXPECT_NEAR(3.0f, curve.Evaluate(2.0f), 1e-6f);
    EXPECT_NEAR(1.0f, curve.Evaluate(0.5f), 1e-6f);

    // Only the key at time 3 is left, with value 1 * 4 + 1 = 5, and it holds at earlier times too.
    curve.RemoveKeys(curve.GetKeys().begin(), curve.GetKeys().begin() + 1);
    EXPECT_EQ(5.0f, curve.Evaluate(2.0f));
    EXPECT_EQ(5.0f, curve.EvaluateClamp(2.0f));
}
