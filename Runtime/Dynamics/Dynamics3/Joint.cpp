/*
 * Ties a game object's own body to another body, or to a fixed place in the world, through one kit
 * joint that is made on demand and kept in step with the serialized settings. A concrete joint's
 * Create makes the kit joint and hands over to FinalizeCreate, which applies the settings, brings
 * the actor pair up to date and has SetupAxes compute a frame for each side. Setters store their
 * value first and touch the kit joint when there is one. Cleanup releases it on deactivation, on
 * main thread cleanup, or when a load leaves the joint inactive.
 */
#include "Runtime/Dynamics/Dynamics3/Joint.h"

#include <cmath>
#include <limits>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxJoint.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Graphics/GameObjectBounds.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kConnectToItself = "It is illegal for a joint to connect a rigid body to itself.";
const float kLargestFinite = 3.40282347e+38f;

// The rotation whose x and y axes are x and y (z their cross product).
physx::PxQuat RotationFromAxes(const Vector3f& x, const Vector3f& y)
{
    const Vector3f z = Cross(x, y);
    // The arguments interleave the axes so that x, y and z become the matrix columns, the images
    // of the unit axes. With x = (1, 0, 0) and y = (0, 1, 0), z is (0, 0, 1) and the rotation is
    // the identity. Both inputs must be unit length and orthogonal, as CalculateGlobalHingeSpace
    // delivers them.
    Matrix3x3f m(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return ToPx(NormalizeSafe(q));
}
} // namespace

float ToNovodexInfinity(float value)
{
    // Both break limits start at infinity, so an untouched joint hands the kit 3.40282347e+38,
    // while the stored field keeps the infinity.
    return value == std::numeric_limits<float>::infinity() ? kLargestFinite : value;
}

namespace Orvik
{
Joint::Joint(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Anchor(0.0f, 0.0f, 0.0f), m_Axis(1.0f, 0.0f, 0.0f), m_AutoConfigureConnectedAnchor(true),
      m_ConnectedAnchor(0.0f, 0.0f, 0.0f), m_BreakForce(std::numeric_limits<float>::infinity()),
      m_BreakTorque(std::numeric_limits<float>::infinity()), m_EnableCollision(false), m_EnablePreprocessing(true), m_Joint(nullptr),
      m_DidSetupAxes(false)
{
    m_FramedActors[0] = m_FramedActors[1] = nullptr;
}

// Does not release the kit joint; Cleanup must have run before, through Deactivate or
// MainThreadCleanup.
Joint::~Joint() {}

void Joint::RegisterClass()
{
    if (Object::ClassIDToRTTI(2) == nullptr)
        Component::RegisterClass();
    // Registered without a factory, since Create and ApplySetupAxesToDesc are pure virtual and no
    // plain Joint can be made.
    Object::RegisterClass(57, 2, "Joint", sizeof(Joint), nullptr, true, false);
}

Rigidbody* Joint::GetOwnBody() const
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    // The query matches the exact class, which is what makes the static_cast valid. The body is
    // looked up on each call, so no stale pointer is held when the component comes or goes.
    return static_cast<Rigidbody*>(go->QueryComponentExactTypeImplementation(Rigidbody::GetClassIDStatic()));
}

Rigidbody* Joint::GetConnectedBodyPtr() const
{
    // The reference comes from data: it may name an object of another class.
    return dynamic_pptr_cast<Rigidbody*>(m_ConnectedBody);
}

physx::PxRigidActor* Joint::GetOwnActor() const
{
    Rigidbody* body = GetOwnBody();
    return body != nullptr ? body->GetActor() : nullptr;
}

physx::PxRigidActor* Joint::PrepareOwnActor()
{
    Rigidbody* body = GetOwnBody();
    if (body == nullptr || GetDynamicsSDK() == nullptr)
        return nullptr;
    if (body->GetActor() == nullptr)
        body->Create(true);
    return body->GetActor();
}

physx::PxRigidActor* Joint::GetConnectedActor() const
{
    Rigidbody* body = GetConnectedBodyPtr();
    return body != nullptr ? body->GetActor() : nullptr;
}

bool Joint::IsActiveWithJoint() const
{
    return GetGameObjectPtr() != nullptr && IsActive() && m_Joint != nullptr;
}

void Joint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f a = m_Axis;
    // An axis shorter than about 0.003 (squared length under 1e-5) has no usable direction, so
    // local x stands in. m_Axis itself keeps the value it was given.
    if (SqrMagnitude(a) < 1e-5f)
        a = Vector3f(1.0f, 0.0f, 0.0f);
    const Transform& transform = GetComponent<Transform>();
    anchor = transform.TransformPoint(m_Anchor);
    // The cross product gives a normal that follows the anchor's direction. For an anchor at the
    // origin or along the axis it is zero, and the normal then rests on OrthoNormalize alone.
    Vector3f n = Cross(a, m_Anchor);
    OrthoNormalize(&a, &n);
    axis = transform.TransformDirection(a);
    normal = transform.TransformDirection(n);
}

