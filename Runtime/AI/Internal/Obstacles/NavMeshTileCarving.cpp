/*
 * Cuts obstacle shapes out of one nav mesh tile and packs the rest into a new tile blob.
 * CarveNavMeshTile moves the tile's geometry to its centre, makes each shape a hull of planes, and
 * clips the detail surface by it to find the outline really covered; DynamicMesh then cuts the
 * polygons by that outline. The pieces get heights, neighbours and detail triangles back from
 * their source polygons. Outlines run clockwise in x and z, plane normals point outwards, and a
 * distance of zero or less is inside. The arrays in CarveScratch are shared, so each step clears
 * what it borrows.
 */
#include "Runtime/AI/Internal/Obstacles/NavMeshTileCarving.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/AI/Internal/Crowd/ObstacleShapes.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshTileFormat.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
// Polygons with more detail triangles than this get a triangle tree.
const int kDetailTreeThreshold = 6;
// The most triangles a callback is given in one call; longer lists arrive in several calls.
const int kQueryBatch = 32;
// How far an edge's ends may lie from a side of the tile and still count as being on it.
const float kBorderSlack = 0.01f;
// Squared, so a detail vertex within 0.01 of an outline edge counts as lying on it.
const float kEdgeFlagDistanceSqr = 1e-4f;
// Internal neighbour codes are 15 bits; the 16th marks a tile border.
const int kMaxCarvedPolygons = 0x7fff;
const int kMaxCarvedVertices = 0xffff;
// Compared with the y of a unit direction: at or below this value the direction leans about ten
// degrees or more from the vertical.
const float kTiltedLimit = 0.9848077f;

// In all the 2D helpers the second coordinate, called y there, is the world's z.
inline Vector2f XZ(const Vector3f& v)
{
    return Vector2f(v.x, v.z);
}

// Twice the signed area of o, a, b: negative for a clockwise turn. For (0,0), (0,1), (1,1) it is 0
// * 1 - 1 * 1 = -1.
inline float Cross2(const Vector2f& o, const Vector2f& a, const Vector2f& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Rejects infinities as well as NaN, either of which would spread through every plane made from
// the value.
inline bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Boxes that only touch do not count, as in the scheduler's choice of tiles.
bool OverlapsStrict(const Vector3f& amin, const Vector3f& amax, const Vector3f& bmin, const Vector3f& bmax)
{
    const AABB a((amin + amax) * 0.5f, (amax - amin) * 0.5f);
    const AABB b((bmin + bmax) * 0.5f, (bmax - bmin) * 0.5f);
    return IntersectAABBAABB(a, b);
}

// The projection is clamped to the segment's ends. A segment of no length leaves t at 0, which
// gives the distance to a and avoids a division by zero.
float DistancePtSegSqr2D(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f d(b.x - a.x, b.y - a.y);
    const float len2 = d.x * d.x + d.y * d.y;
    float t = 0.0f;
    if (len2 > 0.0f)
        t = std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2, 0.0f, 1.0f);
    const float dx = a.x + t * d.x - p.x;
    const float dy = a.y + t * d.y - p.y;
    return dx * dx + dy * dy;
}

// A vector of 1e-5 or less has no usable direction and becomes zero; OffsetPolygon has to cope
// with that result.
Vector2f NormalizeOrZero(const Vector2f& v)
{
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 1e-5f ? Vector2f(v.x / len, v.y / len) : Vector2f(0.0f, 0.0f);
}

// A quarter turn to the left, which points out of a clockwise outline.
inline Vector2f Perp(const Vector2f& d)
{
    return Vector2f(-d.y, d.x);
}

// Triangle t's three corners (indices into the polygon's run).
inline const Vector3f& TriVertex(const DetailMesh& mesh, const DetailMeshPoly& poly, int triangle, int corner)
{
    return mesh.vertices[poly.vertBase + mesh.tris[triangle * 4 + corner]];
}

// Clips the offered triangles by a hull and welds what remains. Only the
// welded points matter here, so a detail vertex that came through unclipped
// is welded once: welding the same point again finds what the first time
// found or added, and changes nothing. `welded[v] == stamp` marks detail
// vertex v as welded into the current points.
class HullClipCallback : public QueryDetailBVTreeCallback
{
public:
    HullClipCallback(const CarveHull& planes, VertexWelder<64>& welder, DynamicMesh::Polygon& poly, DynamicMesh::Polygon& scratch,
                     int* welded, int stamp)
        : m_Planes(planes), m_Welder(welder), m_Poly(poly), m_Scratch(scratch), m_Welded(welded), m_Stamp(stamp)
    {
    }
    // The triangles may lie outside the queried box, as a polygon without a tree offers all it
    // has; clipping by the planes sorts those out.
    void process(const DetailMesh& mesh, const DetailMeshPoly& poly, const int* triangles, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            int corners[3];
            m_Poly.clear();
            for (int k = 0; k < 3; ++k)
            {
                corners[k] = poly.vertBase + mesh.tris[triangles[i] * 4 + k];
                m_Poly.push_back(mesh.vertices[corners[k]]);
            }
            // Clips m_Poly in place. The two buffers may be swapped on the way, so the contents of
            // m_Scratch mean nothing afterwards.
            HullPolygonIntersection(m_Poly, m_Planes, m_Scratch);
            if (m_Poly.empty())
                continue;
            kept = true;
            for (const Vector3f& v : m_Poly)
            {
                int corner = -1;
                for (int k = 0; k < 3 && corner == -1; ++k)
                {
                    const Vector3f& c = mesh.vertices[corners[k]];
                    // Exact comparison is enough: the clipping copies a vertex it keeps without
                    // changing it, so a match is an unclipped corner.
                    if (v.x == c.x && v.y == c.y && v.z == c.z)
                        corner = corners[k];
                }
                // Points made by the clipping have no detail vertex to mark, so they go to the
                // welder each time.
                if (corner != -1 && m_Welded[corner] == m_Stamp)
                    continue;
                m_Welder.AddUnique(v);
                if (corner != -1)
                    m_Welded[corner] = m_Stamp;
            }
        }
    }
    // Tells whether a triangle left anything inside the hull. It is not reset here: the caller
    // clears it before each polygon.
    bool kept = false;

private:
    const CarveHull& m_Planes;
    VertexWelder<64>& m_Welder;
    DynamicMesh::Polygon& m_Poly;
    DynamicMesh::Polygon& m_Scratch;
    int* m_Welded;
    int m_Stamp;
};

// Clips the offered triangles to a polygon's outline into a triangle soup.
class DetailClipCallback : public QueryDetailBVTreeCallback
{
public:
    DetailClipCallback(const CarveHull& planes, VertexWelder<64>& welder, dynamic_array<uint16_t>& indices, DynamicMesh::Polygon& poly,
                       DynamicMesh::Polygon& scratch)
        : m_Planes(planes), m_Welder(welder), m_Indices(indices), m_Poly(poly), m_Scratch(scratch)
    {
    }
    // Each clipped triangle is a convex polygon and is cut into a fan from its first point, so
    // five points give three triangles.
    void process(const DetailMesh& mesh, const DetailMeshPoly& poly, const int* triangles, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            m_Poly.clear();
            for (int k = 0; k < 3; ++k)
                m_Poly.push_back(TriVertex(mesh, poly, triangles[i], k));
            HullPolygonIntersection(m_Poly, m_Planes, m_Scratch);
            // Guards the reads of the first two points; with exactly two the loop below makes no
            // triangle.
            if (m_Poly.size() < 2)
                continue;
            const int first = m_Welder.AddUnique(m_Poly[0]);
            int previous = m_Welder.AddUnique(m_Poly[1]);
            for (size_t k = 2; k < m_Poly.size(); ++k)
            {
                const int current = m_Welder.AddUnique(m_Poly[k]);
                // Points closer than the weld tolerance share an index, and a triangle that lost a
                // corner that way has no area and is left out.
                if (first != previous && previous != current && first != current)
                {
                    // The index is cut to 16 bits. CarveNavMeshTile drops a clipped mesh with too
                    // many vertices for that and writes a fan in its place.
                    m_Indices.push_back(static_cast<uint16_t>(first));
                    m_Indices.push_back(static_cast<uint16_t>(previous));
                    m_Indices.push_back(static_cast<uint16_t>(current));
                }
                previous = current;
            }
        }
    }

