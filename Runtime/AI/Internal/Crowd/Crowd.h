// The crowd that moves every navigation agent of the loaded nav mesh: one
// record per agent slot (its corridor, walls, neighbours, velocities and
// targets), destination requests turned into paths through the budgeted
// path queue, steering along the corridors, sampled avoidance of agents,
// obstacles and walls, pushing overlapping agents apart, and the crossing of
// off-mesh links. Every operation runs on the main thread; the phases of
// `update` run on the job queue's workers (CrowdUpdate).
#pragma once

#include <cstdint>

#include "Runtime/AI/Internal/Crowd/LocalBoundary.h"
#include "Runtime/AI/Internal/Crowd/ObstacleAvoidance.h"
#include "Runtime/AI/Internal/Crowd/PathCorridor.h"
#include "Runtime/AI/Internal/Crowd/PathQueue.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class dtNavMesh;
class dtProximityGrid;
class HeightMeshQuery;
struct dtCrowdAgentDebugInfo;
struct Vector3f;

// A slot index into the agent or obstacle array; -1 for none.
typedef int32_t dtCrowdHandle;

enum
{
    kCrowdMaxNeighbours = 8,
    kCrowdMaxCorners = 4,
    kCrowdMaxThreadQueries = 16,
    kCrowdThreadQueryNodes = 500,
    kCrowdCorridorPolygons = 32,
    kCrowdPathResultChunk = 32,
};

// The update flags of an agent.
enum dtCrowdUpdateFlags : uint8_t
{
    kCrowdObstacleAvoidance = 1,
    kCrowdAutoTraverseOffMeshLink = 2,
    kCrowdAutoBraking = 4,
    kCrowdAutoRepath = 8,
};

enum dtCrowdAgentState : uint8_t
{
    kCrowdAgentStateInvalid = 0,
    kCrowdAgentStateWalking = 1,
    kCrowdAgentStateOffMesh = 2,
    kCrowdAgentStateWaitingOffMesh = 3,
};

enum dtCrowdTargetState : uint8_t
{
    kCrowdTargetNone = 0,
    kCrowdTargetRequesting = 1,
    kCrowdTargetWaitingForPath = 2,
};

enum dtCrowdAgentFlags : uint8_t
{
    kCrowdAgentActive = 1,
    kCrowdAgentBraking = 2,
    kCrowdAgentTargetValid = 4,
    kCrowdAgentStopped = 8,
    kCrowdAgentDestinationSet = 16,
    kCrowdAgentReplan = 32,
};

enum dtCrowdObstacleShape
{
    kCrowdObstacleFree = 0,
    kCrowdObstacleCapsule = 1,
    kCrowdObstacleBox = 2,
};

struct dtCrowdAgentParams
{
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    float stoppingDistance;
    uint32_t areaMask;
    // Larger is more important.
    uint8_t crowdPriority;
    uint8_t updateFlags;
    // The avoidance parameter set; the crowd reads sets above the last as the last.
    uint8_t avoidanceQuality;
};

struct dtCrowdNeighbour
{
    // A proximity index: below the active agent count an agent's position in
    // the active list, else the active obstacle after them.
    int idx;
    float dist;
};

struct dtCrowdAgent
{
    dtPathCorridor corridor;
    dtLocalBoundary boundary;
    dtCrowdAgentParams params;
    dtCrowdNeighbour neis[kCrowdMaxNeighbours];
    // Also the next free slot while the slot is unused.
    int nneis;
    PolyRef cornerPolys[kCrowdMaxCorners];
    float cornerVerts[kCrowdMaxCorners * 3];
    uint8_t cornerFlags[kCrowdMaxCorners];
    int ncorners;
    float npos[3];
    float disp[3];
    float dvel[3];
    float vel[3];
    float nvel[3];
    // The position before integration; after the move phase the actual
    // velocity of the update.
    float prevPos[3];
    float remainingDistance;
    float topologyOptTime;
    float desiredSpeed;
    float requestedDestination[3];
    float targetPos[3];
    PolyRef targetRef;
    uint8_t targetState;
    uint8_t state;
    uint8_t flags;
    // Position and velocity as the neighbour phases of an update read
    // them: written for its own agent at the end of the path job, read by
    // the proximity, steering and avoidance jobs of the others while the
    // agents move.
    float phasePos[3];
    float phaseVel[3];
};

struct dtCrowdAgentAnimation
{
    float initPos[3];
    float startPos[3];
    float endPos[3];
    // 0: no animation.
    PolyRef polyRef;
    float t;
    float tmax;
};

