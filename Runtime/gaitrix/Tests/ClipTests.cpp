// Clips: the seek's rules, the dense and constant parts' edge cases, a clip
// of all three parts against double-precision oracles, and the loader's
// check with one broken field per fixture.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/gaitrix/Tests/ClipStream.h"
#include "Runtime/gaitrix/animation/Clip.h"

using namespace gaitrix::animation;
using cliptest::Curve;
using cliptest::Segment;
using gaitrix::memory::GaitrixAllocator;

namespace
{
// One allocator, built on the first call and shared by the tests, so what a run creates is
// destroyed through the same allocator that made it.
GaitrixAllocator& ClipTestAllocator()
{
    static GaitrixAllocator s_Allocator(kMemTempAlloc);
    return s_Allocator;
}

const float kClipInfinity = std::numeric_limits<float>::infinity();

// A clip over vectors the fixture owns; not copyable, since the clip's
// arrays are offsets from its own fields.
struct ClipFixture
{
    // The clip points into the three vectors below rather than owning its arrays. Anything that
    // resizes one of them has to point the clip at it again, as the setters do.
    Clip clip;
    std::vector<UInt32> stream;
    std::vector<float> samples;
    std::vector<float> constants;

    ClipFixture() = default;
    ClipFixture(const ClipFixture&) = delete;

    void SetStreamed(const std::vector<Curve>& curves, bool leadingKeys = true)
    {
        stream = cliptest::BuildKeyStream(curves, leadingKeys);
        cliptest::SetStream(clip.m_StreamedClip, stream, UInt32(curves.size()));
    }
    // Values lie frame by frame: curve c of frame f is at f * curves + c. The sample count comes
    // from the vector and not from frames * curves, which lets a test build a clip whose counts
    // disagree.
    void SetDense(SInt32 frames, UInt32 curves, float rate, float begin, std::vector<float> values)
    {
        samples = std::move(values);
        clip.m_DenseClip.m_FrameCount = frames;
        clip.m_DenseClip.m_CurveCount = curves;
        clip.m_DenseClip.m_SampleRate = rate;
        clip.m_DenseClip.m_BeginTime = begin;
        clip.m_DenseClip.m_SampleArrayCount = UInt32(samples.size());
        clip.m_DenseClip.m_SampleArray = samples.empty() ? nullptr : samples.data();
    }
    void SetConstants(std::vector<float> values)
    {
        constants = std::move(values);
        clip.m_ConstantClip.dataCount = UInt32(constants.size());
        clip.m_ConstantClip.data = constants.empty() ? nullptr : constants.data();
    }
};

// Pairs the seek state with an output for one clip and frees both at the end of the scope. The
// state carries over from one At call to the next, so the order of sampled times matters; a test
// that needs a seek from the start makes a new run.
struct ClipRun
{
    ClipMemory* memory;
    ClipOutput* output;
    explicit ClipRun(const Clip& clip)
        : memory(CreateClipMemory(&clip, ClipTestAllocator())), output(CreateClipOutput(&clip, ClipTestAllocator()))
    {
    }
    // The total is the number of values, counted over streamed, dense and constant curves in that
    // order, that the memory covers. The output still has room for the whole clip.
    ClipRun(const Clip& clip, int total)
        : memory(CreateClipMemory(&clip, total, ClipTestAllocator())), output(CreateClipOutput(&clip, ClipTestAllocator()))
    {
    }
    ~ClipRun()
    {
        DestroyClipMemory(memory, ClipTestAllocator());
        DestroyClipOutput(output, ClipTestAllocator());
    }
    // The returned pointer is the run's own buffer, so the next call on the same run overwrites
    // what an earlier one returned.
    const float* At(const Clip& clip, float time)
    {
        ClipInput input;
        input.m_Time = time;
        EvaluateClip(&clip, &input, memory, output);
        return output->m_Values;
    }
};

// Curve 0 a ramp of slope 1 from 1 s to 2 s (0 before, 1 after), curve 1
// constant 5 then 7 from 1.5 s.
std::vector<Curve> TwoCurves()
{
    // Segment fields are time, a, b, c, d, so the ramp has c = 1 and the steps just d. The stream
    // gets frames at the lowest float, 0.5, 1, 1.5, 2 and 3 s and the infinite one: 12 + 5 * 7 + 2
    // = 49 words.
    return {Curve{{Segment{1.0f, 0, 0, 1, 0}}, 2.0f}, Curve{{Segment{0.5f, 0, 0, 0, 5}, Segment{1.5f, 0, 0, 0, 7}}, 3.0f}};
}
} // namespace

