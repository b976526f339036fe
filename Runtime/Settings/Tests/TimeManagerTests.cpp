// The game clock driven by a fake real-time clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/LogCapture.h"

namespace
{
double s_Now = 0.0;
// Added to the clock at every read, so that busy-waits see time pass.
double s_TickPerRead = 0.0;
std::vector<double> s_Sleeps;

double FakeClock()
{
    s_Now += s_TickPerRead;
    return s_Now;
}

void FakeSleep(double seconds)
{
    s_Sleeps.push_back(seconds);
    s_Now += seconds;
}

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Now = 100.0;
        s_TickPerRead = 0.0;
        s_Sleeps.clear();
        TimeManager::SetClockForTesting(FakeClock, FakeSleep);
        m_Time = new TimeManager(kMemBaseObject, kCreateRegistered);
    }
    void TearDown() override
    {
        delete m_Time;
        TimeManager::SetClockForTesting(nullptr, nullptr);
    }

    // One frame of `seconds` real time, then the fixed steps it makes due.
    int Frame(double seconds)
    {
        s_Now += seconds;
        m_Time->Update();
        int steps = 0;
        while (m_Time->StepFixedTime())
            ++steps;
        return steps;
    }

    TimeManager* m_Time = nullptr;
};

TEST_F(TimeManagerTest, RestartsWithANotedFrameThenANominalOne)
{
    // Notes the real time only; the first fixed step after a reset runs at time 0.
    EXPECT_EQ(1, Frame(5.0));
    EXPECT_EQ(0.0, m_Time->GetFrameTime());
    EXPECT_EQ(0.0, m_Time->GetFixedTime());
    EXPECT_EQ(1, m_Time->GetFrameCount());

    m_Time->SetTimeScale(2.0f);
    Frame(5.0);
    EXPECT_FLOAT_EQ(0.04f, m_Time->GetDeltaTime());
    EXPECT_DOUBLE_EQ(2.0 * 0.02f, m_Time->GetFrameTime());
    EXPECT_FLOAT_EQ(1.0f / 0.04f, m_Time->GetInvDeltaTime());
    EXPECT_DOUBLE_EQ(5.0, m_Time->GetUnscaledDeltaTime());
    EXPECT_DOUBLE_EQ(10.0, m_Time->GetRealtimeStartOfFrame());
}

TEST_F(TimeManagerTest, ALongFrameIsClampedAndCaughtUpInFixedSteps)
{
    m_Time->Update();
    Frame(0.02); // first frame after the pause: 0.02
    Frame(0.0);  // settles the fixed clock with the frame clock
    const double before = m_Time->GetFrameTime();
    const double fixedBefore = m_Time->GetFixedTime();

    const int steps = Frame(2.0);
    EXPECT_NEAR(before + 1.0f / 3.0f, m_Time->GetFrameTime(), 1e-9);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, m_Time->GetDeltaTime());
    EXPECT_TRUE(steps == 16 || steps == 17) << steps;
    // The fixed clock never runs ahead of the frame clock and lags it by less than a step.
    EXPECT_LE(m_Time->GetFixedTime(), m_Time->GetFrameTime());
    EXPECT_GT(m_Time->GetFixedTime() + 0.02f, m_Time->GetFrameTime());
    EXPECT_NEAR(fixedBefore + steps * 0.02, m_Time->GetFixedTime(), 1e-6);
    // After the steps the scripts see the frame clock again.
    EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
    EXPECT_EQ(m_Time->GetFrameTime(), m_Time->GetCurTime());
    // No debt: the next short frame advances by its own length only.
    Frame(0.01);
    EXPECT_NEAR(0.01, m_Time->GetDeltaTime(), 1e-6);
}

TEST_F(TimeManagerTest, FixedStepsMakeTheFixedClockActive)
{
    m_Time->Update();
    Frame(0.02);
    s_Now += 0.05;
    m_Time->Update();
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_TRUE(m_Time->IsUsingFixedTimeStep());
    EXPECT_EQ(m_Time->GetFixedTime(), m_Time->GetCurTime());
    EXPECT_FLOAT_EQ(0.02f, m_Time->GetDeltaTime());
}

