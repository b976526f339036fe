#include "Runtime/AI/Internal/Obstacles/NavMeshCarving.h"

#include "Runtime/Allocator/MemoryLabels.h"

NavMeshCarving::NavMeshCarving() : m_Obstacles(kMemAI), m_FreeSlots(kMemAI) {}

NavMeshCarving::~NavMeshCarving() = default;

void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int& handle)
{
    if (!m_FreeSlots.empty())
    {
        handle = m_FreeSlots.back();
        m_FreeSlots.pop_back();
        m_Obstacles[handle] = &obstacle;
        return;
    }
    handle = static_cast<int>(m_Obstacles.size());
    m_Obstacles.push_back(&obstacle);
}

void NavMeshCarving::RemoveObstacle(int& handle)
{
    if (handle >= 0 && static_cast<size_t>(handle) < m_Obstacles.size() && m_Obstacles[handle] != nullptr)
    {
        m_Obstacles[handle] = nullptr;
        m_FreeSlots.push_back(handle);
    }
    handle = -1;
}

void NavMeshCarving::SetDirtyLayer(int layer)
{
    m_DirtyLayers.insert(layer);
}

void NavMeshCarving::PrepareCarving()
{
    m_DirtyLayers.clear();
}

void NavMeshCarving::Carve() {}

void NavMeshCarving::ApplyCarveResults() {}
