// The four 2D effectors. The area effector (249) pushes the bodies inside its
// colliders in a fixed world direction and damps them; the point effector
// (250) pulls them to or pushes them from a source point; both are meant for
// trigger colliders. The platform effector (251) makes its colliders one-way
// platforms and can take friction and bounce from their sides; the surface
// effector (252) drives bodies along its colliders' surface like a conveyor;
// both are meant for solid colliders. Every one keeps its contacts and acts
// on them once per fixed step, before the world steps. Main thread only.
#pragma once

#include "Runtime/Physics2D/Effector2D.h"

// Which point of a body or collider an effector aims at.
enum EffectorSelection2D
{
    kEffectorSelectRigidbody2D = 0,
    kEffectorSelectCollider2D = 1,
};

// How the point effector's force falls off with distance.
enum EffectorForceMode2D
{
    kEffectorForceConstant2D = 0,
    kEffectorForceInverseLinear2D = 1,
    kEffectorForceInverseSquared2D = 2,
};

// The effectors' variation source: a xorshift-128 generator that every new
// object starts from seed 0, so effectors made alike vary alike.
struct EffectorRandom2D
{
    UInt32 x = 0;
    UInt32 y = 1;
    UInt32 z = 1812433254u;
    UInt32 w = 1900727103u;

    // Advances the state and answers a fraction in [0, 1).
    float Next()
    {
        const UInt32 t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return static_cast<float>(w & 0x7FFFFFu) * 1.192093e-7f;
    }
};

// Wakes the body and adds the force at the world point (the torque term is
// zero at the centre of mass); nothing for bodies that are not dynamic.
void ApplyEffectorForce2D(b2Body& body, const b2Vec2& force, const b2Vec2& point);
// Damps the linear and angular velocity of a body that is not static.
void ApplyEffectorDrag2D(b2Body& body, float drag, float angularDrag, float dt);

