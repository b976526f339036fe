// Joints: a fixed joint holds its body through steps, breaks when its force
// passes the limit (reported once, then holding nothing), and outlives the
// actors it names without touching them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxJoint.h"
#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

namespace
{
class BreakRecorder final : public PxSimulationEventCallback
{
public:
    void onConstraintBreak(PxConstraintInfo* constraints, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            broken.push_back(static_cast<PxJoint*>(constraints[i].externalReference));
    }
    void onWake(PxActor**, uint32_t) override {}
    void onSleep(PxActor**, uint32_t) override {}
    void onContact(const PxContactPairHeader&, const PxContactPair*, uint32_t) override {}
    void onTrigger(PxTriggerPair*, uint32_t) override {}

    std::vector<PxJoint*> broken;
};

class KitJointTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = kit.MakeScene(dispatcher);
        ASSERT_NE(scene, nullptr);
        scene->setGravity(PxVec3(0.0f, -9.81f, 0.0f));
        scene->setSimulationEventCallback(&events);
        material = kit.physics->createMaterial(0.5f, 0.5f, 0.0f);
    }

    void Step(float dt = 0.02f)
    {
        scene->simulate(dt);
        dispatcher.RunUntil([this] { return scene->fetchResults(false); });
    }

    PxRigidDynamic* Body(const PxVec3& position, float mass)
    {
        PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform(position));
        body->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), &material, 1);
        body->setMass(mass);
        scene->addActor(*body);
        return body;
    }

    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit{allocator, errors};
    TestDispatcher dispatcher{0};
    BreakRecorder events;
    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
};
} // namespace

TEST_F(KitJointTest, AFixedJointHoldsTwoBodiesAndTheWorldSideUnderGravity)
{
    // A body hung from the world at its top, and a second body hung from the first.
    PxRigidDynamic* upper = Body(PxVec3(0.0f, 5.0f, 0.0f), 20.0f);
    PxRigidDynamic* lower = Body(PxVec3(1.0f, 5.0f, 0.0f), 5.0f);
    upper->setCMassLocalPose(PxTransform(PxVec3(0.2f, 0.0f, 0.0f)));
    // A chain needs more solver passes than one joint to stay stiff.
    upper->setSolverIterationCounts(20, 1);
    PxFixedJoint* top =
        PxFixedJointCreate(*kit.physics, upper, PxTransform(PxVec3(0.0f, 0.5f, 0.0f)), nullptr, PxTransform(PxVec3(0.0f, 5.5f, 0.0f)));
    PxFixedJoint* link =
        PxFixedJointCreate(*kit.physics, upper, PxTransform(PxVec3(0.5f, 0.0f, 0.0f)), lower, PxTransform(PxVec3(-0.5f, 0.0f, 0.0f)));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(link, nullptr);
    for (int i = 0; i < 100; ++i)
        Step();
    EXPECT_LT((upper->getGlobalPose().p - PxVec3(0.0f, 5.0f, 0.0f)).magnitude(), 1e-3f);
    EXPECT_LT((lower->getGlobalPose().p - PxVec3(1.0f, 5.0f, 0.0f)).magnitude(), 1e-3f);
    EXPECT_TRUE(events.broken.empty());
    // Released, the joints let the bodies fall.
    top->release();
    link->release();
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_LT(upper->getGlobalPose().p.y, 4.9f);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 0);
}

