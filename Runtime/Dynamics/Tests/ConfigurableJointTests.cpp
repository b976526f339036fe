// Configurable joints: the reset values the kit receives, limits clamped,
// ordered and locked, the drives of each rotation mode, projection, swapped
// bodies, the older stored form, and a body driven to its target.
#include <gtest/gtest.h>

#include <cmath>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxJoint.h"
#include "Runtime/Dynamics/Dynamics3/ConfigurableJoint.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Each test gets one body with a joint that has no connected body, so the joint's other side is
// the world. The helpers build limits and drives in one expression, because the setters take whole
// structures.
class ConfigurableJointTest : public SceneStepTest
{
protected:
    GameObject& BodyObject(const char* name, const Vector3f& position)
    {
        GameObject& go = Make(name);
        go.GetTransform().SetPosition(position);
        Rigidbody& body = Add<Rigidbody>(go);
        // Without gravity the joint alone decides where the body goes.
        body.SetUseGravity(false);
        Add<BoxCollider>(go);
        return go;
    }
    // The height of 2 turns up again in the checks: it is the anchor's y in the world frame and
    // the height a locked y axis must keep.
    ConfigurableJoint& Joint() { return Add<ConfigurableJoint>(BodyObject("part", Vector3f(0.0f, 2.0f, 0.0f))); }
    // The result is dereferenced unchecked, so the kit joint must exist. Tests fetch it anew for
    // each check instead of keeping a reference, since a change such as deactivating the object
    // can replace it.
    static physx::PxD6Joint& Kit(ConfigurableJoint& joint) { return *dynamic_cast<physx::PxD6Joint*>(joint.GetKitJoint()); }
    static SoftJointLimit Limit(float value, float contactDistance = 0.0f)
    {
        // Fields other than the two set here keep the structure's defaults.
        SoftJointLimit limit;
        limit.limit = value;
        limit.contactDistance = contactDistance;
        return limit;
    }
    static JointDrive Drive(int mode, float spring, float damper, float force)
    {
        JointDrive drive;
        // The mode is a set of bits: 1 for position, which uses the spring, 2 for velocity, which
        // uses the damper, and 3 for both.
        drive.mode = mode;
        drive.positionSpring = spring;
        drive.positionDamper = damper;
        drive.maximumForce = force;
        return drive;
    }
};

// The drive as the older form wrote it: no version of its own.
struct OlderDrive
{
    int mode = 0;
    float positionSpring = 0.0f, positionDamper = 0.0f, maximumForce = 0.0f;
    // The type name must be that of the current structure, so that the reader matches the stored
    // tree to it although this is a different C++ type.
    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(mode, "mode");
        transfer.Transfer(positionSpring, "positionSpring");
        transfer.Transfer(positionDamper, "positionDamper");
        transfer.Transfer(maximumForce, "maximumForce");
    }
};
// A configurable joint as the older form stored it.
struct StoredConfigurableV1
{
    // The four values are limit, bounciness, spring and damper. The older limit carried its own
    // spring, which the current form keeps in a separate structure.
    SoftJointLimit_Orvik4 linear{2.0f, 0.1f, 7.0f, 0.7f};
    // The larger spring is in the low limit (10 against 5) and the larger damper in the high one
    // (3 against 1), so the result shows which is taken for each.
    SoftJointLimit_Orvik4 low{-10.0f, 0.0f, 10.0f, 1.0f}, high{20.0f, 0.0f, 5.0f, 3.0f};
    // One drive for each mode, 1, 2 and 3, with the same force of 12, so a difference after
    // reading can only come from the mode.
    OlderDrive x{1, 4.0f, 0.0f, 12.0f}, y{2, 0.0f, 1.0f, 12.0f}, z{3, 4.0f, 1.0f, 12.0f};
    static const char* GetTypeString() { return "ConfigurableJoint"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version is stored in the tree and tells the reader that this is the older form to be
        // converted.
        transfer.SetVersion(1);
        transfer.Transfer(linear, "m_LinearLimit");
        transfer.Transfer(low, "m_LowAngularXLimit");
        transfer.Transfer(high, "m_HighAngularXLimit");
        transfer.Transfer(x, "m_XDrive");
        transfer.Transfer(y, "m_YDrive");
        transfer.Transfer(z, "m_ZDrive");
    }
};

} // namespace

