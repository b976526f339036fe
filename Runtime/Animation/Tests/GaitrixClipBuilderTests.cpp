// The clip part writers: streamed frames (leading and final pieces, shared
// frames in curve order, the terminator, stepped integers) and dense tables
// (the frame count's rounding, clamped samples, refused sizes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GaitrixClipBuilder.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Testing/LogCapture.h"

namespace
{
// One unpacked frame: the pieces of all curves that start at the same time.
struct Frame
{
    float time;
    std::vector<BuildCurveKey> keys;
};

// The frames of a packed streamed part.
std::vector<Frame> Frames(const gaitrix::animation::StreamedClip& clip)
{
    std::vector<Frame> frames;
    const uint32_t* data = clip.data.Get();
    // A frame is a header of two words, the time and the key count, followed by five words per
    // key. A frame with two keys takes 2 + 2 * 5 = 12 words, and the terminator, having no keys,
    // takes just its 2.
    for (uint32_t at = 0; at + 2 <= clip.dataCount;)
    {
        Frame frame;
        // The words are stored as unsigned integers, so the float is taken from its bits; a plain
        // conversion would turn the bit pattern into a huge number.
        std::memcpy(&frame.time, &data[at], 4);
        const int32_t count = static_cast<int32_t>(data[at + 1]);
        at += 2;
        for (int32_t k = 0; k < count; ++k, at += 5)
        {
            BuildCurveKey key;
            // Packed keys carry no time of their own and take it from their frame.
            key.time = frame.time;
            std::memcpy(&key.curveIndex, &data[at], 4);
            // Sixteen bytes are the four coefficients of a cubic, highest power first: index 2 is
            // the slope and index 3 the value at the start of the piece.
            std::memcpy(key.coefficients, &data[at + 1], 16);
            frame.keys.push_back(key);
        }
        frames.push_back(frame);
    }
    return frames;
}

// Both slopes of both keys equal the slope of the chord, so the cubic between them is a straight
// line: from (0, 5) to (1, 7) it is 2. The two times must differ, as their difference is the
// divisor.
AnimationCurve Line(float t0, float v0, float t1, float v1)
{
    AnimationCurve curve;
    KeyframeTpl<float> a(t0, v0), b(t1, v1);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = (v1 - v0) / (t1 - t0);
    curve.AddKey(a);
    curve.AddKey(b);
    return curve;
}

// The lowest finite float, used as the time of the pieces that hold a curve's value before its
// first key.
const float kLowest = -std::numeric_limits<float>::max();

TEST(StreamedClipWriter, PiecesOfOneTimeShareAFrameInCurveOrderAndEndWithTheTerminator)
{
    gaitrix::memory::ChainedAllocator allocator(4096);
    StreamedClipBuilder* builder = CreateStreamedClipBuilder(2, 8);
    // Added in reverse index order: the frames still list index 0 first.
    AddCurveToStreamedClip(*builder, 1, Line(0, 5, 1, 7));
    AddCurveToStreamedClip(*builder, 0, Line(0, 1, 2, 3));
    gaitrix::animation::StreamedClip clip;
    // The clip is packed into the allocator, which is why the builder can be destroyed before the
    // clip is read.
    CreateStreamClipConstant(*builder, clip, allocator);
    DestroyStreamedClipBuilder(builder);
    EXPECT_EQ(clip.curveCount, 2u);
    const std::vector<Frame> frames = Frames(clip);
    // Five distinct times: the lowest float, 0, 1, 2 and infinity. The curves end at different
    // times, 1 and 2, so their final pieces do not share a frame.
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].time, kLowest);
    ASSERT_EQ(frames[0].keys.size(), 2u);
    EXPECT_EQ(frames[0].keys[0].curveIndex, 0);
    // The leading piece holds the first key's value, 1 for curve 0, with no slope, so sampling
    // before the first key gives that value.
    EXPECT_EQ(frames[0].keys[0].coefficients[3], 1.0f);
    EXPECT_EQ(frames[0].keys[0].coefficients[2], 0.0f);
    EXPECT_EQ(frames[0].keys[1].curveIndex, 1);
    // The segments of both curves start at 0.
    EXPECT_EQ(frames[1].time, 0.0f);
    ASSERT_EQ(frames[1].keys.size(), 2u);
    EXPECT_EQ(frames[1].keys[0].curveIndex, 0);
    // Rise over run: curve 0 goes from 1 to 3 in 2 seconds, slope 1, and curve 1 from 5 to 7 in 1
    // second, slope 2.
    EXPECT_FLOAT_EQ(frames[1].keys[0].coefficients[2], 1.0f);
    EXPECT_FLOAT_EQ(frames[1].keys[1].coefficients[2], 2.0f);
    // Each curve's final flat piece, then the terminator.
    EXPECT_EQ(frames[2].time, 1.0f);
    // Curve 1 ends first, at time 1, and holds its last value 7 from there on.
    EXPECT_EQ(frames[2].keys[0].curveIndex, 1);
    EXPECT_EQ(frames[2].keys[0].coefficients[3], 7.0f);
    EXPECT_EQ(frames[3].time, 2.0f);
    // An infinite time sorts after any finite key, so the terminator stays last whatever the
    // curves hold.
    EXPECT_EQ(frames[4].time, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(frames[4].keys.empty());
}

