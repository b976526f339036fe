/*
 * Implements four effectors that act on the bodies touching their colliders. The area, point and
 * surface types walk the base's contact list in their step update and apply forces, drag or
 * impulses; the platform type changes the contact itself, switching it off or altering its
 * friction and restitution. Setters and the check after loading bring numbers into the same
 * ranges, so the physics code works with bounded values. Shared helpers turn the contact normal to
 * the effector's side and find shape centres and point velocities.
 */
#include "Runtime/Physics2D/Effectors2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The bound for magnitudes, variations, speeds and drags; an infinite input ends up here instead
// of reaching the solver.
constexpr float kMaxEffectorValue = 1000000.0f;
// Serves two purposes: a distance below it counts as having no direction, and it gives the
// platform's side band some width when the variance is 0.
constexpr float kEffectorEpsilon = 1.1920929e-7f;

// A value brought into its range; NaN takes the fallback.
float EffectorClamped(float value, float minimum, float maximum, float fallback)
{
    // NaN must be caught first, since comparisons with it are false and it would pass through both
    // max and min unchanged.
    if (std::isnan(value))
        return fallback;
    return std::min(std::max(value, minimum), maximum);
}

// A setter's value in its range; NaN changes nothing.
void EffectorStore(float& field, float value, float minimum, float maximum)
{
    // A setter has a good old value to keep, whereas the check after loading has none and so takes
    // a fallback. Infinity isn't NaN and is clamped to a limit.
    if (!std::isnan(value))
        field = std::min(std::max(value, minimum), maximum);
}

b2Vec2 EffectorChildCenter(const b2Fixture& fixture, int child, const b2Transform& transform)
{
    b2AABB box;
    // The middle of the child's world-space bounding box, not its centre of mass: a box from (0,
    // 0) to (4, 2) gives (2, 1).
    fixture.GetShape()->ComputeAABB(&box, transform, child);
    return box.GetCenter();
}

// The contact's world manifold (zero without points) and its normal turned to
// point from the effector's collider to the other one.
b2Vec2 EffectorNormal(const Effector2D::EffectorContact& record, b2WorldManifold& manifold)
{
    const b2Fixture* a = record.contact->GetFixtureA();
    const b2Fixture* b = record.contact->GetFixtureB();
    // Initialize returns without writing anything when the contact has no points, so the fields
    // must be zeroed beforehand.
    manifold = b2WorldManifold{};
    manifold.Initialize(record.contact->GetManifold(), a->GetBody()->GetTransform(), a->GetShape()->m_radius, b->GetBody()->GetTransform(),
                        b->GetShape()->m_radius);
    return record.effectorIsFixtureA ? manifold.normal : -manifold.normal;
}

b2Vec2 EffectorPointVelocity(const b2Body& body, const b2Vec2& point)
{
    // Linear velocity plus the share from spin: at 2 rad/s, a point 1 to the right of the centre
    // of mass gains (0, 2).
    return body.GetLinearVelocity() + b2Cross(body.GetAngularVelocity(), point - body.GetWorldCenter());
}

template <class T> Object* ProduceEffector(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(T, label)(label, mode);
}

void RegisterEffector(int classID, const char* name, size_t size, Object* (*produce)(MemLabelId, ObjectCreationMode))
{
    // All four types share the abstract parent; whichever registers first brings it in.
    if (Object::ClassIDToRTTI(248) == nullptr)
        Effector2D::RegisterClass();
    Object::RegisterClass(classID, 248, name, size, produce, false, true);
}
} // namespace

void ApplyEffectorForce2D(b2Body& body, const b2Vec2& force, const b2Vec2& point)
{
    // Kinematic and static bodies don't respond to forces. For a dynamic body, the last argument
    // wakes it if it sleeps.
    if (body.GetType() != b2_dynamicBody)
        return;
    body.ApplyForce(force, point, true);
}

void ApplyEffectorDrag2D(b2Body& body, float drag, float angularDrag, float dt)
{
    // Kinematic bodies are slowed too, unlike with forces; just static ones are skipped.
    if (body.GetType() == b2_staticBody)
        return;
    // Dividing by 1 + drag * dt shrinks the velocity without ever reversing it, however large the
    // drag. With drag 5 and dt 0.02 the factor is 1 / 1.1, about 0.909.
    if (drag > 0.0f)
        body.SetLinearVelocity((1.0f / (1.0f + drag * dt)) * body.GetLinearVelocity());
    if (angularDrag > 0.0f)
        body.SetAngularVelocity(body.GetAngularVelocity() / (1.0f + angularDrag * dt));
}