TEST(Clip, SeekReadsOnlyNewFramesAndRewindsOnAStepBack)
{
    ClipFixture t;
    t.SetStreamed(TwoCurves());
    ClipRun e(t.clip);
    // A reference to the live cache, so the checks below see what the latest seek left, and the
    // test can write into it.
    StreamedClipMemory& m = e.memory->m_StreamedClipCache;
    // Starting at minus infinity makes the first seek to a finite time a step forward, which reads
    // from offset 0.
    EXPECT_EQ(m.m_Time, -kClipInfinity);
    EXPECT_EQ(m.m_ReadOffset, 0u);

    EXPECT_FLOAT_EQ(e.At(t.clip, 1.25f)[0], 0.25f);
    const UInt32 offset = m.m_ReadOffset;
    EXPECT_GT(offset, 0u);
    // The same time again reads nothing: a spoiled cache stays spoiled.
    m.m_CurveCaches[0].coeff[3] = 100.0f;
    EXPECT_FLOAT_EQ(e.At(t.clip, 1.25f)[0], 100.25f);
    EXPECT_EQ(m.m_ReadOffset, offset);
    // An earlier time rescans from the start and mends it.
    EXPECT_FLOAT_EQ(e.At(t.clip, 1.2f)[0], 0.2f);
    // 1.2 and 1.25 both lie between the frames at 1 and 1.5 s, so a rescan from the start stops at
    // the same word.
    EXPECT_EQ(m.m_ReadOffset, offset);
    // A time that is not a number leaves the next seek rescanning.
    e.At(t.clip, 2.5f);
    // At 2.5 s the cache holds the end values 1 and 7. NaN compares false with every time, so a
    // plain "earlier than last time" test would miss the step back to 1.25 s and return those
    // instead of 0.25 and 5.
    e.At(t.clip, std::nanf(""));
    EXPECT_FLOAT_EQ(e.At(t.clip, 1.25f)[0], 0.25f);
    EXPECT_FLOAT_EQ(e.At(t.clip, 1.25f)[1], 5.0f);
}

TEST(Clip, FrameAtTheSampleTimeIsAppliedAndTheLastKeyHolds)
{
    ClipFixture t;
    t.SetStreamed(TwoCurves());
    ClipRun e(t.clip);
    struct Case
    {
        // 1.4999 and 1.5 straddle the step's key: the value turns to 7 exactly at the key time,
        // not after it. From 2 s on the ramp reads 1 from its constant end key; its cubic would
        // give 49 at 50 s.
        float time, ramp, step;
    } cases[] = {{0.0f, 0, 5}, {1.0f, 0, 5}, {1.4999f, 0.4999f, 5}, {1.5f, 0.5f, 7}, {2.0f, 1, 7}, {2.5f, 1, 7}, {50.0f, 1, 7}};
    for (const Case& c : cases)
    {
        const float* v = e.At(t.clip, c.time);
        EXPECT_FLOAT_EQ(v[0], c.ramp) << c.time;
        EXPECT_FLOAT_EQ(v[1], c.step) << c.time;
        ClipInput input;
        input.m_Time = c.time;
        // New memory for each time makes the single-curve call seek from the start, without help
        // from the frames that e has already read.
        ClipRun fresh(t.clip);
        EXPECT_FLOAT_EQ(EvaluateClipAtIndex(&t.clip, &input, fresh.memory, 1), c.step) << c.time;
    }
}

