/*
 * Keeps one library joint per component in step with the component's state. Waking, joining the
 * manager and the property setters run Cleanup and then, if the object is active and the component
 * enabled, the concrete class's Create. Create is expected to fill in its own definition and hand
 * it to FinalizeCreateJoint, which adds the bodies and stores the result in m_Joint. Because
 * m_Joint is simply overwritten there, Cleanup has to come before any Create. AnchoredJoint2D adds
 * two anchors, which are stored unscaled and scaled by ConvertAnchors.
 */
#include "Runtime/Physics2D/Joint2D.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool IsFiniteAnchor(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

float SuspensionAngleFromAxis2D(const Vector2f& axis)
{
    // atan2 would pass a NaN on into the angle. The axis (0, 1) gives pi/2, which becomes 90
    // degrees, and (1, 1) gives 45; a zero axis gives 0.
    if (!std::isfinite(axis.x) || !std::isfinite(axis.y))
        return 90.0f;
    return std::atan2(axis.y, axis.x) * 0.5f / 3.1415927f * 360.0f;
}

// The library derives the spring from the bodies' reduced mass, so the result is stale once either
// mass changes. Two bodies of mass 2 at 1 Hz and ratio 0.5 have a reduced mass of 1, giving a
// stiffness of about 39.5 and a damping of about 6.28.
void SpringStiffness2D(float frequency, float dampingRatio, const b2Body* bodyA, const b2Body* bodyB, float& stiffness, float& damping)
{
    stiffness = 0.0f;
    damping = 0.0f;
    // Written as a negated comparison so that a NaN frequency is also turned away.
    if (!(frequency > 0.0f) || !std::isfinite(frequency) || bodyA == nullptr || bodyB == nullptr)
        return;
    // A negative ratio would feed energy into the spring.
    const float ratio = std::isfinite(dampingRatio) && dampingRatio > 0.0f ? dampingRatio : 0.0f;
    b2LinearStiffness(stiffness, damping, frequency, ratio, bodyA, bodyB);
    // A finite but huge frequency can still overflow, since it is squared: 1e20 Hz exceeds the
    // float range. Both values are cleared together, leaving no spring.
    if (!std::isfinite(stiffness) || !std::isfinite(damping))
    {
        stiffness = 0.0f;
        damping = 0.0f;
    }
}

// ---- Joint2D

Joint2D::Joint2D(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_CollideConnected(false), m_Joint(nullptr) {}

Joint2D::~Joint2D()
{
    if (m_Joint == nullptr)
        return;
    // Only a joint the current world still holds for this component: a world
    // deleted before its components took its joints with it.
    b2World* world = GetPhysicsWorld2D();
    if (world == nullptr || world->IsLocked())
        return;
    // m_Joint may point into a world that is gone, so it is only compared with the live joints and
    // not dereferenced. The user data must match too, because a new joint of another component can
    // sit at the same address.
    for (b2Joint* joint = world->GetJointList(); joint != nullptr; joint = joint->GetNext())
    {
        if (joint == m_Joint && FromLibraryJoint(joint) == this)
        {
            world->DestroyJoint(joint);
            // The joint's memory is released by now, so the loop must not go on to read its next
            // pointer.
            break;
        }
    }
    m_Joint = nullptr;
}

template <class TransferFunction> void Joint2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_CollideConnected, "m_CollideConnected");
    // The single bool leaves the stream unaligned; the padding puts the reference after it back on
    // a boundary.
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

IMPLEMENT_OBJECT_SERIALIZE(Joint2D)

void Joint2D::RegisterClass()
{
    if (Object::ClassIDToRTTI(8) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(230, 8, "Joint2D", sizeof(Joint2D), nullptr, true, false);
}

void RegisterClass_Joint2D()
{
    RegisterInitializeClassCallback(230, Joint2D::RegisterClass, nullptr, nullptr, nullptr);
}

Joint2D* Joint2D::FromLibraryJoint(const b2Joint* joint)
{
    return reinterpret_cast<Joint2D*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
}

bool Joint2D::IsActiveAndEnabledObject() const
{
    return GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled();
}

void Joint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // A component added from code is reset after it joined its object, which
    // took the joint made then: its wake from code makes it again.
    if (mode != kDefaultAwakeFromLoad && (mode & kAwakeCreatedFromCode) == 0)
        return;
    Cleanup(false);
    if (IsActiveAndEnabledObject())
        Create();
}

void Joint2D::AddToManager()
{
    Cleanup(false);
    if (IsActiveAndEnabledObject())
        Create();
}

void Joint2D::RemoveFromManager()
{
    Cleanup(false);
}

void Joint2D::Deactivate(Orvik::DeactivateOperation operation)
{
    // Only destruction forgets carried state; a plain deactivation keeps it for the joint made on
    // the next activation.
    Cleanup(operation == Orvik::kDeactivateDestroyComponent || operation == Orvik::kDeactivateDestroyHierarchy);
    Behaviour::Deactivate(operation);
}

// An inactive or disabled component loses its joint here and gets none until it wakes again.
void Joint2D::ReCreate(bool forget)
{
    Cleanup(forget);
    if (IsActiveAndEnabledObject())
        Create();
}

void Joint2D::SetConnectedBody(PPtr<Rigidbody2D> body)
{
    m_ConnectedRigidBody = body;
    // State carried over from the old pair of bodies is dropped, as it does not describe the new
    // pair.
    ReCreate(true);
}

void Joint2D::SetCollideConnected(bool collide)
{
    m_CollideConnected = collide;
    // The library reads the collide flag only when a joint is made, so a change needs a new joint.
    ReCreate(false);
}

