// The kit's joints: a constraint between two actors (or one actor and the
// world), each actor holding the joint at a frame local to it. The first
// actor must be a dynamic one or none; a null actor is the world, its frame
// then a world frame. Made and changed on the thread that owns the scene,
// never while it steps.
#pragma once

#include <cstdint>

#include "External/PhysX/PxMathTypes.h"

namespace physx
{
class PxPhysics;
class PxRigidActor;

struct PxJointActorIndex
{
    enum Enum
    {
        eACTOR0 = 0,
        eACTOR1 = 1
    };
};

struct PxConstraintFlag
{
    enum Enum
    {
        // Set by the step that found the joint's force or torque above its
        // break limits; the joint then holds nothing.
        eBROKEN = 1 << 0,
        // The two actors' shapes collide with each other.
        eCOLLISION_ENABLED = 1 << 1,
        eVISUALIZATION = 1 << 2,
        eDISABLE_PREPROCESSING = 1 << 3,
        // After each step the second actor is moved back within the joint's
        // projection tolerances.
        ePROJECTION = 1 << 4
    };
};
typedef uint32_t PxConstraintFlags;

// What every joint has of the solver's constraint: its break limits and how
// small a response still counts.
class PxConstraint
{
public:
    virtual void getBreakForce(float& linear, float& angular) const = 0;
    virtual void setMinResponseThreshold(float threshold) = 0;
    virtual float getMinResponseThreshold() const = 0;
    virtual PxConstraintFlags getFlags() const = 0;

protected:
    virtual ~PxConstraint() {}
};

// One broken joint of a step, as onConstraintBreak reports it: the
// constraint and the joint it belongs to.
struct PxConstraintInfo
{
    PxConstraint* constraint = nullptr;
    void* externalReference = nullptr;
    uint32_t type = 0;
};

class PxJoint
{
public:
    // Frees the joint; the actors are woken when they are in a scene.
    virtual void release() = 0;
    virtual void setActors(PxRigidActor* actor0, PxRigidActor* actor1) = 0;
    virtual void getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const = 0;
    // A pose that is not valid (not finite, a rotation not of unit length) is
    // refused with an invalid-parameter error.
    virtual void setLocalPose(PxJointActorIndex::Enum actor, const PxTransform& pose) = 0;
    virtual PxTransform getLocalPose(PxJointActorIndex::Enum actor) const = 0;
    // Limits that are negative or NaN are refused; 3.40282347e+38 never breaks.
    virtual void setBreakForce(float force, float torque) = 0;
    virtual void getBreakForce(float& force, float& torque) const = 0;
    virtual void setConstraintFlag(PxConstraintFlag::Enum flag, bool value) = 0;
    virtual PxConstraintFlags getConstraintFlags() const = 0;
    virtual PxConstraint* getConstraint() const = 0;