private:
    const CarveHull& m_Planes;
    VertexWelder<64>& m_Welder;
    dynamic_array<uint16_t>& m_Indices;
    DynamicMesh::Polygon& m_Poly;
    DynamicMesh::Polygon& m_Scratch;
};

// Finds the surface height at a point's x and z. A triangle that contains the point decides;
// failing that, the nearest triangle edge seen does. If no triangle is offered, the height stays
// the point's own y.
class PickHeightCallback : public QueryDetailBVTreeCallback
{
public:
    explicit PickHeightCallback(const Vector3f& p) : height(p.y), m_Point(p) {}
    void process(const DetailMesh& mesh, const DetailMeshPoly& poly, const int* triangles, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            const Vector3f* v[3] = {&TriVertex(mesh, poly, triangles[i], 0), &TriVertex(mesh, poly, triangles[i], 1),
                                    &TriVertex(mesh, poly, triangles[i], 2)};
            float h = 0.0f;
            if (dtClosestHeightPointTriangle(m_Point.GetPtr(), v[0]->GetPtr(), v[1]->GetPtr(), v[2]->GetPtr(), h))
            {
                height = h;
                // Zero turns off the edge search for the triangles that follow, though a later
                // triangle that contains the point still replaces the height.
                m_Best = 0.0f;
                continue;
            }
            if (!(m_Best > 0.0f))
                continue;
            for (int k = 0; k < 3; ++k)
            {
                const Vector3f& a = *v[k];
                const Vector3f& b = *v[(k + 1) % 3];
                float t = 0.0f;
                const float d = dtDistancePtSegSqr2D(m_Point.GetPtr(), a.GetPtr(), b.GetPtr(), t);
                if (d < m_Best)
                {
                    m_Best = d;
                    // The height is interpolated along the edge: between 1 and 3 at t = 0.25 it is
                    // 1.5.
                    height = a.y + (b.y - a.y) * t;
                }
            }
        }
    }
    float height;

private:
    Vector3f m_Point;
    float m_Best = FLT_MAX;
};

// The edges of the offered triangles' source tile, read once.
struct SourceTile
{
    NavMeshTileSections sections;
    // The middle of the tile's bounds, taken off every coordinate while carving and added back on
    // writing. Values near zero keep more float precision than world positions far from the
    // origin.
    Vector3f centre;
};

// Work arrays of one carve, made once and reused by every shape, island and
// polygon, so that the carve's temporary memory is taken in a few blocks
// that do not grow while it runs.
struct CarveScratch
{
    // The sizes are starting capacities, not limits: the arrays still grow when a tile needs more.
    explicit CarveScratch(int polyCount)
        : marked(kMemTempAlloc), island(kMemTempAlloc), stack(kMemTempAlloc), points(kMemTempAlloc), projected(kMemTempAlloc),
          hull(kMemTempAlloc), offset(kMemTempAlloc), poly(kMemTempAlloc), polyScratch(kMemTempAlloc), indices(kMemTempAlloc),
          planes(kMemTempAlloc), welder(points, 0.01f)
    {
        const size_t polys = static_cast<size_t>(std::max(polyCount, 0));
        marked.reserve(polys);
        island.reserve(polys);
        stack.reserve(polys);
        const size_t work = 64;
        points.reserve(work);
        welder.Reserve(work);
        projected.reserve(work);
        hull.reserve(2 * work);
        offset.reserve(2 * work);
        poly.reserve(work);
        polyScratch.reserve(work);
        indices.reserve(3 * work);
        planes.reserve(DynamicMesh::kMaxVertices);
    }
    // 0 for a polygon outside the shape's box, 1 for one inside it not yet reached, 2 for one
    // already taken into an island.
    dynamic_array<uint8_t> marked;
    dynamic_array<int> island;
    dynamic_array<int> stack;
    // Welded points of the island or polygon at hand.
    dynamic_array<Vector3f> points;
    // Also serves ClipDetailMeshes as the outline of the polygon at hand, once the hulls are
    // finished.
    CarvePolyline projected;
    CarvePolyline hull;
    CarvePolyline offset;
    DynamicMesh::Polygon poly;
    DynamicMesh::Polygon polyScratch;
    dynamic_array<uint16_t> indices;
    CarveHull planes;
    // Bound to points and therefore declared after it, as members are constructed in the order of
    // declaration.
    VertexWelder<64> welder;
    // Per detail vertex, the island whose points it was welded into.
    dynamic_array<int> welded{kMemTempAlloc};
    // The next stamp for welded. It runs on across shapes, so marks left by an earlier island
    // cannot match a later one.
    int islands = 0;
};

} // namespace

// Copies the tile's detail into arrays of its own, relative to the centre, and gives the larger
// polygons a triangle tree. The first pass adds up the sizes so that the second can fill without
// growing.
void BuildDetailMesh(DetailMesh& mesh, const NavMeshTileSections& sections, const Vector3f& centre)
{
    const SourceTile tile{sections, centre};
    const dtTileHeader& header = *tile.sections.header;
    // Every array at its final size at once.
    size_t vertexCount = 0, triangleCount = 0, nodeCount = 0, largest = 0;
    for (int p = 0; p < header.polygonCount; ++p)
    {
        const dtDetailMesh& detail = tile.sections.detailMeshes[p];
        vertexCount += tile.sections.polygons[p].vertexCount + detail.vertexCount;
        triangleCount += detail.triangleCount;
        if (detail.triangleCount > kDetailTreeThreshold)
        {
            // A binary tree with one triangle per leaf has 2n - 1 nodes: 7 triangles take 13.
            nodeCount += 2 * static_cast<size_t>(detail.triangleCount) - 1;
            largest = std::max<size_t>(largest, detail.triangleCount);
        }
    }
    mesh.polys.reserve(header.polygonCount);
    mesh.vertices.reserve(vertexCount);
    mesh.tris.reserve(4 * triangleCount);
    mesh.nodes.reserve(nodeCount);
    dynamic_array<DetailTriangleItem> items(kMemTempAlloc);
    items.reserve(largest);
    for (int p = 0; p < header.polygonCount; ++p)
    {
        const dtPoly& poly = tile.sections.polygons[p];
        const dtDetailMesh& detail = tile.sections.detailMeshes[p];
        DetailMeshPoly out = {};
        out.vertBase = static_cast<int32_t>(mesh.vertices.size());
        // The polygon's corners come first and its own detail vertices after them, because the
        // detail triangles number them that way: with 5 corners, index 5 is the first detail
        // vertex.
        for (int k = 0; k < poly.vertexCount; ++k)
            mesh.vertices.push_back(Vector3f(tile.sections.vertices + 3 * poly.vertices[k]) - tile.centre);
        for (unsigned k = 0; k < detail.vertexCount; ++k)
            mesh.vertices.push_back(Vector3f(tile.sections.detailVertices + 3 * (detail.firstVertex + k)) - tile.centre);
        out.vertCount = poly.vertexCount + detail.vertexCount;
        out.triBase = static_cast<int32_t>(mesh.tris.size() / 4);
        out.triCount = detail.triangleCount;
        const uint16_t* tris = tile.sections.detailTriangles + 4 * detail.firstTriangle;
        // Four values per triangle, three corners and the edge flags. The corners count from the
        // polygon's run, so they are copied unchanged.
        mesh.tris.insert(mesh.tris.end(), tris, tris + 4 * detail.triangleCount);
        out.nodeBase = static_cast<int32_t>(mesh.nodes.size());
        out.nodeCount = 0;
        // Smaller polygons keep a node count of 0, which tells QueryDetailBVTree to offer all
        // their triangles.
        if (out.triCount > kDetailTreeThreshold)
        {
            items.clear();
            for (int t = 0; t < out.triCount; ++t)
            {
                DetailTriangleItem item;
                // Counted from the polygon's first triangle, and what the leaf will hold.
                // Subdivide reorders the items but not the triangles, so the number has to travel
                // with the item.
                item.number = t;
                item.bmin = item.bmax = TriVertex(mesh, out, out.triBase + t, 0);
                for (int k = 1; k < 3; ++k)
                {
                    const Vector3f& v = TriVertex(mesh, out, out.triBase + t, k);
                    item.bmin = Min(item.bmin, v);
                    item.bmax = Max(item.bmax, v);
                }
                items.push_back(item);
            }
            Subdivide(mesh.nodes, items, 0, static_cast<int>(items.size()));
            out.nodeCount = static_cast<int32_t>(mesh.nodes.size()) - out.nodeBase;
        }
        mesh.polys.push_back(out);
    }
}

