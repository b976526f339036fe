// The constant force (class 75): pushes the rigid body on its game object
// every fixed step with a force and a torque, in world space and in the
// body's own space. Main thread only.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

class ConstantForce : public Behaviour
{
public:
    ConstantForce(MemLabelId label, ObjectCreationMode mode);
    ~ConstantForce() override;

    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 75; }
    static int GetClassIDStatic() { return 75; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // No version: "m_Force", "m_RelativeForce", "m_Torque", "m_RelativeTorque".
    DECLARE_OBJECT_SERIALIZE()

    // Each step: force, relative force, torque, relative torque, in force
    // mode; without a body of exactly class 54 an error each step instead.
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void SetForce(const Vector3f& value) { m_Force = value; }
    const Vector3f& GetForce() const { return m_Force; }
    void SetRelativeForce(const Vector3f& value) { m_RelativeForce = value; }
    const Vector3f& GetRelativeForce() const { return m_RelativeForce; }
    void SetTorque(const Vector3f& value) { m_Torque = value; }
    const Vector3f& GetTorque() const { return m_Torque; }
    void SetRelativeTorque(const Vector3f& value) { m_RelativeTorque = value; }
    const Vector3f& GetRelativeTorque() const { return m_RelativeTorque; }

private:
    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;
    ListNode<Behaviour> m_FixedNode;
};
