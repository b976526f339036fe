// The manager's scene queries over loaded assets: raycasts, samples, edge
// distances, mapped positions, polygon paths (complete, partial, refused
// inputs) with the project's area costs, path corners and the mesh's
// triangulation; and every query without a nav mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"

namespace
{
// NaN makes every ordered comparison false, so a plain range check can let it through. The queries
// have to refuse it explicitly.
const float kNotFinite = std::numeric_limits<float>::quiet_NaN();

// Ground of one-quad tiles at cells 0 and 1 (x in [0, 8], z in [0, 4]) and
// an island at cell 3 (x in [12, 16]).
NavMeshFixture GroundAndIsland()
{
    NavMeshFixture fixture;
    fixture.tiles = {OneQuadTile(0, 0), OneQuadTile(1, 0), OneQuadTile(3, 0)};
    return fixture;
}

// Starts and ends with an emptied manager and owns the assets that Load() creates. Teardown
// empties the manager first, so the tiles are gone before the asset bytes they use.
class NavMeshManagerQueries : public ::testing::Test
{
protected:
    void SetUp() override { GetNavMeshManager().Cleanup(); }
    void TearDown() override
    {
        GetNavMeshManager().Cleanup();
        for (NavMeshData* asset : m_Assets)
            DestroySingleObject(asset);
    }
    // The asset is listed before the load, so it is destroyed even when loading fails. A failed
    // ASSERT here only leaves this helper; the calling test runs on.
    void Load(const NavMeshFixture& fixture)
    {
        m_Assets.push_back(MakeNavMeshData(fixture));
        ASSERT_NE(manager.LoadData(*m_Assets.back()), 0);
    }

