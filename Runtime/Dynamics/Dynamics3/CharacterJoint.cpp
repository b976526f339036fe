/*
 * Stores a ragdoll joint's settings and pushes them to a six-axis PhysX joint. The limit and
 * spring setters store the corrected value first; if the kit joint exists, they then read its
 * current limit, change their own fields and write it back, so a limit and its spring can be set
 * separately without wiping each other. Create makes the kit joint once, reuses it on later calls
 * and runs those same setters to push the stored values. Loading, Reset and CheckConsistency here
 * change members only, so the kit sees their result when Create or a setter next runs.
 */
#include "Runtime/Dynamics/Dynamics3/CharacterJoint.h"

#include <algorithm>

#include "External/PhysX/PxJoint.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Dynamics/Dynamics3/JointLimitMath.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace jl = JointLimitMath;

namespace
{
// Sets only the angle; bounciness and contact distance keep the defaults of SoftJointLimit.
SoftJointLimit WithLimit(float value)
{
    SoftJointLimit limit;
    limit.limit = value;
    return limit;
}
} // namespace

// The limits and springs keep their types' own defaults here. The working ragdoll angles come from
// Reset or from loaded data.
CharacterJoint::CharacterJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode), m_SwingAxis(0.0f, 1.0f, 0.0f), m_EnableProjection(false), m_ProjectionDistance(0.0f), m_ProjectionAngle(0.0f)
{
}

CharacterJoint::~CharacterJoint() {}

template <class TransferFunction> void CharacterJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    // Must precede the IsOldVersion test below, which compares the data's version with this one.
    transfer.SetVersion(2);
    JointTransferPre(transfer);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    if (transfer.IsOldVersion(1))
    {
        // Version 1 uses the same field names for a different record, so the old data is read into
        // local records of the old type and converted. Twist and swing are merged separately: a
        // spring found on either twist end serves the whole twist pair.
        SoftJointLimit_Orvik4 low, high, swing1, swing2;
        transfer.Transfer(low, "m_LowTwistLimit");
        transfer.Transfer(high, "m_HighTwistLimit");
        transfer.Transfer(swing1, "m_Swing1Limit");
        transfer.Transfer(swing2, "m_Swing2Limit");
        m_TwistLimitSpring = jl::LargerSpring(low, high);
        m_LowTwistLimit = jl::FromOlderLimit(low);
        m_HighTwistLimit = jl::FromOlderLimit(high);
        m_SwingLimitSpring = jl::LargerSpring(swing1, swing2);
        m_Swing1Limit = jl::FromOlderLimit(swing1);
        m_Swing2Limit = jl::FromOlderLimit(swing2);
    }
    else
    {
        transfer.Transfer(m_TwistLimitSpring, "m_TwistLimitSpring");
        transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
        transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
        transfer.Transfer(m_SwingLimitSpring, "m_SwingLimitSpring");
        transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
        transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    }
    transfer.Transfer(m_EnableProjection, "m_EnableProjection");
    // Pads after the single-byte bool so the floats that follow start aligned. The order of these
    // transfers is the stored layout.
    transfer.Align();
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    JointTransferPost(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)

Object* CharacterJoint::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(CharacterJoint, label)(label, mode);
}

void CharacterJoint::RegisterClass()
{
    // The parent class must be registered before a class that names it as base. The test keeps a
    // second joint type from registering it again.
    if (Object::ClassIDToRTTI(57) == nullptr)
        Joint::RegisterClass();
    Object::RegisterClass(144, 57, "CharacterJoint", sizeof(CharacterJoint), CharacterJoint::PRODUCE, false, true);
}

void CharacterJoint::Reset()
{
    Joint::Reset();
    m_TwistLimitSpring = SoftJointLimitSpring();
    m_LowTwistLimit = WithLimit(-20.0f);
    m_HighTwistLimit = WithLimit(70.0f);
    m_SwingLimitSpring = SoftJointLimitSpring();
    m_Swing1Limit = WithLimit(40.0f);
    m_Swing2Limit = WithLimit(40.0f);
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
}