TEST_F(KitJointTest, AJointBreaksOnceWhenItsForcePassesTheLimit)
{
    // 20 kg under gravity pull with about 196 N.
    struct Case
    {
        float breakForce;
        bool breaks;
    };
    for (const Case& c : {Case{100.0f, true}, Case{1000.0f, false}})
    {
        SCOPED_TRACE(c.breakForce);
        events.broken.clear();
        PxRigidDynamic* body = Body(PxVec3(0.0f, 5.0f, 0.0f), 20.0f);
        PxFixedJoint* joint = PxFixedJointCreate(*kit.physics, body, PxTransform(), nullptr, PxTransform(PxVec3(0.0f, 5.0f, 0.0f)));
        ASSERT_NE(joint, nullptr);
        joint->setBreakForce(c.breakForce, 3.40282347e+38f);
        joint->userData = &events;
        Step();
        ASSERT_EQ(events.broken.size(), c.breaks ? 1u : 0u);
        for (int i = 0; i < 10; ++i)
            Step();
        EXPECT_EQ(events.broken.size(), c.breaks ? 1u : 0u);
        EXPECT_EQ((joint->getConstraintFlags() & PxConstraintFlag::eBROKEN) != 0, c.breaks);
        if (c.breaks)
        {
            EXPECT_EQ(events.broken[0], joint);
            EXPECT_EQ(events.broken[0]->userData, &events);
            float force = 0.0f, torque = 0.0f;
            joint->getConstraint()->getBreakForce(force, torque);
            EXPECT_EQ(force, 100.0f);
            EXPECT_LT(body->getGlobalPose().p.y, 4.9f);
        }
        else
        {
            EXPECT_NEAR(body->getGlobalPose().p.y, 5.0f, 1e-3f);
        }
        joint->release();
        body->release();
    }
}

TEST_F(KitJointTest, AJointOutlivesItsActorsAndChangesRebuildIt)
{
    PxRigidDynamic* body = Body(PxVec3(0.0f, 5.0f, 0.0f), 1.0f);
    PxRigidDynamic* other = Body(PxVec3(2.0f, 5.0f, 0.0f), 1.0f);
    PxFixedJoint* joint = PxFixedJointCreate(*kit.physics, body, PxTransform(), other, PxTransform(PxVec3(-2.0f, 0.0f, 0.0f)));
    ASSERT_NE(joint, nullptr);
    Step();
    // The second actor goes: the joint keeps the first, and steps go on.
    other->release();
    PxRigidActor* actors[2] = {nullptr, nullptr};
    joint->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[0], body);
    EXPECT_EQ(actors[1], nullptr);
    Step();
    // Tied to the world at its place, and moved there by a new frame.
    joint->setLocalPose(PxJointActorIndex::eACTOR1, body->getGlobalPose());
    joint->setConstraintFlag(PxConstraintFlag::eCOLLISION_ENABLED, true);
    const PxVec3 held = body->getGlobalPose().p;
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_LT((body->getGlobalPose().p - held).magnitude(), 1e-3f);
    // Out of the scene and back.
    scene->removeActor(*body);
    scene->addActor(*body);
    Step();
    EXPECT_LT((body->getGlobalPose().p - held).magnitude(), 1e-3f);
    body->release();
    Step();
    joint->release();
}

TEST_F(KitJointTest, RefusedValuesLeaveTheJointAsItWas)
{
    PxRigidDynamic* body = Body(PxVec3(), 1.0f);
    PxRigidStatic* ground = kit.physics->createRigidStatic(PxTransform());
    EXPECT_EQ(PxFixedJointCreate(*kit.physics, nullptr, PxTransform(), nullptr, PxTransform()), nullptr);
    EXPECT_EQ(PxFixedJointCreate(*kit.physics, ground, PxTransform(), nullptr, PxTransform()), nullptr);
    EXPECT_EQ(PxFixedJointCreate(*kit.physics, body, PxTransform(), body, PxTransform()), nullptr);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 3);
    PxFixedJoint* joint = PxFixedJointCreate(*kit.physics, body, PxTransform(), ground, PxTransform());
    ASSERT_NE(joint, nullptr);
    joint->setBreakForce(-1.0f, 5.0f);
    joint->setLocalPose(PxJointActorIndex::eACTOR0, PxTransform(PxVec3(), PxQuat(0.0f, 0.0f, 0.0f, 2.0f)));
    joint->getConstraint()->setMinResponseThreshold(-1.0f);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 6);
    float force = 0.0f, torque = 0.0f;
    joint->getBreakForce(force, torque);
    EXPECT_EQ(force, 3.40282347e+38f);
    EXPECT_EQ(joint->getLocalPose(PxJointActorIndex::eACTOR0).q.w, 1.0f);
    EXPECT_EQ(joint->getConstraint()->getMinResponseThreshold(), 0.0f);
    // Left to the physics object: it frees the joint with everything else.
    ground->release();
}

