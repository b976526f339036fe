// The demo game's navigation scene in the running player core: the scene's
// data loads as the first layer, the neighbour scene's (added) as the second
// with its settings object gone before the wake, the scene of other bake
// settings is refused, and leaving for a scene without navigation empties
// the manager; paths cross the jump onto the island, and heights come from
// the terrain and the stair block. The scene's agents, on a fixed frame time
// and bounded by frames: a hundred crossing in two groups (with the scene's
// twenty) reach their mirrored points apart from each other, equally on 0, 1
// and 7 workers; agents take the jump one at a time and the stairs' heights;
// the door carves while it rests and is avoided while it moves, with equal
// tiles on 0, 1 and 7 workers.
// One player start per process: a program of its own, whose tests load the
// scene afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/LoadLevelOperation.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/ManualClock.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoNavigation.h"
#include "Tools/DemoGame/DemoNavigationAgents.h"
#include "Tools/DemoGame/DemoNavigationObstacles.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
// Loads the build's level as a script's load does and waits until it is in.
void LoadLevelAndWait(int index, LoadLevelOperation::LoadingMode mode)
{
    std::string levelPath, assetPath;
    int loadedIndex = -1;
    ASSERT_TRUE(GetLevelAndAssetPath("", index, &levelPath, &assetPath, &loadedIndex));
    LoadLevelOperation* operation = LoadLevelOperation::LoadLevel(levelPath, assetPath, loadedIndex, mode, true);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    PlayerLoop(true, true, nullptr);
}

int SettingsObjectCount()
{
    std::vector<Object*> settings;
    Object::FindObjectsOfType(CLASS_NavMeshSettings, &settings, false);
    return static_cast<int>(settings.size());
}

const TerrainData* FindTerrain(const char* name)
{
    std::vector<Object*> found;
    Object::FindObjectsOfType(CLASS_TerrainData, &found, false);
    for (Object* object : found)
        if (static_cast<TerrainData*>(object)->GetName() == std::string(name))
            return static_cast<TerrainData*>(object);
    return nullptr;
}