// Returns the connected anchor in world space. With autoConfigure it also overwrites
// m_ConnectedAnchor so that both anchors coincide at this moment. The stored value is in the
// connected body's local space when that body resolves, otherwise in world space. Example without
// rotation or scale: own object at (5, 0, 0) with anchor (0, 1, 0) gives world (5, 1, 0); a
// connected body at (2, 0, 0) then stores (3, 1, 0).
Vector3f Joint::CalculateGlobalConnectedAnchor(bool autoConfigure)
{
    Rigidbody* connected = GetConnectedBodyPtr();
    const Transform* other = connected != nullptr ? connected->QueryComponent<Transform>() : nullptr;
    if (autoConfigure)
    {
        const Vector3f world = GetComponent<Transform>().TransformPoint(m_Anchor);
        if (other == nullptr)
        {
            m_ConnectedAnchor = world;
            return world;
        }
        m_ConnectedAnchor = other->InverseTransformPoint(world);
    }
    return other != nullptr ? other->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::SetupAxes(int flags)
{
    if (m_Joint == nullptr)
        return;
    Vector3f anchor, axis, normal;
    CalculateGlobalHingeSpace(anchor, axis, normal);
    const Vector3f connectedWorld = CalculateGlobalConnectedAnchor(m_AutoConfigureConnectedAnchor);
    const Transform& own = GetComponent<Transform>();
    // The own body's slot must agree with the swapBodies argument FinalizeCreate receives, or each
    // frame would land on the other body.
    const physx::PxJointActorIndex::Enum ownSlot = SwapsBodies() ? physx::PxJointActorIndex::eACTOR1 : physx::PxJointActorIndex::eACTOR0;
    const physx::PxJointActorIndex::Enum otherSlot = SwapsBodies() ? physx::PxJointActorIndex::eACTOR0 : physx::PxJointActorIndex::eACTOR1;

    // Starting from the current pose keeps the part that flags leave out: an axis change preserves
    // the position, an anchor change preserves the rotation.
    physx::PxTransform pose = m_Joint->getLocalPose(ownSlot);
    // The world offset is turned back by rotation alone, so the object's scale stays in the
    // distance. With a y scale of 2, anchor (0, 1, 0) becomes a frame position of (0, 2, 0), as
    // kit actors carry no scale.
    if (flags & kChangeAnchor)
        pose.p = ToPx(own.InverseTransformDirection(anchor - own.GetPosition()));
    if (flags & kChangeAxis)
        pose.q = RotationFromAxes(own.InverseTransformDirection(axis), own.InverseTransformDirection(normal));
    m_Joint->setLocalPose(ownSlot, pose);

    // The world side: the connected body's frame only while that body takes
    // part in the joint; a body on an inactive object is not the kit joint's
    // actor, so its frame is a world frame there.
    Rigidbody* connected = GetConnectedBodyPtr();
    // Must stay the same test FinalizeCreate uses to choose the other actor; otherwise a
    // body-relative frame could be paired with the world, or the reverse.
    const bool connectedTakesPart =
        connected != nullptr && connected->GetGameObjectPtr() != nullptr && connected->GetGameObjectPtr()->IsActive();
    pose = m_Joint->getLocalPose(otherSlot);
    if (connectedTakesPart)
    {
        const Transform& other = connected->GetComponent<Transform>();
        if (flags & kChangeAnchor)
            pose.p = ToPx(other.InverseTransformDirection(connectedWorld - other.GetPosition()));
        if (flags & kChangeAxis)
            pose.q = RotationFromAxes(other.InverseTransformDirection(axis), other.InverseTransformDirection(normal));
    }
    else
    {
        if (flags & kChangeAnchor)
            pose.p = ToPx(connectedWorld);
        if (flags & kChangeAxis)
            pose.q = RotationFromAxes(axis, normal);
    }
    m_Joint->setLocalPose(otherSlot, pose);
    // Remembers which pair these frames belong to, so that FinalizeCreate can tell when they are
    // out of date.
    m_Joint->getActors(m_FramedActors[0], m_FramedActors[1]);
}

void Joint::FinalizeCreate(bool swapBodies)
{
    if (m_Joint == nullptr)
        return;
    m_Joint->setBreakForce(ToNovodexInfinity(m_BreakForce), ToNovodexInfinity(m_BreakTorque));
    m_Joint->userData = this;
    // The kit's flag is a disable flag, hence the negation. The response threshold on the next
    // line goes with it, and SetEnablePreprocessing must change the two in the same way.
    m_Joint->setConstraintFlag(physx::PxConstraintFlag::eDISABLE_PREPROCESSING, !m_EnablePreprocessing);
    m_Joint->getConstraint()->setMinResponseThreshold(m_EnablePreprocessing ? 0.0f : 1e-8f);
    m_Joint->setConstraintFlag(physx::PxConstraintFlag::eCOLLISION_ENABLED, m_EnableCollision);
    if (PhysicsManager::GetPvdVisualizeConstraints())
        m_Joint->setConstraintFlag(physx::PxConstraintFlag::eVISUALIZATION, true);

    Rigidbody* own = GetOwnBody();
    if (own != nullptr)
    {
        // The body needs an actor, placed at its transform, before the pairs are compared and the
        // frames computed, because SetupAxes works from the transforms.
        own->Create(true);
        own->FetchPoseFromTransform();
    }
    physx::PxRigidActor* actors[2] = {nullptr, nullptr};
    m_Joint->getActors(actors[0], actors[1]);
    // With swapBodies the own body sits in slot 1 and the other in slot 0; without it, the
    // reverse.
    const int ownSlot = swapBodies ? 1 : 0;
    const int otherSlot = 1 - ownSlot;
    bool changed = false;
    physx::PxRigidActor* ownActor = own != nullptr ? own->GetActor() : nullptr;
    if (actors[ownSlot] != ownActor)
    {
        actors[ownSlot] = ownActor;
        changed = true;
    }
    // Stays null for a missing or inactive connected body, which attaches that side to the world.
    // This also replaces the actor of an inactive body that GetConnectedActor may have handed over
    // at creation.
    physx::PxRigidActor* otherActor = nullptr;
    Rigidbody* connected = GetConnectedBodyPtr();
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr && connected->GetGameObjectPtr()->IsActive())
    {
        connected->Create(true);
        connected->FetchPoseFromTransform();
        otherActor = connected->GetActor();
    }
    if (actors[otherSlot] != otherActor)
    {
        actors[otherSlot] = otherActor;
        changed = true;
    }
    // The kit forgets an actor that goes away: frames made for a pair that
    // is no longer the joint's are made again as well.
    if (actors[0] != m_FramedActors[0] || actors[1] != m_FramedActors[1])
        changed = true;
    if (changed)
    {
        // The new pair goes in first, since SetupAxes reads the pair back from the kit joint to
        // record it.
        m_Joint->setActors(actors[0], actors[1]);
        SetupAxes(kChangeBoth);
    }
    // Covers a kit joint made again for the same two actors: Cleanup leaves m_FramedActors as it
    // was, so nothing counts as changed, yet the new kit joint has no computed frames.
    if (!m_DidSetupAxes)
    {
        SetupAxes(kChangeBoth);
        m_DidSetupAxes = true;
    }
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    if (body != m_ConnectedBody)
    {
        Rigidbody* resolved = dynamic_pptr_cast<Rigidbody*>(body);
        // A reference that does not resolve yet is stored all the same; one to the own body is
        // refused with an error and the previous connection stays.
        if (resolved != nullptr && resolved == GetOwnBody())
            ErrorString(kConnectToItself);
        else
            m_ConnectedBody = body;
    }
    // Create runs even when the reference is unchanged or refused. For a fixed joint with a kit
    // joint in place, it swaps the actors instead of building another.
    if (GetGameObjectPtr() != nullptr && IsActive())
        Create();
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    ApplySetupAxesToDesc(kChangeAxis);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    ApplySetupAxesToDesc(kChangeAnchor);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    // While auto-configuration is on, the next frame set-up overwrites this value.
    m_ConnectedAnchor = anchor;
    ApplySetupAxesToDesc(kChangeAnchor);
}

