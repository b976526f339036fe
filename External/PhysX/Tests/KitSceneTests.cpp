// Scenes: their description, what reaches the simulation library, gravity,
// the event callback, static actors, and the scene's companions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "External/PhysX/KitObjects.h"
#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

namespace
{
// Checks scenes from two sides: through the kit's own getters, and through the Bullet world that
// GetKitSceneWorld returns for a scene, which must follow the same settings. Each test starts with
// a fresh kit from the fixture, makes what it needs from kit.physics and releases it before the
// fixture goes. Refused calls are judged by their reports in the shared error recorder, by a null
// result or by the old value still being there. No simulation step is run in these tests; the
// dispatcher is there because a scene cannot be made without one.
class NoEvents final : public PxSimulationEventCallback
{
public:
    // The handlers can be empty: the callback test compares only the object's address and never
    // steps the scene.
    void onConstraintBreak(PxConstraintInfo*, uint32_t) override {}
    void onWake(PxActor**, uint32_t) override {}
    void onSleep(PxActor**, uint32_t) override {}
    void onContact(const PxContactPairHeader&, const PxContactPair*, uint32_t) override {}
    void onTrigger(PxTriggerPair*, uint32_t) override {}
};

class KitSceneTest : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the allocator and the error
    // recorder must stay above the kit that uses them.
    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit{allocator, errors};
    // Destroyed before the kit, so a test has to release its scenes in its own body, while their
    // dispatcher still exists.
    HoldingDispatcher dispatcher;
};
} // namespace

TEST_F(KitSceneTest, TheDescriptionHoldsTheKitsDefaultsForTheScaleAndTheSceneKeepsIt)
{
    // The expected values below belong to the tolerances scale of this physics object; a different
    // scale may change the lengths and speeds among them.
    PxSceneDesc desc(kit.physics->getTolerancesScale());
    EXPECT_EQ(desc.broadPhaseType, PxBroadPhaseType::eSWEEP_AND_PRUNE);
    EXPECT_EQ(desc.frictionType, PxFrictionType::ePATCH);
    EXPECT_EQ(desc.limits.maxActors, 0u);
    EXPECT_FLOAT_EQ(desc.meshContactMargin, 0.01f);
    EXPECT_FLOAT_EQ(desc.contactCorrelationDistance, 0.025f);
    EXPECT_FLOAT_EQ(desc.bounceThresholdVelocity, 2.0f);
    EXPECT_FLOAT_EQ(desc.frictionOffsetThreshold, 0.04f);
    EXPECT_EQ(desc.staticStructure, PxPruningStructure::eDYNAMIC_AABB_TREE);
    EXPECT_EQ(desc.dynamicStructure, PxPruningStructure::eDYNAMIC_AABB_TREE);
    EXPECT_EQ(desc.rebuildRateHint, 100u);
    EXPECT_EQ(desc.solverBatchSize, 128u);
    EXPECT_EQ(desc.contactDataBlocks, 0u);
    EXPECT_EQ(desc.maxContactDataBlocks, 65536u);
    EXPECT_EQ(desc.contactReportStreamBufferSize, 8192u);
    EXPECT_EQ(desc.ccdPasses, 1u);
    EXPECT_FLOAT_EQ(desc.wakeCounterResetValue, 0.4f);
    EXPECT_EQ(desc.userData, nullptr);
    EXPECT_EQ(desc.gpuDispatcher, nullptr);
    // Without a dispatcher and a filter shader a scene cannot be made.
    EXPECT_FALSE(desc.isValid());
    EXPECT_EQ(kit.physics->createScene(desc), nullptr);
    // One report covers both calls above: isValid only answers, and createScene reports the
    // refusal.
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 1);

    desc.cpuDispatcher = &dispatcher;
    desc.filterShader = PassEveryPair;
    desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
    // 3.0 here and 64 below differ from the defaults of 2.0 and 128, so a scene that ignored its
    // description would be noticed.
    desc.bounceThresholdVelocity = 3.0f;
    desc.flags = PxSceneFlag::eCONTINUOUS_COLLISION | PxSceneFlag::eADAPTIVE_FORCE;
    desc.solverBatchSize = 64;
    PxScene* scene = kit.physics->createScene(desc);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(kit.physics->getNbScenes(), 1u);
    // The two flags combine to 16 + 4 = 20, which pins their numeric bits and not just their
    // names.
    EXPECT_EQ(scene->getFlags(), 20u);
    EXPECT_EQ(scene->getSceneDesc().cpuDispatcher, &dispatcher);
    EXPECT_EQ(scene->getSceneDesc().filterShader, &PassEveryPair);
    EXPECT_EQ(scene->getSceneDesc().solverBatchSize, 64u);
    // Left untouched above, so the default has to come through creation unchanged.
    EXPECT_EQ(scene->getSceneDesc().maxContactDataBlocks, 65536u);
    EXPECT_EQ(scene->getTaskManager()->getCpuDispatcher(), &dispatcher);
    EXPECT_EQ(scene->getBounceThresholdVelocity(), 3.0f);

    // The simulation library's world follows the gravity and the bounce threshold.
    btDiscreteDynamicsWorld* world = GetKitSceneWorld(*scene);
    ASSERT_NE(world, nullptr);
    EXPECT_FLOAT_EQ(world->getGravity().y(), -9.81f);
    EXPECT_FLOAT_EQ(world->getSolverInfo().m_restitutionVelocityThreshold, 3.0f);
    EXPECT_EQ(world->getSolverInfo().m_minimumSolverBatchSize, 64);
    // The world pointer fetched earlier is read again after the setters, so they must update the
    // live world and not only the scene's own copy.
    scene->setBounceThresholdVelocity(0.5f);
    scene->setGravity(PxVec3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(world->getSolverInfo().m_restitutionVelocityThreshold, 0.5f);
    EXPECT_FLOAT_EQ(world->getGravity().z(), 3.0f);
    EXPECT_EQ(scene->getGravity(), PxVec3(1.0f, 2.0f, 3.0f));
    // The stored description follows the setter: it gives the current 0.5, not the 3.0 the scene
    // was created with.
    EXPECT_EQ(scene->getSceneDesc().bounceThresholdVelocity, 0.5f);
    scene->release();
    EXPECT_EQ(kit.physics->getNbScenes(), 0u);
}

