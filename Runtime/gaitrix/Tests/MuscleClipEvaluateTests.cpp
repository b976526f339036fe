// Humanoid clip evaluation over small streamed clips: the motion frame with
// and without motion curves, targets, mirroring, height from feet and loop
// blending.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "Runtime/gaitrix/Tests/ClipStream.h"
#include "Runtime/gaitrix/animation/MuscleClipEvaluate.h"

using namespace gaitrix::animation;
using gaitrix::human::HumanPose;
using gaitrix::memory::GaitrixAllocator;
using math::float4;
using math::xform;

namespace muscleclipevaluatetest
{
// Builds one-second humanoid clips from a few polynomial curves, steps them through the evaluation
// and compares the motion output and the pose with values worked out by hand. HumanClip owns the
// clip, its muscle constant, its memory and its value buffer, and Step runs the calls in order:
// previous time, clip time, clip sampling, then the muscle evaluation that fills the output and
// the pose. The memory and values persist from one Step to the next, so consecutive steps of one
// clip share them. The last test also calls the root motion delta directly, on the memory Step has
// used.
GaitrixAllocator& EvaluateAllocator()
{
    static GaitrixAllocator s_Allocator(kMemTempAlloc);
    return s_Allocator;
}

// Segments over one second: value = c u + d (or b u^2 + c u + d).
cliptest::Curve Line(float slope, float value, float square = 0)
{
    // The arguments reach the segment as square, slope, value, highest power first: Line(2, 0) is
    // 2u and Line(0, 0, 1) is u squared.
    return cliptest::Curve{{cliptest::Segment{0, 0, square, slope, value}}, 1.0f};
}

// A humanoid clip of one second whose curves carry the given muscle curves.
struct HumanClip
{
    Clip clip;
    std::vector<UInt32> stream;
    ClipMuscleConstant* constant;
    ClipMemory* memory;
    ClipOutput* values;

    // A pair's first member is the muscle curve slot, and its place in the list becomes the clip's
    // curve index: {{7, ...}, {9, ...}} sets m_IndexArray[7] = 0 and m_IndexArray[9] = 1.
    HumanClip(const std::vector<std::pair<int, cliptest::Curve>>& mapped, void (*configure)(ClipMuscleConstant&) = nullptr)
    {
        std::vector<cliptest::Curve> curves;
        for (const auto& m : mapped)
            curves.push_back(m.second);
        stream = cliptest::BuildKeyStream(curves);
        cliptest::SetStream(clip.m_StreamedClip, stream, UInt32(curves.size()));
        constant = CreateClipMuscleConstant(&clip, EvaluateAllocator());
        for (size_t i = 0; i < mapped.size(); ++i)
            constant->m_IndexArray[mapped[i].first] = SInt32(i);
        // A new constant has this set to true. It is cleared before configure runs, so a test can
        // still turn it back on.
        constant->m_KeepOriginalPositionY = false;
        if (configure != nullptr)
            configure(*constant);
        // The deltas are read through the curve mapping and the clip's settings, so both calls
        // must follow the loop above and configure.
        InitClipMuscleDeltaPose(*constant);
        InitClipMuscleDeltaValues(*constant);
        memory = CreateClipMemory(&clip, EvaluateAllocator());
        values = CreateClipOutput(&clip, EvaluateAllocator());
    }
    ~HumanClip()
    {
        DestroyClipOutput(values, EvaluateAllocator());
        DestroyClipMemory(memory, EvaluateAllocator());
        DestroyClipMuscleConstant(constant, EvaluateAllocator());
    }
    // The struct holds raw pointers that its destructor frees; a copy would free them a second
    // time.
    HumanClip(const HumanClip&) = delete;

    void Step(const ClipMuscleInput& input, MotionOutput& out, HumanPose& pose)
    {
        EvaluateClipMusclePrevTime(*constant, input, out, *memory);
        float normalized, cycle;
        ClipInput clipInput;
        // The curves are sampled at the wrapped or clamped time, with both cycle offsets added and
        // a negative speed taken as reverse play. The normalized time and the cycle count are
        // required outputs that Step doesn't use.
        clipInput.m_Time =
            ComputeClipTime(input.m_Time, constant->m_StartTime, constant->m_StopTime, constant->m_CycleOffset + input.m_CycleOffset,
                            constant->m_LoopTime, input.m_Speed < 0, normalized, cycle);
        EvaluateClip(&clip, &clipInput, memory, values);
        EvaluateClipMuscle(*constant, input, values->m_Values, out, pose, *memory);
    }
};

ClipMuscleInput Input(float from, float to, float target = 1.0f, SInt32 index = 0, bool mirror = false)
{
    ClipMuscleInput input;
    input.m_PreviousTime = from;
    input.m_Time = to;
    input.m_TargetTime = target;
    input.m_TargetIndex = index;
    input.m_Mirror = mirror;
    return input;
}

// Compares translation and rotation; scale is left out.
void ExpectXformNear(const xform& a, const xform& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.t.x, b.t.x, tolerance) << what;
    EXPECT_NEAR(a.t.y, b.t.y, tolerance) << what;
    EXPECT_NEAR(a.t.z, b.t.z, tolerance) << what;
    // q and -q are the same rotation, so the signs are aligned before the components are compared.
    const float4 q = math::QuatSignAlign(b.q, a.q);
    EXPECT_NEAR(q.x, b.q.x, tolerance) << what;
    EXPECT_NEAR(q.y, b.q.y, tolerance) << what;
    EXPECT_NEAR(q.z, b.q.z, tolerance) << what;
    EXPECT_NEAR(q.w, b.q.w, tolerance) << what;
}

