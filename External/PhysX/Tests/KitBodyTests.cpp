// Bodies and shapes: mass properties from shapes, integration in the
// simulation library, sleeping, the world-wide iteration count, the angular
// velocity limit, refused values and the geometry queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxKitTesting.h"
#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const double kPi = 3.14159265358979323846;

// Every test gets its own kit, scene and dispatcher from this fixture, so actors, reported errors
// and materials made in one test do not reach the next. The tests drive the scene through Step and
// place bodies with Body and Ground.
class KitBodyTest : public ::testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body, so the tests can use scene without
    // checking it again. Gravity is set explicitly because several tests compute with 9.81
    // themselves.
    void SetUp() override
    {
        scene = kit.MakeScene(dispatcher);
        ASSERT_NE(scene, nullptr);
        scene->setGravity(PxVec3(0.0f, -9.81f, 0.0f));
        // At most one pointer is written, and material stays null when the kit has no material
        // yet. Only then is one created, so an existing material is reused.
        kit.physics->getMaterials(&material, 1, 0);
        if (material == nullptr)
            material = kit.physics->createMaterial(0.5f, 0.5f, 0.0f);
    }

    // One complete step: simulate starts it, then fetchResults(false), which does not block, is
    // polled by the dispatcher until it returns true. Results must be fetched before a test reads
    // poses or velocities or starts another step, so tests should call this rather than simulate
    // directly.
    void Step(float dt = 0.02f)
    {
        scene->simulate(dt);
        dispatcher.RunUntil([this] { return scene->fetchResults(false); });
    }

    // The returned actor is not yet in the scene; the caller adds it. Its mass is left at the
    // default, which reads back as 1. The check is an EXPECT because googletest's ASSERT macros
    // cannot be used in a function that returns a value.
    PxRigidDynamic* Body(const PxVec3& position, const PxGeometry& geometry)
    {
        PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform(position));
        EXPECT_NE(body->createShape(geometry, &material, 1), nullptr);
        return body;
    }

    // The centre lies at y = -0.5 and the half height is 0.5, so the top face is at y = 0. A box
    // of half extent 0.5 placed at y = 0.5 therefore starts exactly in touch with it. Unlike Body,
    // this helper adds the actor to the scene itself.
    PxRigidStatic* Ground()
    {
        PxRigidStatic* ground = kit.physics->createRigidStatic(PxTransform(PxVec3(0.0f, -0.5f, 0.0f)));
        ground->createShape(PxBoxGeometry(PxVec3(10.0f, 0.5f, 10.0f)), &material, 1);
        scene->addActor(*ground);
        return ground;
    }

    // Nothing the simulation library holds is not finite.
    void ExpectLibraryFinite()
    {
        btDiscreteDynamicsWorld* world = GetKitSceneWorld(*scene);
        for (int i = 0; i < world->getNumCollisionObjects(); ++i)
        {
            const btCollisionObject* object = world->getCollisionObjectArray()[i];
            const btTransform& t = object->getWorldTransform();
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_TRUE(std::isfinite(t.getOrigin()[k]));
                // A NaN or an infinity survives addition, and opposite infinities add up to NaN,
                // so one test of the sum covers the whole row of the rotation matrix.
                EXPECT_TRUE(std::isfinite(t.getBasis()[k][0] + t.getBasis()[k][1] + t.getBasis()[k][2]));
            }
            // The cast gives null for collision objects that are not rigid bodies, which have no
            // mass or velocity to look at.
            if (const btRigidBody* body = btRigidBody::upcast(object))
            {
                EXPECT_TRUE(std::isfinite(body->getInvMass()));
                // The length squares and adds the three components, so a single bad one makes the
                // result not finite.
                EXPECT_TRUE(std::isfinite(body->getLinearVelocity().length()));
            }
        }
    }

    // The allocator and the error recorder are declared ahead of kit, which is built from both.
    // Members are initialised in declaration order and destroyed in reverse, so this order makes
    // them exist before the kit and outlast it.
    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit{allocator, errors};
    TestDispatcher dispatcher{0};
    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
};

// The tolerance is a share of the expected value: for an expected mass of 12 it is 0.00012. An
// expected zero would leave no tolerance at all, so entries that may be zero need an absolute
// bound instead.
void ExpectRelative(double expected, double actual, const char* what)
{
    EXPECT_NEAR(actual, expected, 1e-5 * std::fabs(expected)) << what;
}

// The full tensor R diag(I) Rᵀ of a mass frame and its principal moments.
void FullTensor(const PxQuat& q, const PxVec3& moments, double out[3][3])
{
    // Rotating the unit vectors gives the principal axes in the actor's frame. Comparing whole
    // tensors avoids depending on which axis is listed first or which way it points, since several
    // mass frames describe the same body. With the identity rotation the result is simply the
    // moments on the diagonal.
    const PxVec3 axes[3] = {q.rotate(PxVec3(1, 0, 0)), q.rotate(PxVec3(0, 1, 0)), q.rotate(PxVec3(0, 0, 1))};
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            out[i][j] = 0.0;
            for (int k = 0; k < 3; ++k)
                out[i][j] += static_cast<double>(axes[k][i]) * moments[k] * axes[k][j];
        }
    }
}
} // namespace

