// The kit's cloth: a sheet of particles held by distance constraints (a
// fabric), simulated in the particles' own frame by a position-based solver
// of the layer's own. A cloth lives in a scene of its own kind of actors; the
// scene steps each cloth as a task of its own.
#pragma once

#include <cstdint>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxFiltering.h"
#include "External/PhysX/PxHeightField.h"
#include "External/PhysX/PxMathTypes.h"
#include "External/PhysX/PxMeshes.h"

namespace physx
{
class PxPhysics;

// A particle: its position in the cloth's frame and its inverse weight (0
// pins it to where the cloth's frame carries it).
struct PxClothParticle
{
    PxClothParticle() : invWeight(0.0f) {}
    PxClothParticle(const PxVec3& position, float inverseWeight) : pos(position), invWeight(inverseWeight) {}
    PxVec3 pos;
    float invWeight;
};
static_assert(sizeof(PxClothParticle) == 16, "particles are handed over as four floats");

// A sphere around a position: a motion constraint keeps its particle inside,
// a separation constraint outside. A radius that is not finite, or a centre
// that is not, constrains nothing.
struct PxClothParticleMotionConstraint
{
    PxVec3 pos;
    float radius = 0.0f;
};
struct PxClothParticleSeparationConstraint
{
    PxVec3 pos;
    float radius = 0.0f;
};
// A collision sphere in the cloth's frame.
struct PxClothCollisionSphere
{
    PxClothCollisionSphere() {}
    PxClothCollisionSphere(const PxVec3& position, float radius_) : pos(position), radius(radius_) {}
    PxVec3 pos;
    float radius = 0.0f;
};

// The mesh a fabric is cooked from: points (the first three floats of each
// are the position), their inverse masses, and triangles; 16-bit indices
// with PxMeshFlag::e16_BIT_INDICES (PxMeshes.h), else 32-bit.
class PxClothMeshDesc
{
public:
    PxBoundedData points;
    PxStridedData invMasses;
    PxBoundedData triangles;
    PxBoundedData quads;
    uint16_t flags = 0;

    bool isValid() const;
};

// The kinds of constraint a fabric holds, one phase each.
struct PxClothFabricPhaseType
{
    enum Enum
    {
        eINVALID = 0,
        // Edges running along the gravity direction more than across it.
        eVERTICAL = 1,
        // The other edges.
        eHORIZONTAL = 2,
        // Between the far corners of two triangles that share an edge.
        eBENDING = 3,
        eSHEARING = 4,
        eCOUNT = 5
    };
};

// The cooked constraints of a mesh: per phase the particle pairs and their
// rest lengths, and each free particle's tether to its nearest pinned one.
class PxClothFabric
{
public:
    virtual void release() = 0;
    virtual uint32_t getNbParticles() const = 0;
    // The number of phases that hold at least one constraint, and each one's type.
    virtual uint32_t getNbPhases() const = 0;
    virtual PxClothFabricPhaseType::Enum getPhaseType(uint32_t phase) const = 0;
    // The constraints of all phases of the type.
    virtual uint32_t getNbConstraints(PxClothFabricPhaseType::Enum type) const = 0;
    virtual uint32_t getNbTethers() const = 0;

protected:
    virtual ~PxClothFabric() {}
};

// Cooks a fabric: null (with an invalid-parameter error) for a description
// that is not valid. Tethers run along the mesh's edges with geodesic tethers,
// else straight.
PxClothFabric* PxClothFabricCreate(PxPhysics& physics, const PxClothMeshDesc& desc, const PxVec3& gravityDir,
                                   bool useGeodesicTether = true);

struct PxClothFlag
{
    enum Enum
    {
        // Particles are tested along their motion against spheres and capsules.
        eSWEPT_CONTACT = 1 << 2
    };
};
typedef uint32_t PxClothFlags;

// How a phase's constraints act: a length between compressionLimit and
// stretchLimit times the rest length is left alone; outside it the
// constraint pulls back by its stiffness (0 … 1) per solver iteration.
struct PxClothStretchConfig
{
    PxClothStretchConfig(float stiffness_ = 1.0f) : stiffness(stiffness_) {}
    float stiffness;
    float stiffnessMultiplier = 1.0f;
    float compressionLimit = 1.0f;
    float stretchLimit = 1.0f;
};
// A tether pulls its particle back once it is farther than stretchLimit
// times the tether's length from its anchor.
struct PxClothTetherConfig
{
    PxClothTetherConfig(float stiffness_ = 1.0f, float stretchLimit_ = 1.0f) : stiffness(stiffness_), stretchLimit(stretchLimit_) {}
    float stiffness;
    float stretchLimit;
};

// The particles while they are locked: current and previous positions
// (previous = current - velocity × the last iteration's length).
class PxClothParticleData
{
public:
    PxClothParticle* particles = nullptr;
    PxClothParticle* previousParticles = nullptr;
    virtual void unlock() = 0;

protected:
    virtual ~PxClothParticleData() {}
};

struct PxDataAccessFlag
{
    enum Enum
    {
        eREADABLE = 1 << 0
    };
};

// Every value is checked: one that is not finite or out of range is refused
// with an invalid-parameter error and the cloth stays as it was. Changes are
// refused while the cloth's scene steps.
class PxCloth : public PxActor
{
public:
    virtual PxClothFabric* getFabric() const = 0;
    virtual uint32_t getNbParticles() const = 0;

