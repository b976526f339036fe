// Vehicle data: the sprung masses each suspension point carries, the wheels'
// simulation data, and the layouts and values that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxVehicle.h"
#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

namespace
{
class KitVehicleTest : public ::testing::Test
{
protected:
    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit{allocator, errors};

    std::vector<float> Compute(const std::vector<PxVec3>& points, const PxVec3& centre, float mass, uint32_t axis = 1)
    {
        std::vector<float> masses(points.size(), -7.0f);
        PxVehicleComputeSprungMasses(static_cast<uint32_t>(points.size()), points.data(), centre, mass, axis, masses.data());
        return masses;
    }
};
} // namespace

TEST_F(KitVehicleTest, EachLayoutGetsItsShares)
{
    const struct
    {
        const char* name;
        std::vector<PxVec3> points;
        PxVec3 centre;
        std::vector<float> masses;
        uint32_t axis = 1;
    } cases[] = {
        {"one point carries all", {PxVec3(3.0f, -1.0f, 2.0f)}, PxVec3(0.0f, 0.0f, 0.0f), {1000.0f}},
        {"two by the lever rule", {PxVec3(-1.0f, 0.0f, 0.0f), PxVec3(3.0f, 5.0f, 0.0f)}, PxVec3(0.0f, 0.0f, 0.0f), {750.0f, 250.0f}},
        {"two, the centre beside the line",
         {PxVec3(0.0f, 0.0f, -1.0f), PxVec3(0.0f, 0.0f, 1.0f)},
         PxVec3(5.0f, 0.0f, 0.5f),
         {250.0f, 750.0f}},
        {"two, the centre beyond the line's end",
         {PxVec3(0.0f, 0.0f, 0.0f), PxVec3(0.0f, 0.0f, 1.0f)},
         PxVec3(0.0f, 0.0f, 2.0f),
         {-1000.0f, 2000.0f}},
        {"three, exactly balanced",
         {PxVec3(-1.0f, 0.0f, -1.0f), PxVec3(1.0f, 0.0f, -1.0f), PxVec3(0.0f, 0.0f, 2.0f)},
         PxVec3(0.0f, 0.0f, 0.0f),
         {1000.0f / 3.0f, 1000.0f / 3.0f, 1000.0f / 3.0f}},
        {"four, the centre forward",
         {PxVec3(-1.0f, 0.0f, 1.0f), PxVec3(1.0f, 0.0f, 1.0f), PxVec3(-1.0f, 0.0f, -1.0f), PxVec3(1.0f, 0.0f, -1.0f)},
         PxVec3(0.0f, 0.0f, 0.5f),
         {375.0f, 375.0f, 125.0f, 125.0f}},
        {"four about gravity along Z",
         {PxVec3(-1.0f, 1.0f, 0.0f), PxVec3(1.0f, 1.0f, 0.0f), PxVec3(-1.0f, -1.0f, 0.0f), PxVec3(1.0f, -1.0f, 9.0f)},
         PxVec3(0.0f, 0.5f, 0.0f),
         {375.0f, 375.0f, 125.0f, 125.0f},
         2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> masses = Compute(c.points, c.centre, 1000.0f, c.axis);
        ASSERT_EQ(masses.size(), c.masses.size());
        for (size_t i = 0; i < masses.size(); ++i)
            EXPECT_NEAR(masses[i], c.masses[i], 0.01f) << i;
    }
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 0);
}

