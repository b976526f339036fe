// Key editing of keyframed curves: tangent smoothing, loop seams, rotation
// continuity, adding, updating and moving keys, and the Hermite helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "Runtime/Animation/AnimationCurveUtility.h"

namespace
{
// Each pair is a time and a value. Slopes start at 0, so a non-zero slope in a test comes from the
// function under test.
AnimationCurve MakeCurve(std::initializer_list<std::pair<float, float>> points)
{
    AnimationCurve curve;
    for (const auto& point : points)
        curve.AddKey(KeyframeTpl<float>(point.first, point.second));
    return curve;
}

// Keys are one second apart from time 0. Every key gets the same non-zero slopes, different in
// each component, so a test can tell a negated slope from a kept or a recomputed one.
AnimationCurveQuat MakeQuatCurve(std::initializer_list<Quaternionf> values)
{
    AnimationCurveQuat curve;
    float time = 0.0f;
    for (const Quaternionf& value : values)
    {
        KeyframeTpl<Quaternionf> key(time, value);
        key.inSlope = Quaternionf(1, 2, 3, 4);
        key.outSlope = Quaternionf(5, 6, 7, 8);
        curve.AddKey(key);
        time += 1.0f;
    }
    return curve;
}

// Evaluating fills the cache; an edit must leave it empty again.
template <class T> bool CacheIsEmpty(const AnimationCurveTpl<T>& curve)
{
    // The cache covers a time range, so a start that is not before the end means that it holds no
    // segment.
    return !(curve.GetEvaluationCache().startTime < curve.GetEvaluationCache().endTime);
}
} // namespace

TEST(SplineSlope, TheBiasWeighsTheIncomingAndOutgoingSecants)
{
    const struct
    {
        float bias;
        float slope;
    } cases[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {0.5f, 0.5f}};
    // The secants around the peak are 1 coming in and -1 going out, weighted by (1 + bias) / 2 and
    // (1 - bias) / 2. For a bias of 0.5 that is 0.75 · 1 - 0.25 · 1 = 0.5.
    for (const auto& c : cases)
    {
        AnimationCurve curve = MakeCurve({{0, 0}, {1, 1}, {2, 0}});
        // Fills the cache first. Without this the cache check below would pass even if the edit
        // forgot to clear it.
        curve.Evaluate(0.5f);
        RecalculateSplineSlope(curve, 1, c.bias);
        EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope, c.slope) << c.bias;
        EXPECT_FLOAT_EQ(curve.GetKey(1).outSlope, c.slope) << c.bias;
        EXPECT_TRUE(CacheIsEmpty(curve));
    }
}

TEST(SplineSlope, ANeighbourWithinTheToleranceAddsNoSlope)
{
    // The first key is only 5e-6 before the second. Dividing by that gap would give a secant of
    // about -1.4 million and swamp the real one.
    AnimationCurve curve = MakeCurve({{1.0f - 5e-6f, 7}, {1, 0}, {2, 2}});
    RecalculateSplineSlope(curve, 1, 0.0f);
    // Half the outgoing secant 2: the incoming one counts as 0.
    EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope, 1.0f);
}

TEST(SplineSlope, EndKeysTakeTheirOneSidedSecantWhateverTheBias)
{
    for (float bias : {-1.0f, 0.0f, 1.0f})
    {
        // The end keys have one neighbour each: (4 - 0) / 2 = 2 after the first and (1 - 4) / 1 =
        // -3 before the last. Weighting by the bias would scale these to 0 at one of the extremes.
        AnimationCurve curve = MakeCurve({{0, 0}, {2, 4}, {3, 1}});
        RecalculateSplineSlope(curve, 0, bias);
        RecalculateSplineSlope(curve, 2, bias);
        EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 2.0f);
        EXPECT_FLOAT_EQ(curve.GetKey(2).inSlope, -3.0f);
    }
}

