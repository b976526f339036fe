// How a body is pushed, placed and read: its pose and velocities, forces
// and torques, explosions, direct placement and kinematic movement, the
// closest point of its bounds and the animator's root motion.
#include <algorithm>
#include <cmath>
#include <limits>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxExtensions.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/RootMotionData.h"

// Without an actor this read answers the origin, and the pose and velocity reads below do
// likewise; the rotation falls back to identity, not to a zero quaternion, which would be no
// rotation at all.
Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getGlobalPose().q) : Quaternionf::identity();
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

// With no actor the value is dropped and not kept for later. The trailing true wakes a sleeping
// body, which would otherwise not start to move.
void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToPx(velocity), true);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToPx(velocity), true);
}

namespace
{
// The limit is strict: a quaternion of length 1.005 passes CheckRotation, one of length 1.02 does
// not.
const float kUnitTolerance = 0.01f;
// Keeps AddExplosionForce from dividing by a radius or a distance that is practically zero.
const float kTinyLength = 1e-5f;

// Forces always reach the kit as a force or an impulse: the velocity-change
// and acceleration modes scaled by the stored mass. The value and the mode
// are worked out apart, so both stay in registers on the way to the kit.
inline physx::PxVec3 ForceValueToKit(const Vector3f& force, int mode, float mass)
{
    // Modes 2 and 5 ask for a change that does not depend on mass, so the mass is multiplied in
    // here and divided out again by the kit. With mass 4, a mode 2 value of (0, 3, 0) goes out as
    // the impulse (0, 12, 0) and changes the velocity by 12 / 4 = 3.
    return mode == 2 || mode == 5 ? ToPx(force * mass) : ToPx(force);
}

inline physx::PxForceMode::Enum ForceModeToKit(int mode)
{
    // Has to stay in step with ForceValueToKit: mode 2 is a scaled impulse and mode 5 a scaled
    // force. A mode not listed goes out as a plain, unscaled force.
    return mode == 1 || mode == 2 ? physx::PxForceMode::eIMPULSE : physx::PxForceMode::eFORCE;
}

// A script writes its force a float at a time, and the kit reads it a float
// at a time. A read wider than the writes before it (or a read of part of a
// wider write) cannot take the value from the pending writes and waits for
// them to reach the cache, so the force is read and handed on one float at a
// time (volatile keeps the compiler from pairing the floats).
inline Vector3f ReadByFloats(const Vector3f& v)
{
    return Vector3f(static_cast<const volatile float&>(v.x), static_cast<const volatile float&>(v.y),
                    static_cast<const volatile float&>(v.z));
}

inline void WriteByFloats(physx::PxVec3& out, const physx::PxVec3& v)
{
    static_cast<volatile float&>(out.x) = v.x;
    static_cast<volatile float&>(out.y) = v.y;
    static_cast<volatile float&>(out.z) = v.z;
}

// An accepted rotation, up to 0.01 off unit length, made unit for the kit,
// which takes only unit rotations.
Quaternionf UnitRotation(const Quaternionf& rotation)
{
    // The argument must not have zero length. CheckRotation has run before each call, so the
    // length lies between 0.99 and 1.01 and the division is well defined.
    return rotation / Magnitude(rotation);
}

// Torques keep the kit's own modes, unlike forces: the angular answer depends on the inertia
// tensor, so multiplying by m_Mass could not stand in for a velocity change or an acceleration.
physx::PxForceMode::Enum TorqueModeToKit(int mode)
{
    switch (mode)
    {
    case 1:
        return physx::PxForceMode::eIMPULSE;
    case 2:
        return physx::PxForceMode::eVELOCITY_CHANGE;
    case 5:
        return physx::PxForceMode::eACCELERATION;
    default:
        return physx::PxForceMode::eFORCE;
    }
}
} // namespace

bool Rigidbody::IsKinematicActor() const
{
    // False also means that there is no actor, so callers that go on to use m_Actor test it
    // separately.
    return m_Actor != nullptr && (m_Actor->getRigidDynamicFlags() & physx::PxRigidDynamicFlag::eKINEMATIC) != 0;
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    // The kit adds the turning part, angular velocity cross the offset from the centre of mass, to
    // the linear velocity. Spinning at (0, 2, 0), a point at offset (3, 0, 0) gains (0, 0, -6).
    return FromPx(physx::PxRigidBodyExt::getVelocityAtPos(*m_Actor, ToPx(worldPoint)));
}

Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& offset) const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    // The offset is added to the actor's origin as it stands, without being turned by the body's
    // rotation, so it is measured along the world axes.
    return FromPx(physx::PxRigidBodyExt::getVelocityAtPos(*m_Actor, m_Actor->getGlobalPose().p + ToPx(offset)));
}

