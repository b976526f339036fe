// The configurable joint (class 153): the six-axis kit joint almost as it
// stands. Along and about each axis of the joint frame the motion is locked,
// limited or free, with soft limits and springs, and drives pull toward a
// target position, rotation and velocity; the axes may be given in world
// space, and the two bodies may swap their places in the kit joint. Main
// thread only.
#pragma once

#include "Runtime/Dynamics/Dynamics3/Joint.h"
#include "Runtime/Math/Quaternion.h"

class ConfigurableJoint : public Orvik::Joint
{
public:
    // The motions, numbered as the kit numbers its own.
    enum
    {
        kLocked = 0,
        kLimited = 1,
        kFree = 2
    };

    ConfigurableJoint(MemLabelId label, ObjectCreationMode mode);
    ~ConfigurableJoint() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 153; }
    static int GetClassIDStatic() { return 153; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // Version 2. Version 1 stored each limit with its own spring and damper;
    // an angular pair's spring is then the larger of the two.
    DECLARE_OBJECT_SERIALIZE()

    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;
    virtual void SetSecondaryAxis(const Vector3f& axis);
    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }

    void SetXMotion(int motion);
    int GetXMotion() const { return m_XMotion; }
    void SetYMotion(int motion);
    int GetYMotion() const { return m_YMotion; }
    void SetZMotion(int motion);
    int GetZMotion() const { return m_ZMotion; }
    void SetAngularXMotion(int motion);
    int GetAngularXMotion() const { return m_AngularXMotion; }
    void SetAngularYMotion(int motion);
    int GetAngularYMotion() const { return m_AngularYMotion; }
    void SetAngularZMotion(int motion);
    int GetAngularZMotion() const { return m_AngularZMotion; }

    void SetLinearLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetLinearLimit() const { return m_LinearLimit; }
    void SetLowAngularXLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetLowAngularXLimit() const { return m_LowAngularXLimit; }
    void SetHighAngularXLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetHighAngularXLimit() const { return m_HighAngularXLimit; }
    void SetAngularYLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetAngularYLimit() const { return m_AngularYLimit; }
    void SetAngularZLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetAngularZLimit() const { return m_AngularZLimit; }
    void SetLinearLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimitSpring& GetLinearLimitSpring() const { return m_LinearLimitSpring; }
    void SetAngularXLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimitSpring& GetAngularXLimitSpring() const { return m_AngularXLimitSpring; }
    void SetAngularYZLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimitSpring& GetAngularYZLimitSpring() const { return m_AngularYZLimitSpring; }

    void SetXDrive(const JointDrive& drive);
    const JointDrive& GetXDrive() const { return m_XDrive; }
    void SetYDrive(const JointDrive& drive);
    const JointDrive& GetYDrive() const { return m_YDrive; }
    void SetZDrive(const JointDrive& drive);
    const JointDrive& GetZDrive() const { return m_ZDrive; }
    void SetAngularXDrive(const JointDrive& drive);
    const JointDrive& GetAngularXDrive() const { return m_AngularXDrive; }
    void SetAngularYZDrive(const JointDrive& drive);
    const JointDrive& GetAngularYZDrive() const { return m_AngularYZDrive; }
    void SetSlerpDrive(const JointDrive& drive);
    const JointDrive& GetSlerpDrive() const { return m_SlerpDrive; }
    // 0: the twist and swing drives; any other value: the slerp drive.
    void SetRotationDriveMode(int mode);
    int GetRotationDriveMode() const { return m_RotationDriveMode; }

    void SetTargetPosition(const Vector3f& position);
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    void SetTargetRotation(const Quaternionf& rotation);
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    void SetTargetVelocity(const Vector3f& velocity);
    const Vector3f& GetTargetVelocity() const { return m_TargetVelocity; }
    // Radians per second, as the kit takes it.
    void SetTargetAngularVelocity(const Vector3f& velocity);
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }

    // 1: projection; any other value: none.
    void SetProjectionMode(int mode);
    int GetProjectionMode() const { return m_ProjectionMode; }
    void SetProjectionDistance(float distance);
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    void SetProjectionAngle(float angle);
    float GetProjectionAngle() const { return m_ProjectionAngle; }
    void SetConfiguredInWorldSpace(bool value);
    bool GetConfiguredInWorldSpace() const { return m_ConfiguredInWorldSpace; }
    void SetSwapBodies(bool value);
    bool GetSwapBodies() const { return m_SwapBodies; }

protected:
    bool SwapsBodies() const override { return m_SwapBodies; }

private:
    // Every setting applied to the kit joint.
    void SetupD6();
    void SetupD6IfCreated();
    void KeepLimitsInRange();

    Vector3f m_SecondaryAxis;
    int m_XMotion, m_YMotion, m_ZMotion;
    int m_AngularXMotion, m_AngularYMotion, m_AngularZMotion;
    SoftJointLimitSpring m_LinearLimitSpring;
    SoftJointLimit m_LinearLimit;
    SoftJointLimitSpring m_AngularXLimitSpring;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimitSpring m_AngularYZLimitSpring;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    Vector3f m_TargetPosition;
    Vector3f m_TargetVelocity;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    int m_RotationDriveMode;
    JointDrive m_AngularXDrive, m_AngularYZDrive, m_SlerpDrive;
    int m_ProjectionMode;
    float m_ProjectionDistance;
    float m_ProjectionAngle;
    bool m_ConfiguredInWorldSpace;
    bool m_SwapBodies;
};
