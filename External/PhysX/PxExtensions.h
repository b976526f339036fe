// The extensions' helpers: mass and inertia of a body from its shapes, and
// queries against one geometry with no scene.
#pragma once

#include <cstdint>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxGeometry.h"
#include "External/PhysX/PxMathTypes.h"
#include "External/PhysX/PxQueryHits.h"

namespace physx
{
class PxRigidBody;

struct PxHitFlag
{
    enum Enum
    {
        ePOSITION = 1 << 0,
        eNORMAL = 1 << 1,
        eDISTANCE = 1 << 2,
        eUV = 1 << 3
    };
};

class PxRigidBodyExt
{
public:
    // The centre of mass, the principal axes and moments of the body's shapes
    // (the simulation shapes only, unless includeNonSimShapes) at the given
    // density; the mass is the shapes' mass. With massLocalPose, the centre of
    // mass is put there instead. False for a density that is not finite and
    // above zero, or when no shape counts (the mass is then 1 at the origin,
    // inertia (1, 1, 1)).
    static bool updateMassAndInertia(PxRigidBody& body, float density, const PxVec3* massLocalPose = nullptr,
                                     bool includeNonSimShapes = false);
    // As updateMassAndInertia, scaled to the given total mass.
    static bool setMassAndUpdateInertia(PxRigidBody& body, float mass, const PxVec3* massLocalPose = nullptr,
                                        bool includeNonSimShapes = false);
    // The force at a world position: the force at the centre of mass and the
    // torque of its lever, in the same mode.
    static void addForceAtPos(PxRigidBody& body, const PxVec3& force, const PxVec3& position, PxForceMode::Enum mode = PxForceMode::eFORCE,
                              bool wakeup = true);
    // The same with the force and the position in the actor's frame.
    static void addLocalForceAtLocalPos(PxRigidBody& body, const PxVec3& force, const PxVec3& position,
                                        PxForceMode::Enum mode = PxForceMode::eFORCE, bool wakeup = true);
    // The velocity of the body's material at a world position.
    static PxVec3 getVelocityAtPos(const PxRigidBody& body, const PxVec3& position);
};

class PxGeometryQuery
{
public:
    // The world box of the geometry at the pose, its extents times inflation.
    static PxBounds3 getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, float inflation = 1.01f);
    // Hits of the ray (origin, unit direction) up to maxDist, at most maxHits
    // of them (one here: the nearest). A ray starting inside the geometry
    // hits at distance 0. Returns the number of hits written.
    static uint32_t raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry, const PxTransform& pose, float maxDist,
                            uint32_t hitFlags, uint32_t maxHits, PxRaycastHit* rayHits, bool anyHit = false);
};
} // namespace physx
