/*
 * Owns the slot arrays of a crowd's agents and obstacles and the services they share: nav mesh
 * queries, one path queue, a proximity grid and avoidance parameters. init comes first, then
 * setNavMesh, because adding an agent needs the mesh and its query. Handles are slot indices, and
 * free slots form linked lists inside the arrays themselves. Destination requests wait in
 * m_MoveRequests, which UpdateMoveRequest works off in order, one search at a time, writing the
 * results into the agents' corridors. update gathers the live slots into compact lists and hands
 * raw views of the crowd to CrowdUpdateMultiThreaded.
 */
#include "Runtime/AI/Internal/Crowd/Crowd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/AI/Internal/Crowd/ObstacleShapes.h"
#include "Runtime/AI/Internal/Crowd/ProximityGrid.h"
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// Upper bound on the nodes of m_NavQuery, which serves lookups and corridor work. Full path
// searches go through m_PathQueue, which gets the whole maxNodes.
const int kCrowdQueryNodes = 512;

void CopyVector(float* out, const Vector3f& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Grows a raw array of trivially relocatable records to n, the new ones
// value-initialised; null when the memory cannot be had (the old array stays).
template <class T> T* GrowRecords(T* old, int oldCount, int n)
{
    T* grown = static_cast<T*>(dtAlloc(sizeof(T) * static_cast<size_t>(n)));
    if (grown == nullptr)
        return nullptr;
    // A bitwise move: the copies take over whatever the old records own, so the caller frees the
    // old block without running destructors on it.
    if (oldCount > 0)
        std::memcpy(static_cast<void*>(grown), static_cast<const void*>(old), sizeof(T) * static_cast<size_t>(oldCount));
    for (int i = oldCount; i < n; ++i)
        new (&grown[i]) T();
    return grown;
}

bool ResizeIndexArray(int*& array, int n)
{
    // At least one element is requested, so that a size of 0 cannot yield a null that looks like a
    // failure.
    int* grown = static_cast<int*>(dtRealloc(array, sizeof(int) * static_cast<size_t>(std::max(n, 1))));
    if (grown == nullptr)
        return false;
    array = grown;
    return true;
}
} // namespace

// Sets null and default values without allocating; init has to succeed before agents or obstacles
// are used.
dtCrowd::dtCrowd()
    : m_AgentCapacity(0), m_FreeAgent(0), m_DefaultFilter(), m_Agents(nullptr), m_Animations(nullptr), m_Filters(nullptr), m_PathQueue(),
      m_AvoidanceParams(), m_AvoidanceQuery(nullptr), m_Grid(nullptr), m_PathResult(nullptr), m_PathResultCapacity(0),
      m_OccupiedLinks(kMemAI), m_ActiveAgents(nullptr), m_ActiveAgentCount(0), m_ActiveObstacles(nullptr), m_ActiveObstacleCount(0),
      m_ObstacleCapacity(0), m_FreeObstacle(0), m_Obstacles(nullptr), m_RecordPathQueries(false), m_QueryExtents(), m_TimeHorizon(2.0f),
      m_PathIterationsPerUpdate(100), m_PathRequestId(0), m_MoveRequests(nullptr), m_MoveRequestCount(0), m_NavQuery(nullptr),
      m_HeightQuery(nullptr), m_NavMesh(nullptr), m_ThreadQueries()
{
}

dtCrowd::~dtCrowd()
{
    purge();
}

// Frees the storage and sets pointers and counts back to null and 0, so it can run repeatedly:
// init calls it before building anew, and the destructor calls it at the end.
void dtCrowd::purge()
{
    // Agents contain members that own memory, such as the corridor, so their destructors run
    // before the raw block is freed.
    for (int i = 0; i < m_AgentCapacity; ++i)
        m_Agents[i].~dtCrowdAgent();
    dtFree(m_Agents);
    m_Agents = nullptr;
    dtFree(m_Animations);
    m_Animations = nullptr;
    dtFree(m_Filters);
    m_Filters = nullptr;
    dtFree(m_ActiveAgents);
    m_ActiveAgents = nullptr;
    dtFree(m_MoveRequests);
    m_MoveRequests = nullptr;
    m_AgentCapacity = 0;
    m_FreeAgent = 0;
    m_ActiveAgentCount = 0;
    m_MoveRequestCount = 0;
    dtFree(m_Obstacles);
    m_Obstacles = nullptr;
    dtFree(m_ActiveObstacles);
    m_ActiveObstacles = nullptr;
    m_ObstacleCapacity = 0;
    m_FreeObstacle = 0;
    m_ActiveObstacleCount = 0;
    dtFree(m_PathResult);
    m_PathResult = nullptr;
    m_PathResultCapacity = 0;
    m_OccupiedLinks.clear_dealloc();
    m_PathQueue.purge();
    m_PathRequestId = 0;
    dtFreeObstacleAvoidanceQuery(m_AvoidanceQuery);
    m_AvoidanceQuery = nullptr;
    dtFreeProximityGrid(m_Grid);
    m_Grid = nullptr;
    dtFreeNavMeshQuery(m_NavQuery);
    m_NavQuery = nullptr;
    for (dtNavMeshQuery*& query : m_ThreadQueries)
    {
        dtFreeNavMeshQuery(query);
        query = nullptr;
    }
    m_NavMesh = nullptr;
    m_HeightQuery = nullptr;
}

// Drops all former content, agents included. On failure the parts already built stay allocated
// until the next purge, which the destructor or another init performs.
bool dtCrowd::init(int n)
{
    purge();
    m_AvoidanceQuery = dtAllocObstacleAvoidanceQuery();
    if (m_AvoidanceQuery == nullptr)
        return false;
    const dtObstacleAvoidanceParams defaults = {0.7f, 0.2f, 0.1f, 2.0f, 7, 3, 3};
    std::fill(m_AvoidanceParams, m_AvoidanceParams + kAvoidanceParamSets, defaults);
    m_DefaultFilter = dtQueryFilter();
    for (int i = 0; i < kAreaCount; ++i)
        m_DefaultFilter.setAreaCost(i, 1.0f);
    // The default filter admits all 32 flag bits; addAgent narrows its copy to the agent's
    // areaMask.
    m_DefaultFilter.setIncludeFlags(0xFFFFFFFFu);
    // A minimal grid for one item, so that m_Grid exists from here on. Reserving slots replaces it
    // with a larger one through ResizeProximityGrid.
    m_Grid = dtAllocProximityGrid();
    if (m_Grid == nullptr || !m_Grid->init(1))
        return false;
    if (!GrowPathResult(kCrowdPathResultChunk))
        return false;
    if (n > 0 && (!ReserveAgents(n) || !ReserveObstacles(n)))
        return false;
    return true;
}

