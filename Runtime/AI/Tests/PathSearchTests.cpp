// The sliced path search: its status words and early ends in a table, the
// cost of connections, and an independent search over plain arrays that must
// find the same polygon paths and costs on random grids with holes, areas
// and costs, with a full and with a short node budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"

namespace
{
// A grid tile of quads a side (cells of 0.5, one cell per quad when 8) with
// the quads of `holes` left out; quad (a, b) spans x in [a, a + 1] * step,
// z in [b, b + 1] * step. Polygon indices follow the kept quads in order.
NavMeshFixtureTile GridWithHoles(int quads, const std::vector<bool>& holes, const std::vector<uint8_t>& areas, int x = 0, int y = 0)
{
    // Holes and areas are indexed by quad, not by polygon. An empty vector means no holes, or area
    // 0 throughout.
    NavMeshFixtureTile tile;
    tile.x = x;
    tile.y = y;
    tile.cellsPerSide = 8;
    // Counted in cells, so quads has to divide 8. With 4 quads a step is 2 cells, or 1 unit.
    const int step = 8 / quads;
    const int row = quads + 1;
    // All vertices are added, even those around holes, so vertex (a, b) stays at index a * row + b
    // whatever is left out.
    for (int a = 0; a <= quads; ++a)
        for (int b = 0; b <= quads; ++b)
            tile.vertices.push_back({a * step, b * step});
    for (int a = 0; a < quads; ++a)
    {
        for (int b = 0; b < quads; ++b)
        {
            const int q = a * quads + b;
            if (!holes.empty() && holes[q])
                continue;
            // Vertices have one more per column than quads. With 4 quads, quad (1, 2) is q = 6 but
            // its corner is 1 * 5 + 2 = 7, giving the polygon 7, 8, 13, 12. That winding puts the
            // edges in the order -x, +z, +x, -z, which OracleSearch repeats.
            const int corner = a * row + b;
            tile.polygons.push_back(
                NavMeshFixturePolygon({corner, corner + 1, corner + row + 1, corner + row}, areas.empty() ? 0 : areas[q]));
        }
    }
    return tile;
}

// Keeps the status of each stage apart, since the stages report different bits: an unreachable
// goal, for instance, gives plain success from the update and the partial bit from finalize.
struct SearchResult
{
    NavStatus initStatus = 0;
    NavStatus updateStatus = 0;
    NavStatus finalStatus = 0;
    NavStatus pathStatus = 0;
    std::vector<PolyRef> path;
};

SearchResult RunSearch(dtNavMeshQuery& query, PolyRef start, PolyRef end, const float* startPos, const float* endPos,
                       const dtQueryFilter& filter, int maxPath = 256)
{
    SearchResult result;
    result.initStatus = query.initSlicedFindPath(start, end, startPos, endPos, &filter);
    // One slice with a budget far above what these small meshes need, so the search ends here and
    // no loop is required.
    result.updateStatus = query.updateSlicedFindPath(100000, nullptr);
    int count = 0;
    result.finalStatus = query.finalizeSlicedFindPath(&count);
    // At least one element, so the buffer exists even for a maxPath of 0; getPath is still told
    // the real maxPath.
    result.path.resize(std::max(maxPath, 1));
    result.pathStatus = query.getPath(result.path.data(), &count, maxPath);
    // After getPath the count is the number of polygons written, which is less than the path's
    // length when the buffer cut it.
    result.path.resize(count);
    return result;
}

dtOffMeshConnectionParams Link(const float* from, const float* to, float cost, uint8_t area)
{
    dtOffMeshConnectionParams params = {};
    std::copy(from, from + 3, params.start);
    std::copy(to, to + 3, params.end);
    params.radius = 0.5f;
    // A negative cost leaves the connection to the cost of its area.
    params.costModifier = cost;
    params.direction = kOffMeshConnectionBidirectional;
    // The area must be below 32 for this shift.
    params.flags = 1u << area;
    params.area = area;
    return params;
}
} // namespace