TEST_F(KitJointTest, ARevoluteJointTurnsAboutXDrivenAndStopsAtItsLimit)
{
    // The body is the first actor, the world the second: the kit's angle and
    // drive are the world's against the body, so the body turns the other way.
    scene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
    PxRigidDynamic* body = Body(PxVec3(0.0f, 2.0f, 0.0f), 1.0f);
    PxRevoluteJoint* joint = PxRevoluteJointCreate(*kit.physics, body, PxTransform(), nullptr, PxTransform(PxVec3(0.0f, 2.0f, 0.0f)));
    ASSERT_NE(joint, nullptr);
    joint->setRevoluteJointFlag(PxRevoluteJointFlag::eDRIVE_ENABLED, true);
    joint->setDriveVelocity(-1.0f);
    joint->setDriveForceLimit(1000.0f);
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_NEAR(body->getAngularVelocity().x, 1.0f, 1e-2f);
    EXPECT_NEAR(body->getAngularVelocity().y, 0.0f, 1e-3f);
    EXPECT_LT((body->getGlobalPose().p - PxVec3(0.0f, 2.0f, 0.0f)).magnitude(), 1e-3f);
    // Limited to the kit's [-0.5, -0.2]: the body stops at +0.5 about x.
    joint->setRevoluteJointFlag(PxRevoluteJointFlag::eLIMIT_ENABLED, true);
    joint->setLimit(PxJointLimitPair(-0.5f, -0.2f, 0.0f));
    for (int i = 0; i < 60; ++i)
        Step();
    const PxQuat q = body->getGlobalPose().q;
    const float angle = 2.0f * std::atan2(q.x, q.w);
    EXPECT_NEAR(angle, 0.5f, 0.03f);
    EXPECT_NEAR(body->getAngularVelocity().x, 0.0f, 0.05f);
    // A weak drive is held to its impulse: 0.01 N m cannot spin the box fast.
    joint->setRevoluteJointFlag(PxRevoluteJointFlag::eLIMIT_ENABLED, false);
    joint->setDriveVelocity(-100.0f);
    joint->setDriveForceLimit(0.01f);
    Step();
    EXPECT_LT(body->getAngularVelocity().x, 1.0f);
    joint->setLimit(PxJointLimitPair(1.0f, -1.0f, 0.0f));
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 1);
    joint->release();
}

TEST_F(KitJointTest, ADistanceJointKeepsItsRangeHardOrAsASpring)
{
    scene->setGravity(PxVec3(0.0f, -9.81f, 0.0f));
    struct Case
    {
        PxDistanceJointFlags flags;
        float low, high;
    };
    const PxDistanceJointFlags range = PxDistanceJointFlag::eMAX_DISTANCE_ENABLED | PxDistanceJointFlag::eMIN_DISTANCE_ENABLED;
    // Hung 3 m below its anchor, held at most 2 m, at least 1 m: hard, it
    // rests at 2 m; as a stiff spring a little past.
    for (const Case& c : {Case{range, 1.99f, 2.01f}, Case{range | PxDistanceJointFlag::eSPRING_ENABLED, 2.0f, 2.3f}})
    {
        SCOPED_TRACE(c.flags);
        PxRigidDynamic* body = Body(PxVec3(0.0f, 7.0f, 0.0f), 1.0f);
        PxDistanceJoint* joint = PxDistanceJointCreate(*kit.physics, body, PxTransform(), nullptr, PxTransform(PxVec3(0.0f, 10.0f, 0.0f)));
        ASSERT_NE(joint, nullptr);
        joint->setMinDistance(1.0f);
        joint->setMaxDistance(2.0f);
        joint->setStiffness(200.0f);
        joint->setDamping(20.0f);
        joint->setDistanceJointFlags(c.flags);
        for (int i = 0; i < 150; ++i)
            Step();
        const float distance = 10.0f - body->getGlobalPose().p.y;
        EXPECT_GT(distance, c.low);
        EXPECT_LT(distance, c.high);
        joint->release();
        body->release();
    }
    // Within the range nothing holds the body: pushed up, it is pushed
    // back out at 1 m only.
    PxRigidDynamic* body = Body(PxVec3(0.0f, 8.5f, 0.0f), 1.0f);
    PxDistanceJoint* joint = PxDistanceJointCreate(*kit.physics, body, PxTransform(), nullptr, PxTransform(PxVec3(0.0f, 10.0f, 0.0f)));
    joint->setMinDistance(1.0f);
    joint->setMaxDistance(2.0f);
    joint->setDistanceJointFlags(range);
    scene->setGravity(PxVec3(0.0f, 9.81f, 0.0f));
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_NEAR(10.0f - body->getGlobalPose().p.y, 1.0f, 0.02f);
    joint->setMinDistance(-1.0f);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 1);
    EXPECT_EQ(joint->getMinDistance(), 1.0f);
    joint->release();
}

