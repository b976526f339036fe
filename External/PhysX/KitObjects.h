// The kit's objects behind their interfaces, for the kit's own files (and
// the kit's tests, which look at what the simulation library was given).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <LinearMath/btAlignedObjectArray.h>
#include <LinearMath/btHashMap.h>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxBatchQuery.h"
#include "External/PhysX/PxCloth.h"
#include "External/PhysX/PxHeightField.h"
#include "External/PhysX/PxJoint.h"
#include "External/PhysX/PxMaterial.h"
#include "External/PhysX/PxMeshes.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxSimulationEventCallback.h"
#include "External/PhysX/PxTask.h"

class btBroadphaseInterface;
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btRigidBody;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;

class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

namespace physx
{
class KitPhysics;
class KitScene;
class KitCloth;

// The parts registered on a physics object.
enum KitRegisteredPart : uint32_t
{
    kKitArticulations = 1 << 0,
    kKitHeightFields = 1 << 1,
    kKitCloth = 1 << 2,
    kKitParticles = 1 << 3,
};

class KitMaterial final : public PxMaterial
{
public:
    KitMaterial(KitPhysics& physics, uint32_t index, float staticFriction, float dynamicFriction, float restitution);

    void release() override;
    void setDynamicFriction(float value) override;
    float getDynamicFriction() const override { return m_DynamicFriction; }
    void setStaticFriction(float value) override;
    float getStaticFriction() const override { return m_StaticFriction; }
    void setRestitution(float value) override;
    float getRestitution() const override { return m_Restitution; }
    void setFrictionCombineMode(PxCombineMode::Enum mode) override;
    PxCombineMode::Enum getFrictionCombineMode() const override { return m_FrictionCombine; }
    void setRestitutionCombineMode(PxCombineMode::Enum mode) override;
    PxCombineMode::Enum getRestitutionCombineMode() const override { return m_RestitutionCombine; }

    uint32_t GetIndex() const { return m_Index; }
    // Whether the kit takes the values (and reports when it does not).
    static bool AreValidValues(float staticFriction, float dynamicFriction, float restitution);

    ~KitMaterial() override {}

private:
    KitPhysics& m_Physics;
    uint32_t m_Index;
    float m_StaticFriction;
    float m_DynamicFriction;
    float m_Restitution;
    PxCombineMode::Enum m_FrictionCombine;
    PxCombineMode::Enum m_RestitutionCombine;
};

// A height field's heights, kept in the library's order: sample (row,
// column) at column × rows + row. Held by its creator and by every shape
// made from it.
class KitHeightField final : public PxHeightField
{
public:
    // Null with an error for a description that is not valid.
    static KitHeightField* Create(const PxHeightFieldDesc& desc);

    void release() override { RemoveUser(); }
    uint32_t getNbRows() const override { return m_Rows; }
    uint32_t getNbColumns() const override { return m_Columns; }
    int16_t getSampleHeight(uint32_t row, uint32_t column) const override;
    float getThickness() const override { return m_Thickness; }
    float getConvexEdgeThreshold() const override { return m_ConvexEdgeThreshold; }
    bool getTessellationFlag() const override { return m_Tessellation; }

    void AddUser() { m_Users.fetch_add(1); }
    void RemoveUser();
    const int16_t* Heights() const { return m_Heights; }
    int16_t MinHeight() const { return m_MinHeight; }
    int16_t MaxHeight() const { return m_MaxHeight; }

    KitHeightField() {}
    ~KitHeightField() override;

private:
    std::atomic<int> m_Users{1};
    uint32_t m_Rows = 0;
    uint32_t m_Columns = 0;
    int16_t* m_Heights = nullptr;
    int16_t m_MinHeight = 0;
    int16_t m_MaxHeight = 0;
    float m_Thickness = 0.0f;
    float m_ConvexEdgeThreshold = 0.0f;
    bool m_Tessellation = true;
};

// Where the library's height-field shape of the geometry sits in the
// shape's frame: the library centres the shape on its bounds.
PxVec3 KitHeightFieldCentre(const PxHeightFieldGeometry& geometry);
// The library's shape of the geometry (null when it cannot be made).
btCollisionShape* KitBuildHeightFieldShape(const PxHeightFieldGeometry& geometry);
// The nearest hit of a ray given in the geometry's frame, within maxDist.
// `built` is the shape's library shape when the ray meets a shape's geometry.
bool KitRaycastHeightField(const PxHeightFieldGeometry& geometry, const PxVec3& localOrigin, const PxVec3& localDir, float maxDist,
                           float& t, PxVec3& normal, uint32_t& faceIndex, const btCollisionShape* built = nullptr);

// The convex and triangle meshes (KitMeshes.cpp): held by their creator and
// by every shape made from them, listed on the physics object under its
// lock (they are made on any thread).
class KitMeshUsers
{
public:
    explicit KitMeshUsers(KitPhysics& physics);
    virtual ~KitMeshUsers();
    void AddUser() { m_Users.fetch_add(1); }
    void RemoveUser();
    // The last hold given up: the mesh is freed.
    virtual void Free() = 0;
    bool IsConvex() const { return m_Convex; }

