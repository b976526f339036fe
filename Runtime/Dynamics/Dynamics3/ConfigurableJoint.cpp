/*
 * Keeps the settings of a six-axis joint and pushes them into a kit D6 joint. The stored fields
 * are the master copy: loading, Reset and the setters write them, and SetupD6 translates them into
 * kit motions, limits, drives and projection. Create makes the kit joint if there is none, runs
 * SetupD6 and then lets the base finish. Most setters store a value and rerun SetupD6 when a kit
 * joint exists, while the target setters change just their half of the kit's drive target. Without
 * a kit joint the values wait in the fields until Create.
 */
#include "Runtime/Dynamics/Dynamics3/ConfigurableJoint.h"

#include <algorithm>
#include <cmath>

#include "External/PhysX/PxJoint.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Dynamics/Dynamics3/JointLimitMath.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace jl = JointLimitMath;

namespace
{
// A stored motion outside the three the kit knows moves freely.
physx::PxD6Motion::Enum ToKitMotion(int motion)
{
    // The cast relies on the stored numbers following the kit's order: 0 locked, 1 limited, 2
    // free. A stored 3 or -1 therefore ends up free.
    return motion >= 0 && motion <= 2 ? static_cast<physx::PxD6Motion::Enum>(motion) : physx::PxD6Motion::eFREE;
}

// Stiffness only with the position bit, damping only with the velocity bit.
physx::PxD6JointDrive ToKitDrive(const JointDrive& drive)
{
    // With only the position bit set, spring 100 and damper 5 give stiffness 100 and damping 0. A
    // negative or NaN maximum force fails the comparison and becomes 0. The final false asks for a
    // force drive, so the masses of the bodies affect the response.
    return physx::PxD6JointDrive((drive.mode & JointDrive::kPositionDrive) ? jl::NonNegative(drive.positionSpring) : 0.0f,
                                 (drive.mode & JointDrive::kVelocityDrive) ? jl::NonNegative(drive.positionDamper) : 0.0f,
                                 drive.maximumForce >= 0.0f ? drive.maximumForce : 0.0f, false);
}

JointDrive DefaultDrive()
{
    // Only the force cap departs from JointDrive's own defaults. It is the largest finite value,
    // so a spring or damper set later is not held back by a cap of 0.
    JointDrive drive;
    drive.maximumForce = jl::kLargestFinite;
    return drive;
}

// The kit takes only rotations of unit length.
physx::PxQuat ToKitRotation(const Quaternionf& rotation)
{
    // A rotation that is already unit passes through untouched; any other is normalized for the
    // kit alone, and the stored field keeps what the caller gave.
    const physx::PxQuat q = ToPx(rotation);
    return q.isUnit() ? q : ToPx(NormalizeSafe(rotation));
}
} // namespace

// The secondary axis starts at zero here, whereas Reset gives it (0, 1, 0). Limits, limit springs
// and the target rotation are not in the list and rely on their types' default constructors.
ConfigurableJoint::ConfigurableJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode), m_SecondaryAxis(0.0f, 0.0f, 0.0f), m_XMotion(kFree), m_YMotion(kFree), m_ZMotion(kFree), m_AngularXMotion(kFree),
      m_AngularYMotion(kFree), m_AngularZMotion(kFree), m_TargetPosition(0.0f, 0.0f, 0.0f), m_TargetVelocity(0.0f, 0.0f, 0.0f),
      m_XDrive(DefaultDrive()), m_YDrive(DefaultDrive()), m_ZDrive(DefaultDrive()), m_TargetAngularVelocity(0.0f, 0.0f, 0.0f),
      m_RotationDriveMode(0), m_AngularXDrive(DefaultDrive()), m_AngularYZDrive(DefaultDrive()), m_SlerpDrive(DefaultDrive()),
      m_ProjectionMode(0), m_ProjectionDistance(0.1f), m_ProjectionAngle(180.0f), m_ConfiguredInWorldSpace(false), m_SwapBodies(false)
{
}

ConfigurableJoint::~ConfigurableJoint() {}

