// The extensions' helpers: mass and inertia of a body from its shapes, and
// queries against one geometry with no scene.
#pragma once

#include <cstdint>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxGeometry.h"
#include "External/PhysX/PxMathTypes.h"
#include "External/PhysX/PxQueryFiltering.h"
#include "External/PhysX/PxQueryHits.h"

namespace physx
{
class PxRigidBody;
class PxScene;

struct PxHitFlag
{
    enum Enum
    {
        ePOSITION = 1 << 0,
        eNORMAL = 1 << 1,
        eDISTANCE = 1 << 2,
        eUV = 1 << 3,
        // Meshes are hit from both sides.
        eMESH_BOTH_SIDES = 1 << 7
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
    // Every scene-query shape of the body swept from its pose through the
    // body's scene: the closest blocking hit (and the index of the shape
    // that made it) ...
    static bool linearSweepSingle(PxRigidBody& body, PxScene& scene, const PxVec3& unitDir, float distance, PxHitFlags outputFlags,
                                  PxSweepHit& closestHit, uint32_t& shapeIndex, const PxQueryFilterData& filterData = PxQueryFilterData(),
                                  PxQueryFilterCallback* filterCall = nullptr);
    // ... or the touches of all the shapes, at most touchCapacity of them
    // (overflow set when more were found), and the closest blocking hit;
    // returns the number of touches written, -1 when the body has no scene.
    static int32_t linearSweepMultiple(PxRigidBody& body, PxScene& scene, const PxVec3& unitDir, float distance, PxHitFlags outputFlags,
                                       PxSweepHit* touches, uint32_t* touchShapeIndices, uint32_t touchCapacity, PxSweepHit& block,
                                       int32_t& blockShapeIndex, bool& overflow, const PxQueryFilterData& filterData = PxQueryFilterData(),
                                       PxQueryFilterCallback* filterCall = nullptr);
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
