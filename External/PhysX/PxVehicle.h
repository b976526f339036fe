// What the vehicle library keeps beside a scene: the friction of each tire
// type on each surface type, and where each vehicle's wheels report to.
#pragma once

#include <cstdint>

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
