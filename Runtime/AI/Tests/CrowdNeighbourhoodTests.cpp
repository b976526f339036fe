// The crowd's local services: the proximity grid (single cells, the spiral
// from the centre, empty grids, rectangles too large to spiral), the local
// wall boundary, and the avoidance query (what it keeps of walls, boxes and
// capsules, and the velocities its sampling chooses).
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "Runtime/AI/Internal/Crowd/LocalBoundary.h"
#include "Runtime/AI/Internal/Crowd/ObstacleAvoidance.h"
#include "Runtime/AI/Internal/Crowd/ProximityGrid.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"

namespace
{
std::vector<uint16_t> Query(const dtProximityGrid& grid, float minX, float minZ, float maxX, float maxZ, int maxIds = 64)
{
    const float bounds[4] = {minX, minZ, maxX, maxZ};
    std::vector<uint16_t> ids(static_cast<size_t>(maxIds));
    ids.resize(static_cast<size_t>(grid.queryItems(bounds, ids.data(), maxIds)));
    return ids;
}

void AddPoint(dtProximityGrid& grid, int id, float x, float z)
{
    const float bounds[4] = {x, z, x, z};
    grid.addItem(id, bounds);
}

const dtObstacleAvoidanceParams kTestAvoidance = {0.7f, 0.2f, 0.1f, 2.0f, 7, 3, 3};
} // namespace

TEST(ProximityGrid, CellsSpiralAndEmptyGrids)
{
    dtProximityGrid grid;
    // Four buckets: cells share them.
    ASSERT_TRUE(grid.init(4));
    ASSERT_TRUE(grid.init(64));
    int bounds[4];
    grid.getBounds(bounds);
    EXPECT_EQ(std::vector<int>(bounds, bounds + 4), (std::vector<int>{65535, 65535, -65535, -65535}));
    EXPECT_TRUE(Query(grid, -100, -100, 100, 100).empty());
    EXPECT_TRUE(Query(grid, 0.5f, 0.5f, 0.5f, 0.5f).empty());

    grid.resetCellSize(2.0f, 2.0f);
    float size[2];
    grid.getCellSize(size);
    EXPECT_FLOAT_EQ(size[0], 2.0f);
    // Ids 1..9 on the 3 x 3 cells around cell (0, 0), id 10 spanning two cells.
    int id = 1;
    for (int z = -1; z <= 1; ++z)
        for (int x = -1; x <= 1; ++x)
            AddPoint(grid, id++, x * 2.0f + 1.0f, z * 2.0f + 1.0f);
    const float wide[4] = {0.5f, 0.5f, 2.5f, 0.5f};
    grid.addItem(10, wide);
    grid.getBounds(bounds);
    EXPECT_EQ(std::vector<int>(bounds, bounds + 4), (std::vector<int>{-1, -1, 1, 1}));
    EXPECT_EQ(grid.getItemCountAt(0, 0), 2);
    EXPECT_EQ(grid.getItemCountAt(5, 5), 0);

    // Inside one cell: that cell's ids only.
    std::vector<uint16_t> one = Query(grid, 0.2f, 0.2f, 1.8f, 1.8f);
    std::sort(one.begin(), one.end());
    EXPECT_EQ(one, (std::vector<uint16_t>{5, 10}));
    // The centre cell first, each id once; a full output keeps the nearest.
    std::vector<uint16_t> all = Query(grid, -2.0f, -2.0f, 3.9f, 3.9f);
    ASSERT_EQ(all.size(), 10u);
    EXPECT_TRUE(all[0] == 5 || all[0] == 10);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
    std::vector<uint16_t> nearest = Query(grid, -2.0f, -2.0f, 3.9f, 3.9f, 2);
    std::sort(nearest.begin(), nearest.end());
    EXPECT_EQ(nearest, (std::vector<uint16_t>{5, 10}));
}

