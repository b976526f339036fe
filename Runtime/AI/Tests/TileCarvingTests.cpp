// Carving one tile: what comes back for shapes that miss, cover or cut the
// tile, the hulls of boxes (upright at any yaw, tilted) and capsules, the
// detail of cut polygons (fans and clipped triangles), the tile-border
// codes and links of cut edges, the triangle trees, and that every carved
// blob passes the tile check and comes out the same twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/AI/Internal/Crowd/ObstacleShapes.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshTileFormat.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshTileCarving.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
const float kHeight = 2.0f;
const float kRadius = 0.5f;
const float kTileSize = 4.0f;

NavMeshCarveData Shape(int shape, const Vector3f& position, const Vector3f& extents, const Quaternionf& rotation = Quaternionf::identity())
{
    NavMeshCarveData data;
    data.shape = shape;
    data.position = position;
    data.extents = extents;
    data.xAxis = RotateVectorByQuat(rotation, Vector3f(1, 0, 0));
    data.yAxis = RotateVectorByQuat(rotation, Vector3f(0, 1, 0));
    data.zAxis = RotateVectorByQuat(rotation, Vector3f(0, 0, 1));
    float half[3];
    if (shape == kObstacleShapeCapsule)
        CalcCapsuleWorldExtents(half, extents.GetPtr(), data.xAxis.GetPtr(), data.yAxis.GetPtr(), data.zAxis.GetPtr());
    else
        CalcBoxWorldExtents(half, extents.GetPtr(), data.xAxis.GetPtr(), data.yAxis.GetPtr(), data.zAxis.GetPtr());
    data.bounds = MinMaxAABB(position - Vector3f(half), position + Vector3f(half));
    return data;
}

NavMeshCarveData Box(const Vector3f& position, const Vector3f& extents, const Quaternionf& rotation = Quaternionf::identity())
{
    return Shape(kObstacleShapeBox, position, extents, rotation);
}

struct Carved
{
    int status = -1;
    std::vector<uint8_t> bytes;
};

Carved Carve(const std::vector<uint8_t>& source, const std::vector<NavMeshCarveData>& shapes)
{
    Carved result;
    unsigned char* data = nullptr;
    int size = -1;
    result.status = CarveNavMeshTile(&data, &size, source.data(), static_cast<int>(source.size()), shapes.size(), shapes.data(), kHeight,
                                     kRadius, kTileSize);
    if (data != nullptr)
    {
        result.bytes.assign(data, data + size);
        dtFree(data);
    }
    return result;
}

std::vector<uint8_t> Tile(const NavMeshFixtureTile& tile)
{
    return WriteNavMeshTile(tile, NavMeshFixtureParams());
}

// The checked sections of a copy of the blob (kept alive by `copy`).
bool Check(std::vector<uint8_t>& copy, NavMeshTileSections& sections)
{
    return NavStatusSucceeded(CheckNavMeshTileData(copy.data(), static_cast<int>(copy.size()), sections));
}

Vector3f VertexOf(const NavMeshTileSections& s, int index)
{
    return Vector3f(s.vertices + 3 * index);
}

float PolygonArea(const NavMeshTileSections& s, int p)
{
    const dtPoly& poly = s.polygons[p];
    const Vector3f v0 = VertexOf(s, poly.vertices[0]);
    float area = 0.0f;
    for (int k = 1; k + 1 < poly.vertexCount; ++k)
    {
        const Vector3f a = VertexOf(s, poly.vertices[k]) - v0;
        const Vector3f b = VertexOf(s, poly.vertices[k + 1]) - v0;
        area += b.x * a.z - b.z * a.x;
    }
    return 0.5f * area;
}

float TotalArea(std::vector<uint8_t> bytes)
{
    NavMeshTileSections s;
    if (!Check(bytes, s))
        return -1.0f;
    float area = 0.0f;
    for (int p = 0; p < s.header->polygonCount; ++p)
        area += PolygonArea(s, p);
    return area;
}

// The smallest distance in x-z from `centre` of a vertex of the blob.
float NearestVertex(std::vector<uint8_t> bytes, const Vector3f& centre)
{
    NavMeshTileSections s;
    EXPECT_TRUE(Check(bytes, s));
    float best = 1e30f;
    for (int v = 0; v < s.header->vertexCount; ++v)
    {
        const Vector3f d = VertexOf(s, v) - centre;
        best = std::min(best, std::sqrt(d.x * d.x + d.z * d.z));
    }
    return best;
}