TEST(SplineSlope, ASingleKeyAndItsCacheAreLeftAlone)
{
    AnimationCurve curve;
    KeyframeTpl<float> key(1, 3);
    key.inSlope = 5;
    key.outSlope = 6;
    curve.AddKey(key);
    curve.Evaluate(1.0f);
    // A copy, not a reference, otherwise the checks below would compare the cache with itself.
    const auto cache = curve.GetEvaluationCache();
    // All four functions need a second key for a secant. With one key they must return before
    // touching the slopes or clearing the cache.
    RecalculateSplineSlope(curve, 0, 0.0f);
    RecalculateSplineSlope<float>(curve);
    RecalculateSplineSlopeLoop(curve, 0, 0.0f);
    RecalculateSplineSlopeLinear(curve);
    EXPECT_EQ(curve.GetKey(0).inSlope, 5.0f);
    EXPECT_EQ(curve.GetKey(0).outSlope, 6.0f);
    EXPECT_EQ(curve.GetEvaluationCache().startTime, cache.startTime);
    EXPECT_EQ(curve.GetEvaluationCache().endTime, cache.endTime);
}

TEST(SplineSlope, LinearTangentsFollowEachSegment)
{
    AnimationCurve curve = MakeCurve({{0, 0}, {1, 2}, {3, 0}});
    RecalculateSplineSlopeLinear(curve);
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 2.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope, 2.0f);
    // The middle key gets a corner: 2 coming in and (0 - 2) / (3 - 1) = -1 going out, with no
    // averaging of the two.
    EXPECT_FLOAT_EQ(curve.GetKey(1).outSlope, -1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).inSlope, -1.0f);
    // The outer side of an end key has no segment, so its slope keeps the 0 it was made with.
    EXPECT_EQ(curve.GetKey(0).inSlope, 0.0f);
}

TEST(SplineSlopeLoop, TheSeamSlopesAreTheCentredDifferenceAcrossTheSeam)
{
    // Eight equal steps of a sine over one period, the last key repeating the first.
    const int steps = 8;
    const float h = 0.25f;
    AnimationCurve curve;
    for (int i = 0; i <= steps; ++i)
        curve.AddKey(KeyframeTpl<float>(i * h, std::sin(2.0f * 3.14159265f * i / steps)));
    RecalculateSplineSlopeLoop(curve, 0, 0.0f);
    RecalculateSplineSlopeLoop(curve, steps, 0.0f);
    // The neighbours of the seam are key 1 and key 7. The last key repeats the first, so using it
    // as a neighbour would give a step of no change. Here this is about (0.707 + 0.707) / 0.5 =
    // 2.83.
    const float centred = (curve.GetKey(1).value - curve.GetKey(steps - 1).value) / (2.0f * h);
    // Makes sure the expected slope is not 0, which untouched keys would also satisfy.
    EXPECT_GT(centred, 0.0f);
    EXPECT_NEAR(curve.GetKey(0).outSlope, centred, 1e-5f);
    EXPECT_NEAR(curve.GetKey(steps).inSlope, centred, 1e-5f);
    // An inner key is smoothed as on an open curve.
    RecalculateSplineSlopeLoop(curve, 2, 0.0f);
    EXPECT_NEAR(curve.GetKey(2).inSlope, (curve.GetKey(3).value - curve.GetKey(1).value) / (2.0f * h), 1e-5f);
}

TEST(AddLoopingFrame, ClosesTheLoopWithTheFirstValue)
{
    AnimationCurve curve = MakeCurve({{0, 1}, {1, 3}});
    // Without a key at time 2 one is added with the value of key 0, and both seam keys are then
    // smoothed as if they were a single point.
    AddLoopingFrame(curve, 2.0f);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(2).time, 2.0f);
    EXPECT_EQ(curve.GetKey(2).value, 1.0f);
    // Both seam keys: -2 in from key 1 one step across the seam, +2 out to it.
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).inSlope, 0.0f);

    // An empty curve has no first value to repeat, so no key is added.
    AnimationCurveVec3 empty;
    AddLoopingFrame(empty, 1.0f);
    EXPECT_EQ(empty.GetKeyCount(), 0);
}

