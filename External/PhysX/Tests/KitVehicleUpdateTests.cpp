// Batched ray casts, the vehicles' suspension casts and their update: rest
// under the sprung masses, drive, sub-steps by forward speed, disabled
// wheels, and the calls that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxBatchQuery.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxShape.h"
#include "External/PhysX/PxVehicle.h"
#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

namespace
{
const uint32_t kOwnVehicleWord = 1u << 16;
// Words the test filter refuses.
const uint32_t kRefusedLayer = 7;

struct FilterLog
{
    std::vector<PxFilterData> rays;
    std::vector<PxFilterData> shapes;
};
FilterLog* gFilterLog = nullptr;

// Refuses the shapes of the ray's own vehicle and those in the refused layer.
PxQueryHitType::Enum TestPreFilter(PxFilterData ray, PxFilterData shape, const void*, uint32_t, PxHitFlags&)
{
    if (gFilterLog != nullptr)
    {
        gFilterLog->rays.push_back(ray);
        gFilterLog->shapes.push_back(shape);
    }
    if ((ray.word2 >> 16) != 0 && ray.word2 >> 16 == shape.word2 >> 16)
        return PxQueryHitType::eNONE;
    return shape.word0 == kRefusedLayer ? PxQueryHitType::eNONE : PxQueryHitType::eBLOCK;
}

int gTireCalls = 0;
const void* gTireData = nullptr;
float gTireLoad = 0.0f;
// A linear tire: force = load × slip.
void LinearTire(const void* data, float, float longSlip, float latSlip, float, float, float radius, float, float, float, float load, float,
                float, float& torque, float& longForce, float& latForce, float& align)
{
    ++gTireCalls;
    gTireData = data;
    gTireLoad = load;
    longForce = load * longSlip;
    latForce = -load * latSlip;
    torque = -longForce * radius;
    align = 0.0f;
}

class KitVehicleUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = kit.MakeScene(dispatcher);
        ASSERT_NE(scene, nullptr);
        scene->setGravity(PxVec3(0.0f, -9.81f, 0.0f));
        material = kit.physics->createMaterial(0.5f, 0.5f, 0.0f);
        PxRigidStatic* ground = kit.physics->createRigidStatic(PxTransform(PxVec3(0.0f, -0.5f, 0.0f)));
        groundShape = ground->createShape(PxBoxGeometry(PxVec3(100.0f, 0.5f, 100.0f)), &material, 1);
        scene->addActor(*ground);
        results.resize(64);
        PxBatchQueryDesc desc(static_cast<uint32_t>(results.size()), 0, 0);
        desc.raycastResults = results.data();
        desc.preFilter = TestPreFilter;
        batch = scene->createBatchQuery(desc);
        ASSERT_NE(batch, nullptr);
        frictions = PxVehicleSurfaceToTireFrictions::allocate(1, 1);
        gTireCalls = 0;
        gFilterLog = &filterLog;
    }
    void TearDown() override
    {
        gFilterLog = nullptr;
        for (PxVehicleNoDrive* vehicle : vehicles)
            vehicle->free();
        frictions->release();
        batch->release();
    }

    // A 1000 kg box (half extents 1, 0.25, 2) on four wheels of radius 0.35,
    // resting 0.45 below its centre, travel 0.15 up and 0.15 down, so that
    // its centre rests 0.8 above the ground.
    PxVehicleNoDrive* Car(const PxVec3& at, uint32_t wheels = 4)
    {
        PxRigidDynamic* actor = kit.physics->createRigidDynamic(PxTransform(at));
        PxShape* body = actor->createShape(PxBoxGeometry(PxVec3(1.0f, 0.25f, 2.0f)), &material, 1);
        body->setQueryFilterData(PxFilterData(0, 0, kOwnVehicleWord, 0));
        actor->setMass(1000.0f);
        actor->setMassSpaceInertiaTensor(PxVec3(1350.0f, 1600.0f, 350.0f));
        scene->addActor(*actor);
        PxVehicleNoDrive* vehicle = PxVehicleNoDrive::allocate(wheels);
        PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
        const PxVec3 corners[] = {{-0.9f, -0.45f, 1.5f}, {0.9f, -0.45f, 1.5f}, {-0.9f, -0.45f, -1.5f}, {0.9f, -0.45f, -1.5f}};
        std::vector<PxVec3> offsets(corners, corners + wheels);
        std::vector<float> masses(wheels);
        PxVehicleComputeSprungMasses(wheels, offsets.data(), PxVec3(), 1000.0f, 1, masses.data());
        for (uint32_t i = 0; i < wheels; ++i)
        {
            PxVehicleSuspensionData suspension;
            suspension.mSpringStrength = 35000.0f;
            suspension.mSpringDamperRate = 4500.0f;
            suspension.mMaxCompression = 0.15f;
            suspension.mMaxDroop = 0.15f;
            suspension.mSprungMass = masses[i];
            sim.setSuspensionData(i, suspension);
            PxVehicleWheelData wheel;
            wheel.mRadius = 0.35f;
            wheel.mMOI = 0.5f * 20.0f * 0.35f * 0.35f;
            sim.setWheelData(i, wheel);
            sim.setWheelCentreOffset(i, corners[i]);
            sim.setSuspForceAppPointOffset(i, corners[i] + PxVec3(0.0f, -0.35f, 0.0f));
            sim.setTireForceAppPointOffset(i, corners[i] + PxVec3(0.0f, -0.35f, 0.0f));
            sim.setSceneQueryFilterData(i, PxFilterData(0, i, kOwnVehicleWord, 0));
            vehicle->mWheelsDynData.setTireForceShaderData(i, &tireData[i]);
        }
        vehicle->mWheelsDynData.setTireForceShaderFunction(LinearTire);
        EXPECT_TRUE(vehicle->setup(kit.physics, actor, sim));
        vehicles.push_back(vehicle);
        reports.emplace_back(wheels);
        return vehicle;
    }

    // Casts, updates and steps the scene, count times.
    void Drive(int count, float dt = 0.02f)
    {
        std::vector<PxVehicleWheelQueryResult> query;
        for (size_t i = 0; i < vehicles.size(); ++i)
            query.push_back(PxVehicleWheelQueryResult{reports[i].data(), static_cast<uint32_t>(reports[i].size())});
        for (int i = 0; i < count; ++i)
        {
            PxVehicleSuspensionRaycasts(batch, static_cast<uint32_t>(vehicles.size()), vehicles.data(),
                                        static_cast<uint32_t>(results.size()), results.data());
            PxVehicleUpdates(dt, scene->getGravity(), *frictions, static_cast<uint32_t>(vehicles.size()), vehicles.data(), query.data());
            scene->simulate(dt);
            dispatcher.RunUntil([this] { return scene->fetchResults(false); });
        }
    }

    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit{allocator, errors};
    TestDispatcher dispatcher{0};
    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
    PxShape* groundShape = nullptr;
    std::vector<PxRaycastResult> results;
    PxBatchQuery* batch = nullptr;
    PxVehicleSurfaceToTireFrictions* frictions = nullptr;
    std::vector<PxVehicleNoDrive*> vehicles;
    std::vector<std::vector<PxWheelQueryResult>> reports;
    int tireData[4] = {};
    FilterLog filterLog;
};
} // namespace

