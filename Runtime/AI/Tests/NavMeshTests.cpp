// The nav mesh of linked tiles: sizes and duplicates refused, layers that
// never link, salted references that go stale, border edges joined along
// their heights with the covered ranges, off-mesh connections connecting
// within walkable reach (and dropping links to tiles that go), and the
// range and nearest-polygon queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/AI/Tests/NavigationTestSupport.h"

namespace
{
// Fields not set here stay zero from the empty initialiser, the area among them. Direction 0 makes
// a one-way connection and 1 a two-way one.
dtOffMeshConnectionParams Connection(float sx, float sy, float sz, float ex, float ey, float ez, uint8_t direction)
{
    dtOffMeshConnectionParams params = {};
    params.start[0] = sx;
    params.start[1] = sy;
    params.start[2] = sz;
    params.end[0] = ex;
    params.end[1] = ey;
    params.end[2] = ez;
    params.radius = 0.5f;
    params.costModifier = -1.0f;
    params.direction = direction;
    params.flags = 1;
    return params;
}

// A tile's reference doubles as the reference of its polygon 0, because the polygon index sits in
// the low bits and is 0 there. Tests reach polygon i of the same tile by or-ing i into this value.
// The default layer matches the default of TestNavMesh::Add.
PolyRef FirstPoly(dtNavMesh& mesh, int x, int y, int layer = 1)
{
    return mesh.getTileRefAt(x, y, layer);
}

int CountLinks(dtNavMesh& mesh, PolyRef ref, bool (*match)(const dtLink&))
{
    int count = 0;
    for (const dtLink* link : LinksOf(mesh, ref))
        count += match(*link);
    return count;
}

// Links over inside edges carry kNavMeshInternalSide, while a link across a tile border names the
// side it crosses, such as kNavMeshSidePosX. Links to connections are recognised by their target
// instead, in LinksToConnection.
bool IsBorderLink(const dtLink& link)
{
    return link.side != kNavMeshInternalSide;
}

bool LinksToConnection(const dtLink& link)
{
    return IsConnectionRef(link.target);
}

// Keeps the size of each callback apart from the references, so that a test can check how a query
// splits its results as well as what it finds. An empty batches proves that the callback never
// ran, which an empty refs_ alone would not.
class PolygonCollector final : public dtQueryCallback
{
public:
    void processPolygons(const dtMeshTile*, const PolyRef* refs, const dtPoly* const*, int count) override
    {
        batches.push_back(count);
        refs_.insert(refs_.end(), refs, refs + count);
    }
    std::vector<int> batches;
    std::vector<PolyRef> refs_;
};
} // namespace

TEST(NavMesh, ABlobOneByteLongerOrShorterThanItsCountsIsRefused)
{
    const std::vector<uint8_t> blob = WriteNavMeshTile(OneQuadTile(0, 0), NavMeshFixtureParams());
    std::vector<uint8_t> longer = blob;
    longer.push_back(0);
    const std::vector<uint8_t> shorter(blob.begin(), blob.end() - 1);
    // The cast gives both list elements one type: &longer is a pointer to a non-const vector and
    // &shorter to a const one, and the braced list cannot be deduced from two different types.
    for (const std::vector<uint8_t>* bad : {static_cast<const std::vector<uint8_t>*>(&longer), &shorter})
    {
        TestNavMesh mesh;
        EXPECT_EQ(mesh.Add(*bad), kNavFailure);
        // A refused blob must leave no half-added tile behind, so the count is checked along with
        // the status.
        EXPECT_EQ(mesh->getTileCount(), 0);
    }
}

