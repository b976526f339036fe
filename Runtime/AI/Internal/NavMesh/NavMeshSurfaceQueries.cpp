// The surface queries of the query object: projections and heights, range
// queries, string pulling, raycasts, bounded walks along the surface and
// wall searches.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

namespace
{
// A squared distance, so a start within about 0.001 units of the first portal counts as lying on
// it in findStraightPath.
const float kStraightPathApexOnPortalSqr = 1.0000001e-6f;
// The neighbour tables filled by getPolyGeometry hold this many slots per edge, read as edge * 4 +
// k. A slot of 0 holds no neighbour and is skipped.
const int kMaxNeighboursPerEdge = 4;
// Room for the intervals of one border edge in getPolyWallSegments. The two sentinels at its ends
// take slots too, so up to 14 neighbours fit beside them.
const int kMaxWallIntervals = 16;
// Steps in a row that a raycast may take without getting further along the
// ray (through a vertex shared by several polygons).
const int kMaxRaycastStalls = 32;
const int kMaxPolyVertices = kNavMeshMaxPolygonVertices;

const float* TileVertex(const dtMeshTile& tile, uint16_t index)
{
    return &tile.vertices[3 * static_cast<size_t>(index)];
}

// Detail triangles number the polygon's own corners first and then count on into the tile's detail
// vertices. With 5 corners and firstVertex 40, index 3 is the polygon's corner 3, while index 7 is
// detail vertex 40 + 7 - 5 = 42.
const float* DetailVertex(const dtMeshTile& tile, const dtPoly& poly, const dtDetailMesh& detail, uint16_t index)
{
    if (index < poly.vertexCount)
        return TileVertex(tile, poly.vertices[index]);
    return &tile.detailVertices[3 * (static_cast<size_t>(detail.firstVertex) + index - poly.vertexCount)];
}

// Copies the corners as packed x, y, z triples; out needs room for 3 * vertexCount floats. The
// return value is the corner count, and raycast ends its walk when it is 0.
int PolygonVertices(const dtMeshTile& tile, const dtPoly& poly, float* out)
{
    for (int i = 0; i < poly.vertexCount; ++i)
        dtVcopy(&out[3 * i], TileVertex(tile, poly.vertices[i]));
    return poly.vertexCount;
}

// The first-in first-out list of the bounded searches.
class SearchList
{
public:
    bool empty() const { return m_Count == 0; }
    int size() const { return m_Count; }
    void push(dtNode* node)
    {
        // The ring's tail lies m_Count slots after the head: with the head at 46 and 3 nodes
        // queued, the next goes to 49 % 48 = 1. Fullness is not tested here, so callers compare
        // size() with kMaxSurfaceSearchList first; one push more would overwrite the head.
        m_Nodes[(m_Head + m_Count) % kMaxSurfaceSearchList] = node;
        ++m_Count;
    }
    dtNode* pop()
    {
        // Needs a list that is not empty; the search loops test empty() before each pop.
        dtNode* node = m_Nodes[m_Head];
        m_Head = (m_Head + 1) % kMaxSurfaceSearchList;
        --m_Count;
        return node;
    }

private:
    // Borrowed pointers into the small node pool, valid until that pool is cleared for the next
    // search.
    dtNode* m_Nodes[kMaxSurfaceSearchList];
    int m_Head = 0;
    int m_Count = 0;
};

// Gathers the references whose polygon flags pass the filter. The count is a member, so a further
// call appends after the earlier results. Once maxRefs are stored the rest are passed over, so a
// count equal to the maximum can mean that more polygons were there.
class FilteredPolygonCollector final : public dtQueryCallback
{
public:
    FilteredPolygonCollector(const dtQueryFilter& filter, PolyRef* refs, int maxRefs) : m_Filter(filter), m_Refs(refs), m_MaxRefs(maxRefs)
    {
    }

    void processPolygons(const dtMeshTile*, const PolyRef* refs, const dtPoly* const* polys, int count) override
    {
        for (int i = 0; i < count && m_Count < m_MaxRefs; ++i)
        {
            if (m_Filter.passFilter(polys[i]->flags))
                m_Refs[m_Count++] = refs[i];
        }
    }

    int m_Count = 0;

private:
    const dtQueryFilter& m_Filter;
    PolyRef* m_Refs;
    int m_MaxRefs;
};

// The filtered nearest-polygon search's measure: a polygon the filter
// refuses does not count; the others give their projection of the centre
// with the surface height.
class NearestFilteredPolygon final : public dtNearestPolygonCallback
{
public:
    NearestFilteredPolygon(const dtQueryFilter& filter, const float* center) : m_Filter(filter), m_Center(center) {}

    // The query's closestPointOnGroundPoly with the height.
    float distanceSqr(const dtMeshTile& tile, const dtPoly& poly, uint32_t polyIndex, float* point) override;

private:
    // Filter and centre are held by reference and pointer, not copied, so both must outlive the
    // search object. findNearestPoly keeps it on its stack for the length of one mesh query.
    const dtQueryFilter& m_Filter;
    const float* m_Center;
};

// A stretch of a border edge in 255ths of its length, measured from the edge's first vertex. A ref
// of 0 marks the sentinels that close off both ends.
struct WallInterval
{
    int rangeMin;
    int rangeMax;
    PolyRef ref;
};

// Keeps the intervals in order along the edge: the new one goes before the first entry that starts
// at or after its end. With 0..100 stored, 100..255 passes it because 255 > 0 and lands behind,
// while the sentinel -1..0 stops at once because 0 > 0 fails and lands in front.
void InsertInterval(WallInterval* intervals, int& count, int rangeMin, int rangeMax, PolyRef ref)
{
    if (count + 1 > kMaxWallIntervals)
        return;
    int at = 0;
    while (at < count && rangeMax > intervals[at].rangeMin)
        ++at;
    // Shifts from the back, so each entry is copied before its slot is overwritten.
    for (int i = count; i > at; --i)
        intervals[i] = intervals[i - 1];
    intervals[at] = {rangeMin, rangeMax, ref};
    ++count;
}

// dtDistancePtSegSqr2D's distance and parameter, without its division where
// the clamp settles the parameter anyway: a dividend of 0 gives itself, one
// at least the divisor gives 1, and a negative one 0 when the quotient
// cannot round to -0 (a divisor up to 1, or a dividend below -1e-6 over any
// finite divisor).
inline float DistancePtSegSqr2DSettled(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0];
    const float pqz = q[2] - p[2];
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    // The dividend over d is the unclamped parameter along the segment. For p (0, 0), q (4, 0) and
    // a point (6, 3) in x and z, d is 16 and the dividend 24, so t settles at 1 without dividing
    // and the squared distance is 2 * 2 + 3 * 3 = 13.
    const float dividend = pqx * dx + pqz * dz;
    // The two tests on d also fail for NaN, so a segment of no length, one whose squared length
    // overflows and one with NaN coordinates all go on to dtDistancePtSegSqr2D.
    if (d > 0.0f && d <= FLT_MAX && dividend == 0.0f)
        t = dividend;
    else if (d > 0.0f && d <= FLT_MAX && dividend >= d)
        t = 1.0f;
    else if (d > 0.0f && d <= FLT_MAX && dividend < 0.0f && (d <= 1.0f || dividend < -1e-6f))
        t = 0.0f;
    else
        return dtDistancePtSegSqr2D(pt, p, q, t);
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

// The closest point of a polygon's outline (or inside it) to a position in x
// and z, over the vertices vertexAt(0) ... vertexAt(count - 1).
template <class VertexAt>
inline __attribute__((always_inline)) void ProjectOnPolygon(VertexAt&& vertexAt, int count, const float* position, float* out)
{
    // The crossing test first: a point inside needs no edge distances.
    if (dtCrossingPointInPolygonAt(position, vertexAt, count))
    {
        // A position inside is returned whole, so y stays the position's own height. Outside, y is
        // interpolated along the nearest edge. Neither is the detail surface height, so callers
        // that need that replace y afterwards.
        dtVcopy(out, position);
        return;
    }
    // Edge k runs from vertex k to vertex k + 1; the lowest edge wins a tie,
    // so none after one at distance 0 can.
    int nearest = 0;
    float nearestDistance = FLT_MAX;
    float nearestParameter = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        float t;
        const float d = DistancePtSegSqr2DSettled(position, vertexAt(k), vertexAt(k + 1 < count ? k + 1 : 0), t);
        // The first edge is taken without a comparison, so the parameter comes from a real edge
        // even if its distance is NaN or not below FLT_MAX.
        if (k == 0 || d < nearestDistance)
        {
            nearest = k;
            nearestDistance = d;
            nearestParameter = t;
            if (d == 0.0f)
                break;
        }
    }
    dtVlerp(out, vertexAt(nearest), vertexAt(nearest + 1 < count ? nearest + 1 : 0), nearestParameter);
}

