// The GI scene manager with recording clients: which steps reach which
// client in which order, the workflow gate, what an update reports of the
// scene's lights and environment, the class's forwarders, and the state
// queries over the clients.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GI/GIHashes.h"
#include "Runtime/GI/GISceneManager.h"
#include "Runtime/GI/Tests/GITestSupport.h"

namespace
{
typedef std::vector<std::string> Log;

// A client that writes its name and the step into a log shared with the other clients, so one list
// shows the order across them. The log is held by reference and must outlive the calls. Its
// settings are public fields, which lets a test change them between or during updates.
class RecordingClient final : public GISceneManagerClient
{
public:
    RecordingClient(const std::string& name, Log& log, int order, int flags, bool active = true)
        : name(name), log(log), order(order), flags(flags), active(active)
    {
    }

    int GetClientProcessingOrder() const override { return order; }
    int GetCallbackFlags() override
    {
        // Counted so that tests can tell how often the manager asks, and that it does not ask
        // inactive clients.
        ++flagQueries;
        return flags;
    }
    bool IsDone() const override { return done; }
    void ClearIsDone() override { log.push_back(name + ":ClearIsDone"); }
    void SceneLoadedRuntime(const std::string& scene) override { log.push_back(name + ":SceneLoadedRuntime:" + scene); }
    void OnEnterPlayMode() override { log.push_back(name + ":OnEnterPlayMode"); }
    void OnLeavePlayMode() override { log.push_back(name + ":OnLeavePlayMode"); }
    void PreUpdate() override
    {
        log.push_back(name + ":PreUpdate");
        // Runs while the manager is in the middle of an update, after the step is logged, so a
        // test can change state between two steps.
        if (onPreUpdate)
            onPreUpdate();
    }
    void UpdateLights(const JobArray<LightData, LightData>& changes, int lightCount) override
    {
        log.push_back(name + ":UpdateLights");
        added.push_back(static_cast<int>(changes.m_Add.size()));
        removed.push_back(static_cast<int>(changes.m_Remove.size()));
        lightCounts.push_back(lightCount);
        // The base class still gets the call: tests read m_Lights, which would not follow the
        // changes otherwise. The same holds for the environment hash and for Clear below.
        GISceneManagerClient::UpdateLights(changes, lightCount);
    }
    void UpdateEnvironmentLighting(const Hash128& hash) override
    {
        log.push_back(name + ":UpdateEnvironmentLighting");
        GISceneManagerClient::UpdateEnvironmentLighting(hash);
    }
    void PostUpdate() override { log.push_back(name + ":PostUpdate"); }
    void AbortJobs() override { log.push_back(name + ":AbortJobs"); }
    void Clear() override
    {
        log.push_back(name + ":Clear");
        GISceneManagerClient::Clear();
    }
    int GetLightsTypeFilter() const override { return 7; }
    int GetLightmapType() const override { return lightmapType; }
    bool GetActive() const override { return active; }

    std::string name;
    Log& log;
    int order, flags;
    bool active;
    bool done = true;
    int lightmapType = -1;
    int flagQueries = 0;
    // Optional; an empty function is skipped.
    std::function<void()> onPreUpdate;
    // One element per UpdateLights call, so their length also tells how many calls there were.
    std::vector<int> added, removed, lightCounts;
};

const int kAllSteps = kGICallbackPreUpdate | kGICallbackLights | kGICallbackEnvironment | kGICallbackPostUpdate;

// Creates the manager before each test and removes it afterwards. The clients are members of the
// fixture and die after TearDown, so the manager, which is handed plain pointers to them, is gone
// first.
class GISceneManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GISceneManager::InitializeClass();
        manager = GISceneManager::Get();
        // A fatal failure here keeps the test body from running with a null manager.
        ASSERT_NE(nullptr, manager);
    }
    void TearDown() override
    {
        GISceneManager::CleanupClass();
        EXPECT_FALSE(GISceneManager::IsAvailable());
    }

    RecordingClient& Attach(const std::string& name, int order, int flags, bool active = true)
    {
        // The clients live on the heap, so the returned reference stays valid when the vector
        // grows with later calls.
        clients.push_back(std::make_unique<RecordingClient>(name, log, order, flags, active));
        manager->AttachRuntime(clients.back().get());
        return *clients.back();
    }
    void Update()
    {
        // The log covers one update at a time. The clients' added, removed and lightCounts are not
        // cleared, which is why tests look at their last element.
        log.clear();
        manager->Update();
    }

    GITestScene scene;
    GISceneManager* manager = nullptr;
    std::vector<std::unique_ptr<RecordingClient>> clients;
    Log log;
};