TEST_F(KitVehicleTest, UnevenLayoutsBalanceTheMassAboutTheCentre)
{
    const struct
    {
        std::vector<PxVec3> points;
        PxVec3 centre;
    } cases[] = {
        {{PxVec3(-0.8f, 0.0f, 1.3f), PxVec3(0.9f, 0.2f, 1.1f), PxVec3(0.1f, -0.3f, -1.6f)}, PxVec3(0.1f, 0.4f, 0.2f)},
        {{PxVec3(-0.8f, 0.0f, 1.3f), PxVec3(0.9f, 0.2f, 1.1f), PxVec3(-1.0f, -0.3f, -1.6f), PxVec3(1.2f, 0.0f, -1.4f),
          PxVec3(0.0f, 0.0f, -2.5f)},
         PxVec3(0.1f, 0.4f, -0.3f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.points.size());
        const std::vector<float> masses = Compute(c.points, c.centre, 1500.0f);
        double sum = 0.0, momentX = 0.0, momentZ = 0.0;
        for (size_t i = 0; i < masses.size(); ++i)
        {
            sum += masses[i];
            momentX += masses[i] * (c.points[i].x - c.centre.x);
            momentZ += masses[i] * (c.points[i].z - c.centre.z);
        }
        EXPECT_NEAR(sum, 1500.0, 0.05);
        EXPECT_NEAR(momentX, 0.0, 0.05);
        EXPECT_NEAR(momentZ, 0.0, 0.05);
    }
}

TEST_F(KitVehicleTest, BadCallsAreRefusedAndLeaveTheMasses)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<PxVec3> points(21, PxVec3(1.0f, 0.0f, 0.0f));
    float masses[21];
    std::fill(std::begin(masses), std::end(masses), -7.0f);
    PxVehicleComputeSprungMasses(0, points.data(), PxVec3(), 100.0f, 1, masses);
    PxVehicleComputeSprungMasses(21, points.data(), PxVec3(), 100.0f, 1, masses);
    PxVehicleComputeSprungMasses(2, nullptr, PxVec3(), 100.0f, 1, masses);
    PxVehicleComputeSprungMasses(2, points.data(), PxVec3(), 100.0f, 1, nullptr);
    PxVehicleComputeSprungMasses(2, points.data(), PxVec3(), 100.0f, 3, masses);
    PxVehicleComputeSprungMasses(2, points.data(), PxVec3(), nan, 1, masses);
    PxVehicleComputeSprungMasses(2, points.data(), PxVec3(0.0f, inf, 0.0f), 100.0f, 1, masses);
    points[1].z = nan;
    PxVehicleComputeSprungMasses(2, points.data(), PxVec3(), 100.0f, 1, masses);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 8);
    for (float m : masses)
        EXPECT_EQ(m, -7.0f);

    // Twenty points are allowed; all on one spot they share equally.
    std::vector<PxVec3> spot(20, PxVec3(1.0f, 0.0f, 1.0f));
    PxVehicleComputeSprungMasses(20, spot.data(), PxVec3(), 100.0f, 1, masses);
    for (int i = 0; i < 20; ++i)
        EXPECT_FLOAT_EQ(masses[i], 5.0f);
    EXPECT_EQ(masses[20], -7.0f);
}

TEST_F(KitVehicleTest, WheelDataKeepsWhatItIsGivenAndRefusesValuesThatAreNotNumbers)
{
    EXPECT_EQ(PxVehicleWheelsSimData::allocate(0), nullptr);
    EXPECT_EQ(PxVehicleWheelsSimData::allocate(21), nullptr);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 2);
    errors.Take();
    PxVehicleWheelsSimData* data = PxVehicleWheelsSimData::allocate(2);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getNbWheels(), 2u);

    PxVehicleWheelData wheel;
    wheel.mRadius = 0.4f;
    wheel.mMOI = 1.6f;
    data->setWheelData(1, wheel);
    PxVehicleSuspensionData suspension;
    suspension.mSpringStrength = 35000.0f;
    suspension.mMaxDroop = 0.15f;
    data->setSuspensionData(1, suspension);
    data->setWheelCentreOffset(1, PxVec3(1.0f, -0.2f, 1.5f));
    data->disableWheel(0);
    EXPECT_TRUE(data->getIsWheelDisabled(0));
    EXPECT_FALSE(data->getIsWheelDisabled(1));
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 0);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PxVehicleWheelData badWheel = wheel;
    badWheel.mRadius = nan;
    data->setWheelData(1, badWheel);
    badWheel.mRadius = 0.0f;
    data->setWheelData(1, badWheel);
    badWheel = wheel;
    badWheel.mMass = inf;
    data->setWheelData(1, badWheel);
    PxVehicleSuspensionData badSuspension = suspension;
    badSuspension.mSprungMass = nan;
    data->setSuspensionData(1, badSuspension);
    data->setWheelCentreOffset(1, PxVec3(nan, 0.0f, 0.0f));
    data->setSubStepCount(nan, 5, 1);
    data->setSubStepCount(5.0f, 0, 1);
    data->setMinLongSlipDenominator(0.0f);
    data->setWheelData(2, wheel);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 9);
    EXPECT_EQ(data->getWheelData(1).mRadius, 0.4f);
    EXPECT_EQ(data->getWheelData(1).mMass, 20.0f);
    EXPECT_EQ(data->getSuspensionData(1).mSprungMass, 0.0f);
    EXPECT_EQ(data->getWheelCentreOffset(1), PxVec3(1.0f, -0.2f, 1.5f));
    EXPECT_EQ(data->getMinLongSlipDenominator(), 4.0f);

    // A copy takes the whole wheel into another slot of other data.
    PxVehicleWheelsSimData* bigger = PxVehicleWheelsSimData::allocate(3);
    ASSERT_NE(bigger, nullptr);
    bigger->copy(*data, 1, 2);
    bigger->copy(*data, 0, 0);
    EXPECT_EQ(bigger->getWheelData(2).mRadius, 0.4f);
    EXPECT_EQ(bigger->getSuspensionData(2).mMaxDroop, 0.15f);
    EXPECT_EQ(bigger->getWheelCentreOffset(2), PxVec3(1.0f, -0.2f, 1.5f));
    EXPECT_TRUE(bigger->getIsWheelDisabled(0));
    EXPECT_FALSE(bigger->getIsWheelDisabled(1));
    bigger->free();
    data->free();
}