TEST_F(ConfigurableJointTest, TheResetValuesSetEveryAxisFreeWithIdleDrives)
{
    ConfigurableJoint& joint = Joint();
    // Stops the test here, because Kit would dereference a null pointer.
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    for (int axis = 0; axis < physx::PxD6Axis::eCOUNT; ++axis)
        EXPECT_EQ(Kit(joint).getMotion(static_cast<physx::PxD6Axis::Enum>(axis)), physx::PxD6Motion::eFREE) << axis;
    for (physx::PxD6Drive::Enum drive :
         {physx::PxD6Drive::eX, physx::PxD6Drive::eY, physx::PxD6Drive::eZ, physx::PxD6Drive::eTWIST, physx::PxD6Drive::eSWING})
    {
        EXPECT_EQ(Kit(joint).getDrive(drive).stiffness, 0.0f);
        EXPECT_EQ(Kit(joint).getDrive(drive).damping, 0.0f);
        // The largest finite float, which means the drive's force is in practice not limited.
        EXPECT_EQ(Kit(joint).getDrive(drive).forceLimit, 3.40282347e+38f);
    }
    EXPECT_FLOAT_EQ(Kit(joint).getProjectionLinearTolerance(), 0.1f);
    // With w = 1 the target rotation is the identity.
    EXPECT_EQ(Kit(joint).getDrivePosition().q.w, 1.0f);
}

