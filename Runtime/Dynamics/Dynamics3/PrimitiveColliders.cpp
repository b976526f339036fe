/*
 * Turns the fields of the box, sphere and capsule into PhysX geometry and keeps the shape in step
 * with the Transform. Create builds a shape from the fields and the world scale; after that the
 * setters and ScaleChanged swap its geometry, while TransformChanged moves it through the shared
 * FollowTransform. The setters store their value even when there is no shape, and Create picks it
 * up later. With a Rigidbody the shape is placed relative to that body and can alter its mass
 * distribution; without one the shape's own actor is moved.
 */
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"

#include <algorithm>
#include <cmath>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxGeometry.h"
#include "External/PhysX/PxShape.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Graphics/GameObjectBounds.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Floors for the geometry: a size or scale of zero would otherwise give a shape without extent,
// which PhysX does not accept as valid geometry.
const float kMinHalfExtent = 1.1920929e-7f;
const float kMinRadius = 1e-5f;
// Mask the setters hand to TransformChanged themselves when the shape has moved inside its object.
// It asks for a full pose update and a new mass distribution, but not for a rescale.
const int kShapeAndPose = Collider::kShapeParametersChanged | kChangedPosition | kChangedRotation;

// The factors by which the collider sizes are multiplied; unit scale when there is no Transform.
// For a child this is the lossy scale, one factor per axis, which cannot express skew.
Vector3f WorldScale(const Collider& collider)
{
    const Transform* transform = collider.QueryTransform();
    if (transform == nullptr)
        return Vector3f(1.0f, 1.0f, 1.0f);
    // A root's world scale is its own, without turning it there and back.
    if (transform->GetParent() == nullptr)
        return transform->GetLocalScale();
    return transform->GetWorldScaleLossy();
}

// What the three share after the base has looked at a parent change: the
// new scale, the pose on the body (with a mass update where the shape moved
// relative to it) or the static actor's placement.
template <class PlaceStatic> void FollowTransform(Collider& collider, int mask, PlaceStatic placeStatic)
{
    physx::PxShape* shape = collider.GetShape();
    if (shape == nullptr)
        return;
    // Rescaling comes before the mass update at the end, which has to see the new size.
    if (mask & kChangedScale)
        collider.ScaleChanged();
    Rigidbody* body = collider.GetRigidbody();
    if (body == nullptr)
    {
        // Without a body the actor carries this collider's pose itself, so the actor is moved and
        // no mass is involved.
        placeStatic();
        return;
    }
    Matrix4x4f relative;
    if (collider.GetRelativePositionAndRotation(body->GetTransform(), relative))
        SetShapeLocalPoseAndWakeUpActor(*shape, *shape->getActor(), relative);
    // A collider on the body's own GameObject moves along with it, so a plain move leaves the mass
    // as it was. One on another object, say a child that slid sideways, shifts the centre of mass,
    // and so can a new scale or new shape parameters.
    if (body->GetGameObjectPtr() != collider.GetGameObjectPtr() || (mask & kChangedScale) || (mask & Collider::kShapeParametersChanged))
        collider.RigidbodyMassDistributionChanged();
}

template <class T> void RegisterCollider(int classID, const char* name)
{
    // Class 56 is the parent of the class registered here, so it must be known first. The check
    // keeps a second collider type from registering it again.
    if (Object::ClassIDToRTTI(56) == nullptr)
        Collider::RegisterClass();
    Object::RegisterClass(classID, 56, name, sizeof(T), T::PRODUCE, false, true);
}
} // namespace

// ---- box

BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_Center(0.0f, 0.0f, 0.0f), m_Size(1.0f, 1.0f, 1.0f)
{
}

BoxCollider::~BoxCollider() {}

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    // Version 1 stored half extents. The temporary starts from the current size, so it holds a
    // defined value whatever the transfer does; stored extents (0.5, 1, 2) become size (1, 2, 4).
    if (transfer.IsOldVersion(1))
    {
        Vector3f extents = m_Size * 0.5f;
        transfer.Transfer(extents, "m_Extents");
        m_Size = extents * 2.0f;
    }
    else
        transfer.Transfer(m_Size, "m_Size", kMetaReferenceDisplay);
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

Object* BoxCollider::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(BoxCollider, label)(label, mode);
}

void BoxCollider::RegisterClass()
{
    RegisterCollider<BoxCollider>(65, "BoxCollider");
}

void RegisterClass_BoxCollider()
{
    RegisterInitializeClassCallback(65, BoxCollider::RegisterClass, nullptr, nullptr, nullptr);
}