TEST_F(TimeManagerTest, CaptureFramerateAdvancesAFixedAmountWhateverTheRealTime)
{
    m_Time->SetCaptureFramerate(25);
    for (double real : {0.0, 3.0, 0.001, 0.5})
    {
        const double before = m_Time->GetFrameTime();
        Frame(real);
        EXPECT_FLOAT_EQ(0.04f, static_cast<float>(m_Time->GetFrameTime() - before)) << real;
        EXPECT_FLOAT_EQ(0.04f, m_Time->GetDeltaTime());
    }
    EXPECT_NEAR(0.16, m_Time->GetFrameTime(), 1e-6);
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsTheGameClockButNotRealTime)
{
    m_Time->Update();
    Frame(0.02);
    Frame(0.0);
    m_Time->SetTimeScale(0.0f);
    const double fixedBefore = m_Time->GetFixedTime();
    const double before = m_Time->GetFrameTime();
    EXPECT_EQ(0, Frame(0.1));
    EXPECT_EQ(0.0f, m_Time->GetDeltaTime());
    EXPECT_EQ(before, m_Time->GetFrameTime());
    EXPECT_EQ(fixedBefore, m_Time->GetFixedTime());
    EXPECT_NEAR(0.1, m_Time->GetUnscaledDeltaTime(), 1e-9);
}

TEST_F(TimeManagerTest, TimeScaleOneFollowsRealTimeExactly)
{
    m_Time->Update();
    Frame(0.02);
    const double origin = m_Time->GetFrameTime();
    const double start = s_Now;
    for (int i = 0; i < 1000; ++i)
        Frame(0.0123456789);
    EXPECT_DOUBLE_EQ(origin + (s_Now - start), m_Time->GetFrameTime());
}

TEST_F(TimeManagerTest, SmoothedDeltaFollowsTheDeltaAfterARestart)
{
    m_Time->Update();
    Frame(0.02);
    // Right after the restart the smoothed value equals the delta.
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), m_Time->GetSmoothDeltaTime());
    for (int i = 0; i < 60; ++i)
        Frame(0.1);
    EXPECT_NEAR(0.1, m_Time->GetSmoothDeltaTime(), 1e-3);
}

TEST_F(TimeManagerTest, LevelLoadRestartsAndOffsetsTheLevelTime)
{
    m_Time->Update();
    Frame(0.02);
    Frame(0.1);
    m_Time->DidFinishLoadingLevel();
    EXPECT_NEAR(0.0, m_Time->GetTimeSinceLevelLoad(), 1e-12);
    const double before = m_Time->GetFrameTime();
    Frame(3.0); // noted only
    EXPECT_EQ(before, m_Time->GetFrameTime());
    Frame(3.0); // nominal step
    EXPECT_FLOAT_EQ(0.02f, m_Time->GetDeltaTime());
    EXPECT_NEAR(0.02, m_Time->GetTimeSinceLevelLoad(), 1e-6);
}

TEST_F(TimeManagerTest, SetTimeScaleAcceptsOnlyZeroToHundred)
{
    const struct
    {
        float value;
        float expected;
        bool refused;
    } cases[] = {{100.0f, 100.0f, false}, {100.5f, 100.0f, true}, {-1.0f, 100.0f, true}, {0.0f, 0.0f, false}, {NAN, 0.0f, true}};
    for (const auto& c : cases)
    {
        LogCapture console(LogCapture::kConsole);
        m_Time->SetTimeScale(c.value);
        EXPECT_EQ(c.expected, m_Time->GetTimeScale()) << c.value;
        const std::vector<std::string> lines = console.Lines();
        ASSERT_EQ(c.refused ? 1u : 0u, lines.size()) << c.value;
        if (c.refused)
        {
            EXPECT_NE(std::string::npos, lines[0].find("Time.timeScale is out of range. Needs to be between 0 and 100."));
        }
    }
}