int CountPlanes(const CarveHull& planes, float normalY)
{
    return static_cast<int>(std::count_if(planes.begin(), planes.end(),
                                          [normalY](const Plane& p)
                                          { return p.normal.x == 0.0f && p.normal.z == 0.0f && p.normal.y == normalY; }));
}

class RecordingCallback : public QueryDetailBVTreeCallback
{
public:
    void process(const DetailMesh&, const DetailMeshPoly&, const int* triangles, int count) override
    {
        batches.push_back(count);
        offered.insert(triangles, triangles + count);
    }
    std::set<int> offered;
    std::vector<int> batches;
};
} // namespace

TEST(TileCarving, SourcesAndShapesThatCutNothing)
{
    const std::vector<uint8_t> tile = Tile(OneQuadTile(0, 0));
    // No shapes: put the source back.
    EXPECT_EQ(Carve(tile, {}).status, kCarveTileRestore);
    // Above the tile, beyond the reach of its hull: nothing cut.
    const Carved above = Carve(tile, {Box(Vector3f(2, 10, 2), Vector3f(0.5f, 0.5f, 0.5f))});
    EXPECT_EQ(above.status, kCarveTileRestore);
    EXPECT_TRUE(above.bytes.empty());
    // Not a tile of this format.
    for (int word : {0, 1})
    {
        std::vector<uint8_t> bad = tile;
        bad[4 * word] ^= 0x5a;
        EXPECT_EQ(Carve(bad, {Box(Vector3f(2, 0, 2), Vector3f(0.5f, 1, 0.5f))}).status, kCarveTileBadSource) << word;
    }
    // A shape whose data is not finite is skipped.
    NavMeshCarveData nan = Box(Vector3f(2, 0, 2), Vector3f(0.5f, 1, 0.5f));
    nan.position.x = std::nanf("");
    EXPECT_EQ(Carve(tile, {nan}).status, kCarveTileRestore);
}

TEST(TileCarving, AnObstacleCoveringTheTileDropsIt)
{
    const Carved carved = Carve(Tile(MakeGridTile(0, 0, 8, 4)), {Box(Vector3f(2, 0, 2), Vector3f(3, 1, 3))});
    EXPECT_EQ(carved.status, kCarveTileNew);
    EXPECT_TRUE(carved.bytes.empty());
}

TEST(TileCarving, AnUprightBoxOfAnyYawCutsItsMitredRectangle)
{
    const std::vector<uint8_t> tile = Tile(OneQuadTile(0, 0));
    const Vector3f centre(2, 0.5f, 2);
    for (float yaw : {0.0f, 0.3f, 0.7853982f, 1.2f})
    {
        const Carved carved = Carve(tile, {Box(centre, Vector3f(0.5f, 1, 0.5f), AxisAngleToQuaternion(Vector3f(0, 1, 0), yaw))});
        ASSERT_EQ(carved.status, kCarveTileNew) << yaw;
        // The 1 x 1 box pushed out by r with one mitre vertex a corner is a
        // square of side 2, then the detail hull's 0.011 around it.
        const float side = 2.0f + 2.0f * 0.011f;
        EXPECT_NEAR(TotalArea(carved.bytes), 16.0f - side * side, 2e-3f) << yaw;
        // The hole's corners lie r * sqrt(2) beyond the box's.
        EXPECT_NEAR(NearestVertex(carved.bytes, centre), std::sqrt(2.0f) * (0.5f + 0.5f + 0.011f), 2e-3f) << yaw;
    }
}

