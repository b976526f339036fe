// The query object's surface queries: string pulling (one polygon, a turn,
// a connection at the start, a partly covered tile border, a stale tile),
// raycasts (reaching the end, refused neighbours, walls, no visited list),
// moves along the surface, heights off the detail triangles, wall segments
// of a partly covered border, wall distances, neighbourhoods, nearest
// polygons (and the pruned nearest search against a scan of every polygon
// in range, ties included), and the geometry helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"

namespace
{
// Quads of one world unit in a tile of 4 (4 x 4), without the quads listed;
// polygon indices follow the kept quads (a * 4 + b, a along x).
NavMeshFixtureTile Grid4(const std::vector<int>& holes, int x = 0, int y = 0)
{
    NavMeshFixtureTile tile;
    tile.x = x;
    tile.y = y;
    for (int a = 0; a <= 4; ++a)
        for (int b = 0; b <= 4; ++b)
            tile.vertices.push_back({a * 2, b * 2});
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
        {
            if (std::find(holes.begin(), holes.end(), a * 4 + b) != holes.end())
                continue;
            const int corner = a * 5 + b;
            tile.polygons.push_back(NavMeshFixturePolygon({corner, corner + 1, corner + 6, corner + 5}));
        }
    return tile;
}

struct Corners
{
    NavStatus status;
    std::vector<std::array<float, 3>> points;
    std::vector<unsigned char> flags;
    std::vector<PolyRef> refs;
};

Corners StraightPath(const dtNavMeshQuery& query, const float* start, const float* end, const std::vector<PolyRef>& path, int max = 16)
{
    std::vector<float> points(3 * max);
    std::vector<unsigned char> flags(max);
    std::vector<PolyRef> refs(max);
    int count = 0;
    Corners result;
    result.status = query.findStraightPath(start, end, path.data(), static_cast<int>(path.size()), points.data(), flags.data(), refs.data(),
                                           &count, max);
    for (int i = 0; i < count; ++i)
        result.points.push_back({points[3 * i], points[3 * i + 1], points[3 * i + 2]});
    result.flags.assign(flags.begin(), flags.begin() + count);
    result.refs.assign(refs.begin(), refs.begin() + count);
    return result;
}

void ExpectPoint(const std::array<float, 3>& actual, float x, float y, float z)
{
    EXPECT_NEAR(actual[0], x, 1e-4f);
    EXPECT_NEAR(actual[1], y, 1e-4f);
    EXPECT_NEAR(actual[2], z, 1e-4f);
}
} // namespace

TEST(SurfaceQueries, StraightPathsOverOnePolygonATurnAndAConnectionAtTheStart)
{
    // An L of quads: the column x in [0, 1] and the row z in [0, 1].
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(Grid4({5, 6, 7, 9, 10, 11, 13, 14, 15})), kNavSuccess);
    const PolyRef base = mesh->getTileRefAt(0, 0, 1);
    // Kept quads: 0 1 2 3 (column a = 0), 4 (a = 1, b = 0), 8 -> 5, 12 -> 6.
    QueryPtr query = MakeQuery(*mesh);
    const float a[3] = {0.5f, 0.0f, 0.5f};
    const float b[3] = {0.3f, 0.0f, 0.8f};

    const Corners one = StraightPath(*query, a, b, {base | 0});
    EXPECT_EQ(one.status, kNavSuccess);
    ASSERT_EQ(one.points.size(), 2u);
    EXPECT_EQ(one.flags, (std::vector<unsigned char>{kStraightPathStart, kStraightPathEnd}));
    EXPECT_EQ(one.refs, (std::vector<PolyRef>{base | 0, 0}));
    const Corners same = StraightPath(*query, a, a, {base | 0});
    ASSERT_EQ(same.points.size(), 1u);
    EXPECT_EQ(same.flags[0], kStraightPathEnd);

    // Around the inner corner (1, 0, 1).
    const float top[3] = {0.5f, 0.0f, 3.5f};
    const float right[3] = {3.5f, 0.0f, 0.5f};
    const std::vector<PolyRef> corridor = {base | 3, base | 2, base | 1, base | 0, base | 4, base | 5, base | 6};
    const Corners turn = StraightPath(*query, top, right, corridor);
    EXPECT_EQ(turn.status, kNavSuccess);
    ASSERT_EQ(turn.points.size(), 3u);
    ExpectPoint(turn.points[1], 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(turn.flags, (std::vector<unsigned char>{kStraightPathStart, 0, kStraightPathEnd}));
    // Room for two corners only: the buffer is full at the turn.
    const Corners cut = StraightPath(*query, top, right, corridor, 2);
    EXPECT_EQ(cut.status, kNavSuccess | kNavBufferTooSmall);
    ASSERT_EQ(cut.points.size(), 2u);
    ExpectPoint(cut.points[1], 1.0f, 0.0f, 1.0f);
    // A corridor that is not linked: partial, ending on the last polygon's
    // boundary nearest the end.
    const Corners broken = StraightPath(*query, top, right, {base | 3, base | 6});
    EXPECT_EQ(broken.status, kNavSuccess | kNavPartialResult);
    ASSERT_EQ(broken.points.size(), 2u);
    ExpectPoint(broken.points[1], 1.0f, 0.0f, 3.0f);
    EXPECT_EQ(StraightPath(*query, top, right, {0}).status, kNavFailure | kNavInvalidParam);

    // A connection whose entry is the start position: the start corner
    // becomes the connection's entry.
    TestNavMesh islands;
    ASSERT_EQ(islands.Add(OneQuadTile(0, 0)), kNavSuccess);
    ASSERT_EQ(islands.Add(OneQuadTile(2, 0)), kNavSuccess);
    dtOffMeshConnectionParams params = {};
    const float from[3] = {3.5f, 0.0f, 2.0f};
    const float to[3] = {8.5f, 0.0f, 2.0f};
    std::copy(from, from + 3, params.start);
    std::copy(to, to + 3, params.end);
    params.radius = 0.5f;
    params.costModifier = -1.0f;
    params.flags = 1;
    const PolyRef link = islands->addOffMeshConnection(params);
    ASSERT_NE(link, 0u);
    QueryPtr islandQuery = MakeQuery(*islands);
    const PolyRef first = islands->getTileRefAt(0, 0, 1);
    const PolyRef second = islands->getTileRefAt(2, 0, 1);
    const float goal[3] = {10.0f, 0.0f, 1.0f};
    const Corners entry = StraightPath(*islandQuery, from, goal, {first, link, second});
    EXPECT_EQ(entry.status, kNavSuccess);
    ASSERT_EQ(entry.points.size(), 3u);
    ExpectPoint(entry.points[0], 3.5f, 0.0f, 2.0f);
    EXPECT_EQ(entry.flags[0], kStraightPathOffMeshConnection);
    EXPECT_EQ(entry.refs[0], link);
    // Walking up to it from elsewhere: start, the entry (flag 4), its exit,
    // the end.
    const float away[3] = {1.0f, 0.0f, 1.0f};
    const Corners walk = StraightPath(*islandQuery, away, goal, {first, link, second});
    ASSERT_EQ(walk.points.size(), 4u);
    EXPECT_EQ(walk.flags, (std::vector<unsigned char>{kStraightPathStart, kStraightPathOffMeshConnection, 0, kStraightPathEnd}));
    EXPECT_EQ(walk.refs[1], link);
    ExpectPoint(walk.points[1], 3.5f, 0.0f, 2.0f);
    ExpectPoint(walk.points[2], 8.5f, 0.0f, 2.0f);
}

