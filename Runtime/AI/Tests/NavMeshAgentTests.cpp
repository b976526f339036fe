// The navigation agent: its stored form through the three readers, the
// crowd parameters it derives (scale, priority, the avoidance type from
// data), its dimensions fitted to its renderer's bounds, the errors and
// warnings without a crowd slot, an agent walking in the manager's update
// that writes its transform (or not), turns and tells the object's other
// components, and what it reports of the off-mesh links on its way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Two one-quad tiles: x in [0, 8], z in [0, 4].
NavMeshData* LoadAgentGround()
{
    // LoadData has to return at least 1, as it gives 0 for an asset it refuses. The asset belongs
    // to the calling test, which destroys it at its end.
    NavMeshFixture fixture;
    fixture.tiles = {OneQuadTile(0, 0), OneQuadTile(1, 0)};
    NavMeshData* asset = MakeNavMeshData(fixture);
    EXPECT_GE(GetNavMeshManager().LoadData(*asset), 1);
    return asset;
}

// A game object with an agent on it, for the length of a scope. Destroying the object takes its
// components along, so the agent and the transform are not to be used after that. Several tests
// destroy the mesh asset before this destructor runs, so the agent outlives its mesh there.
struct AgentObject
{
    explicit AgentObject(const Vector3f& position)
    {
        go = &MakeNavigationGameObject();
        // The position has to be set before the agent is added: adding it already looks for a
        // crowd slot at the object's place, and logs when there is none.
        go->GetComponent<Transform>().SetPosition(position);
        agent = &AddNavigationComponent<NavMeshAgent>(*go);
    }
    ~AgentObject() { DestroyObjectHighLevel(go); }
    Transform& transform() { return go->GetComponent<Transform>(); }

    Orvik::GameObject* go;
    NavMeshAgent* agent;
};
} // namespace

TEST(NavMeshAgent, TheStoredFormReadsEqualThroughTheThreeReaders)
{
    NavMeshAgent* source = ProduceObject<NavMeshAgent>();
    source->SetRadius(0.75f);
    source->SetSpeed(5.0f);
    source->SetAcceleration(3.0f);
    source->SetAvoidancePriority(7);
    source->SetAngularSpeed(90.0f);
    source->SetStoppingDistance(0.25f);
    source->SetAutoBraking(false);
    source->SetHeight(1.5f);
    source->SetBaseOffset(0.5f);
    source->SetAreaMask(5);
    source->SetObstacleAvoidanceType(2);
    auto check = [](const NavMeshAgent& agent, const char* reader)
    {
        EXPECT_EQ(agent.GetRadius(), 0.75f) << reader;
        EXPECT_EQ(agent.GetSpeed(), 5.0f) << reader;
        EXPECT_EQ(agent.GetAcceleration(), 3.0f) << reader;
        EXPECT_EQ(agent.GetAvoidancePriority(), 7) << reader;
        EXPECT_EQ(agent.GetAngularSpeed(), 90.0f) << reader;
        EXPECT_EQ(agent.GetStoppingDistance(), 0.25f) << reader;
        // Not set on the source, so this checks that the default, true, survives the trip.
        EXPECT_TRUE(agent.GetAutoTraverseOffMeshLink()) << reader;
        EXPECT_FALSE(agent.GetAutoBraking()) << reader;
        EXPECT_EQ(agent.GetHeight(), 1.5f) << reader;
        EXPECT_EQ(agent.GetBaseOffset(), 0.5f) << reader;
        EXPECT_EQ(agent.GetAreaMask(), 5u) << reader;
        EXPECT_EQ(agent.GetObstacleAvoidanceType(), 2) << reader;
    };
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*source);
    NavMeshAgent* binary = ProduceObject<NavMeshAgent>();
    // The count read has to equal the count written; reading short would mean a field left over.
    EXPECT_EQ(ReadObjectFromBytes(*binary, bytes), bytes.size());
    check(*binary, "binary");
    const dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(*source);
    NavMeshAgent* other = ProduceObject<NavMeshAgent>();
    EXPECT_EQ(ReadObjectFromBytes<true>(*other, swapped), swapped.size());
    check(*other, "swapped");
    // The third reader goes by a type tree rather than by the fixed field order. The tree is
    // generated from the source itself, so it fits the bytes written above.
    TypeTree tree;
    GenerateObjectTree(*source, tree);
    NavMeshAgent* safe = ProduceObject<NavMeshAgent>();
    SafeReadObjectFromBytes(*safe, tree, bytes);
    check(*safe, "safe");
    for (Object* o : std::vector<Object*>{source, binary, other, safe})
        DestroySingleObject(o);
}