TEST(ProximityGrid, HugeRectanglesStayBounded)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(1000));
    grid.resetCellSize(1.0f, 1.0f);
    AddPoint(grid, 1, 0.5f, 0.5f);
    // An agent of huge speed: its rectangle spans billions of cells; the
    // pool fills at most and the cells stay 16-bit.
    const float huge[4] = {-1e15f, -1e15f, 1e15f, 1e15f};
    grid.addItem(2, huge);
    EXPECT_EQ(grid.getItemCount(), 1000);
    int bounds[4];
    grid.getBounds(bounds);
    EXPECT_EQ(bounds[0], -32768);
    EXPECT_EQ(bounds[3], 32767);
    // Too large to spiral: one pass over the pool, in pool order.
    EXPECT_EQ(Query(grid, -1e9f, -1e9f, 1e9f, 1e9f), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(Query(grid, 0.0f, 0.0f, 1e9f, 1e9f), (std::vector<uint16_t>{1}));
    // Not a number never reaches a cell loop.
    const float nan = std::nanf("");
    EXPECT_TRUE(Query(grid, nan, nan, nan, nan).empty());
}

TEST(LocalBoundary, NearestWallsFirstAndOnlyEight)
{
    dtLocalBoundary boundary;
    EXPECT_EQ(boundary.getCenter()[0], FLT_MAX);
    const float seg[6] = {0, 0, 0, 1, 0, 0};
    for (int i = 10; i >= 0; --i)
        boundary.addSegment(static_cast<float>(i), seg);
    ASSERT_EQ(boundary.getSegmentCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(boundary.getSegmentDistance(i), static_cast<float>(i));
    boundary.addSegment(20.0f, seg);
    EXPECT_EQ(boundary.getSegmentDistance(7), 7.0f);

    // One quad of 4 x 4: its four border edges are walls; within 1.2 of
    // (0.5, 0, 0.5) only the two near ones count.
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(OneQuadTile(0, 0)), kNavSuccess);
    QueryPtr query = MakeQuery(*mesh);
    const dtQueryFilter filter;
    const PolyRef quad = mesh->getTileRefAt(0, 0, 1);
    const float pos[3] = {0.5f, 0.0f, 0.5f};
    boundary.update(quad, pos, 1.2f, query.get(), &filter);
    EXPECT_EQ(boundary.getCenter()[0], 0.5f);
    ASSERT_EQ(boundary.getSegmentCount(), 2);
    EXPECT_NEAR(boundary.getSegmentDistance(0), 0.25f, 1e-5f);
    boundary.update(0, pos, 1.2f, query.get(), &filter);
    EXPECT_EQ(boundary.getSegmentCount(), 0);
    EXPECT_EQ(boundary.getCenter()[0], FLT_MAX);
}

TEST(ObstacleAvoidance, WallsBoxesAndCapsulesKept)
{
    dtObstacleAvoidanceQuery query;
    const float pos[3] = {0.0f, 0.0f, 0.0f};
    query.reset(pos, 0.5f, 2.0f);
    // A wall along x at z = 1 seen from its kept side, the same wall the
    // other way round (dropped), and one within 0.05 (kept whatever its side).
    const float a[3] = {-1, 0, 1};
    const float b[3] = {1, 0, 1};
    const float c[3] = {1, 0, 0.04f};
    const float d[3] = {-1, 0, 0.04f};
    query.addBoundarySegment(b, a);
    query.addBoundarySegment(a, b);
    query.addBoundarySegment(c, d);
    query.addBoundarySegment(d, c);
    ASSERT_EQ(query.getSegmentCount(), 3);
    EXPECT_FALSE(query.isSegmentTouching(0));
    EXPECT_TRUE(query.isSegmentTouching(1));
    EXPECT_TRUE(query.isSegmentTouching(2));

    // A unit box ahead along +x: only its edge facing the agent, and that
    // edge's two corners as circles of the agent's radius.
    query.reset(pos, 0.5f, 2.0f);
    const float center[3] = {3.0f, 1.0f, 0.0f};
    const float extents[3] = {0.5f, 2.0f, 0.5f};
    const float x[3] = {1, 0, 0};
    const float y[3] = {0, 1, 0};
    const float z[3] = {0, 0, 1};
    const float vel[3] = {0, 0, 0};
    query.addBox(center, extents, x, y, z, vel);
    EXPECT_EQ(query.getHullSegmentCount(), 1);
    ASSERT_EQ(query.getCircleCount(), 2);
    EXPECT_FLOAT_EQ(query.getCircle(0)[0], 2.5f);
    EXPECT_FLOAT_EQ(query.getCircleRadius(0), 0.5f);

    // An upright capsule through the span: two circles and their segment.
    query.reset(pos, 0.5f, 2.0f);
    query.addCapsule(center, extents, y, vel);
    EXPECT_EQ(query.getCircleCount(), 2);
    EXPECT_EQ(query.getHullSegmentCount(), 1);
    EXPECT_FLOAT_EQ(query.getCircleRadius(0), 1.0f);
}

