// The crowd that moves every navigation agent of the loaded nav mesh. For
// now it holds what the navigation manager hands it (the mesh, the height
// query, the avoidance parameter sets, the default area costs, the avoidance
// time horizon and the path iterations per update) and its obstacle slots;
// agents, paths, steering and avoidance come with the crowd's own work.
// Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/AI/Internal/Crowd/ObstacleAvoidance.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class dtNavMesh;
class HeightMeshQuery;
struct dtCrowdAgentDebugInfo;
struct Vector3f;

// A slot index into the agent or obstacle array; -1 for none.
typedef int32_t dtCrowdHandle;

class dtCrowd
{
public:
    enum
    {
        kAvoidanceParamSets = 5,
        kAreaCount = 32,
    };

    dtCrowd();
    ~dtCrowd();
    dtCrowd(const dtCrowd&) = delete;
    dtCrowd& operator=(const dtCrowd&) = delete;

    // Writes the five default parameter sets and the default area costs and
    // reserves n obstacle slots.
    bool init(int n);
    void purge();
    bool setNavMesh(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery, float size, int maxNodes);
    const dtNavMesh* getNavMesh() const { return m_NavMesh; }

    const dtObstacleAvoidanceParams* getObstacleAvoidanceParams(int index) const;
    void setObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams* params);

    void SetAvoidanceTimeHorizon(float seconds) { m_TimeHorizon = seconds; }
    float GetAvoidanceTimeHorizon() const { return m_TimeHorizon; }
    void SetPathIterationsPerUpdate(int iterations) { m_PathIterationsPerUpdate = iterations; }
    int GetPathIterationsPerUpdate() const { return m_PathIterationsPerUpdate; }
    void UpdateFilterCost(int area, float cost);
    float GetDefaultAreaCost(int area) const { return area >= 0 && area < kAreaCount ? m_DefaultAreaCosts[area] : 0.0f; }

    void update(float dt, dtCrowdAgentDebugInfo* debug, int debugAgent);
    bool IsRefOccupied(PolyRef ref) const;

    bool AddObstacle(dtCrowdHandle& handle);
    void RemoveObstacle(dtCrowdHandle& handle);
    void SetObstaclePositionAndVelocity(dtCrowdHandle handle, const Vector3f& center, const Vector3f& velocity);
    void SetObstacleCylinder(dtCrowdHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                             const Vector3f& zAxis);
    void SetObstacleBox(dtCrowdHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    int GetActiveObstacleCount() const { return m_ActiveObstacleCount; }

private:
    dtObstacleAvoidanceParams m_AvoidanceParams[kAvoidanceParamSets];
    float m_DefaultAreaCosts[kAreaCount];
    float m_TimeHorizon;
    int m_PathIterationsPerUpdate;
    // Occupied obstacle slots hold 1; free ones are chained through their index.
    dynamic_array<int> m_ObstacleSlots;
    int m_FreeObstacle;
    int m_ActiveObstacleCount;
    const dtNavMesh* m_NavMesh;
    const HeightMeshQuery* m_HeightQuery;
};