// The order of the calls is the stored layout, so a field moved or inserted here changes the data
// format. The fields shared by joints are split in two, one part before this class's own fields
// and one after.
template <class TransferFunction> void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.SetVersion(2);
    JointTransferPre(transfer);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    // In version 1 each limit carried its own spring and damper. Now one spring serves the linear
    // limit, one the twist pair and one the swing pair, so older data is read into temporaries and
    // converted.
    if (transfer.IsOldVersion(1))
    {
        SoftJointLimit_Orvik4 linear, lowX, highX, y, z;
        transfer.Transfer(linear, "m_LinearLimit");
        transfer.Transfer(lowX, "m_LowAngularXLimit");
        transfer.Transfer(highX, "m_HighAngularXLimit");
        transfer.Transfer(y, "m_AngularYLimit");
        transfer.Transfer(z, "m_AngularZLimit");
        // The linear limit has a single source, so its spring is copied straight over. The twist
        // and swing springs each have two sources, which LargerSpring has to merge into one.
        m_LinearLimitSpring.spring = linear.spring;
        m_LinearLimitSpring.damper = linear.damper;
        m_LinearLimit = jl::FromOlderLimit(linear);
        m_AngularXLimitSpring = jl::LargerSpring(lowX, highX);
        m_LowAngularXLimit = jl::FromOlderLimit(lowX);
        m_HighAngularXLimit = jl::FromOlderLimit(highX);
        m_AngularYZLimitSpring = jl::LargerSpring(y, z);
        m_AngularYLimit = jl::FromOlderLimit(y);
        m_AngularZLimit = jl::FromOlderLimit(z);
    }
    else
    {
        transfer.Transfer(m_LinearLimitSpring, "m_LinearLimitSpring");
        transfer.Transfer(m_LinearLimit, "m_LinearLimit");
        transfer.Transfer(m_AngularXLimitSpring, "m_AngularXLimitSpring");
        transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
        transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
        transfer.Transfer(m_AngularYZLimitSpring, "m_AngularYZLimitSpring");
        transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
        transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    }
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    // The two bools before this can leave the stream unaligned, so it is padded before the base's
    // closing fields.
    transfer.Align();
    JointTransferPost(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)

Object* ConfigurableJoint::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ConfigurableJoint, label)(label, mode);
}

void ConfigurableJoint::RegisterClass()
{
    // The parent class, 57, has to be known before 153 can name it as its base. The test avoids
    // registering it twice when another joint class got there first.
    if (Object::ClassIDToRTTI(57) == nullptr)
        Joint::RegisterClass();
    Object::RegisterClass(153, 57, "ConfigurableJoint", sizeof(ConfigurableJoint), ConfigurableJoint::PRODUCE, false, true);
}

void ConfigurableJoint::Reset()
{
    // The base resets its part first. The lines below write fields only, and a live kit joint
    // takes them up at the next SetupD6.
    Joint::Reset();
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
    m_XMotion = m_YMotion = m_ZMotion = kFree;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = kFree;
    m_LinearLimitSpring = m_AngularXLimitSpring = m_AngularYZLimitSpring = SoftJointLimitSpring();
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_XDrive = m_YDrive = m_ZDrive = m_AngularXDrive = m_AngularYZDrive = m_SlerpDrive = DefaultDrive();
    m_TargetRotation = Quaternionf::identity();
    m_RotationDriveMode = 0;
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
}

// Corrects the stored fields themselves, so a getter or a later save sees the corrected numbers.
// SetupD6 depends on it before it compares limits with 0 or with each other.
void ConfigurableJoint::KeepLimitsInRange()
{
    m_LinearLimit.limit = jl::NonNegative(m_LinearLimit.limit);
    m_LowAngularXLimit.limit = jl::Clamp(m_LowAngularXLimit.limit, -180.0f, 180.0f);
    m_HighAngularXLimit.limit = jl::Clamp(m_HighAngularXLimit.limit, -180.0f, 180.0f);
    // Low must not exceed high: low 50 with high -30 becomes low -30 with high 50. Only the angles
    // trade places; bounciness and contact distance stay with their own side.
    if (m_LowAngularXLimit.limit > m_HighAngularXLimit.limit)
        std::swap(m_LowAngularXLimit.limit, m_HighAngularXLimit.limit);
    // The swing limits are half-angles that apply equally to both sides, hence no negative range
    // as for twist.
    m_AngularYLimit.limit = jl::Clamp(m_AngularYLimit.limit, 0.0f, 180.0f);
    m_AngularZLimit.limit = jl::Clamp(m_AngularZLimit.limit, 0.0f, 180.0f);
}

void ConfigurableJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    KeepLimitsInRange();
}

void ConfigurableJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f a = m_Axis;
    // The threshold is on the squared length, so an axis shorter than about 0.003 counts as zero
    // and falls back to x. OrthoNormalize needs a usable first vector to build on.
    if (SqrMagnitude(a) < 1e-5f)
        a = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f n = m_SecondaryAxis;
    // The primary axis keeps its direction and the secondary one gives way: (1, 0, 0) with (1, 1,
    // 0) yields the normal (0, 1, 0).
    OrthoNormalize(&a, &n);
    const Transform& transform = GetComponent<Transform>();
    // The anchor is local to the transform even when the axes are configured in world space; that
    // flag affects only the two directions.
    anchor = transform.TransformPoint(m_Anchor);
    if (m_ConfiguredInWorldSpace)
    {
        axis = a;
        normal = n;
        return;
    }
    axis = transform.TransformDirection(a);
    normal = transform.TransformDirection(n);
}

void ConfigurableJoint::Create()
{
    // An existing kit joint is kept, so calling Create again works as a full refresh. When the own
    // actor or the kit joint can't be had, it returns early and the fields stay as they are.
    if (m_Joint == nullptr)
    {
        physx::PxRigidActor* own = PrepareOwnActor();
        if (own == nullptr)
            return;
        // The kit takes a null second actor as the fixed world.
        m_Joint = physx::PxD6JointCreate(*GetDynamicsSDK(), own, physx::PxTransform(), GetConnectedActor(), physx::PxTransform());
        if (m_Joint == nullptr)
            return;
    }
    SetupD6();
    FinalizeCreate(m_SwapBodies);
}

