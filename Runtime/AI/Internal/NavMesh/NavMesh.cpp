#include "Runtime/AI/Internal/NavMesh/NavMesh.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"

namespace
{
const int kNoIndex = -1;
const int kTileLookupSize = 1024;
// Points of one border edge: the edge's ends and detail vertices on it.
const int kMaxEdgeListPoints = 64;
const int kMaxEdgeDetailPoints = 16;
const int kMaxConnectingPolys = 4;
// Distances along and across a border edge within which detail vertices lie
// on it, and edges of two tiles meet.
const float kEdgeOnLineDistanceSqr = 0.0001f;
const float kEdgeEndFraction = 0.0001f;
const float kBorderEdgeTolerance = 0.01f;
// A neighbour's edges on the border facing a new tile: its polygon and edge,
// the edge's coordinate across the border and its ends along it.
struct BorderEdge
{
    int polygon;
    int edge;
    float coordinate;
    float lo;
    float hi;
};
const int kStackBorderEdges = 128;

struct CellOffset
{
    int dx;
    int dy;
};
// By side code 0-7.
const CellOffset kNeighbourCellOffsets[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// NaN becomes the lower limit.
float ClampNavFloat(float v, float lo, float hi)
{
    if (!(v >= lo))
        return lo;
    if (!(v <= hi))
        return hi;
    return v;
}

uint32_t TileBucketOf(int x, int y, int mask)
{
    return (static_cast<uint32_t>(x) * 0x8DA6B343u + static_cast<uint32_t>(y) * 0xD8163841u) & static_cast<uint32_t>(mask);
}

float SqrNav(float v)
{
    return v * v;
}

float DistanceSqr3(const float* a, const float* b)
{
    return SqrNav(a[0] - b[0]) + SqrNav(a[1] - b[1]) + SqrNav(a[2] - b[2]);
}

// Squared horizontal (x, z) distance from a point to the segment PQ.
float DistancePointSegmentSqrXZ(const float* pt, const float* p, const float* q)
{
    const float qx = q[0] - p[0];
    const float qz = q[2] - p[2];
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[2];
    const float length = qx * qx + qz * qz;
    float t = qx * dx + qz * dz;
    if (length > 0.0f)
        t /= length;
    t = ClampNavFloat(t, 0.0f, 1.0f);
    dx = p[0] + t * qx - pt[0];
    dz = p[2] + t * qz - pt[2];
    return dx * dx + dz * dz;
}

float DistancePointSegmentSqr3(const float* pt, const float* p, const float* q)
{
    float d[3];
    float w[3];
    for (int i = 0; i < 3; ++i)
    {
        d[i] = q[i] - p[i];
        w[i] = pt[i] - p[i];
    }
    const float length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    float t = d[0] * w[0] + d[1] * w[1] + d[2] * w[2];
    if (length > 0.0f)
        t /= length;
    t = ClampNavFloat(t, 0.0f, 1.0f);
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = p[i] + t * d[i];
    return DistanceSqr3(pt, c);
}

// The point of triangle abc closest to p, by the triangle's Voronoi regions.
void ClosestPointOnTriangle(const float* p, const float* a, const float* b, const float* c, float* out)
{
    float ab[3], ac[3], ap[3];
    for (int i = 0; i < 3; ++i)
    {
        ab[i] = b[i] - a[i];
        ac[i] = c[i] - a[i];
        ap[i] = p[i] - a[i];
    }
    auto dot = [](const float* u, const float* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    auto set = [out](const float* base, const float* dir1, float s, const float* dir2, float t)
    {
        for (int i = 0; i < 3; ++i)
            out[i] = base[i] + s * dir1[i] + t * (dir2 != nullptr ? dir2[i] : 0.0f);
    };
    const float d1 = dot(ab, ap);
    const float d2 = dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        std::memcpy(out, a, 3 * sizeof(float));
        return;
    }
    float bp[3];
    for (int i = 0; i < 3; ++i)
        bp[i] = p[i] - b[i];
    const float d3 = dot(ab, bp);
    const float d4 = dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        std::memcpy(out, b, 3 * sizeof(float));
        return;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        const float v = d1 - d3 != 0.0f ? d1 / (d1 - d3) : 0.0f;
        set(a, ab, v, nullptr, 0.0f);
        return;
    }
    float cp[3];
    for (int i = 0; i < 3; ++i)
        cp[i] = p[i] - c[i];
    const float d5 = dot(ab, cp);
    const float d6 = dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        std::memcpy(out, c, 3 * sizeof(float));
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        const float w = d2 - d6 != 0.0f ? d2 / (d2 - d6) : 0.0f;
        set(a, ac, w, nullptr, 0.0f);
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
    {
        const float denominator = (d4 - d3) + (d5 - d6);
        const float w = denominator != 0.0f ? (d4 - d3) / denominator : 0.0f;
        float bc[3];
        for (int i = 0; i < 3; ++i)
            bc[i] = c[i] - b[i];
        set(b, bc, w, nullptr, 0.0f);
        return;
    }
    const float sum = va + vb + vc;
    if (!(sum != 0.0f))
    {
        std::memcpy(out, a, 3 * sizeof(float));
        return;
    }
    const float denominator = 1.0f / sum;
    set(a, ab, vb * denominator, ac, vc * denominator);
}

struct EdgePoint
{
    float t;
    float position[3];
};

// An edge's points as (u, height) pairs along its border.
struct EdgeSlabs
{
    int count;
    float u[kMaxEdgeDetailPoints];
    float y[kMaxEdgeDetailPoints];
};

// A point of one polygon's detail surface.
const float* DetailTriangleVertex(const dtMeshTile& tile, const dtPoly& poly, const dtDetailMesh& detail, uint16_t index)
{
    if (index < poly.vertexCount)
        return &tile.vertices[3 * static_cast<size_t>(poly.vertices[index])];
    return &tile.detailVertices[3 * (static_cast<size_t>(detail.firstVertex) + index - poly.vertexCount)];
}

// The edge's ends and the polygon's detail vertices that lie on it, in order
// along the edge, thinned to `maxPoints` by dropping the interior points
// that bend the line least.
int GetPolyEdgeDetailPoints(const dtMeshTile& tile, int polyIndex, int edge, EdgePoint* out, int maxPoints)
{
    const dtPoly& poly = tile.polygons[polyIndex];
    const float* p = &tile.vertices[3 * static_cast<size_t>(poly.vertices[edge])];
    const float* q = &tile.vertices[3 * static_cast<size_t>(poly.vertices[(edge + 1) % poly.vertexCount])];
    const float length = std::sqrt(SqrNav(q[0] - p[0]) + SqrNav(q[2] - p[2]));

    EdgePoint points[kMaxEdgeListPoints];
    int count = 2;
    points[0].t = 0.0f;
    std::memcpy(points[0].position, p, 3 * sizeof(float));
    points[1].t = 1.0f;
    std::memcpy(points[1].position, q, 3 * sizeof(float));

    const dtDetailMesh& detail = tile.detailMeshes[polyIndex];
    for (int k = 0; k < detail.vertexCount && count < kMaxEdgeListPoints; ++k)
    {
        const float* v = &tile.detailVertices[3 * (static_cast<size_t>(detail.firstVertex) + k)];
        if (DistancePointSegmentSqrXZ(v, p, q) >= kEdgeOnLineDistanceSqr)
            continue;
        const float t = length > 0.0f ? std::sqrt(SqrNav(v[0] - p[0]) + SqrNav(v[2] - p[2])) / length : 0.0f;
        if (t < kEdgeEndFraction || t > 1.0f - kEdgeEndFraction)
            continue;
        int at = 0;
        while (at < count && points[at].t < t)
            ++at;
        for (int i = count; i > at; --i)
            points[i] = points[i - 1];
        points[at].t = t;
        std::memcpy(points[at].position, v, 3 * sizeof(float));
        ++count;
    }
    while (count > maxPoints && count > 2)
    {
        int weakest = 1;
        float weakestDistance = FLT_MAX;
        for (int i = 1; i + 1 < count; ++i)
        {
            const float d = DistancePointSegmentSqr3(points[i].position, points[i - 1].position, points[i + 1].position);
            if (d < weakestDistance)
            {
                weakestDistance = d;
                weakest = i;
            }
        }
        for (int i = weakest; i + 1 < count; ++i)
            points[i] = points[i + 1];
        --count;
    }
    std::copy(points, points + count, out);
    return count;
}

// The coordinate along a border edge of the side, -1 for a diagonal side.
int AlongAxisOfSide(int side)
{
    if (side == kNavMeshSidePosX || side == kNavMeshSideNegX)
        return 2;
    if (side == kNavMeshSidePosZ || side == kNavMeshSideNegZ)
        return 0;
    return -1;
}

// (u, height) pairs of an edge's points with u increasing; zeros for a
// diagonal side.
void MakeEdgeSlabs(const EdgePoint* points, int count, int side, float* u, float* y)
{
    const int axis = AlongAxisOfSide(side);
    if (axis < 0)
    {
        std::fill(u, u + count, 0.0f);
        std::fill(y, y + count, 0.0f);
        return;
    }
    const bool forward = points[count - 1].position[axis] > points[0].position[axis];
    for (int i = 0; i < count; ++i)
    {
        const EdgePoint& point = points[forward ? i : count - 1 - i];
        u[i] = point.position[axis];
        y[i] = point.position[1];
    }
}

float SlabHeightAt(const float* u, const float* y, int segment, float at)
{
    return y[segment] + (y[segment + 1] - y[segment]) * (at - u[segment]) / (u[segment + 1] - u[segment]);
}

struct QuantizedBox
{
    int lo[3];
    int hi[3];
};

// The query box in a tile's BV units, as the BV walk compares it.
QuantizedBox QuantizeQueryBox(const dtTileHeader& header, const float* qmin, const float* qmax)
{
    QuantizedBox box;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float lo = ClampNavFloat(qmin[axis], header.boundsMin[axis], header.boundsMax[axis]) - header.boundsMin[axis];
        const float hi = ClampNavFloat(qmax[axis], header.boundsMin[axis], header.boundsMax[axis]) - header.boundsMin[axis];
        box.lo[axis] = static_cast<int>(header.quantizationFactor * lo) & 0xFFFE;
        box.hi[axis] = static_cast<int>(header.quantizationFactor * hi + 1.0f) | 1;
    }
    return box;
}

bool OverlapsNode(const QuantizedBox& box, const dtTileBVNode& node)
{
    // All six tests, without a branch between them.
    bool overlap = true;
    for (int axis = 0; axis < 3; ++axis)
        overlap = overlap & (box.lo[axis] <= node.quantizedMax[axis]) & (box.hi[axis] >= node.quantizedMin[axis]);
    return overlap;
}

// The bounds of a polygon's outline vertices.
void PolygonVertexBounds(const dtPoly& poly, const float* vertices, float* lo, float* hi)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        lo[axis] = FLT_MAX;
        hi[axis] = -FLT_MAX;
    }
    for (int k = 0; k < poly.vertexCount; ++k)
    {
        const float* v = &vertices[3 * static_cast<size_t>(poly.vertices[k])];
        for (int axis = 0; axis < 3; ++axis)
        {
            lo[axis] = std::min(lo[axis], v[axis]);
            hi[axis] = std::max(hi[axis], v[axis]);
        }
    }
}

// A tile without BV nodes: whether the bounds of polygon p's vertices meet the
// query box.
bool PolygonOverlapsBox(const dtMeshTile& tile, int p, const float* qmin, const float* qmax)
{
    float lo[3], hi[3];
    PolygonVertexBounds(tile.polygons[p], tile.vertices, lo, hi);
    bool overlap = true;
    for (int axis = 0; axis < 3; ++axis)
        overlap = overlap && qmin[axis] <= hi[axis] && qmax[axis] >= lo[axis];
    return overlap;
}

// floor for a value well inside the range of int64_t.
int64_t FloorToInt(double v)
{
    const int64_t truncated = static_cast<int64_t>(v);
    return truncated - (static_cast<double>(truncated) > v ? 1 : 0);
}

