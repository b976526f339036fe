#include "Runtime/AI/Internal/Crowd/Crowd.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryLabels.h"

namespace
{
const int kNoObstacleSlot = -1;
const int kObstacleSlotInUse = -2;
} // namespace

dtCrowd::dtCrowd()
    : m_AvoidanceParams(), m_TimeHorizon(2.0f), m_PathIterationsPerUpdate(100), m_ObstacleSlots(kMemAI), m_FreeObstacle(kNoObstacleSlot),
      m_ActiveObstacleCount(0), m_NavMesh(nullptr), m_HeightQuery(nullptr)
{
    std::fill(m_DefaultAreaCosts, m_DefaultAreaCosts + kAreaCount, 1.0f);
}

dtCrowd::~dtCrowd()
{
    purge();
}

bool dtCrowd::init(int n)
{
    purge();
    const dtObstacleAvoidanceParams defaults = {0.7f, 0.2f, 0.1f, 2.0f, 7, 3, 3};
    std::fill(m_AvoidanceParams, m_AvoidanceParams + kAvoidanceParamSets, defaults);
    std::fill(m_DefaultAreaCosts, m_DefaultAreaCosts + kAreaCount, 1.0f);
    m_ObstacleSlots.reserve(static_cast<size_t>(std::max(n, 0)));
    return true;
}

void dtCrowd::purge()
{
    m_ObstacleSlots.clear_dealloc();
    m_FreeObstacle = kNoObstacleSlot;
    m_ActiveObstacleCount = 0;
    m_NavMesh = nullptr;
    m_HeightQuery = nullptr;
}

bool dtCrowd::setNavMesh(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery, float, int maxNodes)
{
    if (maxNodes <= 0)
        return false;
    m_NavMesh = mesh;
    m_HeightQuery = heightQuery;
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

void dtCrowd::UpdateFilterCost(int area, float cost)
{
    if (area >= 0 && area < kAreaCount)
        m_DefaultAreaCosts[area] = cost;
}

void dtCrowd::update(float, dtCrowdAgentDebugInfo*, int) {}

bool dtCrowd::IsRefOccupied(PolyRef) const
{
    return false;
}

bool dtCrowd::AddObstacle(dtCrowdHandle& handle)
{
    if (m_FreeObstacle == kNoObstacleSlot)
    {
        handle = static_cast<dtCrowdHandle>(m_ObstacleSlots.size());
        m_ObstacleSlots.push_back(kObstacleSlotInUse);
    }
    else
    {
        handle = m_FreeObstacle;
        m_FreeObstacle = m_ObstacleSlots[handle];
        m_ObstacleSlots[handle] = kObstacleSlotInUse;
    }
    ++m_ActiveObstacleCount;
    return true;
}

void dtCrowd::RemoveObstacle(dtCrowdHandle& handle)
{
    if (handle >= 0 && static_cast<size_t>(handle) < m_ObstacleSlots.size() && m_ObstacleSlots[handle] == kObstacleSlotInUse)
    {
        m_ObstacleSlots[handle] = m_FreeObstacle;
        m_FreeObstacle = handle;
        --m_ActiveObstacleCount;
    }
    handle = -1;
}

void dtCrowd::SetObstaclePositionAndVelocity(dtCrowdHandle, const Vector3f&, const Vector3f&) {}

void dtCrowd::SetObstacleCylinder(dtCrowdHandle, const Vector3f&, const Vector3f&, const Vector3f&, const Vector3f&) {}

void dtCrowd::SetObstacleBox(dtCrowdHandle, const Vector3f&, const Vector3f&, const Vector3f&, const Vector3f&) {}