// ---- area

AreaEffector2D::AreaEffector2D(MemLabelId label, ObjectCreationMode mode)
    : Effector2D(label, mode), m_ForceDirection(0.0f), m_ForceMagnitude(10.0f), m_ForceVariation(0.0f), m_Drag(0.0f), m_AngularDrag(0.0f),
      m_ForceTarget(kEffectorSelectRigidbody2D)
{
}

AreaEffector2D::~AreaEffector2D() = default;

template <class TransferFunction> void AreaEffector2D::Transfer(TransferFunction& transfer)
{
    Effector2D::Transfer(transfer);
    transfer.Transfer(m_ForceDirection, "m_ForceDirection");
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        CheckConsistency();
}

IMPLEMENT_OBJECT_SERIALIZE(AreaEffector2D)

Object* AreaEffector2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ProduceEffector<AreaEffector2D>(label, mode);
}

void AreaEffector2D::RegisterClass()
{
    RegisterEffector(249, "AreaEffector2D", sizeof(AreaEffector2D), PRODUCE);
}

void RegisterClass_AreaEffector2D()
{
    RegisterInitializeClassCallback(249, AreaEffector2D::RegisterClass, nullptr, nullptr, nullptr);
}

void AreaEffector2D::CheckConsistency()
{
    Effector2D::CheckConsistency();
    // Limits just short of a full turn in either direction. Larger angles are clamped, not
    // wrapped: 450 becomes 359.9999, not 90.
    m_ForceDirection = EffectorClamped(m_ForceDirection, -359.9999f, 359.9999f, 0.0f);
    m_ForceMagnitude = EffectorClamped(m_ForceMagnitude, -kMaxEffectorValue, kMaxEffectorValue, 10.0f);
    m_ForceVariation = EffectorClamped(m_ForceVariation, -kMaxEffectorValue, kMaxEffectorValue, 0.0f);
    m_Drag = EffectorClamped(m_Drag, 0.0f, kMaxEffectorValue, 0.0f);
    m_AngularDrag = EffectorClamped(m_AngularDrag, 0.0f, kMaxEffectorValue, 0.0f);
    // A loaded target beyond the last known choice falls back to the rigidbody.
    if (m_ForceTarget > kEffectorSelectCollider2D)
        m_ForceTarget = kEffectorSelectRigidbody2D;
}

void AreaEffector2D::Reset()
{
    Effector2D::Reset();
    m_ForceDirection = 0.0f;
    m_ForceMagnitude = 10.0f;
    m_ForceVariation = 0.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.0f;
    m_ForceTarget = kEffectorSelectRigidbody2D;
}

void AreaEffector2D::SetForceDirection(float degrees)
{
    EffectorStore(m_ForceDirection, degrees, -359.9999f, 359.9999f);
}
void AreaEffector2D::SetForceMagnitude(float magnitude)
{
    EffectorStore(m_ForceMagnitude, magnitude, -kMaxEffectorValue, kMaxEffectorValue);
}
void AreaEffector2D::SetForceVariation(float variation)
{
    EffectorStore(m_ForceVariation, variation, -kMaxEffectorValue, kMaxEffectorValue);
}
void AreaEffector2D::SetDrag(float drag)
{
    EffectorStore(m_Drag, drag, 0.0f, kMaxEffectorValue);
}
void AreaEffector2D::SetAngularDrag(float drag)
{
    EffectorStore(m_AngularDrag, drag, 0.0f, kMaxEffectorValue);
}

void AreaEffector2D::ContactUpdateCallback(float dt)
{
    // Drawn before the test for contacts, so the random sequence moves on by one in each update,
    // whether or not something is touching.
    const float r = m_Random.Next();
    const float theta = m_ForceDirection * kDegToRad2D;
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    if (m_Contacts.empty())
        return;
    // One magnitude serves all contacts of this step: with magnitude 10, variation 4 and r = 0.5
    // it is 12.
    const float g = m_ForceMagnitude + m_ForceVariation * r;
    // The direction is in world axes and ignores the effector's own rotation: 90 degrees with g =
    // 10 gives about (0, 10).
    const b2Vec2 force(c * g, s * g);
    // Works per contact, not per body: a body with two fixtures in the area has two records and
    // receives force and drag twice.
    for (const EffectorContact& record : m_Contacts)
    {
        b2Body& body = *record.otherBody;
        // A force at the shape's centre can also spin the body when that point lies off the centre
        // of mass; a force at the centre of mass can't.
        if (m_ForceTarget == kEffectorSelectCollider2D)
            ApplyEffectorForce2D(body, force, EffectorChildCenter(*record.otherFixture, record.otherChildIndex, body.GetTransform()));
        else
            ApplyEffectorForce2D(body, force, body.GetWorldCenter());
        ApplyEffectorDrag2D(body, m_Drag, m_AngularDrag, dt);
    }
}

