// The crowd: slots and their growth, move requests through the path queue,
// walking to a destination, repairs of excluded polygons, neighbours,
// separation and pushing, crossing off-mesh links, the job count, equal
// results on 0, 1 and 7 workers, and updates that stay bounded on data of
// extreme speeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/Crowd/ProximityGrid.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// Gives every test the same agent: two of them have a radius sum of 1, which the distances in the
// neighbour and crossing tests are measured against. Callers change single fields of the returned
// copy.
dtCrowdAgentParams TestAgentParams(float speed = 3.5f, uint8_t priority = 49)
{
    dtCrowdAgentParams params = {};
    params.radius = 0.5f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = speed;
    params.stoppingDistance = 0.0f;
    params.areaMask = 0xFFFFFFFFu;
    params.crowdPriority = priority;
    params.updateFlags = kCrowdObstacleAvoidance | kCrowdAutoTraverseOffMeshLink | kCrowdAutoBraking | kCrowdAutoRepath;
    params.avoidanceQuality = 4;
    return params;
}

// tiles x tiles tiles of 4 x 4 quads of one world unit: the ground spans
// [0, 4 * tiles] on x and z. Quads whose index is in `areaOne` get area 1
// (flags 2) in tile (0, 0).
struct CrowdGround
{
    // Builds the mesh first, then a crowd of 4 slots, which the slot test outgrows with its fifth
    // agent. Entries of areaOne index the tile's polygons directly, so they must be valid quad
    // indices of tile (0, 0).
    explicit CrowdGround(int tiles = 4, std::vector<int> areaOne = {})
    {
        for (int y = 0; y < tiles; ++y)
            for (int x = 0; x < tiles; ++x)
            {
                NavMeshFixtureTile tile = MakeGridTile(x, y, 8, 4);
                // The area has to be written before Add, as this tile description lives for one
                // pass of the loop.
                if (x == 0 && y == 0)
                    for (int q : areaOne)
                        tile.polygons[static_cast<size_t>(q)].area = 1;
                EXPECT_EQ(mesh.Add(tile), kNavSuccess);
            }
        crowd = std::make_unique<dtCrowd>();
        EXPECT_TRUE(crowd->init(4));
        // Taken by value, so each set starts from the values of set 0 and differs in three fields.
        // The loop writes sets 1 to 4 (i = 3 gives set 4 with 7 divisions, 3 rings and depth 3)
        // and leaves set 0 as init made it.
        const dtObstacleAvoidanceParams base = *crowd->getObstacleAvoidanceParams(0);
        const uint8_t sets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int i = 0; i < 4; ++i)
        {
            dtObstacleAvoidanceParams params = base;
            params.adaptiveDivisions = sets[i][0];
            params.adaptiveRings = sets[i][1];
            params.adaptiveDepth = sets[i][2];
            crowd->setObstacleAvoidanceParams(i + 1, &params);
        }
        EXPECT_TRUE(crowd->setNavMesh(&*mesh, nullptr, 0.5f, 4096));
    }

    // A failed add is reported but does not end the test, so the returned handle is then the one
    // addAgent left behind.
    dtCrowdHandle Add(float x, float z, dtCrowdAgentParams params = TestAgentParams())
    {
        const float pos[3] = {x, 0.0f, z};
        dtCrowdHandle handle = -1;
        EXPECT_TRUE(crowd->addAgent(handle, pos, &params));
        return handle;
    }
    // Files the request and returns whether it was accepted; the path itself comes from later Run
    // calls.
    bool Go(dtCrowdHandle handle, float x, float z)
    {
        const float target[3] = {x, 0.0f, z};
        return crowd->requestMoveTarget(handle, target);
    }
    // With the default step, 30 frames are one second, in which an agent of speed 3.5 covers at
    // most 3.5 units. The frame counts in the tests can be read that way.
    void Run(int frames, float dt = 1.0f / 30.0f)
    {
        for (int i = 0; i < frames; ++i)
            crowd->update(dt, nullptr, 0);
    }
    // The handle must belong to a live agent, since the pointer is not checked. The result is a
    // reference, so a value needed for a comparison after an update has to be copied beforehand,
    // as startA and held are.
    const dtCrowdAgent& Agent(dtCrowdHandle handle) const { return *crowd->getAgent(handle); }
    // The low cost modifier makes the path search prefer the link to the ground beside it, which
    // both link tests depend on. Callers compare the result with 0 before they use it.
    PolyRef AddLink(float x0, float z0, float x1, float z1)
    {
        dtOffMeshConnectionParams params = {};
        const float start[3] = {x0, 0.0f, z0};
        const float end[3] = {x1, 0.0f, z1};
        dtVcopy(params.start, start);
        dtVcopy(params.end, end);
        params.radius = 0.5f;
        params.costModifier = 0.01f;
        params.flags = 1;
        return mesh->addOffMeshConnection(params);
    }

    // Declared before the crowd, so that the crowd, which was handed this mesh's address, is
    // destroyed first.
    TestNavMesh mesh;
    std::unique_ptr<dtCrowd> crowd;
};