TEST(NavMesh, TilesLinkWithinALayerOnlyAndACellHoldsOneTilePerLayer)
{
    const struct
    {
        // The first tile is always in layer 1. A second tile in layer 1 gives one border link in
        // each direction; in layer 2 it gives none, although the two edges coincide.
        int secondLayer;
        int borderLinks;
    } cases[] = {{1, 1}, {2, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.secondLayer);
        TestNavMesh mesh;
        ASSERT_EQ(mesh.Add(OneQuadTile(0, 0), 1), kNavSuccess);
        ASSERT_EQ(mesh.Add(OneQuadTile(1, 0), c.secondLayer), kNavSuccess);
        EXPECT_EQ(CountLinks(*mesh, FirstPoly(*mesh, 0, 0), IsBorderLink), c.borderLinks);
        // Links are stored per polygon, so a border that joins two tiles shows up once in each
        // list and both lists have to be checked.
        EXPECT_EQ(CountLinks(*mesh, FirstPoly(*mesh, 1, 0, c.secondLayer), IsBorderLink), c.borderLinks);
    }

    // The same blob twice: refused under one layer, a copy of its own under
    // another, the two never linked.
    TestNavMesh mesh;
    const std::vector<uint8_t> blob = WriteNavMeshTile(OneQuadTile(0, 0), NavMeshFixtureParams());
    // Add stores a new copy of the bytes on each call, so the tiles of layers 1 and 2 never share
    // a buffer.
    ASSERT_EQ(mesh.Add(blob, 1), kNavSuccess);
    EXPECT_EQ(mesh.Add(blob, 1), kNavFailure);
    ASSERT_EQ(mesh.Add(blob, 2), kNavSuccess);
    EXPECT_EQ(mesh->getTileCount(), 2);
    for (int layer : {1, 2})
        EXPECT_EQ(LinksOf(*mesh, FirstPoly(*mesh, 0, 0, layer)).size(), 0u) << layer;
}

TEST(NavMesh, AReferenceKeptAcrossAReuseOfItsSlotIsStaleAndTheSaltSkipsZero)
{
    TestNavMesh mesh;
    TileRef first = 0;
    ASSERT_EQ(mesh.Add(OneQuadTile(0, 0), 1, &first), kNavSuccess);
    // A copy of the bytes is taken before the tile is removed, so the second tile is built from
    // the same content and only the salt can tell the two references apart.
    const std::vector<uint8_t> blob = mesh.LastBlob();
    ASSERT_EQ(mesh->removeTile(first, nullptr, nullptr), kNavSuccess);
    TileRef second = 0;
    ASSERT_EQ(mesh.Add(blob, 1, &second), kNavSuccess);
    // The same tile index in both references shows that the slot was reused. Without this the
    // stale checks below could pass merely because the new tile went elsewhere.
    EXPECT_EQ(GetPolyRefTile(second), GetPolyRefTile(first));
    EXPECT_FALSE(mesh->isValidPolyRef(first));
    EXPECT_EQ(mesh->getTileByRef(first), nullptr);
    EXPECT_TRUE(mesh->isValidPolyRef(second));

    // 65,535 reuses in all from salt 1: the 16-bit salt wraps to 1, never 0.
    TileRef ref = second;
    // The second Add above was reuse 1, so the loop starts at 2. Reuse n leaves salt n + 1: reuse
    // 65,534 gives 65,535, and reuse 65,535 would give 65,536, which is 0 in 16 bits and is
    // skipped in favour of 1.
    for (int reuse = 2; reuse <= 65535; ++reuse)
    {
        ASSERT_EQ(mesh->removeTile(ref, nullptr, nullptr), kNavSuccess);
        // Calls addTile directly on the kept buffer, since mesh.Add would store another copy of
        // the blob on each of the 65,534 passes. The new reference overwrites ref, which the next
        // pass needs for its removal.
        ASSERT_EQ(mesh->addTile(mesh.LastBlob().data(), static_cast<int>(mesh.LastBlob().size()), 0, 1, &ref), kNavSuccess);
        ASSERT_NE(GetPolyRefSalt(ref), 0u) << reuse;
    }
    EXPECT_EQ(GetPolyRefSalt(ref), 1u);
}