TEST_F(ConfigurableJointTest, LimitsAreClampedOrderedAndLockWhereTheyLeaveNoRoom)
{
    ConfigurableJoint& joint = Joint();
    // A linear limit of 0 or below locks the limited axes.
    joint.SetXMotion(ConfigurableJoint::kLimited);
    joint.SetYMotion(ConfigurableJoint::kLimited);
    for (float limit : {0.0f, -1.0f})
    {
        joint.SetLinearLimit(Limit(limit));
        EXPECT_EQ(joint.GetLinearLimit().limit, 0.0f);
        EXPECT_EQ(Kit(joint).getMotion(physx::PxD6Axis::eX), physx::PxD6Motion::eLOCKED);
        // The z axis was not set to limited, so a limit without room does not lock it.
        EXPECT_EQ(Kit(joint).getMotion(physx::PxD6Axis::eZ), physx::PxD6Motion::eFREE);
    }
    joint.SetLinearLimit(Limit(0.5f));
    // The lock is worked out from the limit each time: the axis is still set to limited and opens
    // again once there is room.
    EXPECT_EQ(Kit(joint).getMotion(physx::PxD6Axis::eX), physx::PxD6Motion::eLIMITED);
    EXPECT_EQ(Kit(joint).getLinearLimit().value, 0.5f);
    EXPECT_FLOAT_EQ(Kit(joint).getLinearLimit().contactDistance, 0.2f);

    struct Case
    {
        // Angles are in degrees, for the kit's bounds as well, which the checks convert. Only
        // kitContact is in radians.
        float low, high, contact;
        float storedLow, storedHigh, kitLower, kitUpper, kitContact;
    };
    // Over 100 degrees the computed contact distance is 0.1, raised to 0.2;
    // one given in degrees is held to the range.
    const Case cases[] = {
        {50.0f, -30.0f, 0.0f, -30.0f, 50.0f, -30.0f, 50.0f, 0.2f},
        {-179.0f, 179.0f, 0.0f, -179.0f, 179.0f, -177.0f, 177.0f, 0.2f},
        {0.0f, 100.0f, 0.0f, 0.0f, 100.0f, 0.0f, 100.0f, 0.2f},
        {0.0f, 20.0f, 30.0f, 0.0f, 20.0f, 0.0f, 20.0f, 0.349066f},
    };
    joint.SetAngularXMotion(ConfigurableJoint::kLimited);
    GameObject& go = joint.GetGameObject();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.low * 1000.0f + c.high);
        // Set while inactive, stored as given; ordered when the kit joint is made.
        go.Deactivate(Orvik::kDeactivateNormal);
        // The contact distance is given with the low limit only; the pair in the kit has just one.
        joint.SetLowAngularXLimit(Limit(c.low, c.contact));
        joint.SetHighAngularXLimit(Limit(c.high));
        // Checked before activation, when there is no kit joint yet and the values are still in
        // the order given.
        EXPECT_EQ(joint.GetLowAngularXLimit().limit, c.low);
        go.Activate();
        ASSERT_NE(joint.GetKitJoint(), nullptr);
        EXPECT_EQ(joint.GetLowAngularXLimit().limit, c.storedLow);
        EXPECT_EQ(joint.GetHighAngularXLimit().limit, c.storedHigh);
        const physx::PxJointAngularLimitPair pair = Kit(joint).getTwistLimit();
        EXPECT_NEAR(pair.lower, c.kitLower * kTestDegree, 1e-5f);
        EXPECT_NEAR(pair.upper, c.kitUpper * kTestDegree, 1e-5f);
        EXPECT_NEAR(pair.contactDistance, c.kitContact, 1e-5f);
        EXPECT_EQ(pair.bounceThreshold, 0.5f);
    }
    joint.SetLowAngularXLimit(Limit(15.0f));
    joint.SetHighAngularXLimit(Limit(15.0f));
    // Equal limits leave no room to twist, so the axis is locked although it is set to limited.
    EXPECT_EQ(Kit(joint).getMotion(physx::PxD6Axis::eTWIST), physx::PxD6Motion::eLOCKED);

    // Swings: 0 locks a limited axis, 1 reaches the kit as 3 degrees.
    joint.SetAngularYMotion(ConfigurableJoint::kLimited);
    joint.SetAngularYLimit(Limit(0.0f));
    joint.SetAngularZLimit(Limit(1.0f));
    EXPECT_EQ(Kit(joint).getMotion(physx::PxD6Axis::eSWING1), physx::PxD6Motion::eLOCKED);
    // The z motion was left free, so its limit reaches the kit without restricting the axis.
    EXPECT_EQ(Kit(joint).getMotion(physx::PxD6Axis::eSWING2), physx::PxD6Motion::eFREE);
    EXPECT_NEAR(Kit(joint).getSwingLimit().zAngle, 3.0f * kTestDegree, 1e-6f);
    joint.SetAngularYLimit(Limit(250.0f));
    // Two bounds apply: 250 is stored as 180, and the kit gets 177 of that.
    EXPECT_EQ(joint.GetAngularYLimit().limit, 180.0f);
    EXPECT_NEAR(Kit(joint).getSwingLimit().yAngle, 177.0f * kTestDegree, 1e-5f);
    // All of these corrections are made silently, unlike a setter that reports a bad value.
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ConfigurableJointTest, TheRotationDriveModeChoosesWhichDrivesReachTheKit)
{
    ConfigurableJoint& joint = Joint();
    // Each drive has its own numbers and its own mode, so a value found in the wrong kit drive can
    // be traced to its source.
    joint.SetAngularXDrive(Drive(3, 10.0f, 1.0f, 50.0f));
    joint.SetAngularYZDrive(Drive(1, 20.0f, 2.0f, 60.0f));
    joint.SetSlerpDrive(Drive(2, 30.0f, 3.0f, 70.0f));
    // Mode 0: twist and swing; the position bit keeps only the spring.
    EXPECT_EQ(Kit(joint).getDrive(physx::PxD6Drive::eTWIST).stiffness, 10.0f);
    EXPECT_EQ(Kit(joint).getDrive(physx::PxD6Drive::eTWIST).damping, 1.0f);
    EXPECT_EQ(Kit(joint).getDrive(physx::PxD6Drive::eSWING).stiffness, 20.0f);
    EXPECT_EQ(Kit(joint).getDrive(physx::PxD6Drive::eSWING).damping, 0.0f);
    // The slerp drive was set with a damper of 3, but in mode 0 it is stored in the component and
    // not passed on.
    EXPECT_EQ(Kit(joint).getDrive(physx::PxD6Drive::eSLERP).damping, 0.0f);
    // Mode 1: the slerp drive alone; the velocity bit keeps only the damper.
    joint.SetRotationDriveMode(1);
    joint.SetAngularXDrive(Drive(3, 11.0f, 1.0f, 50.0f));
    EXPECT_EQ(Kit(joint).getDrive(physx::PxD6Drive::eSLERP).stiffness, 0.0f);
    EXPECT_EQ(Kit(joint).getDrive(physx::PxD6Drive::eSLERP).damping, 3.0f);
    EXPECT_EQ(Kit(joint).getDrive(physx::PxD6Drive::eSLERP).forceLimit, 70.0f);
    // The new spring of 11 is only stored while mode 1 is active, so the kit's twist drive still
    // has 10. The change back to mode 0 delivers it.
    EXPECT_EQ(Kit(joint).getDrive(physx::PxD6Drive::eTWIST).stiffness, 10.0f);
    // Back to 0: the slerp drive stays as it was set.
    joint.SetRotationDriveMode(0);
    EXPECT_EQ(Kit(joint).getDrive(physx::PxD6Drive::eTWIST).stiffness, 11.0f);
    EXPECT_EQ(Kit(joint).getDrive(physx::PxD6Drive::eSLERP).damping, 3.0f);

    // The targets reach the kit unconverted.
    joint.SetTargetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // A unit quaternion, since 0.36 + 0.64 = 1, so normalising would not change it.
    joint.SetTargetRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    joint.SetTargetAngularVelocity(Vector3f(0.0f, 0.0f, 5.0f));
    joint.SetTargetVelocity(Vector3f(4.0f, 0.0f, 0.0f));
    const physx::PxTransform pose = Kit(joint).getDrivePosition();
    EXPECT_EQ(pose.p.y, 2.0f);
    EXPECT_EQ(pose.q.y, 0.6f);
    physx::PxVec3 linear, angular;
    Kit(joint).getDriveVelocity(linear, angular);
    EXPECT_EQ(linear.x, 4.0f);
    EXPECT_EQ(angular.z, 5.0f);

    // Projection only in mode 1.
    for (int mode : {1, 2, 0})
    {
        joint.SetProjectionMode(mode);
        EXPECT_EQ((Kit(joint).getConstraintFlags() & physx::PxConstraintFlag::ePROJECTION) != 0, mode == 1) << mode;
    }
}