    KitLink m_PhysicsLink;

protected:
    KitPhysics& m_Physics;
    std::atomic<int> m_Users{1};
    bool m_Convex = false;
};

class KitConvexMesh final : public PxConvexMesh, public KitMeshUsers
{
public:
    KitConvexMesh(KitPhysics& physics) : KitMeshUsers(physics) { m_Convex = true; }
    ~KitConvexMesh() override;
    void release() override { RemoveUser(); }
    uint32_t getNbVertices() const override { return m_VertexCount; }
    const PxVec3* getVertices() const override { return m_Vertices; }
    void Free() override;

    PxVec3* m_Vertices = nullptr;
    uint32_t m_VertexCount = 0;
    // The hull's face planes: outward unit normal and distance (n . x <= d).
    float* m_Planes = nullptr;
    uint32_t m_PlaneCount = 0;
    PxVec3 m_BoundsMin, m_BoundsMax;
};

class KitTriangleMesh final : public PxTriangleMesh, public KitMeshUsers
{
public:
    KitTriangleMesh(KitPhysics& physics) : KitMeshUsers(physics) {}
    ~KitTriangleMesh() override;
    void release() override { RemoveUser(); }
    uint32_t getNbVertices() const override { return m_VertexCount; }
    const PxVec3* getVertices() const override { return m_Vertices; }
    uint32_t getNbTriangles() const override { return m_TriangleCount; }
    const void* getTriangles() const override { return m_Triangles; }
    PxTriangleMeshFlags getTriangleMeshFlags() const override { return PxTriangleMeshFlag::eHAS_16BIT_TRIANGLE_INDICES; }
    const uint32_t* getTrianglesRemap() const override { return m_Remap; }
    void Free() override;

    PxVec3* m_Vertices = nullptr;
    uint32_t m_VertexCount = 0;
    uint16_t* m_Triangles = nullptr;
    uint32_t m_TriangleCount = 0;
    uint32_t* m_Remap = nullptr;
    PxVec3 m_BoundsMin, m_BoundsMax;
    // The library's tree over the triangles, shared by every shape.
    btTriangleIndexVertexArray* m_Array = nullptr;
    btBvhTriangleMeshShape* m_Tree = nullptr;
};

// Cooking (the cooking object's calls) and reading cooked bytes back.
bool KitCookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream);
bool KitCookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream);
KitConvexMesh* KitReadConvexMesh(KitPhysics& physics, PxInputStream& stream);
KitTriangleMesh* KitReadTriangleMesh(KitPhysics& physics, PxInputStream& stream);
// The library's shapes of the geometries (null when they cannot be made):
// a hull scaled by the mesh scale, and a scaled view of the mesh's tree.
btCollisionShape* KitBuildConvexMeshShape(const PxConvexMeshGeometry& geometry);
btCollisionShape* KitBuildTriangleMeshShape(const PxTriangleMeshGeometry& geometry);
// The scaled bounds of a mesh geometry in its frame.
void KitMeshGeometryBounds(const PxGeometryHolder& geometry, PxVec3& lo, PxVec3& hi);
// The nearest hit of a ray given in the geometry's frame, within maxDist:
// entering a hull (0 from inside), or a triangle's front face with the
// triangle's index and the hit's barycentric u (second vertex) and v (third).
bool KitRaycastConvexMesh(const PxConvexMeshGeometry& geometry, const PxVec3& origin, const PxVec3& dir, float maxDist, float& t,
                          PxVec3& normal);
bool KitRaycastTriangleMesh(const PxTriangleMeshGeometry& geometry, const PxVec3& origin, const PxVec3& dir, float maxDist, float& t,
                            PxVec3& normal, uint32_t& face, float& u, float& v);
// A shape's geometry takes a hold of the mesh or field it uses while it lives.
void KitAddGeometryUser(const PxGeometryHolder& geometry);
void KitRemoveGeometryUser(const PxGeometryHolder& geometry);

class KitRigidCore;

// A shape and its geometry in the simulation library. A simulation shape of
// a dynamic actor is a child of the actor's compound; every other shape
// (static actors', triggers, query-only shapes) is a collision object of its
// own that follows its actor.
class KitShape final : public PxShape
{
public:
    KitShape(KitRigidCore& actor, const PxGeometryHolder& geometry, PxMaterial* material, PxShapeFlags flags);
    ~KitShape() override;

