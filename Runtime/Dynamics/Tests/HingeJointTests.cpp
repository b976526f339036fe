// Hinge joints: the limit pair, contact distance and drive the kit receives,
// the use switches the setters turn on, the spring's six-axis kit joint, the
// angle and velocity read back, and hinges driven and sprung in the scene.
#include <gtest/gtest.h>

#include <cmath>

#include "External/PhysX/PxJoint.h"
#include "Runtime/Dynamics/Dynamics3/HingeJoint.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Radians in one degree. The component is set and read in degrees while the kit answers in
// radians, so expected kit values are multiplied by it and radian rates divided by it.
const float kDegree = 3.14159265358979323846f / 180.0f;

class HingeJointTest : public SceneStepTest
{
protected:
    // The body goes on before the joint, and gravity is off so that only the drive, the spring or
    // a test's own call moves the door.
    HingeJoint& Hinge(const Vector3f& position = Vector3f(0.0f, 2.0f, 0.0f))
    {
        GameObject& go = Make("door");
        go.GetTransform().SetPosition(position);
        Rigidbody& body = Add<Rigidbody>(go);
        body.SetUseGravity(false);
        Add<BoxCollider>(go);
        return Add<HingeJoint>(go);
    }
    // Dereferences the cast's result, so it may be called only while the hinge has a revolute kit
    // joint, not while the spring is on. SixAxis gives null both for no joint and for another
    // kind, which is why tests check GetKitJoint beside it.
    static physx::PxRevoluteJoint& Kit(HingeJoint& hinge) { return *dynamic_cast<physx::PxRevoluteJoint*>(hinge.GetKitJoint()); }
    static physx::PxD6Joint* SixAxis(HingeJoint& hinge) { return dynamic_cast<physx::PxD6Joint*>(hinge.GetKitJoint()); }
    static JointLimits Limits(float min, float max, float contactDistance = 0.0f)
    {
        JointLimits limits;
        limits.min = min;
        limits.max = max;
        limits.contactDistance = contactDistance;
        return limits;
    }
};

// The use switches alone, as a stored hinge holds them.
struct StoredHingeSwitches
{
    // Both on is a state the setters refuse, since each switch is ignored while the other is on;
    // it can come only from stored data.
    bool useSpring = true, useMotor = true;
    static const char* GetTypeString() { return "HingeJoint"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(useSpring, "m_UseSpring");
        transfer.Align();
        transfer.Transfer(useMotor, "m_UseMotor");
        transfer.Align();
    }
};
} // namespace

TEST_F(HingeJointTest, LimitsReachTheKitReversedClampedWithTheirContactDistance)
{
    struct Case
    {
        // The first three are what the hinge is given, in degrees; the last three are what the kit
        // must hold, in radians. The pair is negated and swapped: 30 to 60 becomes -60 to -30.
        float min, max, contactDistance;
        float lower, upper, kitContact;
    };
    // The first row shows the clamp, 200 held to 177. In the last two, 50 degrees of contact
    // distance is cut to the range: 20 degrees (0.349) is kept, but 5 degrees (0.087) is under 0.2
    // and gives 0.2.
    const Case cases[] = {
        {-200.0f, 200.0f, 0.0f, -177.0f * kDegree, 177.0f * kDegree, 0.2f},
        {30.0f, 60.0f, 0.0f, -60.0f * kDegree, -30.0f * kDegree, 0.2f},
        // Over 90 degrees: min(0.1, 0.49 x range) is below 0.2.
        {0.0f, 90.0f, 0.0f, -90.0f * kDegree, 0.0f, 0.2f},
        // Given in degrees, held to the range.
        {0.0f, 90.0f, 30.0f, -90.0f * kDegree, 0.0f, 30.0f * kDegree},
        {0.0f, 20.0f, 50.0f, -20.0f * kDegree, 0.0f, 20.0f * kDegree},
        {0.0f, 5.0f, 50.0f, -5.0f * kDegree, 0.0f, 0.2f},
    };
    HingeJoint& hinge = Hinge();
    EXPECT_FALSE(hinge.GetUseLimits());
    // One hinge runs through all rows, so each SetLimits must fully replace the limit left by the
    // row before.
    for (const Case& c : cases)
    {
        // Packs the row into one number for the failure trace: 0, 90 and 30 give 90.03.
        SCOPED_TRACE(c.min * 1000.0f + c.max + c.contactDistance * 0.001f);
        hinge.SetLimits(Limits(c.min, c.max, c.contactDistance));
        EXPECT_TRUE(hinge.GetUseLimits());
        EXPECT_NE(Kit(hinge).getRevoluteJointFlags() & physx::PxRevoluteJointFlag::eLIMIT_ENABLED, 0u);
        const physx::PxJointLimitPair pair = Kit(hinge).getLimit();
        EXPECT_NEAR(pair.lower, c.lower, 1e-5f);
        EXPECT_NEAR(pair.upper, c.upper, 1e-5f);
        EXPECT_NEAR(pair.contactDistance, c.kitContact, 1e-5f);
        // The getter returns the value as given: -200 stays -200 although the kit works with -177.
        EXPECT_EQ(hinge.GetLimits().min, c.min);
    }
    hinge.SetUseLimits(false);
    EXPECT_EQ(Kit(hinge).getRevoluteJointFlags() & physx::PxRevoluteJointFlag::eLIMIT_ENABLED, 0u);
}