TEST(NavMeshAgent, CrowdParametersFromScaleSettingsAndData)
{
    ScopedTimeManager time;
    NavMeshData* asset = LoadAgentGround();
    AgentObject object(Vector3f(2, 0, 2));
    NavMeshAgent& agent = *object.agent;
    ASSERT_TRUE(agent.InCrowdSystem());
    dtCrowdAgentParams params;

    // The radius takes the larger of the x and z scales without its sign, the height the y scale:
    // 4 times the default radius of 0.5 gives 2, and the height is tripled.
    object.transform().SetLocalScale(Vector3f(2, 3, -4));
    agent.FillAgentParams(params);
    EXPECT_FLOAT_EQ(params.radius, 4.0f * agent.GetRadius());
    EXPECT_FLOAT_EQ(params.height, 3.0f * agent.GetHeight());
    EXPECT_FLOAT_EQ(agent.CalculateScaledRadius(), 2.0f);
    // A scale of 0 would give an agent without size; the parameters stop at 1e-5 instead.
    object.transform().SetLocalScale(Vector3f(0, 0, 0));
    agent.FillAgentParams(params);
    EXPECT_EQ(params.radius, 1e-5f);
    EXPECT_EQ(params.height, 1e-5f);
    object.transform().SetLocalScale(Vector3f(1, 1, 1));

    // Clamped to 99 when set. The filled parameters turn 99 into a crowd priority of 0, and the
    // setter passes it on to the live crowd agent without waiting for an update.
    agent.SetAvoidancePriority(150);
    EXPECT_EQ(agent.GetAvoidancePriority(), 99);
    agent.FillAgentParams(params);
    EXPECT_EQ(params.crowdPriority, 0);
    EXPECT_EQ(agent.GetInternalAgent()->params.crowdPriority, 0);

    // Avoidance types from data are stored as they are; the crowd reads a
    // set that exists.
    struct Case
    {
        int type;
        uint8_t quality;
        bool avoids;
    };
    // The quality is the type clamped to the range 0 to 4: 9 gives 4 and -1 gives 0. The avoidance
    // flag goes by the stored type instead, since -1 and 0 share quality 0 but differ in the flag.
    const Case cases[] = {{9, 4, true}, {-1, 0, true}, {0, 0, false}, {3, 3, true}};
    for (const Case& c : cases)
    {
        agent.SetObstacleAvoidanceType(c.type);
        EXPECT_EQ(agent.GetObstacleAvoidanceType(), c.type);
        agent.FillAgentParams(params);
        EXPECT_EQ(params.avoidanceQuality, c.quality) << c.type;
        EXPECT_EQ((params.updateFlags & kCrowdObstacleAvoidance) != 0, c.avoids) << c.type;
    }
    DestroySingleObject(asset);
}

