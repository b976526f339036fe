// The off-mesh link component (class 191): joins the positions of two
// transforms with one off-mesh connection of the nav mesh while it is
// enabled on an active game object. The connection is rebuilt when the
// link is loaded or enabled, when its area changes, on request, and (with
// auto-update on) when an end moves farther than the connection's radius.
// Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

class Transform;

class OffMeshLink : public Behaviour
{
public:
    OffMeshLink(MemLabelId label, ObjectCreationMode mode);
    ~OffMeshLink() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    // Removes the connection, then unregisters.
    void RemoveFromManager() override;

    // The link's index in the manager's list; -1 when not registered.
    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }
    // The connection the link keeps, or 0.
    PolyRef GetConnectionRef() const { return m_ConnectionRef; }

    // Rebuilds the connection when the game object is active.
    void UpdatePositions();
    // Once a frame: rebuilds when asked to, or when auto-updating and an end
    // moved.
    void UpdateMovedPositions();
    bool HasEndpointsMoved() const;
    // The nav mesh goes: the connection is removed and forgotten.
    void OnNavMeshCleanup();

    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float cost);
    bool GetBiDirectional() const { return m_BiDirectional; }
    // Takes effect at the next rebuild.
    void SetBiDirectional(bool value) { m_BiDirectional = value; }
    bool GetActivated() const { return m_Activated; }
    void SetActivated(bool value);
    unsigned GetArea() const { return m_AreaIndex; }
    void SetArea(unsigned area);
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetAutoUpdatePositions(bool value) { m_AutoUpdatePositions = value; }
    bool GetOccupied() const;
    bool GetNeedsUpdate() const { return m_NeedsUpdate; }

    Transform* GetStartTransform() const;
    Transform* GetEndTransform() const;
    // Store the transform; the link rebuilds at the next update only when
    // auto-updating.
    void SetStartTransform(Transform* transform);
    void SetEndTransform(Transform* transform);
    const Vector3f& GetCachedStart() const { return m_CachedStart; }
    const Vector3f& GetCachedEnd() const { return m_CachedEnd; }
    float GetRadius() const { return m_Radius; }

    int GetClassIDVirtualInternal() const override { return CLASS_OffMeshLink; }
    static int GetClassIDStatic() { return CLASS_OffMeshLink; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    bool IsGameObjectActive() const;
    void Rebuild();
    void AddConnection();
    void RemoveConnection();

    PolyRef m_ConnectionRef;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    Vector3f m_CachedEnd;
    Vector3f m_CachedStart;
    float m_Radius;
    float m_CostOverride;
    unsigned m_AreaIndex;
    int m_ManagerHandle;
    bool m_AutoUpdatePositions;
    bool m_NeedsUpdate;
    bool m_BiDirectional;
    bool m_Activated;
};