TEST(PathSearch, StatusWordsOfEarlyEndsLimitsAndBuffers)
{
    // With quads of 0.5 this point lies in quad (1, 1), index 1 * 8 + 1 = 9. The point far below
    // lies in quad (7, 0), index 56.
    const float a[3] = {0.7f, 0.0f, 0.7f};
    // Row of 8 quads along x in one tile: quad k at index k * 8.
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(MakeGridTile(0, 0, 8, 8)), kNavSuccess);
    const PolyRef base = mesh->getTileRefAt(0, 0, 1);
    const float far[3] = {3.7f, 0.0f, 0.2f};
    dtQueryFilter filter;
    QueryPtr query = MakeQuery(*mesh);
    ASSERT_NE(query, nullptr);

    // One polygon: success at once, length 1, the start alone.
    {
        const SearchResult r = RunSearch(*query, base | 9, base | 9, a, a, filter);
        // Init itself finishes this search, so it returns success where a longer search returns
        // kNavInProgress.
        EXPECT_EQ(r.initStatus, kNavSuccess);
        EXPECT_EQ(r.finalStatus, kNavSuccess);
        EXPECT_EQ(r.path, std::vector<PolyRef>{base | 9});
    }
    // A start the filter refuses fails at once (no invalid-parameter bit).
    {
        dtQueryFilter none;
        // The mask holds bit 1 alone, which the grid's polygons don't carry.
        none.setIncludeFlags(2);
        EXPECT_EQ(query->initSlicedFindPath(base | 9, base | 56, a, far, &none), kNavFailure);
        // Starts at -1 to show that a failed finalize still writes the count.
        int count = -1;
        EXPECT_EQ(query->finalizeSlicedFindPath(&count), kNavFailure);
        EXPECT_EQ(count, 0);
    }
    // Zero or stale references.
    for (PolyRef bad : {PolyRef(0), base | 64, (base ^ (PolyRef(5) << 48)) | 1})
    {
        // The three bad references are zero, an index one past the 64 polygons, and a valid index
        // whose bits from 48 up are changed. The exclusive or always alters those bits, so the
        // last one cannot match the tile whatever it held before.
        EXPECT_EQ(query->initSlicedFindPath(bad, base | 56, a, far, &filter), kNavFailure | kNavInvalidParam);
        EXPECT_EQ(query->initSlicedFindPath(base | 9, bad, a, far, &filter), kNavFailure | kNavInvalidParam);
    }
    // No iterations: still in progress.
    {
        ASSERT_EQ(query->initSlicedFindPath(base | 9, base | 56, a, far, &filter), kNavInProgress);
        int done = -1;
        EXPECT_EQ(query->updateSlicedFindPath(0, &done), kNavInProgress);
        EXPECT_EQ(done, 0);
        // The first iteration takes the start off the open list and closes it; the goal has not
        // been reached yet.
        EXPECT_EQ(query->updateSlicedFindPath(1, &done), kNavInProgress);
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(query->isInClosedList(base | 9));
        EXPECT_FALSE(query->isInClosedList(base | 56));
    }
    // A complete path exactly filling the buffer still says it was cut.
    {
        const SearchResult full = RunSearch(*query, base | 0, base | 56, a, far, filter);
        ASSERT_EQ(full.finalStatus, kNavSuccess);
        const int length = static_cast<int>(full.path.size());
        // From quad (0, 0) to quad (7, 0) a path crosses at least 7 shared sides, so it has at
        // least 8 polygons.
        ASSERT_GE(length, 8);
        EXPECT_EQ(full.path.front(), base | 0);
        EXPECT_EQ(full.path.back(), base | 56);
        const SearchResult exact = RunSearch(*query, base | 0, base | 56, a, far, filter, length);
        // A caller who wants to tell a complete path from a cut one needs room for one polygon
        // more than the path has.
        EXPECT_EQ(exact.pathStatus, kNavSuccess | kNavBufferTooSmall);
        EXPECT_EQ(exact.path, full.path);
        const SearchResult roomy = RunSearch(*query, base | 0, base | 56, a, far, filter, length + 1);
        EXPECT_EQ(roomy.pathStatus, kNavSuccess);
        const SearchResult cut = RunSearch(*query, base | 0, base | 56, a, far, filter, 3);
        EXPECT_EQ(cut.pathStatus, kNavSuccess | kNavBufferTooSmall);
        // Cutting keeps the part at the start, so a caller can set out on it.
        EXPECT_EQ(cut.path, std::vector<PolyRef>(full.path.begin(), full.path.begin() + 3));
    }
    // Too few nodes for the area: out of nodes, and the best partial path.
    {
        // The way to quad (7, 7) takes at least 15 polygons, which 6 nodes cannot hold, so this
        // search has to run out.
        QueryPtr small = MakeQuery(*mesh, 6);
        ASSERT_NE(small, nullptr);
        const SearchResult r = RunSearch(*small, base | 0, base | 63, a, far, filter);
        EXPECT_EQ(r.finalStatus, kNavSuccess | kNavOutOfNodes | kNavPartialResult);
        // getPath repeats the bits of the search, so a caller who looks at its status alone still
        // learns that the path is partial.
        EXPECT_EQ(r.pathStatus & (kNavOutOfNodes | kNavPartialResult), kNavOutOfNodes | kNavPartialResult);
        ASSERT_GE(r.path.size(), 2u);
        EXPECT_EQ(r.path.front(), base | 0);
        EXPECT_NE(r.path.back(), base | 63);
    }
}