TEST(NavMeshAgent, SmartResetFitsTheRenderersLocalBounds)
{
    ScopedTimeManager time;
    NavMeshData* asset = LoadAgentGround();
    AgentObject object(Vector3f(2, 0, 2));
    NavMeshAgent& agent = *object.agent;
    ASSERT_TRUE(agent.InCrowdSystem());
    BoxBoundsRenderer& renderer = AddNavigationComponent<BoxBoundsRenderer>(*object.go);
    // Bounds in the object's own space: the object's scale and turn do not
    // change what is fitted.
    object.transform().SetLocalScale(Vector3f(2, 2, 2));
    object.transform().SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f));
    struct Case
    {
        AABB box;
        float radius, height, baseOffset;
    };
    // The radius is the furthest reach from the origin in x or z, centre included: in the first
    // row 0.2 + 0.6 = 0.8 beats 0.3. The base offset is the top of the box and the height is twice
    // that: 1 + 1 = 2 and 4 in the first row, -0.25 + 0.5 = 0.25 and 0.5 in the second.
    const Case cases[] = {
        {AABB(Vector3f(0.0f, 1.0f, 0.2f), Vector3f(0.3f, 1.0f, 0.6f)), 0.8f, 4.0f, 2.0f},
        {AABB(Vector3f(0.5f, -0.25f, 0.0f), Vector3f(0.25f, 0.5f, 0.5f)), 0.75f, 0.5f, 0.25f},
        // No extent: the defaults.
        {AABB(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f)), 0.5f, 2.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        renderer.SetBox(c.box);
        agent.SmartReset();
        EXPECT_FLOAT_EQ(agent.GetRadius(), c.radius);
        EXPECT_FLOAT_EQ(agent.GetHeight(), c.height);
        EXPECT_FLOAT_EQ(agent.GetBaseOffset(), c.baseOffset);
        // Forwarded to the crowd with the scale, and the feet stay on the
        // crowd's position.
        EXPECT_FLOAT_EQ(agent.GetInternalAgent()->params.radius, 2.0f * c.radius);
        EXPECT_FLOAT_EQ(agent.GetInternalAgent()->params.height, 2.0f * c.height);
        // The crowd's position stays at y = 0 and the transform is lifted by the base offset times
        // the y scale: 2 * 2 = 4 in the first row.
        const Vector3f position = object.transform().GetPosition();
        EXPECT_NEAR(position.x, 2.0f, 1e-5f);
        EXPECT_NEAR(position.y, 2.0f * c.baseOffset, 1e-5f);
        EXPECT_NEAR(position.z, 2.0f, 1e-5f);
    }
    // Without a renderer, the defaults too.
    renderer.SetBox(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    // Fitted to a box first, so that the defaults found after the renderer is gone cannot be what
    // the last row of the table left behind.
    agent.SmartReset();
    EXPECT_EQ(agent.GetBaseOffset(), 1.0f);
    DestroyObjectHighLevel(&renderer);
    agent.SmartReset();
    EXPECT_EQ(agent.GetRadius(), 0.5f);
    EXPECT_EQ(agent.GetHeight(), 2.0f);
    EXPECT_EQ(agent.GetBaseOffset(), 0.0f);
    EXPECT_NEAR(object.transform().GetPosition().y, 0.0f, 1e-5f);
    DestroySingleObject(asset);
}