TEST(TileCarving, HullsOfBoxesAndCapsules)
{
    const Vector3f origin(0, 0, 0);
    // Planes that are not vertical: the two along the main direction, and
    // for a tilted shape the two horizontal ones of its world y range.
    struct Case
    {
        NavMeshCarveData shape;
        int notVertical;
        const char* what;
    };
    const Case cases[] = {
        {Box(Vector3f(0, 0.5f, 0), Vector3f(0.5f, 1, 0.5f), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.4f)), 2, "upright box"},
        {Box(Vector3f(0, 3, 0), Vector3f(0.5f, 1, 0.5f), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5235988f)), 4, "box tilted 30"},
        {Shape(kObstacleShapeCapsule, Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f)), 2, "upright capsule"},
    };
    for (const Case& c : cases)
    {
        CarveHull planes;
        const bool built = c.shape.shape == kObstacleShapeCapsule ? CalculateCapsuleHull(planes, c.shape, origin, kHeight, kRadius)
                                                                  : CalculateBoxHull(planes, c.shape, origin, kHeight, kRadius);
        ASSERT_TRUE(built) << c.what;
        EXPECT_EQ(std::count_if(planes.begin(), planes.end(), [](const Plane& p) { return p.normal.y != 0.0f; }), c.notVertical) << c.what;
        // A box's lowest and highest planes: its world y range, down by h.
        if (c.shape.shape != kObstacleShapeBox)
            continue;
        EXPECT_EQ(CountPlanes(planes, -1.0f), 1) << c.what;
        EXPECT_EQ(CountPlanes(planes, 1.0f), 1) << c.what;
        for (const Plane& p : planes)
        {
            if (p.normal.x != 0.0f || p.normal.z != 0.0f)
                continue;
            const float expected = p.normal.y < 0.0f ? c.shape.bounds.m_Min.y - kHeight : -c.shape.bounds.m_Max.y;
            EXPECT_NEAR(p.distance, expected, 1e-4f) << c.what;
        }
    }
    // The capsule's footprint: the octagon of circumradius R pushed out by
    // r; its vertical planes lie R * cos(22.5) + r from the axis.
    CarveHull planes;
    ASSERT_TRUE(CalculateCapsuleHull(planes, cases[2].shape, origin, kHeight, kRadius));
    int vertical = 0;
    for (const Plane& p : planes)
    {
        if (p.normal.y != 0.0f)
            continue;
        ++vertical;
        EXPECT_NEAR(-p.distance, 0.5f * 1.0823922f * 0.9238795f + kRadius, 1e-4f);
    }
    EXPECT_EQ(vertical, 8);
    // A tilted box above the ground is limited to its own height range:
    // nothing under it is cut.
    const Carved high = Carve(Tile(OneQuadTile(0, 0)),
                              {Box(Vector3f(2, 3.5f, 2), Vector3f(0.5f, 1, 0.5f), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5235988f))});
    EXPECT_EQ(high.status, kCarveTileRestore);
    const Carved low = Carve(Tile(OneQuadTile(0, 0)),
                             {Box(Vector3f(2, 1.5f, 2), Vector3f(0.5f, 1, 0.5f), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5235988f))});
    EXPECT_EQ(low.status, kCarveTileNew);
}

TEST(TileCarving, CutPolygonsGetFansOrClippedDetail)
{
    // A box west of the tile takes 0.211 off its western quads (0.2 of its
    // hull, 0.011 of the detail hull): the two whose whole side it covers
    // stay quads.
    const NavMeshCarveData west = Box(Vector3f(-0.8f, 0.5f, 2), Vector3f(0.5f, 1, 0.5f));
    for (bool detail : {false, true})
    {
        NavMeshFixtureTile fixture = MakeGridTile(0, 0, 8, 4);
        fixture.detailVertices = detail;
        const Carved carved = Carve(Tile(fixture), {west});
        ASSERT_EQ(carved.status, kCarveTileNew) << detail;
        std::vector<uint8_t> bytes = carved.bytes;
        NavMeshTileSections s;
        ASSERT_TRUE(Check(bytes, s)) << detail;
        int slivered = 0;
        for (int p = 0; p < s.header->polygonCount; ++p)
        {
            const dtPoly& poly = s.polygons[p];
            float minX = 1e30f;
            for (int k = 0; k < poly.vertexCount; ++k)
                minX = std::min(minX, VertexOf(s, poly.vertices[k]).x);
            if (poly.vertexCount != 4 || !(std::fabs(minX - 0.211f) < 2e-3f))
                continue;
            ++slivered;
            const dtDetailMesh& d = s.detailMeshes[p];
            if (!detail)
            {
                // A fan from corner 0 with its outline flags.
                EXPECT_EQ(d.vertexCount, 0);
                ASSERT_EQ(d.triangleCount, 2);
                const uint16_t* t = s.detailTriangles + 4 * d.firstTriangle;
                EXPECT_EQ(std::vector<int>(t, t + 8), (std::vector<int>{0, 1, 2, 5, 0, 2, 3, 0x14}));
            }
            else
            {
                EXPECT_GT(d.vertexCount, 0);
                EXPECT_GT(d.triangleCount, 2);
            }
        }
        EXPECT_EQ(slivered, 2) << detail;
    }
}

