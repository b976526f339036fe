// What the vehicle library keeps beside a scene: the friction of each tire
// type on each surface type, and where each vehicle's wheels report to.
#pragma once

#include <cstdint>

#include "External/PhysX/PxFiltering.h"
#include "External/PhysX/PxMathTypes.h"

namespace physx
{
class PxMaterial;
class PxVehicleNoDrive;
struct PxWheelQueryResult;

// One vehicle's wheel reports: one entry per wheel.
struct PxVehicleWheelQueryResult
{
    PxWheelQueryResult* wheelQueryResults = nullptr;
    uint32_t wheelCount = 0;
};

// The friction of every tire type on every surface type (1 until set).
// Surfaces are told apart by the material their ground uses.
class PxVehicleSurfaceToTireFrictions
{
public:
    // Null (an invalid-parameter error) for a count of 0 or above 256.
    static PxVehicleSurfaceToTireFrictions* allocate(uint32_t tireTypes, uint32_t surfaceTypes);

    // Names the surfaces: surfaceTypes entries of a material (null: any
    // ground without one of the others) and a surface type number.
    virtual void setup(uint32_t tireTypes, uint32_t surfaceTypes, const PxMaterial* const* surfaceMaterials,
                       const uint32_t* surfaceTypeIds) = 0;
    virtual void release() = 0;
    virtual uint32_t getTireTypeCount() const = 0;
    virtual uint32_t getSurfaceTypeCount() const = 0;
    virtual const PxMaterial* getSurfaceMaterial(uint32_t surface) const = 0;
    virtual uint32_t getSurfaceTypeId(uint32_t surface) const = 0;
    virtual float getFriction(uint32_t surface, uint32_t tire) const = 0;

protected:
    virtual ~PxVehicleSurfaceToTireFrictions() {}
};

// The most wheels one vehicle has.
const uint32_t PX_MAX_NB_WHEELS = 20;

class PxBatchQuery;
class PxPhysics;
class PxRigidDynamic;
class PxShape;
struct PxRaycastResult;

// One wheel's suspension: spring and damper, travel up (compression) and down
// (droop) from rest, the mass it carries and its cambers.
struct PxVehicleSuspensionData
{
    float mSpringStrength = 0.0f;
    float mSpringDamperRate = 0.0f;
    float mMaxCompression = 0.3f;
    float mMaxDroop = 0.1f;
    float mSprungMass = 0.0f;
    float mCamberAtRest = 0.0f;
    float mCamberAtMaxCompression = 0.0f;
    float mCamberAtMaxDroop = 0.0f;
};

// One wheel: its size, mass and moment of inertia, spin damping, brake and
// steer limits.
struct PxVehicleWheelData
{
    float mRadius = 0.5f;
    float mWidth = 0.1f;
    float mMass = 20.0f;
    float mMOI = 2.5f;
    float mDampingRate = 0.25f;
    float mMaxBrakeTorque = 1500.0f;
    float mMaxHandBrakeTorque = 0.0f;
    float mMaxSteer = 0.0f;
    float mToeAngle = 0.0f;
};

// One tire's built-in stiffness values, read only by a tire model that asks.
struct PxVehicleTireData
{
    float mLatStiffX = 2.0f;
    float mLatStiffY = 17.90493f;
    float mLongitudinalStiffnessPerUnitGravity = 1000.0f;
    float mCamberStiffnessPerUnitGravity = 5.729578f;
    float mFrictionVsSlipGraph[3][2] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {1.0f, 1.0f}};
    uint32_t mType = 0;
};

// How the tire load is smoothed: loads (over the rest load) between min and
// max are mapped onto the filtered range.
struct PxVehicleTireLoadFilterData
{
    float mMinNormalisedLoad = 0.0f;
    float mMinFilteredNormalisedLoad = 0.0f;
    float mMaxNormalisedLoad = 3.0f;
    float mMaxFilteredNormalisedLoad = 3.0f;
};

