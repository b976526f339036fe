/*
 * Keeps a hinge's settings in degrees and pushes them to one of two kit joints: a six-axis joint
 * when the spring is in use, a revolute joint otherwise. Spring and motor therefore exclude each
 * other, and the setters refuse whichever comes second. Switching the spring on or off can make
 * the existing joint the wrong type, in which case Create drops it and builds the other. Setters
 * store their values even when no kit joint exists, and Create applies the stored ones later. The
 * kit measures the hinge with the opposite sign, which the limits and the angle and velocity
 * readings account for.
 */
#include "Runtime/Dynamics/Dynamics3/HingeJoint.h"

#include <algorithm>
#include <cmath>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxJoint.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
const float kPi = 3.14159265358979323846f;
// In degrees. ApplyLimits clamps both ends to this, about 3.089 radians, which keeps them short of
// a half turn.
const float kHingeLimit = 177.0f;

float ToRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * kPi;
}

float ToDegrees(float radians)
{
    return radians / kPi * 180.0f;
}

// Yields null for a joint of the other type and also for a null joint, so callers can use it as
// both the type test and the existence test.
physx::PxRevoluteJoint* Revolute(physx::PxJoint* joint)
{
    return dynamic_cast<physx::PxRevoluteJoint*>(joint);
}

physx::PxD6Joint* SixAxis(physx::PxJoint* joint)
{
    return dynamic_cast<physx::PxD6Joint*>(joint);
}
} // namespace

HingeJoint::HingeJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode), m_UseSpring(false), m_UseMotor(false), m_UseLimits(false)
{
}

HingeJoint::~HingeJoint() {}

// The fields are written straight into the members, past the checks in the setters, so loaded data
// can have both spring and motor switched on. Create handles that case.
template <class TransferFunction> void HingeJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    JointTransferPre(transfer);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    // A bool takes a single byte, so the stream is padded here before the multi-byte fields that
    // follow. Dropping an Align would shift everything after it in binary data.
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    JointTransferPost(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)

Object* HingeJoint::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(HingeJoint, label)(label, mode);
}

void HingeJoint::RegisterClass()
{
    if (Object::ClassIDToRTTI(57) == nullptr)
        Joint::RegisterClass();
    Object::RegisterClass(59, 57, "HingeJoint", sizeof(HingeJoint), HingeJoint::PRODUCE, false, true);
}

bool HingeJoint::IsAppropriateJointType() const
{
    // The spring flag must match the presence of a six-axis joint. Having no joint yet counts as
    // appropriate, since there is nothing to replace.
    return m_Joint == nullptr || m_UseSpring == (SixAxis(m_Joint) != nullptr);
}

// Builds the kit joint if there is none of the right type, then applies the stored settings in
// use. It can be called again on an existing joint, which is kept and only has its settings
// refreshed.
void HingeJoint::Create()
{
    // No kit joint offers both here, so this combination leaves the hinge without one.
    if (m_UseMotor && m_UseSpring)
    {
        Cleanup();
        return;
    }
    if (m_Joint != nullptr && !IsAppropriateJointType())
        Cleanup();
    if (m_Joint == nullptr)
    {
        physx::PxRigidActor* own = PrepareOwnActor();
        if (own == nullptr)
            return;
        if (m_UseSpring)
        {
            physx::PxD6Joint* joint =
                physx::PxD6JointCreate(*GetDynamicsSDK(), own, physx::PxTransform(), GetConnectedActor(), physx::PxTransform());
            if (joint == nullptr)
                return;
            // Locking the three linear axes and both swings leaves twist as the one possible
            // motion, which makes the six-axis joint behave as a hinge.
            joint->setMotion(physx::PxD6Axis::eX, physx::PxD6Motion::eLOCKED);
            joint->setMotion(physx::PxD6Axis::eY, physx::PxD6Motion::eLOCKED);
            joint->setMotion(physx::PxD6Axis::eZ, physx::PxD6Motion::eLOCKED);
            joint->setMotion(physx::PxD6Axis::eTWIST, m_UseLimits ? physx::PxD6Motion::eLIMITED : physx::PxD6Motion::eFREE);
            joint->setMotion(physx::PxD6Axis::eSWING1, physx::PxD6Motion::eLOCKED);
            joint->setMotion(physx::PxD6Axis::eSWING2, physx::PxD6Motion::eLOCKED);
            m_Joint = joint;
        }
        else
            m_Joint = physx::PxRevoluteJointCreate(*GetDynamicsSDK(), own, physx::PxTransform(), GetConnectedActor(), physx::PxTransform());
        if (m_Joint == nullptr)
            return;
    }
    if (m_UseLimits)
    {
        SetKitLimitSwitch(true);
        ApplyLimits();
    }
    if (m_UseMotor)
    {
        if (physx::PxRevoluteJoint* revolute = Revolute(m_Joint))
            revolute->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eDRIVE_ENABLED, true);
        ApplyMotor();
    }
    if (m_UseSpring)
        ApplySpring();
    FinalizeCreate(false);
}

