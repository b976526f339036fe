// The hinge joint (class 59): the two bodies turn about the joint's axis,
// with optional angle limits and either a motor or a spring toward a target
// angle; a revolute kit joint, a six-axis one while the spring is in use.
// Main thread only.
#pragma once

#include "Runtime/Dynamics/Dynamics3/Joint.h"

class HingeJoint : public Orvik::Joint
{
public:
    HingeJoint(MemLabelId label, ObjectCreationMode mode);
    ~HingeJoint() override;

    int GetClassIDVirtualInternal() const override { return 59; }
    static int GetClassIDStatic() { return 59; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // No version: the joint's leading fields, "m_UseSpring", "m_Spring",
    // "m_UseMotor", "m_Motor", "m_UseLimits", "m_Limits", the break fields.
    DECLARE_OBJECT_SERIALIZE()

    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;

    // Whether the kit joint is of the kind the settings ask for.
    bool IsAppropriateJointType() const;
    void SetUseMotor(bool value);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseLimits(bool value);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseSpring(bool value);
    bool GetUseSpring() const { return m_UseSpring; }
    void SetMotor(const JointMotor& motor);
    const JointMotor& GetMotor() const { return m_Motor; }
    void SetSpring(const JointSpring& spring);
    const JointSpring& GetSpring() const { return m_Spring; }
    void SetLimits(const JointLimits& limits);
    const JointLimits& GetLimits() const { return m_Limits; }
    // Degrees per second and degrees; 0 without a kit joint.
    float GetVelocity() const;
    float GetAngle() const;

private:
    void ApplyMotor();
    void ApplyLimits();
    void ApplySpring();
    // The kit joint's limit on or off, whichever its kind.
    void SetKitLimitSwitch(bool value);

    bool m_UseSpring;
    JointSpring m_Spring;
    bool m_UseMotor;
    JointMotor m_Motor;
    bool m_UseLimits;
    JointLimits m_Limits;
};