namespace
{
// Covers the corners and the detail vertices, so a surface that bulges above its corners is
// included. The polygon needs at least one vertex.
void PolyBounds(const DetailMesh& mesh, const DetailMeshPoly& poly, Vector3f& bmin, Vector3f& bmax)
{
    bmin = bmax = mesh.vertices[poly.vertBase];
    for (int k = 1; k < poly.vertCount; ++k)
    {
        bmin = Min(bmin, mesh.vertices[poly.vertBase + k]);
        bmax = Max(bmax, mesh.vertices[poly.vertBase + k]);
    }
}

// Works out what one shape's hull covers. The polygons under its box are grouped into islands
// joined by shared edges, and each island yields the outline of its covered surface together with
// the polygons to cut. The edge planes are vertical and know no height, so it is the polygon list
// that keeps the cut from floors above or below.
void BuildDetailHulls(dynamic_array<DynamicMesh::DetailHull>& hulls, CarveScratch& work, const DetailMesh& mesh, const SourceTile& tile,
                      const CarveHull& planes, const Vector3f& bmin, const Vector3f& bmax)
{
    const int polyCount = static_cast<int>(mesh.polys.size());
    dynamic_array<uint8_t>& marked = work.marked;
    marked.resize_uninitialized(polyCount);
    for (int p = 0; p < polyCount; ++p)
    {
        Vector3f pmin, pmax;
        PolyBounds(mesh, mesh.polys[p], pmin, pmax);
        marked[p] = OverlapsStrict(pmin, pmax, bmin, bmax) ? 1 : 0;
    }
    dynamic_array<int>& island = work.island;
    dynamic_array<int>& stack = work.stack;
    dynamic_array<Vector3f>& points = work.points;
    CarvePolyline& projected = work.projected;
    CarvePolyline& hull = work.hull;
    CarvePolyline& offset = work.offset;
    for (int start = 0; start < polyCount; ++start)
    {
        if (marked[start] != 1)
            continue;
        island.clear();
        // Marked when pushed, not when popped, so that a polygon reached from two neighbours goes
        // on the stack once.
        marked[start] = 2;
        stack.push_back(start);
        while (!stack.empty())
        {
            const int p = stack.back();
            stack.pop_back();
            island.push_back(p);
            const dtPoly& poly = tile.sections.polygons[p];
            for (int k = 0; k < poly.vertexCount; ++k)
            {
                const uint16_t code = poly.neighbours[k];
                // Zero is an open edge, and the external bit marks an edge on the tile's border;
                // neither leads to a polygon of this tile.
                if (code == 0 || (code & kNavMeshExternalEdge) != 0)
                    continue;
                // Neighbour codes are the polygon's index plus one, so code 5 means polygon 4.
                const int n = code - 1;
                if (n < polyCount && marked[n] == 1)
                {
                    marked[n] = 2;
                    stack.push_back(n);
                }
            }
        }
        // Ascending order makes the order of welding independent of the way the fill spread.
        std::sort(island.begin(), island.end());
        // The island's own welder: empty points and buckets.
        VertexWelder<64>& welder = work.welder;
        welder.Clear();
        DynamicMesh::DetailHull detailHull;
        detailHull.polys.reserve(island.size());
        // Sized on first use. The -1 matches no stamp, as those count up from 0.
        if (work.welded.size() != mesh.vertices.size())
            work.welded.assign(mesh.vertices.size(), -1);
        HullClipCallback clip(planes, welder, work.poly, work.polyScratch, work.welded.data(), work.islands++);
        for (int p : island)
        {
            clip.kept = false;
            QueryDetailBVTree(mesh, mesh.polys[p], bmin, bmax, &clip);
            // Polygons that only share the box with the shape drop out here; the ones the hull
            // really reaches are listed.
            if (clip.kept)
                detailHull.polys.push_back(p);
        }
        // Without points the hull missed the island, and an outline of fewer than three corners
        // has no area. In both cases the entry is still added, but names no polygon.
        if (!points.empty())
        {
            projected.clear();
            for (const Vector3f& v : points)
                projected.push_back(XZ(v));
            CalculateConvexHullXZ(hull, projected);
            SimplifyPolyline(hull, 0.01f);
            if (hull.size() >= 3)
            {
                // Growing by slightly more than the simplifying tolerance makes up for a corner
                // that lay up to 0.01 outside and was dropped.
                OffsetPolygon(offset, hull, 0.011f);
                detailHull.planes.reserve(offset.size());
                AppendEdgePlanes(detailHull.planes, offset);
            }
            else
                detailHull.polys.clear();
        }
        else
            detailHull.polys.clear();
        hulls.push_back(std::move(detailHull));
    }
}

// Cuts the source detail to the outline of each made polygon, so that it keeps the surface's real
// height instead of a flat fill. Each result names its polygon, as not every polygon gets one.
void ClipDetailMeshes(dynamic_array<ClippedDetailMesh>& clipped, CarveScratch& work, const DetailMesh& mesh, const DynamicMesh& dynamicMesh,
                      float tolerance)
{
    int made = 0;
    for (int p = 0; p < dynamicMesh.PolyCount(); ++p)
    {
        const DynamicMesh::Poly& poly = dynamicMesh.GetPoly(p);
        // The same test as in the main loop below, so the reservation fits and clipped is
        // allocated once.
        if (poly.status != 0 && poly.vertexCount != mesh.polys[dynamicMesh.GetData(p)].vertCount)
            ++made;
    }
    clipped.reserve(made);
    CarvePolyline& outline = work.projected;
    CarveHull& planes = work.planes;
    // One welder over the work points serves every polygon: it starts empty
    // for each, and its points and triangles are copied out at their size.
    VertexWelder<64> welder(work.points, tolerance);
    welder.Reserve(work.points.capacity());
    dynamic_array<uint16_t>& indices = work.indices;
    for (int p = 0; p < dynamicMesh.PolyCount(); ++p)
    {
        const DynamicMesh::Poly& poly = dynamicMesh.GetPoly(p);
        const int source = dynamicMesh.GetData(p);
        if (poly.status == 0 || poly.vertexCount == mesh.polys[source].vertCount)
            continue;
        outline.clear();
        Vector3f bmin = dynamicMesh.GetVertex(poly.vertexIds[0]);
        Vector3f bmax = bmin;
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            const Vector3f& v = dynamicMesh.GetVertex(poly.vertexIds[k]);
            outline.push_back(XZ(v));
            bmin = Min(bmin, v);
            bmax = Max(bmax, v);
        }
        planes.clear();
        // Relies on the clockwise outline: run the other way, the planes would keep what lies
        // outside the polygon.
        AppendEdgePlanes(planes, outline);
        // Welding may have moved the outline a little, and the margin still finds triangles that
        // end right at its edge. Height needs no margin, as the query does not test y.
        bmin.x -= 2.0f * tolerance;
        bmin.z -= 2.0f * tolerance;
        bmax.x += 2.0f * tolerance;
        bmax.z += 2.0f * tolerance;
        welder.Clear();
        indices.clear();
        DetailClipCallback clip(planes, welder, indices, work.poly, work.polyScratch);
        QueryDetailBVTree(mesh, mesh.polys[source], bmin, bmax, &clip);
        clipped.push_back(ClippedDetailMesh());
        ClippedDetailMesh& out = clipped.back();
        out.poly = p;
        // Copied out, since the next polygon reuses the work arrays.
        out.vertices.assign(work.points.begin(), work.points.end());
        out.indices.assign(indices.begin(), indices.end());
    }
}

// A fan of n triangles from corner 0; its outer edges are the outline's.
void WriteFan(uint16_t* tris, int n)
{
    for (int k = 0; k < n; ++k)
    {
        // Bit 1 marks the edge from the first to the second corner, 4 the second to the third,
        // 0x10 the third to the first. A fan's middle edge lies on the outline in each triangle;
        // the other two do so just in the first and last. A square gives (0,1,2) with flags 5 and
        // (0,2,3) with flags 20.
        int flags = 4;
        if (k == 0)
            flags |= 1;
        if (k == n - 1)
            flags |= 0x10;
        tris[4 * k + 0] = 0;
        tris[4 * k + 1] = static_cast<uint16_t>(k + 1);
        tris[4 * k + 2] = static_cast<uint16_t>(k + 2);
        tris[4 * k + 3] = static_cast<uint16_t>(flags);
    }
}

