// Pushing and placing bodies: the force-mode table as the kit receives it,
// relative and positioned forces, explosions, point velocities, placement and
// kinematic movement, root motion and the body state other modules read.
#include <gtest/gtest.h>

#include <cmath>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxKitTesting.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/RootMotionData.h"

namespace
{
// Pushes, places and moves a box body, then compares the force and torque records kept by the kit,
// or the state the body reports, with values worked out by hand. The fixture supplies the body and
// empties the records, so a record that nothing touched still shows mode -1. Apart from the test
// of smoothing and kinematic moves, nothing steps the scene: results are read straight after the
// call, and the body stays where it was put.
const char* const kNotUnit = "Rotation quaternions must be unit length.";

class BodyMotionTest : public SceneStepTest
{
protected:
    // A free 1 x 1 x 1 box body at the origin, without gravity.
    Rigidbody& FreeBox(float mass = 1.0f)
    {
        GameObject& go = Make("box");
        Rigidbody& body = Add<Rigidbody>(go);
        Add<BoxCollider>(go);
        body.SetUseGravity(false);
        body.SetMass(mass);
        physx::ClearKitPushes();
        return body;
    }
};

// The record holds its mode as a plain integer, hence the cast. The mode must match exactly, while
// the components may be off by 1e-4 to allow for rounding in rotated or scaled pushes.
void ExpectPush(const physx::KitPushRecord& push, const Vector3f& value, physx::PxForceMode::Enum mode)
{
    EXPECT_EQ(push.mode, static_cast<int>(mode));
    EXPECT_NEAR(push.x, value.x, 1e-4f);
    EXPECT_NEAR(push.y, value.y, 1e-4f);
    EXPECT_NEAR(push.z, value.z, 1e-4f);
}
} // namespace

TEST_F(BodyMotionTest, ForcesReachTheKitAsForcesOrImpulsesAndTorquesInTheKitsOwnModes)
{
    struct Case
    {
        bool torque;
        int mode;
        float mass;
        Vector3f expected;
        physx::PxForceMode::Enum kitMode;
    };
    const Vector3f up(0.0f, 10.0f, 0.0f);
    // Forces that ignore mass are multiplied by it before they reach the kit: mode 2 with mass 2
    // turns 10 into an impulse of 20, and mode 5 with mass 3 turns 10 into a force of 30. Torques
    // keep their value and pass on the mode instead. Mode 7 arrives as a plain force or torque.
    const Case cases[] = {
        {false, 0, 2.0f, up, physx::PxForceMode::eFORCE},
        {false, 1, 2.0f, up, physx::PxForceMode::eIMPULSE},
        {false, 2, 2.0f, Vector3f(0.0f, 20.0f, 0.0f), physx::PxForceMode::eIMPULSE},
        {false, 5, 3.0f, Vector3f(0.0f, 30.0f, 0.0f), physx::PxForceMode::eFORCE},
        {false, 7, 3.0f, up, physx::PxForceMode::eFORCE},
        {true, 1, 2.0f, up, physx::PxForceMode::eIMPULSE},
        {true, 2, 2.0f, up, physx::PxForceMode::eVELOCITY_CHANGE},
        {true, 5, 3.0f, up, physx::PxForceMode::eACCELERATION},
        {true, 7, 3.0f, up, physx::PxForceMode::eFORCE},
    };
    Rigidbody& body = FreeBox();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.torque ? "torque" : "force") << " mode " << c.mode);
        body.SetMass(c.mass);
        // Emptied for each case, so a push that never arrives shows as mode -1 and not as the
        // record of the case before.
        physx::ClearKitPushes();
        if (c.torque)
            body.AddTorque(up, c.mode);
        else
            body.AddForce(up, c.mode);
        ExpectPush(c.torque ? physx::GetKitLastTorque() : physx::GetKitLastForce(), c.expected, c.kitMode);
    }
    // A kinematic body takes none.
    body.SetIsKinematic(true);
    physx::ClearKitPushes();
    body.AddForce(up, 0);
    body.AddTorque(up, 0);
    EXPECT_EQ(physx::GetKitLastForce().mode, -1);
    EXPECT_EQ(physx::GetKitLastTorque().mode, -1);
}

TEST_F(BodyMotionTest, ARelativeForcePushesAlongTheBodysOwnAxisWithoutSpin)
{
    Rigidbody& body = FreeBox();
    // A quarter turn about y takes the body's x axis to world -z, which is where both relative
    // pushes below must point.
    body.GetGameObject().GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.57079633f));
    body.AddRelativeForce(Vector3f(1.0f, 0.0f, 0.0f), 2);
    // Mode 2 with mass 1 is an impulse of 1, which changes the velocity at once, without a step.
    ExpectNear(body.GetVelocity(), Vector3f(0.0f, 0.0f, -1.0f));
    ExpectNear(body.GetAngularVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    body.AddRelativeTorque(Vector3f(1.0f, 0.0f, 0.0f), 2);
    ExpectPush(physx::GetKitLastTorque(), Vector3f(0.0f, 0.0f, -1.0f), physx::PxForceMode::eVELOCITY_CHANGE);
}

