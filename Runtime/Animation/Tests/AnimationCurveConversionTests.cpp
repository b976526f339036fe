// Curve conversions: splitting and merging components, rotation and Euler
// curves, cutting windows and the key between two keys.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "Runtime/Animation/AnimationCurveConversion.h"

namespace
{
// Zero slopes make each segment a symmetric ease, so it passes exactly halfway between its two
// values at its middle: 0.5 at time 0.5 and again at 1.5.
AnimationCurve Peak()
{
    AnimationCurve curve;
    curve.AddKey(KeyframeTpl<float>(0, 0));
    curve.AddKey(KeyframeTpl<float>(1, 1));
    curve.AddKey(KeyframeTpl<float>(2, 0));
    return curve;
}

void ExpectTimes(const AnimationCurve& curve, std::initializer_list<float> times)
{
    // ASSERT returns from this helper only, before GetKey could run past the last key. The calling
    // test records the failure and goes on.
    ASSERT_EQ(curve.GetKeyCount(), (int)times.size());
    int i = 0;
    for (float t : times)
        EXPECT_FLOAT_EQ(curve.GetKey(i++).time, t) << i;
}

Quaternionf Rotation(float xDegrees, float yDegrees)
{
    // Takes degrees so tests can state readable angles, while EulerToQuaternion works in radians.
    // Z stays 0, so one angle at a time is easy to predict.
    return EulerToQuaternion(Vector3f(xDegrees, yDegrees, 0) * kCurveDegreesToRadians);
}
} // namespace

TEST(ClipAnimationCurve, TheWindowKeepsInnerKeysBetweenInterpolatedEnds)
{
    const AnimationCurve source = Peak();
    AnimationCurve inner;
    // Neither end falls on a key, so both end keys are made by interpolation, and times are
    // shifted by the begin: the source key at 1 lands at 1 - 0.5 = 0.5.
    ASSERT_TRUE(ClipAnimationCurve(source, inner, 0.5f, 1.5f));
    ExpectTimes(inner, {0, 0.5f, 1});
    EXPECT_FLOAT_EQ(inner.GetKey(1).value, 1.0f);
    // With flat slopes the Hermite weights at the middle are one half each, so the expected value
    // is 0 · 0.5 + 1 · 0.5 = 0.5.
    EXPECT_FLOAT_EQ(inner.GetKey(0).value, source.GetKey(0).value * 0.5f + source.GetKey(1).value * 0.5f);

    // The begin clamps to the first key but the shift is the begin as passed.
    AnimationCurve early;
    ASSERT_TRUE(ClipAnimationCurve(source, early, -1.0f, 0.5f));
    // The first key moves to 0 - (-1) = 1 and the end to 0.5 - (-1) = 1.5, so the result does not
    // start at time 0.
    ExpectTimes(early, {1, 1.5f});
    EXPECT_EQ(early.GetKey(0).value, 0.0f);
    EXPECT_FLOAT_EQ(early.GetKey(1).value, 0.5f);

    // An end 0.0004 from a key copies it.
    AnimationCurve nearEnd;
    ASSERT_TRUE(ClipAnimationCurve(source, nearEnd, 0.0f, 1.0004f));
    // The end key takes the time of the source key too: 1, not 1.0004, and no third key appears.
    // Its value can therefore be compared exactly below.
    ExpectTimes(nearEnd, {0, 1});
    EXPECT_EQ(nearEnd.GetKey(1).value, 1.0f);
}

TEST(ClipAnimationCurve, AnEmptyWindowOrSingleKeyLeavesTheDestination)
{
    AnimationCurve destination;
    destination.AddKey(KeyframeTpl<float>(5, 5));
    // A window of 0.0005 counts as empty even though it begins exactly on a key.
    EXPECT_FALSE(ClipAnimationCurve(Peak(), destination, 1.0f, 1.0005f));
    AnimationCurve single;
    single.AddKey(KeyframeTpl<float>(1, 1));
    // The only key lies inside the window, yet one key gives no segment to cut, so the call fails
    // just as it does for a curve without keys.
    EXPECT_FALSE(ClipAnimationCurve(single, destination, 0.0f, 2.0f));
    EXPECT_FALSE(ClipAnimationCurve(AnimationCurve(), destination, 0.0f, 2.0f));
    // One check after the three failed calls covers them all: had one of them cleared or filled
    // the destination, the key at 5 would be gone.
    ExpectTimes(destination, {5});
}