TEST(NavMesh, AConnectionOutOfWalkableReachHasNoLinkUntilASuitableTileArrives)
{
    const NavMeshFixtureParams params = NavMeshFixtureParams();
    const struct
    {
        const char* what;
        // Both connections start at (1, 0, 1) on the quad, so their first end connects. The first
        // case ends at x = 3, z = 3, over the quad but too high; the second ends at x = 6, in cell
        // 1 of tiles 4 units wide.
        dtOffMeshConnectionParams connection;
    } cases[] = {
        {"twice the climb above the tile", Connection(1, 0, 1, 3, 2 * params.walkableClimb, 3, 1)},
        {"in a cell without a tile", Connection(1, 0, 1, 6, 0, 1, 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestNavMesh mesh;
        ASSERT_EQ(mesh.Add(OneQuadTile(0, 0)), kNavSuccess);
        const PolyRef ref = mesh->addOffMeshConnection(c.connection);
        // An end without ground does not make the call fail: the connection exists with a valid
        // reference, and only the flag of that end stays 0.
        ASSERT_NE(ref, 0u);
        const dtOffMeshConnection* connection = mesh->getOffMeshConnection(ref);
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->endpoints[0].connected, 1);
        EXPECT_EQ(connection->endpoints[1].connected, 0);
        // In a connection's own links the edge is the index of the endpoint, so edge 0 throughout
        // means that nothing was linked for the unconnected end.
        for (const dtLink* link : LinksOf(*mesh, ref))
            EXPECT_EQ(link->edge, 0);
    }

    // The end in the empty cell connects when a tile comes there.
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(OneQuadTile(0, 0)), kNavSuccess);
    const PolyRef ref = mesh->addOffMeshConnection(Connection(1, 0, 1, 6, 0, 1, 1));
    ASSERT_EQ(mesh.Add(OneQuadTile(1, 0)), kNavSuccess);
    EXPECT_EQ(mesh->getOffMeshConnection(ref)->endpoints[1].connected, 1);
    EXPECT_EQ(CountLinks(*mesh, FirstPoly(*mesh, 1, 0), LinksToConnection), 1);
    // The snapped position is the point found on the tile's surface. The end already lies on the
    // flat quad at height 0, so snapping leaves x = 6 and y = 0 unchanged.
    const float* snapped = mesh->getOffMeshConnection(ref)->endpoints[1].snapped;
    EXPECT_FLOAT_EQ(snapped[0], 6.0f);
    EXPECT_FLOAT_EQ(snapped[1], 0.0f);
}

TEST(NavMesh, AOneWayConnectionIsEnteredOnlyFromItsStart)
{
    const struct
    {
        uint8_t direction;
        // The number of links from the end polygon back to the connection. A one-way connection
        // has none, so a path cannot enter it from that polygon.
        int endLinks;
    } cases[] = {{0, 0}, {kOffMeshConnectionBidirectional, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.direction));
        TestNavMesh mesh;
        ASSERT_EQ(mesh.Add(OneQuadTile(0, 0)), kNavSuccess);
        ASSERT_EQ(mesh.Add(OneQuadTile(1, 0)), kNavSuccess);
        const PolyRef ref = mesh->addOffMeshConnection(Connection(1, 0, 1, 6, 0, 1, c.direction));
        EXPECT_EQ(CountLinks(*mesh, FirstPoly(*mesh, 0, 0), LinksToConnection), 1);
        EXPECT_EQ(CountLinks(*mesh, FirstPoly(*mesh, 1, 0), LinksToConnection), c.endLinks);
        // The connection's own list has one link per connected end whatever the direction;
        // direction only decides whether the end polygon links back.
        EXPECT_EQ(LinksOf(*mesh, ref).size(), 2u);
    }
}

TEST(NavMesh, NoConnectionBeforeATileNorWithAnAreaOutsideTheFilters)
{
    TestNavMesh mesh;
    // The same two positions are accepted below once a tile is loaded, so the missing tile alone
    // causes this refusal.
    EXPECT_EQ(mesh->addOffMeshConnection(Connection(1, 0, 1, 2, 0, 2, 1)), 0u);
    ASSERT_EQ(mesh.Add(OneQuadTile(0, 0)), kNavSuccess);
    dtOffMeshConnectionParams params = Connection(1, 0, 1, 2, 0, 2, 1);
    // Areas run from 0 to 31, so 32 is the first value refused and 31 the last accepted. The
    // params are otherwise identical, which pins the refusal on the area.
    params.area = 32;
    EXPECT_EQ(mesh->addOffMeshConnection(params), 0u);
    params.area = 31;
    EXPECT_NE(mesh->addOffMeshConnection(params), 0u);
}