TEST_F(GISceneManagerTest, StepsRunInProcessingOrderEachStepFinishingBeforeTheNext)
{
    // Flags, order and activity per row; attached out of order.
    const struct
    {
        const char* name;
        int order, flags;
        bool active;
    } rows[] = {
        {"late", 9, kAllSteps, true},
        {"early", 1, kGICallbackPreUpdate | kGICallbackPostUpdate, true},
        {"asleep", 0, kAllSteps, false},
        {"lights", 5, kGICallbackLights | kGICallbackEnvironment, true},
    };
    for (const auto& row : rows)
        Attach(row.name, row.order, row.flags, row.active);
    // A lit environment and a light are needed here: with a zero environment hash or no change in
    // lights the manager would make no such calls, and the expected list would be shorter.
    scene.renderSettings->SetAmbientMode(RenderSettings::kAmbientFlat);
    scene.renderSettings->SetAmbientIntensity(1.0f);
    scene.renderSettings->SetAmbientSkyColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    scene.MakeLight(2);
    Update();
    // Within a step the clients go by order, 1 before 5 before 9, whatever the order of attaching.
    // The step is finished for all of them before the next begins, so late:PreUpdate comes before
    // lights:UpdateLights.
    EXPECT_EQ((Log{"early:PreUpdate", "late:PreUpdate", "lights:UpdateLights", "late:UpdateLights", "lights:UpdateEnvironmentLighting",
                   "late:UpdateEnvironmentLighting", "early:PostUpdate", "late:PostUpdate"}),
              log);
    // The order of the attached array: lowest first.
    ASSERT_EQ(4u, manager->GetClients().size());
    EXPECT_EQ("asleep", static_cast<RecordingClient*>(manager->GetClients()[0])->name);
    // This index follows the order of attaching, unlike the manager's array: 2 is the inactive
    // client and 0 is late.
    EXPECT_EQ(0, clients[2]->flagQueries);
    // Flags are asked again before every step.
    EXPECT_EQ(4, clients[0]->flagQueries);
}

TEST_F(GISceneManagerTest, NoClientOrOnlyInactiveOnesMeansNoStep)
{
    Update();
    EXPECT_TRUE(log.empty());
    // With no clients there is nothing to wait for, so the manager counts as done.
    EXPECT_TRUE(manager->IsDone());
    RecordingClient& asleep = Attach("asleep", 0, kAllSteps, false);
    asleep.done = false;
    scene.MakeLight(2);
    Update();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(0, asleep.flagQueries);
    // The inactive client is not done, yet it does not hold the manager back. It does as soon as
    // it becomes active, without another update.
    EXPECT_TRUE(manager->IsDone());
    asleep.active = true;
    EXPECT_FALSE(manager->IsDone());
}

TEST_F(GISceneManagerTest, FlagsChangedBetweenStepsAreHonoured)
{
    RecordingClient& client = Attach("c", 0, kGICallbackPreUpdate);
    scene.MakeLight(2);
    // The client starts with the pre-update flag and swaps it for the lights flag during that very
    // step. Flags read once at the start of the update would miss the lights call.
    client.onPreUpdate = [&client] { client.flags = kGICallbackLights; };
    Update();
    EXPECT_EQ((Log{"c:PreUpdate", "c:UpdateLights"}), log);
}

