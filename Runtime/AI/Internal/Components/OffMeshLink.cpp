#include "Runtime/AI/Internal/Components/OffMeshLink.h"

#include "Runtime/AI/Internal/NavMeshManager.h"

OffMeshLink::OffMeshLink(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_ConnectionRef(0), m_ManagerHandle(-1) {}

OffMeshLink::~OffMeshLink() = default;

void OffMeshLink::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr || m_ManagerHandle != -1)
        return;
    manager->RegisterOffMeshLink(*this, m_ManagerHandle);
}

void OffMeshLink::RemoveFromManager()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return;
    OnNavMeshCleanup();
    if (m_ManagerHandle != -1)
        manager->UnregisterOffMeshLink(m_ManagerHandle);
}

void OffMeshLink::UpdateMovedPositions() {}

void OffMeshLink::OnNavMeshCleanup()
{
    if (m_ConnectionRef != 0)
    {
        if (NavMeshManager* manager = GetNavMeshManagerPtr())
            manager->RemoveOffMeshConnection(m_ConnectionRef);
    }
    m_ConnectionRef = 0;
}