void BoxCollider::Reset()
{
    Collider::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

void BoxCollider::SmartReset()
{
    Collider::SmartReset();
    AABB box;
    // The bounds hold half extents, so an extent of (1, 2, 0.5) gives size (2, 4, 1). Without a
    // GameObject or bounds the box becomes a unit cube around the origin.
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), box))
    {
        SetSize(box.GetExtent() * 2.0f);
        m_Center = box.GetCenter();
    }
    else
    {
        SetSize(Vector3f(1.0f, 1.0f, 1.0f));
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    }
    // m_Center was written directly above, so the shape is moved once here, after both fields are
    // final.
    if (m_Shape != nullptr)
        TransformChanged(kShapeAndPose);
}

Vector3f BoxCollider::GetGlobalExtents(const Vector3f& v) const
{
    const Vector3f scale = WorldScale(*this);
    Vector3f half;
    // Each axis is scaled on its own. Size 2 under scale -3 with v at 1 gives |-3 * 1 * 2 * 0.5| =
    // 3, and an axis of size 0 gives kMinHalfExtent.
    for (int i = 0; i < 3; ++i)
        half[i] = std::max(std::fabs(scale[i] * v[i] * m_Size[i] * 0.5f), kMinHalfExtent);
    return half;
}

Vector3f BoxCollider::GetGlobalCenter() const
{
    return GetTransform().TransformPoint(m_Center);
}

void BoxCollider::Create(const Rigidbody* ignore)
{
    // An earlier shape goes first, so a second call replaces the shape and does not add one.
    if (m_Shape != nullptr)
        Cleanup();
    FinalizeCreate(physx::PxBoxGeometry(ToPx(GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f)))), ignore);
}

void BoxCollider::ScaleChanged()
{
    // The geometry is swapped in place, keeping the shape and its actor. The mass is not touched
    // here; FollowTransform sees to it after the call.
    if (m_Shape != nullptr)
        m_Shape->setGeometry(physx::PxBoxGeometry(ToPx(GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f)))));
}

void BoxCollider::GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix) const
{
    GetPositionAndRotationUtility(transform, m_Center, matrix);
}

void BoxCollider::TransformChanged(int mask)
{
    // The base goes first because it deals with a new parent. FollowTransform then reads the shape
    // and the body afresh and so works on what the base left.
    Collider::TransformChanged(mask);
    FollowTransform(*this, mask, [this] { FetchPoseFromTransformUtility(m_Center); });
}

void BoxCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    // An equal size does not end the call: AwakeFromLoad passes m_Size back in to push loaded
    // values into a live shape, and an early return would leave the old geometry in place.
    if (size != m_Size)
        m_Size = size;
    if (m_Shape == nullptr)
        return;
    m_Shape->setGeometry(physx::PxBoxGeometry(ToPx(GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f)))));
    RigidbodyMassDistributionChanged();
}

void BoxCollider::SetCenter(const Vector3f& centre)
{
    if (centre != m_Center)
        m_Center = centre;
    // The centre is part of the shape's pose, not of its geometry, so it takes effect through
    // TransformChanged.
    if (m_Shape != nullptr)
        TransformChanged(kShapeAndPose);
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A load can overwrite the fields under a live shape, so size and pose are pushed into it
    // again. Without a shape there is nothing to bring up to date.
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        TransformChanged(kShapeAndPose);
    }
    Collider::AwakeFromLoad(mode);
}

// ---- sphere

SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Center(0.0f, 0.0f, 0.0f)
{
}

SphereCollider::~SphereCollider() {}

template <class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kMetaReferenceDisplay);
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

Object* SphereCollider::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(SphereCollider, label)(label, mode);
}

void SphereCollider::RegisterClass()
{
    RegisterCollider<SphereCollider>(135, "SphereCollider");
}

void RegisterClass_SphereCollider()
{
    RegisterInitializeClassCallback(135, SphereCollider::RegisterClass, nullptr, nullptr, nullptr);
}

void SphereCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void SphereCollider::SmartReset()
{
    Collider::SmartReset();
    AABB box;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), box))
    {
        // The largest half extent becomes the radius: (1, 2, 3) gives 3. The sphere reaches the
        // faces of the bounds but need not enclose their corners.
        const Vector3f& e = box.GetExtent();
        SetRadius(std::max(e.x, std::max(e.y, e.z)));
        m_Center = box.GetCenter();
    }
    else
    {
        SetRadius(0.5f);
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    }
    if (m_Shape != nullptr)
        TransformChanged(kShapeAndPose);
}