// Everything a vehicle's wheels are built from. Every setter refuses a wheel
// index out of range or a value that is not finite (an invalid-parameter
// error), as well as a radius, wheel mass or moment of inertia not above 0,
// and keeps what it had.
class PxVehicleWheelsSimData
{
public:
    // 1 to PX_MAX_NB_WHEELS wheels, all enabled with the defaults above; null
    // (an invalid-parameter error) otherwise.
    static PxVehicleWheelsSimData* allocate(uint32_t wheelCount);
    void free();
    uint32_t getNbWheels() const { return m_WheelCount; }
    void enableWheel(uint32_t wheel);
    void disableWheel(uint32_t wheel);
    bool getIsWheelDisabled(uint32_t wheel) const;
    // Copies wheel `from` of the other data into wheel `to`.
    void copy(const PxVehicleWheelsSimData& other, uint32_t from, uint32_t to);
    // Sub-steps below and above a forward speed; counts of 1 to 255.
    void setSubStepCount(float thresholdSpeed, uint32_t stepsBelow, uint32_t stepsAbove);
    float getSubStepThreshold() const { return m_SubStepThreshold; }
    uint32_t getSubStepsBelow() const { return m_SubStepsBelow; }
    uint32_t getSubStepsAbove() const { return m_SubStepsAbove; }
    // Above 0.
    void setMinLongSlipDenominator(float denominator);
    float getMinLongSlipDenominator() const { return m_MinLongSlipDenominator; }
    void setTireLoadFilterData(const PxVehicleTireLoadFilterData& data);
    const PxVehicleTireLoadFilterData& getTireLoadFilterData() const { return m_TireLoadFilter; }

    void setSuspensionData(uint32_t wheel, const PxVehicleSuspensionData& data);
    const PxVehicleSuspensionData& getSuspensionData(uint32_t wheel) const;
    void setWheelData(uint32_t wheel, const PxVehicleWheelData& data);
    const PxVehicleWheelData& getWheelData(uint32_t wheel) const;
    void setTireData(uint32_t wheel, const PxVehicleTireData& data);
    const PxVehicleTireData& getTireData(uint32_t wheel) const;
    void setSuspTravelDirection(uint32_t wheel, const PxVec3& direction);
    const PxVec3& getSuspTravelDirection(uint32_t wheel) const;
    // Relative to the centre of mass.
    void setWheelCentreOffset(uint32_t wheel, const PxVec3& offset);
    const PxVec3& getWheelCentreOffset(uint32_t wheel) const;
    void setSuspForceAppPointOffset(uint32_t wheel, const PxVec3& offset);
    const PxVec3& getSuspForceAppPointOffset(uint32_t wheel) const;
    void setTireForceAppPointOffset(uint32_t wheel, const PxVec3& offset);
    const PxVec3& getTireForceAppPointOffset(uint32_t wheel) const;
    // The actor's shape that shows the wheel, or −1 for none.
    void setWheelShapeMapping(uint32_t wheel, int32_t shapeIndex);
    int32_t getWheelShapeMapping(uint32_t wheel) const;
    void setSceneQueryFilterData(uint32_t wheel, const PxFilterData& data);
    const PxFilterData& getSceneQueryFilterData(uint32_t wheel) const;

    // What one wheel holds.
    struct Wheel
    {
        PxVehicleSuspensionData suspension;
        PxVehicleWheelData wheel;
        PxVehicleTireData tire;
        PxVec3 travelDirection = PxVec3(0.0f, -1.0f, 0.0f);
        PxVec3 centreOffset;
        PxVec3 suspensionForceOffset;
        PxVec3 tireForceOffset;
        PxFilterData filterData;
        int32_t shapeMapping = -1;
        bool disabled = false;
    };

private:
    friend class PxVehicleNoDrive;
    bool Check(uint32_t wheel, const char* call) const;
    Wheel m_Wheels[PX_MAX_NB_WHEELS];
    uint32_t m_WheelCount = 0;
    float m_SubStepThreshold = 5.0f;
    uint32_t m_SubStepsBelow = 3;
    uint32_t m_SubStepsAbove = 1;
    float m_MinLongSlipDenominator = 4.0f;
    PxVehicleTireLoadFilterData m_TireLoadFilter;
};