TEST(NavMeshAgent, OffMeshLinkDataOnTheWayAndOnTheLink)
{
    ScopedTimeManager time;
    // Makes each Update a step of 1/30 second, so the frame limit below stands for a fixed time.
    time->SetDeltaTimeHack(1.0f / 30.0f);
    // Two one-quad tiles with a gap between x = 4 and x = 8, joined by a
    // one-way link of the manager's.
    NavMeshFixture fixture;
    fixture.tiles = {OneQuadTile(0, 0), OneQuadTile(2, 0)};
    NavMeshData* asset = MakeNavMeshData(fixture);
    NavMeshManager& manager = GetNavMeshManager();
    ASSERT_GE(manager.LoadData(*asset), 1);
    // Both ends lie half a unit inside a tile. 4321 comes back as instanceID, which identifies the
    // link in the checks below. The link is added to the manager and is not part of the asset, so
    // the test removes it itself at the end.
    const PolyRef link = manager.AddOffMeshConnection(Vector3f(3.5f, 0, 2), Vector3f(8.5f, 0, 2), 4321, false, 0);
    ASSERT_NE(link, 0u);
    // Used after each call that returns false: the getters have to clear the whole structure and
    // not leave the caller's old content in it.
    auto expectEmpty = [](const OffMeshLinkData& data)
    {
        EXPECT_EQ(data.valid, 0);
        EXPECT_EQ(data.activated, 0);
        EXPECT_EQ(data.instanceID, 0);
        EXPECT_EQ(data.linkType, 0);
        EXPECT_EQ(data.startPos, Vector3f(0, 0, 0));
        EXPECT_EQ(data.endPos, Vector3f(0, 0, 0));
    };
    auto expectPoint = [](const Vector3f& p, float x, float z)
    {
        EXPECT_NEAR(p.x, x, 1e-3f);
        EXPECT_NEAR(p.y, 0.0f, 1e-3f);
        EXPECT_NEAR(p.z, z, 1e-3f);
    };
    OffMeshLinkData data;
    {
        LogCapture log;
        AgentObject off(Vector3f(50, 0, 50));
        ASSERT_FALSE(off.agent->InCrowdSystem());
        // 7 is neither of the values expected from the getters, so a structure left untouched is
        // noticed.
        data.valid = 7;
        EXPECT_FALSE(off.agent->GetCurrentOffMeshLinkData(data));
        expectEmpty(data);
        data.valid = 7;
        EXPECT_FALSE(off.agent->GetNextOffMeshLinkData(data));
        expectEmpty(data);
    }
    AgentObject walker(Vector3f(1, 0, 2));
    // With automatic traversal the agent would cross by itself; without it, the agent waits on the
    // link until CompleteOffMeshLink.
    walker.agent->SetAutoTraverseOffMeshLink(false);
    ASSERT_TRUE(walker.agent->SetDestination(Vector3f(11, 0, 2)));
    manager.Update();
    ASSERT_TRUE(walker.agent->HasPath());
    EXPECT_FALSE(walker.agent->GetCurrentOffMeshLinkData(data));
    expectEmpty(data);
    ASSERT_TRUE(walker.agent->GetNextOffMeshLinkData(data));
    EXPECT_EQ(data.valid, 1);
    EXPECT_EQ(data.activated, 1);
    EXPECT_EQ(data.instanceID, 4321);
    EXPECT_EQ(data.linkType, 0);
    expectPoint(data.startPos, 3.5f, 2.0f);
    expectPoint(data.endPos, 8.5f, 2.0f);

    // At most 120 frames, which is 4 seconds, for the 2.5 units to the link. The assertion after
    // the loop tells arrival from running out of frames.
    for (int frame = 0; frame < 120 && !walker.agent->IsOnOffMeshLink(); ++frame)
        manager.Update();
    ASSERT_TRUE(walker.agent->IsOnOffMeshLink());
    ASSERT_TRUE(walker.agent->GetCurrentOffMeshLinkData(data));
    EXPECT_EQ(data.valid, 1);
    EXPECT_EQ(data.activated, 1);
    EXPECT_EQ(data.instanceID, 4321);
    // The start reported on the link need not be the link's own start. It may be off by 2.25
    // radii, which is 1.125 units with the default radius of 0.5.
    EXPECT_LT(Magnitude(data.startPos - Vector3f(3.5f, 0, 2)), 2.25f * walker.agent->GetRadius() + 1e-3f);
    expectPoint(data.endPos, 8.5f, 2.0f);
    // No other link lies ahead.
    EXPECT_FALSE(walker.agent->GetNextOffMeshLinkData(data));
    expectEmpty(data);
    // Deactivating the current link switches the connection off and on.
    walker.agent->ActivateCurrentOffMeshLink(false);
    // A deactivated link is still the current one: the call succeeds and the activated field turns
    // 0.
    ASSERT_TRUE(walker.agent->GetCurrentOffMeshLinkData(data));
    EXPECT_EQ(data.activated, 0);
    walker.agent->ActivateCurrentOffMeshLink(true);
    ASSERT_TRUE(walker.agent->GetCurrentOffMeshLinkData(data));
    EXPECT_EQ(data.activated, 1);

    walker.agent->CompleteOffMeshLink();
    EXPECT_FALSE(walker.agent->IsOnOffMeshLink());
    EXPECT_FALSE(walker.agent->GetCurrentOffMeshLinkData(data));
    expectEmpty(data);
    expectPoint(walker.agent->GetGroundPosition(), 8.5f, 2.0f);
    manager.RemoveOffMeshConnection(link);
    DestroySingleObject(asset);
}

