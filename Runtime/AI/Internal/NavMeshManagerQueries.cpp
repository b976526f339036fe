// The navigation manager's scene queries over its shared query object.
#include <cmath>

#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshManager.h"

// The query calls take float pointers, so the corner array is written through the address of its
// first x; any padding in Vector3f would shift every corner after the first.
static_assert(sizeof(Vector3f) == 3 * sizeof(float), "corners are written as three floats each");

namespace
{
// The search runs in a single call, so this bounds the work of one path request. A search that
// stops at the bound without a failure status still goes on to be finalised.
const int kMaxPathSearchIterations = 65535;
} // namespace

// Casts from the snapped source towards the target, which is passed on as given. False covers both
// a free way and a query that could not run; in the second case the hit keeps the infinite
// position and distance set at the start.
bool NavMeshManager::Raycast(NavMeshHit& hit, const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter)
{
    InvalidateNavMeshHit(hit);
    if (m_NavMeshQuery == nullptr)
        return false;
    PolyRef startRef = 0;
    Vector3f start;
    m_NavMeshQuery->findNearestPoly(&source.x, &m_QueryExtents.x, &filter, &startRef, &start.x);
    if (startRef == 0)
        return false;
    dtRaycastResult result;
    if (NavStatusFailed(m_NavMeshQuery->raycast(startRef, &start.x, &target.x, &filter, &result, nullptr, nullptr, 0)))
        return false;
    const float t = result.t;
    // t is the fraction of the way covered: from x = 0 to x = 8 with t = 0.25 the point is 0 *
    // 0.75 + 8 * 0.25 = 2. The y found this way lies on the straight line, not on the surface, so
    // the steps below replace it where they can.
    Vector3f point = start * (1.0f - t) + target * t;
    float height;
    if (NavStatusSucceeded(m_NavMeshQuery->getPolyHeight(result.lastPolygon, &point.x, &height)))
        point.y = height;
    // Runs after the polygon height, so the height mesh, when there is one, has the last word.
    if (m_HeightMeshQuery != nullptr)
        m_HeightMeshQuery->SetPositionHeight(point);
    hit.position = point;
    // The cast reports a flat normal of two components; they go to x and z, and y stays 0.
    hit.normal = Vector3f(result.hitNormal[0], 0.0f, result.hitNormal[1]);
    // Measured from the caller's source rather than the snapped start and after the height change,
    // so it need not equal t times the ray's length.
    hit.distance = Magnitude(point - source);
    hit.mask = static_cast<int>(result.blockingPolygon != 0 ? m_NavMesh->getPolyFlags(result.blockingPolygon) : 0u);
    hit.hit = t < 1.0f;
    return hit.hit;
}

bool NavMeshManager::SamplePosition(NavMeshHit& hit, const Vector3f& position, const dtQueryFilter& filter, float maxDistance)
{
    InvalidateNavMeshHit(hit);
    if (m_NavMeshQuery == nullptr)
        return false;
    const Vector3f extents(maxDistance, maxDistance, maxDistance);
    PolyRef ref = 0;
    Vector3f nearest;
    m_NavMeshQuery->findNearestPoly(&position.x, &extents.x, &filter, &ref, &nearest.x);
    if (ref == 0)
        return false;
    const float distance = Magnitude(nearest - position);
    // The search box reaches further than maxDistance at its corners: with maxDistance 2, a point
    // offset by (2, 2, 2) is about 3.46 away and is refused here. The negated form also refuses a
    // NaN distance.
    if (!(distance <= maxDistance))
        return false;
    // The distance was taken before this change of height, so it can differ from the distance to
    // the position returned.
    if (m_HeightMeshQuery != nullptr)
        m_HeightMeshQuery->SetPositionHeight(nearest);
    hit.position = nearest;
    hit.normal = Vector3f(0.0f, 0.0f, 0.0f);
    hit.distance = distance;
    hit.mask = static_cast<int>(m_NavMesh->getPolyFlags(ref));
    hit.hit = true;
    return true;
}

