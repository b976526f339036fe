// The Detour peer of the navigation benchmarks: a shared library of our own
// over Debian's libDetour and libDetourCrowd, exporting only the C interface
// of DetourPeer.h (everything else hidden). It never links the engine, and
// the benchmark program loads it with RTLD_DEEPBIND, so Detour's names here
// resolve to Detour's libraries and never to the engine's own navigation
// core of the same names.
#include "Benchmarks/Peers/DetourPeer.h"

#include <cstring>
#include <new>

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>

// C linkage keeps the exported names unmangled, so they can be looked up by plain string after
// dlopen; the attribute makes them visible in a library that hides its other symbols.
#define ORVIK_PEER_API extern "C" __attribute__((visibility("default")))

// Owns both the mesh and the query bound to it. The path, ray and nearest-polygon calls on one
// handle share that query and its working nodes, so they must not run at the same time on two
// threads.
struct OrvikDetourMesh
{
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    // A default dtQueryFilter includes every flag bit and excludes none, but Detour still wants at
    // least one included bit set: a polygon whose flags are 0 is neither found nor crossed.
    dtQueryFilter filter;
};

// Owns its dtCrowd but borrows the mesh, which must outlive it because the crowd keeps pointers
// into the navigation mesh.
struct OrvikDetourCrowd
{
    dtCrowd* crowd = nullptr;
    OrvikDetourMesh* mesh = nullptr;
    float agentRadius = 0.0f;
};

namespace
{
// Bounds the nodes one search may hold. A search that runs out does not fail; it gives the path
// towards the polygon it found nearest to the goal.
const int kQueryNodes = 4096;
}

// On success the blob comes from Detour's allocator, so it must go back through
// orvik_detour_free_tile, not free or delete.
ORVIK_PEER_API int orvik_detour_build_tile(const OrvikDetourMeshParams* params, const OrvikDetourTileInput* tile, unsigned char** data,
                                           int* dataSize)
{
    dtNavMeshCreateParams create;
    // Zeroing leaves the detail mesh and off-mesh connections absent; Detour then triangulates
    // each polygon itself for its heights.
    std::memset(&create, 0, sizeof create);
    create.verts = tile->vertices;
    create.vertCount = tile->vertexCount;
    create.polys = tile->polygons;
    create.polyFlags = tile->flags;
    create.polyAreas = tile->areas;
    create.polyCount = tile->polygonCount;
    // Must agree with the polygon layout of the header: 6 indices and 6 edge words make 12 words
    // each, so polygon 2 starts at word 24.
    create.nvp = 6;
    create.tileX = tile->tileX;
    create.tileY = tile->tileY;
    std::memcpy(create.bmin, tile->boundsMin, sizeof create.bmin);
    std::memcpy(create.bmax, tile->boundsMax, sizeof create.bmax);
    create.walkableHeight = params->walkableHeight;
    create.walkableRadius = params->walkableRadius;
    create.walkableClimb = params->walkableClimb;
    create.cs = params->cellSize;
    create.ch = params->cellHeight;
    create.buildBvTree = tile->buildBVTree != 0;
    return dtCreateNavMeshData(&create, data, dataSize) ? 1 : 0;
}

ORVIK_PEER_API void orvik_detour_free_tile(unsigned char* data)
{
    dtFree(data);
}

ORVIK_PEER_API OrvikDetourMesh* orvik_detour_create_mesh(const OrvikDetourMeshParams* params)
{
    OrvikDetourMesh* result = new (std::nothrow) OrvikDetourMesh();
    if (result == nullptr)
        return nullptr;
    dtNavMeshParams init;
    // The origin stays at zero, so queries look for tiles from there: with a tileSize of 32, x =
    // 70 falls in column 2 (64 to 96). A tile's boundsMin has to match its tileX and tileY in this
    // grid.
    std::memset(&init, 0, sizeof init);
    init.tileWidth = params->tileSize;
    init.tileHeight = params->tileSize;
    init.maxTiles = params->maxTiles;
    init.maxPolys = params->maxPolygonsPerTile;
    result->mesh = dtAllocNavMesh();
    result->query = dtAllocNavMeshQuery();
    if (result->mesh == nullptr || result->query == nullptr || dtStatusFailed(result->mesh->init(&init)) ||
        dtStatusFailed(result->query->init(result->mesh, kQueryNodes)))
    {
        // Detour's free functions accept null, so this one call cleans up whichever allocation or
        // init failed.
        orvik_detour_destroy_mesh(result);
        return nullptr;
    }
    return result;
}

ORVIK_PEER_API void orvik_detour_destroy_mesh(OrvikDetourMesh* mesh)
{
    if (mesh == nullptr)
        return;
    dtFreeNavMeshQuery(mesh->query);
    dtFreeNavMesh(mesh->mesh);
    delete mesh;
}

