// Pushing bodies: forces and torques in the kit's four modes, forces at a
// point, and the velocity of a point of a body.
#include <atomic>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitLibrary.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxExtensions.h"
#include "External/PhysX/PxKitTesting.h"

namespace physx
{
namespace
{
// Written and read on the main thread; the atomics keep a test on another
// thread well defined.
struct PushSlot
{
    std::atomic<float> x{0.0f}, y{0.0f}, z{0.0f};
    std::atomic<int> mode{-1};
};
PushSlot s_LastForce, s_LastTorque;

void RecordPush(PushSlot& slot, const PxVec3& value, PxForceMode::Enum mode)
{
    // Relaxed: each push is recorded on the hot path of every force a script
    // applies, and the slot is only ever read after the push it records.
    slot.x.store(value.x, std::memory_order_relaxed);
    slot.y.store(value.y, std::memory_order_relaxed);
    slot.z.store(value.z, std::memory_order_relaxed);
    slot.mode.store(static_cast<int>(mode), std::memory_order_relaxed);
}

KitPushRecord ReadPush(const PushSlot& slot)
{
    KitPushRecord record;
    record.x = slot.x.load();
    record.y = slot.y.load();
    record.z = slot.z.load();
    record.mode = slot.mode.load();
    return record;
}

bool CanPush(const KitRigidDynamic& actor, const PxVec3& value, PxForceMode::Enum mode, const char* operation)
{
    if (!value.isFinite() || static_cast<unsigned>(mode) > PxForceMode::eACCELERATION)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: the value is not finite or the mode is unknown.", operation);
        return false;
    }
    // The actor's own flags, read directly: this check runs before every push.
    if (actor.m_Core.m_Scene == nullptr || (actor.getRigidDynamicFlags() & PxRigidDynamicFlag::eKINEMATIC) != 0)
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "%s: the body is kinematic or in no scene.", operation);
        return false;
    }
    return true;
}

// Wakes a pushed body and restarts its sleep countdown. An awake body only
// has its countdown restarted here, which is all the library's wake call
// would do for it, without the call into the library.
inline void WakePushed(btRigidBody& body)
{
    if (body.getActivationState() == ACTIVE_TAG)
        body.setDeactivationTime(0.0f);
    else
        body.activate(true);
}

// The world centre of mass of a kit body.
PxVec3 WorldCentreOfMass(const PxRigidBody& body)
{
    return body.getGlobalPose().transform(body.getCMassLocalPose().p);
}
} // namespace

void KitRigidDynamic::addForce(const PxVec3& pushed, PxForceMode::Enum mode, bool autowake)
{
    // Read once, a float at a time, as callers write it: a wider read of
    // narrower writes waits for them to reach the cache.
    const PxVec3 force(static_cast<const volatile float&>(pushed.x), static_cast<const volatile float&>(pushed.y),
                       static_cast<const volatile float&>(pushed.z));
    if (!CanPush(*this, force, mode, "addForce"))
        return;
    RecordPush(s_LastForce, force, mode);
    btRigidBody& body = *m_Core.m_Body;
    const btVector3 value = ToLibrary(force);
    switch (mode)
    {
    case PxForceMode::eFORCE:
        body.applyCentralForce(value);
        break;
    case PxForceMode::eIMPULSE:
        body.applyCentralImpulse(value);
        break;
    case PxForceMode::eVELOCITY_CHANGE:
        body.setLinearVelocity(body.getLinearVelocity() + value);
        break;
    case PxForceMode::eACCELERATION:
        body.applyCentralForce(value * m_Core.m_Mass);
        break;
    }
    if (autowake && force != PxVec3())
        WakePushed(body);
}

void KitRigidDynamic::addTorque(const PxVec3& torque, PxForceMode::Enum mode, bool autowake)
{
    if (!CanPush(*this, torque, mode, "addTorque"))
        return;
    RecordPush(s_LastTorque, torque, mode);
    btRigidBody& body = *m_Core.m_Body;
    const btVector3 value = ToLibrary(torque);
    switch (mode)
    {
    case PxForceMode::eFORCE:
        body.applyTorque(value);
        break;
    case PxForceMode::eIMPULSE:
        body.applyTorqueImpulse(value);
        break;
    case PxForceMode::eVELOCITY_CHANGE:
        body.setAngularVelocity(body.getAngularVelocity() + value);
        break;
    case PxForceMode::eACCELERATION:
    {
        // The torque that gives this angular acceleration: through the
        // principal moments in the mass frame.
        const btMatrix3x3& basis = body.getWorldTransform().getBasis();
        btVector3 local = basis.transpose() * value;
        local *= ToLibrary(m_Core.m_Inertia);
        body.applyTorque(basis * local);
        break;
    }
    }
    if (autowake && torque != PxVec3())
        WakePushed(body);
}

void PxRigidBodyExt::addForceAtPos(PxRigidBody& body, const PxVec3& force, const PxVec3& position, PxForceMode::Enum mode, bool wakeup)
{
    const PxVec3 torque = (position - WorldCentreOfMass(body)).cross(force);
    body.addForce(force, mode, wakeup);
    body.addTorque(torque, mode, wakeup);
}

void PxRigidBodyExt::addLocalForceAtLocalPos(PxRigidBody& body, const PxVec3& force, const PxVec3& position, PxForceMode::Enum mode,
                                             bool wakeup)
{
    const PxTransform pose = body.getGlobalPose();
    addForceAtPos(body, pose.q.rotate(force), pose.transform(position), mode, wakeup);
}

PxVec3 PxRigidBodyExt::getVelocityAtPos(const PxRigidBody& body, const PxVec3& position)
{
    return body.getLinearVelocity() + body.getAngularVelocity().cross(position - WorldCentreOfMass(body));
}

KitPushRecord GetKitLastForce()
{
    return ReadPush(s_LastForce);
}

KitPushRecord GetKitLastTorque()
{
    return ReadPush(s_LastTorque);
}

void ClearKitPushes()
{
    s_LastForce.mode.store(-1);
    s_LastTorque.mode.store(-1);
}
} // namespace physx