// Leaves -180 <= low <= high <= 180. Only the angles are swapped: low 50 and high 20 become 20 and
// 50, while bounciness and contact distance stay with the end they were set on.
void CharacterJoint::OrderTwistLimits()
{
    m_LowTwistLimit.limit = jl::Clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
    m_HighTwistLimit.limit = jl::Clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
    if (m_LowTwistLimit.limit > m_HighTwistLimit.limit)
        std::swap(m_LowTwistLimit.limit, m_HighTwistLimit.limit);
}

// Brings members that were written without a setter, such as loaded ones, into the ranges the
// setters keep. It does not touch the kit joint.
void CharacterJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    OrderTwistLimits();
    m_Swing1Limit.limit = jl::Clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = jl::Clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
    // std::max with 0 as its first argument returns 0 when the second is NaN, so a NaN spring or
    // damper ends as 0 whatever Clamp does with it. Swapping the arguments would lose that.
    m_TwistLimitSpring.spring = std::max(0.0f, jl::Clamp(m_TwistLimitSpring.spring, 0.0f, jl::kLargestFinite));
    m_TwistLimitSpring.damper = std::max(0.0f, jl::Clamp(m_TwistLimitSpring.damper, 0.0f, jl::kLargestFinite));
    m_SwingLimitSpring.spring = std::max(0.0f, jl::Clamp(m_SwingLimitSpring.spring, 0.0f, jl::kLargestFinite));
    m_SwingLimitSpring.damper = std::max(0.0f, jl::Clamp(m_SwingLimitSpring.damper, 0.0f, jl::kLargestFinite));
    m_ProjectionDistance = jl::Clamp(m_ProjectionDistance, 0.0f, jl::kLargestFinite);
    m_ProjectionAngle = jl::Clamp(m_ProjectionAngle, 0.0f, 180.0f);
}

void CharacterJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f a = m_Axis;
    if (SqrMagnitude(a) < 1e-5f)
        a = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f n = m_SwingAxis;
    OrthoNormalize(&a, &n);
    const Transform& transform = GetComponent<Transform>();
    anchor = transform.TransformPoint(m_Anchor);
    axis = transform.TransformDirection(a);
    normal = transform.TransformDirection(n);
}

void CharacterJoint::Create()
{
    if (m_Joint == nullptr)
    {
        // Without an own actor there is nothing to attach to: m_Joint stays null, the settings
        // stay in the members, and a later Create can try again.
        physx::PxRigidActor* own = PrepareOwnActor();
        if (own == nullptr)
            return;
        m_Joint = physx::PxD6JointCreate(*GetDynamicsSDK(), own, physx::PxTransform(), GetConnectedActor(), physx::PxTransform());
        if (m_Joint == nullptr)
            return;
        if (PhysicsManager::GetPvdVisualizeConstraints())
            m_Joint->setConstraintFlag(physx::PxConstraintFlag::eVISUALIZATION, true);
    }
    // From here on the code runs for a new joint and for a reused one alike, so a repeated Create
    // brings an existing joint up to date.
    physx::PxD6Joint* joint = jl::SixAxis(m_Joint);
    joint->setMotion(physx::PxD6Axis::eX, physx::PxD6Motion::eLOCKED);
    joint->setMotion(physx::PxD6Axis::eY, physx::PxD6Motion::eLOCKED);
    joint->setMotion(physx::PxD6Axis::eZ, physx::PxD6Motion::eLOCKED);
    // A reused joint may have these axes locked by an earlier limit. They start as limited, and
    // the limit setters below lock them again where the range is empty.
    joint->setMotion(physx::PxD6Axis::eTWIST, physx::PxD6Motion::eLIMITED);
    joint->setMotion(physx::PxD6Axis::eSWING1, physx::PxD6Motion::eLIMITED);
    joint->setMotion(physx::PxD6Axis::eSWING2, physx::PxD6Motion::eLIMITED);
    // Clamped again because the member may hold a value that came from loading rather than from
    // the setter.
    joint->setProjectionLinearTolerance(jl::Clamp(m_ProjectionDistance, 0.0f, jl::kLargestFinite));
    joint->setProjectionAngularTolerance(jl::ToRadians(jl::Clamp(m_ProjectionAngle, 0.0f, 180.0f)));
    joint->setConstraintFlag(physx::PxConstraintFlag::ePROJECTION, m_EnableProjection);
    // Limits go before springs: the twist spring setter works out its contact distance from the
    // range it reads back from the kit. Both twist calls write the pair's single restitution, so
    // after Create it is the high end's.
    SetLowTwistLimit(m_LowTwistLimit);
    SetHighTwistLimit(m_HighTwistLimit);
    SetSwing1Limit(m_Swing1Limit);
    SetSwing2Limit(m_Swing2Limit);
    SetTwistLimitSpring(m_TwistLimitSpring);
    SetSwingLimitSpring(m_SwingLimitSpring);
    FinalizeCreate(false);
}