// ---- forces

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    // The kit takes forces only for a dynamic actor that is in a scene. A call in another state is
    // dropped without a message, and the force is not saved up.
    if (m_Actor == nullptr || !m_InScene || IsKinematicActor())
        return;
    physx::PxVec3 value;
    WriteByFloats(value, ForceValueToKit(ReadByFloats(force), mode, m_Mass));
    m_Actor->addForce(value, ForceModeToKit(mode), true);
}

// The force is given along the body's own axes and the kit's helper turns it into world space. The
// point of attack is in actor space too, which is why the local mass pose is used and not the
// world centre of mass.
void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (m_Actor == nullptr || !m_InScene || IsKinematicActor())
        return;
    // At the centre of mass: no torque.
    physx::PxRigidBodyExt::addLocalForceAtLocalPos(*m_Actor, ForceValueToKit(force, mode, m_Mass), m_Actor->getCMassLocalPose().p,
                                                   ForceModeToKit(mode), true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (m_Actor == nullptr || !m_InScene || IsKinematicActor())
        return;
    // The position is in world space. Away from the centre of mass the force also turns the body:
    // (0, 0, 10) applied at offset (2, 0, 0) adds the torque (0, -20, 0).
    physx::PxRigidBodyExt::addForceAtPos(*m_Actor, ForceValueToKit(force, mode, m_Mass), ToPx(position), ForceModeToKit(mode), true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (m_Actor == nullptr || !m_InScene || IsKinematicActor())
        return;
    m_Actor->addTorque(ToPx(torque), TorqueModeToKit(mode), true);
}

// Turns the torque from the body's axes to world axes and hands it to AddTorque, which checks the
// scene and the kinematic flag. The actor is tested here because its pose is read first.
void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (m_Actor == nullptr)
        return;
    AddTorque(FromPx(m_Actor->getGlobalPose().q.rotate(ToPx(torque))), mode);
}

// Strength and direction come from different points: the strength from the distance between the
// given position and the bounds, the direction from a centre lowered by upwardsModifier. Lowering
// the centre tilts the push upwards without weakening it.
void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode)
{
    if (m_Actor == nullptr || !m_InScene)
        return;
    Vector3f closest;
    float squaredDistance = 0.0f;
    ClosestPointOnBounds(position, closest, squaredDistance);
    const Vector3f centre(position.x, position.y - upwardsModifier, position.z);
    // The closest point is looked up again for the lowered centre, but the new distance is thrown
    // away, so the falloff still uses the real position.
    if (upwardsModifier != 0.0f)
    {
        float ignored = 0.0f;
        ClosestPointOnBounds(centre, closest, ignored);
    }
    float falloff = 1.0f;
    // Linear falloff: at distance 4 with radius 10 the factor is 1 - 0.4 = 0.6, and from the
    // radius outwards it is 0. A radius of zero or less skips this and gives full strength at any
    // distance.
    if (radius > kTinyLength)
        falloff = 1.0f - std::clamp(std::sqrt(squaredDistance) / radius, 0.0f, 1.0f);
    Vector3f direction = closest - centre;
    const float length = Magnitude(direction);
    if (length > kTinyLength)
        direction /= length;
    else
    {
        // From inside the bounds: towards the centre of mass, not normalised.
        direction = GetWorldCenterOfMass() - centre;
        // Written as a negated comparison so that a NaN length also ends in the upward direction
        // instead of passing through.
        if (!(Magnitude(direction) > kTinyLength))
            direction = Vector3f(0.0f, 1.0f, 0.0f);
    }
    if (IsKinematicActor())
        return;
    // The force acts at the closest point and not at the centre of mass, so an explosion to one
    // side also spins the body.
    physx::PxRigidBodyExt::addForceAtPos(*m_Actor, ForceValueToKit(direction * (force * falloff), mode, m_Mass), ToPx(closest),
                                         ForceModeToKit(mode), true);
}

// ---- placement and kinematic movement