TEST_F(TimeManagerTest, FixedAndMaximumStepsAreClamped)
{
    m_Time->SetFixedDeltaTime(0.0f);
    EXPECT_FLOAT_EQ(0.0001f, m_Time->GetFixedDeltaTime());
    EXPECT_FLOAT_EQ(1.0f / 3.0f, m_Time->GetMaximumDeltaTime());
    m_Time->SetFixedDeltaTime(20.0f);
    EXPECT_FLOAT_EQ(10.0f, m_Time->GetFixedDeltaTime());
    EXPECT_FLOAT_EQ(10.0f, m_Time->GetMaximumDeltaTime());
    m_Time->SetMaximumDeltaTime(1.0f);
    EXPECT_FLOAT_EQ(10.0f, m_Time->GetMaximumDeltaTime());
}

TEST_F(TimeManagerTest, SyncSleepsForTheRestOfTheFrame)
{
    m_Time->Sync(60.0f); // starts the cadence
    const double start = m_Time->GetLastSyncEnd();
    s_Now += 0.005;
    s_TickPerRead = 1e-6;
    m_Time->Sync(60.0f);
    ASSERT_EQ(1u, s_Sleeps.size());
    EXPECT_NEAR(1.0 / 60.0 - 0.0001 - 0.005, s_Sleeps[0], 1e-5);
    // Fixed cadence: the end is one frame after the previous end, not "now".
    EXPECT_DOUBLE_EQ(start + (1.0 / 60.0 - 0.0001), m_Time->GetLastSyncEnd());

    // A frame longer than the target neither sleeps nor spins.
    s_Now += 0.1;
    m_Time->Sync(60.0f);
    EXPECT_EQ(1u, s_Sleeps.size());
}

TEST_F(TimeManagerTest, SyncGivesUpWhenTheClockStops)
{
    m_Time->Sync(60.0f);
    s_Now += 0.001;
    // The fake sleep advances the clock but the spin sees it frozen short of the goal.
    TimeManager::SetClockForTesting(FakeClock, [](double) {});
    m_Time->Sync(60.0f);
    EXPECT_DOUBLE_EQ(s_Now, m_Time->GetLastSyncEnd());
}

TEST_F(TimeManagerTest, AStoredStepThatDoesNotAdvanceRunsNoCatchUp)
{
    for (float step : {0.0f, -1.0f, NAN})
    {
        // "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale".
        const float fields[] = {step, 1.0f / 3.0f, 1.0f};
        dynamic_array<UInt8> bytes(kMemTempAlloc);
        bytes.resize_uninitialized(sizeof(fields));
        std::memcpy(bytes.data(), fields, sizeof(fields));
        ReadObjectFromVector(m_Time, bytes, kNoTransferInstructionFlags);
        m_Time->AwakeFromLoad(kAwakeLoadedFromDisk);
        m_Time->ResetTime(true);
        m_Time->Update();
        s_Now += 0.5;
        m_Time->Update();
        int steps = 0;
        while (m_Time->StepFixedTime() && steps < 100)
            ++steps;
        EXPECT_EQ(1, steps) << step; // only the first step after the reset
    }
}

TEST_F(TimeManagerTest, LoadedStepsAreMadeConsistent)
{
    m_Time->SetFixedDeltaTime(0.5f);
    m_Time->SetFixedDeltaTime(0.05f);
    m_Time->CheckConsistency();
    m_Time->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_FLOAT_EQ(0.5f, m_Time->GetMaximumDeltaTime());
    EXPECT_FLOAT_EQ(0.05f, m_Time->GetFixedDeltaTime());
}
} // namespace

