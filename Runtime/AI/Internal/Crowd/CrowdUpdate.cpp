// One crowd update as a fixed sequence of phases: five job phases over
// slices of the active agents (path repair, neighbours and walls, steering,
// avoidance and integration, corridor moves), each completed before the
// next, and the main-thread steps between them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/Crowd/ObstacleShapes.h"
#include "Runtime/AI/Internal/Crowd/ProximityGrid.h"
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// A slice is meant to hold at least this many agents. With fewer than 50 active agents an update
// runs as one job, and above that the agent count divided by 50 limits the number of jobs.
const int kAgentsPerJob = 50;
// How far past the first failing polygon RepairPath looks for one that still passes, where the old
// path can be joined again.
const int kRepairWindow = 20;
const int kRepairPolygons = 128;
const int kRepairIterations = 128;
// Each update tests just the next few polygons of a corridor, so a break farther along is found
// once the agent has come closer to it. The size of the repaired array in RepairPath depends on
// this value too.
const int kRepairCheckedPolygons = 8;
const int kNeighbourQueryIds = 64;
const int kCollisionIterations = 4;
const float kInfinity = std::numeric_limits<float>::infinity();

// One phase's jobs share this block and pick their own part by job index: slices[k] with
// queries[k]. A query keeps search state while it works, so two jobs running at once must not use
// the same one.
struct CrowdInfo
{
    UpdateCrowdInfo slices[kCrowdMaxThreadQueries];
    dtNavMeshQuery* queries[kCrowdMaxThreadQueries];
    ReadonlyCrowdInfo readonly;
    float dt;
};

inline float Length2D(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[2] * v[2]);
}

inline float Distance2D(const float* a, const float* b)
{
    return std::sqrt(dtVdist2DSqr(a, b));
}

inline bool PassesMask(const dtNavMesh* mesh, const dtQueryFilter& filter, PolyRef ref)
{
    // The validity test has to come first, because the flags are read through the reference and a
    // stale reference has no polygon to read from.
    return mesh != nullptr && mesh->isValidPolyRef(ref) && filter.passFilter(mesh->getPolyFlags(ref));
}

inline int ActiveIndexOf(const ReadonlyCrowdInfo& readonly, const UpdateCrowdInfo& slice, int i)
{
    // Needs the slice to point into the same array as readonly.activeAgents, since the offset
    // comes from subtracting the two pointers. For a slice that starts at entry 100, i = 5 gives
    // 105, the index under which neighbour lists name this agent.
    return static_cast<int>(slice.activeAgents - readonly.activeAgents) + i;
}

// Whether the neighbour's priority, against the agent's, is higher (1),
// equal (0) or lower (-1).
inline int ComparePriority(const dtCrowdAgent& agent, const dtCrowdAgent& other)
{
    if (other.params.crowdPriority == agent.params.crowdPriority)
        return 0;
    return other.params.crowdPriority > agent.params.crowdPriority ? 1 : -1;
}

void SetHeightFromMesh(const HeightMeshQuery* heightQuery, float* pos)
{
    if (heightQuery == nullptr)
        return;
    Vector3f p(pos[0], pos[1], pos[2]);
    // Only the height is taken over, and only if the query succeeds; otherwise the position keeps
    // the height it had.
    if (heightQuery->SetPositionHeight(p))
        pos[1] = p.y;
}

// Gives up the current path but keeps the agent on the polygon it stands on, if there is one. The
// invalid state makes SteerAgent hold the desired velocity at zero and makes UpdateMoveJob reset
// the corridor around the agent after its move.
void FailRepair(dtCrowdAgent& agent)
{
    const PolyRef first = agent.corridor.getFirstPoly();
    if (first != 0)
        agent.corridor.reset(first, agent.npos);
    else
        agent.corridor.invalidate();
    // Read by CrowdUpdateMultiThreaded straight after the path phase, which then requests the
    // destination again on the main thread. A job must not do that itself, since the move requests
    // belong to the whole crowd.
    agent.flags |= kCrowdAgentReplan;
    agent.flags &= static_cast<uint8_t>(~kCrowdAgentTargetValid);
    agent.boundary.reset();
    agent.ncorners = 0;
    agent.nneis = 0;
    agent.targetRef = 0;
    agent.state = kCrowdAgentStateInvalid;
    agent.remainingDistance = -1.0f;
    agent.dvel[0] = agent.dvel[1] = agent.dvel[2] = 0.0f;
}