// Expected values are worked out in double at density 1 and scaled in the checks, first by the
// density and then to a chosen total mass.
TEST_F(KitBodyTest, MassPropertiesOfOneShapeMatchTheClosedForms)
{
    struct Case
    {
        // The holder keeps a geometry of any kind by value, so boxes, spheres and capsules fit in
        // one table; any() hands it back as the common base type.
        const char* name;
        PxGeometryHolder geometry;
        double volume;
        double moments[3];
    };
    // These are half extents, so the box measures 1 by 2 by 3 and has a volume of 6. Its moment
    // about X is 6 * (4 + 9) / 12 = 6.5, which at density 2 becomes 13 with a mass of 12. Three
    // different sides give three different moments, so swapped axes would show.
    const double a = 0.5, b = 1.0, c = 1.5, r = 0.7, cr = 0.4, ch = 0.9;
    const double boxVolume = 8 * a * b * c;
    const double sphereVolume = 4.0 / 3.0 * kPi * r * r * r;
    const double cylinder = kPi * cr * cr * 2 * ch, caps = 4.0 / 3.0 * kPi * cr * cr * cr;
    // The moment across the capsule's axis adds the cylinder's to that of two half spheres moved
    // out to its ends. A half sphere's centre of mass lies 3/8 of the radius beyond its flat face;
    // shifting it by ch + 3/8 cr leaves 0.4 cr² + ch² + 0.75 ch cr per unit of mass. The capsule
    // lies along X, so the axial moment comes first in the table.
    const double capsuleAcross = cylinder * (ch * ch / 3 + cr * cr / 4) + caps * (0.4 * cr * cr + ch * ch + 0.75 * ch * cr);
    const Case cases[] = {
        {"box",
         PxGeometryHolder(PxBoxGeometry(PxVec3(a, b, c))),
         boxVolume,
         {boxVolume * (4 * b * b + 4 * c * c) / 12, boxVolume * (4 * a * a + 4 * c * c) / 12, boxVolume * (4 * a * a + 4 * b * b) / 12}},
        {"sphere",
         PxGeometryHolder(PxSphereGeometry(r)),
         sphereVolume,
         {0.4 * sphereVolume * r * r, 0.4 * sphereVolume * r * r, 0.4 * sphereVolume * r * r}},
        {"capsule",
         PxGeometryHolder(PxCapsuleGeometry(cr, ch)),
         cylinder + caps,
         {cylinder * cr * cr / 2 + caps * 0.4 * cr * cr, capsuleAcross, capsuleAcross}},
    };
    const double density = 2.0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The body stands away from the origin while its shape sits at the actor's own origin. The
        // mass frame must still come out at zero, because it is relative to the actor and not to
        // the world.
        PxRigidDynamic* body = Body(PxVec3(3.0f, 0.0f, 0.0f), test.geometry.any());
        ASSERT_TRUE(PxRigidBodyExt::updateMassAndInertia(*body, static_cast<float>(density)));
        ExpectRelative(test.volume * density, body->getMass(), "mass");
        const PxTransform frame = body->getCMassLocalPose();
        EXPECT_NEAR(frame.p.magnitude(), 0.0f, 1e-6f);
        double tensor[3][3];
        FullTensor(frame.q, body->getMassSpaceInertiaTensor(), tensor);
        for (int i = 0; i < 3; ++i)
            ExpectRelative(test.moments[i] * density, tensor[i][i], "moment");
        // Scaled to a total mass, the moments scale with it.
        ASSERT_TRUE(PxRigidBodyExt::setMassAndUpdateInertia(*body, 3.0f));
        EXPECT_FLOAT_EQ(body->getMass(), 3.0f);
        FullTensor(body->getCMassLocalPose().q, body->getMassSpaceInertiaTensor(), tensor);
        // Dividing by the volume gives the moment per unit of mass, which the new mass of 3 then
        // multiplies. For the box about X that is 6.5 * 3 / 6 = 3.25.
        for (int i = 0; i < 3; ++i)
            ExpectRelative(test.moments[i] * 3.0 / test.volume, tensor[i][i], "scaled moment");
        // The same request after the values were set by hand gives them back.
        const PxVec3 moments = body->getMassSpaceInertiaTensor();
        const PxTransform massFrame = body->getCMassLocalPose();
        // Mass, mass frame and tensor are all overwritten, so the repeated request cannot pass by
        // keeping what it finds. It has to work all three out from the shapes again.
        body->setMass(7.0f);
        body->setCMassLocalPose(PxTransform(PxVec3(1.0f, 0.0f, 0.0f)));
        body->setMassSpaceInertiaTensor(PxVec3(9.0f, 9.0f, 9.0f));
        ASSERT_TRUE(PxRigidBodyExt::setMassAndUpdateInertia(*body, 3.0f));
        EXPECT_FLOAT_EQ(body->getMass(), 3.0f);
        // Compared exactly, not within a tolerance: the same shapes and the same mass must lead to
        // the same floats, whatever was set in between.
        EXPECT_EQ(body->getCMassLocalPose().p, massFrame.p);
        EXPECT_EQ(body->getMassSpaceInertiaTensor(), moments);
        body->release();
    }
}