TEST(InbetweenKey, ClampsOnlyBeyondTheTolerance)
{
    KeyframeTpl<float> k0(0, 2), k1(1, 4);
    k0.outSlope = 3;
    k1.inSlope = 3;
    // Half a second past the end gives the value of k1 but flat slopes, although k1 itself comes
    // in with slope 3.
    const KeyframeTpl<float> after = CalculateInbetweenKey(k0, k1, 1.5f);
    EXPECT_EQ(after.value, 4.0f);
    EXPECT_EQ(after.inSlope, 0.0f);
    EXPECT_EQ(after.outSlope, 0.0f);
    // This time is before k0 but inside the tolerance, so the segment is extended instead of
    // clamped: 2 + 3 · (-1e-6). The allowed error of 1e-6 is smaller than the 3e-6 step, so a
    // clamped 2 would fail.
    const KeyframeTpl<float> before = CalculateInbetweenKey(k0, k1, -1e-6f);
    EXPECT_NEAR(before.value, 2.0f - 3e-6f, 1e-6f);
    EXPECT_NEAR(before.inSlope, 3.0f, 1e-3f);
    // The equal slopes cancel in the value at the middle: 0.5 · 2 + 0.5 · 4 + 0.125 · 3 - 0.125 ·
    // 3 = 3.
    const KeyframeTpl<float> middle = CalculateInbetweenKey(k0, k1, 0.5f);
    EXPECT_FLOAT_EQ(middle.value, 3.0f);
    // Hermite derivative at the middle: 1.5·2 - 0.25·3 - 0.25·3 = 1.5.
    EXPECT_FLOAT_EQ(middle.outSlope, 1.5f);

    // A stepped segment holds the first value with an infinite slope.
    KeyframeTpl<Vector3f> v0(0, Vector3f(1, 1, 1)), v1(1, Vector3f(3, 3, 3));
    // Only Y is stepped. Stepping is decided for each component, so X still interpolates to (1 +
    // 3) / 2 = 2 in the same key.
    v0.outSlope.y = std::numeric_limits<float>::infinity();
    const KeyframeTpl<Vector3f> stepped = CalculateInbetweenKey(v0, v1, 0.5f);
    EXPECT_EQ(stepped.value.y, 1.0f);
    EXPECT_TRUE(std::isinf(stepped.inSlope.y));
    EXPECT_FLOAT_EQ(stepped.value.x, 2.0f);
}

TEST(CombineCurve, IntoAnEmptyCurveOnlyTheComponentIsSet)
{
    AnimationCurve source;
    KeyframeTpl<float> key(0, 3);
    key.outSlope = 2;
    source.AddKey(key);
    source.AddKey(KeyframeTpl<float>(1, 4));
    AnimationCurveVec3 target;
    // Component 1 is Y. The empty target takes its key times from the source, and the components
    // that no curve has supplied stay 0 in both value and slope.
    CombineCurve(source, 1, target);
    ASSERT_EQ(target.GetKeyCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(target.GetKey(i).value.x, 0.0f);
        EXPECT_EQ(target.GetKey(i).value.z, 0.0f);
        EXPECT_EQ(target.GetKey(i).outSlope.x, 0.0f);
    }
    EXPECT_EQ(target.GetKey(0).value.y, 3.0f);
    EXPECT_EQ(target.GetKey(0).outSlope.y, 2.0f);
    EXPECT_EQ(target.GetKey(1).value.y, 4.0f);
}