TEST_F(GISceneManagerTest, TheLegacyWorkflowReachesNoClientButClearStillDoes)
{
    Attach("c", 0, kAllSteps);
    scene.MakeLight(2);
    // This gate covers the update as well as the scene and play mode notifications; Clear passes
    // it, so clients can still drop their data.
    scene.lightmapSettings->SetGIWorkflowMode(LightmapSettings::kGIWorkflowLegacy);
    Update();
    manager->SceneLoadedRuntime("Level");
    manager->OnEnterPlayMode();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(LightmapSettings::kGIWorkflowLegacy, manager->GetCurrentGIWorkflowMode());
    manager->Clear();
    EXPECT_EQ((Log{"c:Clear"}), log);

    scene.lightmapSettings->SetGIWorkflowMode(LightmapSettings::kGIWorkflowOnDemand);
    // The calls below go to the manager directly and not through Update, so the log has to be
    // emptied by hand.
    log.clear();
    manager->SceneLoadedRuntime("Level");
    manager->OnLeavePlayMode();
    manager->AbortJobs();
    manager->ClearIsDone();
    EXPECT_EQ((Log{"c:SceneLoadedRuntime:Level", "c:OnLeavePlayMode", "c:AbortJobs", "c:ClearIsDone"}), log);
}

TEST_F(GISceneManagerTest, OnlyChangedLightsAreReported)
{
    RecordingClient& client = Attach("c", 0, kGICallbackLights);
    Light& first = scene.MakeLight(2, Vector3f(1, 0, 0));
    Update();
    // Comparing the whole vector also checks that there was exactly one call.
    ASSERT_EQ((std::vector<int>{1}), client.added);
    EXPECT_EQ((std::vector<int>{0}), client.removed);

    // Unchanged: no call.
    Update();
    EXPECT_TRUE(log.empty());

    // One light added: one addition, no removal; the count is the new set's.
    scene.MakeLight(0, Vector3f(0, 2, 0));
    Update();
    EXPECT_EQ(1, client.added.back());
    EXPECT_EQ(0, client.removed.back());
    EXPECT_EQ(2, client.lightCounts.back());

    // A changed range: one of each.
    first.SetRange(3.0f);
    Update();
    EXPECT_EQ(1, client.added.back());
    EXPECT_EQ(1, client.removed.back());
    EXPECT_EQ(2u, client.m_Lights.size());
}

TEST_F(GISceneManagerTest, DirectionalLightsAlikeCollapseIntoOneRecord)
{
    RecordingClient& client = Attach("c", 0, kGICallbackLights);
    scene.MakeLight(1, Vector3f(0, 0, 0), Vector3f(1, 0, 0), 40.0f);
    // Same rotation, another position. A directional light's hash leaves out the position, so both
    // lights have one hash, and the count passed to the client is 1 although the scene has two
    // lights.
    Light& twin = scene.MakeLight(1, Vector3f(8, -3, 2), Vector3f(1, 0, 0), 40.0f);
    Update();
    EXPECT_EQ((std::vector<int>{1}), client.added);
    EXPECT_EQ((std::vector<int>{1}), client.lightCounts);
    EXPECT_EQ(1u, client.m_Lights.size());
    // Removing one of the twins leaves the same hash set: nothing reported.
    scene.objects.Destroy(twin);
    Update();
    EXPECT_TRUE(log.empty());
}