// Finds the first failing polygon near the agent, searches a detour from the last good polygon
// before it to a good one after it, and splices the detour into the corridor. If the checked
// polygons all pass, the path is left as it is.
void RepairPath(dtCrowdAgent& agent, const dtQueryFilter& filter, const float* extents, dtNavMeshQuery* query)
{
    const dtNavMesh* mesh = query->getAttachedNavMesh();
    dtPathCorridor& corridor = agent.corridor;
    // The polygon under the agent must be usable before anything else can be repaired. If it is
    // not, the agent is moved to the nearest point that passes its filter, and with none within
    // the extents the whole path is given up.
    if (!PassesMask(mesh, filter, corridor.getFirstPoly()))
    {
        PolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(agent.npos, extents, &filter, &ref, nearest);
        if (ref == 0)
        {
            FailRepair(agent);
            return;
        }
        corridor.replaceFirstPolygon(ref, nearest);
        dtVcopy(agent.npos, nearest);
    }
    // Read after a possible replaceFirstPolygon, which changes the corridor that the count and the
    // pointer describe.
    const int n = corridor.getPathCount();
    const PolyRef* path = corridor.getPath();
    int j = -1;
    for (int i = 0; i < std::min(n, kRepairCheckedPolygons); ++i)
    {
        if (!PassesMask(mesh, filter, path[i]))
        {
            j = i;
            break;
        }
    }
    if (j < 0)
        return;
    // The last good polygon before the break, where the detour starts. It is 0 if the break is at
    // the first or second polygon, so that the detour has to start from the agent itself.
    const int m = std::max(j - 1, 0);
    int k = -1;
    const int windowEnd = std::min(j + kRepairWindow, n - 1);
    for (int i = j + 1; i <= windowEnd; ++i)
    {
        if (PassesMask(mesh, filter, path[i]))
        {
            k = i;
            break;
        }
    }
    PolyRef goal = 0;
    float goalPos[3];
    if (k >= 0)
    {
        // The old path stays in use from path[k] on, so the corridor's target does not change. It
        // serves both as the end position of the search and as the target handed to setCorridor.
        goal = path[k];
        dtVcopy(goalPos, corridor.getTarget());
    }
    else if (j + kRepairWindow + 1 < n)
    {
        // The whole window fails and more path follows, as with j = 2 and n = 30, where polygons 3
        // to 22 were tried. The agent may keep walking the good polygons before the break and try
        // again next update; with m at 0 there are none left to walk.
        if (m == 0)
            FailRepair(agent);
        return;
    }
    else
    {
        // The failing stretch runs to the end of the path, so there is nothing to join again. The
        // nearest usable polygon to the old target becomes the new goal, and its nearest point the
        // new target.
        query->findNearestPoly(corridor.getTarget(), extents, &filter, &goal, goalPos);
        if (goal == 0)
        {
            if (m == 0)
                FailRepair(agent);
            return;
        }
        // Marks the whole old path as used up, so the splice below appends nothing after the
        // detour.
        k = n - 1;
    }
    float startPos[3];
    PolyRef start = path[m];
    // From the agent's own polygon the search starts at the agent. From a later one it starts at
    // the point of that polygon closest to the agent, or at the agent's position if that point
    // cannot be found.
    if (m == 0)
    {
        start = corridor.getFirstPoly();
        dtVcopy(startPos, agent.npos);
    }
    else if (!NavStatusSucceeded(query->closestPointOnPoly(start, agent.npos, startPos)))
        dtVcopy(startPos, agent.npos);
    // The sliced search is run in a single call with an iteration limit, which bounds the time one
    // agent can take inside the job.
    query->initSlicedFindPath(start, goal, startPos, goalPos, &filter);
    query->updateSlicedFindPath(kRepairIterations, nullptr);
    int found = 0;
    NavStatus status = query->finalizeSlicedFindPath(&found);
    PolyRef result[kRepairPolygons];
    int count = 0;
    if (NavStatusSucceeded(status))
        status = query->getPath(result, &count, kRepairPolygons);
    // A partial detour ends somewhere other than the goal, so path[k+1] would not connect to it.
    // It is treated like a failed search instead of being spliced in.
    if (!NavStatusSucceeded(status) || NavStatusHasDetail(status, kNavPartialResult) || count == 0)
    {
        FailRepair(agent);
        return;
    }
    // first, path[1..m], the found path after its start, path[k+1..].
    PolyRef repaired[1 + kRepairCheckedPolygons + kRepairPolygons + kCrowdCorridorPolygons * 4];
    const int capacity = static_cast<int>(sizeof(repaired) / sizeof(repaired[0]));
    int r = 0;
    // For a path A B C X D E with X failing, j is 3, m is 2 and k is 4. A search result of C P Q D
    // then gives A B C P Q D E: the result's first polygon is skipped because path[m] is already
    // there, and path[k] comes in as the result's last.
    repaired[r++] = corridor.getFirstPoly();
    for (int i = 1; i <= m && r < capacity; ++i)
        repaired[r++] = path[i];
    for (int i = 1; i < count && r < capacity; ++i)
        repaired[r++] = result[i];
    const PolyRef oldLast = corridor.getLastPoly();
    for (int i = k + 1; i < n && r < capacity; ++i)
        repaired[r++] = path[i];
    // The path now ends on another polygon because the target had to be moved. When the path is
    // short the agent will soon be at that substitute end, so a new path to the requested
    // destination is asked for, provided the agent repaths automatically.
    if (r <= 7 && (agent.params.updateFlags & kCrowdAutoRepath) != 0 && repaired[r - 1] != oldLast)
        agent.flags |= kCrowdAgentReplan;
    corridor.setCorridor(goalPos, query, repaired, r, corridor.isPathPartial());
}

// Repairs the slice's corridors, then records the positions and velocities that later phases read
// and marks the agents that need a new path. It writes to the slice's own agents alone, so the
// jobs do not touch each other's.
void UpdatePathJob(void* userData, unsigned index)
{
    CrowdInfo& info = *static_cast<CrowdInfo*>(userData);
    const UpdateCrowdInfo& slice = info.slices[index];
    dtNavMeshQuery* query = info.queries[index];
    for (int i = 0; i < slice.count; ++i)
    {
        const int a = slice.activeAgents[i];
        dtCrowdAgent& agent = slice.agents[a];
        // An agent on a link is not held to its corridor, so there is no polygon under it to check
        // or to snap it to.
        if (agent.state == kCrowdAgentStateOffMesh)
            continue;
        RepairPath(agent, info.readonly.filters[a], info.readonly.queryExtents, query);
    }
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdAgent& agent = slice.agents[slice.activeAgents[i]];
        // What the neighbour phases read of this agent while the others move.
        dtVcopy(agent.phasePos, agent.npos);
        // Both copies come after the repair, which can move the agent, and before the tests below,
        // so that agents crossing a link have current values as well.
        dtVcopy(agent.phaseVel, agent.vel);
        if (agent.state == kCrowdAgentStateOffMesh || (agent.flags & kCrowdAgentDestinationSet) == 0 ||
            (agent.params.updateFlags & kCrowdAutoRepath) == 0)
            continue;
        // Two cases ask for a new path: the corridor was marked invalid, or it is both partial and
        // stale and the agent has come within its radius of where it ends. Until then a partial
        // path is still worth walking.
        if (!agent.corridor.isPathValid())
            agent.flags |= kCrowdAgentReplan;
        else if (agent.corridor.isPathPartial() && agent.corridor.isPathStale() && agent.ncorners > 0 &&
                 (agent.cornerFlags[0] & kStraightPathEnd) != 0 && Distance2D(agent.npos, agent.cornerVerts) < agent.params.radius)
            agent.flags |= kCrowdAgentReplan;
    }
}

void UpdateBoundary(dtCrowdAgent& agent, const dtQueryFilter& filter, float horizon, dtNavMeshQuery* query)
{
    const dtPathCorridor& corridor = agent.corridor;
    // Walls are dropped when there is no path, when the agent is on the last polygon, and when the
    // next corner is the end or a link. Near such a point they could otherwise keep the agent from
    // reaching it.
    if (corridor.getPathCount() == 0 || corridor.getFirstPoly() == corridor.getLastPoly() ||
        (agent.ncorners > 0 && (agent.cornerFlags[0] & (kStraightPathEnd | kStraightPathOffMeshConnection)) != 0))
    {
        agent.boundary.reset();
        return;
    }
    // The distance covered within the horizon plus the radius. At speed 3.5 with a horizon of 2
    // and a radius of 0.5 it is 7.5, so the walls are collected again once the agent is 1.875 from
    // where they were last collected.
    const float range = Length2D(agent.vel) * horizon + agent.params.radius;
    if (Distance2D(agent.npos, agent.boundary.getCenter()) >= range * 0.25f || agent.boundary.getCenter()[0] == 3.4028235e38f)
        agent.boundary.update(corridor.getFirstPoly(), agent.npos, range, query, &filter);
}