    NavMeshManager& manager = GetNavMeshManager();
    dtQueryFilter filter;
    std::vector<NavMeshData*> m_Assets;
};

void ExpectVector(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The result every failed query must leave: no hit, no area, infinite distance and position, zero
// normal. The infinite distance is what tells a failed raycast from an unblocked one, since both
// return false.
void ExpectInvalid(const NavMeshHit& hit)
{
    EXPECT_FALSE(hit.hit);
    EXPECT_EQ(hit.mask, 0);
    EXPECT_TRUE(std::isinf(hit.distance));
    EXPECT_TRUE(std::isinf(hit.position.x));
    EXPECT_EQ(hit.normal, Vector3f(0.0f, 0.0f, 0.0f));
}
} // namespace

TEST_F(NavMeshManagerQueries, RaycastsSamplesAndEdgeDistances)
{
    Load(GroundAndIsland());
    // The mask is the area bit at the end of the ray, 1 for area 0, and 0 when a border stops it.
    // The border's normal points back onto the mesh.
    const struct
    {
        const char* what;
        Vector3f source;
        Vector3f target;
        bool blocked;
        Vector3f position;
        Vector3f normal;
        int mask;
    } rays[] = {
        {"to a reachable target", Vector3f(1, 0.3f, 1), Vector3f(6, 0, 3), false, Vector3f(6, 0, 3), Vector3f(0, 0, 0), 1},
        {"into the border", Vector3f(6, 0, 2), Vector3f(10, 0, 2), true, Vector3f(8, 0, 2), Vector3f(-1, 0, 0), 0},
    };
    for (const auto& c : rays)
    {
        SCOPED_TRACE(c.what);
        NavMeshHit hit;
        EXPECT_EQ(manager.Raycast(hit, c.source, c.target, filter), c.blocked);
        EXPECT_EQ(hit.hit, c.blocked);
        ExpectVector(hit.position, c.position);
        ExpectVector(hit.normal, c.normal);
        // Measured from the source as given, not from its place on the mesh. The first ray starts
        // at height 0.3: the root of 25 + 0.09 + 4 is about 5.39.
        EXPECT_NEAR(hit.distance, Magnitude(c.position - c.source), 1e-4f);
        EXPECT_EQ(hit.mask, c.mask);
    }
    for (const Vector3f& away : {Vector3f(30, 0, 2), Vector3f(kNotFinite, 0, 2)})
    {
        NavMeshHit hit;
        // Set beforehand so that the check below shows the failed query resetting the hit, not
        // merely leaving a fresh one alone.
        hit.hit = true;
        EXPECT_FALSE(manager.Raycast(hit, away, Vector3f(6, 0, 3), filter));
        ExpectInvalid(hit);
    }

    const struct
    {
        float maxDistance;
        // The sampled point floats 0.6 above the ground: a reach of 0.5 misses it, 0.7 finds it,
        // and NaN is refused.
        bool found;
    } samples[] = {{0.5f, false}, {0.7f, true}, {kNotFinite, false}};
    for (const auto& c : samples)
    {
        SCOPED_TRACE(c.maxDistance);
        NavMeshHit hit;
        EXPECT_EQ(manager.SamplePosition(hit, Vector3f(2, 0.6f, 2), filter, c.maxDistance), c.found);
        if (!c.found)
        {
            ExpectInvalid(hit);
            continue;
        }
        EXPECT_NEAR(hit.distance, 0.6f, 1e-4f);
        ExpectVector(hit.position, Vector3f(2, 0, 2));
        EXPECT_EQ(hit.mask, 1);
    }

    NavMeshHit edge;
    // The nearest border is z = 0, 0.8 away. The point's height of 0.2 does not count in the
    // distance. The line x = 4 between the two tiles is a shared edge, not a border.
    ASSERT_TRUE(manager.DistanceToEdge(edge, Vector3f(3, 0.2f, 0.8f), filter));
    EXPECT_NEAR(edge.distance, 0.8f, 1e-4f);
    ExpectVector(edge.position, Vector3f(3, 0, 0));
    ExpectVector(edge.normal, Vector3f(0, 0, 1));
    EXPECT_EQ(edge.mask, 1);
    // The hit still holds the values of the successful call, so this also checks that they are
    // cleared.
    EXPECT_FALSE(manager.DistanceToEdge(edge, Vector3f(30, 0, 0), filter));
    ExpectInvalid(edge);

    PolyRef ref = 0;
    Vector3f mapped;
    // x = 10 is 2 away from the ground's end at 8 and from the island's start at 12. Extents of 1
    // search 9 to 11 and find neither.
    EXPECT_FALSE(manager.MapPosition(&ref, &mapped, Vector3f(10, 0, 2), Vector3f(1, 1, 1), filter));
    // Extents of 2.5 reach both the ground and the island at equal distance; the ground's tile is
    // the expected answer.
    ASSERT_TRUE(manager.MapPosition(&ref, &mapped, Vector3f(10, 0, 2), Vector3f(2.5f, 1, 1), filter));
    EXPECT_EQ(ref, manager.GetInternalNavMesh()->getTileRefAt(1, 0, 1));
    ExpectVector(mapped, Vector3f(8, 0, 2));
}

TEST_F(NavMeshManagerQueries, PolygonPathsAndTheirCorners)
{
    Load(GroundAndIsland());
    const dtNavMesh& mesh = *manager.GetInternalNavMesh();
    // For one-quad tiles the tile reference doubles as the reference of the only polygon, whose
    // index is 0.
    const PolyRef first = mesh.getTileRefAt(0, 0, 1);
    const PolyRef second = mesh.getTileRefAt(1, 0, 1);

    // Refused inputs leave a new path as it was.
    NavMeshPath path;
    // NaN, an infinite height and a finite point far from every tile are all refused in the same
    // way.
    for (const Vector3f& target : {Vector3f(kNotFinite, 0, 1), Vector3f(6, std::numeric_limits<float>::infinity(), 1), Vector3f(40, 0, 1)})
    {
        EXPECT_EQ(manager.CalculatePolygonPath(path, Vector3f(1, 0, 1), target, filter), 0);
        EXPECT_EQ(path.GetStatus(), kPathInvalid);
        EXPECT_EQ(path.GetTimeStamp(), 0u);
    }

    // The return value is the number of polygons. Both end points float above the ground and are
    // stored at height 0, where the mesh is.
    ASSERT_EQ(manager.CalculatePolygonPath(path, Vector3f(1, 0.4f, 1), Vector3f(6, 0.2f, 3), filter), 2);
    EXPECT_EQ(path.GetStatus(), kPathComplete);
    EXPECT_EQ(path.GetPolygons()[0], first);
    EXPECT_EQ(path.GetPolygons()[1], second);
    // The path remembers the mesh's connection counter from when it was computed; a different
    // counter later marks it as older than the last change.
    EXPECT_EQ(path.GetTimeStamp(), mesh.getOffMeshConnectionChangeCounter());
    ExpectVector(path.GetSourcePosition(), Vector3f(1, 0, 1));
    ExpectVector(path.GetTargetPosition(), Vector3f(6, 0, 3));
    EXPECT_EQ(path.GetPolygonCapacity(), 32);
    // A refused input afterwards changes nothing either.
    EXPECT_EQ(manager.CalculatePolygonPath(path, Vector3f(1, 0, 1), Vector3f(kNotFinite, 0, 1), filter), 0);
    EXPECT_EQ(path.GetStatus(), kPathComplete);
    EXPECT_EQ(path.GetPolygonCount(), 2);

    Vector3f corners[4];
    // Start and end are the least a path can give, so room for one corner is refused instead of
    // cutting the result short.
    EXPECT_EQ(manager.CalculatePathCorners(corners, 1, path), 0);
    EXPECT_EQ(manager.CalculatePathCorners(nullptr, 4, path), 0);
    EXPECT_EQ(manager.CalculatePathCorners(corners, 4, NavMeshPath()), 0);
    // The straight line from (1, 1) to (6, 3) crosses the shared edge at x = 4 without a turn, so
    // no corner is added between the ends.
    ASSERT_EQ(manager.CalculatePathCorners(corners, 4, path), 2);
    ExpectVector(corners[0], Vector3f(1, 0, 1));
    ExpectVector(corners[1], Vector3f(6, 0, 3));

    // To the island: partial, ending on the ground's nearest point to it.
    ASSERT_EQ(manager.CalculatePolygonPath(path, Vector3f(1, 0, 1), Vector3f(14, 0, 2.5f), filter), 2);
    EXPECT_EQ(path.GetStatus(), kPathPartial);
    EXPECT_EQ(path.GetPolygons()[1], second);
    ExpectVector(path.GetTargetPosition(), Vector3f(8, 0, 2.5f));
    // Reusing the path for a new result keeps its storage, as two polygons fit in the 32 already
    // there.
    EXPECT_EQ(path.GetPolygonCapacity(), 32);
}

TEST_F(NavMeshManagerQueries, PathsUseTheProjectsAreaCostsInsteadOfTheFilters)
{
    // A 4 x 4 tile of quads with its middle column (x in [1.5, 2.5]) made of
    // area 3, except the top row: through it is short, around it long.
    NavMeshFixture fixture;
    NavMeshFixtureTile tile = MakeGridTile(0, 0, 8, 4);
    for (int b = 0; b < 3; ++b)
    {
        // Polygons are numbered column * 4 + row, so 4 to 6 and 8 to 10 get area 3, while 7 and 11
        // in the top row keep the default and form the way around.
        tile.polygons[1 * 4 + b].area = 3;
        tile.polygons[2 * 4 + b].area = 3;
    }
    fixture.tiles = {tile};
    Load(fixture);
    NavMeshAreas* areas = static_cast<NavMeshAreas*>(Object::Produce(CLASS_NavMeshAreas, 0, kMemBaseObject, kCreateRegistered));
    // The context's own areas object is set aside and put back at the end, since other tests share
    // the context.
    Object* saved = GetManagerPtrFromContext(ManagerContext::kNavMeshAreas);
    SetManagerPtrInContext(ManagerContext::kNavMeshAreas, areas);
    // The low bits of a reference hold the polygon index, so base | 4 below names polygon 4, the
    // bottom quad of column 1, right on the straight line.
    const PolyRef base = manager.GetInternalNavMesh()->getTileRefAt(0, 0, 1);
    const struct
    {
        // At cost 1 the straight way of 3 units is the cheapest. At 50 the crossing costs more
        // than the detour through the top row.
        float cost;
        bool throughTheMiddle;
    } cases[] = {{1.0f, true}, {50.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cost);
        areas->SetAreaCost(3, c.cost);
        dtQueryFilter cheap;
        // The filter calls area 3 cheap in both cases. If it decided the cost, the second path
        // would go through the middle as well.
        cheap.setAreaCost(3, 1.0f);
        NavMeshPath path;
        ASSERT_GT(manager.CalculatePolygonPath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.5f), cheap), 0);
        const PolyRef* polys = path.GetPolygons();
        const bool middle = std::find(polys, polys + path.GetPolygonCount(), base | 4) != polys + path.GetPolygonCount();
        EXPECT_EQ(middle, c.throughTheMiddle);
    }
    // The old object goes back first, so the context never points at a destroyed one.
    SetManagerPtrInContext(ManagerContext::kNavMeshAreas, saved);
    DestroySingleObject(areas);
}