void CharacterJoint::ApplySetupAxesToDesc(int flags)
{
    if (IsActiveWithJoint())
        SetupAxes(flags);
}

// Without an active joint the axis is only stored.
void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    if (IsActiveWithJoint())
        SetupAxes(kChangeAxis);
}

// Setting one end can change both stored ends. With a pair of -20 and 70, a low limit of 90 is
// stored as low 70 and high 90.
void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    m_LowTwistLimit = limit;
    OrderTwistLimits();
    ApplyTwistLimit(limit, true);
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = limit;
    OrderTwistLimits();
    ApplyTwistLimit(limit, false);
}

// Both ends of the stored pair reach the kit, so that a limit that reversed
// the pair leaves kit and component agreeing; the restitution comes from the
// limit applied, the contact distance from the end set.
void CharacterJoint::ApplyTwistLimit(const SoftJointLimit& applied, bool low)
{
    if (m_Joint == nullptr)
        return;
    physx::PxD6Joint* joint = jl::SixAxis(m_Joint);
    // Starting from the kit's current pair keeps the stiffness and damping that
    // SetTwistLimitSpring wrote.
    physx::PxJointAngularLimitPair pair = joint->getTwistLimit();
    pair.restitution = jl::Clamp(applied.bounciness, 0.0f, 1.0f);
    // The kit's angle limit trims only the values sent, so the members and getters keep the wider
    // angle that was asked for.
    pair.lower = jl::ToRadians(std::max(m_LowTwistLimit.limit, -jl::kKitAngleLimit));
    pair.upper = jl::ToRadians(std::min(m_HighTwistLimit.limit, jl::kKitAngleLimit));
    pair.contactDistance =
        jl::ContactDistance(low ? m_LowTwistLimit.contactDistance : m_HighTwistLimit.contactDistance, pair.upper - pair.lower);
    // An earlier call may have locked the axis, so it is set to limited before the new range is
    // written. Equal ends leave no room to twist, and the axis is then locked instead.
    joint->setMotion(physx::PxD6Axis::eTWIST, physx::PxD6Motion::eLIMITED);
    joint->setTwistLimit(pair);
    if (pair.upper == pair.lower)
        joint->setMotion(physx::PxD6Axis::eTWIST, physx::PxD6Motion::eLOCKED);
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = limit;
    m_Swing1Limit.limit = jl::Clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    ApplySwingLimit(1);
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = limit;
    m_Swing2Limit.limit = jl::Clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
    ApplySwingLimit(2);
}

