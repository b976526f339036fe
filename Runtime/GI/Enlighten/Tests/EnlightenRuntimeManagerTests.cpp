// The runtime manager's life cycle: the worker count from the CPU usage, the
// update manager it prepares, and when the worker settings reach the kit.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/SceneTestSupport.h"

namespace
{
TEST(EnlightenRuntimeManager, WorkerCountFollowsTheCpuUsage)
{
    struct Case
    {
        float usage;
        int processors;
        int threads;
    };
    const Case cases[] = {
        {0.0f, 16, 1},   {25.0f, 16, 4}, {25.0f, 15, 3},  {100.0f, 16, 16}, {150.0f, 16, 16},
        {-10.0f, 16, 1}, {50.0f, 1, 1},  {99.0f, 16, 15}, {25.0f, 2, 1},    {std::numeric_limits<float>::quiet_NaN(), 8, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.threads, EnlightenRuntimeManager::ComputeWorkerThreadCount(c.usage, c.processors)) << c.usage << " of " << c.processors;
}

class RuntimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        settings = &objects.Make<LightmapSettings>(CLASS_LightmapSettings);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        EnlightenRuntimeManager::InitializeClass();
    }
    void TearDown() override
    {
        EnlightenRuntimeManager::CleanupClass();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }
    RecordingGfxDevice device;
    SceneTestObjects objects;
    LightmapSettings* settings = nullptr;
};

TEST_F(RuntimeManagerTest, PreparingMakesTheUpdateManagerWithTheWantedThreads)
{
    settings->m_RuntimeCPUUsage = 100;
    EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();
    HLRTManager* kit = EnlightenRuntimeManager::GetUpdateManager();
    ASSERT_NE(nullptr, kit);
    EXPECT_EQ(EnlightenRuntimeManager::GetWantedWorkerThreadCount(), manager.m_WorkerThreadCount);
    ASSERT_NE(nullptr, kit->GetProperties().m_ThreadGroup);
    EXPECT_EQ(manager.m_WorkerThreadCount, kit->GetProperties().m_ThreadGroup->GetNumThreads());
    EXPECT_EQ(&manager.m_TextureAllocator, kit->GetProperties().m_TextureAllocator);
    EXPECT_EQ(-1, kit->GetProperties().m_CommandThreadProcessor);
    EXPECT_EQ(1, kit->GetCommandCount(Enlighten::kCommandSetWorkerProperties));
    EXPECT_EQ(1, kit->GetCommandCount(Enlighten::kCommandSetAllUpdateCounters));
    // Obtaining it again does not prepare again.
    EXPECT_EQ(kit, EnlightenRuntimeManager::GetUpdateManager());
}

TEST_F(RuntimeManagerTest, WorkerSettingsReachTheKitOnlyWhenTheyChange)
{
    EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();
    GISettings& gi = settings->GetGISettingsMutable();
    gi.m_BounceScale = 0.5f;
    gi.m_IndirectOutputScale = 2.0f;
    gi.m_TemporalCoherenceThreshold = 1.0f;
    HLRTManager* kit = EnlightenRuntimeManager::GetUpdateManager();
    ASSERT_NE(nullptr, kit);
    kit->FlushCommands();
    EXPECT_EQ(2.0f, kit->GetAppliedWorkerProperties().m_IndirectOutputScale);
    EXPECT_EQ(0.2f, kit->GetAppliedWorkerProperties().m_ChangeThreshold);

    struct Step
    {
        const char* what;
        float bounceScale;
        bool force;
        int sends;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Step steps[] = {
        {"unchanged", 0.5f, false, 0}, {"changed", 0.75f, false, 1}, {"unchanged again", 0.75f, false, 0},
        {"forced", 0.75f, true, 1},    {"NaN", nan, false, 1},       {"NaN again", nan, false, 1},
    };
    for (const Step& step : steps)
    {
        gi.m_BounceScale = step.bounceScale;
        const int properties = kit->GetCommandCount(Enlighten::kCommandSetWorkerProperties);
        const int counters = kit->GetCommandCount(Enlighten::kCommandSetAllUpdateCounters);
        EXPECT_TRUE(manager.SetWorkerProperties(step.force)) << step.what;
        EXPECT_EQ(step.sends, kit->GetCommandCount(Enlighten::kCommandSetWorkerProperties) - properties) << step.what;
        EXPECT_EQ(step.sends, kit->GetCommandCount(Enlighten::kCommandSetAllUpdateCounters) - counters) << step.what;
    }
}

TEST_F(RuntimeManagerTest, PreparingAgainReplacesTheUpdateManager)
{
    EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();
    ASSERT_TRUE(manager.Prepare());
    settings->m_RuntimeCPUUsage = 100;
    ASSERT_TRUE(manager.Prepare());
    EXPECT_EQ(EnlightenRuntimeManager::GetWantedWorkerThreadCount(),
              manager.m_UpdateManager->GetProperties().m_ThreadGroup->GetNumThreads());
}
} // namespace
