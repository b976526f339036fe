#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"

#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/Transform/Transform.h"

NavMeshObstacle::NavMeshObstacle(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ManagerHandle(-1), m_Shape(kObstacleShapeBox), m_Carve(false), m_Moving(0), m_Extents(0.5f, 0.5f, 0.5f),
      m_Center(0.0f, 0.0f, 0.0f), m_Velocity(0.0f, 0.0f, 0.0f)
{
}

NavMeshObstacle::~NavMeshObstacle() = default;

void NavMeshObstacle::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr(); manager != nullptr && m_ManagerHandle == -1)
        manager->RegisterObstacle(*this, m_ManagerHandle);
}

void NavMeshObstacle::RemoveFromManager()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr(); manager != nullptr && m_ManagerHandle != -1)
        manager->UnregisterObstacle(m_ManagerHandle);
}

void NavMeshObstacle::UpdateState() {}

void NavMeshObstacle::OnNavMeshInitialize() {}

void NavMeshObstacle::OnNavMeshCleanup() {}

Vector3f NavMeshObstacle::GetWorldExtents() const
{
    return m_Extents;
}

void NavMeshObstacle::GetWorldCenterAndAxes(Vector3f& center, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const
{
    const Orvik::GameObject* go = GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    center = transform != nullptr ? transform->GetPosition() + m_Center : m_Center;
    xAxis = Vector3f(1.0f, 0.0f, 0.0f);
    yAxis = Vector3f(0.0f, 1.0f, 0.0f);
    zAxis = Vector3f(0.0f, 0.0f, 1.0f);
}