TEST(PathSearch, AnUnreachableGoalGivesThePathToTheVisitedPolygonNearestIt)
{
    // Two tiles side by side whose shared border is walled off except for
    // nothing: the left tile's right column is a hole.
    std::vector<bool> holes(16, false);
    // Removes quads 12 to 15, the last ones in order, so the polygon indices of the kept quads 0
    // to 11 equal their quad indices.
    for (int b = 0; b < 4; ++b)
        holes[3 * 4 + b] = true;
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(GridWithHoles(4, holes, {})), kNavSuccess);
    ASSERT_EQ(mesh.Add(GridWithHoles(4, {}, {}, 1, 0)), kNavSuccess);
    const PolyRef left = mesh->getTileRefAt(0, 0, 1);
    const PolyRef right = mesh->getTileRefAt(1, 0, 1);
    const float start[3] = {0.5f, 0.0f, 0.5f};
    // In quad (1, 2) of the right tile.
    const float goal[3] = {5.5f, 0.0f, 2.5f};
    dtQueryFilter filter;
    QueryPtr query = MakeQuery(*mesh);
    const SearchResult r = RunSearch(*query, left | 0, right | 6, start, goal, filter);
    // Running out of open nodes ends the update with plain success; finalize is what finds that
    // the goal was missed.
    EXPECT_EQ(r.updateStatus, kNavSuccess);
    EXPECT_EQ(r.finalStatus, kNavSuccess | kNavPartialResult);
    // Nearness is measured from the closest point of a polygon. For quad (2, 2) that is (3, 2.5),
    // 2.5 from the goal; for its neighbour (2, 1) it is (3, 2), about 2.55 away.
    ASSERT_FALSE(r.path.empty());
    // Quad (2, 2) of the left tile (index 2 * 4 + 2) is the nearest to the goal.
    EXPECT_EQ(r.path.back(), left | 10);
    EXPECT_EQ(r.path.front(), left | 0);

    // A partial finalize from an existing corridor ends on its last polygon
    // the search holds a node for, without the partial bit.
    ASSERT_EQ(query->initSlicedFindPath(left | 0, right | 6, start, goal, &filter), kNavInProgress);
    query->updateSlicedFindPath(100000, nullptr);
    // The last entry lies beyond the wall and was never visited, so the result has to fall back to
    // the entry before it.
    const PolyRef corridor[] = {left | 0, left | 4, left | 8, right | 2};
    int count = 0;
    EXPECT_EQ(query->finalizeSlicedFindPathPartial(&count, corridor, 4), kNavSuccess);
    std::vector<PolyRef> path(count);
    // The size passed is one above the count, because a path that exactly fills its buffer would
    // add kNavBufferTooSmall.
    ASSERT_EQ(query->getPath(path.data(), &count, count + 1), kNavSuccess);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), left | 8);
    // An empty corridor offers no polygon to end on and fails.
    EXPECT_EQ(query->finalizeSlicedFindPathPartial(&count, corridor, 0), kNavFailure);
}