TEST_F(KitSceneTest, ValuesThatAreNotFiniteAreRefusedAndChangeNothing)
{
    PxScene* scene = kit.MakeScene(dispatcher);
    ASSERT_NE(scene, nullptr);
    scene->setGravity(PxVec3(0.0f, -9.81f, 0.0f));
    scene->setBounceThresholdVelocity(2.0f);
    // Drops whatever was reported during setup, so the counts in the loop start from zero.
    errors.Take();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf})
    {
        SCOPED_TRACE(bad);
        scene->setGravity(PxVec3(0.0f, bad, 0.0f));
        scene->setBounceThresholdVelocity(bad);
        // A bad time step must be refused before anything is started; the empty dispatcher queue
        // below confirms it.
        scene->simulate(bad);
        EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 3);
        errors.Take();
    }
    EXPECT_EQ(scene->getGravity(), PxVec3(0.0f, -9.81f, 0.0f));
    EXPECT_FLOAT_EQ(GetKitSceneWorld(*scene)->getGravity().y(), -9.81f);
    EXPECT_EQ(scene->getBounceThresholdVelocity(), 2.0f);
    EXPECT_TRUE(dispatcher.held.empty());
    // Even when asked to wait, fetchResults returns false at once if no step was begun. Waiting
    // would never end here, since the dispatcher holds its tasks until a test runs them.
    EXPECT_FALSE(scene->fetchResults(true));

    PxSceneDesc desc(kit.physics->getTolerancesScale());
    desc.cpuDispatcher = &dispatcher;
    desc.filterShader = PassEveryPair;
    desc.gravity = PxVec3(nan, 0.0f, 0.0f);
    EXPECT_EQ(kit.physics->createScene(desc), nullptr);
    // Gravity is made finite again before the threshold is spoiled, so the second refusal can come
    // only from the threshold.
    desc.gravity = PxVec3();
    desc.bounceThresholdVelocity = inf;
    EXPECT_EQ(kit.physics->createScene(desc), nullptr);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 2);
    // Only the scene from MakeScene is counted; the two refused creations left nothing behind.
    EXPECT_EQ(kit.physics->getNbScenes(), 1u);
    scene->release();
}

TEST_F(KitSceneTest, TheEventCallbackIsSetAndRemoved)
{
    PxScene* scene = kit.MakeScene(dispatcher);
    ASSERT_NE(scene, nullptr);
    NoEvents events;
    EXPECT_EQ(scene->getSimulationEventCallback(), nullptr);
    scene->setSimulationEventCallback(&events);
    EXPECT_EQ(scene->getSimulationEventCallback(), &events);
    // The callback is a local object, so it is taken out and the scene released before it goes out
    // of scope.
    scene->removeSimulationEventCallback();
    EXPECT_EQ(scene->getSimulationEventCallback(), nullptr);
    scene->release();
}

