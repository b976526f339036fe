// Path corridors (their states, the merges of visited polygons, moves and
// corners over a small grid, crossing a connection) and the budgeted path
// queue (ids, the busy slot, slices, keep-alive, stale searches, records).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/AI/Internal/Crowd/PathCorridor.h"
#include "Runtime/AI/Internal/Crowd/PathQueue.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"

namespace
{
// A tile of 4 x 4 quads of one world unit; quad a * 4 + b spans x in
// [a, a + 1] and z in [b, b + 1].
NavMeshFixtureTile CorridorGrid()
{
    NavMeshFixtureTile tile;
    tile.x = 0;
    tile.y = 0;
    // The vertex at column a, row b gets index a * 5 + b. Two fixture units make one world unit,
    // hence the factor 2.
    for (int a = 0; a <= 4; ++a)
        for (int b = 0; b <= 4; ++b)
            tile.vertices.push_back({a * 2, b * 2});
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
        {
            // The corners run (a, b), (a, b + 1), (a + 1, b + 1), (a + 1, b). Quad (2, 1) has
            // corner 11 and uses vertices 11, 12, 17 and 16. The loop order gives it polygon
            // number 9, which CorridorMesh::Quad relies on.
            const int corner = a * 5 + b;
            tile.polygons.push_back(NavMeshFixturePolygon({corner, corner + 1, corner + 6, corner + 5}));
        }
    return tile;
}

// The grid in a nav mesh with a query over it. The query is declared after the mesh it works on,
// so it is destroyed before it.
struct CorridorMesh
{
    CorridorMesh()
    {
        EXPECT_EQ(mesh.Add(CorridorGrid()), kNavSuccess);
        base = mesh->getTileRefAt(0, 0, 1);
        query = MakeQuery(*mesh);
    }
    // The tile reference has its polygon bits clear, so or-ing in the number gives the polygon's
    // reference. Both a and b must be 0 to 3; a larger b would name a quad in another column.
    PolyRef Quad(int a, int b) const { return base | static_cast<PolyRef>(a * 4 + b); }

    TestNavMesh mesh;
    PolyRef base = 0;
    QueryPtr query;
};
} // namespace

TEST(PathCorridor, StateChangesOfResetSetCorridorAndTargetUpdates)
{
    CorridorMesh fixture;
    const float pos[3] = {0.5f, 0.0f, 0.5f};
    // The height of 7 lies far off the flat grid on purpose, to show below that setCorridor
    // replaces it.
    const float far[3] = {3.5f, 7.0f, 0.5f};
    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(&*fixture.mesh, 4));

    corridor.reset(0, pos);
    // A reset keeps its one entry even for reference 0, so a count of 1 does not mean that the
    // corridor is usable.
    EXPECT_EQ(corridor.getPathCount(), 1);
    EXPECT_EQ(corridor.getFirstPoly(), 0u);
    EXPECT_FALSE(corridor.isPathValid());

    corridor.setCorridor(far, fixture.query.get(), nullptr, 0, true);
    EXPECT_EQ(corridor.getFlags(), kPathCorridorPartial);
    EXPECT_EQ(corridor.getPathCount(), 0);

    // Grows in chunks of 4 and takes the last polygon's height.
    std::vector<PolyRef> path;
    for (int a = 0; a < 4; ++a)
        path.push_back(fixture.Quad(a, 0));
    path.push_back(fixture.Quad(3, 1));
    corridor.setCorridor(far, fixture.query.get(), path.data(), static_cast<int>(path.size()), false);
    // Five polygons do not fit one chunk of 4, so the capacity becomes 8.
    EXPECT_EQ(corridor.getCapacity(), 8);
    // An exact comparison: the partial flag from the call before must be gone as well.
    EXPECT_EQ(corridor.getFlags(), kPathCorridorValid);
    EXPECT_FLOAT_EQ(corridor.getTarget()[1], 0.0f);

    const float moved[3] = {3.5f, 0.0f, 1.5f};
    // Quad (3, 0) is in the corridor but is not its last polygon, so the target may not move
    // there.
    EXPECT_FALSE(corridor.updateTargetPosition(fixture.Quad(3, 0), moved));
    EXPECT_TRUE(corridor.updateTargetPosition(fixture.Quad(3, 1), moved));
    EXPECT_FLOAT_EQ(corridor.getTarget()[2], 1.5f);
    corridor.SetPathStale(true);
    EXPECT_TRUE(corridor.isPathStale());
    // While the path is stale even the right last polygon is refused, and the target stays at z =
    // 1.5.
    EXPECT_FALSE(corridor.updateTargetPosition(fixture.Quad(3, 1), pos));
    EXPECT_FLOAT_EQ(corridor.getTarget()[2], 1.5f);
    corridor.SetPathStale(false);
    EXPECT_FALSE(corridor.isPathStale());

    // Cuts the corridor down to its last polygon and puts the position on the target.
    corridor.setToEnd();
    EXPECT_EQ(corridor.getPathCount(), 1);
    EXPECT_EQ(corridor.getFirstPoly(), fixture.Quad(3, 1));
    EXPECT_FLOAT_EQ(corridor.getPos()[2], 1.5f);
}