bool dtCrowd::setNavMesh(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery, float size, int maxNodes)
{
    m_NavMesh = mesh;
    m_HeightQuery = heightQuery;
    // The box for nearest-polygon lookups scales with size: a size of 2 gives 4, 3 and 4.
    m_QueryExtents[0] = 2.0f * size;
    m_QueryExtents[1] = 1.5f * size;
    m_QueryExtents[2] = 2.0f * size;
    // A null mesh is stored before false is returned, so addAgent refuses new agents from then on.
    if (mesh == nullptr || !m_PathQueue.init(kCrowdPathResultChunk, maxNodes, mesh))
        return false;
    dtFreeNavMeshQuery(m_NavQuery);
    // With maxNodes 4096 the query gets 512 nodes, with 256 it gets 256.
    m_NavQuery = dtAllocNavMeshQuery(mesh, std::min(maxNodes, kCrowdQueryNodes));
    if (m_NavQuery == nullptr)
        return false;
    for (dtNavMeshQuery*& query : m_ThreadQueries)
    {
        dtFreeNavMeshQuery(query);
        query = dtAllocNavMeshQuery(mesh, kCrowdThreadQueryNodes);
        if (query == nullptr)
            return false;
    }
    return true;
}

// Grows the shared result buffer in whole chunks and never shrinks it. One entry more than a chunk
// gives two chunks, while an exact multiple stays as it is. Reallocation keeps the contents, which
// UpdateMoveRequest relies on when it grows the buffer with a path already inside.
bool dtCrowd::GrowPathResult(int count)
{
    if (count <= m_PathResultCapacity)
        return true;
    const int rounded = (count + kCrowdPathResultChunk - 1) / kCrowdPathResultChunk * kCrowdPathResultChunk;
    PolyRef* grown = static_cast<PolyRef*>(dtRealloc(m_PathResult, sizeof(PolyRef) * static_cast<size_t>(rounded)));
    if (grown == nullptr)
        return false;
    m_PathResult = grown;
    m_PathResultCapacity = rounded;
    return true;
}

// Returns false when n is not above the capacity, where ReserveObstacles returns true. Success
// moves the agents in memory, so references and pointers to them taken earlier are no longer
// valid.
bool dtCrowd::ReserveAgents(int n)
{
    if (n <= m_AgentCapacity)
        return false;
    dtCrowdAgent* agents = GrowRecords(m_Agents, m_AgentCapacity, n);
    if (agents == nullptr)
        return false;
    dtCrowdAgentAnimation* animations = GrowRecords(m_Animations, m_AgentCapacity, n);
    dtQueryFilter* filters = animations != nullptr ? GrowRecords(m_Filters, m_AgentCapacity, n) : nullptr;
    // The members are switched over after all five allocations have succeeded; until then the old
    // records stay in use. An index array that has already grown is simply larger than needed,
    // which does no harm.
    if (animations == nullptr || filters == nullptr || !ResizeIndexArray(m_ActiveAgents, n) || !ResizeIndexArray(m_MoveRequests, n))
    {
        // Destroys just the new tail. The records before it are bitwise copies whose contents
        // still belong to the old array, so destroying them would free memory in use.
        for (int i = m_AgentCapacity; i < n; ++i)
            agents[i].~dtCrowdAgent();
        dtFree(agents);
        dtFree(animations);
        dtFree(filters);
        return false;
    }
    dtFree(m_Agents);
    dtFree(m_Animations);
    dtFree(m_Filters);
    m_Agents = agents;
    m_Animations = animations;
    m_Filters = filters;
    // The new slots chain into the free list in index order, ahead of it.
    for (int i = m_AgentCapacity; i < n; ++i)
    {
        dtCrowdAgent& agent = m_Agents[i];
        agent.flags = 0;
        // In a free slot nneis is not a neighbour count but the index of the next free slot, and
        // an index equal to the capacity ends the list. Growing a full crowd from 2 to 4 links
        // slot 2 to 3 and slot 3 to 4, the end.
        agent.nneis = i + 1 < n ? i + 1 : m_FreeAgent == m_AgentCapacity ? n : m_FreeAgent;
    }
    m_FreeAgent = m_AgentCapacity;
    m_AgentCapacity = n;
    // The result may be ignored: when no larger grid can be had, the former one stays in place.
    ResizeProximityGrid();
    return true;
}

bool dtCrowd::ReserveObstacles(int n)
{
    if (n <= m_ObstacleCapacity)
        return true;
    // The same scheme as for agents, with the free link kept in next. Obstacles need no destructor
    // calls, so a failed attempt just frees the new block.
    dtCrowdObstacle* obstacles = GrowRecords(m_Obstacles, m_ObstacleCapacity, n);
    if (obstacles == nullptr || !ResizeIndexArray(m_ActiveObstacles, n))
    {
        dtFree(obstacles);
        return false;
    }
    dtFree(m_Obstacles);
    m_Obstacles = obstacles;
    for (int i = m_ObstacleCapacity; i < n; ++i)
    {
        m_Obstacles[i].shape = kCrowdObstacleFree;
        m_Obstacles[i].next = i + 1 < n ? i + 1 : m_FreeObstacle == m_ObstacleCapacity ? n : m_FreeObstacle;
    }
    m_FreeObstacle = m_ObstacleCapacity;
    m_ObstacleCapacity = n;
    ResizeProximityGrid();
    return true;
}

bool dtCrowd::ResizeProximityGrid()
{
    if (m_Grid == nullptr)
        return false;
    // Eight items per slot, computed in 64 bits so that large capacities cannot overflow before
    // the cap. For 10 agents and 6 obstacles this is 8 * 16 = 128.
    const long long items = 8ll * (static_cast<long long>(m_AgentCapacity) + m_ObstacleCapacity);
    dtProximityGrid* grid = dtAllocProximityGrid();
    // The new grid is fully set up before the old one is freed, so a failure leaves the crowd with
    // a usable grid.
    if (grid == nullptr || !grid->init(static_cast<int>(std::min<long long>(items, dtProximityGrid::kMaxItems))))
    {
        dtFreeProximityGrid(grid);
        return false;
    }
    dtFreeProximityGrid(m_Grid);
    m_Grid = grid;
    return true;
}

