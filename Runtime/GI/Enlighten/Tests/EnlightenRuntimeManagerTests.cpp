// The runtime manager's life cycle: the worker count from the CPU usage, the
// update manager it prepares, and when the worker settings reach the kit.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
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
    // The count is the percentage of the processors, rounded down and kept between 1 and their
    // number. 25% of 15 is 3.75 and gives 3, 99% of 16 is 15.84 and gives 15, and 25% of 2 is 0.5,
    // which is raised to 1. NaN also gives 1.
    const Case cases[] = {
        {0.0f, 16, 1},   {25.0f, 16, 4}, {25.0f, 15, 3},  {100.0f, 16, 16}, {150.0f, 16, 16},
        {-10.0f, 16, 1}, {50.0f, 1, 1},  {99.0f, 16, 15}, {25.0f, 2, 1},    {std::numeric_limits<float>::quiet_NaN(), 8, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.threads, EnlightenRuntimeManager::ComputeWorkerThreadCount(c.usage, c.processors)) << c.usage << " of " << c.processors;
}

// Publishes a recording device and lightmap settings, then creates the runtime manager. No update
// manager exists yet: a test sets its options first and then triggers the preparation.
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
        // The manager goes first, while the settings and the device it uses are still published.
        // The global pointers are cleared afterwards because `device` and `objects` die with the
        // fixture.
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
    // The first request prepares the update manager, so the CPU usage has to be set before it.
    HLRTManager* kit = EnlightenRuntimeManager::GetUpdateManager();
    ASSERT_NE(nullptr, kit);
    // Compared with the manager's own answer and not a fixed number, since the count depends on
    // the machine's processors.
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
    // Commands are queued; the applied properties can be read only after the queue has been
    // flushed.
    kit->FlushCommands();
    EXPECT_EQ(2.0f, kit->GetAppliedWorkerProperties().m_IndirectOutputScale);
    // The threshold is converted on the way: 1 in the settings reaches the kit as 0.2.
    EXPECT_EQ(0.2f, kit->GetAppliedWorkerProperties().m_ChangeThreshold);

    struct Step
    {
        const char* what;
        float bounceScale;
        bool force;
        int sends;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The order matters, as each step is compared with what the one before it sent. NaN never
    // equals itself, so it counts as a change each time and is sent again.
    const Step steps[] = {
        {"unchanged", 0.5f, false, 0}, {"changed", 0.75f, false, 1}, {"unchanged again", 0.75f, false, 0},
        {"forced", 0.75f, true, 1},    {"NaN", nan, false, 1},       {"NaN again", nan, false, 1},
    };
    for (const Step& step : steps)
    {
        gi.m_BounceScale = step.bounceScale;
        // The command counts only grow, so each step looks at the difference from here.
        const int properties = kit->GetCommandCount(Enlighten::kCommandSetWorkerProperties);
        const int counters = kit->GetCommandCount(Enlighten::kCommandSetAllUpdateCounters);
        // True even when nothing had to be sent.
        EXPECT_TRUE(manager.SetWorkerProperties(step.force)) << step.what;
        EXPECT_EQ(step.sends, kit->GetCommandCount(Enlighten::kCommandSetWorkerProperties) - properties) << step.what;
        // The update counters are set along with the properties, once for each send.
        EXPECT_EQ(step.sends, kit->GetCommandCount(Enlighten::kCommandSetAllUpdateCounters) - counters) << step.what;
    }
}

TEST_F(RuntimeManagerTest, PreparingAgainReplacesTheUpdateManager)
{
    EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();
    ASSERT_TRUE(manager.Prepare());
    settings->m_RuntimeCPUUsage = 100;
    ASSERT_TRUE(manager.Prepare());
    // Read through the manager, since a pointer taken before the second Prepare would name the
    // replaced object.
    EXPECT_EQ(EnlightenRuntimeManager::GetWantedWorkerThreadCount(),
              manager.m_UpdateManager->GetProperties().m_ThreadGroup->GetNumThreads());
}
} // namespace