namespace
{
// Reads the three stored fields as a file would hand them over.
void ReadStoredFields(TimeManager& time, float fixedStep, float maximumDelta, float timeScale)
{
    const float fields[] = {fixedStep, maximumDelta, timeScale};
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(sizeof(fields));
    std::memcpy(bytes.data(), fields, sizeof(fields));
    ReadObjectFromVector(&time, bytes, kNoTransferInstructionFlags);
}

TEST_F(TimeManagerTest, LoadedTimeScaleAndMaximumFollowTheSettersRules)
{
    const float inf = INFINITY;
    const struct
    {
        float maximumDelta, timeScale;
        float expectedMaximum, expectedScale;
        bool refused;
    } cases[] = {
        {0.5f, 0.0f, 0.5f, 0.0f, false},    {0.5f, 100.0f, 0.5f, 100.0f, false},   {0.5f, NAN, 0.5f, 1.0f, true},
        {0.5f, inf, 0.5f, 1.0f, true},      {0.5f, -inf, 0.5f, 1.0f, true},        {0.5f, 1e9f, 0.5f, 1.0f, true},
        {0.5f, -0.5f, 0.5f, 1.0f, true},    {NAN, 1.0f, 1.0f / 3.0f, 1.0f, false}, {inf, 1.0f, 1.0f / 3.0f, 1.0f, false},
        {0.001f, 1.0f, 0.02f, 1.0f, false},
    };
    for (const auto& c : cases)
    {
        ReadStoredFields(*m_Time, 0.02f, c.maximumDelta, c.timeScale);
        LogCapture console(LogCapture::kConsole);
        m_Time->CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectedMaximum, m_Time->GetMaximumDeltaTime()) << c.maximumDelta << " " << c.timeScale;
        EXPECT_EQ(c.expectedScale, m_Time->GetTimeScale()) << c.maximumDelta << " " << c.timeScale;
        const std::vector<std::string> lines = console.Lines();
        ASSERT_EQ(c.refused ? 1u : 0u, lines.size()) << c.maximumDelta << " " << c.timeScale;
        if (c.refused)
        {
            EXPECT_NE(std::string::npos, lines[0].find("Time.timeScale is out of range. Needs to be between 0 and 100."));
        }
    }
}

TEST_F(TimeManagerTest, FixedStepsOfOneFrameAreBounded)
{
    // Values that skipped the consistency pass: however far the frame clock
    // got (or whether it is a number at all), one frame makes a bounded
    // number of steps and the next frame starts without the debt.
    const float inf = INFINITY;
    const struct
    {
        float maximumDelta, timeScale;
    } cases[] = {{1.0f / 3.0f, NAN}, {1.0f / 3.0f, inf}, {1e30f, 100.0f}, {1.0f / 3.0f, 1e9f}};
    for (const auto& c : cases)
    {
        ReadStoredFields(*m_Time, 0.0001f, c.maximumDelta, c.timeScale);
        m_Time->AwakeFromLoad(kAwakeLoadedFromDisk);
        m_Time->ResetTime(true);
        m_Time->Update();
        Frame(0.02);
        const int bound = m_Time->GetMaxFixedStepsPerFrame();
        EXPECT_LE(bound, 1000000) << c.timeScale;
        int steps = 0;
        s_Now += 5.0;
        m_Time->Update();
        while (m_Time->StepFixedTime() && steps <= bound)
            ++steps;
        EXPECT_LE(steps, bound) << c.maximumDelta << " " << c.timeScale;
        EXPECT_FALSE(m_Time->StepFixedTime()) << c.timeScale;
    }
}

TEST_F(TimeManagerTest, AWakeUpEndsTheSyncWaitWithinOneSlice)
{
    m_Time->Sync(0.5f); // starts the cadence: the next wait is two seconds
    s_Now += 0.001;
    TimeManager::SetClockForTesting(FakeClock,
                                    [](double seconds)
                                    {
                                        FakeSleep(seconds);
                                        TimeManager::WakeFromFrameWait(); // a signal arrives during the sleep
                                    });
    m_Time->Sync(0.5f);
    ASSERT_EQ(1u, s_Sleeps.size());
    EXPECT_LE(s_Sleeps[0], 0.05);
    EXPECT_FALSE(TimeManager::IsFrameWaitWakeUpPending());

    // One wake-up ends one wait: the next frame is paced again.
    TimeManager::SetClockForTesting(FakeClock, FakeSleep);
    s_Sleeps.clear();
    const double start = m_Time->GetLastSyncEnd();
    s_Now += 0.001;
    s_TickPerRead = 1e-6;
    m_Time->Sync(0.5f);
    EXPECT_NEAR(2.0, s_Now - start, 0.01);
    EXPECT_EQ(40u, s_Sleeps.size()); // in slices

    // A wake-up that came before the wait ends it before it starts.
    TimeManager::WakeFromFrameWait();
    s_Sleeps.clear();
    s_Now += 0.001;
    m_Time->Sync(0.5f);
    EXPECT_TRUE(s_Sleeps.empty());
}
} // namespace