// The nodes a BV node's subtree holds, itself included.
int NodeSpan(const dtTileBVNode& node)
{
    return node.index >= 0 ? 1 : -node.index;
}

// The deepest BV tree the nearest search descends (its stack holds one
// entry more than the depth).
const int kMaxNestedBVDepth = 48;

// Whether the nodes nest: every internal node's span split exactly into at
// most two children's spans, the top level into its nodes' spans, no deeper
// than kMaxNestedBVDepth.
bool BVNodesNest(const dtTileBVNode* nodes, int count)
{
    int ends[kMaxNestedBVDepth + 1];
    int depth = 0;
    for (int n = 0; n < count; ++n)
    {
        while (depth > 0 && ends[depth - 1] <= n)
            --depth;
        const int span = NodeSpan(nodes[n]);
        const int end = depth > 0 ? ends[depth - 1] : count;
        if (span > end - n)
            return false;
        if (nodes[n].index >= 0)
            continue;
        int children = 0;
        for (int c = n + 1; c < n + span; c += NodeSpan(nodes[c]))
        {
            if (NodeSpan(nodes[c]) > n + span - c || ++children > 2)
                return false;
        }
        if (depth == kMaxNestedBVDepth)
            return false;
        ends[depth++] = n + span;
    }
    return true;
}

void UniteBounds(float* into, const float* other)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        into[axis] = std::min(into[axis], other[axis]);
        into[3 + axis] = std::max(into[3 + axis], other[3 + axis]);
    }
}

// One polygon's search bounds: its outline in x and z, its detail
// triangles' corners in y (any y without detail triangles), each widened
// beyond what rounding in the projection and in the height's slack can put
// outside.
void PolygonSearchBounds(const NavMeshTileSections& s, int p, float* out)
{
    const dtDetailMesh& detail = s.detailMeshes[p];
    float lo[3], hi[3];
    PolygonVertexBounds(s.polygons[p], s.vertices, lo, hi);
    for (uint32_t k = 0; k < detail.vertexCount; ++k)
    {
        const float y = s.detailVertices[3 * (static_cast<size_t>(detail.firstVertex) + k) + 1];
        lo[1] = std::min(lo[1], y);
        hi[1] = std::max(hi[1], y);
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        const float magnitude = std::max(std::fabs(lo[axis]), std::fabs(hi[axis]));
        float margin = 1e-5f * magnitude + 1e-20f;
        if (axis == 1)
            margin += 1e-3f * (hi[axis] - lo[axis]);
        out[axis] = lo[axis] - margin;
        out[3 + axis] = hi[axis] + margin;
    }
    if (detail.triangleCount == 0)
    {
        out[1] = -std::numeric_limits<float>::infinity();
        out[4] = std::numeric_limits<float>::infinity();
    }
}

// Fills a tile's search bounds (the layout of dtMeshTile::searchBounds);
// whether its BV nodes nest.
bool MakeSearchBounds(const NavMeshTileSections& s, float* bounds)
{
    const int polygonCount = s.header->polygonCount;
    float* tileBounds = bounds;
    for (int axis = 0; axis < 3; ++axis)
    {
        tileBounds[axis] = FLT_MAX;
        tileBounds[3 + axis] = -FLT_MAX;
    }
    float* entries = bounds + 6;
    if (s.bvNodes == nullptr)
    {
        for (int p = 0; p < polygonCount; ++p)
        {
            PolygonSearchBounds(s, p, &entries[6 * static_cast<size_t>(p)]);
            UniteBounds(tileBounds, &entries[6 * static_cast<size_t>(p)]);
        }
        return false;
    }
    for (int p = 0; p < polygonCount; ++p)
    {
        float polygon[6];
        PolygonSearchBounds(s, p, polygon);
        UniteBounds(tileBounds, polygon);
    }
    const int count = s.header->bvNodeCount;
    const bool nests = BVNodesNest(s.bvNodes, count);
    // Children follow their parent, so a walk from the last node sees every
    // child before its parent.
    for (int n = count - 1; n >= 0; --n)
    {
        float* entry = &entries[6 * static_cast<size_t>(n)];
        const dtTileBVNode& node = s.bvNodes[n];
        if (node.index >= 0)
        {
            PolygonSearchBounds(s, node.index, entry);
            continue;
        }
        // Without nesting an internal node bounds nothing the walk uses.
        std::copy(tileBounds, tileBounds + 6, entry);
        if (!nests)
            continue;
        for (int axis = 0; axis < 3; ++axis)
        {
            entry[axis] = FLT_MAX;
            entry[3 + axis] = -FLT_MAX;
        }
        for (int c = n + 1; c < n + NodeSpan(node); c += NodeSpan(s.bvNodes[c]))
            UniteBounds(entry, &entries[6 * static_cast<size_t>(c)]);
    }
    return nests;
}

// A polygon's height when its outline and detail vertices all lie at one
// height (not -0, within kFlatHeightReach in x and z) and it has detail
// triangles, else NaN.
float FlatHeight(const NavMeshTileSections& s, int p)
{
    const dtPoly& poly = s.polygons[p];
    const dtDetailMesh& detail = s.detailMeshes[p];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    if (detail.triangleCount == 0)
        return nan;
    const float height = s.vertices[3 * static_cast<size_t>(poly.vertices[0]) + 1];
    if (height == 0.0f && std::signbit(height))
        return nan;
    auto same = [&](const float* v) {
        return std::memcmp(&v[1], &height, sizeof(float)) == 0 && std::fabs(v[0]) <= kFlatHeightReach &&
               std::fabs(v[2]) <= kFlatHeightReach;
    };
    for (int k = 0; k < poly.vertexCount; ++k)
    {
        if (!same(&s.vertices[3 * static_cast<size_t>(poly.vertices[k])]))
            return nan;
    }
    for (uint32_t k = 0; k < detail.vertexCount; ++k)
    {
        if (!same(&s.detailVertices[3 * (static_cast<size_t>(detail.firstVertex) + k)]))
            return nan;
    }
    return height;
}

// A coordinate's column (or row) in a tile's point grid; never smaller for
// a larger coordinate, so a box holding a point reaches the point's square.
int PointGridColumn(float v, float origin, float scale, int side)
{
    const float t = (v - origin) * scale;
    if (!(t > 0.0f))
        return 0;
    return t >= static_cast<float>(side) ? side - 1 : static_cast<int>(t);
}

// How far beyond its bounds an entry is listed: a centre outside the
// widened bounds lies far enough from them that its squared distance to
// them is not 0.
const float kPointGridWidening = 1e-20f;
// The largest grid side, and how many items per entry a grid may hold.
const int kMaxPointGridSide = 64;
const size_t kPointGridItemsPerEntry = 16;

struct PointGrid
{
    uint32_t* block = nullptr;
    dtPointGridItem* items = nullptr;
    float origin[2] = {0.0f, 0.0f};
    float scale = 0.0f;
    int side = 0;
};

// Whether every BV leaf lies inside each node above it, so that a leaf
// overlapping a box means its subtree's walk reaches it.
bool LeavesInsideTheirNodes(const dtTileBVNode* nodes, int count)
{
    struct Above
    {
        int end;
        int lo[3];
        int hi[3];
    };
    Above stack[kMaxNestedBVDepth + 1];
    int depth = 0;
    for (int n = 0; n < count; ++n)
    {
        while (depth > 0 && stack[depth - 1].end <= n)
            --depth;
        const dtTileBVNode& node = nodes[n];
        if (node.index >= 0)
        {
            for (int axis = 0; axis < 3 && depth > 0; ++axis)
            {
                if (node.quantizedMin[axis] < stack[depth - 1].lo[axis] || node.quantizedMax[axis] > stack[depth - 1].hi[axis])
                    return false;
            }
            continue;
        }
        if (depth == kMaxNestedBVDepth + 1)
            return false;
        Above above = {n + NodeSpan(node), {0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}};
        for (int axis = 0; axis < 3; ++axis)
        {
            above.lo[axis] = std::max<int>(depth > 0 ? stack[depth - 1].lo[axis] : 0, node.quantizedMin[axis]);
            above.hi[axis] = std::min<int>(depth > 0 ? stack[depth - 1].hi[axis] : 0xFFFF, node.quantizedMax[axis]);
        }
        stack[depth++] = above;
    }
    return true;
}

// A tile's point grid (see dtMeshTile::pointGrid), or an empty one.
PointGrid MakePointGrid(const NavMeshTileSections& s, const float* bounds, bool nests)
{
    PointGrid grid;
    const int count = s.bvNodes != nullptr ? s.header->bvNodeCount : s.header->polygonCount;
    if (count <= 0 || (s.bvNodes != nullptr && (!nests || !LeavesInsideTheirNodes(s.bvNodes, count))))
        return grid;
    const float* entries = bounds + 6;
    auto isEntry = [&](int e) { return s.bvNodes == nullptr || s.bvNodes[e].index >= 0; };
    int listed = 0;
    for (int e = 0; e < count; ++e)
        listed += isEntry(e) ? 1 : 0;
    if (listed == 0)
        return grid;
    int side = 1;
    while (side < kMaxPointGridSide && side * side < listed)
        ++side;
    const float extent[2] = {bounds[3] - bounds[0], bounds[5] - bounds[2]};
    const float longest = std::max(extent[0], extent[1]);
    const float scale = std::isfinite(longest) && longest > 0.0f ? static_cast<float>(side) / longest : 0.0f;
    if (!std::isfinite(scale))
        return grid;
    grid.origin[0] = bounds[0];
    grid.origin[1] = bounds[2];
    grid.scale = scale;
    grid.side = side;
    auto span = [&](int e, int axis, int* first, int* last)
    {
        const float* b = &entries[6 * static_cast<size_t>(e)];
        const int k = axis == 0 ? 0 : 1;
        *first = PointGridColumn(b[axis] - kPointGridWidening, grid.origin[k], scale, side);
        *last = PointGridColumn(b[3 + axis] + kPointGridWidening, grid.origin[k], scale, side);
    };
    // Each listed entry with the squares its widened bounds cover.
    auto eachEntrySpan = [&](auto&& visit)
    {
        for (int e = 0; e < count; ++e)
        {
            if (!isEntry(e))
                continue;
            int x0, x1, z0, z1;
            span(e, 0, &x0, &x1);
            span(e, 2, &z0, &z1);
            visit(e, x0, x1, z0, z1);
        }
    };
    const size_t squares = static_cast<size_t>(side) * static_cast<size_t>(side);
    size_t items = 0;
    eachEntrySpan([&](int, int x0, int x1, int z0, int z1)
                  { items += static_cast<size_t>(x1 - x0 + 1) * static_cast<size_t>(z1 - z0 + 1); });
    if (items > kPointGridItemsPerEntry * static_cast<size_t>(listed) + squares)
        return PointGrid();
    // The starts, then the items from a multiple of their size on.
    const size_t startWords = (squares + 1 + 7) & ~static_cast<size_t>(7);
    static_assert(sizeof(dtPointGridItem) == 8 * sizeof(uint32_t), "an item takes eight words");
    uint32_t* block = static_cast<uint32_t*>(dtAlloc(sizeof(uint32_t) * startWords + sizeof(dtPointGridItem) * items));
    if (block == nullptr)
        return PointGrid();
    dtPointGridItem* placed = reinterpret_cast<dtPointGridItem*>(block + startWords);
    // Counts, then starts, then the items in entry order.
    std::fill(block, block + squares + 1, 0u);
    for (int pass = 0; pass < 2; ++pass)
    {
        eachEntrySpan(
            [&](int e, int x0, int x1, int z0, int z1)
            {
                for (int z = z0; z <= z1; ++z)
                {
                    for (int x = x0; x <= x1; ++x)
                    {
                        const size_t square = static_cast<size_t>(z) * side + x;
                        if (pass == 0)
                            ++block[square + 1];
                        else
                        {
                            dtPointGridItem& item = placed[block[square]++];
                            std::memcpy(item.bounds, &entries[6 * static_cast<size_t>(e)], sizeof(item.bounds));
                            item.entry = static_cast<uint32_t>(e);
                            item.polygon = s.bvNodes != nullptr ? s.bvNodes[e].index : e;
                        }
                    }
                }
            });
        if (pass == 0)
        {
            for (size_t q = 0; q < squares; ++q)
                block[q + 1] += block[q];
        }
        else
        {
            // The fill moved each start to the next square's.
            for (size_t q = squares; q > 0; --q)
                block[q] = block[q - 1];
            block[0] = 0;
        }
    }
    grid.block = block;
    grid.items = placed;
    return grid;
}