// The mass each of count suspension points carries so that the vehicle rests
// level: one point carries everything, two split it by the lever rule along
// the line between them, three balance the moments about the centre of mass
// in the two axes across gravity (axis 0, 1 or 2), and more take the balanced
// share closest to equal. A layout the centre of mass lies outside of gives
// negative masses. A count of 0 or above PX_MAX_NB_WHEELS, a missing array, an
// axis above 2 or a value that is not finite is refused (an invalid-parameter
// error) and leaves the masses as they were.
void PxVehicleComputeSprungMasses(uint32_t count, const PxVec3* coordinates, const PxVec3& centreOfMass, float totalMass,
                                  uint32_t gravityDirection, float* sprungMasses);

// The tire model a vehicle calls once per wheel and sub-step: from the wheel's
// shader data, the friction of its surface, its slips (longitudinal, lateral),
// camber, spin speed, radius (and its inverse), the rest load, the load over
// the rest load, the load and gravity (and its inverse), it answers the torque
// on the wheel, the longitudinal and lateral tire forces and the aligning
// moment.
typedef void (*PxVehicleComputeTireForce)(const void* shaderData, float tireFriction, float longSlip, float latSlip, float camber,
                                          float wheelOmega, float wheelRadius, float recipWheelRadius, float restTireLoad,
                                          float normalisedTireLoad, float tireLoad, float gravity, float recipGravity, float& wheelTorque,
                                          float& tireLongForceMag, float& tireLatForceMag, float& tireAlignMoment);

// What a vehicle reports of one wheel after its update.
struct PxWheelQueryResult
{
    PxVec3 suspLineStart;
    PxVec3 suspLineDir;
    float suspLineLength = 0.0f;
    bool isInAir = true;
    PxShape* tireContactShape = nullptr;
    uint32_t tireSurfaceType = 0xFFFFFFFFu;
    PxVec3 tireContactPoint;
    PxVec3 tireContactNormal;
    float tireFriction = 0.0f;
    float suspJounce = 0.0f;
    float suspSpringForce = 0.0f;
    PxVec3 tireLongitudinalDir;
    PxVec3 tireLateralDir;
    float longitudinalSlip = 0.0f;
    float lateralSlip = 0.0f;
    float steerAngle = 0.0f;
    PxTransform localPose;
};

// A vehicle's per-wheel state: each wheel's user data, spin speed and angle,
// and the tire model with its per-wheel data.
class PxVehicleWheelsDynData
{
public:
    void setUserData(uint32_t wheel, void* data);
    void* getUserData(uint32_t wheel) const;
    void setTireForceShaderFunction(PxVehicleComputeTireForce shader) { m_TireShader = shader; }
    PxVehicleComputeTireForce getTireForceShaderFunction() const { return m_TireShader; }
    void setTireForceShaderData(uint32_t wheel, const void* data);
    const void* getTireForceShaderData(uint32_t wheel) const;
    // Refuse values that are not finite.
    void setWheelRotationSpeed(uint32_t wheel, float speed);
    float getWheelRotationSpeed(uint32_t wheel) const;
    void setWheelRotationAngle(uint32_t wheel, float angle);
    float getWheelRotationAngle(uint32_t wheel) const;
    // Every wheel still, unturned.
    void setToRestState();

private:
    friend class PxVehicleNoDrive;
    bool Check(uint32_t wheel, const char* call) const;
    struct Wheel
    {
        void* userData = nullptr;
        const void* shaderData = nullptr;
        float rotationSpeed = 0.0f;
        float rotationAngle = 0.0f;
    };
    Wheel m_Wheels[PX_MAX_NB_WHEELS];
    uint32_t m_WheelCount = 0;
    PxVehicleComputeTireForce m_TireShader = nullptr;
};