TEST(CombineCurve, NearTimesMergeAndNewTimesAreInterpolated)
{
    AnimationCurveQuat target;
    target.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(1, 0, 0, 0)));
    target.AddKey(KeyframeTpl<Quaternionf>(1, Quaternionf(3, 0, 0, 0)));
    AnimationCurve w;
    // The keys are added out of order on purpose. AddKey sorts them, so the first key of the
    // source is the one at 0.5.
    w.AddKey(KeyframeTpl<float>(1.000001f, 7));
    w.AddKey(KeyframeTpl<float>(0.5f, 5));
    CombineCurve(w, 3, target);
    // Three keys, not four: 1.000001 is close enough to 1 to write into the existing key, which
    // keeps its own time, while 0.5 becomes a new key.
    ASSERT_EQ(target.GetKeyCount(), 3);
    EXPECT_EQ(target.GetKey(2).time, 1.0f);
    // The new key needs an X that the source does not have, so it is interpolated from the
    // target's own keys: (1 + 3) / 2 = 2.
    EXPECT_FLOAT_EQ(target.GetKey(1).value.x, 2.0f);
    EXPECT_EQ(target.GetKey(2).value.w, 7.0f);
    EXPECT_EQ(target.GetKey(1).value.w, 5.0f);
    // Before the source's first key the source clamps to it.
    EXPECT_EQ(target.GetKey(0).value.w, 5.0f);
    EXPECT_EQ(target.GetKey(0).value.x, 1.0f);
}

TEST(ExpandCurve, ExpandingAndCombiningGivesTheOriginalKeys)
{
    AnimationCurveQuat rotation;
    for (int i = 0; i < 3; ++i)
    {
        // Values and slopes differ between components, and some between keys, so a swapped
        // component or a mixed-up in and out slope shows up in the comparison below.
        KeyframeTpl<Quaternionf> key(i * 0.5f, Quaternionf(0.1f * i, 0.2f, -0.3f * i, 0.9f));
        key.inSlope = Quaternionf(i, 1, 2, 3);
        key.outSlope = Quaternionf(4, i, 5, 6);
        rotation.AddKey(key);
    }
    rotation.SetPostInfinity(kWrapModeRepeat);
    AnimationCurve parts[4];
    AnimationCurve* curves[4] = {&parts[0], &parts[1], &parts[2], &parts[3]};
    ExpandQuaternionCurve(rotation, curves);
    EXPECT_EQ(parts[3].GetPostInfinity(), kWrapModeRepeat);
    // Component 2 of the last key is -0.3f · 2. Doubling a float is exact, which is why this can
    // be compared without a tolerance.
    EXPECT_EQ(parts[2].GetKey(2).value, -0.6f);
    AnimationCurveQuat combined;
    // The first pass creates the keys in the empty curve. The other three find keys at the same
    // times and only fill in their component, so the count stays at 3.
    for (int c = 0; c < 4; ++c)
        CombineCurve(parts[c], c, combined);
    ASSERT_EQ(combined.GetKeyCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const auto& a = rotation.GetKey(i);
        const auto& b = combined.GetKey(i);
        EXPECT_EQ(a.time, b.time);
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(a.value[c], b.value[c]) << i << c;
            EXPECT_EQ(a.inSlope[c], b.inSlope[c]) << i << c;
            EXPECT_EQ(a.outSlope[c], b.outSlope[c]) << i << c;
        }
    }
    EXPECT_EQ(combined.GetPostInfinity(), kWrapModeRepeat);

    AnimationCurveVec3 position;
    position.AddKey(KeyframeTpl<Vector3f>(2, Vector3f(1, 2, 3)));
    AnimationCurve* three[3] = {&parts[0], &parts[1], &parts[2]};
    ExpandVector3Curve(position, three);
    // The parts still held three rotation keys each, so a count of 1 shows that expanding replaces
    // the old keys rather than adding to them.
    EXPECT_EQ(parts[2].GetKeyCount(), 1);
    EXPECT_EQ(parts[2].GetKey(0).value, 3.0f);
}