// The base ignores the flag, which matters only to overrides that carry state. Repeated calls are
// harmless, as a null m_Joint returns at once.
void Joint2D::Cleanup(bool)
{
    if (m_Joint == nullptr)
        return;
    if (b2World* world = GetPhysicsWorld2D())
        world->DestroyJoint(m_Joint);
    // Cleared even without a world, since a deleted world took its joints with it.
    m_Joint = nullptr;
}

void Joint2D::Reset()
{
    Behaviour::Reset();
    Cleanup(true);
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_CollideConnected = false;
}

Rigidbody2D* Joint2D::ResolveConnectedBody() const
{
    if (m_ConnectedRigidBody.GetInstanceID() == 0)
        return nullptr;
    Object* object = InstanceIDToObject(m_ConnectedRigidBody.GetInstanceID());
    // A reference to anything but a 2D body (damaged data) connects nothing.
    if (object == nullptr || !object->IsDerivedFrom(CLASS_Rigidbody2D))
        return nullptr;
    return static_cast<Rigidbody2D*>(object);
}

// A reference that is set but does not resolve passes this check, and FetchBodyB then ties the
// joint to the ground body. Only a connected body that resolves to an inactive object blocks
// creation.
bool Joint2D::MayCreate() const
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return false;
    if (m_ConnectedRigidBody.GetInstanceID() != 0)
    {
        const Rigidbody2D* connected = ResolveConnectedBody();
        if (connected != nullptr && (connected->GetGameObjectPtr() == nullptr || !connected->GetGameObject().IsActive()))
            return false;
    }
    return true;
}

b2Body* Joint2D::FetchBodyA() const
{
    Rigidbody2D* body = GetGameObject().QueryComponent<Rigidbody2D>();
    if (body == nullptr)
        return nullptr;
    // Asks for the library body before reading it, so the joint does not depend on which component
    // woke first.
    body->Create();
    return body->GetBody();
}

b2Body* Joint2D::FetchBodyB() const
{
    if (Rigidbody2D* connected = ResolveConnectedBody())
    {
        connected->Create();
        return connected->GetBody();
    }
    return GetPhysicsGroundBody2D();
}

// Every early return leaves m_Joint untouched, so it stays null after a Cleanup.
void Joint2D::FinalizeCreateJoint(b2JointDef* definition)
{
    b2World* world = GetPhysicsWorld2D();
    if (world == nullptr || GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    b2Body* bodyA = FetchBodyA();
    b2Body* bodyB = FetchBodyB();
    // Without its own body (only damaged data lacks it) the joint has none.
    if (bodyA == nullptr || bodyB == nullptr)
        return;
    // Happens when the connected body is the one on this same game object; the library asserts on
    // such a pair.
    if (bodyA == bodyB)
    {
        DebugStringToFile(Format("Cannot create 2D joint on '%s' as it connects to itself.\n", GetGameObject().GetName()).c_str(), 0,
                          __FILE__, __LINE__, kScriptingWarning, GetInstanceID());
        return;
    }
    definition->bodyA = bodyA;
    definition->bodyB = bodyB;
    definition->collideConnected = m_CollideConnected;
    // FromLibraryJoint reads this pointer back, and the destructor relies on it to recognise its
    // own joint.
    definition->userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Joint = world->CreateJoint(definition);
    // A sleeping body would not respond to the new constraint until something else woke it.
    bodyA->SetAwake(true);
    bodyB->SetAwake(true);
}

// ---- AnchoredJoint2D

AnchoredJoint2D::AnchoredJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Joint2D(label, mode), m_Anchor(0.0f, 0.0f), m_ConnectedAnchor(0.0f, 0.0f)
{
}

AnchoredJoint2D::~AnchoredJoint2D() = default;

template <class TransferFunction> void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Joint2D::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kTransferUsingFlowMappingStyle);
}

IMPLEMENT_OBJECT_SERIALIZE(AnchoredJoint2D)

void AnchoredJoint2D::RegisterClass()
{
    if (Object::ClassIDToRTTI(230) == nullptr)
        Joint2D::RegisterClass();
    Object::RegisterClass(229, 230, "AnchoredJoint2D", sizeof(AnchoredJoint2D), nullptr, true, false);
}

void RegisterClass_AnchoredJoint2D()
{
    RegisterInitializeClassCallback(229, AnchoredJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}

void AnchoredJoint2D::CheckConsistency()
{
    Joint2D::CheckConsistency();
    // One bad component resets the whole anchor, so (NaN, 2) becomes (0, 0).
    if (!IsFiniteAnchor(m_Anchor))
        m_Anchor = Vector2f(0.0f, 0.0f);
    if (!IsFiniteAnchor(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::Reset()
{
    Joint2D::Reset();
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    // Without a live joint the value is just stored, and the next Create picks it up.
    if (m_Joint != nullptr)
        ReCreate(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (m_Joint != nullptr)
        ReCreate(false);
}

// Library bodies carry no scale, so it is multiplied in here: an anchor of (0.5, 1) under a scale
// of (2, 3) becomes (1, 3). A later change of scale reaches the joint only when the anchors are
// converted again.
void AnchoredJoint2D::ConvertAnchors(b2Vec2& localAnchorA, b2Vec2& localAnchorB) const
{
    const Vector3f scaleA = GetTransform().GetWorldScaleLossy();
    Vector3f scaleB(1.0f, 1.0f, 1.0f);
    if (const Rigidbody2D* connected = ResolveConnectedBody())
        scaleB = connected->GetTransform().GetWorldScaleLossy();
    localAnchorA = b2Vec2(m_Anchor.x * scaleA.x, m_Anchor.y * scaleA.y);
    localAnchorB = b2Vec2(m_ConnectedAnchor.x * scaleB.x, m_ConnectedAnchor.y * scaleB.y);
}