namespace
{
// The turn of q about one unit axis, in radians (for rotations about that axis alone).
float TurnAbout(const PxQuat& q, const PxVec3& axis)
{
    const float s = q.x * axis.x + q.y * axis.y + q.z * axis.z;
    return 2.0f * std::atan2(s, q.w);
}

class KitD6JointTest : public KitJointTest
{
protected:
    // A body at (0, 2, 0) held by the world (actor 0) at that point: the
    // joint's angles are the body's own turns.
    PxD6Joint* Hold(PxRigidDynamic*& body)
    {
        scene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
        body = Body(PxVec3(0.0f, 2.0f, 0.0f), 1.0f);
        return PxD6JointCreate(*kit.physics, nullptr, PxTransform(PxVec3(0.0f, 2.0f, 0.0f)), body, PxTransform());
    }
};
} // namespace

TEST_F(KitD6JointTest, EachAxisIsLockedLimitedOrFree)
{
    PxRigidDynamic* body = nullptr;
    PxD6Joint* joint = Hold(body);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->getMotion(PxD6Axis::eTWIST), PxD6Motion::eLOCKED);
    joint->setMotion(PxD6Axis::eTWIST, PxD6Motion::eLIMITED);
    joint->setMotion(PxD6Axis::eSWING2, PxD6Motion::eFREE);
    joint->setTwistLimit(PxJointAngularLimitPair(-0.5f, 0.3f, 0.1f));
    struct Case
    {
        PxVec3 spin;
        PxVec3 axis;
        float angle;
    };
    // Spun about x the body stops at either end of the twist range; about y
    // (locked) it does not turn; about z (free) it keeps turning.
    const Case cases[] = {{PxVec3(3.0f, 0.0f, 0.0f), PxVec3(1.0f, 0.0f, 0.0f), 0.3f},
                          {PxVec3(-3.0f, 0.0f, 0.0f), PxVec3(1.0f, 0.0f, 0.0f), -0.5f},
                          {PxVec3(0.0f, 3.0f, 0.0f), PxVec3(0.0f, 1.0f, 0.0f), 0.0f},
                          {PxVec3(0.0f, 0.0f, 0.5f), PxVec3(0.0f, 0.0f, 1.0f), 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        body->setGlobalPose(PxTransform(PxVec3(0.0f, 2.0f, 0.0f)));
        body->setAngularVelocity(c.spin);
        body->setLinearVelocity(PxVec3(0.0f, 0.0f, 0.0f));
        for (int i = 0; i < 50; ++i)
            Step();
        // 50 steps of 0.02 s at 0.5 rad/s about the free axis: 0.5 rad.
        EXPECT_NEAR(TurnAbout(body->getGlobalPose().q, c.axis), c.angle, 0.03f);
        EXPECT_LT((body->getGlobalPose().p - PxVec3(0.0f, 2.0f, 0.0f)).magnitude(), 1e-3f);
        body->setAngularVelocity(PxVec3(0.0f, 0.0f, 0.0f));
    }
    joint->release();
}

