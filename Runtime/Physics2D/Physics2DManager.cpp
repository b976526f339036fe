/*
 * Steps the Box2D world at a fixed rate, copies the resulting body poses into transforms, and
 * smooths those transforms on the frames between steps. Bodies sit in buckets by transform depth;
 * the fixed step walks the buckets and, after a membership change, rebuilds from them the
 * interpolation list that the per-frame pass reads. Both passes mute transform-changed messages
 * while they write poses and restore them afterwards. Contact queries are passed to the listener
 * in g_Physics2DState, while ignored collider pairs are kept here in a hash table.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"

const std::pair<const Collider2D*, const Collider2D*>
    Physics2DManager::kIgnorePairDeletedKey(reinterpret_cast<const Collider2D*>(static_cast<intptr_t>(-1)),
                                            reinterpret_cast<const Collider2D*>(static_cast<intptr_t>(-1)));

namespace
{
Quaternionf RotationAboutZ(float radians)
{
    return AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), radians);
}

// The pose a body's transform gets: the body's position with the transform's
// own z, and the transform's rotation turned about world z to the body's angle
// (any tilt about x and y is kept).
void BodyPose(Transform& transform, const b2Vec2& p, float angle, Vector3f& position, Quaternionf& rotation)
{
    const Vector3f current = transform.GetPosition();
    const Quaternionf q = transform.GetRotation();
    position = Vector3f(p.x, p.y, current.z);
    // Only the difference in angle is applied: with the transform at 0.2 rad about z and the body
    // at 0.5, it is turned by a further 0.3. Multiplying on the left makes that a turn about the
    // world axis, not the transform's own tilted one.
    rotation = RotationAboutZ(angle - AngleAboutZ2D(q)) * q;
}

// Both passes write poses through here. The flag is up exactly while the transform is being set,
// and the written pose is recorded before it drops, so the state can tell these writes from moves
// made elsewhere.
void WriteTransform(RigidbodyMovementState2D& state, Transform& transform, const Vector3f& position, const Quaternionf& rotation)
{
    state.m_WritingTransform = true;
    transform.SetPositionAndRotationSafe(position, rotation);
    state.m_LastWrittenPosition = position;
    state.m_LastWrittenRotation = rotation;
    state.m_WritingTransform = false;
}
} // namespace

// The lists start out marked as changed, so the first fixed step builds the interpolation list.
Physics2DManager::Physics2DManager() : m_TransformMessageEnabled(true), m_ListsChanged(true)
{
    m_IgnorePairs.reserve(32);
    // Looked up once, and SetColliderMessages walks the result, so the collider classes have to be
    // registered before the manager is constructed.
    Object::FindAllDerivedClasses(CLASS_Collider2D, &m_ColliderClasses, true);
}

Physics2DManager::~Physics2DManager()
{
    m_IgnorePairs.clear();
    m_ColliderClasses.clear();
    for (List<Rigidbody2D>& bucket : m_DepthBuckets)
        bucket.clear();
    m_InterpolationList.clear();
    m_EffectorUpdates.clear();
}

void Physics2DManager::AddRigidbodyUpdates(Rigidbody2D* body)
{
    ListNode<Rigidbody2D>& node = body->GetUpdateNode();
    // Unlinking first lets the same call serve to move a body whose depth has changed, and keeps
    // the node in one bucket at a time.
    node.RemoveFromList();
    // Depths are capped at the last index: depth 5 gives bucket 5, depth 70 gives bucket 63.
    const int depth = std::min(GetTransformDepth(body->GetTransform()), kDepthBucketCount - 1);
    m_DepthBuckets[depth].push_back(node);
    m_ListsChanged = true;
}

void Physics2DManager::RemoveRigidbodyUpdates(Rigidbody2D* body)
{
    body->GetUpdateNode().RemoveFromList();
    // The body must leave this list at once and not wait for the next rebuild, because
    // DynamicUpdate may run before then and would follow m_Owner to a body that is gone.
    body->GetMovementState().m_ListNode.RemoveFromList();
    m_ListsChanged = true;
}

void Physics2DManager::AddEffectorUpdates(ListNode<Effector2D>& effector)
{
    // An effector that is already listed moves to the end instead of being linked twice.
    effector.RemoveFromList();
    m_EffectorUpdates.push_back(effector);
}

void Physics2DManager::RemoveEffectorUpdates(ListNode<Effector2D>& effector)
{
    effector.RemoveFromList();
}

// Switches the message by class, not by object, so it affects every instance of the collider
// classes at once. Without a message handler nothing happens.
void Physics2DManager::SetColliderMessages(bool enable, bool withBodies)
{
    MessageHandler* handler = Orvik::GameObject::GetMessageHandlerPtr();
    if (handler == nullptr)
        return;
    for (int classID : m_ColliderClasses)
        handler->SetMessageSupported(classID, kTransformChanged.messageID, enable);
    if (withBodies)
        handler->SetMessageSupported(CLASS_Rigidbody2D, kTransformChanged.messageID, enable);
}

void Physics2DManager::SetTransformMessageEnabled(bool enable)
{
    SetColliderMessages(enable, false);
    m_TransformMessageEnabled = enable;
}

void Physics2DManager::FixedUpdate()
{
    b2World* world = GetPhysicsWorld2D();
    if (world == nullptr)
        return;
    const TimeManager& time = GetTimeManager();
    const float dt = time.GetFixedDeltaTime();
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();

    // 1. The effectors act on their contacts (an effector may leave the list
    // from its callback, so the next one is taken first).
    for (List<Effector2D>::iterator it = m_EffectorUpdates.begin(); it != m_EffectorUpdates.end();)
    {
        Effector2D& effector = *it->GetData();
        ++it;
        if (!effector.GetContacts().empty())
            effector.ContactUpdateCallback(dt);
    }

    // 2. The current pose becomes the previous one of the blend.
    for (List<RigidbodyMovementState2D>::iterator it = m_InterpolationList.begin(); it != m_InterpolationList.end(); ++it)
    {
        // This has to come before the step: m_CurrentPosition and m_CurrentRotation still hold the
        // result of the last one, and the write-back below replaces them.
        RigidbodyMovementState2D& state = *it->GetData();
        if (!state.m_Owner->GetSimulated())
            continue;
        // The list is rebuilt only when m_ListsChanged is set, so a body whose interpolation was
        // turned off can still be on it. Clearing the valid flag makes DynamicUpdate pass over it.
        if (state.m_Owner->GetInterpolation() != kNoInterpolation2D)
            state.SetInterpolationState();
        else
            state.m_InterpolationValid = false;
    }

    // 3. Step.
    const int velocityIterations = settings != nullptr ? settings->GetVelocityIterations() : 8;
    const int positionIterations = settings != nullptr ? settings->GetPositionIterations() : 3;
    world->Step(dt, velocityIterations, positionIterations);

    // 4.-5.
    SetColliderMessages(false, false);
    m_TransformMessageEnabled = false;
    if (m_ListsChanged)
        m_InterpolationList.clear();

    // 6. Write-back, parents before children.
    const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f);
    // Buckets run from shallow to deep because the poses are world poses: if a child were written
    // first, the later write to its parent would carry it away from its body.
    for (List<Rigidbody2D>& bucket : m_DepthBuckets)
    {
        for (List<Rigidbody2D>::iterator it = bucket.begin(); it != bucket.end(); ++it)
        {
            Rigidbody2D& body = *it->GetData();
            if (!body.GetSimulated())
                continue;
            RigidbodyMovementState2D& state = body.GetMovementState();
            // Read before the resets below, since the pose calculation further down still needs to
            // know whether a move was pending.
            const bool movePending = state.m_LinearMovePending;
            state.ResetLinearMoveState();
            state.ResetAngularMoveState();
            // Comes before the sleep test on purpose. A sleeping body is still listed, so it is
            // smoothed again once it wakes, without a change to the lists.
            if (m_ListsChanged && body.GetInterpolation() != kNoInterpolation2D)
                m_InterpolationList.push_back(state.m_ListNode);
            b2Body* b = body.GetBody();
            // A sleeping body has not moved, so its transform is left as it is.
            if (b == nullptr || !b->IsAwake())
                continue;
            b2Vec2 p = b->GetPosition();
            float angle = b->GetAngle();
            const float mass = b->GetMass();
            // The mass test keeps the division below from dividing by zero. As p is a copy, the
            // shift reaches the transform but not the Box2D body.
            if (movePending && mass > 0.0f)
            {
                const float scale = b->GetGravityScale() / mass * dt;
                p.x += gravity.x * scale;
                p.y += gravity.y * scale;
            }
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(angle))
            {
                // The copies in p and angle are still not finite after the correction, so both are
                // read again from the body; otherwise the bad values would reach the transform.
                body.CorrectBodyState();
                p = b->GetPosition();
                angle = b->GetAngle();
            }
            Transform& transform = body.GetTransform();
            Vector3f position;
            Quaternionf rotation;
            BodyPose(transform, p, angle, position, rotation);
            WriteTransform(state, transform, position, rotation);
            // Kept for bodies of every interpolation mode. This is the pose that DynamicUpdate
            // blends towards or extrapolates from, and that the next step turns into the previous
            // one.
            state.m_CurrentPosition = position;
            state.m_CurrentRotation = rotation;
        }
    }

    // 7.-8.
    m_ListsChanged = false;
    // Messages are back on before collisions are reported, so a transform moved by a collision
    // callback is announced to its colliders as usual. A body added by such a callback marks the
    // lists as changed for the next step.
    SetColliderMessages(true, false);
    m_TransformMessageEnabled = true;

    // 9. Objects destroyed by the messages are destroyed after the report.
    const bool disabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    g_Physics2DState.listener.ReportCollisions();
    // Restores the value found earlier instead of plain false, so a caller that had already
    // disabled immediate destruction keeps it disabled.
    SetDisableImmediateDestruction(disabled);
}

void Physics2DManager::DynamicUpdate()
{
    if (m_InterpolationList.empty())
        return;
    // Bodies are muted here as well as colliders: these are display poses, and a body that took
    // one for a real move would disturb the simulation.
    SetColliderMessages(false, true);
    m_TransformMessageEnabled = false;

    const TimeManager& time = GetTimeManager();
    const float elapsed = static_cast<float>(time.GetCurTime()) - static_cast<float>(time.GetFixedTime());
    const float dt = time.GetFixedDeltaTime();
    // The share of a step that has passed since the last one: 0.005 s into a step of 0.02 s gives
    // 0.25. A zero step length gives 1, which shows the current pose.
    const float ratio = dt > 0.0f ? elapsed / dt : 1.0f;
    const float t = std::min(1.0f, ratio);
    // The minimum above caps only the upper end, so a negative ratio is raised to 0 here and the
    // blend never leaves the span between the two poses.
    const float s = ratio < 0.0f ? 0.0f : t;

    for (List<RigidbodyMovementState2D>::iterator it = m_InterpolationList.begin(); it != m_InterpolationList.end(); ++it)
    {
        RigidbodyMovementState2D& state = *it->GetData();
        Rigidbody2D& body = *state.m_Owner;
        if (!state.m_InterpolationValid)
            continue;
        // Simulated and awake, read once from the library's body.
        const b2Body* b = body.GetBody();
        if (b == nullptr || !b->IsEnabled() || !b->IsAwake())
            continue;
        Vector3f position;
        Quaternionf rotation;
        if (body.GetInterpolation() == kInterpolate2D)
        {
            // With s at 0.25 the result is three quarters previous pose and one quarter current,
            // so interpolated bodies are shown up to one step behind the simulation.
            position = state.m_PreviousPosition * (1.0f - s) + state.m_CurrentPosition * s;
            rotation = Slerp(state.m_PreviousRotation, state.m_CurrentRotation, s);
        }
        else if (body.GetInterpolation() == kExtrapolate2D)
        {
            const Vector2f velocity = body.GetVelocity();
            // Starts from the stored pose of the last step, not from the transform, so the offsets
            // of successive frames don't add up. At 3 units per second and 0.01 s elapsed, x moves
            // by 0.03; z is unchanged.
            position = state.m_CurrentPosition;
            position.x += velocity.x * elapsed;
            position.y += velocity.y * elapsed;
            const float angularVelocity = body.GetAngularVelocity();
            // The angular velocity is in degrees per second: 90 over 0.01 s is 0.9 degrees, about
            // 0.0157 rad. A negligible spin skips the quaternion product.
            rotation = std::fabs(angularVelocity) > 1e-6f
                           ? RotationAboutZ(angularVelocity * kDegToRad2D * elapsed) * state.m_CurrentRotation
                           : state.m_CurrentRotation;
        }
        else
            continue;
        // Only the transform and the last written pose change. The current and previous poses stay
        // as the fixed step left them, so each frame is worked out afresh.
        WriteTransform(state, body.GetTransform(), position, rotation);
    }

    SetColliderMessages(true, true);
    m_TransformMessageEnabled = true;
}

// ---- contacts

void Physics2DManager::SetColliderCollisions(Collider2D* collider, int mode)
{
    g_Physics2DState.listener.SetColliderCollisions(collider, mode);
}

void Physics2DManager::DestroyColliderCollisions(Collider2D* collider)
{
    g_Physics2DState.listener.DestroyColliderCollisions(collider);
}

void Physics2DManager::DestroyRigidbodyCollisions(Rigidbody2D* rigidbody)
{
    g_Physics2DState.listener.DestroyRigidbodyCollisions(rigidbody);
}

bool Physics2DManager::IsTouching(Collider2D* a, Collider2D* b) const
{
    return g_Physics2DState.listener.IsTouching(a, b);
}

bool Physics2DManager::IsTouchingLayers(Collider2D* collider, int layerMask) const
{
    return g_Physics2DState.listener.IsTouchingLayers(collider, layerMask);
}

// A null collider or a collider paired with itself is ignored. Removing a pair that was not in the
// table returns early, so contacts are not recalculated for nothing; adding a pair that is already
// there keeps the one entry but does recalculate.
void Physics2DManager::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    const ColliderPairKey2D key = MakeColliderPairKey2D(a, b);
    if (ignore)
        m_IgnorePairs.emplace(key, 1u);
    else if (m_IgnorePairs.erase(key) == 0)
        return;
    // Contacts that already exist were judged under the old rule, so both colliders have to go
    // over theirs again.
    const_cast<Collider2D*>(key.first)->RecalculateContacts();
    const_cast<Collider2D*>(key.second)->RecalculateContacts();
}

bool Physics2DManager::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b || m_IgnorePairs.empty())
        return false;
    return m_IgnorePairs.count(MakeColliderPairKey2D(a, b)) != 0;
}

void Physics2DManager::DestroyColliderIgnoreCollisions(Collider2D* collider)
{
    // The collider can be on either side of a key, so the whole table is scanned. Keys are bare
    // addresses: a pair left behind could match a new collider allocated at the same place.
    for (auto it = m_IgnorePairs.begin(); it != m_IgnorePairs.end();)
    {
        if (it->first.first == collider || it->first.second == collider)
            it = m_IgnorePairs.erase(it);
        else
            ++it;
    }
}

MonoObject* Physics2DManager::ConvertCollision2DToScripting(Collision2D* collision)
{
    // The leading colons select the free function; without them the method would call itself.
    return ::ConvertCollision2DToScripting(collision);
}

Orvik::GameObject* Physics2DManager::GetGameObjectForRaycastHit(const RaycastHit2D& hit) const
{
    // The hit collider's body's game object, else the collider's own.
    if (hit.collider == nullptr)
        return nullptr;
    Orvik::GameObject* go = hit.collider->GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    Rigidbody2D* body = Rigidbody2D::FindRigidbody(go, nullptr);
    return body != nullptr ? body->GetGameObjectPtr() : go;
}
