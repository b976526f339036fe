/*
 * Keeps an array of polygon references joined to m_Position at its front and m_Target at its back
 * while either end moves. Moves and shortcuts ask the mesh query which polygons they cross, and a
 * merge function splices that list into m_Path in place, within m_Capacity. setCorridor and reset
 * replace the path as a whole. Staleness is separate from the valid and partial flags: it compares
 * a stored stamp with the mesh's current counter. init supplies the mesh, the buffer and the
 * growth step.
 */
#include "Runtime/AI/Internal/Crowd/PathCorridor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

namespace
{
const int kCorridorMaxVisited = 16;
const int kCorridorMaxShortcut = 32;
const int kTopologyIterations = 8;
const int kTopologyPolygons = 8;
// A squared distance, so corners within 0.01 units of the position are dropped.
const float kCornerDropDistanceSqr = 1e-4f;

// The last path index found in visited, and for it the smallest visited index.
bool FindLastPathInVisited(const PolyRef* path, int npath, const PolyRef* visited, int nvisited, int& pathIndex, int& visitedIndex)
{
    for (int i = npath - 1; i >= 0; --i)
    {
        bool found = false;
        // No break on a match: the scan runs on downwards, so a polygon visited twice leaves its
        // earliest index.
        for (int j = nvisited - 1; j >= 0; --j)
        {
            if (path[i] == visited[j])
            {
                pathIndex = i;
                visitedIndex = j;
                found = true;
            }
        }
        if (found)
            return true;
    }
    return false;
}
} // namespace

// visited runs from the old start to the new one, so it goes in reversed, ahead of the rest of the
// path. With path A B C D and visited A B E the last shared polygon is B: req is 2, the tail C D
// stays, and the result is E B C D. Without a shared polygon nothing changes.
int dtMergeCorridorStartMoved(PolyRef* path, int npath, int maxPath, const PolyRef* visited, int nvisited)
{
    int furthestPath = -1;
    int furthestVisited = -1;
    if (!FindLastPathInVisited(path, npath, visited, nvisited, furthestPath, furthestVisited))
        return npath;
    const int req = std::min(nvisited - furthestVisited, maxPath);
    const int orig = std::min(furthestPath + 1, npath);
    int size = std::max(0, npath - orig);
    // The visited part has priority: when both do not fit, polygons are cut from the far end of
    // the path.
    if (req + size > maxPath)
        size = maxPath - req;
    // The tail moves before the front is overwritten, and by memmove, since both ranges lie in one
    // array and may overlap.
    if (size > 0)
        std::memmove(path + req, path + orig, static_cast<size_t>(size) * sizeof(PolyRef));
    for (int i = 0; i < req; ++i)
        path[i] = visited[(nvisited - 1) - i];
    return req + std::max(size, 0);
}

// Replaces what follows the first path polygon that was also visited by the visited polygons after
// it. Path A B C with visited C D E gives A B C D E; with visited C B F the match is B, giving A B
// F.
int dtMergeCorridorEndMoved(PolyRef* path, int npath, int maxPath, const PolyRef* visited, int nvisited)
{
    int furthestPath = -1;
    int furthestVisited = -1;
    for (int i = 0; i < npath && furthestPath < 0; ++i)
    {
        for (int j = nvisited - 1; j >= 0; --j)
        {
            if (path[i] == visited[j])
            {
                furthestPath = i;
                furthestVisited = j;
            }
        }
    }
    if (furthestPath < 0)
        return npath;
    const int ppos = furthestPath + 1;
    const int vpos = furthestVisited + 1;
    const int count = std::min(nvisited - vpos, maxPath - ppos);
    if (count > 0)
        std::memcpy(path + ppos, visited + vpos, static_cast<size_t>(count) * sizeof(PolyRef));
    return ppos + std::max(count, 0);
}

// Here visited runs forward from the path's start, so it is copied in order up to, but not
// including, the last shared polygon, which the kept part of the path supplies. Path A B C D with
// visited A E D gives req 2 and size 1: A E D.
int dtMergeCorridorStartShortcut(PolyRef* path, int npath, int maxPath, const PolyRef* visited, int nvisited)
{
    int furthestPath = -1;
    int furthestVisited = -1;
    if (!FindLastPathInVisited(path, npath, visited, nvisited, furthestPath, furthestVisited))
        return npath;
    const int req = std::min(furthestVisited, maxPath);
    if (req <= 0)
        return npath;
    const int orig = furthestPath;
    int size = std::max(0, npath - orig);
    if (req + size > maxPath)
        size = maxPath - req;
    if (size > 0)
        std::memmove(path + req, path + orig, static_cast<size_t>(size) * sizeof(PolyRef));
    for (int i = 0; i < req; ++i)
        path[i] = visited[i];
    return req + std::max(size, 0);
}