// Needs a kit joint; callers that may lack one go through SetupD6IfCreated. It sends the settings
// anew on each call, and the limit blocks may then override the motions set at the top.
void ConfigurableJoint::SetupD6()
{
    physx::PxD6Joint* joint = jl::SixAxis(m_Joint);
    // Must come before the comparisons below: a linear limit of -1 becomes 0 here and so locks the
    // limited axes.
    KeepLimitsInRange();

    const physx::PxD6Motion::Enum x = ToKitMotion(m_XMotion), y = ToKitMotion(m_YMotion), z = ToKitMotion(m_ZMotion);
    // The stored motions are sent first and in full. This also undoes an earlier lock: once a
    // limit goes from 0 to 5, its axis is limited again.
    joint->setMotion(physx::PxD6Axis::eX, x);
    joint->setMotion(physx::PxD6Axis::eY, y);
    joint->setMotion(physx::PxD6Axis::eZ, z);
    // The kit twists about x and swings about y and z, so angular x maps to twist, y to the first
    // swing and z to the second.
    joint->setMotion(physx::PxD6Axis::eSWING1, ToKitMotion(m_AngularYMotion));
    joint->setMotion(physx::PxD6Axis::eSWING2, ToKitMotion(m_AngularZMotion));
    joint->setMotion(physx::PxD6Axis::eTWIST, ToKitMotion(m_AngularXMotion));

    // Linear limit: a limit of 0 locks the limited axes instead.
    if (m_LinearLimit.limit == 0.0f)
    {
        // Only limited axes are locked, so a free axis stays free with a limit of 0. The kit's own
        // linear limit is left as it was.
        if (x == physx::PxD6Motion::eLIMITED)
            joint->setMotion(physx::PxD6Axis::eX, physx::PxD6Motion::eLOCKED);
        if (y == physx::PxD6Motion::eLIMITED)
            joint->setMotion(physx::PxD6Axis::eY, physx::PxD6Motion::eLOCKED);
        if (z == physx::PxD6Motion::eLIMITED)
            joint->setMotion(physx::PxD6Axis::eZ, physx::PxD6Motion::eLOCKED);
    }
    else
    {
        const float contact = m_LinearLimit.contactDistance > 0.0f ? m_LinearLimit.contactDistance : 0.01f;
        physx::PxJointLinearLimit linear(m_LinearLimit.limit, std::max(0.2f, jl::NonNegative(contact)));
        linear.restitution = jl::Clamp(m_LinearLimit.bounciness, 0.0f, 1.0f);
        linear.bounceThreshold = 0.0f;
        // With spring and damper both 0 the kit treats the limit as hard; a value above 0 makes it
        // soft.
        linear.stiffness = jl::NonNegative(m_LinearLimitSpring.spring);
        linear.damping = jl::NonNegative(m_LinearLimitSpring.damper);
        joint->setLinearLimit(linear);
    }

    // Swing cone: its restitution and contact distance from the y limit.
    physx::PxJointLimitCone cone(jl::ToRadians(std::clamp(m_AngularYLimit.limit, jl::kSwingKitLowest, jl::kKitAngleLimit)),
                                 jl::ToRadians(std::clamp(m_AngularZLimit.limit, jl::kSwingKitLowest, jl::kKitAngleLimit)), 0.0f);
    cone.restitution = jl::Clamp(m_AngularYLimit.bounciness, 0.0f, 1.0f);
    cone.bounceThreshold = 0.5f;
    cone.stiffness = jl::NonNegative(m_AngularYZLimitSpring.spring);
    cone.damping = jl::NonNegative(m_AngularYZLimitSpring.damper);
    // The narrower of the two angles is handed over as the bound: with y at 30 degrees and z at
    // 60, that is 30 degrees, or about 0.524 radians.
    cone.contactDistance = jl::ContactDistance(m_AngularYLimit.contactDistance, std::min(cone.yAngle, cone.zAngle));
    joint->setSwingLimit(cone);
    // The test reads the stored limit, because the cone's own angle was raised to the kit's lowest
    // and is no longer 0. The lock has to follow the motions set above, or they would overwrite
    // it.
    if (m_AngularYLimit.limit == 0.0f && m_AngularYMotion == kLimited)
        joint->setMotion(physx::PxD6Axis::eSWING1, physx::PxD6Motion::eLOCKED);
    if (m_AngularZLimit.limit == 0.0f && m_AngularZMotion == kLimited)
        joint->setMotion(physx::PxD6Axis::eSWING2, physx::PxD6Motion::eLOCKED);

    // Twist pair: its restitution and contact distance from the low limit.
    const float upper = jl::ToRadians(std::min(m_HighAngularXLimit.limit, jl::kKitAngleLimit));
    // Stored angles are degrees and the kit's are radians. Low -20 and high 70 give about -0.349
    // and 1.222, a range of about 1.571.
    const float lower = jl::ToRadians(std::max(m_LowAngularXLimit.limit, -jl::kKitAngleLimit));
    const float range = upper - lower;
    float contact = std::min(0.1f, 0.49f * range);
    if (m_LowAngularXLimit.contactDistance > 0.0f)
        contact = std::clamp(jl::ToRadians(m_LowAngularXLimit.contactDistance), 0.0f, range);
    physx::PxJointAngularLimitPair pair(lower, upper, std::max(0.2f, contact));
    pair.restitution = jl::Clamp(m_LowAngularXLimit.bounciness, 0.0f, 1.0f);
    pair.bounceThreshold = 0.5f;
    pair.stiffness = jl::NonNegative(m_AngularXLimitSpring.spring);
    pair.damping = jl::NonNegative(m_AngularXLimitSpring.damper);
    joint->setTwistLimit(pair);
    // Equal limits, such as both at 0, leave no room to turn, so a limited twist is locked. A free
    // twist is not affected.
    if (m_LowAngularXLimit.limit == m_HighAngularXLimit.limit && m_AngularXMotion == kLimited)
        joint->setMotion(physx::PxD6Axis::eTWIST, physx::PxD6Motion::eLOCKED);

    // Drives: those of the rotation mode not chosen stay as the kit has them.
    joint->setDrive(physx::PxD6Drive::eX, ToKitDrive(m_XDrive));
    joint->setDrive(physx::PxD6Drive::eY, ToKitDrive(m_YDrive));
    joint->setDrive(physx::PxD6Drive::eZ, ToKitDrive(m_ZDrive));
    // Any mode other than 0 selects the single slerp drive; 0 selects separate twist and swing
    // drives, with the same axis mapping as the motions.
    if (m_RotationDriveMode != 0)
        joint->setDrive(physx::PxD6Drive::eSLERP, ToKitDrive(m_SlerpDrive));
    else
    {
        joint->setDrive(physx::PxD6Drive::eTWIST, ToKitDrive(m_AngularXDrive));
        joint->setDrive(physx::PxD6Drive::eSWING, ToKitDrive(m_AngularYZDrive));
    }

    // The kit holds the target position and rotation as one pose, so both are sent together.
    joint->setDrivePosition(physx::PxTransform(ToPx(m_TargetPosition), ToKitRotation(m_TargetRotation)));
    joint->setDriveVelocity(ToPx(m_TargetVelocity), ToPx(m_TargetAngularVelocity));

    joint->setProjectionLinearTolerance(jl::NonNegative(m_ProjectionDistance));
    // The kit wants radians from 0 to pi, so the degrees are clamped before the conversion: 270
    // becomes 180 and then about 3.1416.
    joint->setProjectionAngularTolerance(jl::ToRadians(jl::Clamp(m_ProjectionAngle, 0.0f, 180.0f)));
    // Projection is on for mode 1 alone. The tolerances are sent in any mode but matter only while
    // the flag is set.
    joint->setConstraintFlag(physx::PxConstraintFlag::ePROJECTION, m_ProjectionMode == 1);
}