TEST_F(HingeJointTest, TheMotorSwitchesItselfOnAndTheSpringKeepsItOff)
{
    HingeJoint& hinge = Hinge();
    JointMotor motor;
    motor.targetVelocity = 180.0f;
    motor.force = 50.0f;
    motor.freeSpin = 1;
    hinge.SetMotor(motor);
    EXPECT_TRUE(hinge.GetUseMotor());
    // 180 degrees a second is pi radians a second. The drive velocity keeps its sign, unlike the
    // limits.
    EXPECT_NEAR(Kit(hinge).getDriveVelocity(), 3.14159265f, 1e-5f);
    EXPECT_EQ(Kit(hinge).getDriveForceLimit(), 50.0f);
    const physx::PxRevoluteJointFlags flags = Kit(hinge).getRevoluteJointFlags();
    EXPECT_NE(flags & physx::PxRevoluteJointFlag::eDRIVE_ENABLED, 0u);
    EXPECT_NE(flags & physx::PxRevoluteJointFlag::eDRIVE_FREESPIN, 0u);
    // With the motor on, the spring's setters do nothing.
    JointSpring spring;
    spring.spring = 5.0f;
    // Refused as a whole: the stored spring stays 0, so the value is not kept for later either.
    hinge.SetSpring(spring);
    hinge.SetUseSpring(true);
    EXPECT_FALSE(hinge.GetUseSpring());
    EXPECT_EQ(hinge.GetSpring().spring, 0.0f);
    hinge.SetUseMotor(false);
    EXPECT_EQ(Kit(hinge).getRevoluteJointFlags() & physx::PxRevoluteJointFlag::eDRIVE_ENABLED, 0u);
    // With the spring on, the motor's setters do nothing.
    hinge.SetSpring(spring);
    // The same spring is accepted now that the motor is off. From here the kit joint is the
    // six-axis kind, so Kit must not be called any more.
    EXPECT_TRUE(hinge.GetUseSpring());
    motor.targetVelocity = 10.0f;
    hinge.SetMotor(motor);
    hinge.SetUseMotor(true);
    EXPECT_FALSE(hinge.GetUseMotor());
    EXPECT_EQ(hinge.GetMotor().targetVelocity, 180.0f);
}

TEST_F(HingeJointTest, TheAngleIsTheOwnBodysTurnAgainstTheWorld)
{
    HingeJoint& hinge = Hinge();
    Rigidbody& body = hinge.GetComponent<Rigidbody>();
    EXPECT_EQ(hinge.GetAngle(), 0.0f);
    body.SetRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 30.0f * kDegree));
    const float angle = hinge.GetAngle();
    // The reading runs against the body's turn: +30 about x reads as -30, or as 330, which is the
    // same turn.
    EXPECT_TRUE(std::fabs(angle + 30.0f) < 1e-3f || std::fabs(angle - 330.0f) < 1e-3f) << angle;
    body.SetAngularVelocity(Vector3f(2.0f, 0.0f, 0.0f));
    // 2 radians a second about x reads as -2 / kDegree, about -114.6 degrees a second.
    EXPECT_NEAR(hinge.GetVelocity(), -2.0f / kDegree, 1e-2f);
}

TEST_F(HingeJointTest, ADrivenDoorTurnsAboutItsAxisUpToItsLimit)
{
    HingeJoint& hinge = Hinge();
    hinge.SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
    // With the door at (0, 2, 0) this puts the hinge line through (-0.5, 2, 0), the point that
    // must not move below.
    hinge.SetAnchor(Vector3f(-0.5f, 0.0f, 0.0f));
    hinge.SetLimits(Limits(0.0f, 60.0f));
    JointMotor motor;
    // The kit turns the world against the door: the door opens into its range.
    motor.targetVelocity = -90.0f;
    motor.force = 100.0f;
    hinge.SetMotor(motor);
    for (int i = 0; i < 100; ++i)
        manager->FixedUpdate();
    // The hinge line stays put and the door rests at one end of its range.
    Transform& door = hinge.GetComponent<Transform>();
    ExpectNear(door.TransformPoint(Vector3f(-0.5f, 0.0f, 0.0f)), Vector3f(-0.5f, 2.0f, 0.0f), 2e-3f);
    const float angle = std::fabs(hinge.GetAngle());
    // Folds the reading into 0 to 180, so -60 and 300 both count as 60. The direction of the turn
    // is not checked here.
    EXPECT_NEAR(std::min(angle, 360.0f - angle), 60.0f, 2.0f);
    // The motor is still on, so a velocity near zero shows the limit holding against it.
    EXPECT_NEAR(hinge.GetVelocity(), 0.0f, 1.0f);
}

