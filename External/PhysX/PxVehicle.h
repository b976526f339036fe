// What the vehicle library keeps beside a scene: the friction of each tire
// type on each surface type, and where each vehicle's wheels report to.
#pragma once

#include <cstdint>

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
} // namespace physx