    PxRigidActor* getActor() const override;
    PxGeometryType::Enum getGeometryType() const override { return m_Geometry.getType(); }
    PxGeometryHolder getGeometry() const override { return m_Geometry; }
    bool getBoxGeometry(PxBoxGeometry& geometry) const override;
    bool getSphereGeometry(PxSphereGeometry& geometry) const override;
    bool getCapsuleGeometry(PxCapsuleGeometry& geometry) const override;
    bool getConvexMeshGeometry(PxConvexMeshGeometry& geometry) const override;
    bool getTriangleMeshGeometry(PxTriangleMeshGeometry& geometry) const override;
    void setGeometry(const PxGeometry& geometry) override;
    PxTransform getLocalPose() const override { return m_LocalPose; }
    void setLocalPose(const PxTransform& pose) override;
    PxShapeFlags getFlags() const override { return m_Flags; }
    void setFlags(PxShapeFlags flags) override;
    void setFlag(PxShapeFlag::Enum flag, bool value) override;
    PxFilterData getSimulationFilterData() const override { return m_SimulationFilter; }
    void setSimulationFilterData(const PxFilterData& data) override
    {
        m_SimulationFilter = data;
        ++m_FilterRevision;
    }
    PxFilterData getQueryFilterData() const override { return m_QueryFilter; }
    void setQueryFilterData(const PxFilterData& data) override { m_QueryFilter = data; }
    void setMaterials(PxMaterial* const* materials, uint16_t count) override;
    uint16_t getNbMaterials() const override { return 1; }
    uint32_t getMaterials(PxMaterial** buffer, uint32_t size) const override;
    void setContactOffset(float offset) override;
    float getContactOffset() const override { return m_ContactOffset; }
    void setRestOffset(float offset) override;
    float getRestOffset() const override { return m_RestOffset; }

    // False when the simulation library could not make the geometry.
    bool BuildLibraryShape();
    bool IsCompoundChild() const;
    PxMaterial* GetMaterial() const { return m_Material; }
    // Counts changes that make the shape's pairs go through the filter again.
    uint32_t m_FilterRevision = 0;

    KitRigidCore& m_Actor;
    KitLink m_ActorLink;
    PxGeometryHolder m_Geometry;
    PxTransform m_LocalPose;
    // The library shape's frame in the shape's own (identity but for
    // height fields).
    PxTransform m_LibraryOffset;
    btCollisionShape* m_LibraryShape = nullptr;
    // The shape's own collision object, when it is not a compound child.
    btCollisionObject* m_Object = nullptr;

private:
    PxShapeFlags m_Flags;
    PxFilterData m_SimulationFilter;
    PxFilterData m_QueryFilter;
    PxMaterial* m_Material;
    float m_ContactOffset = 0.02f;
    float m_RestOffset = 0.0f;
};

// What static and dynamic actors share: their shapes, pose, flags, scene and
// what stands for them in the simulation library.
class KitRigidCore
{
public:
    KitRigidCore(KitPhysics& physics, PxRigidActor& self, bool dynamic, const PxTransform& pose);
    ~KitRigidCore();

    PxShape* CreateShape(const PxGeometry& geometry, PxMaterial* const* materials, uint16_t count, PxShapeFlags flags);
    void DetachShape(PxShape& shape);
    uint32_t GetShapes(PxShape** buffer, uint32_t size, uint32_t start) const;
    void SetGlobalPose(const PxTransform& pose, bool autowake);
    void SetActorFlag(PxActorFlag::Enum flag, bool value);
    void Release();

    // Rebuilds the library's objects after the shapes, their kinds or the
    // mass frame changed (out of the world and back when in a scene).
    void SyncLibrary();
    // Places the shapes' own collision objects at the actor's pose.
    void PlaceShapeObjects();
    // An actor added to a scene waits there and enters the world at the
    // scene's next step or look at its world, with its shapes and pose as
    // they are by then: Bullet's broad phase takes it in once.
    void AddToWorld();
    void EnterWorld();
    void RemoveFromWorld();
    void AddBodyToWorld(btDiscreteDynamicsWorld& world, int activationState);
    // The library's transform of the body: the actor's pose at its mass frame.
    void PlaceBody();
    void ApplyMassToLibrary();
    void ApplyGravity();
    bool IsKinematic() const
    {
        return m_Dynamic && (static_cast<const PxRigidDynamic&>(m_Self).getRigidDynamicFlags() & PxRigidDynamicFlag::eKINEMATIC) != 0;
    }
    bool IsSleepingInLibrary() const;

    KitPhysics& m_Physics;
    PxRigidActor& m_Self;
    const bool m_Dynamic;
    KitScene* m_Scene = nullptr;
    // In the physics object's list of actors, and in its scene's.
    KitLink m_PhysicsLink;
    KitLink m_SceneLink;
    KitLink m_Shapes;
    // In its scene's list of actors waiting to enter the world.
    KitLink m_EnteringLink;
    uint32_t m_ShapeCount = 0;
    PxTransform m_Pose;
    PxActorFlags m_ActorFlags = PxActorFlag::eVISUALIZATION;
    bool m_InWorld = false;
    // Counts changes of the shapes (geometry, pose, flags, the set itself),
    // so that the mass helpers can reuse their last result.
    uint64_t m_ShapeRevision = 0;
    // Counts changes of the mass, the mass frame and the inertia tensor.
    uint64_t m_MassRevision = 0;
    struct MassCache
    {
        bool valid = false;
        uint64_t revision = 0;
        // The mass revision once the result was applied: while it holds,
        // the body has the result already.
        uint64_t appliedMassRevision = 0;
        double density = 0.0, totalMass = 0.0;
        bool includeNonSimShapes = false;
        float mass = 0.0f;
        PxTransform frame;
        PxVec3 tensor;
    } m_MassCache;
    // Whether the body went into the world in the kinematic group.
    bool m_BodyFiledKinematic = false;
    // Asleep as the last step's reports said (dynamic actors in a scene).
    bool m_ReportedAsleep = false;