// How far a tile's bounds reach beyond its cell in x or z.
float CellOverhang(const float* tileBounds, int x, int y, float tileSize)
{
    const double size = tileSize;
    const double cellMin[2] = {x * size, y * size};
    const double cellMax[2] = {(x + 1.0) * size, (y + 1.0) * size};
    double overhang = 0.0;
    for (int k = 0; k < 2; ++k)
    {
        const int axis = k == 0 ? 0 : 2;
        if (tileBounds[axis] > tileBounds[3 + axis])
            continue;
        overhang = std::max(overhang, cellMin[k] - tileBounds[axis]);
        overhang = std::max(overhang, tileBounds[3 + axis] - cellMax[k]);
    }
    return static_cast<float>(std::min(overhang, static_cast<double>(FLT_MAX)));
}

// The squared distance from the centre to a search box, computed as the
// distance to a point is (dtVdistSqr): for a point inside the box it is
// never larger than the point's.
inline __attribute__((always_inline)) float BoundsDistanceSqr(const float* center, const float* bounds)
{
    // Below the minimum the first difference is the positive one, above the
    // maximum the second, inside neither.
    float gap[3];
    for (int axis = 0; axis < 3; ++axis)
        gap[axis] = std::max(std::max(bounds[axis] - center[axis], center[axis] - bounds[3 + axis]), 0.0f);
    return gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2];
}

} // namespace

inline int dtNavMesh::findFirstTileInBucket(int x, int y) const
{
    return m_TileLookup != nullptr ? m_TileLookup[TileBucketOf(x, y, m_TileLookupMask)] : kNoIndex;
}

template <class Visit> inline __attribute__((always_inline)) void dtNavMesh::visitTilesAt(int x, int y, Visit&& visit) const
{
    int count = 0;
    for (int i = findFirstTileInBucket(x, y); i != kNoIndex && count < kMaxTilesPerCell; i = m_Tiles[i].next)
    {
        const dtMeshTile& tile = m_Tiles[i];
        if (tile.header != nullptr && tile.cellX == x && tile.cellY == y)
            visit(tile, count++);
    }
}

namespace
{
class NearestPolygonSearch final : public dtQueryCallback
{
public:
    NearestPolygonSearch(const dtNavMesh& mesh, const float* center) : m_Mesh(mesh), m_Center(center) {}

    void processPolygons(const dtMeshTile* tile, const PolyRef* refs, const dtPoly* const*, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            float closest[3];
            if (!m_Mesh.closestPointOnPolyInTile(tile, static_cast<int>(GetPolyRefIndex(refs[i])), m_Center, closest))
                continue;
            const float d = DistanceSqr3(m_Center, closest);
            if (d < m_BestDistance)
            {
                m_BestDistance = d;
                m_Best = refs[i];
                std::memcpy(m_Point, closest, sizeof(m_Point));
            }
        }
    }

    PolyRef m_Best = 0;
    float m_Point[3] = {0.0f, 0.0f, 0.0f};

private:
    const dtNavMesh& m_Mesh;
    const float* m_Center;
    float m_BestDistance = FLT_MAX;
};

// How many cells near a border the nearest-polygon search looks at before
// the rest of the box.
const int64_t kNearBorderCells = 4;

// The nearest-polygon search of queryNearestPolygon. Every candidate carries
// the place a scan in queryPolygons' order would meet it at (its cell in
// that order, its tile in the cell, its BV node or polygon in the tile), so
// whatever order the search visits them in, the least distance wins and the
// earliest place breaks a tie. A tile, subtree or polygon is skipped when
// its bounds are farther than the best found, or as far and placed later.
class NearestPolygonWalk
{
public:
    NearestPolygonWalk(const dtNavMesh& mesh, const float* center, const float* qmin, const float* qmax, bool sparse,
                       dtNearestPolygonCallback& callback)
        : m_Mesh(mesh), m_Center(center), m_Min(qmin), m_Max(qmax), m_Sparse(sparse), m_Callback(callback)
    {
    }

    void visitCell(int x, int y)
    {
        m_Mesh.visitTilesAt(x, y,
                            [&](const dtMeshTile& tile, int i)
                            {
                                const uint64_t place = placeOf(x, y, i);
                                if (!mayWin(BoundsDistanceSqr(m_Center, tile.searchBounds), Place{place, 0}))
                                    return;
                                if (tile.pointGrid == nullptr || !visitPointSquare(tile, place))
                                    walkTile(tile, place);
                            });
    }

    // Places from now on as the given kind of walk does; a best found so far
    // lies in the centre's cell and is placed again.
    void placeAs(bool sparse, int centerX, int centerY)
    {
        if (sparse == m_Sparse)
            return;
        m_Sparse = sparse;
        if (m_BestRef != 0)
            m_BestPlace.tile = placeOf(centerX, centerY, static_cast<int>(m_BestPlace.tile & (kMaxTilesPerCell - 1)));
    }

    bool found() const { return m_BestRef != 0; }
    float bestDistanceSqr() const { return m_Best; }

    // The best's point.
    const float* point() const { return m_Points[m_BestSlot]; }

    PolyRef m_BestRef = 0;

private:
    struct Place
    {
        uint64_t tile;
        uint32_t item;
    };

    // The cell's rank in the scan: rows, then columns in the order the scan
    // of that kind sorts them (the sparse scan sorts a column as unsigned).
    uint64_t placeOf(int x, int y, int indexInCell) const
    {
        const uint64_t row = static_cast<uint64_t>(static_cast<int64_t>(y) + kNavMeshMaxTileCell);
        const uint64_t column = m_Sparse ? static_cast<uint64_t>(static_cast<uint32_t>(x))
                                         : static_cast<uint64_t>(static_cast<int64_t>(x) + kNavMeshMaxTileCell);
        return (row << 37) | (column << 5) | static_cast<uint64_t>(indexInCell);
    }

    static bool before(const Place& a, const Place& b) { return a.tile != b.tile ? a.tile < b.tile : a.item < b.item; }

    // Whether something bounded at `distance`, placed no earlier than
    // `place`, could still win.
    bool mayWin(float distance, const Place& place) const
    {
        return distance < m_Best || (distance == m_Best && m_BestRef != 0 && before(place, m_BestPlace));
    }

    // The candidate's point goes to the slot the best does not hold, which
    // becomes the best's when it wins: the point is never copied (a copy
    // right after the measure's stores would wait for them).
    __attribute__((always_inline)) void consider(const dtMeshTile& tile, int polyIndex, const Place& place)
    {
        float* point = m_Points[m_BestSlot ^ 1];
        const float d = m_Callback.distanceSqr(tile, tile.polygons[polyIndex], static_cast<uint32_t>(polyIndex), point);
        if (!mayWin(d, place))
            return;
        m_Best = d;
        m_BestPlace = place;
        m_BestRef = m_Mesh.getPolyRefBase(&tile) | static_cast<PolyRef>(polyIndex);
        m_BestSlot ^= 1;
    }

    const float* entryBounds(const dtMeshTile& tile, int entry) const { return &tile.searchBounds[6 * (1 + static_cast<size_t>(entry))]; }

    // The entries listed at the centre's square of the tile's point grid
    // whose bounds lie at distance 0. Every entry whose bounds hold the
    // centre in x and z is listed there and every other one lies farther
    // than 0, so a best at 0 after them settles the tile; otherwise the walk
    // does the rest.
    bool visitPointSquare(const dtMeshTile& tile, uint64_t tilePlace)
    {
        const int side = tile.pointGridSide;
        const float scale = tile.pointGridScale;
        const int x = PointGridColumn(m_Center[0], tile.pointGridOrigin[0], scale, side);
        const int z = PointGridColumn(m_Center[2], tile.pointGridOrigin[1], scale, side);
        const size_t square = static_cast<size_t>(z) * static_cast<size_t>(side) + static_cast<size_t>(x);
        const dtPointGridItem* items = tile.pointGridItems;
        const uint32_t end = tile.pointGrid[square + 1];
        bool quantized = false;
        QuantizedBox box;
        for (uint32_t k = tile.pointGrid[square]; k < end; ++k)
        {
            const dtPointGridItem& item = items[k];
            const uint32_t entry = item.entry;
            const Place place{tilePlace, entry};
            const float distance = BoundsDistanceSqr(m_Center, item.bounds);
            if (distance != 0.0f || !mayWin(distance, place))
                continue;
            if (tile.bvNodes == nullptr)
            {
                if (!overlapsOutline(tile, static_cast<int>(entry)))
                    continue;
                consider(tile, item.polygon, place);
            }
            else
            {
                if (!quantized)
                {
                    box = QuantizedQueryBox(tile);
                    quantized = true;
                }
                if (!OverlapsNode(box, tile.bvNodes[entry]))
                    continue;
                consider(tile, item.polygon, place);
            }
            // The items follow in place order: none after a best at 0 found
            // here can win.
            if (m_BestRef != 0 && m_Best == 0.0f && m_BestPlace.tile == tilePlace)
                break;
        }
        return m_BestRef != 0 && m_Best == 0.0f;
    }

    // The rest of a tile whose bounds may hold the best.
    __attribute__((noinline)) void walkTile(const dtMeshTile& tile, uint64_t tilePlace)
    {
        const dtTileHeader& header = *tile.header;
        if (tile.bvNodes == nullptr)
        {
            for (int p = 0; p < header.polygonCount; ++p)
            {
                const Place place{tilePlace, static_cast<uint32_t>(p)};
                if (!mayWin(BoundsDistanceSqr(m_Center, entryBounds(tile, p)), place) || !overlapsOutline(tile, p))
                    continue;
                consider(tile, p, place);
            }
            return;
        }
        const QuantizedBox box = QuantizeQueryBox(header, m_Min, m_Max);
        if (!tile.bvTreeNests)
        {
            // The range query's walk, each leaf it reaches measured.
            int i = 0;
            while (i < header.bvNodeCount)
            {
                const dtTileBVNode& node = tile.bvNodes[i];
                const bool overlap = OverlapsNode(box, node);
                const bool leaf = node.index >= 0;
                const Place place{tilePlace, static_cast<uint32_t>(i)};
                if (leaf && overlap && mayWin(BoundsDistanceSqr(m_Center, entryBounds(tile, i)), place))
                    consider(tile, node.index, place);
                i += overlap || leaf ? 1 : -node.index;
            }
            return;
        }
        // Each top-level subtree depth first, straight on into the nearer
        // child (the earlier placed on equal distances) with the other one
        // kept for later; a subtree's leaves are placed after its root.
        int pendingNodes[kMaxNestedBVDepth + 2];
        float pendingDistances[kMaxNestedBVDepth + 2];
        for (int root = 0; root < header.bvNodeCount; root += NodeSpan(tile.bvNodes[root]))
        {
            int pending = 0;
            int n = root;
            float distance = BoundsDistanceSqr(m_Center, entryBounds(tile, root));
            for (;;)
            {
                const dtTileBVNode& node = tile.bvNodes[n];
                const Place place{tilePlace, static_cast<uint32_t>(n)};
                if (mayWin(distance, place) && OverlapsNode(box, node))
                {
                    if (node.index >= 0)
                        consider(tile, node.index, place);
                    else if (NodeSpan(node) > 1)
                    {
                        const int first = n + 1;
                        const int second = first + NodeSpan(tile.bvNodes[first]);
                        const float firstDistance = BoundsDistanceSqr(m_Center, entryBounds(tile, first));
                        if (second >= n + NodeSpan(node))
                        {
                            n = first;
                            distance = firstDistance;
                            continue;
                        }
                        const float secondDistance = BoundsDistanceSqr(m_Center, entryBounds(tile, second));
                        const bool secondNearer = secondDistance < firstDistance;
                        pendingNodes[pending] = secondNearer ? first : second;
                        pendingDistances[pending] = secondNearer ? firstDistance : secondDistance;
                        ++pending;
                        n = secondNearer ? second : first;
                        distance = secondNearer ? secondDistance : firstDistance;
                        continue;
                    }
                }
                if (pending == 0)
                    break;
                --pending;
                n = pendingNodes[pending];
                distance = pendingDistances[pending];
            }
        }
    }