TEST_F(GISceneManagerTest, AfterClearEveryLightAndANonZeroEnvironmentComeAgain)
{
    RecordingClient& client = Attach("c", 0, kGICallbackLights | kGICallbackEnvironment);
    scene.MakeLight(2, Vector3f(1, 0, 0));
    scene.MakeLight(2, Vector3f(2, 0, 0));
    // No ambient intensity: the environment hash is (0, 0), never reported.
    scene.renderSettings->SetAmbientIntensity(0.0f);
    Update();
    EXPECT_EQ((Log{"c:UpdateLights"}), log);
    manager->Clear();
    // Clear gives the memory back; emptying the array alone would leave a capacity.
    EXPECT_EQ(0u, client.m_Lights.m_Data.capacity());
    Update();
    EXPECT_EQ((Log{"c:UpdateLights"}), log);
    // Both lights come as additions again, since the manager's record of what was reported is gone
    // too.
    EXPECT_EQ(2, client.added.back());

    scene.renderSettings->SetAmbientMode(RenderSettings::kAmbientFlat);
    scene.renderSettings->SetAmbientIntensity(1.0f);
    scene.renderSettings->SetAmbientSkyColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    Update();
    // The lights have not changed since the last update, so the environment comes alone.
    EXPECT_EQ((Log{"c:UpdateEnvironmentLighting"}), log);
    EXPECT_EQ(ComputeEnvironmentLightingHash(false), client.m_EnvironmentHash);
    Update();
    EXPECT_TRUE(log.empty());
    // Now that the environment hash is not zero, it is repeated after Clear together with the
    // lights.
    manager->Clear();
    Update();
    EXPECT_EQ((Log{"c:UpdateLights", "c:UpdateEnvironmentLighting"}), log);
}

TEST_F(GISceneManagerTest, LightmapTypeAndDetaching)
{
    const struct
    {
        std::vector<std::pair<int, bool>> clients; // type, active, in processing order
        int expected;
    } rows[] = {
        {{}, -1},
        {{{-1, true}, {-1, true}}, -1},
        {{{0, true}, {2, true}}, 2},
        {{{0, true}, {2, false}}, 0},
        {{{1, true}, {2, true}}, 1},
        {{{1, false}, {3, true}}, 3},
        {{{2, true}, {1, true}, {0, true}}, 1},
    };
    for (const auto& row : rows)
    {
        // Detached before the clients are destroyed, since the manager would otherwise keep
        // pointers to dead objects.
        for (auto& client : clients)
            manager->DetachRuntime(client.get());
        EXPECT_TRUE(manager->GetClients().empty());
        clients.clear();
        int order = 0;
        // The counter is raised after the assignment, so name and order use the same number and
        // the processing order is that of the row.
        for (const auto& [type, active] : row.clients)
            Attach("c" + std::to_string(order), order, 0, active).lightmapType = type, ++order;
        EXPECT_EQ(row.expected, manager->GetCurrentLightmapType());
    }
    // Detaching keeps the others' order; an absent client changes nothing.
    RecordingClient stranger("s", log, 0, 0);
    // The last row leaves three clients attached, which the checks from here on build on.
    manager->DetachEditor(&stranger);
    EXPECT_EQ(3u, manager->GetClients().size());
    manager->DetachRuntime(clients[0].get());
    ASSERT_EQ(2u, manager->GetClients().size());
    EXPECT_EQ(clients[1].get(), manager->GetClients()[0]);
    EXPECT_EQ(clients[2].get(), manager->GetClients()[1]);
}

TEST(GISceneManagerSort, NullClientsSortLast)
{
    Log log;
    RecordingClient a("a", log, 1, 0), b("b", log, 2, 0);
    EXPECT_TRUE(SortByProcessingOrder(&a, &b));
    EXPECT_FALSE(SortByProcessingOrder(&b, &a));
    // Neither of two equal clients comes before the other, and the same goes for two nulls below.
    // std::sort needs this strictness; its behaviour is undefined without it.
    EXPECT_FALSE(SortByProcessingOrder(&a, &a));
    EXPECT_TRUE(SortByProcessingOrder(&a, nullptr));
    EXPECT_FALSE(SortByProcessingOrder(nullptr, &a));
    EXPECT_FALSE(SortByProcessingOrder(nullptr, nullptr));
    std::vector<GISceneManagerClient*> list = {nullptr, &b, nullptr, &a};
    std::sort(list.begin(), list.end(), SortByProcessingOrder);
    EXPECT_EQ((std::vector<GISceneManagerClient*>{&a, &b, nullptr, nullptr}), list);
}