dtPathCorridor::dtPathCorridor()
    : m_Position(), m_Target(), m_NavMesh(nullptr), m_Path(nullptr), m_PathCount(0), m_Capacity(0), m_Chunk(0), m_Flags(0), m_ChangeStamp(0)
{
}

dtPathCorridor::~dtPathCorridor()
{
    freePath();
}

uint32_t dtPathCorridor::meshCounter() const
{
    return m_NavMesh != nullptr ? m_NavMesh->getOffMeshConnectionChangeCounter() : 0;
}

bool dtPathCorridor::init(const dtNavMesh* mesh, int maxPath)
{
    freePath();
    m_NavMesh = mesh;
    if (maxPath < 1)
        return false;
    m_Path = static_cast<PolyRef*>(dtAlloc(sizeof(PolyRef) * static_cast<size_t>(maxPath)));
    if (m_Path == nullptr)
        return false;
    m_Capacity = maxPath;
    m_Chunk = maxPath;
    m_PathCount = 0;
    m_Flags = kPathCorridorValid;
    m_ChangeStamp = meshCounter();
    return true;
}

void dtPathCorridor::freePath()
{
    dtFree(m_Path);
    m_Path = nullptr;
    m_PathCount = 0;
    m_Capacity = 0;
}

bool dtPathCorridor::reserve(int count)
{
    if (count <= m_Capacity)
        return true;
    const int chunk = std::max(m_Chunk, 1);
    // Rounded up in 64 bits, so a large count cannot overflow before the size test. With a chunk
    // of 256, a count of 300 gives 555 / 256 * 256 = 512.
    const long long rounded = (static_cast<long long>(count) + chunk - 1) / chunk * chunk;
    if (rounded > 0x7FFFFFFF / static_cast<long long>(sizeof(PolyRef)))
        return false;
    PolyRef* grown = static_cast<PolyRef*>(dtRealloc(m_Path, sizeof(PolyRef) * static_cast<size_t>(rounded)));
    if (grown == nullptr)
        return false;
    // The pointer is replaced only after success, so a failed growth leaves the old path usable.
    m_Path = grown;
    m_Capacity = static_cast<int>(rounded);
    return true;
}

void dtPathCorridor::reset(PolyRef ref, const float* position)
{
    dtVcopy(m_Position, position);
    dtVcopy(m_Target, position);
    if (reserve(1))
    {
        m_Path[0] = ref;
        m_PathCount = 1;
    }
    m_Flags = ref != 0 ? kPathCorridorValid : 0;
    m_ChangeStamp = meshCounter();
}

// Leaves one zero reference rather than an empty path, so isPathValid, not the count, tells the
// state. Position and target are kept.
void dtPathCorridor::invalidate()
{
    if (reserve(1))
    {
        m_Path[0] = 0;
        m_PathCount = 1;
    }
    m_Flags = 0;
    m_ChangeStamp = meshCounter();
}

void dtPathCorridor::setToEnd()
{
    dtVcopy(m_Position, m_Target);
    if (m_PathCount > 0)
    {
        m_Path[0] = m_Path[m_PathCount - 1];
        m_PathCount = 1;
    }
}

void dtPathCorridor::setCorridor(const float* target, const dtNavMeshQuery* query, const PolyRef* path, int count, bool partial)
{
    count = std::max(count, 0);
    // When the buffer cannot grow the copy keeps what fits.
    if (!reserve(count))
        count = m_Capacity;
    dtVcopy(m_Target, target);
    if (count > 0)
        std::memmove(m_Path, path, sizeof(PolyRef) * static_cast<size_t>(count));
    m_PathCount = count;
    // Replaces both flags at once; an empty path is never valid. The stamp is not touched here:
    // setChangeStamp or SetPathStale renews it.
    m_Flags = static_cast<uint8_t>((count > 0 ? kPathCorridorValid : 0) | (partial ? kPathCorridorPartial : 0));
    float height = 0.0f;
    if (count > 0 && query != nullptr && NavStatusSucceeded(query->getPolyHeight(m_Path[count - 1], m_Target, &height)))
        m_Target[1] = height;
}