TEST(StreamedClipWriter, AFirstKeyAtTheLowestFloatGetsNoLeadingPieceAndSteppedSegmentsAreFlat)
{
    gaitrix::memory::ChainedAllocator allocator(4096);
    StreamedClipBuilder* builder = CreateStreamedClipBuilder(4, 0);
    // The first key already sits at the lowest time, where a leading piece would go, so a lead
    // would give the curve two pieces at one time.
    AnimationCurve stepped = Line(kLowest, 2, 1, 4);
    // An infinite outgoing slope marks the segment as stepped: it holds 2 until the next key
    // instead of heading for 4.
    stepped.GetKeys()[0].outSlope = std::numeric_limits<float>::infinity();
    // The key was edited in place, so anything the curve cached from the old slope has to be
    // dropped before it is used.
    stepped.InvalidateCache();
    AddCurveToStreamedClip(*builder, 0, stepped);
    const float times[] = {0, 0.5f};
    const int32_t values[] = {3, 9};
    AddIntegerCurveToStreamedClip(*builder, 1, times, values, 2);
    // Curve 0 gives its segment and its final piece, with no lead. The integer curve gives one
    // piece per value, its first moved down to the lowest time, so it needs no separate lead
    // either.
    EXPECT_EQ(builder->keys.size(), 2u + 2u);
    // Flat, but handed straight to the writer, which does not sort out constant curves; it adds an
    // ordinary lead to the first frame.
    AddCurveToStreamedClip(*builder, 2, Line(0, 8, 1, 8));
    gaitrix::animation::StreamedClip clip;
    CreateStreamClipConstant(*builder, clip, allocator);
    DestroyStreamedClipBuilder(builder);
    const std::vector<Frame> frames = Frames(clip);
    ASSERT_GE(frames.size(), 2u);
    // Curve 0's segment (stepped: flat at its first value) and curve 1's
    // first integer share the lowest-time frame with curve 2's lead.
    EXPECT_EQ(frames[0].time, kLowest);
    ASSERT_EQ(frames[0].keys.size(), 3u);
    EXPECT_EQ(frames[0].keys[0].curveIndex, 0);
    // A zero cubic term together with the value 2 shows the stepped segment as flat, and the
    // integer 3 in the next key is stored as a float.
    EXPECT_EQ(frames[0].keys[0].coefficients[0], 0.0f);
    EXPECT_EQ(frames[0].keys[0].coefficients[3], 2.0f);
    EXPECT_EQ(frames[0].keys[1].coefficients[3], 3.0f);
    EXPECT_EQ(frames[0].keys[2].curveIndex, 2);
}