TEST(AddLoopingFrame, AKeyAtTheLoopTimeIsKeptButTheSeamIsResmoothed)
{
    // The last key has the value 1 while the first has 0, so an overwritten key would be noticed.
    AnimationCurve curve = MakeCurve({{0, 0}, {1, 2}, {2, 1}});
    AddLoopingFrame(curve, 2.0f);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(2).value, 1.0f);
    // Key 0: in from key 1 across the seam (0 - 2) / 1, out to key 1 (2 - 0) / 1.
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 0.0f);
    // Last key: in from key 1 (1 - 2) / 1, out to key 1 across the seam (2 - 1) / 1.
    EXPECT_FLOAT_EQ(curve.GetKey(2).inSlope, 0.0f);
    // The uneven spacing makes the wrap visible. Key 1 at time 1 stands one period of 3 earlier,
    // at -2, so the incoming secant runs over 2 seconds: -3 / 2 = -1.5, and the smoothed slope is
    // 0.75.
    AnimationCurve other = MakeCurve({{0, 0}, {1, 3}, {3, 0}});
    AddLoopingFrame(other, 3.0f);
    // Key 0: in (0 - 3) / (0 - 1 + 3), out 3 / 1.
    EXPECT_FLOAT_EQ(other.GetKey(0).outSlope, 0.5f * (-1.5f) + 0.5f * 3.0f);
}

TEST(QuaternionContinuity, KeysAreBroughtIntoOneHemisphere)
{
    // Key 0 is compared with the last key first and flips to 1. Key 1 then follows key 0 and flips
    // as well, and the last key already agrees.
    AnimationCurveQuat curve = MakeQuatCurve({{0, 0, 0, -1}, {0, 0, 0, -1}, {0, 0, 0, 1}});
    EnsureQuaternionContinuityAndRecalculateSlope(curve);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(curve.GetKey(i).value.w, 1.0f) << i;
    // Slopes are recomputed from the aligned values.
    EXPECT_EQ(curve.GetKey(1).inSlope.w, 0.0f);

    AnimationCurveQuat preserved = MakeQuatCurve({{0, 0, 0, -1}, {0, 0, 0, -1}, {0, 0, 0, 1}});
    // Keeping the slopes means negating them together with the value, so that a flipped key still
    // describes the same motion.
    EnsureQuaternionContinuityPreserveSlope(preserved);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(preserved.GetKey(i).value.w, 1.0f) << i;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(preserved.GetKey(i).inSlope.x, -1.0f) << i;
        EXPECT_EQ(preserved.GetKey(i).outSlope.w, -8.0f) << i;
    }
    // The last key was not flipped, so its slopes keep their sign.
    EXPECT_EQ(preserved.GetKey(2).inSlope.x, 1.0f);
}

TEST(QuaternionContinuity, ADotOfExactlyZeroNeverNegates)
{
    // These two are orthogonal, so neither sign is nearer. Only a dot below 0 may negate, and both
    // the values and the slopes stay as they are.
    AnimationCurveQuat curve = MakeQuatCurve({{1, 0, 0, 0}, {0, 0, 0, -1}});
    EnsureQuaternionContinuityPreserveSlope(curve);
    EXPECT_EQ(curve.GetKey(0).value.x, 1.0f);
    EXPECT_EQ(curve.GetKey(1).value.w, -1.0f);
    EXPECT_EQ(curve.GetKey(1).inSlope.x, 1.0f);
}