void HingeJoint::ApplySetupAxesToDesc(int flags)
{
    if (IsActiveWithJoint())
        SetupAxes(flags);
}

// Limits are switched by a motion on the six-axis joint and by a flag on the revolute one. Without
// a kit joint both casts give null and nothing happens.
void HingeJoint::SetKitLimitSwitch(bool value)
{
    if (physx::PxD6Joint* joint = SixAxis(m_Joint))
        joint->setMotion(physx::PxD6Axis::eTWIST, value ? physx::PxD6Motion::eLIMITED : physx::PxD6Motion::eFREE);
    else if (physx::PxRevoluteJoint* revolute = Revolute(m_Joint))
        revolute->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eLIMIT_ENABLED, value);
}

void HingeJoint::SetUseLimits(bool value)
{
    m_UseLimits = value;
    SetKitLimitSwitch(value);
}

void HingeJoint::SetUseMotor(bool value)
{
    // Switching the motor on is refused while the spring is in use; switching it off always goes
    // through.
    if (value && m_UseSpring)
        return;
    m_UseMotor = value;
    // A six-axis kit joint has no motor to switch.
    if (physx::PxRevoluteJoint* revolute = Revolute(m_Joint))
        revolute->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eDRIVE_ENABLED, value);
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    if (m_UseSpring)
        return;
    // Giving motor values also switches the motor on. The spring was ruled out above, so
    // SetUseMotor cannot refuse here.
    if (!m_UseMotor)
        SetUseMotor(true);
    m_Motor = motor;
    ApplyMotor();
}

void HingeJoint::ApplyMotor()
{
    physx::PxRevoluteJoint* joint = Revolute(m_Joint);
    if (joint == nullptr)
        return;
    joint->setDriveVelocity(ToRadians(m_Motor.targetVelocity));
    joint->setDriveForceLimit(m_Motor.force);
    joint->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eDRIVE_FREESPIN, m_Motor.freeSpin != 0);
}

void HingeJoint::SetUseSpring(bool value)
{
    if (value && m_UseMotor)
        return;
    m_UseSpring = value;
    // Only a change of joint type needs a rebuild. Before the first Create the flag alone is
    // enough, because Create reads it.
    if (m_Joint != nullptr && !IsAppropriateJointType())
        Create();
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    if (m_UseMotor)
        return;
    if (!m_UseSpring)
    {
        m_UseSpring = true;
        // The rebuild applies the spring values still stored from before, so the new ones are
        // stored and applied after it.
        if (m_Joint != nullptr && SixAxis(m_Joint) == nullptr)
            Create();
    }
    m_Spring = spring;
    ApplySpring();
}

void HingeJoint::ApplySpring()
{
    physx::PxD6Joint* joint = SixAxis(m_Joint);
    if (joint == nullptr)
        return;
    // The force limit is the largest float, so the spring is in effect unbounded, and the last
    // argument makes it a force drive rather than an acceleration drive.
    joint->setDrive(physx::PxD6Drive::eTWIST, physx::PxD6JointDrive(m_Spring.spring, m_Spring.damper, 3.40282347e+38f, false));
    // A quaternion holds the sine and cosine of half the angle. A target of 90 degrees gives h =
    // 0.785 and the rotation (0.707, 0, 0, 0.707) about the twist axis.
    const float h = ToRadians(m_Spring.targetPosition) * 0.5f;
    joint->setDrivePosition(physx::PxTransform(physx::PxVec3(0.0f, 0.0f, 0.0f), physx::PxQuat(std::sin(h), 0.0f, 0.0f, std::cos(h))));
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    if (!m_UseLimits)
        SetUseLimits(true);
    ApplyLimits();
}