TEST_F(KitVehicleUpdateTest, ABatchCastsItsRaysInOrderThroughItsPreFilter)
{
    PxRigidStatic* wall = kit.physics->createRigidStatic(PxTransform(PxVec3(0.0f, 5.0f, 0.0f)));
    PxShape* refused = wall->createShape(PxBoxGeometry(PxVec3(1.0f, 1.0f, 1.0f)), &material, 1);
    refused->setQueryFilterData(PxFilterData(kRefusedLayer, 0, 0, 0));
    scene->addActor(*wall);
    const PxQueryFilterData any(PxFilterData(3, 4, 5, 6), PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC);
    int marker = 0;
    batch->raycast(PxVec3(0.0f, 2.0f, 0.0f), PxVec3(0.0f, -1.0f, 0.0f), 10.0f, any, &marker);
    // Up through the refused box: nothing.
    batch->raycast(PxVec3(0.0f, 2.0f, 0.0f), PxVec3(0.0f, 1.0f, 0.0f), 10.0f, any);
    // Too short to reach the ground.
    batch->raycast(PxVec3(0.0f, 2.0f, 0.0f), PxVec3(0.0f, -1.0f, 0.0f), 1.0f, any);
    EXPECT_EQ(batch->getNbQueuedRaycasts(), 3u);
    batch->execute();
    EXPECT_EQ(batch->getNbQueuedRaycasts(), 0u);
    ASSERT_TRUE(results[0].hasBlock);
    EXPECT_EQ(results[0].block.shape, groundShape);
    EXPECT_NEAR(results[0].block.distance, 2.0f, 1e-4f);
    EXPECT_EQ(results[0].userData, &marker);
    EXPECT_FALSE(results[1].hasBlock);
    EXPECT_FALSE(results[2].hasBlock);
    ASSERT_FALSE(filterLog.rays.empty());
    EXPECT_EQ(filterLog.rays[0].word1, 4u);
    EXPECT_EQ(filterLog.rays[0].word3, 6u);

    // Rays past the room, or not of unit length, are refused.
    for (size_t i = 0; i <= results.size(); ++i)
        batch->raycast(PxVec3(), PxVec3(0.0f, -1.0f, 0.0f), 1.0f, any);
    batch->raycast(PxVec3(), PxVec3(0.0f, -2.0f, 0.0f), 1.0f, any);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 2);
    EXPECT_EQ(batch->getNbQueuedRaycasts(), static_cast<uint32_t>(results.size()));
    batch->execute();
}

