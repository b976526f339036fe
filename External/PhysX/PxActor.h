// The kit's actors: what a scene simulates. A rigid static actor never moves;
// a rigid dynamic actor is a body with mass that the scene integrates.
#pragma once

#include <cstdint>

#include "External/PhysX/PxMathTypes.h"
#include "External/PhysX/PxShape.h"

namespace physx
{
class PxScene;

// The kinds of actor, as bits so that a scene can count several at once.
struct PxActorTypeFlag
{
    enum Enum
    {
        eSTATIC_ACTOR = 1 << 0,
        eDYNAMIC_ACTOR = 1 << 1,
        eCLOTH = 1 << 2
    };
};
typedef uint32_t PxActorTypeFlags;

struct PxActorFlag
{
    enum Enum
    {
        eVISUALIZATION = 1 << 0,
        // The scene's gravity does not act on the body.
        eDISABLE_GRAVITY = 1 << 1,
        eSEND_SLEEP_NOTIFIES = 1 << 2,
        eDISABLE_SIMULATION = 1 << 3
    };
};
typedef uint32_t PxActorFlags;

struct PxRigidBodyFlag
{
    enum Enum
    {
        // Swept collision detection for fast bodies.
        eENABLE_CCD = 1 << 2
    };
};
typedef uint32_t PxRigidBodyFlags;

struct PxRigidDynamicFlag
{
    enum Enum
    {
        // Moved only by its pose and kinematic target, never by contacts.
        eKINEMATIC = 1 << 0
    };
};
typedef uint32_t PxRigidDynamicFlags;

// How addForce and addTorque act: a force or torque over the step, an
// impulse (at once, divided by the mass or inertia), a velocity change (at
// once, whatever the mass) or an acceleration (over the step, whatever the mass).
struct PxForceMode
{
    enum Enum
    {
        eFORCE = 0,
        eIMPULSE = 1,
        eVELOCITY_CHANGE = 2,
        eACCELERATION = 3
    };
};

class PxActor
{
public:
    // Removes the actor from its scene, if any, and frees it.
    virtual void release() = 0;
    virtual PxActorTypeFlag::Enum getType() const = 0;
    // The scene the actor was added to, or null.
    virtual PxScene* getScene() const = 0;
    virtual void setActorFlag(PxActorFlag::Enum flag, bool value) = 0;
    virtual PxActorFlags getActorFlags() const = 0;

    void* userData = nullptr;

protected:
    virtual ~PxActor() {}
};

// Every value is checked: one that is not finite (or out of range) is refused
// with an invalid-parameter error and the actor stays as it was.
class PxRigidActor : public PxActor
{
public:
    virtual PxTransform getGlobalPose() const = 0;
    virtual void setGlobalPose(const PxTransform& pose, bool autowake = true) = 0;

    // A shape of the actor's own, at the identity local pose; null (with an
    // invalid-parameter error) for a geometry that is not valid or without a
    // material.
    virtual PxShape* createShape(const PxGeometry& geometry, PxMaterial* const* materials, uint16_t materialCount,
                                 PxShapeFlags flags = PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE |
                                                      PxShapeFlag::eVISUALIZATION) = 0;
    // Removes the shape from the actor and frees it.
    virtual void detachShape(PxShape& shape, bool wakeOnLostTouch = true) = 0;
    virtual uint32_t getNbShapes() const = 0;
    // Writes up to size shapes, from the start-th on, into buffer; returns
    // how many it wrote.
    virtual uint32_t getShapes(PxShape** buffer, uint32_t size, uint32_t start = 0) const = 0;

protected:
    ~PxRigidActor() override {}
};

class PxRigidStatic : public PxRigidActor
{
protected:
    ~PxRigidStatic() override {}
};

class PxRigidBody : public PxRigidActor
{
public:
    // The mass frame: the centre of mass and the principal axes, in the
    // actor's frame.
    virtual void setCMassLocalPose(const PxTransform& pose) = 0;
    virtual PxTransform getCMassLocalPose() const = 0;
    // Not negative; 0 is an infinite mass.
    virtual void setMass(float mass) = 0;
    virtual float getMass() const = 0;
    // The principal moments; a zero moment is infinite inertia about its axis.
    virtual void setMassSpaceInertiaTensor(const PxVec3& tensor) = 0;
    virtual PxVec3 getMassSpaceInertiaTensor() const = 0;

    virtual void setLinearDamping(float damping) = 0;
    virtual float getLinearDamping() const = 0;
    virtual void setAngularDamping(float damping) = 0;
    virtual float getAngularDamping() const = 0;

    virtual PxVec3 getLinearVelocity() const = 0;
    virtual void setLinearVelocity(const PxVec3& velocity, bool autowake = true) = 0;
    virtual PxVec3 getAngularVelocity() const = 0;
    virtual void setAngularVelocity(const PxVec3& velocity, bool autowake = true) = 0;

    // At the centre of mass; only on a non-kinematic body in a scene (else an
    // invalid-operation error). Forces and accelerations last for the next step.
    virtual void addForce(const PxVec3& force, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true) = 0;
    virtual void addTorque(const PxVec3& torque, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true) = 0;
    virtual void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value) = 0;
    virtual PxRigidBodyFlags getRigidBodyFlags() const = 0;

protected:
    ~PxRigidBody() override {}
};

class PxRigidDynamic : public PxRigidBody
{
public:
    // Only on a kinematic actor in a scene: where the next step takes it.
    virtual void setKinematicTarget(const PxTransform& target) = 0;
    // False when the actor has no target for the next step.
    virtual bool getKinematicTarget(PxTransform& target) const = 0;

    virtual void setRigidDynamicFlag(PxRigidDynamicFlag::Enum flag, bool value) = 0;
    // A plain read: the flags live here, and setRigidDynamicFlag is the one
    // place that writes them.
    PxRigidDynamicFlags getRigidDynamicFlags() const { return m_RigidDynamicFlags; }

    // Sleeping needs a scene; an actor outside one is neither awake nor asleep
    // to the scene, and isSleeping answers false.
    virtual void wakeUp() = 0;
    virtual void putToSleep() = 0;
    virtual bool isSleeping() const = 0;

    // A mass-normalised kinetic energy below which the body may sleep.
    virtual void setSleepThreshold(float threshold) = 0;
    virtual float getSleepThreshold() const = 0;
    // Position counts 1 … 255, velocity counts 1 … 255.
    virtual void setSolverIterationCounts(uint32_t positionIters, uint32_t velocityIters = 1) = 0;
    virtual void getSolverIterationCounts(uint32_t& positionIters, uint32_t& velocityIters) const = 0;
    virtual void setMaxAngularVelocity(float velocity) = 0;
    virtual float getMaxAngularVelocity() const = 0;
    virtual void setMaxDepenetrationVelocity(float velocity) = 0;
    virtual float getMaxDepenetrationVelocity() const = 0;

protected:
    ~PxRigidDynamic() override {}

    PxRigidDynamicFlags m_RigidDynamicFlags = 0;
};
} // namespace physx
