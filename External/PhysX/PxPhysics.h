// The physics object: the factory of scenes, materials and actors, one per
// foundation. Releasing it releases everything it made that is still alive.
#pragma once

#include <cstdint>

#include "External/PhysX/PxMathTypes.h"
#include "External/PhysX/PxTolerancesScale.h"

namespace physx
{
class PxFoundation;
class PxCloth;
class PxClothFabric;
struct PxClothParticle;
class PxConvexMesh;
class PxHeightField;
class PxInputStream;
class PxTriangleMesh;
class PxHeightFieldDesc;
class PxMaterial;
class PxProfileZoneManager;
class PxRigidDynamic;
class PxRigidStatic;
class PxScene;
class PxSceneDesc;

class PxPhysics
{
public:
    // At most this many materials exist at once.
    static const uint32_t kMaxMaterialCount = 65535;

    virtual void release() = 0;
    virtual PxFoundation& getFoundation() = 0;
    virtual const PxTolerancesScale& getTolerancesScale() const = 0;

    // Null (an invalid-parameter error) for a description that is not valid.
    virtual PxScene* createScene(const PxSceneDesc& desc) = 0;
    virtual uint32_t getNbScenes() const = 0;

    // A new material takes the lowest free index; null with an
    // invalid-operation error when kMaxMaterialCount exist, and with an
    // invalid-parameter error for values the material's setters refuse.
    virtual PxMaterial* createMaterial(float staticFriction, float dynamicFriction, float restitution) = 0;
    virtual uint32_t getNbMaterials() const = 0;
    // Writes up to size materials, in index order from the start-th existing
    // one, into buffer; returns how many it wrote.
    virtual uint32_t getMaterials(PxMaterial** buffer, uint32_t size, uint32_t start = 0) const = 0;

    // A static actor at the pose, in no scene yet; null for a pose that is
    // not valid.
    virtual PxRigidStatic* createRigidStatic(const PxTransform& pose) = 0;
    // A dynamic actor at the pose (mass 1, inertia (1, 1, 1), its mass frame
    // at the origin), in no scene yet; null for a pose that is not valid.
    virtual PxRigidDynamic* createRigidDynamic(const PxTransform& pose) = 0;
    // A cloth of the fabric's particles at the pose, in no scene yet; null
    // (with an error) unless cloth is registered, the pose is valid and
    // every particle finite. The flags are PxClothFlags.
    virtual PxCloth* createCloth(const PxTransform& pose, PxClothFabric& fabric, const PxClothParticle* particles, uint32_t flags) = 0;
    // A height field from its description (samples copied); null with an
    // error when height fields are not registered or the description is
    // not valid.
    virtual PxHeightField* createHeightField(const PxHeightFieldDesc& desc) = 0;
    // A mesh from cooked bytes: null (with an error) for bytes that are not
    // a whole, consistent cooked mesh of the kind. Safe on any thread.
    virtual PxConvexMesh* createConvexMesh(PxInputStream& stream) = 0;
    virtual PxTriangleMesh* createTriangleMesh(PxInputStream& stream) = 0;
    // The meshes alive (held by their creator or a shape).
    virtual uint32_t getNbConvexMeshes() const = 0;
    virtual uint32_t getNbTriangleMeshes() const = 0;

protected:
    virtual ~PxPhysics() {}
};

// The physics object of the foundation for the tolerances scale; null with an
// error for another version, an invalid scale, or while one exists. The kit
// keeps no record of outstanding allocations and no profile zones here: the
// last two arguments must be false and null.
PxPhysics* PxCreateBasePhysics(uint32_t version, PxFoundation& foundation, const PxTolerancesScale& scale,
                               bool trackOutstandingAllocations = false, PxProfileZoneManager* profileZoneManager = nullptr);

// The optional parts a physics object can take on; each is noted on it.
void PxRegisterArticulations(PxPhysics& physics);
void PxRegisterHeightFields(PxPhysics& physics);
void PxRegisterCloth(PxPhysics& physics);
void PxRegisterParticles(PxPhysics& physics);

// The extensions library (joints, mass helpers); false when it cannot start.
bool PxInitExtensions(PxPhysics& physics);
void PxCloseExtensions();
// The vehicle library; false when it cannot start.
bool PxInitVehicleSDK(PxPhysics& physics);
void PxCloseVehicleSDK();
} // namespace physx