TEST(SurfaceQueries, StraightPathsAcrossATileBorderTurnAtTheCoveredPartOfTheEdge)
{
    // One quad over tile (0, 0) beside a single unit quad (x in [4, 5], z in
    // [0, 1]) of tile (1, 0): the big quad's east edge is a portal only
    // where the small quad covers it.
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(OneQuadTile(0, 0)), kNavSuccess);
    std::vector<int> holes;
    for (int q = 1; q < 16; ++q)
        holes.push_back(q);
    TileRef smallTile = 0;
    ASSERT_EQ(mesh.Add(Grid4(holes, 1, 0), 1, &smallTile), kNavSuccess);
    const PolyRef big = mesh->getTileRefAt(0, 0, 1);
    const PolyRef small = mesh->getTileRefAt(1, 0, 1);
    QueryPtr query = MakeQuery(*mesh);
    const float inBig[3] = {3.5f, 0.0f, 3.5f};
    const float inSmall[3] = {4.5f, 0.0f, 0.5f};

    struct Case
    {
        const float* start;
        const float* end;
        std::vector<PolyRef> path;
    };
    for (const Case& c : {Case{inBig, inSmall, {big, small}}, Case{inSmall, inBig, {small, big}}})
    {
        const Corners corners = StraightPath(*query, c.start, c.end, c.path);
        EXPECT_EQ(corners.status, kNavSuccess);
        ASSERT_EQ(corners.points.size(), 3u);
        // The covered part is kept in 1/255 steps of the edge.
        EXPECT_NEAR(corners.points[1][0], 4.0f, 1e-4f);
        EXPECT_NEAR(corners.points[1][2], 1.0f, 4.0f / 255.0f);
        EXPECT_EQ(corners.flags, (std::vector<unsigned char>{kStraightPathStart, 0, kStraightPathEnd}));
        EXPECT_EQ(corners.refs[1], c.path[1]);
    }

    // The small tile gone: its reference leads nowhere, so the path ends on
    // the big quad's boundary nearest the end.
    ASSERT_EQ(mesh->removeTile(smallTile, nullptr, nullptr), kNavSuccess);
    const Corners stale = StraightPath(*query, inBig, inSmall, {big, small});
    EXPECT_EQ(stale.status, kNavSuccess | kNavPartialResult);
    ASSERT_EQ(stale.points.size(), 2u);
    ExpectPoint(stale.points[1], 4.0f, 0.0f, 0.5f);
    EXPECT_EQ(StraightPath(*query, inSmall, inBig, {small, big}).status, kNavFailure | kNavInvalidParam);
}