TEST(TileCarving, CutEdgesOnTheBorderLinkToTheNeighbour)
{
    // A box in the tile's east half cuts the quads along x = 4.
    const Carved carved = Carve(Tile(MakeGridTile(0, 0, 8, 4)), {Box(Vector3f(3.2f, 0.5f, 2.0f), Vector3f(0.2f, 1, 0.2f))});
    ASSERT_EQ(carved.status, kCarveTileNew);
    std::vector<uint8_t> bytes = carved.bytes;
    NavMeshTileSections s;
    ASSERT_TRUE(Check(bytes, s));
    int east = 0;
    for (int p = 0; p < s.header->polygonCount; ++p)
    {
        const dtPoly& poly = s.polygons[p];
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            const Vector3f a = VertexOf(s, poly.vertices[k]);
            const Vector3f b = VertexOf(s, poly.vertices[(k + 1) % poly.vertexCount]);
            if (std::fabs(a.x - 4.0f) < 0.01f && std::fabs(b.x - 4.0f) < 0.01f && b.z < a.z)
            {
                EXPECT_EQ(poly.neighbours[k], kNavMeshExternalEdge | static_cast<int>(kNavMeshSidePosX));
                ++east;
            }
        }
    }
    EXPECT_GE(east, 4);
    // Next to its neighbour tile, every eastern polygon links across.
    TestNavMesh mesh;
    ASSERT_TRUE(NavStatusSucceeded(mesh.Add(carved.bytes)));
    ASSERT_TRUE(NavStatusSucceeded(mesh.Add(MakeGridTile(1, 0, 8, 4))));
    const dtMeshTile* carvedTile = mesh->getTileAt(0, 0, 1);
    const dtMeshTile* neighbour = mesh->getTileAt(1, 0, 1);
    ASSERT_NE(carvedTile, nullptr);
    ASSERT_NE(neighbour, nullptr);
    for (float z : {0.5f, 1.5f, 2.5f, 3.5f})
    {
        const float centre[3] = {3.95f, 0.0f, z};
        const float extents[3] = {0.02f, 1.0f, 0.02f};
        float nearest[3];
        const PolyRef ref = mesh->findNearestPoly(centre, extents, nearest);
        ASSERT_NE(ref, 0u) << z;
        bool across = false;
        for (const dtLink* link : LinksOf(*mesh, ref))
        {
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            mesh->getTileAndPolyByRefUnsafe(link->target, &tile, &poly);
            across = across || tile == neighbour;
        }
        EXPECT_TRUE(across) << z;
    }
}

TEST(TileCarving, CarvedBlobsPassTheCheckAndRepeatByteForByte)
{
    NavMeshFixtureTile detailed = MakeGridTile(0, 0, 8, 4);
    detailed.detailVertices = true;
    NavMeshFixtureTile sloped = MakeGridTile(0, 0, 8, 2);
    sloped.slopeX = 0.1f;
    sloped.detailVertices = true;
    const std::vector<NavMeshFixtureTile> tiles = {OneQuadTile(0, 0), MakeGridTile(0, 0, 8, 4), detailed, sloped};
    const std::vector<std::vector<NavMeshCarveData>> shapeSets = {
        {Box(Vector3f(1, 0.5f, 1), Vector3f(0.3f, 1, 0.6f), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.6f))},
        {Box(Vector3f(1, 0.5f, 1), Vector3f(0.3f, 1, 0.3f)), Shape(kObstacleShapeCapsule, Vector3f(3, 1, 3), Vector3f(0.4f, 1, 0.4f))},
        {Shape(kObstacleShapeCapsule, Vector3f(2, 1, 2), Vector3f(0.25f, 1, 0.25f), AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.2f)),
         Box(Vector3f(0, 0.5f, 4), Vector3f(0.5f, 1, 0.5f))},
    };
    for (size_t t = 0; t < tiles.size(); ++t)
    {
        const std::vector<uint8_t> source = Tile(tiles[t]);
        for (size_t k = 0; k < shapeSets.size(); ++k)
        {
            const Carved first = Carve(source, shapeSets[k]);
            const Carved second = Carve(source, shapeSets[k]);
            EXPECT_EQ(first.status, kCarveTileNew) << t << " " << k;
            EXPECT_EQ(first.bytes, second.bytes) << t << " " << k;
            std::vector<uint8_t> copy = first.bytes;
            NavMeshTileSections s;
            EXPECT_TRUE(Check(copy, s)) << t << " " << k;
            EXPECT_EQ(s.header->bvNodeCount, 0);
            TestNavMesh mesh;
            EXPECT_TRUE(NavStatusSucceeded(mesh.Add(first.bytes))) << t << " " << k;
        }
    }
}