// The clipped mesh's triangles after the polygon's corners, with the
// flags of the edges that lie on its outline.
void WriteClippedTriangles(uint16_t* tris, const dynamic_array<uint16_t>& indices, const dynamic_array<uint32_t>& masks, int cornerCount)
{
    const int count = static_cast<int>(indices.size() / 3);
    for (int t = 0; t < count; ++t)
    {
        const int i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
        int flags = 0;
        // Each mask has a bit per outline edge, so two corners with a common bit lie on the same
        // edge. Masks 3 and 2 share bit 1, so both are on edge 1.
        if ((masks[i0] & masks[i1]) != 0)
            flags |= 1;
        if ((masks[i1] & masks[i2]) != 0)
            flags |= 4;
        if ((masks[i2] & masks[i0]) != 0)
            flags |= 0x10;
        // Detail indices count the polygon's corners first, so the clipped vertices start after
        // them: with 5 corners, vertex 2 is written as 7.
        tris[4 * t + 0] = static_cast<uint16_t>(i0 + cornerCount);
        tris[4 * t + 1] = static_cast<uint16_t>(i1 + cornerCount);
        tris[4 * t + 2] = static_cast<uint16_t>(i2 + cornerCount);
        tris[4 * t + 3] = static_cast<uint16_t>(flags);
    }
}

// Tells which side of the tile an edge lies on, in world coordinates, or 0 for none. The direction
// is tested as well as the position: a clockwise outline runs towards lower z along the positive x
// side. With that side at 10, the edge from x 10, z 4 to x 9.995, z 2 is within the slack and gets
// its code.
uint16_t BorderCode(const Vector3f& a, const Vector3f& b, const dtTileHeader& header)
{
    const float* bmin = header.boundsMin;
    const float* bmax = header.boundsMax;
    auto near = [](float v, float edge) { return std::fabs(v - edge) <= kBorderSlack; };
    if (b.z < a.z && near(a.x, bmax[0]) && near(b.x, bmax[0]))
        return static_cast<uint16_t>(kNavMeshExternalEdge | static_cast<int>(kNavMeshSidePosX));
    if (b.x > a.x && near(a.z, bmax[2]) && near(b.z, bmax[2]))
        return static_cast<uint16_t>(kNavMeshExternalEdge | static_cast<int>(kNavMeshSidePosZ));
    if (b.z > a.z && near(a.x, bmin[0]) && near(b.x, bmin[0]))
        return static_cast<uint16_t>(kNavMeshExternalEdge | static_cast<int>(kNavMeshSideNegX));
    if (b.x < a.x && near(a.z, bmin[2]) && near(b.z, bmin[2]))
        return static_cast<uint16_t>(kNavMeshExternalEdge | static_cast<int>(kNavMeshSideNegZ));
    return 0;
}
} // namespace

DetailMesh::DetailMesh() : vertices(kMemTempAlloc), polys(kMemTempAlloc), tris(kMemTempAlloc), nodes(kMemTempAlloc) {}

ClippedDetailMesh::ClippedDetailMesh() : poly(-1), vertices(kMemTempAlloc), indices(kMemTempAlloc) {}

// Builds the hull as two chains over the sorted points, one forwards and one back, dropping the
// last corner whenever the next point does not turn clockwise. Points on a straight edge go too.
// Fewer than three different points give a result without area, which the callers reject by its
// size.
void CalculateConvexHullXZ(CarvePolyline& hull, const CarvePolyline& points)
{
    hull.clear();
    const int n = static_cast<int>(points.size());
    if (n == 0)
        return;
    CarvePolyline sorted(points);
    std::sort(sorted.begin(), sorted.end(), CompareVertices);
    CarvePolyline chain(kMemTempAlloc);
    // Each of the two passes adds at most one entry per point, so twice the count is enough.
    chain.resize_uninitialized(2 * n);
    int k = 0;
    for (int i = 0; i < n; ++i)
    {
        while (k >= 2 && Cross2(chain[k - 2], chain[k - 1], sorted[i]) >= 0.0f)
            --k;
        chain[k++] = sorted[i];
    }
    // The second pass may not take away the corner at which the first one ended.
    const int lower = k + 1;
    for (int i = n - 2; i >= 0; --i)
    {
        while (k >= lower && Cross2(chain[k - 2], chain[k - 1], sorted[i]) >= 0.0f)
            --k;
        chain[k++] = sorted[i];
    }
    // The second chain ends on the point the first began with, and that repeat is dropped. A
    // single point is kept.
    if (k > 1)
        --k;
    hull.assign(chain.begin(), chain.begin() + k);
}

// Removes corners closer than the tolerance to the line between their neighbours. After a removal
// the same index is tested again, as it now holds the next corner with a new neighbour. It may go
// down to two points, so callers check for three.
void SimplifyPolyline(CarvePolyline& poly, float tolerance)
{
    if (poly.size() < 3)
        return;
    const float t2 = tolerance * tolerance;
    for (size_t i = 0; i < poly.size() && poly.size() > 2;)
    {
        const size_t n = poly.size();
        const Vector2f& prev = poly[(i + n - 1) % n];
        const Vector2f& next = poly[(i + 1) % n];
        if (DistancePtSegSqr2D(poly[i], prev, next) < t2)
            poly.erase(poly.begin() + i);
        else
            ++i;
    }
}

// Moves a clockwise outline outwards. An ordinary corner goes to the point where its two shifted
// edges meet. For a square corner with directions (0,1) and (1,0), m is (-0.5, 0.5) and m2 is 0.5,
// so an offset of 1 moves it by (-1, 1).
void OffsetPolygon(CarvePolyline& out, const CarvePolyline& in, float offset)
{
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f& prev = in[(i + n - 1) % n];
        const Vector2f& v = in[i];
        const Vector2f& next = in[(i + 1) % n];
        const Vector2f a = NormalizeOrZero(Vector2f(v.x - prev.x, v.y - prev.y));
        const Vector2f b = NormalizeOrZero(Vector2f(next.x - v.x, next.y - v.y));
        const float dot = a.x * b.x + a.y * b.y;
        // The outline turns by more than a right angle here, and one meeting point would lie far
        // out, so the tip gets two points.
        if (dot < -1e-4f)
        {
            const float u = 0.25f + 0.75f * std::fabs(dot);
            const Vector2f pa = Perp(a), pb = Perp(b);
            out.push_back(Vector2f(v.x + u * offset * a.x + offset * pa.x, v.y + u * offset * a.y + offset * pa.y));
            out.push_back(Vector2f(v.x + u * offset * a.x + offset * pb.x, v.y + u * offset * a.y + offset * pb.y));
        }
        else
        {
            const Vector2f m = Perp(Vector2f((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f));
            const float m2 = m.x * m.x + m.y * m.y;
            // Zero here means that both edges were too short to have a direction, and the corner
            // stays where it is.
            if (m2 > 0.0f)
                out.push_back(Vector2f(v.x + offset * m.x / m2, v.y + offset * m.y / m2));
            else
                out.push_back(v);
        }
    }
}

// Adds one vertical plane per edge, normal outwards, after whatever planes already holds; clearing
// is left to the caller. The edge from (1,1) to (1,0) gives the normal (1,0,0) and the distance
// -1, so x up to 1 is inside.
void AppendEdgePlanes(CarveHull& planes, const CarvePolyline& poly)
{
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f& p = poly[i];
        const Vector2f& q = poly[(i + 1) % n];
        const Vector2f d(q.x - p.x, q.y - p.y);
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (!(len > 1e-5f))
        {
            // An edge without length gets a plane on which all points have distance 0. That counts
            // as inside, so it cuts nothing, and the planes still match the edges one to one.
            planes.push_back(Plane(Vector3f(0.0f, 0.0f, 0.0f), 0.0f));
            continue;
        }
        const Vector3f normal(-d.y / len, 0.0f, d.x / len);
        planes.push_back(Plane(normal, -(normal.x * p.x + normal.z * p.y)));
    }
}