void Joint::SetAutoConfigureConnectedAnchor(bool value)
{
    m_AutoConfigureConnectedAnchor = value;
    ApplySetupAxesToDesc(kChangeBoth);
}

void Joint::SetEnableCollision(bool value)
{
    m_EnableCollision = value;
    if (m_Joint != nullptr)
        m_Joint->setConstraintFlag(physx::PxConstraintFlag::eCOLLISION_ENABLED, value);
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    // The kit takes force and torque in one call, so the unchanged one is passed along with the
    // new one.
    if (m_Joint != nullptr)
        m_Joint->setBreakForce(ToNovodexInfinity(m_BreakForce), ToNovodexInfinity(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (m_Joint != nullptr)
        m_Joint->setBreakForce(ToNovodexInfinity(m_BreakForce), ToNovodexInfinity(m_BreakTorque));
}

void Joint::SetEnablePreprocessing(bool value)
{
    m_EnablePreprocessing = value;
    if (m_Joint == nullptr)
        return;
    m_Joint->setConstraintFlag(physx::PxConstraintFlag::eDISABLE_PREPROCESSING, !value);
    m_Joint->getConstraint()->setMinResponseThreshold(value ? 0.0f : 1e-8f);
}

void Joint::Reset()
{
    Component::Reset();
    m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    AABB bounds;
    // Puts the anchor at the top of the local bounds, on the object's y axis: a centre y of 0.5
    // and an extent y of 1 give (0, 1.5, 0). Without bounds the anchor stays at the origin.
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
        m_Anchor = Vector3f(0.0f, bounds.GetCenter().y + bounds.GetExtent().y, 0.0f);
    m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::CheckConsistency()
{
    Component::CheckConsistency();
    // Connected to its own body, or to an object that is no body: none.
    Object* named = InstanceIDToObject(m_ConnectedBody.GetInstanceID());
    Rigidbody* connected = dynamic_pptr_cast<Rigidbody*>(m_ConnectedBody);
    // A reference that resolves to no object at all is kept; one that names an object of another
    // class is cleared.
    if ((connected != nullptr && connected == GetOwnBody()) || (named != nullptr && connected == nullptr))
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Component::AwakeFromLoad(mode);
    if (GetGameObjectPtr() != nullptr && IsActive())
        Create();
    else
        Cleanup();
}

void Joint::Cleanup()
{
    // Makes repeated calls harmless, as when Deactivate is followed by MainThreadCleanup.
    if (m_Joint == nullptr)
        return;
    m_Joint->release();
    m_Joint = nullptr;
    m_DidSetupAxes = false;
    // Bodies at rest under the joint would otherwise stay asleep and not react to its removal.
    // Bodies without an actor are left alone.
    Rigidbody* connected = GetConnectedBodyPtr();
    if (connected != nullptr && connected->GetActor() != nullptr)
        connected->WakeUp();
    Rigidbody* own = GetOwnBody();
    if (own != nullptr && own->GetActor() != nullptr)
        own->WakeUp();
}

void Joint::Deactivate(DeactivateOperation operation)
{
    Cleanup();
    Component::Deactivate(operation);
}

void Joint::MainThreadCleanup()
{
    // Comes before the base class cleanup because it still looks up the own body through the game
    // object.
    Cleanup();
    Component::MainThreadCleanup();
}
} // namespace Orvik

// ---- fixed joint

FixedJoint::FixedJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode) {}

FixedJoint::~FixedJoint() {}

template <class TransferFunction> void FixedJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    // Anchor and axis are not stored for this joint, so JointTransferPre is not used. The order of
    // the fields is the stored layout.
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    JointTransferPost(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)

Object* FixedJoint::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(FixedJoint, label)(label, mode);
}

