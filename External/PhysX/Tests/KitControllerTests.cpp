// Capsule controllers: the description's rules, the sweep-and-slide against
// walls, steps and slopes, the collision flags, the hit reports and refused
// motions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

namespace
{
const float kControllerNaN = std::numeric_limits<float>::quiet_NaN();
const float kControllerInf = std::numeric_limits<float>::infinity();
// The gap a controller keeps to whatever it touches. It is passed as the contact offset, so
// expected resting positions include it.
const float kControllerSkin = 0.01f;
// Radius 0.3, cylinder 1: the centre stands 0.8 above the foot.
const float kControllerStand = 0.8f + kControllerSkin;

// Keeps every hit in order, repeats included, since one walk can touch the same shape in many
// moves. Tests search the lists or clear them first.
class RecordingReport final : public PxUserControllerHitReport
{
public:
    void onShapeHit(const PxControllerShapeHit& hit) override { shapes.push_back(hit.shape); }
    void onControllerHit(const PxControllersHit& hit) override { controllers.push_back(hit.other); }
    void onObstacleHit(const PxControllerObstacleHit&) override {}

    std::vector<PxShape*> shapes;
    std::vector<PxController*> controllers;
};

class KitControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = kit.MakeScene(dispatcher);
        ASSERT_NE(scene, nullptr);
        material = kit.physics->createMaterial(0.5f, 0.5f, 0.0f);
        manager = PxCreateControllerManager(*scene);
        ASSERT_NE(manager, nullptr);
        // The top face lies at y = 0, which the standing height is measured from.
        ground = Box(PxTransform(PxVec3(0.0f, -0.5f, 0.0f)), PxVec3(20.0f, 0.5f, 20.0f));
    }
    // The manager works on the scene, so it is released here, before the fixture's members and the
    // kit are destroyed.
    void TearDown() override { manager->release(); }

    // Static boxes are enough for the floor, walls and ceiling. The shape is returned so that
    // tests can look for it among the reported hits.
    PxShape* Box(const PxTransform& pose, const PxVec3& halfExtents)
    {
        PxRigidStatic* actor = kit.physics->createRigidStatic(pose);
        PxShape* shape = actor->createShape(PxBoxGeometry(halfExtents), &material, 1);
        scene->addActor(*actor);
        return shape;
    }

    // A description that is valid as it stands; tests change single fields of it. The position is
    // the capsule's centre, so it starts with its foot one skin width above the ground and needs
    // no first move to settle.
    PxCapsuleControllerDesc Desc(float slopeDegrees = 45.0f) const
    {
        PxCapsuleControllerDesc desc;
        desc.position = PxExtendedVec3(0.0, kControllerStand, 0.0);
        desc.radius = 0.3f;
        desc.height = 1.0f;
        desc.contactOffset = kControllerSkin;
        desc.stepOffset = 0.3f;
        // The limit is the cosine of the steepest walkable angle, so a larger angle gives a
        // smaller number: 45 degrees is about 0.707 and 60 degrees 0.5.
        desc.slopeLimit = std::cos(slopeDegrees * 3.14159265f / 180.0f);
        desc.material = material;
        // The cast is needed because this method is const while the description wants a mutable
        // callback. The fixture's report is not a const object itself, so writing through the
        // pointer is allowed.
        desc.reportCallback = const_cast<RecordingReport*>(&report);
        // Constrained climbing holds the capsule to the step offset; the easy mode can let its
        // round bottom climb higher.
        desc.climbingMode = PxCapsuleClimbingMode::eCONSTRAINED;
        return desc;
    }

    // Moves n times by step; the flags of the last move.
    PxControllerCollisionFlags Walk(PxController& controller, const PxVec3& step, int n)
    {
        // Overwritten by each move, so a touch that happened just in an earlier move is not in the
        // result. With n = 0 the result is 0.
        PxControllerCollisionFlags flags = 0;
        for (int i = 0; i < n; ++i)
            flags = controller.move(step, 0.0001f, 0.02f, filters);
        return flags;
    }

    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit{allocator, errors};
    TestDispatcher dispatcher{0};
    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
    PxControllerManager* manager = nullptr;
    PxShape* ground = nullptr;
    RecordingReport report;
    PxControllerFilters filters;
};

