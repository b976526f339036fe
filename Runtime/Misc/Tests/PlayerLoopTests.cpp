// The frame's pacing rules: the target frame rate from the scripts' value and
// the quality level's vSyncCount, and when the frame sleeps.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
// Quality settings and a time manager in their context slots for the test;
// the previous occupants come back afterwards.
class PlayerLoopPacingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(nullptr, GetScreenManagerPtr()) << "a screen manager would supply its refresh rate";
        m_PreviousQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
        m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        m_Quality = static_cast<QualitySettings*>(Object::Produce(CLASS_QualitySettings, 0, kMemBaseObject, kCreateRegistered));
        m_Time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
        ASSERT_NE(nullptr, m_Quality);
        ASSERT_NE(nullptr, m_Time);
        m_Quality->Reset();
        m_Time->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_PreviousRate = GetTargetFrameRate();
        s_Now = 100.0;
        s_Sleeps = 0;
        TimeManager::SetClockForTesting(&Clock, &Sleep);
    }
    void TearDown() override
    {
        TimeManager::SetClockForTesting(nullptr, nullptr);
        SetTargetFrameRate(m_PreviousRate);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_PreviousQuality);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
        DestroySingleObject(m_Quality);
        DestroySingleObject(m_Time);
    }

    // A frame whose own work takes 1 ms.
    static void Frame()
    {
        s_Now += 0.001;
        PlayerUpdateTime();
    }

    void SetVSyncCount(int count) { m_Quality->GetQualitySettingsMutable()[m_Quality->GetCurrentIndex()].vSyncCount = count; }

    // A clock that moves only when the frame sleeps.
    static double Clock() { return s_Now; }
    static void Sleep(double seconds)
    {
        ++s_Sleeps;
        s_Now += seconds;
    }
    static double s_Now;
    static int s_Sleeps;

    QualitySettings* m_Quality = nullptr;
    TimeManager* m_Time = nullptr;
    Object* m_PreviousQuality = nullptr;
    Object* m_PreviousTime = nullptr;
    int m_PreviousRate = -1;
};
double PlayerLoopPacingTest::s_Now = 0.0;
int PlayerLoopPacingTest::s_Sleeps = 0;

TEST_F(PlayerLoopPacingTest, TargetFrameRateFollowsScriptsAndVSync)
{
    struct Case
    {
        int vSyncCount;
        int targetFrameRate;
        float expected;
    };
    const Case cases[] = {
        {0, -1, 1000.0f},
        {0, 0, 1000.0f},
        {0, 2000, 1000.0f},
        {0, 30, 30.0f},
        {0, 1000, 1000.0f},
        // Without a refresh rate reported, 60 Hz is assumed.
        {1, 30, 60.0f},
        {2, -1, 30.0f},
        {4, 500, 15.0f},
    };
    for (const Case& c : cases)
    {
        SetVSyncCount(c.vSyncCount);
        SetTargetFrameRate(c.targetFrameRate);
        EXPECT_EQ(c.vSyncCount, GetWantedVSyncCount());
        EXPECT_FLOAT_EQ(c.expected, GetActualTargetFrameRate()) << c.vSyncCount << " " << c.targetFrameRate;
    }

    // Without quality settings only the scripts' rate counts.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    SetTargetFrameRate(45);
    EXPECT_EQ(0, GetWantedVSyncCount());
    EXPECT_FLOAT_EQ(45.0f, GetActualTargetFrameRate());
}

TEST_F(PlayerLoopPacingTest, FrameSleepsOnlyWhenTheDeviceDoesNotSync)
{
    ASSERT_EQ(4, GetMaxSupportedVSyncCount());
    struct Case
    {
        int vSyncCount;
        bool sleeps;
    };
    // 1 to 4: the buffer swap paces the frame; 5 is beyond the device.
    const Case cases[] = {{0, true}, {1, false}, {2, false}, {4, false}, {5, true}};
    SetTargetFrameRate(50);
    for (const Case& c : cases)
    {
        SetVSyncCount(c.vSyncCount);
        const int frame = m_Time->GetFrameCount();
        s_Sleeps = 0;
        Frame();
        Frame();
        EXPECT_EQ(c.sleeps, s_Sleeps > 0) << c.vSyncCount;
        EXPECT_EQ(frame + 2, m_Time->GetFrameCount()) << c.vSyncCount;
    }

    // Paced at 50 per second, a frame lasts 1/50 s less the 0.1 ms margin.
    SetVSyncCount(0);
    Frame();
    const double start = s_Now;
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_NEAR(10 * (1.0 / 50.0 - 0.0001), s_Now - start, 1e-9);
}
} // namespace