void dtPathCorridor::SetPathStale(bool stale)
{
    m_ChangeStamp = stale ? 0 : meshCounter();
}

bool dtPathCorridor::isPathStale() const
{
    // Stamp 0 is the forced stale mark, so a corridor without a mesh, whose counter reads as 0, is
    // stale too.
    return m_ChangeStamp == 0 || m_ChangeStamp != meshCounter();
}

// Moves the target within the last polygon without any query, so it refuses another polygon or a
// stale path and takes the position as given.
bool dtPathCorridor::updateTargetPosition(PolyRef ref, const float* position)
{
    if (m_PathCount == 0 || m_Path[m_PathCount - 1] != ref || isPathStale())
        return false;
    dtVcopy(m_Target, position);
    return true;
}

void dtPathCorridor::replaceFirstPolygon(PolyRef ref, const float* position)
{
    if (m_PathCount == 0 && !reserve(1))
        return;
    if (m_PathCount == 0)
        m_PathCount = 1;
    m_Path[0] = ref;
    dtVcopy(m_Position, position);
}

bool dtPathCorridor::containsPolyByRef(PolyRef ref) const
{
    for (int i = 0; i < m_PathCount; ++i)
        if (m_Path[i] == ref)
            return true;
    return false;
}

NavStatus dtPathCorridor::findCorners(float* corners, unsigned char* cornerFlags, PolyRef* cornerPolys, int* cornerCount, int maxCorners,
                                      const dtNavMeshQuery* query) const
{
    *cornerCount = 0;
    int count = 0;
    const NavStatus status =
        query->findStraightPath(m_Position, m_Target, m_Path, m_PathCount, corners, cornerFlags, cornerPolys, &count, maxCorners);
    if (count <= 0)
        return kNavSuccess;
    // Drop leading corners that lie on the position.
    int first = 0;
    // An off-mesh corner stops the dropping even when it lies on the position, because the caller
    // must still see the link it is about to take.
    while (first < count && (cornerFlags[first] & kStraightPathOffMeshConnection) == 0 &&
           dtVdist2DSqr(&corners[3 * first], m_Position) <= kCornerDropDistanceSqr)
        ++first;
    if (first > 0)
    {
        count -= first;
        std::memmove(corners, corners + 3 * first, sizeof(float) * 3 * static_cast<size_t>(count));
        std::memmove(cornerFlags, cornerFlags + first, static_cast<size_t>(count));
        if (cornerPolys != nullptr)
            std::memmove(cornerPolys, cornerPolys + first, sizeof(PolyRef) * static_cast<size_t>(count));
    }
    // Nothing beyond the first off-mesh link start.
    for (int i = 0; i < count; ++i)
    {
        if ((cornerFlags[i] & kStraightPathOffMeshConnection) != 0)
        {
            // The link's start stays as the last corner: with four corners and a link at index 1,
            // two remain.
            count = i + 1;
            break;
        }
    }
    *cornerCount = count;
    return kNavSuccess | (status & kNavPartialResult);
}

void dtPathCorridor::movePosition(const float* position, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (dtVdist2DSqr(m_Position, position) == 0.0f || m_PathCount == 0)
        return;
    float result[3];
    PolyRef visited[kCorridorMaxVisited];
    int nvisited = 0;
    const NavStatus status =
        query->moveAlongSurface(m_Path[0], m_Position, position, filter, result, visited, &nvisited, kCorridorMaxVisited);
    if (NavStatusFailed(status))
    {
        SetPathValid(false);
        return;
    }
    // Must precede the height lookup, which needs m_Path[0] to be the polygon under the new
    // position.
    m_PathCount = dtMergeCorridorStartMoved(m_Path, m_PathCount, m_Capacity, visited, nvisited);
    float height = m_Position[1];
    query->getPolyHeight(m_Path[0], result, &height);
    result[1] = height;
    dtVcopy(m_Position, result);
}