// Flags of 0 leave the blob with the caller. The mesh points into it rather than copying it, so it
// must stay alive and unchanged until the tile is removed or the mesh destroyed.
ORVIK_PEER_API unsigned long long orvik_detour_add_tile(OrvikDetourMesh* mesh, unsigned char* data, int dataSize)
{
    dtTileRef ref = 0;
    if (dtStatusFailed(mesh->mesh->addTile(data, dataSize, 0, 0, &ref)))
        return 0;
    return ref;
}

ORVIK_PEER_API int orvik_detour_remove_tile(OrvikDetourMesh* mesh, unsigned long long ref)
{
    return dtStatusSucceed(mesh->mesh->removeTile(static_cast<dtTileRef>(ref), nullptr, nullptr)) ? 1 : 0;
}

ORVIK_PEER_API int orvik_detour_tile_count(const OrvikDetourMesh* mesh)
{
    // The const reference is needed to compile: dtNavMesh has a private non-const getTile(int),
    // which overload resolution would pick through the plain pointer.
    const dtNavMesh& navMesh = *mesh->mesh;
    int count = 0;
    for (int i = 0; i < navMesh.getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = navMesh.getTile(i);
        // Slots run to the maximum whether filled or not; a null header marks an empty one.
        count += tile->header != nullptr ? 1 : 0;
    }
    return count;
}

ORVIK_PEER_API int orvik_detour_link_count(const OrvikDetourMesh* mesh)
{
    const dtNavMesh& navMesh = *mesh->mesh;
    int count = 0;
    for (int i = 0; i < navMesh.getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = navMesh.getTile(i);
        if (tile->header == nullptr)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            // Links are one-way and form a list per polygon through indices into the tile's link
            // array. Two polygons sharing an edge inside a tile therefore add 2, one from each
            // side.
            for (unsigned int link = tile->polys[p].firstLink; link != DT_NULL_LINK; link = tile->links[link].next)
                ++count;
        }
    }
    return count;
}

ORVIK_PEER_API unsigned long long orvik_detour_find_nearest(OrvikDetourMesh* mesh, const float* center, const float* extents,
                                                            float* nearest)
{
    dtPolyRef ref = 0;
    if (dtStatusFailed(mesh->query->findNearestPoly(center, extents, &mesh->filter, &ref, nearest)))
        return 0;
    return ref;
}

ORVIK_PEER_API int orvik_detour_find_path(OrvikDetourMesh* mesh, const float* start, const float* end, const float* extents,
                                          unsigned long long* path, int maxPath)
{
    float startPoint[3], endPoint[3];
    dtPolyRef startRef = 0, endRef = 0;
    // The statuses are not read: finding nothing still counts as success in Detour, so a reference
    // left at 0 is the test for both cases.
    mesh->query->findNearestPoly(start, extents, &mesh->filter, &startRef, startPoint);
    mesh->query->findNearestPoly(end, extents, &mesh->filter, &endRef, endPoint);
    if (startRef == 0 || endRef == 0 || maxPath <= 0)
        return 0;
    // dtPolyRef may be narrower than the 64-bit references of the C interface, so Detour writes to
    // its own array and the results are widened one by one.
    dtPolyRef* refs = new (std::nothrow) dtPolyRef[maxPath];
    if (refs == nullptr)
        return 0;
    int count = 0;
    // An unreachable goal, or a path longer than maxPath, still succeeds with a partial path.
    // Callers who need to know that the goal was reached must compare the last polygon with the
    // goal's.
    if (dtStatusFailed(mesh->query->findPath(startRef, endRef, startPoint, endPoint, &mesh->filter, refs, &count, maxPath)))
        count = 0;
    for (int i = 0; i < count; ++i)
        path[i] = refs[i];
    delete[] refs;
    return count;
}

// Pulls the polygon corridor tight into corner points, three floats each, so points needs room for
// 3 * maxPoints. The start and end count too: an unobstructed corridor gives 2.
ORVIK_PEER_API int orvik_detour_straight_path(OrvikDetourMesh* mesh, const float* start, const float* end, const unsigned long long* path,
                                              int pathCount, float* points, int maxPoints)
{
    if (pathCount <= 0 || maxPoints <= 0)
        return 0;
    dtPolyRef* refs = new (std::nothrow) dtPolyRef[pathCount];
    if (refs == nullptr)
        return 0;
    for (int i = 0; i < pathCount; ++i)
        refs[i] = static_cast<dtPolyRef>(path[i]);
    int count = 0;
    if (dtStatusFailed(mesh->query->findStraightPath(start, end, refs, pathCount, points, nullptr, nullptr, &count, maxPoints)))
        count = 0;
    delete[] refs;
    return count;
}

