// The character controller (class 143): a kinematic capsule that scripts and
// built-in root motion move through the world. Each move asks the kit's
// controller to sweep and slide the capsule, then moves the transform to the
// result and hands every surface touched to the hit receivers. All
// controllers live in one kit manager bound to the physics scene. Main
// thread only.
#pragma once

#include "External/PhysX/PxController.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Math/Vector2.h"

struct RootMotionData;

// Filters the scene's shapes during a move: never the controller's own shape,
// never what the layers or ignore pairs exclude, never a collider at or below
// the controller's transform.
class ControllerContactFilter : public physx::PxQueryFilterCallback
{
public:
    void setCharacterControllerShape(physx::PxShape* shape) { m_Shape = shape; }
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                          const physx::PxRigidActor* actor, physx::PxHitFlags& queryFlags) override;
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData&, const physx::PxQueryHit&) override
    {
        return physx::PxQueryHitType::eBLOCK;
    }

private:
    physx::PxShape* m_Shape = nullptr;
};

// Collects the surfaces a move touches, for controllers that have a receiver.
class ControllerHitReport : public physx::PxUserControllerHitReport
{
public:
    struct RecordedControllerColliderHit
    {
        Collider* collider;
        Vector3f point;
        Vector3f normal;
        Vector3f motionDirection;
        float motionLength;
    };

    void onShapeHit(const physx::PxControllerShapeHit& hit) override;
    void onControllerHit(const physx::PxControllersHit& hit) override;
    void onObstacleHit(const physx::PxControllerObstacleHit&) override {}

    dynamic_array<RecordedControllerColliderHit> hits;
};

// Whether two controllers block each other: their layers and ignore pairs.
class ControllerFilterCallback : public physx::PxControllerFilterCallback
{
public:
    bool filter(const physx::PxController& a, const physx::PxController& b) override;
};

class CharacterController : public Collider
{
public:
    typedef ControllerHitReport::RecordedControllerColliderHit Hit;
    // Hands one hit to the receivers of "OnControllerColliderHit": by
    // default as the managed hit record; tests may watch the hits instead.
    typedef void HitDelivery(CharacterController& controller, const Hit& hit);

    CharacterController(MemLabelId label, ObjectCreationMode mode);
    ~CharacterController() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    int GetClassIDVirtualInternal() const override { return 143; }
    static int GetClassIDStatic() { return 143; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // Version 2: "m_Height", "m_Radius", "m_SlopeLimit", "m_StepOffset",
    // "m_SkinWidth", "m_MinMoveDistance", "m_Center"; older data keeps the
    // slope limit at 45 or below.
    DECLARE_OBJECT_SERIALIZE()

    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() override;
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int mask) override;

    // Sweeps by motion; the collision flags (1 sides, 2 above, 4 below).
    int Move(const Vector3f& motion);
    // Moves at speed (units per second) under gravity; whether grounded after.
    bool SimpleMove(const Vector3f& speed);
    void ApplyRootMotionBuiltin(RootMotionData* rootMotion);

    bool IsGrounded() const { return (m_CollisionFlags & physx::PxControllerCollisionFlag::eCOLLISION_DOWN) != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    int GetCollisionFlags() const { return m_CollisionFlags; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetSlopeLimit(float limit);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetStepOffset(float offset);
    float GetStepOffset() const { return m_StepOffset; }
    void SetCenter(const Vector3f& centre);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    float GetSkinWidth() const { return m_SkinWidth; }
    void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }

    Vector3f GetWorldCenterPosition() const;
    // (kit radius, kit cylinder height) under the lossy world scale.
    Vector2f GetGlobalExtents() const;
    physx::PxCapsuleController* GetController() const { return m_Controller; }

    // Once, when the physics module starts its classes.
    static void CreateControllerManager();
    // After the physics scene is made again.
    static void UpdateControllerManager();
    // At the physics module's clean-up.
    static void CleanupControllerManager();
    // Null restores the managed record.
    static void SetHitDelivery(HitDelivery* delivery);

private:
    physx::PxCapsuleController* m_Controller;
    ControllerContactFilter m_ContactFilter;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions;
    float m_VerticalSpeed;
    Vector3f m_Velocity;
    Vector3f m_LastSimpleVelocity;
    int m_CollisionFlags;
    double m_LastMoveTime;
    // Set while the controller moves its own transform.
    bool m_MovingTransform;
};

extern physx::PxControllerManager* gControllerManager;
extern ControllerHitReport gControllerHitReport;
extern ControllerFilterCallback gControllerFilterCallback;

void RegisterClass_CharacterController();
