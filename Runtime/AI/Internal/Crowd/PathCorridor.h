// An agent's live path: its position on the first polygon, its target on
// the last one and the polygons between them. Kept consistent while the
// agent moves, shortened by shortcuts, marked stale when the mesh's
// off-mesh connections change. Used by one thread at a time.
#pragma once

#include <cstdint>

#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

enum dtPathCorridorFlags : uint8_t
{
    kPathCorridorValid = 1,
    kPathCorridorPartial = 2,
};

// The merges of a visited list into a path; each returns the new length.
int dtMergeCorridorStartMoved(PolyRef* path, int npath, int maxPath, const PolyRef* visited, int nvisited);
int dtMergeCorridorEndMoved(PolyRef* path, int npath, int maxPath, const PolyRef* visited, int nvisited);
int dtMergeCorridorStartShortcut(PolyRef* path, int npath, int maxPath, const PolyRef* visited, int nvisited);

class dtPathCorridor
{
public:
    dtPathCorridor();
    ~dtPathCorridor();
    dtPathCorridor(const dtPathCorridor&) = delete;
    dtPathCorridor& operator=(const dtPathCorridor&) = delete;

    bool init(const dtNavMesh* mesh, int maxPath);
    void reset(PolyRef ref, const float* position);
    void invalidate();
    void setToEnd();
    void setCorridor(const float* target, const dtNavMeshQuery* query, const PolyRef* path, int count, bool partial);

    void SetPathValid(bool valid) { setStateFlag(valid, kPathCorridorValid); }
    void SetPathPartial(bool partial) { setStateFlag(partial, kPathCorridorPartial); }
    void setStateFlag(bool on, uint8_t bits)
    {
        m_Flags = on ? static_cast<uint8_t>(m_Flags | bits) : static_cast<uint8_t>(m_Flags & ~bits);
    }
    bool isPathValid() const { return (m_Flags & kPathCorridorValid) != 0; }
    bool isPathPartial() const { return (m_Flags & kPathCorridorPartial) != 0; }
    uint8_t getFlags() const { return m_Flags; }
    void SetPathStale(bool stale);
    bool isPathStale() const;
    uint32_t getChangeStamp() const { return m_ChangeStamp; }
    void setChangeStamp(uint32_t stamp) { m_ChangeStamp = stamp; }

    bool updateTargetPosition(PolyRef ref, const float* position);
    bool containsPolyByRef(PolyRef ref) const;
    void freePath();

    // Up to maxCorners corners of the straight path, cut after the first
    // off-mesh link start; the partial bit of the straight path is kept.
    NavStatus findCorners(float* corners, unsigned char* cornerFlags, PolyRef* cornerPolys, int* cornerCount, int maxCorners,
                          const dtNavMeshQuery* query) const;
    void movePosition(const float* position, dtNavMeshQuery* query, const dtQueryFilter* filter);
    void moveTargetPosition(const float* position, dtNavMeshQuery* query, const dtQueryFilter* filter);
    void optimizePathVisibility(const float* next, float range, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    void optimizePathVisibilitySimple(const float* next, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool moveOverOffmeshConnection(PolyRef ref, float* start, float* end, const dtNavMeshQuery* query);

    // The first polygon becomes ref and the position pos (a repair of the start).
    void replaceFirstPolygon(PolyRef ref, const float* position);

    const float* getPos() const { return m_Position; }
    float* getPos() { return m_Position; }
    const float* getTarget() const { return m_Target; }
    PolyRef getFirstPoly() const { return m_PathCount > 0 ? m_Path[0] : 0; }
    PolyRef getLastPoly() const { return m_PathCount > 0 ? m_Path[m_PathCount - 1] : 0; }
    const PolyRef* getPath() const { return m_Path; }
    int getPathCount() const { return m_PathCount; }
    int getCapacity() const { return m_Capacity; }

private:
    // Room for at least `count` references, in whole chunks.
    bool reserve(int count);
    uint32_t meshCounter() const;

    float m_Position[3];
    float m_Target[3];
    const dtNavMesh* m_NavMesh;
    PolyRef* m_Path;
    int m_PathCount;
    int m_Capacity;
    int m_Chunk;
    uint8_t m_Flags;
    uint32_t m_ChangeStamp;
};