TEST(NavMeshAgent, WithoutASlotOperationsLogTheirErrorsAndAddingWarns)
{
    ScopedTimeManager time;
    {
        // Opened before the object, because the message is logged while the agent is being added.
        LogCapture log;
        AgentObject object(Vector3f(2, 0, 2));
        EXPECT_EQ(log.Count("Failed to create agent because there is no valid NavMesh"), 1);
        NavMeshAgent& agent = *object.agent;
        EXPECT_FALSE(agent.InCrowdSystem());
        // Without a slot there is no destination to report, so the components sampled here are
        // positive infinity and not a plausible point such as the origin.
        for (float v : {agent.GetDestination().x, agent.GetDestination().z, agent.GetEndPositionOfCurrentPath().y})
            EXPECT_TRUE(std::isinf(v) && v > 0.0f);
        NavMeshPath path;
        NavMeshHit hit;
        // Removes the message from adding the agent, so that the errors collected below come from
        // the calls that follow alone.
        log.Clear();
        EXPECT_FALSE(agent.SetDestination(Vector3f(1, 0, 1)));
        EXPECT_TRUE(std::isinf(agent.GetRemainingDistance()));
        EXPECT_EQ(agent.CalculatePolygonPath(Vector3f(1, 0, 1), &path), 0);
        EXPECT_FALSE(agent.SetPath(&path));
        agent.ResetPath();
        EXPECT_FALSE(agent.DistanceToEdge(&hit));
        EXPECT_FALSE(agent.Raycast(Vector3f(1, 0, 1), &hit));
        EXPECT_FALSE(agent.SamplePathPosition(-1, 1.0f, &hit));
        agent.Move(Vector3f(1, 0, 0));
        agent.Stop();
        agent.Resume();
        agent.CompleteOffMeshLink();
        agent.SetAreaCost(0, 2.0f);
        EXPECT_EQ(agent.GetAreaCost(0), 0.0f);
        // Same order as the calls above, one name per call, since the errors are compared by
        // position. A call added above needs its name here, and both counts of 14 have to change
        // with it.
        const char* names[] = {"SetDestination",
                               "GetRemainingDistance",
                               "CalculatePolygonPath",
                               "SetPath",
                               "ResetPath",
                               "DistanceToEdge",
                               "Raycast",
                               "SamplePathPosition",
                               "Move",
                               "Stop",
                               "Resume",
                               "CompleteOffMeshLink",
                               "SetAreaCost",
                               "GetAreaCost"};
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(errors.size(), 14u);
        for (size_t i = 0; i < 14; ++i)
            EXPECT_EQ(errors[i],
                      std::string("\"") + names[i] + "\" can only be called on an active agent that has been placed on a NavMesh.");
    }
    NavMeshData* asset = LoadAgentGround();
    {
        LogCapture log;
        AgentObject far(Vector3f(50, 0, 50));
        EXPECT_EQ(log.Count("Failed to create agent because it is not close enough to the NavMesh"), 1);
        AgentObject near(Vector3f(2, 0, 2));
        EXPECT_TRUE(near.agent->InCrowdSystem());
        log.Clear();
        near.agent->SetAreaCost(40, 1.0f);
        EXPECT_EQ(log.Count("Area index out of bounds"), 1);
        // Both answers come back at once, without an update: a target far from the mesh is
        // refused, one on it is taken.
        EXPECT_FALSE(near.agent->SetDestination(Vector3f(50, 0, 50)));
        EXPECT_TRUE(near.agent->SetDestination(Vector3f(7, 0, 3)));
    }
    DestroySingleObject(asset);
}