TEST_F(KitVehicleUpdateTest, ACarRestsWhereItsSuspensionCarriesItsSprungMasses)
{
    PxVehicleNoDrive* car = Car(PxVec3(0.0f, 0.85f, 0.0f));
    Drive(150);
    const PxTransform pose = car->getRigidDynamicActor()->getGlobalPose();
    // The wheels rest 0.45 below the centre, the tires 0.35 below them:
    // the centre 0.8 up, within 2 % of the travel.
    EXPECT_NEAR(pose.p.y, 0.8f, 0.006f);
    float load = 0.0f;
    for (const PxWheelQueryResult& report : reports[0])
    {
        EXPECT_FALSE(report.isInAir);
        EXPECT_EQ(report.tireContactShape, groundShape);
        EXPECT_NEAR(report.suspJounce, 0.0f, 0.006f);
        EXPECT_NEAR(report.tireContactNormal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(report.tireLongitudinalDir.z, 1.0f, 1e-4f);
        EXPECT_NEAR(report.tireLateralDir.x, 1.0f, 1e-4f);
        load += report.suspSpringForce;
    }
    EXPECT_NEAR(load, 9810.0f, 200.0f);
    EXPECT_NEAR(gTireLoad, 2452.5f, 60.0f);
    EXPECT_EQ(gTireData, &tireData[3]);
    // The pre-filter was asked about the car's own box, turned it away, and
    // every wheel met the ground beneath it.
    int ownAsked = 0;
    for (const PxFilterData& shape : filterLog.shapes)
        ownAsked += shape.word2 == kOwnVehicleWord;
    EXPECT_GT(ownAsked, 0);
}

TEST_F(KitVehicleUpdateTest, DriveTorqueSpinsTheWheelsAndPushesTheCarForward)
{
    PxVehicleNoDrive* car = Car(PxVec3(0.0f, 0.8f, 0.0f));
    Drive(40);
    PxRigidDynamic* actor = car->getRigidDynamicActor();
    // At rest the car sleeps and is left alone until woken.
    ASSERT_TRUE(actor->isSleeping());
    car->setDriveTorque(2, 300.0f);
    car->setDriveTorque(3, 300.0f);
    Drive(5);
    EXPECT_EQ(car->mWheelsDynData.getWheelRotationSpeed(2), 0.0f);
    actor->wakeUp();
    Drive(50);
    EXPECT_GT(actor->getLinearVelocity().z, 0.5f);
    EXPECT_NEAR(actor->getLinearVelocity().x, 0.0f, 0.05f);
    EXPECT_GT(car->mWheelsDynData.getWheelRotationSpeed(2), 0.0f);
    EXPECT_GT(reports[0][2].longitudinalSlip, 0.0f);
    const float angle = car->mWheelsDynData.getWheelRotationAngle(2);
    EXPECT_TRUE(std::isfinite(angle));
    EXPECT_LT(std::fabs(angle), 6.2832f);
}

TEST_F(KitVehicleUpdateTest, TheForwardSpeedChoosesTheSubSteps)
{
    PxVehicleNoDrive* car = Car(PxVec3(0.0f, 0.8f, 0.0f));
    car->mWheelsSimData.setSubStepCount(5.0f, 4, 2);
    Drive(1);
    // Two calls per grounded wheel and sub-step: the force and its slope.
    gTireCalls = 0;
    Drive(1);
    EXPECT_EQ(gTireCalls, 4 * 2 * 4);
    car->getRigidDynamicActor()->setLinearVelocity(PxVec3(0.0f, 0.0f, 10.0f));
    gTireCalls = 0;
    Drive(1);
    EXPECT_EQ(gTireCalls, 4 * 2 * 2);
}

TEST_F(KitVehicleUpdateTest, ADisabledWheelCastsNothingAndIsInTheAir)
{
    PxVehicleNoDrive* car = Car(PxVec3(0.0f, 0.8f, 0.0f));
    car->mWheelsSimData.disableWheel(1);
    Drive(1);
    EXPECT_TRUE(reports[0][1].isInAir);
    EXPECT_EQ(reports[0][1].tireContactShape, nullptr);
    EXPECT_FALSE(reports[0][0].isInAir);
    for (const PxFilterData& ray : filterLog.rays)
        EXPECT_NE(ray.word1, 1u);
}

TEST_F(KitVehicleUpdateTest, CallsThatCannotBeMetAreRefused)
{
    PxVehicleNoDrive* car = Car(PxVec3(0.0f, 0.8f, 0.0f));
    std::vector<PxRaycastResult> other(8);
    PxVehicleSuspensionRaycasts(batch, 1, &car, 8, other.data());
    // No room for its four rays: the car is in the air.
    PxVehicleSuspensionRaycasts(batch, 1, &car, 3, results.data());
    PxVehicleWheelQueryResult query{reports[0].data(), 4};
    PxVehicleUpdates(0.02f, scene->getGravity(), *frictions, 1, &car, &query);
    EXPECT_TRUE(reports[0][0].isInAir);
    EXPECT_EQ(gTireCalls, 0);
    for (const float dt : {0.0f, -0.02f, std::nanf("")})
        PxVehicleUpdates(dt, scene->getGravity(), *frictions, 1, &car, &query);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 5);
}