TEST_F(KitBodyTest, AnOffCentreCompoundHasItsCentreAndPrincipalAxesFromItsShapesAlone)
{
    PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform());
    // Two boxes side by side and above each other, and a trigger that must
    // not count.
    PxShape* first = body->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), &material, 1);
    first->setLocalPose(PxTransform(PxVec3(1.0f, 0.0f, 0.0f)));
    PxShape* second = body->createShape(PxBoxGeometry(PxVec3(1.0f, 0.5f, 0.5f)), &material, 1);
    second->setLocalPose(PxTransform(PxVec3(0.0f, 2.0f, 0.0f)));
    // A sphere of radius 5 has a volume of about 524 against 3 for the two boxes, so counting the
    // trigger even slightly would spoil every figure below.
    body->createShape(PxSphereGeometry(5.0f), &material, 1, PxShapeFlag::eTRIGGER_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE);
    ASSERT_TRUE(PxRigidBodyExt::updateMassAndInertia(*body, 1.0f));

    const double m1 = 1.0, m2 = 2.0, total = m1 + m2;
    // The boxes have volumes 1 and 2 and centres (1, 0) and (0, 2), so at density 1 the common
    // centre is (1/3, 4/3). Both lie at z = 0.
    const double cx = (m1 * 1.0) / total, cy = (m2 * 2.0) / total;
    ExpectRelative(total, body->getMass(), "mass");
    EXPECT_NEAR(body->getCMassLocalPose().p.x, cx, 1e-5);
    EXPECT_NEAR(body->getCMassLocalPose().p.y, cy, 1e-5);
    EXPECT_NEAR(body->getCMassLocalPose().p.z, 0.0, 1e-6);

    // The tensor about the centre, by the parallel axes.
    const double d1[2] = {1.0 - cx, 0.0 - cy}, d2[2] = {0.0 - cx, 2.0 - cy};
    // Each box's moments about its own centre, from its full side lengths. The cube has 1/6 about
    // each axis; the 2 by 1 by 1 box has 1/3 along its length and 5/6 across it.
    const double own1 = m1 * (1.0 + 1.0) / 12, own2x = m2 * (1.0 + 1.0) / 12, own2y = m2 * (4.0 + 1.0) / 12, own2z = m2 * (4.0 + 1.0) / 12;
    double expected[3][3] = {};
    // Each box adds its mass times the squared distance from the axis in question. With offsets
    // (2/3, -4/3) and (-1/3, 2/3) the diagonal comes to about 3.167, 1.667 and 4.333.
    expected[0][0] = own1 + m1 * d1[1] * d1[1] + own2x + m2 * d2[1] * d2[1];
    expected[1][1] = own1 + m1 * d1[0] * d1[0] + own2y + m2 * d2[0] * d2[0];
    expected[2][2] = own1 + m1 * (d1[0] * d1[0] + d1[1] * d1[1]) + own2z + m2 * (d2[0] * d2[0] + d2[1] * d2[1]);
    // Off the diagonal the tensor holds minus the sum of mass times x times y, here 4/3. The
    // boxes' own products are zero since they are aligned with the actor, and the terms with z
    // vanish because both centres lie in that plane.
    expected[0][1] = expected[1][0] = -(m1 * d1[0] * d1[1] + m2 * d2[0] * d2[1]);
    double tensor[3][3];
    FullTensor(body->getCMassLocalPose().q, body->getMassSpaceInertiaTensor(), tensor);
    for (int i = 0; i < 3; ++i)
    {
        // The bound is scaled by the largest entry, because some expected entries are zero and
        // would allow no rounding error in a relative check.
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(tensor[i][j], expected[i][j], 1e-5 * expected[2][2]) << i << "," << j;
    }
    // The off-diagonal term turns the principal axes away from the actor's.
    EXPECT_LT(std::fabs(body->getCMassLocalPose().q.w), 0.99999f);
    body->release();
}

// The velocity is updated first and the new velocity moves the body. Over 50 steps of 0.02 s this
// gives y = 100 - 9.81 * 0.0004 * 1275, about 94.997. Moving by the old velocity would end near
// 95.193, far outside the tolerance, so the check tells the two orders apart.
TEST_F(KitBodyTest, AFallingBoxFollowsSemiImplicitEuler)
{
    PxRigidDynamic* body = Body(PxVec3(0.0f, 100.0f, 0.0f), PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)));
    scene->addActor(*body);
    double y = 100.0, v = 0.0;
    const double g = -9.81, dt = 0.02;
    for (int step = 0; step < 50; ++step)
    {
        Step(static_cast<float>(dt));
        v += g * dt;
        y += v * dt;
    }
    EXPECT_NEAR(body->getGlobalPose().p.y, y, 1e-3);
    EXPECT_NEAR(body->getLinearVelocity().y, v, 1e-3);
    EXPECT_FLOAT_EQ(body->getGlobalPose().p.x, 0.0f);
}