// Motion moving and turning (x = 2u, rotation (0, 0.5u, 0, 1)), the root
// moving and tilting.
std::vector<std::pair<int, cliptest::Curve>> MovingMotionAndRoot()
{
    // Slots 0 to 6 are the motion's translation and quaternion, 7 to 13 the root's. The
    // quaternions aren't unit length for u > 0; they rely on being normalised when read.
    return {{0, Line(2, 0)}, {4, Line(0.5f, 0)},  {6, Line(0, 1)},  {7, Line(2, 0)},
            {8, Line(0, 1)}, {10, Line(0.3f, 0)}, {13, Line(0, 1)}, {kBodyMuscleCurveStart, Line(1, 0)}};
}
} // namespace muscleclipevaluatetest

using namespace muscleclipevaluatetest;

// Two clips with the same curves must give the same motion although one has its root settings
// changed. The pivot weight of 0.3 survives, and the motion ends at x = 2 * 0.4 = 0.8.
TEST(MuscleClipEvaluate, MotionCurvesIgnoreTheRootSettings)
{
    HumanClip plain(MovingMotionAndRoot());
    HumanClip set(MovingMotionAndRoot(),
                  [](ClipMuscleConstant& c)
                  {
                      c.m_OrientationOffsetY = 90;
                      c.m_Level = 3;
                      c.m_KeepOriginalOrientation = true;
                      c.m_KeepOriginalPositionY = true;
                      c.m_KeepOriginalPositionXZ = true;
                      c.m_HeightFromFeet = true;
                      c.m_LoopBlendOrientation = true;
                      c.m_LoopBlendPositionXZ = true;
                      c.m_LoopBlendPositionY = true;
                  });
    MotionOutput a, b;
    a.m_PivotXZWeight = 0.3f;
    b.m_PivotXZWeight = 0.3f;
    HumanPose pa, pb;
    plain.Step(Input(0.2f, 0.4f), a, pa);
    set.Step(Input(0.2f, 0.4f), b, pb);
    ExpectXformNear(a.m_MotionX, b.m_MotionX, 1e-6f, "motion");
    EXPECT_NEAR(b.m_Velocity.x, a.m_Velocity.x, 1e-5f);
    EXPECT_GT(std::fabs(b.m_AngularVelocity.y), 0.1f); // the turn is kept
    EXPECT_EQ(b.m_PivotXZWeight, 0.3f);
    EXPECT_NEAR(b.m_MotionX.t.x, 0.8f, 1e-5f);
}

// Without motion curves the motion comes from the root. Blending XZ moves the horizontal travel
// into the pose and overwrites the pivot weight with 0.
TEST(MuscleClipEvaluate, RootOnlyClipKeepsHorizontalPositionInThePose)
{
    HumanClip c({{7, Line(2, 0)}, {9, Line(1, 0)}}, [](ClipMuscleConstant& k) { k.m_LoopBlendPositionXZ = true; });
    MotionOutput out;
    out.m_PivotXZWeight = 0.5f;
    HumanPose pose;
    c.Step(Input(0.2f, 0.4f), out, pose);
    EXPECT_EQ(out.m_PivotXZWeight, 0.0f);
    EXPECT_EQ(out.m_Velocity.x, 0.0f);
    EXPECT_EQ(out.m_Velocity.z, 0.0f);
    EXPECT_NEAR(out.m_MotionX.t.x, 0.0f, 1e-6f);
    EXPECT_NEAR(pose.m_RootX.t.x, 0.8f, 1e-5f); // the root moves in the pose instead

    // With the setting off, the same output object gets weight 1 and a velocity of (0.8 - 0.4) /
    // 0.2 = 2.
    HumanClip free({{7, Line(2, 0)}});
    free.Step(Input(0.2f, 0.4f), out, pose);
    EXPECT_EQ(out.m_PivotXZWeight, 1.0f);
    EXPECT_NEAR(out.m_Velocity.x, 2.0f, 1e-3f);
}