TEST_F(HingeJointTest, TheSpringMakesASixAxisKitJointDrivenTowardItsTarget)
{
    HingeJoint& hinge = Hinge();
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(SixAxis(hinge), nullptr);
    JointSpring spring;
    spring.spring = 40.0f;
    spring.damper = 4.0f;
    spring.targetPosition = 60.0f;
    hinge.SetSpring(spring);
    EXPECT_TRUE(hinge.GetUseSpring());
    physx::PxD6Joint* joint = SixAxis(hinge);
    ASSERT_NE(joint, nullptr);
    EXPECT_TRUE(hinge.IsAppropriateJointType());
    // Five of the six axes are locked, which leaves the twist as the hinge's single freedom.
    for (physx::PxD6Axis::Enum axis :
         {physx::PxD6Axis::eX, physx::PxD6Axis::eY, physx::PxD6Axis::eZ, physx::PxD6Axis::eSWING1, physx::PxD6Axis::eSWING2})
        EXPECT_EQ(joint->getMotion(axis), physx::PxD6Motion::eLOCKED);
    EXPECT_EQ(joint->getMotion(physx::PxD6Axis::eTWIST), physx::PxD6Motion::eFREE);
    const physx::PxD6JointDrive drive = joint->getDrive(physx::PxD6Drive::eTWIST);
    EXPECT_EQ(drive.stiffness, 40.0f);
    EXPECT_EQ(drive.damping, 4.0f);
    // The largest float means that the spring's force has no cap. With no flags set, the drive
    // works as a force and not as an acceleration.
    EXPECT_EQ(drive.forceLimit, 3.40282347e+38f);
    EXPECT_EQ(drive.flags, 0u);
    const physx::PxQuat target = joint->getDrivePosition().q;
    // A quaternion holds half the angle: a target of 60 about x gives x = sin 30 = 0.5 and w = cos
    // 30 = 0.866.
    EXPECT_NEAR(target.x, std::sin(30.0f * kDegree), 1e-6f);
    EXPECT_NEAR(target.w, std::cos(30.0f * kDegree), 1e-6f);
    EXPECT_EQ(target.y, 0.0f);
    // The kit turns the world against the body: the body rests at -60.
    for (int i = 0; i < 150; ++i)
        manager->FixedUpdate();
    const float angle = hinge.GetAngle();
    // 60 and -300 are the same turn; the reading has the opposite sign to the body's own -60.
    EXPECT_TRUE(std::fabs(angle - 60.0f) < 1.5f || std::fabs(angle + 300.0f) < 1.5f) << angle;

    // Limits 10 and 10 on the six-axis joint: the twist limited, then locked.
    hinge.SetLimits(Limits(10.0f, 10.0f));
    // The pointer taken earlier is still used here, as changing limits keeps the joint. It must
    // not be used once the spring goes off, because a joint of another kind takes its place.
    EXPECT_EQ(joint->getMotion(physx::PxD6Axis::eTWIST), physx::PxD6Motion::eLOCKED);
    EXPECT_NEAR(joint->getTwistLimit().lower, -10.0f * kDegree, 1e-6f);
    hinge.SetUseLimits(false);
    EXPECT_EQ(joint->getMotion(physx::PxD6Axis::eTWIST), physx::PxD6Motion::eFREE);
    // The spring off: a revolute kit joint again.
    hinge.SetUseSpring(false);
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(SixAxis(hinge), nullptr);
    EXPECT_TRUE(hinge.IsAppropriateJointType());
}

TEST_F(HingeJointTest, AStoredHingeWithMotorAndSpringHasNoKitJointUntilOneIsSwitchedOff)
{
    HingeJoint& hinge = Hinge();
    GameObject& go = hinge.GetGameObject();
    // The switches are read while the object is inactive, so the kit joint is decided by the
    // activation that follows and not by the read.
    go.Deactivate(Orvik::kDeactivateNormal);
    StoredHingeSwitches stored;
    TypeTree tree;
    GenerateTree(stored, tree);
    // The tree and the bytes must both come from the same stored struct, since the tree tells the
    // reader how the bytes are laid out.
    SafeReadObjectFromBytes(hinge, tree, WriteToBytes(stored));
    ASSERT_TRUE(hinge.GetUseMotor());
    ASSERT_TRUE(hinge.GetUseSpring());
    go.Activate();
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    hinge.SetUseMotor(false);
    // Switching the motor off does not make the joint by itself; it appears with the next
    // activation, as the six-axis kind because the spring is still on.
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    go.Deactivate(Orvik::kDeactivateNormal);
    go.Activate();
    EXPECT_NE(SixAxis(hinge), nullptr);
}