// Only the start is snapped to the mesh, and the fraction runs from that snapped point to end:
// from x = 0 to x = 10 with a wall at x = 4 gives 0.4.
ORVIK_PEER_API float orvik_detour_raycast(OrvikDetourMesh* mesh, const float* start, const float* end, const float* extents)
{
    float startPoint[3];
    dtPolyRef startRef = 0;
    mesh->query->findNearestPoly(start, extents, &mesh->filter, &startRef, startPoint);
    if (startRef == 0)
        return -1.0f;
    float t = 0.0f, normal[3];
    int visited = 0;
    // With no room for visited polygons Detour sets a buffer-too-small detail bit, which
    // dtStatusFailed ignores, so the hit fraction still gets through.
    if (dtStatusFailed(mesh->query->raycast(startRef, startPoint, end, &mesh->filter, &t, normal, nullptr, &visited, 0)))
        return -1.0f;
    return t;
}

ORVIK_PEER_API float orvik_detour_raycast_from(OrvikDetourMesh* mesh, unsigned long long startRef, const float* start, const float* end)
{
    float t = 0.0f, normal[3];
    int visited = 0;
    if (dtStatusFailed(mesh->query->raycast(static_cast<dtPolyRef>(startRef), start, end, &mesh->filter, &t, normal, nullptr, &visited, 0)))
        return -1.0f;
    return t;
}

ORVIK_PEER_API int orvik_detour_sliced_path(OrvikDetourMesh* mesh, unsigned long long startRef, unsigned long long endRef,
                                            const float* start, const float* end, unsigned long long* path, int maxPath)
{
    // The upper limit is the size of the stack array below; finalizeSlicedFindPath is given
    // maxPath as its capacity.
    if (maxPath <= 0 || maxPath > 4096)
        return 0;
    dtStatus status =
        mesh->query->initSlicedFindPath(static_cast<dtPolyRef>(startRef), static_cast<dtPolyRef>(endRef), start, end, &mesh->filter);
    // Equal start and end polygons finish at once in the init call, so the loop is skipped and the
    // path is that one polygon.
    while (dtStatusInProgress(status))
        status = mesh->query->updateSlicedFindPath(65535, nullptr);
    if (dtStatusFailed(status))
        return 0;
    dtPolyRef refs[4096];
    int count = 0;
    if (dtStatusFailed(mesh->query->finalizeSlicedFindPath(refs, &count, maxPath)))
        return 0;
    for (int i = 0; i < count; ++i)
        path[i] = refs[i];
    return count;
}

ORVIK_PEER_API OrvikDetourCrowd* orvik_detour_create_crowd(OrvikDetourMesh* mesh, int maxAgents, float agentRadius)
{
    OrvikDetourCrowd* result = new (std::nothrow) OrvikDetourCrowd();
    if (result == nullptr)
        return nullptr;
    result->mesh = mesh;
    result->agentRadius = agentRadius;
    result->crowd = dtAllocCrowd();
    if (result->crowd == nullptr || !result->crowd->init(maxAgents, agentRadius, mesh->mesh))
    {
        orvik_detour_destroy_crowd(result);
        return nullptr;
    }
    return result;
}

ORVIK_PEER_API void orvik_detour_destroy_crowd(OrvikDetourCrowd* crowd)
{
    if (crowd == nullptr)
        return;
    dtFreeCrowd(crowd->crowd);
    delete crowd;
}

// An agent whose target lies off the mesh is still added and its index returned; it simply has no
// move request.
ORVIK_PEER_API int orvik_detour_add_agent(OrvikDetourCrowd* crowd, const float* position, float speed, const float* target)
{
    dtCrowdAgentParams params;
    std::memset(&params, 0, sizeof params);
    params.radius = crowd->agentRadius;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = speed;
    // Ranges scale with the radius: 0.5 gives 6 for neighbours here and 15 for path optimization
    // below.
    params.collisionQueryRange = crowd->agentRadius * 12.0f;
    params.pathOptimizationRange = crowd->agentRadius * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    const int agent = crowd->crowd->addAgent(position, &params);
    if (agent < 0)
        return -1;
    float targetPoint[3];
    dtPolyRef targetRef = 0;
    // Filter 0 is the one the agent itself uses, since the zeroed params leave its queryFilterType
    // at 0.
    crowd->crowd->getNavMeshQuery()->findNearestPoly(target, crowd->crowd->getQueryExtents(), crowd->crowd->getFilter(0), &targetRef,
                                                     targetPoint);
    if (targetRef != 0)
        crowd->crowd->requestMoveTarget(agent, targetRef, targetPoint);
    return agent;
}

ORVIK_PEER_API void orvik_detour_update_crowd(OrvikDetourCrowd* crowd, float deltaTime)
{
    crowd->crowd->update(deltaTime, nullptr);
}

ORVIK_PEER_API int orvik_detour_agent_position(const OrvikDetourCrowd* crowd, int agent, float* position)
{
    const dtCrowdAgent* record = crowd->crowd->getAgent(agent);
    // Agent records are pooled, so an index can name a record with no live agent; position is then
    // left untouched.
    if (record == nullptr || !record->active)
        return 0;
    std::memcpy(position, record->npos, sizeof record->npos);
    return 1;
}