TEST_F(KitBodyTest, DampingIsARatePerSecondTakenOffEachStepsVelocityBeforeItMovesTheBody)
{
    // Without gravity, damping is the only thing that changes the velocity, and the share kept can
    // be computed as a plain power.
    scene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
    struct Case
    {
        float damping;
        float dt;
        int steps;
        double kept; // of the velocity after all the steps
    } cases[] = {
        {2.0f, 0.01f, 10, std::pow(0.98, 10)},
        {8.0f, 0.01f, 10, std::pow(0.92, 10)},
        // A damping of 1 or more does not stop a body in one step...
        {1.0f, 0.02f, 5, std::pow(0.98, 5)},
        {50.0f, 0.01f, 3, 0.125},
        // ...and one of more than a step's worth stops it without reversing it.
        {250.0f, 0.01f, 2, 0.0},
    };
    // Each step keeps 1 - damping * dt of the velocity. A damping of 50 at 0.01 s keeps half, so
    // three steps leave 0.125 of it; 250 would give 1 - 2.5 = -1.5, which is held at 0.
    for (const Case& c : cases)
    {
        PxRigidDynamic* body = Body(PxVec3(0.0f, 5.0f, 0.0f), PxSphereGeometry(0.5f));
        scene->addActor(*body);
        body->setLinearDamping(c.damping);
        body->setAngularDamping(c.damping);
        body->setLinearVelocity(PxVec3(3.0f, 0.0f, 0.0f));
        body->setAngularVelocity(PxVec3(0.0f, 3.0f, 0.0f));
        // The body moves by each step's damped velocity.
        double x = 0.0, v = 3.0;
        for (int step = 0; step < c.steps; ++step)
        {
            Step(c.dt);
            // The clamp at zero matches a body that stops instead of turning round. The position
            // uses the velocity after damping, so a body stopped in its first step does not move
            // at all.
            v *= std::max(0.0, 1.0 - static_cast<double>(c.damping) * c.dt);
            x += v * c.dt;
        }
        EXPECT_NEAR(body->getLinearVelocity().x, 3.0 * c.kept, 1e-5) << c.damping;
        EXPECT_NEAR(body->getAngularVelocity().y, 3.0 * c.kept, 1e-5) << c.damping;
        EXPECT_NEAR(body->getGlobalPose().p.x, x, 1e-5) << c.damping;
        // Bullet's own setDamping limits its values to between 0 and 1. Reading 50 or 250 back
        // shows that the actor reports the rate it was given.
        EXPECT_FLOAT_EQ(body->getLinearDamping(), c.damping);
        // The next case starts its body at the same place, so this one has to leave the scene
        // first or the two would overlap.
        scene->removeActor(*body);
        body->release();
    }
}

TEST_F(KitBodyTest, AFallingDampedBodySettlesAtTheSameSpeedWhateverTheStepLength)
{
    // v = (v + g dt)(1 - d dt) settles at |g| (1 - d dt) / d.
    for (float dt : {0.01f, 0.02f})
    {
        PxRigidDynamic* body = Body(PxVec3(0.0f, 1000.0f, 0.0f), PxSphereGeometry(0.5f));
        scene->addActor(*body);
        body->setLinearDamping(2.0f);
        // Six seconds are ample: at a damping of 2 the part of the speed still missing shrinks to
        // roughly e^-12 of its first size.
        for (int step = 0; step < static_cast<int>(6.0f / dt); ++step)
            Step(dt);
        // The speeds are about 4.807 at 0.01 s and 4.709 at 0.02 s. They differ by 2 percent, and
        // each is checked against its own limit within 3 percent.
        const double settled = 9.81 * (1.0 - 2.0 * dt) / 2.0;
        EXPECT_NEAR(-body->getLinearVelocity().y, settled, 0.03 * settled) << dt;
        scene->removeActor(*body);
        body->release();
    }
}

// The solver's count belongs to the whole world, so one body's request affects the others. The
// spheres stand 5 apart and never touch, which keeps the sleeping one from being woken by contact.
TEST_F(KitBodyTest, TheWorldIteratesAsOftenAsItsMostDemandingAwakeBody)
{
    PxRigidDynamic* few = Body(PxVec3(0.0f, 5.0f, 0.0f), PxSphereGeometry(0.5f));
    PxRigidDynamic* many = Body(PxVec3(5.0f, 5.0f, 0.0f), PxSphereGeometry(0.5f));
    few->setSolverIterationCounts(6, 3);
    many->setSolverIterationCounts(12);
    scene->addActor(*few);
    scene->addActor(*many);
    Step();
    EXPECT_EQ(static_cast<KitScene*>(scene)->GetWorldIterationCount(), 12u);
    // Only awake bodies count towards the maximum. With the body that asked for 12 asleep, the
    // next step falls back to the 6 of the other one.
    many->putToSleep();
    Step();
    EXPECT_EQ(static_cast<KitScene*>(scene)->GetWorldIterationCount(), 6u);
    // The velocity count is kept as given.
    uint32_t position = 0, velocity = 0;
    few->getSolverIterationCounts(position, velocity);
    EXPECT_EQ(position, 6u);
    EXPECT_EQ(velocity, 3u);
}

TEST_F(KitBodyTest, ABodyAtRestSleepsWithinTheWakeCounterAndAMovingOneDoesNot)
{
    Ground();
    PxRigidDynamic* resting = Body(PxVec3(0.0f, 0.5f, 0.0f), PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)));
    PxRigidDynamic* sliding = Body(PxVec3(0.0f, 50.0f, 0.0f), PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)));
    // Free of gravity and high above the ground, this body keeps a steady speed and touches
    // nothing. It is the counterpart that must stay awake.
    sliding->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    scene->addActor(*resting);
    scene->addActor(*sliding);
    sliding->setLinearVelocity(PxVec3(1.0f, 0.0f, 0.0f));
    int steps = 0;
    // The limit of 100 steps turns a body that never sleeps into a failed check rather than an
    // endless loop.
    while (!resting->isSleeping() && steps < 100)
    {
        Step();
        ++steps;
    }
    // Twenty-five steps of 0.02 s are half a second, so the body has to fall asleep well before
    // the loop's own limit.
    EXPECT_LE(steps, 20 + 5);
    EXPECT_FALSE(sliding->isSleeping());
    EXPECT_NEAR(sliding->getLinearVelocity().x, 1.0f, 1e-4f);
    // Resting on its surface, within the contact offset.
    const PxShape* shape = nullptr;
    resting->getShapes(const_cast<PxShape**>(&shape), 1, 0);
    EXPECT_NEAR(resting->getGlobalPose().p.y, 0.5f, shape->getContactOffset());
    resting->wakeUp();
    EXPECT_FALSE(resting->isSleeping());
}