TEST_F(ConfigurableJointTest, SwappedBodiesPutTheOwnBodySecondAndKeepItsFrameThere)
{
    ConfigurableJoint& joint = Joint();
    Rigidbody& body = joint.GetComponent<Rigidbody>();
    joint.SetSwapBodies(true);
    physx::PxRigidActor* actors[2] = {nullptr, nullptr};
    joint.GetKitJoint()->getActors(actors[0], actors[1]);
    // A null actor stands for the world, which now takes the first place.
    EXPECT_EQ(actors[0], nullptr);
    EXPECT_EQ(actors[1], body.GetActor());
    // The local pose of the world side is a world pose, so it holds the body's height.
    const physx::PxTransform world = joint.GetKitJoint()->getLocalPose(physx::PxJointActorIndex::eACTOR0);
    EXPECT_NEAR(world.p.y, 2.0f, 1e-5f);
    joint.SetAnchor(Vector3f(0.0f, 0.5f, 0.0f));
    // The anchor has to be written to the second actor now; the first place belongs to the world.
    EXPECT_NEAR(joint.GetKitJoint()->getLocalPose(physx::PxJointActorIndex::eACTOR1).p.y, 0.5f, 1e-5f);
    joint.SetSecondaryAxis(Vector3f(0.0f, 0.0f, 1.0f));
    // The secondary axis is the y axis of the joint frame, so turning (0, 1, 0) by the frame's
    // rotation must give the z that was set.
    const physx::PxVec3 y = joint.GetKitJoint()->getLocalPose(physx::PxJointActorIndex::eACTOR1).q.rotate(physx::PxVec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(y.z, 1.0f, 1e-5f);
    // Swapped back: the own body first again.
    joint.SetSwapBodies(false);
    joint.GetKitJoint()->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[0], body.GetActor());
    EXPECT_EQ(actors[1], nullptr);
}