TEST_F(KitControllerTest, TheDescriptionIsRefusedWhereItsRulesAreBroken)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(PxCapsuleControllerDesc&);
        bool valid;
    };
    // The capsule measures 1 + 2 * 0.3 = 1.6 from end to end, which is the highest step allowed:
    // 1.6 itself is accepted and 1.61 is not. The first, unchanged case shows that a refusal comes
    // from the changed field.
    const Case cases[] = {
        {"as made", [](PxCapsuleControllerDesc&) {}, true},
        {"no skin", [](PxCapsuleControllerDesc& d) { d.contactOffset = 0.0f; }, false},
        {"negative step", [](PxCapsuleControllerDesc& d) { d.stepOffset = -0.1f; }, false},
        {"step above the capsule", [](PxCapsuleControllerDesc& d) { d.stepOffset = 1.61f; }, false},
        {"step the capsule's size", [](PxCapsuleControllerDesc& d) { d.stepOffset = 1.6f; }, true},
        {"volume growth below 1", [](PxCapsuleControllerDesc& d) { d.volumeGrowth = 0.9f; }, false},
        {"no material", [](PxCapsuleControllerDesc& d) { d.material = nullptr; }, false},
        {"no radius", [](PxCapsuleControllerDesc& d) { d.radius = 0.0f; }, false},
        {"negative slope", [](PxCapsuleControllerDesc& d) { d.slopeLimit = -0.1f; }, false},
        {"position not finite", [](PxCapsuleControllerDesc& d) { d.position.y = kControllerNaN; }, false},
    };
    for (const Case& c : cases)
    {
        PxCapsuleControllerDesc desc = Desc();
        c.change(desc);
        EXPECT_EQ(desc.isValid(), c.valid) << c.name;
        // The manager must come to the same answer as isValid, returning null for a refused
        // description.
        PxController* controller = manager->createController(desc);
        EXPECT_EQ(controller != nullptr, c.valid) << c.name;
        if (controller != nullptr)
            controller->release();
    }
    // The valid ones were released in the loop, so anything left would be a refused controller
    // that was recorded all the same.
    EXPECT_EQ(manager->getNbControllers(), 0u);
}

TEST_F(KitControllerTest, TheControllerIsAKinematicActorWithOneUprightCapsule)
{
    PxCapsuleControllerDesc desc = Desc();
    int owner = 0;
    desc.userData = &owner;
    PxController* controller = manager->createController(desc);
    ASSERT_NE(controller, nullptr);
    PxRigidDynamic* actor = controller->getActor();
    EXPECT_TRUE(actor->getRigidDynamicFlags() & PxRigidDynamicFlag::eKINEMATIC);
    EXPECT_EQ(actor->getNbShapes(), 1u);
    EXPECT_EQ(controller->userData, &owner);
    // The capsule's top is hit by a ray from above at its full height.
    PxRaycastBuffer hit;
    // The ray starts at y = 5 and is long enough to reach the ground. The capsule's top, 0.81 +
    // 0.8 = 1.61, must be hit first.
    ASSERT_TRUE(scene->raycast(PxVec3(0.0f, 5.0f, 0.0f), PxVec3(0.0f, -1.0f, 0.0f), 10.0f, hit, 0, PxQueryFilterData(), nullptr));
    EXPECT_EQ(hit.block.actor, actor);
    EXPECT_NEAR(hit.block.position.y, kControllerStand + 0.8f, 1e-3f);
    // The controller's body is an ordinary dynamic actor of the scene, and releasing the
    // controller takes it out again.
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eDYNAMIC_ACTOR), 1u);
    controller->release();
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eDYNAMIC_ACTOR), 0u);
}