TEST(PathSearch, RemovingTheTileUnderTheStartOrTheGoalFailsTheNextUpdate)
{
    // Index 0 removes the start's tile and 1 the goal's. Each case needs a mesh of its own, since
    // the removal spoils it.
    for (int removed : {0, 1})
    {
        SCOPED_TRACE(removed);
        TestNavMesh mesh;
        TileRef tiles[2];
        ASSERT_EQ(mesh.Add(MakeGridTile(0, 0, 8, 8), 1, &tiles[0]), kNavSuccess);
        ASSERT_EQ(mesh.Add(MakeGridTile(1, 0, 8, 8), 1, &tiles[1]), kNavSuccess);
        const float start[3] = {0.2f, 0.0f, 0.2f};
        const float goal[3] = {7.7f, 0.0f, 3.7f};
        dtQueryFilter filter;
        QueryPtr query = MakeQuery(*mesh);
        ASSERT_EQ(query->initSlicedFindPath(tiles[0] | 0, tiles[1] | 63, start, goal, &filter), kNavInProgress);
        // Start and goal are 22 shared sides apart, so 3 iterations leave the search unfinished
        // and the removal falls in the middle of it.
        ASSERT_EQ(query->updateSlicedFindPath(3, nullptr), kNavInProgress);
        ASSERT_EQ(mesh->removeTile(tiles[removed], nullptr, nullptr), kNavSuccess);
        // The search notices the removal by itself, without being told. The failure then sticks,
        // so finalize fails too and gives a count of 0.
        EXPECT_EQ(query->updateSlicedFindPath(3, nullptr), kNavFailure);
        int count = -1;
        EXPECT_EQ(query->finalizeSlicedFindPath(&count), kNavFailure);
        EXPECT_EQ(count, 0);
    }
}

TEST(PathSearch, AConnectionCostsItsModifierPerUnitTravelledFromItElseItsAreaCost)
{
    const struct
    {
        float modifier;
        // The cost per unit expected on the connection. The area cost is 7 in both cases, so the
        // first shows that a modifier of 2.5 wins over it and the second that -1 gives way to it.
        float factor;
    } cases[] = {{2.5f, 2.5f}, {-1.0f, 7.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.modifier);
        // Two islands: one-quad tiles at cells 0 and 2, joined by a connection.
        TestNavMesh mesh;
        ASSERT_EQ(mesh.Add(OneQuadTile(0, 0)), kNavSuccess);
        ASSERT_EQ(mesh.Add(OneQuadTile(2, 0)), kNavSuccess);
        const float from[3] = {3.5f, 0.0f, 2.0f};
        const float to[3] = {8.5f, 0.0f, 2.0f};
        const PolyRef link = mesh->addOffMeshConnection(Link(from, to, c.modifier, 3));
        ASSERT_NE(link, 0u);
        const PolyRef startRef = mesh->getTileRefAt(0, 0, 1);
        const PolyRef endRef = mesh->getTileRefAt(2, 0, 1);
        const float start[3] = {1.0f, 0.0f, 2.0f};
        const float goal[3] = {11.0f, 0.0f, 2.0f};
        dtQueryFilter filter;
        filter.setAreaCost(0, 1.0f);
        filter.setAreaCost(3, 7.0f);
        QueryPtr query = MakeQuery(*mesh);
        ASSERT_EQ(query->initSlicedFindPath(startRef, endRef, start, goal, &filter), kNavInProgress);
        ASSERT_EQ(query->updateSlicedFindPath(100, nullptr), kNavSuccess);
        // The nodes stay in the pool after the search has ended, so their positions and costs can
        // be read here.
        const dtNode* linkNode = query->getNodePool()->findNode(link);
        const dtNode* endNode = query->getNodePool()->findNode(endRef);
        ASSERT_NE(linkNode, nullptr);
        ASSERT_NE(endNode, nullptr);
        // The connection's node sits on its entry point; the end's on its exit.
        EXPECT_NEAR(linkNode->position[0], 3.5f, 1e-5f);
        EXPECT_NEAR(endNode->position[0], 8.5f, 1e-5f);
        // From x = 1 to x = 3.5 over ground of cost 1.
        EXPECT_NEAR(linkNode->cost, 2.5f, 1e-4f);
        // The 5 units from entry to exit are charged to the connection, then the 2.5 from x = 8.5
        // to the goal at cost 1. That makes 15 with the modifier and 37.5 with the area cost.
        EXPECT_NEAR(endNode->cost - linkNode->cost, 5.0f * c.factor + 2.5f, 1e-4f);
        int count = 0;
        ASSERT_EQ(query->finalizeSlicedFindPath(&count), kNavSuccess);
        // One place more than the three polygons of the path, which keeps the status at plain
        // success.
        std::vector<PolyRef> path(4);
        ASSERT_EQ(query->getPath(path.data(), &count, 4), kNavSuccess);
        path.resize(count);
        EXPECT_EQ(path, (std::vector<PolyRef>{startRef, link, endRef}));
    }
}