const dtObstacleAvoidanceParams* dtCrowd::getObstacleAvoidanceParams(int index) const
{
    return index >= 0 && index < kAvoidanceParamSets ? &m_AvoidanceParams[index] : nullptr;
}

void dtCrowd::setObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams* params)
{
    if (index >= 0 && index < kAvoidanceParamSets && params != nullptr)
        m_AvoidanceParams[index] = *params;
}

bool dtCrowd::addAgent(dtCrowdHandle& handle, const float* pos, const dtCrowdAgentParams* params)
{
    handle = -1;
    if (m_NavMesh == nullptr || m_NavQuery == nullptr || params == nullptr)
        return false;
    // Starts from the default filter, so the agent inherits the current area costs, and the lookup
    // below already respects its own area mask.
    dtQueryFilter filter = m_DefaultFilter;
    filter.setIncludeFlags(params->areaMask);
    PolyRef ref = 0;
    float nearest[3];
    m_NavQuery->findNearestPoly(pos, m_QueryExtents, &filter, &ref, nearest);
    if (ref == 0)
        return false;
    if (m_HeightQuery != nullptr)
    {
        // Only the height is taken from the height mesh; x and z stay those of the nearest point
        // on the polygon.
        Vector3f onSurface(nearest[0], nearest[1], nearest[2]);
        if (m_HeightQuery->SetPositionHeight(onSurface))
            nearest[1] = onSurface.y;
    }
    // Growth doubles the capacity: 1, 2, 4, 8. It has to happen before a reference to the slot is
    // taken, since it moves the array.
    if (m_FreeAgent >= m_AgentCapacity && !ReserveAgents(m_AgentCapacity == 0 ? 1 : m_AgentCapacity * 2))
        return false;
    const int index = m_FreeAgent;
    dtCrowdAgent& agent = m_Agents[index];
    // The slot is still on the free list at this point, so a failure here does not leak it.
    if (!agent.corridor.init(m_NavMesh, kCrowdCorridorPolygons))
        return false;
    // Reads nneis as the free-list link; further down it is set to 0 and counts neighbours again.
    m_FreeAgent = agent.nneis;
    m_Filters[index] = filter;
    agent.corridor.reset(ref, nearest);
    agent.boundary.reset();
    agent.params = *params;
    agent.nneis = 0;
    agent.ncorners = 0;
    dtVcopy(agent.npos, nearest);
    dtVcopy(agent.requestedDestination, nearest);
    dtVcopy(agent.targetPos, nearest);
    dtVcopy(agent.phasePos, nearest);
    for (float* v : {agent.disp, agent.dvel, agent.vel, agent.nvel, agent.prevPos, agent.phaseVel})
        v[0] = v[1] = v[2] = 0.0f;
    // A negative distance means not computed yet; CalculateRemainingPath fills it in on demand.
    agent.remainingDistance = -1.0f;
    agent.topologyOptTime = 0.0f;
    agent.desiredSpeed = 0.0f;
    agent.state = kCrowdAgentStateInvalid;
    agent.targetState = kCrowdTargetNone;
    agent.targetRef = 0;
    agent.flags = kCrowdAgentActive;
    m_Animations[index] = dtCrowdAgentAnimation();
    handle = index;
    return true;
}

// A polyRef of 0 means the agent holds no link. The search needs m_OccupiedLinks to be sorted,
// which OccupyRef ensures.
void dtCrowd::ReleaseOccupiedLink(int agent)
{
    dtCrowdAgentAnimation& animation = m_Animations[agent];
    if (animation.polyRef == 0)
        return;
    auto it = std::lower_bound(m_OccupiedLinks.begin(), m_OccupiedLinks.end(), animation.polyRef);
    if (it != m_OccupiedLinks.end() && *it == animation.polyRef)
        m_OccupiedLinks.erase(it);
    animation.polyRef = 0;
}

// Callers must run this before they change targetState, because that state tells whether the
// running search belongs to this agent. An agent that is not in the list is left alone.
void dtCrowd::LeaveMoveRequestList(int agent)
{
    for (int i = 0; i < m_MoveRequestCount; ++i)
    {
        if (m_MoveRequests[i] != agent)
            continue;
        // The queue works for one agent at a time. It is cleared only for the agent that is
        // waiting on it, as otherwise another agent's search would be lost.
        if (m_Agents[agent].targetState == kCrowdTargetWaitingForPath)
        {
            m_PathQueue.clear();
            m_PathRequestId = 0;
        }
        // Closing the gap keeps the remaining requests in order: [4, 7, 9] without 7 becomes [4,
        // 9].
        std::memmove(m_MoveRequests + i, m_MoveRequests + i + 1, sizeof(int) * static_cast<size_t>(m_MoveRequestCount - i - 1));
        --m_MoveRequestCount;
        break;
    }
}

void dtCrowd::removeAgent(dtCrowdHandle& handle)
{
    const int index = handle;
    // The caller's handle is cleared even when it names no active agent.
    handle = -1;
    if (!isActiveAgent(index))
        return;
    dtCrowdAgent& agent = m_Agents[index];
    // Others may take its link at once.
    ReleaseOccupiedLink(index);
    LeaveMoveRequestList(index);
    agent.targetState = kCrowdTargetNone;
    agent.flags = 0;
    agent.corridor.freePath();
    // The slot goes to the head of the free list and is the next one handed out, so a leftover
    // copy of the old handle would then name a different agent.
    agent.nneis = m_FreeAgent;
    m_FreeAgent = index;
}

// Flags the path without replanning it. An agent without corners, on a single polygon and with a
// complete path has nothing to invalidate. A search in progress was started under the old filter,
// so it is flagged as well.
void dtCrowd::markPathStale(int agent)
{
    if (!isActiveAgent(agent))
        return;
    dtCrowdAgent& ag = m_Agents[agent];
    if (ag.ncorners > 0 || ag.corridor.getPathCount() > 1 || ag.corridor.isPathPartial())
        ag.corridor.SetPathStale(true);
    if (ag.targetState == kCrowdTargetWaitingForPath)
        m_PathQueue.setStaleInProgress(m_PathRequestId);
}

void dtCrowd::updateAgentParameters(dtCrowdHandle handle, const dtCrowdAgentParams* params)
{
    if (!isActiveAgent(handle) || params == nullptr)
        return;
    m_Agents[handle].params = *params;
    // Among the parameters just the area mask decides which polygons may be crossed, so a new
    // radius, for example, leaves the path as it is.
    if (m_Filters[handle].getIncludeFlags() != params->areaMask)
    {
        m_Filters[handle].setIncludeFlags(params->areaMask);
        markPathStale(handle);
    }
}