// ---- point

PointEffector2D::PointEffector2D(MemLabelId label, ObjectCreationMode mode)
    : Effector2D(label, mode), m_ForceMagnitude(-10.0f), m_ForceVariation(0.0f), m_DistanceScale(1.0f), m_Drag(0.0f), m_AngularDrag(0.0f),
      m_ForceSource(kEffectorSelectRigidbody2D), m_ForceTarget(kEffectorSelectRigidbody2D), m_ForceMode(kEffectorForceConstant2D)
{
}

PointEffector2D::~PointEffector2D() = default;

template <class TransferFunction> void PointEffector2D::Transfer(TransferFunction& transfer)
{
    Effector2D::Transfer(transfer);
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_DistanceScale, "m_DistanceScale");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_ForceSource, "m_ForceSource");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    transfer.Transfer(m_ForceMode, "m_ForceMode");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        CheckConsistency();
}

IMPLEMENT_OBJECT_SERIALIZE(PointEffector2D)

Object* PointEffector2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ProduceEffector<PointEffector2D>(label, mode);
}

void PointEffector2D::RegisterClass()
{
    RegisterEffector(250, "PointEffector2D", sizeof(PointEffector2D), PRODUCE);
}

void RegisterClass_PointEffector2D()
{
    RegisterInitializeClassCallback(250, PointEffector2D::RegisterClass, nullptr, nullptr, nullptr);
}

void PointEffector2D::CheckConsistency()
{
    Effector2D::CheckConsistency();
    m_ForceMagnitude = EffectorClamped(m_ForceMagnitude, -kMaxEffectorValue, kMaxEffectorValue, -10.0f);
    m_ForceVariation = EffectorClamped(m_ForceVariation, -kMaxEffectorValue, kMaxEffectorValue, 0.0f);
    // The scale stays above zero, so distance keeps some influence in the two falloff modes.
    m_DistanceScale = EffectorClamped(m_DistanceScale, 0.0001f, kMaxEffectorValue, 1.0f);
    m_Drag = EffectorClamped(m_Drag, 0.0f, kMaxEffectorValue, 0.0f);
    m_AngularDrag = EffectorClamped(m_AngularDrag, 0.0f, kMaxEffectorValue, 0.0f);
    if (m_ForceSource > kEffectorSelectCollider2D)
        m_ForceSource = kEffectorSelectRigidbody2D;
    if (m_ForceTarget > kEffectorSelectCollider2D)
        m_ForceTarget = kEffectorSelectRigidbody2D;
    // An unknown mode becomes the last known one, inverse squared, and not the constant mode that
    // Reset gives.
    if (m_ForceMode > kEffectorForceInverseSquared2D)
        m_ForceMode = kEffectorForceInverseSquared2D;
}

void PointEffector2D::Reset()
{
    Effector2D::Reset();
    m_ForceMagnitude = -10.0f;
    m_ForceVariation = 0.0f;
    m_DistanceScale = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.0f;
    m_ForceSource = kEffectorSelectRigidbody2D;
    m_ForceTarget = kEffectorSelectRigidbody2D;
    m_ForceMode = kEffectorForceConstant2D;
}

void PointEffector2D::SetForceMagnitude(float magnitude)
{
    EffectorStore(m_ForceMagnitude, magnitude, -kMaxEffectorValue, kMaxEffectorValue);
}
void PointEffector2D::SetForceVariation(float variation)
{
    EffectorStore(m_ForceVariation, variation, -kMaxEffectorValue, kMaxEffectorValue);
}
void PointEffector2D::SetDistanceScale(float scale)
{
    EffectorStore(m_DistanceScale, scale, 0.0001f, kMaxEffectorValue);
}
void PointEffector2D::SetDrag(float drag)
{
    EffectorStore(m_Drag, drag, 0.0f, kMaxEffectorValue);
}
void PointEffector2D::SetAngularDrag(float drag)
{
    EffectorStore(m_AngularDrag, drag, 0.0f, kMaxEffectorValue);
}