    void* userData = nullptr;

protected:
    virtual ~PxJoint() {}
};

// Holds the two frames together in position and rotation.
class PxFixedJoint : public PxJoint
{
protected:
    ~PxFixedJoint() override {}
};

struct PxRevoluteJointFlag
{
    enum Enum
    {
        eLIMIT_ENABLED = 1 << 0,
        eDRIVE_ENABLED = 1 << 1,
        // The drive only speeds the joint up, never brakes it.
        eDRIVE_FREESPIN = 1 << 2
    };
};
typedef uint32_t PxRevoluteJointFlags;

// An angle range in radians, lower below upper, and how the limit acts:
// the contact distance is how far before the limit it starts to act.
struct PxJointLimitPair
{
    PxJointLimitPair(float lower_, float upper_, float contactDistance_) : lower(lower_), upper(upper_), contactDistance(contactDistance_)
    {
    }
    float lower;
    float upper;
    float contactDistance;
    float restitution = 0.0f;
    float bounceThreshold = 0.5f;
    float stiffness = 0.0f;
    float damping = 0.0f;
};
// The six-axis joint's twist range takes the same pair.
typedef PxJointLimitPair PxJointAngularLimitPair;

// The six-axis joint's swing range: the largest angles about the frames' y
// and z axes, with the pair's parameters.
struct PxJointLimitCone
{
    PxJointLimitCone(float yAngle_, float zAngle_, float contactDistance_)
        : yAngle(yAngle_), zAngle(zAngle_), contactDistance(contactDistance_)
    {
    }
    float yAngle;
    float zAngle;
    float contactDistance;
    float restitution = 0.0f;
    float bounceThreshold = 0.5f;
    float stiffness = 0.0f;
    float damping = 0.0f;
};

// The six-axis joint's linear range: how far the second frame's origin may
// move from the first's along each limited axis.
struct PxJointLinearLimit
{
    PxJointLinearLimit(float value_, float contactDistance_) : value(value_), contactDistance(contactDistance_) {}
    float value;
    float contactDistance;
    float restitution = 0.0f;
    float bounceThreshold = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
};

// Turns about the frames' shared x axis.
class PxRevoluteJoint : public PxJoint
{
public:
    virtual void setRevoluteJointFlag(PxRevoluteJointFlag::Enum flag, bool value) = 0;
    virtual PxRevoluteJointFlags getRevoluteJointFlags() const = 0;
    // Refused (invalid parameter) unless both ends are finite, lower not
    // above upper, and the contact distance finite and not negative.
    virtual void setLimit(const PxJointLimitPair& limit) = 0;
    virtual PxJointLimitPair getLimit() const = 0;
    // Radians per second of the second actor against the first.
    virtual void setDriveVelocity(float velocity) = 0;
    virtual float getDriveVelocity() const = 0;
    virtual void setDriveForceLimit(float limit) = 0;
    virtual float getDriveForceLimit() const = 0;

protected:
    ~PxRevoluteJoint() override {}
};

struct PxDistanceJointFlag
{
    enum Enum
    {
        eMAX_DISTANCE_ENABLED = 1 << 0,
        eMIN_DISTANCE_ENABLED = 1 << 1,
        // Outside the range a spring pulls the anchors back instead of a
        // hard stop.
        eSPRING_ENABLED = 1 << 2
    };
};
typedef uint32_t PxDistanceJointFlags;

// Keeps the distance between the two frames' origins within a range.
class PxDistanceJoint : public PxJoint
{
public:
    // Distances, stiffness and damping are refused (invalid parameter)
    // unless finite and not negative.
    virtual void setMinDistance(float distance) = 0;
    virtual float getMinDistance() const = 0;
    virtual void setMaxDistance(float distance) = 0;
    virtual float getMaxDistance() const = 0;
    virtual void setStiffness(float stiffness) = 0;
    virtual float getStiffness() const = 0;
    virtual void setDamping(float damping) = 0;
    virtual float getDamping() const = 0;
    virtual void setDistanceJointFlags(PxDistanceJointFlags flags) = 0;
    virtual PxDistanceJointFlags getDistanceJointFlags() const = 0;

protected:
    ~PxDistanceJoint() override {}
};

// The six-axis joint: along and about each axis of the first frame the
// second frame is locked, limited or free.
struct PxD6Axis
{
    enum Enum
    {
        eX = 0,
        eY = 1,
        eZ = 2,
        // About x, y and z.
        eTWIST = 3,
        eSWING1 = 4,
        eSWING2 = 5,
        eCOUNT = 6
    };
};

struct PxD6Motion
{
    enum Enum
    {
        eLOCKED = 0,
        eLIMITED = 1,
        eFREE = 2
    };
};

// The drives toward the drive pose and velocities: along x, y and z; about
// y and z together (swing); about x (twist); and about all three at once.
struct PxD6Drive
{
    enum Enum
    {
        eX = 0,
        eY = 1,
        eZ = 2,
        eSWING = 3,
        eTWIST = 4,
        eSLERP = 5,
        eCOUNT = 6
    };
};

struct PxD6JointDriveFlag
{
    enum Enum
    {
        // Stiffness and damping act on the acceleration, not the force.
        eACCELERATION = 1 << 0
    };
};
typedef uint32_t PxD6JointDriveFlags;

// A drive pulls with stiffness x position error + damping x velocity error,
// at most the force limit.
struct PxD6JointDrive
{
    PxD6JointDrive() {}
    PxD6JointDrive(float stiffness_, float damping_, float forceLimit_, bool isAcceleration = false)
        : stiffness(stiffness_), damping(damping_), forceLimit(forceLimit_),
          flags(isAcceleration ? static_cast<PxD6JointDriveFlags>(PxD6JointDriveFlag::eACCELERATION) : 0u)
    {
    }
    float stiffness = 0.0f;
    float damping = 0.0f;
    float forceLimit = 3.40282347e+38f;
    PxD6JointDriveFlags flags = 0;
};

class PxD6Joint : public PxJoint
{
public:
    // Every axis starts locked.
    virtual void setMotion(PxD6Axis::Enum axis, PxD6Motion::Enum motion) = 0;
    virtual PxD6Motion::Enum getMotion(PxD6Axis::Enum axis) const = 0;
    // Limits and drives are refused (invalid parameter) unless every value
    // is a finite one of at least 0, angles and ends apart; a twist pair
    // needs lower not above upper, within -2 pi to 2 pi, and a cone angles
    // below pi.
    virtual void setLinearLimit(const PxJointLinearLimit& limit) = 0;
    virtual PxJointLinearLimit getLinearLimit() const = 0;
    virtual void setTwistLimit(const PxJointAngularLimitPair& limit) = 0;
    virtual PxJointAngularLimitPair getTwistLimit() const = 0;
    virtual void setSwingLimit(const PxJointLimitCone& limit) = 0;
    virtual PxJointLimitCone getSwingLimit() const = 0;
    virtual void setDrive(PxD6Drive::Enum index, const PxD6JointDrive& drive) = 0;
    virtual PxD6JointDrive getDrive(PxD6Drive::Enum index) const = 0;
    // The second frame's pose in the first that the drives pull toward.
    virtual void setDrivePosition(const PxTransform& pose) = 0;
    virtual PxTransform getDrivePosition() const = 0;
    // Linear and angular (radians per second) velocities of the second
    // frame against the first, in the first frame.
    virtual void setDriveVelocity(const PxVec3& linear, const PxVec3& angular) = 0;
    virtual void getDriveVelocity(PxVec3& linear, PxVec3& angular) const = 0;
    // How far the joint may come apart before projection (when its flag is
    // on) moves the second actor back.
    virtual void setProjectionLinearTolerance(float tolerance) = 0;
    virtual float getProjectionLinearTolerance() const = 0;
    virtual void setProjectionAngularTolerance(float tolerance) = 0;
    virtual float getProjectionAngularTolerance() const = 0;

protected:
    ~PxD6Joint() override {}
};

// Null, with an invalid-parameter error, when the first actor is not a
// dynamic actor or both are null, or a frame is not valid.
PxFixedJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                                 const PxTransform& localFrame1);
PxDistanceJoint* PxDistanceJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                                       const PxTransform& localFrame1);
PxRevoluteJoint* PxRevoluteJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                                       const PxTransform& localFrame1);
PxD6Joint* PxD6JointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                           const PxTransform& localFrame1);
} // namespace physx