// Does not mark the path stale, in contrast to updateAgentFilterCost. Costs beyond kAreaCount are
// ignored, and areas from n upwards keep the cost they had.
void dtCrowd::initializeAgentFilter(dtCrowdHandle handle, const float* costs, int n)
{
    if (!isActiveAgent(handle) || costs == nullptr || n <= 0)
        return;
    for (int i = 0; i < std::min(n, static_cast<int>(kAreaCount)); ++i)
        m_Filters[handle].setAreaCost(i, costs[i]);
}

void dtCrowd::updateAgentFilterCost(int agent, int area, float cost)
{
    if (!isActiveAgent(agent) || area < 0 || area >= kAreaCount)
        return;
    // An unchanged cost must not mark the path stale, or repeated calls with the same value would
    // invalidate it for nothing.
    if (m_Filters[agent].getAreaCost(area) == cost)
        return;
    m_Filters[agent].setAreaCost(area, cost);
    markPathStale(agent);
}

void dtCrowd::UpdateFilterCost(int area, float cost)
{
    if (area < 0 || area >= kAreaCount)
        return;
    // Agents added later copy this filter, so they start with the new cost. The loop then
    // overwrites the area's cost in the active agents, including costs set for one agent alone.
    m_DefaultFilter.setAreaCost(area, cost);
    for (int i = 0; i < m_AgentCapacity; ++i)
        if (isActiveAgent(i))
            updateAgentFilterCost(i, area, cost);
}

void dtCrowd::updateAgentPosition(dtCrowdHandle handle, const float* pos)
{
    if (!isActiveAgent(handle))
        return;
    dtCrowdAgent& agent = m_Agents[handle];
    dtVcopy(agent.npos, pos);
    agent.remainingDistance = -1.0f;
    // In any state but the invalid one just npos changes, and the corridor is left as it was. The
    // steps below re-anchor the corridor of an agent that is not following a path.
    if (agent.state != kCrowdAgentStateInvalid || m_NavQuery == nullptr)
        return;
    agent.corridor.movePosition(pos, m_NavQuery, &m_Filters[handle]);
    // Cuts the corridor down to the polygon it reached. npos then takes the corridor's position,
    // which can differ from pos when the move was constrained.
    agent.corridor.reset(agent.corridor.getFirstPoly(), agent.corridor.getPos());
    dtVcopy(agent.npos, agent.corridor.getPos());
    agent.ncorners = 0;
}

void dtCrowd::moveAgent(dtCrowdHandle handle, const float* pos)
{
    if (!isActiveAgent(handle) || m_NavQuery == nullptr)
        return;
    dtCrowdAgent& agent = m_Agents[handle];
    // Takes the corridor along in whatever state the agent is, unlike updateAgentPosition. npos
    // receives the point where the corridor ended up, not pos itself.
    agent.corridor.movePosition(pos, m_NavQuery, &m_Filters[handle]);
    dtVcopy(agent.npos, agent.corridor.getPos());
    if (m_HeightQuery != nullptr)
    {
        Vector3f p(agent.npos[0], agent.npos[1], agent.npos[2]);
        if (m_HeightQuery->SetPositionHeight(p))
            agent.npos[1] = p.y;
    }
    agent.remainingDistance = -1.0f;
}

void dtCrowd::updateAgentVelocity(dtCrowdHandle handle, const float* vel)
{
    if (isActiveAgent(handle))
        dtVcopy(m_Agents[handle].vel, vel);
}

bool dtCrowd::requestMoveTarget(int agent, const float* pos)
{
    if (!isActiveAgent(agent) || m_NavQuery == nullptr)
        return false;
    dtCrowdAgent& ag = m_Agents[agent];
    // The wish is recorded before the lookup, so it stays readable even when no polygon is near
    // and the call returns false.
    dtVcopy(ag.requestedDestination, pos);
    ag.flags |= kCrowdAgentDestinationSet;
    PolyRef ref = 0;
    float nearest[3];
    m_NavQuery->findNearestPoly(pos, m_QueryExtents, &m_Filters[agent], &ref, nearest);
    if (ref == 0)
    {
        ag.targetRef = 0;
        return false;
    }
    requestMoveTarget(agent, ref, nearest);
    // An agent crossing a link finishes that first; completeOffMeshLink sets it walking
    // afterwards.
    if (ag.state != kCrowdAgentStateOffMesh)
        ag.state = kCrowdAgentStateWalking;
    return true;
}

// Queues a search unless a cheaper way works. When the target stays in the same polygon and the
// path is not stale, shifting the corridor's end is enough and nothing is queued.
void dtCrowd::requestMoveTarget(int agent, PolyRef ref, const float* pos)
{
    if (!isActiveAgent(agent))
        return;
    dtCrowdAgent& ag = m_Agents[agent];
    // Already queued but not started, so no second entry is made. UpdateMoveRequest looks the
    // polygon up again from requestedDestination when the agent's turn comes.
    if (ag.targetState == kCrowdTargetRequesting)
    {
        ag.targetRef = ref;
        return;
    }
    if (ag.targetState == kCrowdTargetWaitingForPath)
    {
        // Same target polygon: the search under way is still the right one and goes on.
        if (ref == ag.targetRef)
            return;
        // The running search is dropped; the agent queues again.
        m_PathQueue.clear();
        m_PathRequestId = 0;
        if (m_MoveRequestCount > 0)
        {
            // The waiting agent is the head of the list, because UpdateMoveRequest removes
            // finished entries and stops at a running search. Index 0 is therefore the entry to
            // drop before the agent is appended again.
            std::memmove(m_MoveRequests, m_MoveRequests + 1, sizeof(int) * static_cast<size_t>(m_MoveRequestCount - 1));
            --m_MoveRequestCount;
        }
    }
    else if (ref == ag.targetRef && !ag.corridor.isPathStale() && ag.corridor.updateTargetPosition(ref, pos))
        return;
    // An agent has at most one entry, so an array of the agent capacity is large enough.
    if (m_MoveRequestCount < m_AgentCapacity)
        m_MoveRequests[m_MoveRequestCount++] = agent;
    ag.targetRef = ref;
    ag.targetState = kCrowdTargetRequesting;
    ag.flags |= kCrowdAgentTargetValid;
    dtVcopy(ag.targetPos, pos);
}