TEST(TileCarving, TriangleTreesFromSevenTrianglesOfferWhatAFullScanFinds)
{
    // A detailed polygon has two triangles an edge: a triangle 6, a quad 8.
    NavMeshFixtureTile fixture;
    fixture.vertices = {{0, 0}, {0, 8}, {8, 8}, {8, 0}};
    fixture.polygons = {NavMeshFixturePolygon({0, 1, 2}), NavMeshFixturePolygon({0, 2, 3})};
    fixture.detailVertices = true;
    NavMeshFixtureTile quads = MakeGridTile(0, 0, 8, 1);
    quads.detailVertices = true;
    for (const NavMeshFixtureTile& t : {fixture, quads})
    {
        std::vector<uint8_t> bytes = Tile(t);
        NavMeshTileSections s;
        ASSERT_TRUE(Check(bytes, s));
        DetailMesh mesh;
        BuildDetailMesh(mesh, s, Vector3f(0, 0, 0));
        for (const DetailMeshPoly& poly : mesh.polys)
        {
            EXPECT_EQ(poly.nodeCount > 0, poly.triCount > 6) << poly.triCount;
            for (float x = 0.25f; x < 4.0f; x += 0.9f)
            {
                const Vector3f bmin(x, -1, x * 0.5f), bmax(x + 0.3f, 1, x * 0.5f + 1.1f);
                RecordingCallback tree;
                QueryDetailBVTree(mesh, poly, bmin, bmax, &tree);
                // Every triangle whose box overlaps the query in x and z is
                // offered (the tree may offer no more than a full scan).
                for (int t = 0; t < poly.triCount; ++t)
                {
                    Vector3f tmin(1e30f, 1e30f, 1e30f), tmax(-1e30f, -1e30f, -1e30f);
                    for (int k = 0; k < 3; ++k)
                    {
                        const Vector3f& v = mesh.vertices[poly.vertBase + mesh.tris[(poly.triBase + t) * 4 + k]];
                        tmin = Min(tmin, v);
                        tmax = Max(tmax, v);
                    }
                    const bool overlaps = tmin.x <= bmax.x && tmax.x >= bmin.x && tmin.z <= bmax.z && tmax.z >= bmin.z;
                    if (overlaps || poly.nodeCount == 0)
                    {
                        EXPECT_EQ(tree.offered.count(poly.triBase + t), 1u) << t;
                    }
                }
            }
        }
    }
}

TEST(TileCarving, PolylineHelpers)
{
    // Nearly straight points go; a square keeps its corners.
    CarvePolyline line = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(0.005f, 2), Vector2f(2, 2), Vector2f(2, 0)};
    SimplifyPolyline(line, 0.01f);
    EXPECT_EQ(line.size(), 4u);
    // A right-angle corner is mitred with one vertex, a sharper one with two.
    CarvePolyline square = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    CarvePolyline out;
    OffsetPolygon(out, square, 0.5f);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[0].x, -0.5f, 1e-5f);
    EXPECT_NEAR(out[0].y, -0.5f, 1e-5f);
    CarvePolyline sharp = {Vector2f(0, 0), Vector2f(0.2f, 2), Vector2f(0.4f, 0)};
    OffsetPolygon(out, sharp, 0.1f);
    // Each of its three turns is sharper than a right angle.
    EXPECT_EQ(out.size(), 6u);
    // Edge planes point out of the clockwise polygon.
    CarveHull planes;
    AppendEdgePlanes(planes, square);
    for (const Plane& p : planes)
    {
        EXPECT_LT(PlaneDistance(p, Vector3f(0.5f, 0, 0.5f)), 0.0f);
        EXPECT_GT(PlaneDistance(p, Vector3f(0.5f, 0, 0.5f) + p.normal), 0.0f);
    }
}

TEST(TileCarving, TheHullsWireMeshOutlinesItsFaces)
{
    const NavMeshCarveData box = Box(Vector3f(0, 0, 0), Vector3f(0.5f, 1, 0.5f));
    dynamic_array<Vector3f> lines(kMemTempAlloc);
    CalculateHullWireMesh(lines, box, kHeight, kRadius);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.size() % 2, 0u);
    CarveHull planes;
    ASSERT_TRUE(CalculateBoxHull(planes, box, Vector3f(0, 0, 0), kHeight, kRadius));
    Vector3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (const Vector3f& p : lines)
    {
        for (const Plane& plane : planes)
            EXPECT_LE(PlaneDistance(plane, p), 1e-3f);
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    // The box pushed out by r sideways, reaching h below its bottom.
    EXPECT_NEAR(hi.x, 1.0f, 1e-3f);
    EXPECT_NEAR(lo.z, -1.0f, 1e-3f);
    EXPECT_NEAR(lo.y, -1.0f - kHeight, 1e-3f);
    EXPECT_NEAR(hi.y, 1.0f, 1e-3f);
}
