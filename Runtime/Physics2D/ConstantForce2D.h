// The 2D components that act once per fixed step (PhysicsUpdateBehaviour2D,
// class 246, abstract): while enabled on an active object they sit in the
// fixed-update behaviour manager, which calls them before the 2D world steps.
// ConstantForce2D (class 247) pushes the 2D body of its own game object with
// a world force, a force in the body's frame and a torque. Main thread only.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/LinkedList.h"

class PhysicsUpdateBehaviour2D : public Behaviour
{
public:
    PhysicsUpdateBehaviour2D(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsUpdateBehaviour2D() override;

    int GetClassIDVirtualInternal() const override { return 246; }
    void AddToManager() override;
    void RemoveFromManager() override;
    static int GetClassIDStatic() { return 246; }
    static void RegisterClass();

private:
    ListNode<Behaviour> m_FixedUpdateNode;
};

class ConstantForce2D : public PhysicsUpdateBehaviour2D
{
public:
    ConstantForce2D(MemLabelId label, ObjectCreationMode mode);
    ~ConstantForce2D() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 247; }
    static int GetClassIDStatic() { return 247; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // "m_Force", "m_RelativeForce", "m_Torque".
    DECLARE_OBJECT_SERIALIZE()

    void FixedUpdate() override;

    Vector2f GetForce() const { return m_Force; }
    void SetForce(const Vector2f& force) { m_Force = force; }
    Vector2f GetRelativeForce() const { return m_RelativeForce; }
    void SetRelativeForce(const Vector2f& force) { m_RelativeForce = force; }
    // Degrees; applied in radians.
    float GetTorque() const { return m_Torque; }
    void SetTorque(float torque) { m_Torque = torque; }

private:
    Vector2f m_Force;
    Vector2f m_RelativeForce;
    float m_Torque;
};