void PointEffector2D::ContactUpdateCallback(float dt)
{
    // As with the area type, drawn even when there are no contacts.
    const float r = m_Random.Next();
    if (m_Contacts.empty())
        return;
    const float g = m_ForceMagnitude + m_ForceVariation * r;
    for (const EffectorContact& record : m_Contacts)
    {
        b2Body& effectorBody = *record.effectorBody;
        b2Body& body = *record.otherBody;
        b2Vec2 source;
        // Picks the point the force comes from. A moving body gives its position; a static one,
        // which may be the ground body shared by colliders without a rigidbody, says nothing about
        // where this collider is, so its transform is used.
        if (m_ForceSource == kEffectorSelectCollider2D)
            source = EffectorChildCenter(*record.effectorFixture, record.effectorChildIndex, effectorBody.GetTransform());
        else if (effectorBody.GetType() != b2_staticBody)
            source = effectorBody.GetPosition();
        else
        {
            const Vector3f p = record.effectorCollider->GetTransform().GetPosition();
            source = b2Vec2(p.x, p.y);
        }
        // The target point sets both the direction of the force and the place where it is applied.
        const bool atCenter = m_ForceTarget != kEffectorSelectCollider2D;
        const b2Vec2 target =
            atCenter ? body.GetWorldCenter() : EffectorChildCenter(*record.otherFixture, record.otherChildIndex, body.GetTransform());
        // Points from the source to the target, so a positive magnitude pushes away and the
        // default of -10 pulls in.
        b2Vec2 n = target - source;
        float length = n.Length();
        // With the points practically on top of each other there is no direction to take. Skipping
        // the division avoids dividing by zero and leaves n close to zero, so the force nearly
        // vanishes.
        if (length < kEffectorEpsilon)
            length = 0.0f;
        else
            n *= 1.0f / length;
        // Never below 1, so closeness can't raise the force above g. At length 4 with scale 0.5, d
        // is 2: a g of -10 gives -5 in the linear mode and -2.5 in the squared one.
        const float d = std::max(length * m_DistanceScale, 1.0f);
        b2Vec2 force;
        switch (m_ForceMode)
        {
        case kEffectorForceConstant2D:
            force = g * n;
            break;
        case kEffectorForceInverseLinear2D:
            force = (g / d) * n;
            break;
        case kEffectorForceInverseSquared2D:
            force = (g / (d * d)) * n;
            break;
        default:
            // A mode beyond the known ones (set before any check) pushes
            // with the unit direction.
            force = n;
            break;
        }
        ApplyEffectorForce2D(body, force, target);
        ApplyEffectorDrag2D(body, m_Drag, m_AngularDrag, dt);
    }
}

// ---- platform

PlatformEffector2D::PlatformEffector2D(MemLabelId label, ObjectCreationMode mode)
    : Effector2D(label, mode), m_OneWay(true), m_SideFriction(false), m_SideBounce(false), m_SideAngleVariance(0.0f)
{
}

PlatformEffector2D::~PlatformEffector2D() = default;

template <class TransferFunction> void PlatformEffector2D::Transfer(TransferFunction& transfer)
{
    Effector2D::Transfer(transfer);
    transfer.Transfer(m_OneWay, "m_OneWay");
    transfer.Transfer(m_SideFriction, "m_SideFriction");
    transfer.Transfer(m_SideBounce, "m_SideBounce");
    // Pads the stream after the three flags, so that the following float starts aligned.
    transfer.Align();
    transfer.Transfer(m_SideAngleVariance, "m_SideAngleVariance");
    if constexpr (TransferFunction::IsReading())
        CheckConsistency();
}

IMPLEMENT_OBJECT_SERIALIZE(PlatformEffector2D)

Object* PlatformEffector2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ProduceEffector<PlatformEffector2D>(label, mode);
}

void PlatformEffector2D::RegisterClass()
{
    RegisterEffector(251, "PlatformEffector2D", sizeof(PlatformEffector2D), PRODUCE);
}

void RegisterClass_PlatformEffector2D()
{
    RegisterInitializeClassCallback(251, PlatformEffector2D::RegisterClass, nullptr, nullptr, nullptr);
}

