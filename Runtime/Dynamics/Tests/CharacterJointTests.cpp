// Character joints: the reset values the kit receives, the limits clamped,
// ordered and locked, the springs and projection held to their ranges, the
// older stored form, and a pair of bodies hanging on one.
#include <gtest/gtest.h>

#include <cmath>

#include "External/PhysX/PxJoint.h"
#include "Runtime/Dynamics/Dynamics3/CharacterJoint.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Sets character joint limits, springs and projection in degrees and checks both what the
// component stores and what the kit's D6 joint receives in radians. The fixture puts a joint on a
// box body without gravity and looks the kit joint up again at each check, so the values are those
// after the latest setter. The stored range and the kit's range differ, so the tables list them
// separately. The last tests read the older stored form and step a hanging limb to see the limits
// at work.
class CharacterJointTest : public SceneStepTest
{
protected:
    GameObject& BodyObject(const char* name, const Vector3f& position, bool gravity = false)
    {
        GameObject& go = Make(name);
        go.GetTransform().SetPosition(position);
        Rigidbody& body = Add<Rigidbody>(go);
        body.SetUseGravity(gravity);
        Add<BoxCollider>(go);
        return go;
    }
    CharacterJoint& Joint() { return Add<CharacterJoint>(BodyObject("limb", Vector3f(0.0f, 2.0f, 0.0f))); }
    static physx::PxD6Joint& Kit(CharacterJoint& joint) { return *dynamic_cast<physx::PxD6Joint*>(joint.GetKitJoint()); }
    static SoftJointLimit Limit(float value, float bounciness = 0.0f, float contactDistance = 0.0f)
    {
        SoftJointLimit limit;
        limit.limit = value;
        limit.bounciness = bounciness;
        limit.contactDistance = contactDistance;
        return limit;
    }
};

// A character joint as the older form stored it: each limit with a spring.
struct StoredCharacterV1
{
    // Each entry is limit, bounciness, spring and damper. Within a pair, the larger spring and the
    // larger damper sit on different limits in the twist pair and in the swing pair, so picking
    // one limit's spring as a whole would give a wrong result.
    SoftJointLimit_Orvik4 low{10.0f, 0.5f, 10.0f, 1.0f}, high{60.0f, 0.0f, 5.0f, 3.0f};
    SoftJointLimit_Orvik4 swing1{30.0f, 0.0f, 3.0f, 0.5f}, swing2{35.0f, 0.0f, 8.0f, 0.1f};
    static const char* GetTypeString() { return "CharacterJoint"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Marks the data as the older version, in which springs sit inside the limits.
        transfer.SetVersion(1);
        transfer.Transfer(low, "m_LowTwistLimit");
        transfer.Transfer(high, "m_HighTwistLimit");
        transfer.Transfer(swing1, "m_Swing1Limit");
        transfer.Transfer(swing2, "m_Swing2Limit");
    }
};
} // namespace

