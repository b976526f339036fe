// The navigation agent component (class 195). Its class stays a placeholder
// in the registry until the agents' own work: for now the C++ class carries
// what the navigation manager calls (registration while enabled, the
// off-mesh connection it traverses, the transform step of the frame) and
// nothing moves it.
#pragma once

#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"
#include "Runtime/GameCode/Behaviour.h"

class Transform;

class NavMeshAgent : public Behaviour
{
public:
    NavMeshAgent(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshAgent() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    // The agent's index in the manager's list; -1 when not registered.
    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }

    // The off-mesh connection the agent is traversing, or 0.
    PolyRef GetInternalAnimationPolyRef() const { return m_InternalAnimationPolyRef; }
    void SetInternalAnimationPolyRef(PolyRef ref) { m_InternalAnimationPolyRef = ref; }

    // In a job of the manager's transform step: writes the agent's transform
    // into its slot and returns the transform-changed bits of its move (none
    // while nothing moves it).
    int UpdateTransformGetMessageMask(float deltaTime, Transform** transform);
    void RemoveFromCrowdSystem();
    void OnNavMeshAdded();

    int GetClassIDVirtualInternal() const override { return CLASS_NavMeshAgent; }
    static int GetClassIDStatic() { return CLASS_NavMeshAgent; }

private:
    int m_ManagerHandle;
    PolyRef m_InternalAnimationPolyRef;
};