    // Dynamic actors only.
    btRigidBody* m_Body = nullptr;
    btCompoundShape* m_Compound = nullptr;
    PxTransform m_MassFrame;
    // The mass frame the body was last placed at (the body sits at the
    // actor's pose times this).
    PxTransform m_PlacedMassFrame;
    float m_Mass = 1.0f;
    PxVec3 m_Inertia{1.0f, 1.0f, 1.0f};
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
    PxRigidBodyFlags m_BodyFlags = 0;
    bool m_HasTarget = false;
    PxTransform m_Target;
    float m_SleepThreshold = 0.005f;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
    float m_MaxAngularVelocity;
    float m_MaxDepenetrationVelocity;
};

class KitRigidStatic final : public PxRigidStatic
{
public:
    KitRigidStatic(KitPhysics& physics, const PxTransform& pose) : m_Core(physics, *this, false, pose) {}

    void release() override { m_Core.Release(); }
    PxActorTypeFlag::Enum getType() const override { return PxActorTypeFlag::eSTATIC_ACTOR; }
    PxScene* getScene() const override;
    void setActorFlag(PxActorFlag::Enum flag, bool value) override { m_Core.SetActorFlag(flag, value); }
    PxActorFlags getActorFlags() const override { return m_Core.m_ActorFlags; }
    PxTransform getGlobalPose() const override { return m_Core.m_Pose; }
    void setGlobalPose(const PxTransform& pose, bool autowake) override { m_Core.SetGlobalPose(pose, autowake); }
    PxShape* createShape(const PxGeometry& geometry, PxMaterial* const* materials, uint16_t count, PxShapeFlags flags) override
    {
        return m_Core.CreateShape(geometry, materials, count, flags);
    }
    void detachShape(PxShape& shape, bool) override { m_Core.DetachShape(shape); }
    uint32_t getNbShapes() const override { return m_Core.m_ShapeCount; }
    uint32_t getShapes(PxShape** buffer, uint32_t size, uint32_t start) const override { return m_Core.GetShapes(buffer, size, start); }

    KitRigidCore m_Core;

    ~KitRigidStatic() override {}
};

class KitRigidDynamic final : public PxRigidDynamic
{
public:
    KitRigidDynamic(KitPhysics& physics, const PxTransform& pose) : m_Core(physics, *this, true, pose) {}
    // False when the simulation library could not make the body.
    bool IsComplete() const { return m_Core.m_Body != nullptr; }

    void release() override { m_Core.Release(); }
    PxActorTypeFlag::Enum getType() const override { return PxActorTypeFlag::eDYNAMIC_ACTOR; }
    PxScene* getScene() const override;
    void setActorFlag(PxActorFlag::Enum flag, bool value) override { m_Core.SetActorFlag(flag, value); }
    PxActorFlags getActorFlags() const override { return m_Core.m_ActorFlags; }
    PxTransform getGlobalPose() const override { return m_Core.m_Pose; }
    void setGlobalPose(const PxTransform& pose, bool autowake) override { m_Core.SetGlobalPose(pose, autowake); }
    PxShape* createShape(const PxGeometry& geometry, PxMaterial* const* materials, uint16_t count, PxShapeFlags flags) override
    {
        return m_Core.CreateShape(geometry, materials, count, flags);
    }
    void detachShape(PxShape& shape, bool) override { m_Core.DetachShape(shape); }
    uint32_t getNbShapes() const override { return m_Core.m_ShapeCount; }
    uint32_t getShapes(PxShape** buffer, uint32_t size, uint32_t start) const override { return m_Core.GetShapes(buffer, size, start); }