struct dtCrowdObstacle
{
    float center[3];
    float vel[3];
    float extents[3];
    float worldExtents[3];
    float xAxis[3];
    float yAxis[3];
    float zAxis[3];
    int shape;
    int next;
};

struct ReadonlyCrowdInfo
{
    const HeightMeshQuery* heightQuery;
    const dtObstacleAvoidanceParams* avoidanceParams;
    const dtProximityGrid* grid;
    const dtQueryFilter* filters;
    dtCrowdAgent* agents;
    const dtCrowdObstacle* obstacles;
    const int* activeAgents;
    const int* activeObstacles;
    int activeAgentCount;
    int activeObstacleCount;
    float horizon;
    float queryExtents[3];
};

struct UpdateCrowdInfo
{
    dtCrowdAgent* agents;
    dtCrowdAgentAnimation* animations;
    const int* activeAgents;
    int count;
};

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

    bool init(int n);
    void purge();
    bool setNavMesh(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery, float size, int maxNodes);
    const dtNavMesh* getNavMesh() const { return m_NavMesh; }
    bool ReserveAgents(int n);
    bool ReserveObstacles(int n);
    bool ResizeProximityGrid();

    const dtObstacleAvoidanceParams* getObstacleAvoidanceParams(int index) const;
    void setObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams* params);

    void SetAvoidanceTimeHorizon(float seconds) { m_TimeHorizon = seconds; }
    float GetAvoidanceTimeHorizon() const { return m_TimeHorizon; }
    void SetPathIterationsPerUpdate(int iterations) { m_PathIterationsPerUpdate = iterations; }
    int GetPathIterationsPerUpdate() const { return m_PathIterationsPerUpdate; }
    void UpdateFilterCost(int area, float cost);
    float GetDefaultAreaCost(int area) const { return area >= 0 && area < kAreaCount ? m_DefaultFilter.getAreaCost(area) : 0.0f; }
    const float* getQueryExtents() const { return m_QueryExtents; }

    // Agents.
    bool addAgent(dtCrowdHandle& handle, const float* pos, const dtCrowdAgentParams* params);
    void removeAgent(dtCrowdHandle& handle);
    void updateAgentParameters(dtCrowdHandle handle, const dtCrowdAgentParams* params);
    void initializeAgentFilter(dtCrowdHandle handle, const float* costs, int n);
    void updateAgentFilterCost(int agent, int area, float cost);
    void markPathStale(int agent);
    void updateAgentPosition(dtCrowdHandle handle, const float* pos);
    void moveAgent(dtCrowdHandle handle, const float* pos);
    void updateAgentVelocity(dtCrowdHandle handle, const float* vel);
    bool requestMoveTarget(int agent, const float* pos);
    void requestMoveTarget(int agent, PolyRef ref, const float* pos);
    void resetAgentPath(dtCrowdHandle handle);
    void setAgentPath(dtCrowdHandle handle, const float* start, const float* end, const PolyRef* path, int n, bool partial);
    void stopExplicit(dtCrowdHandle handle, bool stop);
    void completeOffMeshLink(int agent, bool moveToEnd);
    bool IsRefOccupied(PolyRef ref) const;
    void OccupyRef(PolyRef ref);

    const dtCrowdAgent* getAgent(int agent) const { return isAgentIndex(agent) ? &m_Agents[agent] : nullptr; }
    dtCrowdAgent* getEditableAgent(int agent) { return isAgentIndex(agent) ? &m_Agents[agent] : nullptr; }
    const dtCrowdAgentAnimation* getAgentAnimation(int agent) const { return isAgentIndex(agent) ? &m_Animations[agent] : nullptr; }
    void setAgentAnimationPolyRef(int agent, PolyRef ref);
    const dtQueryFilter* getAgentFilter(int agent) const { return isAgentIndex(agent) ? &m_Filters[agent] : nullptr; }
    int getAgentCapacity() const { return m_AgentCapacity; }
    bool hasPath(int agent) const;
    void getMoveTarget(int agent, float* out) const;
    void getSteerTarget(int agent, float* out) const;
    // The neighbours that are agents, as slot indices; at most max.
    int getAgentNeighbours(dtCrowdHandle handle, int* out, int max) const;
    float CalculateRemainingPath(dtCrowdHandle handle);
    const dtCrowdAgent* getAgentFromProximityIndex(int index) const;
    const dtCrowdObstacle* getObstacleFromProximityIndex(int index) const;
    int getActiveAgentCount() const { return m_ActiveAgentCount; }
    const dtProximityGrid* getProximityGrid() const { return m_Grid; }
    const dtNavMeshQuery* getNavMeshQuery() const { return m_NavQuery; }
    const dtPathQueue& getPathQueue() const { return m_PathQueue; }
    uint32_t getPathRequestId() const { return m_PathRequestId; }
    int getMoveRequestCount() const { return m_MoveRequestCount; }

    // Obstacles.
    bool AddObstacle(dtCrowdHandle& handle);
    void RemoveObstacle(dtCrowdHandle& handle);
    void SetObstaclePositionAndVelocity(dtCrowdHandle handle, const Vector3f& center, const Vector3f& velocity);
    void SetObstacleCylinder(dtCrowdHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                             const Vector3f& zAxis);
    void SetObstacleBox(dtCrowdHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    const dtCrowdObstacle* GetObstacle(dtCrowdHandle handle) const;
    int GetActiveObstacleCount() const { return m_ActiveObstacleCount; }

    void update(float dt, dtCrowdAgentDebugInfo* debug, int debugAgent);

    // The main-thread steps of an update (called by CrowdUpdateMultiThreaded).
    void UpdateMoveRequest();
    void UpdateTopologyOptimization(float dt);
    void UpdateProximityGrid();
    dtNavMeshQuery* getThreadQuery(int index) { return m_ThreadQueries[index]; }

private:
    bool isAgentIndex(int agent) const { return agent >= 0 && agent < m_AgentCapacity; }
    bool isActiveAgent(int agent) const { return isAgentIndex(agent) && (m_Agents[agent].flags & kCrowdAgentActive) != 0; }
    void UpdateActiveAgentIDs();
    void UpdateActiveObstacleIDs();
    void UpdateProximityGridCellSize(float* cellSize) const;
    void InsertActiveAgentsIntoProximityGrid();
    void ReleaseOccupiedLink(int agent);
    void LeaveMoveRequestList(int agent);
    bool GrowPathResult(int count);
    void SetObstacleShape(dtCrowdHandle handle, int shape, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                          const Vector3f& zAxis);

    int m_AgentCapacity;
    int m_FreeAgent;
    dtQueryFilter m_DefaultFilter;
    dtCrowdAgent* m_Agents;
    dtCrowdAgentAnimation* m_Animations;
    dtQueryFilter* m_Filters;
    dtPathQueue m_PathQueue;
    dtObstacleAvoidanceParams m_AvoidanceParams[kAvoidanceParamSets];
    dtObstacleAvoidanceQuery* m_AvoidanceQuery;
    dtProximityGrid* m_Grid;
    PolyRef* m_PathResult;
    int m_PathResultCapacity;
    // Sorted.
    dynamic_array<PolyRef> m_OccupiedLinks;
    int* m_ActiveAgents;
    int m_ActiveAgentCount;
    int* m_ActiveObstacles;
    int m_ActiveObstacleCount;
    int m_ObstacleCapacity;
    int m_FreeObstacle;
    dtCrowdObstacle* m_Obstacles;
    bool m_RecordPathQueries;
    float m_QueryExtents[3];
    float m_TimeHorizon;
    int m_PathIterationsPerUpdate;
    uint32_t m_PathRequestId;
    int* m_MoveRequests;
    int m_MoveRequestCount;
    dtNavMeshQuery* m_NavQuery;
    const HeightMeshQuery* m_HeightQuery;
    const dtNavMesh* m_NavMesh;
    // One per job of a phase, owned by the crowd so that two crowds never
    // share them.
    dtNavMeshQuery* m_ThreadQueries[kCrowdMaxThreadQueries];
};

// The update's pipeline: the job phases and the main-thread steps between them.
void CrowdUpdateMultiThreaded(const ReadonlyCrowdInfo& readonly, UpdateCrowdInfo& update, dtCrowd* crowd, float dt);
int CalculateNumberOfJobs(const UpdateCrowdInfo& update);
void PrepareJobData(const UpdateCrowdInfo& update, UpdateCrowdInfo* slices, int n);
void CalculateRangeBounds(float horizon, float* out, const float* pos, const float* vel, const float* extents);
float CalculateKnownPathLength(const float* pos, int cornerCount, const uint8_t* cornerFlags, const float* corners,
                               const dtPathCorridor* corridor);
// Fills the agent's neighbours (its index is its position in the active list).
void CollectNeighbourObstacles(dtCrowdAgent& agent, int selfIndex, const ReadonlyCrowdInfo& readonly);
