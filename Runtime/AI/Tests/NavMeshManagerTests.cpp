// The navigation manager's registries of components, its settings, its
// off-mesh-connection services, the frame's agent-transform step in jobs and
// the module's start.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/AI/AIModule.h"
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Searched for in the captured log, so it has to change together with the text the manager logs.
const char* const kTogetherWarning =
    "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior.";

// What differs between agents, links and obstacles, so that one test body can run for all three.
// registered may be empty; calling an empty std::function throws, so test it first.
struct ComponentKind
{
    const char* name;
    std::function<Behaviour&(Orvik::GameObject&)> add;
    std::function<int(Behaviour&)> handle;
    std::function<Behaviour*(int)> registered;
};

// The cast is unchecked: T must be the component's real class. A handle is the component's index
// in the manager's list, or -1 when it is not registered.
template <class T> int HandleOf(Behaviour& component)
{
    return static_cast<T&>(component).GetManagerHandle();
}

// Loads two tiles, cells 0 and 1, covering x from 0 to 8. The layer is expected to be 1, so the
// manager must be empty on entry. The caller owns the asset and must destroy it; doing so unloads
// the layer again.
NavMeshData* LoadOneTile()
{
    NavMeshFixture fixture;
    fixture.params = NavMeshFixtureParams();
    fixture.tiles = {OneQuadTile(0, 0), OneQuadTile(1, 0)};
    NavMeshData* asset = MakeNavMeshData(fixture);
    EXPECT_EQ(GetNavMeshManager().LoadData(*asset), 1);
    return asset;
}
} // namespace

TEST(NavMeshManager, RemovingAnEntryMovesTheLastIntoItsPlaceWithItsHandle)
{
    NavMeshManager& manager = GetNavMeshManager();
    const ComponentKind kinds[] = {
        {"agents", [](Orvik::GameObject& go) -> Behaviour& { return AddNavigationComponent<NavMeshAgent>(go); }, HandleOf<NavMeshAgent>,
         [&](int i) -> Behaviour* { return manager.GetAgents()[i]; }},
        {"links", [](Orvik::GameObject& go) -> Behaviour& { return AddNavigationComponent<OffMeshLink>(go); }, HandleOf<OffMeshLink>,
         [&](int i) -> Behaviour* { return manager.GetOffMeshLinks()[i]; }},
        {"obstacles", [](Orvik::GameObject& go) -> Behaviour& { return AddNavigationComponent<NavMeshObstacle>(go); },
         HandleOf<NavMeshObstacle>, nullptr},
    };
    for (const ComponentKind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        std::vector<Orvik::GameObject*> objects;
        std::vector<Behaviour*> components;
        // Adding a component registers it at once, at the end of the list, so the handles are 0, 1
        // and 2.
        for (int i = 0; i < 3; ++i)
        {
            objects.push_back(&MakeNavigationGameObject());
            components.push_back(&kind.add(*objects.back()));
            EXPECT_EQ(kind.handle(*components.back()), i);
        }
        // Disabling unregisters. Slot 0 is filled by the last entry, which must get the new handle
        // 0; the middle one keeps its place. With a stale handle of 2, a later removal would hit
        // the wrong slot.
        components[0]->SetEnabled(false);
        EXPECT_EQ(kind.handle(*components[0]), -1);
        EXPECT_EQ(kind.handle(*components[2]), 0);
        EXPECT_EQ(kind.handle(*components[1]), 1);
        // Obstacles have no accessor in the table, so for them only the handles are checked.
        if (kind.registered)
        {
            EXPECT_EQ(kind.registered(0), components[2]);
        }
        for (Orvik::GameObject* go : objects)
            DestroyObjectHighLevel(go);
        // Includes the disabled component, whose destruction must not unregister anything twice.
        // The lists have to be empty here, as the next kind expects handles from 0 again.
        EXPECT_EQ(manager.GetAgents().size() + manager.GetOffMeshLinks().size() + manager.GetObstacleCount(), 0u);
    }
}