float SphereCollider::GetScaledRadius(const Vector3f& v) const
{
    // A sphere cannot be stretched, so the largest scale by absolute value serves for all axes.
    // Radius 0.5 under scale (1, -3, 2) gives 1.5; a result of 0 is raised to kMinRadius.
    const Vector3f scale = WorldScale(*this);
    const float largest = std::max(std::fabs(scale.x * v.x), std::max(std::fabs(scale.y * v.y), std::fabs(scale.z * v.z)));
    return std::max(std::fabs(m_Radius * largest), kMinRadius);
}

Vector3f SphereCollider::GetGlobalCenter() const
{
    return GetTransform().TransformPoint(m_Center);
}

AABB SphereCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    // Worked out from the fields and the current Transform, without asking the kit.
    const float radius = GetScaledRadius(Vector3f(1.0f, 1.0f, 1.0f));
    return AABB(GetGlobalCenter(), Vector3f(radius, radius, radius));
}

void SphereCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    FinalizeCreate(physx::PxSphereGeometry(GetScaledRadius(Vector3f(1.0f, 1.0f, 1.0f))), ignore);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->setGeometry(physx::PxSphereGeometry(GetScaledRadius(Vector3f(1.0f, 1.0f, 1.0f))));
}

void SphereCollider::GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix) const
{
    GetPositionAndRotationUtility(transform, m_Center, matrix);
}

void SphereCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    FollowTransform(*this, mask, [this] { FetchPoseFromTransformUtility(m_Center); });
}

void SphereCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

void SphereCollider::SetRadius(float radius)
{
    // As with the box size, an equal radius still refreshes the geometry, which AwakeFromLoad
    // relies on.
    if (radius != m_Radius)
        m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->setGeometry(physx::PxSphereGeometry(GetScaledRadius(Vector3f(1.0f, 1.0f, 1.0f))));
    RigidbodyMassDistributionChanged();
}

void SphereCollider::SetCenter(const Vector3f& centre)
{
    if (centre != m_Center)
        m_Center = centre;
    if (m_Shape != nullptr)
        TransformChanged(kShapeAndPose);
}

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        TransformChanged(kShapeAndPose);
    }
    Collider::AwakeFromLoad(mode);
}

// ---- capsule

CapsuleCollider::CapsuleCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Height(1.0f), m_Direction(1), m_Center(0.0f, 0.0f, 0.0f)
{
}

CapsuleCollider::~CapsuleCollider() {}

template <class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kMetaReferenceDisplay);
    transfer.Transfer(m_Height, "m_Height", kMetaReferenceDisplay);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

Object* CapsuleCollider::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(CapsuleCollider, label)(label, mode);
}

void CapsuleCollider::RegisterClass()
{
    RegisterCollider<CapsuleCollider>(136, "CapsuleCollider");
}

void RegisterClass_CapsuleCollider()
{
    RegisterInitializeClassCallback(136, CapsuleCollider::RegisterClass, nullptr, nullptr, nullptr);
}

void CapsuleCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::SmartReset()
{
    Collider::SmartReset();
    AABB box;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), box))
    {
        // The capsule is fitted upright: the radius from the wider of X and Z, the full height
        // from Y. An extent of (1, 2, 0.5) gives radius 1 and height 4.
        const Vector3f& e = box.GetExtent();
        SetRadius(std::max(e.x, e.z));
        // The height follows the radius because SetHeight works out the cylinder length from the
        // radius already stored.
        SetHeight(2.0f * e.y);
        m_Center = box.GetCenter();
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1.0f);
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    }
    // The fit above measures along Y, so the direction is set to match before the calls below
    // place the shape.
    m_Direction = 1;
    if (m_Shape != nullptr)
    {
        TransformChanged(kShapeAndPose);
        TransformChanged(kShapeParametersChanged);
    }
}

Vector2f CapsuleCollider::GetGlobalExtents(const Vector3f& v) const
{
    const Vector3f s = Scale(WorldScale(*this), v);
    const int d = Axis();
    // a and b are the two axes across the capsule; for direction 1 they are 2 and 0. The radius
    // follows the larger of their scales, the height the scale along the axis.
    const int a = (d + 1) % 3, b = (d + 2) % 3;
    const float r = m_Radius * std::max(std::fabs(s[a]), std::fabs(s[b]));
    const float h = std::fabs(m_Height * s[d]);
    // The height includes the round ends, the returned length does not. Radius 0.5 and height 2 at
    // unit scale give (0.5, 1). Height 1 leaves 1 - 1 = 0, which is raised to kMinRadius, so the
    // capsule is practically a sphere.
    return Vector2f(std::max(r, kMinRadius), std::max(std::max(h, kMinRadius) - 2.0f * r, kMinRadius));
}