// Builds the volume in which an agent's position is blocked: the outline of the points grown by
// the radius, closed below and above. The points must already be relative to centre; the shape's
// bounds are not and are shifted here. Returns false if the outline has no area.
bool CalculateCarveHullFromPoints(CarveHull& planes, const NavMeshCarveData& shape, const Vector3f& centre, float height, float radius,
                                  const Vector3f* points, int n)
{
    planes.clear();
    CarvePolyline projected(kMemTempAlloc);
    for (int i = 0; i < n; ++i)
        projected.push_back(XZ(points[i]));
    CarvePolyline hull(kMemTempAlloc);
    CalculateConvexHullXZ(hull, projected);
    // The tolerance follows the radius, so small details of the outline vanish in the growth that
    // follows.
    SimplifyPolyline(hull, 0.1f * radius);
    CarvePolyline offset(kMemTempAlloc);
    OffsetPolygon(offset, hull, radius);
    if (offset.size() < 3)
        return false;
    AppendEdgePlanes(planes, offset);

    const Vector3f& e = shape.extents;
    const float wx = std::max(e.y, e.z);
    const float wy = std::max(e.x, e.z);
    const float wz = std::max(e.x, e.y);
    // An upward direction that follows the shape's tilt. Each axis counts by its own y, so one
    // pointing down is turned up, and by the larger extent across it, so broad faces weigh most.
    // For an upright box just the y axis contributes, and the result is (0,1,0).
    Vector3f dir = shape.xAxis * (wx * shape.xAxis.y) + shape.yAxis * (wy * shape.yAxis.y) + shape.zAxis * (wz * shape.zAxis.y);
    const float length = Magnitude(dir);
    dir = length > 1e-5f ? dir / length : Vector3f(0.0f, 0.0f, 0.0f);
    // Reached when the extents are all zero and no direction comes out.
    if (SqrMagnitude(dir) <= 9.9999994e-11f)
        dir = Vector3f(0.0f, 1.0f, 0.0f);
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (int i = 0; i < n; ++i)
    {
        const float d = Dot(points[i], dir);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    // The lower side is pushed down by the agent's height, as a floor less than that below the
    // obstacle leaves no room to stand. With lo 1, hi 3 and height 2 the hull spans -1 to 3 along
    // dir.
    planes.push_back(Plane(-dir, lo - height));
    planes.push_back(Plane(dir, -hi));
    // Between slanted planes the grown outline can reach higher and lower than the shape itself,
    // so a leaning shape is also held to its own vertical bounds.
    if (std::fabs(dir.y) <= kTiltedLimit)
    {
        planes.push_back(Plane(Vector3f(0.0f, -1.0f, 0.0f), (shape.bounds.m_Min.y - centre.y) - height));
        planes.push_back(Plane(Vector3f(0.0f, 1.0f, 0.0f), -(shape.bounds.m_Max.y - centre.y)));
    }
    return true;
}

// The extents are half sizes, added to and taken from the position along each axis.
bool CalculateBoxHull(CarveHull& planes, const NavMeshCarveData& shape, const Vector3f& centre, float height, float radius)
{
    const Vector3f position = shape.position - centre;
    Vector3f corners[8];
    for (int k = 0; k < 8; ++k)
    {
        // The three bits of k choose the signs: k = 5 is +x, -y, +z.
        const float sx = (k & 1) != 0 ? 1.0f : -1.0f;
        const float sy = (k & 2) != 0 ? 1.0f : -1.0f;
        const float sz = (k & 4) != 0 ? 1.0f : -1.0f;
        corners[k] =
            position + shape.xAxis * (sx * shape.extents.x) + shape.yAxis * (sy * shape.extents.y) + shape.zAxis * (sz * shape.extents.z);
    }
    return CalculateCarveHullFromPoints(planes, shape, centre, height, radius, corners, 8);
}

// Wraps the capsule in points whose hull encloses it: at each end a ring of eight, a second ring
// of eight halfway round the cap, and a pole, 34 in all.
bool CalculateCapsuleHull(CarveHull& planes, const NavMeshCarveData& shape, const Vector3f& centre, float height, float radius)
{
    const Vector3f position = shape.position - centre;
    float r0 = 0.0f, halfLength = 0.0f;
    FitCapsuleToExtents(&r0, &halfLength, shape.extents.GetPtr());
    // Eight points on a circle form an octagon whose sides come closer to the centre than its
    // corners, by the cosine of 22.5 degrees. The factor is one over that cosine, so the sides
    // just touch the real radius instead of cutting into it.
    const float r = r0 * 1.0823922f;
    // The sine and cosine of 45 degrees, so the second ring sits on the cap halfway between the
    // first ring and the pole.
    const float r2 = r * 0.70710677f;
    Vector3f points[34];
    int n = 0;
    for (int k = 0; k < 8; ++k)
    {
        const float a = static_cast<float>(k) * 0.78539816f;
        const Vector3f d = shape.xAxis * std::cos(a) + shape.zAxis * std::sin(a);
        points[n++] = position + d * r - shape.yAxis * halfLength;
        points[n++] = position + d * r + shape.yAxis * halfLength;
        points[n++] = position + d * r2 - shape.yAxis * (r2 + halfLength);
        points[n++] = position + d * r2 + shape.yAxis * (r2 + halfLength);
    }
    points[n++] = position - shape.yAxis * (r + halfLength);
    points[n++] = position + shape.yAxis * (r + halfLength);
    return CalculateCarveHullFromPoints(planes, shape, centre, height, radius, points, n);
}

// Keeps the part of a polygon on the inner side of a plane. -1 means all of it is inside and out
// is not written, 1 that nothing is left, 0 that out holds the cut polygon. The two polygons must
// be different objects, as out is cleared while in is still read.
int SplitPolyByPlane(DynamicMesh::Polygon& out, const DynamicMesh::Polygon& in, const Plane& plane)
{
    const size_t n = in.size();
    if (n == 0)
        return 1;
    // Distances on the stack for the usual few vertices.
    float local[64];
    dynamic_array<float> heap(kMemTempAlloc);
    if (n > 64)
        heap.resize_uninitialized(n);
    float* d = n > 64 ? heap.data() : local;
    float dmin = FLT_MAX, dmax = -FLT_MAX;
    for (size_t i = 0; i < n; ++i)
    {
        d[i] = PlaneDistance(plane, in[i]);
        dmin = std::min(dmin, d[i]);
        dmax = std::max(dmax, d[i]);
    }
    // Points exactly on the plane count as inside, so a polygon that touches it from within is
    // left whole.
    if (dmax <= 0.0f)
        return -1;
    if (dmin > 0.0f)
        return 1;
    out.clear();
    size_t prev = n - 1;
    for (size_t cur = 0; cur < n; ++cur)
    {
        // Both signs must be strict: a corner on the plane is added by the test below and would
        // otherwise appear twice.
        if ((d[prev] < 0.0f && d[cur] > 0.0f) || (d[prev] > 0.0f && d[cur] < 0.0f))
        {
            // From a distance of -1 to one of 3 the crossing is at t = -1 / -4 = 0.25.
            const float t = d[prev] / (d[prev] - d[cur]);
            out.push_back(in[prev] + (in[cur] - in[prev]) * t);
        }
        if (d[cur] <= 0.0f)
            out.push_back(in[cur]);
        prev = cur;
    }
    return 0;
}

// Clips in place, one plane after the other, and stops as soon as nothing is left. Only a real cut
// swaps the buffers; a polygon wholly inside a plane costs no copy.
void HullPolygonIntersection(DynamicMesh::Polygon& poly, const CarveHull& planes, DynamicMesh::Polygon& scratch)
{
    for (const Plane& plane : planes)
    {
        const int result = SplitPolyByPlane(scratch, poly, plane);
        if (result == 1)
        {
            poly.clear();
            return;
        }
        if (result == 0)
            poly.swap(scratch);
    }
}

// Writes a tree over items[begin, end), which must not be empty, each node directly followed by
// its subtree. A leaf holds its triangle's number, zero or more; an inner node holds minus the
// number of nodes below it.
void Subdivide(dynamic_array<DetailMeshBVNode>& nodes, dynamic_array<DetailTriangleItem>& items, int begin, int end)
{
    // An index and not a reference, as the recursive calls add nodes and may move the array.
    const int index = static_cast<int>(nodes.size());
    DetailMeshBVNode node;
    node.bmin = items[begin].bmin;
    node.bmax = items[begin].bmax;
    for (int i = begin + 1; i < end; ++i)
    {
        node.bmin = Min(node.bmin, items[i].bmin);
        node.bmax = Max(node.bmax, items[i].bmax);
    }
    node.i = 0;
    nodes.push_back(node);
    if (end - begin == 1)
    {
        nodes[index].i = items[begin].number;
        return;
    }
    const Vector3f extent = node.bmax - node.bmin;
    int axis = 0;
    if (extent.y > extent.x)
        axis = 1;
    if (extent.z > std::max(extent.x, extent.y))
        axis = 2;
    // The sum of both bounds is twice the centre, which sorts the same without a division.
    std::sort(items.begin() + begin, items.begin() + end,
              [axis](const DetailTriangleItem& a, const DetailTriangleItem& b)
              { return a.bmin[axis] + a.bmax[axis] < b.bmin[axis] + b.bmax[axis]; });
    // The range has at least two items here, so neither half is empty and the recursion ends.
    const int mid = begin + (end - begin) / 2;
    Subdivide(nodes, items, begin, mid);
    Subdivide(nodes, items, mid, end);
    // Known only when both halves are written. For two triangles there are three nodes, and the
    // root gets -(3 - 0 - 1) = -2.
    nodes[index].i = -(static_cast<int>(nodes.size()) - index - 1);
}

// Offers the triangles whose boxes meet the given one in x and z. The y of the bounds is not
// looked at, and a polygon without a tree offers everything, so callbacks must do their own exact
// test.
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMeshPoly& poly, const Vector3f& bmin, const Vector3f& bmax,
                       QueryDetailBVTreeCallback* callback)
{
    int batch[kQueryBatch];
    int count = 0;
    auto offer = [&](int triangle)
    {
        if (count == kQueryBatch)
        {
            callback->process(mesh, poly, batch, count);
            count = 0;
        }
        batch[count++] = triangle;
    };
    if (poly.nodeCount == 0)
    {
        for (int t = 0; t < poly.triCount; ++t)
            offer(poly.triBase + t);
    }
    else
    {
        const int end = poly.nodeBase + poly.nodeCount;
        for (int i = poly.nodeBase; i < end;)
        {
            const DetailMeshBVNode& node = mesh.nodes[i];
            const bool overlap = node.bmin.x <= bmax.x && node.bmax.x >= bmin.x && node.bmin.z <= bmax.z && node.bmax.z >= bmin.z;
            const bool leaf = node.i >= 0;
            // The leaf's number counts within the polygon, while callbacks expect numbers that
            // count through the whole mesh.
            if (leaf && overlap)
                offer(poly.triBase + node.i);
            if (overlap || leaf)
                ++i;
            else
                i += -node.i;
        }
    }
    // Hands over the last batch, which is usually not full.
    if (count > 0)
        callback->process(mesh, poly, batch, count);
}