TEST_F(KitBodyTest, APushRestartsAnAwakeBodysSleepCountdownAndWakesASleepingOne)
{
    Ground();
    const PxBoxGeometry box(PxVec3(0.5f, 0.5f, 0.5f));
    PxRigidDynamic* pushed = Body(PxVec3(0.0f, 0.5f, 0.0f), box);
    PxRigidDynamic* left = Body(PxVec3(5.0f, 0.5f, 0.0f), box);
    scene->addActor(*pushed);
    scene->addActor(*left);
    // Both rest, awake, most of the way to sleep; one is then pressed into
    // the ground, far too weakly to move it.
    const PxVec3 press(0.0f, -0.001f, 0.0f);
    // Fifteen steps are 0.3 s: long enough to use up much of the countdown, yet both bodies must
    // still be awake for the push to have a countdown to restart.
    for (int step = 0; step < 15; ++step)
        Step();
    ASSERT_FALSE(left->isSleeping());
    // On a body of mass 1 this force changes the speed by only 0.00002 per step, against about
    // 0.196 from gravity. If the body stays awake longer, that comes from the push itself and not
    // from any movement.
    pushed->addForce(press);
    int steps = 0;
    while (!left->isSleeping() && steps < 100)
    {
        Step();
        ++steps;
    }
    // The body left alone is the yardstick. Until it is asleep, finding the pushed one awake would
    // prove nothing.
    ASSERT_TRUE(left->isSleeping());
    EXPECT_FALSE(pushed->isSleeping());
    // The step count carries on from the first loop, so both waits together share the limit of
    // 100.
    while (!pushed->isSleeping() && steps < 100)
    {
        Step();
        ++steps;
    }
    ASSERT_TRUE(pushed->isSleeping());
    // A zero push leaves a sleeping body asleep; any other wakes it.
    pushed->addForce(PxVec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(pushed->isSleeping());
    pushed->addForce(press);
    EXPECT_FALSE(pushed->isSleeping());
}

TEST_F(KitBodyTest, TheAngularVelocityIsHeldToTheBodysMaximumAfterEachStep)
{
    PxRigidDynamic* body = Body(PxVec3(0.0f, 5.0f, 0.0f), PxSphereGeometry(0.5f));
    body->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    // With no damping, the limit is the only thing that can lower the spin during the step.
    body->setAngularDamping(0.0f);
    scene->addActor(*body);
    body->setAngularVelocity(PxVec3(0.0f, 100.0f, 0.0f));
    // Set, but not applied until the step.
    EXPECT_FLOAT_EQ(body->getAngularVelocity().y, 100.0f);
    Step();
    EXPECT_NEAR(body->getAngularVelocity().magnitude(), body->getMaxAngularVelocity(), 1e-4f);
    EXPECT_FLOAT_EQ(body->getMaxAngularVelocity(), 7.0f);
    // The step before has already cut the spin to 7, so the velocity must be set again to exceed
    // the new limit of 20.
    body->setMaxAngularVelocity(20.0f);
    body->setAngularVelocity(PxVec3(0.0f, 100.0f, 0.0f));
    Step();
    EXPECT_NEAR(body->getAngularVelocity().y, 20.0f, 1e-4f);
    // The depenetration limit is kept and read back.
    body->setMaxDepenetrationVelocity(3.0f);
    EXPECT_FLOAT_EQ(body->getMaxDepenetrationVelocity(), 3.0f);
}

TEST_F(KitBodyTest, PushesFollowTheKinematicFlagAsItIsSetAndCleared)
{
    PxRigidDynamic* body = Body(PxVec3(0.0f, 5.0f, 0.0f), PxSphereGeometry(0.5f));
    scene->addActor(*body);
    const PxVec3 up(0.0f, 1.0f, 0.0f);
    // Going through both values twice covers setting the flag again after it was cleared, not just
    // the first change.
    for (bool kinematic : {true, false, true, false})
    {
        SCOPED_TRACE(kinematic);
        body->setRigidDynamicFlag(PxRigidDynamicFlag::eKINEMATIC, kinematic);
        EXPECT_EQ((body->getRigidDynamicFlags() & PxRigidDynamicFlag::eKINEMATIC) != 0, kinematic);
        // Errors and recorded pushes are emptied after the flag changes, so the checks below see
        // only the two pushes of this round. A mode of -1 means that no push was recorded since
        // the clearing.
        errors.Take();
        ClearKitPushes();
        body->addForce(up);
        body->addTorque(up);
        EXPECT_EQ(GetKitLastForce().mode, kinematic ? -1 : static_cast<int>(PxForceMode::eFORCE));
        EXPECT_EQ(GetKitLastTorque().mode, kinematic ? -1 : static_cast<int>(PxForceMode::eFORCE));
        // A kinematic body refuses force and torque separately, with one report for each; a
        // dynamic one takes both without a report.
        EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_OPERATION), kinematic ? 2 : 0);
    }
}

