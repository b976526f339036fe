#include "Runtime/AI/Internal/Components/NavMeshAgent.h"

#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/Transform/Transform.h"

NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ManagerHandle(-1), m_InternalAnimationPolyRef(0)
{
}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr(); manager != nullptr && m_ManagerHandle == -1)
        manager->RegisterAgent(*this, m_ManagerHandle);
}

void NavMeshAgent::RemoveFromManager()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr(); manager != nullptr && m_ManagerHandle != -1)
        manager->UnregisterAgent(m_ManagerHandle);
}

int NavMeshAgent::UpdateTransformGetMessageMask(float, Transform** transform)
{
    Orvik::GameObject* go = GetGameObjectPtr();
    *transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    return 0;
}

void NavMeshAgent::RemoveFromCrowdSystem() {}

void NavMeshAgent::OnNavMeshAdded() {}