void PlatformEffector2D::CheckConsistency()
{
    Effector2D::CheckConsistency();
    m_SideAngleVariance = EffectorClamped(m_SideAngleVariance, 0.0f, kMaxSideAngleVariance, 0.0f);
}

void PlatformEffector2D::Reset()
{
    Effector2D::Reset();
    m_OneWay = true;
    m_SideFriction = false;
    m_SideBounce = false;
    m_SideAngleVariance = 0.0f;
}

void PlatformEffector2D::SetOneWay(bool oneWay)
{
    // The setters store first and then recalculate, so contacts judged anew already meet the new
    // setting.
    m_OneWay = oneWay;
    RecalculateContacts();
}
void PlatformEffector2D::SetSideFriction(bool sideFriction)
{
    m_SideFriction = sideFriction;
    RecalculateContacts();
}
void PlatformEffector2D::SetSideBounce(bool sideBounce)
{
    m_SideBounce = sideBounce;
    RecalculateContacts();
}
void PlatformEffector2D::SetSideAngleVariance(float degrees)
{
    // NaN leaves the old angle in place, yet the contacts are still recalculated.
    EffectorStore(m_SideAngleVariance, degrees, 0.0f, kMaxSideAngleVariance);
    RecalculateContacts();
}

void PlatformEffector2D::RecalculateContacts()
{
    b2World* world = GetPhysicsWorld2D();
    // Box2D doesn't allow contacts to be destroyed while the world is locked inside a step, so a
    // change made then skips this part.
    if (world != nullptr && !world->IsLocked() && !m_Contacts.empty())
    {
        // Each contact once: both sides of one contact may be ours.
        std::vector<b2Contact*> contacts;
        // The pointers are copied out because each destruction can erase records from m_Contacts,
        // which would upset a loop running over it.
        contacts.reserve(m_Contacts.size());
        for (const EffectorContact& record : m_Contacts)
        {
            if (std::find(contacts.begin(), contacts.end(), record.contact) == contacts.end())
                contacts.push_back(record.contact);
        }
        // Destroying a touching contact ends it through the listener, which
        // drops its records.
        b2ContactManager& manager = const_cast<b2ContactManager&>(world->GetContactManager());
        // The copy holds each pointer once, since destroying the same contact a second time would
        // touch freed memory.
        for (b2Contact* contact : contacts)
            manager.Destroy(contact);
    }
    // Comes last, so the base asks for new filtering after the old contacts are gone.
    Effector2D::RecalculateContacts();
}

void PlatformEffector2D::CalculateContactState(EffectorContact& record)
{
    // Without one-way behaviour and with side friction and bounce both kept, the contact needs no
    // change.
    if (!m_OneWay && m_SideFriction && m_SideBounce)
        return;
    b2Contact& contact = *record.contact;
    b2WorldManifold manifold;
    const b2Vec2 normal = EffectorNormal(record, manifold);

    b2Body& platform = *record.effectorBody;
    float sine;
    float cosine;
    // A platform with a moving body takes its rotation from the body. A static one takes it from
    // the collider's transform, because its body may be the shared ground body, whose angle isn't
    // the platform's.
    if (platform.GetType() != b2_staticBody)
    {
        sine = platform.GetTransform().q.s;
        cosine = platform.GetTransform().q.c;
    }
    else
    {
        const float phi = QuaternionToEuler(record.effectorCollider->GetTransform().GetRotation()).z;
        sine = std::sin(phi);
        cosine = std::cos(phi);
    }
    // The local up axis turned with the platform: (0, 1) when unrotated, (-1, 0) after a quarter
    // turn anticlockwise.
    const b2Vec2 up(-sine, cosine);

    if (m_OneWay)
    {
        const int count = contact.GetManifold()->pointCount;
        // Starts as false, so a contact without points is switched off.
        bool enabled = false;
        for (int i = 0; i < count; ++i)
        {
            const b2Vec2 p = manifold.points[i];
            // Velocity of the other body relative to the platform at the contact point, so a
            // platform that itself moves or spins is accounted for.
            const b2Vec2 v = EffectorPointVelocity(*record.otherBody, p) - EffectorPointVelocity(platform, p);
            // One point that isn't moving up faster than 0.005 is enough to keep the contact. A
            // body resting (0) or landing (-2) is held, while one rising through at 3 on all its
            // points passes.
            if (b2Dot(v, up) < 0.005f)
            {
                enabled = true;
                break;
            }
        }
        // Box2D enables a contact again whenever it updates it, so the decision lasts for one step
        // and must be made anew.
        contact.SetEnabled(enabled);
        // A contact that is switched off isn't solved, so its friction and bounce don't matter.
        if (!enabled)
            return;
    }

    if (m_SideFriction && m_SideBounce)
        return;
    // The cosine of the angle between the contact normal and up: 1 on top of the platform, 0 on an
    // upright side, -1 below.
    const float u = b2Dot(normal, up);
    // A variance of 1 degree gives a band of about 0.01745 to either side of zero; a variance of 0
    // leaves just the epsilon.
    const float t = m_SideAngleVariance * kDegToRad2D + kEffectorEpsilon;
    if (-t < u && u < t)
    {
        if (!m_SideFriction)
            contact.SetFriction(0.0f);
        if (!m_SideBounce)
            contact.SetRestitution(0.0f);
    }
    else
    {
        // Box2D keeps a friction or restitution set on a contact until it is reset, so a contact
        // that has moved from the side to the top needs its mixed values back.
        contact.ResetFriction();
        contact.ResetRestitution();
    }
}