namespace
{
TEST_F(RuntimeManagerTest, TheManagerIsPublishedAsTheSceneClientAndTheEngineInterface)
{
    EnlightenRuntimeManager* manager = EnlightenRuntimeManager::Get();
    ASSERT_TRUE(EnlightenRuntimeManager::IsAvailable());
    // The manager has several base classes, whose pointers may differ in address, so each check
    // casts to the base that was published.
    EXPECT_EQ(static_cast<IEnlighten*>(manager), GetIEnlighten());
    ASSERT_TRUE(GISceneManager::IsAvailable());
    const GIClientList& clients = GISceneManager::Get()->GetClients();
    ASSERT_EQ(1u, clients.size());
    EXPECT_EQ(static_cast<GISceneManagerClient*>(manager), clients[0]);
    EXPECT_EQ(3, manager->GetClientProcessingOrder());
    EXPECT_EQ(1, manager->GetLightmapType());
    EXPECT_TRUE(manager->IsDone());
    // With no system loaded there is nothing to update for any renderer.
    EXPECT_FALSE(manager->ScheduleMaterialUpdate(5));

    EnlightenRuntimeManager::CleanupClass();
    EXPECT_FALSE(EnlightenRuntimeManager::IsAvailable());
    EXPECT_EQ(nullptr, GetIEnlighten());
    EXPECT_FALSE(GISceneManager::IsAvailable());
    // TearDown cleans the class up once more, so it gets a live manager to work on.
    EnlightenRuntimeManager::InitializeClass();
}

TEST_F(RuntimeManagerTest, SwitchesFollowTheGISettings)
{
    struct Case
    {
        bool baking, baked, realtime, playing;
        int filter, flags;
    };
    // The filter is 7 while baking or with baked lightmaps off; otherwise it is 4 with real-time
    // GI and 0 without. The flags are 0 in the cases without real-time GI, 120 with it while the
    // world plays, and 124 when it does not.
    const Case cases[] = {
        {false, true, true, true, 4, 120}, {false, true, true, false, 4, 124}, {false, false, true, true, 7, 120},
        {false, true, false, true, 0, 0},  {true, true, false, true, 7, 0},    {false, false, false, false, 7, 0},
    };
    EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();
    GISettings& gi = settings->GetGISettingsMutable();
    // Global state that outlives the fixture, so it is saved here and put back after the loop.
    const bool wasPlaying = IsWorldPlaying();
    for (const Case& c : cases)
    {
        manager.SetIsBakingLightmaps(c.baking);
        gi.m_EnableBakedLightmaps = c.baked;
        gi.m_EnableRealtimeLightmaps = c.realtime;
        SetIsWorldPlaying(c.playing);
        EXPECT_EQ(c.filter, manager.GetLightsTypeFilter()) << c.baking << c.baked << c.realtime;
        EXPECT_EQ(c.flags, manager.GetCallbackFlags()) << c.baking << c.baked << c.realtime << c.playing;
    }
    SetIsWorldPlaying(wasPlaying);
    manager.SetIsBakingLightmaps(false);
}

TEST_F(RuntimeManagerTest, AnEmptyManagerIsConvergedWithoutAnUpdate)
{
    EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();
    EXPECT_TRUE(manager.IsConverged());
    manager.UpdateUntilLightingHasConverged();
    // With nothing loaded, waiting for convergence returns without even preparing the kit, and
    // synchronous mode is not left on.
    EXPECT_EQ(nullptr, manager.m_UpdateManager);
    EXPECT_FALSE(manager.m_SynchronousMode);
}

TEST_F(RuntimeManagerTest, ACpuUsageChangeRemakesTheUpdateManagerAtTheNextUpdate)
{
    EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();
    settings->m_RuntimeCPUUsage = 0;
    // The first update prepares the update manager, with one thread for a usage of 0.
    manager.PostUpdate();
    ASSERT_NE(nullptr, manager.m_UpdateManager);
    EXPECT_EQ(1, manager.m_WorkerThreadCount);
    const int properties = manager.m_UpdateManager->GetCommandCount(Enlighten::kCommandSetWorkerProperties);
    manager.PostUpdate();
    // An update with unchanged settings neither remakes the update manager nor sends the
    // properties again.
    EXPECT_EQ(properties, manager.m_UpdateManager->GetCommandCount(Enlighten::kCommandSetWorkerProperties));
    settings->m_RuntimeCPUUsage = 100;
    // Changing the setting has no effect by itself; the next update notices that the wanted thread
    // count differs.
    manager.PostUpdate();
    EXPECT_EQ(EnlightenRuntimeManager::GetWantedWorkerThreadCount(), manager.m_WorkerThreadCount);
    EXPECT_EQ(manager.m_WorkerThreadCount, manager.m_UpdateManager->GetProperties().m_ThreadGroup->GetNumThreads());
}
} // namespace