void dtCrowd::resetAgentPath(dtCrowdHandle handle)
{
    if (!isActiveAgent(handle))
        return;
    dtCrowdAgent& agent = m_Agents[handle];
    // Freeing the link and leaving the request list both depend on the agent's present state, so
    // they precede the resets below.
    ReleaseOccupiedLink(handle);
    LeaveMoveRequestList(handle);
    agent.targetState = kCrowdTargetNone;
    agent.ncorners = 0;
    agent.flags &= static_cast<uint8_t>(~(kCrowdAgentTargetValid | kCrowdAgentStopped | kCrowdAgentDestinationSet | kCrowdAgentReplan));
    // The agent keeps its place: the corridor shrinks to its first polygon, anchored at npos.
    agent.corridor.reset(agent.corridor.getFirstPoly(), agent.npos);
    agent.state = kCrowdAgentStateInvalid;
    agent.remainingDistance = -1.0f;
    agent.dvel[0] = agent.dvel[1] = agent.dvel[2] = 0.0f;
    agent.targetRef = 0;
    // The destination becomes the agent's own position, as it is right after addAgent.
    dtVcopy(agent.requestedDestination, agent.npos);
}

// Joins the given path where the agent stands. If its polygon is on the path, the part from there
// on is used; if not, the corridor is laid from the path's start and walked to the agent. When
// neither works, the corridor falls back to the agent's polygon, is marked invalid, and the state
// becomes invalid.
void dtCrowd::setAgentPath(dtCrowdHandle handle, const float* start, const float* end, const PolyRef* path, int n, bool partial)
{
    if (!isActiveAgent(handle) || m_NavQuery == nullptr)
        return;
    dtCrowdAgent& agent = m_Agents[handle];
    const dtQueryFilter& filter = m_Filters[handle];
    agent.remainingDistance = -1.0f;
    // An agent on a link is taken off it first, and its corridor restarts at the nearest polygon.
    // Without one nearby the ref is 0 and npos serves as the position.
    if (m_Animations[handle].polyRef != 0)
    {
        ReleaseOccupiedLink(handle);
        PolyRef ref = 0;
        float nearest[3];
        m_NavQuery->findNearestPoly(agent.npos, m_QueryExtents, &filter, &ref, nearest);
        agent.corridor.reset(ref, ref != 0 ? nearest : agent.npos);
        agent.corridor.SetPathValid(false);
        agent.state = kCrowdAgentStateInvalid;
    }
    agent.ncorners = 0;
    const PolyRef former = agent.corridor.getFirstPoly();
    auto invalidateAtPosition = [&](PolyRef ref)
    {
        agent.corridor.reset(ref, agent.npos);
        agent.corridor.SetPathValid(false);
        agent.state = kCrowdAgentStateInvalid;
    };
    if (n <= 0 || path == nullptr)
    {
        invalidateAtPosition(former);
        return;
    }
    int i = 0;
    if (former != 0)
    {
        // Here n stands for not found. If the agent's polygon is path[2] of 5, i becomes 2 and 3
        // polygons remain. With no former polygon i stays 0 and the whole path is used.
        i = n;
        for (int k = 0; k < n; ++k)
            if (path[k] == former)
            {
                i = k;
                break;
            }
    }
    for (int k = i; k < n; ++k)
    {
        // From i on, one polygon that no longer exists or that the agent's filter refuses is
        // enough to reject the path.
        if (!m_NavMesh->isValidPolyRef(path[k]) || !filter.passFilter(m_NavMesh->getPolyFlags(path[k])))
        {
            invalidateAtPosition(former);
            return;
        }
    }
    if (i < n)
    {
        agent.corridor.setCorridor(end, m_NavQuery, path + i, n - i, partial);
        agent.ncorners = 0;
        // Corners are computed at once, so hasPath and getSteerTarget reflect the new path before
        // the next update.
        agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.ncorners, kCrowdMaxCorners, m_NavQuery);
        agent.state = kCrowdAgentStateWalking;
        return;
    }
    // Not on the path yet: walk from its start to where the agent stands.
    agent.corridor.reset(path[0], start);
    agent.corridor.setCorridor(end, m_NavQuery, path, n, partial);
    agent.corridor.movePosition(agent.npos, m_NavQuery, &filter);
    // Accepted only when the walk ended in the polygon the agent stood in; otherwise the corridor
    // would place the agent somewhere it is not.
    if (agent.corridor.getFirstPoly() == former)
    {
        agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.ncorners, kCrowdMaxCorners, m_NavQuery);
        agent.state = kCrowdAgentStateWalking;
    }
    else
        invalidateAtPosition(former);
}

// Touches the flag alone: path, target and a queued request stay, so clearing it lets the agent
// carry on.
void dtCrowd::stopExplicit(dtCrowdHandle handle, bool stop)
{
    if (!isActiveAgent(handle))
        return;
    if (stop)
        m_Agents[handle].flags |= kCrowdAgentStopped;
    else
        m_Agents[handle].flags &= static_cast<uint8_t>(~kCrowdAgentStopped);
}

void dtCrowd::completeOffMeshLink(int agent, bool moveToEnd)
{
    if (!isActiveAgent(agent) || m_Animations[agent].polyRef == 0)
        return;
    ReleaseOccupiedLink(agent);
    dtCrowdAgent& ag = m_Agents[agent];
    ag.state = kCrowdAgentStateWalking;
    ag.remainingDistance = -1.0f;
    // endPos is still there, because ReleaseOccupiedLink cleared just polyRef. Without moveToEnd
    // the agent stays where it is.
    if (moveToEnd)
        dtVcopy(ag.npos, m_Animations[agent].endPos);
}

bool dtCrowd::IsRefOccupied(PolyRef ref) const
{
    return std::binary_search(m_OccupiedLinks.begin(), m_OccupiedLinks.end(), ref);
}

void dtCrowd::OccupyRef(PolyRef ref)
{
    // Keeps the list sorted and free of duplicates, which the binary searches need: 5 added to {3,
    // 8} gives {3, 5, 8}, and adding 5 again changes nothing.
    auto it = std::lower_bound(m_OccupiedLinks.begin(), m_OccupiedLinks.end(), ref);
    if (it == m_OccupiedLinks.end() || *it != ref)
        m_OccupiedLinks.insert(it, ref);
}

void dtCrowd::setAgentAnimationPolyRef(int agent, PolyRef ref)
{
    // Writes the agent's own ref and nothing else. m_OccupiedLinks learns of it through OccupyRef
    // or when UpdateActiveAgentIDs next rebuilds the list.
    if (isAgentIndex(agent))
        m_Animations[agent].polyRef = ref;
}