TEST_F(KitD6JointTest, DrivesPullTowardTheDrivePose)
{
    struct Case
    {
        PxD6Drive::Enum drive;
        PxD6Axis::Enum axis;
        PxTransform pose;
        PxVec3 turnAxis;
        float turn;
        float x;
    };
    const float h = 0.2f;
    const Case cases[] = {
        {PxD6Drive::eTWIST, PxD6Axis::eTWIST, PxTransform(PxVec3(0, 0, 0), PxQuat(std::sin(h), 0, 0, std::cos(h))), PxVec3(1, 0, 0), 0.4f,
         0.0f},
        {PxD6Drive::eSWING, PxD6Axis::eSWING1, PxTransform(PxVec3(0, 0, 0), PxQuat(0, std::sin(h), 0, std::cos(h))), PxVec3(0, 1, 0), 0.4f,
         0.0f},
        // The slerp drive acts on all three angles.
        {PxD6Drive::eSLERP, PxD6Axis::eSWING2, PxTransform(PxVec3(0, 0, 0), PxQuat(0, 0, std::sin(h), std::cos(h))), PxVec3(0, 0, 1), 0.4f,
         0.0f},
        {PxD6Drive::eX, PxD6Axis::eX, PxTransform(PxVec3(1.0f, 0, 0)), PxVec3(1, 0, 0), 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.drive));
        PxRigidDynamic* body = nullptr;
        PxD6Joint* joint = Hold(body);
        ASSERT_NE(joint, nullptr);
        joint->setMotion(c.axis, PxD6Motion::eFREE);
        joint->setDrive(c.drive, PxD6JointDrive(50.0f, 10.0f, 3.40282347e+38f));
        joint->setDrivePosition(c.pose);
        for (int i = 0; i < 150; ++i)
            Step();
        EXPECT_NEAR(TurnAbout(body->getGlobalPose().q, c.turnAxis), c.turn, 0.02f);
        EXPECT_NEAR(body->getGlobalPose().p.x, c.x, 0.02f);
        EXPECT_EQ(joint->getDrive(c.drive).stiffness, 50.0f);
        joint->release();
        body->release();
    }
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 0);
}

TEST_F(KitD6JointTest, ProjectionMovesTheSecondBodyBackWithinItsTolerance)
{
    for (bool projection : {false, true})
    {
        SCOPED_TRACE(projection);
        // Made 2 m from its place, every axis locked.
        scene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
        PxRigidDynamic* body = Body(PxVec3(0.0f, 0.0f, 0.0f), 1.0f);
        PxD6Joint* joint = PxD6JointCreate(*kit.physics, nullptr, PxTransform(PxVec3(0.0f, 2.0f, 0.0f)), body, PxTransform());
        ASSERT_NE(joint, nullptr);
        joint->setProjectionLinearTolerance(0.1f);
        joint->setConstraintFlag(PxConstraintFlag::ePROJECTION, projection);
        Step();
        const float apart = (body->getGlobalPose().p - PxVec3(0.0f, 2.0f, 0.0f)).magnitude();
        if (projection)
            EXPECT_LE(apart, 0.1f + 1e-4f);
        else
            EXPECT_GT(apart, 0.2f);
        joint->release();
        body->release();
    }
}