    void setCMassLocalPose(const PxTransform& pose) override;
    PxTransform getCMassLocalPose() const override { return m_Core.m_MassFrame; }
    void setMass(float mass) override;
    float getMass() const override { return m_Core.m_Mass; }
    void setMassSpaceInertiaTensor(const PxVec3& tensor) override;
    PxVec3 getMassSpaceInertiaTensor() const override { return m_Core.m_Inertia; }
    void setLinearDamping(float damping) override;
    float getLinearDamping() const override { return m_Core.m_LinearDamping; }
    void setAngularDamping(float damping) override;
    float getAngularDamping() const override { return m_Core.m_AngularDamping; }
    PxVec3 getLinearVelocity() const override;
    void setLinearVelocity(const PxVec3& velocity, bool autowake) override;
    PxVec3 getAngularVelocity() const override;
    void setAngularVelocity(const PxVec3& velocity, bool autowake) override;
    void addForce(const PxVec3& force, PxForceMode::Enum mode, bool autowake) override;
    void addTorque(const PxVec3& torque, PxForceMode::Enum mode, bool autowake) override;
    void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value) override;
    PxRigidBodyFlags getRigidBodyFlags() const override { return m_Core.m_BodyFlags; }
    void setKinematicTarget(const PxTransform& target) override;
    bool getKinematicTarget(PxTransform& target) const override;
    void setRigidDynamicFlag(PxRigidDynamicFlag::Enum flag, bool value) override;
    void wakeUp() override;
    void putToSleep() override;
    bool isSleeping() const override;
    void setSleepThreshold(float threshold) override;
    float getSleepThreshold() const override { return m_Core.m_SleepThreshold; }
    void setSolverIterationCounts(uint32_t positionIters, uint32_t velocityIters) override;
    void getSolverIterationCounts(uint32_t& positionIters, uint32_t& velocityIters) const override;
    void setMaxAngularVelocity(float velocity) override;
    float getMaxAngularVelocity() const override { return m_Core.m_MaxAngularVelocity; }
    void setMaxDepenetrationVelocity(float velocity) override;
    float getMaxDepenetrationVelocity() const override { return m_Core.m_MaxDepenetrationVelocity; }

    KitRigidCore m_Core;

    ~KitRigidDynamic() override {}
};

class KitPhysics final : public PxPhysics
{
public:
    KitPhysics(PxFoundation& foundation, const PxTolerancesScale& scale);

    void release() override;
    PxFoundation& getFoundation() override { return m_Foundation; }
    const PxTolerancesScale& getTolerancesScale() const override { return m_Scale; }
    PxScene* createScene(const PxSceneDesc& desc) override;
    uint32_t getNbScenes() const override { return m_SceneCount; }
    PxMaterial* createMaterial(float staticFriction, float dynamicFriction, float restitution) override;
    uint32_t getNbMaterials() const override { return m_MaterialCount; }
    uint32_t getMaterials(PxMaterial** buffer, uint32_t size, uint32_t start) const override;
    PxRigidStatic* createRigidStatic(const PxTransform& pose) override;
    PxRigidDynamic* createRigidDynamic(const PxTransform& pose) override;
    PxCloth* createCloth(const PxTransform& pose, PxClothFabric& fabric, const PxClothParticle* particles, uint32_t flags) override;
    PxHeightField* createHeightField(const PxHeightFieldDesc& desc) override;
    PxConvexMesh* createConvexMesh(PxInputStream& stream) override;
    PxTriangleMesh* createTriangleMesh(PxInputStream& stream) override;
    uint32_t getNbConvexMeshes() const override { return CountMeshes(true); }
    uint32_t getNbTriangleMeshes() const override { return CountMeshes(false); }
    // The mesh list, under its lock.
    void AddMesh(KitMeshUsers& mesh);
    void ForgetMesh(KitMeshUsers& mesh);
    uint32_t CountMeshes(bool convex) const;
    // Frees the meshes still alive (the physics object's release).
    void ReleaseAllMeshes();

    void ForgetMaterial(KitMaterial& material);
    void ForgetScene(KitScene& scene);
    void ForgetActor(KitRigidCore& actor);
    void AddRegisteredPart(KitRegisteredPart part) { m_RegisteredParts |= part; }
    uint32_t GetRegisteredParts() const { return m_RegisteredParts; }

    KitLink m_Scenes;
    KitLink m_Actors;
    // Every live joint (KitJoints.cpp).
    KitLink m_Joints;
    // Every live cloth and fabric (KitCloth.cpp).
    KitLink m_Cloths;
    KitLink m_Fabrics;

    ~KitPhysics() override {}

private:
    PxFoundation& m_Foundation;
    PxTolerancesScale m_Scale;
    // Indexed by material index; null where none lives.
    KitMaterial** m_Materials = nullptr;
    uint32_t m_MaterialCapacity = 0;
    uint32_t m_MaterialCount = 0;
    // No live material has an index below this one's free slot.
    uint32_t m_LowestFreeIndex = 0;
    uint32_t m_SceneCount = 0;
    uint32_t m_RegisteredParts = 0;
    mutable std::mutex m_MeshMutex;
    KitLink m_Meshes;
};

// A scene's step as one task: the simulation library's step, then the
// gathering of its results.
class KitStepTask final : public PxLightCpuTask
{
public:
    explicit KitStepTask(KitScene& scene) : m_Scene(scene) {}
    void run() override;
    const char* getName() const override { return "Scene Step"; }
    // The scene's step is over before the continuation is released, so a
    // caller that waits for the continuation finds the results ready.
    void release() override;

private:
    KitScene& m_Scene;
};

// A pair of shapes the filter shader has decided on: kept until the shapes
// stop overlapping in the broad phase (or one goes away), so the shader sees
// each new pair once and again after resetFiltering.
struct KitPairKey
{
    const KitShape* low;
    const KitShape* high;
    KitPairKey(const KitShape* a, const KitShape* b) : low(a < b ? a : b), high(a < b ? b : a) {}
    unsigned int getHash() const;
    bool equals(const KitPairKey& other) const { return low == other.low && high == other.high; }
};