// Some of the refused values are finite: a negative mass, a box with a zero side, and a sphere
// given to a shape that holds a box. A refused creation returns null as well as reporting.
TEST_F(KitBodyTest, ValuesThatAreNotFiniteAreRefusedAndTheStateStays)
{
    PxRigidDynamic* body = Body(PxVec3(1.0f, 2.0f, 3.0f), PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)));
    scene->addActor(*body);
    PxShape* shape = nullptr;
    body->getShapes(&shape, 1, 0);
    struct Case
    {
        const char* name;
        // The calls capture the body, the shape and the fixture by reference, so they must run
        // while these still exist, as they do in the loop below.
        std::function<void()> call;
    };
    const Case cases[] = {
        {"pose", [&] { body->setGlobalPose(PxTransform(PxVec3(kNaN, 0, 0))); }},
        {"mass", [&] { body->setMass(kNaN); }},
        {"negative mass", [&] { body->setMass(-1.0f); }},
        {"tensor", [&] { body->setMassSpaceInertiaTensor(PxVec3(1, kNaN, 1)); }},
        {"mass frame", [&] { body->setCMassLocalPose(PxTransform(PxVec3(0, 0, kNaN))); }},
        {"velocity", [&] { body->setLinearVelocity(PxVec3(0, std::numeric_limits<float>::infinity(), 0)); }},
        {"spin", [&] { body->setAngularVelocity(PxVec3(kNaN, 0, 0)); }},
        {"damping", [&] { body->setLinearDamping(kNaN); }},
        {"geometry", [&] { shape->setGeometry(PxBoxGeometry(PxVec3(kNaN, 1, 1))); }},
        {"other geometry", [&] { shape->setGeometry(PxSphereGeometry(1.0f)); }},
        {"local pose", [&] { shape->setLocalPose(PxTransform(PxVec3(kNaN, 0, 0))); }},
        {"contact offset", [&] { shape->setContactOffset(kNaN); }},
        {"new shape", [&] { EXPECT_EQ(body->createShape(PxSphereGeometry(kNaN), &material, 1), nullptr); }},
        {"zero box", [&] { EXPECT_EQ(body->createShape(PxBoxGeometry(PxVec3(0, 1, 1)), &material, 1), nullptr); }},
        {"new actor", [&] { EXPECT_EQ(kit.physics->createRigidDynamic(PxTransform(PxVec3(), PxQuat(kNaN, 0, 0, 1))), nullptr); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        errors.Take();
        test.call();
        const auto reports = errors.Take();
        // Exactly one report is demanded, and fatally, because the next line reads the first
        // entry.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].code, PxErrorCode::eINVALID_PARAMETER);
        // The state is checked after every call, so a value that slipped through is blamed on the
        // case that set it. Reading the box back also shows that the shape kept its kind.
        EXPECT_FLOAT_EQ(body->getGlobalPose().p.x, 1.0f);
        EXPECT_FLOAT_EQ(body->getMass(), 1.0f);
        EXPECT_EQ(body->getNbShapes(), 1u);
        PxBoxGeometry box;
        ASSERT_TRUE(shape->getBoxGeometry(box));
        EXPECT_FLOAT_EQ(box.halfExtents.x, 0.5f);
    }
    // Velocity and damping are not compared above. Running a step carries whatever was left behind
    // through the solver, where a NaN would spread into the poses and velocities examined next.
    Step();
    ExpectLibraryFinite();
}

TEST_F(KitBodyTest, ShapesOfABodyAreItsCompoundExceptTriggersAndQueryShapesWhichFollowIt)
{
    PxRigidDynamic* body = Body(PxVec3(0.0f, 10.0f, 0.0f), PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)));
    PxShape* trigger =
        body->createShape(PxSphereGeometry(1.0f), &material, 1, PxShapeFlag::eTRIGGER_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE);
    trigger->setLocalPose(PxTransform(PxVec3(0.0f, 1.0f, 0.0f)));
    scene->addActor(*body);
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eDYNAMIC_ACTOR), 1u);
    btDiscreteDynamicsWorld* world = GetKitSceneWorld(*scene);
    // The body and the trigger's own object.
    ASSERT_EQ(world->getNumCollisionObjects(), 2);
    for (int s = 0; s < 10; ++s)
        Step();
    // The trigger has a collision object of its own instead of being part of the body's compound,
    // and the flag below keeps that object from pushing anything.
    const btCollisionObject* follower = static_cast<KitShape*>(trigger)->m_Object;
    ASSERT_NE(follower, nullptr);
    EXPECT_TRUE(follower->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // The trigger sits 1 above the actor's origin and the body falls without turning, so the
    // offset is still 1 after ten steps. The next check makes sure the body really fell; otherwise
    // standing still would pass as following.
    EXPECT_NEAR(follower->getWorldTransform().getOrigin().y(), body->getGlobalPose().p.y + 1.0f, 1e-5f);
    EXPECT_LT(body->getGlobalPose().p.y, 10.0f);

    // Detaching takes the trigger's object out of the world at once, without waiting for a step.
    body->detachShape(*trigger);
    EXPECT_EQ(body->getNbShapes(), 1u);
    EXPECT_EQ(world->getNumCollisionObjects(), 1);
    // Kinematic: moved only by its target.
    body->setRigidDynamicFlag(PxRigidDynamicFlag::eKINEMATIC, true);
    // A target serves for one step: it can be read back until the step uses it up, and afterwards
    // getKinematicTarget returns false. The second step shows that the body then stays where it
    // is, since gravity does not move a kinematic body.
    body->setKinematicTarget(PxTransform(PxVec3(4.0f, 4.0f, 4.0f)));
    PxTransform target;
    EXPECT_TRUE(body->getKinematicTarget(target));
    Step();
    EXPECT_FLOAT_EQ(body->getGlobalPose().p.y, 4.0f);
    EXPECT_FALSE(body->getKinematicTarget(target));
    Step();
    EXPECT_FLOAT_EQ(body->getGlobalPose().p.y, 4.0f);
    scene->removeActor(*body);
    EXPECT_EQ(world->getNumCollisionObjects(), 0);
    body->release();
}