TEST_F(BodyMotionTest, AnExplosionFallsOffWithDistanceAndFromInsidePushesTowardsTheCentreOfMass)
{
    Rigidbody& body = FreeBox();
    // The closest point (0.5, 0.3, 0) is 2.5 away: half the force, at that point.
    body.AddExplosionForce(100.0f, Vector3f(3.0f, 0.3f, 0.0f), 5.0f, 0.0f, 0);
    // The falloff is 1 - 2.5 / 5 = 0.5, so 100 becomes 50, pointing away from the explosion along
    // -x. Acting at (0.5, 0.3, 0), it gives a torque about z of -(0.3 * -50) = 15.
    ExpectPush(physx::GetKitLastForce(), Vector3f(-50.0f, 0.0f, 0.0f), physx::PxForceMode::eFORCE);
    ExpectPush(physx::GetKitLastTorque(), Vector3f(0.0f, 0.0f, 15.0f), physx::PxForceMode::eFORCE);
    // Beyond the radius: nothing.
    body.AddExplosionForce(100.0f, Vector3f(9.0f, 0.0f, 0.0f), 5.0f, 0.0f, 0);
    // The distance is 8.5 against a radius of 5. A push of zero is still recorded, replacing the
    // -50 from before.
    ExpectPush(physx::GetKitLastForce(), Vector3f(0.0f, 0.0f, 0.0f), physx::PxForceMode::eFORCE);
    // Inside: the full force times the vector to the centre of mass, at the centre of the explosion.
    body.AddExplosionForce(100.0f, Vector3f(0.2f, 0.0f, 0.1f), 5.0f, 0.0f, 0);
    // The vector is not normalised: (-0.2, 0, -0.1) * 100 = (-20, 0, -10). The force runs along
    // the line through the centre of mass, so the torque is zero.
    ExpectPush(physx::GetKitLastForce(), Vector3f(-20.0f, 0.0f, -10.0f), physx::PxForceMode::eFORCE);
    ExpectPush(physx::GetKitLastTorque(), Vector3f(0.0f, 0.0f, 0.0f), physx::PxForceMode::eFORCE);
}

TEST_F(BodyMotionTest, RotationsMustBeUnitLengthWithinOneHundredth)
{
    Rigidbody& body = FreeBox();
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.0f);
    // A length of 1.005 is accepted without a message, while 1.02 below is refused.
    body.SetRotation(turned * 1.005f);
    ExpectSameRotation(body.GetRotation(), turned);
    EXPECT_EQ(log.Count(kNotUnit), 0);
    body.SetRotation(Quaternionf::identity() * 1.02f);
    body.MoveRotation(Quaternionf::identity() * 1.02f);
    // One message from each of the two calls. The rotation set earlier has to survive both.
    EXPECT_EQ(log.Count(kNotUnit), 2);
    ExpectSameRotation(body.GetRotation(), turned);
}

TEST_F(BodyMotionTest, APointsVelocityAddsTheSpinAroundTheCentreOfMassInWorldAxes)
{
    Rigidbody& body = FreeBox();
    // The tilt about x would turn the offset (0, 0, 1) if it were read in the body's own axes, so
    // this tells the two readings apart.
    body.GetGameObject().GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 0.7f));
    body.SetAngularVelocity(Vector3f(0.0f, 1.0f, 0.0f));
    body.SetVelocity(Vector3f(0.0f, 2.0f, 0.0f));
    // Spin cross offset is (0, 1, 0) x (0, 0, 1) = (1, 0, 0), added to the linear (0, 2, 0). For
    // the world point (1, 0, 0) below, the cross product is (0, 0, -1).
    ExpectNear(body.GetRelativePointVelocity(Vector3f(0.0f, 0.0f, 1.0f)), Vector3f(1.0f, 2.0f, 0.0f));
    ExpectNear(body.GetPointVelocity(Vector3f(1.0f, 0.0f, 0.0f)), Vector3f(0.0f, 2.0f, -1.0f));
}