TEST(SurfaceQueries, RaycastsReachTheEndStopAtWallsAndAtRefusedNeighbours)
{
    // 4 x 4 quads of one unit; quad 6 (a = 1, b = 2) is area 1 (flags 2).
    NavMeshFixtureTile tile = Grid4({});
    tile.polygons[6].area = 1;
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(tile), kNavSuccess);
    const PolyRef base = mesh->getTileRefAt(0, 0, 1);
    QueryPtr query = MakeQuery(*mesh);
    dtQueryFilter walkable;
    walkable.setIncludeFlags(1);
    dtQueryFilter all;

    const float start[3] = {0.5f, 0.0f, 2.5f};
    const struct
    {
        const char* what;
        float end[3];
        const dtQueryFilter* filter;
        float t;
        PolyRef last;
        PolyRef blocking;
        float normal[2];
        int visited;
    } cases[] = {
        {"inside the start polygon", {0.8f, 0.0f, 2.2f}, &walkable, 1.0f, base | 2, base | 2, {0, 0}, 1},
        {"across open polygons", {0.5f, 0.0f, 0.5f}, &walkable, 1.0f, base | 0, base | 0, {0, 0}, 3},
        {"into a refused neighbour", {2.5f, 0.0f, 2.5f}, &walkable, 0.25f, base | 2, base | 6, {-1, 0}, 1},
        {"into the same neighbour when allowed", {2.5f, 0.0f, 2.5f}, &all, 1.0f, base | 10, base | 10, {0, 0}, 3},
        {"out through the border", {-1.5f, 0.0f, 2.5f}, &walkable, 0.25f, base | 2, 0, {1, 0}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        dtRaycastResult hit;
        PolyRef visited[8];
        int count = 0;
        EXPECT_EQ(query->raycast(base | 2, start, c.end, c.filter, &hit, visited, &count, 8), kNavSuccess);
        EXPECT_NEAR(hit.t, c.t, 1e-5f);
        EXPECT_EQ(hit.lastPolygon, c.last);
        EXPECT_EQ(hit.blockingPolygon, c.blocking);
        EXPECT_NEAR(hit.hitNormal[0], c.normal[0], 1e-5f);
        EXPECT_NEAR(hit.hitNormal[1], c.normal[1], 1e-5f);
        EXPECT_EQ(count, c.visited);
        EXPECT_EQ(visited[0], base | 2);
    }
    // No visited list: every polygon crossed fails to fit.
    dtRaycastResult hit;
    const float end[3] = {0.5f, 0.0f, 0.5f};
    EXPECT_EQ(query->raycast(base | 2, start, end, &walkable, &hit, nullptr, nullptr, 0), kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(hit.t, 1.0f);
    // Its cost: the distance times the costs of the crossed areas.
    dtQueryFilter costly;
    costly.setAreaCost(0, 3.0f);
    EXPECT_EQ(query->raycast(base | 2, start, end, &costly, &hit, nullptr, nullptr, 0), kNavSuccess | kNavBufferTooSmall);
    EXPECT_NEAR(hit.pathCost, 2.0f * 3.0f, 1e-4f);
    EXPECT_EQ(query->raycast(0, start, end, &walkable, &hit, nullptr, nullptr, 0), kNavFailure | kNavInvalidParam);
}

TEST(SurfaceQueries, RaycastsCrossTileBordersIntoTheNeighbourUnderTheRay)
{
    // Quads of one unit at cell (0, 0) beside quads of half a unit at (1, 0)
    // and quads of two units at (0, 1): every border edge is covered by
    // parts of the neighbour's edges, or covers several of them.
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(MakeGridTile(0, 0, 8, 4)), kNavSuccess);
    ASSERT_EQ(mesh.Add(MakeGridTile(1, 0, 8, 8)), kNavSuccess);
    ASSERT_EQ(mesh.Add(MakeGridTile(0, 1, 8, 2)), kNavSuccess);
    QueryPtr query = MakeQuery(*mesh);
    const dtQueryFilter all;
    const float extents[3] = {0.1f, 1.0f, 0.1f};
    const struct
    {
        const char* what;
        float start[3];
        float end[3];
    } cases[] = {
        {"into the finer tile", {1.5f, 0.0f, 1.3f}, {4.6f, 0.0f, 1.2f}},
        {"into the finer tile, just past a vertex", {3.5f, 0.0f, 2.6f}, {4.2f, 0.0f, 2.9f}},
        {"back into the coarser tile", {6.3f, 0.0f, 3.7f}, {0.7f, 0.0f, 0.4f}},
        {"into the coarsest tile", {0.7f, 0.0f, 0.6f}, {3.1f, 0.0f, 7.4f}},
        {"from the coarsest tile down", {1.1f, 0.0f, 7.7f}, {2.6f, 0.0f, 1.7f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PolyRef startRef = 0;
        PolyRef endRef = 0;
        float snapped[3];
        ASSERT_EQ(query->findNearestPoly(c.start, extents, &all, &startRef, snapped), kNavSuccess);
        ASSERT_EQ(query->findNearestPoly(c.end, extents, &all, &endRef, snapped), kNavSuccess);
        dtRaycastResult hit;
        PolyRef visited[64];
        int count = 0;
        EXPECT_EQ(query->raycast(startRef, c.start, c.end, &all, &hit, visited, &count, 64), kNavSuccess);
        EXPECT_EQ(hit.t, 1.0f);
        EXPECT_EQ(hit.lastPolygon, endRef);
        ASSERT_GE(count, 2);
        // Each step goes to a polygon linked to the one before.
        for (int i = 1; i < count; ++i)
        {
            bool linked = false;
            for (const dtLink* link : LinksOf(*mesh, visited[i - 1]))
                linked = linked || link->target == visited[i];
            EXPECT_TRUE(linked) << "step " << i;
        }
    }
}

TEST(SurfaceQueries, MovesAlongTheSurfaceSlideOntoTheNearestWallOrReachTheEnd)
{
    // The L of quads.
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(Grid4({5, 6, 7, 9, 10, 11, 13, 14, 15})), kNavSuccess);
    const PolyRef base = mesh->getTileRefAt(0, 0, 1);
    QueryPtr query = MakeQuery(*mesh);
    dtQueryFilter filter;
    const float start[3] = {0.5f, 0.0f, 2.5f};
    const struct
    {
        const char* what;
        float end[3];
        float expected[3];
        PolyRef last;
    } cases[] = {
        {"to a reachable point", {0.25f, 0.0f, 1.4f}, {0.25f, 0.0f, 1.4f}, base | 1},
        {"into the hole", {1.6f, 0.0f, 2.2f}, {1.0f, 0.0f, 2.2f}, base | 2},
        {"beyond the border", {0.4f, 0.0f, 4.6f}, {0.4f, 0.0f, 4.0f}, base | 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        float result[3];
        PolyRef visited[16];
        int count = 0;
        EXPECT_EQ(query->moveAlongSurface(base | 2, start, c.end, &filter, result, visited, &count, 16), kNavSuccess);
        EXPECT_NEAR(result[0], c.expected[0], 1e-5f);
        EXPECT_NEAR(result[1], c.expected[1], 1e-5f);
        EXPECT_NEAR(result[2], c.expected[2], 1e-5f);
        ASSERT_GE(count, 1);
        EXPECT_EQ(visited[0], base | 2);
        EXPECT_EQ(visited[count - 1], c.last);
    }
    // A visited list too short for the walk.
    const float end[3] = {0.5f, 0.0f, 0.5f};
    float result[3];
    PolyRef visited[2];
    int count = 0;
    EXPECT_EQ(query->moveAlongSurface(base | 2, start, end, &filter, result, visited, &count, 2), kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(visited[1], base | 1);
    dtQueryFilter none;
    none.setIncludeFlags(0);
    EXPECT_EQ(query->moveAlongSurface(base | 2, start, end, &none, result, visited, &count, 2), kNavFailure);
}

TEST(SurfaceQueries, HeightsComeFromTheDetailTrianglesOrTheNearestDetailEdge)
{
    // One quad rising along x (y = 0.25 x), with detail vertices.
    NavMeshFixtureTile tile = OneQuadTile(0, 0);
    tile.slopeX = 0.25f;
    tile.detailVertices = true;
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(tile), kNavSuccess);
    const PolyRef ref = mesh->getTileRefAt(0, 0, 1);
    QueryPtr query = MakeQuery(*mesh);
    const struct
    {
        float position[3];
        float height;
    } cases[] = {
        {{1.0f, 5.0f, 2.0f}, 0.25f},
        {{3.0f, -2.0f, 1.0f}, 0.75f},
        // Beyond the far edge at x = 4: the edge's height, not the plane's.
        {{6.0f, 0.0f, 2.0f}, 1.0f},
        {{-3.0f, 0.0f, 2.0f}, 0.0f},
    };
    for (const auto& c : cases)
    {
        float height = -99.0f;
        EXPECT_EQ(query->getPolyHeight(ref, c.position, &height), kNavSuccess);
        EXPECT_NEAR(height, c.height, 1e-4f) << c.position[0];
    }
    float height;
    const float p[3] = {1, 0, 1};
    EXPECT_EQ(query->getPolyHeight(ref | 5, p, &height), kNavFailure | kNavInvalidParam);

    // A flat quad: its one height inside and beyond its edges, but a point
    // so far out that no distance to an edge is finite keeps its own.
    NavMeshFixtureTile flat = OneQuadTile(1, 0);
    flat.baseHeight = 1.5f;
    flat.detailVertices = true;
    ASSERT_EQ(mesh.Add(flat), kNavSuccess);
    const PolyRef flatRef = mesh->getTileRefAt(1, 0, 1);
    const struct
    {
        float position[3];
        float height;
    } flatCases[] = {
        {{5.0f, 9.0f, 2.0f}, 1.5f},
        {{-20.0f, 9.0f, 2.0f}, 1.5f},
        {{1e30f, 7.0f, 2.0f}, 7.0f},
        {{5.0f, 7.0f, -1e30f}, 7.0f},
    };
    for (const auto& c : flatCases)
    {
        height = -99.0f;
        EXPECT_EQ(query->getPolyHeight(flatRef, c.position, &height), kNavSuccess);
        EXPECT_EQ(height, c.height) << c.position[0] << ", " << c.position[2];
    }

    // Closest points: inside keeps x and z and takes the surface height;
    // outside goes to the nearest edge; the boundary variant keeps y.
    float closest[3];
    const float outside[3] = {6.0f, 3.0f, 1.0f};
    ASSERT_EQ(query->closestPointOnPoly(ref, outside, closest), kNavSuccess);
    EXPECT_NEAR(closest[0], 4.0f, 1e-5f);
    EXPECT_NEAR(closest[1], 1.0f, 1e-4f);
    EXPECT_NEAR(closest[2], 1.0f, 1e-5f);
    const float inside[3] = {2.0f, 3.0f, 1.0f};
    ASSERT_EQ(query->closestPointOnPolyBoundary(ref, inside, closest), kNavSuccess);
    EXPECT_EQ(closest[1], 3.0f);

    // A connection whose two ends meet at the asked position: the start's
    // height.
    dtOffMeshConnectionParams params = {};
    params.start[0] = params.end[0] = 2.0f;
    params.start[1] = params.end[1] = 0.5f;
    params.start[2] = params.end[2] = 2.0f;
    params.radius = 0.5f;
    params.costModifier = -1.0f;
    params.flags = 1;
    const PolyRef link = mesh->addOffMeshConnection(params);
    ASSERT_NE(link, 0u);
    const float* snapped = mesh->getOffMeshConnection(link)->endpoints[0].snapped;
    height = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(query->getPolyHeight(link, snapped, &height), kNavSuccess);
    EXPECT_NEAR(height, 0.5f, 1e-4f);
}

TEST(SurfaceQueries, WallSegmentsOfAPartlyCoveredBorderEdge)
{
    // The left tile's edge at x = 14 faces two polygons covering 0-100 and
    // 150-255 of it.
    NavMeshFixtureParams params = NavMeshFixtureParams();
    params.cellSize = 0.25f;
    params.tileSize = 14.0f;
    NavMeshFixtureTile left;
    left.cellsPerSide = 56;
    left.vertices = {{40, 0}, {40, 56}, {56, 56}, {56, 0}};
    left.polygons = {{{0, 1, 2, 3}}};
    NavMeshFixtureTile right;
    right.x = 1;
    right.cellsPerSide = 56;
    right.vertices = {{0, 34}, {0, 56}, {8, 56}, {8, 34}, {0, 0}, {0, 23}, {8, 23}, {8, 0}};
    right.polygons = {{{0, 1, 2, 3}}, {{4, 5, 6, 7}}};
    TestNavMesh mesh(params);
    ASSERT_EQ(mesh.Add(left), kNavSuccess);
    ASSERT_EQ(mesh.Add(right), kNavSuccess);
    const PolyRef ref = mesh->getTileRefAt(0, 0, 1);
    const PolyRef base = mesh->getTileRefAt(1, 0, 1);
    QueryPtr query = MakeQuery(*mesh);
    dtQueryFilter filter;

    float segments[6 * 16];
    PolyRef refs[16];
    int count = 0;
    ASSERT_EQ(query->getPolyWallSegments(ref, &filter, segments, refs, &count, 16), kNavSuccess);
    // The three walls of the quad, and along x = 14 (from z = 14 down to 0):
    // portal 0-100, portal 150-255, then the wall 100-150 between them.
    std::vector<std::pair<PolyRef, std::pair<float, float>>> border;
    int walls = 0;
    for (int i = 0; i < count; ++i)
    {
        const float* s = &segments[6 * i];
        if (s[0] == 14.0f && s[3] == 14.0f)
            border.push_back({refs[i], {s[2], s[5]}});
        else
            ++walls;
    }
    EXPECT_EQ(walls, 3);
    const float at100 = 14.0f - 14.0f * 100.0f / 255.0f;
    const float at150 = 14.0f - 14.0f * 150.0f / 255.0f;
    const struct
    {
        PolyRef ref;
        float from;
        float to;
    } expected[] = {{base | 0, 14.0f, at100}, {base | 1, at150, 0.0f}, {0, at100, at150}};
    ASSERT_EQ(border.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(border[i].first, expected[i].ref) << i;
        EXPECT_NEAR(border[i].second.first, expected[i].from, 1e-4f) << i;
        EXPECT_NEAR(border[i].second.second, expected[i].to, 1e-4f) << i;
    }

    // Without references: the walls alone (three edges and the gap); with
    // too small a buffer, the first ones and buffer-too-small.
    ASSERT_EQ(query->getPolyWallSegments(ref, &filter, segments, nullptr, &count, 16), kNavSuccess);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(query->getPolyWallSegments(ref, &filter, segments, nullptr, &count, 2), kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(query->getPolyWallSegments(0, &filter, segments, nullptr, &count, 2), kNavFailure | kNavInvalidParam);
}

TEST(SurfaceQueries, DistancesToTheNearestWall)
{
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(Grid4({})), kNavSuccess);
    const PolyRef base = mesh->getTileRefAt(0, 0, 1);
    QueryPtr query = MakeQuery(*mesh);
    dtQueryFilter filter;
    const struct
    {
        const char* what;
        PolyRef start;
        float center[3];
        float distance;
        float hit[3];
        float normal[3];
    } cases[] = {
        {"inside, nearest the -z border", base | 5, {1.5f, 0.0f, 1.2f}, 1.2f, {1.5f, 0.0f, 0.0f}, {0, 0, 1}},
        {"on the +x border", base | 14, {4.0f, 0.0f, 2.5f}, 0.0f, {4.0f, 0.0f, 2.5f}, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        float distance = -1.0f, hit[3], normal[3];
        uint32_t flags = 0;
        EXPECT_EQ(query->findDistanceToWall(c.start, c.center, &filter, &distance, hit, normal, &flags), kNavSuccess);
        EXPECT_NEAR(distance, c.distance, 1e-5f);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(hit[k], c.hit[k], 1e-5f);
            EXPECT_NEAR(normal[k], c.normal[k], 1e-5f);
        }
        EXPECT_EQ(flags, 1u);
    }
    // One node: no wall is ever reached from an inner polygon; the hit is
    // the centre, the normal zero.
    QueryPtr tiny = MakeQuery(*mesh, 1);
    const float center[3] = {1.5f, 0.0f, 1.5f};
    float distance, hit[3] = {9, 9, 9}, normal[3] = {9, 9, 9};
    EXPECT_EQ(tiny->findDistanceToWall(base | 5, center, &filter, &distance, hit, normal, nullptr), kNavSuccess | kNavOutOfNodes);
    EXPECT_EQ(distance, std::sqrt(FLT_MAX));
    EXPECT_EQ(hit[0], 1.5f);
    EXPECT_EQ(hit[2], 1.5f);
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[2], 0.0f);
}

TEST(SurfaceQueries, NearestPolygonsRangesAndNeighbourhoods)
{
    NavMeshFixtureTile tile = Grid4({});
    tile.polygons[5].area = 1;
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(tile), kNavSuccess);
    const PolyRef base = mesh->getTileRefAt(0, 0, 1);
    QueryPtr query = MakeQuery(*mesh);
    dtQueryFilter walkable;
    walkable.setIncludeFlags(1);
    const float extents[3] = {1.0f, 1.0f, 1.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        float center[3];
        float extents[3];
        PolyRef ref;
        float point[3];
    } cases[] = {
        {"on a polygon, above it", {2.5f, 0.5f, 0.5f}, {1, 1, 1}, base | 8, {2.5f, 0.0f, 0.5f}},
        {"on the refused polygon", {1.5f, 0.0f, 1.5f}, {0.2f, 1, 0.2f}, 0, {0, 0, 0}},
        {"next to it", {1.5f, 0.0f, 1.5f}, {0.7f, 1, 0.2f}, base | 1, {1.0f, 0.0f, 1.5f}},
        {"off the mesh", {9.5f, 0.0f, 0.5f}, {1, 1, 1}, 0, {0, 0, 0}},
        {"not a number", {nan, 0.0f, 0.5f}, {1, 1, 1}, 0, {0, 0, 0}},
        {"infinite extents", {1.5f, 0.0f, 0.5f}, {inf, 1, 1}, 0, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PolyRef ref = 123;
        float point[3] = {7, 7, 7};
        EXPECT_EQ(query->findNearestPoly(c.center, c.extents, &walkable, &ref, point), kNavSuccess);
        EXPECT_EQ(ref, c.ref);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(point[k], c.point[k], 1e-5f);
    }
    PolyRef refs[32];
    int count = 0;
    const float center[3] = {1.5f, 0.0f, 1.5f};
    EXPECT_EQ(query->queryPolygons(center, extents, &walkable, refs, &count, 32), kNavSuccess);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(query->queryPolygons(center, extents, &walkable, refs, &count, 3), kNavSuccess);
    EXPECT_EQ(count, 3);

    // The neighbourhood within 0.3 of a point near quad 10's -x side: quad
    // 10, its neighbour across that side (6) and nothing of the refused one.
    dtQueryFilter all;
    PolyRef parents[32];
    const float near[3] = {2.1f, 0.0f, 2.5f};
    EXPECT_EQ(query->findLocalNeighbourhood(base | 10, near, 0.3f, &all, refs, parents, &count, 32), kNavSuccess);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(refs[0], base | 10);
    EXPECT_EQ(parents[0], 0u);
    EXPECT_EQ(refs[1], base | 6);
    EXPECT_EQ(parents[1], base | 10);
    EXPECT_EQ(query->findLocalNeighbourhood(base | 10, near, 0.3f, &all, refs, parents, &count, 1), kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 1);
}

namespace
{
// A polygon's closest point to a position by the plain formulas: inside by
// the crossing-number test (its crossing divided out), else on the nearest
// edge (the lowest on ties) by dtDistancePtSegSqr2D; the height is the
// polygon's own at that point.
void ReferenceClosestPoint(const dtNavMesh& mesh, const dtNavMeshQuery& query, PolyRef ref, const float* center, float* closest)
{
    float v[3 * kNavMeshMaxPolygonVertices];
    const int n = mesh.getPolyGeometry(ref, v, nullptr, 0);
    ASSERT_GT(n, 2);
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const float* a = &v[3 * i];
        const float* b = &v[3 * j];
        if ((a[2] > center[2]) != (b[2] > center[2]) && center[0] < (b[0] - a[0]) * (center[2] - a[2]) / (b[2] - a[2]) + a[0])
            inside = !inside;
    }
    if (inside)
        std::copy(center, center + 3, closest);
    else
    {
        int nearest = 0;
        float nearestDistance = FLT_MAX;
        float nearestParameter = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            float t;
            const float d = dtDistancePtSegSqr2D(center, &v[3 * k], &v[3 * ((k + 1) % n)], t);
            if (k == 0 || d < nearestDistance)
            {
                nearest = k;
                nearestDistance = d;
                nearestParameter = t;
            }
        }
        dtVlerp(closest, &v[3 * nearest], &v[3 * ((nearest + 1) % n)], nearestParameter);
    }
    float height = 0.0f;
    ASSERT_EQ(query.getPolyHeight(ref, closest, &height), kNavSuccess);
    closest[1] = height;
}