bool dtCrowd::hasPath(int agent) const
{
    if (!isActiveAgent(agent))
        return false;
    const dtCrowdAgent& ag = m_Agents[agent];
    return ag.ncorners > 0 || ag.corridor.getPathCount() > 1;
}

void dtCrowd::getMoveTarget(int agent, float* out) const
{
    const dtCrowdAgent& ag = m_Agents[agent];
    // While a request is pending this is the requested point. UpdateMoveRequest clears the flag
    // when the request ends, and from then on the corridor's target counts. The index is not
    // checked here, so it must name an existing slot.
    dtVcopy(out, (ag.flags & kCrowdAgentTargetValid) != 0 ? ag.targetPos : ag.corridor.getTarget());
}

void dtCrowd::getSteerTarget(int agent, float* out) const
{
    const dtCrowdAgent& ag = m_Agents[agent];
    // On a link the agent heads for the link's end, whatever its corners say. Otherwise the first
    // corner is used, or the corridor's target when there are none.
    if (ag.state == kCrowdAgentStateOffMesh)
        dtVcopy(out, m_Animations[agent].endPos);
    else if (ag.ncorners == 0)
        dtVcopy(out, ag.corridor.getTarget());
    else
        dtVcopy(out, ag.cornerVerts);
}

int dtCrowd::getAgentNeighbours(dtCrowdHandle handle, int* out, int max) const
{
    if (!isActiveAgent(handle))
        return 0;
    const dtCrowdAgent& agent = m_Agents[handle];
    int count = 0;
    // The stored idx is a position in the active list, not a handle, and is translated here. With
    // active slots {0, 2, 5}, idx 1 becomes handle 2.
    for (int i = 0; i < agent.nneis && count < max; ++i)
        if (agent.neis[i].idx < m_ActiveAgentCount)
            out[count++] = m_ActiveAgents[agent.neis[i].idx];
    return count;
}

float dtCrowd::CalculateRemainingPath(dtCrowdHandle handle)
{
    if (!isActiveAgent(handle))
        return std::numeric_limits<float>::infinity();
    dtCrowdAgent& agent = m_Agents[handle];
    // Zero or more is a cached result. Methods that change position or path write -1 to force a
    // new computation.
    if (agent.remainingDistance >= 0.0f)
        return agent.remainingDistance;
    // This infinity is not cached, so a real length is computed once the link is done.
    if (agent.state == kCrowdAgentStateOffMesh)
        return std::numeric_limits<float>::infinity();
    float corners[3 * kCrowdMaxCorners];
    uint8_t flags[kCrowdMaxCorners];
    PolyRef refs[kCrowdMaxCorners];
    int count = 0;
    if (m_NavQuery != nullptr)
        agent.corridor.findCorners(corners, flags, refs, &count, kCrowdMaxCorners, m_NavQuery);
    agent.remainingDistance = CalculateKnownPathLength(agent.npos, count, flags, corners, &agent.corridor);
    return agent.remainingDistance;
}

const dtCrowdAgent* dtCrowd::getAgentFromProximityIndex(int index) const
{
    return index >= 0 && index < m_ActiveAgentCount ? &m_Agents[m_ActiveAgents[index]] : nullptr;
}

const dtCrowdObstacle* dtCrowd::getObstacleFromProximityIndex(int index) const
{
    // Proximity indices number the active agents first and the obstacles after them. With 3 active
    // agents, index 4 is the obstacle at position 1 of the active list.
    const int i = index - m_ActiveAgentCount;
    return i >= 0 && i < m_ActiveObstacleCount ? &m_Obstacles[m_ActiveObstacles[i]] : nullptr;
}

bool dtCrowd::AddObstacle(dtCrowdHandle& handle)
{
    handle = -1;
    if (m_FreeObstacle >= m_ObstacleCapacity && !ReserveObstacles(m_ObstacleCapacity == 0 ? 1 : m_ObstacleCapacity * 2))
        return false;
    const int index = m_FreeObstacle;
    m_FreeObstacle = m_Obstacles[index].next;
    m_Obstacles[index] = dtCrowdObstacle();
    // Any shape other than kCrowdObstacleFree marks the slot as taken; this one holds until
    // SetObstacleShape is called.
    m_Obstacles[index].shape = kCrowdObstacleCapsule;
    handle = index;
    ++m_ActiveObstacleCount;
    return true;
}

void dtCrowd::RemoveObstacle(dtCrowdHandle& handle)
{
    const int index = handle;
    handle = -1;
    if (index < 0 || index >= m_ObstacleCapacity || m_Obstacles[index].shape == kCrowdObstacleFree)
        return;
    m_Obstacles[index].shape = kCrowdObstacleFree;
    // next is reused as the free-list link, so the slot just freed is the first to be handed out
    // again.
    m_Obstacles[index].next = m_FreeObstacle;
    m_FreeObstacle = index;
    --m_ActiveObstacleCount;
}

void dtCrowd::SetObstaclePositionAndVelocity(dtCrowdHandle handle, const Vector3f& center, const Vector3f& velocity)
{
    if (handle < 0 || handle >= m_ObstacleCapacity || m_Obstacles[handle].shape == kCrowdObstacleFree)
        return;
    CopyVector(m_Obstacles[handle].center, center);
    CopyVector(m_Obstacles[handle].vel, velocity);
}

void dtCrowd::SetObstacleShape(dtCrowdHandle handle, int shape, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                               const Vector3f& zAxis)
{
    if (handle < 0 || handle >= m_ObstacleCapacity || m_Obstacles[handle].shape == kCrowdObstacleFree)
        return;
    dtCrowdObstacle& obstacle = m_Obstacles[handle];
    CopyVector(obstacle.extents, extents);
    CopyVector(obstacle.xAxis, xAxis);
    CopyVector(obstacle.yAxis, yAxis);
    CopyVector(obstacle.zAxis, zAxis);
    obstacle.shape = shape;
    // The world extents are worked out here because the grid methods read them. They depend on the
    // axes too, so a turned obstacle needs this call again. Shapes other than the box are treated
    // as capsules.
    if (shape == kCrowdObstacleBox)
        CalcBoxWorldExtents(obstacle.worldExtents, obstacle.extents, obstacle.xAxis, obstacle.yAxis, obstacle.zAxis);
    else
        CalcCapsuleWorldExtents(obstacle.worldExtents, obstacle.extents, obstacle.xAxis, obstacle.yAxis, obstacle.zAxis);
}

void dtCrowd::SetObstacleCylinder(dtCrowdHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                                  const Vector3f& zAxis)
{
    SetObstacleShape(handle, kCrowdObstacleCapsule, extents, xAxis, yAxis, zAxis);
}