// Paths across the jump, heights on the terrain and the stairs.
void CheckQueriesOnTheScene(NavMeshManager& manager)
{
    dtQueryFilter filter;
    const PolyRef jump = manager.GetLayers().at(1).offMeshConnections[0];
    NavMeshPath path;
    const int count = manager.CalculatePolygonPath(path, Vector3f(6.0f, 0.0f, 6.0f), Vector3f(14.0f, 2.0f, 6.0f), filter);
    ASSERT_GT(count, 2);
    EXPECT_EQ(path.GetStatus(), kPathComplete);
    EXPECT_NE(std::find(path.GetPolygons(), path.GetPolygons() + count, jump), path.GetPolygons() + count);
    float corners[3 * 16];
    unsigned char flags[16];
    PolyRef refs[16];
    int cornerCount = 0;
    ASSERT_FALSE(NavStatusFailed(manager.GetInternalNavMeshQuery()->findStraightPath(
        &path.GetSourcePosition().x, &path.GetTargetPosition().x, path.GetPolygons(), count, corners, flags, refs, &cornerCount, 16)));
    int entries = 0;
    for (int i = 0; i < cornerCount; ++i)
    {
        if (flags[i] != kStraightPathOffMeshConnection)
            continue;
        ++entries;
        EXPECT_EQ(refs[i], jump);
        EXPECT_NEAR(corners[3 * i], 11.75f, 0.01f);
        EXPECT_NEAR(corners[3 * i + 2], 6.0f, 0.01f);
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(manager.CalculatePathCorners(reinterpret_cast<Vector3f*>(corners), 16, path), cornerCount);

    // On the terrain part: the terrain's height where no height mesh lies.
    const TerrainData* terrain = FindTerrain(kDemoNavigationTerrainName);
    ASSERT_NE(terrain, nullptr);
    ITerrainManager* terrains = GetITerrainManager();
    ASSERT_NE(terrains, nullptr);
    for (const Vector3f& at : {Vector3f(-2.0f, 0.3f, 6.0f), Vector3f(-3.3f, 0.0f, 1.7f), Vector3f(-0.4f, 0.1f, 10.9f)})
    {
        SCOPED_TRACE(at.x);
        float expected = 0.0f;
        ASSERT_TRUE(terrains->GetInterpolatedHeight(terrain, kDemoNavigationTerrainPosition, at, expected));
        const float u = (at.x - kDemoNavigationTerrainPosition.x) / 4.0f;
        const float v = (at.z - kDemoNavigationTerrainPosition.z) / 12.0f;
        EXPECT_NEAR(expected, terrain->GetHeightmap().GetInterpolatedHeight(u, v) + kDemoNavigationTerrainPosition.y, 1e-4f);
        NavMeshHit hit;
        ASSERT_TRUE(manager.SamplePosition(hit, at, filter, 1.0f));
        EXPECT_NEAR(hit.position.y, expected, 1e-4f);
        Vector3f onTiles(at.x, 0.0f, at.z);
        ASSERT_TRUE(manager.GetHeightMeshQuery()->SetPositionHeight(onTiles));
        EXPECT_NEAR(onTiles.y, expected, 1e-4f);
    }
    // On the stairs: each step's height.
    for (int step = 0; step < 4; ++step)
    {
        Vector3f p(8.5f + static_cast<float>(step), 0.0f, 2.0f);
        ASSERT_TRUE(manager.GetHeightMeshQuery()->SetPositionHeight(p)) << step;
        EXPECT_NEAR(p.y, 0.1f * static_cast<float>(step + 1), 1e-5f) << step;
    }
}

// Writes the navigation game and starts the player core on it once, on a
// clock that moves only when a test moves it; the number of messages naming
// the nav mesh during the start.
int StartNavigationGame()
{
    static int s_Messages = -1;
    if (s_Messages != -1)
        return s_Messages;
    const std::string root = AppendPathName(GetTestHome(), "demo-navigation");
    const std::string data = AppendPathName(root, "Data");
    DemoGameOptions options;
    options.navigationScene = true;
    if (!WriteDemoGameInChild(data, nullptr, options) || !PlaceDemoBuiltinResources(root).empty())
        return -1;
    ManualClock::Set(100.0);
    TimeManager::SetClockForTesting(ManualClock::Now, ManualClock::Advance);
    LogCapture log;
    if (!StartDemoPlayerCore(data, root))
        return -1;
    s_Messages = log.Count("NavMesh");
    return s_Messages;
}

const float kFrameTime = 1.0f / 30.0f;

// A job queue of the given workers (-1: the player's own count) in place of
// the current one. The carve jobs of the last frame run on the old queue
// until the next update: they are joined and applied first.
void ReplaceJobSystem(int workers)
{
    GetNavMeshManager().UpdateCarvingResults();
    DestroyJobSystem();
    CreateJobSystem(workers);
}

void RunFrame()
{
    ManualClock::Advance(kFrameTime);
    PlayerLoop(true, true, nullptr);
}

// The navigation scene loaded afresh (its agents awake on its nav mesh),
// its agents in index order.
std::vector<NavMeshAgent*> LoadSceneAgents()
{
    LogCapture log;
    LoadLevelAndWait(0, LoadLevelOperation::kLoadLevel);
    EXPECT_EQ(log.Count("Failed to create agent"), 0);
    std::vector<NavMeshAgent*> agents(kDemoNavigationAgentCount, nullptr);
    std::vector<Object*> found;
    Object::FindObjectsOfType(CLASS_NavMeshAgent, &found, false);
    EXPECT_EQ(found.size(), agents.size());
    const std::string prefix = kDemoNavigationAgentPrefix;
    for (Object* object : found)
    {
        NavMeshAgent* agent = static_cast<NavMeshAgent*>(object);
        const std::string name = agent->GetGameObject().GetName();
        if (name.rfind(prefix, 0) == 0)
        {
            const size_t index = std::stoul(name.substr(prefix.size()));
            if (index < agents.size())
                agents[index] = agent;
        }
    }
    for (size_t i = 0; i < agents.size(); ++i)
    {
        EXPECT_NE(agents[i], nullptr) << i;
        if (agents[i] == nullptr)
            return {};
        EXPECT_TRUE(agents[i]->InCrowdSystem()) << i;
    }
    return agents;
}

Vector3f Feet(NavMeshAgent& agent)
{
    return agent.GetGameObject().GetComponent<Transform>().GetPosition() - Vector3f(0.0f, agent.GetBaseOffset(), 0.0f);
}

float DistanceXZ(const Vector3f& a, const Vector3f& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// The point on the nav mesh nearest to a destination.
Vector3f OnTheMesh(const Vector3f& at)
{
    NavMeshHit hit;
    const dtQueryFilter filter;
    EXPECT_TRUE(GetNavMeshManager().SamplePosition(hit, at, filter, 2.0f)) << at.x << " " << at.z;
    return hit.position;
}

// The groups' blocks are mirror images across the ground's middle (x = 4):
// an agent's destination is its place moved into the other block, so that
// the leading columns go deepest and no one waits behind those arrived.
Vector3f Mirrored(const Vector3f& feet)
{
    return Vector3f(feet.x < 4.0f ? feet.x + 11.0f : feet.x - 11.0f, 0.0f, feet.z);
}

std::vector<int> LayerIDs()
{
    std::vector<int> ids;
    for (const auto& layer : GetNavMeshManager().GetLayers())
        ids.push_back(layer.first);
    return ids;
}
} // namespace

TEST(DemoNavigation, TheSceneAndItsAddedNeighbourLoadAsLayersOtherSettingsAreRefusedAndLeavingEmptiesTheManager)
{
    ASSERT_EQ(StartNavigationGame(), 0);

    NavMeshManager& manager = GetNavMeshManager();
    const NavMeshFixture ground = MakeDemoNavigationGround();
    EXPECT_EQ(LayerIDs(), std::vector<int>{1});
    ASSERT_NE(manager.GetInternalNavMesh(), nullptr);
    EXPECT_EQ(manager.GetInternalNavMesh()->getTileCount(), static_cast<int>(ground.tiles.size()));
    // The jump onto the island is connected at both ends.
    ASSERT_EQ(manager.GetLayers().at(1).offMeshConnections.size(), 1u);
    const dtOffMeshConnection* jump = manager.GetInternalNavMesh()->getOffMeshConnection(manager.GetLayers().at(1).offMeshConnections[0]);
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->endpoints[0].connected + jump->endpoints[1].connected, 2);
    CheckQueriesOnTheScene(manager);
    NavMeshSettings* active = GetNavMeshSettingsPtr();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetLoadedScenes().count(PlayerGetLoadedLevelName()), 1u);

    LoadLevelAndWait(1, LoadLevelOperation::kLoadAdditiveLevel);
    EXPECT_EQ(LayerIDs(), (std::vector<int>{1, 2}));
    EXPECT_EQ(manager.GetInternalNavMesh()->getTileCount(),
              static_cast<int>(ground.tiles.size() + MakeDemoNavigationNeighbour().tiles.size()));
    EXPECT_EQ(SettingsObjectCount(), 1);
    EXPECT_EQ(GetNavMeshSettingsPtr(), active);
    EXPECT_EQ(active->GetLoadedScenes().size(), 2u);

    {
        LogCapture log;
        LoadLevelAndWait(2, LoadLevelOperation::kLoadAdditiveLevel);
        EXPECT_EQ(log.Count("Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings.", LogType_Error), 1);
    }
    EXPECT_EQ(LayerIDs(), (std::vector<int>{1, 2}));
    EXPECT_EQ(active->GetLoadedScenes().size(), 2u);
    EXPECT_EQ(SettingsObjectCount(), 1);

    LoadLevelAndWait(3, LoadLevelOperation::kLoadLevel);
    EXPECT_TRUE(LayerIDs().empty());
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
}