TEST_F(NavMeshManagerQueries, TheTriangulationFansEveryPolygonOfEveryTileSlot)
{
    NavMeshManager::Triangulation soup;
    // A leftover entry, to show that the output is cleared even when there is no mesh to read.
    soup.indices.push_back(7);
    manager.Triangulate(soup);
    EXPECT_TRUE(soup.vertices.empty() && soup.indices.empty() && soup.areas.empty());

    NavMeshFixture one;
    one.tiles = {OneQuadTile(0, 0)};
    one.tiles[0].polygons[0].area = 5;
    Load(one);
    manager.Triangulate(soup);
    EXPECT_EQ(soup.vertices.size(), 4u);
    EXPECT_EQ(soup.indices.size(), 6u);
    ASSERT_EQ(soup.areas.size(), 2u);
    EXPECT_EQ(soup.areas[0], 5);
    // The fan starts at the quad's first vertex: four corners give two triangles and six indices.
    // Areas are stored per triangle, hence two of them.
    EXPECT_EQ((std::vector<int>(soup.indices.begin(), soup.indices.end())), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    // Empties the mesh so that the next load is counted alone. The asset itself stays listed for
    // TearDown.
    manager.Cleanup();

    // Three tiles, the middle one taken out: the tile in the slot after it
    // is still there.
    NavMeshFixture three;
    three.tiles = {OneQuadTile(0, 0), OneQuadTile(1, 0), OneQuadTile(2, 0)};
    Load(three);
    const int layer = manager.GetLayers().begin()->first;
    manager.RemoveTileAt(layer, 1, 0);
    manager.Triangulate(soup);
    // Two quads remain, with 4 vertices and 2 triangles each. They sit in slots 0 and 2, so a loop
    // ending at the tile count of 2 would miss the last one; its right side gives the x = 12
    // checked below.
    EXPECT_EQ(soup.vertices.size(), 8u);
    EXPECT_EQ(soup.areas.size(), 4u);
    float maxX = 0.0f;
    for (const Vector3f& v : soup.vertices)
        maxX = std::max(maxX, v.x);
    EXPECT_EQ(maxX, 12.0f);
}

TEST_F(NavMeshManagerQueries, WithoutANavMeshEveryQueryFailsCleanly)
{
    NavMeshHit hit;
    EXPECT_FALSE(manager.Raycast(hit, Vector3f(1, 0, 1), Vector3f(2, 0, 2), filter));
    ExpectInvalid(hit);
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(1, 0, 1), filter, 5.0f));
    ExpectInvalid(hit);
    EXPECT_FALSE(manager.DistanceToEdge(hit, Vector3f(1, 0, 1), filter));
    ExpectInvalid(hit);
    PolyRef ref = 0;
    Vector3f mapped;
    EXPECT_FALSE(manager.MapPosition(&ref, &mapped, Vector3f(1, 0, 1), Vector3f(1, 1, 1), filter));
    NavMeshPath path;
    EXPECT_EQ(manager.CalculatePolygonPath(path, Vector3f(1, 0, 1), Vector3f(2, 0, 2), filter), 0);
    EXPECT_EQ(path.GetStatus(), kPathInvalid);
    Vector3f corners[4];
    // The refused path above is still invalid, so it has no corners.
    EXPECT_EQ(manager.CalculatePathCorners(corners, 4, path), 0);

    // A path's polygon storage grows in steps of 32 and never shrinks.
    path.ReservePolygons(33);
    // 33 is rounded up to two steps, 2 * 32.
    EXPECT_EQ(path.GetPolygonCapacity(), 64);
    path.ReservePolygons(1);
    EXPECT_EQ(path.GetPolygonCapacity(), 64);
}