TEST(PathSearch, PoolsClampTheirNodeCountAndAlwaysHaveABucket)
{
    TestNavMesh mesh;
    const struct
    {
        int nodes;
        int maxNodes;
        // The rows fit one rule: round the node count up to a power of two and divide by 4, but
        // keep at least 1. So 5 gives 8 / 4 = 2, 4097 gives 8192 / 4 = 2048, and 1 is raised from
        // 0 to 1.
        int buckets;
    } cases[] = {{1, 1, 1}, {3, 3, 1}, {5, 5, 2}, {4096, 4096, 1024}, {4097, 4097, 2048}, {70000, 65535, 16384}};
    for (const auto& c : cases)
    {
        QueryPtr query = MakeQuery(*mesh, c.nodes);
        ASSERT_NE(query, nullptr) << c.nodes;
        EXPECT_EQ(query->getNodePool()->getMaxNodes(), c.maxNodes) << c.nodes;
        EXPECT_EQ(query->getNodePool()->getBucketCount(), c.buckets) << c.nodes;
        // The small pool keeps its size whatever count the caller asks for.
        EXPECT_EQ(query->getSmallNodePool()->getMaxNodes(), 64);
        EXPECT_EQ(query->getSmallNodePool()->getBucketCount(), 32);
    }
    // No main pool: the surface queries alone; a path search is refused.
    QueryPtr none = MakeQuery(*mesh, 0);
    ASSERT_NE(none, nullptr);
    // Zero nodes still yields a query, so callers must expect a null main pool; a negative count
    // yields no query at all.
    EXPECT_EQ(none->getNodePool(), nullptr);
    EXPECT_EQ(MakeQuery(*mesh, -1), nullptr);

    // Nodes of one bucket chain are all found; a full pool gives none more.
    dtNodePool pool(3, 1);
    // With a single bucket all three ids share one chain, so each lookup has to tell them apart by
    // id.
    ASSERT_TRUE(pool.isValid());
    dtNode* n1 = pool.getNode(11);
    dtNode* n2 = pool.getNode(22);
    dtNode* n3 = pool.getNode(33);
    EXPECT_EQ(pool.getNode(44), nullptr);
    EXPECT_EQ(pool.findNode(11), n1);
    EXPECT_EQ(pool.findNode(22), n2);
    // A full pool still returns the node of an id it already holds; only a new id gets null.
    EXPECT_EQ(pool.getNode(33), n3);
    pool.clear();
    EXPECT_EQ(pool.findNode(11), nullptr);
}

TEST(PathSearch, TheOpenListPopsInOrderOfTotalThroughPushesAndDecreases)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 100.0f);
    // Sized once and not grown afterwards, because the queue holds pointers into this vector.
    std::vector<dtNode> nodes(200);
    dtNodeQueue queue(200);
    for (dtNode& node : nodes)
    {
        node.total = value(random);
        queue.push(&node);
    }
    for (int k = 0; k < 60; ++k)
    {
        dtNode& node = nodes[random() % nodes.size()];
        // The total is changed first, then modify restores the order around the node. Halving can
        // only lower a total, so the nodes move towards the front.
        node.total *= 0.5f;
        queue.modify(&node);
    }
    float last = -1.0f;
    int popped = 0;
    while (!queue.empty())
    {
        const float total = queue.pop()->total;
        // Equal totals are allowed, in any order among themselves.
        EXPECT_GE(total, last);
        last = total;
        ++popped;
    }
    // The order alone would not reveal a node lost or popped twice by a faulty move, but the count
    // does.
    EXPECT_EQ(popped, 200);
}