bool Rigidbody::CheckRotation(const Quaternionf& q) const
{
    const bool finite = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
    // A zero quaternion fails here as well, which is what lets UnitRotation divide by the length.
    if (finite && std::fabs(Magnitude(q) - 1.0f) < kUnitTolerance)
        return true;
    PhysicsErrorString("Rotation quaternions must be unit length.", GetInstanceID());
    return false;
}

// Jumps to the position and keeps the rotation, because the whole pose is read and only its
// position replaced.
void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    physx::PxTransform pose = m_Actor->getGlobalPose();
    pose.p = ToPx(position);
    if (IsKinematicActor())
    {
        // The kinematic target moves along with the pose; otherwise a target set earlier could
        // carry the body off again in the next step.
        UpdateKinematicTarget(pose.p);
        // The bit is cleared on the kinematic path of SetPosition, SetRotation, MovePosition,
        // MoveRotation and Move alike.
        m_Flags &= ~kPoseFromTransform;
    }
    else if (m_Interpolation != nullptr)
        m_Interpolation->disabled = 1;
    m_Actor->setGlobalPose(pose, true);
}

// A refused rotation leaves pose, target and interpolation untouched; CheckRotation has already
// logged the error.
void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr || !CheckRotation(rotation))
        return;
    physx::PxTransform pose = m_Actor->getGlobalPose();
    pose.q = ToPx(UnitRotation(rotation));
    if (IsKinematicActor())
    {
        UpdateKinematicTarget(pose.q);
        m_Flags &= ~kPoseFromTransform;
    }
    else if (m_Interpolation != nullptr)
        m_Interpolation->disabled = 1;
    m_Actor->setGlobalPose(pose, true);
}

// On a dynamic body this differs from SetPosition in one point: it leaves m_Interpolation switched
// on.
void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    if (IsKinematicActor())
    {
        // Only the target is set, not the pose. The body travels there during the next simulation
        // step and pushes what it meets, so GetPosition still reads the old place until then.
        UpdateKinematicTarget(ToPx(position));
        m_Flags &= ~kPoseFromTransform;
        return;
    }
    physx::PxTransform pose = m_Actor->getGlobalPose();
    pose.p = ToPx(position);
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr || !CheckRotation(rotation))
        return;
    if (IsKinematicActor())
    {
        UpdateKinematicTarget(ToPx(UnitRotation(rotation)));
        m_Flags &= ~kPoseFromTransform;
        return;
    }
    physx::PxTransform pose = m_Actor->getGlobalPose();
    pose.q = ToPx(UnitRotation(rotation));
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::Move(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    const physx::PxTransform pose = ToPxPose(position, rotation);
    if (IsKinematicActor())
    {
        // Position and rotation are both replaced, so the earlier target need not be read as in
        // the one-part overloads.
        UpdateKinematicTarget(pose);
        m_Flags &= ~kPoseFromTransform;
        return;
    }
    m_Actor->setGlobalPose(pose, true);
}

// The kit accepts a target only for an actor in a scene. Outside one, the three overloads drop the
// target silently.
void Rigidbody::UpdateKinematicTarget(const physx::PxTransform& target)
{
    if (m_Actor != nullptr && m_InScene && m_Actor->getScene() != nullptr)
        m_Actor->setKinematicTarget(target);
}