void FixedJoint::RegisterClass()
{
    // Registers the base class first when needed, so the order in which the class callbacks run
    // does not matter.
    if (Object::ClassIDToRTTI(57) == nullptr)
        Joint::RegisterClass();
    Object::RegisterClass(138, 57, "FixedJoint", sizeof(FixedJoint), FixedJoint::PRODUCE, false, true);
}

void FixedJoint::Reset()
{
    Joint::Reset();
    // Undoes the anchor the base class places at the top of the bounds.
    m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
}

void FixedJoint::Create()
{
    if (m_Joint == nullptr)
    {
        physx::PxRigidActor* own = PrepareOwnActor();
        if (own == nullptr)
            return;
        // The frames passed here are placeholders: m_DidSetupAxes is false for a new kit joint, so
        // FinalizeCreate computes both.
        m_Joint = physx::PxFixedJointCreate(*GetDynamicsSDK(), own, physx::PxTransform(), GetConnectedActor(), physx::PxTransform());
    }
    FinalizeCreate(false);
}

void FixedJoint::ApplySetupAxesToDesc(int flags)
{
    // Without a kit joint nothing is lost: the setters have stored their values, and Create
    // computes the frames from them later.
    if (IsActiveWithJoint())
        SetupAxes(flags);
}

void RegisterClass_Joint()
{
    RegisterInitializeClassCallback(57, Orvik::Joint::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_FixedJoint()
{
    RegisterInitializeClassCallback(138, FixedJoint::RegisterClass, nullptr, nullptr, nullptr);
}