// ---- surface

SurfaceEffector2D::SurfaceEffector2D(MemLabelId label, ObjectCreationMode mode)
    : Effector2D(label, mode), m_Speed(1.0f), m_SpeedVariation(0.0f)
{
}

SurfaceEffector2D::~SurfaceEffector2D() = default;

template <class TransferFunction> void SurfaceEffector2D::Transfer(TransferFunction& transfer)
{
    Effector2D::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_SpeedVariation, "m_SpeedVariation");
    if constexpr (TransferFunction::IsReading())
        CheckConsistency();
}

IMPLEMENT_OBJECT_SERIALIZE(SurfaceEffector2D)

Object* SurfaceEffector2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ProduceEffector<SurfaceEffector2D>(label, mode);
}

void SurfaceEffector2D::RegisterClass()
{
    RegisterEffector(252, "SurfaceEffector2D", sizeof(SurfaceEffector2D), PRODUCE);
}

void RegisterClass_SurfaceEffector2D()
{
    RegisterInitializeClassCallback(252, SurfaceEffector2D::RegisterClass, nullptr, nullptr, nullptr);
}

void SurfaceEffector2D::CheckConsistency()
{
    Effector2D::CheckConsistency();
    // Negative speeds are valid and drive bodies the opposite way along the surface.
    m_Speed = EffectorClamped(m_Speed, -kMaxEffectorValue, kMaxEffectorValue, 1.0f);
    m_SpeedVariation = EffectorClamped(m_SpeedVariation, -kMaxEffectorValue, kMaxEffectorValue, 0.0f);
}

void SurfaceEffector2D::Reset()
{
    Effector2D::Reset();
    m_Speed = 1.0f;
    m_SpeedVariation = 0.0f;
}

void SurfaceEffector2D::SetSpeed(float speed)
{
    EffectorStore(m_Speed, speed, -kMaxEffectorValue, kMaxEffectorValue);
}
void SurfaceEffector2D::SetSpeedVariation(float variation)
{
    EffectorStore(m_SpeedVariation, variation, -kMaxEffectorValue, kMaxEffectorValue);
}

void SurfaceEffector2D::ContactUpdateCallback(float)
{
    for (const EffectorContact& record : m_Contacts)
    {
        b2WorldManifold manifold;
        const b2Vec2 n = EffectorNormal(record, manifold);
        // Drawn for each contact, so bodies on one surface may get different speeds in the same
        // step. It comes before the body type test, so skipped bodies use up a number too.
        const float r = m_Random.Next();
        b2Body& body = *record.otherBody;
        if (body.GetType() != b2_dynamicBody)
            continue;
        body.SetAwake(true);
        const float s = m_Speed + m_SpeedVariation * r;
        // The normal turned a quarter clockwise, scaled by the speed. On a flat top the normal is
        // (0, 1), so a speed of 2 asks for (2, 0), a move to the right.
        const b2Vec2 wanted(s * n.y, -s * n.x);
        // Mass times the velocity difference brings the linear velocity to the wanted one at once:
        // a mass of 3 going from (0, 0) to (2, 0) needs (6, 0). Acting at the centre of mass, it
        // adds no spin.
        body.ApplyLinearImpulseToCenter(body.GetMass() * (wanted - body.GetLinearVelocity()), true);
    }
}