TEST(ObstacleAvoidance, SampledVelocities)
{
    const float pos[3] = {0.0f, 0.0f, 0.0f};
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    const float dvel[3] = {1.0f, 0.0f, 0.0f};
    dtObstacleAvoidanceQuery query;
    float nvel[3];

    // Nothing to avoid (hull segments alone do not sample): the desired velocity.
    query.reset(pos, 0.5f, 2.0f);
    const float center[3] = {3.0f, 1.0f, 0.0f};
    const float extents[3] = {0.5f, 1.0f, 0.5f};
    const float y[3] = {0, 1, 0};
    query.addCapsule(center, extents, y, zero);
    dtObstacleAvoidanceQuery hullsOnly;
    hullsOnly.reset(pos, 0.5f, 2.0f);
    EXPECT_EQ(hullsOnly.sampleVelocityAdaptive(zero, dvel, 0.5f, 2.0f, 1.0f, nvel, 2.0f, kTestAvoidance), 0);
    EXPECT_EQ(nvel[0], 1.0f);

    // A circle straight ahead: the chosen velocity turns aside.
    query.reset(pos, 0.5f, 2.0f);
    const float ahead[3] = {1.5f, 0.0f, 0.0f};
    query.addCircle(ahead, 0.5f, zero, zero, 1.0f);
    const int samples = query.sampleVelocityAdaptive(zero, dvel, 0.5f, 2.0f, 1.0f, nvel, 2.0f, kTestAvoidance);
    EXPECT_EQ(samples, 3 * 22);
    EXPECT_GT(std::fabs(nvel[2]), 0.2f);
    EXPECT_EQ(nvel[1], 0.0f);
    EXPECT_LE(nvel[0] * nvel[0] + nvel[2] * nvel[2], 1.002f * 1.002f);

    // A desired speed below 1e-5 with something to avoid: exactly zero.
    nvel[0] = 5.0f;
    EXPECT_EQ(query.sampleVelocityAdaptive(zero, dvel, 0.5f, 2.0f, 1e-6f, nvel, 2.0f, kTestAvoidance), 0);
    EXPECT_EQ(nvel[0], 0.0f);
    EXPECT_EQ(nvel[2], 0.0f);

    // Depth 0: the biased desired velocity, unscored.
    dtObstacleAvoidanceParams flat = kTestAvoidance;
    flat.adaptiveDepth = 0;
    EXPECT_EQ(query.sampleVelocityAdaptive(zero, dvel, 0.5f, 2.0f, 1.0f, nvel, 2.0f, flat), 0);
    EXPECT_FLOAT_EQ(nvel[0], 0.7f);
    EXPECT_FLOAT_EQ(nvel[2], -0.04f);

    // A wall the agent touches: moving into it scores tmin 0, away from it is free.
    dtObstacleAvoidanceParams impactOnly = {0.0f, 0.0f, 0.0f, 1.0f, 7, 3, 1};
    query.reset(pos, 0.5f, 2.0f);
    const float a[3] = {-1, 0, 0.02f};
    const float b[3] = {1, 0, 0.02f};
    query.addBoundarySegment(a, b);
    query.prepare(impactOnly, 2.0f, 1.0f);
    const float into[3] = {0.0f, 0.0f, 1.0f};
    const float along[3] = {1.0f, 0.0f, 0.0f};
    const float away[3] = {0.0f, 0.0f, -1.0f};
    EXPECT_FLOAT_EQ(query.processSample(into, pos, zero, zero), 10.0f);
    EXPECT_FLOAT_EQ(query.processSample(along, pos, zero, zero), 10.0f);
    EXPECT_FLOAT_EQ(query.processSample(away, pos, zero, zero), 1.0f / 1.1f);
}