namespace
{
// An independent search over the grid's plain description: polygons as
// rectangles, neighbours by shared sides, nodes in a plain array looked up
// linearly, the open node of least total found by a linear scan.
struct OracleGrid
{
    // polyOfQuad holds -1 for a hole and quadOfPoly is its inverse over the kept quads. The areas
    // are indexed by polygon, unlike those passed to GridWithHoles.
    int quads;
    float step;
    std::vector<int> polyOfQuad;
    std::vector<int> quadOfPoly;
    std::vector<uint8_t> areas;
};

struct OracleNode
{
    // The parent is an index into the node array, -1 for the start. A node neither open nor closed
    // is new, and its position is not set yet.
    int poly;
    int parent;
    float pos[3];
    float cost;
    float total;
    bool open;
    bool closed;
};

float Dist(const float* a, const float* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void ClampToQuad(const OracleGrid& grid, int poly, const float* p, float* out)
{
    // Quad 19 of a grid of 8 is column 19 / 8 = 2, row 19 % 8 = 3. With steps of 0.5 its corner is
    // (1.0, 1.5).
    const int q = grid.quadOfPoly[poly];
    const float x0 = (q / grid.quads) * grid.step;
    const float z0 = (q % grid.quads) * grid.step;
    out[0] = std::clamp(p[0], x0, x0 + grid.step);
    out[1] = p[1];
    out[2] = std::clamp(p[2], z0, z0 + grid.step);
}

struct OracleResult
{
    std::vector<int> path;
    float cost;
    bool partial;
    bool outOfNodes;
};

// Follows the query's rules closely enough to give the same path, not merely one of equal cost:
// the order in which sides are tried, the entry points and the handling of a full pool all
// influence the result, above all with few nodes.
OracleResult OracleSearch(const OracleGrid& grid, const float* costs, int start, int end, const float* startPos, const float* endPos,
                          int maxNodes)
{
    std::vector<OracleNode> nodes;
    auto find = [&](int poly) -> int
    {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].poly == poly)
                return static_cast<int>(i);
        return -1;
    };
    // Returns an index and not a pointer, since push_back may move the nodes. Once the budget is
    // used up an existing node is still found, but a new one gives -1.
    auto get = [&](int poly) -> int
    {
        const int found = find(poly);
        if (found >= 0)
            return found;
        if (static_cast<int>(nodes.size()) >= maxNodes)
            return -1;
        nodes.push_back(OracleNode{poly, -1, {0, 0, 0}, 0, 0, false, false});
        return static_cast<int>(nodes.size()) - 1;
    };
    OracleResult result{{}, 0.0f, false, false};
    const int s = get(start);
    std::copy(startPos, startPos + 3, nodes[s].pos);
    float closest[3];
    ClampToQuad(grid, start, endPos, closest);
    // Scaled just below the straight distance. With area costs of at least 1, as the test sets
    // them, the estimate doesn't exceed the true remaining cost.
    nodes[s].total = Dist(endPos, closest) * 0.999f;
    nodes[s].open = true;
    // The node to end on if the goal is never reached: the one with the smallest estimate seen so
    // far, at first the start.
    int lastBest = s;
    float lastBestHeuristic = nodes[s].total;
    for (;;)
    {
        int best = -1;
        // The strict comparison keeps the earliest node among equal totals.
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].open && (best < 0 || nodes[i].total < nodes[best].total))
                best = static_cast<int>(i);
        if (best < 0)
            break;
        nodes[best].open = false;
        nodes[best].closed = true;
        // Tested when the goal is taken from the open list, not when it is first seen, so a
        // cheaper way into it can still replace the first.
        if (nodes[best].poly == end)
        {
            lastBest = best;
            break;
        }
        const int q = grid.quadOfPoly[nodes[best].poly];
        const int a = q / grid.quads;
        const int b = q % grid.quads;
        const float x0 = a * grid.step, z0 = b * grid.step, x1 = x0 + grid.step, z1 = z0 + grid.step;
        // Sides in the order of the quad's edges: -x, +z, +x, -z, with the
        // portal from the edge's first vertex to its second.
        const struct
        {
            int da, db;
            float p[3], q[3];
        } sides[4] = {{-1, 0, {x0, 0, z0}, {x0, 0, z1}},
                      {0, 1, {x0, 0, z1}, {x1, 0, z1}},
                      {1, 0, {x1, 0, z1}, {x1, 0, z0}},
                      {0, -1, {x1, 0, z0}, {x0, 0, z0}}};
        // The parent is skipped below, so the search does not step straight back.
        const int parentPoly = nodes[best].parent >= 0 ? nodes[nodes[best].parent].poly : -1;
        for (const auto& side : sides)
        {
            const int na = a + side.da, nb = b + side.db;
            if (na < 0 || nb < 0 || na >= grid.quads || nb >= grid.quads)
                continue;
            const int neighbourPoly = grid.polyOfQuad[na * grid.quads + nb];
            if (neighbourPoly < 0 || neighbourPoly == parentPoly)
                continue;
            const int n = get(neighbourPoly);
            if (n < 0)
            {
                // A full pool does not end the search. It goes on over the nodes it has, as
                // another neighbour may already own one.
                result.outOfNodes = true;
                continue;
            }
            if (!nodes[n].open && !nodes[n].closed)
            {
                // Projection onto the portal, kept to its inner 90%.
                const float dx = side.q[0] - side.p[0], dz = side.q[2] - side.p[2];
                // The last position is projected onto the side. On a side of 0.5 the limits 0.05
                // and 0.95 keep the point at least 0.025 from either corner. It is set when the
                // node is first reached and stays, even if a cheaper way in is found later.
                float t = ((nodes[best].pos[0] - side.p[0]) * dx + (nodes[best].pos[2] - side.p[2]) * dz) / (dx * dx + dz * dz);
                t = std::clamp(t, 0.05f, 0.95f);
                nodes[n].pos[0] = side.p[0] + dx * t;
                nodes[n].pos[1] = 0.0f;
                nodes[n].pos[2] = side.p[2] + dz * t;
            }
            // Charged at the area of the polygon being crossed, not of the one being entered.
            const float step = Dist(nodes[best].pos, nodes[n].pos) * costs[grid.areas[nodes[best].poly]];
            float cost = nodes[best].cost + step;
            float heuristic = 0.0f;
            // The goal's node also pays for the last stretch to the end position, so its cost is
            // that of the whole path and its estimate is 0.
            if (neighbourPoly == end)
                cost += Dist(nodes[n].pos, endPos) * costs[grid.areas[neighbourPoly]];
            else
            {
                ClampToQuad(grid, neighbourPoly, endPos, closest);
                heuristic = Dist(endPos, closest) * 0.999f;
            }
            // Runs before the cost check below, so it also counts for a node whose cost doesn't
            // improve. Once the goal is seen with an estimate of 0, nothing can replace it.
            if (heuristic < lastBestHeuristic)
            {
                lastBestHeuristic = heuristic;
                lastBest = n;
            }
            // An equal total is no improvement and the old parent stays.
            if ((nodes[n].open || nodes[n].closed) && nodes[n].total <= cost + heuristic)
                continue;
            nodes[n].parent = best;
            nodes[n].cost = cost;
            nodes[n].total = cost + heuristic;
            // A closed node reached at a lower total is opened again, so its neighbours get the
            // better cost too.
            nodes[n].closed = false;
            nodes[n].open = true;
        }
    }
    result.partial = nodes[lastBest].poly != end;
    result.cost = nodes[lastBest].cost;
    // Parents lead from the last node back to the start, hence the reversal.
    for (int n = lastBest; n >= 0; n = nodes[n].parent)
        result.path.push_back(nodes[n].poly);
    std::reverse(result.path.begin(), result.path.end());
    return result;
}
} // namespace