// The search starts from the snapped point, so the distance returned does not include the gap
// between the position and the mesh.
bool NavMeshManager::DistanceToEdge(NavMeshHit& hit, const Vector3f& position, const dtQueryFilter& filter)
{
    InvalidateNavMeshHit(hit);
    if (m_NavMeshQuery == nullptr)
        return false;
    PolyRef ref = 0;
    Vector3f nearest;
    m_NavMeshQuery->findNearestPoly(&position.x, &m_QueryExtents.x, &filter, &ref, &nearest.x);
    if (ref == 0)
        return false;
    float distance;
    Vector3f wall;
    Vector3f normal;
    uint32_t flags = 0;
    if (NavStatusFailed(m_NavMeshQuery->findDistanceToWall(ref, &nearest.x, &filter, &distance, &wall.x, &normal.x, &flags)))
        return false;
    hit.position = wall;
    hit.normal = normal;
    hit.distance = distance;
    hit.mask = static_cast<int>(flags);
    hit.hit = true;
    return true;
}

// Unlike the other queries it takes its result straight from the snap, with no height mesh step.
// Both output pointers are used untested once a query object exists.
bool NavMeshManager::MapPosition(PolyRef* ref, Vector3f* mapped, const Vector3f& position, const Vector3f& extents,
                                 const dtQueryFilter& filter)
{
    if (m_NavMeshQuery == nullptr)
        return false;
    m_NavMeshQuery->findNearestPoly(&position.x, &extents.x, &filter, ref, &mapped->x);
    return *ref != 0;
}

// Snaps both ends, runs the sliced search to its end in one go, copies the polygon corridor into
// the path, then stamps it and sets its status. Both snaps come before the first write to the
// path, which is what keeps it untouched when one fails.
int NavMeshManager::CalculatePolygonPath(NavMeshPath& path, const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter)
{
    if (m_NavMeshQuery == nullptr || !IsFinite(source) || !IsFinite(target))
        return 0;
    PolyRef targetRef = 0;
    PolyRef sourceRef = 0;
    Vector3f targetPoint;
    Vector3f sourcePoint;
    m_NavMeshQuery->findNearestPoly(&target.x, &m_QueryExtents.x, &filter, &targetRef, &targetPoint.x);
    if (targetRef == 0)
        return 0;
    m_NavMeshQuery->findNearestPoly(&source.x, &m_QueryExtents.x, &filter, &sourceRef, &sourcePoint.x);
    if (sourceRef == 0)
        return 0;

    // The caller's filter is const, so the project's costs go into a copy that keeps its other
    // settings. The copy must outlive the search steps, which are given its address. Without an
    // areas object the caller's own costs stand.
    dtQueryFilter costs = filter;
    if (const NavMeshAreas* areas = GetNavMeshAreasPtr())
    {
        for (int area = 0; area < kNavMeshAreaCount; ++area)
            costs.setAreaCost(area, areas->GetAreaCost(static_cast<unsigned>(area)));
    }

    int count = 0;
    bool searched = false;
    NavStatus status = m_NavMeshQuery->initSlicedFindPath(sourceRef, targetRef, &sourcePoint.x, &targetPoint.x, &costs);
    if (!NavStatusFailed(status))
        status = m_NavMeshQuery->updateSlicedFindPath(kMaxPathSearchIterations, nullptr);
    if (!NavStatusFailed(status))
    {
        searched = true;
        status = m_NavMeshQuery->finalizeSlicedFindPath(&count);
        path.ReservePolygons(count);
        path.SetPolygonCount(0);
        if (NavStatusFailed(status) || count <= 0)
            count = 0;
        else
        {
            // getPath writes through a raw pointer, so the array must already have its full size.
            // For 40 polygons it is at least 64 long during the copy and is cut back to the real
            // count below.
            path.SetPolygonCount(path.GetPolygonCapacity());
            status = m_NavMeshQuery->getPath(path.GetPolygonData(), &count, path.GetPolygonCapacity());
            if (NavStatusFailed(status))
                count = 0;
        }
    }
    else
        path.ReservePolygons(0);

    // Keeps the mesh's off-mesh connection counter with the result, so a later comparison can show
    // that connections have changed since.
    path.SetTimeStamp(m_NavMesh->getOffMeshConnectionChangeCounter());
    path.SetPolygonCount(count);
    path.SetSourcePosition(sourcePoint);
    path.SetTargetPosition(targetPoint);
    if (!searched || count == 0)
    {
        path.SetStatus(kPathInvalid);
        return 0;
    }
    // A partial corridor ends short of the target. The target is therefore moved to the closest
    // point on the last polygon, so that the end point and the corridor agree when
    // CalculatePathCorners uses them together.
    if (NavStatusHasDetail(status, kNavPartialResult))
    {
        Vector3f closest;
        if (NavStatusFailed(m_NavMeshQuery->closestPointOnPoly(path.GetPolygons()[count - 1], &targetPoint.x, &closest.x)))
        {
            path.SetStatus(kPathInvalid);
            return 0;
        }
        path.SetTargetPosition(closest);
        path.SetStatus(kPathPartial);
        return count;
    }
    path.SetStatus(kPathComplete);
    return count;
}