// Eighty smaller agents (radius 0.2) join the scene's twenty: four more
// columns in front of each group, in its rows (the east group's lie between
// the west group's). Every agent walks to its place moved into the other
// group's block, so that the leading columns go deepest. All walk at one
// priority (with the scene's mixed ones the more important would walk into
// the less important), and, as a game's script would, an agent that has
// arrived gives way to those still walking.
TEST(DemoNavigation, AHundredAgentsCrossToMirroredPointsApartAndEquallyOnZeroOneAndSevenWorkers)
{
    ASSERT_GE(StartNavigationGame(), 0);
    const float kAddedRadius = 0.2f;
    std::vector<Vector3f> destinations;
    auto run = [&destinations, kAddedRadius](int workers, int frames, std::vector<Vector3f>* at300)
    {
        // The player's job queue is replaced by one of the given workers.
        ReplaceJobSystem(workers);
        std::vector<NavMeshAgent*> agents = LoadSceneAgents();
        if (agents.empty())
            return agents;
        for (int column = 1; column <= 4; ++column)
        {
            for (int i = 0; i < kDemoNavigationAgentCount; ++i)
            {
                Vector3f feet = DemoNavigationAgentFeet(i);
                feet.x += i < kDemoNavigationAgentCount / 2 ? static_cast<float>(column) : -static_cast<float>(column);
                Orvik::GameObject& go = CreateGameObject("Crossing Agent", "Transform", nullptr);
                go.GetComponent<Transform>().SetPosition(feet + Vector3f(0.0f, 0.5f * kDemoNavigationAgentHeight, 0.0f));
                NavMeshAgent* agent = static_cast<NavMeshAgent*>(AddComponent(go, "NavMeshAgent", nullptr));
                if (agent == nullptr)
                {
                    ADD_FAILURE() << "no agent added";
                    return std::vector<NavMeshAgent*>();
                }
                agent->SetRadius(kAddedRadius);
                agent->SetHeight(kDemoNavigationAgentHeight);
                agent->SetBaseOffset(0.5f * kDemoNavigationAgentHeight);
                agent->SetSpeed(kDemoNavigationAgentSpeed);
                agent->SetObstacleAvoidanceType(DemoNavigationAgentAvoidanceType(i + column));
                EXPECT_TRUE(agent->InCrowdSystem());
                agents.push_back(agent);
            }
        }
        destinations.clear();
        for (NavMeshAgent* agent : agents)
        {
            agent->SetAvoidancePriority(50);
            destinations.push_back(Mirrored(Feet(*agent)));
            EXPECT_TRUE(agent->SetDestination(destinations.back()));
        }
        float worst = 0.0f;
        for (int frame = 1; frame <= frames; ++frame)
        {
            RunFrame();
            // The first frame after a load runs one fixed step.
            if (frame > 1)
            {
                EXPECT_FLOAT_EQ(GetTimeManager().GetDeltaTime(), kFrameTime);
            }
            std::vector<Vector3f> feet;
            for (size_t i = 0; i < agents.size(); ++i)
            {
                feet.push_back(Feet(*agents[i]));
                if (DistanceXZ(feet.back(), destinations[i]) < 0.3f)
                    agents[i]->SetAvoidancePriority(99);
            }
            if (frame == 300)
                *at300 = feet;
            for (size_t a = 0; frame > 10 && frames > 300 && a < feet.size(); ++a)
            {
                for (size_t b = a + 1; b < feet.size(); ++b)
                    worst = std::max(worst, 1.0f - DistanceXZ(feet[a], feet[b]) / (agents[a]->GetRadius() + agents[b]->GetRadius()));
            }
        }
        if (frames > 300)
        {
            EXPECT_LT(worst, 0.2f);
        }
        return agents;
    };
    // The crowd outlives the scene and hands out the slots its agents left in
    // the order they left: before each load the agents leave in the order of
    // their slots.
    auto leave = [](std::vector<NavMeshAgent*> agents)
    {
        std::sort(agents.begin(), agents.end(),
                  [](const NavMeshAgent* a, const NavMeshAgent* b) { return a->GetCrowdHandle() < b->GetCrowdHandle(); });
        for (NavMeshAgent* agent : agents)
            agent->SetEnabled(false);
    };

    // A first set of agents leaves before the runs compared, so that every
    // run starts from the slots a hundred agents left.
    std::vector<Vector3f> reference;
    leave(run(7, 0, &reference));
    std::vector<NavMeshAgent*> agents = run(7, 900, &reference);
    ASSERT_EQ(agents.size(), 100u);
    EXPECT_EQ(GetJobQueueThreadCount(), 7);
    // Frame 900: every agent within 0.5 of its destination's point on the mesh.
    for (size_t i = 0; i < agents.size(); ++i)
        EXPECT_LT(Magnitude(Feet(*agents[i]) - OnTheMesh(destinations[i])), 0.5f) << i;
    ASSERT_EQ(reference.size(), 100u);
    for (int workers : {0, 1})
    {
        SCOPED_TRACE(workers);
        std::vector<Vector3f> positions;
        leave(agents);
        agents = run(workers, 300, &positions);
        ASSERT_EQ(agents.size(), 100u);
        ASSERT_EQ(positions.size(), reference.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            EXPECT_EQ(positions[i].x, reference[i].x) << i;
            EXPECT_EQ(positions[i].y, reference[i].y) << i;
            EXPECT_EQ(positions[i].z, reference[i].z) << i;
        }
    }
    ReplaceJobSystem(-1);
}