void ConfigurableJoint::SetupD6IfCreated()
{
    if (m_Joint != nullptr)
        SetupD6();
}

void ConfigurableJoint::ApplySetupAxesToDesc(int flags)
{
    if (IsActiveWithJoint())
        SetupAxes(flags);
}

// The secondary axis shapes the joint's frame, through CalculateGlobalHingeSpace, and not the
// settings SetupD6 sends. That is why it asks for the axes to be set up again.
void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    if (IsActiveWithJoint())
        SetupAxes(kChangeAxis);
}

// Each generated setter stores the value and then resends the whole setup, which may correct it.
// SetLinearLimit with a limit of -1 leaves 0 in the field when a kit joint exists; otherwise -1
// stays until the next range check.
#define CONFIGURABLE_SETTER(Name, Type, Field)                                                                                             \
    void ConfigurableJoint::Set##Name(Type value)                                                                                          \
    {                                                                                                                                      \
        Field = value;                                                                                                                     \
        SetupD6IfCreated();                                                                                                                \
    }

// The target setters and the two body-space flags are written out below instead, since a plain
// SetupD6 is not how they reach the kit.
CONFIGURABLE_SETTER(XMotion, int, m_XMotion)
CONFIGURABLE_SETTER(YMotion, int, m_YMotion)
CONFIGURABLE_SETTER(ZMotion, int, m_ZMotion)
CONFIGURABLE_SETTER(AngularXMotion, int, m_AngularXMotion)
CONFIGURABLE_SETTER(AngularYMotion, int, m_AngularYMotion)
CONFIGURABLE_SETTER(AngularZMotion, int, m_AngularZMotion)
CONFIGURABLE_SETTER(LinearLimit, const SoftJointLimit&, m_LinearLimit)
CONFIGURABLE_SETTER(LowAngularXLimit, const SoftJointLimit&, m_LowAngularXLimit)
CONFIGURABLE_SETTER(HighAngularXLimit, const SoftJointLimit&, m_HighAngularXLimit)
CONFIGURABLE_SETTER(AngularYLimit, const SoftJointLimit&, m_AngularYLimit)
CONFIGURABLE_SETTER(AngularZLimit, const SoftJointLimit&, m_AngularZLimit)
CONFIGURABLE_SETTER(LinearLimitSpring, const SoftJointLimitSpring&, m_LinearLimitSpring)
CONFIGURABLE_SETTER(AngularXLimitSpring, const SoftJointLimitSpring&, m_AngularXLimitSpring)
CONFIGURABLE_SETTER(AngularYZLimitSpring, const SoftJointLimitSpring&, m_AngularYZLimitSpring)
CONFIGURABLE_SETTER(XDrive, const JointDrive&, m_XDrive)
CONFIGURABLE_SETTER(YDrive, const JointDrive&, m_YDrive)
CONFIGURABLE_SETTER(ZDrive, const JointDrive&, m_ZDrive)
CONFIGURABLE_SETTER(AngularXDrive, const JointDrive&, m_AngularXDrive)
CONFIGURABLE_SETTER(AngularYZDrive, const JointDrive&, m_AngularYZDrive)
CONFIGURABLE_SETTER(SlerpDrive, const JointDrive&, m_SlerpDrive)
CONFIGURABLE_SETTER(RotationDriveMode, int, m_RotationDriveMode)
CONFIGURABLE_SETTER(ProjectionMode, int, m_ProjectionMode)
CONFIGURABLE_SETTER(ProjectionDistance, float, m_ProjectionDistance)
CONFIGURABLE_SETTER(ProjectionAngle, float, m_ProjectionAngle)