void UpdateProximityJob(void* userData, unsigned index)
{
    CrowdInfo& info = *static_cast<CrowdInfo*>(userData);
    const UpdateCrowdInfo& slice = info.slices[index];
    const ReadonlyCrowdInfo& readonly = info.readonly;
    for (int i = 0; i < slice.count; ++i)
    {
        const int a = slice.activeAgents[i];
        dtCrowdAgent& agent = slice.agents[a];
        // The empty list does more than switch off sampled avoidance: separation in SteerAgent and
        // the pushing in ResolveCollisions read the same list, so such an agent is not moved by
        // others there either.
        if (agent.state == kCrowdAgentStateOffMesh || (agent.params.updateFlags & kCrowdObstacleAvoidance) == 0)
        {
            agent.nneis = 0;
            continue;
        }
        CollectNeighbourObstacles(agent, ActiveIndexOf(readonly, slice, i), readonly);
        UpdateBoundary(agent, readonly.filters[a], readonly.horizon, info.queries[index]);
    }
}

// Refreshes the corners, tries to shorten the path, and turns direction, speed, braking and
// separation into the desired velocity. It can also move the agent, when braking ends at the
// target, which is why neighbours are read through their phase values.
void SteerAgent(dtCrowdAgent& agent, const dtQueryFilter& filter, const ReadonlyCrowdInfo& readonly, dtNavMeshQuery* query, float dt)
{
    dtPathCorridor& corridor = agent.corridor;
    if (agent.state == kCrowdAgentStateWalking)
    {
        const NavStatus status =
            corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.ncorners, kCrowdMaxCorners, query);
        agent.remainingDistance = CalculateKnownPathLength(agent.npos, agent.ncorners, agent.cornerFlags, agent.cornerVerts, &corridor);
        if (agent.ncorners == 1)
        {
            // The corners could not be followed to the end, so the path is marked invalid, and the
            // next path phase can turn that into a replan. Otherwise the corridor is straightened
            // toward the corner, unless the agent is practically on it.
            if (NavStatusHasDetail(status, kNavPartialResult))
                corridor.SetPathValid(false);
            else if (Distance2D(agent.cornerVerts, agent.npos) >= 0.01f)
                corridor.optimizePathVisibilitySimple(agent.cornerVerts, query, &filter);
        }
        else if (agent.ncorners >= 2 && Distance2D(agent.cornerVerts + 3, agent.npos) >= 0.01f)
        {
            dtRaycastResult direct;
            dtRaycastResult first;
            dtRaycastResult second;
            const PolyRef start = corridor.getFirstPoly();
            const bool ok =
                NavStatusSucceeded(query->raycast(start, agent.npos, agent.cornerVerts + 3, &filter, &direct, nullptr, nullptr, 0)) &&
                NavStatusSucceeded(query->raycast(start, agent.npos, agent.cornerVerts, &filter, &first, nullptr, nullptr, 0)) &&
                NavStatusSucceeded(
                    query->raycast(agent.cornerPolys[0], agent.cornerVerts, agent.cornerVerts + 3, &filter, &second, nullptr, nullptr, 0));
            // Skipping the first corner pays only if the straight way is cheaper under the agent's
            // area costs. With 4 to the first corner and 5 from there to the second, a direct cost
            // of 7 is taken and one of 12, through an expensive area, is not.
            if (ok && direct.pathCost >= 1.0f && direct.pathCost < first.pathCost + second.pathCost)
                corridor.optimizePathVisibilitySimple(agent.cornerVerts + 3, query, &filter);
        }
    }
    agent.flags &= static_cast<uint8_t>(~kCrowdAgentBraking);
    // Returns before separation, so these agents are not pushed through their desired velocity.
    if (agent.state == kCrowdAgentStateInvalid || agent.state == kCrowdAgentStateOffMesh)
    {
        agent.desiredSpeed = 0.0f;
        agent.dvel[0] = agent.dvel[1] = agent.dvel[2] = 0.0f;
        return;
    }
    float dir[3] = {0.0f, 0.0f, 0.0f};
    if (agent.state == kCrowdAgentStateWalking)
    {
        // The first corner if there is one, else the corridor's target. A waiting agent does not
        // get here and keeps a zero direction.
        const float* toward = agent.ncorners > 0 ? agent.cornerVerts : (corridor.getPathCount() > 0 ? corridor.getTarget() : nullptr);
        if (toward != nullptr)
        {
            dir[0] = toward[0] - agent.npos[0];
            dir[2] = toward[2] - agent.npos[2];
            const float length = Length2D(dir);
            if (length > 0.0f)
            {
                dir[0] /= length;
                dir[2] /= length;
            }
        }
    }
    float speed = agent.params.maxSpeed;
    if ((agent.flags & kCrowdAgentStopped) != 0 || agent.state == kCrowdAgentStateWaitingOffMesh)
        speed = 0.0f;
    // The remaining distance is infinite while the end of the path is not among the corners, so
    // this cannot stop an agent whose distance to the target is still unknown.
    if (agent.params.stoppingDistance > agent.remainingDistance && (agent.ncorners > 0 || corridor.getPathCount() > 1))
        speed = 0.0f;
    if ((agent.params.updateFlags & kCrowdAutoBraking) != 0)
    {
        const float reach = 2.0f * agent.params.radius;
        const float* end = nullptr;
        if (agent.ncorners == 0)
            end = corridor.getTarget();
        else if ((agent.cornerFlags[agent.ncorners - 1] & kStraightPathEnd) != 0)
            end = &agent.cornerVerts[3 * (agent.ncorners - 1)];
        const float toEnd = end != nullptr ? Distance2D(agent.npos, end) : kInfinity;
        // The distance to the end, cut at two radii. With no end in view d equals reach, and the
        // tests below that need reach > d fail.
        const float d = end != nullptr ? std::min(toEnd, reach) : reach;
        const float v = Length2D(agent.vel);
        const float s = v * dt;
        // This step would reach or pass the end, so the agent is put on it and stopped. With
        // radius 0.5, speed 3 and dt 0.02 the step is 0.06; at 0.05 from the end the agent snaps
        // there instead of overshooting and turning back.
        if ((s + 1e-4f > d && reach > d) || (s > reach && end != nullptr && toEnd < s))
        {
            speed = 0.0f;
            corridor.setToEnd();
            dtVcopy(agent.npos, corridor.getPos());
            agent.vel[0] = agent.vel[1] = agent.vel[2] = 0.0f;
            agent.boundary.reset();
            agent.flags |= kCrowdAgentBraking;
        }
        else if (reach > d && reach * v > agent.params.maxSpeed * d)
        {
            // Inside reach the allowed speed falls in proportion to the distance, and v * v / (2 *
            // d) is the deceleration that stops the agent exactly at the end. With reach 1,
            // maximum speed 4, d 0.5 and v 3, above the allowed 2, a dt of 0.02 gives 3 - 0.18 =
            // 2.82.
            speed = v - v * v * dt / (2.0f * d);
            agent.boundary.reset();
            agent.flags |= kCrowdAgentBraking;
        }
    }
    agent.desiredSpeed = speed;
    agent.dvel[0] = dir[0] * speed;
    agent.dvel[1] = 0.0f;
    agent.dvel[2] = dir[2] * speed;

    // Separation from the agents among the neighbours.
    const float separation = 2.5f * agent.params.radius;
    float push[3] = {0.0f, 0.0f, 0.0f};
    float count = 0.0f;
    for (int n = 0; n < agent.nneis; ++n)
    {
        const int idx = agent.neis[n].idx;
        if (idx >= readonly.activeAgentCount)
            continue;
        const dtCrowdAgent& other = readonly.agents[readonly.activeAgents[idx]];
        // Taken from the phase positions, because another steering job may be moving that
        // neighbour to the end of its path at this moment.
        const float diff[3] = {agent.phasePos[0] - other.phasePos[0], 0.0f, agent.phasePos[2] - other.phasePos[2]};
        const float distSqr = diff[0] * diff[0] + diff[2] * diff[2];
        // Skips neighbours beyond the separation distance and those at nearly the same spot, where
        // there is no direction to divide out. ResolveCollisions handles the latter.
        if (distSqr < 1e-5f || distSqr > separation * separation)
            continue;
        const float dist = std::sqrt(distSqr);
        const int order = ComparePriority(agent, other);
        const float f = order == 0 ? 1.0f : (order > 0 ? 2.0f : 0.0f);
        // Falls from 0.7 at contact of the centres to 0 at the separation distance, doubled for a
        // more important neighbour. With radius 0.5 the separation is 1.25, and an equal neighbour
        // at 0.625 weighs 0.7 * 0.75 = 0.525.
        const float weight = 0.7f * (1.0f - (dist / separation) * (dist / separation)) * f;
        push[0] += diff[0] * weight / dist;
        push[2] += diff[2] * weight / dist;
        count += 1.0f;
    }
    if (count > 1e-4f)
    {
        agent.dvel[0] += push[0] / count;
        agent.dvel[2] += push[2] / count;
        const float lengthSqr = agent.dvel[0] * agent.dvel[0] + agent.dvel[2] * agent.dvel[2];
        const float speedSqr = agent.desiredSpeed * agent.desiredSpeed;
        // Separation may turn the desired velocity but not speed it up. For an agent whose desired
        // speed is 0 the scale is 0, so neighbours do not set a stopped agent moving here.
        if (lengthSqr > speedSqr)
        {
            // The squared ratio, not its root.
            const float scale = speedSqr / lengthSqr;
            // With a desired speed of 2 and a sum of length 4 the scale is 0.25, and the velocity
            // ends up with length 1.
            agent.dvel[0] *= scale;
            agent.dvel[2] *= scale;
        }
    }
}