void dtCrowd::SetObstacleBox(dtCrowdHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                             const Vector3f& zAxis)
{
    SetObstacleShape(handle, kCrowdObstacleBox, extents, xAxis, yAxis, zAxis);
}

const dtCrowdObstacle* dtCrowd::GetObstacle(dtCrowdHandle handle) const
{
    return handle >= 0 && handle < m_ObstacleCapacity && m_Obstacles[handle].shape != kCrowdObstacleFree ? &m_Obstacles[handle] : nullptr;
}

void dtCrowd::UpdateActiveAgentIDs()
{
    m_ActiveAgentCount = 0;
    // Rebuilt from the agents' own refs, so the list cannot drift from what the active agents
    // hold.
    m_OccupiedLinks.clear();
    for (int i = 0; i < m_AgentCapacity; ++i)
    {
        if ((m_Agents[i].flags & kCrowdAgentActive) == 0)
            continue;
        m_ActiveAgents[m_ActiveAgentCount++] = i;
        if (m_Animations[i].polyRef != 0)
            OccupyRef(m_Animations[i].polyRef);
    }
}

void dtCrowd::UpdateActiveObstacleIDs()
{
    m_ActiveObstacleCount = 0;
    for (int i = 0; i < m_ObstacleCapacity; ++i)
        if (m_Obstacles[i].shape != kCrowdObstacleFree)
            m_ActiveObstacles[m_ActiveObstacleCount++] = i;
}

void dtCrowd::update(float dt, dtCrowdAgentDebugInfo*, int)
{
    // Precedes the early return, so the active list and the occupied links are current even when
    // there is nothing to simulate.
    UpdateActiveAgentIDs();
    if (m_ActiveAgentCount == 0 || m_NavQuery == nullptr)
        return;
    UpdateActiveObstacleIDs();
    // Both structures hold plain pointers into the crowd's arrays. No agent or obstacle may be
    // added while they are in use, as growth would move those arrays.
    ReadonlyCrowdInfo readonly;
    readonly.heightQuery = m_HeightQuery;
    readonly.avoidanceParams = m_AvoidanceParams;
    readonly.grid = m_Grid;
    readonly.filters = m_Filters;
    readonly.agents = m_Agents;
    readonly.obstacles = m_Obstacles;
    readonly.activeAgents = m_ActiveAgents;
    readonly.activeObstacles = m_ActiveObstacles;
    readonly.activeAgentCount = m_ActiveAgentCount;
    readonly.activeObstacleCount = m_ActiveObstacleCount;
    readonly.horizon = m_TimeHorizon;
    dtVcopy(readonly.queryExtents, m_QueryExtents);
    UpdateCrowdInfo info;
    info.agents = m_Agents;
    info.animations = m_Animations;
    info.activeAgents = m_ActiveAgents;
    info.count = m_ActiveAgentCount;
    CrowdUpdateMultiThreaded(readonly, info, this, dt);
}

// Serves the requests in order within a budget of search iterations. If the first search ends
// after 60 of 100, the next agent has 40 left. An entry leaves the list when its search succeeds
// or fails, or when the request has become void; a search still running stays and is continued by
// the next call.
void dtCrowd::UpdateMoveRequest()
{
    int budget = m_PathIterationsPerUpdate;
    int i = 0;
    while (i < m_MoveRequestCount)
    {
        const int index = m_MoveRequests[i];
        dtCrowdAgent& agent = m_Agents[index];
        const dtQueryFilter& filter = m_Filters[index];
        bool leaves = false;
        bool searching = false;
        if ((agent.flags & kCrowdAgentActive) == 0 || (agent.flags & kCrowdAgentTargetValid) == 0)
            leaves = true;
        if (!leaves && agent.targetState == kCrowdTargetRequesting)
        {
            PolyRef ref = 0;
            float nearest[3];
            // Looked up afresh, because the destination may have been replaced while the agent was
            // queued.
            m_NavQuery->findNearestPoly(agent.requestedDestination, m_QueryExtents, &filter, &ref, nearest);
            if (ref == 0)
                leaves = true;
            else
            {
                agent.targetRef = ref;
                const uint32_t id = agent.corridor.getFirstPoly() != 0
                                        ? m_PathQueue.request(agent.corridor.getFirstPoly(), ref, agent.corridor.getPos(), nearest, &filter,
                                                              m_RecordPathQueries)
                                        : 0;
                if (id == 0)
                    leaves = true;
                else
                {
                    m_PathRequestId = id;
                    agent.targetState = kCrowdTargetWaitingForPath;
                    const PolyRef first = agent.corridor.getFirstPoly();
                    // The corridor shrinks to the polygon the search starts from. That polygon
                    // stays its last one while the agent waits, so the result can be attached to
                    // it.
                    agent.corridor.setCorridor(nearest, m_NavQuery, &first, 1, false);
                }
            }
        }
        if (!leaves && agent.targetState == kCrowdTargetWaitingForPath)
        {
            int done = 0;
            m_PathQueue.update(budget, &done);
            budget -= done;
            const NavStatus status = m_PathQueue.getRequestStatus(m_PathRequestId);
            if (NavStatusFailed(status))
            {
                agent.corridor.SetPathValid(false);
                leaves = true;
            }
            else if (NavStatusSucceeded(status))
            {
                const int size = m_PathQueue.getRequestPathSize(m_PathRequestId);
                GrowPathResult(size);
                int n = 0;
                float end[3];
                uint32_t counter = 0;
                const NavStatus read =
                    m_PathQueue.getPathResult(m_PathRequestId, m_PathResult, &n, end, &counter, nullptr, m_PathResultCapacity);
                agent.corridor.setChangeStamp(counter);
                const int old = agent.corridor.getPathCount();
                // The result must begin with the polygon the corridor ends in, or the two cannot
                // be joined; otherwise it is dropped.
                const bool usable = NavStatusSucceeded(read) && n > 0 && m_PathResult[0] == agent.corridor.getLastPoly();
                if (usable)
                {
                    // The corridor grew because the agent moved while waiting. With corridor {B,
                    // A} and result {A, D, E}, the prefix is B and the joined path {B, A, D, E}; A
                    // is not repeated.
                    if (old >= 2)
                    {
                        const int prefix = old - 1;
                        GrowPathResult(n + prefix);
                        // If the buffer could not grow, the far end of the path is cut so that the
                        // prefix still fits.
                        const int kept = std::min(n, m_PathResultCapacity - prefix);
                        // The path moves back within the same buffer, so the ranges can overlap.
                        // This has to precede the copy of the prefix, which would overwrite its
                        // start.
                        std::memmove(m_PathResult + prefix, m_PathResult, sizeof(PolyRef) * static_cast<size_t>(kept));
                        std::memcpy(m_PathResult, agent.corridor.getPath(), sizeof(PolyRef) * static_cast<size_t>(prefix));
                        n = kept + prefix;
                    }
                    bool ok = true;
                    // The path stops short of the target, so the end point is pulled onto the last
                    // polygon it does reach.
                    if (m_PathResult[n - 1] != agent.targetRef)
                        ok = NavStatusSucceeded(m_NavQuery->closestPointOnPoly(m_PathResult[n - 1], end, end));
                    if (ok)
                        agent.corridor.setCorridor(end, m_NavQuery, m_PathResult, n, (status & kNavPartialResult) != 0);
                }
                leaves = true;
            }
            else
                searching = true;
        }
        if (leaves)
        {
            agent.targetState = kCrowdTargetNone;
            agent.flags &= static_cast<uint8_t>(~kCrowdAgentTargetValid);
            m_PathQueue.clear();
            m_PathRequestId = 0;
            // i is not advanced after a removal, since the next request slides into this position.
            std::memmove(m_MoveRequests + i, m_MoveRequests + i + 1, sizeof(int) * static_cast<size_t>(m_MoveRequestCount - i - 1));
            --m_MoveRequestCount;
        }
        else
            ++i;
        // One search runs at a time, so those behind it wait for a later call, as they do once the
        // budget is spent.
        if (searching || budget <= 0)
            break;
    }
}