TEST(PathCorridor, MergesOfVisitedPolygons)
{
    // The merges work on plain numbers and get no mesh, so small made-up references are enough.
    // `path` is the input corridor and `maxPath` the room in the buffer.
    struct Case
    {
        const char* name;
        int (*merge)(PolyRef*, int, int, const PolyRef*, int);
        std::vector<PolyRef> path;
        std::vector<PolyRef> visited;
        int maxPath;
        std::vector<PolyRef> expected;
    };
    // A merge looks for a polygon that path and visited share and joins the two there. For "end
    // moved back", 2 is shared, so 3 is dropped and 8 appended. For "shortcut", 4 is shared, so 9
    // takes the place of 2 and 3. Without a shared polygon, or when a shortcut shares just the
    // first one, the path stays as it was.
    const std::vector<Case> cases = {
        // The agent walked 1 -> 2 -> 7: the most recent first, the rest follows.
        {"start moved", dtMergeCorridorStartMoved, {1, 2, 3, 4}, {1, 2, 7}, 8, {7, 2, 3, 4}},
        {"start moved back", dtMergeCorridorStartMoved, {2, 3, 4}, {2, 9}, 8, {9, 2, 3, 4}},
        {"start moved, cut", dtMergeCorridorStartMoved, {2, 3, 4}, {2, 9}, 3, {9, 2, 3}},
        {"start moved, unrelated", dtMergeCorridorStartMoved, {1, 2}, {5, 6}, 8, {1, 2}},
        {"end moved", dtMergeCorridorEndMoved, {1, 2, 3}, {3, 5, 6}, 8, {1, 2, 3, 5, 6}},
        {"end moved, cut", dtMergeCorridorEndMoved, {1, 2, 3}, {3, 5, 6}, 4, {1, 2, 3, 5}},
        {"end moved back", dtMergeCorridorEndMoved, {1, 2, 3}, {2, 8}, 8, {1, 2, 8}},
        {"shortcut", dtMergeCorridorStartShortcut, {1, 2, 3, 4, 5}, {1, 9, 4}, 8, {1, 9, 4, 5}},
        {"shortcut, cut", dtMergeCorridorStartShortcut, {1, 2, 3, 4, 5}, {1, 9, 4}, 3, {1, 9, 4}},
        {"shortcut from the first", dtMergeCorridorStartShortcut, {1, 2, 3}, {1, 7}, 8, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        std::vector<PolyRef> path = c.path;
        // The merges write in place and may fill maxPath entries, so the buffer has to be that
        // long even when the path is shorter. The call still passes the path's real length.
        path.resize(std::max<size_t>(path.size(), static_cast<size_t>(c.maxPath)));
        const int n =
            c.merge(path.data(), static_cast<int>(c.path.size()), c.maxPath, c.visited.data(), static_cast<int>(c.visited.size()));
        path.resize(static_cast<size_t>(n));
        EXPECT_EQ(path, c.expected) << c.name;
    }
}

TEST(PathCorridor, MovesCornersAndShortcutsOverTheGrid)
{
    CorridorMesh fixture;
    const dtQueryFilter filter;
    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(&*fixture.mesh, 32));
    const float start[3] = {0.5f, 0.0f, 0.5f};
    corridor.reset(fixture.Quad(0, 0), start);
    // Along the bottom row, up the last column and back one quad.
    const std::vector<PolyRef> path = {fixture.Quad(0, 0), fixture.Quad(1, 0), fixture.Quad(2, 0), fixture.Quad(3, 0),
                                       fixture.Quad(3, 1), fixture.Quad(3, 2), fixture.Quad(2, 2)};
    const float target[3] = {2.5f, 0.0f, 2.5f};
    corridor.setCorridor(target, fixture.query.get(), path.data(), static_cast<int>(path.size()), false);

    float corners[3 * 4];
    unsigned char flags[4];
    PolyRef refs[4];
    int count = 0;
    EXPECT_TRUE(NavStatusSucceeded(corridor.findCorners(corners, flags, refs, &count, 4, fixture.query.get())));
    ASSERT_GE(count, 1);
    // The end flag on the last corner shows that the four slots were enough to reach the target.
    EXPECT_NE(flags[count - 1] & kStraightPathEnd, 0);

    // Walking into the second quad drops the first.
    const float step[3] = {1.5f, 0.0f, 0.5f};
    corridor.movePosition(step, fixture.query.get(), &filter);
    EXPECT_EQ(corridor.getFirstPoly(), fixture.Quad(1, 0));
    EXPECT_EQ(corridor.getPathCount(), 6);
    EXPECT_FLOAT_EQ(corridor.getPos()[0], 1.5f);

    // The open grid sees the target: the shortcut replaces the detour.
    corridor.optimizePathVisibilitySimple(target, fixture.query.get(), &filter);
    // The straight line from (1.5, 0.5) to (2.5, 2.5) crosses z = 1 at x = 1.75, x = 2 at z = 1.5
    // and z = 2 at x = 2.25. That gives these four quads in this order.
    const std::vector<PolyRef> direct = {fixture.Quad(1, 0), fixture.Quad(1, 1), fixture.Quad(2, 1), fixture.Quad(2, 2)};
    EXPECT_EQ(std::vector<PolyRef>(corridor.getPath(), corridor.getPath() + corridor.getPathCount()), direct);
    EXPECT_FALSE(corridor.containsPolyByRef(fixture.Quad(3, 0)));

    // Moving the target one quad further appends it.
    const float further[3] = {2.5f, 0.0f, 3.5f};
    const int before = corridor.getPathCount();
    corridor.moveTargetPosition(further, fixture.query.get(), &filter);
    // The target leaves quad (2, 2) for its neighbour (2, 3), so the path grows from 4 to 5
    // polygons and keeps its start.
    EXPECT_EQ(corridor.getPathCount(), before + 1);
    EXPECT_EQ(corridor.getLastPoly(), fixture.Quad(2, 3));
}