TEST(DenseClipWriter, FramesRoundUpAndSamplesAreClampedValues)
{
    // At 30 samples a second, 1 second is 30 periods and needs 31 frames to include both ends;
    // 30.5 periods also give 31. An empty range and a reversed one both fall back to a single
    // frame.
    const struct
    {
        float begin, end;
        int frames;
    } cases[] = {{0, 1, 31}, {0, 1.0166667f, 31}, {0.5f, 0.5f, 1}, {1, 0, 1}};
    for (const auto& c : cases)
    {
        gaitrix::memory::ChainedAllocator allocator(4096);
        gaitrix::animation::DenseClip clip;
        ASSERT_TRUE(CreateDenseClip(clip, 2, c.begin, c.end, 30, allocator));
        EXPECT_EQ(clip.m_FrameCount, c.frames) << c.begin << " " << c.end;
        // One sample per curve and frame: 31 frames of 2 curves make 62.
        EXPECT_EQ(clip.m_SampleArrayCount, uint32_t(c.frames) * 2);
    }
    gaitrix::memory::ChainedAllocator allocator(4096);
    gaitrix::animation::DenseClip clip;
    // Four samples a second over one second put the frames at 0, 0.25, 0.5, 0.75 and 1.
    ASSERT_TRUE(CreateDenseClip(clip, 3, 0, 1, 4, allocator));
    // The line covers only the middle of the table. The frames at 0 and 1 lie outside it and take
    // its end values, 0 and 1, instead of following the slope to -0.5 and 1.5.
    AnimationCurve line = Line(0.25f, 0, 0.75f, 1);
    AddCurveToDenseClip(clip, 1, line);
    ASSERT_EQ(clip.m_FrameCount, 5);
    const float expected[] = {0, 0, 0.5f, 1, 1};
    for (int k = 0; k < 5; ++k)
    {
        // Samples are laid out frame by frame, so curve 1 of 3 is at k * 3 + 1; frame 2 is at
        // index 7. The neighbouring curve was never added and its samples stay zero.
        EXPECT_NEAR(clip.m_SampleArray.Get()[k * 3 + 1], expected[k], 1e-6f) << k;
        EXPECT_EQ(clip.m_SampleArray.Get()[k * 3], 0.0f);
    }
    // No curves: one frame and no samples.
    gaitrix::animation::DenseClip empty;
    ASSERT_TRUE(CreateDenseClip(empty, 0, 0, 0, 30, allocator));
    // An empty table still counts one frame, but has no sample array, so a reader must look at the
    // curve count before touching the samples.
    EXPECT_EQ(empty.m_FrameCount, 1);
    EXPECT_TRUE(empty.m_SampleArray.IsNull());
}

TEST(DenseClipWriter, ATableBeyondTheStoredCountsIsRefused)
{
    gaitrix::memory::ChainedAllocator allocator(4096);
    gaitrix::animation::DenseClip clip;
    LogCapture log;
    // About 60,001 frames of 100,000 curves are some six billion samples, more than a 32-bit count
    // can hold. The infinite stop time in the next call has no finite frame count at all.
    EXPECT_FALSE(CreateDenseClip(clip, 100000, 0, 2000, 30, allocator));
    EXPECT_FALSE(CreateDenseClip(clip, 1, 0, std::numeric_limits<float>::infinity(), 30, allocator));
    // Each refusal logs one error, and neither leaves a sample array behind in the clip.
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(clip.m_SampleArray.IsNull());
}
} // namespace

namespace
{
using OrvikEngine::Animation::AnimationClipBindingConstant;
using OrvikEngine::Animation::GenericBinding;

// The key at index i has the value (i, 2i, -i) whatever its time, so two or more keys never form a
// constant curve and only their spacing or slopes decide the class.
AnimationCurveTpl<Vector3f> Positions(std::initializer_list<float> times)
{
    AnimationCurveTpl<Vector3f> curve;
    float v = 0;
    for (float t : times)
    {
        curve.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(v, 2 * v, -v)));
        v += 1;
    }
    return curve;
}