TEST_F(KitBodyTest, ActorsEnterTheWorldAsTheyAreAtTheNextStepAndThoseGoneBeforeNever)
{
    // Placed and given its shapes after it was added: the broad phase sees
    // it where it is by then.
    PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform());
    scene->addActor(*body);
    // Both the pose and the shape change after addActor, for the body here and for the wall below.
    // Had the scene taken them over at the time of adding, the broad phase would hold them at the
    // origin.
    body->setGlobalPose(PxTransform(PxVec3(5.0f, 0.0f, 0.0f)));
    body->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), &material, 1);
    PxRigidStatic* wall = kit.physics->createRigidStatic(PxTransform());
    scene->addActor(*wall);
    wall->createShape(PxBoxGeometry(PxVec3(1.0f, 1.0f, 1.0f)), &material, 1);
    wall->setGlobalPose(PxTransform(PxVec3(0.0f, -3.0f, 0.0f)));
    // Added and gone again before the step.
    PxRigidDynamic* removed = Body(PxVec3(), PxSphereGeometry(1.0f));
    scene->addActor(*removed);
    // One actor is removed but stays alive, and is released at the end of the test; the other is
    // released while still in the scene. Neither may leave a pending entry behind, which for the
    // released one would point to a destroyed actor.
    scene->removeActor(*removed);
    PxRigidDynamic* released = Body(PxVec3(), PxSphereGeometry(1.0f));
    scene->addActor(*released);
    released->release();
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eDYNAMIC_ACTOR | PxActorTypeFlag::eSTATIC_ACTOR), 2u);

    Step();
    btDiscreteDynamicsWorld* world = GetKitSceneWorld(*scene);
    ASSERT_EQ(world->getNumCollisionObjects(), 2);
    // The expected values rely on the world listing its objects in the order the actors were
    // added: first the body, then the wall.
    const float expectedX[2] = {5.0f, 0.0f};
    const float expectedY[2] = {0.0f, -3.0f};
    for (int i = 0; i < 2; ++i)
    {
        const btBroadphaseProxy* proxy = world->getCollisionObjectArray()[i]->getBroadphaseHandle();
        ASSERT_NE(proxy, nullptr);
        // Any margin added evenly around the box cancels out in the middle. The body falls about
        // 0.004 in the one step, which the tolerance of 0.01 allows for.
        const btVector3 centre = 0.5f * (proxy->m_aabbMin + proxy->m_aabbMax);
        EXPECT_NEAR(centre.x(), expectedX[i], 0.01f) << i;
        EXPECT_NEAR(centre.y(), expectedY[i], 0.01f) << i;
    }
    // The body entered awake and fell in that step.
    EXPECT_LT(body->getGlobalPose().p.y, 0.0f);
    removed->release();
}

// A query made before the next step sees an actor added since the last one.
TEST_F(KitBodyTest, AQueryBeforeTheNextStepSeesTheActorsAddedSinceTheLast)
{
    // The wall's near face is at z = 5 - 1 = 4, which is the distance expected from a ray starting
    // at the origin. No step is run in this test, so the queries themselves must take the new
    // actor into account.
    PxRigidStatic* wall = kit.physics->createRigidStatic(PxTransform(PxVec3(0.0f, 0.0f, 5.0f)));
    wall->createShape(PxBoxGeometry(PxVec3(1.0f, 1.0f, 1.0f)), &material, 1);
    scene->addActor(*wall);
    PxRaycastBuffer hit;
    ASSERT_TRUE(scene->raycast(PxVec3(0.0f, 0.0f, 0.0f), PxVec3(0.0f, 0.0f, 1.0f), 10.0f, hit, PxHitFlags(), PxQueryFilterData(), nullptr));
    EXPECT_NEAR(hit.block.distance, 4.0f, 1e-4f);
    PxOverlapBuffer overlap;
    EXPECT_TRUE(scene->overlap(PxSphereGeometry(0.5f), PxTransform(PxVec3(0.0f, 0.0f, 5.0f)), overlap, PxQueryFilterData(), nullptr));
}