void Rigidbody::UpdateKinematicTarget(const physx::PxQuat& rotation)
{
    if (m_Actor == nullptr || !m_InScene || m_Actor->getScene() == nullptr)
        return;
    physx::PxTransform target;
    // Starts from a pending target and falls back to the current pose only when there is none.
    // This lets MovePosition(p) followed by MoveRotation(r) end at (p, r); starting from the pose,
    // the second call would undo the first.
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    target.q = rotation;
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::UpdateKinematicTarget(const physx::PxVec3& position)
{
    if (m_Actor == nullptr || !m_InScene || m_Actor->getScene() == nullptr)
        return;
    physx::PxTransform target;
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    target.p = position;
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& squaredDistance) const
{
    // Both results are filled in before the early return, so a body without shapes answers with
    // its centre of mass.
    closest = GetWorldCenterOfMass();
    squaredDistance = SqrMagnitude(point - closest);
    if (m_Actor == nullptr || m_Actor->getNbShapes() == 0)
        return;
    // Infinity lets the first shape with a finite distance replace the fallback.
    squaredDistance = std::numeric_limits<float>::infinity();
    const physx::PxTransform pose = m_Actor->getGlobalPose();
    physx::PxShape* shapes[8];
    // Shapes are fetched in batches of 8 until a batch comes back short. With 11 shapes the counts
    // are 8 and 3; with exactly 8, a second fetch returns 0 and ends the loop.
    for (uint32_t start = 0;; start += 8)
    {
        const uint32_t count = m_Actor->getShapes(shapes, 8, start);
        for (uint32_t i = 0; i < count; ++i)
        {
            // The shape's local pose is applied first, then the actor's. The factor 1.0 asks for
            // bounds that are not enlarged.
            const physx::PxBounds3 bounds =
                physx::PxGeometryQuery::getWorldBounds(shapes[i]->getGeometry().any(), pose * shapes[i]->getLocalPose(), 1.0f);
            const Vector3f lo = FromPx(bounds.minimum), hi = FromPx(bounds.maximum);
            Vector3f c;
            float d = 0.0f;
            // The box is built from a centre and half sizes: from 1 to 5 along an axis gives
            // centre 3 and half size 2.
            CalculateClosestPoint(point, AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f), c, d);
            if (d < squaredDistance)
            {
                closest = c;
                squaredDistance = d;
            }
        }
        if (count < 8)
            break;
    }
}

// ---- sweeps

bool Rigidbody::SweepTest(const Vector3f& direction, float distance, RaycastHit& hit)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Actor == nullptr || manager == nullptr)
        return false;
    return manager->SweepRigidbodyTest(*m_Actor, direction, distance, hit, GetGameObject().GetLayer());
}

const dynamic_array<RaycastHit>& Rigidbody::SweepTestAll(const Vector3f& direction, float distance)
{
    // The result is a reference, so the empty answer needs storage that outlives the call.
    static const dynamic_array<RaycastHit> s_None;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Actor == nullptr || manager == nullptr)
        return s_None;
    return manager->SweepRigidbodyTestAll(*m_Actor, direction, distance, GetGameObject().GetLayer());
}

// ---- root motion

void Rigidbody::ApplyRootMotionBuiltin(RootMotionData* data)
{
    // didApply makes this a one-time step for each data block; a second call with the same block
    // changes nothing.
    if (m_Actor == nullptr || data == nullptr || data->didApply)
        return;
    if (IsKinematicActor())
    {
        SetPosition(FromPx(m_Actor->getGlobalPose().p) + data->deltaPosition);
        SetRotation(data->targetRotation);
    }
    else
    {
        const physx::PxQuat rotation = m_Actor->getGlobalPose().q;
        const physx::PxVec3 velocity = m_Actor->getLinearVelocity();
        const TimeManager* time = GetTimeManagerPtr();
        // Turns the step's displacement into a velocity: 0.1 units in a 0.02 s step is 0.1 * 50 =
        // 5 units per second. Without a time manager the animated velocity is zero.
        const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        // The blending is done in the body's own frame, so that y means the body's up axis even
        // when it is tilted.
        const physx::PxVec3 localVelocity = rotation.rotateInv(velocity);
        const physx::PxVec3 localDelta = rotation.rotateInv(ToPx(data->deltaPosition * inverseDelta));
        const float weight = data->gravityWeight;
        if (!(m_Actor->getActorFlags() & physx::PxActorFlag::eDISABLE_GRAVITY))
        {
            // At weight 1 the added force is zero; at 0.25 with gravity (0, -9.81, 0) it is 0.75 *
            // 9.81 upwards, about 7.36.
            const PhysicsManager* manager = GetPhysicsManagerPtr();
            const Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
            // A force, not scaled by the mass.
            if (m_InScene && !IsKinematicActor())
                m_Actor->addForce(ToPx(-(1.0f - weight) * gravity), physx::PxForceMode::eFORCE, true);
        }
        // Sideways and forward motion come wholly from the animation; only the y part is mixed.
        // With weight 0.25, a body velocity of -4 and an animated 2 give -1 + 1.5 = 0.5.
        const physx::PxVec3 blended(localDelta.x, localVelocity.y * weight + localDelta.y * (1.0f - weight), localDelta.z);
        m_Actor->setLinearVelocity(rotation.rotate(blended), true);
        // Comes after the velocity, which was turned back to world space with the rotation read at
        // the start. If the target rotation is refused, the velocity stays applied.
        MoveRotation(data->targetRotation);
    }
    data->didApply = true;
}
