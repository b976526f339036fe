// Rebuilding one nav mesh tile with holes where obstacles stand. Each shape
// becomes a convex hull of planes, widened sideways by the agent radius and
// reaching down by the agent height; where a hull meets the tile's detail
// surface, each connected group of touched polygons gets a vertical prism
// over the meeting points (a detail hull). The tile's polygons are clipped
// by the prisms in a DynamicMesh, the cut pieces take their heights and
// detail triangles from the source detail meshes again, and the result is
// written as a new tile blob. All geometry is relative to the tile centre
// until it is written. A pure function of its inputs: it runs in the carve
// jobs, everything it allocates is temporary but for the output blob.
#pragma once

#include <cstdint>

#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Obstacles/DynamicMesh.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// Sideways reach of a carved hole beyond its shape, in agent radii (the
// radius on a diagonal); a hull also reaches this many agent heights down.
const float kCarveReach = 1.415f;

enum CarveTileStatus
{
    // A new tile (the output may be null: the tile is dropped).
    kCarveTileNew = 0,
    // Nothing was cut: the source tile goes back.
    kCarveTileRestore = 1,
    // The source is not a tile of this format.
    kCarveTileBadSource = 2,
};

struct DetailMeshPoly
{
    int32_t vertBase;
    // Corners plus detail vertices.
    int32_t vertCount;
    int32_t triBase;
    int32_t triCount;
    int32_t nodeBase;
    // 0 without a tree.
    int32_t nodeCount;
};

struct DetailMeshBVNode
{
    Vector3f bmin;
    Vector3f bmax;
    // >= 0 a triangle of the polygon; else minus the nodes below this one.
    int32_t i;
};

// The source tile's detail data relative to the tile centre: per polygon,
// its corners, then its detail vertices; triangles index into that run.
struct DetailMesh
{
    DetailMesh();
    dynamic_array<Vector3f> vertices;
    dynamic_array<DetailMeshPoly> polys;
    // Three indices and the edge-flag word per triangle.
    dynamic_array<uint16_t> tris;
    dynamic_array<DetailMeshBVNode> nodes;
};

class QueryDetailBVTreeCallback
{
public:
    virtual ~QueryDetailBVTreeCallback() = default;
    // Triangle numbers are absolute (the polygon's triBase added).
    virtual void process(const DetailMesh& mesh, const DetailMeshPoly& poly, const int* triangles, int count) = 0;
};

struct ClippedDetailMesh
{
    ClippedDetailMesh();
    int32_t poly;
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices;
};

typedef dynamic_array<Plane> CarveHull;
typedef dynamic_array<Vector2f> CarvePolyline;

int CarveNavMeshTile(unsigned char** outData, int* outSize, const unsigned char* source, int sourceSize, unsigned long count,
                     const NavMeshCarveData* shapes, float walkableHeight, float walkableRadius, float tileSize);

bool CalculateBoxHull(CarveHull& planes, const NavMeshCarveData& shape, const Vector3f& centre, float height, float radius);
bool CalculateCapsuleHull(CarveHull& planes, const NavMeshCarveData& shape, const Vector3f& centre, float height, float radius);
bool CalculateCarveHullFromPoints(CarveHull& planes, const NavMeshCarveData& shape, const Vector3f& centre, float height, float radius,
                                  const Vector3f* points, int n);

// The clockwise convex hull of points in x-z (the order of the crowd's
// obstacle hulls), for any number of points.
void CalculateConvexHullXZ(CarvePolyline& hull, const CarvePolyline& points);
void SimplifyPolyline(CarvePolyline& poly, float tolerance);
void OffsetPolygon(CarvePolyline& out, const CarvePolyline& in, float offset);
// One vertical plane per edge, its normal pointing out of the clockwise
// polygon (all zeros for an edge shorter than 1e-5).
void AppendEdgePlanes(CarveHull& planes, const CarvePolyline& poly);

// -1 wholly inside (out untouched), 1 wholly outside, 0 clipped into out.
int SplitPolyByPlane(DynamicMesh::Polygon& out, const DynamicMesh::Polygon& in, const Plane& plane);
void HullPolygonIntersection(DynamicMesh::Polygon& poly, const CarveHull& planes, DynamicMesh::Polygon& scratch);

struct DetailTriangleItem
{
    Vector3f bmin;
    Vector3f bmax;
    int number;
};
struct NavMeshTileSections;
// The detail mesh of a checked tile, relative to `centre`; polygons with
// more than 6 detail triangles get a tree.
void BuildDetailMesh(DetailMesh& mesh, const NavMeshTileSections& sections, const Vector3f& centre);
void Subdivide(dynamic_array<DetailMeshBVNode>& nodes, dynamic_array<DetailTriangleItem>& items, int begin, int end);
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMeshPoly& poly, const Vector3f& bmin, const Vector3f& bmax,
                       QueryDetailBVTreeCallback* callback);
// The detail height under p in the source polygon (p.y when nothing is
// near).
float PickDetailPolyHeight(const DetailMesh& mesh, int sourcePoly, const Vector3f& p);
// Per detail vertex, bit j when it lies on edge j of the polygon.
void GetEdgeFlags(dynamic_array<uint32_t>& masks, const dynamic_array<Vector3f>& detailVertices, const Vector3f* polygon, int count);

// Line segments (pairs of points) outlining a shape's hull, for drawing.
void CalculateHullWireMesh(dynamic_array<Vector3f>& lines, const NavMeshCarveData& shape, float height, float radius);