    // The query box in the tile's BV units; a box holding the tile's bounds
    // gives what the tile keeps for one.
    QuantizedBox QuantizedQueryBox(const dtMeshTile& tile) const
    {
        const dtTileHeader& header = *tile.header;
        bool holds = true;
        for (int axis = 0; axis < 3; ++axis)
            holds = holds & (m_Min[axis] <= header.boundsMin[axis]) & (m_Max[axis] >= header.boundsMax[axis]);
        if (!holds)
            return QuantizeQueryBox(header, m_Min, m_Max);
        QuantizedBox box;
        for (int axis = 0; axis < 3; ++axis)
        {
            box.lo[axis] = tile.wholeQuantizedBox[axis];
            box.hi[axis] = tile.wholeQuantizedBox[3 + axis];
        }
        return box;
    }

    // The range query's test of a polygon of a tile without BV nodes.
    bool overlapsOutline(const dtMeshTile& tile, int p) const { return PolygonOverlapsBox(tile, p, m_Min, m_Max); }

    const dtNavMesh& m_Mesh;
    const float* m_Center;
    const float* m_Min;
    const float* m_Max;
    bool m_Sparse;
    dtNearestPolygonCallback& m_Callback;
    float m_Best = FLT_MAX;
    Place m_BestPlace = {0, 0};
    float m_Points[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    int m_BestSlot = 0;
};
} // namespace

dtNavMesh::dtNavMesh()
    : m_TileLookupSize(kTileLookupSize), m_TileLookupMask(kTileLookupSize - 1), m_TileLookup(nullptr), m_NextFreeTile(kNoIndex),
      m_TileCapacity(0), m_Tiles(nullptr), m_TileCount(0), m_NextFreeLink(kNoIndex), m_LinkCapacity(0), m_Links(nullptr),
      m_NextFreeConnection(kNoIndex), m_ConnectionCapacity(0), m_Connections(nullptr), m_FirstActiveConnection(kNoIndex),
      m_ConnectionChangeCounter(1), m_MinTileX(INT_MAX), m_MinTileY(INT_MAX), m_MaxTileX(INT_MIN), m_MaxTileY(INT_MIN),
      m_TileOverhang(0.0f), m_TilesPerUnit(0.0), m_ExactTilesPerUnit(0.0f), m_Params()
{
}

dtNavMesh::~dtNavMesh()
{
    for (uint32_t i = 0; i < m_TileCapacity; ++i)
    {
        dtMeshTile& tile = m_Tiles[i];
        if (tile.header == nullptr)
            continue;
        if ((tile.flags & kTileFreeData) != 0)
            dtFree(tile.data);
        dtFree(tile.firstLink);
        dtFree(tile.searchBounds);
        dtFree(tile.pointGrid);
    }
    dtFree(m_TileLookup);
    dtFree(m_Links);
    dtFree(m_Connections);
    dtFree(m_Tiles);
}

NavStatus dtNavMesh::init(const dtNavMeshParams& params)
{
    if (m_TileLookup != nullptr)
        return kNavFailure | kNavInvalidParam;
    const float others[] = {params.walkableHeight, params.walkableRadius, params.walkableClimb, params.cellSize};
    if (!std::isfinite(params.tileSize) || params.tileSize <= 0.0f)
        return kNavFailure | kNavInvalidParam;
    for (float value : others)
    {
        if (!std::isfinite(value) || value < 0.0f)
            return kNavFailure | kNavInvalidParam;
    }
    m_Params = params;
    m_TilesPerUnit = 1.0 / static_cast<double>(params.tileSize);
    int exponent = 0;
    const float reciprocal = 1.0f / params.tileSize;
    m_ExactTilesPerUnit = std::frexp(params.tileSize, &exponent) == 0.5f && reciprocal * params.tileSize == 1.0f ? reciprocal : 0.0f;
    m_TileLookup = static_cast<int*>(dtAlloc(sizeof(int) * static_cast<size_t>(m_TileLookupSize)));
    if (m_TileLookup == nullptr)
        return kNavFailure | kNavOutOfMemory;
    std::fill(m_TileLookup, m_TileLookup + m_TileLookupSize, kNoIndex);
    return kNavSuccess;
}

// ---------------------------------------------------------------------------
// Pools

bool dtNavMesh::growTiles()
{
    const uint32_t capacity = m_TileCapacity == 0 ? 4 : m_TileCapacity * 2;
    if (capacity > kMaxNavMeshTiles)
        return false;
    dtMeshTile* tiles = static_cast<dtMeshTile*>(dtRealloc(m_Tiles, sizeof(dtMeshTile) * capacity));
    if (tiles == nullptr)
        return false;
    m_Tiles = tiles;
    for (uint32_t i = m_TileCapacity; i < capacity; ++i)
    {
        std::memset(&m_Tiles[i], 0, sizeof(dtMeshTile));
        m_Tiles[i].salt = 1;
        m_Tiles[i].next = i + 1 < capacity ? static_cast<int>(i + 1) : kNoIndex;
    }
    m_NextFreeTile = static_cast<int>(m_TileCapacity);
    m_TileCapacity = capacity;
    return true;
}

bool dtNavMesh::growLinks()
{
    const uint32_t capacity = m_LinkCapacity == 0 ? 4 : m_LinkCapacity * 2;
    if (capacity > static_cast<uint32_t>(INT_MAX))
        return false;
    dtLink* links = static_cast<dtLink*>(dtRealloc(m_Links, sizeof(dtLink) * capacity));
    if (links == nullptr)
        return false;
    m_Links = links;
    for (uint32_t i = m_LinkCapacity; i < capacity; ++i)
    {
        std::memset(&m_Links[i], 0, sizeof(dtLink));
        m_Links[i].next = i + 1 < capacity ? static_cast<int>(i + 1) : kNoIndex;
    }
    m_NextFreeLink = static_cast<int>(m_LinkCapacity);
    m_LinkCapacity = capacity;
    return true;
}

bool dtNavMesh::growConnections()
{
    const uint32_t capacity = m_ConnectionCapacity == 0 ? 4 : m_ConnectionCapacity * 2;
    if (capacity > kMaxPolyRefIndex)
        return false;
    dtOffMeshConnection* connections = static_cast<dtOffMeshConnection*>(dtRealloc(m_Connections, sizeof(dtOffMeshConnection) * capacity));
    if (connections == nullptr)
        return false;
    m_Connections = connections;
    for (uint32_t i = m_ConnectionCapacity; i < capacity; ++i)
    {
        std::memset(&m_Connections[i], 0, sizeof(dtOffMeshConnection));
        m_Connections[i].salt = 1;
        m_Connections[i].firstLink = kNoIndex;
        m_Connections[i].next = i + 1 < capacity ? static_cast<int>(i + 1) : kNoIndex;
    }
    m_NextFreeConnection = static_cast<int>(m_ConnectionCapacity);
    m_ConnectionCapacity = capacity;
    return true;
}

int dtNavMesh::allocLink()
{
    if (m_NextFreeLink == kNoIndex && !growLinks())
        return kNoIndex;
    const int index = m_NextFreeLink;
    m_NextFreeLink = m_Links[index].next;
    return index;
}

void dtNavMesh::freeLink(int index)
{
    m_Links[index].target = 0;
    m_Links[index].next = m_NextFreeLink;
    m_NextFreeLink = index;
}

void dtNavMesh::countBorderLink(dtMeshTile& tile, uint32_t polyIndex, int change)
{
    uint16_t& count = tile.borderLinks[polyIndex];
    if (count == kUncountedLinks)
        return;
    const int next = static_cast<int>(count) + change;
    count = next < 0 || next >= kUncountedLinks ? static_cast<uint16_t>(kUncountedLinks) : static_cast<uint16_t>(next);
}

bool dtNavMesh::pushLink(int* head, PolyRef target, int edge, int side, int rangeMin, int rangeMax)
{
    const int index = allocLink();
    if (index == kNoIndex)
        return false;
    dtLink& link = m_Links[index];
    link.target = target;
    link.edge = static_cast<uint8_t>(edge);
    link.side = static_cast<uint8_t>(side);
    link.rangeMin = static_cast<uint8_t>(rangeMin);
    link.rangeMax = static_cast<uint8_t>(rangeMax);
    link.next = *head;
    *head = index;
    return true;
}

// ---------------------------------------------------------------------------
// Tiles

const dtMeshTile* dtNavMesh::getLiveTile(uint32_t index, uint32_t salt) const
{
    if (index >= m_TileCapacity)
        return nullptr;
    const dtMeshTile& tile = m_Tiles[index];
    return tile.header != nullptr && tile.salt == salt ? &tile : nullptr;
}

void dtNavMesh::calcTileLoc(const float* position, int* x, int* y) const
{
    const float limit = static_cast<float>(kNavMeshMaxTileCell);
    *x = static_cast<int>(std::floor(ClampNavFloat(position[0] / m_Params.tileSize, -limit, limit)));
    *y = static_cast<int>(std::floor(ClampNavFloat(position[2] / m_Params.tileSize, -limit, limit)));
}

const dtMeshTile* dtNavMesh::getTileAt(int x, int y, int layer) const
{
    for (int i = findFirstTileInBucket(x, y); i != kNoIndex; i = m_Tiles[i].next)
    {
        const dtMeshTile& tile = m_Tiles[i];
        if (tile.header != nullptr && tile.cellX == x && tile.cellY == y && tile.layer == layer)
            return &tile;
    }
    return nullptr;
}

int dtNavMesh::getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const
{
    int count = 0;
    for (int i = findFirstTileInBucket(x, y); i != kNoIndex && count < maxTiles; i = m_Tiles[i].next)
    {
        const dtMeshTile& tile = m_Tiles[i];
        if (tile.header != nullptr && tile.cellX == x && tile.cellY == y)
            tiles[count++] = &tile;
    }
    return count;
}

int dtNavMesh::getNeighbourTilesAt(int x, int y, int side, const dtMeshTile** tiles, int maxTiles) const
{
    if (side < 0 || side > 7)
        return 0;
    return getTilesAt(x + kNeighbourCellOffsets[side].dx, y + kNeighbourCellOffsets[side].dy, tiles, maxTiles);
}

TileRef dtNavMesh::getTileRefAt(int x, int y, int layer) const
{
    return getTileRef(getTileAt(x, y, layer));
}

TileRef dtNavMesh::getTileRef(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    return MakeTileRef(tile->salt, static_cast<uint32_t>(tile - m_Tiles));
}

const dtMeshTile* dtNavMesh::getTileByRef(TileRef ref) const
{
    if (ref == 0)
        return nullptr;
    return getLiveTile(GetPolyRefTile(ref), GetPolyRefSalt(ref));
}

void dtNavMesh::getLoadedTileBounds(int* minX, int* minY, int* maxX, int* maxY) const
{
    *minX = m_MinTileX;
    *minY = m_MinTileY;
    *maxX = m_MaxTileX;
    *maxY = m_MaxTileY;
}

void dtNavMesh::connectInternalLinks(dtMeshTile& tile)
{
    const PolyRef base = getPolyRefBase(&tile);
    for (int i = 0; i < tile.header->polygonCount; ++i)
    {
        const dtPoly& poly = tile.polygons[i];
        // From the last edge to the first: the list ends in ascending order.
        for (int j = poly.vertexCount - 1; j >= 0; --j)
        {
            const uint16_t word = poly.neighbours[j];
            if (word == 0 || (word & kNavMeshExternalEdge) != 0)
                continue;
            if (!pushLink(&tile.firstLink[i], base | static_cast<PolyRef>(word - 1), j, kNavMeshInternalSide, 0, 0))
                tile.borderLinks[i] = kUncountedLinks;
        }
    }
}