TEST(DemoNavigation, AgentsTakeTheJumpOneAtATime)
{
    ASSERT_GE(StartNavigationGame(), 0);
    std::vector<NavMeshAgent*> agents = LoadSceneAgents();
    ASSERT_EQ(agents.size(), static_cast<size_t>(kDemoNavigationAgentCount));
    // The four of the east group nearest the jump's foot (11.75, 0, 6) go
    // onto the island.
    const std::vector<int> jumpers = {13, 14, 15, 16};
    const Vector3f targets[] = {Vector3f(13.5f, 2.0f, 5.0f), Vector3f(14.5f, 2.0f, 5.0f), Vector3f(13.5f, 2.0f, 7.0f),
                                Vector3f(14.5f, 2.0f, 7.0f)};
    for (size_t i = 0; i < jumpers.size(); ++i)
        ASSERT_TRUE(agents[size_t(jumpers[i])]->SetDestination(targets[i]));
    std::vector<int> framesOnTheLink(jumpers.size(), 0);
    int most = 0;
    for (int frame = 0; frame < 600; ++frame)
    {
        RunFrame();
        int onTheLink = 0;
        for (size_t i = 0; i < jumpers.size(); ++i)
        {
            if (agents[size_t(jumpers[i])]->IsOnOffMeshLink())
            {
                ++onTheLink;
                ++framesOnTheLink[i];
            }
        }
        most = std::max(most, onTheLink);
    }
    EXPECT_EQ(most, 1);
    for (size_t i = 0; i < jumpers.size(); ++i)
    {
        SCOPED_TRACE(jumpers[i]);
        EXPECT_GT(framesOnTheLink[i], 0);
        EXPECT_LT(Magnitude(Feet(*agents[size_t(jumpers[i])]) - OnTheMesh(targets[i])), 0.5f);
    }
}