TEST(NavMeshManager, AnAgentAndAnObstacleActiveOnOneObjectWarnOnceAndBothRegister)
{
    // The warning comes when the second of the two is added, whichever it is, so both orders are
    // tried. It is only a warning: neither component is turned away.
    for (bool agentFirst : {true, false})
    {
        SCOPED_TRACE(agentFirst);
        Orvik::GameObject& go = MakeNavigationGameObject();
        LogCapture log;
        NavMeshAgent* agent = nullptr;
        NavMeshObstacle* obstacle = nullptr;
        if (agentFirst)
            agent = &AddNavigationComponent<NavMeshAgent>(go);
        obstacle = &AddNavigationComponent<NavMeshObstacle>(go);
        if (!agentFirst)
            agent = &AddNavigationComponent<NavMeshAgent>(go);
        EXPECT_EQ(log.Count(kTogetherWarning, LogType_Warning), 1);
        EXPECT_NE(agent->GetManagerHandle(), -1);
        EXPECT_NE(obstacle->GetManagerHandle(), -1);
        DestroyObjectHighLevel(&go);
    }
}

TEST(NavMeshManager, NegativeSettingsStoreZero)
{
    NavMeshManager& manager = GetNavMeshManager();
    manager.SetAvoidancePredictionTime(-1.0f);
    // Reading back 0 instead of the earlier value shows that a negative input is clamped, not
    // ignored.
    EXPECT_EQ(manager.GetAvoidancePredictionTime(), 0.0f);
    manager.SetPathfindingIterationsPerFrame(-5);
    EXPECT_EQ(manager.GetPathfindingIterationsPerFrame(), 0);
    manager.Cleanup();
}

TEST(NavMeshManager, ActivatingAConnectionSetsItsAreasFlagsOnlyWhenItHasNone)
{
    NavMeshData* asset = LoadOneTile();
    NavMeshManager& manager = GetNavMeshManager();
    const dtNavMesh& mesh = *manager.GetInternalNavMesh();
    const PolyRef ref = manager.AddOffMeshConnection(Vector3f(1, 0, 1), Vector3f(6, 0, 1), 42, true, 3);
    ASSERT_NE(ref, 0u);
    // The flags are the bit of the area, 1 << 3 = 8.
    EXPECT_EQ(mesh.getPolyFlags(ref), 1u << 3);
    // Paths carry this counter as their time stamp. Activating a connection that is already active
    // must not move it, or paths would look outdated without any change.
    const uint32_t changes = mesh.getOffMeshConnectionChangeCounter();
    manager.SetOffMeshConnectionActive(ref, true);
    EXPECT_EQ(mesh.getOffMeshConnectionChangeCounter(), changes);
    manager.SetOffMeshConnectionActive(ref, false);
    // Without flags a connection matches no filter's include mask, so it is closed to path
    // searches while it stays in the mesh and its reference stays valid.
    EXPECT_EQ(mesh.getPolyFlags(ref), 0u);
    manager.SetOffMeshConnectionActive(ref, true);
    EXPECT_EQ(mesh.getPolyFlags(ref), 1u << 3);

    Vector3f start, end;
    float radius = 0.0f;
    ASSERT_TRUE(manager.GetOffMeshConnection(ref, start, end, radius));
    EXPECT_EQ(end, Vector3f(6, 0, 1));
    // The call that added the connection passed no radius; it takes the walkable radius the mesh
    // was baked with.
    EXPECT_EQ(radius, NavMeshFixtureParams().walkableRadius);
    manager.RemoveOffMeshConnection(ref);
    EXPECT_FALSE(manager.GetOffMeshConnection(ref, start, end, radius));
    // The asset's layer is the last one, so the mesh goes with it and the next attempt has nothing
    // to add a connection to.
    DestroySingleObject(asset);
    EXPECT_EQ(manager.AddOffMeshConnection(Vector3f(1, 0, 1), Vector3f(6, 0, 1), 42, true, 3), 0u);
}