TEST_F(CharacterJointTest, TheResetValuesReachTheKit)
{
    CharacterJoint& joint = Joint();
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    physx::PxD6Joint& kit = Kit(joint);
    // The three linear axes are locked, so the joint holds its anchor, and the three angular ones
    // are limited.
    for (physx::PxD6Axis::Enum axis : {physx::PxD6Axis::eX, physx::PxD6Axis::eY, physx::PxD6Axis::eZ})
        EXPECT_EQ(kit.getMotion(axis), physx::PxD6Motion::eLOCKED);
    for (physx::PxD6Axis::Enum axis : {physx::PxD6Axis::eTWIST, physx::PxD6Axis::eSWING1, physx::PxD6Axis::eSWING2})
        EXPECT_EQ(kit.getMotion(axis), physx::PxD6Motion::eLIMITED);
    const physx::PxJointAngularLimitPair twist = kit.getTwistLimit();
    EXPECT_NEAR(twist.lower, -20.0f * kTestDegree, 1e-6f);
    EXPECT_NEAR(twist.upper, 70.0f * kTestDegree, 1e-6f);
    EXPECT_NEAR(twist.contactDistance, 0.2f, 1e-6f);
    EXPECT_EQ(twist.restitution, 0.0f);
    EXPECT_EQ(twist.stiffness, 0.0f);
    EXPECT_EQ(twist.damping, 0.0f);
    const physx::PxJointLimitCone cone = kit.getSwingLimit();
    EXPECT_NEAR(cone.yAngle, 40.0f * kTestDegree, 1e-6f);
    EXPECT_NEAR(cone.zAngle, 40.0f * kTestDegree, 1e-6f);
    EXPECT_NEAR(cone.contactDistance, 0.2f, 1e-6f);
    EXPECT_EQ(cone.stiffness, 0.0f);
    EXPECT_FLOAT_EQ(kit.getProjectionLinearTolerance(), 0.1f);
    // The projection angle of 180 degrees in radians. The tolerances reach the kit even while the
    // projection flag is off.
    EXPECT_FLOAT_EQ(kit.getProjectionAngularTolerance(), 3.14159265f);
    EXPECT_EQ(kit.getConstraintFlags() & physx::PxConstraintFlag::ePROJECTION, 0u);
    // The frame: x the twist axis, y the swing axis.
    const physx::PxTransform own = kit.getLocalPose(physx::PxJointActorIndex::eACTOR0);
    // Turning the kit frame's y axis into the body's space must give the body's own y, the swing
    // axis after a reset.
    const physx::PxVec3 y = own.q.rotate(physx::PxVec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(y.y, 1.0f, 1e-5f);
}

TEST_F(CharacterJointTest, SwingLimitsAreHeldToTheirRangeAndZeroLocksTheAxis)
{
    struct Case
    {
        float limit;
        float stored;
        float kitAngle;
        physx::PxD6Motion::Enum motion;
    };
    // The component stores 0 to 180, while the kit gets 3 to 177: 200 is stored as 180 and sent as
    // 177. The lock depends on the stored value being zero, so 1 stays limited although its kit
    // angle is 3, the same as for the locked rows.
    const Case cases[] = {
        {0.0f, 0.0f, 3.0f, physx::PxD6Motion::eLOCKED},        {1.0f, 1.0f, 3.0f, physx::PxD6Motion::eLIMITED},
        {200.0f, 180.0f, 177.0f, physx::PxD6Motion::eLIMITED}, {-10.0f, 0.0f, 3.0f, physx::PxD6Motion::eLOCKED},
        {25.0f, 25.0f, 25.0f, physx::PxD6Motion::eLIMITED},
    };
    CharacterJoint& joint = Joint();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.limit);
        joint.SetSwing1Limit(Limit(c.limit, 0.25f));
        EXPECT_EQ(joint.GetSwing1Limit().limit, c.stored);
        EXPECT_NEAR(Kit(joint).getSwingLimit().yAngle, c.kitAngle * kTestDegree, 1e-6f);
        // One cone carries both swing limits, with swing 1 as its y angle and swing 2 as its z
        // angle. The bounciness is read here, before the swing 2 limit is set without any.
        EXPECT_EQ(Kit(joint).getSwingLimit().restitution, 0.25f);
        EXPECT_EQ(Kit(joint).getMotion(physx::PxD6Axis::eSWING1), c.motion);
        joint.SetSwing2Limit(Limit(c.limit));
        EXPECT_NEAR(Kit(joint).getSwingLimit().zAngle, c.kitAngle * kTestDegree, 1e-6f);
        EXPECT_EQ(Kit(joint).getMotion(physx::PxD6Axis::eSWING2), c.motion);
    }
}