TEST(PathCorridor, CrossingAConnection)
{
    CorridorMesh fixture;
    // Zeroed first, so the fields not set below have a defined value.
    dtOffMeshConnectionParams params = {};
    const float from[3] = {0.5f, 0.0f, 0.5f};
    const float to[3] = {0.5f, 0.0f, 3.5f};
    dtVcopy(params.start, from);
    dtVcopy(params.end, to);
    params.radius = 0.5f;
    params.costModifier = -1.0f;
    params.flags = 1;
    const PolyRef link = fixture.mesh->addOffMeshConnection(params);
    ASSERT_NE(link, 0u);

    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(&*fixture.mesh, 8));
    corridor.reset(fixture.Quad(0, 0), from);
    float start[3];
    float end[3];
    // The link as the last polygon: nothing changes.
    const std::vector<PolyRef> ending = {fixture.Quad(0, 0), link};
    corridor.setCorridor(to, fixture.query.get(), ending.data(), 2, false);
    // Crossing needs a polygon behind the link to land on. Without one the call fails and must
    // leave both the path and the position alone.
    EXPECT_FALSE(corridor.moveOverOffmeshConnection(link, start, end, fixture.query.get()));
    EXPECT_EQ(corridor.getPathCount(), 2);
    EXPECT_FLOAT_EQ(corridor.getPos()[2], 0.5f);

    const std::vector<PolyRef> across = {fixture.Quad(0, 0), link, fixture.Quad(0, 3)};
    corridor.setCorridor(to, fixture.query.get(), across.data(), 3, false);
    ASSERT_TRUE(corridor.moveOverOffmeshConnection(link, start, end, fixture.query.get()));
    // The start quad and the link are both dropped; the corridor begins again at the landing quad,
    // with the position on the link's far end.
    EXPECT_EQ(corridor.getPathCount(), 1);
    EXPECT_EQ(corridor.getFirstPoly(), fixture.Quad(0, 3));
    EXPECT_NEAR(start[2], 0.5f, 1e-4f);
    EXPECT_NEAR(end[2], 3.5f, 1e-4f);
    EXPECT_NEAR(corridor.getPos()[2], 3.5f, 1e-4f);

    // A change of the connections makes the corridor stale.
    EXPECT_FALSE(corridor.isPathStale());
    fixture.mesh->removeOffMeshConnection(link);
    // By now the corridor holds just quad (0, 3), not the link, so it turns stale although the
    // removed link is no longer on its path.
    EXPECT_TRUE(corridor.isPathStale());
}