TEST(DemoNavigation, AgentsOnTheStairsTakeEachStepsHeight)
{
    ASSERT_GE(StartNavigationGame(), 0);
    std::vector<NavMeshAgent*> agents = LoadSceneAgents();
    ASSERT_EQ(agents.size(), static_cast<size_t>(kDemoNavigationAgentCount));
    // The east group's second stands on the top step (x in [11, 12], 0.4
    // high, z in [1, 3]); it walks down off the block to x = 6.5 and up again. An agent
    // stands on the highest step under the square of the mesh's cell size
    // (0.5) around its feet: over x in [7.5 + k, 8.5 + k), step k.
    const int walkers[] = {11};
    RunFrame();
    for (int w : walkers)
        EXPECT_NEAR(Feet(*agents[size_t(w)]).y, 0.4f, 1e-3f) << w;
    for (float x : {6.5f, 11.5f})
    {
        SCOPED_TRACE(x);
        for (int w : walkers)
            ASSERT_TRUE(agents[size_t(w)]->SetDestination(Vector3f(x, 0.0f, DemoNavigationAgentFeet(w).z)));
        int samples[4] = {};
        for (int frame = 0; frame < 150; ++frame)
        {
            RunFrame();
            for (int w : walkers)
            {
                const Vector3f feet = Feet(*agents[size_t(w)]);
                const float within = feet.x + 0.5f - std::floor(feet.x + 0.5f);
                const int step = std::min(static_cast<int>(std::floor(feet.x + 0.5f)) - 8, 3);
                if (within < 0.2f || within > 0.8f)
                    continue;
                if (step >= 0)
                    ++samples[step];
                EXPECT_NEAR(feet.y, step >= 0 ? 0.1f * static_cast<float>(step + 1) : 0.0f, 1e-3f) << feet.x;
            }
        }
        for (int step = 0; step < 4; ++step)
            EXPECT_GT(samples[step], 0) << step;
        for (int w : walkers)
            EXPECT_LT(DistanceXZ(Feet(*agents[size_t(w)]), Vector3f(x, 0.0f, DemoNavigationAgentFeet(w).z)), 0.5f) << w;
    }
}