void UpdateSteeringJob(void* userData, unsigned index)
{
    CrowdInfo& info = *static_cast<CrowdInfo*>(userData);
    const UpdateCrowdInfo& slice = info.slices[index];
    for (int i = 0; i < slice.count; ++i)
    {
        const int a = slice.activeAgents[i];
        SteerAgent(slice.agents[a], info.readonly.filters[a], info.readonly, info.queries[index], info.dt);
    }
}

// Neighbour lists need not be mutual: less important agents are left out, and each list has
// limited room. This tells whether the other agent is going to avoid this one in turn.
bool ListsNeighbour(const dtCrowdAgent& other, int proximityIndex)
{
    for (int n = 0; n < other.nneis; ++n)
        if (other.neis[n].idx == proximityIndex)
            return true;
    return false;
}

// Changes vel toward the target by at most maxDelta in length, and lands exactly on the target
// when it is nearer than that.
void MoveToward(float* vel, const float* target, float maxDelta)
{
    float dv[3] = {target[0] - vel[0], target[1] - vel[1], target[2] - vel[2]};
    const float length = std::sqrt(dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2]);
    if (length > maxDelta && length > 0.0f)
    {
        const float scale = maxDelta / length;
        dv[0] *= scale;
        dv[1] *= scale;
        dv[2] *= scale;
    }
    vel[0] += dv[0];
    vel[1] += dv[1];
    vel[2] += dv[2];
}