// Takes up a callback entry; its address is what the checks recognise it by.
void Filler() {}

TEST(GISceneManagerClass, ForwardersTakeTheFirstFreeEntriesAndDoNothingOnceCleanedUp)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The callback lists are shared by the whole process, so they are copied here and written back
    // at the end. The reference above still points at the live ones.
    const GlobalCallbacks saved = callbacks;
    const PlayerLookCallbacks savedLoop = gPlayerLoopCallbacks;
    for (auto* list : {&callbacks.enterPlayModePostStart, &callbacks.exitPlayMode})
    {
        for (auto*& entry : list->entries)
            entry = nullptr;
        // With entries 0 and 1 taken, the first free one is 2, which is where the forwarders are
        // expected.
        list->entries[0] = &Filler;
        list->entries[1] = &Filler;
    }
    // Set to null so that a value found after InitializeClass must have been put there by it.
    gPlayerLoopCallbacks.GISceneManagerUpdate = nullptr;

    GISceneManager::InitializeClass();
    EXPECT_TRUE(GISceneManager::IsAvailable());
    ASSERT_NE(nullptr, callbacks.enterPlayModePostStart.entries[2]);
    ASSERT_NE(nullptr, callbacks.exitPlayMode.entries[2]);
    // One entry per list is used, not more.
    EXPECT_EQ(nullptr, callbacks.enterPlayModePostStart.entries[3]);
    EXPECT_NE(nullptr, gPlayerLoopCallbacks.GISceneManagerUpdate);

    // Raising the lists reaches the clients through the manager.
    Log log;
    // The client has the pre-update flag alone, so the update adds a single line to the log.
    RecordingClient client("c", log, 0, kGICallbackPreUpdate);
    GISceneManager::Get()->AttachRuntime(&client);
    {
        // The scene is there just for the calls that need its objects and is gone before the class
        // is cleaned up.
        GITestScene scene;
        callbacks.enterPlayModePostStart.Invoke();
        callbacks.exitPlayMode.Invoke();
        gPlayerLoopCallbacks.GISceneManagerUpdate();
    }
    EXPECT_EQ((Log{"c:OnEnterPlayMode", "c:OnLeavePlayMode", "c:PreUpdate"}), log);

    GISceneManager::CleanupClass();
    EXPECT_FALSE(GISceneManager::IsAvailable());
    EXPECT_EQ(nullptr, GISceneManager::Get());
    log.clear();
    callbacks.enterPlayModePostStart.Invoke();
    callbacks.exitPlayMode.Invoke();
    // Called without a null check, so this entry has to stay callable after the clean-up. The
    // forwarders then find no manager and return, and the log stays empty.
    gPlayerLoopCallbacks.GISceneManagerUpdate();
    EXPECT_TRUE(log.empty());

    // Full lists stay as they are.
    for (auto* list : {&callbacks.enterPlayModePostStart, &callbacks.exitPlayMode})
    {
        for (auto*& entry : list->entries)
            entry = &Filler;
    }
    // With no free entry the forwarders are dropped: the lists must not be overwritten, and the
    // class can still be initialised and cleaned up.
    GISceneManager::InitializeClass();
    for (auto* list : {&callbacks.enterPlayModePostStart, &callbacks.exitPlayMode})
    {
        for (auto* entry : list->entries)
            EXPECT_EQ(&Filler, entry);
    }
    GISceneManager::CleanupClass();
    callbacks = saved;
    gPlayerLoopCallbacks = savedLoop;
}
} // namespace