TEST(EulerCurves, EulerKeyTimesAreMergedIntoOneRotationCurve)
{
    AnimationCurve x, y, z;
    // Slopes of 30 at both ends make X a straight line from 0 to 30 degrees, so it is 15 at time
    // 0.5, where only Y has a key.
    KeyframeTpl<float> start(0, 0), stop(1, 30);
    start.outSlope = stop.inSlope = 30;
    x.AddKey(start);
    x.AddKey(stop);
    y.AddKey(KeyframeTpl<float>(0.5f, 0));
    // Z has no keys at all. It adds no key times and counts as an angle of 0.
    AnimationCurve* euler[3] = {&x, &y, &z};
    AnimationCurveQuat rotation;
    EulerToQuaternionCurve(euler, rotation);
    ASSERT_EQ(rotation.GetKeyCount(), 3);
    EXPECT_EQ(rotation.GetKey(1).time, 0.5f);
    const Quaternionf expected = Rotation(15, 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(rotation.GetKey(1).value[c], expected[c], 1e-5f) << c;
    // The first key's in slope is not derived; its out slope follows X.
    EXPECT_EQ(rotation.GetKey(0).inSlope.x, 0.0f);
    EXPECT_NE(rotation.GetKey(0).outSlope.x, 0.0f);

    // Back to degrees: the angles and their rate of 30 degrees a second.
    AnimationCurve ex, ey, ez;
    AnimationCurve* back[3] = {&ex, &ey, &ez};
    QuaternionCurveToEulerCurve(rotation, back);
    ASSERT_EQ(ex.GetKeyCount(), 3);
    EXPECT_NEAR(ex.GetKey(1).value, 15.0f, 1e-3f);
    EXPECT_NEAR(ex.GetKey(2).value, 30.0f, 1e-3f);
    // The rate is derived from tangents in quaternion space, so its tolerance is much wider than
    // that of the angles.
    EXPECT_NEAR(ex.GetKey(1).outSlope, 30.0f, 0.5f);
    EXPECT_NEAR(ey.GetKey(1).value, 0.0f, 1e-3f);
}

TEST(EulerCurves, ADegenerateTangentQuaternionIsTheIdentity)
{
    AnimationCurveQuat rotation;
    KeyframeTpl<Quaternionf> first(0, Rotation(30, 0));
    // value + outSlope · 1 / 3 is the zero quaternion.
    first.outSlope = first.value * -3.0f;
    rotation.AddKey(first);
    rotation.AddKey(KeyframeTpl<Quaternionf>(1, Rotation(30, 0)));
    AnimationCurve x, y, z;
    AnimationCurve* euler[3] = {&x, &y, &z};
    QuaternionCurveToEulerCurve(rotation, euler);
    EXPECT_NEAR(x.GetKey(0).value, 30.0f, 1e-3f);
    // The identity stands for 0 degrees, reached a third of the segment after a key at 30. The
    // slope is that difference over 1 / 3 of a second: -90 degrees a second.
    EXPECT_NEAR(x.GetKey(0).outSlope, (0.0f - 30.0f) * 3.0f, 1e-2f);
    EXPECT_NEAR(x.GetKey(1).inSlope, 0.0f, 1e-3f);
}

TEST(EulerCurves, OneKeyGetsFlatSlopesAndNoKeysGiveEmptyCurves)
{
    AnimationCurveQuat rotation;
    KeyframeTpl<Quaternionf> only(2, Rotation(0, 45));
    // Without a neighbour there is no segment length to place a tangent on, so these slopes must
    // be dropped and not converted.
    only.inSlope = Quaternionf(1, 1, 1, 1);
    only.outSlope = Quaternionf(1, 1, 1, 1);
    rotation.AddKey(only);
    AnimationCurve x, y, z;
    AnimationCurve* euler[3] = {&x, &y, &z};
    QuaternionCurveToEulerCurve(rotation, euler);
    ASSERT_EQ(y.GetKeyCount(), 1);
    EXPECT_EQ(y.GetKey(0).time, 2.0f);
    EXPECT_NEAR(y.GetKey(0).value, 45.0f, 1e-3f);
    for (AnimationCurve* curve : euler)
    {
        EXPECT_EQ(curve->GetKey(0).inSlope, 0.0f);
        EXPECT_EQ(curve->GetKey(0).outSlope, 0.0f);
    }

    // The three curves still hold a key from the call above, so this also checks that an empty
    // source clears them.
    QuaternionCurveToEulerCurve(AnimationCurveQuat(), euler);
    for (AnimationCurve* curve : euler)
        EXPECT_EQ(curve->GetKeyCount(), 0);
}
