// The navigation obstacle component (class 208). Its class stays a
// placeholder in the registry until the obstacles' own work: for now the C++
// class carries what the navigation manager calls (registration while
// enabled, the per-frame state, its shape for the crowd) with its defaults,
// and never moves.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

enum NavMeshObstacleShape
{
    kObstacleShapeCapsule = 0,
    kObstacleShapeBox = 1,
};

class NavMeshObstacle : public Behaviour
{
public:
    NavMeshObstacle(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshObstacle() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    // The obstacle's index in the manager's list; -1 when not registered.
    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }

    // Once a frame, before carving is prepared.
    void UpdateState();
    void OnNavMeshInitialize();
    void OnNavMeshCleanup();

    // Carved while stationary, avoided by the crowd while moving.
    bool GetCarving() const { return m_Carve; }
    bool IsMoving() const { return m_Moving != 0; }
    int GetShape() const { return m_Shape; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    Vector3f GetWorldExtents() const;
    void GetWorldCenterAndAxes(Vector3f& center, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const;

    int GetClassIDVirtualInternal() const override { return CLASS_NavMeshObstacle; }
    static int GetClassIDStatic() { return CLASS_NavMeshObstacle; }

private:
    int m_ManagerHandle;
    int m_Shape;
    bool m_Carve;
    int m_Moving;
    Vector3f m_Extents;
    Vector3f m_Center;
    Vector3f m_Velocity;
};