TEST(Clip, SeekBeforeTheFirstFrameReadsZeros)
{
    ClipFixture t;
    // Without leading keys the first frame is at 0.5 s, so at 0.25 s no key has been applied and
    // both curves read 0, even the one whose first value is 5.
    t.SetStreamed(TwoCurves(), false);
    ClipRun e(t.clip);
    const float* v = e.At(t.clip, 0.25f);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_FLOAT_EQ(e.At(t.clip, 1.75f)[0], 0.75f);
}

TEST(Clip, DenseFramesAreClampedAndTheFractionKeepsItsSign)
{
    // Three frames at 2 per second from 1 s; curve 0 is 10, 20, 40.
    ClipFixture t;
    t.SetDense(3, 2, 2.0f, 1.0f, {10, -1, 20, -2, 40, -4});
    struct Case
    {
        // The position is x = 2 (time - 1). 1.25 s gives x = 0.5 and 10 + 0.5 * 10 = 15; 0.4 s
        // gives x = -1.2, past the extrapolated stretch, and so the first sample. At 1e30 x is far
        // outside the integer range, so it must be clamped before it can serve as a frame index.
        float time, value;
    } cases[] = {
        {1.0f, 10}, {1.25f, 15},  {1.5f, 20},  {2.0f, 40}, {2.25f, 40}, // x = N - 1 + 0.5: the last sample
        {0.75f, 5},                                                     // x = -0.5: s0 - 0.5 (s1 - s0)
        {0.4f, 10}, {-1e30f, 10}, {1e30f, 40},
    };
    ClipRun e(t.clip);
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(e.At(t.clip, c.time)[0], c.value) << c.time;
        EXPECT_FLOAT_EQ(SampleClipAtIndex(t.clip.m_DenseClip, 0, c.time), c.value) << c.time;
    }

    ClipFixture one;
    // With a single frame there is no next sample to blend with, so fractions on either side, such
    // as x = -0.3 at -0.01 s and x = 0.6 at 0.02 s, must still give the one value.
    one.SetDense(1, 1, 30.0f, 0.0f, {3.5f});
    for (float time : {-10.0f, -0.01f, 0.0f, 0.02f, 10.0f})
        EXPECT_FLOAT_EQ(SampleClipAtIndex(one.clip.m_DenseClip, 0, time), 3.5f) << time;
}

TEST(Clip, MemoryForStreamedAndDenseCurvesSamplesNoConstant)
{
    ClipFixture t;
    t.SetStreamed(TwoCurves());
    t.SetDense(2, 1, 1.0f, 0.0f, {1, 2});
    t.SetConstants({8, 9});
    ClipRun all(t.clip);
    EXPECT_EQ(all.memory->m_ConstantCount, 2u);
    EXPECT_FLOAT_EQ(all.At(t.clip, 0.5f)[4], 9.0f);

    // Two streamed curves and one dense curve use up the total of 3, which leaves nothing for the
    // constants.
    ClipRun some(t.clip, 3);
    EXPECT_EQ(some.memory->m_ConstantCount, 0u);
    // A marker that neither constant equals: if sampling wrote the first constant here, it would
    // turn into 8.
    some.output->m_Values[3] = -1.0f;
    EXPECT_FLOAT_EQ(some.At(t.clip, 0.5f)[2], 1.5f);
    EXPECT_EQ(some.output->m_Values[3], -1.0f);
    // A total past the clip's curves samples no more constants than it has.
    ClipRun more(t.clip, 40);
    EXPECT_EQ(more.memory->m_ConstantCount, 2u);
}