struct KitPairState
{
    // In the order the shader saw them: reports keep it.
    KitShape* shapes[2] = {nullptr, nullptr};
    uint32_t revisions[2] = {0, 0};
    PxFilterFlags filter = 0;
    PxPairFlags pairFlags = 0;
    bool trigger = false;
    // Touching after the last step, and during the one being gathered.
    bool touching = false;
    bool touchingNow = false;
    uint64_t seenStep = 0;
    // This step's points: where they start in the scene's point list.
    int firstPoint = -1;
    int pointCount = 0;
    bool Kept() const { return (filter & (PxFilterFlag::eSUPPRESS | PxFilterFlag::eKILL)) == 0; }
};

class KitScene final : public PxScene
{
public:
    KitScene(KitPhysics& physics, const PxSceneDesc& desc);
    // False when the simulation library could not make its world.
    bool IsComplete() const { return m_World != nullptr; }

    void release() override;
    PxPhysics& getPhysics() override { return m_Physics; }
    const PxSceneDesc& getSceneDesc() const override { return m_Desc; }
    PxSceneFlags getFlags() const override { return m_Desc.flags; }
    void setGravity(const PxVec3& gravity) override;
    PxVec3 getGravity() const override { return m_Desc.gravity; }
    void setBounceThresholdVelocity(float velocity) override;
    float getBounceThresholdVelocity() const override { return m_Desc.bounceThresholdVelocity; }
    void setSimulationEventCallback(PxSimulationEventCallback* callback) override;
    void removeSimulationEventCallback() override;
    PxSimulationEventCallback* getSimulationEventCallback() const override { return m_EventCallback; }
    void addActor(PxActor& actor) override;
    void removeActor(PxActor& actor) override;
    uint32_t getNbActors(PxActorTypeFlags types) const override;
    void resetFiltering(PxActor& actor) override;
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, PxRaycastCallback& hits, PxHitFlags hitFlags,
                 const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const override;
    bool sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, float distance, PxSweepCallback& hits,
               PxHitFlags hitFlags, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const override;
    bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hits, const PxQueryFilterData& filterData,
                 PxQueryFilterCallback* filterCall) const override;
    btBroadphaseInterface* Broadphase() const { return m_Broadphase; }
    PxBatchQuery* createBatchQuery(const PxBatchQueryDesc& desc) override;
    PxTaskManager* getTaskManager() const override { return const_cast<PxTaskManager*>(&m_TaskManager); }
    void simulate(float elapsedTime, PxLightCpuTask* completionTask) override;
    bool fetchResults(bool block) override;

    // The step's work, on whichever thread runs its tasks.
    void RunStep();
    // A dynamic actor's wake or sleep, or a shape change, reaches the world
    // through these.
    btDiscreteDynamicsWorld* World() const { return m_World; }
    void GatherResults();
    void MarkStepFinished();
    bool IsSimulating() const { return m_Simulating; }
    uint32_t getActors(PxActorTypeFlags types, PxActor** buffer, uint32_t size, uint32_t start) const override;
    // Actors added since the last step go into the world; whatever reads
    // the world's contents (the step, a query through the world) calls this
    // first.
    void EnterWaitingActors();
    // The same for a query, which sees the scene as it is (none waits while
    // the scene simulates: actors are added only between steps). Queries
    // may run on several threads at once between steps: the first brings
    // the world up to date under the lock.
    void EnterWaitingActorsForQuery() const
    {
        // Most queries find nobody waiting and take no lock.
        if (!m_ActorsWaiting.load(std::memory_order_acquire))
            return;
        std::lock_guard<std::mutex> lock(m_QueryMutex);
        if (!m_Simulating && m_EnteringActors.IsLinked())
            const_cast<KitScene*>(this)->EnterWaitingActors();
    }
    // The simulation library's world with every actor of the scene in it,
    // for the kit's tests.
    btDiscreteDynamicsWorld* GetWorld()
    {
        EnterWaitingActors();
        return m_World;
    }
    // The solver iterations of the last step.
    uint32_t GetWorldIterationCount() const;

    // Filtering and reports (KitContacts.cpp). The pair's state, the shader
    // asked when the pair is new or one of its shapes changed; null when the
    // pair cannot be stored.
    KitPairState* PairFor(KitShape& first, KitShape& second);
    // After the library's step: which pairs touch, and the reports of what changed.
    void GatherContacts();
    // Inside fetchResults: the reports to the event callback.
    void DeliverReports();
    // A shape going away or leaving the scene: its pairs end, reported as removed.
    void ForgetShape(KitShape& shape);
    void ForgetActorShapes(KitRigidCore& actor);
    uint64_t m_StepCount = 0;

    KitLink m_PhysicsLink;
    // The actors added since the world was last brought up to date.
    KitLink m_EnteringActors;
    // Set when an actor starts to wait (between steps, on the thread that
    // adds it), cleared once the waiting actors are in the world; an actor
    // that leaves the list otherwise leaves it set, which costs a lock only.
    std::atomic<bool> m_ActorsWaiting{false};

    ~KitScene() override;

    // Refuses a change while a step runs.
    bool CheckNotSimulating(const char* operation) const;