// 25 agents: three jobs of 8, 8 and 9 on the job queue's workers; without a
// nav mesh the frame's update does nothing at all.
TEST(NavMeshManager, TheTransformStepSplitsTheAgentsIntoJobsWithTheRemainderLast)
{
    // Creates a job system only when none is running, and destroys only the one made here.
    const bool ownJobs = !HasJobSystem();
    if (ownJobs)
        CreateJobSystem(3);
    ScopedTimeManager time;
    time->SetDeltaTimeHack(1.0f / 30.0f);
    NavMeshData* asset = LoadOneTile();
    NavMeshManager& manager = GetNavMeshManager();
    std::vector<Orvik::GameObject*> objects;
    for (int i = 0; i < 25; ++i)
    {
        objects.push_back(&MakeNavigationGameObject());
        AddNavigationComponent<NavMeshAgent>(*objects.back());
    }
    manager.Update();
    int count = 0;
    // The job infos are static and stay readable after the update has finished.
    const UpdateTransformGetMessagesInfo* infos = NavMeshManager::GetTransformJobInfos(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(infos[0].count, 8);
    EXPECT_EQ(infos[1].count, 8);
    // 25 / 8 gives 3 jobs, which covers 24 agents; the one left over joins the last job, 8 + 1 =
    // 9.
    EXPECT_EQ(infos[2].count, 9);
    EXPECT_EQ(infos[0].agents, manager.GetAgents().data());
    // The jobs do not copy the agents but point into the manager's own array, here at 2 * 8 = 16.
    // The array must not be changed while they run.
    EXPECT_EQ(infos[2].agents, manager.GetAgents().data() + 16);
    EXPECT_FLOAT_EQ(infos[1].deltaTime, 1.0f / 30.0f);
    // The agents' own transform-changed bit is back after the step.
    EXPECT_TRUE(Orvik::GameObject::GetMessageHandler().HasMessageCallback(CLASS_NavMeshAgent, kTransformChanged.messageID));

    // One agent is left registered, so the update below has an agent but no mesh.
    for (size_t i = 1; i < objects.size(); ++i)
        DestroyObjectHighLevel(objects[i]);
    DestroySingleObject(asset);
    ASSERT_EQ(manager.GetInternalNavMesh(), nullptr);
    manager.Update();
    NavMeshManager::GetTransformJobInfos(&count);
    // Still the count of the first update. Had the step run for the single remaining agent, it
    // would not have made three jobs.
    EXPECT_EQ(count, 3);
    DestroyObjectHighLevel(objects[0]);
    if (ownJobs)
        DestroyJobSystem();
}

TEST(NavMeshManager, TheModuleHandsAddedScenesToTheSettingsAndTheClassOwnsTheManager)
{
    EXPECT_TRUE(GlobalCallbacks::Get().beforeSceneAwake.Contains(PostLoadLevelAdditiveStatic));
    ASSERT_NE(GetNavMeshManagerPtr(), nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.AIUpdate, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.AIUpdatePostScript, nullptr);
    // The Detour allocator works only while the class is initialized. The block is freed before
    // the cleanup, since the allocator goes with it.
    void* block = dtAlloc(16);
    EXPECT_NE(block, nullptr);
    dtFree(block);

    // Takes down the manager, the frame callbacks and the allocator together. A manager reference
    // obtained earlier would dangle afterwards, so this test asks for the pointer anew each time.
    NavMeshSettings::CleanupClass();
    EXPECT_EQ(GetNavMeshManagerPtr(), nullptr);
    EXPECT_EQ(gPlayerLoopCallbacks.AIUpdate, nullptr);
    EXPECT_EQ(dtAlloc(16), nullptr);
    // Other tests in the same process use the manager, so it has to exist again when this one
    // ends.
    NavMeshSettings::InitializeClass();
    EXPECT_NE(GetNavMeshManagerPtr(), nullptr);
}
