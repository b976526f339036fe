// The records scene queries answer with.
#pragma once

#include <cstdint>

#include "External/PhysX/PxMathTypes.h"

namespace physx
{
class PxRigidActor;
class PxShape;

// What a query filter makes of a shape.
struct PxQueryHitType
{
    enum Enum
    {
        // Not a hit.
        eNONE = 0,
        // A hit that does not end the query.
        eTOUCH = 1,
        // A hit that ends the query at its distance.
        eBLOCK = 2
    };
};

// Which parts of a hit a query fills, as bits.
typedef uint32_t PxHitFlags;

// What every hit has: the shape, its actor and, for meshes, the triangle.
struct PxQueryHit
{
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    // The triangle of a mesh shape, else 0xFFFFFFFF.
    uint32_t faceIndex = 0xFFFFFFFFu;
};

// A hit with a place along the query.
struct PxLocationHit : PxQueryHit
{
    PxVec3 position;
    PxVec3 normal;
    float distance = 0.0f;
};

struct PxRaycastHit : PxLocationHit
{
    // Barycentric coordinates of the hit on its triangle.
    float u = 0.0f;
    float v = 0.0f;
};

struct PxSweepHit : PxLocationHit
{
};

struct PxOverlapHit : PxQueryHit
{
};

} // namespace physx
