// The one navigation manager: the run-time nav mesh built from the tiles of
// every loaded NavMeshData (one layer per asset), its query objects, the
// crowd and the carving scheduler; the lists of live agents, obstacles and
// off-mesh links; the navigation work of each frame (player-loop slots
// AIUpdate and AIUpdatePostScript) and the off-mesh-connection services of
// the links. It exists from the class initialisation of NavMeshSettings to
// that class's cleanup. Main thread only, but for the agent-transform jobs
// of UpdateCrowdSystem.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class HeightMeshQuery;
class NavMeshAgent;
class NavMeshCarving;
class NavMeshObstacle;
class OffMeshLink;
class Transform;

// One source tile of a layer, for the carving scheduler.
struct TileLocation
{
    MinMaxAABB bounds;
    int x;
    int y;
    int layer;
};

// One job of the agent-transform step.
struct UpdateTransformGetMessagesInfo
{
    NavMeshAgent* const* agents;
    Transform** transforms;
    int* masks;
    int count;
    float deltaTime;
};

class NavMeshManager
{
public:
    enum
    {
        kMaxTransformJobs = 16,
        kQueryNodes = 4096,
    };

    // What one loaded asset added: its source (not owned), the cells of its
    // tiles (x in the low half, y in the high half) and its connections.
    struct LayerData
    {
        LayerData() : tiles(kMemAI), offMeshConnections(kMemAI) {}
        const NavMeshData* asset = nullptr;
        dynamic_array<uint64_t> tiles;
        dynamic_array<PolyRef> offMeshConnections;
    };

    // A triangle soup of the whole mesh: three indices and one area per
    // triangle; vertices are not shared between polygons.
    struct Triangulation
    {
        Triangulation() : vertices(kMemAI), indices(kMemAI), areas(kMemAI) {}
        dynamic_array<Vector3f> vertices;
        dynamic_array<int> indices;
        dynamic_array<int> areas;
    };

    NavMeshManager();
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Components register while enabled; each keeps its index as its handle
    // (-1 when not registered). Removal moves the last entry into the freed
    // slot and gives it its new index.
    void RegisterAgent(NavMeshAgent& agent, int& handle);
    void UnregisterAgent(int& handle);
    void RegisterObstacle(NavMeshObstacle& obstacle, int& handle);
    void UnregisterObstacle(int& handle);
    void RegisterOffMeshLink(OffMeshLink& link, int& handle);
    void UnregisterOffMeshLink(int& handle);