TEST(NavMeshAgent, WalkingWritesTheTransformAndTurnsTowardTheVelocity)
{
    // The manager's transform step runs on the job queue's workers.
    const bool ownJobs = !HasJobSystem();
    // A job system already there is used and left running; one created here is destroyed at the
    // end.
    if (ownJobs)
        CreateJobSystem(7);
    ScopedTimeManager time;
    time->SetDeltaTimeHack(1.0f / 30.0f);
    NavMeshData* asset = LoadAgentGround();
    NavMeshManager& manager = GetNavMeshManager();
    AgentObject walker(Vector3f(1, 0, 2));
    AgentObject still(Vector3f(6, 0, 1));
    ASSERT_TRUE(walker.agent->InCrowdSystem());
    still.agent->SetUpdatePosition(false);
    TransformChangeRecorder& walkerRecorder = AddNavigationComponent<TransformChangeRecorder>(*walker.go);
    TransformChangeRecorder& stillRecorder = AddNavigationComponent<TransformChangeRecorder>(*still.go);
    ASSERT_TRUE(walker.agent->SetDestination(Vector3f(7, 0, 2)));
    ASSERT_TRUE(still.agent->SetDestination(Vector3f(6, 0, 3)));
    const int before = TransformChangedToAgents();
    for (int frame = 0; frame < 20; ++frame)
        manager.Update();
    // The agents are not told of the moves the step makes; the objects'
    // other components are, of what moved.
    EXPECT_EQ(TransformChangedToAgents(), before);
    ASSERT_EQ(walkerRecorder.masks.size(), 20u);
    ASSERT_EQ(stillRecorder.masks.size(), 20u);
    for (size_t i = 0; i < 20; ++i)
    {
        EXPECT_EQ(walkerRecorder.masks[i], kChangedPosition | kChangedRotation) << i;
        // With position updates off the position flag has to be missing, or listeners would react
        // to a move that did not happen.
        EXPECT_EQ(stillRecorder.masks[i], kChangedRotation) << i;
    }
    const Vector3f moved = walker.transform().GetPosition();
    EXPECT_GT(moved.x, 2.0f);
    EXPECT_NEAR(moved.z, 2.0f, 0.05f);
    // Turning toward +x (yaw pi / 2) from yaw 0, at most 120 degrees a second.
    EXPECT_GT(walker.agent->GetYaw(), 1.0f);
    // 20 frames of 1/30 second at a third of a turn per second allow 80 degrees, about 1.396, so
    // the turn to 90 degrees is still under way here.
    EXPECT_LE(walker.agent->GetYaw(), 120.0f / 360.0f * 6.2831853f * 20.0f / 30.0f);
    for (int frame = 0; frame < 25; ++frame)
        manager.Update();
    // 45 frames allow 180 degrees, more than the 90 needed.
    EXPECT_NEAR(walker.agent->GetYaw(), 1.5707963f, 5e-3f);
    // Update position off: the transform stays, the crowd position goes on.
    EXPECT_EQ(still.transform().GetPosition(), Vector3f(6, 0, 1));
    EXPECT_GT(still.agent->GetGroundPosition().z, 1.5f);

    // Arrived and slow: the heading stays; turning update rotation on again
    // reads it from the transform.
    for (int frame = 0; frame < 95; ++frame)
        manager.Update();
    EXPECT_LT(Magnitude(walker.agent->GetVelocity()), 0.03f);
    // Compared exactly after one more update: an agent this slow must keep its yaw without even a
    // small drift.
    const float yaw = walker.agent->GetYaw();
    manager.Update();
    EXPECT_EQ(walker.agent->GetYaw(), yaw);
    // Updates go off before the transform is turned by hand, so that the agent does not write its
    // own rotation over it. Turning them on again marks the yaw as unknown with infinity, and the
    // next update reads 0.5 from the transform.
    walker.agent->SetUpdateRotation(false);
    walker.transform().SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
    walker.agent->SetUpdateRotation(true);
    EXPECT_TRUE(std::isinf(walker.agent->GetYaw()));
    manager.Update();
    EXPECT_NEAR(walker.agent->GetYaw(), 0.5f, 1e-4f);
    DestroySingleObject(asset);
    if (ownJobs)
        DestroyJobSystem();
}