Vector3f CapsuleCollider::GetGlobalCenter() const
{
    return GetTransform().TransformPoint(m_Center);
}

Quaternionf CapsuleCollider::GetLocalRotation() const
{
    // A quarter turn about Y sends X to -Z, and one about Z sends it to -Y. The minus sign does
    // not matter, since a capsule looks the same from both ends.
    switch (Axis())
    {
    case 0:
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    case 2:
        return Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    default:
        return Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f);
    }
}

Matrix4x4f CapsuleCollider::CalculateTransform() const
{
    Matrix4x4f matrix;
    GetPositionAndRotation(GetTransform(), matrix);
    return matrix;
}

AABB CapsuleCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const Vector2f extents = GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f));
    // Half the cylinder is turned into world space and the radius added on every axis. With radius
    // 0.5 and cylinder length 1, upright and unrotated, the half axis is (0, 0.5, 0) and the half
    // extents are (0.5, 1, 0.5).
    Vector3f halfAxis(0.0f, 0.0f, 0.0f);
    halfAxis[Axis()] = extents.y * 0.5f;
    const Vector3f w = GetTransform().TransformDirection(halfAxis);
    return AABB(GetGlobalCenter(), Vector3f(extents.x + std::fabs(w.x), extents.x + std::fabs(w.y), extents.x + std::fabs(w.z)));
}

void CapsuleCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    const Vector2f extents = GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f));
    // PhysX takes half the cylinder length, while GetGlobalExtents gives the whole.
    FinalizeCreate(physx::PxCapsuleGeometry(extents.x, extents.y * 0.5f), ignore);
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    const Vector2f extents = GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f));
    m_Shape->setGeometry(physx::PxCapsuleGeometry(extents.x, extents.y * 0.5f));
}

void CapsuleCollider::GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix) const
{
    // The product applies the axis turn first and the object's rotation after it, so the direction
    // is meant in local space.
    matrix.SetTR(transform.TransformPoint(m_Center), transform.GetRotation() * GetLocalRotation());
}

void CapsuleCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    FollowTransform(*this, mask, [this] { FetchPoseFromTransform(); });
}

void CapsuleCollider::FetchPoseFromTransform()
{
    Transform* transform = QueryTransform();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    Matrix4x4f matrix;
    GetPositionAndRotation(*transform, matrix);
    // The pose is built here because the shared utility is given only the centre and would leave
    // out the axis turn.
    const physx::PxTransform pose = ToPxPose(transform->TransformPoint(m_Center), transform->GetRotation() * GetLocalRotation());
    // An invalid pose, for example one with NaN in it, must not reach setGlobalPose.
    if (!pose.isValid())
    {
        // The base reports a pose it cannot use.
        Collider::FetchPoseFromTransform();
        return;
    }
    m_Shape->getActor()->setGlobalPose(pose, true);
}

void CapsuleCollider::SetRadius(float radius)
{
    if (radius != m_Radius)
        m_Radius = radius;
    physx::PxCapsuleGeometry geometry;
    // Reading the geometry fails when the shape is not a capsule; then only the field changes.
    if (m_Shape == nullptr || !m_Shape->getCapsuleGeometry(geometry))
        return;
    geometry.radius = GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f)).x;
    m_Shape->setGeometry(geometry);
    RigidbodyMassDistributionChanged();
}

void CapsuleCollider::SetHeight(float height)
{
    if (height != m_Height)
        m_Height = height;
    physx::PxCapsuleGeometry geometry;
    if (m_Shape == nullptr || !m_Shape->getCapsuleGeometry(geometry))
        return;
    geometry.halfHeight = GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f)).y * 0.5f;
    m_Shape->setGeometry(geometry);
    RigidbodyMassDistributionChanged();
}

void CapsuleCollider::SetDirection(int direction)
{
    // A value outside 0 to 2 is stored as given, and Axis reads it as 1. No check for a shape is
    // needed below, since FollowTransform makes its own.
    if (direction != m_Direction)
        m_Direction = direction;
    TransformChanged(kShapeParametersChanged);
}

void CapsuleCollider::SetCenter(const Vector3f& centre)
{
    if (centre != m_Center)
        m_Center = centre;
    if (m_Shape != nullptr)
        TransformChanged(kShapeAndPose);
}

void CapsuleCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Pushes freshly loaded fields into a live shape, through setters that act even on equal
    // values.
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        TransformChanged(kShapeAndPose);
        TransformChanged(kShapeParametersChanged);
    }
    Collider::AwakeFromLoad(mode);
}