TEST_F(KitD6JointTest, RefusedValuesLeaveTheJointAsItWas)
{
    PxRigidDynamic* body = nullptr;
    PxD6Joint* joint = Hold(body);
    ASSERT_NE(joint, nullptr);
    joint->setTwistLimit(PxJointAngularLimitPair(0.5f, -0.5f, 0.1f));
    joint->setSwingLimit(PxJointLimitCone(0.0f, 0.5f, 0.1f));
    joint->setLinearLimit(PxJointLinearLimit(-1.0f, 0.1f));
    joint->setDrive(PxD6Drive::eX, PxD6JointDrive(-1.0f, 0.0f, 1.0f));
    joint->setProjectionAngularTolerance(4.0f);
    joint->setDriveVelocity(PxVec3(NAN, 0.0f, 0.0f), PxVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 6);
    EXPECT_GT(joint->getTwistLimit().upper, joint->getTwistLimit().lower);
    EXPECT_GT(joint->getSwingLimit().yAngle, 0.0f);
    EXPECT_GE(joint->getLinearLimit().value, 0.0f);
    EXPECT_EQ(joint->getDrive(PxD6Drive::eX).stiffness, 0.0f);
    EXPECT_LE(joint->getProjectionAngularTolerance(), 3.14159266f);
    joint->release();
}

TEST_F(KitD6JointTest, ASoftLimitGivesWayWhereAHardOneStops)
{
    // Spun against the twist's upper end of 0.3: a hard stop holds it there;
    // a soft one (a weak spring) lets it go well past, then pulls it back.
    float furthest[2] = {0.0f, 0.0f};
    float settled[2] = {0.0f, 0.0f};
    for (int soft = 0; soft < 2; ++soft)
    {
        SCOPED_TRACE(soft);
        PxRigidDynamic* body = nullptr;
        PxD6Joint* joint = Hold(body);
        ASSERT_NE(joint, nullptr);
        joint->setMotion(PxD6Axis::eTWIST, PxD6Motion::eLIMITED);
        PxJointAngularLimitPair limit(-0.3f, 0.3f, 0.1f);
        if (soft)
        {
            limit.stiffness = 5.0f;
            limit.damping = 0.5f;
        }
        joint->setTwistLimit(limit);
        body->setAngularVelocity(PxVec3(4.0f, 0.0f, 0.0f));
        for (int i = 0; i < 150; ++i)
        {
            Step();
            furthest[soft] = std::max(furthest[soft], TurnAbout(body->getGlobalPose().q, PxVec3(1, 0, 0)));
        }
        settled[soft] = TurnAbout(body->getGlobalPose().q, PxVec3(1, 0, 0));
        joint->release();
        body->release();
    }
    EXPECT_LT(furthest[0], 0.33f);
    EXPECT_GT(furthest[1], 0.5f);
    EXPECT_LT(settled[1], 0.35f);
}

TEST_F(KitJointTest, AFreeSpinningDriveOnlySpeedsTheJointUp)
{
    // World first, the body second: the drive turns the body about x at
    // 1 rad/s. Spun at 5 rad/s, a plain drive brakes it to 1; a free-spinning
    // one lets it keep its speed (no damping slows it).
    scene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
    for (bool freeSpin : {false, true})
    {
        SCOPED_TRACE(freeSpin);
        PxRigidDynamic* body = Body(PxVec3(0.0f, 2.0f, 0.0f), 1.0f);
        body->setAngularDamping(0.0f);
        PxRevoluteJoint* joint = PxRevoluteJointCreate(*kit.physics, nullptr, PxTransform(PxVec3(0.0f, 2.0f, 0.0f)), body, PxTransform());
        ASSERT_NE(joint, nullptr);
        joint->setRevoluteJointFlag(PxRevoluteJointFlag::eDRIVE_ENABLED, true);
        joint->setRevoluteJointFlag(PxRevoluteJointFlag::eDRIVE_FREESPIN, freeSpin);
        joint->setDriveVelocity(1.0f);
        joint->setDriveForceLimit(1000.0f);
        body->setAngularVelocity(PxVec3(5.0f, 0.0f, 0.0f));
        for (int i = 0; i < 10; ++i)
            Step();
        EXPECT_NEAR(body->getAngularVelocity().x, freeSpin ? 5.0f : 1.0f, 0.1f);
        joint->release();
        body->release();
    }
}