private:
    void RemoveAllActors();

    KitPhysics& m_Physics;
    PxSceneDesc m_Desc;
    PxTaskManager m_TaskManager;
    PxSimulationEventCallback* m_EventCallback = nullptr;
    KitLink m_Actors;
    uint32_t m_StaticActorCount = 0;
    uint32_t m_DynamicActorCount = 0;
    KitLink m_Cloths;
    uint32_t m_ClothCount = 0;

    // A report waiting for fetchResults: the pair, and where its points are.
    struct PendingContact
    {
        PxContactPairHeader header;
        PxContactPair pair;
        int firstPoint;
    };
    btHashMap<KitPairKey, KitPairState> m_Pairs;
    btAlignedObjectArray<PxContactPairPoint> m_Points;
    btAlignedObjectArray<PendingContact> m_PendingContacts;
    btAlignedObjectArray<PxTriggerPair> m_PendingTriggers;
    btAlignedObjectArray<PxActor*> m_PendingWakes;
    btAlignedObjectArray<PxActor*> m_PendingSleeps;

public:
    // The joints the last step broke, for onConstraintBreak.
    btAlignedObjectArray<PxConstraintInfo> m_PendingBreaks;

private:
    btDefaultCollisionConfiguration* m_Configuration = nullptr;
    btCollisionDispatcher* m_Dispatcher = nullptr;
    btBroadphaseInterface* m_Broadphase = nullptr;
    btSequentialImpulseConstraintSolver* m_Solver = nullptr;
    btDiscreteDynamicsWorld* m_World = nullptr;

    KitStepTask m_StepTask;
    float m_StepLength = 0.0f;
    // Between simulate and the fetch of its results (main thread only).
    bool m_Simulating = false;
    // Set by the step's last task, waited for by fetchResults.
    mutable std::mutex m_StepMutex;
    mutable std::mutex m_QueryMutex;
    std::condition_variable m_StepDone;
    bool m_StepFinished = false;
};

class KitClothFabric;

// A cloth's step, one task per cloth; the scene's step task continues after
// every cloth's.
class KitClothTask final : public PxLightCpuTask
{
public:
    explicit KitClothTask(KitCloth& cloth) : m_Cloth(cloth) {}
    void run() override;
    const char* getName() const override { return "Cloth Step"; }

private:
    KitCloth& m_Cloth;
};

// A cloth and its solver (KitCloth.cpp). Its arrays come from the
// foundation's allocator; while its scene steps only its task touches it.
class KitCloth final : public PxCloth
{
public:
    KitCloth(KitPhysics& physics, KitClothFabric& fabric, const PxTransform& pose);
    ~KitCloth() override;
    // False when its arrays could not be had.
    bool Allocate(const PxClothParticle* particles);

    void release() override;
    PxActorTypeFlag::Enum getType() const override { return PxActorTypeFlag::eCLOTH; }
    PxScene* getScene() const override;
    void setActorFlag(PxActorFlag::Enum flag, bool value) override;
    PxActorFlags getActorFlags() const override { return m_ActorFlags; }

    PxClothFabric* getFabric() const override;
    uint32_t getNbParticles() const override { return m_Count; }
    void setGlobalPose(const PxTransform& pose) override;
    PxTransform getGlobalPose() const override { return m_Pose; }
    void setTargetPose(const PxTransform& pose) override;
    void clearInterpolation() override;
    void setParticles(const PxClothParticle* currentParticles, const PxClothParticle* previousParticles) override;
    PxClothParticleData* lockParticleData(uint32_t flags) override;
    void setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config) override;
    PxClothStretchConfig getStretchConfig(PxClothFabricPhaseType::Enum type) const override;
    void setTetherConfig(const PxClothTetherConfig& config) override;
    PxClothTetherConfig getTetherConfig() const override { return m_Tether; }
    void setDampingCoefficient(const PxVec3& damping) override;
    PxVec3 getDampingCoefficient() const override { return m_Damping; }
    void setFrictionCoefficient(float friction) override;
    float getFrictionCoefficient() const override { return m_Friction; }
    void setCollisionMassScale(float scale) override;
    float getCollisionMassScale() const override { return m_CollisionMassScale; }
    void setInertiaScale(float scale) override;
    float getInertiaScale() const override { return m_InertiaScale; }
    void setSolverFrequency(float frequency) override;
    float getSolverFrequency() const override { return m_SolverFrequency; }
    void setSleepLinearVelocity(float velocity) override;
    float getSleepLinearVelocity() const override { return m_SleepVelocity; }
    void setClothFlag(PxClothFlag::Enum flag, bool value) override;
    PxClothFlags getClothFlags() const override { return m_Flags; }
    void setExternalAcceleration(const PxVec3& acceleration) override;
    PxVec3 getExternalAcceleration() const override { return m_ExternalAcceleration; }
    void setMotionConstraints(const PxClothParticleMotionConstraint* constraints) override;
    uint32_t getNbMotionConstraints() const override { return m_HasMotion ? m_Count : 0; }
    bool getMotionConstraints(PxClothParticleMotionConstraint* constraints) const override;
    void setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints) override;
    uint32_t getNbSeparationConstraints() const override { return m_HasSeparation ? m_Count : 0; }
    bool getSeparationConstraints(PxClothParticleSeparationConstraint* constraints) const override;
    void setCollisionSpheres(const PxClothCollisionSphere* spheres, uint32_t count) override;
    uint32_t getNbCollisionSpheres() const override { return m_SphereCount; }
    void getCollisionData(PxClothCollisionSphere* spheres, uint32_t* capsulePairs) const override;
    void addCollisionCapsule(uint32_t first, uint32_t second) override;
    uint32_t getNbCollisionCapsules() const override { return static_cast<uint32_t>(m_Capsules.size() / 2); }
    void setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const PxVec3* weights) override;
    uint32_t getNbVirtualParticles() const override { return static_cast<uint32_t>(m_VirtualIndices.size() / 4); }
    PxBounds3 getWorldBounds(float inflation) const override;
    void wakeUp() override;
    void putToSleep() override;
    bool isSleeping() const override { return m_Sleeping; }

    // The solver's step of the given length under the gravity (KitCloth.cpp).
    void Step(float elapsed, const PxVec3& gravity);

    KitPhysics& m_Physics;
    KitClothFabric& m_Fabric;
    KitScene* m_Scene = nullptr;
    KitLink m_PhysicsLink;
    KitLink m_SceneLink;
    KitClothTask m_Task;
    // The step the task runs.
    float m_StepLength = 0.0f;
    PxVec3 m_StepGravity;