// The nearest polygon as a scan of the range query's polygons in its order
// finds it: the least squared distance to the reference closest point, the
// first on ties; how many polygons share that distance.
PolyRef ScanNearest(const dtNavMesh& mesh, const dtNavMeshQuery& query, const float* center, const float* extents,
                    const dtQueryFilter& filter, float* point, int* tied)
{
    std::vector<PolyRef> refs(4096);
    int count = 0;
    query.queryPolygons(center, extents, &filter, refs.data(), &count, static_cast<int>(refs.size()));
    PolyRef best = 0;
    float bestDistance = FLT_MAX;
    *tied = 0;
    for (int i = 0; i < count; ++i)
    {
        float closest[3];
        ReferenceClosestPoint(mesh, query, refs[i], center, closest);
        const float d = dtVdistSqr(center, closest);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = refs[i];
            std::copy(closest, closest + 3, point);
            *tied = 1;
        }
        else if (d == bestDistance && best != 0)
            ++*tied;
    }
    return best;
}

struct NearestSearchTally
{
    int found = 0;
    int ties = 0;
};

// One search against the scan: the same polygon and the same point, bit for
// bit.
void ExpectNearestAsScanned(const dtNavMesh& mesh, const dtNavMeshQuery& query, const float* center, const float* extents,
                            const dtQueryFilter& filter, NearestSearchTally& tally)
{
    SCOPED_TRACE(::testing::Message() << "point " << center[0] << ", " << center[1] << ", " << center[2] << ", extents " << extents[0]
                                      << ", " << extents[1]);
    float expectedPoint[3] = {0.0f, 0.0f, 0.0f};
    int tied = 0;
    const PolyRef expected = ScanNearest(mesh, query, center, extents, filter, expectedPoint, &tied);
    PolyRef ref = 123;
    float point[3] = {7.0f, 7.0f, 7.0f};
    ASSERT_EQ(query.findNearestPoly(center, extents, &filter, &ref, point), kNavSuccess);
    ASSERT_EQ(ref, expected);
    if (expected == 0)
        return;
    ++tally.found;
    tally.ties += tied > 1 ? 1 : 0;
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(std::memcmp(&point[k], &expectedPoint[k], sizeof(float)), 0)
            << "axis " << k << ": " << point[k] << " against " << expectedPoint[k];
}
} // namespace

