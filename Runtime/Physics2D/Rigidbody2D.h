// The 2D body component (class 50): one body in the 2D world, kept in step
// with its game object's transform both ways, with its mass from the rules
// below (the library's mass hook), its drags, gravity scale, sleeping,
// continuous collision, velocities, forces and the moves that reach a target
// within one fixed step. RigidbodyMovementState2D is the record through which
// the manager writes and interpolates the body's transform. Angles are degrees
// at this interface and radians inside the body. Main thread only.
#pragma once

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics2D/Box2D.h"
#include "Runtime/Utilities/LinkedList.h"

class Rigidbody2D;
struct RootMotionData;

// Degrees to radians and back, as the 2D interfaces convert.
constexpr float kDegToRad2D = 0.017453292f;
constexpr float kRadToDeg2D = 57.29578f;

// The angle about z of a rotation, in radians.
inline float AngleAboutZ2D(const Quaternionf& q)
{
    return 2.0f * std::atan2(q.z, q.w);
}

enum RigidbodyInterpolation2D
{
    kNoInterpolation2D = 0,
    kInterpolate2D = 1,
    kExtrapolate2D = 2,
};

enum RigidbodySleepMode2D
{
    kNeverSleep2D = 0,
    kStartAwake2D = 1,
    kStartAsleep2D = 2,
};

enum CollisionDetectionMode2D
{
    kDiscreteCollision2D = 0,
    kContinuousCollision2D = 1,
};

enum ForceMode2D
{
    kForce2D = 0,
    kImpulse2D = 1,
};

class RigidbodyMovementState2D
{
public:
    explicit RigidbodyMovementState2D(Rigidbody2D* owner);

    // MovePosition and MoveRotation (the latter in radians) on the owner's body.
    void SetLinearMoveState(const Vector2f& target);
    void SetAngularMoveState(float angle);
    // Ends a pending move: restores the saved velocity and writes the stored
    // gravity scale and drags back to the body.
    void ResetLinearMoveState();
    void ResetAngularMoveState();
    // The current pose becomes the previous one, and both may be blended.
    void SetInterpolationState();

    ListNode<RigidbodyMovementState2D> m_ListNode;
    Rigidbody2D* m_Owner;
    Vector3f m_PreviousPosition;
    Quaternionf m_PreviousRotation;
    Vector3f m_LastWrittenPosition;
    Quaternionf m_LastWrittenRotation;
    Vector3f m_CurrentPosition;
    Quaternionf m_CurrentRotation;
    Vector2f m_SavedLinearVelocity;
    float m_SavedAngularVelocity;
    bool m_WritingTransform;
    bool m_InterpolationValid;
    bool m_LinearMovePending;
    bool m_AngularMovePending;
};

class Rigidbody2D : public Orvik::Component
{
public:
    static constexpr float kMinMass = 0.0001f;
    static constexpr float kMaxValue = 1000000.0f;

    Rigidbody2D(MemLabelId label, ObjectCreationMode mode);
    ~Rigidbody2D() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 50; }
    void Deactivate(Orvik::DeactivateOperation operation) override;
    static int GetClassIDStatic() { return 50; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // "m_Mass", "m_LinearDrag", "m_AngularDrag", "m_GravityScale",
    // "m_FixedAngle", "m_IsKinematic", "m_Interpolate", "m_SleepingMode",
    // "m_CollisionDetection", then alignment.
    DECLARE_OBJECT_SERIALIZE()

    // ---- life
    void Create();
    void Cleanup(Orvik::DeactivateOperation operation);
    // The body of the game object itself, else of the nearest parent, that is
    // not `ignore` and whose game object is active; null when there is none.
    static Rigidbody2D* FindRigidbody(const Orvik::GameObject* gameObject, const Rigidbody2D* ignore);
    // Puts a body whose pose is not finite back at the origin, at rest.
    void CorrectBodyState();
    // Re-creates the enabled colliders of the object and its children.
    void InformCollidersOfNewBody();
    // Re-creates the joints on the body (forgetting their state outside play).
    void RecreateJoints();
    // The library's mass hook: a dynamic body's mass from its component.
    static void ComputeBodyMass(b2Body* body, b2BodyMass* mass);

    // ---- properties
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    float GetDrag() const { return m_LinearDrag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    bool GetFixedAngle() const { return m_FixedAngle; }
    void SetFixedAngle(bool fixed);
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int mode);
    int GetSleepMode() const { return m_SleepingMode; }
    void SetSleepMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int mode);
    Vector2f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector2f& center);
    Vector2f GetWorldCenterOfMass() const;
    float GetInertia() const;
    void SetInertia(float inertia);
    bool GetSimulated() const;
    void SetSimulated(bool simulated);

    // ---- pose and motion
    Vector2f GetPosition() const;
    void SetPosition(const Vector2f& position);
    float GetRotation() const;
    void SetRotation(float degrees);
    void MovePosition(const Vector2f& target);
    void MoveRotation(float degrees);
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    bool IsSleeping() const;
    void SetSleeping(bool sleeping);

    // ---- forces
    void AddForce(const Vector2f& force, int mode);
    void AddRelativeForce(const Vector2f& force, int mode);
    void AddForceAtPosition(const Vector2f& force, const Vector2f& position, int mode);
    void AddTorque(float torque, int mode);

    // ---- frames
    Vector2f GetPoint(const Vector2f& point) const;
    Vector2f GetRelativePoint(const Vector2f& point) const;
    Vector2f GetVector(const Vector2f& vector) const;
    Vector2f GetRelativeVector(const Vector2f& vector) const;
    Vector2f GetPointVelocity(const Vector2f& point) const;
    Vector2f GetRelativePointVelocity(const Vector2f& point) const;

    // ---- messages
    void TransformChanged(int mask);
    void ApplyRootMotionBuiltin(RootMotionData* data);

    b2Body* GetBody() const { return m_Body; }
    RigidbodyMovementState2D& GetMovementState() { return m_MovementState; }
    ListNode<Rigidbody2D>& GetUpdateNode() { return m_UpdateNode; }

private:
    friend class RigidbodyMovementState2D;
    // The stored values on the body, as the setters write them.
    void ApplyStoredValues();
    void EndLinearMove();
    void EndAngularMove();

    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    bool m_FixedAngle;
    bool m_IsKinematic;
    UInt8 m_Interpolate;
    UInt8 m_SleepingMode;
    UInt8 m_CollisionDetection;
    bool m_CustomCenterOfMassSet;
    bool m_CustomInertiaSet;
    Vector2f m_CustomCenterOfMass;
    float m_CustomInertia;
    b2Body* m_Body;
    ListNode<Rigidbody2D> m_UpdateNode;
    RigidbodyMovementState2D m_MovementState;
};
