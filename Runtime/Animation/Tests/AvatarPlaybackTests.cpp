// The animator's recorder: limits, the first frame's time, a wrapped ring,
// the frame chosen for a time, and a cleared recording.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Testing/LogCapture.h"

namespace
{
using gaitrix::animation::AvatarMemory;

const char* const kRingWarning = "Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated.";
const char* const kNoInitWarning = "Could not record Animator. Frame allocation has failed.";

// A memory that carries a marker, to find its copy again.
struct Marked
{
    explicit Marked(float marker) { memory.m_PivotWeight = marker; }
    AvatarMemory* operator&() { return &memory; }
    AvatarMemory memory;
};

std::vector<float> Times(const AvatarPlayback& playback)
{
    std::vector<float> times;
    for (const AvatarFrame& frame : playback.GetFrames())
        times.push_back(frame.m_CTime);
    return times;
}

TEST(AvatarPlayback, TheRequestedCountGivesNoLimitOrARingOfAtMost10000)
{
    const struct
    {
        int requested;
        int frameCount;
        bool warned;
    } cases[] = {{0, 0, false}, {-5, 0, false}, {1, 1, false}, {10000, 10000, false}, {10001, 10000, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        AvatarPlayback playback(kMemTempAlloc);
        LogCapture log;
        playback.Init(c.requested);
        EXPECT_EQ(c.frameCount, playback.GetFrameCount());
        EXPECT_EQ(size_t(c.frameCount), playback.GetFrames().size());
        EXPECT_EQ(c.warned ? 1 : 0, log.Count(kRingWarning));
        EXPECT_EQ(-1, playback.GetCursorIndex());
    }
}

TEST(AvatarPlayback, FramesAreTimedFromZeroAndAppendedWithoutALimit)
{
    AvatarPlayback playback(kMemTempAlloc);
    EXPECT_EQ(-1.0f, playback.CursorTime());
    EXPECT_EQ(-1.0f, playback.StartTime());
    EXPECT_EQ(-1.0f, playback.StopTime());
    playback.Init(0);
    Marked first(1), second(2);
    playback.RecordFrame(0.7f, &first);
    playback.RecordFrame(0.25f, &second);
    EXPECT_EQ((std::vector<float>{0.0f, 0.25f}), Times(playback));
    EXPECT_EQ(1.0f, playback.GetFrames()[0].m_AvatarMemory->m_PivotWeight);
    EXPECT_NE(&first.memory, playback.GetFrames()[0].m_AvatarMemory) << "a copy is kept";
    EXPECT_EQ(0.25f, playback.CursorTime());
    EXPECT_EQ(5, playback.NextIndex(4));
}

TEST(AvatarPlayback, ARingKeepsTheNewestFrames)
{
    AvatarPlayback playback(kMemTempAlloc);
    playback.Init(3);
    for (int i = 0; i < 5; ++i)
    {
        Marked memory{float(i)};
        playback.RecordFrame(1.0f, &memory);
    }
    EXPECT_EQ((std::vector<float>{3, 4, 2}), Times(playback));
    EXPECT_EQ(2, playback.GetStartIndex());
    EXPECT_EQ(1, playback.GetStopIndex());
    EXPECT_EQ(1, playback.GetCursorIndex());
    EXPECT_EQ(2.0f, playback.StartTime());
    EXPECT_EQ(4.0f, playback.StopTime());
    EXPECT_EQ(3.0f, playback.GetFrames()[0].m_AvatarMemory->m_PivotWeight);
    EXPECT_EQ(0, playback.NextIndex(2));

    // The walk goes from the oldest frame round to the newest.
    float time = 0;
    EXPECT_EQ(3.0f, playback.PlayFrame(3.5f, time)->m_PivotWeight);
    EXPECT_EQ(3.0f, time);
    EXPECT_EQ(0, playback.GetCursorIndex());
    EXPECT_EQ(4.0f, playback.PlayFrame(100, time)->m_PivotWeight);
}

TEST(AvatarPlayback, PlayFrameChoosesTheLastFrameNotLaterThanTheTime)
{
    AvatarPlayback playback(kMemTempAlloc);
    playback.Init(0);
    float time = 99;
    EXPECT_EQ(nullptr, playback.PlayFrame(1, time));
    EXPECT_EQ(99.0f, time);
    for (int i = 0; i < 3; ++i)
    {
        Marked memory{float(i)};
        playback.RecordFrame(1.0f, &memory);
    }
    const struct
    {
        float requested;
        float chosen;
    } cases[] = {{1.5f, 1}, {1, 1}, {-3, 0}, {7, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        AvatarMemory* memory = playback.PlayFrame(c.requested, time);
        ASSERT_NE(nullptr, memory);
        EXPECT_EQ(c.chosen, memory->m_PivotWeight);
        EXPECT_EQ(c.chosen, time);
        EXPECT_EQ(c.chosen, playback.CursorTime());
    }
    // Recording on from a cursor moved back overwrites the frames after it.
    playback.PlayFrame(0, time);
    Marked again(9);
    playback.RecordFrame(0.5f, &again);
    EXPECT_EQ((std::vector<float>{0, 0.5f, 2}), Times(playback));
    EXPECT_EQ(1, playback.GetStopIndex());
}

TEST(AvatarPlayback, RecordingNeedsInitAgainAfterClear)
{
    AvatarPlayback playback(kMemTempAlloc);
    Marked memory(1);
    {
        LogCapture log;
        playback.RecordFrame(1, &memory);
        EXPECT_EQ(1, log.Count(kNoInitWarning));
        EXPECT_TRUE(playback.GetFrames().empty());
    }
    playback.Init(2);
    playback.RecordFrame(1, &memory);
    playback.RecordFrame(1, &memory);
    playback.Clear();
    EXPECT_TRUE(playback.GetFrames().empty());
    float time = 5;
    EXPECT_EQ(nullptr, playback.PlayFrame(0, time));
    EXPECT_EQ(-1.0f, playback.CursorTime());
    EXPECT_EQ(-1.0f, playback.StartTime());
    EXPECT_EQ(-1.0f, playback.StopTime());
    LogCapture log;
    playback.RecordFrame(1, &memory);
    EXPECT_EQ(1, log.Count(kNoInitWarning));
    playback.Init(0);
    playback.RecordFrame(1, &memory);
    EXPECT_EQ(0.0f, playback.CursorTime());
}
} // namespace
