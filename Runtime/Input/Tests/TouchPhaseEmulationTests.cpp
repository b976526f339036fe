// Touch phase emulation: phases over frames for a press, drag and release,
// tap counts and their expiry, finger ids, and refused events.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Input/TouchPhaseEmulation.h"

namespace
{
// Every emulator of the process shares the multi-tap radius of the first
// dpi asked: 160 dpi gives about 25 pixels.
const float kDpi = 160.0f;

class TouchPhaseEmulationTest : public ::testing::Test
{
protected:
    // Time in milliseconds.
    void Add(int pointer, float x, float y, TouchPhase phase, long long ms)
    {
        m_Touches.AddTouchEvent(pointer, x, y, phase, ms, kTimeUnitMilliseconds);
    }
    // The touches the frame reports.
    std::vector<Touch> Read()
    {
        m_Touches.PreprocessTouches();
        std::vector<Touch> touches(m_Touches.GetTouchCount());
        for (size_t i = 0; i < touches.size(); ++i)
            EXPECT_TRUE(m_Touches.GetTouch(i, touches[i]));
        Touch past;
        EXPECT_FALSE(m_Touches.GetTouch(touches.size(), past));
        return touches;
    }
    void EndFrame() { m_Touches.PostprocessTouches(); }

    TouchPhaseEmulation m_Touches{kDpi, false};
};

TEST_F(TouchPhaseEmulationTest, PressDragAndRelease)
{
    Add(0, 100.0f, 200.0f, kTouchBegan, 1000);
    Add(0, 140.0f, 200.0f, kTouchMoved, 1010); // right after began: still began this frame
    std::vector<Touch> frame = Read();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kTouchBegan, frame[0].phase);
    EXPECT_EQ(0, frame[0].fingerId);
    EXPECT_EQ(1, frame[0].tapCount);
    EXPECT_EQ(100.0f, frame[0].startPosition.x);
    EXPECT_EQ(140.0f, frame[0].position.x);
    EndFrame();

    frame = Read();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kTouchStationary, frame[0].phase);
    EXPECT_EQ(0.0f, frame[0].deltaPosition.x);
    EndFrame();

    // Less than half a pixel leaves the touch stationary.
    Add(0, 140.3f, 200.0f, kTouchMoved, 1040);
    EXPECT_EQ(kTouchStationary, Read()[0].phase);
    Add(0, 150.3f, 204.0f, kTouchMoved, 1060);
    frame = Read();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kTouchMoved, frame[0].phase);
    EXPECT_NEAR(10.0f, frame[0].deltaPosition.x, 1e-4f);
    EXPECT_NEAR(4.0f, frame[0].deltaPosition.y, 1e-4f);
    EXPECT_NEAR(0.02f, frame[0].deltaTime, 1e-6f);
    EXPECT_EQ(1u, m_Touches.GetActiveTouchCount());
    EndFrame();

    Add(0, 150.3f, 204.0f, kTouchEnded, 1100);
    frame = Read();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kTouchEnded, frame[0].phase);
    EXPECT_EQ(0u, m_Touches.GetActiveTouchCount());
    EndFrame();
    EXPECT_TRUE(Read().empty());

    // Events of a pointer without a touch are dropped.
    Add(0, 1.0f, 1.0f, kTouchMoved, 1200);
    Add(3, 1.0f, 1.0f, kTouchEnded, 1200);
    EXPECT_TRUE(Read().empty());
}

TEST_F(TouchPhaseEmulationTest, ATapWithinOneFrameIsReportedAsBeganThenEnded)
{
    Add(0, 10.0f, 10.0f, kTouchBegan, 0);
    Add(0, 10.0f, 10.0f, kTouchEnded, 5);
    std::vector<Touch> frame = Read();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kTouchBegan, frame[0].phase);
    EndFrame();
    frame = Read();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kTouchEnded, frame[0].phase);
    EndFrame();
    EXPECT_TRUE(Read().empty());
}