TEST(NavMesh, BorderEdgesLinkWhenTheirHeightsMeetOrCrossWithinACell)
{
    const struct
    {
        const char* what;
        // Only the second tile takes baseHeight. The last two cases share the offset of 1.0, twice
        // the default cell size of 0.5, so the opposite slopes alone turn no link into one.
        float baseHeight;
        float slopeZ;
        float otherSlopeZ;
        int links;
    } cases[] = {
        {"level", 0.0f, 0.0f, 0.0f, 1},
        {"a step of twice the cell size", 1.0f, 0.0f, 0.0f, 0},
        {"crossing in height", 1.0f, 0.25f, -0.25f, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        NavMeshFixtureTile first = OneQuadTile(0, 0);
        first.slopeZ = c.slopeZ;
        NavMeshFixtureTile second = OneQuadTile(1, 0);
        second.baseHeight = c.baseHeight;
        second.slopeZ = c.otherSlopeZ;
        TestNavMesh mesh;
        ASSERT_EQ(mesh.Add(first), kNavSuccess);
        ASSERT_EQ(mesh.Add(second), kNavSuccess);
        EXPECT_EQ(CountLinks(*mesh, FirstPoly(*mesh, 0, 0), IsBorderLink), c.links);
        EXPECT_EQ(CountLinks(*mesh, FirstPoly(*mesh, 1, 0), IsBorderLink), c.links);
    }
}

TEST(NavMesh, ABorderEdgeSharedWithTwoNeighboursLinksEachOverTheRangeItCovers)
{
    // 56 cells of 0.25 a side. The edge runs from z = 14 down to z = 0; the
    // neighbours cover its top from z = 8.5 and its bottom up to z = 5.75.
    NavMeshFixtureParams params = NavMeshFixtureParams();
    // The tile size has to equal the cells per side times the cell size, here 56 * 0.25 = 14, or
    // the border edges of the two tiles would not meet.
    params.cellSize = 0.25f;
    params.tileSize = 14.0f;
    NavMeshFixtureTile left;
    left.cellsPerSide = 56;
    // Edge 2 runs from vertex 2 at (56, 56) to vertex 3 at (56, 0), along the tile's larger x
    // border. Ranges are measured in that direction, so 0 lies at z = 14 and 255 at z = 0.
    left.vertices = {{40, 0}, {40, 56}, {56, 56}, {56, 0}};
    left.polygons = {{{0, 1, 2, 3}}};
    NavMeshFixtureTile right;
    right.x = 1;
    right.cellsPerSide = 56;
    // In cells the first quad spans z 34 to 56 and the second 0 to 23, which leaves a gap from 23
    // to 34 that neither range may cover.
    right.vertices = {{0, 34}, {0, 56}, {8, 56}, {8, 34}, {0, 0}, {0, 23}, {8, 23}, {8, 0}};
    right.polygons = {{{0, 1, 2, 3}}, {{4, 5, 6, 7}}};

    TestNavMesh mesh(params);
    ASSERT_EQ(mesh.Add(left), kNavSuccess);
    ASSERT_EQ(mesh.Add(right), kNavSuccess);
    const PolyRef base = mesh->getTileRefAt(1, 0, 1);
    // A set, so that the order of the links in the polygon's list does not matter.
    std::set<std::pair<PolyRef, std::pair<int, int>>> ranges;
    for (const dtLink* link : LinksOf(*mesh, FirstPoly(*mesh, 0, 0)))
    {
        EXPECT_EQ(link->edge, 2);
        EXPECT_EQ(link->side, kNavMeshSidePosX);
        ranges.insert({link->target, {link->rangeMin, link->rangeMax}});
    }
    // The first quad ends (14 - 8.5) / 14 = 0.393 along the edge, and 0.393 * 255 is about 100.
    // The second begins at (14 - 5.75) / 14 = 0.589, about 150 of 255, and runs to the end.
    const std::set<std::pair<PolyRef, std::pair<int, int>>> expected = {{base | 0, {0, 100}}, {base | 1, {150, 255}}};
    EXPECT_EQ(ranges, expected);
}

TEST(NavMesh, EachOfHundredsOfEdgesOnASharedBorderLinksToTheEdgeFacingItAlone)
{
    // Two strips of 200 quads, one cell wide, along the border x = 50 of
    // tiles of 200 cells: each quad's border edge meets one quad of the other
    // tile over its whole length and touches two more at its ends.
    const int kQuads = 200;
    NavMeshFixtureParams params = NavMeshFixtureParams();
    params.cellSize = 0.25f;
    params.tileSize = 50.0f;
    NavMeshFixtureTile strips[2];
    for (int t = 0; t < 2; ++t)
    {
        NavMeshFixtureTile& strip = strips[t];
        strip.x = t;
        strip.cellsPerSide = kQuads;
        // The strip is the column of cells next to the shared border: cell 199 in the left tile,
        // whose outer vertices are at 200, and cell 0 in the right one.
        const int i = t == 0 ? kQuads - 1 : 0;
        // Row j adds vertex 2j at x = i and vertex 2j + 1 at x = i + 1. There is one row more than
        // there are quads, 402 vertices in all.
        for (int j = 0; j <= kQuads; ++j)
            strip.vertices.insert(strip.vertices.end(), {{i, j}, {i + 1, j}});
        // Quad j joins rows j and j + 1; quad 1, for example, is 2, 4, 5, 3. Neighbouring quads
        // share two vertices, so the strip has inside edges too, and the vertices go round in the
        // same direction as in the other fixtures.
        for (int j = 0; j < kQuads; ++j)
            strip.polygons.push_back(NavMeshFixturePolygon({2 * j, 2 * j + 2, 2 * j + 3, 2 * j + 1}));
    }
    // Both loading orders are tried, because the tile that arrives second is the one that meets an
    // existing neighbour, and the result must not depend on which side that is.
    for (int first : {0, 1})
    {
        SCOPED_TRACE(first);
        TestNavMesh mesh(params);
        ASSERT_EQ(mesh.Add(strips[first]), kNavSuccess);
        ASSERT_EQ(mesh.Add(strips[1 - first]), kNavSuccess);
        for (int t = 0; t < 2; ++t)
        {
            const PolyRef base = FirstPoly(*mesh, t, 0);
            const PolyRef otherBase = FirstPoly(*mesh, 1 - t, 0);
            for (int j = 0; j < kQuads; ++j)
            {
                std::vector<const dtLink*> border;
                // The list also holds links to the quads above and below in the same strip, so it
                // is filtered before counting.
                for (const dtLink* link : LinksOf(*mesh, base | static_cast<PolyRef>(j)))
                {
                    if (IsBorderLink(*link))
                        border.push_back(link);
                }
                // A quad that only touches this edge at an end point must not add a link. The
                // assert also guards the border[0] reads that follow.
                ASSERT_EQ(border.size(), 1u) << t << " " << j;
                // Both strips number their quads by the same j, so facing quads have equal polygon
                // indices in their tiles.
                EXPECT_EQ(border[0]->target, otherBase | static_cast<PolyRef>(j)) << t << " " << j;
                EXPECT_EQ(border[0]->rangeMin, 0);
                EXPECT_EQ(border[0]->rangeMax, 255);
            }
        }
    }
}

TEST(NavMesh, RemovingATileDisconnectsTheConnectionsLinkedToIt)
{
    // The end of a two-way connection in the removed tile's cell.
    {
        TestNavMesh mesh;
        ASSERT_EQ(mesh.Add(OneQuadTile(0, 0)), kNavSuccess);
        TileRef removed = 0;
        ASSERT_EQ(mesh.Add(OneQuadTile(1, 0), 1, &removed), kNavSuccess);
        const PolyRef ref = mesh->addOffMeshConnection(Connection(1, 0, 1, 6, 0, 1, 1));
        ASSERT_EQ(mesh->getOffMeshConnection(ref)->endpoints[1].connected, 1);
        ASSERT_EQ(mesh->removeTile(removed, nullptr, nullptr), kNavSuccess);
        EXPECT_EQ(mesh->getOffMeshConnection(ref)->endpoints[0].connected, 1);
        EXPECT_EQ(mesh->getOffMeshConnection(ref)->endpoints[1].connected, 0);
        // Only the link of the start is left, and the start polygon still leads into the
        // connection: losing one end does not remove the connection.
        EXPECT_EQ(LinksOf(*mesh, ref).size(), 1u);
        EXPECT_EQ(CountLinks(*mesh, FirstPoly(*mesh, 0, 0), LinksToConnection), 1);
    }
    // The one-way end of a connection in another cell, linked to the removed
    // tile's polygon from its side only: no link may point into the freed
    // tile.
    {
        // The quad covers cells 0 to 4 in x, which is 0 to 2 in world units, so the right half of
        // the tile has no polygon.
        NavMeshFixtureTile half;
        half.cellsPerSide = 8;
        half.vertices = {{0, 0}, {0, 8}, {4, 8}, {4, 0}};
        half.polygons = {{{0, 1, 2, 3}}};
        TestNavMesh mesh;
        ASSERT_EQ(mesh.Add(half), kNavSuccess);
        TileRef removed = 0;
        ASSERT_EQ(mesh.Add(OneQuadTile(1, 0), 1, &removed), kNavSuccess);
        // The end at x = 3.9 lies in cell 0, but that tile's polygon stops at x = 2. The removed
        // tile's quad begins at x = 4, only 0.1 away and within the radius of 0.5, so the end
        // connects across the cell border.
        const PolyRef ref = mesh->addOffMeshConnection(Connection(1, 0, 1, 3.9f, 0, 1, 0));
        ASSERT_EQ(mesh->getOffMeshConnection(ref)->endpoints[1].connected, 1);
        // Being one-way, the connection leaves no link on the removed tile's polygon. Neither that
        // polygon's list nor the cell of the end leads to it, so removal has to find it by the
        // target of its links.
        ASSERT_EQ(CountLinks(*mesh, FirstPoly(*mesh, 1, 0), LinksToConnection), 0);
        ASSERT_EQ(mesh->removeTile(removed, nullptr, nullptr), kNavSuccess);
        EXPECT_EQ(mesh->getOffMeshConnection(ref)->endpoints[1].connected, 0);
        for (const dtLink* link : LinksOf(*mesh, ref))
            EXPECT_TRUE(mesh->isValidPolyRef(link->target));
    }
}

// Every polygon of the mesh: its list holds first as many links as its
// border count says that are not read from neighbour words (to another tile
// or a connection), then one link per inside edge in edge order, and no
// more; a failure names the polygon.
void ExpectBorderCountsMatchTheLists(const dtNavMesh& mesh, const char* after)
{
    SCOPED_TRACE(after);
    // Walks the tile slots rather than cells, so tiles at all positions and layers are covered; a
    // null header marks an empty slot.
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        if (tile->header == nullptr)
            continue;
        const PolyRef base = mesh.getPolyRefBase(tile);
        for (int i = 0; i < tile->header->polygonCount; ++i)
        {
            SCOPED_TRACE(testing::Message() << "tile " << t << " polygon " << i);
            const std::vector<const dtLink*> links = LinksOf(mesh, base | static_cast<PolyRef>(i));
            const int border = tile->borderLinks[i];
            // These are asserts because the count is used as an index below: a sentinel or a count
            // beyond the list would read past its end. They leave this helper only, and the
            // calling test goes on.
            ASSERT_NE(border, kUncountedLinks);
            ASSERT_LE(border, static_cast<int>(links.size()));
            // The order among these links is free; what matters is that they all come before the
            // inside ones.
            for (int k = 0; k < border; ++k)
                EXPECT_TRUE(IsConnectionRef(links[k]->target) || links[k]->side != kNavMeshInternalSide) << "link " << k;
            size_t k = static_cast<size_t>(border);
            const dtPoly& poly = tile->polygons[i];
            for (int e = 0; e < poly.vertexCount; ++e)
            {
                // A neighbour word is 0 for an edge without a neighbour, has the
                // kNavMeshExternalEdge bit for a tile border, and otherwise holds the polygon
                // index plus one, so word 7 means polygon 6.
                const uint16_t word = poly.neighbours[e];
                if (word == 0 || (word & kNavMeshExternalEdge) != 0)
                    continue;
                ASSERT_LT(k, links.size()) << "edge " << e;
                EXPECT_EQ(links[k]->target, base | static_cast<PolyRef>(word - 1)) << "edge " << e;
                EXPECT_EQ(links[k]->edge, e);
                ++k;
            }
            // Catches links left over behind the last inside edge, which the loop itself would not
            // notice.
            EXPECT_EQ(k, links.size());
        }
    }
}