TEST(NavMeshAgent, AgentsClimbingStairsTakeTheHeightMeshsHeights)
{
    ScopedTimeManager time;
    time->SetDeltaTimeHack(1.0f / 30.0f);
    // Three one-quad tiles (x in [0, 12]) and two steps of a height mesh,
    // 0.2 and 0.4 high, over x in [8, 12] and z in [1, 3].
    NavMeshFixture fixture;
    fixture.tiles = {OneQuadTile(0, 0), OneQuadTile(1, 0), OneQuadTile(2, 0)};
    NavMeshFixtureHeightMesh stairs;
    // The root: two leaves follow it, hence -2, and its box spans both steps.
    stairs.nodes.push_back({{8.0f, 0.2f, 1.0f}, {12.0f, 0.4f, 3.0f}, -2, 0});
    for (int k = 0; k < 2; ++k)
    {
        const float x0 = 8.0f + 2.0f * static_cast<float>(k);
        const float y = 0.2f * static_cast<float>(k + 1);
        // The vertices are a flat list of floats, three to a vertex, so the second step's indices
        // start at 12 / 3 = 4.
        const int32_t first = static_cast<int32_t>(stairs.vertices.size() / 3);
        for (float v : {x0, y, 1.0f, x0, y, 3.0f, x0 + 2.0f, y, 3.0f, x0 + 2.0f, y, 1.0f})
            stairs.vertices.push_back(v);
        for (int32_t index : {0, 1, 2, 0, 2, 3})
            stairs.indices.push_back(first + index);
        stairs.nodes.push_back({{x0, y, 1.0f}, {x0 + 2.0f, y, 3.0f}, 2 * k, 2});
    }
    const float center[3] = {10.0f, 0.3f, 2.0f};
    const float extent[3] = {2.0f, 0.1f, 1.0f};
    std::copy(center, center + 3, stairs.boundsCenter);
    std::copy(extent, extent + 3, stairs.boundsExtent);
    fixture.heightMeshes.push_back(stairs);
    NavMeshData* asset = MakeNavMeshData(fixture);
    ASSERT_GE(GetNavMeshManager().LoadData(*asset), 1);
    AgentObject climber(Vector3f(2, 0, 2));
    ASSERT_TRUE(climber.agent->SetDestination(Vector3f(11, 0, 2)));
    float firstStep = -1.0f;
    // 150 frames are 5 seconds for the 9 units. The tiles themselves are flat at 0, so heights of
    // 0.2 and 0.4 have to come from the height mesh.
    for (int frame = 0; frame < 150; ++frame)
    {
        GetNavMeshManager().Update();
        const Vector3f p = climber.transform().GetPosition();
        if (p.x > 8.5f && p.x < 9.5f)
            firstStep = p.y;
    }
    EXPECT_NEAR(firstStep, 0.2f, 1e-3f);
    EXPECT_NEAR(climber.transform().GetPosition().x, 11.0f, 0.05f);
    EXPECT_NEAR(climber.transform().GetPosition().y, 0.4f, 1e-3f);
    DestroySingleObject(asset);
}