// The 0.1 around the point lets one that rounding or welding has put just outside the polygon
// still find a triangle. If there is none, the point's own height comes back.
float PickDetailPolyHeight(const DetailMesh& mesh, int sourcePoly, const Vector3f& p)
{
    PickHeightCallback pick(p);
    const Vector3f bmin(p.x - 0.1f, p.y, p.z - 0.1f);
    const Vector3f bmax(p.x + 0.1f, p.y, p.z + 0.1f);
    QueryDetailBVTree(mesh, mesh.polys[sourcePoly], bmin, bmax, &pick);
    return pick.height;
}

// Gives each detail vertex one bit per outline edge it lies on, so count may not exceed 32. Corner
// 1 of a square lies on edges 0 and 1 and gets mask 3. Only x and z are compared.
void GetEdgeFlags(dynamic_array<uint32_t>& masks, const dynamic_array<Vector3f>& detailVertices, const Vector3f* polygon, int count)
{
    masks.clear();
    for (const Vector3f& v : detailVertices)
    {
        uint32_t mask = 0;
        for (int j = 0; j < count; ++j)
        {
            if (DistancePtSegSqr2D(XZ(v), XZ(polygon[j]), XZ(polygon[(j + 1) % count])) < kEdgeFlagDistanceSqr)
                mask |= 1u << j;
        }
        masks.push_back(mask);
    }
}

// GCC 12 fails on the tile's carving when it vectorises its loops at -O3 (an
// internal compiler error); the loops are short, so they stay scalar.
#if defined(__GNUC__) && !defined(__clang__)
#define ORVIK_CARVE_NO_VECTORIZE __attribute__((optimize("no-tree-vectorize")))
#else
#define ORVIK_CARVE_NO_VECTORIZE
#endif

namespace
{
// The detail hulls of every usable obstacle shape (a box or a capsule with
// finite values), grown by the agent's reach around its bounds.
ORVIK_CARVE_NO_VECTORIZE void BuildObstacleHulls(dynamic_array<DynamicMesh::DetailHull>& detailHulls, CarveScratch& work,
                                                 const DetailMesh& mesh, const SourceTile& tile, unsigned long count,
                                                 const NavMeshCarveData* shapes, float h, float r)
{
    const Vector3f& c = tile.centre;
    CarveHull planes(kMemTempAlloc);
    planes.reserve(64);
    for (unsigned long s = 0; s < count; ++s)
    {
        const NavMeshCarveData& shape = shapes[s];
        // One bad shape is skipped and the others still cut.
        if (!Finite(shape.position) || !Finite(shape.extents) || !Finite(shape.xAxis) || !Finite(shape.yAxis) || !Finite(shape.zAxis) ||
            !Finite(shape.bounds.m_Min) || !Finite(shape.bounds.m_Max))
            continue;
        bool built = false;
        if (shape.shape == kObstacleShapeBox)
            built = CalculateBoxHull(planes, shape, c, h, r);
        else if (shape.shape == kObstacleShapeCapsule)
            built = CalculateCapsuleHull(planes, shape, c, h, r);
        // A shape whose outline has no area blocks nothing.
        if (!built)
            continue;
        // The mesh is relative to the tile's centre, so the bounds have to be moved there too.
        Vector3f wmin = shape.bounds.m_Min - c;
        Vector3f wmax = shape.bounds.m_Max - c;
        wmin.x -= kCarveReach * r;
        wmin.z -= kCarveReach * r;
        wmax.x += kCarveReach * r;
        wmax.z += kCarveReach * r;
        // Downwards alone, because the hull reaches below the obstacle by the agent's height but
        // not above its top.
        wmin.y -= kCarveReach * h;
        BuildDetailHulls(detailHulls, work, mesh, tile, planes, wmin, wmax);
    }
}

// The height of each made polygon's vertices from the detail of the polygon
// it was cut from.
ORVIK_CARVE_NO_VECTORIZE void LiftCarvedVertices(DynamicMesh& dynamicMesh, const DetailMesh& mesh)
{
    // -1 marks a vertex that no made polygon uses; it keeps its source height. Where several made
    // polygons share a vertex, the last one decides, so they all get the same height and no step
    // opens between them.
    dynamic_array<int> vertexSource(dynamicMesh.VertCount(), -1, kMemTempAlloc);
    for (int p = 0; p < dynamicMesh.PolyCount(); ++p)
    {
        const DynamicMesh::Poly& poly = dynamicMesh.GetPoly(p);
        if (poly.status == 0)
            continue;
        for (int k = 0; k < poly.vertexCount; ++k)
            vertexSource[poly.vertexIds[k]] = dynamicMesh.GetData(p);
    }
    for (int v = 0; v < dynamicMesh.VertCount(); ++v)
    {
        if (vertexSource[v] != -1)
            dynamicMesh.GetVertex(v).y = PickDetailPolyHeight(mesh, vertexSource[v], dynamicMesh.GetVertex(v));
    }
}

// The detail vertices and triangles the carved tile needs: a kept polygon's
// source detail, a cut polygon's clipped detail, or a fan.
ORVIK_CARVE_NO_VECTORIZE void CountCarvedDetail(const DynamicMesh& dynamicMesh, const SourceTile& tile,
                                                const dynamic_array<ClippedDetailMesh>& clipped, const dynamic_array<int>& clippedOf,
                                                int& detailVertexCount, int& detailTriangleCount)
{
    // Must take the same three branches as WriteCarvedDetail: the blob is sized from these counts,
    // and one triangle more written there would run past its end. The counts are added to, so the
    // caller starts them at zero.
    const int polyCount = dynamicMesh.PolyCount();
    for (int p = 0; p < polyCount; ++p)
    {
        const DynamicMesh::Poly& poly = dynamicMesh.GetPoly(p);
        if (poly.status == 0)
        {
            const dtDetailMesh& detail = tile.sections.detailMeshes[dynamicMesh.GetData(p)];
            detailVertexCount += detail.vertexCount;
            detailTriangleCount += detail.triangleCount;
        }
        else if (clippedOf[p] != -1)
        {
            detailVertexCount += static_cast<int>(clipped[clippedOf[p]].vertices.size());
            detailTriangleCount += static_cast<int>(clipped[clippedOf[p]].indices.size() / 3);
        }
        else
            detailTriangleCount += poly.vertexCount - 2;
    }
}

// The carved polygons, an open edge on the tile's border given its border
// code.
ORVIK_CARVE_NO_VECTORIZE void WriteCarvedPolygons(dtPoly* outPolys, const DynamicMesh& dynamicMesh, const SourceTile& tile,
                                                  const dtTileHeader& header)
{
    const Vector3f& c = tile.centre;
    const int polyCount = dynamicMesh.PolyCount();
    for (int p = 0; p < polyCount; ++p)
    {
        const DynamicMesh::Poly& poly = dynamicMesh.GetPoly(p);
        dtPoly& out = outPolys[p];
        const dtPoly& from = tile.sections.polygons[dynamicMesh.GetData(p)];
        out.vertexCount = poly.vertexCount;
        out.area = from.area;
        // The flags are a single bit made from the area, not copied: area 3 gives 8.
        out.flags = 1u << from.area;
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            out.vertices[k] = poly.vertexIds[k];
            out.neighbours[k] = poly.neighbours[k];
            // Still 0 means that no polygon of this tile lies across the edge. It is either on the
            // tile's border or beside a cut, and BorderCode leaves the latter at 0.
            if (out.neighbours[k] == 0)
            {
                // The header's bounds are in world coordinates, so the centre is added back before
                // comparing.
                const Vector3f a = dynamicMesh.GetVertex(poly.vertexIds[k]) + c;
                const Vector3f b = dynamicMesh.GetVertex(poly.vertexIds[(k + 1) % poly.vertexCount]) + c;
                out.neighbours[k] = BorderCode(a, b, header);
            }
        }
    }
}