void UpdateAvoidanceJob(void* userData, unsigned index)
{
    CrowdInfo& info = *static_cast<CrowdInfo*>(userData);
    const UpdateCrowdInfo& slice = info.slices[index];
    const ReadonlyCrowdInfo& readonly = info.readonly;
    // The obstacle collection is local to the job and reset for each agent, so jobs share nothing
    // through it.
    dtObstacleAvoidanceQuery avoidance;
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdAgent& agent = slice.agents[slice.activeAgents[i]];
        if (agent.state == kCrowdAgentStateOffMesh)
            continue;
        if ((agent.params.updateFlags & kCrowdObstacleAvoidance) == 0)
        {
            dtVcopy(agent.nvel, agent.dvel);
            continue;
        }
        const int self = ActiveIndexOf(readonly, slice, i);
        avoidance.reset(agent.npos, agent.params.radius, agent.params.height);
        for (int n = 0; n < agent.nneis; ++n)
        {
            const int idx = agent.neis[n].idx;
            if (idx < readonly.activeAgentCount)
            {
                const dtCrowdAgent& other = readonly.agents[readonly.activeAgents[idx]];
                float weight = 1.0f;
                if (ListsNeighbour(other, self))
                {
                    const int order = ComparePriority(agent, other);
                    // Equal agents that list each other take half of the avoidance each. Against a
                    // more important neighbour, or one that does not list this agent, the whole
                    // weight of 1 falls on this agent.
                    weight = order == 0 ? 0.5f : (order > 0 ? 1.0f : 0.0f);
                }
                avoidance.addCircle(other.phasePos, other.params.radius, other.phaseVel, other.dvel, weight);
                continue;
            }
            const int o = idx - readonly.activeAgentCount;
            if (o >= readonly.activeObstacleCount)
                continue;
            const dtCrowdObstacle& obstacle = readonly.obstacles[readonly.activeObstacles[o]];
            if (obstacle.shape == kCrowdObstacleBox)
                avoidance.addBox(obstacle.center, obstacle.extents, obstacle.xAxis, obstacle.yAxis, obstacle.zAxis, obstacle.vel);
            else
                avoidance.addCapsule(obstacle.center, obstacle.extents, obstacle.yAxis, obstacle.vel);
        }
        for (int s = 0; s < agent.boundary.getSegmentCount(); ++s)
        {
            const float* segment = agent.boundary.getSegment(s);
            avoidance.addBoundarySegment(segment, segment + 3);
        }
        // Qualities beyond the last set read as the last.
        const int quality = std::min<int>(agent.params.avoidanceQuality, dtCrowd::kAvoidanceParamSets - 1);
        avoidance.sampleVelocityAdaptive(agent.vel, agent.dvel, agent.params.radius, agent.params.height, agent.desiredSpeed, agent.nvel,
                                         readonly.horizon, readonly.avoidanceParams[quality]);
    }
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdAgent& agent = slice.agents[slice.activeAgents[i]];
        // Kept for agents on a link too. Nothing moves those before the end of the move phase, so
        // the velocity worked out there is zero.
        dtVcopy(agent.prevPos, agent.npos);
        if (agent.state == kCrowdAgentStateOffMesh)
            continue;
        // The position moves by the velocity from before this update's acceleration; the velocity
        // chosen below first moves the agent in the next update.
        for (int k = 0; k < 3; ++k)
            agent.npos[k] += info.dt * agent.vel[k];
        const float maxDelta = agent.params.maxAcceleration * info.dt;
        if ((agent.flags & kCrowdAgentBraking) == 0)
            MoveToward(agent.vel, agent.nvel, maxDelta);
        else if (Length2D(agent.dvel) > Length2D(agent.vel))
        {
            // A braking agent follows its desired velocity and ignores the sampled one. Speeding
            // up still respects the acceleration limit, and the limited result is copied back so
            // that all three velocities agree.
            MoveToward(agent.vel, agent.dvel, maxDelta);
            dtVcopy(agent.dvel, agent.vel);
            dtVcopy(agent.nvel, agent.vel);
        }
        else
        {
            // Slowing down is applied at once, without the acceleration limit, because the braking
            // speed was computed to stop exactly at the end of the path.
            dtVcopy(agent.vel, agent.dvel);
            dtVcopy(agent.nvel, agent.dvel);
        }
    }
}

void UpdateMoveJob(void* userData, unsigned index)
{
    CrowdInfo& info = *static_cast<CrowdInfo*>(userData);
    const UpdateCrowdInfo& slice = info.slices[index];
    dtNavMeshQuery* query = info.queries[index];
    for (int i = 0; i < slice.count; ++i)
    {
        const int a = slice.activeAgents[i];
        dtCrowdAgent& agent = slice.agents[a];
        if (agent.state == kCrowdAgentStateOffMesh)
        {
            agent.remainingDistance = kInfinity;
            continue;
        }
        // Integration and pushing moved the agent freely, possibly off the mesh. The corridor
        // moves along the surface toward that position, and the agent takes the point it reached.
        agent.corridor.movePosition(agent.npos, query, &info.readonly.filters[a]);
        dtVcopy(agent.npos, agent.corridor.getPos());
        if (agent.state == kCrowdAgentStateInvalid)
            agent.corridor.reset(agent.corridor.getFirstPoly(), agent.npos);
        // The corners from steering belong to the position before the move. TriggerOffMeshLinks
        // and the next path phase need them as seen from the new one.
        agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.ncorners, kCrowdMaxCorners, query);
        agent.remainingDistance =
            CalculateKnownPathLength(agent.npos, agent.ncorners, agent.cornerFlags, agent.cornerVerts, &agent.corridor);
    }
    // Comes after the corridor move, which would otherwise overwrite the finer height with its
    // own. The corridor's position is left unchanged.
    if (info.readonly.heightQuery != nullptr)
    {
        for (int i = 0; i < slice.count; ++i)
        {
            dtCrowdAgent& agent = slice.agents[slice.activeAgents[i]];
            if (agent.state != kCrowdAgentStateOffMesh)
                SetHeightFromMesh(info.readonly.heightQuery, agent.npos);
        }
    }
    // With a dt of 0 the reported velocity is zero rather than the result of a division by zero.
    const float inverse = info.dt > 0.0f ? 1.0f / info.dt : 0.0f;
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdAgent& agent = slice.agents[slice.activeAgents[i]];
        for (int k = 0; k < 3; ++k)
            agent.prevPos[k] = (agent.npos[k] - agent.prevPos[k]) * inverse;
    }
}

void RunPhase(CrowdInfo& info, JobForEachFunc function, int jobs)
{
    if (jobs > 1 && HasJobSystem())
    {
        JobFence fence;
        ScheduleJobForEachInternal(fence, function, &info, static_cast<uint32_t>(jobs), nullptr, kJobPriorityHigh);
        // The jobs hold a pointer to info, which lives on the caller's stack, so the function must
        // not return before they have finished. Waiting here also keeps phases from overlapping.
        CompleteFenceInternal(fence);
        return;
    }
    for (int k = 0; k < jobs; ++k)
        function(&info, static_cast<unsigned>(k));
}