TEST_F(ConfigurableJointTest, TheOlderFormTakesLimitSpringsAndDrivesGetTheLargestForce)
{
    StoredConfigurableV1 stored;
    TypeTree tree;
    GenerateTree(stored, tree);
    // This joint is made without a game object, so the fixture does not clean it up and the test
    // destroys it at the end.
    ConfigurableJoint* joint = ProduceObject<ConfigurableJoint>();
    // The bytes are read by way of the older form's tree, which lets fields be matched by name and
    // converted, not taken in the current layout.
    SafeReadObjectFromBytes(*joint, tree, WriteToBytes(stored));
    EXPECT_EQ(joint->GetLinearLimitSpring().spring, 7.0f);
    EXPECT_EQ(joint->GetLinearLimitSpring().damper, 0.7f);
    EXPECT_EQ(joint->GetLinearLimit().limit, 2.0f);
    EXPECT_EQ(joint->GetLinearLimit().bounciness, 0.1f);
    // The larger value of each is taken on its own: the spring of 10 from the low limit, the
    // damper of 3 from the high one.
    EXPECT_EQ(joint->GetAngularXLimitSpring().spring, 10.0f);
    EXPECT_EQ(joint->GetAngularXLimitSpring().damper, 3.0f);
    EXPECT_EQ(joint->GetHighAngularXLimit().limit, 20.0f);
    // A position drive gets the largest finite force, the others keep theirs.
    EXPECT_EQ(joint->GetXDrive().maximumForce, 3.40282347e+38f);
    EXPECT_EQ(joint->GetXDrive().positionSpring, 4.0f);
    EXPECT_EQ(joint->GetYDrive().maximumForce, 12.0f);
    // Mode 3 includes the position bit and still keeps its 12, so only a mode of exactly 1 gets
    // the new force.
    EXPECT_EQ(joint->GetZDrive().maximumForce, 12.0f);
    DestroySingleObject(joint);
}

TEST_F(ConfigurableJointTest, APositionDriveCarriesTheBodyToItsTarget)
{
    ConfigurableJoint& joint = Joint();
    // All axes except x are locked, so the drive can move the body along a single line and the y
    // and z checks at the end stay tight.
    joint.SetYMotion(ConfigurableJoint::kLocked);
    joint.SetZMotion(ConfigurableJoint::kLocked);
    joint.SetAngularXMotion(ConfigurableJoint::kLocked);
    joint.SetAngularYMotion(ConfigurableJoint::kLocked);
    joint.SetAngularZMotion(ConfigurableJoint::kLocked);
    // For a body of mass 1 this damper is critical, 2 * sqrt(100) = 20, so it settles without
    // swinging past the target.
    joint.SetXDrive(Drive(3, 100.0f, 20.0f, 3.40282347e+38f));
    // The kit drives the world side against the body: the body moves the
    // other way along x.
    joint.SetTargetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    for (int i = 0; i < 150; ++i)
        manager->FixedUpdate();
    const Vector3f position = joint.GetComponent<Transform>().GetPosition();
    // Only the distance is compared, because the body travels against the sign of the target.
    EXPECT_NEAR(std::fabs(position.x), 1.0f, 0.02f);
    EXPECT_NEAR(position.y, 2.0f, 1e-3f);
    EXPECT_NEAR(position.z, 0.0f, 1e-3f);
}

TEST_F(ConfigurableJointTest, AxesConfiguredInWorldSpaceIgnoreTheBodysTurn)
{
    // The body turned a quarter about y: a local x axis points along world
    // -z, a world one stays along x.
    ConfigurableJoint& joint = Joint();
    joint.GetComponent<Transform>().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 90.0f * kTestDegree));
    struct Case
    {
        bool world;
        Vector3f axis;
    };
    for (const Case& c : {Case{false, Vector3f(0.0f, 0.0f, -1.0f)}, Case{true, Vector3f(1.0f, 0.0f, 0.0f)}})
    {
        SCOPED_TRACE(c.world);
        // The flag alone does not show in the kit, so the axis is set again below even though its
        // value is the same in both rounds.
        joint.SetConfiguredInWorldSpace(c.world);
        // Frames are set up again by the axis setter.
        joint.SetAxis(Vector3f(1.0f, 0.0f, 0.0f));
        Vector3f anchor, axis, normal;
        joint.CalculateGlobalHingeSpace(anchor, axis, normal);
        ExpectNear(axis, c.axis, 1e-5f);
        // The world side's frame is a world frame: its x is the axis.
        const physx::PxQuat q = joint.GetKitJoint()->getLocalPose(physx::PxJointActorIndex::eACTOR1).q;
        const physx::PxVec3 x = q.rotate(physx::PxVec3(1.0f, 0.0f, 0.0f));
        ExpectNear(Vector3f(x.x, x.y, x.z), c.axis, 1e-4f);
    }
}
