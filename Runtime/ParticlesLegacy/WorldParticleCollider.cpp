/*
 * Tests particles against the physics scene in one pass that bounces, ages or removes them, then
 * reports the hits to both game objects. Rays are cast in world space, so particles simulated in
 * local space are converted through the emitter's matrix and back again. The pass compacts the
 * array in place and queues hits as an instance ID plus a collider address. Only after the array
 * has its final size are the queued hits turned into messages, with both ends looked up afresh
 * before each send.
 */
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A hit whose messages are due after the loop: the hit collider's game object
// and the collider itself, to see that both still exist.
struct PendingCollision
{
    int gameObject;
    const void* collider;
};

void SendCollision(Orvik::GameObject& receiver, Orvik::GameObject& parameter)
{
    MessageData data;
    data.SetData(&parameter, CLASS_GameObject);
    receiver.SendMessageAny(kParticleCollisionEvent, data);
}

// The transpose of the matrix's rotation applied to a vector.
Vector3f RotateBack(const Matrix4x4f& m, const Vector3f& v)
{
    return Vector3f(Dot(m.GetAxisX(), v), Dot(m.GetAxisY(), v), Dot(m.GetAxisZ(), v));
}

// The hit's game object while it still holds the hit collider.
Orvik::GameObject* LiveHitGameObject(const PendingCollision& hit)
{
    Object* object = Object::IDToPointer(hit.gameObject);
    if (object == nullptr || !object->IsDerivedFrom(CLASS_GameObject))
        return nullptr;
    Orvik::GameObject* go = static_cast<Orvik::GameObject*>(object);
    if (hit.collider == nullptr)
        return go;
    // The stored address is only compared, not dereferenced, so this works even when the collider
    // has been destroyed since the hit.
    for (int i = 0; i < go->GetComponentCount(); ++i)
        if (static_cast<const void*>(go->GetComponentPtrAtIndex(i)) == hit.collider)
            return go;
    return nullptr;
}
} // namespace

WorldParticleCollider::WorldParticleCollider(MemLabelId label, ObjectCreationMode mode)
    : Orvik::Component(label, mode), m_MinKillVelocity(0.0f), m_BounceFactor(0.5f), m_CollisionEnergyLoss(0.0f),
      m_SendCollisionMessage(false)
{
    // All 32 bits set makes a new component collide with every layer. Reset repeats these
    // defaults, so the two have to change together.
    m_CollidesWith.m_Bits = 0xFFFFFFFFu;
}

WorldParticleCollider::~WorldParticleCollider() {}

Object* WorldParticleCollider::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(WorldParticleCollider, label)(label, mode);
}

void WorldParticleCollider::RegisterClass()
{
    Object::RegisterClass(76, CLASS_Component, "WorldParticleCollider", sizeof(WorldParticleCollider), PRODUCE, false, false);
}

void WorldParticleCollider::Reset()
{
    Orvik::Component::Reset();
    m_MinKillVelocity = 0.0f;
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    m_CollidesWith.m_Bits = 0xFFFFFFFFu;
    m_SendCollisionMessage = false;
}

template <class TransferFunction> void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    // The flag before this takes one byte; aligning here puts the float that follows back on an
    // aligned position in the stream.
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}

IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)

void WorldParticleCollider::UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime)
{
    IRaycast* raycast = GetRaycastInterface();
    if (raycast == nullptr)
        return;
    const float dt = deltaTime;
    const float minKill2 = m_MinKillVelocity * m_MinKillVelocity;
    const bool world = info.useWorldSpace;
    Matrix4x4f M;
    M.SetIdentity();
    // The matrix leaves scale out, so its upper part is a pure rotation and RotateBack's transpose
    // is its true inverse. Without a transform it stays the identity.
    if (!world)
        if (Transform* transform = QueryTransform())
            M = transform->GetLocalToWorldMatrixNoScale();
    const Vector3f T = M.GetPosition();

    std::vector<PendingCollision> pending;
    size_t count = particles.size();
    for (size_t i = 0; i < count;)
    {
        Particle& p = particles[i];
        const Vector3f d = world ? p.velocity * dt : M.MultiplyVector3(p.velocity * dt);
        const Vector3f position = world ? p.position : M.MultiplyPoint3(p.position);
        const float len = Magnitude(d);
        // The negated test also catches a NaN length, and it keeps the division by len below away
        // from zero.
        if (!(len >= 0.00001f))
        {
            ++i;
            continue;
        }
        RaycastHit hit;
        // The ray starts one step behind the particle and reaches half its size past it. With size
        // 0.2, speed 10 and dt 0.02, len is 0.2 and the ray is 0.3 long.
        const Ray ray(position - d, d / len);
        if (!raycast->Raycast(ray, 0.5f * p.size + len, m_CollidesWith.m_Bits, hit))
        {
            ++i;
            continue;
        }
        // The bounce factor scales the whole velocity, sliding part included, before the
        // mirroring. With factor 0.5 and normal (0,1,0), (0,-4,0) becomes (0,-2,0) and then
        // (0,2,0).
        Vector3f v = (world ? p.velocity : M.MultiplyVector3(p.velocity)) * m_BounceFactor;
        v = v - 2.0f * Dot(v, hit.normal) * hit.normal;
        // Slightly more than half the size keeps the particle's edge just off the surface.
        const Vector3f worldPosition = hit.point + hit.normal * (0.51f * p.size);
        if (world)
        {
            p.position = worldPosition;
            p.velocity = v;
        }
        else
        {
            p.position = RotateBack(M, worldPosition - T);
            p.velocity = RotateBack(M, v);
        }
        if (m_SendCollisionMessage)
        {
            // Queued before the kill test below, so a particle that dies from this hit still
            // reports it.
            Orvik::GameObject* other = raycast->GetGameObjectForRaycastHit(hit);
            if (other != nullptr)
                pending.push_back(PendingCollision{other->GetInstanceID(), hit.collider});
        }
        p.energy -= m_CollisionEnergyLoss;
        // With a minimum of zero the speed test cannot succeed, and only spent energy removes a
        // particle.
        if (p.energy <= 0.0f || SqrMagnitude(v) < minKill2)
        {
            // The last live particle fills the gap. The index stays put so that the moved particle
            // gets its own test next.
            p = particles[count - 1];
            --count;
            continue;
        }
        info.aabb.Encapsulate(p.position);
        ++i;
    }
    particles.resize_uninitialized(count);

    // The receivers may destroy anything, this collider included: from here
    // on only what was copied out is used.
    if (pending.empty())
        return;
    // Read before the first message, because a receiver may destroy this component and its members
    // with it.
    const int self = GetGameObjectInstanceID();
    for (const PendingCollision& hit : pending)
    {
        Object* selfObject = Object::IDToPointer(self);
        if (selfObject == nullptr)
            return;
        Orvik::GameObject* other = LiveHitGameObject(hit);
        if (other == nullptr)
            continue;
        SendCollision(*static_cast<Orvik::GameObject*>(selfObject), *other);
        // The first message may have destroyed either object, so both are resolved again before
        // the reply goes the other way.
        selfObject = Object::IDToPointer(self);
        other = LiveHitGameObject(hit);
        if (selfObject == nullptr || other == nullptr)
            continue;
        SendCollision(*other, *static_cast<Orvik::GameObject*>(selfObject));
    }
}

void RegisterClass_WorldParticleCollider()
{
    RegisterInitializeClassCallback(76, WorldParticleCollider::RegisterClass, nullptr, nullptr, nullptr);
}