TEST_F(BodyMotionTest, PlacementSkipsTheSmoothingAndKinematicMovesWaitForTheStep)
{
    Rigidbody& body = FreeBox();
    body.SetInterpolation(kInterpolate);
    manager->FixedUpdate();
    ASSERT_EQ(body.GetInterpolationInfo()->disabled, 0);
    body.MovePosition(Vector3f(1.0f, 0.0f, 0.0f));
    // Moving a body that is not kinematic leaves the smoothing on, but setting its position
    // switches it off, so that the jump is not smoothed.
    EXPECT_EQ(body.GetInterpolationInfo()->disabled, 0);
    body.SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(body.GetInterpolationInfo()->disabled, 1);
    ExpectNear(body.GetPosition(), Vector3f(2.0f, 0.0f, 0.0f));

    body.SetIsKinematic(true);
    body.GetGameObject().GetTransform().SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    ASSERT_TRUE(body.IsPoseFromTransform());
    body.MovePosition(Vector3f(5.0f, 0.0f, 0.0f));
    // The move takes up the pending transform pose first, so the body stands at 3 until the step
    // carries it to 5.
    EXPECT_FALSE(body.IsPoseFromTransform());
    ExpectNear(body.GetPosition(), Vector3f(3.0f, 0.0f, 0.0f));
    manager->FixedUpdate();
    ExpectNear(body.GetPosition(), Vector3f(5.0f, 0.0f, 0.0f));
    ExpectNear(body.GetGameObject().GetTransform().GetPosition(), Vector3f(5.0f, 0.0f, 0.0f));
}

TEST_F(BodyMotionTest, MovingAKinematicBodyOutOfTheSceneOnlyClearsThePoseFromTransformFlag)
{
    Rigidbody& body = FreeBox();
    body.SetIsKinematic(true);
    body.GetGameObject().GetTransform().SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // Deactivating the object takes the body's actor out of the scene, and PhysX accepts a
    // kinematic target only for an actor that is in one.
    body.GetGameObject().SetSelfActive(false);
    ASSERT_FALSE(body.IsInScene());
    body.FetchPoseFromTransform();
    ASSERT_TRUE(body.IsPoseFromTransform());
    const physx::PxTransform before = body.GetActor()->getGlobalPose();
    body.MovePosition(Vector3f(4.0f, 0.0f, 0.0f));
    EXPECT_FALSE(body.IsPoseFromTransform());
    physx::PxTransform target;
    // No target was set and the actor's pose is unchanged, yet the flag is cleared.
    EXPECT_FALSE(body.GetActor()->getKinematicTarget(target));
    EXPECT_EQ(body.GetActor()->getGlobalPose().p.x, before.p.x);
}

TEST_F(BodyMotionTest, RootMotionBlendsTheFallByTheGravityWeightAndAppliesOnce)
{
    m_Time->SetDeltaTimeHack(0.5f);
    for (float weight : {1.0f, 0.0f})
    {
        SCOPED_TRACE(weight);
        Rigidbody& body = FreeBox();
        body.SetUseGravity(true);
        body.SetVelocity(Vector3f(0.0f, -5.0f, 0.0f));
        // Cleared after the set-up calls, so the force read below comes from the root motion.
        physx::ClearKitPushes();
        RootMotionData motion;
        motion.deltaPosition = Vector3f(1.0f, 0.5f, 0.0f);
        motion.targetRotation = Quaternionf::identity();
        motion.gravityWeight = weight;
        body.ApplyRootMotionBuiltin(&motion);
        EXPECT_TRUE(motion.didApply);
        // The animated velocity is the delta over the frame's 0.5 s.
        ExpectNear(body.GetVelocity(), Vector3f(2.0f, weight == 1.0f ? -5.0f : 1.0f, 0.0f));
        // With weight 1 the body keeps its own fall of -5 and gets no force. With weight 0 it
        // takes the animated 0.5 / 0.5 = 1, and an upward 9.81 at mass 1 cancels gravity in the
        // coming step.
        ExpectPush(physx::GetKitLastForce(), weight == 1.0f ? Vector3f(0.0f, 0.0f, 0.0f) : Vector3f(0.0f, 9.81f, 0.0f),
                   physx::PxForceMode::eFORCE);
        // A second message of the frame finds it applied.
        body.SetVelocity(Vector3f(0.0f, -7.0f, 0.0f));
        // The didApply flag set by the first call makes this one leave the velocity at -7.
        body.ApplyRootMotionBuiltin(&motion);
        ExpectNear(body.GetVelocity(), Vector3f(0.0f, -7.0f, 0.0f));
    }
}

TEST_F(BodyMotionTest, TheBodyStateOfTheModuleInterfaceIsThePoseAndBothVelocities)
{
    Rigidbody& body = FreeBox();
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    // The fields hold different values, so two of them swapped on the way in or out would show.
    IPhysics::RigidBodyState state;
    state.position = Vector3f(1.0f, 2.0f, 3.0f);
    state.rotation = AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 0.5f);
    state.velocity = Vector3f(4.0f, 0.0f, 0.0f);
    state.angularVelocity = Vector3f(0.0f, 0.5f, 0.0f);
    physics->SetRigidBodyState(body, state);
    IPhysics::RigidBodyState read;
    physics->GetRigidBodyState(body, &read);
    ExpectNear(read.position, state.position);
    ExpectSameRotation(read.rotation, state.rotation);
    ExpectNear(read.velocity, state.velocity);
    ExpectNear(read.angularVelocity, state.angularVelocity);
    ExpectNear(physics->GetRigidBodyVelocity(body), state.velocity);
}