TEST(NavMesh, BorderLinkCountsFollowTilesAndConnectionsAsTheyComeAndGo)
{
    TestNavMesh mesh;
    // The tiles have 4, 8 and 2 quads a side, so their border edges differ in length: an edge of 1
    // unit in this tile faces two edges of 0.5 in the right one, and border counts above one
    // occur.
    ASSERT_EQ(mesh.Add(MakeGridTile(0, 0, 8, 4)), kNavSuccess);
    TileRef right = 0;
    ASSERT_EQ(mesh.Add(MakeGridTile(1, 0, 8, 8), 1, &right), kNavSuccess);
    ASSERT_EQ(mesh.Add(MakeGridTile(0, 1, 8, 2)), kNavSuccess);
    ExpectBorderCountsMatchTheLists(*mesh, "three tiles");
    // Two-way and one-way connections, two of them from the same polygon.
    const PolyRef both = mesh->addOffMeshConnection(Connection(1.5f, 0, 1.5f, 5.5f, 0, 1.5f, 1));
    // Starts at the same point as the first connection, so one polygon carries links to two
    // connections; removing the first must lower its count by one and keep the other link.
    const PolyRef oneWay = mesh->addOffMeshConnection(Connection(1.5f, 0, 1.5f, 1.5f, 0, 6.5f, 0));
    const PolyRef across = mesh->addOffMeshConnection(Connection(5.2f, 0, 3.2f, 0.5f, 0, 7.5f, 1));
    ASSERT_NE(both, 0u);
    ASSERT_NE(oneWay, 0u);
    ASSERT_NE(across, 0u);
    // The flags of both ends add up to 2 only if each is connected. Otherwise the steps below
    // would run without the links they are meant to change.
    for (PolyRef ref : {both, oneWay, across})
        ASSERT_EQ(mesh->getOffMeshConnection(ref)->endpoints[0].connected + mesh->getOffMeshConnection(ref)->endpoints[1].connected, 2);
    ExpectBorderCountsMatchTheLists(*mesh, "connections added");
    ASSERT_EQ(mesh->removeOffMeshConnection(both), kNavSuccess);
    ExpectBorderCountsMatchTheLists(*mesh, "a two-way connection removed");
    // The right tile holds the start of the connection named across, so removal has to correct
    // counts for border links and for a connection end at once.
    ASSERT_EQ(mesh->removeTile(right, nullptr, nullptr), kNavSuccess);
    ExpectBorderCountsMatchTheLists(*mesh, "a tile with connection ends removed");
    ASSERT_EQ(mesh.Add(MakeGridTile(1, 0, 8, 8)), kNavSuccess);
    ExpectBorderCountsMatchTheLists(*mesh, "the tile back");
    mesh->clearAllOffMeshConnection();
    ExpectBorderCountsMatchTheLists(*mesh, "connections cleared");
}