void HingeJoint::ApplyLimits()
{
    if (m_Joint == nullptr)
        return;
    // For min 0 and max 90, lo is 0 and hi is 1.571, and the pair handed to the kit runs from
    // -1.571 to 0. A max of 200 would first be cut to 177.
    const float lo = ToRadians(std::clamp(m_Limits.min, -kHingeLimit, kHingeLimit));
    const float hi = ToRadians(std::clamp(m_Limits.max, -kHingeLimit, kHingeLimit));
    const float range = hi - lo;
    float contact;
    if (m_Limits.contactDistance > 0.0f)
        contact = std::min(ToRadians(m_Limits.contactDistance), range);
    else
        contact = std::min(0.1f, 0.49f * range);
    // A reversed range makes the range negative and would carry a negative contact distance
    // through the minimum above.
    contact = std::max(0.0f, contact);
    // The kit's pair is the hinge's range with its sign reversed. A range
    // given the wrong way round (min above max) is reordered: the kit takes
    // no pair whose lower end is above its upper one.
    physx::PxJointLimitPair pair(std::min(-hi, -lo), std::max(-hi, -lo), std::max(0.2f, contact));
    pair.restitution = 0.0f;
    pair.bounceThreshold = 0.5f;
    pair.stiffness = 0.0f;
    pair.damping = 0.0f;
    if (physx::PxD6Joint* joint = SixAxis(m_Joint))
    {
        joint->setMotion(physx::PxD6Axis::eTWIST, physx::PxD6Motion::eLIMITED);
        joint->setTwistLimit(pair);
        // Equal ends leave no room to turn, so the twist is locked instead. This has to follow the
        // call that set it to limited, or the lock would be overwritten.
        if (m_Limits.min == m_Limits.max)
            joint->setMotion(physx::PxD6Axis::eTWIST, physx::PxD6Motion::eLOCKED);
    }
    else
        Revolute(m_Joint)->setLimit(pair);
}

// Gives degrees per second about the hinge axis. The own body's spin is subtracted from the
// connected one's, so an own body turning at 1 radian per second about the axis beside a still
// partner reads about -57.3. A missing connected body counts as still.
float HingeJoint::GetVelocity() const
{
    if (m_Joint == nullptr)
        return 0.0f;
    Rigidbody* own = GetOwnBody();
    Rigidbody* connected = GetConnectedBodyPtr();
    if (own == nullptr || own->GetActor() == nullptr)
        return 0.0f;
    const physx::PxVec3 w0 = own->GetActor()->getAngularVelocity();
    const physx::PxVec3 w1 =
        connected != nullptr && connected->GetActor() != nullptr ? connected->GetActor()->getAngularVelocity() : physx::PxVec3(0, 0, 0);
    // The axis is stored in the body's own space, while the kit reports angular velocities in
    // world space, so it is rotated before the projection.
    const physx::PxVec3 axis = own->GetActor()->getGlobalPose().q.rotate(ToPx(m_Axis));
    return ToDegrees((w1 - w0).dot(axis));
}

float HingeJoint::GetAngle() const
{
    if (m_Joint == nullptr)
        return 0.0f;
    Rigidbody* own = GetOwnBody();
    Rigidbody* connected = GetConnectedBodyPtr();
    if (own == nullptr || own->GetActor() == nullptr)
        return 0.0f;
    const physx::PxQuat q0 = own->GetActor()->getGlobalPose().q;
    const physx::PxQuat q1 =
        connected != nullptr && connected->GetActor() != nullptr ? connected->GetActor()->getGlobalPose().q : physx::PxQuat();
    // This is the rotation that leads from the connected body's orientation to the own body's, in
    // world space.
    const physx::PxQuat r = q0 * q1.getConjugate();
    const physx::PxVec3 v(r.x, r.y, r.z);
    const float squared = v.dot(v);
    // With almost no relative rotation the vector part has no usable direction, and dividing by
    // its length below would blow up.
    if (squared < 1e-16f)
        return 0.0f;
    const float s = std::sqrt(squared);
    // The vector part's length is the sine of the half angle and w its cosine. When w is near zero
    // the half angle is a quarter turn, which gives 180 degrees.
    const float h = std::fabs(r.w) < 1e-8f ? kPi / 2.0f : std::atan2(s, r.w);
    const float magnitude = ToDegrees(2.0f * h);
    const physx::PxVec3 axis = q0.rotate(ToPx(m_Axis));
    // The sign comes from whether the rotation runs along the hinge axis or against it, and
    // matches GetVelocity. An own body turned 90 degrees along the axis from an unrotated partner
    // has s and w of 0.707, so h is 0.785 and the result is -90.
    return (v * (1.0f / s)).dot(axis) > 0.0f ? -magnitude : magnitude;
}

void RegisterClass_HingeJoint()
{
    RegisterInitializeClassCallback(59, HingeJoint::RegisterClass, nullptr, nullptr, nullptr);
}