namespace
{
// The target's edges on the facing border (marked targetWord), in polygon
// then edge order: each one's polygon, edge, coordinate across the border
// and extent along it.
void GatherBorderEdges(const dtMeshTile& target, uint16_t targetWord, int axis, int across, BorderEdge* edges)
{
    int gathered = 0;
    for (int k = 0; k < target.header->polygonCount; ++k)
    {
        const dtPoly& other = target.polygons[k];
        for (int e = 0; e < other.vertexCount; ++e)
        {
            if (other.neighbours[e] != targetWord)
                continue;
            const float* first = &target.vertices[3 * static_cast<size_t>(other.vertices[e])];
            const float* last = &target.vertices[3 * static_cast<size_t>(other.vertices[(e + 1) % other.vertexCount])];
            BorderEdge& edge = edges[gathered++];
            edge.polygon = k;
            edge.edge = e;
            edge.coordinate = first[across];
            edge.lo = std::min(first[axis], last[axis]);
            edge.hi = std::max(first[axis], last[axis]);
        }
    }
}

// Whether two edges' detail slabs (u along the border, y the height) meet:
// some pair of segments overlaps along the border and comes within the
// height threshold there, or crosses.
bool SlabsConnect(const float* u, const float* y, int pointCount, const float* ou, const float* oy, int otherCount, float threshold)
{
    for (int a = 0; a + 1 < pointCount; ++a)
    {
        for (int b = 0; b + 1 < otherCount; ++b)
        {
            const float segmentLo = std::max(u[a] + kBorderEdgeTolerance, ou[b] + kBorderEdgeTolerance);
            const float segmentHi = std::min(u[a + 1] - kBorderEdgeTolerance, ou[b + 1] - kBorderEdgeTolerance);
            if (!(segmentLo <= segmentHi))
                continue;
            const float dlo = SlabHeightAt(u, y, a, segmentLo) - SlabHeightAt(ou, oy, b, segmentLo);
            const float dhi = SlabHeightAt(u, y, a, segmentHi) - SlabHeightAt(ou, oy, b, segmentHi);
            if (dlo * dlo <= threshold || dhi * dhi <= threshold || dlo * dhi < 0.0f)
                return true;
        }
    }
    return false;
}

// The part of the edge from p to q that a neighbour's detail covers, as the
// link's range from 0 to 255 along the edge.
void CoveredLinkRange(const float* u, int pointCount, const float* ou, int otherCount, const float* p, const float* q, int axis,
                      int& rangeMin, int& rangeMax)
{
    const float lo = std::max(u[0], ou[0]);
    const float hi = std::min(u[pointCount - 1], ou[otherCount - 1]);
    rangeMin = 0;
    rangeMax = 255;
    const float span = q[axis] - p[axis];
    if (span != 0.0f)
    {
        const float ta = (lo - p[axis]) / span;
        const float tb = (hi - p[axis]) / span;
        rangeMin = static_cast<int>(ClampNavFloat(std::min(ta, tb), 0.0f, 1.0f) * 255.0f);
        rangeMax = static_cast<int>(ClampNavFloat(std::max(ta, tb), 0.0f, 1.0f) * 255.0f);
    }
}
} // namespace

void dtNavMesh::connectExternalLinks(dtMeshTile& tile, const dtMeshTile& target, int side)
{
    if (tile.layer != target.layer)
        return;
    // A diagonal side has no axis along its edges: such edges never overlap
    // another's.
    const int axis = AlongAxisOfSide(side);
    if (axis < 0)
        return;
    const int targetSide = OppositeTileSide(side);
    const int across = axis == 2 ? 0 : 2;
    const uint16_t sourceWord = static_cast<uint16_t>(kNavMeshExternalEdge | side);
    const uint16_t targetWord = static_cast<uint16_t>(kNavMeshExternalEdge | targetSide);

    // The target's edges on the facing border, in polygon then edge order,
    // gathered once for every edge of this tile.
    int edgeCount = 0;
    for (int k = 0; k < target.header->polygonCount; ++k)
    {
        const dtPoly& other = target.polygons[k];
        for (int e = 0; e < other.vertexCount; ++e)
            edgeCount += other.neighbours[e] == targetWord ? 1 : 0;
    }
    if (edgeCount == 0)
        return;
    BorderEdge stackEdges[kStackBorderEdges];
    BorderEdge* edges = stackEdges;
    if (edgeCount > kStackBorderEdges)
    {
        edges = static_cast<BorderEdge*>(dtAllocTemp(sizeof(BorderEdge) * static_cast<size_t>(edgeCount)));
        if (edges == nullptr)
            return;
    }
    // Each target edge's slabs, worked out the first time an edge of this
    // tile may meet it and kept for the others (count -1 until then).
    EdgeSlabs stackSlabs[kStackBorderEdges];
    EdgeSlabs* slabs = stackSlabs;
    if (edgeCount > kStackBorderEdges)
    {
        slabs = static_cast<EdgeSlabs*>(dtAllocTemp(sizeof(EdgeSlabs) * static_cast<size_t>(edgeCount)));
        if (slabs == nullptr)
        {
            dtFreeTemp(edges);
            return;
        }
    }
    for (int n = 0; n < edgeCount; ++n)
        slabs[n].count = -1;
    GatherBorderEdges(target, targetWord, axis, across, edges);

    const PolyRef targetBase = getPolyRefBase(&target);
    const float threshold = SqrNav(0.5f * m_Params.cellSize + 0.5f * m_Params.cellSize);
    for (int i = 0; i < tile.header->polygonCount; ++i)
    {
        const dtPoly& poly = tile.polygons[i];
        for (int j = 0; j < poly.vertexCount; ++j)
        {
            if (poly.neighbours[j] != sourceWord)
                continue;
            const float* p = &tile.vertices[3 * static_cast<size_t>(poly.vertices[j])];
            const float* q = &tile.vertices[3 * static_cast<size_t>(poly.vertices[(j + 1) % poly.vertexCount])];
            const float c = p[across];
            const float edgeLo = std::min(p[axis], q[axis]);
            const float edgeHi = std::max(p[axis], q[axis]);

            // The edge's detail points, once a target edge may meet it.
            EdgePoint points[kMaxEdgeDetailPoints];
            float u[kMaxEdgeDetailPoints], y[kMaxEdgeDetailPoints];
            int pointCount = 0;

            // At most kMaxConnectingPolys polygons, each through its first
            // edge that meets this one.
            int found = 0;
            int linkedPolygon = -1;
            for (int n = 0; n < edgeCount && found < kMaxConnectingPolys; ++n)
            {
                const BorderEdge& edge = edges[n];
                if (edge.polygon == linkedPolygon || std::fabs(c - edge.coordinate) > kBorderEdgeTolerance)
                    continue;
                // Detail points lie within the tolerance of their edge, so
                // every segment tested below starts at or after both edges'
                // first ends and stops at or before their last: edges whose
                // ends do not overlap cannot meet.
                if (!(std::max(edgeLo, edge.lo) <= std::min(edgeHi, edge.hi)))
                    continue;
                if (pointCount == 0)
                {
                    pointCount = GetPolyEdgeDetailPoints(tile, i, j, points, kMaxEdgeDetailPoints);
                    MakeEdgeSlabs(points, pointCount, side, u, y);
                }
                EdgeSlabs& other = slabs[n];
                if (other.count < 0)
                {
                    EdgePoint otherPoints[kMaxEdgeDetailPoints];
                    other.count = GetPolyEdgeDetailPoints(target, edge.polygon, edge.edge, otherPoints, kMaxEdgeDetailPoints);
                    MakeEdgeSlabs(otherPoints, other.count, targetSide, other.u, other.y);
                }
                const bool connects = SlabsConnect(u, y, pointCount, other.u, other.y, other.count, threshold);
                if (!connects)
                    continue;
                ++found;
                linkedPolygon = edge.polygon;

                // The part of this edge the neighbour covers.
                int rangeMin = 0, rangeMax = 255;
                CoveredLinkRange(u, pointCount, other.u, other.count, p, q, axis, rangeMin, rangeMax);
                if (pushLink(&tile.firstLink[i], targetBase | static_cast<PolyRef>(edge.polygon), j, side, rangeMin, rangeMax))
                    countBorderLink(tile, static_cast<uint32_t>(i), 1);
            }
        }
    }
    if (slabs != stackSlabs)
        dtFreeTemp(slabs);
    if (edges != stackEdges)
        dtFreeTemp(edges);
}

NavStatus dtNavMesh::addTile(unsigned char* data, int dataSize, int flags, int layer, TileRef* result)
{
    if (result != nullptr)
        *result = 0;
    NavStatus status = CheckNavMeshTileHeader(data, dataSize);
    if (NavStatusFailed(status))
        return status;
    const dtTileHeader* header = reinterpret_cast<const dtTileHeader*>(data);
    if (getTileAt(header->cellX, header->cellY, layer) != nullptr)
        return kNavFailure;
    NavMeshTileSections sections;
    status = CheckNavMeshTileData(data, dataSize, sections);
    if (NavStatusFailed(status))
        return status;
    if (m_TileLookup == nullptr)
        return kNavFailure | kNavInvalidParam;
    if (m_NextFreeTile == kNoIndex && !growTiles())
        return kNavFailure | kNavOutOfMemory;

    const int polygonCount = sections.header->polygonCount;
    int* firstLink = nullptr;
    uint16_t* borderLinks = nullptr;
    if (polygonCount > 0)
    {
        // The border-link counts share the first-link block.
        const size_t count = static_cast<size_t>(polygonCount);
        firstLink = static_cast<int*>(dtAlloc(sizeof(int) * count + sizeof(uint16_t) * count));
        if (firstLink == nullptr)
            return kNavFailure | kNavOutOfMemory;
        std::fill(firstLink, firstLink + polygonCount, kNoIndex);
        borderLinks = reinterpret_cast<uint16_t*>(firstLink + polygonCount);
        std::fill(borderLinks, borderLinks + polygonCount, static_cast<uint16_t>(0));
    }
    const int boundsCount = 1 + (sections.bvNodes != nullptr ? sections.header->bvNodeCount : polygonCount);
    // The flat heights share the search bounds' block.
    float* searchBounds =
        static_cast<float*>(dtAlloc(sizeof(float) * (6 * static_cast<size_t>(boundsCount) + static_cast<size_t>(polygonCount))));
    if (searchBounds == nullptr)
    {
        dtFree(firstLink);
        return kNavFailure | kNavOutOfMemory;
    }
    const bool bvTreeNests = MakeSearchBounds(sections, searchBounds);
    float* flatHeights = searchBounds + 6 * static_cast<size_t>(boundsCount);
    for (int p = 0; p < polygonCount; ++p)
        flatHeights[p] = FlatHeight(sections, p);
    // Without room for it the search walks the tile as it would anyway.
    const PointGrid pointGrid = MakePointGrid(sections, searchBounds, bvTreeNests);

    const int index = m_NextFreeTile;
    dtMeshTile& tile = m_Tiles[index];
    m_NextFreeTile = tile.next;
    const int x = sections.header->cellX;
    const int y = sections.header->cellY;
    const uint32_t bucket = TileBucketOf(x, y, m_TileLookupMask);
    tile.next = m_TileLookup[bucket];
    m_TileLookup[bucket] = index;

    tile.layer = layer;
    tile.cellX = x;
    tile.cellY = y;
    tile.header = sections.header;
    tile.firstLink = firstLink;
    tile.borderLinks = borderLinks;
    tile.vertices = sections.vertices;
    tile.polygons = sections.polygons;
    tile.detailMeshes = sections.detailMeshes;
    tile.detailVertices = sections.detailVertices;
    tile.detailTriangles = sections.detailTriangles;
    tile.bvNodes = sections.bvNodes;
    tile.searchBounds = searchBounds;
    tile.bvTreeNests = bvTreeNests;
    tile.flatHeights = flatHeights;
    const QuantizedBox whole = QuantizeQueryBox(*sections.header, sections.header->boundsMin, sections.header->boundsMax);
    for (int axis = 0; axis < 3; ++axis)
    {
        tile.wholeQuantizedBox[axis] = whole.lo[axis];
        tile.wholeQuantizedBox[3 + axis] = whole.hi[axis];
    }
    tile.pointGrid = pointGrid.block;
    tile.pointGridItems = pointGrid.items;
    tile.pointGridOrigin[0] = pointGrid.origin[0];
    tile.pointGridOrigin[1] = pointGrid.origin[1];
    tile.pointGridScale = pointGrid.scale;
    tile.pointGridSide = pointGrid.side;
    tile.data = data;
    tile.dataSize = dataSize;
    tile.polygonCount = polygonCount;
    tile.flags = flags;

    // The loaded bounds take the tile in before the connections of its cell
    // look for their polygons in it.
    m_MinTileX = std::min(m_MinTileX, x);
    m_MinTileY = std::min(m_MinTileY, y);
    m_MaxTileX = std::max(m_MaxTileX, x);
    m_MaxTileY = std::max(m_MaxTileY, y);
    m_TileOverhang = std::max(m_TileOverhang, CellOverhang(searchBounds, x, y, m_Params.tileSize));

    connectInternalLinks(tile);
    for (int side = 0; side < 8; ++side)
    {
        const dtMeshTile* neighbours[kMaxTilesPerCell];
        const int count = getNeighbourTilesAt(x, y, side, neighbours, kMaxTilesPerCell);
        for (int n = 0; n < count; ++n)
        {
            dtMeshTile& neighbour = const_cast<dtMeshTile&>(*neighbours[n]);
            connectExternalLinks(tile, neighbour, side);
            connectExternalLinks(neighbour, tile, OppositeTileSide(side));
        }
    }
    for (int c = m_FirstActiveConnection; c != kNoIndex; c = m_Connections[c].next)
    {
        const dtOffMeshConnection& connection = m_Connections[c];
        for (const dtOffMeshConnectionEndpoint& endpoint : connection.endpoints)
        {
            if (endpoint.connected == 0 && endpoint.cellX == x && endpoint.cellY == y)
            {
                connectOffMeshConnection(c);
                break;
            }
        }
    }

    if (result != nullptr)
        *result = getTileRef(&tile);
    ++m_TileCount;
    return kNavSuccess;
}

