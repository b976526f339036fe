// The off-mesh link component (class 191). Its class stays a placeholder in
// the registry until the links' own work: for now the C++ class carries what
// the navigation manager calls (registration while enabled, the connection
// it keeps, the per-frame update and the nav mesh's teardown) and builds no
// connection of its own.
#pragma once

#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"
#include "Runtime/GameCode/Behaviour.h"

class OffMeshLink : public Behaviour
{
public:
    OffMeshLink(MemLabelId label, ObjectCreationMode mode);
    ~OffMeshLink() override;

    void AddToManager() override;
    // Removes the connection, then unregisters.
    void RemoveFromManager() override;

    // The link's index in the manager's list; -1 when not registered.
    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }
    // The connection the link keeps, or 0.
    PolyRef GetConnectionRef() const { return m_ConnectionRef; }

    // Once a frame.
    void UpdateMovedPositions();
    // The nav mesh goes: the connection is removed and forgotten.
    void OnNavMeshCleanup();

    int GetClassIDVirtualInternal() const override { return CLASS_OffMeshLink; }
    static int GetClassIDStatic() { return CLASS_OffMeshLink; }

private:
    PolyRef m_ConnectionRef;
    int m_ManagerHandle;
};
