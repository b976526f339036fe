// The base of every 3D collider (class 56, abstract): at most one kit shape,
// on the actor of the nearest active body at or above the collider's game
// object, or on a static actor of the collider's own. The derived classes
// supply the geometry; the base supplies material, flags, filter data,
// offsets and pose, follows the transform, layer, trigger and enabled state,
// and answers bounds, closest point and ray casts. Main thread only.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace physx
{
struct PxRaycastHit;
class PxGeometry;
class PxMaterial;
class PxRigidActor;
class PxShape;
} // namespace physx

class PhysicMaterial;
class Rigidbody;
class Transform;
struct RaycastHit;

class Collider : public Orvik::Component
{
public:
    // The shape-parameters-changed bit the colliders' own setters add to a
    // transform change mask.
    static constexpr int kShapeParametersChanged = static_cast<int>(0x80000000u);

    Collider(MemLabelId label, ObjectCreationMode mode);
    ~Collider() override;

    // The shape and the ignore pairs go with the collider, however it is destroyed.
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    int GetClassIDVirtualInternal() const override { return 56; }
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(Orvik::DeactivateOperation operation) override;
    static int GetClassIDStatic() { return 56; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass() {}

    // "m_Material" (where materials are supported), "m_IsTrigger" (where
    // triggers are), "m_Enabled".
    DECLARE_OBJECT_SERIALIZE()

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    virtual Rigidbody* GetRigidbody() const;
    virtual AABB GetBounds();
    // Builds the geometry and attaches the shape, never to `ignore`.
    virtual void Create(const Rigidbody* ignore) = 0;
    // Rebuilds the geometry in place after the transform's scale changed.
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void ReCreate();
    virtual void CreatePhysXObjIfNeeded();
    virtual void GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix) const;
    virtual void TransformChanged(int mask);
    virtual void FetchPoseFromTransform();

    void FinalizeCreate(const physx::PxGeometry& geometry, const Rigidbody* ignore);
    void CreateShapeInternal(const physx::PxGeometry& geometry, physx::PxRigidActor& actor, int mode, bool disableCollisions);
    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* ignore) const;
    void RecreateCollider(const Rigidbody* ignore);
    void CreateWithoutIgnoreAttach();
    void RigidbodyMassDistributionChanged();
    bool HasActorRigidbody() const;

    const PPtr<PhysicMaterial>& GetMaterial() const { return m_Material; }
    void SetMaterial(const PPtr<PhysicMaterial>& material);
    physx::PxMaterial* GetPxMaterial() const;
    float GetContactOffset() const { return m_ContactOffset; }
    void SetContactOffset(float offset);
    void SetDisableCollision(bool disable);
    void SetupLayer();
    void IgnoreCollision(Collider& other, bool ignore);
    bool ShouldIgnoreCollision(const Collider& other) const;
    const dynamic_array<Collider*>& GetIgnoredColliders() const { return m_IgnoredColliders; }

    void ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance);
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit);
    bool GetRelativePositionAndRotation(const Transform& bodyTransform, Matrix4x4f& matrix) const;
    void GetPositionAndRotationUtility(const Transform& transform, const Vector3f& centre, Matrix4x4f& matrix) const;
    void FetchPoseFromTransformUtility(const Vector3f& centre);

    physx::PxShape* GetShape() const { return m_Shape; }

    void SelfPointerToWords(UInt32& low, UInt32& high) const;
    static Collider* WordsToPointer(UInt32 low, UInt32 high);

protected:
    // "m_Enabled" and the alignment after it, for colliders that store
    // neither material nor trigger flag.
    template <class TransferFunction> void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled", static_cast<TransferMetaFlags>(0x101));
        transfer.Align();
    }

    physx::PxShape* m_Shape;

private:
    void DropIgnorePairs();
    // The shape's flags for a trigger or not on the actor.
    UInt32 ShapeFlagsFor(UInt32 flags, bool trigger) const;

    PPtr<PhysicMaterial> m_Material;
    dynamic_array<Collider*> m_IgnoredColliders;
    float m_ContactOffset;
    bool m_IsTrigger;
    bool m_Enabled;
};

// The shape's local pose from the matrix's rotation and translation; wakes a
// moving body in a scene.
void SetShapeLocalPoseAndWakeUpActor(physx::PxShape& shape, physx::PxRigidActor& actor, const Matrix4x4f& matrix);
// The kit's world bounds of the shape at its actor.
AABB getShapeWorldBounds(const physx::PxShape& shape);
// A kit ray hit as the engine's record.
void PxToRaycastHit(const physx::PxRaycastHit& kitHit, RaycastHit& hit);
// The contact-report request of a supported-messages mask.
UInt32 ContactReportBits(int supportedMessages);

void RegisterClass_Collider();