#undef CONFIGURABLE_SETTER

void ConfigurableJoint::SetTargetPosition(const Vector3f& position)
{
    m_TargetPosition = position;
    if (m_Joint == nullptr)
        return;
    // Reads the kit's pose back and replaces only the position, so the rotation target in force is
    // kept and limits and drives are not resent.
    physx::PxTransform pose = jl::SixAxis(m_Joint)->getDrivePosition();
    pose.p = ToPx(position);
    jl::SixAxis(m_Joint)->setDrivePosition(pose);
}

void ConfigurableJoint::SetTargetRotation(const Quaternionf& rotation)
{
    m_TargetRotation = rotation;
    if (m_Joint == nullptr)
        return;
    physx::PxTransform pose = jl::SixAxis(m_Joint)->getDrivePosition();
    // The kit gets a unit rotation, while the field keeps the caller's value as given.
    pose.q = ToKitRotation(rotation);
    jl::SixAxis(m_Joint)->setDrivePosition(pose);
}

void ConfigurableJoint::SetTargetVelocity(const Vector3f& velocity)
{
    m_TargetVelocity = velocity;
    if (m_Joint == nullptr)
        return;
    physx::PxVec3 linear, angular;
    // The kit sets both velocities in one call, so the angular one is fetched here just to be
    // handed back unchanged.
    jl::SixAxis(m_Joint)->getDriveVelocity(linear, angular);
    jl::SixAxis(m_Joint)->setDriveVelocity(ToPx(velocity), angular);
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    m_TargetAngularVelocity = velocity;
    if (m_Joint == nullptr)
        return;
    physx::PxVec3 linear, angular;
    // The mirror case: the linear velocity is fetched and handed back, and only the angular one
    // changes.
    jl::SixAxis(m_Joint)->getDriveVelocity(linear, angular);
    jl::SixAxis(m_Joint)->setDriveVelocity(linear, ToPx(velocity));
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool value)
{
    m_ConfiguredInWorldSpace = value;
    // The flag changes how the axes are read, which SetupD6 does not cover, so the whole Create
    // path runs. Unlike the generated setters, this can also make a kit joint that did not exist
    // yet.
    if (GetGameObjectPtr() != nullptr && IsActive())
        Create();
}

void ConfigurableJoint::SetSwapBodies(bool value)
{
    m_SwapBodies = value;
    // SetupD6 does not read this flag; it takes effect through Create, which passes it to
    // FinalizeCreate.
    if (GetGameObjectPtr() != nullptr && IsActive())
        Create();
}

void RegisterClass_ConfigurableJoint()
{
    // The ID must match the one given in ConfigurableJoint::RegisterClass. Here the function is
    // only handed over as a callback, and the class has no further callbacks to supply.
    RegisterInitializeClassCallback(153, ConfigurableJoint::RegisterClass, nullptr, nullptr, nullptr);
}