// Before any tile the loaded bounds are inverted, so the query's box is
// empty; its size must not be worked out from them (the sanitizer builds
// stop at the overflow).
TEST(SurfaceQueries, ANearestPolygonQueryBeforeAnyTileFindsNothing)
{
    TestNavMesh mesh;
    QueryPtr query = MakeQuery(*mesh);
    dtQueryFilter all;
    const float extents[3] = {2.0f, 1.0f, 2.0f};
    const float centers[][3] = {{0.5f, 0.0f, 0.5f}, {-3e9f, 0.0f, 3e9f}};
    for (const auto& center : centers)
    {
        PolyRef ref = 123;
        float point[3] = {7, 7, 7};
        EXPECT_EQ(query->findNearestPoly(center, extents, &all, &ref, point), kNavSuccess);
        EXPECT_EQ(ref, 0u);
    }
}

TEST(SurfaceQueries, TheNearestPolygonSearchFindsWhatAScanOfEveryPolygonInRangeFinds)
{
    // Flat, sloped and detailed tiles with and without BV trees over cells
    // -1 to 2 by 0 to 1, a second layer two units above two of them, a
    // third of triangles, a tile with holes and one far away, so that wide
    // boxes take the range query's sparse walk (which orders a negative
    // column last).
    TestNavMesh mesh;
    for (int y = 0; y <= 1; ++y)
    {
        for (int x = -1; x <= 2; ++x)
        {
            NavMeshFixtureTile tile = (x == 2 && y == 1) ? Grid4({1, 6, 11}, x, y) : MakeGridTile(x, y, 8, 4);
            tile.bvTree = (x + y) % 3 != 0;
            tile.detailVertices = x == 1;
            if (y == 1 && x <= 0)
                tile.slopeX = 0.25f;
            ASSERT_EQ(mesh.Add(tile), kNavSuccess);
        }
    }
    for (int x = 0; x <= 1; ++x)
    {
        NavMeshFixtureTile upper = MakeGridTile(x, 0, 8, 4);
        upper.baseHeight = 2.0f;
        upper.bvTree = x == 0;
        ASSERT_EQ(mesh.Add(upper, 2), kNavSuccess);
    }
    // A third layer of triangles (each quad cut along one diagonal or the
    // other) between the two over cell -1: edges that are not along an axis.
    NavMeshFixtureTile triangles = MakeGridTile(-1, 0, 8, 4);
    std::vector<NavMeshFixturePolygon> cut;
    for (size_t q = 0; q < triangles.polygons.size(); ++q)
    {
        const std::vector<int> v = triangles.polygons[q].vertices;
        if (q % 2 == 0)
            cut.insert(cut.end(), {NavMeshFixturePolygon({v[0], v[1], v[2]}), NavMeshFixturePolygon({v[0], v[2], v[3]})});
        else
            cut.insert(cut.end(), {NavMeshFixturePolygon({v[0], v[1], v[3]}), NavMeshFixturePolygon({v[1], v[2], v[3]})});
    }
    triangles.polygons = cut;
    triangles.baseHeight = 1.0f;
    triangles.bvTree = true;
    ASSERT_EQ(mesh.Add(triangles, 3), kNavSuccess);
    NavMeshFixtureTile far = MakeGridTile(70, 70, 8, 4);
    far.bvTree = true;
    ASSERT_EQ(mesh.Add(far), kNavSuccess);
    QueryPtr query = MakeQuery(*mesh);

    dtQueryFilter all;
    dtQueryFilter none;
    none.setIncludeFlags(0);
    std::mt19937 random(177);
    std::uniform_real_distribution<float> along(-5.0f, 13.0f);
    std::uniform_real_distribution<float> across(-1.0f, 9.0f);
    std::uniform_real_distribution<float> height(-1.0f, 3.5f);
    const float spans[] = {0.3f, 1.0f, 2.5f, 6.0f, 400.0f};
    const float gridHeights[] = {0.0f, 1.0f, 0.5f, 2.0f, 3.0f};
    NearestSearchTally tally;
    for (int i = 0; i < 6000; ++i)
    {
        float center[3] = {along(random), height(random), across(random)};
        // Every other point on the quads' corners and edges, at heights
        // level with a layer or between two: the distances tie there.
        if (i % 2 == 0)
        {
            const int step = static_cast<int>(random() % 2) + 1;
            center[0] = std::round(center[0] * static_cast<float>(step)) / static_cast<float>(step);
            center[2] = std::round(center[2] * static_cast<float>(step)) / static_cast<float>(step);
            center[1] = gridHeights[random() % 5];
        }
        const float span = spans[random() % 5];
        const float extents[3] = {span, span * (i % 3 == 0 ? 0.5f : 1.5f), span};
        ASSERT_NO_FATAL_FAILURE(ExpectNearestAsScanned(*mesh, *query, center, extents, i % 50 == 0 ? none : all, tally));
    }
    // The table is worth something only if it met both.
    EXPECT_GT(tally.found, 4000);
    EXPECT_GT(tally.ties, 1000);
}

