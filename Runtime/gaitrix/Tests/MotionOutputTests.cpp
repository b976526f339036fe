// Root motion: the motion output's blend, layer and delta rules, the delta
// across wraps, the root-derived motion frame and the generic evaluation of
// a looping clip stepped in one go and in parts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/gaitrix/Tests/ClipStream.h"
#include "Runtime/gaitrix/animation/MotionOutput.h"

using namespace gaitrix::animation;
using gaitrix::memory::GaitrixAllocator;
using math::float4;
using math::xform;

namespace motionoutputtest
{
GaitrixAllocator& MotionAllocator()
{
    static GaitrixAllocator s_Allocator(kMemTempAlloc);
    return s_Allocator;
}

const float kPiF = 3.14159265f;

float4 YawQuat(float radians)
{
    return float4(0, std::sin(radians / 2), 0, std::cos(radians / 2));
}

void ExpectNear(const float4& a, const float4& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

// The same rotation: q or -q.
void ExpectSameRotation(const float4& a, const float4& b, float tolerance, const char* what)
{
    ExpectNear(math::QuatSignAlign(b, a), b, tolerance, what);
}

// Over one second: x = 2u, z = u^2, the rotation (0, 0.5u, 0, 1) normalised;
// mapped as the motion (or, with `root`, the root) group; without `turn` the
// rotation stays the identity.
struct MovingClip
{
    Clip clip;
    std::vector<UInt32> stream;
    ClipMuscleConstant* constant;
    ClipMemory* memory;

    MovingClip(bool root, bool turn)
    {
        std::vector<cliptest::Curve> curves = {
            {{cliptest::Segment{0, 0, 0, 2, 0}}, 1.0f},
            {{cliptest::Segment{0, 0, 1, 0, 0}}, 1.0f},
            {{cliptest::Segment{0, 0, 0, 0.5f, 0}}, 1.0f},
            {{cliptest::Segment{0, 0, 0, 0, 1}}, 1.0f},
        };
        stream = cliptest::BuildKeyStream(curves);
        cliptest::SetStream(clip.m_StreamedClip, stream, 4);
        constant = CreateClipMuscleConstant(&clip, MotionAllocator());
        const int base = root ? kRootCurveStart : kMotionCurveStart;
        constant->m_IndexArray[base + 0] = 0;
        constant->m_IndexArray[base + 2] = 1;
        if (turn)
            constant->m_IndexArray[base + 4] = 2;
        constant->m_IndexArray[base + 6] = 3;
        constant->m_LoopTime = true;
        constant->m_KeepOriginalPositionY = false;
        InitClipMuscleDeltaValues(*constant);
        memory = CreateClipMemory(&clip, MotionAllocator());
    }
    ~MovingClip()
    {
        DestroyClipMemory(memory, MotionAllocator());
        DestroyClipMuscleConstant(constant, MotionAllocator());
    }
    MovingClip(const MovingClip&) = delete;

    MotionOutput Step(float from, float to, float speed = 1.0f)
    {
        ClipMuscleInput input;
        input.m_PreviousTime = from;
        input.m_Time = to;
        input.m_Speed = speed;
        MotionOutput out;
        EvaluateClipRootMotionDeltaX(*constant, input, out, *memory);
        return out;
    }
};
} // namespace motionoutputtest

using namespace motionoutputtest;

TEST(MotionOutput, ClipWithoutMotionOrRootCurvesWritesOnlyVelocitiesAndMotion)
{
    Clip clip;
    std::vector<float> values = {1, 2};
    clip.m_ConstantClip.dataCount = 2;
    clip.m_ConstantClip.data = values.data();
    ClipMuscleConstant* constant = CreateClipMuscleConstant(&clip, MotionAllocator());
    constant->m_IndexArray[kBodyMuscleCurveStart] = 0;
    ClipMemory* memory = CreateClipMemory(&clip, MotionAllocator());
    MotionOutput out;
    out.m_DeltaTime = 0.5f;
    out.m_Velocity = float4(1, 2, 3, 0);
    out.m_AngularVelocity = float4(1, 0, 0, 0);
    out.m_MotionX.t = float4(4, 0, 0, 0);
    out.m_MotionStartX.t = float4(5, 0, 0, 0);
    out.m_MotionStopX.t = float4(6, 0, 0, 0);
    ClipMuscleInput input;
    input.m_Time = 0.5f;
    EvaluateClipRootMotionDeltaX(*constant, input, out, *memory);
    EXPECT_EQ(out.m_DeltaTime, 0.5f);
    ExpectNear(out.m_Velocity, float4(0, 0, 0, 0), 0, "velocity");
    ExpectNear(out.m_AngularVelocity, float4(0, 0, 0, 0), 0, "angular");
    ExpectNear(out.m_MotionX.t, float4(0, 0, 0, 0), 0, "motion");
    EXPECT_EQ(out.m_MotionStartX.t.x, 5.0f);
    EXPECT_EQ(out.m_MotionStopX.t.x, 6.0f);
    DestroyClipMemory(memory, MotionAllocator());
    DestroyClipMuscleConstant(constant, MotionAllocator());
}

TEST(MotionOutput, LoopStepsCountTheirWrapsAndSpeedSetsTheDirection)
{
    MovingClip c(false, false);
    // x covers 2 per cycle: 0.9 -> 1.1 is 0.2 to the stop and 0.2 from the start.
    MotionOutput wrap = c.Step(0.9f, 1.1f);
    EXPECT_NEAR(MotionOutputGetDeltaPosition(&wrap).x, 0.4f, 1e-4f);
    EXPECT_NEAR(wrap.m_DeltaTime, 0.2f, 1e-6f);
    EXPECT_NEAR(wrap.m_Velocity.x, 2.0f, 1e-3f);
    MotionOutput none = c.Step(0.9f, 0.95f);
    EXPECT_NEAR(MotionOutputGetDeltaPosition(&none).x, 0.1f, 1e-4f);
    // Backwards through the wrap: start and stop exchange, the motion runs back.
    MotionOutput back = c.Step(0.9f, 1.1f, -1.0f);
    EXPECT_NEAR(MotionOutputGetDeltaPosition(&back).x, -0.4f, 1e-4f);
    EXPECT_NEAR(back.m_DeltaTime, 0.2f, 1e-6f);
    // No speed: no time passes and nothing moves.
    MotionOutput still = c.Step(0.2f, 0.7f, 0.0f);
    EXPECT_EQ(still.m_DeltaTime, 0.0f);
    ExpectNear(still.m_Velocity, float4(0, 0, 0, 0), 0, "velocity");
    ExpectNear(still.m_AngularVelocity, float4(0, 0, 0, 0), 0, "angular");
    EXPECT_NEAR(still.m_MotionX.t.x, 1.4f, 1e-5f);
}

TEST(MotionOutput, OneStepOverThreeWrapsEqualsThreeStepsOfOne)
{
    for (bool root : {false, true})
    {
        MovingClip c(root, true);
        const MotionOutput whole = c.Step(0.3f, 3.3f);
        xform parts;
        for (float from : {0.3f, 1.3f, 2.3f})
        {
            const MotionOutput part = c.Step(from, from + 1.0f);
            parts = MotionMul(parts, MotionOutputGetDeltaTransform(&part));
        }
        const xform delta = MotionOutputGetDeltaTransform(&whole);
        ExpectNear(delta.t, parts.t, 1e-2f, root ? "root translation" : "motion translation");
        ExpectSameRotation(delta.q, parts.q, 2e-3f, root ? "root rotation" : "motion rotation");
    }
    // The same directly, where no approximation of the stored velocities enters.
    const xform start(float4(0, 0, 0, 0), YawQuat(0.1f), float4(1, 1, 1, 1));
    const xform stop(float4(1, 0, 0.5f, 0), YawQuat(0.8f), float4(1, 1, 1, 1));
    const xform previous(float4(0.7f, 0, 0.2f, 0), YawQuat(0.6f), float4(1, 1, 1, 1));
    const xform current(float4(0.3f, 0, 0.1f, 0), YawQuat(0.3f), float4(1, 1, 1, 1));
    const xform one = GetDeltaX(current, previous, start, stop, 3);
    const xform wrap = GetDeltaX(previous, previous, start, stop, 1); // previous around to itself: one cycle
    const xform three = MotionMul(MotionMul(wrap, wrap), GetDeltaX(current, previous, start, stop, 1));
    ExpectNear(one.t, three.t, 1e-5f, "translation");
    ExpectSameRotation(one.q, three.q, 1e-5f, "rotation");
}

TEST(MotionOutput, RootOnlyClipsKeepTheirYawAndHonourLoopBlendFlags)
{
    MovingClip c(true, true);
    MotionOutput out = c.Step(0.25f, 0.5f);
    // The root's rotation is a pure yaw, so its motion frame turns like it.
    const float expected = 2 * std::atan(0.25f) - 2 * std::atan(0.125f);
    ExpectSameRotation(MotionOutputGetDeltaRotation(&out), YawQuat(expected), 3e-3f, "yaw");
    c.constant->m_LoopBlendPositionXZ = true;
    c.constant->m_LoopBlendOrientation = true;
    out = c.Step(0.25f, 0.5f);
    ExpectNear(out.m_Velocity, float4(0, 0, 0, 0), 1e-6f, "velocity");
    ExpectNear(out.m_AngularVelocity, float4(0, 0, 0, 0), 1e-6f, "angular");
}

TEST(MotionOutput, OrientationOffsetTurnsTheDerivedFrame)
{
    struct Case
    {
        float degrees, radians;
    } cases[] = {{0, 0}, {90, kPiF / 2}, {-90, -kPiF / 2}, {540, kPiF}, {180, kPiF}, {-180, -kPiF}, {45, kPiF / 4}};
    for (const Case& c : cases)
        ExpectSameRotation(OrientationOffsetRotation(c.degrees), YawQuat(c.radians), 2e-3f, "offset");
    // The half angle stops short of a quarter turn: the rotation stays finite.
    const float4 half = OrientationOffsetRotation(180);
    EXPECT_TRUE(std::isfinite(half.y));
    EXPECT_GT(std::fabs(half.w), 0.0f);
    // Heading: a yaw with a tilt reads as the yaw.
    const float4 tilted = math::Normalize(math::QuatMul(YawQuat(0.7f), float4(std::sin(0.2f), 0, 0, std::cos(0.2f))));
    ExpectSameRotation(HeadingRotation(tilted), YawQuat(0.7f), 1e-3f, "heading");
}

TEST(MotionOutput, BlendSumsAlignsAndFillsTheMissingWeight)
{
    MotionOutput a, b, out;
    a.m_Velocity = float4(1, 0, 0, 0);
    b.m_Velocity = float4(0, 4, 0, 0);
    a.m_GravityWeight = 1;
    b.m_GravityWeight = 1;
    a.m_MotionX.q = YawQuat(1.0f);
    b.m_MotionX.q = -YawQuat(1.0f); // the same rotation, other sign
    a.m_PivotXZWeight = 1;
    MotionOutput* in[2] = {&a, &b};
    float weights[2] = {0.5f, 0.25f};
    const gaitrix::human::HumanPoseMask mask = gaitrix::human::FullBodyMask();
    MotionOutputBlend(&out, in, weights, 2, true, true, mask);
    ExpectNear(out.m_Velocity, float4(0.5f, 1, 0, 0), 1e-6f, "velocity");
    EXPECT_NEAR(out.m_GravityWeight, 1.0f, 1e-6f);
    EXPECT_NEAR(out.m_PivotXZWeight, 0.5f / 0.75f, 1e-6f);
    // 0.75 of the rotation and a quarter of the identity.
    const float4 q = YawQuat(1.0f);
    ExpectSameRotation(out.m_MotionX.q, math::Normalize(q * 0.75f + float4(0, 0, 0, 0.25f)), 1e-4f, "quarter identity");
    // q and -q alone give q.
    float halves[2] = {0.5f, 0.5f};
    MotionOutputBlend(&out, in, halves, 2, true, false, mask);
    ExpectSameRotation(out.m_MotionX.q, q, 1e-4f, "aligned");
    // No weight at all: identities.
    MotionOutputBlend(&out, in, halves, 0, true, true, mask);
    ExpectNear(out.m_MotionX.q, float4(0, 0, 0, 1), 1e-5f, "empty");
}

TEST(MotionOutput, OverrideLayerCopiesAtOneAndTakesTheShortWay)
{
    MotionOutput base, layer;
    base.m_MotionX.q = YawQuat(0.0f);
    layer.m_MotionX.q = -YawQuat(1.0f);
    layer.m_Velocity = float4(2, 0, 0, 0);
    layer.m_PrevRootX.t = float4(1, 0, 0, 0);
    const gaitrix::human::HumanPoseMask mask = gaitrix::human::FullBodyMask();
    MotionOutput half = base;
    MotionAddOverrideLayer(&half, &layer, 0.5f, true, false, mask);
    ExpectSameRotation(half.m_MotionX.q, YawQuat(0.5f), 1e-3f, "halfway");
    EXPECT_NEAR(half.m_Velocity.x, 1.0f, 1e-6f);
    EXPECT_EQ(half.m_PrevRootX.t.x, 0.0f); // the human part is not selected
    MotionOutput full = base;
    MotionAddOverrideLayer(&full, &layer, 1.0f, true, true, mask);
    ExpectNear(full.m_MotionX.q, layer.m_MotionX.q, 0, "copied");
    EXPECT_EQ(full.m_PrevRootX.t.x, 1.0f);
    MotionOutput nan = base;
    MotionAddOverrideLayer(&nan, &layer, std::nanf(""), true, false, mask);
    EXPECT_EQ(nan.m_Velocity.x, 2.0f);
}

TEST(MotionOutput, DeltaGettersAndSettersAndPowers)
{
    MotionOutput out;
    EXPECT_EQ(MotionOutputGetDeltaRotation(&out).w, 1.0f);
    MotionOutputSetDeltaPosition(&out, float4(1, 2, 3, 0));
    ExpectNear(out.m_Velocity, float4(0, 0, 0, 0), 0, "no time");
    out.m_DeltaTime = 0.5f;
    const xform delta(float4(1, 2, 3, 0), math::Normalize(float4(0.1f, 0.3f, -0.2f, 0.9f)), float4(2, 2, 2, 2));
    MotionOutputSetDeltaTransform(&out, delta);
    EXPECT_NEAR(out.m_Velocity.y, 4.0f, 1e-6f);
    const xform back = MotionOutputGetDeltaTransform(&out);
    ExpectNear(back.t, delta.t, 1e-6f, "position");
    ExpectSameRotation(back.q, delta.q, 3e-3f, "rotation");
    EXPECT_EQ(back.s.x, 1.0f);

    const xform x(float4(1, 0, 0, 0), YawQuat(0.5f), float4(2, 3, 4, 1));
    const xform one = xformPow(x, 1);
    ExpectNear(one.s, x.s, 0, "scale kept");
    ExpectNear(one.q, x.q, 0, "one");
    for (int n : {0, -1})
    {
        ExpectNear(xformPow(x, n).t, float4(0, 0, 0, 0), 0, "identity t");
        ExpectNear(xformPow(x, n).q, float4(0, 0, 0, 1), 0, "identity q");
    }
    ExpectSameRotation(xformPow(x, 3).q, YawQuat(2.0f), 1e-4f, "four times");
}

TEST(MotionOutput, AverageSpeedOfAMovingClip)
{
    // Straight: x at 2 per second, z from 0 to 1 over the second.
    MovingClip straight(false, false);
    InitClipMuscleAverageSpeed(*straight.constant, 20);
    ExpectNear(straight.constant->m_AverageSpeed, float4(2, 0, 1, 0), 1e-4f, "straight");
    EXPECT_NEAR(straight.constant->m_AverageAngularSpeed, 0.0f, 1e-6f);
    straight.constant->m_Mirror = true;
    InitClipMuscleAverageSpeed(*straight.constant, 20);
    EXPECT_NEAR(straight.constant->m_AverageSpeed.x, -2.0f, 1e-4f);
    straight.constant->m_LoopBlendPositionXZ = true;
    InitClipMuscleAverageSpeed(*straight.constant, 20);
    ExpectNear(straight.constant->m_AverageSpeed, float4(0, 0, 0, 0), 0, "kept in the pose");
    // Turning: the yaw rate is the whole turn 2 atan(0.5) over the second.
    MovingClip turning(false, true);
    InitClipMuscleAverageSpeed(*turning.constant, 20);
    EXPECT_NEAR(turning.constant->m_AverageAngularSpeed, 2 * std::atan(0.5f), 1e-4f);
    turning.constant->m_Mirror = true;
    InitClipMuscleAverageSpeed(*turning.constant, 20);
    EXPECT_NEAR(turning.constant->m_AverageAngularSpeed, -2 * std::atan(0.5f), 1e-4f);
    // A clip of no length has no speed rather than a division by zero.
    turning.constant->m_StopTime = turning.constant->m_StartTime;
    InitClipMuscleAverageSpeed(*turning.constant, 20);
    EXPECT_EQ(turning.constant->m_AverageAngularSpeed, 0.0f);
}