// Relaxes overlaps in several passes on the main thread. Each pass first computes every
// displacement from unchanged positions and then applies them together, so the result of a pass
// does not depend on the order of the agents.
void ResolveCollisions(const ReadonlyCrowdInfo& readonly)
{
    for (int iteration = 0; iteration < kCollisionIterations; ++iteration)
    {
        for (int i = 0; i < readonly.activeAgentCount; ++i)
        {
            const int a = readonly.activeAgents[i];
            dtCrowdAgent& agent = readonly.agents[a];
            agent.disp[0] = agent.disp[1] = agent.disp[2] = 0.0f;
            if (agent.state == kCrowdAgentStateOffMesh)
                continue;
            float count = 0.0f;
            for (int n = 0; n < agent.nneis; ++n)
            {
                const int idx = agent.neis[n].idx;
                if (idx < readonly.activeAgentCount)
                {
                    const int b = readonly.activeAgents[idx];
                    const dtCrowdAgent& other = readonly.agents[b];
                    float diff[3] = {agent.npos[0] - other.npos[0], 0.0f, agent.npos[2] - other.npos[2]};
                    const float distSqr = diff[0] * diff[0] + diff[2] * diff[2];
                    const float sum = agent.params.radius + other.params.radius;
                    if (distSqr > sum * sum)
                        continue;
                    const float dist = std::sqrt(distSqr);
                    float factor = 0.0f;
                    if (dist < 1e-4f)
                    {
                        // On top of each other: apart sideways along the desired velocity.
                        if (b < a)
                        {
                            // The slot order sends two agents with the same desired velocity to
                            // opposite sides. For (2, 0, 0) the higher slot gets +0.02 along z and
                            // the lower one -0.02.
                            diff[0] = -agent.dvel[2];
                            diff[2] = agent.dvel[0];
                        }
                        else
                        {
                            diff[0] = agent.dvel[2];
                            diff[2] = -agent.dvel[0];
                        }
                        factor = 0.01f;
                    }
                    else
                    {
                        const int order = ComparePriority(agent, other);
                        const float f = order == 0 ? 0.5f : (order > 0 ? 1.0f : 0.0f);
                        // Equal agents each take half of the overlap, damped by 0.7, and dividing
                        // by dist makes diff a unit vector. Two radii of 0.5 at distance 0.8
                        // overlap by 0.2, so each agent moves 0.07. Beside a more important
                        // neighbour the agent takes the full share, 0.14.
                        factor = (sum - dist) * f * 0.7f / dist;
                    }
                    agent.disp[0] += diff[0] * factor;
                    agent.disp[2] += diff[2] * factor;
                    count += 1.0f;
                    continue;
                }
                const int o = idx - readonly.activeAgentCount;
                if (o >= readonly.activeObstacleCount)
                    continue;
                const dtCrowdObstacle& obstacle = readonly.obstacles[readonly.activeObstacles[o]];
                float depth = 0.0f;
                bool overlaps = false;
                const float top = agent.npos[1] + agent.params.height;
                if (obstacle.shape == kCrowdObstacleBox)
                {
                    float corners[3 * kBoxCornerCount];
                    CalculateOrientedBoxCorners(corners, obstacle.center, obstacle.extents, obstacle.xAxis, obstacle.yAxis, obstacle.zAxis);
                    overlaps = AlignedCylinderOverlapsOrientedBox(&depth, corners, agent.npos, agent.params.radius, agent.npos[1], top);
                }
                else
                    overlaps = AlignedCylinderOverlapsOrientedCapsule(&depth, obstacle.center, obstacle.extents, obstacle.yAxis, agent.npos,
                                                                      agent.params.radius, agent.npos[1], top);
                if (!overlaps)
                    continue;
                float dir[2] = {agent.npos[0] - obstacle.center[0], agent.npos[2] - obstacle.center[2]};
                const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]);
                // At the obstacle's centre there is no direction to push in, so the x axis is
                // used.
                if (length < 1e-4f)
                {
                    dir[0] = 1.0f;
                    dir[1] = 0.0f;
                }
                else
                {
                    dir[0] /= length;
                    dir[1] /= length;
                }
                // Obstacles do not give way, so the agent takes the full depth, damped as above.
                agent.disp[0] += dir[0] * depth * 0.7f;
                agent.disp[2] += dir[1] * depth * 0.7f;
                count += 1.0f;
            }
            if (count > 1e-4f)
            {
                // The average of the pushes rather than their sum, so an agent in a dense group is
                // not thrown far in one pass.
                agent.disp[0] /= count;
                agent.disp[2] /= count;
            }
        }
        for (int i = 0; i < readonly.activeAgentCount; ++i)
        {
            dtCrowdAgent& agent = readonly.agents[readonly.activeAgents[i]];
            if (agent.state == kCrowdAgentStateOffMesh)
                continue;
            agent.npos[0] += agent.disp[0];
            agent.npos[2] += agent.disp[2];
        }
    }
}

// Starts the crossing for agents that have reached a link. It runs on the main thread because the
// list of occupied links is shared by the crowd, and among agents arriving together the first in
// the active list gets the link.
void TriggerOffMeshLinks(const UpdateCrowdInfo& update, dtCrowd& crowd, float dt)
{
    const dtNavMeshQuery* query = crowd.getNavMeshQuery();
    for (int i = 0; i < update.count; ++i)
    {
        const int a = update.activeAgents[i];
        dtCrowdAgent& agent = update.agents[a];
        if (agent.state == kCrowdAgentStateOffMesh)
            continue;
        const bool atLink = agent.ncorners > 0 && (agent.cornerFlags[agent.ncorners - 1] & kStraightPathOffMeshConnection) != 0;
        if (!atLink)
        {
            if (agent.state == kCrowdAgentStateWaitingOffMesh)
                agent.state = kCrowdAgentStateWalking;
            continue;
        }
        const float* corner = &agent.cornerVerts[3 * (agent.ncorners - 1)];
        const float velSqr = agent.vel[0] * agent.vel[0] + agent.vel[1] * agent.vel[1] + agent.vel[2] * agent.vel[2];
        // Near enough means within 2.25 radii in the plane, 1.125 for a radius of 0.5, or closer
        // than the distance covered in one step, so that a fast agent does not run past the link
        // between two updates.
        if (!(Distance2D(agent.npos, corner) < 2.25f * agent.params.radius || dtVdistSqr(agent.npos, corner) < velSqr * dt * dt))
        {
            if (agent.state == kCrowdAgentStateWaitingOffMesh)
                agent.state = kCrowdAgentStateWalking;
            continue;
        }
        // Set before the link is known to be free. If it is occupied the agent stays in this
        // state, which gives it a speed of 0 in SteerAgent, and asks again next update.
        agent.state = kCrowdAgentStateWaitingOffMesh;
        const PolyRef link = agent.cornerPolys[agent.ncorners - 1];
        if (crowd.IsRefOccupied(link))
            continue;
        dtCrowdAgentAnimation& animation = update.animations[a];
        // The link is occupied only once the corridor has moved past it. If that fails, the link
        // stays free for others and the path is marked invalid.
        if (agent.corridor.moveOverOffmeshConnection(link, animation.startPos, animation.endPos, query))
        {
            crowd.OccupyRef(link);
            dtVcopy(animation.initPos, agent.npos);
            animation.polyRef = link;
            animation.t = 0.0f;
            // The progress t is measured as a distance, so the crossing is over when t reaches the
            // horizontal length of the link.
            animation.tmax = Distance2D(animation.startPos, animation.endPos);
            agent.state = kCrowdAgentStateOffMesh;
            agent.ncorners = 0;
            // Others then find this agent listing nobody, so ListsNeighbour fails and they take
            // the whole avoidance on themselves.
            agent.nneis = 0;
        }
        else
            agent.corridor.SetPathValid(false);
    }
}