TEST(QuaternionContinuity, ComponentCurvesAreAlignedTogether)
{
    AnimationCurve x = MakeCurve({{0, 0}, {1, 0}});
    AnimationCurve y = MakeCurve({{0, 0}, {1, 0}});
    AnimationCurve z = MakeCurve({{0, 0}, {1, 0}});
    AnimationCurve w = MakeCurve({{0, 1}, {1, -1}});
    AnimationCurve* curves[4] = {&x, &y, &z, &w};
    // The four curves are read as one quaternion per key index, so they need the same number of
    // keys, and a flip applies to that index in all of them.
    EnsureQuaternionContinuity(curves);
    // Key 0 against the last (-1) flips to -1; key 1 against it stays.
    EXPECT_EQ(w.GetKey(0).value, -1.0f);
    EXPECT_EQ(w.GetKey(1).value, -1.0f);

    AnimationCurve shortW = MakeCurve({{0, 1}});
    AnimationCurve* unequal[4] = {&x, &y, &z, &shortW};
    // The same keys as W had before its alignment. If the call with a null curve did any work, key
    // 0 would turn to -1 here too.
    AnimationCurve wBefore = MakeCurve({{0, 1}, {1, -1}});
    AnimationCurve* withNull[4] = {&x, &y, nullptr, &wBefore};
    // Curves of unequal length and a missing curve both make the call do nothing, rather than
    // align the part that could be matched.
    EnsureQuaternionContinuity(unequal);
    EnsureQuaternionContinuity(withNull);
    EXPECT_EQ(shortW.GetKey(0).value, 1.0f);
    EXPECT_EQ(wBefore.GetKey(0).value, 1.0f);
    EXPECT_EQ(wBefore.GetKey(1).value, -1.0f);
}

TEST(QuaternionContinuity, TheLoopFrameFollowsTheKeyBeforeIt)
{
    AnimationCurveQuat curve = MakeQuatCurve({{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, -1}});
    // The comparison runs the other way from the full alignment: the last key adapts to the key
    // before it and key 0 stays. The full version would have turned key 0 to -1 to match the last.
    EnsureLoopFrameContinuity<Quaternionf>(curve);
    EXPECT_EQ(curve.GetKey(2).value.w, 1.0f);
    EXPECT_EQ(curve.GetKey(0).value.w, 1.0f);
    // A mere negation would leave -4 here. The 0 shows that the slope is recomputed from the now
    // equal values.
    EXPECT_EQ(curve.GetKey(2).inSlope.w, 0.0f);
}

TEST(AddKeySmoothTangents, SmoothsTheNewKeyAndItsNeighbours)
{
    AnimationCurve curve = MakeCurve({{0, 0}, {2, 0}});
    // The new key changes the segments on both sides, so the neighbours are smoothed too: 1 / 1
    // out of the first, -1 / 1 into the last, and their mean of 0 at the peak.
    EXPECT_EQ(AddKeySmoothTangents(curve, 1.0f, 1.0f), 1);
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).inSlope, -1.0f);

    // A taken time returns -1 and leaves the existing key, its value and its slopes untouched.
    EXPECT_EQ(AddKeySmoothTangents(curve, 2.0f, 5.0f), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(2).value, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).inSlope, -1.0f);

    AnimationCurve empty;
    EXPECT_EQ(AddKeySmoothTangents(empty, 3.0f, 4.0f), 0);
    EXPECT_EQ(empty.GetKey(0).outSlope, 0.0f);
}

TEST(UpdateCurveKey, ReplacesInPlaceOrReinsertsInOrder)
{
    AnimationCurve curve = MakeCurve({{0, 0}, {1, 1}, {2, 2}});
    KeyframeTpl<float> key(1.5f, 9.0f);
    // The time 1.5 still lies between the neighbours at 0 and 2, so the index stays valid and the
    // key is overwritten.
    EXPECT_EQ(UpdateCurveKey(curve, 1, key), 1);
    EXPECT_EQ(curve.GetKey(1).value, 9.0f);
    EXPECT_EQ(curve.GetKeyCount(), 3);

    // Past the next key: removed and added at its sorted place.
    key.time = 3.0f;
    // The returned index is the new one. Removing key 0 shifts the others down, so a caller must
    // not go on using the index it passed in.
    EXPECT_EQ(UpdateCurveKey(curve, 0, key), 2);
    EXPECT_EQ(curve.GetKey(0).time, 1.5f);
    EXPECT_EQ(curve.GetKey(2).time, 3.0f);

    // Onto another key's time: the updated key is gone.
    key.time = 2.0f;
    EXPECT_EQ(UpdateCurveKey(curve, 0, key), -1);
    // The old key is removed before the add fails, so the curve ends up one key shorter and the
    // key already at time 2 keeps its value of 2, not 9.
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).time, 2.0f);
    EXPECT_EQ(curve.GetKey(0).value, 2.0f);
}