TEST(Clip, AnOutputOfFewerValuesThanTheClipWritesOnlyWhatItHolds)
{
    // Two streamed curves, four dense ones (past a four-lane step), two
    // constants; outputs of every smaller size hold the first values.
    ClipFixture t;
    t.SetStreamed(TwoCurves());
    t.SetDense(2, 4, 1.0f, 0.0f, {1, 2, 3, 4, 3, 4, 5, 6});
    t.SetConstants({8, 9});
    ClipRun all(t.clip);
    // Both calls return the same buffer, so they bound one range of 2 + 4 + 2 values: 0, 5, 2, 3,
    // 4, 5, 8, 9.
    const std::vector<float> expected(all.At(t.clip, 0.5f), all.At(t.clip, 0.5f) + 8);
    for (int count = 0; count < 8; ++count)
    {
        // The memory covers the whole clip, so the output's count alone has to stop the writes,
        // also in the middle of the dense curves.
        ClipMemory* memory = CreateClipMemory(&t.clip, ClipTestAllocator());
        ClipOutput* output = CreateClipOutput(count, ClipTestAllocator());
        ClipInput input;
        input.m_Time = 0.5f;
        EvaluateClip(&t.clip, &input, memory, output);
        EXPECT_EQ(output->m_Count, UInt32(count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(output->m_Values[i], expected[size_t(i)]) << count << " values, #" << i;
        DestroyClipOutput(output, ClipTestAllocator());
        DestroyClipMemory(memory, ClipTestAllocator());
    }
}

TEST(Clip, ThreePartsMatchTheirOraclesForwardBackwardAndWithJumps)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::uniform_real_distribution<float> gap(0.05f, 0.4f);
    // Streamed: Hermite segments between random keys, turned into cubics.
    struct Key
    {
        float time, value, slope;
    };
    std::vector<std::vector<Key>> keys(40);
    std::vector<Curve> curves;
    for (auto& k : keys)
    {
        float time = value(random) * 0.3f;
        // The bound is drawn anew on each pass and lies between 2 and 7, so a curve gets two to
        // seven keys. Two is the least that yields a segment, and BuildKeyStream reads the first
        // and last segment. Gaps of at least 0.05 s keep h above zero in the divisions below.
        for (int i = 0; i < 2 + int(random() % 6); ++i, time += gap(random))
            k.push_back({time, value(random), 3.0f * value(random)});
        Curve curve;
        for (size_t i = 0; i + 1 < k.size(); ++i)
        {
            // Slopes are per second; times h they become slopes over the unit interval. Putting s
            // = u / h into the Hermite form then divides the cubic, square and linear terms by h
            // cubed, h squared and h. With h = 0.5, values 0 and 1 and flat slopes, a = -16 and b
            // = 12, and at u = 0.5 the sum is -2 + 3 = 1.
            const double h = k[i + 1].time - k[i].time, p0 = k[i].value, p1 = k[i + 1].value, m0 = k[i].slope * h, m1 = k[i + 1].slope * h;
            curve.segments.push_back(Segment{k[i].time, float((2 * p0 + m0 - 2 * p1 + m1) / (h * h * h)),
                                             float((-3 * p0 - 2 * m0 + 3 * p1 - m1) / (h * h)), float(m0 / h), float(p0)});
        }
        curve.end = k.back().time;
        curves.push_back(curve);
    }
    // Works from the keys and not from the converted cubics, so a mistake in the conversion shows
    // up too. Outside the keys it holds the end values, as the stream's leading and end keys do.
    auto hermite = [&](const std::vector<Key>& k, double t)
    {
        if (t < k.front().time)
            return double(k.front().value);
        for (size_t i = 0; i + 1 < k.size(); ++i)
            if (t < k[i + 1].time)
            {
                const double h = double(k[i + 1].time) - k[i].time, s = (t - k[i].time) / h;
                return (2 * s * s * s - 3 * s * s + 1) * k[i].value + (s * s * s - 2 * s * s + s) * h * k[i].slope +
                       (-2 * s * s * s + 3 * s * s) * k[i + 1].value + (s * s * s - s * s) * h * k[i + 1].slope;
            }
        return double(k.back().value);
    };
    ClipFixture t;
    t.SetStreamed(curves);
    // Dense: 20 curves, 25 frames at 12 per second from 0.1 s.
    const int frames = 25, dense = 20;
    std::vector<float> samples(frames * dense);
    for (float& s : samples)
        s = value(random);
    // Samples are copied into the fixture here; the local vector must stay filled, because the
    // oracle below reads it.
    t.SetDense(frames, dense, 12.0f, 0.1f, samples);
    auto linear = [&](int c, double time)
    {
        const double x = 12.0 * (time - double(0.1f));
        if (x <= -1)
            return double(samples[c]);
        if (x < 0) // slightly extrapolated before frame 0
            return samples[c] + (double(samples[dense + c]) - samples[c]) * x;
        // Returning before the index is taken keeps k + 1 at 24 or less, the last frame.
        if (x >= frames - 1)
            return double(samples[(frames - 1) * dense + c]);
        const int k = int(x);
        return samples[k * dense + c] + (double(samples[(k + 1) * dense + c]) - samples[k * dense + c]) * (x - k);
    };
    std::vector<float> constants(10);
    for (float& c : constants)
        c = value(random);
    t.SetConstants(constants);
    ASSERT_TRUE(IsClipValid(t.clip));

    std::vector<float> times;
    for (int i = 0; i <= 300; ++i)
        times.push_back(-0.5f + i * 0.01f);
    // Steps back by 0.07 s, so each of these seeks has to rescan.
    for (int i = 300; i >= 0; i -= 7)
        times.push_back(-0.5f + i * 0.01f);
    std::uniform_real_distribution<float> jump(-0.6f, 3.0f);
    for (int i = 0; i < 100; ++i)
        times.push_back(jump(random));
    for (float k : {0.0f, 0.1f})
        times.push_back(k); // on key and frame times exactly

    ClipRun e(t.clip);
    // The single-curve calls get their own memory, so they do their own seeking through the same
    // list of times.
    ClipRun single(t.clip);
    ClipInput input;
    for (float time : times)
    {
        const float* v = e.At(t.clip, time);
        for (int c = 0; c < 40; ++c)
            ASSERT_NEAR(v[c], hermite(keys[c], time), 2e-4) << "streamed " << c << " at " << time;
        for (int c = 0; c < dense; ++c)
            ASSERT_NEAR(v[40 + c], linear(c, time), 1e-5) << "dense " << c << " at " << time;
        for (int c = 0; c < 10; ++c)
            ASSERT_EQ(v[60 + c], constants[c]);
        input.m_Time = time;
        // Indices 0 to 39 are streamed, 40 to 59 dense and 60 to 69 constant. The comparison is
        // exact: both ways of sampling must agree to the last bit of the value, not just within
        // the oracles' tolerances.
        for (UInt32 i = 0; i < 70; ++i)
            ASSERT_EQ(EvaluateClipAtIndex(&t.clip, &input, single.memory, i), v[i]) << i << " at " << time;
    }
}

TEST(Clip, LoaderCheckRefusesEachBrokenField)
{
    // The loop below runs from the first name to the last, so a new breakage belongs between them
    // and needs its own case; without one the clip stays valid and the check fails.
    enum Breakage
    {
        kNone,
        kCurveIndexTooHigh,
        kNegativeCurveIndex,
        kKeyCountPastTheWords,
        kNegativeKeyCount,
        kNoTerminator,
        kTerminatorWithKeys,
        kWordsAfterTerminator,
        kTimesDecreasing,
        kNullWords,
        kEmptyWithCurves,
        kDenseNoFrames,
        kDenseSampleCount,
        kDenseNullSamples,
        kDenseNegativeFrames,
        kConstantsNull,
    };
    for (int b = kNone; b <= kConstantsNull; ++b)
    {
        ClipFixture t;
        t.SetStreamed(TwoCurves());
        t.SetDense(2, 1, 1.0f, 0.0f, {1, 2});
        t.SetConstants({4});
        std::vector<UInt32>& w = t.stream;
        // The first frame (at the lowest float) holds keys of curves 0 and 1;
        // the second frame starts at word 12.
        switch (b)
        {
        case kCurveIndexTooHigh:
            // Word 7 is the curve index of the first frame's second key; with two curves, 2 is the
            // lowest index out of range.
            w[7] = 2;
            break;
        case kNegativeCurveIndex:
            w[2] = UInt32(-1);
            break;
        case kKeyCountPastTheWords:
            // At five words a key, 1000 keys would need 5000 words, and the stream has 49.
            w[1] = 1000;
            break;
        case kNegativeKeyCount:
            w[1] = UInt32(-2);
            break;
        case kNoTerminator:
            // Drops the infinite time and its zero key count, so the words end after a complete
            // ordinary frame.
            w.resize(w.size() - 2);
            break;
        case kTerminatorWithKeys:
            w.back() = 1;
            break;
        case kWordsAfterTerminator:
            w.push_back(0);
            break;
        case kTimesDecreasing:
            w[12] = cliptest::FloatWord(-FLT_MAX * 2.0f); // -infinity after the lowest float
            break;
        case kNullWords:
            t.clip.m_StreamedClip.data = nullptr;
            break;
        case kEmptyWithCurves:
            w.clear();
            break;
        case kDenseNoFrames:
            t.SetDense(0, 1, 1.0f, 0.0f, {});
            break;
        case kDenseSampleCount:
            t.SetDense(2, 1, 1.0f, 0.0f, {1, 2, 3});
            break;
        case kDenseNullSamples:
            t.clip.m_DenseClip.m_SampleArray = nullptr;
            break;
        case kDenseNegativeFrames:
            t.SetDense(-2, 1, 1.0f, 0.0f, {1, 2});
            break;
        case kConstantsNull:
            t.clip.m_ConstantClip.data = nullptr;
            break;
        }
        // Resizing changes the word count and may move the storage, so the clip is pointed at the
        // vector again. The null case is left out because this would restore its pointer.
        if (b != kNullWords)
            cliptest::SetStream(t.clip.m_StreamedClip, w, 2);
        EXPECT_EQ(IsClipValid(t.clip), b == kNone) << "breakage " << b;
    }
    // Empty parts are fine.
    ClipFixture empty;
    EXPECT_TRUE(IsClipValid(empty.clip));
    // A dense sample count that only fits after a 32-bit wrap.
    ClipFixture wrap;
    // 65536 * 65536 is 2 to the 32nd, which is 0 in 32 bits and would match the sample count of 0;
    // the product has to be formed in a wider type.
    wrap.clip.m_DenseClip.m_FrameCount = 65536;
    wrap.clip.m_DenseClip.m_CurveCount = 65536;
    wrap.clip.m_DenseClip.m_SampleArrayCount = 0;
    EXPECT_FALSE(IsClipValid(wrap.clip));
}

TEST(Clip, RecordsStartEmptyAndOutputsOfNoCurvesHaveNoValues)
{
    Clip* clip = CreateClipSimple(7, ClipTestAllocator());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(GetClipCurveCount(*clip), 0u);
    EXPECT_TRUE(clip->m_Binding.IsNull());
    ASSERT_TRUE(CreateConstantClip(clip->m_ConstantClip, 3, ClipTestAllocator()));
    EXPECT_EQ(GetClipCurveCount(*clip), 3u);
    ClipOutput* none = CreateClipOutput(0, ClipTestAllocator());
    ASSERT_NE(none, nullptr);
    // An output of no curves is a real record with a null value array, so callers must go by its
    // count before reading.
    EXPECT_EQ(none->m_Values, nullptr);
    DestroyClipOutput(none, ClipTestAllocator());
    DestroyClip(clip, ClipTestAllocator());
    // Destroying a null clip has to be accepted.
    DestroyClip(nullptr, ClipTestAllocator());
}