TEST(PathSearch, AnIndependentSearchFindsTheSamePathsAndCostsOnRandomGrids)
{
    // A fixed seed repeats the same grids, costs and pairs in each run, so the mesh and pair
    // numbers in a failure can be reproduced.
    std::mt19937 random(20240611);
    int compared = 0;
    for (int mesh_i = 0; mesh_i < 20; ++mesh_i)
    {
        OracleGrid grid;
        grid.quads = 8;
        grid.step = 0.5f;
        std::vector<bool> holes(64);
        std::vector<uint8_t> quadAreas(64);
        for (int q = 0; q < 64; ++q)
        {
            holes[q] = random() % 5 == 0;
            quadAreas[q] = static_cast<uint8_t>(random() % 6);
        }
        grid.polyOfQuad.assign(64, -1);
        for (int q = 0; q < 64; ++q)
        {
            if (holes[q])
                continue;
            // Numbers the kept quads in the same order as GridWithHoles. If quad 0 is a hole, quad
            // 1 becomes polygon 0 in both, and base | index names the same polygon as the oracle's
            // index.
            grid.polyOfQuad[q] = static_cast<int>(grid.quadOfPoly.size());
            grid.quadOfPoly.push_back(q);
            grid.areas.push_back(quadAreas[q]);
        }
        if (grid.quadOfPoly.size() < 2)
            continue;
        float costs[32];
        dtQueryFilter filter;
        for (int area = 0; area < 32; ++area)
        {
            // Between 1 and 4.996. A cost below 1 would break the estimate's promise not to exceed
            // the true cost.
            costs[area] = 1.0f + static_cast<float>(random() % 1000) / 250.0f;
            filter.setAreaCost(area, costs[area]);
        }
        TestNavMesh mesh;
        ASSERT_EQ(mesh.Add(GridWithHoles(8, holes, quadAreas)), kNavSuccess);
        const PolyRef base = mesh->getTileRefAt(0, 0, 1);
        QueryPtr full = MakeQuery(*mesh, 4096);
        // Both queries serve all pairs of the mesh, so each init has to start from an empty pool.
        QueryPtr limited = MakeQuery(*mesh, 12);
        for (int pair = 0; pair < 5; ++pair)
        {
            const int start = static_cast<int>(random() % grid.quadOfPoly.size());
            const int end = static_cast<int>(random() % grid.quadOfPoly.size());
            // Such a search ends in init and would not return the kNavInProgress expected below.
            if (start == end)
                continue;
            auto inside = [&](int poly, float* p)
            {
                const int q = grid.quadOfPoly[poly];
                // Between 0.1 and 0.892 of the quad's side, so the point stays clear of the
                // borders and belongs to one quad. In column 2 that is x from 1.05 to 1.446.
                p[0] = (q / 8 + 0.1f + 0.8f * static_cast<float>(random() % 100) / 100.0f) * grid.step;
                p[1] = 0.0f;
                p[2] = (q % 8 + 0.1f + 0.8f * static_cast<float>(random() % 100) / 100.0f) * grid.step;
            };
            float startPos[3], endPos[3];
            inside(start, startPos);
            inside(end, endPos);
            for (int budget : {4096, 12})
            {
                SCOPED_TRACE(::testing::Message() << "mesh " << mesh_i << " pair " << pair << " nodes " << budget);
                dtNavMeshQuery& query = budget == 4096 ? *full : *limited;
                const OracleResult expected = OracleSearch(grid, costs, start, end, startPos, endPos, budget);
                ASSERT_EQ(query.initSlicedFindPath(base | start, base | end, startPos, endPos, &filter), kNavInProgress);
                // Slices of 3 iterations also test that the search resumes correctly. The loop
                // must accept the out-of-nodes bit beside kNavInProgress, or it would stop early
                // with the small budget.
                NavStatus status;
                do
                    status = query.updateSlicedFindPath(3, nullptr);
                while (status == kNavInProgress || status == (kNavInProgress | kNavOutOfNodes));
                int count = 0;
                const NavStatus final = query.finalizeSlicedFindPath(&count);
                EXPECT_EQ((final & kNavPartialResult) != 0, expected.partial);
                EXPECT_EQ((final & kNavOutOfNodes) != 0, expected.outOfNodes);
                const dtNode* last = nullptr;
                std::vector<PolyRef> path(128);
                // Tests for success and not for an exact status, since the partial and
                // out-of-nodes bits may come along. A buffer of 128 cannot cut a path over at most
                // 64 polygons.
                ASSERT_TRUE(NavStatusSucceeded(query.getPath(path.data(), &count, 128)));
                path.resize(count);
                std::vector<PolyRef> expectedPath;
                for (int poly : expected.path)
                    expectedPath.push_back(base | static_cast<PolyRef>(poly));
                EXPECT_EQ(path, expectedPath);
                if (!path.empty())
                    last = query.getNodePool()->findNode(path.back());
                // Also catches an empty path, for which no node was looked up.
                ASSERT_NE(last, nullptr);
                // The tolerance grows with the cost: 0.001 up to a cost of 1, but 0.02 at a cost
                // of 20.
                EXPECT_NEAR(last->cost, expected.cost, 1e-3f * std::max(1.0f, expected.cost));
                ++compared;
            }
        }
    }
    // At most 20 meshes * 5 pairs * 2 budgets = 200 comparisons are possible. The floor keeps the
    // test from passing because the skips above left too little to compare.
    EXPECT_GE(compared, 120);
}