void dtNavMesh::removeLinkBetween(PolyRef from, PolyRef to)
{
    int* head = nullptr;
    dtOffMeshConnection* connection = nullptr;
    if (IsConnectionRef(from))
    {
        connection = getLiveConnection(from);
        if (connection == nullptr)
            return;
        head = &connection->firstLink;
    }
    else
    {
        const dtMeshTile* tile = getLiveTile(GetPolyRefTile(from), GetPolyRefSalt(from));
        const uint32_t polyIndex = GetPolyRefIndex(from);
        if (tile == nullptr || (from & kPolyRefKindMask) != 0 || polyIndex >= static_cast<uint32_t>(tile->header->polygonCount))
            return;
        head = &tile->firstLink[polyIndex];
    }
    for (int* at = head; *at != kNoIndex; at = &m_Links[*at].next)
    {
        const int index = *at;
        if (m_Links[index].target != to)
            continue;
        *at = m_Links[index].next;
        if (connection == nullptr)
        {
            dtMeshTile& tile = m_Tiles[GetPolyRefTile(from)];
            if (IsConnectionRef(to) || m_Links[index].side != kNavMeshInternalSide)
                countBorderLink(tile, GetPolyRefIndex(from), -1);
            else
                tile.borderLinks[GetPolyRefIndex(from)] = kUncountedLinks;
        }
        if (connection != nullptr && m_Links[index].edge < 2)
            connection->endpoints[m_Links[index].edge].connected = 0;
        freeLink(index);
        return;
    }
}

void dtNavMesh::disconnectEndpoint(int connectionIndex, int endpoint)
{
    dtOffMeshConnection& connection = m_Connections[connectionIndex];
    const PolyRef ref = MakeConnectionRef(connection.salt, static_cast<uint32_t>(connectionIndex));
    int* at = &connection.firstLink;
    while (*at != kNoIndex)
    {
        const int index = *at;
        if (m_Links[index].edge != endpoint)
        {
            at = &m_Links[index].next;
            continue;
        }
        *at = m_Links[index].next;
        removeLinkBetween(m_Links[index].target, ref);
        freeLink(index);
    }
    connection.endpoints[endpoint].connected = 0;
}

NavStatus dtNavMesh::removeTile(TileRef ref, unsigned char** data, int* dataSize)
{
    if (ref == 0)
        return kNavFailure | kNavInvalidParam;
    const uint32_t index = GetPolyRefTile(ref);
    if (getLiveTile(index, GetPolyRefSalt(ref)) == nullptr)
        return kNavFailure | kNavInvalidParam;
    dtMeshTile& tile = m_Tiles[index];
    const int x = tile.header->cellX;
    const int y = tile.header->cellY;

    for (int* at = &m_TileLookup[TileBucketOf(x, y, m_TileLookupMask)]; *at != kNoIndex; at = &m_Tiles[*at].next)
    {
        if (*at == static_cast<int>(index))
        {
            *at = tile.next;
            break;
        }
    }

    // A link back from another polygon of this tile goes with that
    // polygon's own list below; links back from elsewhere are removed.
    const PolyRef base = getPolyRefBase(&tile);
    for (int i = 0; i < tile.header->polygonCount; ++i)
    {
        int link = tile.firstLink[i];
        tile.firstLink[i] = kNoIndex;
        while (link != kNoIndex)
        {
            const int next = m_Links[link].next;
            const PolyRef target = m_Links[link].target;
            if ((target & ~kPolyRefIndexMask) != base)
                removeLinkBetween(target, base | static_cast<PolyRef>(i));
            freeLink(link);
            link = next;
        }
    }
    // Endpoints in the tile's cell, and endpoints linked to one of its
    // polygons only one way (the end of a one-way connection), lose their
    // links: none may keep a link to a polygon that is gone.
    for (int c = m_FirstActiveConnection; c != kNoIndex; c = m_Connections[c].next)
    {
        for (int e = 0; e < 2; ++e)
        {
            const dtOffMeshConnectionEndpoint& endpoint = m_Connections[c].endpoints[e];
            if (endpoint.connected == 0)
                continue;
            bool linkedHere = endpoint.cellX == x && endpoint.cellY == y;
            for (int l = m_Connections[c].firstLink; l != kNoIndex && !linkedHere; l = m_Links[l].next)
                linkedHere = m_Links[l].edge == e && (m_Links[l].target & ~kPolyRefIndexMask) == base;
            if (linkedHere)
                disconnectEndpoint(c, e);
        }
    }

    if ((tile.flags & kTileFreeData) != 0)
    {
        dtFree(tile.data);
        if (data != nullptr)
            *data = nullptr;
        if (dataSize != nullptr)
            *dataSize = 0;
    }
    else
    {
        if (data != nullptr)
            *data = tile.data;
        if (dataSize != nullptr)
            *dataSize = tile.dataSize;
    }
    dtFree(tile.firstLink);
    dtFree(tile.searchBounds);
    dtFree(tile.pointGrid);
    const uint32_t salt = (tile.salt + 1) & kPolyRefSaltMask;
    std::memset(&tile, 0, sizeof(tile));
    tile.salt = salt == 0 ? 1 : salt;
    tile.next = m_NextFreeTile;
    m_NextFreeTile = static_cast<int>(index);
    --m_TileCount;
    return kNavSuccess;
}

// ---------------------------------------------------------------------------
// References and polygons

bool dtNavMesh::isValidPolyRef(PolyRef ref) const
{
    if (ref == 0)
        return false;
    if (IsConnectionRef(ref))
        return getLiveConnection(ref) != nullptr;
    if ((ref & kPolyRefKindMask) != 0)
        return false;
    const dtMeshTile* tile = getLiveTile(GetPolyRefTile(ref), GetPolyRefSalt(ref));
    return tile != nullptr && GetPolyRefIndex(ref) < static_cast<uint32_t>(tile->polygonCount);
}

NavStatus dtNavMesh::getTileAndPolyByRef(PolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    *tile = nullptr;
    *poly = nullptr;
    if (ref == 0)
        return kNavFailure;
    if ((ref & kPolyRefKindMask) != 0)
        return kNavFailure | kNavInvalidParam;
    const dtMeshTile* found = getLiveTile(GetPolyRefTile(ref), GetPolyRefSalt(ref));
    const uint32_t index = GetPolyRefIndex(ref);
    if (found == nullptr || index >= static_cast<uint32_t>(found->polygonCount))
        return kNavFailure | kNavInvalidParam;
    *tile = found;
    *poly = &found->polygons[index];
    return kNavSuccess;
}

NavStatus dtNavMesh::getPolyFlagsAndArea(PolyRef ref, uint32_t* flags, uint8_t* area) const
{
    uint32_t foundFlags = 0;
    uint8_t foundArea = 0;
    NavStatus status = kNavFailure | kNavInvalidParam;
    if (const dtOffMeshConnection* connection = getLiveConnection(ref))
    {
        foundFlags = connection->flags;
        foundArea = connection->area;
        status = kNavSuccess;
    }
    else
    {
        const dtMeshTile* tile;
        const dtPoly* poly;
        if (!IsConnectionRef(ref) && NavStatusSucceeded(getTileAndPolyByRef(ref, &tile, &poly)))
        {
            foundFlags = poly->flags;
            foundArea = poly->area;
            status = kNavSuccess;
        }
    }
    if (flags != nullptr)
        *flags = foundFlags;
    if (area != nullptr)
        *area = foundArea;
    return status;
}

uint32_t dtNavMesh::getPolyFlags(PolyRef ref) const
{
    uint32_t flags;
    getPolyFlagsAndArea(ref, &flags, nullptr);
    return flags;
}

uint8_t dtNavMesh::getPolyArea(PolyRef ref) const
{
    uint8_t area;
    getPolyFlagsAndArea(ref, nullptr, &area);
    return area;
}

const dtLink* dtNavMesh::getFirstLink(PolyRef ref) const
{
    int first = kNoIndex;
    if (const dtOffMeshConnection* connection = getLiveConnection(ref))
        first = connection->firstLink;
    else if (!IsConnectionRef(ref))
    {
        const dtMeshTile* tile;
        const dtPoly* poly;
        if (NavStatusSucceeded(getTileAndPolyByRef(ref, &tile, &poly)))
            first = tile->firstLink[GetPolyRefIndex(ref)];
    }
    return first != kNoIndex ? &m_Links[first] : nullptr;
}

int dtNavMesh::getPolyGeometry(PolyRef ref, float* vertices, PolyRef* neighbours, int maxPerEdge) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (IsConnectionRef(ref) || NavStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)))
        return 0;
    const int count = poly->vertexCount;
    for (int i = 0; i < count; ++i)
        std::memcpy(&vertices[3 * i], &tile->vertices[3 * static_cast<size_t>(poly->vertices[i])], 3 * sizeof(float));
    if (neighbours != nullptr && maxPerEdge > 0)
    {
        std::fill(neighbours, neighbours + count * maxPerEdge, 0);
        int used[kNavMeshMaxPolygonVertices] = {};
        for (int l = tile->firstLink[GetPolyRefIndex(ref)]; l != kNoIndex; l = m_Links[l].next)
        {
            const dtLink& link = m_Links[l];
            if (IsConnectionRef(link.target) || link.edge >= count || used[link.edge] >= maxPerEdge)
                continue;
            neighbours[link.edge * maxPerEdge + used[link.edge]++] = link.target;
        }
    }
    return count;
}

// ---------------------------------------------------------------------------
// Range queries