TEST(PathQueue, RequestsSlicesResultsAndKeepAlive)
{
    CorridorMesh fixture;
    dtPathQueue queue;
    ASSERT_TRUE(queue.init(2, 256, &*fixture.mesh));
    const dtQueryFilter filter;
    const float from[3] = {0.5f, 0.0f, 0.5f};
    const float to[3] = {3.5f, 0.0f, 3.5f};

    // Starts at the largest id, so that the wrap can be checked with the next request.
    queue.setNextRequestId(0xFFFFFFFFu);
    const uint32_t last = queue.request(fixture.Quad(0, 0), fixture.Quad(3, 3), from, to, &filter, true);
    EXPECT_EQ(last, 0xFFFFFFFFu);
    // The slot is still taken by the first request. The returned 0 means refused, so it can never
    // be a valid id.
    EXPECT_EQ(queue.request(fixture.Quad(0, 0), fixture.Quad(3, 3), from, to, &filter, false), 0u);
    // A request that waits for its first update has no status bits set, while an unknown id
    // reports failure.
    EXPECT_EQ(queue.getRequestStatus(last), 0u);
    EXPECT_EQ(queue.getRequestStatus(12345), kNavFailure);

    // One iteration per update: the search stays in progress for a while.
    int done = 0;
    queue.update(1, &done);
    // `done` receives the number of search iterations used, here the whole budget of 1.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(NavStatusInProgress(queue.getRequestStatus(last)));
    queue.setStaleInProgress(last);
    // The bound of 100 ends the loop if the search never finishes; the ASSERT below then reports
    // it.
    for (int i = 0; i < 100 && NavStatusInProgress(queue.getRequestStatus(last)); ++i)
        queue.update(1, &done);
    ASSERT_TRUE(NavStatusSucceeded(queue.getRequestStatus(last)));
    // Seven quads: the buffer grew in chunks of 2.
    EXPECT_EQ(queue.getRequestPathSize(last), 7);

    std::vector<PolyRef> path(8);
    int n = 0;
    float end[3];
    uint32_t counter = 99;
    dtPathQueryInfo info;
    // Room for 5 of the 7 polygons: the path is cut to its first five and the call still succeeds.
    // The counter starts at 99, so the 0 checked below must have been written by this call.
    EXPECT_EQ(queue.getPathResult(last, path.data(), &n, end, &counter, &info, 5), kNavSuccess);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(path[0], fixture.Quad(0, 0));
    // The search was marked stale while it ran.
    EXPECT_EQ(counter, 0u);
    ASSERT_NE(info.getRecord(), nullptr);
    EXPECT_EQ(info.getRecord()->startRef, fixture.Quad(0, 0));
    EXPECT_GT(info.getRecord()->nodeCount, 1);
    // The search tree has one root, the start.
    const dtPathQueryRecord& record = *info.getRecord();
    // Nodes name their parent by index, and -1 marks a node without one.
    EXPECT_EQ(std::count(record.parents, record.parents + record.nodeCount, -1), 1);
    dtPathQueryInfo copy;
    copy.copyFrom(info);
    copy.setAgentIdx(3);
    EXPECT_EQ(copy.getRecord()->nodeCount, info.getRecord()->nodeCount);
    EXPECT_EQ(copy.getAgentIdx(), 3);
    // The agent index set on the copy must not show up in the original.
    EXPECT_EQ(info.getAgentIdx(), 0);

    // The id after the last one is 1; a finished result is kept for three updates.
    const uint32_t next = queue.request(fixture.Quad(0, 0), fixture.Quad(0, 1), from, to, &filter, false);
    // The id wraps past 0, because 0 stands for a refused request. The request is accepted since
    // the earlier result has been collected.
    EXPECT_EQ(next, 1u);
    // A budget of 100 finishes this search in one update, and that update counts as the first of
    // the three. The next two still find the result, and the fourth drops it.
    queue.update(100, &done);
    ASSERT_TRUE(NavStatusSucceeded(queue.getRequestStatus(next)));
    queue.update(100, &done);
    queue.update(100, &done);
    EXPECT_TRUE(NavStatusSucceeded(queue.getRequestStatus(next)));
    queue.update(100, &done);
    // Dropping an old result uses no search iterations.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(queue.getRequestStatus(next), kNavFailure);
    EXPECT_EQ(queue.getPathResult(next, path.data(), &n, end, &counter, nullptr, 8), kNavFailure);
}
