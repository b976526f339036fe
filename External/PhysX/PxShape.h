// A shape: one geometry with its materials, flags, filter data, offsets and
// pose on the actor that made it.
#pragma once

#include <cstdint>

#include "External/PhysX/PxFiltering.h"
#include "External/PhysX/PxGeometry.h"
#include "External/PhysX/PxMathTypes.h"

namespace physx
{
class PxMaterial;
class PxRigidActor;

struct PxShapeFlag
{
    enum Enum
    {
        // Takes part in contacts.
        eSIMULATION_SHAPE = 1 << 0,
        // Answers scene queries.
        eSCENE_QUERY_SHAPE = 1 << 1,
        // Reports overlaps instead of colliding (never with eSIMULATION_SHAPE).
        eTRIGGER_SHAPE = 1 << 2,
        eVISUALIZATION = 1 << 3
    };
};
typedef uint32_t PxShapeFlags;

// Setters refuse values that are not finite or out of range (an
// invalid-parameter error, the shape unchanged).
class PxShape
{
public:
    virtual PxRigidActor* getActor() const = 0;

    virtual PxGeometryType::Enum getGeometryType() const = 0;
    virtual PxGeometryHolder getGeometry() const = 0;
    // False when the shape holds another kind of geometry.
    virtual bool getBoxGeometry(PxBoxGeometry& geometry) const = 0;
    virtual bool getSphereGeometry(PxSphereGeometry& geometry) const = 0;
    virtual bool getCapsuleGeometry(PxCapsuleGeometry& geometry) const = 0;
    virtual bool getConvexMeshGeometry(PxConvexMeshGeometry& geometry) const = 0;
    virtual bool getTriangleMeshGeometry(PxTriangleMeshGeometry& geometry) const = 0;
    // Only a geometry of the shape's own kind.
    virtual void setGeometry(const PxGeometry& geometry) = 0;

    virtual PxTransform getLocalPose() const = 0;
    virtual void setLocalPose(const PxTransform& pose) = 0;

    virtual PxShapeFlags getFlags() const = 0;
    virtual void setFlags(PxShapeFlags flags) = 0;
    virtual void setFlag(PxShapeFlag::Enum flag, bool value) = 0;

    virtual PxFilterData getSimulationFilterData() const = 0;
    virtual void setSimulationFilterData(const PxFilterData& data) = 0;
    virtual PxFilterData getQueryFilterData() const = 0;
    virtual void setQueryFilterData(const PxFilterData& data) = 0;

    virtual void setMaterials(PxMaterial* const* materials, uint16_t count) = 0;
    virtual uint16_t getNbMaterials() const = 0;
    virtual uint32_t getMaterials(PxMaterial** buffer, uint32_t size) const = 0;

    // The contact offset must exceed the rest offset.
    virtual void setContactOffset(float offset) = 0;
    virtual float getContactOffset() const = 0;
    virtual void setRestOffset(float offset) = 0;
    virtual float getRestOffset() const = 0;

    void* userData = nullptr;

protected:
    virtual ~PxShape() {}
};
} // namespace physx