// Both swings share one kit cone. The angle not named by which stays as the kit has it, but
// restitution and contact distance belong to the whole cone, so the latest call decides them.
void CharacterJoint::ApplySwingLimit(int which)
{
    if (m_Joint == nullptr)
        return;
    physx::PxD6Joint* joint = jl::SixAxis(m_Joint);
    const SoftJointLimit& limit = which == 1 ? m_Swing1Limit : m_Swing2Limit;
    physx::PxJointLimitCone cone = joint->getSwingLimit();
    cone.restitution = jl::Clamp(limit.bounciness, 0.0f, 1.0f);
    // The kit never gets an angle below kSwingKitLowest. A stored 0 is therefore sent as that
    // small angle, and the axis is locked at the end to give a true zero swing.
    const float angle = jl::ToRadians(std::clamp(limit.limit, jl::kSwingKitLowest, jl::kKitAngleLimit));
    (which == 1 ? cone.yAngle : cone.zAngle) = angle;
    // The single contact distance has to suit both angles, so it is worked out from the smaller
    // one.
    cone.contactDistance = jl::ContactDistance(limit.contactDistance, std::min(cone.yAngle, cone.zAngle));
    const physx::PxD6Axis::Enum axis = which == 1 ? physx::PxD6Axis::eSWING1 : physx::PxD6Axis::eSWING2;
    joint->setMotion(axis, physx::PxD6Motion::eLIMITED);
    joint->setSwingLimit(cone);
    if (limit.limit == 0.0f)
        joint->setMotion(axis, physx::PxD6Motion::eLOCKED);
}

// With both values 0, PhysX treats the limit as hard; a positive spring or damper makes it soft.
void CharacterJoint::SetTwistLimitSpring(const SoftJointLimitSpring& spring)
{
    m_TwistLimitSpring.spring = std::max(0.0f, jl::Clamp(spring.spring, 0.0f, jl::kLargestFinite));
    m_TwistLimitSpring.damper = std::max(0.0f, jl::Clamp(spring.damper, 0.0f, jl::kLargestFinite));
    if (m_Joint == nullptr)
        return;
    physx::PxD6Joint* joint = jl::SixAxis(m_Joint);
    physx::PxJointAngularLimitPair pair = joint->getTwistLimit();
    pair.stiffness = m_TwistLimitSpring.spring;
    pair.damping = m_TwistLimitSpring.damper;
    pair.contactDistance = jl::ContactDistance(m_LowTwistLimit.contactDistance, pair.upper - pair.lower);
    joint->setTwistLimit(pair);
}

void CharacterJoint::SetSwingLimitSpring(const SoftJointLimitSpring& spring)
{
    m_SwingLimitSpring.spring = std::max(0.0f, jl::Clamp(spring.spring, 0.0f, jl::kLargestFinite));
    m_SwingLimitSpring.damper = std::max(0.0f, jl::Clamp(spring.damper, 0.0f, jl::kLargestFinite));
    if (m_Joint == nullptr)
        return;
    physx::PxD6Joint* joint = jl::SixAxis(m_Joint);
    physx::PxJointLimitCone cone = joint->getSwingLimit();
    cone.stiffness = m_SwingLimitSpring.spring;
    cone.damping = m_SwingLimitSpring.damper;
    joint->setSwingLimit(cone);
}

void CharacterJoint::SetEnableProjection(bool value)
{
    m_EnableProjection = value;
    if (m_Joint != nullptr)
        m_Joint->setConstraintFlag(physx::PxConstraintFlag::ePROJECTION, value);
}

void CharacterJoint::SetProjectionDistance(float distance)
{
    m_ProjectionDistance = jl::Clamp(distance, 0.0f, jl::kLargestFinite);
    if (m_Joint != nullptr)
        jl::SixAxis(m_Joint)->setProjectionLinearTolerance(m_ProjectionDistance);
}

// Stored in degrees and sent in radians: 180 reaches the kit as about 3.1416.
void CharacterJoint::SetProjectionAngle(float angle)
{
    m_ProjectionAngle = jl::Clamp(angle, 0.0f, 180.0f);
    if (m_Joint != nullptr)
        jl::SixAxis(m_Joint)->setProjectionAngularTolerance(jl::ToRadians(m_ProjectionAngle));
}

// Hands the registration function to the class registry instead of running it here.
void RegisterClass_CharacterJoint()
{
    RegisterInitializeClassCallback(144, CharacterJoint::RegisterClass, nullptr, nullptr, nullptr);
}