// Improves at most one corridor per call, that of the agent that has waited longest beyond 0.5.
// With timers at 0.6 and 0.9 the second is chosen and reset, and the first keeps its time for a
// later call.
void dtCrowd::UpdateTopologyOptimization(float dt)
{
    int chosen = -1;
    float best = 0.5f;
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int index = m_ActiveAgents[i];
        dtCrowdAgent& agent = m_Agents[index];
        // Corridors of fewer than three polygons are passed over, and their timers stand still
        // meanwhile.
        if (agent.state != kCrowdAgentStateWalking || agent.corridor.getPathCount() < 3)
            continue;
        agent.topologyOptTime += dt;
        if (agent.topologyOptTime > best)
        {
            best = agent.topologyOptTime;
            chosen = index;
        }
    }
    if (chosen < 0)
        return;
    dtCrowdAgent& agent = m_Agents[chosen];
    agent.corridor.optimizePathTopology(m_NavQuery, &m_Filters[chosen]);
    agent.topologyOptTime = 0.0f;
}

// Takes the mean footprint of the items as cell size, index 0 for x and index 1 for z, so that a
// typical item covers few cells. Without items it is 1.
void dtCrowd::UpdateProximityGridCellSize(float* cellSize) const
{
    const int agents = std::min(m_ActiveAgentCount, static_cast<int>(dtProximityGrid::kMaxItems));
    const int obstacles = std::min(m_ActiveObstacleCount, static_cast<int>(dtProximityGrid::kMaxItems) - agents);
    if (agents + obstacles == 0)
    {
        cellSize[0] = cellSize[1] = 1.0f;
        return;
    }
    double sumX = 0.0;
    double sumZ = 0.0;
    for (int i = 0; i < agents; ++i)
    {
        const dtCrowdAgent& agent = m_Agents[m_ActiveAgents[i]];
        // Diameter plus the distance covered within the horizon: radius 0.5 and speed 3 along x
        // with horizon 2 give 1 + 6 = 7.
        sumX += 2.0 * agent.params.radius + std::fabs(agent.vel[0]) * m_TimeHorizon;
        sumZ += 2.0 * agent.params.radius + std::fabs(agent.vel[2]) * m_TimeHorizon;
    }
    for (int i = 0; i < obstacles; ++i)
    {
        const dtCrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[i]];
        sumX += 2.0 * obstacle.worldExtents[0] + std::fabs(obstacle.vel[0]) * m_TimeHorizon;
        sumZ += 2.0 * obstacle.worldExtents[2] + std::fabs(obstacle.vel[2]) * m_TimeHorizon;
    }
    const double count = static_cast<double>(agents + obstacles);
    cellSize[0] = static_cast<float>(sumX / count);
    cellSize[1] = static_cast<float>(sumZ / count);
    // A cell has a size.
    if (!(cellSize[0] > 1e-4f) || !std::isfinite(cellSize[0]))
        cellSize[0] = 1.0f;
    // The negated comparison also catches NaN. Sizes up to 0.0001, NaN and infinity all become 1.
    if (!(cellSize[1] > 1e-4f) || !std::isfinite(cellSize[1]))
        cellSize[1] = 1.0f;
}

void dtCrowd::InsertActiveAgentsIntoProximityGrid()
{
    const int agents = std::min(m_ActiveAgentCount, static_cast<int>(dtProximityGrid::kMaxItems));
    // Agents take precedence; obstacles get what remains of the item limit. These limits must
    // match those in UpdateProximityGridCellSize, so that the cell size reflects the items
    // inserted.
    const int obstacles = std::min(m_ActiveObstacleCount, static_cast<int>(dtProximityGrid::kMaxItems) - agents);
    float bounds[4];
    for (int i = 0; i < agents; ++i)
    {
        const dtCrowdAgent& agent = m_Agents[m_ActiveAgents[i]];
        const float extents[3] = {agent.params.radius, 0.0f, agent.params.radius};
        CalculateRangeBounds(m_TimeHorizon, bounds, agent.npos, agent.vel, extents);
        m_Grid->addItem(i, bounds);
    }
    for (int i = 0; i < obstacles; ++i)
    {
        const dtCrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[i]];
        CalculateRangeBounds(m_TimeHorizon, bounds, obstacle.center, obstacle.vel, obstacle.worldExtents);
        // Obstacle ids follow the agents' ids. Obstacles are inserted only when all active agents
        // fitted, so agents equals m_ActiveAgentCount here and getObstacleFromProximityIndex can
        // reverse the sum.
        m_Grid->addItem(agents + i, bounds);
    }
}

void dtCrowd::UpdateProximityGrid()
{
    float cellSize[2];
    UpdateProximityGridCellSize(cellSize);
    // The cell size has to be set before the inserts, because it decides which cells an item's
    // bounds fall into.
    m_Grid->resetCellSize(cellSize[0], cellSize[1]);
    InsertActiveAgentsIntoProximityGrid();
}