// Each carved polygon's detail: its source detail copied, a fan, or its
// clipped detail with the edge flags of its outline.
ORVIK_CARVE_NO_VECTORIZE void WriteCarvedDetail(dtDetailMesh* outDetail, float* outDetailVertices, uint16_t* outTris,
                                                const DynamicMesh& dynamicMesh, const SourceTile& tile,
                                                dynamic_array<ClippedDetailMesh>& clipped, const dynamic_array<int>& clippedOf,
                                                CarveScratch& work)
{
    const Vector3f& c = tile.centre;
    const int polyCount = dynamicMesh.PolyCount();
    // Where the next polygon's detail starts; both move on by what each polygon wrote.
    uint32_t vertexBase = 0;
    uint32_t triangleBase = 0;
    dynamic_array<uint32_t> masks(kMemTempAlloc);
    masks.reserve(work.points.capacity());
    Vector3f outline[DynamicMesh::kMaxVertices];
    for (int p = 0; p < polyCount; ++p)
    {
        const DynamicMesh::Poly& poly = dynamicMesh.GetPoly(p);
        dtDetailMesh& out = outDetail[p];
        uint16_t* tris = outTris + 4 * triangleBase;
        if (poly.status == 0)
        {
            const dtDetailMesh& detail = tile.sections.detailMeshes[dynamicMesh.GetData(p)];
            out.firstVertex = vertexBase;
            out.firstTriangle = triangleBase;
            out.vertexCount = detail.vertexCount;
            out.triangleCount = detail.triangleCount;
            // The source's detail is in world coordinates already and its triangle indices count
            // within the polygon, so plain copies will do: 12 bytes a vertex, 8 a triangle.
            std::memcpy(outDetailVertices + 3 * vertexBase, tile.sections.detailVertices + 3 * detail.firstVertex,
                        12 * static_cast<size_t>(detail.vertexCount));
            std::memcpy(tris, tile.sections.detailTriangles + 4 * detail.firstTriangle, 8 * static_cast<size_t>(detail.triangleCount));
        }
        else if (clippedOf[p] == -1)
        {
            const int n = poly.vertexCount - 2;
            // With a count of 0 the first vertex has no meaning, and vertexBase does not move.
            out.firstVertex = 0;
            out.vertexCount = 0;
            out.firstTriangle = triangleBase;
            out.triangleCount = static_cast<uint16_t>(n);
            WriteFan(tris, n);
        }
        else
        {
            ClippedDetailMesh& m = clipped[clippedOf[p]];
            for (int k = 0; k < poly.vertexCount; ++k)
                outline[k] = dynamicMesh.GetVertex(poly.vertexIds[k]);
            // Outline and vertices are both still relative to the centre here, as the distance
            // test needs; the centre is added when the vertices are written.
            GetEdgeFlags(masks, m.vertices, outline, poly.vertexCount);
            out.firstVertex = vertexBase;
            out.firstTriangle = triangleBase;
            out.vertexCount = static_cast<uint16_t>(m.vertices.size());
            out.triangleCount = static_cast<uint16_t>(m.indices.size() / 3);
            for (size_t v = 0; v < m.vertices.size(); ++v)
            {
                const Vector3f w = m.vertices[v] + c;
                float* dst = outDetailVertices + 3 * (vertexBase + v);
                dst[0] = w.x;
                dst[1] = w.y;
                dst[2] = w.z;
            }
            WriteClippedTriangles(tris, m.indices, masks, poly.vertexCount);
        }
        vertexBase += out.vertexCount;
        triangleBase += out.triangleCount;
    }
}

} // namespace