TEST(NavMesh, ABoxOutsideTheLoadedTilesVisitsNothing)
{
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(OneQuadTile(0, 0)), kNavSuccess);
    PolygonCollector collector;
    // The box spans x from 19 to 21, which is cells 4 and 5, while the only tile covers x from 0
    // to 4. The query still succeeds.
    const float center[3] = {20.0f, 0.0f, 2.0f};
    const float extents[3] = {1.0f, 1.0f, 1.0f};
    EXPECT_EQ(mesh->queryPolygons(center, extents, collector), kNavSuccess);
    EXPECT_TRUE(collector.batches.empty());
}

TEST(NavMesh, RangeQueriesFindPolygonsByTheirBoundsWithOrWithoutABVTree)
{
    // 16 quads of one world unit; the box lies inside quad (1, 2).
    const float center[3] = {1.5f, 0.0f, 2.5f};
    const float extents[3] = {0.1f, 1.0f, 0.1f};
    for (bool bvTree : {false, true})
    {
        SCOPED_TRACE(bvTree);
        NavMeshFixtureTile tile = MakeGridTile(0, 0, 8, 4);
        tile.bvTree = bvTree;
        TestNavMesh mesh;
        ASSERT_EQ(mesh.Add(tile), kNavSuccess);
        // Makes sure that the flag reached the loaded tile; otherwise both passes would test the
        // same search.
        ASSERT_EQ(mesh->getTileAt(0, 0, 1)->bvNodes != nullptr, bvTree);
        PolygonCollector collector;
        mesh->queryPolygons(center, extents, collector);
        // Quads are numbered along z first, so quad (1, 2) of 4 a side is 1 * 4 + 2 = 6.
        const PolyRef quad = FirstPoly(*mesh, 0, 0) | 6;
        // With the tree the query may also report polygons near the box, so only the presence of
        // the quad is required. Without it the result must be exactly that quad. The
        // nearest-polygon query has to agree in both cases.
        if (bvTree)
            EXPECT_NE(std::find(collector.refs_.begin(), collector.refs_.end(), quad), collector.refs_.end());
        else
            EXPECT_EQ(collector.refs_, std::vector<PolyRef>{quad});
        float nearest[3];
        EXPECT_EQ(mesh->findNearestPoly(center, extents, nearest), quad);
        EXPECT_FLOAT_EQ(nearest[1], 0.0f);
    }

    // 40 polygons reach the callback as 32 and 8.
    NavMeshFixtureTile tile = MakeGridTile(0, 0, 8, 8);
    // Cuts the 64 quads down to 40, more than one batch of 32 but not a multiple of it, so that
    // the smaller last batch is seen too.
    tile.polygons.resize(40);
    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(tile), kNavSuccess);
    PolygonCollector collector;
    const float middle[3] = {2.0f, 0.0f, 2.0f};
    // Reaches from -1 to 5 in x and z, past the tile on all sides, so no polygon is missed; the
    // neighbouring cells are empty and add nothing.
    const float whole[3] = {3.0f, 1.0f, 3.0f};
    mesh->queryPolygons(middle, whole, collector);
    EXPECT_EQ(collector.batches, (std::vector<int>{32, 8}));
}