TEST_F(KitVehicleTest, AVehicleTakesItsWheelsDataAndKeepsEachWheelsDriveBrakeAndSteer)
{
    EXPECT_EQ(PxVehicleNoDrive::allocate(0), nullptr);
    EXPECT_EQ(PxVehicleNoDrive::allocate(21), nullptr);
    PxVehicleNoDrive* vehicle = PxVehicleNoDrive::allocate(2);
    ASSERT_NE(vehicle, nullptr);
    PxVehicleWheelsSimData* data = PxVehicleWheelsSimData::allocate(2);
    PxVehicleWheelsSimData* wrong = PxVehicleWheelsSimData::allocate(3);
    PxRigidDynamic* actor = kit.physics->createRigidDynamic(PxTransform());
    ASSERT_NE(actor, nullptr);
    EXPECT_FALSE(vehicle->setup(kit.physics, nullptr, *data));
    EXPECT_FALSE(vehicle->setup(kit.physics, actor, *wrong));
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 4);
    errors.Take();
    PxVehicleWheelData wheel;
    wheel.mRadius = 0.35f;
    data->setWheelData(1, wheel);
    ASSERT_TRUE(vehicle->setup(kit.physics, actor, *data));
    EXPECT_EQ(vehicle->getRigidDynamicActor(), actor);
    EXPECT_EQ(vehicle->mWheelsSimData.getWheelData(1).mRadius, 0.35f);
    vehicle->setToRestState();

    vehicle->setDriveTorque(0, 100.0f);
    vehicle->setBrakeTorque(1, 50.0f);
    vehicle->setSteerAngle(1, 0.5f);
    vehicle->mWheelsDynData.setWheelRotationSpeed(0, 6.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    vehicle->setDriveTorque(0, nan);
    vehicle->setBrakeTorque(1, std::numeric_limits<float>::infinity());
    vehicle->setSteerAngle(1, nan);
    vehicle->mWheelsDynData.setWheelRotationSpeed(0, nan);
    vehicle->mWheelsDynData.setWheelRotationAngle(0, nan);
    vehicle->setDriveTorque(2, 1.0f);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 6);
    EXPECT_EQ(vehicle->getDriveTorque(0), 100.0f);
    EXPECT_EQ(vehicle->getDriveTorque(1), 0.0f);
    EXPECT_EQ(vehicle->getBrakeTorque(1), 50.0f);
    EXPECT_EQ(vehicle->getSteerAngle(1), 0.5f);
    EXPECT_EQ(vehicle->mWheelsDynData.getWheelRotationSpeed(0), 6.0f);
    EXPECT_EQ(vehicle->mWheelsDynData.getWheelRotationAngle(0), 0.0f);

    vehicle->setToRestState();
    EXPECT_EQ(vehicle->getDriveTorque(0), 0.0f);
    EXPECT_EQ(vehicle->getSteerAngle(1), 0.0f);
    EXPECT_EQ(vehicle->mWheelsDynData.getWheelRotationSpeed(0), 0.0f);
    actor->release();
    wrong->free();
    data->free();
    vehicle->free();
}
