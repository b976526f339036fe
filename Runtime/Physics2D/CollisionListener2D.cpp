/*
 * Decides which fixtures may touch and turns Box2D's contact callbacks into enter, stay and exit
 * messages for scripts. BeginContact, PreSolve and EndContact keep one record per pair of
 * colliders in m_Collisions, however many of their fixtures touch. ReportCollisions then copies
 * what is due into m_Reports, moves the records on to their next state and sends the messages from
 * the copies. The records hold plain pointers, so a collider or body that goes away must be taken
 * out through the Destroy methods, which also cancel copies still waiting. SetColliderCollisions
 * lets a pair outlive the rebuilding of its fixtures.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// EndContact uses this to tell a real separation from a collider being switched off or taken down.
bool ColliderLive(const Collider2D* collider)
{
    return collider->GetGameObjectPtr() != nullptr && collider->GetGameObject().IsActive() && collider->GetEnabled();
}

// Fills a record from the first contact of a pair. Sides A and B follow the contact's fixtures,
// not the order of the key. The manifold and the reported flag are left alone, so a pair that
// returns after a rebuild still counts as reported. Both fixtures must have a collider.
void StartRecord(Collision2D& record, b2Contact* contact, int state)
{
    Collider2D* a = GetFixtureCollider2D(contact->GetFixtureA());
    Collider2D* b = GetFixtureCollider2D(contact->GetFixtureB());
    record.rigidbodyA = a->GetRigidbody();
    record.rigidbodyB = b->GetRigidbody();
    record.colliderA = a;
    record.colliderB = b;
    record.enabled = contact->IsEnabled();
    record.touchCount = 1;
    record.flipped = false;
    record.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    record.pointCount = 0;
    record.relativeVelocity = Vector2f(0.0f, 0.0f);
    record.state = state;
}

// A body's velocity at a world point, including its spin.
b2Vec2 PointVelocity(const b2Body& body, const b2Vec2& point)
{
    // The spin adds a velocity at right angles to the arm from the centre of mass: a spin of 2 at
    // a point one unit to the right adds (0, 2).
    return body.GetLinearVelocity() + b2Cross(body.GetAngularVelocity(), point - body.GetWorldCenter());
}

bool Names(const Collision2D& record, const Collider2D* collider)
{
    return record.colliderA == collider || record.colliderB == collider;
}

// The receiver of a collider: none when its body's component is on the same
// game object (that one receives it already).
Orvik::Component* ColliderReceiver(Collider2D* collider, Rigidbody2D* rigidbody)
{
    if (rigidbody != nullptr && rigidbody->GetGameObjectPtr() == collider->GetGameObjectPtr())
        return nullptr;
    return collider;
}
} // namespace

// ---- filter

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Two bodies that are static or kinematic pass only if one of the fixtures is a sensor.
    if (fixtureA->GetBody()->GetType() != b2_dynamicBody && fixtureB->GetBody()->GetType() != b2_dynamicBody && !fixtureA->IsSensor() &&
        !fixtureB->IsSensor())
        return false;
    Collider2D* a = GetFixtureCollider2D(fixtureA);
    Collider2D* b = GetFixtureCollider2D(fixtureB);
    // A fixture without a collider, or one whose collider is disabled, takes part in nothing.
    if (a == nullptr || b == nullptr || !a->GetEnabled() || !b->GetEnabled())
        return false;
    if (a->GetUsedByEffector() || b->GetUsedByEffector())
    {
        // The effectors' masks decide in place of the layer matrix.
        if (!Effector2D::CheckEffectorColliderMask(a, b))
            return false;
    }
    else
    {
        // Without settings no layer pair is ignored.
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        if (settings != nullptr && settings->GetIgnoreLayerCollision(a->GetGameObject().GetLayer(), b->GetGameObject().GetLayer()))
            return false;
    }
    // The list of ignored pairs is about two different colliders, so it is not asked here.
    if (a == b)
        return true;
    const Physics2DManager* manager = GetPhysicsManager2D();
    return manager == nullptr || !manager->GetIgnoreCollision(a, b);
}

// ---- listener

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    // Effectors hear of the contact first, even when the checks below end the method.
    Effector2D::BeginContact(contact);
    Collider2D* a = GetFixtureCollider2D(contact->GetFixtureA());
    Collider2D* b = GetFixtureCollider2D(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    // The key does not depend on which fixture Box2D calls A, so contacts in either order find the
    // same record.
    auto it = m_Collisions.find(MakeColliderPairKey2D(a, b));
    if (it == m_Collisions.end())
    {
        Collision2D& record = m_Collisions[MakeColliderPairKey2D(a, b)];
        StartRecord(record, contact, Collision2D::kEnter);
        return;
    }
    Collision2D& record = it->second;
    record.enabled = contact->IsEnabled();
    switch (record.state)
    {
    case Collision2D::kEnter:
    case Collision2D::kStay:
        // A further fixture pair of the same colliders. A box lying on two segments of an edge
        // collider counts 2 and still gives one enter.
        ++record.touchCount;
        break;
    case Collision2D::kRecreating:
        // The rebuilt fixtures touch again, so the pair goes on as a stay and scripts see neither
        // exit nor enter.
        StartRecord(record, contact, Collision2D::kStay);
        break;
    default:
        // The pair had parted, or its record was cancelled, and it touches again before the next
        // report: it starts over as an enter.
        StartRecord(record, contact, Collision2D::kEnter);
        record.reported = false;
        break;
    }
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    Collider2D* a = GetFixtureCollider2D(contact->GetFixtureA());
    Collider2D* b = GetFixtureCollider2D(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    auto it = m_Collisions.find(MakeColliderPairKey2D(a, b));
    if (it == m_Collisions.end())
        return;
    // Effectors and one-way platforms may disable the contact here.
    Effector2D::PreSolveContact(contact);
    Collision2D& record = it->second;
    // Read after the effectors had their say. Box2D enables a contact again on each update, so
    // they have to decide anew every step.
    record.enabled = contact->IsEnabled();
    // A record that is ending keeps the values of its last contact.
    if (record.state != Collision2D::kEnter && record.state != Collision2D::kStay && record.state != Collision2D::kRecreating)
        return;
    const b2Fixture* fa = contact->GetFixtureA();
    const b2Fixture* fb = contact->GetFixtureB();
    // Copied now because Box2D's manifold belongs to the contact. With several fixture pairs, the
    // last one solved leaves its points here. Box2D does not call PreSolve for sensors, so trigger
    // records keep a point count of 0.
    record.pointCount = contact->GetManifold()->pointCount;
    record.manifold.Initialize(contact->GetManifold(), fa->GetBody()->GetTransform(), fa->GetShape()->m_radius,
                               fb->GetBody()->GetTransform(), fb->GetShape()->m_radius);
    // A collider without a body component moves with the ground body.
    b2Body* ground = GetPhysicsGroundBody2D();
    const b2Body& bodyA = a->GetRigidbody() != nullptr ? *fa->GetBody() : *ground;
    const b2Body& bodyB = b->GetRigidbody() != nullptr ? *fb->GetBody() : *ground;
    // The first point stands for the whole contact. It exists, since PreSolve comes only for
    // touching solid fixtures.
    const b2Vec2 p = record.manifold.points[0];
    // B's velocity minus A's: with A moving at (3, 0) and B at rest, this is (-3, 0).
    const b2Vec2 v = PointVelocity(bodyB, p) - PointVelocity(bodyA, p);
    record.relativeVelocity = Vector2f(v.x, v.y);
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    Effector2D::EndContact(contact);
    contact->SetEnabled(true);
    Collider2D* a = GetFixtureCollider2D(contact->GetFixtureA());
    Collider2D* b = GetFixtureCollider2D(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    auto it = m_Collisions.find(MakeColliderPairKey2D(a, b));
    if (it == m_Collisions.end())
        return;
    Collision2D& record = it->second;
    // Only the last fixture pair to part ends the touch. A count of 2 drops to 1 and nothing else
    // changes.
    if (--record.touchCount > 0)
        return;
    if (ColliderLive(a) && ColliderLive(b))
    {
        // A record being rebuilt has to stay, so that BeginContact can find it and continue it as
        // a stay.
        if (record.state == Collision2D::kNone || record.state == Collision2D::kRecreating)
            return;
        // Scripts never heard of this pair, so it vanishes without an exit. One they know waits as
        // kExit for the next report.
        if (!record.reported)
            m_Collisions.erase(it);
        else
            record.state = Collision2D::kExit;
        return;
    }
    // A collider that is inactive or disabled gets no exit message: the next report just removes
    // the record.
    record.state = Collision2D::kNone;
}

// Works in two passes. Handlers may destroy colliders and so change m_Collisions, hence no message
// is sent until the walk over it is finished.
void CollisionListener2D::ReportCollisions()
{
    for (auto it = m_Collisions.begin(); it != m_Collisions.end();)
    {
        Collision2D& record = it->second;
        switch (record.state)
        {
        case Collision2D::kNone:
            it = m_Collisions.erase(it);
            continue;
        // No contact came back after the rebuild, so the touch has ended after all.
        case Collision2D::kRecreating:
            record.state = Collision2D::kExit;
            m_Reports.push_back(record);
            it = m_Collisions.erase(it);
            continue;
        case Collision2D::kExit:
            m_Reports.push_back(record);
            it = m_Collisions.erase(it);
            continue;
        default:
            record.reported = true;
            // A stay is held back while both bodies sleep; an enter is always sent. A side without
            // a body component never counts as asleep, so such a pair goes on reporting.
            if (!(record.state == Collision2D::kStay && record.rigidbodyA != nullptr && record.rigidbodyB != nullptr &&
                  record.rigidbodyA->IsSleeping() && record.rigidbodyB->IsSleeping()))
                m_Reports.push_back(record);
            // Set after the copy is taken: the copy still says enter while the record is already
            // at stay for the next report.
            record.state = Collision2D::kStay;
            ++it;
            break;
        }
    }

    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const bool changeStops = settings != nullptr && settings->GetChangeStopsCallbacks();
    // Handlers may add copies (through the operations below) but the list
    // is walked by index, so a copy is read where it lies now.
    for (size_t i = 0; i < m_Reports.size(); ++i)
    {
        // Taken before any handler runs, since a handler can cancel the copy; all receivers of one
        // report get the same message.
        const int state = m_Reports[i].state;
        const bool trigger = m_Reports[i].trigger;
        const MessageIdentifier& message = trigger ? (state == Collision2D::kEnter  ? kTriggerEnter2D
                                                      : state == Collision2D::kExit ? kTriggerExit2D
                                                                                    : kTriggerStay2D)
                                                   : (state == Collision2D::kEnter  ? kCollisionEnter2D
                                                      : state == Collision2D::kExit ? kCollisionExit2D
                                                                                    : kCollisionStay2D);
        // Side A fills slots 0 and 1, side B slots 2 and 3, each with its body before its
        // collider. The order matters, as r < 2 means side A below.
        Orvik::Component* receivers[4] = {m_Reports[i].rigidbodyA, ColliderReceiver(m_Reports[i].colliderA, m_Reports[i].rigidbodyA),
                                          m_Reports[i].rigidbodyB, ColliderReceiver(m_Reports[i].colliderB, m_Reports[i].rigidbodyB)};
        for (int r = 0; r < 4; ++r)
        {
            Collision2D& copy = m_Reports[i];
            if (copy.state == Collision2D::kNone || copy.state == Collision2D::kRecreating)
            {
                // With this setting on, a handler that cancels the report keeps it from the
                // receivers still to come; with it off, they are told all the same.
                if (changeStops && r > 0)
                    break;
            }
            if (receivers[r] != nullptr)
            {
                MessageData data;
                if (trigger)
                    data.SetData(r < 2 ? copy.colliderB : copy.colliderA, CLASS_Collider2D);
                else
                {
                    // Each side is shown the other: for r 0 and 1 the flag makes the conversion
                    // present B, for 2 and 3 it presents A. It is set anew before each send
                    // because all four share the copy.
                    copy.flipped = r < 2;
                    data.SetData(&copy, kMessageParamCollision2D);
                }
                receivers[r]->SendMessageAny(message, data);
            }
        }
    }
    m_Reports.clear();
}

// For a rebuild, this must run before the old fixtures are destroyed: EndContact keeps a live pair
// only if its record already says kRecreating. Cancelled records stay cancelled, and touch counts
// are left for EndContact to run down.
void CollisionListener2D::SetColliderCollisions(Collider2D* collider, int mode)
{
    for (auto& [key, record] : m_Collisions)
    {
        if ((key.first == collider || key.second == collider) && record.state != Collision2D::kNone)
            record.state = mode;
    }
    for (Collision2D& copy : m_Reports)
    {
        // Waiting reports are cancelled whatever the mode, since they describe the state before
        // the change.
        if (Names(copy, collider))
            copy.state = Collision2D::kNone;
    }
}

void CollisionListener2D::DestroyColliderCollisions(Collider2D* collider)
{
    for (auto it = m_Collisions.begin(); it != m_Collisions.end();)
    {
        if (it->first.first == collider || it->first.second == collider)
            it = m_Collisions.erase(it);
        else
            ++it;
    }
    // Copies are marked, not erased: this can be called by a handler while ReportCollisions walks
    // the list by index, and erasing would shift the entries under it.
    for (Collision2D& copy : m_Reports)
    {
        if (Names(copy, collider))
            copy.state = Collision2D::kNone;
    }
}

void CollisionListener2D::DestroyRigidbodyCollisions(Rigidbody2D* rigidbody)
{
    for (auto it = m_Collisions.begin(); it != m_Collisions.end();)
    {
        // Compares the bodies noted when the record was started. Pass a real body, because null
        // would match every pair that has a side without one.
        if (it->second.rigidbodyA == rigidbody || it->second.rigidbodyB == rigidbody)
            it = m_Collisions.erase(it);
        else
            ++it;
    }
    for (Collision2D& copy : m_Reports)
    {
        if (copy.rigidbodyA == rigidbody || copy.rigidbodyB == rigidbody)
            copy.state = Collision2D::kNone;
    }
}

const Collision2D* CollisionListener2D::FindCollision(Collider2D* a, Collider2D* b) const
{
    if (a == nullptr || b == nullptr)
        return nullptr;
    auto it = m_Collisions.find(MakeColliderPairKey2D(a, b));
    // The pointer leads into m_Collisions, so it must not be kept across a change to the map. The
    // record may be in any state.
    return it != m_Collisions.end() ? &it->second : nullptr;
}

bool CollisionListener2D::IsTouching(Collider2D* a, Collider2D* b) const
{
    // A null collider touches nothing.
    if (a == nullptr || b == nullptr || a == b)
        return false;
    const Collision2D* record = FindCollision(a, b);
    // A contact that an effector has disabled does not count as touching.
    return record != nullptr && record->enabled;
}

bool CollisionListener2D::IsTouchingLayers(Collider2D* collider, int layerMask) const
{
    if (collider == nullptr)
        return false;
    for (const auto& [key, record] : m_Collisions)
    {
        if (!record.enabled)
            continue;
        // Null when the record does not involve the collider. The key has no fixed side for it, so
        // both are tried, and the search goes through all records.
        const Collider2D* other = key.first == collider ? key.second : key.second == collider ? key.first : nullptr;
        // Layers are bits of the mask: layer 8 is found by a mask containing 256.
        if (other != nullptr && other->GetGameObjectPtr() != nullptr && (layerMask & (1 << other->GetGameObject().GetLayer())) != 0)
            return true;
    }
    return false;
}
