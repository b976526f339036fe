/*
 * Keeps one Box2D body in step with its game object's Transform and with the component's stored
 * settings. Create builds the body from the serialized fields. Later setters write the field first
 * and then the live body, so the fields can rebuild a body at any time. The movement state turns a
 * requested target pose into a one-step velocity and holds the real velocity, gravity and damping
 * back until the move ends, so most motion code asks whether a move is pending. Transform changes
 * arrive as messages and are told apart from the physics manager's own writes. Cleanup takes
 * everything apart in a fixed order: colliders, collisions, joints, then the body.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kMaxValue = Rigidbody2D::kMaxValue;

// Infinity fails this test as well as NaN, so callers that clamp infinities test with isnan
// instead.
bool Finite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

b2Vec2 ToB2(const Vector2f& v)
{
    return b2Vec2(v.x, v.y);
}

Vector2f FromB2(const b2Vec2& v)
{
    return Vector2f(v.x, v.y);
}

// The joint components of a body's joints, gathered first: cleaning one up
// changes the body's joint list.
std::vector<Joint2D*> AttachedJoints(b2Body* body)
{
    std::vector<Joint2D*> joints;
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
    {
        // Library joints that have no component behind them are left out of the result.
        if (Joint2D* joint = Joint2D::FromLibraryJoint(edge->joint))
            joints.push_back(joint);
    }
    return joints;
}

// A spring is defined by its frequency: the library's stiffness follows the
// masses of its bodies.
void InformJointsOfMassChange(b2Body* body)
{
    for (Joint2D* joint : AttachedJoints(body))
        joint->BodyMassChanged();
}

// A stored value brought into its range; NaN takes the fallback.
float Clamped(float value, float minimum, float maximum, float fallback)
{
    // Comparisons with NaN are false, so std::max and std::min would both hand it through; it has
    // to be caught first. Infinities need no such care and end at the nearer limit.
    if (std::isnan(value))
        return fallback;
    return std::min(std::max(value, minimum), maximum);
}

float FixedDeltaTime()
{
    const float dt = GetTimeManager().GetFixedDeltaTime();
    return dt > 0.0f ? dt : 0.02f;
}

// Sets the velocity and wakes the body when there is motion to carry out. A zero velocity leaves a
// sleeping body asleep, and a static body is not touched.
void SetBodyVelocity(b2Body& body, const b2Vec2& velocity)
{
    if (body.GetType() == b2_staticBody)
        return;
    if (velocity.x != 0.0f || velocity.y != 0.0f)
        body.SetAwake(true);
    body.SetLinearVelocity(velocity);
}

// The angular twin of SetBodyVelocity, in radians per second.
void SetBodyAngularVelocity(b2Body& body, float radians)
{
    if (body.GetType() == b2_staticBody)
        return;
    if (radians != 0.0f)
        body.SetAwake(true);
    body.SetAngularVelocity(radians);
}

// The receiver comes as a void pointer to a Component, so it is cast back to that type first and
// then down to Rigidbody2D; a direct cast would skip any offset between the two.
void OnTransformChangedHandler(void* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(static_cast<Orvik::Component*>(receiver))->TransformChanged(data.GetData<int>());
}

void OnAnimatorMoveBuiltinHandler(void* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(static_cast<Orvik::Component*>(receiver))->ApplyRootMotionBuiltin(data.GetData<RootMotionData*>());
}
} // namespace

// ---- the movement state

RigidbodyMovementState2D::RigidbodyMovementState2D(Rigidbody2D* owner)
    : m_ListNode(this), m_Owner(owner), m_PreviousPosition(0.0f, 0.0f, 0.0f), m_PreviousRotation(Quaternionf::identity()),
      m_LastWrittenPosition(0.0f, 0.0f, 0.0f), m_LastWrittenRotation(Quaternionf::identity()), m_CurrentPosition(0.0f, 0.0f, 0.0f),
      m_CurrentRotation(Quaternionf::identity()), m_SavedLinearVelocity(0.0f, 0.0f), m_SavedAngularVelocity(0.0f),
      m_WritingTransform(false), m_InterpolationValid(false), m_LinearMovePending(false), m_AngularMovePending(false)
{
}

// Turns the target into the velocity that covers the distance in one fixed step. From x = 1 to x =
// 1.5 with a step of 0.02 the body gets 0.5 / 0.02 = 25 units per second. The move stays pending
// until ResetLinearMoveState.
void RigidbodyMovementState2D::SetLinearMoveState(const Vector2f& target)
{
    b2Body* body = m_Owner->m_Body;
    if (body == nullptr || !Finite(target))
        return;
    const b2Vec2 velocity = (1.0f / FixedDeltaTime()) * (ToB2(target) - body->GetPosition());
    // A second request before the first has ended finds the move's own velocity in the body;
    // saving that would lose the real one, so the first saved value stays.
    if (!m_LinearMovePending)
        m_SavedLinearVelocity = FromB2(body->GetLinearVelocity());
    SetBodyVelocity(*body, velocity);
    // Gravity and damping would change the velocity during the step and the body would miss the
    // target.
    body->SetGravityScale(0.0f);
    body->SetLinearDamping(0.0f);
    m_LinearMovePending = true;
}

// Like the linear move, but along the shorter way round. The angle is in radians.
void RigidbodyMovementState2D::SetAngularMoveState(float angle)
{
    b2Body* body = m_Owner->m_Body;
    if (body == nullptr || !std::isfinite(angle))
        return;
    const float delta = angle - body->GetAngle();
    // Sine and cosine fold the difference into the range from -pi to pi. A body at 0 degrees asked
    // to reach 350 has a difference of 350, which becomes -10, so it turns back 10 degrees.
    const float wrapped = std::atan2(std::sin(delta), std::cos(delta));
    if (!m_AngularMovePending)
        m_SavedAngularVelocity = body->GetAngularVelocity();
    SetBodyAngularVelocity(*body, wrapped / FixedDeltaTime());
    body->SetAngularDamping(0.0f);
    m_AngularMovePending = true;
}

// Ends a linear move by giving back the velocity saved when it began. Gravity scale and damping
// are taken from the owner's fields, not from a saved copy, so values set during the move take
// effect here.
void RigidbodyMovementState2D::ResetLinearMoveState()
{
    b2Body* body = m_Owner->m_Body;
    if (body == nullptr)
        return;
    if (m_LinearMovePending)
    {
        m_LinearMovePending = false;
        SetBodyVelocity(*body, ToB2(m_SavedLinearVelocity));
    }
    body->SetGravityScale(m_Owner->m_GravityScale);
    body->SetLinearDamping(m_Owner->m_LinearDrag);
}

// The angular counterpart: saved spin first, then the damping from the owner's field.
void RigidbodyMovementState2D::ResetAngularMoveState()
{
    b2Body* body = m_Owner->m_Body;
    if (body == nullptr)
        return;
    if (m_AngularMovePending)
    {
        m_AngularMovePending = false;
        SetBodyAngularVelocity(*body, m_SavedAngularVelocity);
    }
    body->SetAngularDamping(m_Owner->m_AngularDrag);
}

// Makes the current pose the previous one. It has to run before a new current pose is stored, or
// both ends of the blend would hold the same pose.
void RigidbodyMovementState2D::SetInterpolationState()
{
    m_PreviousPosition = m_CurrentPosition;
    m_PreviousRotation = m_CurrentRotation;
    m_InterpolationValid = true;
}

// ---- the component

Rigidbody2D::Rigidbody2D(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Mass(1.0f), m_LinearDrag(0.0f), m_AngularDrag(0.05f), m_GravityScale(1.0f), m_FixedAngle(false),
      m_IsKinematic(false), m_Interpolate(kNoInterpolation2D), m_SleepingMode(kStartAwake2D), m_CollisionDetection(kDiscreteCollision2D),
      m_CustomCenterOfMassSet(false), m_CustomInertiaSet(false), m_CustomCenterOfMass(0.0f, 0.0f), m_CustomInertia(1.0f), m_Body(nullptr),
      m_UpdateNode(this), m_MovementState(this)
{
}

Rigidbody2D::~Rigidbody2D()
{
    // Does nothing when Deactivate has already released the body. The destroy operation makes
    // Cleanup tell the joints to forget.
    Cleanup(Orvik::kDeactivateDestroyComponent);
}

// The strings are the keys under which the values are stored, so renaming one breaks existing
// data. The custom centre of mass and inertia are not stored.
template <class TransferFunction> void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    // Five one-byte fields come just before; aligning pads the stream for whatever follows.
    transfer.Align();
    // Stored data may hold values out of range, so they are corrected before anything builds a
    // body from them.
    if constexpr (TransferFunction::IsReading())
        CheckConsistency();
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)

void Rigidbody2D::Reset()
{
    // Restores the constructor's defaults in the fields alone. A live body takes them over in
    // ApplyStoredValues.
    Component::Reset();
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = kNoInterpolation2D;
    m_SleepingMode = kStartAwake2D;
    m_CollisionDetection = kDiscreteCollision2D;
}

void Rigidbody2D::CheckConsistency()
{
    Component::CheckConsistency();
    // The lower limit on the mass matters most, because ComputeBodyMass divides by it.
    m_Mass = Clamped(m_Mass, kMinMass, kMaxValue, 1.0f);
    m_LinearDrag = Clamped(m_LinearDrag, 0.0f, kMaxValue, 0.0f);
    m_AngularDrag = Clamped(m_AngularDrag, 0.0f, kMaxValue, 0.05f);
    m_GravityScale = Clamped(m_GravityScale, -kMaxValue, kMaxValue, 1.0f);
    // The modes are unsigned, so one comparison with the last value is enough. An unknown mode
    // falls back to the default, not to the nearest valid one.
    if (m_Interpolate > kExtrapolate2D)
        m_Interpolate = kNoInterpolation2D;
    if (m_SleepingMode > kStartAsleep2D)
        m_SleepingMode = kStartAwake2D;
    if (m_CollisionDetection > kContinuousCollision2D)
        m_CollisionDetection = kDiscreteCollision2D;
}

Object* Rigidbody2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Rigidbody2D, label)(label, mode);
}

void Rigidbody2D::RegisterClass()
{
    // The base class, id 2, has to be registered before class 50 can name it as its parent.
    if (Object::ClassIDToRTTI(2) == nullptr)
        Component::RegisterClass();
    Object::RegisterClass(50, 2, "Rigidbody2D", sizeof(Rigidbody2D), PRODUCE, false, true);
}

void Rigidbody2D::InitializeClass()
{
    // Each handler is registered with the parameter type it reads from the message: an int mask
    // here, a root motion record below.
    Orvik::GameObject::RegisterMessageHandler(50, kTransformChanged, OnTransformChangedHandler, kMessageParamInt);
    Orvik::GameObject::RegisterMessageHandler(50, kAnimatorMoveBuiltin, OnAnimatorMoveBuiltinHandler, kMessageParamRootMotion);
}

void RegisterClass_Rigidbody2D()
{
    RegisterInitializeClassCallback(50, Rigidbody2D::RegisterClass, Rigidbody2D::InitializeClass, nullptr, nullptr);
}

// ---- life

void Rigidbody2D::Create()
{
    // Safe to call again: an existing body is kept. The body starts without fixtures; attaching
    // colliders is left to the callers and the colliders.
    b2World* world = GetPhysicsWorld2D();
    // A game object loaded without a Transform (damaged data) has no place for a body.
    if (m_Body != nullptr || world == nullptr || QueryTransform() == nullptr)
        return;
    b2BodyDef def;
    def.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    def.gravityScale = m_GravityScale;
    def.fixedRotation = m_FixedAngle;
    def.bullet = m_CollisionDetection == kContinuousCollision2D;
    def.allowSleep = m_SleepingMode != kNeverSleep2D;
    def.awake = m_SleepingMode != kStartAsleep2D;
    def.enabled = true;
    // ComputeBodyMass and other code find the component through this pointer, so it has to be in
    // place before the mass is computed below.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // For an inactive object no pose is read and the body keeps the definition's default, the
    // origin with angle 0.
    if (IsActive())
    {
        Transform& transform = GetTransform();
        const Vector3f position = transform.GetPosition();
        const Quaternionf rotation = transform.GetRotation();
        const float angle = AngleAboutZ2D(rotation);
        // The library refuses a pose that is not finite: such a transform
        // places the body at the origin, as a corrected body is.
        if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(angle))
        {
            def.position.Set(position.x, position.y);
            def.angle = angle;
        }
        // Recorded so that TransformChanged can tell a real move from a report of the same pose.
        m_MovementState.m_LastWrittenPosition = position;
        m_MovementState.m_LastWrittenRotation = rotation;
    }
    m_Body = world->CreateBody(&def);
    m_Body->ResetMassData();
    // The stored poses belong to an earlier body or to none, so there is nothing to blend from
    // yet.
    m_MovementState.m_InterpolationValid = false;
    if (Physics2DManager* manager = GetPhysicsManager2D())
        manager->AddRigidbodyUpdates(this);
}

void Rigidbody2D::Cleanup(Orvik::DeactivateOperation operation)
{
    // Without a body there is nothing to undo, which makes a second call harmless. That happens
    // when Deactivate is followed by the destructor.
    if (m_Body == nullptr)
        return;
    // The colliders on this body move to the next body up or to the ground
    // body (one that is inactive only lets its fixtures go).
    std::vector<Collider2D*> colliders;
    // Collected before anything is recreated, since recreating a collider removes fixtures from
    // the list being walked.
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        Collider2D* collider = GetFixtureCollider2D(fixture);
        // A collider can own several fixtures, such as the convex pieces of a polygon, but must be
        // recreated once.
        if (collider != nullptr && std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
            colliders.push_back(collider);
    }
    // Passing this component marks it as the body to leave out; a plain search upward could find
    // it again while it is being taken down.
    for (Collider2D* collider : colliders)
        collider->RecreateCollider(false, this);
    if (Physics2DManager* manager = GetPhysicsManager2D())
        manager->DestroyRigidbodyCollisions(this);
    // The joints on the body go first, so the library never destroys one
    // behind its component's back.
    const bool forget = operation == Orvik::kDeactivateDestroyComponent || operation == Orvik::kDeactivateDestroyHierarchy;
    for (Joint2D* joint : AttachedJoints(m_Body))
        joint->Cleanup(forget);
    if (b2World* world = GetPhysicsWorld2D())
        world->DestroyBody(m_Body);
    // Cleared even if the world is already gone, so no later call reaches a dead body.
    m_Body = nullptr;
    // The saved velocities belonged to the old body; a move left pending would be restored into
    // the next one.
    m_MovementState.m_LinearMovePending = false;
    m_MovementState.m_AngularMovePending = false;
    if (Physics2DManager* manager = GetPhysicsManager2D())
        manager->RemoveRigidbodyUpdates(this);
    else
    {
        // With no manager to do it, the list nodes are unlinked here, or a list would keep
        // pointing into this component.
        m_UpdateNode.RemoveFromList();
        m_MovementState.m_ListNode.RemoveFromList();
    }
}

void Rigidbody2D::Deactivate(Orvik::DeactivateOperation operation)
{
    // The body goes before the base class deactivates, while the component is still attached as
    // the joints and colliders expect.
    Cleanup(operation);
    Component::Deactivate(operation);
}

void Rigidbody2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Component::AwakeFromLoad(mode);
    // An inactive object gets no body here.
    if (IsActive() && m_Body == nullptr)
        Create();
    // After a load or a creation from code, the body has just been built from the fields. In the
    // other modes the fields may have changed under a live body, so they are pushed into it again.
    if ((mode & (kAwakeLoadedFromDisk | kAwakeCreatedFromCode)) == 0)
    {
        ApplyStoredValues();
        m_MovementState.m_InterpolationValid = false;
    }
    // Colliders already present on this object or below it may hang on another body, so they have
    // to look for their body again.
    if ((mode & kAwakeCreatedFromCode) != 0)
        InformCollidersOfNewBody();
}

// Pushes the fields into an existing body without rebuilding it. Two of the steps go through the
// public setters to get their side effects, such as stopping a body that becomes kinematic.
void Rigidbody2D::ApplyStoredValues()
{
    if (m_Body == nullptr)
        return;
    m_Body->ResetMassData();
    // A pending move needs gravity and damping at zero. The stored values are applied when the
    // move ends.
    if (!m_MovementState.m_LinearMovePending)
    {
        m_Body->SetLinearDamping(m_LinearDrag);
        m_Body->SetGravityScale(m_GravityScale);
        if (m_GravityScale != 0.0f)
            m_Body->SetAwake(true);
    }
    if (!m_MovementState.m_AngularMovePending)
        m_Body->SetAngularDamping(m_AngularDrag);
    SetIsKinematic(m_IsKinematic);
    m_Body->SetFixedRotation(m_FixedAngle);
    m_Body->SetBullet(m_CollisionDetection == kContinuousCollision2D);
    SetSleepMode(m_SleepingMode);
}

// Climbs from the object itself to the root and returns the nearest active body. With body A on
// the parent and body B above it, a child gets A, or B when A is to be ignored.
Rigidbody2D* Rigidbody2D::FindRigidbody(const Orvik::GameObject* gameObject, const Rigidbody2D* ignore)
{
    if (gameObject == nullptr)
        return nullptr;
    for (Transform* transform = &gameObject->GetTransform(); transform != nullptr; transform = transform->GetParent())
    {
        Rigidbody2D* body = transform->GetGameObject().QueryComponent<Rigidbody2D>();
        if (body != nullptr && body != ignore && body->GetGameObject().IsActive())
            return body;
    }
    return nullptr;
}

void Rigidbody2D::InformCollidersOfNewBody()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    // The walk uses its own stack instead of recursion, and gathers the colliders first so that
    // recreating them cannot disturb it.
    std::vector<Collider2D*> colliders;
    std::vector<Transform*> pending{&GetTransform()};
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        Orvik::GameObject& go = transform->GetGameObject();
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            Orvik::Component* component = go.GetComponentPtrAtIndex(i);
            // Disabled colliders are skipped, so a new body does not bring their fixtures to life.
            if (component != nullptr && component->IsDerivedFrom(CLASS_Collider2D) && static_cast<Collider2D*>(component)->GetEnabled())
                colliders.push_back(static_cast<Collider2D*>(component));
        }
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            pending.push_back(&transform->GetChild(i));
    }
    for (Collider2D* collider : colliders)
        collider->RecreateCollider(false, nullptr);
}

void Rigidbody2D::CorrectBodyState()
{
    if (m_Body == nullptr)
        return;
    // Brings a body back to a pose the library can work with: the origin, at rest. The joints are
    // remade afterwards because their anchors were set for the old pose.
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_Body->SetAngularVelocity(0.0f);
    }
    RecreateJoints();
}

// The shapes decide how the mass is spread, m_Mass decides how much there is. Shape masses 1 at x
// = 0 and 3 at x = 4 put the centre at 12 / 4 = 3, whatever m_Mass says.
void Rigidbody2D::ComputeBodyMass(b2Body* body, b2BodyMass* out)
{
    const Rigidbody2D* owner = reinterpret_cast<const Rigidbody2D*>(body->GetUserData().pointer);
    // Fixtures of trigger colliders add no mass.
    float mass = 0.0f;
    float inertia = 0.0f;
    b2Vec2 center(0.0f, 0.0f);
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->GetDensity() == 0.0f || fixture->IsSensor())
            continue;
        b2MassData data;
        fixture->GetMassData(&data);
        // Each fixture's inertia is about the body's origin, so the values can simply be added;
        // the shift to the common centre follows once that is known.
        mass += data.mass;
        center += data.mass * data.center;
        inertia += data.I;
    }
    if (mass > 0.0f)
        center *= 1.0f / mass;
    else
        mass = 1.0f;
    // A body without a component counts as mass 1.
    const float ownMass = owner != nullptr ? owner->m_Mass : 1.0f;
    out->mass = ownMass;
    out->invMass = 1.0f / ownMass;
    out->localCenter = center;
    if (body->IsFixedRotation())
    {
        // An inverse inertia of zero means that no torque can turn the body.
        out->I = 0.0f;
        out->invI = 0.0f;
    }
    else if (inertia > 0.0f)
    {
        // Moves the inertia from the origin to the centre of mass, then scales it to the body's
        // mass. A sum of 48 with shape mass 4 and the centre 3 away gives 48 - 4 * 9 = 12; with
        // m_Mass 2 that becomes 12 * 2 / 4 = 6.
        inertia -= mass * b2Dot(center, center);
        float I = inertia * (ownMass / mass);
        // A custom inertia replaces the result as it stands and is not scaled by the mass.
        if (owner != nullptr && owner->m_CustomInertiaSet)
            I = owner->m_CustomInertia;
        if (owner != nullptr && owner->m_CustomCenterOfMassSet)
            out->localCenter = ToB2(owner->m_CustomCenterOfMass);
        out->I = I;
        out->invI = I > 0.0f ? 1.0f / I : 0.0f;
    }
    else
    {
        // Without shapes that carry mass there is no inertia to derive; 1 lets torques still turn
        // the body.
        out->I = 1.0f;
        out->invI = 1.0f;
    }
}

// ---- properties

void Rigidbody2D::SetMass(float mass)
{
    // NaN leaves the old mass in place. Otherwise the order matters: field, body, then joints,
    // whose springs are worked out from the new masses.
    if (std::isnan(mass))
        return;
    m_Mass = Clamped(mass, kMinMass, kMaxValue, m_Mass);
    if (m_Body == nullptr)
        return;
    m_Body->ResetMassData();
    InformJointsOfMassChange(m_Body);
}

void Rigidbody2D::SetDrag(float drag)
{
    if (std::isnan(drag))
        return;
    m_LinearDrag = Clamped(drag, 0.0f, kMaxValue, m_LinearDrag);
    // During a move the damping stays at zero; ResetLinearMoveState applies the new value from the
    // field.
    if (m_Body != nullptr && !m_MovementState.m_LinearMovePending)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    if (std::isnan(drag))
        return;
    m_AngularDrag = Clamped(drag, 0.0f, kMaxValue, m_AngularDrag);
    // Held back during an angular move for the same reason as the linear drag.
    if (m_Body != nullptr && !m_MovementState.m_AngularMovePending)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    if (std::isnan(scale))
        return;
    m_GravityScale = Clamped(scale, -kMaxValue, kMaxValue, m_GravityScale);
    // A pending move runs without gravity and picks the new scale up when it ends.
    if (m_Body != nullptr && !m_MovementState.m_LinearMovePending)
    {
        m_Body->SetGravityScale(m_GravityScale);
        // A sleeping body would not notice the change and would hang where it is.
        if (m_GravityScale != 0.0f)
            m_Body->SetAwake(true);
    }
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    m_Body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    m_Body->SetAwake(true);
    // Changing the type makes the library recompute the mass, which the joint springs depend on.
    InformJointsOfMassChange(m_Body);
    if (kinematic)
    {
        // A body turned kinematic comes to rest, but a pending move is allowed to finish. For that
        // the saved velocity is zeroed, and the body stops when the move ends.
        if (m_MovementState.m_LinearMovePending)
            m_MovementState.m_SavedLinearVelocity = Vector2f(0.0f, 0.0f);
        else
            m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (m_MovementState.m_AngularMovePending)
            m_MovementState.m_SavedAngularVelocity = 0.0f;
        else
            m_Body->SetAngularVelocity(0.0f);
    }
}

void Rigidbody2D::SetFixedAngle(bool fixed)
{
    m_FixedAngle = fixed;
    // The library stops the spin and recomputes the mass data itself when this flag changes.
    if (m_Body != nullptr)
        m_Body->SetFixedRotation(fixed);
}

void Rigidbody2D::SetInterpolation(int mode)
{
    // The range is checked on the int, before narrowing: 257 cut to one byte would pass for mode
    // 1.
    m_Interpolate = static_cast<UInt8>(mode >= kNoInterpolation2D && mode <= kExtrapolate2D ? mode : kNoInterpolation2D);
    m_MovementState.m_InterpolationValid = false;
}

void Rigidbody2D::SetSleepMode(int mode)
{
    m_SleepingMode = static_cast<UInt8>(mode >= kNeverSleep2D && mode <= kStartAsleep2D ? mode : kStartAwake2D);
    if (m_Body == nullptr)
        return;
    // Starting awake and starting asleep differ in Create alone; for an existing body both just
    // permit sleep.
    if (m_SleepingMode == kNeverSleep2D)
    {
        m_Body->SetSleepingAllowed(false);
        m_Body->SetAwake(true);
    }
    else
        m_Body->SetSleepingAllowed(true);
}

void Rigidbody2D::SetCollisionDetectionMode(int mode)
{
    // Anything but the continuous mode counts as discrete.
    m_CollisionDetection = static_cast<UInt8>(mode == kContinuousCollision2D ? kContinuousCollision2D : kDiscreteCollision2D);
    if (m_Body != nullptr)
        m_Body->SetBullet(m_CollisionDetection == kContinuousCollision2D);
}

Vector2f Rigidbody2D::GetCenterOfMass() const
{
    // In the body's frame; zero when there is no body.
    return m_Body != nullptr ? FromB2(m_Body->GetLocalCenter()) : Vector2f(0.0f, 0.0f);
}

void Rigidbody2D::SetCenterOfMass(const Vector2f& center)
{
    // Needs a body, but the value lives in the component and applies to later bodies too.
    if (m_Body == nullptr || !Finite(center))
        return;
    m_CustomCenterOfMass = center;
    m_CustomCenterOfMassSet = true;
    m_Body->ResetMassData();
}

Vector2f Rigidbody2D::GetWorldCenterOfMass() const
{
    return m_Body != nullptr ? FromB2(m_Body->GetWorldCenter()) : Vector2f(0.0f, 0.0f);
}

float Rigidbody2D::GetInertia() const
{
    if (m_Body == nullptr)
        return 0.0f;
    if (m_CustomInertiaSet)
        return m_CustomInertia;
    // The library reports inertia about the origin; the body's is about its centre.
    b2MassData data;
    m_Body->GetMassData(&data);
    // The same shift as in ComputeBodyMass: 48 with mass 4 and the centre 3 away gives 12.
    return data.I - data.mass * b2Dot(data.center, data.center);
}

void Rigidbody2D::SetInertia(float inertia)
{
    if (m_Body == nullptr || std::isnan(inertia))
        return;
    // An infinite value ends at the upper limit; NaN was turned away above.
    m_CustomInertia = Clamped(inertia, kMinMass, kMaxValue, m_CustomInertia);
    m_CustomInertiaSet = true;
    m_Body->ResetMassData();
}

bool Rigidbody2D::GetSimulated() const
{
    // The state lives in the body and not in a field, and Create starts a new body enabled.
    return m_Body != nullptr && m_Body->IsEnabled();
}

void Rigidbody2D::SetSimulated(bool simulated)
{
    if (m_Body != nullptr)
        m_Body->SetEnabled(simulated);
}

// ---- pose and motion

Vector2f Rigidbody2D::GetPosition() const
{
    // The body's pose takes precedence; the Transform answers when there is no body.
    if (m_Body != nullptr)
        return FromB2(m_Body->GetPosition());
    const Vector3f position = GetTransform().GetPosition();
    return Vector2f(position.x, position.y);
}

float Rigidbody2D::GetRotation() const
{
    if (m_Body != nullptr)
        return m_Body->GetAngle() * kRadToDeg2D;
    return AngleAboutZ2D(GetTransform().GetRotation()) * kRadToDeg2D;
}

void Rigidbody2D::EndLinearMove()
{
    // The test matters: the reset would otherwise write gravity and damping into the body even
    // with no move to end.
    if (m_MovementState.m_LinearMovePending)
        m_MovementState.ResetLinearMoveState();
}

void Rigidbody2D::EndAngularMove()
{
    if (m_MovementState.m_AngularMovePending)
        m_MovementState.ResetAngularMoveState();
}

void Rigidbody2D::SetPosition(const Vector2f& position)
{
    // NaN is refused, while infinite coordinates are clamped to the limits below.
    if (m_Body == nullptr || std::isnan(position.x) || std::isnan(position.y))
        return;
    const b2Vec2 p(Clamped(position.x, -kMaxValue, kMaxValue, 0.0f), Clamped(position.y, -kMaxValue, kMaxValue, 0.0f));
    m_Body->SetTransform(p, m_Body->GetAngle());
    m_Body->SetAwake(true);
    // A pending move aimed at its target from the old place. Left running, its velocity would
    // carry the body away from the new one.
    EndLinearMove();
    // Blending across the jump would show the body sliding between the two places.
    m_MovementState.m_InterpolationValid = false;
}

void Rigidbody2D::SetRotation(float degrees)
{
    if (m_Body == nullptr || std::isnan(degrees))
        return;
    // Clamped in degrees, then converted, since the body works in radians.
    const float angle = Clamped(degrees, -kMaxValue, kMaxValue, 0.0f) * kDegToRad2D;
    m_Body->SetTransform(m_Body->GetPosition(), angle);
    m_Body->SetAwake(true);
    EndAngularMove();
    m_MovementState.m_InterpolationValid = false;
}

void Rigidbody2D::MovePosition(const Vector2f& target)
{
    // Nothing moves yet: the body travels during the next step, meeting other bodies on the way,
    // unlike with SetPosition. A missing body or a target that is not finite is handled inside.
    m_MovementState.SetLinearMoveState(target);
}

void Rigidbody2D::MoveRotation(float degrees)
{
    if (std::isfinite(degrees))
        m_MovementState.SetAngularMoveState(degrees * kDegToRad2D);
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f(0.0f, 0.0f);
    // During a move the body's velocity is the temporary one. A body travelling at 2 and sent to a
    // target at 25 still reports 2.
    return m_MovementState.m_LinearMovePending ? m_MovementState.m_SavedLinearVelocity : FromB2(m_Body->GetLinearVelocity());
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body == nullptr || !Finite(velocity))
        return;
    // Writing to the body now would spoil the move, so the new velocity waits in the saved slot
    // and takes over at its end.
    if (m_MovementState.m_LinearMovePending)
        m_MovementState.m_SavedLinearVelocity = velocity;
    else
        SetBodyVelocity(*m_Body, ToB2(velocity));
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0.0f;
    // Saved and live values are both in radians per second; the conversion covers either.
    return (m_MovementState.m_AngularMovePending ? m_MovementState.m_SavedAngularVelocity : m_Body->GetAngularVelocity()) * kRadToDeg2D;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body == nullptr || !std::isfinite(degreesPerSecond))
        return;
    const float radians = degreesPerSecond * kDegToRad2D;
    // Same rule as SetVelocity: a pending turn keeps its speed and the new value follows it.
    if (m_MovementState.m_AngularMovePending)
        m_MovementState.m_SavedAngularVelocity = radians;
    else
        SetBodyAngularVelocity(*m_Body, radians);
}

bool Rigidbody2D::IsSleeping() const
{
    // A component without a body does not count as sleeping.
    return m_Body != nullptr && !m_Body->IsAwake();
}

void Rigidbody2D::SetSleeping(bool sleeping)
{
    // Putting a body to sleep also clears its velocities and forces in the library.
    if (m_Body != nullptr)
        m_Body->SetAwake(!sleeping);
}

// ---- forces

void Rigidbody2D::AddForce(const Vector2f& force, int mode)
{
    // Forces act on dynamic bodies alone; kinematic ones ignore them.
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody || !Finite(force))
        return;
    m_Body->SetAwake(true);
    if (!m_Body->IsAwake())
        return;
    // An impulse changes the velocity at once, a force over the step. On a mass of 2, an impulse
    // of 10 adds 5 to the speed; a force of 10 over 0.02 seconds adds 0.1.
    if (mode == kImpulse2D)
        m_Body->ApplyLinearImpulseToCenter(ToB2(force), true);
    else
        m_Body->ApplyForceToCenter(ToB2(force), true);
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, int mode)
{
    if (m_Body == nullptr || !Finite(force))
        return;
    // The force is given in the body's frame and turned into the world's: on a body rotated by 90
    // degrees, (1, 0) pushes along (0, 1). AddForce checks the body type.
    AddForce(FromB2(m_Body->GetWorldVector(ToB2(force))), mode);
}

void Rigidbody2D::AddForceAtPosition(const Vector2f& force, const Vector2f& position, int mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody || !Finite(force) || !Finite(position))
        return;
    m_Body->SetAwake(true);
    if (!m_Body->IsAwake())
        return;
    // The position is a world point. Away from the centre of mass, the push also turns the body.
    if (mode == kImpulse2D)
        m_Body->ApplyLinearImpulse(ToB2(force), ToB2(position), true);
    else
        m_Body->ApplyForce(ToB2(force), ToB2(position), true);
}

void Rigidbody2D::AddTorque(float torque, int mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody || !std::isfinite(torque))
        return;
    m_Body->SetAwake(true);
    if (!m_Body->IsAwake())
        return;
    // The angular form of the same choice: an impulse changes the spin at once, a torque over the
    // step.
    if (mode == kImpulse2D)
        m_Body->ApplyAngularImpulse(torque, true);
    else
        m_Body->ApplyTorque(torque, true);
}

// ---- frames

Vector2f Rigidbody2D::GetPoint(const Vector2f& point) const
{
    // From world space into the body's frame; GetRelativePoint goes the other way.
    return m_Body != nullptr ? FromB2(m_Body->GetLocalPoint(ToB2(point))) : Vector2f(0.0f, 0.0f);
}

Vector2f Rigidbody2D::GetRelativePoint(const Vector2f& point) const
{
    return m_Body != nullptr ? FromB2(m_Body->GetWorldPoint(ToB2(point))) : Vector2f(0.0f, 0.0f);
}

Vector2f Rigidbody2D::GetVector(const Vector2f& vector) const
{
    // A direction is rotated but not shifted, so the body's position plays no part.
    return m_Body != nullptr ? FromB2(m_Body->GetLocalVector(ToB2(vector))) : Vector2f(0.0f, 0.0f);
}

Vector2f Rigidbody2D::GetRelativeVector(const Vector2f& vector) const
{
    return m_Body != nullptr ? FromB2(m_Body->GetWorldVector(ToB2(vector))) : Vector2f(0.0f, 0.0f);
}

Vector2f Rigidbody2D::GetPointVelocity(const Vector2f& point) const
{
    // The body's velocity plus the part due to its spin. At rest but spinning at 2 radians per
    // second, a world point 3 to the right of the centre moves at (0, 6).
    return m_Body != nullptr ? FromB2(m_Body->GetLinearVelocityFromWorldPoint(ToB2(point))) : Vector2f(0.0f, 0.0f);
}

Vector2f Rigidbody2D::GetRelativePointVelocity(const Vector2f& point) const
{
    // The same, for a point given in the body's frame.
    return m_Body != nullptr ? FromB2(m_Body->GetLinearVelocityFromLocalPoint(ToB2(point))) : Vector2f(0.0f, 0.0f);
}

// ---- messages

void Rigidbody2D::TransformChanged(int mask)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = GetPhysicsManager2D();
    // The manager turns these messages off while it writes poses itself, so a message arriving in
    // that state comes from its own writing.
    const bool managerWriting = manager != nullptr && !manager->GetTransformMessageEnabled();
    if (managerWriting)
    {
        // The change is this body's own pose coming back; feeding it in again would disturb the
        // simulation.
        if (m_MovementState.m_WritingTransform)
            return;
        // An awake body that is not kinematic follows the simulation, not a parent moved by the
        // writing.
        if (m_Body->GetType() != b2_kinematicBody && m_Body->IsAwake())
            return;
    }
    if ((mask & 0x20) != 0 && manager != nullptr)
        manager->AddRigidbodyUpdates(this);

    Transform& transform = GetTransform();
    const Vector3f position = transform.GetPosition();
    const Quaternionf rotation = transform.GetRotation();
    const bool positionBit = (mask & 1) != 0;
    const bool rotationBit = (mask & 2) != 0;
    bool moved = positionBit;
    // With interpolation running, a position within 0.0001 of the last written one is no move:
    // 5.00005 after 5 is ignored, 5.01 is not. This keeps a blended pose from being forced into
    // the body.
    if (moved && m_MovementState.m_InterpolationValid && m_Interpolate == kInterpolate2D)
        moved = std::fabs(position.x - m_MovementState.m_LastWrittenPosition.x) > 0.0001f ||
                std::fabs(position.y - m_MovementState.m_LastWrittenPosition.y) > 0.0001f;
    if (positionBit || rotationBit)
    {
        const float angle = AngleAboutZ2D(rotation);
        // A pose that is not finite never reaches the library.
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(angle))
            return;
        m_MovementState.m_CurrentPosition = position;
        m_MovementState.m_CurrentRotation = rotation;
        m_MovementState.m_LastWrittenPosition = position;
        m_MovementState.m_LastWrittenRotation = rotation;
        // The part that was not reported keeps the body's own value, so a pure rotation does not
        // pull the body to the Transform's position.
        const b2Vec2 target = positionBit ? b2Vec2(position.x, position.y) : m_Body->GetPosition();
        const float targetAngle = rotationBit ? angle : m_Body->GetAngle();
        if (rotationBit || moved)
        {
            m_Body->SetTransform(target, targetAngle);
            m_Body->SetAwake(true);
        }
        // A change from outside the manager overrides pending moves and breaks the blend; the
        // manager's own writes must leave both alone.
        if (!managerWriting)
        {
            if (moved)
                m_MovementState.m_InterpolationValid = false;
            if (positionBit)
                EndLinearMove();
            if (rotationBit)
                EndAngularMove();
        }
    }
    // Position, rotation or scale: the joints take the bodies' new frames.
    if ((mask & (1 | 2 | 8)) != 0)
        RecreateJoints();
}

void Rigidbody2D::RecreateJoints()
{
    if (m_Body == nullptr)
        return;
    // Joints forget their state when the world is not playing.
    const bool forget = !IsWorldPlaying();
    for (Joint2D* joint : AttachedJoints(m_Body))
        joint->ReCreate(forget);
}

void Rigidbody2D::ApplyRootMotionBuiltin(RootMotionData* data)
{
    // A record already applied by another receiver is left alone. The mark is set at the very end,
    // so a rejected record stays open.
    if (m_Body == nullptr || data == nullptr || data->didApply)
        return;
    const Vector3f delta = data->deltaPosition;
    const float targetAngle = AngleAboutZ2D(data->targetRotation);
    // A record that is not finite moves nothing.
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y) || !std::isfinite(delta.z) || !std::isfinite(targetAngle) ||
        !std::isfinite(data->gravityWeight))
        return;
    // Forces and the blending below do not suit a kinematic body, so it is placed directly: the
    // position by the step's delta, the angle by its absolute target.
    if (m_Body->GetType() == b2_kinematicBody)
        m_Body->SetTransform(m_Body->GetPosition() + b2Vec2(delta.x, delta.y), targetAngle);
    else
    {
        // The velocity in the transform's frame: the animation's along x and
        // z, along y a blend of the fall and the animation by the gravity weight.
        const Quaternionf rotation = GetTransform().GetRotation();
        const Quaternionf inverse = Inverse(rotation);
        // Through GetVelocity, so a pending linear move does not pass its temporary velocity into
        // the blend.
        const Vector2f current = GetVelocity();
        const Vector3f wanted = delta * GetTimeManager().GetInvDeltaTime();
        const Vector3f localWanted = RotateVectorByQuat(inverse, wanted);
        const Vector3f localCurrent = RotateVectorByQuat(inverse, Vector3f(current.x, current.y, 0.0f));
        const float weight = data->gravityWeight;
        // Weight 1 keeps the body's own fall, weight 0 takes the animation's. With weight 0.25, a
        // fall of -4 and an animation speed of 2 give -1 + 1.5 = 0.5.
        const Vector3f localVelocity(localWanted.x, weight * localCurrent.y + (1.0f - weight) * localWanted.y, localWanted.z);
        if (m_GravityScale > 0.0f && m_Body->GetType() == b2_dynamicBody)
        {
            const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
            const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f);
            // Cancels the share of gravity that the animation replaces. With weight 0, scale 1,
            // mass 2 and gravity -9.81 the force is 19.62 upward, which holds the body up fully;
            // with weight 1 it is zero.
            const float scale = -(1.0f - weight) * m_GravityScale * m_Mass;
            m_Body->ApplyForceToCenter(b2Vec2(gravity.x * scale, gravity.y * scale), true);
        }
        const Vector3f velocity = RotateVectorByQuat(rotation, localVelocity);
        // Finite inputs can still overflow in the products above, so the result is tested again.
        if (std::isfinite(velocity.x) && std::isfinite(velocity.y))
            SetBodyVelocity(*m_Body, b2Vec2(velocity.x, velocity.y));
        // The turn is made as a one-step move, so it passes through the simulation.
        m_MovementState.SetAngularMoveState(targetAngle);
    }
    // A zero velocity and a zero turn do not wake the body by themselves.
    m_Body->SetAwake(true);
    data->didApply = true;
}