class AreaEffector2D : public Effector2D
{
public:
    AreaEffector2D(MemLabelId label, ObjectCreationMode mode);
    ~AreaEffector2D() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 249; }
    static int GetClassIDStatic() { return 249; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // "m_ForceDirection", "m_ForceMagnitude", "m_ForceVariation", "m_Drag",
    // "m_AngularDrag", "m_ForceTarget", then alignment.
    DECLARE_OBJECT_SERIALIZE()

    void BeginContactCallback(EffectorContact&) override {}
    void PreSolveContactCallback(EffectorContact&) override {}
    void ContactUpdateCallback(float fixedDeltaTime) override;
    bool UseContactUpdate() const override { return true; }
    bool DesignedForTrigger() const override { return true; }
    bool DesignedForNonTrigger() const override { return false; }

    float GetForceDirection() const { return m_ForceDirection; }
    void SetForceDirection(float degrees);
    float GetForceMagnitude() const { return m_ForceMagnitude; }
    void SetForceMagnitude(float magnitude);
    float GetForceVariation() const { return m_ForceVariation; }
    void SetForceVariation(float variation);
    float GetDrag() const { return m_Drag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    int GetForceTarget() const { return m_ForceTarget; }
    void SetForceTarget(int target) { m_ForceTarget = static_cast<UInt8>(target); }
    const EffectorRandom2D& GetRandom() const { return m_Random; }

private:
    float m_ForceDirection;
    float m_ForceMagnitude;
    float m_ForceVariation;
    float m_Drag;
    float m_AngularDrag;
    UInt8 m_ForceTarget;
    EffectorRandom2D m_Random;
};

class PointEffector2D : public Effector2D
{
public:
    PointEffector2D(MemLabelId label, ObjectCreationMode mode);
    ~PointEffector2D() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 250; }
    static int GetClassIDStatic() { return 250; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // "m_ForceMagnitude", "m_ForceVariation", "m_DistanceScale", "m_Drag",
    // "m_AngularDrag", "m_ForceSource", "m_ForceTarget", "m_ForceMode", then
    // alignment.
    DECLARE_OBJECT_SERIALIZE()

    void BeginContactCallback(EffectorContact&) override {}
    void PreSolveContactCallback(EffectorContact&) override {}
    void ContactUpdateCallback(float fixedDeltaTime) override;
    bool UseContactUpdate() const override { return true; }
    bool DesignedForTrigger() const override { return true; }
    bool DesignedForNonTrigger() const override { return false; }

    float GetForceMagnitude() const { return m_ForceMagnitude; }
    void SetForceMagnitude(float magnitude);
    float GetForceVariation() const { return m_ForceVariation; }
    void SetForceVariation(float variation);
    float GetDistanceScale() const { return m_DistanceScale; }
    void SetDistanceScale(float scale);
    float GetDrag() const { return m_Drag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    int GetForceSource() const { return m_ForceSource; }
    void SetForceSource(int source) { m_ForceSource = static_cast<UInt8>(source); }
    int GetForceTarget() const { return m_ForceTarget; }
    void SetForceTarget(int target) { m_ForceTarget = static_cast<UInt8>(target); }
    int GetForceMode() const { return m_ForceMode; }
    void SetForceMode(int mode) { m_ForceMode = static_cast<UInt8>(mode); }

private:
    float m_ForceMagnitude;
    float m_ForceVariation;
    float m_DistanceScale;
    float m_Drag;
    float m_AngularDrag;
    UInt8 m_ForceSource;
    UInt8 m_ForceTarget;
    UInt8 m_ForceMode;
    EffectorRandom2D m_Random;
};

class PlatformEffector2D : public Effector2D
{
public:
    static constexpr float kMaxSideAngleVariance = 89.9999f;

    PlatformEffector2D(MemLabelId label, ObjectCreationMode mode);
    ~PlatformEffector2D() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 251; }
    static int GetClassIDStatic() { return 251; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // "m_OneWay", "m_SideFriction", "m_SideBounce", alignment,
    // "m_SideAngleVariance".
    DECLARE_OBJECT_SERIALIZE()

    void BeginContactCallback(EffectorContact& contact) override { CalculateContactState(contact); }
    void PreSolveContactCallback(EffectorContact& contact) override { CalculateContactState(contact); }
    void ContactUpdateCallback(float) override {}
    bool UseContactUpdate() const override { return true; }
    bool DesignedForTrigger() const override { return false; }
    bool DesignedForNonTrigger() const override { return true; }
    // Destroys the current contacts, then refilters, so every contact's state
    // is computed afresh.
    void RecalculateContacts() override;

    // Enables or disables the contact (one way) and takes friction and bounce
    // from side contacts.
    void CalculateContactState(EffectorContact& contact);

    bool GetOneWay() const { return m_OneWay; }
    void SetOneWay(bool oneWay);
    bool GetSideFriction() const { return m_SideFriction; }
    void SetSideFriction(bool sideFriction);
    bool GetSideBounce() const { return m_SideBounce; }
    void SetSideBounce(bool sideBounce);
    float GetSideAngleVariance() const { return m_SideAngleVariance; }
    void SetSideAngleVariance(float degrees);

private:
    bool m_OneWay;
    bool m_SideFriction;
    bool m_SideBounce;
    float m_SideAngleVariance;
};

class SurfaceEffector2D : public Effector2D
{
public:
    SurfaceEffector2D(MemLabelId label, ObjectCreationMode mode);
    ~SurfaceEffector2D() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 252; }
    static int GetClassIDStatic() { return 252; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // "m_Speed", "m_SpeedVariation".
    DECLARE_OBJECT_SERIALIZE()

    void BeginContactCallback(EffectorContact&) override {}
    void PreSolveContactCallback(EffectorContact&) override {}
    void ContactUpdateCallback(float fixedDeltaTime) override;
    bool UseContactUpdate() const override { return true; }
    bool DesignedForTrigger() const override { return false; }
    bool DesignedForNonTrigger() const override { return true; }

    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    float GetSpeedVariation() const { return m_SpeedVariation; }
    void SetSpeedVariation(float variation);

private:
    float m_Speed;
    float m_SpeedVariation;
    EffectorRandom2D m_Random;
};
