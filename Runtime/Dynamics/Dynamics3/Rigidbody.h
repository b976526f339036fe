// The 3D dynamic body (class 54): one kit dynamic actor that the colliders of
// its game object, and of those below it with no nearer body, attach their
// shapes to. The body keeps the stored values and writes them to the actor,
// replaces the actor when it enters or leaves the scene, follows its
// transform, and gets its mass, centre of mass and inertia from its colliders
// unless a script set them. Main thread only.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace physx
{
class PxQuat;
class PxRigidDynamic;
class PxTransform;
class PxVec3;
struct PxWheelQueryResult;
} // namespace physx

class Collider;
struct InterpolationInfo;
struct RootMotionData;

enum RigidbodyInterpolation
{
    kNoInterpolation = 0,
    kInterpolate = 1,
    kExtrapolate = 2,
};

class Rigidbody : public Orvik::Component
{
public:
    // The constraint bits.
    enum
    {
        kFreezePositionX = 2,
        kFreezePositionY = 4,
        kFreezePositionZ = 8,
        kFreezeRotationX = 16,
        kFreezeRotationY = 32,
        kFreezeRotationZ = 64,
        kFreezeRotation = 112,
    };
    // Masses are held within these.
    static constexpr float kMinMass = 1e-7f;
    static constexpr float kMaxMass = 1e9f;

    Rigidbody(MemLabelId label, ObjectCreationMode mode);
    ~Rigidbody() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 54; }
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(Orvik::DeactivateOperation operation) override;
    static int GetClassIDStatic() { return 54; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass() {}
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // Version 2: "m_Mass", "m_Drag", "m_AngularDrag", "m_UseGravity",
    // "m_IsKinematic", "m_Interpolate", "m_Constraints",
    // "m_CollisionDetection"; version 1 has "m_FreezeRotation" in place of
    // "m_Constraints".
    DECLARE_OBJECT_SERIALIZE()

    // Makes the actor, or replaces it by one in (or outside) the scene;
    // true where it replaced one and applied the stored values to it.
    bool Create(bool addToScene);
    void CleanupInternal(bool recreateColliders);
    void UpdateSortedBody();
    void UpdateInterpolationNode();
    void FetchPoseFromTransform();
    void TransformChanged(int mask);
    void ApplyRootMotionBuiltin(RootMotionData* rootMotion);

    void WakeUp();
    void Sleep();
    bool IsSleeping() const;

    // The actor's pose and motion (RigidbodyMotion.cpp); without an actor,
    // zero and the identity.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    // The offset is added to the actor's position in world axes.
    Vector3f GetRelativePointVelocity(const Vector3f& offset) const;

    // Forces and torques, in the engine's modes (0 force, 1 impulse, 2
    // velocity change, 5 acceleration, anything else as 0); dropped on a
    // kinematic body and on one out of the scene.
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode);

    // Direct placement: a kinematic body's target follows, any other body is
    // not smoothed until the next step. A rotation not within 0.01 of unit
    // length (or not finite) is refused with an error.
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    // Kinematic movement (the next step takes the body there), or placement
    // of a body that is not kinematic.
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void Move(const Vector3f& position, const Quaternionf& rotation);
    void UpdateKinematicTarget(const physx::PxTransform& target);
    void UpdateKinematicTarget(const physx::PxQuat& rotation);
    void UpdateKinematicTarget(const physx::PxVec3& position);
    // The nearest point of the shapes' world bounds (the centre of mass
    // without shapes) and its squared distance.
    void ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& squaredDistance) const;
    // The body's shapes swept through the scene against the layers its own
    // collides with; never its own colliders.
    bool SweepTest(const Vector3f& direction, float distance, RaycastHit& hit);
    const dynamic_array<RaycastHit>& SweepTestAll(const Vector3f& direction, float distance);

    // Mass distribution and constraints.
    void UpdateMassDistribution();
    void ApplyConstraints();
    void SetMass(float mass);
    float GetMass() const;
    // "m_Mass" as stored.
    float GetStoredMass() const { return m_Mass; }
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    void SetFreezeRotation(bool freeze);
    bool GetFreezeRotation() const { return (m_Constraints & kFreezeRotation) == kFreezeRotation; }
    void SetCenterOfMass(const Vector3f& centre);
    Vector3f GetCenterOfMass() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Quaternionf GetInertiaTensorRotation() const;
    void SetInertiaTensor(const Vector3f& tensor);
    Vector3f GetInertiaTensor() const;
    Vector3f GetWorldCenterOfMass() const;
    void SetDensity(float density);

    void SetDrag(float drag);
    float GetDrag() const;
    void SetAngularDrag(float drag);
    float GetAngularDrag() const;
    void SetUseGravity(bool use);
    bool GetUseGravity() const;
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetInterpolation(RigidbodyInterpolation interpolation);
    RigidbodyInterpolation GetInterpolation() const { return static_cast<RigidbodyInterpolation>(m_Interpolate); }
    void SetSolverIterationCount(int count);
    int GetSolverIterationCount() const;
    void SetSleepThreshold(float threshold);
    float GetSleepThreshold() const;
    void SetMaxAngularVelocity(float velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxDepenetrationVelocity(float velocity);
    float GetMaxDepenetrationVelocity() const;
    // Kept for old scripts; they change nothing.
    void SetSleepVelocity(float) {}
    float GetSleepVelocity() const { return 0.0f; }
    void SetSleepAngularVelocity(float) {}
    float GetSleepAngularVelocity() const { return 0.0f; }
    void SetUseConeFriction(bool) {}
    bool GetUseConeFriction() const { return false; }

    physx::PxRigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_InScene; }
    bool GetAutomaticMassDistribution() const { return m_AutomaticMassDistribution; }
    bool IsPoseFromTransform() const { return (m_Flags & kPoseFromTransform) != 0; }
    InterpolationInfo* GetInterpolationInfo() const { return m_Interpolation; }
    ListNode<Rigidbody>& GetBodyNode() { return m_BodyNode; }

    // Kept for the wheel colliders of the body.
    void* m_Vehicle;
    physx::PxWheelQueryResult* m_WheelQueryResults;
    int m_VehicleIndex;

private:
    enum
    {
        kPoseFromTransform = 1,
    };

    float ClampedMass(float mass) const;
    bool IsKinematicActor() const;
    // A unit quaternion, or false after the error.
    bool CheckRotation(const Quaternionf& rotation) const;
    // The mass as SetMass applies it.
    void ApplyMass();
    // Gravity as SetUseGravity applies it.
    void ApplyUseGravity();
    void ApplyStoredValues();
    // The wheels re-placed and the mass shared out again.
    void UpdateVehicle();
    // The colliders that own the actor's shapes.
    template <class Visit> void ForEachShapeCollider(Visit visit);
    void BroadcastForceRecreateCollider();
    void SetInertiaTensorOnActor(const Vector3f& tensor);
    void SetMassFrame(const physx::PxTransform& frame);
    void FreeInterpolation();

    ListNode<Rigidbody> m_BodyNode;
    physx::PxRigidDynamic* m_Actor;
    InterpolationInfo* m_Interpolation;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    int m_Constraints;
    int m_CollisionDetection;
    int m_AppliedCollisionDetection;
    bool m_InScene;
    bool m_AutomaticMassDistribution;
    bool m_UseGravity;
    bool m_IsKinematic;
    bool m_DetectCollisions;
    bool m_AppliedDetectCollisions;
    UInt8 m_Interpolate;
    UInt8 m_Flags;
};

void RegisterClass_Rigidbody();