    // Off-mesh connections of the links; nothing, false or 0 without a nav
    // mesh. An area of 32 or more adds nothing.
    PolyRef AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int userId, bool bidirectional, UInt8 area);
    void RemoveOffMeshConnection(PolyRef ref);
    void SetOffMeshConnectionCostOverride(PolyRef ref, float cost);
    // Active: the flags of the connection's area; inactive: flags 0, so that
    // no filter admits it.
    void SetOffMeshConnectionActive(PolyRef ref, bool active);
    bool GetOffMeshConnection(PolyRef ref, Vector3f& start, Vector3f& end, float& radius) const;
    bool IsOffMeshConnectionOccupied(PolyRef ref) const;

    // Scene queries with the shared query object. Each snaps its points to
    // the mesh within the query extents (unless it takes extents of its
    // own) and fails cleanly without a nav mesh or for points that are not
    // finite.
    //
    // True when something blocks the way before the target.
    bool Raycast(NavMeshHit& hit, const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter);
    // The nearest point within maxDistance (a box of that half size).
    bool SamplePosition(NavMeshHit& hit, const Vector3f& position, const dtQueryFilter& filter, float maxDistance);
    bool DistanceToEdge(NavMeshHit& hit, const Vector3f& position, const dtQueryFilter& filter);
    bool MapPosition(PolyRef* ref, Vector3f* mapped, const Vector3f& position, const Vector3f& extents, const dtQueryFilter& filter);
    // The polygon count, 0 on failure. Points that are not finite or not on
    // the mesh leave the path untouched; a failed search still stamps it,
    // sets its points and empties it (invalid). The project's area costs
    // replace the filter's.
    int CalculatePolygonPath(NavMeshPath& path, const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter);
    // The corners written (at least 2 needed), 0 on failure.
    int CalculatePathCorners(Vector3f* corners, int maxCorners, const NavMeshPath& path);
    void Triangulate(Triangulation& triangulation);

    // Negative values (and NaN) store 0.
    void SetAvoidancePredictionTime(float seconds);
    float GetAvoidancePredictionTime() const { return m_AvoidancePredictionTime; }
    void SetPathfindingIterationsPerFrame(int iterations);
    int GetPathfindingIterationsPerFrame() const { return m_PathfindingIterationsPerFrame; }
    void UpdateAllNavMeshAgentCosts(int area, float cost);

    // The frame: Update in AIUpdate, UpdatePostScript in AIUpdatePostScript.
    void Update();
    void UpdatePostScript();
    void UpdateCrowdSystem();
    void UpdateNavMeshObstacles();
    void UpdateOffMeshLinks();
    void UpdateCarving();
    void UpdateCarvingResults();
    void NotifyNavMeshCleanup();

    // Loading: the layer id of the loaded asset, 0 on failure.
    int LoadData(const NavMeshData& asset);
    void InitializeNavMeshSystems(const NavMeshData& asset);
    bool InitializeCrowdSystem(float maxAgentRadius);
    int LoadDataInternal(const NavMeshData& asset);
    void UnloadData(int layer);
    void PurgeData(const NavMeshData& asset);
    void Cleanup();
    void CleanupWithError(const char* reason);
    void GetReferencedInstanceIDs(std::set<int>& instanceIDs) const;
    bool TileDataConforms(const NavMeshData& asset) const;

    // The carving scheduler's services.
    void GetSourceTileDataBounds(dynamic_array<TileLocation>& locations) const;
    const NavMeshTileData* GetSourceTileDataAt(int layer, int x, int y) const;
    void RemoveTileAt(int layer, int x, int y);
    void RestoreTileAt(int layer, int x, int y);
    // Takes the blob (allocated with dtAlloc); freed at once when refused.
    void AddTile(unsigned char* data, int dataSize, int layer);

    dtNavMesh* GetInternalNavMesh() const { return m_NavMesh; }
    dtNavMeshQuery* GetInternalNavMeshQuery() const { return m_NavMeshQuery; }
    HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightMeshQuery; }
    dtCrowd* GetCrowdSystem() const { return m_Crowd; }
    NavMeshCarving* GetCarvingSystem() const { return m_Carving; }
    const NavMeshParams& GetNavMeshParams() const { return m_BakeParams; }
    const Vector3f& GetQueryExtents() const { return m_QueryExtents; }
    const std::map<int, LayerData>& GetLayers() const { return m_Layers; }
    const dynamic_array<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    int GetObstacleCount() const { return static_cast<int>(m_Obstacles.size()); }
    const dynamic_array<OffMeshLink*>& GetOffMeshLinks() const { return m_OffMeshLinks; }
    // The jobs of the last agent-transform step.
    static const UpdateTransformGetMessagesInfo* GetTransformJobInfos(int* count);

private:
    struct ObstacleEntry
    {
        NavMeshObstacle* obstacle;
        int carvingHandle;
        int crowdHandle;
    };

    void RemoveLayerTiles(int layer, const dynamic_array<uint64_t>& tiles);

    NavMeshParams m_BakeParams;
    Vector3f m_QueryExtents;
    float m_AvoidancePredictionTime;
    int m_PathfindingIterationsPerFrame;
    dynamic_array<NavMeshAgent*> m_Agents;
    dynamic_array<ObstacleEntry> m_Obstacles;
    dynamic_array<OffMeshLink*> m_OffMeshLinks;
    dtCrowd* m_Crowd;
    NavMeshCarving* m_Carving;
    dtNavMesh* m_NavMesh;
    dtNavMeshQuery* m_NavMeshQuery;
    HeightMeshQuery* m_HeightMeshQuery;
    int m_NextLayer;
    std::map<int, LayerData> m_Layers;
};

// The navigation core's allocation hooks: kMemAI (and kMemTempAlloc for the
// temporary ones), 16-byte aligned.
void* OrvikDetourAlloc(size_t size);
void OrvikDetourFree(void* pointer);
void* OrvikDetourAllocTemp(size_t size);
void OrvikDetourFreeTemp(void* pointer);
void* OrvikDetourRealloc(void* pointer, size_t size);

// Called from NavMeshSettings' class initialisation and cleanup: the manager
// with its hooks and its two player-loop slots.
void InitializeNavMeshManager();
void CleanupNavMeshManager();
NavMeshManager& GetNavMeshManager();
// Null outside the NavMeshSettings class's life.
NavMeshManager* GetNavMeshManagerPtr();