    // The pose of the cloth's frame. The global pose is where the frame is;
    // the target pose where it goes over the next step, and the solver
    // carries the particles with the frame's motion as the inertia scale
    // says. setGlobalPose moves both without inertia.
    virtual void setGlobalPose(const PxTransform& pose) = 0;
    virtual PxTransform getGlobalPose() const = 0;
    virtual void setTargetPose(const PxTransform& pose) = 0;
    // Makes the frame's next motion start at the target pose: no inertia
    // from the change since the last step.
    virtual void clearInterpolation() = 0;
    // Current and (when given, else the current) previous particles, one per
    // fabric particle.
    virtual void setParticles(const PxClothParticle* currentParticles, const PxClothParticle* previousParticles) = 0;
    // The particles for reading until unlock; null while the scene steps.
    virtual PxClothParticleData* lockParticleData(uint32_t flags = PxDataAccessFlag::eREADABLE) = 0;

    virtual void setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config) = 0;
    virtual PxClothStretchConfig getStretchConfig(PxClothFabricPhaseType::Enum type) const = 0;
    virtual void setTetherConfig(const PxClothTetherConfig& config) = 0;
    virtual PxClothTetherConfig getTetherConfig() const = 0;
    // Velocity lost per second on each axis, 0 … 1.
    virtual void setDampingCoefficient(const PxVec3& damping) = 0;
    virtual PxVec3 getDampingCoefficient() const = 0;
    virtual void setFrictionCoefficient(float friction) = 0;
    virtual float getFrictionCoefficient() const = 0;
    virtual void setCollisionMassScale(float scale) = 0;
    virtual float getCollisionMassScale() const = 0;
    // How much of the frame's motion the particles feel (0 none, 1 all).
    virtual void setInertiaScale(float scale) = 0;
    virtual float getInertiaScale() const = 0;
    // Solver iterations per second (at least one per step).
    virtual void setSolverFrequency(float frequency) = 0;
    virtual float getSolverFrequency() const = 0;
    virtual void setSleepLinearVelocity(float velocity) = 0;
    virtual float getSleepLinearVelocity() const = 0;
    virtual void setClothFlag(PxClothFlag::Enum flag, bool value) = 0;
    virtual PxClothFlags getClothFlags() const = 0;
    // An acceleration on every free particle, in world space.
    virtual void setExternalAcceleration(const PxVec3& acceleration) = 0;
    virtual PxVec3 getExternalAcceleration() const = 0;

    // One per particle, or null to remove them.
    virtual void setMotionConstraints(const PxClothParticleMotionConstraint* constraints) = 0;
    virtual uint32_t getNbMotionConstraints() const = 0;
    virtual bool getMotionConstraints(PxClothParticleMotionConstraint* constraints) const = 0;
    virtual void setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints) = 0;
    virtual uint32_t getNbSeparationConstraints() const = 0;
    virtual bool getSeparationConstraints(PxClothParticleSeparationConstraint* constraints) const = 0;

    // Replaces the spheres (at most kMaxCollisionSpheres) and drops the capsules.
    virtual void setCollisionSpheres(const PxClothCollisionSphere* spheres, uint32_t count) = 0;
    virtual uint32_t getNbCollisionSpheres() const = 0;
    virtual void getCollisionData(PxClothCollisionSphere* spheres, uint32_t* capsulePairs) const = 0;
    // A capsule spanned between two spheres; refused for an index past the spheres.
    virtual void addCollisionCapsule(uint32_t first, uint32_t second) = 0;
    virtual uint32_t getNbCollisionCapsules() const = 0;
    static const uint32_t kMaxCollisionSpheres = 32;

    // Extra collision points, each a weighted sum of three particles: four
    // indices per point (three particles, then the weight's row in the table).
    virtual void setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const PxVec3* weights) = 0;
    virtual uint32_t getNbVirtualParticles() const = 0;

    // The box around the particles in world space, grown by the factor about
    // its centre.
    virtual PxBounds3 getWorldBounds(float inflation = 1.01f) const = 0;

    virtual void wakeUp() = 0;
    virtual void putToSleep() = 0;
    virtual bool isSleeping() const = 0;

protected:
    ~PxCloth() override {}
};

// The default filter shader: every pair resolves its contacts, a pair with
// a trigger only reports.
PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                              PxFilterObjectAttributes attributes1, PxFilterData filterData1, PxPairFlags& pairFlags,
                                              const void* constantBlock, uint32_t constantBlockSize);
} // namespace physx