namespace
{
template <class T> T* FindComponentOn(const char* name, int classID)
{
    std::vector<Object*> found;
    Object::FindObjectsOfType(classID, &found, false);
    for (Object* object : found)
    {
        T* component = static_cast<T*>(object);
        if (component->GetGameObjectPtr() != nullptr && component->GetGameObject().GetName() == std::string(name))
            return component;
    }
    return nullptr;
}

// The live tile of the scene's layer at the cell uses its source bytes.
bool UsesSourceBytes(int x, int y)
{
    NavMeshManager& manager = GetNavMeshManager();
    const int layer = manager.GetLayers().begin()->first;
    const dtMeshTile* tile = manager.GetInternalNavMesh()->getTileAt(x, y, layer);
    const NavMeshTileData* source = manager.GetSourceTileDataAt(layer, x, y);
    return tile != nullptr && source != nullptr && tile->data == source->m_MeshData.data();
}

std::vector<uint8_t> LiveTileBytes(int x, int y)
{
    NavMeshManager& manager = GetNavMeshManager();
    const dtMeshTile* tile = manager.GetInternalNavMesh()->getTileAt(x, y, manager.GetLayers().begin()->first);
    return tile != nullptr ? std::vector<uint8_t>(tile->data, tile->data + tile->dataSize) : std::vector<uint8_t>();
}

bool PathIsComplete(const Vector3f& from, const Vector3f& to)
{
    NavMeshPath path;
    const dtQueryFilter filter;
    return GetNavMeshManager().CalculatePolygonPath(path, from, to, filter) > 0 && path.GetStatus() == kPathComplete;
}
} // namespace