TEST(MoveCurveKey, ACollidingTimeKeepsTheOldTime)
{
    const struct
    {
        float target;
        float expected;
    } cases[] = {
        {1.0f + 5e-6f, 2.0f}, // within 1e-5 of key 1
        {0.0f, 2.0f},         // exactly the first key
        {3.0f, 2.0f},         // exactly the last key
        {-5e-6f, -5e-6f},     // outside the curve: accepted
        {1.5f, 1.5f},         // free
        {2.999991f, 2.0f},    // within 1e-5 of the last key
    };
    for (const auto& c : cases)
    {
        AnimationCurve curve = MakeCurve({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
        KeyframeTpl<float> key(c.target, 7.0f);
        // The moved key may change its place: a time of -5e-6 sorts before key 0. The returned
        // index is therefore used for the checks.
        const int index = MoveCurveKey(curve, 2, key);
        ASSERT_GE(index, 0) << c.target;
        EXPECT_EQ(curve.GetKey(index).time, c.expected) << c.target;
        // A refused time does not refuse the rest of the key: the new value is stored even where
        // the old time of 2 is kept.
        EXPECT_EQ(curve.GetKey(index).value, 7.0f) << c.target;
        EXPECT_EQ(curve.GetKeyCount(), 4);
    }
}

TEST(Hermite, CoefficientsAndInterpolation)
{
    double h00, h10, h11, h01;
    // The results come back in the order h00, h10, h11, h01. All are doubles, so a swapped pair
    // would compile, and only the values can reveal it.
    HermiteCooficients(0.5, h00, h10, h11, h01);
    EXPECT_DOUBLE_EQ(h00, 0.5);
    EXPECT_DOUBLE_EQ(h10, 0.125);
    EXPECT_DOUBLE_EQ(h11, -0.125);
    EXPECT_DOUBLE_EQ(h01, 0.5);

    KeyframeTpl<float> k0(1, 0), k1(3, 2);
    k0.outSlope = 1;
    k1.inSlope = 1;
    EXPECT_FLOAT_EQ(InterpolateKeyframe(k0, k1, 2.0f), 1.0f);
    // Slopes are scaled by the segment length of 2. The middle cannot show this because the slope
    // terms cancel there, but at a quarter they do not, and without the scaling the result would
    // be about 0.41.
    EXPECT_FLOAT_EQ(InterpolateKeyframe(k0, k1, 1.5f), 0.5f);
    // A zero-length segment gives the first value.
    EXPECT_FLOAT_EQ(InterpolateKeyframe(k0, KeyframeTpl<float>(1, 5), 1.0f), 0.0f);
}

TEST(FitTangents, TheSegmentPassesThroughBothTargets)
{
    KeyframeTpl<Vector3f> k0(0, Vector3f(0, 1, 0)), k1(2, Vector3f(1, 1, -1));
    const Vector3f y1(0.5f, 3.0f, 0.2f), y2(0.1f, -2.0f, -0.7f);
    // The times 0.25 and 0.75 are fractions of the segment, which is 2 seconds long, so the curve
    // is read back at 0.5 and 1.5. Two targets fix the two free slopes of each component.
    FitTangents(k0, k1, 0.25f, 0.75f, y1, y2);
    const Vector3f at1 = InterpolateKeyframe(k0, k1, 0.5f);
    const Vector3f at2 = InterpolateKeyframe(k0, k1, 1.5f);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(at1[c], y1[c], 1e-4f) << c;
        EXPECT_NEAR(at2[c], y2[c], 1e-4f) << c;
    }

    KeyframeTpl<float> a(1, 4), b(1, 5);
    a.outSlope = 3;
    b.inSlope = 3;
    // Both keys are at time 1, so no slope could reach the targets. The old slopes of 3 are
    // replaced with 0 and the values stay.
    FitTangents(a, b, 0.25f, 0.75f, 1.0f, 2.0f);
    EXPECT_EQ(a.outSlope, 0.0f);
    EXPECT_EQ(b.inSlope, 0.0f);
    EXPECT_EQ(a.value, 4.0f);
    EXPECT_EQ(b.value, 5.0f);
}