TEST_F(KitBodyTest, RaysAgainstOneGeometryReportTheirEntryAndAStartInsideAtDistanceZero)
{
    struct Case
    {
        const char* name;
        PxGeometryHolder geometry;
        PxTransform pose;
        PxVec3 origin, direction;
        uint32_t hits;
        float distance;
        PxVec3 normal;
    };
    const PxQuat quarterAboutZ(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    // Distances follow from the near surface. The first box reaches up to y = 1 + 2 = 3, so a ray
    // from 10 travels 7. The upright capsule ends at 1 + 0.5 = 1.5, so one from 5 travels 3.5. A
    // ray that starts inside hits at distance 0 with a normal opposite to its direction. The last
    // sphere begins at 49, beyond the reach of 20.
    const Case cases[] = {
        {"box from above", PxGeometryHolder(PxBoxGeometry(PxVec3(1, 2, 3))), PxTransform(PxVec3(0, 1, 0)), PxVec3(0.5f, 10, 0),
         PxVec3(0, -1, 0), 1, 7.0f, PxVec3(0, 1, 0)},
        {"inside the box", PxGeometryHolder(PxBoxGeometry(PxVec3(1, 1, 1))), PxTransform(), PxVec3(0, 0, 0), PxVec3(1, 0, 0), 1, 0.0f,
         PxVec3(-1, 0, 0)},
        {"past the box", PxGeometryHolder(PxBoxGeometry(PxVec3(1, 1, 1))), PxTransform(), PxVec3(0, 5, 0), PxVec3(1, 0, 0), 0, 0.0f,
         PxVec3()},
        {"sphere", PxGeometryHolder(PxSphereGeometry(2)), PxTransform(PxVec3(0, 0, 5)), PxVec3(0, 0, 0), PxVec3(0, 0, 1), 1, 3.0f,
         PxVec3(0, 0, -1)},
        {"capsule side", PxGeometryHolder(PxCapsuleGeometry(0.5f, 1)), PxTransform(), PxVec3(0.5f, 5, 0), PxVec3(0, -1, 0), 1, 4.5f,
         PxVec3(0, 1, 0)},
        {"capsule end turned upright", PxGeometryHolder(PxCapsuleGeometry(0.5f, 1)), PxTransform(PxVec3(), quarterAboutZ), PxVec3(0, 5, 0),
         PxVec3(0, -1, 0), 1, 3.5f, PxVec3(0, 1, 0)},
        {"too far", PxGeometryHolder(PxSphereGeometry(1)), PxTransform(PxVec3(0, 0, 50)), PxVec3(0, 0, 0), PxVec3(0, 0, 1), 0, 0.0f,
         PxVec3()},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        PxRaycastHit hit;
        const uint32_t count = PxGeometryQuery::raycast(test.origin, test.direction, test.geometry.any(), test.pose, 20.0f, 15, 1, &hit);
        // The count is checked fatally before the hit is read. After a miss there is nothing in it
        // to compare, so the loop moves on.
        ASSERT_EQ(count, test.hits);
        if (count == 0)
            continue;
        EXPECT_NEAR(hit.distance, test.distance, 1e-5f);
        const PxVec3 point = test.origin + test.direction * test.distance;
        EXPECT_NEAR((hit.position - point).magnitude(), 0.0f, 1e-5f);
        EXPECT_NEAR((hit.normal - test.normal).magnitude(), 0.0f, 1e-5f);
    }
}

TEST_F(KitBodyTest, WorldBoundsTurnWithThePoseAndNeverTurnNegative)
{
    // A capsule along X turned 45° about Y, its axis towards -Z, then 135° about Z,
    // towards -X: every extent stays positive.
    const PxQuat turned = PxQuat(0.0f, 0.0f, 0.9238795f, 0.38268343f) * PxQuat(0.0f, 0.38268343f, 0.0f, 0.9238795f);
    const PxBounds3 capsule = PxGeometryQuery::getWorldBounds(PxCapsuleGeometry(0.5f, 1.0f), PxTransform(PxVec3(1, 2, 3), turned), 1.0f);
    // The turned axis is about (-0.5, 0.5, -0.707). With a half length of 1 and a radius of 0.5
    // the extents are 1, 1 and 1.207. Leaving out the absolute value would give 0 along X and
    // -0.207 along Z, which is why both of these components were made negative.
    const PxVec3 axis = turned.rotate(PxVec3(1, 0, 0));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(capsule.getExtents()[i], std::fabs(axis[i]) + 0.5f, 1e-5f);
        EXPECT_GE(capsule.getExtents()[i], 0.0f);
    }
    EXPECT_NEAR(capsule.getCenter().z, 3.0f, 1e-5f);
    // A quarter turn about Z swaps the box's X and Y extents, so half extents (1, 2, 3) become (2,
    // 1, 3). The final argument scales the bounds, and 1 leaves them as they are.
    const PxBounds3 box = PxGeometryQuery::getWorldBounds(PxBoxGeometry(PxVec3(1, 2, 3)),
                                                          PxTransform(PxVec3(), PxQuat(0.0f, 0.0f, 0.70710677f, 0.70710677f)), 1.0f);
    EXPECT_NEAR(box.getExtents().x, 2.0f, 1e-5f);
    EXPECT_NEAR(box.getExtents().y, 1.0f, 1e-5f);
    EXPECT_NEAR(box.getExtents().z, 3.0f, 1e-5f);
}