TEST(ClipBuilderClassification, CurvesAreConstantDenseOrStreamed)
{
    // The spacing that matters: keys closer than one sample period could fall between two dense
    // samples and be lost.
    const float period = 1.0f / 30.0f;
    AnimationCurveTpl<Vector3f> flat;
    flat.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(1, 1, 1)));
    flat.AddKey(KeyframeTpl<Vector3f>(2, Vector3f(1, 1, 1)));
    AnimationCurveTpl<Vector3f> single;
    // One key, but with a slope: a single value is not enough to call a curve constant when the
    // key has a slope.
    KeyframeTpl<Vector3f> sloped(0, Vector3f(0, 0, 0));
    sloped.inSlope = sloped.outSlope = Vector3f(1, 0, 0);
    single.AddKey(sloped);
    AnimationCurveTpl<Vector3f> stepped = Positions({0, 1});
    // One infinite component is enough: the whole vector curve is streamed, since sampling would
    // smear the step.
    stepped.GetKeys()[0].outSlope = Vector3f(std::numeric_limits<float>::infinity(), 0, 0);
    // With a period of about 0.0333 seconds, keys 0.0329 apart still count as dense while keys
    // 0.0323 apart are streamed, so the tolerance lies between 0.4 and 1 millisecond. A curve
    // without keys has a class of its own and goes into no part.
    const struct
    {
        const char* name;
        AnimationCurveTpl<Vector3f> curve;
        bool forceStreamed;
        ClipOptType expected;
    } cases[] = {
        {"flat", flat, false, kConstantClip},
        {"one period apart", Positions({0, period, 2 * period}), false, kDenseClip},
        {"a millisecond closer", Positions({0, period - 0.001f}), false, kStreamedClip},
        {"within the tolerance", Positions({0, period - 0.0004f}), false, kDenseClip},
        {"forced", Positions({0, 1}), true, kStreamedClip},
        {"stepped", stepped, false, kStreamedClip},
        {"single sloped key", single, false, kDenseClip},
        {"no keys", AnimationCurveTpl<Vector3f>(), false, kInvalidCurve},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyCurve(c.curve, 30.0f, c.forceStreamed), c.expected) << c.name;

    // A quaternion and its negation are the same rotation, so the sign flip at the middle key must
    // not make the curve look varying.
    const Quaternionf q(0, 0.6f, 0, 0.8f), minusQ(0, -0.6f, 0, -0.8f);
    AnimationCurveTpl<Quaternionf> flipping;
    flipping.AddKey(KeyframeTpl<Quaternionf>(0, q));
    flipping.AddKey(KeyframeTpl<Quaternionf>(1, minusQ));
    flipping.AddKey(KeyframeTpl<Quaternionf>(2, q));
    // Slopes are cleared so that only the key values can decide the class.
    for (auto& key : flipping.GetKeys())
        key.inSlope = key.outSlope = Quaternionf(0, 0, 0, 0);
    EXPECT_EQ(ClassifyCurve(flipping, 30.0f, false), kConstantClip);
}

TEST(ClipBuilder, TransformBindingsOfGenericAndReferenceCurvesAreRefused)
{
    GaitrixClipBuilder builder;
    AnimationCurve curve = Line(0, 0, 1, 1);
    GenericBinding onTransform;
    onTransform.classID = 4;
    dynamic_array<PPtrKeyframe> keys(kMemTempAlloc);
    keys.push_back(PPtrKeyframe{0, PPtr<Object>(5)});
    dynamic_array<PPtrKeyframe> noKeys(kMemTempAlloc);
    GenericBinding sprite;
    sprite.classID = 212;
    sprite.isPPtrCurve = 1;
    LogCapture log;
    // Three additions, none of which enters the builder: a float curve on a transform, a reference
    // curve on a transform and a reference curve without keys.
    AddGenericCurveToClipBuilder(curve, onTransform, builder, false);
    AddPPtrCurveToClipBuilder(keys, onTransform, builder);
    AddPPtrCurveToClipBuilder(noKeys, sprite, builder);
    EXPECT_EQ(log.Count("Cannot bind generic curve on Transform component, only position, rotation and scale curve are supported.",
                        LogType_Warning),
              1);
    // Only one line in all, so two of the three refusals are silent and a caller cannot rely on
    // the log to notice them.
    EXPECT_EQ(log.Lines().size(), 1u);
    // With nothing entered, preparing fails and leaves the time range at zero rather than at the
    // extremes a search for the range would start from.
    EXPECT_FALSE(PrepareClipBuilder(builder));
    EXPECT_EQ(builder.startTime, 0.0f);
    EXPECT_EQ(builder.stopTime, 0.0f);
    // A reference curve with keys always streams, even beside dense curves.
    AddPPtrCurveToClipBuilder(keys, sprite, builder);
    // The builder stays usable after a failed prepare: one accepted curve is enough for the next
    // prepare to succeed.
    EXPECT_EQ(builder.parts[kStreamedClip].pptrCurves.size(), 1u);
    EXPECT_TRUE(PrepareClipBuilder(builder));
}

