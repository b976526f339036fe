// The base of the 2D joints (Joint2D, class 230, abstract) and of the joints
// with an anchor on each body (AnchoredJoint2D, class 229, abstract). A joint
// ties the 2D body of its own game object (body A) to a connected 2D body or,
// without one, to the world's ground body, through exactly one library joint
// that it owns: made when the component becomes active and enabled, remade
// when a property the live joint cannot take changes, and destroyed before the
// component or either body goes. The concrete joints only fill in their
// library definition. Also the value types the joints store and scripts pass
// whole. Main thread only.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/Box2D.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class Rigidbody2D;

// A motor's target speed (degrees per second for the rotating joints) and the
// largest force or torque it may apply.
struct JointMotor2D
{
    float m_MotorSpeed = 0.0f;
    float m_MaximumMotorForce = 10000.0f;
    static const char* GetTypeString() { return "JointMotor2D"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
        transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
    }
};

// A hinge's rotation limits, in degrees.
struct JointAngleLimits2D
{
    float m_LowerAngle = 0.0f;
    float m_UpperAngle = 359.0f;
    static const char* GetTypeString() { return "JointAngleLimits2D"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerAngle, "m_LowerAngle");
        transfer.Transfer(m_UpperAngle, "m_UpperAngle");
    }
};

// A slider's translation limits, in world units.
struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;
    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
        transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
    }
};

// A wheel's suspension: damping ratio, frequency in hertz and the axis angle
// in degrees. Version 1 kept the axis as the vector "m_LocalAxis".
struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f;
    float m_Angle = 90.0f;
    static const char* GetTypeString() { return "JointSuspension2D"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The angle of an old suspension's axis vector, in degrees (90 for an axis
// that is not finite).
float SuspensionAngleFromAxis2D(const Vector2f& axis);

template <class TransferFunction> void JointSuspension2D::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            Vector2f axis(0.0f, 0.0f);
            transfer.Transfer(axis, "m_LocalAxis");
            m_Angle = SuspensionAngleFromAxis2D(axis);
            return;
        }
    }
    transfer.Transfer(m_Angle, "m_Angle");
}

// The spring of a distance or wheel joint as the library takes it, from a
// frequency and damping ratio and the bodies' masses: both 0 for a frequency
// at or below 0, and never a value that is not finite.
void SpringStiffness2D(float frequency, float dampingRatio, const b2Body* bodyA, const b2Body* bodyB, float& stiffness, float& damping);

class Joint2D : public Behaviour
{
public:
    Joint2D(MemLabelId label, ObjectCreationMode mode);
    // Destroys a joint still live: a component freed without being
    // deactivated (objects unloaded wholesale) leaves none naming it.
    ~Joint2D() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 230; }
    void Deactivate(Orvik::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    static int GetClassIDStatic() { return 230; }
    static void RegisterClass();

    // "m_CollideConnected", alignment, "m_ConnectedRigidBody".
    DECLARE_OBJECT_SERIALIZE()

    // Builds the concrete library joint (it may make none).
    virtual void Create() = 0;
    // Destroys the live joint; `forget` drops what a joint carries from one
    // library joint to the next.
    virtual void Cleanup(bool forget);
    void ReCreate(bool forget);
    // A body of the live joint changed its mass or type: a spring defined by
    // its frequency takes the library stiffness of the new masses.
    virtual void BodyMassChanged() {}

    PPtr<Rigidbody2D> GetConnectedBody() const { return m_ConnectedRigidBody; }
    void SetConnectedBody(PPtr<Rigidbody2D> body);
    bool GetCollideConnected() const { return m_CollideConnected; }
    void SetCollideConnected(bool collide);
    b2Joint* GetJoint() const { return m_Joint; }

    // The joint component a library joint belongs to.
    static Joint2D* FromLibraryJoint(const b2Joint* joint);

protected:
    bool IsActiveAndEnabledObject() const;
    // The connected body when the reference resolves to one, else null.
    Rigidbody2D* ResolveConnectedBody() const;
    // The common checks of every Create: an active object and, for a
    // connected body that resolves, an active object of its own.
    bool MayCreate() const;
    // Completes the definition (bodies, collide flag, user data), makes the
    // joint and wakes both bodies; none for a body connected to itself.
    void FinalizeCreateJoint(b2JointDef* definition);
    b2Body* FetchBodyA() const;
    b2Body* FetchBodyB() const;

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_CollideConnected;
    b2Joint* m_Joint;
};

class AnchoredJoint2D : public Joint2D
{
public:
    AnchoredJoint2D(MemLabelId label, ObjectCreationMode mode);
    ~AnchoredJoint2D() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 229; }
    static int GetClassIDStatic() { return 229; }
    static void RegisterClass();

    // The joint's fields, then "m_Anchor", "m_ConnectedAnchor".
    DECLARE_OBJECT_SERIALIZE()

    Vector2f GetAnchor() const { return m_Anchor; }
    virtual void SetAnchor(const Vector2f& anchor);
    Vector2f GetConnectedAnchor() const { return m_ConnectedAnchor; }
    virtual void SetConnectedAnchor(const Vector2f& anchor);

protected:
    // The anchors in the bodies' frames: each scaled by its transform's lossy
    // scale (the connected one by (1, 1) without a connected body, where it
    // is a world point).
    void ConvertAnchors(b2Vec2& localAnchorA, b2Vec2& localAnchorB) const;

    Vector2f m_Anchor;
    Vector2f m_ConnectedAnchor;
};