TEST_F(KitSceneTest, StaticActorsAreCountedByKindAndLeaveTheirSceneWhenReleased)
{
    PxScene* scene = kit.MakeScene(dispatcher);
    ASSERT_NE(scene, nullptr);
    PxRigidStatic* actor = kit.physics->createRigidStatic(PxTransform(PxVec3(1.0f, 2.0f, 3.0f)));
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->getScene(), nullptr);
    EXPECT_EQ(actor->getGlobalPose().p, PxVec3(1.0f, 2.0f, 3.0f));
    // Creating an actor does not place it in a scene; it is counted only after addActor.
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eSTATIC_ACTOR | PxActorTypeFlag::eDYNAMIC_ACTOR), 0u);
    scene->addActor(*actor);
    EXPECT_EQ(actor->getScene(), scene);
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eSTATIC_ACTOR | PxActorTypeFlag::eDYNAMIC_ACTOR), 1u);
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eSTATIC_ACTOR), 1u);
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eDYNAMIC_ACTOR), 0u);
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eCLOTH), 0u);
    // Clears the record so that the next count belongs to the repeated addActor alone.
    errors.Take();
    scene->addActor(*actor);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_OPERATION), 1);
    // Adding an actor twice leaves a single entry, so one removal is enough to take it out.
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eSTATIC_ACTOR), 1u);

    // A second scene does not take it, nor let it go.
    PxScene* other = kit.MakeScene(dispatcher);
    ASSERT_NE(other, nullptr);
    other->removeActor(*actor);
    // No Take is needed first: the earlier report had another code, and Count looks at one code at
    // a time.
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 1);
    EXPECT_EQ(actor->getScene(), scene);
    other->release();

    // Released while still in the scene: the actor has to leave it first, or the scene would go on
    // counting a dead one.
    actor->release();
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eSTATIC_ACTOR), 0u);
    // A quaternion of length zero is no rotation and cannot be normalised, so the pose is refused.
    EXPECT_EQ(kit.physics->createRigidStatic(PxTransform(PxVec3(), PxQuat(0.0f, 0.0f, 0.0f, 0.0f))), nullptr);

    // A released scene lets go of its actors; they stay alive.
    PxRigidStatic* kept = kit.physics->createRigidStatic(PxTransform());
    scene->addActor(*kept);
    scene->release();
    // The actor outlives its scene, so its scene pointer must be cleared, and releasing it remains
    // the caller's task.
    EXPECT_EQ(kept->getScene(), nullptr);
    kept->release();
}

TEST_F(KitSceneTest, TheVehicleCompanionsKeepWhatTheyAreGiven)
{
    PxScene* scene = kit.MakeScene(dispatcher);
    ASSERT_NE(scene, nullptr);
    PxRaycastResult results[4];
    PxRaycastHit hits[4];
    PxBatchQueryDesc desc(4, 0, 0);
    desc.raycastResults = results;
    desc.raycastHits = hits;
    desc.raycastHitCapacity = 4;
    PxBatchQuery* batch = scene->createBatchQuery(desc);
    ASSERT_NE(batch, nullptr);
    // The addresses match because the batch keeps the caller's pointers and not copies, so both
    // arrays must outlive it.
    EXPECT_EQ(batch->getDesc().raycastResults, results);
    EXPECT_EQ(batch->getDesc().maxRaycasts, 4u);
    batch->release();
    // Asks for four raycasts but names no result buffer, so there is nowhere to write the answers
    // and no batch is made.
    PxBatchQueryDesc missing(4, 0, 0);
    EXPECT_EQ(scene->createBatchQuery(missing), nullptr);

    PxVehicleSurfaceToTireFrictions* frictions = PxVehicleSurfaceToTireFrictions::allocate(1, 1);
    ASSERT_NE(frictions, nullptr);
    // The table is usable before setup: an untouched pair has a friction of 1.
    EXPECT_EQ(frictions->getFriction(0, 0), 1.0f);
    // A null entry is accepted as a surface's material and read back as null.
    const PxMaterial* noMaterial = nullptr;
    const uint32_t surfaceType = 0;
    frictions->setup(1, 1, &noMaterial, &surfaceType);
    EXPECT_EQ(frictions->getSurfaceMaterial(0), nullptr);
    EXPECT_EQ(frictions->getSurfaceTypeId(0), 0u);
    frictions->release();
    // A table with no entries in one of its dimensions is refused with null.
    EXPECT_EQ(PxVehicleSurfaceToTireFrictions::allocate(0, 1), nullptr);
    scene->release();
}

TEST_F(KitSceneTest, TheCookingObjectKeepsItsParameters)
{
    PxCookingParams params(kit.physics->getTolerancesScale());
    EXPECT_FLOAT_EQ(params.skinWidth, 0.025f);
    EXPECT_FLOAT_EQ(params.areaTestEpsilon, 0.06f);
    EXPECT_FALSE(params.suppressTriangleRemap);
    EXPECT_FALSE(params.buildAdjacency);
    EXPECT_EQ(params.meshPreprocessFlags, 0u);
    EXPECT_EQ(params.cookingHint, PxCookingHint::eSIMULATION_PERFORMANCE);
    EXPECT_EQ(params.weldTolerance, 0.0f);
    EXPECT_FLOAT_EQ(params.sizePerformanceTradeOff, 0.55f);
    PxCooking* cooking = CreateKitCooking(kKitVersion, *kit.foundation, params);
    ASSERT_NE(cooking, nullptr);
    // A copy with one field spoiled, so the refusals below can be due to nothing but the skin
    // width.
    PxCookingParams broken = params;
    broken.skinWidth = std::numeric_limits<float>::quiet_NaN();
    cooking->setParams(broken);
    // NaN equals nothing, itself included, so this comparison would fail if the broken value had
    // been stored.
    EXPECT_EQ(cooking->getParams().skinWidth, params.skinWidth);
    EXPECT_EQ(CreateKitCooking(kKitVersion, *kit.foundation, broken), nullptr);
    cooking->release();
}
