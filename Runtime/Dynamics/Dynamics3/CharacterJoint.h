// The character joint (class 144): the ball-and-socket joint of ragdolls.
// The connected body twists about the joint axis between a low and a high
// angle and swings about the swing axis and the third axis within soft
// limits, on a six-axis kit joint whose linear axes are locked; optional
// projection. Main thread only.
#pragma once

#include "Runtime/Dynamics/Dynamics3/Joint.h"

class CharacterJoint : public Orvik::Joint
{
public:
    CharacterJoint(MemLabelId label, ObjectCreationMode mode);
    ~CharacterJoint() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 144; }
    static int GetClassIDStatic() { return 144; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // Version 2. Version 1 stored each limit with its own spring and damper;
    // a pair's spring is then the larger of the two.
    DECLARE_OBJECT_SERIALIZE()

    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;
    virtual void SetSwingAxis(const Vector3f& axis);
    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }

    // Degrees. The twist pair is held within -180 .. 180 and kept in order;
    // each swing within 0 .. 180.
    void SetLowTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    void SetHighTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    void SetSwing1Limit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    void SetSwing2Limit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    // Spring and damper are each at least 0.
    void SetTwistLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimitSpring& GetTwistLimitSpring() const { return m_TwistLimitSpring; }
    void SetSwingLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimitSpring& GetSwingLimitSpring() const { return m_SwingLimitSpring; }
    void SetEnableProjection(bool value);
    bool GetEnableProjection() const { return m_EnableProjection; }
    void SetProjectionDistance(float distance);
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    // Degrees, 0 .. 180.
    void SetProjectionAngle(float angle);
    float GetProjectionAngle() const { return m_ProjectionAngle; }

private:
    void OrderTwistLimits();
    void ApplyTwistLimit(const SoftJointLimit& applied, bool low);
    void ApplySwingLimit(int which);

    Vector3f m_SwingAxis;
    SoftJointLimitSpring m_TwistLimitSpring;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimitSpring m_SwingLimitSpring;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    bool m_EnableProjection;
    float m_ProjectionDistance;
    float m_ProjectionAngle;
};