TEST(NavMesh, ADetailIndexEqualToTheVertexCountNamesThePolygonsFirstDetailVertex)
{
    // The quad's first detail vertex is its first edge's middle, (0, 0, 2):
    // raised, it is the nearest surface point from above.
    NavMeshFixtureTile tile = OneQuadTile(0, 0);
    tile.detailVertices = true;
    std::vector<uint8_t> blob = WriteNavMeshTile(tile, NavMeshFixtureParams());
    dtTileHeader header;
    std::memcpy(&header, blob.data(), sizeof(header));
    // Skips the arrays before the detail vertices: 12 bytes a vertex, 32 a polygon and 12 a detail
    // mesh. With 4 vertices, one polygon and one detail mesh that is 48 + 32 + 12 = 92 bytes past
    // the header.
    const size_t firstDetailVertex = sizeof(header) + 12 * header.vertexCount + 32 * header.polygonCount + 12 * header.detailMeshCount;
    float position[3];
    std::memcpy(position, blob.data() + firstDetailVertex, sizeof(position));
    // Confirms that the offset really lands on the edge's middle before the blob is changed there.
    ASSERT_FLOAT_EQ(position[0], 0.0f);
    ASSERT_FLOAT_EQ(position[2], 2.0f);
    const float raised = 0.3f;
    // The height is the second float of the position, hence 4 bytes in. The patch goes into the
    // raw blob before loading, so the mesh sees it as the tile's own data.
    std::memcpy(blob.data() + firstDetailVertex + 4, &raised, 4);

    TestNavMesh mesh;
    ASSERT_EQ(mesh.Add(blob), kNavSuccess);
    // Directly above the raised vertex, so the nearest point is the vertex itself if the detail
    // triangles use it. An index that named another vertex would give a different height than 0.3.
    const float above[3] = {0.0f, 1.0f, 2.0f};
    const float extents[3] = {0.5f, 2.0f, 0.5f};
    float nearest[3];
    ASSERT_NE(mesh->findNearestPoly(above, extents, nearest), 0u);
    EXPECT_FLOAT_EQ(nearest[0], 0.0f);
    EXPECT_FLOAT_EQ(nearest[1], raised);
    EXPECT_FLOAT_EQ(nearest[2], 2.0f);
}