// Works from the points and polygons stored in the path and does not look at its status, so a
// partial path yields corners up to its moved target. The minimum of 2 leaves room for the start
// and the end.
int NavMeshManager::CalculatePathCorners(Vector3f* corners, int maxCorners, const NavMeshPath& path)
{
    if (m_NavMeshQuery == nullptr || corners == nullptr || maxCorners < 2 || path.GetPolygonCount() == 0)
        return 0;
    int count = 0;
    const NavStatus status = m_NavMeshQuery->findStraightPath(&path.GetSourcePosition().x, &path.GetTargetPosition().x, path.GetPolygons(),
                                                              path.GetPolygonCount(), &corners[0].x, nullptr, nullptr, &count, maxCorners);
    return NavStatusFailed(status) ? 0 : count;
}

void NavMeshManager::Triangulate(Triangulation& triangulation)
{
    triangulation.vertices.clear_dealloc();
    triangulation.indices.clear_dealloc();
    triangulation.areas.clear_dealloc();
    if (m_NavMesh == nullptr || m_NavMeshQuery == nullptr)
        return;
    for (int t = 0; t < m_NavMesh->getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = m_NavMesh->getTile(t);
        if (tile->header == nullptr)
            continue;
        // The base reference leaves the polygon bits zero, so OR-ing in an index names that
        // polygon of the tile.
        const PolyRef base = m_NavMesh->getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polygonCount; ++p)
        {
            const dtPoly& poly = tile->polygons[p];
            const int n = poly.vertexCount;
            if (n < 3)
                continue;
            const int first = static_cast<int>(triangulation.vertices.size());
            for (int k = 0; k < n; ++k)
            {
                const float* v = &tile->vertices[3 * static_cast<size_t>(poly.vertices[k])];
                Vector3f vertex(v[0], v[1], v[2]);
                float height;
                // A vertex lies on its own polygon; should the height still
                // fail, the vertex keeps its own.
                if (NavStatusSucceeded(m_NavMeshQuery->getPolyHeight(base | static_cast<PolyRef>(p), v, &height)))
                    vertex.y = height;
                triangulation.vertices.push_back(vertex);
            }
            // Cuts the polygon into a fan around its first vertex, which relies on it being
            // convex. With first = 10 and n = 5 the triangles are (10, 11, 12), (10, 12, 13) and
            // (10, 13, 14), each with its own area entry.
            for (int k = 2; k < n; ++k)
            {
                triangulation.indices.push_back(first);
                triangulation.indices.push_back(first + k - 1);
                triangulation.indices.push_back(first + k);
                triangulation.areas.push_back(poly.area);
            }
        }
    }
}