void AnimateOffMeshLinks(const UpdateCrowdInfo& update, dtCrowd& crowd, float dt)
{
    for (int i = 0; i < update.count; ++i)
    {
        const int a = update.activeAgents[i];
        dtCrowdAgent& agent = update.agents[a];
        dtCrowdAgentAnimation& animation = update.animations[a];
        // A stopped agent halts in the middle of its link and continues from the same t later.
        // Without the automatic flag the crossing does not advance here at all.
        if ((agent.flags & kCrowdAgentStopped) != 0 || animation.polyRef == 0 ||
            (agent.params.updateFlags & kCrowdAutoTraverseOffMeshLink) == 0)
            continue;
        // Progress runs at twice the maximum speed. With maximum speed 4 and dt 0.02 it grows by
        // 0.16 per update, so a link of length 4 takes 25 updates.
        animation.t += 2.0f * agent.params.maxSpeed * dt;
        // The first part of the progress leads the agent from where it stood to the start of the
        // link. It is at most 15 percent of the length: with radius 0.5 and length 4 it is 0.6,
        // not 1.125.
        const float ta = std::min(2.25f * agent.params.radius, 0.15f * animation.tmax);
        const float t = animation.t;
        const float tmax = animation.tmax;
        float dir[3];
        if (t < ta)
        {
            dtVlerp(agent.npos, animation.initPos, animation.startPos, ta > 0.0f ? t / ta : 1.0f);
            for (int k = 0; k < 3; ++k)
                dir[k] = animation.startPos[k] - animation.initPos[k];
        }
        else if (t < tmax)
        {
            const float u = tmax - ta != 0.0f ? (t - ta) / (tmax - ta) : 1.0f;
            dtVlerp(agent.npos, animation.startPos, animation.endPos, u);
            for (int k = 0; k < 3; ++k)
                dir[k] = animation.endPos[k] - animation.startPos[k];
        }
        else
        {
            // Copied before completeOffMeshLink ends the crossing, so the overshoot below does not
            // depend on what that call leaves in the animation.
            const float start[3] = {animation.startPos[0], animation.startPos[1], animation.startPos[2]};
            const float end[3] = {animation.endPos[0], animation.endPos[1], animation.endPos[2]};
            crowd.completeOffMeshLink(a, false);
            // Here u is 1 or more and the interpolation runs past the end, which carries the rest
            // of the step onto the ground. With t 4.1, ta 0.6 and tmax 4 it is 3.5 / 3.4, about
            // 1.03.
            const float u = tmax - ta != 0.0f ? (t - ta) / (tmax - ta) : 1.0f;
            float beyond[3];
            dtVlerp(beyond, start, end, u);
            const dtQueryFilter* filter = crowd.getAgentFilter(a);
            // Thread query 0 can be borrowed because the job phases of this update have finished.
            agent.corridor.movePosition(beyond, crowd.getThreadQuery(0), filter);
            dtVcopy(agent.npos, agent.corridor.getPos());
            for (int k = 0; k < 3; ++k)
                dir[k] = agent.npos[k] - end[k];
        }
        dir[1] = 0.0f;
        const float length = Length2D(dir);
        if (length > 0.0f)
        {
            dir[0] /= length;
            dir[2] /= length;
        }
        // Both velocities are set so that an agent leaving the link goes on in this direction at
        // full speed instead of accelerating from rest.
        for (float* v : {agent.vel, agent.nvel})
        {
            v[0] = dir[0] * agent.params.maxSpeed;
            v[1] = 0.0f;
            v[2] = dir[2] * agent.params.maxSpeed;
        }
    }
}
} // namespace

// Writes the smallest x and z, then the largest, of the area covered from now to the horizon. From
// x = 10 at speed 2 with a horizon of 2 and an extent of 0.5, x runs from 9.5 to 14.5.
void CalculateRangeBounds(float horizon, float* out, const float* pos, const float* vel, const float* extents)
{
    const float endX = pos[0] + horizon * vel[0];
    const float endZ = pos[2] + horizon * vel[2];
    out[0] = std::min(pos[0], endX) - extents[0];
    out[1] = std::min(pos[2], endZ) - extents[2];
    out[2] = std::max(pos[0], endX) + extents[0];
    out[3] = std::max(pos[2], endZ) + extents[2];
}

float CalculateKnownPathLength(const float* pos, int cornerCount, const uint8_t* cornerFlags, const float* corners,
                               const dtPathCorridor* corridor)
{
    if (cornerCount > 0)
    {
        // The corners end before the target does, so the length of the rest is unknown and
        // reported as infinite rather than too short.
        if ((cornerFlags[cornerCount - 1] & kStraightPathEnd) == 0)
            return kInfinity;
        float length = dtVdist(pos, corners);
        for (int i = 1; i < cornerCount; ++i)
            length += dtVdist(&corners[3 * (i - 1)], &corners[3 * i]);
        return length;
    }
    // Within a single convex polygon the straight line to the target is the path.
    if (corridor != nullptr && corridor->getPathCount() == 1)
        return dtVdist(pos, corridor->getTarget());
    return kInfinity;
}

