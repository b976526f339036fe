// Joints: the abstract joint (class 57) that ties the body of its own game
// object to a connected body, or to a place in the world when there is none,
// through one kit joint; the value records the concrete joints share; and the
// fixed joint (class 138). The joint computes both frames of its kit joint
// from its anchor and axis, keeps the kit joint's actor pair current, and
// releases it when deactivated or destroyed. A joint whose game object has no
// body makes no kit joint; its setters only store. Main thread only.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"

namespace physx
{
class PxJoint;
class PxRigidActor;
} // namespace physx

class Rigidbody;

struct SoftJointLimit
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float contactDistance = 0.0f;
    static const char* GetTypeString() { return "SoftJointLimit"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit");
        transfer.Transfer(bounciness, "bounciness");
        transfer.Transfer(contactDistance, "contactDistance");
    }
};

struct SoftJointLimitSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    static const char* GetTypeString() { return "SoftJointLimitSpring"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
    }
};

struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
    // The values a wheel's suspension starts with.
    void SetToDefault()
    {
        spring = 35000.0f;
        damper = 4500.0f;
        targetPosition = 0.5f;
    }
    static const char* GetTypeString() { return "JointSpring"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
        transfer.Transfer(targetPosition, "targetPosition");
    }
};

struct JointMotor
{
    float targetVelocity = 0.0f;
    float force = 0.0f;
    int freeSpin = 0;
    static const char* GetTypeString() { return "JointMotor"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity");
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin");
    }
};

// Seven floats in memory; the two reserved ones are never stored.
struct JointLimits
{
    float min = 0.0f;
    float minBounce = 0.0f;
    float reservedMin = 0.0f;
    float max = 0.0f;
    float maxBounce = 0.0f;
    float reservedMax = 0.0f;
    float contactDistance = 0.0f;
    static const char* GetTypeString() { return "JointLimits"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min");
        transfer.Transfer(max, "max");
        transfer.Transfer(minBounce, "minBounce");
        transfer.Transfer(maxBounce, "maxBounce");
        transfer.Transfer(contactDistance, "contactDistance");
    }
};

// Version 2; reading version 1, a position drive (mode 1) gets the largest
// finite force.
struct JointDrive
{
    enum
    {
        kPositionDrive = 1,
        kVelocityDrive = 2
    };
    int mode = 0;
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 0.0f;
    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(mode, "mode");
        transfer.Transfer(positionSpring, "positionSpring");
        transfer.Transfer(positionDamper, "positionDamper");
        transfer.Transfer(maximumForce, "maximumForce");
        if (transfer.IsOldVersion(1) && mode == kPositionDrive)
            maximumForce = 3.40282347e+38f;
    }
};

// A soft limit as older character and configurable joints stored it.
struct SoftJointLimit_Orvik4
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;
    static const char* GetTypeString() { return "SoftJointLimit_Orvik4"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit");
        transfer.Transfer(bounciness, "bounciness");
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
    }
};

// +infinity reaches the kit as the largest finite float; every other value
// (NaN included) passes unchanged.
float ToNovodexInfinity(float value);

namespace Orvik
{
class Joint : public Component
{
public:
    // The frame set-up's parts.
    enum
    {
        kChangeAxis = 1,
        kChangeAnchor = 2,
        kChangeBoth = 3
    };

    Joint(MemLabelId label, ObjectCreationMode mode);
    ~Joint() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    static int GetClassIDStatic() { return 57; }
    static void RegisterClass();

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool value);
    virtual void SetEnableCollision(bool value);
    // The world anchor and the unit, orthogonal world axis and normal.
    virtual void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // Makes the kit joint when missing and applies every setting.
    virtual void Create() = 0;
    virtual void ApplySetupAxesToDesc(int flags) = 0;

    void SetConnectedBody(PPtr<Rigidbody> body);
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    void SetBreakForce(float force);
    void SetBreakTorque(float torque);
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetEnablePreprocessing(bool value);
    bool GetEnablePreprocessing() const { return m_EnablePreprocessing; }

    void SetupAxes(int flags);
    void FinalizeCreate(bool swapBodies);
    Vector3f CalculateGlobalConnectedAnchor(bool autoConfigure);
    void Cleanup();

    physx::PxJoint* GetKitJoint() const { return m_Joint; }

    template <class TransferFunction> void JointTransferPre(TransferFunction& transfer);
    template <class TransferFunction> void JointTransferPreNoAxis(TransferFunction& transfer);
    template <class TransferFunction> void JointTransferPost(TransferFunction& transfer);

protected:
    // The game object's body, and the connected one when it resolves.
    Rigidbody* GetOwnBody() const;
    Rigidbody* GetConnectedBodyPtr() const;
    // The kit actors common creation hands the kit: the own body's, the
    // connected body's whatever its state.
    physx::PxRigidActor* GetOwnActor() const;
    // The own body's actor for a new kit joint, made when the body has none;
    // null without a body or a kit: no kit joint is made then.
    physx::PxRigidActor* PrepareOwnActor();
    physx::PxRigidActor* GetConnectedActor() const;
    bool IsActiveWithJoint() const;
    // The actor index the own body holds in the kit joint.
    virtual bool SwapsBodies() const { return false; }

    PPtr<Rigidbody> m_ConnectedBody;
    Vector3f m_Anchor;
    Vector3f m_Axis;
    bool m_AutoConfigureConnectedAnchor;
    Vector3f m_ConnectedAnchor;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision;
    bool m_EnablePreprocessing;
    physx::PxJoint* m_Joint;
    bool m_DidSetupAxes;
    // The actor pair the frames were last computed for.
    physx::PxRigidActor* m_FramedActors[2];
};

// The stored parts the concrete joints put around their own fields.
template <class TransferFunction> inline void Joint::JointTransferPre(TransferFunction& transfer)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Axis, "m_Axis");
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor");
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
}

template <class TransferFunction> inline void Joint::JointTransferPreNoAxis(TransferFunction& transfer)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor");
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
}

template <class TransferFunction> inline void Joint::JointTransferPost(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Transfer(m_EnablePreprocessing, "m_EnablePreprocessing");
}
} // namespace Orvik

class FixedJoint : public Orvik::Joint
{
public:
    FixedJoint(MemLabelId label, ObjectCreationMode mode);
    ~FixedJoint() override;

    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 138; }
    static int GetClassIDStatic() { return 138; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // No version: "m_ConnectedBody", then the break limits and switches.
    DECLARE_OBJECT_SERIALIZE()

    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;
};