TEST_F(CharacterJointTest, TwistLimitsAreOrderedClampedAndLockedWhenEqual)
{
    struct Case
    {
        float low, high;
        float storedLow, storedHigh;
        float kitLower, kitUpper;
        physx::PxD6Motion::Enum motion;
    };
    // Stored limits are held to -180 to 180 and the kit's to -177 to 177, so -300 is stored as
    // -180 and sent as -177. An equal pair locks the axis.
    const Case cases[] = {
        {10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, physx::PxD6Motion::eLOCKED},
        {-179.0f, 179.0f, -179.0f, 179.0f, -177.0f, 177.0f, physx::PxD6Motion::eLIMITED},
        {-300.0f, 300.0f, -180.0f, 180.0f, -177.0f, 177.0f, physx::PxD6Motion::eLIMITED},
        // The high limit set below the low one: the pair reordered, in the kit too.
        {50.0f, -30.0f, -30.0f, 50.0f, -30.0f, 50.0f, physx::PxD6Motion::eLIMITED},
    };
    for (const Case& c : cases)
    {
        // Folds both limits into one number for the trace: 50 and -30 print as 49970.
        SCOPED_TRACE(c.low * 1000.0f + c.high);
        // A fresh joint for each case, because a new limit is ordered against the other one
        // already there. With the reset high of 70, a low of 50 stays in place until the high of
        // -30 arrives and the two change sides.
        CharacterJoint& joint = Joint();
        joint.SetLowTwistLimit(Limit(c.low));
        joint.SetHighTwistLimit(Limit(c.high));
        EXPECT_EQ(joint.GetLowTwistLimit().limit, c.storedLow);
        EXPECT_EQ(joint.GetHighTwistLimit().limit, c.storedHigh);
        EXPECT_NEAR(Kit(joint).getTwistLimit().lower, c.kitLower * kTestDegree, 1e-6f);
        EXPECT_NEAR(Kit(joint).getTwistLimit().upper, c.kitUpper * kTestDegree, 1e-6f);
        EXPECT_EQ(Kit(joint).getMotion(physx::PxD6Axis::eTWIST), c.motion);
        DestroyObjectHighLevel(&joint.GetGameObject());
    }
    // A contact distance in degrees reaches the kit in radians.
    CharacterJoint& joint = Joint();
    joint.SetLowTwistLimit(Limit(-20.0f, 0.0f, 30.0f));
    EXPECT_NEAR(Kit(joint).getTwistLimit().contactDistance, 30.0f * kTestDegree, 1e-6f);
    // Covers the whole test: clamping and reordering log no error.
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(CharacterJointTest, SpringsAndProjectionAreHeldToTheirRanges)
{
    CharacterJoint& joint = Joint();
    SoftJointLimitSpring spring;
    spring.spring = -5.0f;
    spring.damper = 2.0f;
    // Spring and damper are clamped one by one, so the negative spring becomes 0 while the damper
    // of 2 is kept. The swing spring below checks the opposite case.
    joint.SetTwistLimitSpring(spring);
    EXPECT_EQ(joint.GetTwistLimitSpring().spring, 0.0f);
    EXPECT_EQ(joint.GetTwistLimitSpring().damper, 2.0f);
    EXPECT_EQ(Kit(joint).getTwistLimit().stiffness, 0.0f);
    EXPECT_EQ(Kit(joint).getTwistLimit().damping, 2.0f);
    spring.spring = 30.0f;
    spring.damper = -1.0f;
    joint.SetSwingLimitSpring(spring);
    EXPECT_EQ(Kit(joint).getSwingLimit().stiffness, 30.0f);
    EXPECT_EQ(Kit(joint).getSwingLimit().damping, 0.0f);

    // Cut to 180 degrees, which the kit gets as pi. The negative distance below becomes 0.
    joint.SetProjectionAngle(270.0f);
    EXPECT_EQ(joint.GetProjectionAngle(), 180.0f);
    EXPECT_FLOAT_EQ(Kit(joint).getProjectionAngularTolerance(), 3.14159265f);
    joint.SetProjectionDistance(-1.0f);
    EXPECT_EQ(joint.GetProjectionDistance(), 0.0f);
    EXPECT_EQ(Kit(joint).getProjectionLinearTolerance(), 0.0f);
    joint.SetEnableProjection(true);
    EXPECT_NE(Kit(joint).getConstraintFlags() & physx::PxConstraintFlag::ePROJECTION, 0u);
}

TEST_F(CharacterJointTest, TheOlderFormTakesThePairsLargerSpringsAndNoContactDistance)
{
    StoredCharacterV1 stored;
    TypeTree tree;
    GenerateTree(stored, tree);
    CharacterJoint* joint = ProduceObject<CharacterJoint>();
    SafeReadObjectFromBytes(*joint, tree, WriteToBytes(stored));
    // The spring of 10 comes from the low limit and the damper of 3 from the high one. For the
    // swings, 8 comes from swing 2 and 0.5 from swing 1.
    EXPECT_EQ(joint->GetTwistLimitSpring().spring, 10.0f);
    EXPECT_EQ(joint->GetTwistLimitSpring().damper, 3.0f);
    EXPECT_EQ(joint->GetSwingLimitSpring().spring, 8.0f);
    EXPECT_EQ(joint->GetSwingLimitSpring().damper, 0.5f);
    EXPECT_EQ(joint->GetLowTwistLimit().limit, 10.0f);
    EXPECT_EQ(joint->GetLowTwistLimit().bounciness, 0.5f);
    EXPECT_EQ(joint->GetHighTwistLimit().limit, 60.0f);
    EXPECT_EQ(joint->GetSwing2Limit().limit, 35.0f);
    // The older form has no contact distance to read, so it ends up as zero.
    EXPECT_EQ(joint->GetSwing1Limit().contactDistance, 0.0f);
    EXPECT_EQ(joint->GetSwing2Limit().contactDistance, 0.0f);
    DestroySingleObject(joint);
}

TEST_F(CharacterJointTest, ALimbHangsFromItsParentWithinItsSwingLimit)
{
    // A kinematic parent and a limb below it, joined at the limb's top and
    // pushed sideways: it swings, held at the anchor and within 20 degrees.
    GameObject& parent = BodyObject("parent", Vector3f(0.0f, 5.0f, 0.0f));
    parent.GetComponent<Rigidbody>().SetIsKinematic(true);
    GameObject& limb = BodyObject("limb", Vector3f(0.0f, 3.5f, 0.0f), true);
    CharacterJoint& joint = Add<CharacterJoint>(limb);
    // The twist axis runs along the limb, so the two swing limits bound its tilt in both sideways
    // directions. The swing axis is moved to x, since after a reset it is y and would coincide
    // with the twist axis.
    joint.SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
    joint.SetSwingAxis(Vector3f(1.0f, 0.0f, 0.0f));
    // One unit above the limb's centre: 3.5 + 1 = 4.5, level with the underside of the parent.
    joint.SetAnchor(Vector3f(0.0f, 1.0f, 0.0f));
    joint.SetSwing1Limit(Limit(20.0f));
    joint.SetSwing2Limit(Limit(20.0f));
    joint.SetConnectedBody(&parent.GetComponent<Rigidbody>());
    // Treated as a point 1 from the anchor, the limb would rise 4 * 4 / (2 * 9.81), about 0.82,
    // and tilt near 79 degrees. The swing limit is therefore what stops it.
    limb.GetComponent<Rigidbody>().SetVelocity(Vector3f(4.0f, 0.0f, 0.0f));
    float largest = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        manager->FixedUpdate();
        const Vector3f up = limb.GetTransform().TransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
        // The y part of the limb's up axis is the cosine of its tilt. Rounding can lift it just
        // above 1, where acos gives NaN, hence the min.
        largest = std::max(largest, std::acos(std::min(1.0f, up.y)) / kTestDegree);
    }
    ExpectNear(limb.GetTransform().TransformPoint(Vector3f(0.0f, 1.0f, 0.0f)), Vector3f(0.0f, 4.5f, 0.0f), 1e-2f);
    // More than 10 shows that the limb really swung. The upper bound leaves 2 degrees over the
    // limit for the solver to overshoot.
    EXPECT_GT(largest, 10.0f);
    EXPECT_LT(largest, 22.0f);
}