TEST(MuscleClipEvaluate, TargetAtTheStopAndMirroredGoals)
{
    // Root x = 2u: at 0.25 the frame is at 0.5, the stop at 2.
    HumanClip moving({{7, Line(2, 0)}});
    MotionOutput out;
    HumanPose pose;
    moving.Step(Input(0.2f, 0.25f), out, pose);
    EXPECT_NEAR(out.m_TargetX.t.x, 1.5f, 1e-5f);

    // Feet at x = 1 (left) and -2 (right) under a still root.
    HumanClip feet({{14, Line(0, 1)}, {21, Line(0, -2)}});
    struct Case
    {
        // The two flags cancel when both are set, so a mirrored result appears only when they
        // differ.
        bool inputMirror, clipMirror;
        float x;
    } cases[] = {{false, false, 1}, {true, false, 2}, {false, true, 2}, {true, true, 1}};
    for (const Case& c : cases)
    {
        feet.constant->m_Mirror = c.clipMirror;
        // Target index 2 reads the left foot here. Mirrored, it takes the right foot's x of -2
        // with the sign flipped, giving 2.
        feet.Step(Input(0.2f, 0.25f, 0.5f, 2, c.inputMirror), out, pose);
        EXPECT_NEAR(out.m_TargetX.t.x, c.x, 1e-5f) << c.inputMirror << c.clipMirror;
        // The pose's goals mirror with the clip: the left foot takes the right's place.
        EXPECT_NEAR(pose.m_GoalArray[0].m_X.t.x, c.x == 1 ? 1.0f : 2.0f, 1e-5f) << c.inputMirror << c.clipMirror;
    }
}

TEST(MuscleClipEvaluate, HeightFollowsTheLowerFoot)
{
    // The feet are relative to the root at height 1, so the left one is lower, at 1 - 0.9 = 0.1.
    // The motion takes that height and the pose's root keeps the remaining 0.9.
    HumanClip c({{8, Line(0, 1)}, {15, Line(0, -0.9f)}, {22, Line(0, -0.8f)}}, [](ClipMuscleConstant& k) { k.m_HeightFromFeet = true; });
    MotionOutput out;
    HumanPose pose;
    c.Step(Input(0.2f, 0.4f), out, pose);
    EXPECT_NEAR(out.m_MotionX.t.y, 0.1f, 1e-5f);
    EXPECT_NEAR(pose.m_RootX.t.y, 0.9f, 1e-5f);
}

TEST(MuscleClipEvaluate, LoopBlendMakesThePoseContinuousAcrossTheWrap)
{
    // Muscle 0 = u^2: blended, u^2 - u.
    HumanClip c({{kBodyMuscleCurveStart, Line(0, 0, 1)}},
                [](ClipMuscleConstant& k)
                {
                    k.m_LoopTime = true;
                    k.m_LoopBlend = true;
                });
    // The delta is start minus stop, 0 - 1 = -1; blending adds it in proportion to u, so at 0.5
    // the muscle is 0.25 - 0.5 = -0.25.
    EXPECT_NEAR(c.constant->m_DeltaPose.m_DoFArray[0], -1.0f, 1e-6f);
    MotionOutput out;
    HumanPose pose;
    c.Step(Input(0.4f, 0.5f), out, pose);
    EXPECT_NEAR(pose.m_DoFArray[0], -0.25f, 1e-5f);
    c.Step(Input(0.9f, 0.99999f), out, pose);
    EXPECT_NEAR(pose.m_DoFArray[0], 0.0f, 1e-4f);
    c.Step(Input(0.99999f, 1.0f), out, pose);
    EXPECT_NEAR(pose.m_DoFArray[0], 0.0f, 1e-6f);
}

TEST(MuscleClipEvaluate, TargetCyclesAheadEqualWholeCycleSteps)
{
    HumanClip c(MovingMotionAndRoot(),
                [](ClipMuscleConstant& k)
                {
                    k.m_LoopTime = true;
                    k.m_LoopBlend = true;
                });
    MotionOutput out;
    HumanPose pose;
    // No time passes in this step; it is there for the target three cycles ahead.
    c.Step(Input(0.0f, 0.0f, 3.0f, 0), out, pose);
    const xform target = out.m_TargetX;
    xform steps;
    for (float from : {0.0f, 1.0f, 2.0f})
    {
        MotionOutput part;
        EvaluateClipRootMotionDeltaX(*c.constant, Input(from, from + 1.0f), part, *c.memory);
        // The motion turns as it moves, so the order of the product matters: each later cycle is
        // applied in the frame left by the earlier ones.
        steps = MotionMul(steps, MotionOutputGetDeltaTransform(&part));
    }
    ExpectXformNear(target, steps, 1e-2f, "three cycles");
}