// Declared ahead because GroundHeight falls back on it, while its body follows further down in the
// second unnamed namespace.
float DetailHeight(const dtMeshTile& tile, const dtPoly& poly, uint32_t index, const float* position);

inline __attribute__((always_inline)) float GroundHeight(const dtMeshTile& tile, const dtPoly& poly, uint32_t index, const float* position)
{
    // A flat polygon's triangles and edges all give its one height.
    const float flat = tile.flatHeights[index];
    // A NaN entry fails flat == flat and sends the query to the detail triangles. So does a
    // position beyond kFlatHeightReach in x or z, or one with a NaN there, as those comparisons
    // fail as well.
    if (flat == flat && std::fabs(position[0]) <= kFlatHeightReach && std::fabs(position[2]) <= kFlatHeightReach)
        return flat;
    return DetailHeight(tile, poly, index, position);
}

// A ground polygon's vertices, read from its tile in place.
inline auto GroundVertexAt(const dtMeshTile& tile, const dtPoly& poly)
{
    // The lambda holds references to the tile and polygon, so it must not outlive them. The
    // callers here use it up within one ProjectOnPolygon call.
    return [&tile, &poly](int i) { return TileVertex(tile, poly.vertices[i]); };
}

// The order matters: the projection settles x and z, the height is then read at that place, and
// the distance is taken last with y included. For a centre at y 0 above or below two polygons of
// height 0.5 and 3, the squared distances are 0.25 and 9, so the nearer floor wins.
float NearestFilteredPolygon::distanceSqr(const dtMeshTile& tile, const dtPoly& poly, uint32_t polyIndex, float* point)
{
    // NaN marks the refusal: every ordered comparison with it is false, so it can never come out
    // as smaller than a best distance.
    if (!m_Filter.passFilter(poly.flags))
        return std::numeric_limits<float>::quiet_NaN();
    ProjectOnPolygon(GroundVertexAt(tile, poly), poly.vertexCount, m_Center, point);
    point[1] = GroundHeight(tile, poly, polyIndex, point);
    return dtVdistSqr(m_Center, point);
}
} // namespace

// The same projection for vertices already copied out as packed triples, where the ground polygon
// functions read them through the tile's indices.
void dtNavMeshQuery::projectOnPolygon(const float* vertices, int count, const float* position, float* out) const
{
    ProjectOnPolygon([vertices](int i) { return &vertices[3 * i]; }, count, position, out);
}

void dtNavMeshQuery::closestPointOnGroundPoly(const dtMeshTile& tile, const dtPoly& poly, uint32_t index, const float* position,
                                              float* closest, bool withHeight) const
{
    // The projection must be finished before the height is asked for, because closest then serves
    // as the position GroundHeight looks up. Without the height, y is what the projection left:
    // the position's own inside the polygon, the edge's outside.
    ProjectOnPolygon(GroundVertexAt(tile, poly), poly.vertexCount, position, closest);
    if (withHeight)
        closest[1] = GroundHeight(tile, poly, index, closest);
}

float dtNavMeshQuery::groundPolyHeight(const dtMeshTile& tile, const dtPoly& poly, uint32_t index, const float* position) const
{
    return GroundHeight(tile, poly, index, position);
}

namespace
{
// The height off a polygon's detail triangles.
float DetailHeight(const dtMeshTile& tile, const dtPoly& poly, uint32_t index, const float* position)
{
    // The polygon's index within its tile also selects its detail mesh. The first three words of
    // each detail triangle are vertex indices in DetailVertex's numbering.
    const dtDetailMesh& detail = tile.detailMeshes[index];
    const uint16_t* triangles = &tile.detailTriangles[kDetailTriangleWords * static_cast<size_t>(detail.firstTriangle)];
    for (int t = 0; t < detail.triangleCount; ++t)
    {
        const uint16_t* triangle = &triangles[kDetailTriangleWords * t];
        float h;
        // The first triangle that gives a height ends the search, so a position on an edge shared
        // by two triangles takes the earlier one.
        if (dtClosestHeightPointTriangle(position, DetailVertex(tile, poly, detail, triangle[0]),
                                         DetailVertex(tile, poly, detail, triangle[1]), DetailVertex(tile, poly, detail, triangle[2]), h))
            return h;
    }
    // Outside every detail triangle: the height on the nearest detail edge.
    float best = FLT_MAX;
    // Stays the result when no edge is measured, so a polygon without detail triangles gives back
    // the position's own height.
    float bestHeight = position[1];
    for (int t = 0; t < detail.triangleCount; ++t)
    {
        const uint16_t* triangle = &triangles[kDetailTriangleWords * t];
        const float* v[3] = {DetailVertex(tile, poly, detail, triangle[0]), DetailVertex(tile, poly, detail, triangle[1]),
                             DetailVertex(tile, poly, detail, triangle[2])};
        for (int k = 0; k < 3; ++k)
        {
            const float* p = v[k];
            const float* q = v[(k + 1) % 3];
            float s;
            // The nearest edge is chosen in x and z alone, and the height is then interpolated
            // along it. With p at height 2, q at 4 and s 0.25, it is 2 + 2 * 0.25 = 2.5. The
            // strict comparison below keeps the earlier edge on a tie.
            const float d = dtDistancePtSegSqr2D(position, p, q, s);
            if (d < best)
            {
                best = d;
                bestHeight = p[1] + (q[1] - p[1]) * s;
            }
        }
    }
    return bestHeight;
}
} // namespace

