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
const float kHingeLimit = 177.0f;

float ToRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * kPi;
}

float ToDegrees(float radians)
{
    return radians / kPi * 180.0f;
}

physx::PxRevoluteJoint* Revolute(physx::PxJoint* joint)
{
    return static_cast<physx::PxRevoluteJoint*>(joint);
}
} // namespace

HingeJoint::HingeJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode), m_UseSpring(false), m_UseMotor(false), m_UseLimits(false)
{
}

HingeJoint::~HingeJoint() {}

template <class TransferFunction> void HingeJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    JointTransferPre(transfer);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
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
    // The spring's six-axis kit joint is not made yet: with the spring in
    // use no revolute joint fits.
    return m_Joint == nullptr || !m_UseSpring;
}

void HingeJoint::Create()
{
    if (m_UseMotor && m_UseSpring)
    {
        Cleanup();
        return;
    }
    if (m_Joint != nullptr && !IsAppropriateJointType())
        Cleanup();
    if (m_UseSpring)
        return;
    if (m_Joint == nullptr)
    {
        physx::PxRigidActor* own = PrepareOwnActor();
        if (own == nullptr)
            return;
        m_Joint = physx::PxRevoluteJointCreate(*GetDynamicsSDK(), own, physx::PxTransform(), GetConnectedActor(), physx::PxTransform());
        if (m_Joint == nullptr)
            return;
    }
    if (m_UseLimits)
    {
        Revolute(m_Joint)->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eLIMIT_ENABLED, true);
        ApplyLimits();
    }
    if (m_UseMotor)
    {
        Revolute(m_Joint)->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eDRIVE_ENABLED, true);
        ApplyMotor();
    }
    FinalizeCreate(false);
}

void HingeJoint::ApplySetupAxesToDesc(int flags)
{
    if (IsActiveWithJoint())
        SetupAxes(flags);
}

void HingeJoint::SetUseLimits(bool value)
{
    m_UseLimits = value;
    if (m_Joint != nullptr)
        Revolute(m_Joint)->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eLIMIT_ENABLED, value);
}

void HingeJoint::SetUseMotor(bool value)
{
    if (value && m_UseSpring)
        return;
    m_UseMotor = value;
    if (m_Joint != nullptr)
        Revolute(m_Joint)->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eDRIVE_ENABLED, value);
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    if (m_UseSpring)
        return;
    if (!m_UseMotor)
        SetUseMotor(true);
    m_Motor = motor;
    ApplyMotor();
}

void HingeJoint::ApplyMotor()
{
    if (m_Joint == nullptr)
        return;
    physx::PxRevoluteJoint* joint = Revolute(m_Joint);
    joint->setDriveVelocity(ToRadians(m_Motor.targetVelocity));
    joint->setDriveForceLimit(m_Motor.force);
    joint->setRevoluteJointFlag(physx::PxRevoluteJointFlag::eDRIVE_FREESPIN, m_Motor.freeSpin != 0);
}

void HingeJoint::SetUseSpring(bool value)
{
    if (value && m_UseMotor)
        return;
    m_UseSpring = value;
    if (m_Joint != nullptr && !IsAppropriateJointType())
        Create();
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    if (m_UseMotor)
        return;
    m_Spring = spring;
    if (!m_UseSpring)
    {
        m_UseSpring = true;
        if (m_Joint != nullptr)
            Create();
    }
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
    const float lo = ToRadians(std::clamp(m_Limits.min, -kHingeLimit, kHingeLimit));
    const float hi = ToRadians(std::clamp(m_Limits.max, -kHingeLimit, kHingeLimit));
    const float range = hi - lo;
    float contact;
    if (m_Limits.contactDistance > 0.0f)
        contact = std::min(ToRadians(m_Limits.contactDistance), range);
    else
        contact = std::min(0.1f, 0.49f * range);
    contact = std::max(0.0f, contact);
    // The kit's pair is the hinge's range with its sign reversed. A range
    // given the wrong way round (min above max) is reordered: the kit takes
    // no pair whose lower end is above its upper one.
    physx::PxJointLimitPair pair(std::min(-hi, -lo), std::max(-hi, -lo), std::max(0.2f, contact));
    Revolute(m_Joint)->setLimit(pair);
}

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
    const physx::PxQuat r = q0 * q1.getConjugate();
    const physx::PxVec3 v(r.x, r.y, r.z);
    const float squared = v.dot(v);
    if (squared < 1e-16f)
        return 0.0f;
    const float s = std::sqrt(squared);
    const float h = std::fabs(r.w) < 1e-8f ? kPi / 2.0f : std::atan2(s, r.w);
    const float magnitude = ToDegrees(2.0f * h);
    const physx::PxVec3 axis = q0.rotate(ToPx(m_Axis));
    return (v * (1.0f / s)).dot(axis) > 0.0f ? -magnitude : magnitude;
}

void RegisterClass_HingeJoint()
{
    RegisterInitializeClassCallback(59, HingeJoint::RegisterClass, nullptr, nullptr, nullptr);
}