void dtPathCorridor::moveTargetPosition(const float* position, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_PathCount == 0)
        return;
    float result[3];
    PolyRef visited[kCorridorMaxVisited];
    int nvisited = 0;
    const NavStatus status =
        query->moveAlongSurface(m_Path[m_PathCount - 1], m_Target, position, filter, result, visited, &nvisited, kCorridorMaxVisited);
    if (NavStatusFailed(status))
    {
        SetPathValid(false);
        return;
    }
    m_PathCount = dtMergeCorridorEndMoved(m_Path, m_PathCount, m_Capacity, visited, nvisited);
    float height = m_Target[1];
    query->getPolyHeight(m_Path[m_PathCount - 1], result, &height);
    result[1] = height;
    dtVcopy(m_Target, result);
}

void dtPathCorridor::optimizePathVisibilitySimple(const float* next, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_PathCount == 0)
        return;
    dtRaycastResult hit;
    PolyRef visited[kCorridorMaxShortcut];
    int nvisited = 0;
    const NavStatus status = query->raycast(m_Path[0], m_Position, next, filter, &hit, visited, &nvisited, kCorridorMaxShortcut);
    // Only a ray that got practically all the way counts, and it must have left the first polygon
    // to have anything to splice in.
    if (NavStatusSucceeded(status) && nvisited > 1 && hit.t > 0.99f)
        m_PathCount = dtMergeCorridorStartShortcut(m_Path, m_PathCount, m_Capacity, visited, nvisited);
}

void dtPathCorridor::optimizePathVisibility(const float* next, float range, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    const float distance = std::sqrt(dtVdist2DSqr(m_Position, next));
    if (distance < 0.01f)
        return;
    // Stretches a near goal towards the full range, so that one ray may skip more of the path:
    // distance 4 and range 10 give 10 / 4.01, a goal about 9.98 away. From the range onwards the
    // scale is 1 and the goal is next itself. range must be above zero, as it can be the divisor.
    const float scale = range / std::min(distance + 0.01f, range);
    float goal[3];
    for (int k = 0; k < 3; ++k)
        goal[k] = m_Position[k] + (next[k] - m_Position[k]) * scale;
    optimizePathVisibilitySimple(goal, query, filter);
}

// Runs a short new search between the path's ends and splices in the route it found to a later
// path polygon. It takes over the query's sliced search state, so no other sliced search may be
// under way there. True means the merge ran, not that the path changed.
bool dtPathCorridor::optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_PathCount < 3)
        return false;
    query->initSlicedFindPath(m_Path[0], m_Path[m_PathCount - 1], m_Position, m_Target, filter);
    query->updateSlicedFindPath(kTopologyIterations, nullptr);
    int found = 0;
    NavStatus status = query->finalizeSlicedFindPathPartial(&found, m_Path, m_PathCount);
    PolyRef result[kTopologyPolygons];
    int count = 0;
    if (NavStatusSucceeded(status))
        status = query->getPath(result, &count, kTopologyPolygons);
    if (!NavStatusSucceeded(status) || count <= 0)
        return false;
    m_PathCount = dtMergeCorridorStartShortcut(m_Path, m_PathCount, m_Capacity, result, count);
    return true;
}

bool dtPathCorridor::moveOverOffmeshConnection(PolyRef ref, float* start, float* end, const dtNavMeshQuery* query)
{
    int index = -1;
    for (int i = 0; i < m_PathCount; ++i)
    {
        if (m_Path[i] == ref)
        {
            index = i;
            break;
        }
    }
    // A link at the end of the path has no polygon after it to land on.
    if (index < 0 || index == m_PathCount - 1)
        return false;
    PolyRef previous = 0;
    if (index > 0)
    {
        previous = m_Path[index - 1];
        // Drops everything up to and including the link, so the path starts on the landing
        // polygon: A B L C D with link L leaves C D, and B becomes previous, which tells the mesh
        // the side of entry.
        const int removed = index + 1;
        m_PathCount -= removed;
        std::memmove(m_Path, m_Path + removed, sizeof(PolyRef) * static_cast<size_t>(m_PathCount));
    }
    const dtNavMesh* mesh = query != nullptr ? query->getAttachedNavMesh() : m_NavMesh;
    if (mesh == nullptr || !NavStatusSucceeded(mesh->getOffMeshConnectionEndPoints(previous, ref, start, end)))
        return false;
    dtVcopy(m_Position, end);
    return true;
}