TEST_F(KitControllerTest, OnTheGroundTheFlagIsBelowAndAWallKeepsTheTangentialMotion)
{
    PxController* controller = manager->createController(Desc());
    ASSERT_NE(controller, nullptr);
    // The small downward part of every move presses the capsule on the ground, so the last move
    // still reports a touch below. Equality also rules out a side touch. Five moves of 0.1 give x
    // = 0.5.
    EXPECT_EQ(Walk(*controller, PxVec3(0.1f, -0.01f, 0.0f), 5), PxControllerCollisionFlags(PxControllerCollisionFlag::eCOLLISION_DOWN));
    EXPECT_NEAR(controller->getPosition().x, 0.5, 1e-3);
    EXPECT_NEAR(controller->getPosition().y, kControllerStand, 2e-3);

    // A wall whose face stands at x = 1.5: moving along (1, 0, 1) slides along it.
    PxShape* wall = Box(PxTransform(PxVec3(2.0f, 2.0f, 0.0f)), PxVec3(0.5f, 2.0f, 20.0f));
    // Drops the ground hits of the first walk, so both shapes found below were touched along the
    // wall.
    report.shapes.clear();
    const PxControllerCollisionFlags flags = Walk(*controller, PxVec3(0.1f, -0.01f, 0.1f), 20);
    EXPECT_TRUE(flags & PxControllerCollisionFlag::eCOLLISION_SIDES);
    // The centre stops a radius and a skin before the face: 1.5 - 0.3 - 0.01 = 1.19. Along Z
    // nothing is lost, and 20 moves of 0.1 give the full 2.0.
    EXPECT_NEAR(controller->getPosition().x, 1.5 - 0.3 - kControllerSkin, 0.02);
    EXPECT_NEAR(controller->getPosition().z, 2.0, 1e-2);
    EXPECT_NEAR(controller->getPosition().y, kControllerStand, 2e-3);
    EXPECT_NE(std::find(report.shapes.begin(), report.shapes.end(), wall), report.shapes.end());
    EXPECT_NE(std::find(report.shapes.begin(), report.shapes.end(), ground), report.shapes.end());

    // Rising into a ceiling reports above.
    Box(PxTransform(PxVec3(0.0f, 3.0f, 0.0f)), PxVec3(20.0f, 0.5f, 20.0f));
    // The ceiling's underside is at 2.5. The capsule's top would rise from 1.61 to 2.61, so the
    // move is cut short at about 2.49.
    EXPECT_TRUE(controller->move(PxVec3(0.0f, 1.0f, 0.0f), 0.0001f, 0.02f, filters) & PxControllerCollisionFlag::eCOLLISION_UP);
    EXPECT_NEAR(controller->getPosition().y + 0.8, 2.5 - kControllerSkin, 0.02);
    controller->release();
}

TEST_F(KitControllerTest, StepsUpToTheStepOffsetAreClimbedAndHigherOnesAreNot)
{
    struct Case
    {
        float height;
        bool climbed;
    };
    // One height below the step offset of 0.3 and one above it.
    for (const Case c : {Case{0.25f, true}, Case{0.35f, false}})
    {
        // The step's front face stands at x = 0.6 and its top at the case's height.
        PxRigidStatic* step = kit.physics->createRigidStatic(PxTransform(PxVec3(1.6f, c.height * 0.5f, 0.0f)));
        step->createShape(PxBoxGeometry(PxVec3(1.0f, c.height * 0.5f, 5.0f)), &material, 1);
        scene->addActor(*step);
        PxController* controller = manager->createController(Desc());
        ASSERT_NE(controller, nullptr);
        // Free walking would cover 1.5 and end on top of the step, which reaches to x = 2.6. The
        // downward part keeps the capsule on whatever surface it has reached.
        Walk(*controller, PxVec3(0.1f, -0.05f, 0.0f), 15);
        if (c.climbed)
        {
            EXPECT_GT(controller->getPosition().x, 1.0) << c.height;
            EXPECT_NEAR(controller->getPosition().y, c.height + kControllerStand, 0.02) << c.height;
        }
        else
        {
            // Blocked, the capsule's front cannot pass the face at 0.6, so its centre stays a
            // radius short, below 0.3.
            EXPECT_LT(controller->getPosition().x, 0.6 - 0.3 + 1e-3) << c.height;
            EXPECT_NEAR(controller->getPosition().y, kControllerStand, 0.02) << c.height;
        }
        // Both are removed so that the next height starts from an empty floor.
        controller->release();
        step->release();
    }
}