// A vehicle whose every wheel is driven, braked and steered on its own, on a
// dynamic actor of the scene.
class PxVehicleNoDrive
{
public:
    // 1 to PX_MAX_NB_WHEELS wheels; null (an invalid-parameter error)
    // otherwise.
    static PxVehicleNoDrive* allocate(uint32_t wheelCount);
    void free();
    // Takes a copy of the wheels' data (with as many wheels) and the actor the
    // forces go to; false (an invalid-parameter error) for a missing actor or
    // a wheel count that differs.
    bool setup(PxPhysics* physics, PxRigidDynamic* actor, const PxVehicleWheelsSimData& wheelsData);
    // Every wheel still, no torque, no steer.
    void setToRestState();

    // Refuse a wheel out of range or a value that is not finite.
    void setDriveTorque(uint32_t wheel, float torque);
    float getDriveTorque(uint32_t wheel) const;
    void setBrakeTorque(uint32_t wheel, float torque);
    float getBrakeTorque(uint32_t wheel) const;
    void setSteerAngle(uint32_t wheel, float angle);
    float getSteerAngle(uint32_t wheel) const;

    PxRigidDynamic* getRigidDynamicActor() const { return m_Actor; }
    uint32_t getNbWheels() const { return m_WheelCount; }

    PxVehicleWheelsSimData mWheelsSimData;
    PxVehicleWheelsDynData mWheelsDynData;

private:
    friend void PxVehicleSuspensionRaycasts(PxBatchQuery*, uint32_t, PxVehicleNoDrive**, uint32_t, PxRaycastResult*, const bool*);
    friend void PxVehicleUpdates(float, const PxVec3&, const PxVehicleSurfaceToTireFrictions&, uint32_t, PxVehicleNoDrive**,
                                 PxVehicleWheelQueryResult*, void*);
    bool Check(uint32_t wheel, const char* call) const;
    // The last suspension casts, one per wheel; null before the first.
    const PxRaycastResult* m_SuspensionResults = nullptr;
    PxRigidDynamic* m_Actor = nullptr;
    uint32_t m_WheelCount = 0;
    float m_DriveTorque[PX_MAX_NB_WHEELS] = {};
    float m_BrakeTorque[PX_MAX_NB_WHEELS] = {};
    float m_SteerAngle[PX_MAX_NB_WHEELS] = {};
};

// Casts one suspension ray per enabled wheel of every vehicle (those whose
// entry of vehiclesToRaycast is true, or all without it) through the batch,
// from the top of the tire at full compression to its bottom at full droop,
// with the wheel's query filter data. The results must be the batch's own
// buffer, with an entry for every wheel (disabled ones included); a vehicle
// they have no room for casts nothing and is in the air (an
// invalid-parameter error).
void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, uint32_t nbVehicles, PxVehicleNoDrive** vehicles, uint32_t nbSceneQueryResults,
                                 PxRaycastResult* sceneQueryResults, const bool* vehiclesToRaycast = nullptr);

// Advances every vehicle by the time step, in the sub-steps its forward
// speed asks for: each wheel's suspension force (the sprung mass under
// gravity, plus the spring over the jounce from rest, plus the damper over
// the compression speed; never pulling), the slips (the longitudinal one over
// at least the minimum denominator), the installed tire model with the
// wheel's shader data and its surface's friction, the wheel's spin and
// angle, and the velocity changes of the forces on the body's actor. Fills
// each vehicle's wheel reports. Vehicles without an actor in a scene, on a
// kinematic or sleeping actor, are left as they are; a time step that is
// not finite or not above 0 is refused (an invalid-parameter error).
void PxVehicleUpdates(float timestep, const PxVec3& gravity, const PxVehicleSurfaceToTireFrictions& frictionPairs, uint32_t nbVehicles,
                      PxVehicleNoDrive** vehicles, PxVehicleWheelQueryResult* vehicleWheelQueryResults, void* concurrentUpdates = nullptr);

} // namespace physx