NavStatus dtNavMeshQuery::closestPointOnPoly(PolyRef ref, const float* position, float* closest) const
{
    if (IsConnectionRef(ref))
    {
        const dtOffMeshConnection* connection = m_NavMesh->getOffMeshConnection(ref);
        if (connection == nullptr)
            return kNavFailure;
        const float* start = connection->endpoints[0].snapped;
        const float* end = connection->endpoints[1].snapped;
        // A connection has no surface, so the answer is one of its two snapped ends and never a
        // point between them. At equal distances the second end is taken.
        dtVcopy(closest, dtVdistSqr(position, start) < dtVdistSqr(position, end) ? start : end);
        return kNavSuccess;
    }
    const dtMeshTile* tile;
    const dtPoly* poly;
    // From here the reference is known to be live, which closestPointOnGroundPoly relies on, as it
    // makes no checks of its own.
    if (NavStatusFailed(m_NavMesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return kNavFailure | kNavInvalidParam;
    closestPointOnGroundPoly(*tile, *poly, GetPolyRefIndex(ref), position, closest, true);
    return kNavSuccess;
}

// A position inside the polygon in x and z comes back unchanged and is not pushed out to the
// outline; one outside goes to the nearest edge. The surface height is not looked up. For a
// connection this is closestPointOnPoly, with kNavInvalidParam added to a failure.
NavStatus dtNavMeshQuery::closestPointOnPolyBoundary(PolyRef ref, const float* position, float* closest) const
{
    if (IsConnectionRef(ref))
    {
        const NavStatus status = closestPointOnPoly(ref, position, closest);
        return NavStatusFailed(status) ? (kNavFailure | kNavInvalidParam) : status;
    }
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (NavStatusFailed(m_NavMesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return kNavFailure | kNavInvalidParam;
    closestPointOnGroundPoly(*tile, *poly, GetPolyRefIndex(ref), position, closest, false);
    return kNavSuccess;
}

NavStatus dtNavMeshQuery::getPolyHeight(PolyRef ref, const float* position, float* height) const
{
    if (IsConnectionRef(ref))
    {
        const dtOffMeshConnection* connection = m_NavMesh->getOffMeshConnection(ref);
        if (connection == nullptr)
            return kNavFailure | kNavInvalidParam;
        const float* start = connection->endpoints[0].snapped;
        const float* end = connection->endpoints[1].snapped;
        // The height is blended by the share of the two distances, not by projecting on the line
        // between the ends. With the start at height 0, the end at 10, ds 3 and de 1, the result
        // is 10 * 3 / 4 = 7.5.
        const float ds = dtVdist(position, start);
        const float de = dtVdist(position, end);
        // Both ends at the position: the start's height.
        *height = ds + de > 0.0f ? start[1] + (end[1] - start[1]) * ds / (ds + de) : start[1];
        return kNavSuccess;
    }
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (NavStatusFailed(m_NavMesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return kNavFailure | kNavInvalidParam;
    *height = groundPolyHeight(*tile, *poly, GetPolyRefIndex(ref), position);
    return kNavSuccess;
}

// The outputs are cleared before the parameters are checked, so after a failure they hold
// reference 0 and a zero point. nearestPoint may be null, nearestRef may not. The point is copied
// out only when a polygon was found.
NavStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter, PolyRef* nearestRef,
                                          float* nearestPoint) const
{
    *nearestRef = 0;
    if (nearestPoint != nullptr)
        nearestPoint[0] = nearestPoint[1] = nearestPoint[2] = 0.0f;
    if (m_NavMesh == nullptr || filter == nullptr || center == nullptr || extents == nullptr)
        return kNavFailure | kNavInvalidParam;
    NearestFilteredPolygon search(*filter, center);
    float point[3];
    const NavStatus status = m_NavMesh->queryNearestPolygon(center, extents, search, nearestRef, point);
    if (*nearestRef != 0 && nearestPoint != nullptr)
        dtVcopy(nearestPoint, point);
    return status;
}

NavStatus dtNavMeshQuery::queryPolygons(const float* center, const float* extents, const dtQueryFilter* filter, PolyRef* polys,
                                        int* polyCount, int maxPolys) const
{
    *polyCount = 0;
    if (m_NavMesh == nullptr || filter == nullptr || maxPolys < 0)
        return kNavFailure | kNavInvalidParam;
    FilteredPolygonCollector collector(*filter, polys, maxPolys);
    // The status is the mesh walk's own. The collector does not report a full buffer through it,
    // so callers judge that from polyCount.
    const NavStatus status = m_NavMesh->queryPolygons(center, extents, collector);
    *polyCount = collector.m_Count;
    return status;
}

// The portals along a path, from path[i] to path[i + 1]. Between ground
// polygons each is read from the link being followed: an inside edge from
// the polygon's neighbour words, a link to another tile from the head of its
// list. A polygon reached through a portal is live, so it is not checked
// again, and the next step starts from the polygon found here.
struct dtNavMeshQuery::PathPortalWalk
{
    bool Portal(int i, float* left, float* right);

    // The query and path are borrowed; the walk lives inside one findStraightPath call.
    const dtNavMeshQuery& query;
    const PolyRef* path;
    const dtMeshTile* fromTile = nullptr;
    const dtPoly* fromPoly = nullptr;
    // The path index that fromTile and fromPoly belong to, -1 while they are not set.
    int fromIndex = -1;
    // The highest path index reached through a ground portal. The funnel can go back to earlier
    // steps, whose ground polygons have been checked or reached by a link already, so up to this
    // index the unchecked lookup is enough.
    int liveUpTo = -1;
};

bool dtNavMeshQuery::PathPortalWalk::Portal(int i, float* left, float* right)
{
    const PolyRef from = path[i];
    const PolyRef to = path[i + 1];
    // Steps onto or off a connection go through the general lookup and leave the cached polygon
    // alone. The next ground step then sees a different fromIndex and looks its polygon up again.
    if (IsConnectionRef(from) || IsConnectionRef(to))
        return NavStatusSucceeded(query.getPortalPoints(from, to, left, right));
    // Walking forward, the previous call already left this step's polygon here. After portals 0, 1
    // and 2, fromIndex and liveUpTo are both 3; if the funnel then resumes at step 1, the polygon
    // is fetched again, but unchecked because 1 <= 3.
    if (fromIndex != i)
    {
        if (i <= liveUpTo)
            query.m_NavMesh->getTileAndPolyByRefUnsafe(from, &fromTile, &fromPoly);
        else if (NavStatusFailed(query.m_NavMesh->getTileAndPolyByRef(from, &fromTile, &fromPoly)))
            return false;
        fromIndex = i;
    }
    const dtMeshTile& tile = *fromTile;
    const dtPoly& poly = *fromPoly;
    const uint32_t index = GetPolyRefIndex(from);
    const uint16_t border = tile.borderLinks[index];
    // groundPortalPoints takes a link, so an inside edge found by its neighbour word is dressed up
    // as one. It sits at function level because found may point at it until that call.
    dtLink inside = {};
    const dtLink* found = nullptr;
    // Equal bits outside the index part mean that both references lie in the same tile. A polygon
    // whose links are not counted skips this shortcut and has its whole list searched.
    if (border != kUncountedLinks && (to & ~kPolyRefIndexMask) == (from & ~kPolyRefIndexMask))
    {
        // Only inside edges lead to the same tile; the first edge naming
        // the polygon is the first link to it.
        const uint32_t toIndex = GetPolyRefIndex(to);
        if (toIndex >= static_cast<uint32_t>(tile.polygonCount))
            return false;
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            // Neighbour words store the polygon index plus 1, with 0 for a wall, so target index 6
            // is found as word 7. The flag test keeps out border edges, whose words do not name a
            // polygon of this tile.
            if (poly.neighbours[k] == toIndex + 1 && (poly.neighbours[k] & kNavMeshExternalEdge) == 0)
            {
                inside.target = to;
                inside.edge = static_cast<uint8_t>(k);
                inside.side = kNavMeshInternalSide;
                found = &inside;
                break;
            }
        }
    }
    else
    {
        // Another tile: only the counted head of the list leads there
        // (the whole list when it is not counted).
        int remaining = border == kUncountedLinks ? -1 : border;
        // With a count of 2 the loop looks at two links and stops at 0. Starting from -1 the
        // counter moves away from 0, so the end of the list stops it instead. A count of 0 looks
        // at nothing and the portal is reported as missing.
        for (const dtLink* link = query.m_NavMesh->getLink(tile.firstLink[index]); link != nullptr && remaining != 0;
             link = query.m_NavMesh->getLink(link->next), --remaining)
        {
            if (link->target == to)
            {
                found = link;
                break;
            }
        }
    }
    if (found == nullptr || found->edge >= poly.vertexCount)
        return false;
    query.groundPortalPoints(tile, poly, *found, left, right);
    // Moves the cached polygon on to the target, so the next step forward needs no lookup.
    query.m_NavMesh->getTileAndPolyByRefUnsafe(to, &fromTile, &fromPoly);
    fromIndex = i + 1;
    liveUpTo = liveUpTo > i + 1 ? liveUpTo : i + 1;
    return true;
}

namespace
{
// The corners of a straight path as they are found: a corner at the place
// of the last one takes its place (and flags), and the path ends at its
// end corner or when the buffer is full.
struct StraightPathWriter
{
    // Overwrites the corner at the given slot; the caller makes sure that the slot is within the
    // buffer. Flags and references are skipped when their arrays are null.
    void Write(int at, const float* position, unsigned char flags, PolyRef ref)
    {
        dtVcopy(&straightPath[3 * at], position);
        if (straightPathFlags != nullptr)
            straightPathFlags[at] = flags;
        if (straightPathRefs != nullptr)
            straightPathRefs[at] = ref;
    }
    // In progress while corners may follow; the final status otherwise.
    NavStatus Append(const float* position, unsigned char flags, PolyRef ref)
    {
        // The later corner's flags and reference win, so a connection starting at the previous
        // corner is not lost. An end corner merged here still returns in progress: the portal loop
        // then runs out and the last write of findStraightPath marks it as the end.
        if (count > 0 && dtVequal(&straightPath[3 * (count - 1)], position))
            Write(count - 1, position, flags, ref);
        else
        {
            Write(count, position, flags, ref);
            ++count;
            // kNavBufferTooSmall says that the buffer is full, which is also the case when the end
            // corner took exactly the last slot.
            if (flags == kStraightPathEnd || count >= maxStraightPath)
                return kNavSuccess | (count >= maxStraightPath ? kNavBufferTooSmall : 0u);
        }
        return kNavInProgress;
    }

    float* straightPath;
    unsigned char* straightPathFlags;
    PolyRef* straightPathRefs;
    // Bound to the caller's count, so that value is right at whichever return ends the search.
    int& count;
    int maxStraightPath;
};
} // namespace

// Keeps a funnel from the last corner, the apex, to a left and a right point, and narrows it
// portal by portal. When one side crosses the other, the path must bend there: the crossed side's
// point becomes a corner and the new apex, and the walk resumes after the portal it came from. The
// path must start with a valid reference; the start and end positions are used as given, without
// projecting them.
NavStatus dtNavMeshQuery::findStraightPath(const float* startPos, const float* endPos, const PolyRef* path, int pathSize,
                                           float* straightPath, unsigned char* straightPathFlags, PolyRef* straightPathRefs,
                                           int* straightPathCount, int maxStraightPath) const
{
    *straightPathCount = 0;
    if (path == nullptr || pathSize <= 0 || path[0] == 0 || maxStraightPath < 1 || straightPath == nullptr)
        return kNavFailure | kNavInvalidParam;

    int& count = *straightPathCount;
    StraightPathWriter out{straightPath, straightPathFlags, straightPathRefs, count, maxStraightPath};

    PathPortalWalk walk{*this, path};

    out.Write(0, startPos, kStraightPathStart, path[0]);
    count = 1;

    if (pathSize > 1)
    {
        float apex[3], left[3], right[3];
        dtVcopy(apex, startPos);
        dtVcopy(left, startPos);
        dtVcopy(right, startPos);
        int apexIndex = 0;
        int leftIndex = 0;
        int rightIndex = 0;
        // Each side remembers the polygon entered through its portal, or 0 once the side is the
        // end position. If the side becomes a corner, this is the reference reported, and 0 turns
        // into the end flag.
        PolyRef leftRef = path[0];
        PolyRef rightRef = path[0];
        bool leftIsConnection = false;
        bool rightIsConnection = false;

        // One pass more than there are portals: the last treats the end position as a portal of no
        // width, which forces out the corners still needed to see the end.
        for (int i = 0; i < pathSize; ++i)
        {
            float portalLeft[3], portalRight[3];
            bool nextIsConnection = false;
            if (i + 1 < pathSize)
            {
                if (!walk.Portal(i, portalLeft, portalRight))
                {
                    float closest[3];
                    // The path is broken after path[i], so it closes with the point of that
                    // polygon closest to the end, with no flags, and the result is marked partial.
                    if (NavStatusFailed(closestPointOnPolyBoundary(path[i], endPos, closest)))
                        return kNavFailure | kNavInvalidParam;
                    if (count < maxStraightPath)
                    {
                        out.Write(count, closest, 0, path[i]);
                        ++count;
                    }
                    return kNavSuccess | kNavPartialResult | (count >= maxStraightPath ? kNavBufferTooSmall : 0u);
                }
                nextIsConnection = IsConnectionRef(path[i + 1]);
                if (i == 0)
                {
                    float t;
                    // A start lying on the first portal would make a funnel with no usable
                    // opening, so that portal is skipped. If it leads onto a connection, its
                    // corner has to be written here, because no later portal would bring it up.
                    // When the start is at that very place, the start corner takes over the
                    // connection's flag.
                    if (dtDistancePtSegSqr2D(apex, portalLeft, portalRight, t) < kStraightPathApexOnPortalSqr)
                    {
                        if (IsConnectionRef(path[1]))
                        {
                            if (dtVequal(&straightPath[3 * (count - 1)], portalLeft))
                                out.Write(count - 1, portalLeft, kStraightPathOffMeshConnection, path[1]);
                            else if (count < maxStraightPath)
                            {
                                out.Write(count, portalLeft, kStraightPathOffMeshConnection, path[1]);
                                ++count;
                            }
                        }
                        continue;
                    }
                }
            }
            else
            {
                dtVcopy(portalLeft, endPos);
                dtVcopy(portalRight, endPos);
            }

            // The right side of the funnel.
            if (dtTriArea2D(apex, right, portalRight) <= 0.0f)
            {
                // The right side moves in if the funnel is still closed at the apex or the new
                // point has not crossed the left side. Otherwise the left point becomes the
                // corner.
                if (dtVequal(apex, right) || dtTriArea2D(apex, left, portalRight) > 0.0f)
                {
                    dtVcopy(right, portalRight);
                    rightRef = i + 1 < pathSize ? path[i + 1] : 0;
                    rightIsConnection = nextIsConnection;
                    rightIndex = i;
                }
                else
                {
                    dtVcopy(apex, left);
                    apexIndex = leftIndex;
                    const unsigned char flags = leftRef == 0 ? kStraightPathEnd : (leftIsConnection ? kStraightPathOffMeshConnection : 0);
                    const NavStatus status = out.Append(apex, flags, leftRef);
                    if (status != kNavInProgress)
                        return status;
                    dtVcopy(left, apex);
                    dtVcopy(right, apex);
                    leftIndex = apexIndex;
                    rightIndex = apexIndex;
                    // The loop's increment then resumes at the portal after the corner's own: a
                    // corner from portal 2 found while at portal 5 continues with portal 3. The
                    // portals between were measured from the old apex and must be tested again
                    // from the new one, with both sides closed on it.
                    i = apexIndex;
                    continue;
                }
            }
            // The left side.
            if (dtTriArea2D(apex, left, portalLeft) >= 0.0f)
            {
                // The mirror of the right side: a left point that crosses the right side makes the
                // right point the corner.
                if (dtVequal(apex, left) || dtTriArea2D(apex, right, portalLeft) < 0.0f)
                {
                    dtVcopy(left, portalLeft);
                    leftRef = i + 1 < pathSize ? path[i + 1] : 0;
                    leftIsConnection = nextIsConnection;
                    leftIndex = i;
                }
                else
                {
                    dtVcopy(apex, right);
                    apexIndex = rightIndex;
                    const unsigned char flags = rightRef == 0 ? kStraightPathEnd : (rightIsConnection ? kStraightPathOffMeshConnection : 0);
                    const NavStatus status = out.Append(apex, flags, rightRef);
                    if (status != kNavInProgress)
                        return status;
                    dtVcopy(left, apex);
                    dtVcopy(right, apex);
                    leftIndex = apexIndex;
                    rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }

    // A last corner already at the end is rewritten as the end corner with reference 0, so the end
    // does not appear twice. If there is no room for another corner, the path stops short of the
    // end and the status says so.
    if (dtVequal(&straightPath[3 * (count - 1)], endPos))
        out.Write(count - 1, endPos, kStraightPathEnd, 0);
    else if (count < maxStraightPath)
    {
        out.Write(count, endPos, kStraightPathEnd, 0);
        ++count;
    }
    return kNavSuccess | (count >= maxStraightPath ? kNavBufferTooSmall : 0u);
}

NavStatus dtNavMeshQuery::raycast(PolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                                  dtRaycastResult* result, PolyRef* visited, int* visitedCount, int maxVisited) const
{
    // Cleared first, so a failure leaves t and both references at 0, and a ray that hits nothing
    // leaves the normal at 0.
    std::memset(result, 0, sizeof(*result));
    if (visitedCount != nullptr)
        *visitedCount = 0;
    // Without a list no polygon can be stored, so the status carries kNavBufferTooSmall beside
    // kNavSuccess.
    if (visited == nullptr)
        maxVisited = 0;
    // The start polygon's flags are not tested against the filter; only the neighbours entered
    // later are.
    if (startRef == 0 || IsConnectionRef(startRef) || !m_NavMesh->isValidPolyRef(startRef) || filter == nullptr)
        return kNavFailure | kNavInvalidParam;

    NavStatus status = kNavSuccess;
    float reached = 0.0f;
    float costSum = 0.0f;
    int count = 0;
    PolyRef current = startRef;
    // Reported as the last polygon when the walk cannot use the current one.
    PolyRef previous = startRef;
    int stalls = 0;
    for (;;)
    {
        float vertices[3 * kMaxPolyVertices];
        // The start was checked; the others come from links.
        const dtMeshTile* tile;
        const dtPoly* poly;
        m_NavMesh->getTileAndPolyByRefUnsafe(current, &tile, &poly);
        const int n = PolygonVertices(*tile, *poly, vertices);
        if (n == 0)
        {
            result->lastPolygon = previous;
            result->blockingPolygon = current;
            break;
        }
        float tmin, tmax;
        int segMin, segMax;
        // A ray that misses the polygon it was led into ends here, and t keeps the furthest exit
        // found so far. For the start polygon that is 0.
        if (!dtIntersectSegmentPoly2D(startPos, endPos, vertices, n, tmin, tmax, segMin, segMax))
        {
            result->lastPolygon = previous;
            result->blockingPolygon = current;
            break;
        }
        // Only the part of the ray beyond the furthest exit is charged, so overlapping stretches
        // are not paid for twice. Any progress also clears the stall count; the 33rd step in a row
        // without progress stops the walk.
        if (tmax > reached)
        {
            costSum += (tmax - reached) * filter->getAreaCost(poly->area);
            reached = tmax;
            stalls = 0;
        }
        else if (++stalls > kMaxRaycastStalls)
        {
            // Polygons that overlap and link back to each other (data no
            // bake makes) would turn the walk in circles: it stops here.
            result->lastPolygon = previous;
            result->blockingPolygon = current;
            break;
        }
        if (count < maxVisited)
            visited[count++] = current;
        else
            status |= kNavBufferTooSmall;
        // No exit edge means that the segment ends inside this polygon, so the end was reached.
        if (segMax == -1)
        {
            reached = 1.0f;
            result->lastPolygon = current;
            result->blockingPolygon = current;
            break;
        }

        const float* p = &vertices[3 * segMax];
        const float* q = &vertices[3 * (segMax + 1 < n ? segMax + 1 : 0)];
        // An edge inside the tile has exactly one ground link, made from its
        // neighbour word, and a wall none (NavMesh.h, borderLinks): both are
        // read from the polygon itself. A border edge walks the links for
        // the neighbour whose part of the edge the ray leaves through.
        const uint32_t index = GetPolyRefIndex(current);
        const uint16_t word = poly->neighbours[segMax];
        const bool walk = (word & kNavMeshExternalEdge) != 0 || tile->borderLinks[index] == kUncountedLinks;
        // The word holds the neighbour's index plus 1 and the tile bits are taken from the current
        // reference: word 5 gives polygon 4 of the same tile.
        PolyRef next = word != 0 && !walk ? (current & ~kPolyRefIndexMask) | static_cast<PolyRef>(word - 1) : 0;
        for (const dtLink* link = walk ? m_NavMesh->getLink(tile->firstLink[index]) : nullptr; link != nullptr;
             link = m_NavMesh->getLink(link->next))
        {
            if (IsConnectionRef(link->target) || link->edge != segMax)
                continue;
            // A link that covers the whole edge needs no range test.
            if (link->side == kNavMeshInternalSide || (link->rangeMin == 0 && link->rangeMax == 255))
            {
                next = link->target;
                break;
            }
            // Links through the x sides belong to edges running along z, and those through the z
            // sides to edges running along x, so this is the axis on which the range is compared.
            int axis = -1;
            if (link->side == kNavMeshSidePosX || link->side == kNavMeshSideNegX)
                axis = 2;
            else if (link->side == kNavMeshSidePosZ || link->side == kNavMeshSideNegZ)
                axis = 0;
            if (axis < 0)
                continue;
            // The range is in 255ths of the edge. For an edge from z 10 to z 20, the range 51 to
            // 102 covers z 12 to 14, so a ray leaving at z 13 takes this link. The swap below
            // serves edges that run towards smaller coordinates.
            float lo = p[axis] + (q[axis] - p[axis]) * (static_cast<float>(link->rangeMin) / 255.0f);
            float hi = p[axis] + (q[axis] - p[axis]) * (static_cast<float>(link->rangeMax) / 255.0f);
            if (lo > hi)
                std::swap(lo, hi);
            const float at = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
            if (at >= lo && at <= hi)
            {
                next = link->target;
                break;
            }
        }
        // Link targets are live polygons: read without checks.
        const dtMeshTile* nextTile = nullptr;
        const dtPoly* nextPoly = nullptr;
        if (next != 0)
            m_NavMesh->getTileAndPolyByRefUnsafe(next, &nextTile, &nextPoly);
        // A neighbour the filter accepts becomes the current polygon and the walk goes on.
        // Anything else, including no neighbour at all, ends the ray at this edge.
        if (next != 0 && filter->passFilter(nextPoly->flags))
        {
            previous = current;
            current = next;
            continue;
        }
        result->lastPolygon = current;
        result->blockingPolygon = next;
        const float dx = q[0] - p[0];
        const float dz = q[2] - p[2];
        const float length = std::sqrt(dx * dx + dz * dz);
        // The edge direction turned by a quarter in the x-z plane: an edge from (0, 0) to (0, 4)
        // gives the normal (1, 0). An edge of no length leaves it at 0 and avoids the division.
        if (length > 0.0f)
        {
            result->hitNormal[0] = dz / length;
            result->hitNormal[1] = -dx / length;
        }
        break;
    }
    result->t = reached;
    // costSum is a weighted fraction of the ray. Over a length of 10, cost 1 up to 0.4 and cost 3
    // from there to the end give 0.4 + 1.8 = 2.2, so a path cost of 22.
    result->pathCost = dtVdist(startPos, endPos) * costSum;
    if (visitedCount != nullptr)
        *visitedCount = count;
    return status;
}

// Spreads breadth first from the start polygon until one contains the end in x and z. If none
// does, the result is the closest point to the end on the edges where the spread stopped. The
// visited list is the parent chain from the start to the polygon holding the result. resultPos is
// not written on failure.
NavStatus dtNavMeshQuery::moveAlongSurface(PolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                                           float* resultPos, PolyRef* visited, int* visitedCount, int maxVisited)
{
    *visitedCount = 0;
    if (startRef == 0 || IsConnectionRef(startRef) || !m_NavMesh->isValidPolyRef(startRef) || filter == nullptr)
        return kNavFailure | kNavInvalidParam;
    if (!filter->passFilter(m_NavMesh->getPolyFlags(startRef)))
        return kNavFailure;

    NavStatus status = kNavSuccess;
    // The small pool is shared with findLocalNeighbourhood; clearing it makes the nodes of the
    // previous surface search invalid.
    m_SmallNodePool->clear();
    SearchList list;
    dtNode* start = m_SmallNodePool->getNode(startRef);
    start->cost = 0.0f;
    start->total = 0.0f;
    // Nodes are closed when they are queued, not when they are taken out, so a polygon enters the
    // list once. Setting the whole word also leaves the start without a parent, which ends the
    // chain.
    start->word = kNodeClosed;
    list.push(start);

    float bestPos[3];
    dtVcopy(bestPos, startPos);
    float bestDistance = FLT_MAX;
    dtNode* bestNode = nullptr;
    // The spread crosses only edges that touch a circle around the middle of the move. A move from
    // x 0 to x 4 gives centre 2 and radius 2.001; the small margin keeps edges that just touch the
    // circle at either end.
    const float center[3] = {(startPos[0] + endPos[0]) * 0.5f, (startPos[1] + endPos[1]) * 0.5f, (startPos[2] + endPos[2]) * 0.5f};
    const float radiusSqr = dtSqr(dtVdist(startPos, endPos) * 0.5f + 0.001f);

    float vertices[3 * kMaxPolyVertices];
    PolyRef neighbours[kMaxPolyVertices * kMaxNeighboursPerEdge];
    while (!list.empty())
    {
        dtNode* current = list.pop();
        const int n = m_NavMesh->getPolyGeometry(current->id, vertices, neighbours, kMaxNeighboursPerEdge);
        if (n == 0)
            continue;
        // The position returned is then the end itself, with its own y rather than the surface
        // height.
        if (dtPointInPolygon(endPos, vertices, n))
        {
            bestNode = current;
            dtVcopy(bestPos, endPos);
            break;
        }
        // Edge j runs from vertex j to vertex i, and row j of the neighbour table belongs to it.
        // Starting at j = n - 1 covers the closing edge first.
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            const float* vj = &vertices[3 * j];
            const float* vi = &vertices[3 * i];
            int accepted = 0;
            for (int k = 0; k < kMaxNeighboursPerEdge; ++k)
            {
                const PolyRef ref = neighbours[j * kMaxNeighboursPerEdge + k];
                if (ref == 0)
                    continue;
                dtNode* neighbour = m_SmallNodePool->getNode(ref);
                if (neighbour == nullptr || neighbour->isClosed())
                    continue;
                if (!filter->passFilter(m_NavMesh->getPolyFlags(ref)))
                    continue;
                float t;
                if (dtDistancePtSegSqr2D(center, vj, vi, t) > radiusSqr)
                    continue;
                // Assigning the word wipes the parent bits, so it has to come before
                // setParentIndex, which keeps the flags.
                neighbour->word = kNodeClosed;
                neighbour->setParentIndex(m_SmallNodePool->getNodeIdx(current));
                ++accepted;
                if (list.size() < kMaxSurfaceSearchList)
                    list.push(neighbour);
            }
            // Nothing new was reached through this edge, so its point closest to the end is a
            // candidate for the result.
            if (accepted == 0)
            {
                float t;
                const float d = dtDistancePtSegSqr2D(endPos, vj, vi, t);
                if (d < bestDistance)
                {
                    dtVlerp(bestPos, vj, vi, t);
                    bestDistance = d;
                    bestNode = current;
                }
            }
        }
    }

    int count = 0;
    if (bestNode != nullptr)
    {
        PolyRef chain[kSmallNodePoolNodes];
        int length = 0;
        for (const dtNode* node = bestNode; node != nullptr && length < kSmallNodePoolNodes;
             node = m_SmallNodePool->getNodeAtIdx(node->parentIndex()))
            chain[length++] = node->id;
        // The chain was collected from the result back to the start, so it is written in reverse.
        // With too little room the polygons nearest the start are kept.
        for (int k = length - 1; k >= 0; --k)
        {
            if (count >= maxVisited)
            {
                status |= kNavBufferTooSmall;
                break;
            }
            visited[count++] = chain[k];
        }
    }
    dtVcopy(resultPos, bestPos);
    *visitedCount = count;
    return status;
}

// Spreads breadth first through portals that touch the circle and collects polygons that do not
// overlap the ones already taken in x and z. Connections are not followed, and the start polygon
// is not tested against the filter.
NavStatus dtNavMeshQuery::findLocalNeighbourhood(PolyRef startRef, const float* center, float radius, const dtQueryFilter* filter,
                                                 PolyRef* result, PolyRef* resultParent, int* resultCount, int maxResult)
{
    *resultCount = 0;
    if (startRef == 0 || IsConnectionRef(startRef) || !m_NavMesh->isValidPolyRef(startRef) || filter == nullptr)
        return kNavFailure | kNavInvalidParam;

    m_SmallNodePool->clear();
    SearchList list;
    dtNode* start = m_SmallNodePool->getNode(startRef);
    start->word = kNodeClosed;
    list.push(start);

    NavStatus status = kNavSuccess;
    int count = 0;
    if (maxResult > 0)
    {
        result[count] = startRef;
        if (resultParent != nullptr)
            resultParent[count] = 0;
        ++count;
    }
    else
        status |= kNavBufferTooSmall;

    const float radiusSqr = radius * radius;
    float polyA[3 * kMaxPolyVertices];
    float polyB[3 * kMaxPolyVertices];
    while (!list.empty())
    {
        dtNode* current = list.pop();
        const PolyRef currentRef = current->id;
        for (const dtLink* link = m_NavMesh->getFirstLink(currentRef); link != nullptr; link = m_NavMesh->getLink(link->next))
        {
            const PolyRef neighbourRef = link->target;
            if (neighbourRef == 0 || IsConnectionRef(neighbourRef))
                continue;
            dtNode* neighbour = m_SmallNodePool->getNode(neighbourRef);
            if (neighbour == nullptr || neighbour->isClosed())
                continue;
            if (!filter->passFilter(m_NavMesh->getPolyFlags(neighbourRef)))
                continue;
            float left[3], right[3];
            if (NavStatusFailed(getPortalPoints(currentRef, neighbourRef, left, right)))
                continue;
            float t;
            // The portal has to touch the circle, not merely the polygon behind it, so an area
            // that is near but entered further off is not reached from here.
            if (dtDistancePtSegSqr2D(center, left, right, t) > radiusSqr)
                continue;
            // Closed before the overlap test, so a polygon rejected there is not tried again from
            // another neighbour.
            neighbour->word = kNodeClosed;
            neighbour->setParentIndex(m_SmallNodePool->getNodeIdx(current));

            const int countA = m_NavMesh->getPolyGeometry(neighbourRef, polyA, nullptr, 0);
            bool overlaps = false;
            // Results that the current polygon links to are taken as not overlapping. The others
            // are compared in x and z, so a polygon lying over one already taken is left out and
            // not expanded.
            for (int k = 0; k < count && !overlaps; ++k)
            {
                bool linked = false;
                for (const dtLink* other = m_NavMesh->getFirstLink(currentRef); other != nullptr && !linked;
                     other = m_NavMesh->getLink(other->next))
                    linked = other->target == result[k];
                if (linked)
                    continue;
                const int countB = m_NavMesh->getPolyGeometry(result[k], polyB, nullptr, 0);
                overlaps = countA > 0 && countB > 0 && dtOverlapPolyPoly2D(polyA, countA, polyB, countB);
            }
            if (overlaps)
                continue;
            if (count < maxResult)
            {
                // Polygons are expanded after they were offered to the list, so a stored parent
                // stands earlier in the result than its children. The start has parent 0.
                result[count] = neighbourRef;
                if (resultParent != nullptr)
                    resultParent[count] = currentRef;
                ++count;
            }
            else
                status |= kNavBufferTooSmall;
            if (list.size() < kMaxSurfaceSearchList)
                list.push(neighbour);
        }
    }
    *resultCount = count;
    return status;
}

// Without segmentRefs the output is walls alone; with it, portals are output too, each with its
// neighbour's reference. The segments array needs 6 * maxSegments floats.
NavStatus dtNavMeshQuery::getPolyWallSegments(PolyRef ref, const dtQueryFilter* filter, float* segments, PolyRef* segmentRefs,
                                              int* segmentCount, int maxSegments) const
{
    *segmentCount = 0;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (IsConnectionRef(ref) || filter == nullptr || NavStatusFailed(m_NavMesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return kNavFailure | kNavInvalidParam;

    NavStatus status = kNavSuccess;
    int count = 0;
    const bool storePortals = segmentRefs != nullptr;
    auto output = [&](const float* from, const float* to, PolyRef target)
    {
        // The walk goes on after the buffer is full; further segments are dropped and only the
        // status changes.
        if (count >= maxSegments)
        {
            status |= kNavBufferTooSmall;
            return;
        }
        dtVcopy(&segments[6 * count], from);
        dtVcopy(&segments[6 * count + 3], to);
        if (storePortals)
            segmentRefs[count] = target;
        ++count;
    };

    const PolyRef base = m_NavMesh->getPolyRefBase(tile);
    const int n = poly->vertexCount;
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const float* vj = TileVertex(*tile, poly->vertices[j]);
        const float* vi = TileVertex(*tile, poly->vertices[i]);
        const uint16_t word = poly->neighbours[j];
        if ((word & kNavMeshExternalEdge) != 0)
        {
            // The neighbours the filter accepts are sorted along the edge between two sentinels,
            // and each gap between successive intervals is a wall. Neighbours at 0..100 and
            // 150..255 leave the wall 100..150. With no neighbour, the sentinels -1..0 and
            // 255..256 leave the whole edge.
            WallInterval intervals[kMaxWallIntervals];
            int intervalCount = 0;
            for (const dtLink* link = m_NavMesh->getFirstLink(ref); link != nullptr; link = m_NavMesh->getLink(link->next))
            {
                if (link->edge != j || link->target == 0 || IsConnectionRef(link->target))
                    continue;
                if (filter->passFilter(m_NavMesh->getPolyFlags(link->target)))
                    InsertInterval(intervals, intervalCount, link->rangeMin, link->rangeMax, link->target);
            }
            InsertInterval(intervals, intervalCount, -1, 0, 0);
            InsertInterval(intervals, intervalCount, 255, 256, 0);
            for (int k = 1; k < intervalCount; ++k)
            {
                float from[3], to[3];
                if (storePortals && intervals[k].ref != 0)
                {
                    dtVlerp(from, vj, vi, static_cast<float>(intervals[k].rangeMin) / 255.0f);
                    dtVlerp(to, vj, vi, static_cast<float>(intervals[k].rangeMax) / 255.0f);
                    output(from, to, intervals[k].ref);
                }
                const int wallMin = intervals[k - 1].rangeMax;
                const int wallMax = intervals[k].rangeMin;
                // Equal bounds mean that the two intervals meet, so no wall of zero length is
                // output.
                if (wallMin != wallMax)
                {
                    dtVlerp(from, vj, vi, static_cast<float>(wallMin) / 255.0f);
                    dtVlerp(to, vj, vi, static_cast<float>(wallMax) / 255.0f);
                    output(from, to, 0);
                }
            }
            continue;
        }
        // An inside edge is never split, so it has at most one neighbour in the same tile. When
        // only walls are asked for, it is output if it has no neighbour or the filter refuses the
        // one it has.
        const PolyRef neighbour = word != 0 ? (base | static_cast<PolyRef>(word - 1)) : 0;
        if (!storePortals)
        {
            if (neighbour != 0 && filter->passFilter(m_NavMesh->getPolyFlags(neighbour)))
                continue;
            output(vj, vi, 0);
        }
        else
            output(vj, vi, neighbour);
    }
    *segmentCount = count;
    return status;
}

// Searches outwards from the start polygon with a circle that shrinks to the nearest wall found so
// far, crossing only portals that touch it. Needs the main pool, so a query made with 0 nodes
// fails here.
NavStatus dtNavMeshQuery::findDistanceToWall(PolyRef startRef, const float* center, const dtQueryFilter* filter, float* hitDistance,
                                             float* hitPos, float* hitNormal, uint32_t* hitFlags)
{
    if (startRef == 0 || IsConnectionRef(startRef) || !m_NavMesh->isValidPolyRef(startRef) || filter == nullptr || m_NodePool == nullptr)
        return kNavFailure | kNavInvalidParam;

    // The main pool and open list also serve the sliced path search, so this call wipes the nodes
    // of a search that has not yet handed over its path.
    m_NodePool->clear();
    m_OpenList->clear();
    dtNode* start = m_NodePool->getNode(startRef);
    dtVcopy(start->position, center);
    start->cost = 0.0f;
    start->total = 0.0f;
    start->word = kNodeOpen;
    m_OpenList->push(start);

    // Without a wall reached the hit is the centre itself.
    dtVcopy(hitPos, center);
    if (hitFlags != nullptr)
        *hitFlags = 0;
    // Stays at FLT_MAX if no wall is found. The distance is then its square root, about 1.8e19,
    // with the centre as hit position and a zero normal.
    float bestSqr = FLT_MAX;
    NavStatus status = kNavSuccess;
    float vertices[3 * kMaxPolyVertices];
    PolyRef neighbours[kMaxPolyVertices * kMaxNeighboursPerEdge];
    while (!m_OpenList->empty())
    {
        dtNode* best = m_OpenList->pop();
        best->word = (best->word & ~kNodeOpen) | kNodeClosed;
        const dtNode* parent = m_NodePool->getNodeAtIdx(best->parentIndex());
        const PolyRef parentRef = parent != nullptr ? parent->id : 0;
        const int n = m_NavMesh->getPolyGeometry(best->id, vertices, neighbours, kMaxNeighboursPerEdge);
        if (n == 0)
            continue;
        const uint32_t flags = m_NavMesh->getPolyFlags(best->id);

        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            // An edge is a wall only if none of its neighbours passes the filter; one that does is
            // enough to make the whole edge open.
            bool passable = false;
            for (int k = 0; k < kMaxNeighboursPerEdge && !passable; ++k)
            {
                const PolyRef ref = neighbours[j * kMaxNeighboursPerEdge + k];
                passable = ref != 0 && filter->passFilter(m_NavMesh->getPolyFlags(ref));
            }
            if (passable)
                continue;
            const float* vj = &vertices[3 * j];
            const float* vi = &vertices[3 * i];
            float t;
            const float d = dtDistancePtSegSqr2D(center, vj, vi, t);
            // A wall at the same distance replaces the earlier one, so among equals the last met
            // gives the position and flags.
            if (d > bestSqr)
                continue;
            if (hitFlags != nullptr)
                *hitFlags = flags;
            dtVlerp(hitPos, vj, vi, t);
            bestSqr = d;
        }

        // A second pass over the edges, after every wall of this polygon has been measured, so the
        // portals are tested against the smallest circle known.
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            const float* vj = &vertices[3 * j];
            const float* vi = &vertices[3 * i];
            for (int k = 0; k < kMaxNeighboursPerEdge; ++k)
            {
                const PolyRef ref = neighbours[j * kMaxNeighboursPerEdge + k];
                if (ref == 0 || ref == parentRef || IsConnectionRef(ref))
                    continue;
                float t;
                if (dtDistancePtSegSqr2D(center, vj, vi, t) > bestSqr)
                    continue;
                if (!filter->passFilter(m_NavMesh->getPolyFlags(ref)))
                    continue;
                dtNode* neighbour = m_NodePool->getNode(ref);
                if (neighbour == nullptr)
                {
                    // The polygon is left out and the search goes on, so the distance comes from
                    // the polygons that did get a node.
                    status |= kNavOutOfNodes;
                    continue;
                }
                if (neighbour->isClosed())
                    continue;
                // A node reached for the first time is placed at the middle of its portal and
                // keeps that place if another portal reaches it later. Totals are lengths of the
                // paths through these midpoints.
                if ((neighbour->word & kNodeOpen) == 0)
                    dtVlerp(neighbour->position, vj, vi, 0.5f);
                const float total = best->total + dtVdist(best->position, neighbour->position);
                if (neighbour->isOpen() && neighbour->total <= total)
                    continue;
                neighbour->id = ref;
                neighbour->setParentIndex(m_NodePool->getNodeIdx(best));
                // The total must be set before the open list is touched, because the heap slot
                // takes a copy of it for its ordering.
                neighbour->total = total;
                if (neighbour->isOpen())
                    m_OpenList->modify(neighbour);
                else
                {
                    neighbour->word |= kNodeOpen;
                    m_OpenList->push(neighbour);
                }
            }
        }
    }

    *hitDistance = std::sqrt(bestSqr);
    // The normal points from the wall to the centre with y left out. For a centre (3, 0, 4) and a
    // hit at the origin the length is 5 and the normal (0.6, 0, 0.8). With the centre on the wall
    // the length is 0 and so is the normal.
    const float nx = center[0] - hitPos[0];
    const float nz = center[2] - hitPos[2];
    const float length = std::sqrt(nx * nx + nz * nz);
    hitNormal[0] = length > 0.0f ? nx / length : 0.0f;
    hitNormal[1] = 0.0f;
    hitNormal[2] = length > 0.0f ? nz / length : 0.0f;
    return status;
}