TEST_F(TouchPhaseEmulationTest, TapCountsGrowForQuickTapsAtOneSpot)
{
    const struct
    {
        long long gapAfterEnd; // ms
        float dx;
        int tapCount;
    } cases[] = {
        {100, 0.0f, 2},                  // quick, same spot
        {100, 10.0f, 2},                 // within 0.4 cm
        {100, 40.0f, 1},                 // too far
        {149, 0.0f, 2},  {200, 0.0f, 1}, // the ended touch has expired
    };
    long long t = 0;
    for (const auto& c : cases)
    {
        t += 10000; // earlier touches have long expired
        Add(0, 50.0f, 50.0f, kTouchBegan, t);
        EndFrame();
        Add(0, 50.0f, 50.0f, kTouchEnded, t + 50);
        EndFrame();
        EndFrame();
        Add(0, 50.0f + c.dx, 50.0f, kTouchBegan, t + 50 + c.gapAfterEnd);
        const std::vector<Touch> frame = Read();
        ASSERT_EQ(1u, frame.size()) << c.gapAfterEnd << " " << c.dx;
        EXPECT_EQ(c.tapCount, frame[0].tapCount) << c.gapAfterEnd << " " << c.dx;
        EXPECT_EQ(0, frame[0].fingerId);
        EndFrame();
        Add(0, 50.0f, 50.0f, kTouchEnded, t + 500);
        EndFrame();
    }

    // Time stamps in nanoseconds convert the same way.
    m_Touches.InitTouches();
    m_Touches.AddTouchEvent(0, 5.0f, 5.0f, kTouchBegan, 1000000000LL, kTimeUnitNanoseconds);
    EndFrame();
    m_Touches.AddTouchEvent(0, 5.0f, 5.0f, kTouchEnded, 1050000000LL, kTimeUnitNanoseconds);
    EndFrame();
    m_Touches.AddTouchEvent(0, 5.0f, 5.0f, kTouchBegan, 1149000000LL, kTimeUnitNanoseconds);
    EXPECT_EQ(2, Read()[0].tapCount);
    EXPECT_EQ(2, m_Touches.CalculateTapCount(1149000, Vector2f(5.0f, 5.0f)));
}

TEST_F(TouchPhaseEmulationTest, ADoubleTapInOneFrameIsReportedOnceWithTheHigherCount)
{
    Add(0, 30.0f, 30.0f, kTouchBegan, 0);
    Add(0, 30.0f, 30.0f, kTouchEnded, 10);
    Add(0, 31.0f, 30.0f, kTouchBegan, 20);
    Add(0, 31.0f, 30.0f, kTouchEnded, 30);
    std::vector<Touch> frame = Read();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(2, frame[0].tapCount);
    EXPECT_EQ(0, frame[0].fingerId);
    EXPECT_EQ(kTouchBegan, frame[0].phase);
    EndFrame();
    frame = Read();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kTouchEnded, frame[0].phase);
}

TEST_F(TouchPhaseEmulationTest, FingerIdsStaySmall)
{
    Add(5, 10.0f, 10.0f, kTouchBegan, 0);
    Add(9, 300.0f, 10.0f, kTouchBegan, 0);
    std::vector<Touch> frame = Read();
    ASSERT_EQ(2u, frame.size());
    EXPECT_EQ(0, frame[0].fingerId);
    EXPECT_EQ(1, frame[1].fingerId);
    EndFrame();
    Add(5, 10.0f, 10.0f, kTouchEnded, 20);
    EndFrame();
    // After the ended touch expires its id (and its slot) is free again.
    Add(7, 600.0f, 10.0f, kTouchBegan, 400);
    frame = Read();
    ASSERT_EQ(2u, frame.size());
    EXPECT_EQ(0, frame[0].fingerId);
    EXPECT_EQ(600.0f, frame[0].position.x);
    EXPECT_EQ(1, frame[1].fingerId);
    EndFrame();

    // A cancel finishes every other live touch in the next frame.
    Add(9, 300.0f, 10.0f, kTouchCanceled, 420);
    frame = Read();
    ASSERT_EQ(2u, frame.size());
    EXPECT_EQ(kTouchStationary, frame[0].phase);
    EXPECT_EQ(kTouchCanceled, frame[1].phase);
    EndFrame();
    frame = Read();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kTouchCanceled, frame[0].phase);
    EXPECT_EQ(0u, m_Touches.GetActiveTouchCount());
}

TEST_F(TouchPhaseEmulationTest, RefusedEvents)
{
    // More than 32 touches at once: the extra ones are dropped.
    for (int pointer = 0; pointer < 40; ++pointer)
        Add(pointer, 100.0f * pointer, 0.0f, kTouchBegan, 0);
    EXPECT_EQ(32u, Read().size());
    m_Touches.InitTouches();

    // Negative pointers, time units below one and unknown phases.
    Add(-1, 0.0f, 0.0f, kTouchBegan, 0);
    m_Touches.AddTouchEvent(0, 0.0f, 0.0f, kTouchBegan, 0, static_cast<TimeUnit>(0));
    Add(0, 0.0f, 0.0f, static_cast<TouchPhase>(7), 0);
    EXPECT_TRUE(Read().empty());

    // Without multi-touch only pointer 0 counts; a single-touch device never
    // turns it on.
    m_Touches.SetMultiTouchEnabled(false);
    Add(1, 0.0f, 0.0f, kTouchBegan, 0);
    EXPECT_TRUE(Read().empty());
    Add(0, 0.0f, 0.0f, kTouchBegan, 0);
    EXPECT_EQ(1u, Read().size());

    TouchPhaseEmulation single(kDpi, true);
    EXPECT_FALSE(single.IsMultiTouchEnabled());
    single.SetMultiTouchEnabled(true);
    EXPECT_FALSE(single.IsMultiTouchEnabled());
    single.AddTouchEvent(1, 0.0f, 0.0f, kTouchBegan, 0, kTimeUnitMilliseconds);
    EXPECT_EQ(0u, single.GetTouchCount());
}
} // namespace
