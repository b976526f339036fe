// The clip part writers: streamed frames (leading and final pieces, shared
// frames in curve order, the terminator, stepped integers) and dense tables
// (the frame count's rounding, clamped samples, refused sizes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/GaitrixClipBuilder.h"
#include "Testing/LogCapture.h"

namespace
{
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
    for (uint32_t at = 0; at + 2 <= clip.dataCount;)
    {
        Frame frame;
        std::memcpy(&frame.time, &data[at], 4);
        const int32_t count = static_cast<int32_t>(data[at + 1]);
        at += 2;
        for (int32_t k = 0; k < count; ++k, at += 5)
        {
            BuildCurveKey key;
            key.time = frame.time;
            std::memcpy(&key.curveIndex, &data[at], 4);
            std::memcpy(key.coefficients, &data[at + 1], 16);
            frame.keys.push_back(key);
        }
        frames.push_back(frame);
    }
    return frames;
}

AnimationCurve Line(float t0, float v0, float t1, float v1)
{
    AnimationCurve curve;
    KeyframeTpl<float> a(t0, v0), b(t1, v1);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = (v1 - v0) / (t1 - t0);
    curve.AddKey(a);
    curve.AddKey(b);
    return curve;
}

const float kLowest = -std::numeric_limits<float>::max();

TEST(StreamedClipWriter, PiecesOfOneTimeShareAFrameInCurveOrderAndEndWithTheTerminator)
{
    gaitrix::memory::ChainedAllocator allocator(4096);
    StreamedClipBuilder* builder = CreateStreamedClipBuilder(2, 8);
    // Added in reverse index order: the frames still list index 0 first.
    AddCurveToStreamedClip(*builder, 1, Line(0, 5, 1, 7));
    AddCurveToStreamedClip(*builder, 0, Line(0, 1, 2, 3));
    gaitrix::animation::StreamedClip clip;
    CreateStreamClipConstant(*builder, clip, allocator);
    DestroyStreamedClipBuilder(builder);
    EXPECT_EQ(clip.curveCount, 2u);
    const std::vector<Frame> frames = Frames(clip);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].time, kLowest);
    ASSERT_EQ(frames[0].keys.size(), 2u);
    EXPECT_EQ(frames[0].keys[0].curveIndex, 0);
    EXPECT_EQ(frames[0].keys[0].coefficients[3], 1.0f);
    EXPECT_EQ(frames[0].keys[0].coefficients[2], 0.0f);
    EXPECT_EQ(frames[0].keys[1].curveIndex, 1);
    // The segments of both curves start at 0.
    EXPECT_EQ(frames[1].time, 0.0f);
    ASSERT_EQ(frames[1].keys.size(), 2u);
    EXPECT_EQ(frames[1].keys[0].curveIndex, 0);
    EXPECT_FLOAT_EQ(frames[1].keys[0].coefficients[2], 1.0f);
    EXPECT_FLOAT_EQ(frames[1].keys[1].coefficients[2], 2.0f);
    // Each curve's final flat piece, then the terminator.
    EXPECT_EQ(frames[2].time, 1.0f);
    EXPECT_EQ(frames[2].keys[0].curveIndex, 1);
    EXPECT_EQ(frames[2].keys[0].coefficients[3], 7.0f);
    EXPECT_EQ(frames[3].time, 2.0f);
    EXPECT_EQ(frames[4].time, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(frames[4].keys.empty());
}

TEST(StreamedClipWriter, AFirstKeyAtTheLowestFloatGetsNoLeadingPieceAndSteppedSegmentsAreFlat)
{
    gaitrix::memory::ChainedAllocator allocator(4096);
    StreamedClipBuilder* builder = CreateStreamedClipBuilder(4, 0);
    AnimationCurve stepped = Line(kLowest, 2, 1, 4);
    stepped.GetKeys()[0].outSlope = std::numeric_limits<float>::infinity();
    stepped.InvalidateCache();
    AddCurveToStreamedClip(*builder, 0, stepped);
    const float times[] = {0, 0.5f};
    const int32_t values[] = {3, 9};
    AddIntegerCurveToStreamedClip(*builder, 1, times, values, 2);
    EXPECT_EQ(builder->keys.size(), 2u + 2u);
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
    EXPECT_EQ(frames[0].keys[0].coefficients[0], 0.0f);
    EXPECT_EQ(frames[0].keys[0].coefficients[3], 2.0f);
    EXPECT_EQ(frames[0].keys[1].coefficients[3], 3.0f);
    EXPECT_EQ(frames[0].keys[2].curveIndex, 2);
}

TEST(DenseClipWriter, FramesRoundUpAndSamplesAreClampedValues)
{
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
        EXPECT_EQ(clip.m_SampleArrayCount, uint32_t(c.frames) * 2);
    }
    gaitrix::memory::ChainedAllocator allocator(4096);
    gaitrix::animation::DenseClip clip;
    ASSERT_TRUE(CreateDenseClip(clip, 3, 0, 1, 4, allocator));
    AnimationCurve line = Line(0.25f, 0, 0.75f, 1);
    AddCurveToDenseClip(clip, 1, line);
    ASSERT_EQ(clip.m_FrameCount, 5);
    const float expected[] = {0, 0, 0.5f, 1, 1};
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_NEAR(clip.m_SampleArray.Get()[k * 3 + 1], expected[k], 1e-6f) << k;
        EXPECT_EQ(clip.m_SampleArray.Get()[k * 3], 0.0f);
    }
    // No curves: one frame and no samples.
    gaitrix::animation::DenseClip empty;
    ASSERT_TRUE(CreateDenseClip(empty, 0, 0, 0, 30, allocator));
    EXPECT_EQ(empty.m_FrameCount, 1);
    EXPECT_TRUE(empty.m_SampleArray.IsNull());
}

TEST(DenseClipWriter, ATableBeyondTheStoredCountsIsRefused)
{
    gaitrix::memory::ChainedAllocator allocator(4096);
    gaitrix::animation::DenseClip clip;
    LogCapture log;
    EXPECT_FALSE(CreateDenseClip(clip, 100000, 0, 2000, 30, allocator));
    EXPECT_FALSE(CreateDenseClip(clip, 1, 0, std::numeric_limits<float>::infinity(), 30, allocator));
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(clip.m_SampleArray.IsNull());
}
} // namespace