void dtNavMesh::queryPolygonsInTile(const dtMeshTile& tile, const float* qmin, const float* qmax, dtQueryCallback& callback) const
{
    PolyRef refs[kQueryPolygonBatch];
    const dtPoly* polys[kQueryPolygonBatch];
    int count = 0;
    const PolyRef base = getPolyRefBase(&tile);
    auto add = [&](int polyIndex)
    {
        refs[count] = base | static_cast<PolyRef>(polyIndex);
        polys[count] = &tile.polygons[polyIndex];
        if (++count == kQueryPolygonBatch)
        {
            callback.processPolygons(&tile, refs, polys, count);
            count = 0;
        }
    };

    const dtTileHeader& header = *tile.header;
    if (tile.bvNodes != nullptr)
    {
        const QuantizedBox box = QuantizeQueryBox(header, qmin, qmax);
        int i = 0;
        while (i < header.bvNodeCount)
        {
            const dtTileBVNode& node = tile.bvNodes[i];
            const bool overlap = OverlapsNode(box, node);
            const bool leaf = node.index >= 0;
            if (leaf && overlap)
                add(node.index);
            if (overlap || leaf)
                ++i;
            else
                i += -node.index;
        }
    }
    else
    {
        for (int p = 0; p < header.polygonCount; ++p)
        {
            if (PolygonOverlapsBox(tile, p, qmin, qmax))
                add(p);
        }
    }
    if (count > 0)
        callback.processPolygons(&tile, refs, polys, count);
}

size_t dtNavMesh::listOccupiedCells(int minX, int minY, int maxX, int maxY, int64_t* cells) const
{
    size_t count = 0;
    for (uint32_t i = 0; i < m_TileCapacity && count < m_TileCount; ++i)
    {
        const dtTileHeader* header = m_Tiles[i].header;
        if (header != nullptr && header->cellX >= minX && header->cellX <= maxX && header->cellY >= minY && header->cellY <= maxY)
            cells[count++] = (static_cast<int64_t>(header->cellY) << 32) | static_cast<uint32_t>(header->cellX);
    }
    return count;
}

NavStatus dtNavMesh::queryPolygons(const float* center, const float* extents, dtQueryCallback& callback) const
{
    float qmin[3], qmax[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        // A box that is not finite (a position from a script or an agent)
        // visits no tile.
        if (!std::isfinite(center[axis]) || !std::isfinite(extents[axis]))
            return kNavSuccess;
        qmin[axis] = center[axis] - extents[axis];
        qmax[axis] = center[axis] + extents[axis];
    }
    int minX, minY, maxX, maxY;
    calcTileLoc(qmin, &minX, &minY);
    calcTileLoc(qmax, &maxX, &maxY);
    minX = std::max(minX, m_MinTileX);
    minY = std::max(minY, m_MinTileY);
    maxX = std::min(maxX, m_MaxTileX);
    maxY = std::min(maxY, m_MaxTileY);
    if (minX > maxX || minY > maxY)
        return kNavSuccess;

    auto searchCell = [&](int x, int y)
    {
        const dtMeshTile* tiles[kMaxTilesPerCell];
        const int count = getTilesAt(x, y, tiles, kMaxTilesPerCell);
        for (int i = 0; i < count; ++i)
            queryPolygonsInTile(*tiles[i], qmin, qmax, callback);
    };

    // A box spanning far more cells than there are tiles (a tiny tile size
    // from data, tiles far apart) visits only the cells that hold tiles, in
    // the same order.
    const int64_t cells = (static_cast<int64_t>(maxX) - minX + 1) * (static_cast<int64_t>(maxY) - minY + 1);
    if (cells <= std::max<int64_t>(256, 4 * static_cast<int64_t>(m_TileCount)))
    {
        for (int y = minY; y <= maxY; ++y)
        {
            for (int x = minX; x <= maxX; ++x)
                searchCell(x, y);
        }
        return kNavSuccess;
    }
    int64_t* occupied = static_cast<int64_t*>(dtAllocTemp(sizeof(int64_t) * std::max<uint32_t>(m_TileCount, 1)));
    if (occupied == nullptr)
        return kNavFailure | kNavOutOfMemory;
    size_t count = listOccupiedCells(minX, minY, maxX, maxY, occupied);
    std::sort(occupied, occupied + count);
    count = static_cast<size_t>(std::unique(occupied, occupied + count) - occupied);
    for (size_t i = 0; i < count; ++i)
        searchCell(static_cast<int>(static_cast<uint32_t>(occupied[i])), static_cast<int>(occupied[i] >> 32));
    dtFreeTemp(occupied);
    return kNavSuccess;
}

NavStatus dtNavMesh::queryNearestPolygon(const float* center, const float* extents, dtNearestPolygonCallback& callback, PolyRef* nearestRef,
                                         float* nearestPoint) const
{
    *nearestRef = 0;
    float qmin[3], qmax[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!std::isfinite(center[axis]) || !std::isfinite(extents[axis]))
            return kNavSuccess;
        qmin[axis] = center[axis] - extents[axis];
        qmax[axis] = center[axis] + extents[axis];
    }
    // calcTileLoc's cells, with a floor that needs no library call (the
    // clamped quotient is finite).
    const float limit = static_cast<float>(kNavMeshMaxTileCell);
    const float exactPerTile = m_ExactTilesPerUnit;
    auto cellOf = [&](float v) __attribute__((always_inline))
    {
        const float quotient = exactPerTile != 0.0f ? v * exactPerTile : v / m_Params.tileSize;
        return static_cast<int>(FloorToInt(ClampNavFloat(quotient, -limit, limit)));
    };
    const int centerX = cellOf(center[0]);
    const int centerY = cellOf(center[2]);
    // The cells within reach of the best found, from the centre's: a tile's
    // polygons lie within the overhang of its cell, so a cell whose widened
    // square is farther than the best holds nothing nearer. Worked out in
    // double, widened again by a little.
    const double perTile = m_TilesPerUnit;
    // How far a cell may lie for its widened square to be within the best's
    // distance, and the slack that widens it.
    struct Reach
    {
        double reach;
        double slack;
    };
    auto reachOf = [&](float bestDistanceSqr) __attribute__((always_inline))
    {
        const double reach = (bestDistanceSqr > 0.0f ? std::sqrt(static_cast<double>(bestDistanceSqr)) : 0.0) + m_TileOverhang;
        return Reach{reach, 1e-4 + 1e-6 * (std::fabs(center[0]) + std::fabs(center[2]) + reach) * perTile};
    };
    auto reachCells = [&](float bestDistanceSqr, int64_t* lowX, int64_t* lowY, int64_t* highX, int64_t* highY)
        __attribute__((always_inline))
    {
        const auto [reach, slack] = reachOf(bestDistanceSqr);
        // Cells lie within plus or minus 2^24, so a value beyond 2^40 cells
        // away only needs to stay beyond them.
        const double far = 1099511627776.0;
        auto cell = [&](double v) { return FloorToInt(std::max(-far, std::min(far, v))); };
        *lowX = cell((center[0] - reach) * perTile - slack);
        *highX = cell((center[0] + reach) * perTile + slack);
        *lowY = cell((center[2] - reach) * perTile - slack);
        *highY = cell((center[2] + reach) * perTile + slack);
    };
    // Whether reachCells gives the centre's cell alone, without the floors
    // (an integer is not above the floor of a value unless it is not above
    // the value).
    auto reachesCenterAlone = [&](float bestDistanceSqr) __attribute__((always_inline))
    {
        const auto [reach, slack] = reachOf(bestDistanceSqr);
        return (center[0] - reach) * perTile - slack >= centerX && (center[0] + reach) * perTile + slack < centerX + 1.0 &&
               (center[2] - reach) * perTile - slack >= centerY && (center[2] + reach) * perTile + slack < centerY + 1.0;
    };

    // The cells a best at distance 0 leaves to look at (those within the
    // overhang of the centre's, and the centre's), first: a best at 0 found
    // there settles the search. With extents that are not negative in x and
    // z the box's cells hold the centre's whenever a tile could (cells never
    // decrease along an axis), so the box's own cells are needed only when
    // the search reaches beyond it. Tiles met while the kind of walk is not
    // known are placed as a dense walk places them.
    NearestPolygonWalk walk(*this, center, qmin, qmax, false, callback);
    // The cells visited so far (none while low exceeds high).
    int64_t visitedLowX = 1, visitedHighX = 0, visitedLowY = 1, visitedHighY = 0;
    bool boxKnown = false;
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
    bool sparse = false;
    const int64_t denseLimit = std::max<int64_t>(256, 4 * static_cast<int64_t>(m_TileCount));
    auto knowBox = [&]() __attribute__((always_inline))
    {
        minX = std::max(cellOf(qmin[0]), m_MinTileX);
        minY = std::max(cellOf(qmin[2]), m_MinTileY);
        maxX = std::min(cellOf(qmax[0]), m_MaxTileX);
        maxY = std::min(cellOf(qmax[2]), m_MaxTileY);
        // A box beside the loaded cells, or any box while no tile is loaded,
        // is empty: its size (which may not fit) is not worked out.
        sparse =
            minX <= maxX && minY <= maxY && (static_cast<int64_t>(maxX) - minX + 1) * (static_cast<int64_t>(maxY) - minY + 1) > denseLimit;
        boxKnown = true;
    };
    auto settled = [&]() __attribute__((always_inline))
    {
        *nearestRef = walk.m_BestRef;
        if (walk.m_BestRef != 0 && nearestPoint != nullptr)
            std::memcpy(nearestPoint, walk.point(), 3 * sizeof(float));
        return kNavSuccess;
    };
    if (extents[0] >= 0.0f && extents[2] >= 0.0f && centerX >= m_MinTileX && centerX <= m_MaxTileX && centerY >= m_MinTileY &&
        centerY <= m_MaxTileY)
    {
        if (reachesCenterAlone(0.0f))
        {
            walk.visitCell(centerX, centerY);
            visitedLowX = visitedHighX = centerX;
            visitedLowY = visitedHighY = centerY;
            if (walk.found() && (walk.bestDistanceSqr() == 0.0f || reachesCenterAlone(walk.bestDistanceSqr())))
                return settled();
        }
        else
        {
            // Near a border: the neighbours within reach (in the box and
            // among the loaded cells) with the centre's, when they are few,
            // placed as the walk of the box places them.
            int64_t lowX, lowY, highX, highY;
            reachCells(0.0f, &lowX, &lowY, &highX, &highY);
            knowBox();
            lowX = std::min<int64_t>(std::max<int64_t>(lowX, minX), centerX);
            highX = std::max<int64_t>(std::min<int64_t>(highX, maxX), centerX);
            lowY = std::min<int64_t>(std::max<int64_t>(lowY, minY), centerY);
            highY = std::max<int64_t>(std::min<int64_t>(highY, maxY), centerY);
            if ((highX - lowX + 1) * (highY - lowY + 1) <= kNearBorderCells)
            {
                walk.placeAs(sparse, centerX, centerY);
                for (int64_t y = lowY; y <= highY; ++y)
                {
                    for (int64_t x = lowX; x <= highX; ++x)
                        walk.visitCell(static_cast<int>(x), static_cast<int>(y));
                }
                visitedLowX = lowX;
                visitedHighX = highX;
                visitedLowY = lowY;
                visitedHighY = highY;
                if (walk.found() && walk.bestDistanceSqr() == 0.0f)
                    return settled();
            }
        }
    }

    if (!boxKnown)
        knowBox();
    if (minX > maxX || minY > maxY)
        return kNavSuccess;
    walk.placeAs(sparse, centerX, centerY);
    // The occupied cells of the box, as the range query lists them.
    int64_t* occupied = nullptr;
    size_t occupiedCount = 0;
    if (sparse)
    {
        occupied = static_cast<int64_t*>(dtAllocTemp(sizeof(int64_t) * std::max<uint32_t>(m_TileCount, 1)));
        if (occupied == nullptr)
            return kNavFailure | kNavOutOfMemory;
        occupiedCount = listOccupiedCells(minX, minY, maxX, maxY, occupied);
    }

    const bool centerInBox = centerX >= minX && centerX <= maxX && centerY >= minY && centerY <= maxY;
    const bool centerVisited = centerX >= visitedLowX && centerX <= visitedHighX && centerY >= visitedLowY && centerY <= visitedHighY;
    if (centerInBox && !centerVisited)
    {
        walk.visitCell(centerX, centerY);
        visitedLowX = visitedHighX = centerX;
        visitedLowY = visitedHighY = centerY;
    }
    int64_t lowX = minX, lowY = minY, highX = maxX, highY = maxY;
    if (walk.found())
    {
        int64_t reachLowX, reachLowY, reachHighX, reachHighY;
        reachCells(walk.bestDistanceSqr(), &reachLowX, &reachLowY, &reachHighX, &reachHighY);
        lowX = std::max(lowX, reachLowX);
        highX = std::min(highX, reachHighX);
        lowY = std::max(lowY, reachLowY);
        highY = std::min(highY, reachHighY);
    }
    auto visitOther = [&](int64_t x, int64_t y)
    {
        if (x < lowX || x > highX || y < lowY || y > highY ||
            (x >= visitedLowX && x <= visitedHighX && y >= visitedLowY && y <= visitedHighY))
            return;
        walk.visitCell(static_cast<int>(x), static_cast<int>(y));
    };
    if (lowX <= highX && lowY <= highY)
    {
        if (!sparse || (highX - lowX + 1) * (highY - lowY + 1) <= denseLimit)
        {
            for (int64_t y = lowY; y <= highY; ++y)
            {
                for (int64_t x = lowX; x <= highX; ++x)
                    visitOther(x, y);
            }
        }
        else
        {
            std::sort(occupied, occupied + occupiedCount);
            occupiedCount = static_cast<size_t>(std::unique(occupied, occupied + occupiedCount) - occupied);
            for (size_t i = 0; i < occupiedCount; ++i)
                visitOther(static_cast<int>(static_cast<uint32_t>(occupied[i])), static_cast<int>(occupied[i] >> 32));
        }
    }
    if (occupied != nullptr)
        dtFreeTemp(occupied);
    return settled();
}