TEST_F(KitControllerTest, ASlopeSteeperThanTheLimitIsRefusedAndAGentlerLimitWalksIt)
{
    // A 50 degree ramp rising along +X from x = 1.
    const float angle = 50.0f * 3.14159265f / 180.0f;
    // A turn about Z by 50 degrees, written with the sine and cosine of half the angle. It lifts
    // +X towards +Y.
    const PxQuat tilt(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
    const PxVec3 normal = tilt.rotate(PxVec3(0.0f, 1.0f, 0.0f));
    const PxVec3 along = tilt.rotate(PxVec3(1.0f, 0.0f, 0.0f));
    // From the foot of the ramp the centre lies half the box's length up the slope and half its
    // thickness below the surface, so the lower edge of the top face passes through (1, 0, 0).
    const PxVec3 centre = PxVec3(1.0f, 0.0f, 0.0f) + along * 4.0f - normal * 0.5f;
    PxRigidStatic* ramp = kit.physics->createRigidStatic(PxTransform(centre, tilt));
    ramp->createShape(PxBoxGeometry(PxVec3(4.0f, 0.5f, 5.0f)), &material, 1);
    scene->addActor(*ramp);
    // The same ramp is tried with a limit on either side of its 50 degrees.
    for (const float limit : {45.0f, 60.0f})
    {
        PxController* controller = manager->createController(Desc(limit));
        ASSERT_NE(controller, nullptr);
        Walk(*controller, PxVec3(0.1f, -0.02f, 0.0f), 20);
        if (limit < 50.0f)
        {
            EXPECT_LT(controller->getPosition().x, 1.0) << limit;
            EXPECT_NEAR(controller->getPosition().y, kControllerStand, 0.05) << limit;
        }
        else
            EXPECT_GT(controller->getPosition().y, kControllerStand + 0.5) << limit;
        controller->release();
    }
}

TEST_F(KitControllerTest, AMotionThatIsNotFiniteIsRefusedAndNothingMoves)
{
    PxController* controller = manager->createController(Desc());
    ASSERT_NE(controller, nullptr);
    for (const PxVec3 motion :
         {PxVec3(kControllerNaN, 0.0f, 0.0f), PxVec3(0.0f, kControllerInf, 0.0f), PxVec3(0.0f, 0.0f, -kControllerInf)})
    {
        // Empties the record, so the count below belongs to this one motion.
        errors.Take();
        EXPECT_EQ(controller->move(motion, 0.0001f, 0.02f, filters), 0u);
        EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 1);
        // Exact comparisons: a refused motion must leave the position untouched, not merely close.
        EXPECT_EQ(controller->getPosition().x, 0.0);
        EXPECT_EQ(controller->getPosition().y, kControllerStand);
        // The actor is checked as well as the controller, so a bad value cannot have reached the
        // scene unseen.
        PxTransform pose = controller->getActor()->getGlobalPose();
        EXPECT_TRUE(pose.p.isFinite());
    }
    controller->release();
}

// Answers the same for every pair of controllers: true lets them block each other, false lets them
// pass through.
class RefuseOthers final : public PxControllerFilterCallback
{
public:
    bool filter(const PxController&, const PxController&) override { return pass; }
    bool pass = true;
};

TEST_F(KitControllerTest, ControllersMeetEachOtherUnlessTheirFilterSaysNot)
{
    PxController* walker = manager->createController(Desc());
    PxCapsuleControllerDesc desc = Desc();
    desc.position.x = 2.0;
    PxController* other = manager->createController(desc);
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(other, nullptr);
    RefuseOthers callback;
    filters.mCCTFilterCallback = &callback;
    Walk(*walker, PxVec3(0.1f, -0.01f, 0.0f), 20);
    // Two radii and a skin apart: 2.0 - 0.6 - 0.01 = 1.39, where 20 free moves would have reached
    // 2.0.
    EXPECT_NEAR(walker->getPosition().x, 2.0 - 0.6 - kControllerSkin, 0.02);
    ASSERT_FALSE(report.controllers.empty());
    EXPECT_EQ(report.controllers.back(), other);

    // The filter is asked anew on later moves, so changing the answer is enough. Ten moves from
    // about 1.39 then lead past the other controller at x = 2.
    callback.pass = false;
    Walk(*walker, PxVec3(0.1f, -0.01f, 0.0f), 10);
    EXPECT_GT(walker->getPosition().x, 2.0);
    // Neither controller is released by hand: releasing the manager must take both with it, which
    // the actor count confirms.
    manager->release();
    // A new manager is needed because TearDown releases whatever this pointer holds.
    manager = PxCreateControllerManager(*scene);
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eDYNAMIC_ACTOR), 0u);
}
} // namespace