TEST(ClipBuilder, MuscleBindingsBeyondTheTableAreNotEntered)
{
    GaitrixClipBuilder builder;
    AnimationCurve a = Line(0, 0, 1, 1), b = Line(0, 1, 1, 0);
    GenericBinding muscle;
    muscle.classID = 95;
    muscle.customType = 8;
    muscle.attribute = 40;
    GenericBinding beyond = muscle;
    // The table has 134 entries, 0 to 133, so 134 is the first attribute past its end; entering it
    // would write outside the array.
    beyond.attribute = 134;
    AddGenericCurveToClipBuilder(a, muscle, builder, false);
    AddGenericCurveToClipBuilder(b, beyond, builder, false);
    ASSERT_TRUE(PrepareClipBuilder(builder));
    // The table maps a muscle to the index of its value, and -1 marks a muscle without a curve.
    // Zero is therefore a real entry here, not an empty one.
    EXPECT_EQ(builder.muscleIndexArray[40], 0);
    int entered = 0;
    for (int i = 0; i < 134; ++i)
        entered += builder.muscleIndexArray[i] != -1 ? 1 : 0;
    EXPECT_EQ(entered, 1);
}

TEST(ClipBuilder, ABuiltClipEvaluatesToItsSourceCurves)
{
    // A streamed position (keys closer than a sample period), a dense
    // rotation and field, a constant scale, and an object-reference curve.
    AnimationCurveTpl<Vector3f> position = Positions({0, 0.01f, 0.5f, 1});
    AnimationCurveTpl<Quaternionf> rotation;
    rotation.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
    rotation.AddKey(KeyframeTpl<Quaternionf>(1, Quaternionf(0, 0.6f, 0, 0.8f)));
    AnimationCurveTpl<Vector3f> scale;
    scale.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(2, 2, 2)));
    scale.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(2, 2, 2)));
    // The keys start at 0.2 and end at 0.8, so the evaluation times outside that range also cover
    // the held end values.
    AnimationCurve value = Line(0.2f, 1, 0.8f, 3);
    dynamic_array<PPtrKeyframe> references(kMemTempAlloc);
    references.push_back(PPtrKeyframe{0, PPtr<Object>(21)});
    // The keys store positions in a list of references, not the objects: before 0.5 the curve
    // yields 0, from 0.5 on it yields 1.
    references.push_back(PPtrKeyframe{0.5f, PPtr<Object>(22)});
    GenericBinding field;
    field.classID = 108;
    field.attribute = 77;
    GenericBinding sprite;
    sprite.classID = 212;
    sprite.isPPtrCurve = 1;

    GaitrixClipBuilder builder;
    AddPositionCurveToClipBuilder(position, "a", builder, false);
    AddRotationCurveToClipBuilder(rotation, "a", builder, false);
    AddScaleCurveToClipBuilder(scale, "a", builder, false);
    AddGenericCurveToClipBuilder(value, field, builder, false);
    AddPPtrCurveToClipBuilder(references, sprite, builder);
    // The expected class of each curve is settled first, because the value and binding indices
    // below depend on the part each one lands in.
    ASSERT_EQ(builder.parts[kStreamedClip].positionCurves.size(), 1u);
    ASSERT_EQ(builder.parts[kDenseClip].rotationCurves.size(), 1u);
    ASSERT_EQ(builder.parts[kConstantClip].scaleCurves.size(), 1u);
    ASSERT_TRUE(PrepareClipBuilder(builder));
    // Position 3, reference 1, rotation 4, field 1 and scale 3 make 12 floats.
    EXPECT_EQ(builder.totalValueCount, 3u + 1u + 4u + 1u + 3u);

    gaitrix::memory::ChainedAllocator allocator(1 << 16);
    AnimationClipBindingConstant bindings;
    AnimationClipSettings settings;
    settings.m_StopTime = 1;
    gaitrix::animation::ClipMuscleConstant* constant = BuildMuscleClip(builder, settings, false, bindings, allocator);
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(gaitrix::animation::IsClipMuscleConstantValid(*constant));
    EXPECT_EQ(constant->m_StopTime, 1.0f);
    // One binding per curve, not per float, ordered by part: streamed, then dense, then constant.
    // The attributes 1, 2 and 3 checked below are position, rotation and scale.
    ASSERT_EQ(bindings.genericBindings.size(), 5u);
    // Streamed position and reference, dense rotation and field, constant scale.
    EXPECT_EQ(bindings.genericBindings[0].attribute, 1u);
    EXPECT_EQ(bindings.genericBindings[1].classID, 212);
    EXPECT_EQ(bindings.genericBindings[2].attribute, 2u);
    EXPECT_EQ(bindings.genericBindings[4].attribute, 3u);
    // The reference curve's values index this list, so its order has to match the keys: index 1 is
    // the object with identifier 22.
    ASSERT_EQ(bindings.pptrCurveMapping.size(), 2u);
    EXPECT_EQ(bindings.pptrCurveMapping[1].GetInstanceID(), 22);

    const gaitrix::animation::Clip* clip = constant->m_Clip.Get();
    // Created once and passed to every evaluation, so the times below run through the same memory
    // in rising order.
    gaitrix::animation::ClipMemory* memory = gaitrix::animation::CreateClipMemory(clip, allocator);
    gaitrix::animation::ClipOutput* output = gaitrix::animation::CreateClipOutput(clip, allocator);
    ASSERT_NE(memory, nullptr);
    ASSERT_NE(output, nullptr);
    // The times are picked for edges: 0.005 lies between the two close keys, 0.5 is exactly where
    // the reference changes, and 0 and 1 are the ends of the clip.
    for (float t : {0.0f, 0.005f, 0.3f, 0.5f, 0.77f, 1.0f})
    {
        gaitrix::animation::ClipInput input;
        input.m_Time = t;
        gaitrix::animation::EvaluateClip(clip, &input, memory, output);
        const float* v = output->m_Values;
        // Streamed: position xyz and the reference index.
        const Vector3f p = position.Evaluate(t);
        // Streamed pieces keep the source cubic itself, so the tolerance covers float rounding
        // only, far tighter than for the sampled curves.
        EXPECT_NEAR(v[0], p.x, 1e-5f) << t;
        EXPECT_NEAR(v[1], p.y, 1e-5f) << t;
        EXPECT_NEAR(v[2], p.z, 1e-5f) << t;
        // The new reference applies at its own key time: at exactly 0.5 the index is already 1.
        EXPECT_EQ(v[3], t < 0.5f ? 0.0f : 1.0f) << t;
        // Dense rotation and field, within the sampling error.
        const Quaternionf q = rotation.Evaluate(t);
        // The values follow the order of the bindings: 0 to 3 are streamed, 4 to 7 the rotation, 8
        // the field and 9 to 11 the scale. Adding a curve to an earlier part shifts all the later
        // ones.
        EXPECT_NEAR(v[4 + 1], q.y, 0.01f) << t;
        EXPECT_NEAR(v[4 + 3], q.w, 0.01f) << t;
        EXPECT_NEAR(v[8], value.Evaluate(t), 0.01f) << t;
        // Constant scale.
        EXPECT_EQ(v[9], 2.0f);
    }
}
} // namespace