bool dtNavMesh::closestPointOnPolyInTile(const dtMeshTile* tile, int polyIndex, const float* position, float* closest) const
{
    const dtPoly& poly = tile->polygons[polyIndex];
    const dtDetailMesh& detail = tile->detailMeshes[polyIndex];
    float best = FLT_MAX;
    bool found = false;
    for (int t = 0; t < detail.triangleCount; ++t)
    {
        const uint16_t* triangle = &tile->detailTriangles[kDetailTriangleWords * (static_cast<size_t>(detail.firstTriangle) + t)];
        float point[3];
        ClosestPointOnTriangle(position, DetailTriangleVertex(*tile, poly, detail, triangle[0]),
                               DetailTriangleVertex(*tile, poly, detail, triangle[1]),
                               DetailTriangleVertex(*tile, poly, detail, triangle[2]), point);
        const float d = DistanceSqr3(position, point);
        if (d < best)
        {
            best = d;
            std::memcpy(closest, point, sizeof(point));
            found = true;
        }
    }
    return found;
}

PolyRef dtNavMesh::findNearestPoly(const float* center, const float* extents, float* nearestPoint) const
{
    NearestPolygonSearch search(*this, center);
    queryPolygons(center, extents, search);
    if (search.m_Best != 0 && nearestPoint != nullptr)
        std::memcpy(nearestPoint, search.m_Point, sizeof(search.m_Point));
    return search.m_Best;
}

// ---------------------------------------------------------------------------
// Off-mesh connections

dtOffMeshConnection* dtNavMesh::getLiveConnection(PolyRef ref) const
{
    if (!IsConnectionRef(ref))
        return nullptr;
    const uint32_t index = GetPolyRefIndex(ref);
    if (index >= m_ConnectionCapacity)
        return nullptr;
    dtOffMeshConnection& connection = m_Connections[index];
    return connection.live && (connection.salt & kPolyRefSaltMask) == GetPolyRefSalt(ref) ? &connection : nullptr;
}

void dtNavMesh::advanceConnectionChangeCounter()
{
    if (++m_ConnectionChangeCounter == 0)
        m_ConnectionChangeCounter = 1;
}

void dtNavMesh::connectOffMeshConnection(int index)
{
    dtOffMeshConnection& connection = m_Connections[index];
    const PolyRef ref = MakeConnectionRef(connection.salt, static_cast<uint32_t>(index));
    const float radius = m_Params.walkableRadius;
    const float climb = m_Params.walkableClimb;
    const float extents[3] = {radius, climb, radius};
    for (int e = 0; e < 2; ++e)
    {
        dtOffMeshConnectionEndpoint& endpoint = connection.endpoints[e];
        if (endpoint.connected != 0)
            continue;
        float nearest[3];
        const PolyRef poly = findNearestPoly(endpoint.requested, extents, nearest);
        if (poly == 0)
            continue;
        if (SqrNav(nearest[0] - endpoint.requested[0]) + SqrNav(nearest[2] - endpoint.requested[2]) > radius * radius ||
            std::fabs(nearest[1] - endpoint.requested[1]) > climb)
            continue;
        if (IsConnectionRef(poly) || !isValidPolyRef(poly))
            continue;
        std::memcpy(endpoint.snapped, nearest, sizeof(nearest));
        pushLink(&connection.firstLink, poly, e, kNavMeshInternalSide, 0, 0);
        if (e == 0 || (connection.direction & kOffMeshConnectionBidirectional) != 0)
        {
            dtMeshTile& tile = m_Tiles[GetPolyRefTile(poly)];
            if (pushLink(&tile.firstLink[GetPolyRefIndex(poly)], ref, e, kNavMeshInternalSide, 0, 0))
                countBorderLink(tile, GetPolyRefIndex(poly), 1);
        }
        endpoint.connected = 1;
    }
}

PolyRef dtNavMesh::addOffMeshConnection(const dtOffMeshConnectionParams& params)
{
    // The area indexes the filters' 32 costs.
    if (m_TileCount == 0 || params.area >= 32)
        return 0;
    if (m_NextFreeConnection == kNoIndex && !growConnections())
        return 0;
    const int index = m_NextFreeConnection;
    dtOffMeshConnection& connection = m_Connections[index];
    m_NextFreeConnection = connection.next;
    const uint32_t salt = connection.salt;
    std::memset(&connection, 0, sizeof(connection));
    connection.salt = salt;
    connection.live = true;
    connection.next = m_FirstActiveConnection;
    m_FirstActiveConnection = index;

    std::memcpy(connection.endpoints[0].requested, params.start, sizeof(params.start));
    std::memcpy(connection.endpoints[1].requested, params.end, sizeof(params.end));
    connection.radius = params.radius;
    connection.costModifier = params.costModifier < 0.0f ? -1.0f : params.costModifier;
    connection.direction = params.direction;
    connection.flags = params.flags;
    connection.area = params.area;
    connection.linkType = params.linkType;
    connection.userId = params.userId;
    connection.firstLink = kNoIndex;
    for (dtOffMeshConnectionEndpoint& endpoint : connection.endpoints)
        calcTileLoc(endpoint.requested, &endpoint.cellX, &endpoint.cellY);
    connectOffMeshConnection(index);
    advanceConnectionChangeCounter();
    return MakeConnectionRef(salt, static_cast<uint32_t>(index));
}

void dtNavMesh::unlinkConnection(int index)
{
    dtOffMeshConnection& connection = m_Connections[index];
    const PolyRef ref = MakeConnectionRef(connection.salt, static_cast<uint32_t>(index));
    int link = connection.firstLink;
    connection.firstLink = kNoIndex;
    while (link != kNoIndex)
    {
        const int next = m_Links[link].next;
        removeLinkBetween(m_Links[link].target, ref);
        freeLink(link);
        link = next;
    }
    const uint32_t salt = (connection.salt + 1) & kPolyRefSaltMask;
    connection.salt = salt == 0 ? 1 : salt;
    connection.live = false;
    connection.endpoints[0].connected = 0;
    connection.endpoints[1].connected = 0;
}

NavStatus dtNavMesh::removeOffMeshConnection(PolyRef ref)
{
    if (getLiveConnection(ref) == nullptr)
        return kNavFailure | kNavInvalidParam;
    const int index = static_cast<int>(GetPolyRefIndex(ref));
    for (int* at = &m_FirstActiveConnection; *at != kNoIndex; at = &m_Connections[*at].next)
    {
        if (*at == index)
        {
            *at = m_Connections[index].next;
            break;
        }
    }
    unlinkConnection(index);
    m_Connections[index].next = m_NextFreeConnection;
    m_NextFreeConnection = index;
    advanceConnectionChangeCounter();
    return kNavSuccess;
}

void dtNavMesh::clearAllOffMeshConnection()
{
    int index = m_FirstActiveConnection;
    m_FirstActiveConnection = kNoIndex;
    while (index != kNoIndex)
    {
        const int next = m_Connections[index].next;
        unlinkConnection(index);
        m_Connections[index].next = m_NextFreeConnection;
        m_NextFreeConnection = index;
        index = next;
    }
}

NavStatus dtNavMesh::setOffMeshConnectionCostModifier(PolyRef ref, float cost)
{
    dtOffMeshConnection* connection = getLiveConnection(ref);
    if (connection == nullptr)
        return kNavFailure | kNavInvalidParam;
    connection->costModifier = cost < 0.0f ? -1.0f : cost;
    advanceConnectionChangeCounter();
    return kNavSuccess;
}

NavStatus dtNavMesh::setOffMeshConnectionFlags(PolyRef ref, uint32_t flags)
{
    dtOffMeshConnection* connection = getLiveConnection(ref);
    if (connection == nullptr)
        return kNavFailure | kNavInvalidParam;
    connection->flags = flags;
    advanceConnectionChangeCounter();
    return kNavSuccess;
}

NavStatus dtNavMesh::getOffMeshConnectionUserId(PolyRef ref, uint32_t* userId) const
{
    const dtOffMeshConnection* connection = getLiveConnection(ref);
    if (connection == nullptr)
        return kNavFailure | kNavInvalidParam;
    *userId = connection->userId;
    return kNavSuccess;
}

const dtOffMeshConnection* dtNavMesh::getOffMeshConnection(PolyRef ref) const
{
    return getLiveConnection(ref);
}

NavStatus dtNavMesh::getOffMeshConnectionEndPoints(PolyRef previous, PolyRef ref, float* start, float* end) const
{
    const dtOffMeshConnection* connection = getLiveConnection(ref);
    if (connection == nullptr)
        return kNavFailure | kNavInvalidParam;
    for (int l = connection->firstLink; l != kNoIndex; l = m_Links[l].next)
    {
        if (m_Links[l].target != previous)
            continue;
        const int first = m_Links[l].edge == 0 ? 0 : 1;
        std::memcpy(start, connection->endpoints[first].requested, 3 * sizeof(float));
        std::memcpy(end, connection->endpoints[1 - first].requested, 3 * sizeof(float));
        return kNavSuccess;
    }
    return kNavFailure;
}

PolyRef dtNavMesh::getFirstOffMeshConnection() const
{
    const int index = m_FirstActiveConnection;
    return index == kNoIndex ? 0 : MakeConnectionRef(m_Connections[index].salt, static_cast<uint32_t>(index));
}

PolyRef dtNavMesh::getNextOffMeshConnection(PolyRef ref) const
{
    const dtOffMeshConnection* connection = getLiveConnection(ref);
    if (connection == nullptr || connection->next == kNoIndex)
        return 0;
    return MakeConnectionRef(m_Connections[connection->next].salt, static_cast<uint32_t>(connection->next));
}

dtNavMesh* dtAllocNavMesh()
{
    void* memory = dtAlloc(sizeof(dtNavMesh));
    return memory != nullptr ? new (memory) dtNavMesh() : nullptr;
}

void dtFreeNavMesh(dtNavMesh* mesh)
{
    if (mesh == nullptr)
        return;
    mesh->~dtNavMesh();
    dtFree(mesh);
}