// The wall and the door carve the ground's north tiles, and the ledge link is
// connected. The door, set down in the west group's way, is carved while it
// rests and the ten route around it; moved, it stands in the crowd; rested
// for more than 0.5 s it is carved where it stopped; over a tile border it
// keeps both tiles linked; taken away, its tile has its source bytes again.
// The tiles after 60 frames of it moving are the same on 0, 1 and 7 workers.
TEST(DemoNavigation, TheDoorCarvesAtRestIsAvoidedWhileMovingAndTilesMatchOnAnyWorkerCount)
{
    ASSERT_GE(StartNavigationGame(), 0);
    std::vector<std::vector<uint8_t>> reference;
    for (int workers : {7, 0, 1})
    {
        SCOPED_TRACE(workers);
        ReplaceJobSystem(workers);
        std::vector<NavMeshAgent*> agents = LoadSceneAgents();
        ASSERT_EQ(agents.size(), static_cast<size_t>(kDemoNavigationAgentCount));
        RunFrame();
        RunFrame();
        NavMeshObstacle* door = FindComponentOn<NavMeshObstacle>(kDemoNavigationDoorName, CLASS_NavMeshObstacle);
        OffMeshLink* link = FindComponentOn<OffMeshLink>(kDemoNavigationLedgeLinkName, CLASS_OffMeshLink);
        ASSERT_NE(door, nullptr);
        ASSERT_NE(link, nullptr);
        EXPECT_FALSE(UsesSourceBytes(1, 2));
        EXPECT_FALSE(UsesSourceBytes(2, 2));
        const dtOffMeshConnection* connection = GetNavMeshManager().GetInternalNavMesh()->getOffMeshConnection(link->GetConnectionRef());
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->costModifier, 2.0f);
        EXPECT_EQ(connection->direction & 1, 1);
        EXPECT_EQ(connection->endpoints[0].connected + connection->endpoints[1].connected, 2);

        // The door set down across the west group's rows 5.5 and 6.5.
        Transform& transform = door->GetGameObject().GetComponent<Transform>();
        transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
        transform.SetPosition(Vector3f(1.5f, 1.0f, 6.0f));
        for (int frame = 0; frame < 20; ++frame)
            RunFrame();
        EXPECT_FALSE(door->IsMoving());
        EXPECT_FALSE(UsesSourceBytes(0, 1));
        std::vector<Vector3f> destinations;
        for (int i = 0; i < 10; ++i)
        {
            destinations.push_back(Vector3f(6.5f, 0.0f, DemoNavigationAgentFeet(i).z));
            ASSERT_TRUE(agents[size_t(i)]->SetDestination(destinations.back()));
        }
        const int crowdObstacles = GetNavMeshManager().GetCrowdSystem()->GetActiveObstacleCount();
        std::vector<std::vector<uint8_t>> tiles;
        for (int frame = 0; frame < 60; ++frame)
        {
            // It moves from frame 20 to 29 (0.05 a frame, beyond a tenth of
            // its threshold each time) and stands in the crowd meanwhile.
            if (frame >= 20 && frame < 30)
                transform.SetPosition(Vector3f(1.5f + 0.05f * static_cast<float>(frame - 19), 1.0f, 6.0f));
            RunFrame();
            if (frame >= 21 && frame < 30)
            {
                EXPECT_TRUE(door->IsMoving()) << frame;
                EXPECT_EQ(GetNavMeshManager().GetCrowdSystem()->GetActiveObstacleCount(), crowdObstacles + 1) << frame;
            }
            for (int i = 0; i < 10; ++i)
            {
                const Vector3f feet = Feet(*agents[size_t(i)]);
                EXPECT_FALSE(std::fabs(feet.x - transform.GetPosition().x) < 0.1f && std::fabs(feet.z - 6.0f) < 0.5f) << i;
            }
        }
        // At rest since frame 30: carved again by frame 60.
        EXPECT_FALSE(door->IsMoving());
        EXPECT_EQ(GetNavMeshManager().GetCrowdSystem()->GetActiveObstacleCount(), crowdObstacles);
        for (int x = 0; x < 3; ++x)
            tiles.push_back(LiveTileBytes(x, 1));
        if (reference.empty())
            reference = tiles;
        else
            EXPECT_EQ(tiles, reference);
        for (int frame = 0; frame < 240; ++frame)
            RunFrame();
        for (int i = 0; i < 10; ++i)
            EXPECT_LT(DistanceXZ(Feet(*agents[size_t(i)]), destinations[size_t(i)]), 0.5f) << i;

        // Over the border of cells 0 and 1: both carved and still linked.
        transform.SetPosition(Vector3f(4.0f, 1.0f, 6.0f));
        for (int frame = 0; frame < 20; ++frame)
            RunFrame();
        EXPECT_FALSE(UsesSourceBytes(0, 1));
        EXPECT_FALSE(UsesSourceBytes(1, 1));
        EXPECT_TRUE(PathIsComplete(Vector3f(3.0f, 0.0f, 9.0f), Vector3f(5.0f, 0.0f, 9.0f)));
        EXPECT_TRUE(PathIsComplete(Vector3f(3.0f, 0.0f, 3.0f), Vector3f(5.0f, 0.0f, 3.0f)));
        // Taken away: the source bytes come back.
        door->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        RunFrame();
        RunFrame();
        EXPECT_TRUE(UsesSourceBytes(0, 1));
        EXPECT_TRUE(UsesSourceBytes(1, 1));
    }
    ReplaceJobSystem(-1);
}