void CollectNeighbourObstacles(dtCrowdAgent& agent, int selfIndex, const ReadonlyCrowdInfo& readonly)
{
    agent.nneis = 0;
    // The farthest the agent can get within the horizon at its maximum speed, plus its radius;
    // other agents' own speeds do not widen the search.
    const float range = agent.params.maxSpeed * readonly.horizon + agent.params.radius;
    const float bounds[4] = {agent.npos[0] - range, agent.npos[2] - range, agent.npos[0] + range, agent.npos[2] + range};
    uint16_t ids[kNeighbourQueryIds];
    const int count = readonly.grid != nullptr ? readonly.grid->queryItems(bounds, ids, kNeighbourQueryIds) : 0;
    float dir[2] = {0.0f, 0.0f};
    // Steering runs after this phase, so this is the desired velocity of the previous update. When
    // it is close to zero there is no clear front, and neighbours on all sides count.
    const float desired = Length2D(agent.dvel);
    const bool hasDir = desired > 0.01f;
    if (hasDir)
    {
        dir[0] = agent.dvel[0] / desired;
        dir[1] = agent.dvel[2] / desired;
    }
    const float bottom = agent.npos[1];
    const float top = agent.npos[1] + agent.params.height;
    for (int i = 0; i < count; ++i)
    {
        const int id = ids[i];
        const float* pos = nullptr;
        const float* vel = nullptr;
        float otherBottom;
        float otherTop;
        float radius;
        if (id < readonly.activeAgentCount)
        {
            if (id == selfIndex)
                continue;
            const dtCrowdAgent& other = readonly.agents[readonly.activeAgents[id]];
            // Less important agents are left out altogether: they have to avoid this one, and it
            // neither steers around them nor is pushed by them.
            if (other.params.crowdPriority < agent.params.crowdPriority)
                continue;
            pos = other.phasePos;
            vel = other.phaseVel;
            otherBottom = other.phasePos[1];
            otherTop = other.phasePos[1] + other.params.height;
            radius = other.params.radius;
        }
        else
        {
            const int o = id - readonly.activeAgentCount;
            if (o >= readonly.activeObstacleCount)
                continue;
            const dtCrowdObstacle& obstacle = readonly.obstacles[readonly.activeObstacles[o]];
            pos = obstacle.center;
            vel = obstacle.vel;
            otherBottom = obstacle.center[1] - obstacle.worldExtents[1];
            otherTop = obstacle.center[1] + obstacle.worldExtents[1];
            // A circle around the obstacle's horizontal extents, so it is not missed at its
            // corners: extents of 3 and 4 give 5.
            radius = std::sqrt(obstacle.worldExtents[0] * obstacle.worldExtents[0] + obstacle.worldExtents[2] * obstacle.worldExtents[2]);
        }
        const float dx = pos[0] - agent.npos[0];
        const float dz = pos[2] - agent.npos[2];
        // Drops what lies wholly behind the agent, by more than both radii against the direction
        // it wants to go.
        if (hasDir && dx * dir[0] + dz * dir[1] < -(agent.params.radius + radius))
            continue;
        if (otherBottom > top || otherTop < bottom)
            continue;
        const float gap = std::sqrt(dx * dx + dz * dz) - radius - agent.params.radius;
        // Assumes the worst case, both heading straight at each other. A gap of 4 with speeds 1.5
        // and 2.5 closes in 1 second. This time, not a distance, is stored in the neighbour's
        // dist.
        const float speeds = Length2D(vel) + agent.params.maxSpeed;
        // Touching agents that both stand still meet at once, not at 0 / 0.
        float time = 0.0f;
        if (gap > 0.0f)
            time = speeds > 0.0f ? gap / speeds : kInfinity;
        if (time > readonly.horizon)
            continue;
        // Ascending by time, 8 at most.
        int at = agent.nneis;
        while (at > 0 && agent.neis[at - 1].dist > time)
            --at;
        if (at >= kCrowdMaxNeighbours)
            continue;
        // In a full list the last entry falls out. A neighbour inserted at 3 shifts entries 3 to 6
        // to 4 to 7, and the old entry 7 is overwritten.
        const int last = std::min(agent.nneis, kCrowdMaxNeighbours - 1);
        for (int k = last; k > at; --k)
            agent.neis[k] = agent.neis[k - 1];
        agent.neis[at].idx = id;
        agent.neis[at].dist = time;
        if (agent.nneis < kCrowdMaxNeighbours)
            ++agent.nneis;
    }
}

int CalculateNumberOfJobs(const UpdateCrowdInfo& update)
{
    const int workers = HasJobSystem() ? GetJobQueueThreadCount() : 0;
    if (workers + 1 < 2 || update.count < kAgentsPerJob)
        return 1;
    // The cap of 16 gives each job its own thread query. With 3 workers, 120 agents make 2 jobs,
    // since 120 / 50 is 2, and 1000 agents make 16.
    return std::max(1, std::min(std::min(4 * (workers + 1), static_cast<int>(kCrowdMaxThreadQueries)), update.count / kAgentsPerJob));
}

void PrepareJobData(const UpdateCrowdInfo& update, UpdateCrowdInfo* slices, int n)
{
    int given = 0;
    for (int k = 0; k < n; ++k)
    {
        // Dividing what is left by the jobs left spreads the remainder without losing an agent: 10
        // agents over 4 jobs give 2, 2, 3 and 3. The slices do not overlap, so each agent belongs
        // to one job.
        const int count = (update.count - given) / (n - k);
        slices[k].agents = update.agents;
        slices[k].animations = update.animations;
        slices[k].activeAgents = update.activeAgents + given;
        slices[k].count = count;
        given += count;
    }
}

void CrowdUpdateMultiThreaded(const ReadonlyCrowdInfo& readonly, UpdateCrowdInfo& update, dtCrowd* crowd, float dt)
{
    CrowdInfo info;
    const int jobs = CalculateNumberOfJobs(update);
    PrepareJobData(update, info.slices, jobs);
    for (int k = 0; k < kCrowdMaxThreadQueries; ++k)
        info.queries[k] = crowd->getThreadQuery(k);
    info.readonly = readonly;
    info.dt = dt;

    RunPhase(info, &UpdatePathJob, jobs);
    for (int i = 0; i < update.count; ++i)
    {
        const int a = update.activeAgents[i];
        dtCrowdAgent& agent = update.agents[a];
        if ((agent.flags & kCrowdAgentReplan) == 0)
            continue;
        // A copy, because requestMoveTarget works on the same agent and must not read its position
        // from a field it may be writing.
        const float destination[3] = {agent.requestedDestination[0], agent.requestedDestination[1], agent.requestedDestination[2]};
        crowd->requestMoveTarget(a, destination);
        agent.flags &= static_cast<uint8_t>(~kCrowdAgentReplan);
    }
    crowd->UpdateMoveRequest();
    crowd->UpdateTopologyOptimization(dt);
    // Comes after the path phase, whose repairs can move agents, and before the proximity phase,
    // which queries the grid from all jobs at once.
    crowd->UpdateProximityGrid();
    RunPhase(info, &UpdateProximityJob, jobs);
    RunPhase(info, &UpdateSteeringJob, jobs);
    RunPhase(info, &UpdateAvoidanceJob, jobs);
    // Sits between integration and the corridor move, so that the pushes too are brought back onto
    // the mesh and counted in the achieved velocity.
    ResolveCollisions(readonly);
    RunPhase(info, &UpdateMoveJob, jobs);
    TriggerOffMeshLinks(update, *crowd, dt);
    AnimateOffMeshLinks(update, *crowd, dt);
}