// Leaves out the height a[1], so a small offset of an agent above or below the ground does not
// count.
float Distance2D(const float* a, float x, float z)
{
    return std::sqrt((a[0] - x) * (a[0] - x) + (a[2] - z) * (a[2] - z));
}

// Provides a job system for the length of a scope. If one is already running it is left as it is,
// with its own thread count, and the scope changes nothing; with 0 workers none is created.
class WorkerScope
{
public:
    // m_Own starts as "no system existed" and is cleared when nothing is created, so the
    // destructor tears down just what this constructor made.
    explicit WorkerScope(int workers) : m_Own(!HasJobSystem())
    {
        if (m_Own && workers > 0)
            CreateJobSystem(workers);
        else
            m_Own = false;
    }
    ~WorkerScope()
    {
        if (m_Own)
            DestroyJobSystem();
    }

private:
    bool m_Own;
};
} // namespace

TEST(Crowd, DefaultsSlotsAndAnUpdateWithoutAgents)
{
    CrowdGround ground(2);
    dtCrowd& crowd = *ground.crowd;
    const dtObstacleAvoidanceParams* defaults = crowd.getObstacleAvoidanceParams(0);
    // The fixture overwrites sets 1 to 4, so set 0 still holds the crowd's own defaults.
    EXPECT_FLOAT_EQ(defaults->velocityBias, 0.7f);
    EXPECT_EQ(defaults->adaptiveDivisions, 7);
    EXPECT_EQ(crowd.GetAvoidanceTimeHorizon(), 2.0f);
    EXPECT_EQ(crowd.GetPathIterationsPerUpdate(), 100);
    // This is 1.5 times the 0.5 that the fixture passed to setNavMesh.
    EXPECT_FLOAT_EQ(crowd.getQueryExtents()[1], 0.75f);

    // No agent: the update returns before anything is rebuilt.
    dtCrowdHandle obstacle = -1;
    ASSERT_TRUE(crowd.AddObstacle(obstacle));
    crowd.SetObstacleBox(obstacle, Vector3f(1, 1, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    ground.Run(1);
    EXPECT_EQ(crowd.getProximityGrid()->getItemCount(), 0);

    // Off the mesh: no slot. Slots double from 4.
    const float far[3] = {100.0f, 0.0f, 100.0f};
    // Starts at a value that is not -1, so the check below proves that a failed add writes the
    // handle.
    dtCrowdHandle handle = 7;
    const dtCrowdAgentParams params = TestAgentParams();
    EXPECT_FALSE(crowd.addAgent(handle, far, &params));
    EXPECT_EQ(handle, -1);
    std::vector<dtCrowdHandle> handles;
    for (int i = 0; i < 5; ++i)
        handles.push_back(ground.Add(1.0f + i, 1.0f));
    EXPECT_EQ(handles, (std::vector<dtCrowdHandle>{0, 1, 2, 3, 4}));
    EXPECT_EQ(crowd.getAgentCapacity(), 8);
    // The handle is passed by reference and set to -1. The freed slot 1 is then handed out again
    // before the unused slots 5 to 7.
    crowd.removeAgent(handles[1]);
    EXPECT_EQ(handles[1], -1);
    EXPECT_EQ(ground.Add(2.0f, 2.0f), 1);
    ground.Run(1);
    EXPECT_EQ(crowd.getActiveAgentCount(), 5);
    // With agents present the grid is filled, and the count must exceed the five agents because
    // the box added at the start takes part too.
    EXPECT_GT(crowd.getProximityGrid()->getItemCount(), 5);
}

TEST(Crowd, AnAgentWalksToItsDestinationAndStops)
{
    CrowdGround ground;
    const dtCrowdHandle agent = ground.Add(1.5f, 1.5f);
    ASSERT_TRUE(ground.Go(agent, 13.5f, 10.5f));
    EXPECT_EQ(ground.Agent(agent).state, kCrowdAgentStateWalking);
    // The search takes more than one update's 100 iterations.
    ground.Run(1);
    EXPECT_EQ(ground.Agent(agent).targetState, kCrowdTargetWaitingForPath);
    // Four updates allow up to 400 iterations, which is enough for this search; the target state
    // goes back to none once the path is in the corridor.
    ground.Run(3);
    EXPECT_GT(ground.Agent(agent).corridor.getPathCount(), 1);
    EXPECT_EQ(ground.Agent(agent).targetState, kCrowdTargetNone);
    const float first = ground.crowd->CalculateRemainingPath(agent);
    // The ground is open, so the path is the straight line of 12 by 9, which is 15 units. The
    // tolerance leaves room for what the agent walked in the first four updates.
    EXPECT_NEAR(first, std::sqrt(12.0f * 12.0f + 9.0f * 9.0f), 0.5f);
    ground.Run(60);
    // Two seconds at speed 3.5 are at most 7 units; asking for 3 leaves a margin for speeding up.
    EXPECT_LT(ground.crowd->CalculateRemainingPath(agent), first - 3.0f);
    // The whole run is now 214 updates, about 7.1 seconds, while 15 units at full speed take 4.3.
    // The rest is for braking and settling.
    ground.Run(150);
    EXPECT_LT(Distance2D(ground.Agent(agent).npos, 13.5f, 10.5f), 0.05f);
    EXPECT_LT(std::fabs(ground.Agent(agent).vel[0]) + std::fabs(ground.Agent(agent).vel[2]), 1e-3f);
}

TEST(Crowd, RequestsWhileSearchingAndPositionUpdates)
{
    CrowdGround ground;
    dtCrowd& crowd = *ground.crowd;
    // One iteration per update keeps the search unfinished, so the next requests meet one that is
    // still running.
    crowd.SetPathIterationsPerUpdate(1);
    const dtCrowdHandle agent = ground.Add(1.5f, 1.5f);
    ASSERT_TRUE(ground.Go(agent, 14.5f, 14.5f));
    ground.Run(1);
    ASSERT_EQ(ground.Agent(agent).targetState, kCrowdTargetWaitingForPath);
    const uint32_t searching = crowd.getPathRequestId();
    ASSERT_NE(searching, 0u);
    // The polygon being searched: nothing changes.
    ASSERT_TRUE(ground.Go(agent, 14.4f, 14.4f));
    // Quads are one unit wide, so (14.5, 14.5) and (14.4, 14.4) lie in the same one, and the
    // unchanged id shows that the search went on.
    EXPECT_EQ(crowd.getPathRequestId(), searching);
    EXPECT_EQ(ground.Agent(agent).targetState, kCrowdTargetWaitingForPath);
    // Another polygon: the search starts again.
    ASSERT_TRUE(ground.Go(agent, 10.5f, 14.5f));
    // The running search is dropped inside the request call, and the new request waits in the
    // queue for the next update.
    EXPECT_EQ(crowd.getPathRequestId(), 0u);
    EXPECT_EQ(ground.Agent(agent).targetState, kCrowdTargetRequesting);
    EXPECT_EQ(crowd.getMoveRequestCount(), 1);
    crowd.SetPathIterationsPerUpdate(100);
    ground.Run(2);
    EXPECT_EQ(ground.Agent(agent).targetState, kCrowdTargetNone);
    // The corridor must end at the last request, not at the 14.5 of the search that was dropped.
    EXPECT_NEAR(ground.Agent(agent).corridor.getTarget()[0], 10.5f, 1e-4f);

    // A walking agent: only its recorded position moves.
    const float corridorX = ground.Agent(agent).corridor.getPos()[0];
    const float moved[3] = {3.0f, 0.0f, 3.0f};
    crowd.updateAgentPosition(agent, moved);
    EXPECT_EQ(ground.Agent(agent).npos[0], 3.0f);
    EXPECT_EQ(ground.Agent(agent).corridor.getPos()[0], corridorX);
    // An agent on no path: the corridor follows at once.
    crowd.resetAgentPath(agent);
    crowd.updateAgentPosition(agent, moved);
    EXPECT_EQ(ground.Agent(agent).corridor.getPos()[0], 3.0f);
}

TEST(Crowd, AnExcludedFirstPolygonMovesTheAgentToTheNearestAllowedOne)
{
    // Quad 0 of tile (0, 0) (x, z in [0, 1]) has area 1.
    CrowdGround ground(4, {0});
    // The default mask allows area 1, so the path starts in the quad that the narrower mask then
    // excludes.
    const dtCrowdHandle agent = ground.Add(0.5f, 0.5f);
    ASSERT_TRUE(ground.Go(agent, 10.5f, 0.5f));
    ground.Run(1);
    dtCrowdAgentParams params = TestAgentParams();
    // Bit 0 alone is set: area 0 stays allowed and area 1 does not.
    params.areaMask = 1;
    ground.crowd->updateAgentParameters(agent, &params);
    // Changing the parameters marks the path stale at once; the repair itself waits for the next
    // update.
    EXPECT_TRUE(ground.Agent(agent).corridor.isPathStale());
    ground.Run(1);
    const dtCrowdAgent& record = ground.Agent(agent);
    EXPECT_NE(record.corridor.getFirstPoly(), ground.mesh->getTileRefAt(0, 0, 1));
    // Quad 0 ends at 1 on both axes, and from its centre both edges are equally near, so leaving
    // along either axis is accepted.
    EXPECT_TRUE(record.npos[0] >= 1.0f - 1e-3f || record.npos[2] >= 1.0f - 1e-3f);
    // The repair must keep the destination, so the agent still arrives without a new request.
    ground.Run(200);
    EXPECT_LT(Distance2D(ground.Agent(agent).npos, 10.5f, 0.5f), 0.05f);
}

TEST(Crowd, JobCountsFollowTheAgentCount)
{
    struct Case
    {
        int agents;
        int workers;
        int jobs;
    };
    // The counts fit one job per full 50 agents and at least one: 100 and 120 both give 2. 1000
    // agents would give 20, but are held to 8 on one worker and 16 on seven.
    const Case cases[] = {{49, 7, 1}, {50, 0, 1}, {100, 1, 2}, {1000, 7, 16}, {1000, 1, 8}, {120, 7, 2}};
    for (const Case& c : cases)
    {
        WorkerScope workers(c.workers);
        // A job system that existed before the test may have another thread count, for which the
        // expected number does not hold.
        if (HasJobSystem() && GetJobQueueThreadCount() != c.workers)
            continue;
        UpdateCrowdInfo info = {nullptr, nullptr, nullptr, c.agents};
        EXPECT_EQ(CalculateNumberOfJobs(info), c.jobs) << c.agents << " agents, " << c.workers << " workers";
    }
    // Later slices take the remainder.
    std::vector<int> list(103);
    UpdateCrowdInfo info = {nullptr, nullptr, list.data(), 103};
    UpdateCrowdInfo slices[2];
    PrepareJobData(info, slices, 2);
    // 103 / 2 is 51 with 1 left over, which goes to the second slice. That one starts at element
    // 51, so the two leave no gap and share no agent.
    EXPECT_EQ(slices[0].count, 51);
    EXPECT_EQ(slices[1].count, 52);
    EXPECT_EQ(slices[1].activeAgents, list.data() + 51);
}

TEST(Crowd, NeighboursSeparationAndPushing)
{
    struct Case
    {
        const char* name;
        float ax, az, bx, bz;
        uint8_t priorityA;
        uint8_t priorityB;
        float speed;
    };
    // Agents touch at a distance of 1 and overlap at 0.6. The larger priority value ranks higher,
    // so the agent of 60 disregards the one of 49 while the other gives way.
    const Case cases[] = {
        {"same position", 5.0f, 5.0f, 5.0f, 5.0f, 49, 49, 3.5f},
        {"touching, standing still", 5.0f, 5.0f, 6.0f, 5.0f, 49, 49, 0.0f},
        {"a more important agent", 5.0f, 5.0f, 5.6f, 5.0f, 60, 49, 3.5f},
    };
    for (const Case& c : cases)
    {
        CrowdGround ground;
        const dtCrowdHandle a = ground.Add(c.ax, c.az, TestAgentParams(c.speed, c.priorityA));
        const dtCrowdHandle b = ground.Add(c.bx, c.bz, TestAgentParams(c.speed, c.priorityB));
        if (c.speed > 0.0f)
        {
            ASSERT_TRUE(ground.Go(a, 5.0f, 12.0f));
            ASSERT_TRUE(ground.Go(b, 5.0f, 12.0f));
        }
        const float startA[3] = {ground.Agent(a).npos[0], 0.0f, ground.Agent(a).npos[2]};
        ground.Run(1);
        const dtCrowdAgent& first = ground.Agent(a);
        const dtCrowdAgent& second = ground.Agent(b);
        if (std::strcmp(c.name, "same position") == 0)
        {
            // Apart sideways to the desired velocity (+z): the lower slot to +x.
            EXPECT_GT(first.npos[0], 5.0f) << c.name;
            EXPECT_LT(second.npos[0], 5.0f) << c.name;
            // Both have priority 49 and share the push in equal halves.
            EXPECT_NEAR(first.npos[0] - 5.0f, 5.0f - second.npos[0], 1e-5f) << c.name;
        }
        else if (std::strcmp(c.name, "touching, standing still") == 0)
        {
            // The time to each other is 0, not 0 / 0: both are neighbours.
            ASSERT_EQ(first.nneis, 1) << c.name;
            // The centres are 1 apart and the radii add up to 1, so the gap is 0, and with a
            // maximum speed of 0 so is the speed that would close it.
            EXPECT_EQ(first.neis[0].dist, 0.0f) << c.name;
            EXPECT_EQ(second.nneis, 1) << c.name;
        }
        else
        {
            // The less important one is not even collected.
            EXPECT_EQ(first.nneis, 0) << c.name;
            EXPECT_EQ(second.nneis, 1) << c.name;
            // Without a neighbour the desired velocity stays straight along +z, and the whole push
            // falls to the other agent, away from x = 5.
            EXPECT_FLOAT_EQ(first.dvel[0], 0.0f) << c.name;
            EXPECT_FLOAT_EQ(first.npos[0], startA[0]) << c.name;
            EXPECT_GT(second.npos[0], c.bx) << c.name;
        }
    }
}

TEST(Crowd, OffMeshLinksOneAgentAtATime)
{
    CrowdGround ground;
    // A link across the ground from (2, 2) to (2, 14), cheaper than walking.
    const PolyRef link = ground.AddLink(2.0f, 2.0f, 2.0f, 14.0f);
    ASSERT_NE(link, 0u);
    const dtCrowdHandle a = ground.Add(2.0f, 1.0f);
    const dtCrowdHandle b = ground.Add(3.5f, 1.0f);
    ASSERT_TRUE(ground.Go(a, 2.0f, 15.0f));
    ASSERT_TRUE(ground.Go(b, 2.0f, 15.0f));
    bool waited = false;
    int onLink = -1;
    // Agent a starts nearer to the link, but the loop accepts whichever gets on first and stops
    // there, after 120 updates at the latest.
    for (int frame = 0; frame < 120 && onLink < 0; ++frame)
    {
        ground.Run(1);
        for (dtCrowdHandle h : {a, b})
            if (ground.Agent(h).state == kCrowdAgentStateOffMesh)
                onLink = h;
    }
    ASSERT_GE(onLink, 0);
    EXPECT_TRUE(ground.crowd->IsRefOccupied(link));
    const dtCrowdHandle other = onLink == a ? b : a;
    bool wasWaiting = false;
    for (int frame = 0; frame < 20; ++frame)
    {
        ground.Run(1);
        const bool waiting = ground.Agent(other).state == kCrowdAgentStateWaitingOffMesh;
        // The speed is checked from the second waiting update in a row, because the agent may
        // enter the state in an update that had already steered it.
        const bool steeredWhileWaiting = waiting && wasWaiting;
        wasWaiting = waiting;
        if (steeredWhileWaiting)
        {
            waited = true;
            EXPECT_EQ(ground.Agent(other).desiredSpeed, 0.0f);
            EXPECT_NE(ground.Agent(onLink).state == kCrowdAgentStateOffMesh, false);
        }
    }
    // Without this the loop above would also pass if the second agent had never waited.
    EXPECT_TRUE(waited);
    // Removing the agent on the link frees it at once.
    dtCrowdHandle gone = onLink;
    // removeAgent overwrites the handle it is given, so it gets a copy.
    ground.crowd->removeAgent(gone);
    EXPECT_FALSE(ground.crowd->IsRefOccupied(link));
    ground.Run(60);
    EXPECT_NE(ground.Agent(other).state, kCrowdAgentStateWaitingOffMesh);
    ground.Run(120);
    EXPECT_LT(Distance2D(ground.Agent(other).npos, 2.0f, 15.0f), 0.1f);
}

TEST(Crowd, WithoutAutoTraverseAnAgentStaysOnItsLinkUntilCompleted)
{
    CrowdGround ground;
    const PolyRef link = ground.AddLink(2.0f, 2.0f, 2.0f, 14.0f);
    ASSERT_NE(link, 0u);
    dtCrowdAgentParams params = TestAgentParams();
    // Clears one flag and keeps the others; the cast is there because ~ yields an int.
    params.updateFlags &= static_cast<uint8_t>(~kCrowdAutoTraverseOffMeshLink);
    const dtCrowdHandle a = ground.Add(2.0f, 1.0f, params);
    ASSERT_TRUE(ground.Go(a, 2.0f, 15.0f));
    for (int frame = 0; frame < 120 && ground.Agent(a).state != kCrowdAgentStateOffMesh; ++frame)
        ground.Run(1);
    ASSERT_EQ(ground.Agent(a).state, kCrowdAgentStateOffMesh);
    const float held[3] = {ground.Agent(a).npos[0], ground.Agent(a).npos[1], ground.Agent(a).npos[2]};
    ground.Run(30);
    // Compared exactly: 30 updates must not move the agent at all.
    EXPECT_EQ(ground.Agent(a).npos[2], held[2]);
    EXPECT_EQ(ground.Agent(a).state, kCrowdAgentStateOffMesh);
    ground.crowd->completeOffMeshLink(a, true);
    // Completing the link puts the agent at its end, z = 14, and frees the link without an update
    // in between. The rest of the path is kept, so the last unit to z = 15 needs no new request.
    EXPECT_NEAR(ground.Agent(a).npos[2], 14.0f, 1e-3f);
    EXPECT_FALSE(ground.crowd->IsRefOccupied(link));
    ground.Run(60);
    EXPECT_LT(Distance2D(ground.Agent(a).npos, 2.0f, 15.0f), 0.1f);
}

TEST(Crowd, AnAgentOfHugeSpeedLeavesTheUpdateBounded)
{
    CrowdGround ground;
    for (int i = 0; i < 19; ++i)
    {
        const dtCrowdHandle h = ground.Add(1.0f + static_cast<float>(i % 5) * 2.5f, 1.0f + static_cast<float>(i / 5) * 2.5f);
        ground.Go(h, 14.0f, 14.0f);
    }
    // One step at this speed spans about 3e13 units on a ground of 16, so any work that grew with
    // the distance covered would not end in reasonable time.
    dtCrowdAgentParams fast = TestAgentParams(1e15f);
    fast.maxAcceleration = 1e15f;
    const dtCrowdHandle h = ground.Add(8.0f, 14.0f, fast);
    ground.Go(h, 1.0f, 1.0f);
    ground.Run(10);
    const float* pos = ground.Agent(h).npos;
    EXPECT_TRUE(std::isfinite(pos[0]) && std::isfinite(pos[2]));
    EXPECT_GE(pos[0], 0.0f);
    EXPECT_LE(pos[0], 16.0f);
}

TEST(Crowd, TwoGroupsCrossingGiveEqualPositionsOnZeroOneAndSevenWorkers)
{
    auto run = [](int workers)
    {
        // Declared before the ground, so the workers outlast the crowd that uses them.
        WorkerScope scope(workers);
        CrowdGround ground(5);
        std::vector<dtCrowdHandle> handles;
        // 100 agents: two jobs per phase when workers run them.
        for (int i = 0; i < 100; ++i)
        {
            const float x = 1.0f + static_cast<float>(i % 10) * 1.8f;
            // The first 50 stand in rows from z = 1 to 7, the others from 19 down to 13, and each
            // walks to the mirrored z. The front rows are 6 apart and close at 7 units a second,
            // which takes 26 updates.
            const float z = i < 50 ? 1.0f + static_cast<float>(i / 10) * 1.5f : 19.0f - static_cast<float>((i - 50) / 10) * 1.5f;
            handles.push_back(ground.Add(x, z, TestAgentParams(3.5f, static_cast<uint8_t>(40 + i % 20))));
            ground.Go(handles.back(), x, 20.0f - z);
        }
        // The groups meet after about 26 updates; from the tenth on no two
        // agents overlap by more than a fifth of their radius sum.
        float worst = 0.0f;
        for (int frame = 0; frame < 45; ++frame)
        {
            ground.Run(1);
            // Overlaps are measured in the run without workers alone; the others must give equal
            // final positions, and their worst stays 0.
            for (size_t a = 0; workers == 0 && frame >= 10 && a < handles.size(); ++a)
                for (size_t b = a + 1; b < handles.size(); ++b)
                {
                    const float* pa = ground.Agent(handles[a]).npos;
                    const float* pb = ground.Agent(handles[b]).npos;
                    // The 1.0f is the radius sum: a distance of 0.9 is an overlap of 0.1, and
                    // agents further apart than 1 give a negative value that max discards.
                    worst = std::max(worst, 1.0f - Distance2D(pa, pb[0], pb[2]) / 1.0f);
                }
        }
        EXPECT_LT(worst, 0.2f);
        std::vector<float> positions;
        for (dtCrowdHandle h : handles)
            positions.insert(positions.end(), ground.Agent(h).npos, ground.Agent(h).npos + 3);
        return positions;
    };
    const std::vector<float> alone = run(0);
    // The vectors are compared float by float without a tolerance, so even sums added up in a
    // different order could fail here.
    EXPECT_EQ(run(1), alone);
    EXPECT_EQ(run(7), alone);
}