TEST(SurfaceQueries, TheNearestPolygonSearchFindsWhatAScanFindsOnTheDemoGround)
{
    // The demo's navigation ground: twelve tiles of one-unit quads with BV
    // trees over cells -1 to 2 by 0 to 2 and a raised island at cell (3, 1).
    // Points at random, on the quads' corners and edges, on tile borders and
    // just beside them, with the crowd's box (twice and one and a half times
    // ten agent radii) and smaller ones.
    TestNavMesh mesh;
    for (int y = 0; y < 3; ++y)
    {
        for (int x = -1; x < 3; ++x)
        {
            NavMeshFixtureTile tile = MakeGridTile(x, y, 8, 4);
            tile.bvTree = true;
            ASSERT_EQ(mesh.Add(tile), kNavSuccess);
        }
    }
    NavMeshFixtureTile island = MakeGridTile(3, 1, 8, 4);
    island.bvTree = true;
    island.baseHeight = 2.0f;
    ASSERT_EQ(mesh.Add(island), kNavSuccess);
    QueryPtr query = MakeQuery(*mesh);

    dtQueryFilter all;
    std::mt19937 random(1770);
    std::uniform_real_distribution<float> along(-6.0f, 18.0f);
    std::uniform_real_distribution<float> across(-2.0f, 14.0f);
    std::uniform_real_distribution<float> height(-0.5f, 2.5f);
    const float boxes[][3] = {{10.0f, 7.5f, 10.0f}, {1.0f, 0.75f, 1.0f}, {0.25f, 2.5f, 0.25f}, {3.0f, 0.1f, 3.0f}};
    const float levels[] = {0.0f, 2.0f, 1.0f, 0.3f};
    const float besides[] = {0.0f, 1e-6f, -1e-6f, 0.5f};
    NearestSearchTally tally;
    for (int i = 0; i < 8000; ++i)
    {
        float center[3] = {along(random), height(random), across(random)};
        switch (i % 4)
        {
        case 0: // a quad corner (tile corners among them)
            center[0] = std::round(center[0]);
            center[2] = std::round(center[2]);
            center[1] = levels[random() % 4];
            break;
        case 1: // on or just beside a tile border in x, on a quad edge in z
            center[0] = 4.0f * std::round(center[0] / 4.0f) + besides[random() % 4];
            center[2] = std::round(center[2] * 2.0f) / 2.0f;
            center[1] = levels[random() % 4];
            break;
        case 2: // on or just beside a tile border in z
            center[2] = 4.0f * std::round(center[2] / 4.0f) + besides[random() % 4];
            break;
        default: // anywhere
            break;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectNearestAsScanned(*mesh, *query, center, boxes[random() % 4], all, tally));
    }
    EXPECT_GT(tally.found, 6000);
    EXPECT_GT(tally.ties, 2000);
}