private:
    // Refuses a change while the cloth's scene steps.
    bool CheckNotSimulating(const char* operation) const;
    void SolveCollisions(PxClothParticle* current, PxClothParticle* previous, bool swept);

    class LockedData final : public PxClothParticleData
    {
    public:
        void unlock() override {}
    };

    uint32_t m_Count = 0;
    PxClothParticle* m_Current = nullptr;
    PxClothParticle* m_Previous = nullptr;
    PxClothParticleMotionConstraint* m_Motion = nullptr;
    PxClothParticleSeparationConstraint* m_Separation = nullptr;
    bool m_HasMotion = false;
    bool m_HasSeparation = false;
    LockedData m_Locked;
    PxTransform m_Pose;
    PxTransform m_Target;
    PxActorFlags m_ActorFlags = PxActorFlag::eVISUALIZATION;
    PxClothFlags m_Flags = 0;
    PxClothStretchConfig m_Stretch[PxClothFabricPhaseType::eCOUNT];
    PxClothTetherConfig m_Tether;
    PxVec3 m_Damping;
    float m_Friction = 0.0f;
    float m_CollisionMassScale = 0.0f;
    float m_InertiaScale = 1.0f;
    float m_SolverFrequency = 60.0f;
    float m_SleepVelocity = 0.0f;
    PxVec3 m_ExternalAcceleration;
    PxClothCollisionSphere m_Spheres[kMaxCollisionSpheres];
    uint32_t m_SphereCount = 0;
    btAlignedObjectArray<uint32_t> m_Capsules;
    btAlignedObjectArray<uint32_t> m_VirtualIndices;
    btAlignedObjectArray<PxVec3> m_VirtualWeights;
    bool m_Sleeping = false;
    // How long every particle has been slower than the sleep velocity.
    float m_StillTime = 0.0f;
};

// The physics object's release: every cloth, then every fabric.
void KitReleaseAllCloths(KitPhysics& physics);

// The scene's dispatcher: the library's, with the filter shader consulted
// for every pair of shapes before their contacts are made.
btCollisionDispatcher* CreateKitDispatcher(KitScene& scene, btDefaultCollisionConfiguration& configuration);
// The scene's world: the library's, with compound bodies swept as spheres
// for continuous detection.
btDiscreteDynamicsWorld* CreateKitWorld(btCollisionDispatcher& dispatcher, btBroadphaseInterface& broadphase,
                                        btSequentialImpulseConstraintSolver& solver, btDefaultCollisionConfiguration& configuration);

// The joints' part of a step (KitJoints.cpp): before it, the library's
// constraints of the joints whose actors are in the scene's world are made;
// after it, the joints whose force or torque passed their limits break.
void KitBuildJointConstraints(KitScene& scene, KitLink& joints, float stepLength);
void KitCheckJointBreaks(KitScene& scene, KitLink& joints);
// An actor leaving its world takes its joints' library constraints with it;
// an actor going away leaves its joints without it.
void KitDropJointConstraints(KitRigidCore& actor);
void KitForgetJointActor(KitRigidCore& actor);
void KitReleaseAllJoints(KitLink& joints);

// The kit's tests look at a scene's world through this.
btDiscreteDynamicsWorld* GetKitSceneWorld(PxScene& scene);
} // namespace physx