// On kCarveTileNew with data the caller owns the bytes, which come from dtAlloc; without data
// nothing of the tile is left, or there was no memory. The other results leave the data null. The
// source is not written to here, and nothing outside the arguments is shared, so tiles can be
// carved in parallel.
ORVIK_CARVE_NO_VECTORIZE int CarveNavMeshTile(unsigned char** outData, int* outSize, const unsigned char* source, int sourceSize,
                                              unsigned long count, const NavMeshCarveData* shapes, float walkableHeight,
                                              float walkableRadius, float tileSize)
{
    *outData = nullptr;
    *outSize = 0;
    if (count == 0)
        return kCarveTileRestore;
    if (source == nullptr || sourceSize < static_cast<int>(sizeof(dtTileHeader)))
        return kCarveTileBadSource;
    dtTileHeader peek;
    // Copied out so that magic and version can be judged before the blob is read as a tile.
    std::memcpy(&peek, source, sizeof(peek));
    if (peek.magic != kNavMeshTileMagic || peek.version != kNavMeshTileVersion)
        return kCarveTileBadSource;
    // The source was checked when it was added; a blob that does not read
    // as a tile now is refused the same way.
    SourceTile tile;
    if (NavStatusFailed(CheckNavMeshTileData(const_cast<unsigned char*>(source), sourceSize, tile.sections)))
        return kCarveTileBadSource;
    const dtTileHeader& header = *tile.sections.header;
    const Vector3f bmin(header.boundsMin), bmax(header.boundsMax);
    tile.centre = (bmin + bmax) * 0.5f;
    const Vector3f& c = tile.centre;

    DetailMesh mesh;
    BuildDetailMesh(mesh, tile.sections, tile.centre);

    const float h = walkableHeight;
    const float r = walkableRadius;
    CarveScratch work(header.polygonCount);
    dynamic_array<DynamicMesh::DetailHull> detailHulls(kMemTempAlloc);
    // A first guess of two islands per shape, capped so that many shapes do not reserve too much.
    detailHulls.reserve(std::min<size_t>(2 * count, 256));
    BuildObstacleHulls(detailHulls, work, mesh, tile, count, shapes, h, r);
    // The weld distance grows with the tile: a size of 64 gives about 0.0039.
    const float tolerance = tileSize * 6.103515625e-05f;
    DynamicMesh dynamicMesh(tolerance);
    // Room for what the cuts usually add.
    dynamicMesh.Reserve(header.vertexCount + header.vertexCount / 2 + 64, header.polygonCount + header.polygonCount / 2 + 64);
    // The vertices go in by their source order, as the polygons below refer to them by source
    // index.
    for (int v = 0; v < header.vertexCount; ++v)
        dynamicMesh.AddVertex(Vector3f(tile.sections.vertices + 3 * v) - c);
    for (int p = 0; p < header.polygonCount; ++p)
    {
        const dtPoly& poly = tile.sections.polygons[p];
        // The source index p goes along as the polygon's data; GetData returns it for each piece,
        // and that is how pieces find their area and detail.
        dynamicMesh.AddPolygon(poly.vertices, p, poly.vertexCount);
    }
    // False means that the shapes changed nothing, so the source can serve as it is.
    if (!dynamicMesh.ClipPolys(detailHulls))
        return kCarveTileRestore;
    // Everything was cut away: the result is new but has no data, and the scheduler drops the
    // tile.
    if (dynamicMesh.PolyCount() == 0)
        return kCarveTileNew;
    // The mesh's 16-bit vertex ids and 15-bit neighbour codes must name
    // every vertex and polygon.
    if (dynamicMesh.VertCount() > kMaxCarvedVertices || dynamicMesh.PolyCount() > kMaxCarvedPolygons)
        return kCarveTileRestore;

    LiftCarvedVertices(dynamicMesh, mesh);
    dynamicMesh.FindNeighbors();
    // Asked again, because the clean-up in FindNeighbors may have left no polygon.
    if (dynamicMesh.PolyCount() == 0)
        return kCarveTileNew;
    // A polygon kept as added whose outline the clean-up changed can no
    // longer use its source detail: it is treated as made.
    for (int p = 0; p < dynamicMesh.PolyCount(); ++p)
    {
        DynamicMesh::Poly& poly = dynamicMesh.GetPoly(p);
        if (poly.status == 0 && poly.vertexCount != tile.sections.polygons[dynamicMesh.GetData(p)].vertexCount)
            poly.status = 1;
    }

    dynamic_array<ClippedDetailMesh> clipped(kMemTempAlloc);
    // Must follow the loop above, since the status decides which polygons get their detail
    // clipped.
    ClipDetailMeshes(clipped, work, mesh, dynamicMesh, tolerance);
    const int polyCount = dynamicMesh.PolyCount();
    // For each polygon its place in clipped; -1 sends a made polygon to the fan.
    dynamic_array<int> clippedOf(polyCount, -1, kMemTempAlloc);
    for (size_t i = 0; i < clipped.size(); ++i)
    {
        const ClippedDetailMesh& m = clipped[i];
        const int n = dynamicMesh.GetPoly(m.poly).vertexCount;
        // A detail mesh the format cannot index falls back to a fan.
        if (!m.indices.empty() && m.vertices.size() + n <= 0xffff && m.indices.size() / 3 <= 0xffff)
            clippedOf[m.poly] = static_cast<int>(i);
    }

    int detailVertexCount = 0;
    int detailTriangleCount = 0;
    CountCarvedDetail(dynamicMesh, tile, clipped, clippedOf, detailVertexCount, detailTriangleCount);
    const int vertexCount = dynamicMesh.VertCount();
    // The parts lie back to back: header, vertices, polygons of 32 bytes, detail records of 12,
    // detail vertices, detail triangles of 8. Four vertices and one square polygon filled by a fan
    // take 48 + 32 + 12 + 0 + 16 = 108 bytes after the header.
    const size_t size = sizeof(dtTileHeader) + 12 * static_cast<size_t>(vertexCount) + 32 * static_cast<size_t>(polyCount) +
                        12 * static_cast<size_t>(polyCount) + 12 * static_cast<size_t>(detailVertexCount) +
                        8 * static_cast<size_t>(detailTriangleCount);
    unsigned char* data = static_cast<unsigned char*>(dtAlloc(size));
    if (data == nullptr)
        return kCarveTileNew;
    // Clears the corner and neighbour places that polygons with fewer corners do not fill.
    std::memset(data, 0, size);
    dtTileHeader* outHeader = reinterpret_cast<dtTileHeader*>(data);
    float* outVertices = reinterpret_cast<float*>(data + sizeof(dtTileHeader));
    // The order here must match the size above. The 16-bit triangles come last, so the 32-bit
    // parts before them stay aligned.
    dtPoly* outPolys = reinterpret_cast<dtPoly*>(outVertices + 3 * vertexCount);
    dtDetailMesh* outDetail = reinterpret_cast<dtDetailMesh*>(outPolys + polyCount);
    float* outDetailVertices = reinterpret_cast<float*>(outDetail + polyCount);
    uint16_t* outTris = reinterpret_cast<uint16_t*>(outDetailVertices + 3 * detailVertexCount);

    for (int v = 0; v < vertexCount; ++v)
    {
        const Vector3f w = dynamicMesh.GetVertex(v) + c;
        outVertices[3 * v + 0] = w.x;
        outVertices[3 * v + 1] = w.y;
        outVertices[3 * v + 2] = w.z;
    }
    WriteCarvedPolygons(outPolys, dynamicMesh, tile, header);
    WriteCarvedDetail(outDetail, outDetailVertices, outTris, dynamicMesh, tile, clipped, clippedOf, work);
    *outHeader = header;
    // The header is the source's, with its bounds and place; what describes the contents is
    // replaced.
    outHeader->polygonCount = polyCount;
    outHeader->vertexCount = vertexCount;
    outHeader->detailMeshCount = polyCount;
    outHeader->detailVertexCount = detailVertexCount;
    outHeader->detailTriangleCount = detailTriangleCount;
    // The blob has no section for a tree, so the source's node count must not survive in the
    // copied header.
    outHeader->bvNodeCount = 0;
    *outData = data;
    *outSize = static_cast<int>(size);
    return kCarveTileNew;
}

// Finds each face of the hull by laying a large square on its plane and clipping it by all the
// other planes. Lines are added in pairs of points, in world coordinates as the centre passed is
// the origin. A shape that is not a capsule is drawn as a box.
void CalculateHullWireMesh(dynamic_array<Vector3f>& lines, const NavMeshCarveData& shape, float height, float radius)
{
    CarveHull planes(kMemTempAlloc);
    const Vector3f origin(0.0f, 0.0f, 0.0f);
    const bool built = shape.shape == kObstacleShapeCapsule ? CalculateCapsuleHull(planes, shape, origin, height, radius)
                                                            : CalculateBoxHull(planes, shape, origin, height, radius);
    if (!built)
        return;
    // Half the side of that square, tied to the shape's bounds so that it scales with the shape.
    const float size = 4.0f * Magnitude(shape.bounds.m_Max - shape.bounds.m_Min);
    DynamicMesh::Polygon square(kMemTempAlloc);
    DynamicMesh::Polygon scratch(kMemTempAlloc);
    for (size_t i = 0; i < planes.size(); ++i)
    {
        const Vector3f& n = planes[i].normal;
        // The plane of an edge without length has no face.
        if (SqrMagnitude(n) == 0.0f)
            continue;
        // The shape's position dropped straight onto the plane, which keeps the square near the
        // hull.
        const Vector3f centre = shape.position - n * PlaneDistance(planes[i], shape.position);
        // Must not be nearly parallel to the normal, or the cross product below would vanish; an
        // almost vertical normal therefore takes the x axis.
        const Vector3f side = std::fabs(n.y) < 0.9f ? Vector3f(0.0f, 1.0f, 0.0f) : Vector3f(1.0f, 0.0f, 0.0f);
        const Vector3f u = Normalize(Cross(n, side)) * size;
        const Vector3f v = Normalize(Cross(n, u)) * size;
        square.clear();
        square.push_back(centre - u - v);
        square.push_back(centre - u + v);
        square.push_back(centre + u + v);
        square.push_back(centre + u - v);
        for (size_t j = 0; j < planes.size() && !square.empty(); ++j)
        {
            // The square lies on its own plane, where rounding could make the clipping take it
            // away.
            if (j == i)
                continue;
            const int result = SplitPolyByPlane(scratch, square, planes[j]);
            if (result == 1)
                square.clear();
            else if (result == 0)
                square.swap(scratch);
        }
        // The last corner joins the first again, so a face of four corners adds eight points.
        for (size_t k = 0; k < square.size(); ++k)
        {
            lines.push_back(square[k]);
            lines.push_back(square[(k + 1) % square.size()]);
        }
    }
}