TEST(SurfaceQueries, GeometryHelpers)
{
    const float square[12] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
    // Segment clipping: entry and exit edges, a parallel segment outside.
    {
        const float p0[3] = {-1, 0, 0.5f}, p1[3] = {2, 0, 0.5f};
        float tmin, tmax;
        int segMin, segMax;
        ASSERT_TRUE(dtIntersectSegmentPoly2D(p0, p1, square, 4, tmin, tmax, segMin, segMax));
        EXPECT_NEAR(tmin, 1.0f / 3.0f, 1e-6f);
        EXPECT_NEAR(tmax, 2.0f / 3.0f, 1e-6f);
        EXPECT_EQ(segMin, 0);
        EXPECT_EQ(segMax, 2);
        const float q0[3] = {-1, 0, 1.5f}, q1[3] = {2, 0, 1.5f};
        EXPECT_FALSE(dtIntersectSegmentPoly2D(q0, q1, square, 4, tmin, tmax, segMin, segMax));
        const float inside0[3] = {0.2f, 0, 0.2f}, inside1[3] = {0.8f, 0, 0.3f};
        ASSERT_TRUE(dtIntersectSegmentPoly2D(inside0, inside1, square, 4, tmin, tmax, segMin, segMax));
        EXPECT_EQ(segMax, -1);
    }
    // Inside and on the boundary, either winding.
    const float reversed[12] = {1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0};
    const struct
    {
        float p[3];
        bool inside;
    } points[] = {{{0.5f, 0, 0.5f}, true}, {{1, 0, 0.5f}, true}, {{0, 0, 0}, true}, {{1.01f, 0, 0.5f}, false}, {{0.5f, 0, -0.01f}, false}};
    for (const auto& c : points)
    {
        EXPECT_EQ(dtPointInPolygon(c.p, square, 4), c.inside) << c.p[0] << ", " << c.p[2];
        EXPECT_EQ(dtPointInPolygon(c.p, reversed, 4), c.inside) << c.p[0] << ", " << c.p[2];
    }
    // Overlap: apart unless one goes at least 0.0001 into the other.
    auto shifted = [&](float dx, float* out)
    {
        for (int i = 0; i < 4; ++i)
        {
            out[3 * i] = square[3 * i] + dx;
            out[3 * i + 1] = 0;
            out[3 * i + 2] = square[3 * i + 2];
        }
    };
    float other[12];
    shifted(1.0f, other);
    EXPECT_FALSE(dtOverlapPolyPoly2D(square, 4, other, 4));
    shifted(0.9998f, other);
    EXPECT_TRUE(dtOverlapPolyPoly2D(square, 4, other, 4));
    // Heights within the 0.0001 slack.
    const float a[3] = {0, 1, 0}, b[3] = {0, 1, 1}, c[3] = {1, 3, 0};
    float h = 0.0f;
    const float edge[3] = {0.5f, 0, -0.00005f};
    EXPECT_TRUE(dtClosestHeightPointTriangle(edge, a, b, c, h));
    EXPECT_NEAR(h, 2.0f, 1e-3f);
    const float off[3] = {0.5f, 0, -0.01f};
    EXPECT_FALSE(dtClosestHeightPointTriangle(off, a, b, c, h));
    // Box corners: bit k of the index takes + along axis k.
    const float center[3] = {1, 2, 3}, extents[3] = {1, 2, 3};
    const float x[3] = {0, 0, 1}, y[3] = {0, 1, 0}, z[3] = {-1, 0, 0};
    float corners[24];
    CalculateOrientedBoxCorners(corners, center, extents, x, y, z);
    EXPECT_EQ(corners[0], 1 + 3.0f);
    EXPECT_EQ(corners[2], 3 - 1.0f);
    EXPECT_EQ(corners[3 * 1 + 2], 3 + 1.0f);
    EXPECT_EQ(corners[3 * 2 + 1], 2 + 2.0f);
    EXPECT_EQ(corners[3 * 4 + 0], 1 - 3.0f);
    EXPECT_EQ(corners[3 * 7 + 0], 1 - 3.0f);
    EXPECT_EQ(corners[3 * 7 + 1], 4.0f);
    EXPECT_EQ(corners[3 * 7 + 2], 4.0f);
    // Segment distances clamp their parameter; a point segment gives 0.
    float t;
    const float pt[3] = {3, 4, 0}, s0[3] = {0, 0, 0}, s1[3] = {1, 0, 0};
    EXPECT_NEAR(dtDistancePtSegSqr2D(pt, s0, s1, t), 4.0f, 1e-6f);
    EXPECT_EQ(t, 1.0f);
    EXPECT_NEAR(dtDistancePtSegSqr(pt, s0, s1, t), 20.0f, 1e-5f);
    EXPECT_NEAR(dtDistancePtSegSqr(pt, s0, s0, t), 25.0f, 1e-5f);
    EXPECT_EQ(t, 0.0f);
}
